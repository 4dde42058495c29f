/*
 * Runs the client's connection, transaction, command and field classes against a real host process
 * over loopback, with SQLite, PostgreSQL and Firebird behind it. A fixture test gets its own host
 * and opens a connection whose service port is that host's. SQL then travels from a command
 * through the connection to the host, and the rows come back as fields. Where a result must be
 * confirmed from outside, psql asks PostgreSQL directly. The client's secret, the reconnect hook
 * and the pool of client streams are shared by the whole process, so a test must leave the last
 * two as it found them.
 */
#include "core/dataserver/vqdsDB.h"
#include "core/dataserver/vqdsServer.h"

#include "core/dataserver/tests/vqdsServerTesting.h"

#include "base/db/kvcFirebird.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvcFBServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

using vqdstest::THost;

namespace {

// The host program on a free loopback port, the client's secret set to its own.
class vqdsDBTest : public ::testing::Test {
protected:
    void SetUp() override { vqdsClients::SetSecret(vqdstest::Secret); }
    // The hook and the stream pool outlive the fixture. A hook left behind would act in the next
    // test, and a leftover stream would spoil the test that counts the pool. The stream is looked
    // up by address and port, so Host must still be there when this runs, even if its process has
    // ended.
    void TearDown() override {
        kvcSQL::ReconnectProc = nullptr;
        ClientStreamPooling().FreeClientStream("127.0.0.1", std::to_string(Host->Port));
    }

    // Returns the connection not yet connected, so that a test can still set the database's own
    // port, user, password or locking. The service port set here belongs to the host program and
    // is separate from SetPort, which is the database server's.
    template <typename T> std::unique_ptr<T> Open(const std::string& Resource) {
        auto connection = rtl::New<T>();
        connection->SetServicePort(std::to_string(Host->Port));
        connection->SetResource(Resource);
        connection->SetAppName("vqdsDB test");
        return connection;
    }

    // A host that opens PostgreSQL where Db lies, and a connection through it to Db.
    template <typename T> std::unique_ptr<T> ConnectToPostgreSQL(const kvtest::TestDatabase& Db) {
        // PostgreSQL's place goes into the host's settings and not into the connection, which gets
        // only port, user and database name. The assignment replaces the fixture's first host, so
        // call this before opening anything through that one: its port is lost here and TearDown
        // frees only the stream of the host that is current at the end.
        Host = std::make_unique<THost>("PGHost=" + Db.Host() + "\n");
        auto connection = Open<T>(Db.Name());
        connection->SetPort(std::to_string(Db.Port()));
        connection->SetUserName(Db.User());
        connection->Connect();
        return connection;
    }

    // Built with the fixture, before SetUp, so a test has a running host and a port of its own
    // without asking for one.
    std::unique_ptr<THost> Host = std::make_unique<THost>();
};

// Every row of a query as text, "<null>" for a null field.
std::vector<std::vector<std::string>> Rows(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    // Stepping with Fetch is enough, with no Execute before it. It also works on a transaction
    // that was not started, as after the rollback in the commit retaining test.
    std::vector<std::vector<std::string>> rows;
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    while (command->Fetch()) {
        std::vector<std::string> row;
        for (const TkvcField* field : *command->Fields())
            row.push_back(field->GetIsNull() ? "<null>" : field->GetAsString());
        rows.push_back(row);
    }
    return rows;
}

// Runs the SQL in a session of its own, past the host and the client, so it sees only what has
// been committed. A failure comes back as text with a fixed prefix: a comparison with an expected
// value then fails and shows the reason, but a caller that expects no value must look for the
// prefix itself.
std::string Psql(const kvtest::TestDatabase& Db, const std::string& SQL) {
    int status = -1;
    // The switches keep the user's psqlrc out and print bare values without headers or alignment,
    // which lets callers compare the output literally.
    std::string out = kvtest::RunTool({"psql", "-X", "-q", "-At", "-d", Db.ConnInfo(), "-c", SQL}, status);
    if (status != 0) return "psql failed: " + out;
    // Only line ends at the very end go, so a statement that returns nothing gives an empty
    // string.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A PostgreSQL connection that keeps the notices it is shown.
class TNoticedPGConnection : public TvqdsPGConnection {
public:
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TNoticedPGConnection>(); }
    // Texts are appended without a separator, so look for a notice with find and not by comparing
    // the whole string.
    void ShowNotices(bool Show, const std::string& Text) override {
        if (Show) Shown += Text;
    }
    std::string Shown;
};

} // namespace

