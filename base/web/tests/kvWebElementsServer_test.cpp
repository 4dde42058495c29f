// A web module on a loopback module server, asked by curl and by a python3
// WebSocket client.

#include "base/web/tests/kvWebTesting.h"

#include "base/net/kvMultipartData.h"

#include "base/net/tests/kvHttpTesting.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "base/net/tests/kvNetTesting.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The pages are made and freed while the server handles requests and the tests read the counters
// from their own thread, hence atomics. The "Alive" counters go up in a constructor and down in
// the destructor, so a page left behind keeps them above 0; the "Made" counters only grow, over
// all tests of the process.
std::atomic<int> gFreshAlive{0};
std::atomic<int> gFreshMade{0};
std::atomic<int> gSessionMade{0};
std::atomic<int> gFailingAlive{0};
// Guards gAttachedMessages, which TLivePage::AttachedMessage fills and the tests clear and read.
std::mutex gAttachedLock;
std::vector<std::string> gAttachedMessages;

// Writes "<instance>:<handle of its item>" in its page.
class TFreshPage : public THTML {
    KVW_SCHEMA_CLASS(TFreshPage, "TFreshPage", THTML)
public:
    TFreshPage(TkvwWeb* W, const std::string& N, const std::string& R) : THTML(W, N, R) {
        // The number is the result of the increment itself, so two pages made at the same moment
        // still get different ones.
        Serial = ++gFreshMade;
        ++gFreshAlive;
    }
    ~TFreshPage() override { --gFreshAlive; }
    int Serial;

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        auto* tag = TkvwElement::New<kvwtest::TTag>(Document()->Body()->Main(), TkvwElementKinds{});
        // The name carries the page's number into the answer, as in "fresh3-handle" followed by
        // the handle, so a test can tell which instance answered.
        tag->Name = "fresh" + std::to_string(Serial) + "-handle" + std::to_string(tag->GenHandle());
    }
};

// One instance per session, kept between requests.
class TSessionPage : public THTML {
    KVW_SCHEMA_CLASS(TSessionPage, "TSessionPage", THTML)
public:
    // A second instance would show a higher number in its page. Two equal answers therefore mean
    // that the same instance gave both.
    TSessionPage(TkvwWeb* W, const std::string& N, const std::string& R) : THTML(W, N, R) { Serial = ++gSessionMade; }
    static TkvwSchemaCapabilities GetCapabilities() { return {schemaStatic, schemaSession}; }
    int Serial;

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        auto* tag = TkvwElement::New<kvwtest::TTag>(Document()->Body()->Main(), TkvwElementKinds{});
        // Reference is written between brackets so that a test can see which session the page was
        // made for, "ref[alpha]" for the session "alpha".
        tag->Name = "session-instance-" + std::to_string(Serial) + "-ref[" + Reference + "]";
    }
};

// Answering raises.
class TFailingPage : public THTML {
    KVW_SCHEMA_CLASS(TFailingPage, "TFailingPage", THTML)
public:
    // Counted up here and down in the destructor, so a test can see whether the page was freed
    // although its answer raised.
    TFailingPage(TkvwWeb* W, const std::string& N, const std::string& R) : THTML(W, N, R) { ++gFailingAlive; }
    ~TFailingPage() override { --gFailingAlive; }

protected:
    void DoChildRespond(TkvwElement*, TkvwContext&) override {}
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        TkvwElement::New<kvwtest::TBoom>(Document()->Body()->Main(), TkvwElementKinds{});
    }
};

// "name=<field> doc=<client file name>:<first line> in <folder>" of a form.
std::string DescribeForm(TDON_Value* Data) {
    // dynamic_cast gives null for null as well as for another type, so a request without data and
    // one with a JSON body both read "no form".
    auto* form = dynamic_cast<TkvMultipartData*>(Data);
    if (form == nullptr) return "no form";
    const TMPDItem* name = form->Find("name");
    // A missing "name" leaves "name=" with nothing behind it and is not an error.
    std::string text = "name=";
    if (name && name->Value()) text += name->Value()->GetAsString();
    // A plain text field called "doc" is not a TMPDFile and is left out, as is a missing one.
    if (const auto* doc = dynamic_cast<TMPDFile*>(form->Find("doc"))) {
        // The content is read back from the stored file on disk, not from the form object, so the
        // text also shows that the upload is there while the page answers.
        std::ifstream stored(doc->StoredPath());
        std::string content;
        // Takes the first line without its line end: "quarterly figures\n" gives "quarterly
        // figures".
        std::getline(stored, content);
        text += " doc=" + doc->FileName() + ":" + content + " in " +
                fs::path(doc->StoredPath()).parent_path().filename().string();
    }
    return text;
}

