// The outside Firebird POS synchroniser's export into a point "data" on
// 127.0.0.5 (a Firebird database of the test's own with the outside
// product's tables, behind a data server listening there), from a firm with
// the data-sync project: the cashiers' digests as the outside product checks
// them, accounts with the flags of every group, payment ways, descriptors,
// materials, sub-items and offers as the point stores them, each step timed,
// and a failing statement that leaves the point as it was.

#include "modules/datasync/trvSyncUtils.h"
#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/stock/stcClasses.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsDB.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TTrvTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TTrvTestDasAgent"; }
};

constexpr const char* TrvPointHost = "127.0.0.5";
// A salt of the outside product's form (ten capital letters, three digits).
constexpr const char* TrvSalt = "QWERTYUIOP123";

// The outside product's tables the export writes.
const char* const sTrvPointSchema[] = {
    "create table \"posUsers\" (\"UsrID\" integer not null primary key, \"UsrName\" varchar(100), \"UsrCode\" "
    "varchar(20), \"UsrPosition\" integer, \"UsrPassword\" varchar(32), \"UsrIsAdmin\" smallint, \"UsrIsModerator\" "
    "smallint, \"UsrIsAllowReject\" smallint, \"UsrIsAllowDiscount\" smallint, \"UsrLimitDiscount\" numeric(18,4))",
    "create table \"posAccounts\" (\"AccID\" integer not null primary key, \"AccName\" varchar(100), \"AccCode\" "
    "varchar(20), \"AccIsCustomer\" smallint, \"AccIsExpense\" smallint, \"AccIsRevenue\" smallint, \"AccIsBank\" "
    "smallint, \"AccDiscount\" numeric(18,4))",
    "create table \"posDescriptors\" (\"DscID\" integer not null primary key, \"DscClass\" integer, \"DscName\" "
    "varchar(100), \"DscCode\" varchar(20))",
    "create table \"posAccDescriptors\" (\"AdscAccount\" integer not null, \"AdscDescriptor\" integer not null, "
    "\"AdscValue\" varchar(200), primary key (\"AdscAccount\", \"AdscDescriptor\"))",
    "create table \"posPayWays\" (\"PwyID\" integer not null primary key, \"PwyName\" varchar(100), \"PwyAccount\" "
    "integer, \"PwyCommission\" numeric(18,4))",
    "create table \"posVarieties\" (\"VarID\" integer not null primary key, \"VarName\" varchar(100), \"VarCode\" "
    "varchar(60), \"VarPosition\" integer)",
    "create table \"posGroups\" (\"GrpID\" integer not null primary key, \"GrpName\" varchar(100), \"GrpBackColor\" "
    "integer, \"GrpForeColor\" integer)",
    "create table \"posUnits\" (\"UntID\" integer not null primary key, \"UntName\" varchar(60))",
    "create table \"posMaterials\" (\"MatID\" integer not null primary key, \"MatName\" varchar(200), \"MatCode\" "
    "varchar(60), \"MatForeignName\" varchar(200), \"MatUnitName\" varchar(60), \"MatPrice\" numeric(18,4), "
    "\"MatMinPrice\" numeric(18,4), \"MatQnt\" numeric(18,4), \"MatGroup\" integer, \"MatPosition\" integer, "
    "\"MatNote\" varchar(200), \"MatTax\" numeric(18,4), \"MatDiscount\" numeric(18,4), \"MatNoDiscount\" smallint)",
    "create table \"posSubItems\" (\"MtsiID\" integer not null primary key, \"MtsiMaster\" integer, "
    "\"MtsiMaterial\" integer, \"MtsiValue\" numeric(18,4))",
    "create table \"posOffers\" (\"OfrID\" bigint not null primary key, \"OfrName\" varchar(100), \"OfrFromDate\" "
    "date, \"OfrToDate\" date, \"OfrIsActive\" smallint)",
    "create table \"posOfferItems\" (\"OfiID\" bigint not null primary key, \"OfiMaster\" bigint, \"OfiPosition\" "
    "integer, \"OfiIsActive\" smallint, \"OfiName\" varchar(100), \"OfiWhenGroup\" integer, \"OfiWhenMaterial\" "
    "integer, \"OfiWhenScores\" numeric(18,4), \"OfiWhenTotal\" numeric(18,4), \"OfiWhenItemTotal\" numeric(18,4), "
    "\"OfiWhenItemQnt\" numeric(18,4), \"OfiWhenForEach\" smallint, \"OfiWhenAnyMaterial\" smallint, "
    "\"OfiWhenShareValues\" smallint, \"OfiMaterial\" integer, \"OfiPrice\" numeric(18,4), \"OfiQnt\" "
    "numeric(18,4), \"OfiDiscount\" numeric(18,4), \"OfiLimit\" numeric(18,4), \"OfiIsBonus\" smallint)",
};

class TtrvSyncerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!Server.Ready()) GTEST_SKIP() << "no Firebird server could be started";
        tkForms::EnsureApplication();
        Direct = rtl::New<TkvcFBConnection>();
        Direct->SetHost("127.0.0.1");
        Direct->SetPort(Server.Port());
        Direct->SetUserName("SYSDBA");
        Direct->SetPassword(Server.Password);
        Direct->CreateDatabase(Server.DatabasePath("data.fdb"), false);
        Direct->SetResource(Server.DatabasePath("data.fdb"));
        Direct->Connect();
        for (const char* sql : sTrvPointSchema)
            Direct->Execute(sql);
        Host = std::make_unique<vqdstest::THost>("Bind=" + std::string(TrvPointHost) + "\nFBHost=127.0.0.1/" +
                                                 Server.Port() + "\n");
        ASSERT_GT(Host->Port, 0) << "the data server did not start";
        vqdsClients::SetSecret(vqdstest::Secret);
        vqfxSyncClasses::SetFBLogin("SYSDBA", Server.Password);
        vqfxSyncClasses::SetDataServerPort(std::to_string(Host->Port));
        trvSyncUtils::SetPasswordSalt(TrvSalt);

        Firm = std::make_unique<dastest::TSyncFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        RegisterAgents<TTrvTestDasAgent>("TTrvTestDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        prmEngines::Core()->Sessions()->Clear();
        if (Host) ClientStreamPooling().FreeClientStream(TrvPointHost, std::to_string(Host->Port));
    }

    void LogIn() {
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
    }
    // The point's configuration as the firm keeps it.
    TTrvPosesRec Pos() { return TTrvPosesRec::Create(Firm->Reader(), 2); }
    // One export of the point through its data server.
    bool Export() {
        TtrvSyncer syncer;
        std::unique_ptr<TkvcSQLConnection> point = syncer.CreateFBConnection(TrvPointHost, "data");
        return syncer.ExportPos(Pos(), *point);
    }
    // The first column of the point's first row as text.
    std::string Point(const std::string& vSQL) {
        auto transaction = Direct->CreateTransaction();
        transaction->Start();
        auto command = transaction->CreateCommand(vSQL);
        const std::string value = command->Execute(true) ? rtl::Trim(command->Fields()->Items(0)->GetAsString()) : "";
        command.reset();
        transaction->Commit();
        return value;
    }

    kvtest::ScopedUserFolders Folders;
    vqetest::TRegisteredTakenBack TakenBack;
    kvctest::TFBServer Server{{{"data", "data.fdb"}}};
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::unique_ptr<dastest::TSyncFirm> Firm;
    std::shared_ptr<dastest::TSyncerLogLines> Log = std::make_shared<dastest::TSyncerLogLines>();
};

