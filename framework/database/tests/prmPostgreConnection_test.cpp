/*
 * Exercises the framework's PostgreSQL connection, its transactions and commands, and the
 * prmPostgre helper functions, mostly against a live server. Tests that need a server start with
 * KV_REQUIRE_PG and then make a TestDatabase; Open connects to it, and Scalar reads one value back
 * so that effects are judged by what the server holds. Because the database is declared before the
 * connections, transactions and commands that use it, they are destroyed in the reverse order and
 * the database goes last. Commands run in autocommit until their transaction is started, and
 * several tests turn on that difference. The tests of freed results also share the process-wide
 * thread pool, so they wait for it to be idle before and after.
 */
#include "framework/database/prmPostgre.h"

#include "framework/database/prmDB.h"

#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQLModes.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlThreads.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns an already connected connection owned by the caller. An empty Database means the one Db
// names; Db is only read here, but it has to outlive the connection.
std::unique_ptr<TprmPGConnection> Open(const kvtest::TestDatabase& Db, const std::string& Database = {}) {
    auto connection = rtl::New<TprmPGConnection>();
    connection->SetHost(Db.Host());
    connection->SetPort(std::to_string(Db.Port()));
    connection->SetUserName(Db.User());
    connection->SetResource(Database.empty() ? Db.Name() : Database);
    connection->Connect();
    return connection;
}

// Returns the first column of the first row as text. The transaction is never started, so the
// statement runs on its own and leaves no transaction open on the connection. The marker for no
// row keeps that case apart from a value that is empty text.
std::string Scalar(TprmPGConnection& Connection, const std::string& SQL) {
    std::unique_ptr<TprmPGTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    if (!command->Execute(true)) return "<no row>";
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// Polls the notifications (with a statement in between, which lets the server
// deliver them) until one came, for at most ten seconds.
void WaitForNotifications(TprmPGConnection& Connection, TStrings& List) {
    // A thousand rounds with a 10 ms sleep make up the ten seconds. Running out of rounds raises
    // nothing and leaves List empty, so the caller has to check the count itself.
    for (int round = 0; round < 1000; ++round) {
        Connection.ReceiveNotifications(List);
        if (List.Count() > 0) return;
        Scalar(Connection, "select 1");
        TThread::Sleep(10);
    }
}

// Keeps the pool's worker waiting from its making until Release (or its end),
// so that nothing queued meanwhile runs.
class TBusyWorker {
public:
    // Returns only once the worker is inside the task, by a handshake of two promises: the task
    // sets FBusy and then waits on FRelease. The task holds its own copy of the shared future, so
    // its wait does not go through this object, which may be destroyed while the worker is still
    // waking up.
    TBusyWorker() {
        std::shared_future<void> released = FRelease.get_future().share();
        pmpClasses::NewPoolObject<TProcPool>([this, released] {
            FBusy.set_value();
            released.wait();
        });
        // Without this wait the constructor could return with the task still queued, and a job
        // queued by the test might be seen or run at the wrong moment.
        FBusy.get_future().wait();
    }
    ~TBusyWorker() { Release(); }
    TBusyWorker(const TBusyWorker&) = delete;
    TBusyWorker& operator=(const TBusyWorker&) = delete;
    // May be called again: the destructor calls it after a test has done so, and a second
    // set_value on the same promise would throw, which in a destructor ends the program. FReleased
    // is a plain bool, so calls belong on one thread.
    void Release() {
        if (FReleased) return;
        FReleased = true;
        FRelease.set_value();
    }

private:
    std::promise<void> FBusy;
    std::promise<void> FRelease;
    bool FReleased = false;
};

} // namespace

// --- settings and options -------------------------------------------------------------------------------

TEST(TprmPGConnection, HoldsTheFrameworksSessionSettingsBeforeConnecting) {
    auto connection = rtl::New<TprmPGConnection>();
    EXPECT_EQ(connection->ClientEncoding(), "UNICODE");
    EXPECT_EQ(connection->ByteaOutput(), "escape");
    EXPECT_EQ(connection->DateStyle(), "iso, mdy");
    EXPECT_FALSE(connection->Connected());
}

