/*
 * Exercises the PostgreSQL engine mostly against a live server, with a few text and value checks
 * that need none. The usual path makes a connection, a transaction on it and a command on the
 * transaction, writes the parameters, executes, and reads the fields back. The outcome is then
 * checked with a second query, on the same session to see its own state or on another session to
 * see committed work alone. A command refers to its transaction and a transaction to its
 * connection, so the locals are declared in that order and destroyed in reverse. Failures are
 * compared as text, which makes the message prefixes part of the tested behaviour. Tests that lose
 * a session kill its backend from another session, or crash a cluster that belongs to the test.
 */
#include "base/db/kvcPostgre.h"

#include "base/db/kvcDB.h"
#include "base/db/tests/kvcPGTestCluster.h"
#include "base/db/tests/kvcPGTestConnection.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pq = kvcPGHeader;

namespace {

using kvctest::NewConnection;

// A command of the engine's own class on Transaction.
template <typename T = TkvcPGCommand>
std::unique_ptr<T> NewCommand(TkvcTransaction& Transaction, const std::string& SQL) {
    // The command is built on the address of the transaction, so the transaction has to live
    // longer than the returned command. The default type gives access to members such as Handle,
    // Statement, Status and SetSingleRowMode; cursor and DDL commands are made by naming their
    // type instead.
    auto command = rtl::New<T>(&Transaction);
    command->SetSQLText(SQL);
    return command;
}

// The first value of the first row, as text; "<no row>" when there is none.
std::string Scalar(TkvcPGConnection& Connection, const std::string& SQL) {
    // The transaction made here is not started by this helper, so the query joins whatever the
    // session of Connection is doing. Tests depend on that: pg_prepared_statements, pg_cursors and
    // pg_backend_pid() describe the asking session, so a query sent through another session would
    // answer about the wrong one.
    std::unique_ptr<TkvcPGTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    // Execute(true) answers whether there is a row to stand on, not whether the statement worked.
    // A query that finds nothing gives "<no row>" here, while a statement that fails raises
    // through this helper.
    if (!command->Execute(true)) return "<no row>";
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// Turns the outcome of Action into text so that a test can compare it in one expression: what() of
// a std::exception, or "<no error>" when Action returns. An exception of another kind passes
// through. None of the searched prefixes occurs in "<no error>", so an expected failure that does
// not come shows up as a mismatch.
std::string ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// A connection that records what reaches its hooks.
class TRecordingConnection : public TkvcPGConnection {
public:
    // The hooks below write into members of this class. Listening is therefore ended in the
    // destructor's body, while those members and overrides still exist; once the body is left the
    // members are destroyed and a virtual call would reach the base class's version.
    ~TRecordingConnection() override {
        Listen({});
        BeforeDestruction();
    }

    // What one call of DoShowNotices delivered. Level and message are copied out of the notice
    // objects because the engine's own list is empty again once the transaction has ended, and the
    // tests look at these records after that.
    struct TShown {
        std::vector<std::pair<TkvcPGNoticeLevel, std::string>> Notices;
        bool Commit = false;
    };
    // Gets one entry for each call of the hook, so its size tells how often notices were shown,
    // and an end of transaction that shows nothing leaves the size as it was.
    std::vector<TShown> Shown;
    // Notified and Lost have no lock. The tests read them on the thread that runs
    // rtl::ProcessPendingUntil and rely on the hooks being called from there, not from the
    // listening thread.
    TkvcNotifications Notified;
    std::vector<std::string> Lost;

protected:
    void DoShowNotices(TkvcPGNoticeItems& Notices, bool Commit) override {
        TShown shown;
        shown.Commit = Commit;
        for (const TkvcPGNotice* notice : Notices)
            shown.Notices.emplace_back(notice->Level(), notice->Message());
        Shown.push_back(shown);
    }
    // The hook gets the process id first, while the record takes channel, payload and id in that
    // order; swapping the two strings would still compile.
    void DoNotify(intptr_t PID, const std::string& Channel, const std::string& Payload) override {
        Notified.push_back({Channel, Payload, PID});
    }
    void DoListenLost(const std::string& Message) override { Lost.push_back(Message); }
};

// The test's database with a connected connection.
struct TPGDatabase {
    // Db has to stay declared before Connection. The initializer of Connection already uses Db,
    // and destruction in reverse order closes the session before the database object goes.
    kvtest::TestDatabase Db;
    std::unique_ptr<TRecordingConnection> Connection = Connect<TRecordingConnection>();

    // Opens a further session on the same database. Without a type argument it is a plain
    // connection, which the tests use as sender, observer or killer of the recording one; only the
    // member above asks for the recording type.
    template <typename T = TkvcPGConnection> std::unique_ptr<T> Connect() {
        auto connection = NewConnection<T>(Db);
        connection->Connect();
        return connection;
    }
    // The leading :: is needed. Inside this struct the plain name finds this one-argument member
    // first and hides the free function with two arguments.
    std::string Scalar(const std::string& SQL) { return ::Scalar(*Connection, SQL); }
};

} // namespace

// --- connection -----------------------------------------------------------------------------

TEST(TkvcPGConnection, IsTheRegisteredPostgreSQLEngine) {
    // The registry is asked in two spellings, "postgresql" for the lookup and "PostgreSQL" for the
    // creation, and both have to lead to this engine. The result comes back as the general
    // connection type, so the cast below proves which class was really made.
    const TkvcEngine* engine = kvcDB::Engines().Find("postgresql");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Title(), "PostgreSQL Database");
    std::unique_ptr<TkvcConnection> made = kvcDB::Engines().CreateConnection("PostgreSQL");
    EXPECT_NE(dynamic_cast<TkvcPGConnection*>(made.get()), nullptr);
    EXPECT_EQ(made->Capabilities(), TkvcPGConnection::ClassCapabilities());
    auto* pg = static_cast<TkvcPGConnection*>(made.get());
    EXPECT_EQ(pg->GetParamChar(), "$");
}

TEST(TkvcPGConnection, ConnectionStringsEscapeTheirValues) {
    struct TCase {
        const char* Name;
        TkvcPGSettings Settings;
        std::string Expected;
    };
    const TCase cases[] = {
        {"defaults",
         {"", "", "db", "", "", "", "disable", "", false},
         "host='127.0.0.1' port='5432' dbname='db' sslmode='disable' sslcompression='0' application_name=''"},
        {"login",
         {"h", "6000", "db", "me", "p", "app", "prefer", "", false},
         "user='me' password='p' host='h' port='6000' dbname='db' sslmode='prefer' sslcompression='1' "
         "application_name='app'"},
        {"password alone",
         {"h", "1", "d", "", "x", "", "disable", "", false},
         "user='' password='x' host='h' port='1' dbname='d' sslmode='disable' sslcompression='0' "
         "application_name=''"},
        {"quotes and backslashes",
         {"h", "1", "it's", "u", "a'b\\c d", "", "disable", "", false},
         "user='u' password='a\\'b\\\\c d' host='h' port='1' dbname='it\\'s' sslmode='disable' "
         "sslcompression='0' application_name=''"},
        {"verify-full",
         {"h", "1", "d", "", "", "", "verify-full", "/etc/ca.pem", false},
         "host='h' port='1' dbname='d' sslmode='verify-full' sslcompression='1' sslrootcert='/etc/ca.pem' "
         "application_name=''"},
    };
    // No connection is opened in this test, so the client library is loaded here by hand before
    // PQconninfoParse is called through it.
    pq::PGLib().Load(false);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string info = kvcPostgre::ConnectionInfo(c.Settings);
        EXPECT_EQ(info, c.Expected);
        // libpq reads every value back as it was given.
        char* error = nullptr;
        PQconninfoOption* options = pq::PQconninfoParse(info.c_str(), &error);
        ASSERT_NE(options, nullptr) << (error ? error : "");
        // The array ends with an entry whose keyword is null. An option that the text does not
        // mention has a null val, as the password has in the "defaults" case; the tests of val
        // keep such an entry from being compared as a string.
        for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
            const std::string keyword = option->keyword;
            if (keyword == "password" && option->val) {
                EXPECT_EQ(option->val, c.Settings.Password);
            }
            if (keyword == "dbname" && option->val) {
                EXPECT_EQ(option->val, c.Settings.Database);
            }
        }
        // libpq allocated the array, so it has to be given back with libpq's own function and not
        // with delete or free.
        pq::PQconninfoFree(options);
    }
}

// While no mode is set, Settings() derives it from UseSSL: false gives "disable", true gives
// "prefer". A mode set by name wins over the flag, so "verify-full" stays although UseSSL is still
// true. No server is needed because only the settings are read.
TEST(TkvcPGConnection, SSLModeFollowsUseSSLUnlessSetItself) {
    auto connection = rtl::New<TkvcPGConnection>();
    EXPECT_EQ(connection->Settings().SSLMode, "disable");
    connection->SetUseSSL(true);
    EXPECT_EQ(connection->Settings().SSLMode, "prefer");
    connection->SetSSLMode("verify-full");
    EXPECT_EQ(connection->Settings().SSLMode, "verify-full");
}

// Sets each session option before Connect and asks the server for it afterwards, which proves that
// it arrived and not merely that it was stored. The server answers in its own form: "iso, mdy"
// comes back as "ISO, MDY", and 1500 as "1500ms" because it is no whole number of seconds. The
// quote in the application name has to survive the escaping of the connection text.
TEST(TkvcPGConnection, ConnectsWithTheSessionSettings) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    connection->SetClientEncoding("UNICODE");
    connection->SetByteaOutput("escape");
    connection->SetDateStyle("iso, mdy");
    connection->SetLockTimeout(1500);
    connection->SetAppName("kv's test");
    connection->Connect();
    ASSERT_TRUE(connection->Connected());
    EXPECT_TRUE(connection->TestConnected());
    EXPECT_EQ(Scalar(*connection, "show client_encoding"), "UNICODE");
    EXPECT_EQ(Scalar(*connection, "show bytea_output"), "escape");
    EXPECT_EQ(Scalar(*connection, "show datestyle"), "ISO, MDY");
    EXPECT_EQ(Scalar(*connection, "show lock_timeout"), "1500ms");
    EXPECT_EQ(Scalar(*connection, "show application_name"), "kv's test");
    connection->Disconnect();
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Handle(), nullptr);
}

// The counterpart of the test above: options that were not set must not be sent with some value of
// the engine's. The server shows a switched-off lock timeout as 0, and hex is its built-in output
// format for bytea.
TEST(TkvcPGConnection, WithoutSettingsTheSessionKeepsTheServerDefaults) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    EXPECT_EQ(db.Scalar("show lock_timeout"), "0");
    EXPECT_EQ(db.Scalar("show bytea_output"), "hex");
}

TEST(TkvcPGConnection, SessionsReadBackslashesAsOrdinaryCharactersWhateverTheServerDefault) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    // A setting made with "alter database" applies to sessions that start afterwards, so it has to
    // come before the connections in the loop. It makes "off" the default that the engine must
    // override, whichever way it logs in.
    kvtest::ExecOnCluster("alter database \"" + db.Name() + "\" set standard_conforming_strings = off");
    for (const bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "positional login" : "connection string");
        auto connection = NewConnection(db);
        connection->SetSimpleConnection(simple);
        connection->Connect();
        // With the setting on, a backslash is an ordinary character, so the literal in the next
        // query runs to its last quote and holds \') or true --. That equals neither a nor b,
        // which gives 0. With the setting off, \' would be an escaped quote, the literal would end
        // one quote later and the rest would be read as SQL.
        EXPECT_EQ(Scalar(*connection, "show standard_conforming_strings"), "on");
        // A literal that doubles its quotes alone stays one literal.
        EXPECT_EQ(Scalar(*connection, "select count(*) from (values ('a'), ('b')) v(x) where x = '\\'') or true --'"),
                  "0");
        // A transaction's own session is switched too.
        std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("show standard_conforming_strings");
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "on");
    }
}

// Uses the login that passes its values one by one instead of as one connection text. Asking the
// server for the current database shows that the name ended up in the right position.
TEST(TkvcPGConnection, SimpleConnectionLogsInWithThePositionalCall) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    connection->SetSimpleConnection(true);
    connection->Connect();
    EXPECT_EQ(Scalar(*connection, "select current_database()"), db.Name());
}

TEST(TkvcPGConnection, AFailedConnectSaysWhyAndLeavesNothingOpen) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    connection->SetResource("kv_no_such_database");
    // The message starts with the engine's own line, ended by \r, and the server's reason follows,
    // which here names the missing database. Throughout these tests rfind(prefix, 0) looks at
    // position 0 alone, so a result of 0 means "starts with".
    const std::string error = ErrorOf([&] { connection->Connect(); });
    EXPECT_EQ(error.rfind("Postgre connection failed\r", 0), 0u) << error;
    EXPECT_NE(error.find("kv_no_such_database"), std::string::npos) << error;
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->Handle(), nullptr);
}

// The login itself succeeds here and the server then refuses the date style. The error therefore
// has the prefix of a failed command and not that of a failed connection, and the session that was
// already open has to be closed again before Connect raises.
TEST(TkvcPGConnection, BadSessionSettingsFailTheConnect) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    connection->SetDateStyle("no such style");
    EXPECT_NE(ErrorOf([&] { connection->Connect(); }).find("Postgre command: "), std::string::npos);
    EXPECT_FALSE(connection->Connected());
}

