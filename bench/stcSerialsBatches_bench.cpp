// Links: stockwell
// The serial balances report (TrepSerBalances) over KV_BENCH_SERIAL_ROWS
// serial rows (1,000,000 by default: two serials a line, half the lines
// purchases and half sales, serials repeating so that balances of 2, 1, 0 and
// -1 occur) and the batch sales report (TrepBatchSales) over
// KV_BENCH_BATCH_LINES sale lines (1,000,000 by default: five a bill over
// 10,000 batches of 1,000 materials, each batch bought once with a freight
// payment), each run by the report engine to the end of its rows (the batch
// sales with their up-cost rows) beside psql running the report's own
// statement (with the same cells shown) into /dev/null in the same run.
// Before timing, each report's row count is compared with psql's; the ratios
// at the end are psql's time over the report's (above 1: the report is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcSerialsBatches_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReportsBatches.h"
#include "modules/stock/reports/stcReportsSerials.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times two stock reports against psql on a generated firm, after checking that both sides agree.
// A benchmark starts with SerialCompared or BatchCompared, which runs the report and then its
// statement through psql; the first report run calls Session(), which calls Fill() so that the
// firm exists before the login. A report is built, prepared, given its design cells by Show,
// generated, and then read cell by cell in Generate. Function-local statics keep the session and
// the compared counts for the rest of the run, so set-up happens once and outside the timed loops.
constexpr const char* kDatabase = "kv_bench_stock_serials";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr int kBatches = 10000;

// Rounded down to an even number because a serial line carries two serials: 1,000,001 becomes
// 1,000,000. MakeFirm derives the number of bills and the range of serials from this value, and
// the benchmarks report it as their item count.
Int64 SerialRows() {
    static const Int64 rows = benchPostgre::SizeFromEnvironment("KV_BENCH_SERIAL_ROWS", 1000000) / 2 * 2;
    return rows;
}
// Rounded down to a multiple of five, as MakeFirm writes five lines a bill: 1,000,003 gives
// 1,000,000 lines in 200,000 bills. BatchCompared requires exactly this many detail rows, so an
// unrounded value would fail there.
Int64 BatchLines() {
    static const Int64 lines = benchPostgre::SizeFromEnvironment("KV_BENCH_BATCH_LINES", 1000000) / 5 * 5;
    return lines;
}

void MakeFirm();

// The firm, made in a run of this program of its own (benchSession::MakeFirmApart).
void Fill() {
    // The initializer runs once however often Fill is called; if it throws, the static stays unset
    // and the next call tries again.
    static const bool filled = [] {
        benchSession::MakeFirmApart(MakeFirm);
        return true;
    }();
    (void)filled;
}

