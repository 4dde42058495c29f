/*
 * Checks the folders osXdg derives from the environment: the base folders, the user folders named
 * in user-dirs.dirs, and the runtime folder with its fallback under TMPDIR. A test sets the
 * variables it depends on through ScopedEnvironment before it calls osXdg, and expects the answer
 * to follow them rather than values seen by an earlier test. The main runtime test places
 * something at the fallback name, calls RuntimeDir, and then inspects both that name and the
 * returned folder for owner, mode and links.
 */
#include "platform/os/osXdg.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

TEST(osXdg, BaseFoldersFollowTheEnvironmentAndIgnoreRelativeValues) {
    kvtest::ScopedEnvironment home("HOME", "/home/clerk1/");
    kvtest::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", "/srv/data/");
    kvtest::ScopedEnvironment dirs("XDG_CONFIG_DIRS", "/etc/kv:relative:/etc/xdg");
    // The trailing slash of HOME is dropped, so the paths built on it have no double slash; the
    // relative XDG_CONFIG_HOME counts as unset and gives .config under HOME.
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
    // DOCUMENTS and MUSIC cover the two forms of value, under $HOME and absolute. PICTURES and
    // DESKTOP have no line in the file: the first falls back to the home folder itself, the second
    // to Desktop inside it.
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
        // Where the real tool is installed it must agree; its output ends in a newline, which is
        // stripped before the comparison.
        if (kvtest::HaveTool("xdg-user-dir")) {
            std::string peer = kvtest::RunTool({"xdg-user-dir", c.name});
            while (!peer.empty() && peer.back() == '\n')
                peer.pop_back();
            EXPECT_EQ(osXdg::UserDir(c.name), peer);
        }
    }
}

namespace {

struct TFolderState {
    bool Exists = false;
    bool IsLink = false;
    uid_t Owner = 0;
    mode_t Mode = 0;
};

TFolderState StateOf(const std::string& vPath) {
    struct stat info {};
    // lstat looks at the link itself; stat would report the folder behind it and hide the case the
    // test is after. On failure the defaults stand for a name that does not exist.
    if (::lstat(vPath.c_str(), &info) != 0) return {};
    return {true, S_ISLNK(info.st_mode), info.st_uid, info.st_mode & 07777};
}

} // namespace

// Without $XDG_RUNTIME_DIR the folder under the temp folder is used only when
// it is this user's own real folder of mode 0700; whatever else holds the
// name (another owner's folder, a link, a wider mode, a file) is left alone
// and a fresh private folder of this process is used instead.
TEST(osXdg, TheRuntimeFolderFallbackIsAlwaysAPrivateFolderOfThisUser) {
    const uid_t me = ::geteuid();
    const passwd* nobody = ::getpwnam("nobody");
    enum class TPremade { None, Own0700, Own0755, OtherOwner, LinkToOwn, File };
    const struct {
        const char* Name;
        TPremade Premade;
        bool TakesTheName;
    } cases[] = {
        {"missing: made 0700", TPremade::None, true},
        {"this user's 0700 folder", TPremade::Own0700, true},
        {"this user's 0755 folder", TPremade::Own0755, false},
        {"another owner's 0700 folder", TPremade::OtherOwner, false},
        {"a link to this user's 0700 folder", TPremade::LinkToOwn, false},
        {"a plain file", TPremade::File, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Giving a folder to another user takes root, so other accounts skip this case and still
        // run the rest.
        if (c.Premade == TPremade::OtherOwner && (me != 0 || nobody == nullptr)) {
            std::cout << "skipped without root: " << c.Name << "\n";
            continue;
        }
        kvtest::TempDir temp;
        kvtest::ScopedEnvironment tmp("TMPDIR", temp.Path().string());
        kvtest::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
        const std::string named = temp.File("kv-" + std::to_string(me));
        const std::string target = temp.File("elsewhere");
        switch (c.Premade) {
        case TPremade::None: break;
        case TPremade::Own0700: ASSERT_EQ(::mkdir(named.c_str(), 0700), 0); break;
        case TPremade::Own0755:
            ASSERT_EQ(::mkdir(named.c_str(), 0700), 0);
            // The mode given to mkdir is cut by the umask, so under 077 asking it for 0755 would
            // give 0700; chmod sets the exact mode.
            ASSERT_EQ(::chmod(named.c_str(), 0755), 0);
            break;
        case TPremade::OtherOwner:
            ASSERT_EQ(::mkdir(named.c_str(), 0700), 0);
            ASSERT_EQ(::chown(named.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            break;
        case TPremade::LinkToOwn:
            ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
            ASSERT_EQ(::symlink(target.c_str(), named.c_str()), 0);
            break;
        case TPremade::File: std::ofstream(named) << "x"; break;
        }
        // Taken before the call, so that a repair of the folder, such as a chmod to 0700, shows up
        // as a change.
        const TFolderState before = StateOf(named);
        const std::string dir = osXdg::RuntimeDir();
        if (c.TakesTheName) {
            EXPECT_EQ(dir, named);
        } else {
            // For user 1000 the name starts with kv-1000- and goes on from there. The temp folder
            // is new in each case, so a folder remembered from an earlier case would fail this
            // prefix check.
            EXPECT_EQ(dir.rfind(named + "-", 0), 0u) << dir;
            const TFolderState after = StateOf(named);
            EXPECT_EQ(after.Owner, before.Owner) << "what held the name is left alone";
            EXPECT_EQ(after.Mode, before.Mode);
            EXPECT_EQ(after.IsLink, before.IsLink);
            EXPECT_EQ(osXdg::RuntimeDir(), dir) << "one fresh folder per process";
        }
        const TFolderState state = StateOf(dir);
        ASSERT_TRUE(state.Exists);
        EXPECT_FALSE(state.IsLink);
        EXPECT_EQ(state.Owner, me);
        EXPECT_EQ(state.Mode, 0700u);
        EXPECT_TRUE(std::filesystem::is_directory(dir));
    }
}

TEST(osXdg, ARuntimeFolderThatCannotBeMadeRaisesAClearError) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment tmp("TMPDIR", temp.File("no-such-folder"));
    kvtest::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
    try {
        (void)osXdg::RuntimeDir();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // The search text stops before the folder's last part, so the test fixes the reason and
        // the place but not the full name.
        EXPECT_NE(std::string(error.what()).find("Cannot create folder \"" + temp.File("no-such-folder")),
                  std::string::npos)
            << error.what();
    }
}

TEST(osXdg, ShareRuntimeDirGivesTheFallbackToOthersAndKeepsAGivenFolder) {
    kvtest::TempDir temp;
    kvtest::ScopedEnvironment tmp("TMPDIR", temp.Path().string());
    {
        kvtest::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
        const std::string dir = osXdg::ShareRuntimeDir();
        EXPECT_EQ(dir, temp.File("kv-" + std::to_string(::geteuid())));
        // Building a std::string from a null pointer is undefined, so the test must stop here if
        // the variable is not set.
        ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), dir);
    }
    kvtest::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    // A given folder comes back as it stands; the test does not create it.
    EXPECT_EQ(osXdg::ShareRuntimeDir(), "/run/user/4242");
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/run/user/4242");
}
