/*
 * Checks the socket layer against real TCP connections on loopback, first its address helpers,
 * then raw sockets, then the stream built on them. Most connection tests start from LoopbackPair,
 * which binds, listens, connects and accepts on one thread and hands over both ends. Raw calls
 * report through a result code and an in/out byte count, while the stream reports through return
 * values, its connected state and exceptions. Tests that could hang give their waits a limit and
 * check the elapsed time loosely, so a slow machine does not fail them.
 */
#include "base/net/kvSockets.h"

#include "base/net/tests/kvNetTesting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using kvSockets::WallSocket;

// A listening socket on a loopback address and a client connected to it, with
// the server's side accepted.
struct LoopbackPair {
    std::unique_ptr<TkvCustomSocket> Listener;
    std::unique_ptr<TkvCustomSocket> Client;
    std::unique_ptr<TkvCustomSocket> Server;
    // In: "0" asks the system for a free port. Out: Bind replaces it with the number taken, which
    // Connect then uses, so Bind has to come first.
    std::string Port = "0";

    // One thread is enough: once Listen has run, the kernel completes the handshake from the
    // backlog, so Connect returns before Accept is called. Options and ReadTimeout go to both
    // ends. The checks here don't stop a test, so one that needs the sockets asserts the pointers
    // itself.
    explicit LoopbackPair(const std::string& Address = "127.0.0.1", TkvsoOptions Options = {},
                          Integer ReadTimeout = -1) {
        Integer err = 0;
        WallSocket().Bind({}, -1, Port, Address, Listener, err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Listener->Listen(), erSuccess);
        Client = WallSocket().Connect(Address, Port, "", err, Options, 2000, ReadTimeout);
        EXPECT_EQ(err, 0);
        Server = Listener->Accept(Options, ReadTimeout);
        EXPECT_TRUE(Server != nullptr);
    }
};

