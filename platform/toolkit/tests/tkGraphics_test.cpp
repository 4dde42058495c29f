/*
 * Checks colours, fonts, pictures and canvas drawing by painting into small images and reading
 * pixels back. The canvas tests fix which edge pixels a shape covers and how the viewport origin
 * and world transform move drawing while the clip stays in device coordinates. The text tests
 * build on one another: a string is first judged to be a number or not, numbers are then isolated
 * within right-to-left text, and whole images are finally compared to see the effect. Font
 * substitutes are shared state read from settings, so the test that changes the settings loads
 * them again once its temporary folder is gone.
 */
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTransform>

#include <cmath>
#include <optional>
#include <string>

using namespace tkGraphics;

namespace {

// A white image with the application made (fonts need one).
QImage WhiteImage(int Width, int Height) {
    tkForms::EnsureApplication();
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

TColor At(const QImage& Image, int X, int Y) { return FromQColor(Image.pixelColor(X, Y)); }

} // namespace

TEST(tkGraphics, ColoursKeepTheirStoredForm) {
    // Red is the lowest byte and blue the third, so RGB(1, 2, 3) is 0x030201.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // clWindow and clBtnFace are symbolic and are looked up as system colours, clBtnFace as entry
    // 15, while a plain RGB value passes through unchanged. An index with no entry, such as 99,
    // gives black.
    EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(15));
    EXPECT_EQ(ColorToRGB(RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetSysColor(99), clBlack);
}

// The product is divided once and halves are rounded away from zero: 8 * 96 / 72 = 10.67 gives 11,
// 1.5 gives 2 and -10.5 gives -11. A zero divisor and a result too large for 32 bits give -1,
// which is also the ordinary rounded answer for 1 * 1 / -2.
TEST(tkGraphics, MulDivRoundsAsThePlatform) {
    struct Case {
        Integer A, B, C, Result;
    } cases[] = {{8, 96, 72, 11},  {10, 96, 72, 13},  {-12, 150, 100, -18}, {3, 1, 2, 2}, {-3, 1, 2, -2},
                 {5, 1, 0, -1},    {1, 1, -2, -1},    {2147483647, 2, 1, -1}, {7, 3, -2, -11}, {100, 50, 200, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + "*" + std::to_string(c.B) + "/" + std::to_string(c.C));
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result);
    }
}

TEST(tkGraphics, FontSubstitutesAreASetting) {
    EXPECT_EQ(FontSubstitute("Sakkal Majalla"), "Noto Naskh Arabic");
    {
        kvtest::TempDir dir;
        // Settings are looked up under this folder while home is in scope. The block ends before
        // the second reload, so that reload finds the usual settings again.
        kvtest::ScopedEnvironment home("XDG_CONFIG_HOME", dir.Path().string());
        osSettings::Change(osSettings::TRoot::CurrentUser, [](osSettings::TStore& store) {
            store.Write(FontSubstitutesKey, "SAKKAL MAJALLA", osSettings::TValue::OfString("Noto Sans Arabic"));
            store.Write(FontSubstitutesKey, "Old Face", osSettings::TValue::OfString("Noto Serif"));
            return true;
        });
        // Written settings take effect with this call. A stored substitute wins over the built-in
        // one and names match in any case, while Tahoma, which is not stored, keeps its built-in
        // Noto Sans.
        ReloadFontSubstitutes();
        EXPECT_EQ(FontSubstitute("Sakkal Majalla"), "Noto Sans Arabic");
        EXPECT_EQ(FontSubstitute("old face"), "Noto Serif");
        EXPECT_EQ(FontSubstitute("Tahoma"), "Noto Sans");
    }
    ReloadFontSubstitutes();
    EXPECT_EQ(FontSubstitute("Sakkal Majalla"), "Noto Naskh Arabic");
    EXPECT_EQ(FontSubstitute("Old Face"), "Old Face");
    // A face without a substitute is returned as it was given.
    EXPECT_EQ(FontSubstitute("No Such Face"), "No Such Face");
    SetFontSubstitute("Custom Face", "Noto Sans");
    EXPECT_EQ(FontSubstitute("custom face"), "Noto Sans");
    TFont font;
    font.SetSize(12);
    // Size is in points and Height in pixels with a minus sign: 12 points at 96 pixels per inch
    // are 12 * 96 / 72 = 16.
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(font.Size(), 12);
}

