// Links: userkit
//
// Key arrays over a table of 100,000 accounts: FillKeyArray (the highest ID,
// then every row's ID, name and code into the array) beside psql running the
// same two statements, its output (unaligned) discarded. Each iteration runs
// ten loads on both sides, so psql's start-up is shared by ten; the ratio is
// printed at the end. The cluster is KV_BENCH_PG (or KV_TEST_PG); see
// bench/vqClassesRequests_bench.sh.

#include "core/users/vqClasses.h"

#include "bench/benchPGSession.h"
#include "bench/benchRatio.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rows = 100000;
constexpr int LoadsPerIteration = 10;

// A database of one table "Accounts" ("ElmID" integer, "ElmName", "ElmCode").
benchPGSession::TBenchDatabase& Database() {
    static benchPGSession::TBenchDatabase database(
        "bench_keyarrays_",
        {"create table \"Accounts\" (\"ElmID\" integer primary key, \"ElmName\" varchar(100), "
         "\"ElmCode\" varchar(20))",
         "insert into \"Accounts\" select g, 'حساب العميل ' || g, lpad(g::text, 7, '0') from generate_series(1, " +
             std::to_string(Rows) + ") g",
         "analyze \"Accounts\""});
    return database;
}

benchPGSession::TFrameworkSession& Session() {
    static benchPGSession::TFrameworkSession session = [] {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        return benchPGSession::TFrameworkSession(Database().Name, true);
    }();
    return session;
}

void BM_FillKeyArray(benchmark::State& state) {
    TKeyArray keys;
    for (auto _ : state) {
        for (int i = 0; i < LoadsPerIteration; ++i) {
            vqClasses::FillKeyArray(Session().Transaction.get(), "Accounts", "ElmID", "ElmName", keys, "ElmCode");
            if (keys.size() != Rows + 1 || keys[Rows].Hit != 1) state.SkipWithError("rows missing");
        }
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * LoadsPerIteration * Rows);
}
BENCHMARK(BM_FillKeyArray)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two statements FillKeyArray runs, built the same way.
std::string LoadScript() {
    const std::string table = "Accounts";
    TSQLGather gather{TSQLName{table}};
    gather.RegisterField(TSQLName{std::string("ElmID")});
    gather.RegisterField(TSQLName{std::string("ElmName")});
    gather.RegisterField(TSQLName{std::string("ElmCode")}, false, "CodeFld");
    const std::string max = "select Max(" + prmSQL::GDBName(TSQLName{std::string("ElmID")}).str() + ") from " +
                            prmSQL::GDBName(TSQLName{table}).str() + ";\n";
    const std::string select = gather.MakeSelectSQL().str() + ";\n";
    std::string script;
    for (int i = 0; i < LoadsPerIteration; ++i)
        script += max + select;
    return script;
}

void BM_PsqlSelect(benchmark::State& state) {
    const benchPostgre::TScriptFile file(LoadScript());
    for (auto _ : state)
        benchPostgre::Psql(benchPostgre::DatabaseInfo(Database().Name), {"-A", "-t", "-f", file.Path()});
    state.SetItemsProcessed(state.iterations() * LoadsPerIteration * Rows);
}
BENCHMARK(BM_PsqlSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "Set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    Database();
    return benchRatio::RunAndCompare(argc, argv, {{"BM_FillKeyArray/real_time", "BM_PsqlSelect/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
