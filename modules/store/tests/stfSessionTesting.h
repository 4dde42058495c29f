#pragma once

// A firm database with the store project (tests/stfFirmDatabase.h), its
// first administrator logged in through a session of the core's list with
// the store agent registered as the store plug-in registers its descendant.

#include "modules/store/stfAgent.h"
#include "modules/store/tests/stfFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stftest {

// The plug-in's agent stands in for the one the store plug-in registers.
class TTestStfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TTestStfAgent"; }
};

class TstfSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(StoreResourceFolder()));
        Admin = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        RegisterAgents<TTestStfAgent>("TstfAgent");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    TstfAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        return Session->Agents().Find<TstfAgent>();
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // The log-in's Sessions row.
    std::string LoginSession() const { return std::to_string(Session->LoginUser()->SessionID); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

} // namespace stftest
