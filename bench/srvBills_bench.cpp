// Links: servicedesk
// Writing a service bill with 100 expense lines over a firm database made
// from the schema projects, in one run, two ways:
//   - through the services agent (WriteSrvBill): the service and its split
//     of 100 lines loaded, the bill completed, the row inserted, the 100
//     expense lines written, the voucher of 202 lines posted and committed;
//   - psql running the same rows as one hand-written script in one
//     transaction: the bill row, the expense lines as one multi-row insert
//     of literals, the voucher and its lines.
// Before timing, both sides write one bill and their stored rows are
// compared; the ratio at the end is psql's time over the agent's (above 1:
// the agent is faster).
//
// And the services report (TrepServices) over 100,000 bills of another
// service, of none, one or two expense lines each (about 233,000 rows), run
// by the report engine to its end (one header per bill with its kind,
// service and account names, its paid and unpaid parts and the running
// total; one detail per expense line with the accounts' names), beside psql
// running the report's own statement into /dev/null in the same run. Before
// timing, the report's detail rows are compared with psql's rows, bill by
// bill; the ratio is again psql's time over the report's.
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the
// program's resource/ folder (the build puts them there);
// bench/srvBills_bench.sh starts a cluster and runs this.

#include "modules/services/srvClasses.h"
#include "modules/services/srvReports.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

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

constexpr const char* kDatabase = "kv_bench_srv_bills";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kService = 31;
constexpr Integer kLines = 100;
constexpr Integer kQnt = 3;

using SrvRepParams = std::shared_ptr<IMiscParams>;

// Expense line i: a fixed value, a price a unit or a rate of the pre-total,
// in turn, from account 600 + i % 10 to account 700.
struct TSrvBenchLine {
    Currency Rate, Value, Price;
};

TSrvBenchLine SrvBenchLine(Integer i) {
    const Currency step = Currency::FromRaw(2500 * (i + 1));
    switch (i % 3) {
    case 0: return {Currency(), step, Currency()};
    case 1: return {Currency(), Currency(), step};
    default: return {Currency::FromRaw(12500), Currency(), Currency()};
    }
}

// The service's price: the pre-total is kQnt of it.
Currency SrvBenchPrice() {
    return Currency::FromRaw(1500000);
}

Currency SrvBenchTotal(Integer i) {
    const TSrvBenchLine line = SrvBenchLine(i);
    if (line.Value != Currency()) return line.Value;
    if (line.Price != Currency()) return Currency(static_cast<double>(kQnt)) * line.Price;
    const Currency pre = Currency(static_cast<double>(kQnt)) * SrvBenchPrice();
    return Currency::FromRaw(pre.Raw() * line.Rate.Raw() / (Currency::Scale * 100));
}

std::string SrvBenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

TsrvAgent& Agent() {
    static TsrvAgent* agent = [] {
        tkForms::EnsureApplication();
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1)");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'شركة الأفق للتجارة'), (510, "
            "'إيرادات الصيانة'), (700, 'مخزون قطع الغيار')");
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 600 + n, 'مصروف تشغيل ' || n from "
            "generate_series(0, 9) n");
        run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvPrice\") "
            "values (" +
            std::to_string(kService) + ", 'صيانة المكيفات المركزية للمباني التجارية', 510, 1, " +
            SrvBenchMoney(SrvBenchPrice()) + ")");
        std::string split;
        for (Integer i = 0; i < kLines; ++i) {
            const TSrvBenchLine line = SrvBenchLine(i);
            split += std::string(i == 0 ? "" : ", ") + "(" + std::to_string(kService) + ", " + std::to_string(i + 1) +
                     ", " + std::to_string(600 + i % 10) + ", 700, " + SrvBenchMoney(line.Rate) + ", " +
                     SrvBenchMoney(line.Value) + ", " + SrvBenchMoney(line.Price) + ")";
        }
        run("insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", \"SaceAccBenefit\", "
            "\"SaceRate\", \"SaceValue\", \"SacePrice\") values " +
            split);
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(kKind) +
            ", 'فاتورة خدمة', 'srvBill')");
        RegisterAgents<TAccAgent>("TAccAgent");
        TvqeSession& session = benchSession::Registered(
            benchSession::LogInWithAgent<TsrvAgent>("TsrvAgent", kDatabase, kAdmin, kPassword));
        return session.Agents().Find<TsrvAgent>();
    }();
    return *agent;
}

