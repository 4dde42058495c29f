#include "framework/controls/prmCtrlsList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace prmListSearch;

TEST(PrmListSearch, ClampsTheRequestedSelection) {
    struct TCase {
        Integer Value, Count;
        bool Correct;
        Integer Expected;
    };
    const TCase cases[] = {
        {10, 3, true, 2}, {-5, 3, false, -1}, {-5, 3, true, 0},   {1, 3, false, 1},
        {0, 0, true, 0},  {0, 0, false, -1},  {-1, 3, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + " of " + std::to_string(c.Count));
        EXPECT_EQ(ClampItemIndex(c.Value, c.Count, c.Correct), c.Expected);
    }
}

const std::vector<std::string> Fruits = {"Apple", "banana", "Apricot", "Berry", "blueberry", "أحمد"};

TEST(PrmListSearch, TypedLettersWithinHalfASecondExtendThePrefix) {
    struct TStep {
        const char* Character;
        Int64 Tick;
        Integer Expected; // -1: a miss, the selection stays
    };
    struct TCase {
        const char* Name;
        Integer Start;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        {"a then p keep the first match", -1, {{"a", 1000, 0}, {"p", 1200, 0}, {"r", 1400, 2}}},
        {"b alone later moves to the next b", 1, {{"b", 1000, 3}, {"b", 2000, 4}, {"b", 3000, 1}}},
        {"wrapping to the top", 4, {{"a", 1000, 0}}},
        {"a miss keeps the selection", 2, {{"z", 1000, -1}}},
        {"a growing miss restarts with the last letter", 0, {{"a", 1000, 2}, {"b", 1100, 3}}},
        {"Arabic, case-insensitive rules alike", 0, {{"أ", 1000, 5}}},
        {"after 500 ms a new prefix starts", 0, {{"a", 1000, 2}, {"p", 1501, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIncrementalSearch search;
        Integer selected = c.Start;
        for (const auto& step : c.Steps) {
            Integer index = 0;
            const auto result = search.KeyTyped(Fruits, step.Character, selected, step.Tick, index);
            if (step.Expected < 0) {
                EXPECT_EQ(result, TIncrementalSearch::srMiss);
            } else {
                EXPECT_EQ(result, TIncrementalSearch::srFound);
                EXPECT_EQ(index, step.Expected) << step.Character;
                selected = index;
            }
        }
    }
}

TEST(PrmListSearch, ALoneSpaceAndControlCharactersAreNoSearch) {
    TIncrementalSearch search;
    Integer index = 0;
    EXPECT_EQ(search.KeyTyped(Fruits, " ", 0, 1000, index), TIncrementalSearch::srPassOn);
    EXPECT_EQ(search.KeyTyped(Fruits, "\x03", 0, 1100, index), TIncrementalSearch::srPassOn);
    EXPECT_EQ(search.KeyTyped({}, "a", 0, 1200, index), TIncrementalSearch::srPassOn);
}

TEST(PrmListSearch, LocateSearchesOnceMoreFromTheTop) {
    struct TCase {
        const char* Text;
        Integer ItemIndex;
        bool FromFirst;
        Integer Expected;
    };
    const TCase cases[] = {
        {"rry", 3, false, 4}, {"Ap", 2, false, 0}, {"Ap", 0, true, 0}, {"ap", -1, false, -1}, // case-sensitive
        {"an", -1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(LocateIndex(Fruits, c.Text, c.ItemIndex, c.FromFirst), c.Expected);
    }
}

} // namespace
