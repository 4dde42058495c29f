// The mail agent's pass on a firm database of the test PostgreSQL, against
// dovecot (POP3 with STLS) and python3-aiosmtpd (SMTP with STARTTLS) on
// loopback under a certificate of the test's own, and a recording SMS sender
// kind: what it receives, sends and marks, and what it logs. The programs
// mailrunner and mailstarter run as children of the test.
#include "programs/mailagent/MailAgent.h"

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnCommons.h"

#include "core/session/tests/vqeFileServerPeer.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeHosters.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvDON.h"
#include "base/net/kvBase64.h"
#include "base/net/tests/kvNetTesting.h"
#include "base/net/tests/kvPop3Testing.h"
#include "base/net/tests/kvSmtpTesting.h"

#include "platform/os/osProcess.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

const std::string MaSmtpPeerScript = kvtest::SourcePath("../../base/net/tests/smtp_peer.py");
// Holds blanks, Arabic letters and Arabic-Indic digits, so a log-in with it carries non-ASCII
// bytes through both the POP3 and the SMTP client. The tests also search the log lines and the
// programs' output for this same text to show that it was not written there.
constexpr const char* sMaPassword = "كلمة سر البريد ٢٠٢٧";
// The expected log lines and the test messages spell this address out as a literal, so a change
// here has to be made in those texts as well.
constexpr const char* sMaAddress = "riyadh@example.org";

// A sender kind that records what it is given; the number "0500000000" fails.
class TmaRecordingSMSSender : public TprmCustomSMSSender {
public:
    // The SMS test names this kind in the profile as "maRecordingSMSSender", which is this text
    // without its leading T; the two have to change together.
    std::string ClassName() const override { return "TmaRecordingSMSSender"; }
    // One list for the whole process, shared by all instances and living on from test to test, so
    // a test that reads it clears it first. It sees what Pass() sends in this process, but nothing
    // that a child mailrunner sends.
    static std::vector<std::string>& Sent() {
        static std::vector<std::string> sent;
        return sent;
    }

protected:
    // Reports the outcome through vResult and records accepted messages alone, as "number:text". A
    // refused number therefore leaves no entry, and the test can tell the messages tried, which
    // the log counts, from those that went out.
    void DoSendSMS(const std::string& vNumber, const std::string& vText, bool& vResult) override {
        vResult = vNumber != "0500000000";
        if (vResult) Sent().push_back(vNumber + ":" + vText);
    }
};

// Registers the kind once: a second call finds the one already there and adds no duplicate. The
// result comes from a second lookup, so a caller gets the registered sender, or null if the
// registration did not take.
TmaRecordingSMSSender* RecordingSender() {
    TprmSMSSenders* senders = prmEngines::SMSSenders();
    if (senders->Find<TmaRecordingSMSSender>() == nullptr) senders->Add(rtl::New<TmaRecordingSMSSender>());
    return senders->Find<TmaRecordingSMSSender>();
}

// One message the SMTP peer parsed.
struct TmaPart {
    // Bytes is the part's content already decoded from the record's base64, so a test compares it
    // with raw bytes; the other fields are the text that the peer recorded.
    std::string Type, Charset, Disposition, FileName, CID, Bytes;
};
struct TmaMessage {
    // EnvelopeTo comes from the SMTP envelope, while the other three are read from the parsed
    // message itself, so a test can tell where a message was sent from what its headers say.
    std::string EnvelopeTo, Type, From, Subject;
    bool TLS = false;
    std::vector<TmaPart> Parts;
};

// Reads one named member of a JSON node as text. MaMessages passes an empty name where the node is
// itself the value wanted, as for an element of the recipients' list.
std::string MaText(const TDON_Value* vNode, std::string_view vName) {
    return kvFields::ReadAsString(TDON_Value::Values(vNode, vName));
}

// Turns the SMTP peer's record, one JSON event a line, into messages in the order in which they
// arrived. Lines of other events, such as "auth" and "quit", are passed over; the tests count
// those in the raw text.
std::vector<TmaMessage> MaMessages(const std::string& vRecorded) {
    std::vector<TmaMessage> messages;
    std::istringstream lines(vRecorded);
    for (std::string line; std::getline(lines, line);) {
        std::unique_ptr<TDON_Value> event = kvDON::JsonParseValueString(line, {});
        if (MaText(event.get(), "event") != "message") continue;
        TmaMessage message;
        // Keeps the first envelope recipient alone, which is enough here because the tests send
        // each e-mail to one address.
        message.EnvelopeTo = MaText(TDON_Value::Values(event.get(), "to")->ByIndex(0), "");
        message.TLS = kvFields::ReadAsBoolean(TDON_Value::Values(event.get(), "tls"));
        const TDON_Value* parsed = TDON_Value::Values(event.get(), "parsed");
        message.Type = MaText(parsed, "type");
        message.From = MaText(parsed, "from");
        message.Subject = MaText(parsed, "subject");
        const TDON_Value* parts = TDON_Value::Values(parsed, "parts");
        // There is no count to go by: the walk ends at the first index that gives null, and a
        // message recorded without a list of parts ends with none.
        for (Integer i = 0; parts != nullptr && parts->ByIndex(i) != nullptr; ++i) {
            const TDON_Value* part = parts->ByIndex(i);
            message.Parts.push_back({MaText(part, "type"), MaText(part, "charset"), MaText(part, "disposition"),
                                     MaText(part, "filename"), MaText(part, "cid"),
                                     kvBase64::Base64Decode(MaText(part, "bytes"))});
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// Compares whole lines, which works because Pass() has already cut the "<db>: " prefix that
// differs from one test database to the next.
bool Holds(const std::vector<std::string>& vLines, const std::string& vLine) {
    for (const std::string& line : vLines)
        if (line == vLine) return true;
    return false;
}

// For lines whose rest varies, such as an id or a server's error text. Used with EXPECT_FALSE it
// is the stronger check: the text "Sending " must then be missing from the whole log, whatever
// account or number might follow it.
bool HoldsPart(const std::vector<std::string>& vLines, const std::string& vPart) {
    for (const std::string& line : vLines)
        if (line.find(vPart) != std::string::npos) return true;
    return false;
}

// A received message with two attachments, an HTML and a text body.
std::string MaMessageWithAttachments(const std::string& vPdf, const std::string& vPng) {
    // An outer multipart "o" holds an inner alternative "i" (text and HTML), a PDF and a PNG. The
    // agent has to choose the HTML as the body and count two attachments. The PDF gives its name
    // as a percent-encoded filename*, the PNG as the plain name of its Content-Type together with
    // a Content-ID, so both ways of naming a file are read in one message.
    return "From: =?UTF-8?B?2LnZhdmK2YQ=?= <client@example.com>\r\nTo: riyadh@example.org\r\nCc: a@example.com, "
           "b@example.com\r\nSubject: =?UTF-8?B?2LnYsdi2INiz2LnYsQ==?=\r\nDate: Fri, 01 Jan 2027 09:30:00 +0300\r\n"
           "Message-ID: <m1@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"o\"\r\n\r\n"
           "--o\r\nContent-Type: multipart/alternative; boundary=\"i\"\r\n\r\n--i\r\nContent-Type: text/plain; "
           "charset=utf-8\r\n\r\nنص\r\n--i\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>نص</p>\r\n--i--\r\n"
           "--o\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
           "filename*=UTF-8''%D8%B9%D8%B1%D8%B6.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           kvBase64::Base64Encode(vPdf) +
           "\r\n--o\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-ID: <logo@example.com>\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           kvBase64::Base64Encode(vPng) + "\r\n--o--\r\n";
}

class TMailAgentTest : public ::testing::Test {
protected:
    // The order matters: the certificate has to exist before the two peers that are started with
    // it, and the firm with its administrator before anything that asks for AdminID. Where
    // PostgreSQL or dovecot is missing, the test is skipped and not failed.
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!kvtest::HasDovecot()) GTEST_SKIP() << "dovecot-pop3d is not installed (scripts/deps installs it)";
        // OpenSSL reads its trusted certificates from the file that this variable names. It is
        // cleared before the certificate is made and again in TearDown, so that neither the
        // caller's environment nor an earlier test decides which certificates are trusted.
        unsetenv("SSL_CERT_FILE");
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // Kept as text, because it is joined into SQL statements and into the expected rows of
        // EmlStates.
        AdminID = Scalar(*Admin, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" +
                                     std::string(vqetest::sAdminName) + "'");
        Tls = kvtest::SmtpCertificate(Dir.Path(), true);
        // A copy, because Tls goes unchanged to the POP3 peer below while the SMTP peer needs its
        // own switches after the same certificate options.
        std::vector<std::string> options = Tls;
        options.insert(options.end(), {"--auth", "--parse", "--login", sMaAddress, "--password", sMaPassword});
        Smtp = std::make_unique<kvtest::SmtpPeer>(MaSmtpPeerScript, Dir.Path() / "record.jsonl", options);
        // An empty port means that the peer did not come up. The fatal check leaves SetUp at once
        // and gtest then runs TearDown without the test body; Pop3 is still null there, which
        // reset() accepts.
        ASSERT_FALSE(Smtp->Port.empty());
        Pop3 = std::make_unique<kvtest::Pop3Peer>(Dir.Path(), sMaAddress, sMaPassword, Tls,
                                                  std::vector<std::pair<std::string, std::string>>{
                                                      {"old@example.org", "old mailbox"}});
    }
    // Runs before the members are destroyed, so the sessions that LogIn() opened are dropped while
    // their database still exists, and the peers stop while their files in Dir are still there.
    void TearDown() override {
        prmEngines::Core()->Sessions()->Clear();
        Smtp.reset();
        Pop3.reset();
        unsetenv("SSL_CERT_FILE");
    }
    // An account on both peers, the administrator's; its id.
    Integer AddAccount(const std::string& vName, const std::string& vEmail, const std::string& vPassword,
                       Integer vNumber, const std::string& vPopServer = "127.0.0.1", const std::string& vPopPort = "") {
        // Email and Account get the same address, and one password serves both POP3 and SMTP. A
        // test that wants the two log-ins to differ, as the one with the refused SMTP log-in does,
        // changes the stored item afterwards.
        TEmailAccountItem item;
        item.Name = vName;
        item.Email = vEmail;
        item.Account = vEmail;
        item.POPServer = vPopServer;
        // An empty vPopPort stands for the dovecot peer; the tests with a POP3 server of their own
        // pass its port instead.
        item.POPPort = vPopPort.empty() ? Pop3->Port : vPopPort;
        item.POPPassword = vPassword;
        item.SMTPServer = "127.0.0.1";
        item.SMTPPort = Smtp->Port;
        item.SMTPPassword = vPassword;
        item.Active = true;
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        item.Save(*transaction);
        // Links the account to the administrator, the user as whom the agent logs in. The row
        // carries item.ID, so it has to follow Save(). Tests with two accounts give them different
        // numbers, 0 and 1.
        Exec(*Admin, "insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" + AdminID +
                         ", " + std::to_string(item.ID) + ", " + std::to_string(vNumber) + ")");
        return item.ID;
    }
    // Opens a session of the firm in the test's own process, as a client program would, and
    // returns its mail agent for queueing e-mails. It is separate from the connection that
    // TMailAgent makes for itself, so what a test queues here reaches the agent through the
    // database.
    TagnAgent* LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // Session is a borrowed pointer into the process-wide list of sessions. It holds until
        // TearDown clears that list, so a test must not delete it.
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        return agnAgent();
    }
    // Goes through Init(), so the pass starts from the same argument texts as the programs do. No
    // password is given; libpq then looks for one in its environment or its passfile.
    TDBInfo Info() const {
        TDBInfo info;
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(info.Init({"dbname=" + Firm.Name, "host=" + Firm.Db.Host(),
                               "port=" + std::to_string(Firm.Db.Port()), "user=" + Firm.Db.User()}));
        return info;
    }
    // One pass in this process (the agent set up by vSetup first); the lines it logged.
    std::vector<std::string> Pass(bool vRaises = false, const std::function<void(TMailAgent&)>& vSetup = {}) {
        // Runs the agent inside the test, so a test can set its limits, collect its lines and use
        // a sender kind registered in this process. Run() starts the real programs instead. The
        // agent is made anew for each pass, so nothing but the database and the servers carries
        // over from one pass to the next.
        std::vector<std::string> lines;
        TMailAgent agent(Info());
        // Called before OnLog is set below, so a test's setup can change the limits but cannot
        // take the log lines away from this function.
        if (vSetup) vSetup(agent);
        // The database's name differs from test to test, so its prefix is cut: "<db>: start job"
        // becomes "start job". A line without the prefix is kept as it is. The handler refers to
        // the local list, which outlives the agent because it was declared first.
        agent.OnLog = [&lines, this](const std::string& vLine) {
            const std::string prefix = Firm.Name + ": ";
            lines.push_back(vLine.starts_with(prefix) ? vLine.substr(prefix.size()) : vLine);
        };
        // With vRaises the exception is expected and caught here, so the lines logged before it
        // are still returned. Without it an exception leaves this function and gtest fails the
        // test.
        if (vRaises)
            EXPECT_ANY_THROW(agent.Execute());
        else
            agent.Execute();
        return lines;
    }
    // Gives one value as text. That is why the tests fold several rows into one with string_agg
    // and a fixed order, and compare counts and booleans as "3" or "true".
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // Written in binary, so line ends and other control bytes stay as given. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when its path is
    // returned. The file's name matters to the caller: "<logo>.png" arrives at the peer with the
    // content id "<logo>".
    std::string File(const std::string& vName, const std::string& vContent) {
        const std::filesystem::path path = Dir.Path() / vName;
        std::ofstream(path, std::ios::binary) << vContent;
        return path.string();
    }
    // Runs a program of this folder with the arguments; its standard output.
    std::string Run(const std::string& vProgram, const std::vector<std::string>& vArgs) {
        osProcess::TCommand command;
        // The programs are looked for beside the test's own executable, so they have to be built
        // into the same folder.
        command.Args = {pmu::ExePath() + vProgram};
        command.Args.insert(command.Args.end(), vArgs.begin(), vArgs.end());
        // Sends the child's data, its log files among them, into the test's temporary folder. The
        // test of the programs reads them there.
        command.Environment = {{"XDG_DATA_HOME", (Dir.Path() / "data").string()}};
        command.StdErr = osProcess::TOutput::Discard;
        const osProcess::TResult result = osProcess::Run(command);
        // Both programs also return 0 after failures that they log, such as missing parameters, so
        // this check notices a program that did not start or did not end well. What it achieved
        // has to be read from the output returned.
        EXPECT_TRUE(result.Succeeded()) << vProgram << ": " << result.StartErrorText;
        return result.StdOut;
    }
    // The same values as Info(), as the command line of a program. The order counts: a test
    // replaces element 1 to give a wrong host.
    std::vector<std::string> Args() const {
        return {"dbname=" + Firm.Name, "host=" + Firm.Db.Host(), "port=" + std::to_string(Firm.Db.Port()),
                "user=" + Firm.Db.User()};
    }

    // Members are destroyed in reverse order, so the database outlives the connection below it,
    // and the temporary folder outlives the peers that keep their files in it.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::string AdminID;
    TvqeSession* Session = nullptr;
    kvtest::TempDir Dir;
    std::vector<std::string> Tls;
    std::unique_ptr<kvtest::SmtpPeer> Smtp;
    std::unique_ptr<kvtest::Pop3Peer> Pop3;
};