// Serves a public folder; a session API: "login/<id>", "logout", "whoami",
// "users" (answers with the rest of the path).
class TSitePage : public THTML {
    KVW_SCHEMA_CLASS(TSitePage, "TSitePage", THTML)
public:
    using THTML::THTML;
    static TkvwSchemaCapabilities GetCapabilities() { return {schemaStatic}; }

    // API items answer before the first compose, so they come with the schema.
    void Created() override {
        THTML::Created();
        // Besides the files themselves, a folder's default page is served: the address "docs/"
        // answers with its index.html.
        ServeFiles = {serveEnabled, serveDefault};
        API().Add(std::make_unique<TkvwAPIitem>("login", std::vector<std::string>{"GET"}, "login",
                                                [](TkvwContext& Ctx, bool& Result) {
                                                    // CurrentPath is what follows the item's own path.
                                                    // For "/app/site/login/u7" it is "/u7", and dropping
                                                    // the slash leaves the session ID "u7"; the address
                                                    // has to name an ID.
                                                    Ctx.GetSession()->SetID(Ctx.CurrentPath.substr(1));
                                                    Ctx.Response()->RespondText("in");
                                                    Result = true;
                                                }));
        API().Add(std::make_unique<TkvwAPIitem>("logout", std::vector<std::string>{}, "logout",
                                                [](TkvwContext& Ctx, bool& Result) {
                                                    // An empty ID ends the session; the answer then
                                                    // carries the session cookie with no value and
                                                    // max-age=0.
                                                    Ctx.GetSession()->SetID("");
                                                    Ctx.Response()->RespondText("out");
                                                    Result = true;
                                                }));
        // The method is in small letters here and in capitals for "login"; the tests reach both
        // items with a GET.
        API().Add(std::make_unique<TkvwAPIitem>("whoami", std::vector<std::string>{"get"}, "whoami",
                                                [](TkvwContext& Ctx, bool& Result) {
                                                    // The brackets make an empty ID visible: a request
                                                    // without a session answers "[]".
                                                    Ctx.Response()->RespondText("[" + Ctx.GetSession()->ID() + "]");
                                                    Result = true;
                                                }));
        // What a posted form held: its "name" field and its "doc" upload.
        API().Add(std::make_unique<TkvwAPIitem>("form", std::vector<std::string>{"POST"}, "form",
                                                [](TkvwContext& Ctx, bool& Result) {
                                                    Ctx.Response()->RespondText(DescribeForm(Ctx.Data));
                                                    Result = true;
                                                }));
        // Takes the "doc" upload into the private folder's "kept".
        API().Add(std::make_unique<TkvwAPIitem>(
            "keep", std::vector<std::string>{"POST"}, "keep", [](TkvwContext& Ctx, bool& Result) {
                // Without a form, or without an upload called "doc", doc is null; nothing is moved
                // and the answer is "nothing".
                auto* form = dynamic_cast<TkvMultipartData*>(Ctx.Data);
                auto* doc = form ? dynamic_cast<TMPDFile*>(form->Find("doc")) : nullptr;
                if (doc) {
                    // The stored file lies in the private folder's "temp". Its parent's parent is
                    // the private folder itself, so "kept" becomes a neighbour of "temp".
                    const fs::path kept = fs::path(doc->StoredPath()).parent_path().parent_path() / "kept";
                    fs::create_directories(kept);
                    // A rename cannot cross file systems, which is no concern between two folders
                    // of the same parent. The file takes the name the client gave it.
                    fs::rename(doc->StoredPath(), kept / doc->FileName());
                    // Called after the move: if rename throws, this line is not reached and the
                    // upload is not marked as kept.
                    doc->Keep();
                }
                Ctx.Response()->RespondText(doc ? "kept" : "nothing");
                Result = true;
            }));
        API().Add(std::make_unique<TkvwAPIitem>("users", std::vector<std::string>{}, "users",
                                                [](TkvwContext& Ctx, bool& Result) {
                                                    Ctx.Response()->RespondText("user " + Ctx.CurrentPath);
                                                    Result = true;
                                                }));
    }
};

