// Links: stockwell
// Two stock reports over firm databases made from the schema projects, each
// beside psql running the same statements into /dev/null in the same run:
//   - the statement of account of one customer whose 100,000 bill lines
//     (50,000 sale bills of two lines) lie among its 100,000 voucher lines:
//     TrepAccEntire with the stock section (TstcAccEntireProvider) printing
//     each bill and its lines between the vouchers; psql runs the voucher
//     lines' ordered select and the stock section's bill-lines statement;
//   - the bill-line movement report (TrepBtmMovement) over 1,000,000 lines
//     (100,000 purchase and sale bills of ten lines, 500 materials, a year of
//     days), grouped by day and material; psql runs the report's statement.
// The sizes are the defaults of KV_BENCH_STC_LINES (the statement's bill and
// voucher lines) and KV_BENCH_STC_MOVES (the movement report's lines).
// Before timing, the row counts of both sides are compared; the ratios at the
// end are psql's time over the library's (above 1: the library is faster).
// Items per second count the lines read.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcMovements_bench.sh starts a cluster and runs this.

#include "modules/stock/reports/stcReportsMovements.h"
#include "modules/stock/reports/stcReportsStatement.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchReport.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kStatementDB = "kv_bench_stock_statement";
constexpr const char* kMovesDB = "kv_bench_stock_moves";
constexpr const char* kAdmin = "manager";
constexpr const char* kPassword = "bench-password";
constexpr Integer kAccount = 501;

// Bill and voucher lines of the statement (even).
Int64 StatementLines() {
    static const Int64 lines = benchPostgre::SizeFromEnvironment("KV_BENCH_STC_LINES", 100000, 10) / 2 * 2;
    return lines;
}

// Lines of the movement report (a multiple of ten).
Int64 MoveLines() {
    static const Int64 lines = benchPostgre::SizeFromEnvironment("KV_BENCH_STC_MOVES", 1000000, 10) / 10 * 10;
    return lines;
}

// Element ids are unique across element kinds, as the firm numbers them.
void Common(const std::string& vFirm) {
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(vFirm, {"-c", vSQL}); };
    run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
        "\"MunCategory\") values (31, 'فاتورة مشتريات', 'BuyBill', false, 0, ''), (32, 'فاتورة مبيعات', "
        "'SaleBill', false, 0, ''), (30, 'سند قيد', '', false, 0, '')");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة النور للتجارة والمقاولات العامة'), "
        "(502, 'مؤسسة الأفق للتوريدات')");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select a, 'حساب مقابل رقم ' || a from "
        "generate_series(100, 149) a");
    run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (901, 'المستودع الرئيسي')");
    run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
        "nothing");
    run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatCostWay\") select 1000 + m, 'مادة رقم ' || m || ' "
        "عبوة ٤٥٠ غرام', 0 from generate_series(1, 500) m");
}

// Bill lines: vBills bills of vPerBill lines from id 5000000001, journals
// from 7100000001, sales of the customer on odd bills, purchases from the
// supplier on even ones (vBothKinds), else all sales of the customer.
void Bills(const std::string& vFirm, Int64 vBills, Int64 vPerBill, bool vBothKinds) {
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(vFirm, {"-c", vSQL}); };
    const std::string bills = std::to_string(vBills);
    const std::string kind = vBothKinds ? "case when b % 2 = 0 then 31 else 32 end" : "32";
    const std::string account = vBothKinds ? "case when b % 2 = 0 then 502 else 501 end" : "501";
    run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") select "
        "7100000000 + b, " +
        kind + ", 5000000000 + b, date '2025-01-01' + (b % 365), b from generate_series(1, " + bills + ") b");
    run("set session_replication_role = replica; insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilJournal\", "
        "\"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilDebit\", \"BilCredit\", "
        "\"BilCurDebit\", \"BilCurCredit\", \"BilDiscount\", \"BilNote\") select 5000000000 + b, " +
        kind + ", 7100000000 + b, date '2025-01-01' + (b % 365), " + account +
        ", 901, 1, 1, 0, 100, 0, 100, 0, 'فاتورة رقم ' || b from generate_series(1, " + bills + ") b");
    run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmQnt\", "
        "\"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmTax\", "
        "\"BtmCurTotal\", \"BtmTotal\") select 5000000000 + b, n, " +
        kind + ", date '2025-01-01' + (b % 365), 901, " + account +
        ", 1001 + (b * 7 + n) % 500, 1, 1 + n, 1, case when " + kind + " = 31 then 1 + n else 0 end, case when " +
        kind + " = 32 then 1 + n else 0 end, 12.5, 1, 1, 0, 12.5 * (1 + n), 12.5 * (1 + n) from generate_series(1, " +
        bills + ") b cross join generate_series(1, " + std::to_string(vPerBill) + ") n");
}