// Builds the data with generate_series, so that equal sizes give equal rows. The ID ranges keep
// the groups apart: 5000000000 for the bills of serial lines, 6000000000 for batch purchases,
// 7000000000 for batch sales and 8000000000 for freight payments.
void MakeFirm() {
    const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
    const std::string serialLines = std::to_string(SerialRows() / 2);
    const std::string saleBills = std::to_string(BatchLines() / 5);
    // The numbers 31, 32 and 41 are written out again in the bills, lines and payments below, so a
    // change here has to be made there too.
    run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\") values (31, 'فاتورة مشتريات', 'BuyBill', false, 0, ''), (32, 'فاتورة مبيعات', "
        "'SaleBill', false, 0, ''), (41, 'شحن وجمارك', 'UpCostPayments', false, 0, '')");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + a, 'عميل رقم ' || a || ' للتجارة "
        "والمقاولات' from generate_series(1, 500) a");
    run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')");
    // Gives materials 10001 to 11000; the lines below pick theirs as 10001 plus a remainder of
    // 1000, which stays within that range.
    run("insert into \"Materials\" (\"ElmID\", \"ElmName\") select 10000 + m, 'صنف رقم ' || m || ' عبوة كبيرة' "
        "from generate_series(1, 1000) m");
    // Serial lines: bills 1.. of one line each, odd bills purchases, even bills sales.
    run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
        "\"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\") select 5000000000 + b, 31 + b % 2, "
        "date '2024-01-01' + (b % 730), 1001 + b % 500, 101, 1, 1 from generate_series(1, " +
        serialLines + ") b");
    // Repeats the bill's formulas so that a line carries the muniment, date and warehouse of its
    // bill. Bill 2 gets 31, quantity 1 and debit 1; bill 3 gets 32, quantity -1 and credit 1, with
    // greatest(0, ...) holding the other side at zero. The replica role keeps ordinary triggers
    // and foreign key checks from firing, and it lasts for the session, so each bulk insert sets
    // it again.
    run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", "
        "\"BtmTotal\") select 5000000000 + b, 0, 31 + b % 2, date '2024-01-01' + (b % 730), 101, 10001 + b % "
        "1000, case when b % 2 = 0 then 1 else -1 end, greatest(0, case when b % 2 = 0 then 1 else -1 end), "
        "greatest(0, case when b % 2 = 0 then -1 else 1 end), 100 from generate_series(1, " +
        serialLines + ") b");
    // The modulus is three quarters of the serial rows, which makes serials repeat: with 1,000,000
    // rows it is 750,000, so bill 375001 gets the same two serials as bill 1. Padding to nine
    // digits makes text order and number order the same.
    run("set session_replication_role = replica; insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", "
        "\"BtsIndex\", \"BtsSerial\") select 5000000000 + b, 0, i, 'SN-' || lpad(((b * 2 + i) % " +
        std::to_string(SerialRows() * 3 / 4) + ")::text, 9, '0') from generate_series(1, " + serialLines +
        ") b cross join generate_series(0, 1) i");
    // Batch purchases: one bill and line per batch, 100 units for 1,000, with a freight of 200.
    run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
        "\"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", \"BilCredit\") "
        "select 6000000000 + t, 31, date '2023-12-01', 1001, 101, 1, 1, 0, 1000 from generate_series(1, " +
        std::to_string(kBatches) + ") t");
    // The material follows from the batch number as 10001 + t % 1000, and the sale lines below use
    // the same formula. Changing one alone would sell a batch under a different material from the
    // one it was bought as.
    run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmBatch\", \"BtmQnt\", \"BtmDebit\", "
        "\"BtmCredit\", \"BtmTotal\") select 6000000000 + t, 0, 31, date '2023-12-01', 101, 10001 + t % 1000, t, "
        "100, 100, 0, 1000 from generate_series(1, " +
        std::to_string(kBatches) + ") t");
    // PayRefID ties the freight to the purchase bill of the batch: payment 8000000007 refers to
    // bill 6000000007, which holds batch 7.
    run("set session_replication_role = replica; insert into \"Payments\" (\"PayID\", \"PayMuniment\", "
        "\"PayDate\", \"PayAccount\", \"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", "
        "\"PayDoc\", \"PayRefID\") select 8000000000 + t, 41, date '2023-12-02', 1001, 1, 1, 200, 0, 200, "
        "'شحن ' || t, 6000000000 + t from generate_series(1, " +
        std::to_string(kBatches) + ") t");
    // Batch sales: five lines a bill.
    run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
        "\"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", \"BilCredit\") "
        "select 7000000000 + b, 32, date '2024-01-01' + (b % 730), 1001 + b % 500, 101, 1, 1, 150, 0 from "
        "generate_series(1, " +
        saleBills + ") b");
    run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmBatch\", \"BtmQnt\", \"BtmDebit\", "
        "\"BtmCredit\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmCurTotal\", \"BtmTotal\") select 7000000000 + "
        "b, n, 32, date '2024-01-01' + (b % 730), 101, 10001 + ((b * 5 + n) % " +
        std::to_string(kBatches) + " + 1) % 1000, (b * 5 + n) % " + std::to_string(kBatches) +
        " + 1, -1 - n, 0, 1 + n, 30, 1, 1, -30 * (1 "
        "+ n), -30 * (1 + n) from generate_series(1, " +
        saleBills + ") b cross join generate_series(0, 4) n");
    // Needs a call of its own, because PostgreSQL refuses vacuum inside a transaction and several
    // statements in one -c string run as one. It also gathers the planner's statistics for the new
    // rows.
    run("vacuum (analyze)");
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        // The login comes after Fill because the database must exist by then. The static holds a
        // reference, not the session itself.
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

