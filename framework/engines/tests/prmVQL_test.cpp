/*
 * Checks the text form of the framework's objects: the exact output, the way back into objects,
 * and what the reader does with text that is damaged or unexpected. Small classes defined here
 * supply properties through a static table, and globals register those tables and the readable
 * classes before a test runs. The typical path fills an object, compares its text with a literal
 * and reads that text into a fresh object. Further tests drive the tokenizer directly and check
 * ownership and indexes in the lists. The tests share the registries, the log and the counter of
 * TNotAnItem.
 */
#include "framework/engines/prmVQL.h"

#include "framework/engines/tests/prmTestItems.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A flat profile with one property of each common kind.
enum TTone : int { toSoft, toLoud };
// The names stand in the order of the enum's values, so value 1 is written as toLoud. The static
// keeps the returned pointer valid after the call.
const TTypeInfo* RttiEnumTypeInfo(TTone) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TTone", {"toSoft", "toLoud"});
    return &info;
}

// The public fields let a test set and check state directly, while the getters and setters are
// what the property table reaches. Hooks collects the calls of the three protected overrides in
// order, so a test can compare the whole sequence at once.
class TSampleProfile : public TVQLProfile {
public:
    std::string ClassName() const override { return "TSampleProfile"; }
    static const TPropTable Table;

    Integer Count = 0;
    bool Active = false;
    std::string Title;
    TTone Tone = toSoft;
    TDateTime When;
    Variant Extra;
    Currency Amount;
    std::vector<std::string> Hooks;

    Integer GetCount() const { return Count; }
    void SetCount(Integer V) { Count = V; }
    bool GetActive() const { return Active; }
    void SetActive(bool V) { Active = V; }
    std::string GetTitle() const { return Title; }
    void SetTitle(const std::string& V) { Title = V; }
    TTone GetTone() const { return Tone; }
    void SetTone(TTone V) { Tone = V; }
    TDateTime GetWhen() const { return When; }
    void SetWhen(TDateTime V) { When = V; }
    Variant GetExtra() const { return Extra; }
    void SetExtra(Variant V) { Extra = V; }
    Currency GetAmount() const { return Amount; }
    void SetAmount(Currency V) { Amount = V; }

protected:
    void Loading() override { Hooks.push_back("Loading"); }
    // The flag becomes part of the recorded name, so comparing Hooks also checks whether the load
    // was reported as failed.
    void Loaded(bool Failed) override { Hooks.push_back(Failed ? "Loaded(true)" : "Loaded(false)"); }
    // Only records the call and resets no field, so a field that the text does not name keeps the
    // value it had before the read.
    void Clear() override { Hooks.push_back("Clear"); }
};

// Properties are written in the order of this list, which is why the expected text of
// ValuesByKindRoundTrip runs from Count to Amount. Reordering the entries changes that text.
const TPropTable TSampleProfile::Table{
    "TSampleProfile",
    nullptr,
    {rtl::MakeProp("Count", &TSampleProfile::GetCount, &TSampleProfile::SetCount).WithDefault(0),
     rtl::MakeProp("Active", &TSampleProfile::GetActive, &TSampleProfile::SetActive).WithDefault(0),
     rtl::MakeProp("Title", &TSampleProfile::GetTitle, &TSampleProfile::SetTitle),
     rtl::MakeProp("Tone", &TSampleProfile::GetTone, &TSampleProfile::SetTone).WithDefault(toSoft),
     rtl::MakeProp("When", &TSampleProfile::GetWhen, &TSampleProfile::SetWhen),
     rtl::MakeProp("Extra", &TSampleProfile::GetExtra, &TSampleProfile::SetExtra),
     rtl::MakeProp("Amount", &TSampleProfile::GetAmount, &TSampleProfile::SetAmount)},
    {}};
// Stands below the table because globals of one source file are initialised in the order of their
// definitions, so the table is built before it is registered.
TPropTableRegistrar sampleTable(&TSampleProfile::Table);