// --- results ----------------------------------------------------------------------------------

TEST_F(vqdsDBTest, RepeatedColumnNamesReadAsUniqueOnes) {
    auto connection = Open<TvqdsLiteConnection>("names.db");
    connection->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    // The second column becomes a1, which is the third column's real name. The third must then
    // give way and becomes a1_1.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select 1 as a, 2 as a, 3 as a1");
    ASSERT_TRUE(command->Execute(true));
    std::vector<std::string> names;
    for (const TkvcColumn* column : command->Columns())
        names.push_back(column->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a1_1"}));
    EXPECT_EQ(command->Field("a")->GetAsInteger(), 1);
    // Lookup ignores case and goes by the unique names: A1 finds the renamed second column with
    // value 2, not the column that the query itself called a1, which holds 3.
    EXPECT_EQ(command->Field("A1")->GetAsInteger(), 2);
    EXPECT_EQ(command->Field("a1_1")->GetAsInteger(), 3);
}

TEST_F(vqdsDBTest, ReadsTypedValuesNullsAndChangedRowsOnSQLite) {
    auto connection = Open<TvqdsLiteConnection>("firm.db");
    connection->Connect();
    EXPECT_EQ(connection->EngineName(), "VQDS Database");
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    transaction->Execute("create table t (id bigint, name text, paid text, flag text, stamp text)");
    std::unique_ptr<TkvcSQLCommand> insert =
        transaction->CreateCommand("insert into t values (?id, ?name, ?paid, ?flag, ?stamp)");
    // The values sit at the edges. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a
    // detour through floating point would show up as ...992. The amounts are the largest and
    // smallest 64-bit integers divided by 10000. The third row carries the null marker as plain
    // text and an empty stamp.
    struct Row {
        Int64 Id;
        std::string Name;
        std::string Paid;
        std::string Flag;
        std::string Stamp;
    } rows[] = {
        {9'007'199'254'740'993, "محمد عبد الرحمن", "922337203685477.5807", "y", "2026-12-19 23:59:58"},
        {-9'007'199'254'740'993, "", "-922337203685477.5808", "n", "1900-01-01 00:00:00"},
        {3, "NULL;", "0.0001", "T", ""},
    };
    for (const Row& row : rows) {
        kvFields::WriteAsInt64(insert->Param("id"), row.Id);
        insert->Param("name")->SetValue(Variant(row.Name));
        insert->Param("paid")->SetValue(Variant(row.Paid));
        insert->Param("flag")->SetValue(Variant(row.Flag));
        insert->Param("stamp")->SetValue(Variant(row.Stamp));
        insert->Execute();
        // The same command serves all three rows, so it is closed before the next round gives it
        // new parameters.
        insert->Close();
    }
    // Descending order fixes what the steps below meet: first the large positive id, then 3, then
    // the large negative one.
    std::unique_ptr<TkvcSQLCommand> read = transaction->CreateCommand("select * from t order by id desc");
    ASSERT_TRUE(read->Execute(true));
    EXPECT_EQ(read->Field("id")->GetAsInt64(), 9'007'199'254'740'993);
    EXPECT_EQ(read->Field("name")->GetAsString(), "محمد عبد الرحمن");
    EXPECT_EQ(read->Field("paid")->GetAsString(), "922337203685477.5807");
    // The column is plain text in SQLite; the field turns it into a truth value, with y as true
    // here and n as false in the last row.
    EXPECT_TRUE(read->Field("flag")->GetAsBoolean());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", read->Field("stamp")->GetAsDateTime()), "2026-12-19 23:59:58");
    // Text that is no number reads as 0 and does not raise.
    EXPECT_EQ(read->Field("name")->GetAsInteger(), 0);
    // Fields of a result are read-only: writing one raises an error.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { read->Field("id")->SetAsInteger(1); }), "msgErrorSetField");
    ASSERT_TRUE(read->Next());
    // The empty text went as null; the null marker as a text reads as null too.
    EXPECT_TRUE(read->Field("name")->GetIsNull());
    EXPECT_TRUE(read->Field("name")->GetValue().IsNull());
    EXPECT_TRUE(read->Field("stamp")->GetIsNull());
    ASSERT_TRUE(read->Next());
    EXPECT_FALSE(read->Field("flag")->GetAsBoolean());
    EXPECT_EQ(read->Field("id")->GetAsInt64(), -9'007'199'254'740'993);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", read->Field("stamp")->GetAsDate()), "1900-01-01");
    EXPECT_FALSE(read->Next());

    std::unique_ptr<TkvcSQLCommand> update = transaction->CreateCommand("update t set flag = ?flag");
    update->Param("flag")->SetValue(Variant("x"));
    // Execute(true) tells whether there is a row to read, so a successful update returns false.
    // The number of rows it touched comes from GetRowsChanged.
    EXPECT_FALSE(update->Execute(true));
    EXPECT_EQ(update->GetRowsChanged(), 3);

    // The largest value in the id column is 9007199254740993, so the 4 is not that maximum plus
    // one. Do not rely on NextID to look at the column.
    EXPECT_EQ(connection->NextID("t", 1), 4);

    std::unique_ptr<TkvcSQLCommand> none = transaction->CreateCommand("select id from t where id = 0");
    EXPECT_FALSE(none->Execute(true));
    EXPECT_TRUE(none->Done());
    // A select that finds nothing also leaves no columns, so code cannot learn the column names
    // from an empty result.
    EXPECT_EQ(none->Columns().Count(), 0);
}

TEST_F(vqdsDBTest, AShortRowReadsItsMissingCellsAsNull) {
    auto connection = Open<TvqdsLiteConnection>("short.db");
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    auto command = rtl::New<TvqdsDDLCommand>(transaction.get());
    // A real query runs first so that the command owns a genuine column a at index 0. The short
    // row itself is then built by hand.
    command->SetSQLText("select 1 as a");
    ASSERT_TRUE(command->Execute(true));
    auto statement = std::make_unique<TvqdsStatement>();
    statement->Fields().RegisterHeader("Fields", "a", "");
    statement->Fields().RegisterHeader("Fields", "b", "");
    // The header registers two fields, but the row's text holds only the value 1 and one closing
    // mark, so b has no cell at all.
    statement->Data().Text() = "1\xEE\x80\x82";
    statement->Data().First();
    auto fields = rtl::New<TvqdsFields>(&command->Columns(), command.get());
    fields->Add(command->Columns().Items(0));
    // The command's query returned only a. Column b is added to its column list by hand so that
    // the second field has a column to belong to.
    fields->Add(command->Columns().Add(1, "b", dtString));
    fields->Load(*statement);
    EXPECT_EQ(fields->Items(0)->GetAsString(), "1");
    EXPECT_TRUE(fields->Items(1)->GetIsNull());
    // One missing cell does not make the whole record null.
    EXPECT_FALSE(fields->IsNull());
}

// --- errors -----------------------------------------------------------------------------------

TEST_F(vqdsDBTest, ErrorsOfTheServerRaise) {
    // The host refuses a path outside its allowed folders. The refusal surfaces when connecting,
    // and the connection stays closed.
    auto unknown = Open<TvqdsLiteConnection>("/etc/passwd");
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { unknown->Connect(); }).find("not a file of the allowed folders"),
              std::string::npos);
    EXPECT_FALSE(unknown->Connected());

    // Made without Open, which would set the live host's port. No host is expected to answer on
    // port 1, and the failure to reach one is reported as missing data and not as a socket error.
    auto unreachable = rtl::New<TvqdsLiteConnection>();
    unreachable->SetServicePort("1");
    unreachable->SetResource("x.db");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { unreachable->Connect(); }), "Data Is Null");

    auto connection = Open<TvqdsLiteConnection>("errors.db");
    connection->Connect(); // an empty host is 127.0.0.1
    EXPECT_EQ(connection->Info().Host, "127.0.0.1");
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { connection->Execute("selec 1"); }).find("syntax error"),
              std::string::npos);
    auto transaction = connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from missing");
    // Creating the command does not check the SQL; the error comes with Execute, and a failed
    // command does not stay active.
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { command->Execute(); }).find("no such table"), std::string::npos);
    EXPECT_FALSE(command->Active());
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->CreateDatabase("x", false); }),
              "VQDS cannot create database");
    // The answer is yes even for a name that nothing here created, so it is no proof that a
    // database exists.
    EXPECT_TRUE(connection->IsDatabaseExists("anything"));

    // On a connection that was never opened, listening and asking for notifications do nothing and
    // do not raise.
    auto idle = rtl::New<TvqdsPGConnection>();
    idle->StartListen("events");
    EXPECT_TRUE(idle->ReceiveNotifications().empty());
    EXPECT_FALSE(idle->TestConnected());
    connection->Disconnect();
    EXPECT_FALSE(connection->Connected());
}

