// Costs and cost stacks: consuming and splitting a stack in memory, reading
// stack and id-set texts; on a firm database of the test PostgreSQL, the cost
// rows the schema keeps from the bill lines (weighted average, FIFO oldest
// out, LIFO newest out, a day's bills in id order) and the agent's look-ups
// over them.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesLines.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesRoot.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

Currency CostsMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

TStackElement CostsStack(const char* vText) {
    return TStackElement::Create(7, std::string_view(vText));
}

} // namespace

TEST(stcClassesCosts, GetCostTakesTheTopLayersFirstAndKeepsWhatIsLeft) {
    struct TCostsCostCase {
        const char* Stack;
        const char* Qnt;
        const char* Cost;
        const char* Left;
    };
    const TCostsCostCase cases[] = {
        {"{10,2,5,3}", "7", "19", "{8,2}"},
        {"{10,2,5,3}", "-7", "19", "{8,2}"},
        // Exactly the top layer: it goes.
        {"{10,2,5,3}", "5", "15", "{10,2}"},
        {"{10,2,5,3}", "15", "35", "{}"},
        // Beyond the layers, the rest at the last layer's cost: 15 + 20 + 5 x 2.
        {"{10,2,5,3}", "20", "45", "{}"},
        {"{}", "4", "0", "{}"},
        {"", "4", "0", "{}"},
        // 0.3333 x 3, then 10 x 2.5 less 9.8333 x 2.5 (24.58325 rounds away
        // from zero, as the database's round() does): 0.9999 + 0.4167.
        {"{10,2.5,0.3333,3}", "0.5", "1.4166", "{9.8333,2.5}"},
        // A unit cost as the database keeps it, to 20 decimals: three for 10.00
        // cost 10.00 taken whole, 3.3333 and then 6.6667 taken in parts.
        {"{3,3.33333333333333333333}", "3", "10", "{}"},
        {"{3,3.33333333333333333333}", "1", "3.3333", "{2,3.33333333333333333333}"},
        {"{2,3.33333333333333333333}", "2", "6.6667", "{}"},
        {"{1,0.33333333333333333333}", "4", "1.3333", "{}"},
        {"{10,2,5,3}", "0", "0", "{10,2,5,3}"},
    };
    for (const TCostsCostCase& c : cases) {
        SCOPED_TRACE(std::string(c.Stack) + " take " + c.Qnt);
        TStackElement item = CostsStack(c.Stack);
        EXPECT_EQ(rtl::CurrToStr(item.GetCost(CostsMoney(c.Qnt))), c.Cost);
        EXPECT_EQ(item.Text(), c.Left);
    }
}

TEST(stcClassesCosts, GetCostChargesASecondLineFromWhatTheFirstLeft) {
    TStackElementsArr items{CostsStack("{10,2,5,3}"), TStackElement::Create(9, std::string_view("{4,1}"))};
    TStackElement* found = stcClasses::Find(items, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetCost(Currency(7)), Currency(19));
    EXPECT_EQ(stcClasses::Find(items, 7)->GetCost(Currency(5)), Currency(10));
    EXPECT_EQ(items[0].Text(), "{3,2}");
    EXPECT_EQ(items[1].Text(), "{4,1}");
    EXPECT_TRUE(stcClasses::Exists(items, 9));
    EXPECT_FALSE(stcClasses::Exists(items, 8));
    EXPECT_EQ(stcClasses::Find(items, 8), nullptr);
}

