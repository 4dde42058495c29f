// The typed object lists and the toolkit's collections in the object text:
// their "Items" blocks written and read back.

#include "framework/engines/prmJson.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An element with two published properties.
class TEntry : public TObject {
public:
    std::string ClassName() const override { return "TEntry"; }
    static const TPropTable Table;
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }

private:
    std::string FName;
    Integer FSize = 0;
};
const TPropTable TEntry::Table{"TEntry",
                               nullptr,
                               {rtl::MakeProp("Name", &TEntry::Name, &TEntry::SetName),
                                rtl::MakeProp("Size", &TEntry::Size, &TEntry::SetSize)},
                               {}};
TPropTableRegistrar entryTable(&TEntry::Table);

// Makes TEntry elements only (the JSON text names no class), refuses the one
// named "refused" and fails on the one named "throws".
template <typename Base> class TEntryListOf : public Base {
public:
    std::string ClassName() const override { return "TEntryList"; }
    void AddEntry(const std::string& Name, Integer Size) {
        auto entry = std::make_unique<TEntry>();
        entry->SetName(Name);
        entry->SetSize(Size);
        this->Add(std::move(entry));
    }
    std::string Names() const {
        std::string names;
        for (Int64 i = 0; i < this->Count(); ++i)
            names += (i ? "," : "") + this->Items(i)->Name() + ":" + std::to_string(this->Items(i)->Size());
        return names;
    }
    std::unique_ptr<TEntry> DoCreateItem(const std::string& ItemClassName, const std::string&) override {
        if (!ItemClassName.empty() && ItemClassName != "TEntry") return nullptr;
        return std::make_unique<TEntry>();
    }
    bool DoAcceptItem(TEntry* Item) override {
        if (Item->Name() == "throws") throw EprmException("no room");
        return Item->Name() != "refused";
    }
};

using TEntryList = TEntryListOf<TVQLObjectList<TEntry>>;
using TJsonEntryList = TEntryListOf<TJsonObjectList<TEntry>>;

struct TEntryFilerRegistrar {
    TEntryFilerRegistrar() {
        prmFilers::RttiRegisterFiler<TVQLObjectListFiler<TEntry>>();
        prmFilers::RttiRegisterFiler<TJsonObjectListFiler<TEntry>>();
    }
} entryFilerRegistrar;

// Writes a list of three entries, checks its text, and reads the text back
// into a filled list (which the load clears); an empty text then changes
// nothing. Returns the text.
template <typename List> std::string ExpectRoundTrip(const std::string& Expected) {
    List list;
    list.AddEntry("b", 2);
    list.AddEntry("a", 1);
    list.AddEntry("c", 3);
    const std::string text = list.GetAsString();
    EXPECT_EQ(text, Expected);

    List back;
    back.AddEntry("old", 9);
    back.SetAsString(text);
    EXPECT_EQ(back.Names(), "b:2,a:1,c:3");
    back.SetAsString("");
    EXPECT_EQ(back.Names(), "b:2,a:1,c:3");
    EXPECT_EQ(back.GetAsString(), text);
    return text;
}

TEST(prmObjectLists, VQLObjectListRoundTrip) {
    ExpectRoundTrip<TEntryList>("TEntryList {\n  Items = {\n"
                                "    TEntry {\n      Name = 'b';\n      Size = 2;\n    }\n"
                                "    TEntry {\n      Name = 'a';\n      Size = 1;\n    }\n"
                                "    TEntry {\n      Name = 'c';\n      Size = 3;\n    }\n  }\n}\n");
}

TEST(prmObjectLists, VQLObjectListSkipsRefusedAndUnknownElements) {
    TEntryList list;
    list.SetAsString("TEntryList {\n  Items = {\n"
                     "    TEntry {\n      Name = 'refused';\n      Size = 1;\n    }\n"
                     "    TOther {\n      Name = 'x';\n      Inner = {\n        TEntry {\n          Name = 'deep';\n"
                     "        }\n      }\n    }\n"
                     "    TEntry {\n      Name = 'throws';\n    }\n"
                     "    TEntry {\n      Name = 'kept';\n      Size = 5;\n    }\n  }\n}\n");
    EXPECT_EQ(list.Names(), "kept:5");
}

TEST(prmObjectLists, VQLObjectListEmptyWritesNoBlock) {
    TEntryList list;
    EXPECT_EQ(list.GetAsString(), "TEntryList {\n}\n");
}

