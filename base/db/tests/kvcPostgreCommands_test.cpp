// Pipelined execution of the PostgreSQL engine's commands, against the test
// cluster: rows all arrive, and every error reaches the caller, at the
// statement that caused it or later, at the latest at commit.

#include "base/db/kvcPGHeader.h"
#include "base/db/kvcPostgre.h"
#include "base/db/tests/kvcPGTestConnection.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pq = kvcPGHeader;

namespace {

// The test's database with table t (id bigint primary key, name text).
struct TPipelineDatabase {
    kvtest::TestDatabase Db;
    std::unique_ptr<TkvcPGConnection> Connection = Connect();

    TPipelineDatabase() { Connection->Execute("create table t (id bigint primary key, name text)"); }

    std::unique_ptr<TkvcPGConnection> Connect() {
        auto connection = kvctest::NewConnection(Db);
        connection->Connect();
        return connection;
    }

    // The row count of table t, read on a session of its own.
    Int64 Count() {
        std::unique_ptr<TkvcPGConnection> other = Connect();
        std::unique_ptr<TkvcPGTransaction> transaction = other->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select count(*) from t");
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsInt64(command->Fields()->Items(0));
    }

    // A pipelined transaction, started unless Start is off.
    std::unique_ptr<TkvcPGTransaction> Pipelined(bool Start = true) {
        std::unique_ptr<TkvcPGTransaction> transaction = Connection->CreateTransaction();
        transaction->SetPipelined(true);
        if (Start) transaction->Start();
        return transaction;
    }
};

std::unique_ptr<TkvcSQLCommand> NewInsert(TkvcPGTransaction& Transaction) {
    return Transaction.CreateCommand("insert into t values (?id, ?name)");
}

constexpr const char* kNoError = "(nothing raised)";

std::string ErrorOf(const std::function<void()>& Action) {
    return kvtest::MessageOf<std::exception>(Action);
}

void Insert(TkvcSQLCommand& Command, Int64 ID) {
    kvFields::WriteAsInt64(Command.Param("id"), ID);
    kvFields::WriteAsString(Command.Param("name"), "row " + std::to_string(ID));
    Command.Execute();
}

bool IsDuplicateKey(const std::string& Error) {
    return Error.rfind("Postgre command: ", 0) == 0 && Error.find("duplicate key") != std::string::npos;
}

} // namespace

TEST(TkvcPGCommand, PipelinedRowsAllArriveAtCommit) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    bool pipelined = false;
    for (Int64 id = 1; id <= 2000; ++id) {
        Insert(*insert, id);
        pipelined = pipelined || (db.Connection->Pipeline() != nullptr && db.Connection->Pipeline()->Running());
    }
    EXPECT_TRUE(pipelined);
    EXPECT_EQ(db.Count(), 0) << "nothing is visible before the commit";
    transaction->Commit();
    EXPECT_EQ(db.Count(), 2000);
}

// A duplicate key at row Failing of Rows: raised by that statement or a later
// one, or at the latest by Commit; never before it, never lost.
TEST(TkvcPGCommand, PipelinedErrorReachesTheCallerByCommitAtTheLatest) {
    KV_REQUIRE_PG();
    struct TCase {
        Int64 Rows;
        Int64 Failing;
    };
    const TCase cases[] = {{1, 1}, {10, 10}, {500, 3}, {3000, 1500}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows, failing at " + std::to_string(c.Failing));
        TPipelineDatabase db;
        db.Connection->Execute("insert into t values (0, 'there before')");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        Int64 raisedAt = 0;
        std::string error;
        for (Int64 row = 1; row <= c.Rows && raisedAt == 0; ++row) {
            error = ErrorOf([&] { Insert(*insert, row == c.Failing ? 0 : row); });
            if (error != kNoError) raisedAt = row;
        }
        if (raisedAt == 0) {
            error = ErrorOf([&] { transaction->Commit(); });
            raisedAt = c.Rows + 1;
        }
        EXPECT_TRUE(IsDuplicateKey(error)) << error;
        EXPECT_GE(raisedAt, c.Failing);
        // Raised by a statement, the transaction is still the caller's to roll
        // back; raised by Commit, the commit failed and rolled it back.
        const bool raisedByCommit = raisedAt == c.Rows + 1;
        EXPECT_EQ(transaction->Active(), !raisedByCommit);
        if (!raisedByCommit) transaction->Rollback();
        EXPECT_EQ(db.Count(), 1);
    }
}

TEST(TkvcPGCommand, PipelinedErrorIsRaisedByTheNextStatementThatWaits) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    Insert(*insert, 1);
    // Raised here only when the answer happened to be read already.
    std::string error = ErrorOf([&] { Insert(*insert, 1); });
    std::unique_ptr<TkvcSQLCommand> select = transaction->CreateCommand("select count(*) from t");
    if (error == kNoError) error = ErrorOf([&] { select->Execute(); });
    EXPECT_TRUE(IsDuplicateKey(error)) << error;
    // Reported once: the rollback that follows raises nothing.
    EXPECT_EQ(ErrorOf([&] { transaction->Rollback(); }), kNoError);
    EXPECT_EQ(db.Count(), 0);
}

