// The trips plug-in: what it adds to the program when it is loaded. The
// trips library registers its kinds itself but not its agent; this unit
// registers the one descendant the session makes after log-in, whose seeds
// are the trips menu and screens (trsSeeds), the trips kinds' settings pages
// and the reports' parameter forms.

#include "modules/trips/plugin/tripplugMunProps.h"
#include "modules/trips/plugin/trsSeeds.h"

#include "modules/trips/trsClasses.h"

#include "core/session/vqeSessions.h"

namespace {

// The trips agent as the client's session makes it.
class TtripplugAgent : public TtrsAgent {
public:
    using TtrsAgent::TtrsAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        TtrsAgent::InitSeeds(vSeeds);
        trsSeeds::RegisterSeeds(vSeeds);
    }
};

struct TtripplugRegistrar {
    TtripplugRegistrar() {
        RegisterAgents<TtripplugAgent>("TtrsAgent");
        // The trips kinds' settings pages (their accounts).
        tripplugMunProps::Register();
        trsSeeds::RegisterReportForms();
    }
} tripplugRegistrar;

} // namespace
