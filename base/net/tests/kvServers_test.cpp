/*
 * Tests the server classes over real loopback sockets, from plain echo and connection limits to
 * hook order, TLS and certificate renewal. TEchoServer creates a TCountedListener, which creates
 * TCountedConnection objects, and these keep gLiveConnections, so a test can prove that Stop has
 * freed them. Clients come from ConnectStream or ConnectTls, and Echoes makes the round trip that
 * shows a connection is really being served. Where a server binds port 0, UsedPort gives the real
 * port after Start. Changes that follow in the server's own threads are awaited with WaitUntil,
 * which also runs the calls queued for the main thread.
 */
#include "base/net/kvServers.h"

#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvTlsTesting.h"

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
    // The false keeps the line end in the text, so writing it back without adding anything returns
    // a complete line. One call serves one line; the connection calls again for the next.
    if (Stream->ReadLineUTF8(line, false)) Stream->WriteUTF8String(line);
}

// Gives null when the connection fails, which a caller can test for. The read time-out makes a
// silent server fail a test instead of hanging it.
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
        // The thread must end while this part of the object still exists. The count drops after
        // that, so a count of 0 means that no connection thread runs any more.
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
    // Stopping here, while the object is still a TEchoServer, lets virtual calls made on the way
    // reach this class; in the base destructor they no longer would.
    ~TEchoServer() override { StopForDestruction(); }

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override {
        auto listener = rtl::New<TCountedListener>();
        // This override creates the listener in place of the base version, so it has to hand over
        // the procedure too; without it EchoProc would not reach the connections.
        listener->ExecuteProc = ExecuteProc;
        return listener;
    }
};

// Many clients at once, each sending lines and reading them back.
void ServeManyClients(const std::string& Address) {
    auto server = rtl::New<TEchoServer>(Address);
    server->Start(true);
    ASSERT_TRUE(server->Active());
    ASSERT_TRUE(server->Connected());
    // Start(true) returns once the server listens, so the port the system chose for 0 is known
    // here.
    const std::string port = server->UsedPort();
    EXPECT_NE(port, "0");

    constexpr int clients = 16;
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is shared by reference and outlives the threads through the join below.
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            auto stream = ConnectStream(Address, port);
            if (!stream) return;
            bool all = true;
            // 16 clients with 20 lines each make 320 round trips; a client stops at its first
            // wrong answer and is then not counted. The text names client and line, so an answer
            // meant for another client does not match.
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

TEST(kvServers, EchoServesManyClientsOverIPv4) {
    ServeManyClients("127.0.0.1");
}

TEST(kvServers, EchoServesManyClientsOverIPv6) {
    if (!kvtest::HasIPv6Loopback()) GTEST_SKIP() << "no ::1 on this machine";
    ServeManyClients("[::1]");
}

TEST(kvServers, StopEndsLiveConnections) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->Start(true);
    std::vector<std::unique_ptr<TkvSocketStream>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(ConnectStream("127.0.0.1", server->UsedPort()));
        // The round trip matters for the counts below: connect succeeds as soon as the kernel has
        // queued the connection, before the server has made an object for it.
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
    // Holds the port until it is closed further down, so that the bind must fail.
    const int taken = kvtest::LoopbackSocket(true);
    const std::string port = kvtest::PortOf(taken);
    TkvEventServer server;
    std::vector<std::string> lines;
    server.OnLog = [&](const std::string& S) { lines.push_back(S); };
    server.SetBind("127.0.0.1");
    server.SetPort(port);
    // With the Linux value 98 for EADDRINUSE the text starts "Bind fail [98] on port". The same
    // text is expected in the exception and as the single log line.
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
    // Kept because Stop frees the listener; afterwards the pointer is compared but not followed.
    TkvListener* listener = server.Listener();
    const std::string port = server.UsedPort();
    server.Stop(); // nothing ran the main thread's calls before this
    EXPECT_EQ(started, listener);
    EXPECT_EQ(changes, 2); // listening, then ended
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Server probe started at port: " + port);
    EXPECT_EQ(lines[1], "Server stopped at port: " + port);
    // After the stop the configured port is reported again, not the one last used.
    EXPECT_EQ(server.UsedPort(), "0");
}

