// Links: stockwell
// The warehouse totals report (TrepMatWhrTotals: every pair of 20 warehouses
// and 10,000 materials with its all-time quantity in and out) and the
// warehouse limits report (TrepMatWhrLimits: every pair that moved or has
// limits, with its limit state) over KV_BENCH_WHR_LINES bill lines
// (1,000,000 by default: 100 a bill), each run by the report engine to the
// end of its rows beside psql running one hand-written query of the same
// figures into /dev/null in the same run. A quarter of the materials keep
// limits in every warehouse. Before timing, each report's rows are compared
// with psql's (count and the sum of the balances); the ratios at the end are
// psql's time over the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcWarehouseTotals_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReportsWarehouses.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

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
#include <utility>
#include <vector>

namespace {

// Times two warehouse reports against hand-written SQL on a generated firm, once both sides give
// the same figures. TotalsCompared and LimitsCompared run a report through Generate, which returns
// its detail row count and balance sum, and match these as text with what PeerFigures gets from
// psql. The first report run calls Session(), which fills the database before logging in. The
// results are kept in function-local statics, so the benchmarks that follow reuse them, and their
// timed loops contain just the report or the psql run.
constexpr const char* kDatabase = "kv_bench_warehouse_totals";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr int kMaterials = 10000;
constexpr int kWarehouses = 20;

// Rounded down to whole bills of 100 lines: 1,000,050 gives 1,000,000 lines in 10,000 bills. A
// setting below 100 gives no lines at all.
Int64 Lines() {
    static const Int64 lines = benchPostgre::SizeFromEnvironment("KV_BENCH_WHR_LINES", 1000000) / 100 * 100;
    return lines;
}

// Fills the tables in order of dependence: the lines are selected from the stored bills, and the
// totals are made from the stored lines. The static makes this happen once in a run.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        // Gives warehouses 101 to 120; the lines and the limits below compute their warehouse
        // within the same range.
        run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") select 100 + w, 'مستودع الفرع رقم ' || w from "
            "generate_series(1, " +
            std::to_string(kWarehouses) + ") w");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") select m, 'مادة غذائية رقم ' || m, "
            "'M-' || m from generate_series(1, " +
            std::to_string(kMaterials) + ") m");
        // Spreads the bills over 730 days from 2023-01-01; bill 730 falls on the first day again.
        run("insert into \"Bills\" (\"BilID\", \"BilDate\") select 7000000000 + b, date '2023-01-01' + (b % 730) "
            "from generate_series(1, " +
            std::to_string(Lines() / 100) + ") b");
        // The lines go in as stored rows; the totals they keep are made again afterwards.
        run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
            "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\") select b.\"BilID\", n, "
            "b.\"BilDate\", 101 + (b.\"BilID\" + n) % " +
            std::to_string(kWarehouses) + ", 1 + ((b.\"BilID\" - 7000000000) * 7 + n * 13) % " +
            std::to_string(kMaterials) +
            ", case when n % 3 = 0 then 5 + n else 0 end, case when n % 3 <> 0 then 1 + n % 7 else 0 end from "
            "\"Bills\" b, generate_series(0, 99) n");
        // Must follow the lines, because the replica role kept ordinary triggers from running
        // while they went in. kPeerLimitsSQL reads MatWhrTotals, whereas kPeerTotalsSQL sums
        // BilItems itself.
        run("select procFixMatTotals()");
        // The series runs from 4 in steps of 4, so 2,500 of the 10,000 materials get limits, in 20
        // warehouses each: 50,000 pairs with a minimum of 5 and a maximum of 50.
        run("insert into \"MatWhrLimits\" (\"MwlElement\", \"MwlWarehouse\", \"MwlMin\", \"MwlMax\") select m, 100 + "
            "w, 5, 50 from generate_series(4, " +
            std::to_string(kMaterials) + ", 4) m, generate_series(1, " + std::to_string(kWarehouses) + ") w");
        // Run by itself because PostgreSQL does not allow vacuum in a transaction, which several
        // statements in one -c string would form. It comes last so that the statistics cover the
        // finished tables.
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        // Logs in to the database that Fill has just made, so the two calls cannot change places.
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

// The hand-written queries of the same figures.
const char* const kPeerTotalsSQL =
    "select w.\"ElmID\", m.\"ElmID\", coalesce(b.d, 0), coalesce(b.c, 0), coalesce(b.d, 0) - coalesce(b.c, 0)\n"
    "from \"Warehouses\" w cross join \"Materials\" m\n"
    "left join (select \"BtmWarehouse\" wh, \"BtmElement\" el, sum(\"BtmDebit\") d, sum(\"BtmCredit\") c\n"
    "  from \"BilItems\" group by 1, 2) b on b.wh = w.\"ElmID\" and b.el = m.\"ElmID\"\n"
    "order by 1, 2";