// The two items cover different rules: the first has Tag 0, which the text leaves out, and the
// second has a Tag that is written and an apostrophe that must be escaped. The caller owns the
// list.
std::unique_ptr<TVQLDataList> WorkedExampleList() {
    auto list = rtl::New<TVQLDataList>();
    list->Add(5, 0, "Cash");
    list->Add(7, 2, "Bank's fees");
    return list;
}

// Each level is indented by two spaces, a value ends with a semicolon and a closing brace does
// not. Tag appears only for the item where it is 2, and the apostrophe in the second text is
// written as &apos& so that it cannot end the quoted value.
const char* const WorkedExampleText = "TVQLDataList {\n"
                                      "  Objects = {\n"
                                      "    TVQLDataItem {\n"
                                      "      Data = 5;\n"
                                      "      Text = 'Cash';\n"
                                      "    }\n"
                                      "    TVQLDataItem {\n"
                                      "      Data = 7;\n"
                                      "      Text = 'Bank&apos&s fees';\n"
                                      "      Tag = 2;\n"
                                      "    }\n"
                                      "  }\n"
                                      "}\n";

TEST(prmVQL, WorkedExampleByteForByte) {
    auto list = WorkedExampleList();
    EXPECT_EQ(list->VQLString(), WorkedExampleText);

    // The stream form is the same text in UTF-16LE, so each of these ASCII characters takes two
    // bytes.
    TMemoryStream stream;
    list->SaveToStream(stream);
    const TBytes expected = rtl::Utf8ToUtf16LEBytes(WorkedExampleText);
    // The sizes must agree before the bytes are compared, because memcmp reads expected.size()
    // bytes and would run past the end of a shorter stream.
    ASSERT_EQ(stream.Size(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(0, std::memcmp(stream.Memory(), expected.data(), expected.size()));
}

TEST(prmVQL, WorkedExampleReadsBack) {
    auto list = rtl::New<TVQLDataList>();
    list->SetVQLString(WorkedExampleText);
    // Stops the test on a wrong count, since the lines below take items 0 and 1.
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(0)->Data(), 5);
    EXPECT_EQ(list->GetItem(0)->Text(), "Cash");
    EXPECT_EQ(list->GetItem(1)->Text(), "Bank's fees");
    EXPECT_EQ(list->GetItem(1)->Tag(), 2);
    // An item made by the reader is linked to its list just like one that was added by hand.
    EXPECT_EQ(list->GetItem(1)->Items(), list.get());
    // Writing the list again must give the same text, which shows that the first read lost
    // nothing.
    EXPECT_EQ(list->VQLString(), WorkedExampleText);
}

// A new item has nothing to write, so only its header and brace remain. Setting one property adds
// exactly one line, and the properties still at their initial values stay out.
TEST(prmVQL, EmptyObjectIsHeaderAndBrace) {
    auto list = rtl::New<TVQLDataList>();
    EXPECT_EQ(list->VQLString(), "TVQLDataList {\n}\n");
    auto item = rtl::New<TVQLDataItem>();
    EXPECT_EQ(prmVQL::vqlWriteObject(item.get()), "TVQLDataItem {\n}\n");
    item->SetText("x");
    EXPECT_EQ(prmVQL::vqlWriteObject(item.get()), "TVQLDataItem {\n  Text = 'x';\n}\n");
}

TEST(prmVQL, ValuesByKindRoundTrip) {
    auto profile = rtl::New<TSampleProfile>();
    profile->Count = 12;
    profile->Active = true;
    // Holds the three kinds of line end next to characters that have a meaning in the format. The
    // pair \r\n becomes the single mark &weof&, a lone \n becomes &ueof& and a lone \r becomes
    // &meol&; the braces and the semicolon stay as they are because the quotes protect them.
    profile->Title = "it's {a} ; line\r\nnext\nlast\rend";
    profile->Tone = toLoud;
    // Dates are written as a number of days counted from 30 December 1899, which makes 1 January
    // 2024 day 45292. Midnight adds no fraction.
    profile->When = rtl::EncodeDate(2024, 1, 1);
    profile->Extra = Variant(5);
    // The invariant settings fix the point as decimal separator, so the test does not depend on
    // the machine's locale.
    profile->Amount = rtl::StrToCurr("12.5", rtl::InvariantFormatSettings());
    const std::string text = profile->VQLString();
    EXPECT_EQ(text, "TSampleProfile {\n"
                    "  Count = 12;\n"
                    "  Active = True;\n"
                    "  Title = 'it&apos&s {a} ; line&weof&next&ueof&last&meol&end';\n"
                    "  Tone = toLoud;\n"
                    "  When = 45292;\n"
                    "  Extra = 5;\n"
                    "  Amount = 12.5;\n"
                    "}\n");

    auto back = rtl::New<TSampleProfile>();
    back->SetVQLString(text);
    EXPECT_EQ(back->Count, 12);
    EXPECT_TRUE(back->Active);
    EXPECT_EQ(back->Title, profile->Title);
    EXPECT_EQ(back->Tone, toLoud);
    EXPECT_EQ(back->When.Value, 45292.0);
    // The text does not record the type inside a Variant, so the integer 5 comes back as the
    // string "5".
    EXPECT_EQ(back->Extra.VarType(), varUString);
    EXPECT_EQ(back->Extra.AsString(), "5");
    EXPECT_EQ(back->Amount, profile->Amount);
}

// The string passes write and read UTF-8 directly; the stream passes go
// through UTF-16LE. Both must hold the same text and read back the same.
TEST(prmVQL, StringAndStreamPassesAgree) {
    // Title is what the profile is given and Read what both passes must return; they differ only
    // in the ill-formed case.
    struct Case {
        const char* Name;
        std::string Title;
        std::string Read; // what the title reads back as
    };
    // In the last case D9 announces a second byte that y cannot be, and FF never occurs in UTF-8.
    // Each of the two bad bytes turns into one U+FFFD, while the y between them survives.
    const Case cases[] = {
        {"Arabic and Latin", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF it's", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF it's"},
        {"outside the BMP", "a\U0001F600b\r\n", "a\U0001F600b\r\n"},
        {"U+FFFD as written", "x\xEF\xBF\xBDy", "x\xEF\xBF\xBDy"},
        // An ill-formed sequence comes out as U+FFFD, as it does through UTF-16.
        {"ill-formed", "x\xD9y\xFF", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto profile = rtl::New<TSampleProfile>();
        profile->Title = c.Title;
        profile->Count = 3;
        const std::string text = profile->VQLString();
        TMemoryStream stream;
        profile->SaveToStream(stream);
        // Converting the stream's bytes back to UTF-8 must give the very string that the direct
        // pass produced.
        EXPECT_EQ(text, rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()),
                                                static_cast<size_t>(stream.Size())));
        EXPECT_EQ(prmVQL::vqlWriteObject(profile.get()), text);

        auto fromText = rtl::New<TSampleProfile>();
        fromText->SetVQLString(text);
        EXPECT_EQ(fromText->Title, c.Read);
        EXPECT_EQ(fromText->Count, 3);
        // Saving has left the position at the end, so the stream is rewound before it is read.
        stream.SetPosition(0);
        auto fromStream = rtl::New<TSampleProfile>();
        fromStream->LoadFromStream(stream);
        EXPECT_EQ(fromStream->Title, c.Read);
    }
    // A text that is itself ill-formed reads as its UTF-16 form would.
    auto profile = rtl::New<TSampleProfile>();
    // C3 announces a second byte, but an apostrophe follows. The reader must replace only the C3
    // and still see the apostrophe as the closing quote; otherwise the value would swallow the
    // lines after it and Count would stay 0.
    profile->SetVQLString("TSampleProfile {\n  Title = 'a\xC3';\n  Count = 4;\n}\n");
    EXPECT_EQ(profile->Title, "a\xEF\xBF\xBD");
    EXPECT_EQ(profile->Count, 4);
}

TEST(prmVQL, ReaderIsLenient) {
    struct Case {
        const char* Text;
        Integer Count;
        std::string Title;
    };
    // A field that the text does not set, or sets to something unusable, is expected at its
    // initial value of 0 or an empty string. In the last case each mark has its own pair of
    // ampersands, so two neighbouring marks meet as &&, and the four marks read as an opening
    // brace, a closing brace, a semicolon and \n.
    const Case cases[] = {
        {"TSampleProfile {\n  Title = abc;\n}\n", 0, "abc"},          // no apostrophes
        {"TSampleProfile {\n  count = 3;\n}\n", 3, ""},               // other letter case
        {"TSampleProfile {\n  Count = x;\n}\n", 0, ""},               // not a number: 0
        {"TSampleProfile {\n  Nothing = 1;\n  Count = 4;\n}\n", 4, ""}, // unknown name ignored
        {"TSampleProfile {\n  junk;\n  Count = 4;\n}\n", 4, ""},      // ";" without "="
        {"TSampleProfile {\n  Count = 4;\n}\n  Count = 9;\n", 4, ""},  // after the root
        {"TSampleProfile {\n  Count = 4;", 4, ""},                     // cut short
        {"TSampleProfile {\n  Title = 'a;b}c{d';\n}\n", 0, "a;b}c{d"}, // stops inside quotes
        {"TSampleProfile {\n  Title = '&obkt&&cbkt&&scln&&eol&';\n}\n", 0, "{};\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto profile = rtl::New<TSampleProfile>();
        profile->SetVQLString(c.Text);
        EXPECT_EQ(profile->Count, c.Count);
        EXPECT_EQ(profile->Title, c.Title);
    }
}

// A value that cannot be converted leaves its property alone and must not stop the properties
// after it.
TEST(prmVQL, BadValueIsLoggedAndReadingGoesOn) {
    auto profile = rtl::New<TSampleProfile>();
    profile->SetVQLString("TSampleProfile {\n  Active = maybe;\n  Count = 2;\n}\n");
    EXPECT_FALSE(profile->Active);
    EXPECT_EQ(profile->Count, 2);
}

// Lines written while no sink is installed wait in the logger, so a test can
// read them there; the logger is left as it was found.
class TPendingLog {
public:
    // exchange stores false and returns the old flag in one step, for the destructor to put back.
    // Draining then removes lines left by earlier tests, so Lines() holds only what is written
    // from here on.
    TPendingLog() : FWasConsole(prmClasses::IsConsole.exchange(false)) { Drain(); }
    // The lines of this test are dropped too, so they cannot turn up later in another test's
    // output.
    ~TPendingLog() {
        Drain();
        prmClasses::IsConsole = FWasConsole;
    }
    std::vector<std::string> Lines() const { return prmClasses::Log()->PendingLines(); }

private:
    // Installing a sink takes the waiting lines out of the logger, and removing it makes later
    // lines wait again. Without the second call they would go to the discarding sink and Lines()
    // would find nothing.
    static void Drain() {
        prmClasses::Log()->SetLogger(std::make_shared<TDiscardingSink>());
        prmClasses::Log()->SetLogger(nullptr);
    }
    class TDiscardingSink : public ILogger {
    public:
        void LogWrite(const std::string&, Integer) override {}
        void LogWriteLn(const std::string&, Integer) override {}
    };
    bool FWasConsole;
};

TEST(prmVQL, BadValueLogsNameAndValueAndLaterPropertiesAreRead) {
    // Must exist before the text is read, because its constructor empties the log.
    TPendingLog log;
    auto profile = rtl::New<TSampleProfile>();
    profile->SetVQLString("TSampleProfile {\n  Count = 3;\n  Tone = toShrill;\n  Title = 'after';\n"
                          "  Active = maybe;\n  Amount = 1.5;\n}\n");
    // There is one line per bad value, in the order of the text, with the property's name and the
    // value as it was written.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"invalid property [Tone]: toShrill",
                                                     "invalid property [Active]: maybe"}));
    EXPECT_EQ(profile->Count, 3);
    EXPECT_EQ(profile->Tone, toSoft);
    EXPECT_EQ(profile->Title, "after");
    EXPECT_FALSE(profile->Active);
    EXPECT_EQ(profile->Amount, Currency(1.5));
    // Two rejected values still end in Loaded(false): a bad value does not count as a failed load.
    EXPECT_EQ(profile->Hooks, (std::vector<std::string>{"Loading", "Clear", "Loaded(false)"}));
}

