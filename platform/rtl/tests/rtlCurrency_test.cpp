/*
 * Checks the fixed-point money type, whose raw value is a 64-bit count of ten-thousandths, so 0.3
 * is held as 3000. Tables of cases run through arithmetic, comparison, conversion and formatting,
 * with the expected values given as raw counts or as text. Two rounding rules meet here:
 * arithmetic and text input take ties to even, while output with a set number of decimals takes
 * halves away from zero. Amounts at the ends of the range recur because a double cannot hold them
 * to the last ten-thousandth.
 */
#include "platform/rtl/rtlCurrency.h"

#include "platform/rtl/rtlExceptions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Builds operands from text and not from doubles, so that they are exact. The texts use a point
// for decimals, so the default format settings must do so too.
Currency C(const char* text) {
    return rtl::StrToCurr(text);
}

} // namespace

TEST(rtlCurrency, DecimalSumsAreExact) {
    EXPECT_EQ(C("0.1") + C("0.2"), C("0.3"));
    EXPECT_EQ((C("0.1") + C("0.2")).Raw(), 3000);
    // The doubles 0.1 and 0.2 sum to slightly more than 0.3, but FromDouble rounds them to raw
    // 1000 and 2000 before the addition.
    EXPECT_EQ(Currency::FromDouble(0.1) + Currency::FromDouble(0.2), Currency::FromDouble(0.3));
    EXPECT_EQ((C("0.3") - C("0.1")).Raw(), 2000);
    // Relies on a default Currency being zero. A thousand steps of raw 100 give exactly raw
    // 100000, which is 10, with no drift.
    Currency sum;
    for (int i = 0; i < 1000; ++i)
        sum += C("0.01");
    EXPECT_EQ(sum, Currency(10));
    EXPECT_EQ((C("0.1") + C("0.2")).ToDouble(), 0.3);
}

TEST(rtlCurrency, MultiplyAndDivideRoundTiesToEven) {
    enum Op { Mul, Div };
    // In raw units 1.2345 * 1.2345 is 12345 * 12345 = 152399025; scaled back by 10000 that is
    // 15239.9025, rounded to 15240, or 1.524. Division scales the other way: 1 / 3 is 10000 *
    // 10000 / 30000, rounded to 3333. For 922337203685477 / 1000 the scaled dividend does not fit
    // 64 bits, although the result does.
    struct Case {
        const char* a;
        Op op;
        const char* b;
        const char* result;
    } cases[] = {
        {"2", Mul, "3", "6"},
        {"100.5", Mul, "-2", "-201"},
        {"1.2345", Mul, "1.2345", "1.524"}, // 1.52399025
        {"0.0001", Mul, "0.5", "0"},        // 0.00005: tie, to even
        {"0.0003", Mul, "0.5", "0.0002"},   // 0.00015: tie, to even
        {"0.0001", Mul, "1.5", "0.0002"},   // 0.00015
        {"0.0005", Mul, "0.5", "0.0002"},   // 0.00025: tie, to even
        {"0.0001", Mul, "0.6", "0.0001"},   // 0.00006: above half
        {"-0.0003", Mul, "0.5", "-0.0002"}, // symmetric
        {"-0.0001", Mul, "0.5", "0"},
        {"19.99", Mul, "0.15", "2.9985"},
        {"1", Div, "3", "0.3333"},
        {"2", Div, "3", "0.6667"},
        {"-1", Div, "3", "-0.3333"},
        {"10", Div, "4", "2.5"},
        {"0.0001", Div, "2", "0"},        // tie, to even
        {"0.0003", Div, "2", "0.0002"},   // tie, to even
        {"0.0005", Div, "-2", "-0.0002"}, // tie, to even
        {"1", Div, "0.0003", "3333.3333"},
        {"922337203685477", Div, "1000", "922337203685.477"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + (c.op == Mul ? " * " : " / ") + c.b);
        const Currency result = c.op == Mul ? C(c.a) * C(c.b) : C(c.a) / C(c.b);
        EXPECT_EQ(rtl::CurrToStr(result), c.result);
    }
}