TEST(kvSockets, SplitHostPort) {
    struct Case {
        const char* Text;
        const char* Host;
        const char* Port;
    };
    // More than one colon without brackets means a bare IPv6 address, so "fe80::1:2" is all host
    // and its last group is not taken as a port. Text after the closing bracket that doesn't start
    // with a colon is dropped.
    const Case cases[] = {
        {"[::1]:8080", "::1", "8080"},
        {"[::1]", "::1", ""},
        {"::1", "::1", ""},
        {"fe80::1:2", "fe80::1:2", ""},
        {"example:80", "example", "80"},
        {"example", "example", ""},
        {"", "", ""},
        {"[::1]x", "::1", ""},
        {"10.0.0.1:", "10.0.0.1", ""},
        {"[fe80::1]:443", "fe80::1", "443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Both start non-empty so that a case expecting "" proves the output was cleared, not
        // merely left alone.
        std::string host = "old";
        std::string port = "old";
        kvSockets::SplitHostPort(c.Text, host, port);
        EXPECT_EQ(host, c.Host);
        EXPECT_EQ(port, c.Port);
    }
}

TEST(kvSockets, HostBracketsAndJoining) {
    // Brackets go only as a pair: a lone "[" or an unclosed "[::1" comes back unchanged.
    EXPECT_EQ(kvSockets::StripHostBrackets("["), "[");
    EXPECT_EQ(kvSockets::StripHostBrackets("[]"), "");
    EXPECT_EQ(kvSockets::StripHostBrackets("[::1]"), "::1");
    EXPECT_EQ(kvSockets::StripHostBrackets("[::1"), "[::1");
    EXPECT_TRUE(kvSockets::IsIPv6Address("[::1]"));
    EXPECT_TRUE(kvSockets::IsIPv6Address("::"));
    EXPECT_FALSE(kvSockets::IsIPv6Address("127.0.0.1"));
    EXPECT_FALSE(kvSockets::IsIPv6Address("example"));

    struct Case {
        const char* Host;
        const char* Port;
        const char* Joined;
    };
    // A host that already has brackets doesn't get a second pair, and an empty port leaves out the
    // colon too.
    const Case cases[] = {
        {"::1", "80", "[::1]:80"},       {"::1", "", "[::1]"},       {"[::1]", "80", "[::1]:80"},
        {"example", "80", "example:80"}, {"example", "", "example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + " " + c.Port);
        EXPECT_EQ(kvSockets::JoinHostPort(c.Host, c.Port), c.Joined);
    }
}

TEST(kvSockets, LookupPort) {
    struct Case {
        const char* Text;
        Word Port;
    };
    // 0 is the answer both for port "0" and for text that is no port. 70000 shows there is a range
    // check: cut to 16 bits it would give 4464, and "-1" would give 65535.
    const Case cases[] = {{"80", 80}, {"0", 0},  {"65535", 65535}, {"65536", 0}, {"70000", 0},
                          {"", 0},    {"x1", 0}, {"-1", 0},        {"8 0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(WallSocket().LookupPort(c.Text), c.Port);
    }
}

TEST(kvSockets, ResolveIP) {
    EXPECT_EQ(WallSocket().ResolveIP(""), "");
    EXPECT_EQ(WallSocket().ResolveIP("127.0.0.1"), "127.0.0.1");
    // The IPv4 address is the one expected, even on a machine where the name also has ::1.
    EXPECT_EQ(WallSocket().ResolveIP("localhost"), "127.0.0.1");
    // Brackets are accepted and the address comes back in its shortest form.
    EXPECT_EQ(WallSocket().ResolveIP("[0:0::1]"), "::1");
    EXPECT_EQ(WallSocket().ResolveIP("::zz"), "");
    // The .invalid domain is reserved and never resolves; failure is an empty string, not an
    // exception.
    EXPECT_EQ(WallSocket().ResolveIP("no-such-host.invalid"), "");
}

TEST(kvSockets, BindPortZeroTakesAFreePortAndConnectsByNumber) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.Client && pair.Server);
    EXPECT_NE(pair.Port, "0");
    EXPECT_GT(WallSocket().LookupPort(pair.Port), 0);
    EXPECT_EQ(pair.Listener->Kind(), skListener);
    EXPECT_EQ(pair.Server->Kind(), skServer);
    EXPECT_EQ(pair.Client->Kind(), skClient);
    EXPECT_EQ(pair.Client->HostAddress(), "127.0.0.1");
    EXPECT_EQ(pair.Client->HostName(), ""); // a numeric address sends no TLS server name
    EXPECT_EQ(pair.Server->GetRemoteAddress(), "127.0.0.1");
    EXPECT_EQ(pair.Listener->PoolSize(), 2147483647);

    char sent[] = "ping";
    // The count goes in as the bytes offered and comes back as the bytes moved; 4 leaves out the
    // terminating zero of the array.
    Integer count = 4;
    EXPECT_EQ(pair.Client->Send(sent, count), erSuccess);
    EXPECT_EQ(count, 4);
    char got[16] = {};
    // For Receive the count goes in as the room in the buffer, 16 here, and comes back as 4.
    count = sizeof got;
    EXPECT_EQ(pair.Server->Receive(got, count), erSuccess);
    EXPECT_EQ(std::string(got, static_cast<size_t>(count)), "ping");
}

TEST(kvSockets, ConnectByNameKeepsTheName) {
    std::string port = "0";
    std::unique_ptr<TkvCustomSocket> listener;
    Integer err = 0;
    WallSocket().Bind({}, -1, port, "127.0.0.1", listener, err);
    ASSERT_EQ(listener->Listen(), erSuccess);
    auto client = WallSocket().Connect("localhost", port, "", err, {}, 2000, -1);
    ASSERT_TRUE(client) << err;
    EXPECT_EQ(client->HostName(), "localhost");
    EXPECT_EQ(client->HostAddress(), "127.0.0.1");
}

TEST(kvSockets, IPv6Loopback) {
    if (!kvtest::HasIPv6Loopback()) GTEST_SKIP() << "no ::1 on this machine";
    LoopbackPair pair("[::1]");
    ASSERT_TRUE(pair.Client && pair.Server);
    EXPECT_EQ(pair.Listener->Family(), sfIPv6);
    EXPECT_EQ(pair.Client->HostAddress(), "::1");
    EXPECT_EQ(pair.Client->HostName(), "");
    EXPECT_EQ(pair.Server->GetRemoteAddress(), "::1");
    EXPECT_EQ(pair.Server->GetRemoteName(), ""); // no reverse look-up for IPv6
}

TEST(kvSockets, BindAndConnectFailuresReportTheErrorCode) {
    LoopbackPair pair;
    std::string port = pair.Port;
    std::unique_ptr<TkvCustomSocket> second;
    Integer err = 0;
    // The pair's listener still holds this port, so the second bind must fail and leave the
    // pointer null.
    WallSocket().Bind({}, -1, port, "127.0.0.1", second, err);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(err, EADDRINUSE);

    WallSocket().Bind({}, -1, port, "::zz", second, err);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(err, EINVAL);

    const std::string closed = kvtest::ClosedPort();
    // Connecting without a limit and with one must both report the refusal itself, not a time-out
    // or a general error.
    for (const Integer timeout : {-1, 2000}) {
        SCOPED_TRACE(timeout);
        auto refused = WallSocket().Connect("127.0.0.1", closed, "", err, {}, timeout, -1);
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(err, ECONNREFUSED);
    }
    auto unknown = WallSocket().Connect("no-such-host.invalid", "80", "", err, {}, 2000, -1);
    EXPECT_EQ(unknown, nullptr);
    // Resolver codes are negative here while errno values are positive, so the sign tells a failed
    // look-up from a failed connection.
    EXPECT_LT(err, 0); // the resolver's code
}

TEST(kvSockets, ConnectTimesOutOnAPeerThatNeverAnswers) {
    kvtest::FullBacklogListener silent;
    if (!silent.Full()) GTEST_SKIP() << "the kernel kept accepting connections";
    Integer err = 0;
    const auto start = std::chrono::steady_clock::now();
    auto socket = WallSocket().Connect("127.0.0.1", silent.Port(), "", err, {}, 300, -1);
    const long long elapsed = kvtest::ElapsedMs(start);
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(err, ETIMEDOUT);
    // Slightly under the 300 ms limit, to allow for timer rounding; the upper bound only has to
    // show that the limit, not the kernel's far longer one, ended the wait.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 5000);
}

TEST(kvSockets, ReceiveTimeOutLeavesTheSocketOpen) {
    LoopbackPair pair("127.0.0.1", {}, 100);
    char buffer[8];
    Integer count = sizeof buffer;
    EXPECT_EQ(pair.Server->Receive(buffer, count), erTimeout);
    // A time-out gives -1, which keeps it apart from the 0 of a closed connection.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(pair.Server->Connected());
}

TEST(kvSockets, PeerCloseIsFatalAndClosesTheSocket) {
    LoopbackPair pair;
    ASSERT_EQ(pair.Client->Close(), erSuccess);
    char buffer[8];
    Integer count = sizeof buffer;
    EXPECT_EQ(pair.Server->Receive(buffer, count), erClosed);
    EXPECT_EQ(count, 0);
    // Receive closed this side itself when it met the end of the stream; the test never calls
    // Close on it.
    EXPECT_FALSE(pair.Server->Active());
    // Receive and Send on an inactive socket: erClosed, nothing moved.
    count = sizeof buffer;
    EXPECT_EQ(pair.Server->Receive(buffer, count), erClosed);
    EXPECT_EQ(count, 0);
    count = 1;
    EXPECT_EQ(pair.Server->Send(buffer, count), erClosed);
    EXPECT_EQ(count, 0);
    // The inner catch compares the message and throws again, so that EXPECT_THROW still sees the
    // type.
    EXPECT_THROW(
        {
            try {
                pair.Server->GetRemoteAddress();
            } catch (const EkvException& e) {
                EXPECT_STREQ(e.what(), "Socket is inactive");
                throw;
            }
        },
        EkvException);
}

TEST(kvSockets, ReceiveWaitingTakesOnlyWhatIsThere) {
    LoopbackPair pair;
    char buffer[8];
    // Nothing sent yet: nothing taken, no wait, the socket stays open.
    Integer count = sizeof buffer;
    EXPECT_EQ(pair.Server->ReceiveWaiting(buffer, count), erTimeout);
    // Unlike Receive, which sets -1 on a time-out, this call leaves 0 when nothing is there.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(pair.Server->Connected());

    Integer sent = 3;
    ASSERT_EQ(pair.Client->Send("abc", sent), erSuccess);
    // ReceiveWaiting doesn't wait, so Select must first see the bytes arrive. The same holds for
    // the peer's close below, which also makes a socket readable.
    ASSERT_EQ(pair.Server->Select(2000, slRead), erSuccess);
    count = sizeof buffer;
    EXPECT_EQ(pair.Server->ReceiveWaiting(buffer, count), erSuccess);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "abc");

    // The peer's close is fatal, as for Receive.
    ASSERT_EQ(pair.Client->Close(), erSuccess);
    ASSERT_EQ(pair.Server->Select(2000, slRead), erSuccess);
    count = sizeof buffer;
    EXPECT_EQ(pair.Server->ReceiveWaiting(buffer, count), erClosed);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(pair.Server->Active());
}

