/*
 * Gives the simple stock reports a common base and two variants that differ from it only in class
 * name and report mode. The returned class names are also the keys of the report tables in
 * smpsReports.cpp, so the two places have to change together.
 */
#pragma once

// The simple stock reports' bases (unit smpsReports).

#include "modules/accounting/reports/vqaReports.h"

#include <string>

class TsmpsReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "TsmpsReport"; }
};

class TsmpsHeaderDetailReport : public TsmpsReport {
public:
    using TsmpsReport::TsmpsReport;
    std::string ClassName() const override { return "TsmpsHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class TsmpsDetailReport : public TsmpsReport {
public:
    using TsmpsReport::TsmpsReport;
    std::string ClassName() const override { return "TsmpsDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};
