// Links: ledgerplugunits
// Posting a new general voucher of 100 lines over a firm database made from
// the schema projects, in one run, two ways:
//   - through the general voucher screen: New, the 100 lines typed into its
//     grid (not timed), then Post (timed): the checks of the form and of the
//     lines, the header insert with its totals, the lines' writes, the
//     commit and the read back of the saved voucher with its lines;
//   - psql running the same rows as one hand-written script in one
//     transaction: the header insert with its totals returning the new id,
//     and the 100 lines as one multi-row insert of literals on that id.
// Before timing, both sides post one voucher and its stored header and
// lines are compared; the ratio at the end is psql's time over the form's
// (above 1: the form is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), the schema projects in the program's
// resource/ folder (the build puts them there) and a Qt platform
// (QT_QPA_PLATFORM=offscreen); bench/vqaVouchersForm_bench.sh starts a
// cluster and runs this.

#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/vqaSeeds.h"

#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchBoxer.h"
#include "bench/benchFirm.h"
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

constexpr const char* kDatabase = "kv_bench_vouchers_form";
constexpr Integer kLines = 100;
constexpr Integer kKind = 12;

// Line i: debits in dollars at 3.75 on account 3, credits in the base
// currency on 4, each pair balanced.
struct TFormBenchLine {
    Integer Account;
    Integer Cur;
    double Equ;
    Currency CurDebit;
    Currency CurCredit;
    Currency Debit;
    Currency Credit;
    std::string Note;
};

TFormBenchLine FormBenchLine(Integer i) {
    const Currency amount = Currency::FromRaw(1000000 + 10000 * (i / 2));
    const Currency base = Currency::FromDouble(amount.ToDouble() * 3.75);
    if (i % 2 == 0) return {3, 2, 3.75, amount, Currency(), base, Currency(), "بيع نقدي رقم " + std::to_string(i)};
    return {4, 1, 1, Currency(), base, Currency(), base, "إيراد المبيعات " + std::to_string(i)};
}

std::string FormBenchMoney(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

// The message boxes of a save: the repeated accounts' warning is passed
// (Ignore); anything else shown is kept for the failure's text.
using benchBoxer::Boxer;

void FormBenchDrain() {
    for (int i = 0; i < 100 && rtl::ProcessPending(); ++i) {
    }
}

// The firm, the session and the screen, made once.
TGeneralVouchersForm& Form() {
    static TGeneralVouchersForm* form = [] {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer());
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "admin", "bench-pw");
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (3, 'الصندوق', false), "
            "(4, 'المبيعات', false)");
        run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\") values (" +
            std::to_string(kKind) + ", 'قيد يومية', 'Vouchers', false, 0, '')");
        TvqeSession& session = benchSession::Registered(
            benchSession::LogInWithAgent<TGuiAccAgent>("TAccAgent", kDatabase, "admin", "bench-pw"));
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(&session);
        params->AddValue("Muniment", TValue::From(kKind));
        auto* made = TprmForm::CreateAs<TGeneralVouchersForm>();
        made->UpdateParams(params);
        FormBenchDrain();
        tkAppEvents::Idle();
        FormBenchDrain();
        return made;
    }();
    return *form;
}

// A new voucher with the 100 lines typed in, not yet posted.
void NewVoucher() {
    TGeneralVouchersForm& form = Form();
    form.New();
    FormBenchDrain();
    if (form.DBState() != dbsNew)
        throw std::runtime_error("the form did not start a new voucher: " + Boxer()->Shown);
    form.Header.DateEdit.SetAsDate(rtl::EncodeDate(2024, 3, 1));
    TvqaVouItemsGrid& grid = form.VouItemsGrid;
    for (Integer i = 0; i < kLines; ++i) {
        const TFormBenchLine line = FormBenchLine(i);
        grid.SetActiveRow(i);
        grid.AccountCol->SetDataInfo(line.Account, line.Account == 3 ? "الصندوق" : "المبيعات");
        grid.CurrCol->SetDataInfo(line.Cur, line.Cur == 2 ? "دولار" : "ريال");
        grid.EquCol->SetAsDouble(line.Equ);
        if (line.CurDebit != Currency()) grid.CurDebitCol->SetAsCurrency(line.CurDebit);
        if (line.CurCredit != Currency()) grid.CurCreditCol->SetAsCurrency(line.CurCredit);
        grid.NoteCol->SetAsString(line.Note);
    }
}

