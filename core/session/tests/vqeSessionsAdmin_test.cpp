// The session's administration services on a firm database of the test
// PostgreSQL: user and contact replacement, profile copy, the database's jobs
// in the job agent (with a running pgagent), and a replication run.
#include "core/session/vqeSessions.h"
#include "core/session/vqeSyncManager.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEnginesFavorites.h"
#include "framework/engines/prmVQL.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osProcess.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Scalar;

// Statements as one simple query, committed.
void Statements(TprmPGConnection& vConnection, const std::string& vSQL) {
    // PostgreSQL runs the statements of one simple query as a single implicit transaction. If a
    // later statement of the string fails, the earlier ones are undone with it, so a test's tables
    // and rows are set up whole or not at all.
    vConnection.Execute(vSQL);
}

using vqetest::TFirmDatabase;

// A firm database with its administrator logged in on Session, and a second
// user, a clerk.
class TvqeSessionAdminTest : public ::testing::Test {
protected:
    // Order matters here: the administrator's row has to be in the database before Session can log
    // in as him, and AddUser works through Admin, so Admin is set first. When the log-in assertion
    // fails, SetUp returns at once with both ids still 0, and GoogleTest leaves out the test body
    // but still calls TearDown.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        Session = rtl::New<TvqeSession>();
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        AdminID = Session->UserID();
        ClerkID = AddUser("clerk");
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when Session may still be null, and
        // after tests that log out themselves. Hence the checks before the log-out.
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }
    // Reads over Admin, a connection apart from the session's, so it sees just what the session
    // has committed. A change left in an open transaction would look as if it had not happened.
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    // A statement on the session's own connection (its settings are that server session's).
    std::string SessionSql(const std::string& SQL) { return Scalar(*Session->GetDB(), SQL); }
    std::string Id(Integer vID) { return std::to_string(vID); }
    // A user who is no administrator; his id.
    Integer AddUser(const std::string& vLogin) {
        // The login is put between the quotes as it stands, so callers pass a plain word without
        // an apostrophe. The row goes in behind the session's back: lists the session loaded at
        // its log-in do not know the new user.
        Statements(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsAdmin\", \"UsrIsCategory\") "
                           "values ('مستخدم " +
                               vLogin + "', '" + vLogin + "', false, false)");
        // The id is looked up by login, so each login may be used once per database. If no row
        // came back, std::stoi would throw on the empty text and end the test there.
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }

    // Members are destroyed in reverse order, so Session and Admin go before Firm and their
    // connections do not outlive the object that stands for the database.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
    Integer AdminID = 0;
    Integer ClerkID = 0;
};

// Tables of modules the test database holds, made here where no schema project
// of the build brings them ("MunLocks" is the documents schema's), and one row
// each for both users.
void AddModuleTables(TprmPGConnection& vAdmin, Integer vFrom, Integer vOther) {
    // Some columns that name no user get the same number as vFrom on purpose: "TkuNumber" and
    // "MnlcMuniment". A replacement that went by value instead of by column would change them too,
    // and Where would show it. The rows of vOther in "Tasks" and "Audits" are there to stay
    // untouched.
    const std::string from = std::to_string(vFrom), other = std::to_string(vOther);
    Statements(
        vAdmin,
        "create table if not exists \"Tasks\" (\"TskID\" bigserial primary key, \"TskUser\" integer);"
        "create table if not exists \"TskUsers\" (\"TkuUser\" integer, \"TkuLink\" integer, \"TkuNumber\" integer);"
        "insert into \"Tasks\" (\"TskUser\") values (" +
            from + "), (" + other + ");" +
            "insert into \"TskUsers\" (\"TkuUser\", \"TkuLink\", \"TkuNumber\") values (" + from + ", " + from + ", " +
            from + ");" + "insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\") values (" + from +
            ", " + from + ", 1);" +
            "insert into \"Audits\" (\"AdtKey\", \"AdtAction\", \"AdtUser\") values ('Bills:1', 'Post', " + from +
            "), ('Bills:2', 'Post', " + other + ");" +
            "insert into \"ChatLog\" (\"chtlName\", \"chtlUser\", \"chtlTargetUser\") values ('hi', " + other + ", " +
            from + ");" +
            "insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbUser\") values (nextval('SeqTlbID'), 'bar', " +
            from + ");");
}

// Where each user reference stands: "table:from-count/other-count" joined by blanks.
std::string Where(TprmPGConnection& vAdmin, Integer vFrom, Integer vTo) {
    // With ids 12 and 13, "Tasks:1/0" means one row of user 12 and none of 13, and a full move
    // turns it into "Tasks:0/1". "TkuNumber:" and the part after "@" give column values instead of
    // counts, because those columns must not move. For "TskUsers" a row counts when both its user
    // columns hold the same id, so a half-moved row counts on neither side. concat_ws leaves out a
    // part that is null, as when string_agg finds no row.
    const std::string from = std::to_string(vFrom), to = std::to_string(vTo);
    return Scalar(vAdmin, "select concat_ws(' ', "
                          "'Tasks:' || (select count(*) from \"Tasks\" where \"TskUser\" = " +
                              from +
                              ") || '/' || "
                              "(select count(*) from \"Tasks\" where \"TskUser\" = " +
                              to +
                              "), "
                              "'TskUsers:' || (select count(*) from \"TskUsers\" where \"TkuUser\" = " +
                              from + " and \"TkuLink\" = " + from +
                              ") || '/' || "
                              "(select count(*) from \"TskUsers\" where \"TkuUser\" = " +
                              to + " and \"TkuLink\" = " + to +
                              "), "
                              "'TkuNumber:' || (select string_agg(\"TkuNumber\"::text, ',') from \"TskUsers\"), "
                              "'MunLocks:' || (select count(*) from \"MunLocks\" where \"MnlcUser\" = " +
                              from +
                              ") || '/' || "
                              "(select count(*) from \"MunLocks\" where \"MnlcUser\" = " +
                              to +
                              ") || "
                              "'@' || (select string_agg(\"MnlcMuniment\"::text, ',') from \"MunLocks\"), "
                              "'Audits:' || (select count(*) from \"Audits\" where \"AdtUser\" = " +
                              from +
                              ") || '/' || "
                              "(select count(*) from \"Audits\" where \"AdtUser\" = " +
                              to +
                              "), "
                              "'ChatLog:' || (select count(*) from \"ChatLog\" where \"chtlTargetUser\" = " +
                              from +
                              ") || '/' || "
                              "(select count(*) from \"ChatLog\" where \"chtlTargetUser\" = " +
                              to +
                              "), "
                              "'Toolbars:' || (select count(*) from \"Toolbars\" where \"TlbUser\" = " +
                              from +
                              ") || '/' || "
                              "(select count(*) from \"Toolbars\" where \"TlbUser\" = " +
                              to + "))");
}

} // namespace

