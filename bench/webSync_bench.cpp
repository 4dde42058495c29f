// Links: storefront
// Synchronising 1,000 paid web orders of 5 lines each into sale bills over a
// firm database made from the schema projects (with the store's), in one
// run, two ways:
//   - through the store library: TwebSyncer::Execute in the administrator's
//     session, as the synchronisation screen runs it: the web users' accounts
//     looked at, the orders picked "for update", each order's bill written by
//     the stock library's bill writer with its lines and taxes in bound
//     arrays, its voucher, and its journal written back into the order;
//   - psql running the same rows as one hand-written script in one
//     transaction: the same pick, then per order the bill header with \gset
//     for its id and journal, its lines and taxes as multi-row inserts of
//     literals, the voucher header and its four lines, and the order's
//     journal.
// Each timed pass synchronises a fresh batch of 1,000 orders that the web shop
// wrote (untimed, one insert per table through psql): 5 materials at 10 to 11
// SAR, 2 units each, an output tax of 15 %, a payment method no payment kind
// is mapped to (so no payment is written on either side). The database's own
// work (journals, stock totals, cost rows, the synced mark) runs for both.
// Before timing, both sides synchronise one batch and the sums of what they
// stored are compared; the ratio at the end is psql's time over the
// library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/webSync_bench.sh starts
// a cluster and runs this.

#include "modules/store/stfAgent.h"
#include "modules/store/stfClasses.h"
#include "modules/store/webSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_websync";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kOrders = 1000;
constexpr Integer kLines = 5;
constexpr const char* kKindName = "فاتورة مبيعات";
constexpr const char* kSiteName = "متجر الرياض";
// The orders' ids start past 32 bits, as the web shop's do.
constexpr Int64 kFirstOrder = 5000000000LL;

class TBenchStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TBenchStfAgent"; }
};

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchStock::InsertSaleBasics(firm);
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 + m, 'مادة غذائية رقم ' || "
            "m, 4 from generate_series(0, 4) m");
        run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") select 1000 + m, 0, "
            "'628100000' || (1000 + m) from generate_series(0, 4) m");
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (32, '" +
            std::string(kKindName) + "', 'SaleBill', false, 0, '', " + prmSQL::SQLStr(kind->VQLString()).str() + ")");
        const std::unique_ptr<TwebSitesData> site = rtl::New<TwebSitesData>();
        site->SetName(kSiteName);
        site->SetSaleMuniment(32);
        run("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (3, '" +
            std::string(kSiteName) + "', 'RYD', " + prmSQL::SQLStr(site->JSONString()).str() + ")");
        run("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\", \"WusrAccount\") values (20, "
            "'noor@example.com', 'نور', 501)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TvqeSession& made = benchSession::Registered(
            benchSession::LogInWithAgent<TBenchStfAgent>("TstfAgent", kDatabase, kAdmin, kPassword));
        return made;
    }();
    return session;
}

// Line k of every order: 2 units of material 1000 + k at 10 + k / 4, taxed 15 %.
double LinePrice(Integer k) {
    return 10 + k * 0.25;
}

std::string Money(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

std::string Double(double vValue) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, vValue);
    return std::string(buffer, result.ptr);
}

// The web shop writes a batch of orders from vFirst: orders, payments, lines.
void WriteOrders(Int64 vFirst) {
    const std::string first = std::to_string(vFirst), last = std::to_string(vFirst + kOrders - 1);
    benchPostgre::Psql(
        Firm(),
        {"-c",
         "begin; insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordUser\", \"WordCode\", \"WordCount\", "
         "\"WordCur\", \"WordEqu\", \"WordTotal\", \"WordWarehouse\", \"WordNote\", \"WordCreateDate\", "
         "\"WordState\") select o, 3, 20, 'W-' || o, 5, 1, 1, 120.75, 101, '', timestamp '2026-03-05 10:15', 2 "
         "from generate_series(" + first + "::bigint, " + last + ") o; "
         "insert into \"WordPayments\" (\"WorpyID\", \"WorpyOrder\", \"WorpyPayGuid\", \"WorpyTotal\", "
         "\"WorpyCreateDate\") select o, o, '{00000000-0000-0000-0000-000000000001}', 120.75, "
         "timestamp '2026-03-05 10:15' from generate_series(" + first + "::bigint, " + last + ") o; "
         "update \"WebOrders\" set \"WordPayRefID\" = \"WordID\" where \"WordID\" between " + first + " and " +
         last + "; insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmQnt\", "
         "\"WortmPrice\", \"WortmTaxRate\", \"WortmTax\") select o, k, '628100000' || (1000 + k), 2, 10 + k * 0.25, "
         "15, round(2 * (10 + k * 0.25) * 0.15, 4) from generate_series(" + first + "::bigint, " + last +
         ") o cross join generate_series(0, 4) k; commit;"});
}

