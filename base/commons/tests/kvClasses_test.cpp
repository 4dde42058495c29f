/*
 * Checks the kvClasses object lists, name-value objects and lists, persistents, reference-counted
 * objects and threads with GoogleTest. Most list tests share one device: a tracked item logs its
 * release and a tracked list logs its notifications into the same TLog, so the order of hooks and
 * frees becomes a vector to compare. The log belongs to the test and is declared before the lists
 * and items that write to it, because their destructors still write. Other tests use small classes
 * that count or record virtual calls, as the hooks can be seen only by overriding them.
 */
#include "base/commons/kvClasses.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// A named item that writes its life into a shared log.
class TTracked : public TkvNamedObject {
public:
    // Sets FName directly, so building an item runs no setter. SetName may change it later, and
    // the destructor logs the name held at that time.
    TTracked(TLog* Log, std::string AName) : FLog(Log) { FName = std::move(AName); }
    ~TTracked() override { FLog->push_back("free " + FName); }
    std::string ClassName() const override { return "TTracked"; }

private:
    TLog* FLog;
};

// Shares only the common base with TTracked, so a list of TTracked can be asked about an object of
// a foreign class.
class TOther : public TkvObject {};

// A list that logs its hooks; reading the item's name in Removing proves it is alive.
class TTrackedList : public TkvNamedObjectList<TTracked> {
public:
    // DicSize 0 gives a list whose Find scans the items; a positive size turns on the name index.
    // With Owns false the list takes raw pointers and leaves freeing to the caller.
    explicit TTrackedList(TLog* Log, Integer DicSize = 0, bool Owns = true)
        : TkvNamedObjectList<TTracked>(DicSize, Owns), FLog(Log) {}
    // Clearing has to happen here: once the base destructor runs, a virtual call no longer reaches
    // this class's Removing, and the last removals would be missing from the log.
    ~TTrackedList() override { Clear(); }
    std::string ClassName() const override { return "TTrackedList"; }

    // The item is not listed yet and belongs to the returned unique_ptr. If a list refuses it,
    // that pointer frees it and the log shows a "free" entry.
    std::unique_ptr<TTracked> Make(const std::string& Name) { return std::make_unique<TTracked>(FLog, Name); }
    // The raw pointer is taken before the move empties item. It stays valid only while the list
    // holds the object or someone has extracted it.
    TTracked* AddNew(const std::string& Name) {
        auto item = Make(Name);
        TTracked* raw = item.get();
        Add(std::move(item));
        return raw;
    }

protected:
    // The suffix appears only if the hook runs while the item is still in the list, so a wrong
    // order makes the comparison of logs fail.
    void Removing(TTracked* Item) override {
        FLog->push_back("removing " + Item->Name() + (IndexOf(Item) < 0 ? "" : " (still listed)"));
    }
    // The mirror of Removing: here the suffix shows up if the hook runs before the item can be
    // found in the list.
    void Added(TTracked* Item) override {
        FLog->push_back("added " + Item->Name() + (IndexOf(Item) < 0 ? " (not listed)" : ""));
    }

private:
    TLog* FLog;
};

std::vector<std::string> Names(const TTrackedList& List) {
    std::vector<std::string> names;
    for (TTracked* item : List)
        names.push_back(item->Name());
    return names;
}

} // namespace

// A virtual call made from TBase's constructor would reach TBase::Kind, as the derived part and
// its Suffix do not exist at that point. Seeing the derived text proves that rtl::New calls
// Created after the whole constructor chain.
TEST(kvClasses, CreatedRunsAfterTheWholeObjectIsBuilt) {
    struct TBase : TkvObject {
        virtual std::string Kind() const { return "base"; }
        void Created() override { SeenKind = Kind(); }
        std::string SeenKind;
    };
    struct TDerived : TBase {
        std::string Kind() const override { return Suffix; }
        std::string Suffix = "derived, fully built";
    };
    EXPECT_EQ(rtl::New<TDerived>()->SeenKind, "derived, fully built");

    // The hook may already use the finished object, here by adding an item to the list itself.
    struct TSelfFillingList : TkvObjectList<TkvObject> {
        void Created() override { Add(rtl::New<TkvObject>()); }
    };
    EXPECT_EQ(rtl::New<TSelfFillingList>()->Count(), 1);
}

