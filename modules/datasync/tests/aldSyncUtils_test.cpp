// The Aldelo synchroniser's master-data export into a point's store (an
// SQLite file of the test's own with the Aldelo tables the export writes),
// from a firm with the data-sync project: employees, customers with their
// credit accounts and the menu as the point stores them, a second export
// that changes nothing but the menu items' GUIDs, and a failing statement
// that leaves the store as it was.

#include "modules/datasync/syncers/aldSyncUtils.h"
#include "modules/datasync/tests/aldStoreTesting.h"
#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "base/db/tests/kvcSQLiteTesting.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// A data-sync agent that takes everything from TdasAgent but its class name. The name is the same
// string that SetUp registers it under, so change both together.
class TAldTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TAldTestDasAgent"; }
};

// SetUp makes an SQLite store and a PostgreSQL firm. A test then fills the firm, calls LogIn, runs
// Export and reads the store back as text through Rows. The session lives in the engines' core and
// the log in the process's logger, not in the fixture alone, so TearDown has to take both back.
class TaldSyncerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        for (const std::string& sql : aldtest::ExportSchema())
            Store.Execute(sql);
        Firm = std::make_unique<dastest::TSyncFirm>(false);
        // A fatal failure here makes gtest skip the test body, while TearDown still runs. TearDown
        // must therefore work on a half-made fixture.
        ASSERT_TRUE(Firm->Made);
        {
            // The inner braces end the transaction before the agents are registered. The
            // administrator made here is the user LogIn connects as.
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // Registered before any session connects, because LogIn expects dasAgent() to exist once
        // Connect has returned.
        RegisterAgents<TAldTestDasAgent>("TAldTestDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        // The logger is shared by the whole process. Left in place, it would go on collecting the
        // lines of later tests in this test's log.
        prmClasses::Log()->SetLogger(nullptr);
        // The core owns the session that LogIn added. Clearing it here, before the members are
        // destroyed, ends it while Firm still exists.
        prmEngines::Core()->Sessions()->Clear();
    }
    // Returns void because gtest's ASSERT macros need it. The raw pointer is taken before the
    // move, since the unique_ptr is empty afterwards and the session still has to be connected.
    void LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
    }
    // Reads the point's record anew for each export and hands the syncer an open SQLite
    // connection. The path and template handling of ProcessData plays no part here.
    bool Export() { return TaldSyncer().ExportPos(TAldPosesRec::Create(Firm->Reader(), 2), *Store.Connection); }
    // Every row of vSQL's first column joined by " | ".
    std::string Rows(const std::string& vSQL) {
        // The inner query must name its column v. A null operand makes a whole || chain null, and
        // group_concat skips nulls, so a row with one null column would be missing from the text
        // instead of showing a gap.
        return Store.Text("select group_concat(v, ' | ') from (" + vSQL + ")");
    }

    kvctest::TSQLiteFile Store{"aldelo.sqlite"};
    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<dastest::TSyncFirm> Firm;
    // Shared, because the logger is handed the same object while the tests read its lines.
    std::shared_ptr<dastest::TSyncerLogLines> Log = std::make_shared<dastest::TSyncerLogLines>();
};