TEST(stcClassesCosts, GetQntSplitsAnOutgoingQuantityByLayers) {
    TStackElement item = CostsStack("{10,2,5,3}");
    double remain = -12;
    EXPECT_DOUBLE_EQ(item.GetQnt(remain), -5);
    EXPECT_DOUBLE_EQ(remain, -7);
    EXPECT_EQ(item.Text(), "{10,2}");
    EXPECT_DOUBLE_EQ(item.GetQnt(remain), -7);
    EXPECT_DOUBLE_EQ(remain, 0);
    EXPECT_EQ(item.Text(), "{10,2}");
    EXPECT_DOUBLE_EQ(item.GetQnt(remain), 0);

    double incoming = 4;
    EXPECT_DOUBLE_EQ(item.GetQnt(incoming), 0);
    EXPECT_DOUBLE_EQ(incoming, 4);
    TStackElement empty = CostsStack("{}");
    double rest = -3;
    EXPECT_DOUBLE_EQ(empty.GetQnt(rest), 0);
    EXPECT_DOUBLE_EQ(rest, -3);
}

TEST(stcClassesCosts, StackTextsReadWithOrWithoutBraces) {
    struct TCostsTextCase {
        const char* Text;
        const char* Read;
    };
    const TCostsTextCase cases[] = {
        {"{10,2,5,3}", "{10,2,5,3}"}, {"10,2,5,3", "{10,2,5,3}"}, {"{}", "{}"}, {"", "{}"},
        {"{1.5, x ,2}", "{1.5,0,2}"}, {"{-3,2.25}", "{-3,2.25}"},
    };
    for (const TCostsTextCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(CostsStack(c.Text).Text(), c.Read);
    }
}

