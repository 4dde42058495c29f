// Links: stuffsunits storefront
// The production cycles' card over 1,000,000 cycles of ten machines (a day
// of shots every second or so, as the machines' data collection writes
// them) with 100 activities over them, in one run, two ways:
//   - through the store plug-in's card: TProdCyclesCardForm::ReloadClick (the
//     first page of 350 cycles newest first, each with the activity whose run
//     covers it, read into the grid with its load-more row), in the
//     administrator's session;
//   - psql running the same page's statement, its rows sent to /dev/null.
// Before timing, the ids the card lists are compared with psql's; the ratio
// at the end is psql's time over the card's (above 1: the card is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/prodCycles_bench.sh
// starts a cluster and runs this.

#include "modules/store/plugin/ProdCyclesCard.h"
#include "modules/store/stfAgent.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_prodcycles";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

long long CycleCount() {
    static const long long cycles = benchPostgre::SizeFromEnvironment("KV_BENCH_CYCLES", 1000000);
    return cycles;
}

class TBenchStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TBenchStfAgent"; }
};

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

// Ten machines; ten activities of an hour each on every machine; the cycles
// spread over the machines, one every ten seconds of each machine's day.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchPostgre::Psql(
            firm,
            {"-c",
             "begin; insert into \"Elements\" (\"ElmID\", \"ElmName\") select 100 + d, 'ماكينة حقن ' || d from "
             "generate_series(1, 10) d; insert into \"Elements\" (\"ElmID\", \"ElmName\") values (200, 'قالب غطاء'); "
             "insert into \"ProdActivities\" (\"PactDevice\", \"PactModel\", \"PactFromDate\", \"PactToDate\", "
             "\"PactIsClosed\", \"PactOpenNote\") select 100 + d, 200, timestamp '2026-12-01 00:00' + h * interval "
             "'1 hour', timestamp '2026-12-01 00:00' + (h + 1) * interval '1 hour', true, 'وردية ' || h from "
             "generate_series(1, 10) d, generate_series(0, 9) h; "
             "insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", "
             "\"PcycDownTime\", \"PcycIsManual\") select 100 + 1 + c % 10, timestamp '2026-12-01 00:00' + (c / 10) * "
             "interval '100 milliseconds', 1, 9, 1, false from generate_series(0, " +
                 std::to_string(CycleCount() - 1) + ") c; commit; analyze;"});
        return true;
    }();
    (void)filled;
}

TProdCyclesCardForm& Card() {
    static TProdCyclesCardForm& card = []() -> TProdCyclesCardForm& {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchStfAgent>("TstfAgent", kDatabase, kAdmin, kPassword));
        auto* form = TprmForm::CreateAs<TProdCyclesCardForm>();
        form->UpdateParams(prmClasses::MakeParams());
        return *form;
    }();
    return card;
}

std::string PageSQL() {
    std::string sql = ProdCyclesCard::CyclesSQL(false, false, false);
    for (const auto& [name, value] : {std::pair{std::string("?Limit"), std::string("350")}, {"?Offset", "0"}})
        sql.replace(sql.find(name), name.size(), value);
    return sql;
}

void Compared() {
    static const bool compared = [] {
        TProdCyclesCardForm& card = Card();
        card.ReloadClick();
        std::string ids;
        for (Integer row = 0; row < card.PactGrid.RowCount(); ++row) {
            const Int64 tag = card.PactGrid.Columns()->GetRowsTag(row);
            if (tag != prmLoadMoreTag) ids += std::to_string(tag) + ",";
        }
        const std::string peer = benchPostgre::PsqlFirstLine(
            Firm(), "select string_agg(\"PcycID\"::text || ',', '' order by \"PcycID\" desc) || '' from (" +
                        PageSQL() + ") p");
        if (ids != peer) throw std::runtime_error("the card lists other cycles than psql");
        const std::string activity = benchPostgre::PsqlFirstLine(
            Firm(), "select count(*) from (" + PageSQL() + ") p where \"PactID\" is not null");
        std::printf("the card and psql list the same %d cycles of %lld (%s of them in an activity), then "
                    "\"Load More >>>\"\n",
                    card.PactGrid.RowCount() - 1, CycleCount(), activity.c_str());
        return true;
    }();
    (void)compared;
}

void BM_CardPage(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Card().ReloadClick();
    State.SetItemsProcessed(State.iterations() * ProdCyclesCard::PageSize);
}

void BM_PsqlPage(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", PageSQL()});
    State.SetItemsProcessed(State.iterations() * ProdCyclesCard::PageSize);
}

BENCHMARK(BM_CardPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "prodCycles_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_CardPage/iterations:10/real_time", "BM_PsqlPage/iterations:10/real_time"}},
        benchRatio::TTimeKind::Real);
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
