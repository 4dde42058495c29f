// The ERP session on a firm database of the test PostgreSQL: password hashes,
// the first administrator, log-in, the refusals and log-out.
#include "core/session/vqeSessions.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsDB.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/fingerprint/zkClasses.h"
#include "core/fingerprint/zkfpAPI.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"
#include "core/users/vqDBUserPass.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include "testing/fakefp/fakefpTesting.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// HashPassword salts its input, so two hashes of one password differ and a stored hash can be
// judged only by CheckPassword, not by comparing texts. The prefix pins the scheme name and the
// round count kept inside the text; a change of the rounds must change this expectation too.
TEST(vqeSessions, AHashIsSaltedAndMatchesOnlyItsPassword) {
    const std::string first = vqeSessions::HashPassword("كلمة سر-1");
    const std::string second = vqeSessions::HashPassword("كلمة سر-1");
    EXPECT_TRUE(first.starts_with("pbkdf2$210000$")) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find("كلمة"), std::string::npos);
    EXPECT_TRUE(vqeSessions::CheckPassword("كلمة سر-1", first));
    EXPECT_TRUE(vqeSessions::CheckPassword("كلمة سر-1", second));
    EXPECT_FALSE(vqeSessions::CheckPassword("كلمة سر-2", first));
    EXPECT_FALSE(vqeSessions::CheckPassword("", first));
    // An empty password is stored as empty text rather than as the hash of nothing. The log-in
    // relies on it, because CheckPassword refuses an empty stored text even when the given
    // password is empty as well.
    EXPECT_EQ(vqeSessions::HashPassword(""), "");
}

// CheckPassword expects four parts joined by "$": scheme, rounds, salt and hash. Every row spoils
// the text in one way, and the answer has to be a plain false. An exception would fail the test,
// since the loop catches none.
TEST(vqeSessions, AStoredTextThatIsNoHashOfOursMatchesNothing) {
    struct TCase {
        const char* Stored;
        const char* Password;
    };
    // In the first two rows the password equals the stored text, so a fallback that compares the
    // two directly would be caught here. The huge round count, 99999999999, lies above the 32-bit
    // limit of 2147483647 and has to be refused before any hashing starts, or the check would run
    // for a very long time.
    const TCase cases[] = {
        {"", ""},
        {"secret", "secret"},                          // a password kept in the clear
        {"pbkdf2$1$c2FsdA==", "x"},                    // a part missing
        {"sha1$1$c2FsdA==$aGFzaA==", "x"},             // another scheme
        {"pbkdf2$0$c2FsdA==$aGFzaA==", "x"},           // no rounds
        {"pbkdf2$-5$c2FsdA==$aGFzaA==", "x"},          // negative rounds
        {"pbkdf2$99999999999$c2FsdA==$aGFzaA==", "x"}, // rounds past any real hash
        {"pbkdf2$12x$c2FsdA==$aGFzaA==", "x"},         // rounds not a number
        {"pbkdf2$1$***$aGFzaA==", "x"},                // salt not Base64
        {"pbkdf2$1$c2FsdA==$", "x"},                   // empty hash
    };
    for (const TCase& c : cases) {
        // Adds the stored text to a failure message, because the expectation below is the same
        // source line for every row.
        SCOPED_TRACE(c.Stored);
        EXPECT_FALSE(vqeSessions::CheckPassword(c.Password, c.Stored));
    }
}

using vqetest::Exec;

// The log's lines from line From on.
std::string PendingLog(size_t From = 0) {
    std::string text;
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    for (size_t i = From; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

// Taken just before the action under examination and handed to PendingLog later, this count hides
// what earlier steps or earlier tests in the process have logged. The pair works only while no
// pending lines are removed in between, since From is a plain index.
size_t LogSize() {
    return prmClasses::Log()->PendingLines().size();
}

// Googletest builds a new fixture object for each test, so each gets a firm database of its own
// and may drop functions or views in it. Admin is a second connection beside the session's:
// through it a test sees only what the session has committed, and can change rows behind the
// session's back.
class TvqeSessionTest : public ::testing::Test {
protected:
    // The order matters: the server requirement comes first, then the database is created, then
    // Admin connects to it. A failed Create leaves SetUp at the ASSERT, and googletest then does
    // not run the test body.
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
    }
    // Must run before a password log-in, because a database without users refuses every one. The
    // call returns the password it stored, which is the given one when there is one. The session
    // logs in over another connection, so the new row has to be committed when the call returns.
    // The default password holds "$", the separator of the hash text, and digits outside ASCII.
    void MakeAdministrator(const std::string& Password = "Pa$$w0rd-١٢٣") {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        EXPECT_EQ(vqeSessions::CreateFirstAdministrator(*transaction, "Manager", Password), Password);
    }
    // Builds the bag that Connect reads. DBUserName is the PostgreSQL role, UserName the ERP user.
    // An empty Host means the test server's own; other callers pass an address to reach it by
    // another route. The bag is shared and still open, so a test can add AutoRebuild,
    // IgnoreVersion or the fingerprint values before or between connections.
    std::shared_ptr<IMiscParams> Params(const std::string& User, const std::string& Password,
                                        const std::string& Host = {}) const {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Host.empty() ? Firm.Db.Host() : Host));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(User));
        params->AddValue("Password", TValue::From(Password));
        return params;
    }
    // Reads one value as text over Admin. A boolean column arrives in PostgreSQL's short form "t",
    // while a boolean joined to text with || arrives as "true"; the expectations in these tests
    // use both forms.
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }

    // Members are destroyed in reverse order, so Admin closes before Firm goes. Swapping the two
    // would leave a connection open while the object that stands for its database is destroyed.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};

// The name is given as "MANAGER" although "Manager" is stored: the search ignores case, and the
// login user carries the stored spelling. The test follows one row of "Sessions" from the log-in,
// where its out date is null, to the log-out, where the out date and the period are filled.
TEST_F(TvqeSessionTest, TheRightPasswordLogsInAndTheLogOutIsRecorded) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("MANAGER", "Pa$$w0rd-١٢٣")));
    const TUserItem* user = session->GetLoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::to_string(user->ID), Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
    EXPECT_EQ(session->UserID(), user->ID);
    EXPECT_EQ(user->LoginName, "Manager");
    EXPECT_EQ(user->ViewName, "Manager");
    EXPECT_TRUE(user->IsAdmin);
    // Kept as text now, because Disconnect drops the login user and the pointer must not be used
    // after it. The id is still needed to read the row once the log-out is recorded.
    const std::string id = std::to_string(user->SessionID);
    EXPECT_EQ(Sql("select \"SesUser\" from \"Sessions\" where \"SesID\" = " + id), std::to_string(user->ID));
    EXPECT_EQ(
        Sql("select \"SesInDate\" is not null and \"SesOutDate\" is null from \"Sessions\" where \"SesID\" = " + id),
        "t");
    // Rows written during the log-in carry it.
    EXPECT_EQ(Scalar(*session->GetDB(), "select procGetVar('SesID')"), id);

    // After the log-out the session object stays usable but holds no user: GetLoginUser gives null
    // and the database connection is closed. The closed row is then read over Admin, which is
    // still connected.
    ASSERT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_EQ(session->GetLoginUser(), nullptr);
    EXPECT_EQ(
        Sql("select \"SesOutDate\" >= \"SesInDate\" and \"SesPeriod\" >= 0 from \"Sessions\" where \"SesID\" = " + id),
        "t");
}

// The refusals share one text, so the caller cannot learn from it whether the name exists, the
// password was wrong or the account is closed. Each case also has to leave the session without a
// user, with its connection closed and with no row in "Sessions".
TEST_F(TvqeSessionTest, EveryRefusalReadsTheSameClosesTheConnectionAndRecordsNothing) {
    MakeAdministrator();
    // The category gets a proper hash and is tried with the matching password, so its refusal can
    // come only from being a category. Newbie and Nobody separate an empty stored password from a
    // null one; both are tried with an empty password.
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
                 "('Staff', 'staff', true, '" +
                     vqeSessions::HashPassword("staff-pw") +
                     "'), "
                     "('Newbie', 'newbie', false, ''), ('Nobody', 'nobody', false, null)");
    // Both users are tried with their right passwords, and each has one thing against him: the
    // first is inactive without an expiry date, the second is active but ran out a minute ago by
    // the database's own clock.
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                 "\"ElmInactive\", \"UsrExpireDate\") values "
                 "('موظف سابق', 'former', false, '" +
                     vqeSessions::HashPassword("former-pw") +
                     "', true, null), "
                     "('Temp', 'temp', false, '" +
                     vqeSessions::HashPassword("temp-pw") + "', false, now() - interval '1 minute')");
    struct TCase {
        const char* Why;
        const char* User;
        const char* Password;
    };
    // "TEMP" is stored as "temp", so this row reaches the expiry check only if the name search
    // ignores case. In the row with quotes, a name pasted into the SQL text would turn the
    // condition true; passed as data it is simply a user nobody knows.
    const TCase cases[] = {
        {"wrong password", "Manager", "Pa$$w0rd-123"}, {"no password", "Manager", ""},
        {"unknown user", "Ghost", "Pa$$w0rd-١٢٣"},     {"no user name", "", "Pa$$w0rd-١٢٣"},
        {"a category", "staff", "staff-pw"},           {"empty stored password", "newbie", ""},
        {"null stored password", "nobody", ""},        {"quote in the name", "x' or '1'='1", "x' or '1'='1"},
        {"inactive, right password", "former", "former-pw"},
        {"expired, right password", "TEMP", "temp-pw"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto session = rtl::New<TvqeSession>();
        // A try block is used instead of EXPECT_THROW because the text of the exception is
        // compared too. ADD_FAILURE is reached when Connect returns, whatever it returns, so a
        // quiet false would fail the case as well.
        try {
            (void)session->Connect(Params(c.User, c.Password));
            ADD_FAILURE() << "logged in";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), vqeSessions::sLoginRefused);
        }
        EXPECT_FALSE(session->Connected());
        EXPECT_FALSE(session->GetDB()->Connected());
        EXPECT_EQ(session->GetLoginUser(), nullptr);
        EXPECT_EQ(session->UserID(), 0);
    }
    // Counted once after all the cases, so a row left by any one of them would show.
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");
}

TEST_F(TvqeSessionTest, ADatabaseWithoutUsersRefusesClearlyUntilItsFirstAdministratorIsMade) {
    // One session object serves the whole test: it is refused here and must still be able to log
    // in further down, once the administrator exists.
    auto session = rtl::New<TvqeSession>();
    try {
        (void)session->Connect(Params("admin", "admin"));
        ADD_FAILURE() << "logged in";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot log in: the database has no users yet; create its first administrator");
    }
    EXPECT_FALSE(session->GetDB()->Connected());

    std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
    // Without a given password one of 24 characters is generated and returned, and that is the
    // caller's chance to see it, as the table holds its hash. The spaces around the name are
    // trimmed; the next expectation reads the stored name without them.
    const std::string password = vqeSessions::CreateFirstAdministrator(*transaction, "  مدير النظام  ");
    EXPECT_EQ(password.size(), 24u);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"UsrIsAdmin\" from \"Users\""), "مدير النظام|true");
    EXPECT_EQ(Sql("select \"UsrPassword\" like 'pbkdf2$%' and strpos(\"UsrPassword\", '" + password +
                  "') = 0 from \"Users\""),
              "t");
    // Logging in over the session's own connection proves that the administrator was committed,
    // not merely written in the transaction on Admin.
    ASSERT_TRUE(session->Connect(Params("مدير النظام", password)));
    EXPECT_TRUE(session->GetLoginUser()->IsAdmin);

    // The same transaction object is used again, so the first call must have left it fit for
    // another. The refusal names the user who was not created, and the count below shows that no
    // row was added.
    try {
        (void)vqeSessions::CreateFirstAdministrator(*transaction, "Second", "pw");
        ADD_FAILURE() << "a second first administrator";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot create \"Second\": the database has users already");
    }
    EXPECT_EQ(Sql("select count(*) from \"Users\""), "1");
}

