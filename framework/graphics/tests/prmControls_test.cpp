/*
 * Checks how a tree row divides itself into level, check, image and text parts, how points map to
 * those parts and which pixels get painted. A node subclass answers the layout questions from
 * plain fields and records what the base class asks of it, so a test sets fields, calls the node
 * and compares rectangles, counters or pixels. The paint tests share a fixture whose canvas draws
 * on a mid-grey image, which tells untouched pixels from painted white or black.
 */
#include "framework/graphics/prmControls.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

using tkGraphics::RGB;

namespace {

// A node whose layout questions are answered by fields, recording what it
// draws and how often it asks to be repainted.
class TTestNode : public TprmPaintNode {
public:
    using TprmPaintNode::TprmPaintNode;

    bool Rtl = false;
    bool Signs = false;
    bool Checks = false;
    TCustomImageList* Images = nullptr;
    Integer NodeLevel = 0;
    int Invalidates = 0;
    int CheckedChanges = 0;
    bool RecordTexts = false;
    std::vector<std::pair<std::string, TRect>> Texts;

    bool IsUpdating() const override { return false; }
    bool UseRightToLeft() const override { return Rtl; }
    bool ShowSign() const override { return Signs; }
    bool ShowCheckBoxes() const override { return Checks; }
    TCustomImageList* DoGetImageList() const override { return Images; }
    Integer GetLevel() const override { return NodeLevel; }
    // The text and its cell are recorded in either case; with RecordTexts set the base drawing is
    // skipped, so a layout test paints no text.
    void DrawTextItem(const std::string& AText, Integer Index, TCanvas& Canvas, TRect R, TDrawStates State) override {
        Texts.emplace_back(AText, R);
        if (!RecordTexts)
            TprmPaintNode::DrawTextItem(AText, Index, Canvas, R, State);
    }

protected:
    void DoInvalidate(bool) override { ++Invalidates; }
    void DoCheckedChanged() override { ++CheckedChanges; }
};

// The caller owns the node. In these tests a child is declared after its parent and is therefore
// destroyed first.
std::unique_ptr<TTestNode> Node(TkvrNode* Parent = nullptr, std::string Text = "Row") {
    return rtl::New<TTestNode>(Parent, std::move(Text), "n", nullptr, -1, false, 7);
}

// Right and bottom lie just outside the rectangle. The height of 23 also gives the width of the
// check and image cells.
const TRect Row{0, 0, 300, 23};

class prmControlsPaint : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FImage = QImage(300, 23, QImage::Format_ARGB32);
        FImage.fill(QColor(90, 90, 90));
        // The canvas is given the address of FImage, so the image is put in place first. Members
        // are destroyed in reverse order, which ends the canvas before its image.
        FCanvas = std::make_unique<TCanvas>(&FImage);
        FCanvas->Font().SetName("Noto Sans");
        FCanvas->Font().SetHeight(-13);
    }
    TColor At(int X, int Y) { return FCanvas->Pixel(X, Y); }

    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace

TEST(prmControls, BaseNodeIsOnlyText) {
    auto node = rtl::New<TprmPaintNode>(nullptr, "Row", "n", nullptr, -1, false, 7);
    EXPECT_EQ(node->Tag(), 7);
    EXPECT_EQ(node->ImageIndex(), -1);
    EXPECT_TRUE(node->Enabled());
    EXPECT_EQ(node->State(), nsExpanded);
    EXPECT_EQ(node->GetLevelsRect(Row), TRect{});
    EXPECT_EQ(node->GetCheckRect(Row), TRect{});
    EXPECT_EQ(node->GetImageRect(Row), TRect{});
    // With no level, check or image part the text takes the full width. It leaves one pixel row
    // free at top and bottom, which is why y = 0 hits blank.
    EXPECT_EQ(node->GetTextRect(Row), (TRect{0, 1, 300, 22}));
    EXPECT_EQ(node->HitTest(5, 5, Row), thsText);
    EXPECT_EQ(node->HitTest(5, 0, Row), thsBlank);
}

