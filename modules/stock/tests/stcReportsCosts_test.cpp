// The stock costing of the schema (the aggregate vqeCost over the costing
// view) and the cost reports on the bill writer's firm of the test
// PostgreSQL (stcReportsRunFirm.h): purchases and sales saved by the writer
// in two warehouses, compared with the cost rows the bill writer's triggers
// keep, and run headless by users with and without the right to cost prices.
#include "modules/stock/reports/stcReportsCosts.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/accounting/agent/vqaClassesLedger.h"
#include "modules/stock/tests/stcReportsRunFirm.h"

#include "core/model/vqeFilters.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlScope.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::TRunParams;

// The log lines written since line vFrom of the pending log.
std::string StcrcLogFrom(size_t vFrom) {
    std::string text;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    for (size_t i = vFrom; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}
size_t StcrcLogSize() {
    return prmClasses::Log()->PendingLines().size();
}

class TstcReportsCostsTest : public stctest::TstcReportsRunTest {
public:
    void SetUp() override {
        TstcReportsRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The kind rows as the kinds' own save writes them: their kind number and costing flag.
        for (TCustomMunimentItem* item : Session->Muniments())
            Run("update \"Muniments\" set \"MunKind\" = " + std::to_string(item->Kind()) +
                ", \"MunCosting\" = " + std::to_string(item->GetOptions()->GetAsInteger("MnoCosting")) +
                " where \"MunID\" = " + std::to_string(item->ID()));
    }

    // A bill of kind vKind on day vDay of March 2024 in warehouse vWarehouse,
    // one line per (material, quantity, price).
    Int64 BillOn(int vDay, Integer vKind, Integer vWarehouse,
                 const std::vector<std::tuple<Integer, const char*, double>>& vLines) {
        const bool in = vKind == stctest::kindBuy;
        std::unique_ptr<TBilWriter> writer = Writer(vKind, in ? stctest::accSupplier : stctest::accCustomer);
        writer->SetDate(stctest::WriterDay(vDay));
        writer->SetWarehouse(vWarehouse);
        for (const auto& [material, qnt, price] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, "0", in ? 1 : -1);
        return Save(*writer, false);
    }

    // Sugar (3) and rice (6): 10 at 2 and 5 at 3 in, then 7 out at 4, in warehouse 101.
    void BuyAndSell() {
        (void)BillOn(2, stctest::kindBuy, 101, {{3, "10", 2}, {6, "10", 2}});
        (void)BillOn(3, stctest::kindBuy, 101, {{3, "5", 3}, {6, "5", 3}});
        (void)BillOn(6, stctest::kindSale, 101, {{3, "7", 4}, {6, "7", 4}});
    }

    // "<member>=<value>" of vqeCost over the costing view per line of
    // material vMaterial, way vWay, in line order; vMembers as SQL texts.
    std::vector<std::string> Costing(Integer vMaterial, const std::string& vWay, const std::string& vMembers) {
        const std::string sql =
            "select string_agg(" + vMembers +
            ", ' | ' order by \"BtmcDate\", \"BtmcMaster\", \"BtmcNumber\") from (select \"BtmcDate\", "
            "\"BtmcMaster\", \"BtmcNumber\", (vqeCost((\"BtmcMnoCosting\", " +
            vWay +
            ", \"BtmcMnoKind\", \"BtmcDebit\", \"BtmcCredit\", \"BtmcPrice\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '{}')) "
            "over w).* from \"viewBtmCostCTE\" where \"BtmcElement\" = " +
            std::to_string(vMaterial) +
            " window w as (partition by \"BtmcWarehouse\", \"BtmcElement\" order by \"BtmcDate\", \"BtmcMaster\", "
            "\"BtmcNumber\")) c";
        std::vector<std::string> lines;
        const std::string text = Sql(sql);
        size_t from = 0;
        for (size_t at; (at = text.find(" | ", from)) != std::string::npos; from = at + 3)
            lines.push_back(text.substr(from, at - from));
        lines.push_back(text.substr(from));
        return lines;
    }

    static std::vector<std::string> Column(const kvtest::TReportDump& vDump, const std::vector<std::string>& vCells) {
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            std::string text;
            for (size_t i = 0; i < vCells.size(); ++i)
                text += (i == 0 ? "" : ",") + row->Cell(vCells[i]);
            rows.push_back(text);
        }
        return rows;
    }
};

