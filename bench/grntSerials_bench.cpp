// Links: warrantly
// A guarantee purchase of 2,000 screens saved with their serial numbers, over
// a firm database made from the schema projects, in one run, two ways:
//   - through the guarantee bill's serials grid, the rows typed into its
//     cells and written as the bill's save writes them (the bill's serials
//     cleared, then one statement of bound arrays);
//   - psql running the same delete and 2,000 inserts as one script in one
//     transaction.
// Serials such as "SN-000123" of a 55-inch screen, references as the grid
// leaves them (-1). Before timing, both sides write once and the rows they
// left are compared. The ratio at the end is psql's time over ours (above 1:
// we are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/grntSerials_bench.sh
// starts a cluster and runs this.

#include "modules/guarantees/grntCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include "platform/toolkit/tkForms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_guarantees";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr Int64 kBill = 5000000001LL;
constexpr int kSerials = 2000;

std::string Serial(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "SN-%06d", 100000 + i);
    return text;
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchStock::InsertSaleBasics(firm);
        for (const char* sql :
             {"insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (4, 'شاشة سامسونج 55', 4)",
              "insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000001, '2026-03-01')",
              "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
              "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (5000000001, 0, "
              "'2026-03-01', 101, 4, 2000, 0, 3000000, 0, 1)"})
            benchPostgre::Psql(firm, {"-c", sql});
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        // A grid needs the widget toolkit; no screen is shown.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        tkForms::EnsureApplication();
        Fill();
        return benchStock::StockSession(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

// The grid holding the 2,000 serials typed, their reference cells empty.
std::unique_ptr<TgrntSerialsGrid>& Grid() {
    static std::unique_ptr<TgrntSerialsGrid> grid = [] {
        (void)Session();
        std::unique_ptr<TgrntSerialsGrid> made = rtl::New<TgrntSerialsGrid>();
        made->ReadGrid(kBill, prmClasses::MakeParams());
        for (int i = 0; i < kSerials; ++i) {
            (void)made->Columns()->GetForceRows(i);
            made->SetActiveRow(i);
            made->SerialsCol->SetAsString(Serial(i));
        }
        return made;
    }();
    return grid;
}

void SaveThroughGrid() {
    TgrntSerialsGrid& grid = *Grid();
    TkvcSQLTransaction* transaction = grid.Transaction();
    if (transaction == nullptr) throw std::runtime_error("the grid has no transaction");
    transaction->Start();
    grid.SetModified(true);
    grid.WriteGrid(kBill, prmClasses::MakeParams());
    transaction->Commit();
}

void SaveThroughPsql() {
    static const std::string script = [] {
        std::string text = "begin;\ndelete from \"BtmSerials\" where \"BtsMaster\" = 5000000001;\n";
        for (int i = 0; i < kSerials; ++i)
            text += "insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", "
                    "\"BtsSerialID\") values (5000000001, 0, " +
                    std::to_string(i) + ", '" + Serial(i) + "', -1);\n";
        return text + "commit;\n";
    }();
    const benchPostgre::TScriptFile file(script);
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", file.Path()});
}

std::string StoredSerials() {
    return benchPostgre::PsqlText(benchPostgre::DatabaseInfo(kDatabase),
                                  "select md5(string_agg(concat_ws('|', \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", "
                                  "\"BtsSerialID\"), ',' order by \"BtsIndex\")) || ' ' || count(*) from "
                                  "\"BtmSerials\" where \"BtsMaster\" = 5000000001");
}

void Compared() {
    static const bool compared = [] {
        SaveThroughGrid();
        const std::string ours = StoredSerials();
        SaveThroughPsql();
        const std::string peer = StoredSerials();
        benchPostgre::RequireSameRows(ours == peer && ours.find(" 2000") != std::string::npos, "guarantees",
                                      "the serials grid", ours, peer);
        std::printf("the serials grid and psql leave the same %d serials\n", kSerials);
        return true;
    }();
    (void)compared;
}

template <void (*Save)()> void RunSave(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Save();
    State.SetItemsProcessed(State.iterations() * kSerials);
}

void BM_GuaranteeSerialsGrid(benchmark::State& State) {
    RunSave<SaveThroughGrid>(State);
}

void BM_GuaranteeSerialsPsql(benchmark::State& State) {
    RunSave<SaveThroughPsql>(State);
}

BENCHMARK(BM_GuaranteeSerialsGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GuaranteeSerialsPsql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "grntSerials_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_GuaranteeSerialsGrid/iterations:5/real_time", "BM_GuaranteeSerialsPsql/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