TEST_F(vqdsDBTest, ACommitRetainingKeepsAServerTransactionOpen) {
    auto connection = Open<TvqdsLiteConnection>("retain.db");
    connection->Connect();
    auto transaction = connection->CreateTransaction();
    transaction->Execute("create table t (a integer)");
    transaction->Start();
    transaction->Execute("insert into t values (1)");
    // This commits row 1 and leaves a fresh server transaction open. Row 2 goes into that one and
    // is lost with the rollback, so the final select finds only 1.
    transaction->CommitRetaining();
    EXPECT_TRUE(transaction->Active());
    // The handle is the server's number for the transaction; 0 means that none is open there.
    EXPECT_GT(static_cast<TvqdsTransaction*>(transaction.get())->TRHandle(), 0);
    transaction->Execute("insert into t values (2)");
    transaction->Rollback();
    EXPECT_EQ(static_cast<TvqdsTransaction*>(transaction.get())->TRHandle(), 0);
    EXPECT_EQ(Rows(*transaction, "select a from t"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(vqdsDBTest, ThreadsShareAConnectionThatUsesItsLock) {
    auto connection = Open<TvqdsLiteConnection>("threads.db");
    // The lock is switched on before connecting and before any thread uses the connection.
    connection->SetUseLock(true);
    connection->Connect();
    std::atomic<int> wrong{0};
    // The transaction objects are made here: the connection lists them.
    auto firstTransaction = connection->CreateTransaction();
    auto secondTransaction = connection->CreateTransaction();
    auto work = [&](TkvcSQLTransaction* transaction, int From) {
        for (int i = From; i < From + 25; ++i) {
            auto command = transaction->CreateCommand("select ?n * 2");
            kvFields::WriteAsInteger(command->Param("n"), i);
            // A missing row counts as wrong, just as a false value does. The threads only add to
            // an atomic counter, and the main thread checks it once both have been joined.
            if (!command->Execute(true) || command->Fields()->Items(0)->GetAsInteger() != i * 2) ++wrong;
        }
    };
    std::thread first(work, firstTransaction.get(), 0);
    // The ranges are far apart: the first thread expects 0 to 48, the second 2000 to 2048. An
    // answer handed to the wrong thread therefore cannot pass as a right one.
    std::thread second(work, secondTransaction.get(), 1000);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

// --- life -------------------------------------------------------------------------------------

TEST_F(vqdsDBTest, RecoversItsConnectionAfterTheServerRestarts) {
    auto connection = Open<TvqdsLiteConnection>("life.db");
    connection->Connect();
    EXPECT_TRUE(connection->TestConnected());
    // Copied before the restart, because recovering the connection gives it a new server ID to
    // compare with this one.
    const std::string serverID = connection->Info().ServerID;
    auto transaction = connection->CreateTransaction();
    transaction->Execute("create table if not exists t (a integer)");
    // The connection keeps the service port it was given, so the host has to come back on the same
    // port for the recovery to find it.
    Host->Restart();
    auto command = transaction->CreateCommand("select count(*) from t");
    // The restarted host does not know the old session. The first statement fails and is not
    // silently repeated; the caller has to reconnect.
    EXPECT_ANY_THROW(command->Execute());
    EXPECT_FALSE(connection->TestConnected());
    // Reconnect relies on this process-wide hook, which decides how to recover. TearDown clears it
    // again.
    kvcSQL::ReconnectProc = [](TkvcSQLConnection& Connection) { Connection.RecoverConnection(); };
    connection->Reconnect();
    EXPECT_TRUE(connection->TestConnected());
    EXPECT_NE(connection->Info().ServerID, serverID);
    // The transaction object made before the restart works again after the recovery. The count is
    // 0 because no row was inserted; that the table is found shows that the same database file was
    // opened.
    EXPECT_EQ(Rows(*transaction, "select count(*) from t"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(vqdsDBTest, TwoConnectionsShareOneStreamThatADisconnectCloses) {
    auto first = Open<TvqdsLiteConnection>("shared.db");
    auto second = Open<TvqdsLiteConnection>("shared.db");
    first->Connect();
    second->Connect();
    // The two sessions have handles of their own but the same HID, and they share one pooled
    // stream.
    EXPECT_NE(first->Info().Handle, second->Info().Handle);
    EXPECT_EQ(first->Info().HID, second->Info().HID);
    // The count covers the whole process, so it holds only if earlier tests have freed their
    // streams.
    EXPECT_EQ(ClientStreamPooling().Count(), 1);
    first->Disconnect();
    // Disconnecting the first connection closes the stream under the second as well. The second
    // stays usable, because its next query opens a new stream and the count returns to 1.
    EXPECT_EQ(ClientStreamPooling().Count(), 0);
    auto transaction = second->CreateTransaction();
    EXPECT_EQ(Rows(*transaction, "select 'بعد'"), (std::vector<std::vector<std::string>>{{"بعد"}}));
    EXPECT_EQ(ClientStreamPooling().Count(), 1);
}

// --- PostgreSQL: transactions, notices, notifications, large objects --------------------------

TEST_F(vqdsDBTest, RunsTransactionsNoticesNotificationsAndLargeObjectsOnPostgreSQL) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = ConnectToPostgreSQL<TNoticedPGConnection>(db);
    auto transaction = connection->CreateTransaction();
    transaction->Execute("create table t (id integer, name text)");
    transaction->Execute("create sequence ids");
    transaction->Execute("create function noisy() returns void language plpgsql as "
                         "$$ begin raise notice 'نداء %', 7; end $$");

    // The first round inserts id 1 and rolls back, the second inserts id 2 and commits. Only row 2
    // may remain afterwards.
    for (TkvcTransactionAction action : {sdaRollback, sdaCommit}) {
        transaction->Start();
        auto insert = transaction->CreateCommand("insert into t values (?id, ?name)");
        kvFields::WriteAsInteger(insert->Param("id"), action == sdaCommit ? 2 : 1);
        insert->Param("name")->SetValue(Variant("اسم"));
        insert->Execute();
        // Called for its side effect: the function raises a notice, which has to reach ShowNotices
        // on the client. A void function still gives one row.
        EXPECT_EQ(Rows(*transaction, "select noisy()").size(), 1u);
        EXPECT_EQ(Psql(db, "select count(*) from t"), "0"); // not yet committed
        if (action == sdaCommit)
            transaction->Commit();
        else
            transaction->Rollback();
    }
    EXPECT_EQ(Psql(db, "select id || ' ' || name from t"), "2 اسم");
    EXPECT_NE(connection->Shown.find("نداء 7"), std::string::npos) << connection->Shown;

    transaction->Start();
    auto update = transaction->CreateCommand("update t set id = id + 1");
    update->Execute();
    EXPECT_EQ(update->GetRowsChanged(), 1);
    transaction->Commit();

    EXPECT_EQ(connection->NextID("ids"), 1);
    // NextID returns the last value of the block it takes: the sequence stood at 1, and a step of
    // 5 gives 6.
    EXPECT_EQ(connection->NextID("ids", 5), 6);

    // The name is given with a capital, while the notification goes to events and is reported
    // under that name. The channel is thus matched in lower case, as PostgreSQL does with unquoted
    // names.
    connection->StartListen("Events");
    EXPECT_NE(Psql(db, "notify events, 'دفعة'").rfind("psql failed", 0), 0u);
    // Notifications reach the listening session on their own time: poll.
    TkvcNotifications received;
    // Waits at most 200 times 50 ms, about ten seconds, and stops at the first batch that holds
    // anything.
    for (int waited = 0; waited < 200 && received.empty(); ++waited) {
        received = connection->ReceiveNotifications();
        if (received.empty()) TThread::Sleep(50);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Channel, "events");
    EXPECT_EQ(received[0].Payload, "دفعة");
    // A statement the server refuses is no success (a failed listen raises).
    EXPECT_ANY_THROW(connection->Execute("listen \"unclosed"));

    // The length is given because the text has a zero byte after large; without it the string
    // would end there with 5 bytes instead of 15.
    const std::string bytes = std::string("large\0object \xD8\xA7", 15);
    TBytesStream in(TBytes(bytes.begin(), bytes.end()));
    const Oid oid = connection->loImport(in, 0);
    ASSERT_NE(oid, 0u);
    // No transaction is open at this point, yet the separate psql session sees the object, so the
    // import is committed on its own.
    EXPECT_EQ(Psql(db, "select encode(lo_get(" + std::to_string(oid) + "), 'hex')"), "6c61726765006f626a65637420d8a7");
    const Oid copy = connection->loCopy(oid);
    TMemoryStream out;
    EXPECT_EQ(connection->loExport(copy, out), 15);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), 15), bytes);
    // Success returns the object's own number, not 1 or 0.
    EXPECT_EQ(connection->loUnlink(oid), static_cast<int>(oid));
    EXPECT_EQ(Psql(db, "select count(*) from pg_largeobject_metadata where oid = " + std::to_string(oid)), "0");

    transaction->Start();
    TvqdsDBScript script(transaction.get());
    script.Execute("insert into t values (10, 'a');\ninsert into t values (11, 'b');\n", "two rows");
    transaction->Commit();
    // One row was left from the loop above and the script adds two, one per statement.
    EXPECT_EQ(Psql(db, "select count(*) from t"), "3");
    EXPECT_ANY_THROW(script.Execute("insert into nowhere values (1);\n", "bad"));

    // The capital letter matters. The database is created under a quoted name, so dropping it
    // works only if the client keeps the case.
    const std::string other = db.Name() + "_Other";
    EXPECT_EQ(Psql(db, "create database \"" + other + "\""), "");
    connection->DropDatabase(other, true);
    EXPECT_EQ(Psql(db, "select count(*) from pg_database where datname = '" + other + "'"), "0");
}

// Text packs, random bytes go as stored blocks and the fast level is tried
// again after sixteen stored pieces of 1 MiB: a large object of text, then
// random bytes past that, then text again, ending off a piece boundary, is
// stored as it was.
// The orderly stop waits for the statements running; a second stop signal
// meanwhile ends the host at once, with status 1.
TEST_F(vqdsDBTest, ASecondSignalEndsAStopThatARunningStatementHoldsUp) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = ConnectToPostgreSQL<TvqdsPGConnection>(db);
    // The pattern also occurs in the text of the query that looks for it, so psql's own session is
    // excluded. The fragment starts at from, so it serves both for counting and for ending the
    // sessions.
    const std::string others = " from pg_stat_activity where query like '%pg_sleep(600)%' and pid <> pg_backend_pid()";
    // The statement blocks for up to ten minutes, so it runs in a thread of its own. It is
    // expected to end with an error when the host dies under it.
    std::thread client([&] {
        auto transaction = connection->CreateTransaction();
        EXPECT_ANY_THROW(transaction->Execute("select pg_sleep(600)"));
    });
    // The signal must not arrive before the statement is running, or the host would have nothing
    // to wait for and stop at once. The wait is bounded at 600 looks, 50 ms apart.
    for (int look = 0; look < 600 && Psql(db, "select count(*)" + others) != "1"; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Psql(db, "select count(*)" + others), "1");
    Host->Signal(SIGTERM);
    // Reading this line shows that the first signal has been taken, so the next one really comes
    // in the middle of a stop.
    EXPECT_EQ(Host->ReadLine(), "stopping on signal " + std::to_string(SIGTERM));
    EXPECT_EQ(Host->Stop(SIGINT), 1);
    // Joined only after the host has ended, since that is what releases the blocked call.
    client.join();
    // PostgreSQL may not notice that its client is gone while it sleeps. Without this the session
    // could hold the test database for the rest of the ten minutes.
    Psql(db, "select pg_terminate_backend(pid)" + others);
}

TEST_F(vqdsDBTest, ImportsALargeObjectOfTextAndRandomBytesExactly) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    auto connection = ConnectToPostgreSQL<TvqdsPGConnection>(db);

    TBytes bytes;
    const std::string line = "قيد يومية رقم 9007199254740993 بمبلغ 922337203685477.5807\n";
    // About 1.5 MiB of text, so that the random bytes begin in the middle of a 1 MiB piece.
    while (bytes.size() < (size_t{3} << 19))
        bytes.insert(bytes.end(), line.begin(), line.end());
    // The fixed seed gives the same bytes in every run.
    std::mt19937_64 random(7);
    // 2359296 values of 8 bytes make exactly 18 MiB. Beginning near 1.5 MiB, they fill 17 whole
    // pieces, one more than the sixteen after which packing is tried again.
    for (size_t i = 0; i < (size_t{18} << 20) / 8; ++i) {
        const uint64_t value = random();
        const auto* part = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), part, part + 8);
    }
    while (bytes.size() < (size_t{20} << 20) + 77)
        bytes.insert(bytes.end(), line.begin(), line.end());
    // Whole lines overshoot the target, so the rest is cut off. The total of 20 MiB and 77 bytes
    // leaves a last piece of only 77 bytes.
    bytes.resize((size_t{20} << 20) + 77);

    TBytesStream in(bytes);
    const Oid object = connection->loImport(in, 0);
    ASSERT_NE(object, 0u);
    // Asking the server for the length checks the import by itself, before the export could hide a
    // matching mistake.
    EXPECT_EQ(Psql(db, "select length(lo_get(" + std::to_string(object) + "))"), std::to_string(bytes.size()));
    TMemoryStream out;
    EXPECT_EQ(connection->loExport(object, out), static_cast<Int64>(bytes.size()));
    // The sizes must agree before the comparison, which would otherwise read past the end of the
    // exported data.
    ASSERT_EQ(static_cast<size_t>(out.Size()), bytes.size());
    EXPECT_EQ(std::memcmp(out.Memory(), bytes.data(), bytes.size()), 0);
}

