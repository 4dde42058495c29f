#pragma once

// The firm the price, unit and bill-entry tests share: a firm database of
// the stock project, logged in as its administrator with the stock agent
// open, holding the units Piece (50) and Box (51), two currencies (1 at 1,
// 2 at 3.75), and the materials 3 "سكر" (Piece, Box of 12, Box the default
// unit) and 4 with a long Arabic name (Piece only).

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stctest {

inline Currency MatMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

class TstcMaterialsFirmTest : public ::testing::Test {
public:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(StockResourceFolder()));
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'Piece'), (51, 'Box')");
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', "
            "3.75)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (3, 'سكر', '03'), (4, 'أرز بسمتي "
            "هندي طويل الحبة فاخر من المزارع الشمالية معبأ في أكياس', '04')");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 1, 50, "
            "1), (3, 0, 51, 12), (4, 0, 50, 1)");
        BeforeLogIn();
        RegisterAgents<TstcAgent>("TstcAgent");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    // What a test adds to the firm before the log-in.
    virtual void BeforeLogIn() {}

    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    // A value read by the administrator's own connection (committed data).
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    TkvcSQLTransaction& Transaction() { return Agent->SessionTransaction(); }
    // A value read in the session's transaction.
    std::string Read(const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(vSQL);
        if (!command->Execute(true) || command->Done()) return {};
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    TstcAgent* Agent = nullptr;
};

} // namespace stctest
