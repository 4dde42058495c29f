// The stock documents beside the bills in the client as a new user meets
// them, in this process: the firm database its first start makes, the
// reference data a firm keeps before its first sale typed into the stock
// menu's cards (the ids read back from the cards that saved them), the client's whole
// start-up with every plug-in and the main window in the language of the
// local option. Each document kind's entry on the stock menu's documents
// group opens its screen, where the document is typed by keys, its bill
// picked from the bill picker and saved by the screen's save command; psql,
// run on the firm database, reads the stored figures back (quantities,
// amounts, VAT, the voucher, stock). Each screen is pictured in Arabic
// (right to left) and in English (left to right), each language's case
// starting the client again in the same process.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/forms/stcSelectBills.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <string>
#include <vector>

namespace {

// Whether the picture at vPath shows something: more than one colour.
bool NotBlank(const std::string& vPath) {
    const QImage image(QString::fromStdString(vPath));
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

struct TSwdCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstockplugDocumentsWalkTest : public ::testing::TestWithParam<TSwdCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    static TstcBilMunimentForm* OpenNew(TvqeMainForm& vMain, const std::string& vGuid, const std::string& vClass) {
        return stpwtest::OpenNewDocument(vMain, vGuid, vClass);
    }
    static TprmDataEdit& Edit(TstcBilMunimentForm& vForm, const std::string& vName) {
        return stpwtest::DocumentEdit(vForm, vName);
    }
    std::vector<std::string> Save(TstcBilMunimentForm& vForm) { return stpwtest::SaveDocument(vForm, *Boxer.Boxer); }

    // On the new return vForm: the customer typed, its first bill picked; the grid.
    static TstcSalesBackGrid* PickSold(TstcBilMunimentForm& vForm, Integer vCustomer, Integer& vListed) {
        stpwtest::PickBill(vForm, vCustomer, vListed);
        return dynamic_cast<TstcSalesBackGrid*>(vForm.ItemsGrid());
    }
};

// A sale of 2 × 12.35 at 15 % (the first material's code typed on the sale
// kind's screen) is returned twice on the sale return's screen:
// 1 refunds 14.2025 (its VAT 1.8525 at the sold line's rate), the second
// return's 5 is lowered to the 1 left, and a third finds nothing left and is
// refused. The first return reopens with its quantity and what is left.
TEST_P(TstockplugDocumentsWalkTest, ASaleIsReturnedAtItsLinesRatesAndNeverBeyondWhatWasSold) {
    const TSwdCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    Int64 sale = 0;
    std::vector<Int64> returns;
    bool formRightToLeft = !c.RightToLeft;
    std::string picture;
    std::string caption;
    std::string qntCaption;
    std::vector<Integer> listed;
    std::vector<Currency> remains;
    std::vector<Currency> typed;
    std::vector<std::string> shown;
    std::vector<std::string> refused;
    std::vector<Currency> reopened;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        TstcBaseBillMuniment* saleKind = stpwtest::FirstKind("SaleBill");
        TstcBaseBillMuniment* returnKind = stpwtest::FirstKind("RetSaleBill");
        ASSERT_TRUE(saleKind != nullptr && returnKind != nullptr) << "the first log-in made both kinds";
        saleKind->SetPrice(static_cast<Integer>(data.Retail));
        saleKind->SetAccTax(data.TaxAccount);
        saleKind->Save();
        returnKind->SetAccTax(data.TaxAccount);
        returnKind->SetAccMaterial(data.SalesAccount);
        returnKind->Save();

        sale = stpwtest::TypeBill(main, *Boxer.Boxer, "SaleBill", customer, data.Warehouse, "101", "2", "12.35");
        ASSERT_NE(sale, 0);

        for (const char* qnt : {"1", "5", "1"}) {
            SCOPED_TRACE(qnt);
            TstcBilMunimentForm* form = OpenNew(main, "RetSaleBill", "TstockplugSaleReturnForm");
            ASSERT_NE(form, nullptr);
            formRightToLeft = form->UseRightToLeftAlignment();
            caption = form->Caption();
            Integer count = 0;
            TstcSalesBackGrid* grid = PickSold(*form, customer, count);
            ASSERT_NE(grid, nullptr);
            listed.push_back(count);
            qntCaption = grid->BakQntCol->Caption();
            ASSERT_EQ(grid->RowCount(), 1) << "the sold line";
            remains.push_back(grid->BakRemainQntCol->ReadRowValue<Currency>(0));
            stpwtest::TypeCell(*grid, 0, *grid->BakQntCol, qnt);
            typed.push_back(grid->BakQntCol->ReadRowValue<Currency>(0));
            typed.push_back(grid->BakTotalCol->ReadRowValue<Currency>(0));
            if (returns.empty()) picture = stpwtest::Picture(*form, std::string("stockplug-salereturn-") + c.Suffix);
            const std::vector<std::string> messages = Save(*form);
            if (form->DBState() == dbsBrowse) {
                returns.push_back(form->ID());
                shown.insert(shown.end(), messages.begin(), messages.end());
                if (returns.size() == 1)
                    reopened = {grid->BakQntCol->ReadRowValue<Currency>(0),
                                grid->BakRemainQntCol->ReadRowValue<Currency>(0)};
            } else {
                refused = messages;
                stpwtest::DropDocument(*form);
            }
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(caption.find("ID_"), std::string::npos) << caption;
    EXPECT_EQ(qntCaption, c.RightToLeft ? "الكمية المرتجعة" : "Returned quantity") << "the returned quantity's column";
    EXPECT_TRUE(NotBlank(picture)) << picture;
    EXPECT_EQ(listed, (std::vector<Integer>{1, 1, 1})) << "the customer's one sale";
    EXPECT_EQ(remains, (std::vector<Currency>{Currency(2), Currency(1), Currency()})) << "what earlier returns left";
    const Currency refund = Currency::FromRaw(142025);
    EXPECT_EQ(typed, (std::vector<Currency>{Currency(1), refund, Currency(1), refund, Currency(), Currency()}))
        << "a return takes at most what is left, at the sold line's price and 15 %";
    EXPECT_EQ(shown, std::vector<std::string>{}) << "the two returns saved without a message";
    ASSERT_EQ(refused.size(), 1u) << "nothing left to return";
    EXPECT_EQ(refused[0].find("ID_"), std::string::npos) << refused[0];
    EXPECT_EQ(reopened, (std::vector<Currency>{Currency(1), Currency(1)})) << "the saved return reads its quantity back beside what is left";
    ASSERT_EQ(returns.size(), 2u);

    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string kind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'RetSaleBill'");
    const std::string saleID = n(sale);
    for (const Int64 id : returns) {
        SCOPED_TRACE(id);
        const std::string bill = std::to_string(id);
        EXPECT_EQ(Psql("select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilRefID\", \"BilCurDebit\", "
                       "\"BilCurCredit\", \"BilCount\" from \"Bills\" where \"BilID\" = " +
                       bill),
                  kind + "|" + n(customer) + "|" + n(data.Warehouse) + "|" + saleID + "|14.2025|0.0000|1\n");
        EXPECT_EQ(Psql("select \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\", \"BtmCurTotal\" "
                       "from \"BilItems\" where \"BtmMaster\" = " +
                       bill),
                  n(data.Material) + "|1.0000|0.0000|12.35|1.8525|14.2025\n")
            << "one piece back in at the sold price with the sold line's VAT";
        EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\" from \"VouItems\" i join "
                       "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                       kind + " and v.\"VouRefID\" = " + bill +
                       " order by i.\"ItmCurDebit\" desc, i.\"ItmCurCredit\""),
                  n(data.SalesAccount) + "|12.3500|0.0000\n" + n(data.TaxAccount) + "|1.8525|0.0000\n" + n(customer) +
                      "|0.0000|1.8525\n" + n(customer) + "|0.0000|12.3500\n")
            << "the customer refunded 14.2025, the VAT taken back";
    }
    EXPECT_EQ(Psql("select \"Number\", \"Qnt\" from \"viewBaltmData\" where \"Master\" = " + saleID), "0|2\n")
        << "both returns count against the sold line";
    EXPECT_EQ(Psql("select sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" where \"BtmElement\" = " +
                   n(data.Material) + " and \"BtmWarehouse\" = " + n(data.Warehouse)),
              "0.0000\n")
        << "the two pieces sold came back";
}

