/*
 * Draws signs, check boxes, arrows and seven-segment digits on a small in-memory image and
 * compares single pixels with the colours expected there. Each test starts from a fresh image
 * filled with one background colour, so a pixel that still has it shows where nothing was painted.
 * Points on an outline and right beside it pin a shape's position without comparing whole images.
 */
#include "framework/graphics/prmGraphics.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace prmGraphics;
using tkGraphics::RGB;

namespace {

constexpr TColor Background = RGB(90, 90, 90);
constexpr TColor Grey = RGB(128, 128, 128);

// The canvas is given the address of FImage, so FImage is declared first: members are destroyed in
// reverse order, and the image outlives the canvas.
class prmGraphicsGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FImage = QImage(120, 50, QImage::Format_ARGB32);
        FImage.fill(tkGraphics::ToQColor(Background));
        FCanvas = std::make_unique<TCanvas>(&FImage);
    }
    TColor At(int X, int Y) { return FCanvas->Pixel(X, Y); }
    void ExpectPoints(std::initializer_list<TPoint> Points, TColor Color) {
        for (const TPoint& p : Points) {
            // Names the pixel in a failure message, which would otherwise show two colours without
            // their position.
            SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
            EXPECT_EQ(At(p.X, p.Y), Color);
        }
    }

    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace

TEST_F(prmGraphicsGlyphs, LeftArrowNormalPressedAndDisabled) {
    DrawSign(*FCanvas, {0, 0, 20, 20}, sinLeft, false, true, clRed);
    ExpectPoints({{8, 10}, {11, 7}, {11, 13}, {10, 10}}, clRed);
    ExpectPoints({{12, 14}, {7, 10}}, Background);

    // The pressed sign moves one pixel right and down. The centre is (40, 10), so the tip goes
    // from (38, 10) to (39, 11), and (38, 10) stays unpainted.
    DrawSign(*FCanvas, {30, 0, 50, 20}, sinLeft, true, true, clRed);
    ExpectPoints({{39, 11}, {42, 8}, {42, 14}}, clRed);
    ExpectPoints({{38, 10}}, Background);

    // Disabled overrides pressed: the grey tip stays two pixels left of the centre (70, 10). A
    // white copy lies one pixel right and down, so the corner (71, 7) shows again at (72, 8).
    DrawSign(*FCanvas, {60, 0, 80, 20}, sinLeft, true, false, clRed);
    ExpectPoints({{68, 10}, {71, 7}, {71, 13}}, Grey);
    ExpectPoints({{72, 8}, {72, 14}}, clWhite);
}

TEST_F(prmGraphicsGlyphs, FirstMarkDisabledKeepsAWhiteBar) {
    DrawSign(*FCanvas, {0, 0, 20, 20}, sinFirst, false, false, clRed);
    // Bar (cx - 3, cy - 4) .. (cx + 4, cy - 2) in white, triangle grey.
    ExpectPoints({{7, 6}, {13, 7}}, clWhite);
    ExpectPoints({{10, 9}, {13, 12}, {7, 12}}, Grey);
}

TEST_F(prmGraphicsGlyphs, PlusArmsFollowTheRectangle) {
    // The arms cross at ((3 + 30) / 2, (5 + 24) / 2) = (16, 14) and stop one pixel inside the
    // rectangle. Its right edge 30 is exclusive, so column 29 is its last and stays background.
    DrawSign(*FCanvas, {3, 5, 30, 24}, sinPlus, false, true, clBlue);
    ExpectPoints({{4, 14}, {28, 14}, {16, 6}, {16, 22}}, clBlue);
    ExpectPoints({{29, 14}, {16, 23}, {3, 14}}, Background);
}

TEST_F(prmGraphicsGlyphs, OkPolygonAndCloseInThePensColour) {
    DrawSign(*FCanvas, {0, 0, 20, 20}, sinOK, false, true, clLime);
    ExpectPoints({{7, 11}, {9, 13}, {13, 9}, {13, 7}, {9, 11}, {7, 9}}, clLime);
    // The close sign takes the pen's colour and ignores the clRed passed to it, so the pen must be
    // set before the call.
    FCanvas->Pen().SetColor(clYellow);
    DrawSign(*FCanvas, {30, 0, 50, 20}, sinClose, false, true, clRed);
    ExpectPoints({{34, 4}, {35, 5}, {46, 4}}, clYellow);
}

TEST_F(prmGraphicsGlyphs, CheckBoxSquareAndTick) {
    TRect rect{0, 0, 30, 18};
    // The rectangle is changed by the call: a square as high as the rectangle is centred in it,
    // (30 - 18) / 2 = 6, giving columns 6 to 23.
    DrawCheckBox(*FCanvas, rect, cbChecked, true, false);
    EXPECT_EQ(rect, (TRect{6, 0, 24, 18}));
    // u = 2, cx = 15, cy = 9: the tick's vertices.
    ExpectPoints({{9, 7}, {9, 11}, {13, 15}, {21, 7}, {21, 3}, {13, 11}}, clBlack);
    ExpectPoints({{6, 0}, {23, 17}}, RGB(203, 213, 225));
    ExpectPoints({{8, 2}}, clWhite);
    ExpectPoints({{5, 5}, {24, 5}}, Background);

    TRect small{40, 0, 48, 8};
    DrawCheckBox(*FCanvas, small, cbChecked, true, false);
    // u = 1 around (44, 4).
    ExpectPoints({{41, 3}, {47, 1}}, clBlack);

    TRect disabled{60, 0, 78, 18};
    DrawCheckBox(*FCanvas, disabled, cbUnchecked, false, false);
    ExpectPoints({{69, 9}, {62, 2}}, RGB(192, 192, 192));
    // The frame uses a system colour, which has to be resolved to RGB before it can equal a pixel.
    ExpectPoints({{60, 0}, {77, 17}}, tkGraphics::ColorToRGB(clBtnShadow));
}