TEST(stcClassesCosts, IdSetsReadAsIntegersOrRefuse) {
    EXPECT_EQ(stcClasses::ReadIdSet("{3,8,12}"), (std::vector<Int64>{3, 8, 12}));
    EXPECT_EQ(stcClasses::ReadIdSet(" 3, 8 "), (std::vector<Int64>{3, 8}));
    EXPECT_EQ(stcClasses::ReadIdSet("{-1}"), (std::vector<Int64>{-1}));
    EXPECT_EQ(stcClasses::ReadIdSet("{9007199254740993}"), (std::vector<Int64>{9007199254740993LL}));
    EXPECT_TRUE(stcClasses::ReadIdSet("").empty());
    EXPECT_TRUE(stcClasses::ReadIdSet("{}").empty());
    for (const char* bad : {"{1,2') or true --}", "{1,,2}", "{1", "{1;2}", "{0x10}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(stcClasses::ReadIdSet(bad), EprmException);
    }
    EXPECT_EQ(stcClasses::IdSetOf(0), "");
    EXPECT_EQ(stcClasses::IdSetOf(42), "{42}");
}

// --- pricing bill lines at cost

namespace {

// A line of material vElement: vQnt in base units (negative: out) at vPrice.
TBtmBand CostsBand(Integer vElement, const char* vQnt, double vPrice = 0, const char* vFactor = "0") {
    TBtmBand band = TBtmBand::Create(vElement);
    band.Qnt = CostsMoney(vQnt);
    band.UntSize = 1;
    band.Price = vPrice;
    band.Factor = CostsMoney(vFactor);
    if (band.Qnt > Currency())
        band.Debit = band.Qnt;
    else
        band.Credit = -band.Qnt;
    return band;
}

} // namespace

TEST(stcClassesCosts, ProducedLinesShareTheConsumedCostByWorkFactor) {
    struct TCostsProdCase {
        const char* Qnt1;
        const char* Factor1;
        const char* Qnt2;
        const char* Factor2;
        const char* Total1;
        const char* Total2;
    };
    const TCostsProdCase cases[] = {
        {"10", "1", "20", "2", "100", "200"},
        {"10", "1", "10", "2", "100", "200"},
        // Without factors each line weighs its quantity.
        {"4", "0", "6", "0", "120", "180"},
    };
    for (const TCostsProdCase& c : cases) {
        SCOPED_TRACE(std::string(c.Qnt1) + " / " + c.Qnt2);
        TBtmBandList bands;
        (void)bands.Add(CostsBand(3, "-30", 10));
        TBtmBand produced = CostsBand(8, c.Qnt1, 99, c.Factor1);
        produced.Discount = 5;
        produced.DiscountRate = 2;
        (void)bands.Add(produced);
        (void)bands.Add(CostsBand(9, c.Qnt2, 0, c.Factor2));
        stcClasses::ProdLoComplete(bands);
        EXPECT_EQ(rtl::CurrToStr(bands.Items(1)->CurTotal()), c.Total1);
        EXPECT_EQ(rtl::CurrToStr(bands.Items(2)->CurTotal()), c.Total2);
        EXPECT_DOUBLE_EQ(bands.Items(1)->Discount, 0);
        EXPECT_DOUBLE_EQ(bands.Items(1)->DiscountRate, 0);
        EXPECT_EQ(rtl::CurrToStr(bands.Items(0)->CurTotal()), "-300");
    }
    // No consumed cost: nothing changes.
    TBtmBandList bands;
    (void)bands.Add(CostsBand(8, "10", 7, "1"));
    stcClasses::ProdLoComplete(bands);
    EXPECT_DOUBLE_EQ(bands.Items(0)->Price, 7);
}

TEST(stcClassesCosts, AProductionBillCostsItsProducedUnitsFromWhatItConsumed) {
    // Material 3 at average 6, material 4 FIFO with its layers: 120 + 170 = 290 for 30 produced units.
    std::vector<double> costs(10, 0.0);
    costs[3] = 6;
    TStackElementsArr stacks{TStackElement::Create(4, std::string_view("{100,6,10,5}"))};
    TBtmBandList bands;
    (void)bands.Add(CostsBand(3, "-20", 1));
    (void)bands.Add(CostsBand(4, "-30"));
    (void)bands.Add(CostsBand(8, "10"));
    (void)bands.Add(CostsBand(9, "20"));
    stcClasses::LoadCostPrice(bands, stacks, costs, 0, false);
    EXPECT_EQ(rtl::CurrToStr(bands.Items(0)->CurTotal()), "-120");
    // 10 x 5 + 20 x 6 off the stack, which keeps the rest.
    EXPECT_EQ(rtl::CurrToStr(bands.Items(1)->CurTotal()), "-170");
    EXPECT_EQ(stacks[0].Text(), "{80,6}");
    EXPECT_EQ(rtl::CurrToStr(bands.Items(2)->CurTotal()), "96.6667");
    EXPECT_EQ(rtl::CurrToStr(bands.Items(3)->CurTotal()), "193.3333");

    // Produced lines that carry a price keep it.
    TBtmBandList priced;
    (void)priced.Add(CostsBand(3, "-30"));
    (void)priced.Add(CostsBand(8, "10", 4));
    stcClasses::LoadCostPrice(priced, stacks, costs, 1, false);
    EXPECT_EQ(rtl::CurrToStr(priced.Items(0)->CurTotal()), "-180");
    EXPECT_DOUBLE_EQ(priced.Items(1)->Price, 4);
}

TEST(stcClassesCosts, AProductionOfTenAndTwentyFromThreeHundredCosts100And200) {
    std::vector<double> costs(10, 0.0);
    costs[3] = 10;
    TStackElementsArr stacks;
    TBtmBandList bands;
    (void)bands.Add(CostsBand(3, "-30"));
    (void)bands.Add(CostsBand(8, "10"));
    (void)bands.Add(CostsBand(9, "20"));
    stcClasses::LoadCostPrice(bands, stacks, costs, 1, false);
    EXPECT_EQ(rtl::CurrToStr(bands.Items(1)->CurTotal()), "100");
    EXPECT_EQ(rtl::CurrToStr(bands.Items(2)->CurTotal()), "200");
}

TEST(stcClassesCosts, ATransfersIncomingTwinTakesTheOutgoingLinesCost) {
    std::vector<double> costs(10, 0.0);
    costs[3] = 2.5;
    TStackElementsArr stacks{TStackElement::Create(5, std::string_view("{10,2,5,3}"))};
    TBtmBandList bands;
    (void)bands.Add(CostsBand(5, "-7"));
    (void)bands.Add(CostsBand(5, "7"));
    (void)bands.Add(CostsBand(5, "-5"));
    (void)bands.Add(CostsBand(5, "5"));
    // At rate 3.75 the price is in the bill's currency; an unpaired last line alone.
    (void)bands.Add(CostsBand(3, "-4"));
    stcClasses::LoadCostPrice(bands, stacks, costs, 3.75, true);
    EXPECT_DOUBLE_EQ(bands.Items(0)->Price, 19.0 / (7 * 3.75));
    EXPECT_DOUBLE_EQ(bands.Items(1)->Price, bands.Items(0)->Price);
    EXPECT_DOUBLE_EQ(bands.Items(2)->Price, 10.0 / (5 * 3.75));
    EXPECT_DOUBLE_EQ(bands.Items(3)->Price, bands.Items(2)->Price);
    EXPECT_DOUBLE_EQ(bands.Items(4)->Price, 2.5 / 3.75);
    EXPECT_EQ(stacks[0].Text(), "{3,2}");
}

// --- the cost rows of the schema and the agent's look-ups

namespace {

using vqetest::Exec;
using vqetest::Scalar;

TDateTime CostsDate(int vDay) {
    return rtl::EncodeDate(2024, 3, static_cast<Word>(vDay));
}

// A firm with the warehouses 101 and 102 and the materials 3 (weighted
// average), 4 (FIFO) and 5 (LIFO), logged in as its administrator.
class TstcCostsFirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(stctest::StockResourceFolder()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Exec(*Admin, "insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, "
                     "'مستودع الفرع')");
        Exec(*Admin, "insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatCostWay\") values (3, 'سكر', 0), (4, "
                     "'أرز', 1), (5, 'زيت', 2)");
        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Bill vID of 2024-03-vDay, made once.
    void Bill(Int64 vID, int vDay) {
        Exec(*Admin, "insert into \"Bills\" (\"BilID\", \"BilDate\") values (" + std::to_string(vID) + ", '2024-03-" +
                         std::to_string(vDay) + "') on conflict do nothing");
    }
    // A line of bill vID taking vQnt in (positive) or out (negative) of the
    // warehouse, worth vTotal (in: pre-tax, plus a tax of vTax) at rate vEqu.
    void Line(Int64 vID, int vNumber, int vDay, int vWarehouse, int vMaterial, const char* vQnt, const char* vTotal,
              const char* vTax = "0", const char* vEqu = "1") {
        Bill(vID, vDay);
        const bool out = vQnt[0] == '-';
        const std::string qnt = out ? std::string(vQnt + 1) : std::string(vQnt);
        Exec(*Admin, "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", "
                     "\"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (" +
                         std::to_string(vID) + ", " + std::to_string(vNumber) + ", '2024-03-" + std::to_string(vDay) +
                         "', " + std::to_string(vWarehouse) + ", " + std::to_string(vMaterial) + ", " +
                         (out ? "0" : qnt) + ", " + (out ? qnt : "0") + ", " + vTotal + ", " + vTax + ", " + vEqu +
                         ")");
    }
    std::string Cost(const std::string& vWhat, Int64 vBill, int vNumber) {
        return Scalar(*Admin, "select " + vWhat + " from \"BtmCosts\" where \"BmcMaster\" = " + std::to_string(vBill) +
                                  " and \"BmcNumber\" = " + std::to_string(vNumber));
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    TstcAgent* Agent = nullptr;
};

} // namespace

TEST_F(TstcCostsFirmTest, TheWeightedAverageIsTheValueOnHandOverTheQuantityOnHand) {
    Line(10, 0, 1, 101, 3, "10", "20");
    // 15 pre-tax at 1, tax 2.25 not part of the cost.
    Line(11, 0, 2, 101, 3, "5", "17.25", "2.25");
    EXPECT_EQ(Cost("\"BmcStock\"", 11, 0), "15.0000");
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3), 2.3333);
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, CostsDate(1)), 2);
    // A sale of 3 leaves 12 worth 28: the average stays.
    Line(12, 0, 3, 101, 3, "-3", "-40");
    EXPECT_EQ(Cost("\"BmcStock\"", 12, 0), "-7.0000");
    EXPECT_EQ(Cost("\"BmcSumStock\"", 12, 0), "28.0000");
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3), 2.3333);
    // Another warehouse's stock is its own (30 in local currency for 4); all of them together.
    Line(13, 0, 3, 102, 3, "4", "8", "0", "3.75");
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, 0, 102), 7.5);
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, 0, 101), 2.3333);
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3), 3.625);

    const std::vector<double> costs = stcClasses::LookupCosts(*Agent);
    ASSERT_GT(costs.size(), 5u);
    EXPECT_DOUBLE_EQ(costs[4], 0);
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 0), 0);
    // What balances to nothing on hand costs 0, not a division by zero.
    Line(14, 0, 4, 102, 3, "-4", "-200");
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, 0, 102), 0);
}