TEST_F(TstcReportsCostsTest, TheAggregateCostsByAverageFirstInAndLastIn) {
    BuyAndSell();
    const std::string members = "trim_scale(\"CostPrice\") || '/' || trim_scale(\"Stock\") || '/' || "
                                "trim_scale(\"SumStock\") || '/' || coalesce(\"Stack\", '-')";
    EXPECT_EQ(Costing(3, "0", members),
              (std::vector<std::string>{"2/20/20/-", "2.3333/15/35/-", "2.3333/-16.3333/18.6667/-"}));
    EXPECT_EQ(Costing(3, "1", members),
              (std::vector<std::string>{"2/20/20/{10,2}", "2.3333/15/35/{5,3,10,2}", "2.625/-14/21/{5,3,3,2}"}));
    EXPECT_EQ(Costing(3, "2", members),
              (std::vector<std::string>{"2/20/20/{10,2}", "2.3333/15/35/{10,2,5,3}", "2/-19/16/{8,2}"}));
    // The sale's profit: 7 sold at 4 less what they cost.
    EXPECT_EQ(Costing(3, "1", "trim_scale(\"Profit\")::text").back(), "14");
    EXPECT_EQ(Costing(3, "2", "trim_scale(\"Profit\")::text").back(), "9");
}

TEST_F(TstcReportsCostsTest, UnderEachMaterialsOwnWayItGivesTheStoredCostRows) {
    BuyAndSell();
    (void)BillOn(7, stctest::kindBuy, 102, {{3, "3", 2.75}, {6, "4", 1.1}});
    (void)BillOn(8, stctest::kindSale, 102, {{3, "2", 5}, {6, "6", 5}});
    const std::string stored =
        "select string_agg(concat_ws('/', trim_scale(\"BmcSumDebit\"), trim_scale(\"BmcSumCredit\"), "
        "round(\"BmcCost\"::numeric, 4), round(\"BmcStock\"::numeric, 4), round(\"BmcSumStock\"::numeric, 4), "
        "round(\"BmcProfit\"::numeric, 4), round(\"BmcSumProfit\"::numeric, 4), coalesce(\"BmcStack\", '-')), ' | ' "
        "order by \"BmcWarehouse\", \"BmcDate\", \"BmcMaster\", \"BmcNumber\") from \"BtmCosts\" where \"BmcElement\" "
        "= ";
    const std::string computed =
        "select string_agg(concat_ws('/', trim_scale(\"SumDebit\"), trim_scale(\"SumCredit\"), round(\"CostPrice\", "
        "4), "
        "round(\"Stock\", 4), round(\"SumStock\", 4), round(\"Profit\", 4), round(\"SumProfit\", 4), "
        "coalesce(\"Stack\", '-')), ' | ' order by \"BtmcWarehouse\", \"BtmcDate\", \"BtmcMaster\", \"BtmcNumber\") "
        "from (select \"BtmcWarehouse\", \"BtmcDate\", \"BtmcMaster\", \"BtmcNumber\", (vqeCost((\"BtmcMnoCosting\", "
        "\"BtmcElmCostWay\", \"BtmcMnoKind\", \"BtmcDebit\", \"BtmcCredit\", \"BtmcPrice\", 0, 0, 0, 0, 0, 0, 0, 0, "
        "0, 0, '{}')) over (partition by \"BtmcWarehouse\", \"BtmcElement\" order by \"BtmcDate\", \"BtmcMaster\", "
        "\"BtmcNumber\")).* from \"viewBtmCostCTE\" where \"BtmcElement\" = ";
    for (const char* material : {"3", "6"}) {
        SCOPED_TRACE(material);
        const std::string rows = Sql(stored + material);
        ASSERT_NE(rows, "");
        EXPECT_EQ(Sql(computed + material + ") c"), rows);
    }
}