TEST(TkvcPGCommand, RollbackForgetsPipelinedErrors) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    Insert(*insert, 7);
    ErrorOf([&] { Insert(*insert, 7); });
    EXPECT_EQ(ErrorOf([&] { transaction->Rollback(); }), kNoError);
    EXPECT_FALSE(transaction->Active());
    // The session is usable again, outside the pipeline.
    db.Connection->Execute("insert into t values (8, 'after')");
    EXPECT_EQ(db.Count(), 1);
}

TEST(TkvcPGCommand, PipelinedCommandsKeepTheirResults) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    for (Int64 id = 1; id <= 5; ++id)
        Insert(*insert, id);
    // An update waits for its own count; a select sees what came before it.
    std::unique_ptr<TkvcSQLCommand> update = transaction->CreateCommand("update t set name = 'x' where id > ?above");
    kvFields::WriteAsInteger(update->Param("above"), 2);
    update->Execute();
    EXPECT_EQ(update->GetRowsChanged(), 3);
    std::unique_ptr<TkvcSQLCommand> select =
        transaction->CreateCommand("select count(*) as n from t where name = ?name");
    kvFields::WriteAsString(select->Param("name"), "x");
    ASSERT_TRUE(select->Execute(true));
    EXPECT_EQ(kvFields::ReadAsInteger(select->Field("n")), 3);
    transaction->Commit();
    EXPECT_EQ(db.Count(), 5);
}

// A select run again (a prepared statement) after pipelined inserts goes in
// their round trip: it sees them, and the pipeline is over when it answers;
// a duplicate among the inserts is raised by it, and it does not run.
TEST(TkvcPGCommand, AStatementWithRowsAfterPipelinedOnesAnswersWithThem) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    std::unique_ptr<TkvcSQLCommand> select =
        transaction->CreateCommand("select id, name from t where id >= ?from order by id");
    Int64 id = 0;
    for (const Int64 rows : {3, 1, 200}) {
        SCOPED_TRACE(std::to_string(rows) + " rows before the select");
        const Int64 from = id + 1;
        for (Int64 row = 0; row < rows; ++row)
            Insert(*insert, ++id);
        ASSERT_NE(db.Connection->Pipeline(), nullptr);
        EXPECT_TRUE(db.Connection->Pipeline()->Running());
        kvFields::WriteAsInt64(select->Param("from"), from);
        ASSERT_TRUE(select->Execute(true));
        EXPECT_FALSE(db.Connection->Pipeline()->Running());
        Int64 read = 0;
        for (bool row = true; row && !select->Done(); row = select->Next()) {
            EXPECT_EQ(kvFields::ReadAsInt64(select->Field("id")), from + read);
            EXPECT_EQ(kvFields::ReadAsString(select->Field("name")), "row " + std::to_string(from + read));
            ++read;
        }
        EXPECT_EQ(read, rows);
    }
    // No row: done at once.
    Insert(*insert, ++id);
    kvFields::WriteAsInt64(select->Param("from"), id + 1);
    select->Execute(true);
    EXPECT_TRUE(select->Done());
    Insert(*insert, 1);
    kvFields::WriteAsInt64(select->Param("from"), 0);
    EXPECT_TRUE(IsDuplicateKey(ErrorOf([&] { select->Execute(true); })));
    EXPECT_EQ(ErrorOf([&] { transaction->Rollback(); }), kNoError);
    EXPECT_EQ(db.Count(), 0);
    db.Connection->Execute("insert into t values (1, 'after')");
    EXPECT_EQ(db.Count(), 1);
}

// Commit after pipelined statements goes in their round trip (a retaining
// one with the next transaction's begin): what the commit itself refuses (a
// deferred key) is raised by it and nothing is kept; what it accepts is kept,
// and after a retaining commit the work goes on in a transaction of its own.
TEST(TkvcPGCommand, ACommitAfterPipelinedStatementsKeepsThemOrRaisesItsOwnError) {
    KV_REQUIRE_PG();
    struct TCase {
        bool Retaining;
        bool Refused;
    };
    const TCase cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Retaining ? "retaining, " : "") + (c.Refused ? "refused by the commit" : "accepted"));
        TPipelineDatabase db;
        db.Connection->Execute(
            "create table d (id bigint, constraint d_unique unique (id) deferrable initially deferred)");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into d values (?id)");
        for (Int64 row = 1; row <= 5; ++row) {
            kvFields::WriteAsInt64(insert->Param("id"), c.Refused && row == 5 ? 1 : row);
            insert->Execute();
        }
        ASSERT_NE(db.Connection->Pipeline(), nullptr);
        EXPECT_TRUE(db.Connection->Pipeline()->Running());
        const std::string error = ErrorOf([&] { transaction->Commit(c.Retaining); });
        if (c.Refused)
            EXPECT_NE(error.find("d_unique"), std::string::npos) << error;
        else
            EXPECT_EQ(error, kNoError);
        EXPECT_FALSE(db.Connection->Pipeline()->Running());
        EXPECT_EQ(transaction->Active(), c.Retaining);
        if (c.Retaining) {
            // Refused, the transaction goes on failed: it can only be rolled back.
            if (c.Refused) transaction->Rollback();
            else {
                Insert(*NewInsert(*transaction), 1);
                Insert(*NewInsert(*transaction), 2);
                EXPECT_EQ(db.Count(), 0) << "the next transaction's rows are not committed yet";
                transaction->Rollback();
            }
        }
        EXPECT_FALSE(transaction->Active());
        db.Connection->Execute("insert into t values (3, 'after')");
        std::unique_ptr<TkvcPGConnection> other = db.Connect();
        std::unique_ptr<TkvcPGTransaction> reader = other->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> rows = reader->CreateCommand("select count(*) from d");
        ASSERT_TRUE(rows->Execute(true));
        EXPECT_EQ(kvFields::ReadAsInt64(rows->Fields()->Items(0)), c.Refused ? 0 : 5);
        EXPECT_EQ(db.Count(), 1);
    }
}

