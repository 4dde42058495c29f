/*
 * Does exact decimal arithmetic for amounts, prices and taxes. Values are held as a whole number
 * with a power-of-ten scale, combined in 128 bits and rounded when they return to Currency, whose
 * raw integer counts ten-thousandths. Doubles enter through DecimalOf, by their shortest decimal
 * text, and quotients leave as doubles through QuotientToDouble. On these rest the percentages,
 * the splitting of discounts and taxes and the conversion of prices with and without tax, which
 * TaxPriceLine joins into the figures of a bill line. No state is kept between calls.
 */
#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Int128 = __int128;

// The most decimals a factor keeps; 10^30 still fits 128 bits with room.
constexpr int cStcMoneyMaxScale = 30;

// Fits 128 bits up to an exponent of 38; an exponent of 0 or less gives 1.
Int128 StcMoneyPower(int vExponent) {
    Int128 power = 1;
    for (int i = 0; i < vExponent; ++i)
        power *= 10;
    return power;
}

Int128 StcMoneyTimes(Int128 vA, Int128 vB) {
    Int128 product = 0;
    if (__builtin_mul_overflow(vA, vB, &product)) throw EOverflow("Floating point overflow");
    return product;
}

Currency StcMoneyOfRaw(Int128 vRaw) {
    // The range is tested while the value is still 128 bits wide, since the cast below would
    // silently cut off the upper half.
    if (vRaw > Currency::MaxRaw || vRaw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(vRaw));
}

// vRaw x vUnits / 10^vScale as raw money, rounded once (halves away from
// zero, or to even), exact however large the product: a unit cost kept to
// 24 decimals times a quantity passes 128 bits once the cost passes about
// 10^10, so the product is worked in three 64-bit limbs. EOverflow only
// when the result is past Currency's range.
Currency StcMoneyScaled(int64_t vRaw, Int128 vUnits, int vScale, bool vHalfAway) {
    using U128 = unsigned __int128;
    // The sign is set aside and the work done on magnitudes, so that negative amounts round as the
    // mirror image of positive ones.
    const bool negative = (vRaw < 0) != (vUnits < 0);
    // Subtracting from an unsigned zero gives the right magnitude even for the smallest int64,
    // which a plain minus could not represent.
    const uint64_t a = vRaw < 0 ? 0 - static_cast<uint64_t>(vRaw) : static_cast<uint64_t>(vRaw);
    const U128 b = vUnits < 0 ? 0 - static_cast<U128>(vUnits) : static_cast<U128>(vUnits);
    // The product, least significant limb first.
    uint64_t limbs[3];
    const U128 low = static_cast<U128>(a) * static_cast<uint64_t>(b);
    // The carry from the low product fits: (2^64 - 1)^2 + 2^64 - 1 is still below 2^128.
    const U128 high = static_cast<U128>(a) * static_cast<uint64_t>(b >> 64) + (low >> 64);
    limbs[0] = static_cast<uint64_t>(low);
    limbs[1] = static_cast<uint64_t>(high);
    limbs[2] = static_cast<uint64_t>(high >> 64);
    // Divided by 10^vScale in steps of at most 10^18, the remainders kept.
    U128 remainder = 0;
    U128 place = 1;
    for (int left = vScale; left > 0;) {
        const int step = std::min(left, 18);
        const uint64_t divisor = static_cast<uint64_t>(StcMoneyPower(step));
        U128 rest = 0;
        // Long division from the top limb down. rest is below the divisor, at most 10^18, so rest
        // shifted by 64 bits still fits and each partial quotient fits its limb.
        for (int i = 2; i >= 0; --i) {
            const U128 current = (rest << 64) | limbs[i];
            limbs[i] = static_cast<uint64_t>(current / divisor);
            rest = current % divisor;
        }
        // Rebuilds the remainder of the whole division. For a scale of 20 the first step leaves r1
        // (of 10^18) and the second r2 (of 10^2), which together make r1 + r2 x 10^18 out of
        // 10^20.
        remainder += rest * place;
        place *= divisor;
        left -= step;
    }
    // One more than MaxRaw is let through because the negative range may reach one further;
    // StcMoneyOfRaw decides once the sign is back.
    if (limbs[2] != 0 || limbs[1] != 0 || limbs[0] > static_cast<uint64_t>(Currency::MaxRaw) + 1)
        throw EOverflow("Floating point overflow");
    Int128 quotient = static_cast<Int128>(limbs[0]);
    const U128 twice = remainder * 2;
    // Raw 5 times 0.5 is 25 / 10: quotient 2, remainder 5, a tie. Half away gives 3, half to even
    // stays at 2.
    if (twice > place || (twice == place && (vHalfAway || quotient % 2 != 0))) ++quotient;
    return StcMoneyOfRaw(negative ? -quotient : quotient);
}

} // namespace

