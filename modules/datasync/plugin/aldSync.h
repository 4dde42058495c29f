#pragma once

// The Aldelo points' sync screen ("تزامن بيانات الديلو", seed "aldSync"):
// every point, a suspended one unticked, and "تزامن", which runs one Aldelo
// synchroniser of the ticked points (none ticked: every point).
// "تزامن العناصر فقط" is ticked when the screen opens, so that a first run
// sends the master data and imports nothing.

#include "modules/datasync/plugin/vqposSync.h"

#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>
#include <vector>

class TaldSyncer;

class TaldSyncForm : public TdasForm {
public:
    TaldSyncForm();
    ~TaldSyncForm() override;
    std::string ClassName() const override { return "TaldSyncForm"; }

    std::unique_ptr<TvqposPosesGrid> DataGridOwned;
    TvqposPosesGrid& DataGrid;
    TPanel TopPanel;
    TprmCheckBox SyncElementsChk;

    // Every point, a suspended one unticked.
    void LoadData();
    void UpdateAcceptList(std::vector<Integer>& vList);
    // A synchroniser of the check's mode and the ticked points; the caller owns it.
    std::unique_ptr<TaldSyncer> CreateSyncer();
    void SyncDataClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;
};
