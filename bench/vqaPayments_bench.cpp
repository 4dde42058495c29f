// Links: ledgerwise
// The payments of a firm database made from the schema projects (core,
// documents, agenda and accounting), in one run, two ways each:
//   - the payments report over 100,000 payments: through the accounting
//     library, the report TrepPayments on the administrator's session (one
//     result row per payment with its id, account, debit, credit, commission,
//     income and running total cells), beside psql running the same select
//     (payments with their journal, session and voucher joined, in id order),
//     its rows discarded. 100,000 payments over 2025 and 2026 on 50 accounts,
//     64-bit ids, commission and cut rates, half of them with a voucher,
//     Arabic notes. Before timing, the row count and the final running total
//     of both sides are compared;
//   - a payment service's activity export of 10,000 rows imported: through
//     the library, the receipt kind's import (each completed row a payment of
//     the kind with its voucher, the payer's account found by his address,
//     in one transaction, on the same database), beside psql running the same payments, vouchers
//     and voucher lines as one hand-written script (the rows as literals in a
//     table of the script's own, then one insert a table; as the import, the
//     script leaves out a row whose transaction id a payment already has, by
//     an anti-join in its insert of the payments). The export has 500
//     payers, three currencies, fees, refunds, invoice numbers, both date
//     forms, and rows left out (pending, reserve holds); every timed run
//     starts on a database without the payments of the file. Before timing,
//     every value both sides wrote (payment, voucher, lines and journal, ids
//     aside, and the kind's counter of numbers) is compared.
// The ratios at the end are psql's time over the library's (above 1: the
// library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/vqaPayments_bench.sh
// starts a cluster and runs this.

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/reports/vqaReportsPayments.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmmd5.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_payments";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kPayments = 100000;
constexpr int kExportRows = 10000;
constexpr Integer kPayers = 500;
constexpr Integer kImportKind = 13;
constexpr Integer kMoveAccount = 21;
constexpr Integer kFirstPayer = 3001;

std::string BenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// ---------------------------------------------------------------- the firm

// What the import needs: currencies 1 base, 2 at 3.75 and 3 at 4.1, the
// e-payments account 21, the book 60 for new payers (the firm's
// "AccParent"), the payers' accounts under it known by their addresses
// (e-mail descriptor 70 of accounts), receipt kind 13.
template <class TRun> void FillImport(const TRun& run) {
    run("delete from \"Currencies\"");
    run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
        "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75), "
        "(3, 'يورو', 'EUR', 'سنت', 2, 4.1)");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values (21, 'حساب "
        "المدفوعات الإلكترونية', false, null), (60, 'عملاء المتجر', true, null)");
    run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") select " +
        std::to_string(kFirstPayer) + " + p, 'عميل المتجر رقم ' || p, false, 60 from generate_series(0, " +
        std::to_string(kPayers - 1) + ") p");
    run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
        "('AccOptions', 0, 'AccParent', '60')");
    run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
        "\"DscIndex\", \"DscGuids\") values (70, 'البريد', 1, 'Text', 'Email', 1, '{Accounts}')");
    run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") select 'Elements', 0, " +
        std::to_string(kFirstPayer) + " + p, 1, 70, 'customer' || p || '@example.com' from generate_series(0, " +
        std::to_string(kPayers - 1) + ") p");
    run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values (" +
        std::to_string(kImportKind) + ", 'تحصيل إلكتروني', 0, 'DebitPayments')");
}

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
            "(31, 'سند قبض', 0, 'DebitPayments'), (32, 'سند صرف', 0, 'CreditPayments')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select a, "
            "'حساب العميل رقم ' || a, '2' || a, false, 0 from generate_series(100, 150) a");
        // The journals first, numbered in their kind: a payment or voucher
        // written without one would number it in its kind row by row.
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "select 7000000000 + v, 31 + v % 2, 6000000000 + v, date '2025-01-01' + (v % 730), (v + 1) / 2 from "
            "generate_series(1, " +
            std::to_string(kPayments) + ") v");
        run("insert into \"Payments\" (\"PayID\", \"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", "
            "\"PayDate\", \"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", \"PayCommissionRate\", "
            "\"PayCutRate\", \"PayDoc\", \"PayNote\") select 6000000000 + v, 7000000000 + v, 31 + v % 2, 100 + (v % "
            "50)::integer, 150, date '2025-01-01' + (v % 730), 1, 1, 10 + v % 97, case when v % 2 = 0 then 10 + v % 97 "
            "else 0 end, case when v % 2 = 1 then 10 + v % 97 else 0 end, v % 5, v % 3, 'إيصال ' || v, 'دفعة العميل' "
            "from generate_series(1, " +
            std::to_string(kPayments) + ") v");
        run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", "
            "\"VouRefID\") select 9000000000 + v, 7000000000 + v, 31 + v % 2, date '2025-01-01' + (v % 730), v % 4 = "
            "0, "
            "6000000000 + v from generate_series(2, " +
            std::to_string(kPayments) + ", 2) v");
        FillImport(run);
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The administrator's session, the first of the core's list, where reports find it.
TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchSession::Registered(
            benchSession::LogInWithAgent<TAccAgent>("TAccAgent", kDatabase, kAdmin, kPassword));
    }();
    return session;
}

