// The grid's geometry: areas, bands, hit-testing and scrolling, both directions.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include <gtest/gtest.h>

using prmGridsViewTesting::MakeViewGrid;
using prmGridsViewTesting::TViewSpec;

namespace {
// Areas that are hidden or scrolled out answer an empty rectangle; the tests ask for emptiness and
// do not depend on its exact coordinates.
bool Empty(const TRect& R) {
    return prmGrids::IsEmptyRect(R);
}
} // namespace

// The default grid is 400 by 200 with a 40 pixel indicator, a header, footer and rows of 20, and
// three columns of 100. Column bands run the full height, header and footer included. Cell (1, 1)
// starts at 40 + 100 = 140 across and 20 + 20 = 40 down.
TEST(prmGridsGeometry, AreasLeftToRight) {
    auto grid = MakeViewGrid();
    EXPECT_EQ(grid->GridRect(), (TRect{0, 0, 400, 200}));
    EXPECT_EQ(grid->IndicatorRect(), (TRect{0, 0, 40, 200}));
    EXPECT_EQ(grid->HeaderRect(), (TRect{40, 0, 400, 20}));
    EXPECT_EQ(grid->FooterRect(), (TRect{40, 180, 400, 200}));
    EXPECT_EQ(grid->RowsRect(), (TRect{40, 20, 400, 180}));
    EXPECT_EQ(grid->RowCountRect(), (TRect{0, 180, 40, 200}));
    EXPECT_EQ(grid->CornerRect(), (TRect{80, 0, 400, 20}));
    EXPECT_EQ(grid->GetColRect(0), (TRect{40, 0, 140, 200}));
    EXPECT_EQ(grid->GetColRect(2), (TRect{240, 0, 340, 200}));
    EXPECT_EQ(grid->GetCellRect(1, 1), (TRect{140, 40, 240, 60}));
    EXPECT_EQ(grid->HeaderCell(1), (TRect{140, 0, 240, 20}));
    EXPECT_EQ(grid->FooterCell(1), (TRect{140, 180, 240, 200}));
    EXPECT_EQ(grid->IndicatorCell(0), (TRect{0, 20, 40, 40}));
}

TEST(prmGridsGeometry, AreasRightToLeft) {
    auto grid = MakeViewGrid({.RightToLeft = true});
    EXPECT_EQ(grid->IndicatorRect(), (TRect{360, 0, 400, 200}));
    EXPECT_EQ(grid->HeaderRect(), (TRect{0, 0, 360, 20}));
    EXPECT_EQ(grid->RowsRect(), (TRect{0, 20, 360, 180}));
    EXPECT_EQ(grid->RowCountRect(), (TRect{360, 180, 400, 200}));
    // Column 0 starts at the right edge of the rows area.
    EXPECT_EQ(grid->GetColRect(0), (TRect{260, 0, 360, 200}));
    // Columns are laid out leftwards from 360: column 2 ends at 360 - 200 = 160 and starts at 60.
    EXPECT_EQ(grid->GetColRect(2), (TRect{60, 0, 160, 200}));
}

TEST(prmGridsGeometry, HitTestingBothDirections) {
    struct TCase {
        bool RightToLeft;
        Integer X, Y;
        Integer Col, Row;
        TGridArea Area;
    };
    // The points sit on both sides of the borders, because a rectangle includes its left and top
    // edge but not its right and bottom one. Left to right, x = 39 is the indicator and 40 is
    // column 0; y = 179 gives row (179 - 20) / 20 = 7. Right to left, column 0 covers 260 to 359,
    // so 259 is already column 1. An index that does not apply is -1.
    const TCase cases[] = {
        {false, 10, 5, -1, -1, garIndicator}, // the indicator beside the header
        {false, 10, 100, -1, 4, garIndicator}, {false, 39, 30, -1, 0, garIndicator},
        {false, 40, 30, 0, 0, garNormal},      {false, 139, 39, 0, 0, garNormal},
        {false, 140, 40, 1, 1, garNormal},     {false, 339, 179, 2, 7, garNormal},
        {false, 340, 100, -1, 4, garNormal}, // beyond the last column
        {false, 150, 5, 1, -1, garHeader},     {false, 150, 190, 1, -1, garFooter},
        {true, 390, 5, -1, -1, garIndicator},  {true, 359, 30, 0, 0, garNormal},
        {true, 260, 30, 0, 0, garNormal},      {true, 259, 30, 1, 0, garNormal},
        {true, 60, 30, 2, 0, garNormal},       {true, 59, 30, -1, 0, garNormal},
        {true, 365, 100, -1, 4, garIndicator},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.RightToLeft) + " " + std::to_string(c.X) + "," + std::to_string(c.Y));
        auto grid = MakeViewGrid({.RightToLeft = c.RightToLeft});
        const TGridCellInfo info = grid->XYToCellInfo(c.X, c.Y);
        EXPECT_EQ(info.Col, c.Col);
        EXPECT_EQ(info.Row, c.Row);
        EXPECT_EQ(info.Area, c.Area);
        // The hit test fills in only column, row and area here; a caller who needs the rectangle
        // has to ask for it separately.
        EXPECT_TRUE(Empty(info.Rect));
    }
}