TEST(TprmPGConnection, AssignParamsTakesTheOptionsAndAMissingOneIsFalse) {
    auto connection = rtl::New<TprmPGConnection>();
    // Both options are switched on first, so that the empty parameters prove a missing option is
    // reset to false and not merely left as it was.
    connection->SetUseSSL(true);
    connection->SetSimpleConnection(true);
    std::shared_ptr<IMiscParams> empty = prmClasses::MakeParams();
    connection->AssignParams(*empty);
    EXPECT_FALSE(connection->UseSSL());
    EXPECT_FALSE(connection->SimpleConnection());
    std::shared_ptr<IMiscParams> both =
        prmClasses::MakeParams({"UseSSL", "SimpleConnection"}, {TValue::From(true), TValue::From(true)});
    // The same object is reached through its interface, so both ways of calling AssignParams are
    // covered.
    IPGAPI& api = *connection;
    api.AssignParams(*both);
    EXPECT_TRUE(connection->UseSSL());
    EXPECT_TRUE(connection->SimpleConnection());
}

TEST(TprmPGConnection, SetVariableStoresAnyTextExactly) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    // Each text would break a statement built by plain joining: the quote in "it's" would end the
    // literal early, and the third would go on to run a second statement. A doubled quote and a
    // backslash must come back as they are, neither halved nor taken as an escape.
    const std::string values[] = {"it's", "a''b\\c", "'; drop table x; --", ""};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        connection->SetVariable("kvTest", value);
        // SetVariable puts the name under the prefix "globals.", so the setting kvTest is read
        // back as globals.kvTest, in the same session that set it.
        EXPECT_EQ(Scalar(*connection, "select current_setting('globals.kvTest')"), value);
    }
}

TEST(TprmPGConnection, ANameThatIsNoIdentifierIsRefusedByTheServerAndChangesNothing) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    connection->Execute("create table kept (i int)");
    // The name goes into the statement as an identifier, so the server has to reject the whole
    // text. The count of 1 below shows that the drop inside it never ran.
    EXPECT_THROW(connection->SetVariable("x = 1; drop table kept; --", "v"), Exception);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_class where relname = 'kept'"), "1");
}

TEST(TprmPGConnection, SetVariableNeedsAConnection) {
    auto connection = rtl::New<TprmPGConnection>();
    EXPECT_THROW(connection->SetVariable("a", "b"), Exception);
}

TEST(TprmPGConnection, CommandsTakeTheFrameworksNamedParameters) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    // ?a stands twice but is one parameter: setting it once fills both places, which gives x-y-x.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select ?a || '-' || ?b || '-' || ?a");
    EXPECT_EQ(command->ClassName(), "TprmPGCommand");
    // The command points back to the very transaction that created it, so the transaction has to
    // live as long as the command is in use.
    EXPECT_EQ(dynamic_cast<TprmPGCommand&>(*command).Transaction(), transaction.get());
    kvFields::WriteAsString(command->Param("a"), "x");
    kvFields::WriteAsString(command->Param("b"), "y");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "x-y-x");
}

// --- writing rows in a transaction ---------------------------------------------------------------------

namespace {

// Table lines (id bigint primary key, name text) holding one row, id 0.
void CreateLines(TprmPGConnection& Connection) {
    // The row with id 0 is what later tests collide with: inserting id 0 again raises a duplicate
    // key error, and a count of 1 after a rollback means only this row is left.
    Connection.Execute("create table lines (id bigint primary key, name text)");
    Connection.Execute("insert into lines values (0, 'there before')");
}

// Reuses one command for many rows by setting its parameters anew. Execute is called without
// asking for a row, which lets a started transaction send the line on without waiting for its
// result. The name holds Arabic letters, so text of several bytes per character is covered as
// well.
void InsertLine(TkvcSQLCommand& Insert, Int64 ID) {
    kvFields::WriteAsInt64(Insert.Param("id"), ID);
    kvFields::WriteAsString(Insert.Param("name"), "خط " + std::to_string(ID));
    Insert.Execute();
}

// Has to equal the text MessageOf gives when the action raises nothing. If the two differed, the
// loop below would take its first row for a failed one.
constexpr const char* kNothingRaised = "(nothing raised)";

std::string ErrorOf(const std::function<void()>& Action) {
    return kvtest::MessageOf<std::exception>(Action);
}

} // namespace