namespace stcClasses {

TStcDecimal DecimalOf(double vValue) {
    if (std::isnan(vValue) || std::isinf(vValue)) throw EInvalidOp("Invalid floating point operation");
    TStcDecimal result;
    if (vValue == 0) return result;
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 0.1 becomes exactly 1 / 10 and not its long binary expansion.
    const std::to_chars_result written =
        std::to_chars(std::begin(text), std::end(text), vValue, std::chars_format::scientific);
    const std::string shortest(text, written.ptr);
    // d.ddddde[+-]xx
    const size_t e = shortest.find('e');
    const int exponent = std::atoi(shortest.c_str() + e + 1);
    Int128 digits = 0;
    int count = 0;
    for (size_t i = 0; i < e; ++i)
        if (shortest[i] >= '0' && shortest[i] <= '9') {
            digits = digits * 10 + (shortest[i] - '0');
            ++count;
        }
    if (vValue < 0) digits = -digits;
    // 12.5 is written 1.25e+01: digits 125, count 3, exponent 1, so the scale is 1. 1500 is
    // 1.5e+03 and gives -2, which the branch below turns into 1500 at scale 0.
    int scale = count - 1 - exponent;
    if (scale < 0) {
        if (-scale > cStcMoneyMaxScale) throw EOverflow("Floating point overflow");
        result.Units = StcMoneyTimes(digits, StcMoneyPower(-scale));
        return result;
    }
    if (scale > cStcMoneyMaxScale) {
        const int cut = scale - cStcMoneyMaxScale;
        // A double's shortest form has at most 17 digits, so cutting more than 36 surely leaves 0;
        // the test also keeps the power within 128 bits.
        digits = cut > 36 ? 0 : rtl::DivideRoundingToEven(digits, StcMoneyPower(cut));
        scale = cStcMoneyMaxScale;
    }
    result.Units = digits;
    result.Scale = scale;
    return result;
}

// Accepts a sign, digits and one point, so "5." and ".5" pass, while an empty text, a lone point,
// blanks and exponents are refused. vValue is written only on success.
bool TryDecimalOfText(std::string_view vText, TStcDecimal& vValue) {
    const bool negative = !vText.empty() && vText.front() == '-';
    if (negative || (!vText.empty() && vText.front() == '+')) vText.remove_prefix(1);
    Int128 units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (const char c : vText) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        // 38 digits are the most that always fit 128 bits; leading zeros count towards them.
        if (++digits > 38 || (point && scale == cStcMoneyMaxScale)) return false;
        units = units * 10 + (c - '0');
        if (point) ++scale;
    }
    if (digits == 0) return false;
    vValue = {negative ? -units : units, scale};
    return true;
}