// Posts it; the new voucher's id.
Int64 PostVoucher() {
    TGeneralVouchersForm& form = Form();
    form.Post();
    FormBenchDrain();
    if (form.DBState() != dbsBrowse)
        throw std::runtime_error("the form did not post the voucher: " + Boxer()->Shown);
    return form.ID();
}

// The same voucher as one psql script.
std::string PsqlScript() {
    Currency total;
    for (Integer i = 0; i < kLines; ++i)
        total = total + FormBenchLine(i).Debit;
    std::string script = "begin;\n"
                         "with v as (insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\", \"VouBranch\", "
                         "\"VouDoc\", \"VouNote\", \"VouIsHold\", \"VouCount\", \"VouDebit\", \"VouCredit\", "
                         "\"VouAccDebit\", \"VouAccCredit\") values (" +
                         std::to_string(kKind) + ", '2024-03-01', null, '', '', false, " + std::to_string(kLines) +
                         ", " + FormBenchMoney(total) + ", " + FormBenchMoney(total) +
                         ", 0, 0) returning \"VouID\", \"VouJournal\")\n"
                         "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmJournal\", "
                         "\"ItmDate\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmBatch\", "
                         "\"ItmAccDealer\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                         "\"ItmCredit\", \"ItmNote\", \"ItmDoc\", \"ItmFace\", \"ItmKind\", \"ItmIsAuto\")\n"
                         "select v.\"VouID\", l.n, " +
                         std::to_string(kKind) +
                         ", v.\"VouJournal\", date '2024-03-01', l.acc, null, null, null, null, l.cur, l.equ, "
                         "l.cd, l.cc, l.d, l.c, l.note, '', 0, 0, false from v, (values\n";
    for (Integer i = 0; i < kLines; ++i) {
        const TFormBenchLine line = FormBenchLine(i);
        script += "(" + std::to_string(i) + ", " + std::to_string(line.Account) + ", " + std::to_string(line.Cur) +
                  ", " + rtl::FloatToStr(line.Equ) + "::float8, " + FormBenchMoney(line.CurDebit) + ", " +
                  FormBenchMoney(line.CurCredit) + ", " + FormBenchMoney(line.Debit) + ", " +
                  FormBenchMoney(line.Credit) + ", '" + line.Note + "')";
        script += i + 1 < kLines ? ",\n" : "\n";
    }
    return script + ") as l(n, acc, cur, equ, cd, cc, d, c, note);\ncommit;\n";
}

// What a voucher's header and lines hold, as psql prints it (no ids). The
// local amounts are exact products kept at the scale they come to, the
// script's at four decimals: they are compared without trailing zeros.
std::string StoredRows(const std::string& vWhere) {
    return benchPostgre::PsqlText(
        benchPostgre::DatabaseInfo(kDatabase),
        "select concat_ws('|', \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouCount\", \"VouDebit\", "
        "\"VouCredit\", \"VouAccDebit\", \"VouAccCredit\", \"VouJournal\" is not null) || E'\\n' || "
        "(select string_agg(concat_ws('|', \"ItmNumber\", \"ItmFace\", \"ItmDate\", \"ItmAccount\", \"ItmCur\", "
        "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", trim_scale(\"ItmDebit\"), trim_scale(\"ItmCredit\"), "
        "\"ItmNote\", \"ItmKind\", "
        "\"ItmIsAuto\", \"ItmJournal\" = \"VouJournal\"), E'\\n' order by \"ItmNumber\") from \"VouItems\" where "
        "\"ItmMaster\" = \"VouID\") from \"Vouchers\" where " +
            vWhere);
}

const benchPostgre::TFormPost& FormPost() {
    static const benchPostgre::TFormPost form{kDatabase, "Vouchers", "VouID", kLines,
                                              NewVoucher, PostVoucher, PsqlScript, StoredRows};
    return form;
}

// With KV_BENCH_COLD, one post of each side first, each on a server just
// restarted (the new voucher typed before the restart, as in the warm runs).
void ColdPosts() {
    static const bool done = [] {
        benchCold::FormPosts("the voucher form's post", FormPost());
        return true;
    }();
    (void)done;
}

void BM_VouchersFormPost(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunFormPosts(State, FormPost());
}

void BM_PsqlVoucherScript(benchmark::State& State) {
    ColdPosts();
    benchPostgre::RunPsqlPosts(State, FormPost());
}

BENCHMARK(BM_VouchersFormPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_PsqlVoucherScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "vqaVouchersForm_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_VouchersFormPost/iterations:30/real_time", "BM_PsqlVoucherScript/iterations:30/real_time"}},
        benchRatio::TTimeKind::Real);
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    prmClasses::FinalizeMsgBox();
    return result;
}