// A module writes its lines one prepared insert at a time without reading
// results: they are not waited for one by one, yet a duplicate key in the
// middle is raised, with the message the statement raises on its own, by
// commit at the latest, and nothing of the transaction stays.
TEST(TprmPGConnection, AFailingLineAmongPipelinedOnesRaisesByCommitAndKeepsNothing) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    CreateLines(*connection);
    // This transaction is never started, so the insert fails at the call and yields the message to
    // compare with. The pipelined insert repeats the same id 0, since the message may depend on
    // the key.
    std::unique_ptr<TprmPGTransaction> alone = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> autocommit = alone->CreateCommand("insert into lines values (?id, ?name)");
    const std::string serverMessage = ErrorOf([&] { InsertLine(*autocommit, 0); });
    ASSERT_NE(serverMessage.find("duplicate key"), std::string::npos) << serverMessage;

    // The bad line sits in the middle, so that good lines have gone before it and many more
    // follow, during which its error can come back.
    const Int64 rows = 5000, failing = 2500;
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into lines values (?id, ?name)");
    std::string error;
    Int64 raisedAt = 0;
    bool pipelined = false;
    // raisedAt stays 0 while nothing has been raised, which is unambiguous because rows count from
    // 1. The loop ends at the first error, which may show up some rows after the one that caused
    // it.
    for (Int64 row = 1; row <= rows && raisedAt == 0; ++row) {
        // Row 2500 is sent with id 0, which is already in the table; the other rows use their own
        // number.
        error = ErrorOf([&] { InsertLine(*insert, row == failing ? 0 : row); });
        if (error != kNothingRaised) raisedAt = row;
        // Looked at after every row and remembered, because the pipeline may exist only for part
        // of the loop and need not be running when it ends.
        pipelined = pipelined || (connection->Pipeline() != nullptr && connection->Pipeline()->Running());
    }
    const bool raisedByCommit = raisedAt == 0;
    if (raisedByCommit) error = ErrorOf([&] { transaction->Commit(); });
    EXPECT_TRUE(pipelined);
    EXPECT_EQ(error, serverMessage);
    // Two outcomes are valid. If an insert raised, it did so at row 2500 or later, and the
    // transaction is still active until it is rolled back here. If Commit raised, the transaction
    // must already be inactive without a rollback.
    if (!raisedByCommit) {
        EXPECT_GE(raisedAt, failing);
        EXPECT_TRUE(transaction->Active()) << "raised by a statement, the rollback is the caller's";
        transaction->Rollback();
    }
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(Scalar(*connection, "select count(*) from lines"), "1");
}

// The framework's transactions take the bulk path too: lines copied after
// pipelined ones are stored with them at commit, each as it was set.
TEST(TprmPGConnection, LinesCopiedInBulkAreStoredWithTheTransaction) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    CreateLines(*connection);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into lines values (?id, ?name)");
    InsertLine(*insert, 1);
    // The copy works on the transaction that already has a pipelined insert under way, so the two
    // ways of writing have to follow each other on one connection.
    TkvcPGCopy copy(*transaction, "lines", {"id", "name"});
    for (Int64 id = 2; id <= 10000; ++id) {
        kvFields::WriteAsInt64(copy.Param("id"), id * 1000000007);
        // A tab separates columns in the text form of COPY, so a tab inside the name has to be
        // carried across as data and not split the row.
        kvFields::WriteAsString(copy.Param("name"), "خط\t" + std::to_string(id));
        copy.Post();
    }
    // Finish ends the copy and returns the number of rows posted. It comes before Commit, since
    // the connection cannot take other statements while a copy is open.
    EXPECT_EQ(copy.Finish(), 9999);
    transaction->Commit();
    EXPECT_EQ(Scalar(*connection, "select count(*) from lines"), "10001");
    EXPECT_EQ(Scalar(*connection, "select name from lines where id = 10000000070000"), "خط\t10000");
    EXPECT_EQ(Scalar(*connection, "select name from lines where id = 1"), "خط 1");
}