TEST(tkGraphics, FillRectLeavesRightAndBottomOut) {
    QImage image = WhiteImage(10, 10);
    {
        // The block ends the canvas before the image is read directly, so its painting is finished
        // by then.
        TCanvas canvas(&image);
        canvas.Brush().SetColor(clRed);
        // The right and bottom edges are exclusive: this covers x 2 to 4 and y 3 to 6, and column
        // 5 and row 7 stay white.
        canvas.FillRect({2, 3, 5, 7});
    }
    EXPECT_EQ(At(image, 2, 3), clRed);
    EXPECT_EQ(At(image, 4, 6), clRed);
    EXPECT_EQ(At(image, 5, 6), clWhite);
    EXPECT_EQ(At(image, 4, 7), clWhite);
    EXPECT_EQ(At(image, 5, 7), clWhite);
    EXPECT_EQ(At(image, 1, 3), clWhite);
}

TEST(tkGraphics, LineToLeavesItsEndPointBlank) {
    struct Case {
        TPoint From, To;
        TPoint Inside;
    } cases[] = {{{1, 1}, {8, 1}, {7, 1}}, {{8, 2}, {1, 2}, {2, 2}}, {{1, 1}, {1, 8}, {1, 7}},
                 {{1, 1}, {7, 7}, {6, 6}}, {{8, 1}, {2, 4}, {3, 4}}, {{2, 8}, {8, 6}, {5, 7}}};
    // The cases run right, left, down and at a slant, because the pixel left out depends on the
    // direction: from (8, 2) to (1, 2) the last one painted is x = 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.To.X) + "," + std::to_string(c.To.Y));
        QImage image = WhiteImage(10, 10);
        TCanvas canvas(&image);
        canvas.Pen().SetColor(clBlue);
        canvas.MoveTo(c.From.X, c.From.Y);
        canvas.LineTo(c.To.X, c.To.Y);
        EXPECT_EQ(canvas.Pixel(c.From.X, c.From.Y), clBlue);
        EXPECT_EQ(canvas.Pixel(c.Inside.X, c.Inside.Y), clBlue);
        EXPECT_EQ(canvas.Pixel(c.To.X, c.To.Y), clWhite);
        // The pen moves to the end point even though it was not painted, so a following LineTo
        // would paint it as its own start.
        EXPECT_EQ(canvas.PenPos(), c.To);
    }
}

TEST(tkGraphics, PolygonPaintsItsVerticesAndInside) {
    QImage image = WhiteImage(20, 20);
    TCanvas canvas(&image);
    canvas.Pen().SetColor(clRed);
    canvas.Brush().SetColor(clBlue);
    // The corners are painted in the pen's colour, the rightmost column 11 included, unlike the
    // exclusive right edge of FillRect. The pixels just beside them, at x = 7 and x = 12, stay
    // white.
    canvas.Polygon({{8, 10}, {11, 7}, {11, 13}});
    EXPECT_EQ(canvas.Pixel(8, 10), clRed);
    EXPECT_EQ(canvas.Pixel(11, 7), clRed);
    EXPECT_EQ(canvas.Pixel(11, 13), clRed);
    EXPECT_EQ(canvas.Pixel(10, 10), clBlue);
    EXPECT_EQ(canvas.Pixel(12, 10), clWhite);
    EXPECT_EQ(canvas.Pixel(7, 10), clWhite);
}

