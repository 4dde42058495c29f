// The frame of the SMS sender settings dialogs.

#include "modules/agenda/agnEditSMSSender.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// AddEdit and Finish both work from these sizes. A row takes 24 + 8 = 32 units of height, and the
// margins of 12 on either side leave 360 - 24 = 336 for the edit with its label.
constexpr Integer cSenderFormWidth = 360;
constexpr Integer cSenderRowHeight = 24;
constexpr Integer cSenderRowGap = 8;
constexpr Integer cSenderLabelWidth = 96;
constexpr Integer cSenderButtonWidth = 100;
constexpr Integer cSenderButtonHeight = 28;

} // namespace

namespace agnEditSMSSender {

bool IsValidLocalCode(std::string_view vCode) {
    const std::string code = rtl::Trim(vCode);
    // The empty test has to come first, because front() on an empty string is undefined. A text of
    // blanks trims to empty and passes, " +20" passes, and "0020" fails.
    return code.empty() || code.front() == '+';
}

} // namespace agnEditSMSSender

TagnEditSMSSenderForm::TagnEditSMSSenderForm() = default;

TagnEditSMSSenderForm::~TagnEditSMSSenderForm() {
    BeforeDestruction();
}

// Rows stack in call order: FNextTop and FOrder both advance here, so the order of the calls fixes
// position and tab order alike. The first row lands at top 12, the second at 44.
void TagnEditSMSSenderForm::AddEdit(TprmCustomEdit& vEdit, const char* vName, const char* vLabel) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(cSenderLabelWidth);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(12, FNextTop, cSenderFormWidth - 24, cSenderRowHeight);
    vEdit.SetTabOrder(FOrder++);
    FNextTop += cSenderRowHeight + cSenderRowGap;
}

void TagnEditSMSSenderForm::AddCombo(TComComboBox& vCombo, const char* vName, const char* vLabel,
                                     TComProperty vProperty) {
    AddEdit(vCombo, vName, vLabel);
    vCombo.SetComProperty(vProperty);
}

void TagnEditSMSSenderForm::Finish(const char* vName, std::string_view vCaption) {
    // The height follows from the rows added so far, so a row added later would fall on the
    // buttons. With four rows FNextTop is 12 + 4 * 32 = 140, the buttons span 144 to 172 and the
    // height is 184.
    const Integer height = FNextTop + 4 + cSenderButtonHeight + 12;
    vqeDialogControls::Frame(*this, vName, vCaption, cSenderFormWidth, height, true);
    const Integer top = FNextTop + 4;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق",
                                  {12, top, 12 + cSenderButtonWidth, top + cSenderButtonHeight});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetTabOrder(FOrder++);
    const Integer left = 12 + cSenderButtonWidth + 8;
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء",
                                  {left, top, left + cSenderButtonWidth, top + cSenderButtonHeight});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    CancelBtn.SetTabOrder(FOrder++);
    const TBiDiMode mode = BiDiMode();
    // Mirroring comes after both buttons are placed, so that they are turned round together with
    // the rows.
    vqeScreensLayout::MirrorForReading(*this, mode);
    // The labels stay on the reading side; the text edits read left to right
    // (the combo boxes keep the dialog's direction, their buttons opposite
    // their labels).
    prmCtrls::WalkControlsPostOrder(this, [mode](TControl* Control) {
        auto* edit = dynamic_cast<TprmEdit*>(Control);
        if (edit == nullptr) return;
        edit->SetLabelAlign(mode == bdRightToLeft ? rlaRight : rlaLeft);
        edit->SetBiDiMode(bdLeftToRight);
    });
}

void TagnEditSMSSenderForm::CheckLocalCode(TprmEdit& vEdit) {
    // The first argument is the failing condition, hence the negation.
    TprmValidateItem::Create(!agnEditSMSSender::IsValidLocalCode(vEdit.Text()),
                             prmLangs::_(agnEditSMSSender::InvalidLocalCodeMsg), vkError, &vEdit);
}

void TagnEditSMSSenderForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TagnForm::DoAcceptClose(vCloseMode, vCanClose);
    // The base class goes first and may refuse the close. The sender is written only once the
    // close is certain and came from OK.
    if (vCanClose && vCloseMode == mrOk) DoAccept();
}

bool TagnEditSMSSenderForm::Execute() {
    return ShowModal() == mrOk;
}