TEST_F(TstcCostsFirmTest, TheBillsOfOneDayFollowEachOtherInIdOrder) {
    Line(19, 0, 1, 101, 3, "10", "10");
    // Bill 21 written before bill 20, both of the 2nd.
    Line(21, 0, 2, 101, 3, "10", "40");
    Line(20, 0, 2, 101, 3, "10", "20");
    struct TCostsPointCase {
        Int64 Bill;
        double Cost;
    };
    const TCostsPointCase cases[] = {{20, 1}, {21, 1.5}, {22, 2.3333}, {0, 2.3333}};
    for (const TCostsPointCase& c : cases) {
        SCOPED_TRACE(c.Bill);
        EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, CostsDate(2), 101, c.Bill), c.Cost);
    }
    EXPECT_DOUBLE_EQ(stcClasses::LookupElmCost(*Agent, 3, CostsDate(1), 101, 0), 1);
    // The sale of bill 22 on the 2nd takes 15 at the average of all three.
    Line(22, 0, 2, 101, 3, "-15", "-100");
    EXPECT_EQ(Cost("\"BmcStock\"", 22, 0), "-35.0000");
}

TEST_F(TstcCostsFirmTest, FifoTakesTheOldestLayerAndLifoTheNewest) {
    for (int material : {4, 5}) {
        Line(10, material, 1, 101, material, "10", "20");
        Line(11, material, 2, 101, material, "5", "15");
    }
    EXPECT_EQ(Cost("\"BmcStack\"", 11, 4), "{5,3,10,2}");
    EXPECT_EQ(Cost("\"BmcStack\"", 11, 5), "{10,2,5,3}");

    TStackElementsArr stacks = stcClasses::LookupStackElements(*Agent, 12, 101, CostsDate(3), {3, 4, 5});
    ASSERT_EQ(stacks.size(), 2u);
    TStackElement* lifo = stcClasses::Find(stacks, 5);
    ASSERT_NE(lifo, nullptr);
    EXPECT_EQ(lifo->Text(), "{10,2,5,3}");
    EXPECT_EQ(lifo->GetCost(Currency(7)), Currency(19));
    EXPECT_EQ(lifo->Text(), "{8,2}");
    EXPECT_EQ(lifo->GetCost(Currency(5)), Currency(10));
    EXPECT_EQ(stcClasses::Find(stacks, 4)->Text(), "{5,3,10,2}");
    EXPECT_FALSE(stcClasses::Exists(stacks, 3));
    // Before bill 11 of the 2nd only the first layer is there.
    stacks = stcClasses::LookupStackElements(*Agent, 11, 101, CostsDate(2), {4});
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0].Text(), "{10,2}");
    // Warehouse 0 has no rows, the other warehouse neither.
    EXPECT_TRUE(stcClasses::LookupStackElements(*Agent, 12, 0, CostsDate(3), {4, 5}).empty());
    EXPECT_TRUE(stcClasses::LookupStackElements(*Agent, 12, 102, CostsDate(3), {4, 5}).empty());

    // Sales of 12: FIFO 10 x 2 + 2 x 3, LIFO 5 x 3 + 7 x 2.
    Line(12, 4, 3, 101, 4, "-12", "-100");
    Line(12, 5, 3, 101, 5, "-12", "-100");
    EXPECT_EQ(Cost("\"BmcStock\"", 12, 4), "-26.0000");
    EXPECT_EQ(Cost("\"BmcStack\"", 12, 4), "{3,3}");
    EXPECT_EQ(Cost("\"BmcStock\"", 12, 5), "-29.0000");
    EXPECT_EQ(Cost("\"BmcStack\"", 12, 5), "{3,2}");
    // Beyond the layers at the last layer's cost: 3 x 2 + 5 x 2.
    Line(13, 5, 4, 101, 5, "-8", "-100");
    EXPECT_EQ(Cost("\"BmcStock\"", 13, 5), "-16.0000");
    EXPECT_EQ(Cost("\"BmcStack\"", 13, 5), "{}");

    // A line taken back gives the later lines their cost again.
    Exec(*Admin, "delete from \"BilItems\" where \"BtmMaster\" = 12 and \"BtmNumber\" = 5");
    EXPECT_EQ(Cost("\"BmcStock\"", 13, 5), "-21.0000");
    EXPECT_EQ(Cost("\"BmcStack\"", 13, 5), "{7,2}");
    EXPECT_EQ(Cost("count(*)", 12, 5), "0");
}

