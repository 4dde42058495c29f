/*
 * Exercises the application object, forms and native controls inside a live Qt application,
 * sending key events straight to widgets and ending modal loops from timers or queued calls. The
 * application obtained from EnsureApplication outlives the single test, so tests that set its
 * exception handler or main form clear or restore it afterwards. Queued calls run when events are
 * processed, which is why messages are pumped before results are read. The form tests build
 * windows on the stack, parent controls to them and compare bounds, focus and modal results.
 */
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkModalLoops.h"
#include "platform/toolkit/tkStdCtrls.h"

#include "platform/rtl/rtlThreads.h"

#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST(tkForms, WorkersQueuedCallRunsOnTheMainThreadFromTheLoop) {
    TApplication& app = tkForms::EnsureApplication();
    std::atomic<bool> ran = false;
    std::thread::id ranOn;
    std::thread worker([&] {
        TThread::Queue([&] {
            ranOn = std::this_thread::get_id();
            // ranOn is a plain value written before the atomic flag is set, so a reader that sees
            // ran also sees the thread ID, even if the call ran on another thread.
            ran = true;
        });
    });
    // The worker ends before any event is processed, so the call has to outlive the thread that
    // queued it. Joining also ensures that it is queued before the wait begins.
    worker.join();
    // Only the event loop drains: the call is posted to it by the wake hook.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // processEvents returns once nothing is pending, so this polls. The deadline turns a lost
    // wake-up into a failure instead of a hang.
    while (!ran && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(rtl::IsMainThread());
    (void)app;
}

// An exception ends its own queued call but not the draining: the second call still runs. The
// handler gets an exception_ptr, which it has to rethrow to read the message.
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
    // The handler refers to the local message and the application outlives this test, so it is
    // cleared before message goes out of scope.
    app.OnException = nullptr;
    EXPECT_EQ(message, "boom");
    EXPECT_TRUE(after);
}

// EAbort ends the call that raised it without being passed to OnException, and the next queued
// call runs as usual.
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

// A new control takes its font from the application and a child follows its parent, until a
// control sets a font of its own and ParentFont turns false. A negative height is a pixel size:
// -15 becomes 15 pixels in Qt.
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

// Paints areas that single pixels can identify: a red 2 by 2 square at the client origin and blue
// over the whole window. The blue covers the client area too, so red survives only if the client
// is painted after the frame.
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
    // Insets of 3 at the left and right and 2 above and below leave 20 - 6 = 14 by 10 - 4 = 6 for
    // the client.
    EXPECT_EQ(control.ClientRect(), (TRect{0, 0, 14, 6}));
    const QImage image = control.Grab();
    // Client (0, 0) is window pixel (3, 2), so red covers (3, 2) to (4, 3). Pixel (5, 4) shows the
    // white client background, and (17, 8) lies just past the client's last pixel (16, 7), in the
    // frame.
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
        // The canvas may be made on the worker; the refusal is expected from the drawing call. It
        // is caught here because an exception leaving a thread function ends the process, and
        // raised needs no atomic since it is read after the join.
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

// --- forms, docking and the native controls

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

TEST(tkForms, AlignedChildrenDockInOrderAndAnchorsKeepDistances) {
    tkForms::EnsureApplication();
    TCustomForm form;
    form.SetBorderWidth(3);
    form.SetClientSize(300, 200);
    TPanel top, bottom, left, client, anchored;
    for (TPanel* p : {&top, &bottom, &left, &client, &anchored})
        p->SetParent(&form);
    // Docking keeps one dimension of these bounds and replaces the rest: top keeps its height of
    // 20, bottom its 30 and left its width of 40, and the client panel takes what remains.
    top.SetBounds(0, 0, 10, 20);
    top.SetAlign(alTop);
    bottom.SetBounds(0, 0, 10, 30);
    bottom.SetAlign(alBottom);
    left.SetBounds(0, 0, 40, 10);
    left.SetAlign(alLeft);
    client.SetAlign(alClient);
    anchored.SetBounds(250, 10, 40, 10);
    anchored.SetAnchors({akTop, akRight});
    // Window coordinates: the client area starts inside the 3-pixel border.
    EXPECT_EQ(form.ClientWidth(), 300);
    // With a border of 3, a 300 by 200 client runs from 3 to 303 across and 3 to 203 down. Bottom
    // therefore begins at 203 - 30 = 173, left lies between 23 and 173, and the client panel
    // begins at 3 + 40 = 43.
    EXPECT_EQ(top.BoundsRect(), (TRect{3, 3, 303, 23}));
    EXPECT_EQ(bottom.BoundsRect(), (TRect{3, 173, 303, 203}));
    EXPECT_EQ(left.BoundsRect(), (TRect{3, 23, 43, 173}));
    EXPECT_EQ(client.BoundsRect(), (TRect{43, 23, 303, 173}));
    // The form grows by 100, so the panel anchored at the right moves from 250 to 350. It keeps
    // its width of 40 because it is not anchored at the left as well.
    form.SetClientSize(400, 200);
    EXPECT_EQ(top.BoundsRect(), (TRect{3, 3, 403, 23}));
    EXPECT_EQ(anchored.BoundsRect(), (TRect{350, 10, 390, 20}));
}

