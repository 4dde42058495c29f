/*
 * Runs client sockets against live loopback peers, and sets of client connections against small
 * probe subclasses. The socket tests connect to an echo server, a closed port, a listener with a
 * full backlog or an OpenSSL server process, and check addresses, error texts and answers. The
 * connection tests let a set create probes, which end by themselves or are stopped by the set, and
 * count them in shared atomic counters that a test resets before relying on them. A probe's log
 * lines are queued, and arrive only when the main thread processes its pending calls.
 */
#include "base/net/kvClients.h"

#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvTlsTesting.h"
#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Answers a single line per connection and then returns, so another exchange needs a new
// connection. If no line can be read, nothing is written.
void EchoProc(TkvConnectionStream* Stream) {
    std::string line;
    if (Stream->ReadLineUTF8(line, false)) Stream->WriteUTF8String(line);
}

// Port 0 lets the system pick a free port, so tests running side by side do not collide. Callers
// read the chosen port from UsedPort once the server is started.
std::unique_ptr<TkvSimpleServer> StartEchoServer() {
    auto server = rtl::New<TkvSimpleServer>(false, "127.0.0.1", "0", 0, EchoProc);
    server->Start(true);
    return server;
}

bool Echoes(TkvSocketStream& Stream, const std::string& Text) {
    Stream.WriteUTF8Line(Text);
    std::string line;
    return Stream.ReadLineUTF8(line) && line == Text;
}

TEST(kvClients, AddressAndPortFromTheirTexts) {
    struct Case {
        const char* Name;
        std::unique_ptr<TkvClientSocket> Socket;
        const char* Address;
        const char* Port;
        const char* FullAddress;
    };
    // A port inside the address overrides the port argument. Brackets keep the colons of an IPv6
    // address apart from the port: "::1" and "82" give "[::1]:82", while a bare "::1" is taken as
    // address alone and an empty port is left out of FullAddress.
    Case cases[] = {
        {"port in the address wins", rtl::New<TkvClientSocket>("example:8080", "80", TkvsoOptions{}), "example", "8080",
         "example:8080"},
        {"port argument", rtl::New<TkvClientSocket>("example", "80", TkvsoOptions{}), "example", "80", "example:80"},
        {"address alone", rtl::New<TkvClientSocket>("example:81", TkvsoOptions{}), "example", "81", "example:81"},
        {"IPv6 with port", rtl::New<TkvClientSocket>("[::1]:82", TkvsoOptions{}), "::1", "82", "[::1]:82"},
        {"IPv6 without port", rtl::New<TkvClientSocket>("::1", "", TkvsoOptions{}), "::1", "", "[::1]"},
        {"default port", TkvClientSocket::CreateBy("example", "443", {}), "example", "443", "example:443"},
        {"own port", TkvClientSocket::CreateBy("example:8443", "443", {}), "example", "8443", "example:8443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Socket->Address(), c.Address);
        EXPECT_EQ(c.Socket->Port(), c.Port);
        EXPECT_EQ(c.Socket->FullAddress(), c.FullAddress);
    }

    TkvClientSocket socket("::1", "80", {});
    EXPECT_EQ(socket.FullAddress(), "[::1]:80");
    socket.SetFullAddress("[::1]:8080");
    EXPECT_EQ(socket.Address(), "::1");
    EXPECT_EQ(socket.Port(), "8080");
    socket.SetFullAddress("host");
    EXPECT_EQ(socket.Address(), "host");
    EXPECT_EQ(socket.Port(), "8080"); // no port in the text: the port stays
}

TEST(kvClients, ConnectsToThePortInsideTheAddress) {
    auto server = StartEchoServer();
    // Port 1 is a decoy: the echo server is reached only if the port inside the address is the one
    // used.
    TkvClientSocket client("127.0.0.1:" + server->UsedPort(), "1", {});
    client.Connect();
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Socket()->HostName(), "");
    EXPECT_TRUE(Echoes(client, "through the client socket"));

    auto byName = TkvClientSocket::CreateBy("localhost", server->UsedPort(), {});
    // This has to come before Connect, because changing the bind address of a connected socket
    // raises.
    byName->SetBindAddress("127.0.0.1");
    byName->Connect();
    EXPECT_EQ(byName->Socket()->HostName(), "localhost");
    EXPECT_TRUE(Echoes(*byName, "by name"));
    server->Stop();
}

