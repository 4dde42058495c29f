#pragma once

// What the trips plug-in adds to the program, in one list: the trips menu
// "الرحلات" with the trips kinds' screen (administrators), the day's bus
// activation, the tables (bus types, trip dealers, route prices, drivers and
// buses), and the screens the trips kinds open under their own names
// (the trip order and the expense payment), and the reports group with the
// four trips reports.

class TSeedItems;

namespace trsSeeds {

inline constexpr const char* TripsMenu = "TrsMenu";
inline constexpr const char* KindsSeed = "trsKinds";
inline constexpr const char* ReportsMenu = "TrsReports";

// Each seed added when vSeeds holds none of its name (the trips agent's
// seeds, run again when the client starts again in the same process).
void RegisterSeeds(TSeedItems* vSeeds);
// The trips reports' parameter forms, each registered once.
void RegisterReportForms();

} // namespace trsSeeds
