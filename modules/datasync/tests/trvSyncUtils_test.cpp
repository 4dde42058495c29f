// The outside Firebird POS synchroniser's export into a point "data" on
// 127.0.0.5 (a Firebird database of the test's own with the outside
// product's tables, behind a data server listening there), from a firm with
// the data-sync project: the cashiers' digests as the outside product checks
// them, accounts with the flags of every group, payment ways, descriptors,
// materials, sub-items and offers as the point stores them, each step timed,
// and a failing statement that leaves the point as it was.

#include "modules/datasync/syncers/trvSyncUtils.h"
#include "modules/datasync/tests/trvPointTesting.h"
#include "modules/datasync/tests/dasFirmDatabase.h"
#include "modules/datasync/tests/dasLogLines.h"

#include "modules/accounting/agent/vqaClassesParsers.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsDB.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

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

using trvtest::sTrvClearedOnly;
using trvtest::sTrvPointSchema;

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
        for (const char* table : sTrvClearedOnly)
            Direct->Execute(std::string("create table \"") + table + "\" (\"ID\" integer)");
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

// The firm's master data of point 2: cashiers 7 (settings, password "q7Z5831x")
// and 8 (none) in group 20; customers 30, 31 in 21, 31 also an expense (23);
// bank 60 "شبكة مدى" of group 24 on account 31; materials 41 (discount rate
// -1, position descriptor 5 = 12, group descriptor 4 = list item 70) and 42
// (no price of the point's kind, no position); composite 41 of two 42; offers
// "FRI" (one line; its name holds quotes and a line of "^") and "SUM".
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
              prmClasses::prmTextEncrypt("q7Z5831x", prmClasses::TextCipherKey()) + "', true, true, null)");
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
              "values (5, 'عرض ''الجمعة''' || chr(10) || '^' || chr(10) || 'الكبير', 'FRI', '2027-01-01', true), (6, "
              "'عرض الصيف', 'SUM', null, true)");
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
        {"sh", "-c", std::string("printf '%s' 'محمد العتيبي q7Z5831x ") + TrvSalt + "' | iconv -f UTF-8 -t CP1256 | md5sum"},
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
              "5:عرض 'الجمعة'\n^\nالكبير:2027-01-01")
        << "a name holding quotes and a line of \"^\" reaches the point whole";
    EXPECT_EQ(Point("select list(\"OfiID\" || ':' || \"OfiMaster\" || ':' || coalesce(\"OfiDiscount\", -1), ' ') from "
                    "\"posOfferItems\""),
              "50:5:-1.0000")
        << "only the lines of the point's offers; a null discount stays null";
    for (const char* step : {"Employees", "Accounts", "Banks", "Varieties", "Groups", "Units", "Materials",
                             "SubMaterials", "Offers"})
        EXPECT_TRUE(Log->Holds(std::string("Sync [") + step + "]")) << step;
    EXPECT_FALSE(Log->Holds("q7Z5831x")) << "the cashier's password is never logged";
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

