// Bills of one kind typed one after another in one client run, as a user
// works through a day's sales: the firm database its first start makes, the
// reference data typed into the cards, then the sale kind's screen opened
// from the menu, a bill typed and saved, the screen closed, and opened again
// for the next bill. Each bill saves without a message in the firm's
// currency at its rate, and takes the next number of its kind. psql reads
// the bills back. Arabic (right to left) and English (left to right).
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdsCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    const char* Suffix;
};

class TstockplugDocumentsSecondBillTest : public ::testing::TestWithParam<TsdsCase>,
                                          protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

// Three sales typed in one run, each on the screen opened anew from the
// menu: every one is saved (TypeBill fails on any message, such as a rate
// the reopened screen lost) at the base currency's rate 1, numbered 1, 2, 3.
TEST_P(TstockplugDocumentsSecondBillTest, EveryBillTypedInOneRunSavesAtItsCurrencysRateWithTheNextNumber) {
    const TsdsCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;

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
        TstcBaseBillMuniment* saleKind = stpwtest::FirstKind("SaleBill");
        ASSERT_NE(saleKind, nullptr);
        saleKind->SetPrice(static_cast<Integer>(data.Retail));
        saleKind->SetAccTax(data.TaxAccount);
        saleKind->Save();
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

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsSecondBillTest,
                         ::testing::Values(TsdsCase{"", "rtl"}, TsdsCase{"English", "ltr"}),
                         [](const ::testing::TestParamInfo<TsdsCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
