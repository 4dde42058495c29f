// The fingers dialog of one element.

#include "core/screens/vqeElmFingers.h"
#include "core/screens/vqeEditFinger.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <limits>

TvqeElmFingersForm::TvqeElmFingersForm()
    : FingersListBoxOwned(rtl::New<TvqeFingersListBox>()), FingersListBox(*FingersListBoxOwned) {
    vqeDialogControls::Frame(*this, "vqeElmFingersForm", vqeElmFingers::Caption, 700, 380, true);

    ElmNameLbl.SetName("ElmNameLbl");
    ElmNameLbl.SetParent(this);
    ElmNameLbl.SetBounds(8, 8, 684, 30);
    ElmNameLbl.SetBevelOuter(bvNone);
    ElmNameLbl.SetColor(clGray);
    ElmNameLbl.Font().SetColor(clWhite);
    ElmNameLbl.Font().SetStyle({fsBold});

    FingersListBox.SetName("FingersListBox");
    FingersListBox.SetParent(this);
    FingersListBox.SetBounds(8, 46, 460, 290);
    FingersListBox.Columns().Add("GroupCol", 160);
    FingersListBox.Columns().Add("NameCol", 300);
    for (Integer finger = 1; finger <= vqeElmFingers::FingerCount; ++finger)
        FingersListBox.Items()->Add(vqClasses::FingerName(finger), {}, finger);
    FingersListBox.OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) {
        SetFinger(FingersListBox.SelectedTag());
    };
    FingersListBox.OnDblClick = [this] { EditFinger(); };

    FingerImage.SetName("FingerImage");
    FingerImage.SetParent(this);
    FingerImage.SetBounds(476, 46, 216, 290);
    FingerImage.SetCenter(true);
    FingerImage.SetColor(clWhite);

    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {596, 344, 692, 374});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqeElmFingersForm::~TvqeElmFingersForm() {
    BeforeDestruction();
    FingersListBox.OnIndexChanged = nullptr;
    FingersListBox.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ElmNameLbl, &FingersListBox, &FingerImage, &OKBtn})
        control->SetParent(nullptr);
}

void TvqeElmFingersForm::SetElement(Integer Value) {
    if (Value == FElement) return;
    FElement = Value;
    TvqeSession* session = GetSession();
    ElmNameLbl.SetCaption(session != nullptr && Value != 0 ? session->LookupElmCodeName(Value) : std::string());
}

void TvqeElmFingersForm::SetFinger(Integer Value) {
    if (Value == FFinger) return;
    FFinger = Value;
    if (FingersListBox.SelectedTag() != Value) FingersListBox.SetSelectedTag(Value);
    ReloadImage();
}

void TvqeElmFingersForm::ReloadImage() {
    TvqeSession* session = GetSession();
    std::unique_ptr<TPicture> picture =
        session != nullptr && FElement != 0 && FFinger != 0 ? session->LookupElmFingerBlur(FElement, FFinger) : nullptr;
    FingerImage.SetPicture(picture ? *picture : TPicture());
}

void TvqeElmFingersForm::EditFinger() {
    if (vqeEditFinger::DoEditFinger(FElement, FFinger)) ReloadImage();
}

namespace vqeElmFingers {

bool DoEditElmFingers(Integer vElement) {
    if (vElement == 0) return false;
    auto* form = TprmForm::CreateModal<TvqeElmFingersForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetElement(vElement);
    form->SetFinger(1);
    return form->ShowModal() == mrOk;
}

void Register() {
    vqeDBCtrls::EditElmFingersProc() = [](TvqeSession&, Int64 vElement) {
        // Element keys are 32-bit; another record's id is no element.
        if (vElement > 0 && vElement <= std::numeric_limits<Integer>::max()) (void)DoEditElmFingers(Integer(vElement));
    };
}

} // namespace vqeElmFingers

namespace {

const struct TRegistrar {
    TRegistrar() { vqeElmFingers::Register(); }
} sRegistrar;

} // namespace
