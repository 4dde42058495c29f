#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

TEST(tkForms, WorkersQueuedCallRunsOnTheMainThreadFromTheLoop) {
    TApplication& app = tkForms::EnsureApplication();
    std::atomic<bool> ran = false;
    std::thread::id ranOn;
    std::thread worker([&] {
        TThread::Queue([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    worker.join();
    // Only the event loop drains: the call is posted to it by the wake hook.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ran && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(rtl::IsMainThread());
    (void)app;
}

TEST(tkForms, QueuedCallThatRaisesGoesToOnException) {
    TApplication& app = tkForms::EnsureApplication();
    std::string message;
    app.OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            message = x.what();
        }
    };
    bool after = false;
    TThread::Queue([] { throw Exception("boom"); });
    TThread::Queue([&] { after = true; });
    app.ProcessMessages();
    app.OnException = nullptr;
    EXPECT_EQ(message, "boom");
    EXPECT_TRUE(after);
}

TEST(tkForms, AnAbortEndsItsCallSilently) {
    TApplication& app = tkForms::EnsureApplication();
    int reported = 0;
    app.OnException = [&](std::exception_ptr) { ++reported; };
    bool after = false;
    TThread::Queue([] { throw EAbort("Operation aborted"); });
    TThread::Queue([&] { after = true; });
    app.ProcessMessages();
    app.OnException = nullptr;
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(after);
}

TEST(tkForms, NewControlTakesTheApplicationFont) {
    TApplication& app = tkForms::EnsureApplication();
    app.Font().SetName("Noto Sans");
    app.Font().SetHeight(-15);
    TCustomControl control;
    EXPECT_EQ(control.Font().Name(), "Noto Sans");
    EXPECT_EQ(control.Font().Height(), -15);
    EXPECT_EQ(control.Widget()->font().pixelSize(), 15);
    TCustomControl child;
    child.SetParent(&control);
    EXPECT_EQ(child.Font().Height(), -15);
    control.Font().SetHeight(-20);
    EXPECT_FALSE(control.ParentFont());
    app.Font().SetHeight(-11);
}

namespace {

class TBoxControl : public TCustomControl {
public:
    void Paint() override {
        Canvas()->Brush().SetColor(clRed);
        Canvas()->FillRect({0, 0, 2, 2});
    }

protected:
    void PaintNC(TCanvas& Window) override {
        Window.Brush().SetColor(clBlue);
        Window.FillRect({0, 0, Width(), Height()});
    }
};

} // namespace

TEST(tkForms, CustomControlPaintsFrameThenInsetClient) {
    tkForms::EnsureApplication();
    TBoxControl control;
    control.SetName("Box1");
    control.SetColor(clWhite);
    control.SetBounds(0, 0, 20, 10);
    control.SetNCInsets({3, 2, 3, 2});
    EXPECT_EQ(control.Widget()->objectName().toStdString(), "Box1");
    EXPECT_EQ(control.ClientRect(), (TRect{0, 0, 14, 6}));
    const QImage image = control.Grab();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 4), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(17, 8), qRgb(0, 0, 255));
}

TEST(tkForms, OnlyTheMainThreadPaintsAWindow) {
    tkForms::EnsureApplication();
    TCustomControl control;
    control.SetBounds(0, 0, 10, 10);
    bool raised = false;
    std::thread worker([&] {
        TCanvas canvas(control.Widget());
        try {
            canvas.FillRect({0, 0, 5, 5});
        } catch (const Exception&) {
            raised = true;
        }
    });
    worker.join();
    EXPECT_TRUE(raised);
}