TEST(kvClients, ConnectedSocketKeepsItsAddress) {
    auto server = StartEchoServer();
    TkvClientSocket client("127.0.0.1", server->UsedPort(), {});
    client.Connect();
    // Setting the value that is already in place is accepted while connected; only a real change
    // raises.
    EXPECT_NO_THROW(client.SetAddress("127.0.0.1"));
    EXPECT_NO_THROW(client.SetPort(server->UsedPort()));
    EXPECT_EQ(kvtest::MessageOf<EkvException>([&] { client.SetAddress("localhost"); }),
              "Can not change Address value when active");
    // No bind address was set before, so this counts as a change although it equals the address
    // connected to.
    EXPECT_EQ(kvtest::MessageOf<EkvException>([&] { client.SetBindAddress("127.0.0.1"); }),
              "Can not change Address value when active");
    EXPECT_EQ(kvtest::MessageOf<EkvException>([&] { client.SetPort("1"); }), "Can not change Port value when active");
    // Both parts differ here, and the Address message is the one raised. The check below shows
    // that the refused calls left address and port as they were.
    EXPECT_EQ(kvtest::MessageOf<EkvException>([&] { client.SetFullAddress("localhost:1"); }),
              "Can not change Address value when active");
    EXPECT_EQ(client.FullAddress(), "127.0.0.1:" + server->UsedPort());

    client.Disconnect();
    client.FreeSocket();
    client.SetPort("1"); // unconnected: free to change
    EXPECT_EQ(client.Port(), "1");
    server->Stop();
}

TEST(kvClients, ConnectFailuresRaiseWithTheErrorCode) {
    TkvClientSocket refused("127.0.0.1", kvtest::ClosedPort(), {});
    EXPECT_EQ(kvtest::MessageOf<EkvSocketException>([&] { refused.Connect(); }),
              "Connect failed [#" + std::to_string(ECONNREFUSED) + "]");
    EXPECT_FALSE(refused.Connected());

    // With the backlog full, a connection attempt gets neither an acceptance nor a refusal, so
    // only the client's own timeout can end it.
    kvtest::FullBacklogListener silent;
    if (!silent.Full()) GTEST_SKIP() << "the kernel kept accepting connections";
    TkvClientSocket waiting("127.0.0.1", silent.Port(), {});
    waiting.SetConnectTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kvtest::MessageOf<EkvSocketException>([&] { waiting.Connect(); }),
              "Connect failed [#" + std::to_string(ETIMEDOUT) + "]");
    // The lower bound sits a little under the 300 ms timeout to allow for timer rounding. The
    // upper one shows that the set timeout ended the wait, not the system's much longer one.
    EXPECT_GE(kvtest::ElapsedMs(start), 250);
    EXPECT_LT(kvtest::ElapsedMs(start), 5000);
}

TEST(kvClients, ReconnectAfterFreeingTheSocket) {
    auto server = StartEchoServer();
    TkvClientSocket client("127.0.0.1", server->UsedPort(), {});
    client.Connect();
    EXPECT_TRUE(Echoes(client, "first"));
    client.Disconnect();
    client.FreeSocket();
    // The echo server answers one line per connection, so the second exchange can succeed only
    // over a new connection.
    client.Connect();
    EXPECT_TRUE(Echoes(client, "second")); // a new connection reads and writes afresh
    server->Stop();
}

// A TLS client socket that trusts what Trust trusts.
class TTrustingClientSocket : public TkvClientSocket {
public:
    TTrustingClientSocket(const std::string& AAddress, const std::string& APort, TContext& Trust)
        : TkvClientSocket(AAddress, APort, {soSSL, soWaitBeforeRead}), FTrust(Trust) {}

protected:
    // Sets the context before the socket is handed back, so it is in place when Connect starts the
    // TLS handshake. A null socket is passed on with Err as the base class left it.
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override {
        std::unique_ptr<TkvCustomSocket> socket = TkvClientSocket::CreateSocket(Err);
        if (socket) socket->Context = &FTrust;
        return socket;
    }

private:
    // The socket gets a plain pointer to this context, so it must outlive the client. The test
    // declares its contexts before its clients, which are therefore destroyed first.
    TContext& FTrust;
};

