// A sale bill in the client as a new user meets it, in this process: the firm
// database its first start makes, the client's whole start-up with every
// plug-in beside the program, the log-in dialog and the main window in the
// language of the local option. The reference data a firm keeps before its
// first bill (a warehouse, a unit, a 15 % output tax, a material class and two
// materials priced in a price list) is typed into the stock menu's cards
// first. The customer's account is added by the
// accounting agent's quick account writer (the one the look-ups' "add new"
// calls) and the first sale kind, which the first log-in made, is given the
// price list and the tax account. The sale kind's entry on the main window's
// menu opens the bill screen, where two lines are typed by keys into the lines
// grid (the material's code, then the quantity) and the bill is saved by the
// screen's save command. psql, run on the firm database, reads the bill, its
// lines and its voucher back, line by line in the firm's own currency: typed
// on the currencies card before the bill (Arabic), or the local currency the
// firm was made with, renamed on the card after it, with a second bill saved
// after the rename (English). The bill screen is pictured in Arabic (right to
// left) and in English (left to right). A material the firm lacks is added
// from a bill line through the quick material dialog, and the bill saved
// with it. Each language's case starts the client again in the same process.
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/forms/AddNewMaterial.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/dbcontrols/prmDBCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace {

struct TSpwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    // Where the firm's own currency comes from: typed on the currencies card
    // before the first bill, or the local currency the firm was made with,
    // renamed on the card after it (a second bill is saved after the rename).
    stpwtest::TOwnCurrency Currency;
};

