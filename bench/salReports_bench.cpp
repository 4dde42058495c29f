// Links: payrollix
// Two salaries reports over a firm database made from the schema projects,
// each beside psql running the same rows in one run:
//   - "repPayrolls": twelve monthly payrolls of 500 employees (6,000 lines)
//     with 10 annexes (60,000 annex amounts), one row per line with its
//     employee, due salary and one column per annex; psql runs the report's
//     own select (one join of the annex amounts per annex) into /dev/null;
//   - "repEmpAttends": 300 employees on a shift of every day, a month of
//     recorded times (9,000), one row per employee with the month's shift,
//     presence, absence and overtime hours worked out from his shift days
//     and times; psql sends, in one run, what the report reads for it: the
//     employees with their newest contracts, the timetable, the annexes'
//     highest id, the shift assignments, the times and the furloughs of the
//     month.
// Before timing, the report's rows and due total are compared with what
// psql counts. The ratio at the end is psql's time over the report's (above
// 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/salReports_bench.sh
// starts a cluster and runs this.

#include "modules/salaries/salReports.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchReport.h"
#include "bench/benchSalaries.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_sal_reports";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEmployees = 500;
constexpr int kMonths = 12;
constexpr int kAnnexes = 10;
constexpr int kAttending = 300;

// The month's times and the shift assignments of the attending employees.
constexpr const char* kAttendsSelect =
    "select t.*, s.\"EshtmShift\", e.\"EshfDate\" from \"EptItems\" t join \"EshfItems\" s on s.\"EshtmEmployee\" = "
    "t.\"EptmEmployee\" join \"EmpShifts\" e on e.\"EshfID\" = s.\"EshtmMaster\" where t.\"EptmEmployee\" between 4000 "
    "and 4299 and t.\"EptmInDate\" between '2024-03-01' and '2024-03-30 23:59:59.999' order by t.\"EptmEmployee\", "
    "t.\"EptmInDate\"";

