/*
 * Runs the prmDB helpers against real databases: transaction scopes first, then lookups and writes
 * by key, then helpers that work on one command. The PostgreSQL tests make a TPGDatabase of their
 * own, so they share no tables or rows; two scope tests use a SQLite file instead. Outcomes are
 * checked from two sides: a TRecordingTransaction lists the transaction statements that were sent,
 * and Scalar on PostgreSQL reads through a second connection what was really committed. Several
 * tests name a table that does not exist, so that a statement reaching the server fails visibly.
 */
#include "framework/database/prmDB.h"

#include "framework/database/tests/prmDBTesting.h"

#include "framework/objects/prmmd5.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using prmdbtest::TPGDatabase;
using prmdbtest::TRecordingTransaction;
using prmdbtest::TSQLiteDatabase;

namespace {

// Has to match the statement text sent at the start of a transaction to the letter, because it is
// compared with the recorded list.
const std::string Begin = "begin isolation level read committed;";

// An error of its own class, to see that the very error propagates.
RTL_DECLARE_EXCEPTION(EInnerError, Exception);

// Binds the id as a named parameter and runs in the transaction as it stands. It neither starts
// nor commits one, which is why the tests call it from within a TRExecute scope.
void Insert(TkvcSQLTransaction& Transaction, Integer ID) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(R"(insert into "Items" ("ID") values (?ID))");
    kvFields::WriteAsInteger(command->Param("ID"), ID);
    command->Execute();
}

// Items (ID, Uid, Num, Code, Name) with three rows.
void CreateItems(const TPGDatabase& Db) {
    // Row 2 is the awkward one: its uid holds a quote and its code is empty. The rows are written
    // through the connection and not through the test's transaction, so other connections see them
    // as well.
    Db.Execute(R"(create table "Items" ("ID" bigint, "Uid" text, "Num" integer, "Code" text, "Name" text))");
    Db.Execute(R"(insert into "Items" values (1, 'u-1', 10, 'C1', 'One'), (2, 'it''s', 20, '', 'Two'),)"
               R"( (3, 'u-3', 30, 'C3', 'Three'))");
}

} // namespace

// --- transaction scopes ---------------------------------------------------------------------------

TEST(prmDBTRExecute, NestedScopesReachTheServerOnceAndCommitAtTheOutermostEnd) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    std::unique_ptr<TRecordingTransaction> transaction = db.Transaction();
    std::string seenAfterInner;
    // Both scopes use the same transaction object. The outer one sends the begin, the inner one
    // just adds a level, and the commit goes out when the outer one ends.
    prmDB::TRExecute(*transaction, [&] {
        Insert(*transaction, 1);
        prmDB::TRExecute(*transaction, [&] { Insert(*transaction, 2); });
        // The inner level's commit sent nothing: others see no row yet.
        seenAfterInner = db.Scalar(R"(select count(*) from "Items")");
        Insert(*transaction, 3);
    });
    // Rows 1 and 2 were already inserted when this was read. The second connection counting 0
    // proves that they were not committed yet.
    EXPECT_EQ(seenAfterInner, "0");
    // The exact list matters: a second begin or commit from the inner scope would add an entry.
    // The three inserts do not appear in it, since they run as commands.
    EXPECT_EQ(transaction->Sent, (std::vector<std::string>{Begin, "COMMIT"}));
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "3");
}

TEST(prmDBTRExecute, AnInnerErrorRollsBackTheOutermostLevelAndPropagatesUnchanged) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    std::unique_ptr<TRecordingTransaction> transaction = db.Transaction();
    bool outerWentOn = false;
    // MessageOf is given the test's own error class, so an error wrapped into another class on its
    // way through the two scopes would not pass as the same one.
    const std::string message = kvtest::MessageOf<EInnerError>([&] {
        prmDB::TRExecute(*transaction, [&] {
            Insert(*transaction, 1);
            prmDB::TRExecute(*transaction, [&] {
                Insert(*transaction, 2);
                throw EInnerError("inner failed");
            });
            // Reached only if the inner scope swallowed the error. The outer procedure would then
            // go on and commit half the work.
            outerWentOn = true;
        });
    });
    EXPECT_EQ(message, "inner failed");
    EXPECT_FALSE(outerWentOn);
    // One ROLLBACK for two levels: the inner scope leaves it to the outermost one, and row 1,
    // inserted outside the inner scope, is undone too.
    EXPECT_EQ(transaction->Sent, (std::vector<std::string>{Begin, "ROLLBACK"}));
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "0");
}

