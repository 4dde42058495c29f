/*
 * Exercises the web modules with real files and real loopback connections. Most tests lay out a
 * Site in a temporary directory, add modules to a server, start it and then send requests with
 * curl through Fetch, which cuts the printed reply into an Answer. The port is chosen at start, so
 * addresses are built afterwards with URL, and module settings are changed while the server is
 * stopped because its connection threads read them. Path mapping, default URLs and signed tokens
 * are checked by direct calls without any connection. The certificate test at the end needs an
 * ACME test server on the machine and skips itself without it.
 */
#include "base/net/kvWebModules.h"

#include "base/net/tests/kvAcmeTesting.h"
#include "base/net/tests/kvHttpTesting.h"
#include "base/net/tests/kvTlsTesting.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvBase64.h"
#include "base/net/kvOpenSSL.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kvWebModules;

// An ofstream does not create folders, so the parents are made first. The stream is a temporary
// and closes at the end of its statement, which means the text is in the file before the function
// returns. An existing file is replaced, and the upload test uses that to restore kept.txt.
void WriteFile(const fs::path& Path, const std::string& Text) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, since
// the iterator then equals the end iterator at once.
std::string ReadFile(const fs::path& Path) {
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A document root with default documents, a folder without one, names that
// need escaping, hidden entries, a challenge folder and, beside the root, a
// secret the server must never hand out (also not through a link).
class Site {
public:
    // The files beside the root really exist, so a request that is refused for them was refused
    // because of its path and not because nothing was there.
    Site() {
        WriteFile(Root() / "index.html", "root index");
        WriteFile(Root() / "pages/index.html", "pages index");
        WriteFile(Root() / "pages/other.htm", "other page");
        WriteFile(Root() / "docs/b&c.txt", "bc");
        WriteFile(Root() / "docs/a.txt", "a");
        WriteFile(Root() / "docs/.hidden", "hidden");
        WriteFile(Root() / "docs/q'<i>/inner.txt", "inner");
        // An empty folder with a space in its name: the listing has to show it and write the space
        // as %20 in the link.
        fs::create_directories(Root() / "docs/sub dir");
        WriteFile(Root() / ".git/config", "[core]");
        WriteFile(Root() / ".env", "PASSWORD=x");
        WriteFile(Root() / ".well-known/acme-challenge/token1", "challenge one");
        WriteFile(Dir.Path() / "secret.txt", "secret");
        WriteFile(Dir.Path() / "outside/inside.txt", "outside");
        // The link itself lies under the root while its target does not. The text of
        // "link/inside.txt" therefore looks harmless, and the difference shows once the link is
        // resolved.
        fs::create_directory_symlink(Dir.Path() / "outside", Root() / "link");
    }
    // Derived from Dir on each call. The constructor can already use it, because Dir is
    // initialized before the constructor's body runs although it is declared last.
    fs::path Root() const { return Dir.Path() / "site"; }
    std::string RootText() const { return Root().string(); }
    kvtest::TempDir Dir;
};

// One answer of curl -i: status, header lines and body.
struct Answer {
    // Stays 0 when curl printed no usable status line, so a test can tell "no answer" from every
    // real HTTP status.
    int Status = 0;
    // The first entry is the status line, followed by the header fields in the order received,
    // each without its line end.
    std::vector<std::string> Header;
    std::string Body;

    // The first matching line wins and its value is trimmed. A missing field gives an empty text,
    // just like a field with an empty value; HasField tells the two apart.
    std::string Field(const std::string& Name) const {
        for (const std::string& line : Header)
            if (rtl::SameText(line.substr(0, line.find(':')), Name)) return rtl::Trim(line.substr(line.find(':') + 1));
        return {};
    }
    // Compares the name byte for byte, so a field sent with other letter case does not count here.
    bool HasField(const std::string& Name) const {
        for (const std::string& line : Header)
            if (line.substr(0, line.find(':')) == Name) return true;
        return false;
    }
};

// The -i option puts the header into the output ahead of the body, and --max-time keeps a server
// that hangs from blocking the run for longer than ten seconds. Redirects are not followed, so a
// 302 is seen as such. The exit status of curl is not passed on; a transfer without output shows
// up as Status 0 with an empty body.
Answer Fetch(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"curl", "-s", "-i", "--max-time", "10"});
    int exitStatus = 0;
    const std::string text = kvtest::RunTool(Args, exitStatus);
    Answer answer;
    // The first blank line separates header and body. For "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" it
    // is found at 21, so the head is the first 21 characters and the body starts at 25. Without a
    // blank line the whole text counts as header.
    const size_t end = text.find("\r\n\r\n");
    const std::string head = text.substr(0, end);
    answer.Body = end == std::string::npos ? std::string() : text.substr(end + 4);
    size_t start = 0;
    while (start < head.size()) {
        // The last header line has no line end left in head, so find gives npos and the minimum
        // caps it. In the example the stops are 15 and 21; start then becomes 23, past the end,
        // and the loop finishes.
        const size_t stop = std::min(head.find("\r\n", start), head.size());
        answer.Header.push_back(head.substr(start, stop - start));
        start = stop + 2;
    }
    // In "HTTP/1.1 404 Not Found" the code takes the three characters from offset 9. The length
    // check makes sure they are there before stoi gets them, because stoi throws on an empty text.
    if (!answer.Header.empty() && answer.Header[0].size() > 12)
        answer.Status = std::stoi(answer.Header[0].substr(9, 3));
    return answer;
}

// A web server on a free loopback port.
std::unique_ptr<TmodWebServer> NewServer() {
    // Port "0" asks the system for a free port, so tests can run side by side. The server is
    // returned unstarted, which leaves the caller time to add and set up its modules.
    auto server = rtl::New<TmodWebServer>();
    server->SetBind("127.0.0.1");
    server->SetPort("0");
    return server;
}

// Reads the port anew on each call, so it belongs after Start, and again after a restart, which
// may bring another port. The path is appended unchanged, with its escapes and dot segments.
std::string URL(TmodWebServer& Server, const std::string& Path) {
    return "http://127.0.0.1:" + Server.UsedPort() + Path;
}

