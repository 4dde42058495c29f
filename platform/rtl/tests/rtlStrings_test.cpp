#include "platform/rtl/rtlStrings.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>
#include <memory>

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

void Fill(TStrings& list, const Lines& lines) {
    list.Clear();
    list.AddStrings(lines);
}

// Counts its live instances, to see which objects an owning list frees.
class TTracked : public TObject {
public:
    explicit TTracked(int& live) : FLive(live) { ++FLive; }
    ~TTracked() override { --FLive; }

private:
    int& FLive;
};

// A new object for an owning list, which takes it over.
TObject* Handed(int& live) {
    return std::make_unique<TTracked>(live).release();
}

} // namespace

TEST(rtlStrings, DelimitedTextOutput) {
    struct Case {
        Lines items;
        char delimiter;
        bool strict;
        std::string text;
    };
    const Case cases[] = {
        {{}, ',', false, ""},
        {{""}, ',', false, "\"\""},
        {{"", ""}, ',', false, ","},
        {{"a", "", "b", ""}, ',', false, "a,,b,"},
        {{"a b", "c"}, ',', false, "\"a b\",c"},
        {{"a b", "c"}, ',', true, "a b,c"},
        {{"x,y", "say \"hi\""}, ',', true, "\"x,y\",\"say \"\"hi\"\"\""},
        {{"tab\there"}, ',', false, "\"tab\there\""},
        {{"a;b", "c,d"}, ';', false, "\"a;b\";c,d"},
        {{"أحمد علي", "سارة"}, ',', false, "\"أحمد علي\",سارة"},
        {{"أحمد علي", "سارة"}, ',', true, "أحمد علي,سارة"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetDelimiter(c.delimiter);
        list.SetStrictDelimiter(c.strict);
        list.AddStrings(c.items);
        EXPECT_EQ(list.DelimitedText(), c.text);
    }
}

TEST(rtlStrings, DelimitedTextInput) {
    struct Case {
        std::string text;
        bool strict;
        Lines items;
    };
    const Case cases[] = {
        {"", false, {}},
        {"a,,b,", false, {"a", "", "b", ""}},
        {"a,,b,", true, {"a", "", "b", ""}},
        {",", false, {"", ""}},
        {"\"\"", false, {""}},
        {"a b,c", false, {"a", "b", "c"}},
        {"a b,c", true, {"a b", "c"}},
        {"  a ,  b  ", false, {"a", "b"}},
        {"  a ,  b  ", true, {"  a ", "  b  "}},
        {"\"a b\",\"x,y\"", false, {"a b", "x,y"}},
        {"\"say \"\"hi\"\"\",z", true, {"say \"hi\"", "z"}},
        {"\"open,end", false, {"open,end"}},
        {"\"a\"b,c", false, {"a", "b", "c"}},
        {"أحمد علي,سارة", false, {"أحمد", "علي", "سارة"}},
        {"أحمد علي,سارة", true, {"أحمد علي", "سارة"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(list.ToStringArray(), c.items);
    }
}

TEST(rtlStrings, DelimitedTextRoundTrips) {
    const Lines items = {"plain", "", "with space", "q\"uote", "com,ma", "سطر عربي", "\t"};
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        TStringList out;
        out.SetStrictDelimiter(strict);
        out.SetDelimiter('|');
        out.SetQuoteChar('\'');
        out.AddStrings(items);
        TStringList in;
        in.SetStrictDelimiter(strict);
        in.SetDelimiter('|');
        in.SetQuoteChar('\'');
        in.SetDelimitedText(out.DelimitedText());
        EXPECT_EQ(in.ToStringArray(), items);
    }
}

TEST(rtlStrings, CommaTextIgnoresTheDelimiterSettings) {
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    list.SetStrictDelimiter(true);
    list.SetCommaText("a b,'c',\"d,e\"");
    EXPECT_EQ(list.ToStringArray(), (Lines{"a", "b", "'c'", "d,e"}));
    EXPECT_EQ(list.CommaText(), "a,b,'c',\"d,e\"");
    EXPECT_EQ(list.DelimitedText(), "a;b;'''c''';d,e");
    EXPECT_EQ(list.Delimiter(), ';');
    EXPECT_TRUE(list.StrictDelimiter());
}

TEST(rtlStrings, NamesAndValues) {
    TStringList list;
    list.AddStrings(Lines{"Host=db.local", "Port=5432", "flag", "Empty=", "Expr=a=b"});
    struct Case {
        int32_t index;
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {0, "Host", "db.local"}, {1, "Port", "5432"}, {2, "", ""}, {3, "Empty", ""}, {4, "Expr", "a=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.Names(c.index), c.name);
        EXPECT_EQ(list.ValueFromIndex(c.index), c.value);
    }
    EXPECT_EQ(list.Values("host"), "db.local");
    EXPECT_EQ(list.IndexOfName("PORT"), 1);
    EXPECT_EQ(list.IndexOfName("flag"), -1);
    EXPECT_EQ(list.Values("missing"), "");

    list.SetValue("port", "6543");
    EXPECT_EQ(list[1], "port=6543");
    list.SetValue("User", "admin");
    EXPECT_EQ(list[5], "User=admin");
    list.SetValue("Host", "");
    EXPECT_EQ(list.IndexOfName("Host"), -1);
    EXPECT_EQ(list.Count(), 5);
    list.SetValue("never", "");
    EXPECT_EQ(list.Count(), 5);

    list.SetValueFromIndex(1, "1"); // a line without a value is all name
    EXPECT_EQ(list[1], "flag=1");
    list.SetValueFromIndex(1, "");
    EXPECT_EQ(list.IndexOf("flag=1"), -1);

    list.SetNameValueSeparator(':');
    list.Add("Key: v");
    EXPECT_EQ(list.Values("key"), " v");
}

TEST(rtlStrings, SetValueOnASortedListKeepsItSorted) {
    TStringList list(dupError, true, false);
    list.AddStrings(Lines{"b=2", "d=4", "a=1"});
    list.SetValue("b", "zz");
    list.SetValue("c", "3");
    EXPECT_EQ(list.ToStringArray(), (Lines{"a=1", "b=zz", "c=3", "d=4"}));
    list.SetValue("a", "9");
    EXPECT_EQ(list.ToStringArray(), (Lines{"a=9", "b=zz", "c=3", "d=4"}));
}

TEST(rtlStrings, SortedListsAndDuplicates) {
    struct Case {
        TDuplicates duplicates;
        Lines expected;
        bool raises;
    };
    const Case cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}, false},
        {dupAccept, {"apple", "banana", "Banana", "cherry"}, false},
        {dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duplicates);
        TStringList list(c.duplicates, true, false);
        list.Add("cherry");
        list.Add("Banana");
        list.Add("apple");
        if (c.raises) {
            EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Add("banana"); }),
                      "String list does not allow duplicates");
        } else {
            const int32_t index = list.Add("banana");
            EXPECT_EQ(index, 1);
        }
        EXPECT_EQ(list.ToStringArray(), c.expected);
    }
}

