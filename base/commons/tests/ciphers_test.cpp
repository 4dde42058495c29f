#include "base/commons/ciphers.h"

#include "base/commons/tests/cipherTestStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ciphertest::SampleBytes;
using ciphertest::TTrickleStream;

namespace {

// Replaces each whole group of three input bytes by their sum; a partial
// group waits for more input. A byte 0xFF is refused.
Integer SumGroups(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) {
    const Integer groups = InBuffer.Count() / 3;
    for (Integer i = 0; i < groups; ++i) {
        const uint8_t* group = InBuffer.Memory() + 3 * i;
        for (int k = 0; k < 3; ++k)
            if (group[k] == 0xFF) throw ECipherException("refused");
        OutBuffer.PutChar(static_cast<uint8_t>(group[0] + group[1] + group[2]));
    }
    return groups * 3;
}

// A cipher of either buffered kind whose both ways are SumGroups.
template <typename TBase> class TSummingCipher : public TBase {
public:
    using TBase::TBase;
    void Encrypt(Integer& InCount, Integer& OutCount) override { InCount = OutCount = 0; }
    void Decrypt(Integer& InCount, Integer& OutCount) override { InCount = OutCount = 0; }
    Integer Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override {
        return SumGroups(InBuffer, OutBuffer);
    }
    Integer Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override {
        return SumGroups(InBuffer, OutBuffer);
    }
};

using TSumCipher = TSummingCipher<TExStreamCipher>;

class TSumCipherStream : public TExCipherStream {
public:
    using TExCipherStream::TExCipherStream;

protected:
    std::unique_ptr<TExStreamCipher> DoCreateCipher() override { return rtl::New<TSumCipher>(Stream(), Way(), Mode()); }
};

// The same sums without a source or target.
using TInBufferdSum = TSummingCipher<TInBufferdCipher>;

std::string Sums(const std::string& data) {
    std::string result;
    for (size_t i = 0; i + 3 <= data.size(); i += 3)
        result += static_cast<char>(data[i] + data[i + 1] + data[i + 2]);
    return result;
}

class TNullCipher : public TCipher {
public:
    explicit TNullCipher(bool* destroyed = nullptr) : FDestroyed(destroyed) {}
    ~TNullCipher() override {
        if (FDestroyed) *FDestroyed = true;
    }
    void Encrypt(const void*, Integer, void*, Integer& outCount) override { outCount = 0; }
    void Decrypt(const void*, Integer, void*, Integer& outCount) override { outCount = 0; }

private:
    bool* FDestroyed;
};

// Records the set-up steps in the order they run.
class TRecordingStream : public TCipherStream {
public:
    TRecordingStream(TStream* stream, std::vector<std::string>& steps, bool* cipherDestroyed)
        : TCipherStream(stream, cyEncrypt, cimRead), FSteps(steps), FCipherDestroyed(cipherDestroyed) {}
    void Prepare() override { FSteps.push_back(Cipher() ? "Prepare with cipher" : "Prepare without cipher"); }
    void Init() override { FSteps.push_back("Init"); }

protected:
    std::unique_ptr<TCipher> DoCreateCipher() override {
        FSteps.push_back("DoCreateCipher");
        return std::make_unique<TNullCipher>(FCipherDestroyed);
    }

private:
    std::vector<std::string>& FSteps;
    bool* FCipherDestroyed;
};

class TWatchedStream : public TStringStream {
public:
    explicit TWatchedStream(bool& destroyed) : FDestroyed(destroyed) {}
    ~TWatchedStream() override { FDestroyed = true; }

private:
    bool& FDestroyed;
};

TCipherBuffer& Filled(TCipherBuffer& buffer, const std::string& data) {
    buffer.WriteBuffer(data.data(), static_cast<Integer>(data.size()));
    return buffer;
}

} // namespace

// --- TCipherBuffer -------------------------------------------------------------

TEST(ciphers, BufferGrowsInWholeKilobytesKeepingItsData) {
    struct Case {
        std::vector<Integer> writes;
        Integer size;
    };
    const Case cases[] = {
        {{10}, 1024},        // an empty buffer gets one kilobyte
        {{1000, 23}, 1024},  // fits the free room
        {{1000, 24}, 2048},  // exactly the free room still grows
        {{1024}, 2048},      // a whole kilobyte more than asked
        {{3000}, 3072},      // 0 + 2 * 1024 + 1024
        {{100, 2500}, 4096}, // 1024 + 2 * 1024 + 1024
        {{0}, 0},            // nothing written, no block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.writes));
        TCipherBuffer buffer;
        std::string expected;
        for (const Integer count : c.writes) {
            const std::string data = SampleBytes(expected.size() + static_cast<size_t>(count)).substr(expected.size());
            Filled(buffer, data);
            expected += data;
        }
        EXPECT_EQ(buffer.Size(), c.size);
        EXPECT_EQ(buffer.Count(), static_cast<Integer>(expected.size()));
        EXPECT_EQ(buffer.AsString(), expected);
    }
}

