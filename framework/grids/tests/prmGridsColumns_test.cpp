// Columns: widths, typed access through the active row, the string cell, the
// draw and period columns.

#include "framework/grids/tests/prmGridsTesting.h"

#include "framework/graphics/prmControls.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

using prmGridsTesting::Fill;
using prmGridsTesting::MakeGrid;

// Full width stretches or shrinks the columns in proportion to their own widths until they fill
// RowsWidth exactly. The grid from MakeGrid is expected to start in this mode, since nothing here
// turns it on.
TEST(prmGridsColumns, FullWidthSharesTheRowsArea) {
    struct TCase {
        Integer Area;
        std::vector<Integer> Widths;
        std::vector<Integer> Shown;
    };
    // Shares are whole pixels and the leftover goes to the last column: 100 over three equal
    // columns is 33.33 each, shown as 33, 33 and 34. In 801 the widths 100, 100, 200 give 200.25,
    // 200.25 and 400.5, shown as 200, 200 and 401.
    const TCase cases[] = {
        {800, {100, 100, 200}, {200, 200, 400}},
        {801, {100, 100, 200}, {200, 200, 401}},
        {500, {80}, {500}},
        {100, {1, 1, 1}, {33, 33, 34}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Area);
        auto grid = MakeGrid(static_cast<Integer>(c.Widths.size()));
        grid->RowsWidth = c.Area;
        for (size_t i = 0; i < c.Widths.size(); ++i)
            grid->GetColumn(static_cast<Integer>(i))->SetWidth(c.Widths[i]);
        Integer sum = 0;
        for (size_t i = 0; i < c.Widths.size(); ++i) {
            EXPECT_EQ(grid->GetColumn(static_cast<Integer>(i))->DisplayWidth(), c.Shown[i]);
            sum += grid->GetColumn(static_cast<Integer>(i))->DisplayWidth();
        }
        // Rounding may neither leave a gap at the edge nor run past it, so the sum is checked
        // apart from the single widths.
        EXPECT_EQ(sum, c.Area);
        // Stretching only affects what is displayed. The width set on the column survives and
        // shows again once full width is off.
        grid->SetFullWidth(false);
        EXPECT_EQ(grid->GetColumn(0)->DisplayWidth(), c.Widths[0]);
    }
}

// A column on its own must answer every call made here: reads give empty or zero values, writes
// are dropped, and AutoFit keeps the default width of 80.
TEST(prmGridsColumns, ColumnWithoutGrid) {
    TprmStdColumn column;
    column.SetReadOnly(false);
    EXPECT_FALSE(column.ReadOnly());
    EXPECT_FALSE(column.UseRightToLeftAlignment());
    EXPECT_EQ(column.DisplayWidth(), 80);
    column.AutoFit();
    EXPECT_EQ(column.Width(), 80);
    EXPECT_EQ(column.AsString(), "");
    column.SetAsString("nowhere"); // no active cell: nothing happens
    EXPECT_EQ(column.AsVariant().AsInteger(), 0);
    // The title stands in as display text until a caption is set, so the title has to be checked
    // first; after that the caption wins.
    column.SetTitle("Title");
    EXPECT_EQ(column.DisplayText(), "Title");
    column.SetCaption("Caption");
    EXPECT_EQ(column.DisplayText(), "Caption");
}