// --- user and contact replacement ---------------------------------------------------------------

TEST_F(TvqeSessionAdminTest, ReplaceUserMovesThePresentTablesWithTriggersHeldOff) {
    // The target is a fresh user who owns nothing, so his counts start at 0. The administrator
    // holds the other rows and serves as the bystander.
    const Integer third = AddUser("third");
    AddModuleTables(*Admin, ClerkID, AdminID);
    // A trigger that refuses every change: replica mode does not run it.
    Statements(*Admin, "create function refuse() returns trigger as $$ begin raise exception 'refused'; end $$ "
                       "language plpgsql; create trigger audits_refuse before update on \"Audits\" "
                       "for each row execute function refuse()");
    // The starting state is asserted, since the check after the call would prove little if the
    // rows had never stood under the clerk.
    ASSERT_EQ(Where(*Admin, ClerkID, third), "Tasks:1/0 TskUsers:1/0 TkuNumber:" + Id(ClerkID) + " MunLocks:1/0@" +
                                                 Id(ClerkID) + " Audits:1/0 ChatLog:1/0 Toolbars:1/0");

    // Moving the "Audits" row is an update, so the refusing trigger would raise and stop the call
    // if it were run.
    Session->ReplaceUser(ClerkID, third);

    // Each count pair has flipped from 1/0 to 0/1, while "TkuNumber" and the value after "@" still
    // show the clerk's id, although they held the same number as the columns that moved.
    EXPECT_EQ(Where(*Admin, ClerkID, third), "Tasks:0/1 TskUsers:0/1 TkuNumber:" + Id(ClerkID) + " MunLocks:0/1@" +
                                                 Id(ClerkID) + " Audits:0/1 ChatLog:0/1 Toolbars:0/1")
        << "named columns and, where none is named, the ...User columns move; other columns stay";
    EXPECT_EQ(Sql("select count(*) from \"Tasks\" where \"TskUser\" = " + Id(AdminID)), "1");
    EXPECT_EQ(Sql("select count(*) from \"Audits\" where \"AdtUser\" = " + Id(AdminID)), "1");
    // The setting belongs to the server session and would outlast the call. Left at "replica",
    // later writes of the logged-in user would silently skip ordinary triggers.
    EXPECT_EQ(SessionSql("show session_replication_role"), "origin");
    EXPECT_EQ(Sql("select count(*) from \"Users\" where \"ElmID\" = " + Id(ClerkID)), "1") << "the user itself stays";
}

TEST_F(TvqeSessionAdminTest, AnErrorHalfWayLeavesNothingMovedAndTheTriggersOn) {
    const Integer third = AddUser("third");
    AddModuleTables(*Admin, ClerkID, AdminID);
    // "Audits" and "Toolbars" come before "Tasks"; "Tasks" refuses the new user.
    Statements(*Admin, "alter table \"Tasks\" add constraint no_third check (\"TskUser\" <> " + Id(third) + ")");
    // Taken after the constraint is added and before the call, so the comparison below covers the
    // counts and the kept values in one string.
    const std::string before = Where(*Admin, ClerkID, third);

    // "(nothing raised)" is the text for a call that returned normally. The message itself comes
    // from the server's check constraint, so the test asks only that something was raised.
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { Session->ReplaceUser(ClerkID, third); }), "(nothing raised)");

    // By the time "Tasks" fails, rows of the earlier tables have already been rewritten. They
    // stand under the clerk again only if the whole replacement is one transaction that was rolled
    // back.
    EXPECT_EQ(Where(*Admin, ClerkID, third), before);
    EXPECT_EQ(SessionSql("show session_replication_role"), "origin");
    // The session goes on working, with triggers.
    Statements(*Admin, "create table \"Probe\" (\"PrbID\" integer); create function probe() returns trigger as $$ "
                       "begin new.\"PrbID\" := 42; return new; end $$ language plpgsql; "
                       "create trigger probe before insert on \"Probe\" for each row execute function probe()");
    // The trigger turns the inserted 1 into 42. Reading 1 back would mean that the session's
    // connection still runs with triggers held off, whatever the setting reports.
    Session->RunSQL("insert into \"Probe\" values (1)");
    EXPECT_EQ(Sql("select \"PrbID\" from \"Probe\""), "42");
}