// --- receiving -------------------------------------------------------------------------------

TEST_F(TMailAgentTest, OnlyTheNewMessagesAreStoredEachWithItsBodyAndAttachments) {
    // Runs four messages' worth of steps over one mailbox: two are delivered and stored, one row
    // is changed to the older form of its id, a third arrives, and a last pass finds nothing. The
    // queries after that look at the combined result of the three passes.
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    // The client makes the e-mail document kind when its e-mails are first used.
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    // The length is given because the text has a zero byte, at which a plain C string would end:
    // nine bytes up to the line feed, then 00, 01 and FF, make 12. Arabic text follows, so the
    // content is neither pure text nor pure ASCII.
    const std::string pdf = std::string("%PDF-1.4\n\0\x01\xff", 12) + "عرض";
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\r\n.", 12);
    // No MIME headers at all: the body has to be taken as plain text in UTF-8.
    Pop3->Deliver("1.eml", "From: a@example.com\r\nSubject: plain\r\n\r\nنص فقط\r\n");
    Pop3->Deliver("2.eml", MaMessageWithAttachments(pdf, png));
    std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "process: riyadh@example.org"));
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 2 new messages")) << ::testing::PrintToString(log);
    for (const std::string& line : log)
        EXPECT_EQ(line.find(sMaPassword), std::string::npos) << line;

    // Stored by an earlier version, the first one's unique id holds its number.
    Exec(*Admin, "update \"Emails\" set \"EmlMsgUID\" = '1 ' || \"EmlMsgUID\" where \"EmlSubject\" = 'plain'");
    // The row of the first message now reads "1 <id>". The next pass must still recognise it, so
    // it reports 1 new message, this one, and not 2. Its body is in windows-1256, where the bytes
    // C7 E1 are the two letters that the expected row below shows in UTF-8.
    Pop3->Deliver("3.eml", "Subject: third\r\nContent-Type: text/html; charset=windows-1256\r\n\r\n<b>\xC7\xE1</b>\r\n");
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has no new messages"));

    // The fields are subject, body, attachment count, direction (1 for received) and account. The
    // HTML body of the second message has no line end because the one before a boundary belongs to
    // the boundary, while the other two bodies keep theirs. The count of 2 leaves out the copy of
    // the message itself, though that too is a row of Attachments.
    EXPECT_EQ(Sql("select string_agg(\"EmlSubject\" || '|' || \"EmlBody\" || '|' || \"EmlAttCount\" || '|' || "
                  "\"EmlDirection\" || '|' || \"EmlAccount\", ' # ' order by \"EmlDocID\") from \"Emails\""),
              "plain|نص فقط\r\n|0|1|" + std::to_string(riyadh) + " # عرض سعر|<p>نص</p>|2|1|" +
                  std::to_string(riyadh) + " # third|<b>ال</b>\r\n|0|1|" + std::to_string(riyadh));
    const std::string with = Sql("select \"EmlDocID\" from \"Emails\" where \"EmlAttCount\" = 2");
    // The encoded words have to come out as readable text, and the document's name is the subject.
    // Of the date the day alone is compared, which is the same for 09:30 +0300 as for 06:30 UTC.
    EXPECT_EQ(Sql("select \"EmlAddress\" || '|' || \"EmlCCList\" || '|' || \"EmlMsgID\" || '|' || "
                  "to_char(\"EmlDate\", 'YYYY-MM-DD') || '|' || \"DocName\" from \"viewEmails\" where \"DocID\" = " +
                  with),
              "عميل <client@example.com>|a@example.com, b@example.com|<m1@example.com>|2027-01-01|عرض سعر");
    // The first row is the whole message, named "email" with the extension ".msg" and no caption.
    // An attachment's name is its file name without the extension, as with the PDF; one with a
    // content id, like the PNG, is named by that id and keeps its file name as the caption, so
    // that the HTML can refer to it.
    EXPECT_EQ(Sql("select string_agg(\"AttGuid\" || '|' || \"AttName\" || '|' || coalesce(\"AttCaption\", '') || '|' || "
                  "\"AttExtension\" || '|' || \"AttSize\", ' # ' order by \"AttID\") from \"Attachments\" where "
                  "\"AttRefID\" = " +
                  with),
              "Documents|email||.msg|" + Sql("select length(lo_get(\"AttOID\"::oid)) from \"Attachments\" where "
                                             "\"AttName\" = 'email' and \"AttRefID\" = " +
                                             with) +
                  " # Documents|عرض|عرض|.pdf|" + std::to_string(pdf.size()) +
                  " # Documents|<logo@example.com>|logo|.png|" + std::to_string(png.size()));
    const std::string kind =
        Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Archives' and \"MunSubGuid\" = 'Emails'");
    // One copy of each of the three messages plus the two attachments of the second make five, all
    // under the e-mail document kind.
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttRefMuniment\" = " + kind), "5");
    // Compared as base64 so that zero and high bytes survive the text result. PostgreSQL breaks
    // its base64 after 76 characters; these 18 bytes give 24, so both sides are a single line.
    EXPECT_EQ(Sql("select encode(lo_get(\"AttOID\"::oid), 'base64') from \"Attachments\" where \"AttExtension\" = "
                  "'.pdf'"),
              kvBase64::Base64Encode(pdf));
    EXPECT_EQ(Sql("select encode(lo_get(\"AttOID\"::oid), 'base64') from \"Attachments\" where \"AttExtension\" = "
                  "'.png'"),
              kvBase64::Base64Encode(png));
    EXPECT_EQ(Sql("select (position('Content-ID: <logo@example.com>' in convert_from(lo_get(\"AttOID\"::oid), "
                  "'UTF8')) > 0)::text from \"Attachments\" where \"AttName\" = 'email' and \"AttRefID\" = " +
                  with),
              "true")
        << "the message itself as it came";
}

