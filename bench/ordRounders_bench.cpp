// Links: orderly
// The year roll-over of open sale requests over two firm databases made from
// the schema projects (core, documents, agenda, accounting, services, stock
// and orders) on one cluster, in one run, two ways:
//   - through the orders library: the request rounder reads the closing
//     year's 1,000 open sale requests of 10 lines each (their lines, headers
//     and the accounts for the notes) and writes each, under the request
//     kind the roll-over names, into the new year's database with its lines
//     and its voucher (journal numbered by the database);
//   - psql running one hand-written script in one transaction that writes the
//     same rows: every order's header, its lines, its voucher and the
//     voucher's lines, as multi-row inserts of literals; the script is made
//     from the rows the library wrote in a first round, each order and
//     voucher given its id again plus a psql offset and its journal the one
//     the database numbers for the order.
// Each timed round commits what it wrote; the rows both sides wrote in a
// first round are compared first. The ratio at the end is psql's time over
// the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/ordRounders_bench.sh
// starts a cluster and runs this.

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchOrders.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kSource = "kv_bench_rounders_old";
constexpr const char* kTarget = "kv_bench_rounders_new";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kRequestKind = 41;
constexpr Integer kNewRequestKind = 42;
constexpr Integer kRequests = 1000;
constexpr Integer kLines = 10;

using benchOrders::KindRow;

// Both years' reference data and kinds; the closing year's open requests.
void Fill() {
    static const bool filled = [] {
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        std::unique_ptr<TordSaleRequestsMuniment> carried = rtl::New<TordSaleRequestsMuniment>();
        carried->SetAccount(501);
        carried->SetAccMaterial(510);
        for (const char* database : {kSource, kTarget}) {
            const std::string firm = benchSession::CreateFirmWithAdministrator(database, kAdmin, kPassword);
            const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
            benchStock::InsertSaleBasics(firm);
            run("update \"Accounts\" set \"ElmCode\" = '12' || \"ElmID\"");
            benchOrders::InsertMaterials(firm);
            run(KindRow(kRequestKind, "طلب مبيعات", "ordSaleRequest", *request));
            run(KindRow(kNewRequestKind, "طلب مبيعات مدور", "ordSaleRequest", *carried));
        }
        const std::string old = benchPostgre::DatabaseInfo(kSource);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(old, {"-c", vSQL}); };
        run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdAccount\", \"OrdDate\", \"OrdCur\", \"OrdEqu\", "
            "\"OrdWarehouse\", \"OrdNote\") select 5000 + r, 41, 501, date '2023-12-01' + (r % 28), 1, 1, 101, "
            "'طلب العميل رقم ' || r from generate_series(1, " +
            std::to_string(kRequests) + ") r");
        run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmQnt\", "
            "\"OtmUntSize\", \"OtmDebit\", \"OtmCredit\", \"OtmPrice\", \"OtmDiscount\", \"OtmNote\") select 5000 + "
            "r, n, 41, 1000 + (r * 7 + n) % 100, -(n + 1), 1, 0, n + 1, 10 + n * 0.25, 0, 'بند ' || n from "
            "generate_series(1, " +
            std::to_string(kRequests) + ") r cross join generate_series(0, " + std::to_string(kLines - 1) + ") n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchOrders::LogIn(kTarget, kAdmin, kPassword);
    }();
    return *session;
}

TkvcSQLTransaction& Target() {
    (void)Session();
    return stcClasses::stcAgent()->SessionTransaction();
}

TkvcSQLTransaction& Source() {
    static const std::unique_ptr<TkvcPGConnection> connection = [] {
        Fill();
        return benchFirm::Connect(kSource);
    }();
    static const std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    return *transaction;
}

std::string NewFirm() {
    return benchPostgre::DatabaseInfo(kTarget);
}

// One round through the library, committed; what the target holds after it.
void LibraryRound() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("OrdSaleRequestMun")->SetAsInteger(kNewRequestKind);
    TkvcSQLTransaction& source = Source();
    TkvcSQLTransaction& target = Target();
    source.Start();
    target.Start();
    try {
        TRequestOrdersRounder::DoRoundData(source, target, *params);
        target.Commit();
        source.Rollback();
    } catch (...) {
        target.Rollback();
        source.Rollback();
        throw;
    }
}

// vTable's rows of vWhere as one multi-row insert of literals; vValue gives
// a column's value expression (vColumn quoted) or "" to leave it out.
std::string InsertOf(const std::string& vTable, const std::string& vWhere,
                     const std::function<std::string(const std::string& Column)>& vValue) {
    const std::vector<std::string> columns = benchPostgre::PsqlLines(
        NewFirm(), "select column_name from information_schema.columns where table_schema = 'public' and table_name = " +
                       prmSQL::SQLStr(vTable).str() + " and is_generated = 'NEVER' order by ordinal_position");
    std::string names, cells;
    for (const std::string& column : columns) {
        const std::string cell = vValue("\"" + column + "\"");
        if (cell.empty()) continue;
        names += (names.empty() ? "" : ", ") + ("\"" + column + "\"");
        cells += (cells.empty() ? "" : " || ', ' || ") + cell;
    }
    std::string rows = benchPostgre::PsqlText(
        NewFirm(), "select string_agg('(' || " + cells + " || ')', E',\\n') from \"" + vTable + "\" where " + vWhere);
    while (!rows.empty() && rows.back() == '\n')
        rows.pop_back();
    return rows.empty() ? std::string() : "insert into \"" + vTable + "\" (" + names + ") values\n" + rows + ";\n";
}

std::string Literal(const std::string& vColumn) {
    return "coalesce(quote_literal(" + vColumn + "::text), 'null')";
}