TEST_F(TstcCostsFirmTest, CostingWaysAndIdSets) {
    EXPECT_EQ(stcClasses::LookupElmCostWay(*Agent, 4), 1);
    EXPECT_EQ(stcClasses::LookupElmCostWay(*Agent, 5), 2);
    EXPECT_EQ(stcClasses::LookupElmCostWay(*Agent, 3), 0);
    EXPECT_EQ(stcClasses::LookupElmCostWay(*Agent, 99), 0);
    EXPECT_EQ(stcClasses::LookupStackElements(*Agent, std::vector<Integer>{3, 4, 5, 99}),
              (std::vector<Integer>{4, 5}));
    EXPECT_TRUE(stcClasses::LookupStackElements(*Agent, std::vector<Integer>{}).empty());

    Line(10, 0, 1, 101, 3, "10", "20");
    Line(10, 1, 1, 101, 4, "10", "50");
    std::vector<double> costs = stcClasses::LookupCosts(*Agent, "{3}", 0, "{101,102}", 0);
    EXPECT_DOUBLE_EQ(costs[3], 2);
    EXPECT_DOUBLE_EQ(costs[4], 0);
    costs = stcClasses::LookupCosts(*Agent, "{-1}", 0, "", 0);
    EXPECT_DOUBLE_EQ(costs[3], 0);
    EXPECT_THROW(stcClasses::LookupCosts(*Agent, "{3}') or true or ('", 0, "", 0), EprmException);
    EXPECT_THROW(stcClasses::LookupCosts(*Agent, "", 0, "101;drop table \"BtmCosts\"", 0), EprmException);
    EXPECT_EQ(Scalar(*Admin, "select count(*) from \"BtmCosts\""), "2");
}

