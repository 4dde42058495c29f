// The mail agent's e-mail half (testing/agnEmailStandIn) on the e-mails the
// agent writes, against python3-aiosmtpd on loopback with STARTTLS under a
// certificate of the test's own and a log-in with the account's password as
// the account item deciphers it; the messages are read back by Python's
// e-mail parser.
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnCommons.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvDON.h"
#include "base/net/kvBase64.h"
#include "base/net/tests/kvSmtpTesting.h"

#include "platform/toolkit/tkForms.h"

#include "testing/agnEmailStandIn.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

const std::string StandInPeerScript = kvtest::SourcePath("../../base/net/tests/smtp_peer.py");
// The same constant is the password saved with the account and the one the peer demands, so the
// log-in succeeds only if the text comes back from the account item byte for byte, Arabic letters
// included.
constexpr const char* sStandInPassword = "كلمة سر البريد ٢٠٢٤";
constexpr const char* sStandInSubject = "عرض سعر رقم ٧٧ للعميل";
// The picture reference cid:a1 pairs with the attachment named <a1>.png in the first test, which
// has to arrive as an inline part with the content id <a1>.
constexpr const char* sStandInBody =
    "<html><body dir=\"rtl\"><p>مرحبا، العرض مرفق.</p><img src=\"cid:a1\"></body></html>";

// One message the peer parsed.
struct TStandInPart {
    std::string Type, Charset, Disposition, FileName, CID, Bytes;
};
// The envelope fields come from the SMTP dialogue and the rest from the message's own headers, so
// a test can tell a wrong recipient command from a wrong header.
struct TStandInMessage {
    std::string EnvelopeFrom, EnvelopeTo, Type, From, To, Subject;
    bool TLS = false;
    std::vector<TStandInPart> Parts;
};

// An empty name is used below to read a node that is itself the string, such as an element of an
// array.
std::string StandInText(const TDON_Value* vNode, std::string_view vName) {
    return kvFields::ReadAsString(TDON_Value::Values(vNode, vName));
}

// The record holds one JSON event per line. Lines of other events, such as log-ins, are skipped,
// and the messages keep the order in which the peer recorded them.
std::vector<TStandInMessage> StandInMessages(const std::string& vRecorded) {
    std::vector<TStandInMessage> messages;
    std::istringstream lines(vRecorded);
    for (std::string line; std::getline(lines, line);) {
        std::unique_ptr<TDON_Value> event = kvDON::JsonParseValueString(line, {});
        if (StandInText(event.get(), "event") != "message") continue;
        TStandInMessage message;
        message.EnvelopeFrom = StandInText(event.get(), "from");
        // Only the first recipient is kept; further ones would go unnoticed here.
        message.EnvelopeTo = StandInText(TDON_Value::Values(event.get(), "to")->ByIndex(0), "");
        message.TLS = kvFields::ReadAsBoolean(TDON_Value::Values(event.get(), "tls"));
        const TDON_Value* parsed = TDON_Value::Values(event.get(), "parsed");
        message.Type = StandInText(parsed, "type");
        message.From = StandInText(parsed, "from");
        message.To = StandInText(parsed, "to");
        message.Subject = StandInText(parsed, "subject");
        const TDON_Value* parts = TDON_Value::Values(parsed, "parts");
        // The end of the array is found by ByIndex giving null, and a message without a parts
        // array simply gets no parts.
        for (Integer i = 0; parts != nullptr && parts->ByIndex(i) != nullptr; ++i) {
            const TDON_Value* part = parts->ByIndex(i);
            // The peer records the part's bytes in Base64, since JSON text cannot hold arbitrary
            // bytes. They are decoded here so that they compare directly with the strings the test
            // sent.
            message.Parts.push_back({StandInText(part, "type"), StandInText(part, "charset"),
                                     StandInText(part, "disposition"), StandInText(part, "filename"),
                                     StandInText(part, "cid"), kvBase64::Base64Decode(StandInText(part, "bytes"))});
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// Each test gets its own firm database, certificate and SMTP peer. The accounts go in through
// Admin, the e-mails through the logged-in session's agent, and the results are read from the
// database and from the peer's record.
class TagnEmailStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        // OpenSSL takes its default trusted certificates from this variable. It is cleared before
        // the certificate is made, and again in TearDown so that a value set in between does not
        // reach the next test.
        unsetenv("SSL_CERT_FILE");
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        AdminID = Scalar(*Admin, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" +
                                     std::string(vqetest::sAdminName) + "'");
        std::vector<std::string> options = kvtest::SmtpCertificate(Dir.Path(), true);
        options.insert(options.end(),
                       {"--auth", "--parse", "--login", "riyadh@example.org", "--password", sStandInPassword});
        Peer = std::make_unique<kvtest::SmtpPeer>(StandInPeerScript, Dir.Path() / "record.jsonl", options);
        // AddAccount copies this port into the account, so a peer that did not start has to end
        // the test here; a fatal failure in SetUp keeps the test body from running.
        ASSERT_FALSE(Peer->Port.empty());
    }
    void TearDown() override {
        // The session sits in the engine's global list, not in the fixture. It has to go before
        // the fixture's members do, or it would outlast the firm database it is connected to.
        prmEngines::Core()->Sessions()->Clear();
        Peer.reset();
        unsetenv("SSL_CERT_FILE");
    }
    // An account on the peer; its id.
    Integer AddAccount(const std::string& vName, const std::string& vEmail, const std::string& vPassword,
                       Integer vNumber) {
        // Saving through the account item, not by plain SQL, puts the password through the item's
        // own handling. The id is read only after Save.
        TEmailAccountItem item;
        item.Name = vName;
        item.Email = vEmail;
        item.Account = vEmail;
        item.SMTPServer = "127.0.0.1";
        item.SMTPPort = Peer->Port;
        item.SMTPPassword = vPassword;
        item.Active = true;
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        item.Save(*transaction);
        // This row assigns the account to the administrator; number 0 makes it his default, which
        // SendEmail uses when no account is given.
        Exec(*Admin, "insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" + AdminID +
                         ", " + std::to_string(item.ID) + ", " + std::to_string(vNumber) + ")");
        return item.ID;
    }
    TagnAgent* LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        auto* session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value; the callers check the agent for null instead.
        EXPECT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        return agnAgent();
    }
    std::string File(const std::string& vName, const std::string& vContent) {
        const std::filesystem::path path = Dir.Path() / vName;
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed out. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << vContent;
        return path.string();
    }

    // Members are destroyed in reverse order, so the database outlives the Admin connection, and
    // the folder with the peer's record outlives the peer.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::string AdminID;
    kvtest::TempDir Dir;
    std::unique_ptr<kvtest::SmtpPeer> Peer;
};