// The counterpart of the expired case: the same kind of user with the expiry a day ahead instead
// of a minute past. Without it, a check that refused everyone with an expiry date would go
// unnoticed.
TEST_F(TvqeSessionTest, AUserWhoseTimeHasNotRunOutLogsIn) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                 "\"ElmInactive\", \"UsrExpireDate\") values ('Temp', 'temp', false, '" +
                     vqeSessions::HashPassword("temp-pw") + "', false, now() + interval '1 day')");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("temp", "temp-pw")));
    EXPECT_EQ(session->GetLoginUser()->LoginName, "temp");
}

// Looking for existing users and inserting the first one must act as a single step, or two starts
// could both find an empty table. The attempt is repeated for five rounds because a race need not
// show itself in one.
TEST_F(TvqeSessionTest, TwoFirstStartsAtOnceMakeOneAdministrator) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Takes the table back to the state without users, which is the condition under which
        // CreateFirstAdministrator agrees to work. It must come before the threads start.
        Exec(*Admin, "delete from \"Users\"");
        std::atomic<int> made{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> starts;
        // Each thread has a connection and a transaction of its own, as two parallel starts would.
        // The shared counters are atomic, and the captured references stay valid because both
        // threads are joined before the round ends. The index is captured by value, since the loop
        // changes it.
        for (int i = 0; i < 2; ++i)
            starts.emplace_back([&, i] {
                std::unique_ptr<TprmPGConnection> own = Firm.Connect();
                std::unique_ptr<TkvcSQLTransaction> transaction = own->CreateTransaction();
                // The two names differ, so a rule of unique login names could not be what stops
                // the second start; it has to be the check for existing users. The exception is
                // caught inside the thread, because one that leaves a thread function ends the
                // process.
                try {
                    (void)vqeSessions::CreateFirstAdministrator(*transaction, i == 0 ? "admin" : "Admin2");
                    ++made;
                } catch (const Exception& error) {
                    EXPECT_NE(std::string(error.what()).find("the database has users already"), std::string::npos)
                        << error.what();
                    ++refused;
                }
            });
        for (std::thread& start : starts)
            start.join();
        // One success and one refusal are both demanded: two successes would mean a race, two
        // refusals a start that blocks itself.
        EXPECT_EQ(made.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(Sql("select count(*) from \"Users\" where \"UsrIsAdmin\""), "1");
    }
}

// Follows a password change through the table, the log and the next log-ins. The log is searched
// for the plain password and for the stored hash, as neither may appear there.
TEST_F(TvqeSessionTest, ChangeUserPassStoresOnlyTheHashAndNeverLogsThePassword) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("manager", "Pa$$w0rd-١٢٣")));
    // Taken after the log-in and before the change, so the searches below cover everything logged
    // from the change on, including the later log-ins.
    const size_t from = LogSize();
    const std::string password = "New-Secret-7f3a";
    session->ChangeUserPass(session->UserID(), password);
    const std::string stored =
        Sql("select \"UsrPassword\" from \"Users\" where \"ElmID\" = " + std::to_string(session->UserID()));
    EXPECT_TRUE(stored.starts_with("pbkdf2$")) << stored;
    EXPECT_EQ(stored.find(password), std::string::npos);
    EXPECT_TRUE(vqeSessions::CheckPassword(password, stored));
    // The log is added to the message of a failure, so a failing run prints the lines that were
    // searched.
    EXPECT_EQ(PendingLog(from).find(password), std::string::npos) << PendingLog(from);
    EXPECT_EQ(PendingLog(from).find(stored), std::string::npos) << PendingLog(from);
    ASSERT_TRUE(session->Disconnect());

    // The old password must stop working at once. The failed attempt leaves the session closed,
    // and the next line connects the same object again with the new password.
    EXPECT_THROW((void)session->Connect(Params("manager", "Pa$$w0rd-١٢٣")), Exception);
    ASSERT_TRUE(session->Connect(Params("manager", password)));
    // An empty password is kept empty, and an empty password never logs in.
    session->ChangeUserPass(session->UserID(), "");
    // Coalesce lets the check accept null as well as empty text; either way there is no hash that
    // a password could match.
    EXPECT_EQ(Sql("select coalesce(\"UsrPassword\", '') from \"Users\""), "");
    ASSERT_TRUE(session->Disconnect());
    EXPECT_THROW((void)session->Connect(Params("manager", "")), Exception);
    EXPECT_EQ(PendingLog(from).find(password), std::string::npos) << PendingLog(from);
}

// The log-out runs in the database, so dropping its function over Admin makes it fail. The failure
// must not keep the session open: Disconnect still returns true and closes the connection, and the
// reason goes to the log together with the name of the database.
TEST_F(TvqeSessionTest, AFailingLogOutIsLoggedAndTheSessionStillDisconnects) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    Exec(*Admin, "drop function procLogout()");
    const size_t from = LogSize();
    EXPECT_TRUE(session->Disconnect());
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_NE(PendingLog(from).find("Cannot log out \"" + Firm.Name + "\""), std::string::npos) << PendingLog(from);
}

TEST_F(TvqeSessionTest, AnOutdatedDatabaseIsNotRebuiltFromAnotherHost) {
    MakeAdministrator();
    // Only the version value is changed, the tables stay as they are. That is why the same
    // database can still be used at the end, when IgnoreVersion skips the comparison.
    Exec(*Admin, "update \"System\" set \"SysValue\" = '0' where \"SysIdent\" = 'Version'");
    auto session = rtl::New<TvqeSession>();
    // "127.1" reaches the test server but names no host of the automatic rebuild.
    std::shared_ptr<IMiscParams> params = Params("Manager", "Pa$$w0rd-١٢٣", "127.1");
    // With the automatic rebuild allowed, the host is the one thing left that can prevent it, so
    // the message has to come from the check of the host.
    params->AddValue("AutoRebuild", TValue::From(true));
    try {
        (void)session->Connect(params);
        ADD_FAILURE() << "connected";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Need Rebuild On Server");
    }
    EXPECT_FALSE(session->Connected());
    // The refusal comes before the log-in, so no session row exists yet.
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");
    // Past the check, the log-in is the same as ever.
    params->AddValue("IgnoreVersion", TValue::From(true));
    // Uses the same bag, with the same host and the same outdated version. IgnoreVersion is the
    // one addition and is enough to let the log-in through.
    EXPECT_TRUE(session->Connect(params));
}

} // namespace

namespace {

// The type of the default decides how a stored text is read: "12.7" gives 12 for an integer, with
// the fraction cut off also below zero, and stays "12.7" for a text. What cannot be read gives
// false or zero instead of an error.
TEST(vqeSessions, StoredTextReadsAsTheKindOfItsDefault) {
    struct TCase {
        const char* Text;
        // In these rows Kind is false, zero or empty text, so it contributes its type and no value
        // that could be mistaken for a result.
        Variant Kind;
        Variant Expected;
    };
    // "9999999999" exceeds the 32-bit range and reads as 0; it is neither clamped nor wrapped.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the Int64 row fails if the
    // reading passes through floating point.
    const TCase cases[] = {
        {"-1", false, true},  {"T", false, true},    {"y", false, true},
        {"1", false, true},   {"True", false, true}, {"0", false, false},
        {"no", false, false}, {"", false, false},    {"12.7", 0, 12},
        {"-12.7", 0, -12},    {" 42 ", 0, 42},       {"x", 0, 0},
        {"", 0, 0},           {"9999999999", 0, 0},  {"9007199254740993", Int64(0), Int64(9007199254740993)},
        {"12.5", 0.0, 12.5},  {"nan", 0.0, 0.0},     {"12.7", "", "12.7"},
        {"قيمة", "", "قيمة"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const Variant value = vqeSessions::TextAs(c.Text, c.Kind);
        // The type is compared along with the text, because the number 0 and the text "0" look the
        // same as strings.
        EXPECT_EQ(value.VarType(), c.Expected.VarType());
        EXPECT_EQ(value.AsString(), c.Expected.AsString());
    }
}

// DBSetLocalVariable works inside an active transaction. Outside one it throws nothing and writes
// a line to the log, so a caller that forgets to start the transaction gets no exception to notice
// it by.
TEST_F(TvqeSessionTest, ALocalVariableIsSetExactlyInsideATransactionAndLoggedOutsideOne) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // This is the session's own transaction. The variables are set on the session's connection, so
    // they could not be read back over Admin.
    TkvcSQLTransaction* transaction = session->GetTransaction();
    const size_t from = LogSize();
    session->DBSetLocalVariable("x", "a'b");
    EXPECT_NE(PendingLog(from).find("Transaction inactive for DBSetLocalVariable[x]"), std::string::npos)
        << PendingLog(from);

    transaction->Start();
    // The quote in the value must come back unchanged, which shows that the value is not cut or
    // doubled on its way into the SQL.
    session->DBSetLocalVariable("x", "a'b");
    session->DBSetLocalVariable("flag", true);
    session->DBSetLocalVariable("count", 12);
    // Reads through the same transaction that set the values, since they are not visible
    // elsewhere. The name is bound as a parameter. A boolean comes back as "True" and a number as
    // its digits, because the variable holds text.
    auto read = [&](const std::string& Name) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select procGetVar(?Name)");
        kvFields::WriteAsString(command->Param("Name"), Name);
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsString(command->Fields()->Items(0));
    };
    EXPECT_EQ(read("x"), "a'b");
    EXPECT_EQ(read("flag"), "True");
    EXPECT_EQ(read("count"), "12");
    transaction->Commit();
    // Local to the transaction: gone after it.
    transaction->Start();
    // A variable that is not set reads as empty text rather than raising an error, so a reader
    // cannot tell "unset" from "set to nothing".
    EXPECT_EQ(read("x"), "");
    transaction->Commit();
}

// ReadSysValue finds a row by section and identifier together, and reads its text by the kind of
// the default it is given. The one stored "12.7" thus comes back as 12 or as "12.7", depending on
// the caller.
TEST_F(TvqeSessionTest, ASystemValueReadsAsItsDefaultsKind) {
    MakeAdministrator();
    // The doubled quote in the SQL literal stores one quote, so the identifier is "Name's". It is
    // read below in that form to show that a quote in a name does no harm.
    Exec(*Admin, "insert into \"System\" (\"SysSection\", \"SysIdent\", \"SysValue\") values "
                 "('Test', 'Ratio', '12.7'), ('Test', 'On', 'y'), ('Test', 'Name''s', 'اسم')");
    auto session = rtl::New<TvqeSession>();
    // Before the connection the default itself comes back: 5, not the 12 that the row would give.
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", 5).AsInteger(), 5) << "not connected";
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", 0).AsInteger(), 12);
    EXPECT_EQ(session->ReadSysValue("Test", "Ratio", "").AsString(), "12.7");
    EXPECT_TRUE(session->ReadSysValue("Test", "On", false).AsBoolean());
    EXPECT_EQ(session->ReadSysValue("Test", "Name's", "").AsString(), "اسم");
    // A missing identifier and a known identifier in another section both give the default, which
    // shows that both parts of the key count.
    EXPECT_EQ(session->ReadSysValue("Test", "Missing", 7).AsInteger(), 7);
    EXPECT_EQ(session->ReadSysValue("Other", "Ratio", 7).AsInteger(), 7);
}

} // namespace

namespace {

TEST_F(TvqeSessionTest, TheSettingsStoreKeepsOneValuePerKeyAsText) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    // The write is dropped without an error. The count of "Test" rows further down would be 2
    // instead of 1 had it been kept for later.
    session->WriteRegistry("Test", 1, "Lost", "x"); // not connected: nothing
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Int64 data = 9007199254740993; // past a double's exact integers
    // The second write hits the same section, number and name, so it must replace the first value.
    // The number needs its full 64 bits: through a double, 9007199254740993 would come back as
    // 9007199254740992.
    session->WriteRegistry("Test", data, "Name", "first");
    session->WriteRegistry("Test", data, "Name", "الثاني 'quoted'");
    EXPECT_EQ(session->ReadRegistry("Test", data, "Name"), "الثاني 'quoted'");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'Test'"), "1");
    EXPECT_EQ(Sql("select \"RegData\" from \"Registry\" where \"RegGuid\" = 'Test'"), "9007199254740993");