TEST_F(TvqeSessionAdminTest, ReplaceUserRefusesWithNothingChanged) {
    AddModuleTables(*Admin, ClerkID, AdminID);
    const std::string before = Where(*Admin, ClerkID, AdminID);
    // Message is a std::string and not a literal because the last case builds the clerk's id into
    // it. In that case the source is a real user, so the missing target alone causes the refusal.
    const struct {
        const char* Name;
        Integer From, To;
        std::string Message;
    } cases[] = {
        {"no source", 0, AdminID, "Cannot replace the user: both must be given"},
        {"no target", ClerkID, 0, "Cannot replace the user: both must be given"},
        {"the same", ClerkID, ClerkID, "Cannot replace the user: both are the same"},
        {"unknown target", ClerkID, 987654321,
         "Cannot replace the user: " + Id(ClerkID) + " or 987654321 does not exist"},
    };
    // SCOPED_TRACE adds the case's name to a failure, which the shared expectation line could not
    // tell apart otherwise.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { Session->ReplaceUser(c.From, c.To); }), c.Message);
    }
    // A login that may not hold off triggers.
    const std::string role = "clerk_" + Firm.Name;
    // Roles belong to the whole cluster and not to one database. The name therefore carries the
    // firm database's name, and the role is dropped by hand further down.
    Statements(*Admin, "create role \"" + role + "\" nosuperuser");
    // "set role" lasts on this connection until it is reset, so the next call runs with the rights
    // of a login that is no superuser, while the session's user is still the administrator.
    Session->RunSQL(TSQLText::Trusted("set role \"" + role + "\""));
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { Session->ReplaceUser(ClerkID, AdminID); }),
              "Cannot replace the user: the database login may not hold off triggers (session_replication_role "
              "needs a superuser)");
    // Goes back to the connection's own login before the role is dropped. The steps after this use
    // the same connection and would otherwise run under a role that no longer exists.
    Session->RunSQL("reset role");
    Statements(*Admin, "drop role \"" + role + "\"");
    EXPECT_EQ(Where(*Admin, ClerkID, AdminID), before);

    // Nobody but an administrator.
    Session->ChangeUserPass(ClerkID, "كلمة-سر");
    // A second session beside the first: the right to replace depends on who is logged in, so the
    // clerk needs a log-in of his own, with the password just set for him.
    auto clerk = rtl::New<TvqeSession>();
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    // These two values have to take the place of the administrator's name and password in the bag.
    // Otherwise the log-in would be his and the refusals below would not come.
    params->AddValue("UserName", TValue::From(std::string("clerk")));
    params->AddValue("Password", TValue::From(std::string("كلمة-سر")));
    ASSERT_TRUE(clerk->Connect(params));
    // Both ids exist and differ, so the arguments give no reason to refuse and the answer rests on
    // the rights alone.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { clerk->ReplaceUser(ClerkID, AdminID); }),
              "Cannot replace the user: only an administrator may do it");
    // The test has made no contacts, yet the message speaks of rights: whether the user may do it
    // is settled before the ids are looked up.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { clerk->ReplaceContacts(1, 2); }),
              "Cannot replace the contact: only an administrator may do it");
    (void)clerk->Disconnect();
    EXPECT_EQ(Where(*Admin, ClerkID, AdminID), before);
}

TEST_F(TvqeSessionAdminTest, ReplaceUserMergesTheTwoUsersCheckOutRowsIntoOne) {
    // "MunLocks" holds one row per user; a null record is a row that holds nothing.
    const Integer third = AddUser("third");
    // Kept as text because both ids go into the SQL rows and into the expected results of the
    // table below.
    const std::string from = Id(ClerkID), to = Id(third);
    // Rows holds the value tuples in the order user, muniment, id, name. After is the row expected
    // for the target, written "user:muniment/id/name" with "-" for null. The ids from 5000000001
    // up do not fit into 32 bits, so a merge that narrowed "MnlcID" would show a wrong number.
    const struct {
        const char* Name;
        std::string Rows;
        std::string After;
    } cases[] = {
        {"the target has none", "(" + from + ", 7, 5000000001, 'عقد الإيجار')", to + ":7/5000000001/عقد الإيجار"},
        {"the target's row holds nothing", "(" + from + ", 7, 5000000001, 'عقد'), (" + to + ", null, null, 'قديم')",
         to + ":7/5000000001/عقد"},
        {"both hold a record: the target keeps his",
         "(" + from + ", 7, 5000000001, 'عقد'), (" + to + ", 8, 5000000002, 'فاتورة')", to + ":8/5000000002/فاتورة"},
        {"the source's row holds nothing", "(" + from + ", null, null, 'x'), (" + to + ", 8, 5000000002, 'فاتورة')",
         to + ":8/5000000002/فاتورة"},
        {"neither holds a record", "(" + from + ", null, null, 'x'), (" + to + ", null, null, 'y')", to + ":-/-/y"},
    };
    // The clerk's id is part of the filter so that a row left behind for him would appear in the
    // result. The administrator was created first and has the lowest id, so the ordering puts his
    // row in front.
    const std::string rows = "select string_agg(\"MnlcUser\" || ':' || coalesce(\"MnlcMuniment\"::text, '-') || '/' "
                             "|| coalesce(\"MnlcID\"::text, '-') || '/' || \"MnlcName\", ' ' order by \"MnlcUser\") "
                             "from \"MunLocks\" where \"MnlcUser\" in (" +
                             from + ", " + to + ", " + Id(AdminID) + ")";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptying the table first makes the cases independent of each other: without it the
        // target's merged row from one case would still be there in the next.
        Statements(*Admin, "delete from \"MunLocks\"; insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", "
                           "\"MnlcID\", \"MnlcName\") values " +
                               c.Rows + ", (" + Id(AdminID) + ", 9, 1, 'للمدير')");
        // Changing the clerk's row to the target's id would give the target two rows whenever he
        // already has one, so the two have to be merged. Using EXPECT here lets the remaining
        // cases run even if one of them raises.
        EXPECT_NO_THROW(Session->ReplaceUser(ClerkID, third));
        // The rule behind the cases: the target's row stays if it holds a record, or if neither
        // row does. Otherwise the source's row takes its place, name included, as when "قديم"
        // gives way to "عقد". The source ends with no row each time.
        EXPECT_EQ(Sql(rows), Id(AdminID) + ":9/1/للمدير " + c.After) << "the administrator's row stays";
    }
}

