/*
 * Checks the SNOW 2 buffer cipher and the two stream classes against the raw generator, the
 * published keystream and each other. A cipher or stream holds its place in the keystream, so
 * results are comparable only when both sides start from the same place; the helpers therefore key
 * a new cipher on each call. Enciphering is an XOR with the keystream, which is why zeros as input
 * expose the keystream itself. The stream tests loop over tables of makers, so both classes go
 * through the same checks for reading and writing.
 */
#include "base/commons/snow2cipher.h"

#include "base/commons/tests/cipherTestStreams.h"
#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using ciphertest::Family;
using ciphertest::ReadInPieces;
using ciphertest::ReadThrough;
using ciphertest::SampleBytes;
using ciphertest::TTrickleStream;
using ciphertest::WriteThrough;

namespace {

// The key of the first published 128-bit vector; with zero IV words its keystream starts with the
// words 8D590AE9 A74A7D05.
TSnowKeyBuf VectorKey() {
    TSnowKeyBuf key{};
    key[0] = 0x80;
    return key;
}

// The caller owns the cipher, which stands at the first keystream byte.
std::unique_ptr<TSnow2Cipher> KeyedCipher() {
    auto cipher = rtl::New<TSnow2Cipher>();
    cipher->LoadKey(VectorKey(), key128, 0, 0, 0, 0);
    return cipher;
}

// The same bytes on each call, wrapping at 256: byte 0 is 7, byte 8 is 255 and byte 9 is 286 - 256
// = 30.
std::vector<uint8_t> SampleData(std::size_t size) {
    std::vector<uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

std::vector<uint8_t> EncryptWhole(const std::vector<uint8_t>& data) {
    auto cipher = KeyedCipher();
    std::vector<uint8_t> out(data.size());
    // No data size equals -1, so a cipher that left outCount untouched fails the check below.
    Integer outCount = -1;
    cipher->Encrypt(data.data(), static_cast<Integer>(data.size()), out.data(), outCount);
    EXPECT_EQ(outCount, static_cast<Integer>(data.size()));
    return out;
}

// --- stream helpers ---

// A stream that sets its own key after the inherited preparation.
template <typename TBase> class TVectorKeyStream : public TBase {
public:
    using TBase::TBase;
    // The inherited preparation goes first, as it could otherwise replace the key set here. The
    // key size and the IV words keep the values they have from the base.
    void Prepare() override {
        TBase::Prepare();
        // Key is a member of a base that depends on TBase, so the compiler finds it only through
        // this->.
        this->Key = VectorKey();
    }
};

// Makers for the stream classes as they are, running with the default key. The next table wraps
// the same classes in TVectorKeyStream and keeps their names for the failure traces.
const Family kFamilies[] = {
    {"TSnow2CipherStream",
     [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<TSnow2CipherStream>(s, w, m); }},
    {"TSnow2ExCipherStream",
     [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<TSnow2ExCipherStream>(s, w, m); }},
};

const Family kVectorKeyFamilies[] = {
    {"TSnow2CipherStream",
     [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<TVectorKeyStream<TSnow2CipherStream>>(s, w, m); }},
    {"TSnow2ExCipherStream",
     [](TStream* s, TCipherWay w, TCipherMode m) { return rtl::New<TVectorKeyStream<TSnow2ExCipherStream>>(s, w, m); }},
};

// The text run through a fresh buffer cipher keyed with the default (zero) key.
std::string BufferCipher(const std::string& text, TCipherWay way) {
    // The same starting state as an unchanged stream, with zero key, 128 bits and zero IV words,
    // so the two outputs can be compared directly.
    auto cipher = rtl::New<TSnow2Cipher>();
    cipher->LoadKey(TSnowKeyBuf{}, key128, 0, 0, 0, 0);
    // One byte comes out for each byte that goes in, so the output gets its full size before its
    // raw pointer is handed over.
    std::string out(text.size(), '\0');
    Integer outCount = 0;
    if (way == cyEncrypt)
        cipher->Encrypt(text.data(), static_cast<Integer>(text.size()), out.data(), outCount);
    else
        cipher->Decrypt(text.data(), static_cast<Integer>(text.size()), out.data(), outCount);
    return out;
}

} // namespace

TEST(snow2cipher, KeystreamBytesAreEachWordLeastSignificantByteFirst) {
    // Enciphering zeros yields the keystream: 8D590AE9 A74A7D05 ... byte by byte.
    const std::vector<uint8_t> zeros(8, 0);
    const std::vector<uint8_t> expected = {0xE9, 0x0A, 0x59, 0x8D, 0x05, 0x7D, 0x4A, 0xA7};
    EXPECT_EQ(EncryptWhole(zeros), expected);

    auto cipher = KeyedCipher();
    // Both methods move one shared position: the second call gives keystream byte 1, not byte 0
    // again.
    EXPECT_EQ(cipher->GetByte(), 0xE9);
    EXPECT_EQ(cipher->GetByte2(), 0x0A);
}

// A separately keyed raw context is the reference. Drawing 32 words makes the cipher go past the
// end of its first 16-word block.
TEST(snow2cipher, WordByWordGivesTheGeneratorsWords) {
    auto cipher = KeyedCipher();
    TSnowContext context;
    snow2::SnowLoadkey(context, VectorKey(), key128, 0, 0, 0, 0);
    TSnowBlock first{}, second{};
    snow2::SnowKeyStreamBlock(context, first);
    snow2::SnowKeyStreamBlock(context, second);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cipher->GetKeyStream(), first[i]) << i;
    // The first block is used up here, so the cipher has to go on with the next one without
    // repeating or skipping a word.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cipher->GetKeyStream(), second[i]) << i;
}

