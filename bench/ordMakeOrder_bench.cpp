// Links: orderly
// Delivering a sale request of 100 lines over a firm database made from the
// schema projects (core, documents, agenda, accounting, services, stock and
// orders), in one run, two ways:
//   - through the orders library: the orders agent's MakeDeliver, which
//     reads the request's lines with what is open of them, taxes them for
//     the delivery kind and writes the delivery, its lines and taxes, its
//     stock bill with its lines and taxes, and its voucher, its journal put
//     under the request's;
//   - psql running the same rows as one script in one transaction: the
//     delivery's header with \gset for its id and journal, the journal's
//     parent, its lines and taxes, the bill's header (\gset) with its lines
//     and taxes, the voucher's header (\gset) and its lines, all as
//     multi-row inserts of literals. The script holds the rows the library
//     wrote for a first request, each reference to that request, its
//     delivery, journal, bill or voucher made a psql variable.
// Each timed delivery is of a request of its own, written through the order
// writer before its timing starts: 100 lines of 100 materials, 4 units each
// at prices 10 to 34.75, 15 % output tax, Arabic notes. The database's own
// work (journals, order totals and summaries, bill numbers) runs for both.
// Before timing, both sides deliver one request and the rows they stored
// are compared; the ratio at the end is psql's time over the library's
// (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/ordMakeOrder_bench.sh
// starts a cluster and runs this.

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "bench/benchFirm.h"
#include "bench/benchOrders.h"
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
#include <utility>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_make_order";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kRequestKind = 41;
constexpr Integer kDeliverKind = 47;
constexpr Integer kCustomer = 501;
constexpr Integer kLines = 100;

using benchOrders::KindRow;

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchStock::InsertSaleBasics(firm);
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (511, 'المخزون'), (570, 'بضاعة بالطريق')");
        benchOrders::InsertMaterials(firm);
        std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
        request->SetAccMaterial(510);
        request->SetAccTax(520);
        run(KindRow(kRequestKind, "طلب مبيعات", "ordSaleRequest", *request));
        std::unique_ptr<TordSaleDeliverMuniment> deliver = rtl::New<TordSaleDeliverMuniment>();
        deliver->SetAccount(570);
        deliver->SetAccMaterial(511);
        deliver->SetAccTax(520);
        run(KindRow(kDeliverKind, "تسليم مبيعات", "ordSaleDeliver", *deliver));
        // A firm with history: 200 earlier bills of every material, so that
        // the database plans its statements for tables that hold rows.
        run("insert into \"Bills\" (\"BilDate\", \"BilAccount\", \"BilWarehouse\") select date '2024-03-01', 501, "
            "101 from generate_series(1, 200)");
        run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmCurTotal\", \"BtmTotal\", "
            "\"BtmEqu\") select b.\"BilID\", n, b.\"BilDate\", 101, 1000 + n, 5, 0, 5, 1, 10, 50, 50, 1 from "
            "\"Bills\" b cross join generate_series(0, 99) n");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchOrders::LogIn(kDatabase, kAdmin, kPassword);
    }();
    return *session;
}

TkvcSQLTransaction& Transaction() {
    (void)Session();
    return stcClasses::stcAgent()->SessionTransaction();
}

TordAgent& Orders() {
    (void)Session();
    TordAgent* agent = ordClasses::ordAgent();
    if (agent == nullptr) throw std::runtime_error("the orders agent is not open");
    return *agent;
}

// A sale request of kLines lines with its voucher, committed; its id.
Int64 WriteRequest() {
    static const std::unique_ptr<TMatClassesItems> classes = std::make_unique<TMatClassesItems>(&Transaction());
    TOrdWriter writer;
    writer.SetMuniment(kRequestKind);
    writer.SetAccount(kCustomer);
    writer.SetDate(rtl::EncodeDate(2024, 3, 5));
    writer.SetCur(1);
    writer.SetEqu(1);
    writer.SetWarehouse(101);
    writer.SetNote("طلب العميل رقم ١٢");
    for (Integer i = 0; i < kLines; ++i) {
        TBtmBand band = TBtmBand::Create(1000 + i % 100);
        band.Qnt = Currency(4);
        band.UntSize = 1;
        band.Price = 10 + (i % 100) * 0.25;
        band.Tax = Currency::FromDouble(4 * band.Price * 0.15);
        band.ElmClassID = 4;
        band.Note = "بند رقم " + std::to_string(i);
        (void)band.Fixup(-1);
        writer.RegisterBand(band);
        writer.TaxBuffer().RegisterTax(band.Number, 8, Currency(15), band.Tax);
    }
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    try {
        const Int64 id = writer.Write(transaction);
        writer.WriteVoucher(transaction, id, *classes, TAccExpensesArr());
        transaction.Commit();
        return id;
    } catch (...) {
        transaction.Rollback();
        throw;
    }
}

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