TEST(TkvcPGCommand, AStartedTransactionPipelinesItsRowlessStatementsByDefault) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    EXPECT_TRUE(transaction->Pipelined());
    transaction->Start();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    for (Int64 row = 1; row <= 300; ++row)
        Insert(*insert, row);
    ASSERT_NE(db.Connection->Pipeline(), nullptr);
    EXPECT_TRUE(db.Connection->Pipeline()->Running());
    transaction->Commit();
    EXPECT_EQ(db.Count(), 300);
}

// Threads sharing a connection share its pipeline: only a caller that asks
// for it lets another thread's call raise its errors.
TEST(TkvcPGCommand, AConnectionSharedBetweenThreadsPipelinesOnlyWhenAsked) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    db.Connection->SetUseLock(true);
    db.Connection->Execute("insert into t values (0, 'there before')");
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "by default");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        if (asked) transaction->SetPipelined(true);
        transaction->Start();
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        Insert(*insert, 1);
        const std::string error = ErrorOf([&] { Insert(*insert, 0); });
        EXPECT_EQ(IsDuplicateKey(error), !asked) << error;
        EXPECT_EQ(db.Connection->Pipeline() != nullptr && db.Connection->Pipeline()->Running(), asked);
        transaction->Rollback();
    }
    EXPECT_EQ(db.Count(), 1);
}

// The server's description of a statement with this many parameters is too
// long for libpq, which would drop the session: the statement runs one by
// one instead, in the transaction, and the session stays.
TEST(TkvcPGCommand, AStatementWithTensOfThousandsOfParametersRunsInAPipelinedTransaction) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    constexpr int kParams = 20000;
    std::string sql = "insert into t select 1, 'many' where 0 not in (";
    for (int i = 0; i < kParams; ++i)
        sql += (i == 0 ? "?p" : ", ?p") + std::to_string(i);
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand(sql + ")");
    for (int i = 0; i < kParams; ++i)
        kvFields::WriteAsInteger(insert->Param("p" + std::to_string(i)), i + 1);
    insert->Execute();
    EXPECT_EQ(insert->GetRowsChanged(), 1);
    Insert(*NewInsert(*transaction), 2);
    transaction->Commit();
    EXPECT_EQ(db.Count(), 2);
}

TEST(TkvcPGCommand, NothingIsPipelinedOutsideAServerTransaction) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined(false);
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    Insert(*insert, 1);
    // Each statement commits on its own, so its error comes at once.
    EXPECT_TRUE(IsDuplicateKey(ErrorOf([&] { Insert(*insert, 1); })));
    EXPECT_TRUE(db.Connection->Pipeline() == nullptr || !db.Connection->Pipeline()->Running());
    EXPECT_EQ(db.Count(), 1);
}

TEST(TkvcPGCommand, CommandsClosedOrFreedWhilePipelinedLeaveNothingBehind) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    {
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        Insert(*insert, 1);
        Insert(*insert, 2);
    }
    std::unique_ptr<TkvcSQLCommand> closed = NewInsert(*transaction);
    Insert(*closed, 3);
    closed->Close();
    Insert(*closed, 4);
    transaction->Commit();
    EXPECT_EQ(db.Count(), 4);
}

