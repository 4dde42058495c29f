/*
 * Tests the name and value bag TManagedParams, the PDataString handles to its values, and
 * TManagedParamsArray, a list of such bags. Values are held as text: typed setters write a text
 * form, and typed getters parse it again on each read. A handle refers to a pair inside the bag,
 * so writing through it changes the bag. GetData adds a missing name, while Find returns a nil
 * handle. Types given to UpdateType are kept as extra pairs in the same bag and steer how the JSON
 * is written.
 */
#include "framework/params/pmpClasses.h"

#include "testing/kvTempDir.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

namespace {

// Amounts come from text so that expected values with four decimals are exact and do not pass
// through a double.
Currency C(const char* Text) {
    return rtl::StrToCurr(Text);
}

std::string Compact(const TDON_Value* Value) {
    return pmpClasses::JsonText(Value);
}

TEST(pmpClassesParams, GetDataAddsAndFindDoesNot) {
    TManagedParams params;
    EXPECT_EQ(params.Find("Total"), nullptr);
    EXPECT_EQ(params.Count(), 0);
    // Even this read adds the pair, so code that only wants to know whether a name is there must
    // use Find.
    EXPECT_EQ(params.GetData("Total").AsString(), "");
    EXPECT_EQ(params.Count(), 1);
    EXPECT_EQ(params.GetPairs(0)->Key, "Total");
}

TEST(pmpClassesParams, NamesIgnoreCaseAndTheFirstPairWins) {
    TManagedParams params;
    const PDataString upper = params.GetData("A");
    EXPECT_EQ(params.GetData("a"), upper);
    EXPECT_EQ(params.Count(), 1);
    // AppendPair does not look for an existing name, so the bag now holds A, b and B. Lookups by
    // name stop at b, and the last pair can be reached only by index.
    params.AppendPair("b", "first");
    params.AppendPair("B", "second");
    EXPECT_EQ(params.Find("b").AsString(), "first");
    EXPECT_EQ(params.IndexOf("B"), 1);
    EXPECT_EQ(params.IndexOf("c"), -1);
    EXPECT_TRUE(params.Exists("A"));
    PDataString found;
    EXPECT_TRUE(params.Find("b", found));
    EXPECT_EQ(found.AsString(), "first");
    EXPECT_FALSE(params.Find("z", found));
    // A failed search clears the handle, so the value found earlier is not mistaken for a result.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(params.GetItems(2).AsString(), "second");
    EXPECT_EQ(params.GetItems(3), nullptr);
    EXPECT_EQ(params.GetItems(-1), nullptr);
    EXPECT_EQ(params.GetPairs(3), nullptr);
    EXPECT_EQ(params.GetPairs(1)->NameValue(), "b=first");
}

TEST(pmpClassesParams, CopiesAreIndependent) {
    TManagedParams original;
    original.GetData("x").SetAsInteger(1);
    TManagedParams copy = original;
    copy.GetData("x").SetAsInteger(2);
    EXPECT_EQ(original.Find("x").AsInteger(), 1);
    TManagedParams assigned;
    assigned.Assign(copy);
    EXPECT_EQ(assigned.Find("x").AsInteger(), 2);
    EXPECT_EQ(original.Pointer(), &original);
}

TEST(pmpClassesParams, ForEachMayChangeValues) {
    TManagedParams params(std::vector<std::string>{"a", "b"}, std::vector<std::string>{"1", "2"});
    std::string names;
    // Value is passed by value but is a handle, so the write lands in the bag: "2" becomes "20".
    params.ForEach([&](const std::string& Name, PDataString Value) {
        names += Name;
        Value.SetAsInteger(Value.AsInteger() * 10);
    });
    EXPECT_EQ(names, "ab");
    EXPECT_EQ(params.Find("b").AsInteger(), 20);
}

TEST(pmpClassesParams, JsonLoadKeepsEveryMemberAndTheNumberText) {
    // Loading appends every member, so both a pairs stay, unlike in the settings list, where equal
    // names merge.
    TManagedParams params(R"({"a": 1, "a": 2, "b": {"x": [1, {"y": 2}]}, "d": null, "e": 1.50, "f": true,)"
                          R"( "g": "t\"\u00e9\n", "h": [], "i": 12345678901234567890})");
    ASSERT_EQ(params.Count(), 9);
    const char* expected[][2] = {{"a", "1"},
                                 {"a", "2"},
                                 {"b", ""},
                                 {"d", "null"},
                                 {"e", "1.50"},
                                 {"f", "true"},
                                 {"g", "t\"\xC3\xA9\n"},
                                 {"h", ""},
                                 {"i", "12345678901234567890"}};
    for (Int64 i = 0; i < params.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params.GetPairs(i)->Key, expected[i][0]);
        EXPECT_EQ(params.GetPairs(i)->Value, expected[i][1]);
    }
    EXPECT_EQ(params.Find("a").AsInteger(), 1);
}

