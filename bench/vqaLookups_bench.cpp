// Links: ledgerwise
// The available balance a voucher line asks for its account, over a firm
// database made from the schema projects (core, documents, agenda and
// accounting), in one run, two ways:
//   - through the accounting library: vqaClasses::LookupAccBalanceEqu of the
//     account in the dollar (rate 4) on the administrator's session: its
//     balance, its balance without held vouchers, and that in dollars (dollar
//     lines at their currency amounts, the others at their base amounts over
//     the rate), one grouped statement over the account's lines;
//   - psql running the same statement written by hand, its rows discarded.
// Account 11 holds 1,000,000 lines of 10,000 vouchers in three currencies
// (base, dollar at 4, euro at 3.75), every 50th voucher held; account 12
// 200,000 lines more that the look-up must leave out. Before timing both
// sides' sums are compared; the ratio at the end is psql's time over the
// library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaLookups_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_lookups";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("delete from \"Currencies\"");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
            "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 4), "
            "(3, 'يورو', 'EUR', 'سنت', 2, 3.75)");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(11, 'حساب العميل بالعملات', '1101', false, 0), (12, 'حساب آخر', '1102', false, 0)");
        run("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouNote\") select "
            "8000000000 + v, 30, date '2023-01-01' + (v % 730), v % 50 = 0, 'سند رقم ' || v "
            "from generate_series(1, 10000) v");
        // Line n of a voucher: currency 1 + n % 3 at its rate, a currency debit on even lines, a credit on odd.
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n < 100 then 11 else 12 end, "
            "v.\"VouJournal\", v.\"VouDate\", 1 + n % 3, e.r, case when n % 2 = 0 then 10 + n % 7 else 0 end, "
            "case when n % 2 = 1 then 5 + n % 11 else 0 end, case when n % 2 = 0 then (10 + n % 7) * e.r else 0 end, "
            "case when n % 2 = 1 then (5 + n % 11) * e.r else 0 end, 'قيد تسوية', false "
            "from \"Vouchers\" v, generate_series(0, 119) n, "
            "lateral (select (case 1 + n % 3 when 1 then 1 when 2 then 4 else 3.75 end)::numeric r) e");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

// The same statement, written by hand.
const char* const kPeerSQL =
    "with \"ItmCTE\" as (select \"ItmAccount\", \"ItmCur\", \"ItmDebit\", \"ItmCredit\", \"ItmCurDebit\", "
    "\"ItmCurCredit\",\n"
    "  (case when \"VuhIsHold\" then \"ItmDebit\" else 0 end) \"HoldDebit\",\n"
    "  (case when \"VuhIsHold\" then \"ItmCredit\" else 0 end) \"HoldCredit\",\n"
    "  (case when \"VuhIsHold\" then \"ItmCurDebit\" else 0 end) \"HoldCurDebit\",\n"
    "  (case when \"VuhIsHold\" then \"ItmCurCredit\" else 0 end) \"HoldCurCredit\", \"VuhIsHold\"\n"
    "  from \"VouItems\" left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\"\n"
    "  where \"ItmAccount\" = any('{11}'::integer[]))\n"
    "select \"ItmAccount\", sum(\"ItmDebit\") \"ItmDebit\", sum(\"ItmCredit\") \"ItmCredit\",\n"
    "  sum(\"ItmDebit\" - \"HoldDebit\") \"AvailableDebit\", sum(\"ItmCredit\" - \"HoldCredit\") \"AvailableCredit\",\n"
    "  sum(case when \"ItmCur\" = 2 then (\"ItmCurDebit\" - \"HoldCurDebit\") else (\"ItmDebit\" - \"HoldDebit\") / 4 "
    "end) \"AvailableDebitCur\",\n"
    "  sum(case when \"ItmCur\" = 2 then (\"ItmCurCredit\" - \"HoldCurCredit\") else (\"ItmCredit\" - \"HoldCredit\") "
    "/ 4 end) \"AvailableCreditCur\"\n"
    "from \"ItmCTE\" group by \"ItmAccount\"";

// "account|debit|credit|available debit|available credit|dollar debit|dollar credit", four decimals.
std::vector<Currency> LibrarySums() {
    const std::unique_ptr<TCurBalanceItems> items =
        vqaClasses::LookupAccBalanceEqu(*Session().Agents().Find<TAccAgent>(), 11, 2);
    if (items->Count() != 1) throw std::runtime_error("the look-up gives no single account");
    const TCurBalanceItem* item = items->Items(0);
    return {Currency(item->Account()),         item->Balance().Debit,           item->Balance().Credit,
            item->AvailableBalance().Debit,    item->AvailableBalance().Credit, item->AvailableBalanceCur().Debit,
            item->AvailableBalanceCur().Credit};
}

std::vector<Currency> PeerSums() {
    std::istringstream in(benchPostgre::PsqlText(benchPostgre::DatabaseInfo(kDatabase), kPeerSQL, {"-F", " "}));
    std::vector<Currency> sums;
    for (std::string word; in >> word;)
        sums.push_back(rtl::StrToCurr(word, rtl::InvariantFormatSettings()));
    return sums;
}

void Compared() {
    static const bool compared = [] {
        const std::vector<Currency> ours = LibrarySums();
        const std::vector<Currency> peer = PeerSums();
        bool same = ours.size() == peer.size();
        // The dollar sums are divisions: a last-digit rounding apart is the same sum.
        for (size_t i = 0; same && i < ours.size(); ++i)
            same = (ours[i] - peer[i]).Abs() <= Currency::FromRaw(1);
        if (!same) throw std::runtime_error("the library and psql give other sums");
        std::printf("the library and psql give the same available balances over 1,000,000 lines: dollar debit %s\n",
                    rtl::CurrToStr(ours[5], rtl::InvariantFormatSettings()).c_str());
        return true;
    }();
    (void)compared;
}

void BM_LookupAccBalanceEqu(benchmark::State& State) {
    Compared();
    TAccAgent& agent = *Session().Agents().Find<TAccAgent>();
    for (auto _ : State) {
        const std::unique_ptr<TCurBalanceItems> items = vqaClasses::LookupAccBalanceEqu(agent, 11, 2);
        benchmark::DoNotOptimize(items->Items(0)->AvailableBalanceCur().Debit);
    }
    State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_PsqlBalanceEquStatement(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * 1000000);
}

BENCHMARK(BM_LookupAccBalanceEqu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlBalanceEquStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaLookups_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_LookupAccBalanceEqu/iterations:10/real_time", "BM_PsqlBalanceEquStatement/iterations:10/real_time"}},
        benchRatio::TTimeKind::Real);
}
