// The e-mail store on a firm database of the test PostgreSQL with the agenda
// schema: the agent's e-mail operations for the logged-in administrator, who
// is assigned two of the firm's three accounts, the compose form's message,
// the mail list and the address check.
#include "modules/agenda/agnClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeElements.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

constexpr const char* sEmlArabicSubject = "فاتورة شهر مايو ٢٠٢٤";
constexpr const char* sEmlArabicBody = "<p dir=\"rtl\">السلام عليكم، مرفق الفاتورة.</p>";

// The administrator logs in; accounts 7 (his default) and 9 are his, 8
// belongs to another user.
class TagnEmailStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        AdminID =
            Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + std::string(vqetest::sAdminName) + "'");
        // The second user exists so that account 8 has an owner other than the administrator; his
        // fixed id lets the tests name him in SQL.
        Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                     "(424242, 'موظف آخر', 'other', false)");
        Exec(*Admin, "insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'مكتب الرياض', "
                     "'riyadh@example.org'), (8, 'مكتب جدة', 'jeddah@example.org'), (9, 'الدعم', "
                     "'support@example.org')");
        // Number 0 marks a user's default account, so 7 is the administrator's default, 9 his
        // second one, and 8 the other user's default.
        Exec(*Admin, "insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" + AdminID +
                         ", 7, 0), (" + AdminID + ", 9, 1), (424242, 8, 0)");
        Session = LogIn();
        Agent = agnAgent();
        // The tests use Agent without checking it, so a missing agent has to stop them here.
        ASSERT_NE(Agent, nullptr);
    }
    // Session and Agent are borrowed from the engine's global list and are not valid after this.
    // Clearing it also closes the session before the firm database goes.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    TvqeSession* LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        auto* session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        return session;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // Puts the id in place of each $id in the statement. The search restarts from the beginning
    // after every replacement and still ends, since a number never contains the marker.
    std::string Sql(const std::string& vSQL, Int64 vID) {
        std::string sql = vSQL;
        for (size_t at = sql.find("$id"); at != std::string::npos; at = sql.find("$id"))
            sql.replace(at, 3, std::to_string(vID));
        return Scalar(*Admin, sql);
    }
    // An e-mail written as another program would: its DocID.
    Int64 AddEmail(Integer vAccount, Integer vDirection, const std::string& vSubject = "رسالة") {
        // The direction is 1 for received, -1 for outgoing and 0 for a draft. The insert goes
        // through Admin and not the agent, so no ownership check applies and e-mails of account 8
        // can be made too. The subject is pasted into the statement and must not contain a single
        // quote.
        const std::string kind = std::to_string(Agent->LookupEmailMuniment());
        return std::stoll(Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", "
                              "\"EmlAddress\", \"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlBody\") values ('" +
                              vSubject + "', " + kind + ", " + std::to_string(vAccount) + ", 'client@example.com', '" +
                              vSubject + "', now(), " + std::to_string(vDirection) + ", 'نص') returning \"DocID\""));
    }
    // A stored attachment of the e-mail holding vContent; its AttID.
    Int64 StoreAttachment(Int64 vEmail, const std::string& vName, const std::string& vExtension,
                          const std::string& vContent, Int64 vRefNumber = 0) {
        // The row is filed under the e-mail kind and the e-mail's id, the pair by which an
        // attachment belongs to its e-mail. It is written by the session, not by Admin.
        TAttachmentsRec rec;
        rec.Guid = "Documents";
        rec.RefMuniment = Agent->LookupEmailMuniment();
        rec.RefID = vEmail;
        rec.RefNumber = vRefNumber;
        rec.Name = vName;
        rec.Caption = vName;
        rec.Extension = vExtension;
        TStringStream content;
        content.WriteString(vContent);
        // Writing leaves the position at the end, so it is set back for the content to be read
        // from its first byte.
        content.SetPosition(0);
        rec.Size = content.Size();
        return Session->InsertAttachemnt(rec, content);
    }
    // The key is the attachment's AttOID as text, not its AttID.
    std::string Content(const std::string& vKey) {
        TStringStream stream;
        EXPECT_TRUE(Session->DownloadAttachment(vKey, stream));
        return stream.DataString();
    }
    std::string File(const std::string& vName, const std::string& vContent) {
        const std::filesystem::path path = Dir.Path() / vName;
        std::ofstream(path, std::ios::binary) << vContent;
        return path.string();
    }

    // Declared first and so destroyed last, after the Admin connection to it has closed.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::string AdminID;
    TvqeSession* Session = nullptr;
    TagnAgent* Agent = nullptr;
    kvtest::TempDir Dir;
};

