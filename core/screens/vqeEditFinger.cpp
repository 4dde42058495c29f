// The enrolment dialog of one finger of an element.

#include "core/screens/vqeEditFinger.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsImages.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>

TvqeEditFingerForm::TvqeEditFingerForm() {
    vqeDialogControls::Frame(*this, "vqeEditFingerForm", vqeEditFinger::Caption, 316, 388, true);

    FingerImage.SetName("FingerImage");
    FingerImage.SetParent(this);
    FingerImage.SetBounds(8, 8, 300, 300);
    FingerImage.SetStretch(true);
    FingerImage.SetColor(clWhite);

    const Integer top = 318;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {8, top, 104, top + 30});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {110, top, 206, top + 30});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::PlaceButton(ClearBtn, this, "ClearBtn", "مسح", {212, top, 308, top + 30});
    ClearBtn.OnClick = [this] { ClearClick(); };

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 366, 316, 22);
    StatusBar.SetAlign(alBottom);
    TpmrStatusBar::TPanel& number = StatusBar.AddPanel();
    number.Width = 100;
    number.Alignment = taCenter;
    StatusBar.AddPanel().Spring = true;
    StatusBar.Panels(1).Elide = true;
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqeEditFingerForm::~TvqeEditFingerForm() {
    BeforeDestruction();
    ClearBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FingerImage, &OKBtn, &CancelBtn, &ClearBtn, &StatusBar})
        control->SetParent(nullptr);
}

void TvqeEditFingerForm::ShowPicture(const TPicture* vPicture) {
    FingerImage.SetPicture(vPicture != nullptr ? *vPicture : TPicture());
}

void TvqeEditFingerForm::ClearClick() {
    if (prmEngines::MsgYes(vqeEditFinger::ConfirmDeleteMsg)) SetModalResult(vqeEditFinger::mrDeleteFinger);
}

void TvqeEditFingerForm::DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) {
    TvqeForm::DoFPCheck(vDevice, vData, vQuality);
    StatusBar.SetText(0, std::to_string(vQuality));
    FFMD = vData;
}

void TvqeEditFingerForm::DoFPImage(TCustomFingerPrintDevice* vDevice, TPicture* vImage, Integer vQuality) {
    TvqeForm::DoFPImage(vDevice, vImage, vQuality);
    if (vImage == nullptr) return;
    FImage = *vImage;
    TvqeSession* session = GetSession();
    std::unique_ptr<TPicture> blurred = session != nullptr ? session->LookupElmFingerBlur(&FImage) : nullptr;
    ShowPicture(blurred.get());
}

void TvqeEditFingerForm::DoFPInfo(TCustomFingerPrintDevice* vDevice, const std::string& vInfo) {
    TvqeForm::DoFPInfo(vDevice, vInfo);
    StatusBar.SetText(1, vInfo);
}

namespace vqeEditFinger {

bool DoEditFinger(Integer vElement, Integer vFinger) {
    if (vElement == 0 || vFinger == 0) return false;
    auto* form = TprmForm::CreateModal<TvqeEditFingerForm>();
    form->UpdateParams(prmClasses::MakeParams());
    TvqeSession* session = form->GetSession();
    if (session == nullptr) return false;
    form->Element = vElement;
    form->Finger = vFinger;
    form->ShowPicture(session->LookupElmFingerBlur(vElement, vFinger).get());
    const Integer result = form->ShowModal();
    if (result == mrDeleteFinger) {
        session->DeleteElmFinger(vElement, vFinger);
        return true;
    }
    if (result != mrOk || form->FMD().empty()) return false;
    // Enrolling again replaces what the finger held: one row per element and finger.
    const std::string image = form->Image().Empty() ? std::string() : prmUtils::ImageToText(&form->Image(), "png");
    const std::string fmd = form->FMD();
    prmDB::TRExecute(*session->Transaction(), [&] {
        session->DeleteElmFinger(vElement, vFinger);
        session->InsertElmFinger(vElement, vFinger, image, fmd);
    });
    return true;
}

} // namespace vqeEditFinger