// The point's sales: cashiers 7 and 8 at selling points 1 and 2. Parcels of
// yesterday: 10 (cashier 7: sale 100 without warehouse, two items, the
// second of a material the firm has no barcode of, and a card payment) and
// 11 (cashier 8: receipt 101 in warehouse 9 with a payment only); 12 of
// today (cashier 7); 13 archived; 14 flushed; 15 of a cashier beyond the
// firm's accounts.
void TrvSales(TkvcFBConnection& vPoint, const std::string& vCoffee) {
    vPoint.Execute("insert into \"posPoints\" values (1, 'كاشير المدخل')");
    vPoint.Execute("insert into \"posPoints\" values (2, 'كاشير الخلفي')");
    const struct {
        int ID;
        const char* When;
        int User;
        int Archived;
        int Flushed;
    } parcels[] = {{10, "current_date - 1", 7, 0, 0}, {11, "current_date - 1", 8, 0, 0},
                   {12, "current_timestamp", 7, 0, 0}, {13, "current_date - 1", 7, 1, 0},
                   {14, "current_date - 1", 7, 0, 1},  {15, "current_date - 1", 999999, 0, 0}};
    for (const auto& p : parcels)
        vPoint.Execute(rtl::Format("insert into \"posParcels\" values (%d, %s, %d, %d, %d, %d)",
                                   {p.ID, std::string(p.When), p.ID == 11 ? 2 : 1, p.User, p.Archived, p.Flushed}));
    const char* entry =
        "insert into \"posEntries\" (\"EntID\", \"EntParcel\", \"EntNumber\", \"EntUser\", \"EntKind\", "
        "\"EntWarehouse\", \"EntAccount\", \"EntDate\", \"EntIsCash\", \"EntTotal\", \"EntCash\", \"EntPaid\", "
        "\"EntDebt\", \"EntRebate\", \"EntAddition\", \"EntNote\") values (%d, %d, %d, %d, %d, %d, 30, "
        "current_date - 1, 1, %s, %s, %s, %s, 0, %s, '%s')";
    const auto add = [&](int vID, int vParcel, int vUser, int vKind, int vWarehouse, const char* vTotal,
                         const char* vCash, const char* vAddition, const char* vNote) {
        vPoint.Execute(rtl::Format(entry, {vID, vParcel, vID, vUser, vKind, vWarehouse, std::string(vTotal),
                                          std::string(vCash), std::string(vTotal), std::string(vTotal),
                                          std::string(vAddition), std::string(vNote)}));
    };
    add(100, 10, 7, 1, 0, "922337203685.4775", "80.0000", "2.5000", "بيع ''نقدي''");
    add(101, 11, 8, 11, 9, "0", "0", "0", "قبض");
    add(102, 12, 7, 1, 0, "11.5000", "11.5000", "0", "اليوم");
    add(103, 13, 7, 1, 0, "1.0000", "1.0000", "0", "مؤرشف");
    add(104, 14, 7, 1, 0, "7.0000", "7.0000", "0", "مفرغ");
    add(105, 15, 999999, 1, 0, "3.0000", "3.0000", "0", "غريب");
    // Items and payments inserted out of their entries' order.
    const char* item = "insert into \"posEntryItems\" (\"EntmID\", \"EntmMaster\", \"EntmMaterial\", "
                       "\"EntmBarcode\", \"EntmQnt\", \"EntmTotal\") values (%d, %d, %s, '%s', %s, %s)";
    vPoint.Execute(rtl::Format(item, {1, 100, vCoffee, std::string("COF-41"), std::string("2"), std::string("23.0000")}));
    vPoint.Execute(rtl::Format(item, {2, 102, vCoffee, std::string("COF-41"), std::string("1"), std::string("11.5000")}));
    vPoint.Execute(rtl::Format(item, {3, 100, std::string("99999"), std::string("X-1"), std::string("1"),
                                      std::string("5.0000")}));
    const char* payment = "insert into \"posPayments\" (\"EpmtID\", \"EpmtMaster\", \"EpmtAccount\", "
                          "\"EpmtValue\", \"EpmtCurValue\", \"EpmtCommission\") values (%d, %d, 31, %s, %s, %s)";
    vPoint.Execute(rtl::Format(payment, {1, 101, std::string("50.0000"), std::string("50.0000"), std::string("0")}));
    vPoint.Execute(rtl::Format(payment, {2, 100, std::string("100.0000"), std::string("100.0000"), std::string("1.7500")}));
}