namespace {

// The ways a connection comes to talk to another server session than the
// one its commands were prepared on.
struct TSessionRenewal {
    const char* Name;
    std::function<void(TPipelineDatabase&)> Renew;
};

void TerminateBackend(TPipelineDatabase& Db) {
    std::string backend;
    {
        std::unique_ptr<TkvcPGTransaction> ask = Db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> pid = ask->CreateCommand("select pg_backend_pid() as pid");
        EXPECT_TRUE(pid->Execute(true));
        backend = std::to_string(kvFields::ReadAsInt64(pid->Field("pid")));
    }
    std::unique_ptr<TkvcPGConnection> other = Db.Connect();
    other->Execute("select pg_terminate_backend(" + backend + ")");
}

std::vector<TSessionRenewal> SessionRenewals() {
    return {
        {"disconnect and connect",
         [](TPipelineDatabase& Db) {
             Db.Connection->Disconnect();
             Db.Connection->Connect();
         }},
        {"terminated, then disconnect and connect",
         [](TPipelineDatabase& Db) {
             TerminateBackend(Db);
             Db.Connection->Disconnect();
             Db.Connection->Connect();
         }},
        {"terminated, then reset",
         [](TPipelineDatabase& Db) {
             TerminateBackend(Db);
             Db.Connection->RecoverConnection();
         }},
    };
}

// What a libpq session sends and receives while traced, as PQtrace writes it.
class TSessionTrace {
public:
    explicit TSessionTrace(PGconn* Session) : FSession(Session), FFile(std::tmpfile()) {
        if (FFile != nullptr) pq::PQtrace(FSession, FFile);
    }
    ~TSessionTrace() {
        Stop();
        if (FFile != nullptr) std::fclose(FFile);
    }
    TSessionTrace(const TSessionTrace&) = delete;
    TSessionTrace& operator=(const TSessionTrace&) = delete;

    // Ends the trace; the text written so far.
    std::string Stop() {
        if (FFile == nullptr) return "(no trace file)";
        if (FSession != nullptr) pq::PQuntrace(FSession);
        FSession = nullptr;
        std::fflush(FFile);
        std::rewind(FFile);
        std::string text;
        char piece[4096];
        for (size_t got; (got = std::fread(piece, 1, sizeof piece, FFile)) > 0;)
            text.append(piece, got);
        return text;
    }

private:
    PGconn* FSession;
    FILE* FFile;
};

} // namespace

// A command prepared on a session that has gone runs on the next one: it is
// prepared there again, and nothing it sends for the old statement (a
// deallocate) fails the transaction now open.
TEST(TkvcPGCommand, ACommandPreparedBeforeASessionWentRunsOnTheNextInsideATransaction) {
    KV_REQUIRE_PG();
    constexpr Int64 kID = 9007199254740993;
    for (const TSessionRenewal& c : SessionRenewals()) {
        SCOPED_TRACE(c.Name);
        TPipelineDatabase db;
        db.Connection->Execute("insert into t values (" + std::to_string(kID) + ", 'اسم طويل')");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> select = rtl::New<TkvcPGCommand>(transaction.get());
        select->Request().SetText("select name from t where id = ?id");
        // Run twice, so that its statement is named on the old session.
        for (int run = 0; run < 2; ++run) {
            kvFields::WriteAsInt64(select->Param("id"), kID);
            ASSERT_TRUE(select->Execute(true));
            EXPECT_EQ(kvFields::ReadAsString(select->Field("name")), "اسم طويل");
        }
        ASSERT_FALSE(static_cast<TkvcPGCommand&>(*select).Handle().empty());

        c.Renew(db);
        ASSERT_TRUE(db.Connection->TestConnected());
        transaction->Start();
        kvFields::WriteAsInt64(select->Param("id"), kID);
        ASSERT_TRUE(select->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(select->Field("name")), "اسم طويل");
        select->Close();
        // The transaction is still sound: the next statements run and commit.
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        EXPECT_EQ(ErrorOf([&] { Insert(*insert, kID + 1); }), kNoError);
        EXPECT_EQ(ErrorOf([&] { transaction->Commit(); }), kNoError);
        EXPECT_EQ(db.Count(), 2);
    }
}