// What the summed attendance report reads, each as the report asks it.
constexpr const char* kAttendsFactsSQL =
    "with \"RgnCTE\" as (select \"ElmID\" \"RgnID\", \"ElmName\" \"RgnName\" from \"Regions\") select \"ElmID\", "
    "\"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", \"ElmBarcode\", \"ElmDepartment\", \"ElmLevel\", "
    "\"ElmLocation\", \"AccIsContact\", \"AccIsFinal\", \"AccFinal\", \"AccRegion\", \"AccDealer\", \"AccType\", "
    "\"AccMinBalance\", \"AccMaxBalance\", \"AttName\", \"AttOID\", \"RgnName\", \"EmpcID\", \"EmpcSalary\", "
    "\"EmpcDate\", \"EmpcCalcWay\", \"EmpcBranch\", \"EmpcReleaseDate\", \"EmpcIsReleased\", \"CcwDays\", "
    "\"CcwHours\", \"EshtmShift\", \"AtctmDate\" from \"viewEmployees\" left join \"Attachments\" on \"AttID\" = "
    "\"ElmImage\" left join \"RgnCTE\" on \"RgnID\" = \"AccRegion\";"
    "select * from \"ShfItems\" left join \"Shifts\" on \"ShfID\" = \"ShtmMaster\" order by \"ShtmMaster\", "
    "\"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\";"
    "select max(\"AnxID\") from \"Annexes\";"
    "select \"EshtmEmployee\", \"EshtmShift\", \"EshtmDate\", \"EshtmToDate\" from \"viewEmpShiftDates\" where "
    "\"EshtmEmployee\" between 4000 and 4499 and \"EshtmDate\" <= '2024-03-30' and \"EshtmToDate\" > '2024-03-01';"
    "select \"EptmEmployee\", \"EptmInDate\", \"EptmOutDate\" from \"EptItems\" where \"EptmEmployee\" between "
    "4000 and 4499 and \"EptmInDate\" between '2024-03-01' and '2024-03-30 23:59:59.999' order by \"EptmEmployee\", "
    "\"EptmInDate\";"
    "select \"EftmEmployee\", \"EpfMuniment\", \"EftmAnnex\", \"EftmFromDate\", \"EftmToDate\" from \"EpfItems\" "
    "left join \"EmpFurloughs\" on \"EpfID\" = \"EftmMaster\" where \"EftmEmployee\" between 4000 and 4499 and "
    "\"EftmToDate\" >= '2024-03-01' and \"EftmFromDate\" <= '2024-03-30 23:59:59.999' order by \"EftmEmployee\", "
    "\"EftmFromDate\"";

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(
            kDatabase, kAdmin, kPassword,
            {"insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") select 4000 + e, (4000 + "
             "e)::text, 'موظف الرواتب رقم ' || e, false from generate_series(0, 499) e",
             "insert into \"Employees\" (\"EmpID\") select 4000 + e from generate_series(0, 499) e",
             "insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values (1, 'شهري', 30, 8)",
             "insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\") select "
             "4000 + e, 1, 3000 + e, '2023-01-01' from generate_series(0, 499) e",
             "insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxIsManual\") select a, 'متغير ' || a, true from "
             "generate_series(1, 10) a",
             "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (44, 'مسير الرواتب', 'Payroll')",
             "insert into \"Payrolls\" (\"ProlID\", \"ProlDate\", \"ProlMuniment\") select 9100000000 + m, (date "
             "'2024-01-01' + (m || ' months')::interval - interval '1 day')::date, 44 from generate_series(1, 12) m",
             "insert into \"ProlItems\" (\"PltmMaster\", \"PltmNumber\", \"PltmEmployee\", \"PltmSalary\", "
             "\"PltmDueSalary\") select 9100000000 + m, e, 4000 + e, 3000 + e, 3000 + e + 10.25 * 10 from "
             "generate_series(1, 12) m, generate_series(0, 499) e",
             "insert into \"ProlAnnexes\" (\"PlaxMaster\", \"PlaxNumber\", \"PlaxAnnex\", \"PlaxValue\") select "
             "9100000000 + m, e, a, 10.25 from generate_series(1, 12) m, generate_series(0, 499) e, "
             "generate_series(1, 10) a",
             // A shift of every day from 08:00 to 16:00 for the first 300.
             "insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (1, 'الدوام الصباحي')",
             "insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", \"ShtmFromTime\", "
             "\"ShtmToTime\") values (1, 0, 0, -1, '08:00', '16:00')",
             "insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2024-01-01')",
             "insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") select "
             "1, "
             "e, 4000 + e, 1 from generate_series(0, 299) e",
             // In at 08:00 (08:30 every fifth day), out at 16:00 or 18:00 every seventh.
             "insert into \"EmpTimes\" (\"EptID\", \"EptDate\") values (1, '2024-03-01')",
             "insert into \"EptItems\" (\"EptmMaster\", \"EptmNumber\", \"EptmEmployee\", \"EptmInDate\", "
             "\"EptmOutDate\") select 1, e * 30 + d, 4000 + e, timestamp '2024-03-01' + (d || ' days')::interval + "
             "case when d % 5 = 0 then interval '8 hours 30 minutes' else interval '8 hours' end, timestamp "
             "'2024-03-01' + (d || ' days')::interval + case when d % 7 = 0 then interval '18 hours' else interval "
             "'16 hours' end from generate_series(0, 299) e, generate_series(0, 29) d",
             "vacuum (analyze)"});
        return true;
    }();
    (void)filled;
}

