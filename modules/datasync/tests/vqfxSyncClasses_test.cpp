// The synchronisers' base against a point "vqtill": a Firebird server of the
// test's own holding the alias, behind the data server listening on
// 127.0.0.2, as a point's host is reached; and the points' login settings.

#include "modules/datasync/syncers/vqfxSyncClasses.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsDB.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dastest::TSyncerLogLines;

// Occurrences of vText in vIn.
int CountOfText(const std::string& vIn, const std::string& vText) {
    // Matches do not overlap, since the search resumes after the end of each one. vText must not
    // be empty: the position would then never advance and the loop would not end.
    int count = 0;
    for (size_t at = vIn.find(vText); at != std::string::npos; at = vIn.find(vText, at + vText.size()))
        ++count;
    return count;
}

constexpr const char* PointHost = "127.0.0.2";

// A point "vqtill" on 127.0.0.2: the Firebird server holds the alias, the
// data server listens on the point's address and opens Firebird on loopback.
class TdasSyncerPointTest : public ::testing::Test {
protected:
    // The database and its table are made over a direct connection first, then the data server is
    // started in front of them, and last the login and port are stored for Syncer to find. A skip
    // or a failed assertion leaves Host or its port unset, and TearDown still runs.
    void SetUp() override {
        if (!Server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
        Direct = rtl::New<TkvcFBConnection>();
        Direct->SetHost("127.0.0.1");
        Direct->SetPort(Server.Port());
        Direct->SetUserName("SYSDBA");
        Direct->SetPassword(Server.Password);
        Direct->CreateDatabase(Server.DatabasePath("vqtill.fdb"), false);
        Direct->SetResource(Server.DatabasePath("vqtill.fdb"));
        Direct->Connect();
        // Firebird stores an unquoted name in upper case. Syncer's count puts the table name in
        // quotes, so tests must pass it exactly as POSNOTES.
        Direct->Execute("CREATE TABLE POSNOTES (ID BIGINT NOT NULL PRIMARY KEY, NOTE VARCHAR(100))");
        Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(PointHost) + "\nFBHost=127.0.0.1/" +
                                                 Server.Port() + "\n");
        ASSERT_GT(Host->Port, 0) << "the data server did not start";
        vqdsClients::SetSecret(vqdstest::Secret);
        vqfxSyncClasses::SetFBLogin("SYSDBA", Server.Password);
        // The port is known only once the host is running, so this setting has to follow its
        // start.
        vqfxSyncClasses::SetDataServerPort(std::to_string(Host->Port));
        // Attached last, so that lines logged during the setup do not mix with those a test
        // counts.
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        // The logger is shared by the whole process, so it is detached here to keep later tests
        // from writing into this one's lines.
        prmClasses::Log()->SetLogger(nullptr);
        // Client streams are pooled by host and port. This one is released while Host still exists
        // to give its port, so that no pooled stream outlives the server it leads to.
        if (Host) ClientStreamPooling().FreeClientStream(PointHost, std::to_string(Host->Port));
    }

    // The attachments to the point's database other than the test's own.
    Int64 OtherAttachments() {
        // Firebird freezes the monitoring tables at their first read in a transaction, so each
        // call starts a new one to see the current attachments. Those without a remote protocol,
        // such as the server's own workers, are left out.
        auto transaction = Direct->CreateTransaction();
        transaction->Start();
        auto command = transaction->CreateCommand(
            "select count(*) from mon$attachments where mon$attachment_id <> current_connection "
            "and mon$remote_protocol is not null");
        command->Execute();
        return command->Fields()->Items(0)->GetAsInt64();
    }

    // Members are destroyed in reverse order, so the order here matters: Host and Direct go before
    // the Firebird server they use, and the user folders go last, after everything that may touch
    // settings.
    kvtest::ScopedUserFolders Folders;
    kvctest::TFBServer Server{{{"vqtill", "vqtill.fdb"}}};
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::shared_ptr<TSyncerLogLines> Log = std::make_shared<TSyncerLogLines>();
    TdasSyncer Syncer;
};

} // namespace

