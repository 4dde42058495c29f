// Links: ledgerwise
// The statement report by period (TrepDateSheets) of the default balance
// sheet over twelve monthly periods of 1,000,000 voucher lines (500,000
// two-line vouchers over 2025, a chart of 1,000 accounts under 10 books,
// 64-bit voucher and journal ids, Arabic names), in one run, two ways:
//   - through the accounting library: the report generated on the
//     administrator's session with its header row per month and its lines
//     side by side (the statement computed once per period);
//   - psql running a hand-written grouped statement: each account's balance
//     at the end of each month, rolled up to its top book and shown with the
//     sign of its top, one row per month, top and account.
// Before timing, the assets and liabilities of every period are compared
// on both sides; the ratio at the end is psql's time over the library's
// (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/vqaSheetReports_bench.sh starts a cluster and runs this.

#include "modules/accounting/statements/vqaSheetReports.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_sheets";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kVouchers = 500000; // two lines each
constexpr int kPeriods = 12;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select "
            "2000 + b, 'مجموعة حسابات رقم ' || b, 'B' || lpad(b::text, 2, '0'), true, 0 from generate_series(1, 10) b");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select "
            "3000 + b * 100 + n, 'حساب الميزانية ' || b || '/' || n, 'B' || lpad(b::text, 2, '0') || lpad(n::text, 3, "
            "'0'), false, 2000 + b from generate_series(1, 10) b cross join generate_series(0, 99) n");
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7100000000 + v, 30, 9100000000 + v, date '2025-01-01' + (v % 365), v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9100000000 + v, 7100000000 + v, 30, date '2025-01-01' + (v % 365), 'قيد ميزانية ' || "
            "v, v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 3100 + (v.\"VouID\" % 5) * "
            "100 + (v.\"VouID\" % 97) else 3600 + (v.\"VouID\" % 5) * 100 + (v.\"VouID\" % 89) end, v.\"VouJournal\", "
            "v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد', false from \"Vouchers\" v cross join generate_series(1, "
            "2) n cross join lateral (select case when n = 1 then 5 + v.\"VouID\" % 1000 / 8.0 else 0 end d, case "
            "when n = 2 then 5 + v.\"VouID\" % 1000 / 8.0 else 0 end c) a");
        run("insert into \"AccSheets\" (\"AcshName\", \"AcshNote\", \"AcshData\") values ('الميزانية', '', '')");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

Integer SheetID() {
    static const Integer id = [] {
        (void)Session();
        vqaSheetClasses::RegisterSheetItems();
        // The stored design is the default balance sheet.
        std::unique_ptr<TSheetItem> budget = TSheetsEngine::CreateSheetBudget();
        const std::string id = benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                                           "select max(\"AcshID\") from \"AccSheets\"");
        budget->SetID(std::stoll(id));
        SheetsEngine().PostSheet(budget.get());
        return static_cast<Integer>(std::stoll(id));
    }();
    return id;
}

// The report by month over 2025, generated; the caller owns it.
std::unique_ptr<TrepDateSheets> Statement() {
    const Integer id = SheetID();
    auto params = prmClasses::MakeParams();
    params->GetParam("Sheet")->SetAsInteger(id);
    params->GetParam("Period")->SetAsInteger(2);
    params->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2025, 1, 1));
    params->GetParam("ToDate")->SetAsDateTime(rtl::EncodeDate(2025, 12, 31));
    auto report = rtl::New<TrepDateSheets>(params);
    report->Prepare();
    const auto show = [&](const char* vSection, std::initializer_list<const char*> vNames) {
        auto* rows =
            static_cast<TpmrDesignRows*>(dynamic_cast<TpmrSection*>(report->Sections()->Find(vSection))->DesignRows());
        TkvrDesignRow* row = rows->Add();
        for (const char* name : vNames)
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    };
    show("HeaderDetail", {"FromDate", "ToDate"});
    show("Detail", {"SheetName", "SheetValue"});
    report->Generate();
    return report;
}

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// "<header rows>" then "|<assets>|<liabilities>" of every period: the first line of each column.
std::string LibraryTotals() {
    std::unique_ptr<TrepDateSheets> report = Statement();
    Integer headers = 0;
    std::string periods;
    bool first = false;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr) continue;
        if (row->Section()->Name() == "HeaderDetail") {
            ++headers;
            first = true;
            continue;
        }
        if (row->Section()->Name() != "Detail" || !first) continue;
        first = false;
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            if (cell->Layout() != nullptr && cell->Layout()->Name() == "SheetValue") {
                periods += '|';
                periods += BenchMoney(cell->AsCurrency());
            }
    }
    return std::to_string(headers) + periods;
}