TEST(pmpClassesParams, JsonLoadOfOtherTextLeavesTheBagEmpty) {
    // Only one complete JSON object counts. Other top-level values, text after the closing brace,
    // hexadecimal numbers, bare words and single quotes are all refused, and the earlier content
    // is gone as well.
    const char* texts[] = {"",     "[1,2]",        "12",          "\"x\"",  "{", "{\"a\":}", "{\"a\":1} x",
                           "null", "{\"a\":0x10}", "{\"a\":yes}", "{'a':1}"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TManagedParams params;
        params.GetData("old").SetAsString("value");
        params.SetAsJson(text);
        EXPECT_EQ(params.Count(), 0);
    }
    // Nesting deeper than the readers take is refused, not followed.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(TManagedParams(deep).Count(), 0);
}

TEST(pmpClassesParams, ConstructorsFromAJsonTreeAndFromValues) {
    auto tree = pmpClasses::ParseJSONValue(R"({"n": 2.50, "s": "x", "o": {}, "b": false, "z": null, "n": 3})");
    // The cast is valid because the text above is known to be an object. The tree keeps the
    // repeated n, so six pairs arrive.
    const TManagedParams fromTree(*static_cast<TDON_Object*>(tree.get()));
    ASSERT_EQ(fromTree.Count(), 6);
    EXPECT_EQ(fromTree.Pairs()[0].Value, "2.50");
    EXPECT_EQ(fromTree.Pairs()[2].Value, "");
    EXPECT_EQ(fromTree.Pairs()[3].Value, "false");
    EXPECT_EQ(fromTree.Pairs()[4].Value, "null");
    EXPECT_EQ(fromTree.Pairs()[5].Key, "n");

    // One day after the start of Unix time, hence 86400 in storage form.
    const TDateTime day = rtl::EncodeDate(1970, 1, 2);
    // Storage form: dates as Unix seconds, Booleans "true"; missing values empty.
    TManagedParams stored({"d", "b", "m", "x", "d"},
                          {TValue::From(day), TValue::From(true), TValue::From(C("1234.5"))});
    // Five names give four pairs because the second d reuses the first. It has no value of its
    // own, so it overwrites 86400 with empty text.
    ASSERT_EQ(stored.Count(), 4);
    EXPECT_EQ(stored.Find("d").AsString(), "");
    EXPECT_EQ(stored.Find("b").AsString(), "true");
    EXPECT_EQ(stored.Find("m").AsString(), "1234.5");
    EXPECT_EQ(stored.Find("x").AsString(), "");
    EXPECT_EQ(TManagedParams({"d"}, {TValue::From(day)}).Find("d").AsString(), "86400");

    // Display form.
    EXPECT_EQ(TManagedParams::FromValue("m", TValue::From(C("1234.5"))).Find("m").AsString(), "1,234.5");
    // Display form is meant for reading: a negative amount stands in brackets, and the name
    // without a value gets empty text.
    const TManagedParams display = MakeParamsEx({"d", "m", "y"}, {TValue::From(day), TValue::From(C("-2"))});
    EXPECT_EQ(display.Pairs()[0].Value, "1970-01-02 00:00");
    EXPECT_EQ(display.Pairs()[1].Value, "(2)");
    EXPECT_EQ(display.Pairs()[2].Value, "");
}

