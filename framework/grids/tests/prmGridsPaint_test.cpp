// The grid's painting: states and colours handed to the painters, borders,
// the indicator, empty rows, the clip discipline, and images of whole grids.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmTextUtils.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>
#include <utility>

using prmGridsViewTesting::MakeViewGrid;
using prmGridsViewTesting::PixelAt;
using prmGridsViewTesting::Render;
using prmGridsViewTesting::TViewGrid;
using prmGridsViewTesting::TViewSpec;

namespace {
constexpr TColor BorderColor = 14800331;

// What OnDrawCell received, by (row, collection index), for data cells.
using TDrawn = std::map<std::pair<Integer, Integer>, TGridCellDrawInfo>;

TDrawn RecordCells(TViewGrid& Grid) {
    TDrawn drawn;
    Grid.OnDrawCell = [&](TCanvas&, TGridCellDrawInfo& Info) {
        if (Info.Area == garNormal) drawn[{Info.Row, Info.Column}] = Info;
    };
    Render(Grid);
    Grid.OnDrawCell = nullptr;
    return drawn;
}

void FillRows(TprmCustomGrid& Grid, Integer Count) {
    Grid.BeginUpdate();
    for (Integer row = 0; row < Count; ++row) {
        Grid.SetActiveRow(row);
        Grid.GetVisibleColumns().Column(0)->SetAsString("A" + std::to_string(row));
    }
    Grid.EndUpdate();
}

bool IsRed(TColor Color) {
    return (Color & 0xFF) > 200 && ((Color >> 8) & 0xFF) < 80 && ((Color >> 16) & 0xFF) < 80;
}

Integer RedPixels(const QImage& Image, const TRect& R) {
    Integer count = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
        for (Integer x = R.Left; x < R.Right; ++x)
            if (IsRed(PixelAt(Image, x, y))) ++count;
    return count;
}
} // namespace

TEST(prmGridsPaint, TopCellOnlyWithoutHeader) {
    auto grid = MakeViewGrid();
    TDrawn drawn = RecordCells(*grid);
    EXPECT_FALSE(drawn.at({0, 0}).States.Contains(csdTopCell));
    grid->SetShowHeader(false);
    grid->SetTopIndex(4);
    drawn = RecordCells(*grid);
    EXPECT_TRUE(drawn.at({4, 0}).States.Contains(csdTopCell));
    EXPECT_TRUE(drawn.at({4, 2}).States.Contains(csdTopCell));
    EXPECT_FALSE(drawn.at({5, 0}).States.Contains(csdTopCell));
    const QImage image = Render(*grid);
    EXPECT_EQ(PixelAt(image, 100, 0), BorderColor); // the top row draws the top line
}

TEST(prmGridsPaint, GridLinesNoneKeepsHeaderFooterAndIndicatorLines) {
    auto grid = MakeViewGrid();
    grid->SetGridLines(glNone);
    grid->Focus = false;
    grid->SetAlwaysSelect(false);
    const QImage image = Render(*grid);
    EXPECT_NE(PixelAt(image, 139, 70), BorderColor);  // a data cell's trailing edge
    EXPECT_NE(PixelAt(image, 100, 59), BorderColor);  // a data cell's bottom edge
    EXPECT_EQ(PixelAt(image, 139, 10), BorderColor);  // the header's
    EXPECT_EQ(PixelAt(image, 139, 190), BorderColor); // the footer's
    EXPECT_EQ(PixelAt(image, 20, 59), BorderColor);   // the indicator's bottom edge
    grid->SetGridLines(glBoth);
    const QImage both = Render(*grid);
    EXPECT_EQ(PixelAt(both, 139, 70), BorderColor);
    EXPECT_EQ(PixelAt(both, 100, 59), BorderColor);
}

TEST(prmGridsPaint, FooterCornerShowsTheUsedRows) {
    auto grid = MakeViewGrid();
    FillRows(*grid, 3);
    Render(*grid);
    Integer corners = 0;
    for (const auto& call : grid->Fixed)
        if (call.Area == garFooter) {
            ++corners;
            EXPECT_EQ(call.Text, "3");
            EXPECT_EQ(call.Rect, grid->RowCountRect());
        }
    EXPECT_EQ(corners, 1);
}

