// The SMTP client against a real server on loopback (python3-aiosmtpd,
// tests/smtp_peer.py) and a scripted one (tests/smtp_script_peer.py).
#include "base/net/kvSMTPClient.h"

#include "base/net/kvBase64.h"
#include "base/net/kvLogs.h"
#include "base/net/tests/kvSmtpTesting.h"

#include "platform/os/osProcess.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

const std::string SMTPClientPeerScript = kvtest::SourcePath("tests/smtp_peer.py");

// Collects the lines written to the process's log while it lives.
class SMTPClientLog {
public:
    // The log takes ownership of the sink, so a plain pointer is kept to find it again in the
    // destructor. The sink's callback holds this object's address and must be gone before the
    // object is.
    SMTPClientLog() {
        auto sink = std::make_unique<TEventLog>([this](const std::string& S) {
            const std::lock_guard lock(FLock);
            FText += S;
        });
        FSink = sink.get();
        kvLogs::Log()->Install(lglDebug, std::move(sink));
    }
    ~SMTPClientLog() {
        // Log() can give null, and then there is nothing to remove. The sink is found by identity,
        // and the loop ends after Delete because the indexes behind it have moved.
        if (TLogDispatcher* log = kvLogs::Log())
            for (Int64 i = 0; i < log->Count(); ++i)
                if (log->Items(i)->LogObject() == FSink) {
                    log->Delete(i);
                    break;
                }
    }
    SMTPClientLog(const SMTPClientLog&) = delete;
    SMTPClientLog& operator=(const SMTPClientLog&) = delete;

    std::string Text() const {
        const std::lock_guard lock(FLock);
        return FText;
    }

private:
    mutable std::mutex FLock;
    std::string FText;
    TkvInterfacedPersistent* FSink = nullptr;
};

// The aiosmtpd peer, running while the object lives.
class SMTPClientPeer : public kvtest::SmtpPeer {
public:
    SMTPClientPeer(const fs::path& Record, const std::vector<std::string>& Options)
        : kvtest::SmtpPeer(SMTPClientPeerScript, Record, Options) {}
};

class SMTPClientTest : public ::testing::Test {
protected:
    // SSL_CERT_FILE replaces OpenSSL's default authority file for the whole process; clearing it
    // before and after keeps one test's trust out of the next.
    void SetUp() override { unsetenv("SSL_CERT_FILE"); }
    void TearDown() override { unsetenv("SSL_CERT_FILE"); }

