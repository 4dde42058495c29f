/*
 * Drives the XML writers over a stream in memory and compares the whole document they leave with a
 * literal. A test calls Start before it writes, and Stop ends the document and closes the elements
 * still open. Smart mode puts elements on lines of their own, two blanks deeper a level, and
 * checks the names that close them; without it everything after the declaration stays on one line.
 * Where equal bytes would not prove a document well-formed, xmllint and the loaders of the node
 * tree read it back, and those tests are skipped when xmllint is not installed.
 */
#include "framework/protocols/kvXMLWriter.h"

#include "framework/protocols/kvXMLNodes.h"
#include "framework/protocols/tests/kvXMLTesting.h"
#include "platform/rtl/rtlStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvxmltest::Lint;
using kvxmltest::TWriterOver;
using TNames = TkvCustomXMLWriter::TNames;

TEST(kvXMLWriter, SmartExampleByteForByte) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.StartTag("Invoice");
    // Namespaces go in while the start tag is unfinished, between StartTag and StopTag. An empty
    // prefix gives xmlns=, and "cbc" gives xmlns:cbc=.
    w.AddXMLNS("", "urn:a");
    w.AddXMLNS("cbc", "urn:b");
    w.StopTag("Invoice");
    w.AddText("cbc", "ID", "A&B", {}, {});
    w.AddTag("cac", "Party", [&] { w.AddText("cbc", "Name", "X", {}, {}); });
    // A null callback makes an element without content, closed in place as <Empty a="1"/>. A
    // callback that writes nothing still gives a start tag and an end tag, as Hollow shows further
    // down.
    w.AddTag("", "Empty", TNames{"a"}, TNames{"1"}, nullptr);
    // Invoice was never closed by hand: Stop writes its end tag, and no line break follows it.
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                          "<Invoice xmlns=\"urn:a\" xmlns:cbc=\"urn:b\">\n"
                          "  <cbc:ID>A&amp;B</cbc:ID>\n"
                          "  <cac:Party>\n"
                          "    <cbc:Name>X</cbc:Name>\n"
                          "  </cac:Party>\n"
                          "  <Empty a=\"1\"/>\n"
                          "</Invoice>");
}

TEST(kvXMLWriter, EmptyTextElementIsLeftOut) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.AddTag("", "Root", [&] {
        // With an empty value and no attributes AddText writes nothing at all, so neither a tag
        // nor a blank line marks the place of Note.
        w.AddText("cbc", "Note", "", {}, {});
        w.AddText("cbc", "ID", "1", {}, {});
    });
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root>\n  <cbc:ID>1</cbc:ID>\n</Root>");
}

TEST(kvXMLWriter, CallbackThatWritesNothingGivesTwoLines) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.AddTag("", "Root", [&] { w.AddTag("", "Hollow", [] {}); });
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root>\n  <Hollow>\n  </Hollow>\n</Root>");
}

TEST(kvXMLWriter, LongAttributeMovesToTheNextLine) {
    // With these lengths the line of E is 50 characters after a and 95 after b; c would add 46 and
    // make it 141. So b stays on the line and c moves to the next, one level deeper than E.
    const std::string longValue(41, 'v');
    const std::string fortyChars(40, 'f');
    struct Case {
        const char* Title;
        bool Breaks;
        std::string Expected;
    };
    const Case cases[] = {
        {"MaxLine", false,
         "<R>\n  <E a=\"" + longValue + "\" b=\"" + fortyChars + "\"\n    c=\"" + longValue + "\"/>\n</R>"},
        {"Breaks", true,
         "<R>\n  <E\n    a=\"" + longValue + "\"\n    b=\"" + fortyChars + "\"\n    c=\"" + longValue + "\"/>\n</R>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TWriterOver<> out;
        TkvCustomXMLWriter& w = *out.Writer;
        // With Breaks on, a and b move to lines of their own as well, though neither does so in
        // the first case with the same values.
        w.SetBreaks(c.Breaks);
        w.Start();
        w.AddTag("", "R", [&] {
            w.AddTag("", "E", TNames{"a", "b", "c"}, TNames{longValue, fortyChars, longValue}, nullptr);
        });
        w.Stop();
        EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + c.Expected);
    }
}

TEST(kvXMLWriter, OpenTagWritesEveryNameAddAttributesOnlyPairs) {
    TWriterOver<> out(false);
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    // Two names but one value: OpenTag writes the second name with an empty value, b="", while
    // AddAttributes below stops at the shorter list and leaves b out. The last argument, false,
    // keeps x open for content.
    w.OpenTag("", "x", TNames{"a", "b"}, TNames{"1"}, false);
    w.StartTag("y");
    w.AddAttributes(TNames{"a", "b"}, TNames{"1"});
    // The true ends y on the spot with "/>", so y needs no CloseTag and the next one belongs to x.
    w.StopTag("", "y", true);
    w.CloseTag("x");
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<x a=\"1\" b=\"\"><y a=\"1\"/></x>");
}

