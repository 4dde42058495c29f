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

// An exact decimal, Units / 10^Scale: money at a rate unrounded, and the
// sums of such amounts (a voucher's base amounts, stored as numeric).
struct TRateDecimal {
    __int128 Units = 0;
    int Scale = 0;

    bool IsZero() const { return Units == 0; }
};

inline TRateDecimal DecimalOfMoney(Currency vValue) {
    return {vValue.Raw(), 4};
}

// 10^vPower as a 128-bit integer (vPower up to 38).
inline __int128 DecimalPower(int vPower) {
    __int128 power = 1;
    for (int i = 0; i < vPower; ++i)
        power *= 10;
    return power;
}

// vValue at rate vEqu exactly, unrounded: 237.05 at 3.748 is 888.4634. A rate
// that RateDigits cannot state is taken through the double product, to four
// decimals.
inline TRateDecimal DecimalTimesRate(Currency vValue, double vEqu) {
    __int128 rate = 0;
    int decimals = 0;
    bool negative = false;
    if (!RateDigits(vEqu, rate, decimals, negative))
        return DecimalOfMoney(Currency::FromDouble(vValue.ToDouble() * vEqu));
    // Raw money below 2^63 and rate digits below 2^62: the product fits.
    return {__int128(vValue.Raw()) * (negative ? -rate : rate), 4 + decimals};
}

// vA + vB exactly (vSign -1: vA - vB); EOverflow past 128 bits.
inline TRateDecimal DecimalSum(const TRateDecimal& vA, const TRateDecimal& vB, int vSign = 1) {
    const int scale = vA.Scale > vB.Scale ? vA.Scale : vB.Scale;
    __int128 a = 0;
    __int128 b = 0;
    __int128 sum = 0;
    if (__builtin_mul_overflow(vA.Units, DecimalPower(scale - vA.Scale), &a) ||
        __builtin_mul_overflow(vB.Units * vSign, DecimalPower(scale - vB.Scale), &b) ||
        __builtin_add_overflow(a, b, &sum))
        throw EOverflow("Cannot add the base amounts: the sum is outside the exact range");
    return {sum, scale};
}

// The decimal rounded to money, halves to even; EOverflow outside money's range.
inline Currency DecimalToMoney(const TRateDecimal& vValue) {
    const __int128 raw = vValue.Scale <= 4 ? vValue.Units * DecimalPower(4 - vValue.Scale)
                                           : rtl::DivideRoundingToEven(vValue.Units, DecimalPower(vValue.Scale - 4));
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw)
        throw EOverflow("Cannot state the base amount as money: it is outside money's range");
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

// The decimal's digits without trailing zeros ("888.4634", "-0.00004", "375").
inline std::string DecimalText(const TRateDecimal& vValue) {
    __int128 units = vValue.Units < 0 ? -vValue.Units : vValue.Units;
    int scale = vValue.Scale;
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(units % 10)));
        units /= 10;
    } while (units > 0);
    const size_t decimals = static_cast<size_t>(scale);
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
    return (vValue.Units < 0 ? "-" : "") + digits;
}

// The double nearest the decimal.
inline double DecimalToDouble(const TRateDecimal& vValue) {
    return std::strtod(DecimalText(vValue).c_str(), nullptr);
}

// vValue at rate vEqu unrounded, as the double nearest the exact product (a
// column or a sum kept as a double): 237.05 at 3.748 is 888.4634, where the
// double product is 888.46340000000009.
inline double TimesRateExactly(Currency vValue, double vEqu) {
    return DecimalToDouble(DecimalTimesRate(vValue, vEqu));
}

} // namespace prmMoneyRate
