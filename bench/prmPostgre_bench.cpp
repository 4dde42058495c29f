// Links: linkbase dbframe
// Writing 10,000 rows of (bigint, text, numeric(18,4), int, timestamp) in one
// transaction, as a module's writer does (one prepared insert executed per
// row, its parameters set by name, no result read; pipelined as by default,
// and each execution waited for), beside a psql script of 1,000-row INSERT
// statements run in one transaction; then reading 100,000
// rows in one run, on one cluster, three ways:
//   - through the framework's connection (TprmPGConnection: its results are
//     freed on the pool's worker), every value read typed;
//   - through the database layer's engine (TkvcPGConnection), the same way;
//   - by psql's COPY of the table to its standard output (sent to /dev/null).
// Each run opens its own connection, as psql does. The figures are rows per
// second; the ratios at the end are the peer's time over the framework's
// (above 1: the framework is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and psql; bench/prmPostgre_bench.sh starts
// a cluster and runs this.

#include "framework/database/prmPostgre.h"

#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kWrittenRows = 10000;
constexpr int kScriptBatch = 1000;
constexpr const char* kWrittenTable = "bench_lines";
constexpr const char* kDatabase = "kv_bench_prm";
constexpr const char* kTable = "bench_rows";

// The rows, made once and settled (hint bits set, statistics taken), so that
// no reader pays for the load.
void Fill() {
    static const bool filled = [] {
        const std::string info = benchPostgre::NewDatabase(kDatabase);
        benchPostgre::Psql(info, {"-c", std::string("create table ") + kTable +
                                            " (id bigint, name text, amount numeric(18,4), quantity int, stamp "
                                            "timestamp)"});
        benchPostgre::Psql(info, {"-c", std::string("insert into ") + kTable +
                                            " select 1000000000 + i, 'customer no. ' || i, i * 1.2345 + 0.6789,"
                                            " i % 1000, timestamp '2024-01-01' + i * interval '1 second'"
                                            " from generate_series(0, " +
                                            std::to_string(kRows - 1) + ") i"});
        benchPostgre::Psql(info, {"-c", std::string("vacuum (analyze) ") + kTable});
        benchPostgre::Psql(info, {"-c", std::string("create table ") + kWrittenTable +
                                            " (id bigint, name text, amount numeric(18,4), quantity int, stamp "
                                            "timestamp)"});
        return true;
    }();
    (void)filled;
}

template <typename TConnection> std::unique_ptr<TConnection> Connect() {
    const std::string info = benchPostgre::ClusterInfo();
    auto connection = rtl::New<TConnection>();
    connection->SetHost(benchPostgre::InfoValue(info, "host"));
    connection->SetPort(benchPostgre::InfoValue(info, "port"));
    connection->SetUserName(benchPostgre::InfoValue(info, "user"));
    connection->SetResource(kDatabase);
    connection->Connect();
    return connection;
}

