// The log-in schema, the log-in-required card and the language drop-down on
// a loopback module server, asked by curl.

#include "base/web/kvBootstraps.h"

#include "base/net/tests/kvHttpTesting.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

namespace {

// Signs in "ann" with the password "secret" (from the posted JSON, else the
// query) as session "s-ann".
class TLoginPage : public TkvwAuthSchema {
    KVW_SCHEMA_CLASS(TLoginPage, "TLoginPage", TkvwAuthSchema)
public:
    using TkvwAuthSchema::TkvwAuthSchema;

protected:
    // Success is set on both paths, and then either SessionID or ErrorMsg is filled, not both. The
    // user name is not looked at: a post with another name and the password "secret" also signs in
    // as "s-ann".
    void DoLogin(TkvwContext& Ctx, bool& Success, std::string& ErrorMsg, std::string& SessionID) override {
        std::string password;
        // A "password" item in the posted data wins, and the query is asked only if there is none.
        // A wrong password in the body is therefore not mended by a right one in the query. With
        // neither present the password stays empty and the log-in fails.
        if (const TDON_Value* member = Ctx.Data ? Ctx.Data->FindItem("password") : nullptr)
            password = member->GetAsString();
        else if (const TkvField* param = Ctx.GetRequest()->Param("password"))
            password = param->GetAsString();
        // The error text holds a quoted word and ends in a backslash, both characters that a JSON
        // string must escape. The 401 test compares the answer with "\"" and "\\" in their escaped
        // form.
        Success = password == "secret";
        if (Success)
            SessionID = "s-ann";
        else
            ErrorMsg = "Wrong \"user\" or password\\";
    }
};

// Adds the card at each compose without asking whether anybody is signed in, so a plain request is
// enough to see it.
class TGuardPage : public THTMLSchema {
    KVW_SCHEMA_CLASS(TGuardPage, "TGuardPage", THTMLSchema)
public:
    using THTMLSchema::THTMLSchema;

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTMLSchema::DoCompose(Ctx);
        // The address given here becomes the start of the card's link, and the guarded page's own
        // address follows it as "?redirect=...".
        BuildLoginRequired(Ctx, "/app/login/");
    }
};

class TLangPage : public THTML {
    KVW_SCHEMA_CLASS(TLangPage, "TLangPage", THTML)
public:
    using THTML::THTML;
    void Created() override {
        THTML::Created();
        // The route is the last part of the address that sets the language: in "/app/lang/lang"
        // the first "lang" is the name the schema is registered under and the second is this
        // route.
        TkvwElement::New<TLangDropdown>(Document()->Body()->Main(), TkvwElementKinds{})->SetRoute("lang");
    }
};