TEST_F(TstcReportsCostsTest, TheCostLinesRunPerMaterialAndWarehouseOrAcrossThem) {
    (void)BillOn(2, stctest::kindBuy, 101, {{3, "10", 2}});
    (void)BillOn(3, stctest::kindBuy, 102, {{3, "5", 3}});
    (void)BillOn(6, stctest::kindSale, 101, {{3, "7", 4}});
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::vector<std::string> Rows; // Stock, CostPrice, MatBalance per line
    } const cases[] = {
        {"FIFO per warehouse", {{"CostID", "1"}}, {"20,2,10", "15,3,5", "-14,2,3"}},
        {"LIFO per warehouse: warehouse 101 has only its own layer",
         {{"CostID", "2"}},
         {"20,2,10", "15,3,5", "-14,2,3"}},
        {"LIFO across the warehouses",
         {{"CostID", "2"}, {"BypassWarehouseCosting", "True"}},
         {"20,2,10", "15,2.3333,15", "-19,2,8"}},
        {"average across the warehouses",
         {{"BypassWarehouseCosting", "True"}},
         {"20,2,10", "15,2.3333,15", "-16.3333,2.3333,8"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump =
            RunReport<TrepCostBilItems>(Bag(c.Params), {{"Detail", {"Stock", "CostPrice", "MatBalance"}}});
        EXPECT_EQ(Column(dump, {"Stock", "CostPrice", "MatBalance"}), c.Rows);
    }
}

TEST_F(TstcReportsCostsTest, AFilterListsFewerLinesButTheirCostsCountEveryEarlierLine) {
    BuyAndSell();
    TRunParams params = Bag({{"CostID", "1"}, {"Material", "3"}});
    params->GetParam("FromDate")->SetAsDateTime(stctest::WriterDay(5));
    std::unique_ptr<TrepCostBilItems> report;
    const kvtest::TReportDump dump =
        RunReport<TrepCostBilItems>(params, {{"Detail", {"Stock", "SumStock", "Stack", "MatBalance"}}}, &report);
    EXPECT_EQ(Column(dump, {"Stock", "SumStock", "Stack", "MatBalance"}),
              (std::vector<std::string>{"-14,21,{5,3,3,2},8"}));
    // The restrictions whose joins and columns the listed lines need run without an error.
    Run("update \"BilItems\" set \"BtmIsAuto\" = true where \"BtmElement\" = 6 and \"BtmCredit\" > 0");
    for (const auto& extra : std::vector<std::pair<std::string, std::string>>{
             {"IgnoreAuto", "True"}, {"MatGroup", "9"}, {"AccGroup", "9"}}) {
        SCOPED_TRACE(extra.first);
        TRunParams bag = Bag({{"CostID", "1"}, {extra.first, extra.second}});
        EXPECT_NO_THROW((void)RunReport<TrepCostBilItems>(bag, {{"Detail", {"Stock", "MatCode"}}}));
    }
    const kvtest::TReportDump automatic =
        RunReport<TrepCostBilItems>(Bag({{"CostID", "1"}, {"IgnoreAuto", "True"}}), {{"Detail", {"Stock"}}});
    EXPECT_EQ(automatic.Of({"Detail"}).size(), 5u) << "the automatic sale of rice is not listed";
}

TEST_F(TstcReportsCostsTest, WithoutTheRightCostFiguresReadZeroAndQuantitiesStay) {
    BuyAndSell();
    Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
        "values ('clerk', 'clerk', false, '" +
        vqeSessions::HashPassword("pw") + "', '[]')");
    const std::vector<std::string> cells = {"BtmPrice", "Stock", "CostPrice", "SumStock", "Stack", "MatBalance"};
    const TRunParams params = Bag({{"CostID", "1"}, {"Material", "6"}});
    const std::vector<std::string> all = Column(RunReport<TrepCostBilItems>(params, {{"Detail", cells}}), cells);
    EXPECT_EQ(all, (std::vector<std::string>{"2,20,2,20,{10,2},10", "3,15,2.3333,35,{5,3,10,2},15",
                                             "4,-14,2.625,21,{5,3,3,2},8"}));
    Classes.reset();
    prmEngines::Core()->Sessions()->Clear();
    std::shared_ptr<IMiscParams> login = vqetest::AdministratorParams(Firm);
    login->GetParam("UserName")->SetAsString("clerk");
    login->GetParam("Password")->SetAsString("pw");
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(Session->Connect(login));
    const std::vector<std::string> masked = Column(RunReport<TrepCostBilItems>(params, {{"Detail", cells}}), cells);
    EXPECT_EQ(masked, (std::vector<std::string>{"0,0,0,0,,10", "0,0,0,0,,15", "4,0,0,0,,8"}));
}