TEST_F(prmGraphicsGlyphs, SymbolBoxWithMinus) {
    TRect rect{0, 0, 20, 20};
    DrawSymbolBox(*FCanvas, rect, cbChecked, true, sinMinus);
    ExpectPoints({{0, 0}, {19, 19}}, Grey);
    ExpectPoints({{1, 10}, {18, 10}}, clBlack);
    ExpectPoints({{19, 10}}, Grey);
    ExpectPoints({{5, 5}}, clWhite);
}

TEST_F(prmGraphicsGlyphs, ModernArrowWithShadow) {
    DrawModern3DArrow(*FCanvas, TRect{0, 0, 100, 20}, false);
    // The call leaves its own pen width on the canvas; a caller that needs the old width has to
    // save it.
    EXPECT_EQ(FCanvas->Pen().Width(), 3);
    const TColor arrow = RGB(0, 128, 255);
    ExpectPoints({{99, 10}, {84, 2}, {84, 18}, {50, 10}}, arrow);
    // The shadow is the arrow moved by (2, 2): the tip (99, 10) gives (101, 12). It therefore
    // reaches beyond the rectangle passed in.
    ExpectPoints({{101, 12}, {86, 20}}, RGB(160, 160, 160));
}

TEST_F(prmGraphicsGlyphs, SevenSegmentEight) {
    // The colours are, in order, those of lit segments, unlit segments and the cell's background.
    TSegmentsDrawInfo info{clRed, Grey, clBlack};
    DrawSegments(*FCanvas, "8", {3, 2, 30, 42}, info);
    ExpectPoints({{6, 22}, {7, 21}, {26, 21}, {27, 22}, {26, 23}, {7, 23}}, clRed);
    // Top bar (L'+1, Top) = (6, 2); the background between segments.
    ExpectPoints({{6, 2}}, clRed);
    ExpectPoints({{16, 10}}, clBlack);
    ExpectPoints({{30, 10}}, Background);
}

TEST_F(prmGraphicsGlyphs, SevenSegmentMinusLightsOnlyTheMiddle) {
    TSegmentsDrawInfo info{clRed, Grey, clBlack};
    DrawSegments(*FCanvas, "-", {3, 2, 30, 42}, info);
    ExpectPoints({{16, 22}}, clRed);
    ExpectPoints({{16, 2}, {28, 10}, {16, 41}}, Grey);
    EXPECT_EQ(CharToSegments(u'x'), 0);
    // The colon has a bit of its own, 256, while "p" combines five segment bits: 2 + 4 + 8 + 16 +
    // 32 = 62. An unsupported character lights nothing.
    EXPECT_EQ(CharToSegments(u':'), 256);
    EXPECT_EQ(CharToSegments(u'p'), 62);
}

TEST_F(prmGraphicsGlyphs, SevenSegmentCellsAndColon) {
    TSegmentsDrawInfo info{clRed, Grey, clBlack};
    // Four cells of 85 / 4 = 21 columns cover 0 to 83, so column 84 is never painted. The colon's
    // cell starts at 42, is filled with the unlit colour and carries two lit dots of 8 x 8 pixels.
    DrawSegments(*FCanvas, "12:3", {0, 0, 85, 40}, info);
    ExpectPoints({{43, 1}, {62, 39}}, Grey);
    ExpectPoints({{48, 6}, {55, 13}, {48, 26}, {55, 33}}, clRed);
    ExpectPoints({{47, 5}, {56, 14}}, Grey);
    ExpectPoints({{84, 0}, {84, 20}, {84, 39}}, Background);
    ExpectPoints({{0, 0}, {21, 0}}, clBlack);
}

TEST_F(prmGraphicsGlyphs, SevenSegmentRestStripAndZeroWidthCells) {
    TSegmentsDrawInfo info{clRed, Grey, clBlack};
    // Three cells of 50 / 3 = 16 columns need only 48. Column 0 must still be painted, whereas
    // column 49 keeps the image's colour.
    DrawSegments(*FCanvas, "123", {0, 0, 50, 30}, info);
    ExpectPoints({{0, 15}, {1, 0}, {17, 0}, {33, 0}}, clBlack);
    ExpectPoints({{49, 0}, {49, 15}}, Background);
    // More characters than pixels: nothing is painted.
    DrawSegments(*FCanvas, "12345", {60, 0, 63, 30}, info);
    ExpectPoints({{60, 0}, {61, 10}, {62, 29}}, Background);
    DrawSegments(*FCanvas, "", {60, 0, 100, 30}, info);
    ExpectPoints({{70, 10}}, Background);
    // The returned outline can be used for hit testing. Index 1 covers the centre of the cell, and
    // index 8 has no outline.
    const std::vector<TPoint> polygon = DrawSegment(*FCanvas, {0, 0, 30, 40}, info, 1, true);
    EXPECT_TRUE(PointInPolygon({15, 20}, polygon));
    EXPECT_TRUE(DrawSegment(*FCanvas, {0, 0, 30, 40}, info, 8, true).empty());
}