void NewSrvBill() {}

Int64 WriteSrvBill() {
    TSrvBillsRec bill;
    bill.Muniment = kKind;
    bill.Account = 501;
    bill.Service = kService;
    bill.Date = rtl::EncodeDate(2026, 12, 15);
    bill.Qnt = Currency(static_cast<double>(kQnt));
    bill.Note = "صيانة دورية للفرع الرئيسي";
    return Agent().WriteSrvBill(bill);
}

// The same bill as one psql script.
std::string SrvPsqlScript() {
    const Currency pre = Currency(static_cast<double>(kQnt)) * SrvBenchPrice();
    std::string lines, items;
    for (Integer i = 0; i < kLines; ++i) {
        const TSrvBenchLine line = SrvBenchLine(i);
        const std::string total = SrvBenchMoney(SrvBenchTotal(i));
        lines += std::string(i == 0 ? "" : ",\n") + "(" + std::to_string(i) + ", " + std::to_string(600 + i % 10) +
                 ", " + SrvBenchMoney(line.Rate) + ", " + SrvBenchMoney(line.Value) + ", " +
                 SrvBenchMoney(line.Price) + ", " + total + ")";
        items += ",\n(" + std::to_string(2 + 2 * i) + ", " + std::to_string(i + 1) + ", " +
                 std::to_string(600 + i % 10) + ", " + total + ", 0), (" + std::to_string(3 + 2 * i) + ", " +
                 std::to_string(i + 1) + ", 700, 0, " + total + ")";
    }
    const std::string kind = std::to_string(kKind);
    return "begin;\n"
           "create temp table b on commit drop as with h as (insert into \"SrvBills\" (\"SbilMuniment\", "
           "\"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", \"SbilDate\", \"SbilCurDebit\", \"SbilCurCredit\", "
           "\"SbilCur\", \"SbilEqu\", \"SbilDebit\", \"SbilCredit\", \"SbilNote\", \"SbilRefID\", \"SbilQnt\", "
           "\"SbilPrice\", \"SbilDiscountRate\", \"SbilDiscount\", \"SbilTaxRate\", \"SbilTax\", \"SbilPreTotal\", "
           "\"SbilTotal\", \"SbilTag\") values (" +
           kind + ", 501, " + std::to_string(kService) + ", 510, '2026-12-15', 0, 0, 1, 1, 0, 0, 'صيانة دورية للفرع "
                                                         "الرئيسي', 0, " +
           std::to_string(kQnt) + ", " + SrvBenchMoney(SrvBenchPrice()) + ", 0, 0, 0, 0, " + SrvBenchMoney(pre) +
           ", " + SrvBenchMoney(pre) +
           ", 0) returning \"SbilID\", \"SbilJournal\") select * from h;\n"
           "insert into \"SbilAccExpense\" (\"SlaeMaster\", \"SlaeNumber\", \"SlaeAccount\", \"SlaeAccBenefit\", "
           "\"SlaeRate\", \"SlaeValue\", \"SlaePrice\", \"SlaeTotal\", \"SlaeNote\") select b.\"SbilID\", l.n, l.a, "
           "700, l.r, l.v, l.p, l.t, '' from b, (values\n" +
           lines +
           ") as l(n, a, r, v, p, t);\n"
           "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\", \"VouJournal\") select " +
           kind +
           ", b.\"SbilID\", '2026-12-15', b.\"SbilJournal\" from b returning \"VouID\", \"VouJournal\")\n"
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmJournal\", \"ItmDate\", "
           "\"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
           "\"ItmFace\", \"ItmKind\", \"ItmIsAuto\") select v.\"VouID\", x.n, " +
           kind + ", v.\"VouJournal\", date '2026-12-15', x.a, 1, 1, x.d, x.c, x.d, x.c, x.f, 0, false from v, (values "
                  "(0, 0, 501, " +
           SrvBenchMoney(pre) + ", 0), (1, 0, 510, 0, " + SrvBenchMoney(pre) + ")" + items +
           ") as x(n, f, a, d, c);\ncommit;\n";
}

