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
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchSession.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Departments\" (\"ElmID\", \"ElmName\") select 40 + d, (array['الإدارة المالية', "
            "'المشتريات', 'الموارد البشرية', 'الشؤون القانونية', 'تقنية المعلومات', 'المبيعات', 'المستودعات', "
            "'خدمة العملاء'])[d] from generate_series(1, 8) d");
        run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\") select 29 + t, (array['خطاب وارد', 'خطاب صادر', "
            "'عقد', 'مذكرة داخلية', 'طلب شراء', 'تقرير'])[t] from generate_series(1, 6) t");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\") values "
            "(70, 'أرشيف الإدارة', 'Archives', ''), (71, 'أرشيف العقود', 'Archives', ''), "
            "(72, 'أرشيف المراسلات', 'Archives', ''), (73, 'أرشيف الموظفين', 'Archives', 'Elements')");
        run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (600, 'أقسام الموظف', "
            "'{41,42,43}')");
        run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrDepartments\") values ('موظف الأرشيف', 'clerk', false, '" +
            vqeSessions::HashPassword(kPassword) + "', 600)");
        run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrIsAdmin\") values ('مدير الأرشيف', 'chief', false, '" +
            vqeSessions::HashPassword(kPassword) + "', true)");
        run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") select 'مستخدم رقم ' || u, "
            "'user' || u, false from generate_series(1, 19) u");
        // The clerk's group (500) and two others.
        run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") select 500, 'المراجعون', "
            "array_agg(\"ElmID\") from \"Users\" where \"UsrLoginName\" in ('clerk', 'user1', 'user2')");
        run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") select 500 + g, 'مجموعة ' || g, "
            "array_agg(\"ElmID\") from \"Users\", generate_series(1, 2) g where \"UsrLoginName\" like 'user1%' "
            "group by g");
        // Sessions of the twenty users; three in four have ended.
        run("insert into \"Sessions\" (\"SesID\", \"SesUser\", \"SesInDate\", \"SesOutDate\") select 9000000000 + k, "
            "u.\"ElmID\", timestamp '2022-01-01' + k * interval '13 hours', case when k % 4 = 0 then null else "
            "timestamp '2022-01-01' + k * interval '13 hours' + interval '8 hours' end from generate_series(0, 1999) "
            "k join (select \"ElmID\", row_number() over (order by \"ElmID\") - 1 as n from \"Users\" where not "
            "\"UsrIsCategory\" and \"UsrLoginName\" not in ('admin', 'chief')) u on u.n = k % 20");
        run("insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
            "(1, 'جديد', false, 16777215), (2, 'قيد المراجعة', false, 65535), (3, 'بانتظار الاعتماد', false, "
            "16744448), (4, 'معتمد', true, 65280), (5, 'مرفوض', true, 255)");
        run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", \"AcssColor\") "
            "values (1, 'موافقة', false, true, 65280), (2, 'رفض', true, false, 255), (3, 'إحالة', false, false, 0)");
        run("insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") select t, s, s - 1 from "
            "generate_series(30, 35) t, generate_series(1, 5) s");
        run("insert into \"DctRoutes\" (\"DtrID\", \"DtrType\", \"DtrStage\", \"DtrUsers\", \"DtrIsUserDocs\", "
            "\"DtrUseDepartment\") values (80, 30, 1, 500, false, true), (81, 30, 2, 500, false, false), "
            "(82, 31, 2, 500, true, false), (83, 32, 3, 500, false, true), (84, 33, 1, 500, false, false), "
            "(85, 34, 3, 500, true, true), (90, 35, 1, 501, false, false), (91, 31, 1, 501, false, false), "
            "(92, 32, 2, 502, false, true)");
        run("insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
            "\"DraActionGuid\") select r.\"DtrID\", a, case a when 1 then 'اعتماد وإحالة' else 'رفض الطلب' end, "
            "case a when 1 then least(r.\"DtrStage\" + 1, 4) else 5 end, a, '' from \"DctRoutes\" r, "
            "generate_series(1, 2) a");
        const std::string last = std::to_string(kDocuments);
        run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", \"DocMunNumber\", "
            "\"DocType\", \"DocParent\", \"DocCreateDate\", \"DocSession\", \"DocNote\", \"DocDepartment\", "
            "\"DocVersion\") select 5000000000 + i, (array['خطاب إلى وزارة المالية', 'عقد توريد أجهزة', "
            "'مذكرة بشأن الإجازات', 'طلب شراء قرطاسية', 'تقرير الربع الأول', 'محضر اجتماع اللجنة'])[1 + i % 6] "
            "|| ' رقم ' || i, lpad((i % 1000)::text, 3, '0'), 70 + i % 4, 'و/' || (2022 + i % 3) || '/' || i, "
            "30 + (i * 7) % 6, 0, timestamp '2022-01-01 08:00' + (i % 1095) * interval '1 day' + (i % 480) * "
            "interval '1 minute', 9000000000 + i % 2000, case when i % 5 = 0 then 'عاجل' else null end, "
            "41 + i % 8, 0 from generate_series(1, " +
            last + ") i");
        // The stage items go in as a restore would (no per-row trigger); the
        // current stages are made from them after.
        run("set session_replication_role = replica; insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", "
            "\"DstmPriorStage\", \"DstmStage\", \"DstmSign\", \"DstmSession\", \"DstmCreateDate\", \"DstmNote\", "
            "\"DstmDraName\") select 70 + i % 4, 5000000000 + i, case when j = 1 then 1 else 2 + (j - 2) % 2 end, "
            "case when j = i % 7 and j >= 3 then 4 + i % 2 else 2 + (j - 1) % 2 end, case when j = i % 7 and j >= 3 "
            "and i % 2 = 1 then 2 else 1 end, 9000000000 + (i + j) % 2000, timestamp '2022-01-01 08:00' + (i % 1095) "
            "* interval '1 day' + j * interval '2 days', 'ملاحظة المرحلة ' || j, 'اعتماد وإحالة' from "
            "generate_series(1, " +
            last + ") i, generate_series(1, i % 7) j order by i, j");
        run("select procFixMunCurrentStages()");
        run("vacuum (analyze)");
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
    const std::string file = "/tmp/kv_bench_workflow_grid_" + std::to_string(getpid()) + ".txt";
    const std::string select = "select \"DwfID\" || '|' || \"DwfStageName\" || '|' || coalesce(\"DwfUserName\", '') "
                               "from (" +
                               PeerSQL() + ") p order by \"DocMuniment\", \"DwfID\"";
    benchPostgre::RunPiped({benchPostgre::PsqlProgram(), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d",
                            benchPostgre::DatabaseInfo(kDatabase), "-c", select},
                           {"cat"}, file);
    std::vector<std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        keys.push_back(line);
    ::unlink(file.c_str());
    return keys;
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
    const std::string file = "/tmp/kv_bench_workflow_grid_count_" + std::to_string(getpid()) + ".txt";
    benchPostgre::RunPiped({benchPostgre::PsqlProgram(), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d", firm, "-c",
                            "select count(*) from (" + sql + ") q"},
                           {"cat"}, file);
    std::string count;
    std::getline(std::ifstream(file) >> std::ws, count);
    ::unlink(file.c_str());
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
