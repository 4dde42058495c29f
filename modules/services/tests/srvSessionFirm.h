#pragma once

// A services firm for the writer and grid tests, logged in as its
// administrator on a session of the core's list.

#include "modules/services/srvClasses.h"
#include "modules/services/tests/srvFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace srvtest {

inline Currency Money(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// A services firm logged in as its administrator, with riyal (base) and
// dollar at 3.75; customer 901, income 902, tax 903, expense accounts 904
// and 905; income service 31 at 25.0000 with tax account 903 and a split of
// two lines (904 -> 905 at 10 %, 905 -> the bill's account at 2.5 a unit);
// the service bill kind 41.
class TSrvSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(srvtest::ServicesResourceFolder()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
                     "(2, 'دولار', 3.75)");
        vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (901, 'شركة الأفق للتجارة'), "
                     "(902, 'إيرادات الصيانة'), (903, 'ضريبة القيمة المضافة'), (904, 'مصروف قطع الغيار'), "
                     "(905, 'مخزون قطع الغيار')");
        vqetest::Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                     "\"SrvAccTax\", \"SrvTaxRate\", \"SrvPrice\") values "
                     "(31, 'صيانة المكيفات المركزية', 902, 1, 903, 15, 25), "
                     "(32, 'خدمة بلا حساب', null, 1, null, 0, 40), (33, 'خدمة بلا اتجاه', 902, 0, 903, 0, 40)");
        vqetest::Exec(*Admin, "insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", "
                     "\"SaceAccBenefit\", \"SaceRate\", \"SaceValue\", \"SacePrice\") values "
                     "(31, 1, 904, 905, 10, 0, 0), (31, 2, 905, null, 0, 0, 2.5)");
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values "
                     "(41, 'فاتورة خدمة', 'srvBill')");
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = session->Agents().Find<TsrvAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // What this session wrote, seen from another connection.
    void Commit() {
        TkvcSQLTransaction* transaction = Agent->GetTransaction();
        if (transaction != nullptr && transaction->Active()) transaction->Commit();
    }
    // The voucher lines of bill vID as "account:debit/credit" in line order.
    std::string VoucherLines(Int64 vID) {
        return Sql("select coalesce(string_agg(concat(\"ItmAccount\", ':', \"ItmDebit\", '/', \"ItmCredit\"), ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" where v.\"VouMuniment\" = 41 and v.\"VouRefID\" = " +
                   std::to_string(vID));
    }
    // A bill of kind 41 for customer 901 of service vService on 15 December 2026.
    static TSrvBillsRec Bill(Integer vService = 31) {
        TSrvBillsRec bill;
        bill.Muniment = 41;
        bill.Account = 901;
        bill.Service = vService;
        bill.Date = rtl::EncodeDate(2026, 12, 15);
        bill.Note = "صيانة الفرع الرئيسي";
        return bill;
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TsrvAgent* Agent = nullptr;
};

} // namespace srvtest
