/*
 * Checks the helpers that turn numbers, dates, periods, GUIDs, typed values and arrays into text
 * or JSON and back, together with small calculations and type queries. Most tests walk a table of
 * inputs and expected results, with SCOPED_TRACE naming the row that fails. The kind recorded in a
 * TValue or template type decides the form: display text is made for reading, storage text and
 * array text for reading back. TColourKind and Moment() are shared by several of the value tests,
 * and MomentSeconds must stay the same instant as Moment().
 */
#include "framework/params/pmpUtils.h"

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(pmpUtils, StrIsNumberFollowsTheCharacterRules) {
    struct Case {
        const char* Text;
        bool Number;
    };
    // A dot needs a digit after it but none before, so ".5" passes and "1." does not. An exponent
    // needs a mantissa and digits of its own. It may hold a dot, as "1e5.5" shows, so the answer
    // is a check of characters and no promise that the text converts.
    const Case cases[] = {
        {"12", true},   {"-1.5", true},   {".5", true},     {"1e5", true},  {"1E+5", true}, {"7", true},
        {"+5", true},   {"1e5.5", true},  {"1e-5", true},   {"", false},    {".", false},   {"-", false},
        {"1.", false},  {"1e", false},    {"1.2.3", false}, {"+-1", false}, {"1,5", false}, {"-e5", false},
        {"1e+", false}, {"1e5e5", false}, {"1+5", false},   {"a", false},   {"1a", false},  {"1e+-5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pmu::StrIsNumber(c.Text), c.Number);
    }
}

TEST(pmpUtils, StrIsIntegerTakesASignAndDigits) {
    struct Case {
        const char* Text;
        bool Integer;
    };
    // A sign may only stand in front, and a sign alone passes. A true answer therefore does not
    // promise that the text can be converted; the empty text is refused.
    const Case cases[] = {{"-", true},    {"+", true},   {"12", true},  {"-12", true}, {"", false},
                          {"1.0", false}, {"1-", false}, {" 1", false}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pmu::StrIsInteger(c.Text), c.Integer);
    }
}

TEST(pmpUtils, AsBooleanDecidesOnTheFirstCharacter) {
    struct Case {
        const char* Text;
        bool Default;
        bool Result;
    };
    // The case of the letter does not matter. "Off" gives the default because its first letter
    // would fit "on" just as well, and so do an unknown letter and an empty text.
    const Case cases[] = {{"yes", false, true}, {"Off", true, true}, {"0", true, false}, {"", true, true},
                          {"no", true, false},  {"t", false, true},  {"F", true, false}, {"x", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pmu::AsBoolean(c.Text, c.Default), c.Result);
    }
}

TEST(pmpUtils, SplitKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    // Each separator ends a piece, so n separators give n + 1 pieces, also when the text ends with
    // one. Only the empty text gives no piece at all.
    EXPECT_EQ(pmu::Split("a,,b", U','), (Pieces{"a", "", "b"}));
    EXPECT_EQ(pmu::Split("a,", U','), (Pieces{"a", ""}));
    EXPECT_EQ(pmu::Split("", U','), Pieces{});
    // The last two arguments are a 1-based start and a count: four characters from position 2 of
    // "{1,23}" are "1,23", the text without its braces. A count of 0 gives no pieces.
    EXPECT_EQ(pmu::Split("{1,23}", U',', 2, 4), (Pieces{"1", "23"}));
    EXPECT_EQ(pmu::Split("{1,23}", U',', 2, 0), Pieces{});
    // Both letters take two bytes in UTF-8, so the cut has to fall between characters and not at a
    // fixed byte position.
    EXPECT_EQ(pmu::Split("ä;ö", U';'), (Pieces{"ä", "ö"}));
}

