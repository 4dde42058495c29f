// Pgkeeper's backup and restore of the last backup of one firm database,
// beside pg_dump -Fc and pg_restore run by hand with the same switches that
// matter (custom format, compression 9, no owner, no privileges), on one
// throw-away cluster in one run. The firm's size in MiB comes from
// KV_PGKEEPER_MB (default 16; the 1 GiB figure of the report is
// KV_PGKEEPER_MB=1024). Pgkeeper's restore goes through a temporary database
// that is then renamed over the old one: the rename is part of its time.
// Both backups are checked to restore the same rows first.
//
//   bench/pgkeeper_bench.sh [benchmark options]
//
// Links: pgkeeperunits

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include "programs/backup/PGTool.h"
#include "programs/backup/kvConsoleThread.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Prefix as well as name: the clean-up loops drop listed databases whose names start with it, so
// no database worth keeping may share this beginning.
const std::string kFirm = "pgkeeper_firm";

// State shared by the four benchmarks and main: the seeded firm, a scratch folder and the tool
// under test.
struct TFixture {
    TFixture() {
        const std::string info = benchPostgre::ClusterInfo();
        if (info.empty()) throw std::runtime_error("set KV_BENCH_PG (bench/pgkeeper_bench.sh does)");
        Port = benchPostgre::InfoValue(info, "port");
        User = benchPostgre::InfoValue(info, "user");
        // The process id keeps two runs on one machine out of each other's backup files.
        Folder = fs::temp_directory_path() / ("pgkeeper_bench_" + std::to_string(::getpid()));
        fs::create_directories(Folder);
        const long long mib = benchPostgre::SizeFromEnvironment("KV_PGKEEPER_MB", 16);
        const std::string firm = benchPostgre::NewDatabase(kFirm);
        // About 1 MiB of table and index per 6,000 rows of Arabic text, money and dates.
        benchPostgre::Psql(firm, {"-c", "create table \"Entries\" (id bigint primary key, name text, amount "
                                        "numeric(19,4), made timestamp, note text)"});
        // Row g = 2 gets amount 2.4690 and a time two minutes before the base, 23:57:58. The
        // product has four decimals, so numeric(19,4) stores it unrounded. The note is 64 hex
        // digits that differ from row to row and compress poorly. The default 16 MiB gives 96,000
        // rows.
        benchPostgre::Psql(firm, {"-c", "insert into \"Entries\" select g, 'قيد رقم ' || g, g * 1.2345, "
                                        "timestamp '2024-01-31 23:59:58' - g * interval '1 minute', md5(g::text) "
                                        "|| md5((g * 7)::text) from generate_series(1, " +
                                            std::to_string(mib * 6000) + ") g"});
        benchPostgre::Psql(firm, {"-c", "create table \"System\" (\"SysSection\" text, \"SysIdent\" text, "
                                        "\"SysValue\" text, unique (\"SysSection\", \"SysIdent\"))"});
        Tool.UserName = User;
        Tool.Port = Port;
        Tool.BackupFolder = Folder.string() + "/";
    }
    ~TFixture() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code error;
        fs::remove_all(Folder, error);
    }
    // Backup and Restore are each followed by this call, which pumps pending work until the tool
    // is idle, for one hour at most. Failed is never reset, so after one failed job each later
    // Drain throws too.
    void Drain() {
        if (!rtl::ProcessPendingUntil([&] { return !Tool.Busy(); }, 3600 * 1000))
            throw std::runtime_error("Pgkeeper's job did not end");
        // Runs what is still queued once the tool is idle, so that a late log line can set Failed
        // before it is tested.
        rtl::ProcessPending(0);
        if (Tool.Failed) throw std::runtime_error("Pgkeeper's job failed: " + Tool.LastLine);
    }
    // Fingerprint of the table as count:sum:md5. Ordering the names by id makes the hash
    // independent of the physical row order, which a restore may change.
    std::string Rows(const std::string& db) const {
        return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(db),
                                           "select count(*) || ':' || sum(amount) || ':' || md5(string_agg(name, "
                                           "',' order by id)) from \"Entries\"");
    }
    void Drop(const std::string& db) const {
        // Connects through the cluster's own string, because PostgreSQL refuses to drop the
        // database a session is connected to. A missing database is no error.
        benchPostgre::Psql(benchPostgre::ClusterInfo(), {"-c", "drop database if exists " + PGTool::QuoteIdent(db)});
    }

    class TTool : public TPGTool {
    public:
        void Log(const std::string& text, TkvLogKind kind) override {
            // Failure is recognised by this exact text and kind; if the tool's wording changes,
            // the test must change with it.
            if (kind == lgMessage && text == "Error look the log") Failed = true;
            if (kind != lgLog) LastLine = text;
        }
        bool Failed = false;
        std::string LastLine;
    };
    std::string Port, User;
    fs::path Folder;
    TTool Tool;
};

