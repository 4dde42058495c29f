// The held vouchers in the client as a new user meets them, in this process:
// the firm database made as the client's first start makes it, an
// installment kind and the held vouchers of a plan's later installments
// kept before the log-in, the client's whole start-up with the plug-ins
// beside the program, the log-in dialog and the main window in the language
// of the local option. The entry "الغاء تعليق السندات" under "محاسبة" >
// "ادوات" opens the screen, where the client's account lists its held
// lines; the voucher viewer's entry opens too, and the repayment dialog of
// the plan's account. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccHoldItems.h"
#include "modules/accounting/plugin/InstRepayment.h"
#include "modules/accounting/plugin/ViewVouchers.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/sql/prmSQL.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each run seeds a three-part installment plan by direct SQL, then drives the started client
// through three windows. The rows depend on each other in order: the plan's journal feeds its
// dues, and each due's journal feeds a held voucher and both of its lines. Inside the client walk
// the code only acts and records what it saw in local variables, and the expectations after the
// walk compare them. The windows are closed or cancelled without applying anything, so the
// database must still hold three held vouchers at the end.
struct THiwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    // Ends the name of the test instance, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* Suffix;
};

class TlgpHoldItemsWalkTest : public lgwtest::TLedgerWalkTest<THiwCase> {};

TEST_P(TlgpHoldItemsWalkTest, TheHeldItemsScreenListsTheHeldInstallmentsOfTheAccount) {
    const THiwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(41, 'مؤسسة عبدالله بن سعد للمقاولات العامة', '1201', false), "
                          "(50, 'اقساط غير مستحقة', '13', false), (60, 'الصندوق', '1101', false)");
    // This object only produces the option text for the insert below, so both accounts must be set
    // before VQLString is called. The numbers must match the accounts inserted above: 50 as
    // broker, 60 as cash.
    auto kind = rtl::New<TInstallmentMuniment>();
    kind->SetAccBroker(50);
    kind->SetAccCash(60);
    vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                          "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (80, 'تقسيط', 'Installments', "
                          "false, 0, '', " +
                              prmSQL::SQLStr(kind->VQLString()).str() + ")");
    // The journal number is assigned by the database, so it is read back here as text and pasted
    // into each due as its parent journal.
    const std::string plan = vqetest::Scalar(
        *Admin, "insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstAccount\", \"InstDate\") values "
                "(7000000001, 80, 41, current_date) returning \"InstJournal\"");
    // 1000 in 3 monthly: each due held until its day, its voucher on its
    // own journal.
    const char* dues[] = {"333.3333", "333.3333", "333.3334"};
    // The last part carries the rounding remainder: 333.3333 + 333.3333 + 333.3334 = 1000. The
    // amounts stay strings, so they reach the SQL digit for digit. The passes fall due 30, 60 and
    // 90 days from today.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        const std::string due = vqetest::Scalar(
            *Admin, "insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", "
                    "\"IntmParentJournal\", \"IntmAccount\", \"IntmDate\", \"IntmCur\", \"IntmEqu\", \"IntmCurDebit\", "
                    "\"IntmDebit\", \"IntmIsPay\", \"IntmNote\") values (7000000001, " +
                        n + ", 80, " + plan + ", 41, current_date + " + std::to_string(30 * (i + 1)) + ", 1, 1, " +
                        dues[i] + ", " + dues[i] + ", false, 'استحقاق') returning \"IntmJournal\"");
        // The ids run from 8000000001 to 8000000003, beyond 32 bits, hence the LL suffix.
        const std::string id = std::to_string(8000000001LL + i);
        vqetest::Exec(*Admin, "insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", "
                              "\"VouJournal\") values (" +
                                  id + ", 80, current_date + " + std::to_string(30 * (i + 1)) + ", true, " + due + ")");
        vqetest::Exec(*Admin,
                      "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                      "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                      "\"ItmDebit\", \"ItmCredit\", \"ItmNote\") select " +
                          id + ", n, 80, a, " + due + ", current_date + " + std::to_string(30 * (i + 1)) +
                          ", 1, 1, d, c, d, c, 'استحقاق' "
                          "from (values (0, 41, " +
                          dues[i] + ", 0), (1, 50, 0, " + dues[i] + ")) v(n, a, d, c)");
    }
    // Starts as the opposite of what is expected, as rows starts at -1: a failed ASSERT in the
    // walk leaves only the lambda, and values never read must then fail the checks below.
    bool holdRightToLeft = !c.RightToLeft;
    Integer rows = -1;
    std::string firstAccount;
    std::vector<std::string> opened;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "AccHoldItems");
        ASSERT_NE(entry, nullptr) << "the held items screen's entry on the main window's menu";
        entry->Click();
        auto* hold = WaitShown<TAccHoldItemsForm>();
        ASSERT_NE(hold, nullptr) << "the entry opened the held items screen";
        holdRightToLeft = hold->UseRightToLeftAlignment();
        hold->AccEdit.SetData(41);
        vqetest::WalkSettle();
        rows = hold->AccHoldItemsGrid.RowCount();
        if (rows > 0) firstAccount = hold->AccHoldItemsGrid.AccCol->GetText(0);
        // The second row is ticked for the picture only; the screen is closed without applying it,
        // which the last query confirms.
        if (rows > 1) {
            hold->AccHoldItemsGrid.SetActiveRow(1);
            hold->AccHoldItemsGrid.CheckedCol->SetAsBoolean(true);
        }
        vqetest::WalkSettle();
        Keep(hold->Grab(), "accholditems");
        hold->Close();
        vqetest::WalkSettle();

        // A missing entry or form does not stop the walk here. Its name is then absent from
        // opened, which fails the comparison below while the repayment dialog is still tried.
        if (TTBCustomItem* viewer = vqetest::WalkEntry(main.MenuBar()->Items(), "ViewVouchers")) {
            viewer->Click();
            if (auto* form = WaitShown<TViewVouchersForm>()) {
                opened.push_back("ViewVouchers");
                Keep(form->Grab(), "viewvouchers");
                form->Close();
                vqetest::WalkSettle();
            }
        }
        // Set up before the call below that opens the dialog. It ticks the first due and then
        // cancels, so no repayment is made.
        vqetest::OnDialog<TInstRepaymentForm>([&](TInstRepaymentForm& vForm) {
            opened.push_back("InstRepayment");
            vForm.InstRepaymentGrid.SetActiveRow(0);
            vForm.InstRepaymentGrid.CheckedCol->SetAsBoolean(true);
            vqetest::WalkSettle();
            Keep(vForm.Grab(), "instrepayment");
            vForm.CancelBtn.Click();
        });
        (void)InstRepayment::DoInstRepayment(41, 80);
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(holdRightToLeft, c.RightToLeft);
    // The three vouchers have six lines in all, but only the debit line of each is on account 41.
    EXPECT_EQ(rows, 3) << "one held line of the account per installment";
    EXPECT_EQ(firstAccount, "اقساط غير مستحقة") << "the broker on the other side";
    EXPECT_EQ(opened, (std::vector<std::string>{"ViewVouchers", "InstRepayment"}));
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouIsHold\""), "3\n") << "nothing was released";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpHoldItemsWalkTest,
                         ::testing::Values(THiwCase{"", true, "rtl"}, THiwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THiwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
