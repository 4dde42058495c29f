#include "platform/toolkit/tkForms.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkDesktop.h"
#include "platform/toolkit/tkModalLoops.h"
#include "platform/toolkit/tkStdCtrls.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <iostream>

namespace {

TApplication* GApplication = nullptr;

int GArgc = 1;
char GProgramName[] = "toolkit";
char* GArgv[] = {GProgramName, nullptr};

// Whether TApplication::Run is on the stack: a Terminate then ends the modal
// loops inside it too (outside Run the terminated mark is an old one).
bool GRunning = false;

// The forms in ShowModal, the outermost first.
std::vector<TCustomForm*>& ModalStack() {
    static std::vector<TCustomForm*> stack;
    return stack;
}

void LeaveModalStack(const TCustomForm* Form) {
    std::vector<TCustomForm*>& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), Form), stack.end());
}

// The application's loop is ending (Terminate while Run runs): a modal loop
// must not start again, as Qt's loops no longer wait once quit was asked.
bool ApplicationEnding() { return GRunning && GApplication && GApplication->Terminated(); }

} // namespace

TApplication* Application() { return GApplication; }

TApplication::TApplication() {
    if (GApplication)
        throw Exception("Cannot make a second application object");
    FQtApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!FQtApp) {
        FQtApp = new QApplication(GArgc, GArgv);
        FOwnsQtApp = true;
    }
    GApplication = this;
    // The loop ends when the main form closes (or Terminate), not when the
    // last window happens to close: a log-in dialog may be the only one.
    QApplication::setQuitOnLastWindowClosed(false);
    tkDesktop::Install();
    FFont.OnChange = [this] { FontChanged(); };
    FontChanged();
    // Threads post calls for the main thread; the event loop runs them.
    rtl::SetWakeMainThread([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { if (GApplication) GApplication->DrainQueue(); }, Qt::QueuedConnection);
    });
}

TApplication::~TApplication() {
    FMainForm = nullptr;
    FForms.clear();
    tkDesktop::Uninstall();
    rtl::SetWakeMainThread({});
    GApplication = nullptr;
    if (FOwnsQtApp)
        delete FQtApp;
}

TCustomForm* TApplication::CreateForm(std::unique_ptr<TCustomForm> Form) {
    TCustomForm* form = AddForm(std::move(Form));
    if (!FMainForm)
        FMainForm = form;
    return form;
}

TCustomForm* TApplication::AddForm(std::unique_ptr<TCustomForm> Form) {
    FForms.push_back(std::move(Form));
    return FForms.back().get();
}

void TApplication::ReleaseForm(TCustomForm* Form) {
    const auto found = std::find_if(FForms.begin(), FForms.end(), [Form](const auto& F) { return F.get() == Form; });
    if (found == FForms.end())
        return;
    if (FMainForm == Form)
        FMainForm = nullptr;
    // The event that closes it is still being delivered: free it afterwards.
    TCustomForm* released = found->release();
    FForms.erase(found);
    if (QWidget* w = released->Widget())
        w->hide();
    QTimer::singleShot(0, FQtApp, [released] { std::unique_ptr<TCustomForm> free(released); });
}

void TApplication::FreeForm(TCustomForm* Form) {
    const auto found = std::find_if(FForms.begin(), FForms.end(), [Form](const auto& F) { return F.get() == Form; });
    if (found == FForms.end())
        return;
    if (FMainForm == Form)
        FMainForm = nullptr;
    std::unique_ptr<TCustomForm> owned = std::move(*found);
    FForms.erase(found);
}

TCustomForm* TApplication::ActiveForm() const {
    return TCustomForm::FormOfWidget(QApplication::activeWindow());
}

void TApplication::FontChanged() { QApplication::setFont(FFont.ToQFont()); }

void TApplication::SetHint(const std::string& Value) {
    if (FHint == Value)
        return;
    FHint = Value;
    if (OnHint)
        OnHint();
}

