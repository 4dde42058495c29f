// Links: ledgerwise
// The settlement of dues over a book of 10,000 accounts, in one run, two
// ways:
//   - through the settlement lines grid, as the settlement screen does it
//     for a new document of a kind with a book: Fill lists every account of
//     the book with its balance and available balance (the balance look-up
//     and the accounts' names), 1,000 rows are ticked, and WriteGrid stores
//     the 1,000 lines and the document's voucher of 2,000 lines on the
//     session's transaction;
//   - psql running the same work as one hand-written script in one
//     transaction: the balances' select and the names' select, the delete of
//     the document's lines and voucher, the lines as one multi-row insert of
//     literals and the voucher with its lines as another.
// Before timing both sides save their document once and the stored lines
// and voucher lines are compared; the ratio at the end is psql's time over
// the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/vqaAccPays_bench.sh starts a cluster and runs this.

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/grids/vqaGridsPayments.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Each side saves 1,000 settlement lines and their voucher under its own document, in one firm's
// database. Bench() creates that firm with a balance on every account of the book, the document
// kind and two documents, then logs in and makes the grid. Both benchmarks go through Compared()
// first, which throws when the stored rows differ, so the timed loops save documents that have
// already been stored once. The script's amounts are computed from the seeding formula, so the
// seed in Bench() and the literals in PsqlScript() have to change together.
constexpr const char* kDatabase = "kv_bench_accpays";
constexpr Integer kAccounts = 10000;
constexpr Integer kTicked = 1000;
constexpr Integer kFirst = 1001; // the book's first account; the ticked ones are kFirst .. kFirst + kTicked - 1
// Separate ids keep one side from overwriting the other's rows. Both exceed the 32-bit range,
// hence Int64.
constexpr Int64 kOurDocument = 6000000001;
constexpr Int64 kPeerDocument = 6000000002;

// The document's header values for WriteGrid. Account 2 and the date are repeated as literals in
// PsqlScript, so change them in both places. The journal arrives as psql's text, and std::stoll
// throws if it is empty.
std::shared_ptr<IMiscParams> AptBenchParams(const std::string& vJournal) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("AccpAccount")->SetAsInteger(2);
    params->GetParam("AccpDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
    params->GetParam("Journal")->SetAsInt64(std::stoll(vJournal));
    return params;
}

struct TAptBench {
    std::unique_ptr<TvqaPayItemsGrid> Grid;
    // The journals are given by the database when the two documents are inserted, so they are read
    // back and not fixed as constants.
    std::string OurJournal;
    std::string PeerJournal;
};

TAptBench& Bench() {
    static TAptBench bench = [] {
        tkForms::EnsureApplication();
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "admin", "bench-pw");
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'دينار', 1)");
        // Account 1 is the book. Account 2 has no parent, so it stays out of the book's list and
        // serves as the other side of the settlement.
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(1, 'الذمم المدينة', '12', true, null), (2, 'الصندوق', '1101', false, null)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select i, "
            "'زبون رقم ' || i, '12' || i, false, 1 from generate_series(" +
            std::to_string(kFirst) + ", " + std::to_string(kFirst + kAccounts - 1) + ") i");
        run("insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (5000000001, '2024-02-01')");
        // One voucher gives account i a debit of i / 10: 100.1 for account 1001, 1100.0 for
        // account 11000. Dividing by 10.0 keeps the fraction that integer division would drop, and
        // no two accounts share a balance.
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDate\", \"ItmCur\", "
            "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") select 5000000001, i, i, "
            "'2024-02-01', 1, 1, i / 10.0, 0, i / 10.0, 0 from generate_series(" +
            std::to_string(kFirst) + ", " + std::to_string(kFirst + kAccounts - 1) + ") i");
        auto kind = rtl::New<TAccPayMuniment>();
        kind->SetAccParent(1);
        kind->SetDefCur(1);
        kind->SetAccBalance(2);
        std::string options = kind->VQLString();
        std::string quoted;
        // Doubles each single quote so that the options fit inside an SQL literal: a'b becomes
        // a''b.
        for (char c : options) {
            quoted.push_back(c);
            if (c == '\'') quoted.push_back(c);
        }
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (70, 'تسديد الذمم', 'AccPay', false, 0, '', '" +
            quoted + "')");
        TAptBench made;
        made.OurJournal = benchPostgre::PsqlFirstLine(
            firm, "insert into \"AccPays\" (\"AccpID\", \"AccpMuniment\", \"AccpDate\") values (" +
                      std::to_string(kOurDocument) + ", 70, '2024-03-01') returning \"AccpJournal\"");
        // The same kind and date as our document, so that the two sides differ only in id and
        // journal.
        made.PeerJournal = benchPostgre::PsqlFirstLine(
            firm, "insert into \"AccPays\" (\"AccpID\", \"AccpMuniment\", \"AccpDate\") values (" +
                      std::to_string(kPeerDocument) + ", 70, '2024-03-01') returning \"AccpJournal\"");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, "admin", "bench-pw"));
        made.Grid = rtl::New<TvqaPayItemsGrid>();
        // Kind 70 is the row inserted above. PsqlScript and StoredRows repeat the number.
        made.Grid->SetMuniment(70);
        return made;
    }();
    return bench;
}