TEST(prmDBTRExecute, AFailingStartPropagatesWithoutRollbackOrProcedure) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TRecordingTransaction> transaction = db.Transaction();
    // The connection is closed after the transaction object was made, so it is the start of the
    // transaction that fails and not its creation.
    db.Connection->Disconnect();
    bool ran = false;
    EXPECT_ANY_THROW(prmDB::TRExecute(*transaction, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    // The recorder notes a statement before sending it, so a begin that failed may be in the list.
    // Therefore just the absence of a ROLLBACK is checked and not an empty list.
    for (const std::string& sent : transaction->Sent)
        EXPECT_NE(sent, "ROLLBACK");
    EXPECT_FALSE(transaction->Active());
}

TEST(prmDBTRExecute, TheCommandFormHandsAFreshCommandAndTheFailProcSeesTheErrorOnce) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    std::unique_ptr<TRecordingTransaction> transaction = db.Transaction();
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            // The command handed in is already tied to the transaction of the scope, so what it
            // runs is committed or rolled back with it.
            EXPECT_EQ(Command.Transaction(), transaction.get());
            Command.SetSQLText(R"(insert into "Items" values (7))");
            Command.Execute();
        },
        true);
    EXPECT_EQ(db.Scalar(R"(select "ID" from "Items")"), "7");

    // A list and not a single string, so that a second call of the failure procedure would be
    // noticed.
    std::vector<std::string> failures;
    EXPECT_ANY_THROW(prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(R"(insert into "Missing" values (8))");
            Command.Execute();
        },
        [&](const std::exception& E) {
            // Called after the rollback.
            EXPECT_FALSE(transaction->Active());
            failures.push_back(E.what());
        }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Missing"), std::string::npos) << failures[0];
    // The last entry is checked because the list still holds the statements of the successful call
    // above.
    EXPECT_EQ(transaction->Sent.back(), "ROLLBACK");
}

// The two connection forms differ in who controls the transaction. The command form starts and
// commits around the procedure, so the insert is all there is to write. The transaction form hands
// over an idle transaction, and the procedure has to open a scope on it, or nothing is committed.
TEST(prmDBTRExecute, TheConnectionFormsWorkOnATransactionOfTheirOwn) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    prmDB::TRExecute(*db.Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(R"(insert into "Items" values (1))");
        Command.Execute();
    });
    // The transaction form starts and commits nothing itself.
    prmDB::TRExecute(*db.Connection, [&](TkvcSQLTransaction& Transaction) {
        EXPECT_FALSE(Transaction.Active());
        prmDB::TRExecute(
            Transaction,
            [&](TkvcSQLTransaction& Level) {
                // Addresses are compared: the scope passes on the same transaction object and not
                // a new one.
                EXPECT_EQ(&Level, &Transaction);
                Insert(Level, 2);
            },
            false);
    });
    // Counts one row from each form, read from another connection, so both were committed.
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "2");
}

// Needs no server: the lock belongs to a connection of either kind, and a SQLite file is enough to
// have one.
TEST(prmDBTRExecute, EnterAndLeaveShareAConnectionBetweenThreads) {
    TSQLiteDatabase db;
    const TkvcSQLConnection& connection = *db.Connection;
    // Re-entrant for the owning thread.
    prmDB::Enter(connection);
    // Entering twice takes two Leave calls to free the lock. With one missing, the threads below
    // would wait forever.
    prmDB::Enter(connection);
    prmDB::Leave(connection);
    prmDB::Leave(connection);

    // A plain counter changed only under the lock ends exact.
    constexpr int Rounds = 20000;
    // Deliberately not atomic. Two threads adding 20000 each reach exactly 40000 if the lock keeps
    // them apart; otherwise additions get lost.
    long counter = 0;
    const auto work = [&] {
        for (int i = 0; i < Rounds; ++i) {
            prmDB::Enter(connection);
            ++counter;
            prmDB::Leave(connection);
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 2L * Rounds);
}

// Scalar of the SQLite database reads over the same connection as the transaction, so it cannot
// tell committed rows from pending ones. The counts are therefore taken after the outermost scope
// has ended.
TEST(prmDBTRExecute, NestedScopesOnASQLiteFileCommitOrRollBackAsOne) {
    TSQLiteDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer))");
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    prmDB::TRExecute(*transaction, [&] {
        Insert(*transaction, 1);
        prmDB::TRExecute(*transaction, [&] { Insert(*transaction, 2); });
    });
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "2");
    EXPECT_THROW(prmDB::TRExecute(*transaction,
                                  [&] {
                                      Insert(*transaction, 3);
                                      prmDB::TRExecute(*transaction, [&] { throw EInnerError("no"); });
                                  }),
                 EInnerError);
    // Still 2 and not 3: row 3 was inserted by the outer procedure before the inner one threw, and
    // it was undone with the rest.
    EXPECT_EQ(db.Scalar(R"(select count(*) from "Items")"), "2");
}

