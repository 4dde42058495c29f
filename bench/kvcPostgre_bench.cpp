// Links: linkbase
// The PostgreSQL engine against psql on one cluster, in one run: 100,000 rows
// of (bigint, text, numeric(18,4), int, timestamp) written
//   - by psql \copy, and through the engine's copy (COPY ... FROM STDIN) and
//     its 1,000-row multi-row insert;
//   - by a psql script of 1,000-row INSERT statements in one transaction, and
//     through the engine row by row (one prepared insert executed 100,000
//     times in one transaction, pipelined and not);
// then read back whole by psql and by the engine. Parameter look-up by name
// is timed on commands of 10 to 10,000 parameters, with the allocations it
// makes counted (none are expected). The ratios at the end are
// psql's time over the engine's (above 1: the engine is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG): a libpq connection string of the
// cluster's maintenance database, as scripts/pgcluster prints it, and psql on
// the PATH. bench/kvcPostgre_bench.sh starts a cluster and runs this.

#include "base/db/kvcPostgre.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Every allocation of the program is counted, so that a benchmark can show
// what its loop allocates.
namespace {
std::atomic<uint64_t> gAllocations{0};
}

void* operator new(std::size_t Size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(Size == 0 ? 1 : Size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* Block) noexcept {
    std::free(Block);
}

void operator delete(void* Block, std::size_t) noexcept {
    std::free(Block);
}

namespace {

constexpr int kRows = 100000;
constexpr int kBatch = 1000;
constexpr const char* kDatabase = "kv_bench_pg";
constexpr const char* kTable = "bench_rows";

// --- the cluster ------------------------------------------------------------------------

using benchPostgre::ClusterInfo;
using benchPostgre::InfoValue;
using benchPostgre::Psql;

std::string DatabaseInfo() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

std::unique_ptr<TkvcPGConnection> Connect() {
    const std::string info = ClusterInfo();
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(InfoValue(info, "host"));
    connection->SetPort(InfoValue(info, "port"));
    connection->SetUserName(InfoValue(info, "user"));
    connection->SetResource(kDatabase);
    connection->Connect();
    return connection;
}

void Truncate() {
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    connection->Execute(std::string("truncate ") + kTable);
}

// --- the rows -----------------------------------------------------------------------------

struct TRow {
    Int64 ID;
    std::string Name;
    Currency Amount;
    Integer Quantity;
    TDateTime Stamp;
};

const std::vector<TRow>& Rows() {
    static const std::vector<TRow> rows = [] {
        std::vector<TRow> made;
        made.reserve(kRows);
        const TDateTime start = rtl::EncodeDateTime(2024, 1, 1, 0, 0, 0, 0);
        for (int i = 0; i < kRows; ++i) {
            TRow row;
            row.ID = 1000000000LL + i;
            row.Name = (i % 3 == 0 ? "عميل رقم " : "customer no. ") + std::to_string(i);
            row.Amount = Currency::FromRaw(static_cast<Int64>(i) * 12345 + 6789);
            row.Quantity = i % 1000;
            row.Stamp = TDateTime(start.Value + i / 86400.0);
            made.push_back(std::move(row));
        }
        return made;
    }();
    return rows;
}

std::string StampText(TDateTime Stamp) {
    Word y, m, d, h, n, s, ms;
    rtl::DecodeDateTime(Stamp, y, m, d, h, n, s, ms);
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", unsigned{y}, unsigned{m}, unsigned{d},
                  unsigned{h}, unsigned{n}, unsigned{s});
    return text;
}

std::string AmountText(Currency Amount) {
    return rtl::CurrToStr(Amount, rtl::InvariantFormatSettings());
}

// The files psql reads: the rows as COPY text, and as INSERT statements of
// 1,000 rows each.
struct TPeerFiles {
    std::filesystem::path Folder;
    std::string CopyFile;
    std::string ScriptFile;

    TPeerFiles() {
        char pattern[] = "/tmp/kvpgbench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("Cannot make a temporary folder");
        Folder = pattern;
        // The server never reads them, psql does; they stay readable for it.
        CopyFile = (Folder / "rows.txt").string();
        ScriptFile = (Folder / "rows.sql").string();
        std::ofstream copy(CopyFile), script(ScriptFile);
        int inBatch = 0;
        for (const TRow& row : Rows()) {
            copy << row.ID << '\t' << row.Name << '\t' << AmountText(row.Amount) << '\t' << row.Quantity << '\t'
                 << StampText(row.Stamp) << '\n';
            script << (inBatch == 0 ? "insert into bench_rows values\n(" : ",\n(") << row.ID << ",'" << row.Name << "',"
                   << AmountText(row.Amount) << ',' << row.Quantity << ",'" << StampText(row.Stamp) << "')";
            if (++inBatch == kBatch) {
                script << ";\n";
                inBatch = 0;
            }
        }
    }
    ~TPeerFiles() { std::filesystem::remove_all(Folder); }
};

const TPeerFiles& PeerFiles() {
    static const TPeerFiles files;
    return files;
}

void CreateDatabase() {
    const std::string maintenance = ClusterInfo();
    Psql(maintenance, {"-c", std::string("drop database if exists ") + kDatabase});
    Psql(maintenance, {"-c", std::string("create database ") + kDatabase});
    Psql(DatabaseInfo(), {"-c", std::string("create table ") + kTable +
                                    " (id bigint, name text, amount numeric(18,4), qty int, stamp timestamp)"});
}

// --- writing 100,000 rows -------------------------------------------------------------------

void BM_PsqlCopy(benchmark::State& State) {
    const std::string copy = std::string("\\copy ") + kTable + " from '" + PeerFiles().CopyFile + "'";
    for (auto _ : State) {
        State.PauseTiming();
        Truncate();
        State.ResumeTiming();
        Psql(DatabaseInfo(), {"-c", copy});
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlInsertScript(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        Truncate();
        State.ResumeTiming();
        Psql(DatabaseInfo(), {"-1", "-f", PeerFiles().ScriptFile});
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// An empty table and a started transaction on a new connection.
struct TWriter {
    std::unique_ptr<TkvcPGConnection> Connection;
    std::unique_ptr<TkvcPGTransaction> Transaction;
};

TWriter StartWriting(benchmark::State& State, bool Pipelined) {
    State.PauseTiming();
    Truncate();
    State.ResumeTiming();
    TWriter writer{Connect(), nullptr};
    writer.Transaction = writer.Connection->CreateTransaction();
    writer.Transaction->SetPipelined(Pipelined);
    writer.Transaction->Start();
    return writer;
}

// "insert into bench_rows values (?id0, ?name0, ...), (?id1, ...) ..."
std::string MultiRowInsert() {
    std::string sql = std::string("insert into ") + kTable + " values ";
    for (int r = 0; r < kBatch; ++r) {
        const std::string n = std::to_string(r);
        sql += (r == 0 ? "" : ", ");
        sql += "(?id" + n + ", ?name" + n + ", ?amount" + n + ", ?qty" + n + ", ?stamp" + n + ")";
    }
    return sql;
}

// The engine's fastest path: a prepared 1,000-row insert, its parameters set
// by name; pipelined, the next batch is built while the server stores one.
void EngineMultiRowInsert(benchmark::State& State, bool Pipelined) {
    const std::string sql = MultiRowInsert();
    std::vector<std::array<std::string, 5>> names(kBatch);
    for (int r = 0; r < kBatch; ++r) {
        const std::string n = std::to_string(r);
        names[r] = {"id" + n, "name" + n, "amount" + n, "qty" + n, "stamp" + n};
    }
    const std::vector<TRow>& rows = Rows();
    for (auto _ : State) {
        TWriter writer = StartWriting(State, Pipelined);
        std::unique_ptr<TkvcSQLCommand> command = writer.Transaction->CreateCommand(sql);
        for (int first = 0; first < kRows; first += kBatch) {
            for (int r = 0; r < kBatch; ++r) {
                const TRow& row = rows[first + r];
                kvFields::WriteAsInt64(command->Param(names[r][0]), row.ID);
                kvFields::WriteAsString(command->Param(names[r][1]), row.Name);
                kvFields::WriteAsCurrency(command->Param(names[r][2]), row.Amount);
                kvFields::WriteAsInteger(command->Param(names[r][3]), row.Quantity);
                kvFields::WriteAsDateTime(command->Param(names[r][4]), row.Stamp);
            }
            command->Execute();
        }
        writer.Transaction->Commit();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_EngineMultiRowInsert(benchmark::State& State) {
    EngineMultiRowInsert(State, false);
}

void BM_EngineMultiRowInsertPipelined(benchmark::State& State) {
    EngineMultiRowInsert(State, true);
}

// The bulk path: COPY ... FROM STDIN in one transaction, each row's values
// set by name on the copy's parameters.
void BM_EngineCopy(benchmark::State& State) {
    const std::vector<TRow>& rows = Rows();
    for (auto _ : State) {
        TWriter writer = StartWriting(State, true);
        TkvcPGCopy copy(*writer.Transaction, kTable, {"id", "name", "amount", "qty", "stamp"});
        TkvcParam* id = copy.Param("id");
        TkvcParam* name = copy.Param("name");
        TkvcParam* amount = copy.Param("amount");
        TkvcParam* qty = copy.Param("qty");
        TkvcParam* stamp = copy.Param("stamp");
        for (const TRow& row : rows) {
            kvFields::WriteAsInt64(id, row.ID);
            kvFields::WriteAsString(name, row.Name);
            kvFields::WriteAsCurrency(amount, row.Amount);
            kvFields::WriteAsInteger(qty, row.Quantity);
            kvFields::WriteAsDateTime(stamp, row.Stamp);
            copy.Post();
        }
        if (copy.Finish() != kRows) State.SkipWithError("not every row was stored");
        writer.Transaction->Commit();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// One prepared single-row insert executed for every row, in one transaction.
void EngineRowByRow(benchmark::State& State, bool Pipelined) {
    const std::vector<TRow>& rows = Rows();
    for (auto _ : State) {
        TWriter writer = StartWriting(State, Pipelined);
        std::unique_ptr<TkvcSQLCommand> command = writer.Transaction->CreateCommand(
            std::string("insert into ") + kTable + " values (?id, ?name, ?amount, ?qty, ?stamp)");
        for (const TRow& row : rows) {
            kvFields::WriteAsInt64(command->Param("id"), row.ID);
            kvFields::WriteAsString(command->Param("name"), row.Name);
            kvFields::WriteAsCurrency(command->Param("amount"), row.Amount);
            kvFields::WriteAsInteger(command->Param("qty"), row.Quantity);
            kvFields::WriteAsDateTime(command->Param("stamp"), row.Stamp);
            command->Execute();
        }
        writer.Transaction->Commit();
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_EngineRowByRowPipelined(benchmark::State& State) {
    EngineRowByRow(State, true);
}

void BM_EngineRowByRow(benchmark::State& State) {
    EngineRowByRow(State, false);
}

// --- reading 100,000 rows -------------------------------------------------------------------

// The rows, loaded once for all readers and settled (hint bits set,
// statistics taken), so that no reader pays for the load.
void Fill() {
    static const bool filled = [] {
        Truncate();
        Psql(DatabaseInfo(), {"-c", std::string("\\copy ") + kTable + " from '" + PeerFiles().CopyFile + "'"});
        Psql(DatabaseInfo(), {"-c", std::string("vacuum (analyze) ") + kTable});
        return true;
    }();
    (void)filled;
}

void BM_PsqlFetch(benchmark::State& State) {
    Fill();
    for (auto _ : State)
        Psql(DatabaseInfo(), {"-A", "-t", "-c", std::string("select * from ") + kTable});
    State.SetItemsProcessed(State.iterations() * kRows);
}

// A new connection with a command reading the whole table.
struct TReader {
    std::unique_ptr<TkvcPGConnection> Connection = Connect();
    std::unique_ptr<TkvcPGTransaction> Transaction = Connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> Command = Transaction->CreateCommand(std::string("select * from ") + kTable);
};

// Every value read as text, as psql prints it.
void BM_EngineFetchText(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        TReader reader;
        size_t length = 0;
        TkvcSQLCommand* command = reader.Command.get();
        while (command->Fetch())
            for (const TkvcField* field : *command->Fields())
                length += kvFields::ReadAsString(field).size();
        benchmark::DoNotOptimize(length);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// Every value read typed, as a module reads it.
void BM_EngineFetch(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        TReader reader;
        TkvcSQLCommand* command = reader.Command.get();
        while (command->Fetch())
            benchPostgre::ReadTypedRow(*command->Fields());
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

// --- parameter look-up ---------------------------------------------------------------------

// One look-up by name (of a name in mixed case) among Range(0) parameters.
void BM_ParamLookup(benchmark::State& State) {
    const int count = static_cast<int>(State.range(0));
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    std::string sql = "select 1 where 0 in (";
    for (int i = 0; i < count; ++i)
        sql += (i == 0 ? "?Param" : ", ?Param") + std::to_string(i);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql + ")");
    command->Prepare();
    std::vector<std::string> names;
    for (int i = 0; i < count; i += std::max(1, count / 64))
        names.push_back("PARAM" + std::to_string(i));
    size_t next = 0;
    const uint64_t before = gAllocations.load();
    for (auto _ : State) {
        benchmark::DoNotOptimize(command->Param(names[next]));
        if (++next == names.size()) next = 0;
    }
    State.counters["allocations"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PsqlCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineMultiRowInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineMultiRowInsertPipelined)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlInsertScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineRowByRowPipelined)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineRowByRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineFetchText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ParamLookup)->Arg(10)->Arg(1000)->Arg(10000);

// The console report, keeping each benchmark's wall time per iteration for
// the ratios.
class TRatioReporter : public benchRatio::TRecordingReporter {
public:
    TRatioReporter() : TRecordingReporter(benchRatio::TTimeKind::Real) {}

    void PrintRatio(const std::string& What, const std::string& Peer, const std::string& Engine, double Goal) const {
        const double peer = Time(Peer), engine = Time(Engine);
        if (engine <= 0 || peer <= 0) return;
        const double ratio = peer / engine;
        std::printf("%-58s %6.2fx  (goal %s %.2fx) %s\n", What.c_str(), ratio, Goal >= 1 ? ">" : ">=", Goal,
                    (Goal >= 1 ? ratio > Goal : ratio >= Goal) ? "met" : "MISSED");
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (ClusterInfo().empty()) {
        std::fprintf(stderr, "kvcPostgre_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    CreateDatabase();
    PeerFiles();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSpeed as a ratio to psql on the same cluster (psql's time / the engine's):\n");
    reporter.PrintRatio("copy from stdin / psql \\copy", "BM_PsqlCopy/iterations:5/real_time",
                        "BM_EngineCopy/iterations:5/real_time", 0.8);
    reporter.PrintRatio("multi-row insert (1,000 rows a statement) / psql \\copy", "BM_PsqlCopy/iterations:5/real_time",
                        "BM_EngineMultiRowInsert/iterations:5/real_time", 0.6);
    reporter.PrintRatio("multi-row insert, pipelined / psql \\copy", "BM_PsqlCopy/iterations:5/real_time",
                        "BM_EngineMultiRowInsertPipelined/iterations:5/real_time", 0.6);
    reporter.PrintRatio("row by row, pipelined / psql 1,000-row INSERT script",
                        "BM_PsqlInsertScript/iterations:5/real_time",
                        "BM_EngineRowByRowPipelined/iterations:5/real_time", 0.5);
    reporter.PrintRatio("row by row, not pipelined / psql 1,000-row INSERT script",
                        "BM_PsqlInsertScript/iterations:5/real_time", "BM_EngineRowByRow/iterations:1/real_time", 0);
    reporter.PrintRatio("fetch all rows as text / psql -At", "BM_PsqlFetch/iterations:5/real_time",
                        "BM_EngineFetchText/iterations:5/real_time", 1.0);
    reporter.PrintRatio("fetch all rows, typed / psql -At", "BM_PsqlFetch/iterations:5/real_time",
                        "BM_EngineFetch/iterations:5/real_time", 1.0);
    const double small = reporter.Time("BM_ParamLookup/10"), large = reporter.Time("BM_ParamLookup/10000");
    if (small > 0 && large > 0)
        std::printf("%-58s %6.2fx  (constant time: about 1)\n", "look-up among 10,000 parameters / among 10",
                    large / small);
    benchmark::Shutdown();
    return 0;
}
