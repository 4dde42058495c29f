/*
 * Builds and runs the message, input and status windows. TMsgBox creates a TMsgForm, fills it with
 * controls suited to its kind, and either shows it modally and returns the chosen result, or keeps
 * it as the one status window shared by all senders. While building, it adds up the space the
 * fixed parts need, and the form uses those sums to size itself around its message when shown. The
 * status window runs no event loop: it disables the other windows by hand in StartModal, and
 * EndModal has to follow to enable them again.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/rtl/rtlScope.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The platform's message-box icon size.
constexpr int IconSize = 32;
constexpr Integer ButtonHeight = 28;
constexpr Integer ButtonGap = 3;
constexpr Integer EditHeight = 28;
constexpr Integer TimerHeight = 28;
constexpr Integer ButtonBarHeight = 34;
// The message keeps clear of the icon's column by this much on its leading
// side, where the icon stands in either reading direction.
constexpr Integer IconTextGap = 8;
constexpr TColor StatusColor = 0xC0DCC0;

constexpr Word VK_C = 'C';
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;

QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a size of 1024 by 768 stands in, so the layout sums below still get usable
    // numbers.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

TCustomForm* MainForm() {
    // Null before the application object or its main form exists, so callers have to test the
    // result.
    return Application() ? Application()->MainForm() : nullptr;
}

std::string ApplicationTitle() {
    return Application() ? Application()->Title() : std::string();
}

} // namespace

// ---------------------------------------------------------------- TDialogControls

TDialogControls::~TDialogControls() {
    // Timers go first so that no tick reaches a control already destroyed. The controls then go
    // from last to first: buttons before their panel, the panel before its bar, because children
    // are made after their parents.
    FTimers.clear();
    while (!FControls.empty())
        FControls.pop_back();
}

TTimer* TDialogControls::MakeTimer() {
    // The list owns the timer through a pointer, so the address returned stays valid when more
    // timers are added.
    FTimers.push_back(std::make_unique<TTimer>());
    return FTimers.back().get();
}

// ---------------------------------------------------------------- TMsgForm

struct TModalInfo {
    // QPointer turns null when its widget is destroyed, so a window closed while the status was up
    // is skipped by EndModal.
    std::vector<QPointer<QWidget>> DisabledWindows;
    QPointer<QWidget> FocusWidget;
    QPointer<QWidget> ActiveWindow;
    // The application's cursor (its override cursors, all of that shape) put aside.
    int CursorShape = 0;
    // How many override cursors were taken off, and so how many EndModal has to push again.
    int CursorCount = 0;
};

// Reparenting passes the window flags along, because QWidget::setParent without them would turn
// the dialog into a child drawn inside the main window.
TMsgForm::TMsgForm(TMsgKind vKind) : FMsgKind(vKind), FOwnerControls(std::make_unique<TDialogControls>()) {
    ModalInfo = std::make_unique<TModalInfo>();
    SetName("MsgForm");
    SetKeyPreview(true);
    SetFormStyle(fsStayOnTop);
    // The dialog belongs to the main window, which it stays in front of.
    if (TCustomForm* main = MainForm(); main && main->Widget() && Widget())
        Widget()->setParent(main->Widget(), Widget()->windowFlags());
    if (vKind == msgkStatus) {
        // A popup with a thin border, shown without taking the focus.
        Widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        SetBorderStyle(bsDialog);
    }
}

TMsgForm::~TMsgForm() {
    MarkDestroying();
    // A status window destroyed while still modal has to undo StartModal, or the windows it
    // disabled would stay disabled.
    if (Modal() && FMsgKind == msgkStatus) EndModal();
    FOwnerControls.reset();
}

TDialogControls& TMsgForm::OwnerControls() {
    return *FOwnerControls;
}

void TMsgForm::ResetOwnerControls() {
    // These pointers do not own anything; they refer to controls held by FOwnerControls. They are
    // cleared before the old set is destroyed, and the methods that use them treat null as "not
    // built".
    LabelMsg = nullptr;
    TextBox = nullptr;
    TimerPanel = nullptr;
    Timer = nullptr;
    Image = nullptr;
    ButtonBar = nullptr;
    ButtonPanel = nullptr;
    FOwnerControls = std::make_unique<TDialogControls>();
}

std::string TMsgForm::GetMsg() const {
    // Until a label exists the stored text answers. CreateFormObjects relies on this: it resets
    // the controls, then gives the new label the text from Msg.
    return LabelMsg ? LabelMsg->Caption() : FMsg;
}

void TMsgForm::SetMsg(const std::string& Value) {
    FMsg = Value;
    if (LabelMsg) LabelMsg->SetCaption(Value);
}

// The label takes the screen's width and sizes itself to its text, then the
// client area grows to hold it beside the fixed parts, but never below the
// smallest size.
void TMsgForm::CalcSize() {
    if (!LabelMsg) return;
    // Alignment is lifted so that the label can take its own size; alClient at the end lets it
    // fill what the other controls leave.
    LabelMsg->SetAlign(alNone);
    LabelMsg->SetBounds(LabelMsg->Left(), LabelMsg->Top(), ScreenArea().width(), LabelMsg->Height());
    LabelMsg->AdjustBounds();
    const Integer ppi = CurrentPPI();
    // Both sizes are kept in units of 96 ppi and scaled on each call, so they must not be stored
    // already scaled: a button bar of 34 counts as 51 at 144 ppi.
    const TSize controls{tkGraphics::MulDiv(ControlsSize.cx, ppi, 96), tkGraphics::MulDiv(ControlsSize.cy, ppi, 96)};
    const TSize minimum{tkGraphics::MulDiv(MinSize.cx, ppi, 96), tkGraphics::MulDiv(MinSize.cy, ppi, 96)};
    const Integer margin = FMsgKind == msgkStatus ? 6 : 20;
    // For a plain message at 96 ppi with a 32 by 32 icon, the fixed parts are 32 + 12 + 8 = 52
    // wide and 34 high. A label of 200 by 16 then gives a width of 272, and a height of 70, which
    // is above the minimum of 32 + 34 = 66.
    const Integer height = std::max(minimum.cy, controls.cy + LabelMsg->Height() + margin);
    const Integer width = std::max(minimum.cx, controls.cx + LabelMsg->Width() + margin);
    SetClientSize(width, height);
    LabelMsg->SetAlign(alClient);
    // The buttons stand in the middle of their bar, however wide the message
    // made the window (the bar's inner panel keeps no side anchor).
    if (ButtonBar && ButtonPanel) {
        // The bar must have its new width before the panel is centred in it: a panel of 166 in a
        // bar of 400 starts at 117.
        Realign();
        ButtonPanel->SetBounds((ButtonBar->ClientWidth() - ButtonPanel->Width()) / 2, ButtonPanel->Top(),
                               ButtonPanel->Width(), ButtonPanel->Height());
    }
}

void TMsgForm::DoShow() {
    // Sizing comes before centring, since the message may have changed the window's size after it
    // was built.
    CalcSize();
    if (Position() == poScreenCenter) CenterOnScreen();
    FShift = 0;
    FShownOnce = true;
    if (FMsgKind == msgkError) prmEngines::Core()->PlaySound(sndError);
    TprmCustomForm::DoShow();
}

Integer TMsgForm::ShowNow() {
    prmEngines::Core()->ScaleControl(this);
    // A widget that still holds the mouse, for example from a press that led here, would go on
    // receiving the events meant for the dialog.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return ShowModal();
}

// A thin line around the status window; the dialog frame is the system's.
void TMsgForm::PaintNC(TCanvas& WindowCanvas) {
    WindowCanvas.Brush().SetColor(Color());
    WindowCanvas.FillRect(TRect{0, 0, Width(), Height()});
    if (FMsgKind == msgkStatus) {
        // Drawn after the fill, which covers the whole window and would wipe out the line.
        WindowCanvas.Brush().SetColor(clWindowFrame);
        WindowCanvas.FrameRect(TRect{0, 0, Width(), Height()});
    }
}

void TMsgForm::StartModal() {
    QWidget* window = Widget();
    // Checked before anything is changed, so a refused call leaves the other windows and the
    // cursor alone. The window must still be hidden, which is why ShowStatus calls this before
    // Show.
    if (!window || window->isVisible() || !Enabled() || Modal() || FormStyle() == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    *ModalInfo = TModalInfo{};
    // Recorded before the loop below, because disabling a window takes the focus away from its
    // widgets.
    ModalInfo->ActiveWindow = QApplication::activeWindow();
    ModalInfo->FocusWidget = QApplication::focusWidget();
    // The default cursor while the window is up; what was set comes back after.
    while (const QCursor* cursor = QApplication::overrideCursor()) {
        ModalInfo->CursorShape = cursor->shape();
        // Qt keeps override cursors as a stack, so the loop removes them one at a time: two nested
        // wait cursors give a count of 2.
        ++ModalInfo->CursorCount;
        QApplication::restoreOverrideCursor();
    }
    SetModalMark(true);
    // Only windows that are enabled now are disabled and remembered. One that was disabled
    // already, for instance by a dialog above it, is left out, so EndModal does not enable it by
    // mistake.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->isEnabled()) {
            other->setEnabled(false);
            ModalInfo->DisabledWindows.emplace_back(other);
        }
}

void TMsgForm::EndModal() {
    if (QWidget* window = Widget()) window->hide();
    FShift = 0;
    // The windows are enabled before the old one is activated and the focus returned, as a
    // disabled widget cannot take the focus.
    for (const QPointer<QWidget>& other : ModalInfo->DisabledWindows)
        if (other) other->setEnabled(true);
    ModalInfo->DisabledWindows.clear();
    // Someone set a cursor meanwhile: it stays.
    if (!QApplication::overrideCursor())
        for (int i = 0; i < ModalInfo->CursorCount; ++i)
            QApplication::setOverrideCursor(QCursor(Qt::CursorShape(ModalInfo->CursorShape)));
    // Zeroed so that a repeated call does not push the same cursors once more.
    ModalInfo->CursorCount = 0;
    if (ModalInfo->ActiveWindow) ModalInfo->ActiveWindow->activateWindow();
    if (ModalInfo->FocusWidget) ModalInfo->FocusWidget->setFocus(Qt::OtherFocusReason);
    SetModalMark(false);
}

void TMsgForm::TimerTick() {
    // The number is shown before it is lowered. From 3, the ticks show 3, 2 and 1, and the third
    // one brings the count to 0 and closes the dialog, three seconds after the timer started.
    if (TimerPanel) TimerPanel->SetCaption(std::to_string(TimeCount));
    --TimeCount;
    if (TimeCount <= 0) {
        if (Timer) Timer->SetEnabled(false);
        // Ends the dialog as if the default button had been pressed; CreateFormObjects sets this
        // result when it creates that button.
        SetModalResult(DefaultModalResult);
    }
}

// Arrow keys walk the tab order (mirrored right to left) unless Alt is down;
// an edit keeps left and right for its caret. Ctrl+C and Ctrl+Insert copy
// the message.
bool TMsgForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // Ctrl has to be the only modifier, so Ctrl+Shift+C is not taken here. Returning true marks
    // the key as used.
    if (Shift == TShiftState{ssCtrl} && (Key == VK_C || Key == VK_INSERT)) {
        prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, Msg());
        return true;
    }
    // The range test works because the four arrow codes are consecutive, from 0x25 for left to
    // 0x28 for down.
    if (Shift.Contains(ssAlt) || Key < VK_LEFT || Key > VK_DOWN) return false;
    if (TextBox && TextBox->Focused() && (Key == VK_LEFT || Key == VK_RIGHT)) return false;
    const bool rightToLeft = UseRightToLeftReading();
    // Down moves forward and up moves back in either reading direction; only left and right swap.
    // In a right-to-left window, left moves forward.
    const bool forward = Key == VK_DOWN || (rightToLeft ? Key == VK_LEFT : Key == VK_RIGHT);
    MoveFocus(forward);
    return true;
}

void TMsgForm::MoveFocus(bool Forward) {
    QWidget* window = Widget();
    if (!window) return;
    QWidget* start = window->focusWidget();
    // With no focused widget the walk begins at the window itself.
    if (!start) start = window;
    QWidget* next = start;
    do {
        next = Forward ? next->nextInFocusChain() : next->previousInFocusChain();
        // The chain is a ring that may also pass through hidden, disabled or mouse-only widgets,
        // so each one is tested. The walk ends back at the start, which is itself tested last: a
        // lone button simply keeps the focus.
        if (next->window() == window && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && next != window) {
            next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (next != start);
}

// ---------------------------------------------------------------- TStatusObjects

Integer TStatusObjects::IndexOfSender(const TObject* vSender) const {
    // Senders are compared by address only and never dereferenced, so null works as a sender like
    // any other and all callers passing it share one entry.
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->FSender == vSender) return Integer(i);
    return -1;
}

void TStatusObjects::AddSender(const TObject* vSender, const std::string& vMsg) {
    Add(std::make_unique<TStatusObject>(vSender, vMsg));
}

void TStatusObjects::DisplayMsg() {
    if (Count() == 0 || !Form) return;
    // The last entry is the visible one; the earlier ones wait until those after them are removed.
    Form->SetMsg(Items(Count() - 1)->FMsg);
    Form->Repaint();
}

// ---------------------------------------------------------------- TMsgBox

TMsgBox::TMsgBox() = default;

TMsgBox::~TMsgBox() {
    // Ended explicitly before the form is released, so the other windows are usable again once the
    // box is gone.
    if (FStatusForms.Form && FStatusForms.Form->Modal()) FStatusForms.Form->EndModal();
    FStatusForms.Form.reset();
}

void TMsgBox::Install() {
    TMsgBoxer* boxer = prmClasses::MsgBox();
    // The first box installed stays. shared_from_this requires this object to be owned by a
    // shared_ptr already, so Install cannot be called from the constructor or on a box held by
    // value.
    if (!boxer->MsgBoxer()) boxer->SetMsgBoxer(shared_from_this());
}

TPicture TMsgBox::KindIcon(TMsgKind vKind) {
    QStyle::StandardPixmap pixmap;
    switch (vKind) {
    case msgkStatus:
        // A status window has no image control, so it needs no picture.
        return {};
    case msgkWarning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case msgkError:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case msgkConfirmation:
    case msgkInput:
    case msgkPassword:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    }
    TPicture icon;
    icon.Assign(QApplication::style()->standardIcon(pixmap).pixmap(IconSize, IconSize).toImage());
    return icon;
}

std::unique_ptr<TButton> TMsgBox::CreateButton(TMsgChoice vChoice) {
    auto button = std::make_unique<TButton>();
    // The caption is the translated name of the choice. The caller gets ownership, and
    // CreateFormObjects passes the button on to the form's controls.
    button->SetCaption(prmLangs::_(vChoice));
    return button;
}

std::unique_ptr<TEdit> TMsgBox::CreateEdit() {
    return std::make_unique<TEdit>();
}

std::unique_ptr<TMsgForm> TMsgBox::CreateForm(TMsgKind vKind) {
    return std::make_unique<TMsgForm>(vKind);
}

void TMsgBox::CreateFormObjects(TMsgForm& vForm, const std::string& vTitle, TMsgChoices vChoices,
                                TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice, Integer vTimeout) {
    vForm.ControlsSize = {0, 0};
    vForm.MinSize = {3, 0};
    // Drops the controls of an earlier build, so the form can be filled again. It comes before the
    // first Make, because all new controls go into the fresh set.
    vForm.ResetOwnerControls();
    TDialogControls& owned = vForm.OwnerControls();
    const TMsgKind kind = vForm.MsgKind();

    const TCustomForm* main = MainForm();
    vForm.SetBiDiMode(main ? main->BiDiMode() : (Application() ? Application()->BiDiMode() : bdLeftToRight));
    if (Application()) vForm.Font().Assign(Application()->Font());
    vForm.SetBorderWidth(3);
    vForm.SetCaption(vTitle.empty() ? ApplicationTitle() : vTitle);

    Integer buttonsWidth = 0;
    if (kind == msgkStatus) {
        vForm.SetColor(StatusColor);
        vForm.Font().SetColor(clBlack);
        // The division comes first and truncates: 1920 gives 120 * 7 = 840, and 1366 gives 85 * 7
        // = 595.
        vForm.MinSize = {ScreenArea().width() / 16 * 7, 140};
    } else {
        Integer count = 0;
        // Choices are walked in enumeration order, here to count them and further down to place
        // them, so the order of the enumeration is the order of the buttons.
        for (int c = mcYes; c <= mcHelp; ++c)
            count += vChoices.Contains(TMsgChoice(c)) ? 1 : 0;
        // Gaps stand only between buttons: two of width 80 need 163. The test for zero avoids a
        // width of -3 when there is no button.
        buttonsWidth = count == 0 ? 0 : count * FMinButtonWidth + (count - 1) * ButtonGap;
        vForm.MinSize.cx = buttonsWidth + 2;
        TImage* image = owned.Make<TImage>();
        image->SetName("Image");
        image->SetParent(&vForm);
        const TPicture icon = KindIcon(kind);
        image->SetPicture(icon);
        image->SetCenter(true);
        image->SetTabStop(false);
        image->SetBounds(0, 0, icon.Image().width() + 12, icon.Image().height());
        // The icon stands at the side where reading starts, so it moves to the right in a
        // right-to-left form.
        image->SetAlign(vForm.UseRightToLeftAlignment() ? alRight : alLeft);
        vForm.ControlsSize.cx += icon.Image().width() + 12;
        vForm.MinSize.cy += icon.Image().height();
        vForm.Image = image;
    }

    TmyLabel* label = owned.Make<TmyLabel>();
    label->SetName("Message");
    label->SetParent(&vForm);
    label->SetWordWrap(true);
    label->SetBiDiMode(vForm.BiDiMode());
    label->SetCaption(vForm.Msg());
    label->SetAutoSize(true);
    label->SetBounds(label->Left(), label->Top(), ScreenArea().width(), label->Height());
    label->SetLayout(tlCenter);
    if (kind == msgkStatus) {
        label->SetAlignment(taCenter);
    } else {
        // The text begins at the icon's side: without an indent its first
        // word would touch the icon's column.
        label->Label()->setIndent(IconTextGap);
        vForm.ControlsSize.cx += IconTextGap;
    }
    vForm.LabelMsg = label;

    if (kind != msgkStatus) {
        // Only this kind gets an edit; password prompts come through InputMsg, which builds the
        // form as msgkInput and masks the text itself.
        if (kind == msgkInput) {
            TEdit* edit = owned.Adopt(CreateEdit());
            edit->SetName("TextBox");
            edit->SetParent(&vForm);
            edit->SetBounds(0, 0, vForm.ClientWidth(), EditHeight);
            edit->SetAlign(alTop);
            edit->SetTabOrder(0);
            edit->SetBiDiMode(vForm.BiDiMode());
            vForm.ControlsSize.cy += EditHeight;
            vForm.MinSize.cx = std::max<Integer>(400, vForm.MinSize.cx);
            vForm.MinSize.cy += EditHeight;
            vForm.TextBox = edit;
        }
        if (vTimeout > 0) {
            TPanel* panel = owned.Make<TPanel>();
            panel->SetName("TimerPanel");
            panel->SetParent(&vForm);
            panel->SetBevelOuter(bvNone);
            panel->SetBevelInner(bvNone);
            panel->SetTabStop(false);
            panel->SetBounds(0, 0, vForm.ClientWidth(), TimerHeight);
            panel->SetAlign(alBottom);
            vForm.ControlsSize.cy += TimerHeight;
            vForm.MinSize.cy += TimerHeight;
            vForm.TimerPanel = panel;
            // Counted in seconds, to match the timer's interval of 1000 ms.
            vForm.TimeCount = vTimeout;
            TTimer* timer = owned.MakeTimer();
            timer->SetEnabled(false);
            timer->SetInterval(1000);
            // The captured form outlives the timer: the timer belongs to the form's own controls
            // and is destroyed with them.
            timer->OnTimer = [form = &vForm] { form->TimerTick(); };
            vForm.Timer = timer;
        }

        TPanel* bar = owned.Make<TPanel>();
        bar->SetName("ButtonBar");
        bar->SetParent(&vForm);
        bar->SetBounds(0, 0, buttonsWidth, ButtonBarHeight);
        bar->SetAlign(alBottom);
        bar->SetColor(vForm.Color());
        bar->Font().Assign(vForm.Font());
        bar->SetBevelInner(bvNone);
        bar->SetBevelOuter(bvLowered);
        bar->SetBevelEdges({beTop});
        bar->SetBevelWidth(1);
        bar->SetTabStop(false);
        vForm.ControlsSize.cy += ButtonBarHeight;
        vForm.MinSize.cy += ButtonBarHeight;
        vForm.ButtonBar = bar;

        // Anchored to top and bottom only: it stays centred in the bar.
        TPanel* inner = owned.Make<TPanel>();
        inner->SetName("ButtonPanel");
        inner->SetParent(bar);
        inner->SetBounds(0, 0, buttonsWidth + ButtonGap, ButtonBarHeight - 3);
        inner->SetBevelOuter(bvNone);
        inner->SetBevelInner(bvNone);
        inner->SetTabStop(false);
        inner->SetColor(vForm.Color());
        inner->SetAnchors({akTop, akBottom});
        vForm.ButtonPanel = inner;

        // With buttons 80 wide, two of them stand at 3 to 83 and 86 to 166, and the panel is 163 +
        // 3 = 166 wide.
        Integer x = ButtonGap;
        Integer number = 0;
        for (int c = mcYes; c <= mcHelp; ++c) {
            const auto choice = TMsgChoice(c);
            if (!vChoices.Contains(choice)) continue;
            TButton* button = owned.Adopt(CreateButton(choice));
            button->SetParent(inner);
            button->SetTabStop(true);
            button->Font().Assign(vForm.Font());
            button->SetBiDiMode(vForm.BiDiMode());
            button->SetModalResult(ModalResultOf(choice));
            // Numbered by buttons actually created, so the names run on without gaps whichever
            // choices were asked for.
            button->SetName("Button" + std::to_string(++number));
            TRect r{x, ButtonGap, x + FMinButtonWidth, ButtonGap + ButtonHeight};
            if (button->UseRightToLeftAlignment()) {
                const Integer clientWidth = inner->ClientWidth();
                // Mirrors the place within the panel: in a width of 166, a button at 3 to 83 moves
                // to 83 to 163, so the first choice stands rightmost.
                r = {clientWidth - r.Right, r.Top, clientWidth - r.Left, r.Bottom};
            }
            button->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            if (choice == vDefaultChoice) {
                button->SetDefault(true);
                vForm.DefaultModalResult = button->ModalResult();
                // In an input form the edit already has the first tab position and keeps it.
                if (kind != msgkInput) button->SetTabOrder(0);
            }
            if (choice == vCancelChoice) button->SetCancel(true);
            x += FMinButtonWidth + ButtonGap;
        }
    }

    // Scaled to its monitor, then centred (its top 200 lower for a status
    // window that was never shown).
    const Integer ppi = tkGraphics::ScreenPixelsPerInch();
    if (ppi != vForm.CurrentPPI()) vForm.ChangeScale(ppi, vForm.CurrentPPI(), true);
    const QRect screen = ScreenArea();
    const Integer shift = kind == msgkStatus ? vForm.Shift() : 0;
    // This position is provisional for dialogs centred by poScreenCenter: DoShow sizes them to
    // their message and centres them again.
    vForm.SetBounds(screen.width() / 2 - vForm.Width() / 2, screen.height() / 2 - vForm.Height() / 2 + shift,
                    vForm.Width(), vForm.Height());
    // Started last, when the panel and the default result that TimerTick uses are in place.
    if (vTimeout > 0 && vForm.Timer) vForm.Timer->SetEnabled(true);
}

Integer TMsgBox::ShowDialog(TMsgForm& vForm) {
    // A dialog can open another one from its event loop. The outer one is remembered here and
    // becomes the active dialog again when the inner one ends.
    TMsgForm* previous = FActiveDialog;
    FActiveDialog = &vForm;
    // A copy: the hook may replace itself.
    if (const auto hook = OnDialogCreated) hook(&vForm);
    // Runs also when ShowNow raises, so FActiveDialog does not keep pointing to a form that is
    // about to be destroyed.
    const rtl::TScopeExit restore([this, previous]() noexcept { FActiveDialog = previous; });
    return vForm.ShowNow();
}

Integer TMsgBox::OutMsg(const std::string& vMsg, TMsgChoices vChoices, TMsgChoice vDefaultChoice,
                        TMsgChoice vCancelChoice, TMsgKind vKind, Integer vTimeout) {
    std::unique_ptr<TMsgForm> form = CreateForm(vKind);
    CreateFormObjects(*form, ApplicationTitle(), vChoices, vDefaultChoice, vCancelChoice, vTimeout);
    // Set after the label exists, so the text goes straight into it; the size follows when the
    // dialog is shown. The text is used as given, whereas InputMsg translates its message.
    form->SetMsg(vMsg);
    // The button bar copied the form's earlier colour while it was built, so it keeps that colour
    // when the form changes here.
    form->SetColor(clWindow);
    form->SetPosition(poScreenCenter);
    return ShowDialog(*form);
}

Integer TMsgBox::InputMsg(std::string& vResult, const std::string& vMsg, TMsgChoices vChoices,
                          TMsgChoice vDefaultChoice, TMsgChoice vCancelChoice, TMsgKind vKind) {
    // Built as msgkInput whatever vKind says, because only that kind gets an edit. vKind decides
    // just whether the characters are masked.
    std::unique_ptr<TMsgForm> form = CreateForm(msgkInput);
    CreateFormObjects(*form, ApplicationTitle(), vChoices, vDefaultChoice, vCancelChoice, 0);
    form->SetMsg(prmLangs::_(vMsg));
    form->SetPosition(poScreenCenter);
    if (form->TextBox) {
        form->TextBox->SetText(vResult);
        if (vKind == msgkPassword) form->TextBox->SetPasswordChar('*');
        // The focus is set when the form shows, since a hidden edit cannot take it yet.
        form->OnShow = [edit = form->TextBox] { edit->SetFocus(); };
    }
    const Integer result = ShowDialog(*form);
    // The text is copied back whichever button closed the dialog, so after a cancel vResult holds
    // what was typed. Callers have to look at the returned result before using it.
    if (form->TextBox) vResult = form->TextBox->Text();
    return result;
}

void TMsgBox::ShowStatus(const std::string& vMsg, const TObject* vSender) {
    if (!FStatusForms.Form) {
        std::unique_ptr<TMsgForm> form = CreateForm(msgkStatus);
        // The two choices are placeholders: a status form creates no buttons, so neither is looked
        // at.
        CreateFormObjects(*form, ApplicationTitle(), {}, mcOK, mcCancel, 0);
        prmEngines::Core()->ScaleControl(form.get());
        form->StartModal();
        // Stored only once StartModal has succeeded. If it raises, the local pointer frees the
        // form and the next call starts afresh.
        FStatusForms.Form = std::move(form);
    }
    const std::string text = prmLangs::_(vMsg);
    const Integer index = FStatusForms.IndexOfSender(vSender);
    if (index < 0) {
        FStatusForms.AddSender(vSender, text);
    } else {
        // Taken out and added again to move it to the end, where the visible entry stands: with A
        // and B listed, a new text from A gives B, A. A sender therefore has one entry however
        // often it calls.
        std::unique_ptr<TStatusObject> entry = FStatusForms.Extract(FStatusForms.Items(index));
        entry->FMsg = text;
        FStatusForms.Add(std::move(entry));
    }
    TMsgForm& form = *FStatusForms.Form;
    form.SetMsg(FStatusForms.Items(FStatusForms.Count() - 1)->FMsg);
    if (!form.Visible()) form.Show();
    // Painted at once, because the caller usually goes on working without returning to the event
    // loop.
    form.Repaint();
}

void TMsgBox::AppendStatus(const std::string& vMsg, const TObject* vSender) {
    if (!FStatusForms.Form) throw EprmException("No Status form exists");
    const Integer index = FStatusForms.IndexOfSender(vSender);
    TStatusObject* entry = FStatusForms.Items(index);
    entry->FMsg += prmLangs::_(vMsg);
    // Text added to an entry that is not last is kept but not shown; it appears when the entries
    // after it are gone.
    if (index == FStatusForms.Count() - 1) FStatusForms.DisplayMsg();
}

void TMsgBox::HideStatus(const TObject* vSender) {
    const Integer index = FStatusForms.IndexOfSender(vSender);
    // An unknown sender removes nothing, yet the rest still runs. With A and B listed, hiding B
    // shows A's text again, and hiding A then closes the window.
    if (index >= 0) FStatusForms.Delete(index);
    if (FStatusForms.Count() > 0) {
        FStatusForms.DisplayMsg();
        return;
    }
    if (FStatusForms.Form) {
        // Ended before it is released, which enables the other windows and brings back the focus
        // and the cursor. The next ShowStatus builds a new form.
        FStatusForms.Form->EndModal();
        FStatusForms.Form.reset();
    }
}
