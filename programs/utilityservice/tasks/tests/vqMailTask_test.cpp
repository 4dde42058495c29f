// The scheduler's mail kind sending through the SMTP client, against the
// aiosmtpd peer of the client's own tests (base/net/tests/smtp_peer.py).
#include "programs/utilityservice/tasks/vqTaskKinds.h"

#include "base/net/tests/kvSmtpTesting.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string MailTaskPeerScript = kvtest::SourcePath("../../../base/net/tests/smtp_peer.py");

// Gives each test its own folder for the peer's certificate and record. SSL_CERT_FILE is
// process-wide and steers which certificates OpenSSL trusts, so it is cleared before and after
// each test; otherwise a value left by one test or by the surrounding environment could decide the
// next.
class MailTaskTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("SSL_CERT_FILE"); }
    void TearDown() override { unsetenv("SSL_CERT_FILE"); }

    std::filesystem::path Record() const { return Dir.Path() / "record.jsonl"; }

    // A new fixture object is built for each test, so no test reads another's record.
    kvtest::TempDir Dir;
};

TEST_F(MailTaskTest, TheMailTaskSpeaksTLSFromTheFirstByteWhenAsked) {
    std::vector<std::string> options = kvtest::SmtpCertificate(Dir.Path(), true);
    options.insert(options.end(), {"--implicit", "--auth"});
    kvtest::SmtpPeer peer(MailTaskPeerScript, Record(), options);
    TMailTask task;
    // The port is passed as a JSON string and useSSL as a boolean; the next test passes useSSL as
    // the string "false", so both spellings are covered.
    task.Info.Params = R"({"host":"127.0.0.1","port":")" + peer.Port +
                       R"(","userName":"mailer@example.org","password":"p4ss","from":"mailer@example.org",)"
                       R"("to":"you@example.org","subject":"s","body":"b","useSSL":true})";
    std::string output;
    // Starts at the opposite of the expected result, so a task that never sets it fails the test.
    bool success = false;
    task.Execute(output, success);
    EXPECT_EQ(output, "success");
    EXPECT_TRUE(success);
    // The search text includes the blanks after colons and comma, so it depends on how the peer
    // spells its record.
    EXPECT_NE(peer.Recorded().find(R"("login": "mailer@example.org", "tls": true)"), std::string::npos)
        << peer.Recorded();
    // No entry without TLS may appear, which rules out a session that begins in plain text and
    // upgrades later.
    EXPECT_EQ(peer.Recorded().find(R"("tls": false)"), std::string::npos) << peer.Recorded();
}

TEST_F(MailTaskTest, ARefusedFinalDotStillSendsQuitAndTheMailTaskSaysError) {
    kvtest::SmtpPeer peer(MailTaskPeerScript, Record(), {"--refuse-data"});
    TMailTask task;
    task.Info.Params =
        R"({"host":"127.0.0.1","port":")" + peer.Port +
        R"(","from":"mailer@example.org","to":"you@example.org","subject":"s","body":"b","useSSL":"false"})";
    std::string output;
    bool success = true;
    task.Execute(output, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(output, "error");
    const std::string recorded = peer.Recorded();
    // The recorded message shows that the refusal came after the text was sent, and the quit that
    // the client still ended the session properly.
    EXPECT_NE(recorded.find("\"message\""), std::string::npos);
    EXPECT_NE(recorded.find("\"quit\""), std::string::npos);
}

TEST_F(MailTaskTest, TheMailTaskSucceedsAndReportsBadParams) {
    kvtest::SmtpPeer peer(MailTaskPeerScript, Record(), {});
    TMailTask task;
    // Here the port is part of the host, with no "port" key, and useSSL is left out.
    task.Info.Params = R"({"host":"127.0.0.1:)" + peer.Port +
                       R"(","from":"mailer@example.org","to":"you@example.org","subject":"s","body":"b"})";
    std::string output;
    bool success = false;
    task.Execute(output, success);
    EXPECT_TRUE(success);
    EXPECT_EQ(output, "success");
    // Three stages can refuse: empty text, JSON that is not an object, and a missing sender, which
    // the SMTP client itself reports behind the "error : " prefix.
    const std::pair<std::string, std::string> refused[] = {
        {"", "error : Params is empty"},
        {"[1]", "error : invalid Params"},
        {R"({"host":"127.0.0.1","port":")" + peer.Port + R"(","to":"a@b"})",
         "error : SMTP Client: From EMail is Empty"},
    };
    for (const auto& [params, message] : refused) {
        SCOPED_TRACE(params);
        task.Info.Params = params;
        // The same task and output are reused, so the exact comparison also shows that each run
        // replaces the earlier text.
        task.Execute(output, success);
        EXPECT_FALSE(success);
        EXPECT_EQ(output, message);
    }
}

} // namespace
