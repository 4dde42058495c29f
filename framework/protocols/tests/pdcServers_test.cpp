#include "framework/protocols/pdcServers.h"

#include "framework/protocols/tests/pdcTesting.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvScopedFormatSettings.h"

#include <gtest/gtest.h>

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

} // namespace