// Reading a result waits for every line sent before it: its error comes
// first, and what the select sees includes them all.
TEST(TprmPGConnection, ASelectAfterPipelinedLinesSeesThemOrRaisesTheirError) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    CreateLines(*connection);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into lines values (?id, ?name)");
    std::unique_ptr<TkvcSQLCommand> count = transaction->CreateCommand("select count(*) from lines");
    for (Int64 row = 1; row <= 10; ++row)
        InsertLine(*insert, row);
    // Ten lines sent just before plus the first row make 11, so the select ran after all of them.
    ASSERT_TRUE(count->Execute(true));
    EXPECT_EQ(kvFields::ReadAsInt64(count->Fields()->Items(0)), 11);
    count->Close();
    // This call must not raise here, or the exception would end the test. The duplicate key comes
    // out of the select that follows, although the select itself is correct.
    InsertLine(*insert, 0);
    EXPECT_NE(ErrorOf([&] { count->Execute(true); }).find("duplicate key"), std::string::npos);
    transaction->Rollback();
    EXPECT_EQ(Scalar(*connection, "select count(*) from lines"), "1");
}

TEST(TprmPGConnection, AnAutocommitStatementRaisesItsErrorAtTheCall) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    CreateLines(*connection);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    // The transaction is not started, so each insert stands alone: the repeated id 1 fails without
    // undoing the first one or blocking id 2. Rows 0, 1 and 2 give the count of 3.
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into lines values (?id, ?name)");
    InsertLine(*insert, 1);
    EXPECT_NE(ErrorOf([&] { InsertLine(*insert, 1); }).find("duplicate key"), std::string::npos);
    InsertLine(*insert, 2);
    EXPECT_EQ(Scalar(*connection, "select count(*) from lines"), "3");
}

// --- results freed on the pool ----------------------------------------------------------------------------

TEST(TprmPGConnection, ResultsAreFreedOnThePoolAfterTheCommandLetsThemGo) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    TpoolServices& pool = pmpClasses::poolServices();
    ASSERT_TRUE(pool.WaitForIdle(10000));

    // Made before the transaction and the command, so it is destroyed after them; its destructor
    // also frees the pool's worker if a check ends the test early.
    TBusyWorker worker;
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select repeat('x', 1000) from generate_series(1, 50)");
    int rows = 0;
    // The Fetch that finds no further row is what makes the command let go of its result, so
    // Statement is null afterwards although the command still exists.
    while (command->Fetch()) {
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)).size(), 1000u);
        ++rows;
    }
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(static_cast<TprmPGCommand&>(*command).Statement(), nullptr) << "the command no longer refers to it";
    EXPECT_TRUE(pool.FindName<TFreeStatementPool>("PGStatment")) << "queued, not freed on this thread";

    // The pool could not become idle while its worker is held, so the release has to come before
    // the wait. After the wait the queued job is gone, which shows that it was run.
    worker.Release();
    ASSERT_TRUE(pool.WaitForIdle(10000));
    EXPECT_FALSE(pool.FindName<TFreeStatementPool>("PGStatment"));
    // The connection goes on with new results.
    EXPECT_EQ(Scalar(*connection, "select 'after'"), "after");
}

