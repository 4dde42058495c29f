#include "platform/rtl/rtlSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum TSetTestOption : int { soFirst, soSecond, soThird, soFourth, soBit31 = 31, soBit32 = 32, soLast = 255 };
using TOptions = TSet<TSetTestOption>;

} // namespace

TEST(rtlSet, IncludeExcludeContains) {
    TOptions set;
    EXPECT_TRUE(set.Empty());
    set.Include(soSecond).Include(soLast);
    EXPECT_TRUE(set.Contains(soSecond));
    EXPECT_TRUE(set.Contains(soLast));
    EXPECT_FALSE(set.Contains(soFirst));
    set.Exclude(soSecond);
    EXPECT_FALSE(set.Contains(soSecond));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_THROW(TOptions().Include(static_cast<TSetTestOption>(256)), ERangeError);
}

TEST(rtlSet, UnionDifferenceIntersectionAndComparison) {
    const TOptions a{soFirst, soSecond, soThird};
    const TOptions b{soThird, soFourth};
    EXPECT_EQ(a + b, (TOptions{soFirst, soSecond, soThird, soFourth}));
    EXPECT_EQ(a - b, (TOptions{soFirst, soSecond}));
    EXPECT_EQ(a * b, TOptions{soThird});
    EXPECT_NE(a, b);
    EXPECT_TRUE((TOptions{soFirst, soThird} <= a));
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(a >= TOptions{});
    EXPECT_TRUE((a * TOptions{soLast}).Empty());
}

TEST(rtlSet, IteratesMembersInOrdinalOrder) {
    const TOptions set{soLast, soThird, soFirst, soBit32};
    std::vector<TSetTestOption> members(set.begin(), set.end());
    EXPECT_EQ(members, (std::vector<TSetTestOption>{soFirst, soThird, soBit32, soLast}));
    EXPECT_EQ(TOptions().begin(), TOptions().end());
}

TEST(rtlSet, BitMasksOfSetsThatFitIn32Bits) {
    struct Case {
        TOptions set;
        uint32_t mask;
    };
    const Case cases[] = {
        {{}, 0},
        {{soFirst}, 1},
        {{soSecond, soFourth}, 0b1010},
        {{soFirst, soBit31}, 0x80000001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(c.set.ToInt(), c.mask);
        EXPECT_EQ(TOptions::FromInt(c.mask), c.set);
    }
    EXPECT_THROW((TOptions{soBit32}.ToInt()), ERangeError);
    EXPECT_THROW((TSet<TSetTestOption, 4>::FromInt(0b10000)), ERangeError);
}