// ---------------------------------------------------------------- the report

// The report's select, as one hand-written statement.
const std::string kPeerSQL =
    "select \"SesUser\", \"JurMuniment\", \"JurMunNumber\", \"Payments\".*, \"VouIsHold\" from \"Payments\"\n"
    "left join \"Journals\" on \"JurID\" = \"PayJournal\"\n"
    "left join \"Sessions\" on \"SesID\" = \"PaySession\"\n"
    "left join \"Vouchers\" on \"VouMuniment\" = \"PayMuniment\" and \"VouRefID\" = \"PayID\"\n"
    "inner join \"Accounts\" on \"ElmID\" = \"PayAccount\"\n"
    "order by \"PayID\"";

// The payments report, generated; the caller owns it.
std::unique_ptr<TrepPayments> Report() {
    (void)Session();
    auto report = rtl::New<TrepPayments>(prmClasses::MakeParams(std::vector<std::string>{}, std::vector<TValue>{}));
    report->Prepare();
    auto* section = dynamic_cast<TpmrSection*>(report->Sections()->Find("Detail"));
    if (section == nullptr) throw std::runtime_error("The payments report has no detail section");
    auto* rows = static_cast<TpmrDesignRows*>(section->DesignRows());
    TkvrDesignRow* row = rows->Add();
    for (const char* name :
         {"PayID", "PayAccount", "PayDebit", "PayCredit", "PayCommissionValue", "PayIncomeValue", "PayTotal"})
        report->Groups()->FindLayout(name)->CreateDesignCell(row, true);
    report->Generate();
    return report;
}

// "<rows>|<last running total>" of the library's report.
std::string LibraryTotals() {
    std::unique_ptr<TrepPayments> report = Report();
    Integer count = 0;
    std::string last;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ++count;
        last = BenchMoney(row->FindCell("PayTotal")->AsCurrency());
    }
    return std::to_string(count) + "|" + last;
}

std::string PeerTotals() {
    return benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                       "select count(*) || '|' || sum(\"PayDebit\" - \"PayCredit\")::numeric(19,4) "
                                       "from (" +
                                           kPeerSQL + ") s");
}

