// The file server's browse and API pages and their actions, on the service's
// server on loopback, asked by curl.

#include "programs/utilityservice/fileserver/vqFileServerPages.h"
#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Counts overlapping matches too, because each search restarts one character after the last hit:
// "aa" is found twice in "aaa". The row check below relies on it to count table rows by their
// opening tag.
size_t Count(const std::string& Text, const std::string& Part) {
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++n;
    return n;
}

// Gives each test a running server with two signed-in users, bob and carol, so that a test can
// check what one of them sees of the other's files. Bob and Carol hold session tokens, not names
// or passwords.
class vqFileServerPagesTest : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        vqtest::TCoreFixture::SetUp();
        // Port 0 leaves the choice of a free port to the system, so the real one is known only
        // after Start; Origin() asks the server for it.
        TCore& core = Start({{"adminpassword", "pw"}, {"port", "0"}});
        ASSERT_TRUE(core.AddUser("bob", "bobpw"));
        ASSERT_TRUE(core.AddUser("carol", "carolpw"));
        Server = rtl::New<TutilsServer>();
        Server->SetBind("127.0.0.1");
        Server->Start(true);
        std::string id;
        // AddUser took the plain password, but LoginUser is given the hash a client would send.
        // The token comes back in the last argument; id is only a place for the other result, and
        // the second log-in overwrites it.
        ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("bobpw"), id, Bob));
        ASSERT_TRUE(core.LoginUser("carol", vqCore::HashPasswordClient("carolpw"), id, Carol));
        BobRoot = Work() / "uploads" / "bob";
        CarolRoot = Work() / "uploads" / "carol";
        // The tests write files straight into these folders without uploading them first, and an
        // ofstream doesn't create missing directories.
        fs::create_directories(BobRoot);
        fs::create_directories(CarolRoot);
    }
    // The server stops before the base fixture is torn down, as it was started on that fixture's
    // core. Server is still null when an ASSERT in SetUp failed before it was made, and TearDown
    // runs even then.
    void TearDown() override {
        if (Server) Server->Stop();
        Server.reset();
        vqtest::TCoreFixture::TearDown();
    }
    std::string Origin() const { return "http://127.0.0.1:" + Server->UsedPort(); }
    std::string URL(const std::string& Path) const { return Origin() + Path; }
    // Extra holds further curl options, placed ahead of the address. The time limit of 10 seconds
    // makes a server that hangs fail the test instead of blocking it.
    std::string Get(const std::string& Path, const std::string& Token, std::vector<std::string> Extra = {}) {
        std::vector<std::string> args{"curl", "-s", "--max-time", "10", "-H", "Authorization: Bearer " + Token};
        args.insert(args.end(), Extra.begin(), Extra.end());
        args.push_back(URL(Path));
        return kvtest::RunTool(args);
    }
    // The option --data-binary makes curl send a POST and leaves the body as it is. Auth is a list
    // of curl arguments rather than a token, so a caller can sign in by bearer, key or cookie, or
    // pass an empty list to send no sign-in at all.
    std::string Post(const std::string& Path, const std::string& Json, std::vector<std::string> Auth) {
        std::vector<std::string> args{"curl", "-s", "--max-time", "10", "-H", "Content-Type: application/json"};
        args.insert(args.end(), Auth.begin(), Auth.end());
        args.insert(args.end(), {"--data-binary", Json, URL(Path)});
        return kvtest::RunTool(args);
    }
    std::vector<std::string> Bearer(const std::string& Token) { return {"-H", "Authorization: Bearer " + Token}; }
    // The stream is a temporary, closed at the end of the statement, so the content is on disk
    // before the next request is sent.
    static void Put(const fs::path& File, const std::string& Content) {
        std::ofstream(File, std::ios::binary) << Content;
    }

    std::unique_ptr<TutilsServer> Server;
    std::string Bob, Carol;
    fs::path BobRoot, CarolRoot;
};

} // namespace

