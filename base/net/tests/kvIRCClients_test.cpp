// The IRC client: line parsing on its own, scripted exchanges with a loopback
// server in this file, and real exchanges with ngircd (plain and TLS) joined
// by a raw client.

#include "base/net/kvIRCClients.h"

#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvTlsTesting.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that ngircd
// inherits the environment of the test.
extern char** environ;

namespace {

using kvtest::Fd;

// Upper bound for each PumpUntil; a condition that never holds fails the test instead of hanging
// it.
constexpr int Wait = 10000;

// Events as the application sees them, on the main thread.
class TProbeClient : public TkvIRCClient {
public:
    // Each override below turns its call into one line of text, so a test can name an expected
    // event as a string, such as "msg #c bob #c to the channel". Log lines go to a list of their
    // own and do not disturb counts of events.
    std::vector<std::string> Events;
    std::vector<std::string> Logged;

    bool Saw(const std::string& Event) const {
        return std::find(Events.begin(), Events.end(), Event) != Events.end();
    }
    size_t Count(const std::string& Event) const {
        return static_cast<size_t>(std::count(Events.begin(), Events.end(), Event));
    }
    bool LoggedAny(const std::string& Part) const {
        for (const std::string& line : Logged)
            if (line.find(Part) != std::string::npos) return true;
        return false;
    }

protected:
    void DoMsgReceived(const std::string& Channel, const std::string& User, const std::string& Target,
                       const std::string& Msg) override {
        Events.push_back("msg " + Channel + " " + User + " " + Target + " " + Msg);
    }
    void DoNotice(const std::string& Channel, const std::string& User, const std::string&,
                  const std::string& Msg) override {
        Events.push_back("notice " + Channel + " " + User + " " + Msg);
    }
    void DoReceive(TIRCMsgType Type, const std::string& Channel, const std::string&, const std::string&) override {
        // The type appears as its number. With no channel the line ends in a space, which an
        // expected string must include.
        Events.push_back("receive " + std::to_string(Type) + " " + Channel);
    }
    void DoMsgSent(const std::string& User, const std::string& Msg) override {
        Events.push_back("sent " + User + " " + Msg);
    }
    void DoUserJoined(const std::string& Channel, const std::string& User) override {
        Events.push_back("joined " + Channel + " " + User);
    }
    void DoUserLeft(const std::string& Channel, const std::string& User) override {
        Events.push_back("left " + Channel + " " + User);
    }
    void DoUserQuit(const std::string& User) override { Events.push_back("quit " + User); }
    void DoUsersChanged(const std::string& Name, TIRCChannel* Channel) override {
        Events.push_back("users " + Name + " " + std::to_string(Channel->Count()));
    }
    void DoLog(const std::string& S) override { Logged.push_back(S); }
    void DoConnected() override { Events.push_back("connected"); }
    void DoClosed() override { Events.push_back("closed"); }
    // Progress is read when the event runs on the main thread, so the line shows the state at that
    // moment, which may be later than the change that caused it.
    void DoProgressChanged() override { Events.push_back("progress " + std::to_string(Progress())); }
};

std::unique_ptr<TProbeClient> MakeClient(const std::string& Port, std::vector<std::string> Nicks = {"alpha"}) {
    auto client = rtl::New<TProbeClient>();
    client->SetHost("127.0.0.1");
    client->SetPort(Port);
    client->SetNicks(Nicks);
    // Short, so that the test of a reconnect does not have to wait long for the second connection.
    client->SetReconnectTime(100);
    return client;
}

bool PumpUntil(const std::function<bool()>& Done) {
    // Events are delivered on the main thread, the one the test itself occupies. A plain sleep
    // would hold them back, so waiting has to process them.
    return rtl::ProcessPendingUntil(Done, Wait);
}

// A server on a loopback port that records the lines its one client sends
// and sends what the test tells it to.
class TScriptedServer {
public:
    TScriptedServer() {
        FThread = std::thread([this] { Serve(); });
    }
    ~TScriptedServer() {
        // The thread looks at the flag between its short waits, 100 for a connection and 20 ms for
        // data, so the join returns soon even when the client is silent.
        FStop = true;
        FThread.join();
    }
    std::string Port() const { return std::to_string(FListener.Port()); }
    void Send(const std::string& Line) {
        // The text is merely queued; the server thread sends it on its next turn. Without a client
        // it stays queued until one connects.
        std::lock_guard lock(FLock);
        FOutbox += Line;
        FOutbox += "\r\n";
    }
    void SendRaw(const std::string& Bytes) {
        // No line break is added, which lets a test send an unfinished line.
        std::lock_guard lock(FLock);
        FOutbox += Bytes;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(FLock);
        // Returns a copy made under the lock, so a test can walk through it while the thread goes
        // on recording.
        return FLines;
    }
    bool Got(const std::string& Line) {
        const auto lines = Lines();
        // Compares whole lines, trailing spaces included: "JOIN #c " is not "JOIN #c". A carriage
        // return would stay in the recorded line as well, since lines are split at the line feed.
        return std::find(lines.begin(), lines.end(), Line) != lines.end();
    }
    // Pumps the main thread until the line came.
    bool WaitFor(const std::string& Line) {
        return PumpUntil([&] { return Got(Line); });
    }
    int Connections() const { return FConnections.load(); }

private:
    void Serve() {
        while (!FStop) {
            // Comes back without a connection after a short wait so that FStop is looked at. The
            // descriptor is closed at the end of each round, and a client that reconnects is then
            // served by the next one.
            Fd connection = FListener.Accept(100);
            if (connection.Get() < 0) continue;
            ++FConnections;
            ServeOne(connection.Get());
        }
    }
    void ServeOne(int Handle) {
        std::string pending;
        while (!FStop) {
            {
                // The lock covers both the send and the clearing; text queued between the two
                // would otherwise be lost. MSG_NOSIGNAL turns a write to a closed connection into
                // an error instead of a signal that ends the test program.
                std::lock_guard lock(FLock);
                if (!FOutbox.empty() &&
                    ::send(Handle, FOutbox.data(), FOutbox.size(), MSG_NOSIGNAL) < 0)
                    return;
                FOutbox.clear();
            }
            pollfd wait{Handle, POLLIN, 0};
            // The short timeout brings the loop back to the outbox even when the client sends
            // nothing.
            if (::poll(&wait, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(Handle, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            // A line can arrive in pieces: "NICK al" waits here until "pha" and the line feed
            // follow.
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::lock_guard lock(FLock);
                FLines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }

    kvtest::LoopbackListener FListener;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::mutex FLock;
    std::string FOutbox;
    std::vector<std::string> FLines;
    std::thread FThread;
};

// A client registered with the scripted server and welcomed.
struct TWelcomed {
    // Declared before Client and so destroyed after it: the client is gone before its server
    // stops.
    TScriptedServer Server;
    std::unique_ptr<TProbeClient> Client;

    explicit TWelcomed(std::vector<std::string> Nicks = {"alpha"}) {
        Client = MakeClient(Server.Port(), std::move(Nicks));
        Client->Open();
        // USER is the last line of the registration, so the welcome below cannot overtake it.
        EXPECT_TRUE(Server.WaitFor("USER username 0 * :username"));
        Server.Send(":irc.test 001 alpha :Welcome");
        // Waits for the event as well as for the state. Otherwise the welcome's own event could
        // still arrive later and upset a test that counts events.
        EXPECT_TRUE(PumpUntil([this] { return Client->Online() && Client->Saw("receive 5 "); }));
    }
};

} // namespace

TEST(kvIRCClients, LinesSplitIntoTagsPrefixCommandAndParameters) {
    // Never opened: splitting a line needs no connection.
    auto client = rtl::New<TProbeClient>();
    auto c = client->ParseRaw(":n!u@h PRIVMSG #c :hello there");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Source, "n!u@h");
    EXPECT_EQ(c->Sender, "n");
    EXPECT_EQ(c->Address, "u@h");
    EXPECT_EQ(c->Name, "PRIVMSG");
    EXPECT_EQ(c->Params, (std::vector<std::string>{"#c", "hello there"}));
    EXPECT_EQ(c->Text, "hello there");
    ASSERT_TRUE(c->Receiver);
    EXPECT_EQ(c->Receiver->Name(), "PRIVMSG");
    EXPECT_FALSE(c->CTCP.IsCTCP);

    c = client->ParseRaw("@time=2026-12-18T08:00:00.000Z :irc.test 001 alpha :Welcome");
    // The tags keep their text without the leading @, key included.
    EXPECT_EQ(c->Time, "time=2026-12-18T08:00:00.000Z");
    // The digits 001 become the number 1, and the receiver is then found by its code although it
    // is named by a word.
    EXPECT_EQ(c->Code, 1);
    ASSERT_TRUE(c->Receiver);
    EXPECT_EQ(c->Receiver->Name(), "WELCOME");

    c = client->ParseRaw(":op!u@h MODE #c +o x");
    EXPECT_EQ(c->Params, (std::vector<std::string>{"#c", "+o", "x"}));

    c = client->ParseRaw(std::string(":n!u@h PRIVMSG alpha :") + cCTCPChar + "ACTION waves : hi" + cCTCPChar);
    EXPECT_TRUE(c->CTCP.IsCTCP);
    EXPECT_EQ(c->CTCP.Command, "ACTION");
    EXPECT_EQ(c->CTCP.Message, "waves : hi");
    // Text is what follows the first colon, leading space included, while Message holds all that
    // comes after the command. The parameter loses its two marking characters but keeps the word
    // ACTION.
    EXPECT_EQ(c->CTCP.Text, " hi");
    EXPECT_EQ(c->Params.back(), "ACTION waves : hi");
    EXPECT_EQ(c->Receiver->SubName, "ACTION");

    // CTCP that has no receiver, and CTCP inside a notice, are only logged.
    EXPECT_FALSE(client->ParseRaw(std::string(":n!u@h PRIVMSG alpha :") + cCTCPChar + "PING 1" + cCTCPChar)->Receiver);
    EXPECT_FALSE(client->ParseRaw(std::string(":n!u@h NOTICE a :") + cCTCPChar + "VERSION x" + cCTCPChar)->Receiver);
    EXPECT_EQ(client->ParseRaw(":s 705 a :help")->Receiver->Name(), "HELPSTART");
    EXPECT_EQ(client->ParseRaw(":s 332 a #c :topic")->Receiver->Codes, std::vector<Integer>{332});
    // An empty line gives no result and is no error, unlike the line with two prefixes below,
    // which raises.
    EXPECT_FALSE(client->ParseRaw(""));
    EXPECT_THROW(client->ParseRaw(":a :b PRIVMSG x :y"), EkvException);
}

TEST(kvIRCClients, RegistrationSendsPassNickUserAndMasksThePassword) {
    TScriptedServer server;
    auto client = MakeClient(server.Port());
    client->SetUsername("u");
    client->SetRealName("Real Name");
    client->SetPassword("s3cret");
    client->SetAuthType(authPASS);
    client->Open();
    // USER comes last, so once it has arrived the other two lines are recorded and can be counted.
    ASSERT_TRUE(server.WaitFor("USER u 0 * :Real Name"));
    const auto lines = server.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The user name is put in front of the password with a colon, as a single parameter.
    EXPECT_EQ(lines[0], "PASS u:s3cret");
    EXPECT_EQ(lines[1], "NICK alpha");
    EXPECT_EQ(client->Progress(), prgActive);
    EXPECT_TRUE(client->Saw("connected"));

    // A line that waits for the welcome leaves once it has come.
    client->Join("#c");
    // Tags stand ahead of the prefix here, so this also shows that they do not keep the welcome
    // from being recognised.
    server.Send("@time=x :irc.test 001 alpha :Welcome alpha");
    // The space at the end stems from the optional parameter that was left empty.
    ASSERT_TRUE(server.WaitFor("JOIN #c "));
    EXPECT_EQ(client->Progress(), prgReady);
    EXPECT_TRUE(PumpUntil([&] { return client->Saw("progress 3"); }));
    EXPECT_TRUE(PumpUntil([&] { return client->Session().ServerChannel == "irc.test"; }));

    // The log reaches the test on the main thread, hence the wait. The password must be masked in
    // the log alone; the server received it in full above.
    EXPECT_TRUE(PumpUntil([&] { return client->LoggedAny(">PASS ****"); }));
    for (const std::string& line : client->Logged)
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST(kvIRCClients, ANickInUseTriesTheNextThenQueuesAQuit) {
    TScriptedServer server;
    auto client = MakeClient(server.Port(), {"alpha", "beta"});
    client->Open();
    ASSERT_TRUE(server.WaitFor("USER username 0 * :username"));
    server.Send(":irc.test 433 * alpha :Nickname already in use");
    ASSERT_TRUE(server.WaitFor("NICK beta"));
    // The list holds two nicks, so after this second refusal none is left to try.
    server.Send(":irc.test 433 * beta :Nickname already in use");
    ASSERT_TRUE(PumpUntil([&] {
        // The connection's thread works on the same queue, so it is read under the connection's
        // lock.
        TLock lock(client->Connection()->Lock());
        return client->QueueSends().Count() == 1;
    }));
    {
        TLock lock(client->Connection()->Lock());
        EXPECT_EQ(client->QueueSends()[0]->Raw, "QUIT :Nick conflict");
        // The line is held until the client is ready, and since no welcome comes it is never sent.
        // This is why the loop over the server's lines must find no QUIT.
        EXPECT_EQ(client->QueueSends()[0]->When, prgReady);
    }
    // Never ready: Close sends no QUIT, and the thread ends.
    client->Close();
    EXPECT_TRUE(client->Saw("closed"));
    // rfind with position 0 tests whether the line starts with the word.
    for (const std::string& line : server.Lines())
        EXPECT_NE(line.rfind("QUIT", 0), 0u) << line;
}

TEST(kvIRCClients, MessagesAreFiledByChannelSenderOrServer) {
    TWelcomed w;
    w.Server.Send(":bob!b@h PRIVMSG #c :to the channel");
    w.Server.Send(":bob!b@h PRIVMSG alpha :to me");
    w.Server.Send(":NickServ!s@services PRIVMSG alpha :identify first");
    w.Server.Send(":bob!b@h NOTICE alpha :a notice");
    // The notice was sent last, so once it is seen the three messages before it have been handled
    // too.
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("notice bob bob a notice"); }));
    EXPECT_TRUE(w.Client->Saw("msg #c bob #c to the channel"));
    // A message to the client's own nick is filed under the sender, so that a conversation has one
    // place. One from NickServ goes under the server's name instead.
    EXPECT_TRUE(w.Client->Saw("msg bob bob alpha to me"));
    EXPECT_TRUE(w.Client->Saw("msg irc.test NickServ alpha identify first"));
}

TEST(kvIRCClients, PingAndVersionAreAnsweredOnTheSpotWithoutEvents) {
    TWelcomed w;
    // Taken after the welcome has been handled, so that any later growth must come from the two
    // requests.
    const size_t before = w.Client->Events.size();
    w.Server.Send("PING :token-1");
    w.Server.Send(std::string(":bob!b@h PRIVMSG alpha :") + cCTCPChar + "VERSION" + cCTCPChar);
    ASSERT_TRUE(w.Server.WaitFor("PONG token-1"));
    ASSERT_TRUE(w.Server.WaitFor(std::string("NOTICE bob :") + cCTCPChar + "VERSION :kivoIRC version 0.8" +
                                 cCTCPChar));
    // Gives a late event the chance to show up before the count is compared.
    rtl::ProcessPending(100);
    EXPECT_EQ(w.Client->Events.size(), before);
}

TEST(kvIRCClients, NamesListsBuildOneListUntilTheirEnd) {
    TWelcomed w;
    w.Server.Send(":irc.test 353 alpha = #c :alpha @+bob");
    w.Server.Send(":irc.test 353 alpha = #c :%carol ~dave");
    w.Server.Send(":irc.test 366 alpha #c :End of NAMES list");
    // Two names from each line make 4. No count is reported for the first line alone, since the
    // list is complete only with 366.
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("users #c 4"); }));
    // Stored as "bob" and found as "BOB": nicks are compared without regard to case.
    TIRCUser* bob = w.Client->Session().Channels.FindUser("#c", "BOB");
    ASSERT_TRUE(bob);
    // Both signs in front of "@+bob" count, and neither becomes part of the name.
    EXPECT_TRUE(bob->Mode.Contains(umOp));
    EXPECT_TRUE(bob->Mode.Contains(umVoice));
    EXPECT_TRUE(w.Client->Session().Channels.FindUser("#c", "dave")->Mode.Contains(umOwner));

    w.Server.Send(":irc.test 353 alpha = #c :erin");
    w.Server.Send(":irc.test 366 alpha #c :End of NAMES list");
    // The count is 1 and not 5: a list that begins after an end replaces the old one.
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("users #c 1"); }));
}