struct TypedCase {
    const char* Name;
    const char* Value;
    TkvDataType Type;
    const char* Json; // GetAsJson of the bag holding only this pair and its type
};

TEST(pmpClassesParams, TypedJsonFormByKind) {
    // Zero, blank and unreadable numbers are left out, but a Boolean is always written, even when
    // its text is empty. Dates become Unix seconds whichever form the text has. The currency and
    // big cases have more digits than a double can hold, so they pass only if the digits are not
    // routed through one.
    const TypedCase cases[] = {
        {"untyped", "x", dtUnknown, R"({"v":"x"})"},
        {"untyped empty", "", dtUnknown, "{}"},
        {"integer", "5", dtInteger, R"({"v":5})"},
        {"integer zero", "0", dtInteger, "{}"},
        {"integer text", "abc", dtInteger, "{}"},
        {"boolean no", "no", dtBoolean, R"({"v":false})"},
        {"boolean empty", "", dtBoolean, R"({"v":false})"},
        {"boolean yes", "Yes", dtBoolean, R"({"v":true})"},
        {"currency exact", "922337203685477.5807", dtCurrency, R"({"v":922337203685477.5807})"},
        {"currency zero", "0.00", dtCurrency, "{}"},
        {"float", "1.25", dtFloat, R"({"v":1.25})"},
        {"float zero", "0", dtFloat, "{}"},
        {"date seconds", "86400", dtDate, R"({"v":86400})"},
        {"date-time ISO", "2024-03-05T10:20:30", dtDateTime, R"({"v":1709634030})"},
        {"date-time empty", "", dtDateTime, "{}"},
        {"big exact", "9007199254740993", dtBig, R"({"v":9007199254740993})"},
        {"time as text", "10:20", dtTime, R"({"v":"10:20"})"},
        {"string", "a\"b", dtString, R"({"v":"a\"b"})"},
        {"memo empty", "", dtMemo, "{}"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TManagedParams params;
        params.GetData("v").SetAsString(c.Value);
        // UpdateType adds a pair of its own, yet the expected text holds only v.
        if (c.Type != dtUnknown) params.UpdateType("v", c.Type);
        EXPECT_EQ(params.GetAsJson(), c.Json);
    }
}

TEST(pmpClassesParams, TypedJsonObjectMatchesTheText) {
    TManagedParams params;
    params.GetData("id").SetAsInteger(42);
    params.GetData("name").SetAsString("Ann");
    params.GetData("paid").SetAsBoolean(true);
    params.GetData("amount").SetAsCurrency(C("12.5"));
    params.GetData("blank").SetAsString("");
    // Names and types match by position. The pair name has no type and is written as a string.
    params.UpdateType({"id", "paid", "amount"}, {dtInteger, dtBoolean, dtCurrency});
    const std::string expected = R"({"id":42,"name":"Ann","paid":true,"amount":12.5})";
    EXPECT_EQ(params.GetAsJson(), expected);
    const std::unique_ptr<TDON_Object> object = params.AsJsonObject();
    EXPECT_EQ(Compact(object.get()), expected);
    // The type is an ordinary pair whose name has this prefix and whose value is the number of the
    // type. It counts in Count and can be found in any case.
    EXPECT_EQ(params.Find("_DataType_.id").AsInteger(), dtInteger);
    EXPECT_EQ(params.Find("_DATATYPE_.paid").AsInteger(), dtBoolean);
}

TEST(pmpClassesParams, EmptyBagsAndEmptyValuesInJson) {
    TManagedParams params;
    // No pairs at all gives empty text, while a single blank pair gives an empty object. A reader
    // of this text has to accept both.
    EXPECT_EQ(params.GetAsJson(), "");
    params.GetData("only");
    EXPECT_EQ(params.GetAsJson(), "{}");
}