// The full join keeps pairs that have totals without limits and limits without totals. The state
// is -1 without limits, 1 below the minimum, 2 above the maximum and 0 otherwise, both bounds
// included: with 5 and 50, a balance of 4 gives 1, 5 and 50 give 0, and 51 gives 2. A pair with
// limits but no movement has balance 0 and so state 1.
const char* const kPeerLimitsSQL =
    "select coalesce(l.\"MwlWarehouse\", t.\"MhtWarehouse\") w, coalesce(l.\"MwlElement\", t.\"MhtElement\") m,\n"
    "  coalesce(t.\"MhtDebit\", 0) - coalesce(t.\"MhtCredit\", 0) q, l.\"MwlMin\", l.\"MwlMax\",\n"
    "  case when l.\"MwlElement\" is null then -1\n"
    "    when coalesce(t.\"MhtDebit\", 0) - coalesce(t.\"MhtCredit\", 0) < l.\"MwlMin\" then 1\n"
    "    when coalesce(t.\"MhtDebit\", 0) - coalesce(t.\"MhtCredit\", 0) > l.\"MwlMax\" then 2 else 0 end\n"
    "from \"MatWhrTotals\" t full join \"MatWhrLimits\" l\n"
    "  on l.\"MwlElement\" = t.\"MhtElement\" and l.\"MwlWarehouse\" = t.\"MhtWarehouse\"";

std::shared_ptr<IMiscParams> LimitParams() {
    // The four choices are switched on together because kPeerLimitsSQL filters nothing by state;
    // leaving one off could make the counts differ.
    return prmClasses::MakeParams({"ShowNoLimits", "ShowUnderMinLimit", "ShowOverMaxLimit", "ShowNormalLimits"},
                                  {TValue::From(true), TValue::From(true), TValue::From(true), TValue::From(true)});
}

// Generates the prepared report with vLayouts in one detail row; its detail
// rows and the sum of their vBalance cells.
template <class TReport>
std::pair<Int64, Currency> Generate(TReport& vReport, const std::vector<const char*>& vLayouts, const char* vBalance) {
    // The report must be prepared already, and the section and layout names must exist in it,
    // since what is found is used at once. Design cells go in before Generate, which builds the
    // rows from them.
    auto* section = static_cast<TpmrSection*>(vReport.Sections()->Find("Detail"));
    auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* layout : vLayouts) {
        TkvrLayout* found = vReport.Groups()->FindLayout(layout);
        found->CreateDesignCell(row, true);
        // A layout is listed once, even if it is named twice.
        if (vReport.DesignLayouts()->IndexOf(found) < 0) vReport.DesignLayouts()->Add(found);
    }
    vReport.Generate();
    Int64 count = 0;
    size_t length = 0;
    Currency sum;
    for (TkvrRow* item = vReport.Items()->First(); item != nullptr; item = item->Next()) {
        // Rows without a section and rows of other sections add neither to the count nor to the
        // sum.
        if (item->Section() == nullptr || item->Section()->Name() != "Detail") continue;
        ++count;
        for (TkvrCell* cell = item->First(); cell != nullptr; cell = cell->Next()) {
            // Every cell of a detail row is turned into text, so the report's time includes
            // formatting as psql's does. DoNotOptimize below keeps this work from being removed.
            length += cell->AsString().size();
            // The balance cell is recognized by its layout's name, so vBalance has to be one of
            // vLayouts; otherwise the sum stays at its starting value and the comparison has
            // nothing to go on.
            if (cell->Layout() != nullptr && cell->Layout()->Name() == vBalance) sum += cell->AsCurrency();
        }
    }
    benchmark::DoNotOptimize(length);
    return {count, sum};
}

std::pair<Int64, Currency> TotalsReport() {
    (void)Session();
    auto report = rtl::New<TrepMatWhrTotals>(prmClasses::MakeParams());
    report->Prepare();
    // BtmBalance is both shown and summed; the peer's counterpart is its fifth column, debit less
    // credit.
    return Generate(*report, {"WhrID", "MatName", "BtmDebit", "BtmCredit", "BtmBalance"}, "BtmBalance");
}

std::pair<Int64, Currency> LimitsReport() {
    (void)Session();
    auto report = rtl::New<TrepMatWhrLimits>(LimitParams());
    report->Prepare();
    return Generate(*report, {"WhrID", "MatName", "MwlBalance", "MwlMin", "MwlMax", "MwlState"}, "MwlBalance");
}

