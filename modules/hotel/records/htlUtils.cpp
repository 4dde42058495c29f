/*
 * Prices one bill line backwards from a tax-inclusive amount, and converts a due's number to and
 * from its parent key text. PriceDue takes the net from NetOfDiscount, then removes the tax and
 * adds the discount back through Scaled, which multiplies in 128 bits before it divides, so a step
 * loses nothing but its one rounding.
 */
#include "modules/hotel/records/htlUtils.h"

#include "framework/params/pmpClassesValues.h"

#include "platform/rtl/rtlExceptions.h"

#include <string_view>

namespace htlUtils {

namespace {

constexpr __int128 kHundred = 100 * Currency::Scale;

// Value x Numerator / Denominator (raw four-decimal values), rounded once.
Currency Scaled(Currency vValue, __int128 vNumerator, __int128 vDenominator) {
    // PriceDue gets here with a tax rate of -100, which makes its divisor 0.
    if (vDenominator == 0) throw EZeroDivide("Division by zero");
    const __int128 raw = rtl::DivideRoundingToEven(static_cast<__int128>(vValue.Raw()) * vNumerator, vDenominator);
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

} // namespace

Currency NetOfDiscount(Currency vAmount, Currency vDiscountRate) {
    return vAmount - Scaled(vAmount, vDiscountRate.Raw(), kHundred);
}

TDuePrice PriceDue(Currency vAmount, Currency vDiscountRate, Currency vTaxRate) {
    TDuePrice line;
    line.TaxRate = vTaxRate;
    // At 100 % the stand-by rate of 10 gives the same price with a divisor that is not 0.
    const bool whole = vDiscountRate == Currency(100);
    const Currency rate = whole ? Currency(10) : vDiscountRate;
    const Currency net = NetOfDiscount(vAmount, rate);
    // For 110 at 10 % discount and 10 % tax: net 99, pre-tax 99 x 100 / 110 = 90, price 90 x 100 /
    // 90 = 100, so the discount is 10 and the tax 9.
    const Currency preTax = Scaled(net, kHundred, kHundred + vTaxRate.Raw());
    line.Price = Scaled(preTax, kHundred, kHundred - rate.Raw());
    line.DiscountRate = vDiscountRate;
    if (whole) {
        line.Discount = line.Price;
        line.Tax = Currency();
    } else {
        line.Discount = line.Price - preTax;
        line.Tax = net - preTax;
    }
    return line;
}

std::string DueParent(Int64 vDue) {
    return TuuidHelper::Form(static_cast<UInt64>(vDue));
}

Int64 DueOfParent(const std::string& vParent) {
    static constexpr std::string_view head = "00000000-0000-0000-";
    // The head takes 19 characters; 4 digits, the dash at 23 and 12 digits complete the 36. The 16
    // digits read below therefore fill a UInt64 without overflow.
    if (vParent.size() != 36 || vParent.compare(0, head.size(), head) != 0 || vParent[23] != '-') return 0;
    UInt64 value = 0;
    for (size_t i = head.size(); i < vParent.size(); ++i) {
        if (i == 23) continue;
        const char c = vParent[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<UInt64>(digit);
    }
    return static_cast<Int64>(value);
}

} // namespace htlUtils
