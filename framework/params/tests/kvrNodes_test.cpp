/*
 * Exercises the report cells through their common TkvrCell interface: what each kind answers to
 * the getters, how the setters convert into the stored value, and how cells sum, read column
 * totals and keep their texts. The conversion tests are tables of cases in which a maker builds a
 * fresh cell, sets it and hands it over for reading. The tests of totals build a design column
 * first, since total cells hold no amount of their own and read it from there. The last two tests
 * work with a node pool, where one scope decides where cells are created and another where the
 * bytes of their texts may go. Owners are declared before whatever depends on them, because cells,
 * rows and columns are passed around as raw pointers.
 */
#include "framework/params/kvrNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses the amount from decimal text, so an expected value such as 0.1235 is exact to the
// ten-thousandth and never passes through a double.
Currency Curr(const char* Text) {
    return rtl::StrToCurr(Text);
}

using TMake = std::function<std::unique_ptr<TkvrCell>()>;

// Returns a recipe rather than a cell: each call of the result creates a new T and runs Set on it.
// The case tables need this because their rows are copied from an initializer list, which a
// unique_ptr member would not allow.
template <typename T> TMake Holding(std::function<void(TkvrCell&)> Set) {
    // Set is captured by copy, since the parameter is gone by the time the maker runs.
    return [Set]() -> std::unique_ptr<TkvrCell> {
        std::unique_ptr<TkvrCell> cell = rtl::New<T>();
        Set(*cell);
        return cell;
    };
}

// A layout that makes total cells of one class, so that they read a column.
template <typename TCell> class TTotalLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;

protected:
    // The row is not used, so these layouts also work for a cell made without one, as TotalCell
    // does.
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow*) override { return rtl::New<TCell>(); }
};

// A design cell whose totals read 12.5 (report), 2.25 (page) and 7 (carried).
std::unique_ptr<TkvrDesignCell> TotalsColumn() {
    // AddToTotals is what supplies the page total of 2.25. SetTotal comes after it, so the report
    // total reads exactly 12.5 whatever the addition left there.
    auto column = rtl::New<TkvrDesignCell>();
    column->AddToTotals(Curr("2.25"));
    column->SetTotal(12.5);
    column->SetToPageTotal(7);
    return column;
}

// The caller owns the returned cell, and the layout that made it is destroyed on return. The cell
// goes on reading Column, so the column must outlive it; the tests declare the column first for
// that reason.
template <typename TCell> std::unique_ptr<TkvrCell> TotalCell(TkvrDesignCell* Column) {
    auto layout = rtl::New<TTotalLayout<TCell>>();
    return layout->NewCell(Column);
}

} // namespace