TEST_F(TdasSyncerPointTest, AWrongPasswordLogsErrorConnectionAndLeavesNoConnection) {
    const std::string wrong = "Wrong" + Server.Password;
    // Replaces the good login stored by SetUp, which stores it again for the next test.
    vqfxSyncClasses::SetFBLogin("SYSDBA", wrong);
    std::unique_ptr<TkvcSQLConnection> connection;
    // The exception comes before the assignment, so the pointer stays null.
    EXPECT_ANY_THROW(connection = Syncer.CreateFBConnection(PointHost, "vqtill"));
    EXPECT_EQ(connection, nullptr);
    int errors = 0;
    for (const std::string& line : Log->Drained()) {
        // Other lines may be logged, but exactly one must have this form. The last character is
        // read only after the prefix has matched, so an empty line does no harm.
        if (line.rfind("Error Connection: [", 0) == 0 && line.back() == ']') ++errors;
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
        EXPECT_EQ(line.find(Server.Password), std::string::npos) << line;
    }
    EXPECT_EQ(errors, 1);
    // The failed login must not leave an attachment open on the Firebird side either.
    EXPECT_EQ(OtherAttachments(), 0);
}

TEST_F(TdasSyncerPointTest, ThePointsDatabaseIsTheAliasBehindTheDataServer) {
    std::unique_ptr<TkvcSQLConnection> connection = Syncer.CreateFBConnection(PointHost, "vqtill");
    ASSERT_NE(connection, nullptr);
    // Shows that the connection is the data server's client kind and not a direct Firebird one.
    EXPECT_NE(dynamic_cast<TvqdsFBConnection*>(connection.get()), nullptr);
    EXPECT_EQ(OtherAttachments(), 1);
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    auto command = Syncer.CreateQRY(*transaction);
    // The attachment name is what the client asked for, here the alias, while the database name is
    // the file it resolved to. Comparing both proves that the alias was used and led to the right
    // file.
    command->SetSQLText("select a.mon$attachment_name, d.mon$database_name from mon$attachments a cross join "
                        "mon$database d where a.mon$attachment_id = current_connection");
    ASSERT_TRUE(Syncer.ExecuteCMD(*command));
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(0)->GetAsString()), "vqtill");
    EXPECT_EQ(rtl::Trim(command->Fields()->Items(1)->GetAsString()), Server.DatabasePath("vqtill.fdb"));
    // Released from the inside out: the command, then its transaction, then the connection.
    // Dropping the connection must also end the attachment behind the data server, so the count
    // falls from 1 to 0.
    command.reset();
    transaction->Commit();
    connection.reset();
    EXPECT_EQ(OtherAttachments(), 0);
}

TEST_F(TdasSyncerPointTest, CountAndMaxOfAnEmptyTableAreZeroThenTheRowsAndTheLargestValue) {
    std::unique_ptr<TkvcSQLConnection> connection = Syncer.CreateFBConnection(PointHost, "vqtill");
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    EXPECT_EQ(Syncer.GetCount(*transaction, "POSNOTES"), 0);
    // SQL gives null as the maximum of no rows, and GetMAX turns that into 0.
    EXPECT_EQ(Syncer.GetMAX(*transaction, "POSNOTES", "ID"), 0);
    auto insert = Syncer.CreateCMD(*transaction);
    insert->SetSQLText("insert into POSNOTES (ID, NOTE) values (?ID, ?NOTE)");
    // The middle value, 1099511627777, needs more than 32 bits. Cut to 32 bits it would be 1, and
    // the maximum would wrongly be 7. It is not inserted last, so returning the latest row would
    // fail too.
    for (Int64 id : {Int64(7), (Int64(1) << 40) + 1, Int64(-3)}) {
        kvFields::WriteAsInt64(insert->Param("ID"), id);
        insert->Param("NOTE")->SetValue(Variant(std::string("فرع الملز")));
        Syncer.ExecuteCMD(*insert);
        // The same command is run again with new parameters, so it is closed after each row.
        insert->Close();
    }
    EXPECT_EQ(Syncer.GetCount(*transaction, "POSNOTES"), 3);
    EXPECT_EQ(Syncer.GetMAX(*transaction, "POSNOTES", "ID"), (Int64(1) << 40) + 1);
    // A misspelled table raises, and the select goes to the log.
    EXPECT_ANY_THROW(Syncer.GetCount(*transaction, "POSNOTE"));
    int logged = 0;
    for (const std::string& line : Log->Drained())
        logged += CountOfText(line, "select count(*) from \"POSNOTE\"");
    // At least one, since the failing select may be logged in more than one place. The closing
    // quote in the searched text keeps selects on POSNOTES from matching.
    EXPECT_GE(logged, 1);
}

