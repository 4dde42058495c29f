// The administration plug-in as the program loads it: copied alone into a
// plug-in folder and loaded by the engine, it registers the audit form and
// the administration agent.
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPluginFolder.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(adminplug, TheLoadedPluginRegistersTheAuditForm) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const kvtest::PluginFolder plugins(KV_ADMINPLUG, "libadminplug.so");
    ASSERT_EQ(vqClasses::repForms()->FindForm("repAudits"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TvqdbaAgent"), nullptr);

    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqReportFormClass* found = vqClasses::repForms()->FindForm("repAudits");
    ASSERT_NE(found, nullptr);
    std::unique_ptr<TvqReportForm> form = found->Create();
    EXPECT_EQ(form->ClassName(), "TrepAuditsForm");
    EXPECT_EQ(form->Caption(), "العمليات");

    // The agent's seeds: the "General" menu, first of all, with its
    // descriptor groups' and tables' menus and the table's internal seed,
    // then the descriptor groups card (no descriptor class is registered
    // here, so neither menu holds a class's entry).
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("TvqdbaAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 2);
    TSeedItems seeds;
    agent->InitSeeds(&seeds);
    ASSERT_EQ(seeds.Count(), 34);
    EXPECT_EQ(seeds.Items(0)->Name(), "General");
    EXPECT_EQ(seeds.Items(28)->Name(), "Maintenance");
    EXPECT_EQ(seeds.Items(29)->Name(), "OptionsViewer");
    EXPECT_EQ(seeds.Items(30)->Name(), "DscGroupsMenu");
    EXPECT_EQ(seeds.Items(31)->Name(), "DscTablesMenu");
    EXPECT_EQ(seeds.Items(32)->Name(), "DescriptorsTbl");
    EXPECT_EQ(seeds.Items(33)->Name(), "DscGroupsCard");
}

} // namespace