// An interactive page with an input-like element; "poke" sends it a change
// holding a quote.
class TLivePage : public THTML {
    KVW_SCHEMA_CLASS(TLivePage, "TLivePage", THTML)
public:
    using THTML::THTML;
    static TkvwSchemaCapabilities GetCapabilities() { return {schemaStatic}; }
    // Whether a live connection has taken that name yet.
    bool HasAttachmentNamed(const std::string& Name) {
        // The lock is held for the whole walk, because connections attach and leave while requests
        // are being answered. Shared is enough, as the list is only read.
        std::shared_lock lock(Attachments().Lock());
        for (TkvwAttachment* attachment : Attachments())
            if (attachment->Name() == Name) return true;
        return false;
    }
    void AttachedMessage(const std::string& S) override {
        // Live connections bring the messages in while a test may be looking at them, so the list
        // is touched only under its lock.
        std::lock_guard lock(gAttachedLock);
        gAttachedMessages.push_back(S);
    }

    void Created() override {
        THTML::Created();
        Interactive = true;
        API().Add(std::make_unique<TkvwAPIitem>("tell", std::vector<std::string>{}, "tell",
                                                [this](TkvwContext& Ctx, bool& Result) {
                                                    // Nothing is sent until alice is attached, so the
                                                    // test can repeat the call until it hears "told" and
                                                    // finds just one set of messages.
                                                    if (!HasAttachmentNamed("alice")) {
                                                        Ctx.Response()->RespondText("alone");
                                                        Result = true;
                                                        return;
                                                    }
                                                    // Bob's message goes first: if it reached alice's
                                                    // connection by mistake, it would stand before her
                                                    // own in what the client prints.
                                                    SendMessage("bob", "to bob");
                                                    SendMessage("alice", "to alice");
                                                    Ctx.Response()->RespondText("told");
                                                    Result = true;
                                                }));
        API().Add(std::make_unique<TkvwAPIitem>("poke", std::vector<std::string>{}, "poke",
                                                [this](TkvwContext& Ctx, bool& Result) {
                                                    TkvwElement* input = FindByID("name-box");
                                                    // SendInteractive is given the members without the
                                                    // outer braces; the message that arrives has them,
                                                    // with an "element" member holding the ID in front.
                                                    // JsonString supplies the quotes around the content
                                                    // and escapes the quotes and the line end within it.
                                                    input->SendInteractive(R"("command": "change", "content": )" +
                                                                           kvWebElements::JsonString("say \"hi\"\n"));
                                                    // The change is sent in either case, and the answer
                                                    // tells the test whether a connection was there. It
                                                    // repeats the call until it reads "sent".
                                                    Ctx.Response()->RespondText(Attached() ? "sent" : "alone");
                                                    Result = true;
                                                }));
        // A real input: "value" answers its value, "retype" sets it to what
        // it holds, then to "new text", then sends a marker.
        auto* typed = TkvwElement::New<THTML::TInput>(Document()->Body()->Main(), "Typed", "start");
        // This input is made in Created, not in DoCompose, so the items below can hold a pointer
        // to it from the start. The ID is what the browser's messages name as their "element".
        typed->ID = "typed-box";
        API().Add(std::make_unique<TkvwAPIitem>("value", std::vector<std::string>{}, "value",
                                                [typed](TkvwContext& Ctx, bool& Result) {
                                                    Ctx.Response()->RespondText(typed->Value());
                                                    Result = true;
                                                }));
        API().Add(std::make_unique<TkvwAPIitem>("retype", std::vector<std::string>{}, "retype",
                                                [typed](TkvwContext& Ctx, bool& Result) {
                                                    // Setting the value that is already there is
                                                    // expected to send nothing.
                                                    typed->SetValue(typed->Value());
                                                    typed->SetValue("new text");
                                                    // The marker closes the sequence. Without it a test
                                                    // could not tell a message that was never sent from
                                                    // one still on its way.
                                                    typed->SendInteractive(R"("command": "marker")");
                                                    Ctx.Response()->RespondText("done");
                                                    Result = true;
                                                }));
    }

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        // Made in DoCompose, unlike "typed-box", so "poke" finds it in a composed page.
        TkvwElement::New<kvwtest::TInput>(Document()->Body()->Main(), TkvwElementKinds{})->ID = "name-box";
    }
};

