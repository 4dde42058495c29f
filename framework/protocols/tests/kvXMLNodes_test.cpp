/*
 * Checks how XML text becomes a TkvXMLNodes tree and how that tree is written back, mostly through
 * FormatXML, which goes from text to text. The invoice pair below serves as input and expected
 * output, and several tests reuse the input for cuts, files and a comparison with xmllint. The
 * others load small literals and look at options, lookups, errors and the depth limit. Trees and
 * temporary directories are local to each test, so the tests can run in any order.
 */
#include "framework/protocols/kvXMLNodes.h"

#include "framework/protocols/tests/kvXMLTesting.h"
#include "platform/rtl/rtlStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvXMLNodes::FormatXML;
using kvxmltest::Lint;

// No white space stands between the elements, so the line breaks and indents in the formatted text
// come from the writer. Other tests rely on its content: it starts with the declaration, holds one
// comment, has a cbc:ID as first child and gives the root five child elements. The Arabic note is
// spelled as UTF-8 bytes; the space after it ends the last hex escape, which would otherwise take
// in further hex digits.
const char* const OneLineInvoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
    "<!-- issued by the till -->"
    "<cbc:ID>SME00010</cbc:ID><cbc:InvoiceTypeCode name=\"0211010\">388</cbc:InvoiceTypeCode>"
    "<cbc:Note languageID=\"ar\">\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 &amp; &lt;x&gt;</cbc:Note>"
    "<cac:AccountingSupplierParty><cac:Party><cac:PartyIdentification>"
    "<cbc:ID schemeID=\"CRN\">1010010000</cbc:ID></cac:PartyIdentification>"
    "<cac:PostalAddress/></cac:Party></cac:AccountingSupplierParty>"
    "<cac:TaxTotal><cbc:TaxAmount currencyID=\"SAR\">15.00</cbc:TaxAmount></cac:TaxTotal>"
    "</Invoice>";

// The writer adds a space at the end of the declaration, drops the comment, puts each further
// xmlns on its own line, indents by two spaces per level and writes the empty PostalAddress as two
// tags around a line break. Text stays on the line of its element, because white space added there
// would be part of the value to an XML parser. No line break follows the closing root tag.
const char* const FormattedInvoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"\n"
    "  xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\"\n"
    "  xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "  <cbc:ID>SME00010</cbc:ID>\n"
    "  <cbc:InvoiceTypeCode name=\"0211010\">388</cbc:InvoiceTypeCode>\n"
    "  <cbc:Note languageID=\"ar\">\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 &amp; &lt;x&gt;</cbc:Note>\n"
    "  <cac:AccountingSupplierParty>\n"
    "    <cac:Party>\n"
    "      <cac:PartyIdentification>\n"
    "        <cbc:ID schemeID=\"CRN\">1010010000</cbc:ID>\n"
    "      </cac:PartyIdentification>\n"
    "      <cac:PostalAddress>\n"
    "      </cac:PostalAddress>\n"
    "    </cac:Party>\n"
    "  </cac:AccountingSupplierParty>\n"
    "  <cac:TaxTotal>\n"
    "    <cbc:TaxAmount currencyID=\"SAR\">15.00</cbc:TaxAmount>\n"
    "  </cac:TaxTotal>\n"
    "</Invoice>";

TEST(kvXMLNodes, FormatXMLOfAOneLineInvoice) {
    EXPECT_EQ(FormatXML(OneLineInvoice), FormattedInvoice);
}

TEST(kvXMLNodes, FormatXMLIsAcceptedByXmllintAndKeepsTheDocument) {
    KV_REQUIRE_XMLLINT();
    const std::string formatted = FormatXML(OneLineInvoice);
    EXPECT_EQ(Lint(formatted).Status, 0);
    // Apart from white space between elements and the comment, the same document.
    // An empty element comes back as a pair around a line break; white space
    // alone between two tags is left out of the comparison.
    const auto canonical = [](const std::string& Text) {
        // Canonical form evens out the declaration, the quoting and the short form of empty
        // elements, so an empty PostalAddress compares equal in both spellings. White space
        // between tags is content to xmllint and stays, which is why the loop below takes it out.
        std::string text = Lint(Text, {"--c14n"}).Output;
        // From each '>' the loop looks for the next character that is neither space nor line
        // break, and removes the gap if that is '<'. With '>' at 10 and '<' at 14, erase(11, 3)
        // takes out the three between. Erasing happens after position close, so close stays valid
        // for the next search.
        for (size_t close = text.find('>'); close != std::string::npos; close = text.find('>', close + 1)) {
            const size_t next = text.find_first_not_of(" \n", close + 1);
            if (next != std::string::npos && text[next] == '<') text.erase(close + 1, next - close - 1);
        }
        return text;
    };
    std::string input = OneLineInvoice;
    // xmllint keeps comments in its canonical form while FormatXML drops them, so the input loses
    // its comment before the two are compared. The + 3 takes the closing mark along.
    const size_t comment = input.find("<!--");
    input.erase(comment, input.find("-->") + 3 - comment);
    EXPECT_EQ(canonical(formatted), canonical(input));
}