TEST_F(TvqeSessionAdminTest, ReplaceContactsRewritesEveryContactColumn) {
    // The columns come in different shapes: "ApptContact" and "SppsContact" are integer and
    // "SublContact" is bigint, and all of them must be rewritten. "ApptUser" and the text column
    // "SublContactName" are there to prove that they are left alone.
    Statements(*Admin, "create table if not exists \"Contacts\" (\"CntPhone\" text) inherits (\"Elements\");"
                       "create table if not exists \"Appointments\" (\"ApptID\" serial, \"ApptContact\" integer, "
                       "\"ApptUser\" integer);"
                       "create table \"Sublets\" (\"SublID\" serial, \"SublContact\" bigint, \"SublContactName\" text);"
                       "create table if not exists \"Supports\" (\"SppsID\" serial, \"SppsContact\" integer)");
    Statements(*Admin, "insert into \"Contacts\" (\"ElmName\", \"ElmClassName\") values ('علي', 'Contacts'), "
                       "('عمر', 'Contacts')");
    // The ids come from the database's sequence and cannot be foreseen, so they are read back by
    // name and the expected strings are built from them.
    const Integer first = std::stoi(Sql("select \"ElmID\" from \"Contacts\" where \"ElmName\" = 'علي'"));
    const Integer second = std::stoi(Sql("select \"ElmID\" from \"Contacts\" where \"ElmName\" = 'عمر'"));
    const std::string a = Id(first), b = Id(second);
    // The first contact's id is also written into "ApptUser" and "SublContactName", where it is
    // not a contact reference. The second appointment already belongs to the target and must come
    // through unchanged.
    Statements(*Admin, "insert into \"Appointments\" (\"ApptContact\", \"ApptUser\") values (" + a + ", " + a + "), (" +
                           b +
                           ", 0);"
                           "insert into \"Sublets\" (\"SublContact\", \"SublContactName\") values (" +
                           a + ", '" + a +
                           "');"
                           "insert into \"Supports\" (\"SppsContact\") values (" +
                           a + ")");
    // Puts the three tables into one string: appointments as "contact/user" in the order they were
    // made, then the sublet as "contact/name", then the support's contact.
    const std::string rows =
        "select concat_ws(' ', (select string_agg(\"ApptContact\" || '/' || \"ApptUser\", ',' "
        "order by \"ApptID\") from \"Appointments\"), (select string_agg(\"SublContact\" || '/' || "
        "\"SublContactName\", ',') from \"Sublets\"), (select string_agg(\"SppsContact\"::text, ',') "
        "from \"Supports\"))";

    // The clerk's id does exist, but among the users. The check therefore has to look in
    // "Contacts" and not merely for some element with that number.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { Session->ReplaceContacts(first, ClerkID); }),
              "Cannot replace the contact: " + a + " or " + Id(ClerkID) + " does not exist")
        << "a user is no contact";
    Session->ReplaceContacts(first, second);

    // With ids 51 and 52 the string goes from "51/51,52/0 51/51 51" to "52/51,52/0 52/51 52": only
    // the number in front of each slash, and the support's contact, have changed.
    EXPECT_EQ(Sql(rows), b + "/" + a + "," + b + "/0 " + b + "/" + a + " " + b);
    EXPECT_EQ(SessionSql("show session_replication_role"), "origin");
}

// --- profile copy -------------------------------------------------------------------------------