TEST(kvXMLWriter, ErrorTexts) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    // Start by itself starts no tag and opens no element, so the next three calls have nothing to
    // work on. Each raises and leaves the writer fit for use, as the rest of the test relies on.
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { w.AddAttribute("a", "1"); }), "There is no tag started");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { w.StopTag(); }), "Tag not started");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { w.CloseTag("a"); }), "Tag name not opened");
    // Both refusals below need an open element: CloseTag compares the whole name with its prefix,
    // and SetSmart will not switch modes in the middle of a document's elements.
    w.OpenTag("cac", "Party");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { w.CloseTag("cbc", "ID"); }),
              "Tag name \"cbc:ID\" is not \"cac:Party\"");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { w.SetSmart(false); }),
              "Can not change smart value white opened");
    // Stop closes Party, and with nothing open the mode may change again.
    w.Stop();
    w.SetSmart(false);
    EXPECT_FALSE(w.Smart());
}

TEST(kvXMLWriter, OutsideSmartModeClosingIsUncheckedAndOnOneLine) {
    TWriterOver<> out(false);
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.OpenTag("cac", "Party");
    w.AddText("cbc", "Name", "X", {}, {});
    // The name is written as given, so </cbc:ID> ends cac:Party and the document is not
    // well-formed. Outside smart mode the caller has to pair the names.
    w.CloseTag("cbc", "ID");
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<cac:Party><cbc:Name>X</cbc:Name></cbc:ID>");
}

TEST(kvXMLWriter, DeclarationKeepsHeaderLinesAndChangesOnlyTheDeclaredCharset) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    // A header line added before Start keeps its place, ahead of version, but its value gives way
    // to the charset: "x" becomes "windows-1256".
    w.Header().Add("encoding=\"x\"");
    w.SetCharset("windows-1256");
    w.SetStandalone(TkvBoolean::Yes);
    w.Start();
    // The two UTF-8 bytes come out as they went in. SetCharset names a charset in the declaration
    // and converts nothing.
    w.AddText("", "t", "\xD8\xB9", {}, {});
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml encoding=\"windows-1256\" version=\"1.0\" standalone=\"yes\" ?>\n<t>\xD8\xB9</t>");
}

TEST(kvXMLWriter, CommentsAndCDATAInSmartMode) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.AddTag("", "r", [&] {
        // AddComment puts one blank before itself and AddCDATA two, both on the current line,
        // while AddCommentLine begins an indented line. These blanks become part of the text of r
        // for whoever reads the document.
        w.AddComment("c");
        w.AddCDATA("a&b");
        w.AddCommentLine("line");
    });
    w.Stop();
    EXPECT_EQ(out.Text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<r> <!--c-->  <![CDATA[a&b]]>\n  <!--line-->\n</r>");
}

TEST(kvXMLWriter, EscapingOfTextAndAttributes) {
    TWriterOver<> out(false);
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    // Values stand between double quotes, so a double quote is escaped and an apostrophe is not.
    // An empty value is still written, as empty="", unlike the empty text element that is left
    // out.
    w.OpenTag("", "e", TNames{"q", "empty", "apos"}, TNames{"say \"hi\" & <go>", "", "'quoted'"}, false);
    w.AddText("it's <a> & \"b\"");
    w.CloseTag("e");
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                          "<e q=\"say &quot;hi&quot; &amp; &lt;go&gt;\" empty=\"\" apos=\"'quoted'\">"
                          "it's &lt;a&gt; &amp; &quot;b&quot;</e>");
}

