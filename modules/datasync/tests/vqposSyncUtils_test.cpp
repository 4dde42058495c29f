// The own POS synchroniser's run against a point "vqtill" on 127.0.0.2 (a
// Firebird database of the test's own, authored with the objects the run
// reads, behind a data server listening there), a second one on 127.0.0.3
// where a test opens it, and a firm with the data-sync
// project: the bills a run takes, staged to the last decimal with their
// lines and payments, the points it passes over and why, a bill staged
// once when the point's commit failed after the firm's, and a whole run
// posting what it staged (the posting's cases: vqposSyncPost_test.cpp).

#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"
#include "modules/datasync/tests/vqposPointTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsDB.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Inherits the constructors and overrides the class name, so the name it returns equals the key
// SetUp registers it under. LogIn's closing assertion relies on that registration having led to an
// agent of the session.
class TSyncTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TSyncTestDasAgent"; }
};

// Two addresses of the loopback range, so that two data servers can listen on one and the same
// port number. OpenSecondPoint needs this because SetUp gives the syncer a single data-server port
// for its points.
constexpr const char* SyncPointHost = "127.0.0.2";
constexpr const char* SecondPointHost = "127.0.0.3";

// The own POS program's objects that a run reads and writes.
const auto& sPointSchema = vqpostest::PointSchema;

// The point's sales of a day: bills 1 and 2 yesterday, 3 at 02:59 today (the
// point's day starts at 03:00), 4 at 03:00 today, 5 imported before. Bill
// 3's note holds what an array's text quotes (quotes, a backslash, braces, a
// comma, the word NULL), bill 2's is empty.
const char* const sPointBills[] = {
    "insert into \"Bills\" values (1, dateadd(-14 hour to cast('TODAY' as timestamp)), null, 1, 7, 3, 12, 0, 4, 0, "
    "0, 2, 200.0000, 30.0000, 230.0000, 0, 0, 0, 10.0000, 12345678901.2345, 150.0000, 0, 150.0000, 70.0000, 0, 0, "
    "'بيع نقدي لعميل الفرع')",
    "insert into \"Bills\" values (2, dateadd(-13 hour to cast('TODAY' as timestamp)), null, 10, 8, 3, 0, 12, 0, 2, "
    "3.75, 1, 43.4783, 6.5217, 50.0000, 0, 0, 0.0001, 0, 50.0000, 60.0000, 30.0000, 30.0000, 0, -0.0001, 1.2500, "
    "'')",
    "insert into \"Bills\" values (3, dateadd(179 minute to cast('TODAY' as timestamp)), null, 2, 7, 3, 12, 0, 0, "
    "0, 0, 1, 17.3913, 2.6087, 20.0000, 0, 0, 0, 0, 20.0000, 20.0000, 0, 20.0000, 0, 0, 0, 'مرتجع \"جزئي\" \\ "
    "{1,2} NULL')",
    "insert into \"Bills\" values (4, dateadd(180 minute to cast('TODAY' as timestamp)), null, 1, 7, 3, 12, 0, 0, "
    "0, 0, 1, 8.6957, 1.3043, 10.0000, 0, 0, 0, 0, 10.0000, 10.0000, 0, 10.0000, 0, 0, 0, '')",
    "insert into \"Bills\" values (5, dateadd(-20 hour to cast('TODAY' as timestamp)), 77, 1, 7, 3, 12, 0, 0, 0, "
    "0, 1, 8.6957, 1.3043, 10.0000, 0, 0, 0, 0, 10.0000, 10.0000, 0, 10.0000, 0, 0, 0, '')",
    "insert into \"BilItems\" values (11, 1, 41, 'TEA-07', 2.0000, 57.5000, 115.0000, 0, 15.0000, 15.0000, '', "
    "'بدون سكر')",
    "insert into \"BilItems\" values (12, 1, 999, '6281000000017', 3.0000, 38.3333, 115.0000, 10.0000, 15.0000, "
    "15.0000, 'مادة غير مزامنة', '')",
    "insert into \"BilItems\" values (21, 2, 41, 'TEA-07', 0.5000, 100.0000, 50.0000, 0, 15.0000, 6.5217, '', '')",
    "insert into \"BilItems\" values (31, 3, 41, 'TEA-07', -1.0000, 20.0000, -20.0000, 0, 15.0000, -2.6087, '', '')",
    "insert into \"BilItems\" values (41, 4, 41, 'TEA-07', 1.0000, 10.0000, 10.0000, 0, 15.0000, 1.3043, '', '')",
    "insert into \"BilPayments\" values (101, 1, 0, false, 100.0000, 0)",
    "insert into \"BilPayments\" values (102, 1, 4, false, 49.9999, 0)",
    "insert into \"BilPayments\" values (103, 1, 6, true, 0.0001, 0.0001)",
    "insert into \"BilPayments\" values (201, 2, 6, true, 30.0000, 1.2500)",
    "insert into \"BilPayments\" values (202, 2, 0, false, 30.0000, 0)",
};

// The fixture holds both sides of a run: the point's Firebird database, reached by Direct straight
// and by the syncer through Host, and the firm's database in Firm. The order of the members
// matters, as C++ destroys them in reverse: the firm goes before the data server, that before the
// direct connection, and the Firebird server after all three. Second stays empty unless a test
// calls OpenSecondPoint.
class TvqposSyncerTest : public ::testing::Test {
protected:
    // Builds from the bottom up: the point's database and its rows, the data server in front of
    // it, the login and port the syncer shall use, then the firm with its points, and last the
    // agents and the log. LogIn is left to the tests, since many of them change the firm or the
    // point first.
    void SetUp() override {
        KV_REQUIRE_PG();
        // A skip returns from SetUp at once, yet googletest still calls TearDown. That is why
        // TearDown tests Host and Second.Host before it reads a port from them.
        if (!Server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
        tkForms::EnsureApplication();
        Direct = rtl::New<TkvcFBConnection>();
        Direct->SetHost("127.0.0.1");
        Direct->SetPort(Server.Port());
        Direct->SetUserName("SYSDBA");
        Direct->SetPassword(Server.Password);
        Direct->CreateDatabase(Server.DatabasePath("vqtill.fdb"), false);
        Direct->SetResource(Server.DatabasePath("vqtill.fdb"));
        Direct->Connect();
        // The schema goes first, as the sales below are inserted by position into its tables. A
        // column added to or moved in a table there needs the same change in the value lists here.
        for (const char* sql : sPointSchema)
            Direct->Execute(sql);
        for (const char* sql : sPointBills)
            Direct->Execute(sql);
        // Code 101 and currency 1 are the values the firm keeps for point 3 below. A run compares
        // them before it takes bills: another code ends the point with PosCodeError, another
        // currency with open tickets with PosCurChanged.
        SetRegistry("PosCode", "101");
        SetRegistry("Currency", "1");
        // Bind is the address the syncer finds in the point's row, FBHost the Firebird server
        // behind it. No port is named here, so the one in use is read from Host->Port and handed
        // on to the syncer, to TearDown and to the second point.
        Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(SyncPointHost) + "\nFBHost=127.0.0.1/" +
                                                 Server.Port() + "\n");
        ASSERT_GT(Host->Port, 0) << "the data server did not start";
        vqdsClients::SetSecret(vqdstest::Secret);
        // The login and the port are set for the syncer as a whole, not for one point. A second
        // point must therefore accept this password and listen on this port, which OpenSecondPoint
        // arranges.
        vqfxSyncClasses::SetFBLogin("SYSDBA", Server.Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(Host->Port));

        Firm = std::make_unique<dastest::TSyncFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Firm->Run("insert into \"DasBarcodes\" (\"DbarID\", \"DbarBarcode\", \"DbarElement\", \"DbarUnity\", "
                  "\"DbarUntSize\") values (41, 'TEA-07', 7, 50, 1.5)");
        // Point 3 is the one that works, its day shifted by 3 hours. Point 5 shares its host but
        // has code 105, so a visit would show up as a code error. Point 9 has a host under the
        // reserved domain "invalid", which does not resolve, so runs meet an unreachable point as
        // well.
        Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
                  "\"VqposCur\", \"VqposHourShift\") values (3, 'فرع الملز', '101', '127.0.0.2', 0, 1, 3), "
                  "(5, 'فرع موقوف', '105', '127.0.0.2', 0, 1, 0), (9, 'فرع النسيم', '109', 'pos-9.invalid', 0, 1, 0)");
        Firm->Run("update \"VqePoses\" set \"VqposSuspend\" = true where \"VqposID\" = 5");
        // Registered before LogIn connects a session, since LogIn then expects the data-sync agent
        // to be there. The accounting agent is also asked by the tests for the base currency.
        RegisterAgents<TSyncTestDasAgent>("TSyncTestDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        prmClasses::Log()->SetLogger(Log);
    }
    // Runs while the members still exist: the sessions are cleared before the firm's database
    // goes, and the pooled client streams are freed before the data servers they lead to are
    // destroyed. The second point's stream is freed under the first host's port because both
    // servers share that number.
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        prmEngines::Core()->Sessions()->Clear();
        if (Host) ClientStreamPooling().FreeClientStream(SyncPointHost, std::to_string(Host->Port));
        if (Second.Host) ClientStreamPooling().FreeClientStream(SecondPointHost, std::to_string(Host->Port));
    }

    // The second point, 4 "فرع العليا" of code 102 on 127.0.0.3: a Firebird
    // server and a data server of its own, on the first point's data-server
    // port and with its login, holding vBills sales of yesterday of the
    // users 7 and 8 in turn, each of one line and one cash payment.
    void OpenSecondPoint(int vBills) {
        Second.Server = std::make_unique<kvctest::TFBServer>(std::vector<kvctest::TFBAlias>{{"vqtill", "vqtill.fdb"}});
        ASSERT_TRUE(Second.Server->Ready());
        Second.Direct = rtl::New<TkvcFBConnection>();
        Second.Direct->SetHost("127.0.0.1");
        Second.Direct->SetPort(Second.Server->Port());
        Second.Direct->SetUserName("SYSDBA");
        Second.Direct->SetPassword(Second.Server->Password);
        Second.Direct->CreateDatabase(Second.Server->DatabasePath("vqtill.fdb"), false);
        Second.Direct->SetResource(Second.Server->DatabasePath("vqtill.fdb"));
        Second.Direct->Connect();
        for (const char* sql : sPointSchema)
            Second.Direct->Execute(sql);
        // Bill n is dated 600 + n minutes before today's midnight, so bill 1 falls at 13:59
        // yesterday and bill 37 at 13:23. Odd n belongs to user 8, even n to user 7. The total is
        // n * 11.5 + 0.0001: bill 2 makes 23.0001. With 37 bills the odd ten-thousandths add up to
        // 0.0037, so a rounding in any of them would show in the sums.
        Second.Direct->Execute(
            "execute block as declare n integer = 1; begin while (n <= " + std::to_string(vBills) +
            ") do begin insert into \"Bills\" values (:n, dateadd(-(600 + :n) minute to cast('TODAY' as timestamp)), "
            "null, 1, 7 + mod(:n, 2), 4, 12, 0, 0, 0, 0, 1, :n * 10.0000, :n * 1.5000, :n * 11.5000, 0, 0, 0, 0, :n * "
            "11.5000 + 0.0001, :n * 11.5000 + 0.0001, 0, :n * 11.5000 + 0.0001, 0, 0, 0, 'بيع ' || :n); insert into "
            "\"BilItems\" values (100 + :n, :n, 41, 'TEA-07', :n, 10.0000, :n * 11.5000, 0, 15.0000, :n * 1.5000, '', "
            "''); insert into \"BilPayments\" values (100 + :n, :n, 0, false, :n * 11.5000 + 0.0001, 0); n = n + 1; "
            "end end");
        // Code 102 and currency 1 match the row of point 4 inserted into the firm below; without
        // them the run would stop at its check of the code.
        for (const char* sql : {"insert into \"Registry\" values ('System', 0, 'PosCode', '102')",
                                "insert into \"Registry\" values ('System', 0, 'Currency', '1')"})
            Second.Direct->Execute(sql);
        // The points share one login.
        Second.Direct->Execute("alter user SYSDBA password '" + Server.Password + "'");
        // Keeps the field equal to the password just set in the database, so that whoever reads it
        // later still gets one that logs in.
        Second.Server->Password = Server.Password;
        // Unlike the first server, this one is told its port: the number the first server got. The
        // two can share it because each binds an address of its own.
        Second.Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(SecondPointHost) + "\nPort=" +
                                                        std::to_string(Host->Port) + "\nFBHost=127.0.0.1/" +
                                                        Second.Server->Port() + "\n");
        ASSERT_EQ(Second.Host->Port, Host->Port) << "the second data server did not start on the first one's port";
        // The hour shift is 0, so this point's day starts at midnight. Its sales all lie before
        // that and a run without a ToDate takes them.
        Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", "
                  "\"VqposParent\", \"VqposCur\", \"VqposHourShift\") values (4, 'فرع العليا', '102', '" +
                  std::string(SecondPointHost) + "', 0, 1, 0)");
    }
    // The counterpart of Point for the second database, with the same rules: first column of the
    // first row, trimmed, and empty text when there is no row.
    std::string SecondPoint(const std::string& vSQL) {
        auto transaction = Second.Direct->CreateTransaction();
        transaction->Start();
        auto command = transaction->CreateCommand(vSQL);
        const std::string value = command->Execute(true) ? rtl::Trim(command->Fields()->Items(0)->GetAsString()) : "";
        command.reset();
        transaction->Commit();
        return value;
    }

    // The matching clause names the key columns, so a second call with the same name replaces the
    // value instead of adding a row. Name and value are put into the statement as they are and
    // must hold no apostrophe.
    void SetRegistry(const std::string& vName, const std::string& vValue) {
        Direct->Execute("update or insert into \"Registry\" values ('System', 0, '" + vName + "', '" + vValue +
                        "') matching (\"RegGuid\", \"RegData\", \"RegName\")");
    }
    // The first column of the point's first row as text.
    std::string Point(const std::string& vSQL) {
        // A new transaction for each call, so that it sees what a run has committed since the last
        // one. The command is released before the commit, so no statement is left open in a
        // transaction that ends.
        auto transaction = Direct->CreateTransaction();
        transaction->Start();
        auto command = transaction->CreateCommand(vSQL);
        const std::string value = command->Execute(true) ? rtl::Trim(command->Fields()->Items(0)->GetAsString()) : "";
        command.reset();
        transaction->Commit();
        return value;
    }
    // Logged in as the administrator, or as vLogin (password "pw").
    void LogIn(const std::string& vLogin = {}) {
        // Old sessions go first, so a test can log in a second time as someone else, or start
        // afresh within a loop, without two sessions side by side.
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm->Firm);
        if (!vLogin.empty()) {
            params->GetParam("UserName")->SetAsString(vLogin);
            params->GetParam("Password")->SetAsString("pw");
        }
        // The session list takes ownership of the session, after which owned is empty. The plain
        // pointer taken beforehand is what Connect is called on, and it stays valid as long as the
        // list keeps the session.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(params));
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
    }
    // Uses a new syncer for each call, so nothing carries over from one run to the next but the
    // two databases. A default date sets no limit of the test's own, and the point's day start
    // then decides. The result is the session number that the staged rows and the point's bills
    // carry. ExecVqpos stages without posting: the first test finds the rows with neither a bill
    // nor a payment linked.
    Int64 Run(TDateTime vToDate = TDateTime()) {
        TvqposSyncer syncer;
        syncer.SetToDate(vToDate);
        return syncer.ExecVqpos({csiData});
    }
    // The point's bill numbers in ascending order, empty text when nothing is staged. A bill
    // staged twice would appear twice, as in "1,1,2,3", so this one comparison checks both what
    // was taken and that it was taken once.
    std::string StagedRefIDs() {
        return Firm->Sql("select coalesce(string_agg(\"CpblRefID\"::text, ',' order by \"CpblRefID\"), '') from "
                         "\"VqposBills\"");
    }

    // Declared first and so destroyed last, after the servers and the databases that may have used
    // the folders.
    kvtest::ScopedUserFolders Folders;
    vqetest::TRegisteredTakenBack TakenBack;
    kvctest::TFBServer Server{{{"vqtill", "vqtill.fdb"}}};
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::unique_ptr<dastest::TSyncFirm> Firm;
    // Its parts follow the order of the fixture's own: the data server is destroyed first, then
    // the connection, then the Firebird server.
    struct TSecondPoint {
        std::unique_ptr<kvctest::TFBServer> Server;
        std::unique_ptr<TkvcFBConnection> Direct;
        std::unique_ptr<vqdstest::THost> Host;
    } Second;
    // Shared, because the same object is handed to the program's logger. TearDown takes it back
    // there, and the tests read it through this pointer.
    std::shared_ptr<dastest::TSyncerLogLines> Log = std::make_shared<dastest::TSyncerLogLines>();
};

} // namespace

