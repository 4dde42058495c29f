/*
 * Lets the user pick one serial from a grid filtered by the typed text. DoLookupBilSerial fills a
 * modal form, loads the grid once and returns the current row on OK. Typing only restarts
 * ReloadTimer, whose tick calls Reload; the check box calls Reload at once. Reload reads the
 * material, the text and the check box afresh, so the material has to be set before the first
 * call.
 */
#include "modules/stock/forms/ReadBilSerials.h"

#include "modules/stock/controls/stcPickKeys.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGridsKeys.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cRbsWidth = 720;
constexpr Integer cRbsGridHeight = 360;
constexpr const char* cRbsPositiveOption = "PositiveSerial";

} // namespace

TReadBilSerialsForm::TReadBilSerialsForm() {
    vqeDialogControls::Frame(*this, "ReadBilSerialsForm", _(std::string(ReadBilSerials::Caption)), cRbsWidth,
                             8 + 34 + 8 + cRbsGridHeight + 8 + 34, true);
    SetKeyPreview(true);
    SerialsEdit.SetName("SerialsEdit");
    SerialsEdit.SetParent(this);
    SerialsEdit.SetLabelStyle(elsNone);
    SerialsEdit.SetAlignment(eaCenter);
    SerialsEdit.SetBounds(8, 8, cRbsWidth - 16, 34);
    SerialsEdit.Font().SetName("Courier New");
    SerialsEdit.Font().SetSize(14);
    TFontStyles bold;
    bold.Include(fsBold);
    SerialsEdit.Font().SetStyle(bold);

    FGrid = rtl::New<TMatSerialsGrid>();
    FGrid->SetName("SerialsGrid");
    FGrid->SetParent(this);
    FGrid->SetBounds(8, 8 + 34 + 8, cRbsWidth - 16, cRbsGridHeight);
    FGrid->SetCaption(_("الارقام التسلسلية"));
    FGrid->SetShowCaption(true);

    const Integer top = 8 + 34 + 8 + cRbsGridHeight + 8;
    PositiveSerialChk.SetName("PositiveSerialChk");
    PositiveSerialChk.SetParent(this);
    PositiveSerialChk.SetCaption(_("فقط السيريال المتاح"));
    PositiveSerialChk.SetBounds(8, top + 4, 220, 22);
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(_("موافق"));
    OKBtn.SetBounds(cRbsWidth - 2 * 96 - 8, top, 90, 26);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(_("إلغاء"));
    // With a width of 720, OK spans 520 to 610 and Cancel 622 to 712, which leaves a margin of 8
    // on the right.
    CancelBtn.SetBounds(cRbsWidth - 96 - 8 + 6, top, 90, 26);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);

    // Set before OnChange is connected below, so restoring the option starts no reload while the
    // material is still unset.
    if (TvqeSession* session = vqeSession())
        PositiveSerialChk.SetChecked(session->UserOptions().GetAsBooleanDef(cRbsPositiveOption, false));
    ReloadTimer.SetEnabled(false);
    ReloadTimer.SetInterval(ReadBilSerials::ReloadDelay);
    ReloadTimer.OnTimer = [this] { Reload(); };
    // Each key starts the wait again: one reload after the last.
    SerialsEdit.OnChange = [this] {
        ReloadTimer.SetEnabled(false);
        ReloadTimer.SetEnabled(true);
    };
    PositiveSerialChk.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SerialsEdit.SetBiDiMode(bdLeftToRight);
}

TReadBilSerialsForm::~TReadBilSerialsForm() {
    BeforeDestruction();
    // The handlers capture this, so the timer is stopped and they are dropped before any control
    // goes.
    ReloadTimer.SetEnabled(false);
    ReloadTimer.OnTimer = nullptr;
    SerialsEdit.OnChange = nullptr;
    PositiveSerialChk.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&SerialsEdit, &PositiveSerialChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
    if (FGrid != nullptr) FGrid->SetParent(nullptr);
    FGrid.reset();
}

// Keeps the option on every close that reaches here, Cancel included, as the modal result is not
// looked at.
void TReadBilSerialsForm::DoClose(TCloseAction& Action) {
    if (TvqeSession* session = vqeSession())
        session->UserOptions().SetAsBoolean(cRbsPositiveOption, PositiveSerialChk.Checked());
    TstcForm::DoClose(Action);
}

void TReadBilSerialsForm::Reload() {
    // Drops a wait still running, so a reload by the check box or the caller is not followed by a
    // second one for the same keys.
    ReloadTimer.SetEnabled(false);
    ++FReloadCount;
    FGrid->Reload(FElement, SerialsEdit.Text(), PositiveSerialChk.Checked());
}

// A key goes to the base class only if the search edit lacks the focus or MoveInList did not take
// it.
bool TReadBilSerialsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // The moves reach the list while the serial is typed.
    return (SerialsEdit.Focused() && stcPickKeys::MoveInList(*FGrid, Key)) || TstcForm::PreviewKeyDown(Key, Shift);
}

namespace ReadBilSerials {

TMatSerialInfo DoLookupBilSerial(Integer vElement, const std::string& vSerial) {
    auto* form = TprmForm::CreateModal<TReadBilSerialsForm>();
    form->SetElement(vElement);
    form->SerialsEdit.SetText(vSerial);
    // Loads at once rather than after the delay, and stops a wait that setting the text may have
    // started.
    form->Reload();
    form->SerialsEdit.SelectAll();
    TMatSerialInfo result;
    if (form->ShowModal() == mrOk) result = form->SerialsGrid().CurrentSerial();
    return result;
}

} // namespace ReadBilSerials