TEST(TprmPGConnection, AShortResultIsFreedWhereItIsLetGoAndALongOneOnThePool) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    TpoolServices& pool = pmpClasses::poolServices();
    struct TCase {
        const char* SQL;
        int Rows;
        bool Pooled;
    };
    // Neither the row count nor the text alone decides: 40 rows of 100 characters are freed at
    // once, while a single row of 20000 letters at two bytes each, 40000 bytes, goes to the pool,
    // and so do 5000 rows of short numbers. A change of the limit may call for other cases here.
    const TCase cases[] = {
        {"select 1", 1, false},
        {"select n, 'مريض رقم ' || n from generate_series(1, 20) n", 20, false},
        {"select repeat('x', 100) from generate_series(1, 40)", 40, false},
        {"select repeat('x', 1000) from generate_series(1, 50)", 50, true},
        {"select repeat('ع', 20000)", 1, true},
        {"select n from generate_series(1, 5000) n", 5000, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        // Lets the job queued by the case before finish, otherwise its entry could be found and
        // counted for this one.
        ASSERT_TRUE(pool.WaitForIdle(10000));
        TBusyWorker worker;
        {
            // The inner block destroys the command and its transaction before the queue is looked
            // at, while the worker outside it is still held. A job queued at any point of their
            // lives is therefore still there to be found.
            std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(c.SQL);
            int rows = 0;
            while (command->Fetch())
                ++rows;
            EXPECT_EQ(rows, c.Rows);
            EXPECT_EQ(static_cast<TprmPGCommand&>(*command).Statement(), nullptr);
        }
        EXPECT_EQ(pool.FindName<TFreeStatementPool>("PGStatment"), c.Pooled);
    }
    ASSERT_TRUE(pool.WaitForIdle(10000));
    EXPECT_EQ(Scalar(*connection, "select 'after'"), "after");
}

TEST(TprmPGConnection, UseLockLetsTwoThreadsRunCommandsOnOneConnection) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    // Set before the threads start, so that both find the lock in use from their first command on.
    connection->SetUseLock(true);
    constexpr int Rounds = 200;
    // Each thread has its own transaction, command and counter and shares only the connection.
    // Wrong needs no lock, because the main thread reads it after both joins.
    struct TWorker {
        std::unique_ptr<TprmPGTransaction> Transaction;
        std::unique_ptr<TkvcSQLCommand> Command;
        int Wrong = 0;
    };
    TWorker workers[2];
    for (TWorker& worker : workers) {
        worker.Transaction = connection->CreateTransaction();
        worker.Command = worker.Transaction->CreateCommand("select sum(n) from generate_series(1, ?top::int) n");
    }
    // The offsets keep the ranges apart, 1 to 200 and 1001 to 1200, so a result or parameter that
    // strayed to the other thread gives a wrong sum. For top 1001 the expected value is 1001 *
    // 1002 / 2 = 501501.
    const auto run = [&](TWorker& Worker, int Offset) {
        for (int i = 1; i <= Rounds; ++i) {
            const int top = i + Offset;
            kvFields::WriteAsInteger(Worker.Command->Param("top"), top);
            if (!Worker.Command->Execute(true) ||
                kvFields::ReadAsInt64(Worker.Command->Fields()->Items(0)) != Int64(top) * (top + 1) / 2)
                ++Worker.Wrong;
            Worker.Command->Close();
        }
    };
    std::thread a(run, std::ref(workers[0]), 0);
    std::thread b(run, std::ref(workers[1]), 1000);
    a.join();
    b.join();
    EXPECT_EQ(workers[0].Wrong, 0);
    EXPECT_EQ(workers[1].Wrong, 0);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_prepared_statements"), "0")
        << "each run closed was one unnamed statement: nothing is left on the server";
}

// --- notifications -----------------------------------------------------------------------------------------

TEST(TprmPGConnection, ANotificationFromPsqlArrivesWithItsSender) {
    KV_REQUIRE_PG();
    if (!kvtest::HaveTool("psql")) GTEST_SKIP() << "psql is not installed";
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    // Listening has to begin before psql sends, because the server delivers a notification only to
    // sessions that already listen on the channel.
    connection->StartListen("kv_channel");
    int status = -1;
    // The options make psql print bare values without headers, so the output is just the process
    // id of the sending session and can be turned into a number below.
    const std::string pid = kvtest::RunTool({"psql", "-X", "-q", "-At", "-d", db.ConnInfo(), "-c",
                                             "select pg_backend_pid(); notify kv_channel, 'pay=load'"},
                                            status);
    ASSERT_EQ(status, 0);
    TStringList received;
    WaitForNotifications(*connection, received);
    ASSERT_EQ(received.Count(), 1);
    // Each entry reads channel=payload. The payload has an equals sign of its own, so only the
    // first one separates the two parts.
    EXPECT_EQ(received.Strings(0), "kv_channel=pay=load");
    EXPECT_EQ(IPGAPI::NotificationPID(received, 0), std::stoi(pid));
}

