// The salaries plug-in: what it adds to the program when it is loaded. The
// salaries library registers its kinds itself but not its agent; this unit
// registers the one descendant the session makes after log-in, whose seeds
// are the salaries menu and screens (salSeeds), and the personal-incidents
// kind the personnel screens write.

#include "modules/salaries/plugin/salSeeds.h"
#include "modules/salaries/plugin/salaryplugReports.h"

#include "modules/salaries/salClasses.h"

#include "core/session/vqeSessions.h"

namespace {

// The salaries agent as the client's session makes it.
class TsalaryplugAgent : public TsalAgent {
public:
    using TsalAgent::TsalAgent;
    std::string ClassName() const override { return "TsalaryplugAgent"; }
    static void InitSeeds(TSeedItems* vSeeds) {
        TsalAgent::InitSeeds(vSeeds);
        salSeeds::RegisterSeeds(vSeeds);
    }
};

struct TsalaryplugRegistrar {
    TsalaryplugRegistrar() {
        RegisterAgents<TsalaryplugAgent>("TsalAgent");
        salClasses::RegisterPrsnIncidents();
        salaryplugReports::RegisterForms();
    }
} salaryplugRegistrar;

} // namespace
