// The relay's calls against a relay serving on loopback: its commands as
// they travel, what a relay without a database answers, what a refused or
// damaged answer gives.
#include "modules/attendance/tests/vqtdTesting.h"

#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLogger.h"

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

} // namespace
