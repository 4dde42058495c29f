// The mobile devices' synchroniser over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: sugar (3) taxed at 15 %, the sale
// kind 32 and the sale return kind 33) with the data-sync project: the bill
// device "مندوب جدة" of the salesman user, the suspended "مندوب مكة", and the
// rows the mobile application uploads, inserted as it does; psql reads what
// was written.

#include "modules/datasync/mbdvSyncUtils.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesKinds.h"

#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TmbdvTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TmbdvTestDasAgent"; }
};

enum : Integer {
    mbdvAccCash = 600,
    mbdvAccBank = 601,
    mbdvReceipt = 40,
    mbdvPayment = 41,
    mbdvBankReceipt = 42,
    mbdvDevice = 3,
    mbdvSuspended = 4
};

class TmbdvSyncTest : public dastest::TPostingFirmTest {
public:
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TmbdvTestDasAgent>("TmbdvTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'بنك الراجحي')");
        AddPayKind<TDebitPaymentMuniment>(mbdvReceipt, "سند قبض", "DebitPayments", mbdvAccCash);
        AddPayKind<TCreditPaymentMuniment>(mbdvPayment, "سند صرف", "CreditPayments", mbdvAccCash);
        AddPayKind<TDebitPaymentMuniment>(mbdvBankReceipt, "قبض شبكة", "DebitPayments", mbdvAccBank);
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
            "values (3, 0, 'SUG-1', 50, 10)");
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values ('مندوب "
            "المبيعات', 'salesman', false, '')");
        Salesman = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'salesman'"));
        auto profile = rtl::New<TvqfxDeviceData>();
        profile->SetUser(Salesman);
        profile->SetMunSale(stctest::kindSale);
        profile->SetMunRetSale(stctest::kindRetSale);
        profile->SetMunCreditPayment(mbdvReceipt);
        profile->SetMunDebitPayment(mbdvPayment);
        profile->SetMunBankPayment(mbdvBankReceipt);
        profile->SetAccCash(mbdvAccCash);
        profile->SetWarehouse(101);
        const std::string data = prmSQL::SQLStr(profile->GetAsString()).str();
        Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") "
            "values (3, 'BillDevice', 'مندوب جدة', false, " + data + "), (4, 'BillDevice', 'مندوب مكة', true, " +
            data + ")");
    }

    // A row as the mobile application uploads it; its id.
    struct TUpload {
        const char* Guid = "Sale";
        Integer Device = mbdvDevice;
        const char* Total = "0";
        bool IsCash = false;
        bool IsBank = false;
        bool IsDeleted = false;
        const char* NumberID = "A-1";
        const char* Items = "";
    };
    Int64 Upload(const TUpload& vRow) {
        return std::stoll(Sql(
            "insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtTotal\", \"MbdtDoc\", "
            "\"MbdtNote\", \"MbdtCreateDate\", \"MbdtItems\", \"MbdtIsCash\", \"MbdtIsBank\", \"MbdtNumberID\", "
            "\"MbdtIsDeleted\") values ('" +
            std::string(vRow.Guid) + "', " + std::to_string(vRow.Device) + ", " + std::to_string(stctest::accCustomer) +
            ", " + vRow.Total + ", 'D-9', 'زيارة', '2026-03-01 10:15', " + prmSQL::SQLStr(vRow.Items).str() + ", " +
            (vRow.IsCash ? "true" : "false") + ", " + (vRow.IsBank ? "true" : "false") + ", '" + vRow.NumberID +
            "', " + (vRow.IsDeleted ? "true" : "false") + ") returning \"MbdtID\""));
    }
    // The JSON text of one line of sugar.
    static std::string Sugar(const char* vQnt, const char* vDiscount) {
        return std::string("{\"Items\": [{\"Barcode\": \"SUG-1\", \"Material\": 3, \"Qnt\": ") + vQnt +
               ", \"Price\": 10, \"Discount\": " + vDiscount + ", \"TaxRate\": 15}]}";
    }
    std::string Journal(Int64 vRow) {
        return Psql("select coalesce(\"MbdtJournal\"::text, 'pending') || '/' || \"MbdtIsSynced\" from \"MobileData\" "
                    "where \"MbdtID\" = " +
                    std::to_string(vRow));
    }
    std::string BillOf(Int64 vRow) {
        return Psql("select \"BilID\" from \"Bills\" where \"BilJournal\" = (select \"MbdtJournal\" from \"MobileData\" "
                    "where \"MbdtID\" = " +
                    std::to_string(vRow) + ")");
    }

    Integer Salesman = 0;
};

} // namespace