std::shared_ptr<IMiscParams> SerialParams() {
    // Names and values are paired by position. SerialReport and SerialSQL both take these
    // parameters, so the report and psql work under the same choice of rows.
    return prmClasses::MakeParams({"ShowZero", "ShowDebit", "ShowCredit"},
                                  {TValue::From(true), TValue::From(true), TValue::From(true)});
}

std::string SerialSQL() {
    (void)Session();
    auto report = rtl::New<TrepSerBalances>(SerialParams());
    report->Prepare();
    return benchStock::LiteralSQL(report->MakeGather());
}


using TSectionLayouts = std::vector<std::pair<std::string, std::vector<const char*>>>;

// Shows vLayouts in one row of each section of vSections of the prepared
// report, as a design does.
template <class TReport>
void Show(TReport& vReport, const TSectionLayouts& vSections) {
    // Works between Prepare and Generate or MakeGather. The section and layout names must exist in
    // the report, as what is found is used at once. A second call on the same report would add
    // another design row to each section.
    for (const auto& [name, layouts] : vSections) {
        auto* section = static_cast<TpmrSection*>(vReport.Sections()->Find(name));
        auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
        TkvrDesignRow* row = rows->Add();
        for (const char* layout : layouts) {
            TkvrLayout* found = vReport.Groups()->FindLayout(layout);
            found->CreateDesignCell(row, true);
            // Keeps a layout from being listed twice when it is shown more than once.
            if (vReport.DesignLayouts()->IndexOf(found) < 0) vReport.DesignLayouts()->Add(found);
        }
    }
}

// Generates the prepared report with vLayouts in one row of each section of
// vSections; the rows of vCounted.
template <class TReport>
Int64 Generate(TReport& vReport, const TSectionLayouts& vSections, const std::string& vCounted) {
    Show(vReport, vSections);
    vReport.Generate();
    Int64 count = 0;
    size_t length = 0;
    for (TkvrRow* row = vReport.Items()->First(); row != nullptr; row = row->Next()) {
        // Reading the cells as text makes the report produce what psql also has to print; the
        // summed length goes to DoNotOptimize so that the reading cannot be dropped as unused.
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            length += cell->AsString().size();
        // Rows of other sections are read above but not counted, so the up-cost rows add to the
        // time and not to the row count. A row may have no section.
        if (row->Section() != nullptr && row->Section()->Name() == vCounted) ++count;
    }
    benchmark::DoNotOptimize(length);
    return count;
}

Int64 SerialReport() {
    (void)Session();
    // A new report for each call, so an iteration repeats the whole work instead of reusing
    // generated rows.
    auto report = rtl::New<TrepSerBalances>(SerialParams());
    report->Prepare();
    return Generate(*report, {{"Detail", {"MatName", "BtsSerial", "BtsDebit", "BtsCredit", "BtsBalance"}}}, "Detail");
}

const TSectionLayouts& BatchLayouts() {
    // Shared by BatchReport and BatchSQL, so that a cell added here enters both the report and the
    // statement psql is timed on.
    static const TSectionLayouts layouts{
        {"Detail", {"BilID", "MatName", "BtmQnt", "BtmTotal"}},
        {"UpCost", {"UPayDoc", "UPayValue", "UpCostValue", "BtmUpCostValue", "BatchProfit"}}};
    return layouts;
}

Int64 BatchReport() {
    (void)Session();
    auto report = rtl::New<TrepBatchSales>(prmClasses::MakeParams());
    report->Prepare();
    return Generate(*report, BatchLayouts(), "Detail");
}

