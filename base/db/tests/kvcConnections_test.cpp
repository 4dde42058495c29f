/*
 * Runs commands, transactions, connections and the column, field and param holders against an
 * in-memory test engine. The engine keeps its tables and a journal of the calls that reached it in
 * a store found by resource name, so tests compare what the caller sees with what the engine was
 * told. Most tests build a connection, create a transaction from it and then a command from that
 * transaction. The failure tests make the engine refuse stops or lose its connection, and check
 * that the start count, the rows and the work left for a rollback still agree afterwards.
 */
#include "base/db/kvcConnections.h"
#include "base/db/kvcRollbackActions.h"

#include "base/db/tests/kvcTestEngine.h"

#include "testing/kvRaisedMessage.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A connected test database with the table t (id integer, name string) of
// Rows rows: (1, "a"), (2, "b") ...
struct TDatabase {
    // Row i gets the i-th letter as its name, so Rows above 26 would leave the alphabet. The setup
    // transaction is not started explicitly, and the journal is cleared after its statements, so a
    // test finds only its own calls there: after one Start the whole journal is just "start".
    explicit TDatabase(int Rows = 3, const std::string& Resource = "model")
        : Connection(kvctest::NewTestConnection(Resource)) {
        auto transaction = Connection->CreateTransaction();
        transaction->Execute("create table t (id integer, name string)");
        for (int i = 1; i <= Rows; ++i)
            transaction->Execute("insert into t values (" + std::to_string(i) + ", '" + std::string(1, 'a' + i - 1) +
                                 "')");
        Store().Journal.clear();
    }
    kvctest::TTestStore& Store() { return *Connection->Store(); }
    size_t Count(const std::string& Prefix) { return Store().JournalOf(Prefix).size(); }

    std::unique_ptr<TkvcTestConnection> Connection;
};

// A snapshot of the state a command reports. Both FlagsOf and the step table below fill it by
// position, so six neighbouring bools depend on this order; swapping two members would still
// compile and compare the wrong flags.
struct TFlags {
    bool Parsed, Prepared, Executed, Done, Ready, Fetched;
    Int64 Index;
};

TFlags FlagsOf(const TkvcCommand& Command) {
    return {Command.Parsed(), Command.Prepared(), Command.Executed(), Command.Done(),
            Command.Ready(),  Command.Fetched(),  Command.Index()};
}

// Compares flag by flag with a label, so that a failing step says which flag is off instead of
// only that the snapshots differ.
void ExpectFlags(const TkvcCommand& Command, const TFlags& Expected) {
    const TFlags actual = FlagsOf(Command);
    EXPECT_EQ(actual.Parsed, Expected.Parsed) << "Parsed";
    EXPECT_EQ(actual.Prepared, Expected.Prepared) << "Prepared";
    EXPECT_EQ(actual.Executed, Expected.Executed) << "Executed";
    EXPECT_EQ(actual.Done, Expected.Done) << "Done";
    EXPECT_EQ(actual.Ready, Expected.Ready) << "Ready";
    EXPECT_EQ(actual.Fetched, Expected.Fetched) << "Fetched";
    EXPECT_EQ(actual.Index, Expected.Index) << "Index";
}

} // namespace

// --- commands ------------------------------------------------------------------------

TEST(kvcConnections, CommandFlagsFollowEveryStepOfTheLifecycle) {
    TDatabase db(1);
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t");
    struct TStep {
        const char* Name;
        std::function<void()> Action;
        TFlags Expected;
    };
    const TStep steps[] = {
        {"Create", [] {}, {false, false, false, true, true, false, 0}},
        {"Prepare", [&] { command->Prepare(); }, {true, true, false, true, true, false, 0}},
        {"Execute(false)", [&] { command->Execute(false); }, {true, true, true, false, true, false, 0}},
        {"Next with a row", [&] { EXPECT_TRUE(command->Next()); }, {true, true, true, false, false, true, 1}},
        {"Next past the end", [&] { EXPECT_FALSE(command->Next()); }, {true, true, true, true, false, true, 1}},
        {"Close", [&] { command->Close(); }, {true, false, false, true, true, true, 0}},
        {"Execute(true)", [&] { EXPECT_TRUE(command->Execute(true)); }, {true, true, true, false, false, false, 0}},
        {"request changed", [&] { command->SQL().Add(" "); }, {false, false, false, true, true, false, 0}},
        {"Clear", [&] { command->Clear(); }, {false, false, false, true, true, false, 0}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Action();
        ExpectFlags(*command, step.Expected);
    }
}

TEST(kvcConnections, FetchLoopRunsOncePerRowAndClosesTheCommand) {
    // An empty result and a filled one must leave the command in the same closed state.
    for (int rows : {0, 3}) {
        SCOPED_TRACE(rows);
        TDatabase db(rows);
        auto transaction = db.Connection->CreateTransaction();
        auto command = transaction->CreateCommand("select * from t");
        std::vector<Int64> indexes;
        std::vector<std::string> names;
        // The loop needs no Prepare or Execute of its own: the first Fetch opens the command. The
        // Fetch that finds no further row closes it, which is why the checks below find it neither
        // executed nor prepared. Index counts from 0 here, and the field name is matched whatever
        // its case.
        while (command->Fetch()) {
            indexes.push_back(command->Index());
            names.push_back(kvFields::ReadAsString(command->Field("NAME")));
        }
        EXPECT_EQ(indexes.size(), static_cast<size_t>(rows));
        if (rows == 3) {
            EXPECT_EQ(indexes, (std::vector<Int64>{0, 1, 2}));
            EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
        }
        EXPECT_FALSE(command->Active());
        EXPECT_FALSE(command->Executed());
        EXPECT_FALSE(command->Prepared());
    }
}

TEST(kvcConnections, ExecuteThenNextReadsWhatFetchReads) {
    TDatabase db(3);
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t");
    std::vector<Integer> ids;
    // Execute has already loaded the first row, so the body reads before Next moves on. With a
    // Next ahead of the first read, row 1 would be lost.
    for (command->Execute(); !command->Done(); command->Next())
        ids.push_back(kvFields::ReadAsInteger(command->Field("id")));
    EXPECT_EQ(ids, (std::vector<Integer>{1, 2, 3}));
    EXPECT_TRUE(command->Done());
    // The Next that ran past the end did not count, so Index still names the last of rows 0, 1 and
    // 2.
    EXPECT_EQ(command->Index(), 2);

    // Fetch after Execute hands out the row Execute loaded before moving on.
    command->Close();
    command->Execute();
    ASSERT_TRUE(command->Fetch());
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("id")), 1);
    ASSERT_TRUE(command->Fetch());
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("id")), 2);
}

TEST(kvcConnections, RangeForWalksTheRows) {
    TDatabase db(3);
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select name from t");
    std::string names;
    // Walking the command opens it, and reaching the end closes it, as a Fetch loop does.
    for (TkvcFields* row : *command)
        names += kvFields::ReadAsString(row->Field("name"));
    EXPECT_EQ(names, "abc");
    EXPECT_FALSE(command->Active());
}

