/*
 * Exercises the dictionaries, trio and pair arrays, the growable list and the linked queue, mostly
 * at their edges: absent keys, indexes out of range, empty containers and duplicates. Several
 * expectations fix capacities and return values as well as contents, so a change of growth policy
 * shows up here. Each test builds its own containers; the one that saves lists writes into a
 * temporary directory and compares raw bytes.
 */
#include "framework/params/pmpClasses.h"

#include "testing/kvTempDir.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives no bytes, the same as an empty one.
TBytes FileBytesOf(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Records what SetData told the hook.
class TRecordingDictionary : public TDictionaryEx<std::string, std::string> {
public:
    // One "key=value" entry for each call of the hook, in call order.
    std::vector<std::string> Seen;

protected:
    // The override does not call the inherited method, yet the values can still be read
    // afterwards, so storing them does not depend on this hook.
    void DoSetData(const std::string& Key, const std::string& Value) override { Seen.push_back(Key + "=" + Value); }
};

// Reading an absent key gives the default of the value type, or the caller's default with
// GetDataDef, and leaves Count at 0, unlike operator[] of a std::map.
TEST(pmpClassesContainers, DictionaryReadsGiveDefaultsAndAddNothing) {
    TDictionaryEx<std::string, std::string> names;
    EXPECT_EQ(names.GetData("absent"), "");
    EXPECT_EQ(names.GetDataDef("absent", "x"), "x");
    EXPECT_EQ(names.Count(), 0);
    TLookupDictionary lookup;
    EXPECT_EQ(lookup.GetData(7), "");
    TDataCurrencyDictionary money;
    EXPECT_EQ(money.GetData(1), Currency());
    TKeyFindDictionary found;
    EXPECT_FALSE(found.GetData(5));
    found.SetData(5, true);
    EXPECT_TRUE(found.GetData(5));
    // Add insists on a new key, where SetData overwrites.
    EXPECT_THROW(found.Add(5, false), EListError);
}

TEST(pmpClassesContainers, SetDataTellsTheHookAndTrySetValueOnlyChanges) {
    TRecordingDictionary dictionary;
    dictionary.SetData("a", "1");
    dictionary.SetData("a", "2");
    EXPECT_EQ(dictionary.GetData("a"), "2");
    // The result tells whether the dictionary changed: true for a new key and for a different
    // value, false when the same value is already there. The hook hears nothing of these calls,
    // which is why Seen ends with the two entries for "a" only.
    EXPECT_TRUE(dictionary.TrySetValue("b", "x"));
    EXPECT_FALSE(dictionary.TrySetValue("b", "x"));
    EXPECT_TRUE(dictionary.TrySetValue("b", "y"));
    EXPECT_EQ(dictionary.GetData("b"), "y");
    EXPECT_EQ(dictionary.Seen, (std::vector<std::string>{"a=1", "a=2"}));
}

TEST(pmpClassesContainers, ResetHalvesTheCapacityOfAFilledDictionary) {
    TMapDictionary map(64);
    EXPECT_EQ(map.Capacity(), 64);
    map.Reset();
    EXPECT_EQ(map.Capacity(), 64); // an empty one is left alone
    map.SetData(1, 2);
    // Only a dictionary that holds something shrinks: 64 becomes 32 while the entries go.
    map.Reset();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Capacity(), 32);
    TMapDictionary growing;
    for (Int64 i = 0; i < 100; ++i)
        growing.SetData(i, i * i);
    EXPECT_EQ(growing.Count(), 100);
    // A table of 128 could hold 100 entries, so reaching 256 shows that it grows before it is
    // full.
    EXPECT_EQ(growing.Capacity(), 256);
    EXPECT_EQ(growing.GetData(9), 81);
}

