// Links: payrollix
// A payroll of 500 employees with 10 annexes each over a firm database made
// from the schema projects, in one run, two ways:
//   - through the payroll lines grid: Fill up to 31 March 2024 (the
//     contracts' periods, each annex's formula for the line's contract, the
//     incidents' statement, the attendance's statements - no employee here
//     works a shift, so none is evaluated - and the rounding), then the
//     save: the 500 lines, their 5,000 annex values and the detailed voucher
//     of 6,000 lines (salary, ten annexes and the due salary a line);
//   - psql running one script that inserts the same payroll, lines, annex
//     values, voucher and voucher lines (copied from what the grid wrote).
// Before timing, the rows psql writes are compared with the grid's. Each
// round's payroll is deleted afterwards, outside the timing. The ratio at the
// end is psql's time over the grid's (above 1: the grid is faster). With
// KV_BENCH_COLD (bench/benchCold.h) each side first saves one payroll on a
// server just restarted, the grid already open, as a user's would be.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/salPayroll_bench.sh
// starts a cluster and runs this.

#include "modules/salaries/salGrids.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchCold.h"
#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSalaries.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDatabase = "kv_bench_sal_payroll";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEmployees = 500;
constexpr int kAnnexes = 10;
constexpr int kKind = 71;
constexpr Int64 kPsqlPayroll = 900000001;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

// "Salary * 0.0k": annex k's formula.
std::string FormulaOf(int vAnnex) {
    auto formula = rtl::New<TprmFormula>();
    formula->RegisterItem("Salary");
    formula->RegisterFixed("0.0" + std::to_string(vAnnex))->SetAction(dopMul);
    return prmSQL::SQLStr(formula->VQLString()).str();
}

void Fill() {
    static const bool filled = [] {
        std::vector<std::string> script = {
            "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (2, 'الرياض')",
            "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") select 90, 'ريال', 'SAR', 1 "
            "where not exists (select 1 from \"Currencies\" where \"CurEqu\" = 1)",
            "insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (500, '500', "
            "'الرواتب والاجور', false), (501, '501', 'فروق التقريب', false)",
            "insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") select 2000 + e, (2000 + "
            "e)::text, 'موظف رقم ' || e, false from generate_series(0, 499) e",
            "insert into \"Employees\" (\"EmpID\") select 2000 + e from generate_series(0, 499) e",
            "insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\", \"CcwIsMonthly\", "
            "\"CcwStartDate\", \"CcwAccSalary\", \"CcwAccRound\", \"CcwRound\") values (1, 'شهري', 30, 8, true, "
            "'2024-01-01', 500, 501, 0)",
            "insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", \"EmpcSalary\", "
            "\"EmpcDate\", \"EmpcCur\") select 2000 + e, 2, 1, 4000 + e, '2024-03-01', (select min(\"CurID\") from "
            "\"Currencies\" where \"CurEqu\" = 1) from generate_series(0, 499) e",
            "insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'اضافة', 1), (2, 'اقتطاع', "
            "-1)",
            "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (71, 'مسير رواتب', 'Payroll')",
        };
        for (int annex = 1; annex <= kAnnexes; ++annex) {
            script.push_back("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\", \"AnxType\") values (" +
                             std::to_string(annex) + ", 'بند " + std::to_string(annex) + "', " + FormulaOf(annex) +
                             ", " + (annex <= 7 ? "1" : "2") + ")");
            script.push_back("insert into \"CcwAnnexes\" (\"CwaMaster\", \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") "
                             "values (1, " +
                             std::to_string(annex) + ", " + std::to_string(annex) + ", 0)");
        }
        script.push_back("vacuum (analyze)");
        benchSession::CreateFilledFirm(kDatabase, kAdmin, kPassword, script);
        return true;
    }();
    (void)filled;
}