Int64 NextBatch() {
    static Int64 next = kFirstOrder;
    const Int64 first = next;
    next += kOrders;
    WriteOrders(first);
    return first;
}

// The same bills as one psql script over the batch from vFirst.
std::string PsqlScript(Int64 vFirst) {
    Currency preTax, taxes;
    for (Integer k = 0; k < kLines; ++k) {
        const Currency line = Currency::FromDouble(2 * LinePrice(k));
        preTax += line;
        taxes += Currency::FromDouble(line.ToDouble() * 0.15);
    }
    const Currency total = preTax + taxes;
    const std::string taxesNote = prmLangs::_("stocks->msgTaxes") + " [" + kKindName + " - ";
    std::string script = "begin;\nselect \"WordID\" from \"WebOrders\" where not coalesce(\"WordIsSynced\", false) "
                         "and \"WordJournal\" is null and \"WordPayRefID\" is not null and \"WordState\" = 2 and "
                         "\"WordID\" between " +
                         std::to_string(vFirst) + " and " + std::to_string(vFirst + kOrders - 1) +
                         " order by \"WordID\" for update \\g /dev/null\n";
    for (Int64 order = vFirst; order < vFirst + kOrders; ++order) {
        const std::string id = std::to_string(order);
        script += "insert into \"Bills\" (\"BilMuniment\", \"BilWarehouse\", \"BilAccount\", \"BilDate\", "
                  "\"BilCurDebit\", \"BilCurCredit\", \"BilCur\", \"BilEqu\", \"BilDebit\", \"BilCredit\", "
                  "\"BilDiscount\", \"BilRefUID\", \"BilNote\", \"BilDoc\", \"BilCount\") values (32, 101, 501, "
                  "'2026-03-05', 0, " +
                  Money(total) + ", 1, 1, 0, " + Money(total) + ", 0, '', '[" + kSiteName + "-W-" + id +
                  "]', '', 5) returning \"BilID\" as bil, \"BilJournal\" as jur \\gset\n"
                  "insert into \"BilItems\" (\"BtmMaster\", \"BtmMuniment\", \"BtmNumber\", \"BtmFace\", "
                  "\"BtmDate\", \"BtmAccount\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", \"BtmDebit\", "
                  "\"BtmCredit\", \"BtmBarcode\", \"BtmElement\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", "
                  "\"BtmTaxRate\", \"BtmTax\", \"BtmDiscountRate\", \"BtmDiscount\", \"BtmIncrementRate\", "
                  "\"BtmIncrement\", \"BtmFactor\", \"BtmSumFactor\", \"BtmCurTotal\", \"BtmTotal\", \"BtmNote\", "
                  "\"BtmKind\", \"BtmIsService\", \"BtmIsAuto\", \"BtmBilDiscount\") values\n";
        for (Integer k = 0; k < kLines; ++k) {
            const Currency line = Currency::FromDouble(2 * LinePrice(k));
            const Currency tax = Currency::FromDouble(line.ToDouble() * 0.15);
            const std::string lineTotal = Money(-(line + tax));
            script += "(:bil, 32, " + std::to_string(k) + ", 0, '2026-03-05', 501, 101, 1, 1, 0, 2, '628100000" +
                      std::to_string(1000 + k) + "', " + std::to_string(1000 + k) + ", -2, 0, " +
                      Double(LinePrice(k)) + ", 15, " + Money(-tax) + ", 0, 0, 0, 0, 0, 0, " + lineTotal + ", " +
                      lineTotal + ", '', 0, false, false, 0)" + (k + 1 < kLines ? ",\n" : ";\n");
        }
        script += "insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", "
                  "\"BtxTaxValue\") values\n";
        for (Integer k = 0; k < kLines; ++k) {
            const Currency tax = Currency::FromDouble(2 * LinePrice(k) * 0.15);
            script += "(:bil, " + std::to_string(k) + ", 8, 15, " + Money(-tax) + ")" +
                      (k + 1 < kLines ? ",\n" : ";\n");
        }
        script += "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", "
                  "\"VouDebit\", \"VouCredit\", \"VouNote\", \"VouDoc\", \"VouIsHold\", \"VouRefID\", "
                  "\"VouRefUID\", \"VouCount\", \"VouAccDebit\", \"VouAccCredit\") values (:jur, 32, 501, "
                  "'2026-03-05', " +
                  Money(total) + ", " + Money(total) + ", '" + kKindName + "', '', false, :bil, '', 4, " +
                  Money(total) + ", 0) returning \"VouID\" as vou \\gset\n";
        const auto voucherLine = [&](int vNumber, int vFace, Integer vAccount, Currency vDebit, Currency vCredit,
                                     const std::string& vNote) {
            return "(:vou, " + std::to_string(vNumber) + ", " + std::to_string(vFace) +
                   ", 32, :jur, '2026-03-05', " + std::to_string(vAccount) + ", 1, 1, " + Money(vDebit) + ", " +
                   Money(vCredit) + ", " + Double(vDebit.ToDouble()) + ", " + Double(vCredit.ToDouble()) + ", " +
                   vNote + ", 0, false)";
        };
        script += "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", "
                  "\"ItmJournal\", \"ItmDate\", \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", "
                  "\"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmKind\", \"ItmIsAuto\") values\n" +
                  voucherLine(0, 0, 501, preTax, Currency(), "'" + std::string(kKindName) + "'") + ",\n" +
                  voucherLine(1, 0, 510, Currency(), preTax, "'" + std::string(kKindName) + "'") + ",\n" +
                  voucherLine(2, 1, 501, taxes, Currency(), prmSQL::SQLStr(taxesNote).str() + " || :bil || ']'") +
                  ",\n" + voucherLine(3, 1, 520, Currency(), taxes, "'[ضريبة القيمة المضافة]'") + ";\n";
        script += "update \"WebOrders\" set \"WordJournal\" = :jur where \"WordID\" = " + id + ";\n";
    }
    return script + "commit;\n";
}

