/*
 * Checks the machine queries against facts that the tests set up themselves or that a system tool
 * reports. Environment variables are overridden through scoped objects, the host name and the
 * password file are replaced inside a forked child with namespaces of its own, and serial ports
 * are read from a temporary tree put in place of the sysfs root. The address and font tests
 * compare with getent and fc-scan, so those expectations follow the machine they run on. The sysfs
 * root outlives the call that sets it, so the test that changes it puts the old one back.
 */
#include "platform/os/osMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/tests/osNamespaceChild.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

namespace fs = std::filesystem;

// Clears what marks a remote session for the life of the object.
struct TLocalSession {
    kvtest::ScopedEnvironment Connection{"SSH_CONNECTION", ""};
    kvtest::ScopedEnvironment Client{"SSH_CLIENT", ""};
    kvtest::ScopedEnvironment Tty{"SSH_TTY", ""};
    // Set to a local display rather than emptied, so a run started over a forwarded display still
    // begins as a local session.
    kvtest::ScopedEnvironment Display{"DISPLAY", ":0"};
};

TEST(osMachine, RemoteSessionsAreThoseOverSshOrOnARemoteDisplay) {
    // A host part before the colon makes a display remote: localhost:10.0, the form ssh forwarding
    // gives, counts as remote, while :0 and unix:0 do not.
    const struct {
        const char* variable;
        const char* value;
        bool remote;
    } cases[] = {
        {"DISPLAY", ":0", false},
        {"DISPLAY", ":1.0", false},
        {"DISPLAY", "unix:0", false},
        {"DISPLAY", "", false},
        {"DISPLAY", "pc7:0", true},
        {"DISPLAY", "localhost:10.0", true},
        {"SSH_CONNECTION", "10.0.0.5 52000 10.0.0.1 22", true},
        {"SSH_CLIENT", "10.0.0.5 52000 22", true},
        {"SSH_TTY", "/dev/pts/3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // The local baseline comes first and the row's variable is laid over it, so a row differs
        // from a local session in that one variable.
        TLocalSession local;
        kvtest::ScopedEnvironment set(c.variable, c.value);
        EXPECT_EQ(osMachine::IsRemoteSession(), c.remote);
    }
}

TEST(osMachine, TheRemoteSessionNumberIsTheLoginSessionsOnlyInARemoteSession) {
    TLocalSession local;
    kvtest::ScopedEnvironment session("XDG_SESSION_ID", "7");
    // The session number is already set here, so zero shows that it is ignored until something
    // marks the session as remote.
    EXPECT_EQ(osMachine::RemoteSessionID(), 0u);
    kvtest::ScopedEnvironment ssh("SSH_CONNECTION", "10.0.0.5 52000 10.0.0.1 22");
    EXPECT_EQ(osMachine::RemoteSessionID(), 7u);
}

TEST(osMachine, ComputerAndUserNameAreTheHostsAndTheEffectiveUsers) {
    kvtest::TempDir temp;
    const std::string passwd = temp.File("passwd");
    // The child is mapped to user id 0, so looking up its effective user finds this line.
    std::ofstream(passwd) << "clerk1:x:0:0:Clerk:/:/bin/sh\n";
    // The body runs in a forked child, where a failed EXPECT would not reach the parent. It
    // returns its failures as text instead, and an empty text means success.
    OSTEST_IN_NAMESPACES(CLONE_NEWUTS | CLONE_NEWNS, [&] {
        if (std::string failure = ostest::BecomeHostAndUser("PC1", passwd); !failure.empty()) return failure;
        std::string failures;
        if (osMachine::ComputerName() != "PC1") failures += "computer name " + osMachine::ComputerName() + "\n";
        if (osMachine::UserName() != "clerk1") failures += "user name " + osMachine::UserName() + "\n";
        return failures;
    });
}

TEST(osMachine, CurrentIPIsTheFirstIPv4AddressOfTheHostNameLikeGetent) {
    int status = -1;
    const std::string listed = kvtest::RunTool({"getent", "ahostsv4", osMachine::ComputerName()}, status);
    std::string first;
    // getent puts the address first on each line, so the first word of the output is the first
    // address.
    std::istringstream(listed) >> first;
    EXPECT_EQ(osMachine::CurrentIP(), status == 0 ? first : "");
}

TEST(osMachine, SerialPortsComeFromTheTtyClassSortedWithoutPlaceholders) {
    kvtest::TempDir temp;
    const fs::path tty = temp.Path() / "class" / "tty";
    // Makes a tty with a device entry. A null type leaves the type file out, as for the USB ports
    // below.
    auto port = [&](const std::string& name, const char* type) {
        fs::create_directories(tty / name / "device");
        if (type) std::ofstream(tty / name / "type") << type << "\n";
    };
    port("ttyUSB0", nullptr);
    port("ttyS2", "4");
    port("ttyS0", "4");
    port("ttyS1", "0"); // listed by the UART driver, no hardware behind it
    port("ttyS10", "4");
    port("ttyACM0", nullptr);
    fs::create_directories(tty / "tty0"); // a console, no device
    fs::create_directories(tty / "ptmx");

    // Both readings are taken and the old root is put back before anything is checked.
    const std::string before = osMachine::SetSysRoot(temp.Path().string());
    const std::vector<std::string> ports = osMachine::SerialPorts();
    osMachine::SetSysRoot(temp.File("missing"));
    const std::vector<std::string> none = osMachine::SerialPorts();
    osMachine::SetSysRoot(before);

    // The order is that of text, not of numbers: ttyS10 comes before ttyS2. ttyS1 is left out for
    // its type 0, tty0 and ptmx for having no device entry.
    EXPECT_EQ(ports,
              (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB0"}));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(before, "/sys");
}

TEST(osMachine, FontNamesAreTheFamiliesFcScanGives) {
    if (!kvtest::HaveTool("fc-scan")) GTEST_SKIP() << "fc-scan (fontconfig) is not installed";
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    int status = -1;
    // Only the first family name of a face is printed, since a font may list several. fc-scan
    // itself turns the backslash and n into a line end.
    const std::string scanned = kvtest::RunTool({"fc-scan", "--format", "%{family[0]}\\n", font}, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> expected;
    std::istringstream lines(scanned);
    for (std::string line; std::getline(lines, line);)
        expected.push_back(line);
    EXPECT_EQ(osMachine::FontNames(font), expected);
    // A fixed name besides the comparison, so an fc-scan that printed nothing could not make the
    // test pass.
    EXPECT_EQ(osMachine::FontNames(font), std::vector<std::string>{"DejaVu Sans"});
}

TEST(osMachine, AFileWithoutFontsHasNoFontNames) {
    kvtest::TempDir temp;
    std::ofstream(temp.File("notes.txt")) << "not a font\n";
    EXPECT_TRUE(osMachine::FontNames(temp.File("notes.txt")).empty());
    EXPECT_TRUE(osMachine::FontNames(temp.File("missing.ttf")).empty());
}

} // namespace
