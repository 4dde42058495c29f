/*
 * Runs the modal text keyboard behind several entry functions. On-screen keys arrive through
 * ScreenKey and physical ones through KeyDown and KeyPress; text from both ends in KeyPressed,
 * which changes FText, mirrors it into the read-only display and runs the search. The search
 * leaves its result in FNameItem, which Apply and the searching entry function read. The modal
 * result tells an entry function whether to hand anything back: OK and Ignore can accept, while
 * any other result leaves the caller's text alone.
 */
#include "modules/pos/tillscreen/posKeyboardForms.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

TposKeyboardForm::TposKeyboardForm() {
    SetName("TposKeyboardForm");
    SetCaption("لوحة المفاتيح");
    FollowApplicationBiDiMode();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(800, 460);
    posKeyboardForms::PlaceKeyboardFace(*this, DisplayEdit, POSKeyboard, 74, OkBtn, ApplyBtn, SearchBtn, CancelBtn,
                                        386);
    // The keys are typed as the physical keyboard's are, so that the text,
    // the display and the search always agree.
    POSKeyboard.OnButtonPress = [this](TposKeyboard*, const std::string& Value) { ScreenKey(Value); };
    ApplyBtn.SetVisible(false);
    SearchBtn.SetVisible(false);
    OkBtn.OnClick = [this] { OkClick(); };
    ApplyBtn.OnClick = [this] { Apply(); };
    SearchBtn.OnClick = [this] { SearchClick(); };
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
}

// Changes the text without searching, so a caller that needs FNameItem to match the new text must
// call Search afterwards.
void TposKeyboardForm::SetText(const std::string& Value) {
    FText = Value;
    DisplayEdit.SetText(FText);
}

void TposKeyboardForm::SetHandlers(TOnSearchEvent OnSearch, TOnApplyEvent OnApply) {
    FOnSearchEvent = std::move(OnSearch);
    FOnApplyEvent = std::move(OnApply);
    SearchBtn.SetVisible(static_cast<bool>(FOnSearchEvent));
    ApplyBtn.SetVisible(static_cast<bool>(FOnApplyEvent));
}

void TposKeyboardForm::KeyPressed(const std::string& S) {
    if (S == "\b") {
        FText = posKeyboardForms::WithoutLastCharacter(FText);
    } else if (S >= " ") {
        FText += S;
    }
    DisplayEdit.SetText(FText);
    Search();
}

void TposKeyboardForm::Search() {
    if (FText.empty()) {
        // An empty text finds nothing, so the old name is dropped without asking the handler;
        // otherwise Apply could act on an item no longer typed.
        FNameItem.clear();
        return;
    }
    if (FOnSearchEvent) {
        // Cleared first, so a handler that finds nothing and leaves the name untouched still
        // reports none.
        FNameItem.clear();
        FOnSearchEvent(FText, false, FNameItem);
    }
}

void TposKeyboardForm::Apply() {
    if (FNameItem.empty() || !FOnApplyEvent) return;
    bool resume = true;
    FOnApplyEvent(resume, FNameItem);
    SetText({});
}

// With an apply handler OK acts on the found item and the dialog stays open for the next one;
// without a handler OK closes it.
void TposKeyboardForm::OkClick() {
    if (FOnApplyEvent)
        Apply();
    else
        SetModalResult(mrOk);
}

// Unlike the search made on each key, this one passes true for Multi and closes the dialog with OK
// as soon as the handler names an item.
void TposKeyboardForm::SearchClick() {
    if (FText.empty() || !FOnSearchEvent) return;
    FNameItem.clear();
    FOnSearchEvent(FText, true, FNameItem);
    if (!FNameItem.empty()) SetModalResult(mrOk);
}

void TposKeyboardForm::ScreenKey(const std::string& Value) {
    // Compares the whole set, so Ctrl together with another shift state does not count as Ctrl
    // here.
    const bool ctrl = POSKeyboard.ShiftState() == TposShiftStates{pssCtrl};
    // Tested before Ctrl, because clearing must also work while Ctrl is latched.
    if (Value == "\f") {
        // Clear, or Ctrl with backspace.
        SetText({});
        Search();
    } else if (ctrl) {
        // Ctrl latched: V pastes, C copies (a password never); nothing is typed.
        if (Value == "v" || Value == "V")
            KeyPressed(osDesktop::Desktop().ClipboardText());
        else if (Value == "c" || Value == "C")
            (void)DisplayEdit.CopyToClipboard();
    } else if (Value == "\t") {
        SetModalResult(mrIgnore);
    } else if (Value == "\r") {
        OkClick();
    } else if (Value == "\x1b") {
        SetModalResult(mrCancel);
    } else {
        KeyPressed(Value);
    }
}

void TposKeyboardForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == 'V' && Shift == TShiftState{ssCtrl}) {
        const std::string pasted = osDesktop::Desktop().ClipboardText();
        // An empty clipboard text leaves the key to the inherited handling; a paste zeroes Key so
        // that it is not handled twice.
        if (!pasted.empty()) {
            KeyPressed(pasted);
            Key = 0;
            return;
        }
    }
    TposForm::KeyDown(Key, Shift);
}