TEST(kvClients, TlsClientSendsTheServerNameOnlyForNames) {
    // The server shows the second certificate only to clients that name
    // localhost in their hello, and the first to all others.
    kvtest::TempDir dir;
    // Each certificate names only what its clients check: the IP address in the first, the DNS
    // name in the second.
    const kvtest::CertFiles byDefault = kvtest::MakeSelfSigned(dir, "default", "/CN=default", "IP:127.0.0.1");
    const kvtest::CertFiles byName = kvtest::MakeSelfSigned(dir, "named", "/CN=localhost", "DNS:localhost");
    kvtest::OpenSSLProcess server({"s_server", "-accept", "127.0.0.1:0", "-cert", byDefault.Cert, "-key", byDefault.Key,
                                   "-servername", "localhost", "-cert2", byName.Cert, "-key2", byName.Key, "-rev"});
    // The server was told to accept on port 0 and picks a free one itself; a result of 0 here
    // means that no port was found.
    const std::string port = std::to_string(kvtest::AcceptedPort(server));
    ASSERT_NE(port, "0") << server.Output();
    TContext trustDefault(&TTLS_SSLClientMethod::Create, {});
    trustDefault.SetVerifyFile(byDefault.Cert);
    TContext trustNamed(&TTLS_SSLClientMethod::Create, {});
    trustNamed.SetVerifyFile(byName.Cert);

    TTrustingClientSocket named("localhost", port, trustNamed);
    named.Connect();
    EXPECT_TRUE(named.Socket()->SSL().Active);
    named.WriteUTF8Line("olleh"); // s_server -rev answers each line reversed
    std::string answer;
    EXPECT_TRUE(named.ReadLineUTF8(answer));
    EXPECT_EQ(answer, "hello");
    named.Disconnect();

    TTrustingClientSocket numeric("127.0.0.1", port, trustDefault);
    EXPECT_NO_THROW(numeric.Connect()); // no name sent: the default certificate, checked by address
    numeric.Disconnect();

    // Naming localhost makes the server show the second certificate, which trustDefault does not
    // hold, so the handshake fails.
    TTrustingClientSocket mistrusting("localhost", port, trustDefault);
    EXPECT_EQ(kvtest::MessageOf<EkvSocketException>([&] { mistrusting.Connect(); }), "SSL Connect failed");
    EXPECT_FALSE(mistrusting.Connected());
}

// --- client connections and their set

std::atomic<int> gMade{0};
// Atomic because a probe that ends by itself is deleted away from the main thread while a test
// polls this count.
std::atomic<int> gFreed{0};
std::atomic<int> gLogged{0};

// A client that ends by itself after a few passes, or runs until stopped.
class TProbeClient : public TkvClient {
public:
    TProbeClient(TkvClients* AOwner, int Passes) : TkvClient(AOwner), FPasses(Passes) { ++gMade; }
    // The thread calls Process and uses FPasses, so it must have stopped before this part of the
    // object goes away. StopLog then keeps queued lines from reaching DoLog on a deleted probe.
    // The count is raised last, when both steps are done.
    ~TProbeClient() override {
        TerminateAndWait();
        StopLog();
        ++gFreed;
    }
    std::vector<std::string>* LogLines = nullptr;
    std::vector<bool>* OnMainThread = nullptr;

protected:
    bool GetConnected() override { return true; }
    // The pass that finds FPasses at 0 logs and terminates, so a start value of 3 takes four
    // passes: 3, 2, 1, 0. That pass leaves -1 behind, so a further one would sleep instead of
    // logging twice. The short sleep keeps a long-running probe from spinning.
    void Process() override {
        if (FPasses < 0) {
            TThread::Sleep(2);
            return;
        }
        if (FPasses-- == 0) {
            Log("last words");
            Terminate();
        }
    }
    void DoLog(const std::string& S) override {
        ++gLogged;
        if (LogLines) LogLines->push_back(S);
        if (OnMainThread) OnMainThread->push_back(rtl::IsMainThread());
    }

private:
    int FPasses; // -1: until stopped
};

class TProbeSet : public TkvClients {
public:
    // Stops the set's own thread first and then its connections, while this class is still whole.
    // Tests that call Shutdown themselves run it a second time here.
    ~TProbeSet() override {
        TerminateAndWait();
        Shutdown();
    }
    int NextPasses = -1;

protected:
    // NextPasses is read when a connection is created, so it must be set before AddConnection. The
    // probe frees itself when its thread ends, so a pointer to it is good only while it runs.
    TkvConnection* CreateConnection() override { return rtl::NewFreeOnTerminate<TProbeClient>(this, NextPasses); }
};

TEST(kvClients, EachConnectionIsListedOnceAndFreedOnce) {
    gMade = 0;
    gFreed = 0;
    TProbeSet set;
    int changes = 0;
    set.OnChanged = [&](TkvClients*) { ++changes; };

    set.NextPasses = 3; // these end by themselves
    for (int i = 0; i < 3; ++i)
        set.AddConnection("", "");
    // A connection leaves the set when it is freed.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return gFreed == 3 && set.Count() == 0; }, 5000));

    set.NextPasses = -1; // these run until stopped
    for (int i = 0; i < 5; ++i)
        set.AddConnection("", "");
    EXPECT_EQ(set.Count(), 5); // listed once although the thread registers again
    // One call for each AddConnection gives 3 + 5 = 8; the three probes that left by themselves
    // add none. Shutdown later adds a single call for all five, which makes 9.
    EXPECT_EQ(changes, 8);

    set.Shutdown();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(gMade, 8);
    EXPECT_EQ(gFreed, 8);
    EXPECT_EQ(changes, 9);
}