// A cursor command declared on a session that has gone, left in the middle
// of its rows: run again on the next session it declares its cursor there
// anew and walks all rows, sending neither a close of the old cursor nor a
// deallocate of the old statement (the trace of the new session never names
// them), and the transaction it runs in commits.
TEST(TkvcPGCursorCommand, ACursorDeclaredBeforeASessionWentRunsAgainOnTheNextSendingNothingStale) {
    KV_REQUIRE_PG();
    constexpr Int64 kID = 9007199254740993;
    const std::vector<std::string> names{"اسم طويل جدا", "ثان", "ثالث"};
    for (const TSessionRenewal& c : SessionRenewals()) {
        SCOPED_TRACE(c.Name);
        TPipelineDatabase db;
        for (size_t i = 0; i < names.size(); ++i)
            db.Connection->Execute("insert into t values (" + std::to_string(kID + static_cast<Int64>(i)) + ", '" +
                                   names[i] + "')");
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        const auto scalar = [&](const std::string& SQL) {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
            EXPECT_TRUE(command->Execute(true));
            return kvFields::ReadAsString(command->Fields()->Items(0));
        };
        auto cursor = rtl::New<TkvcPGCursorCommand>(transaction.get());
        cursor->Request().SetText("select id, name from t where id >= ?low order by id");
        transaction->Start();
        kvFields::WriteAsInt64(cursor->Param("low"), kID);
        ASSERT_TRUE(cursor->Fetch());
        EXPECT_EQ(kvFields::ReadAsString(cursor->Field("name")), names[0]);
        const std::string old = cursor->Handle();
        ASSERT_FALSE(old.empty());
        EXPECT_EQ(scalar("select count(*) from pg_prepared_statements where name = '" + old + "'"), "1");
        EXPECT_EQ(scalar("select count(*) from pg_cursors where name = '" + old + "'"), "1");
        transaction->Commit();

        c.Renew(db);
        ASSERT_TRUE(db.Connection->TestConnected());
        transaction->Start();
        TSessionTrace trace(transaction->GetDBHandle());
        kvFields::WriteAsInt64(cursor->Param("low"), kID);
        std::vector<std::string> rows;
        ASSERT_TRUE(cursor->Execute(true));
        while (cursor->Fetch())
            rows.push_back(kvFields::ReadAsString(cursor->Field("name")));
        const std::string sent = trace.Stop();
        EXPECT_EQ(rows, names);
        const std::string fresh = cursor->Handle();
        EXPECT_NE(fresh, old);
        // (kivolib_3 is no mention of kivolib_3 in kivolib_34.)
        const auto mentions = [&](const std::string& Name) {
            for (size_t at = sent.find(Name); at != std::string::npos; at = sent.find(Name, at + 1)) {
                const size_t end = at + Name.size();
                if (end == sent.size() || !std::isalnum(static_cast<unsigned char>(sent[end]))) return true;
            }
            return false;
        };
        EXPECT_FALSE(mentions(old)) << sent;
        // The one deallocate is the new statement's, once the walk ended.
        const size_t deallocate = sent.find("deallocate ");
        EXPECT_EQ(sent.substr(deallocate == std::string::npos ? 0 : deallocate, 11 + fresh.size()),
                  "deallocate " + fresh);
        EXPECT_EQ(sent.find("deallocate ", deallocate + 1), std::string::npos) << sent;
        EXPECT_NE(sent.find("declare " + fresh), std::string::npos) << sent;
        EXPECT_EQ(scalar("select count(*) from pg_prepared_statements where name = '" + old + "'"), "0");

        // The transaction is still sound: the next statements run and commit.
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        EXPECT_EQ(ErrorOf([&] { Insert(*insert, kID + 10); }), kNoError);
        EXPECT_EQ(ErrorOf([&] { transaction->Commit(); }), kNoError);
        EXPECT_EQ(db.Count(), 4);
    }
}

// What the server writes, read typed: the same values as the general readers
// give for the same text, at every edge of the quick forms.
// A report closed in the window is freed by a worker thread while the main
// thread goes on reading on the same session. Its prepared statement and its
// open cursor must not be dropped from the worker: two threads calling on one
// libpq session at once hang both. The worker sends nothing; the main thread's
// next call drops the statement, and the cursor ends with its transaction.
TEST(TkvcPGCommand, ACommandFreedByAWorkerSendsNothingAndTheOwnersNextCallDropsItsStatement) {
    KV_REQUIRE_PG();
    constexpr Int64 kID = 9007199254740993;
    TPipelineDatabase db;
    db.Connection->Execute("insert into t values (" + std::to_string(kID) + ", 'تقرير التدقيق')");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    transaction->Start();
    const auto prepared = [&](const std::string& Name) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select count(*) from pg_prepared_statements where name = '" + Name + "'");
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsInt64(command->Fields()->Items(0));
    };
    auto command = rtl::New<TkvcPGCommand>(transaction.get());
    command->Request().SetText("select name from t where id = ?id");
    // Run twice: a named statement.
    kvFields::WriteAsInt64(command->Param("id"), kID);
    ASSERT_TRUE(command->Execute(true));
    ASSERT_TRUE(command->Execute(true));
    auto cursor = rtl::New<TkvcPGCursorCommand>(transaction.get());
    cursor->Request().SetText("select id from t");
    ASSERT_TRUE(cursor->Fetch());
    const std::string statement = command->Handle();
    const std::string cursorStatement = cursor->Handle();
    ASSERT_EQ(prepared(statement), 1);

    TSessionTrace trace(transaction->GetDBHandle());
    std::thread worker([&] {
        command.reset();
        cursor.reset();
    });
    worker.join();
    EXPECT_EQ(trace.Stop(), "") << "the worker called on the session";

    EXPECT_EQ(prepared(statement), 0) << "the next call drops the statement";
    EXPECT_EQ(prepared(cursorStatement), 0);
    transaction->Commit();
    // Freed on the thread that calls, a command drops its statement at once.
    auto own = rtl::New<TkvcPGCommand>(transaction.get());
    own->Request().SetText("select 1");
    ASSERT_TRUE(own->Execute(true));
    ASSERT_TRUE(own->Execute(true));
    const std::string ownStatement = own->Handle();
    ASSERT_EQ(prepared(ownStatement), 1);
    own.reset();
    EXPECT_EQ(prepared(ownStatement), 0);
}