TEST(kvServers, ThreadCapRefusesConnectionsOverTheLimit) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->SetMaxConnections(2);
    server->Start(true);
    const std::string port = server->UsedPort();
    auto first = ConnectStream("127.0.0.1", port);
    auto second = ConnectStream("127.0.0.1", port);
    // Both connections must be served before the third one comes, or it could still find a free
    // place.
    ASSERT_TRUE(Echoes(*first, "one") && Echoes(*second, "two"));
    EXPECT_EQ(server->Count(), 2);

    auto refused = ConnectStream("127.0.0.1", port);
    ASSERT_TRUE(refused); // the kernel accepts; the listener closes it at once
    char buffer[4];
    EXPECT_EQ(refused->Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(refused->Connected());
    EXPECT_EQ(server->Count(), 2);

    first->Disconnect();
    // The place comes free some time after the client leaves, so the third client has to wait for
    // the count or it may be refused.
    ASSERT_TRUE(WaitUntil([&] { return server->Count() == 1; }));
    auto third = ConnectStream("127.0.0.1", port);
    EXPECT_TRUE(Echoes(*third, "three"));
    server->Stop();
}

TEST(kvServers, WithWaitForPlaceAConnectionOverTheLimitIsServedWhenAPlaceFrees) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->SetMaxConnections(2);
    server->SetWaitForPlace(true);
    server->Start(true);
    const std::string port = server->UsedPort();
    auto first = ConnectStream("127.0.0.1", port);
    auto second = ConnectStream("127.0.0.1", port);
    ASSERT_TRUE(Echoes(*first, "one") && Echoes(*second, "two"));

    auto waiting = ConnectStream("127.0.0.1", port);
    ASSERT_TRUE(waiting);
    // The waiting connection makes one request. The first call that gets true takes it, so the
    // next call gives false although both places are still in use.
    ASSERT_TRUE(WaitUntil([&] { return server->Listener()->ClaimPlaceRequest(); }))
        << "an idle connection is asked for its place";
    EXPECT_FALSE(server->Listener()->ClaimPlaceRequest()) << "one place is wanted, and it was given";
    EXPECT_EQ(server->Count(), 2);
    first->Disconnect();
    EXPECT_TRUE(Echoes(*waiting, "three")) << "the waiting connection is served in the freed place";
    server->Stop();
}

TEST(kvServers, SilentConnectionIsClosedAfterTheFirstRequestTimeOut) {
    auto server = rtl::New<TEchoServer>("127.0.0.1");
    server->SetFirstRequestTimeout(200);
    server->Start(true);
    auto silent = ConnectStream("127.0.0.1", server->UsedPort(), 5000);
    auto talking = ConnectStream("127.0.0.1", server->UsedPort(), 5000);
    // Its first line arrives in time, so the limit of 200 no longer applies to this connection and
    // it may stay silent later.
    ASSERT_TRUE(Echoes(*talking, "at once"));
    const auto start = std::chrono::steady_clock::now();
    char buffer[4];
    EXPECT_EQ(silent->Read(buffer, sizeof buffer), 0); // the server closed it
    // 4000 is less than the client's own read time-out of 5000, so the end of the read must come
    // from the server.
    EXPECT_LT(kvtest::ElapsedMs(start), 4000);
    EXPECT_FALSE(silent->Connected());
    ASSERT_TRUE(WaitUntil([&] { return server->Count() == 1; }));
    EXPECT_TRUE(Echoes(*talking, "still served"));
    server->Stop();
}

// A server that records its hooks.
class TRecordingServer : public TkvServer {
public:
    ~TRecordingServer() override { StopForDestruction(); }
    // Hook names in call order: comparing the whole list checks the order, the number and the
    // absence of extra calls together.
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
    // Neither a second SetActive nor Start on a running server calls a hook again, so the list
    // below holds one start.
    server->SetActive(true);
    server->Start(true);
    EXPECT_EQ(server->Hooks, (std::vector<std::string>{"Prepare", "BeforeOpen", "Starting", "Start", "AfterOpen"}));
    server->Hooks.clear();
    server->Stop();
    EXPECT_EQ(server->Hooks, (std::vector<std::string>{"BeforeClose", "Stopping", "AfterClose", "Stop"}));

    server->Start(true);
    // Drops the hooks of this start, so that the list shows what Restart alone does: a full stop
    // followed by a start without Prepare, which ran at the first start above.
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
    // Two calls show that the hook repeats. The wait is what runs them, as the test itself is the
    // main thread.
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
    // Setting the name it already has is allowed while active, since nothing changes.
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
    // A missing certificate file does not throw: the start gives up, logs the path and opens
    // nothing. A file that exists but cannot be loaded throws instead, as
    // CertificateThatDoesNotLoadStopsStart shows.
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
    // The connections end in their own threads, so the counts are read after this wait.
    server->Wait();
    EXPECT_FALSE(server->Connected());
    EXPECT_EQ(server->Count(), 0);
    EXPECT_EQ(gLiveConnections, 0);
    server->Stop();
}

