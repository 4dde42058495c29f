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
#include <string>

namespace prmMoneyRate {

// vValue at rate vEqu to four decimals, ties to even. A rate that no decimal
// of up to 18 places states (a huge or a tiny one) goes through the double
// product. EOverflow when the result is outside money's range.
inline Currency TimesRate(Currency vValue, double vEqu) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), vEqu, std::chars_format::fixed);
    __int128 rate = 0;
    int decimals = 0;
    bool fraction = false, negative = false, plain = error == std::errc();
    for (const char* at = text; plain && at != end; ++at) {
        if (*at == '-' && at == text) {
            negative = true;
        } else if (*at == '.' && !fraction) {
            fraction = true;
        } else if (*at >= '0' && *at <= '9' && rate < __int128(1) << 62 && decimals < 18) {
            rate = rate * 10 + (*at - '0');
            decimals += fraction ? 1 : 0;
        } else {
            plain = false;
        }
    }
    if (!plain) return Currency::FromDouble(vValue.ToDouble() * vEqu);
    __int128 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    const __int128 quotient =
        rtl::DivideRoundingToEven(__int128(vValue.Raw()) * (negative ? -rate : rate), divisor);
    if (quotient > Currency::MaxRaw || quotient < Currency::MinRaw)
        throw EOverflow("Cannot state " + rtl::CurrToStr(vValue) + " at the rate " + std::string(text, end) +
                        ": the amount is outside money's range");
    return Currency::FromRaw(static_cast<int64_t>(quotient));
}

} // namespace prmMoneyRate
