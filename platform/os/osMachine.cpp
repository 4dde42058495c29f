/*
 * Answers questions about the machine and session from system calls, environment variables, /proc,
 * the sysfs tree and font files. Most functions stand alone and report failure as an empty string
 * or list, or 0. The session number is looked up only once the session counts as remote, and the
 * serial port scan starts from the folder that SetSysRoot last stored, a mutex-guarded setting
 * shared by the process.
 */
#include "platform/os/osMachine.h"

#include <fontconfig/fontconfig.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace osMachine {

namespace {

constexpr size_t MaxFontNames = 16;
constexpr size_t MaxHostName = 128;
constexpr uint32_t NoAuditSession = 0xFFFFFFFF;

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether DISPLAY names a host: "[host]:display[.screen]", where no host and
// "unix" both mean this machine.
bool DisplayIsRemote() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return false;
    const std::string text = display;
    const size_t colon = text.rfind(':');
    // The last colon separates host from display: "pc:10.0" gives host "pc" and is remote, while
    // ":0" has its colon at 0 and is local. A leading slash means a socket path, also local.
    if (colon == std::string::npos || colon == 0 || text[0] == '/') return false;
    return text.substr(0, colon) != "unix";
}

// A decimal number that fits 32 bits; false for anything else.
bool ReadNumber(const std::string& text, uint32_t& value) {
    // Ten digits is the length of 4294967295, and the limit keeps stoull from throwing. A
    // ten-digit value such as 9999999999 still gets through here and is refused by the range check
    // below.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long long number = std::stoull(text);
    if (number > 0xFFFFFFFFULL) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// A file that cannot be opened gives "", which ReadNumber then refuses.
std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

struct TSysRoot {
    std::mutex Lock;
    std::string Folder = "/sys";
};

TSysRoot& SysRootSetting() {
    static TSysRoot setting;
    return setting;
}

} // namespace

std::string ComputerName() {
    utsname names{};
    if (::uname(&names) != 0) return {};
    return names.nodename;
}

std::string UserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for no fixed limit, hence the fallback size. The strings in entry
    // point into this buffer, so the name must be copied out before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // Looks up the effective user, which differs from the login user under a set-uid program. A
    // user without a passwd entry returns success with found null, so both are checked.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return found->pw_name;
}

std::string CurrentIP() {
    // The zeroed extra byte keeps the name terminated even if gethostname fills all 128 bytes.
    char host[MaxHostName + 1] = {};
    if (::gethostname(host, MaxHostName) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type avoids the same address being listed once per type. Only the first
    // IPv4 result is used.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return {};
    char dotted[INET_ADDRSTRLEN] = {};
    // The address is formatted before the list that owns it is freed.
    const bool written = ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, dotted,
                                     sizeof dotted) != nullptr;
    ::freeaddrinfo(found);
    return written ? dotted : "";
}

bool IsRemoteSession() {
    return EnvironmentSet("SSH_CONNECTION") || EnvironmentSet("SSH_CLIENT") || EnvironmentSet("SSH_TTY") ||
           DisplayIsRemote();
}

uint32_t RemoteSessionID() {
    if (!IsRemoteSession()) return 0;
    uint32_t id = 0;
    // XDG_SESSION_ID need not be a number: "c2" fails ReadNumber and the kernel's audit session id
    // is tried next.
    if (const char* session = std::getenv("XDG_SESSION_ID"); session != nullptr && ReadNumber(session, id)) return id;
    // The kernel reports 4294967295 when no audit session was set, so that value counts as none.
    if (ReadNumber(FirstLine("/proc/self/sessionid"), id) && id != NoAuditSession) return id;
    return 0;
}

std::string SysRoot() {
    TSysRoot& setting = SysRootSetting();
    std::lock_guard guard(setting.Lock);
    return setting.Folder;
}

std::string SetSysRoot(const std::string& Folder) {
    TSysRoot& setting = SysRootSetting();
    std::lock_guard guard(setting.Lock);
    std::string before = setting.Folder;
    setting.Folder = Folder;
    return before;
}

std::vector<std::string> SerialPorts() {
    namespace fs = std::filesystem;
    std::vector<std::string> ports;
    std::error_code error;
    // With the error code passed, a missing folder gives an empty range and so no ports.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SysRoot()) / "class" / "tty", error)) {
        const fs::path folder = entry.path();
        // Virtual terminals have no device entry behind them and are skipped here.
        if (!fs::exists(folder / "device", error)) continue;
        // A UART port the kernel lists without hardware has type 0 (unknown).
        if (fs::exists(folder / "type", error) && FirstLine(folder / "type") == "0") continue;
        ports.push_back("/dev/" + folder.filename().string());
    }
    // Directory order is unspecified, so the names are sorted as text: ttyS10 comes before ttyS2.
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::vector<std::string> FontNames(const std::string& FontFile) {
    std::vector<std::string> names;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> faces(FcFontSetCreate(), FcFontSetDestroy);
    if (!faces) return names;
    int count = 0;
    // Every face and named instance, as fc-scan lists them; no configuration needed.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(FontFile.c_str()), static_cast<unsigned>(-1), nullptr, &count,
                       faces.get());
    // Faces without a family name don't count toward the limit of 16, and repeated families are
    // kept.
    for (int i = 0; i < faces->nfont && names.size() < MaxFontNames; ++i) {
        // The string belongs to the pattern, so it is copied before the font set is destroyed on
        // return.
        FcChar8* family = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
            names.emplace_back(reinterpret_cast<const char*>(family));
    }
    return names;
}

} // namespace osMachine
