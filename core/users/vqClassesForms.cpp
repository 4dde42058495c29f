// Seeds and property pages of kinds, and the ERP form bases: part of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/reports/pmrViewers.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkKeys.h"

using namespace tkKeys;
using tkGraphics::RGB;

namespace {

constexpr int VkShiftKey = 0x10;
constexpr Word VkNumpad0 = 0x60;
constexpr Word VkNumpad9 = 0x69;
constexpr Word VkKey0 = 0x30;
constexpr Word VkKey9 = 0x39;
constexpr Word VkKeyV = 0x56;

void PlaceButton(TprmImageButton& vButton, TWinControl* vParent, const std::string& vName, const std::string& vCaption,
                 Integer vModalResult, Integer vLeft, Integer vTabOrder, const std::string& vIcon) {
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(prmLangs::_(vCaption));
    vButton.SetModalResult(vModalResult);
    vButton.SetBounds(vLeft, 30, 110, 27);
    vButton.SetTabOrder(vTabOrder);
    vButton.SetHotColor(clHighlight);
    vButton.Loaded();
    vButton.SetImageIndex(prmEngines::AppRes()->FindIconIndex(vIcon, ""));
}

// Copies of another seed's privileges, added to vItems.
void AppendPrivileges(TSeedItem& vSeed, TCustomPrivileges* vItems) {
    const std::unique_ptr<TCustomPrivileges> privileges = vSeed.EnumPrivilege();
    for (TPrivilege* privilege : *privileges)
        if (vItems->Find(privilege->Name()) == nullptr)
            TPrivilege::Create(vItems, privilege->Name(), privilege->Group(), privilege->OwnTitle());
}

} // namespace

// ---- seeds of kinds --------------------------------------------------------------------

void TvqMunimentSeed::Assign(const TSeedItem& Source) {
    TSeedItem::Assign(Source);
    if (const auto* other = dynamic_cast<const TvqMunimentSeed*>(&Source)) {
        MunData = other->MunData;
        Features = other->Features;
    }
}

void TvqMunimentSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    if (prmUtils::IsKeyState(VkShiftKey)) {
        vResult = DoEditMuniment();
        if (vParams) vParams->AddValue("EditMuniment", TValue::From(vResult));
        return;
    }
    if (MunData.BrowserGuid.empty() || Seeds() == nullptr) return;
    std::shared_ptr<IMiscParams> params =
        prmClasses::MakeParams({"Muniment", "Caption", "SeedName"}, {TValue::From(static_cast<Integer>(Tag())),
                                                                     TValue::From(Caption()), TValue::From(Name())});
    params->Merge(vParams);
    vResult = Seeds()->Execute(MunData.BrowserGuid, params);
}

void TvqMunimentSeed::DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) {
    TSeedItem::DoEnumPrivileges(vSeed, vItems);
    TSeedItems* list = Seeds();
    if (!MunData.ReportName.empty()) {
        pmrViewers::CreatePrivilages(vItems);
        if (TSeedItem* report = list ? list->Find(MunData.ReportName) : nullptr) AppendPrivileges(*report, vItems);
    }
    if (!MunData.BrowserGuid.empty()) {
        if (TSeedItem* browser = list ? list->Find(MunData.BrowserGuid) : nullptr) AppendPrivileges(*browser, vItems);
    }
}

TvqMunFormSeed::TvqMunFormSeed(std::string vName) : TprmFormSeed(std::move(vName)) {
    SetOptions({doInternal});
}

TvqMunFormSeed::TvqMunFormSeed(std::string vName, TFormClass vFormClass)
    : TprmFormSeed(std::move(vName), std::move(vFormClass)) {
    SetOptions({doInternal});
}

bool TvqMunFormSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>& vParams) {
    auto* form = dynamic_cast<TprmForm*>(vForm);
    if (form == nullptr) return TprmFormSeed::DoAcceptSingleForm(vForm, vParams);
    const Integer own = form->Params() ? form->Params()->GetParam("Muniment")->GetAsInteger() : 0;
    const Integer asked = vParams ? vParams->GetParam("Muniment")->GetAsInteger() : 0;
    return own == asked;
}

// ---- property pages --------------------------------------------------------------------

TCustomMunForm::TCustomMunForm() {
    SetBorderStyle(bsNone);
    SetVisible(false);
}

void TCustomMunForm::SetMunimentItem(TCustomMunimentItem* vMuniment) {
    FMuniment = vMuniment;
    if (FMuniment == nullptr) return;
    struct TUnlock {
        TCustomMunForm& Form;
        ~TUnlock() { Form.UnLock(); }
    };
    Lock();
    TUnlock unlock{*this};
    ReadData();
}

std::string TCustomMunForm::DisplayText() {
    std::string text = prmLangs::_("default->" + ClassName() + ".Caption");
    return text.empty() ? Caption() : text;
}

std::unique_ptr<TCustomMunForm> TCustomMunFormClass::CreateWithItem(TCustomMunimentItem* vMuniment) const {
    std::unique_ptr<TCustomMunForm> form = Create();
    form->SetMunimentItem(vMuniment);
    return form;
}

void TCustomMunFormClasses::RegisterClass(TCustomMunFormClass vClass) {
    if (Find(vClass.Name) == nullptr) FItems.push_back(std::move(vClass));
}

const TCustomMunFormClass* TCustomMunFormClasses::Find(const std::string& vClassName) const {
    for (const TCustomMunFormClass& formClass : FItems)
        if (rtl::SameText(formClass.Name, vClassName)) return &formClass;
    return nullptr;
}

