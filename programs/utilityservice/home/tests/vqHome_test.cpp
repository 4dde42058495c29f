// The home module's pages and actions, asked of the program as a new user
// runs it, by curl: the sign-in page, the frame, the answers of the users
// and keys actions, the administrator checks, escaping and the refusal of
// cross-site changes.

#include "programs/utilityservice/home/vqHome.h"
#include "programs/utilityservice/tests/vqToolhost.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vqtest;

namespace {

// Status 0 stands for an answer without a readable status. Body holds the response body without
// the status line that Run() has curl add after it.
struct TAnswer {
    int Status = 0;
    std::string Body;
};

// A browser of one person: its own cookie jar, and the Origin of the
// service's pages unless a test says otherwise.
class TVisitor {
public:
    // The jar is a file path, so the session lives on disk and not in this object. Two visitors
    // given the same path share one session, and a test that wants a fresh person must name a new
    // file.
    TVisitor(const TToolhost& AHost, const fs::path& AJar) : FHost(AHost), FJar(AJar.string()) {}

    TAnswer Get(const std::string& Path, std::vector<std::string> Headers = {}) const {
        // Each request is a separate curl process. Reading (-b) and writing (-c) the same jar is
        // what carries a cookie set by one answer into the next request; without -c a sign-in
        // would be forgotten at once.
        std::vector<std::string> args{"-b", FJar, "-c", FJar};
        for (const std::string& header : Headers)
            args.insert(args.end(), {"-H", header});
        args.push_back(FHost.URL() + Path);
        return Run(args);
    }
    // A JSON post; Origin is this site's unless Headers name one (or "-"
    // for none).
    TAnswer Post(const std::string& Path, const std::string& JSON, std::vector<std::string> Headers = {}) const {
        // JSON goes out as given, so callers must write valid JSON themselves, with any quotes and
        // backslashes in values already escaped.
        std::vector<std::string> args{"-b", FJar, "-c", FJar, "-X", "POST", "-H", "Content-Type: application/json",
                                      "-d", JSON};
        bool origin = false;
        for (const std::string& header : Headers) {
            // The lone "-" is a marker and no header: it counts as an Origin choice here and is
            // left out of the arguments on the next line. For example {"-", "X-Form-Submit: json"}
            // sends the X-Form-Submit header and no Origin at all, while an empty list gets this
            // site's Origin.
            origin = origin || header.starts_with("Origin") || header == "-";
            if (header != "-") args.insert(args.end(), {"-H", header});
        }
        if (!origin) args.insert(args.end(), {"-H", "Origin: " + FHost.URL()});
        args.push_back(FHost.URL() + Path);
        return Run(args);
    }
    // The sign-in action gets ClientHash of the password, as the browser form would send it, while
    // /users/create and /chpwd/save are posted the plain password in these tests. User is pasted
    // into the JSON unescaped, so it must hold no quote or backslash.
    TAnswer SignIn(const std::string& User, const std::string& Password) const {
        return Post("/auth/login", R"({"username":")" + User + R"(","password":")" + ClientHash(Password) + R"("})");
    }

private:
    static TAnswer Run(std::vector<std::string> Args) {
        // Curl prints the status on a line of its own after the body, so one output string carries
        // both.
        Args.insert(Args.begin(), {"-w", "\n%{http_code}"});
        const std::string out = TToolhost::Curl(Args);
        // The last newline is the one -w added, whatever newlines the body has. The output
        // "a\nb\n200" is cut at index 3, which gives the body "a\nb" and the status 200.
        const size_t cut = out.rfind('\n');
        TAnswer answer;
        answer.Body = cut == std::string::npos ? out : out.substr(0, cut);
        // When no response arrives curl writes 000, which stoi turns into 0. Text that is not a
        // number after the last newline would make stoi throw and fail the test.
        answer.Status = cut == std::string::npos ? 0 : std::stoi(out.substr(cut + 1));
        return answer;
    }
    // A reference, not a copy, so the host must outlive the visitor. In the fixture Host is
    // declared before Admin and is therefore destroyed after it.
    const TToolhost& FHost;
    std::string FJar;
};

// The tests compare whole bodies, so the spacing here is part of the expectation. State is the
// code written in the JSON; the HTTP status of the same answer can differ and is checked on its
// own.
std::string Error(const std::string& State, const std::string& Message) {
    return R"({"type": "error", "state": ")" + State + R"(", "message": ")" + Message + R"("})";
}

// The answers write "/" as "\/".
std::string Success(const std::string& Message, std::string Redirect) {
    // The search goes on two places past the found slash because the insertion moves that slash
    // one place on; a step of one would find it again and never end. "/users/" becomes "\/users/"
    // with the slash now at 1, the search resumes at 2, and the result is "\/users\/". The
    // redirect "." passes unchanged.
    for (size_t at = Redirect.find('/'); at != std::string::npos; at = Redirect.find('/', at + 2))
        Redirect.insert(at, "\\");
    return R"({"type": "success", "state": "200", "message": ")" + Message + R"(", "redirect":")" + Redirect + R"("})";
}

// A plain substring test on raw bytes. A short part can match inside a longer word or an
// attribute, which is why many expectations include the surrounding tags or quotes.
bool Has(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// Each test gets a new fixture with its own directory, store and running program, so users, keys
// and passwords changed in one test can't reach another.
class vqHomePages : public ::testing::Test {
protected:
    void SetUp() override {
        // The host gets the administrator's password as a setting, and the sign-in below has to
        // use the same text. If that sign-in fails, the fatal assertion in SetUp keeps the test
        // body from running at all.
        Host = std::make_unique<TToolhost>(Dir.Path(), std::vector<std::string>{"adminpassword=first secret"});
        Admin = std::make_unique<TVisitor>(*Host, Dir.Path() / "admin.jar");
        ASSERT_EQ(Admin->SignIn("admin", "first secret").Status, 200);
    }
    // The path lies below the directory given to the host in SetUp, so Query() reads the very
    // store the running program writes.
    std::string Store() const { return (Dir.Path() / "Velqor" / "data" / "utils.sqlite").string(); }
    // Runs the sqlite3 command line tool beside the program, which lets a test see what was really
    // stored rather than what an answer claims. It runs any statement, an insert included. The
    // trailing newline is trimmed so that a single value compares directly, as in "0"; no rows
    // give an empty string.
    std::string Query(const std::string& SQL) const {
        std::string out = kvtest::RunTool({"sqlite3", Store(), SQL});
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Goes through the create action, so it needs Admin's session to be valid still. The fatal
    // assertion leaves just this helper: the calling test goes on after a failure here.
    void AddUser(const std::string& Name, const std::string& Password) const {
        ASSERT_EQ(
            Admin->Post("/users/create", R"({"username":")" + Name + R"(","password":")" + Password + R"("})").Body,
            Success("User created", "."));
    }

    // Declared first and so destroyed last: the store and the cookie jars lie in this directory,
    // and it has to stay until Admin and Host are gone.
    kvtest::TempDir Dir;
    std::unique_ptr<TToolhost> Host;
    std::unique_ptr<TVisitor> Admin;
};

} // namespace

TEST(vqHome, TextsAreEscapedForHTMLAndEncodedForLinks) {
    // The two encodings differ on purpose. "a b/c?d=e" is plain text to HTML and stays as it is,
    // but in a link the space, slash, question mark and equals sign become %20, %2F, %3F and %3D.
    // Text in UTF-8 is left alone in HTML and encoded byte by byte in links; the marks - _ . ~
    // stay in both.
    const struct {
        std::string Text, HTML, URL;
    } cases[] = {
        {"alice", "alice", "alice"},
        {R"(<b>"x"&</b>)", "&lt;b&gt;&quot;x&quot;&amp;&lt;/b&gt;", "%3Cb%3E%22x%22%26%3C%2Fb%3E"},
        {"a b/c?d=e", "a b/c?d=e", "a%20b%2Fc%3Fd%3De"},
        {"\xD8\xB3\xD8\xA7\xD9\x85\xD9\x8A", "\xD8\xB3\xD8\xA7\xD9\x85\xD9\x8A", "%D8%B3%D8%A7%D9%85%D9%8A"},
        {"x-y_z.~", "x-y_z.~", "x-y_z.~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(vqHome::EscapeHTML(c.Text), c.HTML);
        EXPECT_EQ(vqHome::URLEncode(c.Text), c.URL);
    }
}

TEST_F(vqHomePages, TheRootLeadsToTheSignInPageWhoseAddressTheProgramPrints) {
    EXPECT_TRUE(Has(Host->Output(), "Sign in at http://localhost:" + Host->Port + "/auth\n")) << Host->Output();
    TVisitor anonymous(*Host, Dir.Path() / "anonymous.jar");
    // Curl is not told to follow redirects and -i puts the headers in the output, so the 302 and
    // its Location can be checked themselves.
    const std::string head = TToolhost::Curl({"-i", Host->URL() + "/"});
    EXPECT_TRUE(head.starts_with("HTTP/1.1 302")) << head;
    EXPECT_TRUE(Has(head, "Location: /auth\r\n")) << head;
    const TAnswer page = anonymous.Get("/auth/");
    EXPECT_EQ(page.Status, 200);
    EXPECT_TRUE(Has(page.Body, "<title>Velqor - Utils</title>")) << page.Body;
    // The form hashes the password in the browser with the public salt.
    EXPECT_TRUE(Has(page.Body, "data-token=\"MOLEBRIX-TU\"")) << page.Body;
    EXPECT_TRUE(Has(anonymous.Get("/auth/", {"Cookie: language=ar"}).Body, "dir=\"rtl\""));
}

TEST_F(vqHomePages, AWrongPasswordAnswersTheMessageAndARightOneSetsTheCookie) {
    TVisitor visitor(*Host, Dir.Path() / "v.jar");
    const TAnswer wrong = visitor.SignIn("admin", "not it");
    // The HTTP status is 401 while the state in the body is 301, so both are pinned separately.
    EXPECT_EQ(wrong.Status, 401);
    EXPECT_EQ(wrong.Body, R"({"type": "error", "state": "301", "message": "Uncorrect Password or Username" })");
    // The same jar is used after the failed attempt, which shows that a refused sign-in leaves no
    // session behind.
    EXPECT_TRUE(Has(visitor.Get("/users/").Body, "Login Required"));
    const TAnswer right = visitor.SignIn("admin", "first secret");
    EXPECT_EQ(right.Body,
              R"({"type": "success", "state": "200", "message": "Login successed.", "redirect": "\/users" })");
    // The cookie alone signs the next page in.
    const TAnswer users = visitor.Get("/users/");
    EXPECT_FALSE(Has(users.Body, "Login Required"));
    EXPECT_TRUE(Has(users.Body, "id=\"users-table\"") || Has(users.Body, "table-group-divider")) << users.Body;
}

TEST_F(vqHomePages, APageNeedingASessionSendsAnAnonymousVisitorToSignInAndBack) {
    TVisitor anonymous(*Host, Dir.Path() / "anonymous.jar");
    for (const char* page : {"/users/", "/keys/", "/chpwd/"}) {
        SCOPED_TRACE(page);
        const TAnswer answer = anonymous.Get(page);
        EXPECT_TRUE(Has(answer.Body, "Login Required")) << answer.Body;
        // The whole page address is encoded as one value: "/users/" gives
        // "/auth?redirect=%2Fusers%2F".
        EXPECT_TRUE(Has(answer.Body, "href=\"/auth?redirect=" + vqHome::URLEncode(page) + "\"")) << answer.Body;
        // The prompt must take the place of the content. A page that showed the prompt and still
        // sent its table would leak the rows.
        EXPECT_FALSE(Has(answer.Body, "table-group-divider"));
    }
    // The sign-in form carries the way back and the answer follows it.
    EXPECT_TRUE(
        Has(anonymous.Get("/auth/?redirect=%2Fkeys%2F").Body, "name=\"redirect\" type=\"hidden\" value=\"/keys/\""));
    const TAnswer back = anonymous.Post("/auth/login", R"({"username":"admin","password":")" +
                                                           ClientHash("first secret") + R"(","redirect":"/keys/"})");
    EXPECT_TRUE(Has(back.Body, R"("redirect": "\/keys\/")")) << back.Body;
    // Another site's address is not followed.
    const TAnswer away =
        anonymous.Post("/auth/login", R"({"username":"admin","password":")" + ClientHash("first secret") +
                                          R"(","redirect":"//evil.example/"})");
    // "//evil.example/" begins with a slash, yet a browser reads it as another host, so looking
    // for a leading slash is not enough to tell a local address. The answer falls back to the
    // default /users.
    EXPECT_TRUE(Has(away.Body, R"("redirect": "\/users")")) << away.Body;
}