TEST_F(TMailAgentTest, AMessageKnownOnlyToAnotherAccountIsStoredForThisOne) {
    // Both accounts log in to mailboxes that list the same message under the same unique id.
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    // Its number is 1 and its mailbox lists what the first one lists, so one delivery below is a
    // new message for two accounts.
    const Integer old = AddAccount("حساب قديم", "old@example.org", "old mailbox", 1);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    Pop3->Deliver("1.eml", "From: a@example.com\r\nSubject: one\r\n\r\nb\r\n");
    const std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Holds(log, "حساب قديم<old@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    // Both accounts have a row. The smaller id is put first on both sides, so the check does not
    // depend on which account got the lower one.
    EXPECT_EQ(Sql("select string_agg(\"EmlAccount\"::text, ',' order by \"EmlAccount\") from \"Emails\""),
              std::to_string(std::min(riyadh, old)) + "," + std::to_string(std::max(riyadh, old)));
    // The two rows carry one and the same id. A search for known ids that left the account out
    // would have taken the message as stored after the first account and given the second one
    // nothing.
    EXPECT_EQ(Sql("select count(distinct \"EmlMsgUID\") from \"Emails\""), "1");
    EXPECT_TRUE(Holds(Pass(), "حساب قديم<old@example.org> has no new messages"));
}

TEST_F(TMailAgentTest, AnAttachmentTheDatabaseRefusesStoresNothingOfThatMessage) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    // The PDF is refused by a trigger, at a point where the message's own row may already have
    // been written. The transaction of the message has to take back whatever came before the
    // refusal.
    Exec(*Admin, "create function refuse_pdf() returns trigger as $$ begin if new.\"AttExtension\" = '.pdf' then "
                 "raise exception 'no pdf here'; end if; return new; end $$ language plpgsql");
    Exec(*Admin, "create trigger refuse_pdf before insert on \"Attachments\" for each row execute function "
                 "refuse_pdf()");
    Pop3->Deliver("1.eml", MaMessageWithAttachments("%PDF", "PNG"));
    const std::vector<std::string> log = Pass();
    EXPECT_TRUE(HoldsPart(log, "riyadh@example.org: ")) << ::testing::PrintToString(log);
    EXPECT_TRUE(HoldsPart(log, "no pdf here")) << ::testing::PrintToString(log);
    EXPECT_EQ(Sql("select count(*) from \"Emails\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");
    // This catalogue has one row for each large object. Their creation belongs to the transaction
    // too, so the rollback must leave none, not even one that no row of Attachments refers to.
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata"), "0") << "no large object left behind";
}

// The bytes i % 256 for i from 0, vSize of them; MaPatternSql gives the same on the server.
std::string MaPattern(size_t vSize) {
    // The size is free and the content follows from it alone, so a test need not keep the bytes:
    // for a size of 300 it gives 0 to 255 and then 0 to 43.
    std::string bytes(vSize, '\0');
    for (size_t i = 0; i < vSize; ++i)
        bytes[i] = static_cast<char>(i % 256);
    return bytes;
}
// vSize is an SQL expression, which may be a column, and has to be of an integer type so that the
// division drops the remainder. The 256 bytes are repeated once more than they fit and then cut:
// for 2049 that is 2049 / 256 + 1 = 9 times, 2304 bytes, cut to 2049. For 0 it is one repetition
// cut to nothing.
std::string MaPatternSql(const std::string& vSize) {
    std::string hex;
    // Two digits for each byte, or the values under 16 would lose their leading zero and shift all
    // that follows.
    for (int i = 0; i < 256; ++i)
        hex += rtl::IntToHex(i, 2);
    return "substring(decode(repeat('" + hex + "', " + vSize + " / 256 + 1), 'hex') from 1 for " + vSize + ")";
}

// A message of one text part and the attachment parts given (file name, content id, size).
struct TmaAttachment {
    // An empty ContentID leaves the header out, and the part is then stored under its file name.
    // Size is the number of MaPattern bytes that the part carries.
    std::string FileName, ContentID;
    size_t Size = 0;
};
// Builds the message with the subject as an encoded word and a short Arabic text part before the
// attachments. The result is deterministic, so a test can also compare the size of the stored
// message with it.
std::string MaManyParts(const std::string& vSubject, const std::vector<TmaAttachment>& vParts) {
    std::string text = "From: =?UTF-8?B?" + kvBase64::Base64Encode("شركة النخيل") +
                       "?= <palm@example.com>\r\nTo: riyadh@example.org\r\nSubject: =?UTF-8?B?" +
                       kvBase64::Base64Encode(vSubject) +
                       "?=\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"p\"\r\n\r\n--p\r\n"
                       "Content-Type: text/plain; charset=utf-8\r\n\r\nمرفقات كثيرة\r\n";
    for (const TmaAttachment& part : vParts) {
        text += "--p\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename*=UTF-8''";
        // Percent-encodes each byte of the name, plain letters too, so that blanks, Arabic letters
        // and even a zero byte reach the agent without breaking the header. The cast keeps bytes
        // above 127 from becoming negative numbers.
        for (const char c : part.FileName)
            text += "%" + rtl::IntToHex(static_cast<unsigned char>(c), 2);
        text += "\r\n";
        if (!part.ContentID.empty()) text += "Content-ID: " + part.ContentID + "\r\n";
        text += "Content-Transfer-Encoding: base64\r\n\r\n";
        const std::string encoded = kvBase64::Base64Encode(MaPattern(part.Size));
        // Lines of 76 characters, the longest that MIME allows for base64. For a part of size 0
        // there is no text to cut, so the loop adds no line and the part's content is empty.
        for (size_t at = 0; at < encoded.size(); at += 76)
            text += encoded.substr(at, 76) + "\r\n";
    }
    return text + "--p--\r\n";
}

TEST_F(TMailAgentTest, TheAttachmentsOfAMessageOfManyPartsAreStoredInTheirOrderByteForByte) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    std::string longName;
    // The cut after 250 characters falls in the 28th repetition: 27 times 9 are 243, and 7 more
    // end inside its second word. The stored name thus ends in a letter and not in a blank that
    // might be trimmed.
    for (int i = 0; i < 30; ++i)
        longName += "ملف طويل "; // 9 characters each: 270 in all
    // Empty, around the large objects' 2048-byte pieces, an inline part, a
    // name past the columns' 250 characters, and a part larger than the
    // messages read ahead of their storing may hold together (4 MiB).
    const std::vector<TmaAttachment> parts{{"تقرير الربع الأول.pdf", "", 0},
                                           {"a.bin", "", 1},
                                           {"عقد.docx", "", 2047},
                                           {"b.bin", "", 2048},
                                           {"c.bin", "", 2049},
                                           {"شعار.png", "<logo@example.com>", 4096},
                                           {longName + ".txt", "", 300},
                                           {std::string("nul\0after.csv", 13), "", 5},
                                           {"كبير.bin", "", (4u << 20) + 1}};
    Pop3->Deliver("1.eml",
                  "From: a@example.com\r\nSubject: =?UTF-8?B?" + kvBase64::Base64Encode("قبل") + "?=\r\n\r\nأولاً\r\n");
    const std::string many = MaManyParts("عرض سعر بمرفقات كثيرة", parts);
    Pop3->Deliver("2.eml", many);
    Pop3->Deliver("3.eml", MaManyParts("بعد", {{"d.bin", "", 10}}));
    const std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 3 new messages")) << ::testing::PrintToString(log);

    // The order by document id is the order of storing. The large message in the middle must
    // neither overtake the first nor fall behind the third, whatever is read ahead while it is
    // being stored.
    EXPECT_EQ(Sql("select string_agg(\"EmlSubject\" || '|' || \"EmlAttCount\", ' # ' order by \"EmlDocID\") from "
                  "\"Emails\""),
              "قبل|0 # عرض سعر بمرفقات كثيرة|9 # بعد|1");
    const std::string id = Sql("select \"EmlDocID\" from \"Emails\" where \"EmlAttCount\" = 9");
    // The long stem cut to the columns' 250 characters (all of them two-byte in UTF-8 or a blank).
    const std::string cut = rtl::Utf16ToUtf8(rtl::Utf8ToUtf16(longName).substr(0, 250));
    // The row of the message itself comes first, with the exact number of bytes that were
    // delivered.
    std::string expected = "email||.msg|" + std::to_string(many.size());
    for (const TmaAttachment& part : parts) {
        // A zero character ends a name, as a text parameter ends there.
        const std::string file =
            part.FileName == longName + ".txt"
                ? cut
                : part.FileName.substr(0, std::min(part.FileName.rfind('.'), part.FileName.find('\0')));
        const std::string name = part.ContentID.empty() ? file : part.ContentID;
        expected += " # " + name + "|" + file + "|" + part.FileName.substr(part.FileName.rfind('.')) + "|" +
                    std::to_string(part.Size);
    }
    EXPECT_EQ(Sql("select string_agg(\"AttName\" || '|' || coalesce(\"AttCaption\", '') || '|' || \"AttExtension\" || "
                  "'|' || \"AttSize\", ' # ' order by \"AttID\") from \"Attachments\" where \"AttRefID\" = " +
                  id),
              expected);
    // Each object holds its row's bytes, the message itself as it came.
    EXPECT_EQ(Sql("select bool_and(length(lo_get(\"AttOID\"::oid)) = \"AttSize\" and (\"AttName\" = 'email' or "
                  "md5(lo_get(\"AttOID\"::oid)) = md5(" +
                  MaPatternSql("\"AttSize\"::int") + ")))::text from \"Attachments\""),
              "true");
    // As many objects as rows: no attachment shares an object, and none was left over by the
    // storing of the large message.
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata"), Sql("select count(*) from \"Attachments\""));
    EXPECT_TRUE(Holds(Pass(), "مكتب الرياض<riyadh@example.org> has no new messages"));
}

