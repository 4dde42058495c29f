// Links: ledgerwise
// The account ledger of one account with 100,000 entries over a firm
// database made from the schema projects (core, documents, agenda and
// accounting), in one run, two ways:
//   - through the accounting library: the ledger report TrepAccLedger of
//     that account on the administrator's session (the ledger builder reading
//     each of the account's lines with the other lines of its entry, one row
//     per entry naming the cross account, with the running balance and the
//     summary per cross account);
//   - psql running a hand-written select of the account's lines joined to
//     the other line of their entry, with the running balance as a window
//     sum, its rows discarded.
// 100,000 two-line vouchers over 2025 and 2026 (the account against one of
// 50 others), 64-bit voucher and journal ids, Arabic notes. Before timing,
// the row count and the final running balance of both sides are compared;
// the ratio at the end is psql's time over the library's (above 1: the
// library is faster).
//
// And the balance sheet (the default design of the statement engine) built
// over 1,000,000 voucher lines of a chart of 1,000 accounts under 10 books,
// beside psql running a hand-written statement that sums each account's
// lines, rolls them up to their top book and shows each account and book
// with the sign of its top (assets debit, liabilities credit). Both sides'
// asset and liability totals are compared before timing.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaLedger_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/reports/vqaReportsLedger.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchAccountLines.h"
#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_ledger";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kAccount = 11;
constexpr int kLines = 100000;
constexpr int kSheetVouchers = 500000; // two lines each

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchAccountLines::Fill(firm, kLines);
        // The balance sheet's chart: books 2001 .. 2010, each with 100
        // accounts (3000 + book * 100 + n); every voucher debits an account
        // of the first five books and credits one of the last five.
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select "
            "2000 + b, 'مجموعة حسابات رقم ' || b, 'B' || lpad(b::text, 2, '0'), true, 0 from generate_series(1, 10) b");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select "
            "3000 + b * 100 + n, 'حساب الميزانية ' || b || '/' || n, 'B' || lpad(b::text, 2, '0') || lpad(n::text, 3, "
            "'0'), false, 2000 + b from generate_series(1, 10) b cross join generate_series(0, 99) n");
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7100000000 + v, 30, 9100000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
            std::to_string(kSheetVouchers) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9100000000 + v, 7100000000 + v, 30, date '2025-01-01' + (v % 730), 'قيد ميزانية ' || "
            "v, v from generate_series(1, " +
            std::to_string(kSheetVouchers) + ") v");
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 3100 + (v.\"VouID\" % 5) * "
            "100 "
            "+ (v.\"VouID\" % 97) else 3600 + (v.\"VouID\" % 5) * 100 + (v.\"VouID\" % 89) end, v.\"VouJournal\", "
            "v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد', false from \"Vouchers\" v cross join generate_series(1, "
            "2) n "
            "cross join lateral (select case when n = 1 then 5 + v.\"VouID\" % 1000 / 8.0 else 0 end d, case when n = "
            "2 "
            "then 5 + v.\"VouID\" % 1000 / 8.0 else 0 end c) a where v.\"VouID\" > 9100000000");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

// The account's lines, each with the other line of its entry (the cross
// account), ordered as the ledger orders them, with the running balance.
const std::string kPeerSQL =
    "select a.\"ItmMaster\", b.\"ItmAccount\", a.\"ItmDebit\", a.\"ItmCredit\", j.\"JurMunNumber\", v.\"VouNote\", "
    "sum(a.\"ItmDebit\" - a.\"ItmCredit\") over (order by a.\"ItmDate\", a.\"ItmMaster\", a.\"ItmNumber\") "
    "\"Balance\"\n"
    "from \"VouItems\" a\n"
    "inner join \"VouItems\" b on b.\"ItmMaster\" = a.\"ItmMaster\" and b.\"ItmFace\" = a.\"ItmFace\" and "
    "b.\"ItmDate\" = a.\"ItmDate\" and b.\"ItmNumber\" <> a.\"ItmNumber\"\n"
    "inner join \"Vouchers\" v on v.\"VouID\" = a.\"ItmMaster\"\n"
    "inner join \"Journals\" j on j.\"JurID\" = v.\"VouJournal\"\n"
    "where a.\"ItmAccount\" = " +
    std::to_string(kAccount) +
    "\n"
    "order by a.\"ItmDate\", a.\"ItmMaster\", a.\"ItmNumber\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The ledger of the account, generated; the caller owns it.
