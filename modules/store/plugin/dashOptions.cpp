/*
 * Edits one stored setting, the account group, in a modal dialog. The constructor builds the
 * status bar, a page control with two pages and the edit box on the first page. DoStartUp fills
 * the box from the settings, and DoAcceptClose writes it back only when the dialog closes with
 * mrOk. The box itself holds the value in between. DodashOptions runs the dialog, and RegisterSeed
 * adds its menu entry.
 */
#include "modules/store/plugin/dashOptions.h"

#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

using prmLangs::_;

namespace {

constexpr Integer cDopWidth = 480;
constexpr Integer cDopStatusHeight = 22;

} // namespace

TdashOptionsForm::TdashOptionsForm() {
    vqeDialogControls::Frame(*this, "dashOptionsForm", _("خيارات"), cDopWidth, 200, true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    // The bar takes the bottom strip of the 200 high frame: top 200 - 22 = 178.
    StatusBar.SetBounds(0, 200 - cDopStatusHeight, cDopWidth, cDopStatusHeight);
    StatusBar.SetAlign(alBottom);
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetAlign(alClient);
    PageControl.SetTabsOnSide(true);
    PageControl.Items().BeginUpdate();
    TprmPageItem* general = PageControl.Items().Add();
    general->SetName("GeneralPage");
    general->SetCaption("عام");
    TprmPageItem* options = PageControl.Items().Add();
    options->SetName("OptionsPage");
    options->SetCaption("خيارات");
    PageControl.Items().EndUpdate();
    vqaPlace::Labelled(AcgEdit, general->Page(), "AcgEdit", nullptr, "مجموعة الحساب", 0, 0);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TdashOptionsForm::~TdashOptionsForm() {
    // The controls are members, destroyed after this body but before the base class, so they are
    // detached here while both sides still exist.
    BeforeDestruction();
    vqaPlace::Detach({&AcgEdit, &PageControl, &StatusBar});
}

void TdashOptionsForm::DoStartUp() {
    TstfForm::DoStartUp();
    LoadData();
}

void TdashOptionsForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TstfForm::DoAcceptClose(vCloseMode, vCanClose);
    // The base decides first and may clear vCanClose; a refused close or any result but mrOk
    // writes nothing.
    if (vCanClose && vCloseMode == mrOk) SaveData();
}

void TdashOptionsForm::LoadData() {
    const std::unique_ptr<TdashSettings> settings = rtl::New<TdashSettings>();
    AcgEdit.SetData(settings->AccGroup());
}

void TdashOptionsForm::SaveData() {
    // A settings object of its own, not the one LoadData used, which is gone when LoadData
    // returns.
    const std::unique_ptr<TdashSettings> settings = rtl::New<TdashSettings>();
    settings->SetAccGroup(static_cast<Integer>(AcgEdit.Data()));
    settings->Save();
}

namespace dashOptions {

bool DodashOptions() {
    auto* form = TprmForm::CreateModal<TdashOptionsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    return form->ShowModal() == mrOk;
}

void RegisterSeed(TSeedItems* vSeeds) {
    // A null list is ignored, and a name already present keeps its first seed, so repeated calls
    // add nothing.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TdashOptionsForm>());
    seed->SetCaption("خيارات");
    seed->SetParent("DashBoard");
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
}

} // namespace dashOptions
