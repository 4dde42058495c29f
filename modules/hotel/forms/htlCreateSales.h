#pragma once

// The sale form of a booking (unit htlCreateSales, "الاستحقاق"): a sale bill
// of one element to the booking's guest, on a day of the stay (both ends
// included), in the bill kind the booking's reception kind sells with, at
// the element's price in that kind's price list and with no discount. The
// bill's date, currency, exchange rate and price can be changed only by a
// user holding the seed's rights "BtmDate", "BtmCur", "BtmEqu", "BtmPrice";
// the element is picked here when the caller names none. Save writes the
// bill through the booking sale writer (htlUtils::BokCreateSale) in one
// transaction. Main thread only.

#include "modules/hotel/forms/htlCreateDues.h"

#include "modules/stock/agent/stccross.h"

#include <string>

namespace htlCreateSales {

// The sale form for the booking state vBkstUID under seed vSeedName, of
// element vElement (0: picked in the form); the new bill's id, 0 when the
// form was cancelled, the booking is unknown or its kind sells with no bill
// kind.
Int64 DoCreateSales(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement);

} // namespace htlCreateSales

class ThtlCreateSalesForm : public ThtlBookingChargeForm {
public:
    ThtlCreateSalesForm();
    ~ThtlCreateSalesForm() override;
    std::string ClassName() const override { return "ThtlCreateSalesForm"; }

    // A viewBokStates row carrying "SeedName", "BokMuniment" and "BtmElement" shown, dated today.
    void Load(TManagedParams& vRow);
    // The sale bill written; its id, 0 when none was made.
    Int64 Save();

    TvqeDBDateEdit DateEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void ElementsEditHitChange();
    TMatInfo FMatInfo;
};
