// Links: orderly
// The statement of account of one account with 10,000 voucher lines and
// 2,000 lines of its sale requests (200 requests of 10 lines over the same
// two years), through the statement report TrepAccEntire with the orders'
// section (TordAccEntireProvider) among its voucher lines, beside psql
// running the same two selects, the account's voucher lines in the
// statement's order and the orders section's own statement, into /dev/null
// in the same run. Before timing, both sides' counts of voucher and order
// lines are compared; the ratio at the end is psql's time over the
// report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/ordStatement_bench.sh starts a cluster and runs this.

#include "modules/orders/reports/ordReports.h"

#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchOrders.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_order_statement";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kAccount = 11;
constexpr int kVouchers = 10000;
constexpr int kOrders = 200;
constexpr int kLines = 10;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}')");
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        run(benchOrders::KindRow(41, "طلب مبيعات", "ordSaleRequest", *request));
        benchStock::InsertSaleBasics(firm);
        benchOrders::InsertMaterials(firm);
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(1, 'العملاء', '1', true, 0), (11, 'شركة النور للتجارة والمقاولات العامة', '11', false, 1)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب مقابل رقم ' || a, '2' || a, false, 0 from generate_series(100, 149) a");
        // The vouchers: line 1 on the account, line 2 on one of 50 others, over 2025 and 2026.
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 730), 'سند رقم ' || v, "
            "v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 11 else 100 + (v.\"VouID\" % "
            "50)::integer end, v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد تسوية', false from "
            "\"Vouchers\" v cross join generate_series(1, 2) n cross join lateral (select case when n = 1 then 10 + "
            "v.\"VouID\" % 97 else 0 end d, case when n = 1 then 0 else 10 + v.\"VouID\" % 97 end c) a");
        // The account's sale requests, in journals after the vouchers', over 2025 and 2026.
        benchOrders::InsertRequests(firm, kOrders, kLines,
                                    {.JournalBase = "8000000000",
                                     .Account = "11",
                                     .Date = "date '2025-01-01' + (o * 3 % 730)",
                                     .CreatedFrom = "timestamp '2025-01-01'",
                                     .JournalTotals = false});
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(benchOrders::LogIn(kDatabase, kAdmin, kPassword));
    }();
    return session;
}

// The statement of the account with its voucher lines and its orders' lines, generated.
std::unique_ptr<TrepAccEntire> Statement() {
    (void)Session();
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(kAccount)}));
    report->Prepare();
    const auto show = [&](TkvrSection* vSection, std::initializer_list<const char*> vLayouts) {
        TkvrDesignRow* row = static_cast<TpmrDesignRows*>(vSection->DesignRows())->Add();
        for (const char* name : vLayouts)
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    };
    show(report->ItmSection(), {"VouID", "ItmDebit", "ItmCredit", "Balance"});
    show(report->Sections()->Find("TordAccEntireProvider"),
         {"JurMunNumber", "OrdDate", "MatName", "OtmQnt", "OtmPrice", "OtmTotal", "OtmRemain"});
    report->Generate();
    return report;
}

// "<voucher lines>|<order lines>" of the statement.
std::string LibraryCounts() {
    std::unique_ptr<TrepAccEntire> report = Statement();
    Integer vouchers = 0, orders = 0;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr) continue;
        if (row->Section()->Name() == "ItmDetails") ++vouchers;
        if (row->Section()->Name() == "TordAccEntireProvider") ++orders;
    }
    return std::to_string(vouchers) + "|" + std::to_string(orders);
}

// The voucher lines as the statement orders them.
const std::string kVouchersSQL =
    "select \"VouID\", \"VouJournal\", \"ItmDate\", \"ItmDebit\", \"ItmCredit\", sum(\"ItmDebit\" - \"ItmCredit\") "
    "over (order by \"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\") \"Balance\"\n"
    "from \"VouItems\"\n"
    "inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\"\n"
    "inner join \"Journals\" on \"JurID\" = \"VouJournal\"\n"
    "where \"ItmAccount\" = " +
    std::to_string(kAccount) + "\norder by \"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\"";

// The orders section's own statement for the account, its values written in.
std::string OrdersSQL() {
    static const std::string sql = [] {
        std::unique_ptr<TrepAccEntire> report = Statement();
        auto* provider = report->Providers()->Find<TordAccEntireProvider>();
        if (provider == nullptr) throw std::runtime_error("the statement has no orders section");
        const TvqaGather gather = provider->MakeSQL();
        std::string text = gather.MakeSelectSQL().str();
        const auto put = [&](const std::string& vName, const std::string& vValue) {
            const std::string key = "?" + vName;
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + vValue.size()))
                text.replace(at, key.size(), vValue);
        };
        // The longest names first, so that no name is taken for the head of a longer one.
        std::vector<std::pair<std::string, std::string>> binds = gather.Binds();
        std::sort(binds.begin(), binds.end(),
                  [](const auto& vA, const auto& vB) { return vA.first.size() > vB.first.size(); });
        for (const auto& [name, value] : binds)
            put(name, prmSQL::SQLStr(value).str());
        put("OrdAccount", std::to_string(kAccount));
        return text;
    }();
    return sql;
}

void Compared() {
    static const bool compared = [] {
        const std::string ours = LibraryCounts();
        const std::string db = benchPostgre::DatabaseInfo(kDatabase);
        const std::string peer = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + kVouchersSQL + ") v") +
                                 "|" + benchPostgre::PsqlFirstLine(db, "select count(*) from (" + OrdersSQL() + ") o");
        const std::string expected = std::to_string(kVouchers) + "|" + std::to_string(kOrders * kLines);
        if (ours != peer || ours != expected)
            throw std::runtime_error("the statement and psql differ: " + ours + " and " + peer);
        std::printf("the statement and psql agree on %d voucher lines and %d order lines\n", kVouchers,
                    kOrders * kLines);
        return true;
    }();
    (void)compared;
}

void BM_OrdStatement(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepAccEntire> report = Statement();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * (kVouchers + kOrders * kLines));
}

void BM_PsqlOrdStatement(benchmark::State& State) {
    Compared();
    const std::string db = benchPostgre::DatabaseInfo(kDatabase);
    const std::string orders = OrdersSQL();
    for (auto _ : State)
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", kVouchersSQL, "-c", orders});
    State.SetItemsProcessed(State.iterations() * (kVouchers + kOrders * kLines));
}

BENCHMARK(BM_OrdStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlOrdStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordStatement_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_OrdStatement/iterations:1/real_time", "BM_PsqlOrdStatement/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
