/*
 * Shows a list of orders in a grid under a row of filter controls and sends the selected ones. The
 * tick box, the find button and a change of the form's parameters all lead to Reload, which passes
 * the current filter values to the grid. The send button goes to the grid's upload instead. Both
 * paths turn exceptions into messages, so a failed load or upload leaves the dialog open. A single
 * seed puts the dialog into the orders menu.
 */
#include "modules/orders/plugin/orderplugUploads.h"

#include "modules/orders/plugin/orderplugOrders.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cUploadsWidth = 900;
constexpr Integer cUploadsHeight = 460;
constexpr const char* cUploadsSeed = "OrdUploads";

} // namespace

TorderplugUploadsForm::TorderplugUploadsForm()
    : UploadsGridOwned(rtl::New<TOrdUploaderGrid>()), UploadsGrid(*UploadsGridOwned) {
    vqeDialogControls::Frame(*this, "orderplugUploadsForm", "ارسال الطلبيات", cUploadsWidth, cUploadsHeight, false);
    ShowSentChk.SetName("ShowSentChk");
    ShowSentChk.SetParent(this);
    ShowSentChk.SetCaption(prmLangs::_("عرض المرسل"));
    ShowSentChk.SetBounds(8, 10, 140, 22);
    ShowSentChk.OnClick = [this] { Reload(); };
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(60);
    FilterEdit.SetLabelText("بحث");
    // The row is spaced by 8: the edit ends at 156 + 360 = 516, FindBtn starts at 524 and ends at
    // 614, and SendBtn starts at 622.
    FilterEdit.SetBounds(156, 8, 360, 24);
    FindBtn.SetName("FindBtn");
    FindBtn.SetParent(this);
    FindBtn.SetCaption(prmLangs::_("بحث"));
    FindBtn.SetBounds(524, 8, 90, 26);
    FindBtn.OnClick = [this] { Reload(); };
    SendBtn.SetName("SendBtn");
    SendBtn.SetParent(this);
    SendBtn.SetCaption(prmLangs::_("ارسال"));
    SendBtn.SetBounds(622, 8, 90, 26);
    SendBtn.OnClick = [this] { (void)Send(); };
    UploadsGrid.SetName("UploadsGrid");
    UploadsGrid.SetParent(this);
    UploadsGrid.SetBounds(0, 42, cUploadsWidth, cUploadsHeight - 42);
    // Anchored on all four sides, the grid grows with the form while the 42 above it stay free for
    // the filter row.
    UploadsGrid.SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, so they are cleared before the controls leave the form. The controls
// are members and are destroyed before the base destructor runs.
TorderplugUploadsForm::~TorderplugUploadsForm() {
    BeforeDestruction();
    ShowSentChk.OnClick = nullptr;
    FindBtn.OnClick = nullptr;
    SendBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ShowSentChk, &FilterEdit, &FindBtn, &SendBtn,
                                                               &UploadsGrid})
        control->SetParent(nullptr);
}

void TorderplugUploadsForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    Reload();
}

// Builds fresh parameters from the controls on each call, so text typed into FilterEdit has no
// effect until something triggers a reload.
void TorderplugUploadsForm::Reload() {
    TManagedParams params;
    params.GetData("ShowSent").SetAsBoolean(ShowSentChk.Checked());
    params.GetData("Filter").SetAsString(FilterEdit.Text());
    try {
        UploadsGrid.Load(params);
    } catch (const std::exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
    }
}

// An exception also gives false, after its message, so false alone does not tell a failure from
// nothing tried.
bool TorderplugUploadsForm::Send() {
    try {
        return UploadsGrid.UploadSelected();
    } catch (const std::exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return false;
    }
}

void orderplugUploads::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr || vSeeds->Find(cUploadsSeed) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, cUploadsSeed,
                                                       TprmFormSeed::FormClassOf<TorderplugUploadsForm>());
    seed->SetCaption("ارسال الطلبيات");
    seed->SetParent(orderplugOrders::MenuName);
    seed->SetIsModal(true);
}