TEST(TkvcPostgreField, ServerTextsReadAsTheGeneralReadersReadThem) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    struct TCase {
        const char* Expression;
    };
    const TCase cases[] = {
        {"'2024-02-29 23:59:59'::timestamp"},
        {"'0001-01-01 00:00:00'::timestamp"},
        {"'9999-12-31'::date"},
        {"'2024-01-01 10:00:00.25'::timestamp"},
        {"'2024-01-01 10:00:00+02'::timestamptz"},
        {"9223372036854775807::bigint"},
        {"(-9223372036854775807 - 1)::bigint"},
        {"2147483648::bigint"},
        {"(-2147483648)::int"},
        {"'-0.5'::numeric(18,4)"},
        {"'12.3456'::numeric"},
        {"'99999999999999.9999'::numeric(18,4)"},
        {"'123456789012345.5'::numeric"},
        {"'1.23456'::numeric"},
        {"'NaN'::numeric"},
        {"'abc'::text"},
        {"''::text"},
        {"'007'::text"},
    };
    std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expression);
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            std::string("select ") + c.Expression + " as v, (" + c.Expression + ")::text as t");
        ASSERT_TRUE(command->Execute(true));
        const TkvcField* value = command->Field("v");
        const std::string text = kvFields::ReadAsString(command->Field("t"));
        Integer integer = 0;
        Int64 int64 = 0;
        Currency currency;
        EXPECT_EQ(kvFields::ReadAsInteger(value), rtl::TryStrToInt(text, integer) ? integer : 0);
        EXPECT_EQ(kvFields::ReadAsInt64(value), rtl::TryStrToInt64(text, int64) ? int64 : 0);
        EXPECT_EQ(kvFields::ReadAsCurrency(value).Raw(),
                  rtl::TryStrToCurr(text, currency, rtl::InvariantFormatSettings()) ? currency.Raw() : 0);
        std::string general, quick;
        try {
            general = std::to_string(kvcPostgre::ParseTimestamp(text).Value);
        } catch (const std::exception& e) {
            general = e.what();
        }
        try {
            quick = std::to_string(kvFields::ReadAsDateTime(value).Value);
        } catch (const std::exception& e) {
            quick = e.what();
        }
        EXPECT_EQ(quick, general);
    }
}

TEST(TkvcPGCommand, APipelinedTransactionFreedWhileActiveCommitsNothingThatFailed) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        Insert(*insert, 1);
        ErrorOf([&] { Insert(*insert, 1); });
        insert.reset();
    }
    EXPECT_EQ(db.Count(), 0);
    // Without a failure the stop of the destructor commits, as it always did.
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
        Insert(*insert, 2);
        insert.reset();
    }
    EXPECT_EQ(db.Count(), 1);
}

// A pipelined statement knows its parameters' types and sends typed values
// in the server's binary form; a statement run plainly sends text. Either
// way the same values must be stored.
TEST(TkvcPGCommand, TypedValuesStoreTheSameWhetherSentAsBinaryOrText) {
    KV_REQUIRE_PG();
    struct TCase {
        Int64 Big;
        Integer Int;
        Integer Small;
        bool Flag;
        double Float;
        Currency Amount;
        TDateTime Stamp;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const TCase cases[] = {
        {0, 0, 0, false, 0.1, Currency::FromRaw(0), rtl::EncodeDateTime(2024, 1, 2, 3, 4, 5, 678)},
        {std::numeric_limits<Int64>::min(), std::numeric_limits<Integer>::min(), -32768, true, -0.0,
         Currency::MinValue(), rtl::EncodeDateTime(1, 1, 1, 0, 0, 0, 0)},
        {std::numeric_limits<Int64>::max(), std::numeric_limits<Integer>::max(), 32767, true, 1e300,
         Currency::MaxValue(), rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)},
        {-1, -1, -1, false, 5e-324, Currency::FromRaw(-5000), rtl::EncodeDateTime(1899, 12, 29, 18, 30, 0, 1)},
        {1234567890123, 123456, 1234, true, -inf, Currency::FromRaw(123456789),
         rtl::EncodeDateTime(1970, 1, 1, 0, 0, 0, 0)},
        {42, 7, 7, false, std::nan(""), Currency::FromRaw(1000100), rtl::EncodeDateTime(2000, 2, 29, 12, 0, 0, 10)},
        {9, 9, 9, true, 2.5, Currency::FromRaw(1), rtl::EncodeDateTime(1600, 3, 1, 0, 0, 1, 0)},
    };
    TPipelineDatabase db;
    db.Connection->Execute("create table v (k int, b bigint, i int, s smallint, f boolean, d double precision, "
                           "n numeric, m numeric(19,4), t timestamp)");
    const auto insert = [&db](TkvcPGTransaction& Transaction, int Key, const TCase& c) {
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction.CreateCommand("insert into v values (?k, ?b, ?i, ?s, ?f, ?d, ?n, ?m, ?t)");
        kvFields::WriteAsInteger(command->Param("k"), Key);
        kvFields::WriteAsInt64(command->Param("b"), c.Big);
        kvFields::WriteAsInteger(command->Param("i"), c.Int);
        kvFields::WriteAsInteger(command->Param("s"), c.Small);
        kvFields::WriteAsBoolean(command->Param("f"), c.Flag);
        kvFields::WriteAsDouble(command->Param("d"), c.Float);
        kvFields::WriteAsCurrency(command->Param("n"), c.Amount);
        kvFields::WriteAsCurrency(command->Param("m"), c.Amount);
        kvFields::WriteAsDateTime(command->Param("t"), c.Stamp);
        command->Execute();
        (void)db;
    };
    const auto rowText = [&db](int Key) {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select concat_ws('|', b, i, s, f, d, n, scale(n), m, t) from v where k = " + std::to_string(Key));
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsString(command->Fields()->Items(0));
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Big) + " " + rtl::CurrToStr(c.Amount));
        db.Connection->Execute("truncate v");
        std::unique_ptr<TkvcPGTransaction> pipelined = db.Pipelined();
        insert(*pipelined, 1, c);
        insert(*pipelined, 1, c); // the second execution of a statement whose types are known
        pipelined->Commit();
        std::unique_ptr<TkvcPGTransaction> plain = db.Connection->CreateTransaction();
        plain->Start();
        insert(*plain, 2, c);
        plain->Commit();
        const std::string sent = rowText(2);
        EXPECT_EQ(rowText(1), sent);
        EXPECT_NE(sent, "");
    }
}

