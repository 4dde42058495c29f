#include "framework/params/pmpClasses.h"

#include "testing/kvTempDir.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(pmpClassesValues, StateEXCombinesThreeValues) {
    const TStateEX unknown;
    const TStateEX valid(true);
    const TStateEX invalid(false);
    EXPECT_EQ(unknown.ToString(), "Unknown");
    EXPECT_EQ(valid.ToString(), "valid");
    EXPECT_EQ(invalid.ToString(), "invalid");
    struct Case {
        TStateEX A, B, And, Or;
    };
    const Case cases[] = {
        {unknown, valid, unknown, unknown},   {valid, unknown, unknown, unknown}, {valid, valid, valid, valid},
        {valid, invalid, invalid, valid},     {invalid, valid, invalid, valid},   {invalid, invalid, invalid, invalid},
        {unknown, unknown, unknown, unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.A.ToString() + " " + c.B.ToString());
        EXPECT_EQ(c.A & c.B, c.And);
        EXPECT_EQ(c.A | c.B, c.Or);
    }
    EXPECT_TRUE(valid.AsBoolean());
    EXPECT_FALSE(unknown.AsBoolean());
    EXPECT_FALSE(invalid.AsBoolean());
    EXPECT_EQ(static_cast<TStateEXEnum>(valid), TStateEXEnum::valid);
}

TEST(pmpClassesValues, BooleanHelpersChangeTheVariable) {
    bool flag = true;
    EXPECT_TRUE(TBooleanHelperEx::Andi(flag, false, false));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(TBooleanHelperEx::Andi(flag, true, false));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(TBooleanHelperEx::Ori(flag, true, true));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(TBooleanHelperEx::Toggle(flag));
    EXPECT_TRUE(TBooleanHelperEx::InitTrue(flag));
    EXPECT_FALSE(TBooleanHelperEx::InitFalse(flag));
    EXPECT_EQ(TBooleanHelperEx::Format(true), "true");
    EXPECT_EQ(TBooleanHelperEx::Format(false, "yes"), "");
    EXPECT_EQ(TBooleanHelperEx::Format(false, "yes", "no"), "no");
}

