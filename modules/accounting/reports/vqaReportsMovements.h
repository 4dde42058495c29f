#pragma once

// The voucher-line movement reports (part of the unit vqaReports; include
// it itself).
//
// The filter set and the base of every movement report are in
// vqaReportsMovementsBase.h. GatherItmMovementSQL turns a filter set into
// one grouped query over the voucher lines (the stock module's movement
// reports join its result to their own). TrepItmMovement walks the query's
// rows, one detail row per group; TrepItmMovementHorizontal turns the
// document kind into one money column per registered kind.

#include "modules/accounting/reports/vqaReports.h"
#include "modules/accounting/reports/vqaReportsMovementsBase.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <vector>

namespace vqaReports {

// The grouped query of the active kinds over "VouItems": one row per
// combination of their values, ordered by them, with the sums of debit,
// credit and the currency amounts, the "chosen" sums of the lines dated
// after the report's comparison date, the first and last dates and the line
// count, under the report's voucher-line filters. Reads the report's
// "Period", "AccSortID", "AccGroup", "AccDepth", "SbaDepth", its comparison
// date and its parameter bag.
TvqaGather GatherItmMovementSQL(const TMovementsData& vMovements, TvqaReport& vReport);

} // namespace vqaReports

// The item movement report "repItmMovement".
class TrepItmMovement : public TMovementReport<TCustomVoucherReport> {
public:
    using TMovementReport::TMovementReport;
    std::string ClassName() const override { return "TrepItmMovement"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    // "ShowZero", "ShowDebit", "ShowCredit" (false when absent).
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;

    TvqaGather MakeSQL() { return vqaReports::GatherItmMovementSQL(FMovements, *this); }
    // Zero shown by ShowZero (debit = credit, not both 0), a debit by
    // ShowDebit, a credit by ShowCredit; a row of no amounts never.
    bool CurrentAccepted() const;

    Currency Total() const { return FTotal; }
    Currency DetailTotal() const { return FDetailTotal; }

    // One block per master value; a rejected first row is skipped.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // One row per query row of the block.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The account cells (tag 2), sub-account cells (tag 10), the filter
    // cells of group "Filter", the voucher's texts and the descriptor cells.
    virtual void DoInitFilterLayouts(TpmrGroups* AGroups);

    // The base's start (the filter set built), every account's totals, the query run.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The base's caches, kinds and descriptors, the filter set, then the
    // names the active kinds need.
    void InitCache() override;
    // A descriptor kind's cell shows the current row's value.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    // The current row's kinds; the account, sub-account and voucher of the row.
    void FillCurrentFilters();
    // The row's amounts, dates and count; the totals grow.
    void UpdateCurrentValues();
    // The block's totals zeroed.
    void InitDetailTotals();
    // A header block opens at the current row (the run's total zeroed at
    // the first): the master value, the block's totals, the row's kinds;
    // false, the fetch at its end, past the last row.
    bool OpenBlock(TkvrFetch& Fetch);
    // The kind-14 voucher of the row: its id and row data.
    void FillVoucherRow(TkvrFetch& Fetch) const;
    // The amount at currency vCur of FDetailCurTotal grows (nothing outside it).
    void AddDetailCurTotal(Integer vCur, const TBalance& vAmounts);
    void RequestFilter(TkvrCell* Cell) override;
    void SetupMovements() override;

    Integer FVouMuniment = 0;
    Int64 FVouJournal = 0;
    std::string FVouMunNumber;
    std::string FVouDoc;
    std::string FVouNote;
    TBalance FCurBalance;
    Currency FTotal;
    Currency FDetailTotal;
    TCurBalanceArray FDetailCurTotal;

private:
    const TBalance* CurrentAccBalance();
};

// The same report with one money column per document kind "repItmMovementHorizontal".
class TrepItmMovementHorizontal : public TrepItmMovement {
public:
    using TrepItmMovement::TrepItmMovement;
    std::string ClassName() const override { return "TrepItmMovementHorizontal"; }

    // Per document kind, the merged row's debit less credit.
    const std::vector<Currency>& ValueArray() const { return FValueArray; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    // Then one money layout in group "General" per registered document kind.
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // Then the document kind as the last active kind.
    void DoInitMovements() override;

private:
    // The query rows that differ from the first only in the document kind,
    // merged into one report row; the command moves past them.
    void FillArray();

    std::vector<Currency> FValueArray;
};
