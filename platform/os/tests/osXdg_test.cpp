#include "platform/os/osXdg.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

TEST(osXdg, BaseFoldersFollowTheEnvironmentAndIgnoreRelativeValues) {
    kvtest::ScopedEnvironment home("HOME", "/home/clerk1/");
    kvtest::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", "/srv/data/");
    kvtest::ScopedEnvironment dirs("XDG_CONFIG_DIRS", "/etc/kv:relative:/etc/xdg");
    EXPECT_EQ(osXdg::HomeFolder(), "/home/clerk1");
    EXPECT_EQ(osXdg::ConfigHome(), "/home/clerk1/.config");
    EXPECT_EQ(osXdg::DataHome(), "/srv/data");
    EXPECT_EQ(osXdg::ConfigDirs(), (std::vector<std::string>{"/etc/kv", "/etc/xdg"}));
}

TEST(osXdg, EmptyConfigDirsFallBackToEtcXdg) {
    kvtest::ScopedEnvironment dirs("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(osXdg::ConfigDirs(), (std::vector<std::string>{"/etc/xdg"}));
}

TEST(osXdg, UserDirReadsUserDirsLikeXdgUserDir) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment home("HOME", temp.Path().string());
    kvtest::ScopedEnvironment config("XDG_CONFIG_HOME", temp.File("cfg"));
    std::filesystem::create_directories(temp.File("cfg"));
    std::ofstream(temp.File("cfg/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n"
                                                       "XDG_MUSIC_DIR=\"/srv/music\"\n";
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"DOCUMENTS", temp.File("My Papers")},
        {"MUSIC", "/srv/music"},
        {"PICTURES", temp.Path().string()},
        {"DESKTOP", temp.File("Desktop")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(osXdg::UserDir(c.name), c.expected);
        if (kvtest::HaveTool("xdg-user-dir")) {
            std::string peer = kvtest::RunTool({"xdg-user-dir", c.name});
            while (!peer.empty() && peer.back() == '\n')
                peer.pop_back();
            EXPECT_EQ(osXdg::UserDir(c.name), peer);
        }
    }
}
