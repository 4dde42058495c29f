// The orders plug-in as the program loads it: copied alone into a plug-in
// folder and loaded by the engine, it brings the orders library, whose
// kinds join the kind classes, and registers the orders agent the session
// makes, which the library alone does not.
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPluginFolder.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

TEST(orderplug, TheLoadedPluginRegistersTheOrdersAgentAndBringsTheKinds) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const kvtest::PluginFolder plugins(KV_ORDERPLUG, "liborderplug.so");
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TordAgent"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqClasses::MunClasses()->Find("ordSaleRequest"), nullptr);

    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("TordAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 200) << "after the accounting (20), stock (25) and services (30) agents";
    const TMunimentItemClass* kind = vqClasses::MunClasses()->Find("ordSaleRequest");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Name, "TordSaleRequestsMuniment");
    EXPECT_NE(vqClasses::MunClasses()->Find("OrderPay"), nullptr);
}

} // namespace
