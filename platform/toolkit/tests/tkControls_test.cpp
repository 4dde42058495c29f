/*
 * Checks what the controls share: mouse presses on client area and frame, scroll bars, scaling,
 * component state and the rule that changes come from the main thread. It also checks how an image
 * and a label draw. Input reaches a control as Qt events sent to its widget, and TRecordingControl
 * turns the resulting calls into text that a test compares in one go. Drawing is judged by
 * grabbing the widget into an image and comparing pixels or whole pictures.
 */
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Writes each handler call as one string into Events, so a single comparison covers which handler
// ran, with what values and in what order.
class TRecordingControl : public TCustomControl {
public:
    std::vector<std::string> Events;
    // HTCLIENT leaves the hit test to the base class; another value is the answer for every point.
    Integer FrameCode = HTCLIENT;

    void MouseDown(TMouseButton, TShiftState, Integer X, Integer Y) override {
        Events.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseUp(TMouseButton, TShiftState, Integer X, Integer Y) override {
        Events.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    }
    Integer NCHitTest(Integer X, Integer Y) override {
        return FrameCode == HTCLIENT ? TCustomControl::NCHitTest(X, Y) : FrameCode;
    }
    void NCMouseDown(TMouseButton, Integer Code, Integer, Integer) override {
        Events.push_back("ncdown " + std::to_string(Code));
    }
    void NCMouseUp(TMouseButton, Integer Code, Integer, Integer) override {
        Events.push_back("ncup " + std::to_string(Code));
    }
    void Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) override {
        Events.push_back("scroll " + std::to_string(Kind) + " " + std::to_string(Code) + " " + std::to_string(Pos));
    }
};