TEST_F(TagnEmailStandInTest, TheQueuedEmailGoesAsMimeWithItsPartsOnceAndIsMarkedSent) {
    const Integer riyadh = AddAccount("مكتب الرياض", "riyadh@example.org", sStandInPassword, 0);
    TagnAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The length 12 counts nine bytes of text and three raw ones; without it the string would end
    // at the zero byte.
    const std::string pdf = std::string("%PDF-1.4\n\x00\x01\xff", 12) + "عرض";
    // The content has a line holding just a dot, which ends the data in SMTP, and another
    // beginning with one. Both have to survive the transfer.
    const std::string png = "\x89PNG\r\n\x1a\n.\r\n.line";
    // Each line reads id=name, and id 0 means a file to be read from disk.
    const std::string lines = "0=" + File("عرض السعر.pdf", pdf) + "\r\n0=" + File("<a1>.png", png);
    // This one goes out through the default account and the next names the same account by id, so
    // both land in one queue.
    const Int64 first = agent->SendEmail("client@example.com", sStandInSubject, sStandInBody, lines);
    const Int64 second = agent->SendEmail(riyadh, "other@example.com", "Second", "<p>.</p>", "", 0, 0, 0);
    const Int64 draft = agent->DraftEmail("client@example.com", "مسودة", "b", "");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(draft, 0);
    // The plus sign shows where the file name was split: the extension keeps its dot.
    const std::string attachments =
        Scalar(*Admin, "select string_agg(\"AttName\" || '+' || \"AttExtension\", ',' order by \"AttID\") from "
                       "\"Attachments\" where \"AttRefID\" = " +
                           std::to_string(first));
    EXPECT_EQ(attachments, "عرض السعر+.pdf,<a1>+.png");

    // A connection of its own sees only what the session has committed, as a separate agent would.
    std::unique_ptr<TprmPGConnection> agentConnection = Firm.Connect();
    const agntest::TEmailStandInPass pass = agntest::SendQueuedEmails(*agentConnection);
    EXPECT_EQ(pass.Sent, (std::vector<Int64>{first, second})) << "in id order, the draft stays";
    const std::vector<TStandInMessage> messages = StandInMessages(Peer->Recorded());
    ASSERT_EQ(messages.size(), 2u) << Peer->Recorded();
    const TStandInMessage& message = messages[0];
    EXPECT_TRUE(message.TLS);
    // The search is on the raw text of the record, so it relies on the peer writing these two
    // members side by side with this spacing.
    EXPECT_NE(Peer->Recorded().find(R"("login": "riyadh@example.org", "tls": true)"), std::string::npos)
        << "the account's deciphered password logged in over TLS: " << Peer->Recorded();
    EXPECT_EQ(message.EnvelopeFrom, "riyadh@example.org");
    EXPECT_EQ(message.EnvelopeTo, "client@example.com");
    EXPECT_EQ(message.Type, "multipart/mixed");
    EXPECT_EQ(message.From, "مكتب الرياض <riyadh@example.org>");
    EXPECT_EQ(message.To, "client@example.com");
    EXPECT_EQ(message.Subject, sStandInSubject);
    ASSERT_EQ(message.Parts.size(), 3u);
    EXPECT_EQ(message.Parts[0].Type, "text/html");
    EXPECT_EQ(message.Parts[0].Charset, "utf-8");
    EXPECT_EQ(message.Parts[0].Bytes, sStandInBody);
    EXPECT_EQ(message.Parts[1].Type, "application/pdf");
    EXPECT_EQ(message.Parts[1].Disposition, "attachment");
    EXPECT_EQ(message.Parts[1].FileName, "عرض السعر.pdf");
    EXPECT_EQ(message.Parts[1].Bytes, pdf);
    // The name in angle brackets makes the picture an inline part with that content id, while the
    // PDF above is an ordinary attachment.
    EXPECT_EQ(message.Parts[2].Type, "image/png");
    EXPECT_EQ(message.Parts[2].Disposition, "inline");
    EXPECT_EQ(message.Parts[2].CID, "<a1>");
    EXPECT_EQ(message.Parts[2].FileName, "<a1>.png");
    EXPECT_EQ(message.Parts[2].Bytes, png);
    EXPECT_EQ(messages[1].Subject, "Second");
    EXPECT_EQ(messages[1].Parts.size(), 1u);

    // A sent mark that is still null counts as false. Joining with || spells booleans out as true
    // and false.
    EXPECT_EQ(Scalar(*Admin, "select string_agg(\"EmlDocID\" || ':' || coalesce(\"EmlIsSent\", false), ',' order by "
                             "\"EmlDocID\") from \"Emails\""),
              std::to_string(first) + ":true," + std::to_string(second) + ":true," + std::to_string(draft) + ":false");
    // Sending also records state 4 for the account's user, in exactly one row.
    EXPECT_EQ(Scalar(*Admin, "select string_agg(\"ElstState\" || ':' || \"ElstValue\" || ':' || \"ElstUser\", ',') "
                             "from \"EmlStates\" where \"ElstEmail\" = " +
                                 std::to_string(first)),
              "4:true:" + AdminID);
    bool logged = false;
    // No log line may carry the password, and the count of 2 shows that both messages were handled
    // under one account entry.
    for (const std::string& line : pass.Log) {
        EXPECT_EQ(line.find(sStandInPassword), std::string::npos) << line;
        logged = logged || line == "مكتب الرياض<riyadh@example.org> Send 2 messages";
    }
    EXPECT_TRUE(logged);

    const agntest::TEmailStandInPass again = agntest::SendQueuedEmails(*agentConnection);
    EXPECT_TRUE(again.Sent.empty());
    EXPECT_EQ(StandInMessages(Peer->Recorded()).size(), 2u) << "a second pass sends nothing";
    // A sent e-mail shows in the sender's list as sent.
    TEmailMessages list;
    list.Reload();
    ASSERT_NE(list.Find(first), nullptr);
    // Folder 2 is sent mail and 4 is drafts.
    EXPECT_EQ(list.Find(first)->MsgFilter(), 2);
    EXPECT_EQ(list.Find(draft)->MsgFilter(), 4);
}