TEST(pmpClassesParams, DataStringAndTypedJsonFormsRoundTrip) {
    TManagedParams params;
    params.GetData("name").SetAsString("quote \" back \\ tab \t line \n ünï \U0001F600");
    params.GetData("amount").SetAsCurrency(C("-1234567890123.4567"));
    params.GetData("id").SetAsInt64(9007199254740993);
    params.GetData("when").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    params.GetData("flag").SetAsBoolean(false);
    params.GetData("ratio").SetAsDouble(0.1);
    // Without these types the values would go out as quoted strings.
    params.UpdateType({"amount", "id", "when", "flag", "ratio"}, {dtCurrency, dtBig, dtDateTime, dtBoolean, dtFloat});

    const TManagedParams back(params.GetAsJson());
    TManagedParams read = back;
    EXPECT_EQ(read.Find("name").AsString(), params.Find("name").AsString());
    EXPECT_EQ(read.Find("amount").AsCurrency(), C("-1234567890123.4567"));
    EXPECT_EQ(read.Find("id").AsInt64(), 9007199254740993);
    EXPECT_EQ(read.Find("when").AsDateTime(), rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    EXPECT_FALSE(read.Find("flag").AsBoolean());
    EXPECT_EQ(read.Find("ratio").AsDouble(), 0.1);
    // The type pairs do not travel.
    EXPECT_EQ(read.Count(), 6);
}

TEST(pmpClassesParams, TypedReadsAndWrites) {
    TManagedParams params;
    const PDataString value = params.GetData("v");
    struct IntegerCase {
        const char* Text;
        Integer AsInteger;
        Int64 AsInt64;
    };
    // The whole text must be a number that fits: 12.5 reads as 0 and not 12, and 99999999999 is 0
    // as an Integer but intact as an Int64.
    const IntegerCase integers[] = {{"12.5", 0, 0}, {"abc", 0, 0}, {"99999999999", 0, 99999999999},
                                    {"-7", -7, -7}, {"", 0, 0},    {"2147483647", 2147483647, 2147483647}};
    for (const IntegerCase& c : integers) {
        SCOPED_TRACE(c.Text);
        value.SetAsString(c.Text);
        EXPECT_EQ(value.AsInteger(), c.AsInteger);
        EXPECT_EQ(value.AsInt64(), c.AsInt64);
    }
    value.SetAsDouble(1.0 / 3);
    // Fifteen digits are stored, so reading this back does not give exactly 1.0 / 3.
    EXPECT_EQ(value.AsString(), "0.333333333333333");
    value.SetAsString("NAN");
    EXPECT_EQ(value.AsDouble(), 0);
    // A comma is not taken as the decimal point, so the whole text reads as 0 and not as 1.
    value.SetAsString("1,5");
    EXPECT_EQ(value.AsDouble(), 0);
    value.SetAsCurrency(C("-0.5"));
    EXPECT_EQ(value.AsString(), "-0.5");
    value.SetAsString("x");
    EXPECT_EQ(value.AsCurrency(), Currency());
    value.SetAsBoolean(true);
    // The setter writes a capital T, while the storage form made from a TValue is lower case. Both
    // read as true, since only the first character counts.
    EXPECT_EQ(value.AsString(), "True");
    value.SetAsColor(0x1FFFFFFF);
    EXPECT_EQ(value.AsColor(), 0x1FFFFFFF);
    TObject object;
    value.SetAsObject(&object);
    // The same pointer comes back, not a copy, so the object must outlive the use of the value.
    EXPECT_EQ(value.AsObject(), &object);
}

TEST(pmpClassesParams, BooleanReadsByTheFirstCharacter) {
    struct Case {
        const char* Text;
        bool Value;
    };
    // Only y, t and 1 mean true, in either case; 2 is false although it is not zero.
    const Case cases[] = {{"yes", true}, {"Y", true},      {"1", true},  {"True", true}, {"t", true}, {"no", false},
                          {"0", false},  {"false", false}, {"x", false}, {"2", false},   {"", false}};
    TManagedParams params;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        params.GetData("b").SetAsString(c.Text);
        EXPECT_EQ(params.Find("b").AsBoolean(), c.Value);
    }
}

