// The GPS application's session on a database of the test PostgreSQL: its
// log-in check, its users and its item look-ups.
#include "core/maps/mapSessions.h"

#include "core/maps/tests/mapGPSDatabase.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmmd5.h"

#include "platform/os/osDesktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using maptest::TGPSDatabase;

// Every test shares one database, made once for the suite, while each test gets its own session.
// Rows therefore outlive a test, and a test that depends on who is in "Users" empties that table
// first.
class TmapSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a cluster Db stays null, and the test bodies use it unchecked.
        if (kvtest::ClusterConnInfo().empty()) return;
        Db = new TGPSDatabase;
    }
    static void TearDownTestSuite() {
        delete Db;
        Db = nullptr;
    }
    void SetUp() override {
        KV_REQUIRE_PG();
        Session = rtl::New<TmapSession>();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp ended early, so Session may still be null
        // here.
        if (Session && Session->Connected()) (void)Session->Disconnect();
        Session.reset();
    }
    // Connects as vUser; the refusal's text, "" on success.
    std::string LogIn(const std::string& vUser, const std::string& vPass) {
        // A refused log-in leaves Connected() false, so the next try skips this and starts with
        // the database connection still open.
        if (Session->Connected()) (void)Session->Disconnect();
        try {
            // Only a thrown error gives its own text; a plain false gives "not connected", so
            // comparing with MsgLogin also proves that Connect threw.
            return Session->Connect(Db->LoginParams(vUser, vPass)) ? std::string() : std::string("not connected");
        } catch (const std::exception& error) {
            return error.what();
        }
    }
    static TGPSDatabase* Db;
    std::unique_ptr<TmapSession> Session;
};

TGPSDatabase* TmapSessionTest::Db = nullptr;

} // namespace

TEST_F(TmapSessionTest, NobodyLogsInBeforeTheFirstAdministratorThenNamesIgnoreCaseAndPasswordsTheirHash) {
    Db->Exec("delete from \"Users\"");
    // An empty table refuses every log-in and leaves the connection open.
    EXPECT_EQ(LogIn("admin", ""), std::string(TmapSession::MsgLogin));
    EXPECT_FALSE(Session->Connected());
    ASSERT_NE(Session->GetDB(), nullptr);
    EXPECT_TRUE(Session->GetDB()->Connected());
    EXPECT_EQ(Session->User().ID, 0);
    // The first administrator, made explicitly on that connection.
    Session->AddUser("Khalid", "كلمة-سر-١", false);
    const std::string stored = Db->Value("select \"UsrPass\" from \"Users\"");
    EXPECT_TRUE(mapSessions::IsSaltedHash(stored)) << stored;
    // The unsalted MD5 must not appear inside the stored text either.
    EXPECT_EQ(stored.find(prmmd5::MD5Str(std::string_view("كلمة-سر-١"))), std::string::npos);

    // The only user is an administrator whatever UsrIsAdmin holds.
    struct Case {
        const char* Name;
        const char* Pass;
        bool Logs;
    } const cases[] = {{"KHALID", "كلمة-سر-١", true},
                       {"khalid", "كلمة-سر-١", true},
                       {"Khalid", "كلمة-سر-2", false},
                       {"Khalid ", "كلمة-سر-١", false},
                       {"", "", false}};
    // Case is ignored but blanks are not trimmed: "KHALID" gets in, "Khalid " does not. The third
    // password differs from the right one in its last character only.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + "/" + c.Pass);
        EXPECT_EQ(LogIn(c.Name, c.Pass), c.Logs ? "" : std::string(TmapSession::MsgLogin));
        EXPECT_EQ(Session->Connected(), c.Logs);
        if (!c.Logs) continue;
        // AddUser was given false above, so this comes from being the only user.
        EXPECT_TRUE(Session->User().IsAdmin);
        EXPECT_EQ(Session->Capsules()->AccessLevel(), 1);
        // The session keeps the password's plain MD5, not the salted text of the table.
        EXPECT_EQ(Session->User().Pass, prmmd5::MD5Str(std::string_view("كلمة-سر-١")));
        EXPECT_EQ(Db->Value("select \"UsrID\" from \"Users\""), std::to_string(Session->User().ID));
    }
    // The session variable "User" holds the id.
    ASSERT_EQ(LogIn("Khalid", "كلمة-سر-١"), "");
    // The last case was refused, hence the new log-in. A PostgreSQL setting belongs to its
    // connection, so it has to be read over the session's own and not over Db's.
    TmapTransaction transaction(*Session->GetDB());
    std::string variable;
    transaction.TRExecute(
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select current_setting('globals.User')");
            if (Command.Execute(true)) variable = Command.Fields()->Items(0)->GetAsText();
        },
        false);
    EXPECT_EQ(variable, std::to_string(Session->User().ID));
    EXPECT_EQ(transaction.ServerEncoding(), "UTF8");

    // With a second user, UsrIsAdmin counts; a new password replaces the old.
    Session->AddUser("Sara", "sara-pw", false);
    ASSERT_EQ(LogIn("sara", "sara-pw"), "");
    EXPECT_FALSE(Session->User().IsAdmin);
    EXPECT_EQ(Session->Capsules()->AccessLevel(), 0);
    Session->ChangeUserPass(Session->User().ID, "new-pw");
    // LogIn disconnects first, so the old password is checked against the changed row.
    EXPECT_EQ(LogIn("Sara", "sara-pw"), std::string(TmapSession::MsgLogin));
    EXPECT_EQ(LogIn("Sara", "new-pw"), "");
}

