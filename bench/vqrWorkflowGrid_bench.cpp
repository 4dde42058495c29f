// Links: docvault
// The workflow grid of an administrator filling 100,000 rows on a firm
// database made from the schema projects (core and documents), in one run,
// two ways:
//   - TvqrDocWorkflowGrid.ReadData of no criteria: the administrator's
//     statement (every workflow document, here the archive's "Documents",
//     with its initial and current stages) run on the session and every row
//     made with its fifteen cells, tag, number, parameters and colour;
//   - psql running a select of the same rows and columns written by hand over
//     the tables, its output discarded;
//   - psql running the grid's own statement, its output discarded.
// 100,000 documents (Arabic names, codes, four archive kinds, six document
// types, eight departments, three years of dates, sessions of twenty users)
// and 300,000 stage items (none to six per document), the fill of the
// workflow list benchmark. Before timing, the grid's rows (id, stage name,
// user name) are compared with psql's; the ratio at the end is psql's time
// over the grid's (above 1: the grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqrWorkflowGrid_bench.sh
// starts a cluster and runs this.

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchWorkflow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 100000;
constexpr const char* kDatabase = "kv_bench_workflow_grid";
constexpr const char* kPassword = "bench-password";

// The administrator's list, written by hand: every document whose type has
// a first stage, at its current stage (the last stage item's, else the
// type's first), in the grid's order.
std::string PeerSQL() {
    return "select 'Documents'::text as \"DwfGuid\", d.\"DocID\" as \"DwfID\", d.\"DocMuniment\", d.\"DocCreateDate\", "
           "d.\"DocSession\", d.\"DocCode\", d.\"DocNote\", m.\"MunName\", d.\"DocxJournal\", d.\"DocName\", "
           "d.\"DocDepartment\", d.\"DocType\", t.\"ElmName\", p.\"ElmName\", s.\"DstmID\", "
           "coalesce(s.\"DstmStage\", i.\"DtsStage\") as \"DwfStage\", coalesce(sa.\"AcsName\", ia.\"AcsName\") as "
           "\"DwfStageName\", coalesce(sa.\"AcsIsFinal\", ia.\"AcsIsFinal\"), coalesce(s.\"DstmCreateDate\", "
           "d.\"DocCreateDate\"), s.\"DstmSign\", g.\"AcssName\", g.\"AcssColor\", s.\"DstmNote\", ses.\"SesUser\", "
           "u.\"ElmName\" as \"DwfUserName\" "
           "from \"Documents\" d "
           "join \"DctStages\" i on i.\"DtsType\" = d.\"DocType\" and i.\"DtsNumber\" = 0 "
           "left join \"ArcStages\" ia on ia.\"AcsID\" = i.\"DtsStage\" "
           "left join \"MunCurrentStages\" c on c.\"MctgMuniment\" = d.\"DocMuniment\" and c.\"MctgRefID\" = "
           "d.\"DocID\" "
           "left join \"DocStageItems\" s on s.\"DstmID\" = c.\"MctgID\" "
           "left join \"ArcStages\" sa on sa.\"AcsID\" = s.\"DstmStage\" "
           "left join \"AcsSigns\" g on g.\"AcssID\" = s.\"DstmSign\" "
           "left join \"Muniments\" m on m.\"MunID\" = d.\"DocMuniment\" "
           "left join \"DocTypes\" t on t.\"ElmID\" = d.\"DocType\" "
           "left join \"Departments\" p on p.\"ElmID\" = d.\"DocDepartment\" "
           "left join \"Sessions\" ses on ses.\"SesID\" = d.\"DocSession\" and ses.\"SesOutDate\" is null "
           "left join \"Users\" u on u.\"ElmID\" = ses.\"SesUser\" "
           "order by d.\"DocMuniment\", d.\"DocID\"";
}

void Fill() {
    static const bool filled = [] {
        benchWorkflow::FillDocuments(benchFirm::CreateFirmDatabase(kDatabase), kPassword, true, kDocuments);
        return true;
    }();
    (void)filled;
}

// The administrator's session, registered as the client's session, as the
// grid finds it.
TvqeSession& Session() {
    static TvqeSession* session = [] {
        Fill();
        std::unique_ptr<TvqeSession> made = benchSession::LogIn(kDatabase, "chief", kPassword);
        TvqeSession* kept = made.get();
        prmEngines::Core()->Sessions()->Add(std::move(made));
        return kept;
    }();
    return *session;
}

TvqrDocWorkflowGrid& Grid() {
    static std::unique_ptr<TvqrDocWorkflowGrid> grid = [] {
        (void)Session();
        tkForms::EnsureApplication();
        return rtl::New<TvqrDocWorkflowGrid>();
    }();
    return *grid;
}

// The grid filled again; its rows' "id|stage name|user name" when vKeys is
// given; the number of rows.
Int64 FillGrid(std::vector<std::string>* vKeys) {
    TvqrDocWorkflowGrid& grid = Grid();
    grid.ReadData(TManagedParams());
    const Integer rows = grid.RowCount();
    if (vKeys != nullptr)
        for (Integer row = 0; row < rows; ++row)
            vKeys->push_back(grid.DwfIDCol->ReadRowValue<std::string>(row) + "|" +
                             grid.DwfStageCol->ReadRowValue<std::string>(row) + "|" +
                             grid.DwfUserCol->ReadRowValue<std::string>(row));
    return rows;
}

// The same keys from psql's run of the hand-written select.
std::vector<std::string> PeerKeys() {
    const std::string select = "select \"DwfID\" || '|' || \"DwfStageName\" || '|' || coalesce(\"DwfUserName\", '') "
                               "from (" +
                               PeerSQL() + ") p order by \"DocMuniment\", \"DwfID\"";
    return benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), select);
}

// Both sides answer the same rows in the same order; the row count.
Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = FillGrid(&ours);
        const std::vector<std::string> peer = PeerKeys();
        if (count != kDocuments) throw std::runtime_error("the grid holds " + std::to_string(count) + " rows");
        if (ours != peer) {
            size_t at = 0;
            while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
                ++at;
            throw std::runtime_error("the grid and psql differ at row " + std::to_string(at) + " of " +
                                     std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": " +
                                     (at < ours.size() ? ours[at] : "-") + " / " + (at < peer.size() ? peer[at] : "-"));
        }
        std::printf("the workflow grid and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_WorkflowGrid(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (FillGrid(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlWorkflowGrid(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = PeerSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

// psql running the grid's own statement (no criteria: nothing bound), its
// output discarded, after its row count is checked.
void BM_PsqlGridStatement(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = Grid().UserRoutes().SelectUserDocs(TManagedParams()).SQL().str();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    const std::string count = benchPostgre::PsqlFirstLine(firm, "select count(*) from (" + sql + ") q");
    if (count != std::to_string(expected)) {
        State.SkipWithError(("the grid's statement answers " + count + " rows in psql").c_str());
        return;
    }
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_WorkflowGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlWorkflowGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlGridStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqrWorkflowGrid_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The archive's documents take part in workflows as the archives plug-in registers them.
    TDocTypeClass::Create("Documents", "Documents", "DocID", "DocMuniment", "DocxJournal", "DocName", "DocCreateDate",
                          "DocSession", "DocCode", "DocNote", "DocDepartment", "DocType");
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_WorkflowGrid/iterations:5/real_time", "BM_PsqlWorkflowGrid/iterations:5/real_time"},
         {"BM_WorkflowGrid/iterations:5/real_time", "BM_PsqlGridStatement/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