TEST(kvXMLNodes, FormatXMLRewritesWhatItDoesNotKeep) {
    struct Case {
        const char* Title;
        const char* Input;
        const char* Expected; // after the declaration line
    };
    // The text pieces of an element are joined and written after its children, so x and z around b
    // come out as xz and their place is lost. In attribute values a tab or line break is written
    // as a reference, since a conforming parser would turn the raw character into a space; an
    // apostrophe can stay because the writer uses double quotes. An element with neither text nor
    // children becomes two tags around a line break.
    const Case cases[] = {
        {"CDATA becomes escaped text", "<a><![CDATA[x<y]]></a>", "<a>x&lt;y</a>"},
        {"instructions and comments vanish", "<?xml version=\"1.0\"?><?pi x?><a><!--c--><b/></a>",
         "<a>\n  <b>\n  </b>\n</a>"},
        {"references are read", "<a t=\"&apos;&#9;\">&#65;&#x628;</a>", "<a t=\"'&#9;\">A\xD8\xA8</a>"},
        {"attributes apart by any white space", "<a\tx = \"1\"\ny='2'\r\nz\n=\n\"3\"/>",
         "<a x=\"1\" y=\"2\" z=\"3\">\n</a>"},
        {"an attribute value over lines", "<a x=\"1\n2\"><b/></a>", "<a x=\"1&#10;2\">\n  <b>\n  </b>\n</a>"},
        {"text after the children", "<a>x<b>y</b>z</a>", "<a>\n  <b>y</b>xz</a>"},
        {"text trimmed", "<a>\n   x y \n</a>", "<a>x y</a>"},
        {"closing name not compared", "<a><b></c></a>", "<a>\n  <b>\n  </b>\n</a>"},
        {"attribute with an apostrophe value", "<a t=\"'x'\"/>", "<a t=\"'x'\">\n</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(FormatXML(c.Input), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + c.Expected);
    }
}

// Formatting what FormatXML wrote gives it again, and the text it read keeps
// its white space at both ends, CDATA content included (the first case is
// one the fuzzer found).
TEST(kvXMLNodes, FormattedTextSurvivesReadingAndFormattingAgain) {
    // Trimming applies to plain text and not to CDATA: in the case with both, the plain part is
    // cut to x and the CDATA part keeps its spaces. In the first case the section ends at the
    // first ]]>, so its content closes with two brackets and the dots are plain text. Two sections
    // in a row can hold ]]> itself: one ends in ]], the next begins with >.
    const struct {
        const char* Input;
        const char* Value;
    } cases[] = {
        {"<a><![CDATA[ wra><& ]]]]>...</a>", " wra><& ]]..."},
        {"<a><![CDATA[  lead]]></a>", "  lead"},
        {"<a><![CDATA[trail  ]]></a>", "trail  "},
        {"<a><b>y</b><![CDATA[ x ]]></a>", " x "},
        {"<a><![CDATA[   ]]></a>", "   "},
        {"<a><![CDATA[ x]]]]><![CDATA[> y ]]></a>", " x]]> y "},
        {"<a><![CDATA[\tx\n]]></a>", "\tx\n"},
        {"<a>  x <![CDATA[ \xD8\xA8 ]]></a>", "x \xD8\xA8 "},
        {"<a>\n  plain  \n</a>", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        const std::string once = FormatXML(c.Input);
        EXPECT_EQ(FormatXML(once), once);
        TkvXMLNodes nodes;
        // Trimming is on for this second reading, so edge spaces come back only if the writer has
        // put them in a form that trimming does not touch. Written as bare spaces, "  lead" would
        // come back as "lead".
        nodes.SetOptions(TkvXMLNodeOptions{xnoNameSpace, xnoTrimValue});
        nodes.LoadFromString(once);
        ASSERT_NE(nodes.Root(), nullptr);
        EXPECT_EQ(nodes.Root()->Value(), c.Value);
    }

    // A tree read without trimming keeps the spaces of plain text the same way.
    TkvXMLNodes untrimmed;
    untrimmed.LoadFromString("<a>  x  </a>");
    TStringStream written;
    untrimmed.SaveToStream(written);
    TkvXMLNodes trimmed;
    trimmed.SetOptions(TkvXMLNodeOptions{xnoTrimValue});
    trimmed.LoadFromString(written.DataString());
    ASSERT_NE(trimmed.Root(), nullptr);
    EXPECT_EQ(trimmed.Root()->Value(), "  x  ");
}

TEST(kvXMLNodes, ReaderErrors) {
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([] { FormatXML("<a/><b/>"); }), "a is already close tag");
    TkvXMLNodes nodes;
    nodes.LoadFromString("<a/>");
    // LoadFromString does not empty the tree first: with the root a still in place, a second
    // document is refused. Use a new TkvXMLNodes for each document.
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { nodes.LoadFromString("<b/>"); }), "There is not tag opened");
    TkvXMLNode comment(&nodes, nullptr);
    comment.SetKind(xmlnComment);
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { comment.Add(std::make_unique<TkvXMLNode>(&nodes, &comment)); }),
              "You can not add child nodes to CDATA or Comment node");
}

