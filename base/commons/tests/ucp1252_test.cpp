/*
 * Checks the code page 1252 conversions against iconv, then the undefined bytes and the range
 * shared with Latin-1.
 */
#include "base/commons/ucp1252.h"

#include "base/commons/tests/ucpIconvReference.h"

#include <gtest/gtest.h>

TEST(ucp1252, ConvertsAsIconvDoes) {
    ExpectSameAsIconv("CP1252", ucp1252::cp1252_mbtowc, ucp1252::cp1252_wctomb);
}

TEST(ucp1252, UndefinedBytesGiveQuestionMarksAndLatin1StaysPut) {
    for (const uint8_t c : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(ucp1252::cp1252_mbtowc(c), u'?') << int(c);
    // The counter is wider than a byte, which would wrap from FF to 0 and keep the loop running.
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
        EXPECT_EQ(ucp1252::cp1252_wctomb(static_cast<char16_t>(c)), c);
    EXPECT_EQ(ucp1252::cp1252_wctomb(0x0081), '?'); // the C1 controls have no byte
}
