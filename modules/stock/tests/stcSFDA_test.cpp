// The track-and-trace bill syncer on a firm database of the test PostgreSQL
// against the loopback stand-in of the service: which bills a run finds, what
// it sends for each and under which login, the bonds it keeps, the
// session-level lock (-98, -1) that makes one run at a time, bonds committed
// bill by bill, and no transaction open while the service is called.
#include "modules/stock/sfda/stcSFDA.h"

#include "modules/stock/sfda/sfdaClasses.h"
#include "modules/stock/tests/sfdaStandIn.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using stctest::accCustomer;
using stctest::accSupplier;
using stctest::kindBuy;
using stctest::kindProd;
using stctest::kindRetSale;
using stctest::kindSale;
using stctest::kindTrans;

constexpr Integer kindRetBuy = 37;

// Warehouse 101 logs in as a pharmacy, 102 as a distributor, 103 has no login.
constexpr Integer whrPharmacy = 101;
constexpr Integer whrDistributor = 102;
constexpr Integer whrNoLogin = 103;

constexpr const char* glnPharmacy = "6281100000101";
constexpr const char* glnDistributor = "6281100000102";
constexpr const char* glnCustomer = "6281100000501";

constexpr Integer dscGLN = 701;
constexpr Integer dscNationalID = 702;
constexpr Integer dscDoctorID = 703;

// Bill ids past 2^32.
constexpr Int64 billBase = 5000000000LL;

// A drug pack's code: GTIN, expiry, batch, the group separator, serial.
std::string sfdaSyncCode(const std::string& vGTIN, const std::string& vSerial) {
    return "01" + vGTIN + "17261231" + "10BN-77" + std::string(1, gs1GroupSeparator) + "21" + vSerial;
}

class TsfdaSyncerTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        AddKind<TRetBuyBillMuniment>(kindRetBuy, "مردود مشتريات", "RetBuyBill", {});
        Session->ReloadMuniments();
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (103, 'مستودع بلا دخول')");
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdDescriptor\", \"DscdID\", \"DscdNumber\", \"DscdValue\") "
            "values ('Elements', " +
            std::to_string(dscGLN) + ", " + std::to_string(accCustomer) + ", 0, '" + glnCustomer + "')");
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
        if (!StandIn.Usable()) GTEST_SKIP() << StandIn.Why();
        ASSERT_TRUE(StandIn.Started());
        StandIn.AddLogin("pharm-101", "سر-١٠١", glnPharmacy);
        StandIn.AddLogin("dist-102", "p@ss-102", glnDistributor);
        SaveSettings(rtl::EncodeDate(2024, 3, 1));
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        TstcWriterFirmTest::TearDown();
    }

    void SaveSettings(TDateTime vStart) {
        std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
        settings->SetDscGLN(dscGLN);
        settings->SetDscNationalID(dscNationalID);
        settings->SetDscDoctorID(dscDoctorID);
        settings->SetStartDate(vStart);
        settings->SetLogins(std::string(R"([{"Warehouse": 101, "GLN": ")") + glnPharmacy +
                            R"(", "User": "pharm-101", "Pass": "سر-١٠١"}, {"Warehouse": 102, "GLN": ")" +
                            glnDistributor + R"(", "User": "dist-102", "Pass": "p@ss-102", "IsWarehouse": true}])");
        settings->Save();
    }

    // A bill of kind vKind dated 2024-03-vDay from vWarehouse (to vTo) for
    // vAccount with one line per code (and an automatic line that must not be sent).
    Int64 Bill(Int64 vOffset, Integer vKind, Integer vWarehouse, Integer vTo, Integer vAccount,
               const std::vector<std::string>& vCodes, int vDay = 5) {
        const Int64 id = billBase + vOffset;
        const std::string day = "'2024-03-" + std::string(vDay < 10 ? "0" : "") + std::to_string(vDay) + "'";
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilWarehouse\", \"BilToWarehouse\", "
            "\"BilAccount\") values (" +
            std::to_string(id) + ", " + day + ", " + std::to_string(vKind) + ", " + std::to_string(vWarehouse) + ", " +
            (vTo != 0 ? std::to_string(vTo) : std::string("null")) + ", " + std::to_string(vAccount) + ")");
        Integer number = 0;
        for (const std::string& code : vCodes)
            Line(id, number++, vWarehouse, code, false);
        Line(id, number, vWarehouse, sfdaSyncCode("06281100009999", "AUTO"), true);
        return id;
    }
    void Line(Int64 vBill, Integer vNumber, Integer vWarehouse, const std::string& vCode, bool vAuto) {
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\", \"BtmBarcode\", \"BtmIsAuto\") "
            "values (" +
            std::to_string(vBill) + ", " + std::to_string(vNumber) + ", '2024-03-05', " + std::to_string(vWarehouse) +
            ", 3, 1, 0, 10, 0, 1, " + prmSQL::SQLStr(vCode).str() + ", " + (vAuto ? "true" : "false") + ")");
    }
    void Descriptor(Int64 vBill, Integer vDescriptor, const std::string& vValue) {
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdDescriptor\", \"DscdID\", \"DscdNumber\", \"DscdValue\") "
            "values ('Bills', " +
            std::to_string(vDescriptor) + ", " + std::to_string(vBill) + ", 0, " + prmSQL::SQLStr(vValue).str() + ")");
    }

    // The bonds of guid "SFDA": "name:id" in id and name order.
    std::string Bonds() {
        return Sql("select coalesce(string_agg(\"BndName\" || ':' || \"BndID\", ' ' order by \"BndID\", \"BndName\"), "
                   "'') from \"Bonds\" where \"BndGuid\" = 'SFDA'");
    }
    std::string BondData(const std::string& vName, Int64 vID) {
        return Sql("select \"BndData\" from \"Bonds\" where \"BndGuid\" = 'SFDA' and \"BndName\" = '" + vName +
                   "' and \"BndID\" = " + std::to_string(vID));
    }

    // One run on the session's transaction; the ids the callback was given.
    std::vector<Int64> Sync() {
        std::vector<Int64> ids;
        TsfdaSyncer syncer(Transaction());
        syncer.Process([&](const TsfdaSyncInfo& vInfo) { ids.push_back(vInfo.ID); });
        return ids;
    }

    sfdaTest::TsfdaStandIn StandIn;
    std::shared_ptr<stctest::TstcLogLines> Log;
};