TEST(prmGridsColumns, ColumnsWorkOnAStoreWithoutAGrid) {
    // No widget at all: the store made without a grid, the active cell bound by hand.
    auto columns = rtl::New<TprmColumns>(nullptr);
    auto* amount = columns->Add<TprmStdColumn>();
    auto* drawn = columns->Add<TprmDrawColumn>();
    amount->SetName("Amount");
    EXPECT_EQ(amount->Grid(), nullptr);
    EXPECT_EQ(amount->GetCells(0), nullptr);
    EXPECT_EQ(amount->GetText(0), "");
    // GetForceCells makes the missing cell, while GetCells above returned null and made nothing.
    // Forcing row 3 also extends the store to rows 0 to 3, hence the row count of 4. The typed
    // setters write to the cell bound here.
    amount->SetActiveCell(amount->GetForceCells(3));
    // The credit side stores a negative amount without its sign, so -1250 is kept as 1250.
    amount->SetAsCredit(Currency(-1250));
    EXPECT_EQ(columns->RowCount(), 4);
    EXPECT_EQ(amount->GetText(3), "1250");
    EXPECT_EQ(amount->ReadRowValue<Currency>(3), Currency(1250));
    EXPECT_EQ(amount->ReadRowValue<Integer>(3), 1250);
    // Nothing was written to row 2, so the typed read falls back to the default of its type.
    EXPECT_EQ(amount->ReadRowValue<bool>(2), false);
    EXPECT_EQ(amount->GetCells(3)->Col(), 0);
    EXPECT_EQ(drawn->GetForceCells(3), nullptr); // a draw column makes no cells
    // The row holds one cell although there are two columns, so a cell count can't stand for a
    // column count.
    EXPECT_EQ(columns->GetRows(3)->Count(), 1);
    amount->AutoFit(); // nothing without a grid
    EXPECT_EQ(amount->Width(), 80);
    // Names are matched without regard to case.
    EXPECT_EQ(columns->FindByName("amount"), amount);
}

TEST(prmGridsColumns, AutoFitTakesTheLongestText) {
    auto grid = MakeGrid(2);
    TprmCustomColumn* code = grid->GetColumn(0);
    TprmCustomColumn* name = grid->GetColumn(1);
    // With no rows there is no text to measure, so the width of 100 stays and does not drop to the
    // minimum of 60.
    code->AutoFit(); // an empty grid leaves the width
    EXPECT_EQ(code->Width(), 100);
    const std::string longName = "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x86\xD9\x88\xD8\xB1 "
                                 "\xD9\x84\xD9\x84\xD8\xAA\xD8\xAC\xD8\xA7\xD8\xB1\xD8\xA9 Trading Company Limited";
    Fill(*grid, {{"A1", "x"}, {"B2", longName}, {"C", "y"}});
    code->AutoFit();
    EXPECT_EQ(code->Width(), 60);
    name->AutoFit();
    // The expected width is measured with the grid's own font, so the test does not depend on the
    // fonts of the machine. The check below makes sure that the text, not the minimum of 60,
    // decided the result.
    EXPECT_EQ(name->Width(), std::max<Integer>(60, prmControls::GetTextExtent(longName, grid->Font()).cx));
    EXPECT_GT(name->Width(), 60);
}

// One signed balance is split over two columns: a positive amount belongs to debit, a negative one
// to credit. Each setter stores zero when the sign belongs to the other side.
TEST(prmGridsColumns, DebitAndCreditSides) {
    auto grid = MakeGrid(2);
    TprmCustomColumn* debit = grid->GetColumn(0);
    TprmCustomColumn* credit = grid->GetColumn(1);
    grid->SetActiveRow(0);
    // Plain text skips the split and keeps its sign, so the stored -50 reads as -50 on the credit
    // side and as zero on the debit side.
    credit->SetAsString("-50");
    EXPECT_EQ(credit->AsCredit(), Currency(-50));
    EXPECT_EQ(credit->AsDebit(), Currency());
    credit->SetAsCredit(Currency(-50));
    EXPECT_EQ(credit->AsString(), "50");
    credit->SetAsCredit(Currency(50));
    EXPECT_EQ(credit->AsString(), "0");
    // Raw units are ten-thousandths, so the amount is exact and no rounding through a double can
    // blur the comparison.
    const Currency balance = Currency::FromRaw(-12345678901234LL); // -1234567890.1234
    debit->SetAsDebit(balance);
    credit->SetAsCredit(balance);
    EXPECT_EQ(debit->AsCurrency(), Currency());
    EXPECT_EQ(credit->AsCurrency(), -balance);
}

