// Links: stockwell
// The material balance and costing reports over a firm database made from
// the schema projects, each beside psql running one hand-written statement
// of the same figures, in one run:
//   - the material balances report (every material, period and prior
//     quantities) beside the grouped statement of the bill lines;
//   - the cost balances report (quantities, stored stock values and profits,
//     last purchase prices) beside the grouped statement of the cost rows;
//   - the cost compare report (weighted average, FIFO and LIFO per material
//     and warehouse, by the schema's costing aggregate) beside the same
//     window statement.
// 10,000 materials, 20 warehouses (element ids apart from the materials') and KV_BENCH_BILL_LINES bill lines (100
// per bill; 100,000 unless set, 1,000,000 for the full figures) over 2023
// and 2024, purchases and sales alternating, with Arabic names. The cost rows
// are written from the lines once before timing. Before timing, each
// report's figures are compared with psql's; the ratios at the end are
// psql's time over the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcBalancesCosting_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsCosts.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlDateTime.h"

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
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

constexpr const char* kDatabase = "kv_bench_balances_costing";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr int kMaterials = 10000;

// The number of bill lines: KV_BENCH_BILL_LINES, a multiple of 100.
long long Lines() {
    static const long long lines = benchPostgre::SizeFromEnvironment("KV_BENCH_BILL_LINES", 100000, 100) / 100 * 100;
    return lines;
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunKind\", \"MunCosting\") values (31, 'فاتورة مشتريات', 'BuyBill', false, 0, '', 10, "
            "1), (32, 'فاتورة مبيعات', 'SaleBill', false, 0, '', 0, 1)");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing");
        run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") select 20000 + w, 'مستودع رقم ' || w from "
            "generate_series(1, 20) w");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatCostWay\") select m, 'مادة غذائية "
            "رقم ' || m, 'M-' || lpad(m::text, 5, '0'), m % 3 from generate_series(1, " +
            std::to_string(kMaterials) + ") m");
        const std::string bills = std::to_string(Lines() / 100);
        run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\", \"BilWarehouse\", \"BilCur\", "
            "\"BilEqu\") select 7000000000 + b, case when b % 2 = 0 then 31 else 32 end, date '2023-01-01' + (b * "
            "729 / " +
            bills + "), 20001 + b % 20, 1, 1 from generate_series(1, " + bills + ") b");
        // The lines go in as stored rows; the triggers are not what is measured.
        run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
            "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmQnt\", \"BtmUntSize\", \"BtmDebit\", "
            "\"BtmCredit\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmTax\", \"BtmCurTotal\", \"BtmTotal\", "
            "\"BtmNote\") select b.\"BilID\", n, b.\"BilMuniment\", b.\"BilDate\", b.\"BilWarehouse\", e, q, 1, case "
            "when b.\"BilMuniment\" = 31 then q else 0 end, case when b.\"BilMuniment\" = 32 then q else 0 end, p, 1, "
            "1, 0, q * p, case when b.\"BilMuniment\" = 31 then q * p else -q * p end, 'سطر' from \"Bills\" b, "
            "generate_series(0, 99) n, lateral (select 1 + ((b.\"BilID\" - 7000000000) * 7 + n * 13) % " +
            std::to_string(kMaterials) +
            " as e, 1 + (n % 7) as q, 2 + (n % 5) + case when b.\"BilMuniment\" = 32 then 3 else 0 end as p) v");
        // The cost rows as the bill writer's triggers keep them, in one statement.
        run("insert into \"BtmCosts\" (\"BmcMaster\", \"BmcNumber\", \"BmcWarehouse\", \"BmcElement\", \"BmcDate\", "
            "\"BmcDebit\", \"BmcCredit\", \"BmcSumDebit\", \"BmcSumCredit\", \"BmcPrice\", \"BmcCost\", \"BmcStock\", "
            "\"BmcSumStock\", \"BmcProfit\", \"BmcSumProfit\", \"BmcStack\") select \"BtmcMaster\", \"BtmcNumber\", "
            "\"BtmcWarehouse\", \"BtmcElement\", \"BtmcDate\", (c).\"Debit\", (c).\"Credit\", (c).\"SumDebit\", "
            "(c).\"SumCredit\", (c).\"Price\", (c).\"CostPrice\", (c).\"Stock\", (c).\"SumStock\", (c).\"Profit\", "
            "(c).\"SumProfit\", (c).\"Stack\" from (select *, vqeCost((\"BtmcMnoCosting\", \"BtmcElmCostWay\", "
            "\"BtmcMnoKind\", \"BtmcDebit\", \"BtmcCredit\", \"BtmcPrice\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '{}')) over "
            "(partition by \"BtmcWarehouse\", \"BtmcElement\" order by \"BtmcDate\", \"BtmcMaster\", \"BtmcNumber\") c "
            "from \"viewBtmCostCTE\") s");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

