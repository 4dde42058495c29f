/*
 * Runs the modal number pad. Screen and physical keys both pass through ProcessKey, which edits
 * FNumber; ShowNumber then rebuilds the display, adding "%" while the per-cent button is pending.
 * FNumber holds the bare number, and the entry functions return the display's text, so the sign
 * reaches the caller. FFresh marks a starting number that the first digit is to replace. Which
 * modal results count as accepted differs from one entry function to the next.
 */
#include "modules/pos/tillscreen/posNumberKeys.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

TposNumberKeysForm::TposNumberKeysForm() {
    SetName("TposNumberKeysForm");
    SetCaption("أرقام");
    FollowApplicationBiDiMode();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(420, 520);
    DisplayEdit.SetName("DisplayEdit");
    DisplayEdit.SetParent(this);
    // Numbers read left to right in either language.
    DisplayEdit.SetParentBiDiMode(false);
    DisplayEdit.SetBiDiMode(bdLeftToRight);
    PlaceControl(DisplayEdit, 10, 10, 400, 84);
    DisplayEdit.SetColor(tkGraphics::RGB(0, 64, 128));
    DisplayEdit.SetReadOnly(true);
    posKeyboard.SetName("posKeyboard");
    posKeyboard.SetParent(this);
    PlaceControl(posKeyboard, 10, 102, 400, 330);
    posKeyboard.SetKind(keyNumbersCalculator);
    posKeyboard.OnButtonPress = [this](TposKeyboard*, const std::string& Value) {
        // A key's value may hold several characters; each is handled as a key of its own, so "00"
        // would type two zeros.
        for (char16_t c : rtl::Utf8ToUtf16(Value))
            ProcessKey(c);
    };
    const struct {
        TposButton* Button;
        const char* Name;
        const char* Caption;
        const char* Theme;
        Integer Left, Width;
    } buttons[] = {{&OkBtn, "OkBtn", "موافق", "Ok", 10, 130},
                   {&PercentValueBtn, "PercentValueBtn", "%", "", 146, 60},
                   {&ContinueBtn, "ContinueBtn", "متابعة", "", 212, 92},
                   {&CancelBtn, "CancelBtn", "إلغاء", "Cancel", 310, 100}};
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetParent(this);
        PlaceControl(*b.Button, b.Left, 440, b.Width, 70);
        b.Button->SetCaption(b.Caption);
        if (*b.Theme != 0) b.Button->SetThemeID(b.Theme);
    }
    ContinueBtn.SetVisible(false);
    PercentValueBtn.SetVisible(false);
    OkBtn.OnClick = [this] { SetModalResult(mrOk); };
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
    ContinueBtn.OnClick = [this] { SetModalResult(mrYes); };
    PercentValueBtn.OnClick = [this] {
        // The button works as a toggle; the number itself stays as it is and only the display is
        // rebuilt.
        PercentValueBtn.SetPending(!PercentValueBtn.Pending());
        ShowNumber();
    };
}

void TposNumberKeysForm::SetNumber(const std::string& Value) {
    DisplayEdit.SetText(Value);
    FNumber = Value;
    // Digits are appended to FNumber, so the sign must not stay in it: "15%" is displayed whole
    // but kept as "15".
    if (!FNumber.empty() && FNumber.back() == '%') FNumber.pop_back();
    FFresh = true;
}

// Cases that break have edited the number: they end the fresh state and redraw. Cases that return
// leave both alone. After SetNumber("25"), typing 7 gives "7", but backspace and then 7 gives
// "27", because the backspace has already ended the fresh state.
void TposNumberKeysForm::ProcessKey(char16_t Key) {
    switch (Key) {
    case 9:
        SetModalResult(mrIgnore);
        return;
    case 13:
        SetModalResult(mrOk);
        return;
    case 27:
        SetModalResult(mrCancel);
        return;
    case 8:
        if (!FNumber.empty()) FNumber.pop_back();
        break;
    case u'.':
        if (FNumber.find('.') != std::string::npos) return;
        FNumber += '.';
        break;
    case u'C':
        FNumber.clear();
        break;
    default:
        // Also keeps the narrowing to char below harmless, as only ASCII digits get past it.
        if (Key < u'0' || Key > u'9') return;
        // The first digit starts a new number.
        if (FFresh) FNumber.clear();
        FNumber += char(Key);
        break;
    }
    FFresh = false;
    ShowNumber();
}

void TposNumberKeysForm::KeyPress(char16_t& Key) {
    ProcessKey(Key);
    // Zeroed even for ignored keys, so none is handled further after the pad.
    Key = 0;
}

void TposNumberKeysForm::ShowNumber() {
    DisplayEdit.SetText(FNumber + (PercentValueBtn.Pending() ? "%" : ""));
}

namespace posNumberKeys {

bool DoGetValue(const std::string& vCaption, Currency vValue, std::string& vText, bool vShowPercent) {
    auto form = rtl::New<TposNumberKeysForm>();
    form->SetName("_posNumberKeysForm");
    form->PercentValueBtn.SetVisible(vShowPercent);
    if (!vText.empty()) form->SetNumber(vText);
    form->DisplayEdit.SetValue(vValue);
    form->SetCaption(vCaption);
    switch (form->ShowModal()) {
    case mrOk:
        vText = form->DisplayEdit.Text();
        return true;
    case mrYes:
        vText = "-1";
        return true;
    // Cancel and Tab both end here, with vText unchanged.
    default:
        return false;
    }
}

bool DoGetValue(const std::string& vCaption, Currency vValue, Currency& vResult) {
    // The incoming vResult serves as the starting number; it does not survive a cancel, which sets
    // it to 0.
    std::string text = rtl::CurrToStr(vResult);
    const bool done = DoGetValue(vCaption, vValue, text, false);
    // A text that is not a number, such as an empty one, counts as 0 while the answer is still
    // true.
    vResult = done ? rtl::StrToCurrDef(text, Currency()) : Currency();
    return done;
}

// The pad starts empty: vNumber is only written, and only when the pad is accepted. Tab is
// accepted here as well as OK.
bool ShowNumberKeys(std::string& vNumber, const std::string& vCaption, TNumberShowButtons vShow) {
    auto form = rtl::New<TposNumberKeysForm>();
    form->SetName("_posNumberKeysForm");
    if (!vCaption.empty()) form->SetCaption(vCaption);
    form->PercentValueBtn.SetVisible(vShow.Contains(nsbShowPercent));
    form->ContinueBtn.SetVisible(vShow.Contains(nsbShowContinue));
    form->DisplayEdit.SetPassword(vShow.Contains(nsbPassword));
    const Integer result = form->ShowModal();
    if (result != mrOk && result != mrIgnore) return false;
    vNumber = form->DisplayEdit.Text();
    return true;
}

bool ShowNumberKeys(TposNumberEdit& Edit, bool vShowPercent) {
    auto form = rtl::New<TposNumberKeysForm>();
    form->SetName("_posNumberKeysForm");
    form->SetCaption(Edit.LabelCaption());
    form->DisplayEdit.SetPassword(Edit.Password());
    form->SetNumber(Edit.Text());
    form->PercentValueBtn.SetVisible(vShowPercent);
    // Tab is not accepted here, so the edit changes on OK alone.
    if (form->ShowModal() != mrOk) return false;
    Edit.SetText(form->DisplayEdit.Text());
    return true;
}

} // namespace posNumberKeys
