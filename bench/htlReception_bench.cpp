// Links: innkeep
// The reception's room plan as its screen reloads it, over a firm database of
// 300 rooms in four groups of a hotel and 1,000 bookings of three nights in
// the month shown, registered through the booking actions: one reload (the
// room states, the groups, the rooms and the bookings of the month read into
// the plan's lists) beside psql running the same four selects into
// /dev/null. Before timing, the plan's rooms and bars and psql's rows are
// compared. The ratio at the end is psql's time over the plan's (above 1:
// the plan is faster). Items per second count the bars.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/htlReception_bench.sh starts a cluster and runs this.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_hotel_reception";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
// Not a free setting: the booking insert in Fill spells out 300 in i % 300 and i / 300, so a new
// room count has to be changed there as well, or the bookings no longer spread over all the rooms.
constexpr int kRooms = 300;
// Booking i takes guest 5000 + i and Fill inserts guests 5000 to 5999, so more than 1000 bookings
// would need more guests.
constexpr int kBookings = 1000;

// Bookings go round the rooms in turns, and each turn starts three days after the last, so a
// room's next stay begins on the day its previous one ends. Booking 0 has room 1000 from
// 2020-01-02 to 2020-01-05; booking 999 has 999 / 300 = 3 and 999 % 300 = 99, so room 1099 from
// 2020-01-11 to 2020-01-14. Rooms 1000 to 1099 get four stays, the others three. The vacuum comes
// last so that the planner has statistics on the filled tables for both sides.
void Fill() {
    static const bool filled = [] {
        (void)benchSession::CreateFilledFirm(
            kDatabase, kAdmin, kPassword,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (301, 'النزلاء')",
                "insert into \"Elements\" (\"ElmID\", \"ElmName\") values (900, 'إقامة ليلة')",
                "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة'), (2, 'صيانة')",
                "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 300)",
                "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 900)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"ElmIsBook\") select 10 + g, "
                "'G' || g, 'الطابق ' || g, 10, true from generate_series(1, 4) g",
                "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") "
                "select 1000 + r, (1000 + r)::text, 'غرفة ' || r, 11 + r % 4, 1, 1 from generate_series(0, " +
                    std::to_string(kRooms - 1) + ") r",
                "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") select 5000 + g, 'ضيف رقم ' || g, 301 "
                "from generate_series(0, 999) g",
                // Booking i: room i % 300, three nights from 2020-01-01 + (i / 300) * 3 days.
                "insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") select 'Register', json_build_object("
                "'BokRoom', 1000 + i % 300, 'BokGuest', 5000 + i, 'BokAccount', 301, 'BokClass', 1, 'BokCur', 1, "
                "'BokPrice', 300, 'BokInDate', to_char(date '2020-01-02' + (i / 300) * 3, 'YYYY-MM-DD'), "
                "'BokOutDate', to_char(date '2020-01-05' + (i / 300) * 3, 'YYYY-MM-DD'))::text from "
                "generate_series(0, " + std::to_string(kBookings - 1) + ") i",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

// Built on the first call and kept for the whole run, so later reloads pay only for reading. The
// database has to exist before the login, and the application and the session are set up before
// the manager is constructed.
TvqeReceptionManager& Plan() {
    static TvqeReceptionManager* plan = [] {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TAccAgent>("TAccAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<ThtlAgent>("ThtlAgent", kDatabase, kAdmin, kPassword));
        // Static inside the lambda, so the object outlives the call and the plain pointer kept in
        // plan stays valid.
        static std::unique_ptr<TvqeReceptionManager> owned = std::make_unique<TvqeReceptionManager>();
        // The month shown has to match the date literals in the last select of PlanSQL, or the two
        // sides would read different bookings.
        owned->SetDate(rtl::EncodeDate(2020, 1, 2));
        return owned.get();
    }();
    return *plan;
}

// The four selects of a reload, as the plan runs them.
std::vector<std::string> PlanSQL() {
    // The order matters: Compared counts rooms from index 2 and bookings from index 3. The window
    // from 2019-12-31 to 2020-01-31 holds every stay Fill registers, the last ending on
    // 2020-01-14, so the date filter should drop none of the 1000.
    return {
        "select \"RmstID\", \"RmstName\", \"RmstDenyCheckIn\", \"RmstDenyRegister\", \"RmstColor\" from \"RomStates\" "
        "order by \"RmstID\"",
        "select \"ID\", \"Name\", \"Code\", \"Root\", \"RootName\" from \"viewHtlGroups\"",
        "select \"ElmID\", \"ElmParent\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"HtlClass\", \"RmcsName\", "
        "\"RmcsColor\", \"RmdtState\", \"Root\" from \"viewHtlRooms\" order by \"ElmCode\", \"ElmName\"",
        "select b.\"BokUID\", b.\"BokCode\", b.\"BokGuestName\", b.\"BkstRoom\", b.\"BkstState\", b.\"BkstFromDate\", "
        "b.\"BkstToDate\", b.\"BkstNote\", b.\"BokJournal\", b.\"BkstGuest\", b.\"BokGuestAccount\", b.\"BkstAccount\", "
        "b.\"BokAccName\" from \"viewBookings\" b left join \"viewHtlTree\" t on t.\"ID\" = b.\"BkstRoom\" where "
        "coalesce(b.\"BkstCheckOutDate\", b.\"BkstToDate\")::date >= date '2019-12-31' and "
        "coalesce(b.\"BkstCheckInDate\", b.\"BkstFromDate\")::date <= date '2020-01-31' and b.\"BkstVisible\" "
        "order by b.\"BkstFromDate\", b.\"BokCreateDate\"",
    };
}

// Reloads the same manager each time and returns its number of bars. Bars left over from an
// earlier reload would push the count above kBookings and fail the check in the timed loop.
size_t Reload() {
    TvqeReceptionManager& plan = Plan();
    plan.UpdateParams(TManagedParams());
    return plan.Items().size();
}

// Runs its check once per process. Being the first to call Reload, it also fills the database,
// logs in and builds the plan, which keeps that work out of the timings. If it throws, the static
// stays unset and a later call would try again.
void Compared() {
    static const bool done = [] {
        const size_t bars = Reload();
        const std::string db = benchPostgre::DatabaseInfo(kDatabase);
        const std::vector<std::string> sql = PlanSQL();
        const std::string rooms = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + sql[2] + ") r");
        const std::string bookings = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + sql[3] + ") b");
        // Both sides are held to the filled sizes, not just to each other, so two equally short
        // results still fail. The five sections expected equal the book rows in Fill: hotel 10 and
        // groups 11 to 14.
        if (bars != static_cast<size_t>(kBookings) || bookings != std::to_string(kBookings) ||
            Plan().Parts().size() != static_cast<size_t>(kRooms) || rooms != std::to_string(kRooms) ||
            Plan().Sections().size() != 5)
            throw std::runtime_error("the plan and psql differ: " + std::to_string(Plan().Parts().size()) + " rooms, " +
                                     std::to_string(bars) + " bars; psql " + rooms + " rooms, " + bookings + " bookings");
        std::printf("the plan and psql agree on %d rooms in four groups and %d bookings\n", kRooms, kBookings);
        return true;
    }();
    (void)done;
}