TEST_F(TMailAgentTest, AMessageSetAsideLeavesNoFileOnTheFileServerAndAStoredOneKeepsItsFiles) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    // The folder has to exist before the peer that is given it starts.
    std::filesystem::create_directories(Dir.Path() / "toolhost");
    vqetest::TFileServerPeer server(Dir.Path() / "toolhost");
    {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        // From here on the attachments' bytes go to the file server and AttOID holds a key of that
        // server in place of a large object's number, which the last check of the test confirms by
        // finding no large object. The block ends the transaction before the first pass.
        vqeHosters::WriteSettings(*transaction, {"vqeFilesHoster", server.URL() + "/fs", server.Key, ""});
    }
    // The third attachment of the second message is refused after the
    // message and its first two attachments were stored.
    Exec(*Admin, "create function refuse_third() returns trigger as $$ begin if new.\"AttCaption\" = 'ثالث مرفوض' "
                 "then raise exception 'المرفق الثالث مرفوض'; end if; return new; end $$ language plpgsql");
    Exec(*Admin,
         "create trigger refuse_third before insert on \"Attachments\" for each row execute function refuse_third()");
    const std::vector<TmaAttachment> stored{{"تقرير الربع.pdf", "", 3000}, {"فارغ.bin", "", 0}, {"صورة.png", "", 2049}};
    Pop3->Deliver("1.eml", MaManyParts("مقبولة", stored));
    Pop3->Deliver("2.eml",
                  MaManyParts("مرفوضة", {{"أول.pdf", "", 100}, {"ثان فارغ.bin", "", 0}, {"ثالث مرفوض.txt", "", 50}}));
    // The keys that the database refers to, sorted here and not by the query alone: the server's
    // collation may order them otherwise than the byte order of std::sort.
    const auto keys = [this] {
        std::vector<std::string> names;
        std::istringstream listed(Sql("select string_agg(\"AttOID\", ' ' order by \"AttOID\") from \"Attachments\""));
        for (std::string name; listed >> name;)
            names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    };
    // The refused message stays in the mailbox, so the second pass tries it again. Both passes
    // have to end in the same state.
    for (const int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        const std::vector<std::string> log = Pass();
        EXPECT_TRUE(HoldsPart(log, "المرفق الثالث مرفوض")) << ::testing::PrintToString(log);
        EXPECT_EQ(Sql("select string_agg(\"EmlSubject\", ',') from \"Emails\""), "مقبولة");
        // The message itself and its three attachments, and nothing of the other.
        EXPECT_EQ(keys().size(), 4u);
        // A rollback in the database does not reach files on another server, so those of the
        // refused message have to be removed by other means. Comparing the two lists shows both
        // directions: no file without a row, and no row without its file.
        EXPECT_EQ(server.Listed(Firm.Name), keys());
    }
    for (const TmaAttachment& part : stored) {
        SCOPED_TRACE(part.FileName);
        const std::string key = Sql("select \"AttOID\" from \"Attachments\" where \"AttName\" || \"AttExtension\" = '" +
                                    part.FileName + "'");
        // EXPECT_TRUE on the comparison and not EXPECT_EQ, so that a failure does not print
        // thousands of raw bytes.
        EXPECT_TRUE(server.Read(Firm.Name, key) == MaPattern(part.Size));
    }
    EXPECT_EQ(Sql("select count(*) from pg_largeobject_metadata"), "0");
}

// The mailbox's file of a delivered message made unreadable for the server (or readable again).
void MaUnreadable(const std::filesystem::path& vMail, const std::string& vName, bool vUnreadable) {
    // Matched by the start of the name, so the file is still found when the mail server has added
    // something to the end of it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vMail))
        if (entry.path().filename().string().starts_with(vName))
            std::filesystem::permissions(entry.path(), vUnreadable ? std::filesystem::perms::none
                                                                   : std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::owner_write);
}

TEST_F(TMailAgentTest, AMessageRefusedMidPassByTheDatabaseOrTheServerIsSetAsideAndTheRestAreStored) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    const std::vector<std::string> subjects{"واحد", "اثنان", "ثلاثة", "أربعة"};
    // Each message becomes three rows of Attachments: itself and two parts. The first part's size,
    // 100 + i, tells which message it came from: "ثلاثة" has i = 2 and therefore 102.
    for (size_t i = 0; i < subjects.size(); ++i)
        Pop3->Deliver(std::to_string(i + 1) + ".eml",
                      MaManyParts(subjects[i], {{"ملحق " + subjects[i] + ".pdf", "", 100 + i}, {"x.bin", "", 3000}}));
    // Subjects in the order of storing, then the numbers of attachment rows and of large objects.
    // The two numbers must agree, so three stored messages read "9 9".
    const auto stored = [this] {
        return Sql("select string_agg(\"EmlSubject\", ',' order by \"EmlDocID\") from \"Emails\"") + " " +
               Sql("select count(*) from \"Attachments\"") + " " + Sql("select count(*) from pg_largeobject_metadata");
    };
    // The database refuses the second message (some of the messages after
    // it already retrieved): it is set aside, no object of its is left, the
    // rest are stored.
    Exec(*Admin, "create function refuse_two() returns trigger as $$ begin if new.\"EmlSubject\" = 'اثنان' then "
                 "raise exception 'not now'; end if; return new; end $$ language plpgsql");
    Exec(*Admin, "create trigger refuse_two before insert on \"Emails\" for each row execute function refuse_two()");
    std::vector<std::string> log = Pass();
    EXPECT_TRUE(HoldsPart(log, "not now")) << ::testing::PrintToString(log);
    // The count is of the messages found new, the refused one included: 4 here, although 3 are
    // stored.
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 4 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "واحد,ثلاثة,أربعة 9 9");
    Exec(*Admin, "drop trigger refuse_two on \"Emails\"");

    // The server refuses to give the second: the one delivered after it is stored.
    const std::filesystem::path mail = Dir.Path() / "pop3" / "mail";
    // The second message is new again because it was never stored. It is still number 2 on the
    // server, since nothing was deleted there, so the refusal is logged as "RETR 2".
    MaUnreadable(mail, "2.eml", true);
    Pop3->Deliver("5.eml", MaManyParts("خمسة", {{"ملحق خمسة.pdf", "", 104}, {"x.bin", "", 3000}}));
    log = Pass();
    EXPECT_TRUE(HoldsPart(log, "RETR 2: -ERR")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 2 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "واحد,ثلاثة,أربعة,خمسة 12 12");

    MaUnreadable(mail, "2.eml", false);
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    // The late message comes last because documents are numbered as they are stored, not as they
    // lie in the mailbox. Five messages of three rows each give 15.
    EXPECT_EQ(stored(), "واحد,ثلاثة,أربعة,خمسة,اثنان 15 15");
    // Checks that no part was stored under a neighbouring message while messages were being read
    // ahead: each caption has to stand beside the size made for it, and the second message's 101
    // comes at the end.
    EXPECT_EQ(
        Sql("select string_agg(\"AttCaption\" || ':' || \"AttSize\", ',' order by \"AttID\") from \"Attachments\" "
            "where \"AttName\" <> 'email'"),
        "ملحق واحد:100,x:3000,ملحق ثلاثة:102,x:3000,ملحق أربعة:103,x:3000,ملحق خمسة:104,x:3000,ملحق اثنان:101,x:3000");
    EXPECT_TRUE(Holds(Pass(), "مكتب الرياض<riyadh@example.org> has no new messages"));
}

TEST_F(TMailAgentTest, AMessageTheDatabaseRefusesIsLoggedAndLeftAndTheOthersAreStoredOnce) {
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    ASSERT_NE(agent->LookupEmailMuniment(), 0);
    const std::vector<std::string> subjects{"الأولى", "الثانية", "الثالثة"};
    for (size_t i = 0; i < subjects.size(); ++i)
        Pop3->Deliver(std::to_string(i + 1) + ".eml", MaManyParts(subjects[i], {{"ملف.pdf", "", 10 + i}}));
    // Limited to received e-mails because the queued outgoing one lies in the same table. With one
    // part each, a message adds two rows and two objects, so two messages give "4 4".
    const auto stored = [this] {
        return Sql("select string_agg(\"EmlSubject\", ',' order by \"EmlDocID\") from \"Emails\" where "
                   "\"EmlDirection\" = 1") +
               " " + Sql("select count(*) from \"Attachments\"") + " " +
               Sql("select count(*) from pg_largeobject_metadata");
    };
    Exec(*Admin, "create function refuse_middle() returns trigger as $$ begin if new.\"EmlSubject\" = 'الثانية' "
                 "then raise exception 'الرسالة مرفوضة'; end if; return new; end $$ language plpgsql");
    Exec(*Admin,
         "create trigger refuse_middle before insert on \"Emails\" for each row execute function refuse_middle()");
    // The account's sending runs after a receive that set a message aside.
    const Int64 queued = agent->SendEmail(riyadh, "client@example.com", "رد", "<p>رد</p>", "", 0, 0, 0);
    // Picks the lines that report a message as set aside, in their order, so whole lists can be
    // compared between passes.
    const auto leftLines = [](const std::vector<std::string>& vLog) {
        std::vector<std::string> lines;
        for (const std::string& line : vLog)
            if (line.find("is left on the server") != std::string::npos) lines.push_back(line);
        return lines;
    };
    std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 3 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "الأولى,الثالثة 4 4");
    const std::vector<std::string> first = leftLines(log);
    ASSERT_EQ(first.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_TRUE(first[0].starts_with("riyadh@example.org: the message \"")) << first[0];
    EXPECT_NE(first[0].find("الرسالة مرفوضة"), std::string::npos) << first[0];
    // The receive ended normally in spite of the message set aside, so the account's sending still
    // ran. A receive that fails as a whole skips it, as the test with the wrong password shows.
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> Send 1 messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(Sql("select coalesce(\"EmlIsSent\", false)::text from \"Emails\" where \"EmlDocID\" = " +
                  std::to_string(queued)),
              "true");

    // Still refused: tried again alone, nothing stored twice.
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    // The whole line is the same again, id and reason included, so a message that stays refused
    // can be recognised from one day's log to the next.
    EXPECT_EQ(leftLines(log), first);
    EXPECT_EQ(stored(), "الأولى,الثالثة 4 4");

    Exec(*Admin, "drop trigger refuse_middle on \"Emails\"");
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    EXPECT_TRUE(leftLines(log).empty()) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "الأولى,الثالثة,الثانية 6 6");
    // Three rows with three different ids: the repeated passes did not store any of them twice.
    EXPECT_EQ(Sql("select count(distinct \"EmlMsgUID\") || ' ' || count(*) from \"Emails\" where \"EmlDirection\" = 1"),
              "3 3");
    // The line named the message by the id it is now stored under.
    EXPECT_EQ(first[0].substr(0, first[0].find("\" is left")),
              "riyadh@example.org: the message \"" +
                  Sql("select \"EmlMsgUID\" from \"Emails\" where \"EmlSubject\" = 'الثانية'"));
    EXPECT_TRUE(Holds(Pass(), "مكتب الرياض<riyadh@example.org> has no new messages"));
}

