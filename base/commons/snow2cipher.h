#pragma once

// SNOW 2.0 as a cipher of both families (ciphers.h) and their streams: data
// is XORed with the keystream, so enciphering and deciphering are the same
// operation. The keystream runs on across calls: the n-th byte passed through
// a cipher meets the n-th keystream byte, however the data is split into calls.

#include "base/commons/ciphers.h"
#include "base/commons/snow2.h"
#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The keystream position that the SNOW 2.0 ciphers share: the generator, the
// current block and the next position in it. A user takes the keystream either
// byte by byte or word by word, never both.
class TSnow2KeyStream {
public:
    // Keys the generator and loads the first block.
    void LoadKey(const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3, uint32_t IV2, uint32_t IV1,
                 uint32_t IV0);
    // Produces the next block and restarts the position in it.
    void LoadBlock();
    // The next keystream byte, each word's least significant byte first.
    uint8_t GetByte2();
    uint8_t GetByte() { return GetByte2(); }
    // The next whole keystream word.
    uint32_t GetKeyStream();
    // Writes count bytes of input XORed with the next count keystream bytes to
    // output; input and output may be the same area.
    void XorKeyStream(const uint8_t* input, uint8_t* output, std::size_t count);
    // The same over a counted buffer: returns the bytes produced (0 for a
    // count below 1).
    Integer XorBlock(const void* input, Integer count, void* output);

    TSnowContext Context;
    TSnowBlock Block{};
    // Next position in Block: a byte position (0 to 64) or a word position (0 to 16).
    Integer Index = 0;
    Integer ByteIndex = 0;
};

// A cipher over byte buffers. Key it with LoadKey before use.
class TSnow2Cipher : public TCipher, public TSnow2KeyStream {
public:
    std::string ClassName() const override { return "TSnow2Cipher"; }

    // Both are StreamBlock.
    void Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) override;
    void Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) override;
    // outCount := inCount; each output byte is the input byte XOR the next
    // keystream byte. Input and output may be the same area.
    virtual void StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount);
};

// The key a SNOW 2.0 cipher stream loads into its cipher. Prepare resets it
// to the default (an all-zero 128-bit key and zero IVs); a derived stream sets
// its own key in Prepare after the inherited step. Init loads it; changes
// made later take effect when Init runs again.
struct TSnow2StreamKey {
    // The all-zero key and IVs.
    void ResetKey();

    TSnowKeyBuf Key{};
    TSnowKeyBufSize KeySize = key128;
    uint32_t IV3 = 0;
    uint32_t IV2 = 0;
    uint32_t IV1 = 0;
    uint32_t IV0 = 0;
};

// Reads or writes another stream through a TSnow2Cipher: the n-th byte read
// or written meets the n-th keystream byte, however the data is split.
// Reads are transformed in place; writes through one work area of the
// write's size.
class TSnow2CipherStream : public TCipherStream, public TSnow2StreamKey {
public:
    using TCipherStream::TCipherStream;
    std::string ClassName() const override { return "TSnow2CipherStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* buffer, int32_t count) override;
    // Writes all count bytes on (EWriteError when the stream takes fewer, as
    // the keystream has moved on) and returns count.
    int32_t Write(const void* buffer, int32_t count) override;

    void Prepare() override;
    void Init() override;

    // The cipher when it is a TSnow2Cipher, else nullptr.
    TSnow2Cipher* Cipher() const { return dynamic_cast<TSnow2Cipher*>(TCipherStream::Cipher()); }

protected:
    std::unique_ptr<TCipher> DoCreateCipher() override;

private:
    std::vector<uint8_t> FWorkArea;
};

// SNOW 2.0 in the extended family: the whole in buffer is XORed into the out
// buffer on each update.
class TExSnow2Cipher : public TExStreamCipher, public TSnow2KeyStream {
public:
    using TExStreamCipher::TExStreamCipher;
    std::string ClassName() const override { return "TExSnow2Cipher"; }

    // Both count forms report the in buffer's count for input and output and
    // transform it into the out buffer.
    void Encrypt(Integer& InCount, Integer& OutCount) override;
    void Decrypt(Integer& InCount, Integer& OutCount) override;
    // Both XOR all of InBuffer onto the end of OutBuffer and return its count.
    Integer Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override;
    Integer Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override;
    virtual void StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount);
};

// The extended form. Reading runs ahead of the caller by up to 1024 source
// bytes, transformed with the key loaded at that time.
class TSnow2ExCipherStream : public TExCipherStream, public TSnow2StreamKey {
public:
    using TExCipherStream::TExCipherStream;
    std::string ClassName() const override { return "TSnow2ExCipherStream"; }

    void Prepare() override;
    void Init() override;

    TExSnow2Cipher* Cipher() const { return dynamic_cast<TExSnow2Cipher*>(TExCipherStream::Cipher()); }

protected:
    std::unique_ptr<TExStreamCipher> DoCreateCipher() override;
};