    fs::path Record() const { return Dir.Path() / "record.jsonl"; }
    // Gives an empty string while the peer has recorded nothing, also when the file does not exist
    // yet.
    std::string Recorded() const {
        std::ifstream in(Record());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A certificate for 127.0.0.1 and localhost; with Trust the client's
    // OpenSSL takes it as its only authority.
    std::vector<std::string> Certificate(bool Trust) { return kvtest::SmtpCertificate(Dir.Path(), Trust); }

    // gtest builds a new fixture for each test, so records do not mix. The peer is a local of the
    // test body and so ends before this folder goes.
    kvtest::TempDir Dir;
};

TEST_F(SMTPClientTest, StartTLSWithACheckedCertificateThenPlainAfterCramMD5) {
    std::vector<std::string> options = Certificate(true);
    options.push_back("--cram");
    SMTPClientPeer peer(Record(), options);
    SMTPClientLog log;
    EXPECT_TRUE(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "Mailer <mailer@example.org>", "p4ss",
                                        "\"The Mailer\" <mailer@example.org>", "you@example.org", "Nightly", "all done",
                                        false));
    const std::string recorded = Recorded();
    // The record is searched as JSON text, so key order and spacing must match. Inside the raw
    // strings \r\n is four characters, backslashes included, as JSON writes a line end.
    EXPECT_NE(recorded.find(R"("event": "auth", "mechanism": "PLAIN", "login": "mailer@example.org", "tls": true)"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(recorded.find("CRAM-MD5"), std::string::npos) << "CRAM-MD5 is skipped";
    EXPECT_NE(recorded.find(R"("from": "mailer@example.org", "to": ["you@example.org"])"), std::string::npos);
    EXPECT_NE(recorded.find(R"(From: \"The Mailer\" <mailer@example.org>\r\n)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(R"("tls": true)"), std::string::npos);
    // The credential never reaches the log.
    EXPECT_NE(log.Text().find("STARTTLS"), std::string::npos);
    EXPECT_EQ(log.Text().find("p4ss"), std::string::npos);
    // The PLAIN credential holds NUL bytes, so its length is given: 1 + 18 + 1 + 4 = 24. Without
    // it the string would end at the first NUL and be empty.
    EXPECT_EQ(log.Text().find(kvBase64::Base64Encode(std::string("\0mailer@example.org\0p4ss", 24))),
              std::string::npos);
}

TEST_F(SMTPClientTest, AnUntrustedCertificateStopsTheSend) {
    SMTPClientPeer peer(Record(), Certificate(false));
    // A failed certificate check comes out as an exception, while the missing TLS in the next test
    // gives false.
    EXPECT_ANY_THROW(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "mailer@example.org", "p4ss",
                                             "mailer@example.org", "you@example.org", "s", "b", false));
    EXPECT_EQ(Recorded().find("message"), std::string::npos);
}

TEST_F(SMTPClientTest, NoLogInWithoutTLS) {
    SMTPClientPeer peer(Record(), {"--auth"});
    EXPECT_FALSE(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "mailer@example.org", "p4ss", "mailer@example.org",
                                         "you@example.org", "s", "b", false));
    // Checked before the second send, which uses the same record.
    EXPECT_EQ(Recorded(), "") << "neither a log-in nor a message";
    // Without credentials the message goes, in the clear.
    EXPECT_TRUE(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "mailer@example.org", "", "mailer@example.org",
                                        "you@example.org", "s", "b", false));
}

TEST_F(SMTPClientTest, BodiesAreDotStuffedAndHeadersKeepToOneLine) {
    SMTPClientPeer peer(Record(), {});
    // The body splits into .one, ..two, a lone dot and last. On the wire a line that starts with a
    // dot gets one more, so the lone dot goes as two and does not end the message; the server
    // takes one off again. In the headers the line breaks are dropped, which joins Hi and Bcc into
    // one Subject line.
    EXPECT_TRUE(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "", "", "Mailer\r\nBcc: spy <mailer@example.org>",
                                        "you@example.org", "Hi\r\nBcc: spy@example.org", ".one\r\n..two\n.\rlast",
                                        false));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find(R"(\r\n\r\n.one\r\n..two\r\n.\r\nlast)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(R"(Subject: HiBcc: spy@example.org\r\n)"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find(R"(\r\nBcc:)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(R"("from": "mailer@example.org")"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(R"(From: MailerBcc: spy <mailer@example.org>\r\n)"), std::string::npos) << recorded;
}

TEST_F(SMTPClientTest, ALoneDotInsideABodyLineNeverEndsTheMessage) {
    SMTPClientPeer peer(Record(), {});
    // The middle entry carries a lone dot followed by SMTP commands. Sent unchanged, the dot would
    // end DATA and the server would run the rest as commands for a second message.
    const std::vector<std::string> body = {
        "first", "x\r\n.\r\nMAIL FROM:<evil@example.org>\r\nRCPT TO:<spy@example.org>\r\nDATA\r\nstolen", ".\nlast\r"};
    EXPECT_TRUE(kvSMTPClient::SendEmail("127.0.0.1:" + peer.Port, "", "", "mailer@example.org", "you@example.org", "s",
                                        body, false));
    const std::string recorded = Recorded();
    // The server takes the stuffing off again: the lines arrive as given.
    EXPECT_NE(recorded.find(R"(\r\n\r\nfirst\r\nx\r\n.\r\nMAIL FROM:<evil@example.org>\r\nRCPT TO:<spy@example.org>)"
                            R"(\r\nDATA\r\nstolen\r\n.\r\nlast\r\n")"),
              std::string::npos)
        << recorded;
    // The quote and bracket match the end of a recorded recipient list, since the address itself
    // rightly occurs in the body.
    EXPECT_EQ(recorded.find("spy@example.org\"]"), std::string::npos) << "no second recipient: " << recorded;
    // A smuggled message would be recorded as a second event.
    size_t messages = 0;
    for (size_t at = recorded.find("\"event\": \"message\""); at != std::string::npos;
         at = recorded.find("\"event\": \"message\"", at + 1))
        ++messages;
    EXPECT_EQ(messages, 1u) << recorded;
    EXPECT_NE(recorded.find(R"("to": ["you@example.org"])"), std::string::npos) << recorded;
}

TEST_F(SMTPClientTest, TheCallersHeaderLinesFollowTheClientsOwnEachOnOneLine) {
    SMTPClientPeer peer(Record(), {});
    TkvSMTPClient client;
    client.Host = "127.0.0.1";
    client.Port = peer.Port;
    // The second entry hides a line break; with the break dropped, the Bcc text is just part of
    // the Content-Type value.
    client.Headers = {"MIME-Version: 1.0", "Content-Type: text/plain; charset=UTF-8\r\nBcc: spy@example.org"};
    EXPECT_TRUE(client.SendMail("mailer@example.org", "you@example.org", "s", {"body"}));
    const std::string recorded = Recorded();
    EXPECT_NE(
        recorded.find(
            R"(\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8Bcc: spy@example.org\r\n\r\nbody)"),
        std::string::npos)
        << recorded;
    EXPECT_EQ(recorded.find(R"(\r\nBcc:)"), std::string::npos) << recorded;
}

TEST(SMTPLines, SplitLines) {
    // CR LF, a lone CR and a lone LF each end one line. A line end at the very end adds no empty
    // line, so "a\r\n" gives one line, but empty text still gives one empty line.
    const struct {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n.\n", {"", "."}},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\n.", {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvSMTPClient::SplitLines(c.Text), c.Lines);
    }
}

TEST_F(SMTPClientTest, ARefusedEhloFallsBackToHeloWithoutLogIn) {
    osProcess::TCommand command;
    command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/smtp_script_peer.py"), Record().string()};
    osProcess::TChild peer;
    ASSERT_TRUE(peer.Start(command));
    std::string port;
    char c = 0;
    // The peer prints its port as the first line; reading single bytes stops right after it. The
    // end of the output also stops the loop.
    while (read(peer.StdOutFd(), &c, 1) == 1 && c != '\n')
        port += c;
    TkvSMTPClient client;
    client.Host = "127.0.0.1";
    client.Port = port;
    client.UserName = "mailer@example.org";
    client.Password = "p4ss";
    // Credentials are set, yet after HELO the client knows of no extensions and so of no AUTH; the
    // mail goes without a log-in.
    EXPECT_TRUE(client.SendMail("mailer@example.org", "you@example.org", "s", {"b"}));
    EXPECT_FALSE(client.Extended());
    EXPECT_FALSE(client.Authenticated());
    // QUIT goes out here, and the record is read after the wait for the peer, so that it is
    // complete. This peer records raw text, so the \r\n below are real line ends.
    client.Disconnect();
    peer.CloseStdOut();
    (void)peer.WaitFor(10000);
    const std::string recorded = Recorded();
    EXPECT_TRUE(recorded.starts_with("EHLO localhost\r\nHELO localhost\r\nMail From: <mailer@example.org>\r\n"))
        << recorded;
    EXPECT_EQ(recorded.find("AUTH"), std::string::npos);
    EXPECT_TRUE(recorded.ends_with("\r\nb\r\n.\r\nQUIT\r\n")) << recorded;
}

TEST(SMTPAddress, ParseAddress) {
    std::string name, address;
    kvSMTPClient::ParseAddress("\"The Mailer\" <mailer@example.org>", name, address);
    EXPECT_EQ(name, "The Mailer");
    EXPECT_EQ(address, "mailer@example.org");
    // With no display name the part before the @ serves as the name. The last argument, true, puts
    // the address in angle brackets.
    kvSMTPClient::ParseAddress("mailer@example.org", name, address, true);
    EXPECT_EQ(name, "mailer");
    EXPECT_EQ(address, "<mailer@example.org>");
}

} // namespace