TEST_F(TtrvSyncerTest, AnImportStagesTheDueParcelsOnceWithThePointsDefaultsAndArchivesThem) {
    TrvMasterData(*Firm, true);
    Firm->Run("update \"TrvPoses\" set \"ShpWarehouse\" = 5, \"ShpBranch\" = 3, \"ShpSubAccount\" = 4, "
              "\"ShpPrclID\" = 1099511627779");
    TrvSales(*Direct, Firm->Sql("select \"DbarID\" from \"DasBarcodes\" where \"DbarBarcode\" = 'COF-41'"));
    LogIn();
    const auto import = [&](Integer vUser) {
        TtrvSyncer syncer;
        syncer.FUser = vUser;
        return syncer.ExecTarvel();
    };
    const std::string staged = "select string_agg(\"ShbRefID\"::text, ',' order by \"ShbRefID\") from \"TrvBills\"";

    // Cashier 8's parcel first: the others wait.
    const Int64 first = import(8);
    EXPECT_EQ(Firm->Sql(staged), "101") << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(Point("select list(\"PrclID\" || ':' || \"PrclIsArchived\") from (select * from \"posParcels\" "
                    "order by \"PrclID\")"),
              "10:0,11:1,12:0,13:1,14:0,15:0");
    const Int64 second = import(0);
    EXPECT_NE(first, second) << "each run its own session";
    EXPECT_EQ(Firm->Sql(staged), "100,101,104,105") << "today's parcel waits, an archived one is never read";
    EXPECT_EQ(Firm->Sql("select concat_ws('|', \"ShbPos\", \"ShbPrclID\", \"ShbPrclPoint\", \"ShbUser\", "
                        "\"ShbKind\", \"ShbWarehouse\", \"ShbBranch\", \"ShbSubAccount\", \"ShbSession\" = " +
                        std::to_string(second) + ", \"ShbTotal\", \"ShbCash\", \"ShbPaid\", \"ShbAddition\", "
                        "\"ShbIsCash\", \"ShbNote\", \"ShbPrclDate\"::date = current_date - 1) from \"TrvBills\" "
                        "where \"ShbRefID\" = 100"),
              "2|10|1|7|1|5|3|4|t|922337203685.4775|80.0000|922337203685.4775|2.5000|t|بيع 'نقدي'|t")
        << "no warehouse of its own: the point's";
    EXPECT_EQ(Firm->Sql("select \"ShbWarehouse\" from \"TrvBills\" where \"ShbRefID\" = 101"), "9");
    const std::string items = " from \"ShbItems\" join \"TrvBills\" b on b.\"ShbID\" = \"SbtmMaster\"";
    EXPECT_EQ(Firm->Sql("select string_agg(b.\"ShbRefID\" || ':' || \"SbtmNumber\", ',' order by b.\"ShbRefID\", "
                        "\"SbtmNumber\")" + items),
              "100:0,100:1")
        << "numbered from 0 in each entry";
    EXPECT_EQ(Firm->Sql("select string_agg(\"SbtmBarcode\", ',' order by \"SbtmNumber\")" + items +
                        " where b.\"ShbRefID\" = 100"),
              "COF-41,X-1")
        << "in the till's line order";
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', coalesce(\"SbtmElement\", 0), coalesce(\"SbtmUnity\", 0), "
                        "\"SbtmSize\", \"SbtmQnt\", \"SbtmTotal\", \"SbtmBarcode\"), ' ' order by \"SbtmBarcode\")" +
                        items),
              "41|50|1|2.0000|23.0000|COF-41 0|0|0|1.0000|5.0000|X-1")
        << "a material without barcode row stages none";
    EXPECT_EQ(Firm->Sql("select string_agg(concat_ws('|', b.\"ShbRefID\", \"SbptNumber\", \"SbptAccount\", "
                        "\"SbptValue\", \"SbptCommission\"), ' ' order by b.\"ShbRefID\") from \"ShbPayments\" join "
                        "\"TrvBills\" b on b.\"ShbID\" = \"SbptMaster\""),
              "100|0|31|100.0000|1.7500 101|0|31|50.0000|0.0000");
    EXPECT_EQ(Firm->Sql("select string_agg(\"ShptPoint\" || ':' || \"ShptName\", ',' order by \"ShptPoint\") from "
                        "\"TrvPoints\""),
              "1:كاشير المدخل,2:كاشير الخلفي")
        << "each selling point once after two imports";

    // A point whose commit failed last time still holds its parcel unarchived:
    // the next run stages nothing twice and archives it.
    Direct->Execute("update \"posParcels\" set \"PrclIsArchived\" = 0 where \"PrclID\" = 10");
    (void)import(0);
    EXPECT_EQ(Firm->Sql("select count(*) || '/' || (select count(*) from \"ShbItems\") from \"TrvBills\""), "4/2");
    EXPECT_EQ(Point("select \"PrclIsArchived\" from \"posParcels\" where \"PrclID\" = 10"), "1");

    // Syncing up to date takes today's parcel too.
    Firm->Run("update \"TrvPoses\" set \"ShpSyncUpToDate\" = true");
    (void)import(0);
    EXPECT_EQ(Firm->Sql(staged), "100,101,102,104,105");
    EXPECT_TRUE(Log->Holds("Sync.................OK"));

    // Clearing empties the point's data tables and its parcel mark, never its sales.
    TtrvSyncer syncer;
    ASSERT_TRUE(syncer.ClearPos(syncer.Poses()[2]));
    EXPECT_EQ(Point("select count(*) from \"posParcels\"") + "/" + Point("select count(*) from \"posMaterials\"") +
                  "/" + Point("select count(*) from \"posEntries\"") + "/" +
                  Point("select count(*) from \"posEntryItems\"") + "/" + Point("select count(*) from \"posPayments\""),
              "0/0/6/3/2");
    EXPECT_EQ(Firm->Sql("select \"ShpPrclID\" from \"TrvPoses\" where \"ShpID\" = 2"), "0");
}

