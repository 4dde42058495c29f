/*
 * Checks how profiles and lists are written as JSON and read back. Each test profile describes its
 * properties in a table, from which the writer takes names and order and by which the reader finds
 * the setter for a name. Expected texts are compared to the byte, since the spacing and the mix of
 * JSON escapes with entities such as &quot; belong to the stored format. Where jq or Python is
 * installed, it confirms that an ordinary JSON parser accepts the text too.
 */
#include "framework/engines/prmJson.h"

#include "framework/engines/tests/prmTestItems.h"

#include "platform/rtl/rtlUnicode.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

enum TMood : int { mdCalm, mdBusyDay };
// The names stand in the order of the enumeration, since a value is turned into a name by its
// place: mdBusyDay is 1 and takes the second. The info is static, so the returned pointer stays
// valid.
const TTypeInfo* RttiEnumTypeInfo(TMood) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TMood", {"mdCalm", "mdBusyDay"});
    return &info;
}

// A small profile whose properties have defaults, so a test that sets one field gets a text with
// just that member.
class TFlatProfile : public TJsonProfile {
public:
    std::string ClassName() const override { return "TFlatProfile"; }
    static const TPropTable Table;

    Integer Count = 0;
    bool Active = false;
    std::string Title;
    TMood Mood = mdCalm;
    std::vector<std::string> Hooks;

    Integer GetCount() const { return Count; }
    void SetCount(Integer V) { Count = V; }
    bool GetActive() const { return Active; }
    void SetActive(bool V) { Active = V; }
    std::string GetTitle() const { return Title; }
    void SetTitle(const std::string& V) { Title = V; }
    TMood GetMood() const { return Mood; }
    void SetMood(TMood V) { Mood = V; }

protected:
    // Records how a load ended; BadValueEndsTheLoad relies on this to see that the hook runs even
    // when the load raises.
    void Loaded(bool Failed) override { Hooks.push_back(Failed ? "Loaded(true)" : "Loaded(false)"); }
};

// The order of the entries is the order in the written text. A property that still holds its
// declared default is left out, so a profile with Mood at mdCalm has no Mood member.
const TPropTable TFlatProfile::Table{
    "TFlatProfile",
    nullptr,
    {rtl::MakeProp("Count", &TFlatProfile::GetCount, &TFlatProfile::SetCount).WithDefault(0),
     rtl::MakeProp("Active", &TFlatProfile::GetActive, &TFlatProfile::SetActive).WithDefault(0),
     rtl::MakeProp("Title", &TFlatProfile::GetTitle, &TFlatProfile::SetTitle),
     rtl::MakeProp("Mood", &TFlatProfile::GetMood, &TFlatProfile::SetMood).WithDefault(mdCalm)},
    {}};
TPropTableRegistrar flatTable(&TFlatProfile::Table);

TEST(prmJson, WorkedExampleByteForByte) {
    auto items = rtl::New<TJsonDataItems>();
    items->RegisterItem("Cash", "", 5);
    items->RegisterItem("Bank", "Main", 0);
    // "Cash" has no Text because it is empty, and "Bank" no Data because it is 0. The closing
    // brace of an element follows its last member on the same line, and the comma between elements
    // has a line of its own. "Objects" has a space before its colon while the members have none.
    const char* const expected = "{\n"
                                 "  \"Objects\" : [\n"
                                 "    {\n"
                                 "      \"Name\": \"Cash\",\n"
                                 "      \"Data\": 5    }\n"
                                 "    ,\n"
                                 "    {\n"
                                 "      \"Name\": \"Bank\",\n"
                                 "      \"Text\": \"Main\"    }\n"
                                 "  ]\n"
                                 "}\n";
    EXPECT_EQ(items->JSONString(), expected);

    auto back = rtl::New<TJsonDataItems>();
    back->SetJSONString(expected);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetItem(0)->Name(), "Cash");
    EXPECT_EQ(back->GetItem(0)->Data(), 5);
    EXPECT_EQ(back->GetItem(1)->Text(), "Main");
    // Writing the list that was read gives the same bytes, so nothing was lost or reordered on the
    // way.
    EXPECT_EQ(back->JSONString(), expected);
}