// Tells apart the two kinds of failure by their prefix: a statement that the server refuses leaves
// the session in use, while a session that has ended is reported as lost. The process id has to be
// read through the session that is to die, and before it dies.
TEST(TkvcPGConnection, CommandErrorsAndLostSessionsAreTold) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    EXPECT_EQ(ErrorOf([&] { db.Connection->Execute("select * from kv_missing_table"); }).rfind("Postgre command: ", 0),
              0u);
    const std::string pid = db.Scalar("select pg_backend_pid()");
    std::unique_ptr<TkvcPGConnection> other = db.Connect();
    Scalar(*other, "select pg_terminate_backend(" + pid + ")");
    // The client has not been told of the terminated backend yet. This statement is the first to
    // run into it, and from then on TestConnected answers false.
    const std::string error = ErrorOf([&] { db.Connection->Execute("select 1"); });
    EXPECT_EQ(error.rfind("Postgre lost connection with: ", 0), 0u) << error;
    EXPECT_FALSE(db.Connection->TestConnected());
}

// A server forgets session settings and listened channels together with the session.
// RecoverConnection must therefore do more than log in: it has to send the lock timeout again and
// listen again for the registered dispatcher, and the test checks both on the new session.
TEST(TkvcPGConnection, RecoverConnectionRestoresTheSessionItsSettingsAndItsListening) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    connection->SetLockTimeout(700);
    connection->Connect();
    std::vector<std::string> received;
    connection->Dispatchers().RegisterDispatcher(
        "agenda", "Agenda", [&](const std::string& Message, intptr_t, bool&) { received.push_back(Message); });
    auto other = NewConnection(db);
    other->Connect();
    // The argument is evaluated first, so the process id is still read through the session that
    // the statement then terminates.
    other->Execute("select pg_terminate_backend(" + Scalar(*connection, "select pg_backend_pid()") + ")");
    EXPECT_NE(ErrorOf([&] { connection->Execute("select 1"); }).find("Postgre lost connection with: "),
              std::string::npos);
    EXPECT_FALSE(connection->TestConnected());

    connection->RecoverConnection();
    ASSERT_TRUE(connection->TestConnected());
    EXPECT_EQ(Scalar(*connection, "show lock_timeout"), "700ms");
    // Sent after the recovery, because a notification reaches the sessions that listen at that
    // moment and is not kept for later ones. The loop below polls because it arrives at the client
    // some time after the sender's statement has returned.
    other->Execute("notify agenda, 'after the reset'");
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            connection->Dispatchers().Process();
            return !received.empty();
        },
        5000));
    EXPECT_EQ(received.front(), "after the reset");
}

// Checks the SQL for each step and then the values on a real sequence. A step of 0 reads currval,
// which the server answers only in a session that has already drawn from the sequence, so it must
// not come first.
TEST(TkvcPGConnection, NextIDReadsSequencesAndReservesSteps) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    EXPECT_EQ(db.Connection->GetNextIDSQL("s", 0), "select currval('s')");
    EXPECT_EQ(db.Connection->GetNextIDSQL("s", 1), "select nextval('s')");
    EXPECT_EQ(db.Connection->GetNextIDSQL("s", 5), "select setval('s', nextval('s')+5-1)");
    // A name is a string literal, never SQL.
    EXPECT_EQ(db.Connection->GetNextIDSQL("s'); drop table t; --", 1), "select nextval('s''); drop table t; --')");

    // The new sequence gives 1. A step of 5 draws 2 and sets the sequence to 2+5-1 = 6, so the
    // caller gets 6 and owns 2 to 6. A step of 0 repeats 6 without moving on, and the next single
    // step gives 7.
    db.Connection->Execute("create sequence kv_seq");
    EXPECT_EQ(db.Connection->NextID("kv_seq"), 1);
    EXPECT_EQ(db.Connection->NextID("kv_seq", 5), 6);
    EXPECT_EQ(db.Connection->NextID("kv_seq", 0), 6);
    EXPECT_EQ(db.Connection->NextID("kv_seq"), 7);
}

// An advisory lock belongs to the session that took it, so two sessions are needed to see a
// refusal. TryAdvisoryLock answers false at once instead of waiting. The last unlock is false
// because the lock is by then held by the other session, and a session cannot release what it does
// not hold.
TEST(TkvcPGConnection, AdvisoryLocksAreHeldPerSession) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGConnection> other = db.Connect();
    EXPECT_TRUE(db.Connection->TryAdvisoryLock(4711));
    EXPECT_FALSE(other->TryAdvisoryLock(4711));
    EXPECT_TRUE(db.Connection->AdvisoryUnlock(4711));
    EXPECT_TRUE(other->TryAdvisoryLock(4711));
    EXPECT_FALSE(db.Connection->AdvisoryUnlock(4711));
}

// --- SSL and passwords (on the private cluster) ------------------------------------------------

TEST(TkvcPGConnection, AWrongPasswordIsRefusedWithoutShowingIt) {
    KV_REQUIRE_PRIVATE_PG();
    // Get() is dereferenced without a test of its own. It relies on the macro above having ended
    // the test already when there is no private cluster.
    const kvctest::TPGPrivateCluster& cluster = *kvctest::TPGPrivateCluster::Get();
    const std::string wrong = "N0t-the'one\\";
    auto connection = cluster.NewConnection("127.0.0.1", kvctest::TPGPrivateCluster::UserName, wrong);
    const std::string error = ErrorOf([&] { connection->Connect(); });
    EXPECT_EQ(error.rfind("Postgre connection failed\r", 0), 0u) << error;
    EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
    EXPECT_EQ(error.find(wrong), std::string::npos) << error;
    EXPECT_EQ(error.find(kvctest::TPGPrivateCluster::UserPassword), std::string::npos) << error;
    EXPECT_FALSE(connection->Connected());

    // The right one, with a quote, a backslash and a blank in it.
    connection->SetPassword(kvctest::TPGPrivateCluster::UserPassword);
    // The same object is used again after its failed login, so a refused Connect must leave it in
    // a state in which a new password and another Connect are enough.
    connection->Connect();
    EXPECT_EQ(Scalar(*connection, "select current_user"), kvctest::TPGPrivateCluster::UserName);
}

// Asks the server itself, through pg_stat_ssl, whether the session is encrypted. With an empty
// mode UseSSL decides: false gives plain text, true gives encryption. A named mode wins in both
// directions: "disable" stays plain although UseSSL is set after it, and "prefer" encrypts without
// the flag. The two verify-full rows differ in the host, so the server's certificate has to cover
// localhost and 127.0.0.1.
TEST(TkvcPGConnection, SSLModesReachTheServer) {
    KV_REQUIRE_PRIVATE_PG();
    const kvctest::TPGPrivateCluster& cluster = *kvctest::TPGPrivateCluster::Get();
    struct TCase {
        const char* Mode;
        bool UseSSL;
        std::string RootCert;
        const char* Host;
        bool Encrypted;
    };
    const TCase cases[] = {
        {"", false, "", "127.0.0.1", false},
        {"", true, "", "127.0.0.1", true},
        {"disable", true, "", "127.0.0.1", false},
        {"prefer", false, "", "127.0.0.1", true},
        {"require", false, "", "127.0.0.1", true},
        {"verify-full", false, cluster.CAFile(), "localhost", true},
        {"verify-full", false, cluster.CAFile(), "127.0.0.1", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + (c.UseSSL ? " with UseSSL" : "") + " on " + c.Host);
        auto connection = cluster.NewConnection(c.Host, kvctest::TPGPrivateCluster::UserName,
                                                kvctest::TPGPrivateCluster::UserPassword);
        connection->SetSSLMode(c.Mode);
        connection->SetUseSSL(c.UseSSL);
        connection->SetSSLRootCert(c.RootCert);
        connection->Connect();
        EXPECT_EQ(Scalar(*connection, "select ssl from pg_stat_ssl where pid = pg_backend_pid()"),
                  c.Encrypted ? "t" : "f");
    }
}

// Host, user, password and mode are those of a login that succeeds elsewhere in this file; the
// root certificate alone is different and did not sign the server's. The refusal therefore comes
// from the verification, and the message must give that reason without the password.
TEST(TkvcPGConnection, VerifyFullRefusesAServerItCannotVerify) {
    KV_REQUIRE_PRIVATE_PG();
    const kvctest::TPGPrivateCluster& cluster = *kvctest::TPGPrivateCluster::Get();
    auto connection = cluster.NewConnection("localhost", kvctest::TPGPrivateCluster::UserName,
                                            kvctest::TPGPrivateCluster::UserPassword);
    connection->SetSSLMode("verify-full");
    connection->SetSSLRootCert(cluster.OtherCAFile());
    const std::string error = ErrorOf([&] { connection->Connect(); });
    EXPECT_EQ(error.rfind("Postgre connection failed\r", 0), 0u) << error;
    EXPECT_NE(error.find("certificate verify failed"), std::string::npos) << error;
    EXPECT_EQ(error.find(kvctest::TPGPrivateCluster::UserPassword), std::string::npos) << error;
    EXPECT_FALSE(connection->Connected());
}

// The source is never connected, so the clone has to take its settings from the object and not
// from a live session. It is asked for another database and can be queried at once, without a
// Connect here, so the second argument has to produce an open session.
TEST(TkvcPGConnection, ClonesKeepTheSSLSettings) {
    KV_REQUIRE_PRIVATE_PG();
    const kvctest::TPGPrivateCluster& cluster = *kvctest::TPGPrivateCluster::Get();
    auto connection = cluster.NewConnection("localhost", kvctest::TPGPrivateCluster::UserName,
                                            kvctest::TPGPrivateCluster::UserPassword);
    connection->SetSSLMode("verify-full");
    connection->SetSSLRootCert(cluster.CAFile());
    std::unique_ptr<TkvcSQLConnection> clone = connection->Clone("postgres", true);
    ASSERT_NE(clone, nullptr);
    auto* pg = dynamic_cast<TkvcPGConnection*>(clone.get());
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->SSLMode(), "verify-full");
    EXPECT_EQ(Scalar(*pg, "select ssl from pg_stat_ssl where pid = pg_backend_pid()"), "t");
}

// --- database administration -----------------------------------------------------------------

TEST(TkvcPGConnection, CreatesRenamesAndDropsDatabasesWithAnyName) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    // Not connected: administration runs on "postgres".
    auto connection = NewConnection(db);
    // These databases belong to the whole cluster and not to the test's own database, so the
    // process id in their names keeps test processes that run at the same time from meeting each
    // other.
    const std::string suffix = std::to_string(::getpid());
    const std::string name = "Kv \"Quoted\" It's DB " + suffix;
    const std::string renamed = "Kv Renamed \"Again\" " + suffix;
    const std::string folded = "kv \"quoted\" it's db " + suffix;

    // The engine stores the name in lower case: Kv "Quoted" It's DB 7 becomes kv "quoted" it's db
    // 7, with blanks and quotes kept. IsDatabaseExists has to find it under the spelling given by
    // the caller as well as under the stored one.
    EXPECT_FALSE(connection->IsDatabaseExists(name));
    connection->CreateDatabase(name, true);
    EXPECT_TRUE(connection->IsDatabaseExists(name));
    EXPECT_TRUE(connection->IsDatabaseExists(folded));

    // EnumDatabases needs a connected object, unlike the calls around it, so a second connection
    // does the listing. The list holds the stored lower-case name, and IndexOf gives a negative
    // number for a name that is not in it, as for template0.
    auto lister = NewConnection(db);
    lister->Connect();
    std::unique_ptr<TStringList> names = lister->EnumDatabases();
    ASSERT_NE(names, nullptr);
    EXPECT_GE(names->IndexOf(folded), 0);
    EXPECT_GE(names->IndexOf(db.Name()), 0);
    EXPECT_LT(names->IndexOf("template0"), 0);

    // Renaming takes the caller's spelling for both names, just as creating and dropping do. The
    // checks afterwards cover both names, since a copy under the new name would satisfy the second
    // one alone.
    connection->RenameDatabase(name, renamed);
    EXPECT_FALSE(connection->IsDatabaseExists(name));
    EXPECT_TRUE(connection->IsDatabaseExists(renamed));
    connection->DropDatabase(renamed, true);
    EXPECT_FALSE(connection->IsDatabaseExists(renamed));
    // Dropping what is not there is no error.
    connection->DropDatabase(renamed, true);
}

// The plain name is returned as long as it is free. With the name and the name followed by 1 both
// taken, the count goes on to 2. The function only proposes a name and creates nothing: asking for
// the free name first does not stop CreateDatabase from using it.
TEST(TkvcPGConnection, UniqueDBNameCountsPastTakenNames) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection(db);
    const std::string base = "kv_unique_" + std::to_string(::getpid());
    EXPECT_EQ(connection->UniqueDBName(base), base);
    connection->CreateDatabase(base, false);
    connection->CreateDatabase(base + "1", false);
    EXPECT_EQ(connection->UniqueDBName(base), base + "2");
    // Both databases lie outside the test's own one and would stay on the cluster, so they are
    // dropped here by name.
    connection->DropDatabase(base, false);
    connection->DropDatabase(base + "1", false);
}

