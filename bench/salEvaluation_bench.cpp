// Links: payrollix
// A month's attendance evaluation of 300 employees over a firm database made
// from the schema projects, in one run, two ways:
//   - through the salaries agent: for every employee his shifts by day
//     (TEmpShiftDates.Init) and TsalShiftItems::Process over March 2024: his
//     recorded times and furlough read, chopped into pieces, the late
//     arrivals' and the furlough's annex formulas built and valued;
//   - psql selecting the same recorded times and furloughs of the month, one
//     statement each, their rows printed unaligned.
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

#include "modules/accounting/vqaClasses.h"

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

// Every employee's month through the agent: the sum of his hours present
// and of his annexes.
std::pair<double, Currency> EvaluateMonth() {
    TvqeSession& session = Session();
    TkvcSQLTransaction& transaction = *session.Transaction();
    TsalShiftItems shifts(transaction, &session.Muniments());
    double presence = 0;
    Currency annexes;
    for (Integer employee = 2000; employee < 2000 + kEmployees; ++employee) {
        TEmpShiftDates dates;
        (void)dates.Init(transaction, employee, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 31));
        const TEmpTimesData data = shifts.Process(dates, -1);
        presence += data.Presence;
        for (const TDataKeyArrayRec& annex : data.Annexes)
            annexes += annex.Value;
    }
    return {presence, annexes};
}

const char* TimesSQL() {
    return "select \"EptmEmployee\", \"EptmInDate\", \"EptmOutDate\" from \"EptItems\" where \"EptmInDate\" between "
           "'2024-03-01' and '2024-03-31 23:59:59.999' order by \"EptmEmployee\", \"EptmInDate\"";
}

const char* FurloughsSQL() {
    return "select \"EftmEmployee\", \"EpfMuniment\", \"EftmAnnex\", \"EftmFromDate\", \"EftmToDate\" from "
           "\"EpfItems\" left join \"EmpFurloughs\" on \"EpfID\" = \"EftmMaster\" where \"EftmToDate\" >= "
           "'2024-03-01' and \"EftmFromDate\" <= '2024-03-31 23:59:59.999' order by \"EftmEmployee\", "
           "\"EftmFromDate\"";
}

size_t ReadThroughPsql() {
    return benchPostgre::PsqlLines(Firm(), TimesSQL()).size() + benchPostgre::PsqlLines(Firm(), FurloughsSQL()).size();
}

void Compared() {
    static const bool compared = [] {
        const auto [presence, annexes] = EvaluateMonth();
        const double expected = std::stod(benchPostgre::PsqlFirstLine(
            Firm(), "select sum(extract(epoch from \"EptmOutDate\" - \"EptmInDate\")) / 3600 from \"EptItems\""));
        const size_t rows = ReadThroughPsql();
        if (std::fabs(presence - expected) > 0.01 || rows != size_t(kEmployees * (kDays + 1)))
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

void BM_PsqlTimesAndFurloughs(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        if (ReadThroughPsql() != size_t(kEmployees * (kDays + 1))) State.SkipWithError("rows missing");
    State.SetItemsProcessed(State.iterations() * kEmployees);
}

BENCHMARK(BM_salEvaluateMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlTimesAndFurloughs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "salEvaluation_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_salEvaluateMonth/iterations:3/real_time", "BM_PsqlTimesAndFurloughs/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