TEST_F(TsfdaSyncerTest, EachBillGetsTheBondOfItsOutcome) {
    const Int64 sold = Bill(1, kindSale, whrPharmacy, 0, accCustomer,
                            {sfdaSyncCode("06281100000010", "SN-1"), sfdaSyncCode("06281100000027", "SN-2")});
    const Int64 plain = Bill(2, kindSale, whrPharmacy, 0, accCustomer, {"6281100000010", "A-1"});
    const Int64 unanswered = Bill(3, kindBuy, whrPharmacy, 0, accSupplier, {sfdaSyncCode("06281100000010", "SN-3")});
    const Int64 refused = Bill(4, kindRetBuy, whrPharmacy, 0, accSupplier, {sfdaSyncCode("06281100000010", "SN-4")});
    StandIn.NoNotificationId("AcceptService");
    StandIn.Fault("ReturnService", "10204");

    EXPECT_EQ(Sync(), (std::vector<Int64>{sold, plain, unanswered, refused}));
    EXPECT_EQ(Bonds(), "BILL:" + std::to_string(sold) + " BILL.NOBARCODES:" + std::to_string(plain) +
                           " ERROR.BILL:" + std::to_string(unanswered) + " ERROR.BILL:" + std::to_string(refused));
    EXPECT_EQ(BondData("BILL.NOBARCODES", plain), "<null>");
    // The packs as the service answered them, with the notification id.
    const std::unique_ptr<TJSONValue> kept = pmpClasses::ParseJSONValue(BondData("BILL", sold));
    EXPECT_FALSE(TJSONValueHelper::GetAsString(kept.get(), "NotificationID").empty());
    EXPECT_EQ(TJSONValueHelper::GetAsString(kept.get(), "Items[1].SN"), "SN-2");
    // A refusal keeps its message; an answer without a notification id logs nothing.
    const std::unique_ptr<TJSONValue> failed = pmpClasses::ParseJSONValue(BondData("ERROR.BILL", refused));
    EXPECT_FALSE(TJSONValueHelper::GetAsString(failed.get(), "ErrorMessage").empty());
    EXPECT_EQ(Log->CountOf("Error مردود مشتريات[" + std::to_string(refused) + "]"), 1);
    EXPECT_EQ(Log->CountOf("[" + std::to_string(unanswered) + "]"), 0);
    // The automatic line is never sent.
    for (const sfdaTest::TsfdaStandInRequest& request : StandIn.Requests())
        EXPECT_EQ(request.Body.find("AUTO"), std::string::npos) << request.Service;

    // Only the failed bills come again; a success is kept beside the failure.
    StandIn.Normal("AcceptService");
    StandIn.Normal("ReturnService");
    StandIn.ClearRequests();
    EXPECT_EQ(Sync(), (std::vector<Int64>{unanswered, refused}));
    EXPECT_EQ(StandIn.Requests().size(), 2U);
    EXPECT_EQ(Bonds(), "BILL:" + std::to_string(sold) + " BILL.NOBARCODES:" + std::to_string(plain) +
                           " BILL:" + std::to_string(unanswered) + " ERROR.BILL:" + std::to_string(unanswered) +
                           " BILL:" + std::to_string(refused) + " ERROR.BILL:" + std::to_string(refused));
    EXPECT_TRUE(Sync().empty());
}

