/*
 * Exercises PostgreSQL connections, transactions, commands and cursors, mostly against a live
 * server; the notice parsing, the token counter and the refused connect need none. Tests that do
 * need one begin with KV_REQUIRE_PG and make a kvtest::TestDatabase, whose details Open puts into
 * a connection. A connection creates transactions and a transaction creates commands, so the
 * locals are declared in that order and destroyed in reverse. Scalar queries through a further
 * transaction object on the same connection, which lets a test look at session state beside the
 * command it is testing.
 */
#include "framework/database/prmPostgreOriginal.h"

#include "framework/objects/prmClasses.h"

#include "base/db/kvcSQLModes.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using TFwConnection = prmPostgreOriginal::TkvcPGConnection;
using TFwCursorCommand = prmPostgreOriginal::TkvcPGCursorCommand;

// Records what the transaction ends hand over.
class TNoticeConnection : public TFwConnection {
public:
    // Called here, while the object is still whole: once the base destructor runs, virtual calls
    // no longer reach DoShowNotices of this class, and Shown is already destroyed.
    ~TNoticeConnection() override { BeforeDestruction(); }

    // One entry per call of DoShowNotices. An end without notices still adds an entry, with empty
    // Texts, so the size of Shown counts the calls.
    struct TShown {
        bool Committed;
        std::vector<std::string> Texts;
    };
    std::vector<TShown> Shown;

protected:
    void DoShowNotices(::TkvcPGNoticeItems& Notices, bool Committed) override {
        TShown shown{Committed, {}};
        // The texts are copied because the list is emptied after each transaction end; kept notice
        // pointers would not outlast it.
        for (const ::TkvcPGNotice* notice : Notices)
            shown.Texts.push_back(notice->DisplayText());
        Shown.push_back(shown);
    }
};

// C selects the connection class. With Connect false the connection comes back configured but not
// opened, for settings that have to be in place before Connect sends them.
template <typename C = TFwConnection> std::unique_ptr<C> Open(const kvtest::TestDatabase& Db, bool Connect = true) {
    auto connection = rtl::New<C>();
    connection->SetHost(Db.Host());
    connection->SetPort(std::to_string(Db.Port()));
    connection->SetUserName(Db.User());
    connection->SetResource(Db.Name());
    if (Connect) connection->Connect();
    return connection;
}

// The first value of the first row through a new transaction of Connection.
std::string Scalar(::TkvcPGConnection& Connection, const std::string& SQL) {
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    // A query without rows gives this marker and not an exception, so a failed comparison shows
    // what happened.
    if (!command->Execute(true)) return "<no row>";
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// A port on loopback where nothing listens.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the system pick an unused port; getsockname
    // then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    // The port is stored in network byte order. The socket never listened and is closed by now, so
    // this function leaves no listener behind on the port.
    return ntohs(address.sin_port);
}

// A memory stream that records the sizes it is asked to read.
class TCountingStream : public TMemoryStream {
public:
    int32_t Read(void* Buffer, int32_t Count) override {
        // Records the size asked for, not the size delivered, so a short last read still appears
        // as a full chunk.
        Asked.push_back(Count);
        return TMemoryStream::Read(Buffer, Count);
    }
    std::vector<int32_t> Asked;
};

} // namespace

// --- connection ---------------------------------------------------------------------------------------

TEST(prmPostgreOriginal, SessionSettingsAndTheLockTimeoutAreSentOnConnect) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    // Left unopened, because the settings below are to travel with the Connect that follows them.
    std::unique_ptr<TFwConnection> connection = Open(db, false);
    connection->SetClientEncoding("UNICODE");
    connection->SetByteaOutput("escape");
    connection->SetDateStyle("iso, mdy");
    connection->SetLockTimeout(1500);
    connection->Connect();
    // pg_settings repeats the encoding name as it was sent, while pg_client_encoding() gives the
    // server's own name for it. The pair shows that "UNICODE" arrived and was understood as UTF8.
    EXPECT_EQ(Scalar(*connection, "select setting from pg_settings where name = 'client_encoding'"), "UNICODE");
    EXPECT_EQ(Scalar(*connection, "select pg_client_encoding()"), "UTF8");
    EXPECT_EQ(Scalar(*connection, "select setting from pg_settings where name = 'bytea_output'"), "escape");
    // The server reports DateStyle in its own normal form, hence capitals for the "iso, mdy" sent.
    EXPECT_EQ(Scalar(*connection, "select setting from pg_settings where name = 'DateStyle'"), "ISO, MDY");
    // lock_timeout is listed in milliseconds, the unit SetLockTimeout is given here.
    EXPECT_EQ(Scalar(*connection, "select setting from pg_settings where name = 'lock_timeout'"), "1500");
}