// The lines of a UTF-16LE text (ASCII only), without their ends.
std::vector<std::string> Utf16Lines(const std::string& Text) {
    // Keeps the first byte of each pair, which for ASCII in little-endian order is the character:
    // the bytes 'O' 0 'K' 0 become "OK". The condition i + 1 < size leaves out a single trailing
    // byte.
    std::string ascii;
    for (size_t i = 0; i + 1 < Text.size(); i += 2)
        ascii += Text[i];
    std::vector<std::string> lines;
    size_t start = 0;
    // A line counts when its CRLF is there. Text after the last CRLF is dropped, and a body
    // without one gives no lines, so a comparison with {"OK"} also proves the line end.
    for (size_t end; (end = ascii.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(ascii.substr(start, end - start));
    return lines;
}

// Echoes the method and the path it was given, which lets a test read from the answer what the
// server handed to the procedure.
class TTextProc : public TmodWebEventProc {
public:
    void Invoke(TwebRequest& Request, TwebResponse& Response, TmodRespondResult& /*Result*/) override {
        Response.RespondText("event " + Request.Method() + " " + Request.CurrentPath);
    }
};

} // namespace

// --- mapping paths onto files -------------------------------------------------------------

TEST(kvWebModules, PathsMapOntoFilesInsideTheRootOnly) {
    // The result is compared for the failing rows too: WebExpandFile reports the path it arrived
    // at even when it returns false. An empty path gives the root without a slash, while "/" gives
    // it with one.
    Site site;
    const std::string root = site.RootText();
    struct Case {
        std::string Path;
        bool Smart;
        bool Found;
        std::string Result; // under the root
    };
    const Case cases[] = {
        {"", false, true, ""},
        {"/", false, true, "/"},
        {"docs/a.txt", false, true, "/docs/a.txt"},
        {"docs\\a.txt", false, true, "/docs/a.txt"},
        {"/docs/", false, true, "/docs/"},
        {"docs/./x/../a.txt", false, true, "/docs/a.txt"},
        {"docs/missing.txt", false, false, "/docs/missing.txt"},
        // The nearest existing parent answers.
        {"docs/missing.txt", true, true, "/docs/"},
        {"docs/gone/deeper/x", true, true, "/docs/"},
        {"missing", true, true, "/"},
        // Out of the root: by "..", and through a link that leads out.
        {"../secret.txt", false, false, "/../secret.txt"},
        {"docs/../../secret.txt", false, false, "/../secret.txt"},
        {"link/inside.txt", false, false, "/link/inside.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path + (c.Smart ? " smart" : ""));
        std::string result;
        // The root is passed with a trailing slash here and without one below; neither may lead to
        // a doubled or missing separator in the result.
        EXPECT_EQ(WebExpandFile(root + "/", c.Path, result, c.Smart), c.Found);
        // Rows that begin with "/../" stand for a place beside the root. For "/../secret.txt" the
        // first four characters are cut off, and the expected path is secret.txt directly in the
        // temporary directory, with the ".." already resolved.
        if (c.Result.starts_with("/../"))
            EXPECT_EQ(result, (site.Dir.Path() / c.Result.substr(4)).string());
        else
            EXPECT_EQ(result, root + c.Result);
    }
    // The smart search never climbs above the root.
    std::string result;
    EXPECT_TRUE(WebExpandFile(root, "../secret.txt", result, true));
    // The appended character turns the folder into a name below it. If the result is the root with
    // its slash, ".../site/x" is tested; a result lacking the slash would give ".../sitex", a
    // neighbour of the root.
    EXPECT_TRUE(kvUtils::IsPathInside(result + "x", root));
}

TEST(kvWebModules, DefaultDocumentsAreTriedInOrder) {
    Site site;
    TStringList documents;
    documents.AddStrings(std::vector<std::string>{"index.html", "other.htm"});
    const std::string pages = (site.Root() / "pages").string();
    const std::string docs = (site.Root() / "docs").string();
    // Both documents exist in pages, so the order of the list decides, as the reversed list below
    // confirms.
    EXPECT_EQ(FindDefaultDocument(pages, &documents), pages + "/index.html");
    TStringList reversed;
    reversed.AddStrings(std::vector<std::string>{"other.htm", "index.html"});
    // The folder is given with its slash this time, and the result still holds just one separator.
    EXPECT_EQ(FindDefaultDocument(pages + "/", &reversed), pages + "/other.htm");
    // None there: the folder and the first name; no list: the folder.
    EXPECT_EQ(FindDefaultDocument(docs, &documents), docs + "/index.html");
    EXPECT_EQ(FindDefaultDocument(docs, nullptr), docs);
    TStringList empty;
    // An empty list is not treated like a null one: the slash is added and an empty first name
    // follows it.
    EXPECT_EQ(FindDefaultDocument(docs, &empty), docs + "/");
}

TEST(kvWebModules, RelativePathsGoUnderTheRoot) {
    const std::string cwd = fs::current_path().string();
    struct Case {
        const char* Path;
        const char* Root;
        std::string Expected;
    };
    // The function works on the text of the paths; the test creates none of these folders. A
    // leading slash or backslash still means "under the root", so "/a.txt" becomes /srv/www/a.txt.
    // A leading ".." is resolved from the root and may leave it: "../shared/x" gives
    // /srv/shared/x. Callers that need a path confined to the root have to check that separately.
    const Case cases[] = {
        {"", "/srv/www", ""},
        {"a/b.txt", "/srv/www", "/srv/www/a/b.txt"},
        {"a/b.txt", "/srv/www/", "/srv/www/a/b.txt"},
        {"./a.txt", "/srv/www", "/srv/www/a.txt"},
        {".\\a.txt", "/srv/www", "/srv/www/a.txt"},
        {"/a.txt", "/srv/www", "/srv/www/a.txt"},
        {"\\a\\b.txt", "/srv/www", "/srv/www/a/b.txt"},
        {"../shared/x", "/srv/www", "/srv/shared/x"},
        {"..\\shared\\x", "/srv/www/", "/srv/shared/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(WebExpandToRoot(c.Path, c.Root), c.Expected);
    }
}

TEST(kvWebModules, HiddenSegmentsExceptWellKnown) {
    struct Case {
        const char* Path;
        bool Hidden;
    };
    // A segment counts as hidden when it begins with a dot, whichever slash precedes it. The plain
    // "." and ".." are exempt, being navigation, yet "..hidden" is a name and hidden. The
    // exception for ".well-known" depends on its exact lower-case spelling.
    const Case cases[] = {
        {"", false},           {"a/b.txt", false},       {".git/config", true}, {"a/.env", true},
        {"a\\.ssh\\id", true}, {".well-known/x", false}, {"a/../b", false},     {"./a", false},
        {"a.b/c", false},      {".Well-Known/x", true},  {"a/..hidden", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(IsHiddenWebPath(c.Path), c.Hidden);
    }
}

// --- serving files --------------------------------------------------------------------------

class kvWebModulesServing : public ::testing::Test {
protected:
    // Two modules share one root and differ in their ServeFiles flags, so where /files and /strict
    // answer the same path differently, the flags are the cause.
    void SetUp() override {
        server = NewServer();
        server->AddFileModule("files", site.RootText());
        server->AddFileModule("strict", site.RootText());
        // The static_cast is not checked at run time. It holds because the line above added
        // "strict" as a file module, and the same reasoning applies to the other casts of Find
        // results in these tests.
        auto* strict = static_cast<TmodWebFileModule*>(server->Modules().Find("strict"));
        strict->ServeFiles = TmodServeFiles{serveEnabled, serveIndex, serveDefault};
        server->SetFallbackRedirect("/files/");
        // The tests send their requests right after this without waiting, so they count on
        // Start(true) returning once the port is open.
        server->Start(true);
    }

    // Declared before the server on purpose of lifetime: members are destroyed in reverse order,
    // so the server goes before the files it serves.
    Site site;
    std::unique_ptr<TmodWebServer> server;
};

TEST_F(kvWebModulesServing, FoldersGetTheirSlashTheirDefaultDocumentOrTheirListing) {
    struct Case {
        const char* Path;
        int Status;
        const char* Location; // for 302
        const char* Body;     // for 200: a text the body holds
    };
    // A folder asked for without its slash is redirected, since relative links in its page would
    // otherwise resolve one level too high. For a missing file "files" falls back to the folder's
    // listing, whose title keeps the path as requested, whereas "strict" answers 401.
    const Case cases[] = {
        // The module's root: redirected to its "/", which serves the index.
        {"/files", 302, "/files/", ""},
        {"/files/", 200, "", "root index"},
        {"/files/pages", 302, "/files/pages/", ""},
        {"/files/pages/", 200, "", "pages index"},
        {"/files/pages/other.htm", 200, "", "other page"},
        {"/files/docs/a.txt", 200, "", "a"},
        {"/files/docs/", 200, "", "<h3>Index of /files/docs/</h3>"},
        // A missing file below an existing folder: the folder answers.
        {"/files/docs/missing.txt", 200, "", "<h3>Index of /files/docs/missing.txt</h3>"},
        {"/strict/docs/missing.txt", 401, "", ""},
        {"/strict/nothing/", 401, "", ""},
        // The redirect module: the site root only.
        {"/", 302, "/files/", ""},
        {"/elsewhere", 404, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const Answer answer = Fetch({URL(*server, c.Path)});
        EXPECT_EQ(answer.Status, c.Status);
        if (c.Status == 302) {
            EXPECT_EQ(answer.Field("Location"), c.Location);
        }
        if (c.Status == 200) {
            // Searches for the text anywhere in the body, because a listing is a whole HTML page
            // of which a row names just one part.
            EXPECT_NE(answer.Body.find(c.Body), std::string::npos) << answer.Body;
        }
    }
}

TEST_F(kvWebModulesServing, ListingsShowFoldersThenFilesEscapedAndWithoutHiddenNames) {
    const Answer answer = Fetch({URL(*server, "/files/docs/")});
    ASSERT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Field("Content-Type"), "text/html; Charset=utf-8");
    EXPECT_NE(answer.Field("Content-Length"), "");
    const std::string& body = answer.Body;
    // A name is escaped in two ways in one entry. The folder q'<i> becomes q%27%3Ci%3E in the
    // link, where URL rules apply, and q&#39;&lt;i&gt; in the visible text, where HTML rules
    // apply. Folders end in a slash in the link but not in the text.
    const std::vector<std::string> inOrder = {
        "<!DOCTYPE html>",
        "<title> Index of /files/docs/</title>",
        "<h4>Dirs</h4>",
        "<li>\r\n<a href=\"../\">..</a>\r\n<br/>\r\n</li>",
        "<a href=\"q%27%3Ci%3E/\">q&#39;&lt;i&gt;</a>",
        "<a href=\"sub%20dir/\">sub dir</a>",
        "<h4>Files</h4>",
        "<a href=\"a.txt\">a.txt</a>",
        "<a href=\"b%26c.txt\">b&amp;c.txt</a>",
        "</html>\r\n",
    };
    size_t at = 0;
    for (const std::string& part : inOrder) {
        SCOPED_TRACE(part);
        // Each search starts where the previous match ended, so the list checks the order of the
        // parts and not just their presence. A folder listed after the files would fail here.
        const size_t found = body.find(part, at);
        ASSERT_NE(found, std::string::npos) << body;
        at = found + part.size();
    }
    // Searched from the start of the body, so the name may appear neither as a link nor as text.
    EXPECT_EQ(body.find(".hidden"), std::string::npos);

    // The title is the request's path, escaped as well.
    const Answer inner = Fetch({URL(*server, "/files/docs/q'%3Ci%3E/")});
    ASSERT_EQ(inner.Status, 200);
    // The request carried %3C and %3E, and the title shows &lt; and &gt;. The path was thus
    // decoded first and then escaped for HTML; escaping the raw request would have left the
    // percent signs.
    EXPECT_NE(inner.Body.find("<h3>Index of /files/docs/q&#39;&lt;i&gt;/</h3>"), std::string::npos) << inner.Body;
    EXPECT_NE(inner.Body.find("<a href=\"inner.txt\">inner.txt</a>"), std::string::npos);
}

TEST_F(kvWebModulesServing, PathsOutOfTheRootAndHiddenSegmentsAreRefused) {
    struct Case {
        const char* Path;
        int Status;
    };
    // Leaving the root gives 401 from "strict", whether by plain dots, escaped dots, escaped
    // slashes, backslashes or a link. Hidden names give 403 from "files", also when the dot itself
    // is escaped. The last row is the counterpart: .well-known stays reachable.
    const Case cases[] = {
        {"/strict/../secret.txt", 401},
        {"/strict/%2e%2e/secret.txt", 401},
        {"/strict/docs/..%2f..%2fsecret.txt", 401},
        {"/strict/link/inside.txt", 401},
        {"/strict/docs\\..\\..\\secret.txt", 401},
        {"/files/.git/config", 403},
        {"/files/.git/", 403},
        {"/files/.env", 403},
        {"/files/docs/.hidden", 403},
        {"/files/docs/%2ehidden", 403},
        {"/files/.well-known/acme-challenge/token1", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // By default curl resolves "/../" before it sends the request. With --path-as-is the path
        // reaches the server as written, which these rows depend on.
        const Answer answer = Fetch({"--path-as-is", URL(*server, c.Path)});
        EXPECT_EQ(answer.Status, c.Status);
        // The three words are the contents of files the rows aim at. "secret" and "outside" are
        // looked for under every status, so an error page that repeated the path
        // "/strict/../secret.txt" would fail as well.
        EXPECT_EQ(answer.Body.find("secret"), std::string::npos);
        EXPECT_EQ(answer.Body.find("outside"), std::string::npos);
        EXPECT_EQ(answer.Body.find("[core]"), std::string::npos);
    }
    // With the smart search a path out of the root ends at the root itself.
    const Answer smart = Fetch({"--path-as-is", URL(*server, "/files/../secret.txt")});
    EXPECT_EQ(smart.Body, "root index");
}

TEST_F(kvWebModulesServing, InfoTellsTheProgramPathInDeveloperModeOnly) {
    // The option -X sets the method name as given, so curl also sends one that is not a standard
    // HTTP method.
    const Answer hidden = Fetch({"-X", "INFO", URL(*server, "/files/")});
    EXPECT_EQ(hidden.Status, 404);
    EXPECT_EQ(hidden.Body.find("the server is"), std::string::npos);

    // Connection threads read the setting: it changes while no server runs.
    server->Stop();
    kvUtils::DeveloperMode = true;
    server->Start(true);
    const Answer shown = Fetch({"-X", "INFO", URL(*server, "/files/")});
    server->Stop();
    // The setting is process-wide. It goes back before the results are checked, so later tests
    // start with it switched off.
    kvUtils::DeveloperMode = false;
    EXPECT_EQ(shown.Status, 200);
    // The server runs inside the test process, so the link /proc/self/exe, read here, names the
    // same program the server reports.
    EXPECT_EQ(shown.Body, "the server is: \"" + fs::read_symlink("/proc/self/exe").string() + "\"\r\n");
}

TEST_F(kvWebModulesServing, UploadsAreNotTakenUnlessAnOwnerRegistersPut) {
    const Answer answer = Fetch({"-X", "PUT", "--data-binary", "stored?", URL(*server, "/files/?FileName=new.txt")});
    EXPECT_FALSE(fs::exists(site.Root() / "new.txt"));
    // The exact code is left open. A status other than 0 shows that the server answered the PUT
    // and did not just drop the connection.
    EXPECT_NE(answer.Status, 0);
}

TEST(kvWebModules, OptionsNameTheMethodsAndTheAllowedOrigin) {
    Site site;
    auto server = NewServer();
    server->AddFileModule("open", site.RootText());
    server->AddFileModule("listed", site.RootText());
    TStringList origins;
    origins.AddStrings(std::vector<std::string>{"https://a.example", "https://b.example"});
    static_cast<TmodWebModule*>(server->Modules().Find("listed"))->SetOrigins(origins);
    server->Start(true);

    struct Case {
        const char* Path;
        std::vector<std::string> Headers;
        std::string Origin;
    };
    // The port is part of the Host header curl sends, so the expected origin can be put together
    // only after the start.
    const std::string host = "127.0.0.1:" + server->UsedPort();
    // An origin on the list is returned alone; any other, or none, gets the complete list joined
    // with commas. The header "Host:" without a value makes curl leave the field out, so the last
    // row has neither a list nor a host to answer with.
    const Case cases[] = {
        {"/listed/", {"Origin: https://b.example"}, "https://b.example"},
        {"/listed/", {"Origin: https://evil.example"}, "https://a.example,https://b.example"},
        {"/listed/", {}, "https://a.example,https://b.example"},
        // No list: the request's host, else "*".
        {"/open/", {"Origin: https://evil.example"}, host},
        {"/open/", {"Host:"}, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path + (c.Headers.empty() ? std::string() : " " + c.Headers[0]));
        std::vector<std::string> args{"-X", "OPTIONS"};
        for (const std::string& header : c.Headers)
            args.insert(args.end(), {"-H", header});
        args.push_back(URL(*server, c.Path));
        const Answer answer = Fetch(args);
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Field("server"), "kivolib.server/v1");
        EXPECT_EQ(answer.Field("Allow"), "GET, POST, PUT, DELETE, PATCH, HEAD, OPTIONS");
        // HasField insists on the exact spelling of the name, and the next checks add the value.
        // The singular form of the name has to be absent, so both cannot be sent side by side.
        EXPECT_TRUE(answer.HasField("Access-Control-Allow-Methods"));
        EXPECT_EQ(answer.Field("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, PATCH, HEAD, OPTIONS");
        EXPECT_FALSE(answer.HasField("Access-Control-Allow-Method"));
        EXPECT_EQ(answer.Field("Access-Control-Allow-Headers"),
                  "Location, Content-Type, Authorization, Accept, Origin, X-PINGOTHER");
        EXPECT_EQ(answer.Field("Access-Control-Allow-Origin"), c.Origin);
        EXPECT_EQ(answer.Body, "");
    }
}

TEST(kvWebModules, ForwardingToHttpsKeepsHostAndURIButNotThePlainPort) {
    auto server = NewServer();
    server->AddRedirectHttps();
    server->AddRedirectHttps();
    // The second call found the module already there and added nothing.
    ASSERT_EQ(server->Modules().Count(), 1);
    auto* forward = static_cast<TmodForwardHttpsModule*>(server->Modules().Find("ForwardHttps"));
    struct Case {
        std::string HttpsPort;
        std::vector<std::string> Headers;
        std::string Location;
    };
    // The port in the Host header belongs to plain HTTP and is removed; HttpsPort is added unless
    // it is empty or 443. With 8443 the host "[::1]:80" becomes "[::1]:8443", where the colons
    // inside the brackets are not taken for a port. The query is passed on as sent: decoding %26
    // would turn y=%26 into an empty y and a stray separator.
    const Case cases[] = {
        {"", {}, "https://127.0.0.1/a/b?x=1&y=%26"},
        {"", {"Host: shop.example:80"}, "https://shop.example/a/b?x=1&y=%26"},
        {"443", {"Host: shop.example:8080"}, "https://shop.example/a/b?x=1&y=%26"},
        {"8443", {"Host: shop.example"}, "https://shop.example:8443/a/b?x=1&y=%26"},
        {"8443", {"Host: [::1]:80"}, "https://[::1]:8443/a/b?x=1&y=%26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Location);
        // The module is read by the connection threads: it changes while
        // the server is stopped.
        server->Stop();
        forward->HttpsPort = c.HttpsPort;
        server->Start(true);
        std::vector<std::string> args;
        for (const std::string& header : c.Headers)
            args.insert(args.end(), {"-H", header});
        // Built inside the loop, because each restart may bind another free port.
        args.push_back(URL(*server, "/a/b?x=1&y=%26"));
        const Answer answer = Fetch(args);
        EXPECT_EQ(answer.Status, 302);
        EXPECT_EQ(answer.Field("Location"), c.Location);
    }
}

TEST(kvWebModules, PutStoresWholeUploadsUnderPlainNamesAndWithinTheLimit) {
    Site site;
    auto server = NewServer();
    server->AddFileModule("upload", site.RootText());
    auto* upload = static_cast<TmodWebFileModule*>(server->Modules().Find("upload"));
    // Uploads are opt-in: the module takes PUT once this command is registered, which has to
    // happen before the start.
    upload->RegisterCommand<TwebPutCommand>("PUT");
    // The limit lies between the two bodies used below, 600 bytes that fit and 1500 that do not.
    upload->MaxUploadSize = 1000;
    WriteFile(site.Root() / "kept.txt", "kept");
    server->Start(true);

    const std::string body(600, 'x');
    struct Case {
        std::string Query;
        int Status;
        std::string Stored; // the file under the root that now holds the body
    };
    // The name is decoded first and then reduced to what follows the last slash or backslash.
    // "..%2F..%2Fevil.txt" becomes "../../evil.txt" and is stored as evil.txt in the root.
    // "docs%2F" leaves an empty name and is refused, as are names beginning with a dot and the
    // name of an existing folder.
    const Case cases[] = {
        {"FileName=new.txt", 200, "new.txt"},
        {"FileName=kept.txt", 200, "kept.txt"},
        // Only the last component names the file.
        {"FileName=..%2F..%2Fevil.txt", 200, "evil.txt"},
        {"FileName=a%5Cb.txt", 200, "b.txt"},
        {"FileName=", 403, ""},
        {"", 403, ""},
        {"FileName=.htaccess", 403, ""},
        {"FileName=..", 403, ""},
        {"FileName=docs%2F", 403, ""},
        {"FileName=docs", 403, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Query);
        const Answer answer = Fetch({"-X", "PUT", "--data-binary", body, URL(*server, "/upload/?" + c.Query)});
        EXPECT_EQ(answer.Status, c.Status);
        if (!c.Stored.empty()) {
            // For kept.txt this also shows replacement: the old content is gone and nothing of it
            // follows the new body.
            EXPECT_EQ(ReadFile(site.Root() / c.Stored), body);
        }
    }
    EXPECT_FALSE(fs::exists(site.Dir.Path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(site.Root() / ".htaccess"));
    EXPECT_TRUE(fs::is_directory(site.Root() / "docs"));

    // Over the limit, by its length or as chunks: nothing changes.
    WriteFile(site.Root() / "kept.txt", "kept");
    const std::string large(1500, 'y');
    const Answer byLength = Fetch({"-X", "PUT", "--data-binary", large, URL(*server, "/upload/?FileName=kept.txt")});
    EXPECT_EQ(byLength.Status, 413);
    // A chunked request announces no length, so the limit can be noticed only while the data
    // arrives. The old file must nevertheless survive, which rules out writing into it before the
    // upload is complete.
    const Answer chunked = Fetch({"-X", "PUT", "-H", "Transfer-Encoding: chunked", "--data-binary", large,
                                  URL(*server, "/upload/?FileName=kept.txt")});
    EXPECT_EQ(chunked.Status, 413);
    EXPECT_EQ(ReadFile(site.Root() / "kept.txt"), "kept");
    // Shows that chunked uploads are accepted as such, so the 413 before came from the size and
    // not from the encoding.
    const Answer small = Fetch({"-X", "PUT", "-H", "Transfer-Encoding: chunked", "--data-binary", "chunks",
                                URL(*server, "/upload/?FileName=chunked.txt")});
    EXPECT_EQ(small.Status, 200);
    EXPECT_EQ(ReadFile(site.Root() / "chunked.txt"), "chunks");
    // After stored and refused uploads alike, no name beginning with ".upload" may be left in the
    // root.
    for (const auto& entry : fs::directory_iterator(site.Root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".upload")) << entry.path();
}

TEST(kvWebModules, DeleteAndDirWorkInsideThePublicPathOnly) {
    Site site;
    auto server = NewServer();
    server->AddFileModule("store", site.RootText());
    auto* store = static_cast<TmodWebFileModule*>(server->Modules().Find("store"));
    // Neither command comes with a file module by default in this test; both are registered by
    // hand before the start, as PUT is above.
    store->RegisterCommand<TmodDeleteFileCommand>("DELETE");
    store->RegisterCommand<TmodDirCommand>("DIR");
    WriteFile(site.Root() / "gone.txt", "x");
    server->Start(true);

    struct Case {
        const char* Path;
        int Status;
    };
    // Deleting is repeatable: a file that does not exist gives 200 like one that was removed.
    // Folders, the root itself, hidden names and paths that lead out of the root give 403, and the
    // checks after the loop confirm on disk that the refused targets are still there.
    const Case cases[] = {
        {"/store/gone.txt", 200},
        {"/store/docs/a.txt", 200},
        {"/store/never.txt", 200}, // nothing to delete
        {"/store/.env", 403},
        {"/store/.git/config", 403},
        {"/store/docs", 403},
        {"/store/../secret.txt", 403},
        {"/store/%2e%2e/secret.txt", 403},
        {"/store/link/inside.txt", 403},
        {"/store/", 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const Answer answer = Fetch({"--path-as-is", "-X", "DELETE", URL(*server, c.Path)});
        EXPECT_EQ(answer.Status, c.Status);
        if (c.Status == 200) {
            // The command answers in UTF-16LE, so the body is converted before it is compared.
            EXPECT_EQ(Utf16Lines(answer.Body), std::vector<std::string>{"OK"});
        }
    }
    EXPECT_FALSE(fs::exists(site.Root() / "gone.txt"));
    EXPECT_FALSE(fs::exists(site.Root() / "docs/a.txt"));
    for (const char* kept : {".env", ".git/config", "docs/b&c.txt"})
        EXPECT_TRUE(fs::exists(site.Root() / kept)) << kept;
    EXPECT_TRUE(fs::exists(site.Dir.Path() / "secret.txt"));
    EXPECT_TRUE(fs::exists(site.Dir.Path() / "outside/inside.txt"));

    // Gives the root a second visible file, written after index.html, so the listing below can
    // show numbering and order.
    WriteFile(site.Root() / "b.txt", "b");
    const Answer all = Fetch({"-X", "DIR", URL(*server, "/store/")});
    // Files are numbered from 0 in order of name. The folders docs and pages, the link and the
    // names with a leading dot do not appear. In the filtered listing the count starts at 0 again.
    EXPECT_EQ(Utf16Lines(all.Body), (std::vector<std::string>{"OK", "0: b.txt", "1: index.html"}));
    const Answer filtered = Fetch({"-X", "DIR", URL(*server, "/store/?Filter=*.html")});
    EXPECT_EQ(Utf16Lines(filtered.Body), (std::vector<std::string>{"OK", "0: index.html"}));
    EXPECT_EQ(Fetch({"-X", "DIR", URL(*server, "/store/?Filter=docs%2F*.*")}).Status, 403);
}

TEST(kvWebModules, EventServersHandEveryRequestToTheirProcedure) {
    // The procedure is handed over as a shared pointer, and the server comes with its module "web"
    // already in place, reachable under the alias "doc".
    auto server = rtl::New<TmodWebEventServer>("0", std::make_shared<TTextProc>());
    server->SetBind("127.0.0.1");
    ASSERT_NE(server->Modules().Find("web"), nullptr);
    EXPECT_EQ(server->Modules().Find("web")->AliasName(), "doc");
    server->Start(true);
    // CurrentPath is what follows the alias, without a leading slash: "/doc/x/y" arrives as "x/y".
    EXPECT_EQ(Fetch({URL(*server, "/doc/x/y")}).Body, "event GET x/y");
    EXPECT_EQ(Fetch({"-X", "POST", "-d", "a", URL(*server, "/doc/z")}).Body, "event POST z");
}

TEST(kvWebModules, NotFoundAndInternalErrors) {
    auto server = NewServer();
    server->Add<TmodWebModule>("bare", "bare");
    server->SetNotfound();
    server->SetNotfound();
    // One module named "bare" and one for unknown paths; the repeated SetNotfound did not add a
    // third.
    EXPECT_EQ(server->Modules().Count(), 2);
    server->Start(true);
    const Answer missing = Fetch({URL(*server, "/anything")});
    EXPECT_EQ(missing.Status, 404);
    EXPECT_EQ(missing.Field("Content-Type"), "text/plain; Charset=utf-8");
    EXPECT_EQ(missing.Body, "404 Not Found");
    // A module without any command answers 500 and closes.
    const Answer broken = Fetch({URL(*server, "/bare/x")});
    EXPECT_EQ(broken.Status, 500);
    // The status line is the whole header. There is no Content-Length, so the client learns the
    // end of the answer from the closing of the connection.
    EXPECT_EQ(broken.Header, std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"});
}

TEST(kvWebModules, FileModulesNeedAHomePath) {
    Site site;
    auto server = NewServer();
    server->AddFileModule("files", "");
    // The missing path is noticed at the start and not when the module is added, which lets a
    // module be added first and given its path later.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { server->Start(true); }), "Home path not set!");
    // A start that throws must leave the server inactive; otherwise the changes below would meet a
    // server that counts as running.
    EXPECT_FALSE(server->Active());
    // The modules take changes again, and the server starts once it is right.
    static_cast<TmodWebModule*>(server->Modules().Find("files"))->SetPublicPath(site.RootText());
    server->SetNotfound();
    server->Start(true);
    EXPECT_EQ(Fetch({URL(*server, "/files/")}).Body, "root index");
}

TEST(kvWebModules, ModulesAreAddedOnce) {
    auto server = NewServer();
    server->AddFileModule("files", "/srv/a");
    server->AddFileModule("files", "/srv/b");
    server->AddChallengeAcme("");
    server->AddChallengeAcme("/srv/acme");
    server->AddChallengeAcme("/srv/other");
    server->SetFallbackRedirect("/first");
    server->SetFallbackRedirect("/second");
    // Three modules remain from seven calls. For file and challenge modules the first usable path
    // stays, and the empty one does not take the place of "/srv/acme". The redirect differs: its
    // second call replaces the target. The server is never started, so these folders need not
    // exist.
    ASSERT_EQ(server->Modules().Count(), 3);
    auto* files = static_cast<TmodWebFileModule*>(server->Modules().Find("files"));
    EXPECT_EQ(files->PublicPath(), "/srv/a");
    EXPECT_EQ(files->Level, -1);
    EXPECT_EQ(files->UseKeepAlive(), ovUndefined);
    EXPECT_EQ(files->UseCompressing(), ovNo);
    EXPECT_TRUE(files->UseWebSocket());
    EXPECT_EQ(files->Protocols(), (std::vector<std::string>{"HTTP/1.0", "HTTP/1.1"}));
    EXPECT_EQ(files->DefaultDocuments().ToStringArray(),
              (std::vector<std::string>{"index.html", "index.htm", "default.html", "default.htm"}));
    auto* acme = static_cast<TmodWebFileModule*>(server->Modules().Find("well-known"));
    EXPECT_EQ(acme->AliasName(), ".well-known");
    EXPECT_EQ(acme->PublicPath(), "/srv/acme");
    auto* redirect = static_cast<TmodRedirectModule*>(server->Modules().Find("redirect"));
    EXPECT_EQ(redirect->AliasName(), "");
    EXPECT_EQ(redirect->RedirectTo, "/second");
    // A new server is set to port 80 until SetPort changes it; NewServer is not used here because
    // it sets its own port.
    EXPECT_EQ(rtl::New<TmodWebServer>()->Port(), "80");
}

TEST(kvWebModules, ChallengeFilesAreServedFromTheirOwnFolder) {
    Site site;
    kvtest::TempDir acme;
    // The alias .well-known stands for the folder itself, so the file sits under acme-challenge
    // without a .well-known level: "/.well-known/acme-challenge/tok-EN_1" maps to
    // acme-challenge/tok-EN_1 in this directory.
    WriteFile(acme.Path() / "acme-challenge/tok-EN_1", "key authorization");
    auto server = NewServer();
    server->AddChallengeAcme(acme.Path().string());
    // The other two modules are there as competitors, so the answer also proves that the request
    // is routed to the challenge module.
    server->AddFileModule("files", site.RootText());
    server->SetNotfound();
    server->Start(true);
    const Answer answer = Fetch({URL(*server, "/.well-known/acme-challenge/tok-EN_1")});
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "key authorization");
}

TEST(kvWebModules, DefaultURLs) {
    struct Case {
        bool Secure;
        std::string Port;
        std::string Domain;
        std::string Namespace;
        std::string Expected;
    };
    // The port is left out when it is the scheme's own, 80 for http and 443 for https. An empty
    // domain becomes localhost. The namespace gets a leading slash if it lacks one, so "v1" and
    // "/api" both form one path segment before the module's name.
    const Case cases[] = {
        {false, "80", "", "", "http://localhost/files"},
        {false, "8080", "", "", "http://localhost:8080/files"},
        {true, "8443", "shop.example", "", "https://shop.example:8443/files"},
        {true, "443", "shop.example", "/api", "https://shop.example/api/files"},
        {false, "80", "shop.example", "v1", "http://shop.example/v1/files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        auto server = rtl::New<TmodWebServer>();
        server->SetPort(c.Port);
        server->SetIsSecure(c.Secure);
        server->AddFileModule("files", "/srv");
        auto* module = static_cast<TmodWebModule*>(server->Modules().Find("files"));
        module->Domain = c.Domain;
        module->Namespace = c.Namespace;
        EXPECT_EQ(module->GetDefaultURL(), c.Expected);
    }
}

// --- the registry ---------------------------------------------------------------------------

TEST(kvWebModules, TheRegistryNamesStartsAndStopsItsServers) {
    Site site;
    TWebServers servers;
    // An empty registry has no default to return, and it reports this with an exception, not a
    // null pointer.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)servers.Default(); }), "No web server");

    auto first = NewServer();
    first->AddFileModule("files", site.RootText());
    auto kept = NewServer();
    kept->AddFileModule("files", site.RootText());
    auto disabled = NewServer();
    disabled->Enabled = false;
    // Taken before the move below, which leaves the unique_ptr empty.
    TmodWebServer* owned = first.get();
    // The return value is the position in the registry, counted from 0, and Servers(0) finds the
    // server by it later.
    EXPECT_EQ(servers.AddServer("First", std::move(first), {wsoOwnIt}), 0);
    // Passed as a plain pointer without wsoOwnIt, so the unique_ptr in this test stays the owner.
    // The wsoDefault option makes it the default although it was added second.
    EXPECT_EQ(servers.AddServer("Kept", kept.get(), {wsoDefault}), 1);
    EXPECT_EQ(servers.AddServer("Off", disabled.get(), {}), 2);
    EXPECT_EQ(owned->Name(), "First");
    // Names are looked up without regard to letter case.
    EXPECT_TRUE(servers.Find("first")->OwnIt());
    EXPECT_FALSE(servers.Find("KEPT")->OwnIt());
    EXPECT_EQ(servers.Servers(0), owned);
    EXPECT_EQ(servers.Default(), kept.get());

    servers.Start();
    EXPECT_TRUE(servers.Started());
    // The registry's Start is not taken to mean that the ports are open already. Each server gets
    // up to 100 tries of 10 ms, about a second, to connect before it is asked.
    for (TmodWebServer* server : {owned, kept.get()})
        for (int i = 0; i < 100 && !server->Connected(); ++i)
            TThread::Sleep(10);
    EXPECT_TRUE(servers.Find("First")->Started());
    EXPECT_TRUE(servers.Find("Kept")->Started());
    // A disabled server stays registered but is passed over by Start.
    EXPECT_FALSE(servers.Find("Off")->Started());
    EXPECT_EQ(Fetch({URL(*owned, "/files/")}).Body, "root index");
    EXPECT_EQ(Fetch({URL(*kept, "/files/")}).Body, "root index");

    // An active server keeps its name, and nothing is added.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { servers.AddServer("Other", kept.get(), {}); }),
              "Server is active you cannot change the name");
    // The entry is refused as a whole: adding under another name would rename the running server,
    // so the count stays at three.
    EXPECT_EQ(servers.Count(), 3);

    servers.Stop();
    EXPECT_FALSE(servers.Started());
    EXPECT_FALSE(owned->Active());
    EXPECT_FALSE(kept->Active());

    servers.Remove(servers.Find("Kept"));
    // With the default entry removed, the registry falls back to the first server in its list.
    EXPECT_EQ(servers.Default(), owned);
}

namespace {

// Answers every request after a pause, so that a request can be under way
// when its server goes; counts the answers.
class TSlowProc : public TmodWebEventProc {
public:
    // Started is set before the pause, so the test knows the request is inside the procedure while
    // 200 ms of work remain. Answered is raised after the text has been handed to the response.
    void Invoke(TwebRequest& /*Request*/, TwebResponse& Response, TmodRespondResult& /*Result*/) override {
        Started = true;
        TThread::Sleep(200);
        Response.RespondText("late");
        ++Answered;
    }
    // Both are atomic because a connection thread writes them while the test's thread reads them.
    std::atomic<bool> Started{false};
    std::atomic<int> Answered{0};
};

} // namespace

// A registry that goes (as the process-wide one does at exit) stops every
// server it owns before any part of one is freed: a request under way is
// answered or cut off, never served by a half-destroyed server.
TEST(kvWebModules, ARegistryStopsItsServersBeforeFreeingThem) {
    // Shared with the server and declared outside the block, so the counters can still be read
    // after the registry and its server are gone.
    auto proc = std::make_shared<TSlowProc>();
    // The two sockets are declared outside the block as well: the client side stays open, and a
    // close seen later must come from the server.
    kvtest::Fd kept;
    kvtest::Fd busy;
    {
        // Destroyed at the closing brace of this block. That is the step under test, and it
        // happens while the slow request is usually still waiting.
        TWebServers servers;
        auto server = rtl::New<TmodWebEventServer>("0", proc);
        server->SetBind("127.0.0.1");
        TmodWebEventServer* running = server.get();
        servers.AddServer("Events", std::move(server), {wsoOwnIt});
        running->Start(true);
        const auto port = static_cast<uint16_t>(std::stoi(running->UsedPort()));
        // This connection never sends anything. It stands for an idle client, whose thread has to
        // be released too when the server goes.
        kept = kvtest::ConnectLoopback(port);
        busy = kvtest::ConnectLoopback(port);
        const std::string request = "GET /doc/x HTTP/1.1\r\nHost: h\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
        // could end the whole test program.
        ASSERT_EQ(::send(busy.Get(), request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        // Waits up to 500 times 10 ms for the request to reach the procedure. Leaving the block
        // earlier might test a server with no request under way.
        for (int i = 0; i < 500 && !proc->Started; ++i)
            TThread::Sleep(10);
        ASSERT_TRUE(proc->Started);
    }
    // Both connections are closed (the busy one perhaps after its answer).
    for (const kvtest::Fd* connection : {&kept, &busy}) {
        std::string received;
        char buffer[512];
        ssize_t got = 0;
        pollfd watched{connection->Get(), POLLIN, 0};
        // Reads until recv returns something other than data. The value 0 means the server closed
        // the connection in order, while a reset would give -1 and fail the check below. The poll
        // bounds each wait to five seconds.
        while (::poll(&watched, 1, 5000) > 0 && (got = ::recv(connection->Get(), buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, static_cast<size_t>(got));
        EXPECT_EQ(got, 0) << received;
    }
    // One request was sent, so one answer is the most there can be; none is fine too, if the
    // request was cut off.
    EXPECT_LE(proc->Answered, 1);
}

TEST(kvWebModules, TheProcessRegistryIsOne) {
    // Both calls must return a reference to the same object, or servers registered in one place
    // would be missing in another.
    EXPECT_EQ(&WebServers(), &WebServers());
}

// --- signed tokens --------------------------------------------------------------------------

TEST(kvWebModules, TokensHaveThreeParts) {
    // The check is about form alone: exactly two dots. ".." passes with three empty parts, so a
    // true result says nothing about content or signature.
    const std::pair<const char*, bool> cases[] = {{"", false},     {"a", false}, {"a.b", false},
                                                  {"a.b.c", true}, {"..", true}, {"a.b.c.d", false}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsJWT(text), expected);
    }
}

TEST(kvWebModules, TokensRoundTripWithTheirSecretOnly) {
    // The name holds a letter outside ASCII, which shows that the UTF-8 bytes survive encoding and
    // decoding.
    const std::string payload = R"({"sub":"user-1","name":"Zoë","admin":true})";
    const std::string token = JWTEncode(payload, "s3cret");
    EXPECT_TRUE(IsJWT(token));
    // Standard, padded Base64 of the fixed header and the payload.
    EXPECT_TRUE(token.starts_with("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."));
    // Everything before the last dot, header and payload with the dot between them, is what the
    // signature covers.
    const std::string signedPart = token.substr(0, token.rfind('.'));
    int status = 0;
    // The signature is computed a second time with the openssl and base64 tools, so the test does
    // not measure the library against itself. The option -w0 keeps base64 from breaking the line.
    const std::string mac =
        kvtest::RunTool({"openssl", "dgst", "-sha256", "-hmac", "s3cret", "-binary"}, signedPart, status);
    ASSERT_EQ(status, 0);
    const std::string expected = kvtest::RunTool({"base64", "-w0"}, mac, status);
    EXPECT_EQ(token.substr(token.rfind('.') + 1), expected);

    std::unique_ptr<TDON_Object> object = JWTPayload(token, "s3cret");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(kvFields::ReadAsString(TDON_Value::Values(object.get(), "sub")), "user-1");
    EXPECT_EQ(kvFields::ReadAsString(TDON_Value::Values(object.get(), "name")), "Zoë");

    const std::string header = token.substr(0, token.find('.'));
    const std::string signature = token.substr(token.rfind('.') + 1);
    std::string flipped = signature;
    // Picks a letter that differs from the present one. The first character is used because all
    // its bits count: 32 bytes fill 43 characters with 2 bits to spare, so a change near the end
    // could decode to the same bytes.
    flipped[0] = flipped[0] == 'A' ? 'B' : 'A';
    const std::string forged = kvBase64::Base64Encode(R"({"sub":"admin"})");
    // The rows fail at different stages. Some have a wrong signature or a wrong number of parts.
    // The JWTEncode rows are signed correctly but carry a payload that is empty, no JSON, an array
    // in place of an object, or cut short. The last one has a matching signature over "abc", which
    // is no complete Base64 group of four.
    const struct {
        std::string Token;
        std::string Secret;
    } refused[] = {
        {token, "other"},
        {token, ""},
        {signedPart + "." + flipped, "s3cret"},
        {signedPart + "." + signature.substr(0, signature.size() - 1), "s3cret"},
        {header + "." + forged + "." + signature, "s3cret"},
        {token + ".x", "s3cret"},
        {signedPart, "s3cret"},
        {JWTEncode("", "s3cret"), "s3cret"},
        {JWTEncode("not json", "s3cret"), "s3cret"},
        {JWTEncode("[1,2]", "s3cret"), "s3cret"},
        {JWTEncode(R"({"a":)", "s3cret"), "s3cret"},
        {header + ".abc." + kvOpenSSL::HmacSHA256Base64("s3cret", header + ".abc"), "s3cret"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Token + " / " + c.Secret);
        // A refused token gives a null pointer and no exception, so callers have to test the
        // result before using it.
        EXPECT_EQ(JWTPayload(c.Token, c.Secret), nullptr);
    }
}

// Renewal against pebble, which fetches the http-01 challenge from the
// server's "well-known" module.
TEST(kvWebModules, RenewCertificateAnswersTheChallengeFromTheWellKnownModule) {
    if (::access(kvtest::kPebble.c_str(), X_OK) != 0) GTEST_SKIP() << kvtest::kPebble << " is not installed";
    kvtest::TempDir dir;
    std::filesystem::create_directories(dir.File("www"));
    auto server = NewServer();
    server->AddChallengeAcme(dir.File("www"));
    server->Start(true);
    // The ACME server is told the port of the web server, since the free port is not the one
    // http-01 normally uses.
    kvtest::PebbleServer pebble(false, server->UsedPort());
    ASSERT_TRUE(pebble.Listening()) << kvtest::ReadFile(pebble.LogFile());
    // OpenSSL reads its trusted certificates from the file this variable names, so the test
    // server's own CA is accepted as long as the object lives.
    const kvtest::ScopedEnvironment trustTestCA("SSL_CERT_FILE", pebble.Chain.CA.Cert);
    // Both addresses are global variables. They are kept here and put back at the end, and they
    // change after the ASSERT above, so leaving the test there needs no restoring.
    const std::string saved[] = {kvWebModules::AcmeDirectoryURL, kvWebModules::AcmeStagingDirectoryURL};
    kvWebModules::AcmeDirectoryURL = pebble.DirectoryURL();
    kvWebModules::AcmeStagingDirectoryURL = pebble.DirectoryURL();

    const std::string certificate = dir.File("certs/cert.pem");
    std::vector<std::string> log;
    const TacmeLog onLog = [&log](const std::string& S) { log.push_back(S); };
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] {
                  RenewCertificate("localhost", "", certificate, dir.File("certs/key.pem"), dir.File("www"), false,
                                   onLog);
              }),
              "Domain and EMail must be defined");
    // The refused call wrote no certificate, and a file that is not there counts as INT_MAX days
    // left.
    EXPECT_EQ(GetCertDaysLeft(certificate), INT_MAX);

    for (const bool staging : {false, true}) {
        SCOPED_TRACE(staging);
        // Both addresses lead to the same test server, so the flag shows in the names of the
        // account files: each mode keeps its own key and account id, and the second round must not
        // reuse the first one's.
        RenewCertificate("localhost", "admin@example.test", certificate, dir.File("certs/key.pem"), dir.File("www"),
                         staging, onLog);
        const std::string suffix = staging ? "-staging" : "";
        EXPECT_TRUE(std::filesystem::exists(dir.File("certs/acme-account" + suffix + ".key")));
        EXPECT_TRUE(std::filesystem::exists(dir.File("certs/acme-account" + suffix + ".kid")));
    }
    // Reads the certificate with the openssl tool and looks for the domain among its alternative
    // names, where clients check it.
    EXPECT_NE(kvtest::RunTool({"openssl", "x509", "-noout", "-ext", "subjectAltName", "-in", certificate})
                  .find("DNS:localhost"),
              std::string::npos);
    EXPECT_GT(GetCertDaysLeft(certificate), 0);
    EXPECT_EQ(GetCertExpiryDate(certificate), CertExpiryDate(certificate));
    // The challenge file was served and is gone.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("www/acme-challenge")));
    kvWebModules::AcmeDirectoryURL = saved[0];
    kvWebModules::AcmeStagingDirectoryURL = saved[1];
}
