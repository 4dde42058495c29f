#pragma once

// The hotel's pricing of a due or a sale (unit htlUtils): one bill line
// priced from a tax-inclusive amount.

#include "platform/rtl/rtlCurrency.h"

namespace htlUtils {

struct TDuePrice {
    Currency Price;
    Currency Discount;
    Currency DiscountRate;
    Currency Tax;
    Currency TaxRate;
};

// The line of Amount (tax included) at DiscountRate and TaxRate percent, in
// exact decimals: net = Amount less its discount, the pre-tax amount net
// divided by (1 + tax), the price the pre-tax amount before its discount;
// the discount and the tax are what is left, so price - discount + tax is
// net to the last ten-thousandth. A discount of 100 % takes the whole price,
// with no tax.
TDuePrice PriceDue(Currency Amount, Currency DiscountRate, Currency TaxRate);

} // namespace htlUtils