// Point 2: employees of group 20 (jobs descriptor 1, security 2), customers
// of 21, materials of 22 (group descriptor 3, category 4, position 5, second
// language 6) priced by kind 1.
void AldMasterData(dastest::TSyncFirm& vFirm) {
    vFirm.Run("insert into \"AldPoses\" (\"AdpID\", \"AdpName\", \"AdpHost\", \"AdpEmpGroup\", \"AdpAccGroup\", "
              "\"AdpDscJob\", \"AdpDscSecurity\", \"AdpMatGroup\", \"AdpDscGroup\", \"AdpDscCategory\", \"AdpDscIndex\", "
              "\"AdpDscMatLang\", \"AdpSalePrice\") values (2, 'مطعم العليا', '127.0.0.2', 20, 21, 1, 2, 22, 3, 4, 5, 6, "
              "1)");
    // DclNumber is exported too: the 3 of job 11 becomes its default security level and the 2 of
    // group 31 its display index.
    vFirm.Run("insert into \"DscLists\" (\"DclID\", \"DclDescriptor\", \"DclName\", \"DclNumber\") values (11, 1, "
              "'كاشير', 3), (12, 2, 'مشرف', 0), (31, 3, 'مشروبات ساخنة', 2), (41, 4, 'قهوة', 0)");
    // 7's name is 20 characters long.
    vFirm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'عبدالرحمن بن محمد ال', "
              "'E7'), (8, 'سالم', 'E8'), (30, 'مؤسسة ''النخيل''', '0500000001')");
    // Employees and customers are rows of the same Accounts table; membership of group 20 or 21
    // decides which of the store's tables a row goes to.
    vFirm.Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (20, '{7,8}'), (21, '{30}'), (22, "
              "'{41,42}')");
    // The values are text whose meaning depends on the descriptor: 1 to 4 hold the ID of a
    // DscLists row, 5 a plain number and 6 plain text. Employee 8 has no job row and a security
    // value, 999, that no list row bears; material 42 has no row at all. These gaps drive the
    // fallbacks checked later.
    vFirm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\") values "
              "('Elements', 7, 1, '11'), ('Elements', 7, 2, '12'), ('Elements', 8, 2, '999'), ('Elements', 41, 3, "
              "'31'), ('Elements', 41, 4, '41'), ('Elements', 41, 5, '33'), ('Elements', 41, 6, 'Arabic coffee with "
              "cardamom and saffron')");
    vFirm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (41, 'قهوة عربية بالهيل والزعفران'), (42, "
              "'ماء')");
    vFirm.Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر المطعم')");
    vFirm.Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'فنجان')");
    // The price kind 1 matches the point's AdpSalePrice. Material 42 gets no price, so its export
    // has to fall back.
    vFirm.Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (41, 1, 50, "
              "12.5000)");
}

TEST_F(TaldSyncerTest, AnExportWritesEmployeesCustomersAndTheMenuAndASecondChangesOnlyTheItemsGuids) {
    AldMasterData(*Firm);
    LogIn();
    ASSERT_TRUE(Export()) << ::testing::PrintToString(Log->Drained());
    // List value 12 belongs to the security descriptor, so it makes no job title.
    EXPECT_EQ(Rows("select JobTitleID || ':' || JobTitleText || ':' || DefaultSecurityLevel as v from JobTitles"),
              "11:كاشير:3");
    // Employee 8 has no job and gets title 1. ElmCode serves as both last name and access code,
    // and for employee 8 it also stands in for the security level. The cut counts characters, not
    // bytes: the Arabic name would end much earlier at 15 bytes.
    EXPECT_EQ(Rows("select EmployeeID || ':' || FirstName || ':' || LastName || ':' || JobTitleID || ':' || "
                   "SecurityLevel || ':' || AccessCode as v from EmployeeFiles order by EmployeeID"),
              "7:عبدالرحمن بن مح:E7:11:مشرف:E7 | 8:سالم:E8:1:E8:E8")
        << "15 characters of the name; a security value naming no list value gives the code";
    // The doubled quotes of the firm's SQL literal are single ones in the data, so this also shows
    // that a name with quotes reaches the store unchanged. ElmCode gives both the phone number and
    // the scan code.
    EXPECT_EQ(Rows("select f.CustomerName || ':' || f.PhoneNumber || ':' || c.TotalCreditLimit || ':' || "
                   "c.CreditAccountExpireDate || ':' || c.CreditAccountStatus || ':' || c.ScanCode as v from "
                   "CustomerFiles f join CustomerCreditAccounts c using (CustomerID)"),
              "مؤسسة 'النخيل':0500000001:100000:01/01/2020:1:0500000001");
    // Item 42 shows the defaults: group and category 0, price 1, its own ID as the position and
    // its name as the second-language text.
    EXPECT_EQ(Rows("select MenuItemID || ':' || MenuItemText || ':' || MenuGroupID || ':' || MenuCategoryID || ':' || "
                   "DefaultUnitPrice || ':' || DisplayIndex || ':' || SecLangMenuItemText as v from MenuItems order by "
                   "MenuItemID"),
              "41:قهوة عربية بالهيل والز:31:41:12.5:33:Arabic coffee with car | 42:ماء:0:0:1:42:ماء")
        << "texts cut to 22; no price of the kind gives 1; the position as read when inserted";
    EXPECT_EQ(Rows("select MenuGroupID || ':' || MenuGroupText || ':' || DisplayIndex as v from MenuGroups"),
              "31:مشروبات ساخنة:2");
    // MenuItems is left out because its GUIDs are expected to change. An empty table would make
    // the whole chain null, since group_concat over no rows is null.
    const std::string tables = "select (select group_concat(RowGUID) from JobTitles) || (select group_concat(RowGUID) "
                               "from EmployeeFiles) || (select group_concat(RowGUID) from CustomerFiles) || (select "
                               "group_concat(RowGUID) from CustomerCreditAccounts) || (select group_concat(RowGUID) "
                               "from MenuGroups) || (select group_concat(RowGUID) from MenuCategories) as v";
    // Both texts must be taken before the second export, which has nothing else to be compared
    // with.
    const std::string guids = Rows(tables);
    const std::string items = Rows("select RowGUID as v from MenuItems order by MenuItemID");

    ASSERT_TRUE(Export());
    EXPECT_EQ(Rows(tables), guids) << "a second export changes no row but the menu items'";
    EXPECT_NE(Rows("select RowGUID as v from MenuItems order by MenuItemID"), items);
    // Worked through: 33 gives 32 mod 32 = 0, and 42 gives 41 mod 32 = 9. The first export had
    // stored 33 and 42 as they were.
    EXPECT_EQ(Rows("select MenuItemID || ':' || DisplayIndex as v from MenuItems order by MenuItemID"), "41:0 | 42:9")
        << "updated, the position goes to (position - 1) mod 32";
    EXPECT_EQ(Rows("select count(*) as v from CustomerCreditAccounts"), "1");
}

