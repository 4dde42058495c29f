// The administration plug-in: what it adds to the program when it is loaded,
// in one list.

#include "core/admin/plugin/repAdminForms.h"
#include "core/admin/plugin/repAudits.h"
#include "core/admin/plugin/UserCategoryTbl.h"
#include "core/admin/plugin/UsersCard.h"
#include "core/admin/plugin/UsersRules.h"
#include "core/admin/plugin/UsersTbl.h"
#include "core/admin/plugin/vqdbaSeeds.h"

#include "framework/controls/prmCtrlsSeeds.h"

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
        // ---- Users, user categories and rights forms ----
        // The form classes the administration seeds open.
        (void)TprmFormSeed::FormClassOf<TUsersCardForm>();
        (void)TprmFormSeed::FormClassOf<TUsersTblForm>();
        (void)TprmFormSeed::FormClassOf<TUserCategoryTblForm>();
        (void)TprmFormSeed::FormClassOf<TUsersRulesForm>();
        // ---- end of users, user categories and rights forms ----
    }
} registrar;

} // namespace
