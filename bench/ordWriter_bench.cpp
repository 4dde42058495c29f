// Links: orderly
// Saving a sale request of 1,000 lines over a firm database made from the
// schema projects (core, documents, agenda, accounting, services, stock and
// orders), in one run, two ways:
//   - through the orders library: a TOrdWriter filled with the lines, a
//     serial and a tax of each line, then Write and WriteVoucher in one level
//     of the administrator's session transaction, as the order form saves an
//     order: the header insert returning its id and journal, the lines,
//     serials and taxes each in one statement of bound arrays, the voucher
//     looked up and inserted with its lines in one more;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header with \gset for its id and journal, the lines,
//     serials and taxes as multi-row inserts of literals, the voucher header
//     and its four lines.
// 1,000 lines of 100 materials at prices 10 to 34.75, 2 units each, an output
// tax of 15 %, Arabic notes, in a firm that holds 200 earlier bills of the
// materials. The database's own work (journals, order totals and summaries,
// first states) runs for both. Before timing, both sides save one order and
// the rows they stored are compared; the ratio at the end is psql's time over
// the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/ordWriter_bench.sh
// starts a cluster and runs this.

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include "bench/benchOrders.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSaleWriter.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using benchSaleWriter::Money;
using benchSaleWriter::Text;

constexpr const char* kDatabase = "kv_bench_orders";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kCustomer = 501;
constexpr Integer kSales = 510;
constexpr Integer kOutputTax = 520;
constexpr Integer kLines = 1000;
constexpr const char* kKindName = "طلب مبيعات";
constexpr const char* kNote = "طلب العميل رقم ١٢";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchStock::InsertSaleBasics(firm);
        benchPostgre::Psql(firm, {"-c", "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 "
                                        "+ m, 'مادة غذائية رقم ' || m, 4 from generate_series(0, 99) m"});
        std::unique_ptr<TordSaleRequestsMuniment> kind = rtl::New<TordSaleRequestsMuniment>();
        kind->SetAccMaterial(kSales);
        kind->SetAccTax(kOutputTax);
        benchPostgre::Psql(firm, {"-c", benchOrders::KindRow(kKind, kKindName, "ordSaleRequest", *kind)});
        // Earlier bills of no kind: the orders' firm has its stock history.
        benchSaleWriter::InsertEarlierBills(firm, 0);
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

const TMatClassesItems& Classes() {
    static const std::unique_ptr<TMatClassesItems> classes = std::make_unique<TMatClassesItems>(&Transaction());
    return *classes;
}

Int64 WriteThroughLibrary() {
    TOrdWriter writer;
    writer.SetMuniment(kKind);
    writer.SetAccount(kCustomer);
    writer.SetDate(rtl::EncodeDate(2024, 3, 5));
    writer.SetCur(1);
    writer.SetEqu(1);
    writer.SetWarehouse(101);
    writer.SetNote(kNote);
    return benchSaleWriter::WriteLines(writer, kLines, Transaction(), Classes());
}

// The same order as one psql script.
std::string PsqlScript() {
    Currency total;
    Currency taxes;
    for (Integer i = 0; i < kLines; ++i) {
        const benchSaleWriter::TLine line = benchSaleWriter::Line(i);
        total += line.PreTax + line.Tax;
        taxes += line.Tax;
    }
    const Currency net = total - taxes;
    std::string script =
        "begin;\n"
        "insert into \"Orders\" (\"OrdJournal\", \"OrdMuniment\", \"OrdAccount\", \"OrdWarehouse\", "
        "\"OrdToWarehouse\", \"OrdBranch\", \"OrdToBranch\", \"OrdAccDealer\", \"OrdSubAccount\", \"OrdDate\", "
        "\"OrdCurDebit\", \"OrdCurCredit\", \"OrdCur\", \"OrdEqu\", \"OrdDebit\", \"OrdCredit\", \"OrdDiscount\", "
        "\"OrdNote\", \"OrdDoc\", \"OrdDeliverDate\", \"OrdEndDate\", \"OrdRefID\", \"OrdDocType\", \"OrdCount\") "
        "values (null, 41, 501, 101, null, null, null, null, null, '2024-03-05', 0, " +
        Money(total) + ", 1, 1, 0, " + Money(total) + ", 0, " + Text(kNote) + ", null, null, null, null, null, " +
        std::to_string(kLines) + ") returning \"OrdID\" as ord, \"OrdJournal\" as jur \\gset\n";
    script += "insert into \"OrdItems\" (\"OtmMaster\", \"OtmMuniment\", \"OtmNumber\", \"OtmFace\", \"OtmModel\", "
              "\"OtmRefID\", \"OtmBatch\", \"OtmDebit\", \"OtmCredit\", \"OtmBarcode\", \"OtmElement\", \"OtmUnity\", "
              "\"OtmCategory\", \"OtmVariety\", \"OtmQnt\", \"OtmUntSize\", \"OtmPrice\", \"OtmTaxRate\", \"OtmTax\", "
              "\"OtmDiscountRate\", \"OtmDiscount\", \"OtmIncrementRate\", \"OtmIncrement\", \"OtmFactor\", "
              "\"OtmSumFactor\", \"OtmNote\", \"OtmKind\", \"OtmIsAuto\") values\n" +
              benchSaleWriter::Rows(kLines, [](Integer i) {
                  const benchSaleWriter::TLine line = benchSaleWriter::Line(i);
                  return "(:ord, 41, " + std::to_string(i) + ", 0, null, null, null, 0, 2, " + Text(line.Barcode) +
                         ", " + std::to_string(line.Element) + ", null, null, null, -2, 1, " +
                         benchSaleWriter::Double(line.Price) + ", 15, " + Money(-line.Tax) + ", 0, 0, 0, 0, 0, 0, " +
                         Text(line.Note) + ", 0, false)";
              });
    script += benchSaleWriter::SerialsAndTaxes({"OtmSerials", "Ots", "OtmTaxes", "Otx"}, ":ord", kLines);
    script += benchSaleWriter::VoucherHeader(kKind, ":ord", total, Text(kNote));
    const std::string taxesNote = prmLangs::_("stocks->msgTaxes") + " [" + kKindName + " - ";
    const std::string taxesText = Text(taxesNote) + " || :ord || ']'";
    using benchSaleWriter::VoucherLine;
    script += VoucherLine(kKind, 0, 0, kCustomer, net, Currency(), "null") + ",\n" +
              VoucherLine(kKind, 1, 0, kSales, Currency(), net, "null") + ",\n" +
              VoucherLine(kKind, 2, 1, kCustomer, taxes, Currency(), taxesText) + ",\n" +
              VoucherLine(kKind, 3, 1, kOutputTax, Currency(), taxes, taxesText) + ";\n";
    return script + "commit;\n";
}

