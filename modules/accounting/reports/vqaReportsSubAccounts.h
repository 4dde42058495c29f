#pragma once

// The sub-account balances (part of the unit vqaReports; include it itself).
//
// TrepSbaBalances lists the sub-account tree, parents before their children,
// with each sub-account's debit and credit over the voucher lines the
// parameters keep (the shared voucher-line filter): the "Show*" options
// choose the rows as the trial balance chooses accounts, a book only with
// "ShowBooks" (then holding its subtree's sums). A click on a row opens the
// sub-accounts card on it.
//
// TrepSbaAccBalances breaks the same lines down by sub-account, line
// currency and the text of one account descriptor ("AccDsc"), with the sums
// in the line currency and in the report currency ("ReportCur", else the
// base currency). A line in another currency than the report's is valued at
// the last rate of the report currency entered on or before the line's day;
// when a line of the report has no such rate, or the rate is 0, the report
// refuses to run and names the currency and the day, so that no line is
// left out of the sums unseen.
//
// Both read the open accounting agent and the session's transaction;
// database errors propagate out of Start and the fetches. Main thread only.

#include "modules/accounting/reports/vqaReports.h"

#include <string>

class TkvcField;

// The sub-account balances "repSbaBalances".
class TrepSbaBalances : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepSbaBalances"; }

    bool prmShowBooks = false;      // "ShowBooks"
    bool prmShowEmpty = false;      // "ShowEmpty"
    bool prmShowZero = false;       // "ShowZero"
    bool prmShowDebit = false;      // "ShowDebit"
    bool prmShowCredit = false;     // "ShowCredit"
    bool prmShowHasBalance = false; // "ShowHasBalance"

    // Whether the current sub-account is shown: a book with "ShowBooks"
    // (unless it is empty and "ShowEmpty" is off); a leaf when it is empty
    // and "ShowEmpty", zero (not empty) and "ShowZero", in debit and
    // "ShowDebit", in credit and "ShowCredit", or not 0 and
    // "ShowHasBalance"; always of the report's department when it has one.
    bool SbaAccepted();
    // The sub-accounts in tree order; nullptr outside a run.
    TTreeIndexer* Index() const { return FIndex; }

    // Rows: the accepted sub-accounts of the index; Serial is the
    // sub-account id, a book tinted light grey; with "ShowBooks" a row below
    // the top level is locked.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The base's start, the balances of the cached sub-accounts (books
    // summed with "ShowBooks"), the tree index built.
    void Start() override;
    void Finish() override;
    // The base's layouts, the sub-account cells, "SbaDebit", "SbaCredit" and
    // "SbaBalance".
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The base's drill-down, then the sub-accounts card on the row's sub-account.
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    // The base's; "SubAccountsArr" is the subtree of the chosen sub-account,
    // "SbaAccountsArr" the selected accounts, which the cache reads.
    void FixupParams() override;
    void DoGatherReportParams() override;
    // The base's caches and the levels.
    void InitCache() override;

private:
    TTreeIndexer* FIndex = nullptr;
};

// The sub-account balances by currency and account descriptor "repSbaAccBalances".
class TrepSbaAccBalances : public TrepSbaBalances {
public:
    using TrepSbaBalances::TrepSbaBalances;
    std::string ClassName() const override { return "TrepSbaAccBalances"; }

    Integer prmAccDsc = 0;         // "AccDsc": an account descriptor
    bool prmAccDscIsList = false;  // the descriptor is a list (type 100)

    // The report currency: "ReportCur", else the base currency.
    Integer ReportCurrency() const;
    // The grouped lines: sub-account, line currency and descriptor text,
    // the sums in the line currency ("ItmCurDebit", "ItmCurCredit") and in
    // the report currency ("CurDebit", "CurCredit"); the shared voucher-line
    // filter under the user's departments, then DoGatherSQL.
    TvqaGather MakeSQL();

    // Rows: one per group; SubPos is the line currency, the group's
    // sub-account is current.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The sub-account balances' start, the currencies, the rates checked,
    // then the groups selected.
    void Start() override;
    // The documents' layouts, the sub-account cells and the group's cells.
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The finished query, just before its text is made; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

private:
    // The first line of the report in another currency than the report's
    // with no rate above 0 on or before its day: raises, naming both.
    void CheckReportCurRates();
    TkvcField* Field(const char* vName) const;
    Currency MoneyOf(const char* vName) const;
    TCurInfArray FCurs;
};
