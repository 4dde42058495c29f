/*
 * Runs a serial port class against pseudo-terminals, so no hardware is needed. TPty holds the
 * master end and hands out the slave's path; a TPort opens that path like a device, and what one
 * end writes the other reads. Line settings are checked twice: as the termios flags MakeLine sets
 * without a device, and as what the terminal reports after Open. The other tests fix what Open
 * does on failure or when the device is held, that reads return at once, and that Cancel ends a
 * wait on another thread.
 */
#include "platform/os/osSerial.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/rtlExceptions.h"

namespace {

// A pseudo-terminal: the test holds the master side, the port opens the slave.
class TPty {
public:
    TPty() {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The steps must run in this order, and a failed one leaves FSlave empty, which a test can
        // assert on. ptsname returns a shared static buffer, so the name is copied into the string
        // at once.
        if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0) FSlave = ::ptsname(FMaster);
        // Raw on the master side too, so bytes pass unchanged.
        termios line{};
        if (FMaster >= 0 && ::tcgetattr(FMaster, &line) == 0) {
            cfmakeraw(&line);
            ::tcsetattr(FMaster, TCSANOW, &line);
        }
    }
    // Locals are destroyed in reverse order, so a port declared after its TPty closes before the
    // master does.
    ~TPty() {
        if (FMaster >= 0) ::close(FMaster);
    }
    int Master() const { return FMaster; }
    const std::string& Slave() const { return FSlave; }

private:
    int FMaster = -1;
    std::string FSlave;
};

// Gathers input until Count bytes are there, since one read may return only part of them. A wait
// that ends other than Ready stops the loop, so lost bytes give a short text and a failed
// comparison instead of a hang. The result can be longer than Count, as each read takes up to 256
// bytes.
std::string ReadSome(osSerial::TPort& Port, size_t Count) {
    std::string text;
    while (text.size() < Count && Port.WaitReadable(10000) == osSerial::TWait::Ready) {
        char buffer[256];
        text.append(buffer, Port.Read(buffer, sizeof buffer));
    }
    return text;
}

} // namespace