TEST_F(TvqeSessionAdminTest, CopyUserProfileReplacesTheTargetsFavouritesProfileAndToolbars) {
    // The recorder takes the place of the real message box, so the copy's closing message is kept
    // in Shown and does not wait for someone to press a button.
    auto boxer = std::make_shared<prmtest::TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    auto favourite = rtl::New<TprmFavoriteItem>();
    favourite->SetCaption("فواتير المبيعات");
    favourite->SetName("SalesBills");
    // The favourite is stored as text, so the same string can be looked for unchanged in the
    // target's row after the copy.
    const std::string favouriteText = prmVQL::vqlWriteObject(favourite.get());
    Session->WriteRegistry("Favorites", ClerkID, "{A1}", favouriteText);
    Session->WriteProfile(ClerkID, "Theme", "داكن");
    Session->WriteProfile(ClerkID, "BackupPath", "/srv/نسخ");
    Session->WriteProfile(AdminID, "Theme", "فاتح");
    // The target's own entry with no counterpart at the source. It has to disappear, which tells a
    // replacement from a merge; "Theme", present on both sides, shows whose value wins.
    Session->WriteProfile(AdminID, "Old", "يذهب");
    // A user option lies in the same table under another "RegGuid" and is not part of the copy, so
    // clearing the target's rows must spare it.
    Session->UserOptions().SetUserAsString(AdminID, "Printer", "يبقى");
    Statements(*Admin, "insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") values "
                       "(nextval('SeqTlbID'), 'أدوات', 'items 1', " +
                           Id(ClerkID) +
                           "), "
                           "(nextval('SeqTlbID'), 'Second', 'items 2', " +
                           Id(ClerkID) +
                           "), "
                           "(nextval('SeqTlbID'), 'Mine', 'mine', " +
                           Id(AdminID) + ")");
    // Lists one user's registry rows as "group:name=value", sorted by group and then name, so the
    // expected text does not depend on the order in which the copy writes them. The user's id is
    // appended by the caller.
    const std::string profile = "select string_agg(\"RegGuid\" || ':' || \"RegName\" || '=' || \"RegValue\", ';' "
                                "order by \"RegGuid\", \"RegName\") from \"Registry\" where \"RegData\" = ";
    const std::string toolbars = "select string_agg(\"TlbName\" || '=' || \"TlbItems\", ';' order by \"TlbID\") "
                                 "from \"Toolbars\" where \"TlbUser\" = ";
    const std::string clerkProfile = Sql(profile + Id(ClerkID));

    // No source, no target, and source equal to target must each do nothing, without an error. The
    // last matters most: clearing the target before copying would wipe the profile that is to be
    // copied.
    for (const auto& [from, to] :
         std::vector<std::pair<Integer, Integer>>{{0, AdminID}, {ClerkID, 0}, {ClerkID, ClerkID}}) {
        Session->CopyUserProfile(from, to);
        EXPECT_EQ(Sql(toolbars + Id(AdminID)), "Mine=mine");
    }
    // The calls that did nothing must not report "Done ....", and an empty list here also makes
    // the count of one further down belong to the real copy.
    EXPECT_TRUE(boxer->Shown.empty());

    Session->CopyUserProfile(ClerkID, AdminID);

    EXPECT_EQ(Sql(profile + Id(ClerkID)), clerkProfile) << "the source keeps his own";
    // "Old" is gone, "Theme" has the clerk's value, "BackupPath" and the favourite are new, and
    // the printer option is still the administrator's.
    EXPECT_EQ(Sql(profile + Id(AdminID)),
              "Favorites:{A1}=" + favouriteText +
                  ";Profile:BackupPath=/srv/نسخ;Profile:Theme=داكن;UserOption:Printer=يبقى");
    // "Mine" is replaced. Sorting by "TlbID" also shows that the copies received their new ids in
    // the order of the originals.
    EXPECT_EQ(Sql(toolbars + Id(AdminID)), "أدوات=items 1;Second=items 2");
    EXPECT_EQ(Sql(toolbars + Id(ClerkID)), "أدوات=items 1;Second=items 2");
    ASSERT_EQ(boxer->Shown.size(), 1u);
    EXPECT_EQ(boxer->Shown[0].Msg, "Done ....");
    // The administrator was the target: his session reloaded his favourites
    // and toolbars, and his log-out keeps the copy.
    ASSERT_EQ(Session->GetFavorites()->Count(), 1);
    EXPECT_EQ(Session->GetFavorites()->Items(0)->Caption(), "فواتير المبيعات");
    ASSERT_TRUE(Session->Disconnect());
    // Read after the log-out, because a session that still held the old, empty favourites could
    // write those back over the copied row.
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'Favorites' and \"RegData\" = " + Id(AdminID)),
              "1");
    EXPECT_EQ(Sql(profile + Id(AdminID) + " and \"RegName\" = 'Theme'"), "Profile:Theme=داكن");
    // The message box is shared by the whole process, so the recorder is taken out again before
    // other tests run.
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// --- the database's jobs ------------------------------------------------------------------------

namespace {

// The job agent's schema in the cluster's "postgres" (the cluster script
// creates it; an older cluster gets it here).
bool HasJobAgent(TprmPGConnection& vServer) {
    // Creating the extension fails where the server does not have its files. The error is
    // swallowed because the query below decides: it sees the extension whether it was there before
    // or has just been made.
    try {
        Statements(vServer, "create extension if not exists pgagent");
    } catch (...) {
    }
    return Scalar(vServer, "select count(*) from pg_extension where extname = 'pgagent'") == "1";
}

} // namespace

// Adds a second server connection, to the database "postgres", where the job agent keeps its
// tables. The session makes the jobs; the tests read them back through Agent.
class TvqeSessionJobsTest : public TvqeSessionAdminTest {
protected:
    void SetUp() override {
        TvqeSessionAdminTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends only that function and returns here.
        // Without this check the set-up would go on with a firm database that may not exist.
        if (HasFatalFailure() || IsSkipped()) return;
        Server = Firm.Connect("postgres");
        if (!HasJobAgent(*Server)) GTEST_SKIP() << "the cluster has no pgagent extension (scripts/deps installs it)";
    }
    void TearDown() override {
        // The jobs are rows in "postgres" and would survive the firm database, so they are deleted
        // by their name prefix. starts_with takes the underscore literally, whereas in a LIKE
        // pattern it would match any character. Server is null when SetUp stopped early.
        if (Server != nullptr)
            Statements(*Server, "delete from pgagent.pga_job where starts_with(jobname, '" + Firm.Name + "_')");
        TvqeSessionAdminTest::TearDown();
    }
    std::string Agent(const std::string& SQL) { return Scalar(*Server, SQL); }
    // Gives a subquery in brackets, not an id, so it can stand in a condition or in a list of
    // values. As a single value it fails if two jobs share the name, so a duplicate does not pass
    // unnoticed.
    std::string JobOf(const std::string& Kind) {
        return "(select jobid from pgagent.pga_job where jobname = '" + Firm.Name + "_" + Kind + "')";
    }

    std::unique_ptr<TprmPGConnection> Server;
};