// --- lookups ------------------------------------------------------------------------------------------

TEST(prmDBLookups, KeysThatAreNotGivenRunNothing) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // "Missing" does not exist: a statement that ran would raise.
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Missing", "ID", Int64(0)).Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Missing", "Uid", std::string_view()).Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Missing", "ID", "Num", Int64(5), Int64(0)).Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Missing", "Uid", "Num", std::string_view(), Int64(1)).Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Missing", "Guid", "Name", std::string_view(), "x").Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, TSQLText()).Count(), 0);
    EXPECT_EQ(prmDB::LookupRow(*tr, "Missing", "Uid", std::string_view()), nullptr);
    // Deleting returns the key of the deleted row in the key's own type, so "nothing deleted" is 0
    // for a number and an empty string for a text.
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Missing", "ID", Int64(0)), 0);
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Missing", "Uid", std::string_view()), "");
    EXPECT_EQ(prmDB::UpdateDataNumber(*tr, "Missing", "ID", "Data", "Num", Int64(0), 1, 2), "");
    EXPECT_EQ(prmDB::ExecuteProcedure(*tr, TSQLText()).Count(), 0);
    // LookupRow with the id 0 does run.
    EXPECT_ANY_THROW(prmDB::LookupRow(*tr, "Missing", "ID", Int64(0)));
}

TEST(prmDBLookups, MissingRowsGiveNoObjectAnEmptySetOrAnEmptyArray) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    CreateItems(db);
    // Gives a procedure that exists and runs but yields no row, which differs from the empty call
    // text in the test above.
    db.Execute("create function none_found() returns table (a integer) as 'select 1 where false' language sql");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // The form of "not found" depends on the return type: null for a JSON object, a set with Count
    // 0 for params, an empty array for rows. Callers of LookupRow have to check for null, those of
    // LookupRowEx have to look at the count.
    EXPECT_EQ(prmDB::LookupRow(*tr, "Items", "ID", Int64(99)), nullptr);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Items", "ID", Int64(99)).Count(), 0);
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Items", "Uid", "nobody").Count(), 0);
    EXPECT_TRUE(prmDB::LookupRows(*tr, "Items", {"ID"}, "ID", Int64(99)).empty());
    // One gather serves four lookups in a row, so these calls must leave its fields and filter
    // usable for the next.
    TSQLGather gather(TSQLName("Items"));
    gather.RegisterField(TSQLName("ID"));
    gather.FilterNumber("ID", Int64(99));
    EXPECT_EQ(prmDB::LookupRow(*tr, gather), nullptr);
    EXPECT_EQ(prmDB::LookupTableInfo(*tr, gather).Count(), 0);
    EXPECT_TRUE(prmDB::LookupRows(*tr, gather).empty());
    std::unique_ptr<TJSONArray> data = prmDB::LookupData(*tr, gather);
    // Unlike LookupRow, LookupData gives an object even without rows, and its text is "[]".
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(pmpClasses::JsonText(data.get()), "[]");
    EXPECT_EQ(prmDB::ExecuteProcedure(*tr, "none_found()").Count(), 0);
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "ID", Int64(99)), 0);
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "Uid", "nobody"), "");
    EXPECT_EQ(prmDB::LookupTableCodeName(*tr, "Items", "ID", "Code", "Name", 99), "");
}