void SendMouse(QWidget* W, QEvent::Type Type, int X, int Y) {
    const QPointF local(X, Y);
    // On a release the button counts as up already, so the set of held buttons is empty while the
    // event still names the left one.
    QMouseEvent e(Type, local, W->mapToGlobal(local), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(tkControls, PressesReachMouseDownInClientCoordinatesUnlessTheFrameAnswers) {
    tkForms::EnsureApplication();
    TRecordingControl c;
    c.SetBounds(0, 0, 100, 50);
    c.SetNCInsets({3, 4, 3, 4});
    // The base answers HTCLIENT everywhere: even a press on the frame is a
    // client press, as before hit codes existed.
    SendMouse(c.Widget(), QEvent::MouseButtonPress, 1, 1);
    SendMouse(c.Widget(), QEvent::MouseButtonRelease, 10, 10);
    c.FrameCode = HTCAPTION;
    SendMouse(c.Widget(), QEvent::MouseButtonPress, 1, 1);
    // The release is hit tested anew, so it reports HTBORDER (18) although the press reported
    // HTCAPTION (2).
    c.FrameCode = HTBORDER;
    SendMouse(c.Widget(), QEvent::MouseButtonRelease, 10, 10);
    EXPECT_EQ(c.Events, (std::vector<std::string>{"down -2,-3", "up 7,6", "ncdown 2", "ncup 18"}));
}

TEST(tkControls, ScrollInfoKeepsThePositionOnTheLastPage) {
    tkForms::EnsureApplication();
    TRecordingControl c;
    c.SetBounds(0, 0, 200, 100);
    struct Case {
        TScrollInfo in, out;
        bool enabled;
    };
    // The values are minimum, maximum, page and position. The highest position is maximum - page +
    // 1, here 99 - 10 + 1 = 90, so 95 comes back as 90, and -4 is raised to 0. In the third case
    // the range has 5 places, so the page of 10 shrinks to 5 and the position to 0. One control
    // takes the cases in turn, so the fourth must also enable the bar again.
    const Case cases[] = {
        {{0, 99, 10, 95}, {0, 99, 10, 90}, true},
        {{0, 99, 10, -4}, {0, 99, 10, 0}, true},
        {{0, 4, 10, 3}, {0, 4, 5, 0}, false}, // nothing to scroll: disabled
        {{0, 32767, 7, 16384}, {0, 32767, 7, 16384}, true},
    };
    c.ShowScrollBar(sbVertical, true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.in.Pos);
        c.SetScrollInfo(sbVertical, k.in, true);
        EXPECT_EQ(c.GetScrollInfo(sbVertical), k.out);
        EXPECT_EQ(c.ScrollBarEnabled(sbVertical), k.enabled);
    }
    // With false as the last argument a range that fits on one page leaves the bar enabled, as the
    // last case of the table left it.
    c.SetScrollInfo(sbVertical, {0, 4, 10, 3}, false);
    EXPECT_TRUE(c.ScrollBarEnabled(sbVertical));
}

TEST(tkControls, ShownBarsTakeRoomFromTheClientArea) {
    tkForms::EnsureApplication();
    TRecordingControl c;
    c.SetBounds(0, 0, 200, 100);
    c.SetNCInsets({2, 2, 2, 2});
    EXPECT_EQ(c.ClientRect(), (TRect{0, 0, 196, 96}));
    c.ShowScrollBar(sbVertical, true);
    EXPECT_TRUE(c.ScrollBarShown(sbVertical));
    // How wide a bar is depends on the style, so the test asks just for less than 200 - 2 - 2 =
    // 196.
    EXPECT_LT(c.ClientRect().Width(), 196);
    EXPECT_EQ(c.ClientRect().Height(), 96);
    c.ShowScrollBar(sbHorizontal, true);
    EXPECT_LT(c.ClientRect().Height(), 96);
    c.ShowScrollBar(sbVertical, false);
    c.ShowScrollBar(sbHorizontal, false);
    EXPECT_EQ(c.ClientRect(), (TRect{0, 0, 196, 96}));
}

TEST(tkControls, ScaleMovesBoundsAndTheControlsOwnFont) {
    tkForms::EnsureApplication();
    TCustomForm form;
    form.SetBounds(10, 20, 200, 100);
    TRecordingControl child;
    child.SetParent(&form);
    child.SetBounds(4, 6, 40, 20);
    // Giving the child a font height of its own ends its use of the parent's font, so scaling has
    // to reach this font directly.
    child.Font().SetHeight(-12);
    const Integer ppi = child.CurrentPPI();
    // Position and size grow by 3/2: the form's 10, 20, 200, 100 become 15, 30, 300, 150, which
    // puts right and bottom at 315 and 180. The child's 4, 6, 40, 20 become 6, 9, 60, 30.
    form.ChangeScale(3, 2, true);
    EXPECT_EQ(form.BoundsRect(), (TRect{15, 30, 315, 180}));
    EXPECT_EQ(child.BoundsRect(), (TRect{6, 9, 66, 39}));
    EXPECT_EQ(child.Font().Height(), -18);
    EXPECT_FALSE(child.ParentFont());
    EXPECT_EQ(child.CurrentPPI(), ppi * 3 / 2);
}

TEST(tkControls, ComponentStateAndWithin) {
    tkForms::EnsureApplication();
    TCustomForm form;
    TRecordingControl child;
    child.SetParent(&form);
    EXPECT_FALSE(child.ComponentState().Contains(csDesigning));
    child.SetDesigning(true);
    EXPECT_TRUE(child.ComponentState().Contains(csDesigning));
    EXPECT_TRUE(tkControls::IsWithin(&child, &form));
    // A control counts as within itself; a null control is within nothing.
    EXPECT_TRUE(tkControls::IsWithin(&form, &form));
    EXPECT_FALSE(tkControls::IsWithin(&form, &child));
    EXPECT_FALSE(tkControls::IsWithin(nullptr, &form));
}

// Each changing entry of a control stops the program when another thread
// calls it, in every build, before the widget is touched.
TEST(tkControls, ChangesOffTheMainThreadAbort) {
    tkForms::EnsureApplication();
    TPanel parent;
    TPanel panel;
    TCustomForm form;
    struct Case {
        const char* Entry;
        std::function<void()> Call;
    };
    const Case cases[] = {
        {"SetBounds", [&] { panel.SetBounds(1, 2, 30, 40); }},
        {"SetParent", [&] { panel.SetParent(&parent); }},
        {"SetVisible", [&] { panel.SetVisible(false); }},
        {"SetEnabled", [&] { panel.SetEnabled(false); }},
        {"Invalidate", [&] { panel.Invalidate(); }},
        {"Repaint", [&] { panel.Repaint(); }},
        {"SetColor", [&] { panel.SetColor(clRed); }},
        {"SetName", [&] { panel.SetName("Other"); }},
        {"SetCaption", [&] { panel.SetCaption("\xD8\xB9\xD9\x86\xD9\x88\xD8\xA7\xD9\x86"); }},
        {"SetCaption", [&] { form.SetCaption("Orders"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        // The statement runs in a child process, so the controls here stay unchanged for the calls
        // that follow. The pattern includes the entry's name, so an abort from some other entry,
        // perhaps one called further in, does not pass. The thread is joined because destroying a
        // joinable one would end the process by itself, without the expected message.
        EXPECT_DEATH(
            {
                std::thread t(c.Call);
                t.join();
            },
            std::string("off the main thread \\(") + c.Entry + "\\)");
    }
    // On the main thread the same calls go through.
    for (const Case& c : cases)
        c.Call();
    // Shows that the SetParent of the table took effect this time.
    EXPECT_EQ(panel.Parent(), &parent);
}

TEST(tkExtCtrls, ImageShowsItsPictureAtTheTopLeft) {
    tkForms::EnsureApplication();
    TImage image;
    image.SetBounds(0, 0, 10, 10);
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    TPicture picture;
    picture.Assign(red);
    image.SetPicture(picture);
    QImage shown = image.Grab();
    // The picture covers x 0 to 3 and y 0 to 2, so (3, 2) is its last pixel and (5, 5) lies
    // outside until it is stretched.
    EXPECT_EQ(shown.pixelColor(3, 2), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(5, 5), QColor(Qt::red));
    image.SetStretch(true);
    shown = image.Grab();
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));
}

TEST(tkStdCtrls, ALabelKeepsItsCaptionButNeverShowsTheAccessKeyMark) {
    tkForms::EnsureApplication();
    const auto picture = [](const std::string& vCaption, TBiDiMode vMode) {
        TLabel label;
        label.SetBiDiMode(vMode);
        // With fixed bounds each picture has the same size, so two of them differ by what is drawn
        // and not by their width.
        label.SetAutoSize(false);
        label.SetBounds(0, 0, 160, 24);
        label.SetCaption(vCaption);
        EXPECT_EQ(label.Caption(), vCaption);
        return std::make_pair(label.Widget()->grab().toImage(), label.Label()->text().toStdString());
    };
    // Shown is what the label draws; Plain the same caption without access keys.
    struct TCase {
        const char *Marked, *Plain, *Shown;
        TBiDiMode Mode;
    } cases[] = {
        {"&بحث", "بحث", "بحث", bdRightToLeft},
        {"&Find", "Find", "Find", bdLeftToRight},
        {"Find && &replace", "Find && replace", "Find & replace", bdLeftToRight},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Marked);
        const auto [marked, shown] = picture(c.Marked, c.Mode);
        EXPECT_EQ(shown, c.Shown);
        // Matching the plain caption shows that no mark is drawn; differing from the empty one
        // shows that the text is drawn at all.
        EXPECT_EQ(marked, picture(c.Plain, c.Mode).first);
        EXPECT_NE(marked, picture("", c.Mode).first);
    }
}