void Compared() {
    static const bool compared = [] {
        const std::string ours = LibraryTotals();
        const std::string peer = PeerTotals();
        if (ours != peer || ours.rfind(std::to_string(kPayments) + "|", 0) != 0)
            throw std::runtime_error("the library and psql give other listings: " + ours + " and " + peer);
        std::printf("the library and psql give the same %d payments and final total (%s)\n", kPayments, ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_PaymentsReport(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        std::unique_ptr<TrepPayments> report = Report();
        benchmark::DoNotOptimize(report->Items()->Count());
    }
    State.SetItemsProcessed(State.iterations() * kPayments);
}

void BM_PsqlPaymentsSelect(benchmark::State& State) {
    Compared();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-At", "-o", "/dev/null", "-c", kPeerSQL});
    State.SetItemsProcessed(State.iterations() * kPayments);
}

// ---------------------------------------------------------------- the import

// Row I of the export, 1-based, and what the import makes of it.
struct TExportRow {
    TDateTime Date;
    bool IsoDate = false;
    Integer Payer = 0; // the account
    std::string Email;
    std::string Name;
    std::string Type;
    std::string Status;
    Integer Cur = 0;
    std::string CurCode;
    double Equ = 1;
    Currency Gross;
    Currency Fee;
    std::string Doc;
    std::string Invoice;

    bool Taken() const { return Type.rfind("Reserve", 0) != 0 && (Status == "Completed" || Status == "completed"); }
    Currency Value() const { return Gross < Currency() ? -Gross : Gross; }
    double CommissionRate() const { return std::fabs(Fee.ToDouble() * 100 / Gross.ToDouble()); }
    // The payment's and its payer line's amount in the base currency.
    Currency Debit() const { return Currency(Value().ToDouble() * Equ); }
    // The line's local amount as the payment writer stores it: the value at
    // the rate, rounded to the money's four places.
    double LineDebit() const { return Debit().ToDouble(); }
    std::string Note() const { return Invoice.empty() ? Type : "[" + Invoice + "]: " + Type; }
};

TExportRow ExportRow(int vRow) {
    TExportRow row;
    row.Date = rtl::EncodeDate(2026, 1, 1) + (vRow * 7 % 365);
    row.IsoDate = vRow % 2 == 1;
    const Integer payer = vRow % kPayers;
    row.Payer = kFirstPayer + payer;
    // Addresses are matched without regard to case.
    row.Email = std::string(vRow % 3 == 0 ? "Customer" : "customer") + std::to_string(payer) + "@example.com";
    row.Name = "عميل المتجر رقم " + std::to_string(payer);
    static const struct {
        Integer ID;
        const char* Code;
        double Equ;
    } curs[] = {{2, "USD", 3.75}, {1, "SAR", 1}, {3, "eur", 4.1}};
    row.Cur = curs[vRow % 3].ID;
    row.CurCode = curs[vRow % 3].Code;
    row.Equ = curs[vRow % 3].Equ;
    const Int64 cents = 1000 + static_cast<Int64>(vRow) * 7919 % 50000;
    row.Gross = Currency::FromRaw(cents * 100);
    row.Fee = row.Cur == 1 ? Currency() : -Currency::FromRaw((cents * 34 / 1000 + 30) * 100);
    row.Type = "Express Checkout Payment";
    if (vRow % 40 == 7) {
        row.Type = "Payment Refund";
        row.Gross = -row.Gross;
    } else if (vRow % 50 == 0) {
        row.Type = "Reserve Hold";
    }
    row.Status = vRow % 25 == 3 ? "Pending" : vRow % 11 == 0 ? "completed" : "Completed";
    row.Doc = "8TX" + std::to_string(5000000000LL + vRow);
    if (vRow % 4 == 0) row.Invoice = "INV-2026-" + std::to_string(vRow);
    return row;
}

std::string ExportDate(const TExportRow& vRow) {
    Word year = 0;
    Word month = 0;
    Word day = 0;
    rtl::DecodeDate(vRow.Date, year, month, day);
    char text[32];
    if (vRow.IsoDate)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
}

std::string ExportPath() {
    return "/tmp/kv_bench_payimport_" + std::to_string(::getpid()) + ".csv";
}

// The export file, written once: a byte-order mark, the header, CR LF rows.
const std::string& ExportFile() {
    static const std::string path = [] {
        const std::string file = ExportPath();
        std::ofstream out(file, std::ios::binary);
        out << "\xEF\xBB\xBF"
               "Date;Time;TimeZone;Name;Type;Status;Currency;Gross;Fee;Net;From Email Address;To Email Address;"
               "Transaction ID;Shipping;Sales Tax;Txn ID;Invoice Number;Receipt ID;Balance;Balance Impact\r\n";
        const auto money = [](Currency vValue) {
            return rtl::CurrToStrF(vValue, ffFixed, 2, rtl::InvariantFormatSettings());
        };
        for (int i = 1; i <= kExportRows; ++i) {
            const TExportRow row = ExportRow(i);
            out << ExportDate(row) << ";10:" << (10 + i % 50) << ":00;GMT+3;" << row.Name << ";" << row.Type << ";"
                << row.Status << ";" << row.CurCode << ";" << money(row.Gross) << ";" << money(row.Fee) << ";"
                << money(row.Gross + row.Fee) << ";" << row.Email << ";shop@example.com;" << row.Doc << ";0.00;0.00;;"
                << row.Invoice << ";;0.00;Credit\r\n";
        }
        if (!out) throw std::runtime_error("cannot write " + file);
        return file;
    }();
    return path;
}

// The receipt kind of the import, its moving account the e-payments account.
TPaymentMuniment& ImportKind() {
    static TPaymentMuniment& kind = []() -> TPaymentMuniment& {
        TPaymentMuniment* found = vqaClasses::FindPayMuniment(*Session().Agents().Find<TAccAgent>(), kImportKind);
        if (found == nullptr) throw std::runtime_error("The import's payment kind is not loaded");
        found->SetAccMove(kMoveAccount);
        return *found;
    }();
    return kind;
}

// Removes what an import of the file wrote, its journals too, and sets the
// kind's counter of numbers back, so that every import numbers alike.
void ClearImport() {
    (void)Session();
    const std::string kind = std::to_string(kImportKind);
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase),
                       {"-c", "delete from \"VouItems\" where \"ItmMuniment\" = " + kind +
                                  "; delete from \"Vouchers\" where \"VouMuniment\" = " + kind +
                                  "; delete from \"Payments\" where \"PayMuniment\" = " + kind +
                                  "; delete from \"Journals\" where \"JurMuniment\" = " + kind +
                                  "; update \"Muniments\" set \"MunNumber\" = 0 where \"MunID\" = " + kind});
}

