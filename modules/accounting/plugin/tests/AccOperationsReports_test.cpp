// The account operations' report forms on a logged-in session of a firm
// database of the test PostgreSQL: each opened by its report seed, filled as
// a user fills it, its parameters run through its report, and the rows the
// report lists checked; both pictured in both reading directions.
#include "modules/accounting/plugin/AccOperationsReports.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/reports/vqaReportsListings.h"
#include "modules/accounting/reports/vqaReportsPayments.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Accounts: book 20 holding 21 and 22, and 23 on its own; account group 31
// of 21 and 23; branches 41 and 42; operation book 110 holding operations
// 101 and 102, and 103 on its own. Two operation vouchers of April 2026 with
// two lines each, four operation payments.
class TAcopReportsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or a fatal failure in the base SetUp does not stop this override, so it returns
        // here before touching a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        // Clears the currencies first, so that the fixed ids 1 and 2 can be inserted whatever the
        // table held.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال', 'SAR', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(20, 'الصناديق', '11', true, null), (21, 'الصندوق الرئيسي', '1101', false, 20), "
             "(22, 'صندوق فرع جدة', '1102', false, 20), "
             "(23, 'مصرف الراجحي - الحساب الجاري بالدولار الأمريكي لفرع الرياض الرئيسي', '1201', false, null)");
        // The group cuts across the book: 21 is in both, 22 is in the book alone and 23 in the
        // group alone. Filtering by book and filtering by group therefore list different rows, and
        // a mix-up of the two shows.
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values "
             "(31, 'حسابات التحصيل', 'Accounts', '{21,23}')");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'الرياض', 'R'), "
             "(42, 'جدة', 'J')");
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", \"AcopIndex\", "
             "\"AcopDirection\") values (110, 'دفتر التحويلات', true, null, 0, 0), "
             "(101, 'تحويل', false, 110, 1, 0), (102, 'عمولة', false, 110, 2, 0), "
             "(103, 'رسوم خدمة', false, null, 3, 0)");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (40, 'ادراج عمليات', 'AcopPayments', false, 0, ''), "
             "(41, 'دفتر العمليات', 'AcopVouchers', false, 0, '')");
        // The ids lie beyond the 32-bit range, and both vouchers carry a time of day. The 09:30
        // matters to the "to a day" case, whose bound of 10 April has to take in a voucher later
        // than midnight.
        Exec("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\", \"ApvuNote\") values "
             "(8000000101, 41, '2026-04-10 09:30', 'تحويلات العاشر'), "
             "(8000000102, 41, '2026-04-20 16:45', 'تحويلات العشرين')");
        // The notes a to d name the lines, and the tests compare them as the report's output.
        // Account 23 stands on b and d, in different vouchers, so that account and period can be
        // tested together.
        Exec("insert into \"ApvuItems\" (\"AutmMaster\", \"AutmNumber\", \"AutmOperation\", \"AutmAccount\", "
             "\"AutmCur\", \"AutmEqu\", \"AutmCurDebit\", \"AutmCurCredit\", \"AutmNote\") values "
             "(8000000101, 0, 101, 21, 1, 1, 1000, 0, 'a'), (8000000101, 1, 102, 23, 2, 3.75, 200, 0, 'b'), "
             "(8000000102, 0, 101, 22, 1, 1, 0, 300, 'c'), (8000000102, 1, 103, 23, 1, 1, 50, 0, 'd')");
        // Payment 4 has no branch, so it must drop out when a branch is chosen and still be listed
        // when none is.
        Exec("insert into \"AcopPayments\" (\"AppyID\", \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
             "\"AppyBranch\", \"AppyDate\", \"AppyCur\", \"AppyEqu\", \"AppyValue\") values "
             "(8000000001, 40, 101, 21, 41, '2026-04-10', 1, 1, 100), "
             "(8000000002, 40, 102, 23, 42, '2026-04-12', 1, 1, 20), "
             "(8000000003, 40, 103, 22, 41, '2026-04-20', 1, 1, 35), "
             "(8000000004, 40, 101, 23, null, '2026-04-21', 1, 1, 7)");
        LogIn();
        // LogIn can record a fatal failure and still return here, so the seeds are set up only
        // after checking for one.
        if (HasFatalFailure()) return;
        vqeSessions::AgentClasses().InitSeeds();
    }

    // The report seed vSeed run from the menu as the user runs it; the form it showed.
    template <class TForm> TForm* OpenBySeed(const char* vSeed) {
        // Takes the seed from the global seed list and checks that it hangs under the accounting
        // reports' parent before executing it. The result can be null, so callers assert on it
        // before using the form.
        TSeedItem* seed = prmEngines::SeedList()->Find(vSeed);
        // EXPECT with an explicit return, because ASSERT macros need a function returning void.
        EXPECT_NE(seed, nullptr) << vSeed;
        if (seed == nullptr) return nullptr;
        EXPECT_EQ(seed->Parent(), "AccReportsEntire");
        (void)seed->Execute();
        prmdbformtest::Drain();
        return vqetest::ShownDialog<TForm>();
    }

    // The rows the report lists with the form's parameters: the Detail
    // rows' vLayout cells, one after the other.
    template <class TReport> static std::string Rows(TvqReportForm& vForm, const char* vLayout) {
        // The report is built here from the parameters the form gathers, so a case checks the
        // form's gathering and the report's filtering together.
        std::shared_ptr<IMiscParams> params = vForm.GatherReportParams();
        auto report = rtl::New<TReport>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {vLayout});
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        // Joins the cells in the order the report lists them, with a space before every row but
        // the first. Two rows noted a and c give "a c", and no rows give an empty string, so the
        // comparison covers order as well as content.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            text += (text.empty() ? "" : " ") + row->Cell(vLayout);
        return text;
    }
    // The payments the report lists, as their ids less 8000000000.
    static std::string PaymentRows(TvqReportForm& vForm) {
        // Works as Rows does, but reads the row's id instead of a cell's text: 8000000003 becomes
        // "P3".
        auto report = rtl::New<TrepAcopPayments>(vForm.GatherReportParams());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AppyID"});
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            text += (text.empty() ? "P" : " P") + std::to_string(row->ID - 8000000000LL);
        return text;
    }
    // The date has no time part, and vDay must be a day of April, 1 to 30.
    static TDateTime Day(Integer vDay) { return rtl::EncodeDate(2026, 4, static_cast<Word>(vDay)); }
};