    // Seconds are cut off, not rounded: 13:45:59.999 is stored as 13:45 and not as 13:46. Code
    // that compares a date read back with the one it wrote has to allow for that.
    session->WriteRegistry("Test", 1, "When", rtl::EncodeDateTime(2026, 12, 19, 13, 45, 59, 999));
    session->WriteRegistry("Test", 1, "Yes", true);
    session->WriteRegistry("Test", 1, "No", false);
    EXPECT_EQ(session->ReadRegistry("Test", 1, "When"), "2026-12-19 13:45");
    EXPECT_EQ(session->ReadRegistry("Test", 1, "Yes"), "True");
    EXPECT_EQ(session->ReadRegistry("Test", 1, "No"), "False");

    struct TCase {
        const char* Stored;
        Variant Kind;
        Variant Expected;
    };
    // The same readings as TextAs gives, this time through a stored row. Text written by other
    // programs, such as "-1", "T" or "y", therefore still counts as true.
    const TCase cases[] = {
        {"-1", false, true}, {"T", false, true}, {"y", false, true},
        {"12.7", 0, 12},     {"x", 0, 0},        {"True", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        // The rows share one key, so each write replaces the previous value and has to be read
        // back before the next row is written.
        session->WriteRegistry("Typed", 0, "Value", c.Stored);
        EXPECT_EQ(session->ReadRegistryAs("Typed", 0, "Value", c.Kind).AsString(), c.Expected.AsString());
    }
    EXPECT_EQ(session->ReadRegistryAs("Typed", 0, "Missing", 0).AsInteger(), 0);
    EXPECT_FALSE(session->ReadRegistryAs("Typed", 0, "Missing", false).AsBoolean());

    // An empty section or name is no key.
    session->WriteRegistry("", 1, "Name", "x");
    session->WriteRegistry("Test", 1, "", "x");
    // Reading with an empty section returns empty text, and the query below shows that the two
    // writes above left no row that could be found later by accident.
    EXPECT_EQ(session->ReadRegistry("", 1, "Name"), "");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = '' or \"RegName\" = ''"), "0");
}

// The values belong to a section, a user number and a name. The test writes them in one session
// and reads them in the next, which shows that they live in the database and not in the session's
// memory.
TEST_F(TvqeSessionTest, SettingsAreListedDeletedAndReadInTheNextSession) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Integer user = session->UserID();
    for (const char* name : {"b", "a", "it's"}) {
        session->WriteRegistry("UserOption", user, name, std::string("v-") + name);
        // The pause on Admin lets 10 ms pass between two writes, so that the rows get different
        // creation times. The listing below expects the order of creation, "b,a,it's", which equal
        // times would leave open.
        Exec(*Admin, "select pg_sleep(0.01)");
    }
    // The same section and name for user 0, whose options are the shared ones. The row must stay
    // apart from the user's own "a" both when reading and when deleting.
    session->WriteRegistry("UserOption", 0, "a", "shared");
    session->WriteProfile(user, "Settings", "object text");
    ASSERT_TRUE(session->Disconnect());

    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // The short form of ReadProfile reads for the logged-in user. The form with a number reads for
    // that user, and user 0 has no such text, so the two must differ here.
    EXPECT_EQ(session->ReadProfile("Settings"), "object text");
    EXPECT_EQ(session->ReadProfile(0, "Settings"), "");
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->CommaText(), "b,a,it's");
    using TPairs = std::vector<std::pair<std::string, std::string>>;
    // Names without a stored value are left out of the result instead of coming back empty, so a
    // caller must not match the pairs to its names by position.
    EXPECT_EQ(session->EnumOptions(user, {"a", "it's", "missing"}), (TPairs{{"a", "v-a"}, {"it's", "v-it's"}}));
    EXPECT_EQ(session->EnumOptions(0, {"a"}), (TPairs{{"a", "shared"}}));
    // An empty list of names means nothing, not everything.
    EXPECT_TRUE(session->EnumOptions(user, {}).empty());

    // With a name one row goes; without a name the user's whole section goes. The last expectation
    // shows that the wide form still keeps to the given user and leaves the shared value alone.
    session->DeleteRegistry("UserOption", user, "b");
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->Count(), 2);
    session->DeleteRegistry("UserOption", user);
    EXPECT_EQ(session->EnumRegistry("UserOption", user)->Count(), 0);
    EXPECT_EQ(session->ReadRegistry("UserOption", 0, "a"), "shared");
}

} // namespace

namespace {

// A simulated reader: a sample matches a template holding the same text.
class TTestFingerReader : public TCustomFingerPrintDevice {
public:
    // The tests select this device as "TestFingerReader", without the leading T, so a new class
    // name has to be carried over to those places too.
    std::string ClassName() const override { return "TTestFingerReader"; }

protected:
    // Exact equality of texts takes the place of real matching, so a case can say precisely which
    // sample fits which template. The answer goes out through vResult and must be set on both
    // outcomes.
    void DoVerify(const std::string& vTemplate, const std::string& vData, bool& vResult) override {
        vResult = vTemplate == vData;
    }
};

// The named user limits the search: a sample that fits another user's template is refused like an
// unknown one. All refusals carry the same text as a wrong password does.
TEST_F(TvqeSessionTest, AFingerprintLogsInOnlyAgainstTheNamedUsersTemplates) {
    MakeAdministrator();
    // The list of devices lives as long as the process, while the fixture is made anew for each
    // test. The check keeps a repeated run from adding the class twice.
    if (vqClasses::FingerPrintDevices()->Find("TestFingerReader") == nullptr)
        vqClasses::FingerPrintDevices()->Add(TFingerPrintDeviceClass::Of<TTestFingerReader>());
    Exec(*Admin,
         "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    // The first part gives every user finger 1, the second adds finger 2 for Manager alone. The
    // result is FMD-Manager-1, FMD-Manager-2 and FMD-clerk-1.
    Exec(*Admin,
         "insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") "
         "select \"ElmID\", 1, 'FMD-' || \"UsrLoginName\" || '-1' from \"Users\" union all "
         "select \"ElmID\", 2, 'FMD-' || \"UsrLoginName\" || '-2' from \"Users\" where \"UsrLoginName\" = 'Manager'");
    // The password is empty, and an empty password never logs in, so a success can come only from
    // the finger. The device is named by its text here.
    auto finger = [&](const std::string& User, const std::string& Device, const std::string& Sample) {
        std::shared_ptr<IMiscParams> params = Params(User, "");
        params->AddValue("FPDevice", TValue::From(Device));
        params->AddValue("FPFMD", TValue::From(Sample));
        return params;
    };
    struct TCase {
        const char* Why;
        const char* User;
        const char* Device;
        const char* Sample;
    };
    // The first row holds a sample that is on file, but for the clerk and not for Manager. The
    // last one holds a good sample with a name that does not exist. Each row is wrong in one
    // respect, so each check is tried by itself.
    const TCase refused[] = {
        {"another user's finger", "Manager", "TestFingerReader", "FMD-clerk-1"},
        {"an unknown sample", "clerk", "TestFingerReader", "FMD-clerk-9"},
        {"no sample", "clerk", "TestFingerReader", ""},
        {"an unknown device", "clerk", "NoSuchReader", "FMD-clerk-1"},
        {"an unknown user", "ghost", "TestFingerReader", "FMD-clerk-1"},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Why);
        auto session = rtl::New<TvqeSession>();
        try {
            (void)session->Connect(finger(c.User, c.Device, c.Sample));
            ADD_FAILURE() << "logged in";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), vqeSessions::sLoginRefused);
        }
        EXPECT_FALSE(session->GetDB()->Connected());
    }
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "0");

    auto session = rtl::New<TvqeSession>();
    // Manager's second template is used on purpose: a search that stopped at the first template of
    // a user would refuse him. The next log-in shows that the user name ignores case for fingers
    // as it does for passwords.
    ASSERT_TRUE(session->Connect(finger("Manager", "TestFingerReader", "FMD-Manager-2")));
    EXPECT_EQ(session->GetLoginUser()->LoginName, "Manager");
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(finger("CLERK", "TestFingerReader", "FMD-clerk-1")));
    EXPECT_EQ(session->GetLoginUser()->LoginName, "clerk");
}

// The client's reader (the local option "FPDevice" names the reader-library
// device) on the simulated reader library: the finger laid on the reader
// while the log-in dialog shows closes it, and the session takes it only for
// the user whose enrolled fingers hold it.
TEST_F(TvqeSessionTest, AFingerOnTheClientsReaderClosesTheLogInDialogForItsOwnUserOnly) {
    // The test shows a real log-in dialog, so the application object has to exist before any form
    // is made.
    tkForms::EnsureApplication();
    MakeAdministrator();
    Exec(*Admin,
         "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    // The templates differ in length and in content, so they cannot be confused. Each byte is its
    // index times a factor plus an offset, kept to 8 bits: for the clerk, index 1 gives 14 and
    // index 20 gives 261, which is stored as 5.
    TBytes clerkFinger(512), managerFinger(480);
    for (size_t i = 0; i < clerkFinger.size(); ++i)
        clerkFinger[i] = static_cast<uint8_t>(i * 13 + 1);
    for (size_t i = 0; i < managerFinger.size(); ++i)
        managerFinger[i] = static_cast<uint8_t>(i * 5 + 2);
    Exec(*Admin, "insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") "
                 "select \"ElmID\", 2, '" + prmClasses::prmBase64Encode(clerkFinger) + "' from \"Users\" where \"UsrLoginName\" = 'clerk' "
                 "union all select \"ElmID\", 1, '" + prmClasses::prmBase64Encode(managerFinger) +
                 "' from \"Users\" where \"UsrLoginName\" = 'Manager'");
    // The reader library and the device, as the client's start-up sets them from its options.
    zkfpAPI::SetLibraryFileName(KV_FAKEFP);
    // Reset comes first, since it would otherwise undo the settings that follow. The simulated
    // library hands out the clerk's template in both cases below, whoever is named in the dialog.
    fakefptest::Fake().Reset();
    fakefptest::Fake().SetInt("Fingers", 0); // no finger on the reader yet
    fakefptest::Fake().SetTemplate(clerkFinger.data(), static_cast<unsigned>(clerkFinger.size()));
    // Shrinks the reader's feedback to a twentieth so that the test need not wait for it at full
    // length. TDeviceScope puts the scale back to 1.
    zkClasses::SetFeedbackScale(0.05);
    // The chosen device and the feedback scale are shared by the whole process. Putting them back
    // in a destructor also covers the ways out through a failed ASSERT or an exception.
    struct TDeviceScope {
        ~TDeviceScope() {
            vqClasses::FingerPrintDevices()->SetDeviceName("");
            zkClasses::SetFeedbackScale(1);
        }
    } scope;
    vqClasses::FingerPrintDevices()->SetDeviceName("ZKDLLFingerPrintDevice");
    // Without an active device no finger could close the dialog, so the test stops here with a
    // clear cause instead of failing later in the dialog.
    ASSERT_TRUE(vqClasses::FingerPrintDevices()->IsActive());
    const vqusertest::TBoxerScope boxer;

    struct TCase {
        const char* User;
        bool LogsIn;
    };
    // The clerk's finger is laid on the reader both times and closes the dialog both times. The
    // session is what tells the two apart: it refuses the finger for Manager and accepts it for
    // the clerk.
    for (const TCase c : {TCase{"Manager", false}, TCase{"clerk", true}}) {
        SCOPED_TRACE(c.User);
        // The step runs once the dialog is open, and only then reports a finger. Reporting it
        // earlier would not show that a finger laid down during the dialog closes it.
        vqusertest::TDialogDriver driver({[](TvqCustomUserPassForm&) { fakefptest::Fake().SetInt("Fingers", 1); }});
        std::shared_ptr<IMiscParams> bag = Params(c.User, "");
        std::string user, password = "unchanged";
        ASSERT_TRUE(vqDBUserPass::DBSelectUserPass(user, password, bag)) << "the finger closed the dialog";
        EXPECT_EQ(bag->GetParam("FPFMD")->GetAsString(), prmClasses::prmBase64Encode(clerkFinger));
        // The dialog puts the device object itself into the bag, where the previous test put a
        // device name. Connect has to understand both forms.
        EXPECT_EQ(bag->GetParam("FPDevice")->GetAsObject(), vqClasses::FingerPrintDevices()->Device());
        // The bag started with an empty password; it now gets whatever the dialog left in the
        // variable, as a client would pass it on before connecting.
        bag->GetParam("Password")->SetAsString(password);
        auto session = rtl::New<TvqeSession>();
        if (c.LogsIn) {
            ASSERT_TRUE(session->Connect(bag));
            EXPECT_EQ(session->GetLoginUser()->LoginName, "clerk");
        } else {
            EXPECT_THROW((void)session->Connect(bag), Exception) << "the clerk's finger is not the manager's";
            EXPECT_FALSE(session->GetDB()->Connected());
        }
    }
}

} // namespace