TEST_F(TvqposSyncerTest, ADaysRunStagesThePointsBillsToTheLastDecimalAndStampsThemWithItsSession) {
    LogIn();
    // The point's day starts at 03:00, so the run takes bills 1 and 2 of yesterday and bill 3 of
    // 02:59, and leaves bill 4 of 03:00 for the next day. Bill 5 carries session 77 already and is
    // passed over for that.
    const Int64 session = Run();
    ASSERT_GT(session, 0);
    const std::string id = std::to_string(session);
    EXPECT_EQ(StagedRefIDs(), "1,2,3") << "not 03:00 today (the point's day has begun), not the bill imported before";
    // The inner select puts the rows in order, as list has no order clause of its own. Bill 4
    // shows 0 because its session is still null, and bill 5 keeps the 77 it came with.
    EXPECT_EQ(Point("select list(\"BilID\" || ':' || coalesce(\"BilSyncID\", 0), ',') from (select * from \"Bills\" "
                    "order by \"BilID\")"),
              "1:" + id + ",2:" + id + ",3:" + id + ",4:0,5:77");
    // A data run writes its session into SlgData and leaves SlgElements null. An elements run does
    // it the other way round, as the test of the delivery customers shows.
    EXPECT_EQ(Point("select list(coalesce(\"SlgElements\", 0) || ':' || \"SlgData\") from \"SyncLog\""), "0:" + id)
        << "the point is told the session of its data";
    // Every money column exact, the rest from the point and its row.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', \"CpblRefID\", \"CpblPos\", \"CpblPoint\", \"CpblMuniment\", "
                        "\"CpblUser\", coalesce(\"CpblAccount\", 0), coalesce(\"CpblDealer\", 0), "
                        "coalesce(\"CpblTable\", 0), \"CpblCur\", \"CpblEqu\", \"CpblItemsCount\", \"CpblItemsPreTax\", "
                        "\"CpblItemsTax\", \"CpblItemsTotal\", \"CpblRebate\", \"CpblDiscount\", \"CpblTotal\", "
                        "\"CpblPaid\"::numeric(18,4), \"CpblBank\", \"CpblCash\", \"CpblDebt\", \"CpblRound\", "
                        "\"CpblCommission\", coalesce(\"CpblNote\", ''), \"CpblSession\" = " + id + ", \"CpblEUploaded\", "
                        "\"CpblBilID\" is null and \"CpblPayID\" is null), ' ' order by \"CpblRefID\") from "
                        "\"VqposBills\""),
              "1|3|3|1|7|12|0|4|" + std::to_string(vqaClasses::AccAgent()->BaseCur().ID) +
                  "|1|2|200.0000|30.0000|230.0000|0.0000|10.0000|12345678901.2345|150.0000|0.0000|150.0000|70.0000|"
                  "0.0000|0.0000|بيع نقدي لعميل الفرع|t|f|t "
                  "2|3|3|10|8|0|12|0|2|3.75|1|43.4783|6.5217|50.0000|0.0001|0.0000|50.0000|60.0000|30.0000|30.0000|"
                  "0.0000|-0.0001|1.2500||t|f|t "
                  "3|3|3|2|7|12|0|0|" + std::to_string(vqaClasses::AccAgent()->BaseCur().ID) +
                  "|1|1|17.3913|2.6087|20.0000|0.0000|0.0000|20.0000|20.0000|0.0000|20.0000|0.0000|0.0000|0.0000|"
                  "مرتجع \"جزئي\" \\ {1,2} NULL|t|f|t");
    // Lines numbered from 0 in each bill; a material the dictionary lacks has no element.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', \"CpblRefID\", \"CbltmNumber\", coalesce(\"CbltmElement\", 0), "
                        "coalesce(\"CbltmUnity\", 0), \"CbltmSize\", \"CbltmBarcode\", \"CbltmQnt\", \"CbltmPrice\", "
                        "\"CbltmTotal\", \"CbltmDiscount\", \"CbltmTaxRate\", \"CbltmTax\", coalesce(\"CbltmNote\", ''), "
                        "coalesce(\"CbltmModifiers\", '')), ' ' order by \"CpblRefID\", \"CbltmNumber\") from \"CpblItems\" join "
                        "\"VqposBills\" on \"CpblID\" = \"CbltmMaster\""),
              "1|0|7|50|1.5|TEA-07|2.0000|57.5000|115.0000|0.0000|15.0000|15.0000||بدون سكر "
              "1|1|0|0|0|6281000000017|3.0000|38.3333|115.0000|10.0000|15.0000|15.0000|مادة غير مزامنة| "
              "2|0|7|50|1.5|TEA-07|0.5000|100.0000|50.0000|0.0000|15.0000|6.5217|| "
              "3|0|7|50|1.5|TEA-07|-1.0000|20.0000|-20.0000|0.0000|15.0000|-2.6087||");
    // Payments are numbered from 0 within their bill, and not in the order of the point's payment
    // ids: bill 2 has the bank payment 201 of method 6 before the cash payment 202 of method 0,
    // yet the cash one becomes number 0. Bill 3 has no payments and gives no rows.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', \"CpblRefID\", \"CpayNumber\", coalesce(\"CpayMuniment\", 0), "
                        "\"CpayIsBank\", \"CpayValue\", \"CpayCommission\"), ' ' order by \"CpblRefID\", \"CpayNumber\") "
                        "from \"VqposPayments\" join \"VqposBills\" on \"CpblID\" = \"CpayMaster\""),
              "1|0|0|f|100.0000|0.0000 1|1|4|f|49.9999|0.0000 1|2|6|t|0.0001|0.0001 "
              "2|0|0|f|30.0000|0.0000 2|1|6|t|30.0000|1.2500");
    // Point 9 comes last in the firm's list here. The message names the database and the host that
    // were tried, and the run still ends with a session.
    EXPECT_TRUE(Log->Holds("Data Not Found: data@pos-9.invalid")) << "an unresolvable host, and the others go on";
    EXPECT_TRUE(Log->Holds("Sync.................OK"));
    // Point 5 has code 105 while the database at that host says 101, so a visit would have to log
    // this error. Its absence shows that the suspension was respected.
    EXPECT_FALSE(Log->Holds("PosCodeError")) << "the suspended point (another code on the same host) is not visited";

    // A second run finds nothing new.
    const Int64 next = Run();
    // A run gets a session number of its own even when there is nothing to stage. The counts below
    // stay at 4 lines (2 + 1 + 1) and 5 payments (3 + 2) of the first run.
    EXPECT_NE(next, session);
    EXPECT_EQ(StagedRefIDs(), "1,2,3");
    EXPECT_EQ(Firm->Sql("select count(*) from \"CpblItems\""), "4");
    EXPECT_EQ(Firm->Sql("select count(*) from \"VqposPayments\""), "5");
}

