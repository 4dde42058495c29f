/*
 * Collects Qt's application signals, the window events passing an event filter and two of the
 * application's own hooks, and hands them to the registered TApplicationEvents objects. The first
 * listener made while qApp exists brings up the single THub, whose connections call the
 * tkAppEvents functions; these walk the listener list through ForEachListener. Shortcuts, messages
 * and exceptions stop at the first taker, the other events reach the whole list. List, hub and
 * idle flag are process-wide and have no lock, so the code belongs to the main thread.
 */
#include "platform/toolkit/tkAppEvents.h"

#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlThreads.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// The listeners in the order they were made. Dispatch walks a copy and skips
// the ones freed meanwhile.
std::vector<TApplicationEvents*>& Listeners() {
    // Built on first use, so a listener that is itself a static object can register before this
    // file's globals are set up.
    static std::vector<TApplicationEvents*> listeners;
    return listeners;
}

// Compares addresses and dereferences nothing, so it may be asked about a listener already freed.
bool IsListening(const TApplicationEvents* Events) {
    const auto& list = Listeners();
    return std::find(list.begin(), list.end(), Events) != list.end();
}

// The call returns true to end the walk. With listeners A, B, C where A's handler frees B, the
// copy still holds B, IsListening turns it down and C is called next. One made during the walk is
// not in the copy and waits for the next event.
template <typename Call> void ForEachListener(Call&& call) {
    const std::vector<TApplicationEvents*> copy = Listeners();
    for (TApplicationEvents* events : copy)
        if (IsListening(events) && call(*events)) return;
}

// Connects the application's signals to the listeners, once per QApplication.
class THub : public QObject {
public:
    THub() {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { tkAppEvents::Idle(); });
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState State) {
            if (State == Qt::ApplicationActive)
                tkAppEvents::Activate();
            else if (State == Qt::ApplicationInactive)
                tkAppEvents::Deactivate();
        });
        // While no window of ours is active, activeWindow() is null and gives no form, so the last
        // form stays remembered for ActiveForm.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow*) {
            if (TCustomForm* form = TCustomForm::FormOfWidget(QApplication::activeWindow()))
                tkAppEvents::ActiveFormChanged(form);
        });
        qApp->installEventFilter(this);
        if (TApplication* app = Application()) {
            // The hooks found here are kept: the old OnHint runs before the listeners, the old
            // OnException only when no listener takes the error.
            FPreviousException = app->OnException;
            app->OnException = [this](std::exception_ptr Error) { HandleException(Error); };
            FPreviousHint = app->OnHint;
            app->OnHint = [this] {
                if (FPreviousHint) FPreviousHint();
                ForEachListener([](TApplicationEvents& E) {
                    if (E.OnHint) E.OnHint();
                    return false;
                });
            };
        }
    }

    // QPointer turns null when the widget is destroyed, so a closed form is never looked up
    // through a dangling pointer.
    QPointer<QWidget> FActiveForm;

protected:
    // Every object's events pass here, also those of the web engine's Quick
    // items, whose classes the engine keeps private: the sanitizer's type
    // check finds no type behind their vtables and would stop the process at
    // a cast or call on them. Only widgets are cast (isWidgetType reads a
    // flag, as qobject_cast<QWidget*> does).
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* widget = Watched != nullptr && Watched->isWidgetType() ? static_cast<QWidget*>(Watched) : nullptr;
        if (!widget) return false;
        if (Event->type() == QEvent::WindowStateChange && widget->isWindow()) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(Event);
            // Minimized to maximized counts as a restore just as minimized to normal does;
            // maximized to normal does not.
            if (change->oldState().testFlag(Qt::WindowMinimized) && !widget->isMinimized()) tkAppEvents::Restore();
        } else if (Event->type() == QEvent::ToolTip) {
            return ShowHint(widget, static_cast<QHelpEvent*>(Event));
        }
        return false;
    }

