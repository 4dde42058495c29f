#pragma once

// The accounting list reports (part of the unit vqaReports; include it
// itself): one "Detail" row per database row, each row bound to its account
// so that the account cells of the base show it.
//
// TrepApvuItems lists the lines of the vouchers that account operations
// write, with their voucher, operation, currency amounts and base value.
// TrepVouHolds lists the hold history of vouchers: each hold and each
// release, by whom and when. TrepAccPoints lists the loyalty-point
// movements of accounts under their memberships. TrepCurExchanges lists the
// currency exchanges, their direction in colour; the exchanges screen runs
// it with "CexgUID" and "Run" to show one exchange.
//
// The accounts of each list are those the parameters select, always under
// the user's element levels and departments: no parameter lifts them.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/records/vqaElements.h"
#include "modules/accounting/reports/vqaReports.h"

#include <string>

class TkvcField;

// The lines of an operation voucher (or of every one in the period), "repApvuItems".
class TrepApvuItems : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    std::string ClassName() const override { return "TrepApvuItems"; }

    Int64 prmApvuID = 0;         // "ApvuID": only that voucher's lines (a 64-bit id)
    Integer prmAccOperation = 0; // "AccOperation": only lines of that operation

    // The lines with their voucher, journal number and user, by voucher
    // date, voucher and line number; then DoGatherSQL.
    TvqaGather MakeSQL();
    // The line's currency amount at its rate (1 when the rate is 0),
    // rounded to four decimals.
    Currency LocalAmount(const char* vCurColumn) const;

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches, users, kinds, currencies, branches, sub-accounts
    // and account operations.
    void InitCache() override;

private:
    TkvcField* Field(const char* vName) const;
};

// The hold history of vouchers, "repVouHolds".
class TrepVouHolds : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepVouHolds"; }

    std::string prmIDs; // "IDs": a voucher id, or a range "a-b", "a-", "-b"

    // Holds and releases of the vouchers of "AccountsArr" and "BranchesArr",
    // held from "FromDate" to the end of "ToDate", by hold date and voucher.
    TvqaGather MakeSQL();

    // The row's user is who held or released, its account the voucher's.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;

private:
    TkvcField* Field(const char* vName) const;
};

// The loyalty-point movements of accounts, "repAccPoints".
class TrepAccPoints : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    std::string ClassName() const override { return "TrepAccPoints"; }

    // The movements of the selected accounts dated within the period, with
    // their membership's and kind's names, by creation date.
    TvqaGather MakeSQL();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;

private:
    TkvcField* Field(const char* vName) const;
};

// The currency exchanges, "repCurExchanges".
class TrepCurExchanges : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    std::string ClassName() const override { return "TrepCurExchanges"; }

    // The exchange keys of the parameters; its UID, buy and sale currencies filter.
    const TCurExchangesRec& Cexg() const { return FCexg; }
    std::string prmCexgUID; // "CexgUID"

    // The exchanges of the selected accounts in the period (the one of
    // "CexgUID" when given; of the buy and sale currencies when not 0), with
    // the name of the user of the exchange's session, by date and id.
    TvqaGather MakeSQL();

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches and the users.
    void InitCache() override;

private:
    TkvcField* Field(const char* vName) const;
    TCurExchangesRec FCexg;
};
