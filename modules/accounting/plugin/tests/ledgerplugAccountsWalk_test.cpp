// The accounts card and the account inquiry in the client as a new user
// meets them, in this process: the firm database made as the client's first
// start makes it, a book of customers kept before the log-in, the client's
// whole start-up with the plug-ins beside the program, the log-in dialog and
// the main window in the language of the local option. The accounts card's
// entry on the main window's menu opens the card, where an account is saved
// under the book; the entry's shortcut Ctrl+F8 then opens the inquiry, which
// shows the new account's balance. The sub-accounts card's entry opens too.
// psql reads the account back. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccInquiry.h"
#include "modules/accounting/plugin/AccountsCard.h"
#include "modules/accounting/plugin/SubAccountsCard.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TLawCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpAccountsWalkTest : public lgwtest::TLedgerWalkTest<TLawCase> {
protected:
    // The main window's actions bound to the key sequence.
    static std::vector<QAction*> ActionsOf(TvqeMainForm& vMain, const QKeySequence& vKeys) {
        std::vector<QAction*> found;
        if (QWidget* widget = vMain.Widget())
            for (QAction* action : widget->findChildren<QAction*>())
                if (action->shortcut() == vKeys) found.push_back(action);
        return found;
    }
};

TEST_P(TlgpAccountsWalkTest, AnAccountSavedUnderABookIsShownByTheInquiry) {
    const TLawCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'دينار عراقي', 'IQD', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 1460)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccType\", "
                          "\"AccCurID\", \"AccIsContact\") values (10, 'العملاء', '12', true, 1, 2, true), "
                          "(20, 'الصندوق', '11', false, 0, null, false)");
    Int64 account = 0;
    bool cardRightToLeft = !c.RightToLeft;
    std::string shownDebit;
    Integer shownAccount = 0;
    std::size_t keyActions = 0;
    bool subAccountsOpened = false;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "AccountsCard");
        ASSERT_NE(entry, nullptr) << "the accounts card's entry on the main window's menu";
        Keep(main.Grab(), "accounts-main");
        entry->Click();
        auto* card = WaitShown<TAccountsCardForm>();
        ASSERT_NE(card, nullptr) << "the entry opened the accounts card";
        cardRightToLeft = card->UseRightToLeftAlignment();
        card->New();
        vqetest::WalkSettle();
        ASSERT_EQ(card->DBState(), dbsNew);
        card->NameEdit.SetText("شركة نينوى للتجارة العامة والمقاولات المحدودة");
        card->AccCodeEdit.SetText("1201");
        card->AccParentEdit.SetData(10);
        card->Post();
        vqetest::WalkSettle();
        ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        account = card->ID();
        Keep(card->Grab(), "accountscard");
        // A receipt of 250 posted to it meanwhile, for the inquiry to show.
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\") values "
                              "(90, 'قيد افتتاحي', 'Vouchers', 0)");
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (5000000001, 90, "
                "current_date) returning \"VouJournal\"");
        vqetest::Exec(*Admin,
                      "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                      "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                      "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values (5000000001, 0, 90, " +
                          std::to_string(account) + ", " + journal +
                          ", current_date, 1, 1, 250, 0, 250, 0, false), (5000000001, 1, 90, 20, " + journal +
                          ", current_date, 1, 1, 0, 250, 0, 250, false)");

        // Ctrl+F8 on the main window: the key's entry is the inquiry's.
        main.ShowOnFront();
        vqetest::WalkSettle();
        const std::vector<QAction*> actions = ActionsOf(main, QKeySequence(Qt::CTRL | Qt::Key_F8));
        // Every action bound to the keys is the inquiry's entry. The menu
        // bar built again after the log-in leaves the first one's actions
        // behind, bound to freed items: the newest is the live one.
        for (QAction* action : actions)
            if (action->objectName() == "_AccInquiryMnu") ++keyActions;
        ASSERT_FALSE(actions.empty()) << "an entry answers Ctrl+F8";
        ASSERT_EQ(keyActions, actions.size()) << "only the inquiry's entry answers Ctrl+F8";
        QShortcutEvent pressed(QKeySequence(Qt::CTRL | Qt::Key_F8), 0);
        QCoreApplication::sendEvent(actions.back(), &pressed);
        auto* inquiry = WaitShown<TAccInquiryForm>();
        ASSERT_NE(inquiry, nullptr) << "Ctrl+F8 opened the inquiry";
        inquiry->AccEdit.SetData(account);
        vqetest::WalkSettle();
        shownAccount = inquiry->AccID();
        shownDebit = inquiry->DebitEdit.Text();
        Keep(inquiry->Grab(), "accinquiry");
        inquiry->Close();
        card->Close();
        vqetest::WalkSettle();

        TTBCustomItem* subEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "SubAccountsCard");
        ASSERT_NE(subEntry, nullptr);
        subEntry->Click();
        auto* sub = WaitShown<TSubAccountsForm>();
        subAccountsOpened = sub != nullptr;
        if (sub != nullptr) {
            Keep(sub->Grab(), "subaccountscard");
            sub->Close();
        }
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_GE(keyActions, 1u);
    EXPECT_TRUE(subAccountsOpened) << "the sub-accounts card's entry opened it";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(account, 0);
    EXPECT_EQ(shownAccount, account);
    EXPECT_NE(shownDebit.find("250"), std::string::npos) << shownDebit;
    EXPECT_EQ(Psql("select \"ElmName\", \"ElmCode\", \"ElmParent\", \"AccType\", \"AccCurID\", \"AccIsContact\" from "
                   "\"Accounts\" where \"ElmID\" = " +
                   std::to_string(account)),
              "شركة نينوى للتجارة العامة والمقاولات المحدودة|1201|10|1|2|t\n")
        << "the book's type, currency and contact flag";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpAccountsWalkTest,
                         ::testing::Values(TLawCase{"", true, "rtl"}, TLawCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLawCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
