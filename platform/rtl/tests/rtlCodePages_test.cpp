/*
 * Checks conversion between UTF-8 and byte code pages, chosen by the process-wide ANSI setting or
 * by an explicit page number. The setting is shared by the whole process, so a test that changes
 * it does so through a scoped object; the default-page test relies on finding 1256 there.
 */
#include "platform/rtl/rtlCodePages.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

namespace {

// Sets the system ANSI code page for the life of the object.
class ScopedAnsiCodePage {
public:
    // FSaved takes the old value before the body overwrites the global. Nested objects unwind in
    // reverse order: 99999 goes back to 1252, and 1252 to 1256.
    explicit ScopedAnsiCodePage(uint32_t codePage) : FSaved(rtl::SystemAnsiCodePage) {
        rtl::SystemAnsiCodePage = codePage;
    }
    ~ScopedAnsiCodePage() { rtl::SystemAnsiCodePage = FSaved; }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

private:
    uint32_t FSaved;
};

} // namespace

TEST(rtlCodePages, AnsiIsArabicByDefault) {
    EXPECT_EQ(rtl::SystemAnsiCodePage, 1256u);
    EXPECT_EQ(rtl::CodePageCharset(0), "CP1256");
    EXPECT_EQ(rtl::AnsiToUtf8("\xD3\xE1\xC7\xE3 1"), "سلام 1");
    EXPECT_EQ(rtl::Utf8ToAnsi("سلام 1"), "\xD3\xE1\xC7\xE3 1");
}

// A cut sequence counts as one unreadable unit, so E2 82 gives one mark, while FF and FE, which
// cannot start a sequence, give one each.
TEST(rtlCodePages, WhatAnsiCannotHoldBecomesOneQuestionMarkEach) {
    struct Case {
        const char* name;
        std::string text;
        std::string ansi;
    };
    const Case cases[] = {
        {"Cyrillic", "aжb", "a?b"},
        {"astral character", "a\U0001F600b", "a?b"},
        {"cut UTF-8 sequence", "a\xE2\x82 b", "a? b"},
        {"stray bytes", "\xFF\xFE", "??"},
        {"cut at the end", "a\xF0\x9F\x98", "a?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::Utf8ToAnsi(c.text), c.ansi);
    }
}

TEST(rtlCodePages, TheSystemCodePageIsASetting) {
    const ScopedAnsiCodePage western(1252);
    EXPECT_EQ(rtl::CodePageCharset(0), "CP1252");
    // Asking for the name of an unknown page falls back to the system page, but converting while
    // the system page itself is unknown raises.
    EXPECT_EQ(rtl::CodePageCharset(99999), "CP1252");
    EXPECT_EQ(rtl::Utf8ToAnsi("café€"), "caf\xE9\x80");
    EXPECT_EQ(rtl::AnsiToUtf8("caf\xE9\x80"), "café€");

    const ScopedAnsiCodePage unknown(99999);
    EXPECT_THROW(rtl::AnsiToUtf8("x"), EEncodingError);
    EXPECT_THROW(rtl::Utf8ToAnsi("x"), EEncodingError);
}

TEST(rtlCodePages, DecodingReplacesWhatItCannotRead) {
    struct Case {
        const char* name;
        // Held as std::string because the UTF-16BE case starts with a zero byte, where a C string
        // would end; that case passes its length of 4.
        std::string bytes;
        uint32_t codePage;
        std::string text;
    };
    const Case cases[] = {
        {"undefined byte", "a\x81z", 1252, "a\uFFFDz"},
        {"double-byte character", "\x82\xA0", 932, "\u3042"},
        {"cut double-byte character", "a\x82", 932, "a\uFFFD"},
        {"UTF-7 closed at the end", "+AOQ", 65000, "\u00E4"},
        {"ill-formed UTF-8", "a\xFF", 65001, "a\uFFFD"},
        {"UTF-16BE", std::string("\x00\x41\x06\x27", 4), 1201, "A\u0627"},
        {"nothing", "", 1256, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::CodePageToUtf8(c.bytes, c.codePage), c.text);
    }
}