TEST(agnEmails, TheLibraryRegistersTheEmailArchiveManagerOnce) {
    // The managers are counted one by one because Find would give one back even if the class were
    // registered twice.
    int managers = 0;
    for (Int64 i = 0; i < ArchiveManagers().Count(); ++i)
        if (ArchiveManagers().Items(i)->ClassName() == "TemlArchiveManager") ++managers;
    EXPECT_EQ(managers, 1);
    // The lower-case key finds the manager whose Guid is "Emails", so the lookup ignores case.
    TCustomArchiveManageItem* manager = ArchiveManagers().Find("emails");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ClassName(), "TemlArchiveManager");
    EXPECT_EQ(manager->Guid(), "Emails");
    EXPECT_EQ(manager->TableName(), "viewEmlDocuments");
}

TEST(agnEmails, IsValidEmail) {
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"", false},
        {"ali@example.org", true},
        {"علي@مثال.السعودية", true},
        {"ali@example", false},
        {"@example.org", false},
        {"ali@", false},
        {"ali", false},
        {"ali@<example.org", false},
        {"ali@example.org>", false},
        {"\"Ali Hassan\" <ali@example.org>", false},
        {"\"ali@home\"@example.org", true},
        {"ali@home@example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(agnClasses::IsValidEmail(c.Text), c.Valid);
    }
}

TEST_F(TagnEmailStoreTest, WithoutTheEmailKindOrAnAccountOfTheUserNothingIsWritten) {
    // The result is the new e-mail's id, so 0 means that nothing was written. The -1 asks for an
    // outgoing e-mail.
    EXPECT_EQ(Agent->WriteEmail(0, "a@example.org", "s", "b", "", -1, 0, 0, 0), 0) << "no account";
    EXPECT_EQ(Agent->WriteEmail(8, "a@example.org", "s", "b", "", -1, 0, 0, 0), 0) << "another user's account";
    EXPECT_EQ(Agent->WriteEmail(77, "a@example.org", "s", "b", "", -1, 0, 0, 0), 0) << "no such account";
    {
        // Without the archive manager there is no e-mail kind.
        ArchiveManagers().RemoveItems(
            [](TCustomArchiveManageItem* vItem, bool& vRemove) { vRemove = vItem->Guid() == "Emails"; });
        // The list of managers is global to the process. The destructor registers the class again
        // at the end of the block, even when a call in it throws; otherwise the later tests would
        // find no e-mail kind.
        struct TBack {
            ~TBack() { RegisterArchiveManager<TemlArchiveManager>(); }
        } back;
        EXPECT_EQ(Agent->LookupEmailMuniment(), 0);
        EXPECT_EQ(Agent->SendEmail("a@example.org", "s", "b", ""), 0);
        EXPECT_EQ(Agent->DraftEmail("a@example.org", "s", "b", ""), 0);
    }
    // An e-mail is a Documents row together with an Emails row, so both tables have to be empty: a
    // refusal must not leave half of one behind.
    EXPECT_EQ(Sql("select count(*) from \"Emails\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Documents\""), "0");
    // A user without a default account sends nothing either.
    Exec(*Admin, "delete from \"UserEmails\" where \"UemlUser\" = " + AdminID + " and \"UemlNumber\" = 0");
    // Account 9 is still his, with number 1, but it does not step in as the default.
    EXPECT_EQ(Agent->LookupUserDefaultEmail(), 0);
    EXPECT_EQ(Agent->SendEmail("a@example.org", "s", "b", ""), 0);
    EXPECT_EQ(Sql("select count(*) from \"Emails\""), "0");
    // A refused call must not leave a transaction level open, or the session's later work would
    // hang on it.
    EXPECT_FALSE(Session->Transaction()->Active());
}

