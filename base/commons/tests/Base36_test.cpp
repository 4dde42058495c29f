/*
 * Checks Base36 encoding and decoding against fixed pairs, then against each other. The first
 * digit is the units digit, and decoding wraps modulo 2^64.
 */
#include "base/commons/Base36.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(Base36, EncodesLeastSignificantDigitFirst) {
    struct TCase {
        int64_t value;
        const char* digits;
    };
    // 46 is 10 + 1 * 36, so its digits are A and then 1; zero and negative values have no digits
    // at all.
    const TCase cases[] = {
        {0, ""},
        {-1, ""},
        {std::numeric_limits<int64_t>::min(), ""},
        {1, "1"},
        {35, "Z"},
        {36, "01"},
        {46, "A1"},
        {1295, "ZZ"},
        {1296, "001"},
        {std::numeric_limits<int64_t>::max(), "7E8E23JI0P2Y1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Base36::EncodeB36(c.value), c.digits);
    }
}

TEST(Base36, DecodesEitherCaseAndCountsOtherCharactersAsZero) {
    struct TCase {
        const char* digits;
        int64_t value;
    };
    // A character that is no digit still takes up its place: in !1 the 1 stands second and counts
    // 36, and in 1 1 the last one stands third and counts 1296.
    const TCase cases[] = {
        {"", 0},
        {"A1", 46},
        {"a1", 46},
        {"z", 35},
        {"Z", 35},
        {"01", 36},
        {"1!", 1},
        {"!1", 36},
        {"1 1", 1 + 1296},
        {"ZZ", 1295},
        // One character outside ASCII is one position, a character beyond the
        // basic plane two (its surrogate pair).
        {"\xC3\xA9"
         "1",
         36},
        {"\xF0\x9F\x98\x80"
         "1",
         1296},
        // Ill-formed UTF-8 counts as one U+FFFD per ill-formed sequence.
        {"\x80"
         "1",
         36},
        {"\xE2\x82"
         "1",
         36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(Base36::DecodeB36(c.digits), c.value);
    }
}

// 4738381338321616895 is 36^12 - 1, the largest value of twelve digits.
TEST(Base36, RoundTripsAndWrapsBeyondTwelveDigits) {
    for (const int64_t value :
         {int64_t{1}, int64_t{123456789}, int64_t{4738381338321616895}, std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Base36::DecodeB36(Base36::EncodeB36(value)), value);
    }
    // Thirteen Z digits are 36^13 - 1 modulo 2^64.
    uint64_t expected = 1;
    // The product passes 2^64, which is defined to wrap for an unsigned type only.
    for (int i = 0; i < 13; ++i)
        expected *= 36;
    EXPECT_EQ(Base36::DecodeB36("ZZZZZZZZZZZZZ"), static_cast<int64_t>(expected - 1));
}
