// Links: orderly
// Posting a new sale request of 100 lines over a firm database made from the
// schema projects, in one run, two ways:
//   - through the order form: New, the header set and the 100 lines typed
//     into its order-line grid (not timed), then Post (timed): the
//     acceptance, the validators of the header and of every line, the
//     header insert with its totals and the journal it returns, the lines
//     with their taxes through the order writer, the request's voucher, the
//     commit and the read back of the saved order with its lines;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header with its totals, the 100 lines and their tax
//     rows as multi-row inserts of literals, and a voucher of three lines.
// Before timing, both sides post one order and their stored headers and
// lines are compared (amounts without their sign); the ratio at the end is
// psql's time over the form's (above 1: the form is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), the schema projects in the program's
// resource/ folder (the build puts them there) and a Qt platform
// (QT_QPA_PLATFORM=offscreen); bench/ordForm_bench.sh starts a cluster and
// runs this.

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/forms/ordDBForms.h"
#include "modules/orders/controls/ordGrids.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/grids/stcGridsCols.h"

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
#include "bench/benchOrders.h"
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

constexpr const char* kDatabase = "kv_bench_order_form";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr Integer kKind = 41;
constexpr Integer kLines = 100;

// The order screen: the header edits and the order-line grid.
class TBenchOrderForm : public benchLineForms::TLinesForm<TCustomOrdersForm, TordBaseGrid> {
public:
    TBenchOrderForm() : TLinesForm("TBenchOrderForm", "Ord", "OrdItemsGrid") {}
};

TBenchOrderForm& Form() {
    static TBenchOrderForm* form = [] {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(benchLineForms::Boxer());
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, kAdmin, kPassword);
        benchLineForms::InsertFormFirm(firm);
        std::unique_ptr<TordSaleRequestsMuniment> kind = rtl::New<TordSaleRequestsMuniment>();
        kind->SetAccMaterial(510);
        kind->SetAccDiscount(530);
        kind->SetAccTax(520);
        benchPostgre::Psql(firm, {"-c", benchOrders::KindRow(kKind, "طلب مبيعات", "ordSaleRequest", *kind)});
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TvqeSession& session = benchSession::Registered(
            benchSession::LogInWithAgent<TordAgent>("TordAgent", kDatabase, kAdmin, kPassword));
        return benchLineForms::OpenForm<TBenchOrderForm>(session, kKind);
    }();
    return *form;
}

// A new order with its 100 lines typed in, not yet posted.
void NewOrder() {
    benchLineForms::TypeNewDocument(Form(), kLines, "order");
}

Int64 PostOrder() {
    return benchLineForms::PostDocument(Form(), "order");
}