TEST(kvcConnections, PrepareOnlyOnce) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t");
    command->Prepare();
    // The second Prepare raises but leaves the first preparation usable: Execute runs on it, and
    // the journal holds a single "prepare" at the end.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Prepare(); }), "Command is already prepared!");
    command->Execute();
    EXPECT_EQ(db.Count("prepare"), 1u);
}

TEST(kvcConnections, ParamValuesSurvivePreparationOnlyThroughParam) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t where id = ?id");
    command->Parse();
    // A value written through Params() before Prepare is lost, and the param is null afterwards.
    // One written through the Param of the command is still there when Fetch runs the statement,
    // so the query finds row 2 with the name "b".
    kvFields::WriteAsInteger(command->Params().Param("id"), 2);
    command->Prepare();
    EXPECT_TRUE(command->Params().Param("id")->GetIsNull());

    command->Close();
    kvFields::WriteAsInteger(command->Param("id"), 2);
    ASSERT_TRUE(command->Fetch());
    EXPECT_EQ(kvFields::ReadAsString(command->Field("name")), "b");
}

TEST(kvcConnections, ChangedRequestClosesAndParsesAgain) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t where id = ?id");
    kvFields::WriteAsInteger(command->Param("id"), 1);
    command->Execute();
    ASSERT_TRUE(command->Active());

    // New text closes the running command and drops the parsed params. The next access to Param
    // works on the new request, so name exists, and id, which belonged to the old text alone, is
    // no longer found.
    command->SetSQLText("select * from t where name = ?name");
    EXPECT_FALSE(command->Active());
    EXPECT_FALSE(command->Parsed());
    kvFields::WriteAsString(command->Param("name"), "c");
    ASSERT_TRUE(command->Fetch());
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("id")), 3);
    EXPECT_EQ(command->Params().Param("id"), nullptr);
}

TEST(kvcConnections, ChangedRequestOfAPreparedCommandIsNotRunWithTheOldStatement) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("delete from t");
    command->Prepare();
    // Changing the text has to discard the prepared delete. Were it kept, Execute would run the
    // old statement and empty the table; a row waiting after Execute and three rows in the store
    // show that the select ran instead.
    command->SetSQLText("select * from t");
    EXPECT_FALSE(command->Prepared());
    command->Execute();
    EXPECT_FALSE(command->Done());
    EXPECT_EQ(db.Store().Tables["t"].Rows.size(), 3u);
}

TEST(kvcConnections, ValuesNeedARow) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t where id = 99");
    // Two kinds of absence are told apart: without a current row Values raises, whereas with a row
    // an unknown name just gives an empty value.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Values("id"); }), "Current record not found");
    command->SetSQLText("select * from t");
    command->Execute();
    EXPECT_EQ(command->Values("ID").AsInteger(), 1);
    EXPECT_TRUE(command->Values("missing").IsEmpty());
}

TEST(kvcConnections, CommandChecks) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->CheckActive(); }), "Command is not active/opened");
    command->Execute();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->CheckInactive(); }), "Command is active/opened");
}

TEST(kvcConnections, CommandOutlivingItsTransactionIsUnlinked) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select * from t");
    EXPECT_EQ(transaction->Links().Count(), 1);
    // The command outlives its transaction. Its link must be cleared at this point, so that later
    // use ends in a readable error and not in access to a destroyed object.
    transaction.reset();
    EXPECT_EQ(command->Link(), nullptr);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Prepare(); }), "Transaction not assigned");
}

TEST(kvcConnections, AsCSVWritesTheRowsFromTheCurrentOne) {
    TDatabase db(3);
    auto transaction = db.Connection->CreateTransaction();
    transaction->Execute("insert into t values (4, 'x;\"y')");
    auto command = transaction->CreateCommand("select * from t");
    command->Execute();
    // Moves to row 2, so the text begins there and row 1 is missing from it.
    command->Next();
    // The value x;"y holds both the separator and a quote, so the cell is enclosed and its quote
    // doubled. There is no line break after the last row. Writing reads the command to its end,
    // hence Done.
    EXPECT_EQ(command->AsCSV({asNames}, ';'), "id;name\n2;b\n3;c\n4;\"x;\"\"y\"");
    EXPECT_TRUE(command->Done());
}

TEST(kvcConnections, AsJsonWritesValidJson) {
    TDatabase db(0);
    auto transaction = db.Connection->CreateTransaction();
    transaction->Execute("create table j (n integer, f float, b boolean, s string, c currency)");
    // The param b gets no value, and the column comes out as null below.
    transaction->Execute("insert into j values (1, 2.5, ?b, 'q\"', 3)");
    auto insert = transaction->CreateCommand("insert into j values (null, null, null, null, null)");
    insert->Execute();
    auto command = transaction->CreateCommand("select * from j");
    command->Execute();
    // asIndex adds the row number, from 0, as quoted text. A null string is written as "", unlike
    // the other types, which give null.
    EXPECT_EQ(command->AsJson({asObject, asIndex}),
              "{\"rows\": [\n"
              "{ \"index\":\"0\",\"n\":1,\"f\":2.5,\"b\":null,\"s\":\"q\\\"\",\"c\":3},\n"
              "{ \"index\":\"1\",\"n\":null,\"f\":null,\"b\":null,\"s\":\"\",\"c\":null}\n"
              "]}");

    transaction->Execute("delete from j");
    transaction->Execute("insert into j (b) values (?b)");
    command->Close();
    command->Execute();
    // Changes the loaded row and not the table; AsJson prints what the row holds now, so b becomes
    // true although the insert left it null.
    kvFields::WriteAsBoolean(command->Fields()->Field("b"), true);
    // Without asObject the rows form a bare array, and the name passed for the key is not used.
    EXPECT_EQ(command->AsJson({}, "data"), "[\n{\"n\":null,\"f\":null,\"b\":true,\"s\":\"\",\"c\":null}\n]");
}

TEST(kvcConnections, AsJsonNamesTheRowsKey) {
    TDatabase db(1);
    auto transaction = db.Connection->CreateTransaction();
    auto command = transaction->CreateCommand("select id from t");
    command->Execute();
    // The key is escaped like any JSON string: the quote in da"ta gets a backslash, otherwise the
    // text would not parse.
    EXPECT_EQ(command->AsJson({asObject}, "da\"ta"), "{\"da\\\"ta\": [\n{\"id\":1}\n]}");
}

// --- transactions -------------------------------------------------------------------

