/*
 * Pins down the edge cases of the conversion helpers, lists, sets and keyed records. Text
 * conversions are checked from table rows, including unreadable elements and the different
 * meanings of empty input. The container tests then follow counts, capacity and ownership through
 * a sequence of edits, so their statements depend on the ones before. Two small subclasses support
 * the item list tests: one records notifications, the other supplies items that can copy a name.
 */
#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <limits>

using prmClasses::TextToIntArray;

namespace {

// Records what the list tells its hooks.
class TRecordingItems : public TWrapItems {
public:
    std::vector<std::string> Events;
    void Notify(TWrapItem* Item, TWrapItemNotification Action) override {
        // Indexed by the notification's numeric value, so the order of these words has to match
        // the order of the enumeration.
        static const char* names[] = {"added", "extracting", "extracted", "deleting"};
        Events.push_back(std::string(names[Action]) + ":" + std::to_string(Item->Handle()));
    }
};

// Gives the list items that can be copied. AssignCopiesTheItems installs it as the item class on
// both lists.
class TNamedItem : public TWrapItem {
public:
    std::string ClassName() const override { return "TNamedItem"; }
    void Assign(const TObject* Source) override {
        // The cast gives null for a null source or an object of another type, and both then go to
        // the base class.
        if (const auto* item = dynamic_cast<const TWrapItem*>(Source)) {
            SetName(item->Name());
            return;
        }
        TWrapItem::Assign(Source);
    }
};

} // namespace

TEST(TextToIntArray, ReadsTheBracketAndCommaForms) {
    struct Case {
        const char* Text;
        std::vector<Integer> Values;
    };
    // A space before a number is accepted, but one after it makes the element unreadable, which
    // gives 0. "{}" has no elements while "{ }" has one. Without the closing brace the last
    // element is lost: "{1,2" gives 1 and 0. 2147483648 is one above the Integer range and also
    // reads as 0.
    const Case cases[] = {
        {"{1,2,3}", {1, 2, 3}},
        {"[1,2,3]", {1, 2, 3}},
        {"1,2,3", {1, 2, 3}},
        {"{1, 2}", {1, 2}},
        {"{1 ,2}", {0, 2}},
        {"{1,,3}", {1, 0, 3}},
        {"{1,2", {1, 0}},
        {"{}", {}},
        {"[]", {}},
        {"", {}},
        {"{ }", {0}},
        {"{-5,x,2147483647,2147483648}", {-5, 0, 2147483647, 0}},
        {"7", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Values, TextToIntArray(c.Text));
    }
}

TEST(TextToIntArray, OtherArrayForms) {
    EXPECT_EQ((std::vector<Integer>{1, 0, 3}), prmClasses::CsvToIntArray("1;x;3"));
    EXPECT_TRUE(prmClasses::CsvToIntArray("").empty());

    EXPECT_EQ((std::vector<Currency>{rtl::StrToCurr("1.5"), rtl::StrToCurr("-2")}),
              prmClasses::TextToCurrArray("{1.5, -2}"));
    EXPECT_TRUE(prmClasses::TextToCurrArray("{}").empty());
    EXPECT_EQ(1u, prmClasses::TextToCurrArray("[]").size()) << "only braces mean empty";

    // Outer spaces are trimmed and inner ones kept, so " a " becomes "a" and "b c" stays whole. A
    // quote of 0 means that elements are not quoted.
    EXPECT_EQ((std::vector<std::string>{"a", "b c", "d"}), prmClasses::TextToStringArray("{ a ,b c,d }", 0));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), prmClasses::TextToStringArray("['a','b']", u'\''));
    EXPECT_EQ("{a,b}", prmClasses::StringArrayToText({"a", "b"}));
    EXPECT_EQ("", prmClasses::StringArrayToText({}));

    auto dictionary = prmClasses::TextToIntDisctionary("{3,1}");
    EXPECT_TRUE(dictionary->ContainsKey(3));
    // The values become dictionary keys, so a repeated number raises instead of being merged.
    EXPECT_THROW(prmClasses::TextToIntDisctionary("{3,3}"), EListError);
}

