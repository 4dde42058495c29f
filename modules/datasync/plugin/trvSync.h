#pragma once

// The outside Firebird points' synchronisation screen ("تزامن نقاط تارفل",
// seed "shpSync"): every point of TrvPoses, tagged by its id, a suspended
// one listed unticked; the POS user; links that build one outside-POS
// synchroniser per action (freed when the action ends, also when it
// fails), configured with the user and the ticked points (none ticked:
// every point not suspended), and run it: import and post ("تزامن", then
// the session summary opens on the new session), the master data to the
// points ("تزامن العناصر"), the pending takings of the points ("استعلام
// النقاط", TtrvSummaryForm) and, for an administrator, the points emptied
// ("تفريغ البيانات", after a question).

#include "modules/datasync/plugin/vqposSync.h"
#include "modules/datasync/syncers/trvSyncUtils.h"

#include <memory>
#include <string>
#include <vector>

class TtrvSyncForm : public TdasForm {
public:
    TtrvSyncForm();
    ~TtrvSyncForm() override;
    std::string ClassName() const override { return "TtrvSyncForm"; }

    std::unique_ptr<TvqposPosesGrid> DataGridOwned;
    TvqposPosesGrid& DataGrid;
    TPanel TopPanel;
    TvqaAccDealersEdit UserEdit;

    // Every point, a suspended one unticked.
    void LoadData();
    // Adds the ticked rows' tags (point ids).
    void UpdateAcceptList(std::vector<Integer>& vList);
    // A synchroniser of the user and the ticked points; the caller owns it.
    std::unique_ptr<TtrvSyncer> CreateSyncer();

    void SyncDataClick();
    void SyncElementsClick();
    void ShowSummaryClick();
    void ShowSessionSummaryClick();
    void ClearDataClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;
};

// The pending takings of the outside points: one link per point that gave
// a summary, the amounts of the shown point per outside user (entry 0 all
// of them).
class TtrvSummaryForm : public TdasForm {
public:
    TtrvSummaryForm();
    ~TtrvSummaryForm() override;
    std::string ClassName() const override { return "TtrvSummaryForm"; }

    // The summary shown; the first point that has one is shown.
    void Load(TtrvSummary vSummary);
    Integer trvPos() const { return FtrvPos; }
    void SettrvPos(Integer Value);
    void ShowPosSummary(Integer vPos);

    std::unique_ptr<TdasSummaryGrid> SummaryGridOwned;
    TdasSummaryGrid& SummaryGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    Integer FtrvPos = 0;
    TKeyArray FAccounts;
    TtrvPoses FtrvPoses;
    TtrvSummary FSummary;
};

namespace trvSync {
// Opens the pending takings modally; true when it closed with OK.
bool ShowSummary(TtrvSummary vSummary);
} // namespace trvSync
