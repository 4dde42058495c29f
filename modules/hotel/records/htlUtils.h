#pragma once

// The hotel's pricing of a due or a sale (unit htlUtils): one bill line
// priced from a tax-inclusive amount.

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>

class TkvcSQLTransaction;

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

// ---- the settlement of a booking before it is cancelled or checked out
//
// A booking's money lies in its journal (BokJournal) and in the journals of
// its bills under it (their JurParent). Its accounts are the accounts of
// those lines under the options' business book (all of them for book 0), by
// code: ItmAccount, ItmDebit, ItmCredit, ElmName, ElmCode each.

// An amount is settled when its absolute value is at most 1.0000.
bool IsSettled(Currency Amount);
// The booking's accounts of journal vJournal and the journals under it.
TManagedParamsArray LookupBokAccounts(TkvcSQLTransaction& TR, Int64 Journal, Integer Book);
// What account vAccount holds on those journals (debit less credit): the
// remainder of the booking; 0 for journal 0.
Currency LookupBokRemain(TkvcSQLTransaction& TR, Int64 Journal, Integer Account);
// The balance of account vAccount on those journals in the local currency
// (each line's currency amount at its rate), to four places.
Currency LookupBokAccBalance(TkvcSQLTransaction& TR, Int64 Journal, Integer Account);

// Whether the action may go ahead. A cancellation ("Cnacel") of a booking
// whose account (the booking's, else the state's) holds more than 1.0000 on
// its journals is refused with "msgHasBalance"; a booking charged to no
// account is refused so when any of its business accounts is unsettled. A
// check-out is judged on the day the guest leaves, Params'
// "BkstCheckOutDate" (else the stay's planned last day): a stay that runs
// past its planned last day is first lengthened to that day ("ChangeDate",
// which the database refuses when another booking holds the room), then
// the nights before it that are not yet billed are put on a due document
// (the guest dues dialog; a night left open refuses it), then the
// unsettled accounts are paid (the payments dialog): the guest account
// (option GuestAccount, when set) left unsettled refuses without a message,
// and accounts that do not net to zero ask "msgBilDebt". An empty name
// refuses; every other action goes ahead.
bool ValidateAction(TkvcSQLTransaction& TR, const std::string& Action, TManagedParams& Params);
// Whether the booking's accounts are settled, at once or after the user's
// payments (repeated while some stays open); false when the user stops or
// the booking does not exist.
bool BookingPays(TkvcSQLTransaction& TR, const std::string& Booking);
bool BookingPays(TkvcSQLTransaction& TR, TManagedParams& Booking);
// The booking account entries report of the booking's account vAccount
// ("repBokAccEntries"); nothing without that seed.
void BokAccEntire(TkvcSQLTransaction& TR, const std::string& Booking, Integer Account);

} // namespace htlUtils
