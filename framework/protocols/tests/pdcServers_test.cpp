#include "framework/protocols/pdcServers.h"

#include "framework/protocols/tests/pdcTesting.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// What the test commands saw.
std::atomic<int> gLockInFlight{0};
std::atomic<int> gLockPeak{0};
std::atomic<int> gGathered{0};

// Copies the request's "Client" headers and buffer into an OK answer.
class TEchoCommand : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    std::string ClassName() const override { return "TEchoCommand"; }
    void Execute(TStreamData& Answer) override {
        Answer.SetName("OK");
        Answer.RegisterHeaders(Request()->EnumHeaders("Client").get());
        Answer.RegisterHeader("Conn", "RemoteIP", Connection()->AsString("RemoteIP"));
        Answer.RegisterHeader("Conn", "ServerID", ServerID());
        Answer.Buffer().Write(Request()->Buffer().Memory(), Request()->Buffer().Count());
    }
};

class TBoomCommand : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    void Execute(TStreamData& Answer) override {
        Answer.SetName("OK");
        throw Exception("boom");
    }
};

// Runs under the listener's lock and records how many run at once.
class TLockCommand : public TpdcDataCommand {
public:
    explicit TLockCommand(TpdcDataCommandConnection* Connection) : TpdcDataCommand(Connection) { SetLocking(true); }
    void Execute(TStreamData& Answer) override {
        const int now = ++gLockInFlight;
        for (int peak = gLockPeak; now > peak && !gLockPeak.compare_exchange_weak(peak, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --gLockInFlight;
        Answer.SetName("OK");
    }
};

// Answers only once four of its kind run at the same time (or after 10 s).
class TGatherCommand : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    void Execute(TStreamData& Answer) override {
        ++gGathered;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gGathered < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Answer.SetName("OK");
        Answer.RegisterHeader("Gather", "Reached", gGathered >= 4);
    }
};

class pdcServers : public ::testing::Test {
protected:
    void SetUp() override {
        gLockInFlight = 0;
        gLockPeak = 0;
        gGathered = 0;
        Server = rtl::New<TpdcDataCommandServer>();
        Server->SetPort("0");
        Server->RegisterCommand<TEchoCommand>("Echo");
        Server->RegisterCommand<TBoomCommand>("Boom");
        Server->RegisterCommand<TLockCommand>("Lock");
        Server->RegisterCommand<TGatherCommand>("Gather");
    }
    void TearDown() override { Server.reset(); }

    void Start() {
        Server->Start(true);
        ASSERT_TRUE(Server->Active());
    }

    std::unique_ptr<TpdcClientSocketStream> Connect() {
        auto stream = std::make_unique<TpdcClientSocketStream>("127.0.0.1", Server->UsedPort());
        stream->Connect();
        return stream;
    }

    static void Send(TkvBufferStream& Stream, std::string_view Bytes) {
        ASSERT_EQ(Stream.Write(Bytes.data(), static_cast<Integer>(Bytes.size())), static_cast<Integer>(Bytes.size()));
    }
    static std::string Receive(TkvBufferStream& Stream, Integer Count) {
        std::string bytes(static_cast<size_t>(Count), '\0');
        const Integer got = Stream.Read(bytes.data(), Count);
        bytes.resize(static_cast<size_t>(std::max(got, 0)));
        return bytes;
    }
    // The server closed the connection: a read gets nothing.
    static bool Closed(TpdcClientSocketStream& Stream) {
        char c;
        return Stream.Read(&c, 1) == 0;
    }

    std::unique_ptr<TStreamDataWriter> Echo(TkvBufferStream& Stream, TDataProtocol Protocol = dpVQL) {
        auto writer = TStreamDataHelper::CreateStreamData(Stream, Protocol);
        writer->SetName("Echo");
        writer->RegisterHeader("Client", "Text", "ping");
        writer->WriteData();
        return writer;
    }