namespace {

// Looks the option up again at each call, so the tests always see the instance that the manager
// holds at that moment and keep no pointer across log-ins.
TprmCustomOption* Option(const std::string& Name) {
    return prmEngines::OptionManager()->GetOption(Name);
}

TEST_F(TvqeSessionTest, TheSessionRegistersTheUserAndFirmOptionsWithTheirDefaults) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    struct TCase {
        const char* Name;
        const char* Group;
        const char* Kind;
        const char* Value;
    };
    // The four firm options are expected with an empty value. An empty value reads as false in a
    // check option, which is confirmed below for "aoptDataReadOnly".
    const TCase cases[] = {
        {"uoptCompleteInterval", "UserSearchGroup", "TprmEditOption", "200"},
        {"aoptLogDBActions", "AdminGroup", "TprmCheckOption", ""},
        {"aoptDataReadOnly", "AdminGroup", "TprmCheckOption", ""},
        {"aoptMunAllowDelete", "AdminGroup", "TprmCheckOption", ""},
        {"aoptDeleteNote", "AdminGroup", "TprmCheckOption", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Option(c.Name)->ClassName(), c.Kind);
        EXPECT_EQ(Option(c.Name)->Group(), c.Group);
        EXPECT_EQ(Option(c.Name)->Value(), c.Value);
    }
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200);
    EXPECT_FALSE(Option("aoptDataReadOnly")->AsBoolean());
    // The search group hangs below "UserGroup". That is why saving "UserGroup" in the tests that
    // follow also saves "uoptCompleteInterval".
    const TprmOptionsGroup* search = prmEngines::OptionManager()->Groups().Find("UserSearchGroup");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->Parent(), "UserGroup");
    EXPECT_TRUE(prmEngines::OptionManager()->Groups().Find("UserGroup")->Enabled());
    ASSERT_TRUE(session->Disconnect());
    // Log-out switches the groups off but leaves them registered, so they can still be found and
    // asked. The option manager belongs to the process and outlives the session.
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("UserGroup")->Enabled());
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("AdminGroup")->Enabled());
}

TEST_F(TvqeSessionTest, UserAndFirmOptionsPersistAcrossSessions) {
    MakeAdministrator();
    // A stored firm option that this process does not declare. Saving the group must keep it, or a
    // program that knows fewer options would erase the settings of one that knows more.
    Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                 "values ('AdminGroup', 0, 'aoptCompanyName', 'شركة الأمل')");
    {
        auto session = rtl::New<TvqeSession>();
        ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
        Option("uoptCompleteInterval")->SetValue("350");
        Option("aoptDataReadOnly")->SetValue("True");
        Option("aoptDeleteNote")->SetValue("True");
        // User options and firm options take different ways: the first end up as one text in the
        // user's profile, the second as one row per option in the section "AdminGroup".
        prmEngines::OptionManager()->Save("UserGroup");
        prmEngines::OptionManager()->Save("AdminGroup");
        ASSERT_TRUE(session->Disconnect());
    }
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDataReadOnly'"), "True");
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDeleteNote'"), "True");
    // One row per firm option the process declares (a library loaded by an
    // earlier test may declare more than the session's four), the unknown one kept.
    const std::string firmOptions =
        std::to_string(prmEngines::OptionManager()->Groups().Find("AdminGroup")->EnumOptions()->Count() + 1);
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), firmOptions)
        << "one row per option, the unknown one kept: "
        << Sql("select string_agg(name, ',' order by name) from \"viewAdminOptions\"");
    // The inner query has no condition because the database holds a single user. With a second one
    // it would return more than one row and fail.
    const std::string settings = Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and "
                                     "\"RegName\" = 'Settings' and \"RegData\" = (select \"ElmID\" from \"Users\")");
    EXPECT_NE(settings.find("uoptCompleteInterval"), std::string::npos) << settings;
    EXPECT_NE(settings.find("350"), std::string::npos) << settings;

    // Values changed in memory since are replaced by the stored ones at the next log-in.
    Option("uoptCompleteInterval")->SetValue("1");
    Option("aoptDataReadOnly")->SetValue("False");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("manager", "Pa$$w0rd-١٢٣")));
    // Both values were changed in memory just before, to 1 and False. Reading 350 and True proves
    // that the log-in loads the stored values over whatever the process still holds.
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 350);
    EXPECT_TRUE(Option("aoptDataReadOnly")->AsBoolean());
    EXPECT_TRUE(Option("aoptDeleteNote")->AsBoolean());
    EXPECT_FALSE(Option("aoptMunAllowDelete")->AsBoolean());

    // A second save replaces the rows rather than adding to them.
    Option("aoptDataReadOnly")->SetValue("False");
    prmEngines::OptionManager()->Save("AdminGroup");
    EXPECT_EQ(Sql("select value from \"viewAdminOptions\" where name = 'aoptDataReadOnly'"), "False");
    // The same count as after the first save, so the rows were replaced and the undeclared option
    // survived this save too.
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), firmOptions);
}

// Firm options may be saved by an administrator only, user options by each user for himself. Two
// session objects take turns, since both work on the one option manager of the process.
TEST_F(TvqeSessionTest, OnlyAnAdministratorSavesTheFirmOptionsAndEachUserKeepsHisOwn) {
    MakeAdministrator();
    auto admin = rtl::New<TvqeSession>();
    ASSERT_TRUE(admin->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") "
                 "values ('Clerk', 'clerk', false)");
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    // The clerk was inserted without a password and so could not log in. An administrator may set
    // the password of another user by his id.
    admin->ChangeUserPass(clerk, "clerk-pass");
    Option("uoptCompleteInterval")->SetValue("500");
    prmEngines::OptionManager()->Save("UserGroup");
    ASSERT_TRUE(admin->Disconnect());

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("clerk", "clerk-pass")));
    // Manager's 500 was the value in memory when he logged out. The clerk has stored nothing, so
    // his log-in must set the default of 200 rather than keep what was left behind.
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200) << "the manager's setting is his own";
    Option("uoptCompleteInterval")->SetValue("90");
    Option("aoptDataReadOnly")->SetValue("True");
    const size_t from = LogSize();
    prmEngines::OptionManager()->Save("UserGroup");
    // The save is refused without an exception: the reason goes to the log and the stored value
    // replaces the changed one in memory. A caller therefore learns of the refusal from the log or
    // from the option's value.
    prmEngines::OptionManager()->Save("AdminGroup");
    EXPECT_NE(PendingLog(from).find("Cannot save \"AdminGroup\""), std::string::npos) << PendingLog(from);
    EXPECT_FALSE(Option("aoptDataReadOnly")->AsBoolean()) << "the stored value is read back";
    EXPECT_EQ(Sql("select count(*) from \"viewAdminOptions\""), "0");
    ASSERT_TRUE(session->Disconnect());

    ASSERT_TRUE(admin->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // Each user gets his own number back after the other has been logged in, 500 here and 90
    // below, so neither save touched the other's text.
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 500);
    ASSERT_TRUE(admin->Disconnect());
    ASSERT_TRUE(session->Connect(Params("clerk", "clerk-pass")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 90);
}

TEST_F(TvqeSessionTest, AnUnreadableSettingsTextLeavesTheDefaults) {
    MakeAdministrator();
    // Puts a text that cannot be parsed where the user's settings are kept. The log-in has to
    // succeed all the same.
    Exec(*Admin, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                 "select 'Profile', \"ElmID\", 'Settings', '} this is = no object text {' from \"Users\"");
    // The 7 marks a leftover: finding 200 after the log-in shows that the default was set
    // actively, since a log-in that merely skipped the bad text would leave 7.
    Option("uoptCompleteInterval")->SetValue("7");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 200);
    // Saving writes a readable text in its place.
    Option("uoptCompleteInterval")->SetValue("250");
    prmEngines::OptionManager()->Save("UserGroup");
    ASSERT_TRUE(session->Disconnect());
    Option("uoptCompleteInterval")->SetValue("7");
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Option("uoptCompleteInterval")->AsInteger(), 250);
}

} // namespace

namespace {

// The option groups load after the session row has been written. A failure there has to undo the
// log-in as a whole: the row is closed, the user is dropped, the groups are switched off and the
// connection ends.
TEST_F(TvqeSessionTest, AnOptionGroupThatCannotLoadFailsTheLogInAndRecordsTheLogOut) {
    MakeAdministrator();
    Exec(*Admin, "drop view \"viewAdminOptions\"");
    auto session = rtl::New<TvqeSession>();
    std::shared_ptr<IMiscParams> params = Params("Manager", "Pa$$w0rd-١٢٣");
    // Skips the schema check, so that the missing view is met by the loading of the options and
    // not by something before it.
    params->AddValue("IgnoreVersion", TValue::From(true));
    EXPECT_THROW((void)session->Connect(params), Exception);
    EXPECT_FALSE(session->GetDB()->Connected());
    EXPECT_EQ(session->GetLoginUser(), nullptr);
    EXPECT_FALSE(prmEngines::OptionManager()->Groups().Find("AdminGroup")->Enabled());
    // The count of a column leaves out nulls, so "1:1" means one session row and that row with an
    // out date. A row left open would read "1:0".
    EXPECT_EQ(Sql("select count(*) || ':' || count(\"SesOutDate\") from \"Sessions\""), "1:1");
}

} // namespace

namespace {

TEST_F(TvqeSessionTest, TheUsersListHoldsUsersAndCategoriesAndIsReadAgainOnRequest) {
    MakeAdministrator();
    // The category gets a fixed id close to the 32-bit maximum of 2147483647. It lets the clerk
    // below refer to it and checks that large ids pass through the list unharmed.
    Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                 "(2147483000, 'المحاسبون', null, true)");
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrRealName\", \"UsrIsCategory\", "
                 "\"UsrCategory\") values ('clerk', 'clerk', 'عبد الرحمن بن محمد الهاشمي', false, 2147483000)");
    auto session = rtl::New<TvqeSession>();
    // Before the log-in the list is empty and a name lookup gives empty text, so callers need not
    // check the connection first.
    EXPECT_EQ(session->Users().Count(), 0);
    EXPECT_EQ(session->GetUserViewName(1), "");
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const TvqeUsers& users = session->Users();
    // Manager, the category and the clerk: categories stand in the same list and are told apart by
    // IsCategory.
    ASSERT_EQ(users.Count(), 3);
    EXPECT_EQ(users.MaxID(), 2147483000);
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    ASSERT_NE(users.Find(clerk), nullptr);
    EXPECT_EQ(users.Find(clerk)->Category, 2147483000);
    EXPECT_FALSE(users.Find(clerk)->IsCategory);
    EXPECT_TRUE(users.Find(2147483000)->IsCategory);
    EXPECT_EQ(users.UserName(2147483000), "المحاسبون");
    // The real name is shown where there is one. Manager has none, so his view name falls back to
    // "Manager". Unknown ids, zero and negative numbers give empty text.
    EXPECT_EQ(session->GetUserViewName(clerk), "عبد الرحمن بن محمد الهاشمي");
    EXPECT_EQ(session->GetUserViewName(session->UserID()), "Manager");
    EXPECT_EQ(session->GetUserViewName(-5), "");
    EXPECT_EQ(users.UserName(0), "");
    // The ids must rise strictly, which also rules out an entry that appears twice.
    for (Integer i = 1; i < users.Count(); ++i)
        EXPECT_LT(users.Items(i - 1).ID, users.Items(i).ID);

    Exec(*Admin, "update \"Users\" set \"UsrRealName\" = 'Ahmad' where \"UsrLoginName\" = 'clerk'");
    // The list is a copy read at log-in. A change made elsewhere stays unseen until UpdateUsers,
    // so code that needs fresh names has to ask for it.
    EXPECT_EQ(session->GetUserViewName(clerk), "عبد الرحمن بن محمد الهاشمي") << "read again only on request";
    session->UpdateUsers();
    EXPECT_EQ(session->GetUserViewName(clerk), "Ahmad");
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(session->Users().Count(), 0);
}

} // namespace

