// Links: syncdesk
// The outside points' posting of a day, two ways, in one run:
//   - through the synchroniser's posting pass (TtrvSyncer::ExecData): under
//     the posting lock, the pending staged entries grouped by point, day,
//     account, cashier and cash flag, each group's lines summed per
//     material, one sale bill a group with its voucher and its cash, card and
//     commission payments, one payment a receipt group, and every staged
//     entry stamped with its document;
//   - the same pass writing each group's bill, voucher and payments on
//     their own (TtrvSyncer::FPostBillByBill), as it did before its groups
//     were written together;
//   - psql running one script of the rows the pass's own statements insert
//     (bills, lines, vouchers, payments, journals), one insert a statement
//     of ours, the tables' triggers on, so that they write their rows
//     (costs, totals, audits, journal elements), then stamping the staged
//     entries, in one transaction (bench/benchPosted.h);
//   - the peer as it was (BM_PsqlPostReplica): every row the pass added,
//     the triggers' rows among them, inserted with the triggers off.
// The firm holds earlier months (2,500 receipts' journals and vouchers of
// 10,000 lines), so that the plans are those of a firm at work;
// KV_BENCH_NEW_FIRM=1 leaves them out: a new firm's first day, whose
// near-empty tables the server has analysed.
// A day of 3 points x 1,500 entries as the import stages them: two cashiers
// a point, cash sales, credit sales to 100 customers, a sale in seven paid by
// card with a commission, a receipt in ten; 6,000 lines of 20 materials taxed
// at 15 %, money of four decimals. Before timing, the two sides' posted rows
// are compared. Between iterations the posted tables are brought back to
// their rows before the posting and the stamps cleared (not timed).
//
// The ratios at the end are psql's time over the synchroniser's (above 1: the
// synchroniser is faster). Needs KV_BENCH_PG (or KV_TEST_PG);
// bench/trvPosting_bench.sh starts a cluster and runs this.

#include "modules/datasync/syncers/trvSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchDataSync.h"
#include "bench/benchFirm.h"
#include "bench/benchPosted.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include "testing/kvTempDir.cpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool NewFirm() {
    const char* given = std::getenv("KV_BENCH_NEW_FIRM");
    return given != nullptr && std::string(given) == "1";
}

constexpr const char* kDatabase = "kv_bench_trvposting";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kEntries = 1500;