std::shared_ptr<IMiscParams> Params(const std::vector<std::pair<std::string, std::string>>& vValues) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    for (const auto& [name, value] : vValues)
        if (name == "FromDate")
            params->GetParam(name)->SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
        else
            params->GetParam(name)->SetAsString(value);
    return params;
}

// The report's detail rows, one text per row of the cells vLayouts.
template <class TReport>
std::vector<std::string> Generate(const std::vector<std::pair<std::string, std::string>>& vParams,
                                  const std::vector<const char*>& vLayouts, bool vKeep) {
    (void)Session();
    auto report = rtl::New<TReport>(Params(vParams));
    report->Prepare();
    std::vector<std::string> rows;
    (void)benchReport::GenerateDetail(*report, vLayouts, vLayouts.front(), nullptr);
    if (!vKeep) return rows;

    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() != report->Detail()) continue;
        std::string text;
        for (const char* name : vLayouts) {
            const TkvrCell* cell = static_cast<TpmrRow*>(row)->FindCell(name);
            text += (text.empty() ? "" : "|") + (cell != nullptr ? cell->AsString() : std::string());
        }
        rows.push_back(text);
    }
    return rows;
}

// Money as the reports print it: no trailing zeros.
const char* const kMoney = "trim_scale(round(%s::numeric, 4))";

std::string Money(const std::string& vColumn) {
    std::string text = kMoney;
    return text.replace(text.find("%s"), 2, vColumn);
}

// ---- the three pairs

const std::vector<std::pair<std::string, std::string>> kBalanceParams = {
    {"ShowBooks", "False"}, {"ShowEmpty", "False"}, {"MatSortID", "1"}, {"FromDate", "2024-01-01"}};
const std::vector<const char*> kBalanceLayouts = {"MatCode", "MatDebit", "MatCredit", "MatPriorBalance"};

std::string BalancesSQL() {
    return "select \"ElmCode\", " + Money("\"Debit\"") + ", " + Money("\"Credit\"") + ", " +
           Money("\"PriorDebit\" - \"PriorCredit\"") +
           " from (select \"BtmElement\", sum(case when \"BtmDate\" < '2024-01-01' then \"BtmDebit\" else 0 end) "
           "\"PriorDebit\", sum(case when \"BtmDate\" < '2024-01-01' then \"BtmCredit\" else 0 end) \"PriorCredit\", "
           "sum(case when \"BtmDate\" >= '2024-01-01' then \"BtmDebit\" else 0 end) \"Debit\", sum(case when "
           "\"BtmDate\" >= '2024-01-01' then \"BtmCredit\" else 0 end) \"Credit\" from \"BilItems\" left join "
           "\"viewBills\" on \"BilID\" = \"BtmMaster\" group by \"BtmElement\") b join \"Materials\" on \"ElmID\" = "
           "\"BtmElement\" where \"Debit\" <> 0 or \"Credit\" <> 0 order by \"ElmCode\"";
}