namespace {

TEST(vqeSessions, StoredTextReadsAsADateTimeToTheMinute) {
    struct TCase {
        const char* Text;
        double Expected;
    };
    // A date is needed, a time is optional, and spaces around the text are ignored. A bare time, a
    // bare number and a thirteenth month all give 0; "46010" in particular is not taken for a day
    // count.
    const TCase cases[] = {
        {"2026-12-19 13:45", rtl::EncodeDateTime(2026, 12, 19, 13, 45, 0, 0).Value},
        {"2026-12-19", rtl::EncodeDate(2026, 12, 19).Value},
        {" 1900-01-01 00:00 ", rtl::EncodeDate(1900, 1, 1).Value},
        {"", 0},
        {"13:45", 0},
        {"46010", 0},
        {"2026-13-45 10:00", 0},
        {"x", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const Variant value = vqeSessions::TextAs(c.Text, TDateTime(0.0));
        // Even an unreadable text must come back as a date, not as a plain number. ASSERT is used
        // because std::get throws when the variant holds another type.
        ASSERT_TRUE(std::holds_alternative<TDateTime>(value.Value()));
        EXPECT_DOUBLE_EQ(std::get<TDateTime>(value.Value()).Value, c.Expected);
    }
}

TEST_F(TvqeSessionTest, TheLockDateIsAFirmProfileValueKeptToTheMinute) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // Without a stored lock date the answer is 0, so zero is what callers see as "not set".
    EXPECT_EQ(session->ReadLockDate().Value, 0.0);
    // The 30.5 seconds are lost in the stored text, and the value read back below is exactly
    // 13:45:00. The date is kept under number 0 of the section "Profile", so it holds for the firm
    // and not for the user who wrote it.
    session->WriteLockDate(rtl::EncodeDateTime(2026, 12, 19, 13, 45, 30, 500));
    EXPECT_EQ(Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Profile' and \"RegData\" = 0 and "
                  "\"RegName\" = 'SysLockDate'"),
              "2026-12-19 13:45");
    EXPECT_DOUBLE_EQ(session->ReadLockDate().Value, rtl::EncodeDateTime(2026, 12, 19, 13, 45, 0, 0).Value);
    session->WriteLockDate(rtl::EncodeDate(2027, 1, 1));
    EXPECT_DOUBLE_EQ(session->ReadLockDate().Value, rtl::EncodeDate(2027, 1, 1).Value);
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'SysLockDate'"), "1");
    // Removes the row itself instead of storing an empty text, and the reading returns to 0.
    session->DeleteLockDate();
    EXPECT_EQ(session->ReadLockDate().Value, 0.0);
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'SysLockDate'"), "0");
}

TEST_F(TvqeSessionTest, UserOptionsAreTextPerUserReadAsTheAccessorsKind) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // The options object belongs to the session and works through its connection. The reference
    // stays in use after Disconnect at the end, where it yields empty text.
    TvqeUserOptions& options = session->UserOptions();
    const std::string user = std::to_string(session->UserID());

    options.SetAsInteger("LastAccParent", 2147483647);
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int and the minus sign is applied only afterwards.
    options.SetAsInteger("LastAccParent", -2147483647 - 1); // replaces
    options.SetAsBoolean("LastAccIsContact", true);
    options.SetAsBoolean("LastAccIsDraft", false);
    options.SetAsString("Sheet[7].Name", "ميزانية 'السنة'");
    // Shows the stored form: one row for each name, although "LastAccParent" was written twice,
    // with booleans as True and False and the quotes kept.
    EXPECT_EQ(Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ';' order by \"RegName\") from \"Registry\" "
                  "where \"RegGuid\" = 'UserOption' and \"RegData\" = " + user),
              "LastAccIsContact=True;LastAccIsDraft=False;LastAccParent=-2147483648;Sheet[7].Name=ميزانية 'السنة'");
    EXPECT_EQ(options.GetAsInteger("LastAccParent"), -2147483647 - 1);
    EXPECT_TRUE(options.GetAsBoolean("LastAccIsContact"));
    EXPECT_FALSE(options.GetAsBoolean("LastAccIsDraft"));
    // A stored False wins over the default true; the default is for values that are missing.
    EXPECT_FALSE(options.GetAsBooleanDef("LastAccIsDraft", true)) << "stored, so no default";
    EXPECT_EQ(options.GetAsString("Sheet[7].Name"), "ميزانية 'السنة'");

    // Stored texts as each accessor reads them, and what is missing.
    struct TCase {
        const char* Stored; // nullptr: no row
        Integer AsInteger;
        Integer AsIntegerDef; // with the default 99
        bool AsBoolean;
        bool AsBooleanDef; // with the default true
    };
    // Unreadable text takes the default for integers, so "x" gives 99, but reads as false for
    // booleans even with a default of true. An empty text counts as missing for both. "9999999999"
    // does not fit and gives 0 even where a default of 99 is offered.
    const TCase cases[] = {
        {nullptr, 0, 99, false, true}, {"12.7", 12, 12, true, true},  {"x", 0, 99, false, false},
        {"-1", -1, -1, true, true},    {"y", 0, 99, true, true},      {"0", 0, 0, false, false},
        {"", 0, 99, false, true},      {"9999999999", 0, 0, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored == nullptr ? "<none>" : c.Stored);
        // Removes the value of the previous row first, so that the case without a stored text
        // really finds no row.
        session->DeleteRegistry("UserOption", session->UserID(), "Probe");
        if (c.Stored != nullptr) options.SetAsString("Probe", c.Stored);
        EXPECT_EQ(options.GetAsInteger("Probe"), c.AsInteger);
        EXPECT_EQ(options.GetAsIntegerDef("Probe", 99), c.AsIntegerDef);
        EXPECT_EQ(options.GetAsBoolean("Probe"), c.AsBoolean);
        EXPECT_EQ(options.GetAsBooleanDef("Probe", true), c.AsBooleanDef);
    }

    // Another user's options and the shared ones (user 0) are apart from the logged-in user's.
    options.SetUserAsInteger(clerk, "LastAccParent", 42);
    // The shared False must not replace the user's own True for the same name, as the two readings
    // below show. The other way round, a shared "Theme" does not serve as a fallback for the user,
    // whose reading stays empty.
    options.SetUserAsBoolean(0, "LastAccIsContact", false);
    options.SetUserAsString(0, "Theme", "داكن");
    EXPECT_EQ(options.GetUserAsInteger(clerk, "LastAccParent"), 42);
    EXPECT_EQ(options.GetAsInteger("LastAccParent"), -2147483647 - 1);
    EXPECT_FALSE(options.GetUserAsBoolean(0, "LastAccIsContact"));
    EXPECT_TRUE(options.GetAsBoolean("LastAccIsContact"));
    EXPECT_EQ(options.GetUserAsString(0, "Theme"), "داكن");
    EXPECT_EQ(options.GetAsString("Theme"), "");
    using TPairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(options.EnumOptions(clerk, {"LastAccParent", "LastAccIsContact"}), (TPairs{{"LastAccParent", "42"}}));
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(options.GetAsString("Sheet[7].Name"), "") << "not connected";
}

TEST_F(TvqeSessionTest, RegistryItemsListASectionInTheOrderItWasMade) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    // The list is bound to the session before the session connects. It asks at each EnumItems, so
    // the same object gives 0 now and the rows after the log-in.
    TvqeRegItems items(*session);
    EXPECT_EQ(items.EnumItems("ElmDscGroups", 0), 0) << "not connected";
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Int64 data = 9007199254740993;
    for (const char* name : {"30", "4", "مجموعة"}) {
        session->WriteRegistry("ElmDscGroups", data, name, std::string("v") + name);
        // Gives the rows different creation times, because the list is expected in the order in
        // which they were made. Sorted as numbers, 4 would come before 30.
        Exec(*Admin, "select pg_sleep(0.01)");
    }
    session->WriteRegistry("ElmDscGroups", 0, "other", "x");
    ASSERT_EQ(items.EnumItems("ElmDscGroups", data), 3);
    EXPECT_EQ(items.Items(0).Name, "30");
    EXPECT_EQ(items.Items(1).Name, "4");
    EXPECT_EQ(items.Items(2).Name, "مجموعة");
    EXPECT_EQ(items.Items(2).Value, "vمجموعة");
    EXPECT_EQ(items.Items(2).Guid, "ElmDscGroups");
    EXPECT_EQ(items.Items(2).Data, data);
    // The creation time has to be a real date, so a lower bound is enough; the exact value depends
    // on the clock.
    EXPECT_GT(items.Items(0).CreateDate.Value, rtl::EncodeDate(2020, 1, 1).Value);
    EXPECT_LE(items.Items(0).CreateDate.Value, items.Items(2).CreateDate.Value);
    ASSERT_NE(items.Find("4"), nullptr);
    EXPECT_EQ(items.Find("4")->Value, "v4");
    EXPECT_EQ(items.Find("5"), nullptr);
    // The same section under another number holds one row of its own. An empty section and an
    // unknown one both give 0 instead of an error.
    EXPECT_EQ(items.EnumItems("ElmDscGroups", 0), 1);
    EXPECT_EQ(items.EnumItems("", 0), 0);
    EXPECT_EQ(items.EnumItems("Missing", data), 0);
}

TEST_F(TvqeSessionTest, TheLoggedInUserCarriesHisFlagsLevelAndDepartments) {
    MakeAdministrator();
    // The level's id, 7, and its number, 3, differ on purpose. A log-in that confused the two
    // fields would show it at once.
    Exec(*Admin, "insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (7, 'سري', 3)");
    // The second item is the largest 32-bit integer, so the array has to come through as text
    // without a loss.
    Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") "
                 "values (11, 'الأقسام', 'Departments', '{5,2147483647}')");
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"ElmLevel\", "
                 "\"UsrDepartments\", \"UsrCatGroups\", \"UsrEditLimited\", \"UsrShowLimited\", "
                 "\"UsrReportDepartments\", \"UsrFilterMuniments\", \"UsrLevelLimited\", \"UsrIsReadOnly\") "
                 "values ('Clerk', 'clerk', false, 7, 11, 12, true, true, true, true, true, true)");
    // Manager gets the same level and the same departments as the clerk. Any difference between
    // the two log-ins below can then come only from his being an administrator.
    Exec(*Admin, "update \"Users\" set \"UsrDepartments\" = 11, \"ElmLevel\" = 7 where \"UsrLoginName\" = 'Manager'");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    const Integer clerkID = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    session->ChangeUserPass(clerkID, "clerk-pass");
    const TUserItem* admin = session->GetLoginUser();
    // The department group is stored with him but not carried over. His level is, as the number 3
    // below shows.
    EXPECT_EQ(admin->Departments, 0) << "an administrator is limited to no departments";
    EXPECT_EQ(admin->DepElements, "");
    EXPECT_EQ(admin->LevelNumber, 3);
    ASSERT_TRUE(session->Disconnect());

    ASSERT_TRUE(session->Connect(Params("clerk", "clerk-pass")));
    const TUserItem* clerk = session->GetLoginUser();
    EXPECT_FALSE(clerk->IsAdmin);
    EXPECT_TRUE(clerk->EditLimited);
    EXPECT_TRUE(clerk->ShowLimited);
    EXPECT_TRUE(clerk->ReportDepartments);
    EXPECT_TRUE(clerk->FilterMuniments);
    EXPECT_TRUE(clerk->LevelLimited);
    EXPECT_TRUE(clerk->IsReadOnly);
    EXPECT_EQ(clerk->Level, 7);
    EXPECT_EQ(clerk->LevelNumber, 3);
    EXPECT_EQ(clerk->GetDepartments(), 11);
    EXPECT_EQ(clerk->DepElements, "{5,2147483647}");
    EXPECT_EQ(clerk->CatGroups, 12);
    // The users list reads the same.
    ASSERT_NE(session->Users().Find(clerkID), nullptr);
    // The users list and the login user are checked against the same values, so the two readings
    // of one user cannot drift apart.
    EXPECT_EQ(session->Users().Find(clerkID)->DepElements, "{5,2147483647}");
    EXPECT_EQ(session->Users().Find(session->Users().Find(clerkID)->ID)->LevelNumber, 3);
}