// Only the menu item table is replaced, so the earlier inserts succeed and there is something to
// roll back.
TEST_F(TaldSyncerTest, AFailingStatementLeavesTheStoreAsItWas) {
    AldMasterData(*Firm);
    // A menu item whose text the store refuses, after the employees went in.
    Store.Execute("drop table MenuItems");
    // The check refuses the text of material 42 but lets that of 41 through. The other columns
    // stay as the export needs them, so that the text is what fails.
    Store.Execute("create table MenuItems (MenuItemID integer primary key, MenuItemText varchar(22) check "
                  "(MenuItemText <> 'ماء'), MenuGroupID integer, MenuCategoryID integer, DefaultUnitPrice numeric, "
                  "RowGUID varchar(38), DisplayIndex integer, MenuItemInActive boolean, SecLangMenuItemText "
                  "varchar(22), MenuItemNotification integer, MenuItemType integer, ShowCaption boolean, "
                  "MenuItemInStock boolean, MenuItemDiscountable boolean)");
    LogIn();
    // The failure comes back as false and a log line, not as an exception.
    EXPECT_FALSE(Export());
    EXPECT_TRUE(Log->Holds("Sync.................Error"));
    EXPECT_EQ(Rows("select count(*) as v from EmployeeFiles") + "/" + Rows("select count(*) as v from MenuItems"), "0/0")
        << "one transaction of the store: nothing of the export stays";
}