    std::unique_ptr<TpdcDataCommandServer> Server;
};

TEST_F(pdcServers, CheckAndServerStamp) {
    Start();
    auto stream = Connect();
    for (const char* command : {"C", "Check", "c"}) {
        SCOPED_TRACE(command);
        Send(*stream, std::string("Protocol=VQL;Command=") + command + ";Password=;\r");
        EXPECT_EQ(Receive(*stream, 1), "O");
    }
    Send(*stream, "Protocol=VQL;Command=V;Password=;\r");
    const std::string first = Receive(*stream, 15);
    EXPECT_EQ(first, Server->ServerID());
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
    // The commands see the stamp too.
    EXPECT_EQ(Echo(*stream)->Response().GetAsString("Conn", "ServerID"), first);
    stream.reset();

    Server->Stop();
    Start();
    stream = Connect();
    Send(*stream, "Protocol=VQL;Command=V;Password=;\r");
    const std::string second = Receive(*stream, 15);
    EXPECT_EQ(second.size(), 15u);
    EXPECT_NE(second, first);
}

TEST_F(pdcServers, UnknownCommandIsAnsweredAfterOneSecond) {
    Start();
    auto stream = Connect();
    const auto start = std::chrono::steady_clock::now();
    Send(*stream, "Protocol=VQL;Command=x;Password=;\r");
    EXPECT_EQ(Receive(*stream, 15), "Invalid Headers");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    // The connection goes on.
    Send(*stream, "Protocol=VQL;Command=C;Password=;\r");
    EXPECT_EQ(Receive(*stream, 1), "O");
}

TEST_F(pdcServers, ErrorAnswersInTheRequestsFormAndTheConnectionGoesOn) {
    Start();
    auto stream = Connect();
    struct Case {
        const char* Name;
        TDataProtocol Protocol;
        const char* Error;
    };
    const Case cases[] = {
        {"", dpVQL, "Missing Name :)"},
        {"ping", dpVQL, "Invalid Command :)"},
        {"Boom", dpVQL, "boom"},
        {"Boom", dpJSON, "Missing Name :)"}, // the JSON form carries no message name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto writer = TStreamDataHelper::CreateStreamData(*stream, c.Protocol);
        writer->SetName(c.Name);
        writer->WriteData();
        EXPECT_FALSE(writer->Response().IsOK());
        EXPECT_EQ(writer->Response().SysErrorText(), c.Error);
        if (c.Protocol == dpVQL) {
            EXPECT_EQ(writer->Response().Name(), "Error");
        }
        // Still served.
        auto echo = Echo(*stream);
        EXPECT_TRUE(echo->Response().IsOK());
        EXPECT_EQ(echo->Response().GetAsString("Client", "Text"), "ping");
    }
}

TEST_F(pdcServers, ARemoteIPSentByTheClientIsIgnored) {
    Start();
    auto stream = Connect();
    Send(*stream, "Protocol=VQL;Command=Data;RemoteIP=10.9.8.7;Password=;\r");
    auto writer = TStreamDataHelper::CreateStreamData(*stream);
    writer->SetName("Echo");
    writer->WriteResponse();
    writer->ReadResponse();
    EXPECT_TRUE(writer->Response().IsOK());
    EXPECT_EQ(writer->Response().GetAsString("Conn", "RemoteIP"), "127.0.0.1");
}

TEST_F(pdcServers, RegisterCommandErrors) {
    Server->RegisterCommand<TEchoCommand>("Status");
    EXPECT_EQ(kvtest::MessageOf<TpdcDataCommandExceotion>([&] { Server->RegisterCommand<TEchoCommand>("status"); }),
              "Command already exists: status");
    Start();
    EXPECT_EQ(kvtest::MessageOf<TpdcDataCommandExceotion>([&] { Server->RegisterCommand<TEchoCommand>("Other"); }),
              "Server is Active");
    Server->Stop();
    Server->RegisterCommand<TEchoCommand>("Other");
}

TEST_F(pdcServers, HandlesCountFromOne) {
    Start();
    TpdcDataCommandListener* listener = Server->DBListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->NewHandle(), 1u);
    EXPECT_EQ(listener->NewHandle(), 2u);
    EXPECT_EQ(listener->NewHandle(), 3u);
}

