// The built client program with its plug-ins folder, started as a new
// ordinary user would start it on a display, through the whole log-in flow:
// the first start makes the client's own cluster and firm and prints the
// administrator's password once; at the log-in dialog ("دخول") a wrong
// password shows the message box and the dialog again; the name and the
// printed password typed, the main window shows with its menu bar and the
// screen shows what the window's own picture does; closing the window ends
// the program and stops the cluster; a second start runs no initdb; a second
// client uses the running server and leaves it running; a cancelled log-in
// ends with the cluster stopped, and so does a stop signal while the message
// of a wrong password is shown; with another connection at the front of the
// recent list, one to the cluster's host and port still starts the cluster and
// one to another host leaves it stopped until the log-in dialog's local
// database button starts it. tests/mainstageLogIn.sh, run under scripts/xvfb-test,
// plays the user with xdotool and checks each step.
#include "core/session/tests/vqeUserHome.h"

#include "platform/os/osProcess.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvXvfb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(ArchiveMainstage, TheWholeLogInFlowFromTheFirstStartToASecondClient) {
    if (!vqetest::HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    for (const char* program : {"Xvfb", "xdotool", "import", "compare", "python3"})
        if (!vqetest::Installed(program)) GTEST_SKIP() << "no " << program << " (scripts/deps installs it)";
    ASSERT_TRUE(fs::exists(fs::path(KV_MAINSTAGE).parent_path() / "plugins" / "libarchiveplug.so"));
    vqetest::TUserHome home;
    // The pictures and the clients' outputs stay here, the test's output.
    const std::string pictures = home.Dir.File("flow");
    fs::create_directories(pictures);
    ASSERT_EQ(::chown(pictures.c_str(), home.Uid, home.Gid), 0);
    std::vector<std::string> args{kvtest::XvfbTestScript(), "bash", kvtest::SourcePath("tests/mainstageLogIn.sh"),
                                  KV_MAINSTAGE, pictures};
#ifdef KV_EMBEDDED_PROBE
    args.emplace_back(KV_EMBEDDED_PROBE);
#endif
    osProcess::TCommand command = home.Command(args);
    command.Environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    home.StopLeftServer();
    const std::string& output = result.StdOut;
    ASSERT_TRUE(result.Succeeded()) << output;
    EXPECT_NE(output.find("flow passed\n"), std::string::npos) << output;

    EXPECT_NE(output.find("Init database folder return: 0"), std::string::npos) << output;
    EXPECT_EQ(vqetest::Count(output, "Init database folder return"), 1u) << "initdb ran once\n" << output;
    const std::string kept = vqetest::ReadFile(home.Cluster() + "/administrator.pass");
    ASSERT_EQ(kept.rfind("admin\n", 0), 0u) << kept;
    const std::string password = kept.substr(6, kept.find('\n', 6) - 6);
    EXPECT_EQ(vqetest::Count(output, password), 1u) << "the administrator's password, printed once\n" << output;
    EXPECT_EQ(vqetest::Mode(home.Cluster() + "/administrator.pass"), 0600u);
    EXPECT_EQ(output.find("no log-in seed"), std::string::npos) << output;
    // Each step, in this order.
    size_t at = 0;
    for (const char* step : {
             "first start\n",
             "log-in dialog shown\n",
             "message shown\n",
             "log-in dialog shown again\n",
             "main window shown: \"Velqor - velqor - admin\" 1024x640",
             "menu bar shown",
             "the screen matches the client's picture",
             "main window closed: client exit=0\n",
             "cluster stopped\n",
             "second start\n",
             "second start: no initdb\n",
             "main window shown: \"Velqor - velqor - admin\"",
             "second client\n",
             "second client closed: client exit=0\n",
             "cluster still running\n",
             "first client closed: client exit=0\n",
             "cluster stopped\n",
             "cancelled log-in\n",
             "log-in cancelled: client exit=0\n",
             "cluster stopped\n",
             "stop signal over a message\n",
             "stop signal over the message: client exit=0\n",
             "cluster stopped\n",
             "display lost\n",
             "display lost: client exit=",
             "cluster stopped\n",
#ifdef KV_EMBEDDED_PROBE
             "led by the cluster as localhost\n",
             "cluster started for the leading connection\n",
             "main window shown: \"Velqor - velqor - admin\"",
             "main window closed: client exit=0\n",
             "led by another host\n",
             "log-in dialog for the other host, cluster stopped\n",
             "local database chosen: cluster started\n",
             "main window shown: \"Velqor - velqor - admin\"",
             "main window closed: client exit=0\n",
             "cluster stopped\n",
#endif
         }) {
        const size_t found = output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "step \"" << step << "\" after position " << at << "\n" << output;
        at = found + 1;
    }
    for (const char* picture : {"grab.png", "root.png", "root-window.png"})
        EXPECT_GT(fs::file_size(pictures + "/" + picture), 0u) << picture;
    EXPECT_FALSE(home.ServerRunning()) << "the last client stops the cluster it started\n" << output;
}

} // namespace
