#pragma once

// The voucher-line reports (part of the unit vqaReports; include it itself).
//
// TrepVouItems lists voucher lines one per row with their voucher, account,
// sub-account, branch, dealer, currency and base amounts, the line's age and
// the rates of the line's currency and of the report currency on the line's
// date; it keeps a running base total and per-currency totals, printed in
// the "CurrencyDetails" section. Voucher, journal and reference ids are
// 64-bit and show as text.
//
// TrepAccVouItems prints the same lines account by account: one header per
// account, whose prior balance joins the running balance, then the
// account's lines.
//
// TrepVouPrint prints vouchers: one header per voucher and its lines in line
// order, automatic lines left out. A user who is not an administrator sees
// only the lines of accounts his levels and departments allow, and a voucher
// holding any line he may not see prints nothing at all.

#include "modules/accounting/reports/vqaReports.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>

class TkvcSQLCommand;
class TkvcField;

// The voucher items report "repVouItems".
class TrepVouItems : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepVouItems"; }

    bool prmFromLastProc = false; // "FromLastProc"

    // The running total of the base amounts of the rows fetched so far.
    const TBalance& Balance() const { return FBalance; }
    // The voucher lines with their voucher, the rates of the line's currency
    // and of the report currency on the line's date ("CrhFromEqu",
    // "CrhToEqu"), the descriptor columns the design shows and the standard
    // line filters; ordered by date, voucher and number, then DoGatherSQL.
    TvqaGather MakeSQL();
    // 1 without "ReportCur", without a report-currency rate or for a line in
    // the report currency; else the line's rate in the report currency.
    double ReportCurRate() const;

    // Rows: one per line.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The finished query, just before its text is made; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    void DoInitSections(TkvrSections* ASections) override;
    // The base's start, the lines selected, the first line's account current.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches, users, kinds, currencies, dealers, branches and sub-accounts.
    void InitCache() override;
    // A "VouItems" descriptor: the line's column of it; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    // The current line's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;
    Int64 Int64Of(const char* vName) const;
    Integer IntOf(const char* vName) const;
    // The line's base amounts, its currency amounts; the running total and
    // the per-currency totals grow by them.
    void AddLineAmounts();
    // The row's user, account and sub-account made current.
    void BindLine();

    TBalance FBalance;

private:
    double DoubleOf(const char* vName) const;
    bool IsNullField(const char* vName) const;
    TDateTime FServerDate = 0;
};

// The account statement by voucher lines "repAccVouItems": one header per
// account, the running balance carried on through all accounts, each adding
// its prior balance when its lines begin.
class TrepAccVouItems : public TrepVouItems {
public:
    using TrepVouItems::TrepVouItems;
    std::string ClassName() const override { return "TrepAccVouItems"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    // One block per account: its account current, its prior balance added.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // The lines of the current account.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The base's start, then the balances of every account (books excluded).
    void Start() override;
    // The base's layouts, the balance cells, "ItmAccBalance", "RefText" and
    // one text cell per voucher reference provider.
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // By account, date, voucher and number; with "FromLastProc" only the
    // lines after each account's last process; the providers' texts joined.
    void DoGatherSQL(TvqaGather& vGather) override;
};

// The voucher print "repVouPrint".
class TrepVouPrint : public TrepVouItems {
public:
    using TrepVouItems::TrepVouItems;
    std::string ClassName() const override { return "TrepVouPrint"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    // The voucher being printed, its journal and kind.
    Int64 VoucherID() const { return FID; }

    // One block per voucher; the command is not moved.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // The voucher's lines.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // No automatic line, by voucher and line number; for a user who is not
    // an administrator only the vouchers whose every line he may see.
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    Int64 FID = 0;
    Int64 FJournal = 0;
    Integer FMun = 0;
};

// The same print under a second name "repIntVouPrint".
class TrepIntVouPrint : public TrepVouPrint {
public:
    using TrepVouPrint::TrepVouPrint;
    std::string ClassName() const override { return "TrepIntVouPrint"; }
};