TEST(TprmPGConnection, AChannelNameCannotChangeTheListenStatement) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    // The double quote would close a quoted identifier and let the rest run as a statement. The
    // whole text has to be taken as one channel name, which the server then lists unchanged.
    const std::string channel = "x\"; create table hacked (i int); --";
    connection->StartListen(channel);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_class where relname = 'hacked'"), "0");
    EXPECT_EQ(Scalar(*connection, "select pg_listening_channels()"), channel);
    // StopListen must quote the name in the same way as StartListen, or the session would stay on
    // the channel and the count would not be 0.
    connection->StopListen(channel);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_listening_channels()"), "0");
}

TEST(TprmPGConnection, ADisconnectedConnectionReceivesNothing) {
    auto connection = rtl::New<TprmPGConnection>();
    TStringList received;
    // The old entry shows that the list is emptied even when there is no connection to read from.
    received.Add("left over");
    connection->ReceiveNotifications(received);
    EXPECT_EQ(received.Count(), 0);
}

TEST(TprmPGConnection, ALostSessionRaisesWhileReceivingAndLeavesTheListEmpty) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    std::unique_ptr<TprmPGConnection> other = Open(db);
    const std::string pid = Scalar(*connection, "select pg_backend_pid()");
    // Waits until the session's process has ended.
    EXPECT_EQ(Scalar(*other, "select pg_terminate_backend(" + pid + ", 10000)"), "t");
    // The first read may still take the server's farewell message; the
    // closed socket is seen by the next one at the latest.
    TStringList received;
    bool raised = false;
    // The list is filled again before each call, so the check after it proves that a call empties
    // the list whether it returns or raises.
    for (int call = 0; call < 3 && !raised; ++call) {
        received.Add("left over");
        try {
            connection->ReceiveNotifications(received);
        } catch (const Exception&) {
            raised = true;
        }
        EXPECT_EQ(received.Count(), 0);
    }
    EXPECT_TRUE(raised);
}

// --- large objects through IPGAPI ----------------------------------------------------------------------------

TEST(TprmPGConnection, LargeObjectsThroughIPGAPI) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    IPGAPI& api = *connection;
    kvtest::TempDir dir;
    // A file that does not exist gives the object id 0 and no exception, so callers have to test
    // the result.
    EXPECT_EQ(api.loImport(dir.File("missing.bin")), 0u);
    const std::string data(3000, 'q');
    {
        TFileStream file(dir.File("in.bin"), fmCreate);
        file.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    }
    const Oid imported = api.loImport(dir.File("in.bin"));
    ASSERT_NE(imported, 0u);
    const Oid copy = api.loCopy(imported);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, imported);
    // Both forms of loExport return the number of bytes written, here 3000, and object id 0 below
    // yields 0 instead of an error.
    EXPECT_EQ(api.loExport(copy, dir.File("out.bin")), 3000);
    TMemoryStream out;
    EXPECT_EQ(api.loExport(copy, out), 3000);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), 3000), data);
    EXPECT_EQ(api.loExport(0, out), 0);
    EXPECT_EQ(api.loUnlink(imported), 1);
    EXPECT_EQ(api.loUnlink(copy), 1);
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_largeobject_metadata"), "0");
}

// --- advisory locks and session counts ---------------------------------------------------------------------

namespace {

// Two sessions on one database, a transaction on each.
struct TTwoSessions {
    // The order of these members matters: they are initialised from top to bottom, so Db exists
    // before Open reads it, and destroyed from bottom to top, so transactions go before their
    // connections and both sessions close before the database.
    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> First = Open(Db);
    std::unique_ptr<TprmPGConnection> Second = Open(Db);
    std::unique_ptr<TprmPGTransaction> One = First->CreateTransaction();
    std::unique_ptr<TprmPGTransaction> Two = Second->CreateTransaction();
};

} // namespace