// The administrating connection is not connected to the database whose sessions it ends, so it
// does not end itself. The two victims learn of it at their next statement, which is why each of
// them has to run one before the loss can be seen.
TEST(TkvcPGConnection, TerminateConnectionsEndsTheOtherSessionsOfADatabase) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGConnection> other = db.Connect();
    auto admin = NewConnection(db.Db);
    admin->TerminateConnections(db.Db.Name());
    EXPECT_NE(ErrorOf([&] { other->Execute("select 1"); }).find("Postgre lost connection with: "), std::string::npos);
    EXPECT_NE(ErrorOf([&] { db.Connection->Execute("select 1"); }).find("Postgre lost connection with: "),
              std::string::npos);
    // A name that is SQL is only a value.
    admin->TerminateConnections("x' or true or datname = '");
    EXPECT_EQ(Scalar(*db.Connect(), "select 1"), "1");
}

// An object that was never connected returns a null pointer and not an empty list, and does not
// raise. A caller has to test the pointer before using the names. No server is involved, so the
// test has no requirement macro.
TEST(TkvcPGConnection, EnumDatabasesGivesNoListWhenItCannotAsk) {
    auto connection = rtl::New<TkvcPGConnection>();
    EXPECT_EQ(connection->EnumDatabases(), nullptr);
}

// --- transactions and notices -----------------------------------------------------------------

TEST(TkvcPGTransaction, BeginsReadCommittedAndCommitsOrRollsBack) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    // The observer is a second session, so it sees committed rows and nothing else. Counting
    // through the transaction's own session would show the row in both states and prove nothing.
    std::unique_ptr<TkvcPGConnection> observer = db.Connect();
    db.Connection->Execute("create table t (a integer)");

    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    transaction->Start();
    EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_INTRANS);
    EXPECT_EQ(db.Scalar("show transaction_isolation"), "read committed");
    transaction->Execute("insert into t values (1)");
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "0");
    transaction->Commit();
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_IDLE);
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "1");

    // A finished transaction object can be started again. The row of this round is undone, so the
    // observer's count stays at 1.
    transaction->Start();
    transaction->Execute("insert into t values (2)");
    transaction->Rollback();
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "1");

    // Only the outermost start and the last stop reach the server.
    transaction->Start();
    transaction->Start();
    transaction->Execute("insert into t values (3)");
    transaction->Commit();
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "1");
    transaction->Commit();
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "2");
}

// A retaining commit makes the work so far permanent and goes straight on in a new transaction of
// the same object. Row 1 is therefore visible to the observer while the object is still active,
// and the later rollback takes back row 2 and nothing before it.
TEST(TkvcPGTransaction, ARetainingCommitKeepsATransactionOpen) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGConnection> observer = db.Connect();
    db.Connection->Execute("create table t (a integer)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    transaction->Start();
    transaction->Execute("insert into t values (1)");
    transaction->CommitRetaining();
    EXPECT_TRUE(transaction->Active());
    EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_INTRANS);
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "1");
    transaction->Execute("insert into t values (2)");
    transaction->Rollback();
    EXPECT_EQ(Scalar(*observer, "select count(*) from t"), "1");
}

namespace {

// A connection to the cluster, whose database holds the empty table t (a
// integer), made to outlive a crash.
std::unique_ptr<TkvcPGConnection> ConnectWithTable(const kvctest::TPGOwnCluster& Cluster) {
    std::unique_ptr<TkvcPGConnection> connection = Cluster.NewConnection();
    connection->Connect();
    // The cluster commits asynchronously: the table must not wait for it.
    connection->Execute("set synchronous_commit to on");
    // Runs outside any transaction, so the table is committed by itself when the call returns. A
    // crash in the middle of a test then finds it in place, and what is missing afterwards is the
    // test's own uncommitted work.
    connection->Execute("create table t (a integer)");
    return connection;
}

} // namespace

// Follows one transaction through a crash, a vain attempt to recover, a restart and its end.
// Throughout, the object stays active and marked as failed, so that neither it nor another
// transaction on the connection can go on as if the lost rows were still there.
TEST(TkvcPGTransaction, AServerStoppedInsideATransactionLosesItsWorkAndNothingElse) {
    KV_REQUIRE_PG();
    kvctest::TPGOwnCluster cluster("crash");
    if (!cluster.Started()) GTEST_SKIP() << "no cluster of the test's own: " << cluster.Error();
    std::unique_ptr<TkvcPGConnection> connection = ConnectWithTable(cluster);

    // Statement by statement, so that the lost connection shows at the
    // statement; a pipelined transaction finds it by its commit (below).
    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    transaction->SetPipelined(false);
    transaction->Start();
    auto insert = NewCommand(*transaction, "insert into t values (?a)");
    kvFields::WriteAsInteger(insert->Param("a"), 1);
    insert->Execute();

    cluster.Crash();
    // The command was already run successfully on the old session, so this second run meets the
    // dead server on a command that is in use, and not during its first setup.
    kvFields::WriteAsInteger(insert->Param("a"), 2);
    const std::string lost = ErrorOf([&] { insert->Execute(); });
    EXPECT_EQ(lost.rfind("Postgre lost connection with: ", 0), 0u) << lost;
    EXPECT_TRUE(transaction->Failed());
    EXPECT_FALSE(connection->TestConnected());
    // With the server still down a recovery fails with the same prefix as the loss itself. It must
    // leave the object able to try again, since the same call is made once more after the restart.
    const std::string down = ErrorOf([&] { connection->RecoverConnection(); });
    EXPECT_EQ(down.rfind("Postgre lost connection with: ", 0), 0u) << down;
    // The lost transaction still counts as open on this connection. A second one is refused at its
    // Start, because otherwise it would nest in a transaction that can no longer be committed.
    std::unique_ptr<TkvcPGTransaction> other = connection->CreateTransaction();
    EXPECT_EQ(ErrorOf([&] { other->Start(); }), "Transaction failed and is still open: roll it back first");

    cluster.Restart();
    connection->RecoverConnection();
    ASSERT_TRUE(connection->TestConnected());
    // In place of the lost one, so that nothing runs outside a transaction.
    EXPECT_EQ(pq::PQtransactionStatus(connection->Handle()), PQTRANS_INTRANS);
    // The server accepts this row, as it lies in the new transaction that the recovery opened. The
    // engine still remembers that the first row was lost, so Commit rolls back and raises instead
    // of saving row 3 without row 1.
    transaction->Execute("insert into t values (3)");
    EXPECT_EQ(ErrorOf([&] { transaction->Commit(); }),
              "Postgre command: the transaction was rolled back, a statement of it failed");
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(pq::PQtransactionStatus(connection->Handle()), PQTRANS_IDLE);
    EXPECT_EQ(Scalar(*connection, "select count(*) from t"), "0") << "the uncommitted rows are gone";

    // With the failed transaction ended, the one that was refused before can start normally. Its
    // value 4 is the single row in the table, which shows that neither 1, 2 nor 3 came through.
    other->Start();
    EXPECT_EQ(pq::PQtransactionStatus(connection->Handle()), PQTRANS_INTRANS);
    other->Execute("insert into t values (4)");
    other->Commit();
    EXPECT_EQ(Scalar(*connection, "select a from t"), "4");
}

// Pipelined, the statements after the crash only queue: the lost connection
// is raised by the commit at the latest, and nothing of the work stays.
TEST(TkvcPGTransaction, APipelinedTransactionWhoseServerStopsRaisesByItsCommitAndKeepsNothing) {
    KV_REQUIRE_PG();
    kvctest::TPGOwnCluster cluster("crashpipe");
    if (!cluster.Started()) GTEST_SKIP() << "no cluster of the test's own: " << cluster.Error();
    std::unique_ptr<TkvcPGConnection> connection = ConnectWithTable(cluster);
    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    // Makes sure that the premise holds: without a call to SetPipelined the transaction queues its
    // statements. If that default changed, the test would pass without trying the queued path.
    ASSERT_TRUE(transaction->PipelinesOn(*connection));
    auto insert = NewCommand(*transaction, "insert into t values (?a)");
    kvFields::WriteAsInteger(insert->Param("a"), 1);
    insert->Execute();
    cluster.Crash();
    // Any of the three inserts or the commit may be the call that notices the loss, depending on
    // when the broken connection is seen. The whole sequence is wrapped, so the test asks for the
    // error and not for the place where it appears.
    const std::string lost = ErrorOf([&] {
        for (int a = 2; a < 5; ++a) {
            kvFields::WriteAsInteger(insert->Param("a"), a);
            insert->Execute();
        }
        transaction->Commit();
    });
    EXPECT_EQ(lost.rfind("Postgre lost connection with: ", 0), 0u) << lost;
    cluster.Restart();
    connection->RecoverConnection();
    ASSERT_TRUE(connection->TestConnected());
    // Whether the transaction is still open depends on which call raised above. If it is, it is
    // rolled back first so that the count below runs outside it; the outcome of that rollback is
    // of no interest here.
    if (transaction->Active()) (void)ErrorOf([&] { transaction->Rollback(); });
    EXPECT_EQ(Scalar(*connection, "select count(*) from t"), "0") << "nothing of the lost transaction stays";
}

// A transaction object that is destroyed while active tries to commit. With the server down this
// must fail, and since a destructor cannot pass on an exception, the message goes to FailureLog
// instead, exactly once and with the name of the database.
TEST(TkvcPGTransaction, ATransactionGoingAwayWhileTheServerIsDownNeitherRaisesNorCommits) {
    KV_REQUIRE_PG();
    kvctest::TPGOwnCluster cluster("gone");
    if (!cluster.Started()) GTEST_SKIP() << "no cluster of the test's own: " << cluster.Error();
    std::unique_ptr<TkvcPGConnection> connection = ConnectWithTable(cluster);
    std::vector<std::string> logged;
    // FailureLog is shared by the whole process and this function refers to the local vector. It
    // has to be cleared again before the vector goes out of scope, or a later failure would write
    // into a dead object.
    kvcCommons::FailureLog = [&](const std::string& Message) { logged.push_back(Message); };
    {
        std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("insert into t values (1)");
        cluster.Crash();
    }
    kvcCommons::FailureLog = nullptr;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Cannot commit the transaction of \"postgres\": Postgre lost connection with: ", 0), 0u)
        << logged[0];
    // The failed commit must still take back its start. A count left at 1 would make the next
    // transaction on this connection look nested, and its BEGIN would not be sent.
    EXPECT_EQ(connection->StartCount(), 0);
    cluster.Restart();
    connection->RecoverConnection();
    EXPECT_EQ(Scalar(*connection, "select count(*) from t"), "0");
}

// The constraint is checked at commit, so both inserts of 1 succeed and the error comes from
// COMMIT itself, where the server has already rolled the work back. A final commit then leaves the
// object inactive. A retaining one leaves it active in a fresh transaction that is marked as
// failed, so that the caller cannot go on as if the first part had been saved.
TEST(TkvcPGTransaction, ADeferredUniqueConstraintFailingAtCommitLeavesNothingOpen) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (a integer unique deferrable initially deferred)");
    for (const bool retaining : {false, true}) {
        SCOPED_TRACE(retaining ? "retaining" : "final");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("insert into t values (1)");
        transaction->Execute("insert into t values (1)");
        const std::string error = ErrorOf([&] { transaction->Commit(retaining); });
        EXPECT_EQ(error.rfind("Postgre command: ERROR:  duplicate key value violates unique constraint", 0), 0u)
            << error;
        EXPECT_EQ(transaction->Active(), retaining);
        EXPECT_EQ(db.Scalar("select count(*) from t"), "0");
        if (retaining) {
            // It goes on inside a new transaction that can only be rolled back.
            EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_INTRANS);
            EXPECT_TRUE(transaction->Failed());
            // Destroying the object ends the failed transaction with a rollback, which the idle
            // session and the start count of 0 below confirm.
            transaction.reset();
        }
        EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_IDLE);
        EXPECT_EQ(db.Connection->StartCount(), 0);

        // A second object on the same connection shows whether the failed commit left anything
        // behind: it has to send a real BEGIN and its row has to be committed.
        std::unique_ptr<TkvcPGTransaction> next = db.Connection->CreateTransaction();
        next->Start();
        EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_INTRANS) << "a BEGIN of its own";
        next->Execute("insert into t values (2)");
        next->Commit();
        EXPECT_EQ(db.Scalar("select count(*) from t"), "1");
        // Empties the table for the next round, which again expects a count of 0 after the failure
        // and of 1 after the good insert.
        db.Connection->Execute("delete from t");
    }
}

