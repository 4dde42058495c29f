/*
 * Pins the entity table, the error class, the filer's life cycle, the attribute parsers and the
 * stack to exact results and message texts. A new TkvXMLEntities fills itself with four entries,
 * and a filer carries such a table and declares it again at Start. Encoding and decoding go over a
 * text once, so what a replacement puts in is not looked at again. Misuse, such as a second Start
 * or a Pop from an empty stack, raises EkvXMLException.
 */
#include "framework/protocols/kvXML.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A filer that only records its hooks, so Start and Stop can be watched.
class TTestFiler : public TkvXMLFiler {
public:
    using TkvXMLFiler::TkvXMLFiler;
    int Starts = 0;
    int Stops = 0;

protected:
    void DoStart() override { ++Starts; }
    void DoStop() override { ++Stops; }
};

TEST(kvXML, EntityTableHoldsTheFourPredefinedEntitiesInOrder) {
    TkvXMLEntities entities;
    ASSERT_EQ(entities.Count(), 4);
    const char* const names[] = {"&amp;", "&lt;", "&gt;", "&quot;"};
    const char* const values[] = {"&", "<", ">", "\""};
    for (Integer i = 0; i < 4; ++i) {
        EXPECT_EQ(entities.Items(i)->Name(), names[i]);
        EXPECT_EQ(entities.Items(i)->Value(), values[i]);
    }
    // The apostrophe has no entry, so RenderText neither produces nor decodes &apos;.
    // DecodeReferences, tested below, does decode it.
    EXPECT_EQ(entities.Find("&apos;"), nullptr);
    EXPECT_EQ(entities.Entity("&lt;")->Value(), "<");
    // The length of the entity less that of its value: "&quot;" has 6 characters and the quote 1,
    // which makes 5.
    EXPECT_EQ(entities.Items(3)->DiffLen(), 5);
}

TEST(kvXML, RenderTextEncodesAndDecodesInOnePass) {
    struct Case {
        const char* Text;
        TEntityRenderWay Way;
        const char* Expected;
    };
    // One pass shows in "&amp;lt;": &amp; turns into &, and the "&lt;" this forms is left alone.
    // Decoding passes over what the table lacks, and encoding escapes each ampersand, even that of
    // a ready "&apos;".
    const Case cases[] = {
        {"a<b&c", erwEncode, "a&lt;b&amp;c"},
        {"", erwEncode, ""},
        {"plain text", erwEncode, "plain text"},
        {"it's \"so\" > 1", erwEncode, "it's &quot;so&quot; &gt; 1"},
        {"&amp;lt;", erwDecode, "&lt;"},
        {"&amp;amp;", erwDecode, "&amp;"},
        {"&apos;&#65;&nbsp;", erwDecode, "&apos;&#65;&nbsp;"},
        {"&apos;", erwEncode, "&amp;apos;"},
        {"x&lt;y&gt;z&quot;", erwDecode, "x<y>z\""},
        {"\xD8\xB9&\xD8\xB1", erwEncode, "\xD8\xB9&amp;\xD8\xB1"},
    };
    TkvXMLEntities entities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(entities.RenderText(c.Text, c.Way), c.Expected);
    }
}

TEST(kvXML, ReplaceArrFindsNonOverlappingMatchesLeftToRight) {
    TkvXMLEntities entities;
    // Index is the entry in the table and Pos an offset counted from 0. After &amp; at 0 the
    // search goes on behind it, where "lt;" has no ampersand left, and a bare < means nothing to
    // decoding. So there is one match.
    const TkveReplaceArr matches = entities.CreateReplaceArr("&amp;lt;<", erwDecode);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].Index, 0);
    EXPECT_EQ(matches[0].Pos, 0u);
    // Encoding "a<&" finds < at offset 1, entry 1, and then & at offset 2.
    const TkveReplaceArr encoded = entities.CreateReplaceArr("a<&", erwEncode);
    ASSERT_EQ(encoded.size(), 2u);
    EXPECT_EQ(encoded[0].Index, 1);
    EXPECT_EQ(encoded[1].Pos, 2u);
}