TEST(prmPostgreOriginal, ARefusedConnectSaysWhyAndNeverShowsThePassword) {
    std::unique_ptr<TFwConnection> connection = rtl::New<TFwConnection>();
    connection->SetHost("127.0.0.1");
    connection->SetPort(std::to_string(FreePort()));
    connection->SetUserName("nobody");
    connection->SetPassword("Sesame-4711");
    connection->SetResource("nothing");
    const std::string message = kvtest::MessageOf<EprmException>([&] { connection->Connect(); });
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The other prefix checks here work the same way.
    EXPECT_EQ(message.rfind("Postgre connection failed\r", 0), 0u) << message;
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    EXPECT_EQ(message.find("Sesame-4711"), std::string::npos) << message;
    EXPECT_FALSE(connection->Connected());
    // A failed connect must leave neither a connected state nor a handle behind.
    EXPECT_EQ(connection->Handle(), nullptr);
}

// --- notices -------------------------------------------------------------------------------------------

TEST(prmPostgreOriginal, NoticeTextsGiveTheirLevelAndMessage) {
    struct TCase {
        const char* Text;
        TkvcPGNoticeLevel Level;
        const char* Message;
        const char* Display;
    };
    // LOG is mapped to mpnINFO and therefore displays as INFO. The two blanks after the colon
    // become one and a trailing newline goes. Text without a known level is only trimmed, gets
    // mpnNone and displays without a prefix.
    const TCase cases[] = {
        {"WARNING:  m", mpnWARNING, "m", "WARNING: m"},
        {"LOG:  m", mpnINFO, "m", "INFO: m"},
        {"NOTICE:  relation exists\n", mpnNOTICE, "relation exists", "NOTICE: relation exists"},
        {"  odd text without a level ", mpnNone, "odd text without a level", "odd text without a level"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto parsed = kvcPostgre::ParseNotice(c.Text);
        EXPECT_EQ(parsed.first, c.Level);
        EXPECT_EQ(parsed.second, c.Message);
        ::TkvcPGNoticeItems items;
        // ParseNotice returns the level first while Add takes the text first, so the two halves of
        // the pair are handed over in swapped order.
        EXPECT_EQ(items.Add(parsed.second, parsed.first)->DisplayText(), c.Display);
    }
}

TEST(prmPostgreOriginal, NoticesMessageJoinsTheNonEmptyTextsWithCarriageReturnAndSpace) {
    ::TkvcPGNoticeItems items;
    items.Add("a", mpnWARNING);
    // The empty text must vanish together with its separator: "WARNING: a", then "\r ", then "b".
    // Were it joined like the others, two separators would stand in a row.
    items.Add("", mpnNone);
    items.Add("b", mpnNone);
    EXPECT_EQ(prmPostgreOriginal::NoticesMessage(items), "WARNING: a\r b");
}

TEST(prmPostgreOriginal, ServerNoticesAreCollectedWithTheirLevels) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TNoticeConnection> connection = Open<TNoticeConnection>(db);
    // By default the server sends clients nothing below NOTICE, and LOG ranks below it, so without
    // this line 'l1' would never arrive.
    connection->Execute("set client_min_messages to log");
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    transaction->Execute("do $$ begin raise warning 'w1'; raise log 'l1'; end $$");
    transaction->Commit();
    // The single Commit hands over both notices at once, in the order they were raised.
    ASSERT_EQ(connection->Shown.size(), 1u);
    EXPECT_TRUE(connection->Shown[0].Committed);
    EXPECT_EQ(connection->Shown[0].Texts, (std::vector<std::string>{"WARNING: w1", "INFO: l1"}));
}

