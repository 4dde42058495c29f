/*
 * Checks the touch grids in three ways: the column list on its own, a grid that stores its rows,
 * and a virtual grid that asks handlers for its count, cells and current index. Shares reads back
 * the widths a grid hands to its visible columns, while the painting tests set up a form, grab the
 * grid as an image and compare single pixels. Pixel positions are worked out from the content
 * rectangle and the share of each column, so a change to the sizes or widths set up here moves the
 * points that are sampled.
 */
#include "modules/pos/tillcore/posGrids.h"

#include "modules/pos/tillcore/tests/posTesting.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks the grid for a fresh list of visible columns on each call, so the answer follows the latest
// widths and visibility. Hidden columns have no entry, and a grid with nothing visible gives an
// empty vector.
std::vector<double> Shares(TposCustomGrid& Grid) {
    std::vector<double> shares;
    const auto visible = Grid.CreateVisibleColumns();
    for (const auto& item : visible->Items)
        shares.push_back(item.Width);
    return shares;
}

// A grid of bill lines: material, quantity, price and a paid mark.
struct TBillLines {
    // The form is declared before the grid, so the grid is destroyed first, while its parent still
    // exists.
    TposForm Form;
    TposGrid Grid;
    explicit TBillLines(bool RightToLeft) {
        Form.SetBounds(0, 0, 420, 200);
        Form.SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        Grid.SetParent(&Form);
        Grid.SetBounds(10, 10, 400, 4 + 22 * 5);
        // The widths are relative: 2, 1 and 1 sum to 4, which gives Material 2/4, half of the row.
        // The painting test looks for its separator at that half.
        Grid.Columns().Add(1, "Material", "المادة", taLeftJustify, rtlDefault, 2);
        Grid.Columns().Add(2, "Quantity", "الكمية", taRightJustify, rtlLeftToRight, 1);
        auto* paid = new TposCheckedColumn(&Grid.Columns()); // owned by the columns
        paid->SetID(3);
        paid->SetTitle("مدفوع");
        paid->SetWidth(1);
        const struct {
            const char* Material;
            const char* Quantity;
            const char* Paid;
        } lines[] = {
            {"سكر أبيض ناعم", "12.5", "1"}, {"أرز بسمتي", "3", "true"}, {"شاي أخضر", "1", "0"}, {"ملح", "2", "yes"}};
        // Cells go in by position, so they must follow the order of the columns. The paid marks
        // are texts: "1" counts as checked, "0" and "yes" do not, as the IsChecked checks below
        // show.
        for (const auto& line : lines) {
            TposGridRow* row = Grid.Items().Add();
            row->Items().Add(Variant(std::string(line.Material)));
            row->Items().Add(Variant(std::string(line.Quantity)));
            row->Items().Add(Variant(std::string(line.Paid)));
        }
        // With no current row, a selection colour cannot tint the first line, which the painting
        // test samples.
        Grid.SetItemIndex(-1);
    }
};

} // namespace

TEST(posGrids, ColumnSharesSumToAHundred) {
    tkForms::EnsureApplication();
    // Shares are whole percentages, and the last column takes what the others leave. For 1, 1, 4
    // the first two round from 16.67 to 17, so the last gets 100 - 34 = 66, not the 67 its own
    // rounding would give. Widths that sum to 0 give shares of 0.
    const struct {
        std::vector<double> Widths;
        std::vector<double> Shares;
    } cases[] = {{{1, 1, 1}, {33, 33, 34}}, {{2, 1}, {67, 33}}, {{1, 1, 4}, {17, 17, 66}}, {{0, 0}, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Widths.size());
        // A new grid for each case, since added columns would pile up in a shared one.
        TposGrid grid;
        for (size_t i = 0; i < c.Widths.size(); ++i)
            grid.Columns().Add(Integer(i), "c" + std::to_string(i), "", taLeftJustify, rtlDefault, c.Widths[i]);
        EXPECT_EQ(Shares(grid), c.Shares);
    }
    TposGrid grid;
    for (Integer id : {4, 5, 6})
        grid.Columns().Add(id, "c" + std::to_string(id), "");
    // The flag goes to the listed columns and its opposite to the rest: true leaves 5 alone in
    // view, and false hides 5 and brings 4 back.
    grid.UpdateVisible({5}, true);
    EXPECT_EQ(Shares(grid), (std::vector<double>{100})) << "only column 5";
    EXPECT_TRUE(grid.Columns().ByID(5)->Visible());
    grid.UpdateVisible({5}, false);
    EXPECT_FALSE(grid.Columns().ByID(5)->Visible());
    EXPECT_TRUE(grid.Columns().ByID(4)->Visible());
    grid.Columns().MakeVisible({});
    EXPECT_TRUE(Shares(grid).empty()) << "an empty array hides every column";
    EXPECT_EQ(grid.Columns().ByName("C6"), grid.Columns().ByID(6)) << "names ignore case";
    // With true as the second argument a missing ID answers null; without it the same ID throws.
    EXPECT_EQ(grid.Columns().ByID(9, true), nullptr);
    try {
        grid.Columns().ByID(9);
        ADD_FAILURE() << "an unknown ID is refused";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Column not found: 9");
    }
    EXPECT_TRUE(TposCheckedColumn::IsChecked(Variant(std::string("1"))));
    EXPECT_TRUE(TposCheckedColumn::IsChecked(Variant(std::string("TRUE"))));
    EXPECT_FALSE(TposCheckedColumn::IsChecked(Variant(std::string("0"))));
    EXPECT_FALSE(TposCheckedColumn::IsChecked(Variant(std::string("false"))));
    EXPECT_FALSE(TposCheckedColumn::IsChecked(Variant(std::string("yes"))));
}