TEST_F(TvqposSyncerTest, ADaysRunOfTwoPointsStagesFortyBillsOfTwoUsersAndStampsEachPointWithItsSession) {
    OpenSecondPoint(37);
    // The ASSERTs in OpenSecondPoint end that method, not this test. Without this line the test
    // would go on with a second point that is only partly set up.
    if (HasFatalFailure()) return;
    LogIn();
    const Int64 session = Run();
    ASSERT_GT(session, 0);
    // Worked out by hand from the inserts. User 7 of point 3 has bills 1 and 3: 12345678901.2345 +
    // 20 = 12345678921.2345. At point 4 user 7 has the 18 even bills, whose numbers add up to 342:
    // 342 * 11.5 + 18 * 0.0001 = 3933.0018. User 8 has the 19 odd ones, adding up to 361, which
    // makes 4151.5019.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws(':', \"CpblPos\", \"CpblUser\", n, t, p), ' ' order by "
                        "\"CpblPos\", \"CpblUser\") from (select \"CpblPos\", \"CpblUser\", count(*) n, "
                        "sum(\"CpblTotal\") t, sum(\"CpblPaid\")::numeric(18,4) p from \"VqposBills\" where "
                        "\"CpblSession\" = " + std::to_string(session) + " group by 1, 2) s"),
              "3:7:2:12345678921.2345:170.0000 3:8:1:50.0000:60.0000 4:7:18:3933.0018:3933.0018 "
              "4:8:19:4151.5019:4151.5019")
        << "40 bills: 3 of the first point and 37 of the second, its users' sums to the last decimal";
    // The numbers 1 to 37 add up to 703, so the lines make 703 * 11.5 = 8084.5 and their tax 703 *
    // 1.5 = 1054.5. The lines lack the 0.0001 that each bill and each payment has on top, so this
    // sum differs from the one of the payments below.
    EXPECT_EQ(Firm->Sql("select count(*) || '/' || sum(\"CbltmTotal\") || '/' || sum(\"CbltmTax\") from \"CpblItems\" "
                        "join \"VqposBills\" on \"CpblID\" = \"CbltmMaster\" where \"CpblPos\" = 4"),
              "37/8084.5000/1054.5000");
    EXPECT_EQ(Firm->Sql("select count(*) || '/' || sum(\"CpayValue\") from \"VqposPayments\" join \"VqposBills\" on "
                        "\"CpblID\" = \"CpayMaster\" where \"CpblPos\" = 4"),
              "37/8084.5037");
    // One session covers the whole run: both points are stamped with the same number. The query on
    // the first point stops at bill 3, since bill 5 carries 77.
    EXPECT_EQ(SecondPoint("select count(*) || ':' || list(distinct \"BilSyncID\") from \"Bills\""),
              "37:" + std::to_string(session));
    EXPECT_EQ(Point("select list(distinct \"BilSyncID\") from \"Bills\" where \"BilID\" <= 3"),
              std::to_string(session));
    EXPECT_TRUE(Log->Holds("Data Not Found: data@pos-9.invalid")) << "an unresolvable host, and the others go on";
    // A second run finds nothing new at either point.
    (void)Run();
    EXPECT_EQ(Firm->Sql("select count(*) from \"VqposBills\""), "40");
}

// A data pass reads its points at once: a point that fails while it is read
// stages nothing and keeps its bills unstamped, the others stage and stamp
// theirs, and the log still tells the points one after the other.
TEST_F(TvqposSyncerTest, APointFailingWhileThePointsAreReadAtOnceLeavesTheOthersStagedAndItsBillsUnstamped) {
    OpenSecondPoint(37);
    if (HasFatalFailure()) return;
    // The fault is a statement executed on the first point's database, and the expected text is
    // what the log must hold in that point's block.
    struct TCase {
        const char* Fault;    // what breaks the first point
        const char* Expected; // what the log says of it
    };
    // The order of the cases counts, as the view dropped by the first is not put back. The second
    // still expects the code error, so the code has to be compared before the payments are read.
    const TCase cases[] = {
        {"drop view \"viewBilPayments\"", "Sync.................Error"},
        {"update \"Registry\" set \"RegValue\" = '999' where \"RegName\" = 'PosCode'", "PosCodeError[101 - 999]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fault);
        // Lines and payments refer to their bill, so they are deleted before it. Each case thus
        // starts from an empty staging area.
        for (const char* table : {"VqposPayments", "CpblItems", "VqposBills"})
            Firm->Run(std::string("delete from \"") + table + "\"");
        // Makes the second point's 37 bills new again for this case. The first point needs no such
        // step, as its failing runs stamp nothing.
        Second.Direct->Execute("update \"Bills\" set \"BilSyncID\" = null");
        Direct->Execute(c.Fault);
        (void)Log->Drained();
        // Dropped so that a message of the previous case cannot satisfy the search of this one.
        Log->Lines.clear();
        LogIn();
        const Int64 session = Run();
        // The 37 bills of point 4 and nothing of point 3: the list of distinct points is "4"
        // alone, and the total is 703 * 11.5 + 0.0037 = 8084.5037.
        EXPECT_EQ(Firm->Sql("select count(*) || ':' || string_agg(distinct \"CpblPos\"::text, ',') || ':' || "
                            "sum(\"CpblTotal\") from \"VqposBills\""),
                  "37:4:8084.5037");
        EXPECT_EQ(Firm->Sql("select count(*) || '/' || sum(\"CbltmTotal\") from \"CpblItems\""), "37/8084.5000");
        EXPECT_EQ(Firm->Sql("select count(*) || '/' || sum(\"CpayValue\") from \"VqposPayments\""), "37/8084.5037");
        EXPECT_EQ(SecondPoint("select count(*) || ':' || list(distinct \"BilSyncID\") from \"Bills\""),
                  "37:" + std::to_string(session));
        // Bills 1 to 4 have no session; bill 5 has had one from the start and is not counted.
        EXPECT_EQ(Point("select count(*) from \"Bills\" where \"BilSyncID\" is null"), "4") << "nothing stamped";
        // Each point's lines in its block, in the points' order.
        const std::vector<std::string> lines = Log->Drained();
        // Finds the first line from vFrom on that contains the text and gives its index, or the
        // number of lines when there is none. Called in a chain, each search starts where the last
        // one ended, so one text that is missing or out of order carries the end value through to
        // the last result.
        const auto at = [&](const std::string& vText, size_t vFrom) {
            for (size_t i = vFrom; i < lines.size(); ++i)
                if (lines[i].find(vText) != std::string::npos) return i;
            return lines.size();
        };
        // The chain follows the log from the first point's heading through its error and closing
        // line to the second point's block and then point 9. The one comparison of notFound with
        // the number of lines therefore proves the whole order.
        const size_t first = at("---------------Sync: 127.0.0.2", 0);
        const size_t failed = at(c.Expected, first);
        const size_t closed = at("------------------------------------------", failed);
        const size_t second = at("---------------Sync: " + std::string(SecondPointHost), closed);
        const size_t staged = at("Sync Bills", second);
        const size_t done = at("Sync.................OK", staged);
        const size_t notFound = at("Data Not Found: data@pos-9.invalid", done);
        EXPECT_LT(notFound, lines.size()) << ::testing::PrintToString(lines);
        // The first OK after the first point's heading is the very one found in the second point's
        // block, so there was none for the first point.
        EXPECT_EQ(at("Sync.................OK", first), done) << "the first point is not synchronised";
    }
}

TEST_F(TvqposSyncerTest, ToDateTakesTheBillsUpToThatInstantAlsoOfToday) {
    // The limit is 03:00 today, exactly the time of bill 4, so the comparison includes the instant
    // itself. Bill 5 lies before it too and still stays out, being imported already.
    LogIn();
    (void)Run(rtl::IncHour(rtl::Date(), 3));
    EXPECT_EQ(StagedRefIDs(), "1,2,3,4");
}

TEST_F(TvqposSyncerTest, ABillWithoutADateIsStagedOnTheZeroDayAndEmptyTextsStayEmpty) {
    // Column two is the bill's date and column three its session, both null here. Such a bill has
    // no day to compare with the point's day start, and the run must still take it.
    Direct->Execute("insert into \"Bills\" values (6, null, null, 1, 7, 3, 12, 0, 0, 0, 0, 1, 8.6957, 1.3043, "
                    "10.0000, 0, 0, 0, 0, 10.0000, 10.0000, 0, 10.0000, 0, 0, 0, '')");
    // With this option the run does not stop at the point's day start, so bill 4 of 03:00 today
    // comes along without a ToDate.
    Firm->Run("update \"VqePoses\" set \"VqposSyncUpToDate\" = true where \"VqposID\" = 3");
    LogIn();
    ASSERT_GT(Run(), 0);
    EXPECT_EQ(StagedRefIDs(), "1,2,3,4,6") << "today's bills too";
    // The day zero of TDateTime is 30 December 1899, which is what a missing date becomes in the
    // firm.
    EXPECT_EQ(Firm->Sql("select \"CpblDate\"::text from \"VqposBills\" where \"CpblRefID\" = 6"),
              "1899-12-30 00:00:00");
    // Bills 1 and 3 have a note and drop out of this list. A null note or e-invoice id would also
    // drop its row, as a comparison with null is not true, so the list proves real empty texts.
    EXPECT_EQ(Firm->Sql("select string_agg(\"CpblRefID\"::text, ',' order by \"CpblRefID\") from \"VqposBills\" "
                        "where \"CpblNote\" = '' and \"CpblEUUID\" = ''"),
              "2,4,6")
        << "an empty note and a missing e-invoice's texts are empty texts, not null";
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', \"CbltmNote\" = '', \"CbltmModifiers\" = ''), ' ' order "
                        "by \"CpblRefID\", \"CbltmNumber\") from \"CpblItems\" join \"VqposBills\" on \"CpblID\" = "
                        "\"CbltmMaster\""),
              "t|f f|t t|t t|t t|t");
}

TEST_F(TvqposSyncerTest, APointWhoseStoredCodeOrOpenTicketsDisagreeIsNotSynchronised) {
    LogIn();
    SetRegistry("PosCode", "102");
    (void)Run();
    // The firm's code stands first and the one found at the point second.
    EXPECT_TRUE(Log->Holds("PosCodeError[101 - 102]"));
    // The right code is put back before the currency is changed, so the next run passes the first
    // check and meets the second one alone.
    SetRegistry("PosCode", "101");
    SetRegistry("Currency", "2");
    // An open ticket is what makes the changed currency an obstacle. Once it is closed further
    // down, the same difference lets the run through and bills 1 to 3 are staged.
    Direct->Execute("insert into \"Tickets\" values (1, true)");
    (void)Run();
    // The message carries the point's code and the currency the firm has for it, 1, not the 2
    // stored at the point.
    EXPECT_TRUE(Log->Holds("PosCurChanged[101 - 1]"));
    EXPECT_EQ(StagedRefIDs(), "");
    EXPECT_EQ(Point("select count(*) from \"Bills\" where \"BilSyncID\" is null"), "4");
    // A changed currency without open tickets goes on.
    Direct->Execute("update \"Tickets\" set \"TckOpen\" = false");
    (void)Run();
    EXPECT_EQ(StagedRefIDs(), "1,2,3");
}