TEST(pmpUtils, CharCountsCountUtf16Positions) {
    EXPECT_EQ(pmu::CharCount("a,b,c", U','), 2);
    // Here the last two arguments are the first and last position, both included, unlike the count
    // that Split takes. Positions 3 to 5 of "a,b,c" are "b,c" with one comma. A reversed range
    // counts nothing.
    EXPECT_EQ(pmu::CharCount("a,b,c", U',', 3, 5), 1);
    EXPECT_EQ(pmu::CharCount("a,b,c", U',', 5, 3), 0);
    // Positions start at 1. They count UTF-16 units, so they cannot serve as byte indexes into a
    // std::string that holds more than ASCII.
    EXPECT_EQ(pmu::CharPoses("a,b,c", U','), (std::vector<Integer>{2, 4}));
    // A character outside the BMP takes two positions.
    EXPECT_EQ(pmu::CharPoses("\U0001F600,x,", U','), (std::vector<Integer>{3, 5}));
    // An end behind the text is cut to its length.
    EXPECT_EQ(pmu::CharPoses("a,b", U',', 1, 100), (std::vector<Integer>{2}));
}

TEST(pmpUtils, ConcatNSJoinsWithADot) {
    // Without a namespace no dot is put in front. Without a name the result is empty, so a bare
    // "ns." never appears.
    EXPECT_EQ(pmu::ConcatNS("", "x"), "x");
    EXPECT_EQ(pmu::ConcatNS("ns", ""), "");
    EXPECT_EQ(pmu::ConcatNS("ns", "x"), "ns.x");
}