class kvWebElementsAuth : public ::testing::Test {
protected:
    // The domain, the schemas and the renderer are all in place before Start, so the first request
    // already finds them.
    void SetUp() override {
        Server = rtl::New<TmodWebServer>();
        Server->SetBind("127.0.0.1");
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The number
        // is known only once the server listens, which is why URL() asks UsedPort().
        Server->SetPort("0");
        Module = Server->Add<TkvwWebModule>("web", "app");
        // ConfiguredDomain() is virtual and is called from SetUp, not from a constructor, so a
        // derived fixture's override takes effect.
        Module->Domain = ConfiguredDomain();
        TkvwWeb& web = Module->Web();
        web.RegisterSchema<TLoginPage>("login", true);
        web.RegisterSchema<TGuardPage>("guard");
        web.RegisterSchema<TLangPage>("lang");
        // The renderer list outlives the server and is shared by the tests of one process. The
        // choice is made anew for each test, and TearDown takes the started mark off again.
        kvWebElements::Renderers().Switch("Bootstrap");
        Server->Start(true);
    }
    void TearDown() override {
        // The server is stopped before it is released. Module is not reset, so it must not be used
        // after this point.
        Server->Stop();
        Server.reset();
        kvWebElements::Renderers().SetStarted(false);
    }
    // The module's Domain.
    virtual std::string ConfiguredDomain() const { return "127.0.0.1"; }
    // Path has to start with a slash, since it is put right behind the port.
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + Path; }
    // Header and body of a request.
    std::string Ask(const std::string& Path, std::vector<std::string> Extra = {}) {
        // "-D -" makes curl write the header fields to standard output ahead of the body. Body()
        // and LinesStarting() rely on this layout: header, empty line, body.
        std::vector<std::string> args{"-D", "-"};
        args.insert(args.end(), Extra.begin(), Extra.end());
        args.push_back(URL(Path));
        return kvtest::Curl(args);
    }
    std::string PostJSON(const std::string& Path, const std::string& Json) {
        // --data-binary turns the request into a POST and sends the text byte for byte. The header
        // replaces the form type that curl would name by default.
        return Ask(Path, {"-H", "Content-Type: application/json", "--data-binary", Json});
    }
    static std::string Body(const std::string& Answer) {
        // The first empty line ends the header. In "HTTP/1.1 200 OK\r\n\r\nhi" it is found at 15,
        // and the body starts 4 characters on, at 19. An answer without an empty line gives an
        // empty body, not the whole text.
        const size_t end = Answer.find("\r\n\r\n");
        return end == std::string::npos ? "" : Answer.substr(end + 4);
    }
    static bool IsJSON(const std::string& Text) {
        // Python ends with a non-zero status when json.loads raises, so the status decides and the
        // output is dropped. The text goes in as an argument of its own and not inside the script,
        // so its quotes and backslashes need no escaping there.
        int status = 0;
        (void)kvtest::RunTool({"/usr/bin/python3", "-c", "import json,sys; json.loads(sys.argv[1])", Text}, status);
        return status == 0;
    }

    std::unique_ptr<TmodWebServer> Server;
    // Set by SetUp from Server->Add and not released here; it is for use only while Server lives.
    TkvwWebModule* Module = nullptr;
};

// A module without a Domain of its own: cookies are host-only and addresses
// relative, whatever the client's Host says.
class kvWebElementsAuthHostOnly : public kvWebElementsAuth {
protected:
    std::string ConfiguredDomain() const override { return ""; }
};

