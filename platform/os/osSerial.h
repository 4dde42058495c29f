#pragma once

// Serial ports over termios: open a tty device with its line settings, read
// and write without blocking in the driver, wait for data or room with a time
// limit, and cancel such a wait from another thread.
//
// The port is opened raw (no echo, no line editing, no character mapping),
// non-blocking, close-on-exec, without becoming the controlling terminal, and
// locked for this process (TIOCEXCL and an exclusive flock), so two programs
// never share one modem. Reads return at once with what has arrived.
//
// Settings that termios lacks:
// - one and a half stop bits: set as two (CSTOPB). A UART sends 1.5 stop bits
//   for 5-bit words when asked for two, and for longer words a receiver that
//   expects 1.5 accepts 2, so the line always works;
// - the receive-queue size and the XON/XOFF limits belong to the driver.
// Modem lines (DTR, RTS) are set where the device has them; a pseudo-terminal
// has none and ignores speed and parity as well (Linux keeps it at 8 data
// bits without parity).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <termios.h>

namespace osSerial {

enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { One, OneAndHalf, Two };
enum class TAccess { ReadWrite, Read, Write };

struct TLineSettings {
    uint32_t BaudRate = 9600;
    int DataBits = 8; // 5 to 8
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::One;
    bool CtsFlow = false;    // send only while CTS is up; RTS follows our input (CRTSCTS)
    bool XonXoffOut = false; // stop sending on XOFF (IXON)
    bool XonXoffIn = false;  // send XOFF when our input fills (IXOFF)
    unsigned char XonChar = 17;
    unsigned char XoffChar = 19;
    bool ParityCheck = false; // check the parity of received bytes (INPCK)
    bool Dtr = false;         // the DTR line, where the device has one
    bool Rts = false;         // the RTS line without CtsFlow, where the device has one
};

// Makes Line a raw line with the settings (on top of what it held); false
// for a speed that termios has no code for.
[[nodiscard]] bool MakeLine(termios& Line, const TLineSettings& Settings);

// How a wait ended.
enum class TWait { Ready, TimedOut, Cancelled };

// The device path of a port name: a name holding "/" is a path; any other
// ("ttyUSB0") is looked for in /dev.
std::string DevicePath(const std::string& PortName);

// One open port. Not copyable; one thread drives it, another may Cancel.
class TPort {
public:
    TPort();
    ~TPort();
    TPort(const TPort&) = delete;
    TPort& operator=(const TPort&) = delete;

    // Opens and sets up the port; EOSError "Cannot open serial port "<path>": <reason>"
    // (or "Cannot set up serial port ...") on failure, leaving the port closed.
    // EInvalidOperation when already open.
    void Open(const std::string& PortName, TAccess Access, const TLineSettings& Settings);
    void Close() noexcept;
    bool IsOpen() const { return FFd >= 0; }
    int Handle() const { return FFd; }

    // Waits at most TimeoutMs (-1: no limit) until a byte can be read, or
    // written, or Cancel is called.
    TWait WaitReadable(int TimeoutMs);
    TWait WaitWritable(int TimeoutMs);
    // Waits at most TimeoutMs until everything written has left the driver.
    TWait WaitSent(int TimeoutMs);
    // What has arrived, at most Count bytes; 0 when nothing has.
    size_t Read(void* Buffer, size_t Count);
    // As much as the driver takes now, without waiting.
    size_t Write(const void* Buffer, size_t Count);
    // Bytes received and not read yet; bytes written and not sent yet.
    int InQueue() const;
    int OutQueue() const;
    // Drops what is queued both ways.
    void Purge();
    // Waits until everything written has been sent.
    void Flush();
    // Ends a wait in progress on another thread (or the next one) with Cancelled.
    // Safe to call from any thread while the port is open.
    void Cancel() noexcept;

private:
    TWait WaitFor(short Events, int TimeoutMs);
    int FFd = -1;
    int FCancelFd = -1; // eventfd
    std::string FPath;
};

} // namespace osSerial
