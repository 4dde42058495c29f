#pragma once

// The grids of stock counts (part of the unit stcGrids): a count sheet's
// lines (TSrtmMatGrid, table "SrtmMaterials", one sheet of a reconcilement
// by the parameter "Number"), the reconciled lines of a count
// (TSrecMatGrid, table "SrecMaterials", whose save posts the adjustment
// bill and voucher through stcClasses::SaveReconcilement), and the text
// import parsers of the stock screens: TstcCustomParser resolves each line
// to a material (by barcode, else code, else name), category, variety and
// unit; TSrtmParser (class 42) appends the lines to the sheet grid held in
// its Grid, TBilParser (class 43) gathers them into a bill model and loads
// it into the bill-lines grid given as its Grid in one step. The unit
// registers both classes when the library loads.
//
// Main thread only; every statement runs on the session's transaction.

#include "modules/stock/agent/stcClassesCounts.h"
#include "modules/stock/grids/stcGrids.h"

#include "core/model/vqeClasses.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TBilModel;
class TElmUnits;
class TkvcSQLCommand;
class TprmDBCurrencyColumn;
class TprmDBStringColumn;
class TprmParserItem;
class TstcAgent;
class TstcBaseBillMuniment;
class TUnityItem;

// A material picked for a count sheet.
struct TSrtmDataRec {
    Integer MatID = 0;
    std::string MatName; // code and name merged
    Integer UntID = 0;
    std::string UntName;
    Currency UntSize;
    Integer CatID = 0;
    std::string CatName;
    Integer VarID = 0;
    std::string VarName;
};
using TSrtmDataArr = std::vector<TSrtmDataRec>;

// The lines of one count sheet.
class TSrtmMatGrid : public TstcDBGrid {
public:
    // Make it with rtl::New (the columns are made once it is created).
    TSrtmMatGrid();
    std::string ClassName() const override { return "TSrtmMatGrid"; }

    // Appends the materials, in order, after the last row; the grid is modified.
    void LoadMaterials(const TSrtmDataArr& vArr);
    // Appends one line after the last row (the importer's step): material,
    // unit with its size, category and variety (ids with their texts) and the
    // counted quantity; the barcode and the note stay empty.
    void AppendLine(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                    const TUnityItem& vUnit, Currency vQnt);

    TprmDBStringColumn* BarcodeCol = nullptr;
    TBtmElementCol* BtmElementCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TprmDBCurrencyColumn* SizeCol = nullptr;
    TCategoriesCol* CategoryCol = nullptr;
    TVarietiesCol* VarietyCol = nullptr;
    TprmDBCurrencyColumn* QntCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // The lines of sheet "Number" of the reconcilement vID.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The rows that are not empty, numbered 0, 1, 2 ... without gaps.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoBeforeEdit(TprmEditAction Action, Integer Parameter) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // Per row that is not empty (numbered from 1): no material, no unit, size 0.
    void DoInitPostValidators() override;

private:
    void TellMaterial(Integer vRow);
    Integer AppendRow(Integer vMat, const std::string& vMatName, Integer vUnt, const std::string& vUntName,
                   Currency vSize, Integer vCat, const std::string& vCatName, Integer vVar,
                   const std::string& vVarName);
};

// The reconciled lines of one count.
class TSrecMatGrid : public TstcDBGrid {
public:
    TSrecMatGrid();
    std::string ClassName() const override { return "TSrecMatGrid"; }

    // The reconcilement the price actions value (its host sets it).
    Int64 SrecID = 0;
    // The document kind (the grid's own, else the data form's "Muniment");
    // nullptr when none or no bill kind.
    TstcBaseBillMuniment* MunItem();

    // Rebuilds every row from reconcilement vID (priced at the kind's price
    // kind); the grid is modified.
    void BuildReconcilement(Int64 vID);
    // The rows that are not empty as lines, in grid order.
    stcClasses::TSrecLines Lines();
    // The price actions: price kind vPrice (nothing for 0), or the cost.
    void ApplyPriceClick(Integer vPrice);
    void ApplyCostPriceClick();
    // stcDiffToColor of the row's difference, else the grid's colour.
    TColor GetRowColor(Integer Row) override;