TEST(tkGraphics, RectangleOutlinesInsideItsRightAndBottom) {
    QImage image = WhiteImage(12, 12);
    TCanvas canvas(&image);
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clLime);
    // The outline lies inside the exclusive right and bottom edges, so its last corner is pixel
    // (7, 6).
    canvas.Rectangle(2, 2, 8, 7);
    EXPECT_EQ(canvas.Pixel(2, 2), clBlack);
    EXPECT_EQ(canvas.Pixel(7, 6), clBlack);
    EXPECT_EQ(canvas.Pixel(8, 6), clWhite);
    EXPECT_EQ(canvas.Pixel(7, 7), clWhite);
    EXPECT_EQ(canvas.Pixel(4, 4), clLime);
    // A clear brush repaints only the outline: the lime of the first call remains at (4, 4) while
    // the edge at x = 7 turns red.
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetColor(clRed);
    canvas.Rectangle(2, 2, 8, 7);
    EXPECT_EQ(canvas.Pixel(4, 4), clLime);
    EXPECT_EQ(canvas.Pixel(7, 4), clRed);
}

TEST(tkGraphics, ExcludedRectangleSurvivesALaterFill) {
    QImage image = WhiteImage(10, 10);
    TCanvas canvas(&image);
    // The excluded area is half-open like a fill: pixels 2 to 4 are protected and (5, 5) is
    // painted.
    canvas.ExcludeClipRect({2, 2, 5, 5});
    EXPECT_FALSE(canvas.PtVisible(3, 3));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect({0, 0, 10, 10});
    EXPECT_EQ(canvas.Pixel(3, 3), clWhite);
    EXPECT_EQ(canvas.Pixel(4, 4), clWhite);
    EXPECT_EQ(canvas.Pixel(5, 5), clRed);
    EXPECT_EQ(canvas.Pixel(1, 1), clRed);
    // Exclusions last until the clip is reset; only then does the same fill reach (3, 3).
    canvas.ResetClip();
    canvas.FillRect({0, 0, 10, 10});
    EXPECT_EQ(canvas.Pixel(3, 3), clRed);
}

TEST(tkGraphics, TheViewportOriginMovesDrawingAndClipCalls) {
    QImage image = WhiteImage(40, 40);
    TCanvas canvas(&image);
    // Logical (0, 0) is now device (20, 10). The exclusion below covers device x 20 to 24 and y 10
    // to 14, and the fill x 20 to 29 and y 10 to 19.
    canvas.SetViewportOrg(20, 10);
    canvas.ExcludeClipRect({0, 0, 5, 5});
    EXPECT_FALSE(canvas.PtVisible(2, 2));
    // Logical (-18, -8) is device (2, 2), which is inside the picture although both coordinates
    // are negative.
    EXPECT_TRUE(canvas.PtVisible(-18, -8));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect({0, 0, 10, 10});
    // Pixel takes device coordinates, unlike PtVisible: (22, 12) here is the point (2, 2) asked
    // about above.
    EXPECT_EQ(canvas.Pixel(22, 12), clWhite) << "excluded where it was drawn";
    EXPECT_EQ(canvas.Pixel(26, 16), clRed);
    EXPECT_EQ(canvas.Pixel(5, 5), clWhite) << "nothing at the device's own origin";
    // The 40 by 40 device area less the origin runs from -20 to 20 across and -10 to 30 down. It
    // is a bounding box, so the excluded part does not shrink it.
    EXPECT_EQ(canvas.ClipRect(), (TRect{-20, -10, 20, 30}));
    canvas.SetViewportOrg(0, 0);
    canvas.FillRect({0, 0, 40, 40});
    EXPECT_EQ(canvas.Pixel(22, 12), clWhite) << "the clip stays in device coordinates";
    EXPECT_EQ(canvas.Pixel(2, 2), clRed);
}