TEST(prmPostgre, AdvisoryLocksKeepASecondConnectionOut) {
    KV_REQUIRE_PG();
    TTwoSessions sessions;
    TprmPGTransaction* one = sessions.One.get();
    TprmPGTransaction* two = sessions.Two.get();
    // The transactions are not started, yet the lock outlasts its statement: it belongs to the
    // session and stays until it is unlocked.
    EXPECT_TRUE(prmPostgre::pgAdvisoryLock(*one, 7));
    EXPECT_FALSE(prmPostgre::pgTryAdvisoryLock(*two, 7));
    EXPECT_FALSE(prmPostgre::pgTryAdvisoryLock(*two, 7, -1)) << "one key is the pair (key, -1)";
    // The pair (7, 8) is free although 7 is held, since a lock is known by both of its numbers and
    // 7 alone counts as (7, -1).
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*two, 7, 8));
    EXPECT_FALSE(prmPostgre::pgTryAdvisoryLock(*one, 7, 8));
    // PostgreSQL keeps locks with one 64-bit key apart from those with two 32-bit keys, so this 7
    // does not meet the 7 held by the first session.
    EXPECT_TRUE(sessions.Second->TryAdvisoryLock(7)) << "the engine's single-key lock is another lock";
    EXPECT_TRUE(prmPostgre::pgAdvisoryUnlock(*one, 7));
    EXPECT_FALSE(prmPostgre::pgAdvisoryUnlock(*one, 7)) << "not held any more";
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*two, 7));
    EXPECT_TRUE(prmPostgre::pgAdvisoryUnlock(*two, 7));
    EXPECT_TRUE(prmPostgre::pgAdvisoryUnlock(*two, 7, 8));
}

TEST(prmPostgre, ATransactionLevelLockEndsWithTheTransaction) {
    KV_REQUIRE_PG();
    TTwoSessions sessions;
    TprmPGTransaction* one = sessions.One.get();
    TprmPGTransaction* two = sessions.Two.get();
    // The transaction must be started here: in autocommit the lock would end with its own
    // statement and the second session would not be refused.
    one->Start();
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryXactLock(*one, 9));
    EXPECT_FALSE(prmPostgre::pgTryAdvisoryXactLock(*two, 9));
    one->Commit();
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryXactLock(*two, 9));
}

TEST(prmPostgre, pgAdvisoryLockAnswersFalseWhenTheStatementFails) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    // After a failed statement the server refuses further ones until the rollback, so the lock
    // statement that follows fails for that reason and not because the lock is taken.
    EXPECT_THROW(transaction->Execute("select * from no_such_table"), Exception);
    EXPECT_FALSE(prmPostgre::pgAdvisoryLock(*transaction, 1, 2)) << "the server transaction is aborted";
    transaction->Rollback();
    connection->Disconnect();
    // False from pgAdvisoryLock can thus mean a failed statement or a closed connection, while
    // pgTryAdvisoryLock raises in the same situation and keeps false for a refused lock.
    EXPECT_FALSE(prmPostgre::pgAdvisoryLock(*transaction, 1));
    EXPECT_THROW(prmPostgre::pgTryAdvisoryLock(*transaction, 1), Exception) << "the others let errors through";
}