TEST(pmpUtils, FormatPeriodShowsTheNeededParts) {
    struct Case {
        Int64 Seconds;
        const char* Text;
    };
    // Leading parts that are zero are left out, but all parts below the first one shown stay.
    // 90061 seconds are 86400 + 3600 + 60 + 1, hence 1D:01H:01M:01S. Days are neither padded nor
    // turned into larger units.
    const Case cases[] = {{0, "00S"},
                          {59, "59S"},
                          {60, "01M:00S"},
                          {3725, "01H:02M:05S"},
                          {90061, "1D:01H:01M:01S"},
                          {86400, "1D:00H:00M:00S"},
                          {3600, "01H:00M:00S"},
                          {1209600, "14D:00H:00M:00S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(pmu::FormatPeriod(c.Seconds), c.Text);
    }
    const TDateTime start = rtl::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    // A TDateTime counts in days, so 3725 seconds are the fraction 3725 / 86400. The difference of
    // two such values can fall a hair below the whole second, and plain truncation could then show
    // 04S. The order of the two moments does not matter.
    EXPECT_EQ(pmu::FormatPeriod(start, start + 3725.0 / 86400), "01H:02M:05S");
    EXPECT_EQ(pmu::FormatPeriod(start + 3725.0 / 86400, start), "01H:02M:05S");
}

TEST(pmpUtils, FixedFormatsUseTheirMasks) {
    EXPECT_EQ(pmu::Format(true), "true");
    EXPECT_EQ(pmu::Format(false), "false");
    // Zero amounts and zero numbers show as nothing, and negative ones stand in parentheses
    // instead of carrying a sign. This form is for display only.
    EXPECT_EQ(pmu::Format(Currency()), "");
    EXPECT_EQ(pmu::Format(rtl::StrToCurr("-1234.5")), "(1,234.5)");
    // Amounts show at most two decimals, and the half in .125 is rounded up to .13. A double keeps
    // all three decimals of 0.125 further down.
    EXPECT_EQ(pmu::Format(rtl::StrToCurr("1234567.125")), "1,234,567.13");
    EXPECT_EQ(pmu::Format(0.0), "");
    EXPECT_EQ(pmu::Format(-1234.5), "(1,234.5)");
    EXPECT_EQ(pmu::Format(0.125), "0.125");
    const TDateTime moment = rtl::EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
    EXPECT_EQ(pmu::FormatDate(moment), "2024-03-05");
    EXPECT_EQ(pmu::FormatTime(moment), "07:08:09");
    // The first flag asks for the time and the second for its seconds. Without the time the second
    // flag has no effect.
    EXPECT_EQ(pmu::Format(moment, false, true), "2024-03-05");
    EXPECT_EQ(pmu::Format(moment, true, false), "2024-03-05 07:08");
    EXPECT_EQ(pmu::Format(moment, true, true), "2024-03-05 07:08:09");
}

TEST(pmpUtils, SafeRateRoundsThenCuts) {
    struct Case {
        const char* A;
        const char* B;
        const char* Rate;
    };
    // The rate is A * 100 / B, rounded to four decimals and then cut to two. 2 / 3 gives 66.6667
    // and then 66.66, where plain rounding would give 66.67. The cut goes towards zero, so
    // negative rates behave alike, and a zero divisor gives 0. In the last row A * 100 would be 9
    // * 10^16, far beyond the largest Currency of about 9.2 * 10^14.
    const Case cases[] = {{"1", "3", "33.33"},
                          {"2", "3", "66.66"},
                          {"5", "0", "0"},
                          {"-2", "3", "-66.66"},
                          {"1", "8", "12.5"},
                          {"50", "50", "100"},
                          {"2", "-3", "-66.66"},
                          // 0.00005 * 100 / 3 = 0.0016666..: four decimals give 0.0017, the cut 0
                          {"0.00005", "3", "0"},
                          // huge amounts do not overflow on the way
                          {"900000000000000", "900000000000000", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        EXPECT_EQ(pmpUtils::SafeRate(rtl::StrToCurr(c.A), rtl::StrToCurr(c.B)), rtl::StrToCurr(c.Rate));
    }
}

TEST(pmpUtils, SafeDivideAnswersZeroForAZeroDivisor) {
    EXPECT_EQ(pmpUtils::SafeDivide(1.0, 0.0), 0);
    EXPECT_EQ(pmpUtils::SafeDivide(1.0, 4.0), 0.25);
    EXPECT_EQ(pmpUtils::SafeDivide(Currency(1), Currency()), 0);
    // Dividing two amounts gives a plain ratio, here 1 / 8 = 0.125.
    EXPECT_EQ(pmpUtils::SafeDivide(Currency(1), Currency(8)), 0.125);
    EXPECT_EQ(pmpUtils::SafeDivide(2.0, 3.0, 0.0), 0);
    // The form with three arguments multiplies the first two and divides by the third: 2 * 3 / 4 =
    // 1.5. The zero check above applies to that third argument.
    EXPECT_EQ(pmpUtils::SafeDivide(2.0, 3.0, 4.0), 1.5);
}

TEST(pmpUtils, CoalesceFamily) {
    // The first element that differs from its type's empty value wins, be it an empty text, 0, a
    // null pointer or a zero amount. If there is none, the empty value itself is the answer.
    EXPECT_EQ(pmpUtils::Coalesce<std::string>({"", "", "a"}), "a");
    EXPECT_EQ(pmpUtils::Coalesce<std::string>({"", ""}), "");
    EXPECT_EQ(pmpUtils::Coalesce({0, 0}), 0);
    EXPECT_EQ(pmpUtils::Coalesce({0, 3, 4}), 3);
    TObject object;
    EXPECT_EQ(pmpUtils::Coalesce<TObject*>({nullptr, &object}), &object);
    EXPECT_EQ(pmpUtils::Coalesce({Currency(), Currency(2)}), Currency(2));

    // For booleans the plain form asks whether at least one is true. The second argument changes
    // the question: with true all must be true, with false one is enough.
    EXPECT_TRUE(pmpUtils::Coalesce({false, true}));
    EXPECT_FALSE(pmpUtils::Coalesce({false, false}));
    EXPECT_TRUE(pmpUtils::Coalesce({true, true}, true));   // all True
    EXPECT_FALSE(pmpUtils::Coalesce({true, false}, true)); // not all True
    EXPECT_TRUE(pmpUtils::Coalesce({true, false}, false));

    // Two true values give false here, unlike a plain "or". In both this function and CoalesceLONA
    // an empty list answers false.
    EXPECT_TRUE(pmpUtils::XBool({true, false}));
    EXPECT_FALSE(pmpUtils::XBool({true, true}));
    EXPECT_FALSE(pmpUtils::XBool(std::initializer_list<bool>{}));
    EXPECT_TRUE(pmpUtils::CoalesceLONA({false, true, false}));
    EXPECT_FALSE(pmpUtils::CoalesceLONA({false, false}));
    EXPECT_FALSE(pmpUtils::CoalesceLONA(std::initializer_list<bool>{}));

    // This is an ordinary function call, so both alternatives are evaluated before one is chosen.
    // It cannot guard an expression that must not run.
    EXPECT_EQ(pmpUtils::IIF(true, 1, 2), 1);
    EXPECT_EQ(pmpUtils::IIF(false, "a", "b"), "b");
    // One common element is enough. Texts are compared with their case, and an empty list has
    // nothing in common with another.
    EXPECT_TRUE(pmpUtils::Overlapped(std::vector<std::string>{"a", "b"}, std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(pmpUtils::Overlapped(std::vector<std::string>{"a"}, std::vector<std::string>{"A"}));
    EXPECT_TRUE(pmpUtils::Overlapped(std::vector<Integer>{1, 2}, std::vector<Integer>{2}));
    EXPECT_FALSE(pmpUtils::Overlapped(std::vector<Integer>{}, std::vector<Integer>{2}));
}

TEST(pmpUtils, GuidTexts) {
    const std::string guid = pmu::CreateGuid();
    // The 38 characters are 32 hex digits, 4 hyphens and 2 braces. The UUID form drops the braces
    // and has 36, the text form also drops the hyphens and has 32.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid, rtl::LowerCase(guid));
    EXPECT_EQ(pmu::CreateUUID().size(), 36u);
    const std::string text = pmu::CreateUUIDText();
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The two conversions differ in case: GuidToUUID gives upper case, FixUUID lower case. FixUUID
    // also puts the hyphens where they belong, even if the input has only some of them.
    EXPECT_EQ(pmu::GuidToUUID("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}"), "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_EQ(pmu::FixUUID("{0A1B2C3D4E5F6A7B-8C9D0E1F2A3B4C5D}"), "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d");
}

TEST(pmpUtils, EpochsCountMilliseconds) {
    // One day is 86400000 ms, and the 5 ms come on top. With true the date-time is taken as UTC,
    // so the expected numbers hold in any time zone.
    EXPECT_EQ(pmu::DateTimeToUnixMs(rtl::EncodeDateTime(1970, 1, 2, 0, 0, 0, 5), true), 86400005);
    // Moments before 1970 give negative numbers, here exactly one day.
    EXPECT_EQ(pmu::DateTimeToUnixMs(rtl::EncodeDate(1969, 12, 31), true), -86400000);
    EXPECT_EQ(pmu::UnixMsToDateTime(86400005, true), rtl::EncodeDateTime(1970, 1, 2, 0, 0, 0, 5));
    const Int64 epoch = pmu::CurrentEpoch();
    // The bound lies in November 2023 and also catches a result in seconds, which would be a
    // thousand times smaller.
    EXPECT_GT(epoch, 1700000000000);
    // The "$" in front makes StrToInt64 read hex digits. The clock is read twice, so only whole
    // seconds are compared.
    EXPECT_EQ(rtl::StrToInt64("$" + pmu::CurrentEpochHex()) / 1000, epoch / 1000);
}

TEST(pmpUtils, RemoveCharsRemovesOrReplaces) {
    const TCharSet set{U'-', U'/'};
    // A replacement of 0 means removal; any other character takes the place of each one found, so
    // the length in characters stays the same.
    EXPECT_EQ(pmu::RemoveChars("a-b/c", set, 0), "abc");
    EXPECT_EQ(pmu::RemoveChars("a-b/c", set, U'_'), "a_b_c");
    EXPECT_EQ(pmu::RemoveChars("", set, U'_'), "");
    EXPECT_EQ(pmu::RemoveChars("ä-ö", set, 0), "äö");
}

TEST(pmpUtils, SumArrAddsUp) {
    EXPECT_EQ(pmu::SumArr(std::vector<Integer>{1, 2, 3}), 6);
    // The sum runs in 64 bits: 2147483647 + 1 gives 2147483648 instead of wrapping to a negative
    // number.
    EXPECT_EQ(pmu::SumArr(std::vector<Integer>{INT32_MAX, 1}), Int64{INT32_MAX} + 1);
    // Currency counts in fixed decimal steps, so 0.1 + 0.2 is exactly 0.3, which does not hold for
    // doubles.
    EXPECT_EQ(pmu::SumArr(std::vector<Currency>{rtl::StrToCurr("0.1"), rtl::StrToCurr("0.2")}), rtl::StrToCurr("0.3"));
}

enum TColourKind : int { ckRed, ckGreen, ckBlue };
// The parameter is not used; its type alone selects this overload for the enumeration. The names
// must follow the order of the enumerators, because the ordinal picks the name: 2 gives "ckBlue".
const TTypeInfo* RttiEnumTypeInfo(TColourKind) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TColourKind", {"ckRed", "ckGreen", "ckBlue"});
    return &info;
}

// 2024-03-05 10:20:30, taken as UTC, in Unix seconds.
constexpr Int64 MomentSeconds = 1709634030;

TDateTime Moment() {
    return rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0);
}

TEST(pmpUtils, ValueTextsByKind) {
    struct Case {
        const char* Name;
        TValue Value;
        const char* Display; // AsString
        const char* Storage; // ValueToString, ISO dates off
        const char* ISO;     // ValueToString, ISO dates on
    };
    // The table below keeps only the c_str() pointer, so this string has to outlive it.
    const std::string seconds = rtl::IntToStr(MomentSeconds);
    // Display text drops seconds, groups thousands and shows zero as nothing, while the storage
    // forms keep the value whole. A bare time counts from day zero of TDateTime, 1899-12-30, which
    // is -2209161600 in Unix seconds. Adding the 37230 seconds of 10:20:30 gives -2209124370.
    const Case cases[] = {
        {"integer", TValue::From(Integer{-42}), "-42", "-42", "-42"},
        {"int64", TValue::From(Int64{99999999999}), "99999999999", "99999999999", "99999999999"},
        {"boolean", TValue::From(true), "True", "true", "true"},
        {"enumeration", TValue::From(ckBlue), "ckBlue", "ckBlue", "ckBlue"},
        {"date-time", TValue::From(Moment()), "2024-03-05 10:20", seconds.c_str(), "2024-03-05 10:20:30"},
        {"date", TValue::FromFloat(rtl::DateTypeInfo(), rtl::EncodeDate(2024, 3, 5)), "2024-03-05", "1709596800",
         "2024-03-05"},
        {"time", TValue::FromFloat(rtl::TimeTypeInfo(), rtl::EncodeTime(10, 20, 30, 0)), "10:20", "-2209124370",
         "10:20:30"},
        {"currency", TValue::From(rtl::StrToCurr("-1234.5")), "(1,234.5)", "-1234.5", "-1234.5"},
        {"double", TValue::From(1234.25), "1,234.25", "1234.25", "1234.25"},
        {"zero double", TValue::From(0.0), "", "0", "0"},
        {"string", TValue::From(std::string("abc")), "abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(pmu::AsString(c.Value), c.Display);
        EXPECT_EQ(pmu::ValueToString(c.Value, false), c.Storage);
        EXPECT_EQ(pmu::ValueToString(c.Value, true), c.ISO);
    }
}

// Only looks at the value. The temporary passed in by the tests lives until the end of the whole
// expression, long enough for its text to be made.
std::string JsonText(const std::unique_ptr<TDON_Value>& Value) {
    return pmpClasses::JsonText(Value.get());
}

TEST(pmpUtils, CreateJsonValueByKind) {
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(Integer{7}))), "7");
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through a double
    // would end in 992.
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(Int64{9007199254740993}))), "9007199254740993");
    // The largest amount has 19 digits, more than a double can carry, so it has to be written from
    // its decimal form.
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(Currency::MaxValue()))), "922337203685477.5807");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(false))), "false");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(ckGreen))), "\"ckGreen\"");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(Moment()))), rtl::IntToStr(MomentSeconds));
    // A string that reads as a JSON array is put in as that array, not as quoted text. The broken
    // "[1," fails to parse and stays a string.
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(std::string("[1,2]")))), "[1,2]");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(std::string("[1,")))), "\"[1,\"");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(std::string("x")))), "\"x\"");
    // An empty string becomes null, the same as a value without a type.
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue::From(std::string()))), "null");
    EXPECT_EQ(JsonText(pmu::CreateJsonValue(TValue())), "null");
}