TEST(TextToIntArray, BytesAsJson) {
    EXPECT_EQ("[1,2,255]", prmClasses::BytesToJson(TBytes{1, 2, 255}));
    EXPECT_EQ("[]", prmClasses::BytesToJson(TBytes{}));
    EXPECT_EQ((TBytes{1, 2, 3}), prmClasses::JsonToBytes("[1,2,3]"));
    // Text that is not JSON gives an empty result, but valid JSON of the wrong shape raises: an
    // object fails the cast, and an element that is no number from 0 to 255 fails the conversion.
    EXPECT_TRUE(prmClasses::JsonToBytes("not json").empty());
    EXPECT_THROW(prmClasses::JsonToBytes("{\"a\":1}"), EInvalidCast);
    EXPECT_THROW(prmClasses::JsonToBytes("[1,256]"), EConvertError);
    EXPECT_THROW(prmClasses::JsonToBytes("[\"x\"]"), EConvertError);
}

TEST(TprmIntegerList, CapacityGrowsBy256ThenDoubles) {
    struct Case {
        Integer Adds;
        Integer Size;
    };
    // The rows sit on both sides of the growth steps: 256 values fill the first block, and the
    // 257th doubles it to 512.
    const Case cases[] = {{1, 256}, {256, 256}, {257, 512}, {300, 512}, {1024, 1024}, {1025, 2048}, {2049, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Adds);
        TprmIntegerList list;
        for (Integer i = 0; i < c.Adds; ++i)
            EXPECT_EQ(i, list.Add(i));
        EXPECT_EQ(c.Size, list.Size());
        EXPECT_EQ(c.Adds, list.Count());
    }
}

TEST(TprmIntegerList, TextFormsAndEdits) {
    TprmIntegerList list;
    EXPECT_EQ("{}", list.GetAsStringArray());
    EXPECT_EQ("", list.GetAsCSV());
    EXPECT_EQ(4, list.Add("{5,-1,7,-3}"));
    EXPECT_EQ("{5,-1,7,-3}", list.GetAsStringArray());
    EXPECT_EQ("5;-1;7;-3", list.GetAsCSV());
    // Reading outside the list gives 0 rather than raising, so a 0 alone does not prove that the
    // index exists.
    EXPECT_EQ(0, list.GetItems(-1));
    EXPECT_EQ(0, list.GetItems(list.Count()));
    EXPECT_EQ(2, list.DeleteNegative());
    EXPECT_EQ((std::vector<Integer>{5, 7}), list.GetAsArray());
    // Delete takes a value, not an index, and returns the position where it was found: 99 is
    // absent, so -1, and 5 stood at index 0.
    EXPECT_EQ(-1, list.Delete(99));
    EXPECT_EQ(0, list.Delete(5));
    EXPECT_TRUE(list.Find(7));

    list.SetAsCSV("1;2;2");
    auto clone = list.Clone();
    list.Clear();
    EXPECT_EQ(3, clone->Count());
    EXPECT_EQ(256, list.Size()) << "the capacity stays";
    // FastAccess uses the values as dictionary keys, so 1, 2, 2 raises. Deleting 2 removes just
    // one of the pair, after which the keys are unique and the call works.
    EXPECT_THROW(clone->FastAccess([](TDictionaryEx<Integer, bool>&) {}), EListError);
    clone->Delete(2);
    bool seen = false;
    clone->FastAccess([&seen](TDictionaryEx<Integer, bool>& Values) { seen = Values.GetData(2); });
    EXPECT_TRUE(seen);
}

TEST(TByteSet, CountsItsMembers) {
    TByteSet set = TByteSet::Create({5, 5, 200});
    EXPECT_EQ(2, set.Count);
    EXPECT_EQ("5,200", set.Elements(','));
    // The second removal finds nothing and must leave the count alone, otherwise it would drop to
    // 0 while 200 is still a member.
    set.Exclude(5);
    set.Exclude(5);
    EXPECT_EQ(1, set.Count);
    set.Fill();
    EXPECT_EQ(255, set.Count);
    EXPECT_TRUE(set.Has(0));
    set.Clear();
    EXPECT_EQ("", set.Elements(','));
}

