/*
 * Pins down the parameter bag that MakeParams builds: how names are matched, how a value written
 * in one form reads back in another, and how bags are filled, merged, copied and freed. GetParam
 * creates a missing item while ItemOfName returns null for it, so the order of calls matters
 * wherever existence is tested. Most tests write through one setter or a text and read through a
 * different getter, since values pass between types as text. Objects are the exception: they
 * travel in a slot of their own, which text cannot fill.
 */
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

using prmClasses::MakeParams;

namespace {

class TSession : public TObject {
public:
    std::string ClassName() const override { return "TSession"; }
};

// Gives the decimal text of an object's address, the same text an object item shows, so that a
// test can try to feed it back in as a value.
std::string AddressText(const TObject* Object) {
    return rtl::IntToStr(static_cast<Int64>(reinterpret_cast<intptr_t>(Object)));
}

} // namespace

TEST(TMiscParams, NamesIgnoreCaseInEveryAlphabet) {
    auto bag = MakeParams();
    IParamItem* total = bag->GetParam("Total");
    // Comparing pointers shows that both spellings reach the very same item and not an equal copy.
    EXPECT_EQ(total, bag->ItemOfName("TOTAL"));
    EXPECT_EQ("Total", bag->ItemOfName("total")->GetName()) << "the name as first given";

    IParamItem* greek = bag->GetParam("\u03A3\u03A5\u039D\u039F\u039B\u039F"); // ΣΥΝΟΛΟ
    EXPECT_EQ(greek, bag->ItemOfName("\u03C3\u03C5\u03BD\u03BF\u03BB\u03BF"));
    IParamItem* cyrillic = bag->GetParam("\u0418\u0422\u041E\u0413"); // ИТОГ
    EXPECT_EQ(cyrillic, bag->ItemOfName("\u0438\u0442\u043E\u0433"));
    // Three names were looked up in several spellings, and the other spellings added no items.
    EXPECT_EQ(3, dynamic_cast<TMiscParams*>(bag.get())->Count());
}

TEST(TMiscParams, ReadingANameCreatesItButTestingDoesNot) {
    auto bag = MakeParams();
    // These questions must come before GetParam, which would create "x" and make IsExist true from
    // then on.
    EXPECT_FALSE(bag->IsExist("x"));
    EXPECT_EQ(nullptr, bag->ItemOfName("x"));
    EXPECT_TRUE(bag->IsEmpty("x"));
    EXPECT_FALSE(bag->IsExist("x")) << "IsEmpty creates nothing";

    IParamItem* x = bag->GetParam("x");
    ASSERT_NE(nullptr, x);
    EXPECT_TRUE(bag->IsExist("x"));
    // A fresh item exists but is still empty; existence and emptiness are separate questions.
    EXPECT_TRUE(bag->IsEmpty("x"));
    x->SetAsInteger(5);
    EXPECT_FALSE(bag->IsEmpty("X"));
}

TEST(TMiscParams, NilItemsReadAsEmpty) {
    auto bag = MakeParams();
    // The lookup gives null, and the ParamAs helpers turn null into the zero value of their type,
    // so a caller may chain lookup and read without a check.
    const IParamItem* missing = bag->ItemOfName("nothing");
    EXPECT_FALSE(prmClasses::ParamIsExist(missing));
    EXPECT_TRUE(prmClasses::ParamIsEmpty(missing));
    EXPECT_EQ("", prmClasses::ParamAsString(missing));
    EXPECT_EQ(0, prmClasses::ParamAsInteger(missing));
    EXPECT_FALSE(prmClasses::ParamAsBoolean(missing));
    EXPECT_EQ(nullptr, prmClasses::ParamAsObject(missing));
    EXPECT_EQ(0.0, prmClasses::ParamAsDateTime(missing).Value);
}

