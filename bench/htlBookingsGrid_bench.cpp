// Links: innkeep
// The hotel's bookings list, as the bookings screen and picker page it in,
// over a firm database of 100,000 bookings (KV_BENCH_HTL_BOOKINGS) in 100
// rooms, one night each, one after the other, registered through the booking
// actions: the first page (120 rows) and the tenth (rows 1,080 to 1,199),
// each read into the grid's cells, beside psql running the same select of
// that page into /dev/null. Before timing, the grid's rows and psql's are
// compared. The ratio at the end is psql's time over the grid's (above 1:
// the grid is faster). Items per second count the rows of a page.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/htlBookingsGrid_bench.sh starts a cluster and runs this.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/controls/htlGrids.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesParams.h"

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

constexpr const char* kDatabase = "kv_bench_hotel_bookings";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr Int64 kPage = 120;

Int64 Bookings() {
    static const Int64 bookings = benchPostgre::SizeFromEnvironment("KV_BENCH_HTL_BOOKINGS", 100000, 1000);
    return bookings;
}

void Fill() {
    static const bool filled = [] {
        (void)benchSession::CreateFilledFirm(
            kDatabase, kAdmin, kPassword,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 300 + a, 'شركة رقم ' || a from "
                "generate_series(1, 10) a",
                "insert into \"Elements\" (\"ElmID\", \"ElmName\") values (900, 'إقامة ليلة')",
                "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 300)",
                "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 900)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"HtlClass\", "
                "\"HtlState\") select 1000 + r, (1000 + r)::text, 'غرفة ' || r, 10, 1, 1 from generate_series(0, 99) r",
                "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") select 5000 + g, 'ضيف رقم ' || g, 301 "
                "from generate_series(0, 999) g",
                // Booking i: room i % 100, the night i / 100 days after 2020-01-01.
                "insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") select 'Register', json_build_object("
                "'BokRoom', 1000 + i % 100, 'BokGuest', 5000 + i % 1000, 'BokAccount', 301 + i % 10, 'BokClass', 1, "
                "'BokCur', 1, 'BokPrice', 250 + i % 200, 'BokInDate', to_char(date '2020-01-01' + i / 100, "
                "'YYYY-MM-DD'), 'BokOutDate', to_char(date '2020-01-02' + i / 100, 'YYYY-MM-DD'))::text from "
                "generate_series(0, " + std::to_string(Bookings()) + " - 1) i",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

ThtlBookingsGrid& Grid() {
    static ThtlBookingsGrid* grid = [] {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TAccAgent>("TAccAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<ThtlAgent>("ThtlAgent", kDatabase, kAdmin, kPassword));
        static std::unique_ptr<ThtlBookingsGrid> owned = rtl::New<ThtlBookingsGrid>();
        owned->SetRows(9999);
        return owned.get();
    }();
    return *grid;
}

// The page from vFirst read into the grid; the rows read.
Int64 GridPage(Int64 vFirst) {
    ThtlBookingsGrid& grid = Grid();
    if (vFirst == 0) {
        grid.Reload(TManagedParams());
        return grid.RowCount() > kPage ? kPage : grid.RowCount();
    }
    return grid.LazyLoad(vFirst, kPage);
}

// The grid's select of that page, written out.
std::string PageSQL(Int64 vFirst) {
    return "select s.\"BkstUID\", s.\"BkstState\", s.\"BkstAccount\", s.\"BkstRoom\", s.\"BkstGuest\", "
           "s.\"BkstFromDate\", s.\"BkstToDate\", s.\"BkstCheckInDate\", s.\"BkstCheckOutDate\", s.\"BkstAdults\", "
           "s.\"BkstChildren\", s.\"BkstEscorts\", s.\"BkstNote\", s.\"BkstRomClass\", s.\"BkstBokClass\", s.\"BokID\", "
           "s.\"BkgCode\", s.\"BokCode\", s.\"BokJournal\", s.\"BokMuniment\", s.\"BkstGuestName\", s.\"BkstAccName\", "
           "s.\"BkstRomName\", s.\"BkstRmcsName\", s.\"BkcsName\", j.\"JurElmDebit\", j.\"JurElmCredit\" from "
           "\"viewBokStates\" s left join \"Journals\" j on j.\"JurID\" = s.\"BokJournal\" order by "
           "s.\"BkstFromDate\", s.\"BokCreateDate\" limit " +
           std::to_string(kPage) + " offset " + std::to_string(vFirst);
}

void Compare(Int64 vFirst) {
    const Int64 rows = GridPage(vFirst);
    const std::string peer = benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                                         "select count(*) from (" + PageSQL(vFirst) + ") p");
    if (rows != kPage || peer != std::to_string(kPage))
        throw std::runtime_error("the bookings list and psql differ on the page from " + std::to_string(vFirst) +
                                 ": " + std::to_string(rows) + " and " + peer + " rows");
}

void Compared() {
    static const bool done = [] {
        Compare(0);
        Compare(9 * kPage);
        std::printf("the bookings list and psql agree on the first and tenth pages of %lld bookings\n",
                    static_cast<long long>(Bookings()));
        return true;
    }();
    (void)done;
}

void BM_BookingsGrid(benchmark::State& State) {
    Compared();
    const Int64 first = State.range(0) * kPage;
    for (auto _ : State)
        if (GridPage(first) != kPage) State.SkipWithError("the page is not full");
    State.SetItemsProcessed(State.iterations() * kPage);
}

void BM_PsqlBookingsGrid(benchmark::State& State) {
    Compared();
    const std::string db = benchPostgre::DatabaseInfo(kDatabase);
    const std::string sql = PageSQL(State.range(0) * kPage);
    for (auto _ : State)
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * kPage);
}

BENCHMARK(BM_BookingsGrid)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlBookingsGrid)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "htlBookingsGrid_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_BookingsGrid/0/iterations:20/real_time", "BM_PsqlBookingsGrid/0/iterations:20/real_time"},
         {"BM_BookingsGrid/9/iterations:20/real_time", "BM_PsqlBookingsGrid/9/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
