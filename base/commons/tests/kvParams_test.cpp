/*
 * Checks the name and value lists TkvParams and TkvHeader: how they are joined into text and read
 * back from delimited text, lines in streams and files, header blocks and command-line arguments.
 * Many cases fill a list one way and compare its fields in order with expected pairs, so
 * duplicates and empty names show up too. SetAsString and ReadHeader append to the fields already
 * there, while LoadFromStream replaces them. The last cases take one field's value apart into
 * items and parameters.
 */
#include "base/commons/kvParams.h"

#include "base/commons/kvStreams.h"

#include "platform/rtl/rtlStreams.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Walks the fields by position, because a lookup by name finds only the first of several equal
// names and would hide the rest.
Pairs NamesAndValues(const TkvFields& Fields) {
    Pairs pairs;
    for (const TkvField* field : Fields)
        pairs.emplace_back(field->Name(), kvFields::ReadAsString(field));
    return pairs;
}

// A buffered stream over the bytes of a text, ending its lines with CR LF
// as on the network.
struct NetworkText {
    explicit NetworkText(const std::string& Text) : Bytes(Text), Stream(&Bytes, "\r\n") {}
    // Stream keeps a pointer to Bytes, so Bytes is declared first: it is built before the wrapper
    // and destroyed after it.
    TStringStream Bytes;
    TkvWrapperStream Stream;
};

} // namespace

TEST(kvParams, JoinedTextUsesSeparatorAndDelimiter) {
    TkvParams params;
    params.Add("a", "1");
    params.Add("b", "2");
    // The defaults are "=" between name and value and a carriage return between fields.
    EXPECT_EQ(params.AsString(), "a=1\rb=2");
    // The delimiter and separator are applied when the text is asked for, so changing them needs
    // no change to the fields.
    params.SetDelimiter(u'&');
    EXPECT_EQ(params.AsString(), "a=1&b=2");
    params.SetSeparator(": ");
    EXPECT_EQ(params.AsString(), "a: 1&b: 2");

    // An empty first item adds nothing, and the next one gets no delimiter.
    TkvParams empty;
    // With no separator the first field joins to an empty text. A delimiter is put in only once
    // there is text before it, so the result has no leading carriage return.
    empty.SetSeparator("");
    empty.Add("", "");
    empty.Add("x", "y");
    EXPECT_EQ(empty.AsString(), "xy");
}

TEST(kvParams, JoinedTextIsReadBackIntoFields) {
    struct Case {
        const char* Text;
        char16_t Delimiter;
        const char* Separator;
        Pairs Expected;
    };
    // Quotes protect a delimiter and are dropped, blanks after a delimiter are skipped, and two
    // delimiters in a row make no field. Only the first "=" splits, so "a=x=y" gives the value
    // "x=y".
    const Case cases[] = {
        {"a=1,b,c=\"x,y\"", u',', "=", {{"a", "1"}, {"b", ""}, {"c", "x,y"}}},
        {"timeout=5, max=100", u',', "=", {{"timeout", "5"}, {"max", "100"}}},
        {"a=1&b=2", u'&', ":", {{"a", "1"}, {"b", "2"}}}, // always split at "="
        {"k='v w'&&n=", u'&', "=", {{"k", "v w"}, {"n", ""}}},
        {"a=x=y\rb", u'\r', "=", {{"a", "x=y"}, {"b", ""}}},
        {"", u',', "=", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TkvParams params;
        params.SetDelimiter(c.Delimiter);
        params.SetSeparator(c.Separator);
        params.SetAsString(c.Text);
        EXPECT_EQ(NamesAndValues(params), c.Expected);
    }
}

TEST(kvParams, ReadingAppendsAndTheFirstNameWins) {
    TkvParams params;
    params.Add("Mode", "old");
    params.SetDelimiter(u';');
    params.SetAsString("mode=new;MODE=newer");
    // One field from Add and two from the text: reading removes nothing and merges no names that
    // differ only in case.
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params.ReadString("MODE"), "old");
    EXPECT_EQ(params.FindField("mode"), params.Items(0));
}