// Gives each test a folder tree and a server of its own. Requests go through curl, live
// connections through a python3 script, and both see the server only from outside, while Module
// lets a test change its settings.
class kvWebElementsServer : public ::testing::Test {
protected:
    void SetUp() override {
        Public = Dir.Path() / "public";
        fs::create_directories(Public / "docs");
        // "public2" begins with the name of the served folder. A check that compares paths as
        // plain text would take it for a part of "public".
        fs::create_directories(Dir.Path() / "public2");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the server starts.
        std::ofstream(Public / "hello.txt") << "hello file";
        std::ofstream(Public / ".secret") << "hidden";
        std::ofstream(Public / "docs" / "index.html") << "docs index";
        std::ofstream(Dir.Path() / "public2" / "stolen.txt") << "sibling";

        Server = rtl::New<TmodWebServer>();
        Server->SetBind("127.0.0.1");
        Server->SetPort("0");
        Module = Server->Add<TkvwWebModule>("web", "app");
        Module->Domain = "127.0.0.1";
        TkvwWeb& web = Module->Web();
        web.PublicPath = Public.string();
        // The private folder is only named here, not made. Uploads are later looked for in its
        // "temp".
        web.PrivatePath = (Dir.Path() / "private").string();
        web.RegisterSchema<TFreshPage>("fresh");
        web.RegisterSchema<TSessionPage>("mine");
        web.RegisterSchema<TFailingPage>("fail");
        web.RegisterSchema<TSitePage>("site");
        web.RegisterSchema<TLivePage>("live");
        // The renderer list lasts for the whole process while SetUp runs for each test, so the
        // test renderer is registered only if it is not there yet.
        if (!kvWebElements::Renderers().FindBy(kvwtest::TTestRenderer::StaticClass()))
            kvWebElements::Renderers().RegisterRenderer("test", kvwtest::TTestRenderer::StaticClass());
        // The Bootstrap renderer registers first; these pages use the test one.
        kvWebElements::Renderers().Switch(kvwtest::TTestRenderer::StaticClass());
        Server->Start(true);
    }
    void TearDown() override {
        // The server is stopped before it is released, and the renderer list, which outlives it,
        // gets its started mark taken off for the next test.
        Server->Stop();
        Server.reset();
        kvWebElements::Renderers().SetStarted(false);
    }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + Path; }
    // Extra is taken by value, so the address can be appended to it without changing the caller's
    // list. Options come first and the address last.
    std::string Get(const std::string& Path, std::vector<std::string> Extra = {}) {
        Extra.push_back(URL(Path));
        return kvtest::Curl(Extra);
    }
    // Status line and header fields of a GET (curl -I is a HEAD: -D - instead).
    std::string Head(const std::string& Path, std::vector<std::string> Extra = {}) {
        // The body goes to /dev/null and the header fields to standard output. The time limit ends
        // a request that gets no answer after 10 seconds.
        std::vector<std::string> args{"curl", "-s", "--max-time", "10", "-o", "/dev/null", "-D", "-"};
        args.insert(args.end(), Extra.begin(), Extra.end());
        args.push_back(URL(Path));
        return kvtest::RunTool(args);
    }
    // Returns what the script printed, and only once the script has ended. A test that has to act
    // while the connection is open runs this in std::async. Messages are handed to the script in
    // their order.
    std::string WebSocket(const std::string& Origin, const std::string& Cookie, std::vector<std::string> Messages) {
        std::vector<std::string> args{"/usr/bin/python3", kvtest::SourcePath("tests/kvWebElements_ws.py"),
                                      "ws://127.0.0.1:" + Server->UsedPort() + "/app/live/", Origin, Cookie};
        args.insert(args.end(), Messages.begin(), Messages.end());
        return kvtest::RunTool(args);
    }
    // Scheme, host and port without a path, the form in which a browser sends its Origin header.
    std::string Origin() const { return "http://127.0.0.1:" + Server->UsedPort(); }

    // Declared before Server and so destroyed after it: the folders are still there while the
    // server goes away.
    kvtest::TempDir Dir;
    fs::path Public;
    std::unique_ptr<TmodWebServer> Server;
    TkvwWebModule* Module = nullptr;
};

} // namespace

