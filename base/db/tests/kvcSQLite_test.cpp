/*
 * Tests the SQLite engine layer from connection to command against real files in temporary
 * folders. The cases follow the layers: settings and files of a connection, the life of a
 * transaction including the ways it can fail, binding and reading of values, and preparing,
 * running and ending a command. Expected results are mostly read back with SQL through the
 * fixture's connection, so they show what SQLite holds and not what the objects remember. Error
 * texts are compared literally, so a change of wording in the layer shows up here.
 */
#include "base/db/kvcSQLite.h"

#include "base/db/kvcDB.h"
#include "base/db/tests/kvcSQLiteTesting.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using kvctest::TSQLiteFile;

namespace {

// Runs SQL with the named parameter "v" set to Value.
void ExecuteWith(TSQLiteFile& File, const std::string& SQL, const Variant& Value) {
    // The parameter is written ?v in the SQL and addressed as v, without the question mark.
    std::unique_ptr<TkvcSQLCommand> command = File.Transaction->CreateCommand(SQL);
    command->Param("v")->SetValue(Value);
    command->Execute();
}

// Asks SQLite itself, so a setting that was stored in the object but never sent to the database is
// noticed.
std::string Pragma(TSQLiteFile& File, const std::string& Name) {
    return File.Text("pragma " + Name);
}

} // namespace

// --- connection ------------------------------------------------------------------

TEST(kvcSQLite, ConnectsWithThePragmasOfTheSettings) {
    struct TCase {
        const char* Title;
        std::function<void(TkvcSQLiteConnection&)> Set;
        const char* Locking;
        const char* Journal;
        const char* Synchronous;
        const char* TempStore;
    };
    const TCase cases[] = {
        {"defaults", [](TkvcSQLiteConnection&) {}, "normal", "delete", "2", "0"},
        {"truncate", [](TkvcSQLiteConnection& c) { c.SetJournalMode(jrmTruncate); }, "normal", "truncate", "2", "0"},
        {"persist", [](TkvcSQLiteConnection& c) { c.SetJournalMode(jrmPersist); }, "normal", "persist", "2", "0"},
        {"memory", [](TkvcSQLiteConnection& c) { c.SetJournalMode(jrmMemory); }, "normal", "memory", "2", "0"},
        {"wal", [](TkvcSQLiteConnection& c) { c.SetJournalMode(jrmWal); }, "normal", "wal", "2", "0"},
        {"journal off", [](TkvcSQLiteConnection& c) { c.SetJournalMode(jrmOff); }, "normal", "off", "2", "0"},
        {"synchronous off", [](TkvcSQLiteConnection& c) { c.SetSynchronous(syncOFF); }, "normal", "delete", "0", "0"},
        {"synchronous normal", [](TkvcSQLiteConnection& c) { c.SetSynchronous(syncNormal); }, "normal", "delete", "1",
         "0"},
        // The temp store is only sent with exclusive locking.
        {"temp store alone", [](TkvcSQLiteConnection& c) { c.SetTempStore(tmpMemory); }, "normal", "delete", "2", "0"},
        {"exclusive",
         [](TkvcSQLiteConnection& c) {
             // Sets both together, since the exclusive mode is what lets the temp store through:
             // the answer changes from 0 to 2, where the case before it kept 0.
             c.SetExclusive(true);
             c.SetTempStore(tmpMemory);
         },
         "exclusive", "delete", "2", "2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TSQLiteFile file;
        // The fixture is already connected, and these settings are refused on an open connection,
        // so they are made between disconnecting and connecting again.
        file.Connection->Disconnect();
        c.Set(*file.Connection);
        file.Connection->Connect();
        // The encoding and the foreign keys do not depend on the settings and must hold in each
        // case.
        EXPECT_EQ(Pragma(file, "encoding"), "UTF-8");
        EXPECT_EQ(Pragma(file, "foreign_keys"), "1");
        EXPECT_EQ(Pragma(file, "locking_mode"), c.Locking);
        EXPECT_EQ(Pragma(file, "journal_mode"), c.Journal);
        EXPECT_EQ(Pragma(file, "synchronous"), c.Synchronous);
        EXPECT_EQ(Pragma(file, "temp_store"), c.TempStore);
    }
}

TEST(kvcSQLite, SettingsThatShapeThePragmasAreRefusedWhileConnected) {
    TSQLiteFile file;
    TkvcSQLiteConnection& connection = *file.Connection;
    // The open connection is what causes the refusal: no transaction has been started here,
    // although the message speaks of one.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection.SetJournalMode(jrmWal); }),
              "You can not set JournalMode when Transaction active");
    // The setter must check before it stores, so that a refused value leaves the old one in place.
    EXPECT_EQ(connection.JournalMode(), jrmDefault);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection.SetExclusive(true); }),
              "You can not set Exclusive when Transaction active");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection.SetReadCommited(true); }),
              "You can not set ReadCommited when Transaction active");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection.SetTempStore(tmpFile); }),
              "You can not set TempStore when Transaction active");
    EXPECT_FALSE(connection.Exclusive());
    EXPECT_FALSE(connection.ReadCommited());
    EXPECT_EQ(connection.TempStore(), tmpDefault);
    // The same value is no change.
    EXPECT_NO_THROW(connection.SetJournalMode(jrmDefault));

    connection.Disconnect();
    connection.SetJournalMode(jrmWal);
    connection.Connect();
    EXPECT_EQ(Pragma(file, "journal_mode"), "wal");
    // SQLite creates the log beside the database on writing, so the table is made first to have a
    // file to look for.
    file.Execute("create table t (a integer)");
    EXPECT_TRUE(std::filesystem::exists(file.Path + "-wal"));
}

