// Links: ledgerwise
// The balances of a chart over a firm database made from the schema projects
// (core, documents, agenda and accounting), in one run, two ways:
//   - through the accounting library: vqaClasses::FillAccBalances of a cache
//     of the whole chart on the administrator's session, the balance query
//     of the period (prior, period, after, held, opening, currency and
//     exchange sums and the day, month and year balances of a sheet date)
//     run as one grouped statement and each row loaded into its account,
//     the books summed up their parents, as a trial balance fills its cache;
//   - psql running the same grouped statement written by hand, its rows
//     discarded, and psql running the library's own statement of it (a
//     fair peer: the hand-written form joins the held vouchers and opening
//     kinds to every line).
// 1,000 accounts (10 books of 99 leaves and one more) and 1,000,000 lines of
// 10,000 vouchers over 2023 and 2024, every 50th voucher held and every
// 100th of the opening kind, with Arabic names and notes. Before timing, each
// account's period debit and credit, prior debit, held credit and month
// balance from both sides are compared; the ratio at the end is psql's time
// over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaBalances_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchSession.h"
#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_balances";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}'), (31, 'قيد افتتاحي', 0, '{\"Options\": {\"MnoIsOpen\": true}}')");
        // Books 1..10 and the leaves 11..1000 under them.
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select b, "
            "'مجموعة الحسابات ' || b, lpad(b::text, 2, '0'), true, 0 from generate_series(1, 10) b");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب العميل رقم ' || a, lpad((1 + a % 10)::text, 2, '0') || lpad(a::text, 4, '0'), false, 1 + a % 10 "
            "from generate_series(11, 1000) a");
        run("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouNote\") select "
            "8000000000 + v, case when v % 100 = 0 then 31 else 30 end, date '2023-01-01' + (v % 730), v % 50 = 0, "
            "'سند رقم ' || v from generate_series(1, 10000) v");
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, v.\"VouMuniment\", 11 + ((v.\"VouID\" - 8000000000) * "
            "7 + n * 13) % 990, v.\"VouJournal\", v.\"VouDate\", 1, 1, case when n % 2 = 0 then 10 + n else 0 end, "
            "case when n % 2 = 1 then 10 + n - 1 else 0 end, case when n % 2 = 0 then 10 + n else 0 end, case when "
            "n % 2 = 1 then 10 + n - 1 else 0 end, 'قيد تسوية', false from \"Vouchers\" v, generate_series(0, 99) n");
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

std::shared_ptr<IMiscParams> PeriodParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
    params->GetParam("ToDate")->SetAsDateTime(rtl::EncodeDate(2024, 6, 30));
    params->GetParam("SheetDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 15));
    params->GetParam("Cur")->SetAsInteger(1);
    return params;
}

TAccBuffers& Chart() {
    static std::unique_ptr<TAccBuffers> buffers = [] {
        TvqeSession& session = Session();
        auto made = rtl::New<TAccBuffers>(PeriodParams(), session.Transaction());
        if (made->Count() != 1000) throw std::runtime_error("the chart does not hold 1,000 accounts");
        return made;
    }();
    return *buffers;
}

