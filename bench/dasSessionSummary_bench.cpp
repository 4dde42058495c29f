// Links: syncplugunits
// The own points' session summary opened after an import ("ShowEmpty"): its
// LoadSessions over 2,000 import sessions and 200,000 staged POS bills (one
// grouped count of the bills per session, joined to the sessions, newest
// first, every row into the sessions' grid, then the newest session's
// amounts and bills shown), beside psql running the same statement, in one
// run. Before timing, the grid's rows and counts are compared with psql's;
// the ratio at the end is psql's time over the screen's (above 1: the
// screen is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/dasSessionSummary_bench.sh
// starts a cluster and runs this.

#include "modules/datasync/plugin/VqposSessionSummary.h"

#include "modules/datasync/records/dasClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchDataSync.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_das_sessions";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kPoints = 20;
constexpr Integer kSessions = 2000;
constexpr Integer kBills = 200000;

using benchDataSync::TBenchDasAgent;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposParent\") select p, 'فرع رقم ' || p, 0 "
            "from generate_series(1, " + std::to_string(kPoints) + ") p");
        run("insert into \"VqposSessions\" (\"CpssID\", \"CpssCreateDate\") select s, timestamp '2026-01-01 03:00' + "
            "s * interval '4 hours' from generate_series(1, " + std::to_string(kSessions) + ") s");
        // Bill n of session n % 2000 + 1 (every tenth session has none), point n % 20 + 1.
        run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", \"CpblTotal\", "
            "\"CpblDiscount\", \"CpblCash\", \"CpblDebt\", \"CpblBank\", \"CpblPaid\", \"CpblSession\") select n % " +
            std::to_string(kPoints) + " + 1, n, n % " + std::to_string(kPoints) +
            " + 1, case when n % 7 = 0 then 2 else 1 end, (n % 997 + 1) * 1.0125, (n % 13) * 0.0125, (n % 997 + 1) * "
            "0.5, (n % 997 + 1) * 0.5125 - (n % 13) * 0.0125, 0, (n % 997 + 1) * 0.5, case when (n % " +
            std::to_string(kSessions) + ") % 10 = 9 then (n % " + std::to_string(kSessions) + ") else n % " +
            std::to_string(kSessions) + " + 1 end from generate_series(1, " + std::to_string(kBills) + ") n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TVqposSessionSummaryForm& Form() {
    static TVqposSessionSummaryForm* form = [] {
        Fill();
        tkForms::EnsureApplication();
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchDasAgent>("TBenchDasAgent", kDatabase, kAdmin, kPassword));
        static std::unique_ptr<TVqposSessionSummaryForm> owned = std::make_unique<TVqposSessionSummaryForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("ShowEmpty", TValue::From(true));
        owned->UpdateParams(params);
        return owned.get();
    }();
    return *form;
}

void Compared() {
    static const bool compared = [] {
        TVqposSessionSummaryForm& form = Form();
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase),
            "select count(*), sum(coalesce(\"Count\", 0)), max(\"CpssID\") from (" +
                VqposSessionSummary::SessionsSQL(true) + ") s",
            {"-F", "\n"});
        Int64 bills = 0;
        for (Integer row = 0; row < form.vqeSessionGrid.RowCount(); ++row) {
            form.vqeSessionGrid.SetActiveRow(row);
            bills += form.vqeSessionGrid.ShsCountCol->AsInteger();
        }
        const std::string ours = std::to_string(form.vqeSessionGrid.RowCount()) + " " + std::to_string(bills) + " " +
                                 std::to_string(form.vqeSession());
        const std::string theirs = peer.size() == 3 ? peer[0] + " " + peer[1] + " " + peer[2] : std::string("?");
        if (ours != theirs) throw std::runtime_error("the screen's sessions " + ours + " are not psql's " + theirs);
        std::printf("the screen and psql list the same sessions, bills and newest session: %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_ScreenLoadSessions(benchmark::State& State) {
    Compared();
    TVqposSessionSummaryForm& form = Form();
    for (auto _ : State) {
        form.LoadSessions();
        benchmark::DoNotOptimize(form.vqeSessionGrid.RowCount());
    }
    State.SetItemsProcessed(State.iterations() * kSessions);
}

void BM_PsqlSessionsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const std::string sql = VqposSessionSummary::SessionsSQL(true);
    for (auto _ : State)
        benchmark::DoNotOptimize(benchPostgre::PsqlText(firm, sql).size());
    State.SetItemsProcessed(State.iterations() * kSessions);
}

BENCHMARK(BM_ScreenLoadSessions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlSessionsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "dasSessionSummary_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ScreenLoadSessions/iterations:5/real_time", "BM_PsqlSessionsSelect/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
