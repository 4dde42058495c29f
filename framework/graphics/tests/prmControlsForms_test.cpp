/*
 * Tests controls together with their partners: an edit with its drop-down, forms with their
 * children, and sounds with an exchangeable backend. The edit passes keys and new values to the
 * drop-down through IDroopyControl, and an accepted CloseUp writes the selection back. A helper
 * struct opens real windows and waits for the focus to settle; the checks that need a window
 * system run in a second process under Xvfb. The sound tests replace the current backend and must
 * put the former one back afterwards.
 */
#include "framework/graphics/prmControls.h"

#include "platform/toolkit/tkSound.h"

#include "testing/kvXvfb.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QMouseEvent>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

namespace {

// These codes are handed to KeyDown directly, so no Qt key event is involved.
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_RETURN = 0x0D;

// The edit and its drop-down refer to each other, so one has to be declared ahead. The drop-down's
// methods that use the edit's members are defined after both classes for the same reason.
class TTestEdit;

// A drop-down list of numbers that follows and feeds an edit.
class TTestDropDown : public TprmCustomControl, public IDroopyControl {
public:
    // Not owned. Release sets it to null, after which the drop-down can outlive its edit.
    TTestEdit* Edit = nullptr;
    Integer Selected = 0;
    bool* Freed = nullptr;

    ~TTestDropDown() override {
        if (Freed) *Freed = true;
    }

    void DropperKeyDown(Word& Key, TShiftState) override {
        if (Key == VK_DOWN) {
            ++Selected;
            // Zero marks the key as used up, so the edit, which looks at the key afterwards, does
            // not act on it as well.
            Key = 0;
        }
    }
    bool DropperMouseWheel(Integer WheelDelta, TShiftState, TPoint) override {
        // One step per 120 units of wheel movement, with a positive delta going back: 240 turns a
        // selection of 7 into 5.
        Selected -= WheelDelta / 120;
        return true;
    }
    // Holds for the drop-down itself and for controls placed in it, but not for the edit that
    // opened it.
    bool IsDropped(const TControl* Control) override { return tkControls::IsWithin(Control, this); }
    void CloseUp(bool Accept) override;
    void Release() override;
    void DropperChanged() override;
    // The interface is answered by the control base. The class name in front is needed here and in
    // GetSize, since the plain name would call the same method again without end.
    QWidget* GetHandle() const override { return TprmCustomControl::GetHandle(); }
    TSize GetSize() const override { return TprmCustomControl::GetSize(); }

    int Presses = 0;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        ++Presses;
        TprmCustomControl::MouseDown(Button, Shift, X, Y);
    }

protected:
    bool IsPopup() const override { return true; }
};

// An edit holding a number that opens the drop-down.
class TTestEdit : public TprmCustomControl {
public:
    Integer Value = 0;
    // Set by DropDown and cleared by the drop-down's Release. It does not own the object, so it
    // stays usable when a test moves Owned elsewhere.
    IDroopyControl* Dropper = nullptr;
    std::unique_ptr<TTestDropDown> Owned;

    ~TTestEdit() override {
        // The destructor body runs before the members are destroyed, so the drop-down still exists
        // here even when this edit owns it.
        if (Dropper) Dropper->Release();
    }
    void DropDown() {
        Owned = rtl::New<TTestDropDown>();
        Owned->Edit = this;
        Owned->SetBounds(0, 0, 120, 80);
        Dropper = Owned.get();
        // Fetches the edit's value before the window appears, so the list never shows a stale
        // selection.
        Dropper->DropperChanged();
        // The point just under the edit's lower left corner, turned into screen coordinates
        // because the drop-down is a window of its own.
        const QPoint below = Widget()->mapToGlobal(QPoint(0, Height()));
        Owned->ShowDropDown(below.x(), below.y());
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        // The drop-down sees the key first. A down key comes back as 0 and ends there; a return
        // key comes back unchanged and accepts the selection.
        if (Dropper) Dropper->DropperKeyDown(Key, Shift);
        if (Key == VK_RETURN && Dropper) Dropper->CloseUp(true);
    }
    void SetValue(Integer V) {
        Value = V;
        if (Dropper) Dropper->DropperChanged();
    }
};

