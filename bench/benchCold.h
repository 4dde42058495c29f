#pragma once

// Cold runs of the benchmarks that stand beside psql (header only). With
// KV_BENCH_COLD set (and not "0"), FirstRuns runs our side once on a server
// just restarted, then psql once after another restart, before the warm runs
// begin, and prints both times and their ratio:
//
//   cold runs of the ledger: ours 1204 ms, psql 512 ms (0.43x); each after a restart, the page cache dropped
//
// KV_BENCH_COLD=N (a number above 1) makes that N rounds, a line each, and a
// last line with each side's median, spread and the ratio of the medians:
//
//   cold runs of the ledger, median of 5: ours 1190 ms (spread 2.1 %), psql 505 ms (spread 1.4 %) (0.42x)
//
// A restart is the cluster's server stopped and started again (pg_ctl
// restart of its data folder, run as the folder's owner): its shared buffers
// and every backend's caches start empty. When the process may (as root) it
// also drops the kernel's page cache (/proc/sys/vm/drop_caches, machine-wide),
// so that the first reads come from the disk; the line says whether it did.
// The benchmark's logged-in session gets a new server session after each
// restart, as the client's reconnect gives it (the connection reset, the
// session's channels and log-in set again): only the work itself is timed.
// bench/coldRuns.sh runs the benchmarks of the paths users wait for this way.

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "bench/benchPostgre.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchCold {

inline bool Enabled() {
    const char* value = std::getenv("KV_BENCH_COLD");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// How many cold rounds KV_BENCH_COLD asks for: its number when it is one
// above 1, else 1 (when Enabled).
inline int Rounds() {
    const char* value = std::getenv("KV_BENCH_COLD");
    if (value == nullptr) return 1;
    char* end = nullptr;
    const long rounds = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && rounds > 1 && rounds <= 100 ? static_cast<int>(rounds) : 1;
}

// The first session of the core's list (where the client's screens and
// reports find it); nullptr when none.
inline TvqeSession* CoreSession() {
    if (TprmSessions* sessions = prmEngines::Core()->Sessions())
        for (Integer i = 0; i < sessions->Count(); ++i)
            if (auto* session = dynamic_cast<TvqeSession*>(sessions->Items(i))) return session;
    return nullptr;
}

// Restarts the cluster's server and drops the page cache when it may.
// Whether the cache was dropped.
inline bool RestartServer() {
    const std::string data = benchPostgre::PsqlFirstLine(benchPostgre::ClusterInfo(), "show data_directory");
    const std::string psql = benchPostgre::PsqlProgram();
    const std::string::size_type slash = psql.rfind('/');
    const std::string pgctl = slash == std::string::npos ? "pg_ctl" : psql.substr(0, slash + 1) + "pg_ctl";
    std::vector<std::string> args;
    struct stat owner {};
    if (::geteuid() == 0 && ::stat(data.c_str(), &owner) == 0 && owner.st_uid != 0)
        // The server refuses to run as root: it runs as its folder's owner.
        args = {"setpriv", "--reuid=" + std::to_string(owner.st_uid), "--regid=" + std::to_string(owner.st_gid),
                "--clear-groups", "--"};
    const std::string log = data + "/../server.log";
    for (const std::string& arg : {pgctl, std::string("-D"), data, std::string("-l"), log, std::string("-w"),
                                   std::string("-m"), std::string("fast"), std::string("restart")})
        args.push_back(arg);
    benchPostgre::Run(args);
    ::sync();
    bool dropped = false;
    {
        std::ofstream caches("/proc/sys/vm/drop_caches");
        if (caches) {
            caches << "3\n";
            caches.flush();
            dropped = static_cast<bool>(caches);
        }
    }
    return dropped;
}

// RestartServer, then vSession (when given) gets a new server session.
inline bool Restart(TvqeSession* vSession) {
    const bool dropped = RestartServer();
    if (vSession != nullptr)
        if (TkvcSQLConnection* connection = vSession->DB()) {
            connection->RecoverConnection();
            vSession->Reconnected();
        }
    return dropped;
}

// Milliseconds vRun takes.
inline double TimeOf(const std::function<void()>& vRun) {
    const auto start = std::chrono::steady_clock::now();
    vRun();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median of vTimes (not empty) and their coefficient of variation in %.
inline void MedianAndSpread(std::vector<double> vTimes, double& vMedian, double& vSpread) {
    std::sort(vTimes.begin(), vTimes.end());
    const size_t middle = vTimes.size() / 2;
    vMedian = vTimes.size() % 2 != 0 ? vTimes[middle] : (vTimes[middle - 1] + vTimes[middle]) / 2;
    double mean = 0;
    for (const double time : vTimes)
        mean += time;
    mean /= static_cast<double>(vTimes.size());
    double variance = 0;
    for (const double time : vTimes)
        variance += (time - mean) * (time - mean);
    variance = vTimes.size() > 1 ? variance / static_cast<double>(vTimes.size() - 1) : 0;
    vSpread = mean > 0 ? 100 * std::sqrt(variance) / mean : 0;
}

// When Enabled: vOurs, then vPeer, once each, each first after a restart,
// printed as above (vName names the path); vBetween (untimed, when given)
// runs after vOurs, before the second restart (a writer's rows cleared), and
// after vPeer when another round follows. Rounds() such rounds, then their
// medians when more than one. Nothing otherwise.
// vRestart restarts the server and makes the benchmark's connections usable
// again (untimed), answering whether the page cache was dropped.
inline void FirstRuns(const std::string& vName, const std::function<bool()>& vRestart,
                      const std::function<void()>& vOurs, const std::function<void()>& vPeer,
                      const std::function<void()>& vBetween = {}) {
    if (!Enabled()) return;
    const int rounds = Rounds();
    std::vector<double> oursTimes;
    std::vector<double> peerTimes;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0 && vBetween) vBetween();
        bool dropped = vRestart();
        const double ours = TimeOf(vOurs);
        if (vBetween) vBetween();
        dropped = vRestart() && dropped;
        const double peer = TimeOf(vPeer);
        std::printf("cold runs of %s: ours %.0f ms, psql %.0f ms (%.2fx); each after a restart, %s\n", vName.c_str(),
                    ours, peer, peer / ours,
                    dropped ? "the page cache dropped" : "the page cache kept (not allowed here)");
        std::fflush(stdout);
        oursTimes.push_back(ours);
        peerTimes.push_back(peer);
    }
    if (rounds == 1) return;
    double ours = 0, oursSpread = 0, peer = 0, peerSpread = 0;
    MedianAndSpread(oursTimes, ours, oursSpread);
    MedianAndSpread(peerTimes, peer, peerSpread);
    std::printf("cold runs of %s, median of %d: ours %.0f ms (spread %.1f %%), psql %.0f ms (spread %.1f %%) "
                "(%.2fx)\n",
                vName.c_str(), rounds, ours, oursSpread, peer, peerSpread, peer / ours);
    std::fflush(stdout);
}