TEST_F(vqHomePages, TheFrameShowsBrandModulesSwitchesAndTheUserMenu) {
    const std::string page = Admin->Get("/users/").Body;
    for (const char* part :
         {">Velqor<", "href=\"/users\" class=\"active nav-link\">Home<", "kvw.switch_theme(event)", "id=\"language\"",
          "/users/language?lang=ar", "bi bi-person", "id=\"user-name\"", "href=\"/chpwd\"", "href=\"/auth/logout\"",
          "href=\"/about\"", "Administration", "href=\"/keys/\"", "Create User"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Has(page, part)) << page;
    }
    // This request carries no cookie jar, so it is anonymous; the about page answers without a
    // session and its menu shows the signed-out form.
    const std::string anonymous = TToolhost::Curl({Host->URL() + "/about/"});
    EXPECT_TRUE(Has(anonymous, "1.2.1")) << anonymous;
    EXPECT_TRUE(Has(anonymous, "href=\"/auth\"")) << "an anonymous menu offers Login";
    EXPECT_FALSE(Has(anonymous, "/auth/logout"));
}

TEST_F(vqHomePages, UserActionsAnswerExactly) {
    AddUser("bob", "bob's");
    // The rows run in order against one store and later ones depend on earlier ones. Bob exists
    // from the start, is made an administrator, can't be deleted in that role, loses it and is
    // deleted by the last row. The "ADMIN" row shows that the check for one's own account ignores
    // case, and the row with two spaces that a blank name counts as missing.
    const struct {
        const char* Path;
        std::string Body;
        std::string Answer;
    } cases[] = {
        {"/users/create", R"({"username":"bob","password":"x"})", Error("409", "user already exists")},
        {"/users/create", R"({"password":"x"})", Error("400", "username is required")},
        {"/users/create", R"({"username":"  ","password":"x"})", Error("400", "username is required")},
        {"/users/create", R"({"username":".hidden","password":"x"})", Error("400", "invalid user name")},
        {"/users/create", R"({"username":"a/b","password":"x"})", Error("400", "invalid user name")},
        {"/users/create", R"({"username":"carl"})", Error("400", "password is required")},
        {"/users/create", R"({"username":"carl","password":""})", Error("400", "password is required")},
        {"/users/admin", R"({"username":"ADMIN","is_admin":"0"})",
         Error("403", "You can not change your own administrator role")},
        {"/users/admin", R"({"username":"nobody","is_admin":"1"})", Error("404", "user not found")},
        {"/users/admin", R"({"is_admin":"1"})", Error("400", "username is required")},
        {"/users/delete", R"({"username":"admin"})", Error("403", "The administrator can not be deleted")},
        {"/users/delete", R"({"username":"nobody"})", Error("404", "user not found")},
        {"/users/password", R"({"username":"nobody","password":"x"})", Error("404", "user not found")},
        {"/users/password", R"({"username":"bob"})", Error("400", "password is required")},
        {"/users/password", R"({"username":"bob","password":"new one"})", Success("Password changed", "/users/")},
        {"/users/admin", R"({"username":"bob","is_admin":"1"})", Success("Administrator role changed", ".")},
        {"/users/delete", R"({"username":"bob"})", Error("403", "The administrator can not be deleted")},
        {"/users/admin", R"({"username":"bob","is_admin":"0"})", Success("Administrator role changed", ".")},
        {"/keys/create", R"({"note":"n"})", Error("400", "username is required")},
        {"/keys/create", R"({"username":"a\\b"})", Error("400", "invalid user name")},
        {"/keys/create", R"({"username":"nobody"})", Error("404", "user not found")},
        {"/keys/delete", R"({})", Error("400", "id is required")},
        {"/users/delete", R"({"username":"bob"})", Success("User and its API keys deleted", ".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + " " + c.Body);
        const TAnswer answer = Admin->Post(c.Path, c.Body);
        // These actions answer HTTP 200 even when they refuse. The outcome is in the body:
        // creating bob again arrives as status 200 with state "409".
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body, c.Answer);
    }
    // Confirms in the store that the last row's deletion took effect.
    EXPECT_EQ(Query("select count(*) from users where username = 'bob'"), "0");
    EXPECT_EQ(Query("select count(*) from users where username = 'carl'"), "0") << "nothing is written on a refusal";
}

TEST_F(vqHomePages, KeysAreShownOnceStoredHashedFilteredAndRevoked) {
    AddUser("bob", "b");
    AddUser("ann", "a");
    const TAnswer made =
        Admin->Post("/keys/create", R"({"username":"bob","note":"for <backups>","can_upload":"true"})");
    const std::string prefix = R"({"type": "success", "state": "200", "message": "API key created: )";
    ASSERT_TRUE(made.Body.starts_with(prefix)) << made.Body;
    // The message ends with the key itself, so the key starts right after the prefix and is taken
    // as 67 characters.
    const std::string key = made.Body.substr(prefix.size(), 67);
    EXPECT_TRUE(made.Body.ends_with(R"(", "redirect":"."})")) << made.Body;
    // Looks for the full key as plain text in its column; no match means the column holds
    // something else than the key the user was given.
    EXPECT_EQ(Query("select count(*) from api_keys where api_key = '" + key + "'"), "0") << "the store keeps its hash";
    // In SQLite || joins text, so the three flags read as one string: "100" is upload granted,
    // delete and overwrite not. Rights the request leaves out are stored as 0.
    EXPECT_EQ(Query("select can_upload || can_delete || can_overwrite from api_keys where username = 'bob'"), "100");
    // No rights are asked for here, which gives the unfiltered list below its "read only" entry.
    ASSERT_EQ(Admin->Post("/keys/create", R"({"username":"ann"})").Status, 200);

    // The next view shows the new key once, with its copy button.
    const std::string first = Admin->Get("/keys/?username=bob").Body;
    EXPECT_TRUE(Has(first, key)) << first;
    EXPECT_TRUE(Has(first, "data-copy=\"" + key + "\""));
    // The first view used up the one showing, so the same address no longer has the key. An extra
    // request for this page placed before the first view would break the checks above.
    EXPECT_FALSE(Has(Admin->Get("/keys/?username=bob").Body, key));
    // Filtered: bob's key, the "for" card, bob preselected; ann's key not listed.
    const std::string filtered = Admin->Get("/keys/?username=bob").Body;
    EXPECT_TRUE(Has(filtered, "API keys for bob")) << filtered;
    EXPECT_TRUE(Has(filtered, "<option value=\"bob\" selected>bob</option>")) << filtered;
    EXPECT_TRUE(Has(filtered, "for &lt;backups&gt;"));
    EXPECT_TRUE(Has(filtered, ">upload<"));
    // The cell tags matter: the bare name could also turn up elsewhere on the page, such as in the
    // list of users to choose from.
    EXPECT_FALSE(Has(filtered, "<td>ann</td>"));
    const std::string all = Admin->Get("/keys/").Body;
    EXPECT_TRUE(Has(all, "<td>ann</td>"));
    EXPECT_TRUE(Has(all, ">read only<"));

    // The key works as its owner's until it is revoked.
    EXPECT_TRUE(Has(TToolhost::Curl({Host->URL() + "/fs/auth", "-H", "X-API-Key: " + key}), "authorized"));
    // The create answer carries the key but no id, so the id needed for revoking is read from the
    // store.
    const std::string id = Query("select id from api_keys where username = 'bob'");
    EXPECT_EQ(Admin->Post("/keys/delete", R"({"id":")" + id + R"("})").Body, Success("API key revoked", "."));
    EXPECT_EQ(Query("select count(*) from api_keys where username = 'bob'"), "0");
    EXPECT_TRUE(Has(TToolhost::Curl({Host->URL() + "/fs/auth", "-H", "X-API-Key: " + key}), "unauthorized"));
}

