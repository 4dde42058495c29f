// The bill screen's currency and totals as a new user meets them, in this
// process: the firm database its first start makes, the reference data a
// firm keeps before its first bill and a dollar at 3.75, the client's whole
// start-up with every plug-in beside the program, in the language of the
// local option. The sale kind's entry on the main window's menu opens the
// bill screen; the currency's code is typed into its look-up, its rate
// typed, a header discount typed and a line typed by keys into the lines
// grid; the totals
// under the header are read back as they show, the bill is saved by the
// screen's save command and psql reads it back. Pictured in Arabic (right to
// left) and in English (left to right).
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/stcClasses.h"
#include "modules/stock/stcClassesKinds.h"
#include "modules/stock/stcDBForms.h"
#include "modules/stock/stcGridsItems.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace {

struct TSbcCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstockplugBillCurrencyWalkTest : public ::testing::TestWithParam<TSbcCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

// A dollar bill typed on the screen: the currency's code typed into the
// header's currency look-up and taken with Return, its rate typed over the
// one it brought (3.7480), a header discount of 2.50 and one line of 2 x 19.99. As the user types, the
// totals under the header show before tax, discount, VAT on the discounted
// line and net, in dollars and in riyals at the rate; saved by the screen's
// save command, psql reads the same figures back from the bill.
TEST_P(TstockplugBillCurrencyWalkTest, ADollarBillShowsItsTotalsInBothCurrenciesAsTypedAndStoresThem) {
    const TSbcCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    InsertFirstSaleData();
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(530, 'الحسم الممنوح', '4102', false)");

    Integer customer = 0;
    Int64 bill = 0;
    std::vector<std::string> typedTotals;
    std::vector<std::string> shownTexts;
    std::string picture;
    bool formRightToLeft = !c.RightToLeft;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "شركة الأفق للاستيراد", "1202", 0, 0, false);
        ASSERT_NE(customer, 0);
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(Sql("select \"MunID\" from \"Muniments\" "
                                                                               "where \"MunGuid\" = 'SaleBill'")))));
        ASSERT_NE(kind, nullptr);
        kind->SetPrice(1);
        kind->SetAccTax(520);
        kind->SetAccDiscount(530);
        kind->Save();

        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        formRightToLeft = form->UseRightToLeftAlignment();
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        auto* currency = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "CurEdit"));
        auto* rate = dynamic_cast<TprmCustomEdit*>(stpwtest::Named(*form, "EquEdit"));
        auto* discount = dynamic_cast<TWinControl*>(stpwtest::Named(*form, "DiscountEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr && currency != nullptr && rate != nullptr &&
                    discount != nullptr)
            << "the header's edits";
        account->SetData(customer);
        warehouse->SetData(101);
        // The dollar's code typed over the base currency a new bill shows,
        // selected whole as the rate is below, and taken with Return; a
        // dialog that opened instead is told and closed.
        EXPECT_NE(currency->Data(), 0) << "a new bill starts in the base currency";
        currency->SetFocus();
        vqetest::WalkSettle();
        currency->SelectAll();
        stpwtest::TypeKeys(*currency, "USD");
        std::string dialogs;
        TThread::Queue([&dialogs] {
            for (int i = Application()->FormCount() - 1; i >= 0; --i)
                if (TCustomForm* shown = Application()->Forms(i); shown->Visible() && shown->Modal()) {
                    dialogs += shown->ClassName() + " ";
                    shown->SetModalResult(mrCancel);
                }
        });
        QWidget* typedInto = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : currency->Widget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(typedInto, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(typedInto, &release);
        vqetest::WalkSettle();
        EXPECT_EQ(dialogs, "") << "taking the typed code opened no dialog";
        EXPECT_EQ(currency->Data(), 2) << "the typed code took the dollar: " << currency->Text();
        EXPECT_EQ(rate->AsDouble(), 3.75) << "the dollar brought its rate";
        // The rate typed over the one it brought, selected whole.
        rate->SetFocus();
        vqetest::WalkSettle();
        rate->SelectAll();
        stpwtest::TypeKeys(*rate, "3.748");
        EXPECT_EQ(rate->AsDouble(), 3.748);
        stpwtest::TypeKeys(*discount, "2.5");
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(101);
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "2");
        stpwtest::TypeCell(grid, 0, *grid.PriceCol, "19.99");
        vqetest::WalkSettle();
        for (const char* name : {"PreTaxCurLbl", "DiscountCurLbl", "TaxCurLbl", "NetCurLbl", "PreTaxBaseLbl",
                                 "DiscountBaseLbl", "TaxBaseLbl", "NetBaseLbl", "CurNameLbl"}) {
            auto* label = dynamic_cast<TLabel*>(stpwtest::Named(*form, name));
            typedTotals.push_back(label != nullptr ? label->Caption() : std::string("no ") + name);
        }
        picture = stpwtest::Picture(*form, std::string("stockplug-bill-dollars-") + c.Suffix);
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    // 2 x 19.99 = 39.98; VAT 15 % of 39.98 - 2.50 = 5.622; net 43.102; at
    // 3.748: 149.845, 9.37, 21.0713, 161.5463.
    EXPECT_EQ(typedTotals, (std::vector<std::string>{"39.98", "2.50", "5.622", "43.102", "149.845", "9.37", "21.0713",
                                                     "161.5463", "دولار أمريكي"}));
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Psql("select \"BilCur\", \"BilEqu\", \"BilCurCredit\", \"BilCredit\", \"BilDiscount\", (select "
                   "sum(\"BtmTax\") from \"BilItems\" where \"BtmMaster\" = \"BilID\") from \"Bills\" where \"BilID\" = " +
                   id),
              "2|3.748|45.6020|170.9163|-2.5000|-5.6220\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugBillCurrencyWalkTest,
                         ::testing::Values(TSbcCase{"", true, "rtl"}, TSbcCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSbcCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