TEST(tkGraphics, TheWorldTransformTurnsDrawingAndWhatIsExcluded) {
    QImage image = WhiteImage(60, 60);
    TCanvas canvas(&image);
    // A quarter turn about (30, 30), counter-clockwise on screen.
    TXForm turn;
    // A point maps to x * eM11 + y * eM21 + eDx across and x * eM12 + y * eM22 + eDy down. Here
    // that makes the new x the old y and the new y 60 less the old x, and (30, 30) stays in place.
    turn.eM11 = 0;
    turn.eM12 = -1;
    turn.eM21 = 1;
    turn.eM22 = 0;
    turn.eDx = 0;
    turn.eDy = 60;
    canvas.SetWorldTransform(turn);
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect({30, 25, 50, 35}); // upright: x 25..35, y 10..30
    canvas.ExcludeClipRect({30, 25, 50, 35});
    // With the transform removed, the points below are plain picture positions. (30, 12) and (30,
    // 28) lie in the turned rectangle, while (40, 30) lies only in the upright one and must be
    // white.
    canvas.ResetWorldTransform();
    EXPECT_TRUE(canvas.WorldTransform().IsIdentity());
    EXPECT_EQ(canvas.Pixel(30, 12), clBlue);
    EXPECT_EQ(canvas.Pixel(30, 28), clBlue);
    EXPECT_EQ(canvas.Pixel(40, 30), clWhite);
    EXPECT_FALSE(canvas.PtVisible(30, 20));
    canvas.Brush().SetColor(clRed);
    canvas.FillRect({0, 0, 60, 60});
    EXPECT_EQ(canvas.Pixel(30, 20), clBlue) << "the turned area stays excluded";
    EXPECT_EQ(canvas.Pixel(45, 30), clRed);
}

// A turned rectangle far larger than the picture (a sticker of page size at
// a large font, turned) changes the clip over the picture as the whole
// rectangle does, and only the picture's part of it is worked through: one
// of 2,000,000 pixels a side is cut as quickly as a small one. (Along its
// edges a pixel may go either way: the turned region's corners are rounded
// to whole pixels, the cut one's elsewhere.)
TEST(tkGraphics, ATurnedRectangleFarLargerThanThePictureClipsAsTheWholeOne) {
    // A turn of 22.5 degrees about the picture's middle, (30, 20).
    TXForm turn;
    const double angle = 22.5 * 3.14159265358979 / 180;
    turn.eM11 = std::cos(angle);
    turn.eM12 = -std::sin(angle);
    turn.eM21 = std::sin(angle);
    turn.eM22 = std::cos(angle);
    // The shifts make the centre map onto itself: 30 * eM11 + 20 * eM21 + eDx = 30, and likewise
    // 20 for y.
    turn.eDx = 30 - 30 * turn.eM11 - 20 * turn.eM21;
    turn.eDy = 20 - 30 * turn.eM12 - 20 * turn.eM22;
    // Qt's own transform, built from the same six numbers, works out where a point belongs without
    // using the canvas's clip.
    const QTransform transform(turn.eM11, turn.eM12, turn.eM21, turn.eM22, turn.eDx, turn.eDy);
    struct TCase {
        const char* What;
        TRect Rect;
    };
    const TCase cases[] = {
        {"within the picture", {20, 10, 40, 30}},
        {"across its left edge", {-500, 5, 35, 15}},
        {"past every edge", {-900, -700, 45, 1200}},
        {"two million pixels a side, its corner inside", {32, 22, 2000000, 2000000}},
        {"two million pixels a side around it", {-1000000, -1000000, 1000000, 1000000}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Two canvases take the same rectangle in opposite ways, so a pixel clearly inside it must
        // be hidden on one and visible on the other, and a pixel clearly outside the reverse.
        QImage excluded = WhiteImage(60, 40);
        TCanvas excluding(&excluded);
        excluding.SetWorldTransform(turn);
        excluding.ExcludeClipRect(c.Rect);
        QImage kept = WhiteImage(60, 40);
        TCanvas intersecting(&kept);
        intersecting.SetWorldTransform(turn);
        intersecting.IntersectClipRect(c.Rect);
        // The upright point (X, Y) of the picture lies in the turned rectangle
        // when its point before the turn lies in the rectangle.
        const QTransform back = transform.inverted();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // The half added to each coordinate tests the middle of the pixel and not its
                // corner.
                const QPointF before = back.map(QPointF(x + 0.5, y + 0.5));
                // The margin of 1 leaves pixels near an edge unjudged: they are neither clearlyIn
                // nor clearlyOut, and nothing is expected of them.
                const bool clearlyIn = before.x() > c.Rect.Left + 1 && before.x() < c.Rect.Right - 1 &&
                                       before.y() > c.Rect.Top + 1 && before.y() < c.Rect.Bottom - 1;
                const bool clearlyOut = before.x() < c.Rect.Left - 1 || before.x() > c.Rect.Right + 1 ||
                                        before.y() < c.Rect.Top - 1 || before.y() > c.Rect.Bottom + 1;
                // PtVisible takes its point in the canvas's current coordinates, so the turn is
                // removed to ask about an upright pixel and set again afterwards. The clip was
                // fixed in device coordinates and does not move with it.
                excluding.ResetWorldTransform();
                intersecting.ResetWorldTransform();
                const bool visibleExcluded = excluding.PtVisible(x, y);
                const bool visibleKept = intersecting.PtVisible(x, y);
                excluding.SetWorldTransform(turn);
                intersecting.SetWorldTransform(turn);
                if (clearlyIn) {
                    ++inside;
                    EXPECT_FALSE(visibleExcluded) << x << "," << y;
                    EXPECT_TRUE(visibleKept) << x << "," << y;
                }
                if (clearlyOut) {
                    ++outside;
                    EXPECT_TRUE(visibleExcluded) << x << "," << y;
                    EXPECT_FALSE(visibleKept) << x << "," << y;
                }
            }
        // Without the counts, a case in which no pixel was judged would pass unnoticed. A
        // rectangle around the whole picture leaves nothing outside, so the second count is asked
        // only of the smaller ones.
        EXPECT_GT(inside, 0);
        if (c.Rect.Width() < 100000) {
            EXPECT_GT(outside, 0);
        }
    }
}

