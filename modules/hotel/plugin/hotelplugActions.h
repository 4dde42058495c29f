#pragma once

// The booking actions in the hotel menu: one entry per action kind
// ("htlBokRegister", "htlBokCheckIn" ... "htlBokCnacel"), each a right of
// its own. Registering opens the booking actions dialog for a new booking
// of the firm's first reception kind; every other action first asks for the
// booking among those whose state suits it, then opens the dialog on it.
// Main thread only.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TSeedItems;

namespace hotelplugActions {

// The states a booking of the kind may be picked in ("{100}" for the
// check-out), as an array text.
std::string PickStates(const std::string& vKind);
// The action vKind as its entry runs it; true when it wrote the action.
bool RunAction(const std::string& vKind);
// Lists the entries under vMenu, once.
void RegisterSeeds(TSeedItems* vSeeds, const char* vMenu);

} // namespace hotelplugActions
