/*
 * Drives the data server's client functions against a real TvqDBServer started in the test
 * process, so that connects, statements, transactions and scripts cross a loopback socket. The
 * base fixture writes a configuration, starts the server, learns its port, and afterwards frees
 * the client's pooled streams before the server. Derived fixtures change the server by filling
 * ExtraSettings in their constructors, which run before SetUp writes the file. The client's
 * secret, TLS choice and stream pool, and the server's clock, are reached through free functions
 * and outlive one test's objects, so teardown matters. Failures reach the client in two ways: as
 * text in a result or a connection info, or as an exception where a function returns a bare
 * handle.
 */
#include "core/dataserver/vqdsClients.h"
#include "core/dataserver/vqdsServer.h"

#include "core/dataserver/tests/vqdsServerTesting.h"

#include "base/db/kvcFirebird.h"
#include "testing/kvRunTool.h"
#include "testing/kvcFBServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A data server in the test process on a free loopback port, and the
// client's secret set to its own.
class vqdsClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir.Path() / "lite");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the server reads it. Port=0 lets the system choose a free port. ExtraSettings
        // comes last, and each line in it ends with its own line break.
        std::ofstream(Dir.File("ds.conf")) << "Port=0\nSecret=" << vqdstest::Secret << "\nAdminSecret="
                                           << vqdstest::AdminSecret << "\nSQLiteFolders=" << Dir.File("lite") << "\n"
                                           << ExtraSettings;
        Server = rtl::New<TvqDBServer>(Dir.File("ds.conf"));
        Server->Start(true);
        // Known only once the server listens, since the configuration asks for port 0.
        Port = Server->UsedPort();
        vqdsClients::SetSecret(vqdstest::Secret);
    }
    void TearDown() override {
        // The clock is set through a free function, not on Server, so a test's own clock has to be
        // taken out here.
        vqdsServer::SetClock({});
        // The pool keeps a separate stream for each spelling of the host, so both spellings used
        // by the tests are freed. This goes before the server is destroyed.
        for (const char* host : {"127.0.0.1", "localhost"}) ClientStreamPooling().FreeClientStream(host, Port);
        Server.reset();
    }

    TvqdsConnectionInfo ConnectLite(const std::string& File = "firm.db") {
        TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", Port, "SQLite", File, "", "", "", "test");
        info.CheckError();
        return info;
    }

    // Reads from the current row to the end and leaves the statement there, so a second call on it
    // gives no rows. A null cell becomes "<null>", which keeps it apart from an empty text.
    static std::vector<std::vector<std::string>> Rows(TvqdsStatement& Statement) {
        std::vector<std::vector<std::string>> rows;
        for (; !Statement.Data().Eof(); Statement.Data().Next()) {
            std::vector<std::string> row;
            for (const TvqdsCell& cell : Statement.Data().Chop()) row.push_back(cell.IsNull() ? "<null>" : cell.Value());
            rows.push_back(row);
        }
        return rows;
    }

    // Gives the error text of one statement, empty on success. Any rows are dropped with the
    // statement, so a test that needs them calls vqdsExecuteSQL itself.
    static std::string Run(const TvqdsConnectionInfo& Info, const std::string& SQL) {
        std::unique_ptr<TvqdsStatement> statement = vqdsExecuteSQL(Info, SQL);
        return statement->ErrorMsg;
    }

    // Read once, in SetUp. A derived fixture must fill it in its constructor; a value set in a
    // test body comes too late.
    std::string ExtraSettings;
    // Declared before Server, so it is destroyed after it: the configuration and the databases
    // outlast the server that uses them.
    kvtest::TempDir Dir;
    std::unique_ptr<TvqDBServer> Server;
    std::string Port;
};

