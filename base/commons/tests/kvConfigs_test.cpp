/*
 * Checks how kvConfigs turns configuration text into a tree of sections and entries, and how it
 * reads, changes, merges and writes that tree. Format tests mostly pass text through Load, look at
 * the tree, and compare the output of Save byte for byte, because the writer has one fixed layout
 * while the reader accepts several. Refusal tests check the error and also what is left behind:
 * entries read before a bad line stay, and a refused save writes nothing. Later groups cover typed
 * reads with defaults, writing flags, merging and copying, and command-line arguments. Tests share
 * no tree, so they can run in any order.
 */
#include "base/commons/kvConfigs.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The caller owns the tree. A parse error leaves through the exception and takes the half-read
// tree with it, so tests that inspect what was read before an error load into their own TConfFile
// instead. With IgnoreComments left at true, comment lines do not become entries.
std::unique_ptr<TConfFile> Load(std::string_view Text, bool IgnoreComments = true) {
    auto file = rtl::New<TConfFile>();
    TStringStream stream(Text);
    file->LoadFromStream(stream, IgnoreComments);
    return file;
}

// Takes the base section type, so a whole file or a single section can be passed. A tree that
// cannot be written raises EConfError here rather than giving partial text.
std::string Save(const TConfSection& Section) {
    TStringStream stream;
    Section.SaveToStream(stream);
    return stream.DataString();
}

// Binary mode keeps "\r\n" as two bytes on every platform, which the exact comparisons need. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const TStrings& Strings) {
    return Strings.ToStringArray();
}

// Lists a section's direct entries in order, without its subsections. A nameless entry shows up
// with a leading "=", so the bare word "other" appears as "=other".
std::vector<std::string> EntryNames(const TConfSection& Section) {
    std::vector<std::string> names;
    for (const TConfField* field : Section)
        names.push_back(field->Name() + "=" + field->Value());
    return names;
}

// --- the file format -------------------------------------------------------------------------------------------------

TEST(kvConfigs, WriterGivesTheExactBytesOfTheFormat) {
    TConfFile root;
    // The two flags are delete-when-empty and overwrite; WriteStringDeletesKeepsOrOverwrites goes
    // through their combinations.
    root.WriteString("name", "kivo", false, true);
    // An empty name makes a bare word, which is written without a "=".
    root.WriteString("", "debug", false, true);
    TConfSection* server = root.NewSection("server");
    server->WriteString("port", "8080", false, true);
    server->WriteString("host", "localhost", false, true);
    TConfSection* ssl = server->NewSection("ssl");
    ssl->WriteString("cert", "/etc/kivo/cert.pem", false, true);
    ssl->WriteString("key", "/etc/kivo/key.pem", false, true);
    TConfSection* log = root.NewSection("log");
    log->WriteString("level", "info", false, true);

    // A section with subsections leaves its header open ("[server") and is closed by a "]" line of
    // its own, while a section without them closes on the header line. The nested leaf ssl takes
    // the backslash form, and its entries are indented by eight blanks. An empty line goes before
    // a header unless the header starts the text.
    EXPECT_EQ(Save(root), "name=kivo\r\n"
                          "debug\r\n"
                          "\r\n"
                          "[server\r\n"
                          "port=8080\r\n"
                          "host=localhost\r\n"
                          "\r\n"
                          "\\ssl\r\n"
                          "        cert=/etc/kivo/cert.pem\r\n"
                          "        key=/etc/kivo/key.pem\r\n"
                          "]\r\n"
                          "\r\n"
                          "[log]\r\n"
                          "level=info\r\n");
}

// Entries at level n are indented by 4 * n blanks from level two on: x in b (level 2) gets 8 and y
// in c (level 3) gets 12. The backslash header of c stands one step less deep, at 8, and bracketed
// headers are not indented.
TEST(kvConfigs, WriterIndentsFourBlanksPerLevelFromLevelTwo) {
    TConfFile root;
    TConfSection* a = root.NewSection("a");
    TConfSection* b = a->NewSection("b");
    b->WriteString("x", "1", false, true);
    TConfSection* c = b->NewSection("c");
    c->WriteString("y", "2", false, true);

    const std::string text = Save(root);
    // Here b has a subsection, so it is written as an open bracket block and not with a backslash.
    // The two "]" lines close b and then a; c needs none.
    EXPECT_EQ(text, "[a\r\n"
                    "\r\n"
                    "[b\r\n"
                    "        x=1\r\n"
                    "\r\n"
                    "        \\c\r\n"
                    "            y=2\r\n"
                    "]\r\n"
                    "]\r\n");
    // And it reads back into the same tree.
    auto again = Load(text);
    EXPECT_EQ(Save(*again), text);
    EXPECT_EQ(again->Sections().ReadString(TConfPath{"a", "b", "c"}, "y"), "2");
}

TEST(kvConfigs, SectionAfterEntriesGetsAnEmptyLine) {
    // The input uses bare "\n" line ends and no empty line, but the writer puts out "\r\n" and the
    // separating line, so a file can change in bytes on its first save while the tree stays the
    // same.
    auto file = Load("a=1\n[s]\nb=2");
    EXPECT_EQ(EntryNames(*file), (std::vector<std::string>{"a=1"}));
    ASSERT_NE(file->GetSection("s"), nullptr);
    EXPECT_EQ(EntryNames(*file->GetSection("s")), (std::vector<std::string>{"b=2"}));
    EXPECT_EQ(Save(*file), "a=1\r\n\r\n[s]\r\nb=2\r\n");
}