TEST(pmpUtils, UpdateValueReadsTheMemberByTheValuesKind) {
    auto json = pmpClasses::ParseJSONValue(
        R"({"n": 12, "b": true, "e": 2, "d": 1709634030, "iso": "2024-03-05T10:20:30", "f": 1.23456789, "s": "x",)"
        R"( "m": 922337203685477.5807})");
    // The kind the value has before the call decides how the member is read, so it needs its type
    // first even though its content is replaced.
    TValue number = TValue::From(Integer{0});
    pmu::UpdateValue(number, "n", json.get());
    EXPECT_EQ(number.AsInteger(), 12);
    TValue flag = TValue::From(false);
    pmu::UpdateValue(flag, "b", json.get());
    EXPECT_TRUE(flag.AsBoolean());
    // The member holds the ordinal 2, which becomes the third enumerator.
    TValue colour = TValue::From(ckRed);
    pmu::UpdateValue(colour, "e", json.get());
    EXPECT_EQ(colour.AsString(), "ckBlue");
    TValue date = TValue::From(TDateTime());
    // A date member may be a number of Unix seconds or an ISO text; both stand for the same
    // moment.
    pmu::UpdateValue(date, "d", json.get());
    EXPECT_EQ(date.AsExtended(), Moment().Value);
    pmu::UpdateValue(date, "iso", json.get());
    EXPECT_EQ(date.AsExtended(), Moment().Value);
    TValue real = TValue::From(0.0);
    pmu::UpdateValue(real, "f", json.get());
    EXPECT_EQ(real.AsExtended(), 1.23456789);
    TValue amount = TValue::From(Currency());
    // The amount has to arrive to its last decimal, which a number read as a double would lose.
    pmu::UpdateValue(amount, "m", json.get());
    EXPECT_EQ(amount.AsCurrency(), Currency::MaxValue());
    TValue text = TValue::From(std::string());
    pmu::UpdateValue(text, "missing", json.get());
    EXPECT_EQ(text.AsString(), "");
}