TEST_F(TagnEmailStoreTest, SendAndDraftWriteADocumentOfTheEmailKindWithItsEmailRow) {
    EXPECT_EQ(Agent->LookupUserDefaultEmail(), 7);
    // Given a user id, the lookup answers for that user and not for the one logged in.
    EXPECT_EQ(Agent->LookupUserDefaultEmail(424242), 8);
    const Int64 sent = Agent->SendEmail("client@example.com", sEmlArabicSubject, sEmlArabicBody, "");
    ASSERT_NE(sent, 0);
    const Integer kind = Agent->LookupEmailMuniment();
    EXPECT_NE(kind, 0);
    EXPECT_EQ(
        Sql("select \"MunGuid\" || '/' || \"MunSubGuid\" from \"Muniments\" where \"MunID\" = " + std::to_string(kind)),
        "Archives/Emails");
    // concat_ws leaves nulls out, which would shift the fields. So the sent mark gets a default,
    // and the five columns expected to be null are folded into one boolean. The tail -1|0|f|t|t
    // then reads: outgoing, no attachments, not sent, all five null, dated within the last hour.
    EXPECT_EQ(Sql("select concat_ws('|', \"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", \"EmlSubject\", "
                  "\"EmlBody\", \"EmlDirection\", \"EmlAttCount\", coalesce(\"EmlIsSent\", false), "
                  "\"EmlRefMuniment\" is null and \"EmlRefID\" is null and \"EmlRefData\" is null and \"EmlSender\" is "
                  "null and \"EmlMsgID\" is null, \"EmlDate\" > now() - interval '1 hour') from \"viewEmails\" where "
                  "\"DocID\" = $id",
                  sent),
              std::string(sEmlArabicSubject) + "|" + std::to_string(kind) + "|7|client@example.com|" +
                  sEmlArabicSubject + "|" + sEmlArabicBody + "|-1|0|f|t|t");
    // The account and references given; zero references are written null.
    const Int64 referenced = Agent->SendEmail(9, "b@example.com", "s", "b", "", 5, 9007199254740993LL, 0);
    // The reference id is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through floating point would show up as ...992. The last reference was given as 0 and comes
    // back null.
    EXPECT_EQ(
        Sql("select concat_ws('|', \"EmlAccount\", \"EmlRefMuniment\", \"EmlRefID\", coalesce(\"EmlRefData\"::text, "
            "'null')) from \"Emails\" where \"EmlDocID\" = $id",
            referenced),
        "9|5|9007199254740993|null");
    // The same writing with direction 0 instead of -1, again from the default account 7.
    const Int64 draft = Agent->DraftEmail("c@example.com", "مسودة", "b", "");
    EXPECT_EQ(Sql("select \"EmlDirection\" || '|' || \"EmlAccount\" from \"Emails\" where \"EmlDocID\" = $id", draft),
              "0|7");
    // A subject longer than a document's name is kept whole in the e-mail.
    const std::string longSubject(300, 'x');
    const Int64 longOne = Agent->SendEmail("d@example.com", longSubject, "b", "");
    EXPECT_EQ(
        Sql("select length(\"DocName\") || '|' || length(\"EmlSubject\") from \"viewEmails\" where \"DocID\" = $id",
            longOne),
        "250|300");
    // The e-mail archive lists the e-mails, and no other document.
    Exec(*Admin, "insert into \"Documents\" (\"DocName\", \"DocMuniment\") values ('مستند آخر', null)");
    // The ids rise in the order of writing, so the expected list is simply the four e-mails in
    // turn; the plain document has no kind and stays out.
    EXPECT_EQ(Sql("select string_agg(\"DocID\"::text, ',' order by \"DocID\") from \"viewEmlDocuments\""),
              std::to_string(sent) + "," + std::to_string(referenced) + "," + std::to_string(draft) + "," +
                  std::to_string(longOne));
    EXPECT_FALSE(Session->Transaction()->Active()) << "each committed its own level";
    EXPECT_EQ(Sql("select count(*) from \"Emails\""), "4") << "committed: another connection sees them";
}

