// The hotel plug-in as the program loads it: copied alone into a plug-in
// folder and loaded by the engine, it brings the hotel library, whose kinds
// join the kind classes, and registers the hotel agent the session makes,
// which the library alone does not, and the bookings' information panel.
#include "core/model/vqeClasses.h"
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

TEST(hotelplug, TheLoadedPluginRegistersTheHotelAgentTheKindsAndTheBookingsPanel) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const kvtest::PluginFolder plugins(KV_HOTELPLUG, "libhotelplug.so");
    ASSERT_EQ(vqeSessions::AgentClasses().Find("ThtlAgent"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqClasses::MunClasses()->Find("htlReception"), nullptr);

    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("ThtlAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 600);
    const TMunimentItemClass* reception = vqClasses::MunClasses()->Find("htlReception");
    ASSERT_NE(reception, nullptr);
    EXPECT_EQ(reception->Name, "ThtlReceptionMuniment");
    const TMunimentItemClass* bill = vqClasses::MunClasses()->Find("htlBill");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Name, "ThtlBillMuniment");
    EXPECT_NE(InfoProviders().Find("Bookings"), nullptr);
}

} // namespace