TEST(pmpUtils, IsValueDefaultByKind) {
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(Integer{0})));
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(0.0)));
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(false)));
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(std::string())));
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(static_cast<TObject*>(nullptr))));
    EXPECT_TRUE(pmu::IsValueDefault(TValue::From(std::vector<Integer>{})));
    EXPECT_FALSE(pmu::IsValueDefault(TValue::From(Integer{1})));
    // Only the length counts for an array: one element makes it non-default, even if that element
    // is 0.
    EXPECT_FALSE(pmu::IsValueDefault(TValue::From(std::vector<Integer>{0})));
    EXPECT_FALSE(pmu::IsValueDefault(TValue::From(Variant())));
    // For an empty list "all are default" is true and "at least one is default" is false, so the
    // two questions are not simply opposites.
    EXPECT_TRUE(pmu::IsValueDefault(std::vector<TValue>{}));
    EXPECT_FALSE(pmu::IsAnyDefault(std::vector<TValue>{}));
    const std::vector<TValue> mixed{TValue::From(Integer{1}), TValue::From(std::string())};
    EXPECT_FALSE(pmu::IsValueDefault(mixed));
    EXPECT_TRUE(pmu::IsAnyDefault(mixed));
}

TEST(pmpUtils, StrToReadsByKind) {
    EXPECT_EQ(pmu::StrTo<Integer>("", 9), 9);
    EXPECT_EQ(pmu::StrTo<Integer>("42", 9), 42);
    // The fraction is cut towards zero: -7.9 gives -7, not -8. Text that does not read as a number
    // gives the default, like empty text.
    EXPECT_EQ(pmu::StrTo<Integer>("-7.9", 9), -7);
    EXPECT_EQ(pmu::StrTo<Integer>("abc", 9), 9);
    EXPECT_EQ(pmu::StrTo<Int64>("99999999999", 0), 99999999999);
    // A number other than 0 counts as true, also a negative one.
    EXPECT_TRUE(pmu::StrTo<bool>("-1", false));
    EXPECT_TRUE(pmu::StrTo<bool>("yes", false));
    EXPECT_FALSE(pmu::StrTo<bool>("no", true));
    EXPECT_EQ(pmu::StrTo<TColourKind>("2", ckRed), ckBlue);
    // Only ordinals are read. A name gives the default, which is ckGreen here so that it cannot be
    // mistaken for a parsed ckBlue.
    EXPECT_EQ(pmu::StrTo<TColourKind>("ckBlue", ckGreen), ckGreen);
    EXPECT_EQ(pmu::StrTo<double>("1.5", 0), 1.5);
    EXPECT_EQ(pmu::StrTo<Currency>("1.2345", Currency()), rtl::StrToCurr("1.2345"));
    EXPECT_EQ(pmu::StrTo<std::string>("x", "y"), "x");
    EXPECT_EQ(pmu::StrTo<Variant>("x", Variant()).AsString(), "x");
}

