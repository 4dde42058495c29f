/*
 * Checks the colour, rectangle, font, canvas and bitmap helpers, mostly by comparing results with
 * fixed values. The colour and rectangle tests fill a table of named cases first and compare it in
 * one loop, so a failing case doesn't hide the others. The helpers wrap a variable of the caller,
 * which is why values are put into named locals before a helper is built on them. The tests that
 * use canvases, bitmaps or pictures start the application object first.
 */
#include "framework/graphics/prmGraphics.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <thread>

using namespace prmGraphics;
using tkGraphics::RGB;

TEST(prmGraphics, ColourArithmetic) {
    struct Case {
        const char* Name;
        TColor Got, Expected;
    };
    // TColorHelper works on a variable, as Init shows below by changing one, so the constants are
    // copied into locals.
    TColor white = clWhite, blue = clBlue, green = clLime, black = clBlack;
    // The table fixes the limits of each scale. Lightening clamps per channel: 250 + 10 gives 255,
    // and 10 - 20 gives 0. MixColor and MixEX take a percentage, while Mix runs to 255. Half of
    // black and white is 127.5 and becomes 128. GetDayColor also accepts a plain day number, and 0
    // and 8, outside 1 to 7, give white. Pure blue and pure green get different contrast colours,
    // so the channels don't weigh the same.
    const Case cases[] = {
        {"monday", GetDayColor(TDateTime(44928), false), RGB(227, 242, 253)}, // 2 January 2023
        {"sunday", GetDayColor(TDateTime(44927), false), RGB(224, 247, 250)},
        {"selected", GetDayColor(TDateTime(44928), true), RGB(30, 144, 255)},
        {"day 0", GetDayColor(0, false), clWhite},
        {"day 8", GetDayColor(8, false), clWhite},
        {"lighten 10", LightenColor(RGB(250, 10, 0), 10), RGB(255, 20, 10)},
        {"darken 20", LightenColor(RGB(250, 10, 0), -20), RGB(230, 0, 0)},
        {"mix half", MixColor(clBlack, clWhite, 50), RGB(128, 128, 128)},
        {"mix 0", MixColor(RGB(1, 2, 3), RGB(100, 100, 100), 0), RGB(1, 2, 3)},
        {"mix 100", MixColor(RGB(1, 2, 3), RGB(100, 90, 80), 100), RGB(100, 90, 80)},
        {"mix 255", GetRGB(RGB(1, 2, 3)).Mix(RGB(7, 8, 9), 255), RGB(7, 8, 9)},
        {"mix system", MixColor(clWindow, clBlack, 100), clBlack},
        {"mixex 100", GetRGB(RGB(10, 20, 30)).MixEX(RGB(40, 50, 60), 100), RGB(40, 50, 60)},
        {"mixex 0", GetRGB(RGB(10, 20, 30)).MixEX(RGB(40, 50, 60), 0), RGB(10, 20, 30)},
        {"contrast white", TColorHelper(white).Contrast(), clBlack},
        {"contrast blue", TColorHelper(blue).Contrast(), clWhite},
        {"contrast green", TColorHelper(green).Contrast(), clBlack},
        {"opposite black", TColorHelper(black).Opposite(), RGB(232, 239, 241)},
        {"opposite white", TColorHelper(white).Opposite(), RGB(42, 44, 44)},
        {"opposite2 black", TColorHelper(black).Opposite2(), clWhite},
        {"opposite2 white", TColorHelper(white).Opposite2(), clBlack},
    };
    for (const Case& c : cases) {
        // The case's name goes into the failure message, since the two colours alone wouldn't tell
        // which row failed.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Expected);
    }
    TColor none = clNone;
    EXPECT_TRUE(TColorHelper(none).IsNone());
    EXPECT_EQ(TColorHelper(none).IfNone(clRed), clRed);
    TColor c = clBlack;
    TColorHelper(c).Init(1, 2, 3);
    EXPECT_EQ(c, RGB(1, 2, 3));
    TRGB rgb;
    // TRGBQuad stores blue first, so {30, 20, 10} means red 10, green 20, blue 30.
    rgb.Init(TRGBQuad{30, 20, 10, 0});
    EXPECT_EQ(rgb.Color(), RGB(10, 20, 30));
}