TEST(prmPostgreOriginal, EveryCommitAndRollbackShowsTheNoticesOnceTheListExists) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TNoticeConnection> connection = Open<TNoticeConnection>(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    transaction->Start();
    transaction->Commit();
    // Until something makes the list, a transaction end has nothing to hand over and DoShowNotices
    // is not called.
    EXPECT_TRUE(connection->Shown.empty()) << "no list yet";

    connection->Notices(); // reading makes the list
    transaction->Start();
    transaction->Commit();
    transaction->Start();
    transaction->Rollback();
    transaction->Start();
    transaction->Execute("do $$ begin raise notice 'n1'; end $$");
    transaction->Rollback();
    transaction->Start();
    transaction->Commit();
    // Four ends follow the making of the list: commit, rollback, rollback with n1, commit. An end
    // counts even with an empty list, and notices raised in a transaction that is rolled back are
    // shown all the same.
    ASSERT_EQ(connection->Shown.size(), 4u);
    EXPECT_TRUE(connection->Shown[0].Committed);
    EXPECT_TRUE(connection->Shown[0].Texts.empty());
    EXPECT_FALSE(connection->Shown[1].Committed);
    EXPECT_FALSE(connection->Shown[2].Committed);
    EXPECT_EQ(connection->Shown[2].Texts, (std::vector<std::string>{"NOTICE: n1"}));
    EXPECT_TRUE(connection->Shown[3].Texts.empty()) << "the list is emptied after each end";
}

TEST(prmPostgreOriginal, ExclusiveCannotChangeWhileTheTransactionIsActive) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    // Has to come before Start, since a change is refused once the transaction is active.
    transaction->SetExclusive(true);
    transaction->Start();
    transaction->SetExclusive(true); // unchanged: nothing to refuse
    EXPECT_EQ(kvtest::MessageOf<EprmException>([&] { transaction->SetExclusive(false); }),
              "You can not set Exclusive when session active");
    // The refused call must leave the old value in place.
    EXPECT_TRUE(transaction->Exclusive());
    transaction->Commit();
}

TEST(prmPostgreOriginal, TRExecuteHandsANewCommandOrTransactionOfTheConnection) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::string read;
    // The parameter type of the lambda selects the overload: a TkvcSQLCommand& here, a
    // TkvcSQLTransaction& further down.
    connection->TRExecute([&](TkvcSQLCommand& Command) {
        EXPECT_EQ(Command.ClassName(), "TkvcPGCommand");
        Command.SetSQLText("select 'via command'");
        // A failing ASSERT returns from the lambda only, not from the test; read then stays empty
        // and the comparison after the call fails as well.
        ASSERT_TRUE(Command.Execute(true));
        read = kvFields::ReadAsString(Command.Fields()->Items(0));
    });
    EXPECT_EQ(read, "via command");
    connection->TRExecute([&](TkvcSQLTransaction& Transaction) {
        EXPECT_EQ(Transaction.ClassName(), "TkvcPGTransaction");
        EXPECT_EQ(Transaction.Connection(), connection.get());
    });
}

// --- commands ------------------------------------------------------------------------------------------

TEST(prmPostgreOriginal, StatementsRunAgainAreNamedPgtrAndGoWhenTheCommandCloses) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select 1");
    // One run goes unnamed; the second names the statement.
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(static_cast<::TkvcCustomPGCommand&>(*command).Handle(), "");
    ASSERT_TRUE(command->Execute(true));
    // The name is copied before Close, because the last query still needs it once the statement is
    // gone.
    const std::string name = static_cast<::TkvcCustomPGCommand&>(*command).Handle();
    EXPECT_EQ(name.rfind("pgtr_", 0), 0u) << name;
    // pg_prepared_statements lists the statements of the asking session only, so the count has to
    // run over the same connection as the command.
    const std::string count = "select count(*) from pg_prepared_statements where name = '" + name + "'";
    EXPECT_EQ(Scalar(*connection, count), "1");
    // Close has to release the statement on the server too; otherwise it would stay until the
    // session ends.
    command->Close();
    EXPECT_EQ(Scalar(*connection, count), "0");
}