TEST(snow2cipher, PiecesGiveTheSameBytesAsOneCall) {
    const auto data = SampleData(1000);
    const auto whole = EncryptWhole(data);
    // A block is 16 words, or 64 bytes. Pieces of 64 end on block edges, 63 and 65 drift across
    // them, and 1 makes the position carry over between 1000 calls.
    for (const std::size_t piece : {1u, 63u, 64u, 65u}) {
        SCOPED_TRACE(piece);
        auto cipher = KeyedCipher();
        std::vector<uint8_t> out(data.size());
        for (std::size_t at = 0; at < data.size(); at += piece) {
            // The last piece may be shorter: with 63, fifteen pieces cover 945 bytes and the last
            // one takes 55.
            const auto count = static_cast<Integer>(std::min(piece, data.size() - at));
            Integer outCount = 0;
            cipher->Encrypt(data.data() + at, count, out.data() + at, outCount);
            ASSERT_EQ(outCount, count);
        }
        EXPECT_EQ(out, whole);
    }
}

TEST(snow2cipher, ByteByByteMatchesBufferCalls) {
    // 200 bytes cross the block edges at 64, 128 and 192.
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
    // Source and destination are one buffer, so a byte must be read before its result is stored
    // over it. 300 bytes span four whole blocks and part of a fifth.
    cipher->Decrypt(buffer.data(), static_cast<Integer>(buffer.size()), buffer.data(), outCount);
    EXPECT_EQ(outCount, 300);
    EXPECT_EQ(buffer, data);
}

TEST(snow2cipher, ReloadingTheKeyRestartsTheKeystream) {
    auto cipher = KeyedCipher();
    // 70 bytes use up the first block and six bytes of the second, so the reload has to discard a
    // later block that is partly used, not just go back within the first.
    for (int i = 0; i < 70; ++i)
        cipher->GetByte2();
    cipher->LoadKey(VectorKey(), key128, 0, 0, 0, 0);
    EXPECT_EQ(cipher->Index, 0);
    EXPECT_EQ(cipher->GetByte2(), 0xE9);
}

// --- cipher streams ------------------------------------------------------------

TEST(snow2cipher, StreamsStartWithTheZeroDefaultKey) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        TStringStream input;
        auto stream = family.make(&input, cyEncrypt, cimRead);
        // Casting to a reference throws std::bad_cast when the stream has no TSnow2StreamKey base,
        // so there is no null to check for.
        const auto& key = dynamic_cast<TSnow2StreamKey&>(*stream);
        EXPECT_EQ(key.Key, TSnowKeyBuf{});
        EXPECT_EQ(key.KeySize, key128);
        // The OR is 0 exactly when all four words are 0.
        EXPECT_EQ(key.IV3 | key.IV2 | key.IV1 | key.IV0, 0u);
    }
}

TEST(snow2cipher, StreamsRoundTrip) {
    const std::string data = SampleBytes(1000);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const std::string byReading = ReadThrough(family, data, cyEncrypt, 4096);
        EXPECT_NE(byReading, data);
        EXPECT_EQ(ReadThrough(family, byReading, cyDecrypt, 4096), data);
        EXPECT_EQ(ReadThrough(family, data, cyEncrypt, 4096), byReading); // two fresh streams agree

        const std::string byWriting = WriteThrough(family, data, cyEncrypt, 300);
        // Pulling through a reading stream and pushing into a writing one must give the same
        // bytes, although the pieces differ, 4096 against 300.
        EXPECT_EQ(byWriting, byReading);
        EXPECT_EQ(WriteThrough(family, byWriting, cyDecrypt, 300), data);
    }
}

