// The operations card in the client as a new user meets it, in this process:
// the firm database made as the client's first start makes it, an account
// and an operations book kept before the log-in, the client's whole start-up
// with the plug-ins beside the program, the log-in dialog and the main window
// in the language of the local option. The card's entry under "محاسبة" >
// "بطاقات" opens it, where an operation is saved under the book with one
// template line; the book card's entry opens too. A second start and log-in
// opens the card on the saved operation. psql reads the operation back. The
// pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccOperations.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLowCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpOperationsWalkTest : public lgwtest::TLedgerWalkTest<TLowCase> {};

TEST_P(TlgpOperationsWalkTest, AnOperationSavedOnItsCardIsThereAfterASecondLogIn) {
    const TLowCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(24, 'العمولات المصرفية', '4102', false)");
    vqetest::Exec(*Admin, "insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\") values "
                          "(10, 'دفتر الحوالات', true)");
    bool cardRightToLeft = !c.RightToLeft;
    bool booksOpened = false;
    Int64 operation = 0;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "AccOperationsCard");
        ASSERT_NE(entry, nullptr) << "the operations card's entry on the main window's menu";
        entry->Click();
        auto* card = WaitShown<TAccOperationsCardForm>();
        ASSERT_NE(card, nullptr) << "the entry opened the operations card";
        cardRightToLeft = card->UseRightToLeftAlignment();
        card->New();
        vqetest::WalkSettle();
        ASSERT_EQ(card->DBState(), dbsNew);
        card->NameEdit.SetText("رسوم حوالة خارجية");
        card->AcopParentEdit.SetData(10);
        card->UseAccDealerChk.SetChecked(true);
        card->AcopItemsGrid.SetActiveRow(0);
        card->AcopItemsGrid.AccBenefitCol->SetDataInfo(24, "4102", "العمولات المصرفية");
        card->AcopItemsGrid.RateCol->SetAsCurrency(Currency::FromDouble(2.5));
        card->Post();
        vqetest::WalkSettle();
        ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        operation = card->ID();
        Keep(card->Grab(), "accoperationscard");
        card->Close();
        vqetest::WalkSettle();

        TTBCustomItem* booksEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "AcopBooksCard");
        ASSERT_NE(booksEntry, nullptr) << "the books card's entry";
        booksEntry->Click();
        auto* books = WaitShown<TAcopBooksCardForm>();
        booksOpened = books != nullptr;
        if (books != nullptr) {
            Keep(books->Grab(), "acopbookscard");
            books->Close();
        }
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_TRUE(booksOpened);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(operation, 0);
    EXPECT_EQ(Psql("select \"AcopName\" || '|' || \"AcopIsBook\" || '|' || \"AcopParent\" || '|' || "
                   "\"AcopUseAccDealer\" from \"AccOperations\" where \"AcopID\" = " +
                   std::to_string(operation)),
              "رسوم حوالة خارجية|false|10|true\n");
    EXPECT_EQ(Psql("select \"AcptmNumber\" || '|' || \"AcptmAccBenefit\" || '|' || \"AcptmRate\" from \"AcopItems\" "
                   "where \"AcptmMaster\" = " +
                   std::to_string(operation)),
              "0|24|2.5000\n");

    std::string readBack;
    const bool again = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "AccOperationsCard");
        ASSERT_NE(entry, nullptr);
        entry->Click();
        auto* card = WaitShown<TAccOperationsCardForm>();
        ASSERT_NE(card, nullptr);
        card->SetID(operation);
        vqetest::WalkSettle();
        card->AcopItemsGrid.SetActiveRow(0);
        readBack = card->NameEdit.Text() + "|" + (card->UseAccDealerChk.Checked() ? "t" : "f") + "|" +
                   std::to_string(card->AcopItemsGrid.AccBenefitCol->AsData64());
        Keep(card->Grab(), "accoperationscard-again");
        card->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(again) << "the second start never showed its menu";
    EXPECT_EQ(readBack, "رسوم حوالة خارجية|t|24") << "what the first log-in saved";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpOperationsWalkTest,
                         ::testing::Values(TLowCase{"", true, "rtl"}, TLowCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLowCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
