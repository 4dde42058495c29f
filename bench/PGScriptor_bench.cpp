// Links: dbframe
// Rebuilding a firm database of 100,000 rows of (bigint, text, numeric(18,4),
// int, timestamp) in one run, on one cluster, three ways:
//   - TPGScriptor's rebuild with the row pump (rows fetched through a cursor,
//     many a fetch, and written by COPY ... FROM STDIN);
//   - TPGFDWScriptor's rebuild with the dblink pump (one insert ... select per
//     table inside the server);
//   - pg_dump -Fc piped into pg_restore of the same database into a new one.
// Each rebuild leaves the old database beside the new one; it is dropped
// outside the timing. The ratios at the end are the peer's time over ours
// (above 1: the scriptor is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), pg_dump, pg_restore and the dblink
// extension; bench/PGScriptor_bench.sh starts a cluster and runs this.

#include "framework/database/PGScriptor.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_scr";
constexpr const char* kRestored = "kv_bench_scr_restored";

// The one-table project in a folder of its own.
const std::string& ProjectFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kv_bench_scr_XXXXXX";
        const std::string dir = ::mkdtemp(pattern);
        auto database = rtl::New<TprmSQLItem>();
        database->SetName("Bench");
        database->SetClassing("Database");
        database->SetGuid("{B0000000-0000-0000-0000-000000000001}");
        database->Add("dblink", "Extension", "{B0000000-0000-0000-0000-0000000000E1}", 0, "");
        TprmSQLItem* table = database->Add("Rows", "Table", "{B0000000-0000-0000-0000-000000000010}", 0, "Prefix=Row");
        table->Add("ID", "Field", "{B0000000-0000-0000-0000-000000000011}", 0, "DataType=bigint\rPrimary=True");
        table->Add("Name", "Field", "{B0000000-0000-0000-0000-000000000012}", 0, "DataType=text");
        table->Add("Amount", "Field", "{B0000000-0000-0000-0000-000000000013}", 0, "DataType=numeric(18,4)");
        table->Add("Quantity", "Field", "{B0000000-0000-0000-0000-000000000014}", 0, "DataType=int");
        table->Add("Stamp", "Field", "{B0000000-0000-0000-0000-000000000015}", 0, "DataType=timestamp");
        database->SetVersion(1);
        database->Save(dir + "/Bench.psq");
        return dir;
    }();
    return folder;
}

template <typename T> std::unique_ptr<T> Scriptor() {
    const std::string info = benchPostgre::ClusterInfo();
    std::unique_ptr<T> scriptor = rtl::New<T>();
    scriptor->Params()->AddValue("DBHost", TValue::From(benchPostgre::InfoValue(info, "host")));
    scriptor->Params()->AddValue("DBPort", TValue::From(benchPostgre::InfoValue(info, "port")));
    scriptor->Params()->AddValue("DBUserName", TValue::From(benchPostgre::InfoValue(info, "user")));
    scriptor->EnumFiles(ProjectFolder());
    return scriptor;
}

// The firm database built by the scriptor and filled once.
void Fill() {
    static const bool filled = [] {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        const std::string maintenance = benchPostgre::ClusterInfo();
        benchPostgre::Psql(maintenance, {"-c", std::string("drop database if exists ") + kDatabase});
        if (!Scriptor<TPGScriptor>()->CreateDB(kDatabase)) throw std::runtime_error("cannot create the database");
        const std::string info = benchPostgre::DatabaseInfo(kDatabase);
        benchPostgre::Psql(info, {"-c", "insert into \"Rows\" select 1000000000 + i, 'customer no. ' || i, "
                                        "i * 1.2345 + 0.6789, i % 1000, timestamp '2024-01-01' + i * interval '1 "
                                        "second' from generate_series(0, " +
                                            std::to_string(kRows - 1) + ") i"});
        benchPostgre::Psql(info, {"-c", "vacuum (analyze) \"Rows\""});
        return true;
    }();
    (void)filled;
}

// Drops the databases a rebuild left ("<db>_<stamp>_old").
void DropOldDatabases() {
    const std::string info = benchPostgre::ClusterInfo();
    auto connection = rtl::New<TprmPGConnection>();
    connection->SetHost(benchPostgre::InfoValue(info, "host"));
    connection->SetPort(benchPostgre::InfoValue(info, "port"));
    connection->SetUserName(benchPostgre::InfoValue(info, "user"));
    connection->SetResource("postgres");
    connection->Connect();
    std::vector<std::string> names;
    {
        std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select datname from pg_database where datname like ?Pattern");
        kvFields::WriteAsString(command->Param("Pattern"), std::string(kDatabase) + "\\_%\\_old");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            names.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
    }
    for (const std::string& name : names)
        connection->DropDatabase(name, false);
}

template <typename T> void Rebuild(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        if (!Scriptor<T>()->RebuildDB(kDatabase)) State.SkipWithError("the rebuild failed");
        State.PauseTiming();
        DropOldDatabases();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_RowPumpRebuild(benchmark::State& State) {
    Rebuild<TPGScriptor>(State);
}

void BM_DblinkPumpRebuild(benchmark::State& State) {
    Rebuild<TPGFDWScriptor>(State);
}

// pg_dump's custom format piped into pg_restore, as one pipeline.
void DumpAndRestore() {
    const std::string info = benchPostgre::ClusterInfo();
    const std::string bin = "/usr/lib/postgresql/15/bin/";
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("Cannot make a pipe");
    const auto spawn = [&](std::vector<std::string> Args, int In, int Out) {
        std::vector<char*> argv;
        for (std::string& arg : Args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (In >= 0) posix_spawn_file_actions_adddup2(&actions, In, STDIN_FILENO);
        if (Out >= 0) posix_spawn_file_actions_adddup2(&actions, Out, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("Cannot run " + Args[0]);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    const std::string host = benchPostgre::InfoValue(info, "host"), port = benchPostgre::InfoValue(info, "port"),
                      user = benchPostgre::InfoValue(info, "user");
    const pid_t dump = spawn({bin + "pg_dump", "-Fc", "-h", host, "-p", port, "-U", user, kDatabase}, -1, fds[1]);
    const pid_t restore =
        spawn({bin + "pg_restore", "-h", host, "-p", port, "-U", user, "-d", kRestored}, fds[0], -1);
    ::close(fds[0]);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(dump, &status, 0);
    const bool dumped = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::waitpid(restore, &status, 0);
    if (!dumped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("dump or restore failed");
}

void BM_DumpRestore(benchmark::State& State) {
    Fill();
    const std::string maintenance = benchPostgre::ClusterInfo();
    for (auto _ : State) {
        State.PauseTiming();
        benchPostgre::Psql(maintenance, {"-c", std::string("drop database if exists ") + kRestored});
        benchPostgre::Psql(maintenance, {"-c", std::string("create database ") + kRestored});
        State.ResumeTiming();
        DumpAndRestore();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_RowPumpRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DblinkPumpRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DumpRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "PGScriptor_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // Wall time: the server and pg_dump/pg_restore work in processes of their own.
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_RowPumpRebuild/iterations:3/real_time", "BM_DumpRestore/iterations:3/real_time"},
         {"BM_DblinkPumpRebuild/iterations:3/real_time", "BM_DumpRestore/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
