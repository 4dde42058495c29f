// The accounting main road in the client as a new user walks it, in this
// process: the firm database made as the client's first start makes it, the
// riyal and the dollar at 3.75 kept before the log-in, the client's whole
// start-up with the plug-ins beside the program, the log-in dialog and the
// main window in the language of the local option. Two accounts are added
// through the quick account writer the look-ups' "add new" calls; the
// accounting menu is pictured; the general voucher kind's entry opens the
// voucher screen, where 100 dollars at 3.75 are typed against 375.0000
// riyals and posted; the same against 374.9999 is refused and nothing is
// stored; Ctrl+3 opens the trial balance, which shows both accounts at
// 375.00 (the money format the first log-in gives the firm) and browses
// them, counting its rows in the user's language. psql reads what was
// stored. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/AccReportForms.h"
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/reports/vqaReports.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/designers/pmrBrowser.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrForms.h"

#include "platform/toolkit/tkToolbars.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>

#include <string>
#include <vector>

namespace {

struct TLmrCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpMainRoadWalkTest : public lgwtest::TLedgerWalkTest<TLmrCase> {
protected:
    // 100 dollars at 3.75 to the bank against vRiyals to the sales, posted.
    void TypeVoucher(TGeneralVouchersForm& vForm, Integer vBank, Integer vSales, const char* vRiyals) {
        vForm.New();
        vqetest::WalkSettle();
        ASSERT_EQ(vForm.DBState(), dbsNew);
        TvqaVouItemsGrid& grid = vForm.VouItemsGrid;
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.AccountCol, vBank, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.CurrCol, 2, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.EquCol, 0, "3.75"));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.CurDebitCol, 0, "100"));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.AccountCol, vSales, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.CurrCol, 1, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.CurCreditCol, 0, vRiyals));
        vForm.Post();
        vqetest::WalkSettle();
    }
    // The menu of a top-level entry of the main window, pictured.
    void KeepMenu(TvqeMainForm& vMain, const std::string& vSeed, const std::string& vName) {
        TTBCustomItem* item = nullptr;
        for (Integer i = 0; i < vMain.MenuBar()->Items().Count(); ++i)
            if (auto* seed = dynamic_cast<TSeedItem*>(vMain.MenuBar()->Items().Items(i)->TagObject());
                seed != nullptr && seed->Name() == vSeed)
                item = vMain.MenuBar()->Items().Items(i);
        ASSERT_NE(item, nullptr) << vSeed << " on the menu bar";
        QMenu* menu = vMain.MenuBar()->MenuOf(item);
        ASSERT_NE(menu, nullptr);
        // Drawn as it pops up, without popping it up (a popup takes the
        // keyboard and the mouse from the window).
        menu->ensurePolished();
        menu->adjustSize();
        Keep(menu->grab().toImage(), vName);
        MenuTexts.clear();
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) MenuTexts.push_back(action->text().toStdString());
    }
    // The newest browser window; nullptr when none shows.
    static TpmrBrowserForm* ShownBrowser() {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TpmrBrowserForm*>(Application()->Forms(i)); form && form->Visible())
                return form;
        return nullptr;
    }

    std::vector<std::string> MenuTexts;
};

