// A plug-in of the data-sync tests (built beside them, never in the
// program's plug-ins folder): when the engine loads it, it registers a
// data-sync agent as the data-sync screens' plug-in does.

#include "modules/datasync/records/dasClasses.h"

namespace {

class TdasPluginAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TdasPluginAgent"; }
};

struct TdasTestPluginRegistrar {
    TdasTestPluginRegistrar() { RegisterAgents<TdasPluginAgent>("TdasPluginAgent"); }
} dasTestPluginRegistrar;

} // namespace