void TTestDropDown::CloseUp(bool Accept) {
    // Writes the field and not SetValue, so the drop-down is not notified of its own choice.
    // Without Accept, or after Release, the window just closes.
    if (Accept && Edit) Edit->Value = Selected;
    CloseDropDown();
}

void TTestDropDown::Release() {
    // Both links are cut before closing, so nothing can be written back to an edit that is being
    // destroyed. The drop-down must still be linked to an edit when this is called.
    Edit->Dropper = nullptr;
    Edit = nullptr;
    CloseDropDown();
}

void TTestDropDown::DropperChanged() {
    Selected = Edit ? Edit->Value : 0;
}

void SendMouse(QWidget* W, QEvent::Type Type, int X, int Y) {
    const QPointF local(X, Y);
    QMouseEvent e(Type, local, W->mapToGlobal(local), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // The event goes to the given widget directly, whatever window lies on top of it on the
    // screen.
    QApplication::sendEvent(W, &e);
}

class TTestForm : public TprmCustomForm {
public:
    std::vector<std::string> Steps;

protected:
    void DoBeforeChangeScale(Integer M, Integer D, bool DpiChange) override {
        // The width is recorded as it is at this moment, which is how the scaling test can tell
        // that the hook ran before the resize.
        Steps.push_back("before " + std::to_string(M) + "/" + std::to_string(D) + (DpiChange ? " dpi" : "") +
                        " width " + std::to_string(Width()));
    }
};

} // namespace

namespace {

// A shown form with a focused edit whose drop-down is open and clicked.
struct TDroppedForm {
    // Members are initialized in the order of declaration, so the application exists before the
    // form is built.
    TApplication& App = tkForms::EnsureApplication();
    TTestForm Form;
    // Declared after the form and therefore destroyed before it, so the child control goes before
    // its parent.
    std::unique_ptr<TTestEdit> Edit;
    QWidget* FocusBefore = nullptr;
    QWidget* ActiveBefore = nullptr;
    QWidget* Popup = nullptr;

