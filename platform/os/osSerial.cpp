/*
 * Opens a tty raw and non-blocking, then waits on it with poll() together with an eventfd that
 * Cancel() writes to. Open() builds the line settings through MakeLine() and stores both
 * descriptors only after each step has succeeded. Read() and Write() move what the driver can take
 * or give at that moment and return 0 when it can do neither, so a caller pairs them with
 * WaitReadable() and WaitWritable(). WaitSent() polls the output queue instead, but obeys the same
 * eventfd. Once opened, the descriptors stay the same until Close().
 */
#include "platform/os/osSerial.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace osSerial {

namespace {

struct TSpeed {
    uint32_t Rate;
    speed_t Code;
};

// termios takes these B constants, not the plain number, so a rate missing from the table (250000,
// say) cannot be set and makes MakeLine() return false.
constexpr TSpeed Speeds[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedCode(uint32_t Rate, speed_t& Code) {
    for (const TSpeed& speed : Speeds)
        if (speed.Rate == Rate) {
            Code = speed.Code;
            return true;
        }
    return false;
}

// Any value other than 5, 6 or 7 gives 8 data bits; nothing is refused here.
tcflag_t SizeFlag(int DataBits) {
    switch (DataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

// On a false return Line has already been made raw but has no new speed, so it must not be
// applied. Open() stops there, before tcsetattr(), and the device keeps its settings.
bool MakeLine(termios& Line, const TLineSettings& Settings) {
    cfmakeraw(&Line);
    speed_t speed;
    if (!SpeedCode(Settings.BaudRate, speed)) return false;
    cfsetispeed(&Line, speed);
    cfsetospeed(&Line, speed);
    // Clears the whole size field and every flag that the settings may add, since Line comes in
    // with what the device had before. Without this an old PARODD or CRTSCTS would survive.
    Line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL makes the driver ignore the carrier line, so a device
    // without carrier still works.
    Line.c_cflag |= SizeFlag(Settings.DataBits) | CREAD | CLOCAL;
    switch (Settings.Parity) {
    case TParity::None:
        break;
    case TParity::Odd:
        Line.c_cflag |= PARENB | PARODD;
        break;
    case TParity::Even:
        Line.c_cflag |= PARENB;
        break;
    // With CMSPAR the parity bit is constant: 1 when PARODD is set as well (mark), 0 without it
    // (space).
    case TParity::Mark:
        Line.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case TParity::Space:
        Line.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // termios knows one and two stop bits: one and a half goes out as two.
    if (Settings.StopBits != TStopBits::One) Line.c_cflag |= CSTOPB;
    if (Settings.CtsFlow) Line.c_cflag |= CRTSCTS;
    // cfmakeraw() does not touch all of these flags, so they are cleared here before the wanted
    // ones are set.
    Line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    if (Settings.XonXoffOut) Line.c_iflag |= IXON;
    if (Settings.XonXoffIn) Line.c_iflag |= IXOFF;
    if (Settings.ParityCheck) Line.c_iflag |= INPCK;
    Line.c_cc[VSTART] = Settings.XonChar;
    Line.c_cc[VSTOP] = Settings.XoffChar;
    // Reads return at once with what has arrived.
    Line.c_cc[VMIN] = 0;
    Line.c_cc[VTIME] = 0;
    return true;
}

namespace {

// Sets or clears one modem line; devices without modem lines (pseudo-terminals) are left alone.
void SetModemLine(int Fd, int Line, bool Up) {
    (void)::ioctl(Fd, Up ? TIOCMBIS : TIOCMBIC, &Line);
}

} // namespace

std::string DevicePath(const std::string& PortName) {
    if (PortName.find('/') != std::string::npos) return PortName;
    return "/dev/" + PortName;
}

TPort::TPort() = default;

TPort::~TPort() {
    Close();
}

void TPort::Open(const std::string& PortName, TAccess Access, const TLineSettings& Settings) {
    if (IsOpen()) throw EInvalidOperation("Cannot open a serial port object that is already open");
    FPath = DevicePath(PortName);
    const int access = Access == TAccess::Read ? O_RDONLY : Access == TAccess::Write ? O_WRONLY : O_RDWR;
    // O_NONBLOCK also keeps open() itself from waiting for a carrier, because CLOCAL is not set
    // yet at this point.
    const int fd = ::open(FPath.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) rtl::RaiseCannot<EOSError>("open serial port", FPath);
    // Takes the error as an argument so that errno is read before close() can change it.
    auto fail = [&](const char* action, int error) {
        ::close(fd);
        rtl::RaiseCannot<EOSError>(action, FPath, error);
    };
    // Nobody else opens the port while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail("open serial port", errno);
    (void)::ioctl(fd, TIOCEXCL);
    termios line{};
    if (::tcgetattr(fd, &line) != 0) fail("set up serial port", errno);
    if (!MakeLine(line, Settings)) fail("set the speed of serial port", EINVAL);
    if (::tcsetattr(fd, TCSANOW, &line) != 0) fail("set up serial port", errno);
    SetModemLine(fd, TIOCM_DTR, Settings.Dtr);
    // Under CRTSCTS the driver moves RTS itself, so it is set by hand only without CtsFlow.
    if (!Settings.CtsFlow) SetModemLine(fd, TIOCM_RTS, Settings.Rts);
    const int cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancel < 0) fail("set up serial port", errno);
    // The members are set last: a failure above leaves IsOpen() false and the object ready for
    // another Open().
    FFd = fd;
    FCancelFd = cancel;
}

// Resetting both descriptors to -1 makes a second Close(), or the destructor after it, do nothing.
// Closing also gives up the flock.
void TPort::Close() noexcept {
    if (FFd >= 0) ::close(FFd);
    if (FCancelFd >= 0) ::close(FCancelFd);
    FFd = FCancelFd = -1;
}

TWait TPort::WaitFor(short Events, int TimeoutMs) {
    pollfd fds[2] = {{FFd, Events, 0}, {FCancelFd, POLLIN, 0}};
    // Fixed once, so a signal does not restart the limit: with 1000 ms, an interruption after 300
    // ms leaves a wait of about 700. A negative limit never uses the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
    for (;;) {
        int wait = -1;
        if (TimeoutMs >= 0)
            wait = static_cast<int>(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count()));
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            rtl::RaiseCannot<EOSError>("wait for serial port", FPath);
        }
        if (ready == 0) return TWait::TimedOut;
        // Looked at before the port, so a Cancel wins when data is ready too. The read resets the
        // counter to 0, so three Cancels before a wait end just that one wait.
        if ((fds[1].revents & POLLIN) != 0) {
            eventfd_t count;
            (void)::eventfd_read(FCancelFd, &count); // one Cancel ends one wait
            return TWait::Cancelled;
        }
        // A hang-up or error shows as ready: the read or write that follows reports it.
        if (fds[0].revents != 0) return TWait::Ready;
    }
}

TWait TPort::WaitReadable(int TimeoutMs) {
    return WaitFor(POLLIN, TimeoutMs);
}

TWait TPort::WaitWritable(int TimeoutMs) {
    return WaitFor(POLLOUT, TimeoutMs);
}

TWait TPort::WaitSent(int TimeoutMs) {
    // The driver tells no event when its queue empties: look in short steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
    for (;;) {
        // Checked before the limit, so a limit of 0 still gives Ready for an empty queue. A
        // pending Cancel is then left for the next wait.
        if (OutQueue() == 0) return TWait::Ready;
        if (TimeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return TWait::TimedOut;
        pollfd cancel{FCancelFd, POLLIN, 0};
        // Doubles as the 5 ms pause between two looks, so the limit can be overrun by about one
        // step.
        if (::poll(&cancel, 1, 5) == 1) {
            eventfd_t count;
            (void)::eventfd_read(FCancelFd, &count);
            return TWait::Cancelled;
        }
    }
}

size_t TPort::Read(void* Buffer, size_t Count) {
    for (;;) {
        const ssize_t count = ::read(FFd, Buffer, Count);
        if (count >= 0) return static_cast<size_t>(count);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        rtl::RaiseCannot<EOSError>("read from serial port", FPath);
    }
}

// May take fewer bytes than Count: the caller goes on from the returned count, after
// WaitWritable() when it is 0.
size_t TPort::Write(const void* Buffer, size_t Count) {
    for (;;) {
        const ssize_t count = ::write(FFd, Buffer, Count);
        if (count >= 0) return static_cast<size_t>(count);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        rtl::RaiseCannot<EOSError>("write to serial port", FPath);
    }
}

int TPort::InQueue() const {
    int count = 0;
    return FFd >= 0 && ::ioctl(FFd, FIONREAD, &count) == 0 ? count : 0;
}

int TPort::OutQueue() const {
    int count = 0;
    return FFd >= 0 && ::ioctl(FFd, TIOCOUTQ, &count) == 0 ? count : 0;
}

void TPort::Purge() {
    if (::tcflush(FFd, TCIOFLUSH) != 0) rtl::RaiseCannot<EOSError>("purge serial port", FPath);
}

// tcdrain() has no time limit and does not watch the eventfd, so Cancel() cannot end it;
// WaitSent() is the wait that can be ended.
void TPort::Flush() {
    while (::tcdrain(FFd) != 0) {
        if (errno != EINTR) rtl::RaiseCannot<EOSError>("flush serial port", FPath);
    }
}

// The eventfd keeps its count until a wait reads it, so a Cancel that comes just before poll() is
// not lost.
void TPort::Cancel() noexcept {
    if (FCancelFd >= 0) (void)::eventfd_write(FCancelFd, 1);
}

} // namespace osSerial
