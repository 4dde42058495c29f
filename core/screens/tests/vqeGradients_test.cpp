// The gradient painter into a 32-bit bitmap: what is rendered and blended
// when, and the colours at the centre, the edge and around.
#include "core/screens/vqeGradients.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>

namespace {

// Colours are written as 0xAARRGGBB; the leading FF makes these four opaque.
constexpr TAlphaColor sRed = 0xFFFF0000;
constexpr TAlphaColor sGreen = 0xFF00FF00;
constexpr TAlphaColor sBlue = 0xFF0000FF;
constexpr TAlphaColor sYellow = 0xFFFFFF00;

// A white 32-bit bitmap of that size.
void MakeWhite(TBitmap& vBitmap, Integer vWidth, Integer vHeight) {
    vBitmap.SetPixelFormat(pf32bit);
    vBitmap.SetSize(vWidth, vHeight);
    vBitmap.Canvas().Brush().SetColor(clWhite);
    vBitmap.Canvas().FillRect({0, 0, vWidth, vHeight});
}

// The canvas may still hold an open painter on the bitmap. It is released before the image is
// read, so that finished drawing is what gets compared.
QColor Pixel(TBitmap& vBitmap, Integer X, Integer Y) {
    vBitmap.Canvas().ReleasePainter();
    return QColor::fromRgba(vBitmap.ToImage().pixel(X, Y));
}

// Compares red, green and blue and leaves alpha out. The tolerance absorbs rounding in blending;
// pass 0 for an exact match.
void ExpectNear(const QColor& vSeen, TAlphaColor vWanted, int vTolerance = 4) {
    const QColor wanted = QColor::fromRgba(vWanted);
    EXPECT_NEAR(vSeen.red(), wanted.red(), vTolerance);
    EXPECT_NEAR(vSeen.green(), wanted.green(), vTolerance);
    EXPECT_NEAR(vSeen.blue(), wanted.blue(), vTolerance);
}

class TSKWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

} // namespace

// Rendering the gradient and blending it onto the target are counted apart: an unchanged call
// reuses the rendered buffer but still blends.
TEST_F(TSKWrapperTest, TheSameRectangleTwiceRendersOnceAndBlendsTwice) {
    TBitmap bitmap;
    MakeWhite(bitmap, 60, 40);
    TSKWrapper painter;
    const TRect rect{0, 0, 60, 40};
    // Half-transparent black: each blend darkens the white.
    painter.DrawGradientRadial(&bitmap.Canvas(), rect, {0x80000000});
    // Alpha 0x80 is 128 of 255, so white falls to 255 * 127 / 255 = 127. A second blend takes 127
    // * 127 / 255, about 63.
    const int once = Pixel(bitmap, 30, 20).red();
    const QImage* buffer = painter.DrawBuffer();
    painter.DrawGradientRadial(&bitmap.Canvas(), rect, {0x80000000});
    EXPECT_EQ(painter.RenderCount(), 1);
    EXPECT_EQ(painter.BlendCount(), 2);
    EXPECT_EQ(painter.DrawBuffer(), buffer);
    EXPECT_NEAR(once, 127, 3);
    EXPECT_NEAR(Pixel(bitmap, 30, 20).red(), 63, 3) << "blended a second time";

    TBitmap other;
    MakeWhite(other, 60, 40);
    // Rectangle and colours are the same as before; the other canvas alone is enough to force a
    // new rendering.
    painter.DrawGradientRadial(&other.Canvas(), rect, {0x80000000});
    EXPECT_EQ(painter.RenderCount(), 2) << "another target renders again";
}