// The names are asked for through TObject pointers, so a class that failed to override ClassName
// would answer with its base's name. The list templates answer without their item type.
TEST(kvClasses, ClassNamesAreVirtual) {
    const std::unique_ptr<TObject> objects[] = {std::make_unique<TkvObject>(), std::make_unique<TkvNameValueObject>(),
                                                std::make_unique<TkvObjectList<TkvObject>>(),
                                                std::make_unique<TkvNameValueObjectList<TkvNameValueObject>>()};
    const char* expected[] = {"TkvObject", "TkvNameValueObject", "TkvObjectList", "TkvNameValueObjectList"};
    for (size_t i = 0; i < std::size(objects); ++i)
        EXPECT_EQ(objects[i]->ClassName(), expected[i]);
}

// Removing runs once the item has left the list and before it is freed; Added
// once it is in the list.
TEST(kvClasses, NotificationsRunInOrderAroundFreeing) {
    // Each row starts from a fresh list of a and b. Expected is the log of Change alone, and After
    // holds the names left in list order.
    struct TCase {
        const char* Name;
        std::function<void(TTrackedList&)> Change;
        TLog Expected;
        std::vector<std::string> After;
    };
    // Replacing an item counts as a removal followed by an addition, so in the SetItems row a is
    // freed before c is announced. In the Extract row the list frees nothing: the returned
    // unique_ptr is a temporary that dies at the end of the EXPECT_NE statement, and this writes
    // "free a".
    const TCase cases[] = {
        {"Add", [](TTrackedList& l) { l.AddNew("c"); }, {"added c"}, {"a", "b", "c"}},
        {"Insert", [](TTrackedList& l) { l.Insert(1, l.Make("c")); }, {"added c"}, {"a", "c", "b"}},
        {"Delete", [](TTrackedList& l) { l.Delete(0); }, {"removing a", "free a"}, {"b"}},
        {"Remove", [](TTrackedList& l) { EXPECT_EQ(l.Remove(l.Items(1)), 1); }, {"removing b", "free b"}, {"a"}},
        {"Remove missing", [](TTrackedList& l) { EXPECT_EQ(l.Remove(nullptr), -1); }, {}, {"a", "b"}},
        {"Clear", [](TTrackedList& l) { l.Clear(); }, {"removing a", "free a", "removing b", "free b"}, {}},
        {"SetItems",
         [](TTrackedList& l) { l.SetItems(0, l.Make("c")); },
         {"removing a", "free a", "added c"},
         {"c", "b"}},
        {"Extract",
         [](TTrackedList& l) { EXPECT_NE(l.Extract(l.Items(0)), nullptr); },
         {"removing a", "free a"},
         {"b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLog log;
        TTrackedList list(&log);
        list.AddNew("a");
        list.AddNew("b");
        // Drops the two "added" entries of the setup, so that the log holds only what the change
        // causes.
        log.clear();
        c.Change(list);
        EXPECT_EQ(log, c.Expected);
        EXPECT_EQ(Names(list), c.After);
    }
}

TEST(kvClasses, ExtractHandsTheItemBackUnfreed) {
    TLog log;
    TTrackedList list(&log);
    TTracked* a = list.AddNew("a");
    list.AddNew("b");

    // Ownership moves to the caller. The log compared below has "removing a" but no "free a",
    // which tells extraction from deletion.
    std::unique_ptr<TTracked> extracted = list.Extract(a);
    ASSERT_EQ(extracted.get(), a);
    EXPECT_EQ(log, (TLog{"added a", "added b", "removing a"}));
    // Asking for an unlisted item gives null instead of raising.
    EXPECT_EQ(list.Extract(a), nullptr); // no longer listed
    EXPECT_EQ(extracted->Name(), "a");   // alive and ours
    extracted.reset();
    EXPECT_EQ(log.back(), "free a");
}

TEST(kvClasses, DestroyingAListFreesEveryItem) {
    TLog log;
    {
        // This plain list overrides no hooks, so only the items write to the log, and it shows
        // that they are freed from first to last. The inner block ends the list's life before the
        // log is read.
        TkvObjectList<TTracked> list;
        list.Add(std::make_unique<TTracked>(&log, "a"));
        list.Add(std::make_unique<TTracked>(&log, "b"));
    }
    EXPECT_EQ(log, (TLog{"free a", "free b"}));
}

TEST(kvClasses, ABorrowingListNeverFrees) {
    TLog log;
    TTracked a(&log, "a");
    TTracked b(&log, "b");
    {
        // The list only refers to a and b, which live on the stack; freeing either one would be a
        // delete of memory that new never gave.
        TTrackedList list(&log, 0, false);
        list.Add(&a);
        list.Add(&b);
        // Only b is left, at index 0. The next line replaces it with a, which gives "removing b"
        // and "added a" with no "free" between them.
        list.Delete(0);
        list.SetItems(0, &a);
        // A unique_ptr hands over ownership, which a borrowing list cannot accept. For the same
        // reason Extract raises: the list has no ownership to give back.
        EXPECT_THROW(list.Add(list.Make("owned")), EListError);
        EXPECT_THROW(list.Extract(&a), EListError);
    }
    // "owned" is the refused item, freed by the caller's unique_ptr; a and b live on.
    EXPECT_EQ(log, (TLog{"added a", "added b", "removing a", "removing b", "added a", "free owned", "removing a"}));

    // The opposite mismatch: an owning list refuses a raw pointer, as it would later free an
    // object that belongs to someone else. The refused item leaves no trace in the count.
    TkvObjectList<TTracked> owning;
    EXPECT_THROW(owning.Add(&a), EListError);
    EXPECT_EQ(owning.Count(), 0);
}

TEST(kvClasses, IndexesOutsideTheListRaiseAndChangeNothing) {
    struct TCase {
        const char* Name;
        std::function<void(TTrackedList&)> Change;
    };
    // With two items, index 2 is the first one outside for access, while Insert takes 0 to 2 and
    // refuses 3. A negative Peek raises, although Peek past the end answers null.
    const TCase cases[] = {
        {"Items(-1)", [](TTrackedList& l) { l.Items(-1); }},
        {"Items(Count)", [](TTrackedList& l) { l.Items(2); }},
        {"SetItems(Count)", [](TTrackedList& l) { l.SetItems(2, l.Make("x")); }},
        {"Insert(-1)", [](TTrackedList& l) { l.Insert(-1, l.Make("x")); }},
        {"Insert(Count + 1)", [](TTrackedList& l) { l.Insert(3, l.Make("x")); }},
        {"Delete(Count)", [](TTrackedList& l) { l.Delete(2); }},
        {"Exchange(0, Count)", [](TTrackedList& l) { l.Exchange(0, 2); }},
        {"Peek(-1)", [](TTrackedList& l) { l.Peek(-1); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLog log;
        TTrackedList list(&log);
        list.AddNew("a");
        list.AddNew("b");
        log.clear();
        EXPECT_THROW(c.Change(list), EArgumentOutOfRangeException);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
        // Only the three rows that make an "x" have such an entry; for the others this erases
        // nothing. What remains must be empty, which shows that no hook ran before the index was
        // refused.
        std::erase(log, "free x"); // the refused new item, freed by the caller's unique_ptr
        EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    }

    TLog log;
    TTrackedList list(&log);
    list.Insert(0, list.Make("at count")); // Count itself is a valid insert position
    EXPECT_EQ(list.Count(), 1);
}

// Peek treats a position past the end as an ordinary question and answers null, as First and Last
// do on an empty list.
TEST(kvClasses, PeekFirstAndLastAnswerNilOutsideTheList) {
    TLog log;
    TTrackedList list(&log);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Peek(0), nullptr);
    TTracked* a = list.AddNew("a");
    TTracked* b = list.AddNew("b");
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Last(), b);
    EXPECT_EQ(list.Peek(1), b);
    EXPECT_EQ(list.Peek(2), nullptr);
}

// The two misses differ: other has the wrong class, while outside has the right class but is not
// in this list. Both give -1, and so does null.
TEST(kvClasses, IndexOfObjectAnswersOnlyForItemsOfTheListsClass) {
    TLog log;
    TTrackedList list(&log);
    TTracked* a = list.AddNew("a");
    TTracked* b = list.AddNew("b");
    TOther other;
    TTracked outside(&log, "outside");
    EXPECT_EQ(list.IndexOfObject(b), 1);
    EXPECT_EQ(list.IndexOfObject(a), 0);
    EXPECT_EQ(list.IndexOfObject(&other), -1);
    EXPECT_EQ(list.IndexOfObject(&outside), -1);
    EXPECT_EQ(list.IndexOfObject(nullptr), -1);
}

TEST(kvClasses, EnumerationReadsTheCountAtEveryStep) {
    TLog log;
    TTrackedList list(&log);
    list.AddNew("a");
    std::vector<std::string> seen;
    // The loop appends to the list it is walking, so its end must be tested against the current
    // count. Starting with one item, a adds "a+", that adds "a++", and at a count of 3 the growth
    // stops. An end fixed at the start would have shown only "a".
    for (TTracked* item : list) {
        seen.push_back(item->Name());
        if (list.Count() < 3) list.AddNew(item->Name() + "+");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a+", "a++"}));

    // The enumerator starts before the first item, so MoveNext has to come before the first
    // Current.
    auto enumerator = list.GetEnumerator();
    seen.clear();
    while (enumerator.MoveNext())
        seen.push_back(enumerator.Current()->Name());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a+", "a++"}));
}

namespace {

struct TKeyed : TkvObject {
    explicit TKeyed(int AKey) : Key(AKey) {}
    int Key;
};

class TKeyedList : public TkvObjectList<TKeyed> {
public:
    // Counts the calls of Compare, so a test can tell that a sort did not need it.
    int Compares = 0;
    std::string ClassName() const override { return "TKeyedList"; }

protected:
    // A negative result puts Left first, zero means equal. The keys in these tests lie between 1
    // and 7, so the difference cannot overflow.
    Integer Compare(TKeyed* Left, TKeyed* Right) override {
        ++Compares;
        return Left->Key - Right->Key;
    }
};

std::vector<int> Keys(const TkvObjectList<TKeyed>& List) {
    std::vector<int> keys;
    for (TKeyed* item : List)
        keys.push_back(item->Key);
    return keys;
}

} // namespace

TEST(kvClasses, QuickSortOrdersEveryPermutation) {
    // Four and five items cover an even and an odd length, with 24 and 120 orders.
    for (int size : {4, 5}) {
        std::vector<int> keys(static_cast<size_t>(size));
        // Starts from the ascending order, the first permutation. next_permutation returns false
        // after the last one, so the loop visits every order once.
        std::iota(keys.begin(), keys.end(), 1);
        const std::vector<int> sorted = keys;
        do {
            TKeyedList list;
            for (int key : keys)
                list.Add(std::make_unique<TKeyed>(key));
            list.QuickSort();
            ASSERT_EQ(Keys(list), sorted) << "from " << ::testing::PrintToString(keys);
        } while (std::next_permutation(keys.begin(), keys.end()));
    }
}

TEST(kvClasses, QuickSortNeedsCompareOnlyForTwoOrMoreItems) {
    TKeyedList keyed;
    // Sorting an empty list and then a list of one must return without a comparison.
    keyed.QuickSort();
    keyed.Add(std::make_unique<TKeyed>(1));
    keyed.QuickSort();
    EXPECT_EQ(keyed.Compares, 0);

    // Equal keys are never exchanged.
    TKeyedList equal;
    // All three keys are 7, so only the address of the item can show whether it was moved.
    TKeyed* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<TKeyed>(7);
        if (i == 0) first = item.get();
        equal.Add(std::move(item));
    }
    equal.QuickSort();
    EXPECT_EQ(equal.First(), first);

    // Leaves Compare as inherited, which raises. The message takes its class part from the virtual
    // ClassName, giving "TUnsorted.Compare".
    struct TUnsorted : TkvObjectList<TKeyed> {
        std::string ClassName() const override { return "TUnsorted"; }
    };
    TUnsorted unsorted;
    unsorted.Add(std::make_unique<TKeyed>(2));
    // One item needs no comparison, so this call does not raise; with the second item below it
    // must.
    unsorted.QuickSort();
    unsorted.Add(std::make_unique<TKeyed>(1));
    try {
        unsorted.QuickSort();
        FAIL() << "Compare is not implemented";
    } catch (const ENotImplemented& e) {
        EXPECT_EQ(e.Message(), "TUnsorted.Compare");
    }
}

TEST(kvClasses, NameIndexAnswersTheLastAddedItemStillListed) {
    TLog log;
    // The positive size turns on the name index. Names are compared without case, so "Alpha" and
    // "ALPHA" are twins under one key, and the later one answers.
    TTrackedList list(&log, 16);
    TTracked* first = list.AddNew("Alpha");
    TTracked* second = list.AddNew("ALPHA");
    list.AddNew("Beta");
    EXPECT_EQ(list.Find("alpha"), second);

    list.Remove(second);
    EXPECT_EQ(list.Find("alpha"), first); // the twin still listed is found
    EXPECT_EQ(list.IndexOfName("ALPHA"), 0);

    TTracked* third = list.AddNew("alpha");
    TTracked* fourth = list.AddNew("ALPHA");
    // The list is now Alpha, Beta, alpha, ALPHA. Taking out a twin that is not the answering one
    // must leave the answer alone. The extracted item stays alive in kept, yet Find no longer
    // gives it.
    std::unique_ptr<TTracked> kept = list.Extract(first); // not the answering one
    EXPECT_EQ(list.Find("Alpha"), fourth);
    list.Delete(list.IndexOf(fourth));
    EXPECT_EQ(list.Find("Alpha"), third);
    // Replacing the last twin must take the old name out of the index and file the new one, so
    // "alpha" is gone and "gamma" is found.
    list.SetItems(list.IndexOf(third), list.Make("Gamma"));
    EXPECT_EQ(list.Find("alpha"), nullptr);
    EXPECT_EQ(list.IndexOfName("alpha"), -1);
    EXPECT_EQ(list.Find("gamma")->Name(), "Gamma");
}

TEST(kvClasses, NameIndexForgetsARenamedItemWhenItLeaves) {
    TLog log;
    TTrackedList list(&log, 4);
    TTracked* item = list.AddNew("old");
    // The item changes its own name and the list is not told, so the index keeps the old key.
    item->SetName("new");
    EXPECT_EQ(list.Find("old"), item); // filed under the name it entered with
    EXPECT_EQ(list.Find("new"), nullptr);
    // The item now says "new" but is filed under "old". Removal has to clear the old key, or
    // Find("old") would answer with a freed object.
    list.Remove(item);
    EXPECT_EQ(list.Find("old"), nullptr); // nothing dangles once it is freed
    EXPECT_EQ(list.Find("new"), nullptr);
}

TEST(kvClasses, FindWithoutIndexScansIgnoringAsciiCase) {
    TLog log;
    // Without an index the scan answers the first match in list order, where the index answers the
    // last one added. It also treats an empty name as no match, even though an unnamed item is
    // listed.
    TTrackedList list(&log);
    list.AddNew("");
    TTracked* first = list.AddNew("Alpha");
    list.AddNew("ALPHA");
    list.AddNew("\xC3\x84rger"); // "Ärger"
    EXPECT_EQ(list.Find(""), nullptr);
    EXPECT_EQ(list.Find("alpha"), first);
    EXPECT_EQ(list.IndexOfName("aLpHa"), 1);
    EXPECT_EQ(list.Find("\xC3\xA4rger"), nullptr); // "ärger": only ASCII letters fold
    EXPECT_NE(list.Find("\xC3\x84RGER"), nullptr);

    // The indexed list differs on purpose-made input: the same umlaut in the other case, bytes C3
    // A4 for C3 84, is found here and missed by the scan above.
    TTrackedList indexed(&log, 8);
    TTracked* unnamed = indexed.AddNew("");
    EXPECT_EQ(indexed.Find(""), unnamed); // the index looks an empty name up like any other
    TTracked* umlaut = indexed.AddNew("\xC3\x84rger");
    EXPECT_EQ(indexed.Find("\xC3\xA4RGER"), umlaut); // the index lower-cases every letter
}

namespace {

// Counts the calls of its own setters.
class TCountingPair : public TkvNameValueObject {
public:
    // The added "!" marks each pass through this override: one pass turns "n" into "n!", a second
    // would give "n!!".
    void SetName(const std::string& Value) override {
        ++NameSets;
        TkvNameValueObject::SetName(Value + "!");
    }
    void SetValue(const std::string& Value) override {
        ++ValueSets;
        TkvNameValueObject::SetValue(Value + "!");
    }
    // Records the name seen by the hook, which tells whether the setters ran before it.
    void Created() override { NameWhenCreated = Name(); }
    int NameSets = 0;
    int ValueSets = 0;
    std::string NameWhenCreated;
};

} // namespace

TEST(kvClasses, NameValueObjectsAreMadeThroughTheirSettersButAssignedDirectly) {
    // Both setters run once each, and Created comes after them, since it already sees "n!".
    auto made = kvClasses::NewNameValue<TCountingPair>("n", "v");
    EXPECT_EQ(made->Name(), "n!");
    EXPECT_EQ(made->Value(), "v!");
    EXPECT_EQ(made->NameWhenCreated, "n!");

    TCountingPair target;
    // Assign copies the stored texts without the virtual setters. Through them the name would
    // become "n!!" and the counters would no longer be zero.
    target.Assign(made.get());
    EXPECT_EQ(target.Name(), "n!");
    EXPECT_EQ(target.Value(), "v!");
    EXPECT_EQ(target.NameSets + target.ValueSets, 0);

    auto copy = kvClasses::NewNameValueFrom<TkvNameValueObject>(made.get());
    EXPECT_EQ(copy->Value(), "v!");

    TkvNamedObject notAPair;
    // Null and a named object that has no value are refused with the same message. The casts give
    // both list elements one type, which the braced list needs.
    for (const TObject* from : {static_cast<const TObject*>(nullptr), static_cast<const TObject*>(&notAPair)}) {
        try {
            kvClasses::NewNameValueFrom<TkvNameValueObject>(from);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Invalide assign class");
        }
    }
}

TEST(kvClasses, NameValueListsAddTextForms) {
    TkvNameValueObjectList<TkvNameValueObject> list;
    // Booleans are stored as "-1" and "0". A literal such as "text" must not end up in the bool
    // overload: a pointer converts to bool more readily than to std::string, and the value would
    // become "-1".
    EXPECT_EQ(list.Add("yes", true)->Value(), "-1");
    EXPECT_EQ(list.Add("no", false)->Value(), "0");
    EXPECT_EQ(list.Add("n", 42)->Value(), "42");
    EXPECT_EQ(list.Add("s", "text")->Value(), "text");
    // With two arguments the value decides, and an empty text or Null adds nothing. With a leading
    // flag only the flag decides, so "blank" is added with an empty value. Seven of the ten calls
    // therefore leave an item.
    EXPECT_EQ(list.AddIf("empty", ""), nullptr);
    EXPECT_EQ(list.AddIf(false, "off", "x"), nullptr);
    EXPECT_EQ(list.AddIf("null", rtl::Null()), nullptr);
    EXPECT_EQ(list.AddIf("full", "x")->Value(), "x");
    EXPECT_EQ(list.AddIf(true, "num", 12345)->Value(), "12345");
    EXPECT_EQ(list.AddIf(true, "blank", "")->Value(), "");
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Values("N"), "42");
    EXPECT_EQ(list.Values("missing"), "");

    TkvNameValueObjectList<TCountingPair> counting;
    EXPECT_EQ(counting.Add("a", "b")->Value(), "b!"); // the item's own setters take part
}

TEST(kvClasses, WritingValuesSetsAddsOrAutoRemoves) {
    TkvNameValueObjectList<TkvNameValueObject> list;
    list.Add("a", "1");
    // The name is matched without case, so this changes "a" and adds no second item.
    list.SetValues("A", "2");
    EXPECT_EQ(list.Values("a"), "2");
    list.SetValues("a", "");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Values("a"), "");
    // While automatic removal is off, an empty value is stored like any other, even for a name
    // that is new.
    list.SetValues("b", "");
    EXPECT_EQ(list.Count(), 2);

    // From here an empty value removes the named item, and for an unknown name it adds nothing.
    // The count goes from 2 to 1 and stays there; a value that is not empty still adds.
    list.SetAutoRemove(true);
    list.SetValues("a", "");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find("a"), nullptr);
    list.SetValues("missing", "");
    EXPECT_EQ(list.Count(), 1);
    list.SetValues("c", "3");
    EXPECT_EQ(list.Values("c"), "3");
}

