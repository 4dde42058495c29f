// Links: docvault
// A clerk's workflow list over a firm database made from the schema projects
// (core and documents), in one run, two ways:
//   - through the documents library: the clerk's routes loaded (TDctRoutes),
//     SelectUserDocs of no criteria (the union of the document-type classes,
//     here the archive's "Documents", with its initial and current stages,
//     narrowed to his routes), run on his session and every cell of every row
//     read as text, as a list shows it;
//   - psql running a select of the same rows and columns written by hand
//     over the tables, its output discarded.
// 100,000 documents (Arabic names, codes, four archive kinds, six document
// types, eight departments, three years of dates, sessions of twenty users)
// and 300,000 stage items (none to six per document); the clerk acts on six
// routes of his group, some limited to his departments or to the documents of
// his own sessions, and other groups have routes of their own. Before timing,
// both sides' rows are compared; the ratio at the end is psql's time over the
// library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqrClassesRoutes_bench.sh
// starts a cluster and runs this.

#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchWorkflow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 100000;
constexpr const char* kDatabase = "kv_bench_workflow";
constexpr const char* kPassword = "bench-password";

// The clerk's routes, written by hand: the documents whose type and current
// stage (the last stage item's, else the type's first) one of them names,
// within his departments (41, 42, 43) or his own sessions where it says so.
std::string PeerSQL(const std::string& vClerk) {
    const std::string stage = "coalesce(s.\"DstmStage\", i.\"DtsStage\")";
    const std::string departments = "d.\"DocDepartment\" = any('{41,42,43}')";
    const std::string own = "ses.\"SesUser\" = " + vClerk;
    return "select 'Documents'::text as \"DwfGuid\", d.\"DocID\" as \"DwfID\", d.\"DocMuniment\", d.\"DocCreateDate\", "
           "d.\"DocSession\", d.\"DocCode\", d.\"DocNote\", m.\"MunName\", d.\"DocxJournal\", d.\"DocName\", "
           "d.\"DocDepartment\", d.\"DocType\", t.\"ElmName\", p.\"ElmName\", s.\"DstmID\", " +
           stage +
           " as \"DwfStage\", coalesce(sa.\"AcsName\", ia.\"AcsName\") as \"DwfStageName\", "
           "coalesce(sa.\"AcsIsFinal\", ia.\"AcsIsFinal\"), coalesce(s.\"DstmCreateDate\", d.\"DocCreateDate\"), "
           "s.\"DstmSign\", g.\"AcssName\", g.\"AcssColor\", s.\"DstmNote\", ses.\"SesUser\", u.\"ElmName\" as "
           "\"DwfUserName\" "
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
           "where (d.\"DocType\" = 30 and " +
           stage + " = 1 and " + departments + ") or (d.\"DocType\" = 30 and " + stage +
           " = 2) or (d.\"DocType\" = 31 and " + stage + " = 2 and " + own + ") or (d.\"DocType\" = 32 and " + stage +
           " = 3 and " + departments + ") or (d.\"DocType\" = 33 and " + stage + " = 1) or (d.\"DocType\" = 34 and " +
           stage + " = 3 and " + own + " and " + departments + ") order by d.\"DocMuniment\", d.\"DocID\"";
}

std::string& ClerkID() {
    static std::string id;
    return id;
}

void Fill() {
    static const bool filled = [] {
        benchWorkflow::FillDocuments(benchFirm::CreateFirmDatabase(kDatabase), kPassword, false, kDocuments);
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static std::unique_ptr<TvqeSession> session = [] {
        Fill();
        auto made = benchSession::LogIn(kDatabase, "clerk", kPassword);
        ClerkID() = std::to_string(made->UserID());
        return made;
    }();
    return *session;
}

// The clerk's list: "DwfID|DwfStage|DwfStageName|DwfUserName" per row when
// vKeys is given; the number of rows.
Int64 WorkflowList(std::vector<std::string>* vKeys) {
    TvqeSession& session = Session();
    TDctRoutes routes(&session);
    routes.Load();
    const TvqrWorkflowStatement statement = routes.SelectUserDocs(TManagedParams());
    Int64 rows = 0;
    size_t length = 0;
    prmDB::TRExecute(
        *session.Transaction(),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(statement.SQL().str());
            statement.BindParams(Command);
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                const TkvcFields& fields = *Command.Fields();
                for (Int64 i = 0; i < fields.Count(); ++i)
                    length += kvFields::ReadAsString(fields.Items(i)).size();
                if (vKeys != nullptr)
                    vKeys->push_back(kvFields::ReadAsString(fields.FieldByName("DwfID")) + "|" +
                                     kvFields::ReadAsString(fields.FieldByName("DwfStage")) + "|" +
                                     kvFields::ReadAsString(fields.FieldByName("DwfStageName")) + "|" +
                                     kvFields::ReadAsString(fields.FieldByName("DwfUserName")));
                ++rows;
            }
        },
        false);
    benchmark::DoNotOptimize(length);
    return rows;
}

// The same keys from psql's run of the hand-written select.
std::vector<std::string> PeerKeys() {
    const std::string select = "select \"DwfID\" || '|' || \"DwfStage\" || '|' || \"DwfStageName\" || '|' || "
                               "coalesce(\"DwfUserName\", '') from (" +
                               PeerSQL(ClerkID()) + ") p order by \"DocMuniment\", \"DwfID\"";
    return benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), select);
}

// Both sides answer the same rows in the same order; the row count.
Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = WorkflowList(&ours);
        const std::vector<std::string> peer = PeerKeys();
        if (count == 0) throw std::runtime_error("the clerk's list is empty");
        if (ours != peer) {
            size_t at = 0;
            while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
                ++at;
            throw std::runtime_error("the list and psql differ at row " + std::to_string(at) + " of " +
                                     std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": " +
                                     (at < ours.size() ? ours[at] : "-") + " / " + (at < peer.size() ? peer[at] : "-"));
        }
        std::printf("the clerk's list and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_WorkflowList(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (WorkflowList(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlWorkflowList(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = PeerSQL(ClerkID());
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_WorkflowList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlWorkflowList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqrClassesRoutes_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    // The archive's documents take part in workflows as the archives plug-in registers them.
    TDocTypeClass::Create("Documents", "Documents", "DocID", "DocMuniment", "DocxJournal", "DocName", "DocCreateDate",
                          "DocSession", "DocCode", "DocNote", "DocDepartment", "DocType");
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_WorkflowList/iterations:5/real_time", "BM_PsqlWorkflowList/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