TEST(kvXML, EncodeAndDecodeSingleEntities) {
    TkvXMLEntities entities;
    EXPECT_EQ(entities.Decode("&lt;"), "<");
    EXPECT_EQ(entities.Encode("<"), "&lt;");
    // Unlike RenderText, which passes unknown entities through, the single look-ups raise.
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { (void)entities.Decode("&nbsp;"); }), "Entity &nbsp; not found");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { (void)entities.Encode("'"); }), "Entity ' not found");
}

TEST(kvXML, PositionedMessageEndsWithLineAndColumn) {
    const EkvXMLException error("syntax error", 3, 7);
    // A carriage return alone, with no line feed, parts the message from the position. An
    // exception made without a position keeps its text as it is.
    EXPECT_EQ(std::string(error.what()), "syntax error\rLine Number 3, Column 7");
    EXPECT_EQ(error.Line(), 3);
    EXPECT_EQ(error.Column(), 7);
    EXPECT_EQ(error.Code(), 0u);
    EXPECT_EQ(std::string(EkvXMLException("plain").what()), "plain");
}

TEST(kvXML, FilerStartsAndStopsInTurn) {
    TTestFiler filer;
    EXPECT_EQ(filer.Version(), "1.0");
    EXPECT_EQ(filer.Charset(), "UTF-8");
    EXPECT_EQ(filer.Standalone(), TkvBoolean::Default);
    // An entry added before Start does not outlive it: the count goes from 5 back to 4.
    filer.Entities().Add("&nbsp;", " ");
    EXPECT_EQ(filer.Entities().Count(), 5);
    filer.Start();
    EXPECT_TRUE(filer.Active());
    EXPECT_EQ(filer.Entities().Count(), 4) << "Start declares the table again";
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { filer.Start(); }), "File already opened");
    filer.Stop();
    EXPECT_FALSE(filer.Active());
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { filer.Stop(); }), "File already closed");
    // The refused second Start and second Stop never reached the hooks, so each counter stands at
    // 1.
    EXPECT_EQ(filer.Starts, 1);
    EXPECT_EQ(filer.Stops, 1);
    // SetActive(true) on a stopped filer goes through the same hook as Start.
    filer.SetActive(true);
    EXPECT_EQ(filer.Starts, 2);
}

TEST(kvXML, FilerNeedsAStream) {
    // The cast selects the constructor that takes a stream, as nullptr has no pointer type of its
    // own.
    EXPECT_EQ(
        kvtest::MessageOf<EkvXMLException>([] { TTestFiler filer(static_cast<TkvWrapperStream*>(nullptr), true); }),
        "Stream is nil");
    EXPECT_THROW(TTestFiler("/nonexistent/file.xml"), EFOpenError);
}

TEST(kvXML, AttributeParsersTreatAPieceWithoutEqualsDifferently) {
    // The constructor takes the piece "b" as a name with an empty value; SetText below takes it as
    // a value without a name.
    TkvXMLAttributes appended("a=\"1\" b");
    ASSERT_EQ(appended.Count(), 2);
    EXPECT_EQ(appended[0]->Name(), "a");
    EXPECT_EQ(appended[0]->Value(), "1");
    EXPECT_EQ(appended[1]->Name(), "b");
    EXPECT_EQ(appended[1]->Value(), "");

    TkvXMLAttributes set;
    set.SetText("a=\"1\" b");
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[0]->Name(), "a");
    EXPECT_EQ(set[0]->Value(), "1");
    EXPECT_EQ(set[1]->Name(), "");
    EXPECT_EQ(set[1]->Value(), "b");
}