// A transfer of 3 pieces from the main warehouse to a second one typed into
// the warehouses card, typed on the transfer kind's screen: one outgoing
// line and its incoming twin, the stock moved between the warehouses.
TEST_P(TstockplugDocumentsWalkTest, ATransferMovesTheTypedLinesToTheToWarehouse) {
    const TSwdCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

    stpwtest::TFirstSaleData data;
    Int64 branch = 0;
    Int64 transfer = 0;
    bool formRightToLeft = !c.RightToLeft;
    std::string picture;
    std::string toCaption;
    std::vector<std::string> shown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        if (TprmDBForm* card = stpwtest::OpenCard(main, "WarehousesCard", "TWarehousesCardForm")) {
            stpwtest::NewCard(*card, "مستودع فرع جدة");
            EXPECT_TRUE(stpwtest::SaveCard(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            branch = card->ID();
            stpwtest::CloseCard(*card);
        }
        ASSERT_NE(branch, 0) << "the second warehouse saved";
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("TransBill");
        ASSERT_NE(kind, nullptr) << "the first log-in made the transfer kind";
        kind->SetAccMaterial(data.StockAccount);
        kind->Save();
        TstcBilMunimentForm* form = OpenNew(main, "TransBill", "TstockplugTransferForm");
        ASSERT_NE(form, nullptr);
        formRightToLeft = form->UseRightToLeftAlignment();
        Edit(*form, "AccEdit").SetData(data.StockAccount);
        Edit(*form, "WarehouseEdit").SetData(data.Warehouse);
        Edit(*form, "ToWarehouseEdit").SetData(branch);
        vqetest::WalkSettle();
        if (auto* edit = dynamic_cast<TprmCustomEdit*>(stpwtest::Named(*form, "ToWarehouseEdit")))
            toCaption = edit->LabelText();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "3");
        stpwtest::TypeCell(grid, 0, *grid.PriceCol, "10");
        picture = stpwtest::Picture(*form, std::string("stockplug-transfer-") + c.Suffix);
        shown = Save(*form);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shown);
        transfer = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(toCaption, c.RightToLeft ? "الى المستودع" : "To warehouse");
    EXPECT_TRUE(NotBlank(picture)) << picture;
    EXPECT_EQ(shown, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(transfer, 0);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string id = n(transfer);
    const std::string kind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'TransBill'");
    EXPECT_EQ(Psql("select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilToWarehouse\", \"BilCount\" from "
                   "\"Bills\" where \"BilID\" = " +
                   id),
              kind + "|" + n(data.StockAccount) + "|" + n(data.Warehouse) + "|" + n(branch) + "|1\n");
    EXPECT_EQ(Psql("select \"BtmWarehouse\", \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmIsAuto\" from "
                   "\"BilItems\" where \"BtmMaster\" = " +
                   id + " order by \"BtmNumber\""),
              n(data.Warehouse) + "|" + n(data.Material) + "|0.0000|3.0000|f\n" + n(branch) + "|" + n(data.Material) +
                  "|3.0000|0.0000|t\n")
        << "the line out of the main warehouse and its twin into the second";
    EXPECT_EQ(Psql("select \"BtmWarehouse\", sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" where \"BtmElement\" = " +
                   n(data.Material) + " group by 1 order by 1"),
              n(data.Warehouse) + "|-3.0000\n" + n(branch) + "|3.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsWalkTest,
                         ::testing::Values(TSwdCase{"", true, "rtl"}, TSwdCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwdCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