// The same server speaking TLS only, with a certificate for localhost and
// 127.0.0.1 issued by a CA made for the test; a second CA issued nothing.
class vqdsClientsTLSTest : public vqdsClientsTest {
protected:
    // Runs when Dir exists already and SetUp has not yet run, so the certificate files are in
    // place before the server starts with them.
    vqdsClientsTLSTest() {
        MakeCA("ca");
        MakeCA("other-ca");
        Tool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
              Dir.File("server.key"), "-out", Dir.File("server.csr"), "-subj", "/CN=localhost"});
        std::ofstream(Dir.File("server.ext")) << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        // The extensions are given while signing, because "x509 -req" takes them from the
        // -extfile.
        Tool({"openssl", "x509", "-req", "-in", Dir.File("server.csr"), "-CA", Dir.File("ca.pem"), "-CAkey",
              Dir.File("ca.key"), "-CAcreateserial", "-days", "2", "-out", Dir.File("server.pem"), "-extfile",
              Dir.File("server.ext")});
        ExtraSettings =
            "CertificateFile=" + Dir.File("server.pem") + "\nPrivateKeyFile=" + Dir.File("server.key") + "\n";
    }
    void TearDown() override {
        // The TLS choice belongs to the client as a whole; left on, it would make the plain tests
        // that follow speak TLS to a plain server.
        vqdsClients::SetTLS(false);
        vqdsClientsTest::TearDown();
    }

    // Makes a self-signed certificate and its key, as Name.pem and Name.key. With -nodes the key
    // has no passphrase, so openssl does not stop to ask for one.
    void MakeCA(const std::string& Name) {
        Tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", Dir.File(Name + ".key"), "-out", Dir.File(Name + ".pem"), "-days", "2", "-subj",
              "/CN=" + Name + " for the test"});
    }
    // A separate void function because ASSERT_EQ returns from the function it stands in, which a
    // constructor does not allow. A failure ends only this call and the constructor goes on, but
    // googletest then runs neither SetUp nor the test.
    static void Tool(const std::vector<std::string>& Args) {
        int status = -1;
        kvtest::RunTool(Args, status);
        ASSERT_EQ(status, 0) << Args[1];
    }
};

} // namespace

// --- TLS --------------------------------------------------------------------------------------

TEST_F(vqdsClientsTLSTest, ConnectsOverTLSVerifyingTheServersCertificate) {
    vqdsClients::SetTLS(true, Dir.File("ca.pem"));
    ASSERT_TRUE(vqdsClients::UseTLS());
    TvqdsConnectionInfo info = ConnectLite();
    EXPECT_EQ(Run(info, "create table t (id integer, name text)"), "");
    // The number is 2^53 + 1, which a double cannot hold: passed through one, it would come back
    // as 9007199254740992. The Arabic name checks multi-byte text in both directions.
    EXPECT_EQ(Run(info, "insert into t values (9007199254740993, 'اسم عربي طويل')"), "");
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select id, name from t");
    ASSERT_EQ(rows->ErrorMsg, "");
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"9007199254740993", "اسم عربي طويل"}}));
    EXPECT_TRUE(vqdsDisconnect(info));
}

TEST_F(vqdsClientsTLSTest, AServerThatFailsTheCheckOrAPlainClientGetsNoConnection) {
    struct TCase {
        const char* Name;
        bool TLS;
        std::string TrustFile;
    } cases[] = {
        {"a certificate of another CA", true, Dir.File("other-ca.pem")},
        {"the system's CAs only", true, ""},
        {"a client without TLS", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        vqdsClients::SetTLS(c.TLS, c.TrustFile);
        // Refused before any request ("Data Is Null"), or, for the plain
        // client, the transport failure passed on.
        TvqdsConnectionInfo info;
        // Either outcome counts as a refusal, but a returned info must have both no handle and an
        // error text.
        bool raised = false;
        try {
            info = vqdsConnect("127.0.0.1", Port, "SQLite", "firm.db", "", "", "", "test");
        } catch (const std::exception&) {
            raised = true;
        }
        EXPECT_TRUE(raised || (info.Handle == 0 && !info.Error.empty())) << info.Handle;
        // A failed certificate check must leave no stream in the pool. The plain client is left
        // out, as its TCP connection can succeed although the server expects TLS.
        if (c.TLS) EXPECT_EQ(ClientStreamPooling().Find("127.0.0.1", Port), nullptr);
        // Each case needs a new connection: a stream left from this one would carry its TLS choice
        // into the next case, or into the final connect that must succeed.
        ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
    }
    // With the right CA the same server answers.
    vqdsClients::SetTLS(true, Dir.File("ca.pem"));
    EXPECT_NE(ConnectLite().Handle, 0);
}

// --- results ----------------------------------------------------------------------------------

TEST_F(vqdsClientsTest, ReadsRowsNullsAndTheCountOfChangedRows) {
    TvqdsConnectionInfo info = ConnectLite();
    EXPECT_EQ(Run(info, "create table t (id integer, name text)"), "");
    EXPECT_EQ(Run(info, "insert into t values (1, 'أحمد'), (2, null), (3, 'NULL;')"), "");
    std::unique_ptr<TvqdsStatement> update = vqdsExecuteSQL(info, "update t set id = id + 10");
    EXPECT_EQ(update->ErrorMsg, "");
    EXPECT_EQ(update->AffectedRows, 3);
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select id, name from t order by id");
    ASSERT_EQ(rows->ErrorMsg, "");
    EXPECT_EQ(rows->Data().RecCount(), 3);
    // The update added 10 to each id. The text "NULL;" is the mark of a null cell in the result
    // text, so the third row's name reads back as null just like the true null of the second.
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{
                               {"11", "أحمد"}, {"12", "<null>"}, {"13", "<null>"}}));
    ASSERT_EQ(rows->Fields().Count(), 2);
    EXPECT_EQ(rows->Fields().Items(0)->Name(), "id");
}