void LogIn() {
    static const bool logged = [] {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TAccAgent>("TAccAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TsalAgent>("TsalAgent", kDatabase, kAdmin, kPassword));
        return true;
    }();
    (void)logged;
}

// The due salaries of the rows, summed as the report printed them.
std::string gDueTotal;

Int64 RunPayrolls() {
    auto report = rtl::New<TrepPayrolls>(prmClasses::MakeParams());
    report->Prepare();
    std::vector<std::string> due;
    std::vector<const char*> layouts = {"AccName", "PltmSalary"};
    std::vector<std::string> annexes;
    for (int a = 1; a <= kAnnexes; ++a)
        annexes.push_back("\"Anx" + std::to_string(a) + "\"");
    for (const std::string& annex : annexes)
        layouts.push_back(annex.c_str());
    layouts.push_back("PltmDueSalary");
    const Int64 rows = benchReport::GenerateDetail(*report, layouts, "PltmDueSalary", &due);
    Currency total;
    for (const std::string& value : due)
        total = total + rtl::StrToCurr(value);
    gDueTotal = rtl::CurrToStr(total);
    return rows;
}

const std::string& PayrollsSelect() {
    static const std::string sql = [] {
        auto report = rtl::New<TrepPayrolls>(prmClasses::MakeParams());
        report->Prepare();
        return report->MakeSQL();
    }();
    return sql;
}

Int64 RunAttends() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("FromDate", TValue::From(rtl::EncodeDate(2024, 3, 1)));
    params->AddValue("ToDate", TValue::From(rtl::EncodeDate(2024, 3, 30)));
    auto report = rtl::New<TrepEmpAttends>(params);
    report->Prepare();
    return benchReport::GenerateDetail(*report, {"AccName", "HShift", "HPresence", "HAbsence", "HOverTime"}, "AccName",
                                       nullptr);
}

void Compared() {
    static const bool compared = [] {
        LogIn();
        const std::string ours = std::to_string(RunPayrolls()) + "|" + gDueTotal + "|" + std::to_string(RunAttends());
        const std::string theirs = benchPostgre::PsqlFirstLine(
            Firm(), "select (select count(*) from (" + PayrollsSelect() +
                        ") p)::text || '|' || (select trim_scale(sum(\"PltmDueSalary\")) from \"ProlItems\")::text || "
                        "'|' || (select count(distinct \"EptmEmployee\") from (" +
                        kAttendsSelect + ") t)::text");
        benchPostgre::RequireSameRows(ours == theirs, "salReports", "the payrolls and attendance reports", ours,
                                      theirs);
        // The peer's facts hold at least every employee and the month's times.
        if (const size_t lines = benchPostgre::PsqlLines(Firm(), kAttendsFactsSQL).size(); lines < 500 + 9000)
            throw std::runtime_error("psql read " + std::to_string(lines) + " lines of the attendance facts");
        std::printf("payroll lines|due total|attending employees = %s (psql %s)\n", ours.c_str(), theirs.c_str());
        return true;
    }();
    (void)compared;
}

void BM_repPayrolls(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunPayrolls());
    State.SetItemsProcessed(State.iterations() * kEmployees * kMonths);
}

void BM_PsqlPayrollsSelect(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchPostgre::Psql(Firm(), {"-At", "-o", "/dev/null", "-c", PayrollsSelect()});
    State.SetItemsProcessed(State.iterations() * kEmployees * kMonths);
}

void BM_repEmpAttends(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunAttends());
    State.SetItemsProcessed(State.iterations() * kAttending);
}

void BM_PsqlAttendsSelect(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchPostgre::Psql(Firm(), {"-At", "-o", "/dev/null", "-c", kAttendsFactsSQL});
    State.SetItemsProcessed(State.iterations() * kAttending);
}

BENCHMARK(BM_repPayrolls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPayrollsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_repEmpAttends)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlAttendsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchSalaries::Main(
        argc, argv, "salReports_bench",
        {{"BM_repPayrolls/iterations:3/real_time", "BM_PsqlPayrollsSelect/iterations:3/real_time"},
         {"BM_repEmpAttends/iterations:3/real_time", "BM_PsqlAttendsSelect/iterations:3/real_time"}});
}