// A side column docked before the rest runs the full height; the top and
// bottom children then span only what it leaves.
TEST(tkForms, AFullHeightSideDocksBeforeTheTopAndBottom) {
    tkForms::EnsureApplication();
    TCustomForm form;
    form.SetClientSize(300, 200);
    TPanel top, bottom, side;
    for (TPanel* p : {&top, &bottom, &side})
        p->SetParent(&form);
    top.SetBounds(0, 0, 10, 20);
    top.SetAlign(alTop);
    bottom.SetBounds(0, 0, 10, 30);
    bottom.SetAlign(alBottom);
    side.SetBounds(0, 0, 50, 10);
    side.SetAlign(alRight);
    EXPECT_EQ(side.BoundsRect(), (TRect{250, 20, 300, 170})) << "an ordinary side lies between top and bottom";
    // Full height changes the order of docking and not just this panel: the side takes x 250 to
    // 300 first, and top and bottom shrink from a width of 300 to 250.
    side.SetFullHeight(true);
    EXPECT_EQ(side.BoundsRect(), (TRect{250, 0, 300, 200}));
    EXPECT_EQ(top.BoundsRect(), (TRect{0, 0, 250, 20}));
    EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 170, 250, 200}));
}

TEST(tkForms, ModalFormEndsWithItsResultAndTheCloseBoxCancels) {
    tkForms::EnsureApplication();
    TCustomForm form;
    TButton ok, cancel;
    ok.SetParent(&form);
    ok.SetModalResult(mrOk);
    ok.SetDefault(true);
    cancel.SetParent(&form);
    cancel.SetModalResult(mrCancel);
    cancel.SetCancel(true);
    int clicks = 0;
    ok.OnClick = [&] { ++clicks; };
    struct TCase {
        std::function<void()> Act;
        Integer Result;
    } cases[] = {
        {[&] { ok.Button()->click(); }, mrOk},
        {[&] { form.Widget()->close(); }, mrCancel},
        {[&] {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(form.Widget(), &enter);
         },
         mrOk},
        {[&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(form.Widget(), &escape);
         },
         mrCancel},
        {[&] { form.SetModalResult(mrRetry); }, mrRetry},
    };
    for (const TCase& c : cases) {
        // ShowModal blocks in its own event loop, so the action is scheduled beforehand and fires
        // inside that loop. One form serves all the cases, so a result left from the previous case
        // must not end the next one.
        QTimer::singleShot(0, c.Act);
        EXPECT_EQ(form.ShowModal(), c.Result);
        EXPECT_FALSE(form.Visible());
        EXPECT_FALSE(form.Modal());
    }
    // Two cases click ok: the direct click, and Return, which goes to the default button.
    EXPECT_EQ(clicks, 2);
    // A form that is already visible cannot become modal; ShowModal throws instead of starting a
    // loop.
    form.Show();
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

// The window the user typed in is active again once a modal dialog over it
// closes, its edit focused: the next key reaches the edit, not nowhere.
TEST(tkForms, AClosedModalGivesTheActivationBackToTheWindowActiveBeforeIt) {
    TApplication& app = tkForms::EnsureApplication();
    TCustomForm owner, modal;
    TEdit edit;
    edit.SetParent(&owner);
    owner.Show();
    owner.BringToFront();
    // Activation and focus arrive as events, so messages are pumped after showing and again after
    // SetFocus before the starting state is asserted.
    app.ProcessMessages();
    edit.SetFocus();
    app.ProcessMessages();
    ASSERT_EQ(QApplication::activeWindow(), owner.Widget());
    QTimer::singleShot(0, [&] { modal.SetModalResult(mrOk); });
    EXPECT_EQ(modal.ShowModal(), mrOk);
    app.ProcessMessages();
    EXPECT_EQ(QApplication::activeWindow(), owner.Widget()) << "the owner is active again";
    // This has to be an ASSERT: the key below is sent to focusWidget(), and sendEvent needs a
    // receiver that is not null.
    ASSERT_EQ(QApplication::focusWidget(), edit.Widget()) << "its edit has the focus again";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(QApplication::focusWidget(), &key);
    EXPECT_EQ(edit.Text(), "a");
    owner.Hide();
    app.ProcessMessages();
}

TEST(tkForms, CloseActionFreeReleasesAnOwnedForm) {
    TApplication& app = tkForms::EnsureApplication();
    // The application takes ownership through the unique_ptr; the plain pointer is good only until
    // the form is released.
    TCustomForm* form = app.AddForm(std::make_unique<TCustomForm>());
    const int before = app.FormCount();
    form->OnClose = [](TCloseAction& Action) { Action = caFree; };
    form->Show();
    form->Close();
    // The application drops the form from its list within Close, before messages are processed, so
    // form is not used again from here. The pump afterwards runs whatever is still pending.
    EXPECT_EQ(app.FormCount(), before - 1);
    app.ProcessMessages();
}

TEST(tkForms, LabelFitsItsTextAndWrapsAtItsWidth) {
    tkForms::EnsureApplication();
    TLabel label;
    label.SetCaption("One line");
    const Integer oneLine = label.Height();
    EXPECT_GT(label.Width(), 0);
    label.SetWordWrap(true);
    label.SetBounds(0, 0, 60, label.Height());
    label.SetCaption("a rather long message that cannot fit in sixty pixels");
    EXPECT_LE(label.Width(), 60);
    // Exact sizes depend on the installed font, so only relations are checked: a width of at most
    // 60 and a height above that of two single lines.
    EXPECT_GT(label.Height(), 2 * oneLine);
}

namespace {
// Counts how often the form is asked. PreviewKeyDown leaves the key unhandled, and CloseQuery
// refuses the first time and agrees from the second, since ++Queries > 1 is false at 1 and true at
// 2.
class TPreviewForm : public TCustomForm {
public:
    TPreviewForm() { SetKeyPreview(true); }
    bool PreviewKeyDown(Word&, TShiftState) override {
        ++Previews;
        return false;
    }
    bool CloseQuery() override { return ++Queries > 1; }
    int Previews = 0;
    int Queries = 0;
};
} // namespace

namespace {
// Previews as the framework's forms do: a key it zeroes is handled.
class TZeroingPreviewForm : public TCustomForm {
public:
    TZeroingPreviewForm() { SetKeyPreview(true); }
    // A key that arrives as 0 already would be claimed too, although the preview did nothing with
    // it, and its character would be lost. The test below sends such keys.
    bool PreviewKeyDown(Word& Key, TShiftState) override { return Key == 0; }
};
} // namespace

TEST(tkForms, KeysWithoutAVirtualKeyReachTheFocusedEditPastAPreview) {
    tkForms::EnsureApplication();
    TZeroingPreviewForm form;
    TEdit edit;
    edit.SetParent(&form);
    form.Show();
    edit.SetFocus();
    // A generated password's "+", "/" and "=", an Arabic letter, and a letter.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    } keys[] = {{Qt::Key_Plus, Qt::ShiftModifier, "+"},
                {Qt::Key_Slash, Qt::NoModifier, "/"},
                {Qt::Key_Equal, Qt::NoModifier, "="},
                {0x0628, Qt::NoModifier, "\u0628"},
                {Qt::Key_A, Qt::NoModifier, "a"}};
    for (const auto& k : keys) {
        QKeyEvent key(QEvent::KeyPress, k.Key, k.Modifiers, QString::fromUtf8(k.Text));
        QApplication::sendEvent(edit.Widget(), &key);
        // A modifier sent with one key is let go before the next, so the Shift of the plus sign
        // does not count for the slash.
        kvtest::LetGoOfModifiers(k.Modifiers);
    }
    EXPECT_EQ(edit.Text(), "+/=\u0628a");
}