TEST(pmpClassesValues, Utf8DecoderStopsAtTheEndOfItsData) {
    struct Case {
        std::vector<Byte> Bytes;
        std::u16string Units;
    };
    const Case cases[] = {
        {{'a', 'b'}, u"ab"},
        {{0xC3, 0xA9}, u"\u00E9"},
        {{0xE2, 0x82, 0xAC}, u"\u20AC"},
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {{0x80, 'a'}, u"\uFFFDa"},             // a continuation byte starts nothing
        {{0xF8, 'a'}, u"\uFFFDa"},             // 11111xxx starts nothing
        {{'a', 0xE2, 0x82}, u"a\uFFFD"},       // cut off by the end of the data
        {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD"}, // above U+10FFFF
        {{}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes.size());
        EXPECT_EQ(PUtf8Tostring(c.Bytes.data(), static_cast<Int64>(c.Bytes.size())), c.Units);
    }
    // Only Length bytes are read, whatever follows them.
    const Byte longer[] = {0xE2, 0x82, 0xAC};
    EXPECT_EQ(PUtf8Tostring(longer, 2), u"\uFFFD");
}

TEST(pmpClassesValues, TimeSpansShowDaysAndMillisecondsOnlyWhenThere) {
    using namespace std::chrono;
    struct Case {
        TTimeSpan Span;
        const char* Text;
    };
    const Case cases[] = {
        {days(1) + hours(2) + minutes(3) + seconds(4) + milliseconds(5), "1.02:03:04.0005"},
        {seconds(59), "00:00:59"},
        {-(days(2) + hours(1)), "-2.01:00:00"},
        {hours(25), "1.01:00:00"},
        {milliseconds(999), "00:00:00.0999"},
        {TTimeSpan(0), "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TTimeSpanHelper::ToStringEX(c.Span), c.Text);
    }
}

TEST(pmpClassesValues, PathsAndUrlsCombine) {
    EXPECT_EQ(TURIHelper::CombineEx({"api", "v1/", "users"}), "api/v1/users");
    EXPECT_EQ(TURIHelper::CombineEx({"", "api", "", "/x"}), "api//x");
    EXPECT_EQ(TPathHelper::CombineEx({"a", "b", "", "c.txt"}, false), "a/b/c.txt");
    EXPECT_EQ(TPathHelper::CombineEx({"a/", "/root", "x"}, false), "/root/x");
    EXPECT_EQ(TPathHelper::CombineEx({"a\\", "b"}, false), "a\\b");
    EXPECT_EQ(TPathHelper::CombineEx({"a", "b|c"}, false), "a/b|c");
    EXPECT_THROW(TPathHelper::CombineEx({"a", "b|c"}, true), EArgumentException);
}

TEST(pmpClassesValues, IdentifiersReadAndForm) {
    EXPECT_EQ(TuuidHelper::Form(1), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(TuuidHelper::Form(0xABCD000000000012ull), "00000000-0000-0000-ABCD-000000000012");
    EXPECT_EQ(TgintHelper::AsUID(255), "00000000-0000-0000-0000-0000000000FF");
    EXPECT_EQ(TuuidHelper::AsInteger("00000000-0000-0000-0000-000000000001"), 1);
    EXPECT_EQ(TuuidHelper::AsInteger("{00000000-0000-0000-0000-0000000000FF}"), 0);
    EXPECT_EQ(TuuidHelper::AsInteger("99999999999"), 0);
    // The whole 64-bit number, not its low 32 bits.
    EXPECT_EQ(TuuidHelper::AsInt64("99999999999"), 99999999999);
    EXPECT_TRUE(TuuidHelper::IsZero(""));
    EXPECT_TRUE(TuuidHelper::IsZero("0"));
    EXPECT_FALSE(TuuidHelper::IsZero("00"));
    EXPECT_EQ(pmpClasses::TextToGuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"),
              "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    EXPECT_THROW(pmpClasses::TextToGuid("6f9619ff"), EConvertError);
}

TEST(pmpClassesValues, ColoursResolveSystemColours) {
    Byte r = 0, g = 0, b = 0;
    TWebColorHelper::Decode(0x00332211, r, g, b); // BGR
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
    EXPECT_EQ(TWebColorHelper::ToHex(0x00332211, "#"), "#112233");
    const auto windowColor = static_cast<TWebColor>(0xFF000005);
    EXPECT_EQ(TWebColorHelper::ToHex(windowColor, ""), "FFFFFF");
    pmpClasses::SetSystemColorResolver([](Integer Index) { return Index == 5 ? 0x00010203 : 0; });
    EXPECT_EQ(TWebColorHelper::ToHex(windowColor, "#"), "#030201");
    pmpClasses::SetSystemColorResolver(nullptr);
    EXPECT_EQ(TAlphaColorHelper::ToRGB(0x80112233), 0x00332211);
}

TEST(pmpClassesValues, StreamsBytesAndEncodings) {
    TMemoryStream stream;
    stream.WriteBuffer("h\0i\0", 4);
    EXPECT_EQ(TMemoryStreamHelper::EOD(stream) - TMemoryStreamHelper::SOD(stream), 4);
    EXPECT_EQ(TMemoryStreamHelper::AsString(stream, true), "hi");
    EXPECT_EQ(TMemoryStreamHelper::AsUTF8(stream), std::string("h\0i\0", 4));
    EXPECT_EQ(TMemoryStreamHelper::AsArray(stream), (TBytes{'h', 0, 'i', 0}));
    EXPECT_EQ(TMemoryStreamHelper::Detach(stream), (TBytes{'h', 0, 'i', 0}));
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(TMemoryStreamHelper::AsArray(stream).empty());
    EXPECT_EQ(TMemoryStreamHelper::AsString(stream, false), "");

    TBytes bytes{'a', 'b', 'c'};
    const auto pointer = TPointerStreamHelper::Create(bytes);
    pointer->SetPosition(1);
    pointer->WriteBuffer("X", 1);
    EXPECT_EQ(bytes, (TBytes{'a', 'X', 'c'}));
    TBytes none;
    EXPECT_EQ(TPointerStreamHelper::Create(none)->Size(), 0);

    EXPECT_EQ(TStringBuilderHelper::ToBytes("\xC3\xA9", false), (TBytes{0xE9, 0x00}));
    EXPECT_EQ(TStringBuilderHelper::ToBytes("\xC3\xA9", true), (TBytes{0xC3, 0xA9}));
    EXPECT_TRUE(TStringBuilderHelper::ToBytes("", false).empty());

    const TBytes zeroEnded{'a', 'b', 0, 'c'};
    EXPECT_EQ(TEncodingHelper::GetString(TEncoding::UTF8, zeroEnded), "ab");
    EXPECT_EQ(TEncodingHelper::GetString(TEncoding::UTF8, zeroEnded.data(), 0), "");
    EXPECT_EQ(TEncodingHelper::GetBytes(TEncoding::UTF16BE, "a"), (TBytes{0, 'a'}));
    EXPECT_EQ(TEncodingHelper::GetBytes(TEncoding::ANSI, "\xD9\x84"), (TBytes{0xE1}));
    const char16_t units[] = u"\u00E9x";
    EXPECT_EQ(TEncodingHelper::GetBytesOf(TEncoding::UTF8, units, 2), (TBytes{0xC3, 0xA9, 'x'}));
    EXPECT_TRUE(TEncodingHelper::GetBytesOf(TEncoding::UTF8, units, 0).empty());
    const Byte le[] = {0xE9, 0x00};
    EXPECT_EQ(TEncodingHelper::GetStringW(TEncoding::UTF16LE, le, 2), u"\u00E9");

    kvtest::TempDir dir;
    TBytesHelper::SaveToFile(TBytes{1, 2, 3}, dir.File("b.bin"));
    std::ifstream file(dir.File("b.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), std::string("\1\2\3"));
}

TEST(pmpClassesValues, TicksAndSizes) {
    Tick64 tick = 0;
    Tick64Helper::Hit(tick);
    EXPECT_FALSE(Tick64Helper::Expierd(tick, 60000));
    EXPECT_TRUE(Tick64Helper::Expierd(tick - 10, 5));
    struct TSize {
        Integer cx = 1, cy = 2;
    } size;
    EXPECT_EQ(TSizeHelper::IncWidth(size, 5), 5);
    EXPECT_EQ(TSizeHelper::IncHeight(size, -1), -1);
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(size.cy, 1);
}

} // namespace