TEST_F(vqdsClientsTest, BindsParametersByNameAndNoticesUnknownOnes) {
    TvqdsConnectionInfo info = ConnectLite();
    auto params = rtl::New<TStreamDataHeaders>();
    params->RegisterHeader("Params", "x", Integer(41));
    // No ?nobody stands in the statement. The statement still runs, and the name is reported in
    // Notices instead of as an error.
    params->RegisterHeader("Params", "nobody", "1");
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select ?x + 1", params.get());
    ASSERT_EQ(rows->ErrorMsg, "");
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"42"}}));
    EXPECT_EQ(rows->Notices().GetAsString("Notices", "nobody"), "Not Found");
}

TEST_F(vqdsClientsTest, PreparedCommandsRunByHandle) {
    TvqdsConnectionInfo info = ConnectLite();
    const Integer handle = vqdsPrepareSQL(info, "select 7");
    ASSERT_GT(handle, 0);
    std::unique_ptr<TvqdsStatement> rows = vqdsExecPreparedSQL(info, handle);
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"7"}}));
    EXPECT_EQ(vqdsUnPrepareSQL(info, handle), 0);
    // Running a released handle does not raise; the error comes in the statement's ErrorMsg.
    EXPECT_EQ(vqdsExecPreparedSQL(info, handle)->ErrorMsg, "Command Not Found");
    // Releasing a handle that was not given out also answers 0, so a caller cannot tell from the
    // result whether the command existed.
    EXPECT_EQ(vqdsUnPrepareSQL(info, 999), 0);
}

TEST_F(vqdsClientsTest, ARefusedPrepareOrTransactionRaises) {
    TvqdsConnectionInfo info = ConnectLite();
    // The function returns only a handle and has no statement to carry an error text, so a refusal
    // comes as an exception.
    EXPECT_THROW(vqdsPrepareSQL(info, "selec nothing"), Exception);
    // A copy with only the token changed: the handle is still that of a live connection, so the
    // refusal is due to the token.
    TvqdsConnectionInfo wrong = info;
    wrong.Token = std::string(32, '0');
    EXPECT_THROW(vqdsOpenTransacrion(wrong, ""), Exception);
}

TEST_F(vqdsClientsTest, TransactionsCommitOnlyOnCommit) {
    TvqdsConnectionInfo info = ConnectLite();
    EXPECT_EQ(Run(info, "create table t (id text)"), "");
    std::string notices;
    for (TvqdsTRAction action : {ctaRollback, ctaCommit}) {
        // The transaction handle goes into a copy, so info itself stays outside any transaction
        // and can serve for the closing calls and the final select.
        TvqdsConnectionInfo inTransaction = info;
        inTransaction.TRHandle = vqdsOpenTransacrion(info, "");
        const std::string value = action == ctaCommit ? "committed" : "rolled back";
        EXPECT_EQ(Run(inTransaction, "insert into t values ('" + value + "')"), "");
        EXPECT_EQ(vqdsCloseTransaction(info, inTransaction.TRHandle, action, notices), 0);
    }
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select id from t");
    // Both inserts reported success, but the rolled back one left no row.
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"committed"}}));
    // An unknown transaction handle raises, whereas vqdsUnPrepareSQL accepts an unknown command
    // handle.
    EXPECT_THROW(vqdsCloseTransaction(info, 999, ctaCommit, notices), Exception);
}

