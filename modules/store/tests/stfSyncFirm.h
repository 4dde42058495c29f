#pragma once

// The firm the web-order synchroniser's tests and benchmark share: the bill
// writer's firm (modules/stock/tests/stcWriterFirm.h: accounts, currencies
// with the dollar at 3.75, a 15 % output tax on class 4, sale kind 32) made
// with the store project, the store and accounting agents open beside the
// stock agent's, and what the web shop would have written: two sites, a
// buyer with an account and an address in Arabic, a door payment kind, a
// coupon, and orders with 64-bit ids inserted as the shop inserts them.

#include "modules/store/stfAgent.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/tests/stfFirmDatabase.h"
#include "modules/store/tests/stfSessionTesting.h"
#include "modules/store/webSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/tests/stcLogLines.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/objects/prmClassesLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stftest {

enum : Integer {
    siteRiyadh = 3,
    siteJeddah = 4,
    kindDoorPayment = 45,
    accCash = 600,
    buyerNoor = 20,
    buyerNone = 21,
    dscUser = 81,
    dscPhone = 82,
    dscCity = 84,
    dscCoupon = 93
};
inline constexpr const char* kBarcode = "6281000000024";

class TstfSyncFirmTest : public stctest::TstcWriterFirmTest {
public:
    std::string FirmResources() const override { return StoreResourceFolder(); }
    void BeforeLogIn() override {
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TTestStfAgent>("TstfAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق')");
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (3, 0, '" +
            std::string(kBarcode) + "')");
        Run("update \"Muniments\" set \"MunOptions\" = " + prmSQL::SQLStr(SaleKindOptions()).str() +
            " where \"MunID\" = 32");
        // The site's receipt is of the kind its card offers for one (money in).
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (45, 'سند قبض المتجر', 'CreditPayments', false, 0, '', '')");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (81, 'المستلم', 0, 'Text', '', '{Bills}'), (82, 'الجوال', 0, 'Text', '', "
            "'{Bills}'), (84, 'المدينة', 0, 'Text', '', '{Bills}'), (93, 'القسيمة', 0, 'Text', '', '{Bills}')");
        Site(siteRiyadh, "متجر الرياض", "RYD", stfClasses::GuidOnDoorWepPayment);
        Site(siteJeddah, "متجر جدة", "JED", "");
        Run("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\") values (1, 'السعودية')");
        Run("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\", \"WusrAccount\") values (20, "
            "'noor@example.com', 'نور', 501), (21, 'guest@example.com', 'ضيف', null)");
        Run("insert into \"WusrAddresses\" (\"WusadID\", \"WusadUser\", \"WusadUserName\", \"WusadWebCountry\", "
            "\"WusadData\") values (7, 20, 'نورة العتيبي', 1, '{\"WusadPhone\": \"0501234567\", \"WusadCity\": "
            "\"الرياض\", \"WusadState\": \"\"}'), (8, 21, 'ضيف', 1, 'not json')");
        Run("insert into \"WsitCoupons\" (\"WcopID\", \"WcopSite\", \"WcopCode\", \"WcopName\", "
            "\"WcopDiscountRate\") values (11, 3, 'WEB10', 'خصم الربيع', 10)");
    }
    void SetUp() override {
        stctest::TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Settings();
        // What earlier tests logged for the main thread reaches their log, not this one.
        while (rtl::ProcessPending()) {
        }
        Log = std::make_shared<stctest::TstcLogLines>();
        prmClasses::Log()->SetLogger(Log);
    }
    void TearDown() override {
        prmClasses::Log()->SetLogger(nullptr);
        stctest::TstcWriterFirmTest::TearDown();
    }

    static std::string SaleKindOptions() {
        std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
        kind->SetAccDiscount(stctest::accDiscount);
        kind->SetAccRound(stctest::accRound);
        kind->SetAccCommission(stctest::accCommission);
        kind->SetAccTax(stctest::accOutputTax);
        kind->SetWarehouse(101);
        return kind->VQLString();
    }
    // A site whose sales are bills of kind 32, with its cash account and a
    // payment kind for the door payment when vPayGuid is given.
    void Site(Integer vID, const std::string& vName, const std::string& vCode, const std::string& vPayGuid) {
        const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
        data->SetName(vName);
        data->SetSaleMuniment(stctest::kindSale);
        data->SetAccCash(accCash);
        if (!vPayGuid.empty()) data->PayMuns().RegisterItem(vPayGuid, "", kindDoorPayment);
        Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vCode + "', " + prmSQL::SQLStr(data->JSONString()).str() +
            ")");
    }
    void Settings() {
        const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
        settings->SetDscAccEmail(71);
        settings->SetAccParent(0);
        settings->SetDscBilUser(dscUser);
        settings->SetDscBilPhone(dscPhone);
        settings->SetDscBilCity(dscCity);
        settings->SetDscBilCoupon(dscCoupon);
        settings->Save();
    }
    // A paid order of the site as the web shop writes it: its payment, then
    // the order naming it, then its lines (quantity x price each, taxed 15 %).
    void Order(Int64 vID, Integer vSite, Integer vUser, Integer vState, const std::string& vTotal,
               const std::string& vCur = "2", const std::string& vEqu = "3.75", const std::string& vCoupon = "null",
               const std::string& vPayGuid = stfClasses::GuidOnDoorWepPayment) {
        const std::string id = std::to_string(vID);
        Run("insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordUser\", \"WordCode\", \"WordCount\", "
            "\"WordCur\", \"WordEqu\", \"WordTotal\", \"WordWarehouse\", \"WordNote\", \"WordAddress\", "
            "\"WordCreateDate\", \"WordState\", \"WordCoupon\") values (" +
            id + ", " + std::to_string(vSite) + ", " + std::to_string(vUser) + ", 'W-" + id + "', 1, " + vCur + ", " +
            vEqu + ", " + vTotal + ", 101, 'طلب من المتجر', " + (vUser == buyerNoor ? "7" : "8") +
            ", '2026-03-05 10:15', " + std::to_string(vState) + ", " + vCoupon + ")");
        Run("insert into \"WordPayments\" (\"WorpyID\", \"WorpyOrder\", \"WorpyPayGuid\", \"WorpyPayName\", "
            "\"WorpyTotal\", \"WorpyCreateDate\") values (" +
            id + ", " + id + ", '" + vPayGuid + "', 'الدفع عند الاستلام', " + vTotal + ", '2026-03-05 10:15')");
        Run("update \"WebOrders\" set \"WordPayRefID\" = " + id + " where \"WordID\" = " + id);
    }
    void Line(Int64 vOrder, Integer vNumber, const std::string& vBarcode, const std::string& vQnt,
              const std::string& vPrice, const std::string& vSerial = "") {
        Run("insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmQnt\", "
            "\"WortmPrice\", \"WortmTaxRate\", \"WortmTax\", \"WortmSerial\") values (" +
            std::to_string(vOrder) + ", " + std::to_string(vNumber) + ", '" + vBarcode + "', " + vQnt + ", " +
            vPrice + ", 15, round(" + vQnt + " * " + vPrice + " * 0.15, 4), " +
            (vSerial.empty() ? "null" : "'" + vSerial + "'") + ")");
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // The orders' journals ("id=journal?" per order, "-" for none).
    std::string Journals() {
        return Sql("select string_agg(\"WordID\" || '=' || case when \"WordJournal\" is null then '-' else 'j' end || "
                   "case when \"WordIsSynced\" then 's' else '' end, ' ' order by \"WordID\") from \"WebOrders\"");
    }

    std::shared_ptr<stctest::TstcLogLines> Log;
};

} // namespace stftest