TEST(prmGridsPaint, EmptyRowsAlternateUntilRows) {
    auto grid = MakeViewGrid({.Rows = 5});
    FillRows(*grid, 2);
    grid->Focus = false;
    grid->SetAlwaysSelect(false);
    grid->SetEvenColor(0xE0FFE0);
    grid->SetColor(0x00FFFF);
    const QImage image = Render(*grid);
    // Well inside the second column, where no text is.
    EXPECT_EQ(PixelAt(image, 230, 85), grid->EvenColor()); // row 3
    EXPECT_EQ(PixelAt(image, 230, 105), grid->OddColor()); // row 4
    EXPECT_EQ(PixelAt(image, 230, 125), grid->Color());    // below Rows
    EXPECT_EQ(PixelAt(image, 20, 125), grid->Color());     // the indicator below Rows
    EXPECT_EQ(PixelAt(image, 370, 65), grid->Color());     // beyond the last column
}

TEST(prmGridsPaint, DrawFullRowsLeavesThePartialRowToTheBackground) {
    auto grid = MakeViewGrid({.Height = 210});
    grid->SetColor(0x00FFFF);
    EXPECT_NE(PixelAt(Render(*grid), 230, 185), grid->Color());
    grid->SetDrawFullRows(true);
    EXPECT_EQ(PixelAt(Render(*grid), 230, 185), grid->Color());
}

TEST(prmGridsPaint, CursorColoursFollowFocusAndAlwaysSelect) {
    auto grid = MakeViewGrid();
    const TColor row = grid->GetRowColor(0);
    const TColor base = grid->SelectionBaseColor();
    EXPECT_EQ(base, prmGraphics::MixColor(grid->Color(), clBlack, 90));
    struct TCase {
        bool Focus, AlwaysSelect;
        TColor Expected;
        bool Selected;
    };
    const TCase cases[] = {
        {true, false, prmGraphics::MixColor(base, row, 40), true},
        {false, true, prmGraphics::MixColor(base, row, 60), true},
        {false, false, grid->GetCellColor(0, 0), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Focus) + std::to_string(c.AlwaysSelect));
        grid->Focus = c.Focus;
        grid->SetAlwaysSelect(c.AlwaysSelect);
        const TDrawn drawn = RecordCells(*grid);
        EXPECT_EQ(drawn.at({0, 0}).Color, c.Expected);
        EXPECT_EQ(drawn.at({0, 0}).States.Contains(csdSelected), c.Selected);
        EXPECT_EQ(drawn.at({0, 1}).Color, grid->GetCellColor(0, 1));
    }
}

TEST(prmGridsPaint, OnDrawCellGetsTheInnerRectangle) {
    auto grid = MakeViewGrid();
    const TDrawn drawn = RecordCells(*grid);
    const TRect cell = grid->GetCellRect(2, 1);
    EXPECT_EQ(drawn.at({2, 1}).Rect, (TRect{cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Bottom - 1}));
    // The handler paints instead of the column: nothing it leaves undone is painted.
    grid->OnDrawCell = [](TCanvas&, TGridCellDrawInfo&) {};
    const QImage image = Render(*grid);
    EXPECT_EQ(PixelAt(image, cell.Left + 50, cell.Top + 10), static_cast<TColor>(0xFF00FF));
    EXPECT_EQ(PixelAt(image, cell.Left + 1, cell.Top + 10), grid->GetCellColor(2, 1)); // the margin is the grid's
}

TEST(prmGridsPaint, TheCursorArrowPointsAwayFromTheRows) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto grid = MakeViewGrid({.RightToLeft = rtl});
        const QImage image = Render(*grid);
        const TRect cell = grid->IndicatorCell(0);
        const Integer middle = (cell.Left + cell.Right) / 2;
        const Integer leading =
            RedPixels(image, {rtl ? middle : cell.Left, cell.Top, rtl ? cell.Right : middle, cell.Bottom});
        const Integer trailing =
            RedPixels(image, {rtl ? cell.Left : middle, cell.Top, rtl ? middle : cell.Right, cell.Bottom});
        EXPECT_EQ(leading, 0);
        EXPECT_GT(trailing, 5);
        // The arrow's tip (its narrowest column) lies toward the trailing side of its base.
        Integer tip = -1, base = -1, tipCount = 1000, baseCount = 0;
        for (Integer x = cell.Left; x < cell.Right; ++x) {
            const Integer count = RedPixels(image, {x, cell.Top, x + 1, cell.Bottom});
            if (count > 0 && count < tipCount) tipCount = count, tip = x;
            if (count > baseCount) baseCount = count, base = x;
        }
        EXPECT_EQ(rtl, tip < base);
    }
}

