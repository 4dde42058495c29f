// The bill screen's currency and totals as a new user meets them, in this
// process: the firm database its first start makes, the reference data a
// firm keeps before its first bill typed into the cards and a dollar typed
// into the currencies card with 3.75 typed into its rates dialog, the client's whole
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
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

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

    stpwtest::TFirstSaleData data;
    Int64 dollar = 0;
    Integer customer = 0;
    Int64 bill = 0;
    std::vector<std::string> typedTotals;
    std::vector<std::string> shownTexts;
    std::string picture;
    bool formRightToLeft = !c.RightToLeft;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        dollar = stpwtest::TypeCurrency(main, "دولار أمريكي", "USD", "2", "3.75");
        ASSERT_NE(dollar, 0);
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "شركة الأفق للاستيراد", "1202", 0, 0, false);
        const Integer given = vqaClasses::SpeedInsertAccount(*accounts, "الحسم الممنوح", "4102", 0, 0, false);
        ASSERT_TRUE(customer != 0 && given != 0);
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(Sql("select \"MunID\" from \"Muniments\" "
                                                                               "where \"MunGuid\" = 'SaleBill'")))));
        ASSERT_NE(kind, nullptr);
        kind->SetPrice(static_cast<Integer>(data.Retail));
        kind->SetAccTax(data.TaxAccount);
        kind->SetAccDiscount(given);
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
        warehouse->SetData(data.Warehouse);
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
        EXPECT_EQ(currency->Data(), dollar) << "the typed code took the dollar: " << currency->Text();
        EXPECT_EQ(rate->AsDouble(), 3.75) << "the dollar brought its rate";
        // The rate typed over the one it brought, selected whole.
        rate->SetFocus();
        vqetest::WalkSettle();
        rate->SelectAll();
        stpwtest::TypeKeys(*rate, "3.748");
        EXPECT_EQ(rate->AsDouble(), 3.748);
        stpwtest::TypeKeys(*discount, "2.5");
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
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
    EXPECT_EQ(Psql("select \"CurCode\", \"CurEqu\" from \"Currencies\" where \"CurID\" = " + std::to_string(dollar)),
              "USD|3.75\n")
        << "the rate typed into the rates dialog is the dollar's";
    EXPECT_EQ(typedTotals, (std::vector<std::string>{"39.98", "2.50", "5.622", "43.102", "149.845", "9.37", "21.0713",
                                                     "161.5463", "دولار أمريكي"}));
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Psql("select \"BilCur\", \"BilEqu\", \"BilCurCredit\", \"BilCredit\", \"BilDiscount\", (select "
                   "sum(\"BtmTax\") from \"BilItems\" where \"BtmMaster\" = \"BilID\") from \"Bills\" where \"BilID\" = " +
                   id),
              std::to_string(dollar) + "|3.748|45.6020|170.9163|-2.5000|-5.6220\n");
}

// A code the firm has no currency for, typed over the base currency a new
// bill shows and left there, is no currency: the bill with a line typed is
// refused with a message in the user's language and nothing is stored,
// never saved in the base currency the edit no longer shows.
TEST_P(TstockplugBillCurrencyWalkTest, ACodeOfNoCurrencyLeftInTheCurrencyEditRefusesTheBill) {
    const TSbcCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    stpwtest::TFirstSaleData data;
    std::string shownText;
    std::vector<std::string> shownTexts;
    bool saved = true;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "شركة الأفق للاستيراد", "1202", 0, 0, false);
        ASSERT_NE(customer, 0);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("SaleBill");
        ASSERT_NE(kind, nullptr) << "the first log-in made the sale kind";
        kind->SetPrice(static_cast<Integer>(data.Retail));
        kind->SetAccTax(data.TaxAccount);
        kind->Save();
        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        auto* currency = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "CurEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr && currency != nullptr) << "the header's edits";
        account->SetData(customer);
        warehouse->SetData(data.Warehouse);
        currency->SetFocus();
        vqetest::WalkSettle();
        currency->SelectAll();
        stpwtest::TypeKeys(*currency, "EUR");
        shownText = currency->Text();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "2");
        Boxer.Boxer->Messages.clear();
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
        saved = form->DBState() == dbsBrowse;
        if (!saved) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shownText, "EUR") << "the edit shows what was typed";
    EXPECT_FALSE(saved) << "a bill whose currency edit names no currency is refused";
    ASSERT_EQ(shownTexts.size(), 1u) << ::testing::PrintToString(shownTexts);
    EXPECT_FALSE(stpwtest::LooksLikeAKey(shownTexts[0])) << shownTexts[0];
    EXPECT_EQ(Psql("select count(*) from \"Bills\""), "0\n") << "nothing was stored";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugBillCurrencyWalkTest,
                         ::testing::Values(TSbcCase{"", true, "rtl"}, TSbcCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSbcCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
