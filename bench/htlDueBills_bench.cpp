// Links: innkeep
// A night's dues of a hotel written as bills over a firm database made from
// the schema projects (core to stock and the hotel's), in one run, two ways:
//   - through the hotel agent: ThtlAgent::WriteDueBills of the due document,
//     its 200 dues selected, locked and read again, each written as a bill
//     of one line (a service of 115.00 at an output tax of 15 %) with its
//     tax, its voucher, its journal under the booking's, the entry's bill
//     and the room's descriptor value, in one transaction of the
//     administrator's session (the new bills go together: a statement for
//     all bills with their lines and taxes, one for the vouchers, one for
//     their lines, and one each for the journals, the entries and the
//     descriptor values);
//   - psql running the same rows as one hand-written script in one
//     transaction: the dues locked, then per due the bill with \gset for
//     its id and journal, its line, its tax, its voucher and four voucher
//     lines, the journal's parent, the entry's bill and the descriptor
//     value.
// 20 bookings of ten nights in 20 rooms, guests with Arabic names. The
// database's own work (journals, totals, the entries' checks) runs for both.
// Before timing, both sides write the dues once and the rows they stored are
// compared; between runs the bills are taken away again. The ratio at the
// end is psql's time over the agent's (above 1: the agent is faster). With
// KV_BENCH_COLD set, each side first runs on a server just restarted
// (bench/benchCold.h).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/htlDueBills_bench.sh
// starts a cluster and runs this.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "bench/benchCold.h"
#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_hotel_dues";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kBookings = 20;
constexpr int kNights = 10;
constexpr int kDues = kBookings * kNights;
constexpr Int64 kDocument = 255;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchStock::InsertSaleBasics(firm);
        const std::string parent = htlUtils::DueParent(kDocument);
        for (const std::string& sql : std::vector<std::string>{
                 "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (590, 'إيرادات الغرف')",
                 "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
                 "\"MunCategory\", \"MunOptions\") values (32, 'فاتورة نزلاء', 'SaleBill', false, 0, '', '')",
                 "insert into \"viewMatServices\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                 "\"MtsClass\") values (62, 'إقامة ليلة', 590, -1, 4)",
                 "insert into \"RomStates\" (\"RmstID\", \"RmstName\") values (1, 'جاهزة')",
                 "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 115)",
                 "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 62)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
                 "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") select "
                 "1000 + r, (1000 + r)::text, 10, 1, 1 from generate_series(0, 19) r",
                 "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") select 5000 + g, 'ضيف رقم ' || g, 501 "
                 "from generate_series(0, 19) g",
                 "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Hotels', 0, "
                 "'Options', '{\"DueMuniment\": 32, \"DscRoom\": 5}')",
                 "insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") select 'Register', json_build_object("
                 "'BokRoom', 1000 + b, 'BokGuest', 5000 + b, 'BokAccount', 501, 'BokClass', 1, 'BokCur', 1, 'BokPrice', "
                 "115, 'BokInDate', '2026-03-01', 'BokOutDate', '2026-03-11')::text from generate_series(0, 19) b",
                 "insert into \"BokEntries\" (\"BkenGuid\", \"BkenBooking\", \"BkenDate\", \"BkenElement\", \"BkenCur\", "
                 "\"BkenEqu\", \"BkenCurDebit\", \"BkenRefUID\", \"BkenParent\") select 'Due', e.\"BkenBooking\", "
                 "date '2026-03-01' + n, 62, 1, 1, 115, e.\"BkenUID\", '" + parent + "' from \"BokEntries\" e cross "
                 "join generate_series(0, 9) n where e.\"BkenGuid\" = 'Service' order by n, e.\"BkenBooking\"",
                 "vacuum (analyze)",
             })
            benchPostgre::Psql(firm, {"-c", sql});
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        return benchSession::LogInWithAgent<ThtlAgent>("ThtlAgent", kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

int WriteThroughAgent() {
    (void)Session();
    TkvcSQLTransaction& transaction = stcClasses::stcAgent()->SessionTransaction();
    transaction.Start();
    try {
        const std::vector<Int64> bills = htlClasses::htlAgent()->WriteDueBills(transaction, kDocument);
        transaction.Commit();
        return static_cast<int>(bills.size());
    } catch (...) {
        transaction.Rollback();
        throw;
    }
}

// The bills taken away again and the dues unbilled, as before the first run.
void Unbill() {
    benchPostgre::Psql(
        Firm(),
        {"-c", "begin; create temporary table j on commit drop as select \"BilID\" as b, \"BilJournal\" as j from "
               "\"Bills\" where \"BilRefID\" = 255; delete from \"DscData\" where \"DscdGuid\" = 'Bills' and \"DscdID\" "
               "in (select b from j); update \"BokEntries\" set \"BkenRefID\" = null, \"BkenRefMuniment\" = null where "
               "\"BkenGuid\" = 'Due'; delete from \"Vouchers\" where \"VouJournal\" in (select j from j); delete from "
               "\"Bills\" where \"BilID\" in (select b from j); delete from \"Journals\" where \"JurID\" in (select j "
               "from j); commit;"});
}

// The dues in the order the agent bills them: UID, date, booking, its code and journal, the guest and room.
struct TBenchDue {
    std::string UID, Date, Booking, Code, Journal, Guest, Room;
};

std::vector<TBenchDue> Dues() {
    std::vector<TBenchDue> dues;
    for (const std::string& line : benchPostgre::PsqlLines(
             Firm(), "select concat_ws('|', e.\"BkenUID\", e.\"BkenDate\"::date, e.\"BkenBooking\", b.\"BokCode\", "
                     "b.\"BokJournal\", e.\"BkenGuest\", e.\"BkenRoom\") from \"BokEntries\" e join \"Bookings\" b on "
                     "b.\"BokUID\" = e.\"BkenBooking\" where e.\"BkenGuid\" = 'Due' order by e.\"BkenDate\", "
                     "e.\"BkenCreateDate\"")) {
        std::vector<std::string> cells;
        size_t from = 0;
        for (size_t at = line.find('|'); at != std::string::npos; from = at + 1, at = line.find('|', from))
            cells.push_back(line.substr(from, at - from));
        cells.push_back(line.substr(from));
        if (cells.size() == 7) dues.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return dues;
}

// The same bills as one psql script.
std::string PsqlScript(const std::vector<TBenchDue>& vDues) {
    // The dues locked first, as the agent reads them again under their locks.
    std::string script = "begin;\nselect count(*) from (select 1 from \"BokEntries\" where \"BkenParent\" = '" +
                         htlUtils::DueParent(kDocument) +
                         "' and \"BkenGuid\" = 'Due' and \"BkenState\" = 0 order by \"BkenUID\" for update) d;\n";
    for (const TBenchDue& due : vDues) {
        const std::string date = "'" + due.Date + "'";
        script +=
            "insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilRefID\", "
            "\"BilRefUID\", \"BilCur\", \"BilEqu\", \"BilDoc\", \"BilNote\", \"BilCurDebit\", \"BilCurCredit\", "
            "\"BilDebit\", \"BilCredit\", \"BilCount\", \"BilDiscount\") values (32, " + date + ", 501, null, 255, '" +
            due.Booking + "', 1, 1, '" + due.Code + "', '[" + due.Room + "]', 0, 115, 0, 115, 1, 0) returning "
            "\"BilID\" as bil, \"BilJournal\" as jur \\gset\n"
            "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
            "\"BtmAccount\", \"BtmElement\", \"BtmQnt\", \"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", "
            "\"BtmCur\", \"BtmEqu\", \"BtmTaxRate\", \"BtmTax\", \"BtmDiscountRate\", \"BtmDiscount\", \"BtmCurTotal\", "
            "\"BtmTotal\", \"BtmIsService\", \"BtmIsAuto\", \"BtmKind\") values (:bil, 0, 0, 32, " + date +
            ", 501, 62, -1, 0, 0, 1, 100, 1, 1, 15, -15, 0, 0, -115, -115, true, false, 0);\n"
            "insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
            "values (:bil, 0, 8, 15, -15);\n"
            "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
            "\"VouCredit\", \"VouRefID\", \"VouCount\") values (:jur, 32, 501, " + date +
            ", 115, 115, :bil, 4) returning \"VouID\" as vou \\gset\n"
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
            "\"ItmCredit\") values (:vou, 0, 0, 32, :jur, " + date + ", 501, 1, 1, 100, 0, 100, 0), (:vou, 1, 0, 32, "
            ":jur, " + date + ", 510, 1, 1, 0, 100, 0, 100), (:vou, 2, 1, 32, :jur, " + date +
            ", 501, 1, 1, 15, 0, 15, 0), (:vou, 3, 1, 32, :jur, " + date + ", 520, 1, 1, 0, 15, 0, 15);\n"
            "update \"Journals\" set \"JurParent\" = " + due.Journal + " where \"JurID\" = :jur;\n"
            "update \"BokEntries\" set \"BkenRefID\" = :bil, \"BkenRefMuniment\" = 32 where \"BkenUID\" = '" + due.UID +
            "';\n"
            "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Bills', 0, :bil, 0, 5, '" + due.Room + "');\n";
    }
    return script + "commit;\n";
}

// What the bills of the due document hold, as psql prints it, one line a due.
std::string StoredBills() {
    return benchPostgre::PsqlText(
        Firm(),
        "select string_agg(concat_ws('|', e.\"BkenUID\", b.\"BilMuniment\", b.\"BilDate\", b.\"BilAccount\", "
        "b.\"BilRefUID\", b.\"BilDoc\", b.\"BilNote\", b.\"BilCurCredit\", b.\"BilCredit\", i.\"BtmElement\", "
        "i.\"BtmQnt\", i.\"BtmCredit\", i.\"BtmPrice\", i.\"BtmTax\", i.\"BtmCurTotal\", t.\"BtxTaxValue\", "
        "(select string_agg(concat_ws(':', \"ItmAccount\", \"ItmDebit\", \"ItmCredit\"), ',' order by \"ItmAccount\") "
        "from \"VouItems\" where \"ItmJournal\" = b.\"BilJournal\"), j.\"JurParent\" = k.\"BokJournal\", d.\"DscdValue\"), "
        "E'\\n' order by e.\"BkenUID\") from \"BokEntries\" e join \"Bills\" b on b.\"BilID\" = "
        "e.\"BkenRefID\" join \"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" left join \"BtmTaxes\" t on t.\"BtxMaster\" "
        "= b.\"BilID\" join \"Journals\" j on j.\"JurID\" = b.\"BilJournal\" join \"Bookings\" k on k.\"BokUID\" = "
        "e.\"BkenBooking\" left join \"DscData\" d on d.\"DscdGuid\" = 'Bills' and d.\"DscdID\" = b.\"BilID\" where "
        "e.\"BkenGuid\" = 'Due'");
}

void Compared() {
    static const bool compared = [] {
        (void)Session();
        const int written = WriteThroughAgent();
        const std::string ours = StoredBills();
        Unbill();
        const benchPostgre::TScriptFile script(PsqlScript(Dues()));
        benchPostgre::Psql(Firm(), {"-f", script.Path()});
        const std::string peer = StoredBills();
        Unbill();
        benchPostgre::RequireSameRows(written == kDues && ours == peer, "hotel_dues",
                                      "the agent (" + std::to_string(written) + " bills)", ours, peer);
        std::printf("the agent and psql store the same %d bills, taxes, vouchers and descriptor values\n", kDues);
        benchCold::FirstRuns(
            "the due bills", &Session(), [] { (void)WriteThroughAgent(); },
            [&script] { benchPostgre::Psql(Firm(), {"-f", script.Path()}); }, Unbill);
        Unbill();
        return true;
    }();
    (void)compared;
}

void BM_htlWriteDueBills(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        if (WriteThroughAgent() != kDues) State.SkipWithError("not every due was billed");
        State.PauseTiming();
        Unbill();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kDues);
}

void BM_PsqlDueBillsScript(benchmark::State& State) {
    Compared();
    const std::string script = PsqlScript(Dues());
    for (auto _ : State) {
        State.PauseTiming();
        const benchPostgre::TScriptFile file(script);
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", file.Path()});
        State.PauseTiming();
        Unbill();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kDues);
}

BENCHMARK(BM_htlWriteDueBills)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlDueBillsScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "htlDueBills_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_htlWriteDueBills/iterations:5/real_time", "BM_PsqlDueBillsScript/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