TEST(prmJson, FlatProfilePassesJqAndReadsBack) {
    auto profile = rtl::New<TFlatProfile>();
    profile->Count = 5;
    profile->Active = true;
    profile->Title = "x";
    const std::string text = profile->JSONString();
    EXPECT_EQ(text, "{\n  \"Count\": 5,\n  \"Active\": true,\n  \"Title\": \"x\"}\n");
    // Without jq just this block is left out; the exact text above and the reading below are still
    // checked.
    if (kvtest::HaveTool("jq")) {
        int status = -1;
        const std::string parsed = kvtest::RunTool({"jq", "-c", "."}, text, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(parsed, "{\"Count\":5,\"Active\":true,\"Title\":\"x\"}\n");
    }
    auto back = rtl::New<TFlatProfile>();
    back->SetJSONString(text);
    EXPECT_EQ(back->Count, 5);
    EXPECT_TRUE(back->Active);
    EXPECT_EQ(back->Title, "x");
}

struct TEscapeCase {
    std::string Plain;
    std::string Written; // between the quotes
};

// Each text is written as a title in its escaped form and read back as it was.
void ExpectTitlesRoundTrip(const std::vector<TEscapeCase>& Cases) {
    for (const TEscapeCase& c : Cases) {
        SCOPED_TRACE(c.Written);
        auto profile = rtl::New<TFlatProfile>();
        profile->Title = c.Plain;
        const std::string text = profile->JSONString();
        // The other properties are at their defaults, so the title is the whole content and the
        // full text can be compared.
        EXPECT_EQ(text, "{\n  \"Title\": \"" + c.Written + "\"}\n");
        auto back = rtl::New<TFlatProfile>();
        back->SetJSONString(text);
        EXPECT_EQ(back->Title, c.Plain);
    }
}

TEST(prmJson, StringAndStreamPassesAgree) {
    auto profile = rtl::New<TFlatProfile>();
    // Mixes what the two passes might treat differently: Arabic letters, both kinds of quotes,
    // brackets, a backslash, a character that needs a surrogate pair, CR LF and a control
    // character.
    profile->Title = "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x8A\xD8\xA7\xD8\xB6 \"it's\" [a]\\\U0001F600\r\n\x01";
    profile->Count = -7;
    profile->Mood = mdBusyDay;
    const std::string text = profile->JSONString();
    TMemoryStream stream;
    profile->SaveToStream(stream);
    // The stream holds UTF-16LE and the string UTF-8; after conversion they must agree to the
    // byte.
    EXPECT_EQ(text, rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()),
                                            static_cast<size_t>(stream.Size())));
    EXPECT_EQ(prmJson::jsonWriteObject(profile.get()), text);

    auto fromText = rtl::New<TFlatProfile>();
    fromText->SetJSONString(text);
    // Saving left the position at the end, and loading starts from the current position.
    stream.SetPosition(0);
    auto fromStream = rtl::New<TFlatProfile>();
    fromStream->LoadFromStream(stream);
    for (const TFlatProfile* back : {fromText.get(), fromStream.get()}) {
        EXPECT_EQ(back->Title, profile->Title);
        EXPECT_EQ(back->Count, -7);
        EXPECT_EQ(back->Mood, mdBusyDay);
    }
}

TEST(prmJson, EscapesRoundTrip) {
    // Quotes, the backslash, brackets and the apostrophe become entities, while LF and CR get JSON
    // escapes. The entity &comma; stands for the apostrophe; a comma itself is written plainly.
    // The ampersand has to be escaped as well: a typed &quot; is written as &amp;quot; and so does
    // not come back as a quote.
    ExpectTitlesRoundTrip({
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"a\\b", "a&slash;b"},
        {"one\ntwo\r", "one\\ntwo\\r"},
        {"it's", "it&comma;s"},
        {"[x], y", "&lsqb;x&rsqb;, y"},
        {"literal &quot; typed", "literal &amp;quot; typed"},
        {"R&D", "R&amp;D"},
    });
}

