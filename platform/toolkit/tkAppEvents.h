#pragma once

// Application-wide events shared by many listeners. Every TApplicationEvents
// object receives them, in the order the objects were made: the idle moment
// (just before the event loop would wait), the application's shortcuts (a
// key pressed in any form, before the form sees it), activation and
// deactivation of the application, a window restored from its icon, the
// active form changing, application messages, hints and exceptions.
//
// Application messages stand in for posted window messages: PostAppMessage
// queues a main-thread call that offers the message to every OnMessage.
// Main thread only.

#include "platform/toolkit/tkControls.h"

#include <exception>
#include <functional>
#include <string>

class TCustomForm;

// A message posted to the application.
struct TMsg {
    Cardinal Message = 0;
    Int64 WParam = 0;
    Int64 LParam = 0;
};

inline constexpr Cardinal WM_ENDSESSION = 0x0016;
inline constexpr Cardinal WM_APP = 0x8000;

// What a hint about to be shown is about.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint CursorPos;
    Integer HintMaxWidth = 0;
    std::string HintStr;
};

class TApplicationEvents {
public:
    TApplicationEvents();
    ~TApplicationEvents();
    TApplicationEvents(const TApplicationEvents&) = delete;
    TApplicationEvents& operator=(const TApplicationEvents&) = delete;

    std::function<void(bool& Done)> OnIdle;
    std::function<void(Word Key, TShiftState Shift, bool& Handled)> OnShortCut;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void()> OnRestore;
    std::function<void()> OnActiveFormChange;
    std::function<void(TMsg& Msg, bool& Handled)> OnMessage;
    std::function<void()> OnHint;
    std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)> OnShowHint;
    // Listeners with OnException take the application's exceptions; without
    // any, the application reports them as before.
    std::function<void(std::exception_ptr Error)> OnException;
};

namespace tkAppEvents {
// The idle moment: every OnIdle once. The event loop calls it whenever it is
// about to wait; tests and benchmarks call it to stand for that moment.
void Idle();
// Offers a key to every OnShortCut until one handles it; true when handled.
// The forms call it for each key pressed in them.
bool ShortCut(Word Key, TShiftState Shift);
// Queues the message for the main thread, where every OnMessage sees it
// until one handles it.
void PostAppMessage(const TMsg& Msg);
// Offers the message now; true when handled.
bool DispatchAppMessage(TMsg& Msg);
// The form that was active last (the screen's active form): the active
// window's form, or the last one activated while no window of ours is active;
// nullptr once that form is gone.
TCustomForm* ActiveForm();
// Told by the application's state and window events; public for tests of
// listeners where no window system reports activation.
void Activate();
void Deactivate();
void Restore();
void ActiveFormChanged(TCustomForm* Form);
} // namespace tkAppEvents