TEST(prmVQL, ProfileHooksAndStates) {
    auto profile = rtl::New<TSampleProfile>();
    // An empty text is no object at all, so nothing is called and the profile stays untouched. An
    // object without properties, as in the next call, does run the full sequence.
    profile->SetAsString("");
    EXPECT_TRUE(profile->Hooks.empty());
    profile->SetAsString("TSampleProfile {\n}\n");
    EXPECT_EQ(profile->Hooks, (std::vector<std::string>{"Loading", "Clear", "Loaded(false)"}));
    // The loading state must be taken off again once the read is over.
    EXPECT_FALSE(profile->ProfileState().Contains(psLoading));
}

} // namespace

namespace {

// A list that holds several kinds of item, chosen by the element's class name
// among the classes registered for TVQLItem.
class TMixedList : public TVQLItems {
public:
    std::string ClassName() const override { return "TMixedList"; }

protected:
    // Returns null for a class name not registered as an item, which makes the reader skip the
    // element. A made item passes to the caller.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string&) override {
        auto factory = TprmReadableClasses<TVQLItem>::Instance().Find(ItemClassName);
        if (!factory) return nullptr;
        auto item = factory();
        item->AfterConstruction();
        return item;
    }
};

TClassRegistrar<TVQLItem, TVQLDataItem> dataItemClass("TVQLDataItem");

