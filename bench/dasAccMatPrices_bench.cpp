// Links: syncplugunits
// The own points' prices of one account saved from its screen: 5,000
// synchronised barcodes, each priced, written as the account's one
// VqposAccMatPrices row (the grid's prices made into the JSON text, then the
// upsert on the account in a level of the session's transaction), beside
// psql running the same upsert with the same text, in one run. Before timing,
// the text the screen stores is compared with the one psql is given; the
// ratio at the end is psql's time over the screen's (above 1: the screen is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/dasAccMatPrices_bench.sh
// starts a cluster and runs this.

#include "modules/datasync/plugin/vqposAccMatPrices.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/records/dasElements.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchDataSync.h"
#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kDatabase = "kv_bench_das_accprices";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kBarcodes = 5000;
constexpr Integer kAccount = 2147470001;

using benchDataSync::TBenchDasAgent;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (" + std::to_string(kAccount) +
            ", 'مؤسسة النخيل', 'A1')");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") select 100000 + n, 'مادة رقم ' || n, "
            "'M' || n from generate_series(1, " + std::to_string(kBarcodes) + ") n");
        run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrBarcode\", \"MbrNumber\") select 100000 + n, "
            "(6281000000000 + n)::text, 0 from generate_series(1, " + std::to_string(kBarcodes) + ") n");
        run("select procUpdateDasBarcodes()");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqposAccMatPricesForm& Form() {
    static TvqposAccMatPricesForm* form = [] {
        Fill();
        tkForms::EnsureApplication();
        (void)benchSession::Registered(
            benchSession::LogInWithAgent<TBenchDasAgent>("TBenchDasAgent", kDatabase, kAdmin, kPassword));
        static std::unique_ptr<TvqposAccMatPricesForm> owned = std::make_unique<TvqposAccMatPricesForm>();
        owned->UpdateParams(prmClasses::MakeParams());
        owned->SetAccount(kAccount);
        // Every barcode priced: 1.0125, 2.0250 ...
        for (Integer row = 0; row < owned->DataGrid.RowCount(); ++row) {
            owned->DataGrid.SetActiveRow(row);
            owned->PriceCol->SetAsCurrency(Currency::FromRaw(10125LL * (row % 997 + 1)));
        }
        return owned.get();
    }();
    return *form;
}

// The text the screen stores, made as its save makes it.
std::string PricesText(TvqposAccMatPricesForm& vForm) {
    std::vector<std::pair<Integer, Currency>> prices;
    for (Integer row = 0; row < vForm.DataGrid.RowCount(); ++row) {
        vForm.DataGrid.SetActiveRow(row);
        prices.emplace_back(vForm.DataGrid.Columns()->GetRowsNumber(row), vForm.PriceCol->AsCurrency());
    }
    return vqposAccMatPrices::PricesText(prices);
}

std::string PeerUpsert(const std::string& vText) {
    std::string quoted;
    for (const char c : vText) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return "insert into \"VqposAccMatPrices\" (\"CampAccount\", \"CampMaterials\") values (" +
           std::to_string(kAccount) + ", '" + quoted +
           "') on conflict (\"CampAccount\") do update set \"CampMaterials\" = excluded.\"CampMaterials\"";
}

// The upsert psql runs, in a file: the text is too long for a command line.
const std::string& PeerFile() {
    static const std::string path = [] {
        TvqposAccMatPricesForm& form = Form();
        const std::string file = "/tmp/kv_bench_das_accprices_" + std::to_string(::getpid()) + ".sql";
        std::ofstream(file) << PeerUpsert(PricesText(form)) << ";\n";
        return file;
    }();
    return path;
}

void Compared() {
    static const bool compared = [] {
        TvqposAccMatPricesForm& form = Form();
        if (form.DataGrid.RowCount() != kBarcodes)
            throw std::runtime_error("the screen lists " + std::to_string(form.DataGrid.RowCount()) + " barcodes");
        form.SaveData();
        const std::string ours = PricesText(form);
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const std::string stored = benchPostgre::PsqlText(firm, "select \"CampMaterials\" from \"VqposAccMatPrices\"");
        if (stored.find(ours) == std::string::npos)
            throw std::runtime_error("the stored prices are not the screen's text");
        benchPostgre::Psql(firm, {"-f", PeerFile()});
        if (benchPostgre::PsqlText(firm, "select \"CampMaterials\" from \"VqposAccMatPrices\"") != stored)
            throw std::runtime_error("psql's upsert did not store the screen's text");
        std::printf("the screen and psql store one row of %d prices (%zu bytes), the same text\n", kBarcodes,
                    ours.size());
        return true;
    }();
    (void)compared;
}

void BM_ScreenSavePrices(benchmark::State& State) {
    Compared();
    TvqposAccMatPricesForm& form = Form();
    for (auto _ : State)
        form.SaveData();
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

void BM_PsqlUpsertPrices(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-f", PeerFile()});
    State.SetItemsProcessed(State.iterations() * kBarcodes);
}

BENCHMARK(BM_ScreenSavePrices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlUpsertPrices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "dasAccMatPrices_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ScreenSavePrices/iterations:5/real_time", "BM_PsqlUpsertPrices/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
