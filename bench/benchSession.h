#pragma once

// The log-in of the firm-database benchmarks (header only): a firm database
// with its first administrator, and one session of the client on it, kept
// for the whole run.

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/db/kvcSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchSession {

// Set in the environment of this program run again only to make its firm
// (see MakeFirmApart).
inline constexpr const char* kMakeFirmOnly = "KV_BENCH_MAKE_FIRM_ONLY";

// Whether this run of the program is the one that only makes the firm: its
// main then makes it and returns.
inline bool MakingFirmOnly() {
    return std::getenv(kMakeFirmOnly) != nullptr;
}

// Make makes the firm, in a run of this program of its own (with
// kMakeFirmOnly set), so that the schema projects it parses, texts held for
// the process's life (some 22 MB), stay out of the process that times the
// reports and whose peak is measured: that one opens a firm made before, as
// a user's client does, in the firm's dialect (benchFirm::UseFirmDialect).
// KV_BENCH_FIRM_IN_PROCESS=1 makes it in this process.
inline void MakeFirmApart(const std::function<void()>& Make) {
    const char* inProcess = std::getenv("KV_BENCH_FIRM_IN_PROCESS");
    if (MakingFirmOnly() || (inProcess != nullptr && std::string(inProcess) == "1")) {
        Make();
        return;
    }
    benchFirm::UseFirmDialect();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ::setenv(kMakeFirmOnly, "1", 1);
    try {
        benchPostgre::Run({self});
    } catch (...) {
        ::unsetenv(kMakeFirmOnly);
        throw;
    }
    ::unsetenv(kMakeFirmOnly);
}

// A new firm database Database (see benchFirm::CreateFirmDatabase) whose
// first administrator is UserName with Password; its connection string.
inline std::string CreateFirmWithAdministrator(const std::string& Database, const std::string& UserName,
                                               const std::string& Password) {
    const std::string firm = benchFirm::CreateFirmDatabase(Database);
    std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(Database);
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    (void)vqeSessions::CreateFirstAdministrator(*transaction, UserName, Password);
    return firm;
}

// The same, then filled by Statements, each run by psql in its own
// transaction, in order; its connection string.
inline std::string CreateFilledFirm(const std::string& Database, const std::string& UserName,
                                    const std::string& Password, const std::vector<std::string>& Statements) {
    const std::string firm = CreateFirmWithAdministrator(Database, UserName, Password);
    for (const std::string& sql : Statements)
        benchPostgre::Psql(firm, {"-c", sql});
    return firm;
}

// A session logged in to Database as UserName; a refused log-in throws, naming
// the user, so a benchmark never measures a session that is not there.
inline std::unique_ptr<TvqeSession> LogIn(const std::string& Database, const std::string& UserName,
                                          const std::string& Password) {
    auto session = rtl::New<TvqeSession>();
    if (!session->Connect(benchFirm::LogInParams(Database, UserName, Password)))
        throw std::runtime_error("Cannot log in as " + UserName);
    return session;
}

// The same with the module agent TAgent registered under AgentName first;
// throws unless the session opened that agent.
template <std::derived_from<TvqeAgent> TAgent>
std::unique_ptr<TvqeSession> LogInWithAgent(const std::string& AgentName, const std::string& Database,
                                            const std::string& UserName, const std::string& Password) {
    RegisterAgents<TAgent>(AgentName);
    std::unique_ptr<TvqeSession> session = LogIn(Database, UserName, Password);
    if (session->Agents().Find<TAgent>() == nullptr)
        throw std::runtime_error("The session of " + UserName + " did not open " + AgentName);
    return session;
}

// Hands Session to the core's list of sessions, where reports and grids find
// the client's session; the list owns it from then on (main clears the list
// before it returns).
inline TvqeSession& Registered(std::unique_ptr<TvqeSession> Session) {
    TvqeSession* kept = Session.get();
    prmEngines::Core()->Sessions()->Add(std::move(Session));
    return *kept;
}

} // namespace benchSession