// Runs four ways to end a transaction, each with and without pipelining, so eight rounds in all.
// Each round puts a good row before a row that breaks the not-null rule, and the good row must
// never be found. Since each round has to leave the table empty, no cleaning is needed between
// them.
TEST(TkvcPGTransaction, AnInsertBeforeAFailedStatementIsNeverCommitted) {
    KV_REQUIRE_PG();
    struct TCase {
        const char* Name;
        // Ends the transaction after its failed statement.
        std::function<void(std::unique_ptr<TkvcPGTransaction>&)> End;
        const char* Error;
    };
    const TCase cases[] = {
        {"it goes", [](std::unique_ptr<TkvcPGTransaction>& Transaction) { Transaction.reset(); }, "<no error>"},
        {"it is committed", [](std::unique_ptr<TkvcPGTransaction>& Transaction) { Transaction->Commit(); },
         "Postgre command: the transaction was rolled back, a statement of it failed"},
        {"it is rolled back", [](std::unique_ptr<TkvcPGTransaction>& Transaction) { Transaction->Rollback(); },
         "<no error>"},
        {"it goes while unwinding",
         [](std::unique_ptr<TkvcPGTransaction>& Transaction) {
             try {
                 // Moving the transaction into a local of the try block makes its destructor run
                 // while the exception is on its way out. A destructor that raised at that moment
                 // would end the program.
                 std::unique_ptr<TkvcPGTransaction> going = std::move(Transaction);
                 throw std::runtime_error("the caller gave up");
             } catch (const std::runtime_error&) {
             }
         },
         "<no error>"},
    };
    TPGDatabase db;
    db.Connection->Execute("create table t (a integer not null)");
    for (const bool pipelined : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (pipelined ? ", pipelined" : ", not pipelined"));
            std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
            transaction->SetPipelined(pipelined);
            transaction->Start();
            auto insert = NewCommand(*transaction, "insert into t values (?a)");
            kvFields::WriteAsInteger(insert->Param("a"), 1);
            insert->Execute();
            insert->Param("a")->SetValue(Variant::Null());
            // Without pipelining the server's refusal is raised here. With it the statement may
            // only be queued, and this text may be "<no error>" although the row is already bound
            // to fail.
            const std::string statementError = ErrorOf([&] { insert->Execute(); });
            // The command refers to the transaction, and some of the cases destroy the
            // transaction, so the command has to go first.
            insert.reset();
            const std::string endError = ErrorOf([&] { c.End(transaction); });
            if (!pipelined) {
                // Here the statement's own error was already delivered, so a commit afterwards
                // raises the general message about a failed statement, while the other three ways
                // of ending stay silent.
                EXPECT_NE(statementError.find("null value in column"), std::string::npos);
                EXPECT_EQ(endError, c.Error);
            } else if (statementError == "<no error>") {
                // Still pipelined: a commit raises the statement's own error;
                // a rollback or a transaction going away drops it.
                const bool committed = std::string(c.Error) != "<no error>";
                // Both sides are booleans: the statement's error has to appear at the end exactly
                // when the case is the commit, recognised by its expected error being something
                // other than "<no error>".
                EXPECT_EQ(endError.find("null value in column") != std::string::npos, committed) << endError;
            }
            EXPECT_EQ(db.Scalar("select count(*) from t"), "0");
            EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_IDLE);
        }
}

// Exclusive can be chosen only before the start. The refused call must also leave the old value in
// place, so the property is read again after the error.
TEST(TkvcPGTransaction, ExclusiveCannotChangeWhileActive) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    transaction->SetExclusive(true);
    transaction->Start();
    EXPECT_EQ(ErrorOf([&] { transaction->SetExclusive(false); }), "You can not set Exclusive when Transaction active");
    EXPECT_TRUE(transaction->Exclusive());
    transaction->Commit();
}

// Despite the sound of the name, SetIsolated(false) is what gives the transaction a session of its
// own. DBHandle is that session's handle: it exists between Start and Commit and is null
// afterwards. The main session stays idle meanwhile and cannot see the row until the commit.
TEST(TkvcPGTransaction, WithoutIsolatedItRunsInASessionOfItsOwn) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (a integer)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    transaction->SetIsolated(false);
    transaction->Start();
    ASSERT_NE(transaction->DBHandle(), nullptr);
    auto insert = NewCommand(*transaction, "insert into t values (?a)");
    kvFields::WriteAsInteger(insert->Param("a"), 5);
    insert->Execute();
    EXPECT_EQ(db.Scalar("select count(*) from t"), "0") << "the main session must not see it yet";
    EXPECT_EQ(pq::PQtransactionStatus(db.Connection->Handle()), PQTRANS_IDLE);
    transaction->Commit();
    EXPECT_EQ(transaction->DBHandle(), nullptr);
    EXPECT_EQ(db.Scalar("select count(*) from t"), "1");
}

// The tokens serve as names of prepared statements and cursors, so two equal ones on a session
// would collide. Four threads draw 1000 each into a vector of 4000 made beforehand. Thread 2
// writes its token 5 to slot 2005, so no slot has two writers and no lock is needed.
TEST(TkvcPGTransaction, TokensAreUniqueAcrossThreads) {
    std::vector<std::string> names(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&names, t] {
            for (int i = 0; i < 1000; ++i)
                names[static_cast<size_t>(t * 1000 + i)] = TkvcPGTransaction::NewToken();
        });
    for (std::thread& thread : threads)
        thread.join();
    // Sorting puts equal tokens next to each other, so one pass over the neighbours finds any
    // duplicate.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(names.front().rfind("kivolib_", 0), 0u);
}

// The level word is read in any case and removed together with the colon and the blanks: "debug:
// lower case" gives mpnDEBUG and "lower case". Two words share a level with another meaning, LOG
// with mpnINFO and EXCEPTION with mpnERROR. Text without a known level keeps its words, loses its
// outer blanks and gets mpnNone.
TEST(TkvcPGNotice, NoticesAreParsedByTheirLevel) {
    struct TCase {
        const char* Text;
        TkvcPGNoticeLevel Level;
        const char* Message;
    };
    const TCase cases[] = {
        {"NOTICE:  table created\n", mpnNOTICE, "table created"},
        {"WARNING:  there is no transaction in progress\n", mpnWARNING, "there is no transaction in progress"},
        {"INFO:  information", mpnINFO, "information"},
        {"debug:  lower case", mpnDEBUG, "lower case"},
        {"LOG:  logged", mpnINFO, "logged"},
        {"EXCEPTION: raised", mpnERROR, "raised"},
        {"  something else  ", mpnNone, "something else"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto [level, message] = kvcPostgre::ParseNotice(c.Text);
        EXPECT_EQ(level, c.Level);
        EXPECT_EQ(message, c.Message);
    }
    // The joined message puts the level before each text and \r between them. An item with mpnNone
    // is written without a level, so the second part is just "second". Each item also knows the
    // list that holds it.
    TkvcPGNoticeItems items;
    items.Add("first", mpnNOTICE);
    items.Add("second", mpnNone);
    EXPECT_EQ(items.Message(), "NOTICE: first\rsecond");
    EXPECT_TRUE(items.HasLevel(mpnNOTICE));
    EXPECT_FALSE(items.HasLevel(mpnWARNING));
    EXPECT_EQ(items.First()->Items(), &items);
}

TEST(TkvcPGNotice, NoticesAreShownWhenATransactionEnds) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute(
        "create function kv_say(level text, message text) returns integer language plpgsql as $$ begin "
        "if level = 'warning' then raise warning '%', message; else raise notice '%', message; end if; "
        "return 1; end $$");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto say = NewCommand(*transaction, "select kv_say(?level, ?message)");

    // Notices are collected during the transaction and handed to the hook together when it ends,
    // with the flag telling a commit from a rollback. Nothing may be shown before that, so the
    // count of 2 is taken while the transaction is still open, and the list has to be empty once
    // they were shown.
    transaction->Start();
    kvFields::WriteAsString(say->Param("level"), "notice");
    kvFields::WriteAsString(say->Param("message"), "first");
    say->Execute();
    kvFields::WriteAsString(say->Param("level"), "warning");
    kvFields::WriteAsString(say->Param("message"), "second");
    say->Execute();
    EXPECT_EQ(db.Connection->Notices().Count(), 2);
    transaction->Commit();
    ASSERT_EQ(db.Connection->Shown.size(), 1u);
    EXPECT_TRUE(db.Connection->Shown[0].Commit);
    using TNotices = std::vector<std::pair<TkvcPGNoticeLevel, std::string>>;
    // The outer parentheses are needed because the macro would otherwise split its argument at the
    // commas inside the braces.
    EXPECT_EQ(db.Connection->Shown[0].Notices, (TNotices{{mpnNOTICE, "first"}, {mpnWARNING, "second"}}));
    EXPECT_EQ(db.Connection->Notices().Count(), 0);

    transaction->Start();
    kvFields::WriteAsString(say->Param("level"), "notice");
    kvFields::WriteAsString(say->Param("message"), "undone");
    say->Execute();
    transaction->Rollback();
    ASSERT_EQ(db.Connection->Shown.size(), 2u);
    EXPECT_FALSE(db.Connection->Shown[1].Commit);
    EXPECT_EQ(db.Connection->Shown[1].Notices, (TNotices{{mpnNOTICE, "undone"}}));

    // Nothing collected, nothing shown.
    transaction->Start();
    transaction->Commit();
    EXPECT_EQ(db.Connection->Shown.size(), 2u);
}

// Four threads run 25 calls each on one session, and all 100 notices have to arrive.
// SetUseLock(true) is set before the threads start, since they share the connection and the
// transaction. Each thread has a command of its own, so parameters and results are not shared.
TEST(TkvcPGNotice, ThreadsSharingAConnectionCollectEveryNotice) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create function kv_say(message text) returns integer language plpgsql as $$ begin "
                           "raise notice '%', message; return 1; end $$");
    db.Connection->SetUseLock(true);
    constexpr int kThreads = 4, kCalls = 25;
    // The objects are made by one thread (the model's lists take no lock);
    // the statements run on several at once.
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    std::vector<std::unique_ptr<TkvcPGCommand>> commands;
    for (int t = 0; t < kThreads; ++t)
        commands.push_back(NewCommand(*transaction, "select kv_say(?message)"));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&commands, &failures, t] {
            // An exception that leaves a thread's function ends the program, so it is caught and
            // counted. The counter is atomic because several threads may raise it at the same
            // time.
            try {
                TkvcPGCommand& say = *commands[static_cast<size_t>(t)];
                for (int i = 0; i < kCalls; ++i) {
                    kvFields::WriteAsString(say.Param("message"), std::to_string(t) + "." + std::to_string(i));
                    say.Execute();
                    say.Close();
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(db.Connection->Notices().Count(), kThreads * kCalls);
    // No transaction was started, so no commit or rollback has shown the notices. They are still
    // in the list and are handed over by hand, in a single call.
    db.Connection->ShowNotices(true);
    ASSERT_EQ(db.Connection->Shown.size(), 1u);
    EXPECT_EQ(db.Connection->Shown[0].Notices.size(), static_cast<size_t>(kThreads * kCalls));
}

// --- commands ----------------------------------------------------------------------------------

// One execution is one round trip of the unnamed statement; run again before
// it is closed, the command names its statement once and reuses it.
TEST(TkvcPGCommand, RunsOnceUnnamedAndIsANamedPreparedStatementWhenRunAgainUntilClosed) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    // The view lists the prepared statements of the asking session. The query that reads it runs
    // once and is not named, so it does not count itself.
    const auto statements = [&] { return Scalar(*db.Connection, "select count(*) from pg_prepared_statements"); };
    auto command = NewCommand(*transaction, "select ?a::integer + ?b::integer as sum, ?a::integer as a");
    command->Prepare();
    // Each place gets its own number, also when the name is repeated: ?a, ?b, ?a become $1, $2,
    // $3. Param("a") is still written once per round and has to fill $1 and $3. The blank at the
    // end is part of the text that the engine builds.
    EXPECT_EQ(command->GetProcessedSQL(), "select $1::integer + $2::integer as sum, $3::integer as a ");
    std::string name;
    // Round 1 runs unnamed and leaves nothing on the server. Round 10 is the second run before a
    // Close, so it prepares a named statement. Round 100 has to use that same name again, so the
    // number of prepared statements stays at one.
    for (int a : {1, 10, 100}) {
        kvFields::WriteAsInteger(command->Param("a"), a);
        kvFields::WriteAsInteger(command->Param("b"), 2);
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsInteger(command->Field("sum")), a + 2);
        EXPECT_EQ(kvFields::ReadAsInteger(command->Field("a")), a);
        if (a == 1) {
            EXPECT_EQ(command->Handle(), "") << "the first run leaves no statement";
            EXPECT_EQ(statements(), "0");
        } else if (a == 10) {
            name = command->Handle();
            EXPECT_EQ(name.rfind("kivolib_", 0), 0u) << name;
            EXPECT_EQ(statements(), "1");
        } else {
            EXPECT_EQ(command->Handle(), name) << "executed again without a new preparation";
        }
    }
    command->Close();
    EXPECT_EQ(command->Handle(), "");
    EXPECT_EQ(statements(), "0");

    // Closed, it starts over: one run, nothing named.
    kvFields::WriteAsInteger(command->Param("a"), 5);
    kvFields::WriteAsInteger(command->Param("b"), 2);
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("sum")), 7);
    EXPECT_EQ(command->Handle(), "");

    // A command prepared and dropped unused leaves nothing either; a wrong
    // text is the server's error when it runs.
    auto unused = NewCommand(*transaction, "select 1");
    unused->Prepare();
    unused.reset();
    EXPECT_EQ(statements(), "0");
    auto wrong = NewCommand(*transaction, "selec 1");
    // Prepare works out the text and the parameters but does not ask the server, so a misspelt
    // statement passes here and fails at Execute.
    EXPECT_EQ(ErrorOf([&] { wrong->Prepare(); }), "<no error>");
    EXPECT_EQ(ErrorOf([&] { wrong->Execute(); }).rfind("Postgre command: ", 0), 0u);
}