TEST_F(TagnEmailStoreTest, AFailedSendIsRolledBackAndRaised) {
    const std::string file = File("ملحق.txt", "bytes");
    // PostgreSQL rejects the bytes ff fe as invalid UTF-8, so the write fails inside its
    // transaction. The attachment line is there so that the rollback has to cover attachments as
    // well.
    EXPECT_ANY_THROW((void)Agent->SendEmail("a@example.org", "s", "\xff\xfe not UTF-8", "0=" + file));
    EXPECT_FALSE(Session->Transaction()->Active());
    EXPECT_EQ(Sql("select count(*) from \"Emails\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "0");
    // A transaction left in its failed state would refuse every further statement, so a second
    // send shows that the session has recovered.
    EXPECT_NE(Agent->SendEmail("a@example.org", "s", "b", ""), 0) << "the session goes on";
}

TEST_F(TagnEmailStoreTest, AStoredAttachmentLineCopiesItsContentAFileLineStoresTheFileOthersAreSkipped) {
    const Int64 original = AddEmail(7, 1);
    const Int64 stored = StoreAttachment(original, "تقرير", ".pdf", "%PDF-1.4 محتوى التقرير");
    ASSERT_NE(stored, 0);
    const std::string file = File("جدول الأسعار.csv", "الصنف,السعر\nقلم,2.50\n");
    // Six lines, of which two give an attachment: the stored id and the existing file. A missing
    // file, a line without an equals sign, an id that names no attachment and a folder are passed
    // over without failing the send.
    const std::string lines = std::to_string(stored) + "=تقرير.pdf\r\n0=" + file +
                              "\r\n0=" + (Dir.Path() / "missing.txt").string() +
                              "\r\nnot a line\r\n987654321=gone.txt\r\n0=" + Dir.Path().string();
    const Int64 forward = Agent->SendEmail("b@example.com", "Fwd: " + std::string(sEmlArabicSubject), "b", lines);
    ASSERT_NE(forward, 0);
    const std::string kind = std::to_string(Agent->LookupEmailMuniment());
    // Both attachments are filed under the new e-mail, with the name split from its extension. The
    // sizes are counted in bytes, not characters, which differ for Arabic text.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"AttGuid\", \"AttRefMuniment\", \"AttRefNumber\", \"AttName\", "
                  "\"AttCaption\", \"AttExtension\", \"AttType\", \"AttSize\"), ';' order by \"AttID\") from "
                  "\"Attachments\" where \"AttRefID\" = $id",
                  forward),
              "Documents|" + kind + "|0|تقرير|تقرير|.pdf|0|" +
                  std::to_string(std::string("%PDF-1.4 محتوى التقرير").size()) + ";Documents|" + kind +
                  "|0|جدول الأسعار|جدول الأسعار|.csv|0|" +
                  std::to_string(std::string("الصنف,السعر\nقلم,2.50\n").size()));
    const std::string copied =
        Sql("select \"AttOID\" from \"Attachments\" where \"AttRefID\" = $id and \"AttExtension\" "
            "= '.pdf'",
            forward);
    // The forwarded e-mail has its own stored object, so it does not depend on the one belonging
    // to the original.
    EXPECT_NE(copied, Sql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::to_string(stored)))
        << "a copy of its own";
    EXPECT_EQ(Content(copied), "%PDF-1.4 محتوى التقرير");
    EXPECT_EQ(
        Content(Sql("select \"AttOID\" from \"Attachments\" where \"AttRefID\" = $id and \"AttExtension\" = '.csv'",
                    forward)),
        "الصنف,السعر\nقلم,2.50\n");
    // The compose form reads the lines back: the id and the file name.
    const TagnEmail email(forward);
    EXPECT_EQ(email.Address, "b@example.com");
    EXPECT_EQ(email.Subject, "Fwd: " + std::string(sEmlArabicSubject));
    ASSERT_EQ(email.Attachments().Count(), 2);
    // The id in the line is that of the forwarded e-mail's copy, not the one passed in when
    // sending, so the line can be handed back to the agent as it is.
    EXPECT_EQ(
        email.Attachments()[0],
        Sql("select \"AttID\" from \"Attachments\" where \"AttRefID\" = $id and \"AttExtension\" = '.pdf'", forward) +
            "=تقرير.pdf");
    EXPECT_EQ(email.Attachments().ValueFromIndex(1), "جدول الأسعار.csv");
    // Neither id 0 nor an unknown id is an error: the form's message just starts out empty.
    const TagnEmail none(0);
    EXPECT_TRUE(none.Address.empty() && none.Subject.empty() && none.Body.empty());
    EXPECT_EQ(none.Attachments().Count(), 0);
    const TagnEmail missing(987654321);
    EXPECT_TRUE(missing.Address.empty());
}

TEST_F(TagnEmailStoreTest, SendDraftEmailTurnsOnlyTheUsersDraftsOutgoing) {
    // Sent is the result expected from the call, and After the direction the row has once the call
    // is done.
    struct TDraftCase {
        const char* Name;
        Integer Account;
        Integer Direction;
        bool Sent;
        Integer After;
    };
    // Two conditions have to hold: the direction is 0 and the account is one of the user's,
    // default or not. An e-mail already outgoing gives false although its direction is the wanted
    // one, since nothing was turned.
    const TDraftCase cases[] = {
        {"his draft", 7, 0, true, -1},
        {"his draft of his second account", 9, 0, true, -1},
        {"outgoing", 7, -1, false, -1},
        {"incoming", 7, 1, false, 1},
        {"another user's draft", 8, 0, false, 0},
    };
    for (const TDraftCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Int64 id = AddEmail(c.Account, c.Direction);
        EXPECT_EQ(Agent->SendDraftEmail(id), c.Sent);
        // The row is read again through the other connection, so a change that was reported but
        // not committed would fail here.
        EXPECT_EQ(Sql("select \"EmlDirection\" from \"Emails\" where \"EmlDocID\" = $id", id), std::to_string(c.After));
    }
    EXPECT_FALSE(Agent->SendDraftEmail(0));
}

