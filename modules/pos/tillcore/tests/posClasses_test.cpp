#include "modules/pos/tillcore/posClasses.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TCountingFrame : public TposFrame {
public:
    int Measures = 0;

protected:
    void DoMeasure() override {
        ++Measures;
        TposFrame::DoMeasure();
    }
};

// A focus frame that keeps what it was typed and may take Tab itself.
class TTypedFrame : public TposWinFrame {
public:
    std::u16string Typed;
    bool TakesTab = false;
    TposFrameInputs GetInputs() const override {
        TposFrameInputs inputs = TposWinFrame::GetInputs();
        inputs.Include(fiText);
        if (TakesTab) inputs.Include(fiTab);
        return inputs;
    }
    bool DoKeyPress(char16_t& Key) override {
        Typed.push_back(Key);
        return true;
    }
};

class TPagedFrame : public TposNavigatedFrame {
public:
    std::vector<std::string> Calls;
    std::string GetStatusText() override { return "1/3"; }
    void NextPage() override { Calls.push_back("next"); }
    void PriorPage() override { Calls.push_back("prior"); }
    void FirstItem() override { Calls.push_back("first"); }
    void LastItem() override { Calls.push_back("last"); }
};

class TModalForm : public TposForm {
public:
    TModalForm() {
        SetBounds(0, 0, 300, 200);
        SetModalMark(true);
    }
};

} // namespace

TEST(posClasses, AFrameMeasuresItsRingsWithTheThemesExtras) {
    tkForms::EnsureApplication();
    postest::TUseTheme shadow("Shadow");
    TposFrame frame;
    frame.SetBounds(0, 0, 100, 40);
    frame.Measure(false);
    EXPECT_EQ(frame.GetMargin(), 2) << "margin 1 plus the extra 1";
    EXPECT_EQ(frame.GetBorderSize(), 3) << "border 1 plus the extra 2";
    EXPECT_EQ(frame.GetPadding(), 0) << "padding 0 takes no extra";
    EXPECT_EQ(frame.GetOuterRect(), (TRect{2, 2, 98, 38}));
    EXPECT_EQ(frame.GetInnerRect(), (TRect{5, 5, 95, 35}));
    frame.SetStyle({});
    frame.Measure(false);
    EXPECT_EQ(frame.GetInnerRect(), (TRect{2, 2, 98, 38})) << "without a border neither border nor padding";
    frame.SetMargin(0);
    EXPECT_EQ(frame.GetMargin(), 0) << "a margin of 0 stays 0";
}

TEST(posClasses, UpdatesDeferMeasuringToTheLastEndUpdate) {
    tkForms::EnsureApplication();
    TCountingFrame frame;
    frame.SetBounds(0, 0, 100, 40);
    frame.Measure(false);
    const int before = frame.Measures;
    frame.BeginUpdate();
    frame.BeginUpdate();
    frame.SetBorderSize(5);
    frame.Measure(true);
    frame.EndUpdate();
    EXPECT_EQ(frame.Measures, before) << "nothing measured inside the bracket";
    EXPECT_EQ(frame.GetInnerRect(), (TRect{2, 2, 98, 38})) << "still the old rings";
    frame.EndUpdate();
    EXPECT_EQ(frame.Measures, before + 1) << "measured once at the last EndUpdate";
    EXPECT_EQ(frame.GetInnerRect(), (TRect{6, 6, 94, 34}));
}

TEST(posClasses, APairFramesLabelSitsAtTheRightInRightToLeft) {
    tkForms::EnsureApplication();
    TposForm form;
    form.SetBounds(0, 0, 300, 100);
    TposPairFrame pair;
    pair.SetParent(&form);
    pair.SetBounds(0, 0, 200, 40);
    pair.SetLabelWidth(50);
    pair.SetButtonShow(true);
    EXPECT_EQ(pair.LabelFrame()->BoundRect(), (TRect{1, 1, 51, 39})) << "left to right: at the left";
    EXPECT_EQ(pair.ButtonFrame()->BoundRect().Right, 198) << "the button at the right inside the border";
    form.SetBiDiMode(bdRightToLeft);
    pair.Measure(false);
    EXPECT_EQ(pair.LabelFrame()->BoundRect(), (TRect{149, 1, 199, 39})) << "right to left: at the right";
    EXPECT_EQ(pair.ButtonFrame()->BoundRect().Left, 2) << "and the button at the left";
    EXPECT_EQ(pair.GetOuterRect(), (TRect{1, 1, 149, 39})) << "the rest cut from the right";
}

