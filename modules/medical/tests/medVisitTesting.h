/*
 * Gives the visit tests a fixture that builds a small firm in a PostgreSQL database, logs the
 * administrator in and makes document kinds on demand. SetUp fills the firm with rows of fixed
 * ids, which the constants repeat. A test calls LogIn first, because Transaction, Commit and
 * NewKind go through the session that it stores. The engine holds that session until TearDown
 * clears it, and the firm is destroyed after that.
 */
#pragma once

// The firm of the visit tests: two clinics, two doctors, three patients with
// Arabic names, a check-up service of 100 in class "VAT 15" (one tax of 15 %
// on account 41), the medical bill kind 41 and the administrator's cash
// account 900 in his medical options. The administrator logs in with the
// medical, services and accounting agents open; the kinds a test needs are
// made through the session's kinds, as the kinds' screen makes them.

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace medtest {

// Differs from TmedAgent in its class name alone; SetUp registers it under that name and LogIn
// finds it through its base type.
class TVisitMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TVisitMedAgent"; }
};

// A row of "Muniments". Account 41, the tax's, has the same number in another table and is not
// related to it.
inline constexpr Integer kEntryBillKind = 41;
inline constexpr Integer kEntryCheckup = 100; // 100, class 1 ("VAT 15")
inline constexpr Integer kDentist = 21, kInternist = 22;
// The clinics' ids serve in "SubAccounts" and "Clinics" alike. SetUp writes them as literals in
// its SQL, so a change here needs the same change there.
inline constexpr Integer kDentalClinic = 11, kInternalClinic = 12;
inline constexpr Integer kFatima = 31, kKhalid = 32, kAbdulrahman = 33;

// The last day of the year at 14:35:20, and the next day at 16:45:30.
inline TDateTime Afternoon() {
    return rtl::EncodeDateTime(2026, 12, 31, 14, 35, 20, 0);
}
inline TDateTime NextEvening() {
    return rtl::EncodeDateTime(2027, 1, 1, 16, 45, 30, 0);
}

class TmedVisitTest : public ::testing::Test {
protected:
    // A failed assertion here keeps GoogleTest from running the test body, but TearDown still
    // runs.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<TMedicalFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            // The inner block destroys this transaction object before the inserts below start.
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        RegisterAgents<TVisitMedAgent>("TVisitMedAgent");
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        // Currency 1 may be there already; the conflict clause then keeps the existing row and
        // raises no error.
        Firm->Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) "
                  "on conflict do nothing");
        Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), "
                  "(12, 'عيادة الباطنية')");
        Firm->Run("insert into \"Clinics\" (\"ClncID\") values (11), (12)");
        Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), "
                  "(22, 'د. نورة الشهري'), (31, 'فاطمة الزهراني'), (32, 'خالد العمري'), "
                  "(33, 'عبد الرحمن بن سعيد القحطاني'), (40, 'إيرادات الخدمات الطبية'), "
                  "(41, 'ضريبة القيمة المضافة'), (900, 'الصندوق')");
        Firm->Run("insert into \"Doctors\" (\"DrID\") values (21), (22)");
        Firm->Run("insert into \"Patients\" (\"PntID\") values (31), (32), (33)");
        Firm->Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
                  "\"MtxAccount\") values (21, 1, 'VAT', 'ضريبة القيمة المضافة', 15, 41)");
        Firm->Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (1, 'VAT 15')");
        // The link carries rate 0; the 15 stands in the tax's own row in "MatTaxes".
        Firm->Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (1, 21, 0)");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                  "\"SrvDiscountRate\", \"SrvPrice\", \"SrvClass\") values (100, 'فحص عام', 40, 1, 0, 100, 150)");
        Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (100)");
        // Its tax class is the stock's, as the treatments' card writes it.
        Firm->Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (100, 1)");
        Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, "
                  "'فاتورة خدمات طبية', 'msrvBill')");
        // The user's id is looked up by name, so the administrator has to exist by now. If no row
        // matched, the insert would add nothing and report no error.
        Firm->Run("insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoAccCash\") select \"ElmID\", 900 from \"Users\" "
                  "where \"ElmName\" = 'Manager'");
    }
    // Session points to a removed object after this, so nothing may use it later.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // A failed Connect is recorded and does not stop the method; a missing agent then ends the
    // test with an exception instead of a null reference.
    TmedAgent& LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, which leaves the owning pointer empty.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        TmedAgent* agent = Session->Agents().Find<TmedAgent>();
        if (agent == nullptr) throw std::runtime_error("no medical agent after the log-in");
        return *agent;
    }
    // Needs a LogIn before it: Session is null until then, and neither it nor the agent found is
    // tested here.
    TkvcSQLTransaction& Transaction() {
        TkvcSQLTransaction* transaction = Session->Agents().Find<TmedAgent>()->GetTransaction();
        if (transaction == nullptr) throw std::runtime_error("the session has no main transaction");
        return *transaction;
    }
    // Does nothing when no transaction is active, so a test may call it after a step that has
    // already committed.
    void Commit() {
        if (Transaction().Active()) Transaction().Commit();
    }
    std::string Sql(const std::string& vSQL) { return Firm->Sql(vSQL); }
    static std::string Id(Int64 vID) { return std::to_string(vID); }

    // A saved kind of class vClass named vName; set up by vSet before the save.
    template <class TKind>
    Integer NewKind(const char* vClass, const char* vName, const std::function<void(TKind&)>& vSet = {}) {
        // A null result and an item of another class both end in the exception below, since the
        // cast gives null for either.
        auto* kind = dynamic_cast<TKind*>(vqClasses::MunClasses()->CreateItem(vClass, Session->Muniments()));
        if (kind == nullptr) throw std::runtime_error(std::string("no kind class ") + vClass);
        kind->SetName(vName);
        // Runs after SetName, so vSet may replace the name too.
        if (vSet) vSet(*kind);
        kind->Save();
        // The id is copied before the reload, and the kind's pointer is not used after it. The
        // reload lets the session work with the kind just saved.
        const Integer id = kind->ID();
        Session->ReloadMuniments();
        return id;
    }
    Integer ReceiptKind() { return NewKind<TCustomMunimentItem>("CreditPayments", "سند قبض"); }
    // An entry kind billing the check-up in kind 41, paid by a receipt kind.
    Integer BillingEntryKind() {
        // The receipt kind is made first because the entry kind stores its id. Making it inside
        // the lambda would reload the session's kinds while the entry kind is still unsaved.
        const Integer receipt = ReceiptKind();
        return NewKind<TmedPatientEntryMuniment>("PatientEntry", "دخول مرضى الأسنان",
                                                 [&](TmedPatientEntryMuniment& vKind) {
                                                     vKind.SetmsrvBills(kEntryBillKind);
                                                     vKind.SetReceiptMuniment(receipt);
                                                 });
    }
    Integer PlainEntryKind() { return NewKind<TmedPatientEntryMuniment>("PatientEntry", "دخول الباطنية"); }

    // Declared before Firm and so destroyed after it, as members go in reverse order.
    vqetest::TRegisteredTakenBack TakenBack;
    std::unique_ptr<TMedicalFirm> Firm;
    // Not owned: the engine's session list holds the object from LogIn to TearDown.
    TvqeSession* Session = nullptr;
};

} // namespace medtest