TEST_F(TtrvSyncerTest, TwoThousandFiveHundredWaitingParcelsAreStagedAndArchivedInBatchesTheEngineTakes) {
    TrvMasterData(*Firm, true);
    // The engine refuses an "in" list past 1,500 values.
    Direct->Execute(
        "execute block as declare i integer = 0; begin while (i < 2500) do begin insert into \"posParcels\" values "
        "(1000 + :i, current_date - 1, 1, 7, 0, 0); insert into \"posEntries\" (\"EntID\", \"EntParcel\", "
        "\"EntNumber\", \"EntUser\", \"EntKind\", \"EntWarehouse\", \"EntAccount\", \"EntDate\", \"EntIsCash\", "
        "\"EntTotal\", \"EntCash\", \"EntPaid\", \"EntDebt\", \"EntRebate\", \"EntAddition\", \"EntNote\") values "
        "(5000 + :i, 1000 + :i, :i, 7, 1, 0, 30, current_date - 1, 1, 11.5, 11.5, 11.5, 0, 0, 0, 'دفعة'); "
        "insert into \"posPayments\" (\"EpmtID\", \"EpmtMaster\", \"EpmtAccount\", \"EpmtValue\", "
        "\"EpmtCurValue\", \"EpmtCommission\") values (9000 + :i, 5000 + :i, 31, 11.5, 11.5, 0); i = i + 1; end "
        "end");
    LogIn();
    TtrvSyncer syncer;
    (void)syncer.ExecTarvel();
    EXPECT_EQ(Firm->Sql("select count(*) || '/' || count(distinct \"ShbPrclID\") || '/' || min(\"ShbRefID\") || '/' || "
                        "max(\"ShbRefID\") || '/' || sum(\"ShbTotal\") from \"TrvBills\""),
              "2500/2500/5000/7499/28750.0000")
        << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(Firm->Sql("select count(*) || '/' || count(distinct \"SbptMaster\") from \"ShbPayments\""), "2500/2500");
    EXPECT_EQ(Point("select count(*) from \"posParcels\" where \"PrclIsArchived\" = 1"), "2500");
    (void)TtrvSyncer().ExecTarvel();
    EXPECT_EQ(Firm->Sql("select count(*) from \"TrvBills\""), "2500") << "nothing staged twice";
}

