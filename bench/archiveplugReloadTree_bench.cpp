// Links: archiveplugunits docvault
// The archive browser's document tree of one archives kind holding 100,000
// documents ten deep, on a firm database made from the schema projects (core
// and documents), in one run, two ways:
//   - TArchiveBrowserForm.ReloadTree: the tree's statement run on the
//     administrator's session and every node made under its parent, as the
//     browser does after an import or a template copy;
//   - psql running the same statement (DocTree.GatherSQL), its output
//     discarded.
// Ten levels of 10,000 documents (Arabic names, codes): the first half of
// each level has two children on the next one, so every document of the
// last level sits ten deep. Before timing, the tree's node count and depth
// are compared with psql's count of the statement's rows and a recursive
// walk of the parents; the ratio at the end is psql's time over the tree's
// (above 1: the tree is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/archiveplugReloadTree_bench.sh
// starts a cluster and runs this.

#include "modules/documents/plugin/ArchiveBrowser.h"
#include "modules/documents/plugin/vqrSeeds.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr int kLevels = 10;
constexpr int kPerLevel = 10000;
constexpr int kDocuments = kLevels * kPerLevel;
constexpr Integer kKind = 70;
constexpr const char* kDatabase = "kv_bench_archive_tree";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "chief", kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(kKind) +
            ", 'أرشيف الإدارة العامة', 'Archives')");
        // Document (level l, place j) is l * 10000 + j + 1; its parent is
        // (l - 1, j / 2).
        run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\", \"DocParent\") "
            "select l * " +
            std::to_string(kPerLevel) +
            " + j + 1, (array['ملف الموظف', 'عقد توريد', "
            "'مراسلة واردة', 'محضر اجتماع', 'قرار إداري'])[1 + (j % 5)] || ' ' || (l * " +
            std::to_string(kPerLevel) + " + j + 1), " + std::to_string(kKind) +
            ", lpad((j % 100)::text, 2, '0'), case when l = 0 then null else (l - 1) * " + std::to_string(kPerLevel) +
            " + j / 2 + 1 end from generate_series(0, " + std::to_string(kLevels - 1) + ") l, generate_series(0, " +
            std::to_string(kPerLevel - 1) + ") j order by l, j");
        run("select setval(pg_get_serial_sequence('\"Documents\"', 'DocID'), " + std::to_string(kDocuments) + ")");
        run("analyze \"Documents\"");
        return true;
    }();
    (void)filled;
}

// The administrator's session with the archives agent, registered as the
// client's session, as the browser finds it.
TvqeSession& Session() {
    static TvqeSession* session = [] {
        Fill();
        return &benchSession::Registered(
            benchSession::LogInWithAgent<TGuivqrAgent>("TGuivqrAgent", kDatabase, "chief", kPassword));
    }();
    return *session;
}

TArchiveBrowserForm& Browser() {
    static TArchiveBrowserForm* form = [] {
        tkForms::EnsureApplication();
        vqeSessions::AgentClasses().InitSeeds();
        (void)Session();
        auto* made = TprmForm::CreateAs<TArchiveBrowserForm>();
        made->UpdateParams(
            {"Muniment", "Caption", "Element"},
            {TValue::From<Integer>(kKind), TValue::From(std::string("الإدارة العامة")), TValue::From<Integer>(0)});
        return made;
    }();
    return *form;
}

// The tree's nodes and its deepest level (1 for a root).
std::pair<Int64, int> TreeShape(const TprmTreeNode& vNode, int vDepth) {
    Int64 nodes = 0;
    int deepest = vDepth;
    for (const TprmTreeNode* child = vNode.First(); child != nullptr; child = child->Next()) {
        const auto [count, depth] = TreeShape(*child, vDepth + 1);
        nodes += count + 1;
        deepest = std::max(deepest, depth);
    }
    return {nodes, deepest};
}

std::string TreeStatement() {
    TSQLGather gather;
    return Browser().DocTree.GatherSQL(gather).MakeSelectSQL().str();
}

// The tree and psql agree on the node count and the depth; the node count.
Int64 Compared() {
    static const Int64 nodes = [] {
        TArchiveBrowserForm& browser = Browser();
        browser.ReloadTree();
        const auto [count, depth] = TreeShape(*browser.DocTree.Root(), 0);
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const std::string sql = TreeStatement();
        const std::string rows = benchPostgre::PsqlFirstLine(firm, "select count(*) from (" + sql + ") q");
        const std::string levels = benchPostgre::PsqlFirstLine(
            firm, "with recursive t(id, depth) as (select \"DocID\", 1 from (" + sql +
                      ") r where coalesce(\"DocParent\", 0) = 0 union all select r.\"DocID\", t.depth + 1 from (" +
                      sql + ") r join t on r.\"DocParent\" = t.id) select count(*) || ' ' || max(depth) from t");
        const std::string ours = std::to_string(count) + " " + std::to_string(depth);
        if (count != kDocuments || depth != kLevels || rows != std::to_string(count) || levels != ours)
            throw std::runtime_error("the tree holds " + ours + " (nodes, depth); psql " + rows + " rows, " + levels);
        std::printf("the tree and psql agree on %lld documents %d deep\n", static_cast<long long>(count), depth);
        return count;
    }();
    return nodes;
}

void BM_ReloadTree(benchmark::State& State) {
    const Int64 expected = Compared();
    TArchiveBrowserForm& browser = Browser();
    for (auto _ : State) {
        browser.ReloadTree();
        if (browser.DocTree.Root()->ChildCount() != kPerLevel) State.SkipWithError("the roots changed");
    }
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlTreeStatement(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = TreeStatement();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_ReloadTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlTreeStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "archiveplugReloadTree_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_ReloadTree/iterations:5/real_time", "BM_PsqlTreeStatement/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    if (Application() != nullptr)
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
