// The service as a systemd unit: what installing writes, the names a suffix
// gives, the manager's absence, and "-service" run as the manager runs it.

#include "base/webservices/kvServices.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Fixed names, from which the tests below build the service names, display names and log lines
// they expect.
class TNamedApp : public TServiceApp {
public:
    explicit TNamedApp(std::vector<std::string> Params) : TServiceApp(std::move(Params)) {
        Name = "kvtestsvc";
        Title = "Test Service";
        Description = "Test";
    }
};

// "-silent" is added last, which is why the expected argument lists below end with it.
std::unique_ptr<TNamedApp> MakeApp(std::vector<std::string> Params) {
    Params.push_back("-silent");
    return rtl::New<TNamedApp>(std::move(Params));
}

std::string ReadFile(const std::string& Name) {
    std::ifstream file(Name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The service is given "--service" first and once, even if it was passed already. Control words go
// in their bare, dash and slash forms, but "-start=no" stays because it carries a value, and so
// does "INSTALL" in capitals after the suffix.
TEST(kvServicesHost, InstallParamsLeaveOutTheControlWords) {
    // The app opens the log file it is given: keep it out of the working folder.
    kvtest::TempDir temp;
    const std::string log = temp.File("svc.log");
    struct Case {
        std::vector<std::string> Params;
        std::vector<std::string> Expected;
    } cases[] = {
        {{"install", "-logfile", log, "--start"}, {"--service", "-logfile", log, "-silent"}},
        {{"/install", "-uninstall", "--service", "-stop", "-start=no"}, {"--service", "-start=no", "-silent"}},
        {{"install", "-suffix", "x2", "INSTALL"}, {"--service", "-suffix", "x2", "INSTALL", "-silent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Params));
        EXPECT_EQ(MakeApp(c.Params)->GetInstallParams(), c.Expected);
    }
}

// The spaces around the suffix are trimmed before it is joined: "kvtestsvc" and " x2 " give
// "kvtestsvc_x2". Without a suffix neither name gets an addition.
TEST(kvServicesHost, ASuffixNamesTheInstance) {
    const auto app = MakeApp({"install", "-suffix", " x2 "});
    EXPECT_EQ(app->Suffix, "x2");
    const TAppService service(app.get());
    EXPECT_EQ(service.ServiceName, "kvtestsvc_x2");
    EXPECT_EQ(service.DisplayName, "Test Service [x2]");
    const TAppService plain(MakeApp({"install"}).get());
    EXPECT_EQ(plain.ServiceName, "kvtestsvc");
    EXPECT_EQ(plain.DisplayName, "Test Service");
}

// The log path holds a space on purpose: only correct quoting brings it back as one argument when
// the command line is split again.
TEST(kvServicesHost, TheUnitRunsTheProgramWithEachArgumentWhole) {
    kvtest::TempDir temp;
    const auto app = MakeApp({"install", "-logfile", temp.File("my logs/svc.log"), "--start"});
    TAppService service(app.get());
    // The unit has to name a program that exists, as systemd-analyze checks the command too.
    service.ExeName = WEBLET_TESTAPP;
    const std::string path =
        osServices::WriteUnitFile(service.ServiceUnit(app->GetInstallParams()), temp.Path().string());
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("Type=notify\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"--service\" \"-logfile\" \"" + temp.File("my logs/svc.log") + "\""), std::string::npos)
        << text;
    // 10 is the length of "ExecStart=", so start is at the first character of the command line.
    const size_t start = text.find("ExecStart=") + 10;
    EXPECT_EQ(
        osServices::SplitCommandLine(text.substr(start, text.find('\n', start) - start)),
        (std::vector<std::string>{WEBLET_TESTAPP, "--service", "-logfile", temp.File("my logs/svc.log"), "-silent"}));
    // The skip comes after the checks of the text, so those run even on a machine without this
    // tool.
    if (!kvtest::HaveTool("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    int status = -1;
    (void)kvtest::RunTool({"systemd-analyze", "verify", "--man=no", path}, status);
    EXPECT_EQ(status, 0) << text;
}

TEST(kvServicesHost, WithoutSystemdTheControlWordsRaise) {
    // This folder exists exactly when systemd is the running init. There the control words would
    // reach a real manager, so the test is skipped.
    if (std::filesystem::is_directory("/run/systemd/system")) GTEST_SKIP() << "systemd is the init system here";
    struct Case {
        std::vector<std::string> Args;
        std::string Logged;
    } cases[] = {
        {{"install", "-logfile", "<temp>/svc.log", "--start"}, "Service installing kvtestsvc \"Test Service\""},
        {{"start", "-suffix", "x2"}, ""},
        {{"uninstall"}, "Service stopping kvtestsvc \"Test Service\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        // Not a service of the manager that may run these tests.
        const kvtest::ScopedEnvironment invocation("INVOCATION_ID", "");
        // unsetenv follows because a variable set to "" still exists, and the program has to find
        // none at all.
        const kvtest::ScopedEnvironment notify("NOTIFY_SOCKET", "");
        ::unsetenv("INVOCATION_ID");
        ::unsetenv("NOTIFY_SOCKET");
        kvtest::TempDir temp;
        std::vector<std::string> command{WEBLET_TESTAPP};
        // "<temp>" is 6 characters long, so "<temp>/svc.log" becomes the path of this round's
        // folder followed by "/svc.log".
        for (std::string arg : c.Args)
            command.push_back(arg.starts_with("<temp>") ? temp.Path().string() + arg.substr(6) : arg);
        int status = -1;
        const std::string shown = kvtest::RunTool(command, status);
        EXPECT_NE(shown.find("EOSError: the servicemanager is not available"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.Logged), std::string::npos) << shown;
        // The failure must come before any report of success, and the exit status must be 1.
        EXPECT_EQ(shown.find("Service installed"), std::string::npos);
        EXPECT_EQ(shown.find("Service started"), std::string::npos);
        EXPECT_EQ(status, 1);
    }
}

namespace {

// A datagram socket standing in for the manager's notification socket.
class TNotifySocket {
public:
    // A constructor returns nothing, so the result of bind is left in Bound for the test to
    // assert. The path has to fit into sun_path, as snprintf cuts off what is longer.
    explicit TNotifySocket(const std::string& Path) : FPath(Path) {
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path.c_str());
        Bound = ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TNotifySocket() { ::close(FSocket); }
    // The destructor closes the socket, so a copy would close the same descriptor a second time.
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;

    // The next message; "" when none came within a minute.
    std::string Next() {
        pollfd fd{FSocket, POLLIN, 0};
        // poll gives 0 on a timeout and a negative number on an error; both end as "".
        if (::poll(&fd, 1, 60000) <= 0) return {};
        char buffer[256] = {};
        // A datagram socket hands over one whole message per call, so "READY=1" and "STOPPING=1"
        // cannot run together even if both are waiting.
        const ssize_t count = ::recv(FSocket, buffer, sizeof buffer, 0);
        return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
    }
    bool Bound = false;

private:
    std::string FPath;
    int FSocket = -1;
};

} // namespace

TEST(kvServicesHost, AServiceTellsTheManagerAndStopsOnSigterm) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer defers signals to its own safe points and, under load,
    // one SIGTERM sent just after READY=1 is sometimes never handed to the
    // service (a second one is); the address-sanitizer run covers this test.
    GTEST_SKIP() << "signal delivery is emulated under ThreadSanitizer";
#endif
    kvtest::TempDir temp;
    // Bound before the program is spawned, so the first notification already finds a receiver.
    TNotifySocket manager(temp.File("notify"));
    ASSERT_TRUE(manager.Bound);
    const std::string log = temp.File("svc.log");
    std::vector<std::string> environment{"NOTIFY_SOCKET=" + temp.File("notify")};
    // The inherited NOTIFY_SOCKET, if there is one, is left out so that the child sees only the
    // one set above. 14 is the length of "NOTIFY_SOCKET=".
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view(*variable).substr(0, 14) != "NOTIFY_SOCKET=") environment.emplace_back(*variable);
    // Pointers are collected only once the vector of strings is complete, since its growth could
    // move the strings. posix_spawn needs a null pointer at the end of both arrays.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{WEBLET_TESTAPP, "-service", "-logfile", log};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

    // SIGTERM is sent only after this message; sent earlier, it could reach a program that does
    // not handle it yet.
    EXPECT_EQ(manager.Next(), "READY=1");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(manager.Next(), "STOPPING=1");
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // True only for an ordinary exit; a process killed by the signal would fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string logged = ReadFile(log);
    EXPECT_NE(logged.find("Starting server..."), std::string::npos) << logged;
    // An ASSERT, because a missing stop line would be npos and would pass the order check below.
    ASSERT_NE(logged.find("Stopping server..."), std::string::npos) << logged;
    EXPECT_LT(logged.find("Starting server..."), logged.find("Stopping server..."));
}

namespace {

// A frame whose start asks the service to stop, as the manager's SIGTERM does.
class TStoppingApp : public TNamedApp {
public:
    using TNamedApp::TNamedApp;
    int Starts = 0;
    int Stops = 0;

protected:
    // The signal is raised while the start is still running, so the request to stop comes before
    // Run could begin to wait for one.
    void DoStart() override {
        ++Starts;
        ::raise(SIGTERM);
    }
    void DoStop() override { ++Stops; }
};

} // namespace

TEST(kvServicesHost, TheServiceStopsOnSigtermAndRunsOncePerProcess) {
    // Keeps the service in this process from reporting to a manager that may be running the tests.
    const kvtest::ScopedEnvironment notify("NOTIFY_SOCKET", "");
    ::unsetenv("NOTIFY_SOCKET");
    const auto app = rtl::New<TStoppingApp>(std::vector<std::string>{"-service"});
    ASSERT_TRUE(app->IsService());
    TAppService service(app.get());
    // Returns because DoStart raised SIGTERM; the counters then show one start matched by one
    // stop.
    service.Run();
    EXPECT_EQ(app->Starts, 1);
    EXPECT_EQ(app->Stops, 1);
    EXPECT_FALSE(service.Active);
    // The service stays registered after it has stopped, and a second Run raises before it reaches
    // DoStart, so Starts is still 1.
    EXPECT_EQ(kvServices::CurrentService(), &service);
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { service.Run(); }), "You cannot run more than one service");
    EXPECT_EQ(app->Starts, 1);
}
