// Links: ledgerwise
// Posting a voucher over a firm database made from the schema projects
// (core, documents, agenda and accounting), in one run, two ways:
//   - through the accounting library: a TVouWriter filled with the lines and
//     written on its own transaction (the header insert returning its id and
//     journal, the lines in one statement of bound arrays, their descriptor
//     values in one more), as a saving form posts it;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header insert with \gset for its id, the lines as one
//     multi-row insert of literals, the descriptor values as another.
// Vouchers of 100 and 1,000 lines, two descriptor values a line, Arabic notes,
// rates of 3.75 and 1, alternating accounts. Before timing, both sides write
// one voucher and the lines and descriptor rows they stored are compared;
// the ratio at the end is psql's time over the library's (above 1: the
// library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaVouWriter_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_vouchers";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات')");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        return true;
    }();
    (void)filled;
}

TkvcSQLTransaction& Transaction() {
    static std::unique_ptr<TkvcPGConnection> connection = [] {
        Fill();
        return benchFirm::Connect(kDatabase);
    }();
    static std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    return *transaction;
}

// The line i of a voucher: debits at 3.75 on account 3, credits at 1 on
// account 4, every pair balanced.
struct TBenchLine {
    Integer Account;
    Integer Cur;
    double Equ;
    Currency CurDebit;
    Currency CurCredit;
    std::string Note;
};

TBenchLine BenchLine(Integer i) {
    const Currency amount = Currency::FromRaw(1000000 + 10000 * (i / 2));
    if (i % 2 == 0) return {3, 2, 3.75, amount, Currency(), "بيع نقدي رقم " + std::to_string(i)};
    return {4, 1, 1, Currency(), Currency::FromRaw(amount.Raw() * 375 / 100), "إيراد المبيعات " + std::to_string(i)};
}

TDateTime BenchDate() {
    return rtl::EncodeDate(2024, 3, 1);
}

Int64 WriteThroughLibrary(Integer vLines, Int64 vRef) {
    TVouWriter writer;
    writer.SetMuniment(12);
    writer.SetRefID(vRef);
    writer.SetDate(BenchDate());
    writer.SetAccount(3);
    writer.SetNote("فاتورة مبيعات");
    for (Integer i = 0; i < vLines; ++i) {
        const TBenchLine line = BenchLine(i);
        TItmBand band = TItmBand::Create(line.Account);
        band.CurDebit = line.CurDebit;
        band.CurCredit = line.CurCredit;
        band.Cur = line.Cur;
        band.Equ = line.Equ;
        band.Date = BenchDate();
        band.Note = line.Note;
        band.Descriptors = {{0, 1, "أحمر"}, {0, 2, "L-" + std::to_string(i)}};
        writer.RegisterBand(band);
    }
    return writer.Write(Transaction(), 0);
}

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The same voucher as one psql script.
std::string PsqlScript(Integer vLines, Int64 vRef) {
    double debit = 0;
    double credit = 0;
    for (Integer i = 0; i < vLines; ++i) {
        const TBenchLine line = BenchLine(i);
        debit += line.CurDebit.ToDouble() * line.Equ;
        credit += line.CurCredit.ToDouble() * line.Equ;
    }
    // Account 3 holds every debit line and no credit line.
    const std::string debitText = BenchMoney(Currency::FromDouble(debit));
    const std::string creditText = BenchMoney(Currency::FromDouble(credit));
    std::string script = "begin;\n"
                         "insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
                         "\"VouCredit\", \"VouNote\", \"VouIsHold\", \"VouRefID\", \"VouCount\", \"VouAccDebit\", "
                         "\"VouAccCredit\") values (12, 3, '2024-03-01', " +
                         debitText + ", " + creditText + ", 'فاتورة مبيعات', false, " + std::to_string(vRef) + ", " +
                         std::to_string(vLines) + ", " + debitText +
                         ", 0) returning \"VouID\" as vou, \"VouJournal\" as jur \\gset\n"
                         "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", "
                         "\"ItmJournal\", \"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", "
                         "\"ItmAccDealer\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                         "\"ItmCredit\", \"ItmNote\", \"ItmDoc\", \"ItmKind\", \"ItmIsAuto\") values\n";
    for (Integer i = 0; i < vLines; ++i) {
        const TBenchLine line = BenchLine(i);
        script += "(:vou, " + std::to_string(i) + ", 0, 12, :jur, '2024-03-01', " + std::to_string(line.Account) +
                  ", null, null, null, null, " + std::to_string(line.Cur) + ", " + rtl::FloatToStr(line.Equ) + ", " +
                  BenchMoney(line.CurDebit) + ", " + BenchMoney(line.CurCredit) + ", " +
                  rtl::FloatToStr(line.CurDebit.ToDouble() * line.Equ) + ", " +
                  rtl::FloatToStr(line.CurCredit.ToDouble() * line.Equ) + ", '" + line.Note + "', null, 0, false)";
        script += i + 1 < vLines ? ",\n" : ";\n";
    }
    script += "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
              "values\n";
    for (Integer i = 0; i < vLines; ++i) {
        script += "('VouItems', :vou, " + std::to_string(i) + ", 1, 'أحمر'), ('VouItems', :vou, " + std::to_string(i) +
                  ", 2, 'L-" + std::to_string(i) + "')";
        script += i + 1 < vLines ? ",\n" : ";\n";
    }
    return script + "commit;\n";
}

