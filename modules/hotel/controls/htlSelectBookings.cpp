/*
 * Builds the 824 wide bookings picker and runs it modally; BookingsGrid is a second name for the
 * base's List, which already exists by then.
 */
#include "modules/hotel/controls/htlSelectBookings.h"

#include "framework/engines/prmLangs.h"

ThtlSelectBookingsForm::ThtlSelectBookingsForm()
    : ThtlPickerForm({"htlSelectBookingsForm", prmLangs::_("اختيار حجز"), "BookingsGrid", 824, true}),
      BookingsGrid(List) {}

namespace htlSelectBookings {

std::string DoSelectBooking(const TManagedParams& vParams) {
    return htlPickerForm::Pick<ThtlSelectBookingsForm>(vParams);
}

} // namespace htlSelectBookings