TEST_F(TstcReportsCostsTest, TheSerialsMatchTheirTextLiterally) {
    const Int64 bill = BillOn(2, stctest::kindBuy, 101, {{4, "3", 900}});
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\", \"BtsSerialID\") "
        "select \"BtmMaster\", \"BtmNumber\", s.i, s.t, 7000000000 + s.i from \"BilItems\", (values (0, 'SN-a''%_1'), "
        "(1, 'SN-ab%_2'), (2, 'SN-a''x_3')) s(i, t) where \"BtmMaster\" = " +
        std::to_string(bill));
    const auto serials = [&](const std::string& vSerial) {
        return Column(RunReport<TrepSerials>(Bag({{"Serial", vSerial}}), {{"Detail", {"BtsSerial", "BtsSerialID"}}}),
                      {"BtsSerial", "BtsSerialID"});
    };
    EXPECT_EQ(serials(""),
              (std::vector<std::string>{"SN-a'%_1,7000000000", "SN-ab%_2,7000000001", "SN-a'x_3,7000000002"}));
    EXPECT_EQ(serials("a'%_"), (std::vector<std::string>{"SN-a'%_1,7000000000"}));
    EXPECT_EQ(serials("%_"), (std::vector<std::string>{"SN-a'%_1,7000000000", "SN-ab%_2,7000000001"}));
}

TEST_F(TstcReportsCostsTest, TheCostCompareShowsTheThreeWaysAsOfTheLastListedLine) {
    BuyAndSell();
    (void)BillOn(9, stctest::kindBuy, 102, {{3, "1", 7}});
    const std::vector<std::string> cells = {"BtmWarehouse", "MatWACost",    "MatFIFOCost", "MatLIFOCost",
                                            "MatFIFOStack", "MatLIFOStack", "MatCost",     "MatStockValue"};
    const auto compare = [&](std::vector<std::pair<std::string, std::string>> vParams, int vToDay = 0) {
        vParams.push_back({"ShowDebit", "True"});
        vParams.push_back({"ShowZero", "True"});
        TRunParams params = Bag(vParams);
        if (vToDay != 0) params->GetParam("ToDate")->SetAsDateTime(stctest::WriterDay(vToDay));
        std::vector<std::string> rows;
        const kvtest::TReportDump dump = RunReport<TrepMatCostCompare>(params, {{"Detail", cells}});
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text = row->Data("Serial");
            for (const std::string& cell : cells)
                text += "," + row->Cell(cell);
            rows.push_back(text);
        }
        return rows;
    };
    EXPECT_EQ(compare({}), (std::vector<std::string>{
                               "3,المستودع الرئيسي,2.3333,2.625,2,{5,3,3,2},{8,2},2.3333,18.6667",
                               "6,المستودع الرئيسي,2.3333,2.625,2,{5,3,3,2},{8,2},2.625,21",
                               "3,مستودع الفرع,7,7,7,{1,7},{1,7},7,7",
                           }));
    // Across the warehouses: one row per material and no warehouse.
    EXPECT_EQ(compare({{"BypassWarehouseCosting", "True"}}),
              (std::vector<std::string>{"3,,2.8519,3.1111,2.5556,{1,7,5,3,3,2},{8,2,1,7},2.8519,25.6667",
                                        "6,,2.3333,2.625,2,{5,3,3,2},{8,2},2.625,21"}));
    // The lines up to day 5: the costs as of the second purchase, in
    // warehouse 101 only (102's line is later), either way.
    const std::vector<std::string> early = {
        "3,المستودع الرئيسي,2.3333,2.3333,2.3333,{5,3,10,2},{10,2,5,3},2.3333,35",
        "6,المستودع الرئيسي,2.3333,2.3333,2.3333,{5,3,10,2},{10,2,5,3},2.3333,35",
    };
    EXPECT_EQ(compare({}, 5), early);
    EXPECT_EQ(compare({{"BypassWarehouseCosting", "True"}}, 5),
              (std::vector<std::string>{"3,,2.3333,2.3333,2.3333,{5,3,10,2},{10,2,5,3},2.3333,35",
                                        "6,,2.3333,2.3333,2.3333,{5,3,10,2},{10,2,5,3},2.3333,35"}));
    // A material costed last in first out shows that way in its own cells.
    Run("update \"Materials\" set \"MatCostWay\" = 2 where \"ElmID\" = 3");
    const kvtest::TReportDump dump = RunReport<TrepMatCostCompare>(
        Bag({{"Material", "3"}, {"ShowDebit", "True"}, {"ShowZero", "True"}}), {{"Detail", cells}});
    ASSERT_EQ(dump.Of({"Detail"}).size(), 2u);
    EXPECT_EQ(dump.Of({"Detail"})[0]->Cell("MatCost"), "2");
    EXPECT_EQ(dump.Of({"Detail"})[0]->Cell("MatStockValue"), "16");
}

