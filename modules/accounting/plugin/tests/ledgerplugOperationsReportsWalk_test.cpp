// The account operations' reports in the client as a new user meets them, in
// this process: the firm database made as the client's first start makes
// it, with two operations, an operation voucher and three operation payments
// kept before the log-in; the client's whole start-up with the plug-ins
// beside the program, the log-in dialog and the main window in the language
// of the local option. The entries under "محاسبة" > "تقارير" > "تفصيلية"
// open the two report forms; each is filled, its report browsed in the
// browser window, and the rows its parameters give are read back. The
// pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccOperationsReports.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/reports/vqaReportsListings.h"
#include "modules/accounting/reports/vqaReportsPayments.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/reports/pmrForms.h"

#include "testing/kvReportRunner.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLorCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpOperationsReportsWalkTest : public lgwtest::TLedgerWalkTest<TLorCase> {
protected:
    // The newest browser window; nullptr when none shows.
    static TpmrBrowserForm* ShownBrowser() {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TpmrBrowserForm*>(Application()->Forms(i)); form && form->Visible())
                return form;
        return nullptr;
    }
    // The report's "Detail" rows for the form's parameters: vLayout's cell of each.
    template <class TReport> static std::string Listed(TvqReportForm& vForm, const char* vLayout) {
        auto report = rtl::New<TReport>(vForm.GatherReportParams());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {vLayout});
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            text += (text.empty() ? "" : " ") + row->Cell(vLayout);
        return text;
    }
    // Browses the form's report as its first button does; the browser's
    // rows less its title row, -1 when no browser opened. Pictured.
    Integer Browse(TpmrReportForm& vForm, const std::string& vName) {
        vForm.BrowseBtn()->Click();
        vqetest::WalkSettle();
        TpmrBrowserForm* browser = ShownBrowser();
        if (browser == nullptr || browser->Report() == nullptr) return -1;
        browser->SetBounds(0, 0, 900, 420);
        vqetest::WalkSettle();
        Keep(browser->Grab(), vName + "-browse");
        const Integer rows = browser->Report()->Items()->Count() - 1;
        browser->Close();
        vqetest::WalkSettle();
        return rows;
    }
};

TEST_P(TlgpOperationsReportsWalkTest, TheOperationReportsOpenFromTheMenuAndListWhatTheirFormsAsk) {
    const TLorCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const auto exec = [this](const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); };
    exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
         "(1, 'ريال سعودي', 'SAR', 2, 1)");
    exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(21, 'الصندوق الرئيسي', '1101', false), (24, 'العمولات المصرفية', '4102', false)");
    exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'الرياض', 'R'), "
         "(42, 'جدة', 'J')");
    exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\") values "
         "(101, 'رسوم حوالة خارجية', false), (102, 'عمولة تحصيل', false)");
    exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
         "\"MunCategory\") values (40, 'ادراج عمليات', 'AcopPayments', false, 0, ''), "
         "(41, 'دفتر العمليات', 'AcopVouchers', false, 0, '')");
    exec("insert into \"AcopVouchers\" (\"ApvuID\", \"ApvuMuniment\", \"ApvuDate\") values "
         "(8000000101, 41, '2026-04-10 09:30')");
    exec("insert into \"ApvuItems\" (\"AutmMaster\", \"AutmNumber\", \"AutmOperation\", \"AutmAccount\", \"AutmCur\", "
         "\"AutmEqu\", \"AutmCurDebit\", \"AutmCurCredit\", \"AutmNote\") values "
         "(8000000101, 0, 101, 21, 1, 1, 1000, 0, 'حوالة الى دبي'), "
         "(8000000101, 1, 102, 24, 1, 1, 0, 25, 'عمولة التحصيل')");
    exec("insert into \"AcopPayments\" (\"AppyID\", \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
         "\"AppyBranch\", \"AppyDate\", \"AppyCur\", \"AppyEqu\", \"AppyValue\", \"AppyNote\") values "
         "(8000000001, 40, 101, 21, 41, '2026-04-10', 1, 1, 100, 'الرياض 1'), "
         "(8000000002, 40, 102, 21, 42, '2026-04-11', 1, 1, 20, 'جدة'), "
         "(8000000003, 40, 101, 24, 41, '2026-04-12', 1, 1, 35, 'الرياض 2')");
    bool linesRightToLeft = !c.RightToLeft, paymentsRightToLeft = !c.RightToLeft;
    std::string lines, payments;
    Integer linesBrowsed = -2, paymentsBrowsed = -2;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* linesEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "repApvuItems");
        ASSERT_NE(linesEntry, nullptr) << "the operation lines report's entry on the main window's menu";
        linesEntry->Click();
        auto* linesForm = WaitShown<TrepApvuItemsForm>();
        ASSERT_NE(linesForm, nullptr) << "the entry opened the operation lines form";
        linesRightToLeft = linesForm->UseRightToLeftAlignment();
        linesForm->AccOperationEdit.SetData(102);
        vqetest::WalkSettle();
        Keep(linesForm->Grab(), "repapvuitemsform");
        lines = Listed<TrepApvuItems>(*linesForm, "AutmNote");
        linesBrowsed = Browse(*linesForm, "repapvuitems");
        linesForm->Close();
        vqetest::WalkSettle();

        TTBCustomItem* paymentsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "repAcopPayments");
        ASSERT_NE(paymentsEntry, nullptr) << "the operation payments report's entry";
        paymentsEntry->Click();
        auto* paymentsForm = WaitShown<TrepAcopPaymentsForm>();
        ASSERT_NE(paymentsForm, nullptr) << "the entry opened the operation payments form";
        paymentsRightToLeft = paymentsForm->UseRightToLeftAlignment();
        paymentsForm->BranchEdit.SetData(41);
        vqetest::WalkSettle();
        Keep(paymentsForm->Grab(), "repacoppaymentsform");
        payments = Listed<TrepAcopPayments>(*paymentsForm, "AppyNote");
        paymentsBrowsed = Browse(*paymentsForm, "repacoppayments");
        paymentsForm->Close();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(linesRightToLeft, c.RightToLeft);
    EXPECT_EQ(paymentsRightToLeft, c.RightToLeft);
    EXPECT_EQ(lines, "عمولة التحصيل") << "the chosen operation's line only";
    EXPECT_EQ(payments, "الرياض 1 الرياض 2") << "the chosen branch's payments only";
    EXPECT_EQ(linesBrowsed, 1) << "the browser listed the line";
    EXPECT_EQ(paymentsBrowsed, 2) << "the browser listed the two payments";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpOperationsReportsWalkTest,
                         ::testing::Values(TLorCase{"", true, "rtl"}, TLorCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLorCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
