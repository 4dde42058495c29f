#pragma once

// A firm database with the accounting schema and its administrator logged in
// through a session of the core's list, with the accounting agent open, as
// the accounting tests that read through the session and the agent need it.

#include "modules/accounting/agent/vqaClasses.h"

#include "modules/accounting/tests/vqaTestFirm.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vqatest {

class TAccSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TAccAgent>("TAccAgent");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // The administrator's session, made the core's first, logged in; its agent.
    TAccAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        return Session->Agents().Find<TAccAgent>();
    }
    // Runs a statement on the administrative connection, committed.
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

} // namespace vqatest