TEST_F(vqHomePages, EveryActionChecksTheAdministratorFlagOfItsOwnRequest) {
    AddUser("carol", "c");
    ASSERT_EQ(Admin->Post("/users/admin", R"({"username":"carol","is_admin":"1"})").Body,
              Success("Administrator role changed", "."));
    TVisitor carol(*Host, Dir.Path() / "carol.jar");
    ASSERT_EQ(carol.SignIn("carol", "c").Status, 200);
    // Carol's page works while she is an administrator. This makes the later refusals meaningful,
    // since she keeps the same jar and nothing but her stored flag changes.
    EXPECT_FALSE(Has(carol.Get("/users/").Body, "Login Required"));
    // Demoted after signing in: her next requests are a plain user's.
    ASSERT_EQ(Admin->Post("/users/admin", R"({"username":"carol","is_admin":"0"})").Status, 200);
    // Each row tries a change that would leave a trace if it got through: a new key, carol's own
    // promotion, or a new password for admin. The checks after the loop look for those traces.
    const struct {
        const char* Path;
        const char* Body;
    } actions[] = {
        {"/users/create", R"({"username":"dave","password":"d"})"},
        {"/users/delete", R"({"username":"carol"})"},
        {"/users/password", R"({"username":"admin","password":"mine now"})"},
        {"/users/admin", R"({"username":"carol","is_admin":"1"})"},
        {"/keys/create", R"({"username":"admin","can_upload":"true"})"},
        {"/keys/delete", R"({"id":"x"})"},
    };
    TVisitor anonymous(*Host, Dir.Path() / "anonymous.jar");
    for (const auto& a : actions) {
        SCOPED_TRACE(a.Path);
        EXPECT_EQ(carol.Post(a.Path, a.Body).Body, Error("401", "unauthorized"));
        EXPECT_EQ(anonymous.Post(a.Path, a.Body).Body, Error("401", "unauthorized"));
    }
    EXPECT_TRUE(Has(carol.Get("/users/").Body, "Login Required"));
    // No key has been made in this test so far, so the whole table must be empty. This has to stay
    // ahead of the key created below.
    EXPECT_EQ(Query("select count(*) from api_keys"), "0");
    EXPECT_EQ(Query("select is_admin from users where username = 'carol'"), "0");
    EXPECT_EQ(Admin->SignIn("admin", "first secret").Status, 200) << "the password stayed";

    // An API key counts as its owner: an administrator's shows the page.
    const TAnswer made = Admin->Post("/keys/create", R"({"username":"admin"})");
    // Finds the key by its "vq_" start within the message. If the action was refused there is no
    // such text, and substr throws on the npos position, which fails the test.
    const std::string adminKey = made.Body.substr(made.Body.find("vq_"), 67);
    EXPECT_FALSE(Has(TToolhost::Curl({Host->URL() + "/users/", "-H", "X-API-Key: " + adminKey}), "Login Required"));
    EXPECT_TRUE(Has(TToolhost::Curl({Host->URL() + "/users/", "-H", "X-API-Key: nonsense"}), "Login Required"));
}