TEST(prmPostgreOriginal, NamesCountUpOneProcessWideCounter) {
    const std::string first = prmPostgreOriginal::TkvcPGTransaction::NewToken();
    const std::string second = prmPostgreOriginal::TkvcPGTransaction::NewToken();
    ASSERT_EQ(first.rfind("pgtr_", 0), 0u);
    // substr(5) drops the five characters of "pgtr_" and leaves the number. The step of exactly 1
    // holds as long as no other thread takes a token between the two calls.
    EXPECT_EQ(std::stoul(second.substr(5)), std::stoul(first.substr(5)) + 1);
}

TEST(prmPostgreOriginal, SingleRowModeYieldsEachRowOnceAndNoneForNoRows) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    struct TCase {
        const char* SQL;
        std::vector<std::string> Rows;
    };
    // generate_series(1, 0) counts upwards from 1 to 0 and so yields no row, which covers the
    // empty result.
    const TCase cases[] = {
        {"select 'r' || n from generate_series(1, 3) n", {"r1", "r2", "r3"}},
        {"select 'r' || n from generate_series(1, 0) n", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(c.SQL);
        // Set before the first Fetch, because that call already sends the query, and libpq accepts
        // the mode only right after sending.
        static_cast<::TkvcPGCommand&>(*command).SetSingleRowMode(true);
        std::vector<std::string> rows;
        // The first Fetch executes the command, later ones move on by a row. libpq takes no new
        // query while results are pending, so by the time Fetch returns false everything must have
        // been read; the query after the loop depends on it.
        while (command->Fetch())
            rows.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
        EXPECT_EQ(rows, c.Rows);
        // The session is free again.
        EXPECT_EQ(Scalar(*connection, "select 42"), "42");
    }
}

TEST(prmPostgreOriginal, FieldTextsReadAsBooleansByTheirFirstCharacter) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select x, x is null from (values ('t'), ('T'), ('1'), ('y'), ('Y'), ('true'), ('f'), ('0'), ('n'), ('x'), "
        "(''), (null)) v(x)");
    std::vector<bool> read;
    while (command->Fetch())
        read.push_back(kvFields::ReadAsBoolean(command->Fields()->Items(0)));
    // Six true, then six false. 'true' counts through its 't', while '0', 'n' and 'x' do not
    // count; the empty text and null both read as false without raising.
    EXPECT_EQ(read, (std::vector<bool>{true, true, true, true, true, true, false, false, false, false, false, false}));
}

TEST(prmPostgreOriginal, ResultFieldsAreReadOnly) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select 'kept' as a, 5 as b");
    ASSERT_TRUE(command->Execute(true));
    TkvcField* field = command->Field("a");
    EXPECT_EQ(field->ClassName(), "TkvcPostgreField");
    // The exception carries the message key itself as its text. The setters for text, variant,
    // integer and date-time are each tried, since every one has to refuse.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { field->SetAsString("x"); }), "msgErrorSetField");
    const Variant one(1);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { field->SetValue(one); }), "msgErrorSetField");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { command->Field("b")->SetAsInteger(7); }), "msgErrorSetField");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { field->SetAsDateTime(TDateTime(1.5)); }), "msgErrorSetField");
    // After the refused writes the fields must still give what the server sent.
    EXPECT_EQ(kvFields::ReadAsString(field), "kept");
    EXPECT_EQ(kvFields::ReadAsInteger(command->Field("b")), 5);
}

TEST(prmPostgreOriginal, AZeroDateAndAnEmptyTextTravelAsNull) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    // The casts tell the server the type of each parameter; for a bare "? is null" it could not
    // determine one.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select ?d::timestamp is null, ?s::text is null, ?q::text");
    kvFields::WriteAsDateTime(command->Param("d"), TDateTime(0.0));
    kvFields::WriteAsString(command->Param("s"), "");
    // A quote inside the value must arrive as a single character, neither ending the text nor
    // doubled.
    kvFields::WriteAsString(command->Param("q"), "it's");
    ASSERT_TRUE(command->Execute(true));
    // The server sends a boolean as the text "t" or "f", and that is what reading it as a string
    // gives.
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "t");
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(1)), "t");
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(2)), "it's");
}