TEST(prmDBLookups, FoundRowsComeBackAsJsonParamsAndArrays) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    CreateItems(db);
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();

    // The field list decides what the JSON holds, and in which order. The call with two keys below
    // passes no list and can still read "Code".
    std::unique_ptr<TJSONObject> row = prmDB::LookupRow(*tr, "Items", "ID", Int64(1), {"ID", "Name"});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(pmpClasses::JsonText(row.get()), R"({"ID":1,"Name":"One"})");
    row = prmDB::LookupRow(*tr, "Items", "ID", "Num", Int64(3), 30);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TJSONValueHelper::GetAsString(row.get(), "Code"), "C3");

    // A uid holding a quote is bound, so it is found like any other.
    TManagedParams found = prmDB::LookupRowEx(*tr, "Items", "Uid", "it's", {"Name"});
    EXPECT_EQ(found.GetData("Name").AsString(), "Two");
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Items", "Uid", "Num", "u-3", Int64(30)).GetData("Name").AsString(), "Three");
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Items", "Uid", "Name", "u-1", "One").GetData("ID").AsString(), "1");
    EXPECT_EQ(prmDB::LookupRowEx(*tr, "Items", "ID", "Num", Int64(2), Int64(20)).GetData("Uid").AsString(), "it's");

    // The last argument is an order here, and the minus sign turns it round: ids 3, 2, 1. With one
    // more argument, as in the call after it, the same place names the key column instead.
    TManagedParamsArray rows = prmDB::LookupRows(*tr, "Items", {"ID", "Name"}, "-ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].GetData("Name").AsString(), "Three");
    EXPECT_EQ(rows[2].GetData("Name").AsString(), "One");
    rows = prmDB::LookupRows(*tr, "Items", {"Name"}, "Uid", "it's");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].GetData("Name").AsString(), "Two");

    std::vector<std::string> seen;
    TSQLGather gather(TSQLName("Items"));
    gather.RegisterField(TSQLName("Name"));
    gather.RegisterOrder(TSQLName("ID"));
    // The callback form hands over one row at a time. The row arrives as const, hence the cast
    // before GetData is called on it.
    prmDB::LookupRows(*tr, gather, [&](const TManagedParams& Row) {
        seen.push_back(const_cast<TManagedParams&>(Row).GetData("Name").AsString());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two", "Three"}));
    std::unique_ptr<TJSONArray> data = prmDB::LookupData(*tr, "Items", {"ID"}, "ID");
    EXPECT_EQ(pmpClasses::JsonText(data.get()), R"([{"ID":1},{"ID":2},{"ID":3}])");

    // Code and name are joined by a dash with blanks around it. Row 2 has an empty code, and there
    // the dash is dropped with it, leaving "Two".
    EXPECT_EQ(prmDB::LookupTableCodeName(*tr, "Items", "ID", "Code", "Name", 1), "C1 \u2013 One");
    EXPECT_EQ(prmDB::LookupTableCodeName(*tr, "Items", "ID", "Code", "Name", 2), "Two");
    EXPECT_EQ(prmDB::CountTable(*tr, "Items"), 3);
    // The condition is plain SQL and keeps its own quoting. Of the numbers 10, 20 and 30, two lie
    // above 15.
    EXPECT_EQ(prmDB::CountTable(*tr, "Items", R"("Num" > 15)"), 2);
}

TEST(prmDBLookups, WritesByKeyInsertUpdateAndDelete) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    CreateItems(db);
    // A bigint column is needed because 5000000000, written below, does not fit into 32 bits.
    db.Execute(R"(alter table "Items" add "Data" bigint)");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();

    // Values are matched to fields by position, and an empty TValue is stored as null. The last
    // list names the columns to give back, in that order; without it the result is empty, as the
    // second insert shows.
    prmDB::TTypedValues returned = prmDB::InsertTableData(
        *tr, "Items", {"ID", "Uid", "Num", "Name"},
        {TValue::From(Int64(4)), TValue::From(std::string("u'4")), TValue::From(Integer(40)), TValue()},
        {"ID", "Name"});
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(returned[0].AsInteger(), 4);
    EXPECT_TRUE(returned[1].IsEmpty()); // a null name
    EXPECT_TRUE(prmDB::InsertTableData(*tr, "Items", {"ID"}, {TValue::From(Int64(5))}).empty());

    prmDB::UpdateTableData(*tr, "Items", "ID", 4, {"Name", "Code"},
                           {TValue::From(std::string("Four")), TValue::From(std::string("C4"))});
    // Read from another connection, so the insert and the update were committed by the helpers
    // themselves without a scope around them.
    EXPECT_EQ(db.Scalar(R"(select "Name" || "Code" from "Items" where "ID" = 4)"), "FourC4");

    // The result is the key of the updated row as text, and empty if no row matched, as for id 99.
    // The call finds its row by number here and by uid in the next line.
    EXPECT_EQ(prmDB::UpdateDataNumber(*tr, "Items", "ID", "Data", "Num", Int64(4), Int64(5000000000), 41), "4");
    EXPECT_EQ(prmDB::UpdateDataNumber(*tr, "Items", "Uid", "Data", "Num", std::string_view("u'4"), 7, 42), "u'4");
    EXPECT_EQ(prmDB::UpdateDataNumber(*tr, "Items", "ID", "Data", "Num", Int64(99), 1, 1), "");
    // Both updates hit row 4, and the later one wins: 5000000000/41 was replaced by 7/42.
    EXPECT_EQ(db.Scalar(R"(select "Data" || '/' || "Num" from "Items" where "ID" = 4)"), "7/42");

    // The second column is a further condition: "Num" is 42 by now, so asking for 41 deletes
    // nothing and returns 0. With 42 the row goes and its id 4 comes back.
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "ID", "Num", Int64(4), 41), 0);
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "ID", "Num", Int64(4), 42), 4);
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "Uid", "it's"), "it's");
    EXPECT_EQ(prmDB::DeleteTableRows(*tr, "Items", "ID", Int64(3)), 3);
    // Of the rows 1 to 5, three were deleted: 4, 2 and 3.
    EXPECT_EQ(db.Scalar(R"(select string_agg("ID"::text, ',' order by "ID") from "Items")"), "1,5");
}

