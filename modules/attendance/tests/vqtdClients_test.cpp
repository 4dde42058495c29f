// The relay's calls against a relay serving on loopback (over TLS, as the
// fixture serves it): its commands as they travel, what a relay without a
// database answers, what a refused or damaged answer gives; the calls
// against a peer that speaks only TLS, a relay whose certificate this
// process does not trust, and a relay in the clear, which they refuse
// unless the settings allow it on loopback.
#include "modules/attendance/tests/vqtdTesting.h"

#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

namespace {

// Records the log window's lines.
class TLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer) override { Lines.push_back(S); }
    std::vector<std::string> Lines;
};

// Runs what the log queued for the main thread.
void DrainQueue() {
    while (rtl::ProcessPending()) {
    }
}

TEST(vqtdClients, AnEmptyRelayAnswersWithEmptyListsAndTakesAnEmptySync) {
    vqtdtest::TRelay relay;
    auto data = vqtdReadAttc("127.0.0.1", relay.Port);
    ASSERT_NE(data, nullptr) << "an empty profile, not nil";
    EXPECT_EQ(data->AttcItems().Count(), 0);
    EXPECT_EQ(data->Elements().Count(), 0);
    auto empty = rtl::New<TvqtdData>();
    EXPECT_TRUE(vqtdSyncData("127.0.0.1", relay.Port, *empty));
    const TvqtdLastData last = vqtdReadLast("127.0.0.1", relay.Port);
    EXPECT_EQ(last.ID, 0);
    EXPECT_EQ(last.Name, "");
}

TEST(vqtdClients, SyncedEmployeesPunchAndThePunchesComeBack) {
    vqtdtest::TRelay relay;
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1002, "E1002", "عبدالله الشهري", "1002");
    data->Fingers().RegisterItem(1002, 6, "template-1002");
    ASSERT_TRUE(vqtdSyncData("", relay.Port, *data)) << "an empty host is the loopback";
    relay.Reader->PutFinger("template-1002");
    relay.Reader->PutFinger("unknown");
    relay.Reader->PutFinger("template-1002");

    auto punches = vqtdReadAttc("127.0.0.1", relay.Port);
    ASSERT_NE(punches, nullptr);
    ASSERT_EQ(punches->AttcItems().Count(), 2);
    EXPECT_EQ(punches->AttcItems().Items(1)->ID(), 2);
    EXPECT_EQ(punches->AttcItems().Items(1)->Element(), 1002);
    EXPECT_EQ(punches->AttcItems().Items(1)->Finger(), 6);
    EXPECT_EQ(punches->AttcItems().Items(1)->Barcode(), "1002");

    // The newest punch in one group of headers, read back whole.
    const TvqtdLastData last = vqtdReadLast("127.0.0.1", relay.Port);
    EXPECT_EQ(last.ID, 2);
    EXPECT_EQ(last.Element, 1002);
    EXPECT_EQ(last.Finger, 6);
    EXPECT_DOUBLE_EQ(last.Date, punches->AttcItems().Items(1)->Date());
    EXPECT_EQ(last.Name, "عبدالله الشهري");
    EXPECT_EQ(last.Barcode, "1002");
}

TEST(vqtdClients, ARelayWhoseDatabaseFailedRefusesASync) {
    vqtdtest::TRelay relay(vqtdtest::SchemaFolder() + "/missing");
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1, "1", "a", "1");
    EXPECT_FALSE(vqtdSyncData("127.0.0.1", relay.Port, *data));
    auto punches = vqtdReadAttc("127.0.0.1", relay.Port);
    ASSERT_NE(punches, nullptr) << "reading answers OK with nothing";
    EXPECT_EQ(punches->AttcItems().Count(), 0);
}

TEST(vqtdClients, ARequestWithoutTheSecretGetsNoAnswerAndIsLogged) {
    vqtdtest::TRelay relay;
    vqtdClients::SetSecret("guess");
    auto data = rtl::New<TvqtdData>();
    data->Elements().RegisterItem(1, "1", "a", "1");
    bool stored = false;
    try {
        stored = vqtdSyncData("127.0.0.1", relay.Port, *data);
    } catch (const std::exception&) {
        // The relay closed the connection.
    }
    EXPECT_FALSE(stored);
    EXPECT_NE(vqtdtest::WaitForAppLog("request refused").find("request refused"), std::string::npos);
    vqtdClients::SetSecret("s3cret");
    EXPECT_EQ(relay.Manager->ReadAttc()->AttcItems().Count(), 0);
    EXPECT_EQ(relay.Server->Bind(), "127.0.0.1") << "the loopback unless set";
}

