/*
 * Checks the Base64 encoder and decoder against the base64 command-line tool and against fixed
 * texts. Random bytes are encoded by both sides, compared, and decoded back to the original. Texts
 * whose length is no multiple of four must raise an Exception with a fixed message.
 */
#include "base/net/kvBase64.h"

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

using kvBase64::Base64Decode;
using kvBase64::Base64Encode;

namespace {

// The base64 tool's text for the bytes (one line, no line break).
std::string ToolBase64(const std::string& bytes) {
    kvtest::TempDir dir;
    const std::string file = dir.File("data.bin");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the tool reads them.
    std::ofstream(file, std::ios::binary) << bytes;
    return kvtest::RunTool({"base64", "-w0", file});
}

std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

TEST(kvBase64, EncodesAsTheBase64ToolDoes) {
    // Sizes 0 to 5 cover every remainder modulo 3. Seeding by size makes a failing case
    // repeatable.
    for (size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 1000u, 65537u}) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size) + 7);
        const std::string encoded = Base64Encode(bytes);
        EXPECT_EQ(encoded, ToolBase64(bytes));
        EXPECT_EQ(encoded.size(), 4 * ((size + 2) / 3));
        EXPECT_EQ(Base64Decode(encoded), bytes);
    }
}

TEST(kvBase64, PaddingFollowsTheLastGroup) {
    struct Case {
        std::string Bytes;
        const char* Text;
    };
    // The explicit length keeps the zero byte of the last case: ff fe 00 splits into the 6-bit
    // values 63, 63, 56, 0, which is "//4A".
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Base64Encode(c.Bytes), c.Text);
        EXPECT_EQ(Base64Decode(c.Text), c.Bytes);
    }
}

TEST(kvBase64, DecodingRefusesALengthThatIsNoMultipleOfFour) {
    for (const char* text : {"A", "Zg=", "Zm9vY"}) {
        SCOPED_TRACE(text);
        try {
            Base64Decode(text);
            FAIL() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "Base64: Incorrect UTF8String format");
        }
    }
}
