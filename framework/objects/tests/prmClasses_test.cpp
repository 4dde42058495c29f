#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item with a sort key and an identity, so that the order of equal items shows.
class TSortItem : public TprmObject {
public:
    TSortItem(char AKey, int AId) : Key(AKey), Id(AId) {}
    char Key;
    int Id;
};

Integer ByKey(TSortItem* Left, TSortItem* Right) {
    return static_cast<Integer>(Left->Key) - static_cast<Integer>(Right->Key);
}

// Counts the hook calls.
class TCountingList : public TprmObjectList<TSortItem> {
public:
    int Clears = 0;
    int Sorts = 0;

protected:
    void DoClear() override { ++Clears; }
    void DoQuickSort() override { ++Sorts; }
};

void Fill(TprmObjectList<TSortItem>& list, const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
        list.Add(std::make_unique<TSortItem>(keys[i], static_cast<int>(i)));
}

std::string Ids(const TprmObjectList<TSortItem>& list) {
    std::string ids;
    for (const TSortItem* item : list)
        ids += std::to_string(item->Id);
    return ids;
}

std::string Keys(const TprmObjectList<TSortItem>& list) {
    std::string keys;
    for (const TSortItem* item : list)
        keys += item->Key;
    return keys;
}

} // namespace

TEST(prmClasses, DoCreatedRunsOnceAfterConstruction) {
    class TProbe : public TprmObject {
    public:
        int Calls = 0;
        std::string SeenClass;

    protected:
        void DoCreated() override {
            ++Calls;
            SeenClass = ClassName(); // the most derived class is in place
        }
        std::string ClassName() const override { return "TProbe"; }
    };
    auto probe = rtl::New<TProbe>();
    EXPECT_EQ(probe->Calls, 1);
    EXPECT_EQ(probe->SeenClass, "TProbe");
}

// Identities after sorting follow the partition step by step: items that
// compare equal are never exchanged with each other, so runs of equal keys keep
// the order the partition leaves them in.
TEST(prmClasses, QuickSortNeverSwapsEqualItems) {
    struct Case {
        const char* keys;
        const char* sortedKeys;
        const char* ids;
    };
    const Case cases[] = {
        {"", "", ""},
        {"a", "a", "0"},
        {"aaaaa", "aaaaa", "01234"}, // all equal: untouched
        {"baba", "aabb", "3120"},    // the b pair is compared and left as it is
        {"ba", "ab", "10"},
        {"abcde", "abcde", "01234"},
        {"edcba", "abcde", "43210"},
        {"cacbcab", "aabbccc", "5163420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TprmObjectList<TSortItem> list;
        Fill(list, c.keys);
        list.QuickSort(ByKey);
        EXPECT_EQ(Keys(list), c.sortedKeys);
        EXPECT_EQ(Ids(list), c.ids);
    }
}

TEST(prmClasses, QuickSortAndClearHooks) {
    TCountingList list;
    list.QuickSort(ByKey);
    EXPECT_EQ(list.Sorts, 0); // an empty list is left alone
    list.Clear();
    EXPECT_EQ(list.Clears, 1); // also when it was empty

    Fill(list, "x");
    list.QuickSort(ByKey);
    EXPECT_EQ(list.Sorts, 1);
    list.QuickSortList(0, 0, ByKey); // the range form alone does not call the hook
    EXPECT_EQ(list.Sorts, 1);

    list.Clear();
    EXPECT_EQ(list.Clears, 2);
    EXPECT_EQ(list.Count(), 0);
}

TEST(prmClasses, ParameterlessSortNeedsCompare) {
    TprmObjectList<TSortItem> list;
    Fill(list, "ba");
    try {
        list.QuickSort();
        FAIL() << "no error";
    } catch (const ENotImplemented& e) {
        EXPECT_EQ(e.Message(), "TprmObjectList.Compare");
    }
}

TEST(prmClasses, QuickSortListOverAnUntypedList) {
    std::vector<int> values = {5, 3, 9, 3, 1};
    std::vector<void*> list;
    for (int& value : values)
        list.push_back(&value);
    prmClasses::QuickSortList(list, [](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    std::vector<int> sorted;
    for (void* p : list)
        sorted.push_back(*static_cast<int*>(p));
    EXPECT_EQ(sorted, (std::vector<int>{1, 3, 3, 5, 9}));

    std::vector<void*> empty;
    prmClasses::QuickSortList(empty, [](void*, void*) -> Integer { throw Exception("never called"); });
}

TEST(prmClasses, RemoveItemsKeepsTheOrderOfTheRest) {
    TprmObjectList<TSortItem> list;
    Fill(list, "abcdef");
    list.RemoveItems([](TSortItem* item, bool& remove) { remove = item->Id % 2 == 1; });
    EXPECT_EQ(Keys(list), "ace");
}

TEST(prmClasses, DeleteAndExchange) {
    TprmObjectList<TSortItem> list;
    Fill(list, "abcd");
    TSortItem stranger('z', 9);
    list.Delete(&stranger); // not listed: nothing
    list.Delete(list[1]);
    EXPECT_EQ(Keys(list), "acd");
    list.Delete(0); // an index
    EXPECT_EQ(Keys(list), "cd");

    Fill(list, "ef");
    struct Case {
        Int64 index1, index2;
        const char* keys;
    };
    const Case cases[] = {{2, 2, "cdef"}, {0, 4, "cdef"}, {-1, 0, "cdef"}, {0, 3, "fdec"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        list.ExchangeItems(c.index1, c.index2);
        EXPECT_EQ(Keys(list), c.keys);
    }
    list.ExchangeItems(list[1], list[2]);
    EXPECT_EQ(Keys(list), "fedc");
    list.ExchangeItems(list[0], &stranger);
    EXPECT_EQ(Keys(list), "fedc");
    EXPECT_TRUE(list.AcceptIndex(3));
    EXPECT_FALSE(list.AcceptIndex(4));
    EXPECT_FALSE(list.AcceptIndex(-1));
}

TEST(prmClasses, NameIDList) {
    TprmNameIDList list;
    TprmNameIDObject* first = list.RegisterItem(7, "first");
    list.RegisterItem(7, "second");
    list.RegisterItem(8, "other");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Find(7), first);
    EXPECT_EQ(list.Find(9), nullptr);
    EXPECT_TRUE(list.Exists(8));

    EXPECT_TRUE(list.RemoveItem(7));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(7)->Name(), "second");
    EXPECT_FALSE(list.RemoveItem(9));
}

TEST(prmClasses, AsJsonArray) {
    TprmNameIDList list;
    EXPECT_EQ(pmpClasses::JsonText(list.AsJsonArray().get()), "[]");

    list.RegisterItem(7, "seven");
    list.RegisterItem(0, "");
    // One object per item, its published properties whose values are not the default.
    EXPECT_EQ(pmpClasses::JsonText(list.AsJsonArray().get()), R"([{"Name":"seven","ID":7},{}])");
}

TEST(prmClasses, KeyItemEquality) {
    class TTextItem : public TprmKeyItem<std::string> {
    public:
        explicit TTextItem(std::string AKey) : FKey(std::move(AKey)) {}

    protected:
        std::string DoGetKey() const override { return FKey; }

    private:
        std::string FKey;
    };
    TTextItem item("Key");
    EXPECT_EQ(item.Key(), "Key");
    EXPECT_TRUE(item.IsEquals("Key"));
    EXPECT_FALSE(item.IsEquals("key"));
}
