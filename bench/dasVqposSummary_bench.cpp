// Links: syncdesk
// The summary of one own-POS import session per point, over a firm database
// made from the schema projects (with the data-sync project), in one run, two
// ways:
//   - through the data-sync agent: VqposSessionSummary on the
//     administrator's session, the points' array sized by the largest point
//     id, one grouped select of the session's staged bills by point and kind,
//     each row added into its point, then the totals;
//   - psql running the same grouped select.
// 100,000 staged bills of one session over 20 points (sales, deliveries and
// returns, totals of four decimals), beside 20,000 bills of another session.
// Before timing, the agent's totals are compared with the sums psql reads;
// the ratio at the end is psql's time over the agent's (above 1: the agent is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/dasVqposSummary_bench.sh
// starts a cluster and runs this.

#include "modules/datasync/records/dasClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/rtl/rtlCurrency.h"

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

constexpr const char* kDatabase = "kv_bench_datasync";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kPoints = 20;
constexpr Integer kBills = 100000;
constexpr Int64 kSession = 1;

// The screens' agent, as the data-sync plug-in registers it.
using benchDataSync::TBenchDasAgent;

// The grouped select the agent runs, for psql.
const std::string kGroupedSelect =
    "select \"CpblPoint\" as \"Pos\", \"CpblMuniment\" as \"Muniment\", count(*) as \"Count\", "
    "sum(\"CpblTotal\") as \"Total\", round(sum(\"CpblPaid\")::numeric, 4) as \"Paid\", sum(\"CpblCash\") as \"Cash\", "
    "sum(\"CpblDebt\") as \"Debt\", sum(\"CpblBank\") as \"Bank\", sum(\"CpblDiscount\") as \"Discount\" "
    "from \"VqposBills\" left join \"VqposSessions\" on \"CpssID\" = \"CpblSession\" "
    "where \"CpblSession\" = 1 group by \"CpblPoint\", \"CpblMuniment\"";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposParent\") select p, 'فرع رقم ' || p, 0 "
            "from generate_series(1, " + std::to_string(kPoints) + ") p");
        run("insert into \"VqposSessions\" (\"CpssID\") values (1), (2)");
        // Point n % 20 + 1; every tenth a delivery, every seventh a return.
        const auto bills = [&](Int64 vSession, Integer vCount, Integer vFrom) {
            run("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", "
                "\"CpblTotal\", \"CpblDiscount\", \"CpblCash\", \"CpblDebt\", \"CpblBank\", \"CpblPaid\", "
                "\"CpblSession\") select n % " + std::to_string(kPoints) + " + 1, n, n % " + std::to_string(kPoints) +
                " + 1, case when n % 10 = 0 then 10 when n % 7 = 0 then 2 else 1 end, "
                "(n % 997 + 1) * 1.0125, (n % 13) * 0.0125, (n % 997 + 1) * 0.5, (n % 997 + 1) * 0.5125 - "
                "(n % 13) * 0.0125, 0, (n % 997 + 1) * 0.5, " + std::to_string(vSession) +
                " from generate_series(" + std::to_string(vFrom) + ", " + std::to_string(vFrom + vCount - 1) + ") n");
        };
        bills(kSession, kBills, 1);
        bills(2, 20000, kBills + 1);
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TdasAgent& Agent() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchSession::LogInWithAgent<TBenchDasAgent>("TBenchDasAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session->Agents().Find<TdasAgent>();
}

void Compared() {
    static const bool compared = [] {
        const TvqePosSummary summary = Agent().VqposSessionSummary(kSession);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase),
            "select sum(case when \"CpblMuniment\" in (1, 10) then \"CpblTotal\" - \"CpblDiscount\" else 0 "
            "end), sum(\"CpblCash\"), count(*) from \"VqposBills\" where \"CpblSession\" = 1",
            {"-F", "\n"});
        const bool same = peer.size() == 3 && summary.size() == static_cast<size_t>(kPoints) + 1 &&
                          summary[0].Sale == rtl::StrToCurr(peer[0]) && summary[0].Cash == rtl::StrToCurr(peer[1]) &&
                          std::to_string(summary[0].Count) == peer[2];
        const std::string ours = rtl::CurrToStr(summary[0].Sale) + " " + rtl::CurrToStr(summary[0].Cash) + " " +
                                 std::to_string(summary[0].Count);
        if (!same) throw std::runtime_error("the agent's totals " + ours + " are not psql's");
        std::printf("the agent and psql sum the same %d bills of %d points: %s\n", kBills, kPoints, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_AgentSessionSummary(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        const TvqePosSummary summary = Agent().VqposSessionSummary(kSession);
        benchmark::DoNotOptimize(summary.data());
    }
    State.SetItemsProcessed(State.iterations() * kBills);
}

void BM_PsqlGroupedSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchmark::DoNotOptimize(benchPostgre::PsqlText(firm, kGroupedSelect).size());
    State.SetItemsProcessed(State.iterations() * kBills);
}

BENCHMARK(BM_AgentSessionSummary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlGroupedSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "dasVqposSummary_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_AgentSessionSummary/iterations:5/real_time", "BM_PsqlGroupedSelect/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