TEST_F(TvqeSessionJobsTest, CreateAutoJobsKeepsOneEmailJobWithoutAPassword) {
    // A database without the accounting tables (the accounting schema's tests
    // keep the release job where they are).
    Statements(*Admin, "drop table if exists \"Vouchers\" cascade");
    // A job of an older program, whose step carries the password.
    Statements(*Server, "insert into pgagent.pga_job (jobjclid, jobname) values (1, '" + Firm.Name +
                            "_email');"
                            "insert into pgagent.pga_jobstep (jstjobid, jstname, jstkind, jstcode) values (" +
                            JobOf("email") + ", 'email', 'b', 'mailstarter password=secret')");
    // The next run is the first five-minute mark after the minute the job was
    // made in: a mark that passes while the test reads it back is still that one.
    const std::string made = Agent("select date_trunc('minute', now())::text");
    // Running it three times on top of the older job shows that repeated calls settle on the same
    // one job and do not add another each time.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Session->CreateAutoJobs());

    EXPECT_EQ(Agent("select count(*) from pgagent.pga_job where starts_with(jobname, '" + Firm.Name + "_')"), "1")
        << "no release job without \"Vouchers\"";
    EXPECT_EQ(Agent("select count(*) from pgagent.pga_job where jobname = '" + Firm.Name + "_email' and jobenabled"),
              "1");
    // The minutes are true at 0, 5, 10 and so on up to 55, and the hours, weekdays, month days and
    // months are true throughout: every five minutes, at any time. The leading "1:" also rules out
    // a second schedule left by the repeated calls.
    EXPECT_EQ(Agent("select count(*) || ':' || string_agg(jscminutes::text || jschours::text || jscweekdays::text || "
                    "jscmonthdays::text || jscmonths::text, '') from pgagent.pga_schedule where jscjobid = " +
                    JobOf("email")),
              "1:{t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,t,f,f,f,f,"
              "t,f,f,f,f,t,f,f,f,f}{t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t}{t,t,t,t,t,t,t}"
              "{t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t,t}{t,t,t,t,t,t,t,t,t,t,t,t}");
    // In pgAgent's columns "b" is a batch step and "i" means that an error in the step is ignored.
    // The count of 1 shows that the older job's step was replaced and not kept beside the new one.
    EXPECT_EQ(Agent("select count(*) || ':' || string_agg(jstname || '|' || jstkind || '|' || jstonerror || '|' || "
                    "jstenabled, '') from pgagent.pga_jobstep where jstjobid = " +
                    JobOf("email")),
              "1:email|b|i|true");
    EXPECT_EQ(Agent("select count(*) from pgagent.pga_jobstep where jstcode ilike '%password%'"), "0");
    const std::string code = Agent("select jstcode from pgagent.pga_jobstep where jstjobid = " + JobOf("email"));
    // The expected path is built from the folder of the running test program, found through
    // Linux's /proc, because the step names mailstarter by its full path there.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    // Each argument stands in its own single quotes, so the shell passes a folder or database name
    // with blanks as one word. No password is among them.
    EXPECT_EQ(code, "#!/bin/sh\n'" + program + "/mailstarter' 'user=" + Firm.Db.User() + "' 'host=localhost' 'port=" +
                        std::to_string(Firm.Db.Port()) + "' 'dbname=" + Firm.Name + "'\n");
    // The limit of six minutes covers a minute that turns over during the test. If "made" is read
    // in 10:04 and the job is made in 10:05, its next mark is 10:10, six minutes after 10:04.
    // Without such a turn, 10:02 gives 10:05.
    EXPECT_EQ(Agent("select (jobnextrun > '" + made + "'::timestamptz and jobnextrun <= '" + made +
                    "'::timestamptz + interval '6 minutes' and extract(minute from jobnextrun)::int % 5 = 0)::text "
                    "from pgagent.pga_job where jobid = " +
                    JobOf("email")),
              "true");

    // Running a job means moving its next run to the present, so that the agent picks it up. The
    // ten seconds allow for the time between the call and this query.
    ASSERT_TRUE(Session->RunAutoJobs("email"));
    EXPECT_EQ(Agent("select (abs(extract(epoch from jobnextrun - now())) < 10)::text from pgagent.pga_job "
                    "where jobid = " +
                    JobOf("email")),
              "true");
    // This database has no "Vouchers" table, so no release job was made and there is nothing to
    // start.
    EXPECT_FALSE(Session->RunAutoJobs("release"));
    // The kind is only part of a name to look up. Text with quotes in it must match no job, even
    // though an email job exists.
    EXPECT_FALSE(Session->RunAutoJobs("email' or 'x' = 'x"));
}

TEST_F(TvqeSessionJobsTest, WithoutAConnectionNoJobIsMade) {
    // Logs out first, so both calls below find no connection. They have to answer false and not
    // raise; TearDown copes with the closed session.
    ASSERT_TRUE(Session->Disconnect());
    EXPECT_FALSE(Session->CreateAutoJobs());
    EXPECT_FALSE(Session->RunAutoJobs("email"));
}

