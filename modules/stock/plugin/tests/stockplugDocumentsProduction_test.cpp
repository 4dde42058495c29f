// A production bill in the client as a new user meets it: the firm database
// its first start makes, the reference data a firm keeps typed into the
// cards with a second material, the product, an opening stock of the raw
// material typed on its screen; then the production kind's entry in the
// stock menu's documents group opens the production screen, where the raw
// materials and the product are typed, the cost spread over the product and
// the bill saved. psql reads the lines and the stock back. Arabic (right to
// left) and English (left to right), each language's case starting the
// client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdpCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption; // the screen's title: the kind's name
};

class TstockplugDocumentsProductionTest : public stpwtest::TDocumentsWalkTest<TsdpCase> {};

// 10 pieces of rice at 8 come in as the opening stock; 4 of them (32) are
// made into 2 packs of the product. The cost spread prices the pack at 16,
// so the product's line carries the raw materials' 32. The rice leaves the
// warehouse (6 left) and the 2 packs enter it.
TEST_P(TstockplugDocumentsProductionTest, RawMaterialsGoOutAndTheProductComesInAtTheirCost) {
    const TsdpCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Int64 product = 0;
    Int64 bill = 0;
    Currency price;
    Int64 productsAccount = 0;
    std::vector<std::string> shown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        product = stpwtest::TypeMaterial(main, {"أرز بسمتي معبأ في عبوات عائلية فاخرة خمسة كيلوغرامات", "201",
                                                "مواد غذائية", "حبة", "سعر التجزئة", "60", "6281000000026"});
        ASSERT_NE(product, 0);
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer capital =
            vqaClasses::SpeedInsertAccount(*accounts, "رأس المال – أرصدة أول المدة", "3101", 0, 0, false);
        ASSERT_NE(capital, 0);
        TstcBaseBillMuniment* openKind = stpwtest::FirstKind("OpenBill");
        ASSERT_NE(openKind, nullptr);
        openKind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
        openKind->Save();
        ASSERT_NE(stpwtest::TypeBill(main, *Boxer.Boxer, "OpenBill", capital, data.Warehouse, "101", "10", "8"), 0);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("ProdBill");
        ASSERT_NE(kind, nullptr) << "the first log-in made the production kind";
        kind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
        kind->SetAccRaw(static_cast<Integer>(data.StockAccount));
        kind->Save();

        auto* form = stpwtest::OpenNewDocument(main, "ProdBill", "TstockplugProductionForm");
        ASSERT_NE(form, nullptr);
        auto* raw = dynamic_cast<TstcBilItemsGrid*>(stpwtest::Named(*form, "RawGrid"));
        auto* products = dynamic_cast<TstcBilItemsGrid*>(stpwtest::Named(*form, "ProductsGrid"));
        auto* cost = dynamic_cast<TButton*>(stpwtest::Named(*form, "CostBtn"));
        ASSERT_TRUE(raw != nullptr && products != nullptr && cost != nullptr)
            << "the raw materials, the products and the cost button";
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(static_cast<Integer>(data.StockAccount));
        stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(data.Warehouse);
        stpwtest::DocumentEdit(*form, "ToWarehouseEdit").SetData(data.Warehouse);
        vqetest::WalkSettle();
        raw->SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        products->SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        form->Widget()->activateWindow();
        raw->SetFocus();
        stpwtest::TypeCell(*raw, 0, *raw->BtmElementCol, "101");
        stpwtest::TypeCell(*raw, 0, *raw->QntCol, "4");
        stpwtest::TypeCell(*raw, 0, *raw->PriceCol, "8");
        products->SetFocus();
        stpwtest::TypeCell(*products, 0, *products->BtmElementCol, "201");
        stpwtest::TypeCell(*products, 0, *products->QntCol, "2");
        cost->Click();
        vqetest::WalkSettle();
        price = products->PriceCol->ReadRowValue<Currency>(0);
        productsAccount = stpwtest::DocumentEdit(*form, "AccMaterialsEdit").Data();
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-production-") + c.Suffix, c.RightToLeft,
                                        c.Caption);
        shown = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shown);
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shown, std::vector<std::string>{}) << "saved without a message";
    EXPECT_EQ(price, Currency(16)) << "the raw materials' 32 over the 2 packs";
    EXPECT_EQ(productsAccount, data.StockAccount) << "the products' account the kind gives";
    ASSERT_NE(bill, 0);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmWarehouse\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\" from "
                   "\"BilItems\" where \"BtmMaster\" = " +
                   n(bill) + " order by \"BtmDebit\""),
              n(data.Material) + "|" + n(data.Warehouse) + "|0.0000|4.0000|8\n" + n(product) + "|" + n(data.Warehouse) +
                  "|2.0000|0.0000|16\n")
        << "the rice out at its cost, the packs in at the rice's value";
    EXPECT_EQ(Psql("select \"BtmElement\", sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" group by 1 order by 1"),
              n(data.Material) + "|6.0000\n" + n(product) + "|2.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsProductionTest,
                         ::testing::Values(TsdpCase{"", true, "rtl", "تصنيع"},
                                           TsdpCase{"English", false, "ltr", "Production"}),
                         stpwtest::CaseSuffix<TsdpCase>);

} // namespace
