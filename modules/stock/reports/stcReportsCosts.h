#pragma once

// The cost reports (part of the unit stcReports; include
// "modules/stock/reports/stcReportsCosts.h").
//
// TrepCostBilItems lists bill lines with the running cost of each material
// computed in the database by the costing aggregate vqeCost (the schema's,
// over "viewBtmCostCTE"): cumulative quantities and values, cost price,
// stock value and profit after every line, by weighted average, first in
// first out or last in first out (CostID 0, 1, 2), per material and
// warehouse or, with BypassWarehouseCosting, per material with transfers
// left out of the costing. The costing window runs over every line of the
// selected materials; the report's filters, with the joins they need, choose
// only which of those lines are listed, so a listed line's cost counts every
// line before it. A user without "stcReportCostPrices" reads 0 for the
// purchase-side prices and for every cost figure; the quantities stay.
//
// TrepSerials lists the serial numbers of bill lines, one row per serial,
// with the line's columns; the serial filter matches its text literally.

#include "modules/stock/reports/stcReportsLines.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <string>

class TkvcSQLCommand;
class TkvcSQLTransaction;
class TstcAgent;

class TrepCostBilItems : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    std::string ClassName() const override { return "TrepCostBilItems"; }

    // 1 FIFO, 2 LIFO, anything else weighted average.
    Integer prmCostID = 0;
    bool prmBypassWarehouseCosting = false;

    // with "BtmView" as (the costing of every line of the materials) select
    // from it the lines the report's filters keep; the values bound.
    TvqaGather MakeGather() override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    bool UseTaxLayouts() const override { return false; }
    // Its code reads the line's warehouse, unit size, price and currency.
    bool DoSelectShownColumnsOnly() const override { return false; }
};

class TrepSerials : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    std::string ClassName() const override { return "TrepSerials"; }

    std::string prmSerial;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The serials come from the main table, not from a join.
    void DoGatherSerialsSQL(TvqaGather& /*vGather*/) override {}
    void DoGatherSQL(TvqaGather& vGather) override;
    // Its own and its descendants' code reads the line's columns by name.
    bool DoSelectShownColumnsOnly() const override { return false; }
};

// TrepMatCostCompare: per material (and warehouse, unless warehouse costing
// is bypassed) the cost, stock value and profit by the three costing ways
// side by side, as of the latest bill line the filters keep, with the FIFO
// and LIFO layers still held; "MatCost", "MatStockValue" and "MatProfit"
// follow the material's own way.
class TrepMatCostCompare : public TrepMatCosting {
public:
    using TrepMatCosting::TrepMatCosting;
    std::string ClassName() const override { return "TrepMatCostCompare"; }

    // The statement of the rows, bound: per material (and warehouse) the
    // members of the three ways' costing that the rows show, as of the
    // latest bill line the filters keep.
    TvqaGather MakeGather();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void InitCache() override;

private:
    bool MatAccepted();
};

// TrepMatCostBalances: every material's (and, with ShowServices, every
// service's) balance with its average cost as of the last day of the
// report's filters, in the warehouses they name, the stock value at that
// cost, the stored stock value and profit of its movements and its last
// purchase price per base unit. A material whose stored cost rows disagree
// with its balance is logged ("Element %d need cost compute") and still
// shown.
class TrepMatCostBalances : public TrepMatCosting {
public:
    using TrepMatCosting::TrepMatCosting;
    std::string ClassName() const override { return "TrepMatCostBalances"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void InitCache() override;

private:
    // The average costs at CostsDate over CostsWarehouses, the stored sums of
    // the cost rows the report's filters keep, read on vTransaction;
    // vBalances is called when they have been read, to give the materials
    // their balances before the costs' rows pass.
    void ComputeCosts(TkvcSQLTransaction& vTransaction, TstcAgent& vAgent, const std::function<void()>& vBalances);
    // The latest "ToDate" of the report's filter items; the report's ToDate
    // when it has none.
    TDateTime CostsDate();
    // The warehouses of the "Warehouse" filter items, else those of the
    // branches of the "Branch" items, each with its sub-warehouses within the
    // user's; the report's warehouses when the filters name none.
    std::string CostsWarehouses(TstcAgent& vAgent);
    // The rows of "viewBuyLastPrices" executed on vCommand.
    void ComputeLastPrices(TkvcSQLCommand& vCommand);
    bool MatAccepted();
};
