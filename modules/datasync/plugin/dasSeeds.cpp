// The data-sync plug-in: what it adds to the program when it is loaded. The
// data-sync library registers no agent; this unit registers its one
// descendant, which the session makes after log-in (priority 1500, after
// the accounting, stock, services and orders agents whose kinds the points
// refer to), with the menu "تبادل البيانات" of dasSeedsTable (its one list
// of seeds), and the reports' parameters' forms.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/plugin/dasReportForms.h"
#include "modules/datasync/plugin/dasSeedsTable.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"

#include <string>

namespace {

// The data-sync agent as the client's session makes it: the session's
// dasClasses::dasAgent().
class TGuidasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TGuidasAgent"; }
    static void InitSeeds(TSeedItems* vItems) {
        TdasAgent::InitSeeds(vItems);
        dasSeedsTable::InitSeeds(vItems);
    }
};

struct TdasSeedsRegistrar {
    TdasSeedsRegistrar() {
        // ---- Syncdesk: the data-sync agent (priority 1500) and its menu ----
        RegisterAgents<TGuidasAgent>("TGuidasAgent");
        // ---- The reports' parameters' forms ----
        dasReportForms::RegisterForms();
    }
} dasSeedsRegistrar;

} // namespace
