#pragma once

// Enrolling one finger of an element. The dialog never talks to a reader:
// the fingerprint device layer (core/users, TFingerPrintDevices) hands the
// reader's events to the active form, and this dialog keeps the template and
// the picture they bring. The rows are written through the ERP session
// (ElmFingers: one row per element and finger). Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace vqeEditFinger {

inline constexpr std::string_view Caption = "البصمه";
inline constexpr std::string_view ConfirmDeleteMsg = "messages->msgConfirmDelete";
// The modal result of the Clear button: the finger's rows are deleted.
inline constexpr Integer mrDeleteFinger = 7;

} // namespace vqeEditFinger

class TvqeEditFingerForm : public TvqeForm {
public:
    TvqeEditFingerForm();
    ~TvqeEditFingerForm() override;
    std::string ClassName() const override { return "TvqeEditFingerForm"; }

    Integer Element = 0;
    Integer Finger = 0;
    // The template the reader delivered in this dialog; "" until one came.
    const std::string& FMD() const { return FFMD; }
    // The last picture the reader delivered; empty until one came.
    const TPicture& Image() const { return FImage; }

    // Shows vPicture, or nothing for nullptr.
    void ShowPicture(const TPicture* vPicture);
    // Asks "messages->msgConfirmDelete"; on yes closes with mrDeleteFinger.
    void ClearClick();

    TImage FingerImage;
    TButton OKBtn;
    TButton CancelBtn;
    TButton ClearBtn;
    // Panel 0 (centred, 100 wide): the number of the last template check;
    // panel 1: the reader's last information text.
    TpmrStatusBar StatusBar;

protected:
    // The number into panel 0, the template kept.
    void DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) override;
    // The picture kept; its blurred copy shown.
    void DoFPImage(TCustomFingerPrintDevice* vDevice, TPicture* vImage, Integer vQuality) override;
    // The text into panel 1.
    void DoFPInfo(TCustomFingerPrintDevice* vDevice, const std::string& vInfo) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::string FFMD;
    TPicture FImage;
};

namespace vqeEditFinger {

// Enrols finger vFinger of element vElement: false at once when either is
// 0. The dialog starts on the stored fingerprint's picture. OK with a
// template replaces the finger's rows by one holding the picture (as image
// text) and the template, in one transaction: true. OK without a template
// stores nothing: false. Clear deletes every row of the element and finger:
// true. Cancel: false. Database errors propagate.
bool DoEditFinger(Integer vElement, Integer vFinger);

} // namespace vqeEditFinger
