#include "modules/datasync/plugin/aldSync.h"

#include "modules/datasync/syncers/aldSyncUtils.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <memory>

// ---------------------------------------------------------------- the sync screen

TaldSyncForm::TaldSyncForm() : DataGridOwned(rtl::New<TvqposPosesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "aldSyncForm", "تزامن بيانات الديلو", 520, 420, true);
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, 520, 40);
    TopPanel.SetAlign(alTop);
    vqaPlace::Labelled(SyncElementsChk, &TopPanel, "SyncElementsChk", nullptr, "تزامن العناصر فقط", 0, 0);
    SyncElementsChk.SetChecked(true);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetCaption("البيانات");
    DataGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
}

TaldSyncForm::~TaldSyncForm() {
    BeforeDestruction();
    vqaPlace::Detach({&SyncElementsChk, &TopPanel, &DataGrid});
}

void TaldSyncForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    BuildLinks();
    LoadData();
}

void TaldSyncForm::LoadData() {
    TdasAgent* agent = dasClasses::dasAgent();
    DataGrid.FillPoses(agent != nullptr ? agent->BuildaldPoses() : decltype(agent->BuildaldPoses())());
}

void TaldSyncForm::UpdateAcceptList(std::vector<Integer>& vList) {
    const std::vector<Integer> ticked = DataGrid.TickedPoses();
    vList.insert(vList.end(), ticked.begin(), ticked.end());
}

std::unique_ptr<TaldSyncer> TaldSyncForm::CreateSyncer() {
    auto syncer = std::make_unique<TaldSyncer>();
    syncer->FSyncElements = SyncElementsChk.Checked();
    UpdateAcceptList(syncer->FActiveList);
    return syncer;
}

void TaldSyncForm::SyncDataClick() {
    const std::unique_ptr<TaldSyncer> syncer = CreateSyncer();
    syncer->Execute();
}

void TaldSyncForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { SyncDataClick(); });
}