TEST(tkForms, AnUnhandledKeyIsPreviewedOnceAndAModalCloseAsksCloseQuery) {
    tkForms::EnsureApplication();
    TPreviewForm form;
    form.Show();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &key);
    EXPECT_EQ(form.Previews, 1);
    // ShowModal refuses a visible form, so it is hidden first.
    form.Hide();
    // The first result is refused by CloseQuery: the loop goes on to the second.
    TThread::Queue([&] {
        form.SetModalResult(mrOk);
        // The second result comes from a timer and not from the same call, so the loop first meets
        // mrOk and has it refused, then meets mrCancel and accepts it. That makes two queries.
        QTimer::singleShot(0, [&] { form.SetModalResult(mrCancel); });
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.Queries, 2);
}

// Nothing places windows offscreen or under a bare X server: a window shown
// for the first time at 0, 0 goes over its owner (the active form, else the
// main form) or, without one, to the middle of the screen; one placed by its
// program, or shown again after it moved, stays where it is.
TEST(tkForms, AWindowNobodyPlacedOpensCentredOnItsOwnerOrTheScreen) {
    TApplication& app = tkForms::EnsureApplication();
    // The main form influences which window counts as the owner, so the previous one is remembered
    // and put back at the end.
    TCustomForm* const previousMain = app.MainForm();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto centre = [](const TCustomForm& Form) { return Form.Widget()->geometry().center(); };
    // One pixel of tolerance, because the centre of an even size falls between two pixels and
    // QRect rounds it.
    const auto near = [](QPoint A, QPoint B) { return std::abs(A.x() - B.x()) <= 1 && std::abs(A.y() - B.y()) <= 1; };

    // No owner: the screen's middle.
    TCustomForm alone;
    alone.SetBounds(0, 0, 300, 200);
    app.SetMainForm(nullptr);
    alone.Show();
    EXPECT_TRUE(near(centre(alone), screen.center())) << centre(alone).x() << "," << centre(alone).y();
    alone.Hide();

    TCustomForm main;
    main.SetBounds(40, 30, 500, 360);
    app.SetMainForm(&main);
    main.Show();
    EXPECT_EQ(main.Widget()->geometry().topLeft(), QPoint(40, 30)) << "placed by its program";
    struct TCase {
        const char* Name;
        Integer Width, Height;
    } cases[] = {{"small dialog", 220, 120}, {"dialog as wide as its owner", 500, 90}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomForm dialog;
        dialog.SetBounds(0, 0, c.Width, c.Height);
        dialog.Show();
        EXPECT_EQ(dialog.Widget()->size(), QSize(c.Width, c.Height));
        EXPECT_TRUE(near(centre(dialog), centre(main))) << centre(dialog).x() << "," << centre(dialog).y() << " over "
                                                        << centre(main).x() << "," << centre(main).y();
        // Moved and shown again: it stays.
        dialog.Hide();
        dialog.SetBounds(5, 7, c.Width, c.Height);
        dialog.Show();
        EXPECT_EQ(dialog.Widget()->geometry().topLeft(), QPoint(5, 7));
    }

    // A modal dialog over the active one: centred on that one, never off the screen.
    TCustomForm owner;
    // The owner's centre lies 135 pixels left of the screen's right edge, so a dialog 400 wide
    // centred on it would reach about 65 pixels past that edge.
    owner.SetBounds(screen.right() - 260, 10, 250, 150);
    owner.Show();
    owner.BringToFront();
    app.ProcessMessages();
    TCustomForm modal;
    modal.SetBounds(0, 0, 400, 120);
    ASSERT_EQ(modal.OwnerForm(), &owner) << "the active form";
    QPoint shownAt;
    // The position has to be read while the modal loop runs and the dialog is shown; the result
    // set right after it ends the loop.
    QTimer::singleShot(0, [&] {
        shownAt = modal.Widget()->geometry().topLeft();
        modal.SetModalResult(mrOk);
    });
    EXPECT_EQ(modal.ShowModal(), mrOk);
    // Down, the dialog is centred: (150 - 120) / 2 puts it 15 below the owner's top. Across, it is
    // moved left until it fits; QRect::right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(shownAt.y(), owner.Widget()->geometry().top() + (150 - 120) / 2) << "over its owner";
    EXPECT_EQ(shownAt.x(), screen.right() + 1 - 400) << "inside the screen";
    owner.Hide();
    main.Hide();
    app.SetMainForm(previousMain);
}