// What an order's header, lines, serials, taxes and voucher hold, as psql prints it.
std::string StoredRows(Int64 vOrder) {
    const std::string order = std::to_string(vOrder);
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"OrdMuniment\", \"OrdWarehouse\", \"OrdAccount\", \"OrdDate\", \"OrdCurDebit\", "
        "\"OrdCurCredit\", \"OrdDebit\", \"OrdCredit\", \"OrdCount\", \"OrdEqu\", \"OrdNote\", \"OrdDoc\", "
        "\"OrdDiscount\", \"OrdJournal\" is not null) from \"Orders\" where \"OrdID\" = " +
            order +
            " union all select string_agg(concat_ws('|', \"OtmNumber\", \"OtmFace\", \"OtmMuniment\", \"OtmDebit\", "
            "\"OtmCredit\", \"OtmBarcode\", \"OtmElement\", \"OtmQnt\", \"OtmUntSize\", \"OtmPrice\", \"OtmTaxRate\", "
            "\"OtmTax\", \"OtmDiscount\", \"OtmFactor\", \"OtmSumFactor\", \"OtmNote\", \"OtmKind\", \"OtmIsAuto\", "
            "coalesce(\"OtmRefID\"::text, 'null')), E'\\n' order by \"OtmNumber\") from \"OrdItems\" where "
            "\"OtmMaster\" = " +
            order +
            " union all select string_agg(concat_ws('|', \"OtsNumber\", \"OtsIndex\", \"OtsSerial\"), E'\\n' order "
            "by \"OtsNumber\") from \"OtmSerials\" where \"OtsMaster\" = " +
            order +
            " union all select string_agg(concat_ws('|', \"OtxNumber\", \"OtxTax\", \"OtxTaxRate\", \"OtxTaxValue\"), "
            "E'\\n' order by \"OtxNumber\") from \"OtmTaxes\" where \"OtxMaster\" = " +
            order +
            " union all select concat_ws('|', \"VouAccount\", \"VouDebit\", \"VouCredit\", \"VouNote\", \"VouCount\", "
            "\"VouJournal\" = (select \"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
            order + ")) from \"Vouchers\" where \"VouMuniment\" = 41 and \"VouRefID\" = " + order +
            " union all select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmAccount\", \"ItmCur\", "
            "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", replace(\"ItmNote\", ' - " +
            order +
            "]', ' - #]'), \"ItmJournal\" = \"VouJournal\"), E'\\n' order by \"ItmNumber\") from \"VouItems\" join "
            "\"Vouchers\" on \"VouID\" = \"ItmMaster\" where \"VouMuniment\" = 41 and \"VouRefID\" = " +
            order +
            " union all select concat_ws('|', count(*), sum(\"OdtDebit\")) from \"OrdTotals\" where \"OdtMaster\" = " +
            order);
}

const benchSaleWriter::TWriterPost& WriterPost() {
    static const benchSaleWriter::TWriterPost post{
        kDatabase, "Orders", "OrdID", "orders", "order", kLines, [] { return &Session(); }, WriteThroughLibrary,
        PsqlScript, StoredRows};
    return post;
}

void BM_OrdWriterWrite(benchmark::State& State) {
    benchSaleWriter::RunWriterWrites(State, WriterPost());
}

void BM_PsqlOrderScript(benchmark::State& State) {
    benchSaleWriter::RunPsqlWrites(State, WriterPost());
}

BENCHMARK(BM_OrdWriterWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlOrderScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordWriter_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_OrdWriterWrite/iterations:3/real_time", "BM_PsqlOrderScript/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