TEST(vqtdClients, NoRelayGivesFalseNilAndAClearedRecord) {
    vqtdtest::TRelayDatabase nothing;
    // A port nobody listens on: the relay's server made and stopped.
    std::string port;
    {
        vqtdtest::TRelay relay;
        port = relay.Port;
    }
    EXPECT_EQ(CreateVqtdStream("127.0.0.1", port), nullptr);
    auto data = rtl::New<TvqtdData>();
    EXPECT_FALSE(vqtdSyncData("127.0.0.1", port, *data));
    EXPECT_EQ(vqtdReadAttc("127.0.0.1", port), nullptr);
    EXPECT_EQ(vqtdReadLast("127.0.0.1", port).ID, 0);
    EXPECT_EQ(vqtdClients::Address("", ""), "127.0.0.1:980");
    EXPECT_EQ(vqtdClients::Address("10.0.0.7", "1980"), "10.0.0.7:1980");
}

// Answers "ReadAttc" with bytes that do not inflate.
class TDamagedReadAttc : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    void Execute(TStreamData& Answer) override {
        Answer.RegisterHeader("System", "BufferCompressed", true);
        const Byte garbage[] = {0x78, 0x9c, 9, 9, 9, 9};
        Answer.Buffer().Write(garbage, sizeof garbage);
        Answer.SetName("OK");
    }
};

TEST(vqtdClients, ADamagedPunchListIsNilAndLogged) {
    // The bare data-command server speaks in the clear.
    const vqtdtest::TClientTls plain(true);
    auto server = rtl::New<TpdcDataCommandServer>();
    server->SetPort("0");
    server->RegisterCommand<TDamagedReadAttc>("ReadAttc");
    server->Start(true);
    auto lines = std::make_shared<TLines>();
    DrainQueue();
    prmClasses::Log()->SetLogger(lines);
    auto data = vqtdReadAttc("127.0.0.1", server->UsedPort());
    DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    const std::string port = server->UsedPort();
    server->Stop();
    EXPECT_EQ(data, nullptr);
    ASSERT_FALSE(lines->Lines.empty());
    EXPECT_EQ(lines->Lines.back().rfind("ReadAttc [127.0.0.1:" + port + "]: ", 0), 0u) << lines->Lines.back();
}

// The lines the log window gets while a call runs.
template <class TCall> std::vector<std::string> LoggedWhile(TCall&& vCall) {
    auto lines = std::make_shared<TLines>();
    DrainQueue();
    prmClasses::Log()->SetLogger(lines);
    vCall();
    DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    return lines->Lines;
}

bool AnyStartsWith(const std::vector<std::string>& vLines, const std::string& vStart) {
    for (const std::string& line : vLines)
        if (line.rfind(vStart, 0) == 0) return true;
    return false;
}

// openssl s_server with the relay's certificate: a peer that speaks only TLS
// and prints what it receives.
TEST(vqtdClients, TheCallsSpeakTlsToAPeerThatSpeaksOnlyTlsAndTheSecretTravelsInside) {
    const kvtest::ChainFiles& chain = vqtdtest::RelayCertificates();
    const vqtdtest::TClientTls tls;
    kvtest::OpenSSLProcess peer({"s_server", "-accept", "127.0.0.1:0", "-cert", chain.Leaf.Cert, "-key",
                                 chain.Leaf.Key, "-naccept", "1"});
    const uint16_t port = kvtest::AcceptedPort(peer);
    ASSERT_NE(port, 0) << peer.Output();
    vqtdClients::SetSecret("s3cret-über");
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("ReadAttc", "127.0.0.1", std::to_string(port));
    ASSERT_NE(writer, nullptr) << "the handshake passed against the trusted authority";
    writer->DoWriteAnsi("Protocol=VQL;Command=Data;Password=" + vqtdClients::Secret() + ";\r");
    writer->Stream().Flush();
    EXPECT_TRUE(peer.WaitFor("Password=s3cret-über;")) << peer.Output();
    writer.reset();
    vqtdClients::SetSecret("");
    (void)peer.Wait();
}

