// Links: innkeep
// A hotel's busy morning over a firm database made from the schema projects
// (core to stock and the hotel's), in one run, two ways: 1,000 bookings
// registered and checked in, each a "Register" action whose returned UID the
// "CheckIn" action names,
//   - through one prepared command of the database layer, its parameters
//     bound for each action, in one transaction;
//   - psql running the same 2,000 inserts as one script in one transaction,
//     each "Register" keeping its UID with \gset for its "CheckIn".
// 100 rooms in ten floors, each booked for ten stays of two nights in a
// row, guests with Arabic names, prices in riyals. The database carries each
// action out (the booking, its journal, its state, its base service, the
// overlap and room-state checks) for both. Before timing, both sides run the
// morning once and the states they left are compared; between runs the
// bookings are removed. The ratio at the end is psql's time over ours (above
// 1: we are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/htlActions_bench.sh
// starts a cluster and runs this.

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_hotel";
constexpr int kBookings = 1000;
constexpr int kRooms = 100;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        for (const char* sql : {
                 "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (301, 'النزلاء')",
                 "insert into \"Elements\" (\"ElmID\", \"ElmName\") values (900, 'إقامة ليلة')",
                 "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                 "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 300)",
                 "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 900)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") select 10 + f, 'الدور ' "
                 "|| f, true, 10 from generate_series(1, 10) f",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"HtlClass\", "
                 "\"HtlState\") select 1000 + r, (1000 + r)::text, 'غرفة ' || r, 11 + r / 10, 1, 1 from "
                 "generate_series(0, 99) r",
                 "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") select 5000 + g, 'ضيف رقم ' || g, 301 "
                 "from generate_series(0, 999) g",
                 "vacuum (analyze)",
             })
            benchPostgre::Psql(firm, {"-c", sql});
        return true;
    }();
    (void)filled;
}

// Booking i: room 1000 + i % 100, its (i / 100)-th stay of two nights from 1 March 2026.
std::string StayData(int i) {
    char data[320];
    const int stay = i / kRooms;
    std::snprintf(data, sizeof data,
                  "{\"BokRoom\": %d, \"BokGuest\": %d, \"BokAccount\": 301, \"BokClass\": 1, \"BokCur\": 1, "
                  "\"BokPrice\": 350.5, \"BokInDate\": \"2026-03-%02d\", \"BokOutDate\": \"2026-03-%02d\"}",
                  1000 + i % kRooms, 5000 + i, 1 + 2 * stay, 3 + 2 * stay);
    return data;
}

void ClearBookings() {
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase),
                       {"-c", "truncate \"BokActions\", \"BokEntries\", \"BokStates\", \"Bookings\" cascade"});
}

void ActThroughCommands() {
    std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(kDatabase);
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\", \"BkactNote\") values (?Guid, "
        "?Booking, ?Data, ?Note) returning \"BkactBooking\"");
    command->Prepare();
    const auto act = [&](const char* vKind, const std::string& vBooking, const std::string& vData) {
        kvFields::WriteAsString(command->Param("Guid"), vKind);
        kvFields::WriteAsString(command->Param("Booking"), vBooking);
        kvFields::WriteAsString(command->Param("Data"), vData);
        kvFields::WriteAsString(command->Param("Note"), "وصول صباحي");
        if (!command->Execute(true) || command->Done()) throw std::runtime_error("the action returned no booking");
        return kvFields::ReadAsString(command->Fields()->Items(0));
    };
    for (int i = 0; i < kBookings; ++i) {
        const std::string booking = act("Register", "", StayData(i));
        act("CheckIn", booking, "{\"BokDate\": \"2026-03-01T08:30:00\"}");
    }
    command.reset();
    transaction->Commit();
}

std::string PsqlScript() {
    std::string script = "begin;\n";
    for (int i = 0; i < kBookings; ++i)
        script += "insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\", \"BkactNote\") values "
                  "('Register', null, " + prmSQL::SQLStr(StayData(i)).str() +
                  ", 'وصول صباحي') returning \"BkactBooking\" as uid \\gset\n"
                  "insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\", \"BkactNote\") values "
                  "('CheckIn', :'uid', '{\"BokDate\": \"2026-03-01T08:30:00\"}', 'وصول صباحي');\n";
    return script + "commit;\n";
}

void ActThroughPsql() {
    static const std::string script = PsqlScript();
    const benchPostgre::TScriptFile file(script);
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", file.Path()});
}

// What the morning left: each room's stays, states and check-in times, and the counts of what the actions made.
std::string StoredStates() {
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select string_agg(concat_ws('|', s.\"BkstRoom\", s.\"BkstGuest\", s.\"BkstState\", s.\"BkstFromDate\", "
        "s.\"BkstToDate\", s.\"BkstCheckInDate\", s.\"BkstPrice\", b.\"BokNote\"), E'\\n' order by s.\"BkstRoom\", "
        "s.\"BkstFromDate\") from \"BokStates\" s join \"Bookings\" b on b.\"BokUID\" = s.\"BkstUID\" union all "
        "select concat_ws('|', (select count(*) from \"BokActions\"), (select count(*) from \"BokEntries\"), (select "
        "count(*) from \"Bookings\" b join \"Journals\" j on j.\"JurID\" = b.\"BokJournal\" and j.\"JurRefID\" = "
        "b.\"BokID\"))");
}

void Compared() {
    static const bool compared = [] {
        Fill();
        ActThroughCommands();
        const std::string ours = StoredStates();
        ClearBookings();
        ActThroughPsql();
        const std::string peer = StoredStates();
        ClearBookings();
        benchPostgre::RequireSameRows(ours == peer && ours.find("|100|") != std::string::npos, "hotel",
                                      "the commands", ours, peer);
        std::printf("the commands and psql leave the same %d checked-in bookings\n", kBookings);
        return true;
    }();
    (void)compared;
}

template <void (*Act)()> void RunMorning(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        Act();
        State.PauseTiming();
        ClearBookings();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * 2 * kBookings);
}

void BM_HotelActionsCommand(benchmark::State& State) {
    RunMorning<ActThroughCommands>(State);
}

void BM_HotelActionsPsql(benchmark::State& State) {
    RunMorning<ActThroughPsql>(State);
}

BENCHMARK(BM_HotelActionsCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HotelActionsPsql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "htlActions_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_HotelActionsCommand/iterations:3/real_time", "BM_HotelActionsPsql/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
