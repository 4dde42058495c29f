/*
 * Checks the code page 1250 conversions against iconv, then pins a few characters with and without
 * a byte.
 */
#include "base/commons/ucp1250.h"

#include "base/commons/tests/ucpIconvReference.h"

#include <gtest/gtest.h>

TEST(ucp1250, ConvertsAsIconvDoes) {
    ExpectSameAsIconv("CP1250", ucp1250::cp1250_mbtowc, ucp1250::cp1250_wctomb);
}

TEST(ucp1250, UndefinedBytesAndUnmappedCharactersGiveQuestionMarks) {
    for (const uint8_t c : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(ucp1250::cp1250_mbtowc(c), u'?') << int(c);
    // This character is byte A1 in Latin-1, so passing low units straight through would fail here.
    EXPECT_EQ(ucp1250::cp1250_wctomb(0x00A1), '?');  // inverted exclamation mark
    EXPECT_EQ(ucp1250::cp1250_wctomb(0x4E2D), '?');  // a Chinese character
    EXPECT_EQ(ucp1250::cp1250_wctomb(0x20AC), 0x80); // euro sign
    EXPECT_EQ(ucp1250::cp1250_wctomb(0x2122), 0x99); // trade mark sign
}
