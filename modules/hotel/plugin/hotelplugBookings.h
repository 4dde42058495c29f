#pragma once

// The bookings screen ("الحجوزات", seed "htlBookings", in the hotel menu):
// the bookings list of one state (every state at first) searched by the
// filter edit's text (codes, group codes, guests' and accounts' names), 120
// rows a page. Opened with a "BokUID" (a report's row drilling down), it
// shows that booking, searched by its code, with the cursor on it. A double
// click shows the booking (the booking actions dialog, read only); its side
// links charge the cursor booking its nightly dues or a sale. Main thread
// only.

#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace hotelplugBookings {

inline constexpr std::string_view Caption = "الحجوزات";
inline constexpr const char* SeedName = "htlBookings";

} // namespace hotelplugBookings

class ThotelplugBookingsForm : public ThtlForm {
    std::unique_ptr<ThtlBookingsGrid> FBookingsGrid;

public:
    ThotelplugBookingsForm();
    ~ThotelplugBookingsForm() override;
    std::string ClassName() const override { return "ThotelplugBookingsForm"; }

    // The list again: the state chosen and the edit's text.
    void Reload();
    // The booking vUID shown: its code searched, the cursor on its row.
    void ShowBooking(const std::string& vUID);
    // The cursor row's booking; "" without one.
    std::string Current() const;

    ThtlBokStatesBox StatesBox;
    TvqeFilterEdit FilterEdit;
    ThtlBookingsGrid& BookingsGrid;

protected:
    void DoParamsChanged() override;
    // The cursor booking's "توليد الاستحقاقات" and "بيع للحجز", as the user's rights allow.
    void DoBuildLinks() override;
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};