// Every cut of a document short of its end is refused, whatever it ends in
// (declaration, tag, attribute value, text, comment, CDATA, closing tag);
// only the bare declaration and the whole document read.
TEST(kvXMLNodes, DocumentsCutShortAreRefused) {
    const std::string document =
        std::string(OneLineInvoice)
            .insert(std::string(OneLineInvoice).find("<cbc:ID>"), "<cbc:Note><![CDATA[a<b]]></cbc:Note>");
    // The declaration is 38 characters long, so the cut of length 38 holds it whole and nothing
    // else. No element is open at that point, and FormatXML accepts it.
    const size_t declarationEnd = document.find("?>") + 2;
    for (size_t length = 1; length < document.size(); ++length) {
        SCOPED_TRACE(document.substr(0, length));
        const std::string cut = document.substr(0, length);
        if (length == declarationEnd) {
            EXPECT_NO_THROW(FormatXML(cut));
            continue;
        }
        EXPECT_THROW(FormatXML(cut), EkvXMLParserException);
    }
    EXPECT_NO_THROW(FormatXML(document));
    EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([] { FormatXML("<a x=\"1></a>"); }),
              "The XML text ends inside a start tag");
    // Two elements are open here and the message names the innermost, c. The scanner on its own
    // gives a count of open elements instead.
    EXPECT_EQ(kvtest::MessageOf<EkvXMLParserException>([] { FormatXML("<a><b>x</b><c>y"); }),
              "The XML text ends with the element \"c\" still open");
}

TEST(kvXMLNodes, FilesCutShortAreRefused) {
    kvtest::TempDir dir;
    const std::string file = dir.File("cut.xml");
    const std::string document = FormatXML(OneLineInvoice);
    {
        // The block closes the stream before LoadFromFile opens the file. Half the length leaves
        // the root element open, so the cut cannot pass for a whole document.
        TFileStream stream(file, fmCreate);
        stream.WriteBuffer(document.data(), static_cast<int64_t>(document.size() / 2));
    }
    TkvXMLNodes nodes;
    EXPECT_THROW(nodes.LoadFromFile(file), EkvXMLParserException);
}

// The writer puts a line break of an attribute value as a reference, but
// other writers leave it raw: read from a file, such a value must not take
// the rest of the document with it.
TEST(kvXMLNodes, AnAttributeValueWithALineBreakKeepsTheRestOfAFile) {
    kvtest::TempDir dir;
    const std::string file = dir.File("break.xml");
    // The raw line break in x and the quoted '>' in y are the two places where a reader that works
    // line by line, or looks for the next '>', would end the start tag too early.
    const std::string document =
        "<?xml version=\"1.0\"?>\n<a x=\"first\nsecond\" y='>'>\n  <b k=\"1\"/>\n  <c>t</c>\n</a>\n";
    {
        TFileStream stream(file, fmCreate);
        stream.WriteBuffer(document.data(), static_cast<int64_t>(document.size()));
    }
    TkvXMLNodes nodes;
    nodes.LoadFromFile(file);
    ASSERT_NE(nodes.Root(), nullptr);
    EXPECT_EQ(nodes.Root()->Attributes().Values("x"), "first\nsecond");
    EXPECT_EQ(nodes.Root()->Attributes().Values("y"), ">");
    ASSERT_EQ(nodes.Root()->Count(), 2);
    EXPECT_EQ(nodes.Root()->Item(0)->Attributes().Values("k"), "1");
    EXPECT_EQ(nodes.Root()->Item(1)->Value(), "t");
}

