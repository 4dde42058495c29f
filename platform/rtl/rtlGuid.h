#pragma once

// GUIDs in the layout of the old code: D1..D3 are numbers, stored little-endian
// when a GUID is written as 16 bytes; D4 is eight bytes in order. The text form is
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.

#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0, D3 = 0;
    uint8_t D4[8] = {};

    friend bool operator==(const TGUID& a, const TGUID& b);
};

inline constexpr TGUID GUID_NULL{};

namespace rtl {

// Fills the buffer from the kernel's secure random source (getrandom);
// raises EOSError when the source fails.
void FillRandom(void* buffer, size_t size);

// A new random (version 4) GUID from the kernel's random source.
TGUID CreateGUID();
std::string GUIDToString(const TGUID& guid);
// Parses the text form (braces required, hex in either case). Bad text raises
// EConvertError "'<text>' is not a valid GUID value".
TGUID StringToGUID(std::string_view text);
[[nodiscard]] bool TryStringToGUID(std::string_view text, TGUID& guid);
bool IsEqualGUID(const TGUID& a, const TGUID& b);
// The 16-byte form: D1, D2, D3 little-endian, then D4.
TBytes GUIDToBytes(const TGUID& guid);
// Raises EArgumentException "Byte array for GUID must be exactly 16 bytes long"
// for another length.
TGUID BytesToGUID(const TBytes& bytes);

} // namespace rtl
