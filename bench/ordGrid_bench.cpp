// Links: orderly
// Reading a saved sale request of 1,000 lines into the order-line grid over
// a firm database made from the schema projects, in one run, two ways:
//   - through the orders library: TordBaseGrid.ReadGrid on the
//     administrator's session transaction, as the order form opens an order:
//     the one select of the lines with their material, warehouse balance,
//     unit, reference order, two descriptor values and the four tax rates and
//     amounts of every line, each record turned into the line's material
//     context and its cells, then the serial numbers' select;
//   - psql running those very two selects (the line select the grid made,
//     and its serials select) and printing the rows unaligned.
// The order: 200 groceries and 20 devices with Arabic names, quantities 1 to
// 24 (some 2.5 kg), prices 3.25 to 3,474, four output taxes on every line
// (15 %, 2.5 %, 1 %, 0.5 %), a contract number and a delivery date on every
// line, two serial numbers on each device line, in a firm that holds 200
// earlier orders of 100 lines. Before timing, the grid's rows are compared
// with psql's sums over the same select; the ratio at the end is psql's time
// over the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/ordGrid_bench.sh starts
// a cluster and runs this.

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/controls/ordGrids.h"

#include "modules/stock/agent/stcClasses.h"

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

constexpr const char* kDatabase = "kv_bench_order_grid";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kLines = 1000;
constexpr Int64 kOrder = 5000000321;