TEST_F(TmapSessionTest, TheMainStepOpensTheOptionsEntryOnlyWhileShiftIsHeld) {
    // Reports Shift as the test sets it and every other key as up.
    class TShiftDesktop : public osDesktop::TDefaultDesktop {
    public:
        bool IsKeyDown(int VirtualKey) const override { return Shift && VirtualKey == 0x10; }
        bool Shift = false;
    };
    const auto desktop = std::make_shared<TShiftDesktop>();
    // SetDesktop hands back the desktop it replaces; the destructor restores that one even when an
    // ASSERT leaves the test early.
    const struct TDesktopScope {
        std::shared_ptr<osDesktop::IDesktop> Previous;
        ~TDesktopScope() { (void)osDesktop::SetDesktop(Previous); }
    } scope{osDesktop::SetDesktop(desktop)};
    ASSERT_NE(Session->Capsules(), nullptr);
    // The entry's handler holds this counter by reference, so it may run only while the test body
    // does.
    int opened = 0;
    (void)TSeedItem::Create<TProcSeed>(Session->Capsules(), "OptionsMnu",
                                       [&](TSeedItem*, const std::shared_ptr<IMiscParams>&) { ++opened; });
    Session->RunMainDictate();
    EXPECT_EQ(opened, 0) << "no Shift: the main step opens nothing";
    desktop->Shift = true;
    Session->RunMainDictate();
    EXPECT_EQ(opened, 1);
}

TEST_F(TmapSessionTest, AnOldMD5PasswordLogsInOnceAndIsHashedAgain) {
    Db->Exec("delete from \"Users\"");
    // Written directly, since AddUser would store a salted hash. The second row makes Omar's
    // UsrIsAdmin count instead of the rule for an only user.
    Db->Exec("insert into \"Users\" (\"UsrName\", \"UsrPass\", \"UsrIsAdmin\") values ('Omar', '" +
             prmmd5::MD5Str(std::string_view("omar-1")) + "', true), ('Huda', 'x', false)");
    EXPECT_EQ(LogIn("Omar", "omar-2"), std::string(TmapSession::MsgLogin));
    ASSERT_EQ(LogIn("omar", "omar-1"), "");
    EXPECT_TRUE(Session->User().IsAdmin);
    // The successful log-in itself replaced the MD5 text, so the next one is checked against the
    // salted hash.
    const std::string stored = Db->Value("select \"UsrPass\" from \"Users\" where \"UsrName\" = 'Omar'");
    EXPECT_TRUE(mapSessions::IsSaltedHash(stored)) << stored;
    EXPECT_EQ(LogIn("Omar", "omar-1"), "");
    // A row whose text is neither a hash nor an MD5 text lets nobody in, its MD5 text included.
    EXPECT_EQ(LogIn("Huda", "x"), std::string(TmapSession::MsgLogin));
}

TEST_F(TmapSessionTest, LookupsReadEmptyValuesForMissingRowsAndNoStatementForIdZero) {
    Db->Exec("delete from \"Users\"");
    Db->Exec("delete from \"Items\"");
    Db->Exec("insert into \"Items\" (\"ItmID\", \"ItmParent\", \"ItmName\", \"ItmPrice\") values "
             "(10, null, 'مضخات', null), (11, 10, 'مضخة غاطسة', 922337203685477.5807)");
    // "Accounts" is not emptied here, so id 7 must stay unused by the suite's other tests.
    Db->Exec("insert into \"Accounts\" (\"AccID\", \"AccName\") values (7, 'شركة النقل')");
    // This refusal is needed: it opens the connection over which AddUser then writes the first
    // user.
    EXPECT_EQ(LogIn("x", "y"), std::string(TmapSession::MsgLogin));
    Session->AddUser("Khalid", "pw", true);
    ASSERT_EQ(LogIn("Khalid", "pw"), "");

    EXPECT_EQ(Session->LookupItemParent(11), 10);
    EXPECT_EQ(Session->LookupItemParentName(11), "مضخات");
    // These 19 digits exceed what a double holds exactly, so a price read through floating point
    // would not match.
    EXPECT_EQ(Session->LookupItemPrice(11), rtl::StrToCurr("922337203685477.5807"));
    // Item 10 exists with a null parent and price, item 99 not at all; both read as 0, "" and a
    // zero price.
    EXPECT_EQ(Session->LookupItemParent(10), 0);
    EXPECT_EQ(Session->LookupItemParentName(10), "");
    EXPECT_EQ(Session->LookupItemPrice(10), Currency());
    EXPECT_EQ(Session->LookupItemParent(99), 0);
    EXPECT_EQ(Session->LookupItemParentName(99), "");
    EXPECT_EQ(Session->LookupItemPrice(99), Currency());

    // The prefix selects the columns: "Acc" reads "AccName" by "AccID", "Usr" reads "UsrName" by
    // "UsrID".
    EXPECT_EQ(Session->LookupName("Accounts", "Acc", 7), "شركة النقل");
    EXPECT_EQ(Session->LookupName("Users", "Usr", Session->User().ID), "Khalid");
    EXPECT_EQ(Session->LookupName("Accounts", "Acc", 8), "");
    // Id 0 sends nothing: a table that does not exist answers "" without an error.
    EXPECT_EQ(Session->LookupName("NoSuchTable", "Nst", 0), "");
    EXPECT_ANY_THROW((void)Session->LookupName("NoSuchTable", "Nst", 1));
    // Row 7 exists, so the error can only come from the table name with its embedded quote.
    EXPECT_ANY_THROW((void)Session->LookupName("Accounts\" where 1=1 --", "Acc", 7));
}