TEST(tkGraphics, TextDrawsInkInTheFontColourAndMeasures) {
    QImage image = WhiteImage(120, 40);
    TCanvas canvas(&image);
    canvas.Font().SetName("Sakkal Majalla");
    canvas.Font().SetHeight(-20);
    canvas.Font().SetColor(clBlack);
    const TSize latin = canvas.TextExtent("Hello");
    const TSize arabic = canvas.TextExtent("الاسم");
    EXPECT_GT(latin.cx, 10);
    EXPECT_GT(arabic.cx, 10);
    EXPECT_GE(latin.cy, 20);
    // With a clear brush the text leaves its background alone, so any dark pixel belongs to a
    // glyph.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(5, 5, "الاسم");
    int ink = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 40; ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                // A grey below 100 counts as ink, which ignores the pale rims of smoothed glyphs.
                // Ink must lie between the starting x of 5 and the measured width, with one pixel
                // to spare.
                ++ink;
                EXPECT_GE(x, 5);
                EXPECT_LT(x, 5 + arabic.cx + 1);
            }
    canvas.ReleasePainter();
    EXPECT_GT(ink, 10);
}

TEST(tkGraphics, AFontNamingNoFaceRecordsTextWithTheApplicationsFace) {
    tkForms::EnsureApplication();
    // A Qt font name may list several families separated by commas; these three names contain no
    // family at all.
    for (const char* name : {"", ",", " , "}) {
        SCOPED_TRACE(name);
        QPicture picture;
        {
            // The block ends the canvas first, because a QPicture can be replayed only after the
            // painter recording it has finished.
            TCanvas canvas(&picture);
            canvas.Font().SetName(name);
            canvas.Font().SetHeight(-12);
            canvas.TextOut(2, 2, "4 الاسم");
        }
        EXPECT_GT(picture.size(), 0u);
        // A recording that is not empty could still show nothing, so it is replayed onto an image
        // and its dark pixels are counted.
        QImage image = WhiteImage(80, 30);
        {
            QPainter painter(&image);
            painter.drawPicture(0, 0, picture);
        }
        int ink = 0;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 30; ++y)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(ink, 5);
    }
}

