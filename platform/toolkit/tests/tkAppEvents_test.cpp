/*
 * Checks how application-wide events reach TApplicationEvents listeners: idle moments, shortcuts,
 * posted messages and changes of the active form. Each test creates its listeners, gives them
 * handlers that write to local variables, then triggers the event through tkAppEvents. Listeners
 * are served in the order of their creation, and EnsureApplication runs before the first one
 * exists.
 */
#include "platform/toolkit/tkAppEvents.h"

#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

TEST(tkAppEvents, EveryListenerSeesTheIdleMomentInOrder) {
    tkForms::EnsureApplication();
    std::vector<std::string> seen;
    TApplicationEvents first, second;
    first.OnIdle = [&](bool&) { seen.push_back("first"); };
    second.OnIdle = [&](bool&) { seen.push_back("second"); };
    tkAppEvents::Idle();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST(tkAppEvents, AShortcutStopsAtTheListenerThatHandlesIt) {
    tkForms::EnsureApplication();
    int later = 0;
    TApplicationEvents handler, after;
    // Handled is written on every call, so this one listener claims key 0x09 with Ctrl and passes
    // 0x41 on to the next.
    handler.OnShortCut = [](Word Key, TShiftState Shift, bool& Handled) {
        Handled = Key == 0x09 && Shift.Contains(ssCtrl);
    };
    after.OnShortCut = [&](Word, TShiftState, bool&) { ++later; };
    EXPECT_TRUE(tkAppEvents::ShortCut(0x09, TShiftState{ssCtrl}));
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(tkAppEvents::ShortCut(0x41, TShiftState{}));
    EXPECT_EQ(later, 1);
}

TEST(tkAppEvents, APostedMessageArrivesLaterAndAFreedListenerIsSkipped) {
    TApplication& app = tkForms::EnsureApplication();
    std::vector<Cardinal> got;
    TApplicationEvents listener;
    auto freed = std::make_unique<TApplicationEvents>();
    listener.OnMessage = [&](TMsg& Msg, bool&) {
        got.push_back(Msg.Message);
        freed.reset(); // the next listener goes away during the dispatch
    };
    // A 0 in got would betray this handler, since the posted number is WM_APP + 100.
    freed->OnMessage = [&](TMsg&, bool&) { got.push_back(0); };
    tkAppEvents::PostAppMessage(TMsg{WM_APP + 100, 0, 0});
    // Posting just queues the message; the handlers run inside ProcessMessages.
    EXPECT_TRUE(got.empty());
    app.ProcessMessages();
    EXPECT_EQ(got, (std::vector<Cardinal>{WM_APP + 100}));
}

TEST(tkAppEvents, ActiveFormFollowsTheChangesAndForgetsAFreedForm) {
    tkForms::EnsureApplication();
    int changes = 0;
    TApplicationEvents listener;
    listener.OnActiveFormChange = [&] { ++changes; };
    auto form = std::make_unique<TCustomForm>();
    tkAppEvents::ActiveFormChanged(form.get());
    // The same form again is no change, so the count stays at 1.
    tkAppEvents::ActiveFormChanged(form.get());
    EXPECT_EQ(changes, 1);
    // Without an active window the last change is the answer.
    if (!QApplication::activeWindow()) {
        EXPECT_EQ(tkAppEvents::ActiveForm(), form.get());
    }
    // The remembered form must be dropped with it, or ActiveForm would return a dangling pointer.
    form.reset();
    if (!QApplication::activeWindow()) {
        EXPECT_EQ(tkAppEvents::ActiveForm(), nullptr);
    }
}