// What a bill's row and expense lines hold, as psql prints it (no ids).
std::string SrvStoredRows(const std::string& vWhere) {
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
        "\"SbilDate\", \"SbilQnt\", \"SbilPrice\", \"SbilPreTotal\", \"SbilTotal\", \"SbilNote\", \"SbilJournal\" is "
        "not null, (select count(*) from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where "
        "v.\"VouRefID\" = \"SbilID\")) || E'\\n' || (select string_agg(concat_ws('|', \"SlaeNumber\", "
        "\"SlaeAccount\", \"SlaeAccBenefit\", \"SlaeRate\", \"SlaeValue\", \"SlaePrice\", \"SlaeTotal\"), E'\\n' "
        "order by \"SlaeNumber\") from \"SbilAccExpense\" where \"SlaeMaster\" = \"SbilID\") from \"SrvBills\" "
        "where " +
            vWhere);
}

const benchPostgre::TFormPost& SrvPost() {
    static const benchPostgre::TFormPost post{kDatabase,  "SrvBills",    "SbilID",     kLines,
                                              NewSrvBill, WriteSrvBill, SrvPsqlScript, SrvStoredRows};
    return post;
}

void BM_WriteSrvBill(benchmark::State& State) {
    benchPostgre::RunFormPosts(State, SrvPost());
}

void BM_PsqlSrvBillScript(benchmark::State& State) {
    benchPostgre::RunPsqlPosts(State, SrvPost());
}

BENCHMARK(BM_WriteSrvBill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_PsqlSrvBillScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// ---- the services report --------------------------------------------------------------------

constexpr int kReportBills = 100000;
constexpr Integer kReportService = 32;

// The report's bills: service kReportService, 500 customers, two years of
// dates, a third settled on their journals, a third partly and a third not;
// bill b has b % 3 expense lines. Written once, after the firm exists.
void FillReportBills() {
    static const bool filled = [] {
        (void)Agent();
        const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        const std::string bills = std::to_string(kReportBills);
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") select 1000 + a, 'عميل رقم ' || a || ' للتجارة "
            "والمقاولات' from generate_series(1, 500) a");
        run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", \"SrvPrice\") "
            "values (" +
            std::to_string(kReportService) + ", 'تنظيف المكاتب والمباني الإدارية', 510, 1, 100)");
        run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\", "
            "\"JurElmDebit\", \"JurElmCredit\") select 7000000000 + b, " +
            std::to_string(kKind) +
            ", 5000000000 + b, date '2024-01-01' + (b % 730), b, 100 + b % 900, case b % 3 when 0 then 100 + b % "
            "900 when 1 then (100 + b % 900) / 2 else 0 end from generate_series(1, " +
            bills + ") b");
        run("set session_replication_role = replica; insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", "
            "\"SbilMuniment\", \"SbilMunNumber\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
            "\"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", \"SbilDiscountRate\", "
            "\"SbilDiscount\", \"SbilTaxRate\", \"SbilTax\", \"SbilPreTotal\", \"SbilTotal\", \"SbilNote\", "
            "\"SbilCreateDate\") select 5000000000 + b, 7000000000 + b, " +
            std::to_string(kKind) + ", b::text, 1001 + b % 500, " + std::to_string(kReportService) +
            ", 510, date '2024-01-01' + (b % 730), 1, 1, 1 + b % 4, 25, 0, 0, 15, 0.15 * (25 * (1 + b % 4)), 25 * "
            "(1 + b % 4), 1.15 * (25 * (1 + b % 4)), 'فاتورة تنظيف رقم ' || b, timestamp '2024-01-01' + b * "
            "interval '5 minutes' from generate_series(1, " +
            bills + ") b");
        run("set session_replication_role = replica; insert into \"SbilAccExpense\" (\"SlaeMaster\", "
            "\"SlaeNumber\", \"SlaeAccount\", \"SlaeAccBenefit\", \"SlaeRate\", \"SlaeValue\", \"SlaePrice\", "
            "\"SlaeTotal\", \"SlaeNote\") select 5000000000 + b, n, 600 + (b + n) % 10, 700, 10, 0, 0, 2.5 * (1 + "
            "b % 4), 'مواد تنظيف' from generate_series(1, " +
            bills + ") b, generate_series(0, 1) n where n < b % 3");
        // The bills written by the other half come after these, so that it
        // finds its latest bill as the one of the highest id.
        run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5100000000) from information_schema.columns where table_name = 'SrvBills' and column_name = 'SbilID'");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