// Tab walks the controls of a form, also those inside panels, and never
// stops on the form or on a panel.
TEST(tkForms, TabCyclesThroughTheControlsOnly) {
    tkForms::EnsureApplication();
    TCustomForm form;
    form.SetBounds(0, 0, 320, 200);
    // The form holds top, third and button, top holds first and inner, and inner holds second. Tab
    // has to enter a panel within a panel and come out again.
    TPanel top, inner;
    top.SetParent(&form);
    top.SetBounds(0, 0, 320, 100);
    TEdit first, second, third;
    first.SetParent(&top);
    first.SetBounds(10, 10, 100, 24);
    inner.SetParent(&top);
    inner.SetBounds(10, 40, 300, 50);
    second.SetParent(&inner);
    second.SetBounds(10, 10, 100, 24);
    third.SetParent(&form);
    third.SetBounds(10, 120, 100, 24);
    TButton button;
    button.SetParent(&form);
    button.SetBounds(10, 150, 100, 28);
    EXPECT_FALSE(form.TabStop());
    EXPECT_FALSE(top.TabStop());
    form.Show();
    form.Widget()->activateWindow();
    // activateWindow only asks the window system, whereas setActiveWindow makes Qt treat the form
    // as active, which focus depends on.
    QApplication::setActiveWindow(form.Widget());
    first.SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first.Widget());
    // The list runs past the last control to show the wrap from button to first. It ends on
    // second, where the walk back begins.
    const QWidget* stops[] = {second.Widget(), third.Widget(), button.Widget(), first.Widget(), second.Widget()};
    for (const QWidget* expected : stops) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // And back with Shift+Tab.
    const QWidget* back[] = {first.Widget(), button.Widget(), third.Widget()};
    for (const QWidget* expected : back) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the event is built that
        // way.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        kvtest::LetGoOfModifiers(Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // A click on a panel leaves the focus where it is.
    EXPECT_EQ(top.Widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.Widget()->focusPolicy(), Qt::NoFocus);
    form.Hide();
}

