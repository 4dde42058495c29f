#pragma once

// The stock reports in the client: the bill print every bill kind runs by
// name ("repBilPrint", internal), and the stock menu's reports group with
// one entry per stock report, each opening its parameter form (the stock
// reports' filters: accounts, documents, dates, warehouses, materials ...)
// from which the report browses, previews and prints. Listed once in
// stockplugReports.cpp.

#include "core/screens/vqeReportForm.h"

#include <string>

class TSeedItems;

namespace stockplugReports {

// The seed the bill kinds' Print and Preview run ("ReportName" of every bill kind).
inline constexpr const char* BillPrintSeed = "repBilPrint";

// The bill print and the reports group's entries, each added when vSeeds
// holds no seed of its name.
void RegisterSeeds(TSeedItems* vSeeds);
// The parameter form under every report's name of the group (once).
void RegisterReportForms();

} // namespace stockplugReports

// The parameter form of a stock report: its filters grid, then the
// browse, preview, print and design buttons of every report form.
class TstockplugReportForm : public TvqeReportForm {
public:
    TstockplugReportForm();
    std::string ClassName() const override { return "TstockplugReportForm"; }

protected:
    std::string SupportLangSource() override { return "Stocks"; }
    // What the form runs takes the report's shipped design while the firm has
    // stored none, as its seed's own run does.
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
