// Links: corebook
// The tree order of 100,000 elements ten deep ("Departments" of a firm
// database made from the core schema project), in one run, two ways:
//   - ours: the rows selected into an element cache (TElmBuffers) and a
//     TTreeIndexer built over it, walked once (BM_TreeIndexerLoaded), and the
//     indexer alone over a cache loaded beforehand (BM_TreeIndexerBuild);
//   - the peer: PostgreSQL's recursive CTE giving the same pre-order (siblings
//     books first, then by code) and the same depths, its rows fetched
//     through the same database layer (BM_RecursiveCTE).
// Before timing, the CTE's (id, depth) rows and the indexer's walk are
// compared; the program ends with an error when they differ. Ratios: the
// CTE's time over ours (above 1: ours is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema project in the program's
// resource/ folder; bench/vqeBuffers_bench.sh starts a cluster and runs this.

#include "core/model/vqeBuffers.h"

#include "base/db/kvcPostgre.h"
#include "base/commons/kvFields.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_buffers";

// Ten top-level departments, each with three children, down to depth 9
// (10 * 3^d at depth d; the last depth is partly filled). Codes are hex
// digests so that siblings do not sort by id; every fifth is a book.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(firm, {"-c", "insert into \"Departments\" (\"ElmID\", \"ElmCode\", \"ElmName\", "
                                        "\"ElmIsBook\", \"ElmParent\") select i, substr(md5(i::text), 1, 8), "
                                        "'قسم ' || i, i % 5 = 0, case when i <= 10 then 0 else (i - 11) / 3 + 1 end "
                                        "from generate_series(1, " +
                                            std::to_string(kRows) + ") i"});
        benchPostgre::Psql(firm, {"-c", "vacuum (analyze) \"Departments\""});
        return true;
    }();
    (void)filled;
}

std::unique_ptr<TkvcPGConnection> Connect() {
    return benchFirm::Connect(kDatabase);
}

// The departments' cache.
class TDepBuffers : public TElmBuffers {
public:
    using TElmBuffers::TElmBuffers;
    std::string ClassName() const override { return "TDepBuffers"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override {
        vGather.Create(TSQLName("Departments"));
        vGather.RegisterField(std::vector<TSQLName>{TSQLName("ElmID"), TSQLName("ElmCode"), TSQLName("ElmName"),
                                                    TSQLName("ElmIsBook"), TSQLName("ElmParent")});
    }
    void DoLoadBuffers() override { LoadGathered(); }
};

// The same order in SQL: a path of (book flag, code, id) per level, compared bytewise.
const char* const kTreeCTE =
    "with recursive t(\"ElmID\", \"Depth\", \"Path\") as ("
    " select e.\"ElmID\", 0, (case when e.\"ElmIsBook\" then '0' else '1' end) || e.\"ElmCode\" || "
    "lpad(e.\"ElmID\"::text, 10, '0')"
    " from \"Departments\" e where not exists (select 1 from \"Departments\" p"
    " where p.\"ElmID\" = e.\"ElmParent\" and p.\"ElmID\" <> e.\"ElmID\")"
    " union all"
    " select c.\"ElmID\", t.\"Depth\" + 1, t.\"Path\" || (case when c.\"ElmIsBook\" then '0' else '1' end) || "
    "c.\"ElmCode\" || lpad(c.\"ElmID\"::text, 10, '0')"
    " from \"Departments\" c join t on c.\"ElmParent\" = t.\"ElmID\" where c.\"ElmID\" <> c.\"ElmParent\")"
    " select \"ElmID\", \"Depth\" from t order by \"Path\" collate \"C\"";

using TWalk = std::vector<std::pair<Integer, Integer>>;

TWalk RunCTE(TkvcSQLTransaction& Transaction) {
    TWalk walk;
    walk.reserve(kRows);
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(kTreeCTE);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        walk.emplace_back(kvFields::ReadAsInteger(command->Fields()->Items(0)),
                          kvFields::ReadAsInteger(command->Fields()->Items(1)));
    return walk;
}

TWalk WalkOf(TTreeIndexer& Indexer) {
    TWalk walk;
    walk.reserve(kRows);
    for (Indexer.First(); !Indexer.Eof(); Indexer.Next())
        walk.emplace_back(Indexer.GetCurrent()->ID, Indexer.GetCurrent()->Level);
    return walk;
}

// Both sides give the same order and depths, and the tree is ten deep.
bool BothAgree() {
    Fill();
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    auto transaction = connection->CreateTransaction();
    const TWalk cte = RunCTE(*transaction);
    std::unique_ptr<TDepBuffers> buffers = rtl::New<TDepBuffers>(transaction.get(), std::shared_ptr<IMiscParams>());
    const TWalk ours = WalkOf(*TTreeIndexer::Create(*buffers));
    Integer deepest = 0;
    for (const auto& [id, depth] : ours)
        deepest = std::max(deepest, depth);
    std::fprintf(stderr, "rows: CTE %zu, indexer %zu; depths 0..%d; %s\n", cte.size(), ours.size(), deepest,
                 cte == ours ? "same order and depths" : "THE WALKS DIFFER");
    return cte == ours && ours.size() == static_cast<size_t>(kRows) && deepest == 9;
}

// Visits every buffer of the walk once.
void WalkLevels(TTreeIndexer& Indexer) {
    Int64 sum = 0;
    for (Indexer.First(); !Indexer.Eof(); Indexer.Next())
        sum += Indexer.GetCurrent()->Level;
    benchmark::DoNotOptimize(sum);
}

void BM_TreeIndexerLoaded(benchmark::State& State) {
    Fill();
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    auto transaction = connection->CreateTransaction();
    for (auto _ : State) {
        std::unique_ptr<TDepBuffers> buffers = rtl::New<TDepBuffers>(transaction.get(), std::shared_ptr<IMiscParams>());
        std::unique_ptr<TTreeIndexer> tree = rtl::New<TTreeIndexer>(*buffers);
        WalkLevels(*tree);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_TreeIndexerBuild(benchmark::State& State) {
    Fill();
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    auto transaction = connection->CreateTransaction();
    std::unique_ptr<TDepBuffers> buffers = rtl::New<TDepBuffers>(transaction.get(), std::shared_ptr<IMiscParams>());
    for (auto _ : State) {
        std::unique_ptr<TTreeIndexer> tree = rtl::New<TTreeIndexer>(*buffers);
        WalkLevels(*tree);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_RecursiveCTE(benchmark::State& State) {
    Fill();
    std::unique_ptr<TkvcPGConnection> connection = Connect();
    auto transaction = connection->CreateTransaction();
    for (auto _ : State) {
        TWalk walk = RunCTE(*transaction);
        benchmark::DoNotOptimize(walk);
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_TreeIndexerLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TreeIndexerBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RecursiveCTE)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeBuffers_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    if (!BothAgree()) return 1;
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_TreeIndexerLoaded/iterations:5/real_time", "BM_RecursiveCTE/iterations:5/real_time"},
         {"BM_TreeIndexerBuild/iterations:5/real_time", "BM_RecursiveCTE/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
