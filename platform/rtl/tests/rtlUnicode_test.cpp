#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// UTF-16 units: A 1, Arabic 2..6, U+1F600 7-8, b 9, U+1D11E 10-11, c 12.
const std::string kMixed = "A\u0645\u0631\u062D\u0628\u0627\U0001F600b\U0001D11Ec";

} // namespace

TEST(rtlUnicode, Utf16LengthsOfMixedText) {
    struct Case {
        std::string text;
        size_t units;
    };
    const Case cases[] = {
        {"", 0},           {"abc", 3},        {"\u0645\u0631\u062D\u0628\u0627", 5}, // 10 bytes
        {"\U0001F600", 2}, {"\U0001D11E", 2}, {kMixed, 12},
        {"\xE2\x82", 1}, // a cut sequence reads as one U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::Utf16Length(c.text), c.units);
        EXPECT_EQ(rtl::Utf8ToUtf16(c.text).size(), c.units);
    }
}

TEST(rtlUnicode, PosGivesUtf16Positions) {
    struct Case {
        std::string sub;
        int offset, pos;
    };
    const Case cases[] = {
        {"A", 1, 1},  {"\u062D", 1, 4}, {"\U0001F600", 1, 7},  {"b", 1, 9},  {"\U0001D11E", 1, 10},
        {"c", 1, 12}, {"c", 12, 12},    {"b", 10, 0},          {"c", 13, 0}, {"A", 0, 0},
        {"x", 1, 0},  {"", 1, 0},       {"b\U0001D11E", 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub + " from " + std::to_string(c.offset));
        EXPECT_EQ(rtl::Pos(c.sub, kMixed, c.offset), c.pos);
    }
}

TEST(rtlUnicode, CopyCountsUtf16UnitsAndKeepsSurrogatePairsWhole) {
    struct Case {
        int index, count;
        std::string expected;
    };
    const Case cases[] = {
        {1, 1, "A"},
        {2, 5, "\u0645\u0631\u062D\u0628\u0627"},
        {7, 2, "\U0001F600"},
        {7, 1, ""},            // the end falls inside the pair: moved back before it
        {8, 2, "\U0001F600b"}, // the start falls inside the pair: moved back to it
        {0, 2, "A\u0645"},     // an index below 1 counts from 1
        {11, 100, "\U0001D11Ec"},
        {12, 1, "c"},
        {13, 1, ""},
        {1, -1, ""},
        {1, INT_MAX, kMixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
        EXPECT_EQ(rtl::Copy(kMixed, c.index, c.count), c.expected);
        EXPECT_EQ(rtl::MidStr(kMixed, c.index, c.count), c.expected);
    }
    // Cutting anywhere and joining the halves gives the text back.
    for (int k = 0; k <= 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rtl::Copy(kMixed, 1, k) + rtl::Copy(kMixed, k + 1, INT_MAX), kMixed);
        EXPECT_LE(rtl::Utf16Length(rtl::LeftStr(kMixed, k)), size_t(k));
    }
    EXPECT_EQ(rtl::RightStr(kMixed, 3), "\U0001D11Ec");
    EXPECT_EQ(rtl::RightStr(kMixed, 50), kMixed);
    EXPECT_EQ(rtl::LeftStr(kMixed, 0), "");
}

TEST(rtlUnicode, OffsetsBetweenUtf16AndBytes) {
    // Byte offsets: A 0, Arabic 1..10, U+1F600 11..14, b 15, U+1D11E 16..19, c 20.
    EXPECT_EQ(rtl::Utf16ToByteOffset(kMixed, 6), 11u);
    EXPECT_EQ(rtl::Utf16ToByteOffset(kMixed, 7), 11u); // inside the pair
    EXPECT_EQ(rtl::Utf16ToByteOffset(kMixed, 8), 15u);
    EXPECT_EQ(rtl::Utf16ToByteOffset(kMixed, 99), kMixed.size());
    EXPECT_EQ(rtl::ByteToUtf16Offset(kMixed, 13), 6u); // inside U+1F600
    EXPECT_EQ(rtl::ByteToUtf16Offset(kMixed, 15), 8u);
    EXPECT_EQ(rtl::ByteToUtf16Offset(kMixed, 99), 12u);
}