TEST(vqFileServerPages, SizesAndIcons) {
    // Units step by 1024, with at most two decimals and no trailing zeros: 1100 / 1024 = 1.074
    // gives "1.07 KB", and 1536 gives "1.5 KB". TB is the largest unit, so 3 << 50 bytes read
    // "3072 TB".
    const std::pair<Int64, const char*> sizes[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {1100, "1.07 KB"},
        {Int64(2359296), "2.25 MB"},
        {Int64(1) << 30, "1 GB"},
        {Int64(5) << 40, "5 TB"},
        {Int64(3) << 50, "3072 TB"},
    };
    for (const auto& [bytes, text] : sizes) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(vqFileServerPages::FormatSize(bytes), text);
    }
    // The MIME type is matched without regard to case, and a type without an icon of its own, or
    // an empty one, gets the plain file icon.
    const std::pair<const char*, const char*> icons[] = {
        {"application/pdf", "bi bi-file-earmark-pdf"}, {"image/png", "bi bi-file-earmark-image"},
        {"IMAGE/JPEG", "bi bi-file-earmark-image"},    {"video/mp4", "bi bi-file-earmark-play"},
        {"audio/ogg", "bi bi-file-earmark-music"},     {"text/plain", "bi bi-file-earmark-text"},
        {"application/zip", "bi bi-file-earmark"},     {"", "bi bi-file-earmark"},
    };
    for (const auto& [mime, icon] : icons) {
        SCOPED_TRACE(mime);
        EXPECT_EQ(vqFileServerPages::FileIconClass(mime), icon);
    }
}

TEST_F(vqFileServerPagesTest, PagingFollowsTheLimitRules) {
    // The names run from f100.txt to f144.txt. At 20 a page, 45 files make pages of 20, 20 and 5
    // rows.
    for (int i = 0; i < 45; ++i)
        Put(BobRoot / ("f" + std::to_string(100 + i) + ".txt"), "x");
    struct Case {
        std::string Query;
        std::string Summary;
        std::string SelectedLimit;
        size_t Rows;
    };
    // A page past the end becomes the last one, and text that is no number gives page 1 and limit
    // 20. Limits 4 and 500 fall back to 20, but 7 is kept: 45 files then need 7 pages, and no
    // entry of the limit list is marked as selected, which the empty SelectedLimit stands for.
    const Case cases[] = {
        {"?page=3&limit=20", "45 files, page 3 of 3", "20", 5}, {"?page=9&limit=20", "45 files, page 3 of 3", "20", 5},
        {"?limit=4", "45 files, page 1 of 3", "20", 20},        {"?limit=500", "45 files, page 1 of 3", "20", 20},
        {"?limit=7", "45 files, page 1 of 7", "", 7},           {"?page=x&limit=y", "45 files, page 1 of 3", "20", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Query);
        const std::string page = Get("/fs/browse/" + c.Query, Bob);
        EXPECT_NE(page.find(c.Summary), std::string::npos) << page.substr(0, 400);
        EXPECT_EQ(Count(page, "<tr data-fs-name="), c.Rows);
        // If the list were missing, find would return npos and substr would throw, which fails the
        // test as well.
        const std::string limits = page.substr(page.find("id=\"fs-limit\""), 400);
        // The search for "selected" ends at the closing tag, so that text after the list within
        // the 400 characters can't count.
        if (c.SelectedLimit.empty())
            EXPECT_EQ(limits.substr(0, limits.find("</select>")).find("selected"), std::string::npos);
        else
            EXPECT_NE(limits.find("value=\"" + c.SelectedLimit + "\" selected"), std::string::npos);
    }
    // All 45 names contain "f1", so the filter keeps three pages, while the pager links must now
    // carry it along with the limit. The ampersands are expected as &amp; because the links stand
    // in HTML attributes.
    const std::string last = Get("/fs/browse/?page=3&limit=20&q=f1", Bob);
    const std::string pager = last.substr(last.find("id=\"fs-pager\""));
    EXPECT_NE(pager.find("&laquo;"), std::string::npos);
    EXPECT_NE(pager.find("&lsaquo;"), std::string::npos);
    EXPECT_EQ(pager.find("&rsaquo;"), std::string::npos) << "no next on the last page";
    EXPECT_NE(pager.find("href=\"/fs/browse/?page=1&amp;limit=20&amp;q=f1\""), std::string::npos) << pager;
    EXPECT_NE(pager.find("href=\"/fs/browse/?page=2&amp;limit=20&amp;q=f1\""), std::string::npos);
    // The current page is plain text in the pager, not a link.
    EXPECT_NE(pager.find("<span class=\"page-link\">3</span>"), std::string::npos);
}

