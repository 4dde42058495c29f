/*
 * Checks the code page 1256 conversions against iconv, then the upper half byte by byte.
 */
#include "base/commons/ucp1256.h"

#include "base/commons/tests/ucpIconvReference.h"

#include <gtest/gtest.h>

TEST(ucp1256, ConvertsAsIconvDoes) {
    ExpectSameAsIconv("CP1256", ucp1256::cp1256_mbtowc, ucp1256::cp1256_wctomb);
}

TEST(ucp1256, ArabicLettersRoundTrip) {
    EXPECT_EQ(ucp1256::cp1256_wctomb(0x0627), 0xC7); // alef
    EXPECT_EQ(ucp1256::cp1256_mbtowc(0xC7), 0x0627);
    EXPECT_EQ(ucp1256::cp1256_wctomb(0x02C6), 0x88);
    // Getting the same byte back also proves that no two bytes from 80 to FF share a character.
    for (unsigned c = 0x80; c <= 0xFF; ++c) {
        const char16_t unit = ucp1256::cp1256_mbtowc(static_cast<uint8_t>(c));
        EXPECT_NE(unit, u'?') << std::hex << c; // every byte is defined
        EXPECT_EQ(ucp1256::cp1256_wctomb(unit), c) << std::hex << c;
    }
}
