// Links: ledgerwise
// The account ledger of one account with 100,000 entries over a firm
// database made from the schema projects (core, documents, agenda and
// accounting), in one run, two ways:
//   - through the accounting library: the ledger report TrepAccLedger of
//     that account on the administrator's session (the ledger builder reading
//     each of the account's lines with the other lines of its entry, one row
//     per entry naming the cross account, with the running balance and the
//     summary per cross account);
//   - psql running a hand-written select of the account's lines joined to
//     the other line of their entry, with the running balance as a window
//     sum, its rows discarded.
// 100,000 two-line vouchers over 2025 and 2026 (the account against one of
// 50 others), 64-bit voucher and journal ids, Arabic notes. Before timing,
// the row count and the final running balance of both sides are compared;
// the ratio at the end is psql's time over the library's (above 1: the
// library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaLedger_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/vqaReportsLedger.h"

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

namespace {

constexpr const char* kDatabase = "kv_bench_ledger";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kAccount = 11;
constexpr int kLines = 100000;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        {
            std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(kDatabase);
            std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, kAdmin, kPassword);
        }
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, 'سند قيد', 0, "
            "'{\"Options\": {}}')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(1, 'العملاء', '1', true, 0), (11, 'شركة النور للتجارة والمقاولات العامة', '11', false, 1)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب مقابل رقم ' || a, '2' || a, false, 0 from generate_series(100, 149) a");
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 30, 9000000000 + v, date '2025-01-01' + (v % 730), v from generate_series(1, " +
            std::to_string(kLines) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\", "
            "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 30, date '2025-01-01' + (v % 730), 'سند رقم ' || v, "
            "v from generate_series(1, " +
            std::to_string(kLines) + ") v");
        // Line 1 on the account (a debit of every third voucher, else a
        // credit), line 2 on one of the 50 others.
        run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmNote\", \"ItmDoc\", \"ItmIsAuto\") select v.\"VouID\", n, 30, case when n = 1 then 11 else 100 + "
            "(v.\"VouID\" % 50)::integer end, v.\"VouJournal\", v.\"VouDate\", 1, 1, a.d, a.c, a.d, a.c, 'قيد تسوية', "
            "'مستند ' || (v.\"VouID\" % 1000), false from \"Vouchers\" v cross join generate_series(1, 2) n cross "
            "join lateral (select case when (v.\"VouID\" % 3 = 0) = (n = 1) then 10 + v.\"VouID\" % 97 else 0 end d, "
            "case when (v.\"VouID\" % 3 = 0) = (n = 1) then 0 else 10 + v.\"VouID\" % 97 end c) a");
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

// The account's lines, each with the other line of its entry (the cross
// account), ordered as the ledger orders them, with the running balance.
const std::string kPeerSQL =
    "select a.\"ItmMaster\", b.\"ItmAccount\", a.\"ItmDebit\", a.\"ItmCredit\", j.\"JurMunNumber\", v.\"VouNote\", "
    "sum(a.\"ItmDebit\" - a.\"ItmCredit\") over (order by a.\"ItmDate\", a.\"ItmMaster\", a.\"ItmNumber\") "
    "\"Balance\"\n"
    "from \"VouItems\" a\n"
    "inner join \"VouItems\" b on b.\"ItmMaster\" = a.\"ItmMaster\" and b.\"ItmFace\" = a.\"ItmFace\" and "
    "b.\"ItmDate\" = a.\"ItmDate\" and b.\"ItmNumber\" <> a.\"ItmNumber\"\n"
    "inner join \"Vouchers\" v on v.\"VouID\" = a.\"ItmMaster\"\n"
    "inner join \"Journals\" j on j.\"JurID\" = v.\"VouJournal\"\n"
    "where a.\"ItmAccount\" = " +
    std::to_string(kAccount) +
    "\n"
    "order by a.\"ItmDate\", a.\"ItmMaster\", a.\"ItmNumber\"";

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The ledger of the account, generated; the caller owns it.
std::unique_ptr<TrepAccLedger> Statement() {
    (void)Session();
    auto report = rtl::New<TrepAccLedger>(prmClasses::MakeParams({"Account"}, {TValue::From(kAccount)}));
    report->Prepare();
    const auto show = [&](const char* vSection, std::initializer_list<const char*> vNames) {
        auto* rows = static_cast<TpmrDesignRows*>(
            dynamic_cast<TpmrSection*>(report->Sections()->Find(vSection))->DesignRows());
        TkvrDesignRow* row = rows->Add();
        for (const char* name : vNames)
            report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    };
    show("AccountsHeader", {"AccCode"});
    show("ItmDetails", {"VouID", "AccName", "JurMunNumber", "VouNote", "ItmDebit", "ItmCredit", "SumBalance"});
    show("AccSummary", {"AccName", "SaccDebit", "SaccCredit", "SaccBalance"});
    report->Generate();
    return report;
}

// "<lines>|<last running balance>" of the library's statement.
std::string LibraryTotals() {
    std::unique_ptr<TrepAccLedger> report = Statement();
    Integer count = 0;
    std::string last;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "ItmDetails") continue;
        ++count;
        last = BenchMoney(row->FindCell("SumBalance")->AsCurrency());
    }
    return std::to_string(count) + "|" + last;
}

std::string PeerTotals() {
    const std::string file = "/tmp/kv_bench_ledger_" + std::to_string(getpid()) + ".txt";
    benchPostgre::RunPiped({benchPostgre::PsqlProgram(), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d",
                            benchPostgre::DatabaseInfo(kDatabase), "-c",
                            "select count(*) || '|' || (array_agg(\"Balance\" order by n desc))[1]::numeric(19,4) from "
                            "(select row_number() over () n, s.* from (" +
                                kPeerSQL + ") s) p"},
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
        if (ours != peer || ours.rfind(std::to_string(kLines) + "|", 0) != 0)
            throw std::runtime_error("the library and psql give other ledgers: " + ours + " and " + peer);
        std::printf("the library and psql give the same %d rows and final balance (%s)\n", kLines, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_AccountLedger(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepAccLedger> report = Statement();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlLedgerSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_AccountLedger)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlLedgerSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaLedger_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_AccountLedger/iterations:3/real_time", "BM_PsqlLedgerSelect/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