void LibraryImport() {
    if (!ImportKind().ImportPaypal(ExportFile())) throw std::runtime_error("the import wrote no payment");
}

std::string SQLText(const std::string& vText) {
    std::string quoted = "'";
    for (const char c : vText) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The shortest text that reads back as the same double.
std::string SQLDouble(double vValue) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, vValue);
    (void)error;
    return std::string(text, end) + "::float8";
}

// The same payments, vouchers and lines as one script: the taken rows as
// literals, then the payments, their vouchers (the payment's journal, the
// payer debited) and two lines each (the payer's debit, the moving account's
// credit).
std::string ImportScript() {
    const std::string md5 = prmmd5::MD5File(ExportFile());
    std::string script =
        "begin;\n"
        "create temp table \"ImportRows\" (\"N\" integer, \"Doc\" text, \"Date\" timestamp, \"Account\" integer, "
        "\"Cur\" integer, \"Equ\" float8, \"Value\" numeric, \"Rate\" float8, \"Debit\" numeric, \"LineDebit\" "
        "float8, \"Note\" text) on commit drop;\n"
        "insert into \"ImportRows\" values\n";
    bool first = true;
    for (int i = 1; i <= kExportRows; ++i) {
        const TExportRow row = ExportRow(i);
        if (!row.Taken()) continue;
        script += first ? "(" : ",\n(";
        first = false;
        script += std::to_string(i) + ", " + SQLText(row.Doc) + ", '" + rtl::FormatDateTime("yyyy-mm-dd", row.Date) +
                  "', " + std::to_string(row.Payer) + ", " + std::to_string(row.Cur) + ", " + SQLDouble(row.Equ) +
                  ", " + BenchMoney(row.Value()) + ", " + SQLDouble(row.CommissionRate()) + ", " +
                  BenchMoney(row.Debit()) + ", " + SQLDouble(row.LineDebit()) + ", " + SQLText(row.Note()) + ")";
    }
    const std::string kind = std::to_string(kImportKind);
    script +=
        ";\n"
        "create temp table \"ImportPays\" (\"PayID\" bigint, \"PayJournal\" bigint, \"PayDoc\" text) on commit drop;\n"
        "with p as (insert into \"Payments\" (\"PayJournal\", \"PayRefID\", \"PayRefUID\", \"PayMuniment\", "
        "\"PayAccMove\", \"PayAccount\", \"PayAccDealer\", \"PayBatch\", \"PayAccIncome\", \"PayAccCommission\", "
        "\"PayDate\", \"PayDueDate\", \"PayCur\", \"PayEqu\", \"PayValue\", \"PayCutRate\", \"PayCommissionRate\", "
        "\"PayDebit\", \"PayCredit\", \"PayDoc\", \"PayNote\", \"PayBranch\", \"PayToBranch\", \"PaySubAccount\", "
        "\"PayMunGroupNumber\", \"PayGroupID\", \"PayGroupGuid\") select null, null, null, " +
        kind + ", " + std::to_string(kMoveAccount) +
        ", \"Account\", null, null, null, null, \"Date\", null, \"Cur\", \"Equ\", \"Value\", 0, \"Rate\", \"Debit\", "
        "0, \"Doc\", \"Note\", null, null, null, null, null, '" +
        md5 +
        "' from \"ImportRows\" r where not exists (select 1 from \"Payments\" x where x.\"PayDoc\" = r.\"Doc\") "
        "order by \"N\" returning \"PayID\", \"PayJournal\", \"PayDoc\")\n"
        "insert into \"ImportPays\" select * from p;\n"
        "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouAccDealer\", \"VouBranch\", "
        "\"VouBatch\", \"VouDate\", \"VouDebit\", \"VouCredit\", \"VouNote\", \"VouDoc\", \"VouIsHold\", "
        "\"VouAutoUnholdDate\", \"VouRefID\", \"VouRefUID\", \"VouCount\", \"VouAccDebit\", \"VouAccCredit\") select "
        "p.\"PayJournal\", " +
        kind +
        ", r.\"Account\", null, null, null, r.\"Date\", r.\"Debit\", r.\"Debit\", r.\"Note\", r.\"Doc\", false, null, "
        "p.\"PayID\", null, 2, r.\"Debit\", 0 from \"ImportPays\" p join \"ImportRows\" r on r.\"Doc\" = p.\"PayDoc\" "
        "order by r.\"N\";\n"
        "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
        "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", \"ItmAccDealer\", \"ItmCur\", "
        "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", \"ItmNote\", \"ItmDoc\", "
        "\"ItmKind\", \"ItmIsAuto\") select v.\"VouID\", l.n, 0, " +
        kind + ", v.\"VouJournal\", r.\"Date\", case when l.n = 0 then r.\"Account\" else " +
        std::to_string(kMoveAccount) +
        " end, null, null, null, null, r.\"Cur\", r.\"Equ\", case when l.n = 0 then r.\"Value\" else 0 end, case "
        "when l.n = 0 then 0 else r.\"Value\" end, case when l.n = 0 then r.\"LineDebit\" else 0 end, case when l.n "
        "= 0 then 0 else r.\"LineDebit\" end, r.\"Note\", r.\"Doc\", 0, false from \"ImportPays\" p join "
        "\"ImportRows\" r on r.\"Doc\" = p.\"PayDoc\" join \"Vouchers\" v on v.\"VouMuniment\" = " +
        kind +
        " and v.\"VouRefID\" = p.\"PayID\" cross join (values (0), (1)) l(n) order by r.\"N\", l.n;\n"
        "commit;\n";
    return script;
}