// Reads one cell of each case through all the getters listed in Case, so a row shows side by side
// how a single stored value looks in every type.
TEST(kvrNodes, GettersOfEveryKind) {
    struct Case {
        const char* Name;
        TMake Make;
        bool Boolean;
        // Parsed by Curr, so it carries four decimals at most: the double 2.71828 is expected as
        // 2.7183.
        const char* Amount;
        double Number; // AsDouble
        // Not always the same as Number: the text "12" gives 12 as a number but 0.5 (noon) as a
        // date, and a true Boolean gives 1 but 0.
        double Date;   // AsDateTime
        // The fraction is cut off towards zero: 45351.5 gives 45351 and -10.25 gives -10.
        Integer Whole;
        const char* Text;
        TVarType Type;
        // Emptiness depends on the kind. An empty text and a zero date-time are null, while a zero
        // integer, currency or Boolean is a value.
        bool IsNull;
        // Differs from Text where a zero is shown as blank: integer 0 has the text "0" and
        // date-time 0 the text "1899-12-30 00:00:00", yet both display nothing. Currency 0 still
        // displays "0".
        const char* Shown;
    };
    // Dates are days counted from 1899-12-30 with the time as a fraction, so 45351.5 is noon on
    // 2024-02-29. The time cell set to 1.5 keeps the whole day in its number and leaves it out of
    // its text. A true Boolean is 1 as a number but "-1" as text.
    const Case cases[] = {
        {"text of letters", Holding<TkvrTextReportCell>([](TkvrCell& c) { c.SetAsString("letters"); }), false, "0", 0,
         0, 0, "letters", varUString, false, "letters"},
        // A lone number reads as a date-time the way the settings read times: 12 o'clock.
        {"text of a number", Holding<TkvrTextReportCell>([](TkvrCell& c) { c.SetAsString("12"); }), true, "12", 12, 0.5,
         12, "12", varUString, false, "12"},
        {"empty text", Holding<TkvrTextReportCell>([](TkvrCell&) {}), false, "0", 0, 0, 0, "", varUString, true, ""},
        {"integer", Holding<TkvrIntegerReportCell>([](TkvrCell& c) { c.SetAsInteger(7); }), true, "7", 7, 7, 7, "7",
         varInteger, false, "7"},
        {"integer 0", Holding<TkvrIntegerReportCell>([](TkvrCell&) {}), false, "0", 0, 0, 0, "0", varInteger, false,
         ""},
        {"date-time", Holding<TkvrDateTimeReportCell>([](TkvrCell& c) { c.SetAsDateTime(45351.5); }), true, "45351.5",
         45351.5, 45351.5, 45351, "2024-02-29 12:00:00", varDate, false, "2024-02-29 12:00:00"},
        {"date-time 0", Holding<TkvrDateTimeReportCell>([](TkvrCell&) {}), false, "0", 0, 0, 0, "1899-12-30 00:00:00",
         varDate, true, ""},
        {"time", Holding<TkvrTimeReportCell>([](TkvrCell& c) { c.SetAsDouble(1.5); }), true, "1.5", 1.5, 1.5, 1,
         "12:00:00", varDate, false, "12:00:00"},
        {"currency", Holding<TkvrCurrencyReportCell>([](TkvrCell& c) { c.SetAsCurrency(Curr("-10.25")); }), true,
         "-10.25", -10.25, -10.25, -10, "-10.25", varCurrency, false, "-10.25"},
        {"currency 0", Holding<TkvrCurrencyReportCell>([](TkvrCell&) {}), false, "0", 0, 0, 0, "0", varCurrency, false,
         "0"},
        {"base currency reads 0", Holding<TkvrBaseCurrencyReportCell>([](TkvrCell& c) { c.SetAsInteger(5); }), false,
         "0", 0, 0, 0, "0", varCurrency, false, "0"},
        {"double", Holding<TkvrDoubleReportCell>([](TkvrCell& c) { c.SetAsDouble(2.71828); }), true, "2.7183", 2.71828,
         2.71828, 2, "2.71828", varDouble, false, "2.71828"},
        {"Boolean true", Holding<TkvrBooleanReportCell>([](TkvrCell& c) { c.SetAsBoolean(true); }), true, "1", 1, 0, 1,
         "-1", varBoolean, false, "-1"},
        {"Boolean false", Holding<TkvrBooleanReportCell>([](TkvrCell&) {}), false, "0", 0, 0, 0, "0", varBoolean, false,
         "0"},
    };
    for (const Case& c : cases) {
        // The checks below are the same lines for every row, so the name in the trace is what
        // tells which row failed.
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TkvrCell> cell = c.Make();
        EXPECT_EQ(cell->AsBoolean(), c.Boolean);
        EXPECT_EQ(cell->AsCurrency(), Curr(c.Amount));
        EXPECT_DOUBLE_EQ(cell->AsDouble(), c.Number);
        EXPECT_DOUBLE_EQ(cell->AsDateTime(), c.Date);
        EXPECT_EQ(cell->AsInteger(), c.Whole);
        EXPECT_EQ(cell->AsString(), c.Text);
        EXPECT_EQ(cell->AsVariant().VarType(), c.Type);
        EXPECT_EQ(cell->GetIsNull(), c.IsNull);
        EXPECT_EQ(cell->DisplayText(), c.Shown);
    }
}