TEST_F(TstcCostsFirmTest, ABillSavedAmongOthersCostsTheLinesAfterItAsAWholeRebuildDoes) {
    // Each statement costs from its earliest line on; a bill dated back and a
    // line taken back move the later rows, and the full rebuild agrees.
    for (int material : {3, 4, 5}) {
        Line(30, material, 1, 101, material, "10", "20");
        Line(32, material, 3, 101, material, "-4", "-40");
        Line(33, material, 4, 101, material, "6", "30");
        Line(34, material, 5, 101, material, "-9", "-90");
        // Dated back between the first two.
        Line(31, material, 2, 101, material, "5", "25");
        Line(31, 10 + material, 2, 102, material, "3", "12");
    }
    Exec(*Admin, "delete from \"BilItems\" where \"BtmMaster\" = 33 and \"BtmNumber\" = 4");
    const std::string snapshot =
        "select string_agg(concat_ws('|', \"BmcMaster\", \"BmcNumber\", \"BmcWarehouse\", \"BmcSumDebit\", "
        "\"BmcSumCredit\", \"BmcCost\", \"BmcStock\", \"BmcSumStock\", \"BmcSumProfit\", \"BmcStack\"), ';' order by "
        "\"BmcElement\", \"BmcWarehouse\", \"BmcDate\", \"BmcMaster\", \"BmcNumber\") from \"BtmCosts\"";
    const std::string kept = Scalar(*Admin, snapshot);
    // LIFO: 6 and 1 at 5 off the top, then 2 at 2.
    EXPECT_EQ(Cost("\"BmcStack\"", 34, 5), "{8,2}");
    Exec(*Admin, "select procBtmCostsRebuild(array[3, 4, 5])");
    EXPECT_EQ(Scalar(*Admin, snapshot), kept);
    EXPECT_EQ(Cost("count(*)", 31, 13), "1");
}