TEST(kvXML, AttributeTextCases) {
    struct Case {
        const char* Text;
        const char* Name;
        const char* Value;
        Integer Count;
    };
    // Blanks around = are dropped, either quote may enclose a value and the other may stand inside
    // it, and a closing quote ends the value even with no blank after it. An unquoted value ends
    // at the blank. Line breaks within quotes stay as they are.
    const Case cases[] = {
        {"a=\"x y\"", "a", "x y", 1},
        {"a='it \"is\"'", "a", "it \"is\"", 1},
        {"\r\n  id=\"7\"  ", "id", "7", 1},
        {"a=\"1\"\tb=\"2\"", "a", "1", 2},
        {"x = \"1\"", "x", "1", 1},
        {"\tx\n=\r\n'1'\ny=\"2\"", "x", "1", 2},
        {"a=\"line\nbreak\" b='x y'", "a", "line\nbreak", 2},
        {"a=\"1\"b=\"2\"", "a", "1", 2},
        {"a=unquoted b=2", "a", "unquoted", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TkvXMLAttributes list;
        list.SetText(c.Text);
        ASSERT_EQ(list.Count(), c.Count);
        EXPECT_EQ(list[0]->Name(), c.Name);
        EXPECT_EQ(list[0]->Value(), c.Value);
    }
}

TEST(kvXML, ReadersDecodeReferencesInOnePass) {
    struct Case {
        const char* Text;
        const char* Decoded;
    };
    // A numeric reference is decoded only if it is complete and names a character XML allows.
    // "&#X43;" stays because XML knows only the small x, "&#65 " because its semicolon is missing,
    // and "&#xD800;" because a surrogate is no character.
    const Case cases[] = {
        {"a &amp; b &lt;c&gt; &quot;q&quot;", "a & b <c> \"q\""},
        {"&apos;x&apos;", "'x'"},
        {"&#65;&#x42;&#X43;&#x628;&#128512;", "AB&#X43;\xD8\xA8\xF0\x9F\x98\x80"},
        {"&#9;&#10;&#13;", "\t\n\r"},
        {"&amp;#65; stays a text", "&#65; stays a text"},
        {"&#0; &#1; &#xD800; &#xFFFE; &#x110000; not XML characters",
         "&#0; &#1; &#xD800; &#xFFFE; &#x110000; not XML characters"},
        {"&#; &#x; &#65 &unknown; & alone", "&#; &#x; &#65 &unknown; & alone"},
        {"no references", "no references"},
    };
    const TkvXMLEntities entities;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(entities.DecodeReferences(c.Text), c.Decoded);
    }
    std::string untouched = "kept";
    // False means there was nothing to decode, and the output argument is not touched: the caller
    // goes on with the original text.
    EXPECT_FALSE(entities.DecodeReferencesTo("plain", untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(kvXML, AttributeValuesByNameIgnoreCase) {
    TkvXMLAttributes list;
    list.Add("id", "1");
    EXPECT_EQ(list.Values("ID"), "1");
    EXPECT_EQ(list.Values("missing"), "");
    // SetValues finds "id" under "ID" and changes it in place; for an unknown name it adds an
    // attribute. Add never looks for an existing one, so the list can hold a name twice.
    list.SetValues("ID", "2");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Values("id"), "2");
    list.SetValues("other", "x");
    EXPECT_EQ(list.Count(), 2);
    list.Add("ID", "last");
    EXPECT_EQ(list.Values("id"), "last") << "the last attribute added under a name answers";
    // A null attribute reads as an empty value, so the result of a failed look-up can be passed on
    // as it is.
    EXPECT_EQ(TkvXMLAttribute::ValueOf(nullptr), "");
}

TEST(kvXML, StackPopsInReverseOrder) {
    TkvXMLStack stack;
    auto first = std::make_unique<TObject>();
    auto second = std::make_unique<TObject>();
    // Push takes ownership and leaves first and second null, so the addresses are noted
    // beforehand.
    TObject* a = first.get();
    TObject* b = second.get();
    stack.Push(std::move(first));
    stack.Push(std::move(second));
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Peek(), b);
    EXPECT_EQ(stack.Pop().get(), b);
    EXPECT_EQ(stack.Pop().get(), a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { stack.Pop(); }), "Stack is empty");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { stack.Delete(); }), "Stack is empty");
    EXPECT_EQ(kvtest::MessageOf<EkvXMLException>([&] { (void)stack.Current(); }), "Stack is empty");
    stack.Push(std::make_unique<TObject>());
    // Delete removes the top entry without handing it back, where Pop returns its ownership.
    stack.Delete();
    EXPECT_EQ(stack.Count(), 0);
}

} // namespace