// Goes through ProcessData, which takes a path, because Export hands over a connection that is
// already open.
TEST_F(TaldSyncerTest, AMissingDatabaseWithoutATemplateIsLoggedAndNothingIsMade) {
    LogIn();
    const kvtest::TempDir folder;
    const std::string path = folder.File("data.mdb");
    TaldSyncer syncer;
    // Points into the new, empty folder, so neither the database nor its template exists.
    syncer.FTemplateName = folder.File("none.mdb");
    EXPECT_FALSE(syncer.ProcessData(path, TAldPosesRec::Create(Firm->Reader(), 2)));
    EXPECT_TRUE(Log->Holds("Data Not Exists: " + path + ", and no template database \"" + folder.File("none.mdb") +
                           "\" to make it from"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

// A point's host names a folder under the root, or nothing: a table of cases.
TEST(aldSyncUtils, OnlyAHostNameMakesAPointsPathAndThePathStaysUnderTheRoot) {
    kvtest::ScopedUserFolders folders;
    const kvtest::TempDir root;
    aldSyncUtils::SetStoreRoot(root.Path().string());
    std::filesystem::create_directories(root.File("pos-1"));
    // A share whose folder leads out of the root.
    std::filesystem::create_symlink("/etc", root.File("pos-2"));
    const struct {
        const char* Host;
        bool IsHost;
        bool HasPath;
    } cases[] = {
        {"pos-1", true, true},          {"127.0.0.2", true, true},   {"mat3am.example.sa", true, true},
        {"pos-2", true, false},         {"", false, false},          {"..", false, false},
        {"../etc", false, false},       {"a/b", false, false},       {"-pos", false, false},
        {"pos-", false, false},         {"pos_1", false, false},     {"pos 1", false, false},
        {"\\\\pos\\aldelo", false, false}, {"مطعم", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(aldSyncUtils::IsHostName(c.Host), c.IsHost);
        const std::string path = aldSyncUtils::PointDatabase(c.Host);
        // An empty string is how PointDatabase refuses a host.
        EXPECT_EQ(!path.empty(), c.HasPath) << path;
        if (c.HasPath) EXPECT_EQ(path, root.File(c.Host) + "/aldelo/data.mdb");
    }
    // One more than the 63 characters DNS allows in a label.
    EXPECT_FALSE(aldSyncUtils::IsHostName(std::string(64, 'a'))) << "a label of 64 characters";
}

// The store runs its statements by name and counts the rows they change; a
// missing database is never made by opening it.
TEST(aldSyncUtils, TheStoreRunsItsStatementsByNameAndCountsTheRowsTheyChange) {
    const kvtest::TempDir folder;
    const std::string path = folder.File("data.mdb");
    // The braces matter: TaldStore(path) as a statement would declare a variable named path.
    EXPECT_THROW(TaldStore{path}, Exception);
    EXPECT_FALSE(std::filesystem::exists(path)) << "opening never makes the database";
    {
        // The scope closes this connection before TaldStore opens the same file.
        std::unique_ptr<TkvcSQLiteConnection> made = aldtest::MakeStore(path);
        made->Execute("insert into OrderHeaders (OrderID, GlobalID) values (1, null), (2, null), (3, 9)");
    }
    TaldStore store(path);
    EXPECT_THROW((void)TaldStore::Statement("DropEverything"), Exception);
    // Compared as text and not run: "top 1" is Access syntax that SQLite does not know.
    EXPECT_EQ(TaldStore::Statement("LastCashier").PointSQL,
              "select top 1 * from RegisterCashiers order by SignInDateTime desc");
    store.StartTransaction();
    std::unique_ptr<TkvcSQLCommand> mark = store.Command("MarkOrder");
    // Larger than 32 bits hold, so a narrower parameter would spoil the value.
    kvFields::WriteAsInt64(mark->Param("GID"), 5000000001);
    kvFields::WriteAsInt64(mark->Param("OID"), 2);
    EXPECT_EQ(store.Execute(*mark), 1);
    // Only OID is set again; the command keeps its GID from the first run. The orders are 1 to 3,
    // so 4 matches no row.
    kvFields::WriteAsInt64(mark->Param("OID"), 4);
    EXPECT_EQ(store.Execute(*mark), 0) << "no such order";
    store.Rollback();
    // Orders 1 and 2 began with a null GlobalID. Had the update of order 2 stayed, the count would
    // be 1.
    EXPECT_EQ(aldtest::StoreText(dynamic_cast<TkvcSQLiteConnection&>(store.Connection()),
                                 "select count(*) from OrderHeaders where GlobalID is null"),
              "2")
        << "rolled back";
}