TEST(prmPostgre, pgConnectionCountComparesTheNameIgnoringCase) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    std::unique_ptr<TprmPGConnection> another = Open(db);
    const std::string port = std::to_string(db.Port());
    // Exactly the two open sessions are counted, though this form is given no connection to ask
    // on, and the name in capitals still matches.
    EXPECT_EQ(prmPostgre::pgConnectionCount(db.Host(), port, db.User(), "", rtl::UpperCase(db.Name())), 2);
    EXPECT_EQ(prmPostgre::pgConnectionCount(*connection), 2);
    another.reset();
    // The server may take a moment to drop the closed session: wait for it.
    for (int round = 0; round < 1000 && prmPostgre::pgConnectionCount(*connection) != 1; ++round)
        TThread::Sleep(10);
    // Checked again after the loop, because the loop also ends when its rounds are used up.
    EXPECT_EQ(prmPostgre::pgConnectionCount(*connection), 1);
    EXPECT_EQ(prmPostgre::pgConnectionCount(db.Host(), port, db.User(), "", db.Name() + "_nobody_here"), 0);
}

// --- wide integers ------------------------------------------------------------------------------------------

TEST(TprmPGConnection, BigintAndOidValuesKeepAll64BitsInLookupsAndConversions) {
    KV_REQUIRE_PG();
    if (!kvtest::HaveTool("psql")) GTEST_SKIP() << "psql is not installed";
    kvtest::TestDatabase db;
    // The rows are written by psql, so the values reach the server without passing through the
    // framework and only the reading is tested. They sit at the edges: the largest bigint, the
    // largest oid 4294967295, and both ends of the 32-bit integer.
    int status = -1;
    (void)kvtest::RunTool(
        {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", db.ConnInfo(), "-c",
         "create table ledger (id bigint, blob oid, count integer, amount numeric(18,2), "
         "day date, at timestamp, name text);"
         "insert into ledger values "
         "(9223372036854775807, 4294967295, 2147483647, 922337203685477.57, '2024-02-29', '2024-02-29 23:59:59', "
         "'دفتر الأستاذ العام'),"
         "(5000000000, 3000000000, -2147483648, -922337203685477.57, '1970-01-01', '1970-01-01 00:00:01', 'صندوق')"},
        status);
    ASSERT_EQ(status, 0);
    std::unique_ptr<TprmPGConnection> connection = Open(db);
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();

    // The key must be passed as 64 bits; cut to 32, 5000000000 would become 705032704 and find no
    // row. In the JSON, bigint and oid are quoted, since a reader that holds numbers as doubles
    // would round the largest bigint. Date and timestamp come out as seconds from 1970, here 0 and
    // 1.
    std::unique_ptr<TJSONObject> row = prmDB::LookupRow(*transaction, "ledger", "id", Int64(5000000000));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(pmpClasses::JsonText(row.get()),
              R"({"id":"5000000000","blob":"3000000000","count":-2147483648,"amount":-922337203685477.57,)"
              R"("day":0,"at":1,"name":"صندوق"})");

    TSQLGather gather(TSQLName("ledger"));
    for (const char* name : {"id", "blob", "count"})
        gather.RegisterField(TSQLName(name));
    // The leading minus sorts in descending order, so the row with the largest id comes first.
    gather.RegisterOrder(TSQLName("-id"));
    std::unique_ptr<TJSONArray> data = prmDB::LookupData(*transaction, gather);
    EXPECT_EQ(pmpClasses::JsonText(data.get()),
              R"([{"id":"9223372036854775807","blob":"4294967295","count":2147483647},)"
              R"({"id":"5000000000","blob":"3000000000","count":-2147483648}])");

    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select 5000000000::bigint \"Big\", 3000000000::oid \"Oid\", 7 \"Small\"");
    ASSERT_TRUE(command->Execute(true));
    // The values follow the order of the columns. The wide ones become text, as in the JSON, and
    // the plain integer stays a number.
    const prmDB::TTypedValues values = prmDB::AsValueArray(*command->Fields());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].AsString(), "5000000000");
    EXPECT_EQ(values[1].AsString(), "3000000000");
    EXPECT_EQ(values[2].AsInt64(), 7);
    EXPECT_EQ(command->Field("Big")->DataType(), dtBig);
    // An oid has only 32 bits but no sign, so 3000000000 would turn negative in a signed 32-bit
    // integer; it is therefore given the same wide type as bigint.
    EXPECT_EQ(command->Field("Oid")->DataType(), dtBig);
    EXPECT_EQ(command->Field("Small")->DataType(), dtInteger);
}
