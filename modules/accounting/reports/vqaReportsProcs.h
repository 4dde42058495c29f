#pragma once

// The account processes (part of the unit vqaReports; include it itself, it
// stands on vqaReportsEntire.h).
//
// An account process ("AccProcs") records the balance the other party states
// for an account, optionally one branch, on a date. A process and the
// voucher lines are ordered together by date and, on one date, by the
// process id against the line's journal: a line of the process date belongs
// before the process when its journal is below the process id.
//
// TrepAccProcs lists the processes with their stated balance beside the book
// balance of the account (and branch) as it stood at each process, matched
// ones and unmatched ones (tinted) as asked. Its accounts are those the
// parameters select, always under the user's element levels and
// departments: a restricted user sees only his departments' processes,
// whatever the parameters say.
//
// TvqaAccProcsProvider merges an account's processes into the statement of
// account, between its vouchers in date and id order; the module that
// gathers the statement's providers registers it.

#include "modules/accounting/reports/vqaReportsEntire.h"

#include <memory>
#include <string>

class TkvcSQLCommand;

// The account processes report "repAccProcs".
class TrepAccProcs : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepAccProcs"; }

    // "ShowMatched", "ShowNotMatched", "ShowLastProc" (false when absent).
    bool prmShowMatched = false;
    bool prmShowNotMatched = false;
    bool prmShowLastProc = false;

    // The processes of the selected accounts with the sums of their lines
    // before each ("AccDebit", "AccCredit"), by account, branch, date and id.
    TvqaGather MakeSQL();
    // Matched processes only with "ShowMatched", unmatched ones only with
    // "ShowNotMatched".
    bool ProcAccepted(bool vMatched) const;

    // Rows: one per process the parameters show; an unmatched one is tinted.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The base's start, then the processes selected; "AcpsAccount" opens the account.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches, the accounts and the branches.
    void InitCache() override;

private:
    Currency Amount(const char* vColumn) const;
};

// The processes of the statement's account (and "Branch") in date and id
// order, each printed before the first voucher dated after it and before a
// voucher of its date whose journal is not below the process id; with
// "FromLastProc" only the account's last process.
class TvqaAccProcsProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TvqaAccProcsProvider() override;
    std::string ClassName() const override { return "TvqaAccProcsProvider"; }
    // The processes' command of the run; nullptr outside it.
    TkvcSQLCommand* CMD() const { return FCMD.get(); }

protected:
    void DoStart() override;
    // The section opens the processes' screen ("ManageAccProcs").
    void DoInitSections(TkvrSections* vSections, TkvrSection* vSection) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    void DoInitAccountData(Integer vAccount) override;
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoFinish() override;

private:
    std::unique_ptr<TkvcSQLCommand> FCMD;
    TvqaGather FGather;
    Integer FAccount = 0; // the account the command was executed for
};
