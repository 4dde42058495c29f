// Links: stockwell
// The bills report (TrepBills) over 100,000 sale bills of 500 customers, run
// by the report engine to the end of its detail section (each row's payment
// state from its journal, its colour, its kind, warehouse and customer names
// and its amounts), beside psql running the report's own statement into
// /dev/null in the same run. Before timing, the report's bill ids are
// compared with psql's; the ratio at the end is psql's time over the
// report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcBillsReport_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReports.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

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

constexpr int kBills = 100000;
constexpr const char* kDatabase = "kv_bench_stock_bills";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchStock::InsertBillReportBasics(run);
        // A third of the bills settled, a third partly, a third not at all.
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\", "
            "\"JurElmDebit\", \"JurElmCredit\") select 7000000000 + b, 32, 5000000000 + b, date '2024-01-01' + (b % "
            "730), b, 100 + b % 900, case b % 3 when 0 then 100 + b % 900 when 1 then (100 + b % 900) / 2 else 0 end "
            "from generate_series(1, " +
            std::to_string(kBills) + ") b");
        run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
            "\"BilJournal\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", "
            "\"BilCredit\", \"BilCurDebit\", \"BilCurCredit\", \"BilDiscount\", \"BilNote\", \"BilCreateDate\") select "
            "5000000000 + b, 32, 7000000000 + b, date '2024-01-01' + (b % 730), 1001 + b % 500, 101 + b % 2, 1, 1, 0, "
            "100 + b % 900, 0, 100 + b % 900, 0, 'فاتورة رقم ' || b, timestamp '2024-01-01' + b * interval '5 "
            "minutes' from generate_series(1, " +
            std::to_string(kBills) + ") b");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

// The report's statement: an administrator without filters binds no value.
std::string ReportSQL() {
    (void)Session();
    return rtl::New<TrepBills>(prmClasses::MakeParams())->MakeSQL();
}

const char* const kLayouts[] = {"BilID",   "BilMuniment", "BilDate", "BilWarehouse", "BilTotal",
                                "BilPaid", "BilRemain",   "BilNote", "AplgCount",    "AccName"};

// The report's bill ids in row order when vIDs is given; the number of rows.
Int64 Report(std::vector<std::string>* vIDs) {
    (void)Session();
    auto report = rtl::New<TrepBills>(prmClasses::MakeParams());
    report->Prepare();
    return benchReport::GenerateDetail(*report, {std::begin(kLayouts), std::end(kLayouts)}, "BilID", vIDs);
}

Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase),
                                                                      "select \"BilID\" from (" + ReportSQL() + ") p");
        if (count != kBills) throw std::runtime_error("the report has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the report and psql differ");
        std::printf("the bills report and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_BillsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlBillsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_BillsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlBillsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBillsReport_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BillsReport/iterations:3/real_time", "BM_PsqlBillsReport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
