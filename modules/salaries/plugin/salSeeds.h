#pragma once

// What the salaries plug-in adds to the program, in one list: the salaries
// menu "الرواتب" with the salaries kinds' screen (administrators), the
// payroll screen its payroll kinds open under their own names, the
// attendance clocks' card and the two clock runs: collecting the punches of
// every clock, and sending the employees to the clocks; and the reports'
// group "تقارير الرواتب" (salaryplugReports).

class TSeedItems;

namespace salSeeds {

inline constexpr const char* SalariesMenu = "SalMenu";

// Each seed added when vSeeds holds none of its name (the salaries agent's
// seeds, run again when the client starts again in the same process).
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace salSeeds
