// Links: docvault
// The documents tree with a full-text filter over a firm database made from
// the schema projects (core and documents), in one run, two ways:
//   - through the documents library: TrepDocuments with "AttText" run by the
//     report engine under the administrator's session (the tree of every
//     root, the documents with an attachment whose indexed text holds the
//     word, their names, codes, kinds, users and paths as cells);
//   - psql running a select of the same rows written by hand, its output
//     discarded.
// 100,000 documents (10,000 roots of nine children each, Arabic names,
// codes, four archive kinds) and 200,000 attachments of theirs with indexed
// text (one in forty holds the word searched), beside 20,000 files of
// elements with the same numbers that must not count. Before timing, both
// sides' document ids are compared; the ratio at the end is psql's time over
// the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqrReportsDocuments_bench.sh
// starts a cluster and runs this.

#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchFirm.h"
#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"
#include "bench/benchWorkflow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 100000;
constexpr const char* kDatabase = "kv_bench_docreports";
constexpr const char* kPassword = "bench-password";
constexpr const char* kWord = "المستودع";

// The same rows written by hand: the tree of every root in the order of the
// codes' path, kept when the document has a file of its own whose text holds the word.
std::string PeerSQL() {
    return "with recursive t(\"ID\", \"Name\", \"Path\", \"CodePath\") as (select d.\"DocID\", d.\"DocName\", "
           "''::text, d.\"DocCode\"::text from \"Documents\" d where d.\"DocParent\" = 0 union all select "
           "c.\"DocID\", c.\"DocName\", t.\"Name\" || ' – ' || t.\"Path\", t.\"CodePath\" || '.' || c.\"DocCode\" "
           "from \"Documents\" c join t on c.\"DocParent\" = t.\"ID\") "
           "select d.\"DocID\", d.\"DocName\", d.\"DocCode\", m.\"MunName\", u.\"ElmName\", t.\"Path\" from t "
           "join \"Documents\" d on d.\"DocID\" = t.\"ID\" "
           "left join \"Muniments\" m on m.\"MunID\" = d.\"DocMuniment\" "
           "left join \"Sessions\" s on s.\"SesID\" = d.\"DocSession\" "
           "left join \"Users\" u on u.\"ElmID\" = s.\"SesUser\" "
           "where d.\"DocID\" in (select a.\"AttRefID\" from \"Attachments\" a where a.\"AttGuid\" = 'Documents' "
           "and a.\"AttData\" @@ to_tsquery('english', '''" +
           std::string(kWord) + "'':*')) order by t.\"CodePath\"";
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchWorkflow::FillDocuments(firm, kPassword, true, kDocuments);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        // Ten documents a block: the first a root, the others its children.
        // Codes are unique under each parent, so the codes' path orders the rows alone.
        run("update \"Documents\" set \"DocParent\" = case when (\"DocID\" - 5000000001) % 10 = 0 then 0 else "
            "\"DocID\" - (\"DocID\" - 5000000001) % 10 end, \"DocCode\" = case when (\"DocID\" - 5000000001) % 10 "
            "= 0 then lpad(((\"DocID\" - 5000000001) / 10)::text, 5, '0') else lpad(((\"DocID\" - 5000000001) % "
            "10)::text, 2, '0') end");
        run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttSize\", \"AttType\", "
            "\"AttData\") select 'Documents', 5000000000 + i, 'ملف ' || i || '-' || k || '.pdf', 1000 + i % 500, "
            "k - 1, to_tsvector('english', case when (i * 2 + k) % 40 = 0 then 'عقد إيجار " +
            std::string(kWord) + " الرئيسي' else 'تقرير الربع الأول رقم ' || i end) from generate_series(1, " +
            std::to_string(kDocuments) + ") i, generate_series(1, 2) k");
        run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttSize\", \"AttData\") select "
            "'Elements', 5000000000 + i * 5, 'بطاقة ' || i, 10, to_tsvector('english', '" +
            std::string(kWord) + "') from generate_series(1, 20000) i");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The archives plug-in's agent, as the client opens it.
class TDocRepBenchAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TDocRepBenchAgent"; }
};

// The archive's administrator, logged in as the client's session (reports read on it).
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TDocRepBenchAgent>("TDocRepBenchAgent", kDatabase, "chief", kPassword));
    }();
    return session;
}

// The report's document ids in row order when vIDs is given; the number of rows.
Int64 Tree(std::vector<std::string>* vIDs) {
    (void)Session();
    auto report = rtl::New<TrepDocuments>(prmClasses::MakeParams({"AttText"}, {TValue::From(std::string(kWord))}));
    report->Prepare();
    return benchReport::GenerateDetail(*report, {"DocID", "DocName", "DocCode", "DocMuniment", "SesUser", "Path"}, "DocID", vIDs);
}

Int64 Compared() {
    static const Int64 rows = [] {
        benchCold::FirstRuns(
            "the document search", &Session(), [] { benchmark::DoNotOptimize(Tree(nullptr)); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-c", PeerSQL()});
            });
        std::vector<std::string> ours;
        const Int64 count = Tree(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase),
                                                                      "select \"DocID\" from (" + PeerSQL() + ") p");
        if (count == 0) throw std::runtime_error("the documents tree is empty");
        if (ours != peer) {
            size_t at = 0;
            while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
                ++at;
            throw std::runtime_error("the tree and psql differ at row " + std::to_string(at) + " of " +
                                     std::to_string(ours.size()) + " / " + std::to_string(peer.size()));
        }
        std::printf("the documents tree and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_DocumentsTree(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Tree(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlDocumentsTree(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = PeerSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_DocumentsTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlDocumentsTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqrReportsDocuments_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_DocumentsTree/iterations:5/real_time", "BM_PsqlDocumentsTree/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
