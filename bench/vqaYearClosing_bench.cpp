// Links: ledgerwise
// The year closing of 1,000,000 voucher lines over a chart of 1,000 accounts
// (989 accounts closing into 9 final accounts, which close into one top
// final account; a carry-forward account beside them), two branches and two
// currencies, over a firm database made from the schema projects, in one
// run, two ways:
//   - through the accounting library: TAccItems loads the chart on the
//     administrator's session, ComputeFinals sums the year per account,
//     branch and currency and carries each balance up the chain of final
//     accounts (the closing ledger), and FinalAccounts totals it;
//   - psql running one hand-written statement that computes the same closing
//     entries (the year's sums, each closed into its final account and
//     carried up the chain by a recursive union), its rows discarded.
// Before timing, both sides' number of entries and base total are compared;
// the ratio at the end is psql's time over the library's (above 1: the
// library is faster). A third measure writes the closing vouchers as well
// (in a transaction rolled back after each run), with no peer.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/vqaYearClosing_bench.sh starts a cluster and runs this.

#include "modules/accounting/agent/vqaClassesClosing.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_yearclosing";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kVouchers = 500000; // two lines each
constexpr Integer kRound = 1001;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        run("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'جدة')");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\", \"MunData\") values "
            "(30, 'سند قيد', 'Vouchers', 0, '{\"Options\": {}}'), (31, 'قيد اقفال', 'CloseVouchers', 0, "
            "'{\"Options\": {}}')");
        // 1000 the top final account, 991 .. 999 the finals under it, 1 .. 989
        // the accounts closing into them, 990 the cash (no final), 1001 the
        // carry-forward account.
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", "
            "\"AccFinal\") values (1000, 'الميزانية العمومية', 'F1000', false, true, null), (990, 'الصندوق', "
            "'C990', false, false, null), (1001, 'الأرباح المدورة', 'R1001', false, false, null)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", "
            "\"AccFinal\") select f, 'حساب ختامي ' || f, 'F' || f, false, true, 1000 from generate_series(991, 999) f");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", "
            "\"AccFinal\") select a, 'حساب الإيرادات والمصروفات رقم ' || a, 'A' || lpad(a::text, 4, '0'), false, "
            "false, 991 + a % 9 from generate_series(1, 989) a");
        run("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\", \"AccyDate\", \"AccyAccRound\") "
            "values (1, 'السنة المالية 2024', '2024', '2024-01-01', 1001)");
        run("set session_replication_role = replica; insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2024-01-01' + (v % 366), v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("set session_replication_role = replica; insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2024-01-01' + (v % 366), 'قيد رقم ' || v, "
            "v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        // The bulk rows skip the tables' per-row triggers (a fixture, not a
        // posting): the closing reads the lines themselves.
        // Line 1 on one of the 989 accounts, line 2 on the cash; every third
        // voucher in dollars, every other one in branch 2.
        run("set session_replication_role = replica; insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmBranch\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmIsAuto\", \"ItmJournal\") select v.\"VouID\", n, 30, case when n = 1 then 1 + (v.\"VouID\" % 989)::integer else 990 "
            "end, 1 + (v.\"VouID\" % 2)::integer, v.\"VouDate\", k.cur, k.equ, a.d, a.c, a.d * k.equ, a.c * k.equ, "
            "false, v.\"VouJournal\" from \"Vouchers\" v cross join generate_series(1, 2) n cross join lateral (select case when "
            "v.\"VouID\" % 3 = 0 then 2 else 1 end cur, case when v.\"VouID\" % 3 = 0 then 3.75 else 1 end equ) k "
            "cross join lateral (select case when (v.\"VouID\" % 5 < 2) = (n = 1) then 10 + v.\"VouID\" % 997 / 4.0 "
            "else 0 end d, case when (v.\"VouID\" % 5 < 2) = (n = 1) then 0 else 10 + v.\"VouID\" % 997 / 4.0 end c) "
            "a");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

TManagedParams YearParams() {
    TManagedParams params;
    params.Force("FromDate").SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
    params.Force("ToDate").SetAsDateTime(rtl::EncodeDate(2024, 12, 31));
    return params;
}

// The closing entries: the year's sums per account, branch and currency of
// every account with a final account, closed into it, and carried up the
// chain of final accounts (the carried entries apart from the closing ones).
const std::string kPeerCTE =
    "with recursive bal as (select \"ItmAccount\" acc, \"ItmBranch\" brn, \"ItmCur\" cur, sum(\"ItmDebit\") d, "
    "sum(\"ItmCredit\") c, sum(\"ItmCurDebit\") cd, sum(\"ItmCurCredit\") cc from \"VouItems\" where \"ItmDate\" >= "
    "date '2024-01-01' and \"ItmDate\" < date '2025-01-01' group by 1, 2, 3),\n"
    "chain (acc, face, brn, cur, d, c, cd, cc, depth) as (select b.acc, a.\"AccFinal\", b.brn, b.cur, b.d, b.c, b.cd, "
    "b.cc, 0 from bal b inner join \"Accounts\" a on a.\"ElmID\" = b.acc where coalesce(a.\"AccFinal\", 0) <> 0\n"
    "union all select ch.face, f.\"AccFinal\", ch.brn, ch.cur, ch.d, ch.c, ch.cd, ch.cc, ch.depth + 1 from chain ch "
    "inner join \"Accounts\" f on f.\"ElmID\" = ch.face where coalesce(f.\"AccFinal\", 0) <> 0 and ch.depth < 64),\n"
    "entries as (select acc, face, brn, cur, depth > 0 carried, sum(d) d, sum(c) c, sum(cd) cd, sum(cc) cc from chain "
    "group by 1, 2, 3, 4, 5)\n";
const std::string kPeerSQL = kPeerCTE + "select * from entries order by acc, face, brn, cur, carried";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

std::unique_ptr<TAccItems> Closing() {
    TvqeSession& session = Session();
    auto items = std::make_unique<TAccItems>(*session.Transaction(), true);
    TManagedParams params = YearParams();
    items->ComputeFinals(params);
    return items;
}

// "<entries>|<base total>|<final accounts with entries>".
std::string LibraryTotals() {
    std::unique_ptr<TAccItems> items = Closing();
    Currency total;
    for (const TBalanceDetail& entry : items->Ledger()) total += entry.Balance();
    Integer finals = 0;
    for (const TAccFinal& final : items->FinalAccounts())
        if (final.Count != 0) ++finals;
    return std::to_string(items->Ledger().size()) + "|" + BenchMoney(total) + "|" + std::to_string(finals);
}

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       kPeerCTE + "select count(*) || '|' || sum(d - c)::numeric(19,4) || '|' || "
                                                  "count(distinct face) from entries");
}