TEST(kvcConnections, EmulatedNestingReachesTheEngineOnce) {
    TDatabase db;
    auto outer = db.Connection->CreateTransaction();
    auto inner = db.Connection->CreateTransaction();
    EXPECT_EQ(outer->Behaviors(), TkvcTransactionBehaviors({sbhEmulate}));
    outer->Start();
    inner->Start();
    EXPECT_EQ(db.Connection->StartCount(), 2);
    inner->Commit();
    EXPECT_EQ(db.Store().Journal, (std::vector<std::string>{"start"}));
    outer->Commit();
    EXPECT_EQ(db.Store().Journal, (std::vector<std::string>{"start", "commit"}));
    EXPECT_FALSE(outer->Active());
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { outer->Commit(); }), "Transaction not started yet!");
}

TEST(kvcConnections, EmulatedNestingEndsWithARollbackWhenAnyPartAskedForOne) {
    // Stops ends both transactions in one particular order. In either order the engine must get a
    // single stop, it must be a rollback, and the deleted rows must be back.
    struct TCase {
        const char* Name;
        std::function<void(TkvcTransaction& Outer, TkvcTransaction& Inner)> Stops;
    };
    const TCase cases[] = {
        {"inner rollback, outer commit",
         [](TkvcTransaction& outer, TkvcTransaction& inner) {
             inner.Rollback();
             outer.Commit();
         }},
        {"outer rollback first, inner commit last",
         [](TkvcTransaction& outer, TkvcTransaction& inner) {
             outer.Rollback();
             inner.Commit();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDatabase db;
        auto outer = db.Connection->CreateTransaction();
        auto inner = db.Connection->CreateTransaction();
        outer->Start();
        inner->Start();
        inner->Execute("delete from t");
        c.Stops(*outer, *inner);
        EXPECT_EQ(db.Store().JournalOf("commit").size() + db.Store().JournalOf("rollback").size(), 1u);
        EXPECT_EQ(db.Store().Journal.back(), "rollback");
        EXPECT_EQ(db.Store().Tables["t"].Rows.size(), 3u);
    }
}

TEST(kvcConnections, RollbackOnOneObjectWinsOverItsLaterCommit) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    transaction->Start();
    transaction->Start();
    transaction->Rollback();
    // The first of the two stops only lowers the count, but the wish to roll back is remembered.
    // The Commit that brings the count to 0 has to follow it.
    EXPECT_EQ(transaction->CurrentAction(), sdaRollback);
    transaction->Commit();
    EXPECT_EQ(db.Store().Journal.back(), "rollback");

    // The next engine transaction starts afresh.
    transaction->Start();
    transaction->Commit();
    EXPECT_EQ(db.Store().Journal.back(), "commit");
}

TEST(kvcConnections, RetainingStopsReachTheEngineAtOnce) {
    TDatabase db;
    auto outer = db.Connection->CreateTransaction();
    auto inner = db.Connection->CreateTransaction();
    outer->Start();
    inner->Start();
    // A retaining stop is not held back by the nesting: it goes to the engine at depth 2 and
    // leaves the count at 2, with the transaction still active.
    inner->CommitRetaining();
    EXPECT_EQ(db.Store().Journal.back(), "commit retaining");
    EXPECT_EQ(db.Connection->StartCount(), 2);
    EXPECT_TRUE(inner->Active());
}

TEST(kvcConnections, BehavioursFollowTheCapabilities) {
    // Each case runs the same start, start, commit, commit on two objects. With sbhMultiple each
    // object has its own engine transaction, so four lines arrive; with emulation the two share
    // one and two lines arrive; with no behaviours the engine hears nothing. A strict connection
    // still emulates.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TkvcTestConnection>()> Make;
        TkvcTransactionBehaviors Behaviors;
        std::vector<std::string> Journal; // after start, start, commit, commit on two objects
    };
    const TCase cases[] = {
        {"multiple",
         [] { return kvctest::NewTestConnection<TkvcTestMultiConnection>("multi"); },
         TkvcTransactionBehaviors({sbhMultiple}),
         {"start", "start", "commit", "commit"}},
        {"none",
         [] { return kvctest::NewTestConnection<TkvcTestPlainConnection>("plain"); },
         TkvcTransactionBehaviors(),
         {}},
        {"strict",
         [] { return kvctest::NewTestConnection<TkvcTestStrictConnection>("strict"); },
         TkvcTransactionBehaviors({sbhStrict, sbhEmulate}),
         {"start", "commit"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto connection = c.Make();
        // Connecting writes a line of its own, which must not be mixed with the starts and stops
        // compared below.
        connection->Store()->Journal.clear();
        auto first = connection->CreateTransaction();
        auto second = connection->CreateTransaction();
        EXPECT_EQ(first->Behaviors(), c.Behaviors);
        first->Start();
        second->Start();
        second->Commit();
        first->Commit();
        EXPECT_EQ(connection->Store()->Journal, c.Journal);
    }
}

TEST(kvcConnections, StrictConnectionsCheckEveryStartAndStop) {
    auto connection = kvctest::NewTestConnection<TkvcTestStrictConnection>("strict");
    auto transaction = connection->CreateTransaction();
    // The wording shows which check answered: a connection that is not strict reports an early
    // stop as "Transaction not started yet!".
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Commit(); }), "Oops you have not started it yet!");
    transaction->Start();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Start(); }), "Transaction is already active.");
    transaction->Commit();
    connection->Disconnect();
    // The transaction object survives the Disconnect and its Start must now name the connection as
    // the reason.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Start(); }), "Connection is not connected");

    // mcmStrict turns the same checks on for any engine.
    TDatabase db;
    db.Connection->SetMode({mcmStrict});
    auto other = db.Connection->CreateTransaction();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { other->Rollback(); }), "Oops you have not started it yet!");
}

TEST(kvcConnections, AutoStartStartsEveryNewTransaction) {
    TDatabase db;
    // Has to come before CreateTransaction, since the start happens while the new transaction is
    // being created: it is active with no call to Start.
    db.Connection->SetAutoStart(true);
    auto transaction = db.Connection->CreateTransaction();
    EXPECT_TRUE(transaction->Active());
    EXPECT_EQ(db.Store().Journal, (std::vector<std::string>{"start"}));
}

TEST(kvcConnections, TransactionParamsAreFixedWhileActive) {
    TDatabase db;
    auto transaction = db.Connection->CreateTransaction();
    // Cleared first, so that the Add below is what sets the flag again.
    transaction->SetParamsChanged(false);
    transaction->Params().Add("isolation=snapshot");
    EXPECT_TRUE(transaction->ParamsChanged());
    transaction->Start();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Params().Add("x"); }), "Transaction is active/opened");
    // The refused Add must leave the list as it was, with the one entry made before Start.
    EXPECT_EQ(transaction->Params().Count(), 1);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->CheckInactive(); }), "Transaction is active/opened");
    transaction->Commit();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->CheckActive(); }), "Transaction is not active/opened");
}

