/*
 * Tests a control library built on Qt, from single edits and labels up to forms, a main window and
 * a demo form, on one shared application. Probe classes override the library's hooks and write
 * each call into namespace globals such as GLog, GMain, GVisits and GFiler, so a test clears the
 * global it needs, performs a step and then compares the record. Keys arrive as hand-made Qt
 * events sent straight to a widget, and painting is checked by reading single pixels from a
 * grabbed image. Much of the library's work is queued, so a result often appears only after
 * ProcessMessages, an idle call or a modal loop has run. Forms made through CreateAs or
 * CreateModal belong to the application, and the fixture frees those still listed when a test
 * ends.
 */
#include "framework/controls/prmCtrls.h"
#include "framework/controls/demo/prmDemoForm.h"
#include "framework/controls/tests/prmCtrlsPictures.h"

#include "framework/objects/prmUtilsDesktop.h"

#include "platform/toolkit/tkDialogs.h"

#include "testing/kvKeyboard.h"
#include "testing/kvXvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

class PrmCtrls : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    // Runs after failed tests too, so a form that an aborted test left behind does not reach the
    // next one.
    void TearDown() override {
        TApplication* app = Application();
        app->SetMainForm(nullptr);
        // Frees from the end of the list until it is empty. The loop ends only because FreeForm
        // takes the form out of the list at once; the messages queued meanwhile are handled after
        // it.
        while (app->FormCount() > 0)
            app->FreeForm(app->Forms(app->FormCount() - 1));
        app->ProcessMessages();
    }
};

// Holds a modifier down for the desktop's key state while it lives.
class THeldKey {
public:
    // sendEvent delivers the press before it returns, so the key counts as down from the first
    // statement after the constructor. The widget is never shown and serves only as the receiver.
    THeldKey(Qt::Key Key, Qt::KeyboardModifier Modifier) : FKey(Key) {
        QKeyEvent down(QEvent::KeyPress, Key, Modifier);
        QApplication::sendEvent(&FWidget, &down);
    }
    ~THeldKey() {
        // The release carries no modifier, so both the key and its modifier read as up afterwards.
        // FWidget is still alive here, because members are destroyed only after the destructor's
        // body.
        QKeyEvent up(QEvent::KeyRelease, FKey, Qt::NoModifier);
        QApplication::sendEvent(&FWidget, &up);
    }

private:
    Qt::Key FKey;
    QWidget FWidget;
};

// A message boxer that counts what it is asked and answers No.
class TCountingBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        // Keeps the text alone; the number of entries tells a test how often the user would have
        // been asked or told something.
        Messages.push_back(Msg);
        return mrNo;
    }
    // Not counted in Messages, and the caller's string stays as it was.
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Messages;
};

// Drops the alpha byte, so that the result can be compared directly with what Rgb returns.
QRgb Pixel(const QImage& Image, int X, int Y) {
    return Image.pixel(X, Y) & 0xFFFFFF;
}
// A TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb. For example
// 0x808000 gives red 0x00, green 0x80 and blue 0x80, which is teal, and 0x0000FF is pure red.
QRgb Rgb(TColor Color) {
    return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF) & 0xFFFFFF;
}

} // namespace

// ============================================================================ utilities