TEST(kvParams, TypedReadsFallBackOnlyForMissingFields) {
    TkvParams params;
    params.Add("port", "8080");
    params.Add("tls", "1");
    params.Add("word", "yes");
    // This field exists but holds null, which the typed reads treat differently from a field that
    // is missing.
    params.RequireField("empty")->SetIsNull(true);
    EXPECT_EQ(params.ReadInteger("PORT", 1), 8080);
    EXPECT_EQ(params.ReadInteger("missing", 7), 7);
    // Null reads as 0 and not as the 7 passed in; the fallback is for names that are not in the
    // list.
    EXPECT_EQ(params.ReadInteger("empty", 7), 0);
    EXPECT_TRUE(params.ReadBool("tls"));
    EXPECT_TRUE(params.ReadBool("missing", true));
    EXPECT_FALSE(params.ReadBool("empty", true));
    EXPECT_EQ(params.ReadString("missing", "def"), "def");
    EXPECT_EQ(params.ReadString("empty", "def"), "");
    // A value that cannot be converted raises, so a mistyped setting does not silently turn into
    // the fallback.
    EXPECT_THROW((void)params.ReadInteger("word"), Exception);
    EXPECT_THROW((void)params.ReadBool("word"), Exception);
}

TEST(kvParams, RequireFieldFindsOrAppends) {
    TkvParams params;
    TkvField* made = params.RequireField("Host");
    EXPECT_EQ(made->ClassName(), "TkvParam");
    // The same object comes back whatever the letter case, so a pointer from an earlier call still
    // refers to the field in use.
    EXPECT_EQ(params.RequireField("HOST"), made);
    EXPECT_EQ(params.Count(), 1);
}

TEST(kvParams, AutoRemoveDropsFieldsSetToTheEmptyValue) {
    TkvParams params;
    params.SetValue("a", Variant(std::string("1")));
    EXPECT_NE(params.SetValue("a", Variant()), nullptr); // kept without AutoRemove
    EXPECT_EQ(params.Count(), 1);

    TkvHeader header;
    EXPECT_TRUE(header.AutoRemove());
    header.SetValues("Accept", "text/html");
    header.SetValues("Cookie", "x=1");
    // The field was removed, so there is none to return and the result is null.
    EXPECT_EQ(header.SetValue("accept", Variant()), nullptr);
    EXPECT_FALSE(header.IsExists("Accept"));
    // Null is a value of its own here: only the unassigned Variant removes a field, and an empty
    // string does not either.
    header.SetValue("Cookie", Variant::Null());
    EXPECT_TRUE(header.IsExists("Cookie"));
    header.SetValues("Cookie", "");
    ASSERT_TRUE(header.IsExists("Cookie"));
    // Values gives "" for an empty field and for a missing one alike; IsExists tells them apart.
    EXPECT_EQ(header.Values("cookie"), "");
    EXPECT_EQ(header.Values("missing"), "");
}

TEST(kvParams, HeaderValuesReplaceTheFirstField) {
    TkvHeader header;
    header.Add("Via", "a");
    header.Add("Via", "b");
    header.SetValues("VIA", "c");
    // Only the first Via changes and the second keeps its place, so setting a value does not make
    // a repeated header single.
    EXPECT_EQ(NamesAndValues(header), (Pairs{{"Via", "c"}, {"Via", "b"}}));
    header.SetValues("Host", "example");
    EXPECT_EQ(header.Count(), 3);
    EXPECT_EQ(header.Items(2)->ClassName(), "TkvHeaderField");
}