TEST(kvcConnections, FreeingAConnectionStopsAndDetachesItsTransactions) {
    auto connection = kvctest::NewTestConnection("gone");
    // Looked up while the connection lives, because the journal is read after the connection is
    // gone.
    auto store = kvctest::TTestStore::Find("gone");
    auto committed = connection->CreateTransaction();
    auto rolledBack = kvctest::NewTestConnection<TkvcTestMultiConnection>("gone2");
    auto store2 = kvctest::TTestStore::Find("gone2");
    auto second = rolledBack->CreateTransaction();
    committed->Start();
    // Chooses how the transaction ends when nobody stops it. The one left at its default is
    // committed, this one is rolled back.
    second->SetAction(sdaRollback);
    second->Start();
    // Freeing the connection first stops what is still running and only then disconnects, as the
    // order of the journal lines shows. The transactions live on without a connection and are no
    // longer active.
    connection.reset();
    rolledBack.reset();
    EXPECT_EQ(store->Journal, (std::vector<std::string>{"connect", "start", "commit", "disconnect"}));
    EXPECT_EQ(store2->Journal, (std::vector<std::string>{"connect", "start", "rollback", "disconnect"}));
    EXPECT_EQ(committed->Connection(), nullptr);
    EXPECT_FALSE(committed->Active());
}

// --- transactions under failure ------------------------------------------------------

namespace {

// The connection classes whose transactions reach the engine: one engine
// transaction per connection (emulated nesting) or per object.
struct TEngineKind {
    const char* Name;
    std::function<std::unique_ptr<TkvcTestConnection>(const std::string& Resource)> Make;
};

// Tests about nesting pick entry 0 because they need the emulated kind, so new kinds belong at the
// end.
const TEngineKind kEngineKinds[] = {
    {"emulated", [](const std::string& Resource) { return kvctest::NewTestConnection(Resource); }},
    {"multiple",
     [](const std::string& Resource) { return kvctest::NewTestConnection<TkvcTestMultiConnection>(Resource); }},
};

// A connection of Kind on a store with the empty table t (a integer).
std::unique_ptr<TkvcTestConnection> WithTable(const TEngineKind& Kind) {
    auto connection = Kind.Make("failures");
    auto setup = connection->CreateTransaction();
    setup->Execute("create table t (a integer)");
    connection->Store()->Journal.clear();
    return connection;
}

// Reads the store directly and not through a command, so counting rows neither needs a transaction
// nor adds to the journal.
size_t RowsOf(TkvcTestConnection& Connection) {
    return Connection.Store()->Tables["t"].Rows.size();
}

// The starts and stops that reached the engine, in order.
std::vector<std::string> StartsAndStops(TkvcTestConnection& Connection) {
    std::vector<std::string> lines;
    // Matching by prefix also keeps retaining stops such as "commit retaining", whereas "start"
    // has to match in full.
    for (const std::string& line : Connection.Store()->Journal)
        if (line == "start" || line.starts_with("commit") || line.starts_with("rollback")) lines.push_back(line);
    return lines;
}

// A transaction of Connection, started, that has inserted one row.
std::unique_ptr<TkvcSQLTransaction> StartedWithARow(TkvcTestConnection& Connection) {
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    transaction->Start();
    transaction->Execute("insert into t values (1)");
    return transaction;
}

// What the layer logged while the object lives.
struct TFailureLogCapture {
    TFailureLogCapture() {
        kvcCommons::FailureLog = [this](const std::string& Message) { Lines.push_back(Message); };
    }
    // Clears the hook and does not restore an earlier one, so two captures cannot be nested.
    ~TFailureLogCapture() { kvcCommons::FailureLog = nullptr; }
    std::vector<std::string> Lines;
};

} // namespace

TEST(kvcConnections, ATransactionGoingAwayNormallyEndsAsItsActionSays) {
    for (const TEngineKind& kind : kEngineKinds) {
        SCOPED_TRACE(kind.Name);
        auto connection = WithTable(kind);
        // The returned pointer is dropped at once without any stop, so the destructor ends the
        // transaction, with the default commit.
        StartedWithARow(*connection).reset();
        EXPECT_EQ(connection->Store()->Journal.back(), "commit");
        EXPECT_EQ(RowsOf(*connection), 1u);
    }
}

TEST(kvcConnections, ATransactionGoingAwayWhileAnExceptionUnwindsRollsBack) {
    for (const TEngineKind& kind : kEngineKinds) {
        SCOPED_TRACE(kind.Name);
        auto connection = WithTable(kind);
        try {
            // Declared inside the try block, so that its destructor runs while the exception
            // unwinds. Declared outside, it would go away normally and commit the row.
            auto transaction = StartedWithARow(*connection);
            throw std::runtime_error("the caller gave up");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(connection->Store()->JournalOf("commit").size(), 0u);
        EXPECT_EQ(connection->Store()->Journal.back(), "rollback");
        EXPECT_EQ(RowsOf(*connection), 0u);
        EXPECT_EQ(connection->StartCount(), 0);
    }
}

TEST(kvcConnections, AnInnerTransactionGoingAwayWhileUnwindingRollsTheWholeNestingBack) {
    auto connection = WithTable(kEngineKinds[0]);
    auto outer = connection->CreateTransaction();
    outer->Start();
    outer->Execute("insert into t values (1)");
    try {
        auto inner = connection->CreateTransaction();
        inner->Start();
        inner->Execute("insert into t values (2)");
        throw std::runtime_error("inner work failed");
    } catch (const std::runtime_error&) {
    }
    // The outer transaction asks for a commit, but the inner one was lost to an exception and
    // shares its engine transaction. Both rows go, the outer one's own included.
    outer->Commit();
    EXPECT_EQ(connection->Store()->Journal.back(), "rollback");
    EXPECT_EQ(RowsOf(*connection), 0u);
}

TEST(kvcConnections, ATransactionWhoseStatementFailedRollsBackWhenItGoes) {
    // A statement can fail through the transaction itself or through a command made from it; both
    // have to mark the transaction as failed.
    const std::function<void(TkvcSQLTransaction&)> failures[] = {
        [](TkvcSQLTransaction& Transaction) { Transaction.Execute("fail 'no such thing'"); },
        [](TkvcSQLTransaction& Transaction) { Transaction.CreateCommand("select * from missing")->Execute(); },
    };
    for (const TEngineKind& kind : kEngineKinds) {
        for (size_t i = 0; i < std::size(failures); ++i) {
            SCOPED_TRACE(std::string(kind.Name) + " failure " + std::to_string(i));
            auto connection = WithTable(kind);
            {
                // EXPECT_THROW catches the exception, so the transaction leaves this block
                // normally and not by unwinding. What turns its default commit into a rollback is
                // the failed mark alone.
                auto transaction = StartedWithARow(*connection);
                EXPECT_FALSE(transaction->Failed());
                EXPECT_THROW(failures[i](*transaction), EkvcException);
                EXPECT_TRUE(transaction->Failed());
            }
            EXPECT_EQ(connection->Store()->JournalOf("commit").size(), 0u);
            EXPECT_EQ(RowsOf(*connection), 0u);
        }
    }
}

TEST(kvcConnections, AFailedStatementOutsideATransactionMarksNothing) {
    auto connection = WithTable(kEngineKinds[0]);
    auto idle = connection->CreateTransaction();
    // Nothing was started, so there is no work that could be half done. The failure must not stick
    // to the object, or the Start and Commit below would suffer from it.
    EXPECT_THROW(idle->Execute("fail 'x'"), EkvcException);
    EXPECT_FALSE(idle->Failed());
    idle->Start();
    EXPECT_FALSE(idle->Failed());
    idle->Commit();
}

TEST(kvcConnections, AFailedTransactionLeftOpenIsNotJoinedByTheNextStart) {
    auto connection = WithTable(kEngineKinds[0]);
    auto failed = connection->CreateTransaction();
    failed->Start();
    EXPECT_THROW(failed->Execute("fail 'x'"), EkvcException);
    auto next = connection->CreateTransaction();
    // Joining would put new work into an engine transaction that is already bound to be rolled
    // back. The refused Start is not counted either: StartCount stays 1, and the one Rollback of
    // the failed transaction is enough to free the connection.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { next->Start(); }),
              "Transaction failed and is still open: roll it back first");
    EXPECT_FALSE(next->Active());
    EXPECT_EQ(connection->StartCount(), 1);
    failed->Rollback();
    next->Start();
    EXPECT_FALSE(next->Failed());
    EXPECT_EQ(StartsAndStops(*connection), (std::vector<std::string>{"start", "rollback", "start"}));
    next->Commit();
}