TEST(kvcSQLite, ANewFileIsMarkedCreatedAndAMissingOneRefusedWithoutAutoCreate) {
    TSQLiteFile file;
    // The fixture's file did not exist before it connected, which is what sets this state. Open
    // then connects a new object to the same path, where the file is now found.
    EXPECT_TRUE(file.Connection->States().Contains(cstCreated));
    file.Open();
    EXPECT_FALSE(file.Connection->States().Contains(cstCreated));

    auto connection = rtl::New<TkvcSQLiteConnection>();
    connection->SetResource(file.Dir.File("missing.sqlite"));
    connection->SetAutoCreate(false);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Connect(); }),
              "Database not exist: \"" + file.Dir.File("missing.sqlite") + "\"");
    EXPECT_FALSE(connection->Connected());
    // Refused before SQLite opens the path, since opening would have created the file.
    EXPECT_FALSE(std::filesystem::exists(file.Dir.File("missing.sqlite")));
}

TEST(kvcSQLite, AFileThatCannotBeOpenedLeavesTheConnectionClosed) {
    kvtest::TempDir dir;
    // SQLite can create a missing file but not the folders above it, so this open fails at once.
    const std::string noFolder = dir.File("no/such/folder.sqlite");
    const std::string notADatabase = dir.File("text.sqlite");
    // Longer than the 100 bytes of a database header but without its signature. SQLite does not
    // read a file when opening it, so this error comes only from the first statement that needs
    // the content.
    std::ofstream(notADatabase) << std::string(200, 'x');
    struct TCase {
        std::string Path;
        std::string Message;
    };
    // Only the failure to open names the path. The other text is the message of a statement that
    // ran into the wrong content.
    const TCase cases[] = {
        {noFolder, "sqlite: unable to open database file - " + noFolder},
        {notADatabase, "sqlite: file is not a database"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        auto connection = rtl::New<TkvcSQLiteConnection>();
        connection->SetResource(c.Path);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Connect(); }), c.Message);
        EXPECT_FALSE(connection->Connected());
        // A failure after the file was opened has to close it again and clear the handle;
        // otherwise the object would look half connected.
        EXPECT_EQ(connection->DBHandle(), nullptr);
        EXPECT_FALSE(connection->States().Contains(cstCreated));
    }
}

TEST(kvcSQLite, ErrorsCarrySQLitesOwnMessage) {
    TSQLiteFile file;
    file.Execute("create table t (a integer primary key, b text not null)");
    // The row takes the key 1 that a case below tries to use again.
    file.Execute("insert into t values (1, 'x')");
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    };
    // The missing table is noticed while preparing and the broken constraints only while running,
    // yet both must report in the same form. The failing statements leave the table as it was, so
    // the cases can share one file.
    const TCase cases[] = {
        {[&] { file.Transaction->CreateCommand("select * from nothere")->Execute(); },
         "sqlite: no such table: nothere"},
        {[&] { file.Transaction->CreateCommand("insert into t values (1, 'y')")->Execute(); },
         "sqlite: UNIQUE constraint failed: t.a"},
        {[&] { file.Transaction->CreateCommand("insert into t (a) values (2)")->Execute(); },
         "sqlite: NOT NULL constraint failed: t.b"},
        {[&] { file.Execute("selec 1"); }, "sqlite: near \"selec\": syntax error"},
        {[&] { file.Transaction->Execute("drop table nothere"); }, "sqlite: no such table: nothere"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(kvtest::MessageOf<Exception>(c.Action), c.Message);
    }
    // The class is the layer's.
    EXPECT_THROW(file.Execute("selec 1"), EkvcException);
}

