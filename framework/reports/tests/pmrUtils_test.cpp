/*
 * Paints the horizontal and vertical rulers into small in-memory images and checks single pixels
 * of the result. DrawRuler gives each check a fresh white image and ends the painting before the
 * image is read. To find the numbers, the same ruler is painted twice with different font colours;
 * the pixels that differ are the digits, and their positions are traced back to centimetres. The
 * other tests probe the margin bands, the marker and the pen, brush, font and clip a ruler leaves
 * on its canvas.
 */
#include "framework/reports/pmrUtils.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>

namespace {

// A ruler drawn on a white image with the numbers in Colour, in a face every
// test machine has.
QImage DrawRuler(bool Horizontal, const TRulerInfo& Info, TColor Colour = clBlack, Integer Length = 200) {
    // Qt paints text only once an application object exists.
    tkForms::EnsureApplication();
    QImage image(Horizontal ? Length : 20, Horizontal ? 20 : Length, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Font().SetName("DejaVu Sans");
    canvas.Font().SetSize(8);
    canvas.Font().SetColor(Colour);
    const TRect r{0, 0, image.width(), image.height()};
    if (Horizontal)
        pmrUtils::DrawHRuler(canvas, r, Info);
    else
        pmrUtils::DrawVRuler(canvas, r, Info);
    // The canvas paints straight into image, so the painter is let go before the caller reads
    // pixels.
    canvas.ReleasePainter();
    return image;
}

TRulerInfo Step(double Value) {
    TRulerInfo info;
    info.Step = Value;
    return info;
}

// The positions along the ruler where the two drawings differ: where the
// numbers are, since only their colour changed.
std::set<Integer> NumberPositions(bool Horizontal, const TRulerInfo& Info) {
    const QImage black = DrawRuler(Horizontal, Info, clBlack);
    const QImage red = DrawRuler(Horizontal, Info, clRed);
    // A digit covers several pixels at one position, so a set keeps the position once: x along a
    // horizontal ruler, y along a vertical one.
    std::set<Integer> at;
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x)
            if (black.pixel(x, y) != red.pixel(x, y)) at.insert(Horizontal ? x : y);
    return at;
}

// Which centimetre each position's number belongs to: the nearest tenth tick before it.
std::set<Integer> Centimetres(const std::set<Integer>& Positions, double Step) {
    std::set<Integer> numbers;
    for (Integer at : Positions) {
        // At step 3.78, position 40 gives 38 / 37.8, so centimetre 1, whose tick is rounded from
        // 37.8 to 38.
        const auto centimetre = Integer((at - 2) / (10 * Step));
        const auto tick = Integer(std::nearbyint(centimetre * 10 * Step));
        EXPECT_GE(at, tick + 2) << "a number starts 2 pixels past its tick";
        numbers.insert(centimetre);
    }
    return numbers;
}

// TColor holds red in its low byte and blue in its third, so 0x0000FF becomes qRgb(255, 0, 0).
QRgb Rgb(TColor Colour) {
    return qRgb(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
}

} // namespace

TEST(pmrUtils, CentimetresAreNumberedWhenTheStepLeavesRoom) {
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        // 96 pixels per inch: 200 pixels hold the ticks of 0 to 52 millimetres.
        EXPECT_EQ(Centimetres(NumberPositions(horizontal, Step(3.78)), 3.78), (std::set<Integer>{0, 1, 2, 3, 4, 5}));
        // With the tenth ticks only 20 or 15 pixels apart no digit is drawn, so the black and red
        // images are equal.
        EXPECT_TRUE(NumberPositions(horizontal, Step(2.0)).empty());
        EXPECT_TRUE(NumberPositions(horizontal, Step(1.5)).empty());
        // The ticks are there all the same: every tenth one black down to an eighth.
        const QImage image = DrawRuler(horizontal, Step(2.0));
        // Tick 20 stands at 20 * 2.0 = 40 and the minor tick 21 at 42.
        const QRgb tick = horizontal ? image.pixel(40, 5) : image.pixel(5, 40);
        EXPECT_EQ(tick, qRgb(0, 0, 0));
        const QRgb minor = horizontal ? image.pixel(42, 12) : image.pixel(12, 42);
        EXPECT_EQ(minor, Rgb(clGray));
    }
}

