#pragma once

// The order reports in the client: the orders menu's reports group
// ("تقارير" under "الطلبيات") with the orders list and the order lines, each
// opened with the order reports' filters form, and the printed order every
// order kind runs by name from its screen's Print and Preview
// ("repOrdPrint", internal). While the firm has stored no design of its
// own, each report takes the design shipped beside the program
// (resource/designs/<report>.rtl or .ltr, by the client's reading
// direction), so that a new firm gets output. Listed once in
// orderplugReports.cpp.

class TSeedItems;

namespace orderplugReports {

inline constexpr const char* ReportsMenu = "OrdReports";
inline constexpr const char* PrintSeed = "repOrdPrint";

// The reports group, its entries and the print, each added when vSeeds
// holds no seed of its name.
void RegisterSeeds(TSeedItems* vSeeds);
// The filters form under every report's name of the group (once).
void RegisterReportForms();

} // namespace orderplugReports
