// The administration plug-in as the program loads it: copied alone into a
// plug-in folder and loaded by the engine, it registers the audit form and
// the administration agent.
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

TEST(adminplug, TheLoadedPluginRegistersTheAuditForm) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    kvtest::TempDir dir;
    const fs::path folder = dir.Path() / "plugins";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    fs::copy_file(KV_ADMINPLUG, folder / "libadminplug.so");
    fs::permissions(folder / "libadminplug.so", fs::perms(0644));
    ASSERT_EQ(vqClasses::repForms()->FindForm("repAudits"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TvqdbaAgent"), nullptr);

    prmEngines::Core()->LoadPlugins(folder.string());
    const TvqReportFormClass* found = vqClasses::repForms()->FindForm("repAudits");
    ASSERT_NE(found, nullptr);
    std::unique_ptr<TvqReportForm> form = found->Create();
    EXPECT_EQ(form->ClassName(), "TrepAuditsForm");
    EXPECT_EQ(form->Caption(), "العمليات");

    // The agent's seeds: the "General" menu, first of all.
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("TvqdbaAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 2);
    TSeedItems seeds;
    agent->InitSeeds(&seeds);
    ASSERT_EQ(seeds.Count(), 29);
    EXPECT_EQ(seeds.Items(0)->Name(), "General");
    EXPECT_EQ(seeds.Items(28)->Name(), "Maintenance");
}

} // namespace