TEST_F(TstcReportsCostsTest, TheCostBalancesValueTheStockAndReadTheLastPurchase) {
    BuyAndSell();
    {
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindBuy, stctest::accSupplier);
        writer->SetDate(stctest::WriterDay(9));
        (void)Line(*writer, 4, 5, "2", 120, "0", 1, 12);
        (void)Save(*writer, false);
    }
    {
        // Three hours of maintenance sold at 50: a service, with no cost.
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        writer->SetDate(stctest::WriterDay(10));
        (void)Line(*writer, 60, 0, "3", 50, "0", -1);
        (void)Save(*writer, false);
    }
    const std::vector<std::string> cells = {"MatBalance", "MatCost",    "MatStockValue", "MatSumStockValue",
                                            "MatProfit",  "MatLastBuy", "MatLastBuyCur"};
    const auto balances = [&](const std::vector<std::pair<std::string, std::string>>& vParams) {
        std::vector<std::string> rows;
        const kvtest::TReportDump dump = RunReport<TrepMatCostBalances>(Bag(vParams), {{"Detail", cells}});
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text = row->Data("Serial");
            for (const std::string& cell : cells)
                text += "," + row->Cell(cell);
            rows.push_back(text);
        }
        return rows;
    };
    const std::vector<std::pair<std::string, std::string>> flags = {
        {"ShowEmpty", "True"},     {"ShowDebit", "True"},    {"ShowZero", "True"}, {"ShowCredit", "True"},
        {"ShowMaterials", "True"}, {"ShowServices", "True"}, {"MatSortID", "2"}};
    const size_t log = StcrcLogSize();
    // By name: rice, the fridge (bought in dozens), sugar, then the service.
    const std::vector<std::string> goods = {
        "6,8,2.625,21,21,14,3,ريال",
        "4,24,10,240,240,0,10,ريال",
        "3,8,2.3333,18.6664,18.6667,11.6667,3,ريال",
    };
    // The service's sale is all profit in its cost row; it has no cost and no purchase.
    const std::string service = "60,-3,0,0,0,150,0,";
    std::vector<std::string> all = goods;
    all.push_back(service);
    EXPECT_EQ(balances(flags), all);
    EXPECT_EQ(StcrcLogFrom(log).find("need cost compute"), std::string::npos);
    const auto with = [&](const std::string& vFlag, const std::string& vValue) {
        auto changed = flags;
        for (auto& [name, value] : changed)
            if (name == vFlag) value = vValue;
        return changed;
    };
    EXPECT_EQ(balances(with("ShowMaterials", "False")), std::vector<std::string>{service}) << "services only";
    EXPECT_EQ(balances(with("ShowServices", "False")), goods) << "goods only";
    EXPECT_EQ(balances({{"ShowEmpty", "True"},
                        {"ShowDebit", "True"},
                        {"ShowCredit", "True"},
                        {"ShowMaterials", "True"},
                        {"MatSortID", "2"}}),
              goods)
        << "the services are left out by default";
    // Cost rows that disagree with the balance are logged and still shown.
    Run("update \"BtmCosts\" set \"BmcDebit\" = \"BmcDebit\" + 1 where \"BmcElement\" = 3 and \"BmcDebit\" > 0");
    const size_t before = StcrcLogSize();
    EXPECT_EQ(balances(flags).size(), 4u);
    EXPECT_NE(StcrcLogFrom(before).find("Element 3 need cost compute"), std::string::npos);
}