TEST(pmpUtils, StrToReadsDatesFourWays) {
    // Day 1 differs from all the dates in the table, so a row that falls back cannot pass for one
    // that was read.
    const TDateTime fallback = 1;
    struct Case {
        const char* Text;
        double Expected;
    };
    // A small number is a day count, so 45000.5 is noon on 2023-03-15, while a number as large as
    // 1709634030 is taken as Unix seconds. An impossible day is refused and not carried over into
    // March.
    const Case cases[] = {
        {"2024-03-05", rtl::EncodeDate(2024, 3, 5)}, // ISO date
        {"03/05/2024", rtl::EncodeDate(2024, 3, 5)}, // short date form
        {"45000.5", 45000.5},                        // day number
        {"1709634030", Moment()},                    // Unix seconds
        {"0", fallback},                             // no date
        {"abc", fallback},                           // nothing reads
        {"2024-02-30", fallback},                    // impossible day
        {"", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pmu::StrTo<TDateTime>(c.Text, fallback).Value, c.Expected);
    }
}

TEST(pmpUtils, ArrayTextsReadBack) {
    // Braces, brackets and a bare list read alike, so texts in array form and in JSON form both
    // work for plain numbers.
    EXPECT_EQ(pmu::StrToArray<Integer>("{1,2,3}"), (std::vector<Integer>{1, 2, 3}));
    EXPECT_EQ(pmu::StrToArray<Integer>("[4,5]"), (std::vector<Integer>{4, 5}));
    EXPECT_EQ(pmu::StrToArray<Integer>("6,7"), (std::vector<Integer>{6, 7}));
    EXPECT_TRUE(pmu::StrToArray<Integer>("{}").empty());
    EXPECT_TRUE(pmu::StrToArray<Integer>("[]").empty());
    EXPECT_TRUE(pmu::StrToArray<Integer>("").empty());
    // The empty piece between the commas stays an element, so positions are kept.
    EXPECT_EQ(pmu::StrToArray<std::string>("{a,,b}"), (std::vector<std::string>{"a", "", "b"}));

    // An empty array gives an empty text and not "{}"; StrToArray reads either back as empty.
    EXPECT_EQ(pmu::ArrayToText(std::vector<Integer>{}), "");
    EXPECT_EQ(pmu::ArrayToText(std::vector<Integer>{1, -2}), "{1,-2}");
    EXPECT_EQ(pmu::ArrayToText(std::vector<bool>{true, false}), "{True,False}");
    EXPECT_EQ(pmu::StrToArray<bool>("{True,False}"), (std::vector<bool>{true, false}));
    // Numbers and amounts go in their plain form, so that they read back.
    const std::vector<double> reals{1234.5, -2.25, 0};
    // The display form "1,234.5" would come back as two elements, 1 and 234.5, because the comma
    // separates them, and a zero would vanish altogether.
    EXPECT_EQ(pmu::ArrayToText(reals), "{1234.5,-2.25,0}");
    EXPECT_EQ(pmu::StrToArray<double>(pmu::ArrayToText(reals)), reals);
    // All four decimals must survive here, although the display form shows only two.
    const std::vector<Currency> amounts{rtl::StrToCurr("-1234.5678"), Currency(3)};
    EXPECT_EQ(pmu::StrToArray<Currency>(pmu::ArrayToText(amounts)), amounts);
}

