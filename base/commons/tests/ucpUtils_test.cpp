/*
 * Checks the conversions between single-byte text and Unicode, the Unicode category lookup, and
 * the access to characters by position. The converters use a procedure passed to them or else the
 * pair last given to ucpInstall; that pair is shared state, so the test that replaces it runs in a
 * fixture that restores it. Strings hold UTF-8, but the text helpers count positions in UTF-16
 * units from 1, and a position outside the text gives 0 or an empty string.
 */
#include "base/commons/ucpUtils.h"

#include "base/commons/ucp1250.h"
#include "base/commons/ucp1256.h"
#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the start-up default pair back after tests that install another.
class ucpUtilsDefaultPair : public ::testing::Test {
protected:
    // Runs after a failed check as well, so later tests in the same process find the code page
    // 1250 pair.
    void TearDown() override { ucpUtils::ucpInstall(ucp1250::cp1250_mbtowc, ucp1250::cp1250_wctomb); }
};

const std::string kGrinningFace = "\xF0\x9F\x98\x80"; // U+1F600, the UTF-16 units D83D DE00

} // namespace

TEST_F(ucpUtilsDefaultPair, ConvertsThroughTheInstalledPair) {
    // Relies on the start-up pair, so it has to come before the ucpInstall below.
    EXPECT_EQ(ucpUtils::ucpAnsiToUnicode("\x8A"), "\u0160"); // code page 1250 at start
    EXPECT_EQ(ucpUtils::ucpUnicodeToAnsi("\u0160\u00A1"), "\x8A?");

    ucpUtils::ucpInstall(ucp1256::cp1256_mbtowc, ucp1256::cp1256_wctomb);
    EXPECT_EQ(ucpUtils::ucpAnsiToUnicode("\xC7\xE1"), "\u0627\u0644");
    EXPECT_EQ(ucpUtils::ucpUnicodeToAnsi("\u0627\u0644"), "\xC7\xE1");
}

TEST(ucpUtils, OneByteForEachUtf16Unit) {
    // A character beyond the basic plane is two units, so two bytes.
    EXPECT_EQ(ucpUtils::ucpUnicodeToAnsi("a" + kGrinningFace + "b", ucp1250::cp1250_wctomb), "a??b");
    // The explicit length keeps the embedded zero, at which a bare literal would end. The zero
    // byte must convert like the others.
    EXPECT_EQ(ucpUtils::ucpAnsiToUnicode(std::string("a\0b", 3), ucp1250::cp1250_mbtowc), std::string("a\0b", 3));
    EXPECT_EQ(ucpUtils::ucpAnsiToUnicode("", ucp1250::cp1250_mbtowc), "");
}

// An explicit nullptr is an error; it does not fall back to the installed pair.
TEST(ucpUtils, MissingProcedureRaises) {
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { ucpUtils::ucpAnsiToUnicode("x", nullptr); }),
              "AnsiToUnicode: Proc params = nil!");
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { ucpUtils::ucpUnicodeToAnsi("x", nullptr); }),
              "UnicodeToAnsi: Proc params = nil!");
}

TEST(ucpUtils, RangesCoverEveryCodePointInMaximalRuns) {
    const auto& ranges = ucpUtils::UnicodeRanges;
    // Tied to the table's data, so a table with other ranges needs a new number here.
    EXPECT_EQ(ranges.size(), 2249u);
    EXPECT_EQ(ranges.front().First, 0u);
    EXPECT_EQ(ranges.back().Last, 0x10FFFFu);
    // Each range must start right after the previous one, which rules out gaps and overlaps, and
    // must differ from it in category, which rules out a run split in two. With the end points
    // checked above, each code point up to 10FFFF lies in exactly one range.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_LE(ranges[i].First, ranges[i].Last) << i;
        if (i == 0) continue;
        ASSERT_EQ(ranges[i].First, ranges[i - 1].Last + 1) << i;
        ASSERT_NE(ranges[i].Category, ranges[i - 1].Category) << i;
    }
}

TEST(ucpUtils, CategoriesFollowUnicode15) {
    struct TCase {
        uint32_t codePoint;
        TUnicodeCategory category;
    };
    // Surrogates, unassigned code points and values above 10FFFF are expected to give ucOther, so
    // callers may pass any 32-bit value.
    const TCase cases[] = {
        {'A', ucLetter},         {0x0627, ucLetter},      {0x4E2D, ucLetter},  {0x1E4D0, ucLetter}, // new in 15.0
        {0x0301, ucMark},        {0x064B, ucMark},        {0x11F00, ucMark},   {'7', ucNumber},
        {0x0660, ucNumber},      {0x2167, ucNumber},      {' ', ucSeparator},  {0x2028, ucSeparator},
        {'+', ucSymbol},         {'$', ucSymbol},         {0x1F600, ucSymbol}, {'!', ucPunctuation},
        {0x066A, ucPunctuation}, {0x00AB, ucPunctuation}, {0x0000, ucOther},   {0x200D, ucOther},
        {0xD800, ucOther},       {0xE000, ucOther},       {0x0378, ucOther},   {0x10FFFF, ucOther},
        {0x110000, ucOther},     {0xFFFFFFFF, ucOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.codePoint);
        EXPECT_EQ(ucpUtils::UnicodeCategory(c.codePoint), c.category);
    }
    EXPECT_TRUE(ucpUtils::IsLetter('a'));
    EXPECT_TRUE(ucpUtils::IsMark(0x0301));
    EXPECT_TRUE(ucpUtils::IsNumber('0'));
    EXPECT_TRUE(ucpUtils::IsSeparator(0x3000));
    EXPECT_TRUE(ucpUtils::IsSymbol(0x20AC));
    EXPECT_TRUE(ucpUtils::IsPunctuation('.'));
    EXPECT_FALSE(ucpUtils::IsLetter('1'));
}