TEST_F(kvWebElementsServer, RootsAndSchemaNamesGetTheirSlash) {
    EXPECT_NE(Head("/app").find("Location: /app/"), std::string::npos);
    // The query has to survive the redirect, or a link without the slash would lose its
    // parameters.
    const std::string schema = Head("/app/fresh?x=1");
    EXPECT_NE(schema.find("Location: /app/fresh/?x=1"), std::string::npos) << schema;
    EXPECT_NE(Get("/app/fresh/").find("fresh"), std::string::npos);
    EXPECT_NE(Head("/app/nothing-here/").find(" 404 "), std::string::npos);
}

TEST_F(kvWebElementsServer, AnOrdinarySchemaIsMadeAfreshForEachRequestAndFreed) {
    // The counter runs on over the tests of the process. Expecting before + 1 and before + 2 makes
    // the result independent of which tests ran earlier.
    const int before = gFreshMade;
    const std::string first = Get("/app/fresh/");
    const std::string second = Get("/app/fresh/");
    EXPECT_NE(first.find("fresh" + std::to_string(before + 1) + "-handle"), std::string::npos) << first;
    EXPECT_NE(second.find("fresh" + std::to_string(before + 2) + "-handle"), std::string::npos) << second;
    // Read at once, without the wait that the upload tests use: the pages have to be gone by the
    // time curl has its answers.
    EXPECT_EQ(gFreshAlive, 0);
}

TEST_F(kvWebElementsServer, ASessionBoundSchemaIsNeverSharedAndTheQueryNeverNamesASession) {
    const std::string a1 = Get("/app/mine/", {"-H", "Cookie: session=alpha"});
    const std::string a2 = Get("/app/mine/", {"-H", "Cookie: session=alpha"});
    const std::string b = Get("/app/mine/", {"-H", "Cookie: session=beta"});
    EXPECT_NE(a1.find("ref[alpha]"), std::string::npos) << a1;
    // The page contains its instance number, so equal text means more than equal content.
    EXPECT_EQ(a1, a2); // the same instance
    EXPECT_NE(b.find("ref[beta]"), std::string::npos) << b;
    // A session in the query is ignored: the cookie alone names one.
    EXPECT_EQ(Get("/app/site/whoami?session=alpha"), "[]");
    // The same name that was ignored in the query is taken from the cookie, which shows that the
    // empty answer above is due to where the name stood.
    EXPECT_EQ(Get("/app/site/whoami", {"-H", "Cookie: session=alpha"}), "[alpha]");
}

TEST_F(kvWebElementsServer, ARaisingAnswerGivesItsSchemaBack) {
    // The server logs the failure and ends the connection; the schema made
    // for the request is freed all the same.
    EXPECT_EQ(Head("/app/fail/").find(" 200 "), std::string::npos);
    // The constructor had counted the page in, so 0 means that its destructor ran although the
    // answer failed.
    EXPECT_EQ(gFailingAlive, 0);
    EXPECT_NE(Get("/app/fresh/").find("fresh"), std::string::npos); // the server goes on
}

TEST_F(kvWebElementsServer, TheSessionCookieIsHttpOnlyLaxAndDroppedOnLogout) {
    const std::string in = Head("/app/site/login/u7");
    // The ID comes from the end of the address, and max-age is one hour in seconds.
    EXPECT_NE(in.find("Set-Cookie: session=u7; max-age=3600;"), std::string::npos) << in;
    for (const char* attribute : {"; SameSite=Lax", "; HttpOnly", "; Path=/app"})
        EXPECT_NE(in.find(attribute), std::string::npos) << attribute;
    // A Secure cookie would not be sent back over plain http. The attribute's presence over TLS is
    // checked on TkvwCookie alone, further down.
    EXPECT_EQ(in.find("Secure"), std::string::npos); // plain http
    const std::string out = Head("/app/site/logout", {"-H", "Cookie: session=u7"});
    EXPECT_NE(out.find("Set-Cookie: session=; max-age=0"), std::string::npos) << out;
    // A request that has no session and does not set one gets no cookie.
    EXPECT_EQ(Head("/app/site/whoami").find("Set-Cookie"), std::string::npos);
    // An API path and what is below it.
    EXPECT_EQ(Get("/app/site/users/5"), "user /5");
}