TEST(pmpClassesParams, DateTimeReadsFourForms) {
    struct Case {
        const char* Text;
        double Expected;
    };
    // Whole numbers, with or without a sign, are Unix seconds, while 45000.5 is taken as the date
    // value itself. A time alone has no day part.
    const Case cases[] = {
        {"", 0},
        {"86400", rtl::EncodeDate(1970, 1, 2)},
        {"-86400", rtl::EncodeDate(1969, 12, 31)},
        {"+86400", rtl::EncodeDate(1970, 1, 2)},
        {"45000.5", 45000.5},
        {"2024-03-05", rtl::EncodeDate(2024, 3, 5)},
        {"2024-03-05T10:20:30", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
        {"2024-03-05 10:20:30", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
        {"10:20", rtl::EncodeTime(10, 20, 0, 0)},
    };
    TManagedParams params;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        params.GetData("d").SetAsString(c.Text);
        EXPECT_EQ(params.Find("d").AsDateTime().Value, c.Expected);
    }
    params.GetData("d").SetAsString("45000.75");
    // Only the fraction of the day is kept: 45000.75 gives 0.75, which is 18:00.
    EXPECT_EQ(params.Find("d").AsTime().Value, 0.75);

    params.GetData("d").SetAsDateTime(rtl::EncodeDate(1970, 1, 2));
    EXPECT_EQ(params.Find("d").AsString(), "86400");
    params.GetData("d").SetAsDateTime(0);
    // The zero date is stored as empty text, and empty text reads as 0, so an unset date survives
    // the round trip.
    EXPECT_EQ(params.Find("d").AsString(), "");

    // An impossible date raises and leaves the text as it was; a text without
    // any date part reads as the day 0.
    params.GetData("d").SetAsString("2024-13-05");
    EXPECT_THROW((void)params.Find("d").AsDateTime(), EConvertError);
    EXPECT_EQ(params.Find("d").AsString(), "2024-13-05");
    params.GetData("d").SetAsString("soon");
    EXPECT_EQ(params.Find("d").AsDateTime().Value, 0);
}

TEST(pmpClassesParams, ForeignKeys) {
    TManagedParams params;
    const PDataString value = params.GetData("f");
    // Each of these texts means no key and gives an empty TValue, not a key of 0.
    for (const char* text : {"", "0", "abc"}) {
        SCOPED_TRACE(text);
        value.SetAsString(text);
        EXPECT_TRUE(value.AsForeign().IsEmpty());
    }
    value.SetAsString("42");
    EXPECT_EQ(value.AsForeign().Kind(), tkInt64);
    EXPECT_EQ(value.AsForeign().AsInt64(), 42);
    value.SetAsForeign(TValue());
    EXPECT_EQ(value.AsString(), "");
    // A zero key is stored as empty text, just like an empty TValue.
    value.SetAsForeign(TValue::From(Integer{0}));
    EXPECT_EQ(value.AsString(), "");
    value.SetAsForeign(TValue::From(Int64{7}));
    EXPECT_EQ(value.AsString(), "7");
    EXPECT_THROW(value.SetAsForeign(TValue::From(std::string("7"))), EInvalidCast);
    // A value of the wrong kind is refused before anything is written, so the old key is still
    // there.
    EXPECT_EQ(value.AsString(), "7");
}

TEST(pmpClassesParams, SignedAmountsClampBothWays) {
    struct Case {
        const char* Name;
        // Member pointers let each row choose its getter and setter. The setters are const because
        // they change the pair the handle refers to, not the handle.
        Currency (PDataString::*Read)() const;
        void (PDataString::*Write)(Currency) const;
        const char* Written; // stored text after writing -50
        const char* Read50;  // reading the text 50
        const char* ReadM50; // reading the text -50
    };
    // Debit and positive turn -50 into 0. Credit turns the sign round, so -50 is written and read
    // as 50, while negative keeps -50 as it is and reads 50 as 0.
    const Case cases[] = {
        {"debit", &PDataString::AsDebit, &PDataString::SetAsDebit, "0", "50", "0"},
        {"credit", &PDataString::AsCredit, &PDataString::SetAsCredit, "50", "0", "50"},
        {"positive", &PDataString::AsPositive, &PDataString::SetAsPositive, "0", "50", "0"},
        {"negative", &PDataString::AsNegative, &PDataString::SetAsNegative, "-50", "0", "-50"},
    };
    TManagedParams params;
    const PDataString value = params.GetData("v");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        (value.*c.Write)(C("-50"));
        EXPECT_EQ(value.AsString(), c.Written);
        value.SetAsString("50");
        EXPECT_EQ((value.*c.Read)(), C(c.Read50));
        value.SetAsString("-50");
        EXPECT_EQ((value.*c.Read)(), C(c.ReadM50));
    }
}