// A class that exists but is not an item: it must never be made from a text
// that expects items.
class TNotAnItem : public TObject {
public:
    std::string ClassName() const override { return "TNotAnItem"; }
    // Counts constructions over the whole run and is never reset. Two tests expect it to be 0, so
    // no test may create this class directly.
    static inline int Made = 0;
    TNotAnItem() { ++Made; }
};
TClassRegistrar<TObject, TNotAnItem> notAnItemClass("TNotAnItem");

TEST(prmVQL, UnknownElementIsSkippedAndTheNextRead) {
    auto list = rtl::New<TMixedList>();
    // The first element contains a nested block on purpose. Skipping must match the braces: if it
    // stopped at the first closing one, it would take the end of Inner for the end of the element
    // and go wrong on the item that follows.
    list->SetVQLString("TMixedList {\n  Objects = {\n"
                       "    TNotAnItem {\n      Data = 1;\n      Inner = {\n        X = 1;\n      }\n    }\n"
                       "    TVQLDataItem {\n      Data = 2;\n    }\n  }\n}\n");
    EXPECT_EQ(TNotAnItem::Made, 0);
    ASSERT_EQ(list->Count(), 1);
    // The cast holds because TVQLDataItem is the one class name in this text that the list can
    // create.
    EXPECT_EQ(static_cast<TVQLDataItem*>(list->GetItem(0))->Data(), 2);
}

