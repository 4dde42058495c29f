#pragma once

// The salaries agent over a firm database made by the client's own scriptor,
// with its administrator logged in: the fixture the agent's tests share.

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlThreads.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace saltest {

// The descendant the module's plug-in will register; the tests register this one.
class TsalTestAgent : public TsalAgent {
public:
    using TsalAgent::TsalAgent;
    std::string ClassName() const override { return "TsalTestAgent"; }
};

// The lines the framework log hands to its sink.
class TsalLogSink : public ILogger {
public:
    void LogWrite(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    std::vector<std::string> Lines;
};

// Runs what the log queued for the main thread.
inline void DrainQueue() {
    while (rtl::ProcessPending()) {
    }
}

// A firm database of the program's projects with its administrator; the
// accounting and salaries agents registered for its sessions.
class TsalAgentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TsalTestAgent>("TsalAgent");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // The administrator's session, made the core's first, logged in; the open salaries agent.
    TsalAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        return salClasses::salAgent();
    }
    // What the session's main transaction sees.
    std::string SessionSql(const std::string& vSQL) {
        std::unique_ptr<TkvcSQLCommand> command = Session->Transaction()->CreateCommand(vSQL);
        if (!command->Execute(true) || command->Done()) return "<no row>";
        if (command->Fields()->Items(0)->GetIsNull()) return "<null>";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

} // namespace saltest
