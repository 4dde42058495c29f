#include "framework/engines/prmJson.h"

#include "framework/engines/tests/prmTestItems.h"

#include "platform/rtl/rtlUnicode.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

namespace {

enum TMood : int { mdCalm, mdBusyDay };
const TTypeInfo* RttiEnumTypeInfo(TMood) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TMood", {"mdCalm", "mdBusyDay"});
    return &info;
}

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
    void Loaded(bool Failed) override { Hooks.push_back(Failed ? "Loaded(true)" : "Loaded(false)"); }
};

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
    EXPECT_EQ(back->JSONString(), expected);
}

TEST(prmJson, FlatProfilePassesJqAndReadsBack) {
    auto profile = rtl::New<TFlatProfile>();
    profile->Count = 5;
    profile->Active = true;
    profile->Title = "x";
    const std::string text = profile->JSONString();
    EXPECT_EQ(text, "{\n  \"Count\": 5,\n  \"Active\": true,\n  \"Title\": \"x\"}\n");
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

TEST(prmJson, EscapesRoundTrip) {
    struct Case {
        std::string Plain;
        std::string Written;
    };
    const Case cases[] = {
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"a\\b", "a&slash;b"},
        {"one\ntwo\r", "one\\ntwo\\r"},
        {"it's", "it&comma;s"},
        {"[x], y", "&lsqb;x&rsqb;, y"},
        {"literal &quot; typed", "literal &amp;quot; typed"},
        {"R&D", "R&amp;D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Plain);
        auto profile = rtl::New<TFlatProfile>();
        profile->Title = c.Plain;
        const std::string text = profile->JSONString();
        EXPECT_EQ(text, "{\n  \"Title\": \"" + c.Written + "\"}\n");
        auto back = rtl::New<TFlatProfile>();
        back->SetJSONString(text);
        EXPECT_EQ(back->Title, c.Plain);
    }
}

TEST(prmJson, OlderTextsWithBareAmpersandsStillRead) {
    auto profile = rtl::New<TFlatProfile>();
    profile->SetJSONString("{\n  \"Title\": \"R&D &quot;x&quot;\"}\n");
    EXPECT_EQ(profile->Title, "R&D \"x\"");
}

TEST(prmJson, EnumerationsInLowerCase) {
    auto profile = rtl::New<TFlatProfile>();
    profile->Mood = mdBusyDay;
    const std::string text = profile->JSONString();
    EXPECT_NE(text.find("\"Mood\": mdbusyday"), std::string::npos);
    auto back = rtl::New<TFlatProfile>();
    back->SetJSONString(text);
    EXPECT_EQ(back->Mood, mdBusyDay);
}

TEST(prmJson, BadValueEndsTheLoad) {
    auto profile = rtl::New<TFlatProfile>();
    EXPECT_THROW(profile->SetJSONString("{\n  \"Count\": 3,\n  \"Mood\": nothing,\n  \"Title\": \"x\"}\n"), Exception);
    EXPECT_EQ(profile->Count, 3);
    EXPECT_EQ(profile->Title, "");
    EXPECT_EQ(profile->Hooks, std::vector<std::string>{"Loaded(true)"});
    EXPECT_FALSE(profile->ProfileState().Contains(psLoading));
    // A text where a number belongs reads as 0, as in VQL.
    profile->SetJSONString("{\n  \"Count\": abc}\n");
    EXPECT_EQ(profile->Count, 0);
}

TEST(prmJson, DataItemsRegisterAndFind) {
    auto items = rtl::New<TJsonDataItems>();
    items->RegisterItem("_x", "t", 1);
    items->RegisterItem("", "t", 1);
    items->RegisterItem("empty", "", 0);
    EXPECT_EQ(items->Count(), 0);
    items->RegisterItem("Cash", "", 5);
    EXPECT_EQ(items->Find("CASH"), items->GetItem(0));
    EXPECT_EQ(items->FindData("cash"), 5);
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
    EXPECT_EQ(reader->ReadRootObject<TJsonItem>(), nullptr);
    reader->Stop();
}

} // namespace

namespace {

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
    EXPECT_EQ(items->Count(), 0);

    // The element after a skipped one with nested blocks is read in full.
    items->SetJSONString("{\n  \"Objects\" : [\n    TNobody {\n      \"Inner\": {\n        \"Deeper\": {\n"
                         "          \"X\": 1},\n        \"Y\": 2},\n      \"Z\": 3\n    }\n    ,\n"
                         "    TKeptJsonItem {\n      \"Name\": \"kept\",\n      \"Data\": 7\n    }\n"
                         "  ]}\n");
    ASSERT_EQ(items->Count(), 1);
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
    EXPECT_EQ(text, "{\n  \"Items\": [\n    {\n      \"Name\": \"A\"    }\n    ,\n    {\n      \"Name\": \"b\"    }\n"
                    "  ]\n}\n");
    TKeyList back;
    back.SetAsString(text);
    EXPECT_EQ(back.Count(), 2);
    back.SetAsString(text);
    EXPECT_EQ(back.Count(), 4);
}

} // namespace