TEST_F(pdcServers, ListensOnLoopbackByDefault) {
    EXPECT_EQ(Server->Bind(), "127.0.0.1");
}

// The wire's number texts are invariant, so the process keeps its own settings.
TEST_F(pdcServers, LeavesTheProcessFormatSettingsAlone) {
    TFormatSettings comma = rtl::FormatSettings();
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    kvtest::ScopedFormatSettings scoped(comma);
    auto server = rtl::New<TpdcDataCommandServer>();
    server->SetPort("0");
    server->Start(true);
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, ",");
    EXPECT_EQ(rtl::FormatSettings().ThousandSeparator, ".");
    server->Stop();
}

TEST_F(pdcServers, PasswordIsComparedExactlyAndARefusedLineCloses) {
    Server->SetPassword("Secret");
    Start();
    struct Case {
        const char* Password;
        bool Served;
    };
    const Case cases[] = {{"Secret", true}, {"secret", false}, {"", false}, {"Secret1", false}, {"Secre", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Password);
        auto stream = Connect();
        Send(*stream, std::string("Protocol=VQL;Command=C;Password=") + c.Password + ";\r");
        if (c.Served) {
            EXPECT_EQ(Receive(*stream, 1), "O");
        } else {
            EXPECT_TRUE(Closed(*stream));
        }
    }
}

TEST_F(pdcServers, LockingCommandsNeverOverlapOthersRunInParallel) {
    Start();
    constexpr int clients = 16;
    std::atomic<int> reached{0};
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            auto stream = Connect();
            for (int k = 0; k < 5; ++k) {
                auto writer = TStreamDataHelper::CreateStreamData(*stream);
                writer->SetName("Lock");
                writer->WriteData();
                if (writer->Response().IsOK()) ++ok;
            }
            auto writer = TStreamDataHelper::CreateStreamData(*stream);
            writer->SetName("Gather");
            writer->WriteData();
            if (writer->Response().GetAsBoolean("Gather", "Reached")) ++reached;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ok, clients * 5);
    EXPECT_EQ(gLockPeak, 1);
    EXPECT_EQ(reached, clients);
}

TEST_F(pdcServers, WriteDataOnOneSharedStreamNeverInterleaves) {
    Start();
    auto stream = Connect();
    constexpr int threadsCount = 16;
    std::atomic<int> matched{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadsCount; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 10; ++k) {
                auto writer = TStreamDataHelper::CreateStreamData(*stream);
                writer->SetName("Echo");
                const std::string id = std::to_string(i) + "/" + std::to_string(k);
                writer->RegisterHeader("Client", "Id", id);
                const std::string bytes(static_cast<size_t>(3000 + i * 100 + k), static_cast<char>('a' + i));
                writer->Buffer().Write(reinterpret_cast<const Byte*>(bytes.data()), static_cast<Integer>(bytes.size()));
                writer->WriteData();
                const TStreamData& answer = writer->Response();
                const std::string echoed(reinterpret_cast<const char*>(answer.Buffer().Memory()),
                                         static_cast<size_t>(answer.Buffer().Count()));
                if (answer.IsOK() && answer.GetAsString("Client", "Id") == id && echoed == bytes) ++matched;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(matched, threadsCount * 10);
}

// A body that breaks the framing closes its connection; others go on.
TEST_F(pdcServers, BadBodiesCloseTheConnection) {
    Server->SetMaxMessageSize(1024 * 1024);
    Start();
    TprmBuffer bomb;
    const std::string zeros(4 * 1024 * 1024, '\0');
    bomb.Compress(reinterpret_cast<const Byte*>(zeros.data()), static_cast<Integer>(zeros.size()));
    const std::string bombBytes(reinterpret_cast<const char*>(bomb.Memory()), static_cast<size_t>(bomb.Count()));
    const std::string line = "Protocol=VQL;Command=Data;Password=;\r";
    struct Case {
        const char* Name;
        std::string Bytes;
        bool HalfClose;
    };
    const Case cases[] = {
        {"size over the limit", line + "9999999999", false},
        {"non-digits", line + "12x       ", false},
        {"zero", line + "0         ", false},
        {"inflates past the limit", line + pdcClasses::FormatSize(static_cast<Int64>(bombBytes.size())) + bombBytes,
         false},
        {"no zlib", line + "5         hello0         ", false},
        {"cut body", line + "100       abc", true},
        {"request line too long", std::string(5000, 'a'), false},
    };
    auto healthy = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stream = Connect();
        Send(*stream, c.Bytes);
        if (c.HalfClose) (void)stream->Socket()->Shutdown({sdSend});
        EXPECT_TRUE(Closed(*stream));
        EXPECT_TRUE(Echo(*healthy)->Response().IsOK());
    }
}

