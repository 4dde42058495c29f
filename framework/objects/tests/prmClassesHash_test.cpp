#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using prmClasses::HashData;

namespace {

// Counts its destructions.
class TTracked : public TObject {
public:
    explicit TTracked(int& AFreed) : FFreed(AFreed) {}
    ~TTracked() override { ++FFreed; }

private:
    int& FFreed;
};

std::string Names(TprmExNameHashList& list) {
    std::string names;
    for (list.First(); !list.Eof(); list.Next())
        names += static_cast<TprmExNameHashItem*>(list.Current())->Name();
    return names;
}

} // namespace

TEST(prmClassesHash, HashDataValues) {
    struct Case {
        TBytes bytes;
        Cardinal hash;
    };
    // The ELF hash, computed independently for these inputs.
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    const Case cases[] = {
        {{}, 0},
        {{1}, 1},
        {{65, 0}, 1040},
        {{'a', 'b', 'c'}, 26499},
        {TBytes(fox.begin(), fox.end()), 69733463}, // long enough to fold the top nibble
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        EXPECT_EQ(HashData(c.bytes), c.hash);
        EXPECT_EQ(HashData(c.bytes.data(), static_cast<Integer>(c.bytes.size())), c.hash);
    }
    // Texts hash their UTF-16LE bytes.
    EXPECT_EQ(HashData(std::string_view("A")), 1040u);
    EXPECT_EQ(HashData(std::string_view("Name")), 102159024u);
    EXPECT_EQ(HashData(std::string_view("مرحبا")), 148689254u);
    EXPECT_EQ(HashData(fox) & 0xF0000000u, 0u);
}

TEST(prmClassesHash, ZeroBucketsRaise) {
    try {
        TprmMapHashList list(0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Size = 0 !");
    }
    EXPECT_THROW(TprmExNameHashList(0), Exception);
    EXPECT_EQ(TprmMapHashList().Size(), 1023u);
    EXPECT_EQ(TprmExNameHashList().Size(), 1025u);
}

TEST(prmClassesHash, NameValueListKeepsTheFirstValue) {
    TprmNameValueHashList list;
    list.SetValues("Name", "1");
    list.SetValues("NAME", "2");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetValues("name"), "1");
    EXPECT_EQ(list.GetValues("absent"), "");

    // Without the check a second item is added, and the one added last answers.
    TprmNameValueHashList unchecked;
    unchecked.SetAutoCheck(false);
    unchecked.SetValues("Name", "1");
    unchecked.SetValues("NAME", "2");
    EXPECT_EQ(unchecked.Count(), 2);
    EXPECT_EQ(unchecked.GetValues("name"), "2");
}

TEST(prmClassesHash, NameDataAndMapAbsentValues) {
    TprmNameDataHashList data;
    data.SetValues("Alpha", 5);
    data.SetValues("ALPHA", 6);
    EXPECT_EQ(data.Count(), 1);
    EXPECT_EQ(data.GetValues("alpha"), 5);
    EXPECT_EQ(data.GetValues("beta"), -1);

    TprmMapHashList map;
    map.Add(42, 7);
    EXPECT_EQ(map.GetData(42), 7);
    EXPECT_EQ(map.GetData(43), 0);
    EXPECT_EQ(map.IndexOf(Variant(42)), 42u); // the integer is its own hash
    // Keys compare by kind: the text "42" is not the number 42.
    EXPECT_EQ(map.TprmHashList::Find(Variant("42")), nullptr);
}

TEST(prmClassesHash, LastAddedWins) {
    // A key set twice is held twice; the newer value answers, even right after
    // the older one was looked up.
    TprmExKeyValueHashList<std::string> values;
    values.SetValues(5, "old");
    EXPECT_EQ(values.GetValues(5), "old");
    values.SetValues(5, "new");
    EXPECT_EQ(values.Count(), 2);
    EXPECT_EQ(values.GetValues(5), "new");
    EXPECT_EQ(values.GetValues(6), "");

    TprmMapHashList map(1);
    map.Add(1, 10);
    EXPECT_EQ(map.GetData(1), 10);
    map.Add(1, 11);
    EXPECT_EQ(map.GetData(1), 11);

    // Taking the newer one out uncovers the older one.
    values.Delete(5);
    EXPECT_EQ(values.GetValues(5), "old");
}

TEST(prmClassesHash, NamesAreCaseSensitiveInTheGenericFamily) {
    TprmExNameHashList list;
    list.AddText("Abc");
    EXPECT_NE(list.Find("Abc"), nullptr);
    EXPECT_EQ(list.Find("abc"), nullptr);
    EXPECT_TRUE(list.IsExist("Abc"));
}

TEST(prmClassesHash, Extract) {
    TprmExNameHashList list(1); // one bucket: every item in one chain
    list.AddText("a");
    list.AddText("b");
    list.AddText("c");
    EXPECT_EQ(list.Extract("x"), nullptr);
    EXPECT_EQ(list.Count(), 3);

    // The head, then the tail, then the last one of the chain.
    for (const char* name : {"c", "a", "b"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(list.Find(name), nullptr); // cached
        std::unique_ptr<TprmExHashItem<std::string>> item = list.Extract(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Key(), name);
        EXPECT_EQ(list.Find(name), nullptr); // the cache does not hold it any more
    }
    EXPECT_EQ(list.Count(), 0);

    TprmNameValueHashList values;
    values.SetValues("only", "1");
    EXPECT_NE(values.Extract(Variant("only")), nullptr);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.Extract(Variant("only")), nullptr);
}

