// Links: syncdesk
// A day of two salesmen's mobile uploads imported, two ways, in one run:
//   - through the mobile synchroniser (TmbdvSyncer::Execute): under its lock,
//     each pending row in a transaction of its own under the salesman's
//     import session: a sale bill with its voucher and, paid at once, its
//     cash or card payment, or a receipt; the row marked with its journal;
//   - psql running one script of the rows the import's own statements
//     insert (bills, lines, vouchers, payments, journals, the import
//     session), one insert a statement of ours, the tables' triggers on, so
//     that they write their rows (costs, totals, audits, journal elements),
//     the session's settings set where the import set them, then marking the
//     rows, in one transaction (bench/benchPosted.h);
//   - the peer as it was (BM_PsqlImportReplica): every row the import added,
//     the triggers' rows among them, inserted with the triggers off.
// 1,000 rows of two devices: nine in ten sales of 6 lines of 20 materials
// taxed at 15 % (a third on credit to one of 100 customers, the rest paid at
// once, every seventh by card), one in ten a receipt; money of four
// decimals. Before timing, the two sides' rows are compared. Between
// iterations the written tables are brought back to their rows before the
// import and the marks cleared (not timed).
//
// With KV_BENCH_COLD (bench/benchCold.h) the import and the triggers' script
// each first run on a server just restarted, the import taken back before
// each.
//
// The ratios at the end are psql's time over the synchroniser's (above 1: the
// synchroniser is faster). Needs KV_BENCH_PG (or KV_TEST_PG);
// bench/mbdvSync_bench.sh starts a cluster and runs this.

#include "modules/datasync/syncers/mbdvSyncUtils.h"
#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchCold.h"
#include "bench/benchDataSync.h"
#include "bench/benchFirm.h"
#include "bench/benchPosted.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include "testing/kvTempDir.cpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_mbdvsync";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kRows = 1000;

// The profile of a bill device of user vUser.
std::string DeviceProfile(Integer vUser) {
    auto profile = rtl::New<TvqfxDeviceData>();
    profile->SetUser(vUser);
    profile->SetMunSale(32);
    profile->SetMunCreditPayment(40);
    profile->SetMunDebitPayment(41);
    profile->SetMunBankPayment(42);
    profile->SetAccCash(600);
    return prmSQL::SQLStr(profile->GetAsString()).str();
}