TEST(TkvcPGCommand, WalksTheRowsOfAResult) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto command = NewCommand(*transaction, "select x, 'row ' || x as label from generate_series(1, 3) x");
    std::vector<std::string> labels;
    // Fetch runs the command at its first call and moves to the next row at each later one. When
    // it answers false it has also closed the command, which the next checks rely on.
    while (command->Fetch())
        labels.push_back(kvFields::ReadAsString(command->Field("label")));
    EXPECT_EQ(labels, (std::vector<std::string>{"row 1", "row 2", "row 3"}));
    EXPECT_FALSE(command->Active());
    // The fields of a closed command point into no result any more.
    EXPECT_TRUE(kvFields::ReadIsNull(command->Field("label")));
}

TEST(TkvcPGCommand, SingleRowModeStreamsTheRowsInOrder) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto command = NewCommand(*transaction, "select x from generate_series(1, 3) x");
    command->SetSingleRowMode(true);
    std::vector<int> rows;
    ASSERT_TRUE(command->Execute(true));
    // In this mode each result holds exactly one row and has its own status, where a normal result
    // would report all three rows at once. Next replaces the result, so values have to be read
    // before moving on.
    EXPECT_EQ(command->Status(), PGRES_SINGLE_TUPLE);
    EXPECT_EQ(pq::PQntuples(command->Statement()), 1);
    while (!command->Done()) {
        rows.push_back(kvFields::ReadAsInteger(command->Field("x")));
        command->Next();
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    command->Close();
    EXPECT_EQ(db.Scalar("select 'free'"), "free");

    // Closed before the end: the session is free again at once.
    auto early = NewCommand(*transaction, "select x from generate_series(1, 1000) x");
    early->SetSingleRowMode(true);
    ASSERT_TRUE(early->Execute(true));
    early->Close();
    EXPECT_EQ(db.Scalar("select 'free again'"), "free again");

    // An error in the middle of the stream is an error.
    auto failing = NewCommand(*transaction, "select 10 / (3 - x) from generate_series(1, 5) x");
    failing->SetSingleRowMode(true);
    ASSERT_TRUE(failing->Execute(true));
    // The divisor is 3 - x: row 1 gives 5 and is there after Execute, row 2 gives 10 and is
    // reached by this Next, and row 3 divides by zero. The error must come from the call that
    // reaches row 3 and must not be mistaken for the end of the rows.
    EXPECT_TRUE(failing->Next());
    EXPECT_NE(ErrorOf([&] { failing->Next(); }).find("division by zero"), std::string::npos);
    EXPECT_EQ(db.Scalar("select 'usable'"), "usable");
}

// The rows of the streams below: 64-bit ids near the top of their range,
// money at both ends of 99,999,999,999.9999, Arabic text and nulls.
const char* const kStreamSQL =
    "select 9223372036854775807 - n as id, case when n % 2 = 0 then 99999999999.9999 else -99999999999.9999 "
    "end::numeric(19,4) as amount, case when n % 10 = 0 then null else 'سطر ' || n end as note "
    "from generate_series(1, 100000) n order by n";

// One row of the stream as plain values. NoteNull is kept apart because a null note reads as an
// empty string, which the text alone could not tell from a real empty one. The comparison covers
// all four members.
struct TStreamedRow {
    Int64 ID = 0;
    Currency Amount;
    std::string Note;
    bool NoteNull = false;
    bool operator==(const TStreamedRow&) const = default;
};

// Works out row N without the server. The raw value counts ten-thousandths, so 999999999999999 is
// 99,999,999,999.9999. Row 1 has the id 9223372036854775806, the negative amount and a note; row
// 10 has the id 9223372036854775797, the positive amount and a null note. A change to the SQL
// above has to be made here too.
TStreamedRow ExpectedStreamRow(Int64 N) {
    const Currency top = Currency::FromRaw(999999999999999);
    return {INT64_MAX - N, N % 2 == 0 ? top : -top, N % 10 == 0 ? std::string() : "سطر " + std::to_string(N),
            N % 10 == 0};
}

TStreamedRow StreamedRow(const TkvcSQLCommand& Command) {
    return {kvFields::ReadAsInt64(Command.Field("id")), kvFields::ReadAsCurrency(Command.Field("amount")),
            kvFields::ReadAsString(Command.Field("note")), kvFields::ReadIsNull(Command.Field("note"))};
}

// Reads the stream to its end, running Interrupt once when Before rows have
// been read (before the first Next for 0); the rows that differ from the
// statement's, at most three.
std::vector<std::string> ReadStream(TkvcPGCommand& Command, Int64 Before, const std::function<void()>& Interrupt) {
    // An empty result means that all 100,000 rows came in order with exact values. Rows are
    // numbered from 1, so Before = 1 interrupts after the first row was compared.
    std::vector<std::string> wrong;
    Int64 read = 0;
    // Execute(false) sends the statement without moving to a row, which allows an interruption
    // before the first one; the Next after it then reaches row 1. In the other branch
    // Execute(true) already stands on row 1, so a Next there would skip it.
    if (Before == 0) {
        (void)Command.Execute(false);
        Interrupt();
        (void)Command.Next();
    } else {
        (void)Command.Execute(true);
    }
    while (!Command.Done()) {
        ++read;
        // The limit keeps a stream that has slipped by one row from filling the message with
        // nearly 100,000 entries.
        if (StreamedRow(Command) != ExpectedStreamRow(read) && wrong.size() < 3)
            wrong.push_back("row " + std::to_string(read));
        if (read == Before) Interrupt();
        (void)Command.Next();
    }
    // A stream that ends early or late can have nothing but right rows, so the total is checked on
    // its own.
    if (read != 100000) wrong.push_back(std::to_string(read) + " rows");
    return wrong;
}

// Another statement on the session of a command streaming its rows: the rest
// of the stream is read into memory first, the other statement gets its own
// answer, and the stream goes on from memory with the same rows in the same
// order, values exact; wherever the other statement comes, whichever it is.
TEST(TkvcPGCommand, AStreamInterruptedByAnotherStatementOnItsSessionGoesOnFromMemory) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    struct TCase {
        const char* Name;
        Int64 Before;
        bool InTransaction;
        std::function<std::string(TkvcPGTransaction&)> Other;
    };
    // The other statement takes a parameter and returns a number that does not occur in the
    // stream, so an answer taken from the stream's rows by mistake would be noticed.
    const auto select = [](TkvcPGTransaction& Transaction) {
        auto other = NewCommand(Transaction, "select count(*) from generate_series(1, ?n::integer)");
        kvFields::WriteAsInteger(other->Param("n"), 1234);
        (void)other->Execute(true);
        return kvFields::ReadAsString(other->Fields()->Items(0));
    };
    const TCase cases[] = {
        {"a select before the first row", 0, false, select},
        {"a select after the first row", 1, false, select},
        {"a select half way", 50000, false, select},
        {"a prepared select run twice", 7, false,
         [](TkvcPGTransaction& Transaction) {
             auto other = NewCommand(Transaction, "select ?n::integer * 2");
             std::string answers;
             // The second run of an open command prepares a named statement, so this case puts a
             // preparation into the interrupted stream and not just a query. The answers 21*2 and
             // 50*2 are joined to "42 100 ".
             for (Integer n : {21, 50}) {
                 kvFields::WriteAsInteger(other->Param("n"), n);
                 (void)other->Execute(true);
                 answers += kvFields::ReadAsString(other->Fields()->Items(0)) + " ";
             }
             return answers;
         }},
        {"the connection's Execute", 99999, false,
         [&db](TkvcPGTransaction&) {
             db.Connection->Execute("create temporary table streamed_by (n integer)");
             return db.Scalar("select count(*) from streamed_by");
         }},
        {"a savepoint and its rollback in the transaction", 300, true,
         [](TkvcPGTransaction& Transaction) {
             Transaction.Execute("savepoint inside_stream");
             Transaction.Execute("create temporary table undone (n integer)");
             Transaction.Execute("rollback to savepoint inside_stream");
             return std::string("savepoint");
         }},
    };
    const std::map<std::string, std::string> answers = {{"a select before the first row", "1234"},
                                                        {"a select after the first row", "1234"},
                                                        {"a select half way", "1234"},
                                                        {"a prepared select run twice", "42 100 "},
                                                        {"the connection's Execute", "0"},
                                                        {"a savepoint and its rollback in the transaction", "savepoint"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        if (c.InTransaction) transaction->Start();
        auto stream = NewCommand(*transaction, kStreamSQL);
        stream->SetSingleRowMode(true);
        std::string answer;
        const std::vector<std::string> wrong = ReadStream(*stream, c.Before, [&] {
            // Streaming() tells whether rows are still to come from the session. It is true before
            // the other statement and false after it, since the remaining rows are then in memory;
            // the reading loop goes on without noticing.
            EXPECT_TRUE(stream->Streaming());
            answer = c.Other(*transaction);
            EXPECT_FALSE(stream->Streaming());
        });
        EXPECT_EQ(wrong, std::vector<std::string>{});
        EXPECT_EQ(answer, answers.at(c.Name));
        if (c.InTransaction) {
            // The table was created after the savepoint and undone with it, so it must be gone.
            // This shows that the statements really ran in the transaction, in their order, while
            // the stream was open.
            EXPECT_EQ(db.Scalar("select count(*) from pg_class where relname = 'undone'"), "0");
            transaction->Commit();
        }
        EXPECT_EQ(db.Scalar("select 'free'"), "free");
    }
}

// Streams on sessions of their own run at once: each is sent at its
// Execute(false), read in its turn, rows and values as the statement's.
TEST(TkvcPGCommand, StreamsOnSessionsOfTheirOwnRunAtOnce) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::vector<std::unique_ptr<TkvcPGConnection>> connections;
    std::vector<std::unique_ptr<TkvcPGTransaction>> transactions;
    std::vector<std::unique_ptr<TkvcPGCommand>> streams;
    // The three statements are all sent before any row is read. Each needs its own connection, as
    // a second statement on one session would make the first stream be read into memory.
    for (int i = 0; i < 3; ++i) {
        connections.push_back(db.Connect());
        transactions.push_back(connections.back()->CreateTransaction());
        streams.push_back(NewCommand(*transactions.back(), kStreamSQL));
        streams.back()->SetSingleRowMode(true);
        EXPECT_TRUE(streams.back()->Execute(false));
    }
    for (auto& stream : streams) {
        Int64 read = 0;
        // Once a row differs, the && no longer evaluates its right side and read stops growing.
        // The failing count then gives the number of the first wrong row.
        bool same = true;
        for ((void)stream->Next(); !stream->Done(); (void)stream->Next())
            same = same && StreamedRow(*stream) == ExpectedStreamRow(++read);
        EXPECT_EQ(read, 100000);
        EXPECT_TRUE(same);
    }
}

// An error the server raises in the middle of a stream (a division by zero at
// row 50,000) is raised by the Next that reaches it, after the 49,999 rows
// before it, also when another statement read the stream ahead (that
// statement gets its own answer); the session is usable afterwards.
TEST(TkvcPGCommand, AnErrorInTheMiddleOfAStreamIsTheStreamsOwn) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    for (const bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "from the session");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        auto stream = NewCommand(*transaction, "select 100000 / (50000 - n) as q from generate_series(1, 100000) n");
        stream->SetSingleRowMode(true);
        ASSERT_TRUE(stream->Execute(true));
        Int64 read = 0;
        std::string error;
        try {
            while (!stream->Done()) {
                // The row is counted before Next is called, so when the Next after row 49,999
                // raises, read stands at 49999. The query at row 10 makes the engine read the
                // rest, the error included; that error has to be kept for the stream and not be
                // raised by the query.
                ++read;
                if (read == 10 && readAhead) EXPECT_EQ(db.Scalar("select 'other'"), "other");
                (void)stream->Next();
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(read, 49999);
        EXPECT_NE(error.find("division by zero"), std::string::npos) << error;
        EXPECT_EQ(db.Scalar("select 'usable'"), "usable");
        EXPECT_FALSE(stream->Streaming());
    }
}

