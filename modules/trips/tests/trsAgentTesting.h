/*
 * Sets up a database, its rows and one logged-in session for each test, so that a test can call
 * the agent and then read the stored rows back as text. SetUp fills the firm and registers the
 * agents; a test then calls LogIn, which connects a session, keeps it in Session and returns its
 * trips agent. TripOrderKind needs that session, while Activate, PayIDs, Journal, Lines and Notes
 * work through Firm alone. TearDown clears the sessions while Firm still exists.
 */
#pragma once

// The trips tests' logged-in session: a firm with the trips project, its
// first administrator, the accounting and trips agents, two currencies, the
// drivers' and buses' accounts, three regions, two bus types and two trip
// orders (5000000001 with bus counts, 5000000002 without).

#include "modules/trips/trsClasses.h"
#include "modules/trips/tests/trsFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/tests/vqeRecordRows.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace trstest {

// The plug-in's descendant, as the trips screens register it.
class TTestTrsAgent : public TtrsAgent {
public:
    using TtrsAgent::TtrsAgent;
    // The same text as given to RegisterAgents; a test compares it to see that the session opened
    // this descendant.
    std::string ClassName() const override { return "TTestTrsAgent"; }
};

class TTripsAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Firm = std::make_unique<trstest::TTripsFirm>(false);
        ASSERT_TRUE(Firm->Made);
        {
            // The block ends the transaction object's life before the inserts below run through
            // Firm.
            std::unique_ptr<TkvcSQLTransaction> transaction = Firm->Connection->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        // Registered before any test calls LogIn, which expects to find the trips agent on the
        // connected session.
        RegisterAgents<TTestTrsAgent>("TTestTrsAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        Firm->Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
                  "(2, 'دولار', 3.75)");
        Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (40, 'السائقون', true), "
                  "(41, 'سالم القحطاني', false), (42, 'ماجد الدوسري', false), (51, 'إيرادات الرحلات', false), "
                  "(52, 'مصروفات الرحلات', false), (70, 'شركة الحرمين للسياحة', false), (80, 'حساب الحافلات', false)");
        Firm->Run("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'مكة المكرمة'), "
                  "(3, 'المدينة المنورة')");
        Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (61, 'كوستر 1'), (62, 'حافلة 7'), "
                  "(63, 'كوستر 2')");
        Firm->Run("insert into \"BusTypes\" (\"BstID\", \"BstName\") values (3, 'كوستر'), (5, 'حافلة كبيرة')");
        // The first group of TpoBuses holds bus types and the second their counts by position: two
        // buses of type 3 and one of type 5.
        Firm->Run("insert into \"TripOrders\" (\"TpoID\", \"TpoDate\", \"TpoBuses\") values "
                  "(5000000001, '2027-01-01 08:00', '{{3,5}, {2,1}}'), (5000000002, '2027-01-01 09:00', null)");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // The core's list owns the session and Session only borrows it. The login check is an EXPECT
    // because gtest's ASSERT macros need a void function, so callers must test the returned agent
    // for null themselves.
    TtrsAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm->Firm)));
        return Session->Agents().Find<TtrsAgent>();
    }
    // The row always goes to order 5000000001, leg 0, as bus type 3, whichever bus is given;
    // vPayID 0 stands for unpaid.
    void Activate(Int64 vID, Integer vBus, Int64 vPayID) {
        Firm->Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", "
                  "\"TptmbBus\", \"TptmbPayID\") values (" +
                  std::to_string(vID) + ", 5000000001, 0, 3, " + std::to_string(vBus) + ", " +
                  std::to_string(vPayID) + ")");
    }
    std::string PayIDs() {
        return Firm->Sql("select string_agg(\"TptmbID\" || ':' || \"TptmbPayID\", ',' order by \"TptmbID\") from "
                         "\"TptmBuses\"");
    }

    // A trip order kind of the session named "أمر رحلة" with these accounts; its id.
    Integer TripOrderKind(Integer vAccRevenue, Integer vAccExpense) {
        auto* kind =
            dynamic_cast<TTripOrderMuniment*>(vqClasses::MunClasses()->CreateItem("TripOrders", Session->Muniments()));
        EXPECT_NE(kind, nullptr);
        if (kind == nullptr) return 0;
        kind->SetName("أمر رحلة");
        kind->SetAccRevenue(vAccRevenue);
        kind->SetAccExpense(vAccExpense);
        kind->SetAccCash(53);
        kind->Save();
        // The id is copied after Save and before the reload, and kind is not touched again after
        // it.
        const Integer id = kind->ID();
        Session->ReloadMuniments();
        return id;
    }
    // The journal of a trip order: its id.
    std::string Journal(Integer vKind, Integer vNumber) {
        return Firm->Sql("insert into \"Journals\" (\"JurMuniment\", \"JurDate\", \"JurMunNumber\") values (" +
                         std::to_string(vKind) + ", '2027-01-01', " + std::to_string(vNumber) +
                         ") returning \"JurID\"");
    }
    // "account:debit/credit:sub-account:face:currency" of each line of the voucher, by line.
    std::string Lines(Int64 vVoucher) {
        // The cast to four decimals makes amounts comparable as text, as in
        // "51:1000.0000/0.0000:61:0:1". concat_ws leaves out nulls, so a line without a
        // sub-account would have one part fewer. A voucher without lines reads as "".
        return Firm->Sql("select coalesce(string_agg(concat_ws(':', \"ItmAccount\", \"ItmDebit\"::numeric(19,4) || '/' || "
                         "\"ItmCredit\"::numeric(19,4), \"ItmSubAccount\", \"ItmFace\", \"ItmCur\"), ' ' order by \"ItmNumber\"), "
                         "'') from \"VouItems\" where \"ItmMaster\" = " +
                         std::to_string(vVoucher));
    }
    std::string Notes(Int64 vVoucher) {
        return Firm->Sql("select string_agg(\"ItmNote\", '|' order by \"ItmNumber\") from \"VouItems\" where "
                         "\"ItmMaster\" = " +
                         std::to_string(vVoucher));
    }
    // Amounts come as text, so values such as 99999999.9999 never pass through a floating-point
    // literal.
    static Currency Money(const char* vText) { return rtl::StrToCurr(vText); }

    std::unique_ptr<trstest::TTripsFirm> Firm;
    // Null until LogIn, and not to be used once the core's session list is cleared.
    TvqeSession* Session = nullptr;
};

} // namespace trstest