TEST_F(TagnEmailStoreTest, UpdateEmailRewritesOnlyTheUsersDraftsAndTheirAttachments) {
    const Int64 draft = AddEmail(7, 0);
    const Int64 kept = StoreAttachment(draft, "أ", ".txt", "kept");
    const Int64 dropped = StoreAttachment(draft, "ب", ".txt", "dropped");
    const std::string file = File("صورة.png", "\x89PNG\r\n\x1a\n");
    // The list is the complete new set of attachments: a stored id that it names is kept, a line
    // with id 0 adds the file, and a stored attachment it does not mention is deleted.
    ASSERT_TRUE(Agent->UpdateEmail(draft, "new@example.com", "موضوع جديد", "<b>جديد</b>",
                                   std::to_string(kept) + "=أ.txt\r\n0=" + file));
    // The document's name follows the new subject, and the direction stays 0, as updating a draft
    // does not send it.
    EXPECT_EQ(Sql("select concat_ws('|', \"EmlAddress\", \"EmlSubject\", \"EmlBody\", \"DocName\", \"EmlDirection\") "
                  "from \"viewEmails\" where \"DocID\" = $id",
                  draft),
              "new@example.com|موضوع جديد|<b>جديد</b>|موضوع جديد|0");
    const std::string kind = std::to_string(Agent->LookupEmailMuniment());
    EXPECT_EQ(Sql("select string_agg(\"AttName\" || \"AttExtension\" || '@' || \"AttRefMuniment\", ',' order by "
                  "\"AttID\") from \"Attachments\" where \"AttRefID\" = $id",
                  draft),
              "أ.txt@" + kind + ",صورة.png@" + kind)
        << "the dropped one goes; the new file is filed under the e-mail kind, where the mail agent reads it";
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttID\" = " + std::to_string(dropped)), "0");
    // A list naming no stored attachment leaves none.
    ASSERT_TRUE(Agent->UpdateEmail(draft, "new@example.com", "s", "b", ""));
    // This makes an empty list different from "no change": a caller that wants to keep the
    // attachments has to name them each time.
    EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttRefID\" = $id", draft), "0");

    // Sent, received and other users' e-mails are never rewritten.
    struct TRefusedCase {
        const char* Name;
        Integer Account;
        Integer Direction;
    };
    // The same three refusals as for sending a draft: the wrong direction twice, and an account
    // that is not the user's.
    const TRefusedCase refused[] = {{"outgoing", 7, -1}, {"incoming", 7, 1}, {"another user's draft", 8, 0}};
    for (const TRefusedCase& c : refused) {
        SCOPED_TRACE(c.Name);
        const Int64 id = AddEmail(c.Account, c.Direction, "الأصل");
        const Int64 attachment = StoreAttachment(id, "ملف", ".txt", "x");
        // The empty list would delete the attachment if the call got that far, so the count of 1
        // below shows that the refusal comes before the attachments are touched.
        EXPECT_FALSE(Agent->UpdateEmail(id, "evil@example.com", "مزور", "مزور", ""));
        EXPECT_EQ(Sql("select \"EmlAddress\" || '|' || \"EmlSubject\" from \"Emails\" where \"EmlDocID\" = $id", id),
                  "client@example.com|الأصل");
        EXPECT_EQ(Sql("select count(*) from \"Attachments\" where \"AttID\" = " + std::to_string(attachment)), "1");
    }
    EXPECT_FALSE(Agent->UpdateEmail(0, "a", "b", "c", ""));
    // Refused updates have to close their transaction level just as successful ones do.
    EXPECT_FALSE(Session->Transaction()->Active());
}

