// Links: stockwell
// A full stock count of 10,000 materials over a firm database made from the
// schema projects, in one run, two ways:
//   - through the stock library: stcClasses::BuildReconcilementLines (the
//     counted sheet against the book quantities of 1,000,000 lines at the
//     count's cut-off, the uncounted stock added) and
//     stcClasses::SaveReconcilement (the reconciled lines, the adjustment
//     bill of every difference and its voucher, in one transaction);
//   - psql running one hand-written SQL script that computes the same book
//     quantities, writes the same reconciled rows and the same adjustment
//     bill (its header and a line for each difference, replacing the lines of
//     its run before, as the library replaces its own), in one transaction.
//     Its bill lies in a warehouse of its own, so that neither count's books
//     see the other's bill and each bill's lines are costed alone.
// 5,000 of the 10,000 materials are counted, on a sheet of 5,000 lines; the
// 1,000,000 lines are 10,000 bills over 2023 and 2024 in the count's
// warehouse. Before timing, both sides' rows and bills' lines are compared;
// the ratio at the end is psql's time over the library's (above 1: the
// library is faster). The bills' lines insert runs the bill lines' triggers
// (stock totals, bills' info, cost rows) on both sides; the voucher is empty
// (the count has no prices), so neither side writes one.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/stcReconcilement_bench.sh starts a cluster and runs this.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesCounts.h"