TEST(rtlStrings, FindGivesTheMatchOrTheInsertionPlace) {
    TStringList list(dupAccept, true, false);
    list.AddStrings(Lines{"b", "d", "d", "f"});
    int32_t index = -1;
    EXPECT_TRUE(list.Find("D", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("e", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(list.Find("z", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("F"), 3);
    EXPECT_EQ(list.IndexOf("a"), -1);
}

TEST(rtlStrings, SortedListsRefuseOrderBreakingEdits) {
    TStringList list(dupIgnore, true, false);
    list.AddStrings(Lines{"a", "b", "c"});
    const std::string sortedError = "Operation not allowed on sorted list";
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Insert(0, "z"); }), sortedError);
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Put(0, "z"); }), sortedError);
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Exchange(0, 2); }), sortedError);
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Move(0, 2); }), sortedError);
    EXPECT_EQ(list.ToStringArray(), (Lines{"a", "b", "c"}));

    list.SetSorted(false);
    list.Insert(0, "z");
    list.SetSorted(true);
    EXPECT_EQ(list.ToStringArray(), (Lines{"a", "b", "c", "z"}));
}

TEST(rtlStrings, IndexErrorsNameTheIndex) {
    TStringList list;
    list.Add("only");
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { (void)list[1]; }), "List index out of bounds (1)");
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.Move(0, 1); }), "List index out of bounds (1)");
    EXPECT_EQ(kvtest::MessageOf<EStringListError>([&] { list.SetObjects(3, nullptr); }),
              "List index out of bounds (3)");
}

