#include "base/commons/hexcipher.h"

#include "base/commons/kvUtils.h"
#include "base/commons/tests/cipherTestStreams.h"
#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>

using ciphertest::Family;
using ciphertest::ReadInPieces;
using ciphertest::ReadThrough;
using ciphertest::SampleBytes;
using ciphertest::TTrickleStream;
using ciphertest::WriteThrough;

namespace {

const Family kFamilies[] = {
    {"THexCipherStream", [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<THexCipherStream>(s, w, m); }},
    {"THexExCipherStream",
     [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<THexExCipherStream>(s, w, m); }},
};

std::string Hex(const std::string& bytes) {
    return kvUtils::DataToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace

TEST(hexcipher, BuffersBecomeUpperCaseDigitsAndBack) {
    THexCipher cipher;
    const uint8_t bytes[] = {0, 171, 255};
    char text[6];
    Integer count = 0;
    cipher.Encrypt(bytes, 3, text, count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::string(text, 6), "00ABFF");

    uint8_t back[3] = {};
    cipher.Decrypt("00abff", 6, back, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 3), std::string("\x00\xAB\xFF", 3));

    cipher.Decrypt("ABC", 3, back, count); // a lone last digit is left alone
    EXPECT_EQ(count, 1);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { cipher.Decrypt("4G", 2, back, count); }), "Invalid hex text");
}

TEST(hexcipher, StreamsRoundTripWithExactText) {
    for (const Family& family : kFamilies) {
        for (const size_t size : {0u, 1u, 3u, 255u, 256u, 257u, 1000u, 3000u}) {
            SCOPED_TRACE(::testing::Message() << family.name << " " << size);
            const std::string data = SampleBytes(size);
            const std::string hex = Hex(data);
            EXPECT_EQ(ReadThrough(family, data, cyEncrypt, 4096), hex);
            EXPECT_EQ(ReadThrough(family, hex, cyDecrypt, 4096), data);
            EXPECT_EQ(WriteThrough(family, data, cyEncrypt, 700), hex);
            EXPECT_EQ(WriteThrough(family, hex, cyDecrypt, 700), data);
        }
    }
}

TEST(hexcipher, ReadsInPiecesEqualOneWholeRead) {
    const std::string data = SampleBytes(1500);
    const std::string hex = Hex(data);
    for (const Family& family : kFamilies) {
        for (const int32_t piece : {1, 63, 64, 65}) {
            SCOPED_TRACE(::testing::Message() << family.name << " pieces of " << piece);
            EXPECT_EQ(ReadThrough(family, data, cyEncrypt, piece), ReadThrough(family, data, cyEncrypt, 1 << 20));
            EXPECT_EQ(ReadThrough(family, hex, cyDecrypt, piece), ReadThrough(family, hex, cyDecrypt, 1 << 20));
            EXPECT_EQ(ReadThrough(family, data, cyEncrypt, piece), hex);
            EXPECT_EQ(ReadThrough(family, hex, cyDecrypt, piece), data);
        }
    }
}

TEST(hexcipher, OneReadTakesAllTheSourceGives) {
    // 1000 characters asked of 300 source bytes: 600, in the source's order.
    const std::string data = SampleBytes(300);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        TStringStream input(data);
        auto stream = family.make(&input, cyEncrypt, cimRead);
        std::string text(1000, '\0');
        ASSERT_EQ(stream->Read(text.data(), 1000), 600);
        EXPECT_EQ(text.substr(0, 600), Hex(data));
    }
}

TEST(hexcipher, PiecesOf512TakeOneWholeBlockEach) {
    const std::string data = SampleBytes(1000);
    TStringStream input(data);
    auto stream = rtl::New<THexCipherStream>(&input, cyEncrypt, cimRead);
    char block[512];
    EXPECT_EQ(stream->Read(block, 512), 512);
    EXPECT_EQ(input.Position(), 256); // one refill of 256 bytes made the block
    EXPECT_EQ(std::string(block, 512), Hex(data.substr(0, 256)));
}