TEST(rtlCurrency, OverflowRaisesAndNeverWraps) {
    const Currency max = Currency::MaxValue();
    const Currency min = Currency::MinValue();
    // The smallest step, raw 1: added to the maximum or taken from the minimum, it just leaves the
    // range.
    const Currency tick = Currency::FromRaw(1);
    EXPECT_THROW((void)(max + tick), EOverflow);
    EXPECT_THROW((void)(min - tick), EOverflow);
    EXPECT_THROW((void)(max * Currency(2)), EOverflow);
    EXPECT_THROW((void)(max / C("0.5")), EOverflow);
    // The range has one more value below zero than above, so the lowest amount has no positive
    // counterpart.
    EXPECT_THROW((void)(-min), EOverflow);
    // Whole numbers are scaled by 10000 on the way in: 10^15 becomes 10^19, above the largest raw
    // value of about 9.22 * 10^18. The signed and the unsigned constructor must both notice.
    EXPECT_THROW((void)Currency(int64_t{1000000000000000}), EOverflow);
    EXPECT_THROW((void)Currency(uint64_t{1000000000000000}), EOverflow);
    EXPECT_THROW((void)Currency::FromDouble(1e15), EOverflow);
    EXPECT_THROW((void)Currency::FromDouble(std::numeric_limits<double>::infinity()), EOverflow);
    // Infinity lies beyond the range and counts as an overflow, but NaN has no position at all and
    // raises EInvalidOp instead.
    EXPECT_THROW((void)Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    try {
        (void)(max + tick);
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.Message(), "Floating point overflow");
    }
    Currency total = max;
    EXPECT_THROW(total += tick, EOverflow);
    EXPECT_EQ(total, max); // left as it was
    EXPECT_EQ(max - tick + tick, max);
    // The largest whole amount that fits: its raw value leaves 5807 ten-thousandths up to the
    // maximum.
    EXPECT_EQ(Currency(int64_t{922337203685477}).Raw(), 9223372036854770000);
}

// Sums and differences at the edges of the range: exact up to the last
// ten-thousandth, EOverflow one past it, whatever the signs.
TEST(rtlCurrency, AddAndSubtractAtTheRangeEdges) {
    constexpr int64_t Max = Currency::MaxRaw;
    constexpr int64_t Min = Currency::MinRaw;
    enum Op { Add, Sub };
    // In rows that overflow, the result is not read and holds 0. Signs decide where overflow can
    // occur: Min + Max is -1 and fits, whereas Max - Min does not. -1 - Max lands exactly on Min,
    // and -2 - Max is one below it.
    struct Case {
        int64_t a;
        Op op;
        int64_t b;
        bool overflows;
        int64_t result;
    };
    const Case cases[] = {
        {Max - 1, Add, 1, false, Max},  {Max, Add, 1, true, 0},         {Max, Add, Max, true, 0},
        {Min + 1, Add, -1, false, Min}, {Min, Add, -1, true, 0},        {Min, Add, Min, true, 0},
        {Min, Add, Max, false, -1},     {Max, Add, Min, false, -1},     {Max, Sub, Max, false, 0},
        {Min, Sub, Min, false, 0},      {Max, Sub, Min, true, 0},       {Min, Sub, Max, true, 0},
        {-1, Sub, Max, false, Min},     {-2, Sub, Max, true, 0},        {0, Sub, Min, true, 0},
        {Min, Sub, -1, false, Min + 1}, {Max, Sub, -1, true, 0},        {12345, Sub, 67890, false, -55545},
        {-12345, Add, -67890, false, -80235},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + (c.op == Add ? " + " : " - ") + std::to_string(c.b));
        const Currency a = Currency::FromRaw(c.a);
        const Currency b = Currency::FromRaw(c.b);
        // A separate copy for += and -=, which must agree with + and - and must leave their target
        // unchanged when they raise.
        Currency accumulated = a;
        if (c.overflows) {
            EXPECT_THROW((void)(c.op == Add ? a + b : a - b), EOverflow);
            EXPECT_THROW(c.op == Add ? accumulated += b : accumulated -= b, EOverflow);
            EXPECT_EQ(accumulated, a);
        } else {
            EXPECT_EQ((c.op == Add ? a + b : a - b).Raw(), c.result);
            EXPECT_EQ((c.op == Add ? accumulated += b : accumulated -= b).Raw(), c.result);
        }
    }
}

