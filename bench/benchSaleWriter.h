#pragma once

// What the sale writer benchmarks share (header only): the stock bill's and
// the sale request's writer each save 2-unit sale lines with a serial and a
// 15 % tax each, and psql runs the same rows as one hand-written script. The
// firm with its earlier bills, the lines, the literals of the script, the
// comparison of the stored rows and the two timed loops are one here; each
// benchmark keeps its writer's header, its tables' columns and its kind.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchCold.h"
#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace benchSaleWriter {

// 200 earlier bills of materials 1000 to 1099, so that the database plans
// its statements for tables that hold rows; of kind vKind, or of no kind
// when vKind is 0.
inline void InsertEarlierBills(const std::string& vFirm, Integer vKind) {
    const std::string kind = std::to_string(vKind);
    const bool kinded = vKind != 0;
    benchPostgre::Psql(vFirm, {"-c", "insert into \"Bills\" (" + std::string(kinded ? "\"BilMuniment\", " : "") +
                                         "\"BilDate\", \"BilAccount\", \"BilWarehouse\") select " +
                                         (kinded ? kind + ", " : "") +
                                         "date '2024-03-01', 501, 101 from generate_series(1, 200)"});
    benchPostgre::Psql(vFirm, {"-c", "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", " +
                                         std::string(kinded ? "\"BtmMuniment\", " : "") +
                                         "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\", "
                                         "\"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmCurTotal\", \"BtmTotal\", "
                                         "\"BtmEqu\") select b.\"BilID\", n, " +
                                         (kinded ? kind + ", " : "") +
                                         "b.\"BilDate\", 101, 1000 + n, 5, 0, 5, 1, 10, 50, 50, 1 from \"Bills\" b "
                                         "cross join generate_series(0, 99) n"});
    benchPostgre::Psql(vFirm, {"-c", "vacuum (analyze)"});
}

// Line i: 2 units of material 1000 + i % 100 at 10 + (i % 100) / 4, its tax 15 %.
struct TLine {
    Integer Element;
    double Price;
    Currency PreTax;
    Currency Tax;
    std::string Note;
    std::string Barcode;
    std::string Serial;
};

inline TLine Line(Integer i) {
    TLine line;
    line.Element = 1000 + i % 100;
    line.Price = 10 + (i % 100) * 0.25;
    line.PreTax = Currency::FromDouble(2 * line.Price);
    line.Tax = Currency::FromDouble(line.PreTax.ToDouble() * 0.15);
    line.Note = "بند رقم " + std::to_string(i);
    line.Barcode = "628" + std::to_string(1000000 + i);
    line.Serial = "SN-" + std::to_string(i) + "-٠١";
    return line;
}

// Lines 0 to vLines - 1 with their serials and taxes (VAT, tax 8, of the food
// class 4) registered in vWriter, then the document and its voucher written in
// one level of vTransaction, as the forms save them. Answers the new id.
template <typename TWriter>
Int64 WriteLines(TWriter& vWriter, Integer vLines, TkvcSQLTransaction& vTransaction,
                 const TMatClassesItems& vClasses) {
    for (Integer i = 0; i < vLines; ++i) {
        const TLine line = Line(i);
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
        vWriter.RegisterBand(band);
        vWriter.SerBuffer().RegisterSerial(band.Number, line.Serial, 0);
        vWriter.TaxBuffer().RegisterTax(band.Number, 8, Currency(15), band.Tax);
    }
    vTransaction.Start();
    try {
        const Int64 id = vWriter.Write(vTransaction);
        vWriter.WriteVoucher(vTransaction, id, vClasses, TAccExpensesArr());
        vTransaction.Commit();
        return id;
    } catch (...) {
        vTransaction.Rollback();
        throw;
    }
}

// The script's literals: money with four decimals, a double as short as it
// reads back, a quoted text.
inline std::string Money(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

inline std::string Double(double vValue) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, vValue);
    return std::string(buffer, result.ptr);
}

inline std::string Text(const std::string& vText) {
    return prmSQL::SQLStr(vText).str();
}

// A multi-row values list of vCount rows, each made by vRow.
template <typename TRow> std::string Rows(Integer vCount, TRow vRow) {
    std::string rows;
    for (Integer i = 0; i < vCount; ++i)
        rows += vRow(i) + (i + 1 < vCount ? ",\n" : ";\n");
    return rows;
}

// The line tables of serials and taxes of a document kind's family: the
// bills' (BtmSerials, Bts..., BtmTaxes, Btx...) or the orders' (Otm, Ots, Otx).
struct TLineTables {
    std::string Serials;
    std::string SerialPrefix;
    std::string Taxes;
    std::string TaxPrefix;
};

// The serials' and the taxes' inserts of vLines lines of the document psql
// holds in the variable vMaster (":bil", ":ord").
inline std::string SerialsAndTaxes(const TLineTables& vTables, const std::string& vMaster, Integer vLines) {
    const std::string& s = vTables.SerialPrefix;
    const std::string& t = vTables.TaxPrefix;
    return "insert into \"" + vTables.Serials + "\" (\"" + s + "Master\", \"" + s + "Number\", \"" + s + "Index\", \"" +
           s + "Serial\", \"" + s + "SerialID\") values\n" +
           Rows(vLines,
                [&](Integer i) {
                    return "(" + vMaster + ", " + std::to_string(i) + ", 0, " + Text(Line(i).Serial) + ", null)";
                }) +
           "insert into \"" + vTables.Taxes + "\" (\"" + t + "Master\", \"" + t + "Number\", \"" + t + "Tax\", \"" + t +
           "TaxRate\", \"" + t + "TaxValue\") values\n" + Rows(vLines, [&](Integer i) {
               return "(" + vMaster + ", " + std::to_string(i) + ", 8, 15, " + Money(-Line(i).Tax) + ")";
           });
}

