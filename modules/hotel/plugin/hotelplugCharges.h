#pragma once

// What a live booking is charged with, in the hotel menu and as links of the
// bookings screen: "توليد الاستحقاقات" (seed "htlCreateDues") writes its
// nightly dues of its booking class's element (htlCreateDues), and "بيع
// للحجز" (seed "htlCreateSales") sells it an element on a bill of its
// reception kind's sale kind (htlCreateSales). Each seed is a right of its
// own; the sale's seed carries the rights to change the bill's date,
// currency, rate and price ("BtmDate", "BtmCur", "BtmEqu", "BtmPrice").
// "خدمة للحجز" (seed "htlDueService") adds a service entry to it,
// "تعديل استحقاق" (seed "htlEditDueService") edits or cancels one of its
// service or due entries, picked among its live ones, and "بيع مباشر
// للنزيل" (seed "htlDueSale") sells to its guest with a discount
// (htlCreateDueService); the edit's seed carries the rights on what an
// entry writes and "CancelDues", the direct sale's the bill fields' rights.
// From the menu the booking is picked first among the live ones. Main
// thread only.

#include "platform/rtl/rtlTypes.h"

#include <string>

class TSeedItems;

namespace hotelplugCharges {

inline constexpr const char* DuesSeed = "htlCreateDues";
inline constexpr const char* SalesSeed = "htlCreateSales";
inline constexpr const char* ServiceSeed = "htlDueService";
inline constexpr const char* EditServiceSeed = "htlEditDueService";
inline constexpr const char* DueSaleSeed = "htlDueSale";

// Whether the logged-in user may run the seed.
bool IsAllowed(const char* vSeed);
// The dues form on booking vBokUID (its booking class's element); true when nights were written.
bool RunDues(const std::string& vBokUID);
// The sale form on booking vBokUID; the new bill's id, 0 when none.
Int64 RunSales(const std::string& vBokUID);
// A service added to booking vBokUID; true when saved.
bool RunService(const std::string& vBokUID);
// One of booking vBokUID's live service or due entries picked and edited; true when saved.
bool RunEditService(const std::string& vBokUID);
// A sale with discount to booking vBokUID's guest; the bill's id, 0 when none.
Int64 RunDueSale(const std::string& vBokUID);
// Lists the five entries under vMenu, once.
void RegisterSeeds(TSeedItems* vSeeds, const char* vMenu);

} // namespace hotelplugCharges