// Neighbours at the ends differ by one raw unit. As doubles, which lie 1024 apart just below 2^63,
// they would compare equal, and a comparison by subtraction would overflow for the first against
// the last.
TEST(rtlCurrency, ComparesOverTheWholeRange) {
    const Currency ordered[] = {Currency::MinValue(), Currency::FromRaw(Currency::MinRaw + 1), C("-0.0001"), Currency(),
                                C("0.0001"), Currency::FromRaw(Currency::MaxRaw - 1), Currency::MaxValue()};
    for (size_t i = 0; i < std::size(ordered); ++i)
        for (size_t j = 0; j < std::size(ordered); ++j) {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            // The array is strictly ascending, so comparing positions predicts the result for a
            // pair in both orders and for a value against itself.
            EXPECT_EQ(ordered[i] < ordered[j], i < j);
            EXPECT_EQ(ordered[i] == ordered[j], i == j);
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
        }
}

TEST(rtlCurrency, DivisionByZeroRaises) {
    try {
        (void)(Currency(1) / Currency(0));
        FAIL();
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(e.Message(), "Floating point division by zero");
    }
}

TEST(rtlCurrency, DoublesRoundToNearest) {
    // 0.00004999 is 0.4999 of a raw unit and goes to 0; 0.00005001 is 0.5001 and goes to 1. The
    // last value is exact as a double, but its product with 10000 is not, so a plain double
    // multiplication would miss the expected raw value.
    struct Case {
        double value;
        int64_t raw;
    } cases[] = {
        {0.1, 1000},     {1.23456, 12346}, {-2.71828, -27183},
        {0.00004999, 0}, {0.00005001, 1},  {922337203685477.0, 9223372036854770000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw);
        EXPECT_EQ(Currency(c.value).Raw(), c.raw);
    }
    EXPECT_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
}