// The report's statement with the same cells shown, which select what they read.
std::string BatchSQL() {
    (void)Session();
    auto report = rtl::New<TrepBatchSales>(prmClasses::MakeParams());
    report->Prepare();
    // Has to come before MakeGather, or the statement would be built without these cells.
    Show(*report, BatchLayouts());
    return benchStock::LiteralSQL(report->MakeGather());
}

Int64 PsqlRows(const std::string& vSQL) {
    // The statement becomes a subquery, so it must not end in a semicolon. An answer that does not
    // start with a number makes stoll throw.
    return std::stoll(
        benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase), "select count(*) from (" + vSQL + ") p"));
}

Int64 SerialCompared() {
    static const Int64 rows = [] {
        const Int64 ours = SerialReport();
        const Int64 peer = PsqlRows(SerialSQL());
        // Zero rows are refused as well, since two empty results would agree without showing
        // anything.
        if (ours != peer || ours == 0)
            throw std::runtime_error("the serial balances report has " + std::to_string(ours) + " rows, psql " +
                                     std::to_string(peer));
        std::printf("the serial balances report and psql agree on %lld rows over %lld serial rows\n",
                    static_cast<long long>(ours), static_cast<long long>(SerialRows()));
        return ours;
    }();
    return rows;
}

Int64 BatchCompared() {
    static const Int64 rows = [] {
        const Int64 ours = BatchReport();
        const Int64 peer = PsqlRows(BatchSQL());
        // Three numbers must match: a detail row for each sale line written, and the same count
        // from psql. At the default size that is 200,000 bills of five lines.
        if (ours != peer || ours != BatchLines())
            throw std::runtime_error("the batch sales report has " + std::to_string(ours) + " rows, psql " +
                                     std::to_string(peer));
        std::printf("the batch sales report and psql agree on %lld sale lines\n", static_cast<long long>(ours));
        return ours;
    }();
    return rows;
}

// What stands before the loop is not timed, so making the firm, logging in and comparing stay out
// of the figure. An iteration covers creating the report, Prepare, Generate and reading the cells.
void BM_SerialBalances(benchmark::State& State) {
    const Int64 expected = SerialCompared();
    for (auto _ : State)
        if (SerialReport() != expected) State.SkipWithError("the row count changed");
    // Items are the serial rows in the table, not the rows of the report, which can be fewer as
    // serials repeat; the psql side uses the same number.
    State.SetItemsProcessed(State.iterations() * SerialRows());
}

// Calls the comparison for its check alone, so psql's time is not taken on an unchecked statement
// even when this benchmark runs by itself.
void BM_PsqlSerialBalances(benchmark::State& State) {
    (void)SerialCompared();
    const std::string sql = SerialSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * SerialRows());
}

void BM_BatchSales(benchmark::State& State) {
    const Int64 expected = BatchCompared();
    for (auto _ : State)
        if (BatchReport() != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlBatchSales(benchmark::State& State) {
    const Int64 expected = BatchCompared();
    // Built before the loop, so preparing a report to get its statement does not count against
    // psql.
    const std::string sql = BatchSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

// Wall time is needed because psql and the server work in other processes, whose CPU time is not
// counted here. The iteration count and the real time setting become part of a benchmark's name,
// so the pairs in main have to change with them.
BENCHMARK(BM_SerialBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PsqlSerialBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BatchSales)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PsqlBatchSales)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcSerialsBatches_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // This branch serves the separate run that Fill asks for: it makes the firm and leaves before
    // any benchmark starts.
    if (benchSession::MakingFirmOnly()) {
        Fill();
        return 0;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_SerialBalances/iterations:2/real_time", "BM_PsqlSerialBalances/iterations:2/real_time"},
         {"BM_BatchSales/iterations:2/real_time", "BM_PsqlBatchSales/iterations:2/real_time"}},
        benchRatio::TTimeKind::Real);
    // Empties the core's session list while main is still running, ahead of the destruction of
    // statics. Session() must not be used after this, as its static reference is not renewed.
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