TEST(posGrids, RowsPaintedInBothDirections) {
    tkForms::EnsureApplication();
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TBillLines lines(rtl);
        lines.Form.Show();
        QImage picture = postest::Grab(lines.Grid);
        postest::Keep(picture, rtl ? "touch-grid-rtl.png" : "touch-grid-ltr.png");
        kvtest::ExpectNotBlank(picture);
        const TRect content = lines.Grid.GetContentRect();
        // The material column (half of the row) sits at the reading side: its
        // separator on the side facing the next column.
        const int half = content.Left + content.Width() / 2;
        const int separator = rtl ? half : half - 1;
        // Taken close to the reading edge and the top, away from the text and the separator. Right
        // - 3 mirrors Left + 2, as Right itself lies just outside the content.
        const TColor rowColour = postest::Pixel(picture, rtl ? content.Right - 3 : content.Left + 2, content.Top + 1);
        EXPECT_NE(postest::Pixel(picture, separator, content.Top + 5), rowColour) << "a grid line at the half";
    }
}

TEST(posGrids, AStrikeThroughCellShowsItsRedLineAndZeroWidthsPaintPlain) {
    tkForms::EnsureApplication();
    TposForm form;
    form.SetBounds(0, 0, 300, 120);
    TposVirtualGrid grid;
    grid.SetParent(&form);
    // 204 wide leaves 200 of content, which two columns of equal width split into cells of 100.
    grid.SetBounds(0, 0, 204, 4 + 22 * 3);
    grid.Columns().Add(1, "Name", "الاسم", taLeftJustify, rtlDefault, 1);
    grid.Columns().Add(2, "Total", "المجموع", taRightJustify, rtlDefault, 1);
    grid.OnGetCount = [](TposVirtualGrid*, Integer& Count) { Count = 2; };
    // The grid stores no cells: it asks for them by column ID and row, with rows counted from 0.
    // White is set as the background so that red can come from the line alone, which is asked for
    // in one cell.
    grid.OnGetCell = [](TposVirtualGrid*, Integer ID, Integer Row, Integer, TposCellInfo& Info) {
        Info.Value = Variant(ID == 1 ? std::string("سطر ") + std::to_string(Row) : std::string("0.00"));
        Info.Color = clWhite;
        Info.StrikeThrough = Row == 0 && ID == 1;
    };
    form.Show();
    const TRect content = grid.GetContentRect();
    QImage picture = postest::Grab(grid);
    const int y = content.Top + 22 / 2;
    // The first cell (0 .. 100 of the content): red from 2 in to 2 before its end, 2 pixels thick.
    int red = 0;
    // A line from 2 to 98 covers about 96 of the 100 columns; the bound of 90 leaves room for how
    // its ends are drawn.
    for (int x = content.Left; x < content.Left + 100; ++x)
        if (postest::Pixel(picture, x, y) == clRed) ++red;
    EXPECT_GE(red, 90) << "the line runs the cell";
    EXPECT_NE(postest::Pixel(picture, content.Left, y), clRed) << "in from the side (the pen's end reaches 1 pixel)";
    EXPECT_TRUE(postest::Pixel(picture, content.Left + 50, y - 1) == clRed ||
                postest::Pixel(picture, content.Left + 50, y + 1) == clRed)
        << "2 pixels thick";
    EXPECT_NE(postest::Pixel(picture, content.Left + 150, y), clRed) << "not in the other cell";

    // Widths that sum to 0: the row is painted plain, nothing is divided.
    grid.Columns().Items(0)->SetWidth(0);
    grid.Columns().Items(1)->SetWidth(0);
    picture = postest::Grab(grid);
    const TColor plain = postest::Pixel(picture, content.Left + 10, content.Top + 5);
    for (int x = content.Left; x < content.Right; x += 7)
        EXPECT_EQ(postest::Pixel(picture, x, content.Top + 5), plain);
    int rows = -1;
    // The current index lives in rows, outside the grid. ItemIndex reads it back through this
    // handler and SetItemIndex stores it through the next, so both are needed for the 1 to come
    // back.
    grid.OnGetItemIndex = [&rows](TposVirtualGrid*, Integer& Index) { Index = rows; };
    grid.OnSetItemIndex = [&rows](TposVirtualGrid*, Integer Index) { rows = Index; };
    int changes = 0;
    grid.OnItemIndexChanged = [&changes](TposVirtualGrid*) { ++changes; };
    grid.SetItemIndex(1);
    EXPECT_EQ(grid.ItemIndex(), 1);
    EXPECT_EQ(changes, 1) << "one notice of the change";
    form.Hide();
}