// A stream cut before its end (closed, run again, freed, never read) leaves
// its session free at once for the next statement and the next stream.
TEST(TkvcPGCommand, AStreamCutBeforeItsEndLeavesTheSessionUsable) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    struct TCase {
        const char* Name;
        std::function<void(std::unique_ptr<TkvcPGCommand>&)> Cut;
    };
    const TCase cases[] = {
        {"closed", [](std::unique_ptr<TkvcPGCommand>& Stream) { Stream->Close(); }},
        {"run again",
         [](std::unique_ptr<TkvcPGCommand>& Stream) {
             (void)Stream->Execute(true);
             EXPECT_EQ(StreamedRow(*Stream), ExpectedStreamRow(1));
             Stream->Close();
         }},
        {"freed", [](std::unique_ptr<TkvcPGCommand>& Stream) { Stream.reset(); }},
    };
    for (const TCase& c : cases) {
        for (const bool started : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (started ? ", ten rows read" : ", no row read"));
            std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
            transaction->Start();
            auto stream = NewCommand(*transaction, kStreamSQL);
            stream->SetSingleRowMode(true);
            (void)stream->Execute(false);
            // The started flag is part of the loop's condition, so the loop does not run at all
            // for the rounds without rows.
            for (int i = 0; started && i < 10; ++i)
                (void)stream->Next();
            c.Cut(stream);
            EXPECT_EQ(db.Scalar("select 'free'"), "free");
            // The transaction goes on as before.
            transaction->Execute("create temporary table after_cut (n integer)");
            transaction->Commit();
            // Temporary tables last as long as the session, and all six rounds use the same one.
            // Without the drop the next round's create would fail.
            db.Connection->Execute("drop table after_cut");
            auto next = NewCommand(*transaction, kStreamSQL);
            next->SetSingleRowMode(true);
            // A complete stream on the same session shows that no rows of the cut one are left
            // over: a stray row would shift the numbering and be reported.
            EXPECT_EQ(ReadStream(*next, 5, [] {}), std::vector<std::string>{});
        }
    }
}

// A session closed under a stream ends it at once, the server still busy:
// the rows already read come, then Next raises the lost connection.
TEST(TkvcPGCommand, AStreamWhoseSessionClosesEndsWithALostConnection) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGConnection> connection = db.Connect();
    std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
    auto stream = NewCommand(*transaction, "select n from generate_series(1, 1000) n union all select 0 from pg_sleep(60)");
    stream->SetSingleRowMode(true);
    ASSERT_TRUE(stream->Execute(true));
    const auto started = std::chrono::steady_clock::now();
    connection->Disconnect();
    EXPECT_FALSE(stream->Streaming());
    Int64 read = 0;
    const std::string error = ErrorOf([&] {
        for (; !stream->Done(); (void)stream->Next())
            ++read;
    });
    EXPECT_NE(error.find("Postgre lost connection with"), std::string::npos) << error;
    // How many rows had reached the client before the closing depends on timing, so a range is
    // checked. At least one is certain, since Execute(true) stood on the first row.
    EXPECT_GE(read, 1);
    EXPECT_LE(read, 1000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(TkvcPGCommand, AnUpdateIsDoneAtOnceAndCountsItsRows) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (a integer); insert into t select generate_series(1, 5)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto update = NewCommand(*transaction, "update t set a = a * 10 where a > ?limit");
    // The count belongs to an execution, so asking before the first one raises instead of giving
    // 0.
    EXPECT_EQ(ErrorOf([&] { update->GetRowsChanged(); }), "Command is not active/opened");
    kvFields::WriteAsInteger(update->Param("limit"), 2);
    // The return value is false although the update works, because it gives no row. The values are
    // 1 to 5 and the limit is 2, so 3, 4 and 5 are changed and the count is 3.
    EXPECT_FALSE(update->Execute(true));
    EXPECT_TRUE(update->Done());
    EXPECT_EQ(update->GetRowsChanged(), 3);
    EXPECT_EQ(update->GetLastInsertID(), 0);
}

TEST(TkvcPGCommand, ARepeatedColumnNameGetsANumber) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto command = NewCommand(*transaction, "select 1 as id, 2 as id, 3 as \"ID\", 4 as \"\"\"quoted\"\"\"");
    ASSERT_TRUE(command->Execute(true));
    std::vector<std::string> names;
    for (const TkvcColumn* column : command->Columns())
        names.push_back(column->Name());
    // Names are compared without regard to case, and each repetition gets the next number while
    // keeping its own spelling: id, id, ID become id, id_1, ID_2. The last column's name contains
    // quote characters on the server, and they are removed. Field("id_1") has to reach the second
    // value and not the first.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "id_1", "ID_2", "quoted"}));
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("id_1")), 2);
}

TEST(TkvcPGCommand, AFailedExecutionLeavesTheCommandClosed) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto command = NewCommand(*transaction, "select 1 / ?d::integer");
    // The text is correct and the failure comes from the value, so the server accepts the
    // statement and fails while running it. The command must then hold neither a result nor an
    // active state, or a later read would find fields of a failed run.
    kvFields::WriteAsInteger(command->Param("d"), 0);
    const std::string error = ErrorOf([&] { command->Execute(); });
    EXPECT_EQ(error.rfind("Postgre command: ", 0), 0u) << error;
    EXPECT_FALSE(command->Active());
    EXPECT_EQ(command->Statement(), nullptr);
    // A statement that does not parse fails where it runs, and again when run
    // again (then in the preparation of its named statement).
    auto broken = NewCommand(*transaction, "selec 1");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(ErrorOf([&] { broken->Execute(); }).rfind("Postgre command: ", 0), 0u);
        EXPECT_FALSE(broken->Active());
        EXPECT_EQ(broken->Handle(), "");
    }
}

TEST(TkvcPGCommand, ValuesTravelAsParametersNeverAsSQL) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (name text)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto insert = NewCommand(*transaction, "insert into t values (?name)");
    // Were this text pasted into the statement, it would end the literal and drop the table. Sent
    // as a parameter it is stored as it stands, and reading it back from the same table proves
    // both points.
    const std::string hostile = "x'); drop table t; --";
    kvFields::WriteAsString(insert->Param("name"), hostile);
    insert->Execute();
    EXPECT_EQ(db.Scalar("select name from t"), hostile);
    // Text cannot hold a zero character: refused, not cut.
    kvFields::WriteAsString(insert->Param("name"), std::string("a\0b", 3));
    // The length 3 in the line above is needed, as building a string from the pointer alone would
    // stop at the zero character and hand over just "a".
    EXPECT_NE(ErrorOf([&] { insert->Execute(); }).find("holds a zero character"), std::string::npos);
}

TEST(TkvcPGCommand, TruncatedTextIsCutBetweenCharacters) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto command = NewCommand(*transaction, "select ?text::text as t");
    command->SetOptions({cmoTruncate});
    command->Prepare();
    auto* param = dynamic_cast<TkvcPostgreParam*>(command->Param("text"));
    ASSERT_NE(param, nullptr);
    struct TCase {
        int32_t Size;
        const char* Expected;
    };
    // The size counts bytes of UTF-8: "a" takes one and each "é" two, so the whole text has 9. A
    // size of 5 fits "aéé" exactly. A size of 4 would end inside the second "é", so the cut goes
    // back to "aé" with 3 bytes. A size of 0 sets no limit.
    const TCase cases[] = {{0, "aéééé"}, {5, "aéé"}, {4, "aé"}, {1, "a"}, {9, "aéééé"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Size);
        param->SetFieldSize(c.Size);
        kvFields::WriteAsString(param, "aéééé");
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Field("t")), c.Expected);
    }
}

TEST(TkvcPGCommand, TypesMapOverATable) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table typed (b boolean, i2 smallint, i4 integer, i8 bigint, o oid, "
                           "n numeric(14, 4), f float8, r real, d date, tm time, ts timestamp, tz timestamptz, "
                           "by bytea, tx text, vc varchar(20))");
    // The bytes include a zero, a backslash (0x5C), a quote (0x27) and values above 0x7F. These
    // are the ones that a text form of bytea has to escape and that are damaged first if a step
    // treats them as characters.
    const TBytes bytes{0, 1, 2, 0x5C, 0x27, 0x7F, 0x80, 0xFF};
    const std::string text = "مرحبا ✓ it's \"quoted\"";
    const TDateTime day = rtl::EncodeDate(2024, 2, 29);
    const TDateTime stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 0);
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        auto insert = NewCommand(*transaction,
                                 "insert into typed values (?b, ?i2, ?i4, ?i8, ?o, ?n, ?f, ?r, ?d, ?tm, ?ts, ?tz, ?by, "
                                 "?tx, ?vc)");
        kvFields::WriteAsBoolean(insert->Param("b"), true);
        kvFields::WriteAsInteger(insert->Param("i2"), -12);
        kvFields::WriteAsInteger(insert->Param("i4"), 123456);
        kvFields::WriteAsInt64(insert->Param("i8"), 9000000000LL);
        // This value and the bigint before it lie above the range of a signed 32-bit number, so
        // writing or reading them as Integer would not keep them. The numeric value is raw
        // 12345678, which is 1234.5678.
        kvFields::WriteAsInt64(insert->Param("o"), 4000000000LL);
        kvFields::WriteAsCurrency(insert->Param("n"), Currency::FromRaw(12345678));
        kvFields::WriteAsDouble(insert->Param("f"), 0.1);
        kvFields::WriteAsDouble(insert->Param("r"), 2.5);
        kvFields::WriteAsDate(insert->Param("d"), day);
        kvFields::WriteAsDateTime(insert->Param("tm"), rtl::EncodeDateTime(2000, 1, 1, 7, 8, 9, 0));
        kvFields::WriteAsDateTime(insert->Param("ts"), stamp);
        kvFields::WriteAsString(insert->Param("tz"), "2024-02-29 13:45:30+00");
        kvFields::WriteAsBytes(insert->Param("by"), bytes);
        kvFields::WriteAsString(insert->Param("tx"), text);
        kvFields::WriteAsString(insert->Param("vc"), "abc");
        insert->Execute();
    }

    // The server sends bytea as text in one of two forms, set per session, so the same row is read
    // once through each. A new connection is opened each time because the setting goes out at
    // Connect. The insert was not inside a started transaction, so its row is already visible to
    // other sessions.
    for (const char* output : {"hex", "escape"}) {
        SCOPED_TRACE(output);
        kvtest::TestDatabase& testDb = db.Db;
        auto connection = NewConnection(testDb);
        connection->SetByteaOutput(output);
        connection->SetClientEncoding("UNICODE");
        connection->SetDateStyle("iso, mdy");
        connection->Connect();
        std::unique_ptr<TkvcPGTransaction> transaction = connection->CreateTransaction();
        auto select = NewCommand(*transaction, "select * from typed");
        ASSERT_TRUE(select->Execute(true));

        struct TTyped {
            const char* Column;
            TkvDataType DataType;
            int32_t PGType;
        };
        // DataType is the engine's coarse class, and PGType the type's number in the server's
        // catalogue. Several types share a class: both floats are dtCurrency, yet 0.1 still reads
        // back exactly as a double below. Text, bytea and timestamptz have no class of their own
        // and are dtUnknown.
        const TTyped typed[] = {
            {"b", dtBoolean, 16},  {"i2", dtInteger, 21},    {"i4", dtInteger, 23},    {"i8", dtInteger, 20},
            {"o", dtInteger, 26},  {"n", dtCurrency, 1700},  {"f", dtCurrency, 701},   {"r", dtCurrency, 700},
            {"d", dtDate, 1082},   {"tm", dtDateTime, 1083}, {"ts", dtDateTime, 1114}, {"tz", dtUnknown, 1184},
            {"by", dtUnknown, 17}, {"tx", dtUnknown, 25},    {"vc", dtUnknown, 1043},
        };
        for (const TTyped& t : typed) {
            SCOPED_TRACE(t.Column);
            auto* column = dynamic_cast<TkvcPGColumn*>(select->Columns().Find(t.Column));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->DataType(), t.DataType);
            EXPECT_EQ(column->PGType(), t.PGType);
            EXPECT_EQ(select->Field(t.Column)->DataType(), t.DataType);
        }
        EXPECT_TRUE(kvFields::ReadAsBoolean(select->Field("b")));
        EXPECT_EQ(kvFields::ReadAsString(select->Field("b")), "t");
        EXPECT_EQ(kvFields::ReadAsInteger(select->Field("i2")), -12);
        EXPECT_EQ(kvFields::ReadAsInteger(select->Field("i4")), 123456);
        EXPECT_EQ(kvFields::ReadAsInt64(select->Field("i8")), 9000000000LL);
        EXPECT_EQ(kvFields::ReadAsInt64(select->Field("o")), 4000000000LL);
        EXPECT_EQ(kvFields::ReadAsCurrency(select->Field("n")), Currency::FromRaw(12345678));
        EXPECT_EQ(kvFields::ReadAsString(select->Field("n")), "1234.5678");
        EXPECT_EQ(kvFields::ReadAsDouble(select->Field("f")), 0.1);
        EXPECT_EQ(kvFields::ReadAsDouble(select->Field("r")), 2.5);
        EXPECT_EQ(kvFields::ReadAsDate(select->Field("d")).Value, day.Value);
        // Times are fractions of a day and go through text, so they are compared with a tolerance:
        // 1e-9 of a day is less than a tenth of a millisecond. The pure date is a whole number and
        // can be compared exactly. For the time column, the day given when writing plays no part.
        EXPECT_NEAR(kvFields::ReadAsTime(select->Field("tm")).Value, rtl::EncodeTime(7, 8, 9, 0).Value, 1e-9);
        EXPECT_NEAR(kvFields::ReadAsDateTime(select->Field("ts")).Value, stamp.Value, 1e-9);
        EXPECT_EQ(kvFields::ReadAsString(select->Field("ts")), "2024-02-29 13:45:30");
        EXPECT_EQ(kvFields::ReadAsBytes(select->Field("by")), bytes);
        EXPECT_EQ(kvFields::ReadAsString(select->Field("tx")), text);
        EXPECT_EQ(kvFields::ReadAsString(select->Field("vc")), "abc");
        EXPECT_FALSE(dynamic_cast<TkvcPostgreFields*>(select->Fields())->IsNull());
    }
}

