#pragma once

// The order-line grids' base (unit ordGrids; include
// "modules/orders/controls/ordGrids.h").
//
// - TordMatData: the material context of an order line; its balance also
//   counts what the open sale orders of the material still have to deliver.
// - TordDBGrid: the stock bill-lines grid pointed at orders, on the line
//   grids' shared base TstcLinesBaseGrid: its rows' contexts are
//   TordMatData, and a model loads through a temporary table "Mdl" + 32
//   hexadecimal digits of the grid's transaction, which goes with the
//   transaction.
// - TordBaseGrid: the editor of an order's lines, bound to "OrdItems" (id
//   field "OtmMaster"). It makes the line columns, reads an order's lines
//   with their material, balance in the order's warehouse, reference order,
//   descriptor values and taxes in one select, then their serial numbers,
//   and on save turns every row into a bill-line record, registers it with
//   the order writer TOrdWriter (descriptors, taxes and serials under the
//   line's number), and has the writer post the lines and the voucher in the
//   grid's transaction. The order grids of the kinds (quotations, requests,
//   deliveries, dictates) adapt it through the eight Do... hooks.
//
// Quantities, taxes, discounts and increments are shown positive whatever
// their stored sign; the writer signs them again from the kind's direction.
// Every value the read statement holds is an integer id or a name the grid
// makes itself; the only table name it takes from outside, "TableName" of
// the parameters, must be a model table this grid made (any other is
// refused) and is quoted. Main thread only.

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/grids/stcGridsLines.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class IMiscParams;
class TkvcSQLCommand;
class TSQLGather;

// The material context of an order line.
class TordMatData : public TMatData {
public:
    explicit TordMatData(const TMatInfo& vInfo) : TMatData(vInfo) {}
    std::string ClassName() const override { return "TordMatData"; }

    // The stock base's balance of the material in warehouse vWarehouse (0:
    // the user's warehouses and branches), then, once per context however
    // often it is called, the open sale orders' quantities added to its
    // credit: requested less delivered less repealed, in that warehouse (or
    // those warehouses and branches).
    void LoadBalance(Integer vWarehouse);
    bool OrdBalanceLoaded() const { return FLoadOrdBalance; }

protected:
    bool FLoadOrdBalance = false;
};

class TordDBGrid : public TstcLinesBaseGrid {
public:
    std::string ClassName() const override { return "TordDBGrid"; }

    // Whether vName is a model table this grid made ("Mdl" + 32 hexadecimal
    // digits); the read refuses any other "TableName".
    bool IsOwnModelTable(const std::string& vName) const;
    // "Mdl" followed by 32 random hexadecimal digits in mixed case.
    static std::string NewModelTableName();

protected:
    TMatDataClass DoGetMatDataClass() const override;
    // A temporary table of the "OrdItems" columns plus "OrdWarehouse" (the
    // header's warehouse) on the grid's transaction, dropped at its end,
    // holding the model's lines as order lines of master -1; its name.
    std::string DoCreateModelTable(const TBilModel& vModel, const TBilInfo& vInfo) override;

private:
    std::set<std::string> FModelTables;
};

class TordBaseGrid : public TordDBGrid {
public:
    TordBaseGrid();
    ~TordBaseGrid() override;
    std::string ClassName() const override { return "TordBaseGrid"; }

    // A new writer for order vID filled from the header and every row; the
    // caller owns it. Nothing is left over when filling fails.
    std::unique_ptr<TOrdWriter> BuildOrdWriter(Int64 vID, const TBilInfo& vInfo);
    // Every row registered with vWriter (DoInitWriter first, DoBuildWriter
    // last).
    void BuildOrdWriter(TOrdWriter& vWriter, const TBilInfo& vInfo);
    // The orders the lines refer to, each with its kind's name (DoEnumOrdRefs).
    void EnumOrdRefs(std::vector<TordOrderRef>& vList) { DoEnumOrdRefs(vList); }
    // Some row's material lies outside the user's departments (its row is
    // locked).
    bool IsHiddenItems() const;
    // The grid's kind as an order kind; nullptr when it is none.
    TCustomOrderMuniment* OrdMunItem();
    // The select text of the last read of lines ("" before one).
    const std::string& ReadSQL() const { return FReadSQL; }

    // The column of a line's bonus quantity; nullptr in the base (the
    // quotations grid makes it). With it, a row of a bonus other than 0 is
    // written with a bonus line after it.
    TprmCustomColumn* BonusCol = nullptr;

protected:
    // ---- the order grids' hooks
    // The line columns (the base's table of them).
    virtual void DoInitColumns();
    // The active row's cells from the current row of the read.
    virtual void DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                               TkvcSQLCommand& vCommand);
    // The order whose lines are read: vID in the base.
    virtual Int64 DoGetReadID(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) { return vID; }
    // The serial numbers of the read lines into the rows' contexts (rows by
    // line number; a number past the last row is skipped).
    virtual void DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // CTEs, fields, joins or conditions added to the read; nothing in the base.
    virtual void DoGatherOrdSQL(TSQLGather& /*vGather*/, Int64 /*vID*/,
                                const std::shared_ptr<IMiscParams>& /*vParams*/) {}
    virtual void DoEnumOrdRefs(std::vector<TordOrderRef>& /*vList*/) {}
    // After every row was registered, and before the first.
    virtual void DoBuildWriter(TOrdWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}
    virtual void DoInitWriter(TOrdWriter& /*vWriter*/, const TBilInfo& /*vInfo*/) {}

    // Registers the active row's line with the writer (which numbers it),
    // then its descriptor values by type and, unless it is automatic (a bonus
    // line), its taxes (negated on direction -1) and serial numbers.
    void RegisterOtmBand(TOrdWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo);
    // The bonus line of the main line vMain as the writer left it: automatic,
    // kind 100, face the main line's number, quantity the bonus signed by the
    // kind's direction and its stock quantity |bonus| x unit size on the
    // kind's side, no price, discount, increment or tax, its note the bonus
    // word in brackets with the row's note.
    TBtmBand BonusBand(const TBtmBand& vMain, Currency vBonus);

    // ---- the bases' hooks
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The stock base's checks, then a tax of the lines without a tax account.
    void DoInitPostValidators() override;
    void ActiveToBand(TBtmBand& vBand) override;

private:
    // The read statement of order vReadID (vID keys the descriptor values).
    TSQLGather GatherRead(Int64 vID, Int64 vReadID, const std::string& vTable, const std::vector<Integer>& vDscIDs,
                          const std::vector<Integer>& vTaxes, const std::shared_ptr<IMiscParams>& vParams);
    void ReadRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand,
                 const std::vector<Integer>& vTaxes, bool vFixTax);

    std::string FReadSQL;
};