TEST(snow2cipher, StreamTextDeciphersWithTheBufferCipherAndBack) {
    // The accented letter is the two bytes C3 A9. The streams must treat the text as plain bytes;
    // any re-encoding would make them differ from the buffer cipher.
    const std::string text = "user=admin;password=s3cr\xC3\xA9t;host=10.0.0.7"; // UTF-8 text
    const std::string byBuffer = BufferCipher(text, cyEncrypt);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(ReadThrough(family, text, cyEncrypt, 512), byBuffer);
        EXPECT_EQ(WriteThrough(family, text, cyEncrypt, 7), byBuffer);
        EXPECT_EQ(BufferCipher(ReadThrough(family, text, cyEncrypt, 512), cyDecrypt), text);
        EXPECT_EQ(ReadThrough(family, byBuffer, cyDecrypt, 512), text);
        EXPECT_EQ(WriteThrough(family, byBuffer, cyDecrypt, 5), text);
    }
}

TEST(snow2cipher, StreamReadsInPiecesEqualOneWholeRead) {
    const std::string data = SampleBytes(1000);
    for (const Family& family : kFamilies) {
        // Asks for far more than the 1000 bytes there are, so the piece size does not split the
        // data.
        const std::string whole = ReadThrough(family, data, cyEncrypt, 1 << 20);
        for (const int32_t piece : {1, 63, 64, 65}) {
            SCOPED_TRACE(::testing::Message() << family.name << " pieces of " << piece);
            EXPECT_EQ(ReadThrough(family, data, cyEncrypt, piece), whole);
            EXPECT_EQ(ReadThrough(family, whole, cyDecrypt, piece), data);
            EXPECT_EQ(WriteThrough(family, data, cyEncrypt, static_cast<size_t>(piece)), whole);

            // Two sizes meet here: the reader asks for 100 bytes while the source may give fewer.
            // The keystream has to advance by the bytes received, not by the bytes asked for.
            TTrickleStream source(data, piece); // a source that gives short reads
            auto stream = family.make(&source, cyEncrypt, cimRead);
            EXPECT_EQ(ReadInPieces(*stream, 100), whole);
        }
    }
}

TEST(snow2cipher, DerivedStreamSetsItsKeyInPrepare) {
    // Zeros enciphered give the keystream of the published 128-bit vector.
    const std::string zeros(8, '\0');
    const std::string keystream = "\xE9\x0A\x59\x8D\x05\x7D\x4A\xA7";
    for (const Family& family : kVectorKeyFamilies) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(ReadThrough(family, zeros, cyEncrypt, 3), keystream);
        // Deciphering zeros gives the keystream as well, since both directions apply the same XOR.
        // Pieces of 3 bytes leave the position inside a 4-byte word.
        EXPECT_EQ(WriteThrough(family, zeros, cyDecrypt, 3), keystream);
    }
}

TEST(snow2cipher, InitLoadsAChangedKeyAndRestartsTheKeystream) {
    // Written, so that no read-ahead of the extended family is involved.
    const std::string zeros(4, '\0');
    // Eight bytes cover both writes of four below, because the second one still runs under the old
    // key.
    const std::string defaultKeystream = BufferCipher(std::string(8, '\0'), cyEncrypt);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        TStringStream output;
        auto stream = family.make(&output, cyEncrypt, cimWrite);
        auto& key = dynamic_cast<TSnow2StreamKey&>(*stream);
        stream->Write(zeros.data(), 4);
        key.Key = VectorKey(); // no effect until Init
        stream->Write(zeros.data(), 4);
        EXPECT_EQ(output.DataString(), defaultKeystream);

        // Init takes up the changed Key and goes back to keystream byte 0, so the third write, at
        // output offset 8, shows the first four bytes of the vector.
        dynamic_cast<TCustomCipherStream&>(*stream).Init();
        stream->Write(zeros.data(), 4);
        EXPECT_EQ(output.DataString().substr(8), "\xE9\x0A\x59\x8D");
    }
}

TEST(snow2cipher, RefusedWriteLeavesTheKeystreamAlone) {
    const std::string data = SampleBytes(100);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        TStringStream input(data);
        auto reader = family.make(&input, cyEncrypt, cimRead);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { reader->Write("abc", 3); }), "Stream created for Read");
        // Same stream as the refused write: had that call used up three keystream bytes, this
        // output would start at keystream byte 3 and differ from the buffer cipher's.
        EXPECT_EQ(ReadInPieces(*reader, 64), BufferCipher(data, cyEncrypt));

        TStringStream output;
        auto writer = family.make(&output, cyEncrypt, cimWrite);
        // Left uninitialized, as the read is expected to raise and the contents are not looked at.
        char buffer[4];
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { writer->Read(buffer, 4); }), "Stream created for Write");
    }
}
