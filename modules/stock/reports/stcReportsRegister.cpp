// What the stock reports add to the reports of other modules when the stock
// library is loaded (part of the unit stcReports), in this order: the stock
// section of the statement of account, the accounting's processes,
// activities and contacts sections of the statement (once per process,
// whichever library asks first), and the bills section of the audit report.
// The registrations last for the life of the process.
#include "modules/stock/reports/stcReportsAudits.h"
#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/accounting/reports/vqaReportsActivities.h"
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/admin/vqdbaReports.h"

namespace {

struct TstcReportsRegistrar {
    TstcReportsRegistrar() {
        vqaReports::RegisterAccEntireProvider<TstcAccEntireProvider>();
        vqaReports::RegisterAccEntireProviders();
        vqdbaReports::RegisterAuditProvider<TBilAuditsProvider>();
    }
} const stcrrRegistrar;

} // namespace
