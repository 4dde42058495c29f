/*
 * Checks the order and text of the tokens that TkvXMLScanner finds in a string and TkvXMLReader in
 * a stream or file. TRecorder overrides the Read methods of either class and notes each call in
 * Tokens; Scan and Read run one text through Start and Stop and hand the notes back. Start has to
 * come first, and the last token may not arrive before Stop. Other tests cover error positions,
 * texts cut short, the depth limit and where a reader leaves its stream.
 */
#include "framework/protocols/kvXMLReader.h"
#include "framework/protocols/kvXMLScanner.h"

#include "platform/rtl/rtlStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records every token as "Kind:text".
template <typename Base> class TRecorder : public Base {
public:
    using Base::Base;
    // In the order of the calls. A start tag gives two entries, open and attrs, the second even
    // when it has no attributes; an empty element adds its close entry straight after.
    std::vector<std::string> Tokens;

protected:
    void ReadOpenTag(const std::string& Name) override { Tokens.push_back("open:" + Name); }
    void ReadAttributes(const std::string& Text) override { Tokens.push_back("attrs:" + Text); }
    void ReadText(const std::string& Text) override { Tokens.push_back("text:" + Text); }
    void ReadComment(const std::string& Text) override { Tokens.push_back("comment:" + Text); }
    void ReadCDATA(const std::string& Text) override { Tokens.push_back("cdata:" + Text); }
    void ReadCloseTag(const std::string& Name) override { Tokens.push_back("close:" + Name); }
};

using TScanRecorder = TRecorder<TkvXMLScanner>;
using TReadRecorder = TRecorder<TkvXMLReader>;

std::vector<std::string> Scan(const std::string& Text, bool Stop = true) {
    TScanRecorder scanner;
    scanner.Start();
    scanner.Parse(Text);
    if (Stop) scanner.Stop();
    return scanner.Tokens;
}

// The tokens of a reader over a stream of Text, and how far it read.
struct TReadResult {
    std::vector<std::string> Tokens;
    std::string Rest; // what the stream still held
    // Start alone does not set this: it is false after a document without a declaration and true
    // after one with.
    bool Started = false;
    bool Completed = false;
};

TReadResult Read(const std::string& Text) {
    TStringStream input(Text);
    TReadResult result;
    {
        // The reader owns the wrapper, which points at input, so input is declared first and
        // outlives both. Rest and the flags are taken while the reader still exists.
        TReadRecorder reader(std::make_unique<TkvWrapperStream>(&input));
        reader.Start();
        reader.Stop();
        result.Tokens = reader.Tokens;
        result.Started = reader.Started();
        result.Completed = reader.Completed();
        std::string rest;
        reader.Stream()->ReadUTF8String(rest, -1);
        result.Rest = rest;
    }
    return result;
}

using Tokens = std::vector<std::string>;

TEST(kvXMLScanner, DeclarationGoesToHeader) {
    TScanRecorder scanner;
    scanner.Start();
    scanner.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>x</a>");
    scanner.Stop();
    ASSERT_EQ(scanner.Header().Count(), 2);
    // The declaration gives header entries, quotes included, and no token.
    EXPECT_EQ(scanner.Header().Strings(0), "version=\"1.0\"");
    EXPECT_EQ(scanner.Header().Strings(1), "encoding=\"UTF-8\"");
    EXPECT_TRUE(scanner.Started());
    EXPECT_TRUE(scanner.Completed());
    EXPECT_EQ(scanner.Tokens, (Tokens{"open:a", "attrs:", "text:x", "close:a"}));
}

