// Links: stockwell
// The bill lines report (TrepBilItems) over 1,000,000 lines of 200,000 sale
// bills (five lines each, 1,000 materials, 500 customers), run by the report
// engine to the end of its detail section (each line's bill and payment
// state, its material made current and its running quantity and value, its
// warehouse, quantities, price and total), beside psql running the report's
// own statement, with the same cells shown, into /dev/null in the same run.
// Before timing, the report's bill ids are compared with psql's in order;
// the ratio at the end is psql's time over the report's (above 1: the report
// is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcBillLines_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReportsLines.h"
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

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBills = 200000;
constexpr int kLinesPerBill = 5;
constexpr int kLines = kBills * kLinesPerBill;
constexpr const char* kDatabase = "kv_bench_stock_lines";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";

void MakeFirm();

// The firm, made in a run of this program of its own (benchSession::MakeFirmApart).
void Fill() {
    static const bool filled = [] {
        benchSession::MakeFirmApart(MakeFirm);
        return true;
    }();
    (void)filled;
}

void MakeFirm() {
    const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
    benchStock::InsertBillReportBasics(run);
    run("insert into \"Materials\" (\"ElmID\", \"ElmName\") select 10000 + m, 'صنف رقم ' || m || ' عبوة كبيرة' "
        "from generate_series(1, 1000) m");
    // A third of the bills settled, a third partly, a third not at all.
    run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\", "
        "\"JurElmDebit\", \"JurElmCredit\") select 7000000000 + b, 32, 5000000000 + b, date '2024-01-01' + (b % "
        "730), b, 500, case b % 3 when 0 then 500 when 1 then 250 else 0 end from generate_series(1, " +
        std::to_string(kBills) + ") b");
    run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
        "\"BilJournal\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", "
        "\"BilCredit\", \"BilCurDebit\", \"BilCurCredit\", \"BilDiscount\", \"BilNote\", \"BilCreateDate\") select "
        "5000000000 + b, 32, 7000000000 + b, date '2024-01-01' + (b % 730), 1001 + b % 500, 101 + b % 2, 1, 1, 0, "
        "500, 0, 500, 0, 'فاتورة رقم ' || b, timestamp '2024-01-01' + b * interval '1 minute' from "
        "generate_series(1, " +
        std::to_string(kBills) + ") b");
    run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmAccount\", \"BtmElement\", \"BtmQnt\", "
        "\"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmCurTotal\", "
        "\"BtmTotal\", \"BtmTax\") select 5000000000 + b, n, 32, date '2024-01-01' + (b % 730), 101 + b % 2, "
        "1001 + b % 500, 10001 + (b * 7 + n) % 1000, 1 + n, 1, 0, 1 + n, -100.0 / (1 + n), 1, 1, -100, -100, 0 "
        "from generate_series(1, " +
        std::to_string(kBills) + ") b cross join generate_series(0, " + std::to_string(kLinesPerBill - 1) + ") n");
    run("vacuum (analyze)");
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

const char* const kLayouts[] = {"BilID",    "BtmDate",  "MatName",       "BtmWarehouse", "BtmQnt",
                                "BtmPrice", "BtmTotal", "BtmTotalPrice", "MatBalance",   "MatTotal"};

// The report's statement with the layouts shown, which select what their
// cells read: an administrator without filters binds no value.
std::string ReportSQL() {
    (void)Session();
    auto report = rtl::New<TrepBilItems>(prmClasses::MakeParams());
    report->Prepare();
    benchReport::ShowDetail(*report, {std::begin(kLayouts), std::end(kLayouts)});
    return report->MakeSQL();
}

// Bill ids in row order, as their count and a hash of them in that order
// (FNV-1a, each id ended by a line feed): a comparison of a million ids
// holds no list of them beside the report, whose peak it would raise.
struct TIDsDigest {
    Int64 Count = 0;
    uint64_t Hash = 14695981039346656037ULL;

    void Add(std::string_view vID) {
        for (const char c : vID)
            Hash = (Hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        Hash = (Hash ^ '\n') * 1099511628211ULL;
        ++Count;
    }
    bool operator==(const TIDsDigest&) const = default;
};

// The number of the report's rows; its bill ids in row order into vIDs when given.
Int64 Report(TIDsDigest* vIDs) {
    (void)Session();
    auto report = rtl::New<TrepBilItems>(prmClasses::MakeParams());
    report->Prepare();
    const std::vector<const char*> layouts{std::begin(kLayouts), std::end(kLayouts)};
    if (vIDs == nullptr) return benchReport::GenerateDetail(*report, layouts, "BilID", nullptr);
    benchReport::ShowDetail(*report, layouts);
    report->Generate();
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == report->Detail()) vIDs->Add(static_cast<TpmrRow*>(row)->FindCell("BilID")->AsString());
    return vIDs->Count;
}

// psql's ids are read and hashed before the report runs.
Int64 Compared() {
    static const Int64 rows = [] {
        // Read from psql's output a line at a time: a list of a million ids,
        // or their whole text, would leave the heap some 16 to 40 MB larger
        // under the report.
        TIDsDigest peer;
        benchPostgre::PsqlEachLine(benchPostgre::DatabaseInfo(kDatabase),
                                   "select \"BilID\" from (" + ReportSQL() + ") p",
                                   [&peer](std::string_view vID) { peer.Add(vID); });
        TIDsDigest ours;
        const Int64 count = Report(&ours);
        if (count != kLines) throw std::runtime_error("the report has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the report and psql differ");
        std::printf("the bill lines report and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_BillLines(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlBillLines(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_BillLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PsqlBillLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBillLines_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    if (benchSession::MakingFirmOnly()) {
        Fill();
        return 0;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BillLines/iterations:2/real_time", "BM_PsqlBillLines/iterations:2/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