TEST_F(vqFileServerPagesTest, EachUserSeesHisOwnRootOnly) {
    Put(BobRoot / "bob-report.pdf", "%PDF");
    // The name holds a space and Arabic letters written as UTF-8 bytes. In the links below each of
    // these bytes is percent-encoded: the space becomes %20 and \xD8\xAA becomes %D8%AA.
    Put(CarolRoot / "carol \xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1.png", "png");
    const std::string bob = Get("/fs/browse/", Bob);
    EXPECT_NE(bob.find("bob-report.pdf"), std::string::npos);
    EXPECT_EQ(bob.find("carol"), std::string::npos);
    EXPECT_NE(bob.find("bi bi-file-earmark-pdf"), std::string::npos);
    EXPECT_NE(bob.find("data-kvw-preview-url=\"/fs/file/bob-report.pdf?inline=1\""), std::string::npos);
    EXPECT_NE(bob.find("data-kvw-preview-download=\"/fs/file/bob-report.pdf?download=1\""), std::string::npos);
    EXPECT_NE(bob.find("kvwPreviews.js"), std::string::npos);
    const std::string carol = Get("/fs/browse/", Carol);
    EXPECT_NE(carol.find("/fs/file/carol%20%D8%AA%D9%82%D8%B1%D9%8A%D8%B1.png?inline=1"), std::string::npos);
    EXPECT_NE(carol.find("bi bi-file-earmark-image"), std::string::npos);
    EXPECT_EQ(carol.find("bob-report"), std::string::npos);

    // With the only file gone the summary still says page 1 of 1, not 0 of 0, and the pager is
    // left out.
    fs::remove(CarolRoot / "carol \xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1.png");
    const std::string empty = Get("/fs/browse/", Carol);
    EXPECT_NE(empty.find("No files yet, upload one above"), std::string::npos);
    EXPECT_NE(empty.find("0 files, page 1 of 1"), std::string::npos);
    EXPECT_EQ(empty.find("id=\"fs-pager\""), std::string::npos);
}

TEST_F(vqFileServerPagesTest, TheEditorOpensForAStoredFileOnly) {
    Put(BobRoot / "a.txt", "a");
    Put(CarolRoot / "c.txt", "c");
    // The encoded names reach the server as "../carol/c.txt" and "..", and neither may open the
    // editor. The last case is a valid name of a file that exists, but only in carol's folder.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true}, {"missing.txt", false}, {"..%2Fcarol%2Fc.txt", false}, {"%2E%2E", false}, {"c.txt", false},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        const std::string page = Get(std::string("/fs/browse/?edit=") + name, Bob);
        EXPECT_EQ(page.find("id=\"fs-meta-editor\"") != std::string::npos, shown);
    }
}