TEST(kvXMLNodes, ItemsAndGetAttribute) {
    TkvXMLNodes nodes;
    EXPECT_EQ(nodes.Items("x"), nullptr);
    EXPECT_EQ(nodes.GetAttribute("Invoice", "xmlns", "x"), "x");
    EXPECT_TRUE(nodes.Empty());
    // Three levels: root, child and grandchild. The lookups compare names without regard to case
    // and cover the root and its direct children, so asking for Deep gives the fallback passed as
    // third argument.
    nodes.LoadFromString("<Invoice xmlns=\"urn:a\"><Party ID=\"7\"><Deep k=\"1\"/></Party></Invoice>");
    EXPECT_EQ(nodes.GetAttribute("Invoice", "xmlns", "x"), "urn:a");
    EXPECT_EQ(nodes.GetAttribute("Invoice", "XMLNS", "x"), "urn:a");
    EXPECT_EQ(nodes.GetAttribute("party", "id", "x"), "7");
    EXPECT_EQ(nodes.GetAttribute("Deep", "k", "x"), "x") << "deeper nodes are not searched";
    EXPECT_EQ(nodes.GetAttribute("Nothing", "k", "x"), "x");
    ASSERT_NE(nodes.Items("PARTY"), nullptr);
    EXPECT_EQ(nodes.Items("invoice"), nodes.Root());
    EXPECT_FALSE(nodes.Empty());
    int children = 0;
    for (const TkvXMLNode* child : nodes) {
        EXPECT_EQ(child->Name(), "Party");
        ++children;
    }
    EXPECT_EQ(children, 1);
    nodes.Clear();
    EXPECT_EQ(nodes.Root(), nullptr);
}

TEST(kvXMLNodes, OptionsShapeTheTree) {
    TkvXMLNodes nodes;
    // xnoNameSpace splits p:a into prefix and local name; the other three turn text, CDATA and
    // comments into child nodes of their own, in document order.
    nodes.SetOptions(TkvXMLNodeOptions{xnoCDATA, xnoText, xnoComment, xnoNameSpace});
    nodes.LoadFromString("<!--before--><p:a x=\"&lt;1\">t<![CDATA[c&amp;]]><!--in--></p:a><!--after-->");
    const TkvXMLNode* root = nodes.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NameSpace(), "p");
    EXPECT_EQ(root->Name(), "a");
    EXPECT_EQ(root->Attributes().Values("x"), "<1");
    // The six are the text t, the CDATA section, an empty text, the comment "in", another empty
    // text and the comment "after". The scanner reports text between two pieces of markup inside
    // an element even when there is none. The comment before the root is not among them.
    ASSERT_EQ(root->Count(), 6);
    EXPECT_EQ(root->Item(0)->Value(), "t");
    EXPECT_EQ(root->Item(1)->Kind(), xmlnCDATA);
    EXPECT_EQ(root->Item(1)->Value(), "c&amp;");
    EXPECT_EQ(root->Item(3)->Kind(), xmlnComment);
    EXPECT_EQ(root->Item(3)->Value(), "in");
    EXPECT_EQ(root->Item(5)->Value(), "after") << "a comment after the root becomes its last child";
    EXPECT_EQ(root->State(), xmlsClosed);
}

TEST(kvXMLNodes, WhiteSpaceOnlyTextAddsNothingWhenTrimmed) {
    TkvXMLNodes nodes;
    nodes.SetOptions(TkvXMLNodeOptions{xnoTrimValue});
    nodes.LoadFromString("<a>\n  <b/>\n  </a>");
    EXPECT_EQ(nodes.Root()->Value(), "");
}

