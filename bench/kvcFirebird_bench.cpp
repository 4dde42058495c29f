// Links: linkbase
// The Firebird engine against isql-fb on one embedded database file, in one
// run: 100,000 rows of (integer, varchar(40), numeric(18,4)) written
//   - through the engine, one prepared insert executed 100,000 times in one
//     transaction, and by an isql-fb script of 100,000 INSERT statements in
//     one transaction;
// then read back whole by the engine (every field read typed) and selected by
// isql-fb. Each side attaches and detaches in every iteration (the embedded
// engine opens the file for one process at a time). The ratios at the end are
// isql-fb's time over the engine's (above 1: the engine is faster), with the
// rows per second of each side.

#include "base/db/kvcFirebird.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRows = 100000;

struct TFiles {
    TFiles() {
        char pattern[] = "/tmp/kvfbbench.XXXXXX";
        Dir = ::mkdtemp(pattern);
        std::filesystem::create_directories(Dir + "/lock");
        ::setenv("FIREBIRD_LOCK", (Dir + "/lock").c_str(), 1);
        Database = Dir + "/bench.fdb";
        InsertScript = Dir + "/insert.sql";
        SelectScript = Dir + "/select.sql";
        std::ofstream insert(InsertScript);
        insert << "set autoddl off;\ndelete from t;\n";
        for (int i = 0; i < kRows; ++i)
            insert << "insert into t values (" << i << ", 'name of row " << i << "', " << i << ".2500);\n";
        insert << "commit;\n";
        std::ofstream(SelectScript) << "set heading off;\nselect id, name, amount from t;\n";
    }
    ~TFiles() { std::filesystem::remove_all(Dir); }
    std::string Dir, Database, InsertScript, SelectScript;
};

TFiles& Files() {
    static TFiles files;
    return files;
}

std::unique_ptr<TkvcFBConnection> Attach() {
    auto connection = rtl::New<TkvcFBConnection>();
    connection->SetUserName("sysdba");
    connection->SetResource(Files().Database);
    connection->Connect();
    return connection;
}

void CreateDatabase() {
    auto connection = rtl::New<TkvcFBConnection>();
    connection->SetUserName("sysdba");
    connection->CreateDatabase(Files().Database, false);
    connection->SetResource(Files().Database);
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    transaction->Execute("create table t (id integer, name varchar(40), amount numeric(18,4))");
    transaction->Commit();
}

// Runs isql-fb on the database with a script, its output thrown away.
void Isql(const std::string& Script) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"isql-fb", "-q", "-user", "sysdba", "-i", Script, Files().Database};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void BM_EngineInsert(benchmark::State& state) {
    for (auto _ : state) {
        auto connection = Attach();
        auto transaction = connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("delete from t");
        auto insert = transaction->CreateCommand("insert into t values (?id, ?name, ?amount)");
        insert->Prepare();
        TkvcParam* id = insert->Param("id");
        TkvcParam* name = insert->Param("name");
        TkvcParam* amount = insert->Param("amount");
        for (int i = 0; i < kRows; ++i) {
            id->SetAsInteger(i);
            name->SetAsString("name of row " + std::to_string(i));
            amount->SetAsCurrency(Currency::FromRaw(Int64(i) * 10000 + 2500));
            insert->Execute(false);
        }
        insert.reset();
        transaction->Commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_IsqlInsertScript(benchmark::State& state) {
    for (auto _ : state)
        Isql(Files().InsertScript);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EngineFetch(benchmark::State& state) {
    for (auto _ : state) {
        auto connection = Attach();
        auto transaction = connection->CreateTransaction();
        transaction->Start();
        auto select = transaction->CreateCommand("select id, name, amount from t");
        Int64 sum = 0;
        size_t text = 0;
        while (select->Fetch()) {
            sum += select->Field("id")->GetAsInteger();
            text += select->Field("name")->GetAsString().size();
            sum += select->Field("amount")->GetAsCurrency().Raw();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(text);
        select.reset();
        transaction->Commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_IsqlSelect(benchmark::State& state) {
    for (auto _ : state)
        Isql(Files().SelectScript);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The insert benchmarks run first: the fetches read what they left.
BENCHMARK(BM_EngineInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IsqlInsertScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EngineFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_IsqlSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class TRatioReporter : public benchRatio::TRecordingReporter {
public:
    TRatioReporter() : TRecordingReporter(benchRatio::TTimeKind::Real) {}

    void PrintRatio(const std::string& What, const std::string& Peer, const std::string& Engine) const {
        const double peer = Time(Peer), engine = Time(Engine);
        if (engine <= 0 || peer <= 0) return;
        // Times are in milliseconds per iteration of kRows rows.
        std::printf("%-34s %6.2fx  (engine %.0f rows/s, isql-fb %.0f rows/s)\n", What.c_str(), peer / engine,
                    kRows * 1000.0 / engine, kRows * 1000.0 / peer);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CreateDatabase();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSpeed as a ratio to isql-fb on the same file (isql-fb's time / the engine's):\n");
    reporter.PrintRatio("insert 100,000 rows / isql script", "BM_IsqlInsertScript/iterations:3/real_time",
                        "BM_EngineInsert/iterations:3/real_time");
    reporter.PrintRatio("fetch 100,000 rows / isql select", "BM_IsqlSelect/iterations:5/real_time",
                        "BM_EngineFetch/iterations:5/real_time");
    benchmark::Shutdown();
    return 0;
}
