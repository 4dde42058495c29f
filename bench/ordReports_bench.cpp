// Links: orderly
// The order-lines report (TrepOrdItems, "repOrdItems") over 100,000 lines of
// 10,000 sale requests of 500 customers, run by the report engine to the end
// of its detail section (each line's order money from its rate and its
// journal's sides, its kind, customer, material, quantities, price and
// totals), beside psql running the report's own statement into /dev/null in
// the same run. Before timing, the report's line keys are compared with
// psql's; the ratio at the end is psql's time over the report's (above 1:
// the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/ordReports_bench.sh starts a cluster and runs this.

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
#include <vector>

namespace {

constexpr int kOrders = 10000;
constexpr int kLines = 10;
constexpr const char* kDatabase = "kv_bench_order_reports";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchStock::InsertSaleBasics(firm);
        benchOrders::InsertMaterials(firm);
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        run(benchOrders::KindRow(41, "طلب مبيعات", "ordSaleRequest", *request));
        benchOrders::InsertSaleRequests(firm, kOrders, kLines);
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(benchOrders::LogIn(kDatabase, kAdmin, kPassword));
    }();
    return session;
}

const char* const kLayouts[] = {"OrdID",   "OrdMuniment", "OrdDate", "AccName",  "MatName", "OtmQnt",
                                "OtmPrice", "OtmTotal",   "OrdPaid", "OrdRemain", "OtmRemain"};

// The report's statement: an administrator without filters binds no value.
std::string ReportSQL() {
    (void)Session();
    auto report = rtl::New<TrepOrdItems>(prmClasses::MakeParams());
    return report->MakeGather().MakeSelectSQL().str();
}

// The report's order ids in row order when vIDs is given; the number of rows.
Int64 Report(std::vector<std::string>* vIDs) {
    (void)Session();
    auto report = rtl::New<TrepOrdItems>(prmClasses::MakeParams());
    report->Prepare();
    return benchReport::GenerateDetail(*report, {std::begin(kLayouts), std::end(kLayouts)}, "OrdID", vIDs);
}

Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase), "select \"OrdID\" from (" + ReportSQL() + ") p");
        if (count != kOrders * kLines) throw std::runtime_error("the report has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the report and psql differ");
        std::printf("the order-lines report and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_OrdItemsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlOrdItemsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_OrdItemsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlOrdItemsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_OrdItemsReport/iterations:1/real_time", "BM_PsqlOrdItemsReport/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
