#include "modules/datasync/plugin/casSync.h"

#include "modules/datasync/syncers/casSyncUtils.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

// ---------------------------------------------------------------- the sync screen

TcasSyncForm::TcasSyncForm() : DataGridOwned(rtl::New<TvqposPosesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "casSyncForm", "تزامن نقاط كاسيو", 480, 400, true);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetCaption("البيانات");
    DataGrid.SetAlign(alClient);
    // The registers have no host.
    if (DataGrid.HostCol != nullptr) DataGrid.HostCol->SetVisible(false);
    DataGrid.OnIndicator = [this](Int64 vPos) { DataGridClickRowIndicator(vPos); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TcasSyncForm::~TcasSyncForm() {
    BeforeDestruction();
    DataGrid.OnIndicator = nullptr;
    DataGrid.SetParent(nullptr);
}

void TcasSyncForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    BuildLinks();
    LoadData();
}

void TcasSyncForm::LoadData() {
    TdasAgent* agent = dasClasses::dasAgent();
    DataGrid.FillPoses(agent != nullptr ? agent->BuildcasPoses() : decltype(agent->BuildcasPoses())());
}

void TcasSyncForm::UpdateAcceptList(std::vector<Integer>& vList) {
    const std::vector<Integer> ticked = DataGrid.TickedPoses();
    vList.insert(vList.end(), ticked.begin(), ticked.end());
}

std::unique_ptr<TcasSyncer> TcasSyncForm::CreateSyncer() {
    auto syncer = std::make_unique<TcasSyncer>();
    UpdateAcceptList(syncer->FActiveList);
    return syncer;
}

void TcasSyncForm::SyncDataClick() {
    const std::unique_ptr<TcasSyncer> syncer = CreateSyncer();
    syncer->Execute();
}

void TcasSyncForm::DataGridClickRowIndicator(Int64 vPos) {
    if (vPos != 0) (void)prmEngines::SeedList()->Execute("casPosesCard", {"ID"}, {TValue::From(vPos)});
}

void TcasSyncForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { SyncDataClick(); });
}
