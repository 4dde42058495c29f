// The grid's painting: states and colours handed to the painters, borders,
// the indicator, empty rows, the clip discipline, and images of whole grids.

#include "framework/grids/tests/prmGridsViewTesting.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsMoney.h"
#include "platform/rtl/rtlCurrency.h"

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

    // A load-more row after the records is no record: the corner leaves it out.
    grid->BeginUpdate();
    grid->SetActiveRow(3);
    grid->Columns()->SetActiveTag(prmLoadMoreTag);
    grid->GetVisibleColumns().Column(0)->SetAsString(TprmCustomGrid::LazyMarkerText);
    grid->EndUpdate();
    ASSERT_EQ(grid->RowCount(), 4);
    grid->Fixed.clear();
    Render(*grid);
    for (const auto& call : grid->Fixed) {
        if (call.Area == garFooter) {
            EXPECT_EQ(call.Text, "3");
        }
    }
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

// How a painter lays a text out: where, how and in which colour (clNone:
// the contrast of the back).
struct TExpectedText {
    TTextFlags Flags{txtRight, txtMiddle, txtSingleLine};
    TColor Color = clNone;
    Integer Inset = 0; // a cell draws its text this far inside its rectangle
};

// What a painter draws for Text as one left-to-right run laid out by Layout
// in Inner and cut at its edges, on the background the grid painted the cell with.
QImage NumberExpectedCell(TViewGrid& Grid, const QImage& Painted, const TRect& Inner, const std::string& Text,
                          const TExpectedText& Layout = {}) {
    QImage image(Painted.size(), QImage::Format_RGB32);
    TColor back = PixelAt(Painted, Inner.Left, Inner.Top);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(back);
    canvas.FillRect({0, 0, image.width(), image.height()});
    canvas.Font().Assign(Grid.Font());
    canvas.Font().SetColor(Layout.Color != clNone ? Layout.Color : TColorHelper(back).Contrast());
    canvas.Brush().SetStyle(bsClear);
    // Clipped by the canvas, not by the text's own rectangle: a number cut
    // at the edge is drawn as cut.
    const TRect text = prmGrids::InflatedRect(Inner, -Layout.Inset, -Layout.Inset);
    canvas.SetClipRect(text);
    prmTextUtils::DrawString(canvas, Text, text, Layout.Flags);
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

    // Cells draw one pixel in, aligned to the reading side; the footer centres
    // its total in the header's text colour.
    const TExpectedText cell{{txtRight, txtMiddle, txtSingleLine}, clNone, 1};
    const TExpectedText footer{{txtCenter, txtMiddle, txtSingleLine}, TColor(0x2A170F), 0};
    const struct {
        const char* What;
        Integer Col;
        bool Footer;
        std::string Shown; // drawn as one left-to-right run
        std::string Wrong; // what plain right-to-left layout made of it
        TExpectedText Layout;
    } cases[] = {
        {"amount", 0, false, "-99912.8910", "99912.8910-", cell},
        {"time", 1, false, shownTime, shownTime.substr(6) + " 10:00", cell},
        {"total", 2, true, "###", "199999999999999.9998", footer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TRect inner = NumberInnerCell(*grid, 0, c.Col, c.Footer);
        EXPECT_EQ(NumberDifferingPixels(painted, NumberExpectedCell(*grid, painted, inner, c.Shown, c.Layout), inner),
                  0);
        EXPECT_GT(NumberDifferingPixels(painted, NumberExpectedCell(*grid, painted, inner, c.Wrong, c.Layout), inner),
                  20);
    }
    if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
        EXPECT_TRUE(painted.save(QDir(folder).filePath("grid-numbers-rtl.png")));
    }
}

