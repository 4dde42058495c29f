// Links: syncplugunits
// The mobile devices' uploads browser ("فواتير الجوال") opened on today's
// rows: its Reload over 50,000 uploads of 20 devices to 1,000 accounts (one
// select joined to the accounts, devices and e-invoices, newest first, every
// row into the grid with its colour and the per-kind totals into the box),
// beside psql running the same select, in one run. Before timing, the
// grid's rows and total are compared with psql's; the ratio at the end is
// psql's time over the screen's (above 1: the screen is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/dasMobileData_bench.sh
// starts a cluster and runs this.

#include "modules/datasync/plugin/dasMobileData.h"

#include "modules/datasync/records/dasClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDataSync.h"
#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_das_mobile";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kDevices = 20;
constexpr Integer kAccounts = 1000;
constexpr Integer kUploads = 50000;

using benchDataSync::TBenchDasAgent;

// The browser's select as it runs it on today's rows with no other filter.
const char* const kSelect =
    "select \"MbdtID\", \"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtCount\", \"MbdtTotal\", \"MbdtDoc\", "
    "\"MbdtNote\", \"MbdtNumberID\", \"MbdtCreateDate\", \"MbdtJournal\", \"MbdtIsDeleted\", \"MbdtIsSynced\", "
    "\"ElmCode\", \"ElmName\", \"MbdvName\", \"EinvStatus\" from \"MobileData\" left join \"Accounts\" on \"ElmID\" = "
    "\"MbdtAccount\" left join \"MobileDevices\" on \"MbdvID\" = \"MbdtDevice\" left join \"EInvoices\" on "
    "\"EinvID\" = \"MbdtEInvoice\" where \"MbdtCreateDate\" between current_date and current_date + interval "
    "'1 day' - interval '1 millisecond' order by \"MbdtCreateDate\" desc, \"MbdtID\" desc";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\") select d, 'BillDevice', "
            "'مندوب رقم ' || d from generate_series(1, " + std::to_string(kDevices) + ") d");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") select 10000 + a, 'C' || a, 'عميل رقم ' || a "
            "from generate_series(1, " + std::to_string(kAccounts) + ") a");
        // Upload n: a sale (every eighth a return, every 50th a receipt) of today, every third synced, every 97th deleted.
        run("insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtCount\", \"MbdtTotal\", "
            "\"MbdtDoc\", \"MbdtNote\", \"MbdtNumberID\", \"MbdtCreateDate\", \"MbdtJournal\", \"MbdtIsSynced\", "
            "\"MbdtIsDeleted\") select case when n % 50 = 0 then 'CreditPayment' when n % 8 = 0 then 'RetSale' else "
            "'Sale' end, n % " + std::to_string(kDevices) + " + 1, 10000 + n % " + std::to_string(kAccounts) +
            " + 1, n % 9 + 1, (n % 997 + 1) * 1.1500, 'D-' || n, 'زيارة ' || n, 'A-' || n, current_date + (n % 86000) "
            "* interval '1 second', case when n % 3 = 0 then n end, n % 3 = 0, n % 97 = 0 from generate_series(1, " +
            std::to_string(kUploads) + ") n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TdasMobileDataForm& Form() {
    static TdasMobileDataForm* form = [] {
        Fill();
        tkForms::EnsureApplication();
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchDasAgent>("TBenchDasAgent", kDatabase, kAdmin, kPassword));
        static TdasMobileDataForm* owned = TprmForm::CreateAs<TdasMobileDataForm>();
        owned->UpdateParams(prmClasses::MakeParams());
        owned->TodayChk.SetChecked(true);
        owned->Reload();
        return owned;
    }();
    return *form;
}

void Compared() {
    static const bool compared = [] {
        TdasMobileDataForm& form = Form();
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            benchPostgre::DatabaseInfo(kDatabase),
            std::string("select count(*), (sum(\"MbdtTotal\") * 10000)::bigint from (") + kSelect + ") s",
            {"-F", "\n"});
        Currency total;
        for (const auto& kind : form.Totals())
            total = total + kind.Total;
        const std::string ours = std::to_string(form.vqfxDataGrid.RowCount()) + " " + std::to_string(total.Raw());
        const std::string theirs = peer.size() == 2 ? peer[0] + " " + peer[1] : std::string("?");
        if (ours != theirs) throw std::runtime_error("the browser's rows " + ours + " are not psql's " + theirs);
        std::printf("the browser and psql list the same uploads and total: %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_BrowserReload(benchmark::State& State) {
    Compared();
    TdasMobileDataForm& form = Form();
    for (auto _ : State) {
        form.Reload();
        benchmark::DoNotOptimize(form.vqfxDataGrid.RowCount());
    }
    State.SetItemsProcessed(State.iterations() * kUploads);
}

void BM_PsqlUploadsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchmark::DoNotOptimize(benchPostgre::PsqlText(firm, kSelect).size());
    State.SetItemsProcessed(State.iterations() * kUploads);
}

BENCHMARK(BM_BrowserReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlUploadsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "dasMobileData_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BrowserReload/iterations:5/real_time", "BM_PsqlUploadsSelect/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