std::string Scalar(const std::string& vSQL) {
    return benchPostgre::PsqlFirstLine(Firm(), vSQL);
}

// What the library wrote for one delivery, and the ids its rows name.
struct TMade {
    std::string Request, Delivery, Journal, Bill, Voucher;
};

TMade MadeOf(const std::string& vRequest, const std::string& vDelivery) {
    TMade made{vRequest, vDelivery, {}, {}, {}};
    made.Journal = Scalar("select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " + vDelivery);
    made.Bill = Scalar("select \"BilID\" from \"Bills\" where \"BilRefID\" = " + vDelivery);
    made.Voucher = Scalar("select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = " +
                          std::to_string(kDeliverKind) + " and \"VouRefID\" = " + vDelivery);
    if (made.Journal.empty() || made.Bill.empty() || made.Voucher.empty())
        throw std::runtime_error("the delivery " + vDelivery + " lacks its journal, bill or voucher");
    return made;
}

// The rows of vTable that vWhere selects as one multi-row insert of
// literals: the columns the database numbers itself left out (and those of
// vSkip); a reference column (…Master, …RefID, …Journal) naming one of the
// made ids takes its psql variable; vTail ends the statement.
std::string InsertOf(const std::string& vTable, const std::string& vWhere, const TMade& vMade,
                     const std::vector<std::string>& vSkip, const std::string& vTail = ";") {
    const std::vector<std::string> columns = benchPostgre::PsqlLines(
        Firm(), "select column_name from information_schema.columns where table_schema = 'public' and table_name = " +
                    prmSQL::SQLStr(vTable).str() +
                    " and coalesce(column_default, '') not like 'nextval%' and is_generated = 'NEVER' order by "
                    "ordinal_position");
    std::string names, cells;
    for (const std::string& column : columns) {
        bool skipped = false;
        for (const std::string& skip : vSkip)
            skipped = skipped || skip == column;
        if (skipped) continue;
        const std::string quoted = "\"" + column + "\"";
        std::string cell = "coalesce(quote_literal(" + quoted + "::text), 'null')";
        const auto endsWith = [&column](const std::string& vSuffix) {
            return column.size() > vSuffix.size() &&
                   column.compare(column.size() - vSuffix.size(), vSuffix.size(), vSuffix) == 0;
        };
        if (endsWith("Master") || endsWith("RefID") || endsWith("Journal")) {
            const std::vector<std::pair<std::string, std::string>> variables = {
                {vMade.Request, ":req"}, {vMade.Delivery, ":ord"}, {vMade.Journal, ":jur"},
                {vMade.Bill, ":bil"},    {vMade.Voucher, ":vou"}};
            std::string choice = "case " + quoted + "::text";
            for (const auto& [id, variable] : variables)
                choice += " when '" + id + "' then '" + variable + "'";
            cell = choice + " else " + cell + " end";
        }
        names += (names.empty() ? "" : ", ") + quoted;
        cells += (cells.empty() ? "" : " || ', ' || ") + cell;
    }
    const std::string rows = benchPostgre::PsqlText(
        Firm(), "select string_agg('(' || " + cells + " || ')', E',\\n') from \"" + vTable + "\" where " + vWhere);
    std::string values = rows;
    while (!values.empty() && values.back() == '\n')
        values.pop_back();
    if (values.empty()) return {};
    return "insert into \"" + vTable + "\" (" + names + ") values\n" + values + vTail + "\n";
}

// The delivery of request :req as psql writes it, from the rows the library wrote for vMade.
std::string PsqlScript(const TMade& vMade) {
    std::string script = "begin;\n";
    script += InsertOf("Orders", "\"OrdID\" = " + vMade.Delivery, vMade, {"OrdJournal"},
                       " returning \"OrdID\" as ord, \"OrdJournal\" as jur \\gset");
    script += "update \"Journals\" set \"JurParent\" = (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = :req) "
              "where \"JurID\" = :jur;\n";
    script += InsertOf("OrdItems", "\"OtmMaster\" = " + vMade.Delivery, vMade, {});
    script += InsertOf("OtmTaxes", "\"OtxMaster\" = " + vMade.Delivery, vMade, {});
    script += InsertOf("Bills", "\"BilID\" = " + vMade.Bill, vMade, {}, " returning \"BilID\" as bil \\gset");
    script += InsertOf("BilItems", "\"BtmMaster\" = " + vMade.Bill, vMade, {});
    const std::string taxMaster = Scalar("select column_name from information_schema.columns where table_name = "
                                         "'BtmTaxes' and column_name like '%Master'");
    if (!taxMaster.empty())
        script += InsertOf("BtmTaxes", "\"" + taxMaster + "\" = " + vMade.Bill, vMade, {});
    script += InsertOf("Vouchers", "\"VouID\" = " + vMade.Voucher, vMade, {}, " returning \"VouID\" as vou \\gset");
    script += InsertOf("VouItems", "\"ItmMaster\" = " + vMade.Voucher, vMade, {});
    return script + "commit;\n";
}