TEST_F(TvqeSessionTest, ReloadReadsTheUsersListAgain) {
    MakeAdministrator();
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    // Remembered so that the end of the test can show that Reload reads the lists again without
    // logging in a second time.
    const Int64 sessionID = session->GetLoginUser()->SessionID;
    EXPECT_EQ(session->Users().Count(), 1);
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    EXPECT_EQ(session->Users().Count(), 1);
    session->Reload();
    EXPECT_EQ(session->Users().Count(), 2);
    EXPECT_EQ(session->GetLoginUser()->SessionID, sessionID) << "the log-in stays";
}

// Seeds of the three security levels in the process's seed list while the test runs.
class TvqeSessionSeedsTest : public TvqeSessionTest {
protected:
    // The seed list is shared by the process, so the seeds are added after the common set-up and
    // taken out again in TearDown. There is one for each level: none, user and administrator.
    void SetUp() override {
        TvqeSessionTest::SetUp();
        for (const auto& [name, level] : {std::pair{"TestOpenSeed", slNone}, std::pair{"TestUserSeed", slUser},
                                          std::pair{"TestAdminSeed", slAdmin}})
            TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), name)->SetSecurityLevel(level);
    }
    // Each seed is looked up by name, and one that is not there is passed over. Seeds left behind
    // would show up in the capsules of later sessions.
    void TearDown() override {
        for (const char* name : {"TestOpenSeed", "TestUserSeed", "TestAdminSeed"})
            if (TSeedItem* seed = prmEngines::SeedList()->Find(name)) (void)prmEngines::SeedList()->Remove(seed);
    }
    // Asks for the three names in a fixed order, so the result does not depend on the order of the
    // session's list. With the open and the user seed present it reads
    // "TestOpenSeed,TestUserSeed".
    static std::string Capsules(const TvqeSession& Session) {
        std::string names;
        for (const char* name : {"TestOpenSeed", "TestUserSeed", "TestAdminSeed"})
            if (Session.Capsules()->Find(name) != nullptr) names += std::string(names.empty() ? "" : ",") + name;
        return names;
    }
};

TEST_F(TvqeSessionSeedsTest, SeedsPassByTheirSecurityLevelAndAnAdministratorGetsAll) {
    MakeAdministrator();
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values ('Clerk', 'clerk', false)");
    auto session = rtl::New<TvqeSession>();
    // Capsules are chosen before the log-in too, and with no user only the seed without a security
    // level passes. The choice is made anew at each log-in, as the later expectations show.
    EXPECT_EQ(Capsules(*session), "TestOpenSeed") << "before log-in";
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_EQ(Capsules(*session), "TestOpenSeed,TestUserSeed,TestAdminSeed");
    session->ChangeUserPass(std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'")), "pw");
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(Params("clerk", "pw")));
    // The clerk has no rules at all. Being logged in is not enough for a user seed; it needs a
    // rule that allows it.
    EXPECT_EQ(Capsules(*session), "TestOpenSeed") << "no rights yet";
    EXPECT_FALSE(session->AllowSeed(nullptr));
}

} // namespace

namespace {

// A data server of the test's own in front of the firm database, and the
// command line's switches that send the session through it.
class TvqeSessionDataServerTest : public TvqeSessionTest {
protected:
    // The order matters: the secret and the server come first, then the command-line switches. A
    // session decides on creation which kind of connection it uses, so the switches must be set
    // before a test makes one.
    void SetUp() override {
        TvqeSessionTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here. Otherwise the server would be started without a database behind it.
        if (IsSkipped()) return;
        vqdsClients::SetSecret(vqdstest::Secret);
        Host = std::make_unique<vqdstest::THost>("PGHost=" + Firm.Db.Host() + "\n");
        ASSERT_NE(Host->Port, 0);
        Port = std::to_string(Host->Port);
        prmEngines::CMDParams()->Add("DBService=True");
        prmEngines::CMDParams()->Add("DBServicePort=" + Port);
        // GetOption answers an unknown name with some option rather than with null, so the name of
        // the answer tells whether "SlowNetwork" exists. It is registered once and then stays for
        // the rest of the process.
        if (!rtl::SameText(prmEngines::OptionManager()->GetOption("SlowNetwork")->Name(), "SlowNetwork"))
            TprmCustomOption::Create<TprmCheckOption>(std::string(TprmLocalOptionsGroup::GroupName), "SlowNetwork",
                                                      "شبكة بطيئة");
    }
    void TearDown() override {
        // The index is looked up for each name, because deleting one entry moves the others. It
        // may be negative when SetUp stopped before adding the switches.
        for (const char* name : {"DBService", "DBServicePort"}) {
            const Integer index = prmEngines::CMDParams()->IndexOfName(name);
            if (index >= 0) prmEngines::CMDParams()->Delete(index);
        }
        prmEngines::OptionManager()->GetOption("SlowNetwork")->SetValue("");
        // The pooled stream points at the server of this fixture. Dropping it keeps a later test
        // from picking up a stream to a server that has gone.
        if (!Port.empty()) ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
    }
    // The data server's address as the host; the database's port on its side.
    std::shared_ptr<IMiscParams> ServerParams(const std::string& User, const std::string& Password) const {
        // The host in the bag now means the data server, while the database's own host was given
        // to that server as PGHost.
        return Params(User, Password, "127.0.0.1");
    }
    // Declared in the derived class, the server is destroyed before the firm database and the
    // Admin connection of the base class.
    std::unique_ptr<vqdstest::THost> Host;
    std::string Port;
};

TEST_F(TvqeSessionDataServerTest, TheDatabaseRecordsTheClientsAddressBareThroughTheDataServer) {
    // A client on 127.0.0.5: the server passes its address on, the database keeps it without a mask.
    int status = -1;
    const std::string output =
        kvtest::RunTool({"python3", kvtest::SourcePath("tests/vqeAddressClient.py"), Port, vqdstest::Secret, Firm.Name,
                         std::to_string(Firm.Db.Port()), Firm.Db.User(), "127.0.0.5"},
                        status);
    ASSERT_EQ(status, 0) << output;
    // The line break directly after the address is part of the search, so a mask or any other
    // ending would fail it. PostgreSQL writes a single address cast to text with "/32", which must
    // not appear anywhere.
    EXPECT_NE(output.find("Sessions=127.0.0.5\n"), std::string::npos) << output;
    EXPECT_NE(output.find("AppLogs=127.0.0.5\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("/32"), std::string::npos) << output;
}

TEST_F(TvqeSessionDataServerTest, ThroughTheDataServerTheSchemaCheckIsSkippedAndTheLogInIsTheSame) {
    MakeAdministrator();
    // An outdated schema stops a direct connection; the data server's side is not checked.
    Exec(*Admin, "update \"System\" set \"SysValue\" = '0' where \"SysIdent\" = 'Version'");
    auto session = rtl::New<TvqeSession>();
    // The connection object exists before Connect, so its type can be checked right after the
    // session is made. A null here means that the switches were not followed, and the message
    // names the class found instead.
    auto* connection = dynamic_cast<TvqdsPGConnection*>(session->GetDB());
    ASSERT_NE(connection, nullptr) << session->GetDB()->ClassName();
    EXPECT_TRUE(connection->UseLock());
    EXPECT_EQ(connection->AppName(), prmEngines::Core()->AppPureName());
    EXPECT_EQ(connection->ServicePort(), Port);

    // The refusal has to read the same through the data server as over a direct connection, and
    // must not be replaced by an error text of the server's own.
    try {
        (void)session->Connect(ServerParams("Manager", "wrong"));
        ADD_FAILURE() << "logged in";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), vqeSessions::sLoginRefused);
    }
    EXPECT_FALSE(session->GetDB()->Connected());

    ASSERT_TRUE(session->Connect(ServerParams("manager", "Pa$$w0rd-١٢٣")));
    EXPECT_TRUE(session->DBService());
    EXPECT_EQ(session->DatabaseTitle(), "[" + Firm.Name + "]");
    const TUserItem* user = session->GetLoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::to_string(user->ID), Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
    // The server names the session after the program and the client's address.
    EXPECT_EQ(Sql("select count(*) > 0 from pg_stat_activity where datname = '" + Firm.Name +
                  "' and application_name like '" + prmEngines::Core()->AppPureName() + " [127.0.0.1]'"),
              "t");
    const std::string id = std::to_string(user->SessionID);
    session->WriteRegistry("Test", 0, "Through", "the data server");
    EXPECT_EQ(session->ReadRegistry("Test", 0, "Through"), "the data server");
    ASSERT_TRUE(session->Disconnect());
    // The log-out also travels through the data server and closes the row found by the id kept
    // above.
    EXPECT_EQ(Sql("select \"SesOutDate\" is not null and \"SesPeriod\" >= 0 from \"Sessions\" where \"SesID\" = " + id),
              "t");
    // One row in all: the refused attempt at the start left none.
    EXPECT_EQ(Sql("select count(*) from \"Sessions\""), "1");
}

TEST_F(TvqeSessionDataServerTest, ASlowNetworkGivesTheDataServersStreamALongReadTimeOut) {
    MakeAdministrator();
    struct TCase {
        const char* SlowNetwork;
        Integer ReadTimeOut;
    };
    // The constants are multiplied by 1000 to match the unit in which the stream reports its
    // time-out. The second row shows that the ordinary value returns once the option is off.
    const TCase cases[] = {{"True", vqeSessions::SlowNetworkReadTimeOut * 1000},
                           {"", vqdsClients::DefaultReadTimeOut * 1000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SlowNetwork);
        prmEngines::OptionManager()->GetOption("SlowNetwork")->SetValue(c.SlowNetwork);
        // The time-out is given to a stream when it is made. A stream left in the pool from the
        // previous row would be used again with its old value, so it is dropped before each
        // session.
        ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
        auto session = rtl::New<TvqeSession>();
        ASSERT_TRUE(session->Connect(ServerParams("Manager", "Pa$$w0rd-١٢٣")));
        TvqdsClientStream* stream = ClientStreamPooling().Find("127.0.0.1", Port);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->ReadTimeout(), c.ReadTimeOut);
        // The wanted time-out waits in a value shared by the process until a stream is made. It
        // has to be back at 0 afterwards, or an unrelated stream made later would take it.
        EXPECT_EQ(vqdsTempReadTimeOut.load(), 0) << "used once";
        ASSERT_TRUE(session->Disconnect());
    }
    // A second session shares the pooled stream, which takes no time-out,
    // and leaves none for the next stream made.
    prmEngines::OptionManager()->GetOption("SlowNetwork")->SetValue("True");
    ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
    auto first = rtl::New<TvqeSession>();
    auto second = rtl::New<TvqeSession>();
    ASSERT_TRUE(first->Connect(ServerParams("Manager", "Pa$$w0rd-١٢٣")));
    TvqdsClientStream* stream = ClientStreamPooling().Find("127.0.0.1", Port);
    ASSERT_TRUE(second->Connect(ServerParams("Manager", "Pa$$w0rd-١٢٣")));
    // The same pointer proves that the second session made no stream. Its time-out then had no
    // taker, and the next line checks that it was cleared all the same.
    EXPECT_EQ(ClientStreamPooling().Find("127.0.0.1", Port), stream);
    EXPECT_EQ(vqdsTempReadTimeOut.load(), 0);
}

} // namespace