TEST(kvcSQLite, DisconnectingWithAnOpenStatementFailsAndStaysConnected) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select * from t");
    // Preparing is enough to hold a statement open in SQLite; the command has not been executed.
    command->Prepare();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { file.Connection->Disconnect(); }),
              "sqlite: unable to close due to unfinalized statements or unfinished backups");
    // The refused close must not drop the handle, because the command still needs it and the
    // caller has to be able to try again.
    EXPECT_TRUE(file.Connection->Connected());
    // Closing the command finalizes its statement, after which the same call succeeds.
    command->Close();
    file.Connection->Disconnect();
    EXPECT_FALSE(file.Connection->Connected());
}

TEST(kvcSQLite, ACommandMayOutliveItsConnection) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    file.Execute("insert into t values (1)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select * from t");
    command->Execute();
    // The command stands on a row and is not finished, so its statement is still in use when the
    // connection goes.
    ASSERT_FALSE(command->Done());
    // The file is closed once the statement goes.
    file.Connection.reset();
    EXPECT_NO_THROW(command->Close());
    command.reset();
    EXPECT_TRUE(std::filesystem::remove(file.Path));
}

TEST(kvcSQLite, NextIDIsRefusedPlainly) {
    TSQLiteFile file;
    // SQLite has no sequences to ask, so the call raises an error that names the one wanted
    // instead of returning a made-up number.
    const std::string message = kvtest::MessageOf<Exception>([&] { file.Connection->NextID("GEN_ITEMS", 1); });
    EXPECT_EQ(message, "NextID is not supported in SQLite: it has no sequences (asked for GEN_ITEMS)");
}

TEST(kvcSQLite, DatabaseFilesExistAndAreDroppedWithTheirLogs) {
    TSQLiteFile file;
    TkvcSQLiteConnection& connection = *file.Connection;
    const std::string other = file.Dir.File("other.sqlite");
    // Without an argument the connection's own file is meant. A path that is a folder does not
    // count as a database.
    EXPECT_TRUE(connection.IsDatabaseExists());
    EXPECT_FALSE(connection.IsDatabaseExists(other));
    EXPECT_FALSE(connection.IsDatabaseExists(file.Dir.Path().string()));
    EXPECT_EQ(connection.GetExtension(), ".sqlite");
    // Dropping a file that is not there is no error, whichever value the flag has.
    EXPECT_NO_THROW(connection.DropDatabase(other, true));
    EXPECT_NO_THROW(connection.DropDatabase(other, false));

    // A file written in WAL mode by a connection that is gone leaves its log
    // behind; dropping takes it too, so a new file of the name starts clean.
    {
        // This connection stays open until the block ends. Closing the last connection to a file
        // makes SQLite fold the log into the database and delete it, which would leave no log for
        // the drop to remove.
        auto writer = rtl::New<TkvcSQLiteConnection>();
        writer->SetResource(other);
        writer->SetJournalMode(jrmWal);
        writer->Connect();
        writer->Execute("create table t (a integer)");
        writer->Execute("insert into t values (1)");
        EXPECT_TRUE(std::filesystem::exists(other + "-wal"));
        // A connection refuses to drop the file it has open itself. The drop that follows comes
        // from the fixture's connection, which has another file open.
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { writer->DropDatabase(false); }),
                  "sqlite: can not drop the open database \"" + other + "\"");
        connection.DropDatabase(other, true);
        EXPECT_FALSE(std::filesystem::exists(other));
        EXPECT_FALSE(std::filesystem::exists(other + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(other + "-shm"));
    }
    TSQLiteFile again("other.sqlite");
    EXPECT_EQ(again.Text("select count(*) from sqlite_master"), "0");
}

TEST(kvcSQLite, RegisteredAsTheEngineSQLite) {
    // Engine names are found without regard to case; the engine itself keeps the spelling SQLite.
    const TkvcEngine* engine = kvcDB::Engines().Find("sqlite");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Name(), "SQLite");
    EXPECT_EQ(engine->Title(), "SQLite Database");
    std::unique_ptr<TkvcConnection> connection = kvcDB::Engines().CreateConnection("SQLite");
    ASSERT_NE(dynamic_cast<TkvcSQLiteConnection*>(connection.get()), nullptr);
    // Looking the engine up by a connection gives the same registered object as looking it up by
    // name.
    EXPECT_EQ(kvcDB::Engines().Find(*connection), engine);
    EXPECT_EQ(connection->EngineName(), "SQLite");
    EXPECT_EQ(connection->Capabilities(), TkvcCapabilities({ccDB, ccPath, ccCreate, ccDrop, ccSQL, ccTransaction}));
}

TEST(kvcSQLite, GivesTheLibraryVersionAndVacuums) {
    TSQLiteFile file;
    // A position of 0 means the version starts with "3."; the rest is left open so that an update
    // of the library does not break the test.
    EXPECT_EQ(file.Connection->GetVersion().rfind("3.", 0), 0u);
    EXPECT_EQ(file.Connection->GetVersion(), file.Text("select sqlite_version()"));
    // SQLite refuses to vacuum inside a transaction, so this relies on none being started.
    EXPECT_NO_THROW(file.Connection->Vacuum());
}