TEST_F(TMailAgentTest, BytesThatAreNotUtf8AreStoredAsReplacementCharacters) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    // A sender's raw 8-bit header bytes of another charset, and a body that
    // says UTF-8 but is not all of it, beside valid Arabic.
    Pop3->Deliver("1.eml", "From: \xC7\xE1 <sender@example.com>\r\nSubject: عرض \xC7\xE1\xDA\xD1\xD6 سعر\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n\r\nنص \xFF صحيح \xE1\x80\r\n");
    // The encoded word ends in the middle of a two-byte character, and the body names a charset
    // that does not exist. There is no From header either, so the address stays empty.
    Pop3->Deliver("2.eml", "Subject: =?UTF-8?B?" + kvBase64::Base64Encode("ملف \xD8") +
                               "?=\r\nContent-Type: text/html; charset=x-no-such-charset\r\n\r\n<p>\xC7</p>\r\n");
    const std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 2 new messages")) << ::testing::PrintToString(log);
    EXPECT_FALSE(HoldsPart(log, "is left on the server")) << ::testing::PrintToString(log);
    // One replacement character stands for each broken piece. The five bytes C7 E1 DA D1 D6 in the
    // subject each begin a sequence that the next one does not continue, so they give five. In the
    // body FF gives one, and E1 80, the start of one unfinished three-byte character, gives one
    // and not two. The valid Arabic around them is untouched.
    EXPECT_EQ(Sql("select string_agg(\"DocName\" || '|' || \"EmlSubject\" || '|' || coalesce(\"EmlAddress\", '') || "
                  "'|' || \"EmlBody\", ' # ' order by \"DocID\") from \"viewEmails\""),
              "عرض \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD سعر|عرض \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD سعر|\uFFFD\uFFFD "
              "<sender@example.com>|نص \uFFFD صحيح \uFFFD\r\n # ملف \uFFFD|ملف \uFFFD||<p>\uFFFD</p>\r\n");
}

// A POP3 server of the test's own on loopback (no TLS: the client sends a
// password without it to a loopback host) that takes any log-in, gives the
// message of the id Slow a line every 40 ms (for 10 s) and, from its second
// session on, lists the mailbox without its first message (as if another
// client had taken it), so that the numbers of the others change. With
// vRefusesAgain it refuses the password from its second session on.
class TmaTricklingPop3 {
public:
    // The accepting thread is started by the last initialiser, when the members it uses are made.
    // Port is set after that, which is no conflict because neither the accepting nor the serving
    // code reads it.
    TmaTricklingPop3(std::vector<std::pair<std::string, std::string>> vMessages, std::string vSlow,
                     bool vRefusesAgain = false)
        : FMessages(std::move(vMessages)), FSlow(std::move(vSlow)), FRefusesAgain(vRefusesAgain),
          FListener(kvtest::LoopbackSocket(true)), FThread([this] { Accept(); }) {
        Port = kvtest::PortOf(FListener);
    }
    // The order matters: the accepting thread is joined first because it is the one that adds to
    // FSessions, then the sessions, and the listener is closed when nobody polls it any more. The
    // loops look at FStopped between short waits, of 50 ms at the longest, so this does not hang.
    ~TmaTricklingPop3() {
        FStopped = true;
        FThread.join();
        for (std::thread& session : FSessions)
            session.join();
        ::close(FListener);
    }
    TmaTricklingPop3(const TmaTricklingPop3&) = delete;
    TmaTricklingPop3& operator=(const TmaTricklingPop3&) = delete;

    // Each session's commands in their order (PASS without its password).
    std::vector<std::vector<std::string>> Sessions() {
        // Returns a copy made under the lock, since a session's thread may still be adding
        // commands while the test compares them.
        const std::lock_guard lock(FLock);
        return FCommands;
    }
    std::string Port;

private:
    void Accept() {
        while (!FStopped) {
            pollfd ready{FListener, POLLIN, 0};
            // Waits with a limit and not in accept itself, which would block without end and never
            // see FStopped.
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int handle = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (handle < 0) continue;
            size_t session = 0;
            {
                // The number is given here, in the order of the connections and before the
                // session's thread starts, so the lists of Sessions() stand in the order in which
                // the client connected.
                const std::lock_guard lock(FLock);
                session = FCommands.size();
                FCommands.emplace_back();
            }
            FSessions.emplace_back([this, handle, session] {
                Serve(handle, session);
                ::close(handle);
            });
        }
    }
    // A client that gives up closes its end while the slow message is still being sent.
    // MSG_NOSIGNAL turns that into a failed send; otherwise SIGPIPE would end the whole test
    // program. A partial send counts as a failure too.
    static bool Send(int vHandle, const std::string& vText) {
        return ::send(vHandle, vText.data(), vText.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(vText.size());
    }
    void Serve(int vHandle, size_t vSession) {
        // From the second session on, the first message is missing and the others move up by one:
        // the slow one goes from 2 to 1, the third from 3 to 2. A client that kept its old numbers
        // would ask for the wrong message.
        const std::vector<std::pair<std::string, std::string>> listed(FMessages.begin() + (vSession > 0 ? 1 : 0),
                                                                      FMessages.end());
        if (!Send(vHandle, "+OK ready\r\n")) return;
        std::string received;
        while (!FStopped) {
            // Bytes are collected until a whole line is there. One recv may bring part of a
            // command or several of them; what follows the first line end waits for the next turn
            // of the loop.
            const size_t end = received.find("\r\n");
            if (end == std::string::npos) {
                pollfd ready{vHandle, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0) continue;
                char chunk[512];
                const ssize_t got = ::recv(vHandle, chunk, sizeof chunk, 0);
                if (got <= 0) return;
                received.append(chunk, static_cast<size_t>(got));
                continue;
            }
            const std::string line = received.substr(0, end);
            received.erase(0, end + 2);
            {
                const std::lock_guard lock(FLock);
                FCommands[vSession].push_back(line.starts_with("PASS ") ? "PASS" : line);
            }
            // Stays 0 for other commands and for an argument that is no number. The branches below
            // ask for a number above 0 before they take one off it for the index.
            const size_t number = line.starts_with("RETR ") ? rtl::StrToIntDef(line.substr(5), 0) : 0;
            // Whatever no branch answers is refused. That includes CAPA, so the client is offered
            // no STLS and goes on to log in without TLS, and a RETR past the end of the list.
            std::string answer = "-ERR not here\r\n";
            if (line == "QUIT") {
                (void)Send(vHandle, "+OK bye\r\n");
                return;
            } else if (line.starts_with("PASS ") && FRefusesAgain && vSession > 0) {
                answer = "-ERR كلمة السر مرفوضة\r\n";
            } else if (line.starts_with("USER ") || line.starts_with("PASS ")) {
                answer = "+OK\r\n";
            } else if (line == "UIDL") {
                answer = "+OK\r\n";
                for (size_t i = 0; i < listed.size(); ++i)
                    answer += std::to_string(i + 1) + " " + listed[i].first + "\r\n";
                answer += ".\r\n";
            } else if (number > 0 && number <= listed.size() && listed[number - 1].first == FSlow) {
                // The lines come steadily every 40 ms, so the client is never left waiting long
                // for one; what runs out is the time for the whole answer. With a limit of 300 ms
                // that happens after about seven lines of the 250.
                if (!Send(vHandle, "+OK\r\n")) return;
                for (int i = 0; i < 250 && !FStopped; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    if (!Send(vHandle, "سطر بطيء " + std::to_string(i) + "\r\n")) return;
                }
                // The closing dot is sent by the common send at the end of the loop, and only
                // after the whole slow text, so a client that leaves early never sees the message
                // as complete.
                answer = ".\r\n";
            } else if (number > 0 && number <= listed.size()) {
                // The test's messages have no line that starts with a dot.
                answer = "+OK\r\n" + listed[number - 1].second + ".\r\n";
            }
            if (!Send(vHandle, answer)) return;
        }
    }

    // This and the next two members are const, so the session threads read them without the lock.
    const std::vector<std::pair<std::string, std::string>> FMessages;
    const std::string FSlow;
    const bool FRefusesAgain;
    const int FListener;
    std::atomic<bool> FStopped = false;
    std::mutex FLock;
    // One list for each session. FLock guards it, because adding a session can move the lists
    // while another thread writes to its own.
    std::vector<std::vector<std::string>> FCommands;
    std::vector<std::thread> FSessions;
    // Last: it starts once the rest is made.
    std::thread FThread;
};

// The lines that set a message aside.
std::vector<std::string> MaLeftLines(const std::vector<std::string>& vLog) {
    // Matches the fixed middle of the line, so it works for any account, id and reason.
    std::vector<std::string> lines;
    for (const std::string& line : vLog)
        if (line.find("is left on the server") != std::string::npos) lines.push_back(line);
    return lines;
}

TEST_F(TMailAgentTest, AMessagePastTheByteBoundIsSetAsideAndTheMessagesAfterItComeInANewSession) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    // Some 200 KB of Arabic lines in the middle one: past a bound of 64 KiB.
    std::string body;
    // A line is 35 bytes long, so the loop ends after 5715 of them with 200025 bytes, about three
    // times the bound of 65536.
    while (body.size() < 200000)
        body +=
            "\xD8\xB3\xD8\xB7\xD8\xB1 \xD9\x85\xD9\x86 \xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9 \xD8\xB7\xD9\x88\xD9"
            "\x8A\xD9\x84\xD8\xA9\r\n";
    Pop3->Deliver("1.eml", MaManyParts("الأولى", {{"ملف.pdf", "", 10}}));
    Pop3->Deliver("2.eml", "Subject: =?UTF-8?B?" + kvBase64::Base64Encode("الكبيرة") +
                               "?=\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body);
    Pop3->Deliver("3.eml", MaManyParts("الثالثة", {{"ملف.pdf", "", 12}}));
    const auto bound = [](TMailAgent& vAgent) { vAgent.POPMaxMessageBytes = 65536; };
    const auto stored = [this] {
        return Sql("select string_agg(\"EmlSubject\", ',' order by \"EmlDocID\") from \"Emails\"") + " " +
               Sql("select count(*) from \"Attachments\"") + " " + Sql("select count(*) from pg_largeobject_metadata");
    };
    // All three are counted as new, though the middle one is set aside. The third is stored in a
    // session opened after the bound was passed, since the rest of the large answer was still on
    // its way in the first one.
    std::vector<std::string> log = Pass(false, bound);
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 3 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "الأولى,الثالثة 4 4");
    const std::vector<std::string> first = MaLeftLines(log);
    ASSERT_EQ(first.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_TRUE(first[0].starts_with("riyadh@example.org: the message \"")) << first[0];
    // The reason names the number under which the message was asked for and the bound that the
    // test set. The id in the line is checked at the end of the test, once the stored row can tell
    // it.
    EXPECT_TRUE(first[0].ends_with("\" is left on the server: POP3 Client: RETR 2: the message is larger than 65536 "
                                   "bytes"))
        << first[0];

    // Again: nothing stored twice, the same line.
    log = Pass(false, bound);
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(MaLeftLines(log), first);
    EXPECT_EQ(stored(), "الأولى,الثالثة 4 4");

    // It stayed on the server whole: under the default bound it is stored.
    log = Pass();
    EXPECT_TRUE(MaLeftLines(log).empty()) << ::testing::PrintToString(log);
    // The large message has no attachments, so it adds just the copy of itself: 4 rows become 5.
    EXPECT_EQ(stored(), "الأولى,الثالثة,الكبيرة 5 5");
    // The comparison is made in the database and gives one word, so a failure does not print 200
    // KB. The expected text travels as base64 to keep line ends and Arabic letters out of the SQL
    // literal.
    EXPECT_EQ(Sql("select (\"EmlBody\" = convert_from(decode('" + kvBase64::Base64Encode(body) +
                  "', 'base64'), 'UTF8'))::text from \"Emails\" where \"EmlSubject\" = 'الكبيرة'"),
              "true");
    EXPECT_EQ(first[0], "riyadh@example.org: the message \"" +
                            Sql("select \"EmlMsgUID\" from \"Emails\" where \"EmlSubject\" = 'الكبيرة'") +
                            "\" is left on the server: POP3 Client: RETR 2: the message is larger than 65536 bytes");
}

TEST_F(TMailAgentTest, AMessagePastTheDeadlineIsSetAsideAndTheNextIsTakenByItsIdInTheNewSessionsList) {
    // Ids of quite different looks, two of them with non-ASCII letters: the agent must take an id
    // as opaque text. The last begins with digits but has no blank after them, unlike the older
    // "<number> <id>" form.
    const std::string uidFirst = "0f3a9c21-الأولى", uidSlow = "7fffffffffffffff", uidThird = "000003-ثالثة";
    TmaTricklingPop3 server({{uidFirst, MaManyParts("الأولى", {{"ملف.pdf", "", 10}})},
                             {uidSlow, MaManyParts("البطيئة", {{"ملف.pdf", "", 11}})},
                             {uidThird, MaManyParts("الثالثة", {{"ملف.pdf", "", 12}})}},
                            uidSlow);
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0, "127.0.0.1", server.Port);
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    const auto deadline = [](TMailAgent& vAgent) { vAgent.POPMessageTimeout = 300; };
    const auto stored = [this] {
        // Each subject is read together with its id, so a message fetched by a stale number and
        // stored under another one's id would show.
        return Sql("select string_agg(\"EmlSubject\" || ':' || \"EmlMsgUID\", ',' order by \"EmlDocID\") from "
                   "\"Emails\"") +
               " " + Sql("select count(*) from \"Attachments\"");
    };
    std::vector<std::string> log = Pass(false, deadline);
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 3 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "الأولى:" + uidFirst + ",الثالثة:" + uidThird + " 4");
    EXPECT_EQ(MaLeftLines(log),
              std::vector<std::string>{"riyadh@example.org: the message \"" + uidSlow +
                                       "\" is left on the server: POP3 Client: RETR 2: the message took longer "
                                       "than 300 ms"})
        << ::testing::PrintToString(log);
    // The first session ends with the slow message; in the second the third
    // message is the second of the list.
    using TCommands = std::vector<std::string>;
    // What each session starts with. CAPA is refused by this server, so no STLS follows, and UIDL
    // comes again in a new session because the old numbers no longer hold.
    const TCommands login{"CAPA", std::string("USER ") + sMaAddress, "PASS", "UIDL"};
    const auto with = [&login](const TCommands& vMore) {
        TCommands commands = login;
        commands.insert(commands.end(), vMore.begin(), vMore.end());
        return commands;
    };
    // The first session has no QUIT: the client leaves it in the middle of the slow answer, where
    // a further command would have no readable reply. In the second the third message is asked for
    // as "RETR 2", found by its id in the new list.
    EXPECT_EQ(server.Sessions(), (std::vector<TCommands>{with({"RETR 1", "RETR 2"}), with({"RETR 2", "QUIT"})}));

    // Again (the slow one now first in the list): nothing stored twice, it is set aside again.
    log = Pass(false, deadline);
    // The server now lists the slow message first, hence "RETR 1". The third is already stored, so
    // one message is new.
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> has 1 new messages")) << ::testing::PrintToString(log);
    EXPECT_EQ(MaLeftLines(log),
              std::vector<std::string>{"riyadh@example.org: the message \"" + uidSlow +
                                       "\" is left on the server: POP3 Client: RETR 1: the message took longer "
                                       "than 300 ms"})
        << ::testing::PrintToString(log);
    EXPECT_EQ(stored(), "الأولى:" + uidFirst + ",الثالثة:" + uidThird + " 4");
    const std::vector<TCommands> sessions = server.Sessions();
    ASSERT_EQ(sessions.size(), 4u);
    EXPECT_EQ(sessions[2], with({"RETR 1"}));
    // After the slow message a new session is opened although no message is left to fetch; it logs
    // in, reads the list and ends properly.
    EXPECT_EQ(sessions[3], with({"QUIT"}));
}