// A plain loopback client over a POSIX socket, as many as a test needs
// without a thread or a buffer of its own.
class TRawClient {
public:
    explicit TRawClient(const std::string& Port) : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(Port)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSocket >= 0 && ::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
    }
    ~TRawClient() { Close(); }
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Open() const { return FSocket >= 0; }
    bool Send(std::string_view Bytes) {
        return Open() &&
               ::send(FSocket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Bytes.size());
    }
    // A check request answered "O" within the wait.
    bool Check(std::chrono::milliseconds Wait = std::chrono::seconds(30)) {
        if (!Send("Protocol=VQL;Command=C;Password=;\r")) return false;
        char answer = 0;
        return Receive(&answer, Wait) == 1 && answer == 'O';
    }
    // The server closed the connection within the wait.
    bool ClosedWithin(std::chrono::milliseconds Wait) {
        char byte = 0;
        return Receive(&byte, Wait) == 0;
    }

private:
    // 1 for a byte, 0 for the peer's close (or a reset), -1 when the wait ran out.
    int Receive(char* Byte, std::chrono::milliseconds Wait) {
        if (!Open()) return 0;
        pollfd ready{FSocket, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(Wait.count())) <= 0) return -1;
        const ssize_t got = ::recv(FSocket, Byte, 1, 0);
        return got == 1 ? 1 : 0;
    }
    void Close() {
        if (FSocket >= 0) ::close(FSocket);
        FSocket = -1;
    }
    int FSocket;
};

using TClock = std::chrono::steady_clock;