TEST(prmGraphics, RectangleOperations) {
    struct Case {
        const char* Name;
        TRect Got, Expected;
    };
    // The rectangle is taken by value: the helper gets a variable to wrap, and no operation can
    // affect another case.
    auto with = [](TRect r, auto op) {
        TprmRectHelper h(r);
        return op(h);
    };
    TRect flipped{1, 0, 3, 5};
    TRect frame{0, 0, 10, 5};
    // Flip mirrors its argument in place within the frame: 1..3 in 0..10 becomes 10 - 3 = 7 to 10
    // - 1 = 9. It has to run before the table below copies the result.
    TprmRectHelper(frame).Flip(flipped);
    // Several rows depend on rounding and scaling rules. Inflating by 25 percent turns 2.5 into 2
    // and 7.5 into 8, so halves go to the even number. ImageRect only shrinks: 200 x 100 becomes
    // 100 x 50, but 20 x 10 keeps its size and is centred. ImageRect2 also enlarges, 10 x 10 to 50
    // x 50. AspectRect2 can exceed its base: 300 x 100 becomes 150 x 50, from -25 to 125.
    const Case cases[] = {
        {"center clipped", with(TRect{0, 0, 5, 5}, [](auto& h) { return h.Center(10, 10); }), {0, 0, 5, 5}},
        {"center", with(TRect{0, 0, 10, 10}, [](auto& h) { return h.Center(4, 4); }), {3, 3, 7, 7}},
        {"flip", flipped, {7, 0, 9, 5}},
        {"move right", with(TRect{0, 0, 10, 5}, [](auto& h) { return h.MoveRight(); }), {10, 0, 20, 5}},
        {"move up", with(TRect{0, 0, 10, 5}, [](auto& h) { return h.MoveUp(); }), {0, -5, 10, 0}},
        {"zoom 2", with(TRect{10, 10, 20, 20}, [](auto& h) { return h.Zoom(2); }), {5, 5, 25, 25}},
        {"zoom half", with(TRect{10, 10, 20, 20}, [](auto& h) { return h.Zoom(0.5); }), {12, 12, 18, 18}},
        {"inflate percent", with(TRect{0, 0, 10, 30}, [](auto& h) { return h.Inflate(25.0); }), {-2, -8, 12, 38}},
        {"image rect", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.ImageRect(200, 100); }), {0, 25, 100, 75}},
        {"image rect fits", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.ImageRect(20, 10); }),
         {40, 45, 60, 55}},
        {"image rect2 zero", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.ImageRect2(0, 10); }), {}},
        {"image rect2", with(TRect{0, 0, 100, 50}, [](auto& h) { return h.ImageRect2(10, 10); }), {25, 0, 75, 50}},
        {"aspect", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect(50, 25, false); }),
         {25, 37, 75, 62}},
        {"aspect zoom", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect(50, 25, true); }),
         {0, 25, 100, 75}},
        {"aspect portrait", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect(50, 200, false); }),
         {37, 0, 62, 100}},
        {"aspect2 larger", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect2(300, 100, false); }),
         {-25, 25, 125, 75}},
        {"aspect2 zoom", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect2(30, 20, true); }),
         {5, 20, 95, 80}},
        // Zero sizes give empty results instead of dividing by zero.
        {"aspect zero height", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect(50, 0, true); }), {}},
        {"aspect2 zero picture", with(TRect{0, 0, 100, 100}, [](auto& h) { return h.AspectRect2(0, 0, true); }),
         {}},
        {"aspect2 zero rect", with(TRect{0, 0, 0, 100}, [](auto& h) { return h.AspectRect2(10, 10, true); }), {}},
        {"image rect zero rect", with(TRect{0, 0, 0, 0}, [](auto& h) { return h.ImageRect(10, 10); }), {}},
        {"empty", EmptyRect(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Expected);
    }
    // Rectangle a has equal left and right edges and counts as empty. In b the right edge lies
    // left of the left one, and IsEmpty still returns false.
    TRect a{5, 5, 5, 20}, b{10, 0, 5, 5}, r{0, 0, 10, 10};
    EXPECT_TRUE(TprmRectHelper(a).IsEmpty());
    EXPECT_FALSE(TprmRectHelper(b).IsEmpty());
    // Right and bottom edges are exclusive: rectangles that merely touch at x = 10 don't
    // intersect, while sharing the one pixel (9, 9) is enough. PointIn rejects x = 10 for the same
    // reason.
    EXPECT_FALSE(TprmRectHelper(r).Intersect({10, 0, 20, 10}));
    EXPECT_TRUE(TprmRectHelper(r).Intersect({9, 9, 20, 20}));
    EXPECT_TRUE(TprmRectHelper(r).PointIn(0, 0));
    EXPECT_FALSE(TprmRectHelper(r).PointIn(10, 5));
    EXPECT_EQ(TprmRectHelper(r).MidX(), 5);
    EXPECT_TRUE(PointInPolygon({5, 5}, {{0, 0}, {10, 0}, {5, 10}}));
    // The point is inside the triangle's bounding box but outside the triangle, which at y = 9
    // reaches only from 4.5 to 5.5.
    EXPECT_FALSE(PointInPolygon({9, 9}, {{0, 0}, {10, 0}, {5, 10}}));
}