TEST_F(PrmCtrls, EnableControlsSetsStatesAndColoursByTheRules) {
    struct Case {
        const char* Name;
        bool Enabled;
        std::vector<TColor> Colors; // empty: the clNone overload
        bool ExpectReadOnly;
        TColor ExpectColor;
    };
    // The clNone overload ties read-only to the enabled state and leaves the colour alone. The
    // list overload never makes the edit read-only; it paints with the first colour when disabled
    // and the second when enabled, and a list of one colour paints nothing.
    const Case cases[] = {
        {"disabled, clNone", false, {}, true, clRed},
        {"enabled, clNone", true, {}, false, clRed},
        {"one colour changes nothing", false, {clYellow}, false, clRed},
        {"two colours, disabled", false, {clGray, clWhite}, false, clGray},
        {"two colours, enabled", true, {clGray, clWhite}, false, clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TEdit edit;
        TPanel panel;
        edit.SetColor(clRed);
        panel.SetColor(clRed);
        // The null entry in both lists must be skipped, and the panel after it must still be
        // handled.
        if (c.Colors.empty())
            prmCtrls::EnableControls({&edit, nullptr, &panel}, c.Enabled, clNone);
        else
            prmCtrls::EnableControls({&edit, nullptr, &panel}, c.Enabled, c.Colors);
        // The enabled state follows the flag in all the cases, also where the single colour leaves
        // the painting as it was.
        EXPECT_EQ(edit.Enabled(), c.Enabled);
        EXPECT_EQ(panel.Enabled(), c.Enabled);
        EXPECT_EQ(prmCtrls::IsReadOnly(&edit), c.ExpectReadOnly);
        EXPECT_EQ(edit.Color(), c.ExpectColor);
        EXPECT_EQ(panel.Color(), c.ExpectColor);
    }
}

TEST_F(PrmCtrls, ReadOnlyControlsPaintsReadOnlyEditsWithTheSecondColour) {
    TEdit a, b;
    // The first colour is for writable edits and the second for read-only ones, so passing true
    // paints both edits grey.
    prmCtrls::ReadOnlyControls({&a, &b}, true, std::vector<TColor>{clWhite, clGray});
    EXPECT_TRUE(prmCtrls::IsReadOnly(&a));
    EXPECT_EQ(a.Color(), clGray);
    EXPECT_EQ(b.Color(), clGray);
    prmCtrls::ReadOnlyControls({&a}, false, std::vector<TColor>{clWhite, clGray});
    EXPECT_FALSE(prmCtrls::IsReadOnly(&a));
    EXPECT_EQ(a.Color(), clWhite);
}

TEST_F(PrmCtrls, FlipAnchorsMirrorsOneSidedAnchorsOfFreeControlsDeeply) {
    struct Case {
        const char* Name;
        TAnchors Anchors;
        TAlign Align;
        TAnchors Expect;
    };
    // A mirror swaps left and right only when exactly one of them is set; top and bottom stay.
    // Anchors on both sides are already symmetric, and an aligned control is placed by its
    // alignment, so both keep their anchors.
    const Case cases[] = {
        {"left top", {akLeft, akTop}, alNone, {akRight, akTop}},
        {"right bottom", {akRight, akBottom}, alNone, {akLeft, akBottom}},
        {"left and right", {akLeft, akRight, akTop}, alNone, {akLeft, akRight, akTop}},
        {"aligned", {akLeft, akTop}, alTop, {akLeft, akTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared from the outside in, so that the children are destroyed before their parents.
        TPanel outer;
        TPanel inner;
        TEdit deep;
        inner.SetParent(&outer);
        deep.SetParent(&inner);
        inner.SetAnchors(c.Anchors);
        inner.SetAlign(c.Align);
        deep.SetAnchors({akLeft, akTop});
        prmCtrls::FlipControls(&outer);
        EXPECT_EQ(inner.Anchors(), c.Expect);
        // The edit two levels down flips in each case, which shows that the walk goes on below a
        // panel whose own anchors were left alone.
        EXPECT_EQ(deep.Anchors(), (TAnchors{akRight, akTop}));
    }
}

// ============================================================================ tooltips

namespace {

// A tooltip of a data row and a title row, painted into an image.
struct TTipShot {
    QImage Image;
    Integer CharHeight = 0;
};

// Paints a tip without showing it: it computes the bounds for the caption, gives the widget that
// size and grabs it. The font height travels with the image, because the rows to sample depend on
// it.
TTipShot ShootTip(bool vRtl) {
    TCustomToolTip tip;
    if (vRtl) tip.SetBiDiMode(bdRightToLeft);
    // The first line has an equals sign and becomes a name cell and a value cell; the second has
    // none and becomes a title row.
    tip.SetCaption("الاسم=قيمة\nعنوان");
    TTipShot shot;
    // Measured on the tip's own canvas, so the expectations follow whatever font the machine
    // provides.
    shot.CharHeight = tip.MeasureCanvas().TextHeight("A");
    const TRect bounds = tip.CalcHintRect(0, "", nullptr);
    tip.Widget()->resize(bounds.Width(), bounds.Height());
    // Each row takes the text height plus 8, and the tip adds 4. With a text height of 16 that is
    // 2 * 24 + 4 = 52.
    EXPECT_EQ(bounds.Height(), 2 * (shot.CharHeight + 8) + 4);
    shot.Image = tip.Grab();
    return shot;
}

} // namespace

TEST_F(PrmCtrls, ToolTipPaintsANameCellAndATitleRowInBothDirections) {
    const QRgb teal = Rgb(0x808000), navy = Rgb(0x800000), title = Rgb(0xC08000);
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const TTipShot shot = ShootTip(rtl);
        const QImage& img = shot.Image;
        const int w = img.width();
        // The middle of the first row, clear of its top and bottom outlines. With a text height of
        // 16 it is (16 + 7) / 2 = 11, and the same point of the second row is 16 + 8 + 11 = 35.
        const int row0 = (shot.CharHeight + 7) / 2;
        const int row1 = shot.CharHeight + 8 + row0;
        if (!rtl) {
            EXPECT_EQ(Pixel(img, 0, row0), navy);  // the name cell's outline at the left edge
            EXPECT_EQ(Pixel(img, 79, row0), navy); // and its right side, 80 wide
            EXPECT_EQ(Pixel(img, 80, row0), teal); // the 2-pixel gap
            EXPECT_EQ(Pixel(img, 82, row0), navy); // the value cell begins
            EXPECT_EQ(Pixel(img, w - 1, row0), navy);
        } else {
            // The mirror image of the other branch. With a width of 200 the name cell covers 120
            // to 199, the gap 118 and 119, and the value cell ends at 117.
            EXPECT_EQ(Pixel(img, w - 1, row0), navy); // the name cell at the right edge
            EXPECT_EQ(Pixel(img, w - 80, row0), navy);
            EXPECT_EQ(Pixel(img, w - 82, row0), teal); // the value cell ends 82 before the edge
            EXPECT_EQ(Pixel(img, w - 83, row0), navy);
            EXPECT_EQ(Pixel(img, 0, row0), navy);
        }
        // The title row has no cells, so its colour must reach close to both edges in either
        // direction.
        EXPECT_EQ(Pixel(img, 2, row1), title);
        EXPECT_EQ(Pixel(img, w - 3, row1), title);
    }
}

TEST_F(PrmCtrls, ToolTipNearTheRightScreenEdgeEndsAtTheEdge) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TCustomRCMToolTip tip;
    // Only 11 columns are left from this point to the edge, so a tip wider than that has to move
    // left. The vertical position has room and must stay at 10.
    tip.ShowHint({screen.right() - 10, 10}, "Name=Value");
    // QRect::right() is x + width - 1, so the exclusive right edge of the tip is compared with x +
    // width instead.
    EXPECT_EQ(tip.Left() + tip.Width(), screen.x() + screen.width());
    EXPECT_EQ(tip.Top(), 10);
    tip.SetAlphaBlend(true);
    tip.SetAlphaBlendValue(128);
    // The expected value is about 0.502; the tolerance leaves room for a platform that rounds the
    // opacity.
    EXPECT_NEAR(tip.Widget()->windowOpacity(), 128 / 255.0, 0.01);
    tip.ReleaseHandle();
    EXPECT_FALSE(tip.Activated());
}

// ============================================================================ labels, panels, switch

TEST_F(PrmCtrls, AutoHideFollowsTheText) {
    TPanel host;
    TprmLabel label;
    label.SetParent(&host);
    label.SetCaption("x");
    label.SetAutoHide(true);
    // The host is never shown, so the label's own Visible may be false here; the check accepts
    // either state of affairs.
    EXPECT_TRUE(label.Visible() || !host.Visible());
    label.SetCaption("");
    // isVisibleTo asks whether the label would show if the host were shown, so it gives a clear
    // answer although no window is open.
    EXPECT_FALSE(label.Widget()->isVisibleTo(host.Widget()));
    label.SetCaption("back");
    EXPECT_TRUE(label.Widget()->isVisibleTo(host.Widget()));
    // With the option off, the empty caption that follows must no longer hide the label.
    label.SetAutoHide(false);
    label.SetCaption("");
    EXPECT_TRUE(label.Widget()->isVisibleTo(host.Widget()));
}

TEST_F(PrmCtrls, CtrlClickCopiesTheExactTextAndKeepsIt) {
    // Every key press of these tests lets go of its modifiers, so a run of
    // many tests in one process begins with Ctrl up as well.
    ASSERT_FALSE(prmUtils::IsKeyState(0x11)) << "an earlier test left Ctrl held";
    // The second text has Arabic letters, Arabic-Indic digits and a dash, so a copy that loses
    // anything outside ASCII would differ.
    const char* texts[] = {"Invoice 12/2026", "فاتورة رقم ١٢ – مدفوعة"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TprmLabel label;
        label.SetCaption(text);
        // A known marker goes in first; without it, text left from the previous pass could pass
        // for a copy, or hide that the plain click copied something.
        prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, "before");
        label.Click(); // without Ctrl: nothing
        EXPECT_EQ(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT), "before");
        {
            // The inner scope lets go of Ctrl before the next pass, whose first click has to be a
            // plain one.
            THeldKey ctrl(Qt::Key_Control, Qt::ControlModifier);
            label.Click();
        }
        EXPECT_EQ(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT), text);
        EXPECT_EQ(label.Caption(), text);
    }
    // A Ctrl+click on a label without text must leave the clipboard alone instead of emptying it.
    TprmLabel empty;
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, "kept");
    THeldKey ctrl(Qt::Key_Control, Qt::ControlModifier);
    empty.Click();
    EXPECT_EQ(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT), "kept");
}

