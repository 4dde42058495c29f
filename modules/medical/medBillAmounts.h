#pragma once

// The amounts of a medical service bill as its screens keep them in step
// (unit medBillAmounts): quantity, price, sum, discount rate and discount,
// tax rate and tax, and the total, all Currency of four decimals (a product
// or a quotient rounded once, ties to even). A screen hands the amounts and
// the one it changed; the rest follow:
//
// 1. a typed sum with a quantity gives the price (sum / quantity) and the
//    sum is kept as typed; a typed discount with a sum and no rate gives
//    the discount rate (discount x 100 / sum), a set rate overwrites it; a
//    typed tax with a sum gives the tax rate;
// 2. otherwise the sum is price x quantity;
// 3. a discount rate gives the discount (sum x rate / 100); without one, a
//    discount on a sum gives the rate, unless the rate was just cleared,
//    which clears the discount too;
// 4. the tax is (sum - discount) x tax rate / 100, 0 without a rate;
// 5. the total is sum + tax - discount.
//
// A total formula's value is the sum; its discount and tax follow the same
// rules, so a bill is taxed on its sum after the discount whichever way its
// sum came.

#include "platform/rtl/rtlCurrency.h"

struct TmedBillAmounts {
    // The amount a user changed (or none: recompute from price and quantity).
    enum TChanged : int { bacNone, bacQnt, bacPrice, bacPreTotal, bacDiscountRate, bacDiscount, bacTaxRate, bacTax };

    Currency Qnt;
    Currency Price;
    Currency PreTotal;
    Currency DiscountRate;
    Currency Discount;
    Currency TaxRate;
    Currency Tax;
    Currency Total;

    void Recalc(TChanged vChanged);
    // The sum a total formula gave; the price, discount, tax and total follow.
    void ApplyTotalFormula(Currency vSum);
};