TEST(kvXMLScanner, TokensOfDocuments) {
    struct Case {
        const char* Title;
        const char* Text;
        Tokens Expected;
    };
    // Inside an element the scanner reports the text before the next piece of markup even if it is
    // empty; an instruction has no token but still splits the text. References are decoded once,
    // so &amp;lt; becomes &lt; and goes no further. &#1; is no character XML allows and &#xZ; is
    // no number, so both stay as written. Parse turns line ends into \n, in attributes too, but
    // otherwise passes attribute text on raw, leading space included.
    const Case cases[] = {
        {"adjacent tags give empty text",
         "<a><b/></a>",
         {"open:a", "attrs:", "text:", "open:b", "attrs:", "close:b", "text:", "close:a"}},
        {"references decoded in text, not in attributes",
         "<a t=\"&lt;\">&amp;lt;&#65;&#x628;&apos;&#1;&#xZ;</a>",
         {"open:a", "attrs: t=\"&lt;\"", "text:&lt;A\xD8\xA8'&#1;&#xZ;", "close:a"}},
        {"start tag over lines",
         "<a\n x=\"1\"\r\n y='2'>t</a>",
         {"open:a", "attrs:\n x=\"1\"\n y='2'", "text:t", "close:a"}},
        {"attribute value over lines",
         "<a x=\"1\n>2\"><b/></a>",
         {"open:a", "attrs: x=\"1\n>2\"", "text:", "open:b", "attrs:", "close:b", "text:", "close:a"}},
        {"text keeps its line breaks", "<a>x\r\ny\rz\n</a>", {"open:a", "attrs:", "text:x\ny\nz\n", "close:a"}},
        {"quoted > and / stay in attributes", "<a x=\"1>2\" y='/'/>", {"open:a", "attrs: x=\"1>2\" y='/'", "close:a"}},
        {"comment, CDATA and instruction over lines",
         "<a><!-- c\nd --><![CDATA[x<\n]]><?pi\n?></a>",
         {"open:a", "attrs:", "text:", "comment: c\nd ", "text:", "cdata:x<\n", "text:", "text:", "close:a"}},
        {"name is the identifier run", "<a%b></a>", {"open:a", "attrs:%b", "text:", "close:a"}},
        {"text after a closing tag inside an element",
         "<a><b>x</b>y</a>",
         {"open:a", "attrs:", "text:", "open:b", "attrs:", "text:x", "close:b", "text:y", "close:a"}},
        {"doctype in the prolog is skipped",
         "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/x.dtd\"><a>&x;</a>",
         {"open:a", "attrs:", "text:&x;", "close:a"}},
        {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", {"open:a", "attrs:", "close:a"}},
        {"empty element at the very end",
         "<r><a/></r>",
         {"open:r", "attrs:", "text:", "open:a", "attrs:", "close:a", "text:", "close:r"}},
        {"Arabic text", "<a>\xD9\x86\xD8\xB5</a>", {"open:a", "attrs:", "text:\xD9\x86\xD8\xB5", "close:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(Scan(c.Text), c.Expected);
    }
}

TEST(kvXMLScanner, ErrorTableWithLineAndColumn) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    // Lines and columns count from 1: with text after the closing tag, seven characters come first
    // and the t is column 8. Stray text is reported where its run begins, blanks included, so an x
    // after two spaces gives column 1. A \r parts message and position; a closing tag in the
    // prolog is reported without a position.
    const Case cases[] = {
        {"\n  x<a/>", "syntax error\rLine Number 2, Column 1"},
        {"<a>\n<!-x--></a>", "Comment not well-formed\rLine Number 2, Column 3"},
        {"<a><![CDATX[x]]></a>", "CDATA expected but CDATX[ found\rLine Number 1, Column 7"},
        {"<a></a><!DOCTYPE a>", "Cannot have a DOCTYPE declaration outside of a prolog\rLine Number 1, Column 10"},
        {"</a>", "Can not close tag in prolog section"},
        {"<a>\n  <b x=\"1\" / ></a>", "Tag not well-formed\rLine Number 2, Column 5"},
        {"<a></a>text", "syntax error\rLine Number 1, Column 8"},
        {"<a/> text", "syntax error\rLine Number 1, Column 5"},
        {"<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", "syntax error\rLine Number 1, Column 29"},
        {"<a></a junk>", "syntax error\rLine Number 1, Column 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([&] { Scan(c.Text); }), c.Message);
    }
}

// Three units for the start tag, one for the Arabic letter, two for the emoji (a surrogate pair)
// and four for the closing tag make 10, so the faulty hyphen is column 13. Counted in code points
// it would be 12, in UTF-8 bytes 16.
TEST(kvXMLScanner, ColumnsCountUtf16Units) {
    EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([] { Scan("<a>\xD9\x86\xF0\x9F\x98\x80</a><!-x-->"); }),
              "Comment not well-formed\rLine Number 1, Column 13");
}

TEST(kvXMLScanner, ErrorCarriesLineAndColumn) {
    try {
        Scan("<a>\n\n <!-x --></a>");
        FAIL() << "nothing raised";
    } catch (const EkvXMLParserException& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Column(), 4);
    }
}

TEST(kvXMLScanner, TextCutShortIsNeverTakenWhole) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"", "The XML text ends inside the XML declaration"},
        {"<a x=\"1></a>", "The XML text ends inside a start tag"},
        {"<a><b", "The XML text ends inside a start tag"},
        {"<a></a", "The XML text ends inside a closing tag"},
        {"<a><!-- c -", "The XML text ends inside a comment"},
        {"<a><![CDATA[x]]", "The XML text ends inside a CDATA section"},
        {"<a><?pi", "The XML text ends inside a processing instruction"},
        {"<!DOCTYPE a", "The XML text ends inside a markup declaration"},
        {"<a><b>x</b>", "The XML text ends with 1 element still open"},
        {"<a><b><c/>", "The XML text ends with 2 elements still open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TScanRecorder scanner;
        scanner.Start();
        // Parse itself accepts a text that breaks off; the refusal comes from CheckEnded, so a
        // caller that leaves it out gets the tokens so far and no error.
        scanner.Parse(c.Text);
        EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([&] { scanner.CheckEnded(); }), c.Message);
    }
    for (const char* whole : {"", "<a/>", "<?xml version=\"1.0\"?>\n<a>x</a>\n", "<a><!--c--></a><!-- after -->"}) {
        SCOPED_TRACE(whole);
        TScanRecorder scanner;
        scanner.Start();
        scanner.Parse(whole);
        EXPECT_NO_THROW(scanner.CheckEnded());
    }
}

