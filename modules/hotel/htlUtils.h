#pragma once

// The hotel's pricing of a due or a sale (unit htlUtils): one bill line
// priced from a tax-inclusive amount.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class TkvcSQLTransaction;
class TManagedParams;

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
// Amount less its discount at DiscountRate percent, to four places: what a
// due of that amount charges (PriceDue's net); 0 at 100 %.
Currency NetOfDiscount(Currency Amount, Currency DiscountRate);

// The parent key of the entries of due document vDue (BkenParent):
// "00000000-0000-0000-" + the top 16 bits in 4 hex digits + "-" + the low 48
// in 12 (255 gives "00000000-0000-0000-0000-0000000000FF").
std::string DueParent(Int64 Due);
// The due document of such a key; 0 for a text of another form.
Int64 DueOfParent(const std::string& Parent);

// One sale bill of one line for a booking from the bag: the bill's kind,
// date, currency and rate (BilMuniment, BilDate, BilCur, BilEqu), the
// service and its tax-inclusive amount (BtmElement, BtmPrice,
// BtmDiscountRate, BtmNote) and the booking (BkstUID, BkstAccount,
// BkstGuest, BkstRoom, BkstRomName, BokJournal, BokCode); written with its
// voucher in a level of vTR of its own. The bill's id; 0 (nothing written)
// without a service, a bill kind or the stock agent.
Int64 BokCreateSale(TkvcSQLTransaction& TR, TManagedParams& Params);

} // namespace htlUtils
