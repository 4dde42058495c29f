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

#include "modules/stock/stcClasses.h"
#include "modules/stock/stccross.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"
#include "bench/benchStock.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        benchStock::InsertSaleBasics(firm);
        run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") select 1000 + m, 'مادة غذائية رقم ' || "
            "m, 4 from generate_series(0, 99) m");
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (32, '" +
            std::string(kKindName) + "', 'SaleBill', false, 0, '', " + prmSQL::SQLStr(kind->VQLString()).str() + ")");
        // A firm with history: 200 earlier purchase bills of every material,
        // so that the database plans its statements for tables that hold rows.
        run("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\") select 32, "
            "date '2024-03-01', 501, 101 from generate_series(1, 200)");
        run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", "
            "\"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmCurTotal\", "
            "\"BtmTotal\", \"BtmEqu\") select b.\"BilID\", n, 32, b.\"BilDate\", 101, 1000 + n, 5, 0, 5, 1, 10, 50, "
            "50, 1 "
            "from \"Bills\" b cross join generate_series(0, 99) n");
        run("vacuum (analyze)");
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

// Line i: 2 units of material 1000 + i at 10 + i / 4, its tax 15 %.
struct TBenchLine {
    Integer Element;
    double Price;
    Currency PreTax;
    Currency Tax;
    std::string Note;
    std::string Barcode;
    std::string Serial;
};

TBenchLine BenchLine(Integer i) {
    TBenchLine line;
    line.Element = 1000 + i;
    line.Price = 10 + i * 0.25;
    line.PreTax = Currency::FromDouble(2 * line.Price);
    line.Tax = Currency::FromDouble(line.PreTax.ToDouble() * 0.15);
    line.Note = "بند رقم " + std::to_string(i);
    line.Barcode = "628" + std::to_string(1000000 + i);
    line.Serial = "SN-" + std::to_string(i) + "-٠١";
    return line;
}

TDateTime BenchDate() {
    return rtl::EncodeDate(2024, 3, 5);
}

Int64 WriteThroughLibrary() {
    TBilWriter writer;
    writer.SetMuniment(kKind);
    writer.SetAccount(kCustomer);
    writer.SetDate(BenchDate());
    writer.SetCur(1);
    writer.SetEqu(1);
    writer.SetWarehouse(101);
    for (Integer i = 0; i < kLines; ++i) {
        const TBenchLine line = BenchLine(i);
        TBtmBand band = TBtmBand::Create(line.Element);
        band.Qnt = Currency(2);
        band.UntSize = 1;
        band.Price = line.Price;
        band.TaxRate = 15;
        band.Tax = line.Tax;
        band.ElmClassID = 4;
        band.Barcode = line.Barcode;
        band.Note = line.Note;
        (void)band.Fixup(-1);
        writer.RegisterBand(band);
        writer.SerBuffer().RegisterSerial(band.Number, line.Serial, 0);
        writer.TaxBuffer().RegisterTax(band.Number, 8, Currency(15), band.Tax);
    }
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    try {
        const Int64 id = writer.Write(transaction);
        writer.WriteVoucher(transaction, id, Classes(), TAccExpensesArr());
        transaction.Commit();
        return id;
    } catch (...) {
        transaction.Rollback();
        throw;
    }
}

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

std::string BenchDouble(double vValue) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, vValue);
    return std::string(buffer, result.ptr);
}

std::string BenchText(const std::string& vText) {
    return prmSQL::SQLStr(vText).str();
}