TEST(kvXMLScanner, NeedsToBeStarted) {
    TScanRecorder scanner;
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { scanner.ParseLine("<a/>", 1); }), "Scanner not started");
}

TEST(kvXMLScanner, StopDeliversThePendingToken) {
    // More text could still follow tail, so the scanner holds it back until Stop. Stop raises
    // nothing in the next case although a is still open.
    EXPECT_EQ(Scan("<a>tail", false), (Tokens{"open:a", "attrs:"}));
    EXPECT_EQ(Scan("<a>tail", true), (Tokens{"open:a", "attrs:", "text:tail"}));
}

TEST(kvXMLScanner, DepthIsBoundedWhenAsked) {
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    TScanRecorder scanner;
    // 32 start tags of three characters fill columns 1 to 96; the 33rd ends at column 99, where
    // the limit is reported. A depth of 32 itself is allowed.
    scanner.SetMaxDepth(32);
    scanner.Start();
    EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([&] { scanner.Parse(deep); }),
              "Elements nested deeper than 32\rLine Number 1, Column 99");
}

TEST(kvXMLReader, StreamModeKeepsLineEnds) {
    const TReadResult result = Read("<a>x\r\ny</a>\r\n");
    // Here \r\n reaches the token as it is, while Parse turns it into \n.
    EXPECT_EQ(result.Tokens, (Tokens{"open:a", "attrs:", "text:x\r\ny", "close:a"}));
    EXPECT_FALSE(result.Started);
}

TEST(kvXMLReader, WithADeclarationStopsAfterTheOutermostElement) {
    // Because a declaration began it, the document ends with its outermost element. The line break
    // after the closing tag is taken too, and the next line stays in the stream for whoever reads
    // on.
    const TReadResult result = Read("<?xml version=\"1.0\"?>\n<a>\n<b/>\n</a>\nnot read\n");
    EXPECT_TRUE(result.Started);
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Rest, "not read\n");
    EXPECT_EQ(result.Tokens.back(), "close:a");
}

TEST(kvXMLReader, WithoutADeclarationReadsToTheEnd) {
    // Without a declaration the same kind of tail counts as part of the document and is a syntax
    // error.
    EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([] { Read("<a>\n</a>\nnot xml\n"); }),
              "syntax error\rLine Number 3, Column 1");
}

TEST(kvXMLReader, IllFormedUtf8BecomesReplacementCharacters) {
    const TReadResult result = Read("<a>\xFF</a>");
    // Entry 2 is the text after open and attrs. FF cannot occur in UTF-8 and C3 lacks its second
    // byte; each becomes U+FFFD, in the reader and in Parse alike.
    EXPECT_EQ(result.Tokens[2], "text:\xEF\xBF\xBD");
    EXPECT_EQ(Scan("<a>\xC3</a>")[2], "text:\xEF\xBF\xBD");
}

TEST(kvXMLReader, ReadsAFileByName) {
    kvtest::TempDir dir;
    const std::string file = dir.File("doc.xml");
    {
        TFileStream out(file, fmCreate);
        const std::string text = "<?xml version=\"1.0\"?>\n<a>x</a>\n";
        out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
    TReadRecorder reader(file);
    reader.Start();
    reader.Stop();
    EXPECT_EQ(reader.Tokens, (Tokens{"open:a", "attrs:", "text:x", "close:a"}));
}

} // namespace
