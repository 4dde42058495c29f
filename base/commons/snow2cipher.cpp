#include "base/commons/snow2cipher.h"

#include <algorithm>

namespace {

constexpr Integer kBlockBytes = 64;
constexpr Integer kBlockWords = 16;

} // namespace

void TSnow2KeyStream::LoadKey(const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3, uint32_t IV2, uint32_t IV1,
                              uint32_t IV0) {
    snow2::SnowLoadkey(Context, key, keySize, IV3, IV2, IV1, IV0);
    LoadBlock();
}

void TSnow2KeyStream::LoadBlock() {
    snow2::SnowKeyStreamBlock(Context, Block);
    Index = 0;
    ByteIndex = 0;
}

uint8_t TSnow2KeyStream::GetByte2() {
    if (Index >= kBlockBytes) LoadBlock();
    const uint8_t result = snow2::SnowGetByte(static_cast<uint8_t>(Index % 4), Block[Index / 4]);
    ++Index;
    return result;
}

uint32_t TSnow2KeyStream::GetKeyStream() {
    if (Index >= kBlockWords) LoadBlock();
    return Block[Index++];
}

void TSnow2KeyStream::XorKeyStream(const uint8_t* input, uint8_t* output, std::size_t count) {
    // Whole runs of the current block at a time; the bytes are the same as
    // GetByte2 would give one by one.
    while (count > 0) {
        if (Index >= kBlockBytes) LoadBlock();
        const std::size_t run = std::min<std::size_t>(count, static_cast<std::size_t>(kBlockBytes - Index));
        for (std::size_t i = 0; i < run; ++i, ++Index)
            output[i] = input[i] ^ snow2::SnowGetByte(static_cast<uint8_t>(Index % 4), Block[Index / 4]);
        input += run;
        output += run;
        count -= run;
    }
}

void TSnow2Cipher::Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    StreamBlock(inBuffer, inCount, outBuffer, outCount);
}

void TSnow2Cipher::Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    StreamBlock(inBuffer, inCount, outBuffer, outCount);
}

void TSnow2Cipher::StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    outCount = std::max<Integer>(inCount, 0);
    XorKeyStream(static_cast<const uint8_t*>(inBuffer), static_cast<uint8_t*>(outBuffer),
                 static_cast<std::size_t>(outCount));
}