TEST_F(TstcCostsFirmTest, OneStatementOverManyMaterialsAndWarehousesCostsAsTheRebuildDoes) {
    // A history per material and warehouse, then one statement that writes a
    // count's lines into the middle of each (every way, both warehouses, one
    // line without a warehouse) and one that takes several lines back: each
    // material's rows from its earliest moved line agree with the rebuild.
    for (int material : {3, 4, 5}) {
        Line(40, material, 1, 101, material, "10", "20");
        Line(42, material, 5, 101, material, "-4", "-40");
        Line(43, material, 7, 101, material, "6", "33.3333");
        Line(40, 10 + material, 1, 102, material, "8", "24");
        Line(44, 10 + material, 8, 102, material, "-12", "-60");
    }
    Bill(41, 3);
    Exec(*Admin, "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", "
                 "\"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") select 41, "
                 "m * 10 + w, '2024-03-03', nullif(w, 0), m, case when w = 102 then 0 else 3 end, case when w = 102 "
                 "then 2 else 0 end, 7.5, 0, 1 from unnest(array[3, 4, 5]) m cross join unnest(array[0, 101, 102]) w");
    Exec(*Admin, "delete from \"BilItems\" where (\"BtmMaster\", \"BtmNumber\") in ((42, 4), (43, 5), (44, 13))");
    const std::string snapshot =
        "select count(*) || ':' || string_agg(concat_ws('|', \"BmcMaster\", \"BmcNumber\", \"BmcWarehouse\", "
        "\"BmcPrice\", \"BmcTotalDebit\", \"BmcTotalCredit\", \"BmcSumDebit\", \"BmcSumCredit\", \"BmcCost\", "
        "\"BmcStock\", \"BmcSumStock\", \"BmcProfit\", \"BmcSumProfit\", \"BmcStack\"), ';' order by \"BmcElement\", "
        "\"BmcWarehouse\", \"BmcDate\", \"BmcMaster\", \"BmcNumber\") from \"BtmCosts\"";
    const std::string kept = Scalar(*Admin, snapshot);
    EXPECT_EQ(kept.substr(0, kept.find(':')), "21") << "every line but the three taken back has its row";
    Exec(*Admin, "select procBtmCostsRebuild(array[3, 4, 5])");
    EXPECT_EQ(Scalar(*Admin, snapshot), kept);
}
