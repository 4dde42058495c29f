#pragma once

// What a live booking is charged with, in the hotel menu and as links of the
// bookings screen: "توليد الاستحقاقات" (seed "htlCreateDues") writes its
// nightly dues of its booking class's element (htlCreateDues), and "بيع
// للحجز" (seed "htlCreateSales") sells it an element on a bill of its
// reception kind's sale kind (htlCreateSales). Each seed is a right of its
// own; the sale's seed carries the rights to change the bill's date,
// currency, rate and price ("BtmDate", "BtmCur", "BtmEqu", "BtmPrice").
// From the menu the booking is picked first among the live ones. Main
// thread only.

#include "platform/rtl/rtlTypes.h"

#include <string>

class TSeedItems;

namespace hotelplugCharges {

inline constexpr const char* DuesSeed = "htlCreateDues";
inline constexpr const char* SalesSeed = "htlCreateSales";

// Whether the logged-in user may run the seed.
bool IsAllowed(const char* vSeed);
// The dues form on booking vBokUID (its booking class's element); true when nights were written.
bool RunDues(const std::string& vBokUID);
// The sale form on booking vBokUID; the new bill's id, 0 when none.
Int64 RunSales(const std::string& vBokUID);
// Lists the two entries under vMenu, once.
void RegisterSeeds(TSeedItems* vSeeds, const char* vMenu);

} // namespace hotelplugCharges