TEST_F(TdasSyncerPointTest, CurlCMDLogsItsSQLOncePerExecution) {
    std::unique_ptr<TkvcSQLConnection> connection = Syncer.CreateFBConnection(PointHost, "vqtill");
    auto transaction = connection->CreateTransaction();
    transaction->Start();
    for (const char* sql : {"insert into POSNOTES (ID, NOTE) values (1, 'a')", "insert into POSNOTES (ID, NOTE) values (2, 'b')",
                            "insert into POSNOTES (ID, NOTE) values (3, 'c')"})
        transaction->Execute(sql);
    const std::string select = "select ID from POSNOTES where ID > 0 order by ID";
    auto command = Syncer.CreateQRY(*transaction);
    command->SetSQLText(select);
    // Cleared once before both walks and not between them, so the expected count equals the walk's
    // number: 1, then 2.
    prmSQL::SQLRecent().ClearLog();
    for (int walk = 1; walk <= 2; ++walk) {
        SCOPED_TRACE(walk);
        std::vector<Int64> ids;
        // The first call executes and moves to the first row, and later calls only fetch. The call
        // that returns false leaves the command ready to execute again, which the second walk
        // relies on. Four calls per walk thus log the select once.
        while (Syncer.CurlCMD(*command))
            ids.push_back(command->Fields()->Items(0)->GetAsInt64());
        EXPECT_EQ(ids, (std::vector<Int64>{1, 2, 3}));
        EXPECT_EQ(CountOfText(prmSQL::SQLRecent().GetAsString(), select), walk);
    }
}

TEST(dasFBLogin, TheUserDefaultsToSysdbaAndThePasswordIsKeptEnciphered) {
    // This test does not use the fixture, so it needs its own folders for the defaults below to
    // hold.
    kvtest::ScopedUserFolders folders;
    EXPECT_EQ(vqfxSyncClasses::FBUserName(), "sysdba");
    EXPECT_EQ(vqfxSyncClasses::FBPassword(), "");
    EXPECT_EQ(vqfxSyncClasses::DataServerPort(), "");
    vqfxSyncClasses::SetFBLogin("pointuser", "كلمة-سر-7");
    EXPECT_EQ(vqfxSyncClasses::FBUserName(), "pointuser");
    EXPECT_EQ(vqfxSyncClasses::FBPassword(), "كلمة-سر-7");
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // With false the key is not created, so this succeeds only if SetFBLogin has already written
    // it.
    ASSERT_TRUE(registry.OpenKey(vqfxSyncClasses::FBSettingsKey, false));
    // Reads the raw value, past FBPassword and its deciphering, to see what is really stored.
    const std::string stored = registry.ReadString("FBPassword");
    EXPECT_EQ(stored.find("كلمة"), std::string::npos) << stored;
    EXPECT_EQ(prmClasses::prmTextDecrypt(stored, prmClasses::TextCipherKey()), "كلمة-سر-7");
    // A password written in the clear is no password of this form.
    registry.WriteString("FBPassword", "plain");
    EXPECT_ANY_THROW(vqfxSyncClasses::FBPassword());
    // Storing a login works even over a value that cannot be read, and an empty password reads
    // back as empty instead of raising.
    vqfxSyncClasses::SetFBLogin("pointuser", "");
    EXPECT_EQ(vqfxSyncClasses::FBPassword(), "");
}
