#include "base/net/kvServers.h"

#include "base/net/tests/kvNetTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using kvSockets::WallSocket;

// Writes each line back as it came.
void EchoProc(TkvConnectionStream* Stream) {
    std::string line;
    if (Stream->ReadLineUTF8(line, false)) Stream->WriteUTF8String(line);
}

std::unique_ptr<TkvSocketStream> ConnectStream(const std::string& Address, const std::string& Port,
                                               Integer ReadTimeout = 5000) {
    Integer err = 0;
    auto socket = WallSocket().Connect(Address, Port, "", err, {}, 2000, ReadTimeout);
    if (!socket) return nullptr;
    auto stream = rtl::New<TkvSocketStream>(std::move(socket));
    stream->SetReadTimeout(ReadTimeout);
    return stream;
}

// One line there and back.
bool Echoes(TkvSocketStream& Stream, const std::string& Text) {
    Stream.WriteUTF8Line(Text);
    std::string line;
    return Stream.ReadLineUTF8(line) && line == Text;
}

// Waits (running the main thread's calls) until Done holds.
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
    return rtl::ProcessPendingUntil(Done, TimeoutMs);
}

// Connections that count how many of them are alive.
std::atomic<int> gLiveConnections{0};

class TCountedConnection : public TkvSimpleServerConnection {
public:
    TCountedConnection(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream)
        : TkvSimpleServerConnection(AOwner, std::move(AStream)) {
        ++gLiveConnections;
    }
    ~TCountedConnection() override {
        TerminateAndWait();
        --gLiveConnections;
    }
};

class TCountedListener : public TkvSimpleListener {
protected:
    TkvServerConnection* DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) override {
        return rtl::NewFreeOnTerminate<TCountedConnection>(this, std::move(Stream));
    }
};

class TEchoServer : public TkvSimpleServer {
public:
    explicit TEchoServer(const std::string& AAddress) : TkvSimpleServer(false, AAddress, "0", 0, EchoProc) {}

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override {
        auto listener = rtl::New<TCountedListener>();
        listener->ExecuteProc = ExecuteProc;
        return listener;
    }
};

TEST(kvServers, EchoServesManyClientsOverIPv4AndIPv6) {
    for (const std::string address : {"127.0.0.1", "[::1]"}) {
        SCOPED_TRACE(address);
        if (address == "[::1]" && !kvtest::HasIPv6Loopback()) {
            std::printf("skipped [::1]: no IPv6 loopback on this machine\n");
            continue;
        }
        auto server = rtl::New<TEchoServer>(address);
        server->Start(true);
        ASSERT_TRUE(server->Active());
        ASSERT_TRUE(server->Connected());
        const std::string port = server->UsedPort();
        EXPECT_NE(port, "0");

        constexpr int clients = 16;
        std::atomic<int> served{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] {
                auto stream = ConnectStream(address, port);
                if (!stream) return;
                bool all = true;
                for (int line = 0; line < 20 && all; ++line)
                    all = Echoes(*stream, "client " + std::to_string(i) + " line " + std::to_string(line));
                if (all) ++served;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(served, clients);
        server->Stop();
        EXPECT_EQ(server->Count(), 0);
        EXPECT_EQ(gLiveConnections, 0);
    }
}

TEST(kvServers, StopEndsLiveConnections) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->Start(true);
    std::vector<std::unique_ptr<TkvSocketStream>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(ConnectStream("127.0.0.1", server->UsedPort()));
        ASSERT_TRUE(clients.back() && Echoes(*clients.back(), "hello"));
    }
    EXPECT_EQ(server->Count(), 5);
    EXPECT_EQ(gLiveConnections, 5);

    // Every connection waits in a read on its socket; stopping wakes them.
    const auto start = std::chrono::steady_clock::now();
    server->Stop();
    EXPECT_LT(kvtest::ElapsedMs(start), 2500);
    EXPECT_FALSE(server->Active());
    EXPECT_EQ(server->Count(), 0);
    EXPECT_EQ(gLiveConnections, 0); // every connection thread ended and was freed
    for (auto& client : clients) {
        char buffer[4];
        EXPECT_EQ(client->Read(buffer, sizeof buffer), 0);
        EXPECT_FALSE(client->Connected());
    }
}

