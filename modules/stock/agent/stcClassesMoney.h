#pragma once

// The exact money arithmetic of bill lines (part of the unit stcClasses):
// products of money with the doubles a line keeps (prices, rates, unit
// sizes, exchange rates) and the shares of a rate, each computed on exact
// decimals and rounded once to money, ties to even, so that an amount comes
// out the same on every machine whatever the double's binary error.
//
// A double stands for the decimal it was typed or stored as: its shortest
// text that reads back as the same double (7.333 is 7.333, not
// 7.33299999999999996270...). A price worked out by a division (a price
// typed with its taxes) is the nearest double of the exact quotient.

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <string_view>
#include <vector>

namespace stcClasses {

// A decimal number: Units / 10^Scale.
struct TStcDecimal {
    __int128 Units = 0;
    int Scale = 0;
};

// The decimal a double stands for (its shortest round-trip text); digits
// past the 30th decimal are rounded off (ties to even). Not a number or an
// infinity raises EInvalidOp, a value past 10^30 EOverflow.
TStcDecimal DecimalOf(double vValue);

// The decimal a text of digits stands for ("-12.34567890123456789012", as
// the database writes a numeric); false for any other text, or more than
// 30 decimals or 38 digits. Its text again, without trailing zeros.
bool TryDecimalOfText(std::string_view vText, TStcDecimal& vValue);
std::string DecimalText(const TStcDecimal& vValue);

// Money as a decimal; vMoney x vFactor exactly; the sum of two decimals
// exactly (EOverflow past 128 bits).
TStcDecimal DecimalOf(Currency vMoney);
TStcDecimal DecimalProduct(Currency vMoney, double vFactor);
TStcDecimal DecimalSum(const TStcDecimal& vA, const TStcDecimal& vB);
// The decimal rounded to money, ties to even (EOverflow past Currency's
// range); its nearest double.
Currency MoneyOf(const TStcDecimal& vValue);
double DoubleOf(const TStcDecimal& vValue);

// vMoney x vFactor rounded to money, ties to even; EOverflow past Currency's range.
Currency MoneyProduct(Currency vMoney, const TStcDecimal& vFactor);
Currency MoneyProduct(Currency vMoney, double vFactor);
// vMoney x vFactor rounded to money as the database's round() does it,
// halves away from zero (what a stock cost layer is worth there).
Currency MoneyProductHalfAway(Currency vMoney, const TStcDecimal& vFactor);
// vMoney / vDivisor rounded to money, ties to even (a voucher's cost taken
// from the base currency into the bill's at its rate); EInvalidOp for a
// divisor of 0, EOverflow past Currency's range.
Currency MoneyQuotient(Currency vMoney, double vDivisor);
// vValue / vDivisor to vScale decimals, halves away from zero, as the
// database rounds a numeric quotient; the divisor positive.
TStcDecimal QuotientHalfAway(Currency vValue, Currency vDivisor, int vScale);
// vValue rounded to vScale decimals (when it has more), halves away from zero.
TStcDecimal RoundedHalfAway(const TStcDecimal& vValue, int vScale);
// vMoney x vRate / 100, vRate in percent.
Currency PercentOf(Currency vMoney, double vRate);
Currency PercentOf(Currency vMoney, Currency vRate);

// The tax of vRate percent in an amount that includes taxes of vRates
// percent in all: vAmount x vRate / (100 + vRates), rounded to money. 0 when
// vRates is -100.
Currency IncludedPercent(Currency vAmount, Currency vRate, Currency vRates);

// A bill's own discount vDiscount over its lines' taxable amounts
// vTaxables (vTotal their sum): each share vDiscount x taxable / vTotal,
// exact and rounded once, ties to even, the last line taking what is left,
// so the shares add up to the discount. All 0 for a discount or a total of 0.
std::vector<Currency> DiscountShares(const std::vector<Currency>& vTaxables, Currency vTotal, Currency vDiscount);
// The tax of vRates percent on a line's taxable amount less its share of
// the bill's discount: (|vTaxable| - |vShare|) x vRates / 100.
Currency DiscountedTax(Currency vTaxable, Currency vShare, Currency vRates);
// A line's taxes of vRates (one rate each, in the line's order) on vBase:
// every tax but the last its rate's part, the last what is left of the tax
// at their sum, so the parts add up to that tax exactly. Empty for no rates.
std::vector<Currency> TaxParts(Currency vBase, const std::vector<Currency>& vRates);

// The nearest double of vNumerator / vDenominator (the denominator not 0).
double QuotientToDouble(__int128 vNumerator, __int128 vDenominator);

// A price typed with its taxes, without them: vPrice x 100 / (100 + vRates),
// the nearest double of the exact quotient. vPrice itself when vRates is 0.
double TaxExcludedPrice(double vPrice, Currency vRates);
// The price with its taxes a line of a price without them (vPrice, as a
// bill stores it) was typed at: the one of fewest decimals (at most six)
// whose TaxExcludedPrice is vPrice to the last bit. False, vTyped
// untouched, when none is (a price not made of one with its taxes).
bool TaxIncludedPrice(double vPrice, Currency vRates, double& vTyped);

// A bill line whose price has its taxes in it (a kind's TaxPrice): the
// line's total is the quantity times that price less the discount plus the
// increment, each product rounded once; the taxes are taken out of the
// total (total x rates / (100 + rates), to two decimals, halves away from
// zero, when vRoundTax) and the pre-tax amount is what is left, so that the
// two add up to the total exactly. Without its taxes: the pre-total and the
// increment less the taxes in them, the discount what takes the pre-total
// to the pre-tax amount (a tax rounded up leaving an increment instead);
// the price is the one typed less its taxes (TaxExcludedPrice) and the
// pre-total quantity x that price, as the writer works it out.
struct TStcTaxPriceLine {
    Currency PreTotal, Discount, Increment, PreTax, Tax, Total;
    double Price = 0;
};
TStcTaxPriceLine TaxPriceLine(Currency vQnt, double vPrice, double vDiscountRate, double vIncrementRate,
                              Currency vRates, bool vRoundTax);

// vValue to two decimals, halves away from zero.
Currency MoneyRound2(Currency vValue);

} // namespace stcClasses
