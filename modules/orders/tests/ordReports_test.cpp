// The order reports' keyed JSON dictionary.
#include "modules/orders/reports/ordReports.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ordReportsDictionary, AMissingKeyGivesTheSameEmptyObjectWhoseAmountsReadZero) {
    TordJsonDictionary dictionary;
    TJSONObject* missing = dictionary.GetData(7);
    // A fatal check, because the same pointer is handed to GetAsCurrency below and must not be
    // null there.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(dictionary.GetData(8), missing) << "one empty object for every missing key";
    EXPECT_EQ(TJSONValueHelper::GetAsCurrency(missing, "Qnt"), Currency());
    EXPECT_EQ(dictionary.Count(), 0u) << "reading adds nothing";
}

TEST(ordReportsDictionary, SetDataReplacesTheValueUnderAKey) {
    TordJsonDictionary dictionary;
    // Each object's ownership passes to SetData through std::move, so neither pointer may be used
    // after its call.
    auto first = std::make_unique<TJSONObject>(nullptr);
    first->AddPair("Name", "first");
    // The key is the largest signed 32-bit integer, so the replacement is tried at the very end of
    // that key range.
    dictionary.SetData(2147483647, std::move(first));
    auto second = std::make_unique<TJSONObject>(nullptr);
    second->AddPair("Name", "second");
    dictionary.SetData(2147483647, std::move(second));
    EXPECT_EQ(dictionary.Count(), 1u);
    EXPECT_EQ(TJSONValueHelper::GetAsString(dictionary.GetData(2147483647), "Name"), "second");
}

TEST(ordReportsDictionary, ResetHalvesTheCapacityOfAFilledDictionaryOnly) {
    TordJsonDictionary dictionary;
    EXPECT_EQ(dictionary.Capacity(), 1024u);
    dictionary.Reset();
    EXPECT_EQ(dictionary.Capacity(), 1024u) << "an empty one keeps its capacity";
    dictionary.SetData(1, std::make_unique<TJSONObject>(nullptr));
    // One entry is enough to count as filled: 1024 halves to 512 and the entry goes with it.
    dictionary.Reset();
    EXPECT_EQ(dictionary.Capacity(), 512u);
    EXPECT_EQ(dictionary.Count(), 0u);
    // Key 1 went with the reset, so this lookup takes the missing-key path again.
    EXPECT_NE(dictionary.GetData(1), nullptr) << "still never nullptr";
}