// Each account's balance at each month's end, with its top book.
const std::string kPeerCTE =
    "with recursive tree (id, top) as (select \"ElmID\", \"ElmID\" from \"Accounts\" where coalesce(\"ElmParent\", "
    "0) = 0 union all select a.\"ElmID\", t.top from \"Accounts\" a inner join tree t on a.\"ElmParent\" = t.id),\n"
    "months as (select m, (date '2025-01-01' + (m + 1) * interval '1 month' - interval '1 day')::date e from "
    "generate_series(0, 11) m),\n"
    "mon as (select \"ItmAccount\" acc, date_trunc('month', \"ItmDate\")::date d, sum(\"ItmDebit\") - "
    "sum(\"ItmCredit\") b from \"VouItems\" group by 1, 2),\n"
    "bal as (select m.m, mon.acc, sum(mon.b) b from months m inner join mon on mon.d <= m.e group by 1, 2),\n"
    "leaf as (select bal.m, t.id, t.top, a.\"ElmCode\" code, a.\"ElmName\" name, bal.b from bal inner join tree t "
    "on t.id = bal.acc inner join \"Accounts\" a on a.\"ElmID\" = t.id where not a.\"ElmIsBook\" and "
    "a.\"AccFinal\" is null),\n"
    "tops as (select m, top, sum(b) v from leaf group by 1, 2)\n";
const std::string kPeerSQL =
    kPeerCTE + "select t.m, case when t.v > 0 then 1 else 2 end side, a.\"ElmCode\", a.\"ElmName\", abs(t.v) from "
               "tops t inner join \"Accounts\" a on a.\"ElmID\" = t.top where t.v <> 0\n"
               "union all select t.m, case when t.v > 0 then 1 else 2 end, l.code, l.name, l.b * sign(t.v) from leaf "
               "l inner join tops t on t.top = l.top and t.m = l.m where t.v <> 0 and l.b <> 0 and l.id <> l.top\n"
               "order by 1, 2, 3";

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(
        benchPostgre::DatabaseInfo(kDatabase),
        kPeerCTE +
            "select count(*) || string_agg('|' || a::numeric(19,4) || '|' || l::numeric(19,4), '' order by m) from "
            "(select m, sum(case when v > 0 then v else 0 end) a, sum(case when v < 0 then -v else 0 end) l from tops "
            "group by m) p");
}

void Compared() {
    static const bool compared = [] {
        // The sheet is stored before the cold runs: only the report is timed.
        (void)SheetID();
        benchCold::FirstRuns(
            "the statement by period", &Session(), [] { benchmark::DoNotOptimize(Statement()->Items()->Count()); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", kPeerSQL});
            });
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer)
            throw std::runtime_error("the report and psql give other statements: " + ours + " and " + peer);
        std::printf("the report and psql give the same %d periods and each one's assets and liabilities (%s)\n",
                    kPeriods, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_DateSheetsReport(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepDateSheets> report = Statement();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * 2 * kVouchers);
}

void BM_PsqlDateSheetsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * 2 * kVouchers);
}

BENCHMARK(BM_DateSheetsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlDateSheetsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaSheetReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_DateSheetsReport/iterations:3/real_time", "BM_PsqlDateSheetsSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