#include "framework/sql/prmSQL.h"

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
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_reconcilement";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
// The counts: one the library posts, one the script writes.
constexpr Int64 kLibraryCount = 5000000001;
constexpr Int64 kPeerCount = 5000000002;
// The script's adjustment bill and its warehouse.
constexpr Int64 kPeerBill = 7900000002;
constexpr Integer kPeerWarehouse = 102;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (511, 'المخزون'), (550, 'فروقات الجرد'), "
            "(580, 'المواد الخام')");
        run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (" +
            std::to_string(kPeerWarehouse) + ", 'مستودع المقارنة')");
        run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة')");
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") select m, 'مادة غذائية رقم ' || m, "
            "'M-' || m from generate_series(1, 10000) m");
        run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") select m, 0, 1, 1 "
            "from generate_series(1, 10000) m");
        std::unique_ptr<TstcReconcilementMuniment> kind = rtl::New<TstcReconcilementMuniment>();
        kind->SetAccMaterial(511);
        kind->SetAccRaw(580);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (40, 'جرد المستودع', 'stcReconcilement', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
        run("insert into \"Bills\" (\"BilID\", \"BilDate\") select 7000000000 + b, date '2023-01-01' + (b % 730) from "
            "generate_series(1, 10000) b");
        // The lines go in as stored rows; the cost and totals triggers are not what is measured.
        run("set session_replication_role = replica; insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", "
            "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmNote\") select "
            "b.\"BilID\", n, b.\"BilDate\", 101, 1 + ((b.\"BilID\" - 7000000000) * 7 + n * 13) % 10000, "
            "case when n % 3 = 0 then 5 + n else 0 end, case when n % 3 <> 0 then 1 + n % 7 else 0 end, 'سطر' "
            "from \"Bills\" b, generate_series(0, 99) n");
        // The script's count first: its journal is then the lower, so the
        // library's adjustment bill (dated on the same day, on the library
        // count's journal) stays out of the script's book quantities.
        for (const Int64 id : {kPeerCount, kLibraryCount}) {
            const std::string key = std::to_string(id);
            run("insert into \"StcReconcilement\" (\"ScrID\", \"ScrMuniment\", \"ScrName\", \"ScrWarehouse\", "
                "\"ScrAccount\", \"ScrDate\", \"ScrCur\", \"ScrEqu\", \"ScrIsFull\") values (" +
                key + ", 40, 'جرد نهاية السنة', 101, 550, '2025-01-01', null, 1, true)");
            run("insert into \"ScrItems\" (\"SrtmMaster\", \"SrtmNumber\", \"SrtmName\") values (" + key +
                ", 0, 'الورقة الأولى')");
            run("insert into \"SrtmMaterials\" (\"StmatMaster\", \"StmatNumber\", \"StmatIndex\", \"StmatElement\", "
                "\"StmatUnity\", \"StmatQnt\", \"StmatSize\") select " +
                key + ", 0, m - 1, 2 * m, 1, (m * 37) % 500, 1 from generate_series(1, 5000) m");
        }
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = [&]() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

TstcAgent& Agent() {
    TstcAgent* agent = Session().Agents().Find<TstcAgent>();
    if (agent == nullptr) throw std::runtime_error("the stock agent is not open");
    return *agent;
}

// The script: the counted and the book quantities at the cut-off, the
// uncounted stock of a full count, the rows, and the adjustment bill of the
// differences as the library writes it, in one transaction.
std::string PeerScript() {
    const std::string key = std::to_string(kPeerCount);
    const std::string bill = std::to_string(kPeerBill);
    const std::string warehouse = std::to_string(kPeerWarehouse);
    return "begin;\n"
           "delete from \"SrecMaterials\" where \"ScmatMaster\" = " +
           key +
           ";\n"
           "with r as (select \"ScrDate\", \"ScrJournal\", \"ScrWarehouse\" from \"StcReconcilement\" where \"ScrID\" "
           "= " +
           key +
           "),\n"
           "c as (select coalesce(\"StmatElement\", 0) e, coalesce(\"StmatCategory\", 0) k, coalesce(\"StmatVariety\", "
           "0) v, sum(\"StmatDebit\" - \"StmatCredit\") q from \"SrtmMaterials\" where \"StmatMaster\" = " +
           key +
           " group by 1, 2, 3),\n"
           "i as (select \"BtmElement\" e, coalesce(\"BtmCategory\", 0) k, coalesce(\"BtmVariety\", 0) v, "
           "sum(\"BtmDebit\" - \"BtmCredit\") q from \"BilItems\" join \"Bills\" on \"BilID\" = \"BtmMaster\", r "
           "where (\"BtmDate\" < r.\"ScrDate\" or (\"BtmDate\" = r.\"ScrDate\" and coalesce(\"BilJournal\", 0) < "
           "r.\"ScrJournal\")) and \"BtmWarehouse\" = r.\"ScrWarehouse\" group by 1, 2, 3),\n"
           "rows as (select c.e, c.k, c.v, c.q, coalesce(i.q, 0) b, 0 part, m.\"ElmName\" n from c left join i on "
           "i.e = c.e and i.k = c.k and i.v = c.v left join \"Materials\" m on m.\"ElmID\" = c.e\n"
           "  union all select i.e, i.k, i.v, 0, i.q, 1, null from i where i.q <> 0 and not exists (select 1 from c "
           "where c.e = i.e and c.k = i.k and c.v = i.v) and exists (select 1 from c))\n"
           "insert into \"SrecMaterials\" (\"ScmatMaster\", \"ScmatNumber\", \"ScmatElement\", \"ScmatUnity\", "
           "\"ScmatSize\", \"ScmatCategory\", \"ScmatVariety\", \"ScmatQnt\", \"ScmatInvQnt\", \"ScmatPrice\")\n"
           "select " +
           key +
           ", row_number() over (order by part, n, k, e, v) - 1, e, (select \"MtuUnity\" from \"MatUnits\" where "
           "\"MtuElement\" = e and \"MtuExchange\" = 1 order by \"MtuNumber\" limit 1), 1, nullif(k, 0), nullif(v, 0), "
           "q, b, 0 from rows;\n"
           "insert into \"Bills\" (\"BilID\", \"BilJournal\", \"BilMuniment\", \"BilWarehouse\", \"BilAccount\", "
           "\"BilDate\", \"BilCurDebit\", \"BilCurCredit\", \"BilEqu\", \"BilDebit\", \"BilCredit\", \"BilDiscount\", "
           "\"BilRefID\", \"BilCount\")\n"
           "select " +
           bill + ", \"ScrJournal\", \"ScrMuniment\", " + warehouse +
           ", \"ScrAccount\", \"ScrDate\", 0, 0, 1, 0, 0, 0, \"ScrID\", (select count(*) from \"SrecMaterials\" "
           "where \"ScmatMaster\" = " +
           key + " and \"ScmatDiffQnt\" <> 0) from \"StcReconcilement\" where \"ScrID\" = " + key +
           "\non conflict (\"BilID\") do update set \"BilDate\" = excluded.\"BilDate\", \"BilCount\" = "
           "excluded.\"BilCount\";\n"
           "delete from \"BilItems\" where \"BtmMaster\" = " +
           bill +
           ";\n"
           "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
           "\"BtmWarehouse\", \"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmCategory\", \"BtmVariety\", "
           "\"BtmQnt\", \"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmEqu\", \"BtmTaxRate\", "
           "\"BtmTax\", \"BtmDiscountRate\", \"BtmDiscount\", \"BtmIncrementRate\", \"BtmIncrement\", "
           "\"BtmCurTotal\", \"BtmTotal\", \"BtmKind\", \"BtmNote\", \"BtmIsService\", \"BtmIsAuto\", "
           "\"BtmBilDiscount\", \"BtmFactor\", \"BtmSumFactor\")\n"
           "select " +
           bill + ", row_number() over (order by s.\"ScmatNumber\") - 1, 0, r.\"ScrMuniment\", r.\"ScrDate\", " +
           warehouse +
           ", r.\"ScrAccount\", s.\"ScmatElement\", s.\"ScmatUnity\", s.\"ScmatCategory\", s.\"ScmatVariety\", "
           "s.\"ScmatDiffQnt\", s.\"ScmatSize\", greatest(s.\"ScmatDiffQnt\" * s.\"ScmatSize\", 0), "
           "greatest(-s.\"ScmatDiffQnt\" * s.\"ScmatSize\", 0), s.\"ScmatPrice\", 1, 0, 0, 0, 0, 0, 0, "
           "s.\"ScmatDiffQnt\" * s.\"ScmatPrice\", s.\"ScmatDiffQnt\" * s.\"ScmatPrice\", 0, s.\"ScmatNote\", false, "
           "false, 0, 0, 0 from \"SrecMaterials\" s, \"StcReconcilement\" r where r.\"ScrID\" = " +
           key + " and s.\"ScmatMaster\" = " + key +
           " and s.\"ScmatDiffQnt\" <> 0;\n"
           "update \"StcReconcilement\" set \"ScrBilID\" = " +
           bill + " where \"ScrID\" = " + key +
           ";\n"
           "commit;\n";
}

std::vector<std::string> StoredRows(Int64 vID) {
    return benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase),
                                   "select concat_ws('|', \"ScmatNumber\", \"ScmatElement\", \"ScmatQnt\", "
                                   "\"ScmatInvQnt\", \"ScmatDiffQnt\") from \"SrecMaterials\" where \"ScmatMaster\" = " +
                                       std::to_string(vID) + " order by \"ScmatNumber\"");
}

