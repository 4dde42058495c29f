// Links: stockwell
// Posting a new sale bill of 100 lines over a firm database made from the
// schema projects, in one run, two ways:
//   - through the bill form: New, the header set and the 100 lines typed
//     into its lines grid (not timed), then Post (timed): the acceptance,
//     the validators of the header and of every line, the header insert
//     with its totals, the lines with their taxes and stock movements
//     through the bill writer, the bill's voucher, the commit and the read
//     back of the saved bill with its lines;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header with its totals, the 100 lines and their tax
//     rows as multi-row inserts of literals, and a voucher of three lines.
// Before timing, both sides post one bill and their stored headers and
// lines are compared; the ratio at the end is psql's time over the form's
// (above 1: the form is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), the schema projects in the program's
// resource/ folder (the build puts them there) and a Qt platform
// (QT_QPA_PLATFORM=offscreen); bench/stcBillForm_bench.sh starts a cluster
// and runs this.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchLineForms.h"
#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using benchLineForms::Money;

constexpr const char* kDatabase = "kv_bench_bill_form";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kLines = 100;

// The sale screen: the header edits and the lines grid.
class TBenchBillForm : public benchLineForms::TLinesForm<TstcBilMunimentForm, TstcBilItemsGrid> {
public:
    TBenchBillForm() : TLinesForm("TBenchBillForm", "Bil", "BilItemsGrid") {}
};

TBenchBillForm& Form() {
    static TBenchBillForm* form = [] {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(benchLineForms::Boxer());
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchLineForms::InsertFormFirm(firm);
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        kind->SetAccDiscount(530);
        kind->SetAccTax(520);
        benchPostgre::Psql(firm, {"-c", "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", "
                                        "\"MunIsInternal\", \"MunNumber\", \"MunCategory\", \"MunOptions\") "
                                        "values (" +
                                            std::to_string(kKind) + ", 'فاتورة مبيعات', 'SaleBill', false, 0, '', " +
                                            prmSQL::SQLStr(kind->VQLString()).str() + ")"});
        RegisterAgents<TAccAgent>("TAccAgent");
        TvqeSession& session = benchSession::Registered(
            benchSession::LogInWithAgent<TstcAgent>("TstcAgent", kDatabase, kAdmin, kPassword));
        return benchLineForms::OpenForm<TBenchBillForm>(session, kKind);
    }();
    return *form;
}

// A new bill with its 100 lines typed in, not yet posted.
void NewBill() {
    benchLineForms::TypeNewDocument(Form(), kLines, "bill");
}

Int64 PostBill() {
    return benchLineForms::PostDocument(Form(), "bill");
}

// The same bill as one psql script.
std::string PsqlScript() {
    Currency net, tax;
    std::string lines, taxes;
    for (Integer i = 0; i < kLines; ++i) {
        const benchLineForms::TFormLine line = benchLineForms::FormLine(i);
        const Currency pre = line.Price * Currency(line.Qnt);
        const Currency lineTax = Currency::FromDouble(pre.ToDouble() * 0.15);
        net += pre;
        tax += lineTax;
        const std::string n = std::to_string(i);
        lines += std::string(i == 0 ? "" : ",\n") + "(" + n + ", " + std::to_string(line.Material) + ", " +
                 std::to_string(line.Qnt) + ", " + Money(line.Price) + ", " + Money(pre) + ", " +
                 Money(lineTax) + ")";
        taxes += std::string(i == 0 ? "" : ",\n") + "(" + n + ", " + Money(lineTax) + ")";
    }
    const Currency total = net + tax;
    return "begin;\n"
           "create temp table b on commit drop as with h as (insert into \"Bills\" (\"BilMuniment\", \"BilDate\", "
           "\"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\", \"BilCurDebit\", \"BilCurCredit\", "
           "\"BilDebit\", \"BilCredit\", \"BilCount\", \"BilRound\") values (" +
           std::to_string(kKind) + ", '2024-03-05', 501, 101, 1, 1, 0, " + Money(total) + ", 0, " +
           Money(total) + ", " + std::to_string(kLines) +
           ", 0) returning \"BilID\", \"BilJournal\") select * from h;\n"
           "create temp table l (n int, m int, q numeric, p numeric, pre numeric, t numeric) on commit drop;\n"
           "insert into l values\n" +
           lines +
           ";\n"
           "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
           "\"BtmAccount\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", \"BtmDebit\", \"BtmCredit\", \"BtmElement\", "
           "\"BtmUnity\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", \"BtmCurTotal\", "
           "\"BtmTotal\", \"BtmIsAuto\") select b.\"BilID\", l.n, 0, " +
           std::to_string(kKind) +
           ", '2024-03-05', 501, 101, 1, 1, 0, l.q, l.m, 50, -l.q, 1, l.p, 15, -l.t, -(l.pre + l.t), -(l.pre + l.t), "
           "false from b, l;\n"
           "insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
           "select b.\"BilID\", l.n, 8, 15, -l.t from b, l;\n"
           "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\", \"VouJournal\") select " +
           std::to_string(kKind) +
           ", b.\"BilID\", '2024-03-05', b.\"BilJournal\" from b returning \"VouID\", \"VouJournal\")\n"
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmJournal\", \"ItmDate\", "
           "\"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
           "\"ItmFace\", \"ItmKind\", \"ItmIsAuto\") select v.\"VouID\", x.n, " +
           std::to_string(kKind) + ", v.\"VouJournal\", date '2024-03-05', x.a, 1, 1, x.d, x.c, x.d, x.c, 0, 0, false "
                                   "from v, (values (0, 501, " +
           Money(total) + ", 0), (1, 510, 0, " + Money(net) + "), (2, 520, 0, " + Money(tax) +
           ")) as x(n, a, d, c);\ncommit;\n";
}

// What a bill's header and lines hold, as psql prints it (no ids).
std::string StoredRows(const std::string& vWhere) {
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"BilMuniment\", \"BilDate\", \"BilAccount\", \"BilWarehouse\", \"BilCurCredit\", "
        "\"BilCredit\", \"BilCount\", \"BilJournal\" is not null) || E'\\n' || (select string_agg(concat_ws('|', "
        "\"BtmNumber\", \"BtmElement\", \"BtmUnity\", trim_scale(\"BtmQnt\"::numeric), trim_scale(\"BtmCredit\"::numeric), "
        "trim_scale(\"BtmPrice\"::numeric), trim_scale(\"BtmTax\"::numeric), trim_scale(\"BtmCurTotal\"::numeric)), E'\\n' order by "
        "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = \"BilID\") from \"Bills\" where " +
            vWhere);
}

const benchPostgre::TFormPost& FormPost() {
    static const benchPostgre::TFormPost form{kDatabase, "Bills", "BilID", kLines,
                                              NewBill, PostBill, PsqlScript, StoredRows};
    return form;
}

// With KV_BENCH_COLD, one post of each side first, each on a server just
// restarted (the new document typed before the restart, as in the warm runs).
void ColdPosts() {
    static const bool done = [] {
        benchCold::FormPosts("the bill form's post", FormPost());
        return true;
    }();
    (void)done;
}

void BM_BillFormPost(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunFormPosts(State, FormPost());
}

void BM_PsqlBillScript(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunPsqlPosts(State, FormPost());
}

BENCHMARK(BM_BillFormPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlBillScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "stcBillForm_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_BillFormPost/iterations:20/real_time", "BM_PsqlBillScript/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    prmClasses::FinalizeMsgBox();
    return result;
}