TEST_F(TagnEmailStoreTest, AStateIsRecordedOnceAndOnlyOnTheUsersEmails) {
    const Int64 id = AddEmail(7, 1);
    // Rows are listed in the order they were recorded, each as state:value, and an e-mail without
    // rows gives an empty string instead of null.
    const auto states = [&] {
        return Sql("select coalesce(string_agg(\"ElstState\" || ':' || \"ElstValue\", ',' order by \"ElstID\"), '') "
                   "from \"EmlStates\" where \"ElstEmail\" = $id",
                   id);
    };
    Agent->ApplyEmailState(id, 1, true);
    Agent->ApplyEmailState(id, 1, true);
    EXPECT_EQ(states(), "1:true") << "read twice, one row";
    // A row is added only when the value differs from the last one for that state: true, false,
    // false gives two rows, not three. State 2 is the star and state 1 the read mark.
    Agent->ApplyEmailState(id, 2, true);
    Agent->ApplyEmailState(id, 2, false);
    Agent->ApplyEmailState(id, 2, false);
    EXPECT_EQ(states(), "1:true,2:true,2:false");
    // State -1, deleted, is exempt from that comparison, so the same value twice gives two rows.
    Agent->ApplyEmailState(id, -1, true);
    Agent->ApplyEmailState(id, -1, true);
    EXPECT_EQ(states(), "1:true,2:true,2:false,-1:true,-1:true") << "deleted is always recorded";
    // EmlStatus shows the outcome for each user: read is true, and the star is false because its
    // latest row says so.
    EXPECT_EQ(Sql("select \"ElsIsRead\" || '|' || \"ElsIsStar\" || '|' || \"ElsUser\" from \"EmlStatus\" where "
                  "\"ElsEmail\" = $id",
                  id),
              "true|false|" + AdminID);
    // An e-mail of account 8 is passed over silently: the call raises nothing and leaves no row.
    const Int64 others = AddEmail(8, 1);
    Agent->ApplyEmailState(others, 1, true);
    EXPECT_EQ(Sql("select count(*) from \"EmlStates\" where \"ElstEmail\" = $id", others), "0");

    Agent->ApplyEmailType(id, 30);
    EXPECT_EQ(Sql("select \"DocType\" from \"Documents\" where \"DocID\" = $id", id), "30");
    // Type 0 clears the type: the column becomes null, which Scalar shows as <null>.
    Agent->ApplyEmailType(id, 0);
    EXPECT_EQ(Sql("select \"DocType\" from \"Documents\" where \"DocID\" = $id", id), "<null>");
    Agent->ApplyEmailType(others, 30);
    EXPECT_EQ(Sql("select \"DocType\" from \"Documents\" where \"DocID\" = $id", others), "<null>");

    const Int64 reply = AddEmail(7, -1);
    Agent->LinkEmails(id, reply, eeaReply);
    // A link to 0 is stored as the number 0. Had it been null, concat_ws would have dropped it and
    // the second entry would lack its middle field. Reply is stored as action 1 and forward as 2.
    Agent->LinkEmails(id, 0, eeaForward);
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"ElksUser\", \"ElksLink\", \"ElksAction\"), ',' order by "
                  "\"ElksAction\") from \"EmlLinks\" where \"ElksEmail\" = $id",
                  id),
              AdminID + "|" + std::to_string(reply) + "|1," + AdminID + "|0|2");
}

TEST_F(TagnEmailStoreTest, TheAttachmentsAndInlineImagesOfAReceivedEmail) {
    const Int64 id = AddEmail(7, 1);
    const std::string kind = std::to_string(Agent->LookupEmailMuniment());
    // As the mail agent files them: the whole message, a part, a picture
    // shown inline, and a part without a name.
    (void)StoreAttachment(id, "email", ".msg", "From: a\r\n\r\nbody");
    (void)StoreAttachment(id, "عقد", ".docx", "PK");
    (void)StoreAttachment(id, "<a1>", ".png", "\x89PNG image bytes");
    // Written by SQL for two reasons: the fixed id 42 makes the substitute name predictable, and
    // the AttOID names an object that is not stored, which the last step needs.
    Exec(*Admin,
         "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefMuniment\", \"AttRefID\", "
         "\"AttRefNumber\", \"AttName\", \"AttCaption\", \"AttExtension\", \"AttOID\") values (42, 'Documents', " +
             kind + ", " + std::to_string(id) + ", 0, '', '', '', '999999999')");
    const TEmailAttachmentKeys keys = Agent->GatherEmailAttachments(id);
    std::vector<std::string> names;
    for (const TEmailAttachmentKey& key : keys)
        names.push_back(key.Name);
    // The name is joined with its extension. With both empty, the id stands in, padded to eight
    // digits: 42 gives ATT00000042.
    EXPECT_EQ(names, (std::vector<std::string>{"email.msg", "عقد.docx", "<a1>.png", "ATT00000042"}));
    EXPECT_EQ(keys.back().ID, 42);
    EXPECT_TRUE(Agent->GatherEmailAttachments(0).empty());

    struct TImageCase {
        const char* CID;
        const char* Bytes; // nullptr: no stream
    };
    // The prefix cid: may be in either case or absent; the rest is matched against the
    // attachment's name in angle brackets, so a1 finds <a1>. An ordinary web address, an unknown
    // id and an empty text find nothing.
    const TImageCase images[] = {
        {"cid:a1", "\x89PNG image bytes"},
        {"CID:a1", "\x89PNG image bytes"},
        {"a1", "\x89PNG image bytes"},
        {"http://example.org/a1.png", nullptr},
        {"cid:b2", nullptr},
        {"", nullptr},
    };
    for (const TImageCase& c : images) {
        SCOPED_TRACE(c.CID);
        std::unique_ptr<TMemoryStream> stream = Agent->CreateCIDImageStream(id, c.CID);
        if (c.Bytes == nullptr) {
            EXPECT_EQ(stream, nullptr);
            continue;
        }
        ASSERT_NE(stream, nullptr);
        // The stream is handed over at its beginning, so a reader can load the picture without
        // seeking first.
        EXPECT_EQ(stream->Position(), 0);
        // The stream's size is used for the comparison, as its memory is raw bytes without a
        // closing zero to rely on.
        EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size())),
                  c.Bytes);
    }
    EXPECT_EQ(Agent->CreateImageStream(0, "a1"), nullptr);
    // A picture whose stored bytes cannot be read gives none.
    Exec(*Admin, "update \"Attachments\" set \"AttName\" = '<lost>' where \"AttID\" = 42");
    // The renamed row is now found by its content id, but its stored object does not exist. The
    // failed read has to end as a null result, and the check below shows that it leaves no
    // transaction open.
    EXPECT_EQ(Agent->CreateImageStream(id, "cid:lost"), nullptr);
    EXPECT_FALSE(Session->Transaction()->Active());
}

