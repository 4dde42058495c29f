/*
 * Converts bytes to hex digits and back, once for plain streams and once for the buffer-based
 * cipher family. A read drains a block that is refilled from the source through the stream's
 * cipher; a write goes through the same cipher straight to the target. Pairs of digits may be
 * split between calls, so the stream carries one digit over, while the buffer form leaves it in
 * the in buffer.
 */
#include "base/commons/hexcipher.h"

#include "base/commons/kvUtils.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// Source bytes per refill: 256 plain bytes make 512 digits, 1024 digits make
// 512 bytes; either fills the 512-byte block.
constexpr Integer kPlainPiece = 256;
constexpr Integer kDigitPiece = 1024;

// A converted count below pairs means a character that is no hex digit, and the whole call is
// refused.
void DecodePairs(const char* digits, Integer pairs, void* bytes) {
    if (kvUtils::HexToBin(digits, bytes, pairs) != pairs) throw ECipherException("Invalid hex text");
}

} // namespace

// --- THexCipher ----------------------------------------------------------------

void THexCipher::Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    // Checked before doubling, which would overflow Integer: 1073741823 is the largest count that
    // passes.
    if (inCount > std::numeric_limits<Integer>::max() / 2) throw ERangeError("Hex text too large");
    // A negative count is treated as 0, and the halved outCount below is that clamped count.
    outCount = std::max<Integer>(inCount, 0) * 2;
    kvUtils::BinToHex(inBuffer, static_cast<char*>(outBuffer), outCount / 2);
}

void THexCipher::Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) {
    outCount = std::max<Integer>(inCount, 0) / 2;
    DecodePairs(static_cast<const char*>(inBuffer), outCount, outBuffer);
}

// --- THexCipherStream ----------------------------------------------------------

std::unique_ptr<TCipher> THexCipherStream::DoCreateCipher() {
    return rtl::New<THexCipher>();
}

bool THexCipherStream::Refill() {
    // Emptied first, so when the source gives nothing Read finds no stale bytes and a later Read
    // asks the source again.
    FPos = 0;
    FCount = 0;
    TCipher& cipher = RequireCipher();
    if (Way() == cyEncrypt) {
        uint8_t plain[kPlainPiece];
        const Integer count = Stream()->Read(plain, kPlainPiece);
        if (count <= 0) return false;
        cipher.Encrypt(plain, count, FBuffer.data(), FCount);
        return true;
    }
    char digits[kDigitPiece];
    Integer count = 0;
    // The waiting digit goes in front and the read shrinks by one, so the digits still fit the
    // array. It is cleared after the source has given something, so an empty read keeps it.
    if (FKeptDigit) digits[count++] = *FKeptDigit;
    const Integer read = Stream()->Read(digits + count, kDigitPiece - count);
    if (read <= 0) return false;
    count += read;
    // A short read may split a pair: its first digit waits for the next refill.
    FKeptDigit.reset();
    // With '4' kept and "142" read, count is 4 and nothing is kept; with "14" read, "41" is
    // decoded and '4' waits.
    if (count % 2 != 0) FKeptDigit = digits[--count];
    cipher.Decrypt(digits, count, FBuffer.data(), FCount);
    return true;
}

int32_t THexCipherStream::Read(void* buffer, int32_t count) {
    CheckReadMode();
    auto* target = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (count > 0) {
        if (FPos >= FCount) {
            if (!Refill()) break;
            continue; // a refill of a single digit gives no byte yet
        }
        // Asking for 300 bytes twice from a 512-byte block takes 300, then 212, then 88 from the
        // next refill.
        const Integer taken = std::min(count, FCount - FPos);
        std::copy_n(FBuffer.data() + FPos, taken, target + total);
        FPos += taken;
        total += taken;
        count -= taken;
    }
    return total;
}

bool THexCipherStream::ReadChar(uint8_t& value) {
    return Read(&value, 1) == 1;
}

int32_t THexCipherStream::Write(const void* buffer, int32_t count) {
    CheckWriteMode();
    if (count <= 0) return 0;
    if (Way() == cyEncrypt)
        WriteEncrypted(static_cast<const uint8_t*>(buffer), count);
    else
        WriteDecrypted(static_cast<const char*>(buffer), count);
    return count;
}

void THexCipherStream::WriteEncrypted(const uint8_t* bytes, Integer count) {
    TCipher& cipher = RequireCipher();
    while (count > 0) {
        // Pieces of 256 keep the doubled output within FBuffer: 600 bytes go out as 512, 512 and
        // 176 digits.
        const Integer piece = std::min(count, kPlainPiece);
        Integer produced = 0;
        cipher.Encrypt(bytes, piece, FBuffer.data(), produced);
        Stream()->WriteBuffer(FBuffer.data(), produced);
        bytes += piece;
        count -= piece;
    }
}

void THexCipherStream::WriteDecrypted(const char* digits, Integer count) {
    TCipher& cipher = RequireCipher();
    std::string text;
    text.reserve(static_cast<size_t>(count) + 1);
    if (FKeptDigit) text += *FKeptDigit;
    text.append(digits, static_cast<size_t>(count));
    const auto pairs = static_cast<Integer>(text.size() / 2);
    // The whole write is decoded before any byte goes out, so text that is
    // refused writes nothing and keeps the waiting digit.
    std::vector<uint8_t> bytes(static_cast<size_t>(pairs));
    Integer produced = 0;
    cipher.Decrypt(text.data(), pairs * 2, bytes.data(), produced);
    Stream()->WriteBuffer(bytes.data(), produced);
    // Replaced after WriteBuffer has returned, so a target that raises also leaves the earlier
    // digit waiting.
    FKeptDigit.reset();
    if (text.size() % 2 != 0) FKeptDigit = text.back();
}

// --- TExHexCipher --------------------------------------------------------------

void TExHexCipher::Encrypt(Integer& InCount, Integer& OutCount) {
    InCount = 0;
    OutCount = 0;
}

void TExHexCipher::Decrypt(Integer& InCount, Integer& OutCount) {
    InCount = 0;
    OutCount = 0;
}

Integer TExHexCipher::Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) {
    const Integer count = InBuffer.Count();
    if (count == 0) return 0;
    if (count > std::numeric_limits<Integer>::max() / 2) throw ERangeError("Hex text too large");
    // Grow comes before Position(), since growing can move the block and an empty buffer has none.
    OutBuffer.Grow(2 * count);
    kvUtils::BinToHex(InBuffer.Memory(), reinterpret_cast<char*>(OutBuffer.Position()), count);
    OutBuffer.IncPosition(2 * count);
    return count;
}

Integer TExHexCipher::Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) {
    const Integer pairs = InBuffer.Count() / 2;
    if (pairs == 0) return 0;
    OutBuffer.Grow(pairs);
    DecodePairs(reinterpret_cast<const char*>(InBuffer.Memory()), pairs, OutBuffer.Position());
    // The end of the data moves after decoding has succeeded, so refused text leaves the out
    // buffer's count unchanged.
    OutBuffer.IncPosition(pairs);
    // Five digits give two bytes and return 4; UpdateBuffer removes those four and the fifth stays
    // for the next call.
    return 2 * pairs;
}

// --- THexExCipherStream --------------------------------------------------------

std::unique_ptr<TExStreamCipher> THexExCipherStream::DoCreateCipher() {
    // The new cipher borrows this stream's underlying stream, so both work at the same position in
    // it.
    return rtl::New<TExHexCipher>(Stream(), Way(), Mode());
}