TEST_F(TtrvSyncerTest, TheSummarySumsThePendingEntriesPerCashierAndSkipsACashierBeyondTheAccounts) {
    TrvMasterData(*Firm, true);
    TrvSales(*Direct, Firm->Sql("select \"DbarID\" from \"DasBarcodes\" where \"DbarBarcode\" = 'COF-41'"));
    LogIn();
    TtrvSyncer syncer;
    const TtrvSummary summary = syncer.Summury();
    ASSERT_EQ(summary.size(), syncer.Poses().size());
    const TtrvPosSummary& point = summary[2];
    ASSERT_GT(point.size(), 8u);
    const TposSummaryInfo& seven = point[7];
    EXPECT_TRUE(seven.Hit);
    EXPECT_EQ(seven.Count, 2) << "parcels 10 and 12: the archived and the flushed ones are not pending";
    EXPECT_EQ(seven.Sale, rtl::StrToCurr("922337203696.9775"));
    EXPECT_EQ(seven.Cash, rtl::StrToCurr("91.5"));
    EXPECT_EQ(seven.Addition, rtl::StrToCurr("2.5"));
    EXPECT_EQ(seven.Payments, rtl::StrToCurr("100"));
    EXPECT_EQ(seven.PayCount, 1);
    EXPECT_EQ(seven.Commissions, rtl::StrToCurr("1.75"));
    const TposSummaryInfo& eight = point[8];
    EXPECT_TRUE(eight.Hit);
    EXPECT_EQ(eight.Sale, Currency()) << "a receipt's payments, no sales";
    EXPECT_EQ(eight.Payments, rtl::StrToCurr("50"));
    EXPECT_EQ(eight.PayCount, 1);
    EXPECT_TRUE(point[0].Hit);
    EXPECT_EQ(point[0].Count, 3);
    EXPECT_EQ(point[0].Payments, rtl::StrToCurr("150")) << "the totals of cashiers 7 and 8 only";
    EXPECT_TRUE(Log->Holds("user 999999 has no account, skipped"));
    EXPECT_TRUE(summary[1].empty()) << "no point 1";
}