TEST(pmpClassesParams, NilDataStringsReadZeroAndRefuseWrites) {
    const PDataString nil;
    EXPECT_EQ(nil.AsString(), "");
    EXPECT_EQ(nil.AsInteger(), 0);
    EXPECT_EQ(nil.AsCurrency(), Currency());
    EXPECT_EQ(nil.AsDateTime().Value, 0);
    EXPECT_FALSE(nil.AsBoolean());
    EXPECT_TRUE(nil.AsBalance().IsEmpty());
    // Reads on a nil handle fall back to zero values, but a write has no pair to go to, so it
    // raises instead of being lost.
    EXPECT_THROW(nil.SetAsInteger(1), EInvalidOperation);
}

enum TMood : int { mdCalm, mdBusy };
const TTypeInfo* RttiEnumTypeInfo(TMood) {
    // The names are listed in the order of the enum values, so text "1" means mdBusy. The object
    // is static because callers receive its address.
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TMood", {"mdCalm", "mdBusy"});
    return &info;
}

TEST(pmpClassesParams, ValuesLoadAndUpdateByKind) {
    TManagedParams params;
    const PDataString value = params.GetData("v");
    value.LoadValue(TValue::From(rtl::EncodeDate(1970, 1, 2)));
    EXPECT_EQ(value.AsString(), "86400");
    // UpdateValue takes the wanted kind from the TValue it is given, so each target must already
    // hold a value of the right type.
    TValue date = TValue::From(TDateTime());
    value.UpdateValue(date);
    EXPECT_EQ(date.AsExtended(), rtl::EncodeDate(1970, 1, 2).Value);

    value.LoadValue(TValue::From(mdBusy));
    EXPECT_EQ(value.AsString(), "mdBusy");
    // An enum value can be read from its number as well as from its name.
    value.SetAsString("1");
    TValue mood = TValue::From(mdCalm);
    value.UpdateValue(mood);
    EXPECT_EQ(mood.AsString(), "mdBusy");

    // The largest Currency must keep all its digits on the way through the text.
    value.LoadValue(TValue::From(C("922337203685477.5807")));
    TValue amount = TValue::From(Currency());
    value.UpdateValue(amount);
    EXPECT_EQ(amount.AsCurrency(), Currency::MaxValue());

    value.LoadValue(TValue::From(true));
    TValue flag = TValue::From(false);
    value.UpdateValue(flag);
    EXPECT_TRUE(flag.AsBoolean());

    value.LoadValue(TValue::From(2.5));
    TValue real = TValue::From(0.0);
    value.UpdateValue(real);
    EXPECT_EQ(real.AsExtended(), 2.5);

    value.SetAsString("77");
    TValue count = TValue::From(Integer{0});
    value.UpdateValue(count);
    EXPECT_EQ(count.AsInteger(), 77);
    // The same text 77 now fills a string target, since the target decides the conversion.
    TValue text = TValue::From(std::string());
    value.UpdateValue(text);
    EXPECT_EQ(text.AsString(), "77");
}

TEST(pmpClassesParams, ConcatJoinsValuesAndAddsMissingNames) {
    TManagedParams params(std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{"x", "", "y"});
    // The empty b is skipped together with its separator, so one space stands between x and y.
    EXPECT_EQ(params.Concat({"a", "b", "c"}), "x y");
    EXPECT_EQ(params.Count(), 3);
    // This call changes the bag: d is missing and gets added, which raises the count from 3 to 4.
    EXPECT_EQ(params.Concat({"c", "d"}), "y");
    EXPECT_EQ(params.Count(), 4);
}