TEST(kvIRCClients, AQuitLeavesEveryChannelOnceAndPartLeavesOne) {
    TWelcomed w;
    w.Server.Send(":bob!b@h JOIN #a");
    w.Server.Send(":bob!b@h JOIN #b");
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("joined #b bob"); }));
    EXPECT_TRUE(w.Client->Session().Channels.FindUser("#a", "bob"));
    w.Server.Send(":bob!b@h PART #a :later");
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("left #a bob"); }));
    EXPECT_FALSE(w.Client->Session().Channels.FindUser("#a", "bob"));
    // Removes the "left #a bob" of the PART, so the counts below belong to the QUIT alone.
    w.Client->Events.clear();
    w.Server.Send(":bob!b@h QUIT :bye");
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Saw("quit bob"); }));
    EXPECT_EQ(w.Client->Count("quit bob"), 1u);
    // Reported by the QUIT although bob had already left #a.
    EXPECT_EQ(w.Client->Count("left #a bob"), 1u);
    EXPECT_EQ(w.Client->Count("left #b bob"), 1u);
    EXPECT_FALSE(w.Client->Session().Channels.FindUser("#b", "bob"));
}

TEST(kvIRCClients, SlashCommandsAndSendingOperationsWriteTheirLines) {
    TWelcomed w;
    struct Case {
        const char* Typed;
        const char* Line;
    };
    // Commands are matched in any case, and the current channel is filled in where it is needed:
    // "/Leave gone for now" becomes a PART of #c with the rest as its reason. /me is wrapped as a
    // CTCP ACTION, /Raw passes its rest on unchanged, and a slash with no word directly after it
    // is ordinary text.
    const Case cases[] = {
        {"/j #d", "JOIN #d"},
        {"/Leave gone for now", "PART #c :gone for now"},
        {"/WHOIS n", "WHOIS #c :n"},
        {"/me waves", "PRIVMSG #c :\001ACTION waves\001"},
        {"/Raw PRIVMSG #x :raw", "PRIVMSG #x :raw"},
        {"/", "PRIVMSG #c :/"},
        {"/ spaced", "PRIVMSG #c :/ spaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        w.Client->SendMsg("#c", c.Typed);
        EXPECT_TRUE(w.Server.WaitFor(c.Line));
    }
    // A handled slash command reports nothing; a plain message is reported sent.
    EXPECT_FALSE(w.Client->Saw("sent alpha /j #d"));
    EXPECT_TRUE(w.Client->Saw("sent alpha /"));

    w.Client->Join("#e");
    EXPECT_TRUE(w.Server.WaitFor("JOIN #e "));
    w.Client->WhoIs("n");
    EXPECT_TRUE(w.Server.WaitFor("WHOIS n "));
    TIRCUserModes modes;
    modes.Include(umOp);
    modes.Include(umInvisible);
    // One letter for each mode in the set, o for the operator and i for invisible, with no sign in
    // front.
    EXPECT_EQ(TkvIRCClient::UserModeToString(modes), "oi");
    w.Client->SetMode(modes);
    EXPECT_TRUE(w.Server.WaitFor("MODE alpha oi"));
    TIRCUserModes bot;
    bot.Include(umBot);
    // The baseline for three calls, of which the first two must send nothing: the bot mode yields
    // no line and neither does an empty nick. The notice comes last, so once it has arrived
    // anything sent before it would be counted too.
    const size_t sent = w.Server.Lines().size();
    w.Client->SetMode(bot);
    w.Client->SetNick("");
    w.Client->Notice("#c", "end");
    ASSERT_TRUE(w.Server.WaitFor("NOTICE #c :end"));
    EXPECT_EQ(w.Server.Lines().size(), sent + 1);
}

TEST(kvIRCClients, TextsCannotStartASecondCommand) {
    TWelcomed w;
    w.Client->SendMsg("#c", "hi\r\nQUIT :gone");
    // The channel is cleaned as well as the text. The topic is built from a plain C string and so
    // ends at its zero byte: "new" is all that is passed.
    w.Client->SetTopic("#c\nKICK #c bob", "new\0topic");
    // The explicit length of 14 (3 + 1 + 10) carries the zero byte into the string, where it has
    // to become a space.
    w.Client->Quit(std::string("bye\0JOIN #evil", 14));
    // Two spaces, as carriage return and line feed are each replaced by one.
    EXPECT_TRUE(w.Server.WaitFor("PRIVMSG #c :hi  QUIT :gone"));
    EXPECT_TRUE(w.Server.WaitFor("TOPIC #c KICK #c bob :new"));
    EXPECT_TRUE(w.Server.WaitFor("QUIT :bye JOIN #evil"));
    for (const std::string& line : w.Server.Lines()) {
        // What counts is how a line starts; the same words inside a text are harmless to the
        // server.
        EXPECT_NE(line.rfind("QUIT :gone", 0), 0u);
        EXPECT_NE(line.rfind("KICK", 0), 0u);
        EXPECT_NE(line.rfind("JOIN #evil", 0), 0u);
    }
}

TEST(kvIRCClients, AnOverlongLineClosesTheConnectionAndTheClientReconnects) {
    TWelcomed w;
    // Has no line break at all, so the client must give up on size alone instead of waiting for
    // the end of the line.
    w.Server.SendRaw(std::string(kvIRC::MaxLineSize + 100, 'x'));
    ASSERT_TRUE(PumpUntil([&] { return w.Client->LoggedAny("Line too long"); }));
    // The server takes its next connection after the first one has ended, so a count of 2 shows
    // both the close and the new attempt.
    ASSERT_TRUE(PumpUntil([&] { return w.Server.Connections() == 2; }));
    EXPECT_TRUE(w.Server.WaitFor("NICK alpha"));
}

TEST(kvIRCClients, CloseSendsByeOnlyWhenReady) {
    TWelcomed w;
    w.Client->Close();
    // The welcome has made this client ready. In the test with the refused nicks it never is, and
    // there Close sends nothing.
    EXPECT_TRUE(w.Server.WaitFor("QUIT :Bye"));
    EXPECT_EQ(w.Client->Progress(), prgClosed);
    EXPECT_TRUE(w.Client->Saw("closed"));
    EXPECT_FALSE(w.Client->Active());
}

TEST(kvIRCClients, ModesApplyToTheStoredSets) {
    TWelcomed w;
    w.Server.Send(":irc.test 353 alpha = #c :@bob");
    w.Server.Send(":irc.test 366 alpha #c :End");
    w.Server.Send(":op!o@h MODE #c +v bob");
    w.Server.Send(":alpha!a@h MODE alpha :+iw");
    // w is the last letter of the last line, so once it is stored the earlier mode changes have
    // been applied as well.
    ASSERT_TRUE(PumpUntil([&] { return w.Client->Session().UserModes.Contains(umWallOp); }));
    TIRCUser* bob = w.Client->Session().Channels.FindUser("#c", "bob");
    ASSERT_TRUE(bob);
    // bob had the operator sign in the names list. The +v adds to his set and does not replace it.
    EXPECT_TRUE(bob->Mode.Contains(umOp));
    EXPECT_TRUE(bob->Mode.Contains(umVoice));
    EXPECT_TRUE(w.Client->Session().UserModes.Contains(umInvisible));
    EXPECT_EQ(w.Client->MapChannel("NickServ"), "irc.test");
    EXPECT_EQ(w.Client->MapChannel("#other"), "#other");
}

// --- against ngircd ----------------------------------------------------------------------

namespace {

// ngircd on free loopback ports with its own configuration, plain and TLS.
class TNgircd {
public:
    TNgircd() {
        FPort = kvtest::ClosedPort();
        FTlsPort = kvtest::ClosedPort();
        FChain = kvtest::MakeChain(FDir);
        const std::string dh = FDir.File("dh.pem");
        // A named group gives ready parameters at once, where generating new ones would mean a
        // slow search for a prime.
        kvtest::RunOpenSSL({"genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt", "group:ffdhe2048", "-out", dh});
        // Lookups of names and users are turned off so that a login depends on nothing outside the
        // test. The certificate, key and DH files must exist by now because ngircd reads them when
        // it starts.
        kvtest::WriteFile(FDir.File("ngircd.conf"), "[Global]\nName = irc.test.local\nInfo = test\nListen = "
                                                    "127.0.0.1\nPorts = " + FPort +
                                                        "\n[Limits]\nPingTimeout = 120\nMaxNickLength = 20\n"
                                                        "[Options]\nPAM = no\nIdent = no\nDNS = no\n"
                                                        "[SSL]\nCertFile = " + FChain.Leaf.Cert +
                                                        "\nKeyFile = " + FChain.Leaf.Key + "\nDHFile = " + dh +
                                                        "\nPorts = " + FTlsPort + "\n");
        const std::string config = FDir.File("ngircd.conf");
        // With -n the server stays in the foreground, so FPid is the process to stop. The casts
        // are needed for the parameter type; the spawn does not write to the strings.
        std::vector<char*> argv = {const_cast<char*>("ngircd"), const_cast<char*>("-n"), const_cast<char*>("-f"),
                                   const_cast<char*>(config.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        FStarted = ::posix_spawnp(&FPid, "ngircd", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // Up to 200 waits of 50 ms, about 10 seconds, and none when the spawn failed. Tests check
        // the outcome with Ready.
        for (int i = 0; FStarted && i < 200 && !(kvtest::Accepts(FPort) && kvtest::Accepts(FTlsPort)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TNgircd() {
        // Without this FPid could still be 0, and kill with 0 would signal the test's own process
        // group.
        if (!FStarted) return;
        ::kill(FPid, SIGTERM);
        int status = 0;
        ::waitpid(FPid, &status, 0);
    }
    static bool Installed() { return ::access("/usr/sbin/ngircd", X_OK) == 0; }
    bool Ready() const { return FStarted && kvtest::Accepts(FPort); }
    const std::string& Port() const { return FPort; }
    const std::string& TlsPort() const { return FTlsPort; }
    const std::string& CAFile() const { return FChain.CA.Cert; }

private:
    kvtest::TempDir FDir;
    kvtest::ChainFiles FChain;
    std::string FPort;
    std::string FTlsPort;
    pid_t FPid = 0;
    bool FStarted = false;
};

// A raw IRC client: the test writes its lines and reads what it receives.
class TRawIRC {
public:
    explicit TRawIRC(const std::string& Port) : FSocket(kvtest::ConnectLoopback(static_cast<uint16_t>(std::stoi(Port)))) {}
    void Send(const std::string& Line) {
        const std::string bytes = Line + "\r\n";
        // An assertion leaves just this method; the test itself goes on and is marked as failed.
        ASSERT_EQ(::send(FSocket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads (pumping the main thread) until a line holds Part; that line.
    std::string ReadUntil(const std::string& Part) {
        std::string found;
        // The client under test lives on the main thread, so its events keep flowing while bob
        // waits. Lines read earlier are searched too, and the first match wins; the result is
        // empty when the time runs out.
        PumpUntil([&] {
            Read();
            for (const std::string& line : FLines)
                if (line.find(Part) != std::string::npos) {
                    found = line;
                    return true;
                }
            return false;
        });
        return found;
    }
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    void Read() {
        pollfd wait{FSocket.Get(), POLLIN, 0};
        // Takes whatever has arrived and stops after 10 ms of silence, so that the pump gets its
        // turn again.
        while (::poll(&wait, 1, 10) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(FSocket.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) return;
            FPending.append(buffer, static_cast<size_t>(n));
        }
        // What follows the last complete line stays in FPending for the next call.
        for (size_t end; (end = FPending.find("\r\n")) != std::string::npos;) {
            FLines.push_back(FPending.substr(0, end));
            FPending.erase(0, end + 2);
        }
    }
    Fd FSocket;
    std::string FPending;
    std::vector<std::string> FLines;
};

// The command word of a line as a server sends it (after its prefix).
std::string CommandOf(const std::string& Line) {
    size_t at = 0;
    // For ":alpha!x@y PRIVMSG #room :hi" the word starts after the first space. A line without any
    // space gives npos + 1, which is 0, so the whole line is taken.
    if (!Line.empty() && Line[0] == ':') at = Line.find(' ') + 1;
    return Line.substr(at, Line.find(' ', at) - at);
}

} // namespace

TEST(kvIRCClients, TalksWithNgircdThroughAChannel) {
    if (!TNgircd::Installed()) GTEST_SKIP() << "ngircd is not installed";
    TNgircd server;
    ASSERT_TRUE(server.Ready());
    auto client = MakeClient(server.Port(), {"alpha"});
    client->Open();
    ASSERT_TRUE(PumpUntil([&] { return client->Online(); }));
    client->Join("#room");
    ASSERT_TRUE(PumpUntil([&] { return client->Saw("users #room 1"); }));
    EXPECT_EQ(client->Session().Server, "irc.test.local");

    TRawIRC bob(server.Port());
    bob.Send("NICK bob");
    bob.Send("USER bob 0 * :Bob");
    bob.Send("JOIN #room");
    // 366 ends the list of names sent after a join, so bob is in the channel before anything is
    // said there.
    ASSERT_FALSE(bob.ReadUntil("366 bob #room").empty());
    ASSERT_TRUE(PumpUntil([&] { return client->Saw("joined #room bob"); }));

    // A message holding line breaks reaches bob as one PRIVMSG and starts
    // nothing else.
    client->SendMsg("#room", "hello\r\nKICK #room bob :bye");
    const std::string got = bob.ReadUntil("PRIVMSG #room");
    EXPECT_EQ(got, ":alpha!~username@127.0.0.1 PRIVMSG #room :hello  KICK #room bob :bye");
    client->SetTopic("#room", "plans\nMODE #room +i");
    EXPECT_FALSE(bob.ReadUntil("TOPIC #room").empty());
    for (const std::string& line : bob.Lines()) {
        // The word KICK does occur within the delivered text, so the command itself is compared
        // and not the whole line.
        const std::string command = CommandOf(line);
        EXPECT_NE(command, "KICK") << line;
        EXPECT_NE(command, "MODE") << line;
    }

    bob.Send("PRIVMSG #room :hi alpha");
    ASSERT_TRUE(PumpUntil([&] { return client->Saw("msg #room bob #room hi alpha"); }));
    bob.Send("QUIT :done");
    ASSERT_TRUE(PumpUntil([&] { return client->Saw("quit bob"); }));
    // One leave from one QUIT, this time with a real server.
    EXPECT_EQ(client->Count("left #room bob"), 1u);

    client->Close();
    EXPECT_EQ(client->Progress(), prgClosed);
}

TEST(kvIRCClients, TlsChecksTheServersCertificate) {
    if (!TNgircd::Installed()) GTEST_SKIP() << "ngircd is not installed";
    TNgircd server;
    ASSERT_TRUE(server.Ready());
    // OpenSSL takes its default trusted certificates from the file this variable names, so the
    // client accepts the test CA without a setting of its own.
    const kvtest::ScopedEnvironment trust("SSL_CERT_FILE", server.CAFile());
    auto client = MakeClient(server.TlsPort(), {"secure"});
    // The certificate is checked against the host name, so the address set by MakeClient is
    // replaced.
    client->SetHost("localhost");
    client->SetUseSSL(true);
    client->Open();
    ASSERT_TRUE(PumpUntil([&] { return client->Online(); }));
    client->Close();

    // A certificate for another name is refused, and the client keeps trying.
    kvtest::TempDir dir;
    const kvtest::CertFiles other = kvtest::MakeSelfSigned(dir, "other", "/CN=other.example", "DNS:other.example");
    // The self-signed certificate is made trusted on purpose: the name, other.example instead of
    // localhost, is then what remains to refuse it for.
    const kvtest::ScopedEnvironment trustOther("SSL_CERT_FILE", other.Cert);
    // Port 0 lets the system choose one, which is read back below. Several connections are allowed
    // because the client tries again after each failure.
    kvtest::OpenSSLProcess impostor({"s_server", "-accept", "127.0.0.1:0", "-cert", other.Cert, "-key", other.Key,
                                     "-naccept", "5"});
    const uint16_t port = kvtest::AcceptedPort(impostor);
    ASSERT_NE(port, 0);
    auto fooled = MakeClient(std::to_string(port), {"fooled"});
    fooled->SetHost("localhost");
    fooled->SetUseSSL(true);
    fooled->Open();
    ASSERT_TRUE(PumpUntil([&] { return fooled->LoggedAny("Connecting failed:"); }));
    // The failed check must come before the connection is announced, or the application would take
    // the impostor for its server.
    EXPECT_FALSE(fooled->Saw("connected"));
    fooled->Close();
}