TEST_F(TvqeSessionJobsTest, ARunningJobAgentReleasesTheHeldVouchersThatAreDue) {
    // A vouchers table of the job's columns alone, in place of the accounting schema's.
    Statements(*Admin, "drop table if exists \"Vouchers\" cascade;"
                       "create table \"Vouchers\" (\"VouID\" serial primary key, \"VouNumber\" text, "
                       "\"VouIsHold\" boolean, \"VouAutoUnholdDate\" date);"
                       "insert into \"Vouchers\" (\"VouNumber\", \"VouIsHold\", \"VouAutoUnholdDate\") values "
                       "('سند-١', true, current_date - 1), ('سند-٢', true, current_date), "
                       "('سند-٣', true, current_date + 1), ('سند-٤', true, null), ('سند-٥', false, current_date - 3)");
    ASSERT_TRUE(Session->CreateAutoJobs());
    // The step is of kind "s", SQL run by the agent itself. The agent's tables are in "postgres",
    // so the step has to name the firm database for the update to reach its vouchers.
    EXPECT_EQ(Agent("select string_agg(jstname || '|' || jstkind || '|' || jstdbname || '|' || jstcode, '') "
                    "from pgagent.pga_jobstep where jstjobid = " +
                    JobOf("release")),
              "release|s|" + Firm.Name +
                  "|update \"Vouchers\" set \"VouIsHold\" = false where \"VouIsHold\" and \"VouAutoUnholdDate\" <= "
                  "current_date");
    // PostgreSQL arrays count from 1 while the schedule's minutes and hours start at 0, so
    // position 6 is minute 5 and position 1 is hour 0.
    EXPECT_EQ(Agent("select array_positions(jscminutes, true)::text || array_positions(jschours, true)::text "
                    "from pgagent.pga_schedule where jscjobid = " +
                    JobOf("release")),
              "{6}{1}")
        << "daily at 00:05";
    // Only the release job is due for the agent of this test.
    Statements(*Server, "update pgagent.pga_job set jobenabled = false where jobid = " + JobOf("email"));
    // By its schedule the job would wait until 00:05, so it is made due now for the agent started
    // below.
    ASSERT_TRUE(Session->RunAutoJobs("release"));

    osProcess::TChild agent;
    osProcess::TCommand command;
    // "-f" keeps pgagent in the foreground, so the child process is the agent itself and the
    // signal sent later reaches it. "-t 1" makes it look for due jobs every second, which keeps
    // the wait short.
    command.Args = {"pgagent",
                    "-f",
                    "-t",
                    "1",
                    "-l",
                    "1",
                    "host=" + Firm.Db.Host() + " port=" + std::to_string(Firm.Db.Port()) +
                        " dbname=postgres user=" + Firm.Db.User()};
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    ASSERT_TRUE(agent.Start(command)) << agent.StartResult().StartErrorText;
    std::string status;
    // Looks every 100 milliseconds, at most 600 times, which is about a minute, and stops at the
    // first finished run. After a timeout status is still empty, and the comparison with "s" fails
    // without hanging the test.
    for (int i = 0; i < 600 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A run in progress is logged as "r" and is left out, so only a finished one ends the
        // loop. coalesce turns "no row yet" into empty text, which is what the loop tests for.
        status = Agent("select coalesce(string_agg(jlgstatus::text, ''), '') from pgagent.pga_joblog "
                       "where jlgjobid = " +
                       JobOf("release") + " and jlgstatus <> 'r'");
    }
    // The agent is stopped and waited for before the results are compared, so it is not left
    // running whether or not they match.
    agent.Kill(SIGTERM);
    (void)agent.Wait();

    EXPECT_EQ(status, "s");
    // The vouchers dated yesterday and today are released, and tomorrow's stays held. The one
    // without a date stays held too, because comparing null with a date is not true. The fifth was
    // not held to begin with.
    EXPECT_EQ(Sql("select string_agg(\"VouNumber\" || '=' || \"VouIsHold\", ' ' order by \"VouID\") from \"Vouchers\""),
              "سند-١=false سند-٢=false سند-٣=true سند-٤=true سند-٥=false");
}

// --- replication --------------------------------------------------------------------------------