// A form that refuses to close while Keep is set.
class TKeepingForm : public TCustomForm {
public:
    bool Keep = false;

protected:
    bool CloseQuery() override { return !Keep; }
};

// The modal loops that run end one at a time, the innermost first, each as
// Cancel and after the loop inside it returned; then vDone hears that all
// ended. A form whose CloseQuery refuses stays, the loops around it go on,
// and vDone hears that one stayed.
TEST(tkForms, EndingTheModalLoopsCancelsEachInnermostFirst) {
    tkForms::EnsureApplication();
    struct TCase {
        const char* Name;
        bool InnerKeeps;
    } cases[] = {{"every dialog agrees", false}, {"the inner dialog keeps itself open", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> events;
        TCustomForm outer;
        TKeepingForm inner;
        inner.Keep = c.InnerKeeps;
        // The timers nest the loops: the first fires in the outer loop and stays there in
        // inner.ShowModal(), and the second fires in the inner loop, when both forms are modal.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                EXPECT_EQ(tkModalLoops::ModalForms(), (std::vector<TCustomForm*>{&outer, &inner}));
                // This runs inside the inner loop, so EndAll cannot wait here for the loops to
                // return; the outcome arrives through the callback.
                tkModalLoops::EndAll([&](bool Ended) {
                    events.push_back(Ended ? "all ended" : "one stayed");
                    // The test's own way out of the loops that stayed.
                    if (!Ended) {
                        // Keep is cleared before the results are set, as CloseQuery would
                        // otherwise refuse mrOk too.
                        inner.Keep = false;
                        inner.SetModalResult(mrOk);
                        outer.SetModalResult(mrOk);
                    }
                });
            });
            events.push_back("inner " + std::to_string(inner.ShowModal()));
        });
        events.push_back("outer " + std::to_string(outer.ShowModal()));
        // The last step runs from the event loop.
        for (int turn = 0; turn < 10 && events.size() < 3; ++turn)
            Application()->ProcessMessages();
        // If both agree, each loop returns 2 for mrCancel and the callback comes last. If the
        // inner form refuses, the callback comes first, because the loops return 1 for mrOk only
        // through the results it sets.
        const std::vector<std::string> expected =
            c.InnerKeeps ? std::vector<std::string>{"one stayed", "inner 1", "outer 1"}
                         : std::vector<std::string>{"inner 2", "outer 2", "all ended"};
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(tkModalLoops::ModalForms().empty());
    }
    // Without a modal loop vDone hears at once.
    bool ended = false;
    tkModalLoops::EndAll([&](bool Ended) { ended = Ended; });
    EXPECT_TRUE(ended);
}
