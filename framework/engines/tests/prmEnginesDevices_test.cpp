/*
 * Tests the cash drawers and customer displays that prmEngines offers, down to the bytes and
 * library calls they produce. The hardware is replaced in three ways: a temporary system tree
 * supplies the port list, a test library logs each entry called, and a pair of linked
 * pseudo-terminals lets a test read at one end what a device wrote at the other. Driver paths
 * belong to the whole process, so the library fixture sets them before a test and clears them
 * after it. Failures of a port are expected in the log rather than as exceptions.
 */
#include "framework/engines/prmEngines.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "platform/os/osMachine.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvSocatPair.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// The bytes that arrive at a pty end until Size have come or nothing more comes.
std::string ReadEnd(int Fd, size_t Size) {
    std::string bytes;
    char buffer[256];
    // A terminal may deliver one command in several pieces, so reading goes on until Size is
    // reached or 10 s pass without data. The result can be longer than Size, so surplus bytes make
    // the comparison fail instead of going unnoticed.
    while (bytes.size() < Size) {
        pollfd ready{Fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) break;
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

std::string FileText(const std::string& Name) {
    std::ifstream file(Name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The serial ports a system tree lists, for Reload.
class TScopedSysRoot {
public:
    explicit TScopedSysRoot(const std::vector<std::string>& Ports) {
        for (const std::string& port : Ports) {
            std::filesystem::create_directories(FDir.File("class/tty/" + port + "/device"));
            std::ofstream(FDir.File("class/tty/" + port + "/type")) << "4\n";
        }
        // The former root is kept and put back by the destructor, whose body runs before the FDir
        // member is destroyed, so the root does not point at a deleted folder.
        FSaved = osMachine::SetSysRoot(FDir.Path().string());
    }
    ~TScopedSysRoot() { osMachine::SetSysRoot(FSaved); }

private:
    kvtest::TempDir FDir;
    std::string FSaved;
};

// Log lines reach the sink through a pool job and the main thread's queue:
// whether a line holding Part arrives within 10 s.
bool LogGets(prmwebtest::TLogLines& Log, const std::string& Part) {
    for (int i = 0; i < 1000; ++i) {
        if (Log.Holds(Part)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(prmEnginesDevices, ReloadListsTheSixDriversThenTheSortedPorts) {
    const TScopedSysRoot sys({"ttyUSB0", "ttyS1"});
    // Reload reads the system tree at the moment of the call, so the temporary root has to be in
    // place by then.
    TCashdrawers* drawers = prmEngines::Cashdrawers();
    drawers->Reload();
    std::vector<std::string> names;
    for (Int64 i = 0; i < drawers->Count(); ++i) names.push_back(drawers->Items(i)->Name());
    // The ports were given as ttyUSB0, ttyS1 and must come back sorted, behind the fixed names.
    EXPECT_EQ(names, (std::vector<std::string>{"Executable", "RJ1", "RJ2", "IO280", "USB CR", "USB FIRID",
                                               "/dev/ttyS1", "/dev/ttyUSB0"}));
    EXPECT_EQ(drawers->Find("usb cr"), drawers->Items(4));
    EXPECT_EQ(drawers->Find(""), nullptr);
    EXPECT_EQ(drawers->Find("none"), nullptr);
}

TEST(prmEnginesDevices, PortCommands) {
    struct TCase {
        const char* Port;
        // A string with an explicit length, since the printer command has a NUL as its third byte
        // and would otherwise end after two. The other ports get nineteen characters '0', not zero
        // bytes.
        std::string Bytes;
    } cases[] = {
        {"LPT1", std::string("\x1B\x70\x00\x1C\x1C", 5)},
        {"lpt2", std::string("\x1B\x70\x00\x1C\x1C", 5)},
        {"/dev/lp0", std::string("\x1B\x70\x00\x1C\x1C", 5)},
        {"/dev/ttyS0", std::string(19, '0')},
        {"COM1", std::string(19, '0')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Port);
        EXPECT_EQ(TComCashdrawer::Command(c.Port), c.Bytes);
    }
}

TEST(prmEnginesDevices, DriversLoadOnlyFromAbsolutePaths) {
    EXPECT_THROW(prmEngines::SetDrawerDriver("USBCR.dll", "libusbcr.so"), EprmException);
    // A refused path leaves the driver unset; nothing of the relative name is kept.
    EXPECT_EQ(prmEngines::DrawerDriver("USBCR.dll"), "");
    // Unset: the opening does nothing, and its line is still logged.
    prmwebtest::TScopedLog log;
    prmEngines::Cashdrawers()->Open("USB CR");
    EXPECT_TRUE(log->Holds("Open [USB CR]"));
}

class prmEnginesDrawerLibrary : public ::testing::Test {
protected:
    // One test library plays all three drivers. Clearing the paths afterwards matters because
    // DriversLoadOnlyFromAbsolutePaths expects an empty one for USBCR.dll.
    void SetUp() override {
        for (const char* name : {"PS1VCash.dll", "INPOUT32.dll", "USBCR.dll"})
            prmEngines::SetDrawerDriver(name, KV_TEST_DRAWER);
    }
    void TearDown() override {
        for (const char* name : {"PS1VCash.dll", "INPOUT32.dll", "USBCR.dll"}) prmEngines::SetDrawerDriver(name, "");
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::istringstream text(FileText(Dir.File("calls.log")));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    kvtest::TempDir Dir;
    // Declared after Dir because members are initialised in that order and this one needs the
    // folder's path.
    kvtest::ScopedEnvironment CallLog{"KV_DRAWER_LOG", Dir.File("calls.log")};
};

TEST_F(prmEnginesDrawerLibrary, EachKindCallsItsEntries) {
    struct TCase {
        const char* Drawer;
        std::vector<std::string> Calls;
    } cases[] = {
        {"RJ1", {"SetPortOpen 1"}},
        {"rj2", {"SetPortOpen 2"}},
        {"IO280",
         {"Out32 0280 00FF", "Out32 0280 00FF", "Out32 0280 00FF", "Out32 0280 0000", "Out32 0280 0000",
          "Out32 0280 0000"}},
        {"usb cr", {"OpenUSBcr", "DrawerOpen 0", "CloseUSBcr"}},
        {"USB FIRID", {"InitFRIUSBLibrary", "OpenFRIDoor", "CloseFRIUSBLibrary"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Drawer);
        // The log is removed before each case, so that it holds the calls of one drawer only.
        std::filesystem::remove(Dir.File("calls.log"));
        prmEngines::Cashdrawers()->Open(c.Drawer);
        EXPECT_EQ(Calls(), c.Calls);
    }
}

TEST_F(prmEnginesDrawerLibrary, TheCloseEntryRunsWhenTheDrawerRaises) {
    const kvtest::ScopedEnvironment raise("KV_DRAWER_RAISE", "1");
    EXPECT_ANY_THROW(prmEngines::Cashdrawers()->Open("USB CR"));
    // The exception reaches the caller, but the library is closed first; otherwise a failed
    // opening would leave the device open.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OpenUSBcr", "DrawerOpen 0", "CloseUSBcr"}));
}

class prmEnginesPorts : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip the test body does not run but TearDown still does, which is why Far starts
        // at -1 and is tested before it is closed.
        if (!Pair.Start()) GTEST_SKIP() << Pair.Why();
        Far = ::open(Pair.B().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(Far, 0);
    }
    void TearDown() override {
        if (Far >= 0) ::close(Far);
    }
    kvtest::SocatPair Pair;
    kvtest::TempDir Dir;
    int Far = -1;
};

TEST_F(prmEnginesPorts, PortDrawersKickPrintersAndSendZerosElsewhere) {
    // Both drawers write to the same terminal; only the link's name, LPT1, makes the first one a
    // printer. The command is thus chosen by name and not by the device behind it.
    std::filesystem::create_symlink(Pair.A(), Dir.File("LPT1"));
    TComCashdrawer printer(Dir.File("LPT1"));
    printer.Open();
    EXPECT_EQ(ReadEnd(Far, 5), std::string("\x1B\x70\x00\x1C\x1C", 5));
    TComCashdrawer serial(Pair.A());
    serial.Open();
    EXPECT_EQ(ReadEnd(Far, 19), std::string(19, '0'));
}

TEST_F(prmEnginesPorts, DSP420ClearsAndPadsTexts) {
    const TCustomerDisplays* displays = prmEngines::CustomerDisplays();
    EXPECT_EQ(displays->CreateDisplay("NoSuchDisplay", Pair.A()), nullptr);
    // The class name is found in any case, and an unknown one gives null instead of an exception.
    auto display = displays->CreateDisplay("dsp420display", Pair.A());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->ClassName(), "TDSP420Display");
    EXPECT_EQ(display->ComName(), Pair.A());
    display->Clear();
    EXPECT_EQ(ReadEnd(Far, 6), std::string("\x04\x01\x43\x31\x58\x17", 6));
    display->Write("Total");
    // Short texts are filled with blanks to 20 characters, here 5 plus 15, which overwrites what
    // stood there before. Longer ones, such as the 25 below, are sent uncut.
    EXPECT_EQ(ReadEnd(Far, 20), "Total               ");
    display->Write("1234567890123456789012345");
    EXPECT_EQ(ReadEnd(Far, 25), "1234567890123456789012345");
}

// Ports that take no command: a FIFO and a pseudo-terminal whose buffers are
// full and that nobody reads. The opening gives up after its time-out with a
// line in the log (the upper bound leaves room for a loaded machine).
TEST(prmEnginesDevices, APortThatTakesNothingDoesNotHoldTheCaller) {
    kvtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("drawer").c_str(), 0600), 0);
    // Opened for both directions, so the call does not wait for a partner, and the drawer later
    // finds a reader present although nobody reads.
    const int fifo = ::open(dir.File("drawer").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string ptyName = ::ttyname(slave);
    const struct {
        const char* kind;
        std::string path;
        int fd;
    } cases[] = {{"fifo", dir.File("drawer"), fifo}, {"pty", ptyName, slave}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Non-blocking mode lets the filling stop with an error instead of hanging. The flag
        // belongs to this open descriptor and does not carry over to the one the drawer opens by
        // path.
        ASSERT_EQ(::fcntl(c.fd, F_SETFL, ::fcntl(c.fd, F_GETFL) | O_NONBLOCK), 0);
        // Filled until it stays full: a pseudo-terminal moves bytes on to its
        // other end a while after they were written, and takes more.
        const std::string block(4096, 'x');
        // The port counts as full only when no room appears for 200 ms; until then the inner loop
        // writes again after each gain.
        for (pollfd room{c.fd, POLLOUT, 0}; ::poll(&room, 1, 200) > 0; room.revents = 0) {
            while (::write(c.fd, block.data(), block.size()) > 0) {
            }
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
        }
        prmwebtest::TScopedLog log;
        TComCashdrawer drawer(c.path);
        const auto start = std::chrono::steady_clock::now();
        drawer.Open();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::seconds(15));
        // Polled with LogGets because the line passes through another thread and may arrive after
        // Open has returned.
        EXPECT_TRUE(LogGets(*log, "the port took no command within 2000 ms"));
        EXPECT_TRUE(LogGets(*log, "Open [" + c.path + "]"));
    }
    ::close(fifo);
    ::close(master);
    ::close(slave);
}

TEST(prmEnginesDevices, ADisplayWithoutItsPortOnlyLogs) {
    prmwebtest::TScopedLog log;
    // Creating the display succeeds even though its port does not exist. Writing and clearing must
    // then return normally and leave a trace in the log.
    auto display = prmEngines::CustomerDisplays()->CreateDisplay("DSP420Display", "/nonexistent/ttyX9");
    display->Write("x");
    display->Clear();
    EXPECT_FALSE(log->Lines().empty());
}