TEST(kvcConnections, AFailedStopEndsTheEngineTransactionSoTheNextStartBeginsAgain) {
    for (const TEngineKind& kind : kEngineKinds) {
        SCOPED_TRACE(kind.Name);
        auto connection = WithTable(kind);
        auto transaction = StartedWithARow(*connection);
        // From here on the engine writes a stop to the journal and then fails it, which is why
        // "commit" is listed below although the row is lost.
        connection->SetFailStops(true);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { transaction->Commit(); }), "Test engine: stop failed");
        connection->SetFailStops(false);
        // The Commit raised, yet the transaction is over: it is inactive, the count is 0 and the
        // row is gone. Were the count left at 1, the next Start under emulation would join a
        // transaction that no longer exists and send no "start".
        EXPECT_FALSE(transaction->Active());
        EXPECT_EQ(connection->StartCount(), 0);
        EXPECT_EQ(RowsOf(*connection), 0u);

        auto next = connection->CreateTransaction();
        next->Start();
        EXPECT_EQ(StartsAndStops(*connection), (std::vector<std::string>{"start", "commit", "start"}));
        next->Execute("insert into t values (2)");
        next->Commit();
        EXPECT_EQ(RowsOf(*connection), 1u);
    }
}

TEST(kvcConnections, AFailedRetainingStopLeavesTheTransactionToBeRolledBack) {
    auto connection = WithTable(kEngineKinds[0]);
    {
        auto transaction = connection->CreateTransaction();
        transaction->Start();
        connection->SetFailStops(true);
        // Unlike a failed Commit, a failed retaining stop leaves the transaction open, but marked
        // as failed.
        EXPECT_THROW(transaction->CommitRetaining(), EkvcException);
        // Lets the destructor at the end of the block do its rollback, which the failed mark makes
        // it choose over the default commit.
        connection->SetFailStops(false);
        EXPECT_TRUE(transaction->Active());
        EXPECT_TRUE(transaction->Failed());
    }
    EXPECT_EQ(connection->Store()->Journal.back(), "rollback");
    EXPECT_EQ(connection->StartCount(), 0);
}

TEST(kvcConnections, ADestructorNeverRaisesAndLogsWhatFailed) {
    for (const TEngineKind& kind : kEngineKinds) {
        SCOPED_TRACE(kind.Name);
        // Declared first so that it outlives the connection and the transaction, whose destructors
        // write to it.
        TFailureLogCapture log;
        auto connection = WithTable(kind);
        auto transaction = StartedWithARow(*connection);
        connection->SetFailStops(true);
        // A destructor has no caller to raise to, so the error becomes a log line with the
        // attempted stop, the resource and the message of the engine. The bookkeeping is completed
        // all the same: count 0 and no row.
        EXPECT_NO_THROW(transaction.reset());
        ASSERT_EQ(log.Lines.size(), 1u);
        EXPECT_EQ(log.Lines[0], "Cannot commit the transaction of \"failures\": Test engine: stop failed");
        EXPECT_EQ(connection->StartCount(), 0);
        EXPECT_EQ(RowsOf(*connection), 0u);

        // The same when the connection goes first.
        auto other = connection->CreateTransaction();
        connection->SetFailStops(false);
        other->Start();
        connection->SetFailStops(true);
        EXPECT_NO_THROW(connection.reset());
        // One more line, for the transaction that the connection had to stop. That object still
        // exists and must know that it is no longer active.
        EXPECT_EQ(log.Lines.size(), 2u);
        EXPECT_FALSE(other->Active());
    }
}

TEST(kvcConnections, AnObjectStartedTwiceEndsItsEngineTransactionWhenItGoes) {
    auto connection = WithTable(kEngineKinds[0]);
    {
        auto transaction = connection->CreateTransaction();
        transaction->Start();
        // One object now accounts for two starts, and its destructor has to give back both. If it
        // gave back one, the count would stay at 1, the insert would hang in an open engine
        // transaction, and the next Start would reach no engine.
        transaction->Start();
        transaction->Execute("insert into t values (1)");
    }
    EXPECT_EQ(connection->StartCount(), 0);
    EXPECT_EQ(connection->Store()->Journal.back(), "commit");
    auto next = connection->CreateTransaction();
    next->Start();
    EXPECT_EQ(connection->Store()->Journal.back(), "start");
    next->Commit();
}