// Built on the first call, which main makes before any benchmark runs, so seeding is never timed.
TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// Written by main and by BM_PgDumpByHand, then read by BM_PgRestoreByHand.
std::string ByHandFile() { return (Fixture().Folder / "byhand.backup").string(); }

void BM_PgkeeperBackup(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        // The job goes on after this call, so Drain belongs inside the timed loop.
        f.Tool.Backup(kFirm, {}, "");
        f.Drain();
    }
}

void BM_PgDumpByHand(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state)
        benchPostgre::Run({"pg_dump", "--no-owner", "--no-privileges", "--host", "localhost", "--port", f.Port,
                           "--username", f.User, "--format", "custom", "--compress=9", "--file", ByHandFile(), kFirm});
}

void BM_PgkeeperRestoreLast(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        // Needs an earlier backup; main makes one even when a filter leaves out the backup
        // benchmark.
        f.Tool.Restore(kFirm, {}, "");
        f.Drain();
        state.PauseTiming();
        // Every database of the tool's own stamps is dropped between runs.
        TStringList temps;
        f.Tool.ListDatabases(temps, {}, true);
        // With position 0, rfind tests only the start of the name: pgkeeper_firm_x matches,
        // old_pgkeeper_firm does not.
        for (int i = 0; i < temps.Count(); ++i)
            if (temps[i].rfind(kFirm, 0) == 0) f.Drop(temps[i]);
        state.ResumeTiming();
    }
}

void BM_PgRestoreByHand(benchmark::State& state) {
    TFixture& f = Fixture();
    const std::string target = kFirm + "_byhand";
    for (auto _ : state) {
        state.PauseTiming();
        // Main's check has already created this database, and createdb fails on an existing name.
        f.Drop(target);
        state.ResumeTiming();
        benchPostgre::Run({"createdb", "--host", "localhost", "--port", f.Port, "--username", f.User, target});
        benchPostgre::Run({"pg_restore", "--no-owner", "--no-privileges", "--host", "localhost", "--port", f.Port,
                           "--username", f.User, "--dbname", target, ByHandFile()});
    }
}

// The work runs largely in other processes, so wall-clock time is measured, not this process's CPU
// time.
BENCHMARK(BM_PgkeeperBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PgDumpByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PgkeeperRestoreLast)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PgRestoreByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    TFixture& f = Fixture();
    // Both sides restore the same rows before anything is timed.
    f.Tool.Backup(kFirm, {}, "");
    f.Drain();
    benchPostgre::Run({"pg_dump", "--no-owner", "--no-privileges", "--host", "localhost", "--port", f.Port,
                       "--username", f.User, "--format", "custom", "--compress=9", "--file", ByHandFile(), kFirm});
    // Taken before Restore replaces the firm's database, as the reference for both restores.
    const std::string before = f.Rows(kFirm);
    f.Tool.Restore(kFirm, {}, "");
    f.Drain();
    benchPostgre::Run({"createdb", "--host", "localhost", "--port", f.Port, "--username", f.User, kFirm + "_byhand"});
    benchPostgre::Run({"pg_restore", "--no-owner", "--no-privileges", "--host", "localhost", "--port", f.Port,
                       "--username", f.User, "--dbname", kFirm + "_byhand", ByHandFile()});
    // Each side is compared with the original rows, since two equally wrong restores would still
    // match each other.
    benchPostgre::RequireSameRows(f.Rows(kFirm) == before && f.Rows(kFirm + "_byhand") == before, "Entries",
                                  "pg_restore", f.Rows(kFirm), f.Rows(kFirm + "_byhand"));
    TStringList temps;
    f.Tool.ListDatabases(temps, {}, true);
    for (int i = 0; i < temps.Count(); ++i)
        if (temps[i].rfind(kFirm, 0) == 0) f.Drop(temps[i]);
    // Must mirror the registrations: Iterations(1) and UseRealTime() add these suffixes, giving
    // BM_PgkeeperBackup/iterations:1/real_time. Changing either call means changing this text.
    const auto name = [](const char* bench) { return std::string(bench) + "/iterations:1/real_time"; };
    return benchRatio::RunAndCompare(argc, argv,
                                     {{name("BM_PgkeeperBackup"), name("BM_PgDumpByHand")},
                                      {name("BM_PgkeeperRestoreLast"), name("BM_PgRestoreByHand")}},
                                     benchRatio::TTimeKind::Real);
}
