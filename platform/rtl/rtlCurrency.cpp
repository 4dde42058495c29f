/*
 * Does fixed-point money arithmetic on a 64-bit count of ten-thousandths, and converts it to and
 * from text and double. Products and quotients are formed in 128 bits, rounded half to even by
 * DivideRoundingToEven and only then checked by CheckedRaw, which raises EOverflow. Text output
 * starts from the raw integer, not from a double. Text input first tries a quick reader for the
 * plain stored form and hands other texts to the general scanner and RawFromScanned, which also
 * rounds half to even.
 */
#include "platform/rtl/rtlCurrency.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNumberText.h"

#include <algorithm>
#include <cmath>

namespace {

using Int128 = __int128;

constexpr int64_t MaxUnits = Currency::MaxRaw / Currency::Scale;

// Back to the 64-bit range; outside it raises EOverflow.
int64_t CheckedRaw(Int128 raw) {
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return static_cast<int64_t>(raw);
}

} // namespace

namespace rtl {

// numerator / denominator rounded to the nearest integer, ties to even.
__int128 DivideRoundingToEven(__int128 numerator, __int128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Division truncates toward zero and the remainder takes the numerator's sign. 25 / 10 gives 2
    // with 5 left, an exact half, and stays at the even 2; 35 / 10 goes from 3 to 4. The step
    // follows the numerator because a quotient of 0 has no sign: -7 / 10 ends at -1.
    __int128 quotient = numerator / denominator;
    const __int128 remainder = numerator % denominator;
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    if (twice > denominator || (twice == denominator && (quotient % 2 != 0))) quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

} // namespace rtl

using rtl::DivideRoundingToEven;

void Currency::RaiseOverflow() {
    throw EOverflow("Floating point overflow");
}

int64_t Currency::CheckedUnits(int64_t units) {
    if (units > MaxUnits || units < -MaxUnits) RaiseOverflow();
    return units * Scale;
}

int64_t Currency::CheckedUnsignedUnits(uint64_t units) {
    // Compared while still unsigned: a value above the int64_t range would turn negative in the
    // cast and pass a signed test.
    if (units > static_cast<uint64_t>(MaxUnits)) RaiseOverflow();
    return static_cast<int64_t>(units) * Scale;
}

Currency Currency::FromDouble(double value) {
    if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
    // The extended product rounded to the nearest integer under the default
    // rounding mode (ties to even), as the FPU's integer store does it.
    const long double scaled = static_cast<long double>(value) * Scale;
    if (!(scaled < 9223372036854775808.0L && scaled >= -9223372036854775808.0L)) RaiseOverflow();
    const long double rounded = std::nearbyint(scaled);
    // Rounding can reach the limit the first test excluded: 2^63 - 0.5 passes it, then goes to the
    // even neighbour 2^63, which int64_t cannot hold.
    if (!(rounded < 9223372036854775808.0L)) RaiseOverflow();
    return FromRaw(static_cast<int64_t>(rounded));
}

double Currency::ToDouble() const {
    // The 64-bit integer is exact in extended precision; one division rounds.
    return static_cast<double>(static_cast<long double>(FRaw) / Scale);
}

Int64 Currency::Round() const {
    return static_cast<Int64>(DivideRoundingToEven(FRaw, Scale));
}

Int64 Currency::Trunc() const {
    return FRaw / Scale;
}

Currency Currency::Frac() const {
    // The remainder keeps the sign, so -2.7 splits into Trunc -2 and Frac -0.7 and the two add up
    // to the value.
    return FromRaw(FRaw % Scale);
}

Currency Currency::Abs() const {
    return FRaw < 0 ? -*this : *this;
}

Currency operator*(Currency a, Currency b) {
    // Exact product of the raw values is in 10^-8 units; back to 10^-4.
    return Currency::FromRaw(CheckedRaw(DivideRoundingToEven(Int128(a.FRaw) * b.FRaw, Currency::Scale)));
}

Currency operator/(Currency a, Currency b) {
    if (b.FRaw == 0) throw EZeroDivide("Floating point division by zero");
    // Scaling the numerator first keeps the four decimals: 1 / 3 is 10000 * 10000 / 30000, rounded
    // to 3333, or 0.3333.
    return Currency::FromRaw(CheckedRaw(DivideRoundingToEven(Int128(a.FRaw) * Currency::Scale, b.FRaw)));
}

namespace rtl {

namespace {

std::string CurrencyText(Currency value, const std::string& decimalSeparator) {
    const int64_t raw = value.Raw();
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string out = raw < 0 ? "-" : "";
    out += std::to_string(magnitude / Currency::Scale);
    uint64_t fraction = magnitude % Currency::Scale;
    if (fraction != 0) {
        // Adding Scale keeps the leading zeros: a fraction of 50 becomes 10050, then 0050, and
        // without its trailing zero 005.
        std::string digits = std::to_string(fraction + Currency::Scale).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        out += decimalSeparator + digits;
    }
    return out;
}

// 0.Digits x 10^Exponent in ten-thousandths, ties to even; false on overflow.
bool RawFromScanned(const detail::TScannedNumber& number, int64_t& raw) {
    // For 1.23456 the digits are 123456 with exponent 1: shift is -1 and kept is 5, so 12345 is
    // read, the dropped 6 rounds it up to 12346, and the result is 1.2346.
    const auto length = static_cast<int64_t>(number.Digits.size());
    const int64_t shift = number.Exponent - length + 4; // power of ten on the digit string
    const int64_t kept = length + shift;                // digits left of the rounding point
    if (kept > 19) return false;
    Int128 value = 0;
    for (int64_t i = 0; i < std::min(kept, length); ++i)
        value = value * 10 + (number.Digits[i] - '0');
    for (int64_t i = length; i < kept; ++i)
        value *= 10;
    if (kept < length) {
        // The dropped digits decide: above half up, below down, exactly half to even.
        const int64_t firstDropped = std::max<int64_t>(kept, 0);
        // With kept below 0 the value is under a tenth of a raw unit, so a 0 stands before the
        // digits and nothing rounds up.
        const char dropped = kept < 0 ? '0' : number.Digits[firstDropped];
        const bool restNonZero = number.Digits.find_first_not_of('0', firstDropped + 1) != std::string::npos;
        const bool up = dropped > '5' || (dropped == '5' && (restNonZero || value % 2 != 0));
        if (up) ++value;
    }
    if (number.Negative) value = -value;
    if (value > Currency::MaxRaw || value < Currency::MinRaw) return false;
    raw = static_cast<int64_t>(value);
    return true;
}

} // namespace

std::string CurrToStr(Currency value) {
    return CurrencyText(value, ".");
}

std::string CurrToStr(Currency value, const TFormatSettings& settings) {
    return CurrencyText(value, settings.DecimalSeparator);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits) {
    return CurrToStrF(value, format, digits, FormatSettings());
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
    return detail::DecimalToText(detail::DecimalFromCurrencyRaw(value.Raw()), format, detail::CurrencyPrecision, digits,
                                 detail::CurrencyPrecision, settings);
}

std::string FormatCurr(std::string_view format, Currency value) {
    return FormatCurr(format, value, FormatSettings());
}

std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& settings) {
    if (format.empty()) return CurrToStr(value, settings);
    return detail::DecimalToPicture(format, detail::DecimalFromCurrencyRaw(value.Raw()), detail::CurrencyPrecision,
                                    settings);
}

bool TryStrToCurr(std::string_view text, Currency& value) {
    return TryStrToCurr(text, value, InvariantFormatSettings());
}

bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings) {
    // The stored form, read directly: an optional "-", at most 14 digits, and
    // a "." with one to four digits after it; nothing to round, no overflow.
    if (settings.DecimalSeparator == "." && !text.empty() && text.size() <= 20) {
        size_t i = text[0] == '-' ? 1 : 0;
        const size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        const size_t integers = i - first;
        // Fourteen digits and four decimals make at most 18 digits, which int64_t holds, so the
        // loops need no overflow check.
        bool plain = integers > 0 && integers <= 14;
        int64_t raw = 0;
        for (size_t k = first; plain && k < i; ++k)
            raw = raw * 10 + (text[k] - '0');
        size_t decimals = 0;
        if (plain && i < text.size()) {
            plain = text[i++] == '.';
            while (plain && i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 4) {
                raw = raw * 10 + (text[i++] - '0');
                ++decimals;
            }
            plain = plain && decimals > 0 && i == text.size();
        }
        if (plain) {
            // Missing decimals are filled with zeros: 1.5 is read as 15 with one decimal and
            // becomes 15000.
            for (size_t k = decimals; k < 4; ++k)
                raw *= 10;
            value = Currency::FromRaw(first == 1 ? -raw : raw);
            return true;
        }
    }
    detail::TScannedNumber number;
    if (!detail::ScanNumber(text, settings.DecimalSeparator, number) || number.NaN || number.Infinite) return false;
    int64_t raw = 0;
    // A number scanned without digits counts as zero. The caller's value is written only on
    // success, so a false result leaves it unchanged.
    if (!number.Digits.empty() && !RawFromScanned(number, raw)) return false;
    value = Currency::FromRaw(raw);
    return true;
}

Currency StrToCurr(std::string_view text) {
    return StrToCurr(text, InvariantFormatSettings());
}

Currency StrToCurr(std::string_view text, const TFormatSettings& settings) {
    Currency value;
    if (!TryStrToCurr(text, value, settings)) RaiseNotValid(text, "floating point value");
    return value;
}

Currency StrToCurrDef(std::string_view text, Currency defaultValue) {
    Currency value;
    // A number out of range gives the default too, just as a malformed text does.
    return TryStrToCurr(text, value) ? value : defaultValue;
}

} // namespace rtl
