// The voucher model screen.

#include "modules/accounting/plugin/VouModel.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace VouModel {

void RegisterSeed(TSeedItems* vSeeds) {
    auto* seed =
        TSeedItem::Create<TprmFormSeed>(vSeeds, std::string(SeedName), TprmFormSeed::FormClassOf<TVouModelForm>());
    seed->SetCaption(std::string(SeedCaption));
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
    seed->SetOptions(TSeedOptions{doInternal});
}

} // namespace VouModel

// SetBounds takes a width and a height, PlaceButton the edges. The layout is drawn for 760 by 420:
// the grid ends at 8 + 744 = 752, level with the right edge of Cancel, and the status bar fills
// 396 to 420.
TVouModelForm::TVouModelForm() : FVouItemsGrid(rtl::New<TvqaVouItemsGrid>()), VouItemsGrid(*FVouItemsGrid) {
    vqeDialogControls::Frame(*this, "VouModelForm", VouModel::Caption, 760, 420, false);
    SetKeyPreview(true);
    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetLabelStyle(elsLabel);
    NameEdit.SetLabelWidth(60);
    NameEdit.SetLabelText("الاسم");
    NameEdit.SetBounds(8, 8, 420, 24);
    NameEdit.SetTabOrder(0);
    InactiveChk.SetName("InactiveChk");
    InactiveChk.SetParent(this);
    InactiveChk.SetCaption(prmLangs::_("غير فعال"));
    InactiveChk.SetBounds(440, 10, 160, 22);
    InactiveChk.SetTabOrder(1);
    VouItemsGrid.SetName("VouItemsGrid");
    VouItemsGrid.SetParent(this);
    // Anchored on four sides, the grid takes up the change when the dialog is resized, while the
    // buttons keep their distance to the bottom right corner.
    VouItemsGrid.SetAnchors({akLeft, akTop, akRight, akBottom});
    VouItemsGrid.SetBounds(8, 40, 744, 306);
    VouItemsGrid.SetTabOrder(2);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {548, 354, 648, 382});
    OKBtn.SetAnchors({akRight, akBottom});
    // This result is what DoInitCloseValidators and DoAcceptClose test for as vCloseMode; with
    // another value the name would go unchecked and the model unwritten.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {652, 354, 752, 382});
    CancelBtn.SetAnchors({akRight, akBottom});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 396, 760, 24);
    StatusBar.SetAlign(alBottom);
    // Runs last, once each control has its left-to-right bounds.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Members are destroyed after this body and before the base form, so each is taken off the form
// first. A control added to the class belongs in this list as well.
TVouModelForm::~TVouModelForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &InactiveChk, &VouItemsGrid, &OKBtn, &CancelBtn, &StatusBar})
        control->SetParent(nullptr);
}

// The model is only borrowed: a missing parameter or an object of another class leaves FItem null.
// The context is handed to the grid before the lines are loaded, so that it is in place when
// LoadFromModel runs.
void TVouModelForm::DoParamsUpdated() {
    TvqrForm::DoParamsUpdated();
    const std::shared_ptr<IMiscParams>& params = Params();
    FItem = params ? dynamic_cast<TVouModel*>(prmClasses::ParamAsObject(params->ItemOfName("Model"))) : nullptr;
    // The lines' context: today in the base currency.
    std::shared_ptr<IMiscParams> context = prmClasses::MakeParams();
    // Without a session the context simply carries no date, and without an agent no currency.
    if (TvqeSession* session = vqeSession()) context->GetParam("VouDate")->SetAsDateTime(session->ServerDate());
    if (TAccAgent* agent = vqaClasses::AccAgent()) {
        context->GetParam("CurID")->SetAsInteger(agent->BaseCur().ID);
        context->GetParam("CurName")->SetAsString(agent->BaseCur().Name);
        // A rate of 0 is replaced by 1, so the lines never get a zero rate from here; a rate of
        // 3.75 passes unchanged.
        context->GetParam("CurEqu")->SetAsDouble(agent->BaseCur().Equ != 0 ? agent->BaseCur().Equ : 1);
    }
    VouItemsGrid.ContextParams = context;
    // Without a model the grid still has its context, but the controls keep their initial state.
    if (FItem == nullptr) return;
    NameEdit.SetText(FItem->Name());
    InactiveChk.SetChecked(FItem->Inactive());
    VouItemsGrid.LoadFromModel(*FItem);
    // Filling the grid is not an edit by the user, so the flag is reset after the load.
    VouItemsGrid.SetModified(false);
}

// Only OK is validated, so Cancel works with an empty name too. The condition passed is the
// failing one: a name of three blanks trims to empty, gives true and raises the error at NameEdit.
void TVouModelForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_("accounts->msgEmptyName"), vkError,
                             &NameEdit);
}

// The one place that writes to the model. The base class decides first and may refuse the close; a
// refusal, any result but mrOk, or a missing model leaves before anything is changed.
void TVouModelForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqrForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || vCloseMode != mrOk || FItem == nullptr) return;
    // The lines first: clearing the lines clears nothing of the name.
    FItem->Clear();
    // Must stay after Clear(), which would otherwise drop the lines just saved.
    VouItemsGrid.SaveToModel(*FItem);
    FItem->SetName(NameEdit.Text());
    FItem->SetInactive(InactiveChk.Checked());
}