void Compared() {
    static const bool compared = [] {
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer)
            throw std::runtime_error("the library and psql give other closing entries: " + ours + " and " + peer);
        std::printf("the library and psql give the same closing entries (%s)\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_YearClosingLedger(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TAccItems> items = Closing();
        benchmark::DoNotOptimize(items->FinalAccounts().size());
    }
    State.SetItemsProcessed(State.iterations() * 2 * kVouchers);
}

void BM_PsqlYearClosingEntries(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * 2 * kVouchers);
}

// The whole closing with its vouchers, undone after each run.
void BM_YearClosingWithVouchers(benchmark::State& State) {
    Compared();
    TkvcSQLTransaction& transaction = *Session().Transaction();
    for (auto _ : State) {
        transaction.Start();
        std::unique_ptr<TAccItems> items = Closing();
        const std::vector<Int64> ids = items->WriteCloseVouchers(1, kRound, 31, rtl::EncodeDate(2024, 12, 31));
        if (ids.size() != 11) throw std::runtime_error("the closing wrote " + std::to_string(ids.size()) + " vouchers");
        transaction.Rollback();
    }
    State.SetItemsProcessed(State.iterations() * 2 * kVouchers);
}

BENCHMARK(BM_YearClosingLedger)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlYearClosingEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_YearClosingWithVouchers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaYearClosing_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_YearClosingLedger/iterations:3/real_time", "BM_PsqlYearClosingEntries/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