TEST(tkGraphics, BitmapScanLinesReadBlueGreenRedAlpha) {
    tkForms::EnsureApplication();
    TBitmap bitmap(4, 3);
    bitmap.Canvas().Brush().SetColor(RGB(10, 20, 30));
    bitmap.Canvas().FillRect({1, 1, 2, 2});
    // A pixel takes four bytes, blue first, so pixel 1 begins at line[4]. RGB(10, 20, 30) reads as
    // 30, 20, 10 and then an alpha of 255.
    const uint8_t* line = bitmap.ScanLine(1);
    EXPECT_EQ(line[4], 30);
    EXPECT_EQ(line[5], 20);
    EXPECT_EQ(line[6], 10);
    EXPECT_EQ(line[7], 255);
    uint8_t* row = bitmap.ScanLine(2);
    // The pointer leads into the bitmap's own pixels, so these bytes become blue 1, green 2, red 3
    // and alpha 4, and Image() shows them without a further call.
    row[0] = 1, row[1] = 2, row[2] = 3, row[3] = 4;
    EXPECT_EQ(qAlpha(bitmap.Image().pixel(0, 2)), 4);
    EXPECT_EQ(qRed(bitmap.Image().pixel(0, 2)), 3);
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

TEST(tkGraphics, JpegIsWrittenProgressiveOnRequest) {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    // SOF2 marks a progressive frame, SOF0 a baseline one.
    auto hasMarker = [](const TBytes& Bytes, uint8_t Marker) {
        // Scanning every byte pair works because compressed JPEG data puts a zero byte after an
        // ordinary 0xFF, so a frame marker does not arise there by chance. Comparing i + 1 with
        // the size, and not i with the size less one, avoids wrapping round on an empty buffer.
        for (size_t i = 0; i + 1 < Bytes.size(); ++i)
            if (Bytes[i] == 0xFF && Bytes[i + 1] == Marker) return true;
        return false;
    };
    const TBytes progressive = tkGraphics::SaveJpegToBytes(image, 75, true);
    const TBytes baseline = tkGraphics::SaveJpegToBytes(image, 75, false);
    EXPECT_TRUE(hasMarker(progressive, 0xC2));
    EXPECT_FALSE(hasMarker(progressive, 0xC0));
    EXPECT_TRUE(hasMarker(baseline, 0xC0));
    TPicture back;
    back.LoadFromBytes(progressive, "JPEG");
    EXPECT_EQ(back.Format(), "JPEG");
    EXPECT_EQ(back.Width(), 32);
    // JPEG loses some precision, so the red of 200 is accepted within 8 either way.
    EXPECT_NEAR(back.Image().pixelColor(5, 5).red(), 200, 8);
    // A forced format does not fall back on what the bytes hold.
    EXPECT_THROW(back.LoadFromBytes(progressive, "PNG"), Exception);
}

TEST(tkGraphics, NumbersAreToldFromWords) {
    // One amount, time or date counts, as does a date followed by its time. A sign, grouping
    // commas, outer spaces, a percent sign, a closed pair of brackets and Arabic digits are
    // accepted. Two numbers side by side, a word before or after, an open bracket, a doubled point
    // or the lack of any digit make it ordinary text.
    const struct {
        std::u16string Text;
        bool Numeric;
    } cases[] = {
        {u"-99912.8910", true},
        {u"199,999,999,999,999.9998", true},
        {u"  1,250.75 ", true},
        {u"(1,250.00)", true},
        {u"10:00 AM", true},
        {u"11:59 pm", true},
        {u"2026/12/28", true},
        {u"28-12-2026", true},
        {u"26-12-28 05:42", true},
        {u"2026-12-28 05:42 PM", true},
        {u"12 34", false},
        {u"10:00 11:00", false},
        {u"12.5%", true},
        {u"\u0661\u0662\u066B\u0665", true}, // ١٢٫٥
        {u"", false},
        {u"-", false},
        {u"1,250.75 SAR", false},
        {u"10:00 AMX", false},
        {u"INV-2026", false},
        {u"\u0627\u0644\u0645\u0628\u0644\u063A 50", false}, // المبلغ 50
        {u"(12", false},
        {u"12..5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::Utf16ToUtf8(c.Text));
        EXPECT_EQ(IsNumericText(c.Text), c.Numeric);
    }
}

TEST(tkGraphics, NumbersInRightToLeftTextAreLeftToRightRuns) {
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are invisible, and the bidi
    // algorithm lays out what lies between them apart from the text around it.
    const std::u16string lri(1, u'\u2066'), pdi(1, u'\u2069');
    const std::u16string amount = u"\u0627\u0644\u0645\u0628\u0644\u063A"; // المبلغ
    // Signs and brackets go inside the isolate with their number. Two separate numbers such as 12
    // 34 get a pair each, while a date with its time stays in one pair, also when en dashes join
    // its parts.
    const struct {
        std::u16string Text;
        std::u16string Isolated;
    } cases[] = {
        {u"-99912.8910", lri + u"-99912.8910" + pdi},
        {u"10:00 AM", lri + u"10:00 AM" + pdi},
        {u"26-12-28 05:42", lri + u"26-12-28 05:42" + pdi},
        {u"2026\u201312\u201329 19:21:07", lri + u"2026\u201312\u201329 19:21:07" + pdi},
        // A dash between words is no date: the code and the name stay apart.
        {u"1102 \u2013 " + amount, lri + u"1102" + pdi + u" \u2013 " + amount},
        {amount + u" 12 34", amount + u" " + lri + u"12" + pdi + u" " + lri + u"34" + pdi},
        {amount + u" -50 SAR", amount + u" " + lri + u"-50" + pdi + u" SAR"},
        {amount + u": (1,250.00)", amount + u": " + lri + u"(1,250.00)" + pdi},
        // After Latin words the bidi algorithm reads numbers with them already.
        {u"Total: -50", u"Total: -50"},
        {u"INV-2026-0001", u"INV-2026-0001"},
        // A right-to-left word gives the context back.
        {u"SAR " + amount + u" -7", u"SAR " + amount + u" " + lri + u"-7" + pdi},
        {u"A12", u"A12"},
        {amount, amount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::Utf16ToUtf8(c.Text));
        EXPECT_EQ(IsolateNumbers(c.Text), c.Isolated);
    }
}

namespace {

// Text drawn by the canvas into a white strip; the ink's bounding box is
// compared with the same drawn at another place, so only the order of the
// glyphs matters.
QImage DrawnCanvasText(const std::u16string& Text, bool RightToLeft, std::optional<TRect> Rect = std::nullopt,
                       int X = 4) {
    QImage image = WhiteImage(220, 30);
    TCanvas canvas(&image);
    // The font and its size are fixed so that images from separate calls can be compared pixel by
    // pixel.
    canvas.Font().SetName("DejaVu Sans");
    canvas.Font().SetHeight(-14);
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    TTextOutOptions options;
    options.RightToLeft = RightToLeft;
    options.Rect = Rect;
    // Clipping goes with the rectangle; without one the text is drawn freely from X.
    options.Clipped = Rect.has_value();
    canvas.ExtTextOut(X, 4, Text, options);
    // Painting is ended before the image is handed back. RGB32 then drops the alpha channel, so
    // the comparison rests on colours alone.
    canvas.ReleasePainter();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(tkGraphics, RightToLeftTextDrawsNumbersAndTimesInTheirOrder) {
    // Drawing the same text left to right gives the reference. Left to the bidi algorithm, a
    // right-to-left line would show the leading minus at the right of the digits and AM to the
    // left of the time.
    for (const std::u16string text : {u"-99912.8910", u"10:00 AM", u"(1,250.00)", u"26-12-28 05:42"}) {
        SCOPED_TRACE(rtl::Utf16ToUtf8(text));
        const QImage expected = DrawnCanvasText(text, false);
        EXPECT_TRUE(DrawnCanvasText(text, true) == expected) << "right to left, the number reads as left to right";
    }
    // The sign stays left of the digits after an Arabic word as well: the
    // line reads as the number drawn alone, then the word.
    const std::u16string word = u"\u0627\u0644\u0645\u0628\u0644\u063A"; // المبلغ
    QImage image = WhiteImage(220, 30);
    TCanvas canvas(&image);
    canvas.Font().SetName("DejaVu Sans");
    canvas.Font().SetHeight(-14);
    const Integer numberWidth = canvas.TextExtent16(u"-50").cx;
    canvas.ReleasePainter();
    const QImage line = DrawnCanvasText(word + u" -50", true);
    const QImage number = DrawnCanvasText(u"-50", false);
    // In a right-to-left line the word stands at the right and the number leftmost, beginning at x
    // = 4. Columns 0 up to 4 + numberWidth therefore hold the sign and the digits but not the
    // word.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 4 + numberWidth; ++x)
            ASSERT_EQ(line.pixel(x, y), number.pixel(x, y)) << x << "," << y;
}

// A number cut off at the edge of its cell would read as a different amount, so one that does not
// fit is replaced as a whole by ###.
TEST(tkGraphics, ANumberTooWideForItsRectangleShowsTheMark) {
    QImage probe = WhiteImage(10, 10);
    TCanvas measure(&probe);
    measure.Font().SetName("DejaVu Sans");
    measure.Font().SetHeight(-14);
    const Integer total = measure.TextExtent16(u"199,999,999,999,999.9998").cx;
    const Integer marks = measure.TextExtent16(u"###").cx;
    measure.ReleasePainter();
    const TRect cell{20, 2, 120, 28};
    // The cases mean something only if the number is wider than the 100-pixel cell, which depends
    // on the font, so the test stops here if it fits.
    ASSERT_GT(total, cell.Width());
    // The caller gives no alignment, only a start worked out from the full width; the mark has to
    // keep that alignment with its own smaller width. For a total of 180, right aligned text
    // starts at 120 - 180 = -60 and centred text at 20 - 40 = -20.
    const struct {
        const char* Side;
        int X;         // where the caller put the number
        int ExpectedX; // where the mark goes
    } cases[] = {
        {"right aligned", cell.Right - total, cell.Right - marks},
        {"left aligned", cell.Left, cell.Left},
        {"centred", cell.Left - (total - cell.Width()) / 2, cell.Left + (cell.Width() - marks) / 2},
    };
    for (const bool rtl : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Side) + (rtl ? " rtl" : " ltr"));
            const QImage shown = DrawnCanvasText(u"199,999,999,999,999.9998", rtl, cell, c.X);
            // The reference is drawn left to right in both rounds, so the direction must not move
            // the mark.
            EXPECT_TRUE(shown == DrawnCanvasText(u"###", false, cell, c.ExpectedX));
        }
    // A number that fits, and a text that is not a number, are drawn as given.
    EXPECT_TRUE(DrawnCanvasText(u"-12.5", true, cell, cell.Left) ==
                DrawnCanvasText(u"-12.5", false, std::nullopt, cell.Left));
    // Words are not replaced by the mark, whatever their width.
    const std::u16string words = u"Northwind Trading Company Limited";
    EXPECT_TRUE(DrawnCanvasText(words, false, cell, cell.Left) != DrawnCanvasText(u"###", false, cell, cell.Left));
}