// An integer beyond a smaller column's range goes as text, and the server
// refuses it as it always did.
TEST(TkvcPGCommand, AnIntegerOutOfTheParametersRangeIsRefusedByTheServer) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    db.Connection->Execute("create table w (s smallint, i int)");
    for (const auto& [column, value] : {std::pair<std::string, Int64>{"s", 40000}, {"i", Int64(1) << 40}}) {
        SCOPED_TRACE(column);
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("insert into w (" + column + ") values (?v)");
        const std::string error = ErrorOf([&] {
            kvFields::WriteAsInt64(command->Param("v"), 1);
            command->Execute();
            kvFields::WriteAsInt64(command->Param("v"), value);
            command->Execute();
            transaction->Commit();
        });
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        if (transaction->Active()) transaction->Rollback();
    }
}

// --- copy -------------------------------------------------------------------------------------

namespace {

struct TCopyRow {
    Int64 ID;
    Currency Amount;
    std::string Name; // empty: NULL
    TDateTime Stamp;  // 0: NULL
    double Ratio;
};

void PutCopyRow(TkvcPGCopy& Copy, const TCopyRow& Row) {
    kvFields::WriteAsInt64(Copy.Param("id"), Row.ID);
    kvFields::WriteAsCurrency(Copy.Param("amount"), Row.Amount);
    kvFields::WriteAsString(Copy.Param("name"), Row.Name);
    kvFields::WriteAsDateTime(Copy.Param("stamp"), Row.Stamp);
    kvFields::WriteAsDouble(Copy.Param("ratio"), Row.Ratio);
}

} // namespace

// Every value that a copy stores reads back as itself, and as what an insert
// of the same parameters stores.
TEST(TkvcPGCopy, RowsRoundTripValueByValueAsAnInsertStoresThem) {
    KV_REQUIRE_PG();
    const TCopyRow rows[] = {
        {std::numeric_limits<Int64>::max(), Currency::MaxValue(), "عميل رقم ١٢",
         rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), 0.1},
        {std::numeric_limits<Int64>::min(), Currency::MinValue(), "tab\there\nline\r\nback\\slash \\N",
         rtl::EncodeDateTime(1600, 3, 1, 0, 0, 1, 0), -1e300},
        {5000000000LL, Currency::FromRaw(-1), "", 0, 5e-324},
        {0, Currency::FromRaw(0), "\\", rtl::EncodeDateTime(1899, 12, 29, 18, 30, 0, 1), 2.5},
        {-1, Currency::FromRaw(123456789), "\"quoted\" 'and' ;, -- \xF0\x9F\x98\x80", rtl::EncodeDate(2024, 2, 29),
         -0.0},
    };
    TPipelineDatabase db;
    db.Connection->Execute(
        "create table c (k int, id bigint, amount numeric(19,4), name text, stamp timestamp, ratio double precision)");
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert =
        transaction->CreateCommand("insert into c values (?k, ?id, ?amount, ?name, ?stamp, ?ratio)");
    int key = 0;
    for (const TCopyRow& row : rows) {
        kvFields::WriteAsInteger(insert->Param("k"), 1000 + key++);
        kvFields::WriteAsInt64(insert->Param("id"), row.ID);
        kvFields::WriteAsCurrency(insert->Param("amount"), row.Amount);
        kvFields::WriteAsString(insert->Param("name"), row.Name);
        kvFields::WriteAsDateTime(insert->Param("stamp"), row.Stamp);
        kvFields::WriteAsDouble(insert->Param("ratio"), row.Ratio);
        insert->Execute(); // pipelined: answered before the copy begins
    }
    {
        TkvcPGCopy copy(*transaction, "public.C", {"k", "id", "amount", "name", "stamp", "ratio"});
        key = 0;
        for (const TCopyRow& row : rows) {
            kvFields::WriteAsInteger(copy.Param("k"), key++);
            PutCopyRow(copy, row);
            copy.Post();
        }
        EXPECT_EQ(copy.Posted(), Int64(std::size(rows)));
        EXPECT_EQ(copy.Finish(), Int64(std::size(rows)));
    }
    transaction->Commit();
    const auto rowText = [&db](int Key) {
        std::unique_ptr<TkvcPGTransaction> reader = db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = reader->CreateCommand(
            "select concat_ws('|', id, amount, name is null, name, stamp is null, stamp, ratio) from c where k = " +
            std::to_string(Key));
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsString(command->Fields()->Items(0));
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const TCopyRow& row = rows[i];
        SCOPED_TRACE(std::to_string(row.ID) + " " + row.Name);
        EXPECT_EQ(rowText(i), rowText(1000 + i));
        std::unique_ptr<TkvcPGTransaction> reader = db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command =
            reader->CreateCommand("select id, amount, name, stamp, ratio from c where k = " + std::to_string(i));
        ASSERT_TRUE(command->Execute(true));
        const TkvcFields& fields = *command->Fields();
        EXPECT_EQ(kvFields::ReadAsInt64(fields.Items(0)), row.ID);
        EXPECT_EQ(kvFields::ReadAsCurrency(fields.Items(1)).Raw(), row.Amount.Raw());
        EXPECT_EQ(fields.Items(2)->GetIsNull(), row.Name.empty());
        EXPECT_EQ(kvFields::ReadAsString(fields.Items(2)), row.Name);
        EXPECT_EQ(fields.Items(3)->GetIsNull(), row.Stamp.Value == 0);
        if (row.Stamp.Value != 0) {
            EXPECT_EQ(kvcPostgre::TimestampText(kvFields::ReadAsDateTime(fields.Items(3))),
                      kvcPostgre::TimestampText(row.Stamp));
        }
        EXPECT_EQ(kvFields::ReadAsDouble(fields.Items(4)), row.Ratio);
    }
}