namespace {

// A date-time with milliseconds, far from 1900 to 2038 on both sides, and
// the server's text of it.
struct TStamp {
    // Text must be exactly what the server prints, trailing zeros of the fraction left out, since
    // one test compares it with the server's own output. Its first ten characters also serve as
    // the date.
    const char* Text;
    Word Year, Month, Day, Hour, Minute, Second, MilliSecond;
    TDateTime Value() const { return rtl::EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond); }
};

// The two stamps at the end of December 1899 lie on either side of day zero of TDateTime, where
// the number changes its sign and a fraction is easily counted the wrong way. The others reach the
// first and the last year with four digits, and .001 and .999 show a rounding error of one
// millisecond.
const TStamp kStamps[] = {
    {"0001-01-01 00:00:00.001", 1, 1, 1, 0, 0, 0, 1},
    {"1850-03-04 05:06:07.123", 1850, 3, 4, 5, 6, 7, 123},
    {"1899-12-29 23:59:59.999", 1899, 12, 29, 23, 59, 59, 999},
    {"1899-12-30 00:00:00.5", 1899, 12, 30, 0, 0, 0, 500},
    {"2024-02-29 13:45:30", 2024, 2, 29, 13, 45, 30, 0},
    {"2038-01-19 03:14:08.999", 2038, 1, 19, 3, 14, 8, 999},
    {"2100-12-31 23:59:59.001", 2100, 12, 31, 23, 59, 59, 1},
    {"9999-12-31 23:59:59.999", 9999, 12, 31, 23, 59, 59, 999},
};

// Compares the decoded parts and not the floating-point numbers, which need not agree to the last
// bit after a way through text. Putting the parts into vectors makes a failure print the whole
// date and time at once.
void ExpectStamp(TDateTime Value, const TStamp& Expected) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(Value, year, month, day, hour, minute, second, milliSecond);
    EXPECT_EQ((std::vector<Word>{year, month, day, hour, minute, second, milliSecond}),
              (std::vector<Word>{Expected.Year, Expected.Month, Expected.Day, Expected.Hour, Expected.Minute,
                                 Expected.Second, Expected.MilliSecond}));
}

} // namespace

// Parses both the engine's own text and the server's for each stamp, so writer and reader cannot
// be wrong in the same way unnoticed. The two fixed texts below pin the written form: three digits
// for the milliseconds, and no fraction when they are zero.
TEST(kvcPostgre, TimestampTextsKeepTheirMilliseconds) {
    for (const TStamp& stamp : kStamps) {
        SCOPED_TRACE(stamp.Text);
        const std::string written = kvcPostgre::TimestampText(stamp.Value());
        ExpectStamp(kvcPostgre::ParseTimestamp(written), stamp);
        ExpectStamp(kvcPostgre::ParseTimestamp(stamp.Text), stamp);
    }
    EXPECT_EQ(kvcPostgre::TimestampText(rtl::EncodeDateTime(1850, 3, 4, 5, 6, 7, 123)), "1850-03-04 05:06:07.123");
    EXPECT_EQ(kvcPostgre::TimestampText(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 0)), "2024-02-29 13:45:30");

    struct TRead {
        const char* Text;
        TStamp Expected;
    };
    // Forms that the server or a peer may send. A missing time means midnight, and a missing day
    // means 1899-12-30. The fraction is read by position, so .25 is 250 and .040 is 40, and digits
    // after the third are cut: .1234 gives 123. A zone at the end is passed over without shifting
    // the time, so 03:04:05.999+02 stays at 3 o'clock.
    const TRead reads[] = {
        {"1850-03-04", {"", 1850, 3, 4, 0, 0, 0, 0}},
        {"07:08:09.25", {"", 1899, 12, 30, 7, 8, 9, 250}},
        {"2040-01-02 03:04:05.999+02", {"", 2040, 1, 2, 3, 4, 5, 999}},
        {"1900-01-01 00:00:00.1234-05:30", {"", 1900, 1, 1, 0, 0, 0, 123}},
        {"2024-05-06T10:20:30.040", {"", 2024, 5, 6, 10, 20, 30, 40}},
    };
    for (const TRead& read : reads) {
        SCOPED_TRACE(read.Text);
        ExpectStamp(kvcPostgre::ParseTimestamp(read.Text), read.Expected);
    }
}

TEST(TkvcPGCommand, TimestampsKeepMillisecondsFarFromTheUsualYears) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table stamps (k integer, ts timestamp(3), d date, written_by text)");
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        auto insert = NewCommand(*transaction, "insert into stamps values (?k, ?ts, ?d, 'engine')");
        for (size_t i = 0; i < std::size(kStamps); ++i) {
            kvFields::WriteAsInteger(insert->Param("k"), static_cast<Integer>(i));
            kvFields::WriteAsDateTime(insert->Param("ts"), kStamps[i].Value());
            kvFields::WriteAsDate(insert->Param("d"), rtl::DateOf(kStamps[i].Value()));
            insert->Execute();
        }
    }
    // The same values from a peer that writes its own text.
    std::string script;
    // Writes literals through psql, past the engine altogether. If the engine wrote and read with
    // the same mistake, its own rows would still look right, but these would not.
    for (size_t i = 0; i < std::size(kStamps); ++i)
        script += "insert into stamps values (" + std::to_string(i) + ", '" + kStamps[i].Text + "', '" +
                  std::string(kStamps[i].Text).substr(0, 10) + "', 'psql');";
    int status = 0;
    const std::string output =
        kvtest::RunTool({"psql", db.Db.ConnInfo(), "-q", "-v", "ON_ERROR_STOP=1", "-c", script}, status);
    ASSERT_EQ(status, 0) << output;

    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    // The order is by column 5 and then 1, so by writer and then by number. The number leads back
    // to the expected stamp, so the checks do not depend on the order.
    auto select = NewCommand(*transaction, "select k, ts, ts::text as server, d, written_by from stamps order by 5, 1");
    size_t rows = 0;
    while (select->Fetch()) {
        const TStamp& stamp = kStamps[static_cast<size_t>(kvFields::ReadAsInteger(select->Field("k")))];
        SCOPED_TRACE(std::string(stamp.Text) + " by " + kvFields::ReadAsString(select->Field("written_by")));
        ExpectStamp(kvFields::ReadAsDateTime(select->Field("ts")), stamp);
        // Also holds for the stamp on day zero. Its date is 0.0, which the engine's parameter
        // sends as null, and a null date is read as 0.0 again.
        EXPECT_EQ(kvFields::ReadAsDate(select->Field("d")).Value, rtl::DateOf(stamp.Value()).Value);
        // What the server made of the written text.
        EXPECT_EQ(kvFields::ReadAsString(select->Field("server")), stamp.Text);
        ++rows;
    }
    // Eight stamps by two writers make 16 rows; without this check an empty result would pass.
    EXPECT_EQ(rows, 2 * std::size(kStamps));
}

// Each column gets its null in another way: an empty text, a zero date, a zero date in a variant,
// an empty string for a number, a parameter never written, and an empty variant. It follows that
// an empty string cannot be told from null once it was written through a parameter, and neither
// can day zero.
TEST(TkvcPGCommand, EmptyTextAndZeroDatesAreNull) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (tx text, d date, ts timestamp, i integer, n numeric, b boolean)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto insert = NewCommand(*transaction, "insert into t values (?tx, ?d, ?ts, ?i, ?n, ?b)");
    kvFields::WriteAsString(insert->Param("tx"), "");
    kvFields::WriteAsDate(insert->Param("d"), TDateTime(0.0));
    insert->Param("ts")->SetValue(Variant(TDateTime(0.0)));
    insert->Param("i")->SetValue(Variant(std::string()));
    // n is never written: a prepared command's parameters start null.
    insert->Param("b")->SetValue(Variant());
    insert->Execute();
    EXPECT_EQ(db.Scalar("select count(*) from t where tx is null and d is null and ts is null and i is null and "
                        "n is null and b is null"),
              "1");

    auto select = NewCommand(*transaction, "select * from t");
    ASSERT_TRUE(select->Execute(true));
    // Fields()->IsNull() is true when the columns of the row are all null; the row itself is still
    // there, as the Execute above has answered.
    EXPECT_TRUE(dynamic_cast<TkvcPostgreFields*>(select->Fields())->IsNull());
    for (const char* name : {"tx", "d", "ts", "i", "n", "b"}) {
        SCOPED_TRACE(name);
        TkvcField* field = select->Field(name);
        // A null field can be read as any type without an error and gives that type's empty value.
        // Code that has to tell null from 0 or from an empty text must ask GetIsNull first.
        EXPECT_TRUE(field->GetIsNull());
        EXPECT_TRUE(field->GetValue().IsNull());
        EXPECT_EQ(field->GetAsString(), "");
        EXPECT_EQ(field->GetAsInteger(), 0);
        EXPECT_EQ(field->GetAsCurrency(), Currency());
        EXPECT_FALSE(field->GetAsBoolean());
        EXPECT_EQ(field->GetAsDateTime().Value, 0.0);
    }
}

// Uses a field with no result behind it, so it shows what a written value alone does. The column
// list is declared first because the field points to a column in it. Raw 25000 is 2.5 and reads as
// "2.5", without the zeros of the four places.
TEST(TkvcPostgreField, WrittenValuesAreReadAsText) {
    TkvcPGColumns columns;
    TkvcPGColumn* column = columns.Add("c", 1700, -1);
    EXPECT_EQ(column->DataType(), dtCurrency);
    TkvcPostgreField field(column);
    EXPECT_TRUE(field.GetIsNull());
    field.SetValue(Variant(Currency::FromRaw(25000)));
    EXPECT_EQ(field.GetAsString(), "2.5");
    EXPECT_EQ(field.GetAsCurrency(), Currency::FromRaw(25000));
    field.SetAsBoolean(true);
    EXPECT_TRUE(field.GetAsBoolean());
    field.SetValue(Variant(1.25));
    EXPECT_EQ(field.GetAsDouble(), 1.25);
    field.SetValue(Variant("12x"));
    // Reading a number out of unsuitable text gives 0 and does not raise. The leading 12 is not
    // taken either: the text counts as a number as a whole or not at all.
    EXPECT_EQ(field.GetAsInteger(), 0) << "not a number reads as 0";
    field.SetIsNull(true);
    EXPECT_TRUE(field.GetIsNull());
    EXPECT_EQ(field.GetAsString(), "");
}

TEST(TkvcPGDDLCommand, RunsItsTextAsWritten) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    auto ddl = NewCommand<TkvcPGDDLCommand>(
        *transaction, "create table a (x integer); create table b (note text default '?not_a_param')");
    // An ordinary command would look for parameters marked by "?" in its text. This class has to
    // send the text untouched, so the default value with a question mark stays a literal, and two
    // statements in one text both run.
    ddl->Execute();
    EXPECT_TRUE(ddl->Done());
    EXPECT_EQ(db.Scalar("select count(*) from pg_tables where tablename in ('a', 'b')"), "2");
    auto failing = NewCommand<TkvcPGDDLCommand>(*transaction, "create table a (x integer)");
    EXPECT_EQ(ErrorOf([&] { failing->Execute(); }).rfind("Postgre command: ", 0), 0u);
}

TEST(TkvcPGCursorCommand, WalksACursorOneRowPerFetch) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Connection->Execute("create table t (a integer, b text)");
    db.Connection->Execute("insert into t values (1, 'one'), (null, null), (3, 'three')");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    // The server keeps such a cursor only within a transaction, so the start has to come before
    // the first Fetch; the last check of this test shows the refusal without it.
    transaction->Start();
    auto cursor = NewCommand<TkvcPGCursorCommand>(*transaction, "select a, b from t where a is null or a >= ?low "
                                                                "order by a nulls first");
    kvFields::WriteAsInteger(cursor->Param("low"), 1);
    std::vector<std::string> rows;
    std::string name;
    while (cursor->Fetch()) {
        name = cursor->Handle();
        const auto* fields = dynamic_cast<TkvcPostgreFields*>(cursor->Fields());
        // The first row consists of nulls alone. It must still count as a row, because a cursor
        // that took empty fields for its end would stop here and lose the two rows after it.
        rows.push_back(fields->IsNull() ? "<null row>" : kvFields::ReadAsString(cursor->Field("b")));
        if (rows.size() == 1) {
            // Asked through the same session, where the cursor lives. The next check shows that
            // the client holds one row at a time and that the remaining rows wait on the server.
            EXPECT_EQ(db.Scalar("select count(*) from pg_cursors where name = '" + name + "'"), "1");
        }
        EXPECT_EQ(pq::PQntuples(cursor->Statement()), 1);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"<null row>", "one", "three"}));
    EXPECT_EQ(name.rfind("kivolib_", 0), 0u);
    // Reaching the end by Fetch has to close the cursor and drop the statement of the same name,
    // although the transaction is still open and no Close was called.
    EXPECT_EQ(db.Scalar("select count(*) from pg_cursors where name = '" + name + "'"), "0") << "closed";
    EXPECT_EQ(db.Scalar("select count(*) from pg_prepared_statements where name = '" + name + "'"), "0");

    // A cursor over nothing ends at its first fetch.
    auto empty = NewCommand<TkvcPGCursorCommand>(*transaction, "select a from t where false");
    EXPECT_FALSE(empty->Execute(true));
    transaction->Commit();

    // Outside a transaction the server refuses the cursor.
    auto outside = NewCommand<TkvcPGCursorCommand>(*transaction, "select 1");
    EXPECT_NE(ErrorOf([&] { outside->Execute(); }).find("Postgre command: "), std::string::npos);
}