TEST(prmGridsGeometry, WithoutHeaderFooterAndIndicatorRowsFillTheGrid) {
    auto grid = MakeViewGrid();
    grid->SetShowHeader(false);
    grid->SetShowFooter(false);
    grid->SetShowIndicator(false);
    EXPECT_EQ(grid->RowsRect(), grid->GridRect());
    EXPECT_TRUE(Empty(grid->HeaderRect()));
    EXPECT_TRUE(Empty(grid->FooterRect()));
    EXPECT_TRUE(Empty(grid->IndicatorRect()));
    EXPECT_TRUE(Empty(grid->RowCountRect()));
    // The corner and edge points would fall in the header, footer or indicator if a hidden band
    // still took up space.
    for (const TPoint p : {TPoint{0, 0}, TPoint{5, 199}, TPoint{399, 0}, TPoint{200, 100}})
        EXPECT_EQ(grid->XYToGridArea(p.X, p.Y), garNormal);
    // 400 and 200 are the first coordinates outside the grid.
    EXPECT_EQ(grid->XYToGridArea(400, 10), garNone);
    EXPECT_EQ(grid->XYToGridArea(10, 200), garNone);
}

TEST(prmGridsGeometry, RowsBeyondTheCapacityAreNone) {
    auto grid = MakeViewGrid({.Rows = 3});
    // Three rows from y = 20 end at 80: y = 60 gives row 2, while 80 would be row 3, which the
    // capacity does not have.
    EXPECT_EQ(grid->YToRow(60), 2);
    EXPECT_EQ(grid->YToRow(80), -1); // inside the rows area, past the third row
    EXPECT_TRUE(Empty(grid->GetRowRect(3)));
}

TEST(prmGridsGeometry, RowBandsAboveTheTopAreEmptyAndTheLastIsClipped) {
    // Height 210 leaves 170 pixels for rows, eight and a half of them. Row 8 would span 180 to 200
    // and is cut at the footer, at 190.
    auto grid = MakeViewGrid({.Height = 210});
    EXPECT_EQ(grid->GetRowRect(8), (TRect{0, 180, 400, 190})); // half of it shows
    grid->SetTopIndex(5);
    EXPECT_TRUE(Empty(grid->GetRowRect(4)));
    EXPECT_EQ(grid->GetRowRect(5), (TRect{0, 20, 400, 40}));
    EXPECT_EQ(grid->YToRow(20), 5);
}

TEST(prmGridsGeometry, FullWidthKeepsTheLeftIndexAtZero) {
    // The widths add up to 600 but only 360 pixels are available. The columns are fitted into
    // them, so there is nothing to scroll to and the left index has to stay 0.
    auto grid = MakeViewGrid({.Widths = {100, 100, 100, 100, 100, 100}, .FullWidth = true});
    grid->SetLeftIndex(3);
    EXPECT_EQ(grid->GetLeftIndex(), 0);
    EXPECT_EQ(grid->GetHCompletedItems(), 6);
    EXPECT_EQ(grid->GetColRect(0).Left, 40);
    EXPECT_EQ(grid->GetColRect(5).Right, 400); // the columns share the whole width
}

TEST(prmGridsGeometry, CompletedItemsCountWholeRowsAndColumns) {
    auto grid = MakeViewGrid({.Height = 210, .Widths = {100, 100, 100, 100, 100}});
    // Partly visible items do not count: 170 / 20 gives 8 rows, and 360 / 100 gives 3 columns. The
    // two totals below are the whole capacity, not what is in view.
    EXPECT_EQ(grid->GetCompletedRows(), 8);
    EXPECT_EQ(grid->GetVCompletedItems(), 8);
    EXPECT_EQ(grid->GetHCompletedItems(), 3);
    EXPECT_EQ(grid->GetVCount(), 1000);
    EXPECT_EQ(grid->GetHCount(), 5);
}

TEST(prmGridsGeometry, ShowRowScrollsByOneRowPastTheLastWholeRow) {
    auto grid = MakeViewGrid();
    // Rows 0 to 7 are wholly visible, so showing row 7 scrolls nothing. A row further down becomes
    // the last whole one: 30 - 8 + 1 = 23. A negative row goes to the top.
    grid->ShowRow(7);
    EXPECT_EQ(grid->TopIndex(), 0);
    grid->ShowRow(8);
    EXPECT_EQ(grid->TopIndex(), 1);
    grid->ShowRow(30);
    EXPECT_EQ(grid->TopIndex(), 23);
    grid->ShowRow(-4);
    EXPECT_EQ(grid->TopIndex(), 0);
}

TEST(prmGridsGeometry, ShowColMakesTheColumnTheLastWholeOne) {
    auto grid = MakeViewGrid({.Widths = {100, 100, 100, 100, 100}});
    EXPECT_TRUE(grid->ColVisible(2));
    EXPECT_FALSE(grid->ColVisible(4));
    grid->ShowCol(4);
    // Three whole columns fit, so column 4 is last when the view starts at 4 - 3 + 1 = 2.
    // Scrolling back to column 0 makes it the first one instead.
    EXPECT_EQ(grid->LeftIndex(), 2);
    EXPECT_TRUE(grid->ColVisible(4));
    EXPECT_TRUE(Empty(grid->GetColRect(1)));
    EXPECT_EQ(grid->XToCol(40), 2);
    grid->ShowCol(0);
    EXPECT_EQ(grid->LeftIndex(), 0);
}

TEST(prmGridsGeometry, VerticalScrollBandLeavesThePartialLastRowWithDrawFullRows) {
    auto grid = MakeViewGrid({.Height = 210});
    EXPECT_EQ(grid->VScrollBand(), (TRect{0, 20, 400, 190}));
    grid->SetDrawFullRows(true);
    // With full rows only, the band ends after the eighth row, at 20 + 8 * 20 = 180, and leaves
    // out the 10 pixels of the partial one. It starts at x = 0, so the indicator scrolls along
    // with the rows.
    EXPECT_EQ(grid->VScrollBand(), (TRect{0, 20, 400, 180}));
    grid->SetShowHeader(false);
    EXPECT_EQ(grid->VScrollBand().Top, 1); // the top border line stays
}
