#pragma once

// The line grids' shared base (unit stcGrids): what the stock bill items grid
// (TstcBilItemsGrid, table "BilItems") and the order-line grids (the orders'
// TordDBGrid, table "OrdItems") do alike with their lines. It makes and
// titles the line columns, reads a line's material context and tax cells
// from the read's row, adds the read's descriptor and tax joins, checks a
// grid before it reads or writes, fills a writer's header from the bill's
// and a line's band from its cells. Each grid keeps its table, its select,
// its writer and what its lines hold beyond these.
//
// Every value these joins put into a select is an integer id or a name the
// grid makes itself. Main thread only.

#include "modules/stock/grids/stcGridsBase.h"

#include <functional>
#include <string>
#include <vector>

class TCustomBilWriter;
class TkvcSQLCommand;
class TkvcSQLTransaction;
class TSQLGather;
struct TBilInfo;
struct TMatInfo;

class TstcLinesBaseGrid : public TstcBaseGrid {
public:
    std::string ClassName() const override { return "TstcLinesBaseGrid"; }

protected:
    // ---- the columns
    // The line columns of table vTable in their screen order, the material's
    // of class TElementCol: the unit size, tax rate, tax and cost difference
    // read-only; the barcode, category, variety, batch, sizes, rates,
    // discount, increment, pre-tax amount, taxes, factor, serials and costs
    // hidden; the amounts and rates shown without sign; no footer sum of the
    // price or of a rate; every column titled through the language store by
    // its field.
    template <class TElementCol> void CreateLineColumns(const char* vTable) {
        CreateLineColumns(vTable, [this, vTable] { return CreateDBColumn<TElementCol>(vTable, "BtmElement", 280); });
    }
    void CreateLineColumns(const char* vTable, const std::function<TBtmElementCol*()>& vMakeElementCol);

    // ---- reading
    // Whether the read's parameter vName is set (false without parameters).
    static bool ParamFlag(const std::shared_ptr<IMiscParams>& vParams, const char* vName);
    // Refuses, naming the grid, to read without a transaction or before the
    // material and quantity columns are made.
    void RequireReadable();
    // Before a read: the prices go (they may have changed) and the serials
    // column shows no context; unless vTable names the lines of a model
    // (which join the rows present), the earlier read's contexts go too.
    void ClearForRead(const std::string& vTable);
    // The ids of the descriptors and of the taxes that have a column.
    std::vector<Integer> DescriptorIDs() const;
    std::vector<Integer> TaxIDs() const;
    // Each descriptor's value and text ("Dscd<id>", "Dscd<id>Text") from the
    // read's "DscCTE" of the line's number vNumberField.
    static void RegisterDescriptorJoins(TSQLGather& vGather, const std::string& vNumberField,
                                        const std::vector<Integer>& vDscIDs);
    // Each tax's rate and amount ("Tax<id>R", "Tax<id>V") from the line
    // taxes' table vTable (fields vTaxPrefix + "Master", "Number", "Tax",
    // "TaxRate", "TaxValue") of the line (vLinePrefix + "Master", "Number").
    static void RegisterTaxJoins(TSQLGather& vGather, const std::string& vTable, const std::string& vTaxPrefix,
                                 const std::string& vLinePrefix, const std::vector<Integer>& vTaxes);
    // The material context of the read's current row, whose line fields
    // start with vLinePrefix ("Btm", "Otm") beside the material's: the
    // quantity without sign, the balance in the line's warehouse as loaded.
    static TMatInfo ReadLineInfo(TkvcSQLCommand& vCommand, const std::string& vLinePrefix);
    // The active row's tax cells from the read's current row: each rate read
    // marks its cell, each amount shown without sign.
    void ReadActiveTaxes(TkvcSQLCommand& vCommand, const std::vector<Integer>& vTaxes);
    // The serials column shows the current line's context (nullptr: none).
    void ShowSerialsOf(TMatData* vData);

    // ---- writing
    // The grid's transaction; refuses, naming the grid, to write without one
    // or before the grid is bound.
    TkvcSQLTransaction& RequireWritable();
    // A bill or order its form is inserting has no stored lines: none to
    // lock, compare or delete before its lines are written. Once posted and
    // read back, its lines are guarded for the next save as any saved one's.
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    // The header both writers share: the kind, account, journal, branches,
    // sub-account, dealer, warehouse, date, currency and rate, discount,
    // material and raw accounts, note and document.
    void SetWriterHeader(TCustomBilWriter& vWriter, const TBilInfo& vInfo);
    // vBand's line fields from the active row's cells, then its material
    // context's.
    void ActiveCellsToBand(TBtmBand& vBand);
};