void PeerImport(const std::string& vScript) {
    benchPostgre::Psql(benchPostgre::DatabaseInfo(kDatabase), {"-f", vScript});
}

// Every value the import wrote, a payment a line in the order of its
// document: the payment, whether its voucher and lines carry its journal,
// the voucher, the lines and the journal (ids aside; a row's text shows NULL
// as nothing and '' as ""); then the kind's counter of numbers.
std::vector<std::string> StoredImport() {
    const std::string kind = std::to_string(kImportKind);
    std::vector<std::string> stored = benchPostgre::PsqlLines(
        benchPostgre::DatabaseInfo(kDatabase),
        "select row(p.\"PayMunNumber\", p.\"PayRefID\", p.\"PayRefUID\", p.\"PayMuniment\", p.\"PayAccMove\", "
        "p.\"PayAccount\", "
        "p.\"PayAccDealer\", p.\"PayBatch\", p.\"PayAccIncome\", p.\"PayAccCommission\", p.\"PayDate\", "
        "p.\"PayDueDate\", p.\"PayCur\", p.\"PayEqu\", p.\"PayValue\", p.\"PayCutRate\", p.\"PayCommissionRate\", "
        "p.\"PayDebit\", p.\"PayCredit\", p.\"PayDoc\", p.\"PayNote\", p.\"PayBranch\", p.\"PayToBranch\", "
        "p.\"PaySubAccount\", p.\"PayMunGroupNumber\", p.\"PayGroupID\", p.\"PayGroupGuid\")::text || ' ' || "
        "row(v.\"VouJournal\" = p.\"PayJournal\", v.\"VouMunNumber\", v.\"VouMuniment\", v.\"VouAccount\", "
        "v.\"VouAccDealer\", "
        "v.\"VouBranch\", v.\"VouBatch\", v.\"VouDate\", v.\"VouDebit\", v.\"VouCredit\", v.\"VouNote\", "
        "v.\"VouDoc\", v.\"VouIsHold\", v.\"VouAutoUnholdDate\", v.\"VouRefUID\", v.\"VouCount\", "
        "v.\"VouAccDebit\", v.\"VouAccCredit\")::text || ' ' || coalesce((select string_agg(row(i.\"ItmNumber\", "
        "i.\"ItmFace\", i.\"ItmMuniment\", i.\"ItmJournal\" = p.\"PayJournal\", i.\"ItmDate\", i.\"ItmAccount\", "
        "i.\"ItmBranch\", i.\"ItmSubAccount\", i.\"ItmBatch\", i.\"ItmAccDealer\", i.\"ItmCur\", i.\"ItmEqu\", "
        "i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmDebit\", i.\"ItmCredit\", i.\"ItmNote\", i.\"ItmDoc\", "
        "i.\"ItmKind\", i.\"ItmIsAuto\")::text, ' ' order by i.\"ItmNumber\") from \"VouItems\" i where "
        "i.\"ItmMaster\" = v.\"VouID\"), 'no lines') || ' ' || coalesce((select row(j.\"JurMuniment\", "
        "j.\"JurRefID\" = p.\"PayID\", j.\"JurDate\", j.\"JurMunNumber\", j.\"JurParent\", j.\"JurName\", "
        "j.\"JurElement\", j.\"JurDebit\", j.\"JurCredit\", j.\"JurNote\", j.\"JurElmDebit\", j.\"JurElmCredit\", "
        "j.\"JurIsLocked\", j.\"JurSession\" is not distinct from p.\"PaySession\")::text from \"Journals\" j "
        "where j.\"JurID\" = p.\"PayJournal\"), 'no journal') from \"Payments\" p left join \"Vouchers\" v on "
        "v.\"VouMuniment\" = p.\"PayMuniment\" and v.\"VouRefID\" = p.\"PayID\" where p.\"PayMuniment\" = " +
            kind + " order by p.\"PayDoc\"");
    // Then the kind's counter of numbers.
    stored.push_back("counter " + benchPostgre::PsqlFirstLine(benchPostgre::DatabaseInfo(kDatabase),
                                                              "select \"MunNumber\" from \"Muniments\" where "
                                                              "\"MunID\" = " +
                                                                  kind));
    return stored;
}