// JSON strings hold no raw control characters: LF and CR keep the escapes
// every stored text has, TAB is "\t" and the others "\u00xx".
TEST(prmJson, ControlCharactersAreEscaped) {
    ExpectTitlesRoundTrip({
        {"a\tb", "a\\tb"},
        {std::string("nul\0end", 7), "nul\\u0000end"},
        {"\x01\x08\x0b\x0c\x1b\x1f", "\\u0001\\u0008\\u000b\\u000c\\u001b\\u001f"},
        {"one\r\ntwo", "one\\r\\ntwo"},
        {"\x7f ok", "\x7f ok"}, // not a control character to JSON
        {"a literal \\t", "a literal &slash;t"},
    });
    // Upper-case digits, as other writers use, read too.
    auto profile = rtl::New<TFlatProfile>();
    profile->SetJSONString("{\n  \"Title\": \"\\u001F\\u000A\\u001b\"}\n");
    EXPECT_EQ(profile->Title, "\x1f\n\x1b");
}

TEST(prmJson, OlderTextsWithBareAmpersandsStillRead) {
    auto profile = rtl::New<TFlatProfile>();
    // "&D " matches no entity, so its ampersand stays as text, and the &quot; forms after it must
    // still be decoded.
    profile->SetJSONString("{\n  \"Title\": \"R&D &quot;x&quot;\"}\n");
    EXPECT_EQ(profile->Title, "R&D \"x\"");
}

TEST(prmJson, EnumerationsInLowerCase) {
    auto profile = rtl::New<TFlatProfile>();
    // Not the default value, because mdCalm would be left out of the text.
    profile->Mood = mdBusyDay;
    const std::string text = profile->JSONString();
    // A string to JSON; texts that held it bare still read (BadValueEndsTheLoad).
    EXPECT_NE(text.find("\"Mood\": \"mdbusyday\""), std::string::npos);
    auto back = rtl::New<TFlatProfile>();
    back->SetJSONString(text);
    // The reader matches the name without regard to case: "mdbusyday" finds mdBusyDay.
    EXPECT_EQ(back->Mood, mdBusyDay);
}

TEST(prmJson, BadValueEndsTheLoad) {
    auto profile = rtl::New<TFlatProfile>();
    // Values are set as they are read, and a failure takes nothing back: Count already holds 3
    // when Mood raises, and Title is not reached.
    EXPECT_THROW(profile->SetJSONString("{\n  \"Count\": 3,\n  \"Mood\": nothing,\n  \"Title\": \"x\"}\n"), Exception);
    EXPECT_EQ(profile->Count, 3);
    EXPECT_EQ(profile->Title, "");
    EXPECT_EQ(profile->Hooks, std::vector<std::string>{"Loaded(true)"});
    // The loading state must be left on the failing path too, or the profile would look busy for
    // good.
    EXPECT_FALSE(profile->ProfileState().Contains(psLoading));
    // A text where a number belongs reads as 0, as in VQL.
    profile->SetJSONString("{\n  \"Count\": abc}\n");
    // Count was 3 from the failed load, so the 0 was really assigned and is not a leftover.
    EXPECT_EQ(profile->Count, 0);
}

TEST(prmJson, DataItemsRegisterAndFind) {
    auto items = rtl::New<TJsonDataItems>();
    // Three calls that add nothing: a name that starts with an underscore, an empty name, and an
    // item with neither text nor data.
    items->RegisterItem("_x", "t", 1);
    items->RegisterItem("", "t", 1);
    items->RegisterItem("empty", "", 0);
    EXPECT_EQ(items->Count(), 0);
    items->RegisterItem("Cash", "", 5);
    EXPECT_EQ(items->Find("CASH"), items->GetItem(0));
    EXPECT_EQ(items->FindData("cash"), 5);
    // An unknown name gives 0, the same answer as an item whose data is 0; Find tells the two
    // apart by returning null.
    EXPECT_EQ(items->FindData("other"), 0);
    EXPECT_EQ(items->Find(""), nullptr);
}