class TstockplugBillsWalkTest : public ::testing::TestWithParam<TSpwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(TstockplugBillsWalkTest, TwoLinesTypedOnTheSaleKindsScreenAreSavedAndReadBackByPsql) {
    const TSpwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Int64 sugar = 0;
    Integer customer = 0;
    Int64 bill = 0;
    bool formRightToLeft = !c.RightToLeft;
    std::string picture;
    std::vector<std::string> shownTexts;
    std::vector<std::string> lines;
    Int64 after = 0;
    bool renamed = false;
    std::vector<std::string> afterTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The reference data a firm keeps before its first bill, and a second material.
        data = stpwtest::TypeFirstSaleData(main, false, c.Currency);
        ASSERT_TRUE(data.Complete());
        sugar =
            stpwtest::TypeMaterial(main, {"سكر", "102", "مواد غذائية", "حبة", "سعر التجزئة", "10", "6281000000026"});
        ASSERT_NE(sugar, 0);
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr) << "the accounting agent opened with the session";
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(Sql("select \"MunID\" from \"Muniments\" "
                                                                               "where \"MunGuid\" = 'SaleBill'")))));
        ASSERT_NE(kind, nullptr) << "the first log-in made the sale kind";
        kind->SetPrice(static_cast<Integer>(data.Retail));
        kind->SetAccTax(data.TaxAccount);
        kind->Save();

        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ItemsGrid(), nullptr);
        formRightToLeft = form->UseRightToLeftAlignment();
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        auto* note = dynamic_cast<TCustomEdit*>(stpwtest::Named(*form, "NoteEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr && note != nullptr) << "the header's edits";
        account->SetData(customer);
        warehouse->SetData(data.Warehouse);
        note->SetText("فاتورة نقدية – مؤسسة النخيل");
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        const struct {
            const char* Code;
            const char* Qnt;
        } typed[] = {{"101", "2"}, {"102", "3"}};
        for (Integer row = 0; row < 2; ++row) {
            stpwtest::TypeCell(grid, row, *grid.BtmElementCol, typed[row].Code);
            stpwtest::TypeCell(grid, row, *grid.QntCol, typed[row].Qnt);
            grid.SetActiveRow(row);
            lines.push_back(std::to_string(grid.BtmElementCol->AsData()) + " x " + grid.QntCol->AsString());
        }
        picture = stpwtest::Picture(*form, std::string("stockplug-bill-") + c.Suffix);
        // The screen's save command, as its save button gives it.
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        (void)stpwtest::Picture(*form, std::string("stockplug-bill-saved-") + c.Suffix);
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();
        if (c.Currency != stpwtest::TOwnCurrency::Seeded) return;

        // The local currency renamed after the first bill, and a bill of one
        // line saved after it, with no new log-in.
        renamed = stpwtest::RenameLocalCurrency(main, data.Currency, "ريال سعودي", "SAR");
        TstcBilMunimentForm* next = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next->ItemsGrid(), nullptr);
        next->New();
        vqetest::WalkSettle();
        ASSERT_EQ(next->DBState(), dbsNew);
        auto* nextAccount = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*next, "AccEdit"));
        auto* nextWarehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*next, "WarehouseEdit"));
        ASSERT_TRUE(nextAccount != nullptr && nextWarehouse != nullptr) << "the header's edits";
        nextAccount->SetData(customer);
        nextWarehouse->SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& nextGrid = *next->ItemsGrid();
        nextGrid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(nextGrid, 0, *nextGrid.BtmElementCol, "101");
        stpwtest::TypeCell(nextGrid, 0, *nextGrid.QntCol, "1");
        Boxer.Boxer->Messages.clear();
        next->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        afterTexts = Boxer.Boxer->Messages;
        after = next->DBState() == dbsBrowse ? next->ID() : 0;
        if (next->DBState() != dbsBrowse) (void)next->Cancel();
        next->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(lines, (std::vector<std::string>{n(data.Material) + " x 2", n(sugar) + " x 3"}))
        << "the typed codes found their materials";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    const std::string sale = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
    EXPECT_EQ(Psql("select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilCurCredit\", \"BilCurDebit\", "
                   "\"BilCount\", \"BilNote\" from \"Bills\" where \"BilID\" = " +
                   id),
              sale + "|" + std::to_string(customer) + "|" + n(data.Warehouse) +
                  "|299.0000|0.0000|2|فاتورة نقدية – مؤسسة النخيل\n");
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmUnity\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\", \"BtmCurTotal\" "
                   "from \"BilItems\" where \"BtmMaster\" = " +
                   id + " order by \"BtmNumber\""),
              n(data.Material) + "|" + n(data.Unit) + "|2.0000|115|-34.5000|-264.5000\n" + n(sugar) + "|" +
                  n(data.Unit) + "|3.0000|10|-4.5000|-34.5000\n");
    // The firm's one currency, whichever side of the first bill it was typed.
    EXPECT_EQ(Psql("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              n(data.Currency) + "|ريال سعودي|SAR|1\n");
    // A bill's voucher line by line: account, currency, currency and local amounts.
    const auto voucher = [&](Int64 vBill) {
        return Psql("select i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", "
                    "i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4) from \"VouItems\" i join "
                    "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                    sale + " and v.\"VouRefID\" = " + n(vBill) +
                    " order by i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\"");
    };
    const auto line = [&](Int64 vAccount, const char* vDebit, const char* vCredit) {
        return n(vAccount) + "|" + n(data.Currency) + "|" + vDebit + "|" + vCredit + "|" + vDebit + "|" + vCredit +
               "\n";
    };
    EXPECT_EQ(voucher(bill), line(data.SalesAccount, "0.0000", "260.0000") + line(data.TaxAccount, "0.0000", "39.0000") +
                                 line(customer, "39.0000", "0.0000") + line(customer, "260.0000", "0.0000"))
        << "the accounts ordered by id: the sales and tax accounts were made before the customer's";
    if (c.Currency == stpwtest::TOwnCurrency::Seeded) {
        EXPECT_TRUE(renamed) << "the local currency renamed on its card";
        EXPECT_EQ(afterTexts, std::vector<std::string>{}) << "the bill after the rename saved without a message";
        ASSERT_NE(after, 0) << "the bill after the rename was saved";
        EXPECT_EQ(voucher(after), line(data.SalesAccount, "0.0000", "115.0000") +
                                      line(data.TaxAccount, "0.0000", "17.2500") + line(customer, "17.2500", "0.0000") +
                                      line(customer, "115.0000", "0.0000"))
            << "the voucher of the bill saved after the rename";
    }
}

// A material the firm lacks, added from a bill line as a user adds it: its
// name typed into the line's material cell and Return; the look-up's browser
// finds nothing and is closed; the quick material dialog comes up with the
// name, where the unit and the class are chosen and the price typed; OK
// makes the material, which the line takes. The bill is saved with it, and
// psql reads the material, its unit and price and the line back.
TEST_P(TstockplugBillsWalkTest, AMaterialTheFirmLacksIsAddedFromABillLineAndTheLineTakesIt) {
    const TSpwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const std::string oil = "زيت زيتون بكر ممتاز 500 مل";
    stpwtest::TFirstSaleData data;
    Int64 bill = 0, lineMaterial = 0, dialogMaterial = 0;
    bool dialogFoundTheLine = false, dialogEnabled = false, browsed = false;
    std::string proposedName, picture;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة الريف", "1202", 0, 0, false);
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            session->Muniments().GetMunItem(static_cast<Integer>(std::stoi(Sql("select \"MunID\" from \"Muniments\" "
                                                                               "where \"MunGuid\" = 'SaleBill'")))));
        ASSERT_NE(kind, nullptr);
        kind->SetPrice(static_cast<Integer>(data.Retail));
        kind->SetAccTax(data.TaxAccount);
        kind->Save();
        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "AccEdit"));
        auto* warehouse = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*form, "WarehouseEdit"));
        ASSERT_TRUE(account != nullptr && warehouse != nullptr);
        account->SetData(customer);
        warehouse->SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        // The dialogs the unknown name brings up, answered as they show.
        bool answered = false, refused = false;
        QTimer dialogs;
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            auto* quick = vqetest::ShownDialog<TAddNewMaterialForm>();
            // The look-up's browser, shown first: closed as a user closes it.
            if (QWidget* modal = QApplication::activeModalWidget(); quick == nullptr && modal != nullptr) {
                browsed = true;
                modal->close();
                return;
            }
            if (quick == nullptr) return;
            if (answered) {
                // Still shown after OK: the dialog refused; what it said fails the test.
                refused = true;
                quick->SetModalResult(mrCancel);
                return;
            }
            answered = true;
            dialogFoundTheLine = quick->EditControl() != nullptr;
            dialogEnabled = quick->OKBtn.Enabled();
            proposedName = quick->NameEdit.Text();
            stpwtest::ChooseIn(quick->UnityEdit, "حبة");
            stpwtest::ChooseIn(quick->ClassEdit, "مواد غذائية");
            stpwtest::TypeKeys(quick->PriceEdit, "7.25");
            EXPECT_TRUE(stpwtest::ShowsSomething(quick->Grab()));
            picture = stpwtest::Picture(*quick, std::string("stockplug-quick-material-") + c.Suffix);
            // The dialog closes, and makes the material, once the loop sees the OK.
            quick->OKBtn.Click();
        });
        dialogs.start(20);
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, oil);
        dialogs.stop();
        grid.SetActiveRow(0);
        EXPECT_FALSE(refused) << ::testing::PrintToString(Boxer.Boxer->Messages);
        lineMaterial = grid.BtmElementCol->AsData();
        dialogMaterial = std::stoll("0" + Sql("select max(\"ElmID\") from \"Materials\" where \"ElmName\" = '" + oil + "'"));
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "2");
        Boxer.Boxer->Messages.clear();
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
    EXPECT_TRUE(browsed) << "the look-up's browser came first";
    EXPECT_TRUE(dialogFoundTheLine) << "the dialog knows the line's material cell";
    EXPECT_TRUE(dialogEnabled) << "a new firm's administrator may add the material";
    EXPECT_EQ(proposedName, oil) << "the typed name";
    ASSERT_NE(dialogMaterial, 0) << "the dialog made the material";
    EXPECT_EQ(lineMaterial, dialogMaterial) << "the line took the new material";
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(Psql("select \"ElmName\", \"ElmParent\", \"MatClass\" from \"Materials\" where \"ElmID\" = " +
                   n(dialogMaterial)),
              oil + "|0|" + n(data.Class) + "\n")
        << "at the top: a new firm keeps no books of materials";
    EXPECT_EQ(Psql("select \"MtuNumber\", \"MtuUnity\", trim_scale(\"MtuExchange\"), \"MtuIsBase\" from \"MatUnits\" "
                   "where \"MtuElement\" = " +
                   n(dialogMaterial)),
              "0|" + n(data.Unit) + "|1|t\n");
    EXPECT_EQ(Psql("select \"MtpPrice\", \"MtpUnity\", \"MtpValue\" from \"MatPrices\" where \"MtpElement\" = " +
                   n(dialogMaterial)),
              n(data.Retail) + "|" + n(data.Unit) + "|7.2500\n");
    ASSERT_NE(bill, 0) << ::testing::PrintToString(shownTexts);
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmUnity\", \"BtmCredit\", \"BtmPrice\" from \"BilItems\" where "
                   "\"BtmMaster\" = " +
                   n(bill)),
              n(dialogMaterial) + "|" + n(data.Unit) + "|2.0000|7.25\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugBillsWalkTest,
                         ::testing::Values(TSpwCase{"", true, "rtl", stpwtest::TOwnCurrency::TypedFirst},
                                           TSpwCase{"English", false, "ltr", stpwtest::TOwnCurrency::Seeded}),
                         [](const ::testing::TestParamInfo<TSpwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