TEST(ciphers, BufferReadTakesFromTheFrontAndKeepsTheRest) {
    TCipherBuffer buffer;
    Filled(buffer, "0123456789");
    char taken[4];
    EXPECT_EQ(buffer.ReadBuffer(taken, 4), 4);
    EXPECT_EQ(std::string(taken, 4), "0123");
    EXPECT_EQ(buffer.Count(), 6);
    EXPECT_EQ(buffer.AsString(), "456789");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Memory()), 6), "456789");

    char rest[20];
    EXPECT_EQ(buffer.ReadBuffer(rest, 20), 6);
    EXPECT_EQ(buffer.ReadBuffer(rest, 20), 0);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Size(), 1024); // the block stays for the next data
    EXPECT_EQ(buffer.Seek(0, soEnd), buffer.Size());
}

TEST(ciphers, BufferSeekSetsTheEndOfTheDataInsideTheBlock) {
    struct Case {
        Integer offset;
        TSeekOrigin origin;
        Integer count;
    };
    const Case cases[] = {
        {0, soEnd, 1024},     {24, soEnd, 1000},  {-5, soEnd, 1024},   {7, soBeginning, 7},
        {-7, soBeginning, 0}, {5, soCurrent, 15}, {-20, soCurrent, 0}, {2000, soCurrent, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " from " << c.origin);
        TCipherBuffer buffer;
        Filled(buffer, "0123456789");
        EXPECT_EQ(buffer.Seek(c.offset, c.origin), c.count);
        EXPECT_EQ(buffer.Count(), c.count);
    }
}

TEST(ciphers, BufferSetSizeDeleteAndClear) {
    TCipherBuffer buffer;
    Filled(buffer, "abcdef");
    buffer.SetSize(100); // smaller than the block: nothing
    EXPECT_EQ(buffer.Size(), 1024);
    EXPECT_EQ(buffer.AsString(), "abcdef");
    buffer.SetSize(5000); // larger: an empty block of that size
    EXPECT_EQ(buffer.Size(), 5000);
    EXPECT_EQ(buffer.Count(), 0);

    Filled(buffer, "abcdef");
    buffer.DeleteReaded(2);
    EXPECT_EQ(buffer.AsString(), "cdef");
    buffer.DeleteReaded(-1);
    EXPECT_EQ(buffer.AsString(), "cdef");
    buffer.DeleteReaded(10);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Size(), 5000);

    buffer.SetSize(0);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Memory(), nullptr);
    EXPECT_EQ(buffer.Position(), nullptr);
}

TEST(ciphers, BufferPositionMovesOnlyInsideTheBlock) {
    TCipherBuffer buffer;
    buffer.PutChar('x');
    buffer.Grow(3);
    std::copy_n("abc", 3, buffer.Position());
    buffer.IncPosition(3);
    EXPECT_EQ(buffer.AsString(), "xabc");
    EXPECT_THROW(buffer.IncPosition(buffer.Size()), ERangeError);
    EXPECT_THROW(buffer.IncPosition(-1), ERangeError);
    EXPECT_EQ(buffer.AsString(), "xabc");
}

TEST(ciphers, BufferSavesItsDataToStreamsAndFiles) {
    TCipherBuffer buffer;
    Filled(buffer, "payload");
    char first;
    buffer.ReadBuffer(&first, 1);

    TStringStream target;
    buffer.SaveToStream(target);
    EXPECT_EQ(target.DataString(), "ayload");

    kvtest::TempDir dir;
    const std::string file = dir.File("buffer.bin");
    buffer.SaveToFile(file);
    buffer.SaveToFile(file); // replaces, does not append
    TMemoryStream loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(std::string(static_cast<const char*>(loaded.Memory()), loaded.Size()), "ayload");
}

// --- cipher streams ------------------------------------------------------------