TEST_F(TvqposSyncerTest, BillsWithoutTheirEInvoicesStageNothingOfThePoint) {
    // An agent alone changes nothing. It is the link in the point's row, set next, that makes the
    // run look for an e-invoice to each bill.
    Firm->Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgTaxNumber\") values "
              "('a1b2', '{5E1F}', 'وكيل الفوترة', '300000000000003')");
    Firm->Run("update \"VqePoses\" set \"VqposEinvAgent\" = 'a1b2' where \"VqposID\" = 3");
    // Two e-invoices for the three bills the run would take. The counts are compared before
    // staging, so a single missing one holds back the whole point, with nothing staged and nothing
    // stamped.
    for (const char* values : {"(1, 1, 'u-1', false, 'CLEARED')", "(2, 2, 'u-2', true, 'CLEARED')"})
        Direct->Execute(std::string("insert into \"EInvoices\" (\"EinvID\", \"EinvBill\", \"EinvUUID\", "
                                    "\"EinvIsStandard\", \"EinvStatus\") values ") + values);
    LogIn();
    (void)Run();
    EXPECT_TRUE(Log->Holds("Count Bills-EInvoices mismatch [3-2]"));
    EXPECT_EQ(StagedRefIDs(), "");
    EXPECT_EQ(Point("select count(*) from \"Bills\" where \"BilSyncID\" is null"), "4");
    Direct->Execute("insert into \"EInvoices\" (\"EinvID\", \"EinvBill\", \"EinvUUID\", \"EinvIsStandard\", "
                    "\"EinvStatus\") values (3, 3, 'u-3', false, 'CLEARED')");
    (void)Run();
    // The agent and its tax number come from the firm's row, the id and the standard flag from the
    // point's e-invoice. CpblEUploaded follows the flag: it is true for bill 2, the standard one,
    // and false for the other two.
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', \"CpblRefID\", \"CpblEUUID\", \"CpblEIsStandard\", "
                        "\"CpblEUploaded\", \"CpblEAgent\", \"CpblETaxNumber\"), ' ' order by \"CpblRefID\") from "
                        "\"VqposBills\""),
              "1|u-1|f|f|a1b2|300000000000003 2|u-2|t|t|a1b2|300000000000003 3|u-3|f|f|a1b2|300000000000003")
        << "a standard invoice counts as uploaded";
}

TEST_F(TvqposSyncerTest, APointCommitThatFailsAfterTheFirmsLeavesTheBillsStagedOnceAndTheNextRunStampsThem) {
    LogIn();
    // While Faults holds a row the point's commit fails, with the message looked for below.
    // Deleting the row makes the point usable again for the second run.
    Direct->Execute("insert into \"Faults\" values (true)");
    const Int64 first = Run();
    EXPECT_TRUE(Log->Holds("Sync.................Error"));
    EXPECT_TRUE(Log->Holds("the point went away")) << "the point's commit failed";
    // The firm is committed before the point, so a failure between the two leaves bills staged but
    // not stamped. The next run then meets bills it already has and must recognise them, or they
    // would be staged twice.
    EXPECT_EQ(StagedRefIDs(), "1,2,3") << "the firm committed first";
    EXPECT_EQ(Point("select count(*) from \"Bills\" where \"BilSyncID\" is null"), "4") << "nothing stamped";
    Direct->Execute("delete from \"Faults\"");
    const Int64 second = Run();
    EXPECT_EQ(StagedRefIDs(), "1,2,3") << "staged once";
    EXPECT_EQ(Firm->Sql("select count(*) from \"CpblItems\""), "4");
    EXPECT_EQ(Firm->Sql("select count(*) from \"VqposPayments\""), "5");
    // After such a failure the two sides name different sessions: the firm's rows keep the first
    // run's number and the point's bills get the second's. Code that joins the two by session has
    // to allow for it.
    EXPECT_EQ(Firm->Sql("select string_agg(distinct \"CpblSession\"::text, ',') from \"VqposBills\""),
              std::to_string(first)) << "the rows keep the session that staged them";
    EXPECT_EQ(Point("select list(distinct \"BilSyncID\") from \"Bills\" where \"BilID\" <= 3"), std::to_string(second))
        << "stamped by the run that found them staged";
}

TEST_F(TvqposSyncerTest, AnElementsRunTakesTheDeliveryCustomersKeepingTheirFirmAccountAndTheReservedFlags) {
    Direct->Execute("insert into \"AccDelivers\" values (1, 'C-1', '0500000001', 'عميل توصيل', 'حي الملز، شارع الستين', "
                    "'24.66,46.73', 'الباب الخلفي')");
    Direct->Execute("insert into \"AccDelivers\" values (2, 'C-2', '0500000002', 'Delivery customer', '', '', '')");
    // The three bookings cover a flag to be set, one to be cleared and one the firm has no row
    // for. The first id, 900000000001, does not fit 32 bits, so an id cut short on the way would
    // miss its row.
    Direct->Execute("insert into \"Bookings\" (\"BokID\", \"BokReserved\") values (900000000001, true)");
    Direct->Execute("insert into \"Bookings\" (\"BokID\", \"BokReserved\") values (5, false)");
    Direct->Execute("insert into \"Bookings\" (\"BokID\", \"BokReserved\") values (6, true)");
    Firm->Run("insert into \"VqposBookings\" (\"CbokID\", \"CbokName\", \"CbokReserved\") values "
              "(900000000001, 'حجز طاولة', false), (5, 'حجز قاعة', true)");
    LogIn();
    const Int64 session = TvqposSyncer().ExecVqpos({csiElements});
    // Null and empty text look the same here because of the coalesce. The query is kept in a
    // variable as it is run again after the second import.
    const std::string customers = "select string_agg(concat_ws('|', \"CadlvPos\", \"CadlvID\", \"CadlvCode\", "
                                  "\"CadlvPhone\", \"CadlvName\", coalesce(\"CadlvAddress\", ''), coalesce(\"CadlvLocation\", ''), "
                                  "coalesce(\"CadlvNote\", ''), "
                                  "coalesce(\"CadlvAccount\", 0)), ' ' order by \"CadlvID\") from \"VqposAccDelivers\"";
    // The leading 3 is the point the customers came from. The account is 0, as the import has none
    // to give.
    EXPECT_EQ(Firm->Sql(customers), "3|1|C-1|0500000001|عميل توصيل|حي الملز، شارع الستين|24.66,46.73|الباب الخلفي|0 "
                                    "3|2|C-2|0500000002|Delivery customer||||0");
    // The point's flags replace the firm's in both directions: booking 5 goes from true to 0 and
    // the other from false to 1. Booking 6 is not added.
    EXPECT_EQ(Firm->Sql("select string_agg(\"CbokID\" || ':' || \"CbokReserved\", ' ' order by \"CbokID\") from "
                        "\"VqposBookings\""),
              "5:0 900000000001:1")
        << "a point booking the firm does not hold changes nothing";
    // The session is written into SlgElements, and SlgData stays null, as no data item was asked
    // for.
    EXPECT_EQ(Point("select list(\"SlgElements\" || ':' || coalesce(\"SlgData\", 0)) from \"SyncLog\""),
              std::to_string(session) + ":0");
    EXPECT_EQ(StagedRefIDs(), "") << "no bills without the data item";
    // A firm user links the customer to an account; the next import keeps the link.
    Firm->Run("update \"VqposAccDelivers\" set \"CadlvAccount\" = 12 where \"CadlvID\" = 1");
    // The name changes at the point while the account is set in the firm. The second import must
    // carry over the new name and leave the 12 alone, so it has to update the row, not replace it
    // whole.
    Direct->Execute("update \"AccDelivers\" set \"AdlvName\" = 'عميل توصيل دائم' where \"AdlvID\" = 1");
    (void)TvqposSyncer().ExecVqpos({csiElements});
    EXPECT_EQ(Firm->Sql(customers), "3|1|C-1|0500000001|عميل توصيل دائم|حي الملز، شارع الستين|24.66,46.73|الباب الخلفي|12 "
                                    "3|2|C-2|0500000002|Delivery customer||||0");
}

TEST_F(TvqposSyncerTest, TheSummarySumsEachUsersUnimportedBillsExactlyAndSkipsAUserBeyondTheAccounts) {
    // The highest account here is 12. Users are looked up in the summary by account number, so
    // these rows decide which users can have a place in it.
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (7, 'كاشير الصباح'), (8, 'كاشير المساء'), "
              "(12, 'عميل نقدي')");
    // A number far beyond the accounts. Were it used as an index as it stands, the summary would
    // need over two billion places; the bill is skipped with a log line instead.
    Direct->Execute("update \"Bills\" set \"SesUser\" = 2147483000 where \"BilID\" = 4");
    LogIn();
    TvqposSyncer syncer;
    const TvqeSummary summary = syncer.Summury();
    // The summary is indexed by the point's id, and the highest is 9, which makes ten places.
    // Numbers without a point and points that could not be reached have an empty entry.
    ASSERT_EQ(summary.size(), 10u);
    EXPECT_TRUE(Log->Holds("Host Not Found: pos-9.invalid"));
    EXPECT_TRUE(summary[9].empty());
    ASSERT_FALSE(summary[5].empty()) << "a suspended point is still summarised";
    ASSERT_FALSE(summary[3].empty());
    EXPECT_TRUE(Log->Holds("user 2147483000 has no account, skipped"));
    // Within a point the index is the user's account number, and place 0 holds the totals over the
    // users.
    const TvqePosSummary& point = summary[3];
    // User 7 has bill 1, a sale, and bill 3, a return. The return does not lower Sale, which stays
    // at bill 1's total, and shows up in RejectSale as 0 debt - 20 cash = -20. Paid adds both, 150
    // + 20 = 170.
    const TposSummaryInfo& morning = point[7];
    EXPECT_TRUE(morning.Hit);
    EXPECT_EQ(morning.Sale, rtl::StrToCurr("12345678901.2345"));
    EXPECT_EQ(morning.SaleDebt, rtl::StrToCurr("70"));
    EXPECT_EQ(morning.SaleCash, rtl::StrToCurr("150"));
    EXPECT_EQ(morning.RejectSale, rtl::StrToCurr("-20")) << "the return's debt less its cash";
    EXPECT_EQ(morning.Paid, rtl::StrToCurr("170"));
    EXPECT_EQ(morning.Rebate, rtl::StrToCurr("10"));
    EXPECT_EQ(morning.Count, 2);
    // User 8 has bill 2 alone, of kind 10. It is paid half by bank and half in cash, 30 each, so
    // Bank holds 30 of the 60 paid.
    const TposSummaryInfo& evening = point[8];
    EXPECT_EQ(evening.Sale, rtl::StrToCurr("50")) << "a delivery is a sale";
    EXPECT_EQ(evening.Bank, rtl::StrToCurr("30"));
    EXPECT_EQ(evening.Rebate, rtl::StrToCurr("0"));
    EXPECT_EQ(evening.Count, 1);
    EXPECT_LT(evening.FromDate.Value, morning.ToDate.Value);
    // The totals join the two users and leave out the skipped one: 12345678901.2345 + 50 for the
    // sales, 170 + 60 = 230 paid, 2 + 1 bills. The dates run from bill 1 of 10:00 yesterday to
    // bill 3 of 02:59 today, both of user 7.
    const TposSummaryInfo& totals = point[0];
    EXPECT_TRUE(totals.Hit);
    EXPECT_EQ(totals.Sale, rtl::StrToCurr("12345678951.2345"));
    EXPECT_EQ(totals.Paid, rtl::StrToCurr("230"));
    EXPECT_EQ(totals.Count, 3);
    EXPECT_EQ(totals.FromDate.Value, morning.FromDate.Value);
    EXPECT_EQ(totals.ToDate.Value, morning.ToDate.Value);
    // Account 12 has a place but no bills. Hit tells such an empty place from a user whose sums
    // happen to be zero.
    EXPECT_FALSE(point[12].Hit);
    // Imported bills are no longer pending (the one left is the skipped user's).
    (void)Run();
    for (const TposSummaryInfo& user : TvqposSyncer().SummaryPos(syncer.Poses()[3]))
        EXPECT_FALSE(user.Hit);
}