TEST_F(TagnEmailStandInTest, AnAccountTheServerRefusesKeepsItsQueueAndTheNextAccountStillSends) {
    // Neither this address nor this password matches the peer's log-in.
    const Integer refused = AddAccount("حساب قديم", "old@example.org", "wrong password", 1);
    const Integer riyadh = AddAccount("مكتب الرياض", "riyadh@example.org", sStandInPassword, 0);
    TagnAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const Int64 stuck = agent->SendEmail(refused, "a@example.com", "s", "b", "", 0, 0, 0);
    const Int64 gone = agent->SendEmail(riyadh, "b@example.com", "s", "b", "", 0, 0, 0);
    std::unique_ptr<TprmPGConnection> agentConnection = Firm.Connect();
    const agntest::TEmailStandInPass pass = agntest::SendQueuedEmails(*agentConnection);
    // The refusal must not end the pass: the other account's e-mail still goes, and the refused
    // one is not reported as sent.
    EXPECT_EQ(pass.Sent, std::vector<Int64>{gone});
    EXPECT_EQ(Scalar(*Admin, "select coalesce(\"EmlIsSent\", false)::text from \"Emails\" where \"EmlDocID\" = " +
                                 std::to_string(stuck)),
              "false");
    bool failed = false;
    // The log has to name the refused account by its address without giving away the password that
    // was tried.
    for (const std::string& line : pass.Log) {
        EXPECT_EQ(line.find("wrong password"), std::string::npos) << line;
        failed = failed || line.find("old@example.org") != std::string::npos;
    }
    EXPECT_TRUE(failed) << "the refusal is logged";
}

} // namespace