std::string DecimalText(const TStcDecimal& vValue) {
    Int128 units = vValue.Units < 0 ? -vValue.Units : vValue.Units;
    int scale = vValue.Scale;
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    std::string digits;
    for (Int128 u = units; u > 0; u /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    // Pads so that a digit stands before the point: 5 at scale 3 becomes "0005" and then "0.005".
    // Zero has no digits yet and gets its single "0" here.
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
    if (scale > 0) digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
    return (vValue.Units < 0 ? "-" : "") + digits;
}

TStcDecimal DecimalOf(Currency vMoney) {
    return {vMoney.Raw(), 4};
}

// Not rounded: the scales are added, so several products can be summed by DecimalSum and rounded
// once by MoneyOf.
TStcDecimal DecimalProduct(Currency vMoney, double vFactor) {
    const TStcDecimal factor = DecimalOf(vFactor);
    return {StcMoneyTimes(vMoney.Raw(), factor.Units), 4 + factor.Scale};
}

TStcDecimal DecimalSum(const TStcDecimal& vA, const TStcDecimal& vB) {
    // Both are brought to the finer scale first: 1.5 + 0.25 becomes 150 + 25 at scale 2.
    const int scale = std::max(vA.Scale, vB.Scale);
    const Int128 a = StcMoneyTimes(vA.Units, StcMoneyPower(scale - vA.Scale));
    const Int128 b = StcMoneyTimes(vB.Units, StcMoneyPower(scale - vB.Scale));
    Int128 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw EOverflow("Floating point overflow");
    return {sum, scale};
}

Currency MoneyOf(const TStcDecimal& vValue) {
    if (vValue.Scale <= 4) return StcMoneyOfRaw(StcMoneyTimes(vValue.Units, StcMoneyPower(4 - vValue.Scale)));
    // Ties go to the even ten-thousandth: 1.23445 gives 1.2344, while 1.23455 gives 1.2346.
    return StcMoneyOfRaw(rtl::DivideRoundingToEven(vValue.Units, StcMoneyPower(vValue.Scale - 4)));
}

double DoubleOf(const TStcDecimal& vValue) {
    return QuotientToDouble(vValue.Units, StcMoneyPower(vValue.Scale));
}

Currency MoneyProduct(Currency vMoney, const TStcDecimal& vFactor) {
    return StcMoneyScaled(vMoney.Raw(), vFactor.Units, vFactor.Scale, false);
}

Currency MoneyProductHalfAway(Currency vMoney, const TStcDecimal& vFactor) {
    return StcMoneyScaled(vMoney.Raw(), vFactor.Units, vFactor.Scale, true);
}

Currency MoneyQuotient(Currency vMoney, double vDivisor) {
    const TStcDecimal divisor = DecimalOf(vDivisor);
    // A tiny divisor can also become 0 in DecimalOf, hence the test on the converted value. In the
    // normal case 10 / 2.5 is raw 100000 x 10 / 25 = 40000, which is 4.
    if (divisor.Units == 0) throw EInvalidOp("Invalid floating point operation");
    // vMoney / (Units / 10^Scale) in raw money units: Raw x 10^Scale / Units.
    return StcMoneyOfRaw(
        rtl::DivideRoundingToEven(StcMoneyTimes(vMoney.Raw(), StcMoneyPower(divisor.Scale)), divisor.Units));
}

// Digit by digit division of the magnitudes, the equal scales of both raw values cancelling out.
// vDivisor has to be positive. 2 / 3 at scale 2 gives 66 with raw rest 20000; twice that reaches
// 30000, so the result is 0.67.
TStcDecimal QuotientHalfAway(Currency vValue, Currency vDivisor, int vScale) {
    const Int128 divisor = vDivisor.Raw();
    const Int128 value = vValue.Raw() < 0 ? -static_cast<Int128>(vValue.Raw()) : vValue.Raw();
    Int128 rest = value % divisor;
    Int128 units = value / divisor;
    for (int i = 0; i < vScale; ++i) {
        rest *= 10;
        if (__builtin_mul_overflow(units, 10, &units) || __builtin_add_overflow(units, rest / divisor, &units))
            throw EOverflow("Floating point overflow");
        rest %= divisor;
    }
    if (rest * 2 >= divisor) ++units;
    return {vValue.Raw() < 0 ? -units : units, vScale};
}

TStcDecimal RoundedHalfAway(const TStcDecimal& vValue, int vScale) {
    // A value that is already coarse enough keeps its own, possibly smaller scale; it is not
    // padded to vScale.
    if (vValue.Scale <= vScale) return vValue;
    const Int128 power = StcMoneyPower(vValue.Scale - vScale);
    const Int128 units = vValue.Units < 0 ? -vValue.Units : vValue.Units;
    const Int128 rounded = units / power + (units % power * 2 >= power ? 1 : 0);
    return {vValue.Units < 0 ? -rounded : rounded, vScale};
}

Currency MoneyProduct(Currency vMoney, double vFactor) {
    return MoneyProduct(vMoney, DecimalOf(vFactor));
}

Currency PercentOf(Currency vMoney, double vRate) {
    const TStcDecimal rate = DecimalOf(vRate);
    // One division by 100 x 10^Scale, so rounding happens once: 200 at 7.5 is raw 2000000 x 75 /
    // 1000 = 150000, which is 15.
    return StcMoneyOfRaw(rtl::DivideRoundingToEven(StcMoneyTimes(vMoney.Raw(), rate.Units),
                                                   StcMoneyTimes(StcMoneyPower(rate.Scale), 100)));
}

Currency PercentOf(Currency vMoney, Currency vRate) {
    // Raw rate / 10^4 percent: raw money x raw rate / 10^6.
    return StcMoneyOfRaw(rtl::DivideRoundingToEven(StcMoneyTimes(vMoney.Raw(), vRate.Raw()), 100 * Currency::Scale));
}

// The share of one rate in an amount that already contains all of vRates: amount x rate / (100 +
// rates). For 115 with both at 15 this is 15. Rates of -100 in sum would make the divisor zero and
// give 0.
Currency IncludedPercent(Currency vAmount, Currency vRate, Currency vRates) {
    const Int128 divisor = static_cast<Int128>(100) * Currency::Scale + vRates.Raw();
    if (divisor == 0) return Currency();
    return StcMoneyOfRaw(rtl::DivideRoundingToEven(StcMoneyTimes(vAmount.Raw(), vRate.Raw()), divisor));
}

std::vector<Currency> DiscountShares(const std::vector<Currency>& vTaxables, Currency vTotal, Currency vDiscount) {
    std::vector<Currency> shares(vTaxables.size());
    if (vDiscount == Currency() || vTotal == Currency() || vTaxables.empty()) return shares;
    Currency remainder = vDiscount;
    for (size_t i = 0; i + 1 < vTaxables.size(); ++i) {
        shares[i] = StcMoneyOfRaw(
            rtl::DivideRoundingToEven(StcMoneyTimes(vDiscount.Raw(), vTaxables[i].Raw()), vTotal.Raw()));
        remainder -= shares[i];
    }
    // The last line takes what is left, so the shares add up to vDiscount exactly: 10 over three
    // equal lines gives 3.3333, 3.3333 and 3.3334.
    shares.back() = remainder;
    return shares;
}

Currency DiscountedTax(Currency vTaxable, Currency vShare, Currency vRates) {
    // Works on magnitudes, so the signs of the taxable amount and its share do not matter.
    return PercentOf(vTaxable.Abs() - vShare.Abs(), vRates);
}

std::vector<Currency> TaxParts(Currency vBase, const std::vector<Currency>& vRates) {
    std::vector<Currency> parts(vRates.size());
    if (vRates.empty()) return parts;
    Currency sum;
    for (const Currency rate : vRates)
        sum += rate;
    // The tax on the summed rates is fixed first and the last part absorbs the rounding. A base of
    // 0.0005 at 10 and 10 gives 0.0001 in all, split into 0 and 0.0001.
    Currency rest = PercentOf(vBase, sum);
    for (size_t i = 0; i + 1 < vRates.size(); ++i) {
        parts[i] = PercentOf(vBase, vRates[i]);
        rest -= parts[i];
    }
    parts.back() = rest;
    return parts;
}

// Writes the quotient as decimal text and lets from_chars pick the nearest double, which avoids
// rounding both operands to double first. The denominator must stay below about 1.7 x 10^37 so
// that rest * 10 fits.
double QuotientToDouble(__int128 vNumerator, __int128 vDenominator) {
    if (vDenominator == 0) throw EZeroDivide("Division by zero");
    if (vDenominator < 0) {
        vNumerator = -vNumerator;
        vDenominator = -vDenominator;
    }
    std::string text;
    if (vNumerator < 0) {
        text = "-";
        vNumerator = -vNumerator;
    }
    const Int128 whole = vNumerator / vDenominator;
    Int128 rest = vNumerator % vDenominator;
    std::string digits;
    for (Int128 w = whole; w > 0; w /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
    text += digits.empty() ? "0" : digits;
    text += '.';
    // Enough digits that the text's nearest double is the quotient's.
    int significant = static_cast<int>(digits.size());
    for (int i = 0; i < 400 && rest != 0 && significant < 40; ++i) {
        rest *= 10;
        const int digit = static_cast<int>(rest / vDenominator);
        rest %= vDenominator;
        text += static_cast<char>('0' + digit);
        // Zeros before the first significant digit do not count, so small quotients get the same
        // precision as large ones.
        if (significant > 0 || digit != 0) ++significant;
    }
    double value = 0;
    (void)std::from_chars(text.data() + (text[0] == '-' ? 1 : 0), text.data() + text.size(), value);
    return text[0] == '-' ? -value : value;
}

double TaxExcludedPrice(double vPrice, Currency vRates) {
    if (vPrice == 0 || vRates == Currency()) return vPrice;
    const Int128 divisor = static_cast<Int128>(100) * Currency::Scale + vRates.Raw();
    if (divisor == 0) return vPrice;
    const TStcDecimal price = DecimalOf(vPrice);
    return QuotientToDouble(StcMoneyTimes(price.Units, 100 * Currency::Scale),
                            StcMoneyTimes(StcMoneyPower(price.Scale), divisor));
}

bool TaxIncludedPrice(double vPrice, Currency vRates, double& vTyped) {
    if (vPrice == 0 || vRates == Currency()) return false;
    const Int128 factor = static_cast<Int128>(100) * Currency::Scale + vRates.Raw();
    if (factor <= 0) return false;
    // vPrice x (100 + rates) / 100 exactly: units x factor / (10^scale x 10^6).
    const TStcDecimal price = DecimalOf(vPrice);
    const Int128 numerator = StcMoneyTimes(price.Units, factor);
    const Int128 denominator = StcMoneyTimes(StcMoneyPower(price.Scale), 100 * Currency::Scale);
    // Tries the fewest decimals first and takes the first candidate that converts back to exactly
    // vPrice. For 8.695652173913043 at 15 the candidate 10 already does. Comparing with == is
    // right here, as both sides come from the same conversion. On failure vTyped stays untouched.
    for (int decimals = 0; decimals <= 6; ++decimals) {
        const Int128 units = rtl::DivideRoundingToEven(StcMoneyTimes(numerator, StcMoneyPower(decimals)), denominator);
        const double candidate = QuotientToDouble(units, StcMoneyPower(decimals));
        if (TaxExcludedPrice(candidate, vRates) == vPrice) {
            vTyped = candidate;
            return true;
        }
    }
    return false;
}

Currency MoneyRound2(Currency vValue) {
    const int64_t raw = vValue.Raw();
    // Integer division truncates towards zero, so the 50 must carry the sign: 1.2350 becomes 1.24
    // and -1.2350 becomes -1.24.
    return Currency::FromRaw((raw + (raw < 0 ? -50 : 50)) / 100 * 100);
}

// vPrice includes the taxes. Quantity 2 at 115 with 10 percent discount and rates of 15 gives
// Total 207, Tax 27, PreTax 180, Price 100, PreTotal 200 and Discount 20.
TStcTaxPriceLine TaxPriceLine(Currency vQnt, double vPrice, double vDiscountRate, double vIncrementRate,
                              Currency vRates, bool vRoundTax) {
    TStcTaxPriceLine line;
    const Currency grossPreTotal = MoneyProduct(vQnt, vPrice);
    const Currency grossIncrement = PercentOf(grossPreTotal, vIncrementRate);
    line.Total = grossPreTotal - PercentOf(grossPreTotal, vDiscountRate) + grossIncrement;
    line.Tax = IncludedPercent(line.Total, vRates, vRates);
    // Must precede PreTax, which is the difference, so that PreTax and Tax still add up to Total.
    if (vRoundTax) line.Tax = MoneyRound2(line.Tax);
    line.PreTax = line.Total - line.Tax;
    // The price cell shows the price without its taxes, as a line read back
    // from the bill shows it; what the writer makes of it is the pre-total.
    line.Price = TaxExcludedPrice(vPrice, vRates);
    line.PreTotal = MoneyProduct(vQnt, line.Price);
    line.Increment = grossIncrement - IncludedPercent(grossIncrement, vRates, vRates);
    // Derived as the balancing figure, so PreTotal + Increment - Discount equals PreTax exactly,
    // whatever the roundings above.
    line.Discount = line.PreTotal + line.Increment - line.PreTax;
    if (line.Discount < Currency()) {
        // A negative discount, say -0.0001 from rounding, is moved to the increment as +0.0001,
        // which keeps that balance.
        line.Increment -= line.Discount;
        line.Discount = Currency();
    }
    return line;
}

} // namespace stcClasses
