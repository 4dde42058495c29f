// The trips plug-in as the program loads it: copied alone into a plug-in
// folder and loaded by the engine, it brings the trips library, whose kinds
// join the kind classes, and registers the trips agent the session makes,
// which the library alone does not.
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

TEST(tripplug, TheLoadedPluginRegistersTheTripsAgentAndTheTripsKinds) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const kvtest::PluginFolder plugins(KV_TRIPPLUG, "libtripplug.so");
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TtrsAgent"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqClasses::MunClasses()->Find("TripOrders"), nullptr);

    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("TtrsAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 100);
    const TMunimentItemClass* order = vqClasses::MunClasses()->Find("TripOrders");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Name, "TTripOrderMuniment");
    const TMunimentItemClass* pay = vqClasses::MunClasses()->Find("TripPay");
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->Name, "TTripsPayMuniment");
}

} // namespace
