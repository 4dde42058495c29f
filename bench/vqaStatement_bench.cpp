// Links: ledgerwise
// The statement of account of one account with 100,000 voucher lines over a
// firm database made from the schema projects (core, documents, agenda and
// accounting), in one run, two ways:
//   - through the accounting library: the statement report TrepAccEntire of
//     that account on the administrator's session, its account's balance
//     filled, the lines read in date, journal, voucher and line order and
//     one result row made per line with its voucher, journal, debit, credit
//     and running balance cells;
//   - psql running the same ordered select of the account's lines with the
//     running balance as a window sum, its rows discarded.
// 100,000 vouchers over 2025 and 2026, each with a line of the account
// (debit or credit) and one of another of 50 accounts, 64-bit voucher and
// journal ids, Arabic notes. Before timing, the line count and the final
// running balance of both sides are compared; the ratio at the end is psql's
// time over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaStatement_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/reports/vqaReportsEntire.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchAccountLines.h"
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

constexpr const char* kDatabase = "kv_bench_statement";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kAccount = 11;
constexpr int kLines = 100000;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchAccountLines::Fill(firm, kLines);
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

// The same lines, ordered as the statement orders them, with the running balance.
const std::string kPeerSQL =
    "select \"VouID\", \"VouJournal\", \"ItmDebit\", \"ItmCredit\", sum(\"ItmDebit\" - \"ItmCredit\") over (order by "
    "\"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\") \"Balance\"\n"
    "from \"VouItems\"\n"
    "inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\"\n"
    "inner join \"Journals\" on \"JurID\" = \"VouJournal\"\n"
    "where \"ItmAccount\" = " +
    std::to_string(kAccount) +
    "\n"
    "order by \"ItmDate\", \"JurID\", \"ItmMaster\", \"ItmNumber\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The statement of the account, generated; the caller owns it.
std::unique_ptr<TrepAccEntire> Statement() {
    (void)Session();
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(kAccount)}));
    report->Prepare();
    auto* rows = static_cast<TpmrDesignRows*>(report->ItmSection()->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : {"VouID", "VouJournal", "ItmDebit", "ItmCredit", "Balance"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report;
}

// "<lines>|<last running balance>" of the library's statement.
std::string LibraryTotals() {
    std::unique_ptr<TrepAccEntire> report = Statement();
    Integer count = 0;
    std::string last;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "ItmDetails") continue;
        ++count;
        last = BenchMoney(row->FindCell("Balance")->AsCurrency());
    }
    return std::to_string(count) + "|" + last;
}

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       "select count(*) || '|' || (array_agg(\"Balance\" order by n desc))[1]::"
                                       "numeric(19,4) from (select row_number() over () n, s.* from (" +
                                           kPeerSQL + ") s) p");
}

void Compared() {
    static const bool compared = [] {
        benchCold::FirstRuns(
            "the statement of an account", &Session(), [] { benchmark::DoNotOptimize(Statement()->Items()->Count()); },
            [] {
                benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-At", "-o", "/dev/null", "-c", kPeerSQL});
            });
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer || ours.rfind(std::to_string(kLines) + "|", 0) != 0)
            throw std::runtime_error("the library and psql give other statements: " + ours + " and " + peer);
        std::printf("the library and psql give the same %d lines and final balance (%s)\n", kLines, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_StatementOfAccount(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepAccEntire> report = Statement();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlRunningBalanceSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_StatementOfAccount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlRunningBalanceSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaStatement_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_StatementOfAccount/iterations:3/real_time", "BM_PsqlRunningBalanceSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