TEST(kvcSQLite, ALockedDatabaseFailsAtOnce) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    file.Transaction->Start();
    // The uncommitted insert holds SQLite's write lock until the rollback at the end of the test.
    file.Transaction->Execute("insert into t values (1)");
    // A second process-wide connection in the default (delete) journal mode.
    auto other = rtl::New<TkvcSQLiteConnection>();
    other->SetResource(file.Path);
    other->Connect();
    // The second writer gets the error directly instead of waiting for the lock to come free.
    const std::string message = kvtest::MessageOf<Exception>([&] { other->Execute("insert into t values (2)"); });
    // Only the beginning and the word "locked" are checked, which leaves the wording between and
    // after them open.
    EXPECT_EQ(message.rfind("sqlite: database", 0), 0u) << message;
    EXPECT_NE(message.find("locked"), std::string::npos) << message;
    file.Transaction->Rollback();
}

// --- transactions ----------------------------------------------------------------

TEST(kvcSQLite, TransactionsCommitAndRollBack) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    TkvcSQLTransaction& transaction = *file.Transaction;
    // The row functions used here are reached through the SQLite class, while the other calls go
    // through the base type.
    auto* sqlite = dynamic_cast<TkvcSQLiteTransaction*>(&transaction);
    ASSERT_NE(sqlite, nullptr);
    // Asking a transaction that was not started raises an error instead of returning a number left
    // from earlier work.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { sqlite->GetLastRowID(); }), "Transaction is not active/opened");

    transaction.Start();
    transaction.Execute("insert into t values (1)");
    transaction.Execute("insert into t values (2)");
    // The table has no key of its own, so SQLite numbers the rows 1 and 2.
    EXPECT_EQ(sqlite->GetLastRowID(), 2);
    transaction.Execute("update t set a = a + 10");
    // Counts the rows of the last statement alone: the update touched 2, and the two inserts
    // before it are not added.
    EXPECT_EQ(sqlite->GetRowsChanged(), 2);
    transaction.Rollback();
    EXPECT_EQ(file.Text("select count(*) from t"), "0");

    transaction.Start();
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand("insert into t values (?v)");
    command->Param("v")->SetValue(5);
    command->Execute();
    // The rollback emptied the table, so the numbering starts at 1 again.
    EXPECT_EQ(command->GetLastRowID(), 1);
    EXPECT_EQ(command->GetRowsChanged(), 1);
    // Makes the 5 permanent and goes on in a new transaction, so the rollback below takes back
    // only the 6.
    transaction.CommitRetaining();
    EXPECT_TRUE(transaction.Active());
    transaction.Execute("insert into t values (6)");
    transaction.Rollback();
    EXPECT_EQ(file.Text("select group_concat(a) from t"), "5");
}

