// Links: corebook
// A report of 100,000 material rows with five descriptor columns, over a
// firm database made from the core schema project, in one run, two ways:
//   - through the report: a detail report whose statement is the select its
//     descriptor layouts gather (one left join of "viewDscData" per column the
//     design shows, GatherDescSQL), each row a result row of six cells;
//   - psql running the same select (the class bound as a literal), its
//     output discarded.
// The figures are rows per second; the ratio at the end is psql's time over
// the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema project in the program's
// resource/ folder (the build puts it there); bench/vqeReports_bench.sh
// starts a cluster and runs this.

#include "core/model/vqeReports.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcPostgre.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kDescriptors = 5;
constexpr const char* kDatabase = "kv_bench_reports";

TkvcSQLTransaction* gTransaction = nullptr;

// The materials with their descriptors: one row per element, its name and
// the five descriptor values of class "Materials".
class TrepBenchMaterials : public TvqeDetailReport {
public:
    using TvqeDetailReport::TvqeDetailReport;
    std::string ClassName() const override { return "TrepBenchMaterials"; }
    TkvcSQLTransaction* Transaction() override { return gTransaction; }
    std::string LastSQL;

protected:
    std::string DetailSQL() override {
        TSQLGather gather;
        gather.Create(TSQLName("Elements"));
        gather.RegisterField(TSQLName("ElmID"));
        gather.RegisterField(TSQLName("ElmName"));
        if (GatherDescSQL(gather, "Materials", "Materials", TSQLName(TSQLText("\"Elements\".\"ElmID\""))) !=
            kDescriptors)
            throw std::runtime_error("the design does not show the five descriptors");
        gather.RegisterOrder(TSQLName("ElmID"));
        LastSQL = gather.MakeSelectSQL().str();
        return LastSQL;
    }
    void DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) override {
        Fetch.ID = kvFields::ReadAsInt64(Command.Fields()->Items(0));
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        AGroups->CreateLayout(
            "Materials", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "ElmName",
            [this](TkvrCell* Cell) { Cell->SetAsString(kvFields::ReadAsString(DetailCMD()->Fields()->Items(1))); }, 0,
            0, nullptr, {}, {}, "", "المادة");
        RegisterDescLayouts(AGroups, "Materials", "Materials", 0);
    }
    // A descriptor cell reads the column of its layout's name.
    TOnRequest RequestDescriptor() override {
        return [this](TkvrCell* Cell) {
            Cell->SetAsString(kvFields::ReadAsString(DetailCMD()->Fields()->FieldByName(Cell->Layout()->Name())));
        };
    }
};
const TpmrReportTable BenchMaterialsTable("TrepBenchMaterials", &TpmrCustomReport::Table);

std::unique_ptr<TkvcPGConnection> Connect() {
    return benchFirm::Connect(kDatabase);
}

// The firm database, its materials and descriptor values, and the design
// showing the name and the five descriptors, made once and settled. The
// select the report generates, with the class as a literal, for the peer.
const std::string& Fill() {
    static const std::string peerSQL = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const std::string rows = std::to_string(kRows - 1);
        benchPostgre::Psql(firm, {"-c", "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", "
                                        "\"DscGuids\") select d, 'واصفة ' || d, 0, '{Materials}' "
                                        "from generate_series(1, " +
                                            std::to_string(kDescriptors) + ") d"});
        benchPostgre::Psql(firm, {"-c", "insert into \"Elements\" (\"ElmID\", \"ElmName\") select 1000000 + i, "
                                        "'مادة رقم ' || i from generate_series(0, " +
                                            rows + ") i"});
        benchPostgre::Psql(firm, {"-c", "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", "
                                        "\"DscdValue\") select 'Materials', 1000000 + i, d, 'قيمة ' || d || '-' || i "
                                        "from generate_series(0, " +
                                            rows + ") i, generate_series(1, " + std::to_string(kDescriptors) +
                                            ") d"});
        benchPostgre::Psql(firm, {"-c", "vacuum (analyze)"});

        std::unique_ptr<TkvcPGConnection> connection = Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        gTransaction = transaction.get();
        {
            auto report = rtl::New<TrepBenchMaterials>();
            report->Prepare();
            auto* row = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows())->Add();
            report->Groups()->FindLayout("ElmName")->CreateDesignCell(row, true);
            for (int d = 1; d <= kDescriptors; ++d)
                report->Groups()->FindLayout(vqeClasses::DscField(d, "Materials", false))->CreateDesignCell(row, true);
            report->Profiler()->SaveReport();
        }
        gTransaction = nullptr;

        // The statement the report runs, read from a run of it.
        transaction = connection->CreateTransaction();
        gTransaction = transaction.get();
        auto report = rtl::New<TrepBenchMaterials>();
        report->Prepare();
        report->Generate();
        gTransaction = nullptr;
        std::string sql = report->LastSQL;
        for (size_t at = sql.find("?DscdGuid"); at != std::string::npos; at = sql.find("?DscdGuid", at))
            sql.replace(at, 9, "'Materials'");
        return sql;
    }();
    return peerSQL;
}

void BM_ReportDescriptors(benchmark::State& State) {
    Fill();
    for (auto _ : State) {
        std::unique_ptr<TkvcPGConnection> connection = Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        gTransaction = transaction.get();
        auto report = rtl::New<TrepBenchMaterials>();
        report->Prepare();
        report->Generate();
        Integer rows = 0;
        for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
            if (row->Section() == report->Detail()) ++rows;
        gTransaction = nullptr;
        if (rows != kRows) State.SkipWithError("not every row was made");
        benchmark::DoNotOptimize(report->Items()->First());
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_PsqlDescriptors(benchmark::State& State) {
    const std::string& sql = Fill();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_ReportDescriptors)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlDescriptors)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqeReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_ReportDescriptors/iterations:3/real_time",
                                       "BM_PsqlDescriptors/iterations:3/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
