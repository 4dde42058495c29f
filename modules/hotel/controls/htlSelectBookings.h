#pragma once

// The bookings picker (unit htlSelectBookings, "اختيار حجز"): the bookings of
// the caller's filters (ThtlBookingsGrid's) above a filter edit whose text
// ("Text", shown from the caller's filters) narrows them by code, group
// code, guest's or account's name. A row answers the booking's UID.

#include "modules/hotel/controls/htlGrids.h"
#include "modules/hotel/controls/htlPickerForm.h"

#include "framework/params/pmpClassesParams.h"

#include <string>

class ThtlSelectBookingsForm : public ThtlPickerForm<ThtlBookingsGrid> {
public:
    ThtlSelectBookingsForm();
    std::string ClassName() const override { return "ThtlSelectBookingsForm"; }

    ThtlBookingsGrid& BookingsGrid;
};

namespace htlSelectBookings {

// The picker on vParams, modal: the chosen booking's UID, "" when cancelled
// or when the list is empty.
std::string DoSelectBooking(const TManagedParams& vParams);

} // namespace htlSelectBookings