// The script file of the peer, written once.
const benchPostgre::TScriptFile& ImportScriptFile() {
    static const benchPostgre::TScriptFile file(ImportScript());
    return file;
}

int TakenRows() {
    int taken = 0;
    for (int i = 1; i <= kExportRows; ++i)
        taken += ExportRow(i).Taken() ? 1 : 0;
    return taken;
}

void ImportCompared() {
    static const bool compared = [] {
        (void)ImportKind();
        (void)ImportScriptFile();
        ClearImport();
        benchCold::FirstRuns(
            "the PayPal import", &Session(), LibraryImport, [] { PeerImport(ImportScriptFile().Path()); }, ClearImport);
        ClearImport();
        // The first import of each side, before any other (on a server just
        // started, the first writes of its tables).
        const auto since = [](std::chrono::steady_clock::time_point vStart) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - vStart).count();
        };
        auto start = std::chrono::steady_clock::now();
        LibraryImport();
        const double oursCold = since(start);
        const std::vector<std::string> ours = StoredImport();
        ClearImport();
        start = std::chrono::steady_clock::now();
        PeerImport(ImportScriptFile().Path());
        const double peerCold = since(start);
        std::printf("first imports: the library %.0f ms, psql %.0f ms (%.2fx)\n", oursCold, peerCold,
                    peerCold / oursCold);
        const std::vector<std::string> peer = StoredImport();
        ClearImport();
        if (ours.size() != static_cast<size_t>(TakenRows()) + 1 || ours != peer) {
            size_t at = 0;
            while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
                ++at;
            throw std::runtime_error("the import and psql wrote other payments at " + std::to_string(at) + " of " +
                                     std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ":\n" +
                                     (at < ours.size() ? ours[at] : "-") + "\n" + (at < peer.size() ? peer[at] : "-"));
        }
        std::printf("the import and psql write the same %zu payments with their vouchers and lines (%d rows read)\n",
                    ours.size() - 1, kExportRows);
        return true;
    }();
    (void)compared;
}

void BM_PaypalImport(benchmark::State& State) {
    ImportCompared();
    for (auto _ : State) {
        LibraryImport();
        State.PauseTiming();
        ClearImport();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kExportRows);
}

void BM_PsqlImportScript(benchmark::State& State) {
    ImportCompared();
    const std::string& script = ImportScriptFile().Path();
    for (auto _ : State) {
        PeerImport(script);
        State.PauseTiming();
        ClearImport();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kExportRows);
}

BENCHMARK(BM_PaymentsReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPaymentsSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// An import takes seconds: one import a run.
BENCHMARK(BM_PaypalImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlImportScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaPayments_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_PaymentsReport/iterations:3/real_time", "BM_PsqlPaymentsSelect/iterations:3/real_time"},
         {"BM_PaypalImport/iterations:1/real_time", "BM_PsqlImportScript/iterations:1/real_time"}},
        benchRatio::TTimeKind::Real);
    ::unlink(ExportPath().c_str());
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
