// Links: payrollix
// A month of punches of 300 employees (two a day for 30 days: 18,000) over a
// firm database made from the schema projects, in one run, two ways:
//   - through the employee times grid: the punches read by the salaries
//     agent (TsalAgent::CreateAttendsArr, every employee by one statement)
//     and paired into the grid's 9,000 lines (TsalEptItemsGrid::LoadAttends:
//     the employees' names, each line's moments, day names, period and
//     colours);
//   - psql printing the same select of the punches into a file.
// Before timing, the lines the grid made are compared with the pairs psql
// counts. The ratio at the end is psql's time over the grid's (above 1: the
// grid is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/salAttends_bench.sh
// starts a cluster and runs this.

#include "modules/salaries/salGrids.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSalaries.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDatabase = "kv_bench_sal_attends";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEmployees = 300;
constexpr int kDays = 30;
constexpr int kLines = kEmployees * kDays;

// The select the agent runs, for psql (the hour shift option is 0 on a new firm).
constexpr const char* kSelect =
    "select \"AtctmID\", \"AtctmEmployee\", \"AtctmDate\", \"AtctmMode\" from \"AttcItems\" where \"AtctmEmployee\" "
    "is not null and (\"AtctmDate\" - interval '0h') between '2024-03-01' and '2024-03-30 23:59:59.999' and not "
    "coalesce(\"AtctmIsIgnored\", false) order by \"AtctmEmployee\", \"AtctmDate\"";

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(
            kDatabase, kAdmin, kPassword,
            {"insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") select 3000 + e, (3000 + "
             "e)::text, 'موظف الحضور رقم ' || e, false from generate_series(0, 299) e",
             "insert into \"Employees\" (\"EmpID\") select 3000 + e from generate_series(0, 299) e",
             // In at 08:00 and out at 16:00 or 21:00 (a warning period every fifth day).
             "insert into \"AttcItems\" (\"AtctmID\", \"AtctmEmployee\", \"AtctmDate\", \"AtctmMode\") select "
             "9000000000 + (e * 100 + d) * 2 + p, 3000 + e, timestamp '2024-03-01' + (d || ' days')::interval + case "
             "when p = 0 then interval '8 hours' when d % 5 = 0 then interval '21 hours' else interval '16 hours' "
             "end, p from generate_series(0, 299) e, generate_series(0, 29) d, generate_series(0, 1) p",
             "vacuum (analyze)"});
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(
            benchSession::LogInWithAgent<TsalAgent>("TsalAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

std::unique_ptr<TsalEptItemsGrid>& Grid() {
    static std::unique_ptr<TsalEptItemsGrid> grid = [] {
        (void)Session();
        tkForms::EnsureApplication();
        return rtl::New<TsalEptItemsGrid>();
    }();
    return grid;
}

// The month's punches read and paired into the grid; its lines.
Integer GridLoad() {
    const TDateTime to = rtl::EndOfTheDay(rtl::EncodeDate(2024, 3, 30));
    Grid()->LoadAttends(salClasses::salAgent()->CreateAttendsArr(rtl::EncodeDate(2024, 3, 1), to), to);
    return Grid()->RowCount();
}

const std::string& OutFile() {
    static const std::string file = "/tmp/kv_bench_sal_attends_" + std::to_string(::getpid()) + ".txt";
    return file;
}

void PsqlSelect() {
    benchPostgre::Psql(Firm(), {"-At", "-o", OutFile(), "-c", kSelect});
}

void Compared() {
    static const bool compared = [] {
        const Integer lines = GridLoad();
        Grid()->SetActiveRow(0);
        const std::string ours = std::to_string(lines) + "|" + std::to_string(Grid()->WrnCount()) + "|" +
                                 Grid()->PeriodCol->AsString();
        const std::string theirs = benchPostgre::PsqlFirstLine(
            Firm(), std::string("select (count(*) / 2)::text || '|' || (count(*) filter (where extract(hour from "
                                "\"AtctmDate\") = 21))::text || '|13:00' from (") +
                        kSelect + ") t");
        benchPostgre::RequireSameRows(ours == theirs && lines == kLines, "salAttends", "the employee times grid", ours,
                                      theirs);
        // The first line is of the first day, a warning period of 13 hours.
        std::printf("a month's punches: lines|warning periods|first period = %s (psql %s)\n", ours.c_str(),
                    theirs.c_str());
        return true;
    }();
    (void)compared;
}

void BM_salEptLoadAttends(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(GridLoad());
    State.SetItemsProcessed(State.iterations() * kEmployees * kDays * 2);
}

void BM_PsqlAttendsSelect(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        PsqlSelect();
    State.SetItemsProcessed(State.iterations() * kEmployees * kDays * 2);
}

BENCHMARK(BM_salEptLoadAttends)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlAttendsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchSalaries::Main(
        argc, argv, "salAttends_bench",
        {{"BM_salEptLoadAttends/iterations:5/real_time", "BM_PsqlAttendsSelect/iterations:5/real_time"}}, [] {
            Grid().reset();
            ::unlink(OutFile().c_str());
        });
}