TEST(TMiscParams, BooleansWrittenTwoWaysReadTheSame) {
    auto bag = MakeParams();
    bag->GetParam("set")->SetAsBoolean(true);
    // AddValue writes "true" where SetAsBoolean writes "True", so readers must accept either case.
    bag->AddValue("loaded", TValue::From(true));
    EXPECT_EQ("True", bag->GetParam("set")->GetAsString());
    EXPECT_EQ("true", bag->GetParam("loaded")->GetAsString());
    EXPECT_TRUE(bag->GetParam("set")->GetAsBoolean());
    EXPECT_TRUE(bag->GetParam("loaded")->GetAsBoolean());
    bag->GetParam("set")->SetAsBoolean(false);
    EXPECT_EQ("False", bag->GetParam("set")->GetAsString());

    struct Case {
        const char* Text;
        bool Value;
    };
    // In these rows a text beginning with 1, T or Y, in either case, reads as true. Blanks are not
    // skipped, so " 1" is false, and being non-zero is not enough: "2" and "-1" are false too.
    const Case cases[] = {{"1", true},  {"T", true},   {"t", true},   {"Y", true},    {"yes", true},
                          {"0", false}, {"F", false},  {"n", false},  {"", false},    {"2", false},
                          {"x", false}, {" 1", false}, {"-1", false}, {"True", true}, {"false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        bag->GetParam("b")->SetAsString(c.Text);
        EXPECT_EQ(c.Value, bag->GetParam("b")->GetAsBoolean());
    }
}

TEST(TMiscParams, DatesTravelAsUnixSeconds) {
    auto bag = MakeParams();
    IParamItem* item = bag->GetParam("date");
    const TDateTime y2k = rtl::EncodeDate(2000, 1, 1);
    item->SetAsDateTime(y2k);
    // 1 January 2000 is day 36526 of TDateTime and the Unix epoch is day 25569; the 10957 days
    // between them times 86400 seconds give 946684800.
    EXPECT_EQ("946684800", item->GetAsString());
    EXPECT_EQ(y2k.Value, item->GetAsDateTime().Value);
    // A zero date becomes an empty text instead of a count of seconds, so "no date" also reads as
    // an empty item.
    item->SetAsDateTime(0);
    EXPECT_EQ("", item->GetAsString());
    // A date that arrives as a TValue is converted to Unix seconds as well, with its time of day
    // included.
    bag->AddValue("loaded", TValue::From(rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)));
    EXPECT_EQ("1709634030", bag->GetParam("loaded")->GetAsString());

    struct Case {
        const char* Text;
        TDateTime Value;
    };
    // The reader takes three forms: whole Unix seconds, an ISO date, and a day number with a
    // fraction, where 36526.5 is noon on 1 January 2000. Words and impossible dates such as month
    // 13 read as 0.
    const Case cases[] = {
        {"", 0},           {"946684800", y2k}, {"2000-01-02", rtl::EncodeDate(2000, 1, 2)}, {"36526.5", 36526.5},
        {"not a date", 0}, {"2000-13-45", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        item->SetAsString(c.Text);
        EXPECT_DOUBLE_EQ(c.Value.Value, item->GetAsDateTime().Value);
    }
}

TEST(TMiscParams, NumbersReadAsZeroWhenTheTextHoldsNone) {
    auto bag = MakeParams();
    IParamItem* item = bag->GetParam("n");
    struct Case {
        const char* Text;
        Integer AsInteger;
        Int64 AsInt64;
        double AsDouble;
        const char* AsCurrency;
    };
    // Whole-number getters do not cut off fractions: "12.5" reads as 0, not 12. A value too large
    // for Integer also reads as 0 instead of wrapping, so 9000000000 comes back only through the
    // Int64, double and currency getters.
    const Case cases[] = {
        {"42", 42, 42, 42, "42"},     {"-7", -7, -7, -7, "-7"},
        {"12.5", 0, 0, 12.5, "12.5"}, {"9000000000", 0, 9000000000LL, 9e9, "9000000000"},
        {"abc", 0, 0, 0, "0"},        {"", 0, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        item->SetAsString(c.Text);
        EXPECT_EQ(c.AsInteger, item->GetAsInteger());
        EXPECT_EQ(c.AsInt64, item->GetAsInt64());
        EXPECT_DOUBLE_EQ(c.AsDouble, item->GetAsDouble());
        EXPECT_EQ(rtl::StrToCurr(c.AsCurrency), item->GetAsCurrency());
    }
    // All four decimals of a currency survive, and the double 0.1 is written in its short form
    // without binary rounding digits.
    item->SetAsCurrency(rtl::StrToCurr("1234.5678"));
    EXPECT_EQ("1234.5678", item->GetAsString());
    item->SetAsDouble(0.1);
    EXPECT_EQ("0.1", item->GetAsString());
    item->SetAsInt64(-9000000000LL);
    EXPECT_EQ("-9000000000", item->GetAsString());
}

TEST(TMiscParams, TextLinesSplitAtTheFirstEqualsSign) {
    // The input mixes both line endings and has none after the last line; GetText evens this out
    // to "\r\n" after each line, the last included.
    auto bag = MakeParams("a=1\r\nb=x=y\nc=");
    EXPECT_EQ("1", bag->GetParam("a")->GetAsString());
    EXPECT_EQ("x=y", bag->GetParam("b")->GetAsString());
    EXPECT_TRUE(bag->IsExist("c"));
    EXPECT_EQ("a=1\r\nb=x=y\r\nc=\r\n", bag->GetText());

    bag->SetText("A=2\r\nd=4");
    EXPECT_EQ("2", bag->GetParam("a")->GetAsString()) << "SetText adds and overwrites";
    EXPECT_EQ("4", bag->GetParam("d")->GetAsString());
    EXPECT_TRUE(bag->IsExist("c")) << "the bag is not cleared first";

    auto plain = MakeParams("plain");
    EXPECT_EQ("plain", plain->ItemOfName("")->GetAsString()) << "a line without = is the empty name";
    EXPECT_EQ("", plain->GetText()) << "the empty name is never enumerated";
    EXPECT_EQ(0, plain->EnumItems().Count());
}

TEST(TMiscParams, MakeParamsFromArraysStopsAtTheShorterOne) {
    // "c" has no value to go with it and is not created at all, not even as an empty item.
    auto bag = MakeParams({"a", "b", "c"}, {TValue::From(1), TValue::From(std::string("two"))}, "pair");
    EXPECT_EQ("pair", bag->GetName());
    EXPECT_EQ(2, bag->EnumItems().Count());
    EXPECT_EQ("1", bag->GetParam("a")->GetAsString());
    EXPECT_EQ("two", bag->GetParam("b")->GetAsString());
    EXPECT_FALSE(bag->IsExist("c"));
}

TEST(TMiscParams, MakeParamsFromLinesUsesTheListSeparator) {
    TStringList lines;
    // Since the list separates with a colon, the equals sign in "b:x=y" is ordinary value text.
    lines.SetNameValueSeparator(':');
    lines.Add("a:1");
    lines.Add("b:x=y");
    auto bag = MakeParams(&lines, "lines");
    EXPECT_EQ("1", bag->GetParam("a")->GetAsString());
    EXPECT_EQ("x=y", bag->GetParam("b")->GetAsString());
    // The cast selects the list overload for a null pointer; the result is an empty bag, not a
    // null one.
    EXPECT_EQ(0, MakeParams(static_cast<const TStrings*>(nullptr), "none")->EnumItems().Count());
}

TEST(TMiscParams, MergeOverwritesAndAssignReplaces) {
    auto source = MakeParams("A=2");
    auto merged = MakeParams("a=1\r\nc=3");
    merged->Merge(source);
    EXPECT_EQ("2", merged->GetParam("a")->GetAsString());
    EXPECT_EQ("a", merged->GetParam("a")->GetName()) << "the target keeps its name";
    EXPECT_EQ("3", merged->GetParam("c")->GetAsString());

    auto assigned = MakeParams("a=1\r\nc=3");
    // The old items go first, so "c" disappears here, whereas Merge above kept it.
    assigned->AssignParams(source);
    EXPECT_EQ("2", assigned->GetParam("a")->GetAsString());
    EXPECT_FALSE(assigned->IsExist("c"));

    // A null source separates the two calls: Merge has nothing to add and changes nothing, while
    // AssignParams still empties the target.
    merged->Merge(static_cast<const IMiscParams*>(nullptr));
    EXPECT_TRUE(merged->IsExist("c"));
    assigned->AssignParams(static_cast<const IMiscParams*>(nullptr));
    EXPECT_EQ(0, assigned->EnumItems().Count());

    auto copy = MakeParams(merged, "copy");
    EXPECT_EQ("copy", copy->GetName());
    EXPECT_EQ(merged->GetText(), copy->GetText());
}

TEST(TMiscParams, EnumerationKeepsTheOrderOfFirstUse) {
    auto bag = MakeParams("z=1\r\na=2\r\nm=3");
    // "Z" finds the existing "z", so the value changes but its place at the front does not.
    bag->GetParam("Z")->SetAsString("9");
    std::string names;
    bag->Process([&names](IParamItem* Item, TObject*) { names += Item->GetName(); }, nullptr);
    EXPECT_EQ("zam", names);
    const TMiscParamsList items = bag->EnumItems();
    ASSERT_EQ(3, items.Count());
    EXPECT_EQ("9", items.Items(0)->GetAsString());
}

TEST(TMiscParams, JsonOfParamsLeavesOutEmptyTexts) {
    // "b" exists with an empty text and is left out of the JSON, so the output cannot tell an
    // empty item from one that was never created.
    auto bag = MakeParams("a=1\r\nb=");
    bag->GetParam("n")->SetAsInteger(5);
    const auto json = prmClasses::JsonOfParams(bag);
    ASSERT_NE(nullptr, json);
    EXPECT_EQ(R"({"a":"1","n":"5"})", pmpClasses::JsonText(json.get())) << "texts are JSON strings";
    EXPECT_EQ(nullptr, prmClasses::JsonOfParams(static_cast<const IMiscParams*>(nullptr)));
}

TEST(TMiscParams, ObjectsTravelInTheirSlotNeverAsText) {
    // Bags refer to the object without owning it. It lives on the stack and is declared before
    // them, so it outlives each bag that points to it.
    TSession session;
    auto bag = MakeParams();
    bag->GetParam("Session")->SetAsObject(&session);
    EXPECT_EQ(&session, bag->GetParam("session")->GetAsObject());
    EXPECT_EQ(AddressText(&session), bag->GetParam("Session")->GetAsString()) << "shown, for display";
    EXPECT_FALSE(bag->IsEmpty("Session"));

    auto copy = MakeParams(bag, "copy");
    EXPECT_EQ(&session, copy->GetParam("Session")->GetAsObject()) << "bag to bag the slot is copied";
    auto merged = MakeParams();
    merged->Merge(bag);
    EXPECT_EQ(&session, merged->GetParam("Session")->GetAsObject());

    // A TValue that holds a TObject pointer fills the slot, unlike a text with the same address.
    auto loaded = MakeParams({"Session"}, {TValue::From(static_cast<TObject*>(&session))});
    EXPECT_EQ(&session, loaded->GetParam("Session")->GetAsObject());

    // Text from outside can never name an object, not even its exact address.
    auto fromText = MakeParams("Session=" + AddressText(&session));
    EXPECT_EQ(nullptr, fromText->GetParam("Session")->GetAsObject());
    // The text does contain the address under "Session", yet reading it back gives only a string,
    // so a trip through text loses the object.
    auto fromLines = MakeParams(bag->GetText());
    EXPECT_EQ(nullptr, fromLines->GetParam("Session")->GetAsObject());
    bag->GetParam("Other")->SetAsString(AddressText(&session));
    EXPECT_EQ(nullptr, bag->GetParam("Other")->GetAsObject());

    // Any other write empties the slot.
    bag->GetParam("Session")->SetAsString("x");
    EXPECT_EQ(nullptr, bag->GetParam("Session")->GetAsObject());
    copy->GetParam("Session")->SetAsInteger(1);
    EXPECT_EQ(nullptr, copy->GetParam("Session")->GetAsObject());
}

TEST(TMiscParams, TheLastReferenceFreesTheBag) {
    // A weak_ptr does not count as an owner, so it can watch the bag without keeping it alive past
    // the inner scope.
    std::weak_ptr<IMiscParams> watch;
    {
        auto bag = MakeParams("a=1");
        EXPECT_EQ(1, bag->GetRefCount());
        {
            std::shared_ptr<IMiscParams> second = bag;
            EXPECT_EQ(2, bag->GetRefCount());
        }
        EXPECT_EQ(1, bag->GetRefCount());
        watch = bag;
    }
    EXPECT_TRUE(watch.expired());
}

TEST(TMiscParams, ClearDropsEveryItem) {
    auto bag = MakeParams("a=1\r\nb=2");
    bag->Clear();
    EXPECT_FALSE(bag->IsExist("a"));
    EXPECT_EQ("", bag->GetText());
    // A cleared bag stays usable, and the old value of "a" does not come back.
    bag->GetParam("a")->SetAsString("3");
    EXPECT_EQ("a=3\r\n", bag->GetText());
}