TEST(prmVQL, RootObjectOnlyOfTheExpectedBase) {
    struct Case {
        const char* Text;
        bool Made;
    };
    // Only the first text names a class registered as an item. The others are a class registered
    // under another base, a text without an object header and a name that nobody registered; each
    // must give null, not an exception.
    const Case cases[] = {
        {"TVQLDataItem {\n  Data = 4;\n}\n", true},
        {"TNotAnItem {\n}\n", false},
        {"Data = 4;\n", false},
        {"TNobody {\n}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A named local rather than a temporary, because the stream is handed just a pointer and a
        // size. The bytes have to outlive both the stream and the reader.
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(c.Text);
        TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        auto reader = rtl::New<TVQLReader>(&stream, false);
        reader->Start();
        std::unique_ptr<TVQLItem> item = reader->ReadRootObject<TVQLItem>();
        reader->Stop();
        EXPECT_EQ(item != nullptr, c.Made);
        if (item) {
            EXPECT_EQ(static_cast<TVQLDataItem*>(item.get())->Data(), 4);
        }
    }
    EXPECT_EQ(TNotAnItem::Made, 0);
}

TEST(prmVQL, TokenizerCases) {
    struct Token {
        TParserPosKind Kind;
        std::string Name;
        std::string Value;
    };
    struct Case {
        const char* Text;
        std::vector<Token> Tokens;
    };
    // A name directly before a brace opens an object, while a name with an equals sign opens a
    // property whose value is empty when a brace follows. Values keep their apostrophes at this
    // stage. Text that no brace or semicolon ends, such as trailing, gives no token.
    const Case cases[] = {
        {"TVQLDataList {\n", {{ppkObject, "TVQLDataList", ""}}},
        {"Main: TForm {", {{ppkObject, "Main", "TForm"}}},
        {"  Data = 5;\n", {{ppkProperty, "Data", "5"}}},
        {"Objects = {\n}", {{ppkProperty, "Objects", ""}, {ppkEOO, "", ""}}},
        {"Text = 'a;{b}';", {{ppkProperty, "Text", "'a;{b}'"}}},
        {"Text = 'it''s;x';", {{ppkProperty, "Text", "'it''s;x'"}}}, // a doubled apostrophe toggles twice
        {"A = 1;} B = 2;", {{ppkProperty, "A", "1"}, {ppkProperty, "B", "2"}}}, // "}" after ";" goes with it
        {"junk;", {{ppkUnknown, "", ""}}},
        {"A = 1; trailing", {{ppkProperty, "A", "1"}}},
        {"\t \r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(c.Text);
        TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        auto reader = rtl::New<TVQLReader>(&stream, false);
        TVQLParser parser(*reader);
        std::vector<Token> tokens;
        while (parser.Next())
            tokens.push_back({parser.Kind(), parser.Name(), parser.value()});
        // Ends the test when the counts differ, since the loop below uses one index for both
        // vectors.
        ASSERT_EQ(tokens.size(), c.Tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].Kind, c.Tokens[i].Kind) << i;
            EXPECT_EQ(tokens[i].Name, c.Tokens[i].Name) << i;
            EXPECT_EQ(tokens[i].Value, c.Tokens[i].Value) << i;
        }
    }
}