// A bare name goes under /dev/; a name that holds a slash, absolute or relative, is taken as a
// path and left alone.
TEST(osSerial, DevicePathOfAPortName) {
    EXPECT_EQ(osSerial::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(osSerial::DevicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(osSerial::DevicePath("./tty"), "./tty");
}

TEST(osSerial, LineSettingsAsTermiosFlags) {
    // Each row names bits that must all be on and bits that must all be off. Mark and space parity
    // both need PARENB with CMSPAR and differ in PARODD: on for mark, off for space. termios has
    // no flag for 1.5 stop bits, so that row expects CSTOPB.
    const struct {
        const char* name;
        osSerial::TLineSettings settings;
        tcflag_t cflagSet, cflagClear, iflagSet, iflagClear;
        speed_t speed;
    } cases[] = {
        {"8N1 plain", {9600, 8, osSerial::TParity::None, osSerial::TStopBits::One},
         CS8 | CREAD | CLOCAL, PARENB | CSTOPB | CRTSCTS, 0, IXON | IXOFF | INPCK, B9600},
        {"7E2 hardware", {115200, 7, osSerial::TParity::Even, osSerial::TStopBits::Two, true},
         CS7 | PARENB | CSTOPB | CRTSCTS, PARODD | CMSPAR, 0, IXON | IXOFF, B115200},
        {"5O1.5 as two stop bits", {1200, 5, osSerial::TParity::Odd, osSerial::TStopBits::OneAndHalf},
         CS5 | PARENB | PARODD | CSTOPB, CMSPAR, 0, 0, B1200},
        {"mark parity, xon/xoff", {19200, 8, osSerial::TParity::Mark, osSerial::TStopBits::One, false, true, true},
         CS8 | PARENB | PARODD | CMSPAR, CSTOPB, IXON | IXOFF, 0, B19200},
        {"space parity", {19200, 6, osSerial::TParity::Space, osSerial::TStopBits::One},
         CS6 | PARENB | CMSPAR, PARODD, 0, 0, B19200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        termios line{};
        // All size bits are on beforehand, which equals CS8 on Linux. A MakeLine that only or-ed
        // in CS7 without clearing the field would still leave CS8.
        line.c_cflag = CSIZE | HUPCL; // what a device may hold before
        line.c_lflag = ICANON | ECHO;
        ASSERT_TRUE(osSerial::MakeLine(line, c.settings));
        EXPECT_EQ(line.c_cflag & c.cflagSet, c.cflagSet);
        EXPECT_EQ(line.c_cflag & c.cflagClear, 0u);
        // The size is a field, not a set of flags: CS5 is 0 on Linux, so the cflagSet check above
        // would pass for it with whatever size was set. Comparing the whole field catches that.
        EXPECT_EQ(line.c_cflag & CSIZE, c.cflagSet & CSIZE);
        EXPECT_EQ(line.c_iflag & c.iflagSet, c.iflagSet);
        EXPECT_EQ(line.c_iflag & c.iflagClear, 0u);
        EXPECT_EQ(cfgetospeed(&line), c.speed);
        EXPECT_EQ(cfgetispeed(&line), c.speed);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
        // With VMIN and VTIME both 0, a raw read returns at once even when no byte is there.
        EXPECT_EQ(line.c_cc[VMIN], 0);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        // Ctrl-Q and Ctrl-S, the usual XON and XOFF characters, are expected in every row, even
        // where software flow control is off.
        EXPECT_EQ(line.c_cc[VSTART], 17);
        EXPECT_EQ(line.c_cc[VSTOP], 19);
    }
    termios line{};
    osSerial::TLineSettings oddSpeed;
    // termios has no B constant for this speed, and MakeLine reports that by returning false.
    oddSpeed.BaudRate = 12345;
    EXPECT_FALSE(osSerial::MakeLine(line, oddSpeed));
}

TEST(osSerial, ATerminalKeepsTheSettingsItKnows) {
    // A pseudo-terminal keeps stop bits and flow control, and stays raw; it
    // forces 8 data bits without parity, which MakeLine's test covers.
    TPty pty;
    ASSERT_FALSE(pty.Slave().empty());
    osSerial::TLineSettings settings{115200, 8, osSerial::TParity::None, osSerial::TStopBits::Two, true, true, true};
    osSerial::TPort port;
    port.Open(pty.Slave(), osSerial::TAccess::ReadWrite, settings);
    termios line{};
    // tcsetattr may succeed when only some of the settings were taken, so the test asks the
    // terminal itself what it kept.
    ASSERT_EQ(::tcgetattr(port.Handle(), &line), 0);
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(cfgetospeed(&line), B115200);
    // Close-on-exec keeps a program started by this process from inheriting the port and holding
    // it open.
    EXPECT_NE(::fcntl(port.Handle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(osSerial, FailuresLeaveThePortClosed) {
    // One port goes through all three failures, so each Open also shows that the failure before it
    // left the object usable.
    osSerial::TPort port;
    try {
        port.Open("/nonexistent/ttyX", osSerial::TAccess::ReadWrite, {});
        ADD_FAILURE() << "no exception";
    } catch (const EOSError& E) {
        EXPECT_EQ(std::string(E.Message()), "Cannot open serial port \"/nonexistent/ttyX\": No such file or directory");
    }
    EXPECT_FALSE(port.IsOpen());
    TPty pty;
    osSerial::TLineSettings oddSpeed;
    oddSpeed.BaudRate = 12345;
    // The path is good here; only the speed can make Open fail.
    EXPECT_THROW(port.Open(pty.Slave(), osSerial::TAccess::ReadWrite, oddSpeed), EOSError);
    EXPECT_FALSE(port.IsOpen());
    // A file is no terminal.
    EXPECT_THROW(port.Open("/dev/null", osSerial::TAccess::ReadWrite, {}), EOSError);
    EXPECT_FALSE(port.IsOpen());
}

TEST(osSerial, APortIsHeldByOneOpenerAtATime) {
    TPty pty;
    osSerial::TPort first;
    first.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {});
    osSerial::TPort second;
    EXPECT_THROW(second.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {}), EOSError);
    // Opening a port object that is already open is a mistake of the caller, so it raises another
    // exception than a device someone else holds.
    EXPECT_THROW(first.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {}), EInvalidOperation);
    first.Close();
    // Close gives up the hold on the device, and the earlier failed Open does not keep second from
    // trying again.
    second.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {});
    EXPECT_TRUE(second.IsOpen());
}

TEST(osSerial, BytesBothWaysAndReadsThatNeverBlock) {
    TPty pty;
    osSerial::TPort port;
    port.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {});
    char buffer[16];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(port.WaitReadable(0), osSerial::TWait::TimedOut);
    // The escape \0 ends before the x, so this is five bytes with a NUL among them and the length
    // must be given. The CR checks raw input too: a cooked line would turn it into a line feed.
    ASSERT_EQ(::write(pty.Master(), "AT\r\0x", 5), 5);
    EXPECT_EQ(ReadSome(port, 5), std::string("AT\r\0x", 5));
    // On a cooked line the output side would turn \n into \r\n, and the master would read an extra
    // CR.
    EXPECT_EQ(port.Write("OK\r\n", 4), 4u);
    char answer[4] = {};
    size_t got = 0;
    while (got < 4) {
        const ssize_t n = ::read(pty.Master(), answer + got, 4 - got);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(answer, 4), "OK\r\n");
    ASSERT_EQ(::write(pty.Master(), "abc", 3), 3);
    // The bytes must have arrived before Purge runs; otherwise it could clear an empty queue and
    // they would turn up afterwards.
    ASSERT_EQ(port.WaitReadable(10000), osSerial::TWait::Ready);
    port.Purge();
    EXPECT_EQ(port.InQueue(), 0);
}

TEST(osSerial, CancelEndsAWaitOnAnotherThread) {
    TPty pty;
    osSerial::TPort port;
    port.Open(pty.Slave(), osSerial::TAccess::ReadWrite, {});
    // Starts with a value the test does not expect, so Cancelled can only come from the wait.
    osSerial::TWait result = osSerial::TWait::Ready;
    // The wait has no time limit, and Cancel may run before the thread has reached it. A Cancel
    // that comes early must therefore be remembered, or join would never return.
    std::thread waiter([&] { result = port.WaitReadable(-1); });
    port.Cancel();
    waiter.join();
    EXPECT_EQ(result, osSerial::TWait::Cancelled);
    // One Cancel ends one wait.
    EXPECT_EQ(port.WaitReadable(0), osSerial::TWait::TimedOut);
}