namespace {
// A grid of names and amounts as a screen fills it: Arabic names, money at
// the range's edges, a total in the footer.
struct TMoneyGrid {
    std::unique_ptr<TViewGrid> Grid;
    TprmStdColumn* Name = nullptr;
    TprmCurrencyColumn* Amount = nullptr;
};

TMoneyGrid MakeMoneyGrid(bool RightToLeft, const std::string& AmountFormat) {
    TMoneyGrid m;
    m.Grid = MakeViewGrid({.Width = 520, .Height = 200, .Widths = {}, .RightToLeft = RightToLeft, .Rows = 6});
    m.Grid->SetShowFooter(true);
    m.Grid->Focus = false;
    m.Grid->SetAlwaysSelect(false);
    m.Name = TprmCustomColumn::AutoCreate<TprmStdColumn>(m.Grid.get(), "NameCol",
                                                         "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85", 260, ""); // الاسم
    m.Amount = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(
        m.Grid.get(), "AmountCol", "\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x84\xD8\xBA", 200, AmountFormat); // المبلغ
    const struct {
        const char* Name;
        Int64 Raw; // ten-thousandths
    } rows[] = {{"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87",
                 12345000}, // محمد عبد الله
                {"Northwind Trading Co.", 1000000},
                {"\xD8\xB9\xD9\x84\xD9\x8A \xD8\xAD\xD8\xB3\xD9\x86", -2500}}; // علي حسن
    m.Grid->BeginUpdate();
    for (Integer row = 0; row < 3; ++row) {
        m.Grid->SetActiveRow(row);
        m.Name->SetAsString(rows[row].Name);
        m.Amount->SetAsCurrency(Currency::FromRaw(rows[row].Raw));
    }
    m.Grid->EndUpdate();
    return m;
}

TRect FooterInner(TViewGrid& Grid, Integer Col) {
    return NumberInnerCell(Grid, 0, Col, true);
}

TRect HeaderInner(TViewGrid& Grid, Integer Col) {
    TRect band = Grid.GetCellRect(0, Col);
    const TRect header = Grid.HeaderRect();
    band.Top = header.Top;
    band.Bottom = header.Bottom;
    return prmGrids::InflatedRect(band, -2, -1);
}
} // namespace