// The same for a benchmark with a logged-in session: each restart gives
// vSession (when given) a new server session.
inline void FirstRuns(const std::string& vName, TvqeSession* vSession, const std::function<void()>& vOurs,
                      const std::function<void()>& vPeer, const std::function<void()>& vBetween = {}) {
    FirstRuns(
        vName, [vSession] { return Restart(vSession); }, vOurs, vPeer, vBetween);
}

// With KV_BENCH_COLD, after both sides posted one document and stored the
// same rows: FirstRuns of the form's post and of psql's script, each post of
// a document typed before its restart (typing is not timed in the warm runs
// either; the form posted last browses that document). Nothing otherwise.
inline void FormPosts(const std::string& vName, const benchPostgre::TFormPost& vForm) {
    if (!Enabled()) return;
    benchPostgre::ComparePosts(vForm);
    const benchPostgre::TScriptFile script(vForm.Script());
    const std::string firm = benchPostgre::DatabaseInfo(vForm.Database);
    bool typed = false;
    const auto typeNew = [&vForm, &typed] {
        if (!typed) vForm.NewDocument();
        typed = true;
    };
    typeNew();
    FirstRuns(
        vName, CoreSession(),
        [&vForm, &typed] {
            typed = false;
            if (vForm.Post() == 0) throw std::runtime_error("the form posted nothing");
        },
        [&script, &firm] { benchPostgre::Psql(firm, {"-f", script.Path()}); }, typeNew);
}

} // namespace benchCold
