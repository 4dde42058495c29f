// The signature pad driven by the pointer events a user's mouse or pen makes.
#include "modules/documents/WinTab.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <string>

namespace {

// Differs from the pen's default black and from the white of a blank picture, so a pixel of this
// colour can come only from a stroke made with it.
constexpr TColor sSignBlue = tkGraphics::RGB(20, 60, 160);

// A press, move or release of vButton at (vX, vY) on the pad's window.
void SendPadMouse(TSignImage& vPad, QEvent::Type vType, Qt::MouseButton vButton, int vX, int vY) {
    QWidget* widget = vPad.ClientWidget();
    const QPointF local(vX, vY);
    // Follows Qt's rules for mouse events: a move names no button as its cause but lists the held
    // ones, and a release names its button but no longer lists it as held. A pad that looks at the
    // held buttons depends on this difference.
    const Qt::MouseButton button = vType == QEvent::MouseMove ? Qt::NoButton : vButton;
    const Qt::MouseButtons held = vType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(vButton);
    QMouseEvent event(vType, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and its effect is there when
    // the call returns.
    QApplication::sendEvent(widget, &event);
}

// A drag with vButton held from one point to another in vSteps moves.
void DragOnPad(TSignImage& vPad, Qt::MouseButton vButton, TPoint vFrom, TPoint vTo, int vSteps = 6) {
    SendPadMouse(vPad, QEvent::MouseButtonPress, vButton, vFrom.X, vFrom.Y);
    // Multiplying before dividing keeps the whole-number steps on the line and puts the last one
    // exactly on vTo. From 40 to 400 in 6 steps the moves go to 100, 160, 220, 280, 340 and 400.
    for (int i = 1; i <= vSteps; ++i)
        SendPadMouse(vPad, QEvent::MouseMove, vButton, vFrom.X + (vTo.X - vFrom.X) * i / vSteps,
                     vFrom.Y + (vTo.Y - vFrom.Y) * i / vSteps);
    SendPadMouse(vPad, QEvent::MouseButtonRelease, vButton, vTo.X, vTo.Y);
}

QRgb PadRgb(TColor vColor) {
    // Drops the alpha byte, as the pixel comparisons below do. With it, equal colours could differ
    // because of the image format.
    return tkGraphics::ToQColor(vColor).rgb() & 0xFFFFFF;
}

// The pixels of the pad's picture, without alpha.
QImage PadPicture(const TSignImage& vPad) {
    // A pad that holds no picture gives a null image, which callers can tell by its size or with
    // isNull.
    return vPad.PictureBitmap() != nullptr ? vPad.PictureBitmap()->ToImage() : QImage();
}

// The rows of column vX that hold vRgb.
std::vector<int> PadRowsOf(const QImage& vImage, int vX, QRgb vRgb) {
    // The rows come in rising order, so rows[0] and rows[1] are neighbours exactly when a stroke
    // is two pixels thick there.
    std::vector<int> rows;
    for (int y = 0; y < vImage.height(); ++y)
        if ((vImage.pixel(vX, y) & 0xFFFFFF) == vRgb) rows.push_back(y);
    return rows;
}

// The pixels that are not vRgb.
int PadPixelsOtherThan(const QImage& vImage, QRgb vRgb) {
    int count = 0;
    for (int y = 0; y < vImage.height(); ++y)
        for (int x = 0; x < vImage.width(); ++x)
            if ((vImage.pixel(x, y) & 0xFFFFFF) != vRgb) ++count;
    return count;
}

// The application, made before the pad's window.
struct TPadApplication {
    TPadApplication() { tkForms::EnsureApplication(); }
};

class TSignImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pad.SetBounds(0, 0, 560, 192);
        Pad.SetPenColor(sSignBlue);
    }
    // Members are constructed in the order they are declared, so App must stay above Pad: a widget
    // cannot be made before the application exists.
    TPadApplication App;
    TSignImage Pad;
};

TEST_F(TSignImageTest, AStrokeIsTwoPixelsWideInThePenColour) {
    EXPECT_EQ(TSignImage().PenColor(), clBlack);
    EXPECT_EQ(Pad.PictureBitmap(), nullptr) << "a new pad holds no picture";
    DragOnPad(Pad, Qt::LeftButton, {40, 60}, {400, 60});
    EXPECT_FALSE(Pad.IsMouseDown()) << "the release ends the stroke";
    const QImage picture = PadPicture(Pad);
    ASSERT_EQ(picture.size(), QSize(560, 192)) << "the picture is made of the pad's size";
    // The columns lie well inside the stroke from 40 to 400, while 20 and 420 below lie 20 pixels
    // outside it, so the way its ends are drawn does not matter.
    for (int x : {60, 200, 380}) {
        SCOPED_TRACE(x);
        const std::vector<int> rows = PadRowsOf(picture, x, PadRgb(sSignBlue));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], rows[0] + 1);
        EXPECT_NEAR(rows[0], 60, 1);
    }
    EXPECT_EQ(PadRowsOf(picture, 20, PadRgb(sSignBlue)).size(), 0u) << "nothing before the stroke's start";
    EXPECT_EQ(PadRowsOf(picture, 420, PadRgb(sSignBlue)).size(), 0u) << "nothing past its end";
    // A slanted stroke in another colour keeps its width too.
    Pad.SetPenColor(clMaroon);
    DragOnPad(Pad, Qt::LeftButton, {100, 20}, {300, 180}, 10);
    const QImage both = PadPicture(Pad);
    const std::vector<int> slanted = PadRowsOf(both, 200, PadRgb(clMaroon));
    EXPECT_GE(slanted.size(), 2u);
    EXPECT_LE(slanted.size(), 3u);
    EXPECT_EQ(PadRowsOf(both, 60, PadRgb(sSignBlue)).size(), 2u) << "the first stroke stays";
}