TEST(TvqdsBuffer, AShortRowReadsItsMissingCellsAsNull) {
    TvqdsBuffer buffer;
    // The first byte sequence separates cells and the second ends a row. Row one is thus "a", an
    // empty text and a null; row two has the single cell "c". The literal is split before the c
    // because a hex escape takes every hex digit that follows, and c is one.
    buffer.Text() = "a\xEE\x80\x81\xEE\x80\x81NULL;\xEE\x80\x82" "c\xEE\x80\x82";
    buffer.First();
    EXPECT_EQ(buffer.RecCount(), 2);
    std::vector<TvqdsCell> cells = buffer.Chop(3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Value(), "a");
    // An empty cell is an empty text; only the NULL; mark or a missing cell reads as null.
    EXPECT_FALSE(cells[1].IsNull());
    EXPECT_EQ(cells[1].Value(), "");
    EXPECT_TRUE(cells[2].IsNull());
    buffer.Next();
    // The row holds one cell, and Chop(3) fills the other two with nulls, so a caller can index by
    // field without checking the length.
    cells = buffer.Chop(3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Value(), "c");
    EXPECT_TRUE(cells[1].IsNull());
    EXPECT_TRUE(cells[2].IsNull());
    buffer.Next();
    EXPECT_TRUE(buffer.Eof());
}

TEST_F(vqdsClientsTest, TheNextIDStatementRunsOnSQLite) {
    TvqdsConnectionInfo info = ConnectLite();
    EXPECT_EQ(Run(info, "create table \"Odd Name\" (id integer)"), "");
    std::unique_ptr<TvqdsStatement> empty = vqdsExecuteSQL(info, vqdsClients::NextIDSQL("SQLite", "Odd Name", 1));
    // With no rows in the table the next ID is the step itself, counted from zero: 0 + 1.
    EXPECT_EQ(Rows(*empty), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(Run(info, "insert into \"Odd Name\" values (1), (2)"), "");
    std::unique_ptr<TvqdsStatement> next = vqdsExecuteSQL(info, vqdsClients::NextIDSQL("SQLite", "Odd Name", 5));
    // The highest ID is 2 and the step 5, so the answer is 7.
    EXPECT_EQ(Rows(*next), (std::vector<std::vector<std::string>>{{"7"}}));
    EXPECT_THROW(vqdsClients::NextIDSQL("postgresql", "s", 1), Exception);
}

TEST_F(vqdsClientsTest, TheNextIDStatementRunsOnPostgreSQL) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    // Two ports are passed: first the data server's, then, after the database name, the one of
    // PostgreSQL itself.
    TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", Port, "PostgreSQL", db.Name(), std::to_string(db.Port()),
                                           db.User(), "", "test");
    ASSERT_EQ(info.Error, "");
    // The apostrophe makes the name need care twice: as a quoted identifier, and inside the SQL
    // text literal that names the sequence.
    EXPECT_EQ(Run(info, "create sequence \"It's\""), "");
    struct Case {
        Integer Step;
        std::string Value;
    } cases[] = {{1, "1"}, {0, "1"}, {5, "6"}, {1, "7"}};
    // The cases share one sequence, so their order matters. Step 1 gives 1, step 0 reads that
    // value again without moving on, step 5 gives 1 + 5 = 6, and step 1 gives 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Step);
        // The name is passed with its double quotes already on, unlike the bare table name in the
        // SQLite test.
        std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, vqdsClients::NextIDSQL("PostgreSQL", "\"It's\"", c.Step));
        ASSERT_EQ(rows->ErrorMsg, "");
        EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{c.Value}}));
    }
}

TEST_F(vqdsClientsTest, RunsScripts) {
    TvqdsConnectionInfo info = ConnectLite();
    EXPECT_EQ(vqdsExecuteScript(info, "create table s (a integer);\ninsert into s values (5);\n", "setup"), "");
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select a from s");
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"5"}}));
}