TEST_F(TMailAgentTest, ANewSessionRefusedOrLostForTheSameMessageAgainEndsTheReceive) {
    const struct {
        const char* Name;
        // The third message's id: a server that lists an id twice gives the
        // slow message again in the new session.
        const char* Third;
        bool RefusesAgain;
        const char* Error;
    } cases[] = {
        {"the new session's log-in refused", "000003-ثالثة", true,
         "riyadh@example.org: POP3 Client: PASS: -ERR كلمة السر مرفوضة"},
        {"the same message past the deadline again", "7fffffffffffffff", false,
         "riyadh@example.org: POP3 Client: RETR 1: the message took longer than 300 ms"},
    };
    // The port is a mere placeholder: each case below starts a server of its own and writes its
    // port into the account before the pass.
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0, "127.0.0.1", "1");
    ASSERT_NE(LogIn()->LookupEmailMuniment(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(*Admin, "delete from \"Attachments\"");
        Exec(*Admin, "delete from \"Emails\"");
        // In the second case the third message has the slow one's id. In the new session that id
        // stands at 1 and at 2; the agent looks it up, asks for number 1 and runs into the
        // deadline with the same id again. Ending there keeps it from opening one session after
        // another for a message that never comes.
        TmaTricklingPop3 server({{"0f3a9c21-الأولى", MaManyParts("الأولى", {})},
                                 {"7fffffffffffffff", MaManyParts("البطيئة", {})},
                                 {c.Third, MaManyParts("الثالثة", {})}},
                                "7fffffffffffffff", c.RefusesAgain);
        Exec(*Admin, "update \"EmailAccounts\" set \"ElaPOPPort\" = '" + server.Port + "'");
        const std::vector<std::string> log = Pass(false, [](TMailAgent& vAgent) { vAgent.POPMessageTimeout = 300; });
        EXPECT_EQ(Sql("select string_agg(\"EmlSubject\", ',') from \"Emails\""), "الأولى");
        // The message is reported as set aside once, for the first session. The second failure is
        // logged as an error of the account instead.
        EXPECT_EQ(MaLeftLines(log), std::vector<std::string>{"riyadh@example.org: the message \"7fffffffffffffff\" is "
                                                             "left on the server: POP3 Client: RETR 2: the message "
                                                             "took longer than 300 ms"})
            << ::testing::PrintToString(log);
        EXPECT_TRUE(Holds(log, c.Error)) << ::testing::PrintToString(log);
        // The line with the count is written at the end of a receive that went through, so it must
        // be missing here.
        EXPECT_FALSE(HoldsPart(log, "new messages")) << ::testing::PrintToString(log);
        // Two sessions in each case: neither a refused log-in nor the repeated message leads to a
        // third attempt.
        EXPECT_EQ(server.Sessions().size(), 2u);
    }
}

// --- sending ---------------------------------------------------------------------------------

TEST_F(TMailAgentTest, TheQueuedEmailReachesThePeerWithItsInlinePartAndIsMarkedSentOnce) {
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Starts with bytes that are not text and has lines beginning with a dot, which SMTP would
    // treat specially if they were sent as they are. There is no zero byte in it, so the literal
    // gives the whole content.
    const std::string png = "\x89PNG\r\n\x1a\n.\r\n.line";
    // The file is called "<logo>.png" and the HTML refers to "cid:<logo>": the stem of the name
    // becomes the content id, which makes the part an inline one.
    const Int64 id = agent->SendEmail(riyadh, "client@example.com", "موعدك غداً",
                                      "<p dir=\"rtl\">موعدك غداً</p><img src=\"cid:<logo>\">",
                                      "0=" + File("<logo>.png", png), 0, 0, 0);
    ASSERT_NE(id, 0);
    // A draft lies in the same table as the queued e-mail. The pass must leave it alone, which the
    // single recorded message below confirms.
    const Int64 draft = agent->DraftEmail("client@example.com", "مسودة", "b", "");
    ASSERT_NE(draft, 0);
    std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "Sending مكتب الرياض[" + std::to_string(id) + "]")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> Send 1 messages"));
    const std::vector<TmaMessage> messages = MaMessages(Smtp->Recorded());
    ASSERT_EQ(messages.size(), 1u) << Smtp->Recorded();
    const TmaMessage& message = messages[0];
    EXPECT_TRUE(message.TLS);
    EXPECT_EQ(message.EnvelopeTo, "client@example.com");
    EXPECT_EQ(message.Type, "multipart/mixed");
    EXPECT_EQ(message.From, "مكتب الرياض <riyadh@example.org>");
    EXPECT_EQ(message.Subject, "موعدك غداً");
    ASSERT_EQ(message.Parts.size(), 2u);
    EXPECT_EQ(message.Parts[0].Type, "text/html");
    EXPECT_EQ(message.Parts[0].Charset, "utf-8");
    EXPECT_EQ(message.Parts[0].Bytes, "<p dir=\"rtl\">موعدك غداً</p><img src=\"cid:<logo>\">");
    EXPECT_EQ(message.Parts[1].Disposition, "inline");
    EXPECT_EQ(message.Parts[1].CID, "<logo>");
    EXPECT_EQ(message.Parts[1].Bytes, png);
    // The aggregate would show a second row as a second entry, so this also checks that the e-mail
    // was marked once. The user is the administrator, as whom the agent works.
    EXPECT_EQ(Sql("select string_agg(\"ElstState\" || ':' || \"ElstValue\" || ':' || \"ElstUser\", ',') from "
                  "\"EmlStates\" where \"ElstEmail\" = " +
                  std::to_string(id) + " and \"ElstState\" = 4"),
              "4:true:" + AdminID);
    EXPECT_EQ(Sql("select \"EmlIsSent\"::text from \"Emails\" where \"EmlDocID\" = " + std::to_string(id)), "true");
    // In the sender's list: sent, and the draft stays a draft.
    TEmailMessages list;
    list.Reload();
    ASSERT_NE(list.Find(id), nullptr);
    EXPECT_EQ(list.Find(id)->MsgFilter(), 2);
    ASSERT_NE(list.Find(draft), nullptr);
    EXPECT_EQ(list.Find(draft)->MsgFilter(), 4);

    // The queue empty: no connection, neither line.
    log = Pass();
    EXPECT_FALSE(HoldsPart(log, "Sending "));
    EXPECT_FALSE(HoldsPart(log, "Send 0 messages"));
    EXPECT_EQ(MaMessages(Smtp->Recorded()).size(), 1u);
    // Looks for a second "quit" from one character after the first. The pass with the empty queue
    // must not have connected at all, so there is none.
    EXPECT_EQ(Smtp->Recorded().find("\"event\": \"quit\"", Smtp->Recorded().find("\"event\": \"quit\"") + 1),
              std::string::npos)
        << "one connection in all: " << Smtp->Recorded();
}

