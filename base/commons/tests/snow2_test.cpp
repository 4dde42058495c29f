/*
 * Checks the SNOW 2 keystream generator at block level: a key and four IV words are loaded into a
 * context, and blocks of 32-bit words are then drawn from it. The helpers build a key buffer and
 * return the first block of a fresh context, so most checks come down to comparing first blocks.
 * The continuation test keeps its contexts alive instead, because a context carries the position
 * in the keystream from one call to the next.
 */
#include "base/commons/snow2.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

struct TSnowVector {
    const char* name;
    uint8_t firstKeyByte; // the key is this byte followed by copies of fill
    uint8_t fill;
    TSnowKeyBufSize keySize;
    // Listed from IV3 down to IV0, the order in which SnowLoadkey takes them: a row with 4, 3, 2,
    // 1 has IV3 = 4 and IV0 = 1.
    uint32_t IV3, IV2, IV1, IV0;
    // The first five words of a block; the words after them are not compared.
    std::array<uint32_t, 5> keystream;
};

// The test vectors published with the cipher.
const TSnowVector kPublishedVectors[] = {
    {"128-bit 8000..., IV 0",
     0x80,
     0x00,
     key128,
     0,
     0,
     0,
     0,
     {0x8D590AE9, 0xA74A7D05, 0x6DC9CA74, 0xB72D1A45, 0x99B0A083}},
    {"128-bit AAAA..., IV 0",
     0xAA,
     0xAA,
     key128,
     0,
     0,
     0,
     0,
     {0xE00982F5, 0x25F02054, 0x214992D8, 0x706F2B20, 0xDA585E5B}},
    {"256-bit 8000..., IV 0",
     0x80,
     0x00,
     key256,
     0,
     0,
     0,
     0,
     {0x0B5BCCE2, 0x0323E28E, 0x0FC20380, 0x9C66AB73, 0xCA35A680}},
    {"256-bit AAAA..., IV 0",
     0xAA,
     0xAA,
     key256,
     0,
     0,
     0,
     0,
     {0xD9CC22FD, 0x861492D0, 0xAE6F43FB, 0x0F072012, 0x078C5AEE}},
    {"128-bit 8000..., IV 4 3 2 1",
     0x80,
     0x00,
     key128,
     4,
     3,
     2,
     1,
     {0xD6403358, 0xE0354A69, 0x57F43FCE, 0x44B4B13F, 0xF78E24C2}},
    {"128-bit AAAA..., IV 4 3 2 1",
     0xAA,
     0xAA,
     key128,
     4,
     3,
     2,
     1,
     {0xC355385D, 0xB31D6CBD, 0xF774AF53, 0x66C2E877, 0x4DEADAC7}},
};

// The buffer starts zeroed, so bytes from length on stay 0. The first byte is set after the loop
// because the loop also writes position 0. length must not exceed the buffer.
TSnowKeyBuf MakeKey(uint8_t first, uint8_t fill, std::size_t length) {
    TSnowKeyBuf key{};
    for (std::size_t i = 0; i < length; ++i)
        key[i] = fill;
    key[0] = first;
    return key;
}

TSnowBlock FirstBlock(const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3 = 0, uint32_t IV2 = 0,
                      uint32_t IV1 = 0, uint32_t IV0 = 0) {
    TSnowContext context;
    snow2::SnowLoadkey(context, key, keySize, IV3, IV2, IV1, IV0);
    TSnowBlock block{};
    snow2::SnowKeyStreamBlock(context, block);
    return block;
}

} // namespace