// The screen's work for a new document: the book listed, 1,000 rows ticked, saved.
void SaveThroughGrid() {
    TAptBench& bench = Bench();
    TvqaPayItemsGrid& grid = *bench.Grid;
    grid.Fill(1);
    // Stops a run whose list is short, which would otherwise be timed as a faster one.
    if (grid.RowCount() != kAccounts) throw std::runtime_error("the book's accounts were not all listed");
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        // The row is made active before its columns are used, as AccCol and CheckedCol take no row
        // argument. Ticking goes by account, 1001 to 2000, so the order in which Fill lists the
        // rows does not matter.
        grid.SetActiveRow(row);
        const Int64 account = grid.AccCol->AsData64();
        if (account >= kFirst && account < kFirst + kTicked) grid.CheckedCol->SetAsBoolean(true);
    }
    grid.WriteGrid(kOurDocument, AptBenchParams(bench.OurJournal));
}

// Builds the peer's whole transaction as text. The rows of its two selects feed nothing later in
// the script; they stand for the grid's loading of balances and names.
std::string PsqlScript() {
    const TAptBench& bench = Bench();
    const std::string id = std::to_string(kPeerDocument);
    // The left join keeps lines whose voucher has no hold row: VuhIsHold is then null, the case
    // yields 0 and the line counts in full. For account 1001 the total and the available debit are
    // both 100.1.
    std::string script =
        "begin;\n"
        "select \"ItmAccount\", sum(\"ItmDebit\"), sum(\"ItmCredit\"), sum(\"ItmDebit\" - (case when \"VuhIsHold\" "
        "then \"ItmDebit\" else 0 end)), sum(\"ItmCredit\" - (case when \"VuhIsHold\" then \"ItmCredit\" else 0 "
        "end)), sum(case when \"ItmCur\" = 1 then \"ItmCurDebit\" else \"ItmDebit\" end), sum(case when \"ItmCur\" = "
        "1 then \"ItmCurCredit\" else \"ItmCredit\" end) from \"VouItems\" left join \"viewVouHolds\" on "
        "\"VuhMaster\" = \"ItmMaster\" where \"ItmAccount\" in (select \"ElmID\" from \"Accounts\" where "
        "\"ElmParent\" = 1) group by \"ItmAccount\";\n"
        "select \"ElmID\", \"ElmName\", \"ElmCode\" from \"Accounts\";\n"
        "delete from \"AccpItems\" where \"AptmMaster\" = " +
        id + ";\n";
    // The sixteen columns here have to keep the order of the tuples built in the loop below.
    script += "insert into \"AccpItems\" (\"AptmMaster\", \"AptmNumber\", \"AptmMuniment\", \"AptmDate\", "
              "\"AptmAccount\", \"AptmBranch\", \"AptmCur\", \"AptmEqu\", \"AptmCurDebit\", \"AptmCurCredit\", "
              "\"AptmDebit\", \"AptmCredit\", \"AptmBalance\", \"AptmAvailableBalance\", \"AptmDoc\", \"AptmNote\") "
              "values\n";
    std::string lines;
    for (Integer i = 0; i < kTicked; ++i) {
        const Integer account = kFirst + i;
        // Integer arithmetic reproduces the seeded balance without floating-point text: 1001 gives
        // "100.1" and 2000 gives "200.0".
        const std::string value = std::to_string(account / 10) + "." + std::to_string(account % 10);
        script += std::string("(") + id + ", " + std::to_string(i) + ", 70, '2024-03-01', " + std::to_string(account) +
                  ", null, 1, 1, " + value + ", 0, " + value + ", 0, " + value + ", " + value + ", '', '')";
        script += i + 1 < kTicked ? ",\n" : ";\n";
        lines += std::string("(") + std::to_string(2 * i) + ", " + std::to_string(i) + ", 2, " + value +
                 ", 0, true), (" + std::to_string(2 * i + 1) + ", " + std::to_string(i) + ", " +
                 std::to_string(account) + ", 0, " + value + ", false)";
        // No semicolon after the last tuple, because this text goes inside the values list of a
        // larger statement.
        lines += i + 1 < kTicked ? ",\n" : "\n";
    }
    // The earlier voucher is found by kind and document, since the insert below names no VouID and
    // only learns it through returning.
    script += "delete from \"Vouchers\" where \"VouMuniment\" = 70 and \"VouRefID\" = " + id + ";\n";
    // The voucher and its lines go in as one statement: v holds the single new VouID, and joining
    // it with the values list gives each of the 2,000 lines that master.
    script += "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\", \"VouJournal\", "
              "\"VouAccount\", \"VouCount\", \"VouDebit\", \"VouCredit\") select 70, " +
              id + ", '2024-03-01', " + bench.PeerJournal + ", 2, " + std::to_string(2 * kTicked) +
              ", 0, 0 returning \"VouID\") insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", "
              "\"ItmMuniment\", \"ItmJournal\", \"ItmDate\", \"ItmAccount\", \"ItmCur\", \"ItmEqu\", "
              "\"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") select v.\"VouID\", "
              "l.n, l.f, 70, " +
              bench.PeerJournal + ", '2024-03-01', l.a, 1, 1, l.d, l.c, l.d, l.c, l.auto from v, (values\n" + lines +
              ") as l(n, f, a, d, c, auto);\n";
    return script + "commit;\n";
}