TEST(kvClients, ShutdownWhileConnectionsEndByThemselves) {
    // Connections that end at about the moment the set stops them are freed
    // once, either by themselves or by the set.
    gMade = 0;
    gFreed = 0;
    for (int round = 0; round < 20; ++round) {
        TProbeSet set;
        for (int i = 0; i < 10; ++i) {
            // Start values 0 to 3 spread the probes' own ends around the moment of Shutdown, and
            // the rounds repeat that race: 20 * 10 = 200 connections. A probe freed twice or not
            // at all would make the two counters differ.
            set.NextPasses = i % 4;
            set.AddConnection("", "");
        }
        set.Shutdown();
        EXPECT_EQ(set.Count(), 0);
    }
    EXPECT_EQ(gFreed, gMade);
    EXPECT_EQ(gMade, 200);
}

TEST(kvClients, StartingTheSetsThreadEndsItsConnections) {
    gMade = 0;
    gFreed = 0;
    TProbeSet set;
    set.AddConnection("", "");
    set.AddConnection("", "");
    EXPECT_TRUE(set.Connected());
    set.Start();
    // Shutdown is not called here: the set's thread itself ends the connections, and both are
    // freed by the time it has finished.
    set.WaitFor();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(gFreed, 2);
}

TEST(kvClients, LogLinesReachDoLogOnTheMainThreadInOrder) {
    TProbeSet set;
    std::vector<std::string> lines;
    std::vector<bool> onMain;
    set.NextPasses = -1;
    auto* client = static_cast<TProbeClient*>(set.AddConnection("", ""));
    // The client runs until stopped, so the pointer stays valid here.
    client->LogLines = &lines;
    // Both pointers are set before the writer starts, and a probe with -1 passes logs nothing by
    // itself, so no line can arrive too early.
    client->OnMainThread = &onMain;
    EXPECT_EQ(&client->Lock(), &set.Lock());
    std::thread writer([client] {
        for (const char* line : {"one", "two", "three"})
            client->Log(line);
    });
    writer.join();
    // DoLog runs inside this call, on the same thread that reads the vectors, so they need no
    // lock.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return lines.size() == 3; }, 5000));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
    // The vectors are declared after the set and destroyed before it. Stopping the client here
    // keeps it from outliving the vectors it points to.
    set.Shutdown();
}

TEST(kvClients, LogLinesOfAClientThatIsGoneAreDropped) {
    gFreed = 0;
    gLogged = 0;
    TProbeSet set;
    set.NextPasses = 0; // logs its last words and ends
    set.AddConnection("", "");
    // Waits by sleeping, not with ProcessPendingUntil, because processing pending calls could
    // deliver the line while the client still exists.
    for (int i = 0; i < 500 && gFreed == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(gFreed, 1);
    rtl::ProcessPending(0); // the queued call finds no client
    EXPECT_EQ(gLogged, 0);
}

TEST(kvClients, ClientWithoutASetHasItsOwnLock) {
    auto client = rtl::New<TProbeClient>(nullptr, 0);
    TkvCriticalSection& lock = client->Lock();
    // The same object must come back on each call, since two callers holding different locks would
    // not exclude each other.
    EXPECT_EQ(&lock, &client->Lock());
}

// A connection that is no client connection.
class TNotAClient : public TkvConnection {
public:
    TNotAClient() : TkvConnection(nullptr) {}
    ~TNotAClient() override { TerminateAndWait(); }

protected:
    bool GetConnected() override { return false; }
};

class TWrongSet : public TkvClients {
protected:
    TkvConnection* CreateConnection() override { return rtl::NewFreeOnTerminate<TNotAClient>(); }
};

TEST(kvClients, AddConnectionRefusesAnotherClass) {
    TWrongSet set;
    // A connection that is no TkvClient fails the cast, and the refused object must not stay
    // listed.
    EXPECT_THROW(set.AddConnection("", ""), EInvalidCast);
    EXPECT_EQ(set.Count(), 0);
}

TEST(kvClients, OnLogRunsUnderTheSetsLock) {
    TProbeSet set;
    std::vector<std::string> lines;
    set.OnLog = [&](TkvConnection* Connection, const std::string& S) {
        EXPECT_EQ(Connection, nullptr);
        EXPECT_TRUE(set.Lock().TryEnter()); // re-entrant: held by this thread
        // Balances the TryEnter above, so that the lock is fully released once Log leaves it.
        set.Lock().Leave();
        lines.push_back(S);
    };
    // Unlike a client's lines, this one reaches its handler before Log returns: the result is read
    // without processing pending calls.
    set.Log(nullptr, "line");
    EXPECT_EQ(lines, std::vector<std::string>{"line"});
}

} // namespace