TEST(prmControls, RowPartsAndHitTestsMirrorRightToLeft) {
    TImageList images(16, 16);
    // Left to right, the level part is 42 wide, which fits 14 * (2 + 1) for level 2; two cells as
    // wide as the row is high follow, ending at 42 + 23 = 65 and 65 + 23 = 88, then the text.
    // Right to left an edge x becomes 300 - x, except for the sign: it starts at 259, one pixel
    // left of its exact mirror at 260.
    struct Case {
        bool Rtl;
        TRect Levels, Sign, Check, Image, Text;
        TPoint SignPoint, LinePoint, CheckPoint, ImagePoint, TextPoint;
    } cases[] = {
        {false, {0, 0, 42, 23}, {29, 6, 40, 17}, {42, 0, 65, 23}, {65, 0, 88, 23}, {88, 1, 300, 22},
         {34, 11}, {5, 11}, {50, 11}, {70, 11}, {150, 11}},
        {true, {258, 0, 300, 23}, {259, 6, 270, 17}, {235, 0, 258, 23}, {212, 0, 235, 23}, {0, 1, 212, 22},
         {265, 11}, {295, 11}, {240, 11}, {220, 11}, {150, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rtl ? "right to left" : "left to right");
        auto node = Node();
        auto child = Node(node.get());
        for (TTestNode* n : {node.get(), child.get()}) {
            n->Rtl = c.Rtl;
            n->Signs = true;
            n->Checks = true;
            n->Images = &images;
            n->NodeLevel = 2;
        }
        const TRect levels = node->GetLevelsRect(Row);
        EXPECT_EQ(levels, c.Levels);
        EXPECT_EQ(node->GetSignRect(levels), c.Sign);
        EXPECT_EQ(node->GetCheckRect(Row), c.Check);
        EXPECT_EQ(node->GetImageRect(Row), c.Image);
        EXPECT_EQ(node->GetTextRect(Row), c.Text);
        // The sign answers as thsExpand on a node that has a child; on the childless node the same
        // point counts as lines. A point in the image cell reports the check box too.
        EXPECT_EQ(node->HitTest(c.SignPoint, Row), thsExpand);
        EXPECT_EQ(child->HitTest(c.SignPoint, Row), thsLines);
        EXPECT_EQ(node->HitTest(c.LinePoint, Row), thsLines);
        EXPECT_EQ(node->HitTest(c.CheckPoint, Row), thsCheckBox);
        EXPECT_EQ(node->HitTest(c.ImagePoint, Row), thsCheckBox);
        EXPECT_EQ(node->HitTest(c.TextPoint, Row), thsText);
    }
}

TEST(prmControls, SettersCallTheirHooksOnlyOnChange) {
    auto node = Node();
    // A virtual call from a base constructor would not reach the counting override, so this first
    // repaint is requested inside rtl::New once the node is complete.
    const int after = node->Invalidates;
    EXPECT_EQ(after, 1); // made: one repaint
    node->SetChecked(false);
    EXPECT_EQ(node->CheckedChanges, 0);
    EXPECT_EQ(node->Invalidates, after);
    node->SetChecked(true);
    EXPECT_EQ(node->CheckedChanges, 1);
    EXPECT_EQ(node->Invalidates, after + 1);
    node->SetText("Row");
    EXPECT_EQ(node->Invalidates, after + 1);
    node->SetText("Other");
    node->SetImageIndex(3);
    node->SetEnabled(false);
    // The count was after + 1 before the last three setters, so together they add two repaints.
    EXPECT_EQ(node->Invalidates, after + 3);
    EXPECT_FALSE(node->IsParent());
    auto child = Node(node.get());
    EXPECT_TRUE(node->IsParent());
}

TEST_F(prmControlsPaint, ColumnsSplitTheText) {
    auto node = Node(nullptr, "a;b");
    node->RecordTexts = true;
    TprmPaintColumns columns;
    columns.Add("one", 100);
    columns.Add("two", 50);
    columns.Add("three", 50);
    // The text is split at the semicolon, one part to a column, and the third column, with no part
    // left, gets an empty string. Right to left the first column is laid from the right edge: 200
    // - 100 = 100 is its left side.
    node->Paint(0, *FCanvas, {0, 0, 200, 23}, {}, &columns);
    ASSERT_EQ(node->Texts.size(), 3u);
    EXPECT_EQ(node->Texts[0], (std::pair<std::string, TRect>{"a", {0, 1, 100, 22}}));
    EXPECT_EQ(node->Texts[1], (std::pair<std::string, TRect>{"b", {100, 1, 150, 22}}));
    EXPECT_EQ(node->Texts[2], (std::pair<std::string, TRect>{"", {150, 1, 200, 22}}));
    node->Rtl = true;
    node->Texts.clear();
    node->Paint(0, *FCanvas, {0, 0, 200, 23}, {}, &columns);
    EXPECT_EQ(node->Texts[0].second, (TRect{100, 1, 200, 22}));
    EXPECT_EQ(node->Texts[2].second, (TRect{0, 1, 50, 22}));
}

TEST_F(prmControlsPaint, CheckBoxIsShrunkByAFifth) {
    auto node = Node();
    node->Checks = true;
    node->SetChecked(true);
    node->Paint(0, *FCanvas, Row, {}, nullptr);
    // Check rect (0, 0, 23, 23) shrunk by 4: the box edge at (4, 4).
    EXPECT_EQ(At(4, 4), RGB(203, 213, 225));
    EXPECT_EQ(At(3, 3), clWhite);
    // Far corner of the same box: 23 / 5 is 4 in whole numbers, and 23 - 4 - 1 = 18.
    EXPECT_EQ(At(18, 18), RGB(203, 213, 225));
}

TEST_F(prmControlsPaint, SelectedUnfocusedRowIsTintedWithoutFocusRect) {
    auto node = Node();
    node->Paint(0, *FCanvas, Row, {odSelected}, nullptr);
    const TColor tint = prmGraphics::MixColor(clHighlight, clWhite, 75);
    EXPECT_EQ(At(299, 0), tint);
    EXPECT_EQ(At(299, 11), tint);
    FImage.fill(QColor(90, 90, 90));
    // Clears any clip left by the first paint, so that the second can reach the whole row.
    FCanvas->ResetClip();
    node->Paint(0, *FCanvas, Row, {odSelected, odFocused}, nullptr);
    EXPECT_NE(At(298, 0), At(299, 0)); // the dotted focus frame
}

TEST_F(prmControlsPaint, ExpandSignAndDisabledText) {
    auto node = Node(nullptr, "Disabled");
    // The child makes node a parent, which the sign depends on, so it has to live until the last
    // paint.
    auto child = Node(node.get());
    node->Signs = true;
    node->SetEnabled(false);
    node->Paint(0, *FCanvas, Row, {}, nullptr);
    // Sign square (1, 6, 12, 17): black frame, minus inside.
    EXPECT_EQ(At(1, 6), clBlack);
    EXPECT_EQ(At(3, 11), clBlack);
    // This pixel lies above the sign's centre (6, 11): white over a minus, black once the
    // collapsed state adds the upright.
    EXPECT_EQ(At(6, 8), clWhite);
    int darkest = 255;
    // Ends the canvas's painting before the image is read directly.
    FCanvas->ReleasePainter();
    // Starting at 16 skips the level part, which is 14 wide at level 0 and holds the black sign.
    for (int x = 16; x < 120; ++x)
        for (int y = 2; y < 21; ++y)
            darkest = std::min(darkest, qGray(FImage.pixel(x, y)));
    // The lower limit would also fail on unpainted pixels, whose grey is 90; the upper one fails
    // when no text is drawn.
    EXPECT_GE(darkest, 120); // grey text, never black
    EXPECT_LE(darkest, 180);
    node->SetState(nsCollapsed);
    FImage.fill(QColor(90, 90, 90));
    FCanvas->ResetClip();
    node->Paint(0, *FCanvas, Row, {}, nullptr);
    EXPECT_EQ(At(6, 8), clBlack); // the plus's upright
}

TEST(prmControls, TextMetricsAndBuffers) {
    tkForms::EnsureApplication();
    TFont font;
    font.SetName("Noto Sans");
    font.SetHeight(-13);
    const TSize size = prmControls::GetTextExtent("Hello", font);
    EXPECT_GT(size.cx, 20);
    EXPECT_GE(size.cy, 13);
    EXPECT_EQ(prmControls::GetMetricsHeight("Noto Sans", 13, {}), prmControls::GetMetricsHeight("Noto Sans", -13, {}));
    EXPECT_GT(prmControls::GetMetricsHeight(font), 13);
    TPicture picture;
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture.Assign(image);
    TprmBuffer buffer;
    prmControls::LoadBufferFromGraphic(buffer, picture);
    // A PNG stream opens with an 8-byte signature whose bytes 1 to 3 spell PNG, so a count above 8
    // means that data follows it. The assertion also guards the reads by index below.
    ASSERT_GT(buffer.Count(), 8);
    EXPECT_EQ(buffer.Memory()[1], 'P');
    EXPECT_EQ(buffer.Memory()[2], 'N');
}