TEST_F(TSKWrapperTest, AnEmptyRectangleOrNoTargetKeepsTheOldImageAndPaintsNothing) {
    TBitmap bitmap;
    MakeWhite(bitmap, 50, 50);
    TSKWrapper painter;
    painter.DrawGradientSweep(&bitmap.Canvas(), {0, 0, 50, 50}, {sRed, sBlue});
    const QImage* buffer = painter.DrawBuffer();
    ASSERT_NE(buffer, nullptr);
    // A copy by value, so the later comparison covers the pixels and not just the address of the
    // buffer.
    const QImage kept = *buffer;
    // Painted white again, so any blend inside the loop would show at once.
    MakeWhite(bitmap, 50, 50);
    struct TCase {
        bool Target;
        TRect Rect;
    };
    // The three cases are a width of 0, a negative height (20 - 40 = -20) and a good rectangle
    // without a target.
    const TCase cases[] = {{true, {10, 10, 10, 40}}, {true, {10, 40, 30, 20}}, {false, {0, 0, 50, 50}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rect.Width()) + "x" + std::to_string(c.Rect.Height()));
        painter.DrawGradientSweep(c.Target ? &bitmap.Canvas() : nullptr, c.Rect, {sGreen});
        EXPECT_EQ(painter.DrawBuffer(), buffer);
        EXPECT_EQ(*painter.DrawBuffer(), kept);
        // Still the one blend from before the loop.
        EXPECT_EQ(painter.BlendCount(), 1);
        ExpectNear(Pixel(bitmap, 25, 25), 0xFFFFFFFF, 0);
    }
    // The buffer takes the size of the rectangle, here 80 x 30, even though the bitmap is only 50
    // pixels wide.
    painter.DrawGradientSweep(&bitmap.Canvas(), {0, 0, 80, 30}, {sRed});
    ASSERT_NE(painter.DrawBuffer(), nullptr);
    EXPECT_EQ(painter.DrawBuffer()->size(), QSize(80, 30)) << "a new size discards the old image";
}

TEST_F(TSKWrapperTest, TheRadialGradientRunsFromTheCentreToTheWidth) {
    TBitmap bitmap;
    MakeWhite(bitmap, 100, 100);
    TSKWrapper painter;
    // The radius is the rectangle's width, 100, and the colours are spread evenly over it: red at
    // 0, green at 50, blue at 100. Blue lies beyond the edges, so the test samples the centre and
    // two edge points.
    painter.DrawGradientRadial(&bitmap.Canvas(), {0, 0, 100, 100}, {sRed, sGreen, sBlue});
    ExpectNear(Pixel(bitmap, 50, 50), sRed, 8);
    // 50 pixels out is half the radius: the middle colour.
    ExpectNear(Pixel(bitmap, 0, 50), sGreen, 8);
    ExpectNear(Pixel(bitmap, 50, 0), sGreen, 8);
    // The picture is kept only when the variable names a folder; the checks don't depend on it.
    if (const char* keep = std::getenv("KV_PNG_DIR")) bitmap.ToImage().save(QString(keep) + "/erp-gradient-radial.png");
}

TEST_F(TSKWrapperTest, TheSweepTurnsClockwiseFromTheRight) {
    TBitmap bitmap;
    MakeWhite(bitmap, 100, 100);
    TSKWrapper painter;
    // Five colours give four quarter turns: red at 0 degrees, green at 90, blue at 180, yellow at
    // 270. Repeating red at the end closes the circle without a jump.
    painter.DrawGradientSweep(&bitmap.Canvas(), {0, 0, 100, 100}, {sRed, sGreen, sBlue, sYellow, sRed});
    struct TCase {
        Integer X, Y;
        TAlphaColor Color;
    };
    // Y grows downwards, so a clockwise turn reaches the bottom (50, 95) first. The points lie
    // slightly off the exact axes, hence the wider tolerance of 24.
    const TCase cases[] = {{95, 49, sRed}, {50, 95, sGreen}, {5, 50, sBlue}, {50, 5, sYellow}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        ExpectNear(Pixel(bitmap, c.X, c.Y), c.Color, 24);
    }
    if (const char* keep = std::getenv("KV_PNG_DIR")) bitmap.ToImage().save(QString(keep) + "/erp-gradient-sweep.png");
}

TEST_F(TSKWrapperTest, TheOpacityFadesEveryBlend) {
    TBitmap bitmap;
    MakeWhite(bitmap, 20, 20);
    TSKWrapper painter;
    EXPECT_EQ(painter.Opacity(), 255);
    EXPECT_FLOAT_EQ(painter.ScaleFactor(), 1.0f);
    // 128 of 255 is about half. White and red share a full red channel, which stays 255, while
    // green and blue drop from 255 to about 127.
    painter.SetOpacity(128);
    painter.DrawGradientRadial(&bitmap.Canvas(), {0, 0, 20, 20}, {sRed});
    const QColor seen = Pixel(bitmap, 10, 10);
    EXPECT_EQ(seen.red(), 255);
    EXPECT_NEAR(seen.green(), 127, 3);
    EXPECT_NEAR(seen.blue(), 127, 3);
}