TEST(posClasses, NavigationStripsAndTheirButtons) {
    tkForms::EnsureApplication();
    TPagedFrame frame;
    frame.SetBounds(0, 0, 400, 200);
    frame.SetNavButtonSize(48);
    frame.SetNavButtons({});
    EXPECT_EQ(frame.Container()->Size(), 0);
    EXPECT_EQ(frame.Container()->SubFrames().Count(), 0) << "[] gives no strip";
    const TRect whole = frame.GetInnerRect();
    frame.SetNavButtons({btnPrevious, btnNext, btnFirst, btnLast, btnText});
    ASSERT_EQ(frame.Container()->SubFrames().Count(), 5);
    EXPECT_EQ(frame.GetInnerRect().Bottom, whole.Bottom - 48) << "a strip 48 high";
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(frame.Container()->SubFrames().Items(i)->BoundRect().Width(), 68) << "48 x 1.43 truncated";
    // A press on the second button (Next) and a release on it page on.
    const TRect next = frame.Container()->SubFrames().Items(1)->BoundRect();
    frame.MouseDown(mbLeft, {}, next.Left + 5, next.Top + 5);
    frame.MouseUp(mbLeft, {}, next.Left + 5, next.Top + 5);
    EXPECT_EQ(frame.Calls, (std::vector<std::string>{"next"}));
    EXPECT_FALSE(frame.Down()) << "the frame itself is not pressed";
    // Pressed, dragged off and released: no click.
    frame.MouseDown(mbLeft, {}, next.Left + 5, next.Top + 5);
    frame.MouseMove({ssLeft}, 5, 5);
    EXPECT_FALSE(frame.ActiveSubFrameDown());
    frame.MouseUp(mbLeft, {}, 5, 5);
    EXPECT_EQ(frame.Calls.size(), 1u);

    frame.SetNavButtons({btnText});
    ASSERT_EQ(frame.Container()->SubFrames().Count(), 1);
    EXPECT_NE(dynamic_cast<TposTextSubFrame*>(frame.Container()->SubFrames().Items(0)), nullptr);
    EXPECT_EQ(frame.Container()->SubFrames().Items(0)->BoundRect().Width(), frame.GetInnerRect().Width())
        << "[btnText] alone: only the status text, over the whole strip";
}

TEST(posClasses, FramesSnapToTheGridWhenScaled) {
    tkForms::EnsureApplication();
    TposFrame frame;
    frame.SetBounds(3, 5, 7, 7);
    frame.ChangeScale(1, 1, false);
    EXPECT_EQ(frame.BoundsRect(), (TRect{4, 6, 10, 12}));
}

