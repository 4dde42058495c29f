/*
 * Draws text on an in-memory image and checks where it lands. A test hands text, a rectangle and
 * flags to a drawing function, then compares the returned rectangle with widths and heights
 * measured on the same canvas, or looks for dark pixels in the image. Expected values are built
 * from those measurements, so they follow the face in use instead of fixed pixel counts. The
 * canvas paints into the image, so the painter is released before whole images are compared.
 * Caption marks and alignment flags are checked without a canvas.
 */
#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace prmTextUtils;
using tkGraphics::FromQColor;

namespace {

// A white image with a canvas in a fixed Latin and Arabic face.
class prmTextUtilsDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before fonts can be measured or drawn.
        tkForms::EnsureApplication();
        FImage = QImage(400, 200, QImage::Format_ARGB32);
        FImage.fill(Qt::white);
        FCanvas = std::make_unique<TCanvas>(&FImage);
        FCanvas->Font().SetName("Noto Sans");
        FCanvas->Font().SetHeight(-14);
        FCanvas->Font().SetColor(clBlack);
        FCanvas->Brush().SetStyle(bsClear);
        // Measured after the font is set up. A test that picks another font has to measure its own
        // height, because h does not follow.
        h = FCanvas->TextHeight("A");
    }

    TColor At(int X, int Y) { return FCanvas->Pixel(X, Y); }
    // Columns (or rows) that hold dark ink inside R.
    bool InkIn(const TRect& R) {
        // The scan reads FImage directly, past the canvas, so the canvas gives up its painter
        // first.
        FCanvas->ReleasePainter();
        // The rectangle is cut to the image, so a caller may pass one that reaches outside. Right
        // and Bottom are exclusive, and an empty rectangle holds no ink.
        for (int y = std::max(0, R.Top); y < std::min(FImage.height(), R.Bottom); ++y)
            for (int x = std::max(0, R.Left); x < std::min(FImage.width(), R.Right); ++x)
                if (qGray(FImage.pixel(x, y)) < 128)
                    return true;
        return false;
    }
    Integer W(std::string_view Text) { return FCanvas->TextWidth(Text); }

    QImage FImage;
    // Declared after FImage so that it is destroyed first: the canvas holds a pointer to the
    // image.
    std::unique_ptr<TCanvas> FCanvas;
    Integer h = 0;
};

} // namespace

