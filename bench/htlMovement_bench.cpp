// Links: innkeep
// The hotel's booking movement report over a year of a firm database made
// from the schema projects, in one run, beside psql running the report's own
// statement into /dev/null: 20,000 stays (KV_BENCH_HTL_STAYS) in 100 rooms
// through 2026, one after the other in each room, each registered, checked in and checked out
// through the booking actions, their accounts ten business accounts under
// the hotel options' business book; the report grouped night by night
// ("cmfDate", period 0) and by business account, with the counts, days,
// prices and balances. Before timing, the report's rows and the statement's
// are counted and compared; the ratio at the end is psql's time over the
// report's (above 1: the report is faster). Items per second count the stays.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/htlMovement_bench.sh starts a cluster and runs this.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/reports/htlReports.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_hotel_movement";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr int kRooms = 100;

Int64 Stays() {
    static const Int64 stays = benchPostgre::SizeFromEnvironment("KV_BENCH_HTL_STAYS", 20000, 100);
    return stays;
}

void Fill() {
    static const bool filled = [] {
        const std::string stays = std::to_string(Stays());
        const std::string perRoom = std::to_string((Stays() + kRooms - 1) / kRooms);
        (void)benchSession::CreateFilledFirm(
            kDatabase, kAdmin, kPassword,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
                "3.75)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (300, 'حسابات الشركات', true)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") select 300 + a, 'شركة رقم ' || a, "
                "300 "
                "from generate_series(1, 10) a",
                "insert into \"Elements\" (\"ElmID\", \"ElmName\") values (900, 'إقامة ليلة')",
                "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 300)",
                "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 900)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"HtlClass\", "
                "\"HtlState\") "
                "select 1000 + r, (1000 + r)::text, 'غرفة ' || r, 10, 1, 1 from generate_series(0, 99) r",
                "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") select 5000 + g, 'ضيف رقم ' || g, 301 "
                "from generate_series(0, 999) g",
                "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Hotels', 0, "
                "'Options', '{\"BusinessBook\": 300}')",
                // Stay k of room r: from day k * 365 / perRoom of 2026, up to three nights that end before the next.
                "insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") select 'Register', json_build_object("
                "'BokRoom', 1000 + i % 100, 'BokGuest', 5000 + i % 1000, 'BokAccount', 301 + i % 10, 'BokClass', 1, "
                "'BokCur', 1 + (i % 7 = 0)::int, 'BokPrice', 250 + i % 200, 'BokAdults', 1 + i % 3, 'BokInDate', "
                "to_char(date '2026-01-01' + (i / 100) * 365 / " +
                    perRoom +
                    ", 'YYYY-MM-DD'), 'BokOutDate', "
                    "to_char(date '2026-01-01' + (i / 100) * 365 / " +
                    perRoom + " + least(1 + i % 3, greatest(1, 365 / " + perRoom +
                    ")), 'YYYY-MM-DD'))::text from generate_series(0, " + stays + " - 1) i",
                "insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") select 'CheckIn', "
                "\"BkstUID\", json_build_object('BokDate', to_char(\"BkstFromDate\", 'YYYY-MM-DD'))::text from "
                "\"BokStates\"",
                "insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\") select 'CheckOut', "
                "\"BkstUID\", json_build_object('BokDate', to_char(\"BkstToDate\", 'YYYY-MM-DD'))::text from "
                "\"BokStates\"",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

void LogIn() {
    static const bool loggedIn = [] {
        RegisterAgents<TAccAgent>("TAccAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<ThtlAgent>("ThtlAgent", kDatabase, kAdmin, kPassword));
        return true;
    }();
    (void)loggedIn;
}

// The nights in the header rows, each night's accounts in its detail rows.
const char* const kHeaderLayouts[] = {"cmfDate"};
const char* const kDetailLayouts[] = {"AccName", "BkstCount", "BkstDays", "BkstPrice", "BokItmDebit"};

void DesignRow(TrepBokMovement& vReport, const char* vSection, const std::vector<const char*>& vLayouts) {
    auto* rows = static_cast<TpmrDesignRows*>(vReport.Sections()->Find(vSection)->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : vLayouts)
        vReport.Groups()->FindLayout(name)->CreateDesignCell(row, true);
}

std::unique_ptr<TrepBokMovement> Report() {
    Fill();
    LogIn();
    auto report = rtl::New<TrepBokMovement>(prmClasses::MakeParams({"Period"}, {TValue::From(Integer{0})}));
    report->Prepare();
    DesignRow(*report, "HeaderDetail", {std::begin(kHeaderLayouts), std::end(kHeaderLayouts)});
    DesignRow(*report, "Detail", {std::begin(kDetailLayouts), std::end(kDetailLayouts)});
    return report;
}

// The report's detail rows (a night's account), every cell read.
Int64 Movement() {
    std::unique_ptr<TrepBokMovement> report = Report();
    report->Generate();
    Int64 count = 0;
    size_t length = 0;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ++count;
        for (TkvrCell* cell = static_cast<TpmrRow*>(row)->First(); cell != nullptr; cell = cell->Next())
            length += cell->AsString().size();
    }
    benchmark::DoNotOptimize(length);
    return count;
}

// The report's statement with its values written in.
std::string MovementSQL() {
    static const std::string sql = [] {
        std::unique_ptr<TrepBokMovement> report = Report();
        report->Generate();
        return benchStock::LiteralSQL(htlReports::GatherBokMovementSQL(report->Movements(), *report));
    }();
    return sql;
}

Int64 Compared() {
    static const Int64 rows = [] {
        const Int64 count = Movement();
        const std::string db = benchPostgre::DatabaseInfo(kDatabase);
        const std::string peer = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + MovementSQL() + ") p");
        if (std::to_string(count) != peer || count < 365)
            throw std::runtime_error("the movement report and psql differ: " + std::to_string(count) + " and " + peer +
                                     " rows");
        std::printf("the movement report and psql agree on %lld rows of nights and accounts over %lld stays\n",
                    static_cast<long long>(count), static_cast<long long>(Stays()));
        return count;
    }();
    return rows;
}

void BM_HotelMovement(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Movement() != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * Stays());
}

void BM_PsqlHotelMovement(benchmark::State& State) {
    (void)Compared();
    const std::string db = benchPostgre::DatabaseInfo(kDatabase);
    const std::string sql = MovementSQL();
    for (auto _ : State)
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * Stays());
}

BENCHMARK(BM_HotelMovement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlHotelMovement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "htlMovement_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_HotelMovement/iterations:3/real_time", "BM_PsqlHotelMovement/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