void TposKeyboardForm::KeyPress(char16_t& Key) {
    const char16_t key = Key;
    // Consumes every character up front, whichever branch follows. Backspace (8) has no case of
    // its own and reaches KeyPressed as "\b".
    Key = 0;
    switch (key) {
    case 9:
        SetModalResult(mrIgnore);
        return;
    case 13:
        OkClick();
        return;
    case 22: // Ctrl+V: pasted by the key down
        return;
    case 27:
        SetModalResult(mrCancel);
        return;
    default:
        break;
    }
    // A character beyond the 16-bit range comes as two calls: U+1F600 is 0xD83D, then 0xDE00. The
    // first half is kept until the second arrives, since neither converts to valid UTF-8 alone.
    if (key >= 0xD800 && key <= 0xDBFF) {
        FHighSurrogate = key;
        return;
    }
    std::u16string typed(1, key);
    if (key >= 0xDC00 && key <= 0xDFFF) {
        // A low half with no high half before it is dropped.
        if (FHighSurrogate == 0) return;
        typed.insert(typed.begin(), FHighSurrogate);
    }
    // Also forgets a high half that was followed by an ordinary character, so it cannot pair with
    // a later low half.
    FHighSurrogate = 0;
    POSKeyboard.Emulate(key);
    KeyPressed(rtl::Utf16ToUtf8(typed));
}

namespace posKeyboardForms {

// Works on UTF-16 units, since cutting one byte of UTF-8 could split a character. For "a" followed
// by U+1F600 the units are 0061 D83D DE00: DE00 goes, then the high half left at the end goes too,
// leaving "a".
std::string WithoutLastCharacter(const std::string& vText) {
    std::u16string units = rtl::Utf8ToUtf16(vText);
    if (!units.empty()) units.pop_back();
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return rtl::Utf16ToUtf8(units);
}

void PlaceKeyboardFace(TposForm& vForm, TposEdit& vDisplay, TposKeyboard& vKeyboard, Integer vKeyboardTop,
                       TposButton& vOk, TposButton& vApply, TposButton& vSearch, TposButton& vCancel,
                       Integer vButtonsTop) {
    vDisplay.SetName("DisplayEdit");
    vDisplay.SetParent(&vForm);
    vForm.PlaceControl(vDisplay, 10, 10, 780, 56);
    vDisplay.SetColor(tkGraphics::RGB(0, 125, 85));
    vDisplay.SetReadOnly(true);
    vKeyboard.SetName("POSKeyboard");
    vKeyboard.SetParent(&vForm);
    vForm.PlaceControl(vKeyboard, 10, vKeyboardTop, 780, 300);
    vKeyboard.SetKind(keyNormal);
    vKeyboard.SetMultiPAD(false);
    const struct {
        TposButton* Button;
        const char* Name;
        const char* Caption;
        const char* Theme;
        Integer Left;
    } buttons[] = {{&vOk, "OkBtn", "موافق", "Ok", 10},
                   {&vApply, "ApplyBtn", "تطبيق", "Ok", 206},
                   {&vSearch, "SearchBtn", "بحث", "Cancel", 402},
                   {&vCancel, "CancelBtn", "إلغاء", "Cancel", 598}};
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetParent(&vForm);
        vForm.PlaceControl(*b.Button, b.Left, vButtonsTop, 192, 64);
        b.Button->SetCaption(b.Caption);
        b.Button->SetThemeID(b.Theme);
    }
}

bool ShowKeyboardForm(const std::string& vText, std::string& vNameItem, const std::string& vCaption,
                      TOnSearchEvent OnSearch, TOnApplyEvent OnApply) {
    auto form = rtl::New<TposKeyboardForm>();
    if (!vCaption.empty()) form->SetCaption(vCaption);
    // Must be read before the move below, after which OnSearch can no longer be relied on to tell.
    const bool searches = static_cast<bool>(OnSearch);
    form->SetHandlers(std::move(OnSearch), std::move(OnApply));
    form->SetText(vText);
    // Looks the starting text up at once, so that OK without any typing still returns its name.
    // The handlers must be set by then.
    if (searches) form->Search();
    const Integer result = form->ShowModal();
    if (result != mrOk && result != mrIgnore) return false;
    vNameItem = form->NameItem();
    return true;
}

bool ShowKeyboardForm(std::string& vText, TposProcessResult& vResult, const std::string& vCaption) {
    auto form = rtl::New<TposKeyboardForm>();
    form->SetName("_posKeyboardForm");
    if (!vCaption.empty()) form->SetCaption(vCaption);
    // Set beforehand so that every ending other than OK or Ignore reports an escape.
    vResult = prorEscape;
    form->SetText(vText);
    const Integer result = form->ShowModal();
    if (result != mrOk && result != mrIgnore) return false;
    vText = form->DisplayEdit.Text();
    vResult = result == mrIgnore ? prorContinue : prorEnter;
    return true;
}

bool ShowKeyboardForm(TposEdit& Edit) {
    auto form = rtl::New<TposKeyboardForm>();
    form->DisplayEdit.SetPassword(Edit.Password());
    if (!Edit.LabelCaption().empty()) form->SetCaption(Edit.LabelCaption());
    form->SetText(Edit.Text());
    // Only OK counts here: Tab ends with Ignore and leaves the edit's text as it was.
    if (form->ShowModal() != mrOk) return false;
    Edit.SetText(form->DisplayEdit.Text());
    return true;
}

bool DoGetString(const std::string& vCaption, std::string& vText) {
    TposProcessResult result = prorNone;
    ShowKeyboardForm(vText, result, vCaption);
    return result == prorEnter;
}

} // namespace posKeyboardForms
