/*
 * Pins down the exact text that numbers, booleans and Format strings produce, and which texts read
 * back as values. Most tests walk a table of cases and name the current row with SCOPED_TRACE, so
 * a failure points at its input. Calls that pass no settings use the process-wide ones, and
 * outside the test that replaces them the expected texts rely on a decimal point there. The locale
 * test changes state of the whole process too, and puts it back before it checks anything.
 */
#include "platform/rtl/rtlFormat.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedFormatSettings.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(rtlFormat, InvariantSettings) {
    const TFormatSettings& s = rtl::InvariantFormatSettings();
    EXPECT_EQ(s.DecimalSeparator, ".");
    EXPECT_EQ(s.ThousandSeparator, ",");
    EXPECT_EQ(s.ShortDateFormat, "MM/dd/yyyy");
    EXPECT_EQ(s.DateSeparator, "/");
    EXPECT_EQ(s.TimeSeparator, ":");
    EXPECT_EQ(s.LongMonthNames[0], "January");
    EXPECT_EQ(s.ShortDayNames[0], "Sun");
    // The process-wide settings must show the same decimal point, because many checks below pass
    // no settings at all.
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, ".");
}

TEST(rtlFormat, FloatToStrGeneralForm) {
    const double inf = std::numeric_limits<double>::infinity();
    // Values are rounded to 15 significant digits and lose trailing zeros, so 0.1 + 0.2 gives 0.3.
    // Exponent form starts above 15 integer digits or below 0.0001. Rounding comes before that
    // choice: 999999999999999.4 stays plain, while 999999999999999.6 rounds up to a sixteenth
    // digit and becomes 1E15. In the tie rows, rounding half to even would turn 1234567890123445
    // into 1.23456789012344E15 instead.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e15, "1E15"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1.005, "1.005"},
        {10000 / 137.0, "72.992700729927"},
        {45000 + 43200 / 86400.0, "45000.5"},
        {0.000123456789012345678, "0.000123456789012346"},
        {9.9999999999999999e22, "1E23"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.6, "1E15"},
        // Exact ties at the 16th digit round away from zero.
        {1234567890123455.0, "1.23456789012346E15"},
        {1234567890123445.0, "1.23456789012345E15"},
        {-1234567890123445.0, "-1.23456789012345E15"},
        {5e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::FloatToStr(c.value), c.text);
    }
}

