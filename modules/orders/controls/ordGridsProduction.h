#pragma once

// The production side of the order grids (unit ordGrids; include
// "modules/orders/controls/ordGrids.h" beside it):
// - TOrdMatConvertGrid: the materials that convert to one target material
//   ("OrdMatConvert"), in their order. Changing the target saves the list of
//   the one before; a material listed under another target moves to this
//   one, since a material converts to one target only.
// - TOrdMatModelGrid: every material's production model and the production
//   kind that makes it ("OrdMatModels"), the whole table at once.
// - TordProdDictatesGrid: the production dictates' lines: the dictates'
//   grid with each line's production model (proposed from "OrdMatModels")
//   and its material's stock over all warehouses; per material what the
//   dictate orders and what the bills filed under its journal have produced
//   already; MakeProduct makes a production bill of what is still to make.
// Main thread only; every statement runs on the session's transaction, every
// value bound or an integer the grid formats itself.

#include "modules/orders/controls/ordGridsDictates.h"
#include "modules/orders/controls/ordGridsSide.h"

#include "modules/documents/vqrCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlCurrency.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The orders module's plain grid.
class TordGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TordGrid"; }
};

class TOrdMatConvertGrid : public TordGrid {
public:
    TOrdMatConvertGrid();
    std::string ClassName() const override { return "TOrdMatConvertGrid"; }

    // The target material; 0 for none (the grid is empty and read-only then).
    Integer ToMaterial() const { return FToMaterial; }
    // Nothing for the target the grid has; else the list of the target it
    // had is saved first, then the new target's list read.
    void SetToMaterial(Integer vMaterial);
    // The list of the target in "OmcIndex" order, each row tagged with its material.
    void ReadData();
    // The target's rows replaced by the grid's, in row order, indexed 0, 1,
    // 2 ... without gaps (a row without material is skipped); one level of
    // the session's transaction.
    void WriteData();
    // The listed materials not in the grid yet appended in ascending id;
    // the grid is marked modified.
    void InsertMaterials(const std::vector<Integer>& vList);

    TordBtmElementCol* FromElementCol = nullptr;

protected:
    void CreateColumns() override;

private:
    Integer FToMaterial = 0;
};

class TOrdMatModelGrid : public TordGrid {
public:
    std::string ClassName() const override { return "TOrdMatModelGrid"; }

    // The whole table in material order.
    void ReadData();
    // The table replaced by the rows holding a material and a model (a later
    // row of a material replaces an earlier one; no kind stores null), in one
    // level of the session's transaction: on a failure the old table stays.
    void WriteData();

    TprmIntegerColumn* IDCol = nullptr;
    TordBtmElementCol* ElementCol = nullptr;
    TvqeModelCol* ModelCol = nullptr;
    TvqeMunimentCol* MunCol = nullptr;

protected:
    void CreateColumns() override;
    // A new material shows its id.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // The card of the row's material ("MaterialsCard"); nothing for a row not read.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};

// One material of a production dictate, quantities in base units.
class TProdInfoItem : public TObject {
public:
    TProdInfoItem(Integer vMaterial, Currency vQnt, Currency vBtmDebit, Currency vBtmCredit, Currency vJurDebit,
                  Currency vJurCredit)
        : FBtmCredit(vBtmCredit), FMaterial(vMaterial), FBtmDebit(vBtmDebit), FJurCredit(vJurCredit),
          FJurDebit(vJurDebit), FQnt(vQnt) {}
    std::string ClassName() const override { return "TProdInfoItem"; }

    // What all bill lines of the material took out and brought in.
    Currency BtmCredit() const { return FBtmCredit; }
    Integer Material() const { return FMaterial; }
    Currency BtmDebit() const { return FBtmDebit; }
    // What the bills filed under the dictate's journal consumed and produced.
    Currency JurCredit() const { return FJurCredit; }
    Currency JurDebit() const { return FJurDebit; }
    // What the dictate orders (quantity x unit size over its lines).
    Currency Qnt() const { return FQnt; }
    // Still to be produced.
    Currency Remain() const { return FQnt - FJurDebit; }

private:
    Currency FBtmCredit;
    Integer FMaterial = 0;
    Currency FBtmDebit;
    Currency FJurCredit;
    Currency FJurDebit;
    Currency FQnt;
};

// Material id to its figures; owns them.
using TProdMaterialsDic = std::map<Integer, std::unique_ptr<TProdInfoItem>>;

class TordProdDictatesGrid : public TordDictatesGrid {
public:
    std::string ClassName() const override { return "TordProdDictatesGrid"; }

    TProdMaterialsDic& ProdMaterialsDic() { return FProdMaterialsDic; }
    // The figures of the active row's material; nullptr when it has none.
    TProdInfoItem* CurrProdInfo();
    // A production bill of part or all of what is left to make of the active
    // row's material under dictate vID (journal vJur), the quantity asked in
    // an input box; opened on its kind's screen. False when nothing was made
    // ("msgNoQntRemain" when nothing is left, "msgInvalidQnt" for a quantity
    // of 0 or less or above what is left; nothing shown without a production
    // kind). What was produced is read again under the dictate's row lock in
    // the transaction that writes the bill, so two makings never produce more
    // than the dictate asks; the figures are read again after a bill.
    bool MakeProduct(Int64 vID, Int64 vJur);
    // The figures of dictate vID read again.
    void LoadProdMaterials(Int64 vID);

    TprmDBDataColumn* ModelCol = nullptr;
    TprmDBCurrencyColumn* BalanceCol = nullptr;

protected:
    void DoInitColumns() override;
    void DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                       TkvcSQLCommand& vCommand) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // A material (or barcode) proposes the material's production model.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void ActiveToBand(TBtmBand& vBand) override;
    // One error "[n] msgNoModel" per line without a model.
    void DoInitPostValidators() override;

private:
    TProdMaterialsDic FProdMaterialsDic;
};