TEST_F(kvWebElementsServer, FilesStayInsideTheirFolder) {
    EXPECT_EQ(Get("/app/site/hello.txt"), "hello file");
    // Without the slash, relative links in the folder's page would be resolved one level too high,
    // so the browser is sent to the address that has it.
    EXPECT_NE(Head("/app/site/docs").find("Location: /app/site/docs/"), std::string::npos);
    EXPECT_EQ(Get("/app/site/docs/"), "docs index");
    // A name with a leading dot is refused with 403 although the file exists in the served folder.
    EXPECT_NE(Head("/app/site/.secret").find(" 403 "), std::string::npos);
    // A sibling folder whose name starts with the home folder's.
    const std::string sibling = Get("/app/site/../../public2/stolen.txt", {"--path-as-is"});
    EXPECT_EQ(sibling.find("sibling"), std::string::npos) << sibling;
    // A repeated request with the entity tag gets 304.
    const std::string head = Head("/app/site/hello.txt");
    const size_t at = head.find("ETag: ");
    ASSERT_NE(at, std::string::npos) << head;
    // 6 is the length of "ETag: ", and the value runs to the end of its line. Quotes belonging to
    // the tag are kept, because it has to be sent back exactly as it came.
    const std::string etag = head.substr(at + 6, head.find("\r\n", at) - at - 6);
    EXPECT_NE(Head("/app/site/hello.txt", {"-H", "If-None-Match: " + etag}).find(" 304 "), std::string::npos);
}

TEST_F(kvWebElementsServer, AFileInTheAssetsFolderWinsOverTheBuiltInOne) {
    EXPECT_NE(Get("/app/assets/web-elements.js").find("window.kvw"), std::string::npos);
    // The file is added while the server is stopped. Port 0 may give another port on the second
    // start, which is fine because URL() asks for it at each call.
    Server->Stop();
    fs::create_directories(Public / "assets");
    // The name on disk differs from the name in the address: "web-elements.js" is answered from
    // "kvWebElements.js" in the assets folder.
    std::ofstream(Public / "assets" / "kvWebElements.js") << "// the site's own";
    Server->Start(true);
    EXPECT_EQ(Get("/app/assets/web-elements.js"), "// the site's own");
}

TEST_F(kvWebElementsServer, AFormPostReachesThePageAsFieldsAndStoredUploads) {
    std::ofstream(Dir.Path() / "report.txt") << "quarterly figures\n";
    // "@" makes curl upload the file's content under its base name, so the page sees "report.txt"
    // and not the local path. The quotes in the name field have to arrive unchanged.
    const std::string answer = Get("/app/site/form", {"-F", "name=Mona \"M\"", "-F",
                                                      "doc=@" + (Dir.Path() / "report.txt").string()});
    EXPECT_EQ(answer, "name=Mona \"M\" doc=report.txt:quarterly figures in temp");
    // The page read the upload and left it: it goes with the request, which
    // ends just after its answer has gone out.
    const fs::path temp = Dir.Path() / "private" / "temp";
    // A steady clock is not moved by changes of the system time, so the limit really is 10
    // seconds. The loop ends early once the folder is empty, and the check after it decides.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::is_empty(temp) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::is_empty(temp));
    // A JSON body is not a form.
    EXPECT_EQ(Get("/app/site/form", {"-H", "Content-Type: application/json", "--data", "{}"}), "no form");
}