TEST(posClasses, TheFormsKeysReachTheFocusedFrame) {
    tkForms::EnsureApplication();
    TModalForm form;
    form.SetAllowFocus(true);
    TTypedFrame first, second, third;
    TTypedFrame* frames[] = {&first, &second, &third};
    const Integer orders[] = {5, 1, 3};
    for (int i = 0; i < 3; ++i) {
        frames[i]->SetParent(&form);
        frames[i]->SetBounds(10, 10 + 50 * i, 200, 40);
        frames[i]->SetTabStop(true);
        frames[i]->SetTabOrder(orders[i]);
    }
    postest::ShowActive(form);
    EXPECT_EQ(form.FocusedFrame(), &second) << "shown: the lowest tab order";
    postest::Type(form, Qt::Key_Tab, "\t");
    EXPECT_EQ(form.FocusedFrame(), &third);
    postest::Type(form, Qt::Key_Tab, "\t");
    EXPECT_EQ(form.FocusedFrame(), &first);
    postest::Type(form, Qt::Key_Tab, "\t");
    EXPECT_EQ(form.FocusedFrame(), &second) << "wraps to the lowest";
    second.TakesTab = true;
    postest::Type(form, Qt::Key_Tab, "\t");
    EXPECT_EQ(form.FocusedFrame(), &second) << "a frame holding fiTab takes Tab";
    postest::Type(form, Qt::Key_A, QString::fromUtf8("ب"));
    postest::Type(form, Qt::Key_Delete);
    EXPECT_EQ(second.Typed, (std::u16string{u'\t', u'ب', char16_t(24)})) << "Delete nobody took is character 24";

    postest::Type(form, Qt::Key_Return, "\r");
    EXPECT_EQ(form.ModalResult(), mrOk) << "Enter applies with a frame focused";
    form.SetModalResult(mrNone);
    postest::Type(form, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(form.ModalResult(), mrCancel) << "Escape cancels";
    form.SetModalResult(mrNone);

    // The engine's own routing: Delete unhandled becomes 24, Tab without a frame taking it moves on.
    TposEngine& engine = posEngine();
    engine.SetFocusedFrame(&third);
    Word del = tkKeys::VkDelete;
    EXPECT_TRUE(engine.KeyDown(del, {}));
    EXPECT_EQ(third.Typed, std::u16string(1, char16_t(24)));
    char16_t tab = 9;
    EXPECT_TRUE(engine.KeyPress(tab));
    EXPECT_EQ(engine.FocusedFrame(), &first) << "the engine's FocusNext: the next tab order";
    engine.SetFocusedFrame(nullptr);
    EXPECT_TRUE(engine.KeyPress(tab)) << "Tab with no focused frame is handled";
    form.Hide();
}

TEST(posClasses, TurningFocusOffRepaintsTheRingAwayAndScale100LeavesSizes) {
    tkForms::EnsureApplication();
    TposForm form;
    form.SetBounds(0, 0, 200, 100);
    TTypedFrame frame;
    frame.SetParent(&form);
    frame.SetBounds(10, 10, 100, 40);
    frame.SetTabStop(true);
    form.AfterConstruction();
    EXPECT_EQ(frame.BoundsRect(), (TRect{10, 10, 110, 50})) << "scale 100 changes no size";
    form.SetAllowFocus(true);
    postest::ShowActive(form);
    ASSERT_EQ(form.FocusedFrame(), &frame);
    EXPECT_EQ(postest::Pixel(postest::Grab(frame), 0, 20), clRed) << "the focus ring in the highlight colour";
    form.SetAllowFocus(false);
    EXPECT_EQ(form.FocusedFrame(), nullptr);
    EXPECT_EQ(postest::Pixel(postest::Grab(frame), 0, 20), clWhite) << "the ring in the background colour again";
    form.SetFocusedFrame(&frame);
    EXPECT_EQ(form.FocusedFrame(), nullptr) << "no focus until allowed again";
    form.Hide();
}

namespace {

class TLoggingMainForm : public TposMainForm {
public:
    std::vector<std::string> Events;

protected:
    void DoStartUp() override { Events.push_back("start"); }
    void DoLogin() override { Events.push_back("login"); }
    void DoLogout() override { Events.push_back("logout"); }
};

} // namespace

TEST(posClasses, TheMainFormsHooksRunAfterTheEventInOrder) {
    tkForms::EnsureApplication();
    TLoggingMainForm form;
    bool done = true;
    form.AppIdleEvent(done);
    form.AppIdleEvent(done);
    form.Login();
    form.Logout();
    form.Login();
    EXPECT_TRUE(form.Events.empty()) << "nothing runs inside the event that asked";
    QApplication::processEvents();
    EXPECT_EQ(form.Events, (std::vector<std::string>{"start", "login", "logout", "login"}))
        << "one start-up at the first idle moment, then each call once, in order";
}