// Quoted pieces separated by a space become one quoted value with \r between them, so 'ab' 'cd'
// turns into a single value of two lines. A single piece or an empty value comes back unchanged.
TEST(prmVQL, FixValueJoinsQuotedPieces) {
    EXPECT_EQ(TVQLParser::FixValue(""), "");
    EXPECT_EQ(TVQLParser::FixValue("'ab' 'cd'"), "'ab\rcd'");
    EXPECT_EQ(TVQLParser::FixValue("'ab'"), "'ab'");
}

TEST(prmVQL, DataListOperations) {
    auto list = rtl::New<TVQLDataList>();
    // Data 0 is refused: no item is added and the result is null, so a caller must check it before
    // use.
    EXPECT_EQ(list->Add(0, 1, "x"), nullptr);
    EXPECT_EQ(list->Count(), 0);
    TVQLDataItem* first = list->Add(3, 0, "a");
    list->Add(3, 0, "b");
    // Equal Data values may stand in one list, and Find returns the first of them.
    EXPECT_EQ(list->Find(3), first);
    auto loose = rtl::New<TVQLDataItem>();
    // An item that is not in the list is reported as -1 and stays as it was.
    EXPECT_EQ(list->Remove(loose.get()), -1);
    EXPECT_EQ(loose->ItemIndex(), -1);
    EXPECT_EQ(list->GetItem(1)->ItemIndex(), 1);
    // Setting the index moves the item within the list, so b now stands before a.
    list->GetItem(1)->SetItemIndex(0);
    EXPECT_EQ(list->GetItem(0)->Text(), "b");
    // Reading replaces the content: the two items are gone although the text brings no new ones.
    list->SetVQLString("TVQLDataList {\n  Objects = {\n  }\n}\n");
    EXPECT_EQ(list->Count(), 0);
}

