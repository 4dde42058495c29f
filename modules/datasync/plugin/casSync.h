#pragma once

// The Casio registers' sync screen ("تزامن نقاط كاسيو", seed "casSync"):
// every point, a suspended one unticked; "تزامن" runs one Casio synchroniser
// of the ticked points (none ticked: every point), which turns the export
// files of each point's folder into bills and payments; a row's indicator
// opens the card on its point.

#include "modules/datasync/plugin/vqposSync.h"

#include <memory>
#include <string>
#include <vector>

class TcasSyncer;

class TcasSyncForm : public TdasForm {
public:
    TcasSyncForm();
    ~TcasSyncForm() override;
    std::string ClassName() const override { return "TcasSyncForm"; }

    std::unique_ptr<TvqposPosesGrid> DataGridOwned;
    TvqposPosesGrid& DataGrid;

    // Every point, a suspended one unticked.
    void LoadData();
    void UpdateAcceptList(std::vector<Integer>& vList);
    // A synchroniser of the ticked points; the caller owns it.
    std::unique_ptr<TcasSyncer> CreateSyncer();
    void SyncDataClick();
    // The card on the row's point; nothing for a row without one.
    void DataGridClickRowIndicator(Int64 vPos);

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;
};
