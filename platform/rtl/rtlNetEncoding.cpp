/*
 * Converts between bytes and Base64 text. Both directions work on groups of 24 bits, three bytes
 * or four characters, and treat a shorter last group apart. The decoding table is derived from the
 * encoding alphabet at compile time, so the two cannot drift apart.
 */
#include "platform/rtl/rtlNetEncoding.h"

#include "platform/rtl/rtlExceptions.h"

#include <array>
#include <cstdint>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = -1;
    // Stops at 64, so the closing zero of the string literal does not count as part of the
    // alphabet.
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

[[noreturn]] void InvalidText() {
    throw EEncodingError("Invalid Base64 text");
}

} // namespace

namespace rtl {

std::string Base64Encode(const void* Data, size_t Size) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((Size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= Size; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += Alphabet[group >> 18];
        text += Alphabet[(group >> 12) & 63];
        text += Alphabet[(group >> 6) & 63];
        text += Alphabet[group & 63];
    }
    if (const size_t rest = Size - i; rest > 0) {
        // Missing bytes count as zero bits, and bytes[i + 1] is read only when it exists. "M"
        // becomes "TQ==" and "Ma" becomes "TWE=".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        text += Alphabet[group >> 18];
        text += Alphabet[(group >> 12) & 63];
        text += rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Encode(const TBytes& Bytes) {
    return Base64Encode(Bytes.data(), Bytes.size());
}

TBytes Base64Decode(std::string_view Text) {
    static constexpr std::array<int8_t, 256> table = DecodeTable();
    TBytes bytes;
    bytes.reserve(Text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;   // sextets in the group
    int padding = 0; // "=" seen
    for (const char c : Text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            // A "=" needs two or three characters before it in the group, and together they may
            // not pass four: "TQ=" may take one more "=", "TWE=" may not.
            if (count < 2 || ++padding + count > 4) InvalidText();
            continue;
        }
        // The cast keeps characters above 127 from becoming negative indexes.
        const int8_t value = table[static_cast<uint8_t>(c)];
        // Once a "=" was seen, only blanks and further padding may follow.
        if (value < 0 || padding > 0) InvalidText();
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 0 && padding == 0) return bytes;
    // Padding is required: "TQ" alone has 2 + 0 characters and is rejected.
    if (count + padding != 4 || count < 2) InvalidText();
    // Moves the bits up to where a full group would have them. Two characters carry 12 bits, of
    // which the upper 8 make the one byte; the bits left over are dropped.
    group <<= 6 * (4 - count);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (count == 3) bytes.push_back(static_cast<uint8_t>(group >> 8));
    return bytes;
}

} // namespace rtl