// The lines of the count's adjustment bill, but for their warehouse.
std::vector<std::string> BillLines(Int64 vCount) {
    return benchPostgre::PsqlLines(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", \"BtmAccount\", "
        "\"BtmElement\", \"BtmUnity\", \"BtmCategory\", \"BtmVariety\", \"BtmQnt\", \"BtmUntSize\", \"BtmDebit\", "
        "\"BtmCredit\", \"BtmPrice\", \"BtmEqu\", \"BtmCurTotal\", \"BtmTotal\", \"BtmIsService\") from "
        "\"BilItems\" join \"StcReconcilement\" on \"ScrBilID\" = \"BtmMaster\" where \"ScrID\" = " +
            std::to_string(vCount) + " order by \"BtmNumber\"");
}

void LibraryCount() {
    TstcAgent& agent = Agent();
    const stcClasses::TSrecLines lines = stcClasses::BuildReconcilementLines(agent, kLibraryCount, 0);
    stcClasses::SaveReconcilement(agent, kLibraryCount, lines);
}

void PeerCount() {
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-q", "-v", "ON_ERROR_STOP=1", "-c", PeerScript()});
}

void Compared() {
    static const bool compared = [] {
        benchCold::FirstRuns("the stocktaking reconcilement", &Session(), LibraryCount, PeerCount);
        LibraryCount();
        PeerCount();
        const std::vector<std::string> ours = StoredRows(kLibraryCount);
        const std::vector<std::string> peer = StoredRows(kPeerCount);
        if (ours.size() < 5000 || ours != peer) throw std::runtime_error("the library and psql store other rows");
        const std::vector<std::string> ourBill = BillLines(kLibraryCount);
        const std::vector<std::string> peerBill = BillLines(kPeerCount);
        if (ourBill.empty() || ourBill != peerBill)
            throw std::runtime_error("the library and psql write other adjustment bills");
        std::printf("the library and psql store the same %zu reconciled rows and adjustment bills of %zu lines\n",
                    ours.size(), ourBill.size());
        return true;
    }();
    (void)compared;
}

void BM_ReconcilementBuildAndSave(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        LibraryCount();
    State.SetItemsProcessed(State.iterations() * 1000000);
}

void BM_PsqlReconcilementScript(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        PeerCount();
    State.SetItemsProcessed(State.iterations() * 1000000);
}

BENCHMARK(BM_ReconcilementBuildAndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlReconcilementScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcReconcilement_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(argc, argv,
                                                 {{"BM_ReconcilementBuildAndSave/iterations:3/real_time",
                                                   "BM_PsqlReconcilementScript/iterations:3/real_time"}},
                                                 benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