// Documents with the hard cases: each must be well-formed, and read back by
// xmllint to the text that was written.
TEST(kvXMLWriter, DocumentsPassXmllint) {
    KV_REQUIRE_XMLLINT();
    struct Case {
        const char* Title;
        std::function<void(TkvCustomXMLWriter&)> Body;
        const char* Canonical; // xmllint --c14n of the document
    };
    // XML allows neither ]]> inside a CDATA section nor -- inside a comment. The CDATA text must
    // still come back whole, and the comment gets a blank after each hyphen that another hyphen or
    // the end follows. The canonical form drops the declaration, writes an empty element as two
    // tags and turns CDATA into escaped text.
    const Case cases[] = {
        {"apostrophe value",
         [](TkvCustomXMLWriter& w) {
             w.AddTag("", "e", TNames{"a", "b"}, TNames{"'x", "it's \"q\""}, nullptr);
         },
         "<e a=\"'x\" b=\"it's &quot;q&quot;\"></e>"},
        {"CDATA with ]]>", [](TkvCustomXMLWriter& w) { w.AddTag("", "e", [&] { w.AddCDATA("a]]>b&c<d"); }); },
         "<e>  a]]&gt;b&amp;c&lt;d\n</e>"},
        {"comment with --", [](TkvCustomXMLWriter& w) { w.AddTag("", "e", [&] { w.AddComment("a--b---c-"); }); },
         "<e> <!--a- -b- - -c- -->\n</e>"},
        {"text and entities", [](TkvCustomXMLWriter& w) { w.AddText("", "e", "x<y>&\"z\"'", {}, {}); },
         "<e>x&lt;y&gt;&amp;\"z\"'</e>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        for (bool smart : {true, false}) {
            TWriterOver<> out(smart);
            out.Writer->Start();
            c.Body(*out.Writer);
            out.Writer->Stop();
            const auto lint = Lint(out.Text());
            EXPECT_EQ(lint.Status, 0) << out.Text();
            // Canonical contains the blanks and line breaks of smart mode as text, so the other
            // mode is only asked to be well-formed.
            if (smart) {
                // The explicit list replaces --noout, because this time the output of xmllint is
                // what counts.
                EXPECT_EQ(Lint(out.Text(), {"--c14n"}).Output, c.Canonical) << out.Text();
            }
        }
    }
}

// Values with white space a parser would change, markup characters and
// Arabic: xmllint reads each back as written, and so do both loaders of the
// node tree.
TEST(kvXMLWriter, WhatItWritesReadsBackEqual) {
    KV_REQUIRE_XMLLINT();
    // A parser turns a raw tab or line break in an attribute into a blank, and a raw CR or CR LF
    // in text into LF. Such values survive only when written as character references. The last
    // value needs its ampersands escaped once more, or a reader would decode them.
    const char* const values[] = {
        "tab\there",
        "line\nbreak",
        "cr\rhere and crlf\r\nthere",
        "  blanks kept inside  ",
        "& < > \" ' ]]>",
        "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 \xF0\x9F\x98\x80",
        "&amp; &#65; as text",
    };
    kvtest::TempDir dir;
    for (const char* value : values) {
        SCOPED_TRACE(value);
        TWriterOver<> out(true);
        out.Writer->Start();
        out.Writer->AddText("", "r", value, TNames{"a"}, TNames{value});
        out.Writer->Stop();
        const std::string document = out.Text();
        ASSERT_EQ(Lint(document).Status, 0) << document;
        // xmllint ends the string it prints with a line break, hence the added "\n". The same
        // value went into the attribute and the text, and each is asked for on its own.
        EXPECT_EQ(Lint(document, {"--xpath", "string(/r/@a)"}).Output, std::string(value) + "\n") << document;
        EXPECT_EQ(Lint(document, {"--xpath", "string(/r)"}).Output, std::string(value) + "\n") << document;

        TkvXMLNodes fromString;
        fromString.LoadFromString(document);
        const std::string file = dir.File("value.xml");
        {
            // The inner block destroys the stream, and so closes the file, before LoadFromFile
            // opens it. WriteBuffer takes the size, so the bytes land as they are.
            TFileStream stream(file, fmCreate);
            stream.WriteBuffer(document.data(), static_cast<int64_t>(document.size()));
        }
        TkvXMLNodes fromFile;
        fromFile.LoadFromFile(file);
        for (const TkvXMLNodes* nodes : {&fromString, &fromFile}) {
            ASSERT_NE(nodes->Root(), nullptr);
            EXPECT_EQ(nodes->Root()->Attributes().Values("a"), value);
            // The stream reader keeps a file's CR LF as it stands; the text itself came as references.
            EXPECT_EQ(nodes->Root()->Value(), value);
        }
    }
}

