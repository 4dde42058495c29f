// The financial periods and the year closing in the client as a new user
// meets them, in this process: the firm database made as the client's first
// start makes it, a chart with a chain of final accounts, a year of vouchers
// and its period kept before the log-in, the client's whole start-up with the
// plug-ins beside the program, the log-in dialog and the main window in the
// language of the local option. The periods card's entry under "محاسبة" >
// "بطاقات" opens it on the period, its "تدوير" link opens the closing tool,
// whose "توليد القيود" writes the closing after the question is answered;
// the card then lists the vouchers. psql reads the period back. The pictures
// go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccCycles.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TLcwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpCyclesWalkTest : public lgwtest::TLedgerWalkTest<TLcwCase> {
protected:
    static TToolLink* LinkOf(TprmLinkOwner& vForm, const std::string& vCaption) {
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == vCaption)
                return link;
        return nullptr;
    }
};

TEST_P(TlgpCyclesWalkTest, ThePeriodsCardOpensFromTheMenuAndItsToolClosesTheYear) {
    const TLcwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const auto exec = [&](const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); };
    exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
         "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (1, 'الرياض')");
    exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", \"AccFinal\") "
         "values (100, 'الميزانية العمومية', '9', false, true, null), (90, 'الأرباح والخسائر', '8', false, true, 100), "
         "(10, 'المبيعات', '4', false, false, 90), (20, 'الصندوق', '1', false, false, null), "
         "(300, 'الأرباح المدورة', '3', false, false, null)");
    exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
         "\"MunCategory\") values (9001, 'قيد اقفال', 'CloseVouchers', false, 0, ''), "
         "(9002, 'قيد يومية', 'Vouchers', false, 0, '')");
    exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (5000000001, 9002, '2024-05-01')");
    exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmBranch\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
         "(5000000001, 0, 9002, 20, 1, '2024-05-01', 2, 3.75, 100, 0, 375, 0), "
         "(5000000001, 1, 9002, 10, 1, '2024-05-01', 2, 3.75, 0, 100, 0, 375)");
    exec("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\", \"AccyDate\", \"AccyAccRound\") values "
         "(1, 'السنة المالية 2024', '2024', '2024-01-01', 300)");

    bool cardRightToLeft = !c.RightToLeft;
    bool toolRightToLeft = !c.RightToLeft;
    bool toolShown = false;
    Integer finals = 0;
    std::vector<std::string> voucherLinks;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "AccCyclesCard");
        ASSERT_NE(entry, nullptr) << "the periods card's entry on the main window's menu";
        entry->Click();
        auto* card = WaitShown<TAccCyclesCardForm>();
        ASSERT_NE(card, nullptr) << "the entry opened the periods card";
        cardRightToLeft = card->UseRightToLeftAlignment();
        ASSERT_TRUE(card->LoadID(1));
        vqetest::WalkSettle();
        Keep(card->Grab(), "acccycles");
        TToolLink* round = LinkOf(*card, prmLangs::_(std::string(AccCycles::RoundingCaption)));
        ASSERT_NE(round, nullptr) << "the card's closing link";

        // The closing tool is the card's own modal window: found as the
        // active modal window from a timer that its modal loop runs.
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* tool = dynamic_cast<TAccCycleRoundingForm*>(
                TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            if (tool == nullptr) {
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            toolShown = true;
            vqetest::WalkSettle();
            toolRightToLeft = tool->UseRightToLeftAlignment();
            finals = tool->AccListBox.Count();
            Keep(tool->Grab(), "acccyclerounding");
            // The user answers yes to the question.
            auto yes = std::make_shared<vqetest::TScriptedBoxer>();
            prmClasses::MsgBox()->SetMsgBoxer(yes);
            tool->WriteVouchersClick();
            prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
            if (tool->ModalResult() == mrNone) tool->SetModalResult(mrCancel);
        });
        answer.start(20);
        round->Click();
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        for (const Int64 id : card->CycleVouchers()) {
            if (LinkOf(*card, std::to_string(id)) != nullptr) voucherLinks.push_back(std::to_string(id));
        }
        Keep(card->Grab(), "acccycles-closed");
        card->Close();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(toolShown) << "the link opened the closing tool";
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_EQ(toolRightToLeft, c.RightToLeft);
    EXPECT_EQ(finals, 2) << "profit and loss, and the balance sheet it closes into";
    EXPECT_EQ(voucherLinks.size(), 3u) << "a link per closing voucher";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no other message was shown";
    const std::string stored = Psql("select \"AccyVouchers\" from \"AccCycles\" where \"AccyID\" = 1");
    EXPECT_EQ(stored.front(), '{') << stored;
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9001"), "3\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpCyclesWalkTest,
                         ::testing::Values(TLcwCase{"", true, "rtl"}, TLcwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLcwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
