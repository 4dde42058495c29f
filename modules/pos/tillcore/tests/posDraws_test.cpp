#include "modules/pos/tillcore/posDraws.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct TSheet {
    QImage Image;
    std::unique_ptr<TCanvas> Canvas;
    explicit TSheet(int W = 40, int H = 40) : Image(W, H, QImage::Format_RGB32) {
        Image.fill(Qt::white);
        Canvas = std::make_unique<TCanvas>(&Image);
    }
    TColor At(int X, int Y) {
        Canvas->ReleasePainter();
        return tkGraphics::FromQColor(Image.pixelColor(X, Y));
    }
    int Count(TColor C) {
        Canvas->ReleasePainter();
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (tkGraphics::FromQColor(Image.pixelColor(x, y)) == C) ++n;
        return n;
    }
};

} // namespace

TEST(posDraws, FlipRectMirrorsInsideTheBounds) {
    const TRect bounds{0, 0, 100, 20};
    TRect r{10, 0, 30, 20};
    posDraws::FlipRect(bounds, r);
    EXPECT_EQ(r, (TRect{70, 0, 90, 20}));
    posDraws::FlipRect(bounds, r);
    EXPECT_EQ(r, (TRect{10, 0, 30, 20})) << "twice gives the start";
}

TEST(posDraws, FrameRectEdgesAndFill) {
    tkForms::EnsureApplication();
    TSheet sheet;
    posDraws::DrawFrameRect(*sheet.Canvas, {0, 0, 10, 10}, 2, clRed, clBlue, clLime);
    EXPECT_EQ(sheet.At(0, 5), clRed) << "left";
    EXPECT_EQ(sheet.At(5, 1), clRed) << "top";
    EXPECT_EQ(sheet.At(9, 5), clBlue) << "right";
    EXPECT_EQ(sheet.At(5, 8), clBlue) << "bottom";
    EXPECT_EQ(sheet.At(5, 5), clLime) << "inside";
    EXPECT_EQ(sheet.At(10, 5), clWhite) << "right edge excluded";
    TSheet fillOnly;
    posDraws::DrawFrameRect(*fillOnly.Canvas, {0, 0, 10, 10}, 0, clRed, clBlue, clLime);
    EXPECT_EQ(fillOnly.Count(clLime), 100) << "Size 0 only fills";
    TSheet none;
    posDraws::DrawFrameRect(*none.Canvas, {0, 0, 10, 10}, 1, clRed, clRed, clNone);
    EXPECT_EQ(none.At(5, 5), clWhite) << "clNone leaves the inside";
}

TEST(posDraws, ShapesOnTinyRectanglesStillDrawAndTablesSeatInPairs) {
    tkForms::EnsureApplication();
    TSheet sheet;
    posDraws::DrawShape(*sheet.Canvas, {10, 10, 13, 13}, shpNext, false, true, false, 0, clBlack);
    EXPECT_GT(sheet.Count(clBlack), 0) << "a 3-pixel rectangle draws with unit 1";
    // Next points right left to right and left right to left: the tip's side differs.
    TSheet ltr(60, 60), rtl(60, 60);
    posDraws::DrawShape(*ltr.Canvas, {0, 0, 45, 45}, shpNext, false, true, false, 0, clBlack);
    posDraws::DrawShape(*rtl.Canvas, {0, 0, 45, 45}, shpNext, false, true, true, 0, clBlack);
    // Centre (22, 22), unit 47 div 9 = 5: the tip at 32 or 12, the base at 17 or 27.
    EXPECT_EQ(ltr.At(30, 22), clBlack) << "tip to the right";
    EXPECT_EQ(ltr.At(14, 22), clWhite);
    EXPECT_EQ(rtl.At(14, 22), clBlack) << "tip to the left";
    EXPECT_EQ(rtl.At(30, 22), clWhite);

    TSheet table(60, 60);
    table.Canvas->Brush().SetColor(clRed);
    table.Canvas->Pen().SetColor(clBlack);
    posDraws::DrawTable(*table.Canvas, {0, 0, 60, 60}, 3, false, false);
    // 3 chairs: (3 div 2 + 1) x 10 + 2 = 22 wide, at (0, 12); chairs at x 2 and 12 above, 2 below.
    EXPECT_EQ(table.At(21, 18), clBlack) << "the table's right edge at 21";
    EXPECT_EQ(table.At(22, 18), clWhite);
    EXPECT_NE(table.At(6, 6), clWhite) << "first chair above";
    EXPECT_NE(table.At(16, 6), clWhite) << "third chair above";
    EXPECT_NE(table.At(6, 28), clWhite) << "second chair below";
    EXPECT_EQ(table.At(16, 28), clWhite) << "only one below";
}