TEST(pmrUtils, MarginsScaleByResolutionAndZoom) {
    struct TCase {
        Integer Zoom;
        Integer DPI;
        Integer Margin;
        Integer Pixels;
    };
    // Pixels are Margin * Zoom / 100 * DPI / 1000, as in 250 * 2 * 96 / 1000 = 48; a zoom or
    // resolution of 0 leaves the margin as it is.
    const TCase cases[] = {{0, 0, 30, 30}, {100, 0, 30, 30}, {0, 96, 30, 30}, {200, 96, 250, 48}, {50, 360, 500, 90}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " dpi " << c.DPI << " margin " << c.Margin);
        TRulerInfo info = Step(2.0);
        info.Zoom = c.Zoom;
        info.DPI = c.DPI;
        info.MarginX = c.Margin;
        info.MarginY = c.Margin / 2;
        EXPECT_EQ(info.ZoomMarginX(), c.Pixels);
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(horizontal);
            const QImage image = DrawRuler(horizontal, info);
            // Row (column) 1 lies above every tick; odd positions between the ticks.
            auto at = [&](Integer Position) {
                return horizontal ? image.pixel(Position, 1) : image.pixel(1, Position);
            };
            // MarginY bounds the far end of either ruler. It is half of MarginX, so mixing up the
            // two would show: margin 30 gives 15 here and an end at 185, probed at 183 and 187.
            const Integer end = 200 - info.ZoomMarginY();
            // Ticks fall on even positions at step 2.0, so the low bit is set to miss them: a
            // margin of 48 gives 49, with 47 inside the band and 51 past it.
            const Integer odd = c.Pixels | 1;
            EXPECT_EQ(at(odd - 2), Rgb(pmrUtils::MarginColor));
            EXPECT_EQ(at(odd + 2), qRgb(255, 255, 255));
            EXPECT_EQ(at((end - 3) | 1), qRgb(255, 255, 255));
            EXPECT_EQ(at((end + 2) | 1), Rgb(pmrUtils::MarginColor));
        }
    }
}

TEST(pmrUtils, RulerIsLeftAloneUntilTheClipIsReset) {
    tkForms::EnsureApplication();
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        QImage image(240, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        const TRect ruler = horizontal ? TRect{0, 0, 200, 20} : TRect{0, 0, 20, 200};
        canvas.Pen().SetColor(clGreen);
        canvas.Brush().SetColor(clYellow);
        canvas.Font().SetColor(clNavy);
        TRulerInfo info = Step(3.78);
        info.Pos = 50;
        if (horizontal)
            pmrUtils::DrawHRuler(canvas, ruler, info);
        else
            pmrUtils::DrawVRuler(canvas, ruler, info);
        EXPECT_EQ(canvas.Pen().Color(), clGreen) << "pen, brush and font as they were";
        EXPECT_EQ(canvas.Brush().Color(), clYellow);
        EXPECT_EQ(canvas.Font().Color(), clNavy);
        canvas.ReleasePainter();
        // A deep copy, which the fills below cannot change.
        const QImage drawn = image.copy();

        // The fill covers the whole image, but drawing the ruler took its rectangle out of the
        // clip, so only the rest turns red.
        canvas.Brush().SetColor(clRed);
        canvas.FillRect({0, 0, 240, 240});
        canvas.ReleasePainter();
        EXPECT_EQ(image.copy(0, 0, ruler.Right, ruler.Bottom), drawn.copy(0, 0, ruler.Right, ruler.Bottom));
        EXPECT_EQ(image.pixel(220, 220), qRgb(255, 0, 0));

        // With the clip reset the same fill reaches (5, 5), which lies inside both rulers.
        canvas.ResetClip();
        canvas.FillRect({0, 0, 240, 240});
        canvas.ReleasePainter();
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    }
}

TEST(pmrUtils, MarkerOnTheHorizontalRuler) {
    TRulerInfo info = Step(2.0);
    // An odd position keeps the probed columns 99 and 101 off the ticks, which are on even columns
    // at this step.
    info.Pos = 101;
    const QImage image = DrawRuler(true, info);
    EXPECT_EQ(image.pixel(99, 8), qRgb(255, 0, 0)) << "the marker's left side";
    EXPECT_EQ(image.pixel(101, 1), qRgb(255, 0, 0)) << "its top";
    EXPECT_EQ(image.pixel(101, 0), qRgb(255, 255, 255));
    // The baseline runs black along the ruler's bottom, above the line in the brush colour.
    EXPECT_EQ(image.pixel(51, 18), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(51, 19), qRgb(255, 255, 255));
}
