#pragma once

// A firm database made from the program's schema projects, its administrator
// logged in through a session of the core's list with the accounting, stock,
// services and orders agents registered as their plug-ins register them,
// each noting when the session opens and closes it; a recording message box.
#include "modules/orders/records/ordClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ordtest {


// The agents' open and close order as the session runs them.
inline std::vector<std::string>& OrdAgentSteps() {
    static std::vector<std::string> steps;
    return steps;
}

template <typename TBase> class TOrdStepAgent : public TBase {
public:
    using TBase::TBase;
    void DoOpen(TvqeSession* vSession) override {
        TBase::DoOpen(vSession);
        OrdAgentSteps().push_back("open " + TBase::ClassName());
    }
    void DoClose(TvqeSession* vSession) override {
        OrdAgentSteps().push_back("close " + TBase::ClassName());
        TBase::DoClose(vSession);
    }
};

class TOrdEventsListener : public IEventer {
public:
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName == "evntShowInfo" || EventName == "evntShowImages")
            Events.push_back(EventName + " " + (Params != nullptr ? Params->GetText() : std::string()));
    }
    std::vector<std::string> Events;
};

class TordSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TOrdStepAgent<TordAgent>>("TordAgent");
        RegisterAgents<TOrdStepAgent<TAccAgent>>("TAccAgent");
        RegisterAgents<TOrdStepAgent<TsrvAgent>>("TsrvAgent");
        RegisterAgents<TOrdStepAgent<TstcAgent>>("TstcAgent");
        OrdAgentSteps().clear();
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    TordAgent* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        return Session->Agents().Find<TordAgent>();
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // A kind of that class saved in the session; its id.
    Integer NewKind(const std::string& vGuid, const std::string& vName, const std::string& vSendReport) {
        auto* kind = dynamic_cast<TstcBaseBillMuniment*>(
            vqClasses::MunClasses()->CreateItem(vGuid, Session->Muniments()));
        EXPECT_NE(kind, nullptr) << vGuid;
        if (kind == nullptr) return 0;
        kind->SetName(vName);
        kind->SetSendReport(vSendReport);
        kind->Save();
        return kind->ID();
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
};

} // namespace ordtest