// Reads each result back through AsString alone, so an expected text combines the conversion on
// setting with the way the kind writes its value: true becomes "-1" in a text or Boolean cell but
// "1" in an integer, currency or double cell.
TEST(kvrNodes, SettersConvertIntoTheStoredValue) {
    struct Case {
        const char* Name;
        TMake Make;
        // Owns its characters, because the row for a text from a date computes its expectation at
        // run time instead of using a literal.
        std::string Text; // AsString afterwards
    };
    // Holding cannot deduce its cell class from the arguments, so these helpers name it once per
    // kind.
    const auto text = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrTextReportCell>(Set); };
    const auto integer = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrIntegerReportCell>(Set); };
    const auto date = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrDateTimeReportCell>(Set); };
    const auto money = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrCurrencyReportCell>(Set); };
    const auto real = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrDoubleReportCell>(Set); };
    const auto flag = [](std::function<void(TkvrCell&)> Set) { return Holding<TkvrBooleanReportCell>(Set); };
    // Integers truncate (-3.9 gives -3) while currency rounds to four decimals (1.23456 gives
    // 1.2346). Text that cannot be read gives the kind's zero value without an exception: 0,
    // 1899-12-30 or false. The amount 1.75 as a date is one day and 18 hours after 1899-12-30. A
    // Boolean is true for any non-zero amount tried here, down to the smallest, 0.0001.
    const Case cases[] = {
        {"text from true", text([](TkvrCell& c) { c.SetAsBoolean(true); }), "-1"},
        {"text from false", text([](TkvrCell& c) { c.SetAsBoolean(false); }), "0"},
        {"text from an amount", text([](TkvrCell& c) { c.SetAsCurrency(Curr("10.5")); }), "10.5"},
        {"text from a double", text([](TkvrCell& c) { c.SetAsDouble(0.25); }), "0.25"},
        {"text from an integer", text([](TkvrCell& c) { c.SetAsInteger(-4); }), "-4"},
        {"text from a date", text([](TkvrCell& c) { c.SetAsDateTime(45351.5); }),
         rtl::DateTimeToStr(TDateTime(45351.5))},
        {"text from null", text([](TkvrCell& c) { c.SetAsVariant(rtl::Null()); }), ""},
        {"text from data", text([](TkvrCell& c) { c.SetAsData(5); }), "5"},
        {"integer from 2.5", integer([](TkvrCell& c) { c.SetAsCurrency(Curr("2.5")); }), "2"},
        {"integer from -2.5", integer([](TkvrCell& c) { c.SetAsCurrency(Curr("-2.5")); }), "-2"},
        {"integer from -3.9", integer([](TkvrCell& c) { c.SetAsDouble(-3.9); }), "-3"},
        {"integer from a date", integer([](TkvrCell& c) { c.SetAsDateTime(45351.75); }), "45351"},
        {"integer from text", integer([](TkvrCell& c) { c.SetAsString("42"); }), "42"},
        {"integer from letters", integer([](TkvrCell& c) { c.SetAsString("x"); }), "0"},
        {"integer from true", integer([](TkvrCell& c) { c.SetAsBoolean(true); }), "1"},
        {"integer from a variant", integer([](TkvrCell& c) { c.SetAsVariant(Variant("17")); }), "17"},
        {"date from text", date([](TkvrCell& c) { c.SetAsString("02/29/2024 12:00:00"); }), "2024-02-29 12:00:00"},
        {"date from letters", date([](TkvrCell& c) { c.SetAsString("garbage"); }), "1899-12-30 00:00:00"},
        {"date from an amount", date([](TkvrCell& c) { c.SetAsCurrency(Curr("1.75")); }), "1899-12-31 18:00:00"},
        {"date from true", date([](TkvrCell& c) { c.SetAsBoolean(true); }), "1899-12-31 00:00:00"},
        {"money from 1.23456", money([](TkvrCell& c) { c.SetAsDouble(1.23456); }), "1.2346"},
        {"money from a date", money([](TkvrCell& c) { c.SetAsDateTime(1.5); }), "1.5"},
        {"money from an integer", money([](TkvrCell& c) { c.SetAsInteger(3); }), "3"},
        {"money from text", money([](TkvrCell& c) { c.SetAsString("7.125"); }), "7.125"},
        {"money from letters", money([](TkvrCell& c) { c.SetAsString("abc"); }), "0"},
        {"money from true", money([](TkvrCell& c) { c.SetAsBoolean(true); }), "1"},
        {"money from a variant", money([](TkvrCell& c) { c.SetAsVariant(Variant(2.5)); }), "2.5"},
        {"double from text", real([](TkvrCell& c) { c.SetAsString("0.5"); }), "0.5"},
        {"double from an amount", real([](TkvrCell& c) { c.SetAsCurrency(Curr("1.25")); }), "1.25"},
        {"double from true", real([](TkvrCell& c) { c.SetAsBoolean(true); }), "1"},
        {"Boolean from True", flag([](TkvrCell& c) { c.SetAsString("True"); }), "-1"},
        {"Boolean from 0", flag([](TkvrCell& c) { c.SetAsString("0"); }), "0"},
        {"Boolean from letters", flag([](TkvrCell& c) { c.SetAsString("maybe"); }), "0"},
        {"Boolean from a tiny amount", flag([](TkvrCell& c) { c.SetAsCurrency(Currency::FromRaw(1)); }), "-1"},
        {"Boolean from 0.0", flag([](TkvrCell& c) { c.SetAsDouble(0); }), "0"},
        {"Boolean from a date", flag([](TkvrCell& c) { c.SetAsDateTime(2); }), "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Make()->AsString(), c.Text);
    }

    // Values beyond the Integer range are refused, not wrapped.
    auto wide = rtl::New<TkvrIntegerReportCell>();
    EXPECT_THROW(wide->SetAsDouble(3e10), ERangeError);
    // Three thousand million fits easily in a Currency, so the refusal comes from the Integer
    // range, whose top is 2147483647.
    EXPECT_THROW(wide->SetAsCurrency(Curr("3000000000")), ERangeError);
    // Starts at the largest Integer, so that adding 1 is the smallest sum that overflows.
    wide->SetAsInteger(2147483647);
    auto one = rtl::New<TkvrIntegerReportCell>();
    one->SetAsInteger(1);
    EXPECT_THROW(wide->SumCell(one.get()), ERangeError);
    // A refused sum leaves the cell as it was; the range check must come before the value is
    // stored.
    EXPECT_EQ(wide->AsInteger(), 2147483647);
}

