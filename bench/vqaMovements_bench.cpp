// Links: ledgerwise
// The item movement report by account and month over 1,000,000 voucher lines
// of a firm database made from the schema projects (core, documents, agenda
// and accounting), in one run, two ways:
//   - through the accounting library: TrepItmMovement on the administrator's
//     session with the account cells in its header and the month cell in its
//     detail, so that its filter set groups by account and month; every
//     account's totals filled, the grouped query run, and one header row per
//     account and one result row per month made with the debit, credit,
//     balance, block total and report total cells;
//   - psql running the same grouped select (by account and month, the sums,
//     chosen sums, first and last dates and count), its rows discarded.
// 500,000 vouchers over 2025 and 2026, each with a line on one of 50
// accounts and one on another, 64-bit voucher and journal ids, Arabic notes.
// Before timing, the group count and the debit total of both sides are
// compared; the ratio at the end is psql's time over the library's (above 1:
// the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaMovements_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/reports/vqaReportsMovements.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_movements";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kVouchers = 500000;
constexpr int kLines = 2 * kVouchers;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunKind\", \"MunData\") values (30, "
            "'سند قيد', 0, 2, '{\"Options\": {}}')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب الحركة رقم ' || a, '2' || a, false, 0 from generate_series(100, 149) a");
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 730), 'سند رقم ' || v, "
            "v from generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        // Line 1 debits one account, line 2 credits the next one.
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmIsAuto\") select v.\"VouID\", n, 30, 100 + ((v.\"VouID\" + n) % 50)::integer, "
            "v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد حركة', false from \"Vouchers\" v cross "
            "join generate_series(1, 2) n cross join lateral (select case when n = 1 then 10 + v.\"VouID\" % 97 else "
            "0 end d, case when n = 2 then 10 + v.\"VouID\" % 97 else 0 end c) a");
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

// The report's grouped select by account and month, written out.
const std::string kPeerSQL =
    "select \"ItmAccount\" \"ItmAccount\", fnSeasonOF(2, \"ItmDate\") \"ItmDate\", sum(\"ItmDebit\") \"ItmDebit\", "
    "sum(\"ItmCredit\") \"ItmCredit\", sum(\"ItmCurDebit\") \"ItmCurDebit\", sum(\"ItmCurCredit\") \"ItmCurCredit\", "
    "sum(case when \"ItmDate\" > '9999-12-31' then \"ItmDebit\" else 0 end) \"ItmChosenDebit\", "
    "sum(case when \"ItmDate\" > '9999-12-31' then \"ItmCredit\" else 0 end) \"ItmChosenCredit\", "
    "min(\"ItmDate\") \"ItmMinDate\", min(case when \"ItmDebit\"<>0 then \"ItmDate\" else null end) "
    "\"ItmMinDebitDate\", min(case when \"ItmCredit\"<>0 then \"ItmDate\" else null end) \"ItmMinCreditDate\", "
    "Max(\"ItmDate\") \"ItmMaxDate\", Max(case when \"ItmDebit\"<>0 then \"ItmDate\" else null end) "
    "\"ItmMaxDebitDate\", Max(case when \"ItmCredit\"<>0 then \"ItmDate\" else null end) \"ItmMaxCreditDate\", "
    "count(*) \"ItmCount\"\n"
    "from \"VouItems\"\n"
    "left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"\n"
    "left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\"\n"
    "group by 1,2\n"
    "order by 1,2";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The report by account and month, generated; the caller owns it.
std::unique_ptr<TrepItmMovement> Movements() {
    (void)Session();
    auto report = rtl::New<TrepItmMovement>(
        prmClasses::MakeParams({"Period", "ShowZero", "ShowDebit", "ShowCredit"},
                               {TValue::From(Integer(2)), TValue::From(true), TValue::From(true), TValue::From(true)}));
    report->Prepare();
    const auto show = [&](TpmrSection* vSection, std::initializer_list<const char*> vNames) {
        TkvrDesignRow* row = static_cast<TpmrDesignRows*>(vSection->DesignRows())->Add();
        for (const char* name : vNames)
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    };
    show(report->HeaderDetail(), {"AccCode", "AccName"});
    show(report->Detail(), {"cmfDate", "Debit", "Credit", "Balance", "DetailTotal", "Total"});
    report->Generate();
    return report;
}

// "<groups>|<debit total>" of the library's report.
std::string LibraryTotals() {
    std::unique_ptr<TrepItmMovement> report = Movements();
    Integer count = 0;
    Currency debit;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ++count;
        debit += row->FindCell("Debit")->AsCurrency();
    }
    return std::to_string(count) + "|" + BenchMoney(debit);
}

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       "select count(*) || '|' || sum(\"ItmDebit\")::numeric(19,4) from (" + kPeerSQL +
                                           ") p");
}

void Compared() {
    static const bool compared = [] {
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer)
            throw std::runtime_error("the library and psql give other movements: " + ours + " and " + peer);
        std::printf("the library and psql give the same groups and debit total (%s) over %d lines\n", ours.c_str(),
                    kLines);
        return true;
    }();
    (void)compared;
}

void BM_ItemMovementsByAccountAndMonth(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepItmMovement> report = Movements();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlGroupedSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_ItemMovementsByAccountAndMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlGroupedSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaMovements_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_ItemMovementsByAccountAndMonth/iterations:5/real_time", "BM_PsqlGroupedSelect/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