TEST_F(vqHomePages, ChangesFromAnotherSiteWithTheCookieAreRefused) {
    const std::string refused = R"({"type": "error", "state": "403", "message": "cross-site request refused"})";
    const std::string body = R"({"username":"eve","password":"e"})";
    // The last header of a row names the case in a failure. A request without Origin is refused
    // unless something else vouches for it: the X-Form-Submit header, which a plain form on
    // another site can't add, or Sec-Fetch-Site with the value same-origin. The value same-site is
    // not enough.
    const struct {
        std::vector<std::string> Headers;
        bool Refused;
    } cases[] = {
        {{"Origin: http://evil.example"}, true},
        {{"Origin: http://127.0.0.1:1"}, true},
        {{"Origin: null"}, true},
        {{"-"}, true},
        {{"-", "Sec-Fetch-Site: cross-site"}, true},
        {{"-", "Sec-Fetch-Site: same-site"}, true},
        {{"-", "X-Form-Submit: json"}, false},
        {{"-", "Sec-Fetch-Site: same-origin"}, false},
    };
    // Accepted rows need names of their own, or the second would answer that the user exists. The
    // counter rises for accepted rows alone, giving eve1 and eve2, while refused rows post plain
    // "eve".
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Headers.back());
        const TAnswer answer = Admin->Post(
            "/users/create", c.Refused ? body : R"({"username":"eve)" + std::to_string(++made) + R"(","password":"e"})",
            c.Headers);
        // Unlike the refusals of the actions themselves, which come with status 200, this one is a
        // real HTTP 403.
        EXPECT_EQ(answer.Status, c.Refused ? 403 : 200);
        EXPECT_EQ(answer.Body, c.Refused ? refused : Success("User created", "."));
    }
    // Plain "eve" was posted by the refused rows only, so one row of that name would mean a
    // refusal came after the write.
    EXPECT_EQ(Query("select count(*) from users where username = 'eve'"), "0");
    // A page view from a link of anywhere is no change.
    EXPECT_FALSE(Has(Admin->Get("/users/", {"Origin: http://evil.example"}).Body, "Login Required"));
    // A log-in posted from another site's page is refused as well.
    TVisitor visitor(*Host, Dir.Path() / "v.jar");
    EXPECT_EQ(
        visitor.Post("/auth/login", R"({"username":"admin","password":"x"})", {"Origin: http://evil.example"}).Body,
        refused);
    // A bearer token is sent by its holder only: no cookie, no refusal.
    const TAnswer key = Admin->Post("/keys/create", R"({"username":"admin"})");
    const std::string adminKey = key.Body.substr(key.Body.find("vq_"), 67);
    // A new jar holds no cookie, so the key in the header is the one thing that identifies this
    // caller, and the foreign Origin sent with it does no harm.
    TVisitor program(*Host, Dir.Path() / "program.jar");
    EXPECT_EQ(program
                  .Post("/users/create", R"({"username":"tool","password":"t"})",
                        {"Origin: http://evil.example", "X-API-Key: " + adminKey})
                  .Body,
              Success("User created", "."));
}