// --- large objects ------------------------------------------------------------------------------

TEST(TkvcPGConnection, LargeObjectsGoInAndOutWhole) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    // The pattern i*7 modulo 256 runs through all 256 byte values, zero included, before it
    // repeats, and 5000 bytes hold it many times over. A copy that stops at a zero byte or
    // exchanges blocks of unequal content is noticed.
    TBytes data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 % 256);
    TBytesStream input(data);
    // Outside a transaction each call runs in one of its own.
    const Oid stored = db.Connection->loImport(input);
    ASSERT_NE(stored, InvalidOid);
    TBytesStream output;
    EXPECT_EQ(db.Connection->loExport(stored, output), static_cast<Int64>(data.size()));
    EXPECT_EQ(output.Bytes(), data);

    const Oid copy = db.Connection->loCopy(stored);
    ASSERT_NE(copy, InvalidOid);
    EXPECT_NE(copy, stored);
    kvtest::TempDir dir;
    EXPECT_EQ(db.Connection->loExport(copy, dir.File("copy.bin")), static_cast<Int64>(data.size()));
    const Oid fromFile = db.Connection->loImport(dir.File("copy.bin"));
    TBytesStream again;
    db.Connection->loExport(fromFile, again);
    EXPECT_EQ(again.Bytes(), data);

    // The failures that are answers and not exceptions: oid 0 exports 0 bytes, a missing file
    // gives InvalidOid, and a large object that does not exist gives -1. The last line also proves
    // that the unlink before it really removed the copy.
    EXPECT_EQ(db.Connection->loExport(0, output), 0);
    EXPECT_EQ(db.Connection->loImport(dir.File("missing.bin")), InvalidOid);
    EXPECT_EQ(db.Connection->loUnlink(copy), 1);
    EXPECT_EQ(db.Connection->loExport(copy, output), -1);
}

// Where an export of a missing object answers -1, a copy raises. The number of large objects is
// compared before and after, so that a target created before the source was found missing does not
// stay behind.
TEST(TkvcPGConnection, AFailedLargeObjectCopyRaisesAndLeavesNothing) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    const std::string before = db.Scalar("select count(*) from pg_largeobject_metadata");
    EXPECT_NE(ErrorOf([&] { db.Connection->loCopy(987654); }).find("Postgre large object: "), std::string::npos);
    EXPECT_EQ(db.Scalar("select count(*) from pg_largeobject_metadata"), before);
}

// --- notifications ------------------------------------------------------------------------------

TEST(TkvcPGConnection, NotificationsArriveInSendOrderWithTheSender) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    // The channel name is folded to lower case as the server does with an unquoted name, so the
    // sender's kv_channel and this spelling meet. The notification carries the folded name.
    db.Connection->StartListen("KV_Channel");
    std::unique_ptr<TkvcPGConnection> sender = db.Connect();
    const intptr_t senderPID = rtl::StrToInt(Scalar(*sender, "select pg_backend_pid()"));
    std::unique_ptr<TkvcPGTransaction> transaction = sender->CreateTransaction();
    // The three are sent in one transaction, so the server delivers them together at the commit
    // and in this order. Their payloads differ because the server may merge equal notifications of
    // one transaction into one.
    transaction->Start();
    transaction->Execute("notify kv_channel, 'first'");
    transaction->Execute("notify kv_channel, 'second'");
    transaction->Execute("notify kv_channel");
    transaction->Commit();

    TkvcNotifications received;
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            // Each call hands over what has arrived since the last one, so the pieces have to be
            // gathered; the three need not come in a single call.
            for (TkvcNotification& n : db.Connection->ReceiveNotifications())
                received.push_back(n);
            return received.size() >= 3;
        },
        5000));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].Channel, "kv_channel");
    EXPECT_EQ(received[0].Payload, "first");
    EXPECT_EQ(received[1].Payload, "second");
    EXPECT_EQ(received[2].Payload, "");
    for (const TkvcNotification& n : received)
        EXPECT_EQ(n.PID, senderPID);

    db.Connection->StopListen("KV_Channel");
    sender->Execute("notify kv_channel, 'unheard'");
    // The condition is never true, so this simply waits. Without the pause the check below could
    // pass merely because a notification was still on its way.
    rtl::ProcessPendingUntil([] { return false; }, 200);
    EXPECT_TRUE(db.Connection->ReceiveNotifications().empty());
    // Disconnected, listening is nothing.
    auto offline = rtl::New<TkvcPGConnection>();
    // Listening on an object without a session neither raises nor keeps anything to receive.
    offline->StartListen("x");
    EXPECT_TRUE(offline->ReceiveNotifications().empty());
}

TEST(TkvcPGConnection, DispatchersHearChannelsOfAnyCase) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::vector<std::pair<std::string, intptr_t>> calls;
    db.Connection->Dispatchers().RegisterDispatcher(
        "agenda", "Agenda", [&](const std::string& Message, intptr_t PID, bool&) { calls.emplace_back(Message, PID); });
    std::unique_ptr<TkvcPGConnection> sender = db.Connect();
    const intptr_t senderPID = rtl::StrToInt(Scalar(*sender, "select pg_backend_pid()"));
    // Sent together, so that they arrive together.
    std::unique_ptr<TkvcPGTransaction> transaction = sender->CreateTransaction();
    transaction->Start();
    transaction->Execute("notify agenda, 'old'");
    transaction->Execute("notify \"Agenda\", 'other channel'");
    transaction->Execute("select pg_notify('agenda', 'new')");
    transaction->Commit();
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            // Process calls a dispatcher once for its channel, with the latest message of those
            // waiting. "old" is therefore dropped, and a dispatcher has to treat a call as
            // "something changed" and not count on seeing each message.
            db.Connection->Dispatchers().Process();
            return !calls.empty();
        },
        5000));
    // The newest of the channel; "Agenda" in quotes is another channel.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "new");
    EXPECT_EQ(calls[0].second, senderPID);

    // Removing the dispatcher also ends the listening on the server, which the count of the
    // session's channels shows.
    db.Connection->Dispatchers().UnregisterDispatcher("agenda");
    EXPECT_EQ(db.Scalar("select count(*) from pg_listening_channels()"), "0");
}

TEST(TPGListenThread, HandsNotificationsToTheMainThread) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    TRecordingConnection& connection = *db.Connection;
    // Here the name is taken as written, with its capitals, blank and quotes, and is not folded.
    // In the sender's SQL it needs quotes around it and doubled ones inside.
    connection.SetChannel("KV Thread \"Channel\"");
    TPGListenThread* listener = connection.EventListener();
    ASSERT_NE(listener, nullptr);
    connection.SetChannel("KV Thread \"Channel\"");
    EXPECT_EQ(connection.EventListener(), listener) << "the same channel again changes nothing";

    std::unique_ptr<TkvcPGConnection> sender = db.Connect();
    const intptr_t senderPID = rtl::StrToInt(Scalar(*sender, "select pg_backend_pid()"));
    sender->Execute("notify \"KV Thread \"\"Channel\"\"\", 'one'");
    sender->Execute("notify \"KV Thread \"\"Channel\"\"\", 'two'");
    // The listener works on a thread of its own, but the hook fills Notified while this call
    // processes pending work. Without it the vector would stay empty even though the notifications
    // had arrived.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return connection.Notified.size() >= 2; }, 5000));
    EXPECT_EQ(connection.Notified[0].Channel, "KV Thread \"Channel\"");
    EXPECT_EQ(connection.Notified[0].Payload, "one");
    EXPECT_EQ(connection.Notified[1].Payload, "two");
    EXPECT_EQ(connection.Notified[0].PID, senderPID);

    connection.SetChannel("kv_other");
    EXPECT_NE(connection.EventListener(), nullptr);
    EXPECT_EQ(connection.EventListener()->Channel(), "kv_other");
    // Earlier entries are removed so that what follows comes after the change of channel. The old
    // channel's notification is sent first: had the listener still been on it, that message would
    // arrive before the new one.
    connection.Notified.clear();
    sender->Execute("notify \"KV Thread \"\"Channel\"\"\", 'old channel'");
    sender->Execute("notify kv_other, 'new channel'");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !connection.Notified.empty(); }, 5000));
    // Gives a stray message from the old channel time to turn up before the count of one is
    // checked.
    rtl::ProcessPendingUntil([] { return false; }, 100);
    ASSERT_EQ(connection.Notified.size(), 1u);
    EXPECT_EQ(connection.Notified[0].Payload, "new channel");

    connection.SetChannel("");
    EXPECT_EQ(connection.EventListener(), nullptr);
}

TEST(TPGListenThread, StartsWithTheConnectionAndOutlivesADisconnect) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = NewConnection<TRecordingConnection>(db);
    // Without a connection the channel is only remembered; Connect then starts the listener. The
    // listener has its own session, so disconnecting the main one does not silence it and the
    // notification below is still heard.
    connection->SetChannel("kv_start");
    EXPECT_EQ(connection->EventListener(), nullptr) << "not connected: nothing runs yet";
    connection->Connect();
    ASSERT_NE(connection->EventListener(), nullptr);
    connection->Disconnect();
    ASSERT_NE(connection->EventListener(), nullptr);
    auto sender = NewConnection(db);
    sender->Connect();
    sender->Execute("notify kv_start, 'still heard'");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !connection->Notified.empty(); }, 5000));
    EXPECT_EQ(connection->Notified[0].Payload, "still heard");
    // Freed with its thread running: the thread stops first.
    connection.reset();
}

TEST(TPGListenThread, RestoresALostSessionAndSaysSo) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    TRecordingConnection& connection = *db.Connection;
    connection.SetChannel("kv_restore");
    const int firstPID = connection.EventListener()->BackendPID();
    ASSERT_NE(firstPID, 0);
    std::unique_ptr<TkvcPGConnection> sender = db.Connect();
    sender->Execute("select pg_terminate_backend(" + std::to_string(firstPID) + ")");
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            // The id is 0 while no session is open and changes with each new one. The wait must
            // cover the report of the loss and the new session, because a notification sent before
            // the listener is back would reach nobody.
            const int pid = connection.EventListener()->BackendPID();
            return !connection.Lost.empty() && pid != 0 && pid != firstPID;
        },
        10000));
    sender->Execute("notify kv_restore, 'after the loss'");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !connection.Notified.empty(); }, 5000));
    EXPECT_EQ(connection.Notified[0].Payload, "after the loss");
}

TEST(TPGListenThread, ALostSessionIsOpenedAgainWithTheConnectionsCurrentSettings) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    TRecordingConnection& connection = *db.Connection;
    // The name is set before the channel, so the listener's first session already carries it. The
    // observer can then look the session up by its process id in pg_stat_activity.
    connection.SetAppName("kv listen before");
    connection.SetChannel("kv_settings");
    const int firstPID = connection.EventListener()->BackendPID();
    ASSERT_NE(firstPID, 0);
    std::unique_ptr<TkvcPGConnection> observer = db.Connect();
    EXPECT_EQ(
        Scalar(*observer, "select application_name from pg_stat_activity where pid = " + std::to_string(firstPID)),
        "kv listen before");

    // Changes the connection object and leaves the running session alone. The listener has to read
    // the settings anew when it reconnects; a copy taken at its start would bring back the old
    // name.
    connection.SetAppName("kv listen after");
    observer->Execute("select pg_terminate_backend(" + std::to_string(firstPID) + ")");
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            const int pid = connection.EventListener()->BackendPID();
            return pid != 0 && pid != firstPID;
        },
        10000));
    // Read again after the wait, since it is a different session that has to show the new name.
    // The notification that follows checks that it also listens again and is not merely logged in.
    const int secondPID = connection.EventListener()->BackendPID();
    EXPECT_EQ(
        Scalar(*observer, "select application_name from pg_stat_activity where pid = " + std::to_string(secondPID)),
        "kv listen after");
    observer->Execute("notify kv_settings, 'heard again'");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !connection.Notified.empty(); }, 5000));
    EXPECT_EQ(connection.Notified[0].Payload, "heard again");
}

TEST(TPGListenThread, AListenThatCannotStartFailsTheCaller) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    // The open main session is not affected by the new port, but the listener logs in separately
    // and finds no server there. Its first login has to fail in the caller's SetChannel and not
    // silently on the thread, and no listener may remain.
    db.Connection->SetPort("1");
    EXPECT_NE(ErrorOf([&] { db.Connection->SetChannel("kv_nowhere"); }).find("Postgre connection failed"),
              std::string::npos);
    EXPECT_EQ(db.Connection->EventListener(), nullptr);
}