// The rule under test is that an action kept by AtRollback runs once if the engine transaction it
// was left for is rolled back, and is dropped if that transaction commits. The action stands for
// work outside the database, which the engine cannot take back itself.
TEST(kvcConnections, WorkLeftToUndoIsUndoneOnlyWhenItsEngineTransactionRollsBack) {
    using TTransaction = std::unique_ptr<TkvcSQLTransaction>;
    struct TCase {
        const char* Name;
        // Ends the transaction the action was left for.
        std::function<void(TkvcTestConnection& Connection, TTransaction& Transaction)> End;
        // How often the action has run after End: 0 when the work stays, 1 when it was undone.
        int Undone;
    };
    const TCase cases[] = {
        {"committed", [](auto&, TTransaction& t) { t->Commit(); }, 0},
        {"rolled back", [](auto&, TTransaction& t) { t->Rollback(); }, 1},
        {"committed retaining, then rolled back",
         [](auto&, TTransaction& t) {
             // This commit settles the work done so far, so the Rollback after it concerns later
             // work only and must not run the action.
             t->CommitRetaining();
             t->Rollback();
         },
         0},
        {"rolled back retaining, then committed",
         [](auto&, TTransaction& t) {
             // The action runs with this rollback, and the Commit that follows must not run it a
             // second time.
             t->RollbackRetaining();
             t->Commit();
         },
         1},
        {"gone while an exception unwinds",
         [](auto&, TTransaction& t) {
             try {
                 // Moves the transaction into the try block, so that it is destroyed during
                 // unwinding; t is left null.
                 const TTransaction gone = std::move(t);
                 throw std::runtime_error("the caller gave up");
             } catch (const std::runtime_error&) {
             }
         },
         1},
        {"gone normally", [](auto&, TTransaction& t) { t.reset(); }, 0},
        {"a commit the engine refused",
         [](TkvcTestConnection& c, TTransaction& t) {
             // The engine refuses the commit while the connection is alive, so it is certain that
             // nothing was stored and the action may run.
             c.SetFailStops(true);
             EXPECT_THROW(t->Commit(), EkvcException);
             c.SetFailStops(false);
         },
         1},
        {"a rollback that failed on a lost connection",
         [](TkvcTestConnection& c, TTransaction& t) {
             c.SetFailStops(true);
             // The rollback fails and the connection is lost, yet no commit was asked for, so the
             // work counts as rolled back and is undone.
             c.SetBroken(true);
             EXPECT_THROW(t->Rollback(), EkvcException);
             c.SetFailStops(false);
             c.SetBroken(false);
         },
         1},
        {"a failed retaining commit, then the end",
         [](TkvcTestConnection& c, TTransaction& t) {
             c.SetFailStops(true);
             EXPECT_THROW(t->CommitRetaining(), EkvcException);
             c.SetFailStops(false);
             // The transaction is still open after the failed stop, but can only be rolled back
             // now. The action waits for that end and runs once when t goes.
             EXPECT_TRUE(t->Active());
             t.reset();
         },
         1},
    };
    for (const TEngineKind& kind : kEngineKinds)
        for (const TCase& item : cases) {
            SCOPED_TRACE(std::string(kind.Name) + ": " + item.Name);
            auto connection = WithTable(kind);
            // Declared before the transaction, because the action refers to it and may run as late
            // as in the destructor of the transaction.
            int undone = 0;
            TTransaction transaction = StartedWithARow(*connection);
            // True means that the action was accepted; it is refused when no transaction is
            // running.
            EXPECT_TRUE(kvcConnections::AtRollback(*transaction, [&] { ++undone; }));
            item.End(*connection, transaction);
            EXPECT_EQ(undone, item.Undone);
            // Nothing is left behind for the next engine transaction.
            StartedWithARow(*connection)->Rollback();
            EXPECT_EQ(undone, item.Undone);
        }
}

TEST(kvcConnections, WorkLeftInANestingIsUndoneAtItsEndAndNewestFirst) {
    TFailureLogCapture log;
    auto connection = WithTable(kEngineKinds[0]);
    std::vector<std::string> undone;
    auto outer = connection->CreateTransaction();
    auto inner = connection->CreateTransaction();
    // Outside a transaction nothing would roll back: nothing is kept.
    EXPECT_FALSE(kvcConnections::AtRollback(*outer, [&] { undone.push_back("never"); }));
    outer->Start();
    EXPECT_TRUE(kvcConnections::AtRollback(*outer, [&] { undone.push_back("outer"); }));
    inner->Start();
    // Sits between the two recording actions on purpose: actions run newest first, so "inner"
    // comes before this error and "outer" after it. Both being recorded shows that a failing
    // action is logged and does not stop the rest.
    EXPECT_TRUE(kvcConnections::AtRollback(*inner, [&] { throw std::runtime_error("the server refused"); }));
    EXPECT_TRUE(kvcConnections::AtRollback(*inner, [&] { undone.push_back("inner"); }));
    inner->Rollback();
    EXPECT_TRUE(undone.empty()) << "the engine transaction goes on";
    // The count reaches 0 here, and because of the inner rollback this commit arrives as a
    // rollback. That is the moment the actions of both objects run, not the earlier inner
    // Rollback.
    outer->Commit();
    EXPECT_EQ(connection->Store()->Journal.back(), "rollback");
    EXPECT_EQ(undone, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(log.Lines,
              (std::vector<std::string>{"Cannot undo the work of a rolled back transaction: the server refused"}));
}

TEST(kvcConnections, WorkOfACommitWhoseOutcomeIsUnknownIsKeptAndLogged) {
    for (const TEngineKind& kind : kEngineKinds) {
        SCOPED_TRACE(kind.Name);
        TFailureLogCapture log;
        auto connection = WithTable(kind);
        int undone = 0;
        auto transaction = StartedWithARow(*connection);
        EXPECT_TRUE(kvcConnections::AtRollback(*transaction, [&] { ++undone; }));
        connection->SetFailStops(true);
        // With the connection lost during a commit, the server may or may not have stored the
        // work. Undoing it could destroy something that belongs to committed rows, so the action
        // is dropped and a log line tells how many were. With the connection intact, the same
        // refusal would have run it.
        connection->SetBroken(true);
        EXPECT_THROW(transaction->Commit(), EkvcException);
        connection->SetFailStops(false);
        connection->SetBroken(false);
        EXPECT_EQ(undone, 0);
        EXPECT_EQ(log.Lines, (std::vector<std::string>{
                                 "Cannot tell whether the transaction of \"failures\" was committed: the connection "
                                 "was lost; 1 piece(s) of its work outside the database are kept"}));
        // A rollback on the same connection must not pick up the dropped action from the
        // transaction before.
        auto next = StartedWithARow(*connection);
        next->Rollback();
        EXPECT_EQ(undone, 0);
    }
}

// --- connections ---------------------------------------------------------------------

TEST(kvcConnections, ConnectAndDisconnectCheckTheStateAndTellTheOwner) {
    // The second argument false gives a connection that is not connected yet.
    auto connection = kvctest::NewTestConnection("events", false);
    std::vector<std::string> events;
    connection->OnConnected = [&](TObject*) { events.push_back("connected"); };
    connection->OnDisconnected = [&](TObject*) { events.push_back("disconnected"); };
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Disconnect(); }), "Connection is not connected");
    connection->SetConnected(true);
    // Asking for the state it already has is ignored and fires no event, while Connect raises in
    // the same situation. That is why "connected" is recorded once.
    connection->SetConnected(true);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Connect(); }), "Connection is connected");
    connection->Close();
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "disconnected"}));
}

