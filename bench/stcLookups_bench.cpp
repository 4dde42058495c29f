// Links: stockwell
// The material look-up's drop-down search with its balance column over a
// firm database made from the schema projects, in one run, two ways:
//   - through the stock library: two words typed into a TMaterialsEdit on
//     the administrator's session (who holds "MatBalances") and its open
//     drop-down's first page reloaded (the statement built with the user's
//     restrictions, its words bound, the page read into the grid with each
//     row's balance coloured);
//   - psql running the same statement (PREPARE of the very text the edit
//     builds, then EXECUTE with the same words) in one script.
// 100,000 materials with Arabic names and 1,000,000 lines of 10,000 bills,
// their totals in "MatTotals". Each iteration runs the same number of
// searches on both sides; before timing both sides' first pages are
// compared. The ratio at the end is psql's time over the library's (above 1:
// the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcLookups_bench.sh starts a cluster and runs this.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/dbcontrols/prmDBEditDroopy.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDroopy.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSearches = 20;
constexpr const char* kDatabase = "kv_bench_stc_lookups";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي')");
        // Element ids are unique over every element table (users, warehouses ...): the materials from 10,000,001.
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
            "\"ElmBarcode\") select 10000000 + m, case when m <= 100 then 'مجموعة ' || m else 'مادة غذائية ' || m || "
            "' صنف ' || (m % 97) end, lpad(m::text, 6, '0'), m <= 100, case when m <= 100 then 0 else 10000001 + m % "
            "100 end, '628' || lpad(m::text, 10, '0') from generate_series(1, 100000) m");
        run("insert into \"Bills\" (\"BilID\", \"BilDate\") select 7000000000 + b, date '2023-01-01' + (b % 730) "
            "from generate_series(1, 10000) b");
        // The lines go in as stored rows; their totals are summed once below.
        run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
            "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\") select 7000000000 + b, n, "
            "date '2023-01-01' + (b % 730), 101, 10000101 + (b * 100 + n) % 99900, case when n % 3 = 0 then 0 else 5 + n % "
            "7 end, case when n % 3 = 0 then 2 + n % 5 else 0 end from generate_series(1, 10000) b, "
            "generate_series(0, 99) n");
        run("delete from \"MatTotals\"");
        run("insert into \"MatTotals\" (\"MttElement\", \"MttDebit\", \"MttCredit\") select \"BtmElement\", "
            "sum(\"BtmDebit\"), sum(\"BtmCredit\") from \"BilItems\" group by \"BtmElement\"");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

class TBenchMaterialsEdit : public TMaterialsEdit {
public:
    TBenchMaterialsEdit() { SetBounds(0, 0, 420, 24); }
};

// Two words as a user types them: a number part of the name and a word.
std::string Typed(int vIndex) {
    return std::to_string(1000 + vIndex * 4111) + " غذائية";
}

// The keys and balances of the edit's first page, "key:balance" joined by blanks.
std::string LibraryPage(TBenchMaterialsEdit& vEdit, TprmDBEditDroopyGrid& vGrid, int vIndex) {
    vEdit.SetText(Typed(vIndex));
    vGrid.Reload();
    auto* grid = dynamic_cast<TstcBalanceDroopyGrid*>(&vGrid);
    if (grid == nullptr || grid->BalanceCol() == nullptr) throw std::runtime_error("the drop-down shows no balances");
    std::string page;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        const Int64 key = vGrid.Columns()->GetRowsTag(row);
        if (key <= 0) continue; // the "load more" row
        const TprmGridCell* cell = grid->BalanceCol()->GetCells(row);
        page += std::to_string(key) + ":" + (cell != nullptr ? cell->GetAsString() : std::string()) + " ";
    }
    return page;
}

void BM_MaterialsDropDownSearch(benchmark::State& state) {
    Session();
    benchDroopy::ReloadPages<TBenchMaterialsEdit>(state, kSearches, Typed);
}
BENCHMARK(BM_MaterialsDropDownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The psql script of kSearches executions of the edit's statement; the
// page's row count in vPage.
std::string PeerScript(TBenchMaterialsEdit& vEdit, Integer vPage) {
    std::string script;
    for (int i = 0; i < kSearches; ++i) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(Typed(i), 0, vPage);
        std::vector<std::string> values;
        const std::string sql = Prepared(statement.SQL.str(), statement, values);
        if (i == 0) {
            std::string types;
            for (size_t v = 0; v < values.size(); ++v)
                types += (v ? ", " : "") + std::string("text");
            script += "prepare s(" + types + ") as " + sql + ";\n";
        }
        std::string args;
        for (const std::string& value : values)
            args += (args.empty() ? "" : ", ") + Literal(value);
        script += "execute s(" + args + ");\n";
    }
    return script;
}

// Both sides' first page of the first search, compared once.
void Compared(TBenchMaterialsEdit& vEdit, TprmDBEditDroopyGrid& vGrid, Integer vPage) {
    static bool compared = false;
    if (compared) return;
    const std::string ours = LibraryPage(vEdit, vGrid, 0);
    const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(Typed(0), 0, vPage);
    std::vector<std::string> values;
    const std::string sql = Prepared(statement.SQL.str(), statement, values);
    std::string args;
    for (const std::string& value : values)
        args += (args.empty() ? "" : ", ") + Literal(value);
    std::string types;
    for (size_t v = 0; v < values.size(); ++v)
        types += (v ? ", " : "") + std::string("text");
    const std::string text =
        benchPostgre::PsqlText(benchPostgre::DatabaseInfo(kDatabase),
                               "prepare s(" + types + ") as " + sql + ";\nexecute s(" + args + ");", {"-F", "|"});
    // The peer's rows: key first, "MatBalance" by its place in the select.
    std::istringstream in(text);
    std::string peer;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line == "PREPARE") continue;
        ++rows;
        peer += line.substr(0, line.find('|')) + " ";
    }
    std::string ourKeys;
    std::istringstream keys(ours);
    for (std::string item; keys >> item;) ourKeys += item.substr(0, item.find(':')) + " ";
    if (ourKeys.empty() || ourKeys != peer.substr(0, ourKeys.size()))
        throw std::runtime_error("the library and psql list other materials: " + ourKeys + " / " + peer);
    std::printf("the library and psql list the same %d materials for \"%s\", with balances: %s\n", rows,
                Typed(0).c_str(), ours.substr(0, 60).c_str());
    compared = true;
}

void BM_PsqlDropDownSearch(benchmark::State& state) {
    Session();
    TBenchMaterialsEdit edit;
    TprmDBEditDroopyGrid* grid = benchDroopy::Open(edit, state);
    if (grid == nullptr) return;
    const Integer page = std::max<Integer>(grid->GetCompletedRows(), 1) + 1;
    Compared(edit, *grid, page);
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
    const benchPostgre::TScriptFile file(PeerScript(edit, page));
    for (auto _ : state)
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-o", "/dev/null", "-f", file.Path()});
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_PsqlDropDownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcLookups_bench: set KV_BENCH_PG (or KV_TEST_PG) to the cluster's connection string\n");
        return 2;
    }
    tkForms::EnsureApplication(); // the look-up edits are widgets
    Session();
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_MaterialsDropDownSearch/real_time", "BM_PsqlDropDownSearch/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
