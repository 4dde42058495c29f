#pragma once

// Private to the rtl: the decimal form of a number that the float, currency
// and variant text routines share, and the scanner for numeric text. Not for
// use outside platform/rtl.

#include "platform/rtl/rtlFormat.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl::detail {

// A number as decimal digits: value = 0.Digits x 10^Exponent, Digits without
// leading or trailing zeros, empty for zero.
struct TDecimal {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    int Exponent = 0;
    std::string Digits;

    bool IsZero() const { return !NaN && !Infinite && Digits.empty(); }
};

// The most significant digits a double shows; Currency shows all of its 19.
inline constexpr int DoublePrecision = 15;
inline constexpr int CurrencyPrecision = 19;

// The double rounded to `precision` significant digits, half away from zero
// on its exact binary value.
TDecimal DecimalFromDouble(double value, int precision);
// A Currency's exact digits from its ten-thousandths.
TDecimal DecimalFromCurrencyRaw(int64_t raw);
// Rounds half away from zero so that at most `decimals` digits follow the
// decimal point, or at most `digits` significant digits remain.
void RoundDecimals(TDecimal& value, int decimals);
void RoundSignificant(TDecimal& value, int digits);

// FloatToStrF's forms on a decimal (precision caps the significant digits).
std::string DecimalToText(TDecimal value, TFloatFormat format, int precision, int digits, int maxPrecision,
                          const TFormatSettings& settings);
// FormatFloat's picture formats on a decimal.
std::string DecimalToPicture(std::string_view format, const TDecimal& value, int maxPrecision,
                             const TFormatSettings& settings);

// Numeric text as the runtime reads it: blanks around, a sign, digits with
// at most one decimal separator, an exponent; "NAN", "INF" and "-INF". The
// digits are kept exactly: value = 0.Digits x 10^Exponent.
struct TScannedNumber {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    std::string Digits;
    int64_t Exponent = 0;
};
[[nodiscard]] bool ScanNumber(std::string_view text, std::string_view decimalSeparator, TScannedNumber& number);

} // namespace rtl::detail