TEST(kvSockets, ShutdownDirections) {
    LoopbackPair pair;
    // An empty set succeeds and shuts down nothing, so no direction is recorded.
    EXPECT_EQ(pair.Client->Shutdown({}), erSuccess);
    EXPECT_TRUE(pair.Client->States().Empty());
    EXPECT_EQ(pair.Client->Shutdown({sdSend}), erSuccess);
    EXPECT_TRUE(pair.Client->States().Contains(sdSend));
    EXPECT_TRUE(pair.Client->Connected()); // one direction down: still connected
    char buffer[4];
    Integer count = sizeof buffer;
    EXPECT_EQ(pair.Server->Receive(buffer, count), erClosed); // the peer's side saw the end

    // The result is erInvalid, yet the socket is inactive afterwards, so this code doesn't mean
    // that nothing happened.
    EXPECT_EQ(pair.Client->Shutdown({sdClose}), erInvalid);
    EXPECT_FALSE(pair.Client->Active());
}

// A socket class whose default backlog is 0.
class TNoDefaultPoolSocket : public TkvSocket {
public:
    using TkvSocket::TkvSocket;

protected:
    // The ordinary listener reports 2147483647, so only an override returning 0 gets PoolSize to
    // its fallback. No handle is needed, and a size set explicitly wins over both.
    Integer DefaultPoolSize() override { return 0; }
};

