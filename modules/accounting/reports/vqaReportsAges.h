#pragma once

// The ageing reports (part of the unit vqaReports; include it itself).
//
// Both match, account by account and oldest first, the lines that build an
// account's balance (draws: its debits for a debit or zero balance, its
// credits for a credit balance) against the lines on the other side
// (payments). One query streams every account's debit and credit lines in
// step, the n-th debit beside the n-th credit, in account order.
//
// TrepAccDrawAges prints one header row per account and under it one row
// per draw with the payment that settled it, the part covered, the days the
// settlement took, the debt left and its age. TrepAccDebtAges prints one row
// per account with its open debt spread over "PeriodCount" brackets of
// "PeriodDays" days, its last debit and credit line and its branches; it
// refuses to run with either below 1.
//
// Ages count whole days to "ToDate", or to the server's date without one.
// Voucher and journal ids are 64-bit.

#include "modules/accounting/reports/vqaReports.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <vector>

// One slot k of the matching: draw k of the current account (Draw...),
// payment k of it (Face...) and the payment matched to draw k (Pay...).
struct TAccDrawIrem {
    Int64 DrawID = 0;
    Integer DrawNumber = 0;
    Integer DrawMun = 0;
    TDateTime DrawDate = 0;
    Currency DrawValue;
    Int64 DrawJurID = 0;
    std::string DrawMunNumber;
    Int64 FaceID = 0;
    Integer FaceNumber = 0;
    Integer FaceMun = 0;
    TDateTime FaceDate = 0;
    Currency FaceValue; // what is left of the payment
    Int64 PayID = 0;
    Integer PayNumber = 0;
    Integer PayMun = 0;
    TDateTime PayDate = 0;
    Currency PayValue;

    Currency Debt() const { return DrawValue - PayValue; }
};
using TAccDrawIrems = std::vector<TAccDrawIrem>;

class TrepAccDrawAges : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    std::string ClassName() const override { return "TrepAccDrawAges"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    bool prmHidePaid = false; // "HidePaid"

    // The query over the voucher lines with the report's line filters.
    virtual TvqaGather MakeSQL();
    // Reads the next account's rows and matches them; whether it is shown
    // (the rows of a rejected account are consumed all the same).
    bool FillAccountDrawAges();
    // Whole days between the draw's date and the reference date, without
    // sign; 0 for a paid draw or a slot outside the draws.
    Integer DebtAge(Integer vIndex);

    Integer Count() const { return FCount; }
    Integer PayCount() const { return FPayCount; }
    const TAccDrawIrems& DrawItems() const { return FDrawItems; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void InitCache() override;
    // The draw cells in group "Details".
    virtual void DoInitDrawLayouts(TpmrGroups* AGroups);

    // The slot of the current draw row.
    const TAccDrawIrem* CurrentDraw() const;
    TDateTime ReferenceDate();
    // Whether the line query has no row left.
    bool AtEnd() const { return FAtEnd; }

    Integer FCount = 0;
    Integer FPayCount = 0;
    TDateTime FLDDate = 0;
    TDateTime FLCDate = 0;
    Currency FLDValue;
    Currency FLCValue;
    TAccDrawIrems FDrawItems;

private:
    TAccDrawIrem& Slot(Integer vIndex);
    void Match();
    std::string MunName(Integer vKind) const;

    bool FAtEnd = true;
    TDateTime FRefDate = 0;
    bool FRefDateRead = false;
};

class TrepAccDebtAges : public TrepAccDrawAges {
public:
    using TrepAccDrawAges::TrepAccDrawAges;
    std::string ClassName() const override { return "TrepAccDebtAges"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }

    Integer prmPeriodCount = 0; // "PeriodCount"
    Integer prmPeriodDays = 0;  // "PeriodDays"

    // The current account's open debts into FPeriods.
    void DrawAgesToPeriods();
    const std::vector<Currency>& Periods() const { return FPeriods; }

    void DetailFetch(TkvrFetch& Fetch) override;
    void HeaderDetailFetch(TkvrFetch& Fetch) override { TrepAccBalances::HeaderDetailFetch(Fetch); }

protected:
    // Refuses a period count or length below 1 before anything runs.
    void Start() override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;
    void InitCache() override;
    void DoInitDrawLayouts(TpmrGroups* AGroups) override;

private:
    void RequestBranches(TkvrCell* Cell, bool vCount);

    TKeyArray FAccBrns;
    std::vector<Currency> FPeriods;
};