std::unique_ptr<TrepAccLedger> Statement() {
    (void)Session();
    auto report = rtl::New<TrepAccLedger>(prmClasses::MakeParams({"Account"}, {TValue::From(kAccount)}));
    report->Prepare();
    const auto show = [&](const char* vSection, std::initializer_list<const char*> vNames) {
        auto* rows =
            static_cast<TpmrDesignRows*>(dynamic_cast<TpmrSection*>(report->Sections()->Find(vSection))->DesignRows());
        TkvrDesignRow* row = rows->Add();
        for (const char* name : vNames)
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    };
    show("AccountsHeader", {"AccCode"});
    show("ItmDetails", {"VouID", "AccName", "JurMunNumber", "VouNote", "ItmDebit", "ItmCredit", "SumBalance"});
    show("AccSummary", {"AccName", "SaccDebit", "SaccCredit", "SaccBalance"});
    report->Generate();
    return report;
}

// "<lines>|<last running balance>" of the library's statement.
std::string LibraryTotals() {
    std::unique_ptr<TrepAccLedger> report = Statement();
    Integer count = 0;
    std::string last;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "ItmDetails") continue;
        ++count;
        last = BenchMoney(row->FindCell("SumBalance")->AsCurrency());
    }
    return std::to_string(count) + "|" + last;
}

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       "select count(*) || '|' || (array_agg(\"Balance\" order by n desc))[1]::"
                                       "numeric(19,4) from (select row_number() over () n, s.* from (" +
                                           kPeerSQL + ") s) p");
}

// Milliseconds since vStart.
double MsSince(std::chrono::steady_clock::time_point vStart) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vStart).count();
}

