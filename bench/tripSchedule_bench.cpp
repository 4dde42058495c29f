// Links: transitry
// The schedule of a season's trip legs over a firm database made from the
// schema projects (core, accounting and the trips'), in one run, two ways:
//   - through the trips agent: TtrsAgent::GatherTripsSchedule of every day
//     (no "Date"), the legs' order, leg number and date added, made into its
//     SQL text and every row read through a command of the administrator's
//     session (each cell as text);
//   - psql running the same SQL text once, its rows printed unaligned.
// 10,000 orders of five legs each over 100 days (50,000 legs), every order
// of three bus types ({{1,2,3}, {2,1,3}}: 150,000 schedule rows), 20,000
// buses activated (the counts kept by the table's trigger) and one revenue
// voucher line per activated order. Before timing, both sides' rows are
// compared. The ratio at the end is psql's time over the agent's (above 1:
// the agent is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/tripSchedule_bench.sh
// starts a cluster and runs this.

#include "modules/trips/trsClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_trip_schedule";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kOrders = 10000;
constexpr int kLegs = 5;
constexpr int kRows = kOrders * kLegs * 3;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(kDatabase, kAdmin, kPassword, {
                 "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
                 "insert into \"Regions\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'مكة المكرمة'), "
                 "(3, 'المدينة المنورة')",
                 "insert into \"BusTypes\" (\"BstID\", \"BstName\") values (1, 'كوستر'), (2, 'حافلة متوسطة'), "
                 "(3, 'حافلة كبيرة')",
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (51, 'إيرادات الرحلات'), "
                 "(52, 'مصروفات الرحلات'), (80, 'حساب الحافلات')",
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + c, 'عميل الرحلات رقم ' || c from "
                 "generate_series(0, 199) c",
                 "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") select 600 + b, 'حافلة ' || b from "
                 "generate_series(0, 39) b",
                 "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunData\") values (31, 'أمر رحلة', "
                 "'TripOrders', '{\"Options\": {\"MnoIsTrip\": true, \"MnoAccRevenue\": 51}}')",
                 "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurDate\", \"JurMunNumber\") select "
                 "7000000000 + o, 31, date '2027-01-01' + (o % 100), o from generate_series(1, 10000) o",
                 "insert into \"TripOrders\" (\"TpoID\", \"TpoJournal\", \"TpoMuniment\", \"TpoAccount\", \"TpoDate\", "
                 "\"TpoBuses\") select 5000000000 + o, 7000000000 + o, 31, 1000 + o % 200, date '2027-01-01' + "
                 "(o % 100), '{{1,2,3}, {2,1,3}}' from generate_series(1, 10000) o",
                 "insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmMuniment\", \"TptmDate\", "
                 "\"TptmFrom\", \"TptmTo\") select 5000000000 + o, n, 31, date '2027-01-01' + (o % 100) + "
                 "n * interval '5 hours', 1 + n % 3, 1 + (n + 1) % 3 from generate_series(1, 10000) o cross join "
                 "generate_series(0, 4) n",
                 "insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", "
                 "\"TptmbBusType\", \"TptmbBus\", \"TptmbValue\") select 6000000000 + o * 2 + k, 5000000000 + o, "
                 "k, 1, 1, 600 + o % 40, 1500 from generate_series(1, 10000) o cross join generate_series(0, 1) k",
                 "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", "
                 "\"VouDebit\", \"VouCredit\", \"VouRefID\", \"VouCount\") select 8000000000 + o, 7000000000 + o, 31, "
                 "80, date '2027-01-01' + (o % 100), 3000, 3000, 6000000000 + o * 2, 2 from generate_series(1, 10000) o",
                 "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
                 "\"ItmDate\", \"ItmAccount\", \"ItmSubAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", "
                 "\"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") select 8000000000 + o, k, 0, 31, 7000000000 + o, "
                 "date '2027-01-01' + (o % 100), case k when 0 then 51 else 80 end, 600 + o % 40, 1, 1, "
                 "case k when 0 then 3000 else 0 end, case k when 0 then 0 else 3000 end, "
                 "case k when 0 then 3000 else 0 end, case k when 0 then 0 else 3000 end from generate_series(1, 10000) "
                 "o cross join generate_series(0, 1) k",
                 "vacuum (analyze)",
             });
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::LogInWithAgent<TtrsAgent>("TtrsAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

const std::vector<TSQLName>& Columns() {
    static const std::vector<TSQLName> columns{"TpoID",    "TptmNumber", "TptmDate", "TpoType",
                                               "TpoCount", "TptmfCount", "ElmName",  "Debit"};
    return columns;
}

// The schedule of every day, each row in a set order, as SQL text.
std::string ScheduleSQL() {
    (void)Session();
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    TSQLGather gather = trsClasses::trsAgent()->GatherTripsSchedule(params.get());
    gather.RegisterField(std::vector<TSQLName>{"TpoID", "TptmNumber", "TptmDate"});
    gather.RegisterOrder(std::vector<TSQLName>{"TpoID", "TptmNumber", "TpoType"}, false);
    return gather.MakeSelectSQL().str();
}

// Every row through the agent's session, cells as text joined by "|".
std::vector<std::string> ReadThroughAgent() {
    (void)Session();
    std::unique_ptr<TkvcSQLCommand> command = trsClasses::trsAgent()->CreateCMD();
    command->SetSQLText(ScheduleSQL());
    std::vector<std::string> rows;
    rows.reserve(kRows);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        std::string row;
        for (const TSQLName& column : Columns()) {
            if (!row.empty()) row += '|';
            row += kvFields::ReadAsString(command->Field(column.str()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same rows as psql prints them.
std::string PsqlSQL() {
    std::string list;
    for (const TSQLName& column : Columns())
        list += (list.empty() ? "" : ", ") + std::string("s.\"") + column.str() + "\"::text";
    return "select " + list + " from (" + ScheduleSQL() + ") s";
}

// The cells both sides print alike: the ids, counts and the customer's name
// (dates and amounts are printed otherwise by each).
std::string ComparedCells(const std::string& vRow) {
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t at = vRow.find('|'); at != std::string::npos; from = at + 1, at = vRow.find('|', from))
        cells.push_back(vRow.substr(from, at - from));
    cells.push_back(vRow.substr(from));
    if (cells.size() != Columns().size()) return "?" + vRow;
    return cells[0] + "|" + cells[1] + "|" + cells[3] + "|" + cells[4] + "|" + cells[5] + "|" + cells[6];
}

void Compared() {
    static const bool compared = [] {
        const std::vector<std::string> ours = ReadThroughAgent();
        const std::vector<std::string> peer = benchPostgre::PsqlLines(Firm(), PsqlSQL());
        size_t differ = 0;
        for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
            differ += ComparedCells(ours[i]) != ComparedCells(peer[i]);
        if (ours.size() != size_t(kRows) || peer.size() != ours.size() || differ != 0) {
            std::ofstream agent("/tmp/kv_bench_trip_schedule_agent.txt");
            for (const std::string& row : ours)
                agent << row << '\n';
            std::ofstream psql("/tmp/kv_bench_trip_schedule_psql.txt");
            for (const std::string& row : peer)
                psql << row << '\n';
            throw std::runtime_error("the agent (" + std::to_string(ours.size()) + " rows) and psql (" +
                                     std::to_string(peer.size()) + ") read other rows: see "
                                     "/tmp/kv_bench_trip_schedule_agent.txt and /tmp/kv_bench_trip_schedule_psql.txt");
        }
        std::printf("the agent and psql read the same %d schedule rows; first: %s\n", kRows, ours.front().c_str());
        return true;
    }();
    (void)compared;
}

void BM_trsTripsSchedule(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        if (ReadThroughAgent().size() != size_t(kRows)) State.SkipWithError("rows missing");
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlTripsSchedule(benchmark::State& State) {
    Compared();
    const std::string sql = PsqlSQL();
    for (auto _ : State)
        if (benchPostgre::PsqlLines(Firm(), sql).size() != size_t(kRows)) State.SkipWithError("rows missing");
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_trsTripsSchedule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlTripsSchedule)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "tripSchedule_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_trsTripsSchedule/iterations:5/real_time", "BM_PsqlTripsSchedule/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
