#pragma once

// SNOW 2.0 as a cipher: data is XORed with the keystream, so enciphering and
// deciphering are the same operation. The keystream runs on across calls: the
// n-th byte passed through a cipher meets the n-th keystream byte, however the
// data is split into calls.

#include "base/commons/snow2.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

    TSnowContext Context;
    TSnowBlock Block{};
    // Next position in Block: a byte position (0 to 64) or a word position (0 to 16).
    Integer Index = 0;
    Integer ByteIndex = 0;
};

// A cipher over byte buffers. Key it with LoadKey before use.
// TODO: derive from TCipher once the cipher framework (ciphers.h) is in the tree.
class TSnow2Cipher : public TObject, public TSnow2KeyStream {
public:
    std::string ClassName() const override { return "TSnow2Cipher"; }

    // Both are StreamBlock.
    virtual void Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount);
    virtual void Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount);
    // outCount := inCount; each output byte is the input byte XOR the next
    // keystream byte. Input and output may be the same area.
    virtual void StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount);
};