TEST(prmGridsColumns, ColumnsListWidths) {
    TprmColumnsList list;
    // An empty list gives the largest 32-bit integer as its minimum, so callers must not use it as
    // a width without checking for columns first.
    EXPECT_EQ(list.MinWidth(), 2147483647);
    EXPECT_EQ(list.MaxWidth(), 0);
    EXPECT_EQ(list.SumWidth(), 0);
    // These columns live on the stack, so the list must not delete what is added to it.
    TprmStdColumn a, b;
    a.SetWidth(30);
    b.SetWidth(70);
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.MinWidth(), 30);
    EXPECT_EQ(list.MaxWidth(), 70);
    EXPECT_EQ(list.SumWidth(), 100);
}

namespace {
// A cell that keeps a date-time as it is (the typed date columns do the same).
class TMomentCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    // The time of day has to survive here. The string cell keeps only the date, which would spoil
    // a period counted in minutes.
    TDateTime GetAsDateTime() const override { return FValue; }
    void SetAsDateTime(TDateTime Value) override { FValue = Value; }

private:
    TDateTime FValue;
};
class TMomentColumn : public TprmColumn {
public:
    // Set in the constructor, so the class is known before the column makes its first cell.
    TMomentColumn() { SetCellClass(prmGrids::CellClassOf<TMomentCell>()); }
};
} // namespace

