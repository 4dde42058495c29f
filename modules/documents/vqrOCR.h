#pragma once

// The OCR dialog of image attachments: the picture shown, a language picked,
// its text read by Tesseract (tessocr) and handed back to the caller.

#include "modules/documents/tessocr.h"
#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqrOCR {

inline constexpr std::string_view Caption = "OCR";
inline constexpr std::string_view TempFileCreateErrorMsg = "archives->msgTempFileCreateError";

} // namespace vqrOCR

// Fixed, right to left, 533 x 622: the picture filling the middle (scaled to
// fit, centred), the language box "اللغة" (Arabic, English, French, Turkish,
// each with its engine), "قراءة الصورة دفعة واحدة" (ticked), "قراءة" and
// "اغلاق" (cancel), and a status bar of two panels.
class TvqrOCRForm : public TvqrForm {
public:
    TvqrOCRForm();
    ~TvqrOCRForm() override;
    std::string ClassName() const override { return "TvqrOCRForm"; }

    // Shows the picture of the file and prepares it for reading.
    void LoadPicture(const std::string& vFileName);
    TPixImage* Pix() const { return FPix.get(); }
    const std::string& Text() const { return FText; }
    // Nothing without a language whose engine is there; else reads the
    // picture and closes with OK when some text came.
    void ReadBtnClick();

    TImage Image;
    TprmComboBox LangBox;
    TprmCheckBox FullImageChk;
    TButton ReadBtn;
    TprmCloseBtn CloseBtn;
    TpmrStatusBar StatusBar;

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::unique_ptr<TPixImage> FPix;
    std::string FText;
};

namespace vqrOCR {

// Shows the dialog on a private copy of the picture in vStream (deleted
// afterwards); the text read when it closed with OK, else "". A copy that
// cannot be written shows "archives->msgTempFileCreateError".
std::string ocrExtractText(const std::string& vName, const std::string& vExtension, TStream& vStream);

} // namespace vqrOCR