// Costs are exact decimals of four places from the bill writer's lines
// through the stored cost rows to the cost balances: a cost of four
// decimals; a line at the top of what a bill line holds (its money columns
// keep 14 digits before the point); and three purchases of 18 digits, one
// of them sold again at a unit price one higher, whose running values pass
// what a binary double holds and stay within the money range the cost rows
// keep.
TEST_F(TstcReportsCostsTest, CostsOfFourDecimalsAndAtTheMoneyRangesTopSurviveToTheCostBalances) {
    const char* const v = "98765431201523.4568"; // 12345.6789 x 8000000000.1234
    const struct {
        const char* Name;
        Integer Material;
        const char* Qnt;
        double Price;
        int Bought;       // purchases on days 2, 3, ...
        double SalePrice; // one purchase's quantity sold on day 6 (0: none)
        std::string Rows;     // stored per line: price, value in, value out, unit cost, value, running value, profit
        std::string Balances; // balance, cost, stock value, running value, profit
    } cases[] = {
        {"four decimals", 3, "3", 1234.5678, 1, 0,
         "1234.5678|3703.7034|0.0000|1234.5678|3703.7034|3703.7034|0.0000", "3,1234.5678,3703.7034,3703.7034,0"},
        {"a line's top", 4, "99999999999999.9999", 1, 1, 0,
         "1.0000|99999999999999.9999|0.0000|1.0000|99999999999999.9999|99999999999999.9999|0.0000",
         "99999999999999.9999,1,99999999999999.9999,99999999999999.9999,0"},
        {"past a double's digits", 6, "12345.6789", 8000000000.1234, 3, 8000000001.1234,
         std::string("8000000000.1234|") + v + "|0.0000|8000000000.1234|" + v + "|" + v +
             "|0.0000 ; 8000000000.1234|" + v + "|0.0000|8000000000.1234|" + v +
             "|197530862403046.9136|0.0000 ; 8000000000.1234|" + v + "|0.0000|8000000000.1234|" + v +
             "|296296293604570.3704|0.0000 ; 8000000000.1234|0.0000|" + v + "|8000000000.1234|-" + v +
             "|197530862403046.9136|12345.6789",
         "24691.3578,8000000000.1234,197530862403046.9136,197530862403046.9136,12345.6789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int day = 2; day < 2 + c.Bought; ++day)
            (void)BillOn(day, stctest::kindBuy, 101, {{c.Material, c.Qnt, c.Price}});
        if (c.SalePrice != 0) (void)BillOn(6, stctest::kindSale, 101, {{c.Material, c.Qnt, c.SalePrice}});
        EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"BmcPrice\", \"BmcTotalDebit\", \"BmcTotalCredit\", "
                      "\"BmcCost\", \"BmcStock\", \"BmcSumStock\", \"BmcProfit\"), ' ; ' order by \"BmcDate\") from "
                      "\"BtmCosts\" where \"BmcElement\" = " +
                      std::to_string(c.Material)),
                  c.Rows);
    }
    const std::vector<std::string> cells = {"MatBalance", "MatCost", "MatStockValue", "MatSumStockValue", "MatProfit"};
    const kvtest::TReportDump dump = RunReport<TrepMatCostBalances>(
        Bag({{"ShowEmpty", "True"}, {"ShowDebit", "True"}, {"ShowZero", "True"}, {"ShowCredit", "True"},
             {"ShowMaterials", "True"}}),
        {{"Detail", cells}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string shown = "not listed";
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Data("Serial") == std::to_string(c.Material)) {
                shown = row->Cell(cells.front());
                for (size_t i = 1; i < cells.size(); ++i)
                    shown += "," + row->Cell(cells[i]);
            }
        EXPECT_EQ(shown, c.Balances);
    }
}