TEST_F(TsfdaSyncerTest, OnlyBillsOfLoginsKindsAndDatesAreFound) {
    const std::string code = sfdaSyncCode("06281100000010", "SN-1");
    (void)Bill(1, kindSale, whrPharmacy, 0, accCustomer, {code}, 1); // on the start date
    // The day before the start date.
    (void)Bill(2, kindSale, whrPharmacy, 0, accCustomer, {code}, 1);
    Run("update \"Bills\" set \"BilDate\" = '2024-02-29' where \"BilID\" = " + std::to_string(billBase + 2));
    (void)Bill(3, kindProd, whrPharmacy, 0, accCustomer, {code});
    (void)Bill(4, kindSale, whrNoLogin, 0, accCustomer, {code});
    (void)Bill(5, kindTrans, whrNoLogin, whrNoLogin, accCustomer, {code});
    // Found through its destination, but its own warehouse has no login to send it with.
    const Int64 toLogin = Bill(6, kindTrans, whrNoLogin, whrPharmacy, accCustomer, {code});

    EXPECT_EQ(Sync(), (std::vector<Int64>{billBase + 1, toLogin}));
    EXPECT_EQ(Bonds(), "BILL:" + std::to_string(billBase + 1));
    EXPECT_EQ(StandIn.Requests().size(), 1U);
    EXPECT_EQ(Log->CountOf("missing warehouse [103]"), 1);

    // No logins: nothing is found.
    Run("delete from \"Bonds\"");
    std::unique_ptr<TsfdaSettings> settings = rtl::New<TsfdaSettings>();
    settings->SetLogins("[]");
    settings->Save();
    StandIn.ClearRequests();
    EXPECT_TRUE(Sync().empty());
    EXPECT_TRUE(StandIn.Requests().empty());
}

TEST_F(TsfdaSyncerTest, WhatEachKindSendsAndUnderWhichLogin) {
    const std::string code = sfdaSyncCode("06281100000010", "SN-1");
    const Int64 bare = Bill(1, kindSale, whrPharmacy, 0, accSupplier, {code});
    const Int64 prescribed = Bill(2, kindSale, whrPharmacy, 0, accCustomer, {code});
    Descriptor(prescribed, dscNationalID, "1012345678");
    Descriptor(prescribed, dscDoctorID, "DR-٧٧");
    const Int64 moved = Bill(3, kindTrans, whrPharmacy, whrDistributor, accCustomer, {code});
    const Int64 dispatched = Bill(4, kindSale, whrDistributor, 0, accCustomer, {code});
    const Int64 returned = Bill(5, kindRetSale, whrDistributor, 0, accCustomer, {code});
    const Int64 cancelled = Bill(6, kindRetSale, whrPharmacy, 0, accCustomer, {code});
    const Int64 bought = Bill(7, kindBuy, whrDistributor, 0, accSupplier, {code});

    EXPECT_EQ(Sync().size(), 7U);
    const std::vector<sfdaTest::TsfdaStandInRequest> sent = StandIn.Requests();
    ASSERT_EQ(sent.size(), 7U);
    for (const sfdaTest::TsfdaStandInRequest& request : sent) {
        SCOPED_TRACE(request.Service);
        EXPECT_TRUE(request.Valid) << request.Errors;
        EXPECT_TRUE(request.Authorized);
        EXPECT_EQ(request.Value("request.PRODUCTLIST[0].SN"), "SN-1");
    }
    struct Case {
        Int64 Bill;
        const char* Service;
        const char* User;
        std::string ToGLN;
    };
    const Case cases[] = {{bare, "PharmacySaleService", "pharm-101", "0000000000000"},
                          {prescribed, "PharmacySaleService", "pharm-101", glnCustomer},
                          {moved, "TransferService", "pharm-101", glnDistributor},
                          {dispatched, "DispatchService", "dist-102", glnCustomer},
                          {returned, "DispatchCancelService", "dist-102", ""},
                          {cancelled, "PharmacySaleCancelService", "pharm-101", glnCustomer},
                          {bought, "AcceptService", "dist-102", ""}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Service);
        EXPECT_EQ(sent[i].Service, c.Service);
        EXPECT_EQ(sent[i].User, c.User);
        EXPECT_EQ(sent[i].Value("request.TOGLN"), c.ToGLN);
        EXPECT_EQ(BondData("BILL", c.Bill).empty(), false);
    }
    EXPECT_EQ(sent[0].Value("request.DOCTORID"), std::string(20, '0'));
    EXPECT_EQ(sent[0].Value("request.PATIENTNATIONALID"), std::string(20, '0'));
    EXPECT_EQ(sent[0].Value("request.PRESCRIPTIONID"), std::to_string(bare));
    EXPECT_EQ(sent[1].Value("request.DOCTORID"), "DR-٧٧");
    EXPECT_EQ(sent[1].Value("request.PATIENTNATIONALID"), "1012345678");
    EXPECT_EQ(sent[2].Password, "سر-١٠١");
    EXPECT_EQ(sent[3].Password, "p@ss-102");
}

