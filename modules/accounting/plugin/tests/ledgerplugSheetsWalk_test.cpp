// The chart tools and the financial statements in the client as a new user
// meets them, in this process: the first-start firm, the client's whole
// start-up with the plug-ins beside the program and its log-in, in Arabic
// (right to left) and in English (left to right). From the main window's
// menu: the chart-of-accounts manager (under the accounting tools), the
// statements manager, where a balance sheet is started from its template,
// named and saved, then run through "تطبيق" and the parameters dialog; and
// the balance-sheet report's own entry, whose form asks the same parameters. The
// reports show the balances of the vouchers psql put in. The pictures go to
// $KV_PNG_DIR when it is set.
#include "modules/accounting/forms/SheetItemEditor.h"
#include "modules/accounting/forms/SheetsManager.h"
#include "modules/accounting/forms/SheetsParams.h"
#include "modules/accounting/plugin/AccSheetForms.h"
#include "modules/accounting/plugin/ManageAccounts.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/reports/pmrNodes.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkMenus.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TShwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// Every cell text of the report's rows, one row a line, cells split by "|".
std::string ShwRows(const TpmrCustomReport& vReport) {
    std::string text;
    for (const TkvrRow* row = vReport.Items()->First(); row != nullptr; row = row->Next()) {
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            text += cell->DisplayText() + "|";
        text += "\n";
    }
    return text;
}

class TlgpSheetsWalkTest : public lgwtest::TLedgerWalkTest<TShwCase> {
protected:
    TlgpSheetsWalkTest() { PicturePrefix = "sheets-client-"; }

    using TLedgerWalkTest::Keep;
    void Keep(TCustomForm& vForm, const std::string& vName) { Keep(vForm.Grab(), vName); }

    // A two-line voucher of the firm's general kind.
    void Voucher(Integer vNumber, const std::string& vDate, Integer vDebit, Integer vCredit, const char* vAmount) {
        const std::string id = std::to_string(9400000000LL + vNumber);
        const std::string journal = std::to_string(7400000000LL + vNumber);
        const std::string kind = "(select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Vouchers')";
        vqetest::Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                              "\"JurMunNumber\") values (" +
                                  journal + ", " + kind + ", " + id + ", '" + vDate + "', " + std::to_string(vNumber) +
                                  ")");
        vqetest::Exec(*Admin, "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", "
                              "\"VouNote\") values (" +
                                  id + ", " + journal + ", " + kind + ", '" + vDate + "', 'قيد افتتاحي')");
        // Both lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (Integer n = 0; n < 2; ++n) {
            const std::string debit = n == 0 ? vAmount : "0";
            const std::string credit = n == 1 ? vAmount : "0";
            values += std::string(n == 0 ? "" : ", ") + "(" + id + ", " + std::to_string(n) + ", " + kind + ", " +
                      std::to_string(n == 0 ? vDebit : vCredit) + ", " + journal + ", '" + vDate + "', 1, 1, " + debit +
                      ", " + credit + ", " + debit + ", " + credit + ", false)";
        }
        vqetest::Exec(*Admin,
                      "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                      "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                      "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values " +
                          values);
    }
};