// Clients that made a request and went silent hold the server's places
// (1,024 by default) only until the idle time-out: then they are closed and
// a new client is served.
TEST_F(pdcServers, SilentClientsAreClosedAfterTheIdleTimeoutAndLockNobodyOut) {
    constexpr auto idle = std::chrono::milliseconds(2000);
    Server->SetIdleTimeout(static_cast<Integer>(idle.count()));
    Start();
    ASSERT_EQ(Server->MaxConnections(), 1024);
    std::vector<std::unique_ptr<TRawClient>> silent;
    std::vector<TClock::time_point> answered;
    for (int i = 0; i < 1024; ++i) {
        silent.push_back(std::make_unique<TRawClient>(Server->UsedPort()));
        ASSERT_TRUE(silent.back()->Check()) << "client " << i;
        answered.push_back(TClock::now());
    }
    // A newcomer waits while every place is taken, and is served once a
    // silent one gives up its place.
    const auto waitUntil = TClock::now() + std::chrono::seconds(120);
    bool served = false;
    while (!served && TClock::now() < waitUntil) {
        TRawClient newcomer(Server->UsedPort());
        served = newcomer.Check(std::chrono::seconds(5));
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(served);
    for (size_t i = 0; i < silent.size(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        ASSERT_TRUE(silent[i]->ClosedWithin(std::chrono::seconds(60)));
        // Not before its time: a slow machine only makes it later.
        EXPECT_GE(TClock::now() - answered[i], idle - std::chrono::milliseconds(100));
    }
}

// A newcomer over the limit waits for a place, and one client idle since its
// request gives its own up, long before the idle time-out; the other silent
// clients keep theirs.
TEST_F(pdcServers, AClientOverTheLimitIsServedInPlaceOfASilentOne) {
    Server->SetIdleTimeout(600000);
    Server->SetMaxConnections(16);
    Start();
    std::vector<std::unique_ptr<TRawClient>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<TRawClient>(Server->UsedPort()));
        ASSERT_TRUE(silent.back()->Check()) << "client " << i;
    }
    const auto connected = TClock::now();
    TRawClient newcomer(Server->UsedPort());
    EXPECT_TRUE(newcomer.Check(std::chrono::seconds(60))) << "the newcomer is served on its first try";
    EXPECT_LT(TClock::now() - connected, std::chrono::seconds(60));
    int closed = 0;
    for (const auto& client : silent)
        closed += client->ClosedWithin(std::chrono::milliseconds(200)) ? 1 : 0;
    EXPECT_GE(closed, 1);
    EXPECT_LE(closed, 2) << "one place was wanted; the others are kept";
    // A second newcomer takes another place the same way.
    TRawClient second(Server->UsedPort());
    EXPECT_TRUE(second.Check(std::chrono::seconds(60)));
}

// A request line or a body that trickles in a byte at a time never ends its
// read for good; its own time-out closes the connection. A client that goes
// on requesting is not idle.
TEST_F(pdcServers, TricklingLinesAndBodiesAreClosedAfterTheirTimeouts) {
    constexpr auto limit = std::chrono::milliseconds(1500);
    Server->SetLineTimeout(static_cast<Integer>(limit.count()));
    Server->SetBodyTimeout(static_cast<Integer>(limit.count()));
    Server->SetIdleTimeout(static_cast<Integer>(limit.count()));
    Start();
    const std::string line = "Protocol=VQL;Command=Data;Password=;\r";
    struct TCase {
        const char* Name;
        std::string Start; // sent at once
        char Trickle;      // then this byte every 200 ms
    };
    const TCase cases[] = {
        {"request line", "Protocol=VQL;", 'a'},
        {"body", line + "100000    ", 'x'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(Server->UsedPort());
        ASSERT_TRUE(client.Send(c.Start));
        const auto started = TClock::now();
        bool closed = false;
        // Without a time-out of its own the trickle would be read for ever.
        while (!closed && TClock::now() - started < std::chrono::seconds(60))
            closed = !client.Send(std::string(1, c.Trickle)) || client.ClosedWithin(std::chrono::milliseconds(200));
        EXPECT_TRUE(closed);
        EXPECT_GE(TClock::now() - started, limit - std::chrono::milliseconds(100));
    }
    // Requests a second apart keep a connection open past the idle time-out.
    TRawClient busy(Server->UsedPort());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(busy.Check());
        std::this_thread::sleep_for(limit / 2);
    }
}

TEST_F(pdcServers, TimeoutsHaveDefaultsAndReachTheConnections) {
    EXPECT_EQ(Server->IdleTimeout(), 300000);
    EXPECT_EQ(Server->LineTimeout(), 30000);
    EXPECT_EQ(Server->BodyTimeout(), 300000);
    // A first request that comes later than the idle time-out is still
    // served: the idle time starts after it.
    Server->SetIdleTimeout(500);
    Start();
    TRawClient late(Server->UsedPort());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(late.Check());
    EXPECT_TRUE(late.ClosedWithin(std::chrono::seconds(30)));
}

} // namespace
