#pragma once

// The statement of account's activity and CRM sections (part of the unit
// vqaReports; include it itself, it stands on vqaReportsEntire.h).
//
// TvqaAccActivitiesProvider merges the account's activities (rows of
// "viewActivities" recorded against the account: "ActvGuid" 'Elements',
// "ActvRefID" the account) into the statement, in date order within the
// statement's period; TvqaAccCRMsProvider the account's CRM entries (rows of
// the agenda's "viewCrmData" whose contact is the account, those the user
// may see) by their start. Each row prints under the first statement line
// dated on or after it; rows after the account's last line print nowhere,
// and an account without lines shows none. The module that gathers the
// statement's providers registers them (after the processes' provider).
// Main thread only; database errors propagate out of the fetches.

#include "modules/accounting/reports/vqaReportsEntire.h"

#include <memory>
#include <string>

class TkvcSQLCommand;

class TvqaAccActivitiesProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TvqaAccActivitiesProvider() override;
    std::string ClassName() const override { return "TvqaAccActivitiesProvider"; }
    // The activities' command of the run; nullptr outside it.
    TkvcSQLCommand* CMD() const { return FCmd.get(); }

protected:
    void DoInitAccountData(Integer vAccount) override;
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    void DoStart() override;
    void DoFinish() override;

private:
    std::unique_ptr<TkvcSQLCommand> FCmd;
    Integer FAccount = 0; // the account the command was run for
};

class TvqaAccCRMsProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    ~TvqaAccCRMsProvider() override;
    std::string ClassName() const override { return "TvqaAccCRMsProvider"; }
    TkvcSQLCommand* CMD() const { return FCmd.get(); }

protected:
    void DoInitAccountData(Integer vAccount) override;
    void DoSectionFetch(TkvrFetch& vFetch) override;
    void DoInitLayouts(TpmrGroups* vGroups) override;
    void DoInitRequests() override;
    void DoStart() override;
    void DoFinish() override;
    // The section opens the agenda's CRM screen ("agnCRMs").
    void DoInitSections(TkvrSections* vSections, TkvrSection* vSection) override;

private:
    std::unique_ptr<TkvcSQLCommand> FCmd;
    Integer FAccount = 0;
};

namespace vqaReports {

// The statement providers of the accounting module, in their order: the
// processes, the activities, the CRM entries; each once per process.
void RegisterAccEntireProviders();

} // namespace vqaReports