TEST_F(TvqposSyncerTest, ACheckRunGivesAStagedBillWithoutPaymentsThePointsPayments) {
    LogIn();
    (void)Run();
    // Bill 1 stays staged and loses only its payments. A data run would pass it over as already
    // taken, so the check run is what can bring them back.
    Firm->Run("delete from \"VqposPayments\" where \"CpayMaster\" = (select \"CpblID\" from \"VqposBills\" where "
              "\"CpblRefID\" = 1)");
    const std::string payments =
        "select string_agg(concat_ws('|', \"CpblRefID\", \"CpayNumber\", coalesce(\"CpayMuniment\", 0), \"CpayValue\"), "
        "' ' order by \"CpblRefID\", \"CpayNumber\") from \"VqposPayments\" join \"VqposBills\" on \"CpblID\" = "
        "\"CpayMaster\"";
    EXPECT_EQ(Firm->Sql(payments), "2|0|0|30.0000 2|1|6|30.0000");
    // An export-only point is not checked.
    Firm->Run("update \"VqePoses\" set \"VqposExportOnly\" = true where \"VqposID\" = 3");
    (void)TvqposSyncer().ExecVqpos({csiCheck});
    EXPECT_EQ(Firm->Sql(payments), "2|0|0|30.0000 2|1|6|30.0000");
    EXPECT_TRUE(Log->Holds("Sync.................OK"));
    // An export-only point ends with OK, so that line alone does not show whether it was checked.
    // The missing "Check Data" does.
    EXPECT_FALSE(Log->Holds("Check Data"));
    Firm->Run("update \"VqePoses\" set \"VqposExportOnly\" = false where \"VqposID\" = 3");
    (void)TvqposSyncer().ExecVqpos({csiCheck});
    EXPECT_TRUE(Log->Holds("Check Data"));
    // The three payments come back with the numbers 0, 1 and 2 they had when first staged, and
    // bill 2, which still had its own, gets no second set.
    EXPECT_EQ(Firm->Sql(payments), "1|0|0|100.0000 1|1|4|49.9999 1|2|6|0.0001 2|0|0|30.0000 2|1|6|30.0000");
    EXPECT_EQ(StagedRefIDs(), "1,2,3") << "a check stages no bill";
}

TEST_F(TvqposSyncerTest, ClearingThePointsNeedsTheRightAndAYesAndThenClearsEveryReachablePointAlsoASuspendedOne) {
    // The messages below are compared with their Arabic texts, so that language has to be in place
    // before the boxes are shown.
    prmlangtest::TShippedLanguage language("Arabic");
    // The password is stored as the hash of "pw", the one LogIn sends for a named user. Nothing
    // here grants this user the right to clear.
    Firm->Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
              "('كاشير', 'cashier', false, '" + vqeSessions::HashPassword("pw") + "')");
    auto boxer = std::make_shared<prmtest::TRecordingBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    const std::string bills = "select count(*) from \"Bills\"";
    LogIn("cashier");
    if (HasFatalFailure()) return;
    // Yes is prepared although no question should come. If the right were not looked at, the
    // answer would let the clearing go through and the bills would be gone.
    boxer->Answer = mrYes;
    EXPECT_FALSE(TvqposSyncer().ClearPoses());
    ASSERT_EQ(boxer->Shown.size(), 1u) << "told, not asked";
    EXPECT_EQ(boxer->Shown[0].Msg, "لا تملك صلاحية مسح بيانات نقاط البيع");
    EXPECT_EQ(Point(bills), "5");

    // As the administrator the run stamps bills 1 to 3 first, so there is something to clear and
    // bill 4 remains as the one not yet imported.
    LogIn();
    (void)Run();
    boxer->Shown.clear();
    boxer->Answer = mrNo;
    EXPECT_FALSE(TvqposSyncer().ClearPoses());
    ASSERT_EQ(boxer->Shown.size(), 1u);
    EXPECT_EQ(boxer->Shown[0].Msg, "هل تريد مسح البيانات المرحلة من قواعد بيانات نقاط البيع؟");
    EXPECT_EQ(Point(bills), "5");
    // After a No the run must not even have reached a point, which the log shows by having no
    // clearing line.
    EXPECT_FALSE(Log->Holds("Clear ["));

    boxer->Answer = mrYes;
    EXPECT_TRUE(TvqposSyncer().ClearPoses());
    // The session stamp decides: bills 1 to 3 of this run and bill 5 with its older 77 are
    // removed, and bill 4 without one is kept.
    EXPECT_EQ(Point("select list(\"BilID\") from \"Bills\""), "4") << "the imported bills are gone";
    // Points 3 and 5 lead to the same database, so the clearing goes over it twice and the log has
    // the same line two times. Neither the suspension nor the differing code keeps point 5 out
    // here, unlike in a data run.
    int cleared = 0;
    for (const std::string& line : Log->Drained())
        cleared += line == "Clear [127.0.0.2] ................. OK";
    EXPECT_EQ(cleared, 2) << "the point and the suspended one on the same host";
    EXPECT_TRUE(Log->Holds("Host Not Found: pos-9.invalid"));
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(TvqposSyncerTest, TheActiveListVisitsOnlyItsPoints) {
    // Lifted so that the list alone decides on the visits, with the suspension playing no part.
    Firm->Run("update \"VqePoses\" set \"VqposSuspend\" = false where \"VqposID\" = 5");
    LogIn();
    {
        TvqposSyncer syncer;
        syncer.ActiveList() = {5, 9};
        (void)syncer.ExecVqpos({csiData});
    }
    EXPECT_TRUE(Log->Holds("PosCodeError[105 - 101]")) << "point 5 visited, its code is not the database's";
    EXPECT_TRUE(Log->Holds("Data Not Found: data@pos-9.invalid"));
    EXPECT_EQ(StagedRefIDs(), "") << "point 3 is not in the list";
    // A second syncer with a list of its own; the first had 5 and 9. That bills 1 to 3 are staged
    // now shows the earlier run left them untouched.
    TvqposSyncer syncer;
    syncer.ActiveList() = {3};
    (void)syncer.ExecVqpos({csiData});
    EXPECT_EQ(StagedRefIDs(), "1,2,3");
}

// A run posts what it staged: the point's bill of 10.00 of today (taken up to
// ToDate) becomes a sale of the point's kind, its tax split off exactly, with
// its cash payment and a voucher that balances.
TEST_F(TvqposSyncerTest, ARunPostsTheBillsItStaged) {
    // Leaves bill 4 as the point's sole bill, the children first and the bill rows last. It has no
    // payment rows either, so the payment checked at the end has to come from the bill's own cash
    // amount of 10.
    Direct->Execute("delete from \"BilPayments\"");
    Direct->Execute("delete from \"BilItems\" where \"BtmBill\" <> 4");
    Direct->Execute("delete from \"Bills\" where \"BilID\" <> 4");
    Firm->Run("update \"DasBarcodes\" set \"DbarUnity\" = null, \"DbarUntSize\" = 1 where \"DbarID\" = 41");
    Firm->Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
              "nothing");
    // The accounts the posting meets: 7 is the bill's user, 12 its customer, 510 the sales, 520
    // the tax and 600 the cash box.
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (7, 'كاشير الصباح'), (12, 'عميل نقدي'), (510, "
              "'المبيعات'), (520, 'ضريبة المخرجات'), (600, 'الصندوق')");
    // The 15 percent tax with its account, tied to material class 4, and through the class to
    // material 7, which is what the point's barcode 41 stands for. Each link is needed for the
    // posted line to carry its tax.
    Firm->Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
              "\"MtxAccount\") values (8, -1, 'VAT-O', 'ضريبة القيمة المضافة', 15, 520)");
    Firm->Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccSale\") values (4, 'مشروبات', 510)");
    Firm->Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (4, 8, 0)");
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (7, 'شاي', 4)");
    // Turns a kind object into the text kept in MunOptions, quoted as an SQL literal. The kinds
    // are thus written by their own classes and the test need not know their format.
    const auto kind = [](const auto& vKind) { return prmSQL::SQLStr(vKind->VQLString()).str(); };
    auto receipt = rtl::New<TDebitPaymentMuniment>();
    receipt->SetAccMove(600);
    Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
              "\"MunCategory\", \"MunOptions\") values (32, 'مبيعات نقاط البيع', 'SaleBill', false, 0, '', " +
              kind(rtl::New<TSaleBillMuniment>()) + "), (40, 'قبض نقاط البيع', 'DebitPayments', false, 0, '', " +
              kind(receipt) + ")");
    // The payment method 1 leads to the kind 40. The point's receipt setting below names the
    // method, 1, and not the kind, and the posted payment then shows 40.
    Firm->Run("insert into \"VqposPayMuniments\" (\"CpmnID\", \"CpmnCode\", \"CpmnName\", \"CpmnIsBank\", "
              "\"CpmnMuniment\") values (1, 'CASH', 'نقدي', false, 40)");
    Firm->Run("update \"VqePoses\" set \"VqposSaleMuniment\" = 32, \"VqposReceiptMuniment\" = 1, \"VqposAccCash\" = 600 "
              "where \"VqposID\" = 3");
    LogIn();
    {
        // Four hours into today, an hour past bill 4, which the point's day start would otherwise
        // leave for tomorrow.
        TvqposSyncer syncer;
        syncer.SetToDate(rtl::IncHour(rtl::Date(), 4));
        // Execute goes on to post what was staged, where the other tests call ExecVqpos and stop
        // at the staging.
        syncer.Execute({csiData});
    }
    EXPECT_EQ(StagedRefIDs(), "4");
    // The price holds no tax: 10 / 1.15 = 8.6957, and the rest, 1.3043, is the tax. The two make
    // 10.0000 again, so nothing is lost to rounding. The tax of a sale is kept negative.
    EXPECT_EQ(Firm->Sql("select concat_ws('|', b.\"BilMuniment\", b.\"BilAccount\", b.\"BilAccDealer\", i.\"BtmElement\", "
                        "i.\"BtmCredit\", round(i.\"BtmPrice\"::numeric, 4), i.\"BtmTax\") from \"Bills\" b join "
                        "\"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\""),
              "32|12|7|7|1.0000|8.6957|-1.3043");
    EXPECT_EQ(Firm->Sql("select concat_ws('|', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\") from "
                        "\"Payments\""),
              "40|10.0000|12|600");
    // Groups the entries by voucher and counts those whose debit and credit differ: none of the
    // two.
    EXPECT_EQ(Firm->Sql("select count(*) filter (where d <> c) || '/' || count(*) from (select sum(\"ItmDebit\") d, "
                        "sum(\"ItmCredit\") c from \"VouItems\" group by \"ItmMaster\") v"),
              "0/2");
    // The staged row is linked to the posted bill. The inner select would fail with more than one
    // bill, so this also shows there is just one.
    EXPECT_EQ(Firm->Sql("select \"CpblBilID\" = (select \"BilID\" from \"Bills\") from \"VqposBills\""), "t");
}