// The firm with the devices' kinds and the day's uploads, once.
void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (12, 'عميل نقدي'), (510, 'المبيعات'), (520, "
            "'ضريبة المخرجات'), (530, 'الخصم'), (600, 'الصندوق'), (601, 'بنك الراجحي')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + n, 'عميل آجل رقم ' || n from "
            "generate_series(0, 99) n");
        run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
            "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520)");
        run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccSale\") values (4, 'مواد غذائية', 510)");
        run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)");
        run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 100 + n, 'مادة غذائية ' || n, 4 "
            "from generate_series(1, 20) n");
        run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
            "select 100 + n, 0, 'B-' || (100 + n), 50, 5.75 * n from generate_series(1, 20) n");
        const auto kind = [](const auto& vKind) { return prmSQL::SQLStr(vKind->VQLString()).str(); };
        auto sale = rtl::New<TSaleBillMuniment>();
        sale->SetAccDiscount(530);
        // Receipts and card receipts are of the kinds the device's card offers
        // for them (money in), payments of the kind it offers for payments.
        auto receipt = rtl::New<TCreditPaymentMuniment>();
        receipt->SetAccMove(600);
        auto payment = rtl::New<TDebitPaymentMuniment>();
        payment->SetAccMove(600);
        auto bank = rtl::New<TCreditPaymentMuniment>();
        bank->SetAccMove(601);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (32, 'مبيعات الجوال', 'SaleBill', false, 0, '', " +
            kind(sale) + "), (40, 'قبض الجوال', 'CreditPayments', false, 0, '', " + kind(receipt) +
            "), (41, 'صرف الجوال', 'DebitPayments', false, 0, '', " + kind(payment) +
            "), (42, 'شبكة الجوال', 'CreditPayments', false, 0, '', " + kind(bank) + ")");
        run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values ('مندوب "
            "جدة', 'salesman-1', false, ''), ('مندوب مكة', 'salesman-2', false, '')");
        const std::string first =
            benchPostgre::PsqlText(firm, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'salesman-1'");
        const std::string second =
            benchPostgre::PsqlText(firm, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'salesman-2'");
        run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") "
            "values (1, 'BillDevice', 'جوال جدة', false, " +
            DeviceProfile(std::stoi(first)) + "), (2, 'BillDevice', 'جوال مكة', false, " +
            DeviceProfile(std::stoi(second)) + ")");
        // The uploads: row n of device 1 + n % 2; six lines a sale, the n-th
        // line of material 101 + (n + 7 l) % 20, 1 to 3 units at its price.
        run("insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtTotal\", \"MbdtDoc\", "
            "\"MbdtNote\", \"MbdtCreateDate\", \"MbdtItems\", \"MbdtIsCash\", \"MbdtIsBank\", \"MbdtNumberID\") select "
            "case when n % 10 = 0 then 'DebitPayment' else 'Sale' end, 1 + n % 2, case when n % 10 <> 0 and n % 3 = 0 "
            "then 1000 + n % 100 else 12 end, case when n % 10 = 0 then -(100.25 + n % 50) else (select sum(round((1 "
            "+ (n + l) % 3) * 5.75 * (1 + (n + 7 * l) % 20) * 1.15, 4)) from generate_series(0, 5) l) end, 'D-' || n, "
            "'زيارة ' || n, timestamp '2026-12-30 08:00' + n * interval '30 second', case when n % 10 = 0 then '' "
            "else (select json_build_object('Items', json_agg(json_build_object('Barcode', 'B-' || (101 + (n + 7 * l) "
            "% 20), 'Material', 101 + (n + 7 * l) % 20, 'Qnt', 1 + (n + l) % 3, 'Price', 5.75 * (1 + (n + 7 * l) % "
            "20), 'Discount', 0, 'TaxRate', 15) order by l))::text from generate_series(0, 5) l) end, n % 10 = 0 or n "
            "% 3 <> 0, n % 10 <> 0 and n % 3 <> 0 and n % 7 = 0, 'M-' || n from generate_series(1, " +
            std::to_string(kRows) + ") n");
        std::printf("uploaded: %s\n",
                    benchPostgre::PsqlText(firm, "select count(*) || ' rows, ' || count(*) filter (where \"MbdtGuid\" = "
                                                 "'Sale') || ' sales, ' || count(*) filter (where \"MbdtIsBank\") || "
                                                 "' by card' from \"MobileData\"")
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

void Import() {
    TmbdvSyncer syncer;
    syncer.Execute();
}

benchPosted::TPostedRows& Posted() {
    static benchPosted::TPostedRows posted(kDatabase, "MobileData", "MbdtID", "MbdtJournal", "MbdtIsSynced", "false");
    static const bool captured = [] {
        (void)Session();
        posted.Capture(Import, "mbdvSync");
        posted.PrintWritten("select count(*) || ' rows marked' from \"MobileData\" where \"MbdtIsSynced\"");
        return true;
    }();
    (void)captured;
    return posted;
}

// With KV_BENCH_COLD: the import and the triggers' script, each first on a
// server just restarted (bench/benchCold.h), the import taken back before each.
void ImportCold() {
    static const bool cold = [] {
        const benchPosted::TPostedRows& posted = Posted();
        posted.Reset();
        benchCold::FirstRuns(
            "the import of a day's mobile uploads", &Session(), Import,
            [&posted] { benchPostgre::Psql(posted.Firm(), {"-q", "-f", posted.TriggersScriptFile()}); },
            [&posted] { posted.Reset(); });
        return true;
    }();
    (void)cold;
}

void BM_SyncerImport(benchmark::State& State) {
    ImportCold();
    Posted().Time(State, Import, kRows);
}

void BM_PsqlImport(benchmark::State& State) {
    ImportCold();
    Posted().TimeScript(State, Posted().TriggersScriptFile(), kRows);
}

void BM_PsqlImportReplica(benchmark::State& State) {
    ImportCold();
    Posted().TimeScript(State, Posted().ReplicaScriptFile(), kRows);
}

BENCHMARK(BM_SyncerImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlImportReplica)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "mbdvSync_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_SyncerImport/iterations:5/real_time", "BM_PsqlImport/iterations:5/real_time"},
         {"BM_SyncerImport/iterations:5/real_time", "BM_PsqlImportReplica/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
