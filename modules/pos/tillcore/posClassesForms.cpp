/*
 * Connects a form to its keyboard, its theme and the one frame that holds focus. Key downs go
 * through PreviewKeyDown to KeyDown and the focused frame; typed characters come through an event
 * filter on the form's widget to KeyPress, which takes Enter and Escape, and Tab unless the frame
 * wants it, before passing others on. The focused frame is a borrowed pointer, so a dying frame
 * must be reported through FrameFreed. The main form adds application-wide idle and shortcut
 * events, and runs start-up, login and logout later from the event loop, not inside the caller.
 */
#include "modules/pos/tillcore/posClasses.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace posClasses {
TposFocusFrame* NextFocusFrame(TCustomForm* Form, const TposFocusFrame* Focused);
} // namespace posClasses

namespace {

// The characters a key press types, as the platform's character messages
// give them: Enter 13, Escape 27, Tab 9, Backspace 8, Ctrl with a letter its
// control code; the delete key and keys that type nothing give none.
std::u16string TypedCharacters(const QKeyEvent& Event) {
    switch (Event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return u"\r";
    case Qt::Key_Escape:
        return u"\x1b";
    case Qt::Key_Tab:
        return u"\t";
    case Qt::Key_Backspace:
        return u"\b";
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    // Ctrl+X gives 24, which TposEdit takes as clear. Codes shared with real keys act like them:
    // Ctrl+M gives 13 and so applies the form.
    if (Event.modifiers().testFlag(Qt::ControlModifier) && Event.key() >= Qt::Key_A && Event.key() <= Qt::Key_Z)
        return std::u16string(1, char16_t(Event.key() - Qt::Key_A + 1));
    std::u16string text = Event.text().toStdU16String();
    std::u16string typed;
    for (char16_t c : text)
        if (c >= 0x20 && c != 0x7F) typed.push_back(c);
    return typed;
}

// Hands the characters of the keys the form window receives to the form's
// KeyPress (the key downs went to its key preview already).
class TposFormKeyFilter : public QObject {
public:
    explicit TposFormKeyFilter(TposForm* Form) : FForm(Form) {}

protected:
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        for (char16_t c : TypedCharacters(*static_cast<QKeyEvent*>(Event))) {
            char16_t key = c;
            FForm->KeyPress(key);
        }
        // The press ends here even when it typed nothing, so the widget's own key handling does
        // not run.
        return true;
    }

private:
    TposForm* FForm;
};

} // namespace

TposForm::TposForm() {
    SetBorderWidth(3);
    SetKeyPreview(true);
    if (QWidget* w = Widget()) {
        FKeyFilter = std::make_unique<TposFormKeyFilter>(this);
        w->installEventFilter(FKeyFilter.get());
    }
}

TposForm::~TposForm() {
    MarkDestroying();
    // The filter points back at this form, so it comes off the widget while both still exist.
    // Without a widget none was installed.
    if (QWidget* w = Widget(); w && FKeyFilter) w->removeEventFilter(FKeyFilter.get());
    FFocusedFrame = nullptr;
}

void TposForm::AfterConstruction() {
    InputLangChange();
    const Integer scale = DoGetScale();
    if (scale != 0) {
        const Integer ppi = TposTheme::CurrentPPI;
        // With CurrentPPI 96 and a scale of 125, MulDiv gives 120, so the form is scaled 120 to
        // 96. A scale of 0 leaves the size alone.
        ChangeScale(tkGraphics::MulDiv(ppi, scale, 100), ppi, false);
    }
    if (!ComponentState().Contains(csDesigning)) UpdateTheme();
}

Integer TposForm::DoGetScale() {
    return posThemes::Theme().ScaleFactor();
}

void TposForm::UpdateTheme() {
    TposTheme& theme = posThemes::Theme();
    SetColor(theme.Background()->BackColor());
    Font().SetColor(theme.Background()->TextColor());
    const TposThemes& themes = posThemes::Themes();
    if (!themes.FontName().empty()) {
        Font().SetName(themes.FontName());
        Font().SetSize(TposTheme::CalcScale(themes.FontSize()));
    }
    Invalidate();
}

void TposForm::DoShow() {
    TCustomForm::DoShow();
    // Forced, because the form need not be the active one yet while it is being shown.
    if (FAllowFocus) FocusNext(true);
}

void TposForm::DoClose(TCloseAction& Action) {
    TCustomForm::DoClose(Action);
    Action = caFree;
}

void TposForm::DoApplyForm() {
    if (Modal()) SetModalResult(mrOk);
}

void TposForm::DoCancelForm() {
    if (Modal()) SetModalResult(mrCancel);
}

void TposForm::SetFocusedFrame(TposFocusFrame* Value) {
    if (!FAllowFocus || Value == FFocusedFrame) return;
    TposFocusFrame* previous = FFocusedFrame;
    // A disabled frame counts as none: focus is cleared, not left where it was.
    FFocusedFrame = Value != nullptr && Value->Enabled() ? Value : nullptr;
    if (previous) previous->Invalidate();
    if (FFocusedFrame) FFocusedFrame->Invalidate();
}

