/*
 * Checks how report columns turn values into text, how design cells scale and total them, and how
 * result cells and rows hold their data in memory. The display tests build a layout with one
 * design cell, set options in its info and read the text of cells made from it. The memory tests
 * fill rows both in a node pool and on the heap, then move, change and free cells to see that
 * nothing spills into a neighbour or stays behind. Pool scopes choose where an object is made, and
 * the pool's owner is declared before the rows so that it outlives them.
 */
#include "framework/reports/pmrNodes.h"

#include "framework/params/kvrLists.h"
#include "framework/params/kvrNodes.h"

#include "testing/kvScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A layout and a design cell of it, outside any report.
template <typename L> struct TColumn {
    // Declared before Design, so it is destroyed after it: the design cell holds a plain pointer
    // to this layout to the end.
    std::unique_ptr<L> Layout = rtl::New<L>();
    std::unique_ptr<TpmrDesignCell> Design = rtl::New<TpmrDesignCell>();
    TColumn() { Design->SetLayout(Layout.get()); }
    TpmrDesignCellInfo& Info() { return Design->Info(); }
    // The cell stays tied to the design cell. Options changed in Info afterwards show in the
    // cell's next DisplayText, which several tests rely on.
    std::unique_ptr<TkvrCell> Cell() { return Layout->NewCell(Design.get()); }
    std::unique_ptr<TkvrCell> Text(const std::string& Value) {
        auto cell = Cell();
        cell->SetAsString(Value);
        return cell;
    }
};

// Restores the process-wide debit and credit words.
struct TBalanceWords {
    // Copied when the guard is made, so declare it before changing the words; the destructor puts
    // them back however the test ends.
    std::string Debit = prmUtils::CustomDebit;
    std::string Credit = prmUtils::CustomCredit;
    ~TBalanceWords() {
        prmUtils::CustomDebit = Debit;
        prmUtils::CustomCredit = Credit;
    }
};

} // namespace

TEST(pmrNodes, FormatChoosesOrFillsTheText) {
    struct Case {
        const char* Format;
        const char* Text;
        bool AddTitle;
        const char* Shown;
    };
    // Three parts in brackets are a text to look for, the text if found and the text if not.
    // Unpaid matches Paid, so the search looks inside the value and ignores case. Each # takes the
    // value: 1 gives "1 items" and 5 in "#/#" gives "5/5". A format without # replaces the value,
    // an empty value stays empty even under "Total: #", and two parts in brackets are plain text.
    const Case cases[] = {
        {"[Paid,Yes,No]", "Paid", false, "Yes"},
        {"[Paid,Yes,No]", "Unpaid", false, "Yes"},
        {"[Paid,Yes,No]", "Open", false, "No"},
        {"[1,# items,none]", "1", false, "1 items"},
        {"[1,# items,none]", "2", false, "none"},
        {"Total: #", "", false, ""},
        {"Total: #", "12", false, "Total: 12"},
        {"#/#", "5", false, "5/5"},
        {"fixed", "5", false, "fixed"},
        {"[a,b]", "x", false, "[a,b]"},
        {"", "Riyadh \u2013 Olaya", true, "Branch Riyadh \u2013 Olaya"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " / " + c.Text);
        TColumn<TpmrTextLayout> column;
        column.Info().Format = c.Format;
        column.Info().AddTitle = c.AddTitle;
        // Set in every case, yet shown in the last alone, where AddTitle is on.
        column.Info().Title = "Branch";
        EXPECT_EQ(column.Text(c.Text)->DisplayText(), c.Shown);
    }
}