TEST(hexcipher, SplitPairsAndShortSourceReadsAreJoined) {
    // A source that gives 1, 3 or 7 characters a read splits pairs between reads.
    const std::string data = SampleBytes(700);
    const std::string hex = Hex(data);
    for (const Family& family : kFamilies) {
        for (const int32_t piece : {1, 3, 7, 1023}) {
            SCOPED_TRACE(::testing::Message() << family.name << " source pieces of " << piece);
            TTrickleStream source(hex, piece);
            auto stream = family.make(&source, cyDecrypt, cimRead);
            EXPECT_EQ(ReadInPieces(*stream, 65), data);
        }
    }
}

TEST(hexcipher, OddDigitsWaitForTheirPair) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        TStringStream output;
        auto stream = family.make(&output, cyDecrypt, cimWrite);
        EXPECT_EQ(stream->Write("A", 1), 1);
        EXPECT_EQ(output.Size(), 0);
        EXPECT_EQ(stream->Write("B", 1), 1);
        EXPECT_EQ(output.DataString(), "\xAB");
        EXPECT_EQ(stream->Write("ABC", 3), 3); // 171 out, C kept
        EXPECT_EQ(output.DataString(), "\xAB\xAB");
        EXPECT_EQ(stream->Write("d", 1), 1);
        EXPECT_EQ(output.DataString(), "\xAB\xAB\xCD");

        // Reading, a lone digit at the very end of the source is ignored.
        EXPECT_EQ(ReadThrough(family, "ABC", cyDecrypt, 64), "\xAB");
        EXPECT_EQ(ReadThrough(family, "A", cyDecrypt, 64), "");
    }
}

TEST(hexcipher, ExtendedCipherKeepsAnOddDigitInItsInBuffer) {
    TStringStream output;
    auto stream = rtl::New<THexExCipherStream>(&output, cyDecrypt, cimWrite);
    stream->Write("ABC", 3);
    EXPECT_EQ(output.DataString(), "\xAB");
    EXPECT_EQ(stream->Cipher()->InBuffer().AsString(), "C");

    TExHexCipher& cipher = dynamic_cast<TExHexCipher&>(*stream->Cipher());
    Integer in = -1, out = -1;
    cipher.Decrypt(in, out);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 0);
}

TEST(hexcipher, InvalidHexIsRefused) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { ReadThrough(family, "00ZZ11", cyDecrypt, 64); }),
                  "Invalid hex text");
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { ReadThrough(family, "0A\r\n", cyDecrypt, 64); }),
                  "Invalid hex text");

        // A refused write writes nothing and leaves the stream usable.
        TStringStream output;
        auto stream = family.make(&output, cyDecrypt, cimWrite);
        stream->Write("1", 1);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { stream->Write("2 3", 3); }), "Invalid hex text");
        EXPECT_EQ(output.Size(), 0);
        stream->Write("2", 1);
        EXPECT_EQ(output.DataString(), "\x12");
    }
}

TEST(hexcipher, WholeTransfersAndSaveToStreamWork) {
    const std::string data = SampleBytes(2000);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        // Write reports the caller's bytes taken, so exact writes and copies succeed.
        TStringStream output;
        auto writer = family.make(&output, cyEncrypt, cimWrite);
        writer->WriteBuffer(data.data(), 10);
        TStringStream rest(data.substr(10));
        EXPECT_EQ(writer->CopyFrom(rest, 0), 1990);
        EXPECT_EQ(output.DataString(), Hex(data));

        TStringStream input(Hex(data));
        auto reader = family.make(&input, cyDecrypt, cimRead);
        TStringStream saved;
        static_cast<TCustomCipherStream&>(*reader).SaveToStream(saved);
        EXPECT_EQ(saved.DataString(), data);
    }
}

TEST(hexcipher, ReadCharTakesOneByteAtATime) {
    TStringStream input("4b5");
    auto stream = rtl::New<THexCipherStream>(&input, cyDecrypt, cimRead);
    uint8_t value = 0;
    ASSERT_TRUE(stream->ReadChar(value));
    EXPECT_EQ(value, 0x4B);
    EXPECT_FALSE(stream->ReadChar(value));
}
