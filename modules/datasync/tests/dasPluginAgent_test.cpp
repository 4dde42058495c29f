// The data-sync agent as the program gets it: a plug-in that the engine
// loads from its plug-ins folder (a test plug-in standing for the screens'
// one) registers the agent; after a log-in dasAgent() is that agent, opened
// after the accounting and stock agents, and after the log-out none.

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/tests/dasFirmDatabase.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPluginFolder.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes one agent class from registration to the end of its session: the firm and its
// administrator are made, two agents are registered directly, and loading the plug-in adds the
// third. Only when a session connects does the accessor give an agent, and clearing the sessions
// takes it away again.
TEST(dasPluginAgent, TheLoadedPluginsAgentIsDasAgentAfterLogInAndNoneAfterLogOut) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    vqetest::TRegisteredTakenBack takenBack;
    dastest::TSyncFirm firm(false);
    ASSERT_TRUE(firm.Made);
    {
        // The transaction object lives only in this block, so it is gone before the session below
        // logs in as this administrator.
        std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
    }
    RegisterAgents<TAccAgent>("TAccAgent");
    RegisterAgents<TstcAgent>("TstcAgent");
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TdasPluginAgent"), nullptr) << "not before the plug-in is loaded";

    const kvtest::PluginFolder plugins(KV_DASTESTPLUG, "libdastestplug.so");
    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqeAgentClass* agentClass = vqeSessions::AgentClasses().Find("TdasPluginAgent");
    ASSERT_NE(agentClass, nullptr) << "registered by the loaded plug-in";
    EXPECT_EQ(agentClass->Priority, 1500);
    std::vector<std::string> order;
    for (const TvqeAgentClass* sorted : vqeSessions::AgentClasses().Sorted())
        order.push_back(sorted->Name);
    // A name that is not in the list gives end(), which compares after every found one, so a
    // missing TAccAgent or TstcAgent fails the two comparisons below.
    const auto at = [&order](const std::string& vName) { return std::find(order.begin(), order.end(), vName); };
    EXPECT_LT(at("TAccAgent"), at("TdasPluginAgent"));
    EXPECT_LT(at("TstcAgent"), at("TdasPluginAgent"));

    EXPECT_EQ(dasClasses::dasAgent(), nullptr);
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    // The raw pointer is taken first because Add moves the ownership away and leaves owned empty.
    TvqeSession* session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(session->Connect(vqetest::AdministratorParams(firm.Firm)));
    // The look-up goes by the base class, so the class name checked below is what shows that the
    // object comes from the plug-in's registration.
    TdasAgent* agent = session->Agents().Find<TdasAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->ClassName(), "TdasPluginAgent");
    EXPECT_EQ(dasClasses::dasAgent(), agent);
    EXPECT_EQ(agent->BuildVqePoses().size(), 1u) << "it reads the firm it was opened on";
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(dasClasses::dasAgent(), nullptr);
}

} // namespace