namespace {

// A user who is no category, logging in with vPassword; his id.
Integer AddUser(TkvcSQLConnection& Connection, const std::string& LoginName, const std::string& Columns = {},
                const std::string& Values = {}, const std::string& Password = "pw") {
    // Columns and Values are pasted into the SQL as they are, so each must begin with a comma and
    // both must name the same number of fields. The login name is pasted too and must hold no
    // quote. It also serves as the user's name.
    Exec(Connection, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\"" +
                         Columns + ") values ('" + LoginName + "', '" + LoginName + "', false, '" +
                         vqeSessions::HashPassword(Password) + "'" + Values + ")");
    return std::stoi(Scalar(Connection, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + LoginName + "'"));
}

// Stores the rules as a raw text, past the classes that normally write them, so a test can also
// store texts those classes would not produce. Binding the text as a parameter spares the JSON any
// escaping. The user must log in or be loaded again before the change counts.
void SetRules(TkvcSQLConnection& Connection, Integer User, const std::string& Rules) {
    prmDB::TRExecute(Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("update \"Users\" set \"UsrRules\" = ?Rules where \"ElmID\" = ?ID");
        kvFields::WriteAsString(Command.Param("Rules"), Rules);
        kvFields::WriteAsInteger(Command.Param("ID"), User);
        (void)Command.Execute(false);
    });
}

// The rules of a clerk that the decision table is read against.
constexpr const char* ClerkRules = R"([{"Name":"Supervisor","Security":2},{"Name":"AccBalances","Security":1},)"
                                   R"({"Name":"MatBalances","Security":0},{"Name":"MaterialsCard.Insert","Security":2},)"
                                   R"({"Name":"MaterialsCard.Delete","Security":1},{"Name":"LockJournal","Security":1},)"
                                   R"({"Name":"MaterialsCard.LockJournal","Security":2},{"Name":"Design","Security":2},)"
                                   R"({"Name":"MaterialsCard.UnlockJournal","Security":2},)"
                                   R"({"Name":"InfoWindow.BilDescriptor","Security":2},{"Name":"stcResendBills","Security":2}])";

// Each case is asked twice: for a clerk with the rules above, where 2 allows, 1 is gsNone and 0 is
// gsDeny, and for an administrator, who is allowed everything, including the question about no
// item at all.
TEST_F(TvqeSessionTest, EveryFormOfIsAllowFollowsTheDecisionTable) {
    MakeAdministrator();
    SetRules(*Admin, AddUser(*Admin, "clerk"), ClerkRules);
    const std::unique_ptr<TProcSeed> seed = rtl::New<TProcSeed>("MaterialsCard");
    const std::unique_ptr<TCustomMunimentItem> granted = rtl::New<TCustomMunimentItem>();
    const std::unique_ptr<TCustomMunimentItem> ungranted = rtl::New<TCustomMunimentItem>();
    granted->SetAllowed(true);
    struct TCase {
        const char* Form;
        std::function<bool(const TvqeSession&)> Ask;
        bool Clerk;
    };
    // A plain pointer for the lambdas to copy. The seed it points to lives until the end of the
    // test, longer than the table.
    const TProcSeed* s = seed.get();
    // With a seed, the qualified rule must allow, and a bare rule of the same privilege must not
    // object. LockJournal has 2 under MaterialsCard but 1 by itself, so it is refused;
    // UnlockJournal has no bare rule and passes; Design is allowed by itself only and is refused.
    // Without a seed, a missing rule permits and a bare rule decides. A privilege asked for by
    // name alone needs a rule.
    const TCase cases[] = {
        {"(privilege) allowed", [](const TvqeSession& S) { return S.IsAllow("Supervisor"); }, true},
        {"(privilege) case ignored", [](const TvqeSession& S) { return S.IsAllow("SUPERVISOR"); }, true},
        {"(privilege) lower-case rule", [](const TvqeSession& S) { return S.IsAllow("STCRESENDBILLS"); }, true},
        {"(privilege) gsNone", [](const TvqeSession& S) { return S.IsAllow("AccBalances"); }, false},
        {"(privilege) gsDeny", [](const TvqeSession& S) { return S.IsAllow("MatBalances"); }, false},
        {"(privilege) missing", [](const TvqeSession& S) { return S.IsAllow("PayCur"); }, false},
        {"(privilege) seed-qualified name", [](const TvqeSession& S) { return S.IsAllow("MaterialsCard.Insert"); }, true},
        {"(seed, privilege) allowed", [s](const TvqeSession& S) { return S.IsAllow(s, "Insert"); }, true},
        {"(seed, privilege) gsNone", [s](const TvqeSession& S) { return S.IsAllow(s, "Delete"); }, false},
        {"(seed, privilege) missing", [s](const TvqeSession& S) { return S.IsAllow(s, "Update"); }, false},
        {"(seed, privilege) bare privilege not allowed wins",
         [s](const TvqeSession& S) { return S.IsAllow(s, "LockJournal"); }, false},
        {"(seed, privilege) no bare rule", [s](const TvqeSession& S) { return S.IsAllow(s, "UnlockJournal"); }, true},
        {"(seed, privilege) bare allowed is not enough", [s](const TvqeSession& S) { return S.IsAllow(s, "Design"); },
         false},
        {"(no seed, privilege) no rule", [](const TvqeSession& S) { return S.IsAllow(nullptr, "Update"); }, true},
        {"(no seed, privilege) bare gsNone", [](const TvqeSession& S) { return S.IsAllow(nullptr, "LockJournal"); },
         false},
        {"(no seed, privilege) bare allowed", [](const TvqeSession& S) { return S.IsAllow(nullptr, "Design"); }, true},
        {"(seed name, privilege) allowed", [](const TvqeSession& S) { return S.IsAllow("MaterialsCard", "Insert"); },
         true},
        {"(seed name, privilege) bare gsNone", [](const TvqeSession& S) { return S.IsAllow("MaterialsCard", "LockJournal"); },
         false},
        {"(seed name, item) allowed", [](const TvqeSession& S) { return S.IsAllow("InfoWindow", "BilDescriptor"); },
         true},
        {"(seed name, item) missing", [](const TvqeSession& S) { return S.IsAllow("InfoWindow", "PriceCost"); }, false},
        {"(kind) allowed", [&](const TvqeSession& S) { return S.IsAllow(granted.get()); }, true},
        {"(kind) not allowed", [&](const TvqeSession& S) { return S.IsAllow(ungranted.get()); }, false},
        {"(kind) none", [](const TvqeSession& S) { return S.IsAllow(static_cast<const TCustomMunimentItem*>(nullptr)); },
         false},
    };
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("clerk", "pw")));
    // The description is part of the message because all the cases share this expectation.
    for (const TCase& c : cases)
        EXPECT_EQ(c.Ask(*session), c.Clerk) << "clerk " << c.Form;
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    for (const TCase& c : cases)
        EXPECT_TRUE(c.Ask(*session)) << "administrator " << c.Form;
}

// Rules may be stored in an older object text or as JSON; both load, and Save writes JSON. The
// test then turns to decisions out of range, to rules without an owner and to rules taken from the
// category.
TEST_F(TvqeSessionTest, RulesInObjectTextLoadAndSaveBackAsJson) {
    MakeAdministrator();
    const Integer clerk = AddUser(*Admin, "clerk");
    auto stored = rtl::New<TGrants>();
    stored->SetSecurity("Supervisor", gsAllow);
    stored->SetSecurity("AccBalances", gsNone);
    stored->SetSecurity("MaterialsCard.Insert", gsAllow);
    stored->SetSecurity("UseArchives", gsAllow);
    const std::string objectText = stored->GetAsString();
    // Guards the premise: if GetAsString gave JSON, the rest would pass without ever reading
    // object text.
    ASSERT_FALSE(rtl::TrimLeft(objectText).starts_with('[')) << objectText;
    SetRules(*Admin, clerk, objectText);

    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("clerk", "pw")));
    TvqeGrants* grants = session->GetUserGrants();
    EXPECT_EQ(grants->ID(), clerk);
    EXPECT_EQ(session->GetSecurity("SUPERVISOR"), gsAllow);
    EXPECT_EQ(session->GetSecurity("accbalances"), gsNone);
    // A name without a rule reads as gsDeny, while a stored gsNone stays gsNone. Neither of them
    // allows.
    EXPECT_EQ(session->GetSecurity("PriceCost"), gsDeny);
    EXPECT_TRUE(session->IsAllow("MaterialsCard", "Insert"));
    // The result holds the two plain names that are allowed. "AccBalances" is not allowed, and
    // "MaterialsCard.Insert" is tied to a seed; neither is listed.
    EXPECT_EQ(grants->LoadSessionFutures(), (std::vector<std::string>{"Supervisor", "UseArchives"}));

    grants->Save();
    const std::string saved = Sql("select \"UsrRules\" from \"Users\" where \"ElmID\" = " + std::to_string(clerk));
    // The saved text equals the JSON of the grants it was first built from, so nothing was lost or
    // reordered on the way through the object text.
    EXPECT_EQ(saved, stored->JsonStr());
    EXPECT_TRUE(saved.starts_with('[')) << saved;
    auto reread = rtl::New<TvqeGrants>(session.get());
    Integer changes = 0;
    // The handler is set before the load, so it sees every change that loading causes. Four rules
    // are read, yet it has to fire once.
    reread->SetOnChanged([&](TObject*) { ++changes; });
    reread->SetID(clerk);
    EXPECT_EQ(changes, 1) << "one change for the whole load";
    EXPECT_EQ(reread->JsonStr(), saved);

    // A stored decision outside the three reads as a denial.
    SetRules(*Admin, clerk, R"([{"Name":"Supervisor","Security":7},{"Name":"PayCur","Security":-1},{"Name":"SaveEmpty","Security":2}])");
    // Setting the id again, although it has not changed, reads the rules anew. The session shares
    // this object, so its answers change with it.
    grants->SetID(clerk);
    EXPECT_EQ(session->GetSecurity("Supervisor"), gsDeny);
    EXPECT_EQ(session->GetSecurity("PayCur"), gsDeny);
    EXPECT_TRUE(session->IsAllow("SaveEmpty"));

    // Rules of nobody are never written.
    auto nobody = rtl::New<TvqeGrants>(session.get());
    // The rule is set in memory, but id 0 stands for no user, so Save has no row to write to and
    // leaves the table as it was.
    nobody->SetID(0);
    nobody->SetSecurity("EditBilDescriptors", gsAllow);
    nobody->Save();
    EXPECT_EQ(Sql("select count(*) from \"Users\" where \"UsrRules\" like '%EditBilDescriptors%'"), "0");

    // A user without rules of his own has his category's.
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrRules\") values "
                 "('المحاسبون', 'accountants', true, '[{\"Name\":\"ViewJurVoucher\",\"Security\":2}]')");
    // The member gets the category by id and no rules of his own. His own column stays null, which
    // is what sends the reading to the category's rules.
    const Integer member = AddUser(*Admin, "member", ", \"UsrCategory\"",
                                   ", (select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'accountants')");
    reread->SetID(member);
    EXPECT_EQ(reread->GetSecurity("ViewJurVoucher"), gsAllow);
}

TEST_F(TvqeSessionTest, AnAdministratorLoadsNoRulesAndIsAllowedEverything) {
    MakeAdministrator();
    const Integer manager = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
    // Stores a denial for the administrator himself. It has no effect, because his rules are not
    // even loaded: the count below is 0, and the answer still is gsAllow.
    SetRules(*Admin, manager, R"([{"Name":"Supervisor","Security":0}])");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    TvqeGrants* grants = session->GetUserGrants();
    EXPECT_EQ(grants->Count(), 0);
    EXPECT_TRUE(grants->IsAdmin());
    EXPECT_EQ(grants->GetSecurity("Supervisor"), gsAllow);
    EXPECT_EQ(session->GetSecurity("Supervisor"), gsAllow);
    // The list is drawn from loaded rules, so it is empty for an administrator although he may do
    // everything. An empty list must not be read as "no rights" for him.
    EXPECT_TRUE(grants->LoadSessionFutures().empty());
    EXPECT_EQ(session->GetUserValidateKind(), vkWarning);
}

