/*
 * Checks the code page 864 conversions against iconv and pins the places where they go beyond it.
 * Bytes must convert to Unicode as iconv does it, with a question mark for refused bytes. In the
 * other direction iconv's answer is binding where it has one; elsewhere a character may get a byte
 * only if HasStandIn allows it, and a table fixes that byte for selected characters.
 */
#include "base/commons/ucp864.h"

#include "base/commons/tests/ucpIconvReference.h"

#include <gtest/gtest.h>

namespace {

// Characters that get a stand-in byte of a related presentation form.
bool HasStandIn(char16_t wc) {
    // An upper bound for the sweep below, not a promise: U+063B lies in the first range and still
    // converts to a question mark.
    return (wc >= 0x0621 && wc <= 0x064A) || wc == 0x066D || (wc >= 0xFE70 && wc <= 0xFEFF);
}

} // namespace

TEST(ucp864, BytesConvertAsIconvDoes) {
    const TIconvReference iconv("IBM864");
    ASSERT_TRUE(iconv.Usable());
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(ucp864::cp864_mbtowc(static_cast<uint8_t>(c)),
                  iconv.ToUnicode(static_cast<uint8_t>(c)).value_or(u'?'))
            << std::hex << c;
    for (const uint8_t c : {0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF})
        EXPECT_EQ(ucp864::cp864_mbtowc(c), u'?') << int(c);
    // Byte 25 is the Arabic percent sign here, so ASCII does not pass through unchanged.
    EXPECT_EQ(ucp864::cp864_mbtowc('%'), 0x066A);
}

TEST(ucp864, UnitsConvertAsIconvDoesExceptForStandIns) {
    const TIconvReference iconv("IBM864");
    ASSERT_TRUE(iconv.Usable());
    // Surrogate units are included. A char16_t counter would wrap from FFFF to 0 and the loop
    // would not end.
    for (unsigned wc = 0; wc < 0x10000; ++wc) {
        const auto unit = static_cast<char16_t>(wc);
        const uint8_t byte = ucp864::cp864_wctomb(unit);
        if (const auto expected = iconv.FromUnicode(unit)) {
            EXPECT_EQ(byte, *expected) << std::hex << wc;
        } else if (byte != '?') {
            EXPECT_TRUE(HasStandIn(unit)) << std::hex << wc << " got " << int(byte);
        }
    }
}

TEST(ucp864, ArabicCharactersWithoutOwnByteUseRelatedForms) {
    struct TCase {
        char16_t wc;
        uint8_t byte;
        const char* what;
    };
    const TCase cases[] = {
        {0x0628, 0xA9, "beh: beh isolated"},
        {0xFE90, 0xA9, "beh final: beh isolated"},
        {0xFE92, 0xC8, "beh medial: beh initial"},
        {0x0627, 0xC7, "alef: alef isolated"},
        {0x0621, 0xC1, "hamza: hamza isolated"},
        {0x0640, 0xE0, "tatweel: its own byte"},
        {0xFE96, 0xAA, "teh final: teh isolated"},
        {0xFEF6, 0xFA, "lam with alef with madda final: its own byte"},
        {0x0625, 0xC7, "alef with hamza below"},
        {0x0626, 0xE9, "yeh with hamza above"},
        {0x0647, 0xE7, "heh: heh initial, not heh isolated"},
        {0x066D, 0x2A, "five pointed star"},
        {0xFE87, 0xC7, "alef with hamza below isolated"},
        {0xFE88, 0xA8, "alef with hamza below final"},
        {0xFE89, 0xE9, "yeh with hamza above isolated"},
        {0xFE8A, 0xF5, "yeh with hamza above final"},
        {0xFEC3, 0xD7, "tah initial"},
        {0xFEC4, 0xD7, "tah medial"},
        {0xFEC7, 0xD8, "zah initial"},
        {0xFEC8, 0xD8, "zah medial"},
        {0xFEF9, 0x9D, "lam with alef with hamza below isolated"},
        {0xFEFA, 0x9E, "lam with alef with hamza below final"},
        {0x066A, 0x25, "Arabic percent sign"},
        {0x0025, '?', "percent sign"},
        {0x063B, '?', "keheh with two dots above: no form in the code page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ucp864::cp864_wctomb(c.wc), c.byte);
    }
    EXPECT_EQ(ucp864::cp864_mbtowc(0xA9), 0xFE8F); // beh comes back as beh isolated
    // Every letter of the basic Arabic alphabet gets some byte.
    for (char16_t wc = 0x0621; wc <= 0x064A; ++wc) {
        // U+063B to U+063F lie inside the range but are exempt; the table above has U+063B as a
        // character without a form.
        if (wc < 0x063B || wc > 0x063F) {
            EXPECT_NE(ucp864::cp864_wctomb(wc), '?') << std::hex << int(wc);
        }
    }
}

TEST(ucp864, ConvertsWholeTexts) {
    EXPECT_EQ(ucp864::ucpCP864ToUnicode("5%"), "5\u066A");
    // The ASCII percent sign becomes a question mark because byte 25 belongs to U+066A.
    EXPECT_EQ(ucp864::ucpUnicodeToCP864("\u0628\u0627 5%"), "\xA9\xC7 5?");
    // Not the text it started from: U+0628 goes out as byte A9, which reads back as the isolated
    // form.
    EXPECT_EQ(ucp864::ucpCP864ToUnicode(ucp864::ucpUnicodeToCP864("\u0628")), "\uFE8F");
    EXPECT_EQ(ucp864::ucpUnicodeToCP864(""), "");
}