// An element run of point 3 with its two tills: the registry, the points and
// the master-data scripts, their values as the point stores them.
TEST_F(TvqposSyncerTest, AnElementsRunWritesThePointsMasterDataAsThePointStoresIt) {
    // Names with the prefix "aoptCompany" reach the point without "aopt"; the option on logging
    // must not. The apostrophes in the company's name test the quoting in the script sent to the
    // point.
    Firm->Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('AdminGroup', 0, "
              "'aoptCompanyName', 'مؤسسة ''النخيل'' للتجارة'), ('AdminGroup', 0, 'aoptCompanyTaxNumber', "
              "'300000000000003'), ('AdminGroup', 0, 'aoptLogDBActions', 'True')");
    // The first till has a number range in its options, with values beyond 32 bits; the second has
    // no options at all and must arrive with 0-0.
    TvqposOptions tillOptions;
    tillOptions.FromNumber = 500000000001;
    tillOptions.ToNumber = 500000009999;
    Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
              "\"VqposCur\", \"VqposOptions\") values (6, 'كاشير 1', '101-1', '', 3, 1, " +
              prmSQL::SQLStr(tillOptions.AsString()).str() + "), (7, 'كاشير 2', '101-2', '', 3, 1, null)");
    // The range 1000 to 1999 of the point itself goes into its registry as FromNumber and
    // ToNumber, while its row in Points shows 0-0. The group ids choose which employees,
    // customers, dealers, expense accounts, tables and scales are sent.
    Firm->Run("update \"VqePoses\" set \"VqposFromNumber\" = 1000, \"VqposToNumber\" = 1999, \"VqposEmpGroup\" = 20, "
              "\"VqposAccGroup\" = 21, \"VqposDlrGroup\" = 22, \"VqposExpenseGroup\" = 23, \"VqposOfferCode\" = 'RMD', "
              "\"VqposTblGroup\" = 1, \"VqposSclsGroup\" = 1 where \"VqposID\" = 3");
    // Three news of which one qualifies: the second is inactive and the third belongs to another
    // guid. The text has a line holding just "^", the separator of the script's statements, so a
    // script split without care would cut the value in two.
    Firm->Run("insert into \"NewsData\" (\"NsdID\", \"NsdGuid\", \"NsdText\", \"NsdIsActive\", \"NsdPriority\") "
              "values (1, 'vqePoses', E'خصم ''الجمعة''\\n^\\nعلى المشروبات', true, 2), (2, 'vqePoses', 'قديم', false, 1), "
              "(3, 'Turnboard', 'للشاشة', true, 1)");
    Firm->Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\") values (1, 'ميزان "
              "الخضار', 'S1', '21{5}{5}'), (2, 'ميزان آخر', 'S2', '')");
    Firm->Run("insert into \"SclsGroups\" (\"SclgID\", \"SclgName\", \"SclgItems\") values (1, 'الفرع', '{1}')");
    // Three fingerprints, two of employee 7 and one of account 30, which is not in the employee
    // group. The image of the first must not travel with its template.
    Firm->Run("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\", \"EmfImage\") values (7, 1, "
              "'FMD-7-1', 'img'), (7, 6, 'FMD-7-6', null), (30, 1, 'FMD-30', null)");
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'كاشير الصباح', 'E7'), (8, "
              "'كاشير المساء', ''), (30, 'مؤسسة ''النخيل''', 'C30'), (31, 'Dealer & Customer', 'C31'), (32, 'حساب "
              "خارج المجموعات', 'X')");
    // Accounts 30 and 31 are each in two groups, so their flags have to be joined: 30 is customer
    // and expense, 31 customer and dealer. Account 32 is in none and must not be sent.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (20, '{7,8}'), (21, '{30,31}'), (22, "
              "'{31}'), (23, '{30}')");
    TvqposUserOptions cashier;
    // The firm keeps the password enciphered, while the point is to get a digest. The check below
    // reads the options back and compares them with HashPassword of the same text.
    cashier.Password = prmClasses::prmTextEncrypt("1234");
    cashier.Admin = true;
    cashier.Rule = 2;
    // Only employee 7 gets options. Employee 8 is in the group without a row here and shows what a
    // member gets by default: no administrator and no rule.
    Firm->Run("insert into \"VqposUsers\" (\"CpusID\", \"CpusOptions\") values (7, " +
              prmSQL::SQLStr(cashier.AsString()).str() + ")");
    Firm->Run("insert into \"VqposRules\" (\"CprlID\", \"CprlName\", \"CprlGrants\") values (2, 'مشرف', "
              "E'Sale=1\\n^\\nReturn=1')");
    Firm->Run("insert into \"VqposOffers\" (\"CofrName\", \"CofrCode\", \"CofrFromDate\", \"CofrToDate\", "
              "\"CofrData\") values ('عرض رمضان', 'RMD', '2027-03-01', '2027-03-30', 'Items=1'), ('عرض الصيف', 'SUM', "
              "'2027-06-01', '2027-06-30', '')");
    Firm->Run("insert into \"VqposTables\" (\"CtblID\", \"CtblName\", \"CtblCode\") values (1, 'طاولة 1', 'T1'), (2, "
              "'طاولة 2', 'T2')");
    Firm->Run("insert into \"CtblGroups\" (\"CtbgID\", \"CtbgName\", \"CtbgItems\") values (1, 'الصالة', '{1}')");
    // One group with two members and one with none. The empty one must still be sent, with its own
    // flag.
    Firm->Run("insert into \"CmatGroups\" (\"CmtgID\", \"CmtgName\", \"CmtgItems\", \"CmtgIsMatGroup\") values (4, "
              "'مشروبات', '{41,42}', true), (5, 'فارغة', '{}', false)");
    Firm->Run("insert into \"VqposModifiers\" (\"CmodiID\", \"CmodiName\", \"CmodiQnt\", \"CmodiPrice\") values (1, "
              "'بدون سكر', null, 0.5000)");
    // An offer and a table the firm does not know. They must end up inactive, not deleted.
    Direct->Execute("insert into \"Offers\" (\"OfrID\", \"OfrName\", \"OfrInActive\") values (99, 'عرض قديم', 0)");
    Direct->Execute("insert into \"Tables\" (\"TblID\", \"TblName\", \"TblInActive\") values (9, 'طاولة قديمة', 0)");
    LogIn();
    // The steps' times are logged in debug mode.
    prmClasses::DebugMode = true;
    // Switches the debug mode off when the test's scope ends, also when the ASSERT below leaves it
    // early, so later tests do not inherit it.
    struct TDebugOff {
        ~TDebugOff() { prmClasses::DebugMode = false; }
    } debugOff;
    const Int64 session = TvqposSyncer().ExecVqpos({csiElements});
    ASSERT_GT(session, 0);
    EXPECT_FALSE(Log->Holds("Sync.................Error")) << ::testing::PrintToString(Log->Drained());

    // The system values are left out but for the currency, as they belong to the point itself. A
    // null is shown as "-", which is how the empty e-invoice values and the untouched material
    // list can be told from empty text.
    EXPECT_EQ(Point("select list(\"RegGuid\" || '/' || \"RegName\" || '=' || coalesce(\"RegValue\", '-'), ' | ') from "
                    "(select * from \"Registry\" where \"RegGuid\" <> 'System' or \"RegName\" = 'Currency' order by "
                    "\"RegGuid\", \"RegName\")"),
              "Company/CompanyName=مؤسسة 'النخيل' للتجارة | Company/CompanyTaxNumber=300000000000003 | "
              "Data/FromNumber=1000 | Data/ToNumber=1999 | EInvoice/compliance=- | EInvoice/guid=- | "
              "EInvoice/params={\"CurCode\": \"" + vqaClasses::AccAgent()->BaseCur().Code + "\", \"CurName\": \"" +
                  vqaClasses::AccAgent()->BaseCur().Name + "\"} | EInvoice/production=- | Materials/ActiveIDs=- | "
                  "System/Currency=1")
        << "the company's options without \"aopt\", none of the others; the e-invoice values without an agent";
    EXPECT_EQ(Point("select list(\"PntID\" || ':' || \"PntName\" || ':' || \"PntCode\" || ':' || \"PntFromNumber\" || '-' "
                    "|| \"PntToNumber\", ' | ') from (select * from \"Points\" order by \"PntID\")"),
              "3:فرع الملز:101:0-0 | 6:كاشير 1:101-1:500000000001-500000009999 | 7:كاشير 2:101-2:0-0");
    EXPECT_EQ(Point("select \"RulGrants\" from \"Rules\" where \"RulID\" = 2"), "Sale=1\n^\nReturn=1")
        << "a value holding a separator line stays whole";
    EXPECT_EQ(Point("select list(\"UsrID\" || ':' || \"UsrName\" || ':' || coalesce(\"UsrCode\", 'null') || ':' || "
                    "\"UsrIsAdmin\" || ':' || coalesce(\"UsrRule\", 0), ' | ') from (select * from \"Users\" order by "
                    "\"UsrID\")"),
              "7:كاشير الصباح:E7:1:2 | 8:كاشير المساء:null:0:0")
        << "empty text is null; a member without POS options gets the defaults";
    TvqposUserOptions stored;
    stored.SetAsString(Point("select \"UsrOptions\" from \"Users\" where \"UsrID\" = 7"));
    EXPECT_EQ(stored.Password, TvqposUserOptions::HashPassword("1234")) << "the digest, never the password";
    // The four digits are customer, expense, revenue and dealer: 1100 for account 30 and 1001 for
    // account 31.
    EXPECT_EQ(Point("select list(\"AccID\" || ':' || \"AccName\" || ':' || \"AccIsCustomer\" || \"AccIsExpense\" || "
                    "\"AccIsRevenue\" || \"AccIsDealer\", ' | ') from (select * from \"Accounts\" order by \"AccID\")"),
              "30:مؤسسة 'النخيل':1100 | 31:Dealer & Customer:1001")
        << "the flags of every group an account is in";
    // The firm gives the offer its id, so the expected text reads it from there. A missing start
    // date is shown as 2000-01-01, which marks the old offer's null.
    EXPECT_EQ(Point("select list(\"OfrID\" || ':' || \"OfrName\" || ':' || \"OfrInActive\" || ':' || "
                    "coalesce(\"OfrFromDate\", '2000-01-01'), ' | ') from (select * from \"Offers\" order by \"OfrName\")"),
              Firm->Sql("select \"CofrID\" from \"VqposOffers\" where \"CofrCode\" = 'RMD'") +
                  ":عرض رمضان:0:2027-03-01 | 99:عرض قديم:1:2000-01-01")
        << "only the point's code; the others become inactive";
    EXPECT_EQ(Point("select list(\"TblID\" || ':' || \"TblInActive\", ' ') from (select * from \"Tables\" order by "
                    "\"TblID\")"),
              "1:0 9:1");
    EXPECT_EQ(Point("select list(\"MgrpID\" || ':' || \"MgrpIsMatGroup\" || ':' || (select count(*) from \"MgrpItems\" "
                    "where \"MptmMaster\" = \"MgrpID\"), ' ') from (select * from \"MatGroups\" order by \"MgrpID\")"),
              "4:1:2 5:0:0");
    EXPECT_EQ(Point("select coalesce(\"ModiQnt\", -1) || ':' || \"ModiPrice\" from \"Modifiers\""), "-1.0000:0.5000");
    EXPECT_EQ(Point("select list(\"NsdID\" || ':' || \"NsdIsActive\" || ':' || \"NsdPriority\" || ':' || "
                    "\"NsdText\", ' | ') from (select * from \"NewsData\" order by \"NsdID\")"),
              "1:1:2:خصم 'الجمعة'\n^\nعلى المشروبات")
        << "only the points' active news, a separator line and a quote whole";
    EXPECT_EQ(Point("select list(\"UsfpUser\" || ':' || \"UsfpFinger\" || ':' || \"UsfpFMD\" || ':' || "
                    "coalesce(\"UsfpImage\", 'null'), ' | ') from (select * from \"UsrFingers\" order by \"UsfpUser\", "
                    "\"UsfpFinger\")"),
              "7:1:FMD-7-1:null | 7:6:FMD-7-6:null")
        << "the employee group's fingerprints, their templates without images";
    EXPECT_EQ(Point("select list(\"SclsID\" || ':' || \"SclsName\" || ':' || \"SclsParser\" || ':' || "
                    "\"SclsSyncID\", ' | ') from \"Scales\""),
              "1:ميزان الخضار:21{5}{5}:" + std::to_string(session))
        << "the scales of the point's group, stamped with the run's session";
    for (const char* title : {"NewsData", "Rules", "Employees", "Accounts", "PayMuniments", "Currencies", "Units",
                              "Materials", "Groups", "Modifiers", "MatPrinters", "Scales", "Offers", "Tables",
                              "Bookings"})
        EXPECT_TRUE(Log->Holds(std::string("Run [") + title + "]")) << title;

    // A second run rebuilds the groups, not adding to them.
    (void)TvqposSyncer().ExecVqpos({csiElements});
    // Still the two members of group 4. Had the second run added to them, there would be four.
    EXPECT_EQ(Point("select count(*) from \"MgrpItems\""), "2");
}

