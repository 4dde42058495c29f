// The movement profit reports on the bill writer's firm of the test
// PostgreSQL (stcWriterFirm.h), run headless through the report runner of
// testing/: bills of March 2024 saved by the bill writer (with their
// vouchers where the account side is read), their cost rows set to known
// figures.
#include "modules/stock/reports/stcReportsProfits.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcPrParams = std::shared_ptr<IMiscParams>;
// A line: material, quantity, price.
using StcPrLine = std::tuple<Integer, const char*, double>;

class TstcReportsProfitsTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        // The reports read the accounting agent beside the stock agent, and
        // the document-kind numbers the stock plug-in's seeds name.
        RegisterAgents<TAccAgent>("TAccAgent");
        const char* const kinds[] = {"mkBuy", "mkSale", "mkRetBuy", "mkRetSale", "mkTrans", "mkProd"};
        for (Integer i = 0; i < 6; ++i)
            if (vqClasses::MunClasses()->GetMunKinds(10 + i).Hit == 0) vqClasses::RegisterMunKind(10 + i, kinds[i]);
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The document kinds of the firm's bill kinds, as a kind's card stores them.
        Run("update \"Muniments\" set \"MunKind\" = case \"MunID\" when 31 then 10 when 32 then 11 when 33 then 13 "
            "when 34 then 14 when 35 then 15 when 36 then 11 end where \"MunID\" between 31 and 36");
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        Run("delete from \"Bills\" where \"BilID\" = 900");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (7, 'Zinc "
            "sheet 2mm', 4, 0), (8, 'Apricot jam 450g', 4, 0)");
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
    }

    Int64 Bill(Integer vKind, Integer vAccount, Integer vDirection, int vDay, const std::vector<StcPrLine>& vLines,
               bool vVoucher = false) {
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        writer->SetDate(stctest::WriterDay(vDay));
        for (const auto& [material, qnt, price] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, "0", vDirection);
        return Save(*writer, vVoucher);
    }
    // The cost row of line vNumber of bill vBill: its quantity sign, stock and profit.
    void Cost(Int64 vBill, Integer vNumber, const char* vQnt, const char* vStock, const char* vProfit) {
        const std::string where =
            " where \"BtmMaster\" = " + std::to_string(vBill) + " and \"BtmNumber\" = " + std::to_string(vNumber);
        Run("update \"BilItems\" set \"BtmQnt\" = " + std::string(vQnt) + where);
        Run("delete from \"BtmCosts\" where \"BmcMaster\" = " + std::to_string(vBill) + " and \"BmcNumber\" = " +
            std::to_string(vNumber));
        Run("insert into \"BtmCosts\" (\"BmcMaster\", \"BmcNumber\", \"BmcElement\", \"BmcDate\", \"BmcStock\", "
            "\"BmcProfit\") select \"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmDate\", " +
            std::string(vStock) + ", " + vProfit + " from \"BilItems\"" + where);
    }
    Integer FirstLine(Int64 vBill) {
        return std::stoi(Sql("select min(\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = " +
                             std::to_string(vBill)));
    }

    template <typename R>
    std::vector<std::string> Rows(const std::vector<std::string>& vDetail, std::unique_ptr<R>* vKeep = nullptr,
                                  const std::vector<std::string>& vHeader = {}, StcPrParams vParams = nullptr) {
        auto report = rtl::New<R>(vParams != nullptr ? vParams : prmClasses::MakeParams());
        kvtest::TReportRunner runner(*report);
        if (!vHeader.empty()) runner.Show("HeaderDetail", vHeader);
        runner.Show("Detail", vDetail);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"})) {
            std::string text = row->Section == "HeaderDetail" ? "H " : "";
            bool first = true;
            for (const kvtest::TReportDumpCell& cell : row->Cells) {
                text += (first ? "" : " ") + cell.Text;
                first = false;
            }
            rows.push_back(text);
        }
        if (vKeep != nullptr) *vKeep = std::move(report);
        return rows;
    }
    static std::string Joined(const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows)
            text += row + "\n";
        return text;
    }
};

} // namespace