TEST(pmrNodes, TextFormulaPlaceholdersCoalesceAndJoin) {
    TpmrTextFormula formula;
    TpmrSysTextLayout layout;
    // Placeholders count from 1, so item n holds the text v followed by n. Ten items bring in a
    // number of two digits.
    for (Integer n = 1; n <= 10; ++n)
        static_cast<TpmrDesignCell*>(formula.RegisterItem(&layout))->Info().Text = "v" + std::to_string(n);
    struct Case {
        const char* FormatText;
        bool Coalesce;
        const char* Result;
    };
    // Placeholders are filled in the order the format names them, not the order of the items. With
    // an empty format, coalescing yields a single item's text, v1, instead of all ten.
    const Case cases[] = {
        {"##1|##10", false, "v1|v10"},
        {"##10-##2-##1", false, "v10-v2-v1"},
        {"", true, "v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FormatText);
        formula.SetFormatText(c.FormatText);
        formula.SetUseCoalesce(c.Coalesce);
        EXPECT_EQ(formula.Calc(), c.Result);
    }
    formula.SetUseCoalesce(false);
    // The last case left the format text empty. Without coalescing the items are then joined by
    // carriage returns, in the order they were registered.
    EXPECT_EQ(formula.Calc(), "v1\rv2\rv3\rv4\rv5\rv6\rv7\rv8\rv9\rv10");
    // The index counts from 0 while the placeholder counts from 1. Seven bytes are compared: "##1
    // " takes four and the en dash three in UTF-8.
    EXPECT_EQ(formula.GetTitels(0).substr(0, 7), "##1 \u2013");
    // Ten items end at index 9, so 10 is one past the end and gives an empty title rather than an
    // error.
    EXPECT_EQ(formula.GetTitels(10), "");
}

TEST(pmrNodes, JsonLayoutAndJsonCellFormatDifferently) {
    struct Case {
        const char* Text;
        bool SingleLine;
        bool ValuesOnly;
        const char* Field;
        const char* Layout;
        const char* Cell;
    };
    const char* pairs = R"({"a":"1","b":2})";
    // The two routes agree on pairs with keys and on a named field. With values alone, the layout
    // puts a space between them on one line or several, while the cell uses a carriage return or a
    // comma. The layout returns an array as it stands and turns text that isn't JSON into nothing;
    // the cell flattens the array to [x,k:1] and keeps the other text.
    const Case cases[] = {
        {pairs, false, false, "", "a: 1\rb: 2", "a: 1\rb: 2"},
        {pairs, true, false, "", "a: 1, b: 2", "a: 1, b: 2"},
        {pairs, false, true, "", "1 2", "1\r2"},
        {pairs, true, true, "", "1 2", "1, 2"},
        {pairs, false, false, "b", "2", "2"},
        {R"(["x",{"k":1}])", false, false, "", R"(["x",{"k":1}])", "[x,k:1]"},
        {"not json", false, false, "", "", "not json"},
        {"", false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TColumn<TpmrJsonLayout> column;
        column.Info().JsonSingleLine = c.SingleLine;
        column.Info().JsonValues = c.ValuesOnly;
        column.Info().FieldName = c.Field;
        EXPECT_EQ(TpmrJsonLayout::ProcessJsonString(column.Design.get(), c.Text), c.Layout);
        EXPECT_EQ(column.Text(c.Text)->AsString(), c.Cell);
    }
}

TEST(pmrNodes, CodeAndNameShowTheAskedPart) {
    struct Case {
        const char* Text;
        bool Code;
        bool Name;
        const char* Shown;
    };
    // The en dash with its spaces parts code from name. The code shows only if asked for; the name
    // shows unless the code alone is wanted. A text without the dash counts as a name, so asking
    // for its code alone gives an empty text.
    const Case cases[] = {
        {"C01 \u2013 Cash", false, false, "Cash"},
        {"C01 \u2013 Cash", true, false, "C01"},
        {"C01 \u2013 Cash", true, true, "C01 \u2013 Cash"},
        {"C01 \u2013 Cash", false, true, "Cash"},
        {"Cash", true, false, ""},
        {"Cash", false, false, "Cash"},
        {"Cash", true, true, "Cash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + (c.Code ? " code" : "") + (c.Name ? " name" : ""));
        TColumn<TpmrCodeNameLayout> column;
        column.Info().ShowCodePart = c.Code;
        column.Info().ShowNamePart = c.Name;
        EXPECT_EQ(column.Text(c.Text)->DisplayText(), c.Shown);
    }
}

TEST(pmrNodes, PercentIsAFractionForIntegersAndAPercentageForAmounts) {
    auto reference = rtl::New<TkvrReference>();
    // The total is what the percentage is taken of: 25 of 100 shows as 0.25 in the integer column
    // and as 25 in the amount column.
    reference->SetTotal(Currency(100));
    TColumn<TpmrIntegerLayout> integers;
    integers.Info().IsPercent = true;
    integers.Design->SetReference(reference.get());
    auto quarter = integers.Cell();
    quarter->SetAsInteger(25);
    EXPECT_EQ(quarter->DisplayText(), "0.25");

    TColumn<TpmrCurrencyLayout> amounts;
    amounts.Info().IsPercent = true;
    amounts.Design->SetReference(reference.get());
    auto percent = amounts.Cell();
    percent->SetAsCurrency(Currency(25));
    // A plain column formats the same 25, so the comparison holds whatever currency format is in
    // force.
    TColumn<TpmrCurrencyLayout> plain;
    auto twentyFive = plain.Cell();
    twentyFive->SetAsCurrency(Currency(25));
    EXPECT_EQ(percent->DisplayText(), twentyFive->DisplayText());

    // The cell reads the total when it is displayed, so the same cell now meets a zero total. It
    // shows 0 instead of dividing by it.
    reference->SetTotal(Currency());
    EXPECT_EQ(quarter->DisplayText(), "0");
    // A cell never given a value stays empty; the percentage doesn't turn it into 0.
    auto zero = integers.Cell();
    EXPECT_EQ(zero->DisplayText(), "");
}

TEST(pmrNodes, BalanceFormPutsTheCreditWordBeforeZero) {
    TBalanceWords words;
    prmUtils::CustomDebit = "DR";
    prmUtils::CustomCredit = "CR";
    TColumn<TpmrCurrencyLayout> column;
    column.Info().BalanceForm = true;
    column.Info().CurrencyFormat = cfFigure;
    auto cell = column.Cell();
    // The cell has no value yet and already carries the credit word, so zero falls on the credit
    // side; only an amount above zero gets the debit word.
    EXPECT_EQ(cell->DisplayText().substr(0, 3), "CR ");
    cell->SetAsCurrency(Currency(5));
    EXPECT_EQ(cell->DisplayText().substr(0, 3), "DR ");
    cell->SetAsCurrency(Currency(-5));
    EXPECT_EQ(cell->DisplayText().substr(0, 3), "CR ");
    // The words belong to the figure format. Under the default format the same cell with the same
    // -5 drops its word.
    column.Info().CurrencyFormat = cfDefault;
    EXPECT_NE(cell->DisplayText().substr(0, 3), "CR ");
}

TEST(pmrNodes, CellsCompareByTheirKind) {
    TColumn<TpmrTextLayout> texts;
    struct Case {
        const char* A;
        const char* B;
        Integer Sign;
    };
    // Two numbers compare by value, so 9 comes before 10 although its first character is greater.
    // A text comes before a number, as abc against 10 shows. Two texts compare by character code
    // with case kept, which puts B before a.
    const Case cases[] = {
        {"9", "10", -1}, {"10", "9", 1}, {"abc", "10", -1}, {"abc", "abd", -1}, {"B", "a", -1}, {"x", "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
        const Integer result = texts.Text(c.A)->Compare(texts.Text(c.B).get());
        // Reduces the result to -1, 0 or 1, since a comparison promises its sign and not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.Sign);
    }
    TColumn<TpmrDataLayout> data;
    auto first = data.Text("same");
    auto second = data.Text("same");
    // The texts are equal, so the order must come from the data values: 2 before 7.
    first->SetAsData(2);
    second->SetAsData(7);
    EXPECT_LT(first->Compare(second.get()), 0);
}

TEST(pmrNodes, ScaleCellAdjustsThenCountsAndDescaleTakesBackWhatWasCounted) {
    struct Case {
        const char* Round;
        bool Absolute;
        bool Inverse;
        double Value;
        double Scaled;
    };
    // A plus rounds up to the next multiple and a minus down: with a step of 0.5, 1.2 becomes 1.5
    // or 1.0. Without a sign it goes to the nearest, 1.0, which is 0.2 away against 0.3. The
    // absolute value is taken before the inverse: -5 becomes 5, then -5 again; the other order
    // would end at 5.
    const Case cases[] = {
        {"+0.5", false, false, 1.2, 1.5}, {"-0.5", false, false, 1.2, 1.0}, {"0.5", false, false, 1.2, 1.0},
        {"", true, false, -5, 5},         {"", true, true, -5, -5},         {"", false, true, 3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Round) + " " + std::to_string(c.Value));
        TColumn<TpmrDoubleLayout> column;
        column.Info().RoundText = c.Round;
        column.Info().IsAbsolute = c.Absolute;
        column.Info().IsInverse = c.Inverse;
        column.Design->SetAppendTotals(true);
        // Both limits lie outside all the scaled values, so an ordinary minimum and maximum would
        // keep -100 and 100.
        column.Design->SetMinValue(-100);
        column.Design->SetMaxValue(100);
        auto cell = column.Cell();
        cell->SetAsDouble(c.Value);
        // Writes the adjusted value back into the cell and counts that one, so the total matches
        // what the report shows.
        column.Design->ScaleCell(cell.get());
        EXPECT_DOUBLE_EQ(cell->AsDouble(), c.Scaled);
        EXPECT_DOUBLE_EQ(column.Design->Total(), c.Scaled);
        // The first counted value sets the range, whatever it held before.
        EXPECT_DOUBLE_EQ(column.Design->MinValue(), c.Scaled);
        EXPECT_DOUBLE_EQ(column.Design->MaxValue(), c.Scaled);
        // Takes off the cell's present value without adjusting it again. In the last case the
        // total is -3; a second inversion would take off 3 and leave -6 instead of 0.
        column.Design->DescaleCell(cell.get());
        EXPECT_DOUBLE_EQ(column.Design->Total(), 0);
        EXPECT_DOUBLE_EQ(cell->AsDouble(), c.Scaled);
        EXPECT_EQ(column.Design->Count(), 0);
    }
}

TEST(pmrNodes, MoneyColumnsSumExactly) {
    TColumn<TpmrMoneyLayout> column;
    column.Design->SetAppendTotals(true);
    for (int i = 0; i < 10; ++i) {
        auto cell = column.Cell();
        // An amount has four decimals, so raw 1000 is 0.1. Ten such steps added as doubles end
        // just below 1, while the raw sum is exactly 10000.
        cell->SetAsCurrency(Currency::FromRaw(1000)); // 0.1
        column.Design->ScaleCell(cell.get());
    }
    EXPECT_EQ(column.Design->TotalCurrency(), Currency(1));
}

TEST(pmrNodes, SystemLayoutsAreNamedAfterTheirClass) {
    // A layout's name is its class name without the Tpmr prefix, while SystemNodes, checked below,
    // lists the classes with it.
    const std::pair<TkvrLayoutClass, const char*> cases[] = {
        {kvrClasses::LayoutClassOf<TpmrSysCurrentDateLayout>(), "SysCurrentDateLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysTextLayout>(), "SysTextLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysDetailNumberLayout>(), "SysDetailNumberLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysItemNumberLayout>(), "SysItemNumberLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysEmptyLayout>(), "SysEmptyLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysImageLayout>(), "SysImageLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysFormulaLayout>(), "SysFormulaLayout"},
        {kvrClasses::LayoutClassOf<TpmrSysTextFormulaLayout>(), "SysTextFormulaLayout"},
    };
    for (const auto& [make, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(make()->Name(), name);
    }
    // An assertion that stops the test, because front and back may not be called on an empty list.
    ASSERT_EQ(pmrNodes::SystemNodes().size(), 8u);
    EXPECT_EQ(pmrNodes::SystemNodes().front().first, "TpmrSysCurrentDateLayout");
    EXPECT_EQ(pmrNodes::SystemNodes().back().first, "TpmrSysTextFormulaLayout");
}

TEST(pmrNodes, PlainDisplays) {
    TColumn<TpmrBooleanLayout> flags;
    auto flag = flags.Cell();
    flag->SetAsBoolean(true);
    EXPECT_EQ(flag->DisplayText(), "True");
    // Set after the cell was made and its value given: the word is looked up at display time.
    flags.Info().TrueText = "نعم";
    EXPECT_EQ(flag->DisplayText(), "نعم");

    TColumn<TpmrSysEmptyLayout> empty;
    EXPECT_EQ(empty.Cell()->DisplayText(), "");

    TColumn<TpmrSysTextLayout> text;
    // The text comes from the design cell; the cell itself is given no value.
    text.Info().Text = "Signature";
    EXPECT_EQ(text.Cell()->DisplayText(), "Signature");

    TColumn<TpmrDateTimeLayout> dates;
    auto date = dates.Cell();
    // The day is 19, which can't be a month, so swapping day and month would show in either
    // format.
    date->SetAsDateTime(rtl::EncodeDate(2026, 12, 19));
    EXPECT_EQ(date->DisplayText(), "2026-12-19");
    dates.Info().DateFormat = "dd/mm/yyyy";
    EXPECT_EQ(date->DisplayText(), "19/12/2026");

    // Made without a layout or design cell. It holds the 9 but shows nothing.
    auto total = rtl::New<TpmrCurrencyTotalCell>();
    total->SetAsCurrency(Currency(9));
    EXPECT_EQ(total->DisplayText(), "");
}

// A fraction shows as an amount where an amount holds it (an amount's plain
// text keeps "."), else as the general float text (15 significant digits,
// exponent form from 16 whole digits on, the process's decimal separator),
// whatever its magnitude; a whole part past the 32-bit range raises nothing.
TEST(pmrNodes, AFractionShowsWhateverItsMagnitude) {
    constexpr double max = std::numeric_limits<double>::max();
    struct Case {
        double Value;
        const char* Latin;
        const char* Arabic; // under an Arabic locale's separators (U+066B, U+066C)
    };
    // An amount is a 64-bit count of ten-thousandths, so it ends at 922337203685477.5807.
    // 922337203685477 still fits; 922337203685478 doesn't and goes through the float text, which
    // has the same 15 digits. 1e-9 is less than one ten-thousandth and shows as 0. 1e15 has 16
    // whole digits and takes the exponent form. The Arabic separator appears only where the float
    // text has a fraction, as in -1.5E16; -2.5 is an amount and keeps its point.
    const Case cases[] = {
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1e-9, "0", "0"},
        {std::numeric_limits<double>::min(), "0", "0"},
        {0.1, "0.1", "0.1"},
        {-2.5, "-2.5", "-2.5"},
        {123456789.123, "123456789.123", "123456789.123"},
        {1e12, "1000000000000", "1000000000000"},
        {-1e12, "-1000000000000", "-1000000000000"},
        {2147483648.5, "2147483648.5", "2147483648.5"},
        {922337203685477.0, "922337203685477", "922337203685477"},
        {922337203685478.0, "922337203685478", "922337203685478"},
        {-922337203685478.0, "-922337203685478", "-922337203685478"},
        {1e15, "1E15", "1E15"},
        {1e16, "1E16", "1E16"},
        {-1.5e16, "-1.5E16", "-1\u066B5E16"},
        {1e300, "1E300", "1E300"},
        {max, "1.79769313486232E308", "1\u066B79769313486232E308"},
        {-max, "-1.79769313486232E308", "-1\u066B79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
    };
    // The program's separators in either language, and an Arabic locale's.
    TFormatSettings program = rtl::FormatSettings();
    // Both separators are fixed here, so the expected texts don't depend on the locale of the
    // machine that runs the test.
    program.DecimalSeparator = ".";
    program.ThousandSeparator = ",";
    TFormatSettings arabic = program;
    arabic.DecimalSeparator = "\u066B";
    arabic.ThousandSeparator = "\u066C";
    TColumn<TpmrDoubleLayout> column;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Latin);
        auto cell = column.Cell();
        cell->SetAsDouble(c.Value);
        {
            // The inner block ends this scope before the Arabic one begins, so the two settings
            // never overlap.
            const kvtest::ScopedFormatSettings scoped(program);
            EXPECT_EQ(cell->DisplayText(), c.Latin);
        }
        const kvtest::ScopedFormatSettings scoped(arabic);
        EXPECT_EQ(cell->DisplayText(), c.Arabic);
    }

    // A percentage and the balance form's words take the value past the range too.
    auto reference = rtl::New<TkvrReference>();
    reference->SetTotal(Currency(100));
    TColumn<TpmrDoubleLayout> percent;
    percent.Info().IsPercent = true;
    percent.Design->SetReference(reference.get());
    auto share = percent.Cell();
    // 1e18 of a total of 100, times 100, is 1e18 again, far above what an amount holds.
    share->SetAsDouble(1e18);
    EXPECT_EQ(share->DisplayText(), "1E18");
    TBalanceWords words;
    prmUtils::CustomDebit = "DR";
    prmUtils::CustomCredit = "CR";
    TColumn<TpmrDoubleLayout> balance;
    balance.Info().BalanceForm = true;
    balance.Info().CurrencyFormat = cfFigure;
    auto large = balance.Cell();
    large->SetAsDouble(-1e16);
    // The word is chosen by the sign, and the number keeps its minus as well.
    EXPECT_EQ(large->DisplayText(), "CR -1E16");
}

// A year's print holds a million result rows of four cells or so, each in the
// report's node pool (which rounds every node to 16 bytes): a field added to
// the nodes, or flags laid out so they no longer fill the node's last bytes,
// costs tens of megabytes there. These are the sizes the million-row print was
// measured with.
TEST(pmrNodesMemory, ResultRowsAndCellsKeepTheSizeTheMillionRowPrintWasMeasuredWith) {
    struct TBudget {
        const char* Name;
        size_t Size;
        size_t Budget;
    };
    // Rounding to 16 makes a 40-byte cell take 48 bytes in the pool. Growing past 48 would take
    // 64, that is 16 bytes more for each cell and about 64 MB over four million cells. A row at 80
    // fills its block exactly, so one more byte costs a whole step.
    const TBudget budgets[] = {
        {"TkvrNode", sizeof(TkvrNode), 40},
        {"TkvrCell", sizeof(TkvrCell), 40},
        {"TpmrRow", sizeof(TpmrRow), 80},
        {"TpmrTextReportCell", sizeof(TpmrTextReportCell), 40},
        {"TpmrDataCell", sizeof(TpmrDataCell), 40},
        {"TpmrIntegerCell", sizeof(TpmrIntegerCell), 48},
        {"TpmrCurrencyReportCell", sizeof(TpmrCurrencyReportCell), 40},
        {"TpmrDateTimeCell", sizeof(TpmrDateTimeCell), 40},
        {"TpmrDoubleReportCell", sizeof(TpmrDoubleReportCell), 40},
        {"TkvrReference", sizeof(TkvrReference), 48},
    };
    for (const TBudget& b : budgets) {
        SCOPED_TRACE(b.Name);
        // Smaller is welcome, so this is an upper limit rather than an exact size.
        EXPECT_LE(b.Size, b.Budget);
    }
}

// Every class of result cell, at its 40 bytes, keeps what it was given (its
// value, its key in full 64 bits, its data value, whether it shows as null)
// while its neighbours come, move, change rows and go, in the pool as on the
// heap: a key's low 32 bits lie in the top bits of the cell's two links,
// which every move writes again, the next 14 in its binding's word, and a
// key wider than 46 bits apart from the cell.
TEST(pmrNodesMemory, CellsOfEveryClassKeepTheirValuesKeysAndNullsWhileTheirNeighboursMove) {
    const Currency most = Currency::FromRaw(999999999999999); // 99,999,999,999.9999
    const std::string arabic = "فاتورة مبيعات رقم ١٢٣٤٥ لعميل الرياض";
    // Keys that fit in 32 bits, in the 46 the cell holds, and wider ones.
    const std::vector<Int64> keys{0,
                                  1,
                                  -1,
                                  2147483647,
                                  -2147483647 - 1,
                                  2147483648LL,
                                  -9000000000123LL,
                                  (Int64(1) << 45) - 1,
                                  -(Int64(1) << 45),
                                  Int64(1) << 45,
                                  -(Int64(1) << 45) - 1,
                                  INT64_MAX,
                                  INT64_MIN + 1};
    // There are 13 keys and 7 kinds of cell, numbers with no common factor. Each kind has eight
    // cells, seven indexes apart, and so meets eight different keys.
    const auto keyOf = [&](int i) { return keys[static_cast<size_t>(i) % keys.size()]; };
    // Takes turns between 0, the lowest 32-bit value and values near the highest: index 0 gives 0,
    // 1 gives -2147483648 and 2 gives 2147483645.
    const auto dataOf = [](int i) {
        return i % 3 == 0 ? 0 : i % 3 == 1 ? -2147483647 - 1 : 2147483647 - i;
    };
    struct TKind {
        const char* Name;
        std::function<std::unique_ptr<TkvrCell>()> Make;
        // Set and Expect must derive the same value from the same index, since the value itself
        // isn't kept anywhere in the test.
        std::function<void(TkvrCell*, int)> Set;
        std::function<void(const TkvrCell*, int)> Expect;
        // True for the kinds whose AsData is checked. The others are given no data value.
        bool KeepsData;
    };
    const std::vector<TKind> kinds{
        {"text", [] { return rtl::New<TpmrTextReportCell>(); },
         [&](TkvrCell* c, int i) { c->SetAsString(arabic + std::to_string(i)); },
         [&](const TkvrCell* c, int i) { EXPECT_EQ(c->AsString(), arabic + std::to_string(i)); }, false},
        {"data", [] { return rtl::New<TpmrDataCell>(); }, [&](TkvrCell* c, int) { c->SetAsString(arabic); },
         [&](const TkvrCell* c, int) { EXPECT_EQ(c->AsString(), arabic); }, true},
        {"money", [] { return rtl::New<TpmrCurrencyReportCell>(); },
         [&](TkvrCell* c, int i) { c->SetAsCurrency(i % 2 == 0 ? most : -most); },
         [&](const TkvrCell* c, int i) { EXPECT_EQ(c->AsCurrency(), i % 2 == 0 ? most : -most); }, true},
        {"integer", [] { return rtl::New<TpmrIntegerCell>(); },
         [](TkvrCell* c, int i) { c->SetAsInteger(i % 2 == 0 ? 2147483647 : -2147483647 - 1); },
         [](const TkvrCell* c, int i) { EXPECT_EQ(c->AsInteger(), i % 2 == 0 ? 2147483647 : -2147483647 - 1); },
         false},
        {"date", [] { return rtl::New<TpmrDateTimeCell>(); },
         [](TkvrCell* c, int i) { c->SetAsDateTime(TDateTime(46000.75 + i)); },
         [](const TkvrCell* c, int i) { EXPECT_EQ(c->AsDateTime().Value, 46000.75 + i); }, false},
        {"double", [] { return rtl::New<TpmrDoubleReportCell>(); },
         [](TkvrCell* c, int i) { c->SetAsDouble(-1234567.891 / (i + 1)); },
         [](const TkvrCell* c, int i) { EXPECT_EQ(c->AsDouble(), -1234567.891 / (i + 1)); }, false},
        {"boolean", [] { return rtl::New<TpmrBooleanCell>(); }, [](TkvrCell* c, int i) { c->SetAsBoolean(i % 2 == 0); },
         [](const TkvrCell* c, int i) { EXPECT_EQ(c->AsBoolean(), i % 2 == 0); }, false},
    };
    // Declared before the rows, so the pool is released after the nodes that lie in it.
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    struct TMade {
        TkvrCell* Cell;
        const TKind* Kind;
        int Index;
    };
    std::vector<TMade> made;
    std::vector<TkvrRow*> held;
    // Comes after the owner, so it ends before the pool it refers to is released.
    const kvrLists::TPoolBytesScope values(owner.Pool());
    for (int r = 0; r < 2; ++r) {
        // The first row and its cells in the pool, the second on the heap.
        const kvrLists::TNodePoolScope scope(r == 0 ? owner.Pool() : nullptr);
        TkvrRow* row = rows->Add();
        held.push_back(row);
        for (int n = 0; n < 4; ++n)
            for (const TKind& kind : kinds) {
                // The index fixes kind, value, key, data value and null mark. The first row gets 0
                // to 27, the second 28 to 55.
                const int i = static_cast<int>(made.size());
                // The row now owns the cell. The plain pointer kept in made stays valid until the
                // cell is removed.
                TkvrCell* cell = row->Adopt(kind.Make());
                kind.Set(cell, i);
                cell->SetDataID(keyOf(i));
                if (kind.KeepsData) cell->SetAsData(dataOf(i));
                // Null is a mark beside the value and doesn't erase it: Expect below still finds
                // the value in null cells such as index 1.
                cell->SetIsNull(i % 4 == 1);
                made.push_back({cell, &kind, i});
            }
    }
    // The neighbours move, change rows and go.
    const auto at = [&](size_t i) { return made[i].Cell; };
    at(0)->MoveLast();
    at(3)->MoveAfter(at(9));
    at(12)->MoveBefore(at(1));
    EXPECT_TRUE(at(15)->MoveUp());
    EXPECT_TRUE(at(16)->MoveDown());
    at(20)->MoveFirst();
    // Cell 22 moves from the pool's row to the heap's row and cell 30 the other way, so both rows
    // end up with cells from either place.
    at(22)->SetNodes(held[1]);
    at(30)->SetNodes(held[0]);
    at(31)->MoveFirst();
    for (const size_t gone : {size_t(5), size_t(26), size_t(40)}) {
        // Remove ends the cell's life, so its pointer is cleared at once and the checks below pass
        // over it. 5 and 26 leave the first row, 40 the second.
        made[gone].Cell->Row()->Remove(made[gone].Cell);
        made[gone].Cell = nullptr;
    }
    // 56 cells were made and three are gone, so the two rows must hold 53 between them, whichever
    // row each cell moved to.
    EXPECT_EQ(held[0]->Count() + held[1]->Count(), static_cast<Integer>(made.size()) - 3);
    for (const TMade& m : made) {
        if (m.Cell == nullptr) continue;
        SCOPED_TRACE(std::string(m.Kind->Name) + " " + std::to_string(m.Index));
        m.Kind->Expect(m.Cell, m.Index);
        EXPECT_EQ(m.Cell->IsNull(), m.Index % 4 == 1);
        // The display is empty in two cases: the cell is null, or its value has no text of its
        // own.
        EXPECT_EQ(m.Cell->DisplayText().empty(), m.Index % 4 == 1 || m.Cell->GetAsString().empty());
        const Int64 key = keyOf(m.Index);
        if (m.Kind->KeepsData) {
            EXPECT_EQ(m.Cell->AsData(), dataOf(m.Index));
            // Under key 0 a cell that keeps a data value answers DataID with that value; any other
            // key takes precedence.
            EXPECT_EQ(m.Cell->DataID(), key != 0 ? key : dataOf(m.Index));
        } else if (key != 0) {
            EXPECT_EQ(m.Cell->DataID(), key);
        }
        EXPECT_TRUE(m.Cell->Row() == held[0] || m.Cell->Row() == held[1]);
    }
    // Each row's cells walk both ways to their ends.
    for (TkvrRow* row : held) {
        Integer count = 0;
        TkvrCell* last = nullptr;
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next(), ++count) {
            // Each step forward must find the cell just left as its Prior, so one pass proves both
            // directions. Last and Count are held against the same walk.
            EXPECT_EQ(cell->Prior(), last);
            last = cell;
        }
        EXPECT_EQ(row->Last(), last);
        EXPECT_EQ(count, row->Count());
    }
}

// A result row keeps its section, design row and group references row in
// one word: rows made for one design row in a report's pool share one copy
// of the three, a row of the heap has its own, and each of the three set
// apart changes that row alone.
TEST(pmrNodesMemory, ResultRowsKeepTheirSectionDesignRowAndReferences) {
    // Sections, design rows and references rows are made before the result rows that point at
    // them, and therefore outlive them.
    auto sections = rtl::New<TkvrSections>();
    TkvrSection* section = sections->RegisterSection("Lines", "Lines", sciDetails);
    TkvrSection* other = sections->RegisterSection("Totals", "Totals", sciDetails);
    auto designRows = rtl::New<TkvrDesignRows>();
    TkvrDesignRow* designRow = designRows->Add();
    TkvrDesignRow* otherDesignRow = designRows->Add();
    auto referencesRows = rtl::New<TkvrReferencesRows>();
    auto* references = kvrLists::NewIn<TkvrReferencesRow>(referencesRows.get());
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    std::vector<TkvrRow*> made;
    for (int i = 0; i < 6; ++i) {
        // Rows 0 to 3 lie in the pool, 4 and 5 on the heap.
        const kvrLists::TNodePoolScope scope(i < 4 ? owner.Pool() : nullptr);
        TkvrRow* row = rows->Add();
        // The design row alternates and the references row is given to rows 0 and 1 only, so the
        // four pooled rows have four different places.
        row->SetPlace({section, i % 2 == 0 ? designRow : otherDesignRow, i < 2 ? references : nullptr});
        made.push_back(row);
    }
    // Read in a second loop, once all six are placed, so a later row that overwrote an earlier
    // one's place would be noticed.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->Section(), section);
        EXPECT_EQ(made[i]->DesignRow(), i % 2 == 0 ? designRow : otherDesignRow);
        EXPECT_EQ(made[i]->ReferencesRow(), i < 2 ? references : nullptr);
    }
    // One part is changed in each of three rows, and the empty place clears all three parts of row
    // 1. The checks then look at the parts left alone as well as the changed ones.
    made[2]->SetSection(other);
    made[4]->SetDesignRow(nullptr);
    made[5]->SetReferencesRow(references);
    made[1]->SetPlace({});
    EXPECT_EQ(made[2]->Section(), other);
    EXPECT_EQ(made[2]->DesignRow(), designRow);
    EXPECT_EQ(made[0]->Section(), section) << "a row sharing the copy keeps its own place";
    EXPECT_EQ(made[0]->ReferencesRow(), references);
    EXPECT_EQ(made[4]->DesignRow(), nullptr);
    EXPECT_EQ(made[4]->Section(), section);
    EXPECT_EQ(made[5]->ReferencesRow(), references);
    EXPECT_EQ(made[5]->DesignRow(), otherDesignRow);
    EXPECT_EQ(made[3]->ReferencesRow(), nullptr);
    EXPECT_EQ(made[1]->Section(), nullptr);
    EXPECT_EQ(made[1]->DesignRow(), nullptr);
    EXPECT_EQ(made[1]->ReferencesRow(), nullptr);
    // Frees the rows explicitly while everything they refer to still lives.
    rows.reset();
}

