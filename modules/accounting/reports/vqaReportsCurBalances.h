#pragma once

// The currency balances (part of the unit vqaReports; include it itself).
//
// TrepAccCurBalances lists one row per account and currency the account has
// voucher lines in: the balance in that currency, in the base currency, the
// currency balance revalued at today's rate (viewCurRates), the balance in
// the report currency at the rates of the line dates (fnCurHistory) and the
// difference between the base balance and the revalued one. A currency whose
// rate is missing or 0 leaves the cells that need it empty instead of
// dividing by 0 or dropping lines silently, and "RateMissing" says so.

#include "modules/accounting/reports/vqaReports.h"

#include <string>

class TrepAccCurBalances : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    std::string ClassName() const override { return "TrepAccCurBalances"; }

    bool prmShowEmpty = false;  // "ShowEmpty": currency debit and credit both 0
    bool prmShowZero = false;   // "ShowZero": currency debit equals credit (not both 0)
    bool prmShowDebit = false;  // "ShowDebit": currency balance above 0
    bool prmShowCredit = false; // "ShowCredit": currency balance below 0
    bool prmIsContact = false;  // "IsContact": contact accounts only
    Integer prmAccLevel = 0;    // "AccLevel": accounts of a level below it
    Integer prmAccFinal = 0;    // "AccFinal": accounts of that final account

    // The report currency: "ReportCur", else the base currency.
    Integer ReportCurrency() const;
    // The query: per account and currency, ordered so, over the voucher
    // lines the report's parameters keep.
    TvqaGather MakeSQL();
    // Whether the current row belongs in the report: one of the show flags
    // admits its currency balance, and the level, contact, department and
    // final-account conditions that are set hold for its account.
    bool AccAccepted();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // A hook given the query after its filters; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The base's caches and the currency names.
    void InitCache() override;

private:
    Currency Money(const char* vColumn) const;
    bool IsNullField(const char* vColumn) const;
    void MoneyCell(TkvrCell* vCell, const char* vDebit, const char* vCredit) const;

    TBalance FBalance; // the row's currency debit and credit
};
