// The reconciliation manager in the client as a new user meets it, in this
// process: the firm database made as the client's first start makes it, an
// account with a line kept before the log-in, the client's whole start-up
// with the plug-ins beside the program, the log-in dialog and the main window
// in the language of the local option. The manager's entry under "محاسبة" >
// "ادوات" opens it; its "&جديد" opens the reconciliation editor, where the
// account chosen shows its balance and OK writes the record, which the list
// then shows and psql reads back. The pictures go to $KV_PNG_DIR when it is
// set.
#include "modules/accounting/dialogs/EditAccProc.h"
#include "modules/accounting/plugin/ManageAccProcs.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TLrwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpReconcileWalkTest : public lgwtest::TLedgerWalkTest<TLrwCase> {
protected:
    // Runs vClick and vAct on the modal dialog of class TForm it opens,
    // found as the active modal window from a timer the modal loop runs; a
    // modal window of another class, or none within the wait, is cancelled.
    // Whether the dialog was shown.
    template <class TForm>
    static bool OnModal(const std::function<void()>& vClick, const std::function<void(TForm&)>& vAct) {
        bool shown = false;
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
            auto* dialog = dynamic_cast<TForm*>(modal);
            if (dialog == nullptr) {
                if (modal != nullptr) {
                    ADD_FAILURE() << "the button opened " << modal->ClassName();
                    modal->SetModalResult(mrCancel);
                }
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            shown = true;
            vqetest::WalkSettle();
            vAct(*dialog);
            if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
        });
        answer.start(20);
        vClick();
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        return shown;
    }
};

TEST_P(TlgpReconcileWalkTest, TheManagerOpensFromTheMenuAndItsEditorWritesARecord) {
    const TLrwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(41, 'شركة النور للتجارة العامة', '1201', false), (60, 'الصندوق', '1101', false)");
    vqetest::Exec(*Admin, "insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (5000000001, '2026-02-01')");
    vqetest::Exec(*Admin, "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", "
                          "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                          "\"ItmCredit\") select 5000000001, n, case n when 0 then 41 else 60 end, \"VouJournal\", "
                          "'2026-02-01', 1, 1, 300 * (1 - n), 300 * n, 300 * (1 - n), 300 * n "
                          "from \"Vouchers\", generate_series(0, 1) n where \"VouID\" = 5000000001");
    bool rightToLeft = !c.RightToLeft;
    bool editorShown = false;
    std::string balance;
    Integer rows = -1;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), std::string(ManageAccProcs::SeedName));
        ASSERT_NE(entry, nullptr) << "the manager's entry on the main window's menu";
        entry->Click();
        auto* manager = WaitShown<TManageAccProcsForm>();
        ASSERT_NE(manager, nullptr) << "the entry opened the manager";
        rightToLeft = manager->UseRightToLeftAlignment();
        Keep(manager->Grab(), "manageaccprocs");
        editorShown = OnModal<TEditAccProcForm>([&] { manager->NewBtn.Click(); },
                                                [&](TEditAccProcForm& vForm) {
                                                    vForm.AccEdit.SetData(41);
                                                    vForm.UpdateBalance();
                                                    balance = vForm.BalanceEdit.Text();
                                                    vForm.DocEdit.SetText("كشف البنك 12");
                                                    vqetest::WalkSettle();
                                                    Keep(vForm.Grab(), "editaccproc");
                                                    vForm.OKBtn()->Click();
                                                });
        vqetest::WalkSettle();
        rows = manager->AccProcsGrid.RowCount();
        Keep(manager->Grab(), "manageaccprocs-after");
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        manager->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(rightToLeft, c.RightToLeft);
    EXPECT_TRUE(editorShown) << "new opened the reconciliation editor";
    EXPECT_NE(balance.find("300"), std::string::npos) << balance;
    EXPECT_EQ(rows, 1) << "the list read again";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(Psql("select \"AcpsAccount\" || ':' || \"AcpsDebit\" || ':' || \"AcpsDoc\" from \"AccProcs\""),
              "41:300.0000:كشف البنك 12\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpReconcileWalkTest,
                         ::testing::Values(TLrwCase{"", true, "rtl"}, TLrwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLrwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