TEST(pmpClassesContainers, GuidsJoinTheGuidAndTheId) {
    // The key is the guid, a dot and the id, or the id alone when the guid is empty. Entries
    // written this way can be read with GetData under the joined key, so they share one key space
    // with plain entries.
    TNameValueDictionary names;
    names.SetGuids("G1", 7, "with guid");
    names.SetGuids("", 7, "id alone");
    EXPECT_EQ(names.GetData("G1.7"), "with guid");
    EXPECT_EQ(names.GetData("7"), "id alone");
    EXPECT_EQ(names.GetGuids("G1", 7), "with guid");
    EXPECT_EQ(names.GetGuids("", 7), "id alone");
    EXPECT_EQ(names.GetGuids("G2", 7), "");
}

TEST(pmpClassesContainers, TriosAddAndSubtractMemberByMember) {
    const TBasicTrio a{"a", 1, 2};
    const TBasicTrio b{"b", 10, 20};
    EXPECT_EQ(a + b, (TBasicTrio{"ab", 11, 22}));
    // Texts add by joining and have no difference, so Key becomes empty; the numbers subtract as
    // usual, 1 - 10 = -9 and 2 - 20 = -18.
    EXPECT_EQ(a - b, (TBasicTrio{"", -9, -18}));
    using TMoneyTrio = TTrio<Currency, double, TBasicTrioDynArray>;
    const TMoneyTrio x{Currency::FromRaw(1), 0.5, {a}};
    const TMoneyTrio y{Currency::FromRaw(2), 0.25, {b}};
    EXPECT_EQ((x + y).Key, Currency::FromRaw(3));
    EXPECT_DOUBLE_EQ((x - y).Value, 0.25);
    EXPECT_TRUE((x + y).Tag.empty()); // a type without arithmetic gives its default
}

TEST(pmpClassesContainers, TrioAndPairArraysAppendAndEnumerate) {
    TBasicTrioDynArray trios;
    // Append answers the index of the new element, so the first call gives 0.
    EXPECT_EQ(TBasicTrioDynArrayHelper::Append(trios, "a", 1, 2), 0);
    EXPECT_EQ(TBasicTrioDynArrayHelper::Append(trios, "b", 3, 4), 1);
    EXPECT_EQ(TBasicTrioDynArrayHelper::Count(trios), 2);
    EXPECT_EQ(TBasicTrioDynArrayHelper::EnumKeys(trios), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TBasicTrioDynArrayHelper::EnumValues(trios), (std::vector<Int64>{1, 3}));
    EXPECT_EQ(TBasicTrioDynArrayHelper::EnumTags(trios), (std::vector<Integer>{2, 4}));
    TKeyNamePairArr pairs;
    EXPECT_EQ(TKeyNamePairArrHelper::Append(pairs, 5, "five"), 0);
    EXPECT_EQ(TKeyNamePairArrHelper::Count(pairs), 1);
    EXPECT_EQ(pairs[0], (TKeyNamePair{5, "five"}));
}

TEST(pmpClassesContainers, ArrListGrowsFrom256ByDoublingAndKeepsItsStorage) {
    TArrList<Integer> list;
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Add(1), 0);
    EXPECT_EQ(list.Capacity(), 256);
    for (Integer i = 2; i <= 256; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 256);
    // The 257th item no longer fits into 256 places and doubles them; Add answers its index, 256.
    EXPECT_EQ(list.Add(257), 256);
    EXPECT_EQ(list.Capacity(), 512);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 512);
    // Deleting from the empty list is harmless and does not release storage either.
    list.DeleteIndex(0);
    EXPECT_EQ(list.Capacity(), 512);
    // A requested capacity is taken as it is and not raised to 256.
    EXPECT_EQ(TArrList<Int64>::FromCapacity(10).Capacity(), 10);
    EXPECT_EQ(TArrList<Int64>::FromCapacity(10).Count(), 0);
}