TEST(kvServers, BindFailureRaisesAndLeavesTheServerStopped) {
    const int taken = kvtest::LoopbackSocket(true);
    const std::string port = kvtest::PortOf(taken);
    TkvEventServer server;
    std::vector<std::string> lines;
    server.OnLog = [&](const std::string& S) { lines.push_back(S); };
    server.SetBind("127.0.0.1");
    server.SetPort(port);
    const std::string expected =
        "Bind fail [" + std::to_string(EADDRINUSE) + "] on port " + port + " address 127.0.0.1";
    try {
        server.Start(true);
        FAIL() << "no exception";
    } catch (const EkvStreamException& e) {
        EXPECT_EQ(e.what(), expected);
    }
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.Listener(), nullptr);
    EXPECT_FALSE(server.Connected());
    EXPECT_EQ(lines, std::vector<std::string>{expected});

    EXPECT_THROW(server.SetActive(true), EkvStreamException); // the same without waiting
    EXPECT_FALSE(server.Active());

    ::close(taken);
    server.Start(true); // the port is free now
    EXPECT_TRUE(server.Active());
    EXPECT_TRUE(server.Connected());
    server.Stop();
}

TEST(kvServers, StopRunsPendingMainThreadCallsBeforeFreeingTheListener) {
    TkvEventServer server;
    server.SetName("probe");
    server.SetBind("127.0.0.1");
    server.SetPort("0");
    std::vector<std::string> lines;
    int changes = 0;
    TkvListener* started = nullptr;
    server.OnLog = [&](const std::string& S) { lines.push_back(S); };
    server.OnChanged = [&](TkvListener*) { ++changes; };
    server.OnStarted = [&](TkvListener* Listener) { started = Listener; };

    server.Start(true);
    TkvListener* listener = server.Listener();
    const std::string port = server.UsedPort();
    server.Stop(); // nothing ran the main thread's calls before this
    EXPECT_EQ(started, listener);
    EXPECT_EQ(changes, 2); // listening, then ended
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Server probe started at port: " + port);
    EXPECT_EQ(lines[1], "Server stopped at port: " + port);
    EXPECT_EQ(server.UsedPort(), "0");
}

TEST(kvServers, ThreadCapRefusesConnectionsOverTheLimit) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->SetMaxConnections(2);
    server->Start(true);
    const std::string port = server->UsedPort();
    auto first = ConnectStream("127.0.0.1", port);
    auto second = ConnectStream("127.0.0.1", port);
    ASSERT_TRUE(Echoes(*first, "one") && Echoes(*second, "two"));
    EXPECT_EQ(server->Count(), 2);

    auto refused = ConnectStream("127.0.0.1", port);
    ASSERT_TRUE(refused); // the kernel accepts; the listener closes it at once
    char buffer[4];
    EXPECT_EQ(refused->Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(refused->Connected());
    EXPECT_EQ(server->Count(), 2);

    first->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return server->Count() == 1; }));
    auto third = ConnectStream("127.0.0.1", port);
    EXPECT_TRUE(Echoes(*third, "three"));
    server->Stop();
}

TEST(kvServers, SilentConnectionIsClosedAfterTheFirstRequestTimeOut) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->SetFirstRequestTimeout(200);
    server->Start(true);
    auto silent = ConnectStream("127.0.0.1", server->UsedPort(), 5000);
    auto talking = ConnectStream("127.0.0.1", server->UsedPort(), 5000);
    ASSERT_TRUE(Echoes(*talking, "at once"));
    const auto start = std::chrono::steady_clock::now();
    char buffer[4];
    EXPECT_EQ(silent->Read(buffer, sizeof buffer), 0); // the server closed it
    EXPECT_LT(kvtest::ElapsedMs(start), 4000);
    EXPECT_FALSE(silent->Connected());
    ASSERT_TRUE(WaitUntil([&] { return server->Count() == 1; }));
    EXPECT_TRUE(Echoes(*talking, "still served"));
    server->Stop();
}

// A server that records its hooks.
class TRecordingServer : public TkvServer {
public:
    ~TRecordingServer() override {
        BeforeDestruction();
        Stop();
    }
    std::vector<std::string> Hooks;
    std::atomic<int> Idles{0};

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override {
        auto listener = TkvServer::DoCreateListener();
        listener->SetTimeout(20);
        return listener;
    }
    void DoPrepare() override { Hooks.push_back("Prepare"); }
    void DoBeforeOpen() override { Hooks.push_back("BeforeOpen"); }
    void DoStarting() override { Hooks.push_back("Starting"); }
    void DoStart() override { Hooks.push_back("Start"); }
    void DoAfterOpen() override { Hooks.push_back("AfterOpen"); }
    void DoBeforeClose() override { Hooks.push_back("BeforeClose"); }
    void DoStopping() override { Hooks.push_back("Stopping"); }
    void DoAfterClose() override { Hooks.push_back("AfterClose"); }
    void DoStop() override { Hooks.push_back("Stop"); }
    void DoIdle() override { ++Idles; }
};