TEST_F(TmbdvSyncTest, ADaysUploadsBecomeBillsAndPaymentsOnceUnderTheSalesmansImportSession) {
    const std::string sugar = Sugar("2", "0");
    const Int64 card = Upload({.Total = "23.0000", .IsCash = true, .IsBank = true, .NumberID = "A-15", .Items = sugar.c_str()});
    const Int64 giveBack =
        Upload({.Guid = "RetSale", .Total = "-23.0000", .IsCash = true, .NumberID = "A-16", .Items = sugar.c_str()});
    const Int64 paid = Upload({.Guid = "DebitPayment", .Total = "-200.0000", .NumberID = "A-17"});
    const std::string increment = Sugar("1", "-5");
    const Int64 dearer = Upload({.Guid = "SALE", .NumberID = "A-18", .Items = increment.c_str()});
    const Int64 quote = Upload({.Guid = "Quotation", .Items = sugar.c_str()});
    const Int64 nothing = Upload({.Guid = "CreditPayment", .Total = "0"});
    const Int64 suspended = Upload({.Device = mbdvSuspended, .Total = "23.0000", .Items = sugar.c_str()});
    const Int64 deleted = Upload({.Total = "23.0000", .IsDeleted = true, .Items = sugar.c_str()});
    TmbdvSyncer().Execute();

    for (const Int64 imported : {card, giveBack, paid, dearer})
        EXPECT_NE(Journal(imported).find("/true"), std::string::npos) << imported << ": " << ::testing::PrintToString(Log->Drained());
    for (const Int64 waiting : {quote, nothing, suspended, deleted})
        EXPECT_EQ(Journal(waiting), "pending/false") << waiting;
    EXPECT_TRUE(Log->Holds("its device is suspended or deleted it"));

    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilNote\", \"BilDoc\") "
                   "from \"Bills\" where \"BilID\" = " +
                   BillOf(card)),
              "32|501|101|زيارة[مندوب جدة-A-15]|D-9");
    EXPECT_EQ(Payments(BillOf(card)), "42:23.0000:501:601:زيارة[مندوب جدة-A-15]") << "a card sale through the bank's kind";
    EXPECT_EQ(Payments(BillOf(giveBack)), "41:-23.0000:501:600:زيارة[مندوب جدة-A-16]")
        << "a return paid at once by the payment kind, the row's signed total";
    EXPECT_EQ(Psql("select concat_ws('|', \"PayMuniment\", \"PayValue\", \"PayAccount\", \"PayAccMove\", \"PayNote\") "
                   "from \"Payments\" where \"PayJournal\" = (select \"MbdtJournal\" from \"MobileData\" where "
                   "\"MbdtID\" = " +
                   std::to_string(paid) + ")"),
              "41|200.0000|501|600|[مندوب جدة-A-17] زيارة");
    EXPECT_EQ(Psql("select concat_ws('|', \"BtmIncrement\", \"BtmDiscount\", \"BtmPrice\") from \"BilItems\" where "
                   "\"BtmMaster\" = " +
                   BillOf(dearer)),
              "-5|0|10")
        << "a negative discount on a sale is an increment (stored going out)";
    EXPECT_EQ(VouchersBalance(), "6 vouchers, 0 unbalanced");

    // One import session for the salesman's rows, and the documents under it.
    EXPECT_EQ(Psql("select count(*) || '/' || min(\"SesNote\") from \"Sessions\" where \"SesUser\" = " +
                   std::to_string(Salesman)),
              "1/Import Mobile Data");
    EXPECT_EQ(Psql("select count(distinct \"JurSession\") || '/' || bool_and(\"JurSession\" = (select \"SesID\" from "
                   "\"Sessions\" where \"SesUser\" = " +
                   std::to_string(Salesman) + ")) from \"Journals\" where \"JurID\" in (select \"MbdtJournal\" from "
                                              "\"MobileData\")"),
              "1/true");

    TmbdvSyncer().Execute();
    EXPECT_EQ(Bills(), "3") << "nothing is imported twice";
}

TEST_F(TmbdvSyncTest, AFailingRowEndsTheRunAndLeavesTheRowsBeforeItImported) {
    const std::string sugar = Sugar("1", "0");
    const Int64 first = Upload({.NumberID = "B-1", .Items = sugar.c_str()});
    const Int64 second = Upload({.NumberID = "B-2", .Items = sugar.c_str()});
    // Paid at once, but the device names no kind for buys.
    const Int64 third = Upload({.Guid = "Buy", .NumberID = "B-3", .Items = sugar.c_str()});
    const Int64 fourth = Upload({.NumberID = "B-4", .Items = sugar.c_str()});
    EXPECT_THROW(TmbdvSyncer().Execute(), Exception);
    EXPECT_TRUE(Log->Holds("SyncMobileBills ["));
    EXPECT_NE(Journal(first), "pending/false");
    EXPECT_NE(Journal(second), "pending/false");
    EXPECT_EQ(Journal(third), "pending/false");
    EXPECT_EQ(Journal(fourth), "pending/false");
    EXPECT_EQ(Bills(), "2");
}

TEST_F(TmbdvSyncTest, WhileAnotherClientImportsNothingIsRead) {
    const std::string sugar = Sugar("1", "0");
    (void)Upload({.Items = sugar.c_str()});
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-80, -1)"), "held");
    TmbdvSyncer().Execute();
    EXPECT_TRUE(Log->Holds("Lock Failed MobileBills"));
    EXPECT_EQ(Bills(), "0");
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-80, -1)::text"), "true");
    TmbdvSyncer().Execute();
    EXPECT_EQ(Bills(), "1");
}