void BM_ReceptionReload(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        if (Reload() != static_cast<size_t>(kBookings)) State.SkipWithError("the plan lost bookings");
    State.SetItemsProcessed(State.iterations() * kBookings);
}

void BM_PsqlReceptionReload(benchmark::State& State) {
    Compared();
    const std::string db = benchPostgre::DatabaseInfo(kDatabase);
    // Unaligned rows without headers keep psql's formatting small, and the output is discarded.
    std::vector<std::string> args = {"-At", "-o", "/dev/null"};
    // All four selects go into one argument list, so each iteration starts psql and connects once,
    // not four times.
    for (const std::string& sql : PlanSQL()) {
        args.push_back("-c");
        args.push_back(sql);
    }
    for (auto _ : State) benchPostgre::Psql(db, args);
    State.SetItemsProcessed(State.iterations() * kBookings);
}

// Real time is measured because much of the work happens in the server and in psql, which this
// process's CPU time would miss. The iteration count becomes part of the benchmark's name, so
// changing it means changing the names in main too.
BENCHMARK(BM_ReceptionReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlReceptionReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "htlReception_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The pair is matched by full name, including the iterations and real_time suffixes.
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_ReceptionReload/iterations:20/real_time", "BM_PsqlReceptionReload/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    // Runs whether or not the comparison succeeded, and before the static plan is destroyed at
    // exit.
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