void FillStatement() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kStatementDB, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        Common(firm);
        const std::string vouchers = std::to_string(StatementLines());
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 365), v from generate_series(1, " +
            vouchers + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") select "
            "9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 365), 'سند رقم ' || v from "
            "generate_series(1, " +
            vouchers + ") v");
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 501 else 100 + (v.\"VouID\" % 50)::integer "
            "end, v.\"VouJournal\", v.\"VouDate\", 1, 1, case when n = 1 then 10 else 0 end, case when n = 1 then 0 "
            "else 10 end, case when n = 1 then 10 else 0 end, case when n = 1 then 0 else 10 end, false from "
            "\"Vouchers\" v cross join generate_series(1, 2) n");
        Bills(firm, StatementLines() / 2, 2, false);
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

void FillMoves() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kMovesDB, kAdmin, kPassword);
        Common(firm);
        Bills(firm, MoveLines() / 10, 10, true);
        benchPostgre::Psql(firm, {"-c", "vacuum (analyze)"});
        return true;
    }();
    (void)filled;
}

// The administrator's session of vDatabase, the first of the core's list,
// where reports find it (one firm at a time).
void LogIn(const char* vDatabase) {
    static std::string current;
    if (current == vDatabase) return;
    prmEngines::Core()->Sessions()->Clear();
    // The stock reports read the accounting agent beside the stock agent.
    static const bool agents = [] {
        RegisterAgents<TAccAgent>("TAccAgent");
        return true;
    }();
    (void)agents;
    (void)benchSession::Registered(benchSession::LogInWithAgent<TstcAgent>("TstcAgent", vDatabase, kAdmin, kPassword));
    current = vDatabase;
}

// ---- the statement of account ----------------------------------------------------------------

std::shared_ptr<IMiscParams> StatementParams() {
    return prmClasses::MakeParams({"Account"}, {TValue::From(kAccount)});
}

void DesignRow(TrepAccEntire& vReport, const char* vSection, const std::vector<const char*>& vLayouts) {
    TkvrSection* section = vReport.Sections()->Find(vSection);
    if (section == nullptr) throw std::runtime_error(std::string("no section ") + vSection);
    auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : vLayouts)
        vReport.Groups()->FindLayout(name)->CreateDesignCell(row, true);
}

// The generated statement's voucher rows and bill-line rows.
std::pair<Int64, Int64> Statement() {
    FillStatement();
    LogIn(kStatementDB);
    auto report = rtl::New<TrepAccEntire>(StatementParams());
    report->Prepare();
    DesignRow(*report, "ItmDetails", {"VouID", "ItmDebit", "ItmCredit", "Balance"});
    DesignRow(*report, "TstcAccEntireProvider", {"BilID", "BilDate", "BilTotal", "BilRemain"});
    DesignRow(*report, "TstcAccEntireProviderBTM", {"MatName", "BtmQnt", "BtmPrice", "BtmTotal"});
    report->Generate();
    Int64 vouchers = 0;
    Int64 lines = 0;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr) continue;
        if (row->Section()->Name() == "ItmDetails") ++vouchers;
        if (row->Section()->Name() == "TstcAccEntireProviderBTM") ++lines;
    }
    return {vouchers, lines};
}

const std::string kVoucherSQL = "select \"VouID\", \"VouJournal\", \"ItmDebit\", \"ItmCredit\", sum(\"ItmDebit\" - "
                                "\"ItmCredit\") over (order by \"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\") "
                                "\"Balance\" from \"VouItems\" inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\" "
                                "inner join \"Journals\" on \"JurID\" = \"VouJournal\" where \"ItmAccount\" = 501 "
                                "order by \"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\"";

// The stock section's statement with the account in place of its parameter.
std::string BillLinesSQL() {
    FillStatement();
    LogIn(kStatementDB);
    auto report = rtl::New<TrepAccEntire>(StatementParams());
    TstcAccEntireProvider provider(report.get());
    const TvqaGather gather = provider.MakeSQL();
    std::string sql = benchStock::LiteralSQL(gather);
    // The account the provider binds per statement.
    const std::string account = "?BtmAccount";
    const size_t at = sql.find(account);
    if (at == std::string::npos) throw std::runtime_error("the bill lines' statement has no " + account);
    sql.replace(at, account.size(), std::to_string(kAccount));
    return sql;
}