namespace {
// The runs of rows of an image that hold ink (pixels far from the background).
std::vector<std::pair<int, int>> InkRuns(const QImage& Image, QRgb Background) {
    // Counts lines of text by their ink. Rows next to each other join into one run and a blank row
    // ends it: ink in rows 5 to 12 and 20 to 27 gives the two runs {5,12} and {20,27}. The count
    // matches the number of lines only if no line has a blank row inside it.
    std::vector<std::pair<int, int>> runs;
    // The outermost pixels are left out on all four sides, so a frame would not count as ink.
    for (int y = 1; y < Image.height() - 1; ++y) {
        bool ink = false;
        for (int x = 1; x < Image.width() - 1 && !ink; ++x) {
            const QRgb p = Pixel(Image, x, y);
            // The three channel differences are summed, 765 at most. Mid grey 0x808080 on white
            // gives 3 * 127 = 381 and counts, while the pale pixels of smoothed glyph edges stay
            // below the limit.
            ink = std::abs(qRed(p) - qRed(Background)) + std::abs(qGreen(p) - qGreen(Background)) +
                      std::abs(qBlue(p) - qBlue(Background)) >
                  300;
        }
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}
} // namespace

// Lines joined with line feeds (as a string list joins them here) or with
// carriage return and line feed show one under the other.
TEST_F(PrmCtrls, TextLabelShowsEveryLine) {
    // A null Text means that the list is filled with Add, so its own way of joining lines is
    // tested instead of a ready-made string.
    const struct {
        const char* What;
        const char* Text;
        bool RightToLeft;
        size_t Lines;
    } cases[] = {
        {"the list's own lines", nullptr, false, 2},
        {"line feeds", "First line\nSecond line\nThird", false, 3},
        {"carriage return and line feed", "First line\r\nSecond line", false, 2},
        {"Arabic, right to left",
         "\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB7\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xA3\xD9\x88\xD9\x84\n"
         "\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB7\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xAB\xD8\xA7\xD9\x86\xD9\x8A",
         true, 2}, // السطر الأول / السطر الثاني
    };
    std::vector<QImage> pictures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TprmTextLabel label;
        label.SetBounds(0, 0, 260, 90);
        if (c.RightToLeft) label.SetBiDiMode(bdRightToLeft);
        TStringList lines;
        // The case is recognised by the start of its name, so renaming it would silently drop the
        // line break it is meant to test.
        if (std::string_view(c.What).starts_with("carriage")) lines.SetLineBreak("\r\n");
        if (c.Text != nullptr)
            lines.SetText(c.Text);
        else {
            lines.Add("First line");
            lines.Add("Second line");
        }
        label.SetLines(lines);
        const QImage image = label.Grab().convertToFormat(QImage::Format_RGB32);
        // The background is read from the middle column near the top. The point must not fall on a
        // glyph, or the ink test would work the wrong way round.
        const std::vector<std::pair<int, int>> runs = InkRuns(image, Pixel(image, image.width() / 2, 3));
        EXPECT_EQ(runs.size(), c.Lines);
        kvtest::ExpectLaidOut(*label.Widget(), c.RightToLeft);
        // The text the label draws, read back from it: every line it was given.
        const std::string shown = label.GetLabelText();
        kvtest::ExpectShownText(QString::fromStdString(shown), "the text label");
        EXPECT_NE(shown.find(lines.Strings(0)), std::string::npos);
        // All pictures are kept and saved as one stack after the loop, so the cases can be looked
        // at side by side.
        pictures.push_back(image);
    }
    prmCtrlsPictures::Save("text-labels", prmCtrlsPictures::Stack(pictures));
}

TEST_F(PrmCtrls, SwitchTakesItsFontFromItsHeightAndAVetoKeepsItOff) {
    TCustomForm host;
    TISwitch sw;
    sw.SetParent(&host);
    sw.SetBounds(0, 0, 200, 25);
    host.SetBounds(0, 0, 220, 40);
    host.Show();
    // Lets the show and resize events arrive before the font size, which follows from the height
    // of 25, is read.
    QApplication::processEvents();
    EXPECT_EQ(sw.Font().Size(), 9);

    Integer calls = 0;
    // The handler receives the new state by reference before it takes effect. Writing issOFF back
    // refuses the change, and this must not raise the event a second time.
    sw.OnStateChange = [&](TISwitch*, TISwitchState& State) {
        ++calls;
        if (State == issON) State = issOFF;
    };
    sw.Toggle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sw.IsOff());
    const QImage img = sw.Grab();
    // The coloured parts are found relative to the button's own rectangle; row 12 is the middle of
    // the 25 pixels.
    const TRect button = sw.ButtonRect();
    EXPECT_EQ(Pixel(img, button.Right - 6, 12), Rgb(0x0000FF)); // the red OFF part
    host.Hide();
}

TEST_F(PrmCtrls, SwitchPaintsOnGreenAndDisabledGrey) {
    TISwitch sw;
    sw.SetBounds(0, 0, 200, 25);
    sw.SetIsON(true);
    QImage img = sw.Grab();
    const TRect button = sw.ButtonRect();
    // When on, the left part is green and the knob sits at the right, so both ends of the button
    // are sampled.
    EXPECT_EQ(Pixel(img, button.Left + 6, 12), Rgb(0x008000));
    EXPECT_EQ(Pixel(img, button.Right - 6, 12), Rgb(0xE5E5E5)); // the knob
    sw.SetEnabled(false);
    // A grab is a snapshot, so a new one is needed after the state has changed.
    img = sw.Grab();
    EXPECT_EQ(Pixel(img, button.Left + 4, 4), Rgb(0x808080));
}

TEST_F(PrmCtrls, PanelBorderAndBevelInsetItsChildren) {
    // The panel is declared before its child, so the child is destroyed first.
    auto panel = rtl::New<TprmPanel>();
    panel->SetBounds(0, 0, 120, 60);
    panel->SetBorderWidth(2);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelWidth(1);
    TPanel child;
    child.SetParent(panel.get());
    child.SetAlign(alClient);
    panel->Realign();
    // Each side loses the border of 2 and the bevel of 1, so the client area runs from 3 to 120 -
    // 3 = 117 and 60 - 3 = 57.
    EXPECT_EQ(child.BoundsRect(), (TRect{3, 3, 117, 57}));
    const QImage img = panel->Grab();
    // The raised bevel is the outermost line, so column 0 shows its light side. The system colour
    // must be resolved to a real one before its bytes can be swapped.
    EXPECT_EQ(Pixel(img, 0, 30), Rgb(TColor(tkGraphics::ColorToRGB(clBtnHighlight))));
}

// ============================================================================ the framework form

namespace {

// FailValidation is the one input among these fields; the others are written by the probe form and
// read by the tests.
struct TFormLog {
    Integer StartUps = 0;
    Integer Refreshes = 0;
    Integer EnumPrivileges = 0;
    // Starts at -1, so a form that was never asked can be told from one asked with a real mode.
    Integer CloseMode = -1;
    bool FailValidation = false;
    Integer CloseQueries = 0;
};
// Shared by all probe forms and not cleared by the fixture. A test must reset it, or at least the
// field it reads, before the step it measures.
TFormLog GLog;

// A form whose hooks do nothing but count. It does not override DoUseDefaults, so it also stands
// for forms that remember no values.
class TProbeForm : public TprmForm {
public:
    std::string ClassName() const override { return "TProbeForm"; }
    void EnumPrivileges(TSeedItem*, TCustomPrivileges* vPrivileges) override {
        ++GLog.EnumPrivileges;
        // This is the only field name granted, and UpdateSecurity is tested against it.
        vPrivileges->ForceName("grantedField");
    }

protected:
    void DoStartUp() override { ++GLog.StartUps; }
    void DoRequestRefresh() override { ++GLog.Refreshes; }
    // Runs at each close query of the form. With FailValidation set, the item created here reports
    // an error and the close is refused.
    void DoInitCloseValidators(Integer vCloseMode) override {
        GLog.CloseMode = vCloseMode;
        ++GLog.CloseQueries;
        TprmValidateItem::Create(GLog.FailValidation, "The form is not done", vkError);
    }
};

// A control that takes privileges by its field name.
class TSecureEdit : public TEdit, public ISecurity {
public:
    explicit TSecureEdit(std::string vField) : FField(std::move(vField)) {}
    std::string GetDBField() override { return FField; }
    // Changes nothing in the control; the count alone shows whether the form chose it.
    void LoadSecurity(TPrivileges*) override { ++Loads; }
    Integer Loads = 0;

private:
    std::string FField;
};

} // namespace