// The same statement, written by hand.
const char* const kPeerSQL =
    "select \"ItmAccount\", min(\"ItmDate\") \"ItmMinDate\", max(\"ItmDate\") \"ItmMaxDate\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" < '2024-01-01') \"PriorDebit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" < '2024-01-01') \"PriorCredit\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" > '2024-06-30') \"AfterDebit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" > '2024-06-30') \"AfterCredit\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30') \"Debit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30') \"Credit\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and \"VuhIsHold\") "
    "\"HoldDebit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and \"VuhIsHold\") "
    "\"HoldCredit\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and \"MnoIsOpen\") "
    "\"OpenDebit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and \"MnoIsOpen\") "
    "\"OpenCredit\",\n"
    "  sum(\"ItmCurDebit\") filter (where \"ItmCur\" = 1 and \"ItmDate\" between '2024-01-01' and '2024-06-30') "
    "\"CurDebit\",\n"
    "  sum(\"ItmCurCredit\") filter (where \"ItmCur\" = 1 and \"ItmDate\" between '2024-01-01' and '2024-06-30') "
    "\"CurCredit\",\n"
    "  sum(\"ItmDebit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30') \"ExnDebit\",\n"
    "  sum(\"ItmCredit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30') \"ExnCredit\",\n"
    "  sum(0) \"LocalDiff\",\n"
    "  sum(\"ItmDebit\" - \"ItmCredit\") filter (where x.IsDay) \"DayBalance\",\n"
    "  sum(\"ItmDebit\" - \"ItmCredit\") filter (where x.IsMonth) \"MonthBalance\",\n"
    "  sum(\"ItmDebit\" - \"ItmCredit\") filter (where x.IsYear) \"YearBalance\",\n"
    "  sum(0) \"DayAltBalance\", sum(0) \"MonthAltBalance\", sum(0) \"YearAltBalance\"\n"
    "from \"VouItems\"\n"
    "left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\"\n"
    "left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"\n"
    "left join \"viewVouHolds\" on \"VuhMaster\" = \"ItmMaster\"\n"
    "cross join lateral fnCheckDate('2024-03-15', \"ItmDate\", \"ItmDate\") x\n"
    "group by \"ItmAccount\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// Per account "debit|credit|prior debit|held credit|month balance" of the library's fill.
std::map<Integer, std::string> LibrarySums() {
    TAccBuffers& chart = Chart();
    vqaClasses::FillAccBalances(chart, false, chart.Params());
    std::map<Integer, std::string> sums;
    for (Integer i = 0; i < chart.Count(); ++i) {
        TAccBuffer* buffer = chart.Items(i);
        if (buffer->IsBook) continue;
        sums[buffer->ID] =
            BenchMoney(buffer->Balances.Balance.Debit) + "|" + BenchMoney(buffer->Balances.Balance.Credit) + "|" +
            BenchMoney(buffer->Balances.PriorBalance.Debit) + "|" + BenchMoney(buffer->Balances.Balance.HoldCredit) +
            "|" + BenchMoney(buffer->GetData("MonthBalance")->GetAsCurrency());
    }
    return sums;
}

std::map<Integer, std::string> PeerSums() {
    std::map<Integer, std::string> sums;
    for (const std::string& line : benchPostgre::PsqlLines(
             benchPostgre::DatabaseInfo(kDatabase),
             std::string("select \"ItmAccount\" || '|' || concat_ws('|', coalesce(\"Debit\", 0)::numeric(19,4), "
                         "coalesce(\"Credit\", 0)::numeric(19,4), coalesce(\"PriorDebit\", 0)::numeric(19,4), "
                         "coalesce(\"HoldCredit\", 0)::numeric(19,4), coalesce(\"MonthBalance\", 0)::numeric(19,4)) "
                         "from (") +
                 kPeerSQL + ") p")) {
        const size_t bar = line.find('|');
        sums[std::stoi(line.substr(0, bar))] = line.substr(bar + 1);
    }
    return sums;
}