TEST_F(TvqposSyncerTest, ADataRunSendsTheAccountsSettingsWithNullsForNoDiscountAndAPricesOnlyRow) {
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (30, 'عميل'), (31, 'عميل آخر')");
    // Account 30 has a rate and a rounding but neither discount nor limit. The two must arrive as
    // null, since a 0 would read as a value set on purpose.
    Firm->Run("insert into \"VqposAccInfo\" (\"CanfAccount\", \"CanfNumber\", \"CanfPriceRate\", \"CanfPriceRound\") "
              "values (30, 0, 1.5000, 0.2500)");
    Firm->Run("insert into \"VqposAccMatPrices\" (\"CampAccount\", \"CampMaterials\") values (31, "
              "'[{\"ID\":41,\"Price\":9.5}]')");
    // A leftover at the point for an account that has no settings in the firm; the run must remove
    // it.
    Direct->Execute("insert into \"AccInfo\" (\"AcnfAccount\") values (77)");
    LogIn();
    prmClasses::DebugMode = true;
    struct TDebugOff {
        ~TDebugOff() { prmClasses::DebugMode = false; }
    } debugOff;
    (void)Run();
    // A null shows as -1, so a true 0 stays visible: the balance of 30 is 0.0000, whereas 31,
    // which has prices alone, has null in the four number columns.
    EXPECT_EQ(Point("select list(\"AcnfAccount\" || ':' || coalesce(\"AcnfBalance\", -1) || ':' || "
                    "coalesce(\"AcnfDiscount\", -1) || ':' || coalesce(\"AcnfLimit\", -1) || ':' || "
                    "coalesce(\"AcnfPriceRate\", -1) || ':' || coalesce(\"AcnfMatPrices\", '-'), ' | ') from (select * "
                    "from \"AccInfo\" order by \"AcnfAccount\")"),
              "30:0.0000:-1.0000:-1.0000:1.5000:- | 31:-1.0000:-1.0000:-1.0000:-1.0000:[{\"ID\":41,\"Price\":9.5}]")
        << "no discount and no limit are nulls; an account with prices only gets a row of them; 77 is gone";
    EXPECT_TRUE(Log->Holds("Run [AccInfo]"));
    EXPECT_EQ(StagedRefIDs(), "1,2,3");
}

namespace {
// A desktop that holds Ctrl down while it is installed.
class TCtrlDesktop : public osDesktop::TDefaultDesktop {
public:
    // 0x11 is the Windows virtual-key code of Ctrl. Other keys are reported as up, so nothing else
    // that reads the keyboard is set off.
    bool IsKeyDown(int vVirtualKey) const override { return vVirtualKey == 0x11; }
};
} // namespace

// 2,000 barcodes of 1,000 materials (two each) at a retail price of 11.25;
// material 1000 has no retail price and its barcodes a price of their own
// of 9.50; material 999 is inactive.
TEST_F(TvqposSyncerTest, TheMaterialsGoWhenTheirRowOrPricesChangedAllOfThemWithCtrlOrANewCurrency) {
    // Removes row 41 of SetUp, so the dictionary consists of the barcodes inserted below and the
    // counts come out even.
    Firm->Run("delete from \"DasBarcodes\"");
    Firm->Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
              "3.75) on conflict (\"CurID\") do update set \"CurEqu\" = excluded.\"CurEqu\"");
    Firm->Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
    Firm->Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر التجزئة')");
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmInactive\") select n, 'مادة ' || n, n = 999 "
              "from generate_series(1, 1000) n");
    // Barcode n belongs to material n / 2 + 1, in whole numbers: n = 0 and 1 to material 1, 1996
    // and 1997 to the inactive 999, 1998 and 1999 to 1000. At the point the ids run from 1, so
    // B00000 is 1 and B01999 is 2000.
    Firm->Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", "
              "\"MbrPrice\") select n / 2 + 1, n % 2, 'B' || lpad(n::text, 5, '0'), 50, 9.5 from generate_series(0, 1999) "
              "n");
    // The series ends at 999, one short of the materials, so that 1000 is left to the barcodes'
    // own price of 9.5.
    Firm->Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") select n, 1, "
              "50, 11.25 from generate_series(1, 999) n");
    Firm->Run("update \"VqePoses\" set \"VqposSalePrice\" = 1 where \"VqposID\" = 3");
    // Reads the point's counter of written materials and sets it back to 0, so each call tells the
    // writes since the one before. A run whose writes are not read here would be added to the
    // next.
    const auto writes = [&] {
        const std::string count = Point("select \"MwCount\" from \"MatWrites\"");
        Direct->Execute("update \"MatWrites\" set \"MwCount\" = 0");
        return count;
    };
    const std::string activeIDs = "select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Materials' and "
                                  "\"RegName\" = 'ActiveIDs'";
    const std::string prices = "select list(\"MatID\" || ':' || \"MatCode\" || ':' || \"MatUnitName\" || ':' || "
                               "\"MatPrice\", ' ') from (select * from \"Materials\" where \"MatID\" in (1, 2, 1999, "
                               "2000) order by \"MatID\")";
    LogIn();
    // A new syncer each time, which matters for the step with Ctrl, as the key is looked at when
    // the syncer is created.
    const auto run = [&] { (void)TvqposSyncer().ExecVqpos({csiElements}); };
    run();
    EXPECT_FALSE(Log->Holds("Sync.................Error")) << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(writes(), "1998") << "every active barcode";
    const std::string ids = Point(activeIDs);
    // Commas plus one give the number of ids: 2000 barcodes less the two of material 999.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ',') + 1, 1998);
    const std::string inactive = Firm->Sql("select string_agg(\"DbarID\"::text, ',') from \"DasBarcodes\" where "
                                           "\"DbarElement\" = 999");
    EXPECT_EQ(Point("select count(*) from \"Materials\" where \"MatCode\" in ('B01996', 'B01997')"), "0");
    // List and id are both wrapped in commas, so that an id is not found as a part of a longer
    // one.
    EXPECT_EQ(("," + ids + ",").find("," + inactive.substr(0, inactive.find(',')) + ","), std::string::npos)
        << "an inactive barcode is neither written nor listed";
    EXPECT_EQ(Point(prices), "1:B00000:حبة:11.2500 2:B00001:حبة:11.2500 1999:B01998:حبة:9.5000 2000:B01999:حبة:9.5000")
        << "without a retail price, the barcode's own";

    run();
    EXPECT_EQ(writes(), "0") << "nothing changed";
    EXPECT_EQ(Point(activeIDs), ids);

    // One price row changes, and material 1 has two barcodes, so exactly two rows may go. Barcode
    // 3 belongs to material 2 and keeps 11.2500.
    Firm->Run("update \"MatPrices\" set \"MtpValue\" = 12.5 where \"MtpElement\" = 1");
    run();
    EXPECT_EQ(writes(), "2") << "the material's two barcodes only";
    EXPECT_EQ(Point("select list(\"MatPrice\", ' ') from \"Materials\" where \"MatID\" <= 3"), "12.5000 12.5000 11.2500");

    {
        // SetDesktop gives back the desktop it replaces, which is put in place again right after
        // the run, so the later runs see no key held.
        const std::shared_ptr<osDesktop::IDesktop> before = osDesktop::SetDesktop(std::make_shared<TCtrlDesktop>());
        run();
        (void)osDesktop::SetDesktop(before);
    }
    EXPECT_EQ(writes(), "1998") << "Ctrl held at the syncer's creation writes every row";

    // The point goes over to dollars; it has no open tickets.
    Firm->Run("update \"VqePoses\" set \"VqposCur\" = 2 where \"VqposID\" = 3");
    // The registry of the point still says 1 and the firm now says 2. Without open tickets the run
    // goes on, and since the stored prices are in the old currency all of them have to be written
    // anew.
    run();
    EXPECT_EQ(writes(), "1998") << "a new currency writes every row";
    // The firm's prices are divided by the new currency's rate: 12.5 / 3.75 = 3.3333 and 9.5 /
    // 3.75 = 2.5333, kept to four decimals.
    EXPECT_EQ(Point(prices), "1:B00000:حبة:3.3333 2:B00001:حبة:3.3333 1999:B01998:حبة:2.5333 2000:B01999:حبة:2.5333")
        << "12.50 and 9.50 riyals at 3.75";
    EXPECT_EQ(Point("select \"MatPrice\" || '' from \"Materials\" where \"MatID\" = 3"), "3.0000") << "11.25 at 3.75";
    run();
    EXPECT_EQ(writes(), "0") << "the point keeps its new currency";
}