TEST(kvcSQLite, AnInsertBeforeAFailedStatementIsRolledBackWhenTheTransactionGoes) {
    struct TCase {
        const char* Name;
        std::function<void(TkvcSQLTransaction&)> Fail;
    };
    // Each action fails at another point: running a text directly, preparing a command, and
    // executing one with a bound value. All three must mark the transaction as failed. The value 1
    // breaks the key because the test has inserted it before.
    const TCase cases[] = {
        {"a statement that breaks a constraint",
         [](TkvcSQLTransaction& Transaction) { Transaction.Execute("insert into t values (1)"); }},
        {"a command that does not prepare",
         [](TkvcSQLTransaction& Transaction) { Transaction.CreateCommand("select * from missing")->Prepare(); }},
        {"a command whose execution fails",
         [](TkvcSQLTransaction& Transaction) {
             std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand("insert into t values (?v)");
             command->Param("v")->SetValue(1);
             command->Execute();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLiteFile file;
        file.Execute("create table t (a integer primary key not null)");
        {
            // Lives only in this block, and neither commit nor rollback is called. What happens to
            // the insert is decided by the destructor.
            std::unique_ptr<TkvcSQLTransaction> transaction = file.Connection->CreateTransaction();
            transaction->Start();
            transaction->Execute("insert into t values (1)");
            EXPECT_THROW(c.Fail(*transaction), EkvcException);
            // This mark is what makes the destructor roll back; without a failure it commits, as
            // the next test shows.
            EXPECT_TRUE(transaction->Failed());
        }
        EXPECT_EQ(file.Text("select count(*) from t"), "0");
        // SQLite returns nonzero here when no transaction is open on the connection.
        EXPECT_NE(kvcSQLiteHeader::sqlite3_get_autocommit(file.Connection->DBHandle()), 0) << "nothing left open";
    }
}

TEST(kvcSQLite, ATransactionGoingAwayWhileAnExceptionUnwindsRollsBack) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    try {
        // Declared inside the try block, so it is destroyed while the exception unwinds and before
        // the handler runs.
        std::unique_ptr<TkvcSQLTransaction> transaction = file.Connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("insert into t values (1)");
        // This error does not come from the database, and no statement has failed. The transaction
        // has to notice the unwinding itself to know that it must not commit.
        throw std::runtime_error("the caller gave up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(file.Text("select count(*) from t"), "0");
    {
        std::unique_ptr<TkvcSQLTransaction> transaction = file.Connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("insert into t values (2)");
    }
    EXPECT_EQ(file.Text("select group_concat(a) from t"), "2") << "a normal end commits";
}

TEST(kvcSQLite, ADeferredConstraintFailingAtCommitLeavesNothingOpen) {
    TSQLiteFile file;
    file.Execute("pragma foreign_keys = on");
    file.Execute("create table parent (id integer primary key)");
    // A deferred constraint is checked at commit, so inserting a child without a parent succeeds
    // and only the commit raises the error.
    file.Execute("create table child (parent integer references parent (id) deferrable initially deferred)");
    // The first round ends the transaction for good, the second asks to go on in a new one after
    // the commit.
    for (const bool retaining : {false, true}) {
        SCOPED_TRACE(retaining ? "retaining" : "final");
        std::unique_ptr<TkvcSQLTransaction> transaction = file.Connection->CreateTransaction();
        transaction->Start();
        transaction->Execute("insert into child values (7)");
        const std::string error = kvtest::MessageOf<Exception>([&] { transaction->Commit(retaining); });
        EXPECT_EQ(error, "sqlite: FOREIGN KEY constraint failed");
        // Read on the same connection, so the row must really be rolled back and not merely left
        // uncommitted.
        EXPECT_EQ(file.Text("select count(*) from child"), "0");
        EXPECT_EQ(transaction->Active(), retaining);
        if (retaining) {
            // Going on inside a new transaction that can only be rolled back.
            EXPECT_TRUE(transaction->Failed());
            // Zero means a transaction is open: the retaining form has begun a new one even though
            // its commit failed.
            EXPECT_EQ(kvcSQLiteHeader::sqlite3_get_autocommit(file.Connection->DBHandle()), 0);
            // Ending the object rolls that transaction back, so that the check below finds nothing
            // open in either round.
            transaction.reset();
        }
        EXPECT_NE(kvcSQLiteHeader::sqlite3_get_autocommit(file.Connection->DBHandle()), 0);
        std::unique_ptr<TkvcSQLTransaction> next = file.Connection->CreateTransaction();
        next->Start();
        // If the failed transaction were still open, this start could not begin one of its own and
        // the work below would belong to the old one.
        EXPECT_EQ(kvcSQLiteHeader::sqlite3_get_autocommit(file.Connection->DBHandle()), 0) << "a BEGIN of its own";
        // The parent comes first here and the commit succeeds, which shows that the connection can
        // be used normally after the failure.
        next->Execute("insert into parent values (7)");
        next->Execute("insert into child values (7)");
        next->Commit();
        EXPECT_EQ(file.Text("select count(*) from child"), "1");
        // Both tables are emptied for the next round. The child goes first, since deleting a
        // parent that is still referred to would break the foreign key.
        file.Execute("delete from child");
        file.Execute("delete from parent");
    }
}

// --- binding and reading values ----------------------------------------------------

TEST(kvcSQLite, ParametersAreBoundByTheirKind) {
    TSQLiteFile file;
    // A column without a declared type converts nothing, so typeof shows the kind in which the
    // value was bound.
    file.Execute("create table t (v)");
    // The zero byte in the middle and the 0xFF, which is not valid UTF-8, show that the bytes are
    // bound by length and not handled as text.
    const TBytes bytes = {0x41, 0x00, 0x42, 0xFF};
    struct TCase {
        const char* Title;
        Variant Value;
        const char* StoredAs;
        const char* Stored;
    };
    // Empty text and empty bytes are stored as null, like a value that is not set. A raw currency
    // of 123456 is stored as the real 12.3456. The date-time 45000.25 becomes a Julian day number
    // by adding 2415018.5, which gives 2460018.75.
    const TCase cases[] = {
        {"null", Variant::Null(), "null", ""},
        {"unassigned", Variant(), "null", ""},
        {"integer", Variant(int32_t(-7)), "integer", "-7"},
        {"int64", Variant(int64_t(5000000000)), "integer", "5000000000"},
        {"true", Variant(true), "integer", "1"},
        {"false", Variant(false), "integer", "0"},
        {"float", Variant(2.5), "real", "2.5"},
        {"currency", Variant(Currency::FromRaw(123456)), "real", "12.3456"},
        {"date-time", Variant(TDateTime(45000.25)), "real", "2460018.75"},
        {"text", Variant("ḥalāl مرحبا"), "text", "ḥalāl مرحبا"},
        {"empty text", Variant(""), "null", ""},
        {"bytes", Variant(bytes), "blob", "410042FF"},
        {"empty bytes", Variant(TBytes()), "null", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        file.Execute("delete from t");
        ExecuteWith(file, "insert into t values (?v)", c.Value);
        EXPECT_EQ(file.Text("select typeof(v) from t"), c.StoredAs);
        // Bytes are compared as hexadecimal digits, because a cast to text would not show the zero
        // byte and the 0xFF reliably.
        if (std::string(c.StoredAs) == "blob")
            EXPECT_EQ(file.Text("select hex(v) from t"), c.Stored);
        else
            EXPECT_EQ(file.Text("select cast(v as text) from t"), c.Stored);
    }
}

TEST(kvcSQLite, DateTimesAreJulianDayNumbersWithCorrectDateTime) {
    // The setting changes only the number in the file; reading must give the same date-time in
    // both rounds.
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct ? "CorrectDateTime" : "plain day numbers");
        TSQLiteFile file;
        file.Connection->SetCorrectDateTime(correct);
        file.Execute("create table t (d datetime)");
        ExecuteWith(file, "insert into t values (?v)", TDateTime(45000.25));
        // Adding 0 makes the column an expression without a declared type, so the stored number
        // comes back as it is. Selecting d itself converts it to a date.
        EXPECT_DOUBLE_EQ(file.Value("select d + 0 from t").AsDouble(), correct ? 2460018.75 : 45000.25);
        const Variant read = file.Value("select d from t");
        EXPECT_EQ(read.VarType(), varDate);
        EXPECT_DOUBLE_EQ(read.AsDouble(), 45000.25);
    }
    // SQLite's own date functions read what the engine stores.
    TSQLiteFile file;
    file.Execute("create table t (d datetime)");
    ExecuteWith(file, "insert into t values (?v)", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    EXPECT_EQ(file.Text("select datetime(d) from t"), "2024-03-05 10:20:30");
    // Read back to the millisecond, though a Julian number holds less.
    const TDateTime written = rtl::EncodeDateTime(2031, 12, 31, 23, 59, 59, 999);
    file.Execute("delete from t");
    ExecuteWith(file, "insert into t values (?v)", written);
    EXPECT_EQ(file.Value("select d from t").AsDateTime(), written);
}

TEST(kvcSQLite, ColumnsAreTypedFromTheFirstValueAndTheDeclaredType) {
    TSQLiteFile file;
    // The type name Blob is written in mixed case to show that case does not matter, and the last
    // column has no type at all.
    file.Execute("create table t (i integer, d date, dt datetime, ts timestamp, f float, s text, "
                 "b Blob, raw blob, n)");
    // The timestamp is given as text and the first blob column gets text, so the declared type has
    // to win over the kind that is stored.
    file.Execute("insert into t values (5000000000, 2460018, 2460018.75, '2024-03-05 10:20:30', 1.5, 'x', "
                 "'text in a blob', x'00ff', null)");
    struct TCase {
        const char* Column;
        TkvDataType DataType;
        Variant Value;
    };
    const TBytes textBytes = {'t', 'e', 'x', 't', ' ', 'i', 'n', ' ', 'a', ' ', 'b', 'l', 'o', 'b'};
    // The integer does not fit 32 bits and must come back as a 64-bit value. The column n has
    // neither a declared type nor a value, so its type remains unknown.
    const TCase cases[] = {
        {"i", dtInteger, Variant(int64_t(5000000000))},
        // A whole Julian number is noon; the day is its whole part.
        {"d", dtDate, Variant(TDateTime(44999))},
        {"dt", dtDateTime, Variant(TDateTime(45000.25))},
        {"ts", dtDateTime, Variant(rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0))},
        {"f", dtFloat, Variant(1.5)},
        {"s", dtString, Variant("x")},
        {"b", dtBlob, Variant(textBytes)},
        {"raw", dtBlob, Variant(TBytes{0x00, 0xFF})},
        {"n", dtUnknown, Variant::Null()},
    };
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select * from t");
    command->Execute();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        const TkvcField* field = command->Field(c.Column);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(command->Columns().Find(c.Column)->DataType(), c.DataType);
        EXPECT_EQ(field->DataType(), c.DataType);
        // Checks the kind apart from the value, since a comparison that converts could accept the
        // right number in the wrong type.
        EXPECT_EQ(field->GetValue().VarType(), c.Value.VarType());
        EXPECT_TRUE(rtl::VarSameValue(field->GetValue(), c.Value)) << field->GetValue().AsString();
    }
    // The declared type text is kept beside the data type derived from it.
    EXPECT_EQ(command->Columns().Find("dt")->MetaType(), "datetime");
}

TEST(kvcSQLite, ADateColumnStaysOneWhateverItsFirstValue) {
    TSQLiteFile file;
    file.Execute("create table t (id integer, d datetime)");
    // The first row is null, so its value says nothing about the column; the type must come from
    // the declaration.
    file.Execute("insert into t values (1, null)");
    file.Execute("insert into t values (2, '2024-03-05 10:20:30')");
    ExecuteWith(file, "insert into t values (3, ?v)", TDateTime(45000.25));
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select d from t order by id");
    std::vector<Variant> values;
    for (TkvcFields* row : *command)
        values.push_back(row->Items(0)->GetValue());
    ASSERT_EQ(values.size(), 3u);
    // Asked after the last row, so neither the null nor the change from text to number has altered
    // the column's type.
    EXPECT_EQ(command->Columns().Items(0)->DataType(), dtDateTime);
    EXPECT_TRUE(values[0].IsNull());
    EXPECT_EQ(values[1].VarType(), varDate);
    EXPECT_EQ(values[2].VarType(), varDate);
    EXPECT_DOUBLE_EQ(values[2].AsDouble(), 45000.25);
}

TEST(kvcSQLite, StorageValuesCopyARowAsItWasStored) {
    TSQLiteFile file;
    file.Execute("create table t (id integer, d date, ts datetime, b blob, s text)");
    file.Execute("create table c (id integer, d date, ts datetime, b blob, s text)");
    // The first row stores dates as text, text in a blob column and an empty string. The second
    // stores dates as numbers, real bytes and a null.
    file.Execute("insert into t values (1, '2024-01-02', '2024-02-29 13:45:30', 'text in a blob', '')");
    file.Execute("insert into t values (2, 2460311.5, 45000.25, x'00ff', null)");
    std::unique_ptr<TkvcSQLCommand> source = file.Transaction->CreateCommand("select * from t order by id");
    // On the reading side this stops the conversion of dates, which would lose whether a date was
    // stored as text or as a number.
    static_cast<TkvcSQLiteCommand&>(*source).SetStorageValues(true);
    std::unique_ptr<TkvcSQLCommand> insert =
        file.Transaction->CreateCommand("insert into c values (?a, ?b, ?c, ?d, ?e)");
    // On the writing side it keeps the empty text, which is otherwise bound as null.
    static_cast<TkvcSQLiteCommand&>(*insert).SetStorageValues(true);
    for (TkvcFields* row : *source) {
        EXPECT_NE(row->Items(1)->GetValue().VarType(), varDate) << "read as stored, not as a date";
        // The parameters are named after the column's position: 0 gives a and 4 gives e.
        for (Int64 i = 0; i < row->Count(); ++i)
            insert->Param(std::string(1, static_cast<char>('a' + i)))->SetValue(row->Items(i)->GetValue());
        insert->Execute();
    }
    // The quote function writes each value as an SQL literal, so text, number, blob and null look
    // different. The rows are joined with semicolons in the order of their ids.
    const auto rows = [&](const std::string& Table) {
        return file.Text("select group_concat(quote(id) || quote(d) || quote(ts) || quote(b) || quote(s) || "
                         "typeof(s), ';') from (select * from " +
                         Table + " order by id)");
    };
    EXPECT_EQ(rows("c"), rows("t"));
    // Pins the copied text itself; comparing the two tables alone would also pass if both were
    // empty.
    EXPECT_EQ(rows("c"), "1'2024-01-02''2024-02-29 13:45:30''text in a blob'''text;22460311.545000.25X'00FF'NULLnull");
}

TEST(kvcSQLite, RowsRoundTripThroughTheCommandModel) {
    TSQLiteFile file;
    file.Execute("create table t (id integer primary key, name text, amount decimal(12, 4), big integer)");
    std::unique_ptr<TkvcSQLCommand> insert =
        file.Transaction->CreateCommand("insert into t (name, amount, big) values (?name, ?amount, ?big)");
    // One prepared insert runs three times with new values. The amounts are 1.5, 3 and 4.5, and
    // the big numbers lie beyond 32 bits.
    for (int i = 1; i <= 3; ++i) {
        kvFields::WriteAsString(insert->Param("name"), "name " + std::to_string(i));
        kvFields::WriteAsCurrency(insert->Param("amount"), Currency::FromRaw(i * 15000));
        kvFields::WriteAsInt64(insert->Param("big"), int64_t(3000000000) + i);
        insert->Execute();
    }
    std::unique_ptr<TkvcSQLCommand> select =
        file.Transaction->CreateCommand("select * from t where id >= ?first order by id");
    kvFields::WriteAsInteger(select->Param("first"), 2);
    // A field taken once stays valid while the rows go by.
    std::vector<std::string> names;
    std::vector<Int64> bigs;
    const TkvcField* name = nullptr;
    while (select->Fetch()) {
        // Field names are found without regard to case. The pointer is taken on the first row only
        // and must show the second row's name after the next fetch.
        if (name == nullptr) name = select->Field("NAME");
        names.push_back(kvFields::ReadAsString(name));
        bigs.push_back(kvFields::ReadAsInt64(select->Field("big")));
        // The filter starts at id 2, so the row at index 0 has 2 times 15000 and the one at index
        // 1 has 3 times 15000.
        EXPECT_EQ(kvFields::ReadAsCurrency(select->Field("amount")),
                  Currency::FromRaw(select->Index() == 0 ? 30000 : 45000));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"name 2", "name 3"}));
    EXPECT_EQ(bigs, (std::vector<Int64>{3000000002, 3000000003}));
    EXPECT_TRUE(select->Done());
    // The fetch that finds no more rows also ends the command, so no open statement is left to
    // block a disconnect.
    EXPECT_FALSE(select->Active());
}

