/*
 * Covers notifications from the moment they are raised, through a queue, to the popup that shows
 * them. Raising one appends an item to a shared queue, which may happen on any thread; ShowPop
 * takes the oldest item and hands it to a new popup. The popup tests drive the slide by calling
 * the timer directly, check painting on a grabbed image and close the window with simulated mouse
 * presses. Items have a single owner at a time, which the counting item makes visible.
 */
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>

namespace {

class PrmEnginesNotifications : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { prmEngines::Finalize(); }
    static TprmNotifications& Queue() { return *prmEngines::Notifications(); }
};

// Counts living items, so a leak or an early release shows up as a wrong number.
class TCountedItem : public TNotificationItem {
public:
    explicit TCountedItem(std::string vText) : TNotificationItem(std::move(vText)) { ++Alive; }
    ~TCountedItem() override { --Alive; }
    static inline int Alive = 0;
};

// The whole screen, then the area without the task bar, which takes 1080 - 1040 = 40 pixels at the
// bottom.
const TNotificationScreen Screen1920{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};

} // namespace

TEST_F(PrmEnginesNotifications, ShownInTheOrderRaised) {
    EXPECT_EQ(Queue().ShowPop(), nullptr);  // an empty queue shows nothing
    EXPECT_EQ(Queue().PopupCount(), 0);
    prmEngines::CreateNotification("first");
    prmEngines::CreateNotification("%d new tasks", {3});
    TNotificationItem::Create("third");
    EXPECT_EQ(Queue().Peek()->Text(), "first");
    for (const char* expected : {"first", "3 new tasks", "third"}) {
        SCOPED_TRACE(expected);
        TprmNotificationForm* popup = Queue().ShowPop();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->Item()->Text(), expected);
    }
    // Showing a popup does not close the earlier ones, so all three are open at once.
    EXPECT_EQ(Queue().PopupCount(), 3);
    EXPECT_EQ(Queue().ShowPop(), nullptr);
}

TEST_F(PrmEnginesNotifications, AFalseConditionQueuesNothing) {
    prmEngines::CreateNotification(false, "never");
    prmEngines::CreateNotification(false, "%s", {"never"});
    EXPECT_EQ(Queue().Count(), 0);
    prmEngines::CreateNotification(true, "%s!", {"yes"});
    ASSERT_EQ(Queue().Count(), 1);
    EXPECT_EQ(Queue().Pop()->Text(), "yes!");
}

TEST_F(PrmEnginesNotifications, WorkerThreadsRaiseThemSafely) {
    prmEngines::Notifications();  // made on the main thread, as the engine does at start-up
    constexpr int threads = 4, each = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < each; ++i) prmEngines::CreateNotification("%d:%d", {t, i});
        });
    // The count and the texts may be read only after the workers have finished.
    for (auto& worker : workers) worker.join();
    ASSERT_EQ(Queue().Count(), threads * each);
    std::vector<int> next(threads, 0);
    // Pop returns null on an empty queue, which ends the loop.
    while (auto item = Queue().Pop()) {
        // stoi stops at the colon, so 2:17 gives thread 2. Threads may interleave, but each one's
        // own numbers must come out in the order 0 to 49.
        const int t = std::stoi(item->Text());
        EXPECT_EQ(item->Text(), std::to_string(t) + ":" + std::to_string(next[size_t(t)]++));
    }
    EXPECT_EQ(next, std::vector<int>(threads, each));
}

TEST_F(PrmEnginesNotifications, FreeingTheQueueFreesItsItems) {
    {
        TprmNotifications queue;
        queue.Push(std::make_unique<TCountedItem>("a"));
        queue.Push(std::make_unique<TCountedItem>("b"));
        EXPECT_EQ(TCountedItem::Alive, 2);
        // Push takes the same lock, so this would hang if the lock could not be entered twice by
        // one thread.
        queue.Enter();
        queue.Push(std::make_unique<TCountedItem>("c"));  // the lock is the caller's own
        queue.Leave();
        // Pop passes ownership to a temporary that dies with this statement, leaving two of the
        // three items. The queue frees those at the end of the block.
        EXPECT_EQ(queue.Pop()->Text(), "a");  // freed at once, the caller's
        EXPECT_EQ(TCountedItem::Alive, 2);
    }
    EXPECT_EQ(TCountedItem::Alive, 0);
}