void TposForm::SetAllowFocus(bool Value) {
    if (FAllowFocus == Value) return;
    FAllowFocus = Value;
    if (!Value && FFocusedFrame) {
        TposFocusFrame* previous = FFocusedFrame;
        FFocusedFrame = nullptr;
        previous->Invalidate();
    }
}

void TposForm::FrameFreed(const TposFrame* Frame) {
    // Only the pointer is dropped; the frame is going away, so it is not asked to repaint.
    if (FFocusedFrame == Frame) FFocusedFrame = nullptr;
}

bool TposForm::IsActiveForm() const {
    return Application() != nullptr && Application()->ActiveForm() == this;
}

void TposForm::FollowApplicationBiDiMode() {
    SetBiDiMode(Application() != nullptr ? Application()->BiDiMode() : bdRightToLeft);
}

void TposForm::PlaceControl(TControl& Control, Integer L, Integer T, Integer W, Integer H) {
    // Mirrors the left edge for right-to-left: with a client width of 400, L 10 and W 100 the
    // control lands at 290. The position is worked out once, so a later change of width or
    // direction needs another call.
    Control.SetBounds(UseRightToLeftAlignment() ? ClientWidth() - L - W : L, T, W, H);
}

void TposForm::FocusNext(bool Force) {
    if (!Force && !IsActiveForm()) return;
    SetFocusedFrame(posClasses::NextFocusFrame(this, FFocusedFrame));
}

void TposForm::InputLangChange() {
    const Word language = osDesktop::Desktop().ActiveKeyboardLayout();
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* aware = dynamic_cast<ILanguageAware*>(Controls(i))) aware->LanguageChanged(language);
}

bool TposForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // Tab belongs to the form's own walk among its frames (KeyPress).
    KeyDown(Key, Shift);
    return Key == 0;
}

void TposForm::KeyDown(Word& Key, TShiftState Shift) {
    bool handled = false;
    if (FFocusedFrame) handled = FFocusedFrame->KeyDown(Key, Shift);
    // TypedCharacters gives nothing for the delete key, so an unhandled one becomes character 24
    // here, which empties a TposEdit. Going through KeyPress keeps its read-only and active-form
    // checks.
    if (!handled && Shift.Empty() && Key == tkKeys::VkDelete) {
        char16_t clear = 24;
        KeyPress(clear);
    }
}

void TposForm::KeyPress(char16_t& Key) {
    if (Key == 13) {
        ApplyForm();
        return;
    }
    if (Key == 27) {
        CancelForm();
        return;
    }
    if (Key == 9 && (FFocusedFrame == nullptr || !FFocusedFrame->GetInputs().Contains(fiTab))) {
        FocusNext(false);
        return;
    }
    // Enter and Escape never get this far, whatever the focused frame accepts.
    if (FFocusedFrame && FFocusedFrame->ParentPosFrom() == this && IsActiveForm()) {
        const TposFrameInputs inputs = FFocusedFrame->GetInputs();
        if ((inputs.Contains(fiKeys) || inputs.Contains(fiText)) && !inputs.Contains(fiReadOnly))
            FFocusedFrame->KeyPress(Key);
    }
}

// ---------------------------------------------------------------- main form

TposMainForm::TposMainForm() : FAlive(std::make_shared<bool>(true)) {
    if (!ComponentState().Contains(csDesigning)) {
        FEvents = std::make_unique<TApplicationEvents>();
        FEvents->OnIdle = [this](bool& Done) { AppIdleEvent(Done); };
        FEvents->OnShortCut = [this](Word Key, TShiftState Shift, bool& Handled) {
            AppShortCutEvent(Key, Shift, Handled);
        };
    }
}

TposMainForm::~TposMainForm() {
    *FAlive = false;
    FEvents.reset();
}

void TposMainForm::Post(Integer Message) {
    // The callback could outlive the form, so it checks a weakly held flag before touching any
    // member. Each call queues its own run: two Login calls give two DoLogin calls.
    std::weak_ptr<bool> alive = FAlive;
    QTimer::singleShot(0, Widget(), [this, alive, Message] {
        if (alive.expired() || !*alive.lock()) return;
        switch (Message) {
        case CMStartUp:
            DoStartUp();
            break;
        case CMLogin:
            DoLogin();
            break;
        case CMLogout:
            DoLogout();
            break;
        default:
            break;
        }
    });
}

void TposMainForm::Login() {
    Post(CMLogin);
}
void TposMainForm::Logout() {
    Post(CMLogout);
}

void TposMainForm::AppIdleEvent(bool& Done) {
    if (!FStartUp) {
        // Set before posting, so later idle events do not queue start-up again.
        FStartUp = true;
        Post(CMStartUp);
    }
    DoAppIdleEvent(Done);
}

void TposMainForm::AppShortCutEvent(Word Key, TShiftState Shift, bool& Handled) {
    if (!Handled) Handled = ProcessAppShortCut(Shift, Key);
}

bool TposMainForm::ProcessAppShortCut(TShiftState Shift, Word Key) {
    bool handled = false;
    DoProcessAppShortCut(Shift, Key, handled);
    return handled;
}

TposMainForm* posMainForm() {
    return Application() ? dynamic_cast<TposMainForm*>(Application()->MainForm()) : nullptr;
}