// A text cell keeps its text's size in the text's own block, and the fields of
// the classes below it (an image, colours, a data value) in the bytes right
// after its leaf: texts of every kind (none, kept once for the column, the
// cell's own in the pool, on the heap, grown in place and moved) leave them
// as they were set.
TEST(pmrNodesMemory, ATextCellsImageColoursAndDataStayWhateverTextItHolds) {
    const std::string shortText = "صنف رقم ٧٧ عبوة كبيرة";
    // The longest text that can be shared within the column. The list below also has it with one
    // character more, which crosses the limit.
    const std::string longest(TkvrTextReportCell::LongestSharedText, 'z');
    const std::string longText(300, 'y');
    // The order matters because each cell goes through all of them. The text grows from 300 to 600
    // bytes, shrinks to one, grows to 5000 and ends empty.
    const std::vector<std::string> texts{shortText,           "",  longest,   longest + "!",          longText,
                                         longText + longText, "x", shortText, std::string(5000, 'w'), ""};
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    TpmrColorTextCell* pooledColour = nullptr;
    TpmrDataCell* pooledData = nullptr;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        TkvrRow* row = rows->Add();
        pooledColour = row->Adopt(rtl::New<TpmrColorTextCell>());
        pooledData = row->Adopt(rtl::New<TpmrDataCell>());
    }
    auto heapColour = rtl::New<TpmrColorTextCell>();
    auto heapData = rtl::New<TpmrDataCell>();
    const kvrLists::TPoolBytesScope values(owner.Pool());
    for (TpmrColorTextCell* cell : {pooledColour, heapColour.get()}) {
        // Near the top of the 32-bit range, so an index cut to fewer bits would read back wrong.
        // The colours have three different bytes for the same reason.
        cell->SetImageIndex(2147483000);
        cell->BackColor = 0x00123456;
        cell->FontColor = 0x00654321;
    }
    for (TpmrDataCell* cell : {pooledData, heapData.get()}) {
        cell->SetImageIndex(7);
        cell->SetAsData(-2147483000);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        for (TpmrColorTextCell* cell : {pooledColour, heapColour.get()}) {
            cell->SetAsString(text);
            EXPECT_EQ(cell->AsString(), text);
            // An empty text makes the cell null, and the next text that isn't empty ends that.
            EXPECT_EQ(cell->GetIsNull(), text.empty());
            // Read after each text and not just at the end, so the trace names the length that
            // damaged a field.
            EXPECT_EQ(cell->GetImageIndex(), 2147483000);
            EXPECT_EQ(cell->BackColor, TColor(0x00123456));
            EXPECT_EQ(cell->FontColor, TColor(0x00654321));
        }
        for (TpmrDataCell* cell : {pooledData, heapData.get()}) {
            cell->SetAsString(text);
            EXPECT_EQ(cell->AsString(), text);
            EXPECT_EQ(cell->GetImageIndex(), 7);
            EXPECT_EQ(cell->AsData(), -2147483000);
        }
    }
    // A text set from the cell's own text (a part of it) reads back whole.
    heapColour->SetAsString(longText + "tail");
    // The held text has 304 bytes; cutting off the first 300 leaves the four of "tail". The cell
    // thus shrinks to a part of what it held.
    heapColour->SetAsString(std::string(heapColour->Text().substr(longText.size())));
    EXPECT_EQ(heapColour->AsString(), "tail");
    EXPECT_EQ(heapColour->FontColor, TColor(0x00654321));
}

