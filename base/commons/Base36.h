#pragma once

// 64-bit integers as base-36 digit strings (0-9, then A-Z for 10 to 35), least
// significant digit first: 46 is "A1".

#include <cstdint>
#include <string>
#include <string_view>

namespace Base36 {

// The digits of value, least significant first; empty for 0 and for negative values.
std::string EncodeB36(int64_t value);

// Reads the digits first to last, the first with weight 1, the next 36, then
// 36^2 ...; letters count in either case and a character that is no digit counts
// as 0. Positions count UTF-16 units: a character beyond the basic plane takes
// two, an ill-formed UTF-8 sequence one (as U+FFFD). The arithmetic wraps
// modulo 2^64, so up to 12 digits decode exactly.
int64_t DecodeB36(std::string_view s);

} // namespace Base36
