// Links: dbframe linkbase
//
// The processed SQL of the framework's commands (TprmSQLProcessed) beside the
// database layer's own parser (TkvcProcessedSQLText) on one long statement:
// an insert of 2,000 rows of five parameters each, 10,000 markers between
// strings and comments. Both build the text and the parameter and bind lists;
// the framework's buffer grows geometrically, so the time grows linearly with
// the text.

#include "framework/database/prmDB.h"

#include "base/db/kvcSQLite.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string LongInsert() {
    std::string sql = "insert into \"Items\" (\"ID\", \"Code\", \"Name\", \"Note\", \"At\") values\r\n";
    for (int row = 0; row < 2000; ++row) {
        const std::string n = std::to_string(row);
        if (row > 0) sql += ",\r\n";
        sql +=
            "(?id" + n + ", ?code" + n + ", 'it''s ?not' || ?name" + n + ", /* ?none */ ?note" + n + ", ?at" + n + ")";
    }
    return sql;
}

template <typename TProcessed> void Parse(benchmark::State& State) {
    // A command on an in-memory SQLite database carries the text and the
    // parameter lists; nothing is run.
    auto connection = rtl::New<TkvcSQLiteConnection>();
    connection->SetResource(":memory:");
    connection->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(LongInsert());
    TProcessed processed;
    for (auto _ : State) {
        processed.ParseSQL(*command, {psoAddParamsID});
        benchmark::DoNotOptimize(processed.GetSQL().size());
    }
    State.counters["binds"] = static_cast<double>(command->Binds().Count());
}

void BM_TprmSQLProcessed(benchmark::State& State) {
    Parse<TprmSQLProcessed>(State);
}

void BM_TkvcProcessedSQLText(benchmark::State& State) {
    Parse<TkvcProcessedSQLText>(State);
}

BENCHMARK(BM_TprmSQLProcessed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkvcProcessedSQLText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchRatio::RunAndCompare(argc, argv, {{"BM_TprmSQLProcessed", "BM_TkvcProcessedSQLText"}});
}
