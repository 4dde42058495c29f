/*
 * Tests the HTTP message layer, mostly in memory: the input text waits in a TMemoryTransport,
 * ReadRequest parses it in the order a server does, a TwebResponse answers over the same stream,
 * and TWritten takes the written bytes apart for the checks. TExchange bundles that path; tests
 * that must set options before the header is read build the same objects by hand. The client tests
 * turn the direction round, with the answer as the input and the request as the output. gzip, date
 * and curl run as outside programs, so that results are also compared with an implementation other
 * than the tested one. Two global modes and the resource registry are shared by the whole process,
 * and the modes are put back by the test that sets them.
 */
#include "base/net/kvModules.h"

#include "base/commons/kvUtils.h"
#include "base/commons/tests/kvStreamsTesting.h"
#include "base/net/tests/kvHttpTesting.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedTimeZone.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kvtest::TMemoryTransport;

namespace {

// Reads a request from the stream as the server does: the request line
// within the limits, its parts, the query's parameters, then the header.
void ReadRequest(TkvBufferStream& Stream, TmodRequest& Request) {
    std::string line;
    // The limits are read from the request, so a caller that wants others sets them first.
    // ASSERT_TRUE leaves just this helper, not the test that called it; the caller then goes on
    // with an unread request.
    ASSERT_TRUE(kvModules::ReadRequestLine(Stream, line, Request.Limits));
    // Comes before the parts are filled in. Clear has to leave Request.Use alone: the keep-alive
    // and gzip tests set an option there before calling this function and expect it to count.
    Request.Clear();
    Request.Info.Raw = line;
    kvModules::ParseHttpHead(line, Request.Info.Method, Request.Info.URI, Request.Info.Protocol);
    // ParseURI decodes the path but hands the query over raw, and ParseQuery decodes names and
    // values after cutting. "/a%20b/c?y=%26" becomes the path "/a b/c" and the query "y=%26", and
    // then y is "&".
    kvModules::ParseURI(Request.Info.URI, Request.Info.Path, Request.Info.Query);
    kvModules::ParseQuery(Request.Info.Query, Request.Params());
    // False because the first line has already been taken off the stream above. The client tests
    // pass true, where the status line is still waiting in front of the fields.
    Request.ReceiveHeader(false);
}

// The header lines of a written message (up to the empty line) and its body.
struct TWritten {
    std::vector<std::string> Lines;
    std::string Body;

