// Links: gridworks toolkit
//
// Lookups on a table of 1,000,000 accounts: completing typed code prefixes
// (the lookup SQL helper, its prepared command reused) and filling the first
// page of an open lookup drop-down (the grid reloaded: statement, rows,
// cells), beside psql running the same statements (PREPARE of the very text
// the helper builds, then EXECUTE with the same values) in one script. Each
// iteration runs the same number of queries on both sides; the ratios are
// printed at the end. The cluster is KV_BENCH_PG (or KV_TEST_PG); see
// bench/prmLookups_bench.sh.

#include "framework/dbcontrols/prmDBEditDroopy.h"
#include "framework/dbcontrols/prmLookupEdit.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDroopy.h"
#include "bench/benchPGSession.h"
#include "bench/benchRatio.h"

#include <QCoreApplication>


#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int CompleteQueries = 200;
constexpr int OpenQueries = 200;
constexpr int TypedQueries = 4;

// A database of one table "accounts" ("AccID" bigint, code, name, parent, book)
// with 1,000,000 rows, indexes on the code and the name.
benchPGSession::TBenchDatabase& Database() {
    static benchPGSession::TBenchDatabase database(
        "bench_lookups_",
        {"create table accounts (\"AccID\" bigint primary key, \"AccCode\" varchar(20), \"AccName\" "
         "varchar(100), \"AccParent\" bigint, \"AccIsBook\" boolean)",
         "insert into accounts select 3000000000 + g, lpad(g::text, 7, '0'), 'حساب العميل ' || g, 0, g % 1000 = 0 "
         "from generate_series(1, 1000000) g",
         "create index on accounts (\"AccCode\" varchar_pattern_ops)", "create index on accounts (\"AccCode\")",
         "create index on accounts (\"AccName\")", "analyze accounts"});
    return database;
}

// The framework's connection, its shared transaction open as a session keeps it.
benchPGSession::TFrameworkSession& Session() {
    static benchPGSession::TFrameworkSession session = [] {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        return benchPGSession::TFrameworkSession(Database().Name, true);
    }();
    return session;
}

class TBenchLookup : public TprmLookupEdit {
public:
    TBenchLookup() {
        SetTableName("accounts");
        KeyField = "AccID";
        NameField = "AccName";
        CodeField = "AccCode";
        IsBookField = "AccIsBook";
        SetBounds(0, 0, 320, 24);
    }
    TkvcSQLTransaction* Transaction() override { return Session().Transaction.get(); }
};

std::string Prefix(int Index) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", 1 + Index * 37);
    return text;
}

std::string Typed(int Index) {
    return std::to_string(98765 - Index * 1111);
}

// The helper's statement with its one parameter as $1 for PREPARE.
std::string Prepared(std::string SQL, const std::string& Param) {
    const std::string marker = "?" + Param;
    for (size_t at = SQL.find(marker); at != std::string::npos; at = SQL.find(marker))
        SQL.replace(at, marker.size(), "$1");
    return SQL;
}

std::string Literal(const std::string& Value) {
    return "'" + Value + "'"; // digits and "%" only
}

// psql runs the script: PREPARE once, then the EXECUTEs.
void RunPsqlScript(const std::string& Script) {
    const benchPostgre::TScriptFile file(Script);
    benchPostgre::Psql(benchPostgre::DatabaseInfo(Database().Name), {"-f", file.Path()});
}

void BM_LookupCompleteCode(benchmark::State& state) {
    TBenchLookup edit;
    TprmDBSQLHelper& helper = edit.DBSQLHelper();
    for (auto _ : state) {
        for (int i = 0; i < CompleteQueries; ++i) {
            std::string text = Prefix(i);
            Int64 data = 0;
            Integer len = 0;
            bool more = false;
            if (!helper.CompleteText(text, data, len, {}, more)) state.SkipWithError("not completed");
            benchmark::DoNotOptimize(data);
        }
    }
    state.SetItemsProcessed(state.iterations() * CompleteQueries);
}
BENCHMARK(BM_LookupCompleteCode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PsqlCompleteCode(benchmark::State& state) {
    TBenchLookup edit;
    std::string script =
        "prepare c(text) as " + Prepared(edit.DBSQLHelper().GetFindSQL("AccCode").str(), "Value") + ";\n";
    for (int i = 0; i < CompleteQueries; ++i)
        script += "execute c(" + Literal(Prefix(i) + "%") + ");\n";
    for (auto _ : state)
        RunPsqlScript(script);
    state.SetItemsProcessed(state.iterations() * CompleteQueries);
}
BENCHMARK(BM_PsqlCompleteCode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The edit's drop-down opened; nullptr, the run marked, when none opens.
// The drop-down open on the edit; each query reloads its first page for a text.
void ReloadPages(benchmark::State& state, int vQueries, const std::function<std::string(int)>& vText) {
    benchDroopy::ReloadPages<TBenchLookup>(state, vQueries, vText);
}

void PsqlPages(benchmark::State& state, int vQueries, const std::function<std::string(int)>& vText) {
    TBenchLookup edit;
    TprmDBEditDroopyGrid* grid = benchDroopy::Open(edit, state);
    if (grid == nullptr) return;
    const Integer page = std::max<Integer>(grid->GetCompletedRows(), 1) + 1;
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
    std::string script;
    const std::string empty = edit.DBSQLHelper().GetDroopySQL("", 0, page).SQL.str();
    const std::string typed = Prepared(edit.DBSQLHelper().GetDroopySQL("x", 0, page).SQL.str(), "Words");
    script += "prepare e as " + empty + ";\nprepare t(text) as " + typed + ";\n";
    for (int i = 0; i < vQueries; ++i)
        script += vText(i).empty() ? "execute e;\n" : "execute t(" + Literal("%" + vText(i) + "%") + ");\n";
    for (auto _ : state)
        RunPsqlScript(script);
    state.SetItemsProcessed(state.iterations() * vQueries);
}

std::string NoText(int) {
    return {};
}

void BM_LookupFirstPageOpen(benchmark::State& state) {
    ReloadPages(state, OpenQueries, NoText);
}
BENCHMARK(BM_LookupFirstPageOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PsqlFirstPageOpen(benchmark::State& state) {
    PsqlPages(state, OpenQueries, NoText);
}
BENCHMARK(BM_PsqlFirstPageOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookupFirstPageTyped(benchmark::State& state) {
    ReloadPages(state, TypedQueries, Typed);
}
BENCHMARK(BM_LookupFirstPageTyped)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PsqlFirstPageTyped(benchmark::State& state) {
    PsqlPages(state, TypedQueries, Typed);
}
BENCHMARK(BM_PsqlFirstPageTyped)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "Set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    tkForms::EnsureApplication(); // the lookup edits are widgets
    Database();
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_LookupCompleteCode/real_time", "BM_PsqlCompleteCode/real_time"},
                                      {"BM_LookupFirstPageOpen/real_time", "BM_PsqlFirstPageOpen/real_time"},
                                      {"BM_LookupFirstPageTyped/real_time", "BM_PsqlFirstPageTyped/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