// What a voucher's lines and descriptor values hold, as psql prints it.
std::string StoredRows(Int64 vRef) {
    const std::string id = "(select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(vRef) + ")";
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmDate\", \"ItmAccount\", \"ItmCur\", "
        "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmKind\", "
        "\"ItmIsAuto\"), E'\\n' order by \"ItmNumber\") from \"VouItems\" where \"ItmMaster\" = " +
            id +
            " union all select string_agg(concat_ws('|', \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\"), E'\\n' "
            "order by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'VouItems' and "
            "\"DscdID\" = " +
            id);
}

Int64 NextRef() {
    static Int64 ref = 1000;
    return ++ref;
}

void Compared(Integer vLines) {
    const Int64 ours = NextRef();
    if (WriteThroughLibrary(vLines, ours) == 0) throw std::runtime_error("the writer wrote nothing");
    const Int64 peer = NextRef();
    const benchPostgre::TScriptFile script(PsqlScript(vLines, peer));
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", script.Path()});
    const std::string a = StoredRows(ours);
    const std::string b = StoredRows(peer);
    if (a.size() < static_cast<size_t>(vLines) || a != b)
        throw std::runtime_error("the writer and psql stored other rows for " + std::to_string(vLines) + " lines");
    std::printf("the writer and psql store the same %d lines and %d descriptor values\n", vLines, 2 * vLines);
}

void BM_VouWriterWrite(benchmark::State& State) {
    const auto lines = static_cast<Integer>(State.range(0));
    Compared(lines);
    for (auto _ : State)
        if (WriteThroughLibrary(lines, NextRef()) == 0) State.SkipWithError("nothing written");
    State.SetItemsProcessed(State.iterations() * lines);
}

void BM_PsqlVoucherScript(benchmark::State& State) {
    const auto lines = static_cast<Integer>(State.range(0));
    Compared(lines);
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State) {
        State.PauseTiming();
        const benchPostgre::TScriptFile script(PsqlScript(lines, NextRef()));
        State.ResumeTiming();
        benchPostgre::Psql(firm, {"-f", script.Path()});
    }
    State.SetItemsProcessed(State.iterations() * lines);
}

BENCHMARK(BM_VouWriterWrite)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlVoucherScript)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaVouWriter_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_VouWriterWrite/100/iterations:20/real_time", "BM_PsqlVoucherScript/100/iterations:20/real_time"},
         {"BM_VouWriterWrite/1000/iterations:20/real_time", "BM_PsqlVoucherScript/1000/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
}