TEST(prmGridsPaint, NoBackgroundIsPaintedTwice) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto grid = MakeViewGrid({.Height = 210, .RightToLeft = rtl, .Rows = 6});
        FillRows(*grid, 4);
        grid->RecordFills = true;
        Render(*grid);
        EXPECT_FALSE(grid->FillOverlap);
        EXPECT_FALSE(grid->Filled.isEmpty());
        // Every cell's margin, the indicator and the space below the rows were filled.
        EXPECT_TRUE(grid->Filled.contains(QPoint(grid->GetCellRect(1, 1).Left, grid->GetCellRect(1, 1).Top)));
        EXPECT_TRUE(grid->Filled.contains(QPoint(grid->IndicatorCell(1).Left + 1, grid->IndicatorCell(1).Top + 1)));
        EXPECT_TRUE(grid->Filled.contains(QPoint(200, 170)));
    }
}

TEST(prmGridsPaint, NothingIsPaintedWhileUpdating) {
    auto grid = MakeViewGrid();
    grid->RecordFills = true;
    grid->BeginUpdate();
    (void)grid->Grab();
    EXPECT_TRUE(grid->Filled.isEmpty());
    grid->EndUpdate();
    (void)grid->Grab();
    EXPECT_FALSE(grid->Filled.isEmpty());
}

// Whole grids as the user sees them, with an open editor, in both
// directions; the images go to KV_GRID_IMAGES (a folder) when it is set.
TEST(prmGridsPaint, ImagesOfWholeGrids) {
    const char* titles[] = {"\xD8\xA7\xD9\x84\xD8\xB1\xD9\x85\xD8\xB2",          // الرمز
                            "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85",          // الاسم
                            "\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x84\xD8\xBA"}; // المبلغ
    const char* names[] = {"\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82",
                           "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87",
                           "Northwind Trading Co."};
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto grid = MakeViewGrid({.Width = 520, .Height = 240, .Widths = {90, 220, 120}, .RightToLeft = rtl});
        for (Integer i = 0; i < 3; ++i)
            grid->GetVisibleColumns().Column(i)->SetTitle(titles[i]);
        grid->BeginUpdate();
        for (Integer row = 0; row < 6; ++row) {
            grid->SetActiveRow(row);
            grid->GetVisibleColumns().Column(0)->SetAsString(std::to_string(9223372036854775000LL + row));
            grid->GetVisibleColumns().Column(1)->SetAsString(names[row % 3]);
            grid->GetVisibleColumns().Column(2)->SetAsString(row % 2 ? "-922337203685477.5808" : "1,250.75");
        }
        grid->EndUpdate();
        grid->SetCurCell(1, 0, false, false);
        grid->SetCurCell(3, 1, true, false); // rows 1 to 3 of the first two columns
        ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.width(), 520);
        // The editor shows over its cell: there the image differs from the grid's own painting.
        const TRect cell = grid->GetCellRect(3, 1);
        const QImage painted = Render(*grid);
        Integer differing = 0;
        for (Integer y = cell.Top; y < cell.Bottom; ++y)
            for (Integer x = cell.Left; x < cell.Right; ++x)
                if (PixelAt(image, x, y) != PixelAt(painted, x, y)) ++differing;
        EXPECT_GT(differing, 50);
        // The selection shows in the column that is not editing.
        const TRect selected = grid->GetCellRect(2, 0);
        EXPECT_NE(PixelAt(image, selected.Left + 1, selected.Top + 2), grid->GetRowColor(2));
        const TRect unselected = grid->GetCellRect(4, 0);
        EXPECT_EQ(PixelAt(image, unselected.Left + 1, unselected.Top + 2), grid->GetRowColor(4));
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "grid-rtl.png" : "grid-ltr.png")));
        }
    }
}