void Compared() {
    static const bool compared = [] {
        benchCold::FirstRuns(
            "the account ledger", &Session(), [] { benchmark::DoNotOptimize(Statement()->Items()->Count()); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", kPeerSQL});
            });
        // The first run of each side, before any other: the process's first
        // report and, on a server just started, the first reads of its data.
        auto start = std::chrono::steady_clock::now();
        const std::string ours = LibraryTotals();
        const double oursCold = MsSince(start);
        start = std::chrono::steady_clock::now();
        benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", kPeerSQL});
        const double peerCold = MsSince(start);
        std::printf("first runs: the library %.0f ms, psql %.0f ms (%.2fx)\n", oursCold, peerCold, peerCold / oursCold);
        const std::string peer = PeerTotals();
        if (ours != peer || ours.rfind(std::to_string(kLines) + "|", 0) != 0)
            throw std::runtime_error("the library and psql give other ledgers: " + ours + " and " + peer);
        std::printf("the library and psql give the same %d rows and final balance (%s)\n", kLines, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_AccountLedger(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepAccLedger> report = Statement();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlLedgerSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kLines);
}

// The balance sheet's lines by hand: each account's balance, its top book,
// the top's total, and every account and top with the sign of its top;
// accounts that close into a final account are left out as the design does.
const std::string kSheetCTE =
    "with recursive tree (id, top) as (select \"ElmID\", \"ElmID\" from \"Accounts\" where coalesce(\"ElmParent\", "
    "0) = 0 union all select a.\"ElmID\", t.top from \"Accounts\" a inner join tree t on a.\"ElmParent\" = t.id),\n"
    "bal as (select \"ItmAccount\" acc, sum(\"ItmDebit\") - sum(\"ItmCredit\") b from \"VouItems\" group by 1),\n"
    "leaf as (select t.id, t.top, a.\"ElmCode\" code, a.\"ElmName\" name, b.b from tree t inner join \"Accounts\" a "
    "on a.\"ElmID\" = t.id inner join bal b on b.acc = t.id where not a.\"ElmIsBook\" and a.\"AccFinal\" is "
    "null),\n"
    "tops as (select top, sum(b) v from leaf group by top)\n";
const std::string kSheetPeerSQL =
    kSheetCTE + "select case when t.v > 0 then 1 else 2 end side, a.\"ElmCode\", a.\"ElmName\", abs(t.v) from tops "
                "t inner join \"Accounts\" a on a.\"ElmID\" = t.top where t.v <> 0\n"
                "union all select case when t.v > 0 then 1 else 2 end, l.code, l.name, l.b * sign(t.v) from leaf l "
                "inner join tops t on t.top = l.top where t.v <> 0 and l.b <> 0 and l.id <> l.top\n"
                "order by 1, 2";

// One balance sheet computed by the statement engine; the caller owns its data.
std::unique_ptr<TAccSheetData> SheetBuild(TSheetItem& vDesign) {
    (void)Session();
    auto params = prmClasses::MakeParams();
    auto data = rtl::New<TAccSheetData>();
    data->Prepare(params);
    vDesign.Prepare(params);
    vDesign.Build(*data, params);
    return data;
}

// "<assets>|<liabilities>" of the engine's balance sheet.
std::string SheetLibraryTotals() {
    std::unique_ptr<TSheetItem> design = TSheetsEngine::CreateSheetBudget();
    std::unique_ptr<TAccSheetData> data = SheetBuild(*design);
    return BenchMoney(design->GetItem(0)->GetValue().GetValue()) + "|" +
           BenchMoney(-design->GetItem(1)->GetValue().GetValue());
}

std::string SheetPeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       kSheetCTE + "select sum(case when v > 0 then v else 0 end)::numeric(19,4) || "
                                                   "'|' || sum(case when v < 0 then -v else 0 end)::numeric(19,4) "
                                                   "from tops");
}

void SheetCompared() {
    static const bool compared = [] {
        benchCold::FirstRuns(
            "the balance sheet of the statement engine", &Session(),
            [] { benchmark::DoNotOptimize(SheetBuild(*TSheetsEngine::CreateSheetBudget())->MaxCount); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase),
                                   {"-At", "-o", "/dev/null", "-c", kSheetPeerSQL});
            });
        const std::string ours = SheetLibraryTotals();
        const std::string peer = SheetPeerTotals();
        if (ours != peer)
            throw std::runtime_error("the engine and psql give other balance sheets: " + ours + " and " + peer);
        std::printf("the engine and psql give the same assets and liabilities (%s)\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_BalanceSheetBuild(benchmark::State& State) {
    SheetCompared();
    std::unique_ptr<TSheetItem> design = TSheetsEngine::CreateSheetBudget();
    for (auto _ : State) {
        std::unique_ptr<TAccSheetData> data = SheetBuild(*design);
        benchmark::DoNotOptimize(data->MaxCount);
    }
    State.SetItemsProcessed(State.iterations() * 2 * kSheetVouchers);
}

void BM_PsqlBalanceSheetSelect(benchmark::State& State) {
    SheetCompared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kSheetPeerSQL});
    State.SetItemsProcessed(State.iterations() * 2 * kSheetVouchers);
}

BENCHMARK(BM_AccountLedger)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlLedgerSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BalanceSheetBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlBalanceSheetSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaLedger_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_AccountLedger/iterations:3/real_time", "BM_PsqlLedgerSelect/iterations:3/real_time"},
         {"BM_BalanceSheetBuild/iterations:3/real_time", "BM_PsqlBalanceSheetSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