// The same peer with a certificate of an authority this process does not
// trust, and one for another host: nothing is sent.
TEST(vqtdClients, ARelayWhoseCertificateDoesNotPassIsNeverSentARequest) {
    const kvtest::TempDir dir;
    const kvtest::ChainFiles& chain = vqtdtest::RelayCertificates();
    const kvtest::CertFiles stranger = kvtest::MakeSelfSigned(dir, "stranger", "/CN=127.0.0.1", "IP:127.0.0.1");
    const kvtest::CertFiles otherHost = kvtest::MakeSelfSigned(dir, "other", "/CN=relay.example", "DNS:relay.example");
    struct TCase {
        const char* Name;
        kvtest::CertFiles Served;
        std::string Trusted;
    } cases[] = {{"an untrusted authority", stranger, chain.CA.Cert}, {"another host", otherHost, otherHost.Cert}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const vqtdtest::TClientTls tls(false, c.Trusted);
        kvtest::OpenSSLProcess peer(
            {"s_server", "-accept", "127.0.0.1:0", "-cert", c.Served.Cert, "-key", c.Served.Key, "-naccept", "1"});
        const uint16_t port = kvtest::AcceptedPort(peer);
        ASSERT_NE(port, 0) << peer.Output();
        std::unique_ptr<TvqtdData> data;
        const std::vector<std::string> lines =
            LoggedWhile([&] { data = vqtdReadAttc("127.0.0.1", std::to_string(port)); });
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(AnyStartsWith(lines, "Relay [127.0.0.1:" + std::to_string(port) + "]: "))
            << ::testing::PrintToString(lines);
        (void)peer.Wait();
        EXPECT_EQ(peer.Output().find("Password="), std::string::npos) << peer.Output();
    }
}

// A relay allowed to serve in the clear on loopback: the calls refuse it
// unless their settings allow the clear too, and only on loopback.
TEST(vqtdClients, APlainRelayIsCalledOnlyWhereTheSettingsAllowTheClear) {
    vqtdtest::TRelay relay(vqtdtest::SchemaFolder(), true);
    auto data = rtl::New<TvqtdData>();
    EXPECT_TRUE(vqtdSyncData("127.0.0.1", relay.Port, *data)) << "both sides allow the clear on loopback";
    {
        const vqtdtest::TClientTls tls;
        bool stored = true;
        const std::vector<std::string> lines = LoggedWhile([&] {
            try {
                stored = vqtdSyncData("127.0.0.1", relay.Port, *data);
            } catch (const std::exception&) {
                stored = false;
            }
        });
        EXPECT_FALSE(stored) << "a call that must speak TLS gets no plain answer";
        EXPECT_TRUE(AnyStartsWith(lines, "Relay [127.0.0.1:" + relay.Port + "]: ")) << ::testing::PrintToString(lines);
    }
    EXPECT_TRUE(vqtdClients::IsLoopback("127.0.0.1"));
    EXPECT_TRUE(vqtdClients::IsLoopback("127.8.9.10"));
    EXPECT_TRUE(vqtdClients::IsLoopback("localhost"));
    EXPECT_TRUE(vqtdClients::IsLoopback("::1"));
    EXPECT_FALSE(vqtdClients::IsLoopback("10.0.0.7"));
    EXPECT_FALSE(vqtdClients::IsLoopback("128.0.0.1"));
    EXPECT_FALSE(vqtdClients::IsLoopback("relay.example"));
}

TEST(vqtdClients, TheTlsSettingsAreReadFromTheUsersStore) {
    const kvtest::TempDir dir;
    const kvtest::ScopedEnvironment config{"XDG_CONFIG_HOME", dir.File("config")};
    EXPECT_EQ(vqtdClients::StoredTls().CAFile, "") << "nothing stored: the system's authorities";
    EXPECT_FALSE(vqtdClients::StoredTls().PlainOnLoopback) << "nothing stored: never in the clear";
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(vqtdClients::SettingsKey, true));
        registry.WriteString("CAFile", "/etc/velqor/relay-ca.pem");
        registry.WriteBool("PlainOnLoopback", true);
    }
    const vqtdClients::TTlsSettings stored = vqtdClients::StoredTls();
    EXPECT_EQ(stored.CAFile, "/etc/velqor/relay-ca.pem");
    EXPECT_TRUE(stored.PlainOnLoopback);
}

} // namespace