TEST(prmClassesHash, Cursor) {
    TprmExNameHashList list(4);
    const std::string all = "abcdefghij";
    for (char c : all)
        list.AddText(std::string(1, c));

    // First/Next visit every item once, in Process order.
    std::string processed;
    list.Process([&](TprmExHashItem<std::string>* item, TObject*) { processed += item->Key(); }, nullptr);
    const std::string visited = Names(list);
    EXPECT_EQ(visited, processed);
    EXPECT_EQ(std::multiset<char>(visited.begin(), visited.end()), std::multiset<char>(all.begin(), all.end()));
    EXPECT_TRUE(list.Eof());

    // Placed on any item, Next runs through everything after it once and ends.
    for (size_t start = 0; start < visited.size(); ++start) {
        SCOPED_TRACE(start);
        list.SetCurrent(list.Find(std::string(1, visited[start])));
        std::string rest;
        for (; !list.Eof(); list.Next())
            rest += static_cast<TprmExNameHashItem*>(list.Current())->Name();
        EXPECT_EQ(rest, visited.substr(start));
    }

    // The snapshot and the bucket counts agree with the walk.
    auto snapshot = list.EnumItems();
    ASSERT_EQ(snapshot->Count(), 10);
    EXPECT_FALSE(snapshot->OwnsObjects());
    EXPECT_EQ(snapshot->Items(0)->Key(), std::string(1, visited[0]));
    Integer total = 0;
    for (Integer count : list.EnumBucketCounts())
        total += count;
    EXPECT_EQ(total, 10);
}

TEST(prmClassesHash, CursorSurvivesRemovalOfItsItem) {
    TprmExNameHashList list(1);
    for (const char* name : {"a", "b", "c", "d"})
        list.AddText(name);
    const std::string order = Names(list); // "dcba": new items at the head
    ASSERT_EQ(order, "dcba");

    list.First();
    list.Next(); // on "c"
    list.Delete("c");
    list.Next();
    EXPECT_EQ(static_cast<TprmExNameHashItem*>(list.Current())->Name(), "b");

    list.First(); // on "d", the head
    list.Delete("d");
    list.Next();
    EXPECT_EQ(static_cast<TprmExNameHashItem*>(list.Current())->Name(), "b");
}

TEST(prmClassesHash, VariantFamilyCursorAndSnapshot) {
    TprmNameDataHashList list(3);
    for (Integer i = 0; i < 7; ++i)
        list.SetValues("n" + std::to_string(i), i);
    std::set<Integer> seen;
    for (list.First(); !list.Eof(); list.Next())
        seen.insert(static_cast<TprmNameDataItem*>(list.Current())->Data());
    EXPECT_EQ(seen.size(), 7u);

    auto items = list.EnumItems();
    EXPECT_EQ(items->Count(), 7);
    items.reset(); // the snapshot does not free the items
    EXPECT_EQ(list.GetValues("n6"), 6);
}

TEST(prmClassesHash, NameDataObjectsOwnedOrBorrowed) {
    int freed = 0;
    {
        TprmExNameDataHashList owning;
        owning.SetOwnsObjects(true);
        TTracked* first = std::make_unique<TTracked>(freed).release(); // the list frees it
        owning.SetValues("x", first);
        owning.SetValues("x", first); // the same object: nothing happens
        EXPECT_EQ(freed, 0);
        owning.SetValues("x", std::make_unique<TTracked>(freed).release()); // the old one is freed
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(owning.Count(), 1);
        owning.AddData("y", std::make_unique<TTracked>(freed).release());
        owning.Clear();
        EXPECT_EQ(freed, 3);
    }

    freed = 0;
    TTracked kept1(freed), kept2(freed);
    {
        TprmExNameDataHashList borrowing;
        borrowing.SetValues("x", &kept1);
        borrowing.SetValues("x", &kept2);
        EXPECT_EQ(borrowing.GetValues("x"), &kept2);
        EXPECT_EQ(borrowing.GetValues("none"), nullptr);
    }
    EXPECT_EQ(freed, 0);
}

TEST(prmClassesHash, LongChainsAreFreedWithoutRecursion) {
    auto list = std::make_unique<TprmMapHashList>(1);
    for (Integer i = 0; i < 200000; ++i)
        list->Add(i, i);
    EXPECT_EQ(list->Count(), 200000);
    list.reset();
}

TEST(prmClassesHash, DoCreatedRunsOnce) {
    class TProbe : public TprmExNameHashList {
    public:
        int Created = 0;

    protected:
        void DoCreated() override { ++Created; }
    };
    auto list = rtl::New<TProbe>();
    EXPECT_EQ(list->Created, 1);
}

TEST(prmClassesHash, StringSetIgnoresCaseInEveryAlphabet) {
    TprmStringHashList set;
    set.Add("ÄBC");
    set.Add("ΣΟΦΙΑ");
    EXPECT_TRUE(set.Exists("äbc"));
    EXPECT_TRUE(set.Exists("σοφια"));
    EXPECT_FALSE(set.Exists("abc"));
    EXPECT_EQ(set.GetData("äbc"), true);
}
