/*
 * Makes, prints, parses and converts GUIDs. Random bytes from the kernel go through the same byte
 * conversion that callers use, and the version and variant bits are then set on top. Parsing reads
 * hex digits at fixed columns and hands over a result only when the whole text is good. The two
 * byte conversions mirror each other, so a GUID written to bytes reads back equal.
 */
#include "platform/rtl/rtlGuid.h"

#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/random.h>

namespace rtl {

void FillRandom(void* buffer, size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        // getrandom may deliver fewer bytes than asked for, so the loop moves on by what came and
        // asks for the rest. A size of 0 makes no call.
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            // A signal broke the call off before any byte came; bytes and size are unchanged, so
            // the same request is repeated.
            if (errno == EINTR) continue;
            rtl::RaiseLastOSError("getrandom");
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
}

} // namespace rtl

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits hex digits at text[pos]; false when one is not a hex digit.
bool ReadHex(std::string_view text, size_t pos, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = HexValue(text[pos + i]);
        if (digit < 0) return false;
        // Earlier digits move up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

} // namespace

bool operator==(const TGUID& a, const TGUID& b) {
    return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, sizeof a.D4) == 0;
}

namespace rtl {

TGUID CreateGUID() {
    uint8_t bytes[16];
    FillRandom(bytes, sizeof bytes);
    TGUID guid = BytesToGUID(TBytes(bytes, bytes + sizeof bytes));
    // Only the top four bits change: 0xABCD becomes 0x4BCD.
    guid.D3 = static_cast<uint16_t>((guid.D3 & 0x0FFF) | 0x4000);  // version 4
    guid.D4[0] = static_cast<uint8_t>((guid.D4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

std::string GUIDToString(const TGUID& g) {
    // 38 characters and the closing zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0],
                  g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return text;
}

bool TryStringToGUID(std::string_view text, TGUID& guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    // Filled apart from guid, so the caller's value stays as it was when a later digit turns out
    // bad.
    TGUID result;
    uint64_t value;
    if (!ReadHex(text, 1, 8, value)) return false;
    result.D1 = static_cast<uint32_t>(value);
    if (!ReadHex(text, 10, 4, value)) return false;
    result.D2 = static_cast<uint16_t>(value);
    if (!ReadHex(text, 15, 4, value)) return false;
    result.D3 = static_cast<uint16_t>(value);
    // Columns of the D4 bytes; the step from 22 to 25 jumps the dash at 24.
    static constexpr size_t kD4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kD4Positions[i], 2, value)) return false;
        result.D4[i] = static_cast<uint8_t>(value);
    }
    guid = result;
    return true;
}

TGUID StringToGUID(std::string_view text) {
    TGUID guid;
    if (!TryStringToGUID(text, guid)) RaiseNotValid(text, "GUID value");
    return guid;
}

bool IsEqualGUID(const TGUID& a, const TGUID& b) {
    return a == b;
}

TBytes GUIDToBytes(const TGUID& guid) {
    TBytes bytes(16);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(guid.D1 >> (8 * i));
    for (int i = 0; i < 2; ++i)
        bytes[4 + i] = static_cast<uint8_t>(guid.D2 >> (8 * i));
    for (int i = 0; i < 2; ++i)
        bytes[6 + i] = static_cast<uint8_t>(guid.D3 >> (8 * i));
    std::memcpy(bytes.data() + 8, guid.D4, 8);
    return bytes;
}

TGUID BytesToGUID(const TBytes& bytes) {
    // Must come before the indexing below, which reads up to bytes[15].
    if (bytes.size() != 16) throw EArgumentException("Byte array for GUID must be exactly 16 bytes long");
    TGUID guid;
    // Starts at the highest byte, so the bytes 78 56 34 12 build 0x12345678 whatever the byte
    // order of the machine.
    for (int i = 3; i >= 0; --i)
        guid.D1 = guid.D1 << 8 | bytes[i];
    guid.D2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    guid.D3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    std::memcpy(guid.D4, bytes.data() + 8, 8);
    return guid;
}

} // namespace rtl