TEST(kvParams, ReadHeaderStopsAtTheBlankLine) {
    // Each line is split at its first colon, which keeps the port in the Referer address whole.
    // The blank after the colon may be missing, and a line with no colon becomes a value without a
    // name.
    NetworkText text("Host: example\r\nAccept:text/html\r\nReferer: http://a.example:8080/x?y=1\r\n"
                     "Via: 1\r\nvia: 2\r\nno colon here\r\n\r\nBODY");
    TkvHeader header;
    header.Add("X-Before", "kept");
    header.ReadHeader(&text.Stream);
    EXPECT_EQ(NamesAndValues(header), (Pairs{{"X-Before", "kept"},
                                             {"Host", "example"},
                                             {"Accept", "text/html"},
                                             {"Referer", "http://a.example:8080/x?y=1"},
                                             {"Via", "1"},
                                             {"via", "2"},
                                             {"", "no colon here"}}));
    // Both Via lines were kept, and the lookup returns the first.
    EXPECT_EQ(header.Values("VIA"), "1");
    // The body is left in the stream.
    EXPECT_EQ(text.Stream.ReadAnsiString(100), "BODY");
}

TEST(kvParams, ReadHeaderEndsWhenTheStreamCloses) {
    // The last line has no line end and no blank line follows; the end of the stream closes both
    // the line and the header.
    NetworkText text("Host: example\r\nAccept: */*");
    TkvHeader header;
    header.ReadHeader(&text.Stream);
    EXPECT_EQ(NamesAndValues(header), (Pairs{{"Host", "example"}, {"Accept", "*/*"}}));
    // A null stream is accepted and leaves the fields as they are.
    header.ReadHeader(nullptr);
    EXPECT_EQ(header.Count(), 2);
}

TEST(kvParams, WriteHeaderWritesOneLinePerField) {
    TStringStream bytes;
    TkvWrapperStream stream(&bytes, "\r\n");
    TkvHeader header;
    header.SetValues("Content-Type", "text/plain");
    header.SetValues("Content-Length", "0");
    header.WriteHeader(stream);
    // The blank line that ends a header block is not part of the output, so a caller that sends a
    // body has to write it.
    EXPECT_EQ(bytes.DataString(), "Content-Type: text/plain\r\nContent-Length: 0\r\n");

    // What was written reads back.
    bytes.SetPosition(0);
    // The new wrapper starts with an empty buffer at the rewound position.
    TkvWrapperStream again(&bytes, "\r\n");
    TkvHeader read;
    read.ReadHeader(&again);
    EXPECT_EQ(NamesAndValues(read), NamesAndValues(header));
}

TEST(kvParams, ParamLinesRoundTripThroughStreamsAndFiles) {
    TkvParams params;
    params.Add("name", "Ahmad");
    params.Add("city", "مكة");
    params.Add("url", "a=b");
    TStringStream bytes;
    params.SaveToStream(bytes);
    // Files and streams use one line feed per field, the last included, whatever the delimiter for
    // joined text is.
    EXPECT_EQ(bytes.DataString(), "name=Ahmad\ncity=مكة\nurl=a=b\n");
    bytes.WriteBuffer("x", 1); // the caller's stream stays open

    bytes.SetPosition(0);
    TkvParams loaded;
    loaded.Add("old", "gone");
    loaded.LoadFromStream(bytes);
    // The x written after the last line feed forms a line of its own without a separator, so it
    // arrives as a value with an empty name. The old field is gone.
    EXPECT_EQ(NamesAndValues(loaded), (Pairs{{"name", "Ahmad"}, {"city", "مكة"}, {"url", "a=b"}, {"", "x"}}));

    kvtest::TempDir dir;
    params.SaveToFile(dir.File("params.txt"));
    TkvParams fromFile;
    fromFile.LoadFromFile(dir.File("params.txt"));
    // The final line feed gives one more, empty field.
    EXPECT_EQ(NamesAndValues(fromFile), (Pairs{{"name", "Ahmad"}, {"city", "مكة"}, {"url", "a=b"}, {"", ""}}));
}

TEST(kvParams, ParamLinesAreSplitAtTheSeparatorAndTrimmed) {
    TStringStream bytes(" a : 1 \nplain line\nb:\n");
    TkvParams params;
    params.SetSeparator(":");
    params.LoadFromStream(bytes);
    // Blanks around name and value are trimmed, and the line feed at the end yields a last field
    // that is empty in both parts.
    EXPECT_EQ(NamesAndValues(params), (Pairs{{"a", "1"}, {"", "plain line"}, {"b", ""}, {"", ""}}));
}

