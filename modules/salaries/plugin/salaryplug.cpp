// The salaries plug-in: what it adds to the program when it is loaded. The
// salaries library registers its kinds itself but not its agent; this unit
// registers the one descendant the session makes after log-in, whose seeds
// are the salaries menu and screens (salSeeds), and the personal-incidents
// kind the personnel screens write.

#include "modules/salaries/plugin/salSeeds.h"
#include "modules/salaries/plugin/salaryplugReports.h"

#include "modules/salaries/salClasses.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"

#include <vector>

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in with their settings empty, named in the client's language: the
// payroll, so that its screen is on the menu from the first day. The firm
// keeps (Registry "Salaries", 0, "FirstKinds") the version of this list it
// was given.
const std::vector<vqeManageMuniments::TFirstKind> cSalaryplugFirstKinds = {
    {"Payroll", 1},
};

// The salaries agent as the client's session makes it.
class TsalaryplugAgent : public TsalAgent {
public:
    using TsalAgent::TsalAgent;
    std::string ClassName() const override { return "TsalaryplugAgent"; }
    static void InitSeeds(TSeedItems* vSeeds) {
        TsalAgent::InitSeeds(vSeeds);
        salSeeds::RegisterSeeds(vSeeds);
    }
    void DoOpen(TvqeSession* vSession) override {
        TsalAgent::DoOpen(vSession);
        if (vSession == nullptr) return;
        (void)vqeManageMuniments::MakeFirstKinds(*vSession, "Salaries", cSalaryplugFirstKinds);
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
