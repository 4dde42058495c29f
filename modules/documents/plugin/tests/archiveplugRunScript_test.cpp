// The run command's pieces as a new user meets them, on the built client:
// scripts/install puts it where any user can read and run it, leaving the
// checkout as it was; scripts/run-client stops without a display, naming
// xvfb-run, before it installs or makes anything; otherwise it runs the client
// as root's SUDO_USER, as the client's own account, or as the ordinary user
// who called it, with his folders and display. The client runs are answered by
// tests/mainstageLogIn.sh under xvfb-run; the root cases run as "nobody" (the
// tests make no account), with a home folder given to the script.
#include "core/session/tests/vqeUserHome.h"

#include "platform/os/osProcess.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string cCheckout = fs::weakly_canonical(kvtest::SourcePath("../../..")).string();
const std::string cBuild = fs::path(KV_MAINSTAGE).parent_path().parent_path().string();
const char* const cPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

std::string Script(const std::string& vName) {
    return cCheckout + "/scripts/" + vName;
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// A folder like /opt: root's, open to others.
struct TOpenFolder {
    TOpenFolder() { ::chmod(Dir.Path().c_str(), 0755); }
    std::string Prefix() const { return Dir.File("velqor"); }
    kvtest::TempDir Dir;
};

// The mode and owner of the checkout's top entries and scripts, and of the
// build tree's files that the install copies.
std::map<std::string, std::string> CheckoutModes() {
    std::map<std::string, std::string> modes;
    const auto add = [&](const fs::path& vPath) {
        struct stat info {};
        if (::lstat(vPath.c_str(), &info) == 0)
            modes[vPath.string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                                    std::to_string(info.st_gid);
    };
    add(cCheckout);
    add(cBuild);
    for (const std::string& folder : {cCheckout, cCheckout + "/scripts", cBuild + "/bin/plugins",
                                      cBuild + "/bin/resource", cBuild + "/lib"})
        for (const auto& entry : fs::directory_iterator(folder))
            add(entry.path());
    add(KV_MAINSTAGE);
    return modes;
}

osProcess::TResult Install(const std::string& vPrefix) {
    osProcess::TCommand command;
    command.Args = {Script("install"), vPrefix};
    command.Environment = {{"VELQOR_BUILD", cBuild}};
    command.StdErr = osProcess::TOutput::ToStdOut;
    return osProcess::Run(command);
}

// A shell line run as "nobody" (from an argument vector, no text built in).
osProcess::TResult AsNobody(const std::vector<std::string>& vArgs) {
    osProcess::TCommand command;
    command.Args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    command.Args.insert(command.Args.end(), vArgs.begin(), vArgs.end());
    command.StdErr = osProcess::TOutput::ToStdOut;
    return osProcess::Run(command);
}

TEST(RunScript, TheInstallIsReadAndRunByAnyUserFromItsOwnFoldersAndLeavesTheCheckoutAlone) {
    if (!IsRoot()) GTEST_SKIP() << "the install is checked as root, for another user";
    const std::map<std::string, std::string> before = CheckoutModes();
    TOpenFolder opt;
    const std::string prefix = opt.Prefix();
    const osProcess::TResult result = Install(prefix);
    ASSERT_TRUE(result.Succeeded()) << result.StdOut;
    ASSERT_TRUE(fs::exists(prefix + "/bin/mainstage"));

    // Everything readable by another user, every folder open to him.
    const osProcess::TResult closed =
        AsNobody({"find", prefix, "(", "!", "-readable", "-o", "-type", "d", "!", "-executable", ")", "-print"});
    EXPECT_TRUE(closed.Succeeded() && closed.StdOut.empty()) << closed.StdOut;
    EXPECT_TRUE(AsNobody({"test", "-x", prefix + "/bin/mainstage"}).Succeeded());

    // The program and each plug-in load the installed libraries, none of the build tree's.
    std::vector<std::string> loaded = {prefix + "/bin/mainstage"};
    for (const auto& entry : fs::directory_iterator(prefix + "/bin/plugins"))
        loaded.push_back(entry.path().string());
    ASSERT_GE(loaded.size(), 3u) << "the client and its plug-ins";
    for (const std::string& file : loaded) {
        SCOPED_TRACE(file);
        const osProcess::TResult ldd = AsNobody({"ldd", file});
        ASSERT_TRUE(ldd.Succeeded()) << ldd.StdOut;
        EXPECT_EQ(ldd.StdOut.find("not found"), std::string::npos) << ldd.StdOut;
        EXPECT_EQ(ldd.StdOut.find(cBuild), std::string::npos) << ldd.StdOut;
        EXPECT_NE(ldd.StdOut.find("librtl.so => " + prefix + "/"), std::string::npos) << ldd.StdOut;
    }
    // The archives plug-in brings Docvault (its log-in seed) though it names nothing of it.
    const osProcess::TResult archives = AsNobody({"ldd", prefix + "/bin/plugins/libarchiveplug.so"});
    EXPECT_NE(archives.StdOut.find("libdocvault.so => " + prefix + "/"), std::string::npos) << archives.StdOut;
    for (const char* file : {"/bin/resource/core.psq", "/bin/plugins/libarchiveplug.so", "/lib/libcorebook.so"})
        EXPECT_TRUE(fs::exists(prefix + file)) << file;

    // A second install replaces the first: a plug-in no longer built goes.
    { std::ofstream(prefix + "/bin/plugins/libgone.so") << "old"; }
    const osProcess::TResult again = Install(prefix);
    ASSERT_TRUE(again.Succeeded()) << again.StdOut;
    EXPECT_FALSE(fs::exists(prefix + "/bin/plugins/libgone.so"));
    EXPECT_TRUE(fs::exists(prefix + "/bin/plugins/libarchiveplug.so"));

    EXPECT_EQ(CheckoutModes(), before) << "the checkout's modes and owners";
}

TEST(RunScript, TheInstallRefusesAPrefixThatIsNotItsOwn) {
    struct TCase {
        const char* Name;
        std::string Prefix;
        const char* Says;
    };
    TOpenFolder opt;
    fs::create_directories(opt.Dir.File("other"));
    { std::ofstream(opt.Dir.File("other/keep.txt")) << "kept"; }
    { std::ofstream(opt.Dir.File("file")) << "a file"; }
    const TCase cases[] = {
        {"a relative path", "opt/velqor", "is not an absolute path"},
        {"the root folder", "/", "cannot be /"},
        {"a folder of another installation", opt.Dir.File("other"), "holds files of another installation"},
        {"a file", opt.Dir.File("file"), "is not a folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const osProcess::TResult result = Install(c.Prefix);
        EXPECT_EQ(result.ExitCode, 1) << result.StdOut;
        EXPECT_NE(result.StdOut.find(c.Says), std::string::npos) << result.StdOut;
    }
    EXPECT_EQ(vqetest::ReadFile(opt.Dir.File("other/keep.txt")), "kept");
    EXPECT_FALSE(fs::exists(opt.Dir.File("other/bin")));
    EXPECT_EQ(vqetest::ReadFile(opt.Dir.File("file")), "a file");
}

// The whole log-in flow of tests/mainstageLogIn.sh (which checks each step
// itself), on the installed client run by another user than the installer.
TEST(RunScript, TheInstalledClientGoesThroughTheWholeLogInFlow) {
    if (!IsRoot()) GTEST_SKIP() << "installed by root, run by another user";
    if (!vqetest::HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    for (const char* program : {"Xvfb", "xdotool", "import", "compare", "python3"})
        if (!vqetest::Installed(program)) GTEST_SKIP() << "no " << program << " (scripts/deps installs it)";
    TOpenFolder opt;
    const osProcess::TResult install = Install(opt.Prefix());
    ASSERT_TRUE(install.Succeeded()) << install.StdOut;
    vqetest::TUserHome home;
    const std::string pictures = home.Dir.File("flow");
    fs::create_directories(pictures);
    ASSERT_EQ(::chown(pictures.c_str(), home.Uid, home.Gid), 0);
    osProcess::TCommand command = home.Command({Script("xvfb-test"), "bash", kvtest::SourcePath("tests/mainstageLogIn.sh"),
                                                opt.Prefix() + "/bin/mainstage", pictures});
    command.Environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    home.StopLeftServer();
    ASSERT_TRUE(result.Succeeded()) << result.StdOut;
    EXPECT_NE(result.StdOut.find("flow passed\n"), std::string::npos) << result.StdOut;
    EXPECT_NE(result.StdOut.find("main window shown: \"Velqor - velqor - admin\""), std::string::npos) << result.StdOut;
    for (const auto& entry : fs::recursive_directory_iterator(home.Data())) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, home.Uid) << entry.path();
    }
    EXPECT_FALSE(home.ServerRunning());
}

TEST(RunScript, WithoutADisplayItSaysSoNamesXvfbRunAndInstallsAndMakesNothing) {
    struct TCase {
        const char* Name;
        bool AsRoot;
        std::vector<std::pair<std::string, std::string>> Display;
        const char* Says;
    };
    // A display number no server holds (xvfb-run -a takes them from 99 up, scripts/xvfb-test the lowest free).
    const std::string silent = ":5987";
    const TCase cases[] = {
        {"root, no display", true, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"root, a display that does not answer", true, {{"DISPLAY", silent}}, "does not answer"},
        {"root, Wayland alone", true, {{"WAYLAND_DISPLAY", "wayland-0"}}, "an X display only"},
        {"a user, no display", false, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a user, a display that does not answer", false, {{"DISPLAY", silent}}, "does not answer"},
    };
    const std::string account = "kvnoacct" + std::to_string(::getpid());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.AsRoot && !IsRoot()) continue;
        TOpenFolder opt;
        vqetest::TUserHome home;
        osProcess::TCommand command =
            c.AsRoot ? osProcess::TCommand{} : home.Command({}); // as "nobody" when the test is root
        command.Args.push_back(Script("run-client"));
        std::vector<std::pair<std::string, std::string>> environment = {
            {"PATH", cPath},        {"HOME", home.Dir.File("home")},     {"VELQOR_BUILD", cBuild},
            {"VELQOR_PREFIX", opt.Prefix()}, {"VELQOR_ACCOUNT", account}};
        if (!c.AsRoot) environment.insert(environment.end(), command.Environment.begin(), command.Environment.end());
        environment.insert(environment.end(), c.Display.begin(), c.Display.end());
        command.Environment = environment;
        command.ReplaceEnvironment = true;
        command.StdErr = osProcess::TOutput::ToStdOut;
        const osProcess::TResult result = osProcess::Run(command);
        EXPECT_EQ(result.ExitCode, 1) << result.StdOut;
        EXPECT_NE(result.StdOut.find(c.Says), std::string::npos) << result.StdOut;
        EXPECT_NE(result.StdOut.find("    xvfb-run -a scripts/run\n"), std::string::npos) << result.StdOut;
        EXPECT_FALSE(fs::exists(opt.Prefix())) << "nothing installed";
        EXPECT_EQ(vqetest::Count(result.StdOut, "Starting"), 0u) << result.StdOut;
        EXPECT_FALSE(fs::exists(home.Dir.File("home/.local"))) << "nothing made";
    }
    EXPECT_EQ(::getpwnam(account.c_str()), nullptr) << "no account made";
}

// Who runs the client, and how the run script is called.
struct TRunCase {
    const char* Name;
    bool AsRoot;
    std::vector<std::pair<std::string, std::string>> Settings;
};

void PrintTo(const TRunCase& vCase, std::ostream* vStream) {
    *vStream << vCase.Name;
}

class RunScriptClient : public testing::TestWithParam<TRunCase> {};

TEST_P(RunScriptClient, ShowsTheLogInDialogAsThatUserWithHisFoldersAndDisplay) {
    const TRunCase& c = GetParam();
    if (c.AsRoot && !IsRoot()) GTEST_SKIP() << "as root only";
    if (!vqetest::HasPG()) GTEST_SKIP() << "no PostgreSQL 15 programs in " << vqeEmbeddedPG::sDebianPGBin;
    for (const char* program : {"Xvfb", "xdotool"})
        if (!vqetest::Installed(program)) GTEST_SKIP() << "no " << program << " (scripts/deps installs it)";
    TOpenFolder opt;
    vqetest::TUserHome home;
    const std::vector<std::string> run = {Script("xvfb-test"), "bash", kvtest::SourcePath("tests/runScriptLogIn.sh"),
                                          Script("run-client")};
    osProcess::TCommand command;
    std::string data = home.Data();
    std::string program = KV_MAINSTAGE;
    kvtest::TempDir rootHome;
    if (c.AsRoot) {
        // Root's own folders apart from the user's; the user's home and runtime folder given.
        command.Args = run;
        command.Environment = {{"PATH", cPath},
                               {"HOME", rootHome.Path().string()},
                               {"VELQOR_HOME", home.Dir.File("home")},
                               {"XDG_RUNTIME_DIR", home.Dir.File("runtime")},
                               {"ASAN_OPTIONS", "detect_leaks=0"},
                               // xdotool matches the Arabic window name in a UTF-8 locale.
                               {"LANG", "C.UTF-8"}};
        command.ReplaceEnvironment = true;
        data = home.Dir.File("home") + "/.local/share/Velqor";
        program = opt.Prefix() + "/bin/mainstage";
    } else {
        // The ordinary user's environment reaches the client as it is: on the X display.
        command = home.Command(run);
        command.Environment.emplace_back("QT_QPA_PLATFORM", "xcb");
    }
    command.Environment.emplace_back("VELQOR_BUILD", cBuild);
    command.Environment.emplace_back("VELQOR_PREFIX", opt.Prefix());
    command.Environment.insert(command.Environment.end(), c.Settings.begin(), c.Settings.end());
    command.StdErr = osProcess::TOutput::ToStdOut;
    const osProcess::TResult result = osProcess::Run(command);
    if (fs::exists(data + "/pgdata/postmaster.pid"))
        (void)home.PGProgram({"pg_ctl", "stop", "-D", data + "/pgdata", "-m", "immediate", "-w"});
    const std::string& output = result.StdOut;
    ASSERT_TRUE(result.Succeeded()) << output;

    EXPECT_NE(output.find("Starting the client " + program + " as nobody"), std::string::npos) << output;
    EXPECT_NE(output.find("Its data lives in " + data + ","), std::string::npos) << output;
    EXPECT_NE(output.find("Log in as \"admin\""), std::string::npos) << output;
    EXPECT_NE(output.find("Init database folder return: 0"), std::string::npos) << output;
    const std::string kept = vqetest::ReadFile(data + "/pgcluster/administrator.pass");
    ASSERT_EQ(kept.rfind("admin\n", 0), 0u) << kept;
    const std::string password = kept.substr(6, kept.find('\n', 6) - 6);
    EXPECT_EQ(vqetest::Count(output, password), 1u) << "the administrator's password, printed once\n" << output;
    EXPECT_NE(output.find("log-in dialog shown\n"), std::string::npos) << output;
    EXPECT_NE(output.find("client exit=0"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(data + "/pgdata/postmaster.pid")) << "the client stops the cluster it started";

    // The client's files are the user's.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, home.Uid) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 10u);
    EXPECT_EQ(fs::exists(opt.Prefix()), c.AsRoot) << "installed by root only";
    if (c.AsRoot) {
        // xvfb-run's X authority only read; the copy of its cookie gone.
        const size_t before = output.find("X authority before: 600 root\n");
        EXPECT_NE(before, std::string::npos) << output;
        EXPECT_NE(output.find("X authority after: 600 root\n", before), std::string::npos) << output;
        for (const auto& entry : fs::directory_iterator(home.Dir.File("runtime")))
            EXPECT_EQ(entry.path().filename().string().rfind("velqor-xauth", 0), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Users, RunScriptClient,
                         testing::Values(TRunCase{"TheSudoUser", true, {{"SUDO_USER", "nobody"}}},
                                         TRunCase{"TheClientsAccount", true, {{"VELQOR_ACCOUNT", "nobody"}}},
                                         TRunCase{"AnOrdinaryUser", false, {}}),
                         [](const testing::TestParamInfo<TRunCase>& vInfo) { return std::string(vInfo.param.Name); });

} // namespace