// The same bill as one psql script.
std::string PsqlScript() {
    Currency total;
    Currency preTax;
    Currency taxes;
    std::vector<std::string> notes{kKindName};
    for (Integer i = 0; i < kLines; ++i) {
        const TBenchLine line = BenchLine(i);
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
        BenchMoney(total) + ", 1, 1, 0, " + BenchMoney(total) + ", 0, '', '', '', null, " + std::to_string(kLines) +
        ") returning \"BilID\" as bil, \"BilJournal\" as jur \\gset\n"
        "insert into \"BilItems\" (\"BtmMaster\", \"BtmMuniment\", \"BtmNumber\", \"BtmFace\", \"BtmDate\", "
        "\"BtmAccount\", \"BtmBranch\", \"BtmSubAccount\", \"BtmBatch\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmBarcode\", \"BtmElement\", \"BtmUnity\", \"BtmCategory\", \"BtmVariety\", "
        "\"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", \"BtmDiscountRate\", \"BtmDiscount\", "
        "\"BtmIncrementRate\", \"BtmIncrement\", \"BtmFactor\", \"BtmSumFactor\", \"BtmCurTotal\", \"BtmTotal\", "
        "\"BtmNote\", \"BtmKind\", \"BtmIsService\", \"BtmIsAuto\", \"BtmBilDiscount\") values\n";
    for (Integer i = 0; i < kLines; ++i) {
        const TBenchLine line = BenchLine(i);
        const std::string lineTotal = BenchMoney(-(line.PreTax + line.Tax));
        script += "(:bil, 32, " + std::to_string(i) + ", 0, '2024-03-05', 501, null, null, null, 101, 1, 1, 0, 2, " +
                  BenchText(line.Barcode) + ", " + std::to_string(line.Element) + ", null, null, null, -2, 1, " +
                  BenchDouble(line.Price) + ", 15, " + BenchMoney(-line.Tax) + ", 0, 0, 0, 0, 0, 0, " + lineTotal +
                  ", " + lineTotal + ", " + BenchText(line.Note) + ", 0, false, false, 0)";
        script += i + 1 < kLines ? ",\n" : ";\n";
    }
    script += "insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", \"BtsSerialID\") "
              "values\n";
    for (Integer i = 0; i < kLines; ++i) {
        script += "(:bil, " + std::to_string(i) + ", 0, " + BenchText(BenchLine(i).Serial) + ", null)";
        script += i + 1 < kLines ? ",\n" : ";\n";
    }
    script += "insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
              "values\n";
    for (Integer i = 0; i < kLines; ++i) {
        script += "(:bil, " + std::to_string(i) + ", 8, 15, " + BenchMoney(-BenchLine(i).Tax) + ")";
        script += i + 1 < kLines ? ",\n" : ";\n";
    }
    const std::string debit = BenchMoney(total);
    script += "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
              "\"VouCredit\", \"VouNote\", \"VouDoc\", \"VouIsHold\", \"VouRefID\", \"VouRefUID\", \"VouCount\", "
              "\"VouAccDebit\", \"VouAccCredit\") values (:jur, 32, 501, '2024-03-05', " +
              debit + ", " + debit + ", '" + kKindName + "', '', false, :bil, '', 4, " + debit +
              ", 0) returning \"VouID\" as vou \\gset\n";
    const std::string taxesNote = prmLangs::_("stocks->msgTaxes") + " [" + kKindName + " - ";
    const auto voucherLine = [&](int vNumber, int vFace, Integer vAccount, Currency vDebit, Currency vCredit,
                                 const std::string& vNote) {
        return "(:vou, " + std::to_string(vNumber) + ", " + std::to_string(vFace) + ", 32, :jur, '2024-03-05', " +
               std::to_string(vAccount) + ", null, null, null, null, 1, 1, " + BenchMoney(vDebit) + ", " +
               BenchMoney(vCredit) + ", " + BenchDouble(vDebit.ToDouble()) + ", " + BenchDouble(vCredit.ToDouble()) +
               ", " + vNote + ", null, 0, false)";
    };
    script += "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
              "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", \"ItmAccDealer\", "
              "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", "
              "\"ItmDoc\", \"ItmKind\", \"ItmIsAuto\") values\n" +
              voucherLine(0, 0, kCustomer, preTax, Currency(), BenchText(kKindName)) + ",\n" +
              voucherLine(1, 0, 510, Currency(), preTax, BenchText(salesNote)) + ",\n" +
              voucherLine(2, 1, kCustomer, taxes, Currency(), BenchText(taxesNote) + " || :bil || ']'") + ",\n" +
              voucherLine(3, 1, 520, Currency(), taxes, BenchText("[" + std::string(kTaxName) + "]")) + ";\n";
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

Int64 PsqlWrite() {
    const benchPostgre::TScriptFile script(PsqlScript());
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", script.Path()});
    std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(kDatabase);
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select max(\"BilID\") from \"Bills\"");
    const Int64 id =
        command->Execute(true) && !command->Done() ? kvFields::ReadAsInt64(command->Fields()->Items(0)) : 0;
    command.reset();
    transaction->Commit();
    return id;
}

void Compared() {
    static const bool compared = [] {
        (void)Session();
        const Int64 ours = WriteThroughLibrary();
        const Int64 peer = PsqlWrite();
        const std::string a = StoredRows(ours);
        const std::string b = StoredRows(peer);
        const bool same = ours != 0 && peer != ours && a.size() >= static_cast<size_t>(kLines) * 4 && a == b;
        benchPostgre::RequireSameRows(same, "bills", "the writer", a, b);
        std::printf("the writer and psql store the same bill of %d lines, serials and taxes and its voucher\n", kLines);
        return true;
    }();
    (void)compared;
}

void BM_BilWriterWrite(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        if (WriteThroughLibrary() == 0) State.SkipWithError("nothing written");
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlBillScript(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State) {
        State.PauseTiming();
        const benchPostgre::TScriptFile script(PsqlScript());
        State.ResumeTiming();
        benchPostgre::Psql(firm, {"-f", script.Path()});
    }
    State.SetItemsProcessed(State.iterations() * kLines);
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