TEST_P(TlgpMainRoadWalkTest, ADollarVoucherBalancedInRiyalsIsPostedAndTheTrialBalanceShowsIt) {
    const TLmrCase& c = GetParam();
    PicturePrefix = "ledger-mainroad-";
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    Integer bank = 0, sales = 0;
    Int64 voucher = 0;
    bool refusedStayed = false, formRightToLeft = !c.RightToLeft;
    std::vector<std::string> refusal, shownTexts, accountsMenu, balances;
    Integer browsed = -2;
    std::string rowsShown;
    std::vector<std::string> shownDebits;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TAccAgent* agent = vqaClasses::AccAgent();
        ASSERT_NE(agent, nullptr) << "the plug-in's accounting agent opened with the session";
        bank = vqaClasses::SpeedInsertAccount(*agent, "مصرف الراجحي - الحساب الجاري بالدولار الأمريكي", "1102", 0, 0,
                                              false);
        sales = vqaClasses::SpeedInsertAccount(*agent, "إيرادات الخدمات", "4101", 0, 0, false);
        ASSERT_NE(bank * sales, 0);
        ASSERT_NO_FATAL_FAILURE(KeepMenu(main, "Accounts", "accounts-menu"));
        accountsMenu = MenuTexts;

        TTBCustomItem* entry = lgwtest::KindEntry(main, "Vouchers");
        ASSERT_NE(entry, nullptr) << "the general voucher kind's entry on the main window's menu";
        entry->Click();
        auto* form = WaitShown<TGeneralVouchersForm>();
        ASSERT_NE(form, nullptr) << "the entry opened the general voucher screen";
        formRightToLeft = form->UseRightToLeftAlignment();
        ASSERT_NO_FATAL_FAILURE(TypeVoucher(*form, bank, sales, "375.0000"));
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        voucher = form->ID();
        Keep(form->Grab(), "voucher");

        Boxer.Boxer->Messages.clear();
        ASSERT_NO_FATAL_FAILURE(TypeVoucher(*form, bank, sales, "374.9999"));
        refusal = Boxer.Boxer->Messages;
        refusedStayed = form->DBState() == dbsNew;
        Keep(form->Grab(), "voucher-refused");
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        vqetest::WalkSettle();
        // Its grid keeps the refused lines, which closing would ask about.
        Application()->FreeForm(form);
        vqetest::WalkSettle();

        // Ctrl+3, as the menu's actions take it.
        QAction* trial = nullptr;
        for (QAction* action : main.MenuBar()->ToolBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_3)) trial = action;
        ASSERT_NE(trial, nullptr) << "an entry takes Ctrl+3";
        trial->trigger();
        auto* balancesForm = WaitShown<TrepAccBalancesForm>();
        ASSERT_NE(balancesForm, nullptr) << "Ctrl+3 opened the trial balance";
        Keep(balancesForm->Grab(), "trial-balance-form");
        // The form's run takes the shipped design; the rows are read here through the test's own.
        const std::shared_ptr<IMiscParams> params = balancesForm->GatherReportParams();
        EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName(TvqaDesignProfiler::UseShippedParam)));
        params->GetParam(TvqaDesignProfiler::UseShippedParam)->SetAsBoolean(false);
        auto report = rtl::New<TrepAccBalances>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "AccDebit", "AccCredit"});
        const kvtest::TReportDump dump = runner.Run();
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            balances.push_back(row->Cell("AccCode") + " " + row->Cell("AccDebit") + " " + row->Cell("AccCredit"));
        Boxer.Boxer->Messages.clear();
        balancesForm->BrowseBtn()->Click();
        vqetest::WalkSettle();
        if (TpmrBrowserForm* browser = ShownBrowser(); browser != nullptr && browser->Report() != nullptr) {
            browser->SetBounds(0, 0, 900, 420);
            vqetest::WalkSettle();
            Keep(browser->Grab(), "trial-balance");
            browsed = browser->Report()->Items()->Count() - 1;
            rowsShown = browser->StatusBar.Text(pmrBrowser::spRows);
            for (const TkvrRow* row = browser->Report()->Items()->First(); row != nullptr; row = row->Next())
                for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
                    if (row->Section() != nullptr && row->Section()->Name() == "Detail" && cell->Layout() != nullptr &&
                        cell->Layout()->Name() == "AccDebit")
                        shownDebits.push_back(cell->DisplayText());
            browser->Close();
            vqetest::WalkSettle();
        }
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        balancesForm->Close();
        vqetest::WalkSettle();

    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_GE(accountsMenu.size(), 5u) << ::testing::PrintToString(accountsMenu);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(voucher, 0) << "the post gave the voucher an id";
    EXPECT_TRUE(refusedStayed) << "the unbalanced voucher stayed on the screen";
    EXPECT_EQ(refusal.size(), 1u) << ::testing::PrintToString(refusal);
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\""), "1\n") << "the refused voucher stored nothing";
    EXPECT_EQ(Psql("select count(*) from \"VouItems\""), "2\n");
    EXPECT_EQ(Psql("select \"VouDebit\", \"VouCredit\" from \"Vouchers\" where \"VouID\" = " + std::to_string(voucher)),
              "375.0000|375.0000\n");
    EXPECT_EQ(Psql("select \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                   "\"ItmCredit\" from \"VouItems\" order by \"ItmNumber\""),
              std::to_string(bank) + "|2|3.75|100.0000|0.0000|375|0\n" + std::to_string(sales) +
                  "|1|1|0.0000|375.0000|0|375\n");
    EXPECT_EQ(balances, (std::vector<std::string>{"1102 375 0", "4101 0 375"}));
    EXPECT_EQ(shownDebits, (std::vector<std::string>{"375.00", "0.00"}))
        << "the browser shows them in the money format the firm's first log-in gave it";
    EXPECT_EQ(browsed, 2) << "the browser listed both accounts";
    EXPECT_EQ(rowsShown, c.RightToLeft ? "2 سطر" : "2 rows") << "the row count in the user's language";
    EXPECT_EQ(Psql("select value from \"viewAdminOptions\" where name = 'aoptMoneyFormat'"), "0.00\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpMainRoadWalkTest,
                         ::testing::Values(TLmrCase{"", true, "rtl"}, TLmrCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLmrCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
