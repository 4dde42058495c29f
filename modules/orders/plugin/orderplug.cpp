// The orders plug-in: what it adds to the program when it is loaded, in one
// list. The orders library registers its kinds, their settings pages and its
// filters itself but not its agent; this unit registers the one descendant
// the session makes after log-in (priority 200, after the accounting, stock
// and services agents). The data sync and store plug-ins derive from the
// same agent and register none of their own.

#include "modules/orders/ordClasses.h"

#include "core/session/vqeSessions.h"

namespace {

// The orders agent as the client's session makes it.
class TorderplugOrdAgent : public TordAgent {
public:
    using TordAgent::TordAgent;
};

struct TOrderplugRegistrar {
    TOrderplugRegistrar() {
        // ---- Orders library: the orders agent (priority 200) ----
        RegisterAgents<TorderplugOrdAgent>("TordAgent");
    }
} orderplugRegistrar;

} // namespace