TEST_F(TsfdaSyncerTest, OneRunAtATime) {
    const std::string code = sfdaSyncCode("06281100000010", "SN-1");
    (void)Bill(1, kindSale, whrPharmacy, 0, accCustomer, {code});
    (void)Bill(2, kindSale, whrPharmacy, 0, accCustomer, {code});

    // Another client's run holds the lock: this run reads and sends nothing.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> otherTransaction = other->CreateTransaction();
    ASSERT_TRUE(prmPostgre::pgTryAdvisoryLock(*otherTransaction, -98, -1));
    EXPECT_TRUE(Sync().empty());
    EXPECT_EQ(Log->CountOf("Lock Fail"), 1);
    EXPECT_TRUE(StandIn.Requests().empty());
    EXPECT_EQ(Bonds(), "");
    ASSERT_TRUE(prmPostgre::pgAdvisoryUnlock(*otherTransaction, -98, -1));

    // A second run started while this one reports ends at once.
    std::vector<Int64> during;
    TsfdaSyncer syncer(Transaction());
    syncer.Process([&](const TsfdaSyncInfo& vInfo) {
        TsfdaSyncer second(*otherTransaction);
        second.Process([&](const TsfdaSyncInfo& vOther) { during.push_back(vOther.ID); });
        during.push_back(-vInfo.ID);
    });
    EXPECT_EQ(during, (std::vector<Int64>{-(billBase + 1), -(billBase + 2)}));
    EXPECT_EQ(Log->CountOf("Lock Fail"), 3);
    // The run released its lock.
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*otherTransaction, -98, -1));
    EXPECT_TRUE(prmPostgre::pgAdvisoryUnlock(*otherTransaction, -98, -1));

    // Nor does a run start inside a transaction the caller began.
    Transaction().Start();
    EXPECT_THROW(Sync(), Exception);
    Transaction().Rollback();
}

// A database error at the third of three bills keeps the bonds of the two
// the service has already been told of, and releases the lock.
TEST_F(TsfdaSyncerTest, AnErrorAtTheThirdBillKeepsTheFirstTwoBonds) {
    const std::string code = sfdaSyncCode("06281100000010", "SN-1");
    const Int64 first = Bill(1, kindSale, whrPharmacy, 0, accCustomer, {code});
    const Int64 second = Bill(2, kindSale, whrPharmacy, 0, accCustomer, {code});
    const Int64 third = Bill(3, kindSale, whrPharmacy, 0, accCustomer, {code});
    Run("create function sfda_refuse_bond() returns trigger language plpgsql as $$ begin if new.\"BndID\" = " +
        std::to_string(third) + " then raise exception 'bond refused'; end if; return new; end $$");
    Run("create trigger sfda_refuse_bond before insert on \"Bonds\" for each row execute function sfda_refuse_bond()");

    EXPECT_THROW(Sync(), std::exception);
    EXPECT_EQ(Bonds(), "BILL:" + std::to_string(first) + " BILL:" + std::to_string(second));
    EXPECT_EQ(StandIn.Requests().size(), 3U);
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    std::unique_ptr<TkvcSQLTransaction> otherTransaction = other->CreateTransaction();
    EXPECT_TRUE(prmPostgre::pgTryAdvisoryLock(*otherTransaction, -98, -1));
    EXPECT_TRUE(prmPostgre::pgAdvisoryUnlock(*otherTransaction, -98, -1));

    // The next run sends the third bill again, and only it.
    Run("drop trigger sfda_refuse_bond on \"Bonds\"");
    StandIn.ClearRequests();
    EXPECT_EQ(Sync(), (std::vector<Int64>{third}));
    EXPECT_EQ(StandIn.Requests().size(), 1U);
}

