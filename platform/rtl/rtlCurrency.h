#pragma once

// Currency: exact fixed-point money, a 64-bit integer of ten-thousandths
// (four decimals), range -922337203685477.5808 .. 922337203685477.5807.
//
// + and - are exact; * and / round the exact result to four decimals, ties to
// even. Overflow raises EOverflow ("Floating point overflow") and never wraps;
// division by zero raises EZeroDivide. Money never passes through a double
// inside the arithmetic; a double is only an explicit way in (FromDouble) or
// out (ToDouble).

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlTypes.h"

#include <compare>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

class Currency {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int64_t MaxRaw = std::numeric_limits<int64_t>::max();
    static constexpr int64_t MinRaw = std::numeric_limits<int64_t>::min();

    constexpr Currency() = default;
    // Whole units; a value outside the range raises EOverflow.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Currency(T units) : FRaw(FromUnits(units)) {}
    Currency(bool) = delete;
    // Rounds to the nearest ten-thousandth, ties to even. NaN raises EInvalidOp,
    // a value outside the range EOverflow.
    explicit Currency(double value) : FRaw(FromDouble(value).FRaw) {}

    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.FRaw = raw;
        return c;
    }
    static Currency FromDouble(double value);
    static Currency MaxValue() { return FromRaw(MaxRaw); }
    static Currency MinValue() { return FromRaw(MinRaw); }

    constexpr int64_t Raw() const { return FRaw; }
    double ToDouble() const;

    // Whole units: Round ties to even, Trunc toward zero.
    Int64 Round() const;
    Int64 Trunc() const;
    // The part after the decimal point, with the sign of the value.
    Currency Frac() const;
    Currency Abs() const;

    // Sums are the hot path of every ledger total, so + and - are inline: the
    // overflow check is the processor's flag, the raise out of line.
    friend Currency operator+(Currency a, Currency b) {
        int64_t sum;
        if (__builtin_add_overflow(a.FRaw, b.FRaw, &sum)) RaiseOverflow();
        return FromRaw(sum);
    }
    friend Currency operator-(Currency a, Currency b) {
        int64_t difference;
        if (__builtin_sub_overflow(a.FRaw, b.FRaw, &difference)) RaiseOverflow();
        return FromRaw(difference);
    }
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    Currency operator-() const {
        if (FRaw == MinRaw) RaiseOverflow();
        return FromRaw(-FRaw);
    }
    Currency operator+() const { return *this; }
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    Currency& operator*=(Currency other) { return *this = *this * other; }
    Currency& operator/=(Currency other) { return *this = *this / other; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.FRaw == b.FRaw; }
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) { return a.FRaw <=> b.FRaw; }

private:
    template <typename T> static int64_t FromUnits(T units) {
        if constexpr (std::is_signed_v<T>) {
            if (sizeof(T) <= 4) return static_cast<int64_t>(units) * Scale;
            return CheckedUnits(static_cast<int64_t>(units));
        } else {
            if (sizeof(T) <= 4) return static_cast<int64_t>(units) * Scale;
            return CheckedUnsignedUnits(static_cast<uint64_t>(units));
        }
    }
    // Raises EOverflow ("Floating point overflow").
    [[noreturn, gnu::cold, gnu::noinline]] static void RaiseOverflow();
    static int64_t CheckedUnits(int64_t units);
    static int64_t CheckedUnsignedUnits(uint64_t units);

    int64_t FRaw = 0;
};

namespace rtl {

// numerator / denominator rounded to the nearest integer, ties to even: the
// one rounding of exact money arithmetic (the denominator is not zero).
__int128 DivideRoundingToEven(__int128 numerator, __int128 denominator);

// Exact decimal text with "." and no trailing zeros: "0.3", "-12.5", "7".
std::string CurrToStr(Currency value);
// The same with the settings' decimal separator.
std::string CurrToStr(Currency value, const TFormatSettings& settings);
// The runtime's FloatToStrF forms on the exact value: ffFixed with `digits`
// decimals ("1234.50"), ffNumber with thousand separators, ffCurrency with the
// settings' currency string and formats. Dropped decimals round half away from
// zero, as shown amounts do.
std::string CurrToStrF(Currency value, TFloatFormat format, int digits);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);
// FormatFloat's picture formats ("#,##0.00") on the exact value.
std::string FormatCurr(std::string_view format, Currency value);
std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& settings);

// Reads "12.34", "-0.5", "1E3", blanks around allowed, thousand separators
// not. Digits beyond four decimals round ties to even. Without settings the
// decimal separator is ".". Failure: EConvertError
// "'<text>' is not a valid floating point value".
Currency StrToCurr(std::string_view text);
Currency StrToCurr(std::string_view text, const TFormatSettings& settings);
Currency StrToCurrDef(std::string_view text, Currency defaultValue);
[[nodiscard]] bool TryStrToCurr(std::string_view text, Currency& value);
[[nodiscard]] bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings);

} // namespace rtl