TEST(kvParams, HaveFindsAnItemIgnoringCase) {
    struct Case {
        const char* Value;
        const char* Item;
        const char* Separators;
        bool Expected;
    };
    // An item has to match as a whole, so "chunk" is not found in "chunked". Blanks before an item
    // are skipped.
    const Case cases[] = {
        {"gzip, chunked", "chunked", ",", true},
        {"gzip, chunked", "CHUNKED", ",", true},
        {"gzip, chunked", "chunk", ",", false},
        {"keep-alive, Upgrade", "upgrade", ",", true},
        {"chunked ,gzip", "chunked", ",", false}, // items keep trailing blanks
        {"a;\"b;c\"", "\"b;c\"", ";", true},      // and their quotes
        {"", "x", ",", false},
        {"a,,b", "", ",", true},                   // empty items count
        {"gzip, \xC3\x84rger", "\xC3\xA4rger", ",", true}, // case beyond ASCII too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + " / " + c.Item);
        TkvHeader header;
        header.SetValues("Transfer-Encoding", c.Value);
        EXPECT_EQ(kvParams::Have(header.FindField("transfer-encoding"), c.Item, TCharSet(c.Separators)), c.Expected);
    }
    // A null field, as a failed FindField returns, counts as having no items.
    EXPECT_FALSE(kvParams::Have(nullptr, "chunked", TCharSet(",")));
}

TEST(kvParams, CreateSubValuesListsTheItems) {
    TkvHeader header;
    header.SetValues("Accept", "text/html, application/json;q=0.9 ,  */*");
    auto items = kvParams::CreateSubValues(header.FindField("Accept"), TCharSet(","));
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ((*items)[0], "text/html");
    // Only leading blanks are dropped; the one before the comma stays in the item.
    EXPECT_EQ((*items)[1], "application/json;q=0.9 ");
    EXPECT_EQ((*items)[2], "*/*");
    // A null field gives an empty list, not a null one, so a caller can read Count at once.
    EXPECT_EQ(kvParams::CreateSubValues(nullptr, TCharSet(","))->Count(), 0);
}

TEST(kvParams, SubValueReadsOneParameter) {
    struct Case {
        const char* Value;
        const char* Key;
        const char* Expected;
    };
    // An empty key asks for the part before the first semicolon. Quotes around a value are
    // removed, and a blank or tab may stand before the key.
    const Case cases[] = {
        {"form-data; name=\"file\"; filename=\"a b.txt\"", "name", "file"},
        {"form-data; name=\"file\"; filename=\"a b.txt\"", "filename", "a b.txt"},
        {"text/html; Charset=utf-8", "", "text/html"},
        {"text/html; Charset=utf-8", "Charset", "utf-8"},
        {"text/html;\tCharset=utf-8", "Charset", "utf-8"},
        // A missing key gives nothing, not the key's name.
        {"text/html", "Charset", ""},
        {"form-data; name=\"field\"", "filename", ""},
        {"text/html; charset=utf-8", "Charset", ""}, // keys compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + " / " + c.Key);
        TkvHeader header;
        header.SetValues("X", c.Value);
        EXPECT_EQ(kvParams::SubValue(header.FindField("X"), c.Key), c.Expected);
    }
    EXPECT_EQ(kvParams::SubValue(nullptr, "name"), "");
}

TEST(kvParams, CommandLineArgumentsBecomeFields) {
    TkvParams params;
    // The second argument lists the switches that take the next argument as their value, so
    // "-config" consumes the path. "--port=8080" and "/verbose" are stored with a single leading
    // dash, and a plain word becomes a name without a value.
    kvParams::ParseArgumentsToParams(params, {"-config"},
                                     {"-config", "/etc/app.conf", "--port=8080", "/verbose", "run", "mode=fast"});
    EXPECT_EQ(
        NamesAndValues(params),
        (Pairs{{"-config", "/etc/app.conf"}, {"-port", "8080"}, {"-verbose", ""}, {"run", ""}, {"mode", "fast"}}));
}