TEST(prmDBLookups, ProceduresSettingsAndSelectFields) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // The numbers are formatted into the text, which becomes generate_series(3, 5) as n. That
    // gives the rows 3, 4 and 5, and the result holds the first of them.
    TManagedParams result = prmDB::ExecuteProcedure(*tr, "generate_series(%d, %d) as n", {3, 5});
    EXPECT_EQ(result.GetData("n").AsString(), "3");
    EXPECT_EQ(prmDB::ServerEncoding(*tr), "UTF8");
    // The value depends on the client's setup, so the test asks merely that there is one.
    EXPECT_FALSE(prmDB::ClientEncoding(*tr).empty());
    // Anything but a setting name is refused before it reaches the server.
    EXPECT_THROW(prmDB::ShowConfig(*tr, "server_encoding; drop table x"), ESQLTextError);

    // An empty list selects all columns. Names are quoted because the TPGDatabase constructor has
    // set the PostgreSQL dialect, a setting shared by the process.
    EXPECT_EQ(prmDB::SelectFields({}).str(), "*");
    EXPECT_EQ(prmDB::SelectFields({std::string("id"), std::string("name")}).str(), R"("id","name")");
}

TEST(prmDBLookups, ForInsertAndForUpsertGiveReadyCommandsOrNothing) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Items" ("ID" integer primary key, "Name" text))");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> insert = prmDB::ForInsert(*tr, "Items", {"ID", "Name"});
    ASSERT_NE(insert, nullptr);
    // Values go in by position, in the order of the field list given to ForInsert.
    prmDB::LoadParams(*insert, {TValue::From(Integer(1)), TValue::From(std::string("a"))});
    insert->Execute();
    // The key list names "ID", and row 1 is already there, so this write changes the name from "a"
    // to "b" instead of failing on the primary key. The final list makes the command return
    // "Name", which is why Execute is asked for a row.
    std::unique_ptr<TkvcSQLCommand> upsert =
        prmDB::ForUpsert(*tr, "Items", {"ID", "Name"}, {"ID"}, false, {}, {"Name"});
    ASSERT_NE(upsert, nullptr);
    prmDB::LoadParams(*upsert, {TValue::From(Integer(1)), TValue::From(std::string("b"))});
    ASSERT_TRUE(upsert->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(upsert->Field("Name")), "b");
    // A name that cannot be a parameter: no command.
    EXPECT_EQ(prmDB::ForInsert(*tr, "Items", {std::string("bad name")}), nullptr);
}

