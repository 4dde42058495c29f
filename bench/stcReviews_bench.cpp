// Links: stockwell orderly
// The bill and order review reports (TrepBilReviews, TrepOrdReviews), each
// over a day of 1,000 documents, in a firm of 50,000 sale bills and 50,000
// sale requests (100,000 journals) with 200,000 attachments on those journals
// (0 to 4 each), run by the report engine to the end of its detail section
// (the documents, their attachment counts, payments and line totals), beside
// psql running the report's own statement into /dev/null in the same run.
// Before timing, each report's document ids and attachment counts are
// compared with psql's and with the attachments table; the ratio at the end
// is psql's time over the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcReviews_bench.sh starts a cluster and runs this.

#include "modules/orders/reports/ordReports.h"
#include "modules/stock/reports/stcReportsReviews.h"

#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "bench/benchOrders.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 50000; // of each kind
constexpr int kReviewed = 1000;   // a day's documents of each kind
constexpr const char* kDay = "21-01-2024";
constexpr const char* kDatabase = "kv_bench_reviews";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";

// Day d (from 0) of 2024 holds the documents d * 1000 + 1 to (d + 1) * 1000.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        const std::string documents = std::to_string(kDocuments);
        benchStock::InsertSaleBasics(firm);
        benchStock::InsertBillReportBasics(run);
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\", "
            "\"JurElmDebit\", \"JurElmCredit\") select 7000000000 + b, 32, 5000000000 + b, date '2024-01-01' + (b - "
            "1) / 1000, b, 100 + b % 900, case b % 3 when 0 then 100 + b % 900 else 0 end from generate_series(1, " +
            documents + ") b");
        run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", "
            "\"BilJournal\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", "
            "\"BilCredit\", \"BilCurDebit\", \"BilCurCredit\", \"BilDiscount\", \"BilNote\", \"BilCreateDate\") select "
            "5000000000 + b, 32, 7000000000 + b, date '2024-01-01' + (b - 1) / 1000, 1001 + b % 500, 101, 1, 1, 0, "
            "100 + b % 900, 0, 100 + b % 900, 0, 'فاتورة رقم ' || b, timestamp '2024-01-01' + b * interval '5 "
            "minutes' from generate_series(1, " +
            documents + ") b");
        benchOrders::InsertMaterials(firm);
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        run(benchOrders::KindRow(41, "طلب مبيعات", "ordSaleRequest", *request));
        benchOrders::TRequestsShape shape;
        shape.JournalBase = "8000000000";
        shape.Account = "1001 + o % 500";
        shape.Date = "date '2024-01-01' + (o - 1) / 1000";
        benchOrders::InsertRequests(firm, kDocuments, 2, shape);
        // Journal j holds j % 5 attachments: 200,000 over the 100,000 journals.
        run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") select 'Journals', j, 'مرفق ' || "
            "n || '.pdf' from (select 7000000000 + b j from generate_series(1, " +
            documents + ") b union all select 8000000000 + o from generate_series(1, " + documents +
            ") o) journals cross join generate_series(1, 4) n where n <= j % 5");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(benchOrders::LogIn(kDatabase, kAdmin, kPassword));
    }();
    return session;
}

// The review of the day's documents: a from and a to date filter of that day.
std::shared_ptr<IMiscParams> DayParams() {
    TvqlFilterDataList filters;
    for (const char* kind : {"TSQLFromDateFilter", "TSQLToDateFilter"}) {
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(kind);
        if (filter == nullptr) throw std::runtime_error(std::string("no filter kind ") + kind);
        filter->SetText(kDay);
        filters.Add(std::move(filter));
    }
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Filters")->SetAsString(filters.GetAsString());
    return params;
}

struct TBills {
    using TReport = TrepBilReviews;
    static constexpr const char* ID = "BilID";
    static constexpr const char* Journal = "BilJournal";
    static std::vector<const char*> Layouts() { return {"BilID", "BilDate", "AccName", "AttCount", "BtmTax"}; }
};
struct TOrders {
    using TReport = TrepOrdReviews;
    static constexpr const char* ID = "OrdID";
    static constexpr const char* Journal = "OrdJournal";
    static std::vector<const char*> Layouts() { return {"OrdID", "OrdDate", "AccName", "AttCount", "OdnfQnt"}; }
};

template <class TKind> std::unique_ptr<typename TKind::TReport> NewReport() {
    (void)Session();
    auto report = rtl::New<typename TKind::TReport>(DayParams());
    report->Prepare();
    return report;
}

// The report's statement with its bound values written in.
template <class TKind> std::string ReportSQL() {
    return benchStock::LiteralSQL(NewReport<TKind>()->MakeGather());
}

// The report's rows; each row's id and attachment count as "id:count" when vRows is given.
template <class TKind> Int64 Report(std::vector<std::string>* vRows) {
    std::unique_ptr<typename TKind::TReport> report = NewReport<TKind>();
    std::vector<std::string> ids;
    const Int64 count = benchReport::GenerateDetail(*report, TKind::Layouts(), TKind::ID, vRows != nullptr ? &ids : nullptr);
    if (vRows != nullptr) {
        size_t i = 0;
        for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
            if (row->Section() == report->Detail())
                vRows->push_back(ids[i++] + ":" + static_cast<TpmrRow*>(row)->FindCell("AttCount")->AsString());
    }
    return count;
}

// The rows agree with psql's and with the attachments table; their number.
template <class TKind> Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report<TKind>(&ours);
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(
            firm, "select concat(\"" + std::string(TKind::ID) + "\", ':', coalesce(\"AttCount\", 0)) from (" +
                      ReportSQL<TKind>() + ") p");
        const std::vector<std::string> table = benchPostgre::PsqlLines(
            firm, "select concat(\"" + std::string(TKind::ID) + "\", ':', (select count(*) from \"Attachments\" where "
                  "\"AttGuid\" = 'Journals' and \"AttRefID\" = \"" + TKind::Journal + "\")) from (" +
                      ReportSQL<TKind>() + ") p");
        if (count != kReviewed) throw std::runtime_error("the review has " + std::to_string(count) + " rows");
        if (ours != peer) throw std::runtime_error("the review and psql differ");
        if (ours != table) throw std::runtime_error("the review's attachment counts differ from the table's");
        std::printf("%s and psql agree on %lld rows and their attachments\n", TKind::ID, static_cast<long long>(count));
        return count;
    }();
    return rows;
}

template <class TKind> void BM_Review(benchmark::State& State) {
    const Int64 expected = Compared<TKind>();
    for (auto _ : State)
        if (Report<TKind>(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

template <class TKind> void BM_PsqlReview(benchmark::State& State) {
    const Int64 expected = Compared<TKind>();
    const std::string sql = ReportSQL<TKind>();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK_TEMPLATE(BM_Review, TBills)->Name("BM_BilReviews")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_TEMPLATE(BM_PsqlReview, TBills)
    ->Name("BM_PsqlBilReviews")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_TEMPLATE(BM_Review, TOrders)->Name("BM_OrdReviews")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_TEMPLATE(BM_PsqlReview, TOrders)
    ->Name("BM_PsqlOrdReviews")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcReviews_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_BilReviews/iterations:5/real_time", "BM_PsqlBilReviews/iterations:5/real_time"},
         {"BM_OrdReviews/iterations:5/real_time", "BM_PsqlOrdReviews/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