// A column whose every cell is given a data value under no key (a running
// balance's currency, a name's id) keeps none of them apart from its cells,
// in the pool as on the heap; a key set after them moves only the values it
// does not give into the table, and taking the key away again or freeing the
// cells leaves the table as it was.
TEST(pmrNodesMemory, DataValuesUnderNoKeyStayInTheirCells) {
    constexpr Int64 wideKey = -9000000000123LL;
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    // The count covers the whole process, so the test compares against its value at the start and
    // not against 0.
    const size_t kept = TkvrCell::KeptCount();
    std::vector<TkvrCell*> cells;
    // Owns the heap cells. The vector cells only points at these and at the pooled ones, 1100 in
    // all.
    std::vector<std::unique_ptr<TkvrCell>> heapCells;
    for (int i = 0; i < 500; ++i) {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        TkvrRow* row = rows->Add();
        cells.push_back(row->Adopt(rtl::New<TpmrCurrencyReportCell>()));
        cells.push_back(row->Adopt(rtl::New<TpmrDataCell>()));
    }
    for (int i = 0; i < 50; ++i) {
        heapCells.push_back(rtl::New<TpmrCurrencyReportCell>());
        heapCells.push_back(rtl::New<TpmrDataCell>());
    }
    for (const auto& cell : heapCells)
        cells.push_back(cell.get());
    // Values at both ends of the data's range and between, none of them 0.
    const auto dataOf = [](size_t i) {
        // Index 0 gives 2147483647, 1 gives -2147483647 and 2 gives 3. The added 1 keeps the third
        // series away from 0, which would mean no data value.
        const auto n = static_cast<Int64>(i);
        return static_cast<Integer>(i % 3 == 0 ? 2147483647 - n : i % 3 == 1 ? -2147483648LL + n : n + 1);
    };
    const std::string name = "حساب العميل رقم ٤٢";
    // The cell's own value beside it stays.
    const auto expectValue = [&](const TkvrCell* cell) {
        if (dynamic_cast<const TpmrDataCell*>(cell) != nullptr)
            EXPECT_EQ(cell->AsString(), name);
        else
            EXPECT_EQ(cell->AsCurrency(), Currency::MinValue());
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        if (dynamic_cast<TpmrDataCell*>(cells[i]) != nullptr)
            cells[i]->SetAsString(name);
        else
            cells[i]->SetAsCurrency(Currency::MinValue());
        // Set after the cell's own value, so expectValue can show that the data value didn't
        // overwrite it.
        cells[i]->SetAsData(dataOf(i));
    }
    // No cell has a key yet, so 1100 data values must add no entry.
    EXPECT_EQ(TkvrCell::KeptCount(), kept);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->AsData(), dataOf(i));
        EXPECT_EQ(cells[i]->DataID(), dataOf(i));
        expectValue(cells[i]);
    }
    // A wide key gives the data value 0: every other cell's value goes apart.
    for (size_t i = 0; i < cells.size(); i += 2)
        cells[i]->SetDataID(wideKey - static_cast<Int64>(i));
    // Every second cell got a key, so 550 entries are added. The other 550 still hold their value
    // themselves.
    EXPECT_EQ(TkvrCell::KeptCount(), kept + cells.size() / 2);
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->AsData(), dataOf(i));
        // A key answers DataID wherever there is one, and the data value answers elsewhere. AsData
        // above is the same for both.
        EXPECT_EQ(cells[i]->DataID(), i % 2 == 0 ? wideKey - static_cast<Int64>(i) : dataOf(i));
        expectValue(cells[i]);
    }
    for (size_t i = 0; i < cells.size(); i += 2)
        cells[i]->SetDataID(0);
    // With the key gone the value returns to the cell and its entry is dropped, so the count is
    // back at its start.
    EXPECT_EQ(TkvrCell::KeptCount(), kept);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->AsData(), dataOf(i));
        EXPECT_EQ(cells[i]->DataID(), dataOf(i));
    }
    for (size_t i = 0; i < cells.size(); i += 2)
        cells[i]->SetDataID(wideKey);
    // The keys were set once more so that entries exist when the cells are freed. The plain
    // pointers are dropped first, then the owners free the cells.
    cells.clear();
    heapCells.clear();
    rows.reset();
    EXPECT_EQ(TkvrCell::KeptCount(), kept);
}