TEST(prmPostgreOriginal, DoublesAndDateTimesRoundTripExactly) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    connection->Execute("create table t (d float8, s timestamp)");
    struct TCase {
        double Double;
        TDateTime Stamp;
    };
    // 0.1 + 0.2 needs 17 significant digits to come back as the same double, and -2.5e-300 needs
    // its exponent. 23:59:59.999 would slip into the next day if rounded to seconds, and 1850 lies
    // before day zero of TDateTime, where the values are negative.
    const TCase cases[] = {
        {0.1 + 0.2, rtl::EncodeDateTime(2026, 12, 18, 9, 30, 15, 123)},
        {1.0 / 3.0, rtl::EncodeDateTime(1999, 1, 2, 23, 59, 59, 999)},
        {123456789.12345679, rtl::EncodeDateTime(1850, 3, 4, 7, 8, 9, 1)},
        {-2.5e-300, rtl::EncodeDateTime(2040, 2, 29, 0, 0, 0, 0)},
    };
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Double);
        // Empties the table, so that the select without a condition finds only the row of this
        // case.
        connection->Execute("truncate t");
        std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand("insert into t values (?d, ?s)");
        kvFields::WriteAsDouble(insert->Param("d"), c.Double);
        kvFields::WriteAsDateTime(insert->Param("s"), c.Stamp);
        insert->Execute();
        std::unique_ptr<TkvcSQLCommand> select = transaction->CreateCommand("select d, s from t");
        ASSERT_TRUE(select->Execute(true));
        // Compared for equality, without a tolerance: the text form on the way must not lose a
        // bit.
        EXPECT_EQ(kvFields::ReadAsDouble(select->Field("d")), c.Double);
        EXPECT_EQ(kvcPostgre::TimestampText(kvFields::ReadAsDateTime(select->Field("s"))),
                  kvcPostgre::TimestampText(c.Stamp));
        // TDateTime counts in days and a day has 86,400,000 milliseconds, so the limit is half a
        // millisecond, about 5.8e-9 days.
        EXPECT_LT(std::fabs(kvFields::ReadAsDateTime(select->Field("s")).Value - c.Stamp.Value), 0.5 / 86400000.0);
    }
}

TEST(prmPostgreOriginal, ACursorGoesPastARowOfNullsToTheRealEnd) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    std::unique_ptr<prmPostgreOriginal::TkvcPGTransaction> transaction = connection->CreateTransaction();
    // PostgreSQL keeps an ordinary cursor only inside a transaction block, so the transaction is
    // started explicitly and committed after the last Fetch.
    transaction->Start();
    auto cursor = rtl::New<TFwCursorCommand>();
    cursor->SetLink(transaction.get());
    cursor->SetSQLText("select a, b from (values (1, 'a'), (null, null), (3, 'c')) v(a, b)");
    std::vector<std::string> rows;
    while (cursor->Fetch())
        rows.push_back(kvFields::ReadAsString(cursor->Field("a")) + "/" + kvFields::ReadAsString(cursor->Field("b")));
    // The row of nulls reads as two empty texts, hence "/". Were a row without values taken for
    // the end, "3/c" would be missing.
    EXPECT_EQ(rows, (std::vector<std::string>{"1/a", "/", "3/c"}));
    transaction->Commit();
}

