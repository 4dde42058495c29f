// Links: corebook
// The element scope of a user in one run: 100,000 "Departments" rows eight
// levels deep (five children each), a tenth of them on a level above the
// user's, selected
//   - through AppendElmLevels (the recursive "ElmLevels" with-statement and
//     its join, rows whose ancestors are all visible), and
//   - by the same select without the scope,
// each run fetching every row it answers. The ratio at the end is the plain
// select's time over the scoped one's (below 1: the scope costs that much).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema project in the program's
// resource/ folder; bench/vqeSessions_bench.sh starts a cluster and runs this.

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchSession.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_scope";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(firm, {"-c", "insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values "
                                        "(101, 'عام', 1), (102, 'خاص', 2), (103, 'سري', 3)"});
        // Row i's parent is (i - 2) / 5 + 1: a five-way tree whose last rows are eight below the root.
        benchPostgre::Psql(firm, {"-c", "insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\", "
                                        "\"ElmLevel\") select i, 'قسم ' || i, case when i = 1 then 0 else "
                                        "(i - 2) / 5 + 1 end, case i % 10 when 3 then 103 when 1 then 101 "
                                        "when 2 then 102 else null end from generate_series(1, " +
                                            std::to_string(kRows) + ") i"});
        benchPostgre::Psql(firm, {"-c", "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                                        "\"ElmLevel\", \"UsrPassword\") values ('Clerk', 'clerk', false, 102, '" +
                                            vqeSessions::HashPassword(kPassword) + "')"});
        benchPostgre::Psql(firm, {"-c", "vacuum (analyze)"});
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchSession::LogIn(kDatabase, "clerk", kPassword);
    }();
    return *session;
}

void Select(benchmark::State& State, bool Scoped) {
    TvqeSession& session = Session();
    TSQLGather gather("Departments");
    gather.RegisterField(std::string("ElmID"));
    gather.RegisterField(std::string("ElmName"));
    if (Scoped) session.AppendElmLevels(std::string("ElmID"), std::string("Departments"), gather);
    const std::string sql = gather.MakeSelectSQL().str();
    Int64 rows = 0;
    for (auto _ : State) {
        rows = 0;
        session.TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText(sql);
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                ++rows;
        });
        if (rows == 0 || (!Scoped && rows != kRows)) State.SkipWithError("unexpected row count");
    }
    State.counters["rows"] = static_cast<double>(rows);
}

void BM_ScopedSelect(benchmark::State& State) {
    Select(State, true);
}

void BM_PlainSelect(benchmark::State& State) {
    Select(State, false);
}

BENCHMARK(BM_ScopedSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeSessions_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_ScopedSelect/iterations:5/real_time", "BM_PlainSelect/iterations:5/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