// An item that reports when it is freed.
class TWatchedItem : public TVQLDataItem {
public:
    // Keeps a reference to the caller's vector, which therefore has to outlive the item.
    explicit TWatchedItem(std::vector<std::string>& Freed, std::string Name)
        : FFreed(Freed), FName(std::move(Name)) {}
    ~TWatchedItem() override { FFreed.push_back(FName); }

private:
    std::vector<std::string>& FFreed;
    std::string FName;
};

// A list that records the indexes it is told were deleted.
class TDeletionList : public TVQLItems {
public:
    using TVQLItems::TVQLItems;
    std::vector<Integer> Deleted;

protected:
    // Receives the index that the item had, so the recorded sequence shows the order of removal.
    void DoDeleted(Integer Index) override { Deleted.push_back(Index); }
};

TEST(prmVQL, CountShortensTheListFromTheEnd) {
    // Declared before the list so that it is destroyed after it; items freed by the list's
    // destructor still write into this vector.
    std::vector<std::string> freed;
    auto owning = rtl::New<TDeletionList>(true);
    for (const char* name : {"a", "b", "c", "d"})
        owning->Add(std::make_unique<TWatchedItem>(freed, name));
    TVQLItem* first = owning->GetItem(0);
    // Setting the present count changes nothing and frees nothing.
    owning->SetCount(4);
    EXPECT_TRUE(freed.empty());
    owning->SetCount(2);
    EXPECT_EQ(owning->Count(), 2);
    EXPECT_EQ(owning->GetItem(0), first);
    // Items go one at a time from the end: first d at index 3, then c at index 2. Removing from
    // the front of the surplus would report index 2 twice.
    EXPECT_EQ(freed, (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(owning->Deleted, (std::vector<Integer>{3, 2}));

    struct Case {
        Integer Count;
    };
    // SetCount can only shorten. With two items left, both 3 and -1 must throw and leave the list
    // as it is.
    for (const Case c : {Case{3}, Case{-1}}) {
        SCOPED_TRACE(c.Count);
        EXPECT_THROW(owning->SetCount(c.Count), EArgumentOutOfRangeException);
        EXPECT_EQ(owning->Count(), 2);
    }
    owning->SetCount(0);
    EXPECT_EQ(freed, (std::vector<std::string>{"d", "c", "b", "a"}));

    // A borrowing list lets its items go, unlisted and alive.
    auto borrowing = rtl::New<TDeletionList>(false);
    // These items live on the stack, so the list must never delete them.
    TVQLDataItem kept, dropped;
    borrowing->Add(&kept);
    borrowing->Add(&dropped);
    borrowing->SetCount(1);
    EXPECT_EQ(borrowing->Count(), 1);
    EXPECT_EQ(kept.Items(), borrowing.get());
    EXPECT_EQ(dropped.Items(), nullptr);
    EXPECT_EQ(dropped.ItemIndex(), -1);
    // Both items are destroyed before the list, being declared after it. Emptying the list first
    // means that it holds no pointer to a dead item.
    borrowing->SetCount(0);
}

} // namespace

namespace {

using TNamedList = prmtest::TNamedList<TVQLHashList>;

// The order follows the character codes, not the order of adding and not the alphabet without
// case: B (66) comes before a (97). Two lists with the same names therefore give the same text.
TEST(prmVQL, HashListSortedByKeyText) {
    TNamedList one, two;
    for (const char* name : {"a", "B", "c"})
        one.AddName(name);
    for (const char* name : {"c", "a", "B"})
        two.AddName(name);
    const std::string text = one.GetAsString();
    EXPECT_EQ(text, two.GetAsString());
    EXPECT_EQ(text, "TNamedList {\n  Items = {\n    TNamedItem {\n      Name = 'B';\n    }\n"
                    "    TNamedItem {\n      Name = 'a';\n    }\n    TNamedItem {\n      Name = 'c';\n    }\n  }\n}\n");

    TNamedList back;
    // Reading must remove this name, as the text replaces the whole content. The empty text
    // further down leaves the three names in place.
    back.AddName("old");
    back.SetAsString(text);
    EXPECT_EQ(back.Count(), 3);
    EXPECT_FALSE(back.IsExist(Variant("old")));
    back.SetAsString("");
    EXPECT_EQ(back.Count(), 3);
}

// A refused element and one of an unknown class are both dropped, and the element after them is
// still read.
TEST(prmVQL, HashListRefusedAndUnknownElements) {
    TNamedList list;
    list.SetAsString("TNamedList {\n  Items = {\n    TNamedItem {\n      Name = 'refused';\n    }\n"
                     "    TOther {\n      Name = 'x';\n    }\n    TNamedItem {\n      Name = 'kept';\n    }\n  }\n}\n");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.IsExist(Variant("kept")));
}

// The Items property is left out altogether instead of being written as an empty block.
TEST(prmVQL, EmptyListWritesNoBlock) {
    TNamedList list;
    EXPECT_EQ(list.GetAsString(), "TNamedList {\n}\n");
}

} // namespace