TEST(rtlStrings, CaseInsensitiveComparisonFoldsLatinAndLeavesArabic) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"Hello", "hELLO", true},   {"Ärger", "ärger", true}, {"ÉCOLE", "école", true},       {"ΣΟΦΊΑ", "σοφία", true},
        {"ПРИВЕТ", "привет", true}, {"محمد", "محمد", true},   {"محمد Ali", "محمد ALI", true}, {"محمد", "محمود", false},
        {"أحمد", "احمد", false}, // hamza forms are different letters, not cases
        {"abc", "abd", false},      {"abc", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        TStringList list;
        list.Add(c.a);
        EXPECT_EQ(list.IndexOf(c.b) == 0, c.same);
        // The sorted search uses the same comparison, in both directions.
        list.SetSorted(true);
        int32_t index = -1;
        EXPECT_EQ(list.Find(c.b, index), c.same);
        list.Clear();
        list.Add(c.b);
        EXPECT_EQ(list.Find(c.a, index), c.same);
    }
}

TEST(rtlStrings, SortedOrderIsCodePointOrderOfLowerCase) {
    // "_" sorts before letters (they compare as lower case); astral characters
    // after U+E000..U+FFFF; bytes that are not UTF-8 last, each kept apart.
    TStringList list(dupIgnore, true, false);
    list.AddStrings(Lines{"\xFF", "\xFE", "B", "\U0001F600", "\uE000", "_", "a"});
    EXPECT_EQ(list.ToStringArray(), (Lines{"_", "a", "B", "\uE000", "\U0001F600", "\xFE", "\xFF"}));
}

TEST(rtlStrings, CaseSensitivityGovernsLookupAndOrder) {
    TStringList list;
    list.AddStrings(Lines{"Zeta", "alpha", "سعيد", "Ömer", "beta", "ALPHA"});
    EXPECT_EQ(list.IndexOf("ömer"), 3);
    EXPECT_EQ(list.IndexOf("ALPHA"), 1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ömer"), -1);
    EXPECT_EQ(list.IndexOf("ALPHA"), 5);

    list.SetCaseSensitive(false);
    list.SetSorted(true); // stable: "alpha" stays before "ALPHA"
    EXPECT_EQ(list.ToStringArray(), (Lines{"alpha", "ALPHA", "beta", "Zeta", "Ömer", "سعيد"}));
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.ToStringArray(), (Lines{"ALPHA", "Zeta", "alpha", "beta", "Ömer", "سعيد"}));
}

TEST(rtlStrings, TextJoinsAndSplitsLines) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},     {"a", {"a"}},         {"a\nb\n", {"a", "b"}},       {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n", {""}}, {"a\n\n", {"a", ""}}, {"\r\n\r\nx", {"", "", "x"}}, {"سطر\r\nline", {"سطر", "line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.ToStringArray(), c.lines);
    }

    TStringList list;
    list.AddStrings(Lines{"a", "", "b"});
    EXPECT_EQ(list.Text(), "a\n\nb\n");
    list.SetTrailingLineBreak(false);
    EXPECT_EQ(list.Text(), "a\n\nb");
    list.SetLineBreak("\r\n");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb");
    list.SetText("x\ny\rz"); // any usual break is still read
    EXPECT_EQ(list.Count(), 3);

    list.SetLineBreak("||");
    list.SetText("p||q\nr||");
    EXPECT_EQ(list.ToStringArray(), (Lines{"p", "q\nr"}));
}