// The delivery of vRequest as stored, its ids left out: header, lines,
// taxes, the bill's lines and taxes, the voucher's lines, what the request
// has left open.
std::string StoredRows(const std::string& vRequest) {
    const std::string delivery = "(select max(\"OrdID\") from \"Orders\" where \"OrdMuniment\" = " +
                                 std::to_string(kDeliverKind) + " and \"OrdRefID\" = " + vRequest + ")";
    const std::string bill = "(select \"BilID\" from \"Bills\" where \"BilRefID\" = " + delivery + ")";
    const std::string voucher = "(select \"VouID\" from \"Vouchers\" where \"VouMuniment\" = " +
                                std::to_string(kDeliverKind) + " and \"VouRefID\" = " + delivery + ")";
    return benchPostgre::PsqlText(
        Firm(),
        "select concat_ws('|', o.\"OrdMuniment\", o.\"OrdAccount\", o.\"OrdWarehouse\", o.\"OrdCurDebit\", "
        "o.\"OrdCurCredit\", o.\"OrdDebit\", o.\"OrdCredit\", o.\"OrdCount\", o.\"OrdNote\", j.\"JurParent\" = "
        "r.\"OrdJournal\") from \"Orders\" o join \"Journals\" j on j.\"JurID\" = o.\"OrdJournal\" join \"Orders\" r on "
        "r.\"OrdID\" = " +
            vRequest + " where o.\"OrdID\" = " + delivery +
            " union all select string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", "
            "\"OtmTax\", \"OtmDiscount\", \"OtmDebit\", \"OtmCredit\", \"OtmNote\", \"OtmRefID\" = " +
            vRequest + "), E'\\n' order by \"OtmNumber\") from \"OrdItems\" where \"OtmMaster\" = " + delivery +
            " union all select string_agg(concat_ws('|', \"OtxNumber\", \"OtxTax\", \"OtxTaxRate\", \"OtxTaxValue\"), "
            "E'\\n' order by \"OtxNumber\") from \"OtmTaxes\" where \"OtxMaster\" = " +
            delivery +
            " union all select string_agg(concat_ws('|', \"BtmNumber\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\", "
            "\"BtmPrice\", \"BtmTax\"), E'\\n' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
            bill +
            " union all select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmAccount\", \"ItmCurDebit\", "
            "\"ItmCurCredit\", \"ItmJournal\" = (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
            delivery + ")), E'\\n' order by \"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " + voucher +
            " union all select concat_ws('|', count(*), sum(\"OdtDebit\"), sum(\"OdtCredit\")) from \"OrdTotals\" "
            "where \"OdtMaster\" = " +
            vRequest);
}

const std::string& Script() {
    static const std::string script = [] {
        const Int64 request = WriteRequest();
        const Int64 delivery = Orders().MakeDeliver(request, kDeliverKind);
        if (delivery == 0) throw std::runtime_error("MakeDeliver wrote nothing");
        const std::string ours = StoredRows(std::to_string(request));
        std::string text = PsqlScript(MadeOf(std::to_string(request), std::to_string(delivery)));
        const std::string peer = std::to_string(WriteRequest());
        const benchPostgre::TScriptFile file(text);
        benchPostgre::Psql(Firm(), {"-v", "req=" + peer, "-f", file.Path()});
        const std::string theirs = StoredRows(peer);
        const bool same = ours == theirs && ours.size() >= static_cast<size_t>(kLines) * 20;
        if (!same) std::ofstream("/tmp/kv_bench_make_order.sql") << text;
        benchPostgre::RequireSameRows(same, "make_order", "the library", ours, theirs);
        std::printf("MakeDeliver and psql store the same delivery of %d lines with its taxes, bill and voucher\n",
                    kLines);
        return text;
    }();
    return script;
}

void BM_OrdMakeDeliver(benchmark::State& State) {
    (void)Script();
    for (auto _ : State) {
        State.PauseTiming();
        const Int64 request = WriteRequest();
        State.ResumeTiming();
        if (Orders().MakeDeliver(request, kDeliverKind) == 0) State.SkipWithError("nothing written");
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlDeliverScript(benchmark::State& State) {
    const benchPostgre::TScriptFile file(Script());
    for (auto _ : State) {
        State.PauseTiming();
        const std::string request = std::to_string(WriteRequest());
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-v", "req=" + request, "-f", file.Path()});
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_OrdMakeDeliver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlDeliverScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordMakeOrder_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_OrdMakeDeliver/iterations:5/real_time", "BM_PsqlDeliverScript/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