// While the service is called, the session's connection has no transaction
// open: another connection watches its state through the whole run.
TEST_F(TsfdaSyncerTest, NoTransactionIsOpenWhileTheServiceIsCalled) {
    const std::string code = sfdaSyncCode("06281100000010", "SN-1");
    for (Int64 i = 1; i <= 6; ++i)
        (void)Bill(i, kindSale, whrPharmacy, 0, accCustomer, {code});
    const std::string pid = Read("select pg_backend_pid()");
    std::unique_ptr<TprmPGConnection> watcher = Firm.Connect();
    // The longest a transaction of the session's connection was seen open, in
    // milliseconds; -1 when none was seen.
    const auto watch = [&](const std::function<void()>& vWhile) {
        double longest = -1;
        std::atomic<bool> done{false};
        std::thread thread([&] {
            while (!done.load()) {
                const std::string age = vqetest::Scalar(
                    *watcher, "select coalesce(max(extract(epoch from clock_timestamp() - xact_start) * 1000), -1) "
                              "from pg_stat_activity where state = 'idle in transaction' and pid = " +
                                  pid);
                longest = std::max(longest, std::stod(age));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        struct TsfdaSyncJoin {
            std::atomic<bool>& Done;
            std::thread& Thread;
            ~TsfdaSyncJoin() {
                Done = true;
                Thread.join();
            }
        };
        {
            const TsfdaSyncJoin join{done, thread};
            vWhile();
        }
        return longest;
    };
    // The watch sees a transaction held open.
    const double held = watch([&] {
        Transaction().Start();
        (void)Read("select 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Transaction().Rollback();
    });
    EXPECT_GE(held, 150.0);

    // Each call of the service takes 400 ms: a transaction held across one
    // would be seen that long. Each bond's own short transaction may be seen
    // between its insert and its commit, far shorter.
    StandIn.Answer("*", R"({"delay": 0.4})");
    const double during = watch([&] { EXPECT_EQ(Sync().size(), 6U); });
    EXPECT_EQ(StandIn.Requests().size(), 6U);
    EXPECT_LT(during, 200.0);
}

TEST(stcSFDA, ArrayTextsAndProductLists) {
    struct Case {
        const char* Text;
        std::vector<std::string> Items;
    };
    const Case cases[] = {{"", {}},
                          {"{}", {}},
                          {"{a}", {"a"}},
                          {"{0106281100000010,\"with space\",\"q\\\"uote\",\"b\\\\s\"}",
                           {"0106281100000010", "with space", "q\"uote", "b\\s"}},
                          {"{\"a,b\",}", {"a,b", ""}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(stcSFDA::SplitArrayText(c.Text), c.Items);
    }

    TsfdaSyncInfo info;
    info.ID = 9007199254740993LL;
    info.Date = rtl::EncodeDate(2024, 3, 5);
    info.Barcodes = {"0106281100000010", sfdaSyncCode("06281100000027", "SN-9"), std::string(1, gs1GroupSeparator)};
    EXPECT_TRUE(info.IsSFDABarcodes());
    const std::unique_ptr<TProductList> list = stcSFDA::BuildProductList(info);
    EXPECT_EQ(list->GLN, "0000000000000");
    EXPECT_EQ(list->DOCTORID, std::string(20, '0'));
    EXPECT_EQ(list->PATIENTNATIONALID, std::string(20, '0'));
    EXPECT_EQ(list->PRESCRIPTIONID, "9007199254740993");
    EXPECT_EQ(list->PRESCRIPTIONDATE.Value, info.Date.Value);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(1)->SN(), "SN-9");
    info.Barcodes = {"0106281100000010"};
    EXPECT_FALSE(info.IsSFDABarcodes());
}

} // namespace
