// Links: stockwell
// Saving a sale bill of 100 lines over a firm database made from the schema
// projects (core, documents, agenda, accounting, services and stock), in one
// run, two ways:
//   - through the stock library: a TBilWriter filled with the lines, a serial
//     and a tax of each line, then Write and WriteVoucher in one level of the
//     administrator's session transaction, as a bill form saves a bill: the
//     header insert returning its id and journal, the lines, serials and
//     taxes each in one statement of bound arrays, the voucher looked up and
//     inserted with its lines in one more;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header with \gset for its id and journal, the lines,
//     serials and taxes as multi-row inserts of literals, the voucher header
//     and its four lines.
// 100 materials at prices 10 to 34.75, 2 units each, an output tax of 15 %,
// Arabic notes, in a firm that holds 200 earlier bills of the materials. The database's own work (journals, stock
// totals, cost rows, bill info) runs for both. Before timing, both sides save one bill and the rows they stored are
// compared; the ratio at the end is psql's time over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/stcBillWriter_bench.sh
// starts a cluster and runs this.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSaleWriter.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchSaleWriter::Money;
using benchSaleWriter::Text;

constexpr const char* kDatabase = "kv_bench_bills";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 32;
constexpr Integer kCustomer = 501;
constexpr Integer kLines = 100;
constexpr const char* kKindName = "فاتورة مبيعات";
constexpr const char* kTaxName = "ضريبة القيمة المضافة";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchStock::InsertSaleBasics(firm);
        benchPostgre::Psql(firm, {"-c", "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 "
                                        "+ m, 'مادة غذائية رقم ' || m, 4 from generate_series(0, 99) m"});
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        benchPostgre::Psql(firm, {"-c", "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", "
                                        "\"MunIsInternal\", \"MunNumber\", \"MunCategory\", \"MunOptions\") values (32, '" +
                                            std::string(kKindName) + "', 'SaleBill', false, 0, '', " +
                                            prmSQL::SQLStr(kind->VQLString()).str() + ")"});
        // Earlier purchase bills of the kind itself.
        benchSaleWriter::InsertEarlierBills(firm, kKind);
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static const std::unique_ptr<TvqeSession> session = [] {
        Fill();
        return benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword);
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
    TBilWriter writer;
    writer.SetMuniment(kKind);
    writer.SetAccount(kCustomer);
    writer.SetDate(rtl::EncodeDate(2024, 3, 5));
    writer.SetCur(1);
    writer.SetEqu(1);
    writer.SetWarehouse(101);
    return benchSaleWriter::WriteLines(writer, kLines, Transaction(), Classes());
}

// The same bill as one psql script.
std::string PsqlScript() {
    Currency total;
    Currency preTax;
    Currency taxes;
    std::vector<std::string> notes{kKindName};
    for (Integer i = 0; i < kLines; ++i) {
        const benchSaleWriter::TLine line = benchSaleWriter::Line(i);
        total += line.PreTax + line.Tax;
        preTax += line.PreTax;
        taxes += line.Tax;
        notes.push_back(line.Note);
    }
    const std::string salesNote = rtl::LeftStr(prmStrings::ConcatWS(notes), 255);
    std::string script =
        "begin;\n"
        "insert into \"Bills\" (\"BilJournal\", \"BilMuniment\", \"BilWarehouse\", \"BilToWarehouse\", "
        "\"BilAccount\", \"BilAccRaw\", \"BilAccMaterial\", \"BilAccDealer\", \"BilBranch\", \"BilToBranch\", "
        "\"BilSubAccount\", \"BilDate\", \"BilCurDebit\", \"BilCurCredit\", \"BilCur\", \"BilEqu\", \"BilDebit\", "
        "\"BilCredit\", \"BilDiscount\", \"BilRefUID\", \"BilNote\", \"BilDoc\", \"BilRefID\", \"BilCount\") values "
        "(null, 32, 101, null, 501, null, null, null, null, null, null, '2024-03-05', 0, " +
        Money(total) + ", 1, 1, 0, " + Money(total) + ", 0, '', '', '', null, " + std::to_string(kLines) +
        ") returning \"BilID\" as bil, \"BilJournal\" as jur \\gset\n"
        "insert into \"BilItems\" (\"BtmMaster\", \"BtmMuniment\", \"BtmNumber\", \"BtmFace\", \"BtmDate\", "
        "\"BtmAccount\", \"BtmBranch\", \"BtmSubAccount\", \"BtmBatch\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmBarcode\", \"BtmElement\", \"BtmUnity\", \"BtmCategory\", \"BtmVariety\", "
        "\"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", \"BtmDiscountRate\", \"BtmDiscount\", "
        "\"BtmIncrementRate\", \"BtmIncrement\", \"BtmFactor\", \"BtmSumFactor\", \"BtmCurTotal\", \"BtmTotal\", "
        "\"BtmNote\", \"BtmKind\", \"BtmIsService\", \"BtmIsAuto\", \"BtmBilDiscount\") values\n" +
        benchSaleWriter::Rows(kLines, [](Integer i) {
            const benchSaleWriter::TLine line = benchSaleWriter::Line(i);
            const std::string lineTotal = Money(-(line.PreTax + line.Tax));
            return "(:bil, 32, " + std::to_string(i) + ", 0, '2024-03-05', 501, null, null, null, 101, 1, 1, 0, 2, " +
                   Text(line.Barcode) + ", " + std::to_string(line.Element) + ", null, null, null, -2, 1, " +
                   benchSaleWriter::Double(line.Price) + ", 15, " + Money(-line.Tax) + ", 0, 0, 0, 0, 0, 0, " +
                   lineTotal + ", " + lineTotal + ", " + Text(line.Note) + ", 0, false, false, 0)";
        });
    script += benchSaleWriter::SerialsAndTaxes({"BtmSerials", "Bts", "BtmTaxes", "Btx"}, ":bil", kLines);
    script += benchSaleWriter::VoucherHeader(kKind, ":bil", total, "'" + std::string(kKindName) + "'");
    const std::string taxesNote = prmLangs::_("stocks->msgTaxes") + " [" + kKindName + " - ";
    using benchSaleWriter::VoucherLine;
    script += VoucherLine(kKind, 0, 0, kCustomer, preTax, Currency(), Text(kKindName)) + ",\n" +
              VoucherLine(kKind, 1, 0, 510, Currency(), preTax, Text(salesNote)) + ",\n" +
              VoucherLine(kKind, 2, 1, kCustomer, taxes, Currency(), Text(taxesNote) + " || :bil || ']'") + ",\n" +
              VoucherLine(kKind, 3, 1, 520, Currency(), taxes, Text("[" + std::string(kTaxName) + "]")) + ";\n";
    return script + "commit;\n";
}