TEST(pmpClassesContainers, ArrListReadsListTexts) {
    struct Case {
        const char* Text;
        std::vector<Integer> Items;
    };
    // Brackets and braces are optional. An item that cannot be read, or that is empty between two
    // commas, becomes 0 and so keeps the positions of the others; a fraction is cut, 3.9 to 3. A
    // wholly empty text gives no items, not a single 0.
    const Case cases[] = {
        {"{1,2,3}", {1, 2, 3}}, {"[1,2,3]", {1, 2, 3}}, {"1,2,3", {1, 2, 3}},  {"{}", {}}, {"[]", {}}, {"", {}},
        {"1,x,3.9", {1, 0, 3}}, {"-4", {-4}},           {"{5,,6}", {5, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto list = TArrList<Integer>::FromText(c.Text);
        ASSERT_EQ(list.Count(), static_cast<Int64>(c.Items.size()));
        for (size_t i = 0; i < c.Items.size(); ++i)
            EXPECT_EQ(list.GetItems(static_cast<Int64>(i)), c.Items[i]);
    }
    TArrList<Int64> list{9};
    // The items are appended to the 9 already there, and the answer is the new count.
    EXPECT_EQ(list.AddTextArray("[10,11]"), 3);
}

TEST(pmpClassesContainers, ArrListFindsDeletesAndReplacesInRangeOnly) {
    TArrList<Integer> list{3, 1, 2};
    EXPECT_EQ(list.IndexOf(2), 2);
    EXPECT_TRUE(list.Find(1));
    // Delete takes a value and DeleteIndex a position, which is easy to confuse in a list of
    // integers. An absent value answers -1 and changes nothing.
    EXPECT_EQ(list.Delete(7), -1);
    EXPECT_EQ(list.Count(), 3);
    // Outside the range Replace changes nothing and gives the default; within it, it gives the
    // value it displaced, here 3.
    EXPECT_EQ(list.Replace(10, 5), 0);
    EXPECT_EQ(list.GetItems(10), 0);
    EXPECT_EQ(list.GetItems(-1), 0);
    EXPECT_EQ(list.Replace(0, 4), 3);
    EXPECT_EQ(list.AsList(), "4,1,2");
    EXPECT_EQ(list.Delete(1), 1);
    EXPECT_EQ(list.AsList(), "4,2");
    // Values that are not in the list are passed over: 4 goes, 9 has no effect.
    EXPECT_EQ(list.Delete(std::vector<Integer>{4, 9}), 2);
    EXPECT_EQ(list.AsList(), "2");
    EXPECT_EQ(list.DeleteIndex(5), 1);
}

TEST(pmpClassesContainers, ArrListSortsAndDeletesNegatives) {
    TArrList<Integer> list{3, 1, 2};
    list.Sort();
    EXPECT_EQ(list.AsList(), "1,2,3");
    TArrList<Integer> many;
    // 7919 and 1000 share no factor, so the products modulo 1000 run through 0 to 999 once each in
    // scrambled order. The list holds every value from -500 to 499 without duplicates.
    for (Integer i = 0; i < 1000; ++i)
        many.Add((i * 7919) % 1000 - 500);
    many.Sort();
    for (Int64 i = 1; i < many.Count(); ++i)
        ASSERT_LE(many.GetItems(i - 1), many.GetItems(i));
    TArrList<Integer> empty;
    empty.Sort();
    EXPECT_EQ(empty.AsList(), "");
    TArrList<Integer> signs{1, -2, 3, -4};
    EXPECT_EQ(TintArrListHelper::DeleteNegative(signs), 2);
    EXPECT_EQ(signs.AsList(), "1,3");
}

TEST(pmpClassesContainers, ArrListTextsFollowTheValueForms) {
    EXPECT_EQ((TArrList<bool>{true, false}.AsList()), "True,False");
    // Zero money is an empty text and negative money stands in parentheses with a thousands comma.
    // That comma looks like the separator, so such a text cannot be split back into its items.
    EXPECT_EQ((TArrList<Currency>{Currency(0), Currency::FromRaw(-12345000)}.AsList()), ",(1,234.5)");
    EXPECT_EQ((TArrList<std::string>{"a", "b"}.AsList()), "a,b");
}

TEST(pmpClassesContainers, ArrListSavesBracedUtf16) {
    kvtest::TempDir dir;
    TArrList<Integer> list{1, 22, -3};
    list.SaveToFile(dir.File("list.txt"));
    EXPECT_EQ(FileBytesOf(dir.File("list.txt")), rtl::Utf8ToUtf16LEBytes("{1,22,-3}"));
    // An empty list writes no bytes at all, not even the braces.
    TArrList<Integer>().SaveToFile(dir.File("empty.txt"));
    EXPECT_TRUE(FileBytesOf(dir.File("empty.txt")).empty());
    EXPECT_THROW(list.SaveToFile(dir.File("missing/list.txt")), Exception);
}

TEST(pmpClassesContainers, FastAccessAnswersMembershipOrRefusesDuplicates) {
    TArrList<Int64> list{5, 7};
    bool called = false;
    // The handler gets a dictionary with the items as keys, which answers true for a member and
    // false for anything else. It has ample room even for two items.
    list.FastAccess([&](TDictionaryEx<Int64, bool>& items) {
        called = true;
        EXPECT_TRUE(items.GetData(5));
        EXPECT_FALSE(items.GetData(6));
        EXPECT_GE(items.Capacity(), 1026);
    });
    EXPECT_TRUE(called);
    list.Add(5);
    called = false;
    // The second 5 is refused while the dictionary is being filled, so the handler does not run at
    // all.
    EXPECT_THROW(list.FastAccess([&](TDictionaryEx<Int64, bool>&) { called = true; }), EListError);
    EXPECT_FALSE(called);
}

TEST(pmpClassesContainers, LinkListIsFirstInFirstOut) {
    TLinkList<Integer> list(0);
    list.Push(1);
    list.Push(2);
    list.Push(3);
    EXPECT_EQ(list.Count(), 3);
    // Size counts the bytes of the items: three integers of 4 bytes make 12, and one Pop takes it
    // to 8.
    EXPECT_EQ(list.Size(), 12);
    EXPECT_EQ(list.Pop(), 1);
    EXPECT_EQ(list.Peek(), 2);
    EXPECT_EQ(list.Size(), 8);
    std::vector<Integer> walked;
    // Walking the list takes nothing out of it; the Pop calls below still find 2 and 3.
    const auto enumerator = list.GetEnumerator();
    while (enumerator->MoveNext())
        walked.push_back(enumerator->Current());
    EXPECT_EQ(walked, (std::vector<Integer>{2, 3}));
    EXPECT_EQ(list.Pop(), 2);
    EXPECT_EQ(list.Pop(), 3);
    // On an empty list Peek gives the default value, whereas Pop raises.
    EXPECT_EQ(list.Peek(), 0);
    try {
        list.Pop();
        FAIL() << "Pop on an empty list";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "invalid operation");
    }
    EXPECT_FALSE(list.GetEnumerator()->MoveNext());
    list.Push(4);
    EXPECT_EQ(list.Pop(), 4); // the tail is right again after emptying
}

TEST(pmpClassesContainers, LinkListClearsLongListsWithoutRecursion) {
    TLinkList<std::string> list;
    // With this many nodes, releasing them by one nested call per node could exhaust the stack;
    // Clear has to walk the chain in a loop.
    for (int i = 0; i < 200000; ++i)
        list.Push("x");
    // The source must come out of the move empty, with a Count of 0, and not merely in some valid
    // state.
    TLinkList<std::string> moved = std::move(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(moved.Count(), 200000);
    moved.Clear();
    EXPECT_EQ(moved.Count(), 0);
    EXPECT_EQ(moved.Size(), 0);
    EXPECT_EQ(moved.Peek(), "");
}

} // namespace