// The firm's master data of point 2: cashiers 7 (settings, password "1234")
// and 8 (none) in group 20; customers 30, 31 in 21, 31 also an expense (23);
// bank 60 "شبكة مدى" of group 24 on account 31; materials 41 (discount rate
// -1, position descriptor 5 = 12, group descriptor 4 = list item 70) and 42
// (no price of the point's kind, no position); composite 41 of two 42; offers
// "FRI" (one line) and "SUM".
void TrvMasterData(dastest::TSyncFirm& vFirm, bool vBankGroup) {
    vFirm.Run("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\", \"ShpHost\", \"ShpEmpGroup\", \"ShpAccGroup\", "
              "\"ShpExpenseGroup\", \"ShpBankGroup\", \"ShpMatDscGroup\", \"ShpMatDscIndex\", \"ShpSalePrice\", "
              "\"ShpOfferCode\") values (2, 'نقطة السوق', '127.0.0.5', 20, 21, 23, " +
              std::string(vBankGroup ? "24" : "0") + ", 4, 5, 1, 'FRI')");
    vFirm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'محمد العتيبي', 'E7'), (8, "
              "'كاشير بلا اعدادات', ''), (30, 'مؤسسة ''النخيل''', 'C30'), (31, 'عميل وبنك', 'C31')");
    vFirm.Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (20, '{7,8}'), (21, '{30,31}'), (23, "
              "'{31}'), (24, '{60}')");
    vFirm.Run("insert into \"TrvUsers\" (\"ShusID\", \"ShusPosition\", \"ShusPassword\", \"ShusIsAdmin\", "
              "\"ShusIsAllowDiscount\", \"ShusLimitDiscount\") values (7, 3, '" +
              prmClasses::prmTextEncrypt("1234", prmClasses::TextCipherKey()) + "', true, true, null)");
    vFirm.Run("insert into \"TrvAccounts\" (\"ShacID\", \"ShacDiscount\") values (30, 2.5000)");
    vFirm.Run("insert into \"TrvBanks\" (\"ElmID\", \"ElmName\", \"ShbkAccount\", \"ShbkCommission\") values (60, "
              "'شبكة مدى', 31, 1.7500)");
    vFirm.Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
    vFirm.Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر التجزئة')");
    vFirm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatDiscountRate\") values (41, 'قهوة عربية', -1), "
              "(42, 'فنجان', 0)");
    vFirm.Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
              "values (41, 0, 'COF-41', 50, 9.5), (42, 0, 'CUP-42', 50, 3.25)");
    vFirm.Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (41, 1, 50, "
              "11.25)");
    vFirm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\") values "
              "('Elements', 41, 5, '12'), ('Elements', 41, 4, '70')");
    vFirm.Run("select procUpdateDasBarcodes()");
    vFirm.Run("insert into \"TrvSubMaterials\" (\"SsmatMaster\", \"SsmatNumber\", \"SsmatElement\", \"SsmatQnt\") "
              "select d.\"DbarID\", n, p.\"DbarID\", 1 from \"DasBarcodes\" d, \"DasBarcodes\" p, generate_series(0, 1) "
              "n where d.\"DbarElement\" = 41 and p.\"DbarElement\" = 42");
    vFirm.Run("insert into \"TrvOffers\" (\"ShofID\", \"ShofName\", \"ShofCode\", \"ShofFromDate\", \"ShofIsActive\") "
              "values (5, 'عرض الجمعة', 'FRI', '2027-01-01', true), (6, 'عرض الصيف', 'SUM', null, true)");
    vFirm.Run("insert into \"ShofItems\" (\"SftmID\", \"SftmMaster\", \"SftmName\", \"SftmPrice\", \"SftmDiscount\") "
              "values (50, 5, 'قهوة مجانية', 0, null), (60, 6, 'بند الصيف', 1, 5)");
}