void TApplication::SetBiDiMode(TBiDiMode Value) {
    FBiDiMode = Value;
    QApplication::setLayoutDirection(Value == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void TApplication::Run() {
    FTerminated = false;
    struct TRunning {
        TRunning() { GRunning = true; }
        ~TRunning() { GRunning = false; }
    } running;
    DrainQueue();
    while (!FTerminated) {
        try {
            QApplication::exec();
            break;
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::Terminate() {
    FTerminated = true;
    // Outside Run there is no loop of ours to end: Qt's exit would instead
    // make every later loop (a modal form's) return at once, until the next
    // QApplication::exec. Qt's quit is not used: it first asks every window
    // to close, and a window that refuses (a question answered Cancel)
    // would keep the loop running.
    if (GRunning)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    try {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents();
    } catch (...) {
        HandleException(std::current_exception());
    }
    DrainQueue();
}

void TApplication::DrainQueue() {
    // A queued call that raises leaves the calls after it queued: go on
    // draining after reporting it.
    for (;;) {
        try {
            while (rtl::CheckSynchronize(0)) {
            }
            return;
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::HandleException(std::exception_ptr Error) {
    // An abort is the silent way out of an action: nobody is told.
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException) {
        OnException(Error);
        return;
    }
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        std::cerr << FTitle << (FTitle.empty() ? "" : ": ") << e.what() << '\n';
    } catch (...) {
        std::cerr << "unknown exception\n";
    }
}

// ---------------------------------------------------------------- TCustomForm

namespace {

constexpr const char* FormProperty = "tkForm";

// Sees the form window's close and show events, and the keys of every widget
// in the window before the widget does (the form's key preview, Enter and
// Escape).
class TFormEventFilter : public QObject {
public:
    explicit TFormEventFilter(TCustomForm* Form) : FForm(Form) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        QWidget* window = FForm->Widget();
        if (!window)
            return false;
        if (Watched == window) {
            if (Event->type() == QEvent::Close) {
                if (!FForm->HandleCloseEvent())
                    Event->ignore();
                else
                    Event->accept();
                return true;
            }
            if (Event->type() == QEvent::Show)
                FForm->HandleShowEvent();
        }
        if (Event->type() == QEvent::KeyPress) {
            auto* widget = qobject_cast<QWidget*>(Watched);
            // A look at the widget that receives the key first, and at the
            // window itself (a key sent to it, or passed up unhandled: what
            // the form handles it handles at first sight).
            QWidget* first = window->focusWidget() ? window->focusWidget() : window;
            if (widget && (widget == first || widget == window) && widget->window() == window) {
                auto* key = static_cast<QKeyEvent*>(Event);
                if (FForm->HandleKeyPress(tkControls::VirtualKeyOf(key->key()),
                                          tkControls::ShiftStateOf(key->modifiers())))
                    return true;
            }
        }
        return false;
    }

private:
    TCustomForm* FForm;
};

} // namespace

TCustomForm::TCustomForm() {
    // A form is no stop of its own: Tab walks its controls only (keys still
    // reach a form that has none).
    SetTabStop(false);
    if (QWidget* w = Widget()) {
        w->setFocusPolicy(Qt::NoFocus);
        w->setWindowFlags(Qt::Window);
        w->setProperty(FormProperty, QVariant::fromValue<void*>(this));
        // On the application only: it sees the window's events too, and a
        // second filter on the window would see an unhandled key twice.
        FEventFilter = std::make_unique<TFormEventFilter>(this);
        qApp->installEventFilter(FEventFilter.get());
    }
}

TCustomForm::~TCustomForm() {
    MarkDestroying();
    LeaveModalStack(this);
    if (FModalLoop)
        FModalLoop->exit();
    if (Application() && Application()->MainForm() == this)
        Application()->SetMainForm(nullptr);
    if (FEventFilter && qApp)
        qApp->removeEventFilter(FEventFilter.get());
    if (QWidget* w = Widget())
        w->setProperty(FormProperty, QVariant());
}

TCustomForm* TCustomForm::GetParentForm(const TControl* Control) {
    while (Control && Control->Parent())
        Control = Control->Parent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(Control));
}

TCustomForm* TCustomForm::FormOfWidget(const QWidget* Widget) {
    if (!Widget)
        return nullptr;
    return static_cast<TCustomForm*>(Widget->window()->property(FormProperty).value<void*>());
}

std::string TCustomForm::Caption() const {
    return Widget() ? Widget()->windowTitle().toStdString() : std::string();
}

void TCustomForm::SetCaption(const std::string& Value) {
    tkControls::CheckMainThread("SetCaption");
    if (QWidget* w = Widget())
        w->setWindowTitle(QString::fromStdString(Value));
}

void TCustomForm::Show() {
    if (QWidget* w = Widget()) {
        PlaceForShow();
        w->show();
    }
}

void TCustomForm::PlaceForShow() {
    QWidget* w = Widget();
    const bool first = !FShownOnce;
    FShownOnce = true;
    // An embedded form is placed by its parent.
    if (!w->isWindow()) return;
    switch (FPosition) {
    case poScreenCenter:
        CenterOnScreen();
        break;
    case poMainFormCenter: {
        TCustomForm* main = Application() ? Application()->MainForm() : nullptr;
        const bool shown = main && main != this && main->Widget() && main->Widget()->isVisible();
        CenterOn(shown ? main : nullptr);
        break;
    }
    default:
        // Nothing placed it: a window manager would, over its owner.
        if (first && w->geometry().topLeft() == QPoint(0, 0)) CenterOn(OwnerForm());
        break;
    }
}

TCustomForm* TCustomForm::OwnerForm() const {
    QWidget* active = QApplication::activeWindow();
    if (TCustomForm* form = FormOfWidget(active); form && form != this && active->isVisible()) return form;
    TCustomForm* main = Application() ? Application()->MainForm() : nullptr;
    if (main && main != this && main->Widget() && main->Widget()->isVisible()) return main;
    return nullptr;
}

void TCustomForm::BringToFront() {
    if (QWidget* w = Widget()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void TCustomForm::Close() {
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (QWidget* w = Widget())
        w->close();
}

bool TCustomForm::CloseQuery() { return !OnCloseQuery || OnCloseQuery(); }

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose)
        OnClose(Action);
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow();
}

// The close box or Close: a modal form leaves its loop with mrCancel; any
// other asks CloseQuery and then OnClose what to do. True when the window
// may go.
bool TCustomForm::HandleCloseEvent() {
    if (FModal && FModalLoop) {
        SetModalResult(mrCancel);
        return false;
    }
    if (!CloseQuery())
        return false;
    TCloseAction action = caHide;
    DoClose(action);
    // Releasing the main form forgets it as the main form: ask first.
    const bool isMain = Application() && Application()->MainForm() == this;
    switch (action) {
    case caNone:
        return false;
    case caFree:
        if (Application())
            Application()->ReleaseForm(this);
        break;
    case caMinimize:
        if (QWidget* w = Widget())
            w->showMinimized();
        return false;
    default:
        break;
    }
    if (isMain && Application())
        Application()->Terminate();
    return true;
}

void TCustomForm::HandleShowEvent() { DoShow(); }

namespace {
// Whether the focused widget claims the key for itself (Qt's shortcut
// override), as an edit with an open drop-down claims Enter and Escape.
bool FocusClaimsKey(QWidget* Focused, int QtKey) {
    if (!Focused) return false;
    QKeyEvent probe(QEvent::ShortcutOverride, QtKey, Qt::NoModifier);
    probe.ignore();
    QCoreApplication::sendEvent(Focused, &probe);
    return probe.isAccepted();
}
} // namespace

// The application's shortcuts (tkAppEvents) first, then the key preview;
// Enter presses the focused button or else the default one; Escape the
// cancel button; neither when the focused control claims the key.
bool TCustomForm::HandleKeyPress(Word Key, TShiftState Shift) {
    // A key without a virtual-key code ("+", "/", "=", a letter of another
    // script) is text for the focused control, neither shortcut nor preview:
    // a preview that answers "handled" by a zero key would swallow it.
    if (Key == 0)
        return false;
    // The application's shortcuts come before the form's own keys.
    if (tkAppEvents::ShortCut(Key, Shift))
        return true;
    Word key = Key;
    if (FKeyPreview && PreviewKeyDown(key, Shift))
        return true;
    QWidget* focused = Widget() ? Widget()->focusWidget() : nullptr;
    const bool enterOrEscape = (key == 0x0D || key == 0x1B) && Shift.Empty();
    if (enterOrEscape && FocusClaimsKey(focused, key == 0x0D ? Qt::Key_Return : Qt::Key_Escape))
        return false;
    if (key == 0x0D && Shift.Empty()) {
        if (auto* button = qobject_cast<QAbstractButton*>(focused)) {
            button->click();
            return true;
        }
        if (FDefaultButton && FDefaultButton->Enabled()) {
            FDefaultButton->Click();
            return true;
        }
    }
    if (key == 0x1B && Shift.Empty() && FCancelButton && FCancelButton->Enabled()) {
        FCancelButton->Click();
        return true;
    }
    return false;
}

namespace {

// vBefore active again once the modal vModal hid, unless it went or another
// window took the activation meanwhile.
void ReactivateAfterModal(const QPointer<QWidget>& vBefore, QWidget* vModal) {
    if (!vBefore || vBefore == vModal || !vBefore->isVisible()) return;
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != vModal) return;
    vBefore->activateWindow();
}

} // namespace

Integer TCustomForm::ShowModal() {
    QWidget* w = Widget();
    if (!w || !w->isHidden() || !Enabled() || FModal || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    FModalResult = mrNone;
    FModal = true;
    // The window the user worked in gets the activation back when the modal
    // closes: else no window is active, and its focused control (a grid's
    // cell editor) cannot take the keys typed next.
    const QPointer<QWidget> before(QApplication::activeWindow());
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<QWidget> guard(w);
    ModalStack().push_back(this);
    struct TLeave {
        TCustomForm* Form;
        ~TLeave() { LeaveModalStack(Form); }
    } leave{this};
    Show();
    w->raise();
    w->activateWindow();
    // A result ends the loop once the form agrees to close; the end of the
    // application's loop ends it as Cancel without asking.
    while (guard && !guard->isHidden()) {
        if (ApplicationEnding()) {
            FModalResult = mrCancel;
            break;
        }
        if (FModalResult == mrNone)
            loop.exec();
        if (guard && ApplicationEnding())
            continue;
        if (!guard || FModalResult == mrNone)
            continue;
        if (CloseQuery())
            break;
        FModalResult = mrNone;
    }
    if (!guard)
        return mrCancel;
    FModalLoop = nullptr;
    FModal = false;
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    const Integer result = FModalResult;
    w->hide();
    w->setWindowModality(Qt::NonModal);
    ReactivateAfterModal(before, w);
    // The form's close action still decides whether it goes.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caFree && Application())
        Application()->ReleaseForm(this);
    return result;
}

void TCustomForm::SetModalResult(Integer Value) {
    FModalResult = Value;
    if (FModal && Value != mrNone && FModalLoop)
        FModalLoop->exit();
}

// --- ending the modal loops ------------------------------------------------------------------

namespace {

// One run of tkModalLoops::EndAll: each step ends the innermost loop, or
// waits while the one it ended is still returning.
class TModalLoopsEnder : public QObject {
public:
    explicit TModalLoopsEnder(std::function<void(bool)> Done) : QObject(qApp), FDone(std::move(Done)) {}

    // A later run takes over: this one does nothing more.
    void Abandon() {
        FDone = nullptr;
        FAbandoned = true;
        deleteLater();
    }

    void Step() {
        if (FAbandoned)
            return;
        QWidget* popup = QApplication::activePopupWidget();
        QDialog* dialog = popup ? nullptr : ForeignDialog();
        TCustomForm* form = popup || dialog ? nullptr : InnermostForm();
        QWidget* innermost = popup ? popup : dialog ? static_cast<QWidget*>(dialog) : form ? form->Widget() : nullptr;
        if (!innermost) {
            Finish(true);
            return;
        }
        if (Asked(innermost)) {
            // A form whose result is set is on its way out of its loop; any
            // other met again kept itself open.
            if (!form || form->ModalResult() == mrNone) {
                Finish(false);
                return;
            }
        } else {
            FAsked.emplace_back(innermost);
            if (popup)
                popup->close();
            else if (dialog)
                dialog->reject();
            else
                form->SetModalResult(mrCancel);
        }
        QTimer::singleShot(0, this, [this] { Step(); });
    }

private:
    // A modal Qt dialog of no form (a file or colour chooser) open over the forms.
    static QDialog* ForeignDialog() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() && !TCustomForm::FormOfWidget(dialog) ? dialog : nullptr;
    }
    static TCustomForm* InnermostForm() {
        const std::vector<TCustomForm*>& stack = ModalStack();
        return stack.empty() ? nullptr : stack.back();
    }
    bool Asked(const QWidget* Widget) const {
        return std::any_of(FAsked.begin(), FAsked.end(), [Widget](const QPointer<QWidget>& asked) { return asked == Widget; });
    }
    void Finish(bool Ended) {
        std::function<void(bool)> done = std::move(FDone);
        FAbandoned = true;
        deleteLater();
        if (done)
            done(Ended);
    }

    std::function<void(bool)> FDone;
    std::vector<QPointer<QWidget>> FAsked;
    bool FAbandoned = false;
};

QPointer<TModalLoopsEnder>& CurrentEnder() {
    static QPointer<TModalLoopsEnder> ender;
    return ender;
}

} // namespace

namespace tkModalLoops {

std::vector<TCustomForm*> ModalForms() { return ModalStack(); }

void EndAll(std::function<void(bool)> vDone) {
    if (TModalLoopsEnder* unfinished = CurrentEnder())
        unfinished->Abandon();
    auto* ender = new TModalLoopsEnder(std::move(vDone));
    CurrentEnder() = ender;
    ender->Step();
}

} // namespace tkModalLoops

void TCustomForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    if (!w)
        return;
    const bool wasVisible = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    if (FFormStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    w->setWindowFlags(flags);
    if (wasVisible)
        w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    FBorderStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    FFormStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetPosition(TPosition Value) {
    FPosition = Value;
    if (Value == poScreenCenter)
        CenterOnScreen();
}

void TCustomForm::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !Widget())
        return;
    const QRect area = screen->geometry();
    Widget()->move(area.x() + area.width() / 2 - Width() / 2, area.y() + area.height() / 2 - Height() / 2);
}

void TCustomForm::CenterOn(const TCustomForm* vOwner) {
    QWidget* w = Widget();
    if (!w) return;
    QWidget* owner = vOwner ? vOwner->Widget() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect around = owner ? owner->geometry() : area;
    QPoint place(around.x() + (around.width() - w->width()) / 2, around.y() + (around.height() - w->height()) / 2);
    // Inside the screen, its top left corner first when the window is larger.
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - w->width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - w->height())));
    // The client area's place, as SetBounds gives it.
    w->setGeometry(QRect(place, w->size()));
}

void TCustomForm::SetBorderWidth(Integer Value) {
    FBorderWidth = Value;
    SetNCInsets({Value, Value, Value, Value});
    Realign();
}

void TCustomForm::PaintNC(TCanvas& WindowCanvas) {
    if (FBorderWidth <= 0)
        return;
    WindowCanvas.Brush().SetColor(Color());
    WindowCanvas.FillRect(TRect{0, 0, Width(), Height()});
}

void TCustomForm::SetKeyPreview(bool Value) { FKeyPreview = Value; }

TCanvas& TCustomForm::Canvas() {
    if (!FScratchCanvas) {
        FScratchImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
        FScratchCanvas = std::make_unique<TCanvas>(FScratchImage.get());
    }
    FScratchCanvas->Font().Assign(Font());
    return *FScratchCanvas;
}

void TCustomForm::PaintClient(TCanvas& Canvas) { Canvas.FillRect(ClientRect()); }

namespace tkForms {

TApplication& EnsureApplication() {
    if (!GApplication) {
        // Lives until the process ends, as the program's application does.
        static TApplication* application = new TApplication();
        (void)application;
    }
    return *GApplication;
}

} // namespace tkForms
