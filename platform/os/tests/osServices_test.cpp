/*
 * Checks how a service description becomes a systemd unit file and how the code talks to the
 * service manager. UnitText builds the text, which is compared byte for byte; WriteUnitFile puts
 * it on disk, where systemd-analyze judges it too if installed. Names, arguments and the service
 * type are refused when they cannot stand in a unit. The last tests cover whether a manager is
 * available and the readiness message sent over a Unix datagram socket. What can be checked
 * depends on the host, so some tests skip themselves.
 */
#include "platform/os/osServices.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

// A file that cannot be opened reads as an empty text, so a missing file shows up as a failed
// comparison.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// systemd's own check of a unit file; its dependencies must lie beside it.
void ExpectSystemdAccepts(const std::string& unitFile) {
    // GTEST_SKIP returns from this helper only. The calling test is marked as skipped, but its
    // remaining lines still run.
    if (!kvtest::HaveTool("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    // Starts as a failure, so the check below cannot pass on a status that was never set.
    int status = -1;
    (void)kvtest::RunTool({"systemd-analyze", "verify", "--man=no", unitFile}, status);
    EXPECT_EQ(status, 0) << FileText(unitFile);
}

} // namespace

TEST(osServices, UnitTextQuotesTheCommandAndNamesItsDependencies) {
    // systemd expands % specifiers and, in commands, $ variables, so both are doubled to stay
    // literal: $HOME becomes $$HOME. Each argument is quoted, with its backslashes and quotes
    // escaped, while quotes in the description stay as they are. A dependency without a suffix
    // gets .service. It is listed under Requires and After, because Requires alone sets no start
    // order.
    const osServices::TServiceUnit unit{"kvtasks",
                                        "Tasks of 100% \"clerks\"",
                                        {"/opt/kv/bin/kv tasks", "--service", "a\\b", "$HOME", "%h", "\"q\""},
                                        {"A", "network-online.target"}};
    EXPECT_EQ(osServices::UnitText(unit), "[Unit]\n"
                                          "Description=Tasks of 100%% \"clerks\"\n"
                                          "Requires=A.service network-online.target\n"
                                          "After=A.service network-online.target\n"
                                          "\n"
                                          "[Service]\n"
                                          "Type=simple\n"
                                          "ExecStart=\"/opt/kv/bin/kv tasks\" \"--service\" \"a\\\\b\" \"$$HOME\" "
                                          "\"%%h\" \"\\\"q\\\"\"\n"
                                          "\n"
                                          "[Install]\n"
                                          "WantedBy=multi-user.target\n");
}

TEST(osServices, DescriptionsStayOnOneLine) {
    // A line break would end the setting and a trailing backslash would join the next line to it,
    // so the first becomes a space and the second is dropped. With no dependencies, the Requires
    // and After lines are left out.
    const osServices::TServiceUnit unit{"kvtasks", "two\nlines\\", {"/usr/bin/true"}, {}};
    const std::string text = osServices::UnitText(unit);
    EXPECT_NE(text.find("Description=two lines\n\n[Service]"), std::string::npos) << text;
}

TEST(osServices, SystemdAcceptsTheWrittenUnit) {
    kvtest::TempDir folder;
    for (const char* name : {"A", "B"})
        (void)osServices::WriteUnitFile({name, name, {"/usr/bin/true"}, {}}, folder.Path().string());
    // A percent sign, $HOME and a lone semicolon all mean something to systemd when they stand
    // bare in a command, so this unit tests the quoting against the real parser.
    const std::string path = osServices::WriteUnitFile(
        {"kvtasks", "Tasks for 100% of $USER", {"/usr/bin/true", "--service", "50%", "$HOME", ";"}, {"A", "B"}},
        folder.Path().string());
    EXPECT_EQ(path, folder.File("kvtasks.service"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ExpectSystemdAccepts(path);
}

TEST(osServices, NamesThatAreNoUnitNamesAreRefused) {
    // The name becomes a file name, so slashes and a leading dot are refused, as are the empty
    // name, blanks, line breaks and a trailing @. The message repeats the name unchanged, even
    // with a line break in it.
    for (const char* name : {"", "../etc/passwd", "a/b", ".hidden", "two words", "x\n", "name@"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kvtest::MessageOf<EArgumentException>([&] { (void)osServices::UnitFileName(name); }),
                  std::string("Invalid service name \"") + name + "\"");
    }
    EXPECT_EQ(osServices::UnitFileName("kv-tasks_1.a"), "kv-tasks_1.a.service");
    // A name that already ends in .service or .target keeps its suffix; another one gets .service.
    // The suffix does not excuse the rest of the name, as the last check shows.
    EXPECT_EQ(osServices::DependencyUnitName("postgresql.service"), "postgresql.service");
    EXPECT_EQ(osServices::DependencyUnitName("network-online.target"), "network-online.target");
    EXPECT_EQ(osServices::DependencyUnitName("postgresql"), "postgresql.service");
    EXPECT_THROW((void)osServices::DependencyUnitName("../x.target"), EArgumentException);
}

TEST(osServices, CommandsNeedAnAbsoluteProgramAndNoControlCharacters) {
    EXPECT_EQ(kvtest::MessageOf<EArgumentException>([] {
                  (void)osServices::UnitText({"kvtasks", "", {"kvtasks", "--service"}, {}});
              }),
              "Cannot write unit \"kvtasks.service\": the program path \"kvtasks\" is not absolute");
    // An empty command has no program to start and is refused as well.
    EXPECT_THROW((void)osServices::UnitText({"kvtasks", "", {}, {}}), EArgumentException);
    // A raw line break would end the ExecStart line and let the rest be read as another setting,
    // so the argument is refused, not escaped.
    EXPECT_EQ(kvtest::MessageOf<EArgumentException>([] {
                  (void)osServices::UnitText({"kvtasks", "", {"/bin/kv", "a\nb"}, {}});
              }),
              "Invalid service command argument \"a\nb\": it holds a control character");
}

TEST(osServices, SplitCommandLineReadsQuotesAndBackslashes) {
    const struct {
        std::string line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"/opt/kv/bin/kv tasks\" --service", {"/opt/kv/bin/kv tasks", "--service"}},
        {"  /bin/kv   a\tb  ", {"/bin/kv", "a", "b"}},
        {"/bin/kv \"\"", {"/bin/kv", ""}},
        {"/bin/kv C:\\dir\\ \"x\\\"y\"", {"/bin/kv", "C:\\dir\\", "x\"y"}},
        {"/bin/kv \"a\\\\\" b", {"/bin/kv", "a\\", "b"}},
        {"/bin/kv a\"b c\"d", {"/bin/kv", "ab cd"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(osServices::SplitCommandLine(c.line), c.arguments);
    }
}

TEST(osServices, OtherMachinesHaveNoManager) {
    // The machine name is refused with or without the two leading backslashes. ManagerAvailable
    // only answers false, while RequireManager turns the same answer into an exception.
    EXPECT_FALSE(osServices::ManagerAvailable("\\\\pc-that-is-not-here"));
    EXPECT_EQ(kvtest::MessageOf<EOSError>([] { osServices::RequireManager("pc-that-is-not-here"); }),
              "the servicemanager is not available");
}

TEST(osServices, WithoutSystemdAsInitTheManagerIsNotAvailable) {
    // How systemd itself tells that it is the init system.
    if (std::filesystem::is_directory("/run/systemd/system")) GTEST_SKIP() << "systemd is the init system here";
    EXPECT_FALSE(osServices::ManagerAvailable(""));
    EXPECT_EQ(kvtest::MessageOf<EOSError>([] { osServices::RequireManager(""); }),
              "the servicemanager is not available");
}

TEST(osServices, NotifyUnitsWaitForTheServiceToSayReady) {
    kvtest::TempDir folder;
    osServices::TServiceUnit unit{"kvnotify", "", {"/usr/bin/true"}, {}};
    // Replaces the default, which the first test shows to be simple.
    unit.Type = "notify";
    const std::string path = osServices::WriteUnitFile(unit, folder.Path().string());
    // The line breaks on both sides make sure that the whole line matches, not just part of a
    // longer one.
    EXPECT_NE(FileText(path).find("\nType=notify\n"), std::string::npos);
    ExpectSystemdAccepts(path);
    // The type goes into the unit as text, so a line break in it would add a setting of its own,
    // here User=root.
    unit.Type = "forking\nUser=root";
    EXPECT_THROW((void)osServices::UnitText(unit), EArgumentException);
}

TEST(osServices, NotifySendsTheStateToTheManagersSocket) {
    kvtest::TempDir folder;
    const std::string socketPath = folder.File("notify");
    const int receiver = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array, 108 bytes on Linux, so the temporary folder's path has to
    // be short. snprintf keeps within it and ends it with a NUL.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // The receiver must be bound before Notify sends, since a datagram to a path without a socket
    // fails.
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    {
        const kvtest::ScopedEnvironment notifySocket("NOTIFY_SOCKET", socketPath);
        EXPECT_TRUE(osServices::Notify("READY=1"));
    }
    char buffer[64] = {};
    // The datagram is already queued when Notify returns, so the read need not wait, and a lost
    // message fails the test instead of blocking it. Seven is the length of READY=1: no
    // terminating NUL is sent, and the zeroed buffer supplies it for the comparison below.
    EXPECT_EQ(::recv(receiver, buffer, sizeof buffer - 1, MSG_DONTWAIT), 7);
    EXPECT_STREQ(buffer, "READY=1");
    ::close(receiver);
    {
        // Set first and then removed, so Notify meets a missing variable and not an empty one.
        // Having nobody to tell is no error: it just returns false.
        const kvtest::ScopedEnvironment none("NOTIFY_SOCKET", "");
        ::unsetenv("NOTIFY_SOCKET");
        EXPECT_FALSE(osServices::Notify("READY=1"));
    }
}