// The outside product's models file: voucher model 101, bill model 102 and
// production model 103 with a line consuming 3 of the coffee, and 104 of
// another owner; accounts "الصندوق" and "المبيعات", an account and a unit the
// firm lacks.
const char* const sTrvModelsFile[] = {
    "create table \"Muniments\" (\"MunID\" integer not null primary key, \"MunOwner\" varchar(40))",
    "create table \"Accounts\" (\"AccID\" integer not null primary key, \"AccName\" varchar(100))",
    "create table \"Warehouses\" (\"WrhID\" integer not null primary key, \"WrhName\" varchar(100))",
    "create table \"Materials\" (\"MatID\" integer not null primary key, \"MatName\" varchar(100))",
    "create table \"Units\" (\"UntID\" integer not null primary key, \"UntName\" varchar(100))",
    "create table \"Models\" (\"MdlID\" integer not null primary key, \"MdlName\" varchar(100), \"MdlNote\" "
    "varchar(200), \"MdlMuniment\" integer, \"MdlAccount\" integer, \"MdlAccMaterial\" integer, "
    "\"MdlAccRawMaterial\" integer, \"MdlWarehouse\" integer, \"MdlToWarehouse\" integer)",
    "create table \"BillModels\" (\"MbtmMaster\" integer, \"MbtmNumber\" integer, \"MbtmMaterial\" integer, "
    "\"MbtmUnity\" integer, \"MbtmSize\" double precision, \"MbtmPrice\" numeric(18,4), \"MbtmNote\" varchar(100), "
    "\"MbtmQnt\" numeric(18,4), \"MbtmTotal\" numeric(18,4))",
    "create table \"VouModels\" (\"MitmMaster\" integer, \"MitmNumber\" integer, \"MitmAccount\" integer, "
    "\"MitmDebit\" numeric(18,4), \"MitmCredit\" numeric(18,4), \"MitmCur\" integer, \"MitmEqu\" double "
    "precision, \"MitmLocalDebit\" numeric(18,4), \"MitmLocalCredit\" numeric(18,4), \"MitmDoc\" varchar(30), "
    "\"MitmNote\" varchar(100), \"MitmDate\" timestamp)",
    "insert into \"Muniments\" values (1, '{D0E9534A-DCFC-4247-9040-82E6C5839539}')",
    "insert into \"Muniments\" values (2, '{61A48DBE-C15A-42E8-A7E6-AECABD9C97B3}')",
    "insert into \"Muniments\" values (3, '{71AE9B02-014A-4A00-990B-4E7E275700D9}')",
    "insert into \"Muniments\" values (4, '{00000000-0000-0000-0000-000000000000}')",
    "insert into \"Accounts\" values (1, 'الصندوق')",
    "insert into \"Accounts\" values (2, 'المبيعات')",
    "insert into \"Accounts\" values (3, 'حساب لا تعرفه الشركة')",
    "insert into \"Warehouses\" values (1, 'المستودع الرئيسي')",
    "insert into \"Materials\" values (1, 'قهوة عربية')",
    "insert into \"Units\" values (1, 'حبة')",
    "insert into \"Units\" values (2, 'كرتون')",
    "insert into \"Models\" values (101, 'قيد الصندوق', null, 1, null, null, null, null, null)",
    "insert into \"Models\" values (102, 'فاتورة القهوة', 'ملاحظة', 2, 2, null, null, 1, null)",
    "insert into \"Models\" values (103, 'انتاج القهوة', null, 3, null, 2, 1, 1, 1)",
    "insert into \"Models\" values (104, 'نموذج غريب', null, 4, 1, null, null, null, null)",
    "insert into \"VouModels\" values (101, 0, 1, 100.25, 0, 1, 1, 100.25, 0, 'D-1', 'مدين', null)",
    "insert into \"VouModels\" values (101, 1, 3, 0, 100.25, 1, 1, 0, 100.25, null, 'دائن', null)",
    "insert into \"BillModels\" values (102, 0, 1, 1, 1, 10, 'سطر', -3, -30)",
    "insert into \"BillModels\" values (103, 0, 1, 2, 12, 10, null, -3, -30)",
};