// --- command life ------------------------------------------------------------------

TEST(kvcSQLite, AFailedCommandPreparesAgainOnItsNextExecute) {
    TSQLiteFile file;
    file.Execute("create table t (a integer primary key)");
    file.Execute("insert into t values (1)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("insert into t values (?v)");
    command->Param("v")->SetValue(1);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Execute(); }), "sqlite: UNIQUE constraint failed: t.a");
    // The failure has closed the statement. The command keeps its text and parameters, so the next
    // execute can prepare it afresh with another value.
    EXPECT_FALSE(command->Active());
    command->Param("v")->SetValue(2);
    command->Execute();
    EXPECT_EQ(file.Text("select group_concat(a) from t"), "1,2");
}

TEST(kvcSQLite, AnExecuteWithoutLoadingReportsTheFailure) {
    TSQLiteFile file;
    file.Execute("create table t (a integer primary key)");
    file.Execute("insert into t values (1)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("insert into t values (1)");
    // The flag turns off loading the first row but not the run itself, so the constraint still
    // fails inside this call.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Execute(false); }), "sqlite: UNIQUE constraint failed: t.a");
}

TEST(kvcSQLite, AFinishedStatementIsNotRunAgainByNext) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("insert into t values (1)");
    command->Execute(false);
    EXPECT_TRUE(command->Done());
    // In SQLite, stepping a finished statement again starts it over. Next must therefore see that
    // it is done and return without stepping, or each call would insert another row.
    EXPECT_FALSE(command->Next());
    EXPECT_FALSE(command->Next());
    EXPECT_EQ(file.Text("select count(*) from t"), "1");
    // Executing again runs it again.
    command->Execute();
    EXPECT_EQ(file.Text("select count(*) from t"), "2");
}

