#pragma once

// The hotel reports in the hotel menu ("تقارير" under "الفنادق"): the booking
// states, entries, account entries and movement, each opened with its
// parameters' form and, while the firm has stored no design of its own, the
// design shipped beside the program (resource/designs/<report>.rtl or .ltr,
// by the client's reading direction), so that a new firm gets output.

#include "modules/hotel/htlDBCtrls.h"

#include "framework/engines/prmEnginesSeeds.h"

#include <string>

class TSeedItems;

namespace hotelplugReports {

inline constexpr const char* ReportsMenu = "htlReports";

// The reports' seeds under vParent.
void RegisterSeeds(TSeedItems* vSeeds, const char* vParent);
// Each report's parameters' form.
void RegisterForms();

} // namespace hotelplugReports

// The hotel reports' parameters' form: the accounting one's rows and filters.
class ThotelplugReportForm : public ThtlReportForm {
public:
    ThotelplugReportForm();
    std::string ClassName() const override { return "ThotelplugReportForm"; }

protected:
    std::string SupportLangSource() override { return "Hotels"; }
};
