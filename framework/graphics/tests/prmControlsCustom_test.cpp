/*
 * Exercises the layout, update nesting, caption strip, side label, context menu, scaling and
 * freeing of TprmCustomControl. A derived control overrides the protected hooks so that they leave
 * counts and values behind, and the tests compare these with what the setters and events bring
 * about. Expected rectangles are mostly in window coordinates, with the frame, button, label and
 * caption strip already taken off the client area. Mouse events are sent straight to the widget,
 * and painting is checked by sampling pixels of a grabbed image. Scaling leaves work in the
 * application's queue, so the tests concerned choose when to drain it.
 */
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmUtilsDesktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <thread>

using tkGraphics::RGB;

namespace {

// A control that records its hooks; its font height is a field.
class TTestControl : public TprmCustomControl {
public:
    // Zero leaves the measuring to the base class; a positive value makes strip heights
    // predictable. Setting the field alone changes nothing until the font height is calculated
    // again.
    Integer FixedFontHeight = 0;
    // One entry per hook call, so the contents show the order of the calls as well as their
    // number.
    std::vector<bool> UpdateStates;
    int WholeInvalidates = 0;
    int RuntimeItems = 0;
    int CaptionDowns = 0;
    std::vector<TPoint> BuiltMenus;
    bool BuildHandles = false;
    int ButtonsToMake = 0;
    TImageList* Images = nullptr;
    std::vector<Integer> Clicks;