TEST_F(vqHomePages, NamesShowAsTextInPagesAndAreEncodedInLinks) {
    const std::string name = R"(<b>"x"&</b>)";
    // The row is written straight into the store because the name contains a slash, and the create
    // action answers "invalid user name" to a name such as "a/b". The pages must still cope with
    // whatever the store holds. The name has no single quote, so it fits the SQL literal as it is.
    Query("insert into users (id, username, password) values ('00000000-0000-0000-0000-000000000001', '" + name +
          "', '')");
    const std::string page = Admin->Get("/users/").Body;
    // The raw name must not occur anywhere in the page. The checks below then find it in the form
    // each place needs: entities in the table cell, percent codes in the links, and both JSON and
    // HTML escapes in the script attribute.
    EXPECT_FALSE(Has(page, name)) << page;
    EXPECT_TRUE(Has(page, "<td>&lt;b&gt;&quot;x&quot;&amp;&lt;/b&gt;</td>")) << page;
    EXPECT_TRUE(Has(page, "/keys/?username=%3Cb%3E%22x%22%26%3C%2Fb%3E")) << page;
    EXPECT_TRUE(Has(page, "/users/?edit=%3Cb%3E%22x%22%26%3C%2Fb%3E")) << page;
    // In the action's script the name is a string that ends nothing.
    EXPECT_TRUE(Has(page, R"(&quot;username&quot;: &quot;\u003cb\u003e\&quot;x\&quot;&amp;\u003c\/b\u003e&quot;)"))
        << page;
    const std::string reset = Admin->Get("/users/?edit=%3Cb%3E%22x%22%26%3C%2Fb%3E").Body;
    EXPECT_TRUE(Has(reset, "Reset password: &lt;b&gt;")) << reset;
    EXPECT_FALSE(Has(reset, name));
    EXPECT_FALSE(Has(Admin->Get("/users/?edit=nobody").Body, "fs-password-form")) << "no card for an unknown user";
    const std::string keys = Admin->Get("/keys/?username=%3Cb%3E%22x%22%26%3C%2Fb%3E").Body;
    EXPECT_TRUE(Has(keys, "API keys for &lt;b&gt;")) << keys;
    EXPECT_FALSE(Has(keys, name));
}