TEST(kvXMLWriter, RefusesWhatXMLCannotHold) {
    struct Case {
        const char* Title;
        std::function<void(TkvCustomXMLWriter&)> Call;
        const char* Message;
    };
    const Case cases[] = {
        {"control character in text",
         [](TkvCustomXMLWriter& w) {
             // Two literals, because \x takes every hex digit that follows: "\x01b" would be a
             // single escape.
             w.AddText("a\x01"
                       "b");
         },
         "Cannot write XML: the text holds U+0001, which XML does not allow"},
        {"NUL in an attribute", [](TkvCustomXMLWriter& w) { w.AddAttribute("a", std::string("x\0y", 3)); },
         "Cannot write XML: the text holds U+0000, which XML does not allow"},
        {"vertical tab in a comment", [](TkvCustomXMLWriter& w) { w.AddComment("a\vb"); },
         "Cannot write XML: the text holds U+000B, which XML does not allow"},
        {"U+FFFE in CDATA", [](TkvCustomXMLWriter& w) { w.AddCDATA("\xEF\xBF\xBE"); },
         "Cannot write XML: the text holds U+FFFE, which XML does not allow"},
        {"ill-formed UTF-8", [](TkvCustomXMLWriter& w) { w.AddText("\xC3\x28"); },
         "Cannot write XML: the text is not well-formed UTF-8"},
        {"name starting with a digit", [](TkvCustomXMLWriter& w) { w.StartTag("1a"); },
         "Cannot write XML: \"1a\" is not an XML name"},
        {"attribute name with a blank", [](TkvCustomXMLWriter& w) { w.AddAttribute("a b", "1"); },
         "Cannot write XML: \"a b\" is not an XML name"},
        {"empty attribute name", [](TkvCustomXMLWriter& w) { w.AddAttribute("", "1"); },
         "Cannot write XML: \"\" is not an XML name"},
        {"markup in a name", [](TkvCustomXMLWriter& w) { w.StartTag("a><b"); },
         "Cannot write XML: \"a><b\" is not an XML name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TWriterOver<> out(false);
        out.Writer->Start();
        // AddAttribute needs a started tag, or it would fail with "There is no tag started" before
        // it looked at the name or the value.
        out.Writer->StartTag("r");
        // Comparing with this copy proves that a name or text is checked before any of it reaches
        // the stream.
        const std::string before = out.Text();
        EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { c.Call(*out.Writer); }), c.Message);
        EXPECT_EQ(out.Text(), before) << "nothing of the refused call is written";
    }
    TWriterOver<> out(false);
    out.Writer->Start();
    // The other side of the rule: a colon and Arabic letters are fine in names, and a character
    // beyond U+FFFF is fine in a value.
    EXPECT_NO_THROW(out.Writer->AddTag("cbc", "ID", TNames{"xml:lang", "\xD8\xB1\xD9\x82\xD9\x85"},
                                       TNames{"ar", "\xF0\x9F\x98\x80"}, nullptr));
    EXPECT_NO_THROW(out.Writer->AddTag("", "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9", nullptr));
}

TEST(kvXMLWriter, CommentTextIsKeptApartFromItsMarkup) {
    KV_REQUIRE_XMLLINT();
    TWriterOver<> out(false);
    out.Writer->Start();
    // "a--b-" becomes "a- -b- ". The blank after the last hyphen matters as well: without it the
    // comment would end in "--->", which XML forbids.
    out.Writer->AddTag("", "e", [&] { out.Writer->AddComment("a--b-"); });
    out.Writer->Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<e><!--a- -b- --></e>");
    EXPECT_EQ(Lint(out.Text()).Status, 0);
}

TEST(kvXMLWriter, CodelineAndBraceWriters) {
    struct Case {
        const char* Title;
        bool Json;
        const char* Expected;
    };
    // The code-line writer records each step as a call in text. The brace writer leaves out the
    // comment and the CDATA, files text under "Value" and gives {} for an empty element.
    const Case cases[] = {
        {"code lines", false,
         "AddStartTag('r'); AddAttribute('a', '1');StopTag('r');AddText('t');AddComment('c');AddCDATA('d');"
         "AddStartTag('e');StopTag('e');CloseTag('r');"},
        {"braces", true, "\"r\" = { \"a\" = \"1\"\"Value\" = \"t\"\"e\" = {}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Declared before the writer, which reaches it through a pointer, so that it is destroyed
        // after it.
        TStringStream output;
        std::unique_ptr<TkvCustomXMLWriter> w;
        if (c.Json)
            w = std::make_unique<TkvJSONWriter>(std::make_unique<TkvWrapperStream>(&output));
        else
            w = std::make_unique<TkvCodelineWriter>(std::make_unique<TkvWrapperStream>(&output));
        w->Start();
        w->OpenTag("r", "a", "1");
        w->AddText("t");
        w->AddComment("c");
        w->AddCDATA("d");
        w->AddTag("e", nullptr);
        w->CloseTag("r");
        w->Stop();
        EXPECT_EQ(output.DataString(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + c.Expected);
    }
}

TEST(kvXMLWriter, StopClosesEveryOpenElement) {
    TWriterOver<> out;
    TkvCustomXMLWriter& w = *out.Writer;
    w.Start();
    w.OpenTag("a");
    w.OpenTag("b");
    w.AddText("x");
    // Stop closes b first and then a. Since b holds only text, its end tag follows on the same
    // line, while that of a gets its own.
    w.Stop();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<a>\n  <b>x</b>\n</a>");
    EXPECT_EQ(w.OpenedTags().Count(), 0);
    // Two blanks a level: three levels give six, and level 0 gives none.
    EXPECT_EQ(w.GetIndents(3), "      ");
    EXPECT_EQ(w.GetIndents(0), "");
}

} // namespace