// The money and data cells keep their data value, and the text and data
// cells their image index, apart from the cell, a value a request gives with
// its key read from the key: whatever key, data value, image and text are
// set, in whatever order, each reads back as it was last set, in the pool
// as on the heap, and a freed cell leaves nothing that a cell made after it
// reads.
TEST(pmrNodesMemory, ACellsDataValueAndImageStayWhateverKeyItIsGiven) {
    constexpr Int64 wideKey = 9000000000123LL; // beyond 32 bits: its data value is 0
    // DataID and Data are what the cell must answer after the step. The steps run in order on the
    // same cells, each starting from what the one before left, so moving or inserting one changes
    // the results expected later.
    struct TStep {
        const char* Name;
        std::function<void(TkvrCell*)> Do;
        Int64 DataID;
        Integer Data;
    };
    const std::vector<TStep> steps{
        {"a data value under no key", [](TkvrCell* c) { c->SetAsData(321); }, 321, 321},
        {"a key leaves the data value", [](TkvrCell* c) { c->SetDataID(5); }, 5, 321},
        {"no data value under a key", [](TkvrCell* c) { c->SetAsData(0); }, 5, 0},
        {"a data value under a key", [](TkvrCell* c) { c->SetAsData(-2147483000); }, 5, -2147483000},
        {"a wide key leaves it", [](TkvrCell* c) { c->SetDataID(wideKey); }, wideKey, -2147483000},
        {"no key: DataID is the data value", [](TkvrCell* c) { c->SetDataID(0); }, -2147483000, -2147483000},
        {"a request's key and its data value",
         [](TkvrCell* c) {
             // The request's key comes first and the data value after it. Here the two agree, so
             // the value can be read from the key.
             c->SetRequestKey(77);
             c->SetAsData(77);
         },
         77, 77},
        {"a request's wide key and no data value",
         [](TkvrCell* c) {
             // The key is too wide for 32 bits and gives the data value 0, so setting 0 agrees
             // with it.
             c->SetRequestKey(wideKey);
             c->SetAsData(0);
         },
         wideKey, 0},
        {"a data value other than the request's", [](TkvrCell* c) { c->SetAsData(2147483647); }, wideKey, 2147483647},
        {"the key's own value again", [](TkvrCell* c) { c->SetAsData(0); }, wideKey, 0},
        {"a key that fits after a request's", [](TkvrCell* c) { c->SetDataID(-12); }, -12, 0},
        // A data value under no key lies in the key's word: set again it is
        // replaced, a key set after it keeps it, and a key set to the very
        // value it holds stays a key when the data value changes.
        {"no key and no data value", [](TkvrCell* c) { c->SetDataID(0); }, 0, 0},
        {"a data value under no key again", [](TkvrCell* c) { c->SetAsData(-7); }, -7, -7},
        {"the data value set again under no key", [](TkvrCell* c) { c->SetAsData(2147483647); }, 2147483647,
         2147483647},
        {"a wide key after it", [](TkvrCell* c) { c->SetDataID(wideKey); }, wideKey, 2147483647},
        {"the data value set again under the key", [](TkvrCell* c) { c->SetAsData(55); }, wideKey, 55},
        {"the key taken away", [](TkvrCell* c) { c->SetDataID(0); }, 55, 55},
        {"a key equal to the data value", [](TkvrCell* c) { c->SetDataID(55); }, 55, 55},
        {"the data value set again under that key", [](TkvrCell* c) { c->SetAsData(-2147483647 - 1); }, 55,
         -2147483647 - 1},
        {"0 under no key",
         [](TkvrCell* c) {
             // Drops the key before the value. With both gone DataID has nothing to fall back on
             // and answers 0.
             c->SetDataID(0);
             c->SetAsData(0);
         },
         0, 0},
        {"a request's key over a data value under no key",
         [](TkvrCell* c) {
             c->SetAsData(99);
             // Unlike SetDataID, which keeps an earlier data value, a request's key replaces it:
             // the 99 is gone and the wide key gives 0.
             c->SetRequestKey(wideKey + 1);
         },
         wideKey + 1, 0},
        {"the data value set under the request's key", [](TkvrCell* c) { c->SetAsData(99); }, wideKey + 1, 99},
        {"a request's key that fits over a data value under no key",
         [](TkvrCell* c) {
             c->SetDataID(0);
             c->SetAsData(-5);
             // The -5 set under no key must give way to the request's key; DataID and AsData both
             // answer 3 afterwards.
             c->SetRequestKey(3);
             c->SetAsData(3);
         },
         3, 3},
        {"another data value under the request's key", [](TkvrCell* c) { c->SetAsData(-5); }, 3, -5},
        {"a key that fits and no data value again",
         [](TkvrCell* c) {
             c->SetDataID(-12);
             c->SetAsData(0);
         },
         -12, 0},
    };
    kvrLists::TNodePoolOwner owner;
    std::unique_ptr<TkvrRows> rows;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        rows = rtl::New<TkvrRows>();
    }
    TkvrRow* row = nullptr;
    {
        const kvrLists::TNodePoolScope scope(owner.Pool());
        row = rows->Add();
    }
    const auto pooled = [&]<typename T>() {
        // Needed only while the cell is made. The type can't be deduced from an argument, so
        // callers write out the operator with the type they want.
        const kvrLists::TNodePoolScope scope(owner.Pool());
        return row->Adopt(rtl::New<T>());
    };
    auto heapMoney = rtl::New<TpmrCurrencyReportCell>();
    auto heapData = rtl::New<TpmrDataCell>();
    TpmrDataCell* pooledData = pooled.operator()<TpmrDataCell>();
    // Index 0 is the pooled money cell, whose amount is checked by that index below.
    const std::vector<TkvrCell*> cells{pooled.operator()<TpmrCurrencyReportCell>(), pooledData, heapMoney.get(),
                                       heapData.get()};
    pooledData->SetImageIndex(3);
    heapData->SetImageIndex(2147483000);
    for (TkvrCell* cell : cells) {
        EXPECT_EQ(cell->AsData(), 0);
        cell->SetAsCurrency(Currency::MaxValue());
    }
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        for (TkvrCell* cell : cells) {
            SCOPED_TRACE(cell->ClassName());
            // Both getters are read after each step, so a step that sets the key but disturbs the
            // data value fails under its own name.
            step.Do(cell);
            EXPECT_EQ(cell->DataID(), step.DataID);
            EXPECT_EQ(cell->AsData(), step.Data);
        }
        // These were set once before the steps and never again, so any change here comes from
        // handling a key or a data value.
        EXPECT_EQ(pooledData->GetImageIndex(), 3);
        EXPECT_EQ(heapData->GetImageIndex(), 2147483000);
        EXPECT_EQ(cells[0]->AsCurrency(), Currency::MaxValue());
        EXPECT_EQ(heapMoney->AsCurrency(), Currency::MaxValue());
    }
    // -1 stands for no image. Taking the image away must not bring back a data value: the last
    // step left 0.
    heapData->SetImageIndex(-1);
    EXPECT_EQ(heapData->GetImageIndex(), -1);
    EXPECT_EQ(heapData->AsData(), 0);
    // Cells made where freed ones lay (the heap gives their memory again)
    // read no data value or image of those.
    for (int round = 0; round < 3; ++round) {
        // Both vectors live for one round, so their 128 cells are freed before the next round
        // makes as many again.
        std::vector<std::unique_ptr<TpmrTextReportCell>> texts;
        std::vector<std::unique_ptr<TpmrCurrencyReportCell>> amounts;
        for (int i = 0; i < 64; ++i) {
            texts.push_back(rtl::New<TpmrTextReportCell>());
            amounts.push_back(rtl::New<TpmrCurrencyReportCell>());
            // Only the first round sets anything. The later ones check that a new cell starts with
            // image -1, data value 0 and no action.
            if (round == 0) {
                texts.back()->SetImageIndex(i);
                amounts.back()->SetAsData(1000 + i);
                amounts.back()->SetAction([](TkvrCell*) {});
            }
            EXPECT_EQ(texts.back()->GetImageIndex(), round == 0 ? i : -1);
            EXPECT_EQ(amounts.back()->AsData(), round == 0 ? 1000 + i : 0);
            EXPECT_EQ(static_cast<bool>(amounts.back()->Action()), round == 0);
        }
    }
    // An action, kept apart as well, comes and goes without them.
    int runs = 0;
    pooledData->SetAction([&](TkvrCell*) { ++runs; });
    // The data value is set after the action and the image removed between two runs; the action
    // must survive both, which makes two runs.
    pooledData->SetAsData(41);
    EXPECT_TRUE(pooledData->ExecuteAction());
    pooledData->SetImageIndex(-1);
    EXPECT_TRUE(pooledData->ExecuteAction());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(pooledData->AsData(), 41);
    pooledData->SetAction(nullptr);
    // With no action there is nothing to run, and the call answers false instead of failing.
    EXPECT_FALSE(pooledData->ExecuteAction());
    EXPECT_EQ(pooledData->AsData(), 41);
    pooledData->SetImageIndex(9);
    EXPECT_EQ(pooledData->GetImageIndex(), 9);
    // Giving the cell an image again must not revive the action removed before.
    EXPECT_FALSE(static_cast<bool>(pooledData->Action()));
    auto text = rtl::New<TpmrTextReportCell>();
    EXPECT_EQ(text->GetImageIndex(), -1);
    // 0 is a real image index, distinct from the -1 of a new cell, and must still be there once a
    // text is set.
    text->SetImageIndex(0);
    text->SetAsString("صنف رقم ٧٧");
    EXPECT_EQ(text->GetImageIndex(), 0);
    EXPECT_EQ(text->AsString(), "صنف رقم ٧٧");
}