TEST(kvClasses, PersistentAssignRaisesForUnrelatedClasses) {
    TkvInterfacedPersistent target;
    TkvObject source;
    try {
        // The message names the class of the source first and then that of the target. A null
        // source raises the same exception class.
        target.Assign(&source);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TkvObject to a TkvInterfacedPersistent");
    }
    EXPECT_THROW(target.Assign(nullptr), EConvertError);
}

namespace {

class TShared : public TkvRefInterfacedPersistent {
public:
    // The flag belongs to the test and must outlive the object, as the destructor writes to it.
    explicit TShared(bool* Freed) : FFreed(Freed) {}
    ~TShared() override { *FFreed = true; }
    void Created() override {
        // A reference taken and dropped while the object is being set up.
        std::shared_ptr<TkvRefInterfacedPersistent> self = shared_from_this();
        // Gives 2: the reference held by the maker and self. shared_from_this works only when a
        // shared_ptr already owns the object, so Created has to run after that. Dropping self must
        // not free it, and the count returns to 1.
        CountInCreated = self->RefCount();
    }
    Integer CountInCreated = 0;

private:
    bool* FFreed;
};

} // namespace

TEST(kvClasses, ReferenceCountedObjectsLiveUntilTheLastReference) {
    bool freed = false;
    std::shared_ptr<TShared> first = kvClasses::NewShared<TShared>(&freed);
    EXPECT_FALSE(freed);
    EXPECT_EQ(first->CountInCreated, 2);
    EXPECT_EQ(first->RefCount(), 1);

    // A pointer to a base class shares the same count, so the object survives the reset of first
    // and is freed through this one.
    std::shared_ptr<TkvInterfacedPersistent> second = first;
    EXPECT_EQ(first->RefCount(), 2);
    first.reset();
    EXPECT_FALSE(freed);
    second.reset();
    EXPECT_TRUE(freed);
}