TEST(kvSockets, PoolSizeFallsBackTo512) {
    TNoDefaultPoolSocket socket(kvSockets::NoSocket, {}, skListener, "", "", sfIPv4);
    EXPECT_EQ(socket.PoolSize(), 512);
    socket.SetPoolSize(7);
    EXPECT_EQ(socket.PoolSize(), 7);
}

TEST(kvSockets, InterruptWakesAWaitOnAnotherThread) {
    LoopbackPair pair;
    // Starts as a value the test doesn't expect, so success must come from Select. It is read only
    // after join, which makes the other thread's write visible.
    TkvError waited = erTimeout;
    std::thread waiter([&] { waited = pair.Server->Select(10000, slRead); });
    // Gives the waiter time to enter Select, so that the interrupt meets a wait already under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    pair.Server->Interrupt();
    waiter.join();
    EXPECT_LT(kvtest::ElapsedMs(start), 5000);
    // The woken wait looks like ordinary readiness; only the Receive that follows reports erClosed
    // and closes the handle.
    EXPECT_EQ(waited, erSuccess);
    EXPECT_TRUE(pair.Server->Active()); // the handle stays with its owner
    char buffer[4];
    Integer count = sizeof buffer;
    EXPECT_EQ(pair.Server->Receive(buffer, count), erClosed);
    EXPECT_FALSE(pair.Server->Active());
}

// --- socket stream