// The row count and the sum of the column vColumn of the peer's rows (named
// vColumns), as "count|sum".
std::string PeerFigures(const char* vSQL, const char* vColumns, const char* vColumn) {
    // The list vColumns renames the peer's columns by position, which is needed because the totals
    // query has two columns called ElmID and several without a name of their own. Without rows the
    // sum falls back to 0, and the cast fixes four decimals, so an empty result reads "0|0.0000".
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       std::string("select count(*) || '|' || coalesce(sum(") + vColumn +
                                           "), 0)::numeric(19,4) from (" + vSQL + ") p(" + vColumns + ")");
}

std::string Figures(const std::pair<Int64, Currency>& vOurs) {
    // Must match the text of PeerFigures character for character: 200000 rows with a sum of 12.5
    // give "200000|12.5000". The invariant settings keep the decimal sign a point whatever the
    // locale.
    return std::to_string(vOurs.first) + "|" +
           rtl::CurrToStrF(vOurs.second, ffFixed, 4, rtl::InvariantFormatSettings());
}

Int64 TotalsCompared() {
    static const Int64 rows = [] {
        const std::pair<Int64, Currency> ours = TotalsReport();
        const std::string peer = PeerFigures(kPeerTotalsSQL, "w, m, d, c, q", "q");
        // The count is known beforehand, since the report pairs 10,000 materials with 20
        // warehouses whether or not anything moved: 200,000 rows. Comparing the texts checks count
        // and sum together.
        if (Figures(ours) != peer || ours.first != kMaterials * kWarehouses)
            throw std::runtime_error("the warehouse totals give " + Figures(ours) + ", psql " + peer);
        std::printf("the warehouse totals report and psql agree on %s (rows|balance) over %lld lines\n", peer.c_str(),
                    static_cast<long long>(Lines()));
        return ours.first;
    }();
    return rows;
}

Int64 LimitsCompared() {
    static const Int64 rows = [] {
        const std::pair<Int64, Currency> ours = LimitsReport();
        const std::string peer = PeerFigures(kPeerLimitsSQL, "w, m, q, lo, hi, s", "q");
        // The number of pairs depends on which ones the lines touch, so no fixed count is expected
        // here, but an empty report is refused.
        if (Figures(ours) != peer || ours.first == 0)
            throw std::runtime_error("the warehouse limits give " + Figures(ours) + ", psql " + peer);
        std::printf("the warehouse limits report and psql agree on %s (rows|balance)\n", peer.c_str());
        return ours.first;
    }();
    return rows;
}

// The comparison, and with it the filling of the firm, is done before the loop and is not timed.
// Iterations check the row count again but not the balance sum. Items are report rows, not bill
// lines.
void BM_WarehouseTotals(benchmark::State& State) {
    const Int64 expected = TotalsCompared();
    for (auto _ : State)
        if (TotalsReport().first != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlWarehouseTotals(benchmark::State& State) {
    const Int64 expected = TotalsCompared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    // The options -At print bare rows without aligned columns or headings, which spares psql the
    // work of measuring column widths. The time still includes starting psql, connecting and
    // receiving the rows.
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerTotalsSQL});
    State.SetItemsProcessed(State.iterations() * expected);
}

// Follows BM_WarehouseTotals, but its item count comes from the compared limits report and changes
// with the number of lines.
void BM_WarehouseLimits(benchmark::State& State) {
    const Int64 expected = LimitsCompared();
    for (auto _ : State)
        if (LimitsReport().first != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlWarehouseLimits(benchmark::State& State) {
    const Int64 expected = LimitsCompared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    // Runs the same query text that LimitsCompared checked, without the counting wrapper, so that
    // the full rows are sent and printed.
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerLimitsSQL});
    State.SetItemsProcessed(State.iterations() * expected);
}

// Real time is used because psql and the server work outside this process. Iterations(3) and
// UseRealTime end up in the benchmark names, and the pairs in main must spell them the same way.
BENCHMARK(BM_WarehouseTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlWarehouseTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WarehouseLimits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlWarehouseLimits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// Stops before any benchmark when no cluster is named. The firm is made later, by the first
// benchmark that asks for its comparison.
int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcWarehouseTotals_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_WarehouseTotals/iterations:3/real_time", "BM_PsqlWarehouseTotals/iterations:3/real_time"},
         {"BM_WarehouseLimits/iterations:3/real_time", "BM_PsqlWarehouseLimits/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