    TBtmElementCol* BtmElementCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TprmDBCurrencyColumn* SizeCol = nullptr;
    TCategoriesCol* CategoryCol = nullptr;
    TVarietiesCol* VarietyCol = nullptr;
    TprmDBCurrencyColumn* QntCol = nullptr;
    TprmDBCurrencyColumn* InvQntCol = nullptr;
    TprmDBCurrencyColumn* DiffQntCol = nullptr;
    TprmDBCurrencyColumn* PriceCol = nullptr;
    TprmDBCurrencyColumn* TotalCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TUnityCol* DefUnityCol = nullptr;
    TprmDBCurrencyColumn* DefDiffQntCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The lines, the adjustment bill, its voucher and both ids, together.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoBeforeEdit(TprmEditAction Action, Integer Parameter) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoInitPostValidators() override;
    // The grid's menu, then "تطبيق سعر": the cost (with "PriceCost") and
    // each price kind the user is allowed.
    void BuildGridMenu() override;

private:
    void LoadLines(const stcClasses::TSrecLines& vLines);
    void ShowLine(Integer vRow, const stcClasses::TSrecLine& vLine);
    TKeyArray FMaterials;
    TKeyArray FCategories;
    TKeyArray FSElments;
};

// The stock import parsers' base.
class TstcCustomParser : public TvqeCustomParser {
public:
    TstcCustomParser();
    ~TstcCustomParser() override;
    std::string ClassName() const override { return "TstcCustomParser"; }
    static const TPropTable Table;

    // The grid the lines go to (not owned): the count sheet for class 42,
    // the bill-lines grid for class 43. Controls are no objects of the
    // parameter bag, so the importer hands the grid over here.
    TprmCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TprmCustomGrid* vGrid) { FGrid = vGrid; }

protected:
    // ElmName, ElmCode, ElmBarcode (tag 1) and Qnt (4).
    void DoInitFields() override;
    // False, importing nothing, without a Qnt column or a key column.
    bool DoBeginChops() override;
    void DoEndChops(bool vCompleted) override;
    void HandleChops(const std::string& vStr) override;
    virtual void DoHandleChops(const TKeyRec& /*vElement*/, const TKeyRec& /*vCategory*/,
                               const TKeyRec& /*vVariety*/, const TUnityItem& /*vUnit*/) {}
    TprmParserItem* QntItem() const { return FQntItem; }

private:
    TprmCustomGrid* FGrid = nullptr;
    TKeyRec FindKey(const TKeyArray& vArr, Integer vID, const std::string& vText) const;
    TprmParserItem* FKeyItem = nullptr;
    TprmParserItem* FQntItem = nullptr;
    std::unique_ptr<TkvcSQLCommand> FFindCMD;
    std::unique_ptr<TElmUnits> FElmUntis;
    TKeyRec FElement;
    TKeyArray FVarArr;
    TKeyArray FCatArr;
};

// Class 42: the lines go to the count sheet grid given as Grid.
class TSrtmParser : public TstcCustomParser {
public:
    std::string ClassName() const override { return "TSrtmParser"; }
    static const TPropTable Table;

protected:
    Integer DoGetClassing() const override { return 42; }
    void DoHandleChops(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                       const TUnityItem& vUnit) override;
};

// Class 43: the lines go, in one step at the end, to the bill-lines grid
// given as Grid; a file of no accepted line leaves it as it was.
class TBilParser : public TstcCustomParser {
public:
    TBilParser();
    ~TBilParser() override;
    std::string ClassName() const override { return "TBilParser"; }
    static const TPropTable Table;

protected:
    Integer DoGetClassing() const override { return 43; }
    // The base's, and Unity (3), Price (5), Category (6), Variety (7).
    void DoInitFields() override;
    bool DoBeginChops() override;
    void DoEndChops(bool vCompleted) override;
    void DoHandleChops(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                       const TUnityItem& vUnit) override;

private:
    std::unique_ptr<TBilModel> FBilModel;
};