// The same order as one psql script: the sale's amounts stored negative,
// the header's total on its credit side.
std::string PsqlScript() {
    Currency net, tax;
    std::string lines;
    for (Integer i = 0; i < kLines; ++i) {
        const benchLineForms::TFormLine line = benchLineForms::FormLine(i);
        const Currency pre = line.Price * Currency(line.Qnt);
        const Currency lineTax = Currency::FromDouble(pre.ToDouble() * 0.15);
        net += pre;
        tax += lineTax;
        lines += std::string(i == 0 ? "" : ",\n") + "(" + std::to_string(i) + ", " + std::to_string(line.Material) +
                 ", " + std::to_string(line.Qnt) + ", " + Money(line.Price) + ", " + Money(pre) + ", " +
                 Money(lineTax) + ")";
    }
    const Currency total = net + tax;
    return "begin;\n"
           "create temp table o on commit drop as with h as (insert into \"Orders\" (\"OrdMuniment\", \"OrdDate\", "
           "\"OrdAccount\", \"OrdWarehouse\", \"OrdCur\", \"OrdEqu\", \"OrdCurDebit\", \"OrdCurCredit\", "
           "\"OrdDebit\", \"OrdCredit\", \"OrdCount\", \"OrdRound\", \"OrdUseEntitlement\") values (" +
           std::to_string(kKind) + ", '2024-03-05', 501, 101, 1, 1, 0, " + Money(total) + ", 0, " +
           Money(total) + ", " + std::to_string(kLines) +
           ", 0, false) returning \"OrdID\", \"OrdJournal\") select * from h;\n"
           "create temp table l (n int, m int, q numeric, p numeric, pre numeric, t numeric) on commit drop;\n"
           "insert into l values\n" +
           lines +
           ";\n"
           "insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", "
           "\"OtmUnity\", \"OtmQnt\", \"OtmUntSize\", \"OtmPrice\", \"OtmTaxRate\", \"OtmTax\", \"OtmDebit\", "
           "\"OtmCredit\", \"OtmKind\", \"OtmIsAuto\") select o.\"OrdID\", l.n, " +
           std::to_string(kKind) +
           ", l.m, 50, -l.q, 1, l.p, 15, -l.t, 0, l.q, 0, false from o, l;\n"
           "insert into \"OtmTaxes\" (\"OtxMaster\", \"OtxNumber\", \"OtxTax\", \"OtxTaxRate\", \"OtxTaxValue\") "
           "select o.\"OrdID\", l.n, 8, 15, -l.t from o, l;\n"
           "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouRefID\", \"VouDate\", \"VouJournal\") select " +
           std::to_string(kKind) +
           ", o.\"OrdID\", '2024-03-05', o.\"OrdJournal\" from o returning \"VouID\", \"VouJournal\")\n"
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmJournal\", \"ItmDate\", "
           "\"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
           "\"ItmFace\", \"ItmKind\", \"ItmIsAuto\") select v.\"VouID\", x.n, " +
           std::to_string(kKind) + ", v.\"VouJournal\", date '2024-03-05', x.a, 1, 1, x.d, x.c, x.d, x.c, 0, 0, false "
                                   "from v, (values (0, 501, " +
           Money(total) + ", 0), (1, 510, 0, " + Money(net) + "), (2, 520, 0, " + Money(tax) +
           ")) as x(n, a, d, c);\ncommit;\n";
}

// What an order's header and lines hold, as psql prints it (no ids; amounts
// without their sign).
std::string StoredRows(const std::string& vWhere) {
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"OrdMuniment\", \"OrdDate\", \"OrdAccount\", \"OrdWarehouse\", "
        "\"OrdCurCredit\", \"OrdCredit\", \"OrdCount\", \"OrdJournal\" is not null) || E'\\n' || (select "
        "string_agg(concat_ws('|', \"OtmNumber\", \"OtmElement\", \"OtmUnity\", trim_scale(abs(\"OtmQnt\")::numeric), "
        "trim_scale(\"OtmPrice\"::numeric), trim_scale(abs(\"OtmTax\")::numeric)), E'\\n' order by \"OtmNumber\") "
        "from \"OrdItems\" where \"OtmMaster\" = \"OrdID\") from \"Orders\" where " +
            vWhere);
}

const benchPostgre::TFormPost& FormPost() {
    static const benchPostgre::TFormPost form{kDatabase, "Orders", "OrdID", kLines,
                                              NewOrder, PostOrder, PsqlScript, StoredRows};
    return form;
}

// With KV_BENCH_COLD, one post of each side first, each on a server just
// restarted (the new document typed before the restart, as in the warm runs).
void ColdPosts() {
    static const bool done = [] {
        benchCold::FormPosts("the order form's post", FormPost());
        return true;
    }();
    (void)done;
}

void BM_OrderFormPost(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunFormPosts(State, FormPost());
}

void BM_PsqlOrderScript(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunPsqlPosts(State, FormPost());
}

BENCHMARK(BM_OrderFormPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlOrderScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "ordForm_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_OrderFormPost/iterations:20/real_time", "BM_PsqlOrderScript/iterations:20/real_time"}},
        benchRatio::TTimeKind::Real);
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    prmClasses::FinalizeMsgBox();
    return result;
}