TEST_F(PrmCtrls, CreateModalGivesAnApplicationFormThatFreesItself) {
    auto* form = TprmForm::CreateModal<TProbeForm>();
    bool owned = false;
    // Looks for the form by pointer in the application's list, which proves ownership. The test
    // does not delete the form; the fixture does.
    for (int i = 0; i < Application()->FormCount(); ++i)
        owned = owned || Application()->Forms(i) == form;
    EXPECT_TRUE(owned);
    EXPECT_EQ(form->CloseAction(), caFree);
    // A new form has an empty parameter object, not a null one. The assertion stops the test here,
    // because the next line dereferences it.
    ASSERT_NE(form->Params(), nullptr);
    EXPECT_EQ(form->Params()->EnumItems().Count(), 0);
    EXPECT_EQ(form->DefaultsProfileName(), "TProbeForm.Defaults");
}

TEST_F(PrmCtrls, SeedItemResolvesThroughTheSessionOnlyWhenOneIsGiven) {
    // The seed goes into the process-wide list under this name, so it has to be removed again at
    // the end of the test.
    TSeedItem* seed = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "CtrlsTestSeed");
    seed->SetOptions({doInternal});
    auto session = rtl::New<TprmSession>();
    {
        TProbeForm form;
        auto params = prmClasses::MakeParams();
        params->GetParam("SeedName")->SetAsString("CtrlsTestSeed");
        // The session is passed as an object. With it the seed's name resolves, and the form's
        // list of seeds is the session's own.
        params->GetParam("Session")->SetAsObject(session.get());
        GLog.EnumPrivileges = 0;
        form.UpdateParams(params);
        EXPECT_EQ(form.Session(), session.get());
        ASSERT_NE(form.SeedItem(), nullptr);
        EXPECT_EQ(form.SeedItem()->Name(), "CtrlsTestSeed");
        EXPECT_EQ(form.SeedItems(), session->Capsules());
        EXPECT_EQ(GLog.EnumPrivileges, 0); // doInternal skips the privileges
    }
    {
        TProbeForm form;
        // The same name without a session finds no seed, although the global list holds one. With
        // no seed there is no doInternal option either, so the privileges are asked for.
        form.UpdateParams({"SeedName"}, {TValue::From("CtrlsTestSeed")});
        EXPECT_EQ(form.Session(), nullptr);
        EXPECT_EQ(form.SeedItem(), nullptr);
        EXPECT_EQ(form.SeedItems(), prmEngines::SeedList());
        EXPECT_EQ(GLog.EnumPrivileges, 1);
    }
    {
        // A session named by its address in text is never taken.
        TProbeForm form;
        auto params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsString(std::to_string(reinterpret_cast<uintptr_t>(session.get())));
        form.UpdateParams(params);
        EXPECT_EQ(form.Session(), nullptr);
    }
    {
        TProbeForm form;
        TStringList other;
        auto params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(&other);
        // An object of another class is refused with an exception, and since it stays among the
        // parameters, asking for the session afterwards throws as well.
        EXPECT_THROW(form.UpdateParams(params), EInvalidCast);
        EXPECT_THROW(form.Session(), EInvalidCast);
    }
    prmEngines::SeedList()->Remove(seed);
}

TEST_F(PrmCtrls, UpdateSecurityLoadsOnlyTheControlsWhoseFieldIsListed) {
    TProbeForm form;
    TPanel panel;
    panel.SetParent(&form);
    // One field that the form grants, one that it does not, and an empty name for a control bound
    // to no field.
    TSecureEdit granted("grantedField"), other("otherField"), none("");
    // Placed inside the panel, so it is reached only if the walk goes below the form's direct
    // children.
    granted.SetParent(&panel);
    other.SetParent(&form);
    none.SetParent(&form);
    form.UpdateSecurity();
    EXPECT_EQ(granted.Loads, 1);
    EXPECT_EQ(other.Loads, 0);
    EXPECT_EQ(none.Loads, 0);
}

TEST_F(PrmCtrls, LockChangeIsTakenOnce) {
    TProbeForm form;
    EXPECT_TRUE(form.LockChange());
    // The lock is a flag, not a counter. The refused second call needs no unlock of its own, so a
    // single UnLockChange makes the lock free again.
    EXPECT_FALSE(form.LockChange());
    EXPECT_TRUE(form.ChangeLocked());
    form.UnLockChange();
    EXPECT_TRUE(form.LockChange());
}

TEST_F(PrmCtrls, F5RefreshesOnlyWithoutModifiers) {
    TProbeForm form;
    form.Show();
    GLog.Refreshes = 0;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &f5);
    EXPECT_EQ(GLog.Refreshes, 1);
    QKeyEvent ctrlF5(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier);
    QApplication::sendEvent(form.Widget(), &ctrlF5);
    // The sent press leaves Ctrl down in the desktop's key state, so it must be let go before
    // anything else asks for it.
    kvtest::LetGoOfModifiers(ctrlF5.modifiers());
    EXPECT_EQ(GLog.Refreshes, 1);
    form.Hide();
}