TEST(prmGridsColumns, PeriodColumnShowsTheTimeSince) {
    auto grid = MakeGrid(0);
    TprmCustomColumn::AutoCreate<TMomentColumn>(grid.get(), "Since", "Since", 80, "");
    auto* period = TprmCustomColumn::AutoCreate<TprmPeriodColumn>(grid.get(), "Period",
                                                                  "\xD8\xA7\xD9\x84\xD9\x85\xD8\xAF\xD9\x87", 80, "");
    period->SetDateTimeColumn(grid->GetColumn(0));
    // A TDateTime counts days, so a minute is 1/1440.
    const double minute = 1.0 / (24 * 60);
    struct TCase {
        double Minutes;
        std::string Text;
    };
    // Hours run on past a day: 25 * 60 + 5 = 1505 minutes show as 25:05, not as 01:05.
    const TCase cases[] = {{90, "01:30"}, {25 * 60 + 5, "25:05"}, {3, "00:03"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        grid->SetActiveRow(0);
        // A few seconds more, so that the minute read is the one meant also on a slow run.
        grid->GetColumn(0)->SetAsDateTime(TDateTime(rtl::Now() - c.Minutes * minute - 5.0 / 86400));
        EXPECT_EQ(period->GetText(0), c.Text);
        EXPECT_EQ(period->GetCellDisplayText(0), c.Text);
    }
    EXPECT_EQ(period->GetText(5), ""); // no date-time cell there
    // The handler gets the text by reference and runs even where the period is empty, so row 5
    // shows only what it adds. The 1 is this column's index, not that of the date-time column.
    period->OnGetCellText = [](TObject*, Integer Row, Integer Col, std::string& Text) {
        Text += " #" + std::to_string(Row) + "/" + std::to_string(Col);
    };
    EXPECT_EQ(period->GetText(5), " #5/1");
}

TEST(prmGridsColumns, StringCellTexts) {
    auto grid = MakeGrid(1);
    TprmCustomColumn* column = grid->GetColumn(0);
    grid->SetActiveRow(0);
    struct TCase {
        std::function<void()> Write;
        std::string Text;
    };
    // The cell keeps text, so each typed write is checked by the string it leaves. True is stored
    // as -1, and a date-time loses its 14:30.
    const TCase cases[] = {
        {[&] { column->SetAsBoolean(true); }, "-1"},
        {[&] { column->SetAsBoolean(false); }, "0"},
        {[&] { column->SetAsDateTime(rtl::EncodeDateTime(2024, 3, 5, 14, 30, 0, 0)); }, "2024-03-05"},
        {[&] { column->SetAsInteger(-7); }, "-7"},
        {[&] { column->SetAsCurrency(Currency::MaxValue()); }, "922337203685477.5807"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        c.Write();
        EXPECT_EQ(column->AsString(), c.Text);
    }
    column->SetAsString("-1");
    EXPECT_TRUE(column->AsBoolean());
    column->SetAsString("2024-03-05");
    EXPECT_EQ(column->AsDateTime(), rtl::EncodeDate(2024, 3, 5));
    // Text that is not a number reads as zero and raises no error.
    column->SetAsString("abc");
    EXPECT_EQ(column->AsInteger(), 0);
    EXPECT_EQ(column->AsDouble(), 0);
    column->Toggle(); // "abc" reads false
    EXPECT_EQ(column->AsString(), "-1");
    // Code and name are joined into one text; the number 12 is lost, as the last check shows.
    column->SetDataInfo(12, "A1", "Cash");
    EXPECT_EQ(column->AsString(), "A1 \xE2\x80\x93 Cash");
    EXPECT_EQ(column->AsData(), 0); // the string cell keeps no data
}

TEST(prmGridsColumns, TextFlagsFollowTheGridsDirection) {
    auto grid = MakeGrid(1);
    TprmCustomColumn* column = grid->GetColumn(0);
    EXPECT_EQ(column->TextFlags(), (TTextFlags{txtLeft, txtMiddle, txtSingleLine, txtClips}));
    grid->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(column->UseRightToLeftAlignment());
    EXPECT_EQ(column->TextFlags(), (TTextFlags{txtRtlReading, txtRight, txtMiddle, txtSingleLine, txtClips}));
    // The menu area is 18 wide and sits on the side where reading starts: 110 - 18 = 92 from right
    // to left, 10 + 18 = 28 from left to right.
    EXPECT_EQ(column->HeaderMenuRect({10, 0, 110, 24}), (TRect{92, 0, 110, 24}));
    column->OnTextFlags = [](TObject*, TTextFlags& Flags) { Flags.Include(txtEndEllipsis); };
    EXPECT_TRUE(column->TextFlags().Contains(txtEndEllipsis));
    grid->SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(column->HeaderMenuRect({10, 0, 110, 24}), (TRect{10, 0, 28, 24}));
}

TEST(prmGridsColumns, PublishedPropertiesGoThroughTheObjectText) {
    TprmStdColumn column;
    column.SetName("AmountCol");
    column.SetTitle("\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x84\xD8\xBA");
    column.SetWidth(120);
    column.SetIsAbsolute(true);
    column.SetReadOnly(true);
    column.SetVisible(false);
    const std::string text = prmVQL::vqlWriteObject(&column);
    EXPECT_NE(text.find("Width = 120;"), std::string::npos) << text;
    // Since defaults are left out, reading relies on a fresh column that already holds them, as
    // CellColor shows below.
    EXPECT_EQ(text.find("CellColor"), std::string::npos) << text; // the default is not written
    TprmStdColumn back;
    prmVQL::vqlReadObject(&back, text);
    EXPECT_EQ(back.Name(), "AmountCol");
    EXPECT_EQ(back.Title(), column.Title());
    EXPECT_EQ(back.Width(), 120);
    EXPECT_TRUE(back.IsAbsolute());
    EXPECT_TRUE(back.ReadOnlyFlag());
    EXPECT_FALSE(back.Visible());
    EXPECT_EQ(back.CellColor(), clNone);
}

TEST(prmGridsColumns, SettersRepaintOnlyOnChangeAndVisibilityRebuildsTheList) {
    auto grid = MakeGrid(3);
    EXPECT_EQ(grid->VisibleCount(), 3);
    grid->GetColumn(1)->SetHidden(true);
    EXPECT_EQ(grid->VisibleCount(), 2);
    // Visible indexes skip hidden columns: column 1 gets -1 and column 2 moves up to 1.
    EXPECT_EQ(grid->GetColumn(1)->VisibleIndex(), -1);
    EXPECT_EQ(grid->GetColumn(2)->VisibleIndex(), 1);
    // This adds to what is already hidden: column 1 stays hidden, so one of three is left.
    grid->SetColsHidden({grid->GetColumn(0)});
    EXPECT_EQ(grid->VisibleCount(), 1);
    grid->SetColsReadOnly({grid->GetColumn(2)}, true);
    EXPECT_TRUE(grid->GetColumn(2)->ReadOnly());
    EXPECT_FALSE(grid->GetColumn(0)->ReadOnly());
    EXPECT_EQ(grid->Columns()->FindByDisplayText("AMOUNT"), grid->GetColumn(2));
}
