// The exchange rates screen and the accounting user options in the client as
// a new user meets them, in this process: the firm database made as the
// client's first start makes it, two currencies and a book of contacts kept
// before the log-in, the client's whole start-up with the plug-ins beside the
// program, the log-in dialog and the main window in the language of the local
// option. The rates screen's entry under "محاسبة" > "ادوات" opens it, where
// 100 dollars typed into "القيمة" show their worth in riyals; the user
// options' entry opens them, where the contacts book and the use of financial
// periods are chosen and saved with OK. A second start and log-in opens the
// options again and shows what was saved. psql reads the settings back. The
// pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccDcgTable.h"
#include "modules/accounting/plugin/BatchesCard.h"
#include "modules/accounting/plugin/BranchesCard.h"
#include "modules/accounting/plugin/CurRates.h"
#include "modules/accounting/plugin/CurrenciesCard.h"
#include "modules/accounting/plugin/MembershipsCard.h"
#include "modules/accounting/plugin/RegionsCard.h"
#include "modules/accounting/plugin/vqaUserOptions.h"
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

struct TLtwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpToolsWalkTest : public lgwtest::TLedgerWalkTest<TLtwCase> {
protected:
    // Chooses vEntry and runs vAct on the modal dialog of class TForm it
    // opens, which closes it. The dialog is the seed's own modal window,
    // which the application's list of forms does not hold: it is found as
    // the active modal window, from a timer that the modal loop runs. A modal
    // window of another class, or none within the wait, is cancelled so that
    // the walk goes on. Whether the dialog was shown.
    template <class TForm> static bool OnModal(TTBCustomItem& vEntry, const std::function<void(TForm&)>& vAct) {
        bool shown = false;
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
            auto* dialog = dynamic_cast<TForm*>(modal);
            if (dialog == nullptr) {
                if (modal != nullptr) {
                    ADD_FAILURE() << "the entry opened " << modal->ClassName();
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
        vEntry.Click();
        // The click posts the seed's run; the dialog's modal loop runs inside this settling.
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        return shown;
    }
    // The shown text of the rates grid's column vName at vRow.
    static std::string RatesCell(TCurRatesForm& vForm, const std::string& vName, Integer vRow) {
        TprmColumns* columns = vForm.CurRatesGrid.Columns();
        for (Integer i = 0; i < columns->Count(); ++i)
            if (columns->Column(i)->Name() == vName) return columns->Column(i)->GetText(vRow);
        return "<no column " + vName + ">";
    }
};

TEST_P(TlgpToolsWalkTest, TheRatesConvertAndTheOptionsSavedAreReadAfterASecondLogIn) {
    const TLtwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(10, 'جهات الاتصال', '3', true)");
    bool ratesRightToLeft = !c.RightToLeft;
    bool optionsRightToLeft = !c.RightToLeft;
    std::string converted;
    std::vector<std::string> shownTexts;
    std::vector<std::string> opened;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* ratesEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "CurRates");
        ASSERT_NE(ratesEntry, nullptr) << "the rates screen's entry on the main window's menu";
        ratesEntry->Click();
        auto* rates = WaitShown<TCurRatesForm>();
        ASSERT_NE(rates, nullptr) << "the entry opened the rates screen";
        ratesRightToLeft = rates->UseRightToLeftAlignment();
        rates->CurEdit.SetData(2);
        rates->ValueEdit.SetFocus();
        rates->ValueEdit.SetText("100");
        // The amount takes effect once typing stops, with no other action.
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < 5000) {
            vqetest::WalkSettle();
            for (Integer row = 0; row < rates->CurRatesGrid.RowCount(); ++row)
                if (rates->CurRatesGrid.Columns()->GetRowsTag(row) == 2 &&
                    RatesCell(*rates, "CurToName", row).find("ريال") != std::string::npos)
                    converted = RatesCell(*rates, "Value", row);
            if (!converted.empty() && converted != "0") break;
        }
        Keep(rates->Grab(), "currates");
        rates->Close();
        vqetest::WalkSettle();

        // The cards' entries and the descriptor-groups table open too.
        const auto openCard = [&]<class TForm>(const char* vSeed, TForm*) {
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), vSeed);
            if (entry == nullptr) return;
            entry->Click();
            if (TForm* form = WaitShown<TForm>()) {
                opened.push_back(vSeed);
                Keep(form->Grab(), vSeed);
                form->Close();
                vqetest::WalkSettle();
            }
        };
        openCard("CurrenciesCard", static_cast<TCurrenciesCardForm*>(nullptr));
        openCard("BranchesCard", static_cast<TBranchesCardForm*>(nullptr));
        openCard("BatchesCard", static_cast<TBatchesCardForm*>(nullptr));
        openCard("RegionsCard", static_cast<TRegionsCardForm*>(nullptr));
        openCard("MembershipsCard", static_cast<TMembershipsCardForm*>(nullptr));
        if (TTBCustomItem* table = vqetest::WalkEntry(main.MenuBar()->Items(), "AccDcgTable"))
            if (OnModal<TAccDcgTableForm>(*table, [&](TAccDcgTableForm& vForm) {
                    Keep(vForm.Grab(), "accdcgtable");
                    vForm.CloseBtn()->Click();
                }))
                opened.push_back("AccDcgTable");

        TTBCustomItem* optionsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "vqaUserOptions");
        ASSERT_NE(optionsEntry, nullptr) << "the user options' entry on the main window's menu";
        EXPECT_TRUE(OnModal<TvqaUserOptionsForm>(*optionsEntry, [&](TvqaUserOptionsForm& vForm) {
            optionsRightToLeft = vForm.UseRightToLeftAlignment();
            vForm.ContactsParentEdit.SetData(10);
            vForm.UseAccCyclesChk.SetChecked(true);
            vqetest::WalkSettle();
            Keep(vForm.Grab(), "useroptions");
            vForm.OKBtn()->Click();
        })) << "the entry opened the user options";
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(ratesRightToLeft, c.RightToLeft);
    EXPECT_EQ(optionsRightToLeft, c.RightToLeft);
    EXPECT_EQ(opened, (std::vector<std::string>{"CurrenciesCard", "BranchesCard", "BatchesCard", "RegionsCard",
                                                "MembershipsCard", "AccDcgTable"}));
    EXPECT_EQ(converted, "375") << "100 dollars at 3.75";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(Psql("select \"RegGuid\" || '/' || \"RegName\" || '=' || \"RegValue\" from \"Registry\" where "
                   "\"RegData\" = 0 and \"RegName\" in ('ContactsParent', 'UseAccCycles') order by \"RegName\""),
              "AccOptions/ContactsParent=10\nSystem/UseAccCycles=True\n");

    std::string readBack;
    const bool again = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* optionsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "vqaUserOptions");
        ASSERT_NE(optionsEntry, nullptr);
        EXPECT_TRUE(OnModal<TvqaUserOptionsForm>(*optionsEntry, [&](TvqaUserOptionsForm& vForm) {
            readBack = std::to_string(vForm.ContactsParentEdit.Data()) + "|" + vForm.ContactsParentEdit.Text() + "|" +
                       (vForm.UseAccCyclesChk.Checked() ? "t" : "f");
            Keep(vForm.Grab(), "useroptions-again");
            vForm.CloseBtn()->Click();
        }));
    });
    ASSERT_TRUE(again) << "the second start never showed its menu";
    EXPECT_EQ(readBack, "10|3 – جهات الاتصال|t") << "what the first log-in saved";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpToolsWalkTest,
                         ::testing::Values(TLtwCase{"", true, "rtl"}, TLtwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLtwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
