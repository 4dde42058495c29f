#include "base/commons/Base36.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

unsigned DigitValue(char32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 0;
}

} // namespace

namespace Base36 {

std::string EncodeB36(int64_t value) {
    std::string digits;
    while (value > 0) {
        digits += kDigits[value % 36];
        value /= 36;
    }
    return digits;
}

int64_t DecodeB36(std::string_view s) {
    uint64_t result = 0;
    uint64_t weight = 1;
    // The weight steps once per UTF-16 unit: twice for a character beyond the
    // basic plane (its surrogate pair).
    for (size_t pos = 0; pos < s.size();) {
        const char32_t c = rtl::Utf8Decode(s, pos);
        result += DigitValue(c) * weight;
        for (int step = c >= 0x10000 ? 2 : 1; step > 0; --step)
            weight *= 36;
    }
    return static_cast<int64_t>(result);
}

} // namespace Base36