// The firm with the points' kinds and the staged day, once.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (7, 'كاشير الصباح'), (8, 'كاشير المساء'), (12, "
            "'عميل نقدي'), (510, 'المبيعات'), (520, 'ضريبة المخرجات'), (530, 'الخصم'), (532, 'عمولات الشبكة'), (600, "
            "'الصندوق'), (601, 'بنك الراجحي')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + n, 'عميل آجل رقم ' || n from "
            "generate_series(0, 99) n");
        run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520)");
        run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccSale\") values (4, 'مواد غذائية', 510)");
        run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 100 + n, 'مادة غذائية ' || n, 4 "
            "from generate_series(1, 20) n");
        const auto kind = [](const auto& vKind) { return prmSQL::SQLStr(vKind->VQLString()).str(); };
        auto sale = rtl::New<TSaleBillMuniment>();
        sale->SetAccDiscount(530);
        // Receipts and card receipts are of the kinds the points' card offers
        // for them (money in); the attached entries take money out.
        auto receipt = rtl::New<TCreditPaymentMuniment>();
        receipt->SetAccMove(600);
        auto bank = rtl::New<TCreditPaymentMuniment>();
        bank->SetAccMove(601);
        auto attach = rtl::New<TDebitPaymentMuniment>();
        attach->SetAccMove(600);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (32, 'مبيعات تارفل', 'SaleBill', false, 0, '', " +
            kind(sale) + "), (40, 'قبض تارفل', 'CreditPayments', false, 0, '', " + kind(receipt) +
            "), (42, 'شبكة تارفل', 'CreditPayments', false, 0, '', " + kind(bank) +
            "), (43, 'قيد ملحق تارفل', 'DebitPayments', false, 0, '', " + kind(attach) + ")");
        run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\", \"ShpHost\", \"ShpAccCash\", \"ShpAccCommission\", "
            "\"ShpSaleMuniment\", \"ShpReceiptMuniment\", \"ShpBankMuniment\", \"ShpAttachMuniment\") select p, 'نقطة "
            "' || p, '127.0.0.' || (p + 1), 600, 532, 32, 40, 42, 43 from generate_series(1, 3) p");
        // The firm's earlier months, so that the planner sees the tables of
        // a firm at work: 2,500 receipts' journals and vouchers of four lines
        // each on the credit customers and the cash, written as a restore
        // writes them (the triggers off).
        if (!NewFirm())
            run("begin; set local session_replication_role = replica; with j as (insert into \"Journals\" "
                "(\"JurMuniment\", \"JurDate\", \"JurElement\", \"JurDebit\", \"JurCredit\", \"JurMunNumber\") "
                "select 43, timestamp '2026-01-01' + (n % 360) * interval '1 day', 1000 + n % 100, 0, 100.25 + n % "
                "900, n from generate_series(1, 2500) n returning \"JurID\", \"JurDate\", \"JurElement\", "
                "\"JurCredit\"), v as (insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", "
                "\"VouDate\", \"VouDebit\", \"VouCredit\", \"VouNote\") select \"JurID\", 43, \"JurElement\", "
                "\"JurDate\", \"JurCredit\", \"JurCredit\", 'سند قبض سابق' from j returning \"VouID\", "
                "\"VouJournal\", \"VouAccount\", \"VouDate\", \"VouDebit\") insert into \"VouItems\" (\"ItmMaster\", "
                "\"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", \"ItmDate\", \"ItmAccount\", "
                "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") select "
                "\"VouID\", l, l / 2, 43, \"VouJournal\", \"VouDate\", case when l % 2 = 0 then 600 else "
                "\"VouAccount\" end, 1, 1, case when l % 2 = 0 then \"VouDebit\" / 2 else 0 end, case when l % 2 = 1 "
                "then \"VouDebit\" / 2 else 0 end, case when l % 2 = 0 then \"VouDebit\" / 2 else 0 end, case when l "
                "% 2 = 1 then \"VouDebit\" / 2 else 0 end from v, generate_series(0, 3) l; commit; analyze");
        else
            run("analyze");
        // The staged day: per point 1,500 entries, every tenth a receipt,
        // every third sale on credit to one of 100 customers.
        run("insert into \"TrvBills\" (\"ShbPos\", \"ShbPrclID\", \"ShbPrclDate\", \"ShbRefID\", \"ShbNumber\", "
            "\"ShbUser\", \"ShbKind\", \"ShbAccount\", \"ShbDate\", \"ShbIsCash\", \"ShbPaid\", \"ShbItemsCount\", "
            "\"ShbSession\") select p, p * 10, timestamp '2026-12-30 08:00' + n * interval '20 second', n, n, 7 + n % 2, "
            "case when n % 10 = 0 then 11 else 1 end, case when n % 10 <> 0 and n % 3 = 0 then 1000 + n % 100 else 12 "
            "end, timestamp '2026-12-30 08:00' + n * interval '20 second', n % 10 = 0 or n % 3 <> 0, case when n % 10 = "
            "0 then 100.25 + n % 50 else 0 end, 1, 1 from generate_series(1, 3) p, generate_series(1, " +
            std::to_string(kEntries) + ") n");
        // 6,000 lines: one a sale, a second on the first 650 sales of each point.
        run("insert into \"ShbItems\" (\"SbtmMaster\", \"SbtmNumber\", \"SbtmElement\", \"SbtmBarcode\", \"SbtmSize\", "
            "\"SbtmQnt\", \"SbtmTotal\") select \"ShbID\", l, 101 + (\"ShbRefID\" + l * 7) % 20, 'B-' || (101 + "
            "(\"ShbRefID\" + l * 7) % 20), 1, 1 + (\"ShbRefID\" + l) % 3, (1 + (\"ShbRefID\" + l) % 3) * (5.75 * (1 + "
            "(\"ShbRefID\" + l * 7) % 20)) from \"TrvBills\", generate_series(0, 1) l where \"ShbKind\" = 1 and (l = 0 or "
            "\"ShbRefID\" <= 722)");
        run("update \"TrvBills\" set \"ShbTotal\" = t, \"ShbDebt\" = t, \"ShbCash\" = case when \"ShbIsCash\" and "
            "\"ShbRefID\" % 7 <> 0 then t else 0 end from (select \"SbtmMaster\", sum(\"SbtmTotal\") t from "
            "\"ShbItems\" group by 1) s where \"SbtmMaster\" = \"ShbID\"");
        run("insert into \"ShbPayments\" (\"SbptMaster\", \"SbptNumber\", \"SbptAccount\", \"SbptValue\", "
            "\"SbptCurValue\", \"SbptCommission\") select \"ShbID\", 0, 601, \"ShbTotal\", \"ShbTotal\", 1.75 from "
            "\"TrvBills\" where \"ShbKind\" = 1 and \"ShbIsCash\" and \"ShbRefID\" % 7 = 0");
        std::printf("staged: %s\n",
                    benchPostgre::PsqlText(firm, "select count(*) || ' entries, ' || (select count(*) from "
                                                 "\"ShbItems\") || ' lines, ' || (select count(*) from "
                                                 "\"ShbPayments\") || ' card payments' from \"TrvBills\"")
                        .c_str());
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        return benchDataSync::LogInWithStock(kDatabase, kAdmin, kPassword);
    }();
    return session;
}

void Post() {
    TtrvSyncer syncer;
    syncer.ExecData();
}

// The same pass writing each group's bill, voucher and payments on their own.
void PostBillByBill() {
    TtrvSyncer syncer;
    syncer.FPostBillByBill = true;
    syncer.ExecData();
}

benchPosted::TPostedRows& Posted() {
    static benchPosted::TPostedRows posted(kDatabase, "TrvBills", "ShbID", "ShbBilID", "ShbPayID");
    static const bool captured = [] {
        (void)Session();
        posted.Capture(Post, "trvPosting");
        posted.PrintWritten("select count(*) || ' staged entries stamped' from \"TrvBills\" where \"ShbBilID\" is "
                            "not null or \"ShbPayID\" is not null");
        return true;
    }();
    (void)captured;
    return posted;
}

void BM_SyncerPost(benchmark::State& State) {
    Posted().Time(State, Post, 3 * kEntries);
}

void BM_SyncerPostBillByBill(benchmark::State& State) {
    Posted().Time(State, PostBillByBill, 3 * kEntries);
}

void BM_PsqlPost(benchmark::State& State) {
    Posted().TimeScript(State, Posted().TriggersScriptFile(), 3 * kEntries);
}

void BM_PsqlPostReplica(benchmark::State& State) {
    Posted().TimeScript(State, Posted().ReplicaScriptFile(), 3 * kEntries);
}

BENCHMARK(BM_SyncerPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SyncerPostBillByBill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlPostReplica)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "trvPosting_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_SyncerPost/iterations:5/real_time", "BM_PsqlPost/iterations:5/real_time"},
         {"BM_SyncerPostBillByBill/iterations:5/real_time", "BM_PsqlPost/iterations:5/real_time"},
         {"BM_SyncerPost/iterations:5/real_time", "BM_PsqlPostReplica/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