// --- Firebird through its test server ---------------------------------------------------------

TEST_F(vqdsDBTest, RunsFirebirdCommandsPreparedOnceByHandle) {
    kvctest::TFBServer fb;
    if (!fb.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = vqdstest::CreateFirebirdDatabase(fb, "engine.fdb");
    auto connection = Open<TvqdsFBConnection>(path);
    connection->SetPort(fb.Port());
    connection->SetUserName("SYSDBA");
    connection->SetPassword(fb.Password);
    connection->Connect();
    {
        // The table and the generator are created and committed in a transaction of their own,
        // because Firebird does not let a statement use a new table before its creation is
        // committed.
        auto ddl = connection->CreateTransaction();
        EXPECT_TRUE(ddl->Behaviors().Contains(sbhMultiple));
        ddl->Start();
        ddl->Execute("create table t (id integer, name varchar(40))");
        ddl->Execute("create generator t_ids");
        ddl->Commit();
    }
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    auto insert = transaction->CreateCommand("insert into t values (?id, ?name)");
    // The static casts below are valid only if the command really is of this type, so the test
    // ends here if it is not.
    ASSERT_NE(dynamic_cast<TvqdsCommand*>(insert.get()), nullptr);
    Integer handle = 0;
    for (Integer id : {1, 2, 3}) {
        kvFields::WriteAsInteger(insert->Param("id"), id);
        insert->Param("name")->SetValue(Variant("اسم " + std::to_string(id)));
        insert->Execute();
        const Integer now = static_cast<TvqdsCommand*>(insert.get())->Handle();
        EXPECT_GT(now, 0);
        // The first round only records the handle. Rounds two and three must find the same one,
        // which shows that closing the command keeps its prepared statement on the server.
        if (handle != 0) {
            EXPECT_EQ(now, handle);
        }
        handle = now;
        insert->Close();
    }
    auto update = transaction->CreateCommand("update t set id = id * 10");
    update->Execute();
    EXPECT_EQ(update->GetRowsChanged(), 3);
    transaction->Commit();
    transaction->Start();
    EXPECT_EQ(Rows(*transaction, "select id, name from t order by id"),
              (std::vector<std::vector<std::string>>{{"10", "اسم 1"}, {"20", "اسم 2"}, {"30", "اسم 3"}}));
    auto probe = transaction->CreateCommand("select count(*) from t");
    probe->Execute();
    // Handle and connection info are fetched while the command still lives. They allow the server
    // to be asked directly after the object is gone.
    const Integer probeHandle = static_cast<TvqdsCommand*>(probe.get())->Handle();
    const TvqdsConnectionInfo info = static_cast<TvqdsTransaction*>(transaction.get())->ConnectionInfo();
    // An empty message means success, so the server still holds the command at this point. Without
    // this check, the error after the reset would prove nothing.
    EXPECT_EQ(vqdsExecPreparedSQL(info, probeHandle)->ErrorMsg, "");
    probe.reset(); // its server command goes with it
    EXPECT_EQ(vqdsExecPreparedSQL(info, probeHandle)->ErrorMsg, "Command Not Found");
    transaction->Commit();
    auto refused = transaction->CreateCommand("selec nothing");
    EXPECT_ANY_THROW(refused->Execute());
    // A statement that could not be prepared leaves no handle behind.
    EXPECT_EQ(static_cast<TvqdsCommand*>(refused.get())->Handle(), 0);
    // A new Firebird generator stands at 0, so a step of 5 returns 5 and the next single step
    // returns 6.
    EXPECT_EQ(connection->NextID("t_ids", 5), 5);
    EXPECT_EQ(connection->NextID("t_ids"), 6);
    // The host that served Firebird still stops cleanly.
    EXPECT_EQ(Host->Stop(), 0);
}

// Once a session loaded the Firebird client into the host, both stop signals
// still end it (the client library's own signal handling takes none of them),
// with a client connected in the middle of a transaction, with the client gone
// and, for SIGINT, on a host nobody used.
TEST_F(vqdsDBTest, AHostThatServedFirebirdStopsOnEitherSignalWithItsClientConnectedOrGone) {
    kvctest::TFBServer fb;
    if (!fb.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = vqdstest::CreateFirebirdDatabase(fb, "stops.fdb");
    enum class TClient { Never, Connected, Gone };
    const struct {
        int Signal;
        TClient Client;
        const char* Name;
    } cases[] = {{SIGTERM, TClient::Connected, "SIGTERM, a client in a transaction"},
                 {SIGTERM, TClient::Gone, "SIGTERM, the client gone"},
                 {SIGINT, TClient::Connected, "SIGINT, a client in a transaction"},
                 {SIGINT, TClient::Never, "SIGINT, never used"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        // The previous round stopped its host, so each case starts a new one. For the case without
        // a client, this also means a host that no session has used.
        Host = std::make_unique<THost>();
        ASSERT_GT(Host->Port, 0);
        std::unique_ptr<TvqdsFBConnection> connection;
        // Declared after the connection, so that on an early exit the transaction is destroyed
        // first. The explicit resets below keep the same order.
        std::unique_ptr<TkvcSQLTransaction> transaction;
        if (item.Client != TClient::Never) {
            connection = Open<TvqdsFBConnection>(path);
            connection->SetPort(fb.Port());
            connection->SetUserName("SYSDBA");
            connection->SetPassword(fb.Password);
            connection->Connect();
            transaction = connection->CreateTransaction();
            transaction->Start();
            // The system table rdb$database has exactly one row. Reading it makes the host do real
            // work inside the open transaction before the signal comes.
            EXPECT_EQ(Rows(*transaction, "select count(*) from rdb$database"),
                      (std::vector<std::vector<std::string>>{{"1"}}));
        }
        if (item.Client == TClient::Gone) {
            transaction->Commit();
            transaction.reset();
            connection->Disconnect();
            connection.reset();
        }
        EXPECT_EQ(Host->Stop(item.Signal), 0);
        // In the connected cases these objects are destroyed when their host has already ended, so
        // their destructors have to cope with a server that no longer answers.
        transaction.reset();
        connection.reset();
        // TearDown frees only the last host's stream, so each round clears its own while Host
        // still knows the port.
        ClientStreamPooling().FreeClientStream("127.0.0.1", std::to_string(Host->Port));
    }
}

// --- the listener's roles ---------------------------------------------------------------------

TEST(TvqCommandListener, EachSessionOpensPostgreSQLWhereTheServerSays) {
    // This test does not use the fixture, so it sets the secret and frees its stream itself.
    vqdsClients::SetSecret(vqdstest::Secret);
    // The folder does not exist, so no PostgreSQL server is needed. That the error names this
    // folder shows that the host looked where its own settings say; the client sets no place at
    // all.
    THost host("PGHost=/nonexistent-pg-socket-folder\n");
    ASSERT_GT(host.Port, 0);
    auto connection = rtl::New<TvqdsPGConnection>();
    connection->SetServicePort(std::to_string(host.Port));
    connection->SetResource("firm");
    const std::string error = kvtest::MessageOf<Exception>([&] { connection->Connect(); });
    EXPECT_NE(error.find("/nonexistent-pg-socket-folder"), std::string::npos) << error;
    ClientStreamPooling().FreeClientStream("127.0.0.1", std::to_string(host.Port));
}