// The grid finds its session in the core's list, which owns it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(
            benchSession::LogInWithAgent<TsalAgent>("TsalAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

std::string SessionScalar(const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = Session().Transaction()->CreateCommand(vSQL);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

void SessionRun(const std::string& vSQL) {
    (void)Session().Transaction()->CreateCommand(vSQL)->Execute(false);
}

std::shared_ptr<IMiscParams> Params() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ProlDate", TValue::From(rtl::EncodeDate(2024, 3, 31)));
    params->AddValue("Muniment", TValue::From(kKind));
    params->AddValue("Journal", TValue::From(Int64(0)));
    params->AddValue("ProlNote", TValue::From(std::string("رواتب مارس")));
    return params;
}

// One payroll computed and saved through the grid, committed; its id.
Int64 GridPayroll(TsalPayrollGrid& vGrid) {
    const Int64 id = std::stoll(SessionScalar("insert into \"Payrolls\" (\"ProlDate\", \"ProlMuniment\", "
                                              "\"ProlNote\") values ('2024-03-31', 71, 'رواتب مارس') returning "
                                              "\"ProlID\""));
    vGrid.ReadGrid(id, Params());
    vGrid.Fill(rtl::EncodeDate(2024, 3, 31), 0, 0, 0);
    if (vGrid.RowCount() != kEmployees) throw std::runtime_error("the fill gave " + std::to_string(vGrid.RowCount()));
    vGrid.WriteGrid(id, Params());
    Session().Transaction()->CommitRetaining();
    return id;
}

void DeletePayroll(Int64 vID) {
    const std::string id = std::to_string(vID);
    SessionRun("delete from \"Vouchers\" where \"VouRefID\" = " + id + " and \"VouMuniment\" = 71");
    SessionRun("delete from \"Payrolls\" where \"ProlID\" = " + id);
    Session().Transaction()->CommitRetaining();
}

// The script psql runs: the rows of payroll vID under kPsqlPayroll, one
// statement a table.
std::string PsqlScript(Int64 vID) {
    const std::string id = std::to_string(vID);
    const std::string to = std::to_string(kPsqlPayroll);
    const auto copy = [&](const char* vTable, const char* vWhere, const std::string& vSet) {
        const std::string rows = SessionScalar(std::string("select coalesce(json_agg(to_jsonb(t) || '") + vSet +
                                               "'::jsonb), '[]') from \"" + vTable + "\" t where " + vWhere);
        return std::string("insert into \"") + vTable + "\" select * from json_populate_recordset(null::\"" + vTable +
               "\", " + prmSQL::SQLStr(rows).str() + ");\n";
    };
    const std::string voucher = SessionScalar(
        "select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + id + " and \"VouMuniment\" = 71");
    std::string script = "begin;\n";
    script += copy("Payrolls", ("\"ProlID\" = " + id).c_str(), "{\"ProlID\": " + to + ", \"ProlJournal\": null}");
    script += copy("ProlItems", ("\"PltmMaster\" = " + id).c_str(), "{\"PltmMaster\": " + to + "}");
    script += copy("ProlAnnexes", ("\"PlaxMaster\" = " + id).c_str(), "{\"PlaxMaster\": " + to + "}");
    script += copy("Vouchers", ("\"VouID\" = " + voucher).c_str(),
                   "{\"VouID\": " + to + ", \"VouRefID\": " + to + ", \"VouJournal\": null}");
    script += copy("VouItems", ("\"ItmMaster\" = " + voucher).c_str(), "{\"ItmMaster\": " + to + ", \"ItmJournal\": null}");
    script += "commit;\n";
    return script;
}

std::string& Script() {
    static std::string script;
    return script;
}

void PsqlDelete() {
    const std::string to = std::to_string(kPsqlPayroll);
    benchPostgre::Psql(Firm(), {"-c", "delete from \"Vouchers\" where \"VouID\" = " + to + "; delete from "
                                      "\"Payrolls\" where \"ProlID\" = " + to});
}

// The script's file: one argument may not hold it whole.
const std::string& ScriptFile() {
    static const std::string file = "/tmp/kv_bench_sal_payroll_" + std::to_string(::getpid()) + ".sql";
    return file;
}

void PsqlInsert() {
    benchPostgre::Psql(Firm(), {"-f", ScriptFile()});
}

// The counts of a payroll's lines, annex values and voucher lines, and its due total.
std::string Counts(Int64 vPayroll, Int64 vVoucher) {
    const std::string id = std::to_string(vPayroll);
    return benchPostgre::PsqlFirstLine(
        Firm(), "select (select count(*) from \"ProlItems\" where \"PltmMaster\" = " + id +
                    ") || '|' || (select count(*) from \"ProlAnnexes\" where \"PlaxMaster\" = " + id +
                    ") || '|' || (select count(*) || '|' || sum(\"ItmCurCredit\") from \"VouItems\" where "
                    "\"ItmMaster\" = " +
                    std::to_string(vVoucher) + ")");
}

std::unique_ptr<TsalPayrollGrid>& Grid() {
    static std::unique_ptr<TsalPayrollGrid> grid = [] {
        (void)Session();
        tkForms::EnsureApplication();
        return rtl::New<TsalPayrollGrid>();
    }();
    return grid;
}

void Compared() {
    static const bool compared = [] {
        const Int64 id = GridPayroll(*Grid());
        const Int64 voucher = std::stoll(
            SessionScalar("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(id)));
        Script() = PsqlScript(id);
        std::ofstream(ScriptFile(), std::ios::binary) << Script();
        PsqlInsert();
        const std::string ours = Counts(id, voucher);
        const std::string theirs = Counts(kPsqlPayroll, kPsqlPayroll);
        benchPostgre::RequireSameRows(ours == theirs, "payroll", "psql", ours, theirs);
        std::printf("one payroll: lines|annex values|voucher lines|credits = %s (psql %s)\n", ours.c_str(),
                    theirs.c_str());
        PsqlDelete();
        DeletePayroll(id);
        return true;
    }();
    (void)compared;
}

// With KV_BENCH_COLD, after the comparison: the grid's fill and save and
// psql's script, each first on a server just restarted; each round's rows
// deleted between the runs, untimed.
void ColdRuns() {
    static const bool done = [] {
        Compared();
        Int64 ours = 0;
        const auto clear = [&ours] {
            if (ours != 0) DeletePayroll(ours);
            ours = 0;
            PsqlDelete();
        };
        benchCold::FirstRuns(
            "the payroll's fill and save", &Session(), [&ours] { ours = GridPayroll(*Grid()); }, PsqlInsert, clear);
        if (benchCold::Enabled()) clear();
        return true;
    }();
    (void)done;
}

void BM_salPayrollFillAndSave(benchmark::State& State) {
    ColdRuns();
    for (auto _ : State) {
        const Int64 id = GridPayroll(*Grid());
        State.PauseTiming();
        DeletePayroll(id);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

void BM_PsqlPayrollScript(benchmark::State& State) {
    ColdRuns();
    for (auto _ : State) {
        PsqlInsert();
        State.PauseTiming();
        PsqlDelete();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

BENCHMARK(BM_salPayrollFillAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPayrollScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchSalaries::Main(
        argc, argv, "salPayroll_bench",
        {{"BM_salPayrollFillAndSave/iterations:3/real_time", "BM_PsqlPayrollScript/iterations:3/real_time"}}, [] {
            Grid().reset();
            ::unlink(ScriptFile().c_str());
        });
}