TEST_P(TlgpSheetsWalkTest, AStatementDesignedFromTheMenuIsSavedAndItsReportRun) {
    const TShwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") "
                          "values (10, 'الأصول', '1', true, null), (11, 'الصندوق الرئيسي', '11', false, 10), "
                          "(12, 'مصرف الراجحي - الحساب الجاري', '12', false, 10), (20, 'الخصوم', '2', true, null), "
                          "(21, 'رأس المال', '21', false, 20)");
    std::vector<std::string> windows;
    std::string managerRows, reportRows, budgetRows;
    bool managerRightToLeft = !c.RightToLeft;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        Voucher(1, "2025-01-15", 11, 21, "250000");
        Voucher(2, "2025-02-10", 12, 11, "99999.99");

        // The chart-of-accounts manager, a modal window under the accounting tools.
        TTBCustomItem* tools = vqetest::WalkEntry(main.MenuBar()->Items(), "ManageAccounts");
        ASSERT_NE(tools, nullptr) << "the chart manager's entry";
        vqetest::OnDialog<TManageAccountsForm>([&](TManageAccountsForm& Form) {
            windows.push_back(Form.Caption());
            Keep(Form, "manage-accounts");
            Form.SetModalResult(mrCancel);
        }, 400);
        tools->Click();
        vqetest::WalkSettle();

        // The statements manager: a balance sheet from its template, named and saved.
        TTBCustomItem* sheets = vqetest::WalkEntry(main.MenuBar()->Items(), "SheetsManager");
        ASSERT_NE(sheets, nullptr) << "the statements manager's entry";
        sheets->Click();
        TSheetsManagerForm* manager = WaitShown<TSheetsManagerForm>();
        ASSERT_NE(manager, nullptr) << "the entry opened the statements manager";
        windows.push_back(manager->Caption());
        managerRightToLeft = manager->UseRightToLeftAlignment();
        vqetest::OnDialog<TSheetItemEditorForm>([&](TSheetItemEditorForm& Editor) {
            windows.push_back(Editor.Caption());
            EXPECT_EQ(Editor.ItemsGrid.RowCount(), 2) << "assets and liabilities";
            Editor.NameEdit.SetText("الميزانية العمومية لعام 2025");
            Keep(Editor, "designer");
            Editor.OkBtn.Click();
        }, 400);
        TMenuItem* budget = manager->TemplatePopupMenu.Items().Find("SheetBudgetMnu");
        ASSERT_NE(budget, nullptr);
        budget->Click();
        vqetest::WalkSettle();
        ASSERT_EQ(manager->SheetsGrid.RowCount(), 1) << "the design was saved";
        managerRows = manager->NameCol->GetCells(0)->GetAsString();
        Keep(*manager, "manager");

        // "تطبيق": its parameters, then the report in a browser.
        vqetest::OnDialog<TSheetsParamsForm>([&](TSheetsParamsForm& Form) {
            windows.push_back(Form.Caption());
            EXPECT_FALSE(Form.HeaderPanel.Visible()) << "the manager gives the design";
            Form.SheetParamsFrame.ToDateEdit.SetAsDate(rtl::EncodeDate(2025, 12, 31));
            Keep(Form, "params");
            Form.OKBtn.Click();
        }, 400);
        manager->ApplyBtn.Click();
        auto* browser = WaitShown<TpmrBrowserForm>();
        ASSERT_NE(browser, nullptr) << "the report was shown";
        ASSERT_NE(browser->Report(), nullptr);
        browser->SetBounds(0, 0, 1000, 480);
        vqetest::WalkSettle();
        reportRows = ShwRows(*browser->Report());
        Keep(*browser, "report");
        Application()->FreeForm(browser);
        vqetest::WalkSettle();

        // The balance sheet's own entry opens its form with the same parameters.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "repAccBudgetSheets");
        ASSERT_NE(entry, nullptr) << "the balance sheet's entry";
        entry->Click();
        auto* budgetForm = WaitShown<TrepAccBudgetSheetsForm>();
        ASSERT_NE(budgetForm, nullptr) << "the entry opened the balance sheet's form";
        EXPECT_FALSE(budgetForm->HeaderPanel.Visible()) << "the balance sheet needs no design";
        Keep(*budgetForm, "budget-params");
        budgetForm->BrowseBtn()->Click();
        browser = WaitShown<TpmrBrowserForm>();
        ASSERT_NE(browser, nullptr) << "the balance sheet was shown";
        ASSERT_NE(browser->Report(), nullptr);
        budgetRows = ShwRows(*browser->Report());
        Keep(*browser, "budget");
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(managerRightToLeft, c.RightToLeft);
    EXPECT_EQ(windows.size(), 4u) << ::testing::PrintToString(windows);
    EXPECT_EQ(managerRows, "الميزانية العمومية لعام 2025");
    EXPECT_EQ(Sql("select \"AcshName\" from \"AccSheets\""), "الميزانية العمومية لعام 2025");
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
    for (const std::string* rows : {&reportRows, &budgetRows}) {
        SCOPED_TRACE(*rows);
        // Assets 250000.00 in all, in the firm's first money format: the cash box
        // keeps 150000.01, the bank 99999.99.
        EXPECT_NE(rows->find("|250000.00|"), std::string::npos);
        EXPECT_NE(rows->find("|150000.01|"), std::string::npos);
        EXPECT_NE(rows->find("|99999.99|"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpSheetsWalkTest,
                         ::testing::Values(TShwCase{"", true, "rtl"}, TShwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TShwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
