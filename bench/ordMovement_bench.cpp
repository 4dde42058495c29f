// Links: orderly
// The order-line movement report (TrepOtmMovement, "repOtmMovement") over
// 100,000 lines of 10,000 sale requests (100 materials, a year of days),
// grouped by month and material, run by the report engine to the end of its
// detail section, beside psql running the report's own grouped statement
// into /dev/null in the same run. Before timing, the row count and the lines
// counted are compared with psql's; the ratio at the end is psql's time over
// the report's (above 1: the report is faster). Items per second count the
// lines read.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/ordMovement_bench.sh starts a cluster and runs this.

#include "modules/orders/reports/ordReports.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchOrders.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kOrders = 10000;
constexpr int kLines = 10;
constexpr const char* kDatabase = "kv_bench_order_movement";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchStock::InsertSaleBasics(firm);
        benchOrders::InsertMaterials(firm);
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        benchPostgre::Psql(firm, {"-c", benchOrders::KindRow(41, "طلب مبيعات", "ordSaleRequest", *request)});
        benchOrders::InsertSaleRequests(firm, kOrders, kLines);
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(benchOrders::LogIn(kDatabase, kAdmin, kPassword));
    }();
    return session;
}

const char* const kLayouts[] = {"cmfDate", "MatName", "Debit", "Credit", "Total", "Count"};

// The report by month ("Period" 2), prepared.
std::unique_ptr<TrepOtmMovement> NewReport() {
    (void)Session();
    auto report = rtl::New<TrepOtmMovement>(prmClasses::MakeParams({"Period"}, {TValue::From(Integer(2))}));
    report->Prepare();
    return report;
}

Int64 Moves() {
    std::unique_ptr<TrepOtmMovement> report = NewReport();
    return benchReport::GenerateDetail(*report, {std::begin(kLayouts), std::end(kLayouts)}, "Count", nullptr);
}

// The report's statement: an administrator without filters binds no value.
std::string MovesSQL() {
    std::unique_ptr<TrepOtmMovement> report = NewReport();
    (void)benchReport::GenerateDetail(*report, {std::begin(kLayouts), std::end(kLayouts)}, "Count", nullptr);
    return report->MakeOtmSQL().MakeSelectSQL().str();
}

Int64 Compared() {
    static const Int64 rows = [] {
        const Int64 count = Moves();
        const std::string db = benchPostgre::DatabaseInfo(kDatabase);
        const std::string sql = MovesSQL();
        const std::string peer = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + sql + ") p");
        const std::string lines = benchPostgre::PsqlFirstLine(db, "select sum(\"Count\") from (" + sql + ") p");
        if (std::to_string(count) != peer || lines != std::to_string(kOrders * kLines))
            throw std::runtime_error("the movement report and psql differ: " + std::to_string(count) + " and " + peer +
                                     " rows over " + lines + " lines");
        std::printf("the order-line movement and psql agree on %lld rows over %d lines\n",
                    static_cast<long long>(count), kOrders * kLines);
        return count;
    }();
    return rows;
}

void BM_OtmMovement(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Moves() != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * kOrders * kLines);
}

void BM_PsqlOtmMovement(benchmark::State& State) {
    (void)Compared();
    const std::string db = benchPostgre::DatabaseInfo(kDatabase);
    const std::string sql = MovesSQL();
    for (auto _ : State)
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * kOrders * kLines);
}

BENCHMARK(BM_OtmMovement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlOtmMovement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordMovement_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_OtmMovement/iterations:1/real_time", "BM_PsqlOtmMovement/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