TEST(kvSockets, StreamReadsAndWritesThroughTheSocket) {
    LoopbackPair pair;
    // The stream takes ownership, so the pair's pointer is null from here on.
    TkvSocketStream client(std::move(pair.Client));
    TkvSocketStream server(std::move(pair.Server));
    EXPECT_TRUE(client.Connected());
    client.WriteUTF8Line("hello over tcp");
    std::string line;
    EXPECT_TRUE(server.ReadLineUTF8(line));
    EXPECT_EQ(line, "hello over tcp");

    client.Disconnect();
    EXPECT_FALSE(client.Connected());
    EXPECT_NE(client.Socket(), nullptr); // kept until FreeSocket
    char buffer[4];
    EXPECT_EQ(server.Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(server.Connected());
    EXPECT_TRUE(server.State().Contains(cloRead));
}

// Connect is tried in three states in turn: connected, disconnected with the socket object still
// held, and freed. Only the last gets as far as trying to make a socket, and the number in its
// message is the error code, still 0.
TEST(kvSockets, StreamConnectRefusesASecondSocket) {
    LoopbackPair pair;
    TkvSocketStream stream(std::move(pair.Client));
    try {
        stream.Connect();
        FAIL() << "no exception";
    } catch (const EkvStreamException& e) {
        EXPECT_STREQ(e.what(), "Already connected");
    }
    stream.Disconnect();
    try {
        stream.Connect();
        FAIL() << "no exception";
    } catch (const EkvStreamException& e) {
        EXPECT_STREQ(e.what(), "Socket must be nil");
    }
    stream.FreeSocket();
    try {
        stream.Connect(); // this class makes no socket
        FAIL() << "no exception";
    } catch (const EkvSocketException& e) {
        EXPECT_STREQ(e.what(), "Connect failed [#0]");
    }
}

// A stream that handles every connect error itself.
class THandlingStream : public TkvSocketStream {
public:
    Integer Handled = -1;

protected:
    std::unique_ptr<TkvCustomSocket> CreateSocket(Integer& Err) override {
        Err = 42;
        return nullptr;
    }
    // Receives the code that CreateSocket put in Err; setting IsHandled is what keeps Connect from
    // throwing. The stream stays unconnected, so a caller has to check that.
    void DoHandleError(bool& IsHandled, Integer Error) override {
        Handled = Error;
        IsHandled = true;
    }
};

TEST(kvSockets, StreamHandledConnectErrorDoesNotRaise) {
    THandlingStream stream;
    EXPECT_NO_THROW(stream.Connect());
    EXPECT_EQ(stream.Handled, 42);
    EXPECT_FALSE(stream.Connected());
}

TEST(kvSockets, StreamReadTimeOutPolicies) {
    struct Case {
        const char* Name;
        TkvsoOptions Options;
        bool StaysConnected;
    };
    // soCloseTimeout alone decides whether the connection survives; soWaitBeforeRead must not
    // change the outcome.
    const Case cases[] = {
        {"receive time-out", {}, true},
        {"wait before read", {soWaitBeforeRead}, true},
        {"receive time-out closes", {soCloseTimeout}, false},
        {"wait before read closes", {soWaitBeforeRead, soCloseTimeout}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackPair pair("127.0.0.1", c.Options, 100);
        TkvSocketStream stream(std::move(pair.Server));
        stream.SetOptions(c.Options);
        stream.SetReadTimeout(100);
        char buffer[8];
        const auto start = std::chrono::steady_clock::now();
        // Read gives 0 whether or not the time-out closed the stream, so only Connected tells the
        // cases apart.
        EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);
        EXPECT_LT(kvtest::ElapsedMs(start), 5000);
        EXPECT_EQ(stream.Connected(), c.StaysConnected);
    }
}

TEST(kvSockets, StreamWaitsAndPeek) {
    LoopbackPair pair;
    TkvSocketStream client(std::move(pair.Client));
    TkvSocketStream server(std::move(pair.Server));
    EXPECT_EQ(server.WaitToRead(50), cerTimeout);
    // Nothing has been sent, so there is room to write and this returns without using up its 50
    // ms.
    EXPECT_EQ(client.WaitToWrite(50), cerSuccess);
    client.WriteUTF8String("abc");
    EXPECT_EQ(server.WaitToRead(2000), cerSuccess);
    char peeked[8] = {};
    Integer count = sizeof peeked;
    EXPECT_TRUE(server.Peek(peeked, count));
    EXPECT_EQ(std::string(peeked, static_cast<size_t>(count)), "abc");
    std::string read;
    EXPECT_TRUE(server.ReadUTF8String(read, 3)); // still there after the peek
    EXPECT_EQ(read, "abc");
}

TEST(kvSockets, StreamWriteToADisconnectedStreamFreesTheSocket) {
    LoopbackPair pair;
    TkvSocketStream client(std::move(pair.Client));
    client.Disconnect();
    // Disconnect alone keeps the socket object; it is this failed write that releases it, so a
    // pointer taken from Socket() earlier must not be used afterwards.
    EXPECT_EQ(client.Write("x", 1), 0);
    EXPECT_EQ(client.Socket(), nullptr);
}

} // namespace