namespace {

// The cell's inner rectangle as the grid hands it to the column painter.
TRect NumberInnerCell(TViewGrid& Grid, Integer Row, Integer Col, bool Footer) {
    TRect band = Grid.GetCellRect(Row, Col);
    if (Footer) {
        const TRect footer = Grid.FooterRect();
        band.Top = footer.Top;
        band.Bottom = footer.Bottom;
    }
    return prmGrids::InflatedRect(band, -2, -1);
}

// What a painter draws for Text as one left-to-right run aligned to the
// right of Inner and cut at its edges, on the background and in the colour the grid painted the
// cell with.
QImage NumberExpectedCell(TViewGrid& Grid, const QImage& Painted, const TRect& Inner, const std::string& Text) {
    QImage image(Painted.size(), QImage::Format_RGB32);
    TColor back = PixelAt(Painted, Inner.Left, Inner.Top);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(back);
    canvas.FillRect({0, 0, image.width(), image.height()});
    canvas.Font().Assign(Grid.Font());
    canvas.Font().SetColor(TColorHelper(back).Contrast());
    canvas.Brush().SetStyle(bsClear);
    // Clipped by the canvas, not by the text's own rectangle: a number cut
    // at the edge is drawn as cut.
    canvas.SetClipRect(Inner);
    prmTextUtils::DrawString(canvas, Text, Inner, {txtRight, txtMiddle, txtSingleLine});
    canvas.ReleasePainter();
    return image;
}

Integer NumberDifferingPixels(const QImage& A, const QImage& B, const TRect& R) {
    Integer count = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
        for (Integer x = R.Left; x < R.Right; ++x)
            if (PixelAt(A, x, y) != PixelAt(B, x, y)) ++count;
    return count;
}

} // namespace

// Amounts and times in a right-to-left grid read as numbers do, and a total
// too wide for its column shows the mark rather than its last digits. The
// grid takes the application's direction, as the client's screens do.
TEST(prmGridsPaint, NumbersReadLeftToRightAndNeverLoseDigits) {
    tkForms::EnsureApplication();
    const TBiDiMode saved = Application()->BiDiMode();
    Application()->SetBiDiMode(bdRightToLeft);
    auto grid = MakeViewGrid({.Width = 520, .Height = 140, .Widths = {}, .Rows = 3});
    grid->SetBiDiMode(Application()->BiDiMode());
    Application()->SetBiDiMode(saved);
    grid->Focus = false;
    grid->SetShowFooter(true);
    auto* value = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(grid.get(), "ValueCol", "القيمة", 130, "");
    value->SetFormatText("0.0000");
    auto* time = TprmCustomColumn::AutoCreate<TprmTimeColumn>(grid.get(), "TimeCol", "الوقت", 110, "");
    auto* total = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(grid.get(), "TotalCol", "المجموع", 80, "");
    grid->BeginUpdate();
    grid->SetActiveRow(0);
    value->SetAsCurrency(Currency::FromRaw(-999128910));
    time->SetAsDateTime(TDateTime(10.0 / 24));
    total->SetAsCurrency(Currency::FromRaw(1999999999999999998));
    grid->EndUpdate();
    grid->SetCurCell(2, 0, false, false);
    ASSERT_TRUE(grid->UseRightToLeftAlignment());
    ASSERT_EQ(value->GetCellDisplayText(0), "-99912.8910");
    const std::string shownTime = time->GetCellDisplayText(0);
    ASSERT_TRUE(shownTime.starts_with("10:00 ")) << shownTime;
    const QImage painted = Render(*grid);

    const struct {
        const char* What;
        Integer Col;
        bool Footer;
        std::string Shown; // drawn as one left-to-right run
        std::string Wrong; // what plain right-to-left layout made of it
    } cases[] = {
        {"amount", 0, false, "-99912.8910", "99912.8910-"},
        {"time", 1, false, shownTime, shownTime.substr(6) + " 10:00"},
        {"total", 2, true, "###", "199999999999999.9998"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TRect inner = NumberInnerCell(*grid, 0, c.Col, c.Footer);
        EXPECT_EQ(NumberDifferingPixels(painted, NumberExpectedCell(*grid, painted, inner, c.Shown), inner), 0);
        EXPECT_GT(NumberDifferingPixels(painted, NumberExpectedCell(*grid, painted, inner, c.Wrong), inner), 20);
    }
    if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
        EXPECT_TRUE(painted.save(QDir(folder).filePath("grid-numbers-rtl.png")));
    }
}