// The voucher's header of kind vKind for the document psql holds in vMaster,
// of vTotal on both sides, noted vNote (an SQL expression), its id into :vou;
// then the head of the insert of its lines (VoucherLine's rows).
inline std::string VoucherHeader(Integer vKind, const std::string& vMaster, Currency vTotal,
                                 const std::string& vNote) {
    const std::string debit = Money(vTotal);
    return "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
           "\"VouCredit\", \"VouNote\", \"VouDoc\", \"VouIsHold\", \"VouRefID\", \"VouRefUID\", \"VouCount\", "
           "\"VouAccDebit\", \"VouAccCredit\") values (:jur, " +
           std::to_string(vKind) + ", 501, '2024-03-05', " + debit + ", " + debit + ", " + vNote + ", '', false, " +
           vMaster + ", '', 4, " + debit +
           ", 0) returning \"VouID\" as vou \\gset\n"
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
           "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", \"ItmAccDealer\", "
           "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", "
           "\"ItmDoc\", \"ItmKind\", \"ItmIsAuto\") values\n";
}

// A row of the voucher's VouItems values, in the voucher :vou and journal :jur
// of psql, dated as the lines; vNote is an SQL expression.
inline std::string VoucherLine(Integer vKind, int vNumber, int vFace, Integer vAccount, Currency vDebit,
                               Currency vCredit, const std::string& vNote) {
    return "(:vou, " + std::to_string(vNumber) + ", " + std::to_string(vFace) + ", " + std::to_string(vKind) +
           ", :jur, '2024-03-05', " + std::to_string(vAccount) + ", null, null, null, null, 1, 1, " + Money(vDebit) +
           ", " + Money(vCredit) + ", " + Double(vDebit.ToDouble()) + ", " + Double(vCredit.ToDouble()) + ", " + vNote +
           ", null, 0, false)";
}

// One benchmark's two sides: the writer's save and psql's script of the same
// document, and what the stored document holds.
struct TWriterPost {
    std::string Database;
    std::string Table;   // "Bills"
    std::string IDField; // "BilID"
    std::string Name;    // "bills", in the message of other rows
    std::string Kind;    // "bill", in the message of the same rows
    Integer Lines = 0;
    std::function<TvqeSession*()> LogIn; // the writer's session
    std::function<Int64()> Write;
    std::function<std::string()> Script;
    std::function<std::string(Int64)> StoredRows;
};

// psql runs the script; answers the newest document's id.
inline Int64 PsqlWrite(const TWriterPost& vPost) {
    const benchPostgre::TScriptFile script(vPost.Script());
    benchPostgre::Psql(benchPostgre::DatabaseInfo(vPost.Database), {"-f", script.Path()});
    std::unique_ptr<TkvcPGConnection> connection = benchFirm::Connect(vPost.Database);
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select max(\"" + vPost.IDField + "\") from \"" + vPost.Table + "\"");
    const Int64 id =
        command->Execute(true) && !command->Done() ? kvFields::ReadAsInt64(command->Fields()->Items(0)) : 0;
    command.reset();
    transaction->Commit();
    return id;
}

// Both sides save one document, once per process; throws when they stored
// other rows.
inline void CompareWrites(const TWriterPost& vPost) {
    static bool compared = false;
    if (compared) return;
    TvqeSession* session = vPost.LogIn();
    const Int64 ours = vPost.Write();
    const Int64 peer = PsqlWrite(vPost);
    const std::string a = vPost.StoredRows(ours);
    const std::string b = vPost.StoredRows(peer);
    const bool same = ours != 0 && peer != ours && a.size() >= static_cast<size_t>(vPost.Lines) * 4 && a == b;
    benchPostgre::RequireSameRows(same, vPost.Name, "the writer", a, b);
    std::printf("the writer and psql store the same %s of %d lines, serials and taxes and its voucher\n",
                vPost.Kind.c_str(), vPost.Lines);
    compared = true;
    // With KV_BENCH_COLD, one save of each side on a server just restarted.
    const benchPostgre::TScriptFile script(vPost.Script());
    const std::string firm = benchPostgre::DatabaseInfo(vPost.Database);
    benchCold::FirstRuns(
        "the " + vPost.Kind + " writer", session,
        [&vPost] {
            if (vPost.Write() == 0) throw std::runtime_error("the writer wrote nothing");
        },
        [&script, &firm] { benchPostgre::Psql(firm, {"-f", script.Path()}); });
}

// The writer's side: a save each time.
inline void RunWriterWrites(benchmark::State& State, const TWriterPost& vPost) {
    CompareWrites(vPost);
    for (auto _ : State)
        if (vPost.Write() == 0) State.SkipWithError("nothing written");
    State.SetItemsProcessed(State.iterations() * vPost.Lines);
}

// The peer's side: the script made untimed, psql running it timed.
inline void RunPsqlWrites(benchmark::State& State, const TWriterPost& vPost) {
    CompareWrites(vPost);
    const std::string firm = benchPostgre::DatabaseInfo(vPost.Database);
    for (auto _ : State) {
        State.PauseTiming();
        const benchPostgre::TScriptFile script(vPost.Script());
        State.ResumeTiming();
        benchPostgre::Psql(firm, {"-f", script.Path()});
    }
    State.SetItemsProcessed(State.iterations() * vPost.Lines);
}

} // namespace benchSaleWriter
