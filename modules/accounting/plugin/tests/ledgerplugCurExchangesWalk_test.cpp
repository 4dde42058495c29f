// The currency exchange desk in the client as a new user meets it, in this
// process: the firm database made as the client's first start makes it, its
// currencies, the desk's cash account and an exchange kind kept before the
// log-in, the client's whole start-up with the plug-ins beside the program,
// the log-in dialog and the main window in the language of the local option.
// The kind's entry on the main window's menu opens the desk, whose link to
// buy dollars opens the exchange editor, where 100 dollars at 3.75 are
// bought for riyals and saved. psql reads the exchange and its voucher back.
// The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/dialogs/EditCurExhange.h"
#include "modules/accounting/plugin/CurExchanges.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <string>
#include <vector>

namespace {

struct TCewCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpCurExchangesWalkTest : public lgwtest::TLedgerWalkTest<TCewCase> {};

TEST_P(TlgpCurExchangesWalkTest, AHundredDollarsAreBoughtAtTheDeskFromTheMenu) {
    const TCewCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(60, 'صندوق الصرافة الرئيسي في فرع الرياض', '1101', false)");
    {
        auto kind = rtl::New<TCurExchangeMuniment>();
        kind->SetAccount(60);
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                              "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (85, 'صرافة', "
                              "'CurExchanges', false, 0, '', " +
                                  prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    bool deskRightToLeft = !c.RightToLeft;
    bool editorShown = false;
    Integer rows = 0;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), [](const TSeedItem& seed) {
            const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&seed);
            // The test's own kind, not the exchange kind a new firm starts with.
            return kind != nullptr && kind->MunData.Guid == "CurExchanges" && kind->Tag() == 85;
        });
        ASSERT_NE(entry, nullptr) << "the exchange kind's entry on the main window's menu";
        Keep(main.Grab(), "curexchange-main");
        entry->Click();
        auto* desk = WaitShown<TCurExchangeForm>();
        ASSERT_NE(desk, nullptr) << "the entry opened the exchange desk "
                                 << ::testing::PrintToString(Boxer.Boxer->Messages);
        deskRightToLeft = desk->UseRightToLeftAlignment();
        TToolLink* buyDollars = nullptr;
        for (TControl* control : desk->Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Tag() == 2) buyDollars = link;
        ASSERT_NE(buyDollars, nullptr) << "the link to buy dollars";
        // The editor is modal: it is answered from a timer its loop runs.
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* editor = vqetest::ShownDialog<TEditCurExhangeForm>();
            if (editor == nullptr) {
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            editorShown = true;
            EXPECT_EQ(editor->BuyCurEdit.Data(), 2);
            EXPECT_EQ(editor->SaleCurEdit.Data(), 1);
            editor->BuyEquEdit.SetText("3.75");
            editor->BuyValueEdit.SetText("100");
            editor->DocEdit.SetText("إيصال صرف 1");
            vqetest::WalkSettle();
            Keep(editor->Grab(), "curexchange-editor");
            editor->OKBtn.Click();
        });
        answer.start(20);
        desk->CurClick(buyDollars->Tag());
        answer.stop();
        vqetest::WalkSettle();
        rows = desk->CurExchangesGrid.RowCount();
        Keep(desk->Grab(), "curexchange-desk");
        desk->Close();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(deskRightToLeft, c.RightToLeft);
    EXPECT_TRUE(editorShown) << "the buy link opened the exchange editor";
    EXPECT_EQ(rows, 1) << "the saved exchange is listed";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(Psql("select \"CexgMuniment\", \"CexgDirection\", \"CexgAccount\", \"CexgBuyCur\", \"CexgBuyValue\", "
                   "\"CexgSaleCur\", \"CexgSaleValue\", \"CexgDoc\" from \"CurExchanges\""),
              "85|1|60|2|100.0000|1|375.0000|إيصال صرف 1\n");
    EXPECT_EQ(Psql("select string_agg(\"ItmAccount\" || ':' || \"ItmCur\" || ':' || \"ItmCurDebit\" || '/' || "
                   "\"ItmCurCredit\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by \"ItmNumber\") from "
                   "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" join \"CurExchanges\" x on "
                   "x.\"CexgUID\" = v.\"VouRefUID\""),
              "60:2:100.0000/0.0000:375/0 60:1:0.0000/375.0000:0/375\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpCurExchangesWalkTest,
                         ::testing::Values(TCewCase{"", true, "rtl"}, TCewCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TCewCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
