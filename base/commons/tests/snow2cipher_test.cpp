#include "base/commons/snow2cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TSnowKeyBuf VectorKey() {
    TSnowKeyBuf key{};
    key[0] = 0x80;
    return key;
}

std::unique_ptr<TSnow2Cipher> KeyedCipher() {
    auto cipher = rtl::New<TSnow2Cipher>();
    cipher->LoadKey(VectorKey(), key128, 0, 0, 0, 0);
    return cipher;
}

std::vector<uint8_t> SampleData(std::size_t size) {
    std::vector<uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

std::vector<uint8_t> EncryptWhole(const std::vector<uint8_t>& data) {
    auto cipher = KeyedCipher();
    std::vector<uint8_t> out(data.size());
    Integer outCount = -1;
    cipher->Encrypt(data.data(), static_cast<Integer>(data.size()), out.data(), outCount);
    EXPECT_EQ(outCount, static_cast<Integer>(data.size()));
    return out;
}

} // namespace

TEST(snow2cipher, KeystreamBytesAreEachWordLeastSignificantByteFirst) {
    // Enciphering zeros yields the keystream: 8D590AE9 A74A7D05 ... byte by byte.
    const std::vector<uint8_t> zeros(8, 0);
    const std::vector<uint8_t> expected = {0xE9, 0x0A, 0x59, 0x8D, 0x05, 0x7D, 0x4A, 0xA7};
    EXPECT_EQ(EncryptWhole(zeros), expected);

    auto cipher = KeyedCipher();
    EXPECT_EQ(cipher->GetByte(), 0xE9);
    EXPECT_EQ(cipher->GetByte2(), 0x0A);
}

TEST(snow2cipher, WordByWordGivesTheGeneratorsWords) {
    auto cipher = KeyedCipher();
    TSnowContext context;
    snow2::SnowLoadkey(context, VectorKey(), key128, 0, 0, 0, 0);
    TSnowBlock first{}, second{};
    snow2::SnowKeyStreamBlock(context, first);
    snow2::SnowKeyStreamBlock(context, second);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cipher->GetKeyStream(), first[i]) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cipher->GetKeyStream(), second[i]) << i;
}

TEST(snow2cipher, PiecesGiveTheSameBytesAsOneCall) {
    const auto data = SampleData(1000);
    const auto whole = EncryptWhole(data);
    for (const std::size_t piece : {1u, 63u, 64u, 65u}) {
        SCOPED_TRACE(piece);
        auto cipher = KeyedCipher();
        std::vector<uint8_t> out(data.size());
        for (std::size_t at = 0; at < data.size(); at += piece) {
            const auto count = static_cast<Integer>(std::min(piece, data.size() - at));
            Integer outCount = 0;
            cipher->Encrypt(data.data() + at, count, out.data() + at, outCount);
            ASSERT_EQ(outCount, count);
        }
        EXPECT_EQ(out, whole);
    }
}

TEST(snow2cipher, ByteByByteMatchesBufferCalls) {
    const auto data = SampleData(200);
    const auto whole = EncryptWhole(data);
    auto cipher = KeyedCipher();
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i] ^ cipher->GetByte2(), whole[i]) << i;
}

TEST(snow2cipher, DecryptingRestoresAndWorksInPlace) {
    const auto data = SampleData(300);
    auto buffer = EncryptWhole(data);
    EXPECT_NE(buffer, data);
    EXPECT_EQ(EncryptWhole(data), buffer); // two fresh ciphers agree

    auto cipher = KeyedCipher();
    Integer outCount = 0;
    cipher->Decrypt(buffer.data(), static_cast<Integer>(buffer.size()), buffer.data(), outCount);
    EXPECT_EQ(outCount, 300);
    EXPECT_EQ(buffer, data);
}

TEST(snow2cipher, ReloadingTheKeyRestartsTheKeystream) {
    auto cipher = KeyedCipher();
    for (int i = 0; i < 70; ++i)
        cipher->GetByte2();
    cipher->LoadKey(VectorKey(), key128, 0, 0, 0, 0);
    EXPECT_EQ(cipher->Index, 0);
    EXPECT_EQ(cipher->GetByte2(), 0xE9);
}