// A single mark is dropped and a doubled one becomes one literal mark. In "&&&Close" the first two
// give "&" and the third marks the C, which leaves "&Close". A mark at the very end has no letter
// and vanishes.
TEST(prmTextUtils, CaptionTextLeavesOutAccessKeyMarks) {
    struct TCase {
        const char *Caption, *Shown;
    } cases[] = {
        {"&بحث", "بحث"},        {"بح&ث", "بحث"},     {"&Save", "Save"}, {"Save && close", "Save & close"},
        {"&&&Close", "&Close"}, {"Close&", "Close"}, {"", ""},          {"No marks", "No marks"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(prmTextUtils::CaptionText(c.Caption), c.Shown);
    }
}

// Conflicting flags still resolve to one value per axis: left with right gives centre, top with
// bottom gives middle, and centre or middle wins over an edge. With no flag the text goes left and
// top.
TEST(prmTextUtils, AlignmentFlags) {
    struct Case {
        TTextFlags Flags;
        TTextFlag H, V;
    } cases[] = {{{}, txtLeft, txtTop},
                 {{txtLeft, txtRight}, txtCenter, txtTop},
                 {{txtRight}, txtRight, txtTop},
                 {{txtCenter, txtRight}, txtCenter, txtTop},
                 {{txtTop, txtBottom}, txtLeft, txtMiddle},
                 {{txtBottom}, txtLeft, txtBottom},
                 {{txtMiddle, txtBottom}, txtLeft, txtMiddle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags.ToInt());
        EXPECT_EQ(HTextFlag(c.Flags), c.H);
        EXPECT_EQ(VTextFlag(c.Flags), c.V);
    }
    // Pins the bit positions: txtRtlReading is bit 1, hence 2, and txtDebug is bit 21. Reordering
    // the enumeration would change these numbers.
    EXPECT_EQ(TTextFlags{txtRtlReading}.ToInt(), 2u);
    EXPECT_EQ(TTextFlags{txtDebug}.ToInt(), 1u << 21);
}

// A carriage return directly followed by a line feed is one break, but the reverse order is two,
// so "ab\n\rcd" has an empty line in the middle. A break at the end of the text opens no further
// line: "ab\r" is one line high.
TEST_F(prmTextUtilsDrawing, CarriageReturnsLineFeedsAndTheirPairsBreak) {
    struct Case {
        const char* Text;
        int Lines;
    } cases[] = {{"ab\ncd", 2}, {"ab\r\ncd", 2}, {"ab\rcd", 2},   {"ab\r\rcd", 3},   {"ab\r\n\r\ncd", 3}, {"ab\r", 1},
                 {"ab\n", 1},   {"ab\n\ncd", 3}, {"ab\n\rcd", 3}, {"one\ntwo\n", 2}, {"a\r\nb\nc\rd", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TRect out;
        DrawString(*FCanvas, c.Text, {10, 10, 300, 190}, {txtCalcRect}, &out);
        EXPECT_EQ(out.Top, 10);
        EXPECT_EQ(out.Height(), c.Lines * h);
    }
    TRect single;
    // With txtSingleLine the pair no longer breaks, so the height stays at one line.
    DrawString(*FCanvas, "ab\r\ncd", {10, 10, 300, 190}, {txtCalcRect, txtSingleLine}, &single);
    EXPECT_EQ(single.Height(), h);
}

TEST_F(prmTextUtilsDrawing, CalcRectDrawsNothingAndGivesTheUnionOfLineBoxes) {
    TRect out;
    DrawString(*FCanvas, "Hello\rWorld wide", {10, 10, 300, 190}, {txtCalcRect}, &out);
    EXPECT_EQ(out, (TRect{10, 10, 10 + std::max(W("Hello"), W("World wide")), 10 + 2 * h}));
    // Has to run before the next call, which does put ink on the image.
    EXPECT_FALSE(InkIn({0, 0, 400, 200}));
    // Without txtCalcRect the text is drawn, and the out rectangle is still filled in, here as a
    // box against the right and bottom edges.
    DrawString(*FCanvas, "Hello", {10, 10, 300, 190}, {txtRight, txtBottom}, &out);
    EXPECT_EQ(out, (TRect{300 - W("Hello"), 190 - h, 300, 190}));
    EXPECT_TRUE(InkIn(out));
    EXPECT_FALSE(InkIn({0, 0, 300 - W("Hello") - 1, 200}));
}

TEST_F(prmTextUtilsDrawing, EmptyTextDrawsNothingAndEmptiesTheOutRect) {
    // Starts with arbitrary values, so the test shows that empty text overwrites the rectangle and
    // does not just leave it alone.
    TRect out{1, 2, 3, 4};
    DrawString(*FCanvas, "", {10, 10, 300, 190}, {}, &out);
    EXPECT_EQ(out, TRect{});
    DrawPrefixString(*FCanvas, "", {10, 10, 300, 190}, {}, &out);
    EXPECT_EQ(out, TRect{});
}

TEST_F(prmTextUtilsDrawing, WrappingBreaksAtBlanksAndKeepsLongWordsWhole) {
    // Room for two words and one spare pixel, so four words make two lines.
    const Integer width = W("aaa bbb") + 1;
    TRect out;
    DrawString(*FCanvas, "aaa bbb ccc ddd", {0, 0, width, 190}, {txtWordBreak, txtCalcRect}, &out);
    EXPECT_EQ(out.Height(), 2 * h);
    // The long word is wider than the rectangle. It gets a line of its own, uncut, between "a" and
    // "b", and the out rectangle grows past the requested width.
    DrawString(*FCanvas, "a averyveryverylongword b", {0, 0, W("a b") + 2, 190}, {txtWordBreak, txtCalcRect}, &out);
    EXPECT_EQ(out.Height(), 3 * h);
    EXPECT_GE(out.Width(), W(" averyveryverylongword"));
    // The word that moves to the next line takes its leading blank with it.
    DrawString(*FCanvas, "aaa bbb", {0, 0, W("aaa") + 1, 190}, {txtWordBreak, txtCalcRect}, &out);
    EXPECT_EQ(out.Width(), W(" bbb"));
}

TEST_F(prmTextUtilsDrawing, EllipsisOnlyWhenTheLineDoesNotFit) {
    TRect out;
    const Integer fits = W("Short") + 5;
    DrawString(*FCanvas, "Short", {0, 0, fits, 30}, {txtEndEllipsis}, &out);
    EXPECT_EQ(out, (TRect{0, 0, W("Short"), h}));
    // Wipes the first caption so that the ink checks below see only the next one.
    FImage.fill(Qt::white);
    const TRect narrow{0, 40, 60, 40 + h};
    DrawString(*FCanvas, "A rather long caption that cannot fit", narrow, {txtEndEllipsis, txtClips}, &out);
    // A shortened line reports the full width of its rectangle, not the width of the letters that
    // were kept.
    EXPECT_EQ(out, narrow);
    const Integer e = 3 * W(".");
    // The dots: three squares in the strip at the right end, two pixels above the bottom.
    EXPECT_TRUE(InkIn({60 - e, 40 + h - 4, 60, 40 + h - 2}));
    EXPECT_FALSE(InkIn({60, 40, 400, 40 + h}));
    // Right to left: the dots stand at the left end.
    FImage.fill(Qt::white);
    DrawString(*FCanvas, "نص طويل جدا لا يتسع في المساحة المتاحة", narrow, {txtEndEllipsis, txtRtlReading, txtRight},
               &out);
    EXPECT_TRUE(InkIn({0, 40 + h - 4, e, 40 + h - 2}));
}

TEST_F(prmTextUtilsDrawing, MiddleAlignmentOfTooManyLinesStartsAboveTheTop) {
    TRect out;
    DrawString(*FCanvas, "a\rb\rc", {0, 50, 100, 50 + h}, {txtMiddle, txtCalcRect}, &out);
    // The offset is half the missing height: (h - 3h) / 2 = -h, so one line stands above the
    // rectangle and one below it.
    EXPECT_EQ(out.Top, 50 - h);
    EXPECT_EQ(out.Height(), 3 * h);
    DrawString(*FCanvas, "a\rb", {0, 50, 100, 51}, {txtMiddle, txtCalcRect}, &out);
    // Two lines in a rectangle one pixel high. The division truncates toward zero: with h = 19 the
    // offset is (1 - 38) / 2 = -18, so the top is 32; rounding down would give 31.
    EXPECT_EQ(out.Top, 50 + (1 - 2 * h) / 2);
}

TEST_F(prmTextUtilsDrawing, MoreThanATableOfLinesIsLaidOutWhole) {
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text += "x\r";
    TRect out;
    DrawString(*FCanvas, text, {0, 0, 100, 100}, {txtCalcRect}, &out);
    // The last "x\r" ends its line without opening another, so 1100 pairs give 1100 lines. Adding
    // "last" below makes 1101.
    EXPECT_EQ(out.Height(), 1100 * h);
    DrawString(*FCanvas, text + "last", {0, 0, 100, 100}, {txtBottom}, &out);
    // Bottom alignment keeps the last line on the rectangle's edge and lets the first ones run far
    // above the image.
    EXPECT_EQ(out.Top, 100 - 1101 * h);
    EXPECT_TRUE(InkIn({0, 100 - h, 100, 100}));
}

TEST_F(prmTextUtilsDrawing, ExcludedLinesSurviveALaterFill) {
    TRect out;
    DrawString(*FCanvas, "Keep", {10, 10, 300, 190}, {txtExclude}, &out);
    FCanvas->Brush().SetColor(clWhite);
    // Fills the whole image with the background colour. Ink can remain only where txtExclude kept
    // the text's rectangle out of later painting.
    FCanvas->FillRect({0, 0, 400, 200});
    EXPECT_TRUE(InkIn(out));
}

TEST_F(prmTextUtilsDrawing, PrefixUnderlinesTheMarkedLetterWithoutDrawingTheMark) {
    // The underline takes the pen's colour and the letters the font's, so red pixels can come only
    // from the underline.
    FCanvas->Pen().SetColor(clRed);
    TRect out;
    DrawPrefixString(*FCanvas, "&File", {10, 10, 300, 190}, {}, &out);
    // The reported width is measured with the mark still in the text, so it is wider than the
    // "File" that is drawn.
    EXPECT_EQ(out, (TRect{10, 10, 10 + W("&File"), 10 + h}));
    const Integer f = W("F");
    // The underline lies on the last row of the line box, from the letter's first column to its
    // last, f - 1. Column f itself is left unchecked.
    EXPECT_EQ(At(10, 10 + h - 1), clRed);
    EXPECT_EQ(At(10 + f - 1, 10 + h - 1), clRed);
    EXPECT_NE(At(10 + f + 1, 10 + h - 1), clRed);
    // The caption is drawn as "File": the same ink as the plain text.
    QImage plain(400, 200, QImage::Format_ARGB32);
    plain.fill(Qt::white);
    {
        // The inner scope ends this canvas before its image is compared.
        TCanvas canvas(&plain);
        canvas.Font().Assign(FCanvas->Font());
        canvas.Brush().SetStyle(bsClear);
        DrawString(canvas, "File", {10, 10, 300, 190}, {});
    }
    FCanvas->ReleasePainter();
    // Compares the rows above the underline, since the plain text has none.
    EXPECT_EQ(FImage.copy(0, 0, 400, 10 + h - 1), plain.copy(0, 0, 400, 10 + h - 1));
}

TEST_F(prmTextUtilsDrawing, PrefixUnderlineStaysOnItsLetterAfterCarriageReturnLineFeeds) {
    FCanvas->Pen().SetColor(clRed);
    // Two breaks of two characters each stand before the mark. A position that counted a pair
    // differently from the drawn text would put the line beside the v.
    DrawPrefixString(*FCanvas, "Open\r\nSave\r\nSa&ve", {10, 10, 300, 190}, {});
    const Integer x = 10 + W("Sa");
    const Integer y = 10 + 3 * h - 1;
    EXPECT_EQ(At(x, y), clRed);
    EXPECT_EQ(At(x + W("v") - 1, y), clRed);
    EXPECT_NE(At(x - 1, y), clRed);
    EXPECT_NE(At(x + W("v") + 1, y), clRed);
}

// In the client's face a blank between Arabic words takes their script's
// face, so the words of a line measured apart add up to less than the line:
// a wrapped line is as wide as its text drawn whole, so that right to left it
// starts at the right edge with its first word, and it breaks when that whole
// width does not fit.
TEST_F(prmTextUtilsDrawing, AWrappedLineIsAsWideAsItsTextDrawnWhole) {
    FCanvas->Font().SetName("Rubik Medium");
    FCanvas->Font().SetSize(8);
    // The fixture's h belongs to the face set up there, so the height is taken again for this one.
    const Integer height = FCanvas->TextHeight("A");
    const std::string text = "لا يوجد نوع فاتورة لنوع الحركة في النقطة [نقطة العليا [127.0.0.6]: مرتجع بيع]";
    const Integer whole = W(text);
    // Keeps the widest rectangle used below, whole + 4, inside the image.
    ASSERT_LT(whole, FImage.width() - 10);
    const TTextFlags flags{txtWordBreak, txtRtlReading, txtRight, txtCalcRect};
    TRect out;
    DrawString(*FCanvas, text, {0, 0, whole + 4, 190}, flags, &out);
    EXPECT_EQ(out.Height(), height) << "one line";
    EXPECT_EQ(out.Width(), whole);
    EXPECT_EQ(out.Left, 4) << "the line's right edge on the rectangle's";
    DrawString(*FCanvas, text, {0, 0, whole - 1, 190}, flags, &out);
    EXPECT_EQ(out.Height(), 2 * height) << "a pixel short of the whole line: two lines";
    EXPECT_LE(out.Width(), whole - 1);
}

TEST_F(prmTextUtilsDrawing, RightToLeftTextSitsAtTheRightEdge) {
    TRect out;
    const TRect r{10, 10, 300, 10 + h};
    DrawString(*FCanvas, "الاسم", r, {txtRtlReading, txtRight}, &out);
    EXPECT_EQ(out.Right, 300);
    // The word must show near the right edge and leave the left part of the rectangle blank.
    EXPECT_TRUE(InkIn({250, 10, 300, 10 + h}));
    EXPECT_FALSE(InkIn({10, 10, 200, 10 + h}));
}

TEST_F(prmTextUtilsDrawing, EffectTextKeepsTheFontColour) {
    FCanvas->Font().SetColor(clBlue);
    DrawEffectText(*FCanvas, "Emboss", {10, 10, 300, 190}, {});
    EXPECT_EQ(FCanvas->Font().Color(), clBlue);
    // Blue counts as ink here: its grey value is 39, below the limit of 128.
    EXPECT_TRUE(InkIn({10, 10, 300, 10 + h}));
}

TEST_F(prmTextUtilsDrawing, DrawingIsTheSameWithOrWithoutAnOutRect) {
    const TTextFlags cases[] = {{}, {txtRtlReading}, {txtMiddle}, {txtSingleLine}};
    for (const TTextFlags flags : cases) {
        SCOPED_TRACE(flags.ToInt());
        FImage.fill(Qt::white);
        DrawString(*FCanvas, "Hello\rالاسم", {10, 10, 300, 190}, flags);
        FCanvas->ReleasePainter();
        // A deep copy, so the fill that follows does not change it.
        const QImage without = FImage.copy();
        FImage.fill(Qt::white);
        TRect out;
        DrawString(*FCanvas, "Hello\rالاسم", {10, 10, 300, 190}, flags, &out);
        FCanvas->ReleasePainter();
        EXPECT_EQ(FImage, without);
        // Also guards against two blank images comparing equal. "Hello" starts at the left edge in
        // these cases, even with right to left reading, because no horizontal alignment is given.
        EXPECT_TRUE(InkIn({10, out.Top, 20, out.Top + h}));
    }
}

TEST_F(prmTextUtilsDrawing, ExpandedTabsTakeEightBlanks) {
    TRect out;
    DrawString(*FCanvas, "a\tb", {0, 0, 400, 100}, {txtExpandTabs, txtCalcRect}, &out);
    // A tab is worth eight blanks wherever it stands; it does not run to the next multiple of
    // eight, which after "a" would take seven.
    EXPECT_EQ(out.Width(), W("a") + 8 * W(" ") + W("b"));
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