// Every value of every row read typed, as a module reads them.
template <typename TConnection> void FetchAll(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        std::unique_ptr<TConnection> connection = Connect<TConnection>();
        auto transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(std::string("select * from ") + kTable);
        int rows = 0;
        for (; command->Fetch(); ++rows)
            benchPostgre::ReadTypedRow(*command->Fields());
        if (rows != kRows) State.SkipWithError("not every row was read");
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_FrameworkFetch(benchmark::State& State) {
    FetchAll<TprmPGConnection>(State);
}

void BM_LinkbaseFetch(benchmark::State& State) {
    FetchAll<TkvcPGConnection>(State);
}

void BM_PsqlCopy(benchmark::State& State) {
    Fill();
    const std::string info = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(info, {"-c", std::string("copy ") + kTable + " to stdout"});
    State.SetItemsProcessed(State.iterations() * kRows);
}

// --- writing 10,000 rows --------------------------------------------------------------------

struct TLine {
    Int64 ID;
    std::string Name;
    Currency Amount;
    Integer Quantity;
    TDateTime Stamp;
};

const std::vector<TLine>& Lines() {
    static const std::vector<TLine> lines = [] {
        std::vector<TLine> made;
        const TDateTime start = rtl::EncodeDateTime(2024, 1, 1, 0, 0, 0, 0);
        for (int i = 0; i < kWrittenRows; ++i)
            made.push_back({5000000000LL + i, (i % 3 == 0 ? "بند رقم " : "bill line no. ") + std::to_string(i),
                            Currency::FromRaw(static_cast<Int64>(i) * 98765 + 4321), i % 100,
                            TDateTime(start.Value + i / 1440.0)});
        return made;
    }();
    return lines;
}

// The lines as a psql script of 1,000-row INSERT statements.
struct TScript {
    std::filesystem::path Folder;
    std::string File;

    TScript() {
        char pattern[] = "/tmp/kvprmbench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("Cannot make a temporary folder");
        Folder = pattern;
        File = (Folder / "lines.sql").string();
        std::ofstream script(File);
        int inBatch = 0;
        for (const TLine& line : Lines()) {
            script << (inBatch == 0 ? std::string("insert into ") + kWrittenTable + " values\n(" : ",\n(") << line.ID
                   << ",'" << line.Name << "'," << rtl::CurrToStr(line.Amount, rtl::InvariantFormatSettings()) << ','
                   << line.Quantity << ",'" << kvcPostgre::TimestampText(line.Stamp) << "')";
            if (++inBatch == kScriptBatch) {
                script << ";\n";
                inBatch = 0;
            }
        }
    }
    ~TScript() { std::filesystem::remove_all(Folder); }
};

const TScript& Script() {
    static const TScript script;
    return script;
}

void EmptyLines(benchmark::State& State) {
    State.PauseTiming();
    Fill();
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-c", std::string("truncate ") + kWrittenTable});
    State.ResumeTiming();
}

void BM_PsqlLineScript(benchmark::State& State) {
    const std::string info = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State) {
        EmptyLines(State);
        benchPostgre::Psql(info, {"-1", "-f", Script().File});
    }
    State.SetItemsProcessed(State.iterations() * kWrittenRows);
}

// The module's way: a transaction of the framework's connection, one
// prepared insert executed per line, committed; each execution waited for
// when Pipelined is off.
void WriteLines(benchmark::State& State, bool Pipelined) {
    const std::vector<TLine>& lines = Lines();
    for (auto _ : State) {
        EmptyLines(State);
        std::unique_ptr<TprmPGConnection> connection = Connect<TprmPGConnection>();
        auto transaction = connection->CreateTransaction();
        if (!Pipelined) transaction->SetPipelined(false);
        transaction->Start();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            std::string("insert into ") + kWrittenTable + " values (?id, ?name, ?amount, ?qty, ?stamp)");
        for (const TLine& line : lines) {
            kvFields::WriteAsInt64(command->Param("id"), line.ID);
            kvFields::WriteAsString(command->Param("name"), line.Name);
            kvFields::WriteAsCurrency(command->Param("amount"), line.Amount);
            kvFields::WriteAsInteger(command->Param("qty"), line.Quantity);
            kvFields::WriteAsDateTime(command->Param("stamp"), line.Stamp);
            command->Execute();
        }
        transaction->Commit();
    }
    State.SetItemsProcessed(State.iterations() * kWrittenRows);
}

void BM_FrameworkWriteLines(benchmark::State& State) {
    WriteLines(State, true);
}

void BM_FrameworkWriteLinesOneByOne(benchmark::State& State) {
    WriteLines(State, false);
}

BENCHMARK(BM_PsqlLineScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FrameworkWriteLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FrameworkWriteLinesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FrameworkFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LinkbaseFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "prmPostgre_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // Wall time: psql's work is done in a process of its own.
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_FrameworkWriteLines/iterations:5/real_time", "BM_PsqlLineScript/iterations:5/real_time"},
         {"BM_FrameworkWriteLinesOneByOne/iterations:1/real_time", "BM_PsqlLineScript/iterations:5/real_time"},
         {"BM_FrameworkFetch/iterations:5/real_time", "BM_LinkbaseFetch/iterations:5/real_time"},
         {"BM_FrameworkFetch/iterations:5/real_time", "BM_PsqlCopy/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
