/*
 * Checks the touch list: how the top row, page and current row are kept in range, how keys and
 * touches move the current row, when a change is reported, and how rows are coloured. All tests
 * use the same ten rows with four in view, and the expected indexes follow from those two numbers.
 * Scrolling and selection are linked, since choosing a row out of view moves the top index, so the
 * order of the steps matters.
 */
#include "modules/pos/tillcore/posLists.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten rows of Arabic names, four of them visible (4 x 22 pixels of content).
struct TTenRows {
    TposForm Form;
    TposList List;
    std::vector<std::string> Changed;
    explicit TTenRows(bool RightToLeft = false) {
        Form.SetBounds(0, 0, 300, 200);
        Form.SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        List.SetParent(&Form);
        // 92 high leaves 88 of content, which is four rows of 22.
        List.SetBounds(10, 10, 240, 92);
        const char* names[] = {"أحمد", "بلال", "جميل", "داود", "هشام", "وليد", "زكريا", "حمزة", "طارق", "ياسر"};
        for (const char* name : names)
            List.Items().Add(name);
        // Records the text of each row reported as changed, in order. It is set after the rows are
        // added, so filling the list leaves no entries.
        List.OnItemChanged = [this](TposList*, TposListItem* vItem) { Changed.push_back(vItem->Text()); };
    }
};

} // namespace

TEST(posLists, PagingTheTopIndex) {
    tkForms::EnsureApplication();
    TTenRows rows;
    TposList& list = rows.List;
    // The clamped values below rest on four visible rows, so the test stops here if that differs.
    ASSERT_EQ(list.GetVisibleItemsCount(), 4);
    list.SetTopIndex(9);
    EXPECT_EQ(list.TopIndex(), 6) << "clamped to Count - visible";
    list.SetTopIndex(0);
    // Pages start at rows 0, 4 and 8, so 8 is the start of the last page. The top may go no
    // further than 10 - 4 = 6, which keeps the view full.
    list.SetPage(5);
    EXPECT_EQ(list.TopIndex(), 6) << "page 5 asks for 8, clamped to 6";
    // Row 5 lies on page 5 / 4 = 1, whose first row is 1 * 4 = 4.
    list.ShowPageOfIndex(5);
    EXPECT_EQ(list.TopIndex(), 4);
    EXPECT_EQ(list.Page(), 1);
    // Rows 4 to 7 are in view, so the list scrolls just far enough to show row 9 at the bottom: 6
    // to 9.
    list.SetItemIndex(9);
    EXPECT_EQ(list.TopIndex(), 6) << "the current row is brought into view";
    list.SetItemIndex(-5);
    EXPECT_EQ(list.ItemIndex(), -1) << "no current row";
}

TEST(posLists, KeysTouchesAndTheUpdateBracket) {
    tkForms::EnsureApplication();
    TTenRows rows;
    TposList& list = rows.List;
    rows.Form.Show();
    list.SetItemIndex(9);
    Word down = tkKeys::VkDown;
    EXPECT_TRUE(list.KeyDown(down, {}));
    EXPECT_EQ(list.ItemIndex(), 9) << "Down on the last row stays";
    Word home = tkKeys::VkHome;
    EXPECT_TRUE(list.KeyDown(home, {}));
    EXPECT_EQ(list.ItemIndex(), 0);
    Word up = tkKeys::VkUp;
    EXPECT_TRUE(list.KeyDown(up, {}));
    EXPECT_EQ(list.ItemIndex(), 0) << "Up on row 0 keeps it";
    int clicks = 0, doubles = 0;
    list.OnClick = [&clicks] { ++clicks; };
    list.OnDblClick = [&doubles] { ++doubles; };
    Word enter = tkKeys::VkReturn;
    EXPECT_TRUE(list.KeyDown(enter, {}));
    EXPECT_EQ(doubles, 1) << "Enter raises the double click";
    EXPECT_EQ(clicks, 0) << "not the click";
    Word pageDown = tkKeys::VkPageDown;
    // From row 0, Page Down moves the current row on by one view of four rows.
    EXPECT_TRUE(list.KeyDown(pageDown, {}));
    EXPECT_EQ(list.ItemIndex(), 4);

    // A touch on the third visible row picks it.
    const TRect content = list.GetContentRect();
    // 2 * 22 + 5 = 49 lies within the third row, which covers 44 to 65. The row picked depends on
    // the scroll position, hence the top index plus 2.
    list.MouseDown(mbLeft, {}, content.Left + 5, content.Top + 2 * 22 + 5);
    list.MouseUp(mbLeft, {}, content.Left + 5, content.Top + 2 * 22 + 5);
    EXPECT_EQ(list.ItemIndex(), list.TopIndex() + 2);
    EXPECT_EQ(clicks, 0) << "the list takes touches itself";

    rows.Changed.clear();
    // Changes made inside the bracket are dropped, not saved up: nothing arrives after EndUpdate
    // either. The next change outside it is reported as usual.
    list.Items().BeginUpdate();
    list.SetItemIndex(1);
    list.SetItemIndex(2);
    list.Items().EndUpdate();
    EXPECT_TRUE(rows.Changed.empty()) << "no OnItemChanged inside an update bracket";
    list.SetItemIndex(3);
    EXPECT_EQ(rows.Changed, (std::vector<std::string>{"داود"}));
    rows.Form.Hide();
}

TEST(posLists, TheListPicturedInBothDirections) {
    tkForms::EnsureApplication();
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TTenRows rows(rtl);
        rows.List.SetItemIndex(1);
        rows.Form.Show();
        const QImage picture = postest::Grab(rows.List);
        postest::Keep(picture, rtl ? "touch-list-rtl.png" : "touch-list-ltr.png");
        // The current row (the second) is highlighted; the others alternate in shade.
        const TRect content = rows.List.GetContentRect();
        // Sampled near the reading edge, before the text, so that the pixel shows the background
        // of the row.
        const int x = rtl ? content.Right - 3 : content.Left + 2;
        const TColor first = postest::Pixel(picture, x, content.Top + 2);
        const TColor current = postest::Pixel(picture, x, content.Top + 22 + 2);
        const TColor third = postest::Pixel(picture, x, content.Top + 44 + 2);
        const TColor fourth = postest::Pixel(picture, x, content.Top + 66 + 2);
        EXPECT_NE(current, first);
        EXPECT_EQ(first, third) << "the even rows share a shade";
        EXPECT_NE(third, fourth) << "even and odd rows differ";
        // Compares the amount of red and not an exact colour, so the check does not depend on the
        // precise shade.
        EXPECT_GT(posUtils::Red(current), posUtils::Red(first)) << "the highlight is red";
        rows.Form.Hide();
    }
}