TEST(kvcSQLite, APreparedStatementSurvivesSchemaChanges) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    file.Execute("insert into t values (1)");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select a from t");
    command->Prepare();
    // The change of schema makes SQLite's compiled form outdated, so the statement has to be
    // compiled again before it can run. The caller must not notice this.
    file.Execute("create table u (b integer)");
    command->Execute();
    ASSERT_FALSE(command->Done());
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("a")), 1);
}

TEST(kvcSQLite, OnlyTheFirstStatementOfACommandRuns) {
    TSQLiteFile file;
    file.Execute("create table t (a integer)");
    // The text after the first statement is ignored without an error; several statements need
    // ExecuteScript.
    file.Transaction->CreateCommand("insert into t values (1); insert into t values (2)")->Execute();
    EXPECT_EQ(file.Text("select count(*) from t"), "1");
    // A text without a statement runs nothing.
    std::unique_ptr<TkvcSQLCommand> empty = file.Transaction->CreateCommand("/* nothing */");
    // A comment alone compiles to no statement in SQLite, so the command has to treat this as
    // finished at once.
    empty->Execute();
    EXPECT_TRUE(empty->Done());
}

TEST(kvcSQLite, ScriptsRunStatementByStatement) {
    TSQLiteFile file;
    TStringList lines;
    // A line with only "^" ends a statement, and the second statement spans two lines to show that
    // they are joined.
    lines.SetText("create table t (a integer)\n^\ninsert into t\nvalues (1)\n^\ninsert into u values (2)\n^\n");
    // Statements are counted from 1, so the insert into the missing table is number 3. Its
    // position is added to SQLite's own message.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { file.Transaction->ExecuteScript(lines, false, "^"); }),
              "sqlite: no such table: u\r on script number 3");
    // The statements before the failing one have run, and the error does not take them back.
    EXPECT_EQ(file.Text("select count(*) from t"), "1");
}
