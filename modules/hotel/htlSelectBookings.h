#pragma once

// The bookings picker (unit htlSelectBookings, "اختيار حجز"): the bookings of
// the caller's filters (ThtlBookingsGrid's) above a filter edit whose text
// ("Text") narrows them by code, group code, guest's or account's name.
// Return or a double click closes it with the cursor row, Escape without;
// the list's moves reach the list while the focus stays in the edit.

#include "modules/hotel/htlDBCtrls.h"
#include "modules/hotel/htlGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>

class ThtlSelectBookingsForm : public ThtlForm {
    std::unique_ptr<ThtlBookingsGrid> FBookingsGrid;

public:
    ThtlSelectBookingsForm();
    ~ThtlSelectBookingsForm() override;
    std::string ClassName() const override { return "ThtlSelectBookingsForm"; }

    // Keeps the filters, shows their "Text" in the filter edit and reloads.
    void Load(const TManagedParams& vParams);
    // The filters with the edit's text as "Text", the list's first page again.
    void Reload();
    // The cursor row's booking UID; "" without one.
    std::string Chosen() const;

    ThtlBookingsGrid& BookingsGrid;
    TvqeFilterEdit FilterEdit;

    // Return and Escape close the picker, the list's moves reach the list.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoShow() override;

private:
    TManagedParams FParams;
};

namespace htlSelectBookings {

// The picker on vParams, modal: the chosen booking's UID, "" when cancelled
// or when the list is empty.
std::string DoSelectBooking(const TManagedParams& vParams);

} // namespace htlSelectBookings