TEST_F(PrmEnginesNotifications, ThePopupSlidesInAboveTheTaskBar) {
    auto popup = rtl::New<TprmNotificationForm>(std::make_unique<TNotificationItem>("hello"), Screen1920);
    // It starts 5 pixels inside the right edge, 1920 - 5, and its top is 935, so it ends 5 pixels
    // above the task bar.
    EXPECT_EQ(popup->Left(), 1915);
    EXPECT_EQ(popup->Top(), 1080 - 100 - 40 - 5);
    EXPECT_EQ(popup->Width(), 480);
    EXPECT_EQ(popup->Height(), 100);
    EXPECT_EQ(popup->Timer(), TprmNotificationForm::SlideTimer);
    // Each tick moves it 30 pixels: 1915 - 15 * 30 = 1465. Its right edge is then at 1945, still
    // off the screen, so the slide goes on.
    for (int step = 1; step <= 15; ++step) popup->TimerTick();
    EXPECT_EQ(popup->Left(), 1465);
    EXPECT_EQ(popup->Timer(), TprmNotificationForm::SlideTimer);
    popup->TimerTick();  // the 16th step brings its right edge below 1920
    // The right edge is now 1435 + 480 = 1915. The slide timer gives way to the stay timer, whose
    // tick switches the timer off.
    EXPECT_EQ(popup->Left(), 1435);
    EXPECT_EQ(popup->Timer(), TprmNotificationForm::StayTimer);
    popup->TimerTick();
    EXPECT_EQ(popup->Timer(), 0);
    popup->TimerTick();
    EXPECT_EQ(popup->Left(), 1435);  // it stays
    EXPECT_FALSE(popup->Widget()->focusPolicy() & Qt::TabFocus);
}

TEST_F(PrmEnginesNotifications, PaintsTextAndCloseBox) {
    auto popup = rtl::New<TprmNotificationForm>(std::make_unique<TNotificationItem>("WWWW"), Screen1920);
    const QImage image = popup->Grab();
    const TRect client = popup->ClientRectInWindow();
    // The grab covers the whole window, so client coordinates are shifted by the client area's
    // origin.
    auto at = [&](Integer X, Integer Y) { return image.pixelColor(client.Left + X, client.Top + Y); };
    const Integer width = client.Width();
    const QColor steel(70, 130, 180);
    EXPECT_EQ(at(5, 50), steel);
    EXPECT_EQ(at(width - 60, 90), steel);
    int white = 0;
    // Stays 100 pixels clear of both sides, so the white close sign is not counted as text.
    // Smoothed edges are blends, so only pure white counts.
    for (Integer x = 100; x < width - 100; ++x)
        for (Integer y = 30; y < 70; ++y)
            if (at(x, y) == QColor(Qt::white)) ++white;
    EXPECT_GT(white, 20);  // the text, white, in the middle

    const TRect box = popup->CloseBoxRect();
    EXPECT_EQ(box.Right, width - 2);
    EXPECT_EQ(box.Top, 2);
    EXPECT_EQ(box.Width(), 20);
    EXPECT_EQ(box.Height(), 20);
    const QColor edge(203, 213, 225);
    EXPECT_EQ(at(box.Left, box.Top + 10), edge);
    // Right and Bottom lie just outside the box, so its last column and row are one less.
    EXPECT_EQ(at(box.Right - 1, box.Top + 10), edge);
    EXPECT_EQ(at(box.Left + 10, box.Bottom - 1), edge);
    EXPECT_EQ(at(box.Left - 1, box.Top + 10), steel);
    int signWhite = 0;
    // Skips the one-pixel frame and looks only at the inside.
    for (Integer x = box.Left + 1; x < box.Right - 1; ++x)
        for (Integer y = box.Top + 1; y < box.Bottom - 1; ++y)
            if (at(x, y) == QColor(Qt::white)) ++signWhite;
    EXPECT_GT(signWhite, 4);  // the close sign
}

TEST_F(PrmEnginesNotifications, OnlyTheCloseBoxClosesIt) {
    TNotificationItem::Create("closing");
    TprmNotificationForm* popup = Queue().ShowPop();
    ASSERT_NE(popup, nullptr);
    const TRect box = popup->CloseBoxRect();
    popup->MouseDown(mbLeft, {}, 20, 50);
    // One pixel left of the box, so it must count as a press on the body.
    popup->MouseDown(mbLeft, {}, box.Left - 1, box.Top + 5);
    // Closing frees the popup through the message loop, so pending messages run first; a wrongly
    // closed popup would show here.
    Application()->ProcessMessages();
    ASSERT_EQ(Queue().PopupCount(), 1);
    EXPECT_TRUE(popup->Widget()->isVisible());
    popup->MouseDown(mbLeft, {}, box.Left + 5, box.Top + 5);
    // The popup leaves the count at once, but is freed only when messages run, because its own
    // mouse handler is still active during the press. The pointer must not be used after that.
    EXPECT_EQ(Queue().PopupCount(), 0);
    Application()->ProcessMessages();  // freed with its item once the press is handled
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