private:
    // The first listener with an OnException ends the walk, so one error is handled once. After
    // the listeners comes the previous hook, and standard error is the last resort.
    void HandleException(std::exception_ptr Error) {
        bool taken = false;
        ForEachListener([&](TApplicationEvents& E) {
            if (!E.OnException) return false;
            taken = true;
            E.OnException(Error);
            return true;
        });
        if (taken) return;
        if (FPreviousException) {
            FPreviousException(Error);
            return;
        }
        try {
            std::rethrow_exception(Error);
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
        } catch (...) {
            std::cerr << "unknown exception\n";
        }
    }

    // A listener may change the hint's text or keep it from showing.
    static bool ShowHint(QWidget* Widget, QHelpEvent* Event) {
        if (Widget->toolTip().isEmpty()) return false;
        std::string text = Widget->toolTip().toStdString();
        bool canShow = true;
        THintInfo info;
        info.CursorPos = {Event->globalPos().x(), Event->globalPos().y()};
        info.HintStr = text;
        // The listeners share text and canShow: a later one sees what an earlier one changed and
        // may overrule it.
        ForEachListener([&](TApplicationEvents& E) {
            if (E.OnShowHint) E.OnShowHint(text, canShow, info);
            return false;
        });
        if (!canShow) {
            QToolTip::hideText();
            return true;
        }
        // Unchanged text returns false and Qt shows its own tip; changed text is shown here and
        // the event is consumed, or Qt would put the widget's original tip over it.
        if (text != Widget->toolTip().toStdString()) {
            QToolTip::showText(Event->globalPos(), QString::fromStdString(text), Widget);
            return true;
        }
        return false;
    }

    std::function<void(std::exception_ptr)> FPreviousException;
    std::function<void()> FPreviousHint;
};

// Before a QApplication exists this gives nullptr and a later call tries again, so callers test
// the result.
THub* Hub() {
    static QPointer<THub> hub;
    if (!hub && qApp) hub = new THub(); // freed with nothing: lives as long as the process
    return hub;
}

// Set while OnIdle handlers run. A handler that opens a dialog starts a nested event loop, whose
// aboutToBlock would otherwise enter Idle again.
bool GInIdle = false;

} // namespace

TApplicationEvents::TApplicationEvents() {
    Hub();
    Listeners().push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
    auto& list = Listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace tkAppEvents {

void Idle() {
    if (GInIdle) return;
    GInIdle = true;
    try {
        ForEachListener([](TApplicationEvents& E) {
            bool done = true;
            if (E.OnIdle) E.OnIdle(done);
            return false;
        });
    } catch (...) {
        // Cleared before the error is passed on; left set, it would stop all later idle calls.
        GInIdle = false;
        if (TApplication* app = Application()) {
            app->HandleException(std::current_exception());
            return;
        }
        throw;
    }
    GInIdle = false;
}

bool ShortCut(Word Key, TShiftState Shift) {
    bool handled = false;
    ForEachListener([&](TApplicationEvents& E) {
        if (E.OnShortCut) E.OnShortCut(Key, Shift, handled);
        return handled;
    });
    return handled;
}

bool DispatchAppMessage(TMsg& Msg) {
    bool handled = false;
    ForEachListener([&](TApplicationEvents& E) {
        if (E.OnMessage) E.OnMessage(Msg, handled);
        return handled;
    });
    return handled;
}

void PostAppMessage(const TMsg& Msg) {
    // Msg is captured by value because the caller's message may be gone when the queue runs. The
    // capture is const inside the lambda, hence the copy that handlers may change.
    TThread::Queue([Msg] {
        TMsg copy = Msg;
        DispatchAppMessage(copy);
    });
}

TCustomForm* ActiveForm() {
    if (TCustomForm* form = TCustomForm::FormOfWidget(QApplication::activeWindow())) return form;
    THub* hub = Hub();
    return hub ? TCustomForm::FormOfWidget(hub->FActiveForm.data()) : nullptr;
}

void Activate() {
    ForEachListener([](TApplicationEvents& E) {
        if (E.OnActivate) E.OnActivate();
        return false;
    });
}

void Deactivate() {
    ForEachListener([](TApplicationEvents& E) {
        if (E.OnDeactivate) E.OnDeactivate();
        return false;
    });
}

void Restore() {
    ForEachListener([](TApplicationEvents& E) {
        if (E.OnRestore) E.OnRestore();
        return false;
    });
}

void ActiveFormChanged(TCustomForm* Form) {
    THub* hub = Hub();
    QWidget* widget = Form ? Form->Widget() : nullptr;
    if (hub) {
        // Repeated focus signals for the same form stop here. The new form is stored before the
        // walk, so a handler asking ActiveForm finds it.
        if (hub->FActiveForm == widget) return;
        hub->FActiveForm = widget;
    }
    ForEachListener([](TApplicationEvents& E) {
        if (E.OnActiveFormChange) E.OnActiveFormChange();
        return false;
    });
}

} // namespace tkAppEvents
