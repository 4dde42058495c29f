// The administration plug-in: what it adds to the program when it is loaded,
// in one list.

#include "core/admin/plugin/repAdminForms.h"
#include "core/admin/plugin/repAudits.h"
#include "core/admin/plugin/vqdbaSeeds.h"

#include "core/users/vqClasses.h"

namespace {

struct TAdminplugRegistrar {
    TAdminplugRegistrar() {
        // ---- Audit report form ----
        vqClasses::RegisterReportForm<TrepAuditsForm>("repAudits");
        // ---- end of audit report form ----

        // ---- Administration report forms ----
        repAdminForms::RegisterForms();
        // ---- end of administration report forms ----

        // ---- Administration agent: the "General" menu and the database actions ----
        RegisterAgents<TvqdbaAgent>("TvqdbaAgent");
        // ---- end of administration agent ----
    }
} registrar;

} // namespace