TEST_F(vqFileServerPagesTest, ActionsWorkInTheCallersRootOnly) {
    Put(BobRoot / "keep.txt", "k");
    Put(BobRoot / "drop.txt", "d");
    Put(CarolRoot / "carol.txt", "c");
    struct Case {
        std::string Route, Body, State;
    };
    // State 400 means the name itself is refused: a path, a hidden metadata file or an empty name.
    // State 404 means the name is well formed but bob has no such file, even when carol has. The
    // refusals come first, so drop.txt is still there while its metadata name is tried.
    const Case cases[] = {
        {"delete", R"({"name":"../carol/carol.txt"})", "400"},
        {"delete", R"({"name":".drop.txt.json"})", "400"},
        {"delete", R"({"name":"carol.txt"})", "404"},
        {"savemeta", R"({"name":"carol.txt","note":"x"})", "404"},
        {"delete", R"({"name":""})", "400"},
        {"delete", R"({"name":"drop.txt"})", "200"},
        {"savemeta", R"({"name":"keep.txt","note":"\u0645\u0644\u0627\u062d\u0638\u0629","mime":"  text/x-note "})",
         "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        const std::string answer = Post("/fs/browse/" + c.Route, c.Body, Bearer(Bob));
        EXPECT_NE(answer.find("\"state\": \"" + c.State + "\""), std::string::npos) << answer;
    }
    EXPECT_TRUE(fs::exists(CarolRoot / "carol.txt"));
    EXPECT_FALSE(fs::exists(BobRoot / "drop.txt"));
    EXPECT_TRUE(fs::exists(BobRoot / "keep.txt"));
    const std::string meta = kvtest::RunTool({"cat", (BobRoot / ".keep.txt.json").string()});
    EXPECT_NE(meta.find("\xD9\x85\xD9\x84\xD8\xA7\xD8\xAD\xD8\xB8\xD8\xA9"), std::string::npos) << meta;
    EXPECT_NE(meta.find("\"text/x-note\""), std::string::npos) << meta;
    const std::string page = Get("/fs/browse/", Bob);
    EXPECT_NE(page.find("text/x-note"), std::string::npos);
}

TEST_F(vqFileServerPagesTest, AnAPIKeyOrNoOneGetsNoPageAndNoAction) {
    Put(BobRoot / "x.txt", "x");
    std::string key;
    // Every permission flag is set, so the 401 below can't come from a missing permission: these
    // pages accept a user's session, not a key.
    ASSERT_TRUE(Core().CreateAPIKey("bob", "", TKeyPermissions{true, true, true, true}, key));
    const std::vector<std::string> keyHeader{"-H", "X-API-Key: " + key};
    EXPECT_NE(Post("/fs/browse/delete", R"({"name":"x.txt"})", keyHeader).find("\"401\""), std::string::npos);
    EXPECT_NE(Post("/fs/browse/delete", R"({"name":"x.txt"})", {}).find("\"401\""), std::string::npos);
    EXPECT_TRUE(fs::exists(BobRoot / "x.txt"));
    const std::string page = kvtest::RunTool({"curl", "-s", "-H", "X-API-Key: " + key, URL("/fs/browse/")});
    EXPECT_EQ(page.find("x.txt"), std::string::npos) << "the sign-in prompt";
}

TEST_F(vqFileServerPagesTest, ChangesSignedInByTheCookieMustComeFromThisSite) {
    Put(BobRoot / "x.txt", "x");
    Put(BobRoot / "y.txt", "y");
    // The session travels as a cookie here, which a browser attaches by itself, so the server also
    // looks at the Origin header. The same requests are sent with a foreign origin and then with
    // the server's own, which shows that the origin alone decides.
    const std::string cookie = "Cookie: session=" + Bob;
    const std::string evil = "Origin: http://evil.example";
    EXPECT_NE(Post("/fs/browse/delete", R"({"name":"x.txt"})", {"-H", cookie, "-H", evil}).find("\"403\""),
              std::string::npos);
    EXPECT_TRUE(fs::exists(BobRoot / "x.txt"));
    const std::string upload = (Dir.Path() / "u.txt").string();
    Put(upload, "u");
    // The upload route of the API applies the same rule as the page's own actions.
    const std::string refused =
        kvtest::RunTool({"curl", "-s", "-H", cookie, "-H", evil, "-F", "file=@" + upload, URL("/fs/files")});
    EXPECT_NE(refused.find("\"403\""), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(BobRoot / "u.txt"));
    // The origin includes the port, so it has to be built from the running server.
    const std::string own = "Origin: " + Origin();
    EXPECT_NE(Post("/fs/browse/delete", R"({"name":"x.txt"})", {"-H", cookie, "-H", own}).find("\"200\""),
              std::string::npos);
    // The API answers a stored upload with state "ok", whereas the page actions answer "200".
    const std::string stored =
        kvtest::RunTool({"curl", "-s", "-H", cookie, "-H", own, "-F", "file=@" + upload, URL("/fs/files")});
    EXPECT_NE(stored.find("\"ok\""), std::string::npos) << stored;
    EXPECT_TRUE(fs::exists(BobRoot / "u.txt"));
}

TEST_F(vqFileServerPagesTest, FilesThatWouldRunAreServedAsSandboxedAttachments) {
    struct Case {
        const char* Name;
        const char* Content;
        bool Attachment;
    };
    // Types that can carry script are sent as attachments although the request asks for inline. An
    // image or plain text stays inline, but still gets the nosniff and sandbox headers.
    const Case cases[] = {
        {"page.html", "<script>alert(1)</script>", true},
        {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>", true},
        {"code.js", "alert(1)", true},
        {"photo.png", "png", false},
        {"notes.txt", "text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(BobRoot / c.Name, c.Content);
        // Only the headers are printed and the body is thrown away, so nothing in a file's content
        // can satisfy the checks.
        const std::string head =
            Get(std::string("/fs/file/") + c.Name + "?inline=1", Bob, {"-D", "-", "-o", "/dev/null"});
        EXPECT_NE(head.find("X-Content-Type-Options: nosniff"), std::string::npos) << head;
        EXPECT_NE(head.find("Content-Security-Policy: sandbox"), std::string::npos) << head;
        EXPECT_EQ(head.find("attachment") != std::string::npos, c.Attachment) << head;
    }
}

TEST_F(vqFileServerPagesTest, TheAPIPageDescribesTheRoutes) {
    const std::string page = Get("/fs/apidoc/", Bob);
    EXPECT_NE(page.find("id=\"fs-apidoc\""), std::string::npos);
    EXPECT_NE(page.find("/meta/{name}"), std::string::npos);
    EXPECT_NE(page.find("\"url\": \"/fs\""), std::string::npos) << "the module's base address";
    EXPECT_NE(page.find("\"showCurl\": true"), std::string::npos);
    EXPECT_NE(page.find("\"hideModels\": false"), std::string::npos);
    EXPECT_NE(page.find("API Documentation"), std::string::npos);
    // Looks at the text from the side menu on, so that links placed earlier in the page don't
    // count.
    const std::string side = page.substr(page.find("id=\"fs-side\""), 2000);
    EXPECT_NE(side.find("/fs/browse/"), std::string::npos);
    EXPECT_NE(side.find("/fs/apidoc/"), std::string::npos);
}
