// Links: storefront
// The production activities' report over 10,000 activities and 1,000,000
// cycles (ten machines, a thousand runs of an hour on each, their shots every
// few seconds), in one run, two ways:
//   - the report as its preview makes it (TrepProdActivities: each activity
//     with its cycles' counters and scrap through "viewPactInfo", its
//     effectiveness computed per row, every cell formatted), in the
//     administrator's session;
//   - psql running the report's own statement, its rows sent to /dev/null.
// Before timing, the activities the report lists are compared with psql's;
// the ratio at the end is psql's time over the report's (above 1: the
// report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/prodReports_bench.sh
// starts a cluster and runs this.

#include "modules/store/stfAgent.h"
#include "modules/store/stfReports.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_prodreports";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

long long ActivityCount() {
    static const long long activities = benchPostgre::SizeFromEnvironment("KV_BENCH_ACTIVITIES", 10000);
    return activities;
}

long long CycleCount() {
    static const long long cycles = benchPostgre::SizeFromEnvironment("KV_BENCH_CYCLES", 1000000);
    return cycles;
}

class TBenchStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TBenchStfAgent"; }
};

// Ten machines and a mould of 4 cavities and a 30 s standard cycle; the
// activities one hour each, one after another on each machine; the cycles
// spread evenly over the machines' hours; one scrap entry in ten activities.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const std::string perMachine = std::to_string(ActivityCount() / 10);
        // Seconds between two shots of one machine, so that its cycles fill its runs.
        const std::string step = std::to_string(36000.0 * ActivityCount() / 10 / CycleCount());
        benchPostgre::Psql(
            firm,
            {"-c",
             "begin; insert into \"Elements\" (\"ElmID\", \"ElmName\") select 100 + d, 'ماكينة حقن ' || d from "
             "generate_series(1, 10) d; insert into \"Elements\" (\"ElmID\", \"ElmName\") values (200, 'قالب غطاء'), "
             "(300, 'سكر'); "
             "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Profile', 0, "
             "'PactOptions', '{\"MdlCountDsc\":41,\"StandardTimeDsc\":42}'); "
             "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
             "\"DscGuids\") values (41, 'عدد العيون', 0, 'Text', '', '{Elements}'), (42, 'الزمن القياسي', 0, 'Text', "
             "'', '{Elements}'); "
             "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
             "\"DscdValue\") values ('Elements', 0, 200, 0, 41, '4'), ('Elements', 0, 200, 0, 42, '30'); "
             "insert into \"ProdActivities\" (\"PactDevice\", \"PactModel\", \"PactMaterial\", \"PactFromDate\", "
             "\"PactToDate\", \"PactIsClosed\", \"PactOpenNote\") select 100 + d, 200, 300, timestamp '2026-01-01 "
             "00:00' + h * interval '1 hour', timestamp '2026-01-01 00:00' + (h + 1) * interval '1 hour', true, "
             "'وردية ' || h from generate_series(1, 10) d, generate_series(0, " +
                 perMachine + " - 1) h; "
                              "insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", "
                              "\"PcycUpTime\", \"PcycDownTime\", \"PcycIsManual\") select 101 + c % 10, timestamp "
                              "'2026-01-01 00:00' + (c / 10) * interval '" +
                 step + " seconds', 1, 9, 1, false from generate_series(0, " + std::to_string(CycleCount() - 1) +
                 ") c; insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpDebit\", \"PtdpCredit\") select "
                 "\"PactID\", 2, 0 from \"ProdActivities\" where \"PactID\" % 10 = 0; commit; analyze;"});
        return true;
    }();
    (void)filled;
}

void LogIn() {
    static const bool logged = [] {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchStfAgent>("TstfAgent", kDatabase, kAdmin, kPassword));
        return true;
    }();
    (void)logged;
}

const std::vector<const char*> kLayouts = {"PactID",     "PactDevice",   "PactModel",    "PinfFromDate",
                                           "PinfToDate", "PinfCount",    "PinfUpTime",   "PinfDepreciation",
                                           "Production", "Availability", "Performance", "Quality",
                                           "OEE"};

std::string ReportSQL() {
    LogIn();
    return rtl::New<TrepProdActivities>(prmClasses::MakeParams())->MakeSQL().MakeSelectSQL().str();
}

Int64 Report(std::vector<std::string>* vIDs) {
    LogIn();
    auto report = rtl::New<TrepProdActivities>(prmClasses::MakeParams());
    report->Prepare();
    return benchReport::GenerateDetail(*report, kLayouts, "PactID", vIDs);
}

Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase), "select \"PactID\" from (" + ReportSQL() + ") p");
        if (count != ActivityCount()) throw std::runtime_error("the report has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the report and psql list other activities");
        const std::string cycles = benchPostgre::PsqlFirstLine(
            benchPostgre::DatabaseInfo(kDatabase),
            "select sum(\"PinfCount\") from (" + ReportSQL() + ") p");
        std::printf("the activities' report and psql agree on %lld activities holding %s of %lld cycles\n",
                    static_cast<long long>(count), cycles.c_str(), CycleCount());
        return count;
    }();
    return rows;
}

void BM_ActivitiesReport(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlActivitiesReport(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_ActivitiesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlActivitiesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "prodReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ActivitiesReport/iterations:3/real_time", "BM_PsqlActivitiesReport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