// Data and currency cells keep the data number apart from the value, so setting one leaves the
// other alone. An integer cell has one number for both.
TEST(kvrNodes, DataSitsBesideTheValue) {
    auto data = rtl::New<TkvrDataReportCell>();
    data->SetAsString("label");
    data->SetAsData(9);
    EXPECT_EQ(data->AsString(), "label");
    EXPECT_EQ(data->AsData(), 9);

    auto money = rtl::New<TkvrCurrencyReportCell>();
    money->SetAsCurrency(Curr("4.5"));
    money->SetAsData(3);
    EXPECT_EQ(money->AsData(), 3);
    EXPECT_EQ(money->AsCurrency(), Curr("4.5"));

    auto integer = rtl::New<TkvrIntegerReportCell>();
    // Only the data is set, yet the value reads 6 as well. A change that gave integer cells
    // separate data would show up here.
    integer->SetAsData(6);
    EXPECT_EQ(integer->AsInteger(), 6);
    EXPECT_EQ(integer->AsData(), 6);
}

TEST(kvrNodes, TotalCellsReadTheirColumn) {
    std::unique_ptr<TkvrDesignCell> column = TotalsColumn();
    // All three cells share one column and differ only in which of its totals they read: 12.5,
    // 2.25 or 7.
    std::unique_ptr<TkvrCell> report = TotalCell<TkvrReportTotalCell>(column.get());
    std::unique_ptr<TkvrCell> page = TotalCell<TkvrPageTotalCell>(column.get());
    std::unique_ptr<TkvrCell> carried = TotalCell<TkvrToPageTotalCell>(column.get());
    EXPECT_EQ(report->AsCurrency(), Curr("12.5"));
    EXPECT_EQ(page->AsCurrency(), Curr("2.25"));
    EXPECT_EQ(carried->AsString(), "7");

    // Every setter is ignored; the cells follow the column.
    report->SetAsCurrency(Curr("1"));
    report->SetAsString("99");
    EXPECT_EQ(report->AsCurrency(), Curr("12.5"));
    // The cell was made before this change and still reads the new total, so the amount is fetched
    // on each read and not copied when the cell is created.
    column->SetTotal(0.12345);
    EXPECT_EQ(report->AsCurrency(), Curr("0.1235")); // to the nearest ten-thousandth
    EXPECT_EQ(report->AsInteger(), 0);

    // Without a column they read 0.
    auto loose = rtl::New<TkvrPageTotalCell>();
    EXPECT_EQ(loose->AsCurrency(), Currency());
    EXPECT_FALSE(loose->GetIsNull());
}