TEST(prmPostgreOriginal, AFailureOnALostSessionReconnectsBeforeItRaises) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    // A second session is needed to end the first one and to outlive it.
    std::unique_ptr<TFwConnection> other = Open(db);
    // Has to be read while the session still lives; afterwards nothing can ask it for its process
    // number.
    const std::string pid = Scalar(*connection, "select pg_backend_pid()");
    int reconnects = 0;
    // The hook is global and the lambda refers to a local counter, so the old hook is put back
    // before the test ends. Otherwise a later failure would call into a variable that no longer
    // exists.
    const auto saved = kvcSQL::ReconnectProc;
    kvcSQL::ReconnectProc = [&](TkvcSQLConnection& Lost) {
        ++reconnects;
        Lost.RecoverConnection();
    };
    // Waits until the session's process has ended.
    Scalar(*other, "select pg_terminate_backend(" + pid + ", 10000)");
    // The reconnect does not hide the failure: the statement is not repeated, and the caller still
    // gets the exception. Only the next statement, "select 2", runs on the recovered session.
    const std::string message = kvtest::MessageOf<Exception>([&] { Scalar(*connection, "select 1"); });
    kvcSQL::ReconnectProc = saved;
    EXPECT_EQ(message.rfind("Postgre command: ", 0), 0u) << message;
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(Scalar(*connection, "select 2"), "2");
}

// --- databases -------------------------------------------------------------------------------------------

TEST(prmPostgreOriginal, DatabaseNamesAreTakenExactly) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    // The server folds an unquoted name to lower case, and a quote inside a quoted name must be
    // doubled. A capital and a quote together reveal either step being left out.
    const std::string name = db.Name() + "_Quo\"ted";
    const std::string renamed = db.Name() + "_Re\"Named";
    connection->CreateDatabase(name, false);
    EXPECT_TRUE(connection->IsDatabaseExists(name));
    EXPECT_FALSE(connection->IsDatabaseExists(rtl::LowerCase(name))) << "compared exactly";
    // Asks the catalog directly, so the result does not rest on IsDatabaseExists alone. Here the
    // name is a string value and not an identifier, hence QuoteString.
    EXPECT_EQ(
        Scalar(*connection, "select count(*) from pg_database where datname = " + TPostgreMode().QuoteString(name)),
        "1");
    connection->RenameDatabase(name, renamed);
    EXPECT_FALSE(connection->IsDatabaseExists(name));
    EXPECT_TRUE(connection->IsDatabaseExists(renamed));
    connection->DropDatabase(renamed, false);
    EXPECT_FALSE(connection->IsDatabaseExists(renamed));
}

TEST(prmPostgreOriginal, UniqueDBNameCountsOnPastTheNamesTaken) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    // Exact names all the way: the free name keeps the capital and the quote.
    const std::string base = db.Name() + "_B\"Q";
    // A free name comes back unchanged, without a number.
    EXPECT_EQ(connection->UniqueDBName(base), base);
    connection->CreateDatabase(base, false);
    connection->CreateDatabase(base + "1", false);
    // The base name and base + "1" are taken, so the count stops at 2.
    EXPECT_EQ(connection->UniqueDBName(base), base + "2");
    connection->DropDatabase(base, false);
    connection->DropDatabase(base + "1", false);
}

// --- large objects ----------------------------------------------------------------------------------------

TEST(prmPostgreOriginal, LargeObjectsAreImportedIn2048ByteChunksUnderTheGivenOid) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    std::unique_ptr<TFwConnection> connection = Open(db);
    const Oid wanted = 424242;
    TCountingStream source;
    std::string data(5000, '\0');
    // The values run from 0 to 250 and repeat every 251 bytes, which does not divide 2048. The
    // second chunk therefore begins with 29 (2048 % 251 = 40, 40 * 7 % 251 = 29) and not with 0,
    // so a swapped or repeated chunk shows. Zero bytes are among them too.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 % 251);
    source.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    // Writing leaves the position at the end; without the rewind the import would find nothing to
    // read.
    source.SetPosition(0);
    EXPECT_EQ(connection->loImport(source, wanted), wanted);
    // 5000 bytes are 2048 + 2048 + 904. The third read asks for a full chunk, gets 904 and ends
    // the import; a fourth read is not made.
    EXPECT_EQ(source.Asked, (std::vector<int32_t>{2048, 2048, 2048}));

    TMemoryStream copy;
    EXPECT_EQ(connection->loExport(wanted, copy), 5000);
    // An ASSERT, because the next line reads 5000 bytes straight from the stream's memory.
    ASSERT_EQ(copy.Size(), 5000);
    EXPECT_EQ(std::string(static_cast<const char*>(copy.Memory()), 5000), data);
    EXPECT_EQ(connection->loUnlink(wanted), 1);
}