TEST(TByteSet, AFullSetNeverLooksEmpty) {
    TByteSet set;
    // The counter is an Integer because a Byte would wrap from 255 to 0 and the loop would never
    // end.
    for (Integer value = 0; value < 256; ++value)
        set.Include(static_cast<Byte>(value));
    EXPECT_EQ(255, set.Count) << "one byte: the count stops at 255 instead of wrapping to 0";
    EXPECT_EQ(256u, set.ElmArray().size());
    EXPECT_FALSE(set.Elements(',').empty());
    // 255 members remain, which the count can express exactly, so it stays at 255. Only the next
    // removal brings it to 254.
    set.Exclude(7);
    EXPECT_EQ(255, set.Count);
    set.Exclude(8);
    EXPECT_EQ(254, set.Count);
    TByteSet filled;
    filled.Fill();
    filled.Exclude(0);
    EXPECT_EQ(255, filled.Count);
}

TEST(TShortSet, RunsFromMinus128To127) {
    // The index is the value plus 127, taken as a byte: -127 gives 0, and -128 gives -1, which
    // wraps to 255. Listing the elements still has to start with -128, although its index is the
    // last.
    EXPECT_EQ(0, TshintHelper::Index(-127));
    EXPECT_EQ(127, TshintHelper::Index(0));
    EXPECT_EQ(254, TshintHelper::Index(127));
    EXPECT_EQ(255, TshintHelper::Index(-128));
    TShortSet set = TShortSet::Create({127, 0, -128});
    EXPECT_EQ("-128,0,127", set.Elements(','));
    EXPECT_EQ((std::vector<Shint>{-128, 0, 127}), set.ElmArray());
}

TEST(TprmStringsHelper, ReadsSwitchesAndValues) {
    TStringList debugBare, debugZero, empty, debugOne;
    debugBare.Add("debug");
    debugZero.Add("debug=0");
    debugOne.Add("Debug=yes");
    struct Case {
        const char* Name;
        const TStrings* List;
        bool Switch;
    };
    const Case cases[] = {
        {"a bare switch", &debugBare, true},
        {"debug=0", &debugZero, false},
        {"no such line", &empty, false},
        {"unreadable value keeps the default", &debugOne, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Switch, TprmStringsHelper::ReadSwitch(*c.List, "debug", false, true));
    }
    EXPECT_FALSE(TprmStringsHelper::ReadBool(empty, "any", true)) << "a missing name reads as 0";
    EXPECT_EQ("d", TprmStringsHelper::ReadString(empty, "x", "d"));
    // The name is matched without regard to case, and a value that is present wins over the
    // default.
    EXPECT_EQ("0", TprmStringsHelper::ReadString(debugZero, "DEBUG", "d"));
}

TEST(TprmStringsHelper, TagsAndLineRemoval) {
    TStringList list;
    TprmStringsHelper::Add(list, "a", 7);
    TprmStringsHelper::Add(list, "%s-%d", {"b", 2}); // a format, never a tag
    TprmStringsHelper::Add(list, "%s", {"c"}, 9);
    EXPECT_EQ("b-2", list.Get(1));
    EXPECT_EQ(7, TprmStringsHelper::TagOf(list, 0));
    EXPECT_EQ(9, TprmStringsHelper::TagOf(list, 2));
    TprmStringsHelper::RemoveLines(list, [](const std::string& Line, bool& Remove) { Remove = Line != "b-2"; });
    EXPECT_EQ((std::vector<std::string>{"b-2"}), TprmStringsHelper::GetAsStringArray(list));

    TStringList owning(true);
    EXPECT_THROW(TprmStringsHelper::Add(owning, "a", 7), EprmException) << "it would free the tag";
}