TEST_F(TtrvSyncerTest, AnExportWritesTheCashiersDigestsTheAccountsFlagsMaterialsSubItemsAndTheCodesOffers) {
    TrvMasterData(*Firm, true);
    LogIn();
    prmClasses::DebugMode = true;
    struct TDebugOff {
        ~TDebugOff() { prmClasses::DebugMode = false; }
    } debugOff;
    ASSERT_TRUE(Export()) << ::testing::PrintToString(Log->Drained());

    // The digest the outside product computes: MD5 of the code page's bytes.
    int status = 0;
    const std::string md5sum = kvtest::RunTool(
        {"sh", "-c", std::string("printf '%s' 'محمد العتيبي 1234 ") + TrvSalt + "' | iconv -f UTF-8 -t CP1256 | md5sum"},
        status);
    ASSERT_EQ(status, 0) << md5sum;
    EXPECT_EQ(Point("select \"UsrPassword\" from \"posUsers\" where \"UsrID\" = 7"), md5sum.substr(0, 32));
    EXPECT_EQ(Point("select \"UsrPassword\" from \"posUsers\" where \"UsrID\" = 8"),
              trvSyncUtils::PasswordDigest("كاشير بلا اعدادات", "", TrvSalt))
        << "no settings row: the name, two spaces and the salt";
    EXPECT_EQ(Point("select list(\"UsrID\" || ':' || \"UsrPosition\" || ':' || \"UsrIsAdmin\" || \"UsrIsAllowDiscount\" "
                    "|| ':' || \"UsrLimitDiscount\" || ':' || coalesce(\"UsrCode\", 'null'), ' | ') from (select * "
                    "from \"posUsers\" order by \"UsrID\")"),
              "7:3:11:0.0000:E7 | 8:0:00:0.0000:null");
    EXPECT_EQ(Point("select list(\"AccID\" || ':' || \"AccName\" || ':' || \"AccIsCustomer\" || \"AccIsExpense\" || "
                    "\"AccIsRevenue\" || \"AccIsBank\" || ':' || coalesce(\"AccDiscount\", -1), ' | ') from (select * "
                    "from \"posAccounts\" order by \"AccID\")"),
              "30:مؤسسة 'النخيل':1000:2.5000 | 31:عميل وبنك:1101:-1.0000")
        << "the flags of every group an account is in, the bank's account among them";
    EXPECT_EQ(Point("select \"PwyID\" || ':' || \"PwyName\" || ':' || \"PwyAccount\" || ':' || \"PwyCommission\" from "
                    "\"posPayWays\""),
              "60:شبكة مدى:31:1.7500");
    EXPECT_EQ(Point("select list(\"MatCode\" || ':' || \"MatPrice\" || ':' || \"MatDiscount\" || ':' || "
                    "\"MatNoDiscount\" || ':' || \"MatPosition\" || ':' || coalesce(\"MatGroup\", 0) || ':' || "
                    "\"MatUnitName\", ' | ') from (select * from \"posMaterials\" order by \"MatCode\")"),
              "COF-41:11.2500:0.0000:1:12:70:حبة | CUP-42:3.2500:0.0000:0:42:0:حبة")
        << "-1 goes as no discount; a price-less material the barcode's price; no position descriptor its id";
    EXPECT_EQ(Point("select list(\"MtsiID\" || ':' || \"MtsiValue\", ' ') from (select * from \"posSubItems\" order by "
                    "\"MtsiID\")"),
              "1:1.0000 2:1.0000");
    EXPECT_EQ(Point("select list(\"OfrID\" || ':' || \"OfrName\" || ':' || coalesce(\"OfrFromDate\", '1900-01-01'), ' "
                    "| ') from \"posOffers\""),
              "5:عرض الجمعة:2027-01-01");
    EXPECT_EQ(Point("select list(\"OfiID\" || ':' || \"OfiMaster\" || ':' || coalesce(\"OfiDiscount\", -1), ' ') from "
                    "\"posOfferItems\""),
              "50:5:-1.0000")
        << "only the lines of the point's offers; a null discount stays null";
    for (const char* step : {"Employees", "Accounts", "Banks", "Varieties", "Groups", "Units", "Materials",
                             "SubMaterials", "Offers"})
        EXPECT_TRUE(Log->Holds(std::string("Sync [") + step + "]")) << step;
    EXPECT_FALSE(Log->Holds("1234")) << "the cashier's password is never logged";
    EXPECT_FALSE(Log->Holds(TrvSalt)) << "nor the salt";

    // A second export replaces the sub-items whole.
    ASSERT_TRUE(Export());
    EXPECT_EQ(Point("select count(*) from \"posSubItems\""), "2");
}

TEST_F(TtrvSyncerTest, APointWithoutBankGroupGetsNoPaymentWaysAndAFailingStatementLeavesThePointAsItWas) {
    TrvMasterData(*Firm, false);
    Firm->Run("update \"TrvPoses\" set \"ShpOfferCode\" = 'NONE'");
    LogIn();
    ASSERT_TRUE(Export()) << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(Point("select count(*) from \"posPayWays\""), "0");
    EXPECT_EQ(Point("select \"AccIsBank\" from \"posAccounts\" where \"AccID\" = 31"), "0");
    EXPECT_EQ(Point("select count(*) from \"posOffers\"") + "/" + Point("select count(*) from \"posOfferItems\""), "0/0")
        << "no offer of the point's code: no lines";

    // An offer's name too long for the point fails the last step: nothing of the run stays.
    Direct->Execute("delete from \"posMaterials\"");
    Direct->Execute("delete from \"posUsers\"");
    Firm->Run("update \"TrvPoses\" set \"ShpOfferCode\" = 'FRI'");
    Firm->Run("update \"TrvOffers\" set \"ShofName\" = repeat('س', 150) where \"ShofID\" = 5");
    EXPECT_FALSE(Export());
    EXPECT_TRUE(Log->Holds("Sync.................Error"));
    EXPECT_TRUE(Log->Holds("Error Executing [")) << "the statements and their values";
    EXPECT_EQ(Point("select count(*) from \"posMaterials\"") + "/" + Point("select count(*) from \"posUsers\""), "0/0")
        << "the point's transaction rolled back every step";
}

} // namespace
