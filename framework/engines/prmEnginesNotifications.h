#pragma once

// Notifications: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// Short messages for the user that any code raises at any time from any
// thread: an item is queued when it is made (Notifications(), locked) and
// shown later, one per ShowPop on the main thread, as a popup that slides in
// above the task bar at the bottom right of the screen, beeps, and stays
// until its close box is pressed. Popups are created, painted and closed on
// the main thread only.

#include "framework/graphics/prmControls.h"
#include "platform/rtl/rtlFormat.h"

#include <concepts>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTimer;
class TprmNotificationForm;

class TNotificationItem : public TObject {
public:
    explicit TNotificationItem(std::string vText) : FText(std::move(vText)) {}
    std::string ClassName() const override { return "TNotificationItem"; }
    // Makes an item and queues it on Notifications(); the queue owns it.
    static TNotificationItem* Create(const std::string& vText);
    static TNotificationItem* Create(std::string_view vFormat, std::initializer_list<FormatArg> vArgs);

    const std::string& Text() const { return FText; }

private:
    std::string FText;
};

// The queue of items not yet shown, first in first out, and the popups on
// screen; it owns both. Push, Pop and Peek hold its lock; Enter and Leave
// take it for a caller that needs several steps at once.
class TprmNotifications : public TObject {
public:
    TprmNotifications();
    ~TprmNotifications() override;
    std::string ClassName() const override { return "TprmNotifications"; }

    TNotificationItem* Push(std::unique_ptr<TNotificationItem> AObject);
    // The oldest item, taken from the queue; nullptr when it is empty.
    std::unique_ptr<TNotificationItem> Pop();
    // The oldest item left in the queue; nullptr when it is empty.
    TNotificationItem* Peek();
    Integer Count();
    void Enter() { FLock.lock(); }
    void Leave() { FLock.unlock(); }

    // Pops an item and shows it in a new popup, which it returns; nullptr
    // (and nothing shown) for an empty queue. Main thread.
    TprmNotificationForm* ShowPop();
    // The popups on screen, oldest first.
    Integer PopupCount() const { return Integer(FPopups.size()); }
    TprmNotificationForm* Popups(Integer Index) const { return FPopups.at(size_t(Index)).get(); }
    // Frees a popup (its close box was pressed).
    void ClosePopup(TprmNotificationForm* vPopup);

private:
    std::recursive_mutex FLock;
    std::deque<std::unique_ptr<TNotificationItem>> FItems;
    std::vector<std::unique_ptr<TprmNotificationForm>> FPopups;
};

// Where a popup goes: the screen and the part of it the task bar leaves.
struct TNotificationScreen {
    TRect Screen;
    TRect WorkArea;
    // The primary screen of the application.
    static TNotificationScreen Primary();
};

class TprmNotificationForm : public TprmCustomControl {
public:
    static constexpr Integer SlideTimer = 1001;
    static constexpr Integer StayTimer = 1002;
    static constexpr Integer SlideStep = 30;

    // Shows the item (which it owns) sliding in at the bottom right of the screen.
    explicit TprmNotificationForm(std::unique_ptr<TNotificationItem> vItem,
                                  const TNotificationScreen& vScreen = TNotificationScreen::Primary());
    ~TprmNotificationForm() override;
    std::string ClassName() const override { return "TprmNotificationForm"; }

    TNotificationItem* Item() const { return FItem.get(); }
    // The window timer running: SlideTimer, StayTimer, or 0.
    Integer Timer() const { return FTimer; }
    // One message of the running window timer (its QTimer calls it).
    void TimerTick();
    // The close box in client coordinates.
    TRect CloseBoxRect() const;
    // Called on a press in the close box; the queue frees the popup.
    std::function<void(TprmNotificationForm*)> OnClose;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    bool IsPopup() const override { return true; }

private:
    void StartTimer(Integer vTimer, int vPeriodMS);
    void StopTimer();

    std::unique_ptr<TNotificationItem> FItem;
    Integer FTimer = 0;
    TNotificationScreen FScreen;
    std::unique_ptr<QTimer> FQtTimer;
};

namespace prmEngines {

// The process-wide queue; any thread may call it.
TprmNotifications* Notifications();
// Make an item (queued at once).
void CreateNotification(const std::string& vText);
void CreateNotification(std::string_view vFormat, std::initializer_list<FormatArg> vArgs);
// The same only when vCondition holds; the second formats its text in every
// case. (The condition must be a bool, so that a format text never passes for one.)
void CreateNotificationIf(bool vCondition, const std::string& vText);
void CreateNotificationIf(bool vCondition, std::string_view vFormat, std::initializer_list<FormatArg> vArgs);
template <std::same_as<bool> B> void CreateNotification(B vCondition, const std::string& vText) {
    CreateNotificationIf(vCondition, vText);
}
template <std::same_as<bool> B>
void CreateNotification(B vCondition, std::string_view vFormat, std::initializer_list<FormatArg> vArgs) {
    CreateNotificationIf(vCondition, vFormat, vArgs);
}

} // namespace prmEngines