TEST(kvConfigs, BlockHoldsItsBracketedSections) {
    // The missing "]" on "[outer" is what opens a block: bracketed sections that follow go inside
    // it until a line holding just "]". Blanks around the name and the value are trimmed, but
    // those inside "two words" stay.
    auto file = Load("[outer\r\n[inner]\r\nx=1\r\ny = two words \r\n]\r\n");
    TConfSection* outer = file->GetSection("outer");
    ASSERT_NE(outer, nullptr);
    TConfSection* inner = outer->GetSection("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ReadString("y"), "two words");
    // A count of 1 shows that inner did not also land at the top level.
    EXPECT_EQ(file->Sections().Count(), 1);

    // The writer chooses the header form from the tree, not from the source text, so the bracketed
    // inner comes back as "\inner".
    EXPECT_EQ(Save(*file), "[outer\r\n\r\n\\inner\r\n        x=1\r\n        y=two words\r\n]\r\n");
}

TEST(kvConfigs, BackslashSectionGoesIntoTheLastBracketedSection) {
    // Neither header is left open, yet the backslash sections still nest: a backslash header
    // attaches to the bracketed section read last, even one already closed on its own line.
    auto file = Load("[server]\n\\ssl\ncert=a\n[log]\n\\file\nname=b\n");
    EXPECT_EQ(file->Sections().ReadString(TConfPath{"server", "ssl"}, "cert"), "a");
    EXPECT_EQ(file->Sections().ReadString(TConfPath{"log", "file"}, "name"), "b");
    EXPECT_EQ(file->Sections().Count(), 2);
}

TEST(kvConfigs, ReaderTakesAnyLineEndAMarkBlanksAndQuotes) {
    // Covers a leading UTF-8 mark, a lone "\r", "\n" and "\r\n" as line ends, and blanks and a tab
    // before names. A quoted line is one nameless item even when it holds "=", so "x=y" is a
    // value. It is also the second bare item, so it takes the place of 'quoted = item'.
    auto file = Load("\xEF\xBB\xBF  a = 1 \r b=2\n\tc=3\r\n\r\n'quoted = item'\n\"x=y\"\n#gone\n;gone too\n");
    EXPECT_EQ(EntryNames(*file), (std::vector<std::string>{"a=1", "b=2", "c=3", "=x=y"}));
}

TEST(kvConfigs, HeaderCarriesTypeAndAttributes) {
    // In a header the name ends at "=" or a blank, the type runs to the next blank, and the rest
    // is a comma-separated attribute list. So "db=pg primary,read only" gives type "pg" and the
    // attributes "primary" and "read only"; the later blank belongs to the attribute.
    auto file = Load("[db=pg primary,read only]\nhost=h\n[cache fast]\n[plain]\n");
    TConfSection* db = file->GetSection("db");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->SectionType(), "pg");
    EXPECT_EQ(Lines(db->Attributes()), (std::vector<std::string>{"primary", "read only"}));
    TConfSection* cache = file->GetSection("cache");
    ASSERT_NE(cache, nullptr);
    // Without "=" the word after the name is an attribute, not a type.
    EXPECT_EQ(cache->SectionType(), "");
    // Attribute names match without regard to case.
    EXPECT_TRUE(file->Sections().ReadAttribute("cache", "FAST"));
    EXPECT_FALSE(file->Sections().ReadAttribute("plain", "fast"));
    // Types and attributes are written back in the header.
    const std::string saved = Save(*file);
    EXPECT_EQ(saved, "[db=pg primary,read only]\r\nhost=h\r\n\r\n[cache fast]\r\n\r\n[plain]\r\n");
    auto again = Load(saved);
    EXPECT_EQ(again->GetSection("db")->SectionType(), "pg");
    EXPECT_EQ(Lines(again->GetSection("db")->Attributes()), (std::vector<std::string>{"primary", "read only"}));
    EXPECT_TRUE(again->Sections().ReadAttribute("cache", "fast"));
}

// Byte-order marks that a reader drops from the start of a file.
const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kUtf16BEMark = "\xFE\xFF";

// The fixture files beside these tests; a missing one fails the test.
std::string Fixture(const std::string& Name) {
    return kvtest::ReadSourceFile("tests/fixtures/kvConfigs/" + Name);
}

