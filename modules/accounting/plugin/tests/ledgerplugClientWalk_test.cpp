// The general voucher in the client as a new user meets it, in this process:
// the firm database made as the client's first start makes it (the schema
// projects beside the program, then its first administrator "admin" with a
// generated password), the client's whole start-up with the plug-ins beside
// the program (the accounting one among them), the log-in dialog and the main
// window, in the language of the local option. A new firm has no accounts:
// three are added by the accounting agent's quick account writer, the one the
// look-ups' "add new" calls. The first log-in made the firm's general voucher
// kind; its entry under "محاسبة" > "سندات القيد" > "سندات عامة" opens the
// general voucher screen, where three lines are typed into the lines grid
// through its cell editors and posted. psql, run on the firm database, reads
// the voucher and its lines back. The pictures of the main window and the
// posted voucher go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TLgwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Titles; // the lines grid's visible column titles, in order
};

using TlgpClientWalkTest = lgwtest::TLedgerWalkTest<TLgwCase>;

TEST_P(TlgpClientWalkTest, AGeneralVoucherOfThreeTypedLinesIsPostedFromTheMenuAndReadBackByPsql) {
    const TLgwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    // The reference data a firm keeps before its first voucher: its currency.
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1)");
    const std::string bankName = "مصرف الراجحي - الحساب الجاري لفرع الرياض الرئيسي بحي العليا";
    Integer bank = 0, sales = 0, vat = 0;
    Int64 voucher = 0;
    std::string entryCaption, formCaption, titles;
    TBiDiMode direction = bdLeftToRight;
    bool formRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        direction = Application()->BiDiMode();
        TAccAgent* agent = vqaClasses::AccAgent();
        ASSERT_NE(agent, nullptr) << "the plug-in's accounting agent opened with the session";
        bank = vqaClasses::SpeedInsertAccount(*agent, bankName, "1102", 0, 0, false);
        sales = vqaClasses::SpeedInsertAccount(*agent, "إيرادات المبيعات", "4101", 0, 0, false);
        vat = vqaClasses::SpeedInsertAccount(*agent, "ضريبة القيمة المضافة المستحقة", "2201", 0, 0, false);
        ASSERT_NE(bank * sales * vat, 0);
        Keep(main.Grab(), "main");

        TTBCustomItem* entry = lgwtest::KindEntry(main, "Vouchers");
        ASSERT_NE(entry, nullptr) << "the general voucher kind's entry on the main window's menu";
        entryCaption = entry->Caption();
        entry->Click();
        TGeneralVouchersForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = vqetest::WalkShown<TGeneralVouchersForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(form, nullptr) << "the entry opened the general voucher screen";
        formCaption = form->Caption();
        formRightToLeft = form->UseRightToLeftAlignment();
        for (TprmCustomColumn* column :
             {form->VouItemsGrid.CurDebitCol, form->VouItemsGrid.CurCreditCol,
              static_cast<TprmCustomColumn*>(form->VouItemsGrid.AccountCol),
              static_cast<TprmCustomColumn*>(form->VouItemsGrid.CurrCol), form->VouItemsGrid.EquCol})
            titles += column->Title() + "|";

        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        TvqaVouItemsGrid& grid = form->VouItemsGrid;
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.AccountCol, bank, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.CurrCol, 1, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.CurDebitCol, 0, "1150"));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.AccountCol, sales, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.CurrCol, 1, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.CurCreditCol, 0, "1000"));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 2, *grid.AccountCol, vat, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 2, *grid.CurrCol, 1, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 2, *grid.CurCreditCol, 0, "150"));
        form->Post();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        voucher = form->ID();
        Keep(form->Grab(), "voucher");
        // A voucher left unsaved would ask on closing.
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(direction, c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    EXPECT_FALSE(entryCaption.empty());
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(titles, c.Titles);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(voucher, 0) << "the post gave the voucher an id";

    const std::string id = std::to_string(voucher);
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\""), "1\n");
    EXPECT_EQ(Psql("select \"VouMuniment\" = (select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Vouchers'), "
                   "\"VouCount\", \"VouDebit\", \"VouCredit\", \"VouDate\" = current_date from \"Vouchers\" where "
                   "\"VouID\" = " +
                   id),
              "t|3|1150.0000|1150.0000|t\n");
    const std::string b = std::to_string(bank), s = std::to_string(sales), v = std::to_string(vat);
    EXPECT_EQ(Psql("select \"ItmNumber\", \"ItmAccount\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
                   "\"ItmCredit\", \"ItmEqu\", \"ItmIsAuto\" from \"VouItems\" where \"ItmMaster\" = " +
                   id + " order by \"ItmNumber\""),
              "0|" + b + "|1150.0000|0.0000|1150|0|1|f\n" + "1|" + s + "|0.0000|1000.0000|0|1000|1|f\n" + "2|" + v +
                  "|0.0000|150.0000|0|150|1|f\n");
    EXPECT_EQ(Psql("select \"ElmName\" from \"Accounts\" where \"ElmID\" = " + b), bankName + "\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpClientWalkTest,
                         ::testing::Values(TLgwCase{"", true, "rtl", "مدين|دائن|الحساب|العملة|التحويل|"},
                                           TLgwCase{"English", false, "ltr", "Debit|Credit|Account|Currency|Rate|"}),
                         [](const ::testing::TestParamInfo<TLgwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