// The library's own statement of the same balances (its text as the
// server received it), through psql: the peer of the same work done the
// library's way, where kPeerSQL joins the held vouchers and opening kinds
// to every line.
const char* const kLibrarySQL =
    "select \"ItmAccount\" , min(\"ItmDate\") \"ItmMinDate\" , max(\"ItmDate\") \"ItmMaxDate\" , sum(\"ItmDebit\""
    ")  filter (where \"ItmDate\" < '2024-01-01') \"PriorDebit\" , sum(\"ItmCredit\") filter (where \"ItmDate\" <"
    " '2024-01-01') \"PriorCredit\" , sum(\"ItmDebit\")  filter (where \"ItmDate\" > '2024-06-30') \"AfterDebit\""
    " , sum(\"ItmCredit\") filter (where \"ItmDate\" > '2024-06-30') \"AfterCredit\" , sum(\"ItmDebit\")  filter "
    "(where \"ItmDate\" between '2024-01-01' and '2024-06-30') \"Debit\" , sum(\"ItmCredit\") filter (where \"Itm"
    "Date\" between '2024-01-01' and '2024-06-30') \"Credit\" , sum(\"ItmDebit\")  filter (where \"ItmDate\" betw"
    "een '2024-01-01' and '2024-06-30' and \"ItmMaster\" in (select \"VouID\" from \"Vouchers\" where \"VouIsHold"
    "\")) \"HoldDebit\" , sum(\"ItmCredit\") filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and "
    "\"ItmMaster\" in (select \"VouID\" from \"Vouchers\" where \"VouIsHold\")) \"HoldCredit\" , sum(\"ItmDebit\""
    ")  filter (where \"ItmDate\" between '2024-01-01' and '2024-06-30' and \"ItmMuniment\" = any(array(select \""
    "MunID\" from \"viewMuniments\" where \"MnoIsOpen\"))) \"OpenDebit\" , sum(\"ItmCredit\") filter (where \"Itm"
    "Date\" between '2024-01-01' and '2024-06-30' and \"ItmMuniment\" = any(array(select \"MunID\" from \"viewMun"
    "iments\" where \"MnoIsOpen\"))) \"OpenCredit\" , sum(\"ItmCurDebit\")  filter (where \"ItmCur\" = 1 and \"It"
    "mDate\" between '2024-01-01' and '2024-06-30') \"CurDebit\" , sum(\"ItmCurCredit\") filter (where \"ItmCur\""
    " = 1 and \"ItmDate\" between '2024-01-01' and '2024-06-30') \"CurCredit\" , sum(\"ItmDebit\")  filter (where"
    " \"ItmDate\" between '2024-01-01' and '2024-06-30') \"ExnDebit\" , sum(\"ItmCredit\") filter (where \"ItmDat"
    "e\" between '2024-01-01' and '2024-06-30') \"ExnCredit\" , 0::bigint \"LocalDiff\" , sum(\"ItmDebit\"-\"ItmC"
    "redit\") filter (where \"ItmDate\" >= '2024-03-15' and \"ItmDate\" < '2024-03-16') \"DayBalance\" , sum(\"It"
    "mDebit\"-\"ItmCredit\") filter (where \"ItmDate\" >= '2024-03-01' and \"ItmDate\" < '2024-03-16') \"MonthBal"
    "ance\" , sum(\"ItmDebit\"-\"ItmCredit\") filter (where \"ItmDate\" >= '2024-01-01' and \"ItmDate\" < '2024-0"
    "3-16') \"YearBalance\" , 0::bigint \"DayAltBalance\" , 0::bigint \"MonthAltBalance\" , 0::bigint \"YearAltBa"
    "lance\" from \"VouItems\" left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\" left join \"viewVoucher"
    "s\" on \"VouID\" = \"ItmMaster\" group by \"ItmAccount\"";

void Compared() {
    static const bool compared = [] {
        TAccBuffers& chart = Chart();
        benchCold::FirstRuns(
            "the chart balances (psql running the library's statement)", &Session(),
            [&chart] {
                vqaClasses::FillAccBalances(chart, true, chart.Params());
                benchmark::DoNotOptimize(chart.Find(1)->Balances.Balance.Debit);
            },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase),
                                   {"-At", "-o", "/dev/null", "-c", kLibrarySQL});
            });
        const std::map<Integer, std::string> ours = LibrarySums();
        const std::map<Integer, std::string> peer = PeerSums();
        if (ours.size() != 990 || ours != peer) throw std::runtime_error("the library and psql give other balances");
        std::printf("the library and psql give the same balances of the 990 leaves over 1,000,000 lines\n");
        return true;
    }();
    (void)compared;
}

void BM_FillAccBalances(benchmark::State& State) {
    Compared();
    TAccBuffers& chart = Chart();
    for (auto _ : State) {
        vqaClasses::FillAccBalances(chart, true, chart.Params());
        benchmark::DoNotOptimize(chart.Find(1)->Balances.Balance.Debit);
    }
    State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_PsqlBalancesStatement(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_PsqlLibraryStatement(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kLibrarySQL});
    State.SetItemsProcessed(State.iterations() * 1000000);
}

BENCHMARK(BM_FillAccBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlBalancesStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlLibraryStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaBalances_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_FillAccBalances/iterations:5/real_time", "BM_PsqlBalancesStatement/iterations:5/real_time"},
         {"BM_FillAccBalances/iterations:5/real_time", "BM_PsqlLibraryStatement/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