TEST(rtlUnicode, DeleteAndInsertAtUtf16Positions) {
    struct Case {
        int index, count;
        std::string expected;
    };
    const Case deletes[] = {
        {2, 5, "A\U0001F600b\U0001D11Ec"},
        {8, 1, "A\u0645\u0631\u062D\u0628\u0627b\U0001D11Ec"}, // from inside the pair: the whole pair
        {12, 5, "A\u0645\u0631\u062D\u0628\u0627\U0001F600b\U0001D11E"},
        {13, 1, kMixed},
        {0, 1, kMixed},
        {1, 0, kMixed},
    };
    for (const Case& c : deletes) {
        SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
        std::string text = kMixed;
        rtl::Delete(text, c.index, c.count);
        EXPECT_EQ(text, c.expected);
    }
    std::string text = "\U0001F600\U0001F600";
    rtl::Insert("x", text, 2); // inside the first pair: before it
    EXPECT_EQ(text, "x\U0001F600\U0001F600");
    rtl::Insert("y", text, 4);
    EXPECT_EQ(text, "x\U0001F600y\U0001F600");
    rtl::Insert("z", text, 100);
    rtl::Insert("<", text, -5);
    EXPECT_EQ(text, "<x\U0001F600y\U0001F600z");
}

TEST(rtlUnicode, ValidTextRoundTrips) {
    const std::u16string utf16 = rtl::Utf8ToUtf16(kMixed);
    EXPECT_EQ(utf16, u"A\u0645\u0631\u062D\u0628\u0627\U0001F600b\U0001D11Ec");
    EXPECT_EQ(rtl::Utf16ToUtf8(utf16), kMixed);
    EXPECT_TRUE(rtl::IsValidUtf8(kMixed));
    EXPECT_EQ(rtl::ValidUtf8(kMixed), kMixed);

    const TBytes bytes = rtl::Utf8ToUtf16LEBytes("A\U0001F600");
    EXPECT_EQ(bytes, (TBytes{0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(rtl::Utf16LEBytesToUtf8(bytes), "A\U0001F600");
    EXPECT_EQ(rtl::Utf16LEBytesToUtf8(rtl::Utf8ToUtf16LEBytes(kMixed)), kMixed);
    const TBytes bigEndian = rtl::Utf8ToUtf16BEBytes("A\U0001F600");
    EXPECT_EQ(bigEndian, (TBytes{0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}));
    EXPECT_EQ(rtl::Utf16BEBytesToUtf8(bigEndian), "A\U0001F600");
    EXPECT_EQ(rtl::Utf16BEBytesToUtf8(rtl::Utf8ToUtf16BEBytes(kMixed)), kMixed);

    std::vector<char32_t> codePoints;
    const std::string text = "a\U0001F600\u062D";
    for (size_t pos = 0; pos < text.size();)
        codePoints.push_back(rtl::Utf8Decode(text, pos));
    EXPECT_EQ(codePoints, (std::vector<char32_t>{0x61, 0x1F600, 0x62D}));
}

TEST(rtlUnicode, InvalidInputIsReplaced) {
    const std::string R = "\uFFFD";
    struct Case {
        std::string input, output;
    };
    const Case cases[] = {
        {"\xFF", R},
        {"a\xC3", "a" + R}, // cut two-byte sequence
        {"\xE2\x82", R},    // cut three-byte sequence: one replacement
        {"\xE2\x82x", R + "x"},
        {"\xED\xA0\x80", R + R + R},         // an encoded surrogate
        {"\xC0\xAF", R + R},                 // overlong
        {"\xF4\x90\x80\x80", R + R + R + R}, // past U+10FFFF
        {"\x80z", R + "z"},                  // stray continuation byte
        {"\xF0\x90\x80", R},                 // cut four-byte sequence, three bytes long
        {"\xF0\x90\x80z", R + "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_FALSE(rtl::IsValidUtf8(c.input));
        EXPECT_EQ(rtl::Utf16ToUtf8(rtl::Utf8ToUtf16(c.input)), c.output);
        EXPECT_EQ(rtl::ValidUtf8(c.input), c.output);
        EXPECT_EQ(rtl::Utf16Length(c.input), rtl::Utf16Length(c.output));
    }
    EXPECT_TRUE(rtl::IsValidUtf8("\xEF\xBF\xBD")); // a real U+FFFD

    const std::u16string lone[] = {u"\xD800"
                                   u"a",
                                   u"\xDC00", u"a\xD83D"};
    const std::string expected[] = {R + "a", R, "a" + R};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rtl::Utf16ToUtf8(lone[i]), expected[i]);
    EXPECT_EQ(rtl::Utf16LEBytesToUtf8(TBytes{0x41, 0x00, 0x42}), "A" + R); // odd byte
    EXPECT_EQ(rtl::Utf16BEBytesToUtf8(TBytes{0x00, 0x41, 0x42}), "A" + R);
}

TEST(rtlUnicode, DecodingOrBytesKeepsEachInvalidByte) {
    const std::string text = "a\xE2\x82\u062D\xFF";
    std::vector<char32_t> codePoints;
    for (size_t pos = 0; pos < text.size();)
        codePoints.push_back(rtl::Utf8DecodeOrByte(text, pos));
    const char32_t invalid = rtl::kInvalidUtf8Byte;
    EXPECT_EQ(codePoints, (std::vector<char32_t>{0x61, invalid + 0xE2, invalid + 0x82, 0x62D, invalid + 0xFF}));
}

TEST(rtlUnicode, CaseMappingAndComparison) {
    EXPECT_EQ(rtl::UpperCase("abc \u00E9z"), "ABC \u00E9Z");
    EXPECT_EQ(rtl::LowerCase("ABC \u00C9Z"), "abc \u00C9z");
    EXPECT_EQ(rtl::AnsiUpperCase("stra\u00DFe \u00E9\u03B1\u0645"), "STRA\u00DFE \u00C9\u0391\u0645");
    EXPECT_EQ(rtl::AnsiLowerCase("\u00C9\u0391\U00010400"), "\u00E9\u03B1\U00010428");
    EXPECT_EQ(rtl::SimpleLowerCase(U'\u0391'), U'\u03B1');
    EXPECT_EQ(rtl::SimpleUpperCase(U'\u03B1'), U'\u0391');
    EXPECT_EQ(rtl::SimpleLowerCase(rtl::kInvalidUtf8Byte + 'A'), rtl::kInvalidUtf8Byte + 'A');

    struct Case {
        std::string a, b;
        int ascii, unicode; // signs of CompareText and AnsiCompareText
    };
    const Case cases[] = {
        {"Hello", "hELLO", 0, 0},
        {"a", "B", -1, -1},
        {"abc", "ab", 1, 1},
        {"_", "a", 1, 1},           // letters compare as upper case
        {"\u00E9", "\u00C9", 1, 0}, // only the Ansi forms fold beyond ASCII
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2", -1, 0},
        {"\U0001F600", "\uE000", -1, -1},                               // UTF-16 order: surrogates below U+E000
        {std::string("x\xC3") + "A", std::string("X\xC3") + "a", 0, 0}, // a lone lead byte, then a letter
        {"\xFF", "\xFE", 0, 0},                                         // ill-formed bytes read as U+FFFD alike
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(sign(rtl::CompareText(c.a, c.b)), c.ascii);
        EXPECT_EQ(rtl::SameText(c.a, c.b), c.ascii == 0);
        EXPECT_EQ(sign(rtl::AnsiCompareText(c.a, c.b)), c.unicode);
        EXPECT_EQ(rtl::AnsiSameText(c.a, c.b), c.unicode == 0);
    }
}

TEST(rtlUnicode, TrimRemovesControlsAndSpaces) {
    const std::string text = " \t\r\nab c\x01 ";
    EXPECT_EQ(rtl::Trim(text), "ab c");
    EXPECT_EQ(rtl::TrimLeft(text), "ab c\x01 ");
    EXPECT_EQ(rtl::TrimRight(text), " \t\r\nab c");
    EXPECT_EQ(rtl::Trim(" \t "), "");
    EXPECT_EQ(rtl::Trim("\u00A0x\u00A0"), "\u00A0x\u00A0"); // no-break space stays
}