TEST(kvConfigs, FixturesReadBackAsWrittenByteForByte) {
    // A typed section with an attribute; first entries whose name starts with
    // bytes a reader takes for a byte-order mark (the writer puts an empty
    // line before them).
    struct Case {
        const char* File;
        std::function<void(TConfFile&)> Check;
    };
    const Case cases[] = {
        {"section-type-attributes.conf",
         [](TConfFile& f) {
             // A fatal assertion inside the lambda ends just the lambda, so the byte comparison
             // after c.Check still runs.
             ASSERT_NE(f.GetSection("s"), nullptr);
             EXPECT_EQ(f.GetSection("s")->SectionType(), "type");
             EXPECT_EQ(Lines(f.GetSection("s")->Attributes()), std::vector<std::string>{"a1"});
         }},
        {"first-entry-utf8-mark.conf", [](TConfFile& f) { EXPECT_EQ(f.ReadString(kUtf8Mark + "a"), "1"); }},
        {"first-entry-fe-ff.conf", [](TConfFile& f) { EXPECT_EQ(f.ReadString(kUtf16BEMark + "b"), "2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string bytes = Fixture(c.File);
        ASSERT_FALSE(bytes.empty());
        auto file = Load(bytes);
        c.Check(*file);
        // The fixtures must hold exactly what the writer gives, "\r\n" line ends included; an
        // editor that converts line ends would break this comparison.
        EXPECT_EQ(Save(*file), bytes);
    }
}

TEST(kvConfigs, FirstEntriesStartingWithMarkBytesReadBack) {
    // The marks are joined to "a" at run time because a C++ hex escape takes in all hex digits
    // that follow, so "\xFEa" in one literal would be a single, too large escape.
    const std::string names[] = {kUtf8Mark + "a", kUtf16BEMark + "a", "\xFF\xFE" + std::string("a")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Both forms put the mark bytes at the very start of the text: once as the name and once
        // as a bare value. The empty line written first keeps the reader from dropping them.
        for (const bool Nameless : {false, true}) {
            TConfFile root;
            if (Nameless)
                root.Add("", name);
            else
                root.Add(name, "v");
            root.Add("next", "1");
            root.NewSection("s")->Add("k", "v");
            auto again = Load(Save(root));
            // The added empty line must not become an entry, so the count stays at the two that
            // were added.
            ASSERT_EQ(again->Count(), 2);
            EXPECT_EQ(again->Items(0)->Name(), Nameless ? "" : name);
            EXPECT_EQ(again->Items(0)->Value(), Nameless ? name : "v");
            EXPECT_EQ(Save(*again), Save(root));
        }
    }
    // Other first entries are written as before, without an empty line.
    TConfFile plain;
    // The mark bytes come after "a=" here, not at the start of the text, so no empty line is
    // needed.
    plain.Add("a", "\xEF\xBB\xBF");
    EXPECT_EQ(Save(plain), "a=\xEF\xBB\xBF\r\n");
}

TEST(kvConfigs, SectionNameTheReaderWouldTrimIsRefused) {
    // The bytes once written for the section "s\x01": they read back as "s".
    auto written = Load(Fixture("section-name-control-end.conf"));
    ASSERT_EQ(written->Sections().Count(), 1);
    EXPECT_EQ(written->Sections()[0]->Name(), "s");

    // Blanks and control characters are tried at both ends of the name, since the reader trims
    // both.
    const std::string names[] = {"s\x01", "s\x1f", "s\t", "s ", "\x01s", " s"};
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        // The nested case goes through the backslash header, the other one through brackets, so
        // both forms are checked.
        for (const bool Nested : {false, true}) {
            TConfFile root;
            root.Add("a", "1");
            TConfSection* section = Nested ? root.NewSection("outer")->NewSection(name) : root.NewSection(name);
            section->Add("k", "v");
            TStringStream stream;
            EXPECT_THROW(root.SaveToStream(stream), EConfError);
            // The entry a=1 comes before the section, so a size of 0 shows that the refusal
            // happens before even the valid part reaches the stream.
            EXPECT_EQ(stream.Size(), 0);
        }
    }
}

TEST(kvConfigs, TypesAndAttributesThatWouldNotReadBackAreRefused) {
    struct Case {
        const char* What;
        std::function<void(TConfSection&)> Make;
    };
    const Case cases[] = {
        {"type with a blank", [](TConfSection& s) { s.SetSectionType("two words"); }},
        {"type starting with a blank", [](TConfSection& s) { s.SetSectionType(" t"); }},
        {"type ending in a control character", [](TConfSection& s) { s.SetSectionType("t\x02"); }},
        {"attribute with a line break", [](TConfSection& s) { s.Attributes().Add("a\nb"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TConfFile root;
        c.Make(*root.NewSection("s"));
        TStringStream stream;
        EXPECT_THROW(root.SaveToStream(stream), EConfError);
        EXPECT_EQ(stream.Size(), 0);
    }
    // What reads back is written: a type alone (also one holding the
    // separator), attributes alone, a quoted attribute, an empty one.
    TConfFile root;
    root.NewSection("a", "pg");
    // Just the first "=" of a header separates, so "x=y" can be a type. A single empty attribute
    // has to stay distinct from having no attributes, as the list check below confirms.
    root.NewSection("d", "x=y")->Attributes().Add("");
    root.NewSection("b")->Attributes().Add("x y");
    // The comma would split this into two attributes on reading, so the writer has to quote it.
    root.NewSection("c", "t")->Attributes().Add("p,q");
    auto again = Load(Save(root));
    EXPECT_EQ(again->GetSection("a")->SectionType(), "pg");
    EXPECT_EQ(Lines(again->GetSection("b")->Attributes()), std::vector<std::string>{"x y"});
    EXPECT_EQ(again->GetSection("c")->SectionType(), "t");
    EXPECT_EQ(Lines(again->GetSection("c")->Attributes()), std::vector<std::string>{"p,q"});
    EXPECT_EQ(again->GetSection("d")->SectionType(), "x=y");
    EXPECT_EQ(Lines(again->GetSection("d")->Attributes()), std::vector<std::string>{""});
    EXPECT_EQ(Save(*again), Save(root));
}

TEST(kvConfigs, RepeatedHeaderReusesTheSectionAndLaterValuesWin) {
    // Section names match without regard to case, so "[S=two x]" goes back into s. The type of the
    // first header stays, and the attribute x of the second is not taken over.
    auto file = Load("[s=one]\na=1\nword\n[S=two x]\na=2\nother\n");
    ASSERT_EQ(file->Sections().Count(), 1);
    TConfSection* s = file->GetSection("s");
    EXPECT_EQ(s->SectionType(), "one");
    EXPECT_EQ(s->Attributes().Count(), 0);
    // The second entry of a name replaces the first; a second bare word the first.
    EXPECT_EQ(EntryNames(*s), (std::vector<std::string>{"a=2", "=other"}));
}

TEST(kvConfigs, KeptCommentsNeverSetOrReplaceValues) {
    // Passing false keeps comment lines as entries in their place, which makes four entries here.
    // Lookups by name pass over them, so "; port=1" does not hide port=80.
    auto file = Load("debug\n# a note\n; port=1\nport=80\n", false);
    EXPECT_TRUE(file->ReadSwitch("debug"));
    EXPECT_EQ(file->ReadInteger("port", 0), 80);
    ASSERT_EQ(file->Count(), 4);
    EXPECT_TRUE(file->Items(1)->IsComment());
    EXPECT_EQ(Save(*file), "debug\r\n# a note\r\n; port=1\r\nport=80\r\n");

    TStringList values;
    file->ReadStrings(values);
    EXPECT_EQ(Lines(values), (std::vector<std::string>{"debug", "80"}));
    // Collect joins the nameless entries and counts kept comments among them, unlike ReadStrings
    // just above. The named port=80 is left out.
    EXPECT_EQ(file->Collect(","), "debug,# a note,; port=1");
}

TEST(kvConfigs, LinesThatCannotBeReadGiveTheirLineAndKeepWhatWasRead) {
    struct Case {
        const char* Text;
        const char* Message;
        int32_t Line;
    };
    // In the first case "[s]" is already closed, so no block is open for the "]". The others leave
    // no name once blanks and the type are taken off: "[=pg]" has a type but no name. Lines count
    // from 1, which puts each bad line at 4.
    const Case cases[] = {
        {"a=1\n[s]\nb=2\n]\nc=3\n", "there is ] in wrong place!", 4},
        {"a=1\n[s]\nb=2\n[]\nc=3\n", "Can not add empty section!", 4},
        {"a=1\n[s]\nb=2\n\\  \nc=3\n", "Can not add empty section!", 4},
        {"a=1\n[s]\nb=2\n[=pg]\nc=3\n", "Can not add empty section!", 4},
        {"a=1\n[s]\nb=2\n[\nc=3\n", "Can not add empty section!", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The file lives outside the try block so that the entries read before the error can be
        // checked afterwards.
        TConfFile file;
        TStringStream stream(c.Text);
        try {
            file.LoadFromStream(stream);
            FAIL() << "no error";
        } catch (const EConfError& e) {
            EXPECT_EQ(e.Text(), c.Message);
            EXPECT_EQ(e.Line(), c.Line);
            EXPECT_EQ(e.Message(), std::string(c.Message) + " (line " + std::to_string(c.Line) + ")");
        }
        EXPECT_EQ(file.ReadString("a"), "1");
        EXPECT_EQ(file.Sections().ReadString("s", "b"), "2");
        // Reading stops at the bad line: c=3 after it must appear neither in the root nor in s.
        EXPECT_FALSE(file.Exists("c"));
        EXPECT_FALSE(file.Sections().Exists("s", "c"));
    }
}

TEST(kvConfigs, FileErrorsNameTheFile) {
    kvtest::TempDir dir;
    const std::string name = dir.File("app.conf");
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // LoadFromFile opens it.
    std::ofstream(name, std::ios::binary) << "a=1\r\n]\r\n";
    TConfFile file;
    try {
        file.LoadFromFile(name);
        FAIL() << "no error";
    } catch (const EConfError& e) {
        EXPECT_EQ(e.Message(), "there is ] in wrong place! (" + name + ", line 2)");
    }
    EXPECT_EQ(file.ReadString("a"), "1");
    EXPECT_THROW(file.LoadFromFile(dir.File("missing.conf")), EFOpenError);
}

// The first "]" closes b. The second would have to close inner, which this load did not open, so
// it raises instead of climbing to the root, and y=2 is not read.
TEST(kvConfigs, LoadingIntoASectionStaysInsideIt) {
    TConfFile root;
    TConfSection* inner = root.Sections().Require("inner");
    TStringStream stream("[b\nx=1\n]\n]\ny=2\n");
    EXPECT_THROW(inner->LoadFromStream(stream), EConfError);
    EXPECT_EQ(root.Sections().ReadString(TConfPath{"inner", "b"}, "x"), "1");
    EXPECT_EQ(root.Sections().Count(), 1);
    EXPECT_FALSE(root.Exists("y"));
}

TEST(kvConfigs, LoadingMergesIntoWhatIsThere) {
    // A second load works on the existing tree: a is replaced, "[S]" finds s again, and b=2 stays
    // although the new text does not mention it.
    auto file = Load("a=1\n[s]\nb=2\n");
    TStringStream more("a=10\n[S]\nc=3\n");
    file->LoadFromStream(more);
    EXPECT_EQ(file->ReadString("a"), "10");
    EXPECT_EQ(file->Sections().Count(), 1);
    EXPECT_EQ(EntryNames(*file->GetSection("s")), (std::vector<std::string>{"b=2", "c=3"}));
}

TEST(kvConfigs, ListItemsThatWouldReadAsSomethingElseAreQuoted) {
    // Unquoted, these items would read as a named entry, a comment, a header, a closing bracket,
    // an item without its quotes, or an empty line.
    const std::vector<std::string> items = {"a=b", "#not a comment", "[not a section]", "\\not a section",
                                            "]",   "'quoted'",       "\"double\"",      ""};
    TConfFile root;
    TConfSection* s = root.NewSection("s");
    // Add appends even when the name is already there, so all eight nameless items stay side by
    // side in memory.
    for (const std::string& item : items)
        s->Add("", item);
    const std::string text = Save(root);
    EXPECT_NE(text.find("\r\n\"a=b\"\r\n"), std::string::npos);
    // An item that itself holds quotes gets an outer pair, and reading takes off just that pair.
    EXPECT_NE(text.find("\r\n\"'quoted'\"\r\n"), std::string::npos);

    // Read back line by line: each item is one nameless entry again.
    TStringList lines;
    TStringStream stream(text);
    lines.LoadFromStream(stream);
    ASSERT_EQ(lines.Count(), 1 + static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]);
        TConfSection section;
        // Index 0 is the "[s]" header, hence the + 1. Each line goes into a fresh section because
        // the reader keeps just the last bare item of a section; loading the whole text at once
        // would leave one entry.
        TStringStream line(lines[static_cast<int32_t>(i) + 1]);
        section.LoadFromStream(line);
        ASSERT_EQ(section.Count(), 1);
        EXPECT_EQ(section.Items(0)->Name(), "");
        EXPECT_EQ(section.Items(0)->Value(), items[i]);
    }
}

TEST(kvConfigs, TreesThatCannotBeWrittenRaiseAndWriteNothing) {
    kvtest::TempDir dir;
    const std::string name = dir.File("app.conf");
    std::ofstream(name, std::ios::binary) << "old=1\r\n";

    struct Case {
        const char* What;
        std::function<void(TConfFile&)> Make;
    };
    // Adding these entries raises nothing; the check comes when the tree is saved. The line break
    // in motd, for instance, would turn "[admin]" into a section header on the next load, and a
    // section named "a=b" would read back as a with type b.
    const Case cases[] = {
        {"line break in a value", [](TConfFile& f) { f.Add("motd", "hello\r\n[admin]"); }},
        {"line break in a list item", [](TConfFile& f) { f.Add("", "a\nb"); }},
        {"name read as a header", [](TConfFile& f) { f.Add("[x", "1"); }},
        {"name read as a comment", [](TConfFile& f) { f.Add("#x", "1"); }},
        {"name holding the separator", [](TConfFile& f) { f.Add("a=b", "1"); }},
        {"nameless section", [](TConfFile& f) { f.NewSection("")->Add("a", "1"); }},
        {"section name with a blank", [](TConfFile& f) { f.NewSection("two words"); }},
        {"section name with the separator", [](TConfFile& f) { f.NewSection("a=b"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TConfFile file;
        // A valid entry comes first, so the test also shows that one bad part refuses the whole
        // tree.
        file.WriteString("fine", "1", false, true);
        c.Make(file);
        TStringStream stream;
        EXPECT_THROW(file.SaveToStream(stream), EConfError);
        EXPECT_EQ(stream.Size(), 0);
        EXPECT_THROW(file.SaveToFile(name), EConfError);
        // The old content is still there, so the check must come before the target file is
        // emptied.
        EXPECT_EQ(ReadFile(name), "old=1\r\n");
    }
}

TEST(kvConfigs, CommentsAddedByCodeStayComments) {
    TConfFile file;
    // Text without a comment mark gets "# " in front; text that already starts with ";" is kept as
    // it is. Either way the line cannot turn into a value on the next load.
    file.AddComment("written by the installer");
    file.AddComment("; already marked");
    file.Add("", "debug");
    EXPECT_EQ(Save(file), "# written by the installer\r\n; already marked\r\ndebug\r\n");
}

TEST(kvConfigs, SaveToFileWritesUtf8WithoutAMark) {
    kvtest::TempDir dir;
    const std::string name = dir.File("app.conf");
    TConfig config;
    config.WriteString("server", "title", "مرحبا", false, true);
    config.SaveToFile(name);
    EXPECT_EQ(ReadFile(name), "[server]\r\ntitle=مرحبا\r\n");

    TConfig again;
    again.LoadFromFile(name);
    EXPECT_EQ(kvConfigs::ReadString(again["server"], "title"), "مرحبا");
    // The index operator gives null for a missing section. The kvConfigs free functions accept
    // null and return the default, so the two can be chained without a check in between.
    EXPECT_EQ(again["nothing"], nullptr);
}

TEST(kvConfigs, WriterRefusesANilStream) {
    try {
        TConfWriter writer(nullptr);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Stream is nil!");
    }
}

// --- reading values
// ----------------------------------------------------------------------------------------------------

TEST(kvConfigs, ReadSwitchTurnsOnForBareWordsEmptyAndTrueValues) {
    struct Case {
        const char* Text;
        bool Expected;
    };
    // A switch is on when its name stands as a bare word, has an empty value, or has a value that
    // reads as true. "x=debug" is off because a named entry is not a bare word, and the comment "#
    // debug" is off although it is kept as an entry.
    const Case cases[] = {
        {"debug", true},    {"DEBUG", true},      {"debug=", true},     {"debug=1", true},
        {"debug=-1", true}, {"debug=true", true}, {"debug=0", false},   {"debug=no", false},
        {"other", false},   {"", false},          {"# debug\n", false}, {"x=debug", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto file = Load(c.Text, false);
        EXPECT_EQ(file->ReadSwitch("debug"), c.Expected);
    }
    EXPECT_TRUE(kvConfigs::ReadSwitch(nullptr, "debug", true));
    // With coEmptyIsValue a null section gives false even though the default is true.
    EXPECT_FALSE(kvConfigs::ReadSwitch(nullptr, "debug", true, {coEmptyIsValue}));
}

TEST(kvConfigs, ReadersConvertOrGiveTheDefault) {
    auto file = Load("n=42\nbig=5000000000\nbad=4x\nempty=\nyes=-1\nword=maybe\nhex=$1F\n");
    EXPECT_EQ(file->ReadInteger("n", 7), 42);
    EXPECT_EQ(file->ReadInteger("bad", 7), 7);
    EXPECT_EQ(file->ReadInteger("missing", 7), 7);
    // 5000000000 is above the 32-bit limit of 2147483647, so the default comes back instead of a
    // cut-off number; ReadInt64 below reads it in full.
    EXPECT_EQ(file->ReadInteger("big", 7), 7);
    // A "$" marks a hexadecimal value: 1 * 16 + 15 = 31.
    EXPECT_EQ(file->ReadInteger("hex", 7), 31);
    EXPECT_EQ(file->ReadInt64("big", 7), 5000000000);
    EXPECT_TRUE(file->ReadBool("yes", false));
    EXPECT_TRUE(file->ReadBool("word", true));
    EXPECT_FALSE(file->ReadBool("word", false));
    EXPECT_EQ(file->ReadString("empty", "def"), "");
    // An entry that is present but empty gives "" by default; coEmptyIsValue makes it give the
    // default value instead.
    EXPECT_EQ(file->ReadString("empty", "def", {coEmptyIsValue}), "def");
    EXPECT_EQ(file->ReadString("missing", "def"), "def");
    EXPECT_EQ(file->Values("N"), "42");
    EXPECT_EQ(kvConfigs::ReadString(nullptr, "n", "def"), "def");
    EXPECT_EQ(kvConfigs::ReadInteger(nullptr, "n", 3), 3);
    EXPECT_EQ(kvConfigs::ReadInt64(nullptr, "n", 3), 3);
    EXPECT_TRUE(kvConfigs::ReadBool(nullptr, "n", true));
}

TEST(kvConfigs, SubnamesAndInheritance) {
    auto file = Load("path=/plain\npath.Windows=C:\\data\nshared=root\n[s]\nlocal=1\n");
    // With coUseSubnames the entry "path.Windows" is preferred to the plain "path"; without the
    // option the exact name is read.
    EXPECT_EQ(file->ReadString("path", "", {coUseSubnames}), "C:\\data");
    EXPECT_EQ(file->ReadString("path"), "/plain");
    TConfSection* s = file->GetSection("s");
    EXPECT_EQ(s->ReadString("shared", "none"), "none");
    // A section looks in its parent just when coInherite is passed.
    EXPECT_EQ(s->ReadString("shared", "none", {coInherite}), "root");
    // A missing section falls back to the root.
    file->WriteInteger("port", 99);
    EXPECT_EQ(file->Sections().ReadInteger("nosuch", "port", 0), 99);
    // The last argument asks for the owner of the list as a fallback, which here is the file
    // itself; false gives null.
    EXPECT_EQ(file->Sections().FindSection("nosuch", {}, true), file.get());
    EXPECT_EQ(file->Sections().FindSection("nosuch", {}, false), nullptr);
}

TEST(kvConfigs, FindSectionFollowsPathsAndParents) {
    auto file = Load("[a\n[b]\nx=1\n]\n[c]\ny=2\n");
    TConfSections& top = file->Sections();
    // Naming a field narrows the search: the section is returned just when it also holds that
    // entry.
    EXPECT_EQ(top.FindSection(TConfPath{"a", "b"}, "x", {}, false), file->GetSection("a")->GetSection("b"));
    // The section is there but the field is not: no result, or the owner as fallback.
    EXPECT_EQ(top.FindSection(TConfPath{"a", "b"}, "y", {}, false), nullptr);
    EXPECT_EQ(top.ReadString(TConfPath{"a", "b"}, "y", "def"), "def");
    // From a's own list, c is found in the parent's with coInherite.
    TConfSections& inA = file->GetSection("a")->Sections();
    EXPECT_EQ(inA.FindSection("c", {}, false), nullptr);
    EXPECT_EQ(inA.FindSection("c", {coInherite}, false), file->GetSection("c"));
    EXPECT_EQ(inA.ReadString("c", "y", "", {coInherite}), "2");
    EXPECT_TRUE(top.Exists("c", "Y"));
    EXPECT_FALSE(top.Exists("c", "x"));
    EXPECT_EQ(top.ReadInt64(TConfPath{"a", "b"}, "x", 0), 1);
}

TEST(kvConfigs, ReadPathResolvesAgainstTheFolder) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // A leading "./" or ".\" is replaced by the folder, which must bring its own trailing slash:
    // "./files" becomes "/srv/app/" + "files". A lone "." gives the folder itself. Absolute paths
    // and "../up" come back unchanged, and an empty or missing value gives the default without
    // resolving it.
    const Case cases[] = {
        {"data=./files", "/srv/app/files"},
        {"data=.\\files", "/srv/app/files"},
        {"data=.", "/srv/app/"},
        {"data=/var/lib/x", "/var/lib/x"},
        {"data=", "/default"},
        {"", "/default"},
        {"data=../up", "../up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto file = Load(c.Text);
        EXPECT_EQ(file->ReadPath("data", "/srv/app/", "/default"), c.Expected);
    }
    // Inherited from the parent.
    auto file = Load("data=./x\n[s]\n");
    // ReadPath finds the parent's value with no option given, unlike ReadString, which needs
    // coInherite.
    EXPECT_EQ(file->GetSection("s")->ReadPath("data", "/r/"), "/r/x");
}

TEST(kvConfigs, ReadStringsAndCollect) {
    // The second a replaces the value of the first but keeps its position, so 3 comes before 2 in
    // the lists below.
    auto file = Load("a=1\nb=2\na=3\nitem\n[list]\none\n'two'\nthree\n");
    TStringList values;
    file->ReadStrings(values, "b", true, false);
    EXPECT_EQ(Lines(values), (std::vector<std::string>{"2"}));

    TStringList all;
    // With the first flag false the list receives "name=value" text; with true it receives values
    // alone.
    file->ReadStrings(all, false, false);
    EXPECT_EQ(Lines(all), (std::vector<std::string>{"a=3", "b=2", "item"}));

    TStringList dup;
    dup.Add("2");
    file->ReadStrings(dup, true, false);
    // The target already holds "2", so this call does not add it again, and the new values go
    // behind it.
    EXPECT_EQ(Lines(dup), (std::vector<std::string>{"2", "3", "item"}));

    // Only the last bare word of a section remains.
    EXPECT_EQ(file->Collect("list", ","), "three");
    EXPECT_EQ(file->Collect("nosuch", ","), "");
    EXPECT_EQ(kvConfigs::Collect(nullptr, ","), "");

    // An empty section name stands for the owner's own entries. A section that does not exist
    // gives an empty list, not null.
    auto list = file->Sections().ReadStrings("", true, true);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"3", "2", "item"}));
    EXPECT_EQ(file->Sections().ReadStrings("nosuch", true, true)->Count(), 0);
}

TEST(kvConfigs, AsStringJoinsWithTheDelimiter) {
    auto file = Load("a=1\nb=two\n");
    // This form differs from the file format: a blank follows "=", a lone "\r" stands between
    // entries, and nothing follows the last one.
    EXPECT_EQ(file->AsString(), "a= 1\rb= two");
}

// --- writing values
// ------------------------------------------------------------------------------------------------------

TEST(kvConfigs, WrittenNumbersAndBooleansReadBack) {
    TConfFile file;
    file.WriteBool("on", true);
    file.WriteBool("off", false);
    file.WriteInt64("big", 5000000000);
    file.WriteInteger("n", -12);
    // True is stored as "-1", which ReadBool takes as true again.
    EXPECT_EQ(file.ReadString("on"), "-1");
    EXPECT_TRUE(file.ReadBool("on", false));
    EXPECT_FALSE(file.ReadBool("off", true));
    EXPECT_EQ(file.Find("big")->AsInt64(), 5000000000);
    EXPECT_EQ(file.ReadInt64("big", 0), 5000000000);
    EXPECT_EQ(file.Find("n")->AsInteger(), -12);
    // This overload takes a section name first and creates the section when it is missing.
    file.WriteString("s", "on", "1", false, true);
    EXPECT_EQ(file.Sections().ReadString("s", "on"), "1");
}

TEST(kvConfigs, WriteStringDeletesKeepsOrOverwrites) {
    TConfFile file;
    file.WriteString("a", "1", false, true);
    // Without the overwrite flag an existing value stays as it is.
    file.WriteString("a", "2", false, false);
    EXPECT_EQ(file.ReadString("a"), "1");
    file.WriteString("a", "2", false, true);
    EXPECT_EQ(file.ReadString("a"), "2");
    // An empty value is stored as such unless the delete flag is set, as in the next write, which
    // removes the entry.
    file.WriteString("a", "", false, true);
    EXPECT_TRUE(file.Exists("a"));
    file.WriteString("a", "", true, true);
    EXPECT_FALSE(file.Exists("a"));

    // List items: with Overwrite a value already listed is not added again.
    file.WriteString("", "x", false, true);
    file.WriteString("", "X", false, true);
    EXPECT_EQ(file.Count(), 1);
    // Without the overwrite flag the duplicate is added. An empty nameless value, tried next, is
    // not added at all.
    file.WriteString("", "x", false, false);
    EXPECT_EQ(file.Count(), 2);
    file.WriteString("", "", false, false);
    EXPECT_EQ(file.Count(), 2);
}

TEST(kvConfigs, EntriesByName) {
    auto file = Load("first=1\nsecond=2\nthird=3\n");
    EXPECT_EQ(file->IndexOfName("THIRD"), 2);
    EXPECT_TRUE(file->RemoveByName("first"));
    EXPECT_FALSE(file->RemoveByName("first"));
    EXPECT_EQ(EntryNames(*file), (std::vector<std::string>{"second=2", "third=3"}));
    // Add does not look for an existing name, so there are now two entries called second, and
    // reading by name finds the earlier one.
    file->Add("second", "again");
    EXPECT_EQ(file->ReadString("second"), "2");
    EXPECT_EQ(file->RequireField("new")->Value(), "");
    // Two entries were left after the removal; Add and RequireField each put in one more, since
    // RequireField creates a missing entry with an empty value.
    EXPECT_EQ(file->Count(), 4);
    EXPECT_EQ(file->FindValue("AGAIN")->Name(), "second");
}

TEST(kvConfigs, SetValueWithAutoRemove) {
    TConfFile file;
    file.SetValue("port", Variant(int32_t(8080)));
    EXPECT_EQ(file.ReadString("port"), "8080");
    // With auto-remove on, an empty string or an unset Variant deletes the entry, and SetValue
    // returns null. Zero is a real value and is stored as "0".
    file.SetAutoRemove(true);
    file.SetValue("zero", Variant(int32_t(0)));
    EXPECT_EQ(file.ReadString("zero"), "0");
    EXPECT_EQ(file.SetValue("port", Variant(std::string())), nullptr);
    EXPECT_FALSE(file.Exists("port"));
    EXPECT_EQ(file.SetValue("zero", Variant()), nullptr);
    EXPECT_FALSE(file.Exists("zero"));
    file.SetAutoRemove(false);
    EXPECT_NE(file.SetValue("empty", Variant(std::string())), nullptr);
    EXPECT_TRUE(file.Exists("empty"));
}

// --- merging and copying
// -------------------------------------------------------------------------------------------------

TEST(kvConfigs, MergeKeepsOrOverwritesAndWalksSections) {
    auto into = Load("[s=db a]\nx=1\n");
    auto from = Load("y=0\n[s=other b]\nx=2\nz=3\n\\deep\nd=4\n[t=kind]\nw=5\n");

    // Without moOverwrite, values already there win: x stays 1 while z is added. The type of s
    // stays "db", its attributes are joined, and the new section t brings its own type.
    into->Merge(from.get(), "", {moWithSections});
    TConfSection* s = into->GetSection("s");
    EXPECT_EQ(into->ReadString("y"), "0");
    EXPECT_EQ(s->ReadString("x"), "1");
    EXPECT_EQ(s->ReadString("z"), "3");
    EXPECT_EQ(s->SectionType(), "db");
    EXPECT_EQ(Lines(s->Attributes()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(into->Sections().ReadString(TConfPath{"s", "deep"}, "d"), "4");
    EXPECT_EQ(into->GetSection("t")->SectionType(), "kind");

    into->Merge(from.get(), {moOverwrite});
    EXPECT_EQ(s->ReadString("x"), "1"); // no sections merged this time
    into->Merge("s", "copy", {moOverwrite});
    EXPECT_EQ(into->Sections().ReadString("copy", "z"), "3");
    // A source section that does not exist leaves the tree alone; the target must not be created
    // as an empty section.
    into->Merge("nosuch", "copy2", {});
    EXPECT_EQ(into->GetSection("copy2"), nullptr);
    into->Merge(nullptr, {moOverwrite});
}

TEST(kvConfigs, MergeRefusesItselfAndItsOwnAncestors) {
    auto file = Load("a=1\n[s]\nb=2\n");
    try {
        file->Merge(file.get(), {});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "You can't merge same section (self)");
    }
    TConfSection* s = file->GetSection("s");
    // The file contains s, so merging it into s with its sections would copy s into itself. This
    // is refused before a subsection is created; without moWithSections just the entries are
    // copied, which is allowed.
    EXPECT_THROW(s->Merge(file.get(), {moWithSections}), Exception);
    EXPECT_EQ(s->Sections().Count(), 0);
    s->Merge(file.get(), {}); // entries only: fine
    EXPECT_EQ(s->ReadString("a"), "1");
}

TEST(kvConfigs, ReadSectionAndClone) {
    auto file = Load("[s=db x,y]\na=1\n# c\n", false);
    TConfSection* s = file->GetSection("s");

    // The clone is an unnamed copy of the entries, type and attributes. The first argument decides
    // whether it points to the file as its parent; a missing section gives an empty clone without
    // a parent.
    auto clone = file->Clone(true, "s");
    EXPECT_EQ(clone->Name(), "");
    EXPECT_EQ(clone->SectionType(), "db");
    EXPECT_EQ(clone->Parent(), file.get());
    EXPECT_EQ(clone->ReadString("a"), "1");
    ASSERT_EQ(clone->Count(), 2);
    EXPECT_FALSE(clone->Items(1)->IsComment());
    EXPECT_EQ(Lines(clone->Attributes()), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(file->Clone(false, "s")->Parent(), nullptr);
    auto missing = file->Clone(true, "nosuch");
    EXPECT_EQ(missing->Count(), 0);
    EXPECT_EQ(missing->Parent(), nullptr);

    TConfSection target;
    target.Add("old", "gone");
    // The target is emptied before it is filled, unlike a merge, so "old" disappears.
    s->ReadSection(target);
    EXPECT_FALSE(target.Exists("old"));
    EXPECT_EQ(target.ReadString("a"), "1");
    // Reading a section into itself must leave it as it is: emptying the target first would also
    // empty the source.
    s->ReadSection(*s);
    EXPECT_EQ(s->Count(), 2);

    try {
        kvConfigs::ReadSection(nullptr, target);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Section is nil, you can read from it");
    }
    file->Sections().ReadSection("s", "copy");
    EXPECT_EQ(file->Sections().ReadString("copy", "a"), "1");
    EXPECT_THROW(file->Sections().ReadSection(target, "nosuch"), Exception);
}

TEST(kvConfigs, EnumSectionListWalksUpToTheRoot) {
    // There are two db sections: the root's with main and spare, and the one in app with Main and
    // local.
    auto file = Load("[db\n[main]\n[spare]\n]\n[app\n[db\n[Main]\n[local]\n]\n]\n");
    TConfSection* appDb = file->GetSection("app");
    TStringList names;
    EXPECT_TRUE(appDb->EnumSectionList("db", false, names));
    // The nearest db comes first and its parent's names follow. The root's main is left out
    // because Main, equal but for case, is already listed; passing true keeps both and gives four
    // names.
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"Main", "local", "spare"}));
    TStringList all;
    appDb->EnumSectionList("db", true, all);
    EXPECT_EQ(all.Count(), 4);
    TStringList none;
    EXPECT_FALSE(appDb->EnumSectionList("nosuch", false, none));
}

TEST(kvConfigs, SectionsDeleteAndRequire) {
    // The repeated "[a]" goes back to the first one, so the list holds two sections.
    auto file = Load("[a]\n[b]\n[a]\n");
    TConfSections& sections = file->Sections();
    EXPECT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections.IndexOf("B"), 1);
    EXPECT_EQ(sections.Require("b"), file->GetSection("b"));
    sections.DeleteSection("a");
    EXPECT_EQ(sections.Count(), 1);
    EXPECT_EQ(sections.Find("a"), nullptr);
    // The second argument of Find is what comes back when the name is not found.
    EXPECT_EQ(sections.Find("a", file.get()), file.get());
    EXPECT_EQ(sections.Require("c")->Parent(), file.get());
}

// --- the command line
// ----------------------------------------------------------------------------------------------------

TEST(kvConfigs, CommandLineMergesSwitchesValuesAndWords) {
    auto file = Load("-port=80\nmode=slow\nold-word\n");
    // "--port" and "/x" are both stored with a single dash, as "-port" and "-x". The last list
    // names the switches that take the next argument as their value, so "/etc/app.conf" goes to
    // "-c" and is not read as a slash switch.
    kvConfigs::MergeParams(*file, {"--port=8080", "mode=fast", "-c", "/etc/app.conf", "-verbose", "run", "/x=1"},
                           {"-c"});
    EXPECT_EQ(file->ReadString("-port"), "8080");
    EXPECT_EQ(file->ReadString("mode"), "fast");
    EXPECT_EQ(file->ReadString("-c"), "/etc/app.conf");
    // The switch stays on although "run", also without a value, comes after it: a plain word does
    // not replace a switch.
    EXPECT_TRUE(file->ReadSwitch("-verbose"));
    EXPECT_EQ(file->ReadString("-x"), "1");
    // A bare word replaces the section's list item.
    EXPECT_FALSE(file->ReadSwitch("old-word"));
    EXPECT_TRUE(file->ReadSwitch("run"));

    TConfFile other;
    kvConfigs::MergeParams(other, {"/port=1"}, {});
    EXPECT_EQ(other.ReadString("-port"), "1");
}

TEST(kvConfigs, ProcessCommandLineIsMerged) {
    // The test program runs without arguments of this form; the section still
    // gets exactly what the command line holds.
    TConfFile file;
    file.MergeArguments({});
    auto parsed = kvConfigs::ParseArguments({});
    EXPECT_EQ(Save(file), Save(*parsed));
    kvConfigs::MergeArguments(file, "args", {});
    // The named section must exist after the call.
    EXPECT_NE(file.GetSection("args"), nullptr);
}

} // namespace