TEST(rtlCurrency, RoundTruncAndParts) {
    // Round takes ties to even (2.5 to 2, 3.5 to 4) and Trunc cuts towards zero. Frac keeps the
    // sign, so that both parts add up to the value again: -2.7 is -2 and -0.7.
    struct Case {
        const char* value;
        Int64 round, trunc;
        const char* frac;
    } cases[] = {
        {"2.5", 2, 2, "0.5"},       {"3.5", 4, 3, "0.5"},     {"-2.5", -2, -2, "-0.5"},
        {"2.5001", 3, 2, "0.5001"}, {"-2.7", -3, -2, "-0.7"}, {"7", 7, 7, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(C(c.value).Round(), c.round);
        EXPECT_EQ(C(c.value).Trunc(), c.trunc);
        EXPECT_EQ(rtl::CurrToStr(C(c.value).Frac()), c.frac);
    }
    EXPECT_EQ(C("-3.25").Abs(), C("3.25"));
    EXPECT_LT(C("-0.0001"), Currency());
    EXPECT_GT(C("1.0001"), Currency(1));
    EXPECT_EQ(-C("1.5"), C("-1.5"));
}

TEST(rtlCurrency, TextOut) {
    // Trailing zeros of the four decimals are dropped, and the point goes with them for whole
    // amounts. The lowest value needs care because its magnitude does not fit a signed 64-bit
    // integer.
    struct Case {
        Currency value;
        const char* text;
    } cases[] = {
        {C("0.3"), "0.3"},
        {C("-12.5"), "-12.5"},
        {Currency(7), "7"},
        {Currency(), "0"},
        {Currency::FromRaw(1), "0.0001"},
        {Currency::FromRaw(-1), "-0.0001"},
        {Currency::MaxValue(), "922337203685477.5807"},
        {Currency::MinValue(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::CurrToStr(c.value), c.text);
    }
    TFormatSettings comma = rtl::InvariantFormatSettings();
    comma.DecimalSeparator = ",";
    EXPECT_EQ(rtl::CurrToStr(C("1.5"), comma), "1,5");
}

TEST(rtlCurrency, FixedDecimalsRoundHalfAwayFromZero) {
    // 0.125 gives 0.13 here, where ties to even would give 0.12. A result that rounds to zero
    // loses its minus sign, as -0.004 does, and ffGeneral writes its decimals although digits is
    // 0. The literals with the currency sign are split because the digit that follows would
    // otherwise be read as part of the hex escape.
    struct Case {
        const char* value;
        TFloatFormat format;
        int digits;
        const char* text;
    } cases[] = {
        {"1234.5", ffFixed, 2, "1234.50"},
        {"1234.5", ffNumber, 2, "1,234.50"},
        {"0.125", ffFixed, 2, "0.13"},
        {"-0.125", ffFixed, 2, "-0.13"},
        {"0.1249", ffFixed, 2, "0.12"},
        {"-0.004", ffFixed, 2, "0.00"},
        {"922337203685477.5807", ffFixed, 4, "922337203685477.5807"},
        {"922337203685477.5807", ffNumber, 0, "922,337,203,685,478"},
        {"1234.5", ffCurrency, 2,
         "\xC2\xA4"
         "1,234.50"},
        {"-1234.5", ffCurrency, 2,
         "(\xC2\xA4"
         "1,234.50)"},
        {"1234.5678", ffGeneral, 0, "1234.5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rtl::CurrToStrF(C(c.value), c.format, c.digits), c.text);
    }
    EXPECT_EQ(rtl::FormatCurr("#,##0.00", C("1234567.891")), "1,234,567.89");
    // The double nearest to 1.005 lies just below it and would give 1.00; raw 10050 is an exact
    // half and goes up.
    EXPECT_EQ(rtl::FormatCurr("0.00", C("1.005")), "1.01");
}

TEST(rtlCurrency, TextIn) {
    TFormatSettings comma = rtl::InvariantFormatSettings();
    comma.DecimalSeparator = ",";
    // The settings are held by reference, so comma has to outlive the table. Digits past the
    // fourth decimal round with ties to even: 0.00005 is half a raw unit and gives 0, and -1.23455
    // is -12345.5 and gives -12346. Thousand separators are refused, so "1,000" does not read.
    struct Case {
        const char* text;
        const TFormatSettings& settings;
        bool valid;
        int64_t raw;
    } cases[] = {
        {"12.34", rtl::InvariantFormatSettings(), true, 123400},
        {" -0.5 ", rtl::InvariantFormatSettings(), true, -5000},
        {"1E3", rtl::InvariantFormatSettings(), true, 10000000},
        {"1.5e-4", rtl::InvariantFormatSettings(), true, 2}, // 0.00015: tie, to even
        {"0.00005", rtl::InvariantFormatSettings(), true, 0},
        {"0.00015", rtl::InvariantFormatSettings(), true, 2},
        {"0.000151", rtl::InvariantFormatSettings(), true, 2},
        {"1.23456", rtl::InvariantFormatSettings(), true, 12346},
        {"-1.23455", rtl::InvariantFormatSettings(), true, -12346},
        {"922337203685477.5807", rtl::InvariantFormatSettings(), true, Currency::MaxRaw},
        {"-922337203685477.5808", rtl::InvariantFormatSettings(), true, Currency::MinRaw},
        {"0.000000000000000000000001", rtl::InvariantFormatSettings(), true, 0},
        // The plain stored forms, read without the scanner, read alike.
        {"-12.5", rtl::InvariantFormatSettings(), true, -125000},
        {"007.0001", rtl::InvariantFormatSettings(), true, 70001},
        {"-0", rtl::InvariantFormatSettings(), true, 0},
        {"12.", rtl::InvariantFormatSettings(), true, 120000},
        {"99999999999999.9999", rtl::InvariantFormatSettings(), true, 999999999999999999},
        {"-400000000.1234", rtl::InvariantFormatSettings(), true, -4000000001234},
        {"9223372036854775808", rtl::InvariantFormatSettings(), false, 0},
        {"-99999999999999999999.5", rtl::InvariantFormatSettings(), false, 0},
        {"1,5", comma, true, 15000},
        {"922337203685477.5808", rtl::InvariantFormatSettings(), false, 0},
        {"1e20", rtl::InvariantFormatSettings(), false, 0},
        {"1,5", rtl::InvariantFormatSettings(), false, 0},
        {"1,000", rtl::InvariantFormatSettings(), false, 0},
        {"abc", rtl::InvariantFormatSettings(), false, 0},
        {"NAN", rtl::InvariantFormatSettings(), false, 0},
        {"", rtl::InvariantFormatSettings(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at an amount that no row expects, so a success that leaves it unwritten fails the
        // raw check.
        Currency value = Currency(99);
        // ASSERT ends the test at a wrong verdict, before the raw value is looked at.
        ASSERT_EQ(rtl::TryStrToCurr(c.text, value, c.settings), c.valid);
        if (c.valid) {
            EXPECT_EQ(value.Raw(), c.raw);
        }
    }
    try {
        (void)rtl::StrToCurr("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(rtl::StrToCurrDef("x", Currency(3)), Currency(3));
}

TEST(rtlCurrency, FormatTakesCurrencyExactly) {
    // 0.125 held exactly rounds up at two decimals; as a double it would too,
    // but 2.675 as a double is 2.67499999..., while as Currency it is exact.
    EXPECT_EQ(rtl::Format("%.2f", {C("2.675")}), "2.68");
    EXPECT_EQ(rtl::Format("%.2n", {C("1234567.125")}), "1,234,567.13");
}

TEST(rtlCurrency, MoneyMasksOnTheExactAmount) {
    // The masks that money settings hold, on amounts a double cannot carry:
    // 922337203685477.5807 as a double is 922337203685477.625.
    struct Case {
        // Sections are split by semicolons: positive, negative, zero. The rounded amount picks the
        // section, so -0.004 at two decimals uses the zero one. An empty negative section falls
        // back to the first with a minus sign. Rounding may also add a digit group, as when
        // 999999.5 becomes 1,000,000.
        const char* format;
        // For 90071992547409.925 the nearest double ends in .921875, which would round to .92 and
        // not to the expected .93.
        const char* value;
        const char* text;
    } cases[] = {
        {"#,##0.0000", "922337203685477.5807", "922,337,203,685,477.5807"},
        {"#,##0.00", "922337203685477.5807", "922,337,203,685,477.58"},
        {"#,##0.0000", "-922337203685477.5808", "-922,337,203,685,477.5808"},
        {"#,##0.00", "90071992547409.925", "90,071,992,547,409.93"}, // half away from zero
        {"#,##0.00", "-90071992547409.925", "-90,071,992,547,409.93"},
        {"0.00", "2.675", "2.68"},
        {"#,##0.00;(#,##0.00)", "-1234.5", "(1,234.50)"},
        {"#,##0.00;(#,##0.00);-", "0", "-"},
        {"#,##0.00;(#,##0.00);-", "-0.004", "-"}, // rounds to zero: the zero section
        {"#,##0.00;;zero", "-1234.5", "-1,234.50"},
        {"#,##0.00 \"SAR\"", "1234.5", "1,234.50 SAR"},
        {"0.###", "1.5", "1.5"},
        {"0.###", "2", "2"},
        {"#,##0", "999999.5", "1,000,000"},
        {"", "1234.5", "1234.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        EXPECT_EQ(rtl::FormatCurr(c.format, C(c.value)), c.text);
    }
}

TEST(rtlCurrency, MoneyMasksWriteTheSettingsSeparators) {
    TFormatSettings settings = rtl::InvariantFormatSettings();
    // Each of these separators takes two bytes in UTF-8, so they must be inserted as whole strings
    // and not as single characters.
    settings.ThousandSeparator = "\xD9\xAC"; // ARABIC THOUSANDS SEPARATOR
    settings.DecimalSeparator = "\xD9\xAB";  // ARABIC DECIMAL SEPARATOR
    // The literal is broken after each separator because a hex escape would take in the digits
    // that follow it.
    EXPECT_EQ(rtl::FormatCurr("#,##0.00", C("1234567.5"), settings),
              "1\xD9\xAC"
              "234\xD9\xAC"
              "567\xD9\xAB"
              "50");
}