namespace {

// A profile that holds a part of its own (a read-only object property) and
// refers to a component it does not own.
class TPart : public TObject {
public:
    std::string ClassName() const override { return "TPart"; }
    static const TPropTable Table;
    Integer Size = 0;
    Integer GetSize() const { return Size; }
    void SetSize(Integer V) { Size = V; }
};
const TPropTable TPart::Table{"TPart", nullptr, {rtl::MakeProp("Size", &TPart::GetSize, &TPart::SetSize)}, {}};
TPropTableRegistrar partTable(&TPart::Table);

class TWhole : public TVQLProfile {
public:
    std::string ClassName() const override { return "TWhole"; }
    static const TPropTable Table;
    TPart Part;
    // Not owned: whoever sets it keeps the component alive.
    TComponent* Link = nullptr;
    Integer After = 0;
    // Hands out a changeable pointer from a const getter, because the reader fills the part in
    // place through it.
    TPart* GetPart() const { return const_cast<TPart*>(&Part); }
    TComponent* GetLink() const { return Link; }
    Integer GetAfter() const { return After; }
    void SetAfter(Integer V) { After = V; }
};
// Part and Link have no setter, so a read can fill what they point to but cannot exchange it.
// After comes last to show that reading finds its way out of the nested blocks.
const TPropTable TWhole::Table{"TWhole",
                               nullptr,
                               {rtl::MakeProp("Part", &TWhole::GetPart), rtl::MakeProp("Link", &TWhole::GetLink),
                                rtl::MakeProp("After", &TWhole::GetAfter, &TWhole::SetAfter)},
                               {}};
TPropTableRegistrar wholeTable(&TWhole::Table);

TEST(prmVQL, ObjectPropertiesAreFilledNotReplaced) {
    auto whole = rtl::New<TWhole>();
    auto other = rtl::New<TComponent>();
    other->SetName("Other");
    whole->Part.Size = 3;
    whole->Link = other.get();
    whole->After = 1;
    const std::string text = whole->VQLString();
    // The part is written with its own properties, but the component appears as an empty block,
    // without its name.
    EXPECT_EQ(text, "TWhole {\n  Part =  { \n    Size = 3;\n  }\n  Link =  { \n  }\n  After = 1;\n}\n");

    auto back = rtl::New<TWhole>();
    back->Link = other.get();
    // The name inside the Link block must be ignored. Applying it would rename a component that
    // the profile merely refers to.
    back->SetVQLString("TWhole {\n  Part =  { \n    Size = 4;\n  }\n  Link =  { \n    Name = 'x';\n  }\n"
                       "  After = 2;\n}\n");
    EXPECT_EQ(back->Part.Size, 4);
    EXPECT_EQ(back->Link, other.get());
    EXPECT_EQ(other->Name(), "Other");
    EXPECT_EQ(back->After, 2);
}

} // namespace