TEST(ucpUtils, CodePointsAtUtf16Positions) {
    const std::string text = kGrinningFace + "\u00E9x"; // units: D83D DE00 00E9 0078
    struct TCase {
        int32_t index;
        uint32_t codePoint;
        std::string asText;
    };
    // The face takes units 1 and 2, so the accented letter is at 3. At index 2 CodePointAt gives
    // the bare unit DE00, but CharAt has to return UTF-8, which cannot hold half a pair, and gives
    // U+FFFD.
    const TCase cases[] = {
        {0, 0, ""},
        {1, 0x1F600, kGrinningFace},
        {2, 0xDE00, "\uFFFD"}, // the second half of the pair on its own
        {3, 0xE9, "\u00E9"},
        {4, 'x', "x"},
        {5, 0, ""},
        {-3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ucpUtils::CodePointAt(text, c.index), c.codePoint);
        EXPECT_EQ(ucpUtils::CharAt(text, c.index), c.asText);
    }
    // Sizes count UTF-16 units: FFFF is the last code point that fits in one, and 10000 is the
    // first that needs two.
    EXPECT_EQ(ucpUtils::CodePointSize(0xFFFF), 1);
    EXPECT_EQ(ucpUtils::CodePointSize(0x10000), 2);
}

TEST(ucpUtils, UserPerceivedCharacters) {
    struct TCase {
        const char* name;
        std::string text;
        int32_t index;
        std::string part;
    };
    // In the joiner row the part is face, joiner and face, five units, and stops before the x. A
    // joiner with nothing after it has nothing to connect and is left out of the part.
    const TCase cases[] = {
        {"e with combining acute", "e\u0301x", 1, "e\u0301"},
        {"several marks", "a\u0301\u0323b", 1, "a\u0301\u0323"},
        {"CR LF", "\r\nx", 1, "\r\n"},
        {"CR alone", "\rx", 1, "\r"},
        {"joiner takes the next code point", kGrinningFace + "\u200D" + kGrinningFace + "x", 1,
         kGrinningFace + "\u200D" + kGrinningFace},
        {"joiner at the end stays out", "a\u200D", 1, "a"},
        {"plain letter", "ab", 2, "b"},
        {"outside", "ab", 3, ""},
        {"before the start", "ab", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ucpUtils::GraphemeToUserPart(c.text, c.index), c.part);
    }
}

TEST(ucpUtils, RunsOfOneCategory) {
    struct TCase {
        std::string text;
        int32_t index;
        std::string part;
    };
    // A part starts at the index itself and does not reach back: index 2 of ab12 gives b, not ab.
    // A mark does not end a run of letters, but a run that starts with a mark ends at the first
    // character that is not one.
    const TCase cases[] = {
        {"ab12", 1, "ab"},
        {"ab12", 3, "12"},
        {"ab12", 2, "b"},
        {"a\u0301b!c", 1, "a\u0301b"},         // marks ride along
        {"\u0301\u0302ab", 1, "\u0301\u0302"}, // a run of marks takes marks only
        {"\u0628\u0627 x", 1, "\u0628\u0627"},
        {"ab", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.index));
        EXPECT_EQ(ucpUtils::GraphemeToNextPart(c.text, c.index), c.part);
    }
}

TEST(ucpUtils, MalformedUtf8CountsAsReplacementCharacters) {
    // FF cannot occur in UTF-8. The literal is split because b is a hex digit and would be read as
    // part of the escape.
    const std::string text = "a\xFF"
                             "b";
    EXPECT_EQ(ucpUtils::CodePointAt(text, 2), 0xFFFDu);
    EXPECT_EQ(ucpUtils::CodePointAt(text, 3), uint32_t{'b'});
    // The replacement character has no byte in code page 1250, so it ends up as a question mark.
    EXPECT_EQ(ucpUtils::ucpUnicodeToAnsi(text, ucp1250::cp1250_wctomb), "a?b");

    // A sequence cut short is one replacement character, as the rtl counts it.
    const std::string cut = "a\xE2\x82"
                            "b";
    // E2 82 opens a three-byte sequence whose last byte is missing. Both bytes together take
    // position 2, which puts b at 3 and not at 4.
    EXPECT_EQ(ucpUtils::CodePointAt(cut, 2), 0xFFFDu);
    EXPECT_EQ(ucpUtils::CodePointAt(cut, 3), uint32_t{'b'});
    EXPECT_EQ(ucpUtils::ucpUnicodeToAnsi(cut, ucp1250::cp1250_wctomb), "a?b");
}
