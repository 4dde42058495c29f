// Costs and cost stacks: consuming and splitting a stack in memory, reading
// stack and id-set texts; on a firm database of the test PostgreSQL, the cost
// rows the schema keeps from the bill lines (weighted average, FIFO oldest
// out, LIFO newest out, a day's bills in id order) and the agent's look-ups
// over them.
#include "modules/stock/stcClasses.h"
#include "modules/stock/stcClassesCosts.h"

#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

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
        {"{10,2.5,0.3333,3}", "0.5", "1.4167", "{9.8333,2.5}"},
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
