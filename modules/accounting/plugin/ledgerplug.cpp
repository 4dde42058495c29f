// The accounting plug-in: what it adds to the program when it is loaded, in
// one list. The accounting library registers no agent; this unit registers
// its descendant, so that the session makes it after log-in and its
// class-level seeds (the document-kind categories, the library's seed steps,
// the voucher screens) reach the client's menu. The plug-ins that build on
// the accounting agent derive from it and register none of their own.

#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaPayAudis.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/vqaVouAudis.h"

#include "modules/accounting/forms/vqaDBForms.h"

#include "modules/accounting/reports/vqaReportsActivities.h"

#include "core/session/vqeSessions.h"

namespace {

struct TLedgerplugRegistrar {
    TLedgerplugRegistrar() {
        // ---- Accounting library: the accounting agent (priority 20) ----
        // Registered under the library's class name, so that a program that
        // registers the plain agent as well keeps only one of them.
        RegisterAgents<TGuiAccAgent>("TAccAgent");
        // ---- end of the accounting agent ----
        // ---- the property pages of the accounting document kinds ----
        vqaMunProps::Register();
        // ---- the statement of account's sections: the processes, the
        // activities and the CRM entries, in that order ----
        vqaReports::RegisterAccEntireProviders();
        // ---- the audit logs the voucher and payment screens' links open ----
        vqaDBForms::ShowVouAuditsEntry() = vqaVouAudis::DoShowVouAudits;
        vqaDBForms::ShowPayAuditsEntry() = vqaPayAudis::DoShowPayAudits;
    }
} ledgerplugRegistrar;

} // namespace