TEST(kvClasses, AThreadRunsOnlyOnceStartedAndOutlivesItsBody) {
    class TCounting : public TkvThread {
    public:
        // The wait belongs in the most derived destructor: Execute uses Runs, which is gone by the
        // time the base destructor runs.
        ~TCounting() override { TerminateAndWait(); }
        std::atomic<int> Runs{0};

    protected:
        void Execute() override { ++Runs; }
    };
    auto thread = rtl::New<TCounting>();
    // Gives a thread that had started by itself time to show up in Runs.
    TThread::Sleep(20);
    EXPECT_EQ(thread->Runs, 0);
    EXPECT_TRUE(thread->Suspended());
    EXPECT_FALSE(thread->FreeOnTerminate());

    thread->Start();
    // Returns once the body has ended, so the count and Finished below are settled.
    thread->WaitFor();
    EXPECT_EQ(thread->Runs, 1);
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(thread->ClassName(), "TkvThread"); // still a valid object after its body
}

TEST(kvClasses, ALockThreadSharesItsReentrantLock) {
    // The body counts under the lock until it is told to stop.
    class TLocking : public TkvLockThread {
    public:
        explicit TLocking(std::atomic<int>* Counter) : FCounter(Counter) {}
        ~TLocking() override { TerminateAndWait(); }

    protected:
        // Takes the lock anew for each count, so a holder outside stops the loop between two
        // steps. Terminated is read at every turn and ends it.
        void Execute() override {
            while (!Terminated()) {
                Enter();
                ++*FCounter;
                Leave();
            }
        }

    private:
        std::atomic<int>* FCounter;
    };
    std::atomic<int> counter{0};
    auto thread = rtl::New<TLocking>(&counter);
    thread->Start();
    // Waits until the body has counted at least once. Otherwise an unchanged counter below might
    // only mean that the thread had not begun.
    while (counter == 0)
        TThread::Yield();

    thread->Enter();
    thread->Lock().Enter(); // re-entrant for the holder
    // Read while the lock is held, so the body cannot be between its Enter and Leave.
    const int held = counter;
    TThread::Sleep(20);
    EXPECT_EQ(counter, held); // the body waits while we hold the lock
    // Each Enter needs its own Leave. With one missing, the body would stay blocked and the
    // destructor's TerminateAndWait would not return.
    thread->Lock().Leave();
    thread->Leave();
    EXPECT_EQ(thread->ClassName(), "TkvLockThread");
}