TEST(kvrNodes, SummingFollowsTheKind) {
    auto a = rtl::New<TkvrCurrencyReportCell>();
    auto b = rtl::New<TkvrCurrencyReportCell>();
    a->SetAsCurrency(Curr("4.75"));
    b->SetAsCurrency(Curr("10.25"));
    // The argument is added into the cell the method is called on: 4.75 + 10.25 = 15. The argument
    // keeps its value, and b is used again below.
    a->SumCell(b.get());
    EXPECT_EQ(a->AsCurrency(), Curr("15"));
    EXPECT_EQ(rtl::CurrToStrF(a->AsCurrency(), ffFixed, 2), "15.00");

    std::unique_ptr<TkvrDesignCell> column = TotalsColumn();
    std::unique_ptr<TkvrCell> page = TotalCell<TkvrPageTotalCell>(column.get());
    // A total cell ignores sums just as it ignores setters, so the page total stays 2.25 and is
    // not raised to 12.5.
    page->SumCell(b.get());
    EXPECT_EQ(page->AsCurrency(), Curr("2.25"));

    auto i = rtl::New<TkvrIntegerReportCell>();
    auto j = rtl::New<TkvrIntegerReportCell>();
    i->SetAsInteger(2);
    j->SetAsInteger(3);
    i->SumCell(j.get());
    EXPECT_EQ(i->AsInteger(), 5);

    auto x = rtl::New<TkvrDoubleReportCell>();
    x->SetAsDouble(0.5);
    // The kinds may differ: the double cell takes the currency cell's amount, 0.5 + 10.25 = 10.75.
    // These numbers are exact in binary, so plain equality is enough.
    x->SumCell(b.get());
    EXPECT_EQ(x->AsDouble(), 10.75);

    auto yes = rtl::New<TkvrBooleanReportCell>();
    auto no = rtl::New<TkvrBooleanReportCell>();
    yes->SetAsBoolean(true);
    // Boolean cells do not add up or combine with "or": false stays false after true is summed in.
    no->SumCell(yes.get());
    EXPECT_FALSE(no->AsBoolean());

    // Dates and data join as texts.
    auto label = rtl::New<TkvrDataReportCell>();
    auto other = rtl::New<TkvrDataReportCell>();
    label->SetAsString("x");
    other->SetAsString("y");
    // The text of the argument goes in front, joined by an en dash between spaces, so "x" summed
    // with "y" gives "y – x".
    label->SumCell(other.get());
    EXPECT_EQ(label->AsString(), "y \u2013 x");
    auto day = rtl::New<TkvrDateTimeReportCell>();
    auto noDay = rtl::New<TkvrDateTimeReportCell>();
    day->SetAsDateTime(45351.5);
    day->SumCell(noDay.get());
    EXPECT_EQ(day->AsDateTime(), 0); // the joined text reads as no date
}

