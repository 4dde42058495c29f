// The POP3 client against Debian's dovecot on loopback ports (kvPop3Testing.h):
// STLS under the test's own certificate, POP3S, messages retrieved byte for
// byte and left on the server, a refused log-in, and the password kept out
// of the log.
#include "base/net/kvPOP3Client.h"

#include "base/net/kvLogs.h"
#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvPop3Testing.h"
#include "base/net/tests/kvSmtpTesting.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// The password mixes non-ASCII letters, a space and non-ASCII digits, so each log-in that uses it
// also shows that PASS carries multi-byte text and a blank unchanged.
constexpr const char* sPop3Password = "كلمة-سر ٢٠٢٧";

// Collects what the process's log is told while it lives.
class Pop3ClientLog {
public:
    // The sink's callback captures this, so the object must stay where it is and the sink must be
    // taken out of the dispatcher before FText and FLock are destroyed.
    Pop3ClientLog() {
        auto sink = std::make_unique<TEventLog>([this](const std::string& S) {
            const std::lock_guard lock(FLock);
            FText += S;
        });
        // The raw pointer is taken before the move, since sink is empty afterwards; it serves only
        // to recognise the sink again in the destructor.
        FSink = sink.get();
        kvLogs::Log()->Install(lglDebug, std::move(sink));
    }
    ~Pop3ClientLog() {
        // The dispatcher can be null here, and then there is nothing to take out. Otherwise the
        // sink is found by identity, because its index may have changed since Install.
        if (TLogDispatcher* log = kvLogs::Log())
            for (Int64 i = 0; i < log->Count(); ++i)
                if (log->Items(i)->LogObject() == FSink) {
                    log->Delete(i);
                    // The deletion changes the list being walked, so the loop ends at once.
                    break;
                }
    }
    // A copy would hold the same FSink while the callback still wrote to the first object, and
    // whichever was destroyed first would remove the sink for both.
    Pop3ClientLog(const Pop3ClientLog&) = delete;
    Pop3ClientLog& operator=(const Pop3ClientLog&) = delete;
    std::string Text() const {
        const std::lock_guard lock(FLock);
        return FText;
    }

private:
    // Mutable so that the const Text() can lock it; the callback may append from another thread
    // meanwhile.
    mutable std::mutex FLock;
    std::string FText;
    TkvInterfacedPersistent* FSink = nullptr;
};

class Pop3ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, leaving Peer null. The test body is then skipped but
        // TearDown still runs, where resetting a null pointer does nothing.
        if (!kvtest::HasDovecot()) GTEST_SKIP() << "dovecot-pop3d is not installed (scripts/deps installs it)";
        Tls = kvtest::SmtpCertificate(Dir.Path(), true);
        Peer = std::make_unique<kvtest::Pop3Peer>(Dir.Path(), "box@example.org", sPop3Password, Tls);
    }
    void TearDown() override {
        Peer.reset();
        // The environment belongs to the whole process, so a value left set would reach the tests
        // that follow.
        unsetenv("SSL_CERT_FILE");
    }
    void Setup(TkvPOP3Client& client, const std::string& vPort, TkvPOP3Security vSecurity = psAuto) const {
        client.Host = "127.0.0.1";
        client.Port = vPort;
        client.UserName = "box@example.org";
        client.Password = sPop3Password;
        client.Security = vSecurity;
    }

    // Declared first and so destroyed last: the directory outlives the peer that works in it.
    kvtest::TempDir Dir;
    std::vector<std::string> Tls;
    std::unique_ptr<kvtest::Pop3Peer> Peer;
};

TEST_F(Pop3ClientTest, ListsAndRetrievesOverSTLSLeavingTheMessagesOnTheServer) {
    // Two lines begin with dots because POP3 doubles a leading dot in transit: ".hidden dot"
    // travels as "..hidden dot" and "..two" as "...two". The client must take off exactly one.
    const std::string first = "From: a@example.org\r\nSubject: one\r\n\r\nfirst line\r\n.hidden dot\r\n..two\r\n";
    // The byte FF occurs in no valid UTF-8, so any charset conversion on the way would show up in
    // the comparison.
    const std::string second = std::string("Subject: two\r\n\r\n") + "\xD8\xA7\xFF raw 8-bit\r\n";
    Peer->Deliver("1.eml", first);
    Peer->Deliver("2.eml", second);
    const Pop3ClientLog log;
    // The second pass logs in afresh; it finds two messages only if the first session deleted
    // neither.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        TkvPOP3Client client;
        client.Host = "127.0.0.1";
        client.Port = Peer->Port;
        client.UserName = "box@example.org";
        client.Password = sPop3Password;
        client.Connect();
        EXPECT_TRUE(client.SSLEnabled()) << "STLS taken when offered";
        const std::vector<TkvPOP3Item> items = client.UniqueIDs();
        ASSERT_EQ(items.size(), 2u) << "nothing deleted by the pass before";
        EXPECT_EQ(items[0].Number, 1);
        EXPECT_EQ(items[1].Number, 2);
        EXPECT_FALSE(items[0].UID.empty());
        EXPECT_NE(items[0].UID, items[1].UID);
        // A UIDL line is the number, a space and the identifier; a space in UID would mean the
        // line was split wrongly.
        EXPECT_EQ(items[0].UID.find(' '), std::string::npos);
        const std::string one = client.Retrieve(1), two = client.Retrieve(2);
        // The server's order is not assumed. As the two texts differ, both checks together hold
        // only if each message came back once.
        EXPECT_TRUE(one == first || two == first);
        EXPECT_TRUE(one == second || two == second) << "8-bit bytes as they are";
        client.Disconnect();
        EXPECT_FALSE(client.Connected());
    }
    EXPECT_EQ(log.Text().find(sPop3Password), std::string::npos) << log.Text();
    // Proves that the sink did record the log-in, without which the absence of the password above
    // would mean nothing.
    EXPECT_NE(log.Text().find("PASS ****"), std::string::npos);
}

