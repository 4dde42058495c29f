// Links: payrollix
// A clock's collection posted: 10,000 punches of 300 employees (badges
// only, as a terminal gives them) written into "AttcItems", in one run, two
// ways:
//   - TAttendItems::Post in one transaction: the badges read once, each
//     punch inserted by one prepared command that leaves out what the clock
//     already gave (the unique index of clock, employee and time);
//   - psql running the same 10,000 inserts, with the employee already
//     resolved, as one SQL script in one transaction.
// The table is emptied before each (untimed). Before timing, both sides'
// rows are compared. The ratio at the end is psql's time over Post's (above
// 1: Post is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/attcPost_bench.sh starts a cluster and runs this.

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_attc_post";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEmployees = 300;
constexpr int kPunches = 10000;
constexpr Integer kClock = 7;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(kDatabase, kAdmin, kPassword, {
                 "insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmBarcode\") select 2000 + e, "
                 "(2000 + e)::text, 'موظف رقم ' || e, (50000 + e)::text from generate_series(0, 299) e",
                 "insert into \"Employees\" (\"EmpID\") select 2000 + e from generate_series(0, 299) e",
                 "insert into \"AttendClocks\" (\"AttcID\", \"AttcName\", \"AttcGuid\") values (7, 'البوابة', "
                 "'ZKNativeDevice')",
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
        return benchSession::LogInWithAgent<TsalAgent>("TsalAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

// Punch i: employee i mod 300, two a day from 2024-01-01 on, the state as mode.
Integer EmployeeOf(int i) {
    return i % kEmployees;
}
// In at 08:mm:ss, out at 17:mm:ss, the employee's number as minutes and seconds.
TDateTime TimeOf(int i) {
    const int turn = i / kEmployees;
    const TDateTime day(rtl::EncodeDate(2024, 1, 1).Value + turn / 2);
    const TDateTime time = rtl::EncodeTime(turn % 2 ? 17 : 8, EmployeeOf(i) / 60, EmployeeOf(i) % 60, 0);
    return TDateTime(day.Value + time.Value);
}

std::string TimeText(int i) {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::DecodeDateTime(TimeOf(i), year, month, day, hour, minute, second, ms);
    return rtl::Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d",
                       {Integer(year), Integer(month), Integer(day), Integer(hour), Integer(minute), Integer(second)});
}

const TAttendItems& Items() {
    static const std::unique_ptr<TAttendItems> items = [] {
        auto list = std::make_unique<TAttendItems>();
        list->FData = TAttendClocksRec::Create(*Session().Transaction(), kClock);
        for (int i = 0; i < kPunches; ++i)
            TAttendItem::Create(*list, kClock, TimeOf(i), (i / kEmployees) % 2, std::to_string(50000 + EmployeeOf(i)),
                                "", 0);
        return list;
    }();
    return *items;
}

std::string Script() {
    std::string script = "begin;\n";
    for (int i = 0; i < kPunches; ++i)
        script += "insert into \"AttcItems\" (\"AtctmClock\", \"AtctmDate\", \"AtctmCode\", \"AtctmMode\", "
                  "\"AtctmIsManual\", \"AtctmData\", \"AtctmEmployee\") values (7, '" +
                  TimeText(i) + "', '" + std::to_string(50000 + EmployeeOf(i)) + "', " +
                  std::to_string((i / kEmployees) % 2) + ", false, '', " + std::to_string(2000 + EmployeeOf(i)) +
                  ");\n";
    return script + "commit;\n";
}

void Empty() {
    benchPostgre::Psql(Firm(), {"-c", "truncate \"AttcItems\""});
}

void PostThroughTheList() {
    TkvcSQLTransaction& transaction = *Session().Transaction();
    transaction.Start();
    (void)Items().Post(transaction);
    transaction.Commit();
}

std::string StoredRows() {
    return benchPostgre::PsqlText(Firm(), "select \"AtctmClock\", \"AtctmEmployee\", \"AtctmDate\", \"AtctmCode\", "
                                          "\"AtctmMode\", \"AtctmIsManual\", coalesce(\"AtctmData\", '') from "
                                          "\"AttcItems\" order by \"AtctmEmployee\", \"AtctmDate\"");
}

const benchPostgre::TScriptFile& ScriptFile() {
    static const benchPostgre::TScriptFile file(Script());
    return file;
}

void Compared() {
    static const bool compared = [] {
        (void)Items();
        Empty();
        PostThroughTheList();
        const std::string ours = StoredRows();
        Empty();
        benchPostgre::Psql(Firm(), {"-f", ScriptFile().Path()});
        const std::string peer = StoredRows();
        benchPostgre::RequireSameRows(ours == peer && !ours.empty(), "attcPost", "Post", ours, peer);
        std::printf("Post and psql store the same %d punches\n", kPunches);
        return true;
    }();
    (void)compared;
}

void BM_attcPost(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Empty();
        State.ResumeTiming();
        PostThroughTheList();
    }
    State.SetItemsProcessed(State.iterations() * kPunches);
}

void BM_PsqlInserts(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Empty();
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", ScriptFile().Path()});
    }
    State.SetItemsProcessed(State.iterations() * kPunches);
}

BENCHMARK(BM_attcPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "attcPost_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_attcPost/iterations:5/real_time", "BM_PsqlInserts/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