TEST(kvServers, ServerSocketAcceptsOnePeer) {
    // The client needs the port before the server socket reports one, so an unused port is picked
    // beforehand instead of 0.
    const std::string port = kvtest::ClosedPort();
    TkvServerSocket serverSocket("127.0.0.1:" + port, "1", {});
    EXPECT_EQ(serverSocket.Port(), port);
    EXPECT_EQ(serverSocket.FullAddress(), "127.0.0.1:" + port);
    std::string received;
    std::thread accepting([&] {
        // Connect waits for a peer, so it runs in its own thread while the main thread plays the
        // client.
        serverSocket.Connect();
        serverSocket.ReadLineUTF8(received);
        serverSocket.WriteUTF8Line("back");
    });
    std::unique_ptr<TkvSocketStream> client;
    // The thread may not listen yet, so a refused connection is tried again, up to 100 times with
    // pauses of 10 ms, about 1 second.
    for (int i = 0; i < 100 && !client; ++i) {
        client = ConnectStream("127.0.0.1", port);
        if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(client);
    client->WriteUTF8Line("there");
    std::string answer;
    EXPECT_TRUE(client->ReadLineUTF8(answer));
    // The other thread writes the received text, so it is read after the join.
    accepting.join();
    EXPECT_EQ(received, "there");
    EXPECT_EQ(answer, "back");
    EXPECT_THROW(serverSocket.SetPort("2"), EkvException);
}

// --- TLS

// A TLS client stream on loopback that trusts what Trust trusts; null when the
// handshake fails.
std::unique_ptr<TkvSocketStream> ConnectTls(const std::string& Port, TContext& Trust) {
    Integer err = 0;
    const TkvsoOptions options{soSSL, soWaitBeforeRead};
    auto socket = WallSocket().Connect("127.0.0.1", Port, "", err, options, 2000, -1);
    if (!socket) return nullptr;
    // Set before Prepare, which makes the handshake. The socket keeps the address, so Trust has to
    // outlive the stream.
    socket->Context = &Trust;
    auto stream = rtl::New<TkvSocketStream>(std::move(socket));
    stream->SetOptions(options);
    stream->SetReadTimeout(5000);
    // An untrusted certificate shows up here as a socket exception and becomes null; exceptions of
    // unrelated types pass on to the test.
    try {
        stream->Prepare();
    } catch (const EkvSocketException&) {
        return nullptr;
    }
    return stream;
}

// A TLS echo server that checks its certificate file at every accept.
class TSecureEchoServer : public TEchoServer {
public:
    TSecureEchoServer(const std::string& Cert, const std::string& Key) : TEchoServer("127.0.0.1") {
        SetIsSecure(true);
        CertificateFile = Cert;
        PrivateKeyFile = Key;
    }

protected:
    std::unique_ptr<TkvListener> DoCreateListener() override {
        // Goes through TEchoServer so that the counting and the echo procedure are kept.
        auto listener = TEchoServer::DoCreateListener();
        // The renewal test relies on this: with a longer interval the next client could still get
        // the old certificate.
        listener->SetCertificateCheckInterval(0);
        return listener;
    }
};

struct TlsFiles {
    // Dir must come first: members are initialised in this order, and Chain is made with Dir.
    kvtest::TempDir Dir;
    kvtest::ChainFiles Chain = kvtest::MakeChain(Dir);
};

TEST(kvServers, TlsEchoAnswersOpenSSLClient) {
    TlsFiles files;
    auto server = rtl::New<TSecureEchoServer>(files.Chain.Leaf.Cert, files.Chain.Leaf.Key);
    server->Start(true);
    ASSERT_TRUE(server->Active());
    // -verify_return_error makes a bad certificate fatal instead of letting the handshake go on.
    // -quiet implies ignoring the end of input, and -no_ign_eof takes that back, so closing the
    // input ends the client with its exit code.
    kvtest::OpenSSLProcess client({"s_client", "-connect", "127.0.0.1:" + server->UsedPort(), "-servername",
                                   "localhost", "-CAfile", files.Chain.CA.Cert, "-verify_return_error", "-quiet",
                                   "-no_ign_eof"});
    client.Write("hello over tls\n");
    EXPECT_TRUE(client.WaitFor("hello over tls")) << client.Output();
    client.CloseInput();
    EXPECT_EQ(client.Wait(), 0) << client.Output();

    TContext trust(&TTLS_SSLClientMethod::Create, {});
    trust.SetVerifyFile(files.Chain.CA.Cert);
    auto ours = ConnectTls(server->UsedPort(), trust);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(ours->Socket()->SSL().Active);
    EXPECT_TRUE(Echoes(*ours, "and from our own client"));
    server->Stop();
    EXPECT_EQ(gLiveConnections, 0);
}

TEST(kvServers, RenewedCertificateServesNewConnectionsWhileOldOnesGoOn) {
    kvtest::TempDir dir;
    // Both certificates are self-signed, so each is its own authority and each context below
    // accepts one of them. The success or failure of ConnectTls thus tells which certificate was
    // served.
    const kvtest::CertFiles first = kvtest::MakeSelfSigned(dir, "first", "/CN=localhost", "DNS:localhost,IP:127.0.0.1");
    const kvtest::CertFiles renewed =
        kvtest::MakeSelfSigned(dir, "renewed", "/CN=localhost/O=Renewed", "DNS:localhost,IP:127.0.0.1");
    const std::string served = dir.File("served.pem");
    const std::string servedKey = dir.File("served.key");
    kvtest::WriteFile(served, kvtest::ReadFile(first.Cert));
    kvtest::WriteFile(servedKey, kvtest::ReadFile(first.Key));
    TContext trustFirst(&TTLS_SSLClientMethod::Create, {});
    trustFirst.SetVerifyFile(first.Cert);
    TContext trustRenewed(&TTLS_SSLClientMethod::Create, {});
    trustRenewed.SetVerifyFile(renewed.Cert);

    auto server = rtl::New<TSecureEchoServer>(served, servedKey);
    server->Start(true);
    auto old = ConnectTls(server->UsedPort(), trustFirst);
    ASSERT_TRUE(old && Echoes(*old, "first certificate"));
    EXPECT_EQ(ConnectTls(server->UsedPort(), trustRenewed), nullptr);

    kvtest::WriteFile(served, kvtest::ReadFile(renewed.Cert)); // the certificate is renewed on disk
    // Certificate and key are both replaced before the next client comes, because an accept
    // between the two writes would find a pair that does not match.
    kvtest::WriteFile(servedKey, kvtest::ReadFile(renewed.Key));
    auto fresh = ConnectTls(server->UsedPort(), trustRenewed); // its accept reloads the context
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(Echoes(*fresh, "renewed certificate"));
    EXPECT_EQ(ConnectTls(server->UsedPort(), trustFirst), nullptr);
    EXPECT_TRUE(Echoes(*old, "still over the first")); // the old connection lives on
    server->Stop();
}

TEST(kvServers, CertificateThatDoesNotLoadStopsStart) {
    kvtest::TempDir dir;
    const std::string garbage = dir.File("garbage.pem");
    kvtest::WriteFile(garbage, "not a certificate");
    auto server = rtl::New<TSecureEchoServer>(garbage, garbage);
    EXPECT_THROW(server->Start(true), EkvOpenSSLException);
    EXPECT_FALSE(server->Active());
    EXPECT_EQ(server->Listener(), nullptr);
}

TEST(kvServers, FailedOrStalledHandshakeEndsTheConnection) {
    TlsFiles files;
    auto server = rtl::New<TSecureEchoServer>(files.Chain.Leaf.Cert, files.Chain.Leaf.Key);
    // The limit also covers the handshake: the stalled client below gets no further than one byte
    // and is ended by it.
    server->SetFirstRequestTimeout(300);
    server->Start(true);
    const std::string port = server->UsedPort();

    auto plain = ConnectStream("127.0.0.1", port);
    plain->WriteUTF8Line("GET / HTTP/1.0"); // not TLS: the handshake fails
    char buffer[256];
    while (plain->Read(buffer, sizeof buffer) > 0) {
        // the server's alert, then the end
    }
    EXPECT_FALSE(plain->Connected());

    auto stalled = ConnectStream("127.0.0.1", port);
    stalled->WriteBuffer("\x16", 1); // the first byte of a handshake, and no more
    const auto start = std::chrono::steady_clock::now();
    while (stalled->Read(buffer, sizeof buffer) > 0) {
    }
    EXPECT_FALSE(stalled->Connected());
    EXPECT_LT(kvtest::ElapsedMs(start), 4000);
    ASSERT_TRUE(WaitUntil([&] { return server->Count() == 0; }));

    TContext trust(&TTLS_SSLClientMethod::Create, {});
    trust.SetVerifyFile(files.Chain.CA.Cert);
    // A new client shows that the failures ended their own connections and not the server.
    auto good = ConnectTls(port, trust);
    ASSERT_TRUE(good);
    EXPECT_TRUE(Echoes(*good, "served after the failures"));
    server->Stop();
}

TEST(kvServers, CheckError) {
    // 0 and the negative value pass without an exception; the positive 10061 below is raised with
    // its number in the message.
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