TEST_F(TSignImageTest, MovesWithoutTheLeftButtonDrawNothing) {
    struct TPadMoveCase {
        const char* Why;
        Qt::MouseButton Button;
    } cases[] = {{"right button", Qt::RightButton}, {"no stroke after the release", Qt::NoButton}};
    for (const TPadMoveCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSignImage pad;
        pad.SetBounds(0, 0, 300, 120);
        pad.SetPenColor(sSignBlue);
        // NoButton marks the second case. There a one-step tap with the left button begins and
        // ends a stroke, and the move that follows is sent straight to the pad.
        if (c.Button != Qt::NoButton) {
            DragOnPad(pad, c.Button, {10, 10}, {250, 100});
        } else {
            DragOnPad(pad, Qt::LeftButton, {10, 10}, {11, 10}, 1);
            pad.MouseMove({}, 250, 100); // a move the window system sends with no button held
        }
        EXPECT_FALSE(pad.IsMouseDown());
        const QImage picture = PadPicture(pad);
        ASSERT_FALSE(picture.isNull()) << "touching the pad makes its picture";
        // At most the tap's dot at (10, 10), nothing along the way.
        EXPECT_EQ(PadPixelsOtherThan(picture.copy(16, 0, 284, 120), 0xFFFFFF), 0);
        // The two copies, everything from column 16 on and everything from row 16 down, leave out
        // just the 16 by 16 corner where the tap may have left its dot.
        EXPECT_EQ(PadPixelsOtherThan(picture.copy(0, 16, 300, 104), 0xFFFFFF), 0);
        EXPECT_EQ(PadRowsOf(picture, 150, PadRgb(sSignBlue)).size(), 0u);
    }
}

TEST_F(TSignImageTest, TheMiddleButtonWipesALoadedSignatureAndWhatWasDrawn) {
    TBitmap signature(560, 192);
    signature.Canvas().Brush().SetColor(clBlack);
    signature.Canvas().FillRect({0, 0, 560, 192});
    Pad.LoadPicture(signature);
    DragOnPad(Pad, Qt::LeftButton, {40, 60}, {400, 60});
    // The black signature covers all 560 × 192 = 107520 pixels and the stroke lies on top of it,
    // so before the wipe nearly the whole picture differs from the paper colour.
    ASSERT_GT(PadPixelsOtherThan(PadPicture(Pad), PadRgb(Pad.Color())), 100000);
    SendPadMouse(Pad, QEvent::MouseButtonPress, Qt::MiddleButton, 200, 100);
    EXPECT_FALSE(Pad.IsMouseDown()) << "the middle button begins no stroke";
    SendPadMouse(Pad, QEvent::MouseButtonRelease, Qt::MiddleButton, 200, 100);
    EXPECT_EQ(PadPixelsOtherThan(PadPicture(Pad), PadRgb(Pad.Color())), 0);
    EXPECT_EQ(signature.ToImage().pixel(5, 5) & 0xFFFFFF, 0u) << "the pad drew on its own copy";
}

// A signature smaller than the pad shows at its top-left corner, and strokes
// past its edges are kept.
TEST_F(TSignImageTest, TheShownPadPaintsItsPicture) {
    TBitmap signature(200, 80, pf24bit);
    signature.Canvas().Brush().SetColor(clBlack);
    signature.Canvas().FillRect({0, 0, 200, 80});
    Pad.LoadPicture(signature);
    ASSERT_EQ(PadPicture(Pad).size(), QSize(200, 80));
    DragOnPad(Pad, Qt::LeftButton, {300, 150}, {500, 150});
    // The picture had the signature's 200 by 80. A stroke from (300, 150) lies outside that, so
    // the picture has grown to the pad's size, with the signature kept in its corner.
    ASSERT_EQ(PadPicture(Pad).size(), QSize(560, 192));
    EXPECT_EQ(PadRowsOf(PadPicture(Pad), 400, PadRgb(sSignBlue)).size(), 2u);
    // (199, 79) is the signature's last pixel and (200, 80) the first one beyond its corner, so
    // together they show that it was neither moved nor stretched.
    EXPECT_EQ(PadPicture(Pad).pixel(199, 79) & 0xFFFFFF, 0u);
    EXPECT_EQ(PadPicture(Pad).pixel(200, 80) & 0xFFFFFF, 0xFFFFFFu) << "blank around the loaded signature";
    // Taken from the widget, not from the bitmap, so it checks what the pad paints on the screen.
    const QImage shown = Pad.Widget()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(560, 192));
    EXPECT_EQ(shown.pixel(100, 40) & 0xFFFFFF, 0u) << "the loaded signature";
    EXPECT_EQ(PadRowsOf(shown, 400, PadRgb(sSignBlue)).size(), 2u) << "the stroke";
    EXPECT_EQ(shown.pixel(400, 40) & 0xFFFFFF, PadRgb(Pad.Color())) << "the paper";
}

} // namespace
