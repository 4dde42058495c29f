/*
 * Checks frames, captions, labels and button areas by painting into images and reading single
 * pixels. A small control paints its non-client area from a TNCBorderInfo, and the drawing writes
 * the rectangles it worked out back into that record, where the tests read them afterwards. Text
 * is located by its columns of dark pixels instead of glyph shapes, so margins are tested with a
 * few pixels of slack. The insets given to the control have to leave room for what the record
 * describes, because the client area covers the rest.
 */
#include "framework/graphics/prmGraphics.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace prmGraphics;
using tkGraphics::RGB;

namespace {

constexpr TColor Background = RGB(90, 90, 90);
constexpr TColor LabelColor = RGB(230, 230, 230);

// A control that paints its frame from a border description, as the
// framework's edits do.
class TFramedControl : public TCustomControl {
public:
    TNCBorderInfo Info;

protected:
    // DrawNCBorder gets the member itself, not a copy, so the rectangles it fills in outlast the
    // paint. Background goes down first and shows wherever the border drawing leaves a gap.
    void PaintNC(TCanvas& Window) override {
        Window.Brush().SetColor(Background);
        Window.FillRect({0, 0, Width(), Height()});
        DrawNCBorder(this, nullptr, Info);
    }
};

TColor At(const QImage& Image, int X, int Y) { return tkGraphics::FromQColor(Image.pixelColor(X, Y)); }

// The first and last columns of R holding dark ink; (-1, -1) when none.
std::pair<int, int> InkColumns(const QImage& Image, const TRect& R) {
    // The limit of 110 takes in black and the focus colour (37, 99, 235), whose grey is 98, but
    // not the label's 230. It also takes in the frame's grey 100 and unpainted Background at 90,
    // so R has to lie inside the frame and on a painted area.
    int first = -1, last = -1;
    for (int x = R.Left; x < R.Right; ++x)
        for (int y = R.Top; y < R.Bottom; ++y)
            if (qGray(Image.pixel(x, y)) < 110) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The label is 60 wide with a text margin of 4; together with the flat frame's 2 pixels it needs
// an inset of 62 on its side.
TNCBorderInfo LabelInfo(bool RTL) {
    TNCBorderInfo info;
    info.Color = clWhite;
    info.BorderColor = RGB(100, 100, 100);
    info.SkinStyle = sknFlat;
    info.LabelStyle = elsLabel;
    info.LabelWidth = 60;
    info.LabelMargin = 4;
    info.LabelColor = LabelColor;
    info.LabelText = "الاسم";
    info.LabelTextColor = clBlack;
    info.RTL = RTL;
    return info;
}

class prmGraphicsFramesPaint : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FControlHolder = std::make_unique<TFramedControl>();
        FControlHolder->Font().SetName("Noto Sans");
        FControlHolder->Font().SetHeight(-14);
        FControlHolder->SetColor(clWhite);
        FControlHolder->SetBounds(0, 0, 200, 30);
    }
    // Insets holds four margins, left, top, right and bottom, not a rectangle. Info is copied into
    // the control, so results are read from FControlHolder->Info and not from the argument.
    QImage Paint(const TNCBorderInfo& Info, const TRect& Insets) {
        FControlHolder->Info = Info;
        FControlHolder->SetNCInsets(Insets);
        QImage image = FControlHolder->Grab();
        return image;
    }

    std::unique_ptr<TFramedControl> FControlHolder;
};

} // namespace

