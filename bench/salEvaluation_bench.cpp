// Links: payrollix
// A month's attendance evaluation of 300 employees over a firm database made
// from the schema projects, in one run, three ways:
//   - through the salaries agent, as the reports and the payroll fill do:
//     the employees' shift days, recorded times, furloughs, newest contracts
//     and the contracts' facts and descriptors read once for all of them
//     (TEmpAttendFacts), then for every employee TsalShiftItems::Process over
//     March 2024 from memory: his times chopped into pieces, the late
//     arrivals' and the furlough's annex formulas built and valued;
//   - the same one employee at a time (TEmpShiftDates.Init and Process on
//     his own statements), for comparison;
//   - psql sending, in one run, every statement the many-employee evaluation
//     sends (the timetable, the annexes, the newest contracts, the shift
//     assignments, the times, the furloughs, the contracts' facts and
//     descriptors), their rows printed unaligned.
// Each employee works the shift 08:00-16:00 of every day with a late band
// 08:00-09:00 (annex "HoursAbsence * HourCharge"), has one recorded entry a
// day, 08:10-16:00 (two punches), and one hour furlough of two hours. Before
// timing, the agent's presence hours are checked against the sum psql gives.
// The ratio at the end is psql's time over the agent's (above 1: the agent is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/salEvaluation_bench.sh
// starts a cluster and runs this.

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_sal_evaluation";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEmployees = 300;
constexpr int kDays = 31;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

