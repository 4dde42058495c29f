/*
 * Opens cash drawers and writes to customer displays, acquiring the device or library for one
 * operation and releasing it afterwards. TCashdrawers finds a drawer by name and calls its Open,
 * which runs the DoOpen of that kind: a program start, calls into a vendor library, or bytes sent
 * to a port. Library and program paths come from one process-wide table filled by SetDrawerDriver,
 * so a path has to be set before the drawer that needs it can do anything. Displays are created by
 * kind name and send each text through a serial connection that lives only for that send.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtils.h"

#include "base/commons/kvCommStreams.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <cstdint>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

struct TDriverPaths {
    // Guards Paths; SetDrawerDriver and DrawerDriver both hold it for their whole access to the
    // map.
    std::mutex Lock;
    std::map<std::string, std::string> Paths; // by lower-cased name
};

// The table is built on the first call, so it is ready even when a path is set during static
// initialisation of another unit.
TDriverPaths& DriverPaths() {
    static TDriverPaths paths;
    return paths;
}

// A vendor library loaded from its installation path for one opening, and
// unloaded when the opening ends, also when an entry raises.
class TDriverLibrary {
public:
    explicit TDriverLibrary(const std::string& vName) {
        const std::string path = prmEngines::DrawerDriver(vName);
        // With no path set, or when dlopen fails, FHandle stays null: Entry then returns nullptr
        // and the destructor has nothing to unload. RTLD_NOW makes unresolved symbols fail here,
        // not in the middle of a drawer call.
        if (!path.empty()) FHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~TDriverLibrary() {
        if (FHandle) ::dlclose(FHandle);
    }
    TDriverLibrary(const TDriverLibrary&) = delete;
    TDriverLibrary& operator=(const TDriverLibrary&) = delete;

    // The pointer is valid only while this object lives, since dlclose may unmap the code. F must
    // match the signature of the exported function, as dlsym cannot check it.
    template <typename F> F* Entry(const char* Name) const {
        return FHandle ? reinterpret_cast<F*>(::dlsym(FHandle, Name)) : nullptr;
    }

private:
    void* FHandle = nullptr;
};

using TSetPortOpen = void(uint8_t);
using TOut32 = void(int16_t, int16_t);
using TProc = void();
using TDrawerOpen = void(int32_t);

void SetPortOpen(uint8_t vPort) {
    const TDriverLibrary library("PS1VCash.dll");
    if (auto* entry = library.Entry<TSetPortOpen>("SetPortOpen")) entry(vPort);
}

// The three entries of a USB drawer, or nothing when one is missing; Close
// runs also when the middle entry raises.
void OpenThree(const char* Library, const char* Open, const std::function<void(const TDriverLibrary&)>& Middle,
               const char* MiddleName, const char* Close) {
    // Declared before the scope guard below, so it is destroyed after it: the close entry runs
    // while its code is still loaded.
    const TDriverLibrary library(Library);
    auto* open = library.Entry<TProc>(Open);
    auto* close = library.Entry<TProc>(Close);
    // All three names are checked before the first call, so a library that lacks one is never left
    // opened. Middle may therefore use its entry without testing it.
    if (!open || !close || !library.Entry<void>(MiddleName)) return;
    open();
    const rtl::TScopeExit closeDrawer([close]() noexcept { close(); });
    Middle(library);
}

// The device of a port name: a path as it is, a bare name under /dev.
std::string DevicePath(const std::string& vComName) {
    // "ttyS0" becomes "/dev/ttyS0", while "/dev/usb/lp0" stays as it is.
    return vComName.starts_with('/') ? vComName : "/dev/" + vComName;
}

// Only the last path component counts: "LPT1", "lp0" and "/dev/usb/lp0" are printer ports,
// "/dev/ttyS0" is not. The digit is required, so a bare "lp" or a name such as "lpx" does not
// qualify.
bool IsPrinterPort(const std::string& vComName) {
    const size_t slash = vComName.find_last_of('/');
    const std::string base = slash == std::string::npos ? vComName : vComName.substr(slash + 1);
    if (rtl::SameText(base.substr(0, 3), "LPT")) return true;
    return base.size() > 2 && base.starts_with("lp") && std::isdigit(static_cast<unsigned char>(base[2]));
}

} // namespace

// --- drawers ----------------------------------------------------------------------------

void TCustomCashdrawer::Open() {
    // The log line follows a DoOpen that returned. It appears as well when the kind had no driver
    // and did nothing, and it is absent when DoOpen raised.
    DoOpen();
    prmClasses::LogWriteln("Open [%s]", {Name()});
}

void TCustomCashdrawer::Close() {
    DoClose();
    prmClasses::LogWriteln("Close [%s]", {Name()});
}

void TEXECCashdrawer::DoOpen() {
    const std::string program = prmEngines::DrawerDriver("CashDrawer.exe");
    // An unset path or a file this process may not execute ends the opening quietly, before any
    // command is run. The quotes in the command below keep a path with blanks in one piece.
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) return;
    (void)prmUtils::RunCommand("\"" + program + "\"", true, prmUtils::SW_HIDE);
}

void TRJ1Cashdrawer::DoOpen() {
    SetPortOpen(1);
}

void TRJ2Cashdrawer::DoOpen() {
    SetPortOpen(2);
}

void TIO280Cashdrawer::DoOpen() {
    const TDriverLibrary library("INPOUT32.dll");
    auto* out32 = library.Entry<TOut32>("Out32");
    if (!out32) return;
    // The value is written three times, held for half a second, then cleared by three writes of 0.
    // The calling thread sleeps meanwhile, and the library stays loaded until the last write.
    for (int i = 0; i < 3; ++i) out32(0x280, 0xFF);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 3; ++i) out32(0x280, 0);
}

void TUSBCRCashdrawer::DoOpen() {
    OpenThree(
        "USBCR.dll", "OpenUSBcr",
        [](const TDriverLibrary& Library) { Library.Entry<TDrawerOpen>("DrawerOpen")(0); }, "DrawerOpen",
        "CloseUSBcr");
}

void TUSBFIRIDCashdrawer::DoOpen() {
    OpenThree(
        "USBCR.dll", "InitFRIUSBLibrary", [](const TDriverLibrary& Library) { Library.Entry<TProc>("OpenFRIDoor")(); },
        "OpenFRIDoor", "CloseFRIUSBLibrary");
}

std::string TComCashdrawer::Command(const std::string& vComName) {
    // The length is given because the third byte is zero: built from the bare literal, the string
    // would end after two bytes. The other branch yields nineteen characters '0', not zero bytes.
    if (IsPrinterPort(vComName)) return std::string("\x1B\x70\x00\x1C\x1C", 5);
    return std::string(19, '0');
}

namespace {

using TClock = std::chrono::steady_clock;

int MillisecondsLeft(TClock::time_point Deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    // Clamped at zero because a negative timeout would make poll wait without limit. Less than one
    // millisecond left also counts as zero.
    return static_cast<int>(std::max<int64_t>(left, 0));
}

// Writes all of Bytes to a non-blocking descriptor; false when the device
// fails or takes no more before the deadline.
bool WriteWithin(int Fd, std::string_view Bytes, TClock::time_point Deadline) {
    while (!Bytes.empty()) {
        const ssize_t n = ::write(Fd, Bytes.data(), Bytes.size());
        if (n > 0) {
            // A partial write is normal on a non-blocking descriptor: if 5 of 19 bytes are taken,
            // the next turn offers the remaining 14.
            Bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd ready{Fd, POLLOUT, 0};
        // A poll that is interrupted or fails early with time left goes back to write, which
        // reports a real device error itself. Only an expired deadline gives up here.
        if (::poll(&ready, 1, MillisecondsLeft(Deadline)) <= 0 && MillisecondsLeft(Deadline) == 0) return false;
    }
    return true;
}

// Waits until a terminal has sent out what it was given; false at the
// deadline (tcdrain would wait for good on a port without CTS).
bool DrainWithin(int Fd, TClock::time_point Deadline) {
    // The queue is polled every 5 ms. If the ioctl fails, the loop ends and the output counts as
    // sent, since there is no count to wait for.
    for (int pending = 0; ::ioctl(Fd, TIOCOUTQ, &pending) == 0 && pending > 0;) {
        if (MillisecondsLeft(Deadline) == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

void TComCashdrawer::DoOpen() {
    if (FComName.empty()) return;
    // An existing device only, for this process alone while the command goes
    // out; opened non-blocking, since the open of a serial port would wait for
    // its carrier.
    const int fd = ::open(DevicePath(FComName).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    const bool terminal = ::isatty(fd);
    // Exclusive mode applies to terminals only and is taken back before the close.
    if (terminal) (void)::ioctl(fd, TIOCEXCL);
    // One deadline covers both writing and draining: if the write needs 1500 ms, the drain has 500
    // ms left.
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(PortTimeout);
    const bool sent = WriteWithin(fd, Command(FComName), deadline) && (!terminal || DrainWithin(fd, deadline));
    if (terminal) {
        // What the port could not send would hold the close as long.
        if (!sent) (void)::tcflush(fd, TCOFLUSH);
        (void)::ioctl(fd, TIOCNXCL);
    }
    ::close(fd);
    if (!sent)
        prmClasses::LogWriteln("Cannot open the drawer on \"" + FComName + "\": the port took no command within " +
                               std::to_string(PortTimeout) + " ms");
}

void TCashdrawers::Reload() {
    // Starting from an empty list keeps a second Reload from doubling the entries; drawers found
    // earlier no longer belong to the list.
    Clear();
    Add(rtl::New<TEXECCashdrawer>());
    Add(rtl::New<TRJ1Cashdrawer>());
    Add(rtl::New<TRJ2Cashdrawer>());
    Add(rtl::New<TIO280Cashdrawer>());
    Add(rtl::New<TUSBCRCashdrawer>());
    Add(rtl::New<TUSBFIRIDCashdrawer>());
    const std::unique_ptr<TStringList> ports = prmUtils::EnumComPorts();
    for (Integer i = 0; i < ports->Count(); ++i) Add(rtl::New<TComCashdrawer>(ports->Strings(i)));
}

TCustomCashdrawer* TCashdrawers::Find(const std::string& vName) const {
    // A port drawer constructed without a port has an empty name too, so an empty request is
    // refused before comparing.
    if (vName.empty()) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

void TCashdrawers::Open(const std::string& vName) {
    // An unknown name does nothing and leaves no log line.
    if (TCustomCashdrawer* drawer = Find(vName)) drawer->Open();
}

// --- displays ---------------------------------------------------------------------------

std::unique_ptr<TkvCommStream> TCustomDisplay::OpenPort() {
    if (FComName.empty()) return nullptr;
    auto port = rtl::New<TkvCommStream>(true, FComName, 9600, dbEight, prNone, sbOneStopBit, hsNone);
    port->SetHandshake(hsNone);
    try {
        port->Connect();
    } catch (const Exception& E) {
        prmClasses::LogWriteln(E.Message());
        return nullptr;
    }
    return port;
}

void TCustomDisplay::DoSend(const std::string& vText) {
    // A port that cannot be opened ends the call without an exception, whereas a failure while
    // converting, writing or flushing reaches the caller.
    std::unique_ptr<TkvCommStream> port = OpenPort();
    if (!port) return;
    prmClasses::Log()->BeginTick();
    try {
        const std::string bytes = rtl::Utf8ToAnsi(vText);
        port->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        port->Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } catch (...) {
        // The port is closed before EndTick on both paths, so the measured time includes the close
        // and each BeginTick gets its EndTick.
        port.reset();
        prmClasses::Log()->EndTick(rtl::Format("Com [%s] Send [%s]", {FComName, vText}));
        throw;
    }
    port.reset();
    prmClasses::Log()->EndTick(rtl::Format("Com [%s] Send [%s]", {FComName, vText}));
}

void TDSP420Display::DoClear() {
    // The literal is split because a hex escape takes every hex digit that follows: "\x01C1X"
    // would read C1 as part of the number.
    DoSend(std::string("\x04\x01" "C1X" "\x17", 6));
}

void TDSP420Display::DoWrite(const std::string& vText) {
    DoSend(prmStrings::LeadToLeft(vText, 20));
}

TCustomerDisplays::TCustomerDisplays() {
    Add({TDSP420Display::Name(), [] { return std::unique_ptr<TCustomDisplay>(rtl::New<TDSP420Display>()); }});
}

// The result points into FItems; a later Add may move the elements and leave it dangling.
const TCustomerDisplays::TDisplayClass* TCustomerDisplays::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (const TDisplayClass& item : FItems)
        if (rtl::SameText(item.Name, vName)) return &item;
    return nullptr;
}

std::unique_ptr<TCustomDisplay> TCustomerDisplays::CreateDisplay(const std::string& vName,
                                                                 const std::string& vPort) const {
    const TDisplayClass* kind = Find(vName);
    if (!kind) return nullptr;
    std::unique_ptr<TCustomDisplay> display = kind->Create();
    // Only the name is stored; the port is first opened by Clear or Write.
    display->SetComName(vPort);
    return display;
}

namespace prmEngines {

TCashdrawers* Cashdrawers() {
    return RegistryObject<TCashdrawers>(TEngineRegistry::Cashdrawers);
}

TCustomerDisplays* CustomerDisplays() {
    return RegistryObject<TCustomerDisplays>(TEngineRegistry::CustomerDisplays);
}

void SetDrawerDriver(const std::string& vName, const std::string& vPath) {
    // Checked before the table is touched, so a refused path leaves the earlier one in force. An
    // empty path passes and has the same effect as none set.
    if (!vPath.empty() && !vPath.starts_with('/'))
        throw EprmException("A driver is loaded from an absolute path only: \"" + vPath + "\"");
    TDriverPaths& paths = DriverPaths();
    const std::lock_guard lock(paths.Lock);
    // Names are lower-cased here and in DrawerDriver, so "USBCR.dll" and "usbcr.DLL" share one
    // entry.
    paths.Paths[rtl::LowerCase(vName)] = vPath;
}

std::string DrawerDriver(const std::string& vName) {
    TDriverPaths& paths = DriverPaths();
    const std::lock_guard lock(paths.Lock);
    const auto found = paths.Paths.find(rtl::LowerCase(vName));
    return found == paths.Paths.end() ? std::string() : found->second;
}

} // namespace prmEngines