TEST(ciphers, MissingStreamIsRefused) {
    EXPECT_EQ(kvtest::MessageOf<Exception>(
                  [] { rtl::New<TCipherStream>(static_cast<TStream*>(nullptr), cyEncrypt, cimRead); }),
              "Stream = nil");
    EXPECT_EQ(
        kvtest::MessageOf<Exception>([] { rtl::New<TCipherStream>(std::unique_ptr<TStream>(), cyEncrypt, cimRead); }),
        "Stream = nil");
    EXPECT_EQ(kvtest::MessageOf<Exception>(
                  [] { rtl::New<TExCipherStream>(static_cast<TStream*>(nullptr), cyDecrypt, cimWrite); }),
              "Stream = nil");
    EXPECT_THROW(TSumCipher(nullptr, cyEncrypt, cimRead), ECipherException);
}

TEST(ciphers, StreamsRefuseTheOtherDirection) {
    struct Case {
        const char* family;
        std::function<std::unique_ptr<TStream>(TStream*, TCipherMode)> make;
    };
    const Case families[] = {
        {"TCipherStream", [](TStream* s, TCipherMode m) { return rtl::New<TCipherStream>(s, cyEncrypt, m); }},
        {"TExCipherStream", [](TStream* s, TCipherMode m) { return rtl::New<TSumCipherStream>(s, cyEncrypt, m); }},
    };
    for (const Case& family : families) {
        SCOPED_TRACE(family.family);
        TStringStream source("abcdef");
        char buffer[4];
        auto writer = family.make(&source, cimWrite);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { writer->Read(buffer, 4); }), "Stream created for Write");
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                      TStringStream target;
                      static_cast<TCustomCipherStream&>(*writer).SaveToStream(target);
                  }),
                  "Stream created for Write");
        auto reader = family.make(&source, cimRead);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { reader->Write("ab", 2); }), "Stream created for Read");
        EXPECT_EQ(source.Position(), 0); // nothing was read from the source
    }
}

TEST(ciphers, ConstructionMakesTheCipherThenPreparesAndInits) {
    TStringStream source;
    std::vector<std::string> steps;
    bool cipherDestroyed = false;
    {
        auto stream = rtl::New<TRecordingStream>(&source, steps, &cipherDestroyed);
        EXPECT_EQ(steps, (std::vector<std::string>{"DoCreateCipher", "Prepare with cipher", "Init"}));
        EXPECT_NE(stream->Cipher(), nullptr);
    }
    EXPECT_TRUE(cipherDestroyed); // owned
}

TEST(ciphers, SetCipherFreesAnOwnedCipherAndBorrowsTheNewOne) {
    TStringStream source;
    std::vector<std::string> steps;
    bool ownedDestroyed = false;
    bool borrowedDestroyed = false;
    TNullCipher borrowed(&borrowedDestroyed);
    {
        auto stream = rtl::New<TRecordingStream>(&source, steps, &ownedDestroyed);
        TCipher* owned = stream->Cipher();
        stream->SetCipher(owned); // the same cipher: nothing happens
        EXPECT_FALSE(ownedDestroyed);
        stream->SetCipher(&borrowed);
        EXPECT_TRUE(ownedDestroyed);
        EXPECT_EQ(stream->Cipher(), &borrowed);
    }
    EXPECT_FALSE(borrowedDestroyed);
}

TEST(ciphers, OwnedStreamGoesWithTheCipherStream) {
    bool ownedDestroyed = false;
    bool borrowedDestroyed = false;
    TWatchedStream borrowed(borrowedDestroyed);
    {
        auto owning = rtl::New<TCipherStream>(std::make_unique<TWatchedStream>(ownedDestroyed), cyEncrypt, cimWrite);
        auto borrowing = rtl::New<TExCipherStream>(&borrowed, cyEncrypt, cimWrite);
        EXPECT_EQ(owning->Write("xy", 2), 2);
    }
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(borrowedDestroyed);
}

TEST(ciphers, BaseStreamPassesBytesAndSaveToStreamCopiesAll) {
    const std::string data = SampleBytes(2000);
    // A source that gives short pieces must still be copied to its end.
    for (const int32_t piece : {2000, 512, 100}) {
        SCOPED_TRACE(piece);
        TTrickleStream source(data, piece);
        auto stream = rtl::New<TCipherStream>(&source, cyDecrypt, cimRead);
        TStringStream target;
        stream->SaveToStream(target);
        EXPECT_EQ(target.DataString(), data);
    }

    TStringStream target;
    auto writer = rtl::New<TCipherStream>(&target, cyEncrypt, cimWrite);
    writer->WriteBuffer(data.data(), 10);
    EXPECT_EQ(target.DataString(), data.substr(0, 10));
    EXPECT_THROW(writer->Seek(0, soBeginning), EStreamError);
}