// Either source is enough: the firm's option closes the data even for an administrator, and the
// user's own flag closes it for him alone. The kind of validation is separate from this, with
// warnings for an administrator and errors for the other two.
TEST_F(TvqeSessionTest, ReadOnlyComesFromTheFirmOptionOrTheUser) {
    MakeAdministrator();
    AddUser(*Admin, "reader", ", \"UsrIsReadOnly\"", ", true");
    AddUser(*Admin, "clerk");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("Manager", "Pa$$w0rd-١٢٣")));
    EXPECT_FALSE(session->IsReadOnly());
    // The value is set in memory and not saved, and IsReadOnly follows at once, so the option is
    // asked at each call.
    Option("aoptDataReadOnly")->SetValue("True");
    EXPECT_TRUE(session->IsReadOnly());
    Option("aoptDataReadOnly")->SetValue("False");
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(Params("reader", "pw")));
    EXPECT_TRUE(session->IsReadOnly());
    EXPECT_EQ(session->GetUserValidateKind(), vkError);
    ASSERT_TRUE(session->Disconnect());
    ASSERT_TRUE(session->Connect(Params("clerk", "pw")));
    EXPECT_FALSE(session->IsReadOnly());
    EXPECT_EQ(session->GetUserValidateKind(), vkError);
}

TEST_F(TvqeSessionSeedsTest, SeedsOfUsersPassThroughTheirRules) {
    MakeAdministrator();
    // All three rules allow, including the one for an administrators' seed. That one still stays
    // closed: its security level cannot be opened by a rule.
    SetRules(*Admin, AddUser(*Admin, "clerk"),
             R"([{"Name":"TestUserSeed","Security":2},{"Name":"TestAdminSeed","Security":2},{"Name":"TestPrivSeed","Security":2}])");
    auto session = rtl::New<TvqeSession>();
    ASSERT_TRUE(session->Connect(Params("clerk", "pw")));
    EXPECT_EQ(Capsules(*session), "TestOpenSeed,TestUserSeed") << "an administrators' seed stays closed";
    // A user seed that names a privilege needs that too.
    const std::unique_ptr<TProcSeed> seed = rtl::New<TProcSeed>("TestPrivSeed");
    seed->SetSecurityLevel(slUser);
    seed->SetPrivilege("UseArchives");
    // The seed's own rule allows it, but the privilege it names has no rule yet. The changes to
    // the grants below take effect at once, without a new log-in: first the privilege opens the
    // seed, then gsNone for the seed itself closes it again.
    EXPECT_FALSE(session->AllowSeed(seed.get()));
    session->GetUserGrants()->SetSecurity("UseArchives", gsAllow);
    EXPECT_TRUE(session->AllowSeed(seed.get()));
    session->GetUserGrants()->SetSecurity("TestPrivSeed", gsNone);
    EXPECT_FALSE(session->AllowSeed(seed.get()));
}

TEST(vqeSessions, AnElementGroupJoinsWithAndWithoutAlias) {
    // The firm database's dialect, as every session uses it.
    const TSQLEngine previous = prmSQL::Default_SQL_Engine();
    // The default engine is shared by the process, and the expected texts depend on its way of
    // quoting. The guard below puts the previous one back however the test ends.
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    struct TRestore {
        TSQLEngine Engine;
        ~TRestore() { prmSQL::SetDefault_SQL_Engine(Engine); }
    } restore{previous};
    TSQLGather gather("Bills");
    // Group 0 stands for "no group", so the query stays without a restriction. A join on id 0
    // would find no group and hide every row.
    vqeSessions::InnerJoinElmGroup(gather, 0, "b.\"BilStore\"", "grp");
    EXPECT_TRUE(gather.Joins.empty()) << "group 0 adds nothing";
    vqeSessions::InnerJoinElmGroup(gather, 7, "b.\"BilStore\"", "grp");
    EXPECT_EQ(gather.Joins.str(),
              "\r\ninner join \"ElmGroups\" grp on grp.\"EmgID\" = 7 and b.\"BilStore\" = any(grp.\"EmgItems\")");
    TSQLGather plain("Bills");
    // The argument types matter. A literal is taken as finished SQL, as in the calls above, while
    // a std::string is a name that gets checked and quoted. Without the alias the columns of the
    // group stand unqualified.
    vqeSessions::InnerJoinElmGroup(plain, 2147483647, std::string("BilStore"));
    EXPECT_EQ(plain.Joins.str(),
              "\r\ninner join \"ElmGroups\" on \"EmgID\" = 2147483647 and \"BilStore\" = any(\"EmgItems\")");
    // Names from data are names, never code.
    EXPECT_THROW(vqeSessions::InnerJoinElmGroup(plain, 3, std::string("a\" or true --")), ESQLTextError);
    // The alias goes through the same check when it comes as a std::string. In both cases the call
    // throws before any text could reach the database.
    EXPECT_THROW(vqeSessions::InnerJoinElmGroup(plain, 3, "\"BilStore\"", std::string("g on true;")), ESQLTextError);
}

// A department tree over three levels:
//   A            B (2)        C (3)
//   +- A1 (1)    +- B1 (1)    +- C1
//   |  +- A1a
//   +- A2 (3)
//      +- A2a
class TvqeSessionScopeTest : public TvqeSessionTest {
protected:
    // Sets up the tree drawn above and three users: "second" with level number 2 and a department
    // group, "own" limited to level number 1, and "nolevel" without a level. Administrators are
    // exempt from the filters, so the scope is tried with these three.
    void SetUp() override {
        TvqeSessionTest::SetUp();
        if (IsSkipped()) return;
        MakeAdministrator();
        Exec(*Admin, "insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values "
                     "(101, 'عام', 1), (102, 'خاص', 2), (103, 'سري للغاية', 3)");
        // A and C have 0 as their parent while B has null, so both ways of marking a root are
        // covered. Some departments have no level and depend on their parents alone.
        Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"ElmLevel\") values "
                     "(1001, 'A', 0, null), (1002, 'A1', 1001, 101), (1003, 'A1a', 1002, null), "
                     "(1004, 'A2', 1001, 103), (1005, 'A2a', 1004, null), (1006, 'B', null, 102), "
                     "(1007, 'B1', 1006, 101), (1008, 'C', 0, 103), (1009, 'C1', 1008, null)");
        // The group names A1, B1 and C1. C1 lies under C, which "second" may not see, so the group
        // and the levels contradict each other there.
        Exec(*Admin, "insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") "
                     "values (21, 'أقسام الفرع', 'Departments', '{1002,1007,1009}')");
        AddUser(*Admin, "second", ", \"ElmLevel\", \"UsrDepartments\"", ", 102, 21");
        AddUser(*Admin, "own", ", \"ElmLevel\", \"UsrLevelLimited\"", ", 101, true");
        AddUser(*Admin, "nolevel");
    }
    // The names of the rows the gather selects, sorted.
    std::string Rows(const TSQLGather& Gather) { return vqetest::SelectedNames(*Admin, Gather); }
    static TSQLGather Departments() {
        TSQLGather gather("Departments");
        gather.RegisterField(std::string("ElmName"));
        return gather;
    }
    // Builds the department query, adds the level filter and, on request, the department join,
    // then returns the names found. The SQL is kept in LastSQL, so a test can check both the rows
    // and the text that produced them; each call replaces it.
    std::string Visible(const TvqeSession& Session, bool WithDepartments = false) {
        TSQLGather gather = Departments();
        Session.AppendElmLevels(std::string("ElmID"), std::string("Departments"), gather);
        if (WithDepartments) Session.FilterDepartments(gather, "\"Departments\".\"ElmID\"");
        LastSQL = gather.MakeSelectSQL().str();
        return Rows(gather);
    }
    // A function that returns a value cannot use ASSERT, so a failed log-in is recorded by EXPECT
    // and the session is returned all the same.
    std::unique_ptr<TvqeSession> LogIn(const std::string& User, const std::string& Password = "pw") {
        auto session = rtl::New<TvqeSession>();
        EXPECT_TRUE(session->Connect(Params(User, Password)));
        return session;
    }
    std::string LastSQL;
};

TEST_F(TvqeSessionScopeTest, LevelsUpToTheUsersOwnShowTheirRowsUnderVisibleParents) {
    const std::unique_ptr<TvqeSession> session = LogIn("second");
    // All three levels are loaded for a user of level number 2: the list holds the levels that
    // exist, and the choice among them is made when a filter is built.
    ASSERT_EQ(session->Levels().Count(), 3);
    EXPECT_EQ(session->Levels().Items(2)->Name(), "سري للغاية");
    EXPECT_EQ(Visible(*session), "A,A1,A1a,B,B1") << "A2 is above his level and hides A2a; B's parent is null, "
                                                   "a root as 0 is";
    EXPECT_NE(LastSQL.find("(\"ElmLevel\" is null or \"ElmLevel\" in (101, 102))"), std::string::npos) << LastSQL;
    // Both filters apply together. The levels leave A, A1, A1a, B and B1, the group names A1, B1
    // and C1, and the rows common to both are A1 and B1.
    EXPECT_EQ(Visible(*session, true), "A1,B1") << "C1 is in his departments but under a hidden parent";
    EXPECT_NE(LastSQL.find("inner join \"ElmGroups\" dpr on dpr.\"EmgID\" = 21 and \"Departments\".\"ElmID\" = "
                           "any(dpr.\"EmgItems\")"),
              std::string::npos)
        << LastSQL;
}

// With the limit set, level 101 alone qualifies beside rows without a level. B has level 102 and
// is hidden, and B1 goes with it although its own level is 101, because a row shows only under a
// visible parent.
TEST_F(TvqeSessionScopeTest, ALevelLimitedUserSeesOnlyHisOwnLevelAndNoDepartmentsAddNothing) {
    const std::unique_ptr<TvqeSession> session = LogIn("own");
    EXPECT_EQ(Visible(*session), "A,A1,A1a");
    EXPECT_NE(LastSQL.find("(\"ElmLevel\" is null or \"ElmLevel\" = 101)"), std::string::npos) << LastSQL;
    TSQLGather gather = Departments();
    session->FilterDepartments(gather, "\"ElmID\"");
    EXPECT_TRUE(gather.Joins.empty()) << "his departments group is 0";
    // The gather here carries no level filter, so all nine departments appear. This shows that
    // FilterDepartments by itself does not look at levels.
    EXPECT_EQ(Rows(gather), "A,A1,A1a,A2,A2a,B,B1,C,C1");
}

TEST_F(TvqeSessionScopeTest, WithoutAQualifyingLevelOnlyRowsWithoutLevelShow) {
    const std::unique_ptr<TvqeSession> session = LogIn("nolevel");
    // A has no level and is a root. A1 has one and is hidden, which also hides A1a below it,
    // although that row has no level itself.
    EXPECT_EQ(Visible(*session), "A");
    EXPECT_NE(LastSQL.find("where coalesce(\"ElmParent\", 0) = 0 and \"ElmLevel\" is null union all"), std::string::npos)
        << LastSQL;
    // With no qualifying level the condition has to leave out the list altogether, as PostgreSQL
    // accepts no empty "in ()".
    EXPECT_EQ(LastSQL.find(" in ("), std::string::npos) << LastSQL;
    // No level list, no restriction.
    session->Levels().Clear();
    TSQLGather gather = Departments();
    session->AppendElmLevels(std::string("ElmID"), std::string("Departments"), gather);
    EXPECT_TRUE(gather.WithStatement.empty());
    EXPECT_TRUE(gather.Joins.empty());
    session->Reload();
    EXPECT_EQ(session->Levels().Count(), 3) << "Reload reads the levels again";
}

TEST_F(TvqeSessionScopeTest, AnAdministratorSeesEveryRow) {
    // Gives the administrator a low level and the limit, which would hide most rows from another
    // user, so the full list below can come only from his being exempt.
    Exec(*Admin, "update \"Users\" set \"ElmLevel\" = 101, \"UsrLevelLimited\" = true where \"UsrLoginName\" = 'Manager'");
    const std::unique_ptr<TvqeSession> session = LogIn("Manager", "Pa$$w0rd-١٢٣");
    EXPECT_EQ(Visible(*session, true), "A,A1,A1a,A2,A2a,B,B1,C,C1");
    // The query itself must stay free of both filters. Checking the rows alone would not notice a
    // join that happens to let everything through.
    EXPECT_EQ(LastSQL.find("ElmLevels"), std::string::npos) << LastSQL;
    EXPECT_EQ(LastSQL.find("ElmGroups"), std::string::npos) << LastSQL;
}

} // namespace
