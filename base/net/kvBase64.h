#pragma once

// Base64 (RFC 4648, the standard alphabet with "=" padding) on byte strings:
// a std::string here holds bytes, whatever they are.

#include <string>
#include <string_view>

namespace kvBase64 {

// The Base64 text of the bytes: 4 * ((n + 2) / 3) characters, padded with "="
// or "=="; empty for empty input.
std::string Base64Encode(std::string_view S);
// The bytes of a Base64 text. A length that is not a multiple of 4 raises
// Exception "Base64: Incorrect UTF8String format". Characters outside the
// alphabet are not refused: each reads as 63, as "/" does. The last group
// gives one byte when its third character is "=", two when only its fourth
// is, else three.
std::string Base64Decode(std::string_view S);

} // namespace kvBase64