// ---- TvqForm ---------------------------------------------------------------------------

namespace {
TCustomFingerPrintDevice* AsDevice(TObject* Sender) {
    auto* device = dynamic_cast<TCustomFingerPrintDevice*>(Sender);
    if (device == nullptr) throw EInvalidCast("Invalid class typecast");
    return device;
}
} // namespace

void TvqForm::FPInfo(TObject* Sender, const std::string& vInfo) {
    DoFPInfo(AsDevice(Sender), vInfo);
}

void TvqForm::FPImage(TObject* Sender, TPicture* vImage, Integer vQuality) {
    DoFPImage(AsDevice(Sender), vImage, vQuality);
}

void TvqForm::FPCheck(TObject* Sender, const std::string& vData, Integer vQuality, bool& /*vAccept*/) {
    DoFPCheck(AsDevice(Sender), vData, vQuality);
}

// ---- TvqAutoForm -----------------------------------------------------------------------

TvqAutoForm::TvqAutoForm() {
    SetPosition(poScreenCenter);
    SetCloseAction(caHide);
    SetFormStyle(fsStayOnTop);
    SetKeyPreview(true);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
}

TvqAutoForm::~TvqAutoForm() {
    // The framework form's closing work, which saves the defaults, while the
    // auto form's own operations are still reached.
    BeforeDestruction();
}

void TvqAutoForm::InitForm() {
    if (prmLangs::Langs() != nullptr && prmLangs::Langs()->Current() != nullptr)
        LanguageChanged(prmLangs::Langs()->Current()->GetInfo());
    InitControls();
}

void TvqAutoForm::DoShow() {
    TvqForm::DoShow();
    BringToFront();
}

Integer TvqAutoForm::ShowNow() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return ShowModal();
}

// ---- TvqFindForm -----------------------------------------------------------------------

void TvqFindForm::InitControls() {
    SetName("_FindForm");
    SetCaption(prmLangs::_("بحث"));
    SetBorderStyle(bsDialog);
    SetClientSize(400, 90);
    SetBiDiMode(bdRightToLeft);
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);
    FOkBtn = std::make_unique<TprmImageButton>();
    PlaceButton(*FOkBtn, this, "OkBtn", "موافق", mrOk, 283, 2, "Ok");
    FCloseBtn = std::make_unique<TprmCloseBtn>();
    PlaceButton(*FCloseBtn, this, "CloseBtn", "الغاء", mrCancel, 170, 3, "Cancel");
}

void TvqFindForm::KeyDown(Word& Key, TShiftState Shift) {
    TvqAutoForm::KeyDown(Key, Shift);
    if (Key == VkReturn) {
        if (FEdit != nullptr && FEdit->Data() != 0) SetModalResult(mrOk);
    } else if (Key == VkEscape) {
        SetModalResult(mrCancel);
        Key = 0;
    }
}

// ---- TvqNumberForm ---------------------------------------------------------------------

void TvqNumberForm::InitControls() {
    SetName("_NumberForm");
    SetCaption(rtl::Format("%s [%s]", {prmLangs::_("Number"), FOwnerForm ? FOwnerForm->Caption() : std::string()}));
    SetBorderStyle(bsDialog);
    SetClientSize(400, 110);
    SetBiDiMode(bdRightToLeft);
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);
}

Integer TvqNumberForm::AsInteger() const {
    return rtl::StrToIntDef(FNumber, 0);
}

void TvqNumberForm::KeyDown(Word& Key, TShiftState Shift) {
    TvqAutoForm::KeyDown(Key, Shift);
    std::string number = FNumber;
    if (Key == VkBack || Key == VkDelete) {
        if (!number.empty()) number.pop_back();
    } else if (Key == VkReturn) {
        SetModalResult(mrOk);
    } else if (Key == VkEscape) {
        SetModalResult(mrCancel);
    } else if (Key >= VkKey0 && Key <= VkKey9 && !Shift.Contains(ssCtrl)) {
        number += static_cast<char>('0' + (Key - VkKey0));
    } else if (Key >= VkNumpad0 && Key <= VkNumpad9) {
        number += static_cast<char>('0' + (Key - VkNumpad0));
    } else if (Key == VkKeyV && Shift.Contains(ssCtrl)) {
        // An empty clipboard changes nothing and keeps the dialog open.
        const std::string pasted = osDesktop::Desktop().ClipboardText();
        if (!pasted.empty()) {
            number = pasted;
            SetModalResult(mrOk);
        }
    }
    if (number != FNumber) {
        FNumber = number;
        ++FRepaintCount;
        Invalidate();
    }
}

void TvqNumberForm::PaintClient(TCanvas& Canvas) {
    TvqAutoForm::PaintClient(Canvas);
    const TRect client = ClientRect();
    const TRect area{0, 0, client.Width(), client.Height()};
    Canvas.Font().SetStyle({fsBold});
    Canvas.Font().SetSize(32);
    Canvas.Font().SetColor(RGB(15, 23, 42));
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(RGB(241, 245, 249));
    Canvas.Pen().SetColor(RGB(203, 213, 225));
    Canvas.Pen().SetWidth(1);
    Canvas.FillRect(area);
    Canvas.Rectangle(area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1);
    if (FNumber.empty()) return;
    Canvas.Brush().SetStyle(bsClear);
    const Integer x = (area.Width() - Canvas.TextWidth(FNumber)) / 2;
    const Integer y = (area.Height() - Canvas.TextHeight(FNumber)) / 2;
    Canvas.TextOut(x, y, FNumber);
}