TEST_F(vqHomePages, AChangeOfPasswordChecksTheOldOneAndStoresTheSlowHash) {
    const std::string before = Query("select password from users where username = 'admin'");
    // Sends no Origin but the X-Form-Submit header, one of the ways past the cross-site check.
    // Without it these posts would be refused before any password was compared.
    const auto change = [&](const std::string& Old, const std::string& New, const std::string& Confirm) {
        return Admin->Post("/chpwd/save",
                           R"({"old_pass":")" + Old + R"(","password":")" + New + R"(","confirm":")" + Confirm +
                               R"("})",
                           {"-", "X-Form-Submit: json"});
    };
    // Each failure has a single cause. Here the new password and its confirmation agree and the
    // old one is wrong; on the next line the old one is right and the confirmation differs.
    EXPECT_EQ(change("wrong", "second", "second").Body, R"({"error":"error","console":"passChangedFail"})");
    EXPECT_EQ(change("first secret", "second", "other").Body, Error("400", "Password and confirm do not match..."));
    // Compares the stored value with the one read at the start, so neither refusal may have
    // rewritten it, not even as a new hash of the same password.
    EXPECT_EQ(Query("select password from users where username = 'admin'"), before);

    EXPECT_EQ(change("first secret", "second", "second").Body, R"({"error":"success","console":"passChanged"})");
    const std::string after = Query("select password from users where username = 'admin'");
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.starts_with("pbkdf2-sha256$")) << after;
    // Tokens signed before the change stop working.
    EXPECT_TRUE(Has(Admin->Get("/users/").Body, "Login Required"));
    // Admin's jar holds a token that no longer works from here on, so the two passwords are tried
    // with a new visitor.
    TVisitor visitor(*Host, Dir.Path() / "v.jar");
    EXPECT_EQ(visitor.SignIn("admin", "first secret").Status, 401);
    EXPECT_EQ(visitor.SignIn("admin", "second").Status, 200);
    // Without a signed-in user the answer is the frame's 401.
    TVisitor anonymous(*Host, Dir.Path() / "anonymous.jar");
    // The usual Origin is sent, so the cross-site check lets the post through and the 401 comes
    // from the missing user.
    const TAnswer refused = anonymous.Post("/chpwd/ChangePassword", R"({"old_pass":"a","password":"b","confirm":"b"})");
    EXPECT_EQ(refused.Status, 401);
    EXPECT_EQ(refused.Body, Error("401", "unauthorized"));
}

