#pragma once

// The log-in of the stock benchmarks (header only): the administrator's
// session with the stock agent and, beside it, the accounting agent the stock
// reports read.

#include "modules/accounting/vqaClasses.h"
#include "modules/stock/stcClasses.h"

#include "bench/benchSession.h"

#include <string>

namespace benchStock {

// The session, handed to the core's list of sessions where reports find it.
inline TvqeSession& StockSession(const std::string& Database, const std::string& UserName,
                                 const std::string& Password) {
    RegisterAgents<TAccAgent>("TAccAgent");
    return benchSession::Registered(benchSession::LogInWithAgent<TstcAgent>("TstcAgent", Database, UserName, Password));
}

} // namespace benchStock
