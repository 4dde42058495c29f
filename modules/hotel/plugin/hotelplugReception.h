#pragma once

// The reception screen ("الاستقبال", seed "htlReception", in the hotel
// menu): the room plan of the first reception kind the user may use, a
// month from yesterday, searched by the filter edit's text (guests' names
// and booking codes). Its side links move the plan a screen back or on,
// switch between months and weeks, register a booking on the selected room,
// show the room classes' occupancy or the finished bookings too, and open
// the selected room's state and class menus. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace hotelplugReception {

inline constexpr std::string_view Caption = "الاستقبال";
inline constexpr const char* SeedName = "htlReception";

} // namespace hotelplugReception

class ThotelplugReceptionForm : public ThtlForm {
    std::unique_ptr<TvqeReceptionManager> FPlan;

public:
    ThotelplugReceptionForm();
    ~ThotelplugReceptionForm() override;
    std::string ClassName() const override { return "ThotelplugReceptionForm"; }

    // The plan again with the screen's choices.
    void Reload();
    // The booking actions' "Register" on the selected room; false without one.
    bool RegisterClick();
    bool ShowRomClasses = false;
    bool ShowDone = false;

    TvqeFilterEdit FilterEdit;
    TvqeReceptionManager& Plan;

    // The rights "ChangeRomState" and "ChangeRomClass" beside the screen's own.
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    void DoStartUp() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};