TEST(prmJson, RootObjectIsNeverMadeFromWriterText) {
    auto items = rtl::New<TJsonDataItems>();
    items->RegisterItem("Cash", "", 5);
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(items->JSONString());
    TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    auto reader = rtl::New<TJsonReader>(&stream, false);
    reader->Start();
    // The root of a JSON text is a bare brace with no class name, unlike VQL's "TVQLDataList {",
    // so there is nothing to create an object from and the result is null.
    EXPECT_EQ(reader->ReadRootObject<TJsonItem>(), nullptr);
    reader->Stop();
}

} // namespace

namespace {

// A list whose elements name their class in the text, so known and unknown kinds can stand side by
// side.
class TMixedJsonItems : public TJsonItems {
public:
    std::string ClassName() const override { return "TMixedJsonItems"; }
};

// A known element kind for the mixed list, under a name of this test's own.
TClassRegistrar<TJsonItem, TJsonDataItem> keptItemClass("TKeptJsonItem");

TEST(prmJson, UnknownElementIsSkippedWithItsBlocks) {
    auto items = rtl::New<TMixedJsonItems>();
    // Elements name no registered class: each is skipped whole, nested
    // object included, and the list block still ends where it should.
    items->SetJSONString("{\n  \"Objects\" : [\n    TNobody {\n      \"Inner\": {\n        \"X\": 1}\n    }\n"
                         "  ],\n  \"After\": 1}\n");
    // The first closing brace ends Inner and the second ends TNobody. A skip that stopped at the
    // first would take the second for the end of something else. The member After, which follows
    // the list, must not disturb the load either.
    EXPECT_EQ(items->Count(), 0);

    // The element after a skipped one with nested blocks is read in full.
    items->SetJSONString("{\n  \"Objects\" : [\n    TNobody {\n      \"Inner\": {\n        \"Deeper\": {\n"
                         "          \"X\": 1},\n        \"Y\": 2},\n      \"Z\": 3\n    }\n    ,\n"
                         "    TKeptJsonItem {\n      \"Name\": \"kept\",\n      \"Data\": 7\n    }\n"
                         "  ]}\n");
    // Here three braces close before the comma: Deeper, Inner, then the element. Y and Z stand
    // between them, so the skip has to count depth and cannot just look for the next brace.
    ASSERT_EQ(items->Count(), 1);
    // GetItem hands out the base type; the cast shows that the registered name led to an object of
    // the derived class.
    const auto* kept = dynamic_cast<const TJsonDataItem*>(items->GetItem(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Name(), "kept");
    EXPECT_EQ(kept->Data(), 7);
}

} // namespace

namespace {

using TKeyList = prmtest::TNamedList<TJsonHashList>;

TEST(prmJson, HashListAppendsOnASecondLoad) {
    TKeyList list;
    list.AddName("b");
    list.AddName("A");
    const std::string text = list.GetAsString();
    // The names went in as "b", "A" and come out as "A", "b": the text follows the order of the
    // names, not that of adding.
    EXPECT_EQ(text, "{\n  \"Items\": [\n    {\n      \"Name\": \"A\"    }\n    ,\n    {\n      \"Name\": \"b\"    }\n"
                    "  ]\n}\n");
    TKeyList back;
    back.SetAsString(text);
    EXPECT_EQ(back.Count(), 2);
    back.SetAsString(text);
    // A load neither clears the list nor refuses names it already holds: 2 entries plus the same 2
    // make 4.
    EXPECT_EQ(back.Count(), 4);
}

} // namespace

namespace {

enum TSide : int { sdLeft, sdRight, sdTop };
using TSides = TSet<TSide, 3>;
// One name for each member, in the order of TSide, since a member is found by its place: sdLeft is
// 0 and sdTop is 2, written as "sdLeft,sdTop".
const TTypeInfo* SidesType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo("TSides", {"sdLeft", "sdRight", "sdTop"});
    return &info;
}
// Gives names to some integer values: a property with this map writes "clRed" where 0x0000FF is
// stored, and reads the name back as that number.
const TIdentMap Colours{{0x0000FF, "clRed"}, {0xFF0000, "clBlue"}};

// A flat settings record with a property of every kind a flat profile holds.
class TEveryKind : public TJsonProfile {
public:
    std::string ClassName() const override { return "TEveryKind"; }
    static const TPropTable Table;