TEST(prmObjectLists, JsonObjectListRoundTrip) {
    const std::string text =
        ExpectRoundTrip<TJsonEntryList>("{\n  \"Items\": [\n"
                                        "    {\n      \"Name\": \"b\",\n      \"Size\": 2    }\n    ,\n"
                                        "    {\n      \"Name\": \"a\",\n      \"Size\": 1    }\n    ,\n"
                                        "    {\n      \"Name\": \"c\",\n      \"Size\": 3    }\n  ]\n}\n");
    if (kvtest::HaveTool("jq")) {
        int status = -1;
        const std::string parsed = kvtest::RunTool({"jq", "-c", "."}, text, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(parsed, "{\"Items\":[{\"Name\":\"b\",\"Size\":2},{\"Name\":\"a\",\"Size\":1},"
                          "{\"Name\":\"c\",\"Size\":3}]}\n");
    }
}

TEST(prmObjectLists, JsonObjectListSkipsRefusedAndUnknownElements) {
    TJsonEntryList list;
    // The writer names no class; a named element is seen as such only where
    // its "{" starts the element, first in the block.
    list.SetAsString("{\n  \"Items\": [\n"
                     "    TOther {\n      \"Inner\": {\n        \"Name\": \"deep\"      }\n    }\n    ,\n"
                     "    {\n      \"Name\": \"refused\",\n      \"Size\": 1    }\n    ,\n"
                     "    {\n      \"Name\": \"throws\"    }\n    ,\n"
                     "    {\n      \"Name\": \"kept\",\n      \"Size\": 5    }\n  ]\n}\n");
    EXPECT_EQ(list.Names(), "kept:5");
}

TEST(prmObjectLists, JsonObjectListEmptyWritesNoBlock) {
    TJsonEntryList list;
    EXPECT_EQ(list.GetAsString(), "{\n}\n");
}

// A collection item with one published property.
class TLine : public TCollectionItem {
public:
    std::string ClassName() const override { return "TLine"; }
    static const TPropTable Table;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }

private:
    std::string FCaption;
};
const TPropTable TLine::Table{
    "TLine", nullptr, {rtl::MakeProp("Caption", &TLine::Caption, &TLine::SetCaption)}, {}};
TPropTableRegistrar lineTable(&TLine::Table);

std::string Captions(const TOwnedCollection<TLine>& Lines) {
    std::string captions;
    for (Integer i = 0; i < Lines.Count(); ++i)
        captions += (i ? "," : "") + Lines.Items(i)->Caption();
    return captions;
}

TEST(prmObjectLists, CollectionRoundTripAppends) {
    TOwnedCollection<TLine> lines("TLine");
    lines.Add()->SetCaption("one");
    lines.Add()->SetCaption("two");
    const std::string text = prmVQL::vqlWriteObject(&lines);
    EXPECT_EQ(text, "TCollection {\n  Items = {\n    TLine {\n      Caption = 'one';\n    }\n"
                    "    TLine {\n      Caption = 'two';\n    }\n  }\n}\n");

    TOwnedCollection<TLine> back("TLine");
    back.Add()->SetCaption("kept");
    prmVQL::vqlReadObject(&back, text);
    EXPECT_EQ(Captions(back), "kept,one,two");
    for (Integer i = 0; i < back.Count(); ++i) {
        EXPECT_EQ(back.Items(i)->Collection(), &back);
        EXPECT_EQ(back.Items(i)->Index(), i);
    }
}

// A collection as a published object property of a profile.
class TSheet : public TVQLProfile {
public:
    std::string ClassName() const override { return "TSheet"; }
    static const TPropTable Table;
    TOwnedCollection<TLine> Lines{"TLine"};
    Integer After = 0;
    TOwnedCollection<TLine>* GetLines() const { return const_cast<TOwnedCollection<TLine>*>(&Lines); }
    Integer GetAfter() const { return After; }
    void SetAfter(Integer Value) { After = Value; }
};
const TPropTable TSheet::Table{
    "TSheet",
    nullptr,
    {rtl::MakeProp("Lines", &TSheet::GetLines), rtl::MakeProp("After", &TSheet::GetAfter, &TSheet::SetAfter)},
    {}};
TPropTableRegistrar sheetTable(&TSheet::Table);

TEST(prmObjectLists, CollectionAsPropertyRoundTrip) {
    TSheet sheet;
    sheet.Lines.Add()->SetCaption("x");
    sheet.Lines.Add()->SetCaption("y");
    sheet.After = 7;
    const std::string text = prmVQL::vqlWriteObject(&sheet);

    TSheet back;
    prmVQL::vqlReadObject(&back, text);
    EXPECT_EQ(Captions(back.Lines), "x,y");
    EXPECT_EQ(back.After, 7);
}

} // namespace
