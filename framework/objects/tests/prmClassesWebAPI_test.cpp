#include "framework/objects/prmClasses.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/net/kvHttpClient.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>

using prmwebtest::TWebPeer;

TEST(prmClassesWebAPI, BasicAuthenticationIsBase64OfUtf8UserColonPassword) {
    struct TCase {
        const char *User, *Password, *Expected;
    } cases[] = {
        {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}, // RFC 7617's example
        {"user", "", "Basic dXNlcjo="},                                   // the ":" stays
        {"test", "123\xC2\xA3", "Basic dGVzdDoxMjPCow=="},                // RFC 7617, UTF-8
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        EXPECT_EQ(prmClasses::BasicAuthentication(c.User, c.Password), c.Expected);
    }
    TprmWebAPI api;
    api.SetUserName("Aladdin");
    api.SetPassword("open sesame");
    EXPECT_EQ(api.BasicAuth(), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(prmClassesWebAPI, WebHeadersHold256PairsAndRefuseMore) {
    TprmWebHeaders headers;
    headers.AddHeader("A", "1");
    headers.Clear();
    headers.AddHeader("B", "2");
    headers.AddHeader("C", "3");
    EXPECT_EQ(headers.NetHeaders(), (TNetHeaders{{"B", "2"}, {"C", "3"}}));
    headers.Clear();
    for (int i = 0; i < TprmWebHeaders::Capacity; ++i) headers.AddHeader("H" + std::to_string(i), "v");
    EXPECT_THROW(headers.AddHeader("one-too-many", "v"), EprmException);
    EXPECT_EQ(headers.Count, 256);
}

TEST(prmClassesWebAPI, HeaderNamesAndValuesWithLineBreaksAreRefused) {
    const char* values[] = {"a\r\nX-Injected: 1", "a\nb", "a\rb"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        TprmWebHeaders headers;
        EXPECT_THROW(headers.AddHeader("X-Test", value), EprmException);
        EXPECT_THROW(headers.AddHeader(value, "v"), EprmException);
        EXPECT_EQ(headers.Count, 0);
    }
}

TEST(prmClassesWebAPI, KeyedHeadersIgnoreCase) {
    THttpHeaders headers;
    headers.SetData("Content-Type", "text/plain");
    headers.SetData("content-type", "application/json");
    EXPECT_EQ(headers.FItems.size(), 1u);
    EXPECT_EQ(headers.GetData("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(headers.IndexOf("Accept"), -1);
    EXPECT_EQ(headers.GetData("Accept"), "");
    EXPECT_EQ(prmClasses::ToString({{"a", "1"}, {"b", "2"}}), "a=1\rb=2\r");
}

class prmClassesWebAPIPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
        Peer = std::make_unique<TWebPeer>("tests/prmWebPeer.py");
        ASSERT_TRUE(Peer->Started());
    }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Peer->Port() + Path; }
    std::unique_ptr<TWebPeer> Peer;
};

TEST_F(prmClassesWebAPIPeer, GetJsonWithDataPostsAFormAndNeverAGet) {
    TprmWebAPI api;
    TprmWebHeaders headers;
    headers.AddHeader("Authorization", api.BasicAuth());
    auto answer = api.GetJson(URL("/api/json"), headers, {{"text", "hello\r\nadmin=1"}, {"to", "a&b"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(TDON_Value::Values(answer.get(), "ok")->ToString(), "yes");
    auto request = Peer->NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Content-Type"), "application/x-www-form-urlencoded");
    // The line break stays inside the value: no field "admin" appears.
    EXPECT_EQ(request->FindItem("body")->ToString(), "text=hello%0D%0Aadmin%3D1&to=a%26b");
    EXPECT_EQ(TWebPeer::Header(request.get(), "Authorization"), "Basic Og==");
}

TEST_F(prmClassesWebAPIPeer, GetJsonWithoutDataGetsAndJudgesTheBody) {
    TprmWebAPI api;
    EXPECT_TRUE(api.GetJson(URL("/api/json")));
    EXPECT_EQ(Peer->NextRequest()->FindItem("method")->ToString(), "GET");
    EXPECT_FALSE(api.GetJson(URL("/api/text")));
    EXPECT_FALSE(api.GetJson(URL("/api/empty400")));
    EXPECT_THROW(api.GetJson(URL("/api/array")), EInvalidCast);
}

TEST_F(prmClassesWebAPIPeer, ClientHelperGetsAndPostsText) {
    auto client = rtl::New<TkvHttpClient>();
    EXPECT_EQ(THTTPClientHelper::GetData(*client, URL("/h/text")), "plain");
    EXPECT_EQ(Peer->NextRequest()->FindItem("method")->ToString(), "GET");
    // An error status comes whatever the body is.
    EXPECT_EQ(THTTPClientHelper::GetData(*client, URL("/h/empty400")), "");
    Peer->NextRequest();

    struct TCase {
        const char* Path;
        const char* Result;
    } cases[] = {
        {"/h/json", R"({"ok": "yes"})"},
        {"/h/empty400", "Bad Request\r"}, // the status text, CR, the empty body
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(THTTPClientHelper::PostData(*client, URL(c.Path), {{"X-Tag", "t1"}}, "d\xd8\xb4"), c.Result);
        auto request = Peer->NextRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->FindItem("method")->ToString(), "POST");
        EXPECT_EQ(request->FindItem("body")->ToString(), "d\xd8\xb4");
        EXPECT_EQ(TWebPeer::Header(request.get(), "X-Tag"), "t1");
    }
}

TEST_F(prmClassesWebAPIPeer, ClientHelperPostsFormLinesAndHandsTheAnswerOver) {
    auto client = rtl::New<TkvHttpClient>();
    TStringList lines;
    lines.Add("name=a b");
    lines.Add("note=x&admin=1");
    EXPECT_EQ(THTTPClientHelper::PostData1(*client, URL("/h/form"), lines), R"({"path": "/h/form"})");
    auto request = Peer->NextRequest();
    EXPECT_EQ(TWebPeer::Header(request.get(), "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request->FindItem("body")->ToString(), "name=a%20b&note=x%26admin%3D1");

    Integer status = 0;
    std::string body;
    THTTPClientHelper::PostData(*client, URL("/h/json"), "{}", [&](TwebResponse& Response, TMemoryStream& Stream) {
        status = Response.StatusCode();
        EXPECT_EQ(Stream.Position(), 0);
        body.assign(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
    });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, R"({"ok": "yes"})");
    // A header value with a line break never reaches the wire.
    EXPECT_THROW(THTTPClientHelper::PostData(*client, URL("/h/json"), {{"X-Tag", "a\r\nX-Admin: 1"}}, "{}"),
                 EprmException);
}

TEST(prmClassesWebAPI, ClientHelperWithoutPeerRaises) {
    auto client = rtl::New<TkvHttpClient>();
    EXPECT_ANY_THROW(THTTPClientHelper::GetData(*client, "http://127.0.0.1:1/x"));
}