TEST(kvXMLNodes, SavingATreeWithoutRootWritesTheDeclaration) {
    TkvXMLNodes nodes;
    TStringStream output;
    nodes.SaveToStream(output);
    EXPECT_EQ(output.DataString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
}

TEST(kvXMLNodes, FilesRoundTrip) {
    kvtest::TempDir dir;
    const std::string file = dir.File("invoice.xml");
    {
        TkvXMLNodes nodes;
        nodes.LoadFromString(OneLineInvoice);
        nodes.SaveToFile(file);
    }
    TkvXMLNodes nodes;
    nodes.LoadFromFile(file);
    ASSERT_NE(nodes.Root(), nullptr);
    EXPECT_EQ(nodes.Root()->Count(), 5);
    // Default options leave the prefix in the name, so the lookup needs cbc:ID. The supplier's
    // cbc:ID lies deeper than the root's children and is not reached.
    EXPECT_EQ(nodes.Items("cbc:ID")->Value(), "SME00010");
}

TEST(kvXMLNodes, OutsideDocumentsCannotNestTooDeep) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_THROW(FormatXML(deep), EkvXMLParserException);
    // Nested exactly MaxNodeDepth deep and closed again: the limit itself still reads and writes.
    std::string fine;
    for (int i = 0; i < TkvXMLNodeReader::MaxNodeDepth; ++i)
        fine += "<a>";
    for (int i = 0; i < TkvXMLNodeReader::MaxNodeDepth; ++i)
        fine += "</a>";
    EXPECT_NO_THROW(FormatXML(fine));
}

// The reference xxe is unknown to the reader, so it stays as the characters written, and the
// writer escapes its ampersand. That is why the expected text has &amp;xxe; where the input has
// &xxe;.
TEST(kvXMLNodes, EntitiesAreNeverExpandedOrFetched) {
    // A DOCTYPE with an external identifier is skipped without being read;
    // one with an internal subset (the only place entities are defined) is refused.
    EXPECT_EQ(FormatXML("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&xxe;</a>"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<a>&amp;xxe;</a>");
    EXPECT_THROW(FormatXML("<!DOCTYPE a [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;\">]><a>&lol2;</a>"),
                 EkvXMLParserException);
}

// Small documents in the manner of the W3C conformance suite's "wf" and
// "not-wf" cases, within what this reader checks (it does not match closing
// names, nor parse DTDs). xmllint, the reader and FormatXML must agree, and
// what FormatXML writes must be well-formed again.
TEST(kvXMLNodes, AgreesWithXmllintOnWellFormedness) {
    KV_REQUIRE_XMLLINT();
    struct Case {
        const char* Text;
        bool WellFormed;
    };
    const Case cases[] = {
        {"<doc></doc>", true},
        {"<doc/>", true},
        {"<?xml version=\"1.0\"?>\n<doc a1=\"v1\" a2='v2'/>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><doc/>", true},
        {"<!-- before --><doc><!-- a - b --></doc><!-- after -->", true},
        {"<doc><![CDATA[<foo>&amp;]]></doc>", true},
        {"<doc>&lt;&gt;&amp;&quot;&apos;</doc>", true},
        {"<?pi data?><doc><?pi?></doc>", true},
        {"<doc>\n  <a>x</a>\n  y\n  <b/>z\n</doc>\n", true},
        {"\xEF\xBB\xBF<doc/>", true},
        {"<!DOCTYPE doc>\n<doc></doc>", true},
        {"<doc att=\"a&gt;b\" att2='\"'>\xD9\x86\xD8\xB5</doc>", true},
        {"<doc a = \"1\"\tb='2'\nc\r\n=\"3\"/>", true},
        {"<doc a=\"x&#9;y&#10;\">t&#13;&apos;</doc>", true},
        {"<doc a=\"first\nsecond\"><b/></doc>", true},
        {"<doc>one\ntwo</doc>", true},
        {"<doc><b>", false},
        {"<doc a=\"1></doc>", false},
        {"text<doc/>", false},
        {"<doc/><doc/>", false},
        {"<doc></doc>trailing", false},
        {"<doc/>trailing", false},
        {"</doc>", false},
        {"<doc><!-x--></doc>", false},
        {"<doc><![CDAT[x]]></doc>", false},
        {"<doc></doc><!DOCTYPE doc>", false},
        {"<doc a=\"1\"/ >", false},
        {"<!DOCTYPE doc [<!ENTITY e \"x\">]><doc>&e;</doc>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Lint(c.Text).Status == 0, c.WellFormed) << "xmllint's verdict";
        std::string formatted;
        bool read = true;
        try {
            // EkvXMLParserException derives from EkvXMLException, so this catches both the
            // parser's refusals and those of the tree, such as a second root.
            formatted = FormatXML(c.Text);
        } catch (const EkvXMLException&) {
            read = false;
        }
        // A DTD with an internal subset is well-formed, but this reader
        // refuses it: entities are never defined by a document.
        const bool internalSubset = std::string(c.Text).find("<!ENTITY") != std::string::npos;
        EXPECT_EQ(read, c.WellFormed && !internalSubset) << "the reader's verdict";
        if (read) {
            EXPECT_EQ(Lint(formatted).Status, 0) << formatted;
        }
    }
}

} // namespace
