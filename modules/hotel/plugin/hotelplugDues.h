#pragma once

// The guests' dues screen ("استحقاقات النزلاء", seed "htlGuestDues", in the
// hotel menu): a booking picked among those of the state chosen (all by
// default) by its code or guest; "الاستحقاق" opens the booking's guest dues
// dialog, whose OK bills the ticked nights. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace hotelplugDues {

inline constexpr std::string_view Caption = "استحقاقات النزلاء";
inline constexpr const char* SeedName = "htlGuestDues";

} // namespace hotelplugDues

// The bookings of one state (every state for 0).
class ThotelplugBookingsEdit : public ThtlBookingsEdit {
public:
    std::string ClassName() const override { return "ThotelplugBookingsEdit"; }
    Integer State = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class ThotelplugDuesForm : public ThtlForm {
public:
    ThotelplugDuesForm();
    ~ThotelplugDuesForm() override;
    std::string ClassName() const override { return "ThotelplugDuesForm"; }

    // The picked booking's guest dues dialog; true when it saved a due
    // document. A message and false without a booking.
    bool ShowDues();

    ThtlBokStatesBox StatesBox;
    ThotelplugBookingsEdit BookingsEdit;

protected:
    // The right "CancelDues" of the screen's seed, which the guest dues
    // dialog's cancelling link asks for.
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

public:
    TButton DuesBtn;
    TButton CloseBtn;
};