// Runs each layout class through the whole path: groups create the layout, the layout creates a
// design column and a cell in a row, and Scale passes the cell to the column's totals.
TEST(kvrNodes, LayoutsMakeTheirCellsAndNumbersSum) {
    struct Case {
        TkvrLayoutClass LayoutClass;
        const char* CellClass;
        // Whether the kind adds its value to the column total on Scale. Cells of the other kinds
        // are still counted.
        bool Sums;
    };
    const Case cases[] = {
        {kvrClasses::LayoutClassOf<TkvrTextLayout>(), "TkvrTextReportCell", false},
        {kvrClasses::LayoutClassOf<TkvrDataLayout>(), "TkvrDataReportCell", false},
        {kvrClasses::LayoutClassOf<TkvrIntegerLayout>(), "TkvrIntegerReportCell", true},
        {kvrClasses::LayoutClassOf<TkvrCurrencyLayout>(), "TkvrCurrencyReportCell", true},
        {kvrClasses::LayoutClassOf<TkvrDoubleLayout>(), "TkvrDoubleReportCell", true},
        {kvrClasses::LayoutClassOf<TkvrDateTimeLayout>(), "TkvrDateTimeReportCell", false},
        {kvrClasses::LayoutClassOf<TkvrTimeLayout>(), "TkvrTimeReportCell", false},
        {kvrClasses::LayoutClassOf<TkvrBooleanLayout>(), "TkvrBooleanReportCell", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CellClass);
        // Groups, design rows and rows are new for each case, so totals start from nothing. Being
        // locals, they are destroyed in reverse order: the rows go first and the groups that made
        // the layout go last.
        auto groups = rtl::New<TkvrGroups>();
        // The callback is the only place where the cell gets its 3; nothing below sets it. Every
        // kind receives it, so a total of 0 means the kind is left out of the sum, not that the
        // cell was empty.
        TkvrLayout* layout = groups->CreateLayout(
            "G", c.LayoutClass, "F", [](TkvrCell* Cell) { Cell->SetAsInteger(3); }, "");
        auto designRows = rtl::New<TkvrDesignRows>();
        TkvrDesignCell* column = layout->CreateDesignCell(designRows->Add(), false);
        // Switched on for every kind, so that a total of 0 cannot be put down to the column having
        // totals turned off.
        column->SetAppendTotals(true);
        auto rows = rtl::New<TkvrRows>();
        TkvrCell* cell = layout->NewCell(column, rows->Add());
        EXPECT_EQ(cell->ClassName(), c.CellClass);
        cell->Scale();
        EXPECT_EQ(column->Total(), c.Sums ? 3 : 0);
        EXPECT_EQ(column->Count(), 1);
    }
}

TEST(kvrNodes, TextsOfCellsInAPoolAndOnTheHeapHoldWhatWasSet) {
    // A row of the pool with its cells, filled where the pool's values may be kept, and a cell of the heap.
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        // Nodes created while this scope is open belong to the pool. It closes with the block, and
        // the cell made further down without such a scope is on the heap.
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    TkvrRow* row = nullptr;
    std::vector<TkvrTextReportCell*> cells;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        row = rows->Add();
        for (int i = 0; i < 3; ++i)
            cells.push_back(row->Adopt(rtl::New<TkvrTextReportCell>()));
    }
    auto onHeap = rtl::New<TkvrTextReportCell>();
    const std::string arabic = "المنطقة الشرقية — فرع رقم ٤٢";
    const std::string longer = arabic + " / " + arabic + " / " + arabic;
    {
        // Concerns the bytes of texts, not the nodes: while it is open, cells of the pool may keep
        // their texts there.
        const kvrLists::TPoolBytesScope values(owner.Pool());
        cells[0]->SetAsString(arabic);
        cells[1]->SetAsString("");
        // The lowest amount a Currency can hold, -2^63 ten-thousandths. It has to survive being
        // written as text and parsed back, which a detour through a double would not allow.
        cells[2]->SetAsCurrency(Curr("-922337203685477.5808"));
        onHeap->SetAsString(arabic);
        EXPECT_EQ(cells[0]->AsString(), arabic);
        // Two different questions: IsNull is false for this cell, while GetIsNull is true because
        // its text is empty.
        EXPECT_TRUE(cells[1]->IsNull() == false && cells[1]->GetIsNull());
        EXPECT_EQ(cells[2]->AsCurrency(), Curr("-922337203685477.5808"));
        // Shorter in its own room, longer in more room; its own text given back to it.
        cells[0]->SetAsString("جدة");
        EXPECT_EQ(cells[0]->AsString(), "جدة");
        cells[0]->SetAsString(longer);
        EXPECT_EQ(cells[0]->AsString(), longer);
        // The text is copied into a string first, so the argument does not point into bytes the
        // setter may be rewriting. The size counts bytes, and longer begins with arabic, so the
        // cut gives exactly arabic.
        cells[0]->SetAsString(std::string(cells[0]->Text().substr(0, arabic.size())));
        EXPECT_EQ(cells[0]->AsString(), arabic);
    }
    // Outside the scope the texts go to the heap, and summing joins them.
    cells[1]->SetAsString("x");
    cells[1]->SumCell(cells[0]);
    EXPECT_EQ(cells[1]->AsString(), arabic + " \u2013 x");
    // The heap cell holds arabic, and the summed text already begins with it. The result is that
    // text alone, with arabic not repeated at the end.
    onHeap->SumCell(cells[1]);
    EXPECT_EQ(onHeap->AsString(), arabic + " \u2013 x");
    EXPECT_EQ(onHeap->AsVariant().AsString(), arabic + " \u2013 x");
    // Destroys the row and its cells, so the pointers in cells must not be used from here on. The
    // heap cell has to read the same afterwards, which shows its text does not rest on theirs.
    rows.reset();
    EXPECT_EQ(onHeap->Text(), arabic + " \u2013 x");
}