// The sums of what a batch's bills, lines, taxes and vouchers hold, and how
// many of its orders were synced.
std::string StoredSums(Int64 vFirst) {
    const std::string range = "between " + std::to_string(vFirst) + " and " + std::to_string(vFirst + kOrders - 1);
    return benchPostgre::PsqlText(
        Firm(),
        "with o as (select \"WordJournal\" as jur from \"WebOrders\" where \"WordID\" " + range +
            " and \"WordIsSynced\"), b as (select \"BilID\" from \"Bills\" join o on \"BilJournal\" = o.jur) "
            "select concat_ws('|', (select count(*) from o), (select sum(\"BilCurCredit\") from \"Bills\" where "
            "\"BilID\" in (select * from b)), (select count(*) || '/' || sum(\"BtmCurTotal\") from \"BilItems\" where "
            "\"BtmMaster\" in (select * from b)), (select count(*) || '/' || sum(\"BtxTaxValue\") from \"BtmTaxes\" "
            "where \"BtxMaster\" in (select * from b)), (select count(*) || '/' || sum(\"ItmCurDebit\") || '/' || "
            "sum(\"ItmCurCredit\") from \"VouItems\" where \"ItmJournal\" in (select jur from o)))");
}

void SyncThroughLibrary() {
    TwebSyncer syncer;
    syncer.Execute();
}

void PsqlSync(Int64 vFirst) {
    const benchPostgre::TScriptFile script(PsqlScript(vFirst));
    benchPostgre::Psql(Firm(), {"-f", script.Path()});
}

void Compared() {
    static const bool compared = [] {
        (void)Session();
        const Int64 ours = NextBatch();
        SyncThroughLibrary();
        const Int64 peer = NextBatch();
        PsqlSync(peer);
        const std::string a = StoredSums(ours), b = StoredSums(peer);
        if (a != b || a.rfind(std::to_string(kOrders) + "|", 0) != 0)
            throw std::runtime_error("the synchroniser and psql stored other sums: " + a + " against " + b);
        std::printf("the synchroniser and psql store the same %d bills of %d lines, their taxes, vouchers and "
                    "journals: %s\n",
                    kOrders, kLines, a.c_str());
        return true;
    }();
    (void)compared;
}

void BM_WebSyncerExecute(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        (void)NextBatch();
        State.ResumeTiming();
        SyncThroughLibrary();
    }
    State.SetItemsProcessed(State.iterations() * kOrders);
}

void BM_PsqlSyncScript(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        const Int64 first = NextBatch();
        const benchPostgre::TScriptFile script(PsqlScript(first));
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", script.Path()});
    }
    State.SetItemsProcessed(State.iterations() * kOrders);
}

BENCHMARK(BM_WebSyncerExecute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlSyncScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "webSync_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_WebSyncerExecute/iterations:3/real_time", "BM_PsqlSyncScript/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