TEST(prmGraphics, FontHeightSteps) {
    tkForms::EnsureApplication();
    QImage image(10, 10, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    // A negative height gives the character height in pixels, so -9 below is a smaller font than
    // -12 and -13 a larger one.
    canvas.Font().SetHeight(-12);
    TprmCanvasHelper helper(canvas);
    EXPECT_EQ(helper.FontHeight(fsXS, 1.5f), -9);
    EXPECT_EQ(helper.FontHeight(fsXL, 1), -13);
    EXPECT_EQ(helper.FontHeight(fsL, 1), -13);
    EXPECT_EQ(helper.FontHeight(fsM, 2), -12);
    EXPECT_GT(helper.TextHeightEx(fsXS, 1), 0);
    EXPECT_GT(helper.TextHeightEx(fsL, 1), helper.TextHeightEx(fsXS, 1));
    // Measuring at another size must leave the canvas's own font height as it was.
    EXPECT_EQ(canvas.Font().Height(), -12);
}

TEST(prmGraphics, SavedCanvasStateComesBack) {
    tkForms::EnsureApplication();
    QImage image(10, 10, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    canvas.Font().SetName("Noto Sans");
    canvas.Font().SetSize(10);
    canvas.Font().SetStyle({fsBold});
    canvas.Pen().SetColor(clRed);
    canvas.Pen().SetWidth(3);
    canvas.Brush().SetStyle(bsClear);
    // The snapshot is taken before the changes below and has to hold values of its own, because
    // the same canvas is then overwritten.
    const TprmSaveCanvas saved = TprmSaveCanvas::Create(canvas);
    canvas.Font().SetName("Noto Serif");
    canvas.Font().SetSize(20);
    canvas.Font().SetStyle({});
    canvas.Pen().SetColor(clBlue);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetColor(clLime);
    saved.Restore(canvas);
    EXPECT_EQ(canvas.Font().Name(), "Noto Sans");
    EXPECT_EQ(canvas.Font().Size(), 10);
    EXPECT_TRUE(canvas.Font().Style().Contains(fsBold));
    EXPECT_EQ(canvas.Pen().Color(), clRed);
    EXPECT_EQ(canvas.Pen().Width(), 3);
    EXPECT_EQ(canvas.Brush().Style(), bsClear);
}

TEST(prmGraphics, BitmapAlphaAndAutoCrop) {
    tkForms::EnsureApplication();
    // The bitmap starts with 24 bits, which have no room for alpha, so setting the alpha has to
    // convert it to 32 bits.
    TBitmap bitmap(8, 6, pf24bit);
    SetBitmapAlpha(bitmap, 0, 255, 255, 255);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    // Checks the last pixel of the last row: four bytes per pixel, with alpha in the fourth, at 7
    // * 4 + 3 = 31.
    EXPECT_EQ(bitmap.ScanLine(5)[7 * 4 + 3], 0);
    // No content: an empty bitmap, not a negative size.
    EXPECT_TRUE(AutoCropBitmap(bitmap)->Empty());
    // Pixel (3, 4) becomes the only content. The bytes are in the order blue, green, red, alpha.
    uint8_t* p = bitmap.ScanLine(4) + 3 * 4;
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    const auto cropped = AutoCropBitmap(bitmap);
    // The size is asserted, not just expected, because reading row 0 of an empty result would have
    // no pixel behind it.
    ASSERT_EQ(cropped->Width(), 1);
    ASSERT_EQ(cropped->Height(), 1);
    const uint8_t* q = std::as_const(*cropped).ScanLine(0);
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[2], 30);
    EXPECT_EQ(q[3], 255);
    // A white opaque pixel is no content; a second pixel widens the bounds.
    uint8_t* w = bitmap.ScanLine(0);
    w[0] = w[1] = w[2] = w[3] = 255;
    uint8_t* s = bitmap.ScanLine(1) + 6 * 4;
    s[0] = 1, s[3] = 1;
    // Content is now at (3, 4) and (6, 1), so the bounds are columns 3 to 6 and rows 1 to 4. If
    // the white pixel at (0, 0) counted, the result would be 7 x 5.
    const auto wider = AutoCropBitmap(bitmap);
    EXPECT_EQ(wider->Width(), 4);
    EXPECT_EQ(wider->Height(), 4);
}

TEST(prmGraphics, SafeSaveToStreamFromTwoThreads) {
    tkForms::EnsureApplication();
    TPicture picture;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3, 200));
    picture.Assign(image);
    // Each thread writes to its own stream, so the picture is the only object both use at once.
    TMemoryStream a, b;
    std::thread first([&] { SafeSaveToStream(picture, a); });
    std::thread second([&] { SafeSaveToStream(picture, b); });
    // Both threads must have ended before the streams are read, and a std::thread destroyed while
    // still joinable terminates the program.
    first.join();
    second.join();
    ASSERT_GT(a.Size(), 8);
    EXPECT_EQ(a.Size(), b.Size());
    TBytes bytes(size_t(a.Size()));
    // Saving leaves the position behind the written data; reading has to start from the beginning
    // again.
    a.SetPosition(0);
    a.ReadBuffer(bytes.data(), int64_t(bytes.size()));
    TPicture loaded;
    loaded.LoadFromBytes(bytes);
    // An alpha of 200 shows that partial transparency survives saving and loading.
    EXPECT_EQ(loaded.Image().pixelColor(5, 5).alpha(), 200);
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