TEST_F(TtrvSyncerTest, AModelsFileReplacesOnlyTheVoucherBillAndProductionModelsAfterAConfirmation) {
    TrvMasterData(*Firm, true);
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (90, 'الصندوق'), (91, 'المبيعات')");
    Firm->Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (5, 'المستودع الرئيسي')");
    Firm->Run("insert into \"Models\" (\"MdlGuid\", \"MdlName\", \"MdlElement\", \"MdlData\") values "
              "('AutoProd', 'انتاج تلقائي', 41, ''), ('Bill', 'فاتورة قديمة', 0, '')");
    const std::string file = vqdstest::CreateFirebirdDatabase(Server, "models.tcbfile");
    {
        auto direct = rtl::New<TkvcFBConnection>();
        direct->SetHost("127.0.0.1");
        direct->SetPort(Server.Port());
        direct->SetUserName("SYSDBA");
        direct->SetPassword(Server.Password);
        direct->SetResource(file);
        direct->Connect();
        for (const char* sql : sTrvModelsFile)
            direct->Execute(sql);
    }
    // The file is read through the data server of this computer.
    vqdstest::THost local("FBHost=127.0.0.1/" + Server.Port() + "\n");
    ASSERT_GT(local.Port, 0);
    vqfxSyncClasses::SetDataServerPort(std::to_string(local.Port));
    LogIn();
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    struct TBoxerOff {
        ~TBoxerOff() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    } boxerOff;
    bool choose = false;
    const auto previous = tkOpenDialog::SetOpenChooser([&](const TOpenDialog&, std::string& vName) {
        vName = file;
        return choose;
    });
    struct TChooserBack {
        tkOpenDialog::TOpenChooser Previous;
        ~TChooserBack() { tkOpenDialog::SetOpenChooser(Previous); }
    } chooserBack{previous};
    const std::string models = "select string_agg(\"MdlGuid\" || ':' || \"MdlName\", ',' order by \"MdlGuid\", "
                               "\"MdlName\") from \"Models\"";

    EXPECT_EQ(TtrvSyncModels().Execute(), 0) << "a cancelled dialog changes nothing";
    choose = true;
    boxer->Answer = false;
    EXPECT_EQ(TtrvSyncModels().Execute(), 0) << "nor a refused confirmation";
    EXPECT_EQ(Firm->Sql(models), "AutoProd:انتاج تلقائي,Bill:فاتورة قديمة");
    boxer->Answer = true;
    ASSERT_EQ(TtrvSyncModels().Execute(), 3) << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(Firm->Sql(models), "AutoProd:انتاج تلقائي,Bill:فاتورة القهوة,ProdBill:انتاج القهوة,Voucher:قيد الصندوق")
        << "the automatic production stays, the file's other owner is not written";
    EXPECT_EQ(Firm->Sql("select count(*) from \"Models\" where \"MdlID\" between 101 and 104"), "0")
        << "new ids, never the file's";

    const auto data = [&](const char* vGuid) {
        return Firm->Sql(std::string("select \"MdlData\" from \"Models\" where \"MdlGuid\" = '") + vGuid + "'");
    };
    TBilModel bill;
    bill.LoadFromString(data("Bill"));
    EXPECT_EQ(bill.Account(), 91);
    EXPECT_EQ(bill.AccBrocker(), 91);
    EXPECT_EQ(bill.Warehouse(), 5);
    EXPECT_EQ(bill.Note(), "ملاحظة");
    ASSERT_EQ(bill.Count(), 1);
    EXPECT_EQ(bill.GetItem(0)->Element(), 41);
    EXPECT_EQ(bill.GetItem(0)->Unity(), 50);
    EXPECT_EQ(bill.GetItem(0)->Qnt(), rtl::StrToCurr("3")) << "a bill model's quantities are positive";
    EXPECT_EQ(bill.GetItem(0)->Total(), rtl::StrToCurr("30"));
    TProdBilModel production;
    production.LoadFromString(data("ProdBill"));
    EXPECT_EQ(production.AccMaterial(), 91);
    EXPECT_EQ(production.AccRaw(), 90);
    ASSERT_EQ(production.Count(), 1);
    EXPECT_EQ(production.GetItem(0)->Qnt(), rtl::StrToCurr("-3")) << "a production model keeps what it consumes";
    EXPECT_EQ(production.GetItem(0)->Unity(), 0) << "a unit the firm lacks";
    EXPECT_EQ(production.GetItem(0)->Size(), 12);
    TVouModel voucher;
    voucher.LoadFromString(data("Voucher"));
    ASSERT_EQ(voucher.Count(), 2);
    EXPECT_EQ(voucher.Items(0)->Account(), 90);
    EXPECT_EQ(voucher.Items(0)->CurDebit(), rtl::StrToCurr("100.25"));
    EXPECT_EQ(voucher.Items(0)->Doc(), "D-1");
    EXPECT_EQ(voucher.Items(1)->Account(), 0) << "an account the firm lacks";
    EXPECT_EQ(voucher.Items(1)->Credit(), rtl::StrToCurr("100.25"));
}

} // namespace
