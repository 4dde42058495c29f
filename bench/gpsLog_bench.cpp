// Links: mapkit
// The GPS application's position log of 200,000 fixes of 50 devices
// (KV_BENCH_GPS_FIXES), loaded whole, two ways, in one run:
//   - through the position-log grid, its query read into its twelve columns
//     (no filter: the lowest speed 0 is its only condition);
//   - psql running the grid's own query with its rows sent to /dev/null.
// Before timing, the grid reads the rows once and their count and the sums of
// their fixes' and devices' ids are checked against psql's; with KV_BENCH_COLD
// each side then runs on a server just restarted (bench/benchCold.h). The
// ratio at the end is psql's time over ours (above 1: we are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG); bench/gpsLog_bench.sh starts a cluster
// and runs this.

#include "core/maps/mapCtrls.h"

#include "framework/database/prmPostgre.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include "platform/toolkit/tkForms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_gps";
const long long kFixes = benchPostgre::SizeFromEnvironment("KV_BENCH_GPS_FIXES", 200000, 100);
constexpr int kDevices = 50;

void Fill() {
    static const bool filled = [] {
        const std::string info = benchPostgre::NewDatabase(kDatabase);
        const std::string fixes = std::to_string(kFixes);
        const std::string script =
            "create table \"Devices\" (\"DevID\" serial primary key, \"DevName\" varchar(80), \"DevCode\" "
            "varchar(20), \"DevColor\" integer);\n"
            "create table \"GPSLog\" (\"GlgID\" bigserial primary key, \"GlgDeviceID\" integer, \"GlgDeviceDate\" "
            "timestamp, \"GlgLatitude\" double precision, \"GlgLongitude\" double precision, \"GlgSpeed\" "
            "numeric(10,2));\n"
            "create view \"procViewLogs\" as select \"GlgID\" as \"ID\", (\"GlgID\" % 997)::double precision / 10 "
            "as \"Distance\", \"GlgSpeed\" as \"Speed\", \"GlgDeviceDate\"::time as \"Time\" from \"GPSLog\";\n"
            "insert into \"Devices\" (\"DevName\", \"DevCode\", \"DevColor\") select 'شاحنة ' || i, 'T' || i, "
            "i * 5000 from generate_series(1, " +
            std::to_string(kDevices) +
            ") i;\n"
            "insert into \"GPSLog\" (\"GlgDeviceID\", \"GlgDeviceDate\", \"GlgLatitude\", \"GlgLongitude\", "
            "\"GlgSpeed\") select 1 + i % " +
            std::to_string(kDevices) +
            ", timestamp '2026-12-01' + i * interval '13 seconds', 24.7136 + (i % 1000) * 0.0001, "
            "46.6753 + (i % 777) * 0.0001, (i % 1400) / 10.0 from generate_series(1, " +
            fixes +
            ") i;\n"
            "analyze;\n";
        const benchPostgre::TScriptFile file(script);
        benchPostgre::Psql(info, {"-f", file.Path()});
        return true;
    }();
    (void)filled;
}

struct TLogGrid {
    TLogGrid() {
        // A grid needs the widget toolkit; no screen is shown.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        tkForms::EnsureApplication();
        // The application's dialect, as its client sets it at start-up.
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        Fill();
        const std::string info = benchPostgre::DatabaseInfo(kDatabase);
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(benchPostgre::InfoValue(info, "host"));
        Connection->SetPort(benchPostgre::InfoValue(info, "port"));
        Connection->SetUserName(benchPostgre::InfoValue(info, "user"));
        Connection->SetResource(kDatabase);
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Grid = rtl::New<TmaprDataGrid>();
        Grid->SetDBTransaction(Transaction.get());
        for (const char* field : {"GlgID", "GlgDeviceID", "GlgDeviceDate", "GlgLatitude", "GlgLongitude", "GlgSpeed",
                                  "Distance", "Speed", "Time", "DevName", "DevCode", "DevColor"})
            (void)Grid->CreateDBColumn<TprmDBStringColumn>("GPSLog", field, 80);
    }
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TmaprDataGrid> Grid;
};

TLogGrid& Log() {
    static TLogGrid log;
    return log;
}

void LoadThroughGrid() {
    Log().Grid->Reload();
}

void LoadThroughPsql() {
    static const std::string sql = Log().Grid->GetSql().str();
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", sql});
}

void Compared() {
    static const bool compared = [] {
        LoadThroughGrid();
        TmaprDataGrid& grid = *Log().Grid;
        const std::string info = benchPostgre::DatabaseInfo(kDatabase);
        // The rows come in the server's order: their count and the sums of their fixes' and devices' ids.
        long long ids = 0, devices = 0;
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            ids += std::stoll(grid.Columns()->Column(0)->GetText(row));
            devices += std::stoll(grid.Columns()->Column(1)->GetText(row));
        }
        const std::string ours =
            std::to_string(grid.RowCount()) + " " + std::to_string(ids) + " " + std::to_string(devices);
        const std::string peer = benchPostgre::PsqlFirstLine(
            info, "select count(*) || ' ' || sum(\"GlgID\") || ' ' || sum(\"GlgDeviceID\") from (" +
                      grid.GetSql().str() + ") q");
        benchPostgre::RequireSameRows(ours == peer && grid.RowCount() == kFixes, "gpslog", "the log grid", ours, peer);
        std::printf("the log grid and psql read the same %lld fixes\n", kFixes);
        benchCold::FirstRuns(
            "the position log",
            [] {
                const bool dropped = benchCold::RestartServer();
                Log().Connection->RecoverConnection();
                return dropped;
            },
            LoadThroughGrid, LoadThroughPsql);
        return true;
    }();
    (void)compared;
}

template <void (*Load)()> void RunLoad(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Load();
    State.SetItemsProcessed(State.iterations() * kFixes);
}

void BM_GPSLogGrid(benchmark::State& State) {
    RunLoad<LoadThroughGrid>(State);
}

void BM_GPSLogPsql(benchmark::State& State) {
    RunLoad<LoadThroughPsql>(State);
}

BENCHMARK(BM_GPSLogGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GPSLogPsql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "gpsLog_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_GPSLogGrid/iterations:3/real_time", "BM_GPSLogPsql/iterations:3/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
