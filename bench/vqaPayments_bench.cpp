// Links: ledgerwise
// The payments report over 100,000 payments of a firm database made from the
// schema projects (core, documents, agenda and accounting), in one run, two
// ways:
//   - through the accounting library: the payments report TrepPayments on
//     the administrator's session, one result row per payment with its id,
//     account, debit, credit, commission, income and running total cells;
//   - psql running the same select (payments with their journal, session and
//     voucher joined, in id order), its rows discarded.
// 100,000 payments over 2025 and 2026 on 50 accounts, 64-bit ids, commission
// and cut rates, half of them with a voucher, Arabic notes. Before timing,
// the row count and the final running total of both sides are compared; the
// ratio at the end is psql's time over the library's (above 1: the library
// is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaPayments_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/vqaReportsPayments.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_payments";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kPayments = 100000;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        {
            std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(kDatabase);
            std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, kAdmin, kPassword);
        }
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
            "(31, 'سند قبض', 0, 'DebitPayments'), (32, 'سند صرف', 0, 'CreditPayments')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب العميل رقم ' || a, '2' || a, false, 0 from generate_series(100, 150) a");
        run("insert into \"Payments\" (\"PayID\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayDate\", "
            "\"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", \"PayCommissionRate\", "
            "\"PayCutRate\", \"PayDoc\", \"PayNote\") select 6000000000 + v, 31 + v % 2, 100 + (v % 50)::integer, 150, "
            "date '2025-01-01' + (v % 730), 1, 1, 10 + v % 97, case when v % 2 = 0 then 10 + v % 97 else 0 end, "
            "case when v % 2 = 1 then 10 + v % 97 else 0 end, v % 5, v % 3, 'إيصال ' || v, 'دفعة العميل' "
            "from generate_series(1, " + std::to_string(kPayments) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouRefID\") "
            "select 9000000000 + v, 31 + v % 2, date '2025-01-01' + (v % 730), v % 4 = 0, 6000000000 + v from "
            "generate_series(2, " + std::to_string(kPayments) + ", 2) v");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession* session = [] {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        std::unique_ptr<TvqeSession> made = benchSession::LogIn(kDatabase, kAdmin, kPassword);
        if (vqaClasses::AccAgent() == nullptr) throw std::runtime_error("The accounting agent is not open");
        TvqeSession* kept = made.get();
        prmEngines::Core()->Sessions()->Add(std::move(made));
        return kept;
    }();
    return *session;
}

// The report's select, as one hand-written statement.
const std::string kPeerSQL =
    "select \"SesUser\", \"JurMuniment\", \"JurMunNumber\", \"Payments\".*, \"VouIsHold\" from \"Payments\"\n"
    "left join \"Journals\" on \"JurID\" = \"PayJournal\"\n"
    "left join \"Sessions\" on \"SesID\" = \"PaySession\"\n"
    "left join \"Vouchers\" on \"VouMuniment\" = \"PayMuniment\" and \"VouRefID\" = \"PayID\"\n"
    "inner join \"Accounts\" on \"ElmID\" = \"PayAccount\"\n"
    "order by \"PayID\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The payments report, generated; the caller owns it.
std::unique_ptr<TrepPayments> Report() {
    (void)Session();
    auto report = rtl::New<TrepPayments>(prmClasses::MakeParams(std::vector<std::string>{}, std::vector<TValue>{}));
    report->Prepare();
    auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find("Detail"));
    if (section == nullptr) throw std::runtime_error("The payments report has no detail section");
    auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name : {"PayID", "PayAccount", "PayDebit", "PayCredit", "PayCommissionValue", "PayIncomeValue",
                             "PayTotal"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report;
}

// "<rows>|<last running total>" of the library's report.
std::string LibraryTotals() {
    std::unique_ptr<TrepPayments> report = Report();
    Integer count = 0;
    std::string last;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ++count;
        last = BenchMoney(row->FindCell("PayTotal")->AsCurrency());
    }
    return std::to_string(count) + "|" + last;
}

std::string PeerTotals() {
    const std::string file = "/tmp/kv_bench_payments_" + std::to_string(getpid()) + ".txt";
    benchPostgre::RunPiped({benchPostgre::PsqlProgram(), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d",
                            benchPostgre::DatabaseInfo(kDatabase), "-c",
                            "select count(*) || '|' || sum(\"PayDebit\" - \"PayCredit\")::numeric(19,4) from (" +
                                kPeerSQL + ") s"},
                           {"cat"}, file);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    ::unlink(file.c_str());
    return line;
}

void Compared() {
    static const bool compared = [] {
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer || ours.rfind(std::to_string(kPayments) + "|", 0) != 0)
            throw std::runtime_error("the library and psql give other listings: " + ours + " and " + peer);
        std::printf("the library and psql give the same %d payments and final total (%s)\n", kPayments, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_PaymentsReport(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepPayments> report = Report();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kPayments);
}

void BM_PsqlPaymentsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kPayments);
}

BENCHMARK(BM_PaymentsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPaymentsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaPayments_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_PaymentsReport/iterations:3/real_time", "BM_PsqlPaymentsSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