TEST(stcReportsProfits, TheProfitRateIsRoundedOnTheCostOfSales) {
    struct TCase {
        const char* Profit;
        const char* Cost;
        const char* Rate;
    } const cases[] = {
        {"25", "100", "25"},        {"999999", "0", "0"},          {"-5", "40", "-12.5"},
        {"1", "3", "33.3333"},      {"2", "3", "66.6667"},         {"922337203685.4775", "0.0001", "0"},
        // As the costing stores them: the stock a sale takes out is a negative
        // stock value, and a sale of 2.5 at 1000.5 costing 6 a piece is a profit.
        {"2486.25", "-15", "16575"}, {"-5", "-40", "-12.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Profit) + " on " + c.Cost);
        const Currency profit = stctest::WriterMoney(c.Profit);
        const Currency cost = stctest::WriterMoney(c.Cost);
        if (std::string(c.Profit) == "922337203685.4775") {
            EXPECT_ANY_THROW((void)stcProfitRate(profit, cost));
            continue;
        }
        EXPECT_EQ(rtl::CurrToStr(stcProfitRate(profit, cost)), c.Rate);
    }
}

TEST_F(TstcReportsProfitsTest, EachGroupHasItsOwnProfitStockAndCostOfSales) {
    const Int64 buy = Bill(stctest::kindBuy, stctest::accSupplier, 1, 3, {{3, "10", 20}, {7, "5", 10}});
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, 5, {{3, "4", 31.25}, {7, "2", 20}});
    const Int64 back = Bill(stctest::kindRetSale, stctest::accCustomer, 1, 6, {{8, "1", 35}});
    const Integer buyLine = FirstLine(buy);
    const Integer saleLine = FirstLine(sale);
    Cost(buy, buyLine, "10", "200", "0");
    Cost(buy, buyLine + 1, "5", "50", "0");
    // A sale line taking stock out counts in the cost of sales; one of a
    // positive quantity does not; a sale return always does.
    Cost(sale, saleLine, "-4", "100", "25");
    Cost(sale, saleLine + 1, "2", "30", "10");
    Cost(back, FirstLine(back), "1", "40", "-5");
    EXPECT_EQ(Joined(Rows<TrepBtmMovementProfits>({"MatName", "Profit", "Stock", "SaleCost", "ProfitRate"})),
              "سكر 25 300 100 25\nZinc sheet 2mm 10 80 0 0\nApricot jam 450g -5 40 40 -12.5\n");
}

TEST_F(TstcReportsProfitsTest, TheMaterialReportShowsEachMovedMaterialWithItsBalances) {
    (void)Bill(stctest::kindBuy, stctest::accSupplier, 1, 3, {{3, "10", 20}, {7, "5", 10}});
    (void)Bill(stctest::kindSale, stctest::accCustomer, -1, 5, {{3, "4", 30}});
    (void)Bill(stctest::kindSale, stctest::accCustomer, -1, 9, {{3, "1", 30}});
    // The period is 4 to 6 March: the purchase is before it, the second sale
    // after it. Material 7 has no movement in it: no row. The design holds
    // no material cell: the material still groups the rows.
    StcPrParams params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(stctest::WriterDay(4));
    params->GetParam("ToDate")->SetAsDateTime(stctest::WriterDay(6));
    std::unique_ptr<TrepMatMovementProfits> report;
    EXPECT_EQ(Joined(Rows<TrepMatMovementProfits>(
                  {"mkSaleQnt", "MatPriorDebit", "MatPriorBalance", "MatAfterDebit", "MatAfterCredit"}, &report, {},
                  params)),
              "-4 10 10 0 1\n");
    ASSERT_GE(report->Movements().FiltersArr.size(), 2u);
    EXPECT_EQ(report->Movements().FiltersArr.back().ID, mvkMunKind);
    EXPECT_EQ(report->Movements().FiltersArr.front().ID, smvMaterial);
    // Only the material cells are offered as filters.
    for (const char* name : {"cmfDate", "AccName", "cmfWarehouse", "cmfBranch"})
        EXPECT_EQ(report->Groups()->FindLayout(name), nullptr) << name;
    EXPECT_NE(report->Groups()->FindLayout("MatName"), nullptr);
}

TEST_F(TstcReportsProfitsTest, TheCombinedReportKeepsAccountGroupsWithoutBillMovement) {
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, 5, {{3, "4", 3}}, true);
    Cost(sale, FirstLine(sale), "-4", "8", "4");
    std::unique_ptr<TrepItmBtmMovements> report;
    const std::string rows =
        Joined(Rows<TrepItmBtmMovements>({"AccName", "mkSale", "mkSaleQnt", "Credit", "Profit", "SaleCost"}, &report));
    // The customer has the bill's lines; the sales account only the
    // voucher's credit, its bill columns 0.
    EXPECT_NE(rows.find("شركة النور للتجارة 12 -4 4 4 8\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("المبيعات -12 0 0 0 0\n"), std::string::npos) << rows;
    // The account's dealer and region have no account-side column: not offered.
    for (const char* name : {"cmfAccDealer", "cmfRegion", "cmfAccOperating", "MatName", "Stock"})
        EXPECT_EQ(report->Groups()->FindLayout(name), nullptr) << name;
    EXPECT_EQ(report->ItmMovements().FiltersArr.back().ID, mvkMunKind);
}

TEST_F(TstcReportsProfitsTest, EveryDealerIsListedOnceWithOrWithoutMovements) {
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccIsDealer\") values (534, 'مندوب المنطقة "
        "الشرقية', true)");
    Run("update \"Accounts\" set \"AccIsDealer\" = true where \"ElmID\" = 533");
    (void)Bill(stctest::kindSale, stctest::accCustomer, -1, 5, {{3, "4", 3}}, true);
    const std::vector<std::string> rows = Rows<TrepDealersMovements>({"cmfDealer", "Debit", "Credit", "mkSale"});
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string("مندوب المنطقة الشرقية 0 0 0")), 1) << Joined(rows);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string("الوسيط 0 0 0")), 1) << Joined(rows);
}
