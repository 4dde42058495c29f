#include "modules/pos/tilldata/posDBKeyboardForms.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

TposDBKeyboardForm::TposDBKeyboardForm() {
    SetName("TposDBKeyboardForm");
    SetCaption("لوحة المفاتيح");
    FollowApplicationBiDiMode();
    SetBorderStyle(bsNone);
    SetPosition(poMainFormCenter);
    SetClientSize(800, 520);
    posKeyboardForms::PlaceKeyboardFace(*this, DisplayEdit, POSKeyboard, 128, OkBtn, ApplyBtn, SearchBtn, CancelBtn,
                                        440);
    FoundEdit.SetName("FoundEdit");
    FoundEdit.SetParent(this);
    PlaceControl(FoundEdit, 10, 72, 780, 48);
    FoundEdit.SetColor(tkGraphics::RGB(36, 89, 155));
    FoundEdit.SetReadOnly(true);
    // Touched, the row found becomes the text typed (appended to what was
    // typed, it would repeat the start of the name).
    FoundEdit.OnClick = [this] {
        if (FoundEdit.Text().empty()) return;
        FText = FoundEdit.Text();
        DisplayEdit.SetText(FText);
        Search();
    };
    POSKeyboard.OnButtonPress = [this](TposKeyboard* Sender, const std::string& Value) {
        if (Sender->ShiftState() == TposShiftStates{pssCtrl}) {
            // Ctrl latched: V pastes, backspace clears; nothing else is typed.
            if (Value == "v" || Value == "V")
                KeyPressed(osDesktop::Desktop().ClipboardText());
            else if (Value == "\f")
                KeyPressed("\f");
        } else if (Value == "\r")
            OkBtn.Click();
        else if (Value == "\x1b")
            SetModalResult(mrCancel);
        else if (Value == "\t")
            SetModalResult(mrIgnore);
        else if (Value == "\f")
            KeyPressed("\f");
        else
            KeyPressed(Value);
    };
    OkBtn.OnClick = [this] {
        if (FoundEdit.Visible() && !FoundEdit.Text().empty()) DisplayEdit.SetText(FoundEdit.Text());
        SetModalResult(mrOk);
    };
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
    // Searching and applying follow the text keyboard's, with their handlers.
    SearchBtn.OnClick = [this] {
        if (FText.empty() || !FOnSearchEvent) return;
        std::string name;
        FOnSearchEvent(FText, true, name);
        if (!name.empty()) SetModalResult(mrOk);
    };
    ApplyBtn.OnClick = [this] {
        if (FItem.Data == 0 || !FOnApplyEvent) return;
        bool resume = true;
        FOnApplyEvent(resume, FItem);
        FText.clear();
        DisplayEdit.SetText(FText);
        Search();
    };
}

void TposDBKeyboardForm::SetEdit(TposDBEdit* Value) {
    FEdit = Value;
    if (!FEdit) return;
    DisplayEdit.SetPassword(FEdit->Password());
    FText = FEdit->Text();
    FoundEdit.SetText(FText);
    if (!FEdit->LabelCaption().empty()) SetCaption(FEdit->LabelCaption());
    DisplayEdit.SetText(FText);
}

void TposDBKeyboardForm::KeyPressed(const std::string& S) {
    if (S == "\b") {
        FText = posKeyboardForms::WithoutLastCharacter(FText);
    } else if (S == "\f") {
        FText.clear();
    } else {
        FText += S;
    }
    DisplayEdit.SetText(FText);
    Search();
}

void TposDBKeyboardForm::Search() {
    if (FText.empty() || !FEdit) {
        FoundEdit.SetText({});
        FItem.Clear();
        return;
    }
    FItem = FEdit->LookupText(FText);
    FoundEdit.SetText(FItem.Data != 0 ? FItem.Text : std::string());
}

void TposDBKeyboardForm::KeyPress(char16_t& Key) {
    const char16_t key = Key;
    Key = 0;
    switch (key) {
    case 9:
        SetModalResult(mrIgnore);
        return;
    case 13:
        // Enter keeps the text typed, not the one found.
        SetModalResult(mrOk);
        return;
    case 27:
        SetModalResult(mrCancel);
        return;
    default:
        break;
    }
    if ((key < 0x20 && key != 8) || (key >= 0xD800 && key <= 0xDFFF)) return;
    POSKeyboard.Emulate(key);
    KeyPressed(rtl::Utf16ToUtf8(std::u16string(1, key)));
}

namespace posDBKeyboardForms {

bool ShowDBKeyboardForm(TposDBEdit& Edit) {
    auto form = rtl::New<TposDBKeyboardForm>();
    form->SetEdit(&Edit);
    if (form->ShowModal() != mrOk) return false;
    Edit.SetText(form->DisplayEdit.Text());
    return true;
}

} // namespace posDBKeyboardForms
