// Links: linkbase gridworks
// Walking every page of a 100,000-row table (bigint, text, numeric(18,4))
// through a lazy-loading grid: each page is one "order by ... offset ...
// limit 120" statement, its rows written into the grid, and the cursor put on
// the load-more row to fetch the next page, until the last page. Beside it,
// psql runs the same statements from one script, its output sent to
// /dev/null. Each run opens its own connection, as psql does. The figures are
// rows per second; the ratio at the end is psql's time over the grid's
// (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and psql:
//   KV_BENCH_PROGRAM=prmGridsLazy_bench bench/kvcPostgre_bench.sh

#include "framework/grids/prmGrids.h"

#include "base/db/kvcPostgre.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_lazy";
constexpr const char* kPageSQL = "select id, name, amount from stock order by id offset ?first limit ?count";

void Fill() {
    static const bool filled = [] {
        const std::string info = benchPostgre::NewDatabase(kDatabase);
        benchPostgre::Psql(info, {"-c", "create table stock (id bigint primary key, name text, amount numeric(18,4))"});
        benchPostgre::Psql(info, {"-c", "insert into stock select 9000000000 + i, 'صنف رقم ' || i, i * 1.2345"
                                        " from generate_series(1, " +
                                            std::to_string(kRows) + ") i"});
        benchPostgre::Psql(info, {"-c", "vacuum (analyze) stock"});
        return true;
    }();
    (void)filled;
}

std::unique_ptr<TkvcPGConnection> Connect() {
    const std::string info = benchPostgre::ClusterInfo();
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(benchPostgre::InfoValue(info, "host"));
    connection->SetPort(benchPostgre::InfoValue(info, "port"));
    connection->SetUserName(benchPostgre::InfoValue(info, "user"));
    connection->SetResource(kDatabase);
    connection->Connect();
    return connection;
}

// The stock list as a module shows it: pages by offset and limit.
class TStockGrid : public TprmBasicGrid {
public:
    using TprmBasicGrid::LazyLoad;
    std::string ClassName() const override { return "TStockGrid"; }
    TkvcSQLConnection* Connection = nullptr;

    Int64 LazyLoad(Int64 FirstRow, Int64 Count) override {
        auto transaction = Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(kPageSQL);
        kvFields::WriteAsInt64(command->Param("first"), FirstRow);
        kvFields::WriteAsInt64(command->Param("count"), Count);
        SetActiveRow(static_cast<Integer>(FirstRow) - 1);
        Int64 written = 0;
        for (; command->Fetch(); ++written) {
            ActivateNextRow();
            Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Fields()->Items(0)));
            FNameCol->SetAsString(kvFields::ReadAsString(command->Fields()->Items(1)));
            FAmountCol->SetAsString(kvFields::ReadAsString(command->Fields()->Items(2)));
        }
        return written;
    }

protected:
    void CreateColumns() override {
        FNameCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(this, "NameCol", "Name", 200, "");
        FAmountCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(this, "AmountCol", "Amount", 100, "");
        SetLazyLoadingCol(FNameCol);
    }

private:
    TprmStdColumn* FNameCol = nullptr;
    TprmStdColumn* FAmountCol = nullptr;
};

void BM_GridLazyLoad(benchmark::State& State) {
    Fill();
    tkForms::EnsureApplication();
    for (auto _ : State) {
        std::unique_ptr<TkvcPGConnection> connection = Connect();
        auto grid = rtl::New<TStockGrid>();
        grid->Connection = connection.get();
        grid->LazyLoad(true);
        while (grid->Columns()->GetRowsTag(grid->RowCount() - 1) == prmLoadMoreTag)
            grid->SetCurRow(grid->RowCount() - 1);
        if (grid->RowCount() != kRows) State.SkipWithError("not every row was loaded");
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// The same 834 statements (833 full pages and one of 40 rows) from one psql
// script.
void BM_PsqlPages(benchmark::State& State) {
    Fill();
    const std::filesystem::path script = std::filesystem::temp_directory_path() / "kv_bench_lazy_pages.sql";
    {
        std::ofstream out(script);
        for (int first = 0; first <= kRows; first += 120)
            out << "select id, name, amount from stock order by id offset " << first << " limit 120;\n";
    }
    const std::string info = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(info, {"-A", "-t", "-f", script.string()});
    std::filesystem::remove(script);
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_GridLazyLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "prmGridsLazy_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_GridLazyLoad/iterations:3/real_time", "BM_PsqlPages/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