TEST(kvcConnections, SettingsAreFixedWhileConnected) {
    auto connection = kvctest::NewTestConnection("settings", false);
    EXPECT_TRUE(connection->ParamsChanged());
    connection->SetParamsChanged(false);
    TStringList params;
    params.Add("a=1");
    connection->SetParams(params);
    EXPECT_TRUE(connection->ParamsChanged());
    // Filled by position, and the last entry is what Role returns below.
    connection->SetServerInfo({"localhost", "5432", "me", "pw", "role"});
    connection->Connect();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->Params().Add("b=2"); }), "Connection is connected");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { connection->SetServerInfo({}); }), "Connection is connected");
    // The two refused changes have left the settings alone: one param, and the role set before
    // connecting.
    EXPECT_EQ(connection->Params().Count(), 1);
    EXPECT_EQ(connection->Role(), "role");
}

TEST(kvcConnections, AFailedLoginNeverShowsThePassword) {
    auto connection = kvctest::NewTestConnection("secure", false);
    connection->Store();
    // The password the test engine expects at login; the connection is given a different one, so
    // Connect has to fail.
    kvctest::TTestStore::Find("secure")->Password = "right";
    connection->SetUserName("clerk");
    connection->SetPassword("s3cr3t-pw");
    try {
        connection->Connect();
        ADD_FAILURE() << "login accepted";
    } catch (const EkvcException& e) {
        // The password must not appear in the message, but the user name must remain, so that the
        // failure can still be traced to an account.
        EXPECT_EQ(std::string(e.Message()).find("s3cr3t-pw"), std::string::npos) << e.Message();
        EXPECT_NE(std::string(e.Message()).find("user=clerk"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(connection->Connected());
    // The failed login leaves the connection reusable: correcting the password is enough, with no
    // new object.
    connection->SetPassword("right");
    connection->Connect();
    EXPECT_TRUE(connection->Connected());
}

TEST(kvcConnections, ClassReferenceAnswersWithoutAnInstance) {
    // Stands for the class itself: engine name and capabilities can be asked, and objects created,
    // before any connection exists.
    const TkvcConnectionClass reference = TkvcConnectionClass::Of<TkvcTestMultiConnection>();
    EXPECT_EQ(reference.EngineName(), "TestMulti");
    EXPECT_TRUE(reference.Capabilities().Contains(ccMultiTransaction));
    auto made = reference.Create();
    EXPECT_EQ(made->ClassName(), "TkvcTestMultiConnection");
    EXPECT_TRUE(reference.IsClassOf(*made));
    // IsClassOf compares the exact class, so a reference to TkvcTestConnection does not accept a
    // TkvcTestMultiConnection.
    EXPECT_FALSE(TkvcConnectionClass::Of<TkvcTestConnection>().IsClassOf(*made));
    EXPECT_EQ(made->ClassType(), reference);
    // An empty reference tests as false and answers with an empty name, so callers can ask it
    // without a check first.
    EXPECT_FALSE(TkvcConnectionClass());
    EXPECT_EQ(TkvcConnectionClass().EngineName(), "");
}

// --- value holders -------------------------------------------------------------------

namespace {

// Fields keeps a pointer to Columns, so Columns must stay the first member: it is then built
// before Fields and destroyed after it.
struct TColumnsAndFields {
    TkvcColumns Columns;
    TkvcVariantFields Fields{&Columns};
};

} // namespace

TEST(kvcConnections, ItemsAreFoundIgnoringCase) {
    TColumnsAndFields row;
    row.Fields.Add(row.Columns.Add("CustomerName", dtString), Variant("Zed"));
    for (const char* name : {"customername", "CUSTOMERNAME", "CustomerName"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kvFields::ReadAsString(row.Fields.Field(name)), "Zed");
        EXPECT_NE(row.Columns.Find(name), nullptr);
    }
    // Part of a name does not match. Field and Values answer a missing name quietly, with null and
    // with an empty value; FieldByName and SetValues raise.
    EXPECT_EQ(row.Fields.Field("Customer"), nullptr);
    EXPECT_TRUE(row.Fields.IsExist("customerNAME"));
    EXPECT_EQ(row.Fields.Values("nope").IsEmpty(), true);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { row.Fields.FieldByName("nope"); }), "Field \"nope\" not found");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { row.Fields.SetValues("nope", 1); }), "Field \"nope\" not found");
}

// Names may repeat, and a lookup gives the newest item still in the list. Removing the string
// column brings the integer one back.
TEST(kvcConnections, SameNamedItemsAnswerTheLastAddedStillListed) {
    TkvcColumns columns;
    TkvcColumn* first = columns.Add("id", dtInteger);
    TkvcColumn* second = columns.Add("ID", dtString);
    EXPECT_EQ(columns.Find("id"), second);
    columns.Remove(second);
    EXPECT_EQ(columns.Find("id"), first);
    columns.Add("id", dtFloat);
    // Removing the older of two items must not take the name away from the newer one, the float
    // column added just before.
    columns.Remove(first);
    ASSERT_NE(columns.Find("id"), nullptr);
    EXPECT_EQ(columns.Find("id")->DataType(), dtFloat);
    // Takes the column out of the list and hands it to the caller, so its name is no longer found.
    auto extracted = columns.Extract(columns.Find("id"));
    EXPECT_EQ(columns.Find("id"), nullptr);
}

TEST(kvcConnections, FieldBeyondTheColumnsHasNoName) {
    TColumnsAndFields row;
    for (const char* name : {"a", "b", "c"})
        row.Columns.Add(name, dtString);
    // The three columns have the indexes 0 to 2, so index 5 meets none. The field is accepted all
    // the same, with a null column and an empty name, and a search for the empty name does not
    // find it. Index 1 meets "b".
    TkvcField* field = row.Fields.Add(5, Variant("x"));
    EXPECT_EQ(field->Column(), nullptr);
    EXPECT_EQ(field->GetName(), "");
    EXPECT_EQ(row.Fields.Field(""), nullptr);
    EXPECT_EQ(row.Fields.Add(1, Variant("y"))->GetName(), "b");
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { TkvcVariantFields fields(nullptr); }), "vColumns must be not nil");
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { kvcConnections::FieldAt(nullptr, 0); }), "Fields is nil");
}

TEST(kvcConnections, ColumnsHoldNoValue) {
    TkvcColumns columns;
    TkvcColumn* column = columns.Add("a", dtString);
    const std::string message = "Field have no value, You must not use it, try use Fields!";
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { column->GetValue(); }), message);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { column->SetValue(1); }), message);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { column->SetIsNull(true); }), message);
    // Asking for null is the exception among the value methods of a column: it answers false and
    // does not raise.
    EXPECT_FALSE(column->GetIsNull());
}

