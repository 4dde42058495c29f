// Links: corebook toolkit
//
// The element look-up's drop-down search over 100,000 elements of a firm
// database made from the core schema project: typing words into a
// TvqeElementsEdit and reloading its open drop-down's first page (the
// statement built, its words bound, the page read into the grid), beside
// psql running the same statement (PREPARE of the very text the edit builds,
// then EXECUTE with the same words) in one script, same run. Each iteration
// runs the same number of searches on both sides; the ratio is printed at
// the end. The cluster is KV_BENCH_PG (or KV_TEST_PG); see
// bench/vqeDBCtrls_bench.sh.

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBEditDroopy.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDroopy.h"
#include "bench/benchFirm.h"
#include "bench/benchPGSession.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSearches = 20;
constexpr const char* kDatabase = "kv_bench_vqelookups";

// The firm database with 100,000 elements under 100 books, made once.
const std::string& Database() {
    static const std::string info = [] {
        const std::string made = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(made,
                           {"-c",
                            "insert into \"Elements\" (\"ElmID\", \"ElmClassName\", \"ElmCode\", \"ElmName\", "
                            "\"ElmIsBook\", \"ElmParent\", \"ElmBarcode\", \"ElmInactive\") "
                            "select 2000000000 + g, 'Accounts', lpad(g::text, 6, '0'), "
                            "case when g <= 100 then 'مجموعة ' || g else 'حساب العميل ' || g || ' فرع ' || (g % 97) end, "
                            "g <= 100, case when g <= 100 then 0 else 2000000000 + 1 + g % 100 end, "
                            "'628' || lpad(g::text, 10, '0'), false from generate_series(1, 100000) g",
                            "-c", "analyze \"Elements\""});
        return made;
    }();
    return info;
}

benchPGSession::TFrameworkSession& Session() {
    static benchPGSession::TFrameworkSession session(kDatabase, true);
    return session;
}

// The element look-up on the benchmark's transaction (no ERP session: no
// user restrictions, as for an administrator).
class TBenchElementsEdit : public TvqeElementsEdit {
public:
    TBenchElementsEdit() { SetBounds(0, 0, 320, 24); }
    TkvcSQLTransaction* Transaction() override { return Session().Transaction.get(); }
};

// Two words as a user types them: a number part and a word of the name.
std::string Typed(int vIndex) {
    return std::to_string(1000 + vIndex * 4111) + " العميل";
}

void BM_ElementsDropDownSearch(benchmark::State& state) {
    benchDroopy::ReloadPages<TBenchElementsEdit>(state, kSearches, Typed);
}
BENCHMARK(BM_ElementsDropDownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statement's "?Name" parameters as $1.. in the order of its bound values.
std::string Prepared(std::string vSQL, const TprmLookupStatement& vStatement, std::vector<std::string>& vValues) {
    int n = 0;
    for (const auto& [name, value] : vStatement.Params) {
        const std::string marker = "?" + name;
        size_t at = vSQL.find(marker);
        if (at == std::string::npos) continue;
        const std::string dollar = "$" + std::to_string(++n);
        for (; at != std::string::npos; at = vSQL.find(marker, at + dollar.size()))
            vSQL.replace(at, marker.size(), dollar);
        vValues.push_back(value);
    }
    return vSQL;
}

std::string Literal(const std::string& vValue) {
    std::string quoted = "'";
    for (char c : vValue)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

void BM_PsqlDropDownSearch(benchmark::State& state) {
    TBenchElementsEdit edit;
    TprmDBEditDroopyGrid* grid = benchDroopy::Open(edit, state);
    if (grid == nullptr) return;
    const Integer page = std::max<Integer>(grid->GetCompletedRows(), 1) + 1;
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
    std::string script;
    for (int i = 0; i < kSearches; ++i) {
        const TprmLookupStatement statement = edit.DBSQLHelper().GetDroopySQL(Typed(i), 0, page);
        std::vector<std::string> values;
        const std::string sql = Prepared(statement.SQL.str(), statement, values);
        if (i == 0) script += "prepare s(text, text, text, text) as " + sql + ";\n";
        std::string args;
        for (const std::string& value : values)
            args += (args.empty() ? "" : ", ") + Literal(value);
        script += "execute s(" + args + ");\n";
    }
    const benchPostgre::TScriptFile file(script);
    for (auto _ : state)
        benchPostgre::Psql(Database(), {"-f", file.Path()});
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_PsqlDropDownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeDBCtrls_bench: set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    tkForms::EnsureApplication(); // the look-up edits are widgets
    Database();
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_ElementsDropDownSearch/real_time", "BM_PsqlDropDownSearch/real_time"}},
        benchRatio::TTimeKind::Real);
}
