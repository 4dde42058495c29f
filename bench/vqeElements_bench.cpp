// Links: corebook
// Reading 100,000 "Journals" rows of a firm database made from the core
// schema project, in one run, two ways over the same command of the database
// layer's engine (TkvcPGConnection):
//   - into records: TJournalsRec::Create(command) per row, which finds each of
//     the sixteen columns by name (where it stood in the row before, checked
//     by its name) and reads it typed;
//   - column by column: each field read typed by its index into locals, as a
//     hand-written reader does.
// Each run opens its own connection. The figures are rows per second; the
// ratio at the end is the column reader's time over the records' (above 1:
// the records are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema project in the program's
// resource/ folder (the build puts it there); bench/vqeElements_bench.sh
// starts a cluster and runs this.

#include "core/session/vqeElements.h"

#include "framework/sql/prmSQL.h"

#include "base/db/kvcPostgre.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_firm";

// The firm database made by the scriptor and its journals, made once and
// settled, so that no reader pays for the load.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(firm, {"-c", "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", "
                                        "\"JurName\", \"JurParent\", \"JurElement\", \"JurDate\", \"JurSession\", "
                                        "\"JurDebit\", \"JurCredit\", \"JurNote\", \"JurElmDebit\", \"JurElmCredit\", "
                                        "\"JurMunNumber\", \"JurCreateDate\", \"JurIsLocked\") select "
                                        "5000000000 + i, i % 40, 3000000000 + i, 'فاتورة مبيعات رقم ' || i, i / 10, "
                                        "i % 5000, timestamp '2024-01-01' + i * interval '1 minute', 1 + i / 100, "
                                        "i * 1.2345, i * 0.5, 'note ' || i, i * 0.25, i * 0.125, i % 1000, "
                                        "timestamp '2024-01-01' + i * interval '1 second', i % 7 = 0 "
                                        "from generate_series(0, " +
                                            std::to_string(kRows - 1) + ") i"});
        benchPostgre::Psql(firm, {"-c", "vacuum (analyze) \"Journals\""});
        return true;
    }();
    (void)filled;
}

std::unique_ptr<TkvcPGConnection> Connect() {
    return benchFirm::Connect(kDatabase);
}

template <typename TReadRow> void ReadJournals(benchmark::State& State, const TReadRow& ReadRow) {
    Fill();
    for (auto _ : State) {
        std::unique_ptr<TkvcPGConnection> connection = Connect();
        auto transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select * from \"Journals\"");
        int rows = 0;
        for (; command->Fetch(); ++rows)
            ReadRow(*command);
        if (rows != kRows) State.SkipWithError("not every row was read");
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_RecordsFetch(benchmark::State& State) {
    ReadJournals(State, [](const TkvcSQLCommand& Command) {
        TJournalsRec journal = TJournalsRec::Create(Command);
        benchmark::DoNotOptimize(journal);
    });
}

void BM_ColumnsFetch(benchmark::State& State) {
    ReadJournals(State, [](const TkvcSQLCommand& Command) {
        const TkvcFields& f = *Command.Fields();
        Int64 id = kvFields::ReadAsInt64(f.Items(0));
        Integer muniment = kvFields::ReadAsInteger(f.Items(1));
        Int64 refID = kvFields::ReadAsInt64(f.Items(2));
        std::string name = kvFields::ReadAsString(f.Items(3));
        Int64 parent = kvFields::ReadAsInt64(f.Items(4));
        Integer element = kvFields::ReadAsInteger(f.Items(5));
        TDateTime date = kvFields::ReadAsDateTime(f.Items(6));
        Int64 session = kvFields::ReadAsInt64(f.Items(7));
        Currency debit = kvFields::ReadAsCurrency(f.Items(8));
        Currency credit = kvFields::ReadAsCurrency(f.Items(9));
        std::string note = kvFields::ReadAsString(f.Items(10));
        double elmDebit = kvFields::ReadAsDouble(f.Items(11));
        double elmCredit = kvFields::ReadAsDouble(f.Items(12));
        Integer munNumber = kvFields::ReadAsInteger(f.Items(13));
        TDateTime createDate = kvFields::ReadAsDateTime(f.Items(14));
        bool isLocked = kvFields::ReadAsBoolean(f.Items(15));
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(muniment);
        benchmark::DoNotOptimize(refID);
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(parent);
        benchmark::DoNotOptimize(element);
        benchmark::DoNotOptimize(date);
        benchmark::DoNotOptimize(session);
        benchmark::DoNotOptimize(debit);
        benchmark::DoNotOptimize(credit);
        benchmark::DoNotOptimize(note);
        benchmark::DoNotOptimize(elmDebit);
        benchmark::DoNotOptimize(elmCredit);
        benchmark::DoNotOptimize(munNumber);
        benchmark::DoNotOptimize(createDate);
        benchmark::DoNotOptimize(isLocked);
    });
}

BENCHMARK(BM_RecordsFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ColumnsFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeElements_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_RecordsFetch/iterations:5/real_time", "BM_ColumnsFetch/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
