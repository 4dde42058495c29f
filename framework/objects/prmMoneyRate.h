#pragma once

// Money at an exchange rate, exactly (unit prmMoneyRate): the amounts of a
// document in a foreign currency stated in the base currency. A rate is kept
// as a double (the column and the record hold one); it is taken as the
// decimal it was typed as, the shortest one that reads back as the double,
// so that 237.05 at 3.748 is 888.4634 and never the double product's
// 888.46340000000009.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace prmMoneyRate {

// vEqu as the decimal it was typed as: its digits and how many of them are
// decimals (vNegative for a negative rate). False for a rate that no decimal
// of up to 18 places states (a huge or a tiny one).
inline bool RateDigits(double vEqu, __int128& vDigits, int& vDecimals, bool& vNegative) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), vEqu, std::chars_format::fixed);
    vDigits = 0;
    vDecimals = 0;
    vNegative = false;
    bool fraction = false;
    if (error != std::errc()) return false;
    for (const char* at = text; at != end; ++at) {
        if (*at == '-' && at == text) {
            vNegative = true;
        } else if (*at == '.' && !fraction) {
            fraction = true;
        } else if (*at >= '0' && *at <= '9' && vDigits < __int128(1) << 62 && vDecimals < 18) {
            vDigits = vDigits * 10 + (*at - '0');
            vDecimals += fraction ? 1 : 0;
        } else {
            return false;
        }
    }
    return true;
}

// vValue at rate vEqu to four decimals, ties to even; through the double
// product for a rate RateDigits cannot state. EOverflow when the result is
// outside money's range.
inline Currency TimesRate(Currency vValue, double vEqu) {
    __int128 rate = 0;
    int decimals = 0;
    bool negative = false;
    if (!RateDigits(vEqu, rate, decimals, negative)) return Currency::FromDouble(vValue.ToDouble() * vEqu);
    __int128 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    const __int128 quotient =
        rtl::DivideRoundingToEven(__int128(vValue.Raw()) * (negative ? -rate : rate), divisor);
    if (quotient > Currency::MaxRaw || quotient < Currency::MinRaw)
        throw EOverflow("Cannot state " + rtl::CurrToStr(vValue) + " at the rate " + std::to_string(vEqu) +
                        ": the amount is outside money's range");
    return Currency::FromRaw(static_cast<int64_t>(quotient));
}

// vValue at rate vEqu unrounded, as the double nearest the exact product (a
// column or a sum kept as a double): 237.05 at 3.748 is 888.4634, where the
// double product is 888.46340000000009.
inline double TimesRateExactly(Currency vValue, double vEqu) {
    __int128 rate = 0;
    int decimals = 0;
    bool negative = false;
    if (!RateDigits(vEqu, rate, decimals, negative)) return vValue.ToDouble() * vEqu;
    __int128 product = __int128(vValue.Raw()) * rate;
    const bool below = (product < 0) != negative;
    if (product < 0) product = -product;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(product % 10)));
        product /= 10;
    } while (product > 0);
    const size_t scale = static_cast<size_t>(decimals) + 4; // money's four decimals and the rate's
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
    return std::strtod(((below ? "-" : "") + digits).c_str(), nullptr);
}

} // namespace prmMoneyRate