    using TprmCustomControl::DoInvalidate;
    // Declaring this override would hide the base's overload that takes a rectangle, hence the
    // using line above it. The count rises only outside an update, so the repaint that ends an
    // update is counted only if updating is already over when it is requested.
    void DoInvalidate() override {
        if (!IsUpdating()) ++WholeInvalidates;
        TprmCustomControl::DoInvalidate();
    }

protected:
    void SetUpdateState(bool Updating) override { UpdateStates.push_back(Updating); }
    void DoCreateRuntimeItems() override { ++RuntimeItems; }
    void DoCaptionMouseDown() override { ++CaptionDowns; }
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override {
        // The base runs first and BuildHandles can only raise Handled, so a true answer from the
        // base is never lost.
        TprmCustomControl::DoBuildMenu(MousePos, Handled);
        if (BuildHandles) Handled = true;
    }
    // Keeps the position and does not call the base, so a test can tell that a menu was due
    // without one being opened here.
    void ShowBuildMenu(TPoint MousePos) override { BuiltMenus.push_back(MousePos); }
    void DoCalcFontHeight(Integer& Height) override {
        if (FixedFontHeight > 0)
            Height = FixedFontHeight;
        else
            TprmCustomControl::DoCalcFontHeight(Height);
    }
};

// The application object has to exist before the control, because Qt cannot create a widget
// without it. The default size matters to the expected rectangles: with a 2-pixel frame, 200 by
// 120 leaves a client area from 2 to 198 and from 2 to 118.
std::unique_ptr<TTestControl> MakeControl(Integer W = 200, Integer H = 120) {
    tkForms::EnsureApplication();
    auto c = rtl::New<TTestControl>();
    c->SetName("Test");
    c->SetBounds(0, 0, W, H);
    return c;
}

void SendMouse(QWidget* W, QEvent::Type Type, int X, int Y) {
    const QPointF local(X, Y);
    // Qt reports the buttons still held after the event, so a release carries NoButton in the
    // second place while a press carries the left button in both.
    QMouseEvent e(Type, local, W->mapToGlobal(local), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // Delivery is synchronous: the handlers have run by the time this returns, and the caller can
    // check their effects at once.
    QCoreApplication::sendEvent(W, &e);
}

// Both points are in window coordinates. They are separate so that a test can press in one place
// and release in another; no move is sent in between.
void Click(TCustomControl& C, TPoint Down, TPoint Up) {
    SendMouse(C.Widget(), QEvent::MouseButtonPress, Down.X, Down.Y);
    SendMouse(C.Widget(), QEvent::MouseButtonRelease, Up.X, Up.Y);
}

// Compares the three colours channel by channel and ignores alpha. A tolerance of 0 asks for the
// exact colour, while the default of 3 leaves room for rounding in blended pixels.
bool Near(QRgb Pixel, int R, int G, int B, int Tolerance = 3) {
    return std::abs(qRed(Pixel) - R) <= Tolerance && std::abs(qGreen(Pixel) - G) <= Tolerance &&
           std::abs(qBlue(Pixel) - B) <= Tolerance;
}

// c over white at 180 of 255.
int OverWhite(int c) {
    // Adding 127 before the division rounds to the nearest whole number. For c = 70 the sum is
    // 12600 + 19125 + 127 = 31852, which gives 124; for c = 0 the result is 75, and 255 stays 255.
    return (c * 180 + 255 * 75 + 127) / 255;
}

} // namespace

// Other tests lean on these defaults: the rectangles with a button or label use the widths 13 and
// 60, and the table of unchanged properties further down passes the same values back in. A changed
// default has to be followed there too.
TEST(prmControlsCustom, NewControlHasTheTableDefaults) {
    auto c = MakeControl();
    EXPECT_EQ(c->SkinStyle(), sknFlat);
    EXPECT_EQ(c->ButtonStyle(), ebsNone);
    EXPECT_EQ(c->ButtonWidth(), 13);
    EXPECT_EQ(c->LabelStyle(), elsNone);
    EXPECT_EQ(c->LabelWidth(), 60);
    EXPECT_EQ(c->LabelMargin(), 2);
    EXPECT_EQ(c->LabelLayout(), dtlCenter);
    EXPECT_EQ(c->LabelTextColor(), RGB(15, 23, 42));
    EXPECT_EQ(c->LabelColor(), RGB(241, 245, 249));
    EXPECT_EQ(c->BorderColor(), RGB(203, 213, 225));
    EXPECT_EQ(c->CaptionHeight(), 0);
    EXPECT_FALSE(c->ShowCaption());
    EXPECT_TRUE(c->TabStop());
    EXPECT_FALSE(c->BorderInfo().LabelLTR);
    EXPECT_GT(c->FontHeight(), 0);
    EXPECT_EQ(c->Widget()->objectName().toStdString(), "Test");
    EXPECT_FALSE(TCustomControlHelper(*c).DesigningState());
    EXPECT_FALSE(TCustomControlHelper(*c).DestroyState());
    // The frame of a flat skin: 2 pixels all round.
    EXPECT_EQ(c->ClientRectInWindow(), (TRect{2, 2, 198, 118}));
}

TEST(prmControlsCustom, NestedUpdatesCallTheHookOnceEachWayAndRepaintOnce) {
    auto c = MakeControl();
    c->EndUpdate(); // a stray EndUpdate does nothing
    EXPECT_TRUE(c->UpdateStates.empty());
    EXPECT_EQ(c->WholeInvalidates, 0);
    EXPECT_FALSE(c->IsUpdating());

    // Two levels are opened, so the first EndUpdate below must leave the control updating, and
    // only the second may call the hook with false and repaint.
    c->BeginUpdate();
    c->BeginUpdate();
    EXPECT_TRUE(c->IsUpdating());
    c->DoInvalidate(); // held back while updating
    c->DoInvalidate({0, 0, 10, 10});
    c->EndUpdate();
    EXPECT_TRUE(c->IsUpdating());
    EXPECT_EQ(c->WholeInvalidates, 0);
    c->EndUpdate();
    EXPECT_FALSE(c->IsUpdating());
    EXPECT_EQ(c->UpdateStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(c->WholeInvalidates, 1);

    // The depth must not drop below zero: a surplus call after a balanced pair leaves both the
    // hook count and the repaint count as they were.
    c->EndUpdate();
    EXPECT_EQ(c->UpdateStates.size(), 2u);
    EXPECT_EQ(c->WholeInvalidates, 1);
}

TEST(prmControlsCustom, UpdateTextIsABlendedStripAtTheBottom) {
    auto c = MakeControl(200, 120);
    // Without a skin there is no frame, so client and window coordinates agree. The white
    // background is what the expected blended colours are worked out against.
    c->SetSkinStyle(sknNone);
    c->SetColor(clWhite);
    ASSERT_EQ(c->ClientRectInWindow(), (TRect{0, 0, 200, 120}));
    // The strip takes the bottom 50 rows, 120 - 50 = 70, which is why row 69 is sampled as the
    // last one outside it.
    EXPECT_EQ(c->UpdateTextRect(), (TRect{0, 70, 200, 120}));

    c->BeginUpdate("Loading");
    EXPECT_EQ(c->UpdateText(), "Loading");
    QImage image = c->Grab();
    // Inside the strip, away from the outline and the centred text.
    EXPECT_TRUE(Near(image.pixel(4, 74), OverWhite(70), OverWhite(130), OverWhite(180)))
        << std::hex << image.pixel(4, 74);
    EXPECT_TRUE(Near(image.pixel(195, 115), OverWhite(70), OverWhite(130), OverWhite(180)));
    // The blue outline, blended the same way.
    EXPECT_TRUE(Near(image.pixel(0, 90), OverWhite(0), OverWhite(0), OverWhite(255)));
    // Above the strip the control is untouched.
    EXPECT_TRUE(Near(image.pixel(4, 69), 255, 255, 255, 0));

    // Ending the update must both clear the text and remove the strip, so the same pixel is
    // expected to be plain white again.
    c->EndUpdate();
    EXPECT_EQ(c->UpdateText(), "");
    image = c->Grab();
    EXPECT_TRUE(Near(image.pixel(4, 74), 255, 255, 255, 0));
}

TEST(prmControlsCustom, ButtonAndLabelSidesFollowTheReadingDirection) {
    struct Case {
        const char* name;
        TButtonStyle button;
        TLabelStyle label;
        TprmLabelAlign align;
        TBiDiMode bidi;
        TRect client;
    };
    // The 2-pixel frame leaves 2 to 198 across. A button takes 13 from the trailing side (198 - 13
    // = 185, or 2 + 13 = 15 when mirrored) and a label takes 60 from the leading side (62, or 138
    // when mirrored). An explicit rlaLeft or rlaRight overrides the reading direction. The height
    // of 30 gives 2 to 28 in each case.
    const Case cases[] = {
        {"arrow ltr", ebsArrow, elsNone, rlaDefault, bdLeftToRight, {2, 2, 185, 28}},
        {"arrow rtl", ebsArrow, elsNone, rlaDefault, bdRightToLeft, {15, 2, 198, 28}},
        {"label ltr", ebsNone, elsLabel, rlaDefault, bdLeftToRight, {62, 2, 198, 28}},
        {"label rtl", ebsNone, elsLabel, rlaDefault, bdRightToLeft, {2, 2, 138, 28}},
        {"label right", ebsNone, elsLabel, rlaRight, bdLeftToRight, {2, 2, 138, 28}},
        {"label left rtl", ebsNone, elsLabel, rlaLeft, bdRightToLeft, {62, 2, 198, 28}},
        {"both ltr", ebsEllipsis, elsLabel, rlaDefault, bdLeftToRight, {62, 2, 185, 28}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh control per case keeps the settings of one row from reaching the next.
        auto c = MakeControl(200, 30);
        c->SetBiDiMode(k.bidi);
        c->SetButtonStyle(k.button);
        c->SetLabelStyle(k.label);
        c->SetLabelAlign(k.align);
        EXPECT_EQ(c->ClientRectInWindow(), k.client);
    }
}

TEST(prmControlsCustom, CaptionStripFromTheFontHeight) {
    auto c = MakeControl();
    c->FixedFontHeight = 17;
    // The field is set behind the control's back, so the new height has to be fetched explicitly.
    c->CalcFontHeight();
    EXPECT_EQ(c->FontHeight(), 17);
    c->SetShowCaption(true);
    // The plain number holds only at 96 pixels per inch, where two points come to 2 pixels and 17
    // + 2 = 19. The check after it states the same rule for any resolution.
    if (prmUtils::PixelsPerInch() == 96) {
        EXPECT_EQ(c->DoGetCaptionHeight(), 19);
    }
    EXPECT_EQ(c->DoGetCaptionHeight(), 17 + prmUtils::PointsToPixels(2));
    EXPECT_EQ(c->ClientRectInWindow().Top, 2 + c->DoGetCaptionHeight());
    // An explicit height takes the place of the one derived from the font, so the client now
    // starts at 2 + 24 = 26.
    c->SetCaptionHeight(24);
    EXPECT_EQ(c->DoGetCaptionHeight(), 24);
    EXPECT_EQ(c->ClientRectInWindow().Top, 26);
    c->SetShowCaption(false);
    EXPECT_EQ(c->ClientRectInWindow().Top, 2);
}

namespace {

// Three caption buttons on a 20-pixel strip, each with a red image.
class prmControlsCaption : public ::testing::TestWithParam<TBiDiMode> {
protected:
    void SetUp() override {
        // With a 2-pixel frame, a 20-pixel strip and a 60-pixel label, the client area is 62 to
        // 198 across from left to right and 2 to 138 mirrored, both 136 wide, and starts at row
        // 22.
        FControl = MakeControl(200, 100);
        FImages.SetSize(8, 8);
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        FImages.Add(red);
        FControl->SetBiDiMode(GetParam());
        FControl->SetCaptionHeight(20);
        FControl->SetShowCaption(true);
        FControl->SetLabelStyle(elsLabel);
        for (int i = 0; i < 3; ++i)
            TprmCaptionBtn::Create(FControl.get(), &FImages, 0,
                                   [this, i](TprmCaptionBtn*) { FControl->Clicks.push_back(i); });
        // The handler runs along with the overridden DoCaptionMouseDown hook, so the two counters
        // can be compared after one press.
        FControl->OnCaptionMouseDown = [this](TprmCustomControl* Sender) {
            EXPECT_EQ(Sender, FControl.get());
            ++FCaptionEvents;
        };
    }
    bool Rtl() const { return GetParam() == bdRightToLeft; }
    // A window point at client x (mirrored in right to left), y above the client.
    TPoint StripPoint(Integer ClientX) const {
        const TRect c = FControl->ClientRectInWindow();
        // Right is exclusive, hence the extra 1 when mirroring. Client x 45 becomes 62 + 45 = 107
        // from left to right and 138 - 1 - 45 = 92 from right to left. Five rows above the client
        // is row 17, inside the strip.
        const Integer x = Rtl() ? c.Right - 1 - ClientX : c.Left + ClientX;
        return {x, c.Top - 5};
    }

    // Declared before the control so that it is destroyed after it: the buttons were given this
    // list's address.
    TImageList FImages;
    std::unique_ptr<TTestControl> FControl;
    int FCaptionEvents = 0;
};

} // namespace

TEST_P(prmControlsCaption, ButtonRectsAndHitCodes) {
    TTestControl& c = *FControl;
    const Integer w = c.ClientRect().Width();
    // The rectangles are in client coordinates, so the strip above the client has negative rows.
    // Mirrored, with a width of 136, button 2 lies between 76 and 96. An index past the last
    // button gives the empty rectangle.
    EXPECT_EQ(c.GetCaptionBtnRect(2), Rtl() ? (TRect{w - 60, -20, w - 40, 0}) : (TRect{40, -20, 60, 0}));
    EXPECT_EQ(c.GetCaptionBtnRect(3), prmGraphics::EmptyRect());
    struct Case {
        Integer clientX;
        Integer code;
    };
    // A button answers 2000 plus its index, and a part of the strip without a button answers 1999.
    // Three buttons of 20 pixels end at 60, so 65 is already past the last one.
    for (const Case k : {Case{5, 2000}, Case{25, 2001}, Case{45, 2002}, Case{65, 1999}, Case{120, 1999}}) {
        SCOPED_TRACE(k.clientX);
        const TPoint p = StripPoint(k.clientX);
        EXPECT_EQ(c.NCHitTest(p.X, p.Y), k.code);
    }
    const TRect client = c.ClientRectInWindow();
    EXPECT_EQ(c.NCHitTest(client.Left + 3, client.Top + 3), HTCLIENT);
    // The label: the frame's answer, not the strip's.
    EXPECT_EQ(c.NCHitTest(Rtl() ? 195 : 4, 60), HTBORDER);
    // With the strip hidden the toolkit answers above the client too.
    c.SetShowCaption(false);
    EXPECT_EQ(c.NCHitTest(client.Left + 45, 1), HTBORDER);
}

// The button under the release decides what runs, not the one under the press. Client x 25 lies in
// button 1 (20 to 40) and 45 in button 2 (40 to 60).
TEST_P(prmControlsCaption, ButtonActsOnReleaseOverItself) {
    TTestControl& c = *FControl;
    Click(c, StripPoint(45), StripPoint(45));
    EXPECT_EQ(c.Clicks, (std::vector<Integer>{2}));
    // Pressed on 1, released on 2: only 2 runs.
    Click(c, StripPoint(25), StripPoint(45));
    EXPECT_EQ(c.Clicks, (std::vector<Integer>{2, 2}));
    // Released off the buttons: nothing.
    Click(c, StripPoint(5), StripPoint(120));
    EXPECT_EQ(c.Clicks.size(), 2u);
    // Presses on buttons are not caption presses.
    EXPECT_EQ(FCaptionEvents, 0);
}

TEST_P(prmControlsCaption, PressOnStripOrLabelIsACaptionPress) {
    TTestControl& c = *FControl;
    Click(c, StripPoint(120), StripPoint(120));
    EXPECT_EQ(FCaptionEvents, 1);
    EXPECT_EQ(c.CaptionDowns, 1);
    // The side label stands on the leading side.
    Click(c, {Rtl() ? 190 : 10, 60}, {Rtl() ? 190 : 10, 60});
    EXPECT_EQ(FCaptionEvents, 2);
    EXPECT_TRUE(c.Clicks.empty());
}

// An 8-pixel image centred in a 20-pixel square covers 6 to 14, so the sample at 10 is well inside
// it and must be pure red. Position 70 is past the three squares, which end at 60.
TEST_P(prmControlsCaption, ButtonsArePaintedFromTheLeadingEnd) {
    TTestControl& c = *FControl;
    const QImage image = c.Grab();
    const int w = image.width();
    // Button 0's image is centred in the first 20 x 20 square of the strip.
    const int x0 = Rtl() ? w - 10 : 10;
    const int x2 = Rtl() ? w - 50 : 50;
    const int xFree = Rtl() ? w - 70 : 70;
    EXPECT_TRUE(Near(image.pixel(x0, 10), 255, 0, 0, 0)) << std::hex << image.pixel(x0, 10);
    EXPECT_TRUE(Near(image.pixel(x2, 10), 255, 0, 0, 0));
    EXPECT_FALSE(Near(image.pixel(xFree, 10), 255, 0, 0, 0));
}

// Without the naming function the two runs would be told apart only by number. GoogleTest accepts
// only letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Directions, prmControlsCaption, ::testing::Values(bdLeftToRight, bdRightToLeft),
                         [](const ::testing::TestParamInfo<TBiDiMode>& Info) {
                             return Info.param == bdRightToLeft ? std::string("RightToLeft")
                                                                : std::string("LeftToRight");
                         });

// The factor is 144 / 96 = 1.5: the label goes from 60 to 90, the strip from 20 to 30 and the
// width from 200 to 300, while the button stays at 13.
TEST(prmControlsCustom, ScalingMultipliesLabelAndCaptionButNotTheButton) {
    auto c = MakeControl();
    c->SetCaptionHeight(20);
    c->SetShowCaption(true);
    c->ChangeScale(144, 96, true);
    EXPECT_EQ(c->LabelWidth(), 90);
    EXPECT_EQ(c->CaptionHeight(), 30);
    EXPECT_EQ(c->ButtonWidth(), 13);
    EXPECT_EQ(c->Width(), 300);
    // The strip is recomputed from the queue, once the scaling is over.
    Application()->DrainQueue();
    EXPECT_EQ(c->DoGetCaptionHeight(), 30);
    EXPECT_EQ(c->ClientRectInWindow().Top, 32);
}

// The control has to be freed between the scaling and the draining, or no refresh would be pending
// for a dead control. There is no value to compare: the test passes by getting through the drain.
TEST(prmControlsCustom, ScalingQueuedRefreshIsWithdrawnWithTheControl) {
    auto c = MakeControl();
    c->SetShowCaption(true);
    c->ChangeScale(144, 96, true);
    c.reset();
    Application()->DrainQueue(); // would touch the freed control
    SUCCEED();
}

TEST(prmControlsCustom, ContextMenuIsShownOnlyWhenSomebodyBuiltIt) {
    auto c = MakeControl();
    EXPECT_FALSE(c->ShowContextPopup(5, 6));
    EXPECT_TRUE(c->BuiltMenus.empty());

    TPoint seen;
    c->OnBuildMenu = [&](TPoint& MousePos, bool& Handled) {
        seen = MousePos;
        Handled = true;
    };
    EXPECT_TRUE(c->ShowContextPopup(5, 6));
    EXPECT_EQ(seen, (TPoint{5, 6}));
    ASSERT_EQ(c->BuiltMenus.size(), 1u);
    EXPECT_EQ(c->BuiltMenus[0], (TPoint{5, 6}));

    // With the event gone, only the overridden hook can report the menu as built, so this covers
    // the second way for a menu to be handled.
    c->OnBuildMenu = nullptr;
    c->BuildHandles = true;
    bool handled = false;
    c->ContextPopup({7, 8}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(c->BuiltMenus.back(), (TPoint{7, 8}));
}

TEST(prmControlsCustom, LoadedTakesTheParentFontAndMakesRuntimeItems) {
    auto c = MakeControl();
    // Changing the font by hand switches ParentFont off, which makes it visible that Loaded
    // switches it back on.
    c->Font().SetHeight(-30);
    EXPECT_FALSE(c->ParentFont());
    c->Loaded();
    EXPECT_TRUE(c->ParentFont());
    EXPECT_EQ(c->Font().Height(), Application()->Font().Height());
    EXPECT_EQ(c->RuntimeItems, 1);

    auto d = MakeControl();
    // In design state Loaded must keep the control's own font and create no runtime items.
    d->SetDesigning(true);
    d->Font().SetHeight(-30);
    d->Loaded();
    EXPECT_FALSE(d->ParentFont());
    EXPECT_EQ(d->RuntimeItems, 0);
    EXPECT_TRUE(TCustomControlHelper(*d).DesigningState());
}

// The text is set while the strip is still hidden and must reach the border record once the strip
// is shown and the control painted.
TEST(prmControlsCustom, SettingTheCaptionTextRefreshesTheStrip) {
    auto c = MakeControl();
    c->SetCaption("Orders");
    EXPECT_EQ(c->DoGetCaption(), "Orders");
    c->SetShowCaption(true);
    c->Grab();
    EXPECT_EQ(c->BorderInfo().Caption, "Orders");
    EXPECT_EQ(c->BorderInfo().CaptionHeight, c->DoGetCaptionHeight());
}

TEST(prmControlsCustom, ControlTouchedOffTheMainThreadAborts) {
    auto c = MakeControl();
    // GoogleTest runs the statement in a child process and matches the text against its error
    // output, so the abort does not end the whole test run.
    EXPECT_DEATH(
        {
            std::thread t([&] { c->BeginUpdate(); });
            t.join();
        },
        "off the main thread");
}

TEST(prmControlsCustom, FontChangeMeasuresTheFontAgain) {
    auto c = MakeControl();
    const Integer before = c->FontHeight();
    // No call to CalcFontHeight follows: the change itself must trigger the measuring.
    // FixedFontHeight is 0 here, so the base class does it.
    c->Font().SetHeight(-30);
    EXPECT_EQ(c->FontHeight(), prmControls::GetMetricsHeight(c->Font()));
    EXPECT_GT(c->FontHeight(), before);
    // The strip derived from the font follows it.
    c->SetShowCaption(true);
    EXPECT_EQ(c->ClientRectInWindow().Top, 2 + c->FontHeight() + prmUtils::PointsToPixels(2));
}

namespace {

// A control that counts how often its frame is laid out.
class TFrameCountingControl : public TTestControl {
public:
    int Layouts = 0;
    // Counts layouts by the requests for the frame size and passes the base's answer on, so the
    // geometry stays the same.
    Integer NCSize() override {
        ++Layouts;
        return TTestControl::NCSize();
    }
};

// A caption button that asks its control, while being freed, whether it updates.
class TProbeBtn : public TprmCaptionBtn {
public:
    // Points at a flag of the test, because the button itself is gone by the time the result is
    // read.
    bool* SawUpdating;
    TProbeBtn(TprmCustomControl* Control, bool* Seen)
        : TprmCaptionBtn(Control, nullptr, 0, nullptr), SawUpdating(Seen) {}
    // Asks the control during its own destruction, so the control must still be able to answer
    // while its buttons are being freed.
    ~TProbeBtn() override { *SawUpdating = Control()->IsUpdating(); }
};

} // namespace

TEST(prmControlsCustom, SettingAPropertyToItsValueLeavesTheFrameAlone) {
    tkForms::EnsureApplication();
    auto c = rtl::New<TFrameCountingControl>();
    struct Case {
        const char* name;
        std::function<void(TprmCustomControl&)> same, other;
    };
    // Each row touches a different property, so one control can serve all rows: a property still
    // has its default when its turn comes. The first function passes that default and the second a
    // different value.
    const Case cases[] = {
        {"LabelWidth", [](auto& x) { x.SetLabelWidth(60); }, [](auto& x) { x.SetLabelWidth(70); }},
        {"ButtonWidth", [](auto& x) { x.SetButtonWidth(13); }, [](auto& x) { x.SetButtonWidth(15); }},
        {"SkinStyle", [](auto& x) { x.SetSkinStyle(sknFlat); }, [](auto& x) { x.SetSkinStyle(sknSpace); }},
        {"LabelText", [](auto& x) { x.SetLabelText(""); }, [](auto& x) { x.SetLabelText("Name"); }},
        {"BorderColor", [](auto& x) { x.SetBorderColor(RGB(203, 213, 225)); },
         [](auto& x) { x.SetBorderColor(clRed); }},
        {"ShowCaption", [](auto& x) { x.SetShowCaption(false); }, [](auto& x) { x.SetShowCaption(true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous row's change has left a count behind, which would hide whether this row's
        // unchanged value causes a layout.
        c->Layouts = 0;
        k.same(*c);
        EXPECT_EQ(c->Layouts, 0);
        k.other(*c);
        EXPECT_GT(c->Layouts, 0);
    }
}

TEST(prmControlsCustom, ControlBeingFreedIsUpdating) {
    auto c = MakeControl();
    bool sawUpdating = false;
    // The list frees the button together with the control, which is what makes the probe run
    // during the reset below.
    c->CaptionBtns().Add(rtl::New<TProbeBtn>(c.get(), &sawUpdating));
    EXPECT_FALSE(c->IsUpdating());
    c.reset();
    EXPECT_TRUE(sawUpdating);
}