// The costs are read as of the last day of the report's filter items and
// over the warehouses they name, or those of the branches they name.
TEST_F(TstcReportsCostsTest, TheCostBalancesReadTheCostsOnTheFiltersLastDayInTheirWarehouses) {
    BuyAndSell();
    // One sugar at 7 in the warehouse of the second branch.
    Run("update \"Warehouses\" set \"WhrBranch\" = 72 where \"ElmID\" = 102");
    (void)BillOn(9, stctest::kindBuy, 102, {{3, "1", 7}});
    Run("update \"BilItems\" set \"BtmBranch\" = 72 where \"BtmWarehouse\" = 102");
    // Filter items: the kind's class and its value.
    const auto filters = [](const std::vector<std::pair<const char*, std::string>>& vItems) {
        TvqlFilterDataList list;
        for (const auto& [kind, value] : vItems) {
            std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(kind);
            if (filter == nullptr) throw std::runtime_error(std::string("no filter kind ") + kind);
            if (filter->Name() == "ToDate")
                filter->SetText(value);
            else
                filter->SetDataString(value);
            list.Add(std::move(filter));
        }
        return list.GetAsString();
    };
    {
        TvqlFilterDataList list;
        list.SetAsString(filters({{"TSQLToDateFilter", "04-03-2024"}}));
        ASSERT_EQ(list.Count(), 1);
        ASSERT_EQ(list.Items(0)->AsDateTime().Value, stctest::WriterDay(4).Value);
    }
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, std::string>> Filters;
        const char* Sugar; // balance, cost, stock value
    } const cases[] = {
        {"no filter items: the report's day, every warehouse", {}, "9,2.8519,25.6671"},
        {"a filter day before the report's", {{"TSQLToDateFilter", "04-03-2024"}}, "15,2.3333,34.9995"},
        {"a warehouse", {{"TstcWarehouseFilter", "101"}}, "8,2.3333,18.6664"},
        {"a branch: its warehouses", {{"TvqaBranchFilter", "72"}}, "1,7,7"},
        {"a branch and a day", {{"TvqaBranchFilter", "72"}, {"TSQLToDateFilter", "08-03-2024"}}, "0,0,0"},
    };
    const std::vector<std::string> cells = {"MatBalance", "MatCost", "MatStockValue"};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRunParams params =
            Bag({{"Material", "3"}, {"ShowMaterials", "True"}, {"ShowEmpty", "True"}, {"ShowDebit", "True"}});
        params->GetParam("ToDate")->SetAsDateTime(stctest::WriterDay(20));
        if (!c.Filters.empty()) params->GetParam("Filters")->SetAsString(filters(c.Filters));
        const size_t log = StcrcLogSize();
        const kvtest::TReportDump dump = RunReport<TrepMatCostBalances>(params, {{"Detail", cells}});
        EXPECT_EQ(Column(dump, cells), std::vector<std::string>{c.Sugar});
        EXPECT_EQ(StcrcLogFrom(log).find("need cost compute"), std::string::npos);
        // Without a material or a day of its own the report reads every
        // material's cost rows in one pass; sugar's costs are the same.
        TRunParams all = Bag({{"ShowMaterials", "True"}, {"ShowEmpty", "True"}, {"ShowDebit", "True"}});
        if (!c.Filters.empty()) all->GetParam("Filters")->SetAsString(filters(c.Filters));
        const kvtest::TReportDump every = RunReport<TrepMatCostBalances>(all, {{"Detail", cells}});
        std::vector<std::string> sugar;
        for (const kvtest::TReportDumpRow* row : every.Of({"Detail"}))
            if (row->Data("Serial") == "3")
                sugar.push_back(row->Cell("MatBalance") + "," + row->Cell("MatCost") + "," + row->Cell("MatStockValue"));
        EXPECT_EQ(sugar, std::vector<std::string>{c.Sugar}) << "every material";
    }
}