// Each page in Arabic shows the Arabic captions of its frame, side bar and
// content, and none of the English defaults; English stays the default.
TEST_F(vqHomePages, PagesInArabicShowArabicCaptions) {
    // The English captions serve twice: they must be absent in Arabic and present in the default
    // page. The second check keeps the first honest, since a misspelt caption would be absent
    // everywhere. Angle brackets, as in ">Files<", limit a match to a whole visible text, so that
    // a similar word in an attribute doesn't count.
    const struct {
        const char* Page;
        std::vector<std::string> Arabic;
        std::vector<std::string> English;
    } cases[] = {
        {"/users/",
         {"تسجيل الخروج", "تغيير كلمة المرور", "الإدارة", "المستخدمون", "إنشاء مستخدم", "الملفات", "المهام"},
         {"Sign Out", "Change Password", "Administration", "Create User", ">Files<", ">Tasks<"}},
        {"/keys/", {"مفاتيح الواجهة البرمجية", "إنشاء المفتاح"}, {"API Keys", "Create Key"}},
        {"/notes/", {"الملاحظات", "إضافة ملاحظة"}, {"Add Note", "All Notes"}},
        {"/fs/browse/", {"ملفاتي", "رفع ملف", "الاسم", "الحجم"}, {"My Files", "Upload a file", ">Name<"}},
        {"/tasks/tasks/", {"إضافة مهمة", "الجداول الزمنية", "لا توجد مهام"}, {"Add Task", "No Tasks found"}},
        {"/chpwd/", {"كلمة المرور الحالية", "كلمة المرور الجديدة"}, {"Old Password", "New Password"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        const TAnswer arabic = Admin->Get(std::string(c.Page) + "?language=ar");
        // Fatal because an error page would lack the English captions as well and could pass the
        // checks for their absence.
        ASSERT_EQ(arabic.Status, 200);
        EXPECT_TRUE(Has(arabic.Body, "dir=\"rtl\""));
        for (const std::string& caption : c.Arabic)
            EXPECT_TRUE(Has(arabic.Body, caption)) << caption << "\n" << arabic.Body;
        for (const std::string& caption : c.English)
            EXPECT_FALSE(Has(arabic.Body, caption)) << caption;
        // The same visitor asks again without the language parameter and expects English, so the
        // choice made in the address holds for that request and is not remembered.
        const TAnswer english = Admin->Get(c.Page);
        for (const std::string& caption : c.English)
            EXPECT_TRUE(Has(english.Body, caption)) << caption;
    }
    TVisitor anonymous(*Host, Dir.Path() / "anonymous.jar");
    const TAnswer prompt = anonymous.Get("/users/?language=ar");
    EXPECT_TRUE(Has(prompt.Body, "تسجيل الدخول مطلوب")) << prompt.Body;
    EXPECT_FALSE(Has(prompt.Body, "Login Required"));
}

// The address of a module alone leads to its default page, as its link in
// the navigation does.
TEST_F(vqHomePages, AModulesOwnAddressLeadsToItsDefaultPage) {
    // The file Admin's sign-in filled in SetUp. Curl is called directly here because TVisitor
    // neither follows redirects nor reports the final address.
    const std::string jar = (Dir.Path() / "admin.jar").string();
    const struct {
        const char* Address;
        const char* Page;
        const char* Shows;
    } cases[] = {
        {"/fs", "/fs/browse/", "id=\"fs-table\""},         {"/fs/", "/fs/browse/", "id=\"fs-table\""},
        {"/tasks", "/tasks/tasks/", "id=\"tasks-table\""}, {"/tasks/", "/tasks/tasks/", "id=\"tasks-table\""},
        {"/notes/", "/notes/", "id=\"notes-side\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        // With -L curl follows the redirects, and url_effective is the address it ended at. For
        // "/fs" the last line reads "200 ", the host's URL and "/fs/browse/". "/notes/" is its own
        // default page and must stay where it is.
        const std::string out =
            TToolhost::Curl({"-L", "-b", jar, "-w", "\n%{http_code} %{url_effective}", Host->URL() + c.Address});
        const size_t cut = out.rfind('\n');
        ASSERT_NE(cut, std::string::npos);
        EXPECT_EQ(out.substr(cut + 1), "200 " + Host->URL() + c.Page);
        EXPECT_TRUE(Has(out.substr(0, cut), c.Shows)) << out;
    }
    // A name no page has is still not found.
    EXPECT_EQ(TToolhost::Curl({"-o", "/dev/null", "-w", "%{http_code}", Host->URL() + "/fs/nothing"}), "404");
}

// The brand image every page's navigation bar links is served: the file
// beside the program, as an SVG image.
TEST_F(vqHomePages, EveryPageServesTheBrandImageItLinks) {
    const fs::path program(TOOLHOST_PROGRAM);
    std::ifstream in(program.parent_path() / "vq.svg", std::ios::binary);
    // Read in binary so that the bytes can be compared with the served ones. The extra parentheses
    // around the first argument keep the line from being taken for a function declaration.
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file would leave the string empty, and since every text ends with an empty string,
    // the last check of the loop would then pass for nothing. This assertion stops the test first.
    ASSERT_TRUE(Has(image, "<svg"));
    for (const char* page : {"/users/", "/keys/", "/about/", "/notes/", "/notes/add/", "/fs/browse/", "/fs/apidoc/",
                             "/tasks/tasks/", "/tasks/exec/"}) {
        SCOPED_TRACE(page);
        const std::string body = Admin->Get(page).Body;
        const std::string marker = "<img src=\"";
        // Takes the first image after the brand's place in the navigation bar. If "navbar-brand"
        // is missing, the inner find gives npos, a search from there finds nothing, and the
        // assertion below catches both cases.
        const size_t at = body.find(marker, body.find("navbar-brand"));
        ASSERT_NE(at, std::string::npos) << body;
        const std::string source =
            body.substr(at + marker.size(), body.find('"', at + marker.size()) - at - marker.size());
        EXPECT_TRUE(source.ends_with("vq.svg")) << source;
        // The address is appended to the host's URL as the page wrote it, so it has to start with
        // a slash. No cookie is sent: the image must be served without a session, as the sign-in
        // page's visitors have none.
        const std::string head = TToolhost::Curl({"-i", Host->URL() + source});
        EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head.substr(0, 200);
        EXPECT_TRUE(Has(head, "Content-Type: image/svg+xml")) << head.substr(0, 300);
        // The output has the headers first and the body last, so ending with the file's bytes
        // means the whole image arrived with nothing after it.
        EXPECT_TRUE(head.ends_with(image));
    }
}