TEST_F(vqdsClientsTest, AScriptEndsItsStatementsOnlyOutsideQuotedText) {
    TvqdsConnectionInfo info = ConnectLite();
    // Statements end at a "^" line or a ";" ending a line; a value holding
    // either, a quote or a comment marker stays whole.
    const std::string script = "create table n (a integer, t text);\n^\n"
                               "insert into n values (1, 'first\n^\nsecond');\n^\n"
                               "insert into n values (2, 'O''Hara;\ndrop table n;')\n^\n"
                               "insert into n values (3, '-- /* kept */')\n^\n^\n"
                               "insert into \"n\" values (4, null);\n";
    // The statement for row 2 ends at its "^" line with no ";" of its own, the empty statement
    // between two "^" lines is passed over, and the last one ends at its ";" alone.
    ASSERT_EQ(vqdsExecuteScript(info, script, "notes"), "");
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(info, "select a, coalesce(t, '-') from n order by a");
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"1", "first\n^\nsecond"},
                                                                  {"2", "O'Hara;\ndrop table n;"},
                                                                  {"3", "-- /* kept */"},
                                                                  {"4", "-"}}));
    EXPECT_NE(vqdsExecuteScript(info, "insert into n values (5, 'x');\ninsert into missing values (6);\n", "bad"), "");
}

// --- life -------------------------------------------------------------------------------------

TEST_F(vqdsClientsTest, AfterARestartTheHandleIsRefusedAndReconnectGivesANewOne) {
    TvqdsConnectionInfo info = ConnectLite();
    Server->Stop();
    // The configuration says port 0, which could give the restarted server another port; the old
    // one is set so that info still points at it.
    Server->SetPort(Port);
    Server->Start(true);
    // The pooled stream leads to the stopped server. Without it, the next request opens a new one
    // and gets the server's answer, not a transport failure.
    ClientStreamPooling().FreeClientStream("127.0.0.1", Port);
    EXPECT_EQ(Run(info, "select 1"), "Invalid Server ID");
    // The new handle is written into info itself, so the same variable works in the next call.
    ASSERT_TRUE(vqdsReset(info));
    EXPECT_EQ(Run(info, "select 1"), "");
}