// The footer shows the total as the column's cells show amounts (its
// format, else the application's money format), centred.
TEST(prmGridsPaint, TheFooterTotalIsCentredInTheCellsMoneyFormat) {
    const std::string savedMoney = prmUtils::MoneyFormat;
    const struct {
        const char* What;
        const char* ColumnFormat;
        const char* MoneyFormat;
        const char* Shown;
    } cases[] = {{"the column's format", "#,##0.00", "", "1,334.25"},
                 {"the money format", "", "#,##0.000", "1,334.250"},
                 {"no format", "", "", "1334.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        prmUtils::MoneyFormat = c.MoneyFormat;
        TMoneyGrid m = MakeMoneyGrid(false, c.ColumnFormat);
        ASSERT_EQ(m.Amount->Total(), Currency::FromRaw(13342500));
        const QImage painted = Render(*m.Grid);
        const TRect inner = FooterInner(*m.Grid, 1);
        const TExpectedText centred{{txtCenter, txtMiddle, txtSingleLine}, TColor(0x2A170F), 0};
        EXPECT_EQ(NumberDifferingPixels(painted, NumberExpectedCell(*m.Grid, painted, inner, c.Shown, centred), inner),
                  0);
        const TExpectedText right{{txtRight, txtMiddle, txtSingleLine}, TColor(0x2A170F), 0};
        EXPECT_GT(NumberDifferingPixels(painted, NumberExpectedCell(*m.Grid, painted, inner, c.Shown, right), inner),
                  20);
        EXPECT_EQ(m.Amount->GetCellDisplayText(0),
                  c.ColumnFormat[0] || c.MoneyFormat[0]
                      ? rtl::FormatCurr(c.ColumnFormat[0] ? c.ColumnFormat : c.MoneyFormat, Currency::FromRaw(12345000))
                      : std::string("1234.5"));
    }
    prmUtils::MoneyFormat = savedMoney;
}

// Headers read in the header colour, the cursor column's in blue, both
// centred; the cursor column's footer total too.
TEST(prmGridsPaint, HeadersAndFootersTakeTheirColours) {
    TMoneyGrid m = MakeMoneyGrid(true, "#,##0.00");
    m.Grid->SetCurCell(0, 1, false, false);
    const QImage painted = Render(*m.Grid);
    const struct {
        const char* What;
        Integer Col;
        bool Header;
        std::string Text;
        TColor Color;
    } cases[] = {
        {"a header", 0, true, m.Name->DisplayText(), TColor(0x2A170F)},
        {"the cursor column's header", 1, true, m.Amount->DisplayText(), TColor(0xEB6325)},
        {"the cursor column's footer", 1, false, "1,334.25", TColor(0xEB6325)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TRect inner = c.Header ? HeaderInner(*m.Grid, c.Col) : FooterInner(*m.Grid, c.Col);
        TExpectedText layout{{txtCenter, txtMiddle, txtSingleLine}, c.Color, 0};
        if (c.Header) layout.Flags.Include(txtRtlReading);
        EXPECT_EQ(NumberDifferingPixels(painted, NumberExpectedCell(*m.Grid, painted, inner, c.Text, layout), inner),
                  0);
        layout.Color = clBlack;
        EXPECT_GT(NumberDifferingPixels(painted, NumberExpectedCell(*m.Grid, painted, inner, c.Text, layout), inner),
                  5);
    }
}

// Every cell holding the find text turns white on green, not only the one
// the search moved to; a draw column's computed text is not searched.
TEST(prmGridsPaint, TheFindTextShowsInEveryCellThatHoldsIt) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        TMoneyGrid m = MakeMoneyGrid(rtl, "#,##0.00");
        auto* note = TprmCustomColumn::AutoCreate<TprmDrawColumn>(m.Grid.get(), "NoteCol", "Note", 50, "");
        note->OnGetCellText = [](TObject*, Integer, Integer, std::string& Text) { Text = "\xD8\xB9\xD9\x84\xD9\x8A"; };
        m.Grid->BeginUpdate();
        m.Grid->SetActiveRow(3);
        m.Name->SetAsString("\xD8\xB9\xD9\x84\xD9\x8A"); // علي
        m.Grid->EndUpdate();
        m.Grid->SetFindText("\xD8\xB9\xD9\x84\xD9\x8A"); // علي
        EXPECT_EQ(m.Grid->CurRow(), 2);
        const QImage painted = Render(*m.Grid);
        const auto back = [&](Integer Row, Integer Col) {
            const TRect cell = m.Grid->GetCellRect(Row, Col);
            return PixelAt(painted, rtl ? cell.Left + 1 : cell.Right - 3, cell.Top + 1);
        };
        for (const Integer row : {2, 3}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(back(row, 0), prmGraphics::MixColor(m.Grid->GetCellColor(row, 0), 0x008000, 40));
            EXPECT_EQ(back(row, 1), m.Grid->GetCellColor(row, 1)) << "the amount holds no such text";
            EXPECT_EQ(back(row, 2), m.Grid->GetCellColor(row, 2)) << "a draw column is not marked";
            // The text is white on the mark: lighter than the mark, where
            // text in the cells' dark colour would be darker.
            const TRect text = prmGrids::InflatedRect(m.Grid->GetCellRect(row, 0), -3, -2);
            Integer light = 0, dark = 0;
            for (Integer y = text.Top; y < text.Bottom; ++y)
                for (Integer x = text.Left; x < text.Right; ++x) {
                    const TColor p = PixelAt(painted, x, y);
                    if ((p & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200) ++light;
                    if (((p >> 8) & 0xFF) < 150) ++dark;
                }
            EXPECT_GT(light, 10);
            EXPECT_EQ(dark, 0);
        }
        for (const Integer row : {0, 1})
            EXPECT_EQ(back(row, 0), m.Grid->GetCellColor(row, 0));
        // Escape clears the find text, and with it the marks.
        m.Grid->SetFindText({});
        EXPECT_EQ(PixelAt(Render(*m.Grid),
                          rtl ? m.Grid->GetCellRect(3, 0).Left + 1 : m.Grid->GetCellRect(3, 0).Right - 3,
                          m.Grid->GetCellRect(3, 0).Top + 1),
                  m.Grid->GetCellColor(3, 0));
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            m.Grid->SetFindText("\xD8\xB9\xD9\x84\xD9\x8A");
            m.Grid->SetCurCell(0, 1, false, false);
            EXPECT_TRUE(Render(*m.Grid).save(QDir(folder).filePath(rtl ? "grid-find-rtl.png" : "grid-find-ltr.png")));
        }
    }
}

// A cell's own font colour shows; a selected cell reads in the contrast of its back.
TEST(prmGridsPaint, ACellsFontColourShowsUnlessItIsSelected) {
    TMoneyGrid m = MakeMoneyGrid(false, "");
    m.Grid->SetActiveRow(1);
    m.Name->SetActiveFontColor(clRed);
    m.Grid->SetActiveRow(0);
    m.Name->SetActiveFontColor(clRed);
    m.Grid->Focus = true;
    m.Grid->SetCurCell(0, 0, false, false);
    const QImage painted = Render(*m.Grid);
    EXPECT_GT(RedPixels(painted, m.Grid->GetCellRect(1, 0)), 10);
    EXPECT_EQ(RedPixels(painted, m.Grid->GetCellRect(0, 0)), 0) << "the cursor cell is selected";
    EXPECT_EQ(RedPixels(painted, m.Grid->GetCellRect(2, 0)), 0);
}