TEST(pmpUtils, TypeKindsAndAttributes) {
    EXPECT_TRUE(pmpUtils::IsBoolean(rtl::TypeInfo<bool>()));
    // An enumeration of one's own is not taken for a boolean, even though both are types with a
    // few named values.
    EXPECT_FALSE(pmpUtils::IsBoolean(rtl::TypeInfo<TColourKind>()));
    EXPECT_TRUE(pmpUtils::IsDatetime(rtl::DateTypeInfo()));
    // A date-time is stored as a floating-point number, so the type itself has to tell it apart
    // from a plain double.
    EXPECT_FALSE(pmpUtils::IsDatetime(rtl::TypeInfo<double>()));
    EXPECT_EQ(pmpUtils::SubType(rtl::TypeInfo<Currency>()), stkCurrency);
    EXPECT_EQ(pmpUtils::SubType(rtl::TimeTypeInfo()), stkTime);
    EXPECT_EQ(pmpUtils::SubType(rtl::TypeInfo<Integer>()), stkNone);

    struct TRow {
        Integer Id = 0;
        std::string Title;
    };
    const TRttiField id = rtl::MakeField("Id", &TRow::Id, {std::make_shared<NameAttribute>("id")});
    const TRttiField title = rtl::MakeField("Title", &TRow::Title, {std::make_shared<PrivilegeAttribute>("edit")});
    // The attribute's name wins; a field without one answers its own name. A missing privilege
    // gives an empty text.
    EXPECT_EQ(pmpUtils::AttName(id), "id");
    EXPECT_EQ(pmpUtils::AttName(title), "Title");
    EXPECT_EQ(pmpUtils::Privilege(id), "");
    EXPECT_EQ(pmpUtils::Privilege(title), "edit");
    // The same question can be put to a whole type, whose attributes are kept apart from those of
    // its fields.
    TRttiType row;
    row.Attributes.push_back(std::make_shared<PrivilegeAttribute>("admin"));
    EXPECT_EQ(pmpUtils::Privilege(row), "admin");
    // Only Kind is filled in, so the answer rests on that member alone.
    TTypeInfo record;
    record.Kind = tkRecord;
    EXPECT_TRUE(pmpUtils::IsRecord(&record));
    EXPECT_FALSE(pmpUtils::IsRecord(rtl::TypeInfo<Integer>()));
}

} // namespace