TEST(ciphers, StreamWithoutCipherRefusesToTransform) {
    TStringStream source("abc");
    auto stream = rtl::New<TExCipherStream>(&source, cyEncrypt, cimRead); // makes no cipher
    char buffer[3];
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { stream->Read(buffer, 3); }), "Cipher = nil");
}

// --- TExCipher -----------------------------------------------------------------

TEST(ciphers, ExtendedReadKeepsPartialInputAndReadsOnToTheEnd) {
    std::string data = SampleBytes(3000) + "xy"; // a partial group at the end
    for (char& c : data)
        c &= 0x7F; // no refused byte
    const std::string expected = Sums(data);
    // Pieces of one byte give no output on most reads; pieces of 2000 split groups.
    for (const int32_t piece : {1, 2, 1024, 2000}) {
        SCOPED_TRACE(piece);
        TTrickleStream source(data, piece);
        auto stream = rtl::New<TSumCipherStream>(&source, cyEncrypt, cimRead);
        std::string result(expected.size() + 10, '\0');
        EXPECT_EQ(stream->Read(result.data(), static_cast<int32_t>(result.size())),
                  static_cast<int32_t>(expected.size()));
        result.resize(expected.size());
        EXPECT_EQ(result, expected);
        EXPECT_TRUE(stream->Cipher()->EOS());
        EXPECT_EQ(stream->Cipher()->BufferCount(), 2); // "xy" never made a group
        const int readsAtEnd = source.Reads;
        EXPECT_EQ(stream->Read(result.data(), 1), 0);
        EXPECT_EQ(source.Reads, readsAtEnd); // the ended input is not read again
    }
}

TEST(ciphers, ExtendedWriteCarriesPartialInputToTheNextWrite) {
    TStringStream target;
    auto stream = rtl::New<TSumCipherStream>(&target, cyEncrypt, cimWrite);
    EXPECT_EQ(stream->Write("\x01\x02\x03\x04", 4), 4);
    EXPECT_EQ(target.DataString(), "\x06");
    EXPECT_EQ(stream->Cipher()->BufferCount(), 1);
    EXPECT_EQ(stream->Write("\x05\x06\x07", 3), 3);
    EXPECT_EQ(target.DataString(), "\x06\x0F");
    EXPECT_EQ(stream->Cipher()->BufferCount(), 1);
    EXPECT_EQ(stream->Cipher()->DataCount(), 0); // all output went on
}

TEST(ciphers, ExtendedWriteTakesRefusedInputBack) {
    TStringStream target;
    auto stream = rtl::New<TSumCipherStream>(&target, cyEncrypt, cimWrite);
    stream->Write("\x01", 1);
    EXPECT_THROW(stream->Write("\x02\x03\x01\x01\xFF", 5), ECipherException);
    EXPECT_EQ(target.DataString(), "");
    EXPECT_EQ(stream->Cipher()->BufferCount(), 1); // only the byte kept before
    stream->Write("\x02\x03", 2);
    EXPECT_EQ(target.DataString(), "\x06");
}

TEST(ciphers, InBufferedCipherKeepsItsOutputForTheCaller) {
    TInBufferdSum cipher(cyEncrypt, cimWrite);
    EXPECT_EQ(cipher.Write("\x01\x01\x01\x02\x02\x02\x03", 7), 7);
    EXPECT_EQ(cipher.DataCount(), 2);
    EXPECT_EQ(cipher.OutBuffer().AsString(), "\x03\x06");
    EXPECT_EQ(cipher.BufferCount(), 1);

    cipher.AddData("\x03\x03", 2);
    EXPECT_TRUE(cipher.HasData(10)); // no source: what is held is all there is
    EXPECT_TRUE(cipher.EOS());
    cipher.UpdateBuffer();
    char out[8];
    EXPECT_EQ(cipher.Read(out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "\x03\x06\x09");
}

TEST(ciphers, SetSizeOfABlockReallocatesIt) {
    TBytes block{1, 2, 3};
    EXPECT_EQ(TExCipher::SetSize(block, 5), 5);
    EXPECT_EQ(block, (TBytes{1, 2, 3, 0, 0}));
    TExCipher::SetSize(block, 2);
    EXPECT_EQ(block, (TBytes{1, 2}));

    TInBufferdSum cipher(cyEncrypt, cimRead);
    cipher.SetDataBufferSize(4096);
    EXPECT_EQ(cipher.OutBuffer().Size(), 4096);
}