    Integer Count = 0;
    Integer Colour = 0;
    bool Active = false;
    TMood Mood = mdCalm;
    double Ratio = 0;
    Currency Amount;
    TDateTime When;
    std::string Title;
    TSides Sides;
    Int64 Id = 0;
    Variant Extra;

    Integer GetCount() const { return Count; }
    void SetCount(Integer V) { Count = V; }
    Integer GetColour() const { return Colour; }
    void SetColour(Integer V) { Colour = V; }
    bool GetActive() const { return Active; }
    void SetActive(bool V) { Active = V; }
    TMood GetMood() const { return Mood; }
    void SetMood(TMood V) { Mood = V; }
    double GetRatio() const { return Ratio; }
    void SetRatio(double V) { Ratio = V; }
    Currency GetAmount() const { return Amount; }
    void SetAmount(Currency V) { Amount = V; }
    TDateTime GetWhen() const { return When; }
    void SetWhen(TDateTime V) { When = V; }
    std::string GetTitle() const { return Title; }
    void SetTitle(const std::string& V) { Title = V; }
    TSides GetSides() const { return Sides; }
    void SetSides(TSides V) { Sides = V; }
    Int64 GetId() const { return Id; }
    void SetId(Int64 V) { Id = V; }
    Variant GetExtra() const { return Extra; }
    void SetExtra(Variant V) { Extra = V; }
};

// Two entries need more than their accessors: Colour is an Integer and gets its names from the
// Colours map, and Sides is passed its set type because the member names come from there.
const TPropTable TEveryKind::Table{
    "TEveryKind",
    nullptr,
    {rtl::MakeProp("Count", &TEveryKind::GetCount, &TEveryKind::SetCount),
     rtl::MakeProp("Colour", &TEveryKind::GetColour, &TEveryKind::SetColour).WithConstants(&Colours),
     rtl::MakeProp("Active", &TEveryKind::GetActive, &TEveryKind::SetActive),
     rtl::MakeProp("Mood", &TEveryKind::GetMood, &TEveryKind::SetMood),
     rtl::MakeProp("Ratio", &TEveryKind::GetRatio, &TEveryKind::SetRatio),
     rtl::MakeProp("Amount", &TEveryKind::GetAmount, &TEveryKind::SetAmount),
     rtl::MakeProp("When", &TEveryKind::GetWhen, &TEveryKind::SetWhen),
     rtl::MakeProp("Title", &TEveryKind::GetTitle, &TEveryKind::SetTitle),
     rtl::MakeSetProp("Sides", SidesType(), &TEveryKind::GetSides, &TEveryKind::SetSides),
     rtl::MakeProp("Id", &TEveryKind::GetId, &TEveryKind::SetId),
     rtl::MakeProp("Extra", &TEveryKind::GetExtra, &TEveryKind::SetExtra)},
    {}};
TPropTableRegistrar everyKindTable(&TEveryKind::Table);

// Python's json module (strict: no raw control characters in strings, no
// bare words) reads the text; it answers the members it read as JSON again,
// with each fraction as the exact decimal it read, in a string.
std::string PythonReads(const std::string& Text, int& Status) {
    // Text goes in as UTF-8 on standard input. Text that is not valid JSON raises in Python, which
    // then ends with a status other than 0. The sorted keys put Active first in the answer,
    // although the table begins with Count.
    return kvtest::RunTool({"python3", "-c",
                            "import decimal, json, sys\n"
                            "d = json.loads(sys.stdin.buffer.read().decode('utf-8'), parse_float=decimal.Decimal)\n"
                            "sys.stdout.write(json.dumps(d, ensure_ascii=False, sort_keys=True, default=str))\n"},
                           Text, Status);
}

TEST(prmJson, PythonReadsEveryFlatKind) {
    if (!kvtest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    struct Case {
        const char* Name;
        Variant Extra;
        std::string Python; // the variant as Python's json gives it back; empty when not written
    };
    // A variant that is written becomes a string whatever it holds: 2.5 comes back as "2.5", null
    // as an empty string, and infinity, for which JSON has no number, as "INF". In the date, 45291
    // counts the days from 1899-12-30 to 2023-12-31, and .75 of a day is 18:00.
    const Case cases[] = {
        {"an unassigned variant", Variant(), ""},
        {"a null variant", Variant::Null(), "\"\""},
        {"a date variant", Variant(TDateTime(45291.75)), "\"2023-12-31 18:00:00\""},
        {"a text variant", Variant("نص"), "\"نص\""},
        {"a number variant", Variant(2.5), "\"2.5\""},
        {"an infinite variant", Variant(std::numeric_limits<double>::infinity()), "\"INF\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto profile = rtl::New<TEveryKind>();
        profile->Count = std::numeric_limits<Integer>::min();
        profile->Colour = 0x0000FF;
        profile->Active = true;
        profile->Mood = mdBusyDay;
        // Written in full as 0.00001, not with an exponent.
        profile->Ratio = 1e-5;
        // Currency keeps four decimals in an integer, so the largest raw value,
        // 9223372036854775807, is 922337203685477.5807. A double cannot hold that many digits, so
        // a pass through one would show here and after reading back.
        profile->Amount = Currency::FromRaw(std::numeric_limits<int64_t>::max());
        profile->When = TDateTime(45291.75);
        profile->Title = "حساب\tالشركة\x01\x1f";
        profile->Sides = TSides{sdLeft, sdTop};
        profile->Id = 9007199254740993; // 2^53 + 1: not a double
        profile->Extra = c.Extra;
        const std::string text = profile->JSONString();
        int status = -1;
        const std::string parsed = PythonReads(text, status);
        // Stops here if Python refused the text and prints it, because the comparison below would
        // then say nothing useful.
        ASSERT_EQ(status, 0) << text;
        // A TDateTime property is written as the number 45291.75, whereas the same moment inside a
        // variant is written as readable text.
        EXPECT_EQ(parsed, "{\"Active\": true, \"Amount\": \"922337203685477.5807\", \"Colour\": \"clRed\", "
                          "\"Count\": -2147483648, " +
                              (c.Python.empty() ? std::string() : "\"Extra\": " + c.Python + ", ") +
                              "\"Id\": 9007199254740993, \"Mood\": \"mdbusyday\", \"Ratio\": \"0.00001\", "
                              "\"Sides\": \"sdLeft,sdTop\", \"Title\": \"حساب\\tالشركة\\u0001\\u001f\", "
                              "\"When\": \"45291.75\"}")
            << text;

        auto back = rtl::New<TEveryKind>();
        back->SetJSONString(text);
        EXPECT_EQ(back->Count, profile->Count);
        EXPECT_EQ(back->Colour, profile->Colour);
        EXPECT_TRUE(back->Active);
        EXPECT_EQ(back->Mood, mdBusyDay);
        // Compared exactly: the decimal text must lead back to the very same double.
        EXPECT_EQ(back->Ratio, 1e-5);
        EXPECT_EQ(back->Amount, profile->Amount);
        EXPECT_EQ(back->When.Value, 45291.75);
        EXPECT_EQ(back->Title, profile->Title);
        EXPECT_EQ(back->Sides, profile->Sides);
        EXPECT_EQ(back->Id, profile->Id);
    }
}

} // namespace