TEST_F(Pop3ClientTest, AMessagePastItsByteBoundRaisesClosesAndStaysForAClientThatTakesIt) {
    // Some 3 MB of Arabic lines: the bound falls in the middle of the answer.
    std::string body;
    while (body.size() < (size_t{3} << 20))
        body += "\xD8\xB3\xD8\xB7\xD8\xB1 \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9 "
                "line of a long message\r\n";
    const std::string large = "Subject: large\r\n\r\n" + body;
    Peer->Deliver("1.eml", large);
    {
        TkvPOP3Client client;
        Setup(client, Peer->Port);
        client.MaxMessageBytes = size_t{1} << 20;
        client.Connect();
        ASSERT_EQ(client.UniqueIDs().size(), 1u);
        try {
            (void)client.Retrieve(1);
            FAIL() << "no error";
        } catch (const EkvPOP3TooLong& error) {
            EXPECT_EQ(dynamic_cast<const EkvPOP3Refused*>(&error), nullptr) << "no refusal: the session is gone";
            EXPECT_NE(std::string(error.what()).find("RETR 1: the message is larger than 1048576 bytes"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(client.Connected()) << "the answer's rest is never read as the next answer";
    }
    // This client keeps the default MaxMessageBytes, which must therefore admit a message of just
    // over 3 MB.
    TkvPOP3Client client;
    Setup(client, Peer->Port);
    client.Connect();
    EXPECT_EQ(client.Retrieve(1), large) << "the message stays on the server, whole";
}

TEST_F(Pop3ClientTest, ARetrieveTheServerRefusesRaisesItsAnswerAndTheSessionGoesOn) {
    const std::string readable = "Subject: =?UTF-8?B?2KvYp9mG2Yo=?=\r\n\r\nالرسالة الثانية\r\n";
    Peer->Deliver("1.eml", "Subject: one\r\n\r\nfirst\r\n");
    Peer->Deliver("2.eml", readable);
    TkvPOP3Client client;
    Setup(client, Peer->Port);
    client.Connect();
    // The listing comes before the file is made unreadable, so message 1 already has its number
    // and only its RETR fails.
    ASSERT_EQ(client.UniqueIDs().size(), 2u);
    // The server can no longer read the first message's file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
        if (entry.path().filename().string().starts_with("1.eml"))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::none);
    try {
        (void)client.Retrieve(1);
        FAIL() << "no error";
    } catch (const EkvPOP3Refused& error) {
        EXPECT_NE(std::string(error.what()).find("RETR 1: -ERR"), std::string::npos) << error.what();
    }
    // An -ERR line is a complete answer, so nothing unread is left on the connection and the next
    // command can follow, unlike after EkvPOP3TooLong.
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.Retrieve(2), readable);
}

TEST_F(Pop3ClientTest, ImplicitTLSOnThePOP3SPort) {
    Peer->Deliver("1.eml", "Subject: s\r\n\r\nb\r\n");
    TkvPOP3Client client;
    Setup(client, Peer->SecurePort, psImplicit);
    client.Connect();
    EXPECT_TRUE(client.SSLEnabled());
    EXPECT_EQ(client.UniqueIDs().size(), 1u);
}

TEST_F(Pop3ClientTest, ARefusedLogInRaisesTheServersAnswer) {
    TkvPOP3Client client;
    Setup(client, Peer->Port);
    // Set after Setup, which would otherwise put the right password back.
    client.Password = "wrong";
    try {
        client.Connect();
        FAIL() << "no error";
    } catch (const EkvPOP3Error& error) {
        // The colon directly after PASS also shows that the error text names the command without
        // its argument.
        EXPECT_NE(std::string(error.what()).find("PASS: -ERR"), std::string::npos) << error.what();
    }
}

TEST_F(Pop3ClientTest, AnUntrustedCertificateStopsTheLogIn) {
    unsetenv("SSL_CERT_FILE");
    TkvPOP3Client client;
    Setup(client, Peer->Port);
    EXPECT_ANY_THROW(client.Connect());
    // Connect could throw for many reasons; the server's own log shows that no log-in was
    // completed.
    EXPECT_EQ(Peer->Log().find("Login: user=<box@example.org>"), std::string::npos) << Peer->Log();
}

// A POP3 peer of one session on the listener that takes any log-in and
// answers RETR with a line that never ends: vBlock bytes every vPauseMs, at
// most vTotal, while the client reads. The bytes it got to send of that line.
size_t Pop3EndlessLine(int vListener, size_t vBlock, int vPauseMs, size_t vTotal) {
    pollfd ready{vListener, POLLIN, 0};
    // The wait is bounded so that a client that never connects cannot leave the caller's join
    // hanging.
    if (::poll(&ready, 1, 10000) <= 0) return 0;
    const int handle = ::accept(vListener, nullptr, nullptr);
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial send counts as failure too.
    const auto send = [handle](const std::string& vText) {
        return ::send(handle, vText.data(), vText.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(vText.size());
    };
    size_t sent = 0;
    std::string received;
    (void)send("+OK ready\r\n");
    for (;;) {
        // Bytes past one command stay in received, so commands arriving together or in pieces are
        // still answered one by one.
        size_t end = received.find("\r\n");
        for (char chunk[256]; end == std::string::npos; end = received.find("\r\n")) {
            const ssize_t got = ::recv(handle, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            received.append(chunk, static_cast<size_t>(got));
        }
        if (end == std::string::npos) break;
        const std::string line = received.substr(0, end);
        received.erase(0, end + 2);
        if (line.starts_with("RETR ")) {
            (void)send("+OK\r\n");
            const std::string block(vBlock, 'x');
            // The loop normally ends when the client closes and a send fails. Sent counts what the
            // socket accepted, including buffered bytes the client never read.
            while (sent < vTotal && send(block)) {
                sent += vBlock;
                std::this_thread::sleep_for(std::chrono::milliseconds(vPauseMs));
            }
            (void)send("\r\n.\r\n");
            break;
        }
        (void)send(line == "CAPA" ? "-ERR\r\n" : "+OK\r\n");
    }
    ::close(handle);
    return sent;
}

TEST(Pop3Client, ALineWithoutEndStopsAtItsMessagesByteBoundOrDeadline) {
    const struct {
        const char* Name;
        size_t MaxBytes;
        Integer Timeout;
        size_t Block;
        int PauseMs;
        size_t Total;
        // Each case keeps the other limit out of reach. The first meets its 1 MiB bound after
        // about 16 blocks of 64 KiB, with ten minutes allowed. The second gets 2048 bytes every 50
        // ms, some 6 blocks in 300 ms, far below 256 MiB; as data keeps arriving, a timeout on
        // silence alone would not fire.
        const char* Error;
    } cases[] = {
        {"byte bound", size_t{1} << 20, 600000, size_t{64} << 10, 0, size_t{64} << 20,
         "POP3 Client: RETR 1: the message is larger than 1048576 bytes"},
        {"deadline", size_t{256} << 20, 300, 2048, 50, 2048 * 200,
         "POP3 Client: RETR 1: the message took longer than 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The socket exists before the thread starts, so the client can connect even if the peer
        // has not yet reached accept.
        const int listener = kvtest::LoopbackSocket(true);
        size_t sent = 0;
        std::thread peer([&] { sent = Pop3EndlessLine(listener, c.Block, c.PauseMs, c.Total); });
        {
            TkvPOP3Client client;
            client.Host = "127.0.0.1";
            client.Port = kvtest::PortOf(listener);
            client.UserName = "box@example.org";
            client.Password = sPop3Password;
            client.MaxMessageBytes = c.MaxBytes;
            client.MessageTimeout = c.Timeout;
            client.Connect();
            try {
                (void)client.Retrieve(1);
                // ADD_FAILURE goes on where FAIL would return from the test, destroying a thread
                // not yet joined and so terminating the process.
                ADD_FAILURE() << "no error";
            } catch (const EkvPOP3TooLong& error) {
                EXPECT_EQ(std::string(error.what()), c.Error);
            }
            EXPECT_FALSE(client.Connected());
        }
        // Joining first makes the thread's write to sent visible here and keeps the listener open
        // while the peer may use it.
        peer.join();
        ::close(listener);
        // A quarter leaves room for socket buffers and slow scheduling: 16 MiB against a 1 MiB
        // bound, and 50 blocks, about 2.5 s, against a 300 ms deadline.
        EXPECT_LT(sent, c.Total / 4) << "the client stops reading within the line";
    }
}

TEST(Pop3Client, LoopbackHosts) {
    // The cases cover letter case, brackets around IPv6, the whole 127 network with its neighbour
    // 128, an empty host, and an IPv4-mapped address that is not loopback.
    const struct {
        const char* Host;
        bool Loopback;
    } cases[] = {{"localhost", true}, {"LocalHost", true}, {"127.0.0.1", true},  {"127.3.4.5", true},
                 {"::1", true},       {"[::1]", true},     {"10.0.0.1", false},  {"mail.example.org", false},
                 {"", false},         {"128.0.0.1", false}, {"::ffff:10.0.0.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(kvPOP3Client::IsLoopbackHost(c.Host), c.Loopback);
    }
}

} // namespace
