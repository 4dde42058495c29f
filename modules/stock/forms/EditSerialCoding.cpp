#include "modules/stock/forms/EditSerialCoding.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cEscWidth = 320;

} // namespace

TEditSerialCodingForm::TEditSerialCodingForm() {
    vqeDialogControls::Frame(*this, "EditSerialCodingForm", _(std::string(EditSerialCoding::Caption)), cEscWidth,
                             8 + 2 * 30 + 8 + 34, true);
    const auto place = [&](TprmEdit& vEdit, const char* vName, const char* vLabel, Integer vRow) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(70);
        vEdit.SetLabelText(_(vLabel));
        vEdit.SetBounds(8, 8 + vRow * 30, cEscWidth - 16, 24);
    };
    place(SerialEdit, "SerialEdit", "السيريال", 0);
    place(CountEdit, "CountEdit", "العدد", 1);
    const Integer top = 8 + 2 * 30 + 8;
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(_("موافق"));
    OKBtn.SetBounds(cEscWidth - 2 * 96 - 8, top, 90, 26);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(_("إلغاء"));
    CancelBtn.SetBounds(cEscWidth - 96 - 8 + 6, top, 90, 26);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Serials are typed left to right.
    SerialEdit.SetBiDiMode(bdLeftToRight);
}

TEditSerialCodingForm::~TEditSerialCodingForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&SerialEdit, &CountEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

Integer TEditSerialCodingForm::Count() const {
    return rtl::StrToIntDef(rtl::Trim(CountEdit.Text()), 0);
}

namespace EditSerialCoding {

bool ShowCoding(std::string& vSerial, Integer& vCount) {
    auto* form = TprmForm::CreateModal<TEditSerialCodingForm>();
    form->SerialEdit.SetText(vSerial);
    form->CountEdit.SetText(std::to_string(vCount));
    if (form->ShowModal() != mrOk) return false;
    vSerial = form->SerialEdit.Text();
    vCount = form->Count();
    return vCount != 0;
}

} // namespace EditSerialCoding
