#pragma once

// The data-sync benchmarks' agent and log-in (header only): the firm's
// administrator logged in once with the accounting and stock agents and a
// data-sync agent of the benchmark's own.

#include "modules/datasync/records/dasClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "bench/benchSession.h"

#include <string>

namespace benchDataSync {

class TBenchDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TBenchDasAgent"; }
};

// The session of vAdmin on vDatabase, kept for the whole run.
inline TvqeSession& LogInWithStock(const char* vDatabase, const char* vAdmin, const char* vPassword) {
    RegisterAgents<TAccAgent>("TAccAgent");
    RegisterAgents<TstcAgent>("TstcAgent");
    return benchSession::Registered(
        benchSession::LogInWithAgent<TBenchDasAgent>("TBenchDasAgent", vDatabase, vAdmin, vPassword));
}

} // namespace benchDataSync
