// Links: stockwell
// The stock balances of 10,000 materials over a firm database made from the
// schema projects, in one run, two ways:
//   - through the stock library: stcClasses::FillMatBalances of a material
//     cache of all 10,000 materials on the administrator's session, the
//     balance query of the period (prior, period, after and held sums) run
//     as one grouped statement and each row loaded into its material, as a
//     stock report fills its cache;
//   - psql running the same grouped statement written by hand, its rows
//     discarded.
// 1,000,000 lines of 10,000 bills over 2023 and 2024, every 50th bill held,
// with Arabic names. Before timing, each material's period debit and
// credit, prior debit and held credit from both sides are compared; the
// ratio at the end is psql's time over the library's (above 1: the library
// is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcMatBalances_bench.sh starts a cluster and runs this.

#include "modules/stock/agent/stcClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_mat_balances";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, 'مستودع "
            "الفرع')");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") select m, 'مادة غذائية رقم ' || m, "
            "'M-' || m from generate_series(1, 10000) m");
        run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilIsHold\") select 7000000000 + b, date '2023-01-01' + "
            "(b % 730), b % 50 = 0 from generate_series(1, 10000) b");
        // The lines go in as stored rows; the cost and totals triggers are not what is measured.
        run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
            "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmNote\") select "
            "b.\"BilID\", n, b.\"BilDate\", 101 + n % 2, 1 + ((b.\"BilID\" - 7000000000) * 7 + n * 13) % 10000, "
            "case when n % 3 = 0 then 5 + n else 0 end, case when n % 3 <> 0 then 1 + n % 7 else 0 end, 'سطر' "
            "from \"Bills\" b, generate_series(0, 99) n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

std::shared_ptr<IMiscParams> PeriodParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
    params->GetParam("ToDate")->SetAsDateTime(rtl::EncodeDate(2024, 6, 30));
    return params;
}

TMatBuffers& Materials() {
    static std::unique_ptr<TMatBuffers> buffers = [] {
        TvqeSession& session = Session();
        auto made = rtl::New<TMatBuffers>(session.Transaction(), PeriodParams());
        if (made->Count() != 10000) throw std::runtime_error("the cache does not hold 10,000 materials");
        return made;
    }();
    return *buffers;
}

// The same statement, written by hand.
const char* const kPeerSQL =
    "select \"BtmElement\",\n"
    "  sum(case when \"BtmDate\" < '2024-01-01' then \"BtmDebit\" else 0 end) \"PriorDebit\",\n"
    "  sum(case when \"BtmDate\" < '2024-01-01' then \"BtmCredit\" else 0 end) \"PriorCredit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-07-01' then \"BtmDebit\" else 0 end) \"AfterDebit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-07-01' then \"BtmCredit\" else 0 end) \"AfterCredit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-01-01' and \"BtmDate\" < '2024-07-01' then \"BtmDebit\" else 0 end) "
    "\"Debit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-01-01' and \"BtmDate\" < '2024-07-01' then \"BtmCredit\" else 0 end) "
    "\"Credit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-01-01' and \"BtmDate\" < '2024-07-01' and \"BilIsHold\" then \"BtmDebit\" "
    "else 0 end) \"HoldDebit\",\n"
    "  sum(case when \"BtmDate\" >= '2024-01-01' and \"BtmDate\" < '2024-07-01' and \"BilIsHold\" then \"BtmCredit\" "
    "else 0 end) \"HoldCredit\"\n"
    "from \"BilItems\"\n"
    "left join \"viewBills\" on \"BilID\" = \"BtmMaster\"\n"
    "group by \"BtmElement\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

std::map<Integer, std::string> LibrarySums() {
    TMatBuffers& materials = Materials();
    stcClasses::FillMatBalances(materials, materials.Params());
    std::map<Integer, std::string> sums;
    for (Integer i = 0; i < materials.Count(); ++i) {
        const TMatBuffer* buffer = materials.Items(i);
        sums[buffer->ID] = BenchMoney(buffer->Balance.Debit) + "|" + BenchMoney(buffer->Balance.Credit) + "|" +
                           BenchMoney(buffer->PriorBalance.Debit) + "|" + BenchMoney(buffer->Balance.HoldCredit);
    }
    return sums;
}

std::map<Integer, std::string> PeerSums() {
    std::map<Integer, std::string> sums;
    for (const std::string& line : benchPostgre::PsqlLines(
             benchPostgre::DatabaseInfo(kDatabase),
             std::string("select \"BtmElement\" || '|' || concat_ws('|', \"Debit\"::numeric(19,4), "
                         "\"Credit\"::numeric(19,4), \"PriorDebit\"::numeric(19,4), \"HoldCredit\"::numeric(19,4)) "
                         "from (") +
                 kPeerSQL + ") p")) {
        const size_t bar = line.find('|');
        sums[std::stoi(line.substr(0, bar))] = line.substr(bar + 1);
    }
    return sums;
}

void Compared() {
    static const bool compared = [] {
        const std::map<Integer, std::string> ours = LibrarySums();
        const std::map<Integer, std::string> peer = PeerSums();
        if (ours.size() != 10000 || ours != peer) throw std::runtime_error("the library and psql give other balances");
        std::printf("the library and psql give the same balances of the 10,000 materials over 1,000,000 lines\n");
        TMatBuffers& materials = Materials();
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        benchCold::FirstRuns(
            "the material balances", &Session(),
            [&materials] { stcClasses::FillMatBalances(materials, materials.Params()); },
            [&firm] { benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL}); });
        return true;
    }();
    (void)compared;
}

void BM_FillMatBalances(benchmark::State& State) {
    Compared();
    TMatBuffers& materials = Materials();
    for (auto _ : State) {
        stcClasses::FillMatBalances(materials, materials.Params());
        benchmark::DoNotOptimize(materials.Find(1)->Balance.Debit);
    }
    State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_PsqlMatBalancesStatement(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * 1000000);
}

BENCHMARK(BM_FillMatBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlMatBalancesStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcMatBalances_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_FillMatBalances/iterations:5/real_time", "BM_PsqlMatBalancesStatement/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