// Each cost report reads its statements at once, on further connections
// beside the session's, in the session's snapshot: a purchase deleted and
// committed elsewhere once the snapshot is taken is still in every figure
// (quantities, cost rows, last prices), and gone from the next run. Inside
// an open transaction of the session the statements run one after the
// other on its connection, with the same figures.
TEST_F(TstcReportsCostsTest, TheCostReportsReadOneSnapshotWhileABillIsCommitted) {
    BuyAndSell();
    Int64 late = BillOn(9, stctest::kindBuy, 101, {{3, "1", 7}});
    const rtl::TScopeExit restore([]() noexcept { vqaClasses::TAccSharedSnapshot::OnExported = nullptr; });
    const std::vector<std::pair<std::string, std::string>> flags = {
        {"ShowDebit", "True"}, {"ShowZero", "True"}, {"ShowMaterials", "True"}};
    const std::vector<std::string> balanceCells = {"MatBalance", "MatCost", "MatStockValue", "MatSumStockValue",
                                                   "MatProfit", "MatLastBuy"};
    const std::vector<std::string> compareCells = {"MatBalance", "MatWACost", "MatFIFOCost", "MatLIFOCost",
                                                   "MatFIFOStack", "MatTotalDebit"};
    struct TCase {
        const char* Name;
        std::function<std::vector<std::string>()> Rows;
        std::vector<std::string> Before; // rice (6) and sugar (3) in the report's order
        std::vector<std::string> After;  // once the late purchase is gone
    } const cases[] = {
        {"the cost balances",
         [&] { return Column(RunReport<TrepMatCostBalances>(Bag(flags), {{"Detail", balanceCells}}), balanceCells); },
         {"8,2.625,21,21,14,3", "9,2.8519,25.6671,25.6667,11.6667,7"},
         {"8,2.625,21,21,14,3", "8,2.3333,18.6664,18.6667,11.6667,3"}},
        {"the cost compare",
         [&] { return Column(RunReport<TrepMatCostCompare>(Bag(flags), {{"Detail", compareCells}}), compareCells); },
         {"9,2.8519,3.1111,2.5556,{1,7,5,3,3,2},42", "8,2.3333,2.625,2,{5,3,3,2},35"},
         {"8,2.3333,2.625,2,{5,3,3,2},35", "8,2.3333,2.625,2,{5,3,3,2},35"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(c.Rows(), c.Before);
        // Inside the session's open transaction: no snapshot of its own.
        int exports = 0;
        vqaClasses::TAccSharedSnapshot::OnExported = [&exports]() { ++exports; };
        Transaction().Start();
        EXPECT_EQ(c.Rows(), c.Before);
        Transaction().Rollback();
        EXPECT_EQ(exports, 0);
        // The late purchase deleted on a connection of its own once the
        // snapshot is taken, before the further connections join it.
        vqaClasses::TAccSharedSnapshot::OnExported = [&]() {
            if (exports++ > 0) return;
            Run("delete from \"BilItems\" where \"BtmMaster\" = " + std::to_string(late));
            Run("delete from \"Bills\" where \"BilID\" = " + std::to_string(late));
        };
        const size_t log = StcrcLogSize();
        EXPECT_EQ(c.Rows(), c.Before);
        EXPECT_EQ(exports, 1);
        EXPECT_EQ(Sql("select count(*) from \"BilItems\" where \"BtmMaster\" = " + std::to_string(late)), "0");
        const std::string logged = StcrcLogFrom(log);
        EXPECT_EQ(logged.find("need cost compute"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("The cost report runs"), std::string::npos) << logged;
        vqaClasses::TAccSharedSnapshot::OnExported = nullptr;
        EXPECT_EQ(c.Rows(), c.After);
        // The purchase again, for the next case.
        late = BillOn(9, stctest::kindBuy, 101, {{3, "1", 7}});
    }
}

} // namespace