TEST_F(TvqposSyncerTest, APointGetsOnlyItsOwnEInvoiceAgentWithItsCredentialsAsTheFirmKeepsThemAndNeverLogged) {
    const std::string compliance = prmClasses::prmTextEncrypt("{\"secret\":\"compliance-secret\"}");
    const std::string production = prmClasses::prmTextEncrypt("{\"secret\":\"production-secret\"}");
    // Both agents have the same guid and differ in their UUID, so the point's own can be found by
    // the UUID alone. The second has other values throughout, which would show if the two were
    // mixed up.
    Firm->Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgTaxNumber\", \"EnvgParams\", "
              "\"EnvgCompliance\", \"EnvgProduction\") values ('a1b2', '{5E1F}', 'وكيل الفرع', '300000000000003', "
              "'{\"Portal\": \"sim\"}', '" + compliance + "', '" + production +
              "'), ('zz99', '{5E1F}', 'وكيل آخر', '311111111111113', '{\"Portal\": \"other\"}', 'other-c', 'other-p')");
    Firm->Run("update \"VqePoses\" set \"VqposEinvAgent\" = 'a1b2' where \"VqposID\" = 3");
    LogIn();
    (void)TvqposSyncer().ExecVqpos({csiDelivers});
    const auto value = [&](const char* vName) {
        return Point(std::string("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'EInvoice' and \"RegName\" = '") +
                     vName + "'");
    };
    EXPECT_EQ(value("guid"), "{5E1F}");
    // Compared with the enciphered text made above, so the value must arrive unchanged, neither
    // deciphered nor enciphered again on the way.
    EXPECT_EQ(value("compliance"), compliance) << "enciphered, as stored";
    EXPECT_EQ(value("production"), production);
    const std::string params = value("params");
    EXPECT_NE(params.find("\"Portal\": \"sim\""), std::string::npos) << params;
    EXPECT_EQ(params.find("other"), std::string::npos) << "nothing of another point's agent";
    // Looks through the log for the enciphered production value and for the word "secret", which
    // stands in both plain texts, so a credential written out deciphered would be noticed too.
    for (const std::string& line : Log->Drained()) {
        EXPECT_EQ(line.find(production), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

// Three materials' barcodes: 41 with a picture, 42 with an empty
// attachment, 43 without any; material 8 carries barcode "TEA-07" too, with
// a picture of its own, which is not 41's.
TEST_F(TvqposSyncerTest, AnImagesRunSendsEachBarcodesPictureAsBase64AndAnEmptyOneAsNull) {
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (7, 'شاي'), (8, 'شاي مستورد'), (9, 'قهوة')");
    // Barcode 44 has the text of 41 and belongs to material 8. The pictures hang on the firm's
    // barcodes, which are found by text and material together; by the text alone, 41 and 44 could
    // swap theirs.
    Firm->Run("insert into \"DasBarcodes\" (\"DbarID\", \"DbarBarcode\", \"DbarElement\", \"DbarUnity\", "
              "\"DbarUntSize\") values (42, 'COF-01', 9, 50, 1), (43, 'COF-02', 9, 50, 1), (44, 'TEA-07', 8, 50, 1)");
    Firm->Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (7, 0, 'TEA-07'), "
              "(8, 0, 'TEA-07'), (9, 0, 'COF-01'), (9, 1, 'COF-02')");
    // A user the firm does not know, placed to see that an images run leaves the other master data
    // alone.
    Direct->Execute("insert into \"Users\" (\"UsrID\", \"UsrName\") values (99, 'مستخدم قديم')");
    LogIn();
    TvqeSession* session = vqeSession();
    // Stores bytes as an attachment of the session and gives its id as text for the updates below.
    // The stream is set back to its start, as after the writing it stands at the end, and an empty
    // text writes nothing and makes an attachment of size 0.
    const auto attach = [&](const std::string& vName, const std::string& vBytes) {
        TMemoryStream stream;
        if (!vBytes.empty()) stream.WriteBuffer(vBytes.data(), static_cast<int64_t>(vBytes.size()));
        stream.SetPosition(0);
        TAttachmentsRec rec;
        rec.Name = vName;
        rec.Extension = vName.substr(vName.rfind('.'));
        rec.Size = static_cast<Int64>(vBytes.size());
        Int64 id = 0;
        prmDB::TRExecute(
            *session->Transaction(), [&](TkvcSQLTransaction&) { id = session->InsertAttachemnt(rec, stream); }, false);
        EXPECT_NE(id, 0) << vName;
        return std::to_string(id);
    };
    // The length 8 is given for the signature, and the word after it has four letters of two bytes
    // each in UTF-8, so the size expected at the point is 16.
    const std::string tea = attach("شاي.png", std::string("\x89PNG\r\n\x1a\n", 8) + "صورة");
    const std::string empty = attach("فارغة.jpg", "");
    const std::string imported = attach("مستورد.png", "other");
    Firm->Run("update \"MatBarcodes\" set \"MbrImage\" = " + tea + " where \"MbrElement\" = 7");
    Firm->Run("update \"MatBarcodes\" set \"MbrImage\" = " + empty + " where \"MbrBarcode\" = 'COF-01'");
    Firm->Run("update \"MatBarcodes\" set \"MbrImage\" = " + imported + " where \"MbrElement\" = 8");

    (void)TvqposSyncer().ExecVqpos({csiImages});
    EXPECT_FALSE(Log->Holds("Sync.................Error")) << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(Point("select list(\"ImgGuid\" || ':' || \"ImgID\" || ':' || \"ImgExt\" || ':' || \"ImgSize\" || ':' || "
                    "coalesce(\"ImgData\", 'null'), ' | ') from (select * from \"Images\" order by \"ImgID\")"),
              // Base64 of 89 50 4E 47 0D 0A 1A 0A and the UTF-8 of "صورة"; of "other".
              "Materials:41:.png:16:iVBORw0KGgrYtdmI2LHYqQ== | Materials:42:.jpg:0:null | Materials:44:.png:5:b3RoZXI=")
        << "a barcode without a picture sends none; another material's barcode of the same text keeps its own";
    EXPECT_EQ(Point("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Data' and \"RegName\" = 'ToNumber'"),
              "0")
        << "the system values go with the images";
    EXPECT_EQ(Point("select list(\"UsrID\") from \"Users\""), "99") << "no other master data";

    // A point of a material group gets only its materials' pictures.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (24, '{9}')");
    Firm->Run("update \"VqePoses\" set \"VqposMatGroup\" = 24 where \"VqposID\" = 3");
    Direct->Execute("delete from \"Images\"");
    (void)TvqposSyncer().ExecVqpos({csiImages});
    EXPECT_EQ(Point("select list(\"ImgID\") from \"Images\""), "42");
}

// The builders' scripts run statement by statement on the point as the
// buffer walks them.
TEST_F(TvqposSyncerTest, TheBuildersNoRunCallsWriteThePointsVarietiesPartsAndAccountDescriptors) {
    TvqposOptions tillOptions;
    tillOptions.FromNumber = 500000000001;
    tillOptions.ToNumber = 500000009999;
    Firm->Run("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\", "
              "\"VqposCur\", \"VqposOptions\") values (6, 'كاشير ''1''', '101-1', '', 3, 1, " +
              prmSQL::SQLStr(tillOptions.AsString()).str() + ")");
    Firm->Run("update \"VqePoses\" set \"VqposAccGroup\" = 21, \"VqposAccDscGroup\" = 40 where \"VqposID\" = 3");
    // Names with apostrophes and with a backslash at the end. Firebird takes a backslash in a
    // literal as it is, so doubling it, or letting it cover the closing quote, would change the
    // stored name.
    Firm->Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\", \"SelmBarcode\") values (60, 'أحمر', 'R'), (61, "
              "'Large ''XL''', ''), (62, 'C:\\till\\', 'B\\1')");
    // The parts of 41 are inserted with their numbers reversed: 42 is number 1 and 43 number 0.
    // The export must go by the number, so 43 gets id 1 and 42 id 2, and the count goes on to 3
    // with the next composite. The part without an element arrives as null.
    Firm->Run("insert into \"TrvSubMaterials\" (\"SsmatMaster\", \"SsmatNumber\", \"SsmatElement\", \"SsmatQnt\") "
              "values (41, 1, 42, 2.5000), (41, 0, 43, 1), (44, 0, null, 0.2500)");
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (30, 'عميل'), (32, 'حساب آخر')");
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (21, '{30}')");
    Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\") values (70, 'السجل التجاري'), (71, 'الهاتف')");
    Firm->Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgItems\") values (40, 'واصفات الفروع', '{70}')");
    // Four values of which one may go: the second has a descriptor outside the group, the third an
    // account outside the point's group, and the fourth belongs to documents and not to elements.
    Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\") values ('Elements', "
              "30, 70, 'سجل ''1010'''), ('Elements', 30, 71, '0500'), ('Elements', 32, 70, 'خارج المجموعة'), "
              "('Documents', 30, 70, 'ليس حسابًا')");
    // A leftover part. The export replaces the table's content, so it must be gone afterwards.
    Direct->Execute("insert into \"posSubItems\" values (9, 99, 99, 1)");
    LogIn();
    TvqposSyncer syncer;
    // Fills by hand what the builders below are given here: the firm's transaction and the record
    // of point 3. The record is read after the updates above, so it holds the two groups.
    TSyncData data;
    data.PGTR = vqeSession()->Transaction();
    data.Pos = TVqePosesRec::Create(*data.PGTR, 3);
    // Walks the script from the first statement to the end and executes each on the point, leaving
    // out empty ones. The ASSERT on a missing script returns from this lambda only, and the checks
    // that follow then fail on the absent rows.
    const auto run = [&](const std::unique_ptr<TprmSQLScriptBuffer>& vScript) {
        ASSERT_NE(vScript, nullptr);
        for (vScript->First(); !vScript->Eof(); vScript->Next())
            if (!vScript->StatementIsEmpty()) Direct->Execute(vScript->SQLStatement());
    };
    run(syncer.ExportPointsScript(data));
    run(syncer.ExportVarietiesScript(data));
    run(syncer.ExportSubMaterialsScript(data));
    run(syncer.ExportAccDescriptorsScript(data));
    EXPECT_EQ(Point("select list(\"PntID\" || ':' || \"PntName\" || ':' || \"PntFromNumber\" || '-' || \"PntToNumber\", "
                    "' | ') from (select * from \"Points\" order by \"PntID\")"),
              "3:فرع الملز:0-0 | 6:كاشير '1':500000000001-500000009999");
    // A variety without a barcode gets a null code, and its position is its own id.
    EXPECT_EQ(Point("select list(\"VarID\" || ':' || \"VarName\" || ':' || coalesce(\"VarCode\", 'null') || ':' || "
                    "\"VarPosition\", ' | ') from (select * from \"posVarieties\" order by \"VarID\")"),
              "60:أحمر:R:60 | 61:Large 'XL':null:61 | 62:C:\\till\\:B\\1:62")
        << "quotes doubled and a backslash as Firebird reads it";
    EXPECT_EQ(Point("select list(\"MtsiID\" || ':' || \"MtsiMaster\" || ':' || coalesce(\"MtsiMaterial\", 0) || ':' || "
                    "\"MtsiValue\", ' | ') from (select * from \"posSubItems\" order by \"MtsiID\")"),
              "1:41:43:1.0000 | 2:41:42:2.5000 | 3:44:0:0.2500")
        << "replaced whole, numbered from 1 in each composite's order";
    // The code is made of "POS" and the descriptor's id. Descriptor 71 is not in group 40 and is
    // not sent.
    EXPECT_EQ(Point("select list(\"DscID\" || ':' || \"DscClass\" || ':' || \"DscName\" || ':' || \"DscCode\", ' | ') "
                    "from \"posDescriptors\""),
              "70:10:السجل التجاري:POS70");
    EXPECT_EQ(Point("select list(\"AdscAccount\" || ':' || \"AdscDescriptor\" || ':' || \"AdscValue\", ' | ') from "
                    "\"posAccDescriptors\""),
              "30:70:سجل '1010'")
        << "only the group's descriptors of the point's accounts";

    // Changed in the record in memory alone, not in the firm, which shows that the builder goes by
    // the record it is given.
    data.Pos.AccDscGroup = 0;
    EXPECT_EQ(syncer.ExportAccDescriptorsScript(data), nullptr) << "no descriptor group, no script";
}