TEST(pmpClassesParams, LoadStringsSkipsIncompleteLines) {
    TManagedParams params;
    // CR, LF and both together end a line. Lines without a name, a value or an equals sign are
    // skipped, and only the first equals sign splits, so c gets x=y. Spaces are kept, which makes
    // " a " a different name from a, and the last line overwrites the first.
    params.LoadStrings("a=1\r\nb=\n=3\rc=x=y\nd\n a = 2 \na=3");
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params.Find("a").AsString(), "3");
    EXPECT_EQ(params.Find("c").AsString(), "x=y");
    EXPECT_EQ(params.Find(" a ").AsString(), " 2 ");
}

TEST(pmpClassesParams, SaveToFileWritesTheJsonAsUtf8) {
    kvtest::TempDir dir;
    TManagedParams params;
    params.GetData("name").SetAsString("é");
    params.SaveToFile(dir.File("p.json"));
    const TBytes bytes = kvUtils::LoadFileBytes(dir.File("p.json"));
    // The comparison covers the whole file, so a byte order mark at the start would fail it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{\"name\":\"\xC3\xA9\"}");
}

TEST(pmpClassesParams, RowsFromAndToJson) {
    // Elements that are not objects are dropped without leaving a gap, so id 2 is in row 1.
    TManagedParamsArray rows = TManagedParamsArray::FromJson(R"([{"id": 1, "v": "a"}, 5, {"id": 2}, [1], null])");
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Data(1, "id").AsInteger(), 2);
    EXPECT_EQ(rows.Data(2, "id"), nullptr);
    EXPECT_EQ(rows.AsJson(), R"([{"id":"1","v":"a"},{"id":"2"}])");
    EXPECT_EQ(Compact(rows.AsJsonArray().get()), rows.AsJson());

    // Create replaces the rows. A single object is not an array, so nothing is loaded and the
    // earlier rows are gone.
    rows.Create(R"({"id": 1})");
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.AsJson(), "");
    EXPECT_EQ(rows.First(), nullptr);
    EXPECT_EQ(rows.Last(), nullptr);
    rows.Create("[{}]");
    // A row without pairs is still written as an object, whereas a list without rows gives empty
    // text.
    EXPECT_EQ(rows.AsJson(), "[{}]");
}

TEST(pmpClassesParams, RowSearches) {
    TManagedParamsArray rows;
    const auto add = [&](const char* Id, const char* Number, const char* Uid) {
        // Add returns a handle to the row in the list, so the lines below fill that row directly.
        PManagedParams row = rows.Add();
        row->GetData("id").SetAsString(Id);
        row->GetData("no").SetAsString(Number);
        row->GetData("uid").SetAsString(Uid);
    };
    add("1", "1", "AbC");
    add("2", "1", "def");
    add("2", "2", "ghi");
    // Rows 1 and 2 both have id 2, and the first one wins. Comparing with Items shows that the
    // stored row is returned.
    EXPECT_EQ(rows.Find("id", Int64{2}), rows.Items(1));
    EXPECT_EQ(rows.Find("uid", std::string_view("ABC")), rows.Items(0));
    // Both names must match their values: row 1 has the id but not the number, so the search goes
    // on to row 2.
    EXPECT_EQ(rows.Find("id", "no", 2, 2), rows.Items(2));
    EXPECT_EQ(rows.Find("id", Int64{9}), nullptr);
    EXPECT_EQ(rows.Items(3), nullptr);
    EXPECT_EQ(rows.Last(), rows.Items(2));
    // The search reads through GetData: a row without the name gains it.
    EXPECT_EQ(rows.Find("missing", Int64{1}), nullptr);
    EXPECT_TRUE(rows.Items(0)->Exists("missing"));
    Int64 visited = 0;
    rows.ForEach([&](const TManagedParams&) { ++visited; });
    EXPECT_EQ(visited, 3);
}

TEST(pmpClassesParams, RowsBalance) {
    TManagedParamsArray rows;
    rows.Add()->LoadStrings("debit=10\ncredit=30");
    rows.Add()->LoadStrings("debit=5\ncredit=0");
    // The flag chooses the direction: true gives credit minus debit, 30 - 15 = 15, and false gives
    // debit minus credit.
    EXPECT_EQ(rows.Balance("debit", "credit", true), C("15"));
    EXPECT_EQ(rows.Balance("debit", "credit", false), C("-15"));
}

} // namespace
