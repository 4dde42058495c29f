// Links: ledgerwise
// The operation voucher items report (TrepApvuItems) over 1,000,000 lines of
// 100,000 operation vouchers (64-bit ids, 2025 and 2026, 50 accounts, two
// currencies, rates 0, 1 and 3.75, Arabic notes), run by the report engine to
// the end of its detail section on the administrator's session (every row's
// cells made: the voucher id, kind, date, the account's name from the
// accounts cache, the operation's and currency's names, the currency amounts
// and their base values), beside psql running the report's own select into
// /dev/null in the same run. Before timing, the report's line count and the
// sum of its base debits are compared with psql's; the ratio at the end is
// psql's time over the report's (above 1: the report is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/vqaListings_bench.sh starts a cluster and runs this.

#include "modules/accounting/reports/vqaReportsListings.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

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
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_listings";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Int64 kVouchers = 100000;
constexpr Int64 kLines = 1000000;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("delete from \"Currencies\"");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
            "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (40, 'سند عمليات', 0)");
        run("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\") select o, 'عملية رقم ' || o, "
            "false from generate_series(1, 8) o");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب العميل رقم ' || a, '3' || a, false, 0 from generate_series(100, 149) a");
        run("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\", \"ApvuNote\", \"ApvuDoc\", "
            "\"ApvuDebit\", \"ApvuCredit\") select 8000000000 + v, 40, timestamp '2025-01-01' + (v % 730) * interval "
            "'1 day' + (v % 1440) * interval '1 minute', 'عمليات الحساب ' || v, 'ع-' || v, 100, 100 from "
            "generate_series(1, " +
            std::to_string(kVouchers) + ") v");
        run("insert into \"ApvuItems\" (\"AutmMaster\", \"AutmNumber\", \"AutmOperation\", \"AutmAccount\", "
            "\"AutmCur\", \"AutmEqu\", \"AutmCurDebit\", \"AutmCurCredit\", \"AutmNote\", \"AutmDoc\") select "
            "8000000000 + v, n, 1 + (v + n) % 8, 100 + ((v * 10 + n) % 50)::integer, 1 + n % 2, case n % 3 when 0 "
            "then 0 when 1 then 1 else 3.75 end, case when n % 2 = 0 then 10 + (v % 97) + n * 0.125 else 0 end, "
            "case when n % 2 = 1 then 10 + (v % 89) else 0 end, 'بند العملية ' || n, 'د-' || n from "
            "generate_series(1, " +
            std::to_string(kVouchers) + ") v, generate_series(1, " + std::to_string(kLines / kVouchers) + ") n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

std::string ReportSQL() {
    (void)Session();
    auto report = rtl::New<TrepApvuItems>(prmClasses::MakeParams());
    return report->MakeSQL().MakeSelectSQL().str();
}

// The report's rows; vDebits gets the sum of their base debits.
Int64 Report(Currency* vDebits) {
    (void)Session();
    auto report = rtl::New<TrepApvuItems>(prmClasses::MakeParams());
    report->Prepare();
    auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find("Detail"));
    if (section == nullptr) throw std::runtime_error("The operation voucher items report has no detail section");
    auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : {"ApvuID", "ApvuMuniment", "ApvuDate", "AccName", "AutmOperation", "AutmCur", "AutmEqu",
                             "AutmCurDebit", "AutmCurCredit", "AutmDebit", "AutmCredit", "AutmNote"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    Int64 count = 0;
    Currency debits;
    for (TkvrRow* item = report->Items()->First(); item != nullptr; item = item->Next()) {
        if (item->Section() != section) continue;
        ++count;
        if (vDebits != nullptr) debits += static_cast<TpmrRow*>(item)->FindCell("AutmDebit")->AsCurrency();
    }
    if (vDebits != nullptr) *vDebits = debits;
    return count;
}

Int64 Compared() {
    static const Int64 rows = [] {
        Currency debits;
        const Int64 count = Report(&debits);
        const std::string ours =
            std::to_string(count) + "|" + rtl::CurrToStrF(debits, ffFixed, 4, rtl::InvariantFormatSettings());
        const std::string peer = benchPostgre::PsqlFirstLine(
            benchPostgre::DatabaseInfo(kDatabase),
            "select count(*) || '|' || sum(round((\"AutmCurDebit\" * case when \"AutmEqu\" = 0 then 1 else "
            "\"AutmEqu\" end)::numeric, 4))::numeric(19,4) from (" +
                ReportSQL() + ") p");
        if (count != kLines || ours != peer)
            throw std::runtime_error("the report and psql differ: " + ours + " and " + peer);
        std::printf("the operation voucher items report and psql agree on %lld lines and their base debits (%s)\n",
                    static_cast<long long>(count), ours.c_str());
        return count;
    }();
    return rows;
}

void BM_ApvuItemsReport(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlApvuItemsSelect(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_ApvuItemsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlApvuItemsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaListings_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_ApvuItemsReport/iterations:3/real_time", "BM_PsqlApvuItemsSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