TEST(kvServers, HooksRunInOrderAndStartingTwiceStartsOnce) {
    auto server = rtl::New<TRecordingServer>();
    server->SetBind("127.0.0.1");
    server->SetPort("0");
    server->Stop(); // nothing runs: only DoStop
    EXPECT_EQ(server->Hooks, std::vector<std::string>{"Stop"});
    server->Hooks.clear();

    server->SetActive(true);
    server->SetActive(true);
    server->Start(true);
    EXPECT_EQ(server->Hooks, (std::vector<std::string>{"Prepare", "BeforeOpen", "Starting", "Start", "AfterOpen"}));
    server->Hooks.clear();
    server->Stop();
    EXPECT_EQ(server->Hooks, (std::vector<std::string>{"BeforeClose", "Stopping", "AfterClose", "Stop"}));

    server->Start(true);
    server->Hooks.clear();
    server->Restart(); // DoPrepare runs once in the server's life
    EXPECT_EQ(server->Hooks, (std::vector<std::string>{"BeforeClose", "Stopping", "AfterClose", "Stop", "BeforeOpen",
                                                       "Starting", "Start", "AfterOpen"}));
}

TEST(kvServers, IdleHookRunsOnTheMainThread) {
    auto server = rtl::New<TRecordingServer>();
    server->SetBind("127.0.0.1");
    server->SetPort("0");
    server->SetIdleInterval(30);
    server->Start(true);
    EXPECT_TRUE(WaitUntil([&] { return server->Idles >= 2; }));
    server->Stop();
}

TEST(kvServers, SettingsOfAnActiveServerAreFixed) {
    TkvServer server;
    server.SetBind("127.0.0.1");
    server.SetPort("0");
    server.SetName("one");
    server.Start(true);
    struct Case {
        const char* Name;
        std::function<void()> Change;
        const char* Message;
    };
    const Case cases[] = {
        {"port", [&] { server.SetPort("1"); }, "Can not change Port value when active"},
        {"bind", [&] { server.SetBind("0.0.0.0"); }, "Can not change Address value when active"},
        {"name", [&] { server.SetName("two"); }, "Server is active you cannot change the name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Change();
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    EXPECT_NO_THROW(server.SetName("one"));
    EXPECT_EQ(server.Port(), "0");
    server.Stop();
    EXPECT_NO_THROW(server.SetPort("1"));
}

TEST(kvServers, SecureServerWithoutItsFilesDoesNotStart) {
    TkvEventServer server;
    std::vector<std::string> lines;
    int opened = 0;
    server.OnLog = [&](const std::string& S) { lines.push_back(S); };
    server.OnAfterOpen = [&](TkvServer*) { ++opened; };
    server.SetBind("127.0.0.1");
    server.SetPort("0");
    server.SetIsSecure(true);
    server.CertificateFile = "/nonexistent/server.pem";
    server.Start(true);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"CertificateFile not exists:/nonexistent/server.pem"});
}

TEST(kvServers, DisconnectEndsTheListenerAndItsConnections) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->Start(true);
    auto client = ConnectStream("127.0.0.1", server->UsedPort());
    ASSERT_TRUE(Echoes(*client, "before"));
    server->Disconnect();
    server->Wait();
    EXPECT_FALSE(server->Connected());
    EXPECT_EQ(server->Count(), 0);
    EXPECT_EQ(gLiveConnections, 0);
    server->Stop();
}

TEST(kvServers, ServerSocketAcceptsOnePeer) {
    const std::string port = kvtest::ClosedPort();
    TkvServerSocket serverSocket("127.0.0.1:" + port, "1", {});
    EXPECT_EQ(serverSocket.Port(), port);
    EXPECT_EQ(serverSocket.FullAddress(), "127.0.0.1:" + port);
    std::string received;
    std::thread accepting([&] {
        serverSocket.Connect();
        serverSocket.ReadLineUTF8(received);
        serverSocket.WriteUTF8Line("back");
    });
    std::unique_ptr<TkvSocketStream> client;
    for (int i = 0; i < 100 && !client; ++i) {
        client = ConnectStream("127.0.0.1", port);
        if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(client);
    client->WriteUTF8Line("there");
    std::string answer;
    EXPECT_TRUE(client->ReadLineUTF8(answer));
    accepting.join();
    EXPECT_EQ(received, "there");
    EXPECT_EQ(answer, "back");
    EXPECT_THROW(serverSocket.SetPort("2"), EkvException);
}

TEST(kvServers, CheckError) {
    EXPECT_NO_THROW(kvServers::kvCheckError(0));
    EXPECT_NO_THROW(kvServers::kvCheckError(-5));
    try {
        kvServers::kvCheckError(10061);
        FAIL() << "no exception";
    } catch (const EkvException& e) {
        EXPECT_STREQ(e.what(), "WinSocket, error #10061");
    }
}

} // namespace