TEST(TWrapItems, HandlesAreNeverGivenTwice) {
    TRecordingItems items;
    TWrapItem* first = items.New();
    TWrapItem* second = items.New();
    TWrapItem* third = items.New();
    EXPECT_EQ(0, first->Handle());
    EXPECT_EQ(1, second->Handle());
    EXPECT_EQ(2, third->Handle());
    // Takes a list position, which equals the handle only because nothing has been removed yet.
    items.Delete(1);
    EXPECT_EQ(2, items.Count());
    EXPECT_EQ(3, items.New()->Handle());
    EXPECT_EQ(third, items.FindItemID(2));
    EXPECT_EQ(nullptr, items.FindItemID(1));
    // The deletion is announced first, while the item is still in the list, and then the two
    // extraction steps follow.
    EXPECT_EQ((std::vector<std::string>{"added:0", "added:1", "added:2", "deleting:1", "extracting:1", "extracted:1",
                                        "added:3"}),
              items.Events);
}

TEST(TWrapItems, ItemsMoveBetweenListsAndByIndex) {
    TWrapItems left, right;
    TWrapItem* a = left.New();
    a->SetName("Amount");
    TWrapItem* b = left.New();
    b->SetIndex(0);
    EXPECT_EQ(b, left.First());
    b->SetIndex(5);
    EXPECT_EQ(b, left.First()) << "an index past the end is ignored";
    EXPECT_EQ(a, left.FindByName("AMOUNT"));

    // Moves the item from left to right but leaves its ownership with left. Membership and
    // ownership are separate, so deleting through either list has to reach the owner.
    a->SetItems(&right);
    EXPECT_EQ(1, left.Count());
    EXPECT_EQ(a, right.First());
    EXPECT_EQ(&left, a->Owner()) << "the list that made it still owns it";
    // The pointer a dangles from here on and must not be used again.
    right.Delete(0); // frees a through its owner
    EXPECT_EQ(0, right.Count());

    // This item is owned by the pointer alone. Joining a list does not hand it over, so the reset
    // below frees it once.
    auto mine = std::make_unique<TWrapItem>();
    mine->SetItems(&right);
    EXPECT_EQ(1, right.Count());
    mine.reset();
    EXPECT_EQ(0, right.Count()) << "a freed item leaves its list";
}

TEST(TWrapItems, AssignCopiesTheItems) {
    TWrapItems source;
    source.SetItemClass([] { return std::make_unique<TNamedItem>(); });
    source.New()->SetName("x");
    source.New()->SetName("y");
    TWrapItems copy;
    copy.SetItemClass([] { return std::make_unique<TNamedItem>(); });
    // An item that is there before the copy. The count of 2 afterwards shows that Assign replaces
    // the contents instead of appending.
    copy.New();
    copy.Assign(&source);
    ASSERT_EQ(2, copy.Count());
    EXPECT_EQ("y", copy.Last()->Name());
    EXPECT_EQ("x", copy.GetItemAttr(0, 0));
}

TEST(TKeyRec, CodeNameAndSaturatingHits) {
    TKeyRec key;
    key.Code = "12";
    key.Name = "Cash";
    EXPECT_EQ("12 \u2013 Cash", key.CodeName());
    key.Code.clear();
    EXPECT_EQ("Cash", key.CodeName());

    for (int i = 0; i < 300; ++i)
        key.HitIt();
    EXPECT_EQ(127, key.Hit) << "stops instead of wrapping to -128";
    EXPECT_TRUE(key.HasHit());

    TKeyArray keys(3);
    // Whether a key exists depends on its Hit being other than 0. An index outside the array
    // answers false instead of raising.
    keys[2].Hit = -1;
    EXPECT_TRUE(TKeyArrayHelper::IsExists(keys, 2)) << "negative markers count";
    EXPECT_FALSE(TKeyArrayHelper::IsExists(keys, 1));
    EXPECT_FALSE(TKeyArrayHelper::IsExists(keys, 3));
    EXPECT_FALSE(TKeyArrayHelper::IsExists(keys, -1));
}

TEST(TprmPaintColumns, SumsWidths) {
    TprmPaintColumns columns;
    columns.Add("a", 10);
    columns.Add()->SetWidth(5);
    TprmPaintColumn other;
    other.SetName("b");
    other.SetWidth(7);
    columns.SetItem(0, other);
    EXPECT_EQ("b", columns.GetItem(0)->Name());
    // 7 + 5: the width of 10 went away with the column that was replaced.
    EXPECT_EQ(12, columns.SumWidth());
}
