#pragma once

// The simple stock module's agent (unit smpsClasses). The module keeps no
// tables of its own: it works on the stock core's. TsmpsAgent (priority 21)
// is the module's agent of the ERP session; the library does not register
// it: the simple stock plug-in registers the one descendant the session
// makes. While it is open smpsClasses::smpsAgent() answers it.

#include "core/session/vqeSessions.h"

#include <string>

class TsmpsAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TsmpsAgent() override;
    std::string ClassName() const override { return "TsmpsAgent"; }
    static Integer Priority() { return 21; }
    static void InitSeeds(TSeedItems* vSeeds) { TvqeAgent::InitSeeds(vSeeds); }
    // The base's; this agent becomes smpsClasses::smpsAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; smpsClasses::smpsAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
};

namespace smpsClasses {
// The agent of the open session; nullptr while none is open.
TsmpsAgent* smpsAgent();
} // namespace smpsClasses
