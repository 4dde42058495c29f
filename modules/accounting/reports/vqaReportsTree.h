#pragma once

// The account tree (part of the unit vqaReports; include it itself).
//
// TrepAccTree prints the chart of accounts in tree order, books and
// accounts whatever their balance, with the balance cells of the trial
// balance and the account's tree name and icon, dealer, department and the
// element groups of the account and of its department. Its accounts carry
// their lower and upper balance limits as nullable amounts: a limit never
// set shows an empty cell, not 0, and its final-account cell shows the
// final account's bare name.

#include "modules/accounting/reports/vqaReports.h"

#include "framework/objects/prmClassesEntities.h"

#include <memory>
#include <string>

// An account with nullable balance limits; null when the account has none.
class TExAccBuffer : public TAccBuffer {
public:
    std::string ClassName() const override { return "TExAccBuffer"; }
    TNullCurrency MinBalance;
    TNullCurrency MaxBalance;

protected:
    void DoLoadInfo(const TkvcSQLCommand& vCommand) override;
    void DoClear() override;
};

// The account cache of the tree: TExAccBuffer per account. The accounts
// query already reads "AccRegion", "AccMinBalance" and "AccMaxBalance".
class TExAccBuffers : public TAccBuffers {
public:
    using TAccBuffers::TAccBuffers;
    std::string ClassName() const override { return "TExAccBuffers"; }

protected:
    std::unique_ptr<TAccBuffer> CreateAccBuffer() const override { return std::make_unique<TExAccBuffer>(); }
};

class TrepAccTree : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    std::string ClassName() const override { return "TrepAccTree"; }

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // "Account" := "Accounts" when that is given (a drill-down's account),
    // before the base's fixing, so the account selection follows it.
    void FixupParams() override;
    // The base's, then every show option on: books and accounts whatever
    // their balance; level, contact, department and final account still apply.
    void DoGatherReportParams() override;
    // The base's caches, the departments, the element groups and the accounts.
    void InitCache() override;
    std::unique_ptr<TAccBuffers> CreateAccBuffers() override;

private:
    TExAccBuffer* CurrentExAccount() const;
};
