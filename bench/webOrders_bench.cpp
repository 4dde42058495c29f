// Links: stuffsunits storefront
// The web orders' screen over 100,000 waiting orders of a firm database made
// from the schema projects (with the store's), in one run, two ways:
//   - through the store plug-in's screen: TwebSyncOrdersForm::Reload (the
//     list's statement, every row read into the orders grid, the newest
//     order shown with its lines and links) and LoadSummary (the waiting
//     orders counted per payment method into the label sheet), in the
//     administrator's session;
//   - psql running the same two statements, its rows sent to /dev/null.
// The orders (state 1 or 2, no journal) were written by the web shop
// (untimed, one insert per table through psql), their payments spread over
// the six payment methods. Before timing, the rows the screen lists and the
// counts it shows are compared with psql's; the ratios at the end are psql's
// time over the screen's (above 1: the screen is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/webOrders_bench.sh
// starts a cluster and runs this.

#include "modules/store/plugin/webSyncOrders.h"
#include "modules/store/stfAgent.h"
#include "modules/store/stfWebPays.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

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

constexpr const char* kDatabase = "kv_bench_weborders";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
// The orders' ids start past 32 bits, as the web shop's do.
constexpr Int64 kFirstOrder = 6000000000LL;

long long Orders() {
    static const long long orders = benchPostgre::SizeFromEnvironment("KV_BENCH_ORDERS", 100000);
    return orders;
}

class TBenchStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TBenchStfAgent"; }
};

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

// The payment methods' GUIDs as SQL text, in the manager's order.
std::string PayGuids() {
    const TstfWebPayManager& pays = stfClasses::WebPayManager();
    std::string list;
    for (Integer i = 0; i < pays.Count(); ++i)
        list += std::string(list.empty() ? "" : ", ") + "'" + pays.Items(i).Guid + "'";
    return "array[" + list + "]";
}

// What the web shop wrote: buyers, and the orders with their payments (the
// k-th order paid by method k mod 6) and one line each.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const std::string first = std::to_string(kFirstOrder),
                          last = std::to_string(kFirstOrder + Orders() - 1);
        benchPostgre::Psql(
            firm,
            {"-c",
             "begin; insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\") select u, 'buyer' || u || "
             "'@example.com', 'مشتري رقم ' || u from generate_series(1, 1000) u; "
             "insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordUser\", \"WordCode\", \"WordCount\", "
             "\"WordTotal\", \"WordNote\", \"WordCreateDate\", \"WordState\") select o, null, 1 + o % 1000, 'W-' || "
             "o, 1, 120.75, 'طلب من المتجر', timestamp '2026-03-05 10:15' + (o % 1440) * interval '1 minute', "
             "1 + o % 2 from generate_series(" +
                 first + "::bigint, " + last +
                 ") o; insert into \"WordPayments\" (\"WorpyID\", \"WorpyOrder\", \"WorpyPayGuid\", \"WorpyTotal\", "
                 "\"WorpyCreateDate\") select o, o, (" +
                 PayGuids() + ")[1 + o % 6], 120.75, timestamp '2026-03-05 10:15' from generate_series(" + first +
                 "::bigint, " + last + ") o; update \"WebOrders\" set \"WordPayRefID\" = \"WordID\"; "
                 "insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmQnt\", "
                 "\"WortmPrice\", \"WortmTaxRate\", \"WortmTax\", \"WortmTotal\") select o, 0, '6281000001000', 1, "
                 "105, 15, 15.75, 120.75 from generate_series(" +
                 first + "::bigint, " + last + ") o; commit; analyze;"});
        return true;
    }();
    (void)filled;
}

TwebSyncOrdersForm& Screen() {
    static TwebSyncOrdersForm& screen = []() -> TwebSyncOrdersForm& {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchStfAgent>("TstfAgent", kDatabase, kAdmin, kPassword));
        return *TprmForm::CreateAs<TwebSyncOrdersForm>();
    }();
    return screen;
}

std::string ListSQL() {
    return webSyncOrders::OrdersSQL(false, false, false);
}

std::string SummarySQL() {
    return webSyncOrders::SummarySQL(stfClasses::WebPayManager().AsSQL());
}

void Compared() {
    static const bool compared = [] {
        TwebSyncOrdersForm& screen = Screen();
        screen.Reload();
        const std::string rows = benchPostgre::PsqlFirstLine(Firm(), "select count(*) from (" + ListSQL() + ") l");
        if (std::to_string(screen.WebOrdersGrid.RowCount()) != rows || rows != std::to_string(Orders()))
            throw std::runtime_error("the screen lists " + std::to_string(screen.WebOrdersGrid.RowCount()) +
                                     " orders, psql " + rows);
        std::string counts;
        for (Integer i = 0; i < screen.InfoControl.Items().Count(); ++i)
            counts += (counts.empty() ? "" : " ") + screen.InfoControl.Items().Items(i)->Caption();
        const std::string peer = benchPostgre::PsqlFirstLine(
            Firm(), "select string_agg(coalesce(\"PayCount\", 0)::text, ' ') from (" + SummarySQL() + ") s");
        if (counts != peer) throw std::runtime_error("the screen counts " + counts + ", psql " + peer);
        std::printf("the screen and psql list the same %s orders and count %s per payment method\n", rows.c_str(),
                    counts.c_str());
        return true;
    }();
    (void)compared;
}

void BM_ScreenReload(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Screen().Reload();
    State.SetItemsProcessed(State.iterations() * Orders());
}

void BM_PsqlOrders(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", ListSQL()});
    State.SetItemsProcessed(State.iterations() * Orders());
}

void BM_ScreenSummary(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        Screen().LoadSummary();
}

void BM_PsqlSummary(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", SummarySQL()});
}

BENCHMARK(BM_ScreenReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlOrders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScreenSummary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlSummary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "webOrders_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ScreenReload/iterations:3/real_time", "BM_PsqlOrders/iterations:3/real_time"},
         {"BM_ScreenSummary/iterations:10/real_time", "BM_PsqlSummary/iterations:10/real_time"}},
        benchRatio::TTimeKind::Real);
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