// A row the server refuses fails the whole copy with its message and line,
// stores nothing, and leaves its transaction to be rolled back; the session
// goes on working.
TEST(TkvcPGCopy, ARefusedRowFailsTheCopyAndItsTransaction) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> insert = NewInsert(*transaction);
    Insert(*insert, 1);
    TkvcPGCopy copy(*transaction, "t", {"id", "name"});
    for (Int64 id = 2; id < 2000; ++id) {
        kvFields::WriteAsInt64(copy.Param("id"), id == 1500 ? 1 : id); // 1 is taken
        kvFields::WriteAsString(copy.Param("name"), "row " + std::to_string(id));
        copy.Post();
    }
    const std::string error = ErrorOf([&] { copy.Finish(); });
    EXPECT_EQ(error.rfind("Cannot copy rows into \"t\": ", 0), 0u) << error;
    EXPECT_NE(error.find("duplicate key"), std::string::npos) << error;
    EXPECT_TRUE(transaction->Failed());
    EXPECT_NE(ErrorOf([&] { transaction->Commit(); }), kNoError);
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(db.Count(), 0);
    std::unique_ptr<TkvcPGTransaction> next = db.Pipelined();
    std::unique_ptr<TkvcSQLCommand> again = NewInsert(*next);
    Insert(*again, 7);
    next->Commit();
    EXPECT_EQ(db.Count(), 1);
}

// What cannot be copied is refused clearly, and a copy freed before its end
// stores nothing.
TEST(TkvcPGCopy, WhatCannotBeCopiedIsRefusedAndNothingIsLeftHalfDone) {
    KV_REQUIRE_PG();
    TPipelineDatabase db;
    db.Connection->Execute("create table \"Mixed\" (\"Id\" bigint, name text)");
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        const std::string error = ErrorOf([&] { TkvcPGCopy copy(*transaction, "missing", {"id"}); });
        EXPECT_EQ(error.rfind("Cannot copy rows into \"missing\": ", 0), 0u) << error;
        EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
        EXPECT_NE(ErrorOf([&] { TkvcPGCopy copy(*transaction, "t", {"id", "ID"}); }), kNoError);
        transaction->Rollback();
    }
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        TkvcPGCopy copy(*transaction, "\"Mixed\"", {"\"Id\"", "name"});
        kvFields::WriteAsInt64(copy.Param("\"Id\""), 1);
        kvFields::WriteAsString(copy.Param("name"), std::string("zero \0 inside", 13));
        EXPECT_NE(ErrorOf([&] { copy.Post(); }), kNoError);
        kvFields::WriteAsString(copy.Param("name"), "fine");
        copy.Post();
        EXPECT_EQ(copy.Posted(), 1);
        EXPECT_EQ(copy.Finish(), 1);
        transaction->Commit();
        std::unique_ptr<TkvcPGTransaction> reader = db.Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command =
            reader->CreateCommand("select count(*) || ':' || max(name) from \"Mixed\"");
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "1:fine");
    }
    {
        std::unique_ptr<TkvcPGTransaction> transaction = db.Pipelined();
        {
            TkvcPGCopy copy(*transaction, "t", {"id", "name"});
            kvFields::WriteAsInt64(copy.Param("id"), 1);
            copy.Post();
        }
        EXPECT_TRUE(transaction->Failed());
        EXPECT_NE(ErrorOf([&] { transaction->Commit(); }), kNoError);
        EXPECT_EQ(db.Count(), 0);
    }
}
