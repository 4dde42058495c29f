#include "base/net/kvModules.h"

#include "base/net/tests/kvHttpTesting.h"
#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvTlsTesting.h"

#include "base/commons/kvUtils.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// --- a module server for the tests ----------------------------------------------------------

// Every message the echoing command's reads said they got, in order: what a
// module would have acted on.
struct THandedMessages {
    std::mutex Lock;
    std::vector<std::string> Messages;
    void Add(const std::string& Message) {
        std::lock_guard guard(Lock);
        Messages.push_back(Message);
    }
    std::vector<std::string> Take() {
        std::lock_guard guard(Lock);
        return std::exchange(Messages, {});
    }
};
THandedMessages& HandedMessages() {
    static THandedMessages messages;
    return messages;
}

// Requests are read with the HTTP header conventions (keep-alive, length,
// chunked bodies, gzip, cookies).
class TTestModules : public TmodModules {
public:
    using TmodModules::TmodModules;
    std::unique_ptr<TmodRequest> CreateRequest(TkvBufferStream* Stream) override {
        return rtl::New<TwebRequest>(nullptr, Stream);
    }
};

class TTestServer : public TmodModuleServer {
public:
    TTestServer() {
        SetBind("127.0.0.1");
        SetPort("0");
    }
    // The listener calls into the server: it stops before the server goes.
    ~TTestServer() override { StopForDestruction(); }
    std::string URL(const std::string& Path) { return "http://127.0.0.1:" + UsedPort() + Path; }

protected:
    std::unique_ptr<TmodModules> CreateModules() override { return std::make_unique<TTestModules>(this); }
};

// The file that ".../file" sends.
std::string gFileToSend;

// The page that ".../peer" serves, and what was posted to ".../report".
std::string gPeerPage;
struct TPeerReport {
    std::mutex Mutex;
    std::condition_variable Posted;
    std::string Text;
    bool Came = false;
};
TPeerReport gPeerReport;

// Answers by the path left after the module's alias.
class TTestCommand : public TwebCommand {
public:
    using TwebCommand::TwebCommand;

protected:
    void RespondResult(TmodRespondResult& Result) override {
        TwebResponse& response = *Response();
        TmodRequest& request = *Request();
        const std::string& path = request.CurrentPath;
        if (path == "text") {
            response.RespondText("hello");
        } else if (path == "body") {
            std::string body;
            request.ReadString(body);
            response.RespondText("body=" + body);
        } else if (path == "cookies") {
            response.SetCookie("plain", "1");
            response.Cookies()
                .SetCookie("LocalHost", "/app", "strict", "2",
                           {TkvwCookieOption::Secured, TkvwCookieOption::Stricted, TkvwCookieOption::HttpOnly}, 60)
                ->SetChanged();
            response.SetCookie("gone", "");
            response.RespondText("cookies");
        } else if (path == "file") {
            response.SendFile(gFileToSend);
        } else if (path == "redirect") {
            response.RespondRedirectTo("/api/text", false);
        } else if (path == "boom") {
            throw Exception("boom in the command");
        } else if (path == "ws") {
            Echo(Result);
        } else if (path == "peer") {
            response.RespondHTML(gPeerPage);
        } else if (path == "report") {
            std::string body;
            request.ReadString(body);
            {
                std::lock_guard lock(gPeerReport.Mutex);
                gPeerReport.Text = body;
                gPeerReport.Came = true;
            }
            gPeerReport.Posted.notify_all();
            response.RespondText("reported");
        } else {
            std::string text =
                "module=" + Module()->Name() + " command=" + Name() + " path=" + path + " base=" + request.BasePath;
            for (const TkvField* field : request.Params())
                text += " " + field->Name() + "=" + field->GetAsString();
            response.RespondText(text);
        }
    }

private:
    // Sends every message back until the peer ends the transmission. The
    // answer is of the kind of the message's last frame: binary for a binary
    // message sent as one frame, text otherwise.
    void Echo(TmodRespondResult& /*Result*/) {
        TkvBufferStream* stream = Request()->Stream();
        if (Request()->RequestType != rtWebSocket) {
            Response()->RespondText("no upgrade");
            return;
        }
        auto* proxy = dynamic_cast<TkvWebSocket13StreamProxy*>(Request()->ProtcolProxy);
        while (stream->Connected()) {
            std::string message;
            if (stream->ReadUTF8String(message, -1)) HandedMessages().Add(message);
            if (stream->State().Contains(cloTransmission) || !stream->Connected()) break;
            if (proxy) proxy->Binary = proxy->Header.Opcode() == kvStreamUtils::wsBinary;
            stream->WriteUTF8String(message);
        }
        if (auto* connection = dynamic_cast<TkvConnectionStream*>(stream)) connection->Disconnect();
    }
};

class TApiModule : public TmodModule {
public:
    using TmodModule::TmodModule;

protected:
    void InitItems() override {
        RegisterCommand<TTestCommand>("GET");
        RegisterCommand<TTestCommand>("post");
        FallbackCommand = TwebCommandClass::Of<TTestCommand>();
        Use.WebSocket = true;
    }
};

// GET alone, no fallback.
class TStrictModule : public TmodModule {
public:
    using TmodModule::TmodModule;

protected:
    void InitItems() override { RegisterCommand<TTestCommand>("GET"); }
};

// A server with the modules most tests use: "Api" (alias api), "Plain"
// (alias plain, no gzip, no WebSocket), "Strict" (alias strict), "Old"
// (alias old, HTTP/1.1 only), "Off" (alias off, disabled) and "Default" (no
// alias).
std::unique_ptr<TTestServer> MakeServer(bool WithDefault = true) {
    auto server = rtl::New<TTestServer>();
    server->Add<TApiModule>("Api", "api");
    TmodModule* plain = server->Add<TApiModule>("Plain", "plain");
    plain->SetUseCompressing(ovNo);
    plain->SetUseWebSocket(false);
    server->Add<TStrictModule>("Strict", "strict");
    server->Add<TApiModule>("Old", "old")->SetProtocols({"HTTP/1.1"});
    server->Add<TApiModule>("Off", "off")->Enabled = false;
    if (WithDefault) server->Add<TApiModule>("Default", "");
    return server;
}

std::unique_ptr<TTestServer> StartServer(bool WithDefault = true) {
    auto server = MakeServer(WithDefault);
    server->Start(true);
    return server;
}

// --- a raw client for what curl does not send -------------------------------------------------

class TRawClient {
public:
    explicit TRawClient(const std::string& Port)
        : FSocket(kvtest::ConnectLoopback(static_cast<uint16_t>(std::stoi(Port)))) {}

