/*
 * Opens modal message boxes through the prmEngines Msg functions and answers them from inside,
 * then checks the status window that ShowStatus, AppendStatus and HideStatus share. A Msg call
 * blocks until its dialog ends, so each test first stores a handler with OnNextDialog; the handler
 * runs in the dialog's own event loop, reads the form, and clicks, closes or sets a modal result.
 * What it read goes into locals of the test and is checked after the call returns. The box, the
 * reading direction, the sound backend and the cursor outlive one test, so they are put back.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkSound.h"

#include "testing/kvKeyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

// Holds the one strong reference to the box under test. The boxer keeps only a weak one, so
// without this member the box would be gone before the first dialog.
class PrmEnginesDialogs : public ::testing::Test {
protected:
    // The application has to exist before any widget is made. The box is then registered by hand,
    // so a box left from elsewhere can't stand in for the one that carries the hook.
    void SetUp() override {
        tkForms::EnsureApplication();
        Box = TMsgBox::Create();
        prmClasses::MsgBox()->SetMsgBoxer(Box);
    }
    // The reading direction belongs to the application, not to the box, so a right-to-left test
    // would otherwise mirror the layouts of the tests after it.
    void TearDown() override {
        Box.reset();
        Application()->SetBiDiMode(bdLeftToRight);
        prmEngines::Finalize();
    }

    // Runs Act on the next dialog once its modal loop runs.
    void OnNextDialog(std::function<void(TMsgForm&)> Act) {
        Box->OnDialogCreated = [this, Act](TMsgForm* Form) {
            Box->OnDialogCreated = nullptr;
            // A zero timer fires only when an event loop runs, which here is the loop of the
            // blocking Msg call. The hook must therefore be set before that call, and one hook
            // serves one dialog. Act often holds references to the test's locals, so the dialog
            // has to open within the same scope.
            QTimer::singleShot(0, [Form, Act] { Act(*Form); });
        };
    }

    // Looks among the direct children of ButtonPanel and gives null for an unknown name or for a
    // control that is no TButton. The tests use the result unchecked, so the name has to exist in
    // the dialog that was asked for.
    static TButton* ButtonNamed(TMsgForm& Form, const std::string& Name) {
        for (int i = 0; i < Form.ButtonPanel->ControlCount(); ++i)
            if (Form.ButtonPanel->Controls(i)->Name() == Name)
                return dynamic_cast<TButton*>(Form.ButtonPanel->Controls(i));
        return nullptr;
    }

    std::shared_ptr<TMsgBox> Box;
};

// The fixture's box is unregistered first, as a registered one would keep its place. The second
// box doesn't replace the first, nor does it move up when the first is freed. With no box left,
// MsgYes shows nothing and answers yes.
TEST_F(PrmEnginesDialogs, TheFirstBoxMadeBecomesTheImplementation) {
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    std::shared_ptr<TMsgBox> first = TMsgBox::Create();
    std::shared_ptr<TMsgBox> second = TMsgBox::Create();
    EXPECT_EQ(prmClasses::MsgBox()->MsgBoxer(), first);
    EXPECT_EQ(first->MinButtonWidth(), 100);
    first.reset(); // held weakly: the boxer drops it
    EXPECT_EQ(prmClasses::MsgBox()->MsgBoxer(), nullptr);
    EXPECT_TRUE(prmEngines::MsgYes("No screen: the default answer"));
}

// MsgNo is true when the answer is No, so clicking Button2 makes it true. Each button is 100 wide
// with 3 pixels before it: the first spans 3 to 103, the second starts at 103 + 3 = 106 and ends
// at 206.
TEST_F(PrmEnginesDialogs, YesNoDialogIsAtLeastItsButtonsWide) {
    TRect first, second;
    Integer clientWidth = 0;
    std::string defaultButton;
    OnNextDialog([&](TMsgForm& Form) {
        clientWidth = Form.ClientWidth();
        first = ButtonNamed(Form, "Button1")->BoundsRect();
        second = ButtonNamed(Form, "Button2")->BoundsRect();
        defaultButton = Form.DefaultButton()->Caption();
        EXPECT_EQ(ButtonNamed(Form, "Button1")->Caption(), "Yes");
        // The default result is the answer the dialog starts with; for MsgNo it is No, in step
        // with the default button checked below.
        EXPECT_EQ(Form.DefaultModalResult, mrNo);
        ButtonNamed(Form, "Button2")->Click();
    });
    EXPECT_TRUE(prmEngines::MsgNo("Delete the row?"));
    EXPECT_GE(clientWidth, 205);
    EXPECT_EQ(first, (TRect{3, 3, 103, 31}));
    EXPECT_EQ(second, (TRect{106, 3, 206, 31}));
    EXPECT_EQ(defaultButton, "No");
}

// Same two buttons as in the left-to-right test, with their places swapped. The direction is set
// before the dialog opens, because the layout is read as soon as the loop runs.
TEST_F(PrmEnginesDialogs, ButtonsAreMirroredRightToLeft) {
    Application()->SetBiDiMode(bdRightToLeft);
    TRect first, second;
    TAlign imageAlign = alNone;
    OnNextDialog([&](TMsgForm& Form) {
        first = ButtonNamed(Form, "Button1")->BoundsRect();
        second = ButtonNamed(Form, "Button2")->BoundsRect();
        imageAlign = Form.Image->Align();
        Form.SetModalResult(mrYes);
    });
    EXPECT_TRUE(prmEngines::MsgYes("Save?"));
    // Within the inner panel of 206 pixels: left := width - right.
    EXPECT_EQ(first, (TRect{103, 3, 203, 31}));
    // Worked through: the second button was at 106 to 206, so its left is 206 - 206 = 0 and its
    // right 206 - 106 = 100. The first turns from 3 to 103 into 103 to 203.
    EXPECT_EQ(second, (TRect{0, 3, 100, 31}));
    EXPECT_EQ(imageAlign, alRight);
}

// Closing the window picks no button, yet each call must still give an answer. It counts as a no
// for MsgNo and MsgYes and as a cancel for MsgCancel. The hook is set again before each call,
// since it clears itself.
TEST_F(PrmEnginesDialogs, TheCloseBoxAnswersCancel) {
    const auto closeBox = [](TMsgForm& Form) { Form.Widget()->close(); };
    OnNextDialog(closeBox);
    EXPECT_TRUE(prmEngines::MsgNo("Leave?"));
    OnNextDialog(closeBox);
    EXPECT_FALSE(prmEngines::MsgYes("Leave?"));
    OnNextDialog(closeBox);
    EXPECT_TRUE(prmEngines::MsgCancel("Leave?"));
    OnNextDialog(closeBox);
    // There is no Cancel button here, and still the result is mrCancel, not the default Retry nor
    // Abort. Callers of MsgCustom must expect a result outside the buttons they passed.
    EXPECT_EQ(prmEngines::MsgCustom("Pick", {mcAbort, mcRetry, mcIgnore}, mcRetry, mcAbort, msgkWarning), mrCancel);
}

// Runs one dialog for each kind and compares the picture with the icon of the current Qt style, so
// the test holds under any style. Normal and information share one icon.
TEST_F(PrmEnginesDialogs, IconFollowsTheKind) {
    struct TCase {
        TMsgKind Kind;
        QStyle::StandardPixmap Pixmap;
    } cases[] = {{msgkNormal, QStyle::SP_MessageBoxInformation},
                 {msgkInformation, QStyle::SP_MessageBoxInformation},
                 {msgkWarning, QStyle::SP_MessageBoxWarning},
                 {msgkError, QStyle::SP_MessageBoxCritical},
                 {msgkConfirmation, QStyle::SP_MessageBoxQuestion}};
    for (const TCase& c : cases) {
        // Names the kind in a failure message, as the same expectations run for each case.
        SCOPED_TRACE(c.Kind);
        QImage shown;
        OnNextDialog([&](TMsgForm& Form) {
            shown = Form.Image->Picture().Image();
            EXPECT_EQ(Form.Image->Name(), "Image");
            // The control is 12 pixels wider than its picture: a 32 pixel icon gives a width of
            // 44.
            EXPECT_EQ(Form.Image->Width(), shown.width() + 12);
            Form.SetModalResult(mrOk);
        });
        prmEngines::MsgCustom("Note", {mcOK}, mcOK, mcOK, c.Kind);
        // Fetched at the same 32 by 32 size that the dialog is expected to use; QImage compares
        // size and pixels, so another size would fail.
        const QImage expected = QApplication::style()->standardIcon(c.Pixmap).pixmap(32, 32).toImage();
        EXPECT_EQ(shown, expected);
    }
    // The status kind has no icon at all, so it is asked for directly and not through a dialog.
    EXPECT_TRUE(TMsgBox::KindIcon(msgkStatus).Empty());
}

// The text goes in and out through the reference. Cancel makes MsgInput return false but still
// overwrites the caller's value, here "draft" with "typed", so a caller that wants its old text
// back must keep a copy.
TEST_F(PrmEnginesDialogs, InputDialogFocusesItsEditAndCancelStillHandsTheText) {
    Integer clientWidth = 0;
    bool editFocused = false;
    OnNextDialog([&](TMsgForm& Form) {
        clientWidth = Form.ClientWidth();
        // Asks the window for its focus child, which doesn't depend on the window being the active
        // one on the desktop.
        editFocused = Form.Widget()->focusWidget() == Form.TextBox->Widget();
        EXPECT_EQ(Form.TextBox->Text(), "draft");
        Form.TextBox->SetText("typed");
        ButtonNamed(Form, "Button2")->Click(); // Cancel
    });
    std::string value = "draft";
    EXPECT_FALSE(prmEngines::MsgInput(value, "Name?"));
    EXPECT_EQ(value, "typed");
    EXPECT_GE(clientWidth, 400);
    EXPECT_TRUE(editFocused);
}

// Unlike MsgInput, the password box drops what was typed on Cancel and returns an empty string.
// The same text confirmed with Button1 comes back whole, which shows that the button, not the
// masking, makes the difference.
TEST_F(PrmEnginesDialogs, PasswordIsMaskedAndCancelGivesNothing) {
    OnNextDialog([&](TMsgForm& Form) {
        EXPECT_EQ(Form.TextBox->LineEdit()->echoMode(), QLineEdit::Password);
        Form.TextBox->SetText("secret");
        ButtonNamed(Form, "Button2")->Click();
    });
    EXPECT_EQ(prmEngines::MsgPassword("Password?"), "");
    OnNextDialog([&](TMsgForm& Form) {
        Form.TextBox->SetText("secret");
        ButtonNamed(Form, "Button1")->Click();
    });
    EXPECT_EQ(prmEngines::MsgPassword("Password?"), "secret");
}

// A timeout of 3 gives three ticks, one per 1000 milliseconds. The handler calls TimerTick itself
// so that the test needn't wait for them.
TEST_F(PrmEnginesDialogs, TimeoutCountsDownAndAnswersTheDefault) {
    std::vector<std::string> shown;
    bool running = false;
    Cardinal interval = 0;
    OnNextDialog([&](TMsgForm& Form) {
        running = Form.Timer->Running();
        interval = Form.Timer->Interval();
        for (int tick = 0; tick < 3; ++tick) {
            Form.TimerTick();
            // The caption is read after each tick: the first tick shows the full 3, not 2, and the
            // third shows 1.
            shown.push_back(Form.TimerPanel->Caption());
        }
    });
    // The handler sets no modal result, so the answer can come only from the countdown. It is the
    // default, mcNo, and not the mcYes passed after it.
    const Integer answer = prmClasses::MsgBox()->MsgCustom("Closing soon", {mcYes, mcNo}, mcNo, mcYes, msgkWarning, 3);
    EXPECT_EQ(answer, mrNo);
    EXPECT_TRUE(running);
    EXPECT_EQ(interval, 1000u);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
}

// Starts on Button1, goes right to Button2 and left back to Button1. The keys go to whichever
// widget has the focus at that moment, as real key presses would.
TEST_F(PrmEnginesDialogs, ArrowKeysWalkTheButtons) {
    std::vector<std::string> focused;
    OnNextDialog([&](TMsgForm& Form) {
        const auto press = [&](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
            QKeyEvent event(QEvent::KeyPress, Key, Modifiers);
            QApplication::sendEvent(Form.Widget()->focusWidget(), &event);
            kvtest::LetGoOfModifiers(Modifiers);
            // The focus is read again after the event, because the key may have moved it; the
            // widget's object name is the button's Name.
            focused.push_back(Form.Widget()->focusWidget()->objectName().toStdString());
        };
        ButtonNamed(Form, "Button1")->SetFocus();
        press(Qt::Key_Right, Qt::NoModifier);
        press(Qt::Key_Left, Qt::NoModifier);
        // The arrows only move the focus and answer nothing, so the dialog has to be ended here or
        // MsgYes would not return.
        Form.SetModalResult(mrNo);
    });
    prmEngines::MsgYes("Go on?");
    EXPECT_EQ(focused, (std::vector<std::string>{"Button2", "Button1"}));
}

TEST_F(PrmEnginesDialogs, CtrlCCopiesTheMessage) {
    OnNextDialog([&](TMsgForm& Form) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
        // Falls back to the window itself when no child has the focus, since sendEvent needs a
        // receiver.
        QWidget* target = Form.Widget()->focusWidget() ? Form.Widget()->focusWidget() : Form.Widget();
        QApplication::sendEvent(target, &press);
        kvtest::LetGoOfModifiers(Qt::ControlModifier);
        Form.SetModalResult(mrOk);
    });
    prmEngines::MsgInformation("Copy me");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Copy me");
}

TEST_F(PrmEnginesDialogs, ErrorDialogPlaysTheErrorCue) {
    const std::string folder = prmEngines::Core()->AppPath() + "sounds/";
    std::filesystem::create_directories(folder);
    const std::string cue = folder + "error.wav";
    const bool made = !std::filesystem::exists(cue);
    if (made) std::ofstream(cue) << "RIFF";
    auto* recorder = new TRecordingSoundBackend();
    // The backend is owned by tkSound from here on. The raw pointer is for reading what was
    // started, and only until the previous backend is put back.
    std::unique_ptr<TSoundBackend> previous = tkSound::SetBackend(std::unique_ptr<TSoundBackend>(recorder));
    OnNextDialog([](TMsgForm& Form) { Form.SetModalResult(mrOk); });
    EXPECT_TRUE(prmEngines::MsgError("Broken"));
    ASSERT_EQ(recorder->Started().size(), 1u);
    EXPECT_NE(recorder->Started()[0].find("error.wav"), std::string::npos);
    OnNextDialog([](TMsgForm& Form) { Form.SetModalResult(mrOk); });
    // Ends the error cue first. While a sound is still playing another one isn't started, so
    // without this the unchanged count would prove nothing about MsgInformation.
    recorder->Finish();
    prmEngines::MsgInformation("Fine");
    EXPECT_EQ(recorder->Started().size(), 1u); // only errors sound
    tkSound::SetBackend(std::move(previous));
    if (made) std::filesystem::remove(cue);
}

// The control given as the second argument gets the focus once the dialog has closed. The form is
// never shown, but its focus child is recorded all the same.
TEST_F(PrmEnginesDialogs, ErrorHandsTheFocusToTheControlAfterwards) {
    TCustomForm form;
    TEdit edit;
    edit.SetParent(&form);
    OnNextDialog([](TMsgForm& Form) { Form.SetModalResult(mrOk); });
    EXPECT_TRUE(prmEngines::MsgError("Amount is missing", &edit));
    EXPECT_EQ(form.Widget()->focusWidget(), edit.Widget());
}

// --- the status window

TEST_F(PrmEnginesDialogs, StatusShowsTheLastUpdatedSender) {
    // Each sender has a text of its own, and the window shows one of them. A second form is opened
    // so that the test can see it disabled while the status is up and enabled again afterwards.
    TCustomForm other;
    other.Show();
    // Set beforehand so that there is an override cursor to take away and to bring back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TObject first, second, stranger;
    prmEngines::ShowStatus("Loading items", &first);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the default cursor meanwhile
    ASSERT_NE(Box->StatusForm(), nullptr);
    TMsgForm* status = Box->StatusForm();
    EXPECT_TRUE(status->Visible());
    EXPECT_FALSE(other.Enabled());
    EXPECT_EQ(status->Msg(), "Loading items");
    prmEngines::ShowStatus("Posting", &second);
    EXPECT_EQ(status->Msg(), "Posting");
    // The text is added to the first sender's entry without bringing it to the front. It shows up
    // below, once the second sender has gone: "Loading items" + " 40%".
    prmEngines::AppendStatus(" 40%", &first);
    EXPECT_EQ(status->Msg(), "Posting"); // the first is not the one shown
    prmEngines::HideStatus(&second);
    EXPECT_EQ(status->Msg(), "Loading items 40%");
    // Hiding for a sender that never showed anything changes nothing: the same window stays with
    // the same text.
    prmEngines::HideStatus(&stranger);
    EXPECT_EQ(Box->StatusForm(), status);
    EXPECT_EQ(status->Msg(), "Loading items 40%");
    // The last sender leaving takes the window with it; the other form and the wait cursor return
    // together.
    prmEngines::HideStatus(&first);
    EXPECT_EQ(Box->StatusForm(), nullptr);
    EXPECT_TRUE(other.Enabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Undoes the test's own override, as Qt keeps these cursors on a stack for the whole
    // application.
    QApplication::restoreOverrideCursor();
}

// Written with try and catch because the message is checked as well as the type. Appending never
// creates the window; a ShowStatus has to come first.
TEST_F(PrmEnginesDialogs, AppendWithoutAStatusWindowRaises) {
    TObject sender;
    try {
        prmEngines::AppendStatus("more", &sender);
        FAIL() << "no exception";
    } catch (const EprmException& e) {
        EXPECT_STREQ(e.what(), "No Status form exists");
    }
}

// Shown and hidden without a sender, so both calls fall back on the same default one. There is
// neither an icon nor a button bar: the user has nothing to press, and the window goes with
// HideStatus.
TEST_F(PrmEnginesDialogs, StatusWindowIsLaidOutLikeANote) {
    prmEngines::ShowStatus("Working");
    TMsgForm* status = Box->StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Color(), TColor(0xC0DCC0));
    EXPECT_EQ(status->LabelMsg->Alignment(), taCenter);
    EXPECT_GE(status->ClientHeight(), 140);
    EXPECT_EQ(status->Image, nullptr);
    EXPECT_EQ(status->ButtonBar, nullptr);
    EXPECT_EQ(status->Shift(), 0); // shown once
    prmEngines::HideStatus();
    EXPECT_EQ(Box->StatusForm(), nullptr);
}

} // namespace