const std::vector<std::pair<std::string, std::string>> kCostBalanceParams = {
    {"ShowDebit", "True"}, {"ShowCredit", "True"}, {"ShowZero", "True"}, {"ShowMaterials", "True"}, {"MatSortID", "1"}};
const std::vector<const char*> kCostBalanceLayouts = {"MatCode", "MatBalance", "MatSumStockValue", "MatProfit",
                                                      "MatLastBuy"};

std::string CostBalancesSQL() {
    return "select \"ElmCode\", " + Money("\"Debit\" - \"Credit\"") + ", " + Money("\"SumStock\"") + ", " +
           Money("\"SumProfit\"") + ", " +
           Money("coalesce(l.\"BtmPrice\" / coalesce(nullif(l.\"BtmUntSize\", 0), 1), 0)") +
           " from (select \"BmcElement\", sum(\"BmcDebit\") \"Debit\", sum(\"BmcCredit\") \"Credit\", "
           "sum(\"BmcStock\") "
           "\"SumStock\", sum(\"BmcProfit\") \"SumProfit\" from \"BtmCosts\" group by \"BmcElement\") c join "
           "\"Materials\" on \"ElmID\" = \"BmcElement\" left join (select distinct on (i.\"BtmElement\") "
           "i.\"BtmElement\", i.\"BtmUntSize\", i.\"BtmPrice\" from \"BilItems\" i join \"Muniments\" u on u.\"MunID\" "
           "= i.\"BtmMuniment\" where u.\"MunKind\" = 10 and i.\"BtmDebit\" > 0 order by i.\"BtmElement\", "
           "i.\"BtmDate\" "
           "desc, i.\"BtmMaster\" desc, i.\"BtmNumber\" desc) l on l.\"BtmElement\" = \"BmcElement\" order by "
           "\"ElmCode\"";
}

const std::vector<std::pair<std::string, std::string>> kCompareParams = {
    {"ShowDebit", "True"}, {"ShowCredit", "True"}, {"ShowZero", "True"}};
const std::vector<const char*> kCompareLayouts = {"MatCode", "BtmWarehouse", "MatWACost", "MatFIFOCost", "MatLIFOCost"};

std::string CompareSQL() {
    const std::string cost = "vqeCost((\"BtmcMnoCosting\", %d, \"BtmcMnoKind\", \"BtmcDebit\", \"BtmcCredit\", "
                             "\"BtmcPrice\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '{}')) over w";
    std::string ways;
    for (int way = 0; way < 3; ++way) {
        std::string call = cost;
        call.replace(call.find("%d"), 2, std::to_string(way));
        ways += ", (" + call + ").\"CostPrice\" c" + std::to_string(way);
    }
    return "select distinct on (\"BtmcWarehouse\", \"BtmcElement\") m.\"ElmCode\", w.\"ElmName\", " + Money("c0") +
           ", " + Money("c1") + ", " + Money("c2") +
           " from (select \"BtmcWarehouse\", \"BtmcElement\", \"BtmcDate\", "
           "\"BtmcMaster\", \"BtmcNumber\"" +
           ways +
           " from \"viewBtmCostCTE\" window w as (partition by "
           "\"BtmcWarehouse\", \"BtmcElement\" order by \"BtmcDate\", \"BtmcMaster\", \"BtmcNumber\")) c join "
           "\"Materials\" m on m.\"ElmID\" = \"BtmcElement\" join \"Warehouses\" w on w.\"ElmID\" = \"BtmcWarehouse\" "
           "order by \"BtmcWarehouse\", \"BtmcElement\", \"BtmcDate\" desc, \"BtmcMaster\" desc, \"BtmcNumber\" desc";
}

// psql's rows of vSQL as "a|b|c".
std::vector<std::string> PeerRows(const std::string& vSQL) {
    return benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), vSQL);
}