// Empties the six filters both forms share. Those belonging to one form, the operation and the
// branch, are reset by its own test, and a filter added to either form needs the same care.
template <class TForm> void ClearForm(TForm& vForm) {
    vForm.AccountEdit.SetData(0);
    vForm.AccRegionEdit.SetData(0);
    vForm.AccGroupEdit.SetData(0);
    vForm.AccDealerEdit.SetData(0);
    // A zero date stands for no bound, as the "nothing chosen" cases show by listing every row.
    vForm.FromDateEdit.SetAsDate(TDateTime(0.0));
    vForm.ToDateEdit.SetAsDate(TDateTime(0.0));
}

} // namespace

// One form serves all the cases, as a user would refill it, and the parameters are gathered anew
// for each run.
TEST_F(TAcopReportsTest, TheOperationLinesFormRunsItsReportOnWhatTheUserChose) {
    auto* form = OpenBySeed<TrepApvuItemsForm>("repApvuItems");
    ASSERT_NE(form, nullptr) << "the seed opened the operation lines form";
    EXPECT_EQ(form->AccOperationEdit.Leach(), lchChilds) << "operations, never their books";
    struct TCase {
        const char* Name;
        std::function<void(TrepApvuItemsForm&)> Fill;
        const char* Notes;
    };
    // Worked from the fixture: book 20 stands for accounts 21 and 22, hence a and c; group 31 for
    // 21 and 23, hence a, b and d. From 15 April leaves the voucher of the 20th, c and d.
    const TCase cases[] = {
        {"nothing chosen", [](TrepApvuItemsForm&) {}, "a b c d"},
        {"a book of accounts", [](TrepApvuItemsForm& f) { f.AccountEdit.SetData(20); }, "a c"},
        {"an account group", [](TrepApvuItemsForm& f) { f.AccGroupEdit.SetData(31); }, "a b d"},
        {"an operation", [](TrepApvuItemsForm& f) { f.AccOperationEdit.SetData(101); }, "a c"},
        {"from a day", [](TrepApvuItemsForm& f) { f.FromDateEdit.SetAsDate(Day(15)); }, "c d"},
        {"to a day, its whole day", [](TrepApvuItemsForm& f) { f.ToDateEdit.SetAsDate(Day(10)); }, "a b"},
        {"an account in a period",
         [](TrepApvuItemsForm& f) {
             // Account 23 alone would give b and d; the period ends before 20 April and removes d.
             f.AccountEdit.SetData(23);
             f.FromDateEdit.SetAsDate(Day(1));
             f.ToDateEdit.SetAsDate(Day(15));
         },
         "b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearForm(*form);
        // Without this reset the operation chosen in one case would still narrow the next.
        form->AccOperationEdit.SetData(0);
        c.Fill(*form);
        EXPECT_EQ(Rows<TrepApvuItems>(*form, "AutmNote"), c.Notes);
    }
    // The gathered parameters also carry the name of the seed that opened the form.
    const std::shared_ptr<IMiscParams> params = form->GatherReportParams();
    EXPECT_EQ(params->GetParam("SeedName")->GetAsString(), "repApvuItems");
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
}

TEST_F(TAcopReportsTest, ThePaymentsFormRunsItsReportOnWhatTheUserChose) {
    auto* form = OpenBySeed<TrepAcopPaymentsForm>("repAcopPayments");
    ASSERT_NE(form, nullptr) << "the seed opened the operation payments form";
    struct TCase {
        const char* Name;
        std::function<void(TrepAcopPaymentsForm&)> Fill;
        const char* Payments;
    };
    // Book 110 stands for operations 101 and 102, so payment 3, of operation 103, drops out. In
    // the last case operation 101 gives payments 1 and 4, and the end on 15 April removes 4, dated
    // the 21st.
    const TCase cases[] = {
        {"nothing chosen", [](TrepAcopPaymentsForm&) {}, "P1 P2 P3 P4"},
        {"a book of operations", [](TrepAcopPaymentsForm& f) { f.OperationEdit.SetData(110); }, "P1 P2 P4"},
        {"an operation", [](TrepAcopPaymentsForm& f) { f.OperationEdit.SetData(103); }, "P3"},
        {"a branch", [](TrepAcopPaymentsForm& f) { f.BranchEdit.SetData(41); }, "P1 P3"},
        {"a book of accounts", [](TrepAcopPaymentsForm& f) { f.AccountEdit.SetData(20); }, "P1 P3"},
        {"an account group", [](TrepAcopPaymentsForm& f) { f.AccGroupEdit.SetData(31); }, "P1 P2 P4"},
        {"an operation in a period",
         [](TrepAcopPaymentsForm& f) {
             f.OperationEdit.SetData(101);
             f.ToDateEdit.SetAsDate(Day(15));
         },
         "P1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearForm(*form);
        // ClearForm does not reach these two, so they are emptied here before the case fills the
        // form.
        form->OperationEdit.SetData(0);
        form->BranchEdit.SetData(0);
        c.Fill(*form);
        EXPECT_EQ(PaymentRows(*form), c.Payments);
    }
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
}

TEST_F(TAcopReportsTest, BothFormsArePicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Must be constructed before the forms open, since their reading direction is checked
        // against it, and it stays in scope until they are freed.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "rtl" : "ltr";
        auto* lines = OpenBySeed<TrepApvuItemsForm>("repApvuItems");
        ASSERT_NE(lines, nullptr);
        // Account 23 has the longest name in the fixture, which shows how the form copes with long
        // text.
        lines->AccountEdit.SetData(23);
        lines->AccOperationEdit.SetData(102);
        lines->FromDateEdit.SetAsDate(Day(1));
        lines->ToDateEdit.SetAsDate(Day(30));
        prmdbformtest::Drain();
        EXPECT_EQ(lines->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(lines->Grab(), pictures, "ledger-repapvuitemsform-" + suffix + ".png");
        vqetest::ExpectShownCaption(*lines);
        auto* payments = OpenBySeed<TrepAcopPaymentsForm>("repAcopPayments");
        ASSERT_NE(payments, nullptr);
        payments->OperationEdit.SetData(110);
        payments->BranchEdit.SetData(41);
        prmdbformtest::Drain();
        EXPECT_EQ(payments->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(payments->Grab(), pictures, "ledger-repacoppaymentsform-" + suffix + ".png");
        vqetest::ExpectShownCaption(*payments);
        // Frees the first form until none is left, because the list shrinks with each one. The
        // next language then starts with new forms; lines and payments must not be used after
        // this.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
}