// The rows of the statement: one per expense line, one for a bill without.
constexpr Int64 ReportDetails() {
    Int64 rows = 0;
    for (int b = 1; b <= kReportBills; ++b)
        rows += b % 3 == 2 ? 2 : 1;
    return rows;
}

SrvRepParams ReportParams() {
    return prmClasses::MakeParams({"Service"}, {TValue::From(kReportService)});
}

// The report's statement: an administrator's, of one service, binds no value.
std::string ReportSQL() {
    FillReportBills();
    return rtl::New<TrepServices>(ReportParams())->MakeSQL();
}

const char* const kHeaderLayouts[] = {"SbilID",   "SbilMuniment", "SbilDate",   "SbilService", "SbilTotal",
                                      "SbilPaid", "SbilRemain",   "SbilTotals", "AccName",     "SbilNote"};
const char* const kDetailLayouts[] = {"SlaeAccountName", "SlaeAccBenefitName", "SlaeTotal"};

// Generates the report with one design row of each kind; every cell's text
// is read. The bill of each detail row goes to vIDs when given, in row
// order; the number of detail rows.
Int64 Report(std::vector<std::string>* vIDs) {
    FillReportBills();
    auto report = rtl::New<TrepServices>(ReportParams());
    report->Prepare();
    for (const auto& [section, layouts] :
         {std::pair{"HeaderDetail", std::vector<const char*>(std::begin(kHeaderLayouts), std::end(kHeaderLayouts))},
          std::pair{"Detail", std::vector<const char*>(std::begin(kDetailLayouts), std::end(kDetailLayouts))}}) {
        auto* rows =
            static_cast<TpmrDesignRows*>(static_cast<TpmrSection*>(report->Sections()->Find(section))->DesignRows());
        TkvrDesignRow* row = rows->Add();
        for (const char* name : layouts) {
            TkvrLayout* layout = report->Groups()->FindLayout(name);
            layout->CreateDesignCell(row, true);
            if (report->DesignLayouts()->IndexOf(layout) < 0) report->DesignLayouts()->Add(layout);
        }
    }
    report->Generate();
    Int64 details = 0;
    size_t length = 0;
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next()) {
        for (TkvrCell* cell = static_cast<TpmrRow*>(row)->First(); cell != nullptr; cell = cell->Next())
            length += cell->AsString().size();
        if (row->Section() == nullptr || row->Section()->Name() != "Detail") continue;
        ++details;
        if (vIDs != nullptr) vIDs->push_back(std::to_string(row->ID()));
    }
    benchmark::DoNotOptimize(length);
    return details;
}

Int64 ComparedReport() {
    static const Int64 rows = [] {
        std::vector<std::string> ours;
        const Int64 count = Report(&ours);
        const std::vector<std::string> peer = benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase),
                                                                      "select \"SbilID\" from (" + ReportSQL() + ") p");
        if (count != ReportDetails())
            throw std::runtime_error("the report has " + std::to_string(count) + " detail rows");
        if (ours != peer) throw std::runtime_error("the services report and psql differ");
        std::printf("the services report and psql agree on %lld rows of %d bills\n", static_cast<long long>(count),
                    kReportBills);
        return count;
    }();
    return rows;
}

void BM_ServicesReport(benchmark::State& State) {
    const Int64 expected = ComparedReport();
    for (auto _ : State)
        if (Report(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlServicesReport(benchmark::State& State) {
    const Int64 expected = ComparedReport();
    const std::string sql = ReportSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-o", "/dev/null", "-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_ServicesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlServicesReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "srvBills_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_WriteSrvBill/iterations:30/real_time", "BM_PsqlSrvBillScript/iterations:30/real_time"},
         {"BM_ServicesReport/iterations:3/real_time", "BM_PsqlServicesReport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