// The many cells of a report's pool that show the same short text point at
// one copy of it, which setting one of them again leaves alone; a longer text
// and a text of the heap keep bytes of their own. Once the pool's texts come
// mostly once each (a column of keys), new texts keep their own bytes again.
TEST(kvrNodes, CellsOfAPoolShowingTheSameShortTextShareOneCopy) {
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    // Opens the node scope only while creating. The first call adds a row and later calls find it
    // through Last, so all the cells sit in one row, which owns them.
    const auto newCell = [&] {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        TkvrRow* row = rows->Last() != nullptr ? rows->Last() : rows->Add();
        return row->Adopt(rtl::New<TkvrTextReportCell>());
    };
    const std::string name = "صنف رقم ٧٧ عبوة كبيرة";
    // Exactly at the limit for sharing, with longer one byte past it, so the two pin the limit
    // from both sides.
    const std::string longest(TkvrTextReportCell::LongestSharedText, 'z');
    const std::string longer = longest + "!";
    const kvrLists::TPoolBytesScope values(owner.Pool());
    TkvrTextReportCell* a = newCell();
    TkvrTextReportCell* b = newCell();
    a->SetAsString(name);
    // Passes a separate copy of the string, so equal addresses below come from the pool finding
    // the same text and not from the caller's buffer.
    b->SetAsString(std::string(name));
    EXPECT_EQ(a->Text().data(), b->Text().data());
    // Setting b must move it to another text and not write over the shared bytes, or a would
    // change too.
    b->SetAsString("x");
    EXPECT_EQ(a->AsString(), name);
    EXPECT_EQ(b->AsString(), "x");
    b->SetAsString(longest);
    a->SetAsString(longest);
    EXPECT_EQ(a->Text().data(), b->Text().data());
    a->SetAsString(longer);
    b->SetAsString(longer);
    EXPECT_NE(a->Text().data(), b->Text().data());
    EXPECT_EQ(a->AsString(), longer);
    auto onHeap = rtl::New<TkvrTextReportCell>();
    onHeap->SetAsString(name);
    b->SetAsString(name);
    // The heap cell does not join in the sharing even though the scope for pool bytes is open when
    // it is set.
    EXPECT_NE(onHeap->Text().data(), b->Text().data());
    EXPECT_EQ(a->Text().data() != b->Text().data(), true) << "a keeps its longer text";

    TkvrTextReportCell* key = newCell();
    // Ten thousand different keys, each set once, tip the pool towards texts that do not repeat.
    // One cell is enough, because it is the texts set that matter and not how many cells there
    // are.
    for (int i = 0; i < 10000; ++i)
        key->SetAsString("5000000" + std::to_string(i));
    TkvrTextReportCell* c = newCell();
    TkvrTextReportCell* d = newCell();
    c->SetAsString("new text");
    d->SetAsString("new text");
    // The same kind of short repeated text that shared one copy earlier now gets separate bytes,
    // and both cells still read correctly.
    EXPECT_NE(c->Text().data(), d->Text().data());
    EXPECT_EQ(d->AsString(), "new text");
    // The texts kept once before stay so.
    TkvrTextReportCell* e = newCell();
    // A text shared before the switch must still be found intact. Only its content is checked, not
    // whether the copy is shared.
    e->SetAsString(name);
    EXPECT_EQ(e->AsString(), name);
}
