// The built client program with its plug-ins folder, started as a new
// ordinary user would start it on a display: the first start makes the
// client's own cluster and firm, prints the administrator's password once,
// the log-in dialog ("دخول") appears, a wrong password shows the message box
// and the dialog again, and cancelling it ends the program with the cluster
// stopped. tests/mainstageLogIn.sh, run under xvfb-run, plays the user with
// xdotool.
#include "core/session/tests/vqeUserHome.h"

#include "platform/os/osProcess.h"

#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool Installed(const std::string& vProgram) {
    std::error_code error;
    return fs::exists("/usr/bin/" + vProgram, error);
}

TEST(Mainstage, AFirstStartShowsTheLogInDialogAWrongPasswordItsMessageAndCancelStopsTheCluster) {
    if (!vqetest::HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    for (const char* program : {"xvfb-run", "xdotool"})
        if (!Installed(program)) GTEST_SKIP() << "no " << program << " (scripts/deps installs it)";
    ASSERT_TRUE(fs::exists(fs::path(KV_MAINSTAGE).parent_path() / "plugins" / "libarchiveplug.so"));
    vqetest::TUserHome home;
    osProcess::TCommand command =
        home.Command({"xvfb-run", "-a", "bash", kvtest::SourcePath("tests/mainstageLogIn.sh"), KV_MAINSTAGE});
    command.Environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    home.StopLeftServer();
    const std::string& output = result.StdOut;
    ASSERT_TRUE(result.Succeeded()) << output;

    EXPECT_NE(output.find("Init database folder return: 0"), std::string::npos) << output;
    const std::string kept = vqetest::ReadFile(home.Cluster() + "/administrator.pass");
    ASSERT_EQ(kept.rfind("admin\n", 0), 0u) << kept;
    const std::string password = kept.substr(6, kept.find('\n', 6) - 6);
    EXPECT_EQ(vqetest::Count(output, password), 1u) << "the administrator's password, printed once\n" << output;
    EXPECT_EQ(vqetest::Mode(home.Cluster() + "/administrator.pass"), 0600u);
    EXPECT_EQ(output.find("no log-in seed"), std::string::npos) << output;
    for (const char* step : {"log-in dialog shown\n", "message shown\n", "log-in dialog shown again\n"})
        EXPECT_NE(output.find(step), std::string::npos) << step << output;
    EXPECT_NE(output.find("client exit=0"), std::string::npos) << output;
    EXPECT_FALSE(home.ServerRunning()) << "the client stops the cluster it started\n" << output;
}

} // namespace
