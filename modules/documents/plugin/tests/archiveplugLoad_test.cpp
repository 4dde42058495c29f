// The archives plug-in as the program loads it: copied alone into a plug-in
// folder and loaded by the engine, it brings the documents library, whose
// log-in seed "Connect" joins the seed list and becomes the recent list's
// ConnectSeed.
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesRecent.h"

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

TEST(archiveplug, TheLoadedPluginBringsTheLogInSeed) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const kvtest::PluginFolder plugins(KV_ARCHIVEPLUG, "libarchiveplug.so");
    ASSERT_EQ(prmEngines::SeedList()->Find(vqeMain::sConnectSeed), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(prmEngines::RecentItems()->ConnectSeed(), "");

    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TSeedItem* seed = prmEngines::SeedList()->Find(vqeMain::sConnectSeed);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->ClassName(), "TvqrConnectSeed");
    EXPECT_EQ(prmEngines::RecentItems()->ConnectSeed(), vqeMain::sConnectSeed)
        << "the recent connections' menu items log in through it";
}

} // namespace