    // Cuts at the first empty line, so a body that itself holds an empty line stays whole. For
    // "A\r\nB\r\n\r\nxy" end is 4, the head is "A\r\nB" and the body starts at 8 with "xy".
    // Without an empty line the whole text counts as head and the body is empty.
    explicit TWritten(const std::string& Text) {
        const size_t end = Text.find("\r\n\r\n");
        std::string head = Text.substr(0, end);
        Body = end == std::string::npos ? std::string() : Text.substr(end + 4);
        // The comparison includes head.size(), so even an empty text yields one empty line and
        // Lines[0] can be read without a check of the count.
        for (size_t start = 0; start <= head.size();) {
            const size_t eol = head.find("\r\n", start);
            // On the last line eol is npos; the length is then far too large and substr cuts it
            // down to what is left, so the line is stored before the loop ends.
            Lines.push_back(head.substr(start, eol - start));
            if (eol == std::string::npos) break;
            start = eol + 2;
        }
    }
    // The value of the first line "Name: value"; "" when missing.
    std::string Field(const std::string& Name) const {
        // The name is compared with its case, and a blank must follow the colon. A check therefore
        // has to spell the field just as the layer writes it: "server" but "Date".
        for (const std::string& line : Lines)
            if (line.starts_with(Name + ": ")) return line.substr(Name.size() + 2);
        return {};
    }
    // Tells a missing field from one with an empty value, for which Field gives "" in both cases.
    bool Has(const std::string& Name) const {
        for (const std::string& line : Lines)
            if (line.starts_with(Name + ": ")) return true;
        return false;
    }
};

std::string WriteTempFile(const kvtest::TempDir& Dir, const std::string& Name, const std::string& Bytes) {
    const std::string path = Dir.File(Name);
    // The stream is a temporary that ends with this statement, so the bytes are flushed and the
    // file is closed before a tool opens the path. Binary mode keeps compressed bytes and line
    // ends as they are.
    std::ofstream(path, std::ios::binary) << Bytes;
    return path;
}

// Inflates with the gzip program instead of the library's own code, so an error made alike in
// packing and unpacking cannot cancel itself out.
std::string Gunzip(const std::string& Bytes) {
    kvtest::TempDir dir;
    return kvtest::RunTool({"gzip", "-dc", WriteTempFile(dir, "body.gz", Bytes)});
}

std::string Gzip(const std::string& Bytes) {
    kvtest::TempDir dir;
    return kvtest::RunTool({"gzip", "-c", WriteTempFile(dir, "body", Bytes)});
}

// Makes 121890 bytes: 3000 lines of 37 fixed characters plus 10890 digits. That is more than one
// block of 64 KiB when sent plain, yet far less than one block once compressed, and several tests
// depend on both.
std::string SampleText() {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " of a text that compresses well\n";
    return text;
}

// The exception message of a call, "" when it does not raise.
template <typename Call> std::string MessageOf(Call&& Do) {
    // Other exception types are not caught here, so they reach the test framework and fail the
    // test instead of passing for a message.
    try {
        Do();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}

// Runs the call and gives the HTTP status its refusal carries, or 0 when nothing was raised. Only
// EmodRequestRefused is caught, so a failure of another kind is not mistaken for a refusal.
template <typename Call> Integer RefusedStatus(Call&& Do) {
    try {
        Do();
    } catch (const EmodRequestRefused& E) {
        return E.Status();
    }
    return 0;
}

// A request and its response over one transport, as one exchange of a server.
struct TExchange {
    // The request is read completely during construction, so Use and Limits cannot be changed in
    // time through this type. Tests that need that create the stream and the request themselves.
    explicit TExchange(std::string Input) : Stream(std::move(Input)), Request(nullptr, &Stream), Response(&Request) {
        ReadRequest(Stream, Request);
        // With the trigger on, the first write of a body sends the header ahead of it; a test need
        // not call SendHeader before it writes.
        Response.SetTrigger(true);
    }
    // The order of these members matters: they are initialised from top to bottom, and the request
    // takes the address of the stream and the response that of the request. They are destroyed the
    // other way round, so neither outlives what it points to.
    TMemoryTransport Stream;
    TwebRequest Request;
    TwebResponse Response;
};

} // namespace

// --- routines ------------------------------------------------------------------------------

TEST(kvModules, URIDecodeTurnsPlusAndPercentEscapesIntoBytes) {
    struct Case {
        const char* Text;
        const char* Decoded;
    };
    // A percent sign counts as an escape only with two hex digits after it; otherwise it stays as
    // text. In "%%41" the first sign is followed by "%4" and stays, while the second one starts
    // "%41" and gives "A".
    const Case cases[] = {
        {"a%20b", "a b"}, {"a+b", "a b"},     {"%41%62%c3%A9", "Ab\xc3\xa9"},
        {"100%", "100%"}, {"%4", "%4"},       {"%zz1", "%zz1"},
        {"%%41", "%A"},   {"/x%2Fy", "/x/y"}, {"%2", "%2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvModules::URIDecode(c.Text), c.Decoded);
    }
}

// Decoding first would turn "y=%26&z=" into "y=&&z=" and lose the value of y. The check of Query()
// therefore expects the escapes untouched, while the parameters hold the decoded bytes.
TEST(kvModules, TheQueryIsCutBeforeItsPiecesAreDecoded) {
    TExchange exchange("GET /a%20b/c?x=1&y=%26&z=%3D%3F&q=it's&e=&plus=a+b&=v&&flag HTTP/1.1\r\nHost: h\r\n\r\n");
    const TwebRequest& request = exchange.Request;
    EXPECT_EQ(request.Method(), "GET");
    EXPECT_EQ(request.Protocol(), "HTTP/1.1");
    EXPECT_EQ(request.URI(), "/a%20b/c?x=1&y=%26&z=%3D%3F&q=it's&e=&plus=a+b&=v&&flag");
    EXPECT_EQ(request.Path(), "/a b/c");
    EXPECT_EQ(request.Query(), "x=1&y=%26&z=%3D%3F&q=it's&e=&plus=a+b&=v&&flag");
    // CollectURI joins the decoded path with the raw query, so its result differs from URI(): the
    // blank in "/a b/c" is no longer escaped.
    EXPECT_EQ(request.CollectURI(), "/a b/c?x=1&y=%26&z=%3D%3F&q=it's&e=&plus=a+b&=v&&flag");

    struct Param {
        const char* Name;
        const char* Value;
    };
    // Nine pieces give eight parameters: the empty piece between the two ampersands is dropped.
    // "=v" is kept with an empty name, and "flag" without an equals sign is kept with an empty
    // value.
    const Param expected[] = {{"x", "1"}, {"y", "&"},      {"z", "=?"}, {"q", "it's"},
                              {"e", ""},  {"plus", "a b"}, {"", "v"},   {"flag", ""}};
    // Stops the test on a wrong count, as the loop below would otherwise ask for items past the
    // end.
    ASSERT_EQ(request.Params().Count(), static_cast<Int64>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(request.Params().Items(static_cast<Int64>(i))->Name(), expected[i].Name);
        EXPECT_EQ(request.Params().Items(static_cast<Int64>(i))->GetAsString(), expected[i].Value);
    }
    // The query holds "y", so finding it as "Y" shows that parameter names are looked up without
    // regard to case.
    EXPECT_EQ(kvFields::ReadAsString(request.Param("Y")), "&");
}

TEST(kvModules, APathHoldingNulIsRefused) {
    std::string path;
    std::string query;
    // The NUL appears only after decoding. A file call that takes a C string would stop at
    // "/files/report.txt", while the rest of the program would still see a name ending in ".html";
    // hence the status 400.
    EXPECT_EQ(RefusedStatus([&] { kvModules::ParseURI("/files/report.txt%00.html?x=1", path, query); }), 400);
    // ParseURI does not decode the query, so an escaped NUL there raises nothing at this step.
    EXPECT_EQ(RefusedStatus([&] { kvModules::ParseURI("/ok.txt?x=%00", path, query); }), 0);
    EXPECT_EQ(path, "/ok.txt");
}

TEST(kvModules, RequestAndStatusLinesSplitAtBlanks) {
    std::string method;
    std::string uri;
    std::string protocol;
    kvModules::ParseHttpHead("GET /it's/\"quoted\" HTTP/1.1", method, uri, protocol);
    EXPECT_EQ(method, "GET");
    EXPECT_EQ(uri, "/it's/\"quoted\"");
    EXPECT_EQ(protocol, "HTTP/1.1");
    // The three strings still hold the parts of the line before, so the empty results show that
    // ParseHttpHead resets the outputs for which it finds no word.
    kvModules::ParseHttpHead("GET", method, uri, protocol);
    EXPECT_EQ(method, "GET");
    EXPECT_EQ(uri, "");
    EXPECT_EQ(protocol, "");
    // Every blank cuts, so two in a row make an empty word; a fourth word is left out.
    kvModules::ParseHttpHead("GET  /x HTTP/1.1", method, uri, protocol);
    EXPECT_EQ(uri, "");
    EXPECT_EQ(protocol, "/x");
    kvModules::ParseHttpHead("GET /x HTTP/1.1 more", method, uri, protocol);
    EXPECT_EQ(uri, "/x");
    EXPECT_EQ(protocol, "HTTP/1.1");

    Integer code = 0;
    std::string version;
    std::string message;
    // This form keeps everything after the code as the message, blanks included: "Not Found", not
    // just "Not".
    kvModules::ParseAnswerHead("HTTP/1.1 404 Not Found", code, version, message);
    EXPECT_EQ(code, 404);
    EXPECT_EQ(version, "HTTP/1.1");
    EXPECT_EQ(message, "Not Found");
    TmodAnswer answer = hrNone;
    kvModules::ParseAnswerHead("HTTP/1.1 302 Found Redirect", answer, "ignored", message);
    EXPECT_EQ(answer, hrRedirect);
    // The overload with a TmodAnswer maps the number to a constant. 418 is a readable number with
    // no constant of its own and ends as hrCustom, whereas text in place of a number gives the
    // code 0 below.
    kvModules::ParseAnswerHead("HTTP/1.1 418 I'm a teapot", answer, "", message);
    EXPECT_EQ(answer, hrCustom);
    kvModules::ParseAnswerHead("HTTP/1.1 abc", code, version, message);
    EXPECT_EQ(code, 0);
}

TEST(kvModules, AnswersOptionsAndURLs) {
    EXPECT_EQ(kvModules::ToString(hrRedirect), "HTTP/1.1 302 Found Redirect");
    // The constants are easily mixed up: hrRedirect is 302, while hrMovedTemporarily is 307, the
    // status that makes a client repeat the request with the same method.
    EXPECT_EQ(kvModules::ToString(hrMovedTemporarily), "HTTP/1.1 307 Temporary Redirect");
    EXPECT_EQ(kvModules::ToString(hrError), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(kvModules::ToString(hrNone), "");
    EXPECT_EQ(kvModules::ToString(hrCustom), "");
    // Number and constant must map onto each other both ways for these. hrNone and hrCustom are
    // left out here and are checked from the number's side below, with 0 and 418.
    for (TmodAnswer answer :
         {hrOK, hrNoContent, hrUnauthorized, hrForbidden, hrError, hrRedirect, hrNotModified, hrMovedTemporarily,
          hrPermanentRedirect, hrMovedPermanently, hrNotFound, hrSwitchingProtocols, hrServiceUnavailable})
        EXPECT_EQ(kvModules::FromNumber(kvModules::ToNumber(answer)), answer);
    EXPECT_EQ(kvModules::FromNumber(0), hrNone);
    EXPECT_EQ(kvModules::FromNumber(418), hrCustom);

    // The two conversions part on ovUndefined: AsBoolean takes it as true, OptionValue as false.
    // Replacing one by the other would change what an unset option means.
    EXPECT_TRUE(kvModules::AsBoolean(ovUndefined));
    EXPECT_FALSE(kvModules::AsBoolean(ovNo));
    EXPECT_FALSE(kvModules::OptionValue(ovUndefined));
    EXPECT_TRUE(kvModules::OptionValue(ovYes));
    EXPECT_EQ(kvModules::OptionValue(false), ovNo);
    EXPECT_EQ(kvModules::AsString(ovUndefined), "Undefined");

    struct Case {
        const char* Protocol;
        const char* Port;
        const char* Path;
        const char* URL;
    };
    // The port is left out when it is empty or the default of its scheme, 443 for https and 80 for
    // http. A path gets its leading slash added, "a/b" becoming "/a/b", and an empty path adds no
    // slash at all.
    const Case cases[] = {
        {"https", "443", "", "https://h"},     {"https", "8443", "", "https://h:8443"},
        {"http", "80", "a/b", "http://h/a/b"}, {"http", "8080", "x", "http://h:8080/x"},
        {"ws", "9000", "", "ws://h"},          {"https", "", "p", "https://h/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.URL);
        // The cast picks the overload. A plain const char* would convert to bool in preference to
        // string_view, and the call would then take the scheme as the flag that is used below.
        EXPECT_EQ(kvModules::ComposeHttpURL(std::string_view(c.Protocol), "h", c.Port, c.Path), c.URL);
    }
    EXPECT_EQ(kvModules::ComposeHttpURL(true, "h", "443", ""), "https://h");
    EXPECT_EQ(kvModules::ComposeHttpURL(false, "h", "81", ""), "http://h:81");

    // The scheme is recognised in capitals too, but the case of the domain is kept. In the next
    // check the colon stands behind the slash and so belongs to the path, not to a port.
    EXPECT_EQ(kvModules::ExtractDomain("HTTPS://Example.com:8443/x"), "Example.com");
    EXPECT_EQ(kvModules::ExtractDomain("http://a.b/c:d"), "a.b");
    EXPECT_EQ(kvModules::ExtractDomain("host.only"), "host.only");
    EXPECT_EQ(kvModules::ExtractDomain(""), "");
}

TEST(kvModules, HttpDatesAreGMTTextsOfLocalTimes) {
    // The zone is fixed before a time is converted, so that the expected text holds on a machine
    // in whatever zone it runs.
    const kvtest::ScopedTimeZone zone(kvtest::kCentralEuropeanZone);
    // 2024-07-15 14:05:09 in Central Europe (summer time) is 12:05:09 GMT.
    const TDateTime local = rtl::EncodeDateTime(2024, 7, 15, 14, 5, 9, 0);
    EXPECT_EQ(kvModules::FormatHTTPDate(local), "Mon, 15 Jul 2024 12:05:09 GMT");
    // The false says that the value is local time, so 14:05:09 at two hours ahead of GMT becomes
    // the epoch second of 12:05:09 GMT.
    const Int64 epoch = rtl::DateTimeToUnix(local, false);
    // LC_ALL=C keeps the names of days and months English, and -u prints GMT. The program ends its
    // output with a line feed, which the check adds to its own side.
    const std::string tool =
        kvtest::RunTool({"env", "LC_ALL=C", "date", "-u", "-d", "@" + std::to_string(epoch), "+%a, %d %b %Y %T GMT"});
    EXPECT_EQ(kvModules::FormatHTTPDate(local) + "\n", tool);
}

// --- reading requests ---------------------------------------------------------------------

TEST(kvModules, ARequestHeaderIsReadAndInterpreted) {
    // The next request follows the body without a gap, so reading a byte too many or too few would
    // show at once. The body is 11 bytes long, just as Content-Length says.
    TExchange exchange("POST /api/items HTTP/1.1\r\n"
                       "Host: shop.example:8080\r\n"
                       "Origin: \"https://app.example\"\r\n"
                       "If-None-Match: \"ABC-12\"\r\n"
                       "Content-Length: 11\r\n"
                       "Content-Type: application/json; charset=\"UTF-8\"\r\n"
                       "Cookie: sid=\"a b\"; theme=dark;  app.user=ali ; flag\r\n"
                       "Accept: application/json\r\n"
                       "Accept-Encoding: deflate, gzip, br\r\n"
                       "Connection: Keep-Alive\r\n"
                       "X-Empty:\r\n"
                       "\r\n"
                       "{\"a\": true}GET /next HTTP/1.1\r\n");
    TwebRequest& request = exchange.Request;
    EXPECT_TRUE(request.Header().States.Contains(resHeaderReceived));
    // "X-Empty:" is one of the ten. The count is what proves that a field without a value is kept,
    // as its value alone is an empty text.
    EXPECT_EQ(request.Header().Count(), 10);
    EXPECT_EQ(request.Header().Values("x-empty"), "");
    EXPECT_EQ(request.Host, "shop.example:8080");
    EXPECT_EQ(request.Domain(), "shop.example");
    EXPECT_EQ(request.Port(), "8080");
    EXPECT_EQ(request.Origin, "https://app.example");
    EXPECT_EQ(request.Stamp, "ABC-12");
    EXPECT_EQ(request.ContentLength, 11);
    EXPECT_EQ(request.ContentType, "application/json");
    EXPECT_EQ(request.Charset, "UTF-8");
    EXPECT_EQ(request.Accept, "application/json");
    EXPECT_TRUE(request.KeepAlive);
    // Accept-Encoding names gzip among others, and that permits a compressed answer; it does not
    // set the other flag, which RequestCompress reads.
    EXPECT_TRUE(kvModules::AllowCompress(request.Mode));
    EXPECT_FALSE(kvModules::RequestCompress(request.Mode));
    // The bare word "flag" counts as the fourth cookie, with an empty value, and is written back
    // as "flag=". Quotes and the blanks around names and values are gone in the text below.
    ASSERT_EQ(request.Cookies().Count(), 4);
    EXPECT_EQ(request.GetCookie("", "sid"), "a b");
    // The first argument is a prefix joined to the name with a dot, so "app" and "user" find
    // "app.user"; an empty prefix looks for the plain name.
    EXPECT_EQ(request.GetCookie("app", "user"), "ali");
    EXPECT_EQ(request.Cookies().GetRequestText(), "sid=a b; theme=dark; app.user=ali; flag=");

    std::string body;
    EXPECT_TRUE(request.ReadString(body));
    EXPECT_EQ(body, "{\"a\": true}");
    // Reading the body must leave the stream right behind its eleventh byte, or this line would
    // not begin with GET.
    std::string next;
    EXPECT_TRUE(kvModules::ReadRequestLine(exchange.Stream, next));
    EXPECT_EQ(next, "GET /next HTTP/1.1");
}

TEST(kvModules, AnIPv6HostKeepsItsBrackets) {
    TExchange exchange("GET / HTTP/1.1\r\nHost: [::1]:8443\r\n\r\n");
    // The port is looked for behind the closing bracket. Cutting at the first colon would split
    // the address itself.
    EXPECT_EQ(exchange.Request.Domain(), "[::1]");
    EXPECT_EQ(exchange.Request.Port(), "8443");
    EXPECT_EQ(exchange.Request.Header().Host(), "[::1]:8443");
    // Without an Origin field the header answers "*". Its Domain is empty here although the
    // request's Domain is "[::1]", so the two cannot stand in for each other.
    EXPECT_EQ(exchange.Request.Header().Origin(), "*");
    EXPECT_EQ(exchange.Request.Header().Domain(), "");
}

TEST(kvModules, KeepAliveFollowsTheVersionTheConnectionFieldAndTheModuleOption) {
    struct Case {
        const char* Protocol;
        const char* Connection; // nullptr: no field
        TmodOptionValue Use;
        bool KeepAlive;
    };
    // In these cases ovYes gives the same result as ovUndefined: it neither overrides a close nor
    // turns HTTP/1.0 into a kept connection. ovNo is the value that changes the outcome. When the
    // field holds both words, close wins.
    const Case cases[] = {
        // HTTP/1.1 keeps the connection unless a side says close.
        {"HTTP/1.1", nullptr, ovUndefined, true},
        {"HTTP/1.1", "Keep-Alive", ovUndefined, true},
        {"HTTP/1.1", "keep-alive, Upgrade", ovUndefined, true},
        {"HTTP/1.1", "Close", ovUndefined, false},
        {"HTTP/1.1", "Upgrade, close", ovUndefined, false},
        {"HTTP/1.1", nullptr, ovYes, true},
        {"HTTP/1.1", "close", ovYes, false},
        // HTTP/1.0 only when it asks for it.
        {"HTTP/1.0", nullptr, ovUndefined, false},
        {"HTTP/1.0", "keep-alive", ovUndefined, true},
        {"HTTP/1.0", "Keep-Alive, close", ovUndefined, false},
        {"HTTP/1.0", nullptr, ovYes, false},
        {"HTTP/1.0", "Keep-Alive", ovYes, true},
        {"", nullptr, ovUndefined, false},
        // The module may forbid it.
        {"HTTP/1.1", "Keep-Alive", ovNo, false},
        {"HTTP/1.1", nullptr, ovNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Protocol) + " " + (c.Connection ? c.Connection : "(none)") + " / " +
                     kvModules::AsString(c.Use));
        // With an empty protocol the line is "GET / ", which parses to an empty version; that is
        // treated as not keeping the connection.
        TMemoryTransport stream(std::string("GET / ") + c.Protocol + "\r\n" +
                                (c.Connection ? std::string("Connection: ") + c.Connection + "\r\n" : "") + "\r\n");
        TwebRequest request(nullptr, &stream);
        // Set before ReadRequest because KeepAlive is worked out while the header is read, and
        // checked right after it.
        request.Use.KeepAlive = c.Use;
        ReadRequest(stream, request);
        EXPECT_EQ(request.KeepAlive, c.KeepAlive);
    }
}

TEST(kvModules, AChunkedBodyAndTheNextRequestOnTheSameStreamBothReadRight) {
    // The chunks of 6 and 5 bytes join to "hello world". The extension behind the semicolon is not
    // part of the size, and the trailer field has to be consumed with the body, or it would be
    // taken for the next request line.
    TMemoryTransport stream("POST /upload HTTP/1.1\r\n"
                            "Host: h\r\n"
                            "Transfer-Encoding: chunked\r\n"
                            "Content-Length: 3\r\n"
                            "\r\n"
                            "6;ext=1\r\nhello \r\n"
                            "5\r\nworld\r\n"
                            "0\r\n"
                            "Trailer-Field: x\r\n"
                            "\r\n"
                            "GET /next?n=2 HTTP/1.1\r\n"
                            "Host: h2\r\n"
                            "\r\n");
    {
        // The request ends with this block, but the proxy it pushed stays on the stream, and the
        // next request has to cope with that.
        TwebRequest request(nullptr, &stream);
        ReadRequest(stream, request);
        EXPECT_EQ(request.ContentLength, 0); // the chunked framing wins over the length
        std::string body;
        EXPECT_TRUE(request.ReadString(body));
        EXPECT_EQ(body, "hello world");
        ASSERT_NE(request.ChunkedProxy(), nullptr);
        // After the last chunk the proxy stays in place but steps aside. Left enabled, it would
        // look for chunk sizes in the next request line and frame the answer written below.
        EXPECT_FALSE(request.ChunkedProxy()->Enabled());

        TwebResponse response(&request);
        response.SetTrigger(true);
        response.RespondText("got it");
    }
    // The answer went out as it is, without chunk framing and without a
    // stray last chunk.
    const TWritten answer(stream.Written());
    EXPECT_EQ(answer.Lines.front(), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.Body, "got it");
    EXPECT_EQ(stream.Written().find("0\r\n\r\n"), std::string::npos);

    // Forgets the first answer, so that the last check of this test covers only what the second
    // request and the closing of the stream might write.
    stream.ClearWrites();
    {
        TwebRequest next(nullptr, &stream);
        ReadRequest(stream, next);
        EXPECT_EQ(next.Method(), "GET");
        EXPECT_EQ(next.Path(), "/next");
        EXPECT_EQ(kvFields::ReadAsString(next.Param("n")), "2");
        EXPECT_EQ(next.Host, "h2");
        // The proxy the first request pushed is used again, not stacked.
        TkvStreamProxy* top = stream.Proxy();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->ClassName(), "TmodChunkReadProxy");
        // Over() is the proxy beneath. The cast gives null when that one is not a chunk proxy,
        // which rules out a second one stacked on the first.
        EXPECT_EQ(dynamic_cast<TmodChunkReadProxy*>(top->Over()), nullptr);
    }
    // Closing the stream writes nothing either.
    stream.Close({cloRead, cloWrite});
    EXPECT_EQ(stream.Written(), "");
}

TEST(kvModules, TwoChunkedRequestsInARowShareOneProxy) {
    // The second request writes "Chunked" with a capital and as the last of two codings, and must
    // still be recognised. Its body comes out as the plain "two" that was sent, so the gzip named
    // beside it does not lead to inflating here.
    TMemoryTransport stream("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\none\r\n0\r\n\r\n"
                            "POST /b HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n3\r\ntwo\r\n0\r\n\r\n"
                            "GET /c HTTP/1.1\r\n\r\n");
    for (const char* expected : {"one", "two"}) {
        TwebRequest request(nullptr, &stream);
        ReadRequest(stream, request);
        std::string body;
        EXPECT_TRUE(request.ReadString(body));
        EXPECT_EQ(body, expected);
    }
    TwebRequest last(nullptr, &stream);
    ReadRequest(stream, last);
    EXPECT_EQ(last.Path(), "/c");
    // After two chunked bodies the stream's initial proxy lies directly under the top one, so the
    // second request reused the proxy it found.
    EXPECT_EQ(stream.Proxy()->Over()->ClassName(), "TkvInitialStreamProxy");
}

TEST(kvModules, RequestsOverTheLimitsAreRefused) {
    const std::string longTarget(9000, 'a');
    struct Case {
        const char* Name;
        std::string Input;
        Integer Status;
    };
    std::string manyFields = "GET / HTTP/1.1\r\n";
    // These 101 fields take only 900 bytes together, far from the size limits, so it is the count
    // alone that is refused.
    for (int i = 0; i < 101; ++i)
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    // Ten lines of 8007 bytes make 80070 bytes. Each line is shorter than the 8005 or fewer bytes
    // of text that pass elsewhere and ten fields are few, so the total size is what is refused.
    std::string bigHeader = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 10; ++i)
        bigHeader += "X-" + std::to_string(i) + ": " + std::string(8000, 'b') + "\r\n";
    const Case cases[] = {
        {"request line", "GET /" + longTarget + " HTTP/1.1\r\n\r\n", 400},
        {"header line", "GET / HTTP/1.1\r\nX-Long: " + std::string(8200, 'c') + "\r\n\r\n", 431},
        {"field count", manyFields + "\r\n", 431},
        {"header size", bigHeader + "\r\n", 431},
        {"within all limits", "GET / HTTP/1.1\r\nX: " + std::string(8000, 'd') + "\r\n\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryTransport stream(c.Input);
        TwebRequest request(nullptr, &stream);
        // A request line that is too long gives 400 and an oversized header 431. The last case
        // expects 0: its line of 8003 bytes passes, while the one of 8208 is refused, so the limit
        // for a line lies between them.
        EXPECT_EQ(RefusedStatus([&] { ReadRequest(stream, request); }), c.Status);
    }

    TMemoryTransport stream;
    // A refusal is a complete answer written straight to the stream. It needs no request or
    // response object, so it also works when the header could not be read.
    kvModules::SendRefusal(stream, 431);
    EXPECT_EQ(stream.Written(),
              "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(kvModules, LinesReadAlikeHoweverTheBytesArrive) {
    // The limit is 10 bytes; lines come in pieces of every size, so that the
    // end of line and the limit fall inside a piece and across two.
    struct Case {
        const char* Name;
        std::string Input;
        std::vector<std::string> Lines; // read one after the other
        bool Refused;                   // the next read is refused
        std::string Rest;               // else what the stream still holds
    };
    const Case cases[] = {
        {"two lines", "GET / H\r\nHost: x\r\nrest", {"GET / H", "Host: x"}, false, "rest"},
        {"exactly the limit", "0123456789\r\nnext", {"0123456789"}, false, "next"},
        {"one over the limit", "ok\r\n01234567890\r\n", {"ok"}, true, ""},
        {"no end within the limit", "0123456789012345", {}, true, ""},
        {"carriage return alone", "ab\rc\r\n\r", {"ab\rc"}, false, "\r"},
        {"empty lines", "\r\n\r\nx", {"", ""}, false, "x"},
        {"last line without its end", "abc", {"abc"}, false, ""},
    };
    for (const Case& c : cases) {
        // A piece of 11 bytes on the case at the limit ends between the carriage return and the
        // line feed; a reader that judged each piece alone would miss the line end or count the
        // carriage return as an eleventh byte.
        for (const Integer piece : {1, 2, 3, 5, 11, TMemoryTransport::kWhole}) {
            SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
            TMemoryTransport stream(c.Input, piece);
            std::string line;
            for (const std::string& expected : c.Lines) {
                // The limit counts the text without its line end, so ten digits followed by CRLF
                // pass. An empty line returns true with "", and a lone carriage return stays part
                // of the text.
                ASSERT_TRUE(kvModules::ReadLimitedLine(stream, line, 10, 400));
                EXPECT_EQ(line, expected);
            }
            // Sixteen bytes without a line end are refused, while "abc" at the end of the input
            // still counts as a line: it is the limit, not the missing end, that raises.
            if (c.Refused) {
                EXPECT_EQ(MessageOf([&] { (void)kvModules::ReadLimitedLine(stream, line, 10, 400); }),
                          "Line is longer than 10 bytes");
                continue;
            }
            // Whatever arrived in the same piece behind the line end must still be readable, so
            // the reader may not swallow bytes beyond its own line.
            std::string rest;
            (void)stream.ReadUTF8String(rest, -1);
            EXPECT_EQ(rest, c.Rest);
        }
    }
}

TEST(kvModules, AnAnswerAndItsBodyLeaveInOneWrite) {
    // Fits into two blocks of 65536 bytes with room for the header, hence the two writes expected
    // for it below.
    const std::string big(70000, 'b'); // more than one block of 64 KiB
    struct Case {
        const char* Name;
        const char* Method;
        const char* AcceptEncoding;
        std::string Body;
        size_t Writes;
        bool BodySent;
    };
    const Case cases[] = {
        {"a small body", "GET", nullptr, "hello, world\n", 1, true},
        {"a compressed body", "GET", "gzip", SampleText(), 1, true},
        {"an answer to HEAD", "HEAD", nullptr, "hello, world\n", 1, false},
        {"a body over one block", "GET", nullptr, big, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExchange exchange(std::string(c.Method) + " / HTTP/1.1\r\nHost: h\r\n" +
                           (c.AcceptEncoding ? std::string("Accept-Encoding: ") + c.AcceptEncoding + "\r\n" : "") +
                           "\r\n");
        exchange.Response.RespondText(c.Body);
        const std::vector<std::string>& writes = exchange.Stream.Writes();
        EXPECT_EQ(writes.size(), c.Writes);
        // Stops here when nothing was written, as the checks below read writes[0].
        ASSERT_FALSE(writes.empty());
        const TWritten answer(exchange.Stream.Written());
        const std::string body = c.AcceptEncoding ? Gunzip(answer.Body) : answer.Body;
        EXPECT_EQ(body, c.BodySent ? c.Body : std::string());
        // The length is that of the bytes on the wire for gzip, and that of the full body for
        // HEAD: 13 is announced for "hello, world\n" although no body follows.
        EXPECT_EQ(answer.Field("Content-Length"),
                  std::to_string(c.AcceptEncoding ? answer.Body.size() : c.Body.size()));
        // The first write carries the header and, but for HEAD, the body's start.
        EXPECT_NE(writes[0].find("\r\n\r\n"), std::string::npos);
        if (c.BodySent) {
            EXPECT_GT(writes[0].size(), writes[0].find("\r\n\r\n") + 4);
        }
    }
}

TEST(kvModules, AnInvalidContentLengthIsRefused) {
    // The whole value must be a plain decimal number. Taking "12abc" as 12 or an empty value as 0
    // would put the end of the body, and so the start of the next request, at a guessed place.
    for (const char* length : {"-5", "12abc", "0x10", ""}) {
        SCOPED_TRACE(length);
        TMemoryTransport stream(std::string("POST / HTTP/1.1\r\nContent-Length: ") + length + "\r\n\r\n");
        TwebRequest request(nullptr, &stream);
        EXPECT_EQ(RefusedStatus([&] { ReadRequest(stream, request); }), 400);
    }
}

// --- writing responses -----------------------------------------------------------------------

TEST(kvModules, AResponseHeaderIsWrittenExactly) {
    TExchange exchange("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    TwebResponse& response = exchange.Response;
    response.SetCookie("sid", "42");
    response.Cookies().SetCookie("Example.COM", "/app", "pref", "", {TkvwCookieOption::HttpOnly}, 60);
    response.RespondText("Hello\n");
    EXPECT_TRUE(response.IsResponded());

    const std::string written = exchange.Stream.Written();
    const TWritten answer(written);
    // The status line, four fields and two cookies. Checked first because the lines below are read
    // by their index.
    ASSERT_EQ(answer.Lines.size(), 7u);
    EXPECT_EQ(answer.Lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.Lines[1], "server: kivolib.server/v1");
    EXPECT_TRUE(answer.Lines[2].starts_with("Date: ") && answer.Lines[2].ends_with(" GMT"));
    EXPECT_EQ(answer.Lines[3], "Content-Length: 6");
    EXPECT_EQ(answer.Lines[4], "Content-Type: text/plain; Charset=utf-8");
    // A cookie set by name and value alone gets a default age of 365 days: 365 * 86400 = 31536000
    // seconds.
    EXPECT_EQ(answer.Lines[5], "Set-Cookie: sid=42; max-age=31536000; SameSite=Lax; Path=/");
    // The empty value makes this a deletion: max-age is 0 although 60 was passed. The domain is
    // written in lower case.
    EXPECT_EQ(answer.Lines[6], "Set-Cookie: pref=; max-age=0; Domain=example.com; SameSite=Lax; HttpOnly; Path=/app");
    EXPECT_EQ(answer.Body, "Hello\n");

    // The date is now, in GMT.
    const TDateTime sent = kvUtils::RFC2822ToDateTime(answer.Field("Date"));
    // A TDateTime counts in days, so the difference is multiplied up to seconds; five of them
    // allow for the time between answer and check.
    EXPECT_LT(std::fabs(sent.Value - rtl::LocalToUTC(rtl::Now()).Value) * rtl::SecsPerDay, 5.0);
    // Nothing else reached the stream: the whole exchange is these bytes.
    EXPECT_TRUE(written.ends_with("\r\n\r\nHello\n"));
}

TEST(kvModules, CookieAttributes) {
    using enum TkvwCookieOption;
    struct Case {
        const char* Value;
        const char* Domain;
        const char* Path;
        Integer Age;
        TkvwCookieOptions Options;
        const char* Text;
    };
    // An empty value forces max-age=0, and an age of -1 leaves the attribute out, which makes a
    // session cookie. A local host name is not written as a domain. SameSite is Strict when asked
    // for, else None for a secure cookie and Lax for the others.
    const Case cases[] = {
        {"", "", "", 100, {}, "c=; max-age=0; SameSite=Lax; Path=/"},
        {"v", "LocalHost", "", -1, {}, "c=v; SameSite=Lax; Path=/"},
        {"v", "Shop.Example", "/a", 0, {}, "c=v; max-age=0; Domain=shop.example; SameSite=Lax; Path=/a"},
        {"v", "", "", 10, {Secured, Stricted}, "c=v; max-age=10; SameSite=Strict; Secure; Path=/"},
        {"v", "", "", -1, {Secured}, "c=v; SameSite=None; Secure; Path=/"},
        {"v", "", "", -1, {HttpOnly, HostOnly}, "c=v; SameSite=Lax; HttpOnly; HostOnly; Path=/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TkvwCookies cookies;
        TkvwCookie* cookie = cookies.SetCookie(c.Domain, c.Path, "c", c.Value, c.Options, c.Age);
        EXPECT_EQ(cookie->GetText(), c.Text);
        // A new cookie counts as changed from the start.
        EXPECT_TRUE(cookie->Changed());
    }

    TkvwCookies cookies;
    TkvwCookie* cookie = cookies.SetCookie("", "", "Token", "abc", {}, 5);
    // Names match without regard to case, so this updates the cookie already there and returns the
    // same pointer. The spelling given first stays, as "Token" in the last check shows.
    EXPECT_EQ(cookies.SetCookie("", "", "TOKEN", "xyz", {}, 5), cookie);
    EXPECT_EQ(cookies.Count(), 1);
    cookie->ResetChanged();
    // The new text is stored, as the last check shows, but a difference in case alone does not
    // mark the cookie as changed.
    cookie->SetValue("XYZ"); // the same text but for case
    cookie->SetPath("");
    EXPECT_FALSE(cookie->Changed());
    cookie->SetAge(6);
    EXPECT_TRUE(cookie->Changed());
    // Deleting keeps the name and value and sets the age to 0, the form in which a client is told
    // to drop the cookie.
    cookie->Delete();
    EXPECT_EQ(cookie->GetText(), "Token=XYZ; max-age=0; SameSite=Lax; Path=/");
}

// A value that would end a cookie's attribute early, and so let its text
// add attributes (or header fields) of its own, is refused and leaves the
// list as it was.
TEST(kvModules, CookieTextsThatWouldEndEarlyAreRefused) {
    struct Case {
        const char* Name;
        const char* Value;
        const char* Domain;
        const char* Path;
        const char* Message;
    };
    const Case cases[] = {
        {"session", "s", "x; Path=/", "",
         "Cannot set cookie \"session\": its domain holds a character that would end it early"},
        {"session", "s", "evil.example, other", "", "its domain"},
        {"session", "s", "a b", "", "its domain"},
        {"session", "s", "x\r\nSet-Cookie: y=1", "", "its domain"},
        {"session", "s", "", "/app; Domain=evil.example", "its path"},
        {"session", "s", "", "/a\tb", "its path"},
        {"session", "s", "", "/a\nb", "its path"},
        {"session", "s; Domain=evil.example", "", "", "its value"},
        {"session", "s\r\nX: 1", "", "", "its value"},
        {"a;b", "s", "", "", "its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Domain) + c.Path + c.Value + c.Name);
        TkvwCookies cookies;
        const std::string message = MessageOf([&] { cookies.SetCookie(c.Domain, c.Path, c.Name, c.Value, {}, 60); });
        // The first case pins the full message; the others look for the part that names the
        // offending piece, so a refusal for the wrong reason fails too.
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        // The texts are checked before a cookie is added, so a refused call leaves no half-filled
        // entry behind.
        EXPECT_EQ(cookies.Count(), 0);
    }
    TkvwCookies cookies;
    TkvwCookie* cookie = cookies.SetCookie("shop.example", "/app", "session", "s", {}, 60);
    // The setters apply the same rule as SetCookie and throw before they change anything; the text
    // below still shows the old domain and path.
    EXPECT_THROW(cookie->SetDomain("x; Path=/"), EmodModuleException);
    EXPECT_THROW(cookie->SetPath("/ x"), EmodModuleException);
    EXPECT_EQ(cookie->GetText(), "session=s; max-age=60; Domain=shop.example; SameSite=Lax; Path=/app");
    // What a value may hold besides: blanks, commas, quotes.
    EXPECT_EQ(cookies.SetCookie("", "", "note", "\"a b,c\"", {}, 60)->Value(), "\"a b,c\"");
}

TEST(kvModules, HeaderStatesGuardWhatWasSent) {
    TExchange exchange("GET / HTTP/1.1\r\n\r\n");
    TwebResponse& response = exchange.Response;
    // No answer was set on this response, so there is no status line to send. The checks that need
    // a header on its way use an exchange of their own.
    EXPECT_EQ(MessageOf([&] { response.SendHeader(true); }), "Head is not set");

    TExchange second("GET / HTTP/1.1\r\n\r\n");
    TwebResponse& written = second.Response;
    written.SetAnswer(hrOK);
    // A list becomes one field joined with ", ", whereas a second AddHeader of the same name adds
    // a line of its own instead of extending the first. Both come before the server field.
    written.AddHeader("X-Many", std::vector<std::string>{"a", "b"});
    written.AddHeader("X-Many", "c");
    // Writing to the stream sends the header first.
    EXPECT_TRUE(written.WriteString("raw body"));
    EXPECT_TRUE(written.IsHeaderSent());
    const TWritten answer(second.Stream.Written());
    EXPECT_EQ(answer.Lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.Lines[1], "X-Many: a, b");
    EXPECT_EQ(answer.Lines[2], "X-Many: c");
    EXPECT_EQ(answer.Lines[3], "server: kivolib.server/v1");
    EXPECT_EQ(answer.Body, "raw body");

    // Once the header has left, the status and the fields are frozen and these calls raise instead
    // of being ignored. The messages differ from call to call, so they are compared in full.
    EXPECT_EQ(MessageOf([&] { written.SendHeader(true); }), "Header is sent");
    EXPECT_EQ(MessageOf([&] { written.PutHeader("X", "1"); }), "Header is sent");
    EXPECT_EQ(MessageOf([&] { written.AddHeader("X", "1"); }), "Header is already sent: HTTP/1.1 200 OK");
    EXPECT_EQ(MessageOf([&] { written.SetAnswer(hrNotFound); }), "Header is already sent");
}

TEST(kvModules, AHeaderValueWithALineBreakIsNeverSent) {
    TExchange exchange("GET /?next=%0D%0ASet-Cookie:%20x=1 HTTP/1.1\r\n\r\n");
    TwebResponse& response = exchange.Response;
    // The escapes were decoded when the query was read, so the parameter holds a real line break
    // by the time it is used as a header value.
    const std::string next = kvFields::ReadAsString(exchange.Request.Param("next"));
    EXPECT_EQ(next, "\r\nSet-Cookie: x=1");
    // The check comes before the first byte is written, so the stream stays empty and another
    // answer could still be sent.
    EXPECT_EQ(MessageOf([&] { response.RespondRedirectTo(next, false); }), "Header field holds a line break: Location");
    EXPECT_EQ(exchange.Stream.Written(), "");
}

TEST(kvModules, RedirectsAndJSONAnswers) {
    TExchange exchange("GET /old?a=1&b=%20 HTTP/1.1\r\nReferer: http://h/from\r\n\r\n");
    // True appends the request's query to the target. It is the raw query, so "%20" goes out
    // escaped as it came in and need not be encoded again.
    exchange.Response.RespondRedirectTo("/new", true);
    const TWritten redirect(exchange.Stream.Written());
    EXPECT_EQ(redirect.Lines[0], "HTTP/1.1 302 Found Redirect");
    EXPECT_EQ(redirect.Field("Location"), "/new?a=1&b=%20");
    EXPECT_FALSE(redirect.Has("Content-Length"));
    EXPECT_TRUE(exchange.Response.IsResponded());

    TExchange back("GET /x HTTP/1.1\r\nReferer: http://h/from\r\n\r\n");
    // The Referer is preferred and goes out unchanged. The path given here is used just when that
    // field is missing, and then the query is appended, giving "/home?q=1" below.
    back.Response.RespondRedirectBack("/home", true);
    EXPECT_EQ(TWritten(back.Stream.Written()).Field("Location"), "http://h/from");
    TExchange fallback("GET /x?q=1 HTTP/1.1\r\n\r\n");
    fallback.Response.RespondRedirectBack("/home", true);
    EXPECT_EQ(TWritten(fallback.Stream.Written()).Field("Location"), "/home?q=1");

    TExchange json("GET / HTTP/1.1\r\n\r\n");
    // The quotes and the line feed in the message are escaped, so the body stays valid JSON. The
    // slash of the redirect is written as "\/", which a JSON reader takes as a plain slash.
    json.Response.RespondJSON("error", "failed", "a \"quoted\"\nline", "/login", hrForbidden);
    const TWritten answer(json.Stream.Written());
    EXPECT_EQ(answer.Lines[0], "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(answer.Field("Content-Type"), "application/json; Charset=utf-8");
    EXPECT_EQ(answer.Body, "{\"type\": \"error\", \"state\": \"failed\", \"message\": \"a \\\"quoted\\\"\\nline\", "
                           "\"redirect\":\"\\/login\"}");
}

TEST(kvModules, GzipOnlyWhenTheClientAcceptsItAndTheModuleAllowsIt) {
    const std::string text = SampleText();
    struct Case {
        const char* AcceptEncoding;
        TmodOptionValue Compressing;
        bool Gzip;
    };
    // Both sides have to agree: ovYes does not force gzip on a client that did not name it, and
    // ovNo withholds it from one that did.
    const Case cases[] = {
        {"gzip, deflate", ovUndefined, true}, {"gzip", ovYes, true},   {"gzip", ovNo, false},
        {"deflate, br", ovUndefined, false},  {nullptr, ovYes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.AcceptEncoding ? c.AcceptEncoding : "(none)") + " / " +
                     kvModules::AsString(c.Compressing));
        TMemoryTransport stream(std::string("GET / HTTP/1.1\r\n") +
                                (c.AcceptEncoding ? std::string("Accept-Encoding: ") + c.AcceptEncoding + "\r\n" : "") +
                                "\r\n");
        TwebRequest request(nullptr, &stream);
        request.Use.Compressing = c.Compressing;
        ReadRequest(stream, request);
        TwebResponse response(&request);
        response.SetTrigger(true);
        response.RespondText(text);

        const TWritten answer(stream.Written());
        // Content-Length must count the bytes that were sent, compressed or not, since a client
        // finds the end of the body by it.
        EXPECT_EQ(answer.Field("Content-Length"), std::to_string(answer.Body.size()));
        if (c.Gzip) {
            EXPECT_EQ(answer.Field("Content-Encoding"), "gzip");
            EXPECT_LT(answer.Body.size(), text.size() / 4);
            EXPECT_EQ(Gunzip(answer.Body), text);
        } else {
            EXPECT_FALSE(answer.Has("Content-Encoding"));
            EXPECT_EQ(answer.Body, text);
        }
    }
}

TEST(kvModules, FilesCarryEntityTagsAnd304Answers) {
    kvtest::TempDir dir;
    const std::string text = SampleText();
    // The page and the photo hold the same text, so whether one is compressed depends on the kind
    // of file and not on how well its content packs.
    const std::string page = WriteTempFile(dir, "page.html", text);
    const std::string photo = WriteTempFile(dir, "photo.png", text);
    const std::string data = WriteTempFile(dir, "data.unknownext", "12345");

    // The tag computed independently: the file date's double in memory
    // order, as hex, then the size.
    struct stat status {};
    ASSERT_EQ(::stat(page.c_str(), &status), 0);
    // Whole milliseconds are used and the rest is cut off: 10 s and 250999999 ns become 10250 ms.
    // The tag is built from the exact bits of the double, so another rounding would give another
    // tag.
    const double fileDate =
        rtl::UnixMsToDateTime(status.st_mtim.tv_sec * 1000LL + status.st_mtim.tv_nsec / 1000000, false).Value;
    uint8_t bytes[8];
    std::memcpy(bytes, &fileDate, 8);
    std::string expectedTag;
    for (uint8_t b : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        // High half first: the byte 0x4A gives "4" and then "A". Eight bytes make 16 digits,
        // followed by "-121890" for the size of this text.
        expectedTag += digits[b >> 4];
        expectedTag += digits[b & 15];
    }
    expectedTag += "-" + std::to_string(text.size());

    TExchange first("GET /page.html HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_TRUE(first.Response.SendFile(page));
    const TWritten sent(first.Stream.Written());
    EXPECT_EQ(sent.Lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(sent.Field("ETag"), "\"" + expectedTag + "\"");
    EXPECT_EQ(sent.Field("Content-Type"), "text/html; Charset=utf-8");
    EXPECT_EQ(sent.Field("Cache-Control"), "public, no-cache");
    // Both sides pass through the HTTP date text, which has whole seconds; comparing with the file
    // date itself would fail on its milliseconds.
    EXPECT_EQ(kvUtils::RFC2822ToDateTime(sent.Field("Last-Modified")),
              kvUtils::RFC2822ToDateTime(kvModules::FormatHTTPDate(fileDate)));
    EXPECT_FALSE(sent.Has("Content-Disposition"));
    EXPECT_EQ(sent.Field("Content-Encoding"), "gzip");
    EXPECT_EQ(Gunzip(sent.Body), text);

    // Sends back the tag as it was received, quotes included, the way a browser does when it asks
    // again.
    const std::string conditional = "GET /page.html HTTP/1.1\r\nIf-None-Match: " + sent.Field("ETag") + "\r\n\r\n";
    TExchange again(conditional);
    // False means that no file was sent. SendFile only sets the answer in this case, so the caller
    // still has to send the header, as the test does below.
    EXPECT_FALSE(again.Response.SendFile(page));
    EXPECT_EQ(again.Response.Answer(), hrNotModified);
    again.Response.SendHeader(true);
    const TWritten notModified(again.Stream.Written());
    EXPECT_EQ(notModified.Lines[0], "HTTP/1.1 304 Not Modified");
    EXPECT_EQ(notModified.Body, "");

    // A global switch that makes SendFile ignore a matching tag and send the file again with 200.
    // It is put back before the checks, as later tests in the same process would see it too.
    kvUtils::DeveloperMode = true;
    TExchange developer(conditional);
    const bool resent = developer.Response.SendFile(page);
    kvUtils::DeveloperMode = false;
    EXPECT_TRUE(resent);
    EXPECT_EQ(TWritten(developer.Stream.Written()).Lines[0], "HTTP/1.1 200 OK");

    // A compressed format is never compressed again; a binary one is an attachment.
    TExchange png("GET / HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n");
    EXPECT_TRUE(png.Response.SendFile(photo, "", {fdInline}));
    const TWritten pngSent(png.Stream.Written());
    EXPECT_FALSE(pngSent.Has("Content-Encoding"));
    EXPECT_EQ(pngSent.Field("Content-Disposition"), "inline; filename=\"photo.png\"");
    EXPECT_EQ(pngSent.Body, text);

    TExchange binary("GET / HTTP/1.1\r\n\r\n");
    // Also global. It turns the "public, no-cache" seen above into a cache time of 3600 seconds,
    // during which a client need not ask again.
    kvModules::ClientCacheMode = true;
    EXPECT_TRUE(binary.Response.SendFile(data, "my \"data\".dat"));
    kvModules::ClientCacheMode = false;
    const TWritten binarySent(binary.Stream.Written());
    // The name offered to the client is the one passed in, not the one on disk, and the quotes
    // inside it are escaped so that they do not end the parameter.
    EXPECT_EQ(binarySent.Field("Content-Disposition"), "attachment; filename=\"my \\\"data\\\".dat\"");
    EXPECT_EQ(binarySent.Field("Content-Type"), "application/octet-stream; Charset=utf-8");
    EXPECT_EQ(binarySent.Field("Cache-Control"), "public, max-age=3600, must-revalidate");
    EXPECT_EQ(binarySent.Body, "12345");
}

TEST(kvModules, MissingFilesAndNamesWithNulOrMasksAreNotFound) {
    kvtest::TempDir dir;
    const std::string secret = WriteTempFile(dir, "secret.txt", "secret");
    // The NUL is added as a std::string of one character; a literal starting with NUL would count
    // as empty. "secr*" would match the existing file if masks were expanded, and the last name is
    // the directory itself.
    for (const std::string& name :
         {dir.File("missing.txt"), secret + std::string(1, '\0') + ".html", dir.File("secr*"), dir.Path().string()}) {
        SCOPED_TRACE(name);
        TExchange exchange("GET / HTTP/1.1\r\n\r\n");
        EXPECT_FALSE(exchange.Response.SendFile(name));
        EXPECT_EQ(exchange.Response.Answer(), hrNotFound);
        // Nothing has been written yet, so the caller can still choose what to send along with the
        // 404.
        EXPECT_EQ(exchange.Stream.Written(), "");
    }
}

TEST(kvModules, ResourcesAreSentByNameWithoutExtension) {
    // The registry belongs to the process, so this name stays registered after the test.
    kvModules::RegisterResource("favicon", "ICONDATA");
    TExchange exchange("GET / HTTP/1.1\r\n\r\n");
    exchange.Response.SetAnswer(hrOK);
    // The lookup drops the extension and ignores case, so "FavIcon.ico" finds "favicon". The
    // extension is not lost, though: the content type image/x-icon follows from it.
    EXPECT_TRUE(exchange.Response.SendResource("FavIcon.ico"));
    const TWritten sent(exchange.Stream.Written());
    EXPECT_EQ(sent.Field("Content-Type"), "image/x-icon; Charset=utf-8");
    EXPECT_EQ(sent.Body, "ICONDATA");

    TExchange missing("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(MessageOf([&] { missing.Response.SendResource("nothing.png"); }), "Resource nothing not found");
}

// --- the client side --------------------------------------------------------------------------

TEST(kvModules, AClientRequestHeaderIsWrittenExactly) {
    TMemoryTransport stream;
    TwebRequest request(nullptr, &stream);
    request.Host = "api.example";
    request.Accept = "application/json";
    // With ovYes the client asks for a kept connection in so many words, which yields the
    // Connection field below.
    request.Use.KeepAlive = ovYes;
    request.ContentLength = 4;
    request.Cookies().Add("sid", "42");
    request.Cookies().Add("theme", "dark");
    // The head and the fields above must be complete before the first write, because that write
    // sends the header. The length of 4 is that of "body", set by hand as the size is not known by
    // then.
    request.SetHead("POST /v1/items HTTP/1.1");
    request.SetTrigger(true);
    request.Stream()->WriteUTF8String("body");

    // The fields leave in a fixed order, not in the order of assignment: Content-Length was set
    // after Accept but is written before it.
    EXPECT_EQ(stream.Written(), "POST /v1/items HTTP/1.1\r\n"
                                "Host: api.example\r\n"
                                "Content-Length: 4\r\n"
                                "Accept: application/json\r\n"
                                "Connection: Keep-Alive\r\n"
                                "Accept-Encoding: gzip\r\n"
                                "User-Agent: kivoWebModule/1.1\r\n"
                                "Cookie: sid=42; theme=dark\r\n"
                                "\r\n"
                                "body");
}

TEST(kvModules, AClientReadsChunkedAndGzipBodies) {
    const std::string text = SampleText();
    const std::string compressed = Gzip(text);
    ASSERT_FALSE(compressed.empty());

    // A gzip body of known length, then a chunked plain one on the same stream.
    std::string chunked;
    // Cuts the text into 31 chunks: thirty of 4000 bytes, marked FA0 in hex, and a last one of
    // 1890 bytes, marked 762. The closing chunk of size 0 is added where the stream is put
    // together.
    for (size_t i = 0; i < text.size(); i += 4000)
        chunked += rtl::IntToHex(static_cast<Integer>(std::min<size_t>(4000, text.size() - i)), 1) + "\r\n" +
                   text.substr(i, 4000) + "\r\n";
    TMemoryTransport stream("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(compressed.size()) +
                            "\r\nContent-Encoding: gzip\r\nETag: \"T-1\"\r\nConnection: Keep-Alive\r\n"
                            "Content-Type: text/plain; charset=utf-8\r\n"
                            "Content-Disposition: attachment; filename=\"report.txt\"\r\n\r\n" +
                            compressed + "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked +
                            "0\r\n\r\n");
    // One request serves both responses, as on a kept connection; the chunk proxy is reached
    // through it and not through a response.
    TwebRequest request(nullptr, &stream);
    {
        TwebResponse response(&request);
        response.ReceiveHeader(true);
        EXPECT_EQ(response.StatusCode(), 200);
        EXPECT_EQ(response.StatusResult(), "OK");
        EXPECT_EQ(response.StatusVersion(), "HTTP/1.1");
        EXPECT_EQ(response.Stamp, "T-1");
        EXPECT_EQ(response.Charset, "utf-8");
        EXPECT_EQ(response.ContentType, "text/plain");
        EXPECT_EQ(response.DispositionFile, "report.txt");
        EXPECT_TRUE(response.KeepAlive);
        TStringStream body;
        // The result counts the inflated bytes, not the Content-Length. Reading must still stop at
        // the end of the compressed ones, since the next status line follows directly.
        EXPECT_EQ(response.ReceiveStream(body), static_cast<Int64>(text.size()));
        EXPECT_EQ(body.DataString(), text);
    }
    {
        TwebResponse response(&request);
        response.ReceiveHeader(true);
        EXPECT_EQ(response.StatusCode(), 404);
        // The response splits its status line at blanks like a request line, so just the first
        // word of "Not Found" remains. ParseAnswerHead keeps the whole phrase.
        EXPECT_EQ(response.StatusResult(), "Not");
        TStringStream body;
        EXPECT_EQ(response.ReceiveStream(body), static_cast<Int64>(text.size()));
        EXPECT_EQ(body.DataString(), text);
    }
    // The chunked proxy ended with its body and wrote nothing.
    EXPECT_FALSE(request.ChunkedProxy()->Enabled());
    EXPECT_EQ(stream.Written(), "");
    // A response that has received nothing reports 0, which is not a valid HTTP status and so can
    // be told from an answer.
    TwebResponse empty(&request);
    EXPECT_EQ(empty.StatusCode(), 0);
}

// --- over a socket, with curl -----------------------------------------------------------------

TEST(kvModules, CurlTalksToTheMessageLayer) {
    const std::string text = SampleText();
    // The handler refers to text, which is declared before the server and therefore outlives it.
    kvtest::THttpTestServer server([&](TwebRequest& Request, TwebResponse& Response) {
        if (Request.Path() == "/echo") {
            std::string body;
            // The body is read before the answer is written, so the connection stands at the next
            // request when the handler returns.
            Request.ReadString(body);
            Response.SetCookie("seen", "yes");
            Response.RespondText(Request.Method() + " " + Request.Path() +
                                 " q=" + kvFields::ReadAsString(Request.Param("q")) + " body=" + body);
        } else {
            Response.RespondText(text);
        }
    });

    kvtest::TempDir dir;
    const std::string posted = WriteTempFile(dir, "posted.txt", "chunked data from curl");
    const std::string headers = dir.File("headers.txt");
    // The header makes curl send the file in chunks, and --data-binary keeps its bytes unchanged.
    // The query arrives as "a&b=c", so over a socket too it is cut before it is decoded. -D stores
    // the answer's header for the checks below.
    EXPECT_EQ(kvtest::Curl({"-D", headers, "-H", "Transfer-Encoding: chunked", "--data-binary", "@" + posted,
                            server.URL("/echo?q=a%26b%3Dc")}),
              "POST /echo q=a&b=c body=chunked data from curl");
    std::ifstream headerFile(headers);
    std::stringstream headerText;
    headerText << headerFile.rdbuf();
    const TWritten answer(headerText.str());
    EXPECT_EQ(answer.Lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.Field("server"), "kivolib.server/v1");
    EXPECT_EQ(answer.Field("Set-Cookie"), "seen=yes; max-age=31536000; SameSite=Lax; Path=/");

    // curl inflates the gzip answer it asked for.
    EXPECT_EQ(kvtest::Curl({"--compressed", server.URL("/text")}), text);
    // size_download counts the bytes received before curl inflates them, so a value under a
    // quarter of the text shows that the answer did travel compressed.
    const std::string downloaded =
        kvtest::Curl({"-o", "/dev/null", "-w", "%{size_download}", "--compressed", server.URL("/text")});
    // The "0" in front does not change a number and lets stoul read an empty output as 0 instead
    // of raising.
    EXPECT_LT(std::stoul("0" + downloaded), text.size() / 4);

    // Over the limits: the status and a closed connection.
    EXPECT_EQ(kvtest::Curl({"-o", "/dev/null", "-w", "%{http_code}", "-H", "X-Big: " + std::string(9000, 'x'),
                            server.URL("/text")}),
              "431");
    // A target of 9000 characters breaks the limit of the request line and gives 400, whereas the
    // field of 9000 above gives 431, the same split as in the tests in memory.
    EXPECT_EQ(kvtest::Curl({"-o", "/dev/null", "-w", "%{http_code}", server.URL("/" + std::string(9000, 'y'))}), "400");
}