// What a bill's header, lines, serials, taxes and voucher hold, as psql prints it.
std::string StoredRows(Int64 vBill) {
    const std::string bill = std::to_string(vBill);
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"BilMuniment\", \"BilWarehouse\", \"BilAccount\", \"BilDate\", \"BilCurDebit\", "
        "\"BilCurCredit\", \"BilDebit\", \"BilCredit\", \"BilCount\", \"BilEqu\") from \"Bills\" where "
        "\"BilID\" = " +
            bill +
            " union all select string_agg(concat_ws('|', \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
            "\"BtmAccount\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", \"BtmDebit\", \"BtmCredit\", \"BtmBarcode\", "
            "\"BtmElement\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", \"BtmDiscount\", "
            "\"BtmCurTotal\", \"BtmTotal\", \"BtmNote\", \"BtmKind\", \"BtmIsService\", \"BtmIsAuto\", "
            "\"BtmBilDiscount\"), E'\\n' order by \"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
            bill +
            " union all select string_agg(concat_ws('|', \"BtsNumber\", \"BtsIndex\", \"BtsSerial\"), E'\\n' order "
            "by \"BtsNumber\") from \"BtmSerials\" where \"BtsMaster\" = " +
            bill +
            " union all select string_agg(concat_ws('|', \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\"), "
            "E'\\n' order by \"BtxNumber\") from \"BtmTaxes\" where \"BtxMaster\" = " +
            bill +
            " union all select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmAccount\", \"ItmCur\", "
            "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", replace(\"ItmNote\", ' - " +
            bill +
            "]', ' - #]'), \"ItmJournal\" = \"VouJournal\"), E'\\n' order by \"ItmNumber\") from \"VouItems\" join "
            "\"Vouchers\" on \"VouID\" = \"ItmMaster\" where \"VouMuniment\" = 32 and \"VouRefID\" = " +
            bill);
}

const benchSaleWriter::TWriterPost& WriterPost() {
    static const benchSaleWriter::TWriterPost post{
        kDatabase, "Bills", "BilID", "bills", "bill", kLines, [] { return &Session(); }, WriteThroughLibrary,
        PsqlScript, StoredRows};
    return post;
}

void BM_BilWriterWrite(benchmark::State& State) {
    benchSaleWriter::RunWriterWrites(State, WriterPost());
}

void BM_PsqlBillScript(benchmark::State& State) {
    benchSaleWriter::RunPsqlWrites(State, WriterPost());
}

BENCHMARK(BM_BilWriterWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlBillScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBillWriter_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BilWriterWrite/iterations:20/real_time", "BM_PsqlBillScript/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