std::string FormulaOf(const char* vHours) {
    auto formula = rtl::New<TprmFormula>();
    formula->RegisterItem(vHours);
    formula->RegisterItem("HourCharge")->SetAction(dopMul);
    return prmSQL::SQLStr(formula->VQLString()).str();
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(kDatabase, kAdmin, kPassword, {
                 "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (2, 'الرياض')",
                 "insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") select 2000 + e, (2000 + e)::text, "
                 "'موظف رقم ' || e from generate_series(0, 299) e",
                 "insert into \"Employees\" (\"EmpID\") select 2000 + e from generate_series(0, 299) e",
                 "insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values (1, 'شهري', 30, "
                 "8)",
                 "insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", \"EmpcSalary\", "
                 "\"EmpcDate\") select 2000 + e, 2, 1, 2400 + e, '2024-01-01' from generate_series(0, 299) e",
                 "insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\") values (1, 'تأخير', " +
                     FormulaOf("HoursAbsence") + "), (2, 'استئذان', " + FormulaOf("HoursFurlough") + ")",
                 "insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (1, 'الصباحية')",
                 "insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", "
                 "\"ShtmFromTime\", "
                 "\"ShtmToTime\", \"ShtmAnnex\") values (1, 0, 0, -1, '08:00', '16:00', 0), "
                 "(1, 1, 2, -1, '08:00', '09:00', 1)",
                 "insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2024-01-01')",
                 "insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") "
                 "select 1, e, 2000 + e, 1 from generate_series(0, 299) e",
                 "insert into \"EmpTimes\" (\"EptID\", \"EptDate\") select 1 + e, '2024-03-01' from "
                 "generate_series(0, 299) e",
                 "insert into \"EptItems\" (\"EptmMaster\", \"EptmNumber\", \"EptmEmployee\", \"EptmInDate\", "
                 "\"EptmOutDate\") select 1 + e, d, 2000 + e, timestamp '2024-03-01 08:10' + d * interval '1 day', "
                 "timestamp '2024-03-01 16:00' + d * interval '1 day' from generate_series(0, 299) e cross join "
                 "generate_series(0, 30) d",
                 "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'استئذان', "
                 "'EmpHourFurlagh')",
                 "insert into \"EmpFurloughs\" (\"EpfID\", \"EpfDate\", \"EpfMuniment\") select 1 + e, '2024-03-12', "
                 "41 "
                 "from generate_series(0, 299) e",
                 "insert into \"EpfItems\" (\"EftmMaster\", \"EftmNumber\", \"EftmEmployee\", \"EftmAnnex\", "
                 "\"EftmFromDate\", \"EftmToDate\") select 1 + e, 0, 2000 + e, 2, '2024-03-12 13:00', "
                 "'2024-03-12 15:00' from generate_series(0, 299) e",
                 "vacuum (analyze)",
             });
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::LogInWithAgent<TsalAgent>("TsalAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

// Every employee's month through the agent, from the facts of all of them
// read at once or one employee at a time: the sum of his hours present and
// of his annexes.
std::pair<double, Currency> EvaluateMonth(bool vOneByOne = false) {
    TvqeSession& session = Session();
    TkvcSQLTransaction& transaction = *session.Transaction();
    const TDateTime from = rtl::EncodeDate(2024, 3, 1), to = rtl::EncodeDate(2024, 3, 31);
    TsalShiftItems shifts(transaction, &session.Muniments());
    std::optional<TEmpAttendFacts> facts;
    if (!vOneByOne) {
        std::vector<Integer> employees;
        for (Integer employee = 2000; employee < 2000 + kEmployees; ++employee)
            employees.push_back(employee);
        facts.emplace(transaction, std::move(employees), from, to);
    }
    double presence = 0;
    Currency annexes;
    for (Integer employee = 2000; employee < 2000 + kEmployees; ++employee) {
        TEmpShiftDates dates;
        if (facts)
            (void)facts->InitDates(dates, employee, from, to);
        else
            (void)dates.Init(transaction, employee, from, to);
        const TEmpTimesData data = facts ? shifts.Process(dates, -1, *facts) : shifts.Process(dates, -1);
        presence += data.Presence;
        for (const TDataKeyArrayRec& annex : data.Annexes)
            annexes += annex.Value;
    }
    return {presence, annexes};
}

// The statements the many-employee evaluation sends, in the order it sends
// them, as one psql run.
const std::string& EvaluationSQL() {
    static const std::string sql =
        "select * from \"ShfItems\" left join \"Shifts\" on \"ShfID\" = \"ShtmMaster\" order by \"ShtmMaster\", "
        "\"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\";"
        "select \"EshtmEmployee\", \"EshtmShift\", \"EshtmDate\", \"EshtmToDate\" from \"viewEmpShiftDates\" where "
        "\"EshtmEmployee\" between 2000 and 2299 and \"EshtmDate\" <= '2024-03-31' and \"EshtmToDate\" > '2024-03-01';"
        "select \"EptmEmployee\", \"EptmInDate\", \"EptmOutDate\" from \"EptItems\" where \"EptmEmployee\" between "
        "2000 and 2299 and \"EptmInDate\" between '2024-03-01' and '2024-03-31 23:59:59.999' order by "
        "\"EptmEmployee\", \"EptmInDate\";"
        "select \"EftmEmployee\", \"EpfMuniment\", \"EftmAnnex\", \"EftmFromDate\", \"EftmToDate\" from "
        "\"EpfItems\" left join \"EmpFurloughs\" on \"EpfID\" = \"EftmMaster\" where \"EftmEmployee\" between 2000 "
        "and 2299 and \"EftmToDate\" >= '2024-03-01' and \"EftmFromDate\" <= '2024-03-31 23:59:59.999' order by "
        "\"EftmEmployee\", \"EftmFromDate\";"
        "select \"EmpcEmployee\", \"EmpcID\" from \"viewLastContracts\" where \"EmpcEmployee\" between 2000 and "
        "2299;"
        "select max(\"AnxID\") from \"Annexes\";"
        "select * from \"Annexes\" left join \"AnxTypes\" on \"AntID\" = \"AnxType\" order by \"AnxID\";"
        "select \"EmpcID\", \"EmpcEmployee\", \"EmpcSalary\", \"EmpcDate\", \"EmpcCalcWay\", \"EmpcBranch\", "
        "\"ElmName\", \"ElmCode\", \"CcwDays\", \"CcwHours\", \"EshtmShift\", \"AtctmDate\" from \"EmpContracts\" "
        "left join \"CalcWays\" on \"CcwID\" = \"EmpcCalcWay\" left join \"Accounts\" on \"ElmID\" = \"EmpcEmployee\" "
        "left join \"viewEmpLastAttends\" on \"AtctmEmployee\" = \"EmpcEmployee\" left join \"viewEmpLastShifts\" on "
        "\"EshtmEmployee\" = \"EmpcEmployee\" where \"EmpcID\" in (select \"EmpcID\" from \"viewLastContracts\" "
        "where \"EmpcEmployee\" between 2000 and 2299);"
        "select max(\"DscID\") from \"Descriptors\" where \"DscGuids\" && '{Employees, EmpContracts}';"
        "select \"DscID\", \"DscName\", \"DscType\" from \"Descriptors\" where \"DscGuids\" && "
        "'{Employees, EmpContracts}';"
        "select c.\"EmpcID\", d.\"DscdDescriptor\", d.\"DscdValue\" from \"EmpContracts\" c join \"DscData\" d on "
        "(d.\"DscdGuid\" = 'EmpContracts' and d.\"DscdID\" = c.\"EmpcID\") or (d.\"DscdGuid\" = 'Elements' and "
        "d.\"DscdID\" = c.\"EmpcEmployee\") join \"Descriptors\" on \"DscID\" = d.\"DscdDescriptor\" and "
        "(\"DscGuids\" && '{Employees, EmpContracts}') where c.\"EmpcEmployee\" between 2000 and 2299 order by "
        "c.\"EmpcID\", d.\"DscdDescriptor\", (d.\"DscdGuid\" = 'EmpContracts')";
    return sql;
}

// The rows psql prints for the evaluation's statements: the times and
// furloughs of every employee among them.
size_t ReadThroughPsql() {
    return benchPostgre::PsqlLines(Firm(), EvaluationSQL()).size();
}

// At least 2 timetable rows, 300 assignments, 9,300 times, 300 furloughs,
// 300 contracts, the highest annex, 2 annexes (their formulas' text runs
// over several lines), 300 contracts' facts, the highest descriptor (an
// empty line) and no descriptor; the first run's count is every run's.
constexpr size_t kPsqlRows = 2 + 300 + kEmployees * kDays + 300 + 300 + 1 + 2 + 300 + 1;
size_t gPsqlLines = 0;

void Compared() {
    static const bool compared = [] {
        const auto [presence, annexes] = EvaluateMonth();
        const auto [presenceAlone, annexesAlone] = EvaluateMonth(true);
        if (presenceAlone != presence || annexesAlone != annexes)
            throw std::runtime_error("the evaluation of all employees at once (" + rtl::CurrToStr(annexes) +
                                     ") is not that of each alone (" + rtl::CurrToStr(annexesAlone) + ")");
        const double expected = std::stod(benchPostgre::PsqlFirstLine(
            Firm(), "select sum(extract(epoch from \"EptmOutDate\" - \"EptmInDate\")) / 3600 from \"EptItems\""));
        const size_t rows = ReadThroughPsql();
        gPsqlLines = rows;
        if (std::fabs(presence - expected) > 0.01 || rows < kPsqlRows)
            throw std::runtime_error("the agent's presence (" + std::to_string(presence) + " hours) is not psql's (" +
                                     std::to_string(expected) + "), or psql read " + std::to_string(rows) + " rows");
        // Late by 10 minutes a day at 10 an hour and more, two hours of furlough.
        std::printf("the agent's month of %d employees: %.4f hours present (psql %.4f), annexes %s\n", kEmployees,
                    presence, expected, rtl::CurrToStr(annexes).c_str());
        return true;
    }();
    (void)compared;
}

void BM_salEvaluateMonth(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(EvaluateMonth());
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

void BM_salEvaluateMonthOneByOne(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(EvaluateMonth(true));
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

void BM_PsqlTimesAndFurloughs(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        if (ReadThroughPsql() != gPsqlLines) State.SkipWithError("rows missing");
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

BENCHMARK(BM_salEvaluateMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_salEvaluateMonthOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlTimesAndFurloughs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "salEvaluation_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_salEvaluateMonth/iterations:3/real_time", "BM_PsqlTimesAndFurloughs/iterations:3/real_time"},
         {"BM_salEvaluateMonthOneByOne/iterations:3/real_time", "BM_PsqlTimesAndFurloughs/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