TEST_F(TMailAgentTest, AnAccountsQueueGoesOverOneSession) {
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    std::vector<Int64> ids;
    for (const char* subject : {"أول", "ثان", "ثالث"})
        ids.push_back(agent->SendEmail(riyadh, "client@example.com", subject, "<p>" + std::string(subject) + "</p>",
                                       "", 0, 0, 0));
    const std::vector<std::string> log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> Send 3 messages")) << ::testing::PrintToString(log);
    const std::vector<TmaMessage> messages = MaMessages(Smtp->Recorded());
    ASSERT_EQ(messages.size(), 3u) << Smtp->Recorded();
    EXPECT_EQ(messages[0].Subject, "أول");
    EXPECT_EQ(messages[2].Subject, "ثالث");
    // Counts the places where a text stands, here the events in the raw record, which MaMessages
    // leaves out.
    const auto count = [](const std::string& vText, const std::string& vPart) {
        size_t n = 0;
        for (size_t at = vText.find(vPart); at != std::string::npos; at = vText.find(vPart, at + 1))
            ++n;
        return n;
    };
    // One log-in and one goodbye for three messages: the connection is kept for the whole queue of
    // the account and not opened for each e-mail.
    EXPECT_EQ(count(Smtp->Recorded(), "\"event\": \"auth\""), 1u) << Smtp->Recorded();
    EXPECT_EQ(count(Smtp->Recorded(), "\"event\": \"quit\""), 1u) << Smtp->Recorded();
    EXPECT_EQ(Sql("select count(*) from \"EmlStates\" where \"ElstState\" = 4"), "3");
}

TEST_F(TMailAgentTest, AnAccountMarkedPlainLogsInWithoutTls) {
    // A server that offers no TLS at all.
    kvtest::SmtpPeer plain(MaSmtpPeerScript, Dir.Path() / "plain.jsonl",
                           {"--auth", "--parse", "--login", sMaAddress, "--password", sMaPassword});
    ASSERT_FALSE(plain.Port.empty());
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    // Changes the SMTP side of the stored account alone; its mail is still received from dovecot.
    // The account is loaded afresh each time so that the other settings are saved back as they
    // were.
    const auto pointAt = [&](const std::string& vServer) {
        TEmailAccountItems accounts;
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        accounts.Reload(*transaction);
        TEmailAccountItem* item = accounts.Find(riyadh);
        ASSERT_NE(item, nullptr);
        item->SMTPServer = vServer;
        item->SMTPPort = plain.Port;
        item->Save(*transaction);
    };
    TagnAgent* agent = LogIn();
    const Int64 id = agent->SendEmail(riyadh, "client@example.com", "s", "b", "", 0, 0, 0);
    // Not marked: the password never goes in the clear.
    pointAt("127.0.0.1");
    std::vector<std::string> log = Pass();
    // The server asks for a log-in but offers no TLS, so the pass ends without an "auth" event:
    // the password was not sent. The e-mail stays queued and is the one that goes out in the next
    // pass.
    EXPECT_TRUE(MaMessages(plain.Recorded()).empty()) << plain.Recorded();
    EXPECT_EQ(plain.Recorded().find("\"event\": \"auth\""), std::string::npos);
    pointAt("smtp://127.0.0.1");
    log = Pass();
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> Send 1 messages")) << ::testing::PrintToString(log);
    const std::vector<TmaMessage> messages = MaMessages(plain.Recorded());
    ASSERT_EQ(messages.size(), 1u) << plain.Recorded();
    EXPECT_FALSE(messages[0].TLS);
    EXPECT_EQ(Sql("select \"EmlIsSent\"::text from \"Emails\" where \"EmlDocID\" = " + std::to_string(id)), "true");
}

TEST_F(TMailAgentTest, AFailingAccountLeavesTheNextServedAndARefusedLogInEndsItsSendingAtOnce) {
    // The password is wrong for POP3 and for SMTP, so the two ways of failing can be looked at one
    // after the other by correcting one of them.
    const Integer old = AddAccount("حساب قديم", "old@example.org", "wrong password", 1);
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    const Int64 stuck1 = agent->SendEmail(old, "a@example.com", "s1", "b", "", 0, 0, 0);
    const Int64 stuck2 = agent->SendEmail(old, "a@example.com", "s2", "b", "", 0, 0, 0);
    const Int64 gone = agent->SendEmail(riyadh, "b@example.com", "s3", "b", "", 0, 0, 0);
    // The old account's mailbox refuses its log-in too: its receive fails, its sending is skipped.
    std::vector<std::string> log = Pass();
    EXPECT_TRUE(HoldsPart(log, "old@example.org: POP3 Client: PASS: -ERR")) << ::testing::PrintToString(log);
    // No attempt to send at all: the failed receive ended this account's turn, while the other
    // account was still served.
    EXPECT_FALSE(Holds(log, "Sending حساب قديم[" + std::to_string(stuck1) + "]"));
    EXPECT_TRUE(Holds(log, "مكتب الرياض<riyadh@example.org> Send 1 messages"));
    for (const std::string& line : log)
        EXPECT_EQ(line.find("wrong password"), std::string::npos) << line;
    // Its mailbox now takes it, but its SMTP log-in is still refused: the first e-mail ends its sending.
    {
        TEmailAccountItems accounts;
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        accounts.Reload(*transaction);
        TEmailAccountItem* item = accounts.Find(old);
        ASSERT_NE(item, nullptr);
        // Corrects the POP3 password alone. The SMTP peer knows just the log-in of the other
        // account, so this one is still refused there.
        item->POPPassword = "old mailbox";
        item->Save(*transaction);
    }
    log = Pass();
    // The first e-mail is tried and meets the refused log-in. The second is not tried, since it
    // would meet the same refusal; both stay queued for a later pass.
    EXPECT_TRUE(Holds(log, "Sending حساب قديم[" + std::to_string(stuck1) + "]")) << ::testing::PrintToString(log);
    EXPECT_FALSE(Holds(log, "Sending حساب قديم[" + std::to_string(stuck2) + "]"));
    // Direction -1 stands for outgoing e-mails. The ids rise in the order of queueing, so the
    // expected text can name them in that order.
    EXPECT_EQ(Sql("select string_agg(\"EmlDocID\" || ':' || coalesce(\"EmlIsSent\", false), ',' order by "
                  "\"EmlDocID\") from \"Emails\" where \"EmlDirection\" = -1"),
              std::to_string(stuck1) + ":false," + std::to_string(stuck2) + ":false," + std::to_string(gone) +
                  ":true");
}

// --- SMS ---------------------------------------------------------------------------------------

TEST_F(TMailAgentTest, TheDueSMSGoThroughTheSenderKindOfTheProfile) {
    AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    ASSERT_NE(RecordingSender(), nullptr);
    LogIn();
    RecordingSender()->Sent().clear();
    // vMoment is put into the statement as an SQL expression, so the due time follows the clock of
    // the database and not that of the test.
    const auto dueAt = [this](const std::string& vNumber, const std::string& vMoment) {
        return Sql("insert into \"SMSs\" (\"SmsNumber\", \"SmsMessage\", \"SmsAutoSendDate\") values ('" + vNumber +
                   "', 'موعدك غداً', " + vMoment + ") returning \"SmsID\"");
    };
    const std::string yesterday = dueAt("0501000001", "current_date - 1 + time '12:00'");
    const std::string today = dueAt("0501000002", "localtimestamp(0) - interval '1 second'");
    const std::string failing = dueAt("0500000000", "localtimestamp(0) - interval '1 second'");
    const std::string tomorrow = dueAt("0501000003", "current_date + 1 + time '00:30'");
    const auto sent = [this] {
        return Sql("select coalesce(string_agg(\"SmsID\"::text, ',' order by \"SmsID\"), '') from \"SMSs\" where "
                   "\"SmsIsSent\"");
    };

    // No sender kind named: nothing tried, no line.
    std::vector<std::string> log = Pass();
    EXPECT_FALSE(HoldsPart(log, "SMS"));
    EXPECT_EQ(sent(), "");

    // Profile values are read by the agent from the database at its next pass, so writing them
    // through this session is enough to choose the sender kind.
    Session->WriteProfile(0, "SMSSender", "maRecordingSMSSender");
    Session->WriteProfile(0, "SMSCurrentDate", "True");
    log = Pass();
    // The number counts the messages tried, not those that went out: the one due now and the one
    // that the sender refuses. With SMSCurrentDate set, yesterday's is left out, and tomorrow's is
    // not due yet.
    EXPECT_TRUE(Holds(log, "Sending 2 SMS")) << ::testing::PrintToString(log);
    EXPECT_EQ(sent(), today) << "yesterday's stays queued, the failed one too";
    EXPECT_EQ(RecordingSender()->Sent(), std::vector<std::string>{"0501000002:موعدك غداً"});

    Session->WriteProfile(0, "SMSCurrentDate", "False");
    log = Pass();
    // Again two, but others: yesterday's, now that older days are allowed, and the refused one,
    // which stayed in the queue. The message sent in the pass before is not sent again.
    EXPECT_TRUE(Holds(log, "Sending 2 SMS"));
    EXPECT_EQ(sent(), yesterday + "," + today);
    // Grouping folds equal values into one, so the plain "false" speaks for both rows, the refused
    // and the future one.
    EXPECT_EQ(Sql("select \"SmsIsSent\"::text from \"SMSs\" where \"SmsID\" in (" + failing + ", " + tomorrow +
                  ") group by 1"),
              "false");
}