    TDroppedForm() {
        Form.SetBounds(100, 100, 300, 200);
        Edit = rtl::New<TTestEdit>();
        Edit->SetParent(&Form);
        Edit->SetBounds(10, 10, 150, 24);
        Form.Show();
        // An X server refuses to activate a window it has not mapped yet:
        // wait for the window to be shown, and ask again until it is active.
        WaitFor([this] { return Form.Widget()->windowHandle() && Form.Widget()->windowHandle()->isExposed(); });
        // Focus can still move while the server settles: go on once the
        // form has been active with the edit focused on three checks running.
        int steady = 0;
        WaitFor([this, &steady] {
            if (QApplication::activeWindow() == Form.Widget() && QApplication::focusWidget() == Edit->Widget())
                return ++steady >= 3;
            // A single miss starts the count again. Three good checks running have two pauses of
            // 20 ms between them, so the state has held for at least 40 ms.
            steady = 0;
            if (QApplication::activeWindow() != Form.Widget()) Form.Widget()->activateWindow();
            Edit->SetFocus();
            return false;
        });
        // Recorded after the focus has settled and before the drop-down opens, so that later
        // changes can be put down to the drop-down or the click.
        FocusBefore = QApplication::focusWidget();
        ActiveBefore = QApplication::activeWindow();
        Edit->DropDown();
        Popup = Edit->Owned->GetHandle();
        WaitFor([this] { return Popup->isVisible(); });
        // Five pixels inside the client area keeps the click off the frame, where it would not
        // count as a press on the content.
        const TRect client = Edit->Owned->ClientRectInWindow();
        SendMouse(Popup, QEvent::MouseButtonPress, client.Left + 5, client.Top + 5);
        SendMouse(Popup, QEvent::MouseButtonRelease, client.Left + 5, client.Top + 5);
        // Handles what the click may have queued, such as a focus change, before a test looks at
        // the result.
        App.ProcessMessages();
    }
    // Lets the window system answer (an X server answers asynchronously).
    // Up to 5 s; processEvents returns at once when nothing is pending, so
    // each round also sleeps.
    template <typename F> static void WaitFor(F Done) {
        // Running out of rounds is not reported to the caller, so the tests check the awaited
        // state themselves.
        for (int i = 0; i < 250 && !Done(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

} // namespace

TEST(prmControlsForms, DropDownIsAFramelessToolWindowShownWithoutActivation) {
    TDroppedForm f;
    ASSERT_TRUE(f.Popup->isVisible());
    EXPECT_TRUE(f.Popup->isWindow());
    EXPECT_EQ(f.Popup->windowType(), Qt::Tool);
    EXPECT_TRUE(f.Popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.Popup->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(f.Popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.Popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(f.Popup->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f.Edit->Owned->GetSize(), (TSize{120, 80}));
    EXPECT_EQ(f.FocusBefore, f.Edit->Widget());
    // The click reached the drop-down, which did not take the focus.
    EXPECT_EQ(f.Edit->Owned->Presses, 1);
    EXPECT_NE(QApplication::focusWidget(), f.Popup);
    EXPECT_FALSE(f.Popup->hasFocus());
}

// What only a window system shows: run under an X server (see the next test).
TEST(prmControlsFormsOnX, DropDownTakesNeitherFocusNorActivation) {
    // The platform name is only known once the application exists, so this has to come before the
    // check below.
    tkForms::EnsureApplication();
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by prmControlsForms.FocusAndActivationUnderXvfb)";
    TDroppedForm f;
    // The waiting may have given up. If the form had never been active, the comparisons after this
    // would prove nothing.
    ASSERT_EQ(f.ActiveBefore, f.Form.Widget());
    EXPECT_EQ(QApplication::activeWindow(), f.Form.Widget());
    EXPECT_EQ(QApplication::focusWidget(), f.Edit->Widget());
    EXPECT_EQ(f.Edit->Owned->Presses, 1);
}

TEST(prmControlsForms, FocusAndActivationUnderXvfb) {
    if (!kvtest::HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    // Starts with a failing value, so a run that never sets it cannot pass for a success.
    int status = -1;
    const std::string output =
        kvtest::RunSelfUnderXvfb("prmControlsFormsOnX.DropDownTakesNeitherFocusNorActivation", status);
    EXPECT_EQ(status, 0) << output;
    // An exit status of 0 is not enough: GoogleTest also returns it when the filter matches no
    // test or when the test skips itself. The output must therefore show one passed test and no
    // skipped one.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

TEST(prmControlsForms, EditTalksToItsDropDownThroughTheInterface) {
    tkForms::EnsureApplication();
    auto edit = rtl::New<TTestEdit>();
    edit->SetValue(4);
    edit->DropDown();
    TTestDropDown* drop = edit->Owned.get();
    EXPECT_EQ(drop->Selected, 4);
    // With the drop-down open, SetValue forwards the change. From 6 the down key then leads to 7,
    // two wheel steps lead back to 5, and the return key stores 5 in the edit.
    edit->SetValue(6);
    EXPECT_EQ(drop->Selected, 6);

    Word key = VK_DOWN;
    edit->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(drop->Selected, 7);
    EXPECT_TRUE(edit->Dropper->DropperMouseWheel(240, {}, {}));
    EXPECT_EQ(drop->Selected, 5);

    auto child = rtl::New<TTestEdit>();
    child->SetParent(drop);
    EXPECT_TRUE(edit->Dropper->IsDropped(drop));
    EXPECT_TRUE(edit->Dropper->IsDropped(child.get()));
    EXPECT_FALSE(edit->Dropper->IsDropped(edit.get()));
    // The child goes while the drop-down it was placed in still exists.
    child.reset();

    key = VK_RETURN;
    edit->KeyDown(key, {});
    EXPECT_EQ(edit->Value, 5);
    EXPECT_FALSE(drop->GetHandle()->isVisible());

    // The edit goes first: the drop-down detaches.
    std::unique_ptr<TTestDropDown> owned = std::move(edit->Owned);
    // Moving the owning pointer leaves the object where it is, so the edit's Dropper still reaches
    // it and the edit's destructor can call Release. Had the edit kept ownership, there would be
    // no drop-down left to check.
    edit.reset();
    EXPECT_EQ(owned->Edit, nullptr);
}

TEST(prmControlsForms, FormTakesTheApplicationFont) {
    TApplication& app = tkForms::EnsureApplication();
    // The application and its font are shared by the tests of this process, so the height is put
    // back at the end. The inner block destroys both forms before that happens.
    const Integer saved = app.Font().Height();
    app.Font().SetHeight(-21);
    {
        TTestForm form;
        EXPECT_TRUE(form.ParentFont());
        EXPECT_EQ(form.Font().Height(), -21);
        form.Font().SetHeight(-30);
        EXPECT_FALSE(form.ParentFont());
        form.Loaded();
        EXPECT_EQ(form.Font().Height(), -21);

        TTestForm designed;
        // In design state Loaded must not replace the form's own font with that of the
        // application.
        designed.SetDesigning(true);
        designed.Font().SetHeight(-30);
        designed.Loaded();
        EXPECT_EQ(designed.Font().Height(), -30);
    }
    app.Font().SetHeight(saved);
}

TEST(prmControlsForms, FormHookRunsBeforeTheScaling) {
    tkForms::EnsureApplication();
    TTestForm form;
    form.SetBounds(0, 0, 200, 100);
    auto edit = rtl::New<TTestEdit>();
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 60, 20);
    // The factor of 1.5 turns the form's 200 into 300 and must also reach the child: its width
    // grows from 60 to 90 and its label width, 60 by default, to 90.
    form.ChangeScale(144, 96, true);
    EXPECT_EQ(form.Steps, (std::vector<std::string>{"before 144/96 dpi width 200"}));
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(edit->LabelWidth(), 90);
    EXPECT_EQ(edit->Width(), 90);
}

namespace {

class prmControlsSound : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        auto backend = std::make_unique<TRecordingSoundBackend>();
        // Ownership passes to tkSound in the next line. This plain pointer is for reading the
        // records and is good only until TearDown replaces the backend.
        FBackend = backend.get();
        FSaved = tkSound::SetBackend(std::move(backend));
        FFirst = Write("first.wav");
        FSecond = Write("second.wav");
    }
    void TearDown() override { tkSound::SetBackend(std::move(FSaved)); }
    std::string Write(const std::string& Name) {
        const std::string path = FDir.File(Name);
        // Four bytes are enough, because the recording backend notes what it is told to start; the
        // file only has to exist.
        std::ofstream(path) << "RIFF";
        return path;
    }

    kvtest::TempDir FDir;
    TRecordingSoundBackend* FBackend = nullptr;
    std::unique_ptr<TSoundBackend> FSaved;
    std::string FFirst, FSecond;
};

} // namespace

// A link to a missing target and a directory are refused just like a missing file. Interrupt and
// wait are both requested to show that neither a start nor a wait gets through to the backend.
TEST_F(prmControlsSound, MissingFileIsSilent) {
    std::filesystem::create_symlink(FDir.File("gone.wav"), FDir.File("dangling.wav"));
    for (const std::string& name :
         {FDir.File("none.wav"), std::string(), FDir.File("dangling.wav"), FDir.Path().string()}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(prmControls::Play(name, true, true));
    }
    EXPECT_TRUE(FBackend->Started().empty());
    EXPECT_EQ(FBackend->Waits(), 0);
}

TEST_F(prmControlsSound, LinksAreFollowed) {
    std::filesystem::create_symlink(FFirst, FDir.File("link.wav"));
    prmControls::Play(FDir.File("link.wav"), false, false);
    // The backend is given the name of the link, not that of its target.
    EXPECT_EQ(FBackend->Started(), (std::vector<std::string>{FDir.File("link.wav")}));
}

TEST_F(prmControlsSound, WithoutInterruptASecondSoundIsDroppedWhileTheFirstPlays) {
    prmControls::Play(FFirst, false, false);
    prmControls::Play(FSecond, false, false);
    EXPECT_EQ(FBackend->Started(), (std::vector<std::string>{FFirst}));
    EXPECT_EQ(FBackend->Stops(), 0);
    // The refused sound was dropped, not queued: it starts only because Play is called again once
    // the first has ended.
    FBackend->Finish();
    prmControls::Play(FSecond, false, false);
    EXPECT_EQ(FBackend->Started(), (std::vector<std::string>{FFirst, FSecond}));
}

// The second argument interrupts and the third waits. Interrupting stops the running sound once
// and starts the new one; waiting returns only when nothing is playing any more.
TEST_F(prmControlsSound, InterruptReplacesAndWaitWaits) {
    prmControls::Play(FFirst, false, false);
    prmControls::Play(FSecond, true, false);
    EXPECT_EQ(FBackend->Started(), (std::vector<std::string>{FFirst, FSecond}));
    EXPECT_EQ(FBackend->Stops(), 1);
    EXPECT_EQ(FBackend->Waits(), 0);
    prmControls::Play(FFirst, true, true);
    EXPECT_EQ(FBackend->Waits(), 1);
    EXPECT_FALSE(FBackend->IsPlaying());
}

TEST(prmControlsSoundQt, DefaultBackendIsQtMultimedia) {
    tkForms::EnsureApplication();
    // Passing null removes the current backend, and the next request for one has to produce the
    // default.
    auto saved = tkSound::SetBackend(nullptr);
    EXPECT_NE(dynamic_cast<TQtSoundBackend*>(&tkSound::Backend()), nullptr);
    tkSound::SetBackend(std::move(saved));
}

namespace {
// A mono 8 kHz 16-bit wave of Samples samples of silence.
void WriteWave(const std::string& Path, uint32_t Samples) {
    std::ofstream out(Path, std::ios::binary);
    // Writes the number as it lies in memory. The wave format stores the low byte first, so this
    // relies on a machine that does the same.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // Counts what follows the first 8 bytes: the other 36 bytes of the header and 2 bytes per
    // sample. For 800 samples that is 1636.
    u32(36 + Samples * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of 2 bytes each. It has to agree with the rate before it and
    // the sample size after it.
    u32(16000);
    u16(2);
    u16(16);
    out << "data";
    u32(Samples * 2);
    for (uint32_t i = 0; i < Samples; ++i)
        u16(0);
}
} // namespace

TEST(prmControlsSoundQt, QtBackendReturnsFromAWaitedWave) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    // 800 samples at 8000 per second last a tenth of a second, which keeps the waited call short.
    WriteWave(dir.File("short.wav"), 800);
    auto saved = tkSound::SetBackend(std::make_unique<TQtSoundBackend>());
    // With a sound device the tenth of a second plays; without one nothing
    // can: either way the waiting call returns and nothing plays afterwards.
    prmControls::Play(dir.File("short.wav"), true, true);
    EXPECT_FALSE(tkSound::Backend().IsPlaying());
    // This time the call does not wait, so Stop may meet a sound that is still playing or one that
    // never started, and must leave silence in both cases.
    prmControls::Play(dir.File("short.wav"), false, false);
    tkSound::Backend().Stop();
    EXPECT_FALSE(tkSound::Backend().IsPlaying());
    tkSound::SetBackend(std::move(saved));
}