// The header lines of an answer that start with Prefix.
std::vector<std::string> LinesStarting(const std::string& Answer, const std::string& Prefix) {
    std::vector<std::string> lines;
    // Without an empty line find gives npos, and substr then takes the whole answer as the header.
    const std::string head = Answer.substr(0, Answer.find("\r\n\r\n"));
    for (size_t start = 0; start < head.size();) {
        size_t end = head.find("\r\n", start);
        // The cut above took the last line's CR LF away, so that line runs to the end. With "A:
        // 1\r\nB: 2" the first line ends at 4 and the second starts at 6, finds no CR LF and ends
        // at 10; start becomes 12 and the loop stops.
        if (end == std::string::npos) end = head.size();
        if (head.compare(start, Prefix.size(), Prefix) == 0) lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST_F(kvWebElementsAuth, AJsonLogInAnswersSuccessAndKeepsOnlyPathsOfThisSite) {
    // The JSON writer escapes "/" as "\/".
    const std::string fallback = "\"redirect\": \"http:\\/\\/127.0.0.1:" + Server->UsedPort() + "\\/app\\/login\" }";
    // Redirect is JSON source, quotes included, and is pasted into the posted body as it stands.
    struct Case {
        const char* Redirect;
        std::string Expected;
    };
    // The JSON parser turns "/a\\b" into a path with one backslash and "\r\n" into a real line
    // break; both fall back to the log-in page. So does "//host", which a browser reads as another
    // site although it starts with a slash. Blanks around a good path are trimmed.
    const Case cases[] = {
        {R"("/x")", R"("redirect": "\/x" })"},
        {R"("  /y?z=1  ")", R"("redirect": "\/y?z=1" })"},
        {R"("//evil.example/x")", fallback},
        {R"("/a\\b")", fallback},
        {R"("/a\r\nSet-Cookie: x=1")", fallback},
        {R"("http://evil.example/")", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Redirect);
        const std::string answer =
            PostJSON("/app/login/", std::string(R"({"username": "ann", "password": "secret", "redirect": )") +
                                        c.Redirect + "}");
        EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
        const std::string body = Body(answer);
        // rfind with position 0 can match only at the start, so this is a starts-with check.
        EXPECT_EQ(body.rfind(R"({"type": "success", "state": "200", "message": "Login successed.", )", 0), 0u) << body;
        // The expected text runs to the closing quote and brace, so a redirect with anything left
        // behind the path does not match.
        EXPECT_NE(body.find(c.Expected), std::string::npos) << body;
        EXPECT_TRUE(IsJSON(body)) << body;
        EXPECT_NE(answer.find("session=s-ann"), std::string::npos) << answer;
    }
}

TEST_F(kvWebElementsAuth, AFailedLogInIsA401WithValidJson) {
    const std::string answer = PostJSON("/app/login/", R"({"username": "ann", "password": "guess"})");
    EXPECT_NE(answer.find("HTTP/1.1 401"), std::string::npos) << answer;
    const std::string body = Body(answer);
    // The whole body is compared. Its "state" is 301 while the HTTP status is 401, so the two
    // numbers are not interchangeable, and a failed log-in carries no "redirect".
    EXPECT_EQ(body, R"({"type": "error", "state": "301", "message": "Wrong \"user\" or password\\" })");
    EXPECT_TRUE(IsJSON(body)) << body;
    EXPECT_EQ(answer.find("session="), std::string::npos);
}

TEST_F(kvWebElementsAuth, APlainPostRedirectsAndLogOutClearsTheSession) {
    // The POST has no body, so DoLogin finds the password in the query.
    const std::string in = Ask("/app/login/?password=secret&redirect=%2Fapp%2Flang%2F", {"-X", "POST"});
    EXPECT_NE(in.find("Location: /app/lang/"), std::string::npos) << in;
    EXPECT_NE(in.find("session=s-ann"), std::string::npos) << in;
    const std::string out = Ask("/app/login/logout", {"-H", "Cookie: session=s-ann"});
    // This module has a Domain, so the log-out address is a full one, while the redirect asked for
    // above stays a path.
    EXPECT_NE(out.find("Location: http://127.0.0.1:" + Server->UsedPort() + "/app/login"), std::string::npos) << out;
    // An empty value together with max-age=0 makes the browser drop the cookie.
    EXPECT_NE(out.find("session=;"), std::string::npos) << out;
    EXPECT_NE(out.find("max-age=0"), std::string::npos) << out;
}

// A form posted url-encoded (a browser's default when the form names no
// enctype) signs in from its body; the query holds nothing.
TEST_F(kvWebElementsAuth, AnURLEncodedFormPostSignsInFromItsBody) {
    // A null Location means that the redirect is not compared. The rows cover the order of the
    // fields, an escaped "&" that stays inside the password ("gu%26ess" is "gu&ess"), and a
    // repeated field, where the first value counts.
    struct TCase {
        const char* Body;
        const char* Status;
        const char* Location;
    } cases[] = {
        {"username=ann&password=secret&redirect=%2Fapp%2Flang%2F", "HTTP/1.1 302", "Location: /app/lang/"},
        {"username=ann&redirect=/app/lang/&password=secret", "HTTP/1.1 302", "Location: /app/lang/"},
        {"username=ann&password=gu%26ess", "HTTP/1.1 401", nullptr},
        {"username=ann&password=secret&password=guess", "HTTP/1.1 302", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        // The charset behind the type is part of the case: the form has to be recognised with a
        // parameter following its media type.
        const std::string in = Ask("/app/login/", {"-H", "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
                                                   "--data-binary", c.Body});
        EXPECT_NE(in.find(c.Status), std::string::npos) << in;
        if (c.Location) {
            EXPECT_EQ(LinesStarting(in, "Location:"), std::vector<std::string>{c.Location}) << in;
        }
        // Both sides are truth values: the session cookie is there exactly when the row expects a
        // 302.
        EXPECT_EQ(in.find("session=s-ann") != std::string::npos, std::string(c.Status) == "HTTP/1.1 302") << in;
    }
}

TEST_F(kvWebElementsAuth, TheLogInPageCarriesTheFormTokenAndRedirect) {
    // The server is already running here, so the token must be taken when the page is built, not
    // when the schema is registered.
    Module->Web().PasswordToken = "site-token";
    const std::string page = Body(Ask("/app/login/?redirect=%2Fafter%22%3E"));
    EXPECT_NE(page.find("data-token=\"site-token\""), std::string::npos) << page;
    EXPECT_NE(page.find("name=\"redirect\""), std::string::npos) << page;
    // "%22%3E" decodes to a quote and ">". The quote comes back as "&quot;" because it would end
    // the attribute; the ">" may stay as it is inside quotes.
    EXPECT_NE(page.find("value=\"/after&quot;>\""), std::string::npos) << page;
    EXPECT_NE(page.find("onsubmit=\"kvw.formPost(event)\""), std::string::npos) << page;
    EXPECT_NE(page.find("<title>Login</title>"), std::string::npos) << page;
}

TEST_F(kvWebElementsAuth, LogInRequiredLinksWithTheWholeAddressAsOneComponent) {
    const std::string page = Body(Ask("/app/guard/?a=1&b=/c"));
    // The "&" of the page's own query has to be encoded: left bare, "b=/c" would become a
    // parameter of the log-in address and be lost on the way back.
    EXPECT_NE(page.find("href=\"/app/login/?redirect=%2Fapp%2Fguard%2F%3Fa%3D1%26b%3D%2Fc\""), std::string::npos)
        << page;
    EXPECT_NE(page.find("Login Required"), std::string::npos);
}

TEST_F(kvWebElementsAuth, TheLanguageDropdownSetsTheCookieAndGoesBackOnlyWithinTheSite) {
    const std::string self = "http://127.0.0.1:" + Server->UsedPort();
    // The Referer is a full address on this server, and the answer leads back to its path with the
    // query kept.
    const std::string back = Ask("/app/lang/lang?lang=ar", {"-H", "Referer: " + self + "/app/lang/?page=2"});
    EXPECT_NE(back.find("Location: /app/lang/?page=2"), std::string::npos) << back;
    EXPECT_NE(back.find("language=ar"), std::string::npos) << back;
    // One year: 365 * 24 * 3600 = 31536000 seconds.
    EXPECT_NE(back.find("max-age=31536000"), std::string::npos) << back;
    struct Case {
        const char* Referer;
    };
    // The last host begins with the server's own address and goes on after it, so comparing only
    // the beginning of the host would accept it.
    const Case foreign[] = {{"http://evil.example/x"}, {"//evil.example/x"}, {"https://127.0.0.1.evil.example/"}};
    for (const Case& c : foreign) {
        SCOPED_TRACE(c.Referer);
        const std::string answer = Ask("/app/lang/lang?lang=en", {"-H", std::string("Referer: ") + c.Referer});
        // With a foreign Referer the answer leads to the drop-down's own page.
        EXPECT_NE(answer.find("Location: " + self + "/app/lang"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("evil"), std::string::npos) << answer;
    }
    // The value decodes to "><x, which is no language; the cookie gets "en" and none of that text.
    const std::string bad = Ask("/app/lang/lang?lang=%22%3E%3Cx", {});
    EXPECT_NE(bad.find("language=en"), std::string::npos) << bad;
}

// Needs no server: the request, response and context are built by hand, and IsSecureOrLoopback is
// asked directly. No log-in is made.
TEST(kvWebElementsAuthSecurity, ALogInOverPlainHttpFromAnotherHostIsRefused) {
    auto web = rtl::New<TkvwWeb>(nullptr);
    auto schema = rtl::New<TLoginPage>(web.get(), "login", "login");
    TwebRequest request(nullptr, nullptr);
    TkvwResponse response(&request);
    TkvwContext ctx(&response, web.get(), nullptr, nullptr);
    ctx.Schema = schema.get();
    struct Case {
        const char* Client;
        bool Secure;
        bool Refused;
    };
    const Case cases[] = {
        {"192.0.2.7", false, true}, {"192.0.2.7", true, false}, {"127.0.0.1", false, false}, {"::1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Client);
        // One request serves all the rows, so both properties are set in each round; otherwise a
        // row would inherit from the one before.
        request.SetClient(c.Client);
        request.SetIsSecure(c.Secure);
        EXPECT_EQ(kvWebElements::IsSecureOrLoopback(ctx), !c.Refused);
    }
}

TEST_F(kvWebElementsAuthHostOnly, AForgedHostReachesNoCookieAndNoAddress) {
    struct Case {
        const char* Host;
    };
    // The second host tries to add an attribute to the cookie and holds no "evil", so it is the
    // comparison of whole cookie lines below that covers it.
    const Case cases[] = {{"evil.example"}, {"x; Path=/"}, {"127.0.0.1:1@evil.example"}, {"evil.example, x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Host);
        const std::string host = std::string("Host: ") + c.Host;
        const std::string in = Ask("/app/login/", {"-H", host, "-H", "Content-Type: application/json", "--data-binary",
                                                   R"({"username": "ann", "password": "secret"})"});
        EXPECT_NE(in.find("HTTP/1.1 200"), std::string::npos) << in;
        EXPECT_NE(Body(in).find(R"("redirect": "\/app\/login" })"), std::string::npos) << in;
        // The line has no Domain attribute, which makes the cookie host-only. Comparing the full
        // line also rules out an attribute added at its end.
        EXPECT_EQ(
            LinesStarting(in, "Set-Cookie:"),
            std::vector<std::string>{"Set-Cookie: session=s-ann; max-age=3600; SameSite=Lax; HttpOnly; Path=/app"});

        const std::string out = Ask("/app/login/logout", {"-H", host, "-H", "Cookie: session=s-ann"});
        EXPECT_EQ(LinesStarting(out, "Location:"), std::vector<std::string>{"Location: /app/login"}) << out;
        EXPECT_EQ(LinesStarting(out, "Set-Cookie:"),
                  std::vector<std::string>{"Set-Cookie: session=; max-age=0; SameSite=Lax; HttpOnly; Path=/app"});

        const std::string language = Ask("/app/lang/lang?lang=ar", {"-H", host});
        EXPECT_EQ(LinesStarting(language, "Location:"), std::vector<std::string>{"Location: /app/lang"}) << language;
        // Unlike the session cookie, the language cookie is not HttpOnly, so scripts in the page
        // can read it.
        EXPECT_EQ(LinesStarting(language, "Set-Cookie:"),
                  std::vector<std::string>{"Set-Cookie: language=ar; max-age=31536000; SameSite=Lax; Path=/app"});
        for (const std::string& answer : {in, out, language})
            EXPECT_EQ(answer.find("evil"), std::string::npos) << answer;
    }
}

// The log-in form as a browser without the script posts it: the page's own
// form, its action and its multipart/form-data body, on a module that has no
// private folder for uploads.
TEST_F(kvWebElementsAuthHostOnly, APlainFormPostSignsInWithoutAPrivateFolder) {
    // An ASSERT, since with a private folder the rest would pass without showing what the test is
    // about.
    ASSERT_TRUE(Module->PrivatePath().empty());
    const std::string page = Body(Ask("/app/login/?redirect=%2Fapp%2Flang%2F"));
    const size_t form = page.find("<form ");
    ASSERT_NE(form, std::string::npos) << page;
    // The tag is cut before its first ">", so the searches below cannot match an attribute of a
    // later element.
    const std::string tag = page.substr(form, page.find('>', form) - form);
    EXPECT_NE(tag.find(R"(enctype="multipart/form-data")"), std::string::npos) << tag;
    const size_t action = tag.find(R"(action=")");
    ASSERT_NE(action, std::string::npos) << tag;
    // 8 is the length of action=" in front of the value. In <form action="/app/login/" the
    // attribute is at 6, the value starts at 14 and its closing quote is at 25, so 25 - 6 - 8 = 11
    // characters are taken.
    const std::string target = tag.substr(action + 8, tag.find('"', action + 8) - action - 8);
    ASSERT_TRUE(target.starts_with("/app/login")) << target;

    // -F makes curl send multipart/form-data, the type that the form's enctype names.
    const std::string in = Ask(target, {"-F", "username=ann", "-F", "password=secret", "-F", "redirect=/app/lang/"});
    EXPECT_NE(in.find("HTTP/1.1 302"), std::string::npos) << in;
    EXPECT_EQ(LinesStarting(in, "Location:"), std::vector<std::string>{"Location: /app/lang/"}) << in;
    EXPECT_NE(in.find("Set-Cookie: session=s-ann;"), std::string::npos) << in;

    const std::string wrong = Ask(target, {"-F", "username=ann", "-F", "password=guess"});
    EXPECT_NE(wrong.find("HTTP/1.1 401"), std::string::npos) << wrong;
    EXPECT_EQ(wrong.find("session="), std::string::npos) << wrong;
}
