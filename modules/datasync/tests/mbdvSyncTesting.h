#pragma once

// The mobile devices' firm over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: sugar (3) taxed at 15 %, the sale
// kind 32 and the sale return kind 33) with the data-sync and orders
// projects: the bill device "مندوب جدة" of the salesman user, the suspended
// "مندوب مكة", "مندوب الرياض" selling juices made as they are sold and giving
// quotations, and the rows the mobile application uploads, inserted as it
// does.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/tests/dasPostingTesting.h"
#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlObjects.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <string>

namespace dastest {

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
    mbdvSuspended = 4,
    mbdvJuices = 5,
    mbdvKindJuices = 37,
    mbdvKindQuotation = 50
};

// The data-sync project with the orders' and the projects they stand on;
// vToModule leads from the test program's folder to modules/datasync ("" or
// "../"). One folder a program.
inline const std::string& MobileResourceFolder(const std::string& vToModule) {
    static const kvtest::TempDir folder;
    static const std::string path = vqetest::FillModuleResources(
        folder, {kvtest::SourcePath(vToModule + "resource/datasync.psq")},
        {kvtest::SourcePath(vToModule + "../accounting/resource/accounting.psq"),
         kvtest::SourcePath(vToModule + "../services/resource/services.psq"),
         kvtest::SourcePath(vToModule + "../stock/resource/stock.psq"),
         kvtest::SourcePath(vToModule + "../orders/resource/orders.psq")});
    return path;
}

class TMobileBillsFirmTest : public TPostingFirmTest {
public:
    std::string FirmResources() const override { return MobileResourceFolder(ToModule()); }
    // The way from the test program's folder to modules/datasync.
    virtual std::string ToModule() const { return ""; }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TordAgent>("TordAgent");
        RegisterAgents<TmbdvTestDasAgent>("TmbdvTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (601, 'بنك الراجحي')");
        // Receipts are of the kinds the cards offer for them (money in).
        AddPayKind<TCreditPaymentMuniment>(mbdvReceipt, "سند قبض", "CreditPayments", mbdvAccCash);
        AddPayKind<TDebitPaymentMuniment>(mbdvPayment, "سند صرف", "DebitPayments", mbdvAccCash);
        AddPayKind<TCreditPaymentMuniment>(mbdvBankReceipt, "قبض شبكة", "CreditPayments", mbdvAccBank);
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
        profile->SetMunSale(mbdvKindJuices);
        profile->SetMunQuotation(mbdvKindQuotation);
        const std::string juices = prmSQL::SQLStr(profile->GetAsString()).str();
        Run("insert into \"MobileDevices\" (\"MbdvID\", \"MbdvGuid\", \"MbdvName\", \"MbdvSuspend\", \"MbdvData\") "
            "values (3, 'BillDevice', 'مندوب جدة', false, " + data + "), (4, 'BillDevice', 'مندوب مكة', true, " +
            data + "), (5, 'BillDevice', 'مندوب الرياض', false, " + juices + ")");
        // An orange juice (8) is made of two units of sugar as it is sold, in warehouse 102.
        AddKind<TSaleAutoProdBillMuniment>(mbdvKindJuices, "مبيعات العصائر", "SaleAutoProdBill",
                                           [](TSaleAutoProdBillMuniment& vKind) {
                                               vKind.SetProdAccount(stctest::accProduct);
                                               vKind.SetProdAccMaterial(stctest::accStock);
                                               vKind.SetProdAccRaw(stctest::accRaw);
                                               vKind.SetProdWarehouse(102);
                                           });
        AddKind<TordSaleQuotationsMuniment>(mbdvKindQuotation, "عرض سعر", "ordSaleQuotation",
                                            [](TordSaleQuotationsMuniment& vKind) { vKind.SetValidDays(10); });
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (8, 'عصير "
            "برتقال', 4, 0)");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrPrice\") "
            "values (8, 0, 'JUC-8', 50, 10)");
        AddModel(8, {{8, "1", "4"}, {3, "-2", "1.5"}});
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
        Int64 EInvoice = 0;
    };
    Int64 Upload(const TUpload& vRow) {
        return std::stoll(Sql(
            "insert into \"MobileData\" (\"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtTotal\", \"MbdtDoc\", "
            "\"MbdtNote\", \"MbdtCreateDate\", \"MbdtItems\", \"MbdtIsCash\", \"MbdtIsBank\", \"MbdtNumberID\", "
            "\"MbdtIsDeleted\", \"MbdtEInvoice\") values ('" +
            std::string(vRow.Guid) + "', " + std::to_string(vRow.Device) + ", " + std::to_string(stctest::accCustomer) +
            ", " + vRow.Total + ", 'D-9', 'زيارة', '2026-03-01 10:15', " + prmSQL::SQLStr(vRow.Items).str() + ", " +
            (vRow.IsCash ? "true" : "false") + ", " + (vRow.IsBank ? "true" : "false") + ", '" + vRow.NumberID +
            "', " + (vRow.IsDeleted ? "true" : "false") + ", " + std::to_string(vRow.EInvoice) +
            ") returning \"MbdtID\""));
    }
    // The JSON text of one line of sugar (or of another barcode's material).
    static std::string Sugar(const char* vQnt, const char* vDiscount, const char* vBarcode = "SUG-1",
                             const char* vMaterial = "3") {
        return std::string("{\"Items\": [{\"Barcode\": \"") + vBarcode + "\", \"Material\": " + vMaterial +
               ", \"Qnt\": " + vQnt +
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

} // namespace dastest