TEST(kvcConnections, TextFormOfBinaryBlobsIsHex) {
    TColumnsAndFields row;
    TkvcField* blob = row.Fields.Add(row.Columns.Add("b", dtBlob));
    blob->SetDataType(dtBlob);
    // For a binary blob the text is read as hex, two digits to a byte: 00FF41 becomes the bytes 0,
    // 255 and 65 and is written back the same way. A memo keeps the same six characters as plain
    // text.
    blob->SetAsText("00FF41");
    EXPECT_EQ(blob->GetAsBytes(), (TBytes{0x00, 0xFF, 0x41}));
    EXPECT_EQ(blob->GetAsText(), "00FF41");

    TkvcField* memo = row.Fields.Add(row.Columns.Add("m", dtMemo));
    memo->SetDataType(dtMemo);
    memo->SetAsText("00FF41");
    EXPECT_EQ(memo->GetAsText(), "00FF41");
    EXPECT_EQ(memo->GetAsString(), "00FF41");

    // The blob type decides the text form, not the data type alone: as blobText the field takes
    // its text unchanged, so a word that is not hex is fine.
    blob->SetBlobType(blobText);
    blob->SetAsText("plain");
    EXPECT_EQ(blob->GetAsText(), "plain");
}

// Unassigned and null are two different states. Clean sets null, SetIsNull(false) turns null back
// into an empty value, and on a param that holds 7 it changes nothing.
TEST(kvcConnections, VariantKindsAreNullOnlyForNull) {
    TkvcVariantParams params;
    TkvcParam* param = params.Add("p");
    EXPECT_FALSE(param->GetIsNull()); // unassigned
    params.Clean();
    EXPECT_TRUE(param->GetIsNull());
    param->SetIsNull(false);
    EXPECT_FALSE(param->GetIsNull());
    EXPECT_TRUE(param->GetValue().IsEmpty());
    param->SetValue(7);
    param->SetIsNull(false);
    EXPECT_EQ(param->GetValue().AsInteger(), 7);
}

TEST(kvcConnections, ParamsByName) {
    TkvcVariantParams params;
    TkvcParam* first = params.Add("x");
    TkvcParam* second = params.Add("x");
    // Add makes a new param even for a name in use, and a lookup then gives the later one. Require
    // adds only what is missing: "X" finds the second x, "y" raises the count to 3. ParamByName
    // adds nothing and raises.
    EXPECT_NE(first, second);
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Require("X"), second);
    TkvcParam* y = params.Require("y");
    EXPECT_EQ(params.Count(), 3);
    EXPECT_EQ(params.ParamByName("Y"), y);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { params.ParamByName("z"); }), "Param z not found");
}

TEST(kvcConnections, BindsPointAtTheirParams) {
    TkvcVariantParams params;
    TkvcBinds binds;
    TkvcParam* x = params.Add("x");
    binds.Add(x);
    binds.Add(params.Add("y"));
    // One param may be bound at several places: three binds, two params, and the first and last
    // bind share x.
    binds.Add(x);
    ASSERT_EQ(binds.Count(), 3);
    EXPECT_EQ(binds.Items(0)->Param(), x);
    EXPECT_EQ(binds.Items(2)->Param(), x);
}

namespace {

// A column class of its own, so that the test can see whether a copy is made with the class of the
// source or with the plain one.
class TWideColumn : public TkvcColumn {
public:
    std::string ClassName() const override { return "TWideColumn"; }
    TkvcColumnClass ClassType() const override { return TkvcColumnClass::Of<TWideColumn>(); }
};

} // namespace

TEST(kvcConnections, ColumnCopiesKeepClassAndDescription) {
    TkvcColumns source;
    // The index 4 is given by the caller and is not the position in the list, which holds this one
    // column; the copy has to keep it.
    TkvcColumn* column = source.Add(4, "amount", dtCurrency, TkvcColumnClass::Of<TWideColumn>());
    column->SetFullName("t.amount");
    column->SetMetaType("numeric");
    column->SetSize(18);
    column->SetScale(4);
    column->SetDecimals(2);
    column->SetOptions({doRequired});
    column->SetSubType(dstText);
    column->SetMaxSize(20);

    TkvcColumns copy;
    copy.Add("old", dtString);
    // Assign replaces the content, so "old" disappears, and takes over the class and every
    // property set above.
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 1);
    const TkvcColumn* copied = copy.Items(0);
    EXPECT_EQ(copied->ClassName(), "TWideColumn");
    EXPECT_EQ(copied->Index(), 4);
    EXPECT_EQ(copied->FullName(), "t.amount");
    EXPECT_EQ(copied->MetaType(), "numeric");
    EXPECT_EQ(copied->Size(), 18);
    EXPECT_EQ(copied->Scale(), 4);
    EXPECT_EQ(copied->Decimals(), 2);
    EXPECT_EQ(copied->Options(), TkvDataOptions({doRequired}));
    EXPECT_EQ(copied->SubType(), dstText);
    EXPECT_EQ(copied->MaxSize(), 20);
    EXPECT_EQ(copy.Find("old"), nullptr);

    TkvcColumns clone;
    // Clone carries over less than Assign: it builds plain TkvcColumn objects of the given type,
    // and the full name becomes the bare "amount" and not "t.amount".
    clone.Clone(source, dtString);
    EXPECT_EQ(clone.Items(0)->ClassName(), "TkvcColumn");
    EXPECT_EQ(clone.Items(0)->DataType(), dtString);
    EXPECT_EQ(clone.Items(0)->FullName(), "amount");
}

TEST(kvcConnections, ItemsOfEveryNameShapeAreFoundIgnoringCase) {
    struct TCase {
        const char* Added;
        const char* Asked;
        bool Found;
    };
    // Both long names must stay alive for the whole loop, as the cases hold pointers into them.
    const std::string longName(100, 'N');
    const std::string longAsked(100, 'n');
    // Case is ignored beyond ASCII, so É matches é, but one letter is compared with one letter: ß
    // does not match SS. A trailing space counts as part of the name.
    const TCase cases[] = {
        {"amount17", "AMOUNT17", true},
        {"Customer_ID", "customer_id", true},
        {longName.c_str(), longAsked.c_str(), true},
        {"Émission", "émission", true},
        {"رقم", "رقم", true},
        {"Straße", "STRASSE", false},
        {"id", "id ", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Added);
        TkvcColumns columns;
        TkvcColumn* added = columns.Add(c.Added, dtString);
        EXPECT_EQ(columns.Find(c.Asked), c.Found ? added : nullptr);
        EXPECT_EQ(columns.Find(c.Added), added);
    }
}

TEST(kvcConnections, ParamsAmongThousandsAreFoundByName) {
    TkvcVariantParams params;
    for (int i = 0; i < 5000; ++i)
        params.Add("Param" + std::to_string(i));
    // Takes the first, the last and two in between; 5000 below is one past the last name.
    for (int i : {0, 17, 2500, 4999}) {
        SCOPED_TRACE(i);
        TkvcParam* param = params.Param("PARAM" + std::to_string(i));
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetName(), "Param" + std::to_string(i));
    }
    EXPECT_EQ(params.Param("Param5000"), nullptr);
    // Require finds the existing param in spite of the different case and adds none, so the count
    // stays at 5000.
    EXPECT_EQ(params.Require("param42"), params.Param("Param42"));
    EXPECT_EQ(params.Count(), 5000);
}
