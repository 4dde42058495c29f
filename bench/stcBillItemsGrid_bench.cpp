// Links: stockwell
// Reading a saved sale bill of 1,000 lines into the bill items grid over a
// firm database made from the schema projects, in one run, two ways:
//   - through the stock library: TstcBilItemsGrid.ReadGrid on the
//     administrator's session transaction, as the bill form opens a bill:
//     the one select of the lines with their material, warehouse balance,
//     unit, serial numbers (aggregated per line) and the four tax rates and
//     amounts of every line, each record turned into the line's material
//     context and its cells;
//   - psql running that very select (the text the grid made, taken from its
//     read hook) and printing the rows unaligned.
// The bill: 200 groceries and 20 devices with Arabic names, quantities 1 to
// 24 (some 2.5 kg), prices 3.25 to 3,474, four output taxes on every line
// (15 %, 2.5 %, 1 %, 0.5 %), two serial numbers on each device line, in a firm
// that holds 200 earlier bills of 100 lines. Before timing, the grid's rows
// are compared with psql's sums over the same select; the ratio at the end
// is psql's time over the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/stcBillItemsGrid_bench.sh
// starts a cluster and runs this.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchLineForms.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_bill_items_grid";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kLines = 1000;
constexpr Int64 kBill = 5000000123;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchLineForms::InsertGridFirm(firm);
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        kind->SetAccDiscount(530);
        kind->SetAccTax(520);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(kKind) + ", 'فاتورة مبيعات', 'SaleBill', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
        // A firm with history: 200 earlier bills of 100 lines.
        run("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\") select 41, date "
            "'2024-03-01' + (b % 28), 501, 101 from generate_series(1, 200) b");
        run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", "
            "\"BtmElement\", \"BtmUnity\", \"BtmDebit\", \"BtmCredit\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", "
            "\"BtmCurTotal\", \"BtmTotal\", \"BtmEqu\") select b.\"BilID\", n, 41, b.\"BilDate\", 101, 1000 + (n * 3 + "
            "b.\"BilID\"::int) % 220, 50, 40, 0, 40, 1, 10, 400, 400, 1 from \"Bills\" b cross join "
            "generate_series(0, 99) n");

        // The bill: line i sells material m; prices and quantities as a
        // grocer's and a phone shop's; the amounts stored with the sale's sign.
        run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", "
            "\"BilCur\", \"BilEqu\") values (" +
            std::to_string(kBill) + ", 41, '2024-03-29', 501, 101, 1, 1)");
        run(benchLineForms::GridLinesTable(kLines) +
            "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
            "\"BtmAccount\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", \"BtmDebit\", \"BtmCredit\", \"BtmBarcode\", "
            "\"BtmElement\", \"BtmUnity\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", "
            "\"BtmCurTotal\", \"BtmTotal\", \"BtmNote\", \"BtmIsAuto\") select " +
            std::to_string(kBill) +
            ", i, 0, 41, '2024-03-29', 501, 101, 1, 1, 0, q, '628110' || lpad(m::text, 7, '0'), m, 50, -q, 1, p, 19, "
            "-round(pre * 0.19, 4), -(pre + round(pre * 0.19, 4)), -(pre + round(pre * 0.19, 4)), case when i % 4 = 0 "
            "then 'تسليم من المستودع الرئيسي' else '' end, false from lines;\n" +
            benchLineForms::GridTaxesAndSerials(kBill, "BtmTaxes", "Btx", "BtmSerials", "Bts"));
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(
            benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

TkvcSQLTransaction& Transaction() {
    (void)Session();
    return stcClasses::stcAgent()->SessionTransaction();
}

// The bill items grid; the text of its line select is kept as it is made.
class TBenchItemsGrid : public TstcBilItemsGrid {
public:
    std::string SelectText;

protected:
    void DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) override {
        TstcBilItemsGrid::DoGatherReadSQL(vGather, vParams);
        if (SelectText.empty()) SelectText = vGather.MakeSelectSQL().str();
    }
};

// The grid of a sale in the base currency, bound as the bill form binds it.
TBenchItemsGrid& Grid() {
    static const std::unique_ptr<TBenchItemsGrid> grid = [] {
        tkForms::EnsureApplication();
        (void)Session();
        return benchLineForms::BoundGrid<TBenchItemsGrid>(kKind);
    }();
    return *grid;
}

void ReadThroughGrid() {
    benchLineForms::ReadGrid(Grid(), Transaction(), kBill);
}

using benchLineForms::Money;

// Lines, quantities, totals, the value of the second tax and serial numbers,
// as the grid holds them after a read.
std::string GridSums() {
    TBenchItemsGrid& grid = Grid();
    Integer lines = 0;
    Integer serials = 0;
    Currency qnt;
    Currency total;
    Currency municipal;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        const TMatData* data = grid.RowMatData(row);
        if (data == nullptr) continue;
        ++lines;
        serials += data->Serials().Count();
        qnt += grid.QntCol->ReadRowValue<Currency>(row);
        total += grid.TotalCol->ReadRowValue<Currency>(row);
        municipal += grid.TaxAmountColOf(11)->ReadRowValue<Currency>(row);
    }
    return std::to_string(lines) + "|" + Money(qnt) + "|" + Money(total) + "|" + Money(municipal) + "|" +
           std::to_string(serials);
}

// The same figures summed by PostgreSQL over the grid's own select.
std::string PsqlSums(const std::string& vSelect) {
    const std::string line = benchPostgre::PsqlFirstLine(
        benchPostgre::DatabaseInfo(kDatabase),
        "select count(*) || '|' || to_char(sum(abs(\"BtmQnt\")), 'FM999999990.0000') || '|' || "
        "to_char(sum(abs(\"BtmCurTotal\")), 'FM999999990.0000') || '|' || to_char(sum(abs(\"Tax11V\")), "
        "'FM999999990.0000') || '|' || sum(coalesce(cardinality(\"BtsSerial\"), 0)) from (" +
            vSelect + ") s");
    return line;
}

void Compared() {
    static const bool compared = [] {
        ReadThroughGrid();
        const std::string select = Grid().SelectText;
        if (select.empty()) throw std::runtime_error("the grid made no select");
        const std::string ours = GridSums();
        const std::string peer = PsqlSums(select);
        if (ours != peer)
            throw std::runtime_error("the grid and psql read other lines: grid " + ours + ", psql " + peer);
        std::printf("the grid and psql read the same bill: lines|quantity|total|second tax|serials %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_BilItemsGridRead(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        ReadThroughGrid();
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlBilItemsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const std::string select = Grid().SelectText;
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-c", select});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_BilItemsGridRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlBilItemsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBillItemsGrid_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BilItemsGridRead/iterations:20/real_time", "BM_PsqlBilItemsSelect/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