// The document's lines by account and its voucher's lines by account and side.
std::string StoredRows(Int64 vID) {
    const std::string id = std::to_string(vID);
    // Neither document id nor journal is selected, so equal work gives equal text. Account 2
    // appears on 1,000 voucher lines, so the debit is needed as a second sort key. The casts to
    // four decimals make 100.1 and 100.1000 read alike.
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select string_agg(concat_ws('|', \"AptmAccount\", \"AptmCurDebit\", \"AptmCurCredit\", \"AptmDebit\", "
        "\"AptmCredit\", \"AptmBalance\"), E'\\n' order by \"AptmAccount\") from \"AccpItems\" where \"AptmMaster\" "
        "= " +
            id +
            " union all select string_agg(concat_ws('|', \"ItmAccount\", \"ItmDebit\"::numeric(19,4), "
            "\"ItmCredit\"::numeric(19,4), \"ItmIsAuto\"), E'\\n' order by \"ItmAccount\", \"ItmDebit\") from "
            "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 70 and "
            "v.\"VouRefID\" = " +
            id);
}

void Compared() {
    static const bool compared = [] {
        SaveThroughGrid();
        const benchPostgre::TScriptFile script(PsqlScript());
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-q", "-o", "/dev/null", "-f", script.Path()});
        // StoredRows reads through psql's own connection, so it sees the grid's rows only once
        // they are committed.
        const std::string ours = StoredRows(kOurDocument);
        const std::string peer = StoredRows(kPeerDocument);
        // Two empty results would compare equal; the minimum length of one character a line rules
        // that out.
        if (ours.size() < static_cast<size_t>(kTicked) || ours != peer) {
            std::fprintf(stderr, "grid:\n%.600s\npsql:\n%.600s\n", ours.c_str(), peer.c_str());
            throw std::runtime_error("the grid and psql stored other rows");
        }
        std::printf("the grid and psql store the same %d lines and %d voucher lines\n", kTicked, 2 * kTicked);
        return true;
    }();
    (void)compared;
}

void BM_AccPaysGridFillAndSave(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        SaveThroughGrid();
    // Items are the 10,000 accounts listed, not the 1,000 lines saved. The psql side counts the
    // same way.
    State.SetItemsProcessed(State.iterations() * kAccounts);
}

void BM_PsqlAccPaysScript(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    // The script is built and written to its file before the loop, so an iteration times psql's
    // start, its connection and the statements, but not the making of the text.
    const benchPostgre::TScriptFile script(PsqlScript());
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-q", "-o", "/dev/null", "-f", script.Path()});
    State.SetItemsProcessed(State.iterations() * kAccounts);
}

BENCHMARK(BM_AccPaysGridFillAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlAccPaysScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaAccPays_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // Iterations(10) and UseRealTime both add to the reported name, so a change of the count has
    // to be made in these strings too.
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_AccPaysGridFillAndSave/iterations:10/real_time", "BM_PsqlAccPaysScript/iterations:10/real_time"}},
        benchRatio::TTimeKind::Real);
    // Bench() leaves its login's session open for the whole run; it is cleared here, after the
    // last benchmark and before the statics are destroyed.
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
