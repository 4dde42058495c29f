// The opening stock in the client as a new user meets it: the firm database
// its first start makes, the reference data a firm keeps typed into the
// cards, then the opening stock kind's entry in the stock menu's documents
// group opens the bill screen, where the quantities on hand are typed at
// their cost and saved. psql reads the stored lines and the stock back.
// Arabic (right to left) and English (left to right), each language's case
// starting the client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdoCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstockplugDocumentsOpeningTest : public stpwtest::TDocumentsWalkTest<TsdoCase> {};

// 10 pieces at 8 typed as the opening stock of the main warehouse come in:
// one incoming line at the typed cost, and the warehouse holds 10.
TEST_P(TstockplugDocumentsOpeningTest, TheOpeningStockTypedOnItsScreenComesIntoTheWarehouse) {
    const TsdoCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer capital = 0;
    Int64 bill = 0;
    std::vector<std::string> shown;
    std::string caption;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        capital = vqaClasses::SpeedInsertAccount(*accounts, "رأس المال – أرصدة أول المدة", "3101", 0, 0, false);
        ASSERT_NE(capital, 0);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("OpenBill");
        ASSERT_NE(kind, nullptr) << "the first log-in made the opening stock kind";
        kind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
        kind->Save();
        TTBCustomItem* entry = stpwtest::KindEntry(main, "OpenBill");
        ASSERT_NE(entry, nullptr) << "the opening stock's entry";
        EXPECT_EQ(entry->Parent() != nullptr ? entry->Parent()->Caption() : std::string(), prmLangs::_("مستندات"))
            << "in the stock menu's documents group";
        TstcBilMunimentForm* form = stpwtest::OpenBillScreen(main, "OpenBill");
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->ItemsGrid(), nullptr);
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(capital);
        stpwtest::DocumentEdit(*form, "WarehouseEdit").SetData(data.Warehouse);
        vqetest::WalkSettle();
        TstcBilItemsGrid& grid = *form->ItemsGrid();
        grid.SetBilWarehouse(static_cast<Integer>(data.Warehouse));
        stpwtest::TypeCell(grid, 0, *grid.BtmElementCol, "101");
        stpwtest::TypeCell(grid, 0, *grid.QntCol, "10");
        stpwtest::TypeCell(grid, 0, *grid.PriceCol, "8");
        caption = form->Caption();
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-opening-") + c.Suffix, c.RightToLeft, caption);
        shown = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shown);
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(caption.find("ID_"), std::string::npos) << caption;
    EXPECT_EQ(shown, std::vector<std::string>{}) << "saved without a message";
    ASSERT_NE(bill, 0);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string kind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'OpenBill'");
    EXPECT_EQ(Psql("select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilCount\" from \"Bills\" where "
                   "\"BilID\" = " +
                   n(bill)),
              kind + "|" + n(capital) + "|" + n(data.Warehouse) + "|1\n");
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\" from \"BilItems\" where "
                   "\"BtmMaster\" = " +
                   n(bill)),
              n(data.Material) + "|10.0000|0.0000|8\n")
        << "one incoming line at the typed cost";
    EXPECT_EQ(Psql("select sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" where \"BtmElement\" = " +
                   n(data.Material) + " and \"BtmWarehouse\" = " + n(data.Warehouse)),
              "10.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsOpeningTest,
                         ::testing::Values(TsdoCase{"", true, "rtl"}, TsdoCase{"English", false, "ltr"}),
                         stpwtest::CaseSuffix<TsdoCase>);

} // namespace
