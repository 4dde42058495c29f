// Bills of one kind typed one after another in one client run, as a user
// works through a day's sales: the firm database its first start makes, the
// reference data typed into the cards, then the sale kind's screen opened
// from the menu, a bill typed and saved, the screen closed, and opened again
// for the next bill. Each bill saves without a message in the firm's
// currency at its rate, and takes the next number of its kind. psql reads
// the bills back. Arabic (right to left) and English (left to right).
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdsCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    const char* Suffix;
};

class TstockplugDocumentsSecondBillTest : public stpwtest::TDocumentsWalkTest<TsdsCase> {};

// Three sales typed in one run, each on the screen opened anew from the
// menu: every one is saved (TypeBill fails on any message, such as a rate
// the reopened screen lost) at the base currency's rate 1, numbered 1, 2, 3.
TEST_P(TstockplugDocumentsSecondBillTest, EveryBillTypedInOneRunSavesAtItsCurrencysRateWithTheNextNumber) {
    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    std::vector<Int64> bills;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        ASSERT_NE(stpwtest::PriceSaleKind(data), nullptr);
        for (const char* quantity : {"2", "1", "3"}) {
            SCOPED_TRACE(quantity);
            bills.push_back(stpwtest::TypeBill(main, *Boxer.Boxer, "SaleBill", customer, data.Warehouse, "101",
                                               quantity));
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_EQ(bills.size(), 3u);
    std::string expected;
    for (size_t i = 0; i < bills.size(); ++i) {
        ASSERT_NE(bills[i], 0) << "bill " << i + 1 << " was saved";
        expected += std::to_string(bills[i]) + "|1|" + std::to_string(i + 1) + "\n";
    }
    EXPECT_EQ(Psql("select \"BilID\", \"BilEqu\", \"BilMunNumber\" from \"Bills\" where \"BilAccount\" = " +
                   std::to_string(customer) + " order by \"BilID\""),
              expected);
}

// A sale's header discount typed as 8.45 is stored with the sale's sign
// (-8.45); the saved sale read again shows 8.45 and the totals it showed
// while typed, and saved again after its note changed it still stores -8.45.
TEST_P(TstockplugDocumentsSecondBillTest, ASalesDiscountReadsBackAsTypedAndKeepsItsSignWhenSavedAgain) {
    stpwtest::TFirstSaleData data;
    Int64 bill = 0;
    std::string typedNet, readNet, storedFirst, storedAgain;
    Currency readDiscount;
    std::vector<std::string> shown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        const Integer customer =
            vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        const Integer allowed = vqaClasses::SpeedInsertAccount(*accounts, "الخصم المسموح به", "4201", 0, 0, false);
        ASSERT_TRUE(customer != 0 && allowed != 0);
        TstcBaseBillMuniment* saleKind = stpwtest::FirstKind("SaleBill");
        ASSERT_NE(saleKind, nullptr);
        saleKind->SetPrice(static_cast<Integer>(data.Retail));
        saleKind->SetAccTax(data.TaxAccount);
        saleKind->SetAccDiscount(allowed);
        saleKind->Save();
        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "SaleBill");
        ASSERT_TRUE(form != nullptr && form->ItemsGrid() != nullptr);
        form->New();
        vqetest::WalkSettle();
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(customer);
        stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "1");
        stpwtest::TypeInto(*form, "DiscountEdit", "8.45");
        vqetest::WalkSettle();
        auto* net = dynamic_cast<TLabel*>(stpwtest::Named(*form, "NetCurLbl"));
        ASSERT_NE(net, nullptr) << "the screen's net total";
        typedNet = net->Caption();
        shown = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shown);
        bill = form->ID();
        const std::string discountOf = "select \"BilDiscount\" from \"Bills\" where \"BilID\" = " + std::to_string(bill);
        storedFirst = Psql(discountOf);
        form->GoToID(iwCurrent);
        vqetest::WalkSettle();
        auto* discount = dynamic_cast<TprmDBNumberEdit*>(stpwtest::Named(*form, "DiscountEdit"));
        ASSERT_NE(discount, nullptr);
        readDiscount = discount->AsCurrency();
        readNet = net->Caption();
        stpwtest::TypeInto(*form, "NoteEdit", " نقدا");
        vqetest::WalkSettle();
        const std::vector<std::string> again = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        shown.insert(shown.end(), again.begin(), again.end());
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(again);
        storedAgain = Psql(discountOf);
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shown, std::vector<std::string>{}) << "both saves without a message";
    EXPECT_EQ(storedFirst, "-8.4500\n") << "stored with the sale's sign";
    EXPECT_EQ(readDiscount, Currency::FromRaw(84500)) << "shown as typed";
    EXPECT_FALSE(typedNet.empty());
    EXPECT_EQ(readNet, typedNet) << "the totals of the bill read again are those it was saved with";
    EXPECT_EQ(storedAgain, storedFirst) << "a second save keeps the discount";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsSecondBillTest,
                         ::testing::Values(TsdsCase{"", "rtl"}, TsdsCase{"English", "ltr"}),
                         stpwtest::CaseSuffix<TsdsCase>);

} // namespace