TEST(rtlStrings, SaveAndLoadEncodings) {
    TStringList list;
    list.AddStrings(Lines{"مرحبا", "A😀"});
    struct Case {
        TEncoding encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {TEncoding::Default, "مرحبا\nA😀\n"},
        {TEncoding::UTF8, "\xEF\xBB\xBF"
                          "مرحبا\nA😀\n"},
        {TEncoding::UTF16LE, "\xFF\xFE"
                             "\x45\x06\x31\x06\x2D\x06\x28\x06\x27\x06\x0A\x00"
                             "A\x00\x3D\xD8\x00\xDE\x0A\x00"s},
        {TEncoding::UTF16BE, "\xFE\xFF"
                             "\x06\x45\x06\x31\x06\x2D\x06\x28\x06\x27\x00\x0A"
                             "\x00"
                             "A\xD8\x3D\xDE\x00\x00\x0A"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.encoding));
        TStringStream stream;
        list.SaveToStream(stream, c.encoding);
        EXPECT_EQ(stream.DataString(), c.bytes);

        TStringList loaded;
        stream.SetPosition(0);
        loaded.LoadFromStream(stream);
        EXPECT_TRUE(loaded.Equals(list));
        EXPECT_EQ(loaded.Encoding(), c.encoding);

        // Saving again without naming an encoding keeps the one found.
        TStringStream again;
        loaded.SaveToStream(again);
        EXPECT_EQ(again.DataString(), c.bytes);
    }
}

TEST(rtlStrings, FileRoundTripsWithAndWithoutMark) {
    kvtest::TempDir dir;
    TStringList list;
    list.AddStrings(Lines{"الاسم=محمد", "City=Riyadh"});
    for (const TEncoding encoding : {TEncoding::UTF8, TEncoding::UTF16LE}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        const std::string path = dir.File("list.txt");
        list.SaveToFile(path, encoding);
        TStringList loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.ToStringArray(), list.ToStringArray());
        EXPECT_EQ(loaded.Values("الاسم"), "محمد");
    }
    list.SetWriteBOM(false);
    list.SaveToFile(dir.File("plain.txt"), TEncoding::UTF16LE);
    TStringList plain;
    plain.LoadFromFile(dir.File("plain.txt"), TEncoding::UTF16LE);
    EXPECT_TRUE(plain.Equals(list));

    EXPECT_THROW(plain.LoadFromFile(dir.File("missing.txt")), EFOpenError);
}

TEST(rtlStrings, ForcedEncodingSkipsItsOwnMarkOnly) {
    TStringList list;
    TStringStream withMark("\xEF\xBB\xBFone\ntwo");
    list.LoadFromStream(withMark, TEncoding::UTF8);
    EXPECT_EQ(list.ToStringArray(), (Lines{"one", "two"}));
    TStringStream plain("one");
    list.LoadFromStream(plain, TEncoding::UTF8);
    EXPECT_EQ(list.ToStringArray(), (Lines{"one"}));
}

TEST(rtlStrings, AnsiFilesUseTheArabicCodePage) {
    // "سلام" in Windows-1256, then a character it cannot hold.
    TStringStream ansi("\xD3\xE1\xC7\xE3\r\nabc");
    TStringList list;
    list.LoadFromStream(ansi, TEncoding::ANSI);
    EXPECT_EQ(list.ToStringArray(), (Lines{"سلام", "abc"}));
    list.Add("ж");
    TStringStream out;
    list.SaveToStream(out);
    EXPECT_EQ(out.DataString(), "\xD3\xE1\xC7\xE3\nabc\n?\n");
}