TEST(rtlFormat, FloatToStrFForms) {
    TFormatSettings comma = rtl::InvariantFormatSettings();
    comma.DecimalSeparator = ",";
    comma.ThousandSeparator = ".";
    comma.CurrencyString = "SAR";
    comma.CurrencyFormat = 3;
    // Pattern 8 writes the minus first and the symbol last after a space, as in -1.234,57 SAR; the
    // invariant settings put negative amounts in parentheses.
    comma.NegCurrFormat = 8;
    // The meaning of digits depends on the format. It counts decimals in the fixed, number and
    // currency forms, but in ffExponent it is the least number of exponent digits: 2 gives E+03
    // and 0 gives E-4. There precision counts significant digits, so 3 turns -0.00012 into
    // -1.20E-4. A value that rounds to zero loses its minus, and 1e16 stays in fixed form although
    // it has more than 15 integer digits.
    struct Case {
        double value;
        TFloatFormat format;
        int precision, digits;
        // Held by reference, so the local settings object has to be declared before the table and
        // outlive it.
        const TFormatSettings& settings;
        // The currency rows split their literal after \xA4 because the digit 1 that follows is
        // also a hex digit and would be read as part of the escape.
        const char* text;
    } cases[] = {
        {1234.5678, ffFixed, 15, 2, rtl::InvariantFormatSettings(), "1234.57"},
        {1234.5678, ffNumber, 15, 2, rtl::InvariantFormatSettings(), "1,234.57"},
        {1234567.5, ffNumber, 15, 0, rtl::InvariantFormatSettings(), "1,234,568"},
        {1234.5678, ffExponent, 6, 2, rtl::InvariantFormatSettings(), "1.23457E+03"},
        {-0.00012, ffExponent, 3, 0, rtl::InvariantFormatSettings(), "-1.20E-4"},
        {1234.5678, ffCurrency, 15, 2, rtl::InvariantFormatSettings(),
         "\xC2\xA4"
         "1,234.57"},
        {-1234.5678, ffCurrency, 15, 2, rtl::InvariantFormatSettings(),
         "(\xC2\xA4"
         "1,234.57)"},
        {-1234.5678, ffCurrency, 15, 2, comma, "-1.234,57 SAR"},
        {-0.001, ffFixed, 15, 2, rtl::InvariantFormatSettings(), "0.00"},
        {2.5, ffFixed, 15, 0, rtl::InvariantFormatSettings(), "3"},
        {1234.5678, ffGeneral, 3, 0, rtl::InvariantFormatSettings(), "1.23E3"},
        {1234.5678, ffFixed, 15, 1, comma, "1234,6"},
        {1e16, ffFixed, 15, 2, rtl::InvariantFormatSettings(), "10000000000000000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::FloatToStrF(c.value, c.format, c.precision, c.digits, c.settings), c.text);
    }
}

TEST(rtlFormat, FormatFloatPictures) {
    // A 0 in the picture forces a digit and a # shows one only if needed, so 0.5 under #.## is .5.
    // Sections stand for positive, negative and zero values. The zero section is chosen after
    // rounding, so 0.001 under 0.00 prints zero, and an empty negative section falls back to the
    // first with a minus. Digits beyond the placeholders go in front of the first one, hence 12-3.
    // E+ always shows the exponent's sign, E- only a negative one.
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 1.005, "1.01"}, // the digits FloatToStr shows are rounded
        {"0.00", 2.0 / 3, "0.67"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"#,##0", 0, "0"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"},
        {"0.0#", 1.25, "1.25"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"00000", 42, "00042"},
        {"0.###E+00", 12345, "1.235E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.0E-0", 12000, "1.2E4"},
        {"0.00;(0.00);zero", -5, "(5.00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 0.001, "zero"},
        {"0.00;;zero", -5, "-5.00"},
        {"0.00", -0.001, "0.00"},
        {"'$'#,##0", 1234, "$1,234"},
        {"\"Total: \"0.0", 3.14159, "Total: 3.1"},
        {"#-#", 123, "12-3"},
        {"", 0.1, "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(rtl::FormatFloat(c.format, c.value), c.text);
    }
}

TEST(rtlFormat, IntegersToText) {
    // Written as a subtraction because 2147483648 does not fit an int; negating that literal would
    // give a wider type and might select another overload.
    EXPECT_EQ(rtl::IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(rtl::IntToStr(Int64{9223372036854775807}), "9223372036854775807");
    EXPECT_EQ(rtl::UIntToStr(UInt64{18446744073709551615u}), "18446744073709551615");
    // The second argument is a minimum width: it pads 255 to 00FF but never cuts, so -1 with width
    // 2 keeps all eight digits.
    EXPECT_EQ(rtl::IntToHex(255, 4), "00FF");
    EXPECT_EQ(rtl::IntToHex(-1, 2), "FFFFFFFF");
    // The width of the argument's type decides how many digits a negative number has, here 16 for
    // 64 bits.
    EXPECT_EQ(rtl::IntToHex(Int64{-1}, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(rtl::IntToHex(Cardinal{0xABCDu}, 0), "ABCD");
}

TEST(rtlFormat, StrToIntRules) {
    // A leading blank is accepted and a trailing one is not. Hex digits fill the 32-bit pattern,
    // so $FFFFFFFF reads as -1, while decimal 2147483648 is out of range and $100000000 needs a
    // 33rd bit.
    struct Case {
        const char* text;
        bool valid;
        Integer value;
    } cases[] = {
        {"12", true, 12},
        {" 12", true, 12},
        {"+7", true, 7},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483647", true, 2147483647},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"12 ", false, 0},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"$", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Integer value = 0;
        ASSERT_EQ(rtl::TryStrToInt(c.text, value), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
        // No valid row holds -99, so the default cannot be mistaken for a parsed value.
        EXPECT_EQ(rtl::StrToIntDef(c.text, -99), c.valid ? c.value : -99);
    }
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToInt("abc"); }),
              "'abc' is not a valid integer value");
    EXPECT_EQ(rtl::StrToInt64("9223372036854775807"), Int64{9223372036854775807});
    EXPECT_EQ(rtl::StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    // One past the largest Int64: overflow yields the default instead of wrapping round.
    EXPECT_EQ(rtl::StrToInt64Def("9223372036854775808", 5), 5);
}

TEST(rtlFormat, StrToFloatRules) {
    TFormatSettings comma = rtl::InvariantFormatSettings();
    comma.DecimalSeparator = ",";
    // Unlike the integer readers, blanks are allowed on both sides. Only the decimal separator of
    // the given settings is accepted, and thousand separators are refused even where they are well
    // placed. A number too small for a double reads as 0, but one too large is an error.
    struct Case {
        const char* text;
        const TFormatSettings& settings;
        bool valid;
        double value;
    } cases[] = {
        {"1.5", rtl::InvariantFormatSettings(), true, 1.5},
        {" 1.5 ", rtl::InvariantFormatSettings(), true, 1.5},
        {"1E3", rtl::InvariantFormatSettings(), true, 1000},
        {"-1.5e-3", rtl::InvariantFormatSettings(), true, -0.0015},
        {".5", rtl::InvariantFormatSettings(), true, 0.5},
        {"5.", rtl::InvariantFormatSettings(), true, 5},
        {"0.1", rtl::InvariantFormatSettings(), true, 0.1},
        {"72.992700729927", rtl::InvariantFormatSettings(), true, 72.992700729927},
        {"0.1234567890123456789012345678", rtl::InvariantFormatSettings(), true, 0.12345678901234568},
        {"-7000000000000.5", rtl::InvariantFormatSettings(), true, -7000000000000.5},
        {"-0", rtl::InvariantFormatSettings(), true, 0},
        {"1e-400", rtl::InvariantFormatSettings(), true, 0},
        {"1,5", comma, true, 1.5},
        {"1,5", rtl::InvariantFormatSettings(), false, 0},
        {"1.5", comma, false, 0},
        {"1,000.5", rtl::InvariantFormatSettings(), false, 0},
        {"1e400", rtl::InvariantFormatSettings(), false, 0},
        {"1e", rtl::InvariantFormatSettings(), false, 0},
        {"", rtl::InvariantFormatSettings(), false, 0},
        {".", rtl::InvariantFormatSettings(), false, 0},
        {"abc", rtl::InvariantFormatSettings(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a call that reports success without storing a value fails, also in
        // the rows that expect 0.
        double value = -1;
        ASSERT_EQ(rtl::TryStrToFloat(c.text, value, c.settings), c.valid);
        if (c.valid) {
            // Compared exactly rather than within a tolerance: the reader has to arrive at the
            // same double as the literal in the table.
            EXPECT_EQ(value, c.value);
        }
    }
    // Zero reads without a sign, however it is written.
    EXPECT_FALSE(std::signbit(rtl::StrToFloat("-0")));
    // The sign bit is tested because -0.0 compares equal to 0.0, so the table above cannot tell
    // them apart.
    EXPECT_FALSE(std::signbit(rtl::StrToFloat("-0.000")));
    // NaN is unequal even to itself, which rules out EXPECT_EQ.
    EXPECT_TRUE(std::isnan(rtl::StrToFloat("NAN")));
    EXPECT_EQ(rtl::StrToFloat("-INF"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(rtl::StrToFloatDef("x", 2.5), 2.5);
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToFloat("1,5"); }),
              "'1,5' is not a valid floating point value");
}

TEST(rtlFormat, Booleans) {
    // Without the second argument the result is a number, with -1 for true; passing true asks for
    // words.
    EXPECT_EQ(rtl::BoolToStr(true), "-1");
    EXPECT_EQ(rtl::BoolToStr(false), "0");
    EXPECT_EQ(rtl::BoolToStr(true, true), "True");
    EXPECT_EQ(rtl::BoolToStr(false, true), "False");
    // Words match in any letter case. Numbers count as well, and a nonzero one such as 2.5 is
    // true.
    struct Case {
        const char* text;
        bool valid;
        bool value;
    } cases[] = {
        {"True", true, true}, {"false", true, false}, {"TRUE", true, true},  {"-1", true, true},
        {"0", true, false},   {"2.5", true, true},    {"yes", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected value, so a result that was never stored shows
        // up.
        bool value = !c.value;
        ASSERT_EQ(rtl::TryStrToBool(c.text, value), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)rtl::StrToBool("yes"); }),
              "'yes' is not a valid boolean value");
}

TEST(rtlFormat, FormatSpecifiers) {
    // Typed as 64-bit on purpose, since %u and %x follow the argument's width: an int -1 gives
    // 4294967295 under %u, this one 18446744073709551615.
    const int64_t minusOne64 = -1;
    const char* emoji = "\xF0\x9F\x98\x80"; // two UTF-16 code units
    // Width and precision of %s count UTF-16 units, not bytes. The two-byte \xC3\xA9 is one unit,
    // so %-4s adds three blanks; the emoji takes two, so %3s adds one, and %.1s drops it rather
    // than split the pair.
    struct Case {
        const char* format;
        // An index such as %1:s also moves the position for what follows, so the next plain %s
        // takes argument 2. A * consumes an argument of its own ahead of the value. Currency raw
        // units are ten-thousandths: FromRaw(1250) is 0.125, which rounds to 0.13.
        std::vector<FormatArg> args;
        // For %e the precision is the total of significant digits, not decimals: %.3e gives
        // 1.23E+003, and the default is 15.
        std::string text;
    } cases[] = {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {-5}, "-005"},
        {"%d", {minusOne64}, "-1"},
        {"%u", {-1}, "4294967295"},
        {"%u", {minusOne64}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%X", {-1}, "FFFFFFFF"},
        {"%x", {minusOne64}, "FFFFFFFFFFFFFFFF"},
        {"%.4x", {255}, "00FF"},
        {"%s", {"abc"}, "abc"},
        {"%5s", {std::string("ab")}, "   ab"},
        {"%.2s", {std::string_view("abcdef")}, "ab"},
        {"%-4s|", {"\xC3\xA9"}, "\xC3\xA9   |"},
        {"%3s", {emoji}, std::string(" ") + emoji},
        {"%.1s|", {emoji}, "|"},
        {"%s", {'x'}, "x"},
        {"%f", {1.5}, "1.50"},
        {"%.3f", {2.0 / 3}, "0.667"},
        {"%.1f", {2.25}, "2.3"},
        {"%.0f", {-0.4}, "0"},
        {"%e", {1234.5678}, "1.23456780000000E+003"},
        {"%.3e", {1234.5678}, "1.23E+003"},
        {"%g", {0.1}, "0.1"},
        {"%g", {1234.5678}, "1234.5678"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.2f", {Currency::FromRaw(1250)}, "0.13"},
        {"%m",
         {Currency(1234) + Currency::FromRaw(5000)},
         "\xC2\xA4"
         "1,234.50"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%*d|", {5, 42}, "   42|"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"100%%", {}, "100%"},
        {"%s-%d", {"x", 1}, "x-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(rtl::Format(c.format, c.args), c.text);
    }
    // Pointers are padded with zeros to 16 upper-case hex digits.
    EXPECT_EQ(rtl::Format("%p", {reinterpret_cast<const void*>(0xABC)}), "0000000000000ABC");
    EXPECT_EQ(rtl::Format("%d and %s", {1, "one"}), "1 and one");
}

TEST(rtlFormat, FormatRejectsWrongArguments) {
    // Arguments are not converted between kinds: %d refuses 1.5 and a Currency, and %f refuses the
    // integer 1. Running out of arguments has a message of its own, and both messages quote the
    // whole format string.
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* message;
    } cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {Currency(1)}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%z", {1}, "Format '%z' invalid or incompatible with argument"},
        {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%d", {}, "No argument for format '%d'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(kvtest::MessageOf<EConvertError>([&] { (void)rtl::Format(c.format, c.args); }), c.message);
    }
}

// Text from numbers never follows the C library's locale.
TEST(rtlFormat, IgnoresTheCLocale) {
    // Passing nullptr only queries the locale. The name is copied because a later setlocale call
    // may overwrite the returned buffer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Any installed locale whose decimal separator is a comma will do.
    bool switched = false;
    // Names differ between systems; setlocale returns null and changes nothing when one is not
    // installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed (de_DE.UTF-8)";
    if (std::string(std::localeconv()->decimal_point) != ",") {
        // Must come before GTEST_SKIP, which returns from the test and would leave the locale
        // switched for later ones.
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "the locale found has no decimal comma";
    }
    // Results are collected while the comma locale is active and compared only after it has been
    // put back, so a failed check cannot leave it behind.
    const std::string floatText = rtl::FloatToStr(1.5);
    const std::string formatted = rtl::Format("%.2f|%e", {1.5, 1.5});
    const std::string picture = rtl::FormatFloat("#,##0.00", 1234.5);
    double parsed = 0;
    const bool read = rtl::TryStrToFloat("1.5", parsed);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(floatText, "1.5");
    EXPECT_EQ(formatted, "1.50|1.50000000000000E+000");
    EXPECT_EQ(picture, "1,234.50");
    EXPECT_TRUE(read);
    EXPECT_EQ(parsed, 1.5);
}

TEST(rtlFormat, ProcessSettingsAreUsedByDefault) {
    // Declared before SetFormatSettings is called, as the change below reaches the whole process.
    kvtest::ScopedFormatSettings settings;
    TFormatSettings german = rtl::InvariantFormatSettings();
    german.DecimalSeparator = ",";
    german.ThousandSeparator = ".";
    rtl::SetFormatSettings(german);
    EXPECT_EQ(rtl::FloatToStr(1.5), "1,5");
    EXPECT_EQ(rtl::Format("%n", {1234.5}), "1.234,50");
    EXPECT_EQ(rtl::StrToFloat("1,5"), 1.5);
    // Settings passed explicitly win over the process-wide ones.
    EXPECT_EQ(rtl::FloatToStr(1.5, rtl::InvariantFormatSettings()), "1.5");
}

TEST(rtlFormat, LocaleSettingsFillEveryField) {
    const TFormatSettings s = rtl::LocaleFormatSettings();
    EXPECT_FALSE(s.DecimalSeparator.empty());
    EXPECT_FALSE(s.ShortDateFormat.empty());
    // The values depend on the machine, so only presence is checked. Index 11 here and 6 below are
    // the last month and day, which a fill that stops early would leave empty.
    EXPECT_FALSE(s.LongMonthNames[11].empty());
    EXPECT_FALSE(s.LongDayNames[6].empty());
}
