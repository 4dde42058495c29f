// Links: gridworks
// Writing a compressed dump of a firm-sized database (about 200 MB of
// records: 64-bit ids, codes, Arabic and Latin names, amounts, dates and
// times) through the PostgreSQL session's BackupDB (pg_dump's output
// compressed at level 9 in the process), beside pg_dump piped into gzip -9,
// on one cluster in one run. The figures are seconds per dump; the ratio at
// the end is the peer's time over the session's (above 1: the session is
// faster). Real time is compared: both sides spend most of it in pg_dump and
// the compressor, the peer's in child processes.
//
// Needs KV_BENCH_PG (or KV_TEST_PG), pg_dump, gzip and psql;
// bench/prmSessions_bench.sh starts a cluster and runs this. KV_BENCH_ROWS
// sets the row count (2,000,000 by default, about 200 MB on the server).

#include "framework/dbcontrols/prmSessions.h"
#include "framework/objects/prmClassesParams.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kDatabase = "bench_backup";

std::string Rows() {
    const char* rows = std::getenv("KV_BENCH_ROWS");
    return rows != nullptr && *rows != '\0' ? rows : "2000000";
}

// The firm database, made once per run.
void MakeDatabase() {
    static bool made = false;
    if (made) return;
    const std::string cluster = benchPostgre::ClusterInfo();
    benchPostgre::Psql(cluster, {"-c", "drop database if exists " + kDatabase, "-c", "create database " + kDatabase});
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase),
                       {"-c",
                        "create table bills (id bigint primary key, code varchar(20), customer text, "
                        "amount numeric(18,4), day date, stamp timestamp, paid boolean)",
                        "-c",
                        "insert into bills select 4000000000 + n, 'INV-' || lpad(n::text, 9, '0'), "
                        "case when n % 2 = 0 then 'مؤسسة النور للتجارة ' || n else 'Al Noor Trading Co. ' || n end, "
                        "(n % 1000003) * 1.2345, date '2024-01-01' + (n % 700), "
                        "timestamp '2024-01-01 08:00' + (n % 86400) * interval '1 second', n % 3 = 0 "
                        "from generate_series(1, " +
                            Rows() + ") as n",
                        "-c", "vacuum analyze bills"});
    made = true;
}

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "prmSessions_bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void BM_BackupDB(benchmark::State& State) {
    MakeDatabase();
    const std::string cluster = benchPostgre::ClusterInfo();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DBName", TValue::From(kDatabase));
    params->AddValue("DBHost", TValue::From(benchPostgre::InfoValue(cluster, "host")));
    params->AddValue("DBPort", TValue::From(benchPostgre::InfoValue(cluster, "port")));
    params->AddValue("DBUserName", TValue::From(benchPostgre::InfoValue(cluster, "user")));
    params->AddValue("IgnoreVersion", TValue::From(true));
    std::unique_ptr<TprmPGSession> session = rtl::New<TprmPGSession>();
    if (!session->Connect(params)) State.SkipWithError("Cannot connect");
    for (auto _ : State) {
        const std::string file = session->BackupDB(Folder().string());
        State.PauseTiming();
        State.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        std::filesystem::remove(file);
        State.ResumeTiming();
    }
}

void BM_PgDumpGzip(benchmark::State& State) {
    MakeDatabase();
    const std::string cluster = benchPostgre::ClusterInfo();
    const std::string file = (Folder() / "peer.backup").string();
    // pg_dump | gzip -9 > file, each side's failure a failure.
    const std::vector<std::string> dump{"pg_dump", "-w",
                                        "-h",      benchPostgre::InfoValue(cluster, "host"),
                                        "-p",      benchPostgre::InfoValue(cluster, "port"),
                                        "-U",      benchPostgre::InfoValue(cluster, "user"),
                                        kDatabase};
    for (auto _ : State) {
        benchPostgre::RunPiped(dump, {"gzip", "-9"}, file);
        State.PauseTiming();
        State.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        std::filesystem::remove(file);
        State.ResumeTiming();
    }
}

BENCHMARK(BM_BackupDB)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PgDumpGzip)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_BackupDB/iterations:1/real_time", "BM_PgDumpGzip/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
}