TEST(snow2, MatchesThePublishedTestVectors) {
    for (const auto& v : kPublishedVectors) {
        SCOPED_TRACE(v.name);
        // The filled length has to follow keySize: with 16 bytes filled, a 256-bit AAAA row would
        // be keyed with zeros in its last 16 bytes.
        const auto key = MakeKey(v.firstKeyByte, v.fill, v.keySize == key128 ? 16 : 32);
        const TSnowBlock block = FirstBlock(key, v.keySize, v.IV3, v.IV2, v.IV1, v.IV0);
        for (std::size_t i = 0; i < v.keystream.size(); ++i) {
            char expected[9], actual[9];
            // Eight hex digits and the terminating zero fill the nine bytes exactly. Comparing
            // text makes a failure print the words in hex, as the table has them.
            std::snprintf(expected, sizeof expected, "%08X", v.keystream[i]);
            std::snprintf(actual, sizeof actual, "%08X", block[i]);
            EXPECT_STREQ(actual, expected) << "word " << i;
        }
    }
}

TEST(snow2, BlocksContinueTheKeystream) {
    // Two blocks from one context are the first 32 words; a second context
    // keyed the same way repeats them, and the second block is not the first.
    const auto key = MakeKey(0x80, 0, 16);
    TSnowContext a, b;
    snow2::SnowLoadkey(a, key, key128, 0, 0, 0, 0);
    snow2::SnowLoadkey(b, key, key128, 0, 0, 0, 0);
    TSnowBlock a1{}, a2{}, b1{}, b2{};
    snow2::SnowKeyStreamBlock(a, a1);
    snow2::SnowKeyStreamBlock(a, a2);
    snow2::SnowKeyStreamBlock(b, b1);
    snow2::SnowKeyStreamBlock(b, b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    EXPECT_NE(a1, a2);
    // Ties the contexts to the published vector; two that merely agreed on a wrong keystream would
    // pass the checks above.
    EXPECT_EQ(a1[0], 0x8D590AE9u);
}

TEST(snow2, KeyBytesBeyondTheKeySizeHaveNoEffect) {
    struct TCase {
        const char* name;
        TSnowKeyBufSize keySize;
        std::size_t used;
    };
    const TCase cases[] = {{"128-bit", key128, 16}, {"256-bit", key256, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clean = MakeKey(0x80, 0x11, c.used);
        auto noisy = clean;
        for (std::size_t i = c.used; i < noisy.size(); ++i)
            noisy[i] = static_cast<uint8_t>(i * 7 + 1);
        EXPECT_EQ(FirstBlock(clean, c.keySize), FirstBlock(noisy, c.keySize));
        // ... while the last used byte does count.
        auto changed = clean;
        // Flips the lowest bit of byte 15 or byte 31, which catches a loader that stops one byte
        // short.
        changed[c.used - 1] ^= 1;
        EXPECT_NE(FirstBlock(clean, c.keySize), FirstBlock(changed, c.keySize));
    }
}

TEST(snow2, EachIVChangesTheKeystream) {
    const auto key = MakeKey(0x80, 0, 16);
    // The IV words are set to 1 one at a time, so a word that the loader ignored shows up as a
    // block equal to this one.
    const TSnowBlock plain = FirstBlock(key, key128);
    EXPECT_NE(plain, FirstBlock(key, key128, 1, 0, 0, 0));
    EXPECT_NE(plain, FirstBlock(key, key128, 0, 1, 0, 0));
    EXPECT_NE(plain, FirstBlock(key, key128, 0, 0, 1, 0));
    EXPECT_NE(plain, FirstBlock(key, key128, 0, 0, 0, 1));
}

// Byte n equals the word shifted right by 8 * n and cut to 8 bits: for n = 1, 8D590AE9 becomes
// 8D590A, which leaves 0A.
TEST(snow2, SnowGetByteCountsFromTheLeastSignificantByte) {
    EXPECT_EQ(snow2::SnowGetByte(0, 0x8D590AE9), 0xE9);
    EXPECT_EQ(snow2::SnowGetByte(1, 0x8D590AE9), 0x0A);
    EXPECT_EQ(snow2::SnowGetByte(2, 0x8D590AE9), 0x59);
    EXPECT_EQ(snow2::SnowGetByte(3, 0x8D590AE9), 0x8D);
}
