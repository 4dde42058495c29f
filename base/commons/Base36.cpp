#include "base/commons/Base36.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

unsigned DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 0;
}

// Weights step once per character as the text's UTF-16 units count them: a
// UTF-8 continuation byte adds no step and a four-byte sequence (a surrogate
// pair) two.
unsigned WeightSteps(unsigned char c) {
    if ((c & 0xC0) == 0x80) return 0;
    return c >= 0xF0 ? 2 : 1;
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
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        result += DigitValue(c) * weight;
        for (unsigned step = WeightSteps(c); step > 0; --step)
            weight *= 36;
    }
    return static_cast<int64_t>(result);
}

} // namespace Base36