TEST_F(vqdsClientsTest, AConnectionIdleFor901SecondsIsReaped) {
    // Atomic, because the server's threads may read the time while the test moves it on.
    std::atomic<Int64> now{1'800'000'000};
    vqdsServer::SetClock([&now] { return now.load(); });
    TvqdsConnectionInfo idle = ConnectLite();
    TvqdsConnectionInfo other = ConnectLite();
    now += 900;
    TvqdsConnectionInfo third = ConnectLite();
    // This connect and disconnect give the server an occasion to look for idle connections. At
    // exactly 900 seconds idle must still be there.
    EXPECT_TRUE(vqdsDisconnect(third));
    EXPECT_NE(Server->FindConnection(idle.Handle), nullptr);
    // One second more makes 901, past the limit, and the next round removes the connection.
    now += 1;
    TvqdsConnectionInfo fourth = ConnectLite();
    EXPECT_TRUE(vqdsDisconnect(fourth));
    EXPECT_EQ(Server->FindConnection(idle.Handle), nullptr);
    EXPECT_EQ(Run(idle, "select 1"), "#Handle Not Found");
}

TEST_F(vqdsClientsTest, TwoConnectionsShareOneStreamThatADisconnectCloses) {
    TvqdsConnectionInfo first = ConnectLite();
    TvqdsConnectionInfo second = ConnectLite();
    EXPECT_EQ(first.HID, second.HID);
    EXPECT_EQ(ClientStreamPooling().Count(), 1);
    EXPECT_TRUE(vqdsDisconnect(first));
    // Disconnecting first closes the stream that second was using as well.
    EXPECT_EQ(ClientStreamPooling().Count(), 0);
    // The handle lives in the server and not in the stream, so second goes on working: its next
    // request opens a new stream, which brings the count back to 1.
    EXPECT_EQ(Run(second, "select 1"), "");
    EXPECT_EQ(ClientStreamPooling().Count(), 1);
}

TEST_F(vqdsClientsTest, TheTemporaryReadTimeOutAppliesToOneStream) {
    // In seconds, while ReadTimeout answers in milliseconds: 180 becomes 180000. The first stream
    // made uses it up, and the next one has the usual 20000.
    vqdsTempReadTimeOut = 180;
    TvqdsClientStream* slow = TvqdsClientStream::ConnectTo("127.0.0.1", Port);
    // The other spelling of the host makes the pool create a second stream instead of handing back
    // the first.
    TvqdsClientStream* next = TvqdsClientStream::ConnectTo("localhost", Port);
    EXPECT_NE(slow, next);
    EXPECT_EQ(slow->ReadTimeout(), 180000);
    EXPECT_EQ(next->ReadTimeout(), 20000);
    EXPECT_TRUE(slow->Check());
}

TEST_F(vqdsClientsTest, RefusesADriverNameInAnotherCase) {
    TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", Port, "postgresql", "x", "", "", "", "test");
    EXPECT_EQ(info.Error, "Driver Create Connection = nil");
    EXPECT_EQ(info.Handle, 0);
}

TEST_F(vqdsClientsTest, AnUnreachableServerGivesDataIsNull) {
    TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", "1", "SQLite", "x.db", "", "", "", "test");
    // A failed connect comes back as a fixed error text. vqdsStatus has no place for an error, so
    // it answers with an empty string.
    EXPECT_EQ(info.Error, "Data Is Null");
    EXPECT_EQ(vqdsStatus("127.0.0.1", "1", vqdstest::AdminSecret), "");
}

TEST_F(vqdsClientsTest, StatusListsConnectionsWithTrueUtcTimes) {
    TvqdsConnectionInfo info = ConnectLite();
    const Int64 before = static_cast<Int64>(std::time(nullptr));
    EXPECT_EQ(Run(info, "select 1"), "");
    const std::string status = vqdsStatus("127.0.0.1", Port, vqdstest::AdminSecret);
    EXPECT_NE(status.find("\"count\":1"), std::string::npos) << status;
    const size_t at = status.find("\"LastAccess\":");
    ASSERT_NE(at, std::string::npos) << status;
    // The searched key, with its quotes and colon, is 13 characters long, and stoll stops at the
    // first character after the digits.
    const Int64 lastAccess = std::stoll(status.substr(at + 13));
    // Allows for a slow run but not for local time taken as UTC: an offset of one hour would
    // already differ by 3600.
    EXPECT_LE(std::llabs(lastAccess - before), 5) << status;
    // A wrong admin secret gives the same empty answer as an unreachable server.
    EXPECT_EQ(vqdsStatus("127.0.0.1", Port, "guess"), "");
}

// --- Firebird through its test server ---------------------------------------------------------

TEST_F(vqdsClientsTest, RunsFirebirdCommandsPreparedByHandle) {
    kvctest::TFBServer fb;
    if (!fb.Ready()) GTEST_SKIP() << "no Firebird server could be started";
    const std::string path = vqdstest::CreateFirebirdDatabase(fb, "ds.fdb");
    TvqdsConnectionInfo info = vqdsConnect("127.0.0.1", Port, "Firebird", path, fb.Port(), "SYSDBA", fb.Password, "t");
    ASSERT_EQ(info.Error, "");
    TvqdsConnectionInfo inTransaction = info;
    inTransaction.TRHandle = vqdsOpenTransacrion(info, "");
    EXPECT_EQ(Run(inTransaction, "create table t (id integer, name varchar(40))"), "");
    std::string notices;
    // Firebird lets other statements use a new table only after the commit, so the inserts are
    // prepared in a new transaction.
    EXPECT_EQ(vqdsCloseTransaction(info, inTransaction.TRHandle, ctaCommit, notices), 0);

    inTransaction.TRHandle = vqdsOpenTransacrion(info, "");
    // Prepared once and run three times: each run brings its own parameter values, and the handle
    // stays valid between them.
    const Integer insert = vqdsPrepareSQL(inTransaction, "insert into t values (?id, ?name)");
    ASSERT_GT(insert, 0);
    for (Integer id : {1, 2, 3}) {
        auto params = rtl::New<TStreamDataHeaders>();
        params->RegisterHeader("Params", "id", id);
        params->RegisterHeader("Params", "name", "اسم " + std::to_string(id));
        EXPECT_EQ(vqdsExecPreparedSQL(inTransaction, insert, params.get())->ErrorMsg, "");
    }
    std::unique_ptr<TvqdsStatement> update = vqdsExecuteSQL(inTransaction, "update t set id = id * 10");
    EXPECT_EQ(update->AffectedRows, 3);
    EXPECT_EQ(vqdsCloseTransaction(info, inTransaction.TRHandle, ctaCommit, notices), 0);
    inTransaction.TRHandle = vqdsOpenTransacrion(info, "");
    std::unique_ptr<TvqdsStatement> rows = vqdsExecuteSQL(inTransaction, "select id, name from t order by id");
    ASSERT_EQ(rows->ErrorMsg, "");
    EXPECT_EQ(Rows(*rows), (std::vector<std::vector<std::string>>{{"10", "اسم 1"}, {"20", "اسم 2"}, {"30", "اسم 3"}}));
    EXPECT_EQ(Run(inTransaction, "create generator ds_ids"), "");
    // As with the table, the new generator has to be committed before the next statement uses it.
    EXPECT_EQ(vqdsCloseTransaction(info, inTransaction.TRHandle, ctaCommit, notices), 0);
    inTransaction.TRHandle = vqdsOpenTransacrion(info, "");
    std::unique_ptr<TvqdsStatement> next = vqdsExecuteSQL(inTransaction, vqdsClients::NextIDSQL("Firebird", "ds_ids", 5));
    // A new generator stands at 0, so a step of 5 gives 5. The rollback that follows would not
    // take the step back, since Firebird's generators work outside transactions.
    EXPECT_EQ(Rows(*next), (std::vector<std::vector<std::string>>{{"5"}}));
    EXPECT_EQ(vqdsCloseTransaction(info, inTransaction.TRHandle, ctaRollback, notices), 0);
    EXPECT_TRUE(vqdsDisconnect(info));
}

// --- per-peer limits and the reaper, as settings ----------------------------------------------

namespace {
// Sets a small limit that two connections reach, and a short reaping interval so that the reaper's
// test needs only a brief wait.
class vqdsServerLimitsTest : public vqdsClientsTest {
protected:
    vqdsServerLimitsTest() { ExtraSettings = "MaxPeerConnections=2\nReapInterval=1\n"; }
};
} // namespace

TEST_F(vqdsServerLimitsTest, APeerGetsAtMostItsNumberOfConnections) {
    TvqdsConnectionInfo first = ConnectLite();
    TvqdsConnectionInfo second = ConnectLite();
    // Calls vqdsConnect directly, because the refusal is the expected result and ConnectLite would
    // check it as an error.
    TvqdsConnectionInfo third = vqdsConnect("127.0.0.1", Port, "SQLite", "firm.db", "", "", "", "test");
    EXPECT_EQ(third.Error, "Too many connections from 127.0.0.1");
    EXPECT_TRUE(vqdsDisconnect(first));
    // The disconnect gave one place back, so the same request now succeeds.
    EXPECT_EQ(vqdsConnect("127.0.0.1", Port, "SQLite", "firm.db", "", "", "", "test").Error, "");
}

TEST_F(vqdsServerLimitsTest, TheReaperFreesDeadConnectionsWithoutAnyDisconnect) {
    std::atomic<Int64> now{1'800'000'000};
    vqdsServer::SetClock([&now] { return now.load(); });
    TvqdsConnectionInfo idle = ConnectLite();
    now += 901;
    // The idle time is simulated, but the reaper runs in real time, so the test polls: up to 200
    // sleeps of 50 ms, about 10 seconds, ending as soon as the connection is gone. Nothing
    // connects or disconnects meanwhile, so only the reaper can have removed it.
    for (int waited = 0; waited < 200 && Server->FindConnection(idle.Handle) != nullptr; ++waited)
        TThread::Sleep(50);
    EXPECT_EQ(Server->FindConnection(idle.Handle), nullptr);
    EXPECT_EQ(Run(idle, "select 1"), "#Handle Not Found");
}