// --- the programs ------------------------------------------------------------------------------

TEST_F(TMailAgentTest, TheDatabaseParametersAndTheAccountsServers) {
    TDBInfo info;
    // Names are taken without regard to case and in any order; the program's own path and the
    // stray word are passed over.
    EXPECT_TRUE(info.Init({"./mailstarter", "USER=u", "host=localhost", "Port=5433", "dbname=firm", "odd"}));
    EXPECT_EQ(info.DBName + "|" + info.DBHost + "|" + info.DBPort + "|" + info.DBUser, "firm|localhost|5433|u");
    // The names come back in lower case and in a fixed order, whatever the input looked like. The
    // launcher hands this list on to mailrunner.
    EXPECT_EQ(info.Arguments(), (std::vector<std::string>{"dbname=firm", "host=localhost", "port=5433", "user=u"}));
    EXPECT_FALSE(TDBInfo().Init({"host=h", "port=1", "user=u"}));
    EXPECT_FALSE(TDBInfo().Init({"dbname=", "host=h", "port=1", "user=u"}));

    const struct {
        const char* Server;
        const char* Port;
        const char* Host;
        Integer WantPort, Security;
    } cases[] = {{"mail.example.org", "", "mail.example.org", 110, 0},   {"mail.example.org", "abc", "mail.example.org", 110, 0},
                 {"mail.example.org", "995", "mail.example.org", 995, 1}, {"POP3S://mail.example.org/", "", "mail.example.org", 995, 1},
                 {"pop3://127.0.0.1", "1110", "127.0.0.1", 1110, 2},     {" mail.example.org ", "70000", "mail.example.org", 110, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Server);
        const mailAgent::TMailServer server = mailAgent::ReadServer(c.Server, c.Port, 110, 995, "pop3s", "pop3");
        EXPECT_EQ(server.Host, c.Host);
        EXPECT_EQ(server.Port, c.WantPort);
        EXPECT_EQ(server.Security, c.Security);
    }
    // Even an empty server text gives a usable port: the plain default of 25, not the 465 that
    // belongs to TLS from the first byte.
    EXPECT_EQ(mailAgent::ReadServer("", "", 25, 465, "smtps", "smtp").Port, 25);
}

TEST_F(TMailAgentTest, TheProgramsLogWhatTheyDoAndASecondAgentOnOneDatabaseEnds) {
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    const Int64 id = agent->SendEmail(riyadh, "client@example.com", "s", "b", "", 0, 0, 0);

    {
        // Holds the lock in the test's own process, so the child finds it taken. The end of the
        // block releases it, and the next mailrunner can work on the same database.
        const mailAgent::TAgentLock held(Firm.Name);
        ASSERT_TRUE(held.Acquired());
        const std::string out = Run("mailrunner", Args());
        EXPECT_NE(out.find(Firm.Name + " mailagent already working\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("start job"), std::string::npos) << out;
    }
    std::string out = Run("mailrunner", Args());
    EXPECT_NE(out.find(Firm.Name + ": start job\n"), std::string::npos) << out;
    EXPECT_NE(out.find(Firm.Name + ": Sending مكتب الرياض[" + std::to_string(id) + "]\n"), std::string::npos) << out;
    EXPECT_NE(out.find(Firm.Name + ": end job ["), std::string::npos) << out;
    EXPECT_EQ(out.find(sMaPassword), std::string::npos);
    EXPECT_EQ(MaMessages(Smtp->Recorded()).size(), 1u);

    std::vector<std::string> wrong = Args();
    // The name ending ".invalid" is reserved and never resolves, so the connection fails wherever
    // the test runs.
    wrong[1] = "host=no-such-host.invalid";
    out = Run("mailrunner", wrong);
    // "end job" is logged on the way out of the failing pass, and main() then logs the exception
    // that was raised again. The search for the exception starts at that place to check this
    // order.
    const size_t end = out.find(Firm.Name + ": end job [");
    EXPECT_NE(end, std::string::npos) << out;
    EXPECT_NE(out.find("EprmException: ", end), std::string::npos) << "after the end of the job: " << out;

    out = Run("mailrunner", {"host=h"});
    // Without the parameters there is no database name to lock, so the program ends before the
    // lock and before "start job".
    EXPECT_NE(out.find("fail to get DB info\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("start job"), std::string::npos) << out;
    out = Run("mailstarter", {"host=h", "port=1", "user=u"});
    EXPECT_NE(out.find("executing mail launcher\nfail to get DB info\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("exit mail launcher"), std::string::npos) << "nothing started: " << out;

    // The launcher starts the agent and ends; the agent's lines land in the same log file.
    const Int64 next = agent->SendEmail(riyadh, "client@example.com", "s2", "b", "", 0, 0, 0);
    out = Run("mailstarter", Args());
    EXPECT_NE(out.find("executing mail launcher\nexit mail launcher\n"), std::string::npos) << out;
    // The launcher has already ended while the agent still works on its own, so the test has to
    // wait for the result: up to 200 times 50 ms, 10 seconds.
    for (int i = 0; i < 200 && MaMessages(Smtp->Recorded()).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(MaMessages(Smtp->Recorded()).size(), 2u);
    EXPECT_EQ(MaMessages(Smtp->Recorded())[1].Subject, "s2");
    // The peer has the message a moment before the agent marks it in the database, so the mark is
    // waited for separately, up to 5 seconds.
    for (int i = 0; i < 100 && Sql("select coalesce(\"EmlIsSent\", false)::text from \"Emails\" where \"EmlDocID\" = " +
                                   std::to_string(next)) != "true";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The agent still has lines to write after the last mark, and its log is written from a queue;
    // reading the files at once could miss them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::filesystem::path logs = Dir.Path() / "data" / "Velqor" / "Logs" / "mailrunner";
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        // (The framework's lines of the start, before the program names its log, go apart.)
        if (!entry.path().filename().string().starts_with("Mailrunner[")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file is UTF-16 with the low byte first. Keeping the low byte of each pair whose high
        // byte is 0 gives the ASCII text: 73 00 becomes "s". Arabic letters have a high byte other
        // than 0 and are dropped, which does no harm to the two English lines looked for.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i + 1] == 0) text += bytes[i];
    }
    EXPECT_NE(text.find("exit mail launcher"), std::string::npos) << text;
    EXPECT_NE(text.find("start job"), std::string::npos) << text;
}

} // namespace

namespace {

// --- the firm's job ----------------------------------------------------------------------------

TEST_F(TMailAgentTest, TheFirmsEmailJobRunByTheJobAgentSendsTheQueuedEmail) {
    std::unique_ptr<TprmPGConnection> server = Firm.Connect("postgres");
    // Creating the extension may fail because it is not installed or not permitted. The error is
    // ignored here, and the query below decides whether the test can run.
    try {
        Exec(*server, "create extension if not exists pgagent");
    } catch (...) {
    }
    if (Scalar(*server, "select count(*) from pg_extension where extname = 'pgagent'") != "1")
        GTEST_SKIP() << "the cluster has no pgagent extension (scripts/deps installs it)";
    // Jobs are kept in the "postgres" database and would outlive the firm's own. The destructor
    // removes them also when a failed ASSERT leaves the test early. It swallows errors because an
    // exception from a destructor would end the program. starts_with takes the "_" literally,
    // where LIKE would match any character.
    struct TJobsGone {
        TprmPGConnection& Server;
        std::string Prefix;
        ~TJobsGone() {
            try {
                Exec(Server, "delete from pgagent.pga_job where starts_with(jobname, '" + Prefix + "_')");
            } catch (...) {
            }
        }
    } gone{*server, Firm.Name};
    const Integer riyadh = AddAccount("مكتب الرياض", sMaAddress, sMaPassword, 0);
    TagnAgent* agent = LogIn();
    const Int64 id = agent->SendEmail(riyadh, "client@example.com", "موعدك غداً", "<p>غداً</p>", "", 0, 0, 0);
    ASSERT_NE(id, 0);
    // Creates the firm's jobs, and the next line asks for the e-mail one to run now, so the test
    // need not wait for its five-minute schedule.
    ASSERT_TRUE(Session->CreateAutoJobs());
    ASSERT_TRUE(Session->RunAutoJobs("email"));

    osProcess::TChild jobAgent;
    osProcess::TCommand command;
    // Kept in the foreground, so that the signal below reaches the agent itself and not a parent
    // that has already ended, and polling every second so that the job starts soon.
    command.Args = {"pgagent", "-f", "-t", "1", "-l", "1",
                    "host=" + Firm.Db.Host() + " port=" + std::to_string(Firm.Db.Port()) +
                        " dbname=postgres user=" + Firm.Db.User()};
    // Meant for the whole chain: the job agent starts the launcher and that starts mailrunner,
    // whose log files then land in the test's folder.
    command.Environment = {{"XDG_DATA_HOME", (Dir.Path() / "data").string()}};
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    ASSERT_TRUE(jobAgent.Start(command)) << jobAgent.StartResult().StartErrorText;
    std::string sent;
    // Up to 600 times 100 ms, one minute, for the chain of job agent, launcher and mailrunner; the
    // loop ends as soon as the e-mail is marked.
    for (int i = 0; i < 600 && sent != "true"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sent = Sql("select coalesce(\"EmlIsSent\", false)::text from \"Emails\" where \"EmlDocID\" = " +
                   std::to_string(id));
    }
    // Stopped and waited for before the checks, so that a failing one does not leave a job agent
    // running against the cluster.
    jobAgent.Kill(SIGTERM);
    (void)jobAgent.Wait();
    EXPECT_EQ(sent, "true");
    const std::vector<TmaMessage> messages = MaMessages(Smtp->Recorded());
    ASSERT_EQ(messages.size(), 1u) << Smtp->Recorded();
    EXPECT_EQ(messages[0].Subject, "موعدك غداً");
    EXPECT_TRUE(messages[0].TLS);
}

} // namespace