TEST_F(kvWebElementsServer, LiveConnectionsAttachEchoAndReceiveChanges) {
    const std::string cookie = "session=s1";
    // The literal sends a backslash and an "n" as two characters. The client prints what it
    // receives as a JSON string, and there "t\n" stands for a "t" and a real line end.
    EXPECT_EQ(WebSocket(Origin(), cookie, {"echo t\\n"}), "\"t\\n\"\n");
    {
        // The list is shared by the tests, so it is emptied first. The lock ends with this block:
        // held over the next call, it would block AttachedMessage, which takes the same lock.
        std::lock_guard lock(gAttachedLock);
        gAttachedMessages.clear();
    }
    // The text behind "~" reaches AttachedMessage without that sign and gets no answer of its own,
    // so "attached" is the only line printed. It is taken even though it was sent before "attach".
    EXPECT_EQ(WebSocket(Origin(), cookie, {"~{\"before\": 1}", "attach"}), "\"attached\"\n");
    {
        std::lock_guard lock(gAttachedLock);
        EXPECT_EQ(gAttachedMessages, std::vector<std::string>{"{\"before\": 1}"});
    }
    // A change holding a quote reaches the page as valid JSON.
    auto client = std::async(std::launch::async, [&] { return WebSocket(Origin(), cookie, {"attach", "@wait"}); });
    std::string poked;
    // The client needs time to start and attach, so the poke is repeated up to 100 times with 50
    // ms between, about 5 seconds in all.
    for (int i = 0; i < 100 && poked != "sent"; ++i) {
        poked = Get("/app/live/poke");
        if (poked != "sent") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(poked, "sent");
    // Waits for the script to end; only then is its output complete.
    const std::string received = client.get();
    // The change may reach the page before the answer to its attach or after
    // it: the server attaches the connection, which a poke then finds, before
    // it answers.
    std::string change;
    // The output has one message per line, so the change can be picked by its element name
    // wherever it stands.
    std::istringstream lines(received);
    for (std::string line; std::getline(lines, line);)
        if (line.find("name-box") != std::string::npos) change = line;
    // The browser's JSON parser reads the message and the quote in it.
    const std::string content = kvtest::RunTool(
        {"/usr/bin/python3", "-c", "import json,sys; m=json.loads(json.loads(sys.argv[1])); print(m['element'], m['command'], m['content'], end='')",
         change});
    // The inner json.loads undoes the client's quoting of the line, the outer one parses the
    // message itself. If no line named the element, change is empty, python raises and the
    // comparison fails with the received text shown.
    EXPECT_EQ(content, "name-box change say \"hi\"\n") << received;
}

TEST_F(kvWebElementsServer, ANamedAttachmentHearsOnlyWhatIsAddressedToIt) {
    auto client =
        std::async(std::launch::async, [&] { return WebSocket(Origin(), "session=s2", {"attach alice", "@wait"}); });
    std::string told;
    // "told" comes only after alice has attached, so the loop also waits for the connection, for
    // about 5 seconds at most.
    for (int i = 0; i < 100 && told != "told"; ++i) {
        told = Get("/app/live/tell");
        if (told != "told") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(told, "told");
    // The stream ends its lines with CR LF.
    EXPECT_EQ(client.get(), "\"attached\"\n\"to alice\\r\\n\"\n");
}

TEST(kvWebElementsCookies, TheSessionCookieIsSecureAndStillLaxOverTLS) {
    TkvwCookie cookie;
    cookie.SetName("session");
    cookie.SetValue("u7");
    cookie.SetAge(3600);
    // The order of the options does not matter: HttpOnly is given first and still comes after
    // SameSite and Secure in the text. No path was set, so it reads "/".
    cookie.SetOptions({TkvwCookieOption::HttpOnly, TkvwCookieOption::SameSiteLax, TkvwCookieOption::Secured});
    EXPECT_EQ(cookie.GetText(), "session=u7; max-age=3600; SameSite=Lax; Secure; HttpOnly; Path=/");
}

TEST_F(kvWebElementsServer, AForeignOriginOrAMissingSessionGetsNoLiveConnection) {
    // Each of the two calls lacks one thing: the first has a session but a foreign origin, the
    // second the right origin but no session. The check is that the output starts with "closed".
    EXPECT_EQ(WebSocket("http://evil.example", "session=s1", {"attach"}).rfind("closed", 0), 0u);
    EXPECT_EQ(WebSocket(Origin(), "-", {"attach"}).rfind("closed", 0), 0u);
}

TEST_F(kvWebElementsServer, AnInputSendsOneChangeWhenComposedAndAttachedAndNoEchoOfTheBrowsers) {
    const std::string cookie = "session=s1";
    EXPECT_NE(Get("/app/live/", {"-H", "Cookie: " + cookie}).find("<html"), std::string::npos); // composed
    auto client = std::async(std::launch::async, [&] {
        return WebSocket(Origin(), cookie,
                         {"attach", R"(~{"element": "typed-box", "command": "change", "content": "from browser"})",
                          "@wait", "@wait"});
    });
    std::string value;
    // The browser's change must have arrived before "retype" runs. Earlier, the first SetValue
    // would compare with the old value, and the change could overwrite "new text" afterwards.
    for (int i = 0; i < 100 && value != "from browser"; ++i) {
        value = Get("/app/live/value");
        if (value != "from browser") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(value, "from browser");
    // Three calls give two messages: "from browser" set again sends nothing, "new text" sends a
    // change, and the marker follows. They match the client's two "@wait" steps.
    EXPECT_EQ(Get("/app/live/retype"), "done");
    const std::string received = client.get();
    // Each line is one message as a JSON string (the messages end with CR LF):
    // the equal value sent nothing, the browser's change was not echoed.
    EXPECT_EQ(received, "\"attached\"\n"
                        "\"{\\\"element\\\": \\\"typed-box\\\", \\\"command\\\": \\\"change\\\", "
                        "\\\"content\\\": \\\"new text\\\"}\\r\\n\"\n"
                        "\"{\\\"element\\\": \\\"typed-box\\\", \\\"command\\\": \\\"marker\\\"}\\r\\n\"\n");
}

// A request's uploads go when the request ends, just after its answer went
// out: the folder is given a moment (5 s at most) to empty.
namespace {

// Looks up to 100 times with 50 ms between and returns what the last look finds. The folder itself
// has to exist, since fs::is_empty throws for a missing one.
bool EmptiedSoon(const fs::path& Folder) {
    for (int i = 0; i < 100 && !fs::is_empty(Folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::is_empty(Folder);
}

} // namespace

TEST_F(kvWebElementsServer, UploadsLastAsLongAsTheRequestWhateverTheAnswer) {
    const fs::path temp = Dir.Path() / "private" / "temp";
    const std::string local = (Dir.Path() / "report.txt").string();
    // The source file of the uploads lies outside the private folder, so it is not counted when
    // "temp" is checked, and it serves every case.
    std::ofstream(local) << "quarterly figures\n";
    const struct {
        const char* Label;
        const char* Path;
        const char* Answer; // nullptr: any
    } cases[] = {
        {"a page that reads the form", "/app/site/form", "name= doc=report.txt:quarterly figures in temp"},
        {"a page that ignores it", "/app/site/users/5", "user /5"},
        {"an API item that is not there", "/app/site/nothing/here", nullptr},
        {"a schema that is not there", "/app/nosuch/", nullptr},
        {"a page that raises", "/app/fail/", nullptr},
    };
    // The folder is checked after each case and not once at the end, so a file left behind is
    // reported under the label of the request that left it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // The form has no "name" field, which is why the first answer begins with "name=" and a
        // blank.
        const std::string answer = Get(c.Path, {"-F", "doc=@" + local});
        if (c.Answer) {
            EXPECT_EQ(answer, c.Answer);
        }
        EXPECT_TRUE(EmptiedSoon(temp));
    }
    // A page that takes the upload keeps it where it put it.
    EXPECT_EQ(Get("/app/site/keep", {"-F", "doc=@" + local}), "kept");
    // No wait is needed here: the item moves the file before it answers. The file keeps its client
    // name in "kept", and "temp" is empty again as after the other requests.
    EXPECT_TRUE(fs::is_regular_file(Dir.Path() / "private" / "kept" / "report.txt"));
    EXPECT_TRUE(EmptiedSoon(temp));
}

TEST_F(kvWebElementsServer, AFormBodyPastTheModulesCapIsRefusedWith413) {
    // The limit is changed while the server is stopped, so no request is being handled at that
    // moment.
    Server->Stop();
    Module->MaxUploadSize = 10000;
    Server->Start(true);
    const fs::path temp = Dir.Path() / "private" / "temp";
    const std::string big = (Dir.Path() / "big.bin").string();
    std::ofstream(big, std::ios::binary) << std::string(50000, 'b');
    // curl replaces this with the status code. With the body sent to /dev/null, the code is all
    // that is printed.
    const std::string status = "%{http_code}";
    // Told by its length, or found while a chunked body is read.
    EXPECT_EQ(Get("/app/site/form", {"-o", "/dev/null", "-w", status, "-F", "doc=@" + big}), "413");
    EXPECT_TRUE(EmptiedSoon(temp));
    // With this header curl sends the body in chunks and no Content-Length, so the server cannot
    // know the size in advance and has to count while it reads.
    EXPECT_EQ(Get("/app/site/form",
                  {"-o", "/dev/null", "-w", status, "-H", "Transfer-Encoding: chunked", "-F", "doc=@" + big}),
              "413");
    EXPECT_TRUE(EmptiedSoon(temp));
    // Opening the stream again empties the file first. 5000 bytes and the form's own framing stay
    // below 10000, so the same request now passes. The file has no line end, so DescribeForm's
    // first line is its whole content.
    std::ofstream(big, std::ios::binary) << std::string(5000, 's');
    EXPECT_EQ(Get("/app/site/form", {"-F", "doc=@" + big}), "name= doc=big.bin:" + std::string(5000, 's') + " in temp");
}