namespace {

// A master of the core schema with its administrator, and its slave; both dropped at the end.
struct TCoreReplica {
    // Builds the pair in a fixed order: master database, its administrator, then the slave. A
    // failed step throws, because GoogleTest's ASSERT macros cannot be used in a constructor. A
    // throw here also ends the test before its body uses half a pair.
    TCoreReplica() {
        Master = Firm.Name;
        Slave = Firm.Name + "_slave";
        std::unique_ptr<TPGScriptor> scriptor = Scriptor();
        if (!scriptor->Execute(Master, {}, eaCreateMaster, {})) throw Exception("Cannot create " + Master);
        {
            // The inner block closes this connection before the slave is made, and its
            // transaction, declared later, goes first.
            std::unique_ptr<TprmPGConnection> master = Firm.Connect();
            std::unique_ptr<TkvcSQLTransaction> transaction = master->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        if (!Scriptor()->CreateSlaveDB(Master, Slave)) throw Exception("Cannot create " + Slave);
    }
    // Each call gives a new scriptor with the slave's server added to the bag. Master and slave
    // live on the same test server, so both get the same host, port and user and differ in the
    // database name alone.
    std::unique_ptr<TPGScriptor> Scriptor() const {
        std::unique_ptr<TPGScriptor> scriptor = Firm.Scriptor();
        scriptor->Params()->AddValue("DBSlaveHost", TValue::From(Firm.Db.Host()));
        scriptor->Params()->AddValue("DBSlavePort", TValue::From(std::to_string(Firm.Db.Port())));
        scriptor->Params()->AddValue("DBSlaveUserName", TValue::From(Firm.Db.User()));
        return scriptor;
    }
    // Describes the master under names of its own, so that it can share one bag with the "DB..."
    // values, which stand for the slave.
    std::shared_ptr<IMiscParams> MasterParams() const {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("MasterName", TValue::From(Master));
        params->AddValue("MasterHost", TValue::From(Firm.Db.Host()));
        params->AddValue("MasterPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("MasterUserName", TValue::From(Firm.Db.User()));
        return params;
    }
    TFirmDatabase Firm;
    std::string Master, Slave;
};

// What the run's own statements see of "Syncing": each write of "Syncs" is recorded.
void WatchSyncing(TprmPGConnection& vConnection) {
    Statements(vConnection,
               "create table \"SeenSyncing\" (\"SsnValue\" text);"
               "create function seen_syncing() returns trigger as $$ begin "
               "insert into \"SeenSyncing\" values (coalesce(procGetVar('Syncing'), '<none>')); return new; "
               "end $$ language plpgsql;"
               "create trigger seen_syncing after insert or update on \"Syncs\" "
               "for each row execute function seen_syncing()");
}

} // namespace

TEST(TvqeSessionSync, SyncDataRunsTheReplicationWithSyncingSetForTheRun) {
    KV_REQUIRE_PG();
    TCoreReplica replica;
    std::unique_ptr<TprmPGConnection> master = replica.Firm.Connect(replica.Master);
    std::unique_ptr<TprmPGConnection> slave = replica.Firm.Connect(replica.Slave);
    // The administrator may already have reached the slave from the master. He is created only if
    // the slave has no users, since the log-in below needs him there.
    if (Scalar(*slave, "select count(*) from \"Users\"") == "0") {
        std::unique_ptr<TkvcSQLTransaction> transaction = slave->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
    }
    WatchSyncing(*master);
    WatchSyncing(*slave);
    auto session = rtl::New<TvqeSession>();
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(replica.Firm);
    // The session logs in to the slave, so the bag's database name is replaced. The master is
    // reached only through the parameters given to SyncData.
    params->AddValue("DBName", TValue::From(replica.Slave));
    ASSERT_TRUE(session->Connect(params));
    EXPECT_EQ(Scalar(*session->GetDB(), "select coalesce(procGetVar('Syncing'), '<none>')"), "<none>");
    const std::string runs = "select count(*) from \"Syncs\" where \"SyncMode\" = 100";
    // Creating the pair may already have registered runs, so the test compares with this count and
    // does not expect a fixed number.
    const std::string before = Scalar(*slave, runs);

    ASSERT_TRUE(session->SyncData(*replica.MasterParams()));

    EXPECT_EQ(std::stoi(Scalar(*slave, runs)), std::stoi(before) + 1);
    EXPECT_EQ(Scalar(*master, runs), Scalar(*slave, runs)) << "registered on both";
    for (TprmPGConnection* side : {master.get(), slave.get()}) {
        SCOPED_TRACE(side->Resource());
        EXPECT_EQ(Scalar(*side, "select string_agg(distinct \"SsnValue\", ',') from \"SeenSyncing\""), "1");
    }
    EXPECT_EQ(Scalar(*session->GetDB(), "select coalesce(procGetVar('Syncing'), '<none>')"), "<none>")
        << "the session's own connection is not the run's";
    (void)session->Disconnect();
}

TEST(TvqeSyncManager, SyncingIsSetOnBothDatabasesAndClearedAtTheEnd) {
    KV_REQUIRE_PG();
    TCoreReplica replica;
    auto scriptor = rtl::New<TvqeScriptor>();
    // One bag describes both ends: the merged "Master..." values give the source and the "DB..."
    // values below give the destination.
    scriptor->Params()->Merge(replica.MasterParams());
    scriptor->Params()->AddValue("DBName", TValue::From(replica.Slave));
    scriptor->Params()->AddValue("DBHost", TValue::From(replica.Firm.Db.Host()));
    scriptor->Params()->AddValue("DBPort", TValue::From(std::to_string(replica.Firm.Db.Port())));
    scriptor->Params()->AddValue("DBUserName", TValue::From(replica.Firm.Db.User()));
    scriptor->EnumFiles(vqetest::ResourceFolder());
    ASSERT_NE(scriptor->SyncManagerClass(), nullptr);
    // The manager is created through the class the scriptor names, not directly, so the test also
    // covers that this schema's own manager is chosen.
    std::unique_ptr<TDBSyncManager> manager = scriptor->SyncManagerClass()->Create(*scriptor);
    ASSERT_EQ(manager->ClassName(), "TvqeSyncManager");
    // The test calls StartSync by itself, outside a full run, so it opens both connections first.
    manager->SrcConn()->Connect();
    manager->DstConn()->Connect();
    // The database's name is part of the answer, so the checks below also prove that the source
    // connection is the master and the destination the slave.
    const auto syncing = [](TkvcSQLConnection& Connection) {
        return Scalar(Connection, "select current_database() || '=' || coalesce(procGetVar('Syncing'), '<none>')");
    };

    manager->StartSync();
    EXPECT_EQ(syncing(*manager->SrcConn()), replica.Master + "=1");
    EXPECT_EQ(syncing(*manager->DstConn()), replica.Slave + "=1");
    manager->EndSync();
    // The connections are still open here, so the variable would still read "1" if EndSync had not
    // cleared it on each of them.
    EXPECT_EQ(syncing(*manager->SrcConn()), replica.Master + "=<none>");
    EXPECT_EQ(syncing(*manager->DstConn()), replica.Slave + "=<none>");
}

TEST_F(TvqeSessionAdminTest, CopyUserProfileIntoTheLoggedInUsersCategoryReloadsTheSession) {
    auto boxer = std::make_shared<prmtest::TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // A category is itself a row of "Users", marked by "UsrIsCategory", so its id can be the
    // target of a profile copy like any user's.
    Statements(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                       "('المحاسبون', 'accountants', true)");
    const Integer category = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'accountants'"));
    Statements(*Admin, "update \"Users\" set \"UsrCategory\" = " + Id(category) + " where \"ElmID\" = " + Id(AdminID));
    // The session of SetUp logged in before the administrator had a category. A new log-in is
    // needed for it to pick the category up, which the assertion on GetLoginUser confirms.
    ASSERT_TRUE(Session->Disconnect());
    ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
    ASSERT_EQ(Session->GetLoginUser()->Category, category);
    Session->WriteProfile(ClerkID, "Theme", "داكن");

    // Another user's copy leaves the session as it is; the category's reloads it.
    const Integer late = AddUser("late");
    Session->CopyUserProfile(ClerkID, late);
    // The new user was inserted over Admin after the log-in, so the session's list lacks him until
    // it is loaded again. Not finding him shows that this copy caused no reload.
    EXPECT_EQ(Session->Users().Find(late), nullptr);
    Session->CopyUserProfile(ClerkID, category);
    // Finding him now is the sign of a reload: the copy went to the category of the logged-in
    // user, whose own settings can depend on it.
    EXPECT_NE(Session->Users().Find(late), nullptr);
    EXPECT_EQ(Session->ReadProfile(category, "Theme"), "داكن");
    // One box for each of the two copies, so the one that left the session alone was still carried
    // out and reported.
    EXPECT_EQ(boxer->Shown.size(), 2u);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}