TEST(rtlStrings, BytesThatAreNotUtf8SurviveARoundTrip) {
    const std::string bytes = "ok\nx\xC3(\x80\xFF bad\n";
    TStringStream in(bytes);
    in.SetPosition(3); // load starts at the stream's position, past "ok\n"
    TStringList list;
    list.LoadFromStream(in);
    EXPECT_EQ(list.Count(), 1);
    TStringStream out;
    list.SaveToStream(out);
    EXPECT_EQ(out.DataString(), bytes.substr(3));
}

TEST(rtlStrings, OwningListsFreeWhatTheyDrop) {
    int live = 0;
    {
        TStringList list(true);
        list.AddObject("a", Handed(live));
        list.AddObject("b", Handed(live));
        list.AddObject("c", Handed(live));
        list.AddObject("d", Handed(live));
        EXPECT_EQ(live, 4);
        list.Delete(0);
        EXPECT_EQ(live, 3);
        list.SetObjects(0, Handed(live));
        EXPECT_EQ(live, 3);
        TObject* kept = list.Objects(2);
        list.Move(2, 0); // moving never frees
        list.Exchange(0, 1);
        EXPECT_EQ(live, 3);
        EXPECT_EQ(list.IndexOfObject(kept), 1);
        list.Delete(list.IndexOf("d"));
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);

    TTracked outside(live);
    {
        TStringList borrowing;
        borrowing.AddObject("x", &outside);
        borrowing.Clear();
        borrowing.AddObject("y", &outside);
    }
    EXPECT_EQ(live, 1);
}

TEST(rtlStrings, ChangeEventsWaitForTheOutermostEndUpdate) {
    TStringList list;
    int changing = 0;
    int changed = 0;
    TObject* sender = nullptr;
    list.OnChanging = [&](TObject*) { ++changing; };
    list.OnChange = [&](TObject* s) {
        ++changed;
        sender = s;
    };
    list.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(sender, &list);

    list.BeginUpdate();
    EXPECT_EQ(changing, 2);
    list.BeginUpdate();
    list.Add("b");
    list.SetCommaText("x,y,z");
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);

    list.SetText("one\ntwo"); // a whole text is one change
    EXPECT_EQ(changed, 3);
    list.EndUpdate(); // unmatched: ignored
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(rtlStrings, CustomSortAndMoves) {
    TStringList list;
    list.AddStrings(Lines{"ccc", "a", "bb", "dd"});
    list.CustomSort([](TStringList& l, int32_t i, int32_t j) {
        return static_cast<int>(l[i].size()) - static_cast<int>(l[j].size());
    });
    EXPECT_EQ(list.ToStringArray(), (Lines{"a", "bb", "dd", "ccc"}));
    list.Move(3, 0);
    list.Exchange(1, 3);
    EXPECT_EQ(list.ToStringArray(), (Lines{"ccc", "dd", "bb", "a"}));
}

TEST(rtlStrings, AssignEqualsAndIteration) {
    TStringList source(dupError, true, true);
    source.SetDelimiter(';');
    source.SetLineBreak("\r\n");
    source.AddStrings(Lines{"b", "a", "B"});
    TStringList copy;
    copy.Add("old");
    copy.Assign(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), dupError);
    EXPECT_EQ(copy.DelimitedText(), "B;a;b");
    EXPECT_EQ(copy.Text(), "B\r\na\r\nb\r\n");

    Lines seen;
    for (const std::string& s : copy)
        seen.push_back(s);
    EXPECT_EQ(seen, (Lines{"B", "a", "b"}));

    copy.Add("c");
    EXPECT_FALSE(copy.Equals(source));
    TStringList other;
    Fill(other, {"B", "a", "b"});
    EXPECT_TRUE(other.Equals(source));
    Fill(other, {"b", "a", "B"});
    EXPECT_FALSE(other.Equals(source)); // order and case count
}