TEST_F(TagnEmailStoreTest, LookupEmailContactFindsTheElementOfTheAddress) {
    // The second row has the right form but belongs to another Guid, so its address must not be
    // found. The first id is again 2^53 + 1, to catch any loss of digits.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdValue\") values ('Elements', "
                 "9007199254740993, 'client@example.com'), ('Other', 5, 'other@example.com')");
    EXPECT_EQ(Agent->LookupEmailContact("client@example.com"), 9007199254740993LL);
    EXPECT_EQ(Agent->LookupEmailContact("other@example.com"), 0);
    // The quotes in the address are compared as plain text, so no row matches.
    EXPECT_EQ(Agent->LookupEmailContact("x' or '1'='1"), 0);
}

TEST_F(TagnEmailStoreTest, TheMailListHoldsTheUsersAccountsMessagesWithTheirFolders) {
    // Five e-mails of the administrator's accounts, one for each folder, followed by one of
    // account 8 that must stay out of the list.
    const Int64 inbox = AddEmail(7, 1, "وارد");
    const Int64 outbox = AddEmail(9, -1, "صادر");
    const Int64 sent = AddEmail(7, -1, "مرسل");
    const Int64 draft = AddEmail(7, 0, "مسودة");
    const Int64 deleted = AddEmail(9, 1, "محذوف");
    (void)AddEmail(8, 1, "لغيره");
    // State 4 makes the outgoing e-mail a sent one, -1 a deleted one, and 2 puts the star on the
    // received one. The last row is the other user's read mark on that same e-mail, which must not
    // count for the administrator.
    Exec(*Admin, "insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") values (" +
                     std::to_string(sent) + ", " + AdminID + ", 4, true), (" + std::to_string(deleted) + ", " +
                     AdminID + ", -1, true), (" + std::to_string(inbox) + ", " + AdminID + ", 2, true), (" +
                     std::to_string(inbox) + ", 424242, 1, true)");
    Exec(*Admin, "update \"Emails\" set \"EmlIsDeleted\" = true where \"EmlDocID\" = " + std::to_string(deleted));

    TEmailMessages messages;
    messages.Reload();
    ASSERT_EQ(messages.Count(), 5) << "the other user's account is not listed";
    struct TFolderCase {
        Int64 ID;
        Integer Folder;
        const char* Account;
    };
    // The direction decides between received (1), outgoing (3) and draft (4); the sent state moves
    // outgoing mail to 2. Deleted mail goes to 5 whatever its direction: the last case was
    // received and would otherwise be in 1.
    const TFolderCase folders[] = {
        {inbox, 1, "مكتب الرياض"}, {outbox, 3, "الدعم"},  {sent, 2, "مكتب الرياض"},
        {draft, 4, "مكتب الرياض"}, {deleted, 5, "الدعم"},
    };
    for (size_t i = 0; i < std::size(folders); ++i) {
        SCOPED_TRACE(folders[i].ID);
        // The cases stand in the order in which the e-mails were written, so the position in the
        // table is also the expected position in the list.
        const TEmailMessage* message = messages.Items(static_cast<Int64>(i));
        EXPECT_EQ(message->ID(), folders[i].ID) << "in date and id order";
        EXPECT_EQ(message->MsgFilter(), folders[i].Folder);
        EXPECT_EQ(message->AccountName(), folders[i].Account);
        EXPECT_EQ(&message->Items(), &messages);
    }
    // This pointer is used only up to the first Reload below; after that the messages are looked
    // up again by id.
    const TEmailMessage* first = messages.Find(inbox);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->AccountEmail(), "riyadh@example.org");
    EXPECT_EQ(first->Address(), "client@example.com");
    EXPECT_EQ(first->Subject(), "وارد");
    EXPECT_FALSE(first->IsRead()) << "another user's read state is his own";
    EXPECT_TRUE(first->IsStar());
    // The e-mail of account 8 was written later and has a higher id, but as it is not listed it
    // does not raise the maximum.
    EXPECT_EQ(messages.MaxID(), deleted);
    EXPECT_EQ(messages.IsReadCount(), 0);
    EXPECT_EQ(messages.IsStarCount(), 1);
    EXPECT_EQ(messages.IsDeleteCount(), 1);
    // New means not yet read, whatever the folder, so sent, draft and deleted messages count too:
    // 5 listed less 0 read, and 4 once one is read.
    EXPECT_EQ(messages.NewCount(), 5);
    EXPECT_EQ(messages.Find(424242), nullptr);

    // Read once, recorded once; marking read is one-way.
    messages.HitIsRead(inbox);
    messages.HitIsRead(inbox);
    // An id that is not in the list is ignored.
    messages.HitIsRead(987654321);
    EXPECT_TRUE(first->IsRead());
    EXPECT_EQ(messages.IsReadCount(), 1);
    EXPECT_EQ(messages.NewCount(), 4);
    // The count is limited to the administrator because the other user's read mark on this e-mail
    // is already in the table.
    EXPECT_EQ(Sql("select count(*) from \"EmlStates\" where \"ElstState\" = 1 and \"ElstUser\" = " + AdminID), "1");
    // Deleting twice restores it.
    messages.HitIsDelete(draft);
    // The draft joins the e-mail that was deleted from the start, making two, and moves from
    // folder 4 to 5; the second call takes both changes back.
    EXPECT_EQ(messages.IsDeleteCount(), 2);
    EXPECT_EQ(messages.Find(draft)->MsgFilter(), 5);
    messages.HitIsDelete(draft);
    EXPECT_EQ(messages.IsDeleteCount(), 1);
    EXPECT_EQ(messages.Find(draft)->MsgFilter(), 4);
    // Restoring does not remove the first row but records a second one with false, and the latest
    // of the two decides.
    EXPECT_EQ(Sql("select string_agg(\"ElstValue\"::text, ',' order by \"ElstID\") from \"EmlStates\" where "
                  "\"ElstEmail\" = $id",
                  draft),
              "true,false");

    // New mail: only the messages above the highest id, each announced.
    const Int64 later = Agent->SendEmail("new@example.com", "جديد", "b", "");
    (void)AddEmail(8, 1, "لغيره");
    std::vector<Int64> announced;
    // The callback runs once for each added message and gets the list itself as sender. The second
    // new e-mail, of account 8, also has an id above the maximum but is neither added nor
    // announced.
    messages.LoadNewMessages([&](TObject* vSender, TEmailMessage* vEmail) {
        EXPECT_EQ(vSender, &messages);
        announced.push_back(vEmail->ID());
    });
    EXPECT_EQ(announced, std::vector<Int64>{later});
    EXPECT_EQ(messages.Count(), 6);
    EXPECT_EQ(messages.MaxID(), later);
    // The callback may be null. Nothing is added this time, since the maximum already stands at
    // the latest message.
    messages.LoadNewMessages(nullptr);
    EXPECT_EQ(messages.Count(), 6);
    // The user's own states come back with the list: read, and deleted
    // until he restores it.
    messages.HitIsDelete(outbox);
    // The list is now built from the database alone, so the counts below show what was stored and
    // not what the objects remembered: one read message, and two deleted ones, outbox and the one
    // deleted at the start.
    messages.Reload();
    EXPECT_EQ(messages.Count(), 6);
    EXPECT_EQ(messages.IsReadCount(), 1);
    EXPECT_TRUE(messages.Find(inbox)->IsRead());
    EXPECT_EQ(messages.IsDeleteCount(), 2);
    EXPECT_TRUE(messages.Find(outbox)->IsDeleted());
    EXPECT_FALSE(messages.Find(draft)->IsDeleted());
    // This e-mail also carries EmlIsDeleted, set by the update near the start of the test. The
    // user's own later state false outweighs that general mark when the list is loaded again.
    messages.HitIsDelete(deleted);
    messages.Reload();
    EXPECT_FALSE(messages.Find(deleted)->IsDeleted()) << "restored by him, though marked deleted for all";
}

} // namespace