void Compared() {
    static const bool compared = [] {
        const auto psql = [](const std::string& vSQL) {
            return [vSQL] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", vSQL});
            };
        };
        benchCold::FirstRuns(
            "the cost balances", &Session(),
            [] {
                benchmark::DoNotOptimize(Generate<TrepMatCostBalances>(kCostBalanceParams, kCostBalanceLayouts, false));
            },
            psql(CostBalancesSQL()));
        benchCold::FirstRuns(
            "the cost compare", &Session(),
            [] { benchmark::DoNotOptimize(Generate<TrepMatCostCompare>(kCompareParams, kCompareLayouts, false)); },
            psql(CompareSQL()));
        const auto check = [](const char* vName, const std::vector<std::string>& vOurs,
                              const std::vector<std::string>& vPeer) {
            for (size_t i = 0; i < vOurs.size() && i < vPeer.size(); ++i)
                if (vOurs[i] != vPeer[i]) {
                    std::fprintf(stderr, "%s: row %zu: the report \"%s\", psql \"%s\"\n", vName, i, vOurs[i].c_str(),
                                 vPeer[i].c_str());
                    break;
                }
            if (vOurs.empty() || vOurs != vPeer)
                throw std::runtime_error(std::string(vName) + ": the report (" + std::to_string(vOurs.size()) +
                                         " rows) and psql (" + std::to_string(vPeer.size()) + " rows) differ");
            std::fprintf(stderr, "%s: the report and psql agree on %zu rows over %lld lines\n", vName, vOurs.size(),
                         Lines());
        };
        check("material balances", Generate<TrepMatBalances>(kBalanceParams, kBalanceLayouts, true),
              PeerRows(BalancesSQL()));
        check("cost balances", Generate<TrepMatCostBalances>(kCostBalanceParams, kCostBalanceLayouts, true),
              PeerRows(CostBalancesSQL()));
        std::vector<std::string> ours = Generate<TrepMatCostCompare>(kCompareParams, kCompareLayouts, true);
        std::vector<std::string> peer = PeerRows(CompareSQL());
        check("cost compare", ours, peer);
        return true;
    }();
    (void)compared;
}

template <class TReport>
void RunReport(benchmark::State& State, const std::vector<std::pair<std::string, std::string>>& vParams,
               const std::vector<const char*>& vLayouts) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(Generate<TReport>(vParams, vLayouts, false));
    State.SetItemsProcessed(State.iterations() * Lines());
}

void RunPsql(benchmark::State& State, const std::string& vSQL) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", vSQL});
    State.SetItemsProcessed(State.iterations() * Lines());
}

void BM_MatBalancesReport(benchmark::State& State) {
    RunReport<TrepMatBalances>(State, kBalanceParams, kBalanceLayouts);
}
void BM_PsqlMatBalances(benchmark::State& State) {
    RunPsql(State, BalancesSQL());
}
void BM_MatCostBalancesReport(benchmark::State& State) {
    RunReport<TrepMatCostBalances>(State, kCostBalanceParams, kCostBalanceLayouts);
}
void BM_PsqlMatCostBalances(benchmark::State& State) {
    RunPsql(State, CostBalancesSQL());
}
void BM_MatCostCompareReport(benchmark::State& State) {
    RunReport<TrepMatCostCompare>(State, kCompareParams, kCompareLayouts);
}
void BM_PsqlMatCostCompare(benchmark::State& State) {
    RunPsql(State, CompareSQL());
}

BENCHMARK(BM_MatBalancesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlMatBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MatCostBalancesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlMatCostBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MatCostCompareReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlMatCostCompare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBalancesCosting_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_MatBalancesReport/iterations:3/real_time", "BM_PsqlMatBalances/iterations:3/real_time"},
         {"BM_MatCostBalancesReport/iterations:3/real_time", "BM_PsqlMatCostBalances/iterations:3/real_time"},
         {"BM_MatCostCompareReport/iterations:3/real_time", "BM_PsqlMatCostCompare/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
