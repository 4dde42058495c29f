#pragma once

// The log-in of the firm-database benchmarks (header only): one session of the
// client on a benchmark's firm database, kept for the whole run.

#include "core/session/vqeSessions.h"

#include "bench/benchFirm.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace benchSession {

// A session logged in to Database as UserName; a refused log-in throws, naming
// the user, so a benchmark never measures a session that is not there.
inline std::unique_ptr<TvqeSession> LogIn(const std::string& Database, const std::string& UserName,
                                          const std::string& Password) {
    auto session = rtl::New<TvqeSession>();
    if (!session->Connect(benchFirm::LogInParams(Database, UserName, Password)))
        throw std::runtime_error("Cannot log in as " + UserName);
    return session;
}

} // namespace benchSession