    void Send(const std::string& Text) {
        ASSERT_EQ(::send(FSocket.Get(), Text.data(), Text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(Text.size()));
    }
    // What came until the text was read (or the peer closed, or the time ran out).
    std::string ReadUntil(const std::string& Text, int TimeoutMs = 5000) {
        const auto start = std::chrono::steady_clock::now();
        while (FReceived.find(Text) == std::string::npos && !FClosed) {
            const long long left = TimeoutMs - kvtest::ElapsedMs(start);
            if (left <= 0 || !ReadSome(static_cast<int>(left))) break;
        }
        return FReceived;
    }
    // What came until Text was read Times times in all (or the peer closed,
    // or the time ran out).
    std::string ReadUntilFound(const std::string& Text, size_t Times, int TimeoutMs) {
        const auto start = std::chrono::steady_clock::now();
        while (Occurrences(Text) < Times && !FClosed) {
            const long long left = TimeoutMs - kvtest::ElapsedMs(start);
            if (left <= 0 || !ReadSome(static_cast<int>(left))) break;
        }
        return FReceived;
    }
    // Reads until the peer closes; False when it does not within the time.
    bool ClosedWithin(int TimeoutMs) {
        const auto start = std::chrono::steady_clock::now();
        while (!FClosed) {
            const long long left = TimeoutMs - kvtest::ElapsedMs(start);
            if (left <= 0 || !ReadSome(static_cast<int>(left))) break;
        }
        return FClosed;
    }
    const std::string& Received() const { return FReceived; }

private:
    size_t Occurrences(const std::string& Text) const {
        size_t found = 0;
        for (size_t at = FReceived.find(Text); at != std::string::npos; at = FReceived.find(Text, at + Text.size()))
            ++found;
        return found;
    }
    bool ReadSome(int TimeoutMs) {
        pollfd fd{FSocket.Get(), POLLIN, 0};
        if (::poll(&fd, 1, TimeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::recv(FSocket.Get(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            FClosed = true;
            return false;
        }
        FReceived.append(buffer, static_cast<size_t>(got));
        return true;
    }

    kvtest::Fd FSocket;
    std::string FReceived;
    bool FClosed = false;
};

// The header lines of a dump (curl -D, or a raw answer) up to the empty line.
std::vector<std::string> HeaderLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = Text.find("\r\n", start);
        if (end == std::string::npos || end == start) break;
        lines.push_back(Text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

std::string CurlWithStatus(std::vector<std::string> Args, int& Status) {
    Args.insert(Args.begin(), {"curl", "-s", "--max-time", "10"});
    return kvtest::RunTool(Args, Status);
}

// Text matches Shape character by character: 'A' an upper-case letter, 'a' a
// lower-case one, '0' a digit, 'X' an upper-case hexadecimal digit, anything
// else itself.
bool HasShape(const std::string& Text, const std::string& Shape) {
    if (Text.size() != Shape.size()) return false;
    for (size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<unsigned char>(Text[i]);
        const bool fits = Shape[i] == 'A'   ? std::isupper(c) != 0
                          : Shape[i] == 'a' ? std::islower(c) != 0
                          : Shape[i] == '0' ? std::isdigit(c) != 0
                          : Shape[i] == 'X' ? std::isxdigit(c) != 0 && !std::islower(c)
                                            : Text[i] == Shape[i];
        if (!fits) return false;
    }
    return true;
}

bool LogHas(const kvtest::LogCapture& Log, const std::string& Text) {
    for (int i = 0; i < 100; ++i) {
        for (const std::string& line : Log.Lines())
            if (line.find(Text) != std::string::npos) return true;
        TThread::Sleep(20);
    }
    return false;
}

} // namespace

// --- routing, without sockets ------------------------------------------------------------------

TEST(kvModulesServer, RequestsGoToTheModuleOfTheirAliasAndTheCommandOfTheirMethod) {
    struct Case {
        const char* Line;
        const char* Module; // "" for none
        const char* CurrentPath;
        const char* BasePath;
        std::vector<std::string> Route;
        std::vector<std::pair<std::string, std::string>> Params;
    };
    const Case cases[] = {
        {"GET /api/items?id=3 HTTP/1.1",
         "Api",
         "items",
         "api/",
         {"items"},
         {{"id", "3"}, {"Module", "api"}, {"ModuleName", "Api"}}},
        {"GET / HTTP/1.1", "Default", "/", "", {"", ""}, {{"Module", ""}, {"ModuleName", "Default"}}},
        // The alias is compared with the first segment case-sensitively.
        {"GET /API/x HTTP/1.1", "Default", "API/x", "", {"API", "x"}, {{"Module", ""}, {"ModuleName", "Default"}}},
        // A module for HTTP/1.1 only, and a disabled one.
        {"GET /old/x HTTP/1.0", "Default", "old/x", "", {"old", "x"}, {{"Module", ""}, {"ModuleName", "Default"}}},
        {"GET /old/x HTTP/1.1", "Old", "x", "old/", {"x"}, {{"Module", "old"}, {"ModuleName", "Old"}}},
        {"GET /off/x HTTP/1.1", "Default", "off/x", "", {"off", "x"}, {{"Module", ""}, {"ModuleName", "Default"}}},
        // The query is cut before its values are decoded.
        {"GET /api/q?x=1&y=%26 HTTP/1.1",
         "Api",
         "q",
         "api/",
         {"q"},
         {{"x", "1"}, {"y", "&"}, {"Module", "api"}, {"ModuleName", "Api"}}},
        {"GET /a%20b/c HTTP/1.1", "Default", "a b/c", "", {"a b", "c"}, {{"Module", ""}, {"ModuleName", "Default"}}},
        {"GET /api HTTP/1.1", "Api", "", "api/", {}, {{"Module", "api"}, {"ModuleName", "Api"}}},
    };
    auto server = MakeServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        std::unique_ptr<TmodRequest> request = server->Modules().CreateRequest(nullptr);
        server->Modules().ParseHead(*request, c.Line);
        TmodModule* module = server->Modules().Match(*request);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->Name(), c.Module);
        EXPECT_EQ(request->Command(), "GET");
        EXPECT_EQ(request->CurrentPath, c.CurrentPath);
        EXPECT_EQ(request->BasePath, c.BasePath);
        std::vector<std::string> route;
        for (int32_t i = 0; i < request->Route().Count(); ++i)
            route.push_back(request->Route()[i]);
        EXPECT_EQ(route, c.Route);
        std::vector<std::pair<std::string, std::string>> params;
        for (const TkvField* field : request->Params())
            params.emplace_back(field->Name(), field->GetAsString());
        EXPECT_EQ(params, c.Params);
    }

    // Without a module that has no alias, a request no alias matches has none.
    auto aliasedOnly = MakeServer(false);
    std::unique_ptr<TmodRequest> request = aliasedOnly->Modules().CreateRequest(nullptr);
    aliasedOnly->Modules().ParseHead(*request, "GET /old/x HTTP/1.0");
    EXPECT_EQ(aliasedOnly->Modules().Match(*request), nullptr);
}

TEST(kvModulesServer, CommandsAreFoundByNameIgnoringCaseElseTheFallbackRuns) {
    auto server = MakeServer();
    TmodModule* api = server->Modules().Find("api");
    TmodModule* strict = server->Modules().Find("Strict");
    ASSERT_NE(api, nullptr);
    ASSERT_NE(strict, nullptr);
    std::unique_ptr<TmodRequest> request = server->Modules().CreateRequest(nullptr);
    struct Case {
        TmodModule* Module;
        const char* Asked;
        const char* Name; // "" when no command is made
    };
    const Case cases[] = {
        {api, "get", "GET"},    {api, "POST", "POST"},  {api, "DELETE", "DELETE"},
        {strict, "get", "GET"}, {strict, "DELETE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Module->Name() + " " + c.Asked);
        std::unique_ptr<TwebCommand> command = c.Module->CreateCommand(c.Asked, *request);
        if (*c.Name == '\0') {
            EXPECT_EQ(command, nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->Name(), c.Name);
        EXPECT_EQ(command->Module(), c.Module);
        // The command took the request over and made a web response for it.
        EXPECT_EQ(request->Parent(), command.get());
        EXPECT_NE(command->Response(), nullptr);
        command.reset();
        EXPECT_EQ(request->Parent(), nullptr);
    }
    EXPECT_EQ(api->Commands()[0]->Name(), "GET");
    EXPECT_EQ(api->Commands()[1]->Name(), "POST");
    try {
        api->RegisterCommand<TTestCommand>("Get");
        FAIL() << "no exception";
    } catch (const EmodModuleException& E) {
        EXPECT_EQ(E.Message(), "Command already exists: Get");
    }
}

TEST(kvModulesServer, PathSegmentsArePoppedOffTheRoute) {
    auto server = MakeServer();
    std::unique_ptr<TmodRequest> request = server->Modules().CreateRequest(nullptr);
    server->Modules().ParseHead(*request, "GET /api/items/5 HTTP/1.1");
    EXPECT_EQ(request->PopSubPath("API"), "api"); // the check ignores case
    EXPECT_EQ(request->PopSubPath(), "items");
    EXPECT_EQ(request->CurrentPath, "5");
    EXPECT_EQ(request->BasePath, "api/items/");
    EXPECT_EQ(request->Route().Count(), 1);
    EXPECT_FALSE(request->Route().IsRooted);
    try {
        request->PopSubPath("6");
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "PopSubPath dosnt match value");
    }
    EXPECT_EQ(request->PopSubPath("5"), "5");
    EXPECT_EQ(request->CurrentPath, "");
    EXPECT_EQ(request->PopSubPath(), "");
    try {
        request->PopSubPath("x");
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Route Count=0");
    }

    struct Case {
        const char* SubPath;
        const char* Path;
        const char* Deleted; // nullptr: raises
        bool Starts;
    };
    const Case cases[] = {
        {"api", "/api/items", "/items", false}, {"api", "api/items", "/items", true},  {"api", "/apix", "x", false},
        {"/api", "api/items", nullptr, true},   {"app", "/api/items", nullptr, false}, {"API", "api", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.SubPath) + " of " + c.Path);
        EXPECT_EQ(kvModules::StartsSubPath(c.Path, c.SubPath), c.Starts);
        if (c.Deleted) {
            EXPECT_EQ(kvModules::DeleteSubPath(c.SubPath, c.Path), c.Deleted);
        } else {
            try {
                kvModules::DeleteSubPath(c.SubPath, c.Path);
                FAIL() << "no exception";
            } catch (const Exception& E) {
                EXPECT_EQ(E.Message(), std::string("Can not DeleteSubPath subkey is not match ") + c.SubPath);
            }
        }
    }
    EXPECT_EQ(kvModules::GetSubPath("/api/items"), "api");
    EXPECT_EQ(kvModules::GetSubPath("api"), "api");
    EXPECT_EQ(kvModules::GetSubPath(""), "");
}

TEST(kvModulesServer, StartSortsByLevelAndTheLastModuleWithoutAliasIsTheFallback) {
    auto server = rtl::New<TTestServer>();
    TmodModule* late = server->Add<TApiModule>("Late", "x");
    TmodModule* early = server->Add<TApiModule>("Early", "x");
    server->Add<TApiModule>("First default", "");
    server->Add<TApiModule>("Second default", "");
    late->Level = 2;
    early->Level = 1;
    EXPECT_EQ(server->Modules().Default()->Name(), "Late"); // the first one made

    const auto match = [&server](const std::string& Line) {
        std::unique_ptr<TmodRequest> request = server->Modules().CreateRequest(nullptr);
        server->Modules().ParseHead(*request, Line);
        TmodModule* module = server->Modules().Match(*request);
        return module ? module->Name() : std::string();
    };
    EXPECT_EQ(match("GET /x/1 HTTP/1.1"), "Late"); // creation order before Start
    EXPECT_EQ(match("GET /y HTTP/1.1"), "Second default");
    server->Start(true);
    EXPECT_EQ(match("GET /x/1 HTTP/1.1"), "Early");
    server->Stop();
}

TEST(kvModulesServer, ModuleTablesAreFrozenWhileTheServerRuns) {
    auto server = MakeServer();
    try {
        server->Modules().Add("Api", "again", std::make_unique<TApiModule>(nullptr, "", ""));
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Module Api is already exists");
    }
    server->Start(true);
    TmodModule* api = server->Modules().Find("Api");
    EXPECT_TRUE(api->Active());
    const std::function<void()> changes[] = {
        [&] { server->Add<TApiModule>("Late", "late"); },
        [&] { server->Modules().Add("Other", "other", std::make_unique<TApiModule>(nullptr, "", "")); },
        [&] { api->RegisterCommand<TTestCommand>("PUT"); },
        [&] { api->SetProtocols({"HTTP/1.0"}); },
    };
    for (const auto& change : changes)
        EXPECT_THROW(change(), EmodModuleException);
    try {
        api->SetProtocols({});
    } catch (const EmodModuleException& E) {
        EXPECT_EQ(E.Message(), "You can't change protocol while module is active");
    }
    const Int64 count = server->Modules().Count();
    server->Stop();
    EXPECT_FALSE(api->Active());
    server->Add<TApiModule>("Late", "late");
    api->RegisterCommand<TTestCommand>("PUT");
    EXPECT_EQ(server->Modules().Count(), count + 1);
}

namespace {

class TReopenServer : public TTestServer {
public:
    std::string ClassName() const override { return "TReopenServer"; }
};

} // namespace

TEST(kvModulesServer, OpeningAgainKeepsTheRegisteredModulesMadeBefore) {
    kvModules::RegisteredModules().RegisterModule("Registered", "reg", TmodModuleServerClass::Of<TReopenServer>(),
                                                  TmodModuleClass::Of<TApiModule>(), true);
    auto server = rtl::New<TReopenServer>();
    server->Add<TApiModule>("Own", "own");
    server->Start(true);
    TmodModule* registered = server->Modules().Find("Registered");
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->AliasName(), "reg");
    EXPECT_EQ(server->Modules().Default(), registered);
    EXPECT_EQ(server->Modules().Count(), 2);
    server->Stop();
    server->Start(true);
    EXPECT_EQ(server->Modules().Count(), 2);
    EXPECT_EQ(server->Modules().Find("Registered"), registered);
    EXPECT_EQ(server->Find(TmodModuleClass::Of<TApiModule>())->Name(), "Own");
    EXPECT_EQ(kvtest::Curl({server->URL("/reg/text")}), "hello");
    server->Stop();

    // Servers of other classes do not get it.
    auto other = rtl::New<TTestServer>();
    other->Start(true);
    EXPECT_EQ(other->Modules().Find("Registered"), nullptr);
    other->Stop();
}

// --- over the wire ---------------------------------------------------------------------------------

TEST(kvModulesServer, CurlIsAnsweredByAliasAndMethod) {
    auto server = StartServer();
    struct Case {
        std::vector<std::string> Args;
        std::string Answer;
    };
    const Case cases[] = {
        {{"/api/items?id=3"}, "module=Api command=GET path=items base=api/ id=3 Module=api ModuleName=Api"},
        {{"/api/q?x=1&y=%26"}, "module=Api command=GET path=q base=api/ x=1 y=& Module=api ModuleName=Api"},
        {{"-d", "a=b", "/api/body"}, "body=a=b"},
        {{"-X", "DELETE", "/api/gone"}, "module=Api command=DELETE path=gone base=api/ Module=api ModuleName=Api"},
        {{"/other/x"}, "module=Default command=GET path=other/x base= Module= ModuleName=Default"},
        {{"/API/x"}, "module=Default command=GET path=API/x base= Module= ModuleName=Default"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        args.back() = server->URL(args.back());
        SCOPED_TRACE(args.back());
        EXPECT_EQ(kvtest::Curl(args), c.Answer);
    }
}

TEST(kvModulesServer, ResponsesCarryTheServersHeaders) {
    auto server = StartServer();
    int status = 0;
    const std::string kept = CurlWithStatus(
        {"-D", "-", "-o", "/dev/null", "-H", "Connection: Keep-Alive", server->URL("/api/text")}, status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> lines = HeaderLines(kept);
    ASSERT_EQ(lines.size(), 7u) << kept;
    EXPECT_EQ(lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(lines[1], "Connection: Keep-Alive");
    EXPECT_EQ(lines[2], "Keep-Alive: timeout=50, max=100");
    EXPECT_EQ(lines[3], "server: kivolib.server/v1");
    EXPECT_TRUE(HasShape(lines[4], "Date: Aaa, 00 Aaa 0000 00:00:00 GMT")) << lines[4];
    EXPECT_EQ(lines[5], "Content-Length: 5");
    EXPECT_EQ(lines[6], "Content-Type: text/plain; Charset=utf-8");

    // HTTP/1.1 keeps the connection without asking; "Connection: close" and
    // HTTP/1.0 without asking close it, and the answer says so.
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool Kept;
    };
    const Case cases[] = {
        {"HTTP/1.1", {}, true},
        {"HTTP/1.1 asking to close", {"-H", "Connection: close"}, false},
        {"HTTP/1.0", {"--http1.0"}, false},
        {"HTTP/1.0 asking to keep", {"--http1.0", "-H", "Connection: Keep-Alive"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args{"-D", "-", "-o", "/dev/null"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(server->URL("/api/text"));
        const std::vector<std::string> lines = HeaderLines(CurlWithStatus(args, status));
        EXPECT_TRUE(HasLine(lines, "server: kivolib.server/v1"));
        EXPECT_EQ(HasLine(lines, "Keep-Alive: timeout=50, max=100"), c.Kept);
        EXPECT_EQ(HasLine(lines, "Connection: Keep-Alive"), c.Kept);
        EXPECT_EQ(HasLine(lines, "Connection: close"), !c.Kept);
    }

    const std::vector<std::string> redirect =
        HeaderLines(CurlWithStatus({"-D", "-", "-o", "/dev/null", server->URL("/api/redirect")}, status));
    ASSERT_FALSE(redirect.empty());
    EXPECT_EQ(redirect[0], "HTTP/1.1 302 Found Redirect");
    EXPECT_TRUE(HasLine(redirect, "Location: /api/text"));
    // No length: the connection ends after it, and the answer says so.
    EXPECT_TRUE(HasLine(redirect, "Connection: close"));
    EXPECT_FALSE(HasLine(redirect, "Keep-Alive: timeout=50, max=100"));
}

TEST(kvModulesServer, KeptConnectionsServeTheNextRequest) {
    auto server = StartServer();
    // num_connects: the connections each transfer opened (0: it reused one).
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Written;
    };
    kvtest::TempDir dir;
    const std::string posted = dir.File("posted.txt");
    kvtest::WriteFile(posted, "chunked from curl");
    const Case cases[] = {
        {"two GETs", {"-H", "Connection: Keep-Alive", "/api/text", "/api/text"}, "hello1\nhello0\n"},
        {"a chunked POST, then a GET",
         {"-H", "Connection: Keep-Alive", "-H", "Transfer-Encoding: chunked", "--data-binary", "@" + posted,
          "/api/body", "--next", "-H", "Connection: Keep-Alive", "/api/text"},
         "body=chunked from curl1\nhello0\n"},
        // No length, no keep-alive.
        {"a redirect, then a GET", {"-H", "Connection: Keep-Alive", "/api/redirect", "/api/text"}, "1\nhello1\n"},
        {"HTTP/1.1 without asking", {"/api/text", "/api/text"}, "hello1\nhello0\n"},
        {"HTTP/1.1 asking to close", {"-H", "Connection: close", "/api/text", "/api/text"}, "hello1\nhello1\n"},
        {"HTTP/1.0 without asking", {"--http1.0", "/api/text", "/api/text"}, "hello1\nhello1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args{"-w", "%{num_connects}\n"};
        for (const std::string& arg : c.Args) {
            args.push_back(arg.starts_with("/") ? server->URL(arg) : arg);
            if (arg == "--next") args.insert(args.end(), {"-w", "%{num_connects}\n"});
        }
        EXPECT_EQ(kvtest::Curl(args), c.Written);
    }
}

TEST(kvModulesServer, AKeptConnectionsNextRequestAndAnswerKeepNothingOfTheLastOnes) {
    auto server = StartServer();
    kvtest::TempDir dir;
    gFileToSend = dir.File("page.txt");
    kvtest::WriteFile(gFileToSend, "the page");
    TRawClient client(server->UsedPort());
    // Each request on the same connection; the answers one after the other.
    size_t answered = 0;
    const auto ask = [&](const std::string& Request, const std::string& BodyEnd) {
        const size_t from = client.Received().size();
        client.Send(Request);
        client.ReadUntilFound("\r\n\r\n", ++answered, 5000);
        if (!BodyEnd.empty()) client.ReadUntilFound(BodyEnd, 1, 5000);
        return client.Received().substr(from);
    };
    const std::string cookies =
        ask("GET /api/cookies?x=1 HTTP/1.1\r\nHost: localhost\r\nCookie: a=1\r\nOrigin: http://a.example\r\n\r\n",
            "cookies");
    EXPECT_TRUE(HasLine(HeaderLines(cookies), "Set-Cookie: plain=1; max-age=31536000; SameSite=Lax; Path=/"))
        << cookies;
    const std::string file = ask("GET /api/file HTTP/1.1\r\nHost: localhost\r\n\r\n", "the page");
    const std::vector<std::string> fileLines = HeaderLines(file);
    EXPECT_TRUE(std::any_of(fileLines.begin(), fileLines.end(), [](const std::string& Line) {
        return Line.starts_with("ETag: ");
    })) << file;
    // The answer to HEAD drops its body; the next answer's body goes out.
    const std::string head = ask("HEAD /api/text HTTP/1.1\r\nHost: localhost\r\n\r\n", "");
    EXPECT_TRUE(HasLine(HeaderLines(head), "Content-Length: 5")) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;

    const std::string items = ask("GET /api/items HTTP/1.1\r\nHost: localhost\r\n\r\n", "ModuleName=Api");
    EXPECT_TRUE(items.ends_with("\r\n\r\nmodule=Api command=GET path=items base=api/ Module=api ModuleName=Api"))
        << items;
    const std::vector<std::string> lines = HeaderLines(items);
    ASSERT_EQ(lines.size(), 7u) << items;
    EXPECT_EQ(lines[0], "HTTP/1.1 200 OK");
    EXPECT_EQ(lines[1], "Connection: Keep-Alive");
    EXPECT_EQ(lines[2], "Keep-Alive: timeout=50, max=100");
    EXPECT_EQ(lines[3], "server: kivolib.server/v1");
    EXPECT_EQ(lines[5], "Content-Length: 69");
    EXPECT_EQ(lines[6], "Content-Type: text/plain; Charset=utf-8");
    // Another module's options: no gzip where the module allows none.
    const std::string plain =
        ask("GET /plain/text HTTP/1.1\r\nHost: localhost\r\nAccept-Encoding: gzip\r\n\r\n", "hello");
    EXPECT_FALSE(HasLine(HeaderLines(plain), "Content-Encoding: gzip")) << plain;
    EXPECT_FALSE(client.ClosedWithin(100));

    // Another connection, whose requests the same threads serve.
    TRawClient other(server->UsedPort());
    other.Send("GET /api/items HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(other.ClosedWithin(5000));
    const std::vector<std::string> otherLines = HeaderLines(other.Received());
    EXPECT_TRUE(
        other.Received().ends_with("\r\n\r\nmodule=Api command=GET path=items base=api/ Module=api ModuleName=Api"))
        << other.Received();
    EXPECT_TRUE(HasLine(otherLines, "Connection: close"));
    EXPECT_EQ(otherLines.size(), 6u) << other.Received();
}

TEST(kvModulesServer, AChunkedPostAndThePipelinedRequestAfterItBothAreAnswered) {
    auto server = StartServer();
    TRawClient client(server->UsedPort());
    client.Send("POST /api/body HTTP/1.1\r\nHost: localhost\r\nConnection: Keep-Alive\r\n"
                "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"
                "GET /api/text HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(client.ClosedWithin(5000));
    const std::string& answers = client.Received();
    const size_t second = answers.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << answers;
    EXPECT_TRUE(answers.substr(0, second).ends_with("\r\n\r\nbody=hello world")) << answers;
    EXPECT_TRUE(answers.substr(second).starts_with("HTTP/1.1 200 OK\r\n")) << answers;
    EXPECT_TRUE(answers.ends_with("\r\n\r\nhello")) << answers;

    // A chunked body the command leaves unread ends the connection.
    TRawClient unread(server->UsedPort());
    unread.Send("POST /api/text HTTP/1.1\r\nConnection: Keep-Alive\r\nTransfer-Encoding: chunked\r\n\r\n"
                "5\r\nhello\r\n0\r\n\r\n");
    EXPECT_TRUE(unread.ClosedWithin(5000));
    EXPECT_TRUE(unread.Received().ends_with("\r\n\r\nhello")) << unread.Received();
    EXPECT_TRUE(HasLine(HeaderLines(unread.Received()), "Connection: close")) << unread.Received();
}

// A chunk size that is no hexadecimal number, or over 2147483647, leaves the
// body's end unknown: 400, the connection closes, and nothing after it is
// read as a request.
TEST(kvModulesServer, ABrokenChunkSizeIsRefusedAndClosesTheConnection) {
    auto server = StartServer();
    const std::string smuggled = "GET /api/secret HTTP/1.1\r\nHost: h\r\n\r\n";
    struct Case {
        const char* Name;
        std::string Chunks;
    };
    const Case cases[] = {
        {"no hex number", "5\r\nhello\r\nzz\r\n" + smuggled},
        {"a sign", "-5\r\nhello\r\n0\r\n\r\n" + smuggled},
        {"over 2147483647", "80000000\r\nhello\r\n0\r\n\r\n" + smuggled},
        {"over 64 bits", "1" + std::string(16, '0') + "\r\nhello\r\n0\r\n\r\n" + smuggled},
        {"data longer than its size", "3\r\nhello\r\n0\r\n\r\n" + smuggled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(server->UsedPort());
        client.Send("POST /api/body HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + c.Chunks);
        EXPECT_TRUE(client.ClosedWithin(5000));
        EXPECT_EQ(client.Received(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    // With curl's own chunks the same command answers.
    EXPECT_EQ(kvtest::Curl({"-H", "Transfer-Encoding: chunked", "--data-binary", "abc", server->URL("/api/body")}),
              "body=abc");
}

TEST(kvModulesServer, ABodyLeftUnreadIsNeverTakenForTheNextRequest) {
    auto server = StartServer();
    const std::string smuggled = "GET /api/secret HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const std::string next = "GET /api/next HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    const auto request = [](const std::string& Line, const std::string& Body) {
        return Line + " HTTP/1.1\r\nHost: localhost\r\nConnection: Keep-Alive\r\nContent-Length: " +
               std::to_string(Body.size()) + "\r\n\r\n" + Body;
    };
    struct Case {
        const char* Name;
        std::string Sent;
        std::string FirstBody;
        // Else the connection ends after the first answer.
        bool NextAnswered;
    };
    const Case cases[] = {
        {"a GET with a body it ignores", request("GET /api/text", smuggled) + next, "hello", true},
        {"a POST whose command reads no body", request("POST /api/text", smuggled + smuggled) + next, "hello", true},
        {"a body read by the command", request("POST /api/body", "hello") + next, "body=hello", true},
        {"an unread body over the drained size",
         request("GET /api/text", smuggled + std::string(70000, 'x') + smuggled) + next, "hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(server->UsedPort());
        client.Send(c.Sent);
        EXPECT_TRUE(client.ClosedWithin(5000));
        const std::string& answers = client.Received();
        EXPECT_EQ(answers.find("path=secret"), std::string::npos) << answers;
        const size_t second = answers.find("HTTP/1.1", 1);
        EXPECT_TRUE(answers.substr(0, second).ends_with("\r\n\r\n" + c.FirstBody)) << answers;
        if (c.NextAnswered) {
            ASSERT_NE(second, std::string::npos) << answers;
            EXPECT_TRUE(answers.substr(second).starts_with("HTTP/1.1 200 OK\r\n")) << answers;
            EXPECT_NE(answers.find("path=next", second), std::string::npos) << answers;
            EXPECT_EQ(answers.find("HTTP/1.1", second + 1), std::string::npos) << answers;
        } else {
            EXPECT_EQ(second, std::string::npos) << answers;
            EXPECT_TRUE(HasLine(HeaderLines(answers), "Connection: close")) << answers;
        }
    }
}

// A listener that holds its accept loop at the second connection until told
// to go on, so that the connections after it wait at the listening socket.
// Holds every connection start while armed, on whatever thread it runs, so
// that the starters apart stay busy until the accept loop has to start a
// connection itself: that start holds the accept loop.
class THeldListener : public TmodModuleListener {
public:
    void Arm() {
        std::lock_guard lock(FLock);
        FHold = true;
    }
    // The starts held so far.
    int Held() {
        std::lock_guard lock(FLock);
        return FHeld;
    }
    // Waits until Count starts are held; False when they are not within Ms.
    bool WaitUntilHeld(int Count, int Ms) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, std::chrono::milliseconds(Ms), [&] { return FHeld >= Count; });
    }
    // True when the accept loop itself is held.
    bool LoopHeld() {
        std::lock_guard lock(FLock);
        return FLoopHeld;
    }
    void Release() {
        {
            std::lock_guard lock(FLock);
            FHold = false;
        }
        FChanged.notify_all();
    }

protected:
    void Started() override {
        {
            std::lock_guard lock(FLock);
            FLoop = std::this_thread::get_id();
        }
        TmodModuleListener::Started();
    }
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override {
        {
            std::unique_lock lock(FLock);
            if (FHold) {
                ++FHeld;
                if (std::this_thread::get_id() == FLoop) FLoopHeld = true;
                FChanged.notify_all();
                FChanged.wait_for(lock, std::chrono::seconds(120), [this] { return !FHold; });
            }
        }
        return TmodModuleListener::DoCreateConnection(std::move(Stream));
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::thread::id FLoop;
    int FHeld = 0;
    bool FLoopHeld = false;
    bool FHold = false;
};

class THeldServer : public TTestServer {
public:
    THeldListener* Held = nullptr;

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override {
        auto listener = rtl::New<THeldListener>();
        Held = listener.get();
        return listener;
    }
};

// The answers of a kept connection that sends its requests at once.
std::string KeptRequests(Integer Count) {
    std::string requests;
    for (Integer i = 0; i < Count; ++i)
        requests += "GET /api/text HTTP/1.1\r\nHost: localhost\r\nConnection: Keep-Alive\r\n\r\n";
    return requests;
}

size_t CountAnswers(const std::string& Answers) {
    size_t count = 0;
    for (size_t at = Answers.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = Answers.find("HTTP/1.1 200 OK", at + 1))
        ++count;
    return count;
}

TEST(kvModulesServer, AThreadWhoseConnectionEndedServesTheNextWaitingOne) {
    auto server = rtl::New<THeldServer>();
    server->Add<TApiModule>("Api", "api");
    server->Start(true);
    ASSERT_NE(server->Held, nullptr);
    // Whatever fails, the accept loop goes on, so that the server can stop.
    struct TRelease {
        THeldListener* Listener;
        ~TRelease() { Listener->Release(); }
    } release{server->Held};

    TRawClient first(server->UsedPort());
    first.Send(KeptRequests(1));
    ASSERT_TRUE(first.ReadUntil("\r\n\r\nhello").ends_with("\r\n\r\nhello"));

    // New clients until the accept loop starts one itself and is held there:
    // each start waits, so the threads that start connections apart run out.
    server->Held->Arm();
    std::vector<std::unique_ptr<TRawClient>> held;
    while (!server->Held->LoopHeld()) {
        ASSERT_LT(held.size(), 256U) << "the accept loop never started a connection itself";
        held.push_back(std::make_unique<TRawClient>(server->UsedPort()));
        ASSERT_TRUE(server->Held->WaitUntilHeld(static_cast<int>(held.size()), 60000));
    }
    TRawClient waiting(server->UsedPort());

    // The first connection's last request ends it; its thread takes the
    // connection that waits, which the held accept loop cannot.
    first.Send(KeptRequests(kvModules::MaxKeptRequests - 1));
    EXPECT_TRUE(first.ClosedWithin(60000));
    EXPECT_EQ(CountAnswers(first.Received()), static_cast<size_t>(kvModules::MaxKeptRequests));

    // A renewed connection counts its own requests from the start.
    waiting.Send(KeptRequests(kvModules::MaxKeptRequests + 1));
    EXPECT_TRUE(waiting.ClosedWithin(60000));
    const std::string& answers = waiting.Received();
    ASSERT_EQ(CountAnswers(answers), static_cast<size_t>(kvModules::MaxKeptRequests));
    EXPECT_TRUE(HasLine(HeaderLines(answers), "Keep-Alive: timeout=50, max=100"));
    EXPECT_TRUE(HasLine(HeaderLines(answers.substr(answers.rfind("HTTP/1.1 200 OK"))), "Connection: close"));
    EXPECT_TRUE(server->Held->LoopHeld());
    EXPECT_EQ(server->Held->Held(), static_cast<int>(held.size())) << "no connection was started meanwhile";

    // The held connections are served once their starts go on.
    server->Held->Release();
    for (const std::unique_ptr<TRawClient>& client : held) {
        client->Send(KeptRequests(1));
        EXPECT_TRUE(client->ReadUntil("\r\n\r\nhello", 60000).ends_with("\r\n\r\nhello"));
    }
}

TEST(kvModulesServer, AKeptConnectionServesAtMostTheAnnouncedNumberOfRequests) {
    auto server = StartServer();
    TRawClient client(server->UsedPort());
    std::string requests;
    for (Integer i = 0; i <= kvModules::MaxKeptRequests; ++i)
        requests += "GET /api/text HTTP/1.1\r\nHost: localhost\r\nConnection: Keep-Alive\r\n\r\n";
    client.Send(requests);
    EXPECT_TRUE(client.ClosedWithin(10000));
    const std::string& answers = client.Received();
    std::vector<size_t> starts;
    for (size_t at = answers.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200 OK", at + 1))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), static_cast<size_t>(kvModules::MaxKeptRequests)) << answers.substr(0, 2000);
    EXPECT_TRUE(HasLine(HeaderLines(answers.substr(starts.front())), "Keep-Alive: timeout=50, max=100"));
    const std::vector<std::string> last = HeaderLines(answers.substr(starts.back()));
    EXPECT_TRUE(HasLine(last, "Connection: close"));
    EXPECT_FALSE(HasLine(last, "Connection: Keep-Alive"));
}

// Kept connections wait between requests in loops that a few threads work,
// more connections than loops sharing one. A kept connection whose next head
// stalls half-way holds the thread that serves it until its head time-out,
// and every other connection, in its loop or not, is still answered at once;
// stopping the server ends the connections that wait there.
TEST(kvModulesServer, AStalledKeptConnectionHoldsUpNoOtherAndStopEndsThemAll) {
    auto server = StartServer();
    const size_t count = std::max(1U, std::thread::hardware_concurrency()) + 1;
    const std::string request = "GET /api/text HTTP/1.1\r\nHost: h\r\n\r\n";
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (size_t i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<TRawClient>(server->UsedPort()));
        clients.back()->Send(request);
        ASSERT_TRUE(clients.back()->ReadUntil("\r\n\r\nhello").ends_with("\r\n\r\nhello"));
    }
    EXPECT_EQ(server->Count(), static_cast<Integer>(count));

    clients[0]->Send("GET /api/te");
    TThread::Sleep(50);
    for (size_t round = 2; round <= 3; ++round) {
        for (size_t i = 1; i < count; ++i) {
            SCOPED_TRACE("client " + std::to_string(i) + ", request " + std::to_string(round));
            const auto sent = std::chrono::steady_clock::now();
            clients[i]->Send(request);
            EXPECT_EQ(CountAnswers(clients[i]->ReadUntilFound("\r\n\r\nhello", round, 2000)), round);
            EXPECT_LT(kvtest::ElapsedMs(sent), 2000);
        }
    }
    clients[0]->Send("xt HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(CountAnswers(clients[0]->ReadUntilFound("\r\n\r\nhello", 2, 5000)), 2U);

    server->Stop();
    EXPECT_EQ(server->Count(), 0);
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(clients[i]->ClosedWithin(2000)) << "client " << i;
}

// The answer to HEAD is the header a GET would get, the length of its body
// included, and never the body, whichever way the command sends it.
TEST(kvModulesServer, HeadAnswersCarryTheHeaderAndNoBody) {
    // Connection threads read the setting: it is set before they run.
    kvtest::TempDir dir;
    gFileToSend = dir.File("page.txt");
    const std::string text(3000, 'f');
    kvtest::WriteFile(gFileToSend, text);
    auto server = StartServer();
    struct Case {
        const char* Name;
        std::string Request;
        std::string Length;
    };
    const Case cases[] = {
        {"a text", "HEAD /api/text HTTP/1.1\r\nHost: h\r\n\r\n", "5"},
        {"a file", "HEAD /api/file HTTP/1.1\r\nHost: h\r\n\r\n", std::to_string(text.size())},
        {"a file gzipped", "HEAD /api/file HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip\r\n\r\n", ""},
        {"HTTP/1.0", "HEAD /api/text HTTP/1.0\r\n\r\n", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Pipelined after the HEAD, a GET shows where the HEAD's answer ended.
        TRawClient client(server->UsedPort());
        client.Send(c.Request + "GET /api/text HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(client.ClosedWithin(5000));
        const std::string& answers = client.Received();
        const size_t end = answers.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << answers;
        const std::vector<std::string> lines = HeaderLines(answers);
        EXPECT_EQ(lines[0], "HTTP/1.1 200 OK");
        if (!c.Length.empty()) {
            EXPECT_TRUE(HasLine(lines, "Content-Length: " + c.Length)) << answers;
        }
        const std::string rest = answers.substr(end + 4);
        if (std::string(c.Name) == "HTTP/1.0") {
            // HTTP/1.0 did not ask to keep the connection: nothing follows.
            EXPECT_TRUE(HasLine(lines, "Connection: close"));
            EXPECT_EQ(rest, "");
        } else {
            EXPECT_TRUE(rest.starts_with("HTTP/1.1 200 OK\r\n")) << answers;
            EXPECT_TRUE(rest.ends_with("\r\n\r\nhello")) << answers;
        }
    }
    int status = 0;
    const std::string head = CurlWithStatus({"-I", server->URL("/api/file")}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(HasLine(HeaderLines(head), "Content-Length: " + std::to_string(text.size()))) << head;
}

TEST(kvModulesServer, GzipEntityTagsAndCookiesReachCurl) {
    // Connection threads read the setting: it is set before they run.
    kvtest::TempDir dir;
    gFileToSend = dir.File("page.txt");
    auto server = StartServer();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of a text that compresses well\n";
    kvtest::WriteFile(gFileToSend, text);
    int status = 0;

    // gzip when the client accepts it and the module allows it.
    struct Case {
        const char* Path;
        bool Accepts;
        bool Gzip;
    };
    const Case cases[] = {{"/api/file", true, true}, {"/api/file", false, false}, {"/plain/file", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + (c.Accepts ? " accepting gzip" : ""));
        std::vector<std::string> args{"-D", "-", "-o", dir.File("body")};
        if (c.Accepts) args.insert(args.end(), {"-H", "Accept-Encoding: gzip"});
        args.push_back(server->URL(c.Path));
        const std::vector<std::string> lines = HeaderLines(CurlWithStatus(args, status));
        EXPECT_EQ(HasLine(lines, "Content-Encoding: gzip"), c.Gzip);
        EXPECT_TRUE(HasLine(lines, "Cache-Control: public, no-cache"));
        EXPECT_EQ(kvtest::ReadFile(dir.File("body")) == text, !c.Gzip);
    }
    EXPECT_EQ(kvtest::Curl({"--compressed", server->URL("/api/file")}), text);

    // The entity tag comes back: 304 and no body.
    const std::vector<std::string> first = HeaderLines(CurlWithStatus({"-D", "-", server->URL("/api/file")}, status));
    const auto tag =
        std::find_if(first.begin(), first.end(), [](const std::string& L) { return L.starts_with("ETag: "); });
    ASSERT_NE(tag, first.end());
    EXPECT_TRUE(HasShape(*tag, "ETag: \"XXXXXXXXXXXXXXXX-" + std::to_string(text.size()) + "\"")) << *tag;
    const std::string again = CurlWithStatus(
        {"-D", "-", "-H", "If-None-Match: " + tag->substr(6), "-H", "Connection: Keep-Alive", server->URL("/api/file")},
        status);
    EXPECT_EQ(HeaderLines(again)[0], "HTTP/1.1 304 Not Modified");
    EXPECT_TRUE(again.ends_with("\r\n\r\n"));

    const std::vector<std::string> cookies =
        HeaderLines(CurlWithStatus({"-D", "-", "-o", "/dev/null", server->URL("/api/cookies")}, status));
    EXPECT_TRUE(HasLine(cookies, "Set-Cookie: plain=1; max-age=31536000; SameSite=Lax; Path=/"));
    EXPECT_TRUE(HasLine(cookies, "Set-Cookie: strict=2; max-age=60; SameSite=Strict; Secure; HttpOnly; Path=/app"));
    EXPECT_TRUE(HasLine(cookies, "Set-Cookie: gone=; max-age=0; SameSite=Lax; Path=/"));
}

TEST(kvModulesServer, RefusedRequestsAreAnsweredAndTheConnectionClosed) {
    auto server = MakeServer();
    server->Limits.MaxLineLength = 200;
    server->Limits.MaxHeaderCount = 5;
    server->Limits.MaxHeaderSize = 400;
    server->Start(true);
    const std::string field = "X-Field: " + std::string(100, 'v') + "\r\n";
    struct Case {
        const char* Name;
        std::string Request;
        const char* Status;
    };
    const Case cases[] = {
        {"request line too long", "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", "400 Bad Request"},
        {"request line without end", "GET /" + std::string(300, 'a'), "400 Bad Request"},
        {"NUL in the path", "GET /api/a%00b HTTP/1.1\r\n\r\n", "400 Bad Request"},
        {"header line too long", "GET /api/text HTTP/1.1\r\nX-Big: " + std::string(300, 'b') + "\r\n\r\n",
         "431 Request Header Fields Too Large"},
        {"too many fields", "GET /api/text HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\nF: 6\r\n\r\n",
         "431 Request Header Fields Too Large"},
        {"header too large", "GET /api/text HTTP/1.1\r\n" + field + field + field + field + "\r\n",
         "431 Request Header Fields Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(server->UsedPort());
        client.Send(c.Request);
        EXPECT_TRUE(client.ClosedWithin(5000));
        EXPECT_EQ(client.Received(),
                  std::string("HTTP/1.1 ") + c.Status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    // The server goes on.
    EXPECT_EQ(kvtest::Curl({server->URL("/api/text")}), "hello");
}

TEST(kvModulesServer, SilentConnectionsAreClosedAndConnectionThreadsAreCapped) {
    auto server = MakeServer();
    server->SetFirstRequestTimeout(300);
    server->SetMaxConnections(2);
    server->Modules().Find("Api")->SetKeepAliveTimeOut(300);
    server->Start(true);
    const auto start = std::chrono::steady_clock::now();
    {
        TRawClient silent(server->UsedPort());
        TRawClient halfLine(server->UsedPort());
        halfLine.Send("GET /api/te");
        EXPECT_TRUE(silent.ClosedWithin(5000));
        EXPECT_TRUE(halfLine.ClosedWithin(5000));
        EXPECT_EQ(halfLine.Received(), "");
        EXPECT_LT(kvtest::ElapsedMs(start), 4000);
    }
    // A kept connection waits its keep-alive time (300 ms) and no longer, even
    // when the client asks for more. The two closed connections must have left
    // their threads first, or the cap of two would turn this one away.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&server] { return server->Count() == 0; }, 5000));
    {
        TRawClient kept(server->UsedPort());
        kept.Send("GET /api/text HTTP/1.1\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=100\r\n\r\n");
        EXPECT_NE(kept.ReadUntil("\r\n\r\nhello").find("Keep-Alive: timeout=0, max=100"), std::string::npos);
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_TRUE(kept.ClosedWithin(5000));
        EXPECT_LT(kvtest::ElapsedMs(sent), 4000);
    }
    // Two connection threads at most: a third connection is closed at once.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&server] { return server->Count() == 0; }, 5000));
    server->Stop();
    server->SetFirstRequestTimeout(10000);
    server->Start(true);
    TRawClient first(server->UsedPort());
    TRawClient second(server->UsedPort());
    ASSERT_TRUE(rtl::ProcessPendingUntil([&server] { return server->Count() == 2; }, 5000));
    TRawClient third(server->UsedPort());
    EXPECT_TRUE(third.ClosedWithin(3000));
    EXPECT_EQ(third.Received(), "");
    first.Send("GET /api/text HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(first.ReadUntil("hello").ends_with("\r\n\r\nhello"));
}

// Nothing is closed without a word: a request no module (or no command)
// takes is answered 404 and a command that raises 500, both logged, and the
// connection stays or closes as the request asked.
TEST(kvModulesServer, FailuresAreLoggedAndAnsweredWithTheConnectionKeptAsAsked) {
    kvtest::LogCapture log;
    auto server = StartServer(false);
    struct Case {
        const char* Name;
        const char* Method;
        const char* Path;
        const char* Status;
        const char* Body;
        const char* Logged;
    };
    const Case cases[] = {
        {"no module", "GET", "/nowhere", "404 Not Found", "404 Not Found", "No module found: /nowhere"},
        {"no command and no fallback", "DELETE", "/strict/x", "404 Not Found", "404 Not Found",
         "Can not find command or fallback command: DELETE"},
        {"a command that raises", "GET", "/api/boom", "500 Internal Server Error", "500 Internal Server Error",
         "boom in the command"},
        {"a raising command with a body", "POST", "/api/boom", "500 Internal Server Error", "500 Internal Server Error",
         "boom in the command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string body = std::string(c.Method) == "POST" ? "x=1" : "";
        const std::string length = body.empty() ? "" : "Content-Length: 3\r\n";
        // Kept: the next request on the same connection is served.
        TRawClient kept(server->UsedPort());
        kept.Send(std::string(c.Method) + " " + c.Path + " HTTP/1.1\r\nHost: h\r\n" + length + "\r\n" + body +
                  "GET /api/text HTTP/1.1\r\nHost: h\r\n\r\n");
        const std::string answers = kept.ReadUntil("\r\n\r\nhello");
        EXPECT_TRUE(answers.starts_with(std::string("HTTP/1.1 ") + c.Status + "\r\n")) << answers;
        const std::vector<std::string> lines = HeaderLines(answers);
        EXPECT_TRUE(HasLine(lines, "Connection: Keep-Alive")) << answers;
        EXPECT_TRUE(HasLine(lines, "Content-Length: " + std::to_string(std::string(c.Body).size()))) << answers;
        EXPECT_NE(answers.find(std::string("\r\n\r\n") + c.Body + "HTTP/1.1 200 OK\r\n"), std::string::npos) << answers;
        EXPECT_TRUE(answers.ends_with("\r\n\r\nhello")) << answers;
        // Closed when asked: the answer says so before the connection ends.
        TRawClient closing(server->UsedPort());
        closing.Send(std::string(c.Method) + " " + c.Path + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n" + length +
                     "\r\n" + body);
        EXPECT_TRUE(closing.ClosedWithin(5000));
        EXPECT_TRUE(HasLine(HeaderLines(closing.Received()), "Connection: close")) << closing.Received();
        EXPECT_TRUE(closing.Received().ends_with(std::string("\r\n\r\n") + c.Body)) << closing.Received();
        EXPECT_TRUE(LogHas(log, c.Logged));
    }
    // The detail of a failure stays in the log.
    int status = 0;
    EXPECT_EQ(CurlWithStatus({server->URL("/api/boom")}, status), "500 Internal Server Error");
    EXPECT_EQ(status, 0);
}

// A path whose ".." segments climb above "/" (also encoded, also with "\\")
// is refused with 400 and the connection closed; one that stays below "/" is
// served.
TEST(kvModulesServer, PathsThatClimbAboveTheRootAreRefusedWith400) {
    auto server = StartServer();
    const char* refused[] = {"/../etc/passwd",
                             "/api/../../etc/passwd",
                             "/%2e%2e/x",
                             "/api/%2E%2E%2f..%2fx",
                             "/api\\..\\..\\x",
                             "/./../x",
                             "/.."};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        TRawClient client(server->UsedPort());
        client.Send(std::string("GET ") + path + " HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_TRUE(client.ClosedWithin(5000));
        EXPECT_EQ(client.Received(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    for (const char* path : {"/x/../api/text", "/api/./sub/../text", "/api/..text"}) {
        SCOPED_TRACE(path);
        int status = 0;
        const std::string answer =
            CurlWithStatus({"--path-as-is", "-o", "/dev/null", "-w", "%{http_code}", server->URL(path)}, status);
        EXPECT_NE(answer, "400");
    }
    EXPECT_FALSE(kvModules::ClimbsAboveRoot("/a/b/../../c"));
    EXPECT_TRUE(kvModules::ClimbsAboveRoot("/a/b/../../../c"));
    EXPECT_FALSE(kvModules::ClimbsAboveRoot("/a/.../b"));
}

// --- slow and large clients -------------------------------------------------------------------------

namespace {

// A fixture file beside the tests; a missing one fails the test.
std::string Fixture(const std::string& Name) {
    return kvtest::ReadSourceFile("tests/fixtures/" + Name);
}

// Raises the soft limit of open files to what Count sockets of each side need.
bool EnoughFileHandles(rlim_t Count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= Count) return true;
    if (limit.rlim_max < Count) return false;
    limit.rlim_cur = Count;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The peer closed the socket (or reset it); nothing is waited for.
bool PeerClosed(int Socket) {
    pollfd watched{Socket, POLLIN, 0};
    if (::poll(&watched, 1, 0) <= 0) return false;
    char buffer[256];
    return ::recv(Socket, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
}

} // namespace

// A head that trickles in one byte at a time never keeps its connection
// longer than the first-request time-out, however short the gaps between its
// bytes; while a thousand of them trickle, a normal client is served.
TEST(kvModulesServer, TricklingHeadsAreClosedWhileOthersAreServed) {
    constexpr int trickling = 1000;
    if (!EnoughFileHandles(2 * trickling + 256)) GTEST_SKIP() << "not enough file handles";
    auto server = MakeServer();
    // Bytes come every 300 ms, well within the wait of one read.
    server->SetFirstRequestTimeout(2000);
    server->Start(true);
    const uint16_t port = static_cast<uint16_t>(std::stoi(server->UsedPort()));
    const std::string head = Fixture("trickled-head.http");

    std::vector<kvtest::Fd> clients;
    std::vector<bool> closed(trickling, false);
    for (int i = 0; i < trickling; ++i) {
        clients.push_back(kvtest::ConnectLoopback(port));
        ASSERT_GE(clients.back().Get(), 0);
    }
    int open = trickling;
    int served = 0;
    int rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    // Bounded: 60 rounds of 300 ms at most.
    for (size_t sent = 0; open > 0 && rounds < 60; ++rounds, ++sent) {
        for (int i = 0; i < trickling; ++i) {
            if (closed[i]) continue;
            if (PeerClosed(clients[i].Get()) ||
                ::send(clients[i].Get(), &head[sent % (head.size() - 4)], 1, MSG_NOSIGNAL) != 1) {
                closed[i] = true;
                --open;
            }
        }
        if (rounds % 5 == 0) {
            TRawClient normal(server->UsedPort());
            normal.Send("GET /api/text HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
            if (normal.ReadUntil("\r\n\r\nhello", 10000).ends_with("\r\n\r\nhello")) ++served;
        }
        TThread::Sleep(300);
    }
    EXPECT_EQ(open, 0) << "after " << kvtest::ElapsedMs(start) << " ms";
    EXPECT_EQ(served, (rounds + 4) / 5);
    // Their threads are gone.
    EXPECT_TRUE(rtl::ProcessPendingUntil([&server] { return server->Count() == 0; }, 20000));
}

// A body read into memory has a cap: over it the request is answered 413
// and the connection closes; at the cap it is read.
TEST(kvModulesServer, BodiesOverTheCapAreRefusedWith413) {
    auto server = MakeServer();
    server->Limits.MaxBodySize = 64;
    server->Start(true);
    for (const char* name : {"body-over-cap.http", "chunked-body-over-cap.http"}) {
        SCOPED_TRACE(name);
        TRawClient client(server->UsedPort());
        client.Send(Fixture(name));
        EXPECT_TRUE(client.ClosedWithin(5000));
        EXPECT_EQ(client.Received(),
                  "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    TRawClient atCap(server->UsedPort());
    atCap.Send(Fixture("body-at-cap.http"));
    EXPECT_TRUE(atCap.ClosedWithin(5000));
    EXPECT_TRUE(atCap.Received().ends_with("\r\n\r\nbody=" + std::string("0123456789012345678901234567890123456789"
                                                                           "012345678901234567890123")))
        << atCap.Received();
    // The default cap is 64 MiB.
    EXPECT_EQ(kvModules::DefaultLimits.MaxBodySize, 64 * 1024 * 1024);
}

// Kept connections that leave free what they held: after 2,000 of them the
// server lists no connection (each is listed until it is freed).
TEST(kvModulesServer, ConnectionsOfClientsThatLeaveAreFreed) {
    if (!EnoughFileHandles(1024)) GTEST_SKIP() << "not enough file handles";
    auto server = StartServer();
    constexpr int waves = 10;
    constexpr int perWave = 200;
    int answered = 0;
    for (int wave = 0; wave < waves; ++wave) {
        std::vector<std::unique_ptr<TRawClient>> clients;
        for (int i = 0; i < perWave; ++i) {
            clients.push_back(std::make_unique<TRawClient>(server->UsedPort()));
            clients.back()->Send("GET /api/text HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive\r\n\r\n");
        }
        for (auto& client : clients)
            if (client->ReadUntil("\r\n\r\nhello", 10000).ends_with("\r\n\r\nhello")) ++answered;
        // The clients leave with their connections kept.
    }
    EXPECT_EQ(answered, waves * perWave);
    EXPECT_TRUE(rtl::ProcessPendingUntil([&server] { return server->Count() == 0; }, 30000)) << server->Count();
}

// --- WebSocket ------------------------------------------------------------------------------------

TEST(kvModulesServer, AnUpgradeIsAnsweredWithTheAcceptValueOfItsKey) {
    auto server = StartServer();
    const std::string upgrade = "Connection: keep-alive, Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    struct Case {
        const char* Name;
        std::string Request;
        std::vector<std::string> Lines; // besides the date lines
    };
    const Case cases[] = {
        {"the sample key of RFC 6455",
         "GET /api/ws HTTP/1.1\r\n" + upgrade + "\r\n",
         {"HTTP/1.1 101 Switching Protocols", "Connection: Upgrade", "upgrade: websocket",
          "Sec-Websocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", "server: kivolib.server/v1"}},
        {"plain asked for",
         "GET /api/ws HTTP/1.1\r\n" + upgrade + "Sec-WebSocket-Protocol: plain\r\n\r\n",
         {"HTTP/1.1 101 Switching Protocols", "Connection: Upgrade", "upgrade: websocket",
          "Sec-Websocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", "Sec-WebSocket-Protocol: plain",
          "server: kivolib.server/v1"}},
        {"chat or plain offered",
         "GET /api/ws HTTP/1.1\r\n" + upgrade + "Sec-WebSocket-Protocol: chat, plain\r\n\r\n",
         {"HTTP/1.1 101 Switching Protocols", "Connection: Upgrade", "upgrade: websocket",
          "Sec-Websocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=", "server: kivolib.server/v1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(server->UsedPort());
        client.Send(c.Request);
        std::vector<std::string> lines = HeaderLines(client.ReadUntil("\r\n\r\n"));
        // "date" as the handshake names it, with the value the response gives every "Date".
        ASSERT_EQ(
            std::count_if(lines.begin(), lines.end(), [](const std::string& L) { return L.starts_with("date: "); }), 1);
        std::erase_if(lines, [](const std::string& L) { return L.starts_with("date: "); });
        EXPECT_EQ(lines, c.Lines);
    }

    // A module that does not take WebSocket answers as plain HTTP.
    TRawClient plain(server->UsedPort());
    plain.Send("GET /plain/ws HTTP/1.1\r\n" + upgrade + "\r\n");
    EXPECT_TRUE(plain.ReadUntil("no upgrade").starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(plain.Received().ends_with("no upgrade"));
}

TEST(kvModulesServer, APythonWebSocketClientGetsEchoesPongsAndTheClose) {
    auto server = StartServer();
    int status = 0;
    const std::string output = kvtest::RunTool(
        {"/usr/bin/python3", kvtest::SourcePath("tests/kvModulesServer_ws.py"), "ws://127.0.0.1:" + server->UsedPort() + "/api/ws"},
        status);
    EXPECT_EQ(status, 0) << output;
    // The client's close (1000, "done") came back as the server's close.
    EXPECT_EQ(output,
              "protocol plain\necho hello\necho second message\necho مرحبا بكم \xF0\x9F\x98\x80\nbinary True\npong\n"
              "closed 1000 1000\n");
}

// A text frame with a byte that is not UTF-8 past its first kilobyte, from
// an independent peer: the connection closes with 1007 and the echoing
// handler never gets the message, not even its valid first part.
TEST(kvModulesServer, APythonWebSocketClientsTextThatIsNotUtf8ClosesWith1007AndIsNeverHandled) {
    auto server = StartServer();
    HandedMessages().Take();
    int status = 0;
    const std::string output = kvtest::RunTool({"/usr/bin/python3", kvtest::SourcePath("tests/kvModulesServer_wsBadText.py"),
                                                "ws://127.0.0.1:" + server->UsedPort() + "/api/ws"},
                                               status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "echo hello\nclosed 1007\n");
    server.reset(); // its connections' threads end with it
    EXPECT_EQ(HandedMessages().Take(), std::vector<std::string>{"hello"});
}

namespace {

// Debian's chromium, headless, on one page: in a process group of its own,
// ended with the object. Run by root it runs as "nobody", so that it keeps
// its sandbox; its profile and its output go to a folder of the test.
class THeadlessChromium {
public:
    static constexpr const char* Program = "/usr/bin/chromium";

    THeadlessChromium(const std::string& URL, const kvtest::TempDir& Dir) : FLog(Dir.File("chromium.log")) {
        const std::string profile = Dir.File("profile");
        std::vector<std::string> args;
        std::vector<std::string> environment;
        for (char** item = environ; *item; ++item)
            if (!std::string_view(*item).starts_with("HOME=")) environment.emplace_back(*item);
        environment.push_back("HOME=" + Dir.Path().string());
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(Dir.Path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("Cannot give the browser's folder to \"nobody\"");
            args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
        }
        for (const std::string& arg : {std::string(Program), std::string("--headless"), std::string("--disable-gpu"),
                                       std::string("--no-first-run"), std::string("--no-default-browser-check"),
                                       std::string("--disable-extensions"), "--user-data-dir=" + profile, URL})
            args.push_back(arg);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& item : environment)
            envp.push_back(item.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int spawned = ::posix_spawn(&FPid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("Cannot start \"" + args[0] + "\": " + std::strerror(spawned));
    }
    ~THeadlessChromium() {
        // The browser and the processes it started, by the group's id.
        ::kill(-FPid, SIGTERM);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (::waitpid(FPid, &status, WNOHANG) == 0) {
            if (kvtest::ElapsedMs(start) > 10000) {
                ::kill(-FPid, SIGKILL);
                ::waitpid(FPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    THeadlessChromium(const THeadlessChromium&) = delete;
    THeadlessChromium& operator=(const THeadlessChromium&) = delete;

    // What the browser wrote.
    std::string Log() const {
        std::ifstream in(FLog);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string FLog;
    pid_t FPid = 0;
};

std::string PeerHex(std::string_view Bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : Bytes) {
        hex += digits[static_cast<uint8_t>(c) >> 4];
        hex += digits[static_cast<uint8_t>(c) & 15];
    }
    return hex;
}

} // namespace

// The browser as an independent peer: a page of the server opens a WebSocket
// to it (asking for the "plain" sub-protocol), sends text (Arabic, four-byte
// characters, sizes of each length form, a lone surrogate the browser sends
// as U+FFFD) and binary messages (every byte value, bytes that are not
// UTF-8), and posts back, message by message, the bytes of each echo and the
// close the browser saw.
TEST(kvModulesServer, ABrowserTalksToTheWebSocketServerAndGetsEveryMessageBackAsSent) {
    if (::access(THeadlessChromium::Program, X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    const std::string arabic = "مرحبا بكم في شركة الأمل للتجارة العامة والمقاولات المحدودة";
    std::string repeated;
    while (repeated.size() < 300)
        repeated += arabic;
    std::string long_text;
    while (long_text.size() < 140000)
        long_text += arabic + " ١٬٢٣٤٫٥٦ ";
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte += static_cast<char>(b);
    struct Case {
        const char* Name;
        std::string Script; // the value the page sends
        bool Binary;
        std::string Echo; // the bytes that come back
    };
    const Case cases[] = {
        {"ascii", "'hello'", false, "hello"},
        {"arabic", "'" + arabic + "'", false, arabic},
        {"money and signs", "'الرصيد: 1,234.5678 ر.س — €'", false, "الرصيد: 1,234.5678 ر.س — €"},
        {"four-byte characters", "'\\u{1F600} رمز \\u{10FFFF}'", false, "\xF0\x9F\x98\x80 رمز \xF4\x8F\xBF\xBF"},
        {"a lone surrogate", "'x\\uD800y'", false, "x\xEF\xBF\xBDy"},
        {"16-bit length", "'" + repeated + "'", false, repeated},
        {"64-bit length", "'" + long_text + "'", false, long_text},
        {"every byte", "Uint8Array.from({length: 256}, (_, i) => i)", true, every_byte},
        {"not UTF-8 as binary", "new Uint8Array([0xC3, 0x28, 0xED, 0xA0, 0x80, 0xFF])", true,
         "\xC3\x28\xED\xA0\x80\xFF"},
    };
    std::string sends;
    for (const Case& c : cases)
        sends += (sends.empty() ? "" : ",\n") + c.Script;
    gPeerPage =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>peer</title></head><body><script>\n"
        "const sends = [" +
        sends +
        "];\n"
        "const lines = [];\n"
        "const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');\n"
        "const utf8 = (text) => hex(new TextEncoder().encode(text));\n"
        "let reported = false;\n"
        "const report = () => { if (reported) return; reported = true;\n"
        "  fetch('/api/report', {method: 'POST', body: lines.join('\\n')}); };\n"
        "const ws = new WebSocket('ws://' + location.host + '/api/ws', ['plain']);\n"
        "ws.binaryType = 'arraybuffer';\n"
        "let got = 0;\n"
        "ws.onopen = () => { lines.push('open ' + ws.protocol); for (const m of sends) ws.send(m); };\n"
        "ws.onmessage = (e) => {\n"
        "  lines.push(typeof e.data === 'string' ? 'text ' + utf8(e.data) : 'binary ' + hex(new Uint8Array(e.data)));\n"
        "  if (++got === sends.length) ws.close(1000, 'تم');\n"
        "};\n"
        "ws.onerror = () => lines.push('error');\n"
        "ws.onclose = (e) => { lines.push('close ' + e.code + ' ' + e.wasClean + ' ' + utf8(e.reason)); report(); };\n"
        "setTimeout(() => { lines.push('timeout'); report(); }, 20000);\n"
        "</script></body></html>";
    {
        std::lock_guard lock(gPeerReport.Mutex);
        gPeerReport.Came = false;
        gPeerReport.Text.clear();
    }

    auto server = StartServer();
    kvtest::TempDir dir;
    std::string report;
    {
        THeadlessChromium browser(server->URL("/api/peer"), dir);
        std::unique_lock lock(gPeerReport.Mutex);
        const bool came = gPeerReport.Posted.wait_for(lock, std::chrono::seconds(60), [] { return gPeerReport.Came; });
        report = gPeerReport.Text;
        lock.unlock();
        ASSERT_TRUE(came) << browser.Log();
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start <= report.size();) {
        const size_t end = std::min(report.find('\n', start), report.size());
        lines.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), std::size(cases) + 2) << report.substr(0, 2000);
    EXPECT_EQ(lines.front(), "open plain");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(lines[i + 1], (cases[i].Binary ? "binary " : "text ") + PeerHex(cases[i].Echo));
    }
    // The browser's close (1000, "تم") answered with the server's close of
    // the same status: a clean close.
    EXPECT_EQ(lines.back(), "close 1000 true ");
}

// An unmasked frame from a client breaks RFC 6455: the server answers with a
// close frame of status 1002 and closes, and the frame is not delivered.
TEST(kvModulesServer, AnUnmaskedClientFrameClosesWith1002) {
    auto server = StartServer();
    TRawClient client(server->UsedPort());
    client.Send("GET /api/ws HTTP/1.1\r\nHost: h\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    const std::string handshake = client.ReadUntil("\r\n\r\n");
    ASSERT_TRUE(handshake.starts_with("HTTP/1.1 101 Switching Protocols\r\n")) << handshake;
    client.Send(std::string("\x81\x06secret", 8));
    EXPECT_TRUE(client.ClosedWithin(5000));
    // No echo of "secret": the close frame alone.
    EXPECT_EQ(client.Received().substr(handshake.size()), std::string("\x88\x02\x03\xEA", 4));
}

namespace {

// A client's frame (masked, as RFC 6455 asks of clients) of up to 125 bytes.
std::string ClientFrame(uint8_t Opcode, const std::string& Payload) {
    const char key[4] = {'\x37', '\xFA', '\x21', '\x3D'};
    std::string frame{static_cast<char>(0x80 | Opcode), static_cast<char>(0x80 | Payload.size())};
    frame.append(key, sizeof key);
    for (size_t i = 0; i < Payload.size(); ++i)
        frame += static_cast<char>(Payload[i] ^ key[i % 4]);
    return frame;
}

std::string CloseStatus(uint16_t Status) {
    return {static_cast<char>(Status >> 8), static_cast<char>(Status & 0xFF)};
}

} // namespace

// A close frame is answered with the peer's status when that is one a close
// frame may carry; else with 1002 (a status outside the defined and the
// application ranges, or one that only reports locally: 1005, 1006, 1015), or
// 1007 for a reason that is not UTF-8.
TEST(kvModulesServer, CloseFramesWithStatusesOrReasonsTheProtocolForbidsAreAnsweredWithTheirError) {
    auto server = StartServer();
    struct Case {
        std::string Payload;
        uint16_t Answer;
    };
    const Case cases[] = {
        {CloseStatus(1000) + "done", 1000},
        {CloseStatus(1001), 1001},
        {CloseStatus(1003), 1003},
        {CloseStatus(1007), 1007},
        {CloseStatus(1014), 1014},
        {CloseStatus(3000), 3000},
        {CloseStatus(4999) + "\xD9\x85\xD8\xB9 \xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\xD8\xA9", 4999},
        {CloseStatus(0), 1002},
        {CloseStatus(999), 1002},
        {CloseStatus(1004), 1002},
        {CloseStatus(1005), 1002},
        {CloseStatus(1006), 1002},
        {CloseStatus(1015), 1002},
        {CloseStatus(1016), 1002},
        {CloseStatus(2999), 1002},
        {CloseStatus(5000), 1002},
        {CloseStatus(65535), 1002},
        {CloseStatus(1000) + "\xC3\x28", 1007},
        {CloseStatus(1000) + "ok\xED\xA0\x80", 1007}, // an encoded surrogate
        {CloseStatus(4000) + "cut \xE2\x82", 1007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<uint8_t>(c.Payload[0]) << 8 | static_cast<uint8_t>(c.Payload[1])) +
                     " answered " + std::to_string(c.Answer));
        TRawClient client(server->UsedPort());
        client.Send("GET /api/ws HTTP/1.1\r\nHost: h\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        const std::string handshake = client.ReadUntil("\r\n\r\n");
        ASSERT_TRUE(handshake.starts_with("HTTP/1.1 101 Switching Protocols\r\n")) << handshake;
        client.Send(ClientFrame(1, "first") + ClientFrame(8, c.Payload));
        EXPECT_TRUE(client.ClosedWithin(5000));
        // The message before the close is echoed, then the one close frame.
        const std::string echo = std::string("\x81\x05") + "first";
        EXPECT_EQ(client.Received().substr(handshake.size()), echo + "\x88\x02" + CloseStatus(c.Answer));
    }
}

// A server stopped after it closed connections (which then wait out
// TIME_WAIT on its side) binds the same port again at once.
TEST(kvModulesServer, AServerStartsAgainOnItsPortAtOnceAfterItClosedConnections) {
    auto server = StartServer();
    const std::string port = server->UsedPort();
    for (int i = 0; i < 3; ++i) {
        TRawClient client(port);
        client.Send("GET /api/text HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(client.ClosedWithin(5000));
        ASSERT_TRUE(client.Received().ends_with("\r\n\r\nhello"));
    }
    server->Stop();
    server->SetPort(port);
    ASSERT_NO_THROW(server->Start(true));
    EXPECT_EQ(server->UsedPort(), port);
    EXPECT_EQ(kvtest::Curl({server->URL("/api/text")}), "hello");
}