// The script of the rows the first library round wrote (orders of the
// carried kind with ids up to vLast): ids moved by :off.
std::string PsqlScript(const std::string& vLast) {
    const std::string orders = "\"OrdMuniment\" = " + std::to_string(kNewRequestKind) + " and \"OrdID\" <= " + vLast;
    const std::string vouchers = "\"VouMuniment\" = " + std::to_string(kNewRequestKind) + " and \"VouRefID\" <= " + vLast;
    std::string script = "begin;\n";
    script += InsertOf("Orders", orders, [](const std::string& vColumn) -> std::string {
        if (vColumn == "\"OrdJournal\"") return {};
        if (vColumn == "\"OrdID\"") return "'(' || \"OrdID\" || ' + :off)'";
        return Literal(vColumn);
    });
    script += InsertOf("OrdItems", "\"OtmMaster\" in (select \"OrdID\" from \"Orders\" where " + orders + ")",
                       [](const std::string& vColumn) -> std::string {
                           if (vColumn == "\"OtmMaster\"") return "'(' || \"OtmMaster\" || ' + :off)'";
                           return Literal(vColumn);
                       });
    script += InsertOf("Vouchers", vouchers, [](const std::string& vColumn) -> std::string {
        if (vColumn == "\"VouID\"") return "'(' || \"VouID\" || ' + :off)'";
        if (vColumn == "\"VouRefID\"") return "'(' || \"VouRefID\" || ' + :off)'";
        if (vColumn == "\"VouJournal\"")
            return "'(select \"OrdJournal\" from \"Orders\" where \"OrdID\" = ' || \"VouRefID\" || ' + :off)'";
        return Literal(vColumn);
    });
    script += InsertOf(
        "VouItems", "\"ItmMaster\" in (select \"VouID\" from \"Vouchers\" where " + vouchers + ")",
        [](const std::string& vColumn) -> std::string {
            if (vColumn == "\"ItmMaster\"") return "'(' || \"ItmMaster\" || ' + :off)'";
            if (vColumn == "\"ItmJournal\"")
                return "'(select \"OrdJournal\" from \"Orders\" where \"OrdID\" = ' || (select \"VouRefID\" from "
                       "\"Vouchers\" where \"VouID\" = \"ItmMaster\") || ' + :off)'";
            return Literal(vColumn);
        });
    return script + "commit;\n";
}

// The carried orders above vFrom as stored, their ids left out.
std::string StoredRows(const std::string& vFrom) {
    const std::string orders = "o.\"OrdMuniment\" = " + std::to_string(kNewRequestKind) + " and o.\"OrdID\" > " + vFrom;
    return benchPostgre::PsqlText(
        NewFirm(),
        "select string_agg(concat_ws('|', o.\"OrdAccount\", o.\"OrdDate\", o.\"OrdCurDebit\", o.\"OrdCurCredit\", "
        "o.\"OrdCount\", o.\"OrdNote\", (select string_agg(concat_ws(',', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", "
        "\"OtmPrice\", \"OtmCredit\"), ';' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = o.\"OrdID\"), "
        "(select string_agg(concat_ws(',', i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmJournal\" = "
        "o.\"OrdJournal\"), ';' order by i.\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
        "i.\"ItmMaster\" where v.\"VouMuniment\" = o.\"OrdMuniment\" and v.\"VouRefID\" = o.\"OrdID\")), E'\\n' order by "
        "o.\"OrdNote\", o.\"OrdID\") from \"Orders\" o where " +
            orders);
}

std::string MaxID(const char* vTable, const char* vColumn) {
    return benchPostgre::PsqlFirstLine(NewFirm(), std::string("select coalesce(max(\"") + vColumn + "\"), 0) from \"" +
                                                      vTable + "\"");
}

// A free id offset for the next psql round: ten million past every order
// and voucher id, where the ids the database numbers the library's rows
// with never come.
std::string NextOffset() {
    const long long orders = std::stoll(MaxID("Orders", "OrdID"));
    const long long vouchers = std::stoll(MaxID("Vouchers", "VouID"));
    return std::to_string(std::max(orders, vouchers) + 10000000);
}

const std::string& Script() {
    static const std::string script = [] {
        (void)Session();
        const std::string before = MaxID("Orders", "OrdID");
        LibraryRound();
        const std::string ours = StoredRows(before);
        const std::string last = MaxID("Orders", "OrdID");
        std::string text = PsqlScript(last);
        const std::string theirsFrom = last;
        const benchPostgre::TScriptFile file(text);
        benchPostgre::Psql(NewFirm(), {"-v", "off=" + NextOffset(), "-f", file.Path()});
        const std::string theirs = StoredRows(theirsFrom);
        const bool same = ours == theirs && ours.size() >= static_cast<size_t>(kRequests) * 50;
        benchPostgre::RequireSameRows(same, "rounders", "the library", ours, theirs);
        std::printf("The request rounder and psql store the same %d requests of %d lines with their vouchers\n",
                    kRequests, kLines);
        return text;
    }();
    return script;
}

void BM_OrdRequestRounder(benchmark::State& State) {
    (void)Script();
    for (auto _ : State)
        LibraryRound();
    State.SetItemsProcessed(State.iterations() * kRequests * kLines);
}

void BM_PsqlRequestScript(benchmark::State& State) {
    const benchPostgre::TScriptFile file(Script());
    for (auto _ : State) {
        State.PauseTiming();
        const std::string offset = NextOffset();
        State.ResumeTiming();
        benchPostgre::Psql(NewFirm(), {"-v", "off=" + offset, "-f", file.Path()});
    }
    State.SetItemsProcessed(State.iterations() * kRequests * kLines);
}

BENCHMARK(BM_OrdRequestRounder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlRequestScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordRounders_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_OrdRequestRounder/iterations:3/real_time", "BM_PsqlRequestScript/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
