#include "modules/guarantees/lightstock/smpsReports.h"

#include "framework/reports/pmrClasses.h"

namespace {

// The design filers find a report's stored design by its class name.
const TpmrReportTable smpsrpReportTable("TsmpsReport", &TpmrCustomReport::Table);
const TpmrReportTable smpsrpHeaderDetailTable("TsmpsHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable smpsrpDetailTable("TsmpsDetailReport", &TpmrCustomReport::Table);

} // namespace
