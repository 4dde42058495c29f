/*
 * Turns the generator's 64-byte blocks into a running keystream and XORs data with it, for two
 * cipher families and the streams over them. Both ciphers inherit the keystream position, and
 * their Encrypt, Decrypt and StreamBlock all end in XorKeyStream, so the direction changes nothing
 * in the result. A stream's Prepare resets the key and its Init loads it into the cipher; only
 * then are reads and writes transformed under that key.
 */
#include "base/commons/snow2cipher.h"

#include <algorithm>

namespace {

// Index counts bytes in GetByte2 and XorKeyStream but words in GetKeyStream, so the end of the
// same block is 64 in one unit and 16 in the other.
constexpr Integer kBlockBytes = 64;
constexpr Integer kBlockWords = 16;

} // namespace

void TSnow2KeyStream::LoadKey(const TSnowKeyBuf& key, TSnowKeyBufSize keySize, uint32_t IV3, uint32_t IV2, uint32_t IV1,
                              uint32_t IV0) {
    snow2::SnowLoadkey(Context, key, keySize, IV3, IV2, IV1, IV0);
    // Without this step the zeroed Block, or what is left of the block under the previous key,
    // would be used as keystream.
    LoadBlock();
}

void TSnow2KeyStream::LoadBlock() {
    snow2::SnowKeyStreamBlock(Context, Block);
    Index = 0;
    ByteIndex = 0;
}

uint8_t TSnow2KeyStream::GetByte2() {
    if (Index >= kBlockBytes) LoadBlock();
    // Index 6 gives byte 6 % 4 = 2 of Block[6 / 4 = 1], that is bits 16 to 23 of the second word.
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
        // With Index at 60 and 10 bytes to go, the first run takes 4 bytes, a new block is loaded
        // and the second run takes 6.
        const std::size_t run = std::min<std::size_t>(count, static_cast<std::size_t>(kBlockBytes - Index));
        for (std::size_t i = 0; i < run; ++i, ++Index)
            output[i] = input[i] ^ snow2::SnowGetByte(static_cast<uint8_t>(Index % 4), Block[Index / 4]);
        input += run;
        output += run;
        count -= run;
    }
}

Integer TSnow2KeyStream::XorBlock(const void* input, Integer count, void* output) {
    // A negative count must stop here, since the cast to size_t would make it a huge length.
    if (count <= 0) return 0;
    XorKeyStream(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), static_cast<std::size_t>(count));
    return count;
}

void TSnow2Cipher::Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    StreamBlock(inBuffer, inCount, outBuffer, outCount);
}

void TSnow2Cipher::Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    StreamBlock(inBuffer, inCount, outBuffer, outCount);
}

void TSnow2Cipher::StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    outCount = XorBlock(inBuffer, inCount, outBuffer);
}

// --- TSnow2StreamKey -----------------------------------------------------------

void TSnow2StreamKey::ResetKey() {
    Key.fill(0);
    KeySize = key128;
    IV3 = 0;
    IV2 = 0;
    IV1 = 0;
    IV0 = 0;
}

// --- TSnow2CipherStream --------------------------------------------------------

std::unique_ptr<TCipher> TSnow2CipherStream::DoCreateCipher() {
    return rtl::New<TSnow2Cipher>();
}

void TSnow2CipherStream::Prepare() {
    TCipherStream::Prepare();
    ResetKey();
}

void TSnow2CipherStream::Init() {
    TCipherStream::Init();
    // With a cipher of another class Cipher() is null and the key is not loaded.
    if (TSnow2Cipher* cipher = Cipher()) cipher->LoadKey(Key, KeySize, IV3, IV2, IV1, IV0);
}

int32_t TSnow2CipherStream::Read(void* buffer, int32_t count) {
    CheckReadMode();
    TCipher& cipher = RequireCipher();
    const int32_t read = TCipherStream::Read(buffer, count);
    // Only the bytes that arrived are transformed, so a short read advances the keystream by just
    // that many.
    if (read > 0) {
        Integer produced = 0;
        if (Way() == cyEncrypt)
            cipher.Encrypt(buffer, read, buffer, produced);
        else
            cipher.Decrypt(buffer, read, buffer, produced);
    }
    return read;
}

int32_t TSnow2CipherStream::Write(const void* buffer, int32_t count) {
    // Checked before the keystream moves on.
    CheckWriteMode();
    TCipher& cipher = RequireCipher();
    if (count <= 0) return 0;
    // The caller's buffer is const, so the result needs an area of its own.
    FWorkArea.resize(static_cast<size_t>(count));
    Integer produced = 0;
    if (Way() == cyEncrypt)
        cipher.Encrypt(buffer, count, FWorkArea.data(), produced);
    else
        cipher.Decrypt(buffer, count, FWorkArea.data(), produced);
    Stream()->WriteBuffer(FWorkArea.data(), produced);
    return count;
}

// --- TExSnow2Cipher ------------------------------------------------------------

void TExSnow2Cipher::Encrypt(Integer& InCount, Integer& OutCount) {
    InCount = OutCount = Encrypt(InBuffer(), OutBuffer());
}

void TExSnow2Cipher::Decrypt(Integer& InCount, Integer& OutCount) {
    InCount = OutCount = Decrypt(InBuffer(), OutBuffer());
}

Integer TExSnow2Cipher::Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) {
    const Integer count = InBuffer.Count();
    if (count == 0) return 0;
    // Room is made before Position() is taken, so a buffer that moves as it grows leaves no stale
    // pointer.
    OutBuffer.Grow(count);
    Integer produced = 0;
    StreamBlock(InBuffer.Memory(), count, OutBuffer.Position(), produced);
    OutBuffer.IncPosition(produced);
    return count;
}

Integer TExSnow2Cipher::Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) {
    return Encrypt(InBuffer, OutBuffer);
}

void TExSnow2Cipher::StreamBlock(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    outCount = XorBlock(inBuffer, inCount, outBuffer);
}

// --- TSnow2ExCipherStream ------------------------------------------------------

std::unique_ptr<TExStreamCipher> TSnow2ExCipherStream::DoCreateCipher() {
    return rtl::New<TExSnow2Cipher>(Stream(), Way(), Mode());
}

void TSnow2ExCipherStream::Prepare() {
    TExCipherStream::Prepare();
    ResetKey();
}

void TSnow2ExCipherStream::Init() {
    TExCipherStream::Init();
    if (TExSnow2Cipher* cipher = Cipher()) cipher->LoadKey(Key, KeySize, IV3, IV2, IV1, IV0);
}