TEST(prmGraphicsFrames, FrameThicknessPerSkin) {
    struct Case {
        TSkinStyle Style;
        Integer Size;
    } cases[] = {{sknFlat, 2}, {sknNormal, 2}, {sknPopup, 0}, {sknSpace, 1}, {sknNone, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        EXPECT_EQ(NCSize(c.Style), c.Size);
    }
}

TEST(prmGraphicsFrames, FlatEdgeOutlinesOnceAndRoundedFills) {
    tkForms::EnsureApplication();
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(tkGraphics::ToQColor(Background));
    {
        // The block ends the canvas, and its painting with it, before the image is read.
        TCanvas canvas(&image);
        canvas.Brush().SetColor(clYellow);
        DrawFlatEdge(canvas, {2, 2, 12, 10}, clRed, false);
        DrawOpenFlatEdge(canvas, {14, 2, 24, 10}, clRed, clLime, true);
        DrawFlatEdge(canvas, {26, 2, 38, 14}, clRed, true);
    }
    // Right and bottom are exclusive: the outline covers columns 2 to 11 and rows 2 to 9, so (12,
    // 5) stays background. The inside does too, since the yellow brush is used by the rounded
    // shape and not by this one.
    for (TPoint p : std::initializer_list<TPoint>{{2, 2}, {11, 2}, {11, 9}, {2, 9}, {6, 2}, {2, 5}, {11, 5}, {6, 9}})
        EXPECT_EQ(At(image, p.X, p.Y), clRed) << p.X << "," << p.Y;
    EXPECT_EQ(At(image, 6, 5), Background);
    EXPECT_EQ(At(image, 12, 5), Background);
    // The open side is the left column, drawn in its own colour, while its corner keeps the
    // frame's red.
    EXPECT_EQ(At(image, 14, 5), clLime);
    EXPECT_EQ(At(image, 14, 2), clRed);
    EXPECT_EQ(At(image, 23, 5), clRed);
    EXPECT_EQ(At(image, 32, 8), clYellow);
}

TEST_F(prmGraphicsFramesPaint, NothingToPaintLeavesRectanglesEmpty) {
    TNCBorderInfo info;
    info.SkinStyle = sknNone;
    // Stale values, which the paint has to clear when there is no caption or label.
    info.CaptionRect = {1, 1, 2, 2};
    info.LabelRect = {1, 1, 2, 2};
    const QImage image = Paint(info, {});
    EXPECT_EQ(FControlHolder->Info.CaptionRect, TRect{});
    EXPECT_EQ(FControlHolder->Info.LabelRect, TRect{});
    EXPECT_EQ(At(image, 0, 0), clWhite); // the client covers everything
}

TEST_F(prmGraphicsFramesPaint, LeftToRightLabelAndFocusFrame) {
    TNCBorderInfo info = LabelInfo(false);
    info.LabelText = "Name";
    info.Focused = true;
    const QImage image = Paint(info, {62, 2, 2, 2});
    // 60 for the label plus 2 for the frame gives 62. The client begins there and ends 2 short of
    // the window, at 198 and 28.
    EXPECT_EQ(FControlHolder->Info.LabelRect, (TRect{0, 0, 62, 30}));
    EXPECT_EQ(FControlHolder->Info.WindowRect, (TRect{0, 0, 200, 30}));
    EXPECT_EQ(FControlHolder->Info.ClientRect, (TRect{62, 2, 198, 28}));
    const TColor focus = RGB(37, 99, 235);
    EXPECT_EQ(At(image, 100, 0), focus);
    EXPECT_EQ(At(image, 199, 15), focus);
    EXPECT_EQ(At(image, 0, 15), focus);
    // The flat frame is two pixels thick, with the focus colour outside and the window colour
    // inside.
    EXPECT_EQ(At(image, 100, 1), tkGraphics::ColorToRGB(clWindow));
    // The label is open toward the content: its right column takes the label colour.
    EXPECT_EQ(At(image, 61, 15), LabelColor);
    // The text is in the focus colour, starting at the margin.
    const auto [first, last] = InkColumns(image, {1, 1, 61, 29});
    // Column 1 is the first inside the frame and 4 is the margin; the second 4 below allows for
    // blank space before the first glyph's ink.
    EXPECT_GE(first, 1 + 4);
    EXPECT_LT(first, 1 + 4 + 4);
    EXPECT_GT(last, first);
}

TEST_F(prmGraphicsFramesPaint, RightToLeftLabelStandsOnTheRightWithInkAtTheMargin) {
    const QImage image = Paint(LabelInfo(true), {2, 2, 62, 2});
    // The label keeps its width of 62 and starts at 200 - 62 = 138.
    EXPECT_EQ(FControlHolder->Info.LabelRect, (TRect{138, 0, 200, 30}));
    const auto [first, last] = InkColumns(image, {139, 1, 199, 29});
    ASSERT_GE(first, 0);
    // Left alignment is mirrored: the text ends at the margin from the right edge.
    EXPECT_LE(last, 199 - 4 - 1);
    // Together with the check above, the last ink column must lie between 191 and 194.
    EXPECT_GE(last, 199 - 4 - 4);
    EXPECT_EQ(At(image, 138, 15), LabelColor);
    EXPECT_EQ(InkColumns(image, {2, 2, 138, 28}).first, -1);
}

TEST_F(prmGraphicsFramesPaint, LabelLTRKeepsLeftToRight) {
    TNCBorderInfo info = LabelInfo(true);
    info.LabelLTR = true;
    info.LabelText = "Name";
    const QImage image = Paint(info, {2, 2, 62, 2});
    EXPECT_EQ(FControlHolder->Info.LabelRect, (TRect{138, 0, 200, 30}));
    const auto [first, last] = InkColumns(image, {139, 1, 199, 29});
    EXPECT_GE(first, 139);
    // LabelLTR leaves the label on the right but starts its text at the left. The ink begins
    // before 139 + 4 = 143, so the margin of 4 is not added on this side.
    EXPECT_LT(first, 139 + 4);
}

TEST_F(prmGraphicsFramesPaint, CaptionStripAndFrameBelowIt) {
    TNCBorderInfo info;
    info.Color = clWhite;
    info.BorderColor = RGB(100, 100, 100);
    info.CaptionHeight = 20;
    info.Caption = "Title";
    info.LabelColor = LabelColor;
    info.LabelTextColor = clBlack;
    FControlHolder->SetBounds(0, 0, 200, 60);
    // The top inset of 22 is the caption's 20 plus the frame's 2, which puts the first row of the
    // frame at y = 20.
    const QImage image = Paint(info, {2, 22, 2, 2});
    EXPECT_EQ(FControlHolder->Info.CaptionRect, (TRect{0, 0, 200, 20}));
    EXPECT_EQ(At(image, 100, 20), RGB(100, 100, 100));
    EXPECT_EQ(At(image, 0, 40), RGB(100, 100, 100));
    EXPECT_EQ(At(image, 5, 1), RGB(203, 213, 225));
    EXPECT_EQ(At(image, 5, 0), clWhite);
    EXPECT_NE(InkColumns(image, {1, 1, 199, 19}).first, -1);
    FControlHolder->SetHasVerticalScrollBar(true);
    // Run for its rectangles alone, so the image is dropped. With a vertical scroll bar the
    // caption grows by 17, from 200 to 217.
    Paint(info, {2, 22, 2, 2});
    EXPECT_EQ(FControlHolder->Info.CaptionRect, (TRect{0, 0, 217, 20}));
}

TEST_F(prmGraphicsFramesPaint, ButtonAreaWithArrowAndSpaceSkin) {
    TNCBorderInfo info;
    info.Color = clWhite;
    info.BorderColor = RGB(100, 100, 100);
    info.SkinStyle = sknSpace;
    info.ButtonStyle = ebsArrow;
    info.ButtonWidth = 17;
    // The right inset of 18 is the button's 17 plus the 1 pixel that sknSpace takes.
    const QImage image = Paint(info, {1, 1, 18, 1});
    // Button B = (182, 1, 199, 29) after the shift by s = 1.
    EXPECT_EQ(At(image, 182, 15), RGB(128, 128, 128));
    // The arrow sits at the middle of the button: (182 + 199) / 2 is 190 in whole numbers, and (1
    // + 29) / 2 is 15.
    EXPECT_EQ(At(image, 190, 15), clBlack);
    EXPECT_EQ(At(image, 185, 5), tkGraphics::ColorToRGB(clBtnFace));
    // sknSpace shows only the outer line: the inner one is under the client.
    EXPECT_EQ(At(image, 0, 15), RGB(100, 100, 100));
    EXPECT_EQ(At(image, 1, 15), clWhite);
}

TEST_F(prmGraphicsFramesPaint, OutsideAPaintOnlyTheRectanglesAreFilled) {
    FControlHolder->SetNCInsets({62, 2, 2, 2});
    TNCBorderInfo info = LabelInfo(false);
    // Called directly with no paint under way, so a caller can obtain the layout without drawing
    // anything.
    DrawNCBorder(FControlHolder.get(), nullptr, info);
    EXPECT_EQ(info.LabelRect, (TRect{0, 0, 62, 30}));
}

TEST(prmGraphicsFrames, DrawLabelRightToLeftPutsTheLabelOnTheRight) {
    tkForms::EnsureApplication();
    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(tkGraphics::ToQColor(Background));
    TLabelPaintInfo paint;
    // Caption is the content text here, and LabelText the label's. No frame is added to the
    // label's 60, so it starts at 200 - 60 = 140, and the content runs to 141 so that both parts
    // share column 140.
    paint.BorderInfo = LabelInfo(true);
    paint.BorderInfo.Caption = "12";
    paint.BorderInfo.Color = clWhite;
    {
        TCanvas canvas(&image);
        canvas.Font().SetName("Noto Sans");
        canvas.Font().SetHeight(-14);
        canvas.Font().SetColor(clBlack);
        DrawLabel(canvas, {0, 0, 200, 24}, paint);
    }
    // Label part (140, 0, 200, 24), open on its left; content (0, 0, 141, 24) open on its right.
    EXPECT_EQ(At(image, 199, 12), RGB(100, 100, 100));
    EXPECT_EQ(At(image, 140, 12), clWhite); // the shared column, open on both sides
    EXPECT_EQ(At(image, 0, 12), RGB(100, 100, 100));
    EXPECT_EQ(At(image, 145, 3), LabelColor);
    EXPECT_EQ(At(image, 5, 3), clWhite);
    const auto label = InkColumns(image, {141, 1, 199, 23});
    EXPECT_LE(label.second, 199 - 4 - 1);
    EXPECT_GE(label.second, 199 - 4 - 4);
    // Content "12", left alignment mirrored: at the right end of the content.
    const auto content = InkColumns(image, {1, 1, 140, 23});
    // Rules out -1, the result for no ink, before the position is judged.
    ASSERT_GE(content.first, 0);
    EXPECT_GT(content.first, 100);
}

TEST(prmGraphicsFrames, DrawLabelWithoutLabelIsOneClosedPart) {
    tkForms::EnsureApplication();
    QImage image(100, 24, QImage::Format_ARGB32);
    image.fill(tkGraphics::ToQColor(Background));
    TLabelPaintInfo paint;
    paint.BorderInfo.BorderColor = clRed;
    paint.BorderInfo.Color = clWhite;
    paint.BorderInfo.Caption = "&Save";
    {
        TCanvas canvas(&image);
        canvas.Font().SetName("Noto Sans");
        canvas.Font().SetHeight(-14);
        canvas.Font().SetColor(clBlack);
        DrawLabel(canvas, {0, 0, 100, 24}, paint);
    }
    EXPECT_EQ(At(image, 0, 12), clRed);
    EXPECT_EQ(At(image, 99, 12), clRed);
    EXPECT_EQ(At(image, 50, 23), clRed);
    // clRed has a grey of 255 * 11 / 32 = 87 and would count as ink, so the scan leaves out the
    // frame.
    const auto ink = InkColumns(image, {1, 1, 99, 23});
    EXPECT_GE(ink.first, 3);
    EXPECT_LT(ink.first, 8);
}