void ComparedStatement() {
    static const bool compared = [] {
        const auto [vouchers, lines] = Statement();
        const std::string db = benchPostgre::DatabaseInfo(kStatementDB);
        const std::string peerLines =
            benchPostgre::PsqlFirstLine(db, "select count(*) from (" + BillLinesSQL() + ") p");
        const std::string peerVouchers =
            benchPostgre::PsqlFirstLine(db, "select count(*) from (" + kVoucherSQL + ") p");
        if (std::to_string(lines) != peerLines || std::to_string(vouchers) != peerVouchers || lines != StatementLines())
            throw std::runtime_error("the statement and psql differ: " + std::to_string(vouchers) + "/" +
                                     std::to_string(lines) + " and " + peerVouchers + "/" + peerLines);
        std::printf("the statement and psql agree on %lld voucher and %lld bill lines\n",
                    static_cast<long long>(vouchers), static_cast<long long>(lines));
        return true;
    }();
    (void)compared;
}

void BM_StatementWithBills(benchmark::State& State) {
    ComparedStatement();
    for (auto _ : State)
        benchmark::DoNotOptimize(Statement());
    State.SetItemsProcessed(State.iterations() * StatementLines() * 2);
}

void BM_PsqlStatementWithBills(benchmark::State& State) {
    ComparedStatement();
    const std::string db = benchPostgre::DatabaseInfo(kStatementDB);
    const std::string sql = BillLinesSQL();
    for (auto _ : State) {
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", kVoucherSQL});
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", sql});
    }
    State.SetItemsProcessed(State.iterations() * StatementLines() * 2);
}

// ---- the movement report ---------------------------------------------------------------------

const char* const kMoveLayouts[] = {"cmfDate", "MatName", "Debit", "Credit", "Total", "Count"};

Int64 Moves() {
    FillMoves();
    LogIn(kMovesDB);
    auto report = rtl::New<TrepBtmMovement>(prmClasses::MakeParams());
    report->Prepare();
    return benchReport::GenerateDetail(*report, {std::begin(kMoveLayouts), std::end(kMoveLayouts)}, "Count", nullptr);
}

std::string MovesSQL() {
    FillMoves();
    LogIn(kMovesDB);
    auto report = rtl::New<TrepBtmMovement>(prmClasses::MakeParams());
    report->Prepare();
    auto* rows = static_cast<TpmrDesignRows*>(report->Detail()->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : kMoveLayouts)
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report->MakeSQL().MakeSelectSQL().str();
}

Int64 ComparedMoves() {
    static const Int64 rows = [] {
        const Int64 count = Moves();
        const std::string db = benchPostgre::DatabaseInfo(kMovesDB);
        const std::string peer = benchPostgre::PsqlFirstLine(db, "select count(*) from (" + MovesSQL() + ") p");
        const std::string lines = benchPostgre::PsqlFirstLine(db, "select sum(\"Count\") from (" + MovesSQL() + ") p");
        const std::string stored = benchPostgre::PsqlFirstLine(db, "select count(*) from \"BilItems\"");
        if (std::to_string(count) != peer || lines != stored)
            throw std::runtime_error("the movement report and psql differ: " + std::to_string(count) + " and " + peer +
                                     " rows over " + lines + " of " + stored + " lines");
        std::printf("the movement report and psql agree on %lld rows over %lld lines\n", static_cast<long long>(count),
                    static_cast<long long>(MoveLines()));
        return count;
    }();
    return rows;
}

void BM_Movements(benchmark::State& State) {
    const Int64 expected = ComparedMoves();
    for (auto _ : State)
        if (Moves() != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * MoveLines());
}

void BM_PsqlMovements(benchmark::State& State) {
    (void)ComparedMoves();
    const std::string db = benchPostgre::DatabaseInfo(kMovesDB);
    const std::string sql = MovesSQL();
    for (auto _ : State)
        benchPostgre::Psql(db, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * MoveLines());
}

BENCHMARK(BM_StatementWithBills)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlStatementWithBills)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Movements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlMovements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcMovements_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_StatementWithBills/iterations:3/real_time", "BM_PsqlStatementWithBills/iterations:3/real_time"},
         {"BM_Movements/iterations:3/real_time", "BM_PsqlMovements/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