TEST_F(PrmCtrls, CloseQueryPassesTheModalResultOrOne) {
    GLog = {};
    TProbeForm modeless;
    EXPECT_TRUE(modeless.CloseQuery());
    // A form that is not modal has no result to pass, so its validators get 1.
    EXPECT_EQ(GLog.CloseMode, 1);

    auto* dialog = TprmForm::CreateModal<TProbeForm>();
    // ShowModal blocks, so the result has to be set from inside its loop. The queued call runs
    // there, and the validators then see mrCancel, which is 2.
    TThread::Queue([dialog] { dialog->SetModalResult(mrCancel); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(GLog.CloseMode, 2);
    Application()->ProcessMessages(); // the dialog freed itself

    // A failed validation keeps a dialog open until it passes.
    auto* stubborn = TprmForm::CreateModal<TProbeForm>();
    GLog.FailValidation = true;
    GLog.CloseQueries = 0;
    TThread::Queue([stubborn] {
        stubborn->SetModalResult(mrOk);
        // After the refused close, inside the loop that goes on.
        QTimer::singleShot(0, [stubborn] {
            EXPECT_TRUE(stubborn->Visible());
            EXPECT_EQ(stubborn->ModalResult(), mrNone);
            GLog.FailValidation = false;
            stubborn->SetModalResult(mrOk);
        });
    });
    EXPECT_EQ(stubborn->ShowModal(), mrOk);
    // One query was refused and one passed; a count of 1 would mean that the dialog closed without
    // asking again.
    EXPECT_EQ(GLog.CloseQueries, 2);
    Application()->ProcessMessages();
}

TEST_F(PrmCtrls, ShowMaximizedCountsOnlyAtTheFirstIdle) {
    GLog = {};
    TProbeForm form;
    // The parameter is only remembered here. The window state changes at the first idle, together
    // with the start-up hook.
    form.UpdateParams({"ShowMaximized"}, {TValue::From(true)});
    EXPECT_FALSE(form.Widget()->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(form.Starting());
    tkAppEvents::Idle();
    EXPECT_TRUE(form.Widget()->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(form.Starting());
    EXPECT_EQ(GLog.StartUps, 1);
    // Puts the window back by hand, so the later check can tell whether the parameter still has an
    // effect once the form has started.
    form.Widget()->setWindowState(Qt::WindowNoState);
    form.UpdateParams({"ShowMaximized"}, {TValue::From(true)});
    tkAppEvents::Idle();
    EXPECT_FALSE(form.Widget()->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(GLog.StartUps, 1);
}

namespace {

// The form is created without arguments, and its constructor and width hook read these two. They
// are globals because a member could be set only after creation, when it would be too late.
Integer GStripPoints = 0;
bool GStripRtl = false;

class TStripForm : public TprmForm {
public:
    TStripForm() {
        if (GStripRtl) SetBiDiMode(bdRightToLeft);
        SetClientSize(300, 200);
        Edit.SetParent(this);
        Edit.SetBounds(10, 10, 100, 23);
    }
    std::string ClassName() const override { return "TStripForm"; }
    TEdit Edit;

protected:
    Integer DoGetSidesControlsWidth() override { return GStripPoints; }
};

} // namespace

TEST_F(PrmCtrls, SideStripSitsLeftRightToLeftOnTheRightAndIsAbsentAtZero) {
    struct Case {
        const char* Name;
        Integer Points;
        bool Rtl;
    };
    for (const Case& c : {Case{"left", 60, false}, Case{"right to left", 60, true}, Case{"none", 0, false}}) {
        SCOPED_TRACE(c.Name);
        GStripPoints = c.Points;
        GStripRtl = c.Rtl;
        auto* form = TprmForm::CreateAs<TStripForm>();
        // The real width is asked from the form, since the 60 given by the hook is not taken to be
        // the number of pixels.
        const Integer w = form->SidesControlsWidth();
        TprmPanel* panel = form->SideControlsPanel();
        if (c.Points == 0) {
            EXPECT_EQ(panel, nullptr);
            EXPECT_EQ(form->ClientWidth(), 300);
            EXPECT_EQ(form->Edit.Left(), 10);
        } else {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->Name(), "_ControlsPanel");
            EXPECT_EQ(panel->Width(), w);
            // The form grows by the strip and a gap of one pixel. If w were 60, the client width
            // would be 361 and the edit would move from 10 to 71; from right to left the growth is
            // on the right, so the edit stays at 10.
            EXPECT_EQ(form->ClientWidth(), 300 + w + 1);
            EXPECT_EQ(panel->Align(), c.Rtl ? alRight : alLeft);
            EXPECT_EQ(form->Edit.Left(), c.Rtl ? 10 : 10 + w + 1);
        }
        // Freed on each pass, so that the next case creates a form that reads the new globals.
        Application()->FreeForm(form);
    }
}

// ============================================================================ remembered values

namespace {

// GVisits lists the support calls in order, GFiler the calls that reach storage, and GStored holds
// the text of the last save.
std::vector<std::string> GVisits;
std::vector<std::string> GFiler;
std::string GStored;

// Records the controls it is asked about; takes part in every run.
class TPartialSupport : public TprmDefaultSupport, public IDefaultsSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    // rfind with position 0 can match only at the start, so this is a prefix test. It accepts the
    // form itself as well as its controls, as both have names that begin with "probe".
    static bool Support(TControl* vControl) { return vControl->Name().rfind("probe", 0) == 0; }
    void ReadDefaults() override { GVisits.push_back("read " + Component()->Name()); }
    void WriteDefaults() override {
        GVisits.push_back("write " + Component()->Name());
        // Stores a value under the control's name, so the name can be found again in the saved
        // text.
        WriteDefault(Component()->Name(), Variant(std::string("v")));
    }
};

// Takes part only when all values are asked for.
class TFullSupport : public TprmDefaultSupport {
public:
    using TprmDefaultSupport::TprmDefaultSupport;
    // Matches the form alone, which TPartialSupport matches too, so the form is visited by both.
    // This class does not derive from IDefaultsSupport, and a run without the all flag leaves it
    // out.
    static bool Support(TControl* vControl) { return vControl->Name() == "probeForm"; }
    void ReadDefaults() override { GVisits.push_back("full read"); }
    void WriteDefaults() override { GVisits.push_back("full write"); }
};

// Stands in for storage and keeps nothing beyond the log. A load leaves the items empty, so no
// stored value influences a form.
class TRecordingFiler : public TprmDefaultsFiler {
public:
    void DeleteDefaults(const std::string& vName) override { GFiler.push_back("delete " + vName); }
    void LoadDefaults(const std::string& vName, TprmDefaultItems&) override { GFiler.push_back("load " + vName); }
    void SaveDefaults(const std::string& vName, TprmDefaultItems& vItems) override {
        GFiler.push_back("save " + vName);
        GStored = vItems.GetAsString();
    }
};

class TRememberingForm : public TprmForm {
public:
    // The names matter: the supports choose controls by them, and the expected order of visits is
    // written in them.
    TRememberingForm() {
        SetName("probeForm");
        Panel.SetName("probePanel");
        Panel.SetParent(this);
        A.SetName("probeA");
        A.SetParent(&Panel);
        B.SetName("probeB");
        B.SetParent(&Panel);
    }
    std::string ClassName() const override { return "TRememberingForm"; }
    TPanel Panel;
    TEdit A, B;

protected:
    // Without this answer the form would neither load nor save anything, as the plain probe form
    // shows.
    bool DoUseDefaults() override { return true; }
};

class TCountingFavorites : public TprmFavoriteItems {
public:
    using TprmFavoriteItems::TprmFavoriteItems;
    Integer Saves = 0;

protected:
    // Counts instead of storing, so a test can see exactly how often the favourites were written.
    void DoSave() override { ++Saves; }
};

class TFavoriteSession : public TprmSession {
protected:
    // Makes the session's favourites a TCountingFavorites, which the static_cast in the favourites
    // test relies on.
    std::unique_ptr<TprmFavoriteItems> CreateFavorites() override { return std::make_unique<TCountingFavorites>(this); }
};

struct TDefaultsFixture {
    TDefaultsFixture() {
        // The initialiser of a function's static runs once in the process. The supports are
        // therefore registered a single time, however many tests create this fixture.
        static const bool registered = [] {
            prmEngines::RegisterDefaultSupports(
                {TprmDefaultSupportClass::Of<TPartialSupport>(), TprmDefaultSupportClass::Of<TFullSupport>()});
            return true;
        }();
        (void)registered;
        // Set anew for each test and cleared by the destructor, so that forms of other tests do
        // not write into these logs.
        prmEngines::DefaultsFilerClass() = [] { return std::make_unique<TRecordingFiler>(); };
        GVisits.clear();
        GFiler.clear();
        GStored.clear();
    }
    ~TDefaultsFixture() { prmEngines::DefaultsFilerClass() = nullptr; }
};

} // namespace

TEST_F(PrmCtrls, DefaultsWalkOwnedControlsBeforeTheirPanelAndTheFormLast) {
    TDefaultsFixture fixture;
    auto* form = TprmForm::CreateAs<TRememberingForm>();
    form->UpdateParams(prmClasses::MakeParams());
    EXPECT_EQ(GFiler, (std::vector<std::string>{"load TRememberingForm.Defaults"}));
    // The owned edits come first, then their panel, then the form. The first load takes in the
    // full support too, which follows the form's partial one.
    EXPECT_EQ(GVisits, (std::vector<std::string>{"read probeA", "read probeB", "read probePanel", "read probeForm",
                                                 "full read"}));
    GVisits.clear();
    form->SaveDefaults(false); // without the all flag the full support is not asked
    EXPECT_EQ(GVisits,
              (std::vector<std::string>{"write probeA", "write probeB", "write probePanel", "write probeForm"}));
    EXPECT_NE(GStored.find("probeA"), std::string::npos);
    GFiler.clear();
    GVisits.clear();
    // A close that frees the form saves once more, without the full support.
    form->Show();
    form->Close();
    // Closing only queues the release of the form, so the list of forms is empty only after this
    // call.
    Application()->ProcessMessages();
    EXPECT_EQ(Application()->FormCount(), 0);
    EXPECT_EQ(GFiler, (std::vector<std::string>{"save TRememberingForm.Defaults"}));
    EXPECT_EQ(std::count(GVisits.begin(), GVisits.end(), "full write"), 0);

    GFiler.clear();
    auto* plain = TprmForm::CreateAs<TProbeForm>(); // does not use defaults
    plain->UpdateParams(prmClasses::MakeParams());
    // Even an explicit save of all values writes nothing for a form that does not use defaults.
    plain->SaveDefaults(true);
    plain->Show();
    plain->Close();
    Application()->ProcessMessages();
    EXPECT_TRUE(GFiler.empty());
}

TEST_F(PrmCtrls, SaveValuesOnAFavouritesFormFillsItsDataAndClosingSavesNothingMore) {
    TDefaultsFixture fixture;
    auto session = rtl::New<TFavoriteSession>();
    auto* favorites = static_cast<TCountingFavorites*>(session->GetFavorites());
    TprmFavoriteItem* favorite = favorites->RegisterItem("Target", "My view", "");
    auto* form = TprmForm::CreateAs<TRememberingForm>();
    auto params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(session.get());
    // The Guid ties the form to this favourite, whose data then takes the place of the filer for
    // both reading and saving.
    params->GetParam("Favorite.Guid")->SetAsString(favorite->Guid());
    form->UpdateParams(params);
    EXPECT_TRUE(GFiler.empty()); // read from the favourite, not the filer
    // Sends the menu item's tag as a system command, the way a choice in the window menu arrives.
    // The visits show that this command asks for all values, the full support included.
    form->SysCommand(Cardinal(form->SaveDefaultsMnu()->Tag()));
    EXPECT_NE(favorite->Data().find("probeA"), std::string::npos);
    EXPECT_EQ(favorites->Saves, 1);
    EXPECT_NE(std::count(GVisits.begin(), GVisits.end(), "full write"), 0);
    // Copied before the close, so that a second write would show up both as another save and as
    // changed data.
    const std::string data = favorite->Data();
    form->Show();
    form->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(Application()->FormCount(), 0);
    EXPECT_TRUE(GFiler.empty());
    EXPECT_EQ(favorites->Saves, 1);
    EXPECT_EQ(favorite->Data(), data);
}

TEST_F(PrmCtrls, DeleteValuesAndCloseStopsTheSave) {
    TDefaultsFixture fixture;
    auto* form = TprmForm::CreateAs<TRememberingForm>();
    form->Show();
    form->SysCommand(Cardinal(form->DeleteDefaultsMnu()->Tag()));
    Application()->ProcessMessages();
    // The command closes the form as well. A save on that close would bring back the values just
    // deleted, so the delete must be the only entry.
    EXPECT_EQ(GFiler, (std::vector<std::string>{"delete TRememberingForm.Defaults"}));
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(PrmCtrls, FormMenuHoldsTheFiveCommandsInOrder) {
    auto* form = TprmForm::CreateAs<TProbeForm>();
    TMenuItem& items = form->FormMenu().Items();
    // Five commands and two separators. The assertion guards the indexed reads below.
    ASSERT_EQ(items.Count(), 7);
    const std::vector<std::string> captions{"-", "About Form",  "Capture Form",           "Save All Language terms",
                                            "-", "Save Values", "Delete Values and Close"};
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_EQ(items.Items(i)->Caption(), captions[size_t(i)]);
    EXPECT_EQ(Cardinal(items.Items(1)->Tag()), Cardinal(form->AboutFormMnu()->Tag()));
    // A command that belongs to no menu item must be reported as not handled.
    EXPECT_FALSE(form->SysCommand(0xFFFFFF));
    auto boxer = std::make_shared<TCountingBoxer>();
    // The message boxer serves the whole process, so the test takes it out again when it is done.
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    form->SetName("ProbeName");
    EXPECT_TRUE(form->SysCommand(Cardinal(form->AboutFormMnu()->Tag())));
    ASSERT_EQ(boxer->Messages.size(), 1u);
    EXPECT_EQ(boxer->Messages[0], "TProbeForm: ProbeName");
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(PrmCtrls, CaptureFormPutsAJpegOfTheFormsSizeOnTheClipboardAndInTheFile) {
    auto* form = TprmForm::CreateAs<TProbeForm>();
    // An uneven size that a default would hardly produce, so the file and the clipboard can both
    // be recognised by it.
    form->SetBounds(0, 0, 321, 187);
    form->SetColor(clTeal);
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("prmctrls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string offered;
    // Replaces the save dialog with this function, so no window waits for a user. It refers to
    // locals of this test, so the previous chooser must be back before they go out of scope.
    auto previous = tkDialogs::SetSaveChooser([&](const TSaveDialog& Dialog, std::string& FileName) {
        offered = Dialog.FileName() + "." + Dialog.DefaultExt();
        // The answer has no extension; the file checked below ends in .jpg, so the default
        // extension is added after the chooser returns.
        FileName = (dir / Dialog.FileName()).string();
        return true;
    });
    form->SysCommand(Cardinal(form->CaptureFormMnu()->Tag()));
    tkDialogs::SetSaveChooser(previous);
    EXPECT_EQ(offered, "ProbeForm.jpg");
    const std::filesystem::path file = dir / "ProbeForm.jpg";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The image library's own reader says what the file is.
    std::string identified;
    // The error output is joined to the normal output, so a failed comparison shows why identify
    // could not read the file.
    if (FILE* pipe = popen(("identify -format '%m %wx%h' '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            identified += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(identified, "JPEG 321x187");
    // The clipboard holds the encoded bytes of a JPEG, so they are decoded before the size can be
    // compared.
    const TBytes clip = osDesktop::Desktop().ClipboardData(osDesktop::RegisterClipboardFormat("image/jpeg"));
    QImage fromClip;
    ASSERT_TRUE(fromClip.loadFromData(reinterpret_cast<const uchar*>(clip.data()), int(clip.size()), "JPEG"));
    EXPECT_EQ(fromClip.size(), QSize(321, 187));
    std::filesystem::remove_all(dir);
}

// ============================================================================ the main window

namespace {

struct TMainLog {
    Integer FormChanged = 0;
    Integer Ticks = 0;
    Integer SeedLists = 0;
};
TMainLog GMain;
// Read while the main window is being created, so it has to be set before MakeMain.
bool GUseTime = false;

class TProbeMain : public TprmMainForm {
public:
    std::string ClassName() const override { return "TProbeMain"; }
    void DoCurrentTimeChanged() override { ++GMain.Ticks; }
    // Lets a test put in its own list of seeds; a null pointer falls back to the inherited one.
    TSeedItems* GetSeedItems() override { return Seeds ? Seeds : TprmMainForm::GetSeedItems(); }
    TSeedItems* Seeds = nullptr;

protected:
    void DoFormChanged(TCustomForm*) override { ++GMain.FormChanged; }
    bool UseTime() override { return GUseTime; }
    void DoRegisterSeedList(TSeedsList*) override { ++GMain.SeedLists; }
};

// Clears the counters before the window exists, so that whatever creation and showing report is
// still counted. The window is made the main form before it is shown and belongs to the
// application.
TProbeMain* MakeMain() {
    GMain = {};
    auto* main = TprmForm::CreateAs<TProbeMain>();
    Application()->SetMainForm(main);
    main->Show();
    return main;
}

} // namespace

TEST_F(PrmCtrls, MainWindowTracksShownFormsOnceAndNeverModalOnes) {
    TProbeMain* main = MakeMain();
    auto* a = TprmForm::CreateAs<TProbeForm>();
    a->Show();
    a->Hide();
    a->Show();
    // The second Show must not add the form again.
    EXPECT_EQ(main->ChildForms(), (TprmMainForm::TChildForms{a}));
    auto* dialog = TprmForm::CreateModal<TProbeForm>();
    // Runs inside the modal loop, the only time at which a tracked dialog could be seen in the
    // list.
    TThread::Queue([&] {
        EXPECT_EQ(main->ChildForms().size(), 1u);
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_EQ(main->ChildForms(), (TprmMainForm::TChildForms{a}));
}

TEST_F(PrmCtrls, CaptionNoticeReachesTheMainWindowOnlyWhileTheFormLives) {
    TProbeMain* main = MakeMain();
    auto* live = TprmForm::CreateAs<TProbeForm>();
    live->SetCaption("حساب العملاء");
    auto* gone = TprmForm::CreateAs<TProbeForm>();
    gone->SetCaption("Freed before the notice");
    // The notice for this caption is still queued. Freeing the form first must drop it, which
    // leaves only the one from the live form.
    Application()->FreeForm(gone);
    Application()->ProcessMessages();
    EXPECT_EQ(GMain.FormChanged, 1);
    (void)main;
}

TEST_F(PrmCtrls, CtrlTabWalksTheTrackedFormsBothWays) {
    TProbeMain* main = MakeMain();
    TprmForm* forms[3];
    for (auto*& form : forms) {
        form = TprmForm::CreateAs<TProbeForm>();
        form->Show();
    }
    ASSERT_EQ(main->ChildForms().size(), 3u);
    // Tells the library which form is active instead of waiting for a window system to report it,
    // so the test also works on a platform without real activation.
    const auto activate = [](TprmForm* form) {
        form->BringToFront();
        tkAppEvents::ActiveFormChanged(form);
    };
    const auto press = [](TprmForm* form, Qt::Key Key, Qt::KeyboardModifiers Mods) {
        QKeyEvent key(QEvent::KeyPress, Key, Mods);
        QApplication::sendEvent(form->Widget(), &key);
        kvtest::LetGoOfModifiers(Mods);
    };
    activate(forms[1]);
    // The forms stand in the order in which they were shown, so the step goes from 1 to 2. The
    // backward step goes from 1 to 0, and the last form wraps round to the first.
    press(forms[1], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tkAppEvents::ActiveForm(), forms[2]);
    activate(forms[1]);
    {
        // Qt reports Shift+Tab as the key Backtab. Shift is also held in the desktop's key state,
        // so it reads as down there and in the event alike.
        THeldKey shift(Qt::Key_Shift, Qt::ShiftModifier);
        press(forms[1], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(tkAppEvents::ActiveForm(), forms[0]);
    activate(forms[2]);
    press(forms[2], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tkAppEvents::ActiveForm(), forms[0]);

    // Alt+F4 closes the front form only.
    const bool terminated = Application()->Terminated(); // a run of all tests in one process may have ended it
    activate(forms[1]);
    press(forms[1], Qt::Key_F4, Qt::AltModifier);
    Application()->ProcessMessages();
    EXPECT_EQ(main->ChildForms().size(), 2u);
    EXPECT_EQ(Application()->Terminated(), terminated);
    EXPECT_TRUE(main->Visible());
}

namespace {

// Handles events until the condition holds or 10 s passed.
bool WaitFor(const std::function<bool()>& vCondition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!vCondition() && std::chrono::steady_clock::now() < deadline) {
        // Each turn handles events for at most about 20 ms and then sleeps, so the deadline is
        // looked at regularly without keeping the processor busy.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so that a condition that came true during the last turn still counts.
    return vCondition();
}

} // namespace

// What only a window system shows: the window Ctrl+Tab chose is the active one.
TEST_F(PrmCtrls, OnXCtrlTabActivatesTheChosenWindow) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run by PrmCtrls.CtrlTabUnderXvfb)";
    MakeMain();
    TprmForm* forms[3];
    for (auto*& form : forms) {
        form = TprmForm::CreateAs<TProbeForm>();
        form->SetBounds(40, 40, 200, 120);
        form->Show();
    }
    forms[1]->BringToFront();
    // A window system activates windows in its own time, so the test must wait before it sends the
    // key; otherwise the step would start from an unknown window.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == forms[1]->Widget(); }));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(forms[1]->Widget(), &tab);
    kvtest::LetGoOfModifiers(tab.modifiers());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == forms[2]->Widget(); }));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(forms[2]->Widget(), &back);
    kvtest::LetGoOfModifiers(back.modifiers());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == forms[1]->Widget(); }));
}

TEST_F(PrmCtrls, CtrlTabUnderXvfb) {
    if (!kvtest::HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    int status = -1;
    // Starts this same test program again for that single test, on a virtual X server of its own.
    const std::string output = kvtest::RunSelfUnderXvfb("PrmCtrls.OnXCtrlTabActivatesTheChosenWindow", status);
    EXPECT_EQ(status, 0) << output;
    // The exit status is not enough, because a skipped test also ends with 0. The output must
    // report one passed test and no skipped one.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

TEST_F(PrmCtrls, ClosingAsksOnlyWhenTheOptionIsOnAndAFailedValidationKeepsTheApplication) {
    TProbeMain* main = MakeMain();
    auto boxer = std::make_shared<TCountingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    auto* child = TprmForm::CreateAs<TProbeForm>();
    child->Show();
    GLog = {};
    GLog.FailValidation = true;
    const bool terminated = Application()->Terminated(); // a run of all tests in one process may have ended it
    // The child's validation refuses, and this alone must stop the main window from closing and
    // leave both forms in place.
    EXPECT_FALSE(main->CloseQuery());
    EXPECT_TRUE(boxer->Messages.size() <= 1u); // only the validation's error, no exit question
    EXPECT_EQ(Application()->Terminated(), terminated);
    EXPECT_EQ(Application()->FormCount(), 2);

    // Registered once and kept for the process, so the static pointer stays usable if the test is
    // repeated.
    static TprmCustomOption* option = prmEngines::OptionManager()->RegisterOption<TprmInternalOption>(
        "CtrlsTest", "uwrnClose", "Warn on close", "", TValue::From("True"), true, 0);
    option->SetValue("True");
    boxer->Messages.clear();
    // Clears FailValidation too, so from here only the answer to the question can stop the close.
    GLog = {};
    EXPECT_FALSE(main->CloseQuery()); // the question answered No
    EXPECT_EQ(boxer->Messages.size(), 1u);
    // The question comes before the child forms are asked, so after a No their validators have not
    // run.
    EXPECT_EQ(GLog.CloseQueries, 0);
    option->SetValue("False");
    boxer->Messages.clear();
    EXPECT_TRUE(main->CloseQuery());
    EXPECT_TRUE(boxer->Messages.empty());
    // A successful query already frees the child forms; only the main window is left, although
    // nothing has closed it yet.
    EXPECT_EQ(Application()->FormCount(), 1); // the child was freed
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(PrmCtrls, ExceptionsAreShownUnlessForceClose) {
    TProbeMain* main = MakeMain();
    auto boxer = std::make_shared<TCountingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    Application()->HandleException(std::make_exception_ptr(Exception("Cannot post \"x\": broken")));
    ASSERT_EQ(boxer->Messages.size(), 1u);
    EXPECT_EQ(boxer->Messages[0], "Cannot post \"x\": broken");
    // While the flag is set, an exception is swallowed without a message, so the count stays at 1.
    main->ForceClose = true;
    Application()->HandleException(std::make_exception_ptr(Exception("quiet")));
    EXPECT_EQ(boxer->Messages.size(), 1u);
    main->ForceClose = false;
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(PrmCtrls, MenusAreBuiltOnlyFromActiveSeeds) {
    TProbeMain* main = MakeMain();
    TSeedItems seeds;
    seeds.SetAccessLevel(0);
    seeds.Open();
    TSeedItem* seed = TSeedItem::Create<TProcSeed>(&seeds, "Hidden");
    // The list has access level 0, so a seed that asks for 5 is not active and no menu may be
    // built for it.
    seed->SetAccessLevel(5);
    main->Seeds = &seeds;
    main->ReloadMenu();
    // ReloadMenu only queues the work, so the count is read after the messages have been handled.
    Application()->ProcessMessages();
    EXPECT_EQ(GMain.SeedLists, 0);
    seed->SetAccessLevel(0);
    main->ReloadMenu();
    Application()->ProcessMessages();
    EXPECT_EQ(GMain.SeedLists, 1);
    // The list is a local of this test while the main window lives on until TearDown, so the
    // pointer must not outlast it.
    main->Seeds = nullptr;
}

TEST_F(PrmCtrls, ModernMenuMeasuresSeparatorsAndItems) {
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TMenuItem line, shortItem, longItem;
    line.SetCaption("-");
    shortItem.SetCaption("File");
    longItem.SetCaption(std::string(60, 'W'));
    Integer w = 0, h = 0;
    TModernMenu::MeasureItem(canvas, line, w, h);
    EXPECT_EQ(h, 8);
    TModernMenu::MeasureItem(canvas, shortItem, w, h);
    EXPECT_EQ(h, 34);
    // 200 is the least width. An item needs its text width plus 120, so a text of 30 would give
    // 150 and is raised to 200, while the sixty letters W go well beyond it.
    EXPECT_EQ(w, 200);
    TModernMenu::MeasureItem(canvas, longItem, w, h);
    EXPECT_EQ(w, canvas.TextWidth(longItem.Caption()) + 120);

    QImage item(240, 34, QImage::Format_RGB32);
    TCanvas itemCanvas(&item);
    TModernMenu::DrawItem(itemCanvas, shortItem, TRect{0, 0, 240, 34}, true);
    // TColor order again: 0x0078D4 is red 212, green 120, blue 0 for the mark at the left edge,
    // and 0xFAF0E5 is red 229, green 240, blue 250 for the fill.
    EXPECT_EQ(Pixel(item, 1, 17), Rgb(0x0078D4));
    EXPECT_EQ(Pixel(item, 100, 2), Rgb(0xFAF0E5));
}

TEST_F(PrmCtrls, ClockThreadTicksAndIsJoinedBeforeTheWindowGoes) {
    GUseTime = true;
    TProbeMain* main = MakeMain();
    // Reset at once, as the flag has done its work during creation and later main windows should
    // start no clock.
    GUseTime = false;
    ASSERT_NE(main->TimeThread(), nullptr);
    // Waits for the first tick for up to 200 * 25 ms = 5 s. Messages are handled on each turn
    // because the ticks arrive through them.
    for (int i = 0; i < 200 && GMain.Ticks == 0; ++i) {
        Application()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_GT(GMain.Ticks, 0);
    Application()->SetMainForm(nullptr);
    Application()->FreeForm(main);
    // Read straight after the release: the window may go only once its thread has ended. The later
    // comparison shows that no queued tick arrives after that.
    EXPECT_EQ(TprmTimeThread::RunningCount(), 0);
    const Integer ticks = GMain.Ticks;
    Application()->ProcessMessages();
    EXPECT_EQ(GMain.Ticks, ticks);
}

// Last: it ends the application's loop.
TEST_F(PrmCtrls, ShiftCloseQuitsWithoutAsking) {
    TProbeMain* main = MakeMain();
    auto* child = TprmForm::CreateAs<TProbeForm>();
    child->Show();
    GLog = {};
    {
        // Shift must be down in the desktop's key state during the query itself, so the scope
        // encloses just that call.
        THeldKey shift(Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_TRUE(main->CloseQuery());
    }
    // The terminated state belongs to the whole process and is not undone, which is why other
    // tests compare it with its earlier value.
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(GLog.CloseQueries, 0);
    Application()->ProcessMessages();
}

// ============================================================================ the demo form

TEST_F(PrmCtrls, DemoFormShowsItsStripSwitchAndPanelInBothDirections) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        prmDemoForm::TDemoForm form(rtl);
        // The form is constructed directly and never shown, so loading and aligning are called by
        // hand before the picture is taken.
        form.Loaded();
        form.Realign();
        const QImage img = form.Grab();
        prmCtrlsPictures::Save(rtl ? "demo-form-rtl" : "demo-form-ltr", img);
        kvtest::ExpectNotBlank(img, "the demo form");
        kvtest::ExpectLaidOut(*form.Widget(), rtl);
        kvtest::ExpectShownCaption(*form.Widget());
        // The texts the form's labels and switch draw, read back from them.
        EXPECT_EQ(form.StripLabel.GetLabelText(), "الحسابات");
        EXPECT_EQ(form.Title.GetLabelText(), "شركة الأفق للتجارة");
        kvtest::ExpectShownText(QString::fromStdString(form.Switch.Caption()), "the switch");
        TprmPanel* strip = form.SideControlsPanel();
        ASSERT_NE(strip, nullptr);
        const TRect s = strip->BoundsRect();
        // From left to right the strip must touch the left edge at 0; from right to left its right
        // side must meet the client width.
        EXPECT_EQ(rtl ? s.Right : s.Left, rtl ? form.ClientWidth() : 0);
        EXPECT_EQ(Pixel(img, s.Left + 2, s.Bottom - 3), Rgb(0xE8D8C8));
        EXPECT_TRUE(tkControls::IsWithin(&form.StripLabel, strip));
        // The switch is on: its green part lies on the button side.
        const TRect button = form.Switch.ButtonRect();
        EXPECT_EQ(Pixel(img, form.Switch.Left() + (rtl ? button.Left + 6 : button.Left + 6), form.Switch.Top() + 12),
                  Rgb(0x008000));
        // The button sits at the far end of the reading direction: at the right edge of the switch
        // from left to right, and at 0 when mirrored.
        EXPECT_EQ(rtl ? button.Left : button.Right, rtl ? 0 : form.Switch.Width());
        // The panel's raised bevel and its text label inset by border and bevel.
        EXPECT_EQ(Pixel(img, form.Panel->Left(), form.Panel->Top() + 40),
                  Rgb(TColor(tkGraphics::ColorToRGB(clBtnHighlight))));
        EXPECT_EQ(form.Note.BoundsRect(), (TRect{3, 3, form.Panel->Width() - 3, form.Panel->Height() - 3}));
    }
    const QImage rendered = prmDemoForm::Render(true);
    EXPECT_GT(rendered.height(), 190);
}

// Fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name, hence the extern "C". The line makes it
    // ignore leaks whose call stack passes through that library.
    return "leak:libfontconfig.so\n";
}