// --- command helpers ----------------------------------------------------------------------------------

TEST(prmDBCommands, ExportCSVWritesAHeaderAndRowsAndQuotesCellsThatNeedIt) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    struct TCase {
        const char* SQL;
        const char* CSV;
    };
    // A semicolon follows each cell, the last one too, while the line break stands between rows
    // and not after the last. A null becomes an empty cell. Cells with a semicolon, a line break
    // or a quote are put in quotes, with inner quotes doubled. Without rows there is no header
    // either.
    const TCase cases[] = {
        {"select 1 as a, 'x' as b", "a;b;\r\n1;x;"},
        {"select 1 as a, 'x' as b where false", ""},
        {"select 'p;q' as a, null as b union all select 'l1' || chr(13) || chr(10) || 'l2', 'say \"hi\"'",
         "a;b;\r\n\"p;q\";;\r\n\"l1\r\nl2\";\"say \"\"hi\"\"\";"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        std::unique_ptr<TkvcSQLCommand> command = tr->CreateCommand(c.SQL);
        // The export reads from the current row on, so the command has to be executed first.
        command->Execute();
        EXPECT_EQ(prmDB::ExportCSV(*command), c.CSV);
        EXPECT_TRUE(prmDB::Eof(*command));
        // The first export has moved the command to its end. A second one finds no row and gives
        // nothing, until the command is executed again.
        EXPECT_EQ(prmDB::ExportCSV(*command), "");
    }
}

TEST(prmDBCommands, RowMD5HashesTheExtensionAndEachValueWithLineFeeds) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    // PostgreSQL accepts a select without columns and returns one row with no fields. What is
    // hashed is then the empty extension and its line feed, a single byte.
    std::unique_ptr<TkvcSQLCommand> none = tr->CreateCommand("select");
    ASSERT_TRUE(none->Execute(true));
    EXPECT_EQ(prmDB::RowMD5(*none), prmmd5::MD5Str(std::string_view("\n").data(), 1));
    // The digest is also fixed as text, so a mistake in MD5Str, which would affect both sides of
    // the line above, is caught here.
    EXPECT_EQ(prmDB::RowMD5(*none), "68b329da9893e34099c7d8ad5cb9c940");

    std::unique_ptr<TkvcSQLCommand> row = tr->CreateCommand("select 1 as a, 'x\u00e9' as b, null as c");
    ASSERT_TRUE(row->Execute(true));
    // The extension comes first, then the values, each ended by a line feed: "e", "1", "xé" and
    // nothing for the null. That makes 9 bytes, since the accented letter takes two in UTF-8.
    // Column names and types do not enter the hash.
    const std::string bytes = "e\n1\nx\u00e9\n\n";
    EXPECT_EQ(prmDB::RowMD5(*row, "e"), prmmd5::MD5Str(bytes.data(), static_cast<Cardinal>(bytes.size())));
}

TEST(prmDBCommands, AddForSelectAsJsonArrayAndAsManagedParams) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    CreateItems(db);
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = tr->CreateCommand();
    prmDB::Add(*command, R"(select "ID" from "Items")");
    prmDB::Add(*command, R"(where "ID" >= %d order by "ID")", {2});
    // Two calls of Add make two lines of SQL. The second has its %d replaced by 2 before it is
    // appended.
    EXPECT_EQ(command->SQL().Count(), 2);
    command->Execute();
    EXPECT_EQ(pmpClasses::JsonText(prmDB::AsJsonArray(*command).get()), R"([{"ID":2},{"ID":3}])");

    // The same command is used again: ForSelect replaces the old text with a select of "Name" by
    // "ID", whose parameter LoadParams then fills by position.
    prmDB::ForSelect(*command, "Items", {"Name"}, {"ID"});
    prmDB::LoadParams(*command, {TValue::From(Int64(3))});
    command->Execute();
    TManagedParamsArray rows = prmDB::AsManagedParams(*command);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].GetData("Name").AsString(), "Three");
    // Collecting the rows reads the command to its end, so a caller who wants them again has to
    // execute it once more.
    EXPECT_TRUE(prmDB::Eof(*command));
}