// The serials' select the grid runs after its lines (its id bound there).
std::string SerialsSelect() {
    return "select \"OtsNumber\", \"OtsSerial\" from \"OtmSerials\" where \"OtsMaster\" = " + std::to_string(kOrder) +
           " order by \"OtsMaster\", \"OtsNumber\", \"OtsIndex\"";
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchLineForms::InsertGridFirm(firm);
        // Two line descriptors of the kind's group: a contract number and a
        // delivery date.
        run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (71, 'رقم العقد', 0, 'Text', '', '{OrdItems}'), (72, 'تاريخ التسليم', 3, 'Date', "
            "'', '{OrdItems}')");
        run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (6, 'بيانات "
            "السطر', 'OrdItems', '{71,72}')");
        std::unique_ptr<TordSaleRequestsMuniment> kind = rtl::New<TordSaleRequestsMuniment>();
        kind->SetAccDiscount(530);
        kind->SetAccTax(520);
        kind->SetAccMaterial(510);
        kind->SetBtmDscGroup(6);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (" +
            std::to_string(kKind) + ", 'طلب مبيعات', 'ordSaleRequest', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
        // A firm with history: 200 earlier orders of 100 lines.
        run("insert into \"Orders\" (\"OrdMuniment\", \"OrdDate\", \"OrdAccount\", \"OrdWarehouse\") select 41, date "
            "'2024-03-01' + (b % 28), 501, 101 from generate_series(1, 200) b");
        run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmUnity\", "
            "\"OtmDebit\", \"OtmCredit\", \"OtmQnt\", \"OtmUntSize\", \"OtmPrice\") select o.\"OrdID\", n, 41, 1000 + "
            "(n * 3 + o.\"OrdID\"::int) % 220, 50, 0, 40, -40, 1, 10 from \"Orders\" o cross join generate_series(0, "
            "99) n");

        // The order: line i sells material m, the amounts stored with the
        // sale's sign.
        run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdDate\", \"OrdAccount\", \"OrdWarehouse\", "
            "\"OrdCur\", \"OrdEqu\") values (" +
            std::to_string(kOrder) + ", 41, '2024-03-29', 501, 101, 1, 1)");
        run(benchLineForms::GridLinesTable(kLines) +
            "insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmFace\", \"OtmMuniment\", \"OtmDebit\", "
            "\"OtmCredit\", \"OtmBarcode\", \"OtmElement\", \"OtmUnity\", \"OtmQnt\", \"OtmUntSize\", \"OtmPrice\", "
            "\"OtmTaxRate\", \"OtmTax\", \"OtmNote\", \"OtmIsAuto\") select " +
            std::to_string(kOrder) +
            ", i, 0, 41, 0, q, '628110' || lpad(m::text, 7, '0'), m, 50, -q, 1, p, 19, -round(pre * 0.19, 4), case "
            "when i % 4 = 0 then 'تسليم من المستودع الرئيسي' else '' end, false from lines;\n" +
            benchLineForms::GridTaxesAndSerials(kOrder, "OtmTaxes", "Otx", "OtmSerials", "Ots") + ";\n"
            "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
            "select 'OrdItems', " +
            std::to_string(kOrder) +
            ", i, d, case when d = 71 then 'C-2024/' || (i / 50) else to_char(date '2024-04-01' + i % 30, "
            "'YYYY-MM-DD') end from lines cross join (values (71), (72)) dd(d)");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        return benchSession::Registered(
            benchSession::LogInWithAgent<TordAgent>("TordAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

TkvcSQLTransaction& Transaction() {
    (void)Session();
    return stcClasses::stcAgent()->SessionTransaction();
}

// The order-line grid of a sale request in the base currency, bound as the
// order form binds it.
TordBaseGrid& Grid() {
    static const std::unique_ptr<TordBaseGrid> grid = [] {
        tkForms::EnsureApplication();
        (void)Session();
        return benchLineForms::BoundGrid<TordBaseGrid>(kKind);
    }();
    return *grid;
}

void ReadThroughGrid() {
    benchLineForms::ReadGrid(Grid(), Transaction(), kOrder);
}

using benchLineForms::Money;

// Lines, quantities, the value of the second tax, the lines with a contract
// number, and serial numbers, as the grid holds them after a read.
std::string GridSums() {
    TordBaseGrid& grid = Grid();
    Integer lines = 0;
    Integer serials = 0;
    Integer contracts = 0;
    Currency qnt;
    Currency municipal;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        const TMatData* data = grid.RowMatData(row);
        if (data == nullptr) continue;
        ++lines;
        serials += data->Serials().Count();
        qnt += grid.QntCol->ReadRowValue<Currency>(row);
        municipal += grid.TaxAmountColOf(11)->ReadRowValue<Currency>(row);
        grid.SetActiveRow(row);
        if (grid.DscCols().size() > 71 && grid.DscCols()[71] != nullptr && !grid.DscCols()[71]->AsString().empty())
            ++contracts;
    }
    return std::to_string(lines) + "|" + Money(qnt) + "|" + Money(municipal) + "|" +
           std::to_string(contracts) + "|" + std::to_string(serials);
}

// The same figures by PostgreSQL over the grid's own selects.
std::string PsqlSums(const std::string& vSelect) {
    return benchPostgre::PsqlFirstLine(
        benchPostgre::DatabaseInfo(kDatabase),
        "select count(*) || '|' || to_char(sum(abs(\"OtmQnt\")), 'FM999999990.0000') || '|' || "
        "to_char(sum(abs(\"Tax11V\")), 'FM999999990.0000') || '|' || count(\"Dscd71\") || '|' || (select count(*) "
        "from (" +
            SerialsSelect() + ") r) from (" + vSelect + ") s");
}

void Compared() {
    static const bool compared = [] {
        ReadThroughGrid();
        const std::string select = Grid().ReadSQL();
        if (select.empty()) throw std::runtime_error("the grid made no select");
        const std::string ours = GridSums();
        const std::string peer = PsqlSums(select);
        if (ours != peer)
            throw std::runtime_error("the grid and psql read other lines: grid " + ours + ", psql " + peer);
        std::printf("the grid and psql read the same order: lines|quantity|second tax|contracts|serials %s\n",
                    ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_OrdGridRead(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        ReadThroughGrid();
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlOrdItemsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const std::string select = Grid().ReadSQL();
    const std::string serials = SerialsSelect();
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-c", select, "-c", serials});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_OrdGridRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlOrdItemsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordGrid_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_OrdGridRead/iterations:20/real_time", "BM_PsqlOrdItemsSelect/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
