#pragma once

// The movement profit reports (part of the unit stcReports; include
// stcReports.h itself or this header), on the horizontal movement report.
//
// TrepBtmMovementProfits adds the stored cost rows of the lines ("BtmCosts")
// to each group: profit, stock cost and the cost of sales (sale lines that
// take stock out and sale returns), and the profit rate on that cost. Every
// accumulator is the group's own: all three are cleared at each group.
//
// TrepItmBtmMovements joins the voucher-line movements of each group (the
// account side, which drives the rows) with the bill-line movements of the
// same group; it groups by the account-side columns, present on every row,
// and adds one column per document kind with the account balance of that
// kind. The account's dealer, region and operating account are not offered:
// the voucher movements have no column for them.
//
// TrepDealersMovements lists every dealer account, with or without
// movements, grouped by the dealer first.
//
// TrepMatMovementProfits is the profits report by material, with each
// material's stock before and after the period.

#include "modules/stock/reports/stcReportsMovements.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <vector>

// The profit rate on a cost: vProfit x 100 / |vCost| in double precision,
// rounded to the nearest ten-thousandth (ties to even); 0 for a cost of 0.
// The cost of sales is a sum of signed stock values, negative for the stock
// a sale takes out, so the rate takes its size: a profit shows a positive
// rate, a loss a negative one.
Currency stcProfitRate(Currency vProfit, Currency vCost);

class TrepBtmMovementProfits : public TrepBtmMovementHorizontal {
public:
    using TrepBtmMovementHorizontal::TrepBtmMovementHorizontal;
    std::string ClassName() const override { return "TrepBtmMovementProfits"; }

    Currency Profit() const { return FProfit; }
    Currency Stock() const { return FStock; }
    Currency SaleCost() const { return FSaleCost; }

protected:
    // Then the cost rows joined and "Profit", "Stock" and "SaleCost" summed.
    void DoGatherSQL(TvqaGather& vGather) override;
    // Then "Profit", "Stock", "SaleCost" and "ProfitRate".
    void DoInitGeneralLayouts(TpmrGroups* AGroups) override;
    void DoFillArraysLoop() override;
    void DoStartFillArrays() override;

    // The profit cells in group "General"; vStock with "Stock".
    void RegisterProfitLayouts(TpmrGroups* AGroups, bool vStock);
    // Registers vKind in vMovements just before its last kind (the document
    // kind), so that it takes part in the grouping; nothing when it is active.
    static void RegisterBeforeLast(TMovementsData& vMovements, Integer vKind, const std::string& vGuid);

    Currency FProfit;
    Currency FStock;
    Currency FSaleCost;
};

class TrepItmBtmMovements : public TrepBtmMovementProfits {
public:
    using TrepBtmMovementProfits::TrepBtmMovementProfits;
    std::string ClassName() const override { return "TrepItmBtmMovements"; }

    const TMovementsData& ItmMovements() const { return FItmMovements; }
    // Per document kind: the group's account balance (debit less credit).
    const std::vector<Currency>& ItmArray() const { return FItmArray; }

protected:
    // The inherited start, then the rows read by their account-side columns
    // and ItmArray sized to the document kinds.
    void Start() override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitFilterLayouts(TpmrGroups* AGroups) override;
    void DoInitGeneralLayouts(TpmrGroups* AGroups) override;
    // Then the account-side filter set, with the same kinds in the same order.
    void DoInitMovements() override;
    void DoFillArraysLoop() override;
    void DoStartFillArrays() override;

    // The column a kind is read from in the joined rows (and joined on):
    // its account-side name. When the dealer is read from "DlrID", every
    // dealer account is the main table ("DlrCTE") and the movements are
    // joined to it.
    virtual std::string RowFieldName(Integer vKind) const;

    TMovementsData FItmMovements;
    TKeyArray FMunKindsItm;
    std::vector<Currency> FItmArray;
};

class TrepDealersMovements : public TrepItmBtmMovements {
public:
    using TrepItmBtmMovements::TrepItmBtmMovements;
    std::string ClassName() const override { return "TrepDealersMovements"; }

protected:
    // "cmfDealer" only.
    void DoInitFilterLayouts(TpmrGroups* AGroups) override;
    // Then the dealer kind active in both sets (before the document kind).
    void DoInitMovements() override;
    // The dealer is read from "DlrID".
    std::string RowFieldName(Integer vKind) const override;
};

class TrepMatMovementProfits : public TrepBtmMovementProfits {
public:
    using TrepBtmMovementProfits::TrepBtmMovementProfits;
    std::string ClassName() const override { return "TrepMatMovementProfits"; }

protected:
    // The horizontal start, then every material's balances before, in and
    // after the period of the report's parameters.
    void Start() override;
    // The material cells (tag 20) only.
    void DoInitFilterLayouts(TpmrGroups* AGroups) override;
    // Then "MatPriorDebit" ... "MatAfterBalance" in group "Materials".
    void DoInitGeneralLayouts(TpmrGroups* AGroups) override;
    // Then the material kind active (before the document kind).
    void DoInitMovements() override;
};
