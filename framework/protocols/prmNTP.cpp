#include "framework/protocols/prmNTP.h"

#include "platform/os/osPing.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace prmNTP {

namespace {

std::mutex SettingsLock;

TNTPSettings& StoredSettings() {
    static TNTPSettings settings;
    return settings;
}

// Seconds from 1900-01-01 to 1970-01-01.
constexpr Int64 NTPToUnix = UnixEpochOffset - NTPEpochOffset;
constexpr Int64 Era = Int64(1) << 32;
constexpr uint32_t SubSecondsPerMs = 4294967;

// A default route, IPv4 or IPv6, stands for a connection.
bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination;
        if (fields >> name >> destination && destination == "00000000") return true;
    }
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line)) {
        std::istringstream fields(line);
        std::string destination, length;
        if (fields >> destination >> length && destination == std::string(32, '0') && length == "00" &&
            line.find(" lo") == std::string::npos)
            return true;
    }
    return false;
}

// Milliseconds since 1970 of a date-time read without any time-zone change.
Int64 PlainMs(TDateTime Value) {
    return rtl::DateTimeToUnixMs(Value, true);
}

// Round half to even (banker's rounding).
Int64 RoundEven(double Value) {
    return static_cast<Int64>(std::nearbyint(Value));
}

bool SameTimestamp(const TNTPTimestamp& A, const TNTPTimestamp& B) {
    return A.Seconds == B.Seconds && A.SubSeconds == B.SubSeconds;
}

} // namespace

TNTPSettings NTPSettings() {
    std::lock_guard<std::mutex> lock(SettingsLock);
    return StoredSettings();
}

void SetNTPSettings(const TNTPSettings& Settings) {
    std::lock_guard<std::mutex> lock(SettingsLock);
    StoredSettings() = Settings;
}

bool IsInternetConnected() {
    const TNTPSettings settings = NTPSettings();
    return settings.InternetCheck ? settings.InternetCheck() : HasDefaultRoute();
}

Int64 MilliSecondsApart(TDateTime A, TDateTime B) {
    return PlainMs(B) - PlainMs(A);
}

Int64 MilliSecondsApartAbs(TDateTime A, TDateTime B) {
    return std::llabs(MilliSecondsApart(A, B));
}

Int64 SecondsApart(TDateTime A, TDateTime B) {
    return MilliSecondsApart(A, B) / 1000; // truncates toward zero
}

Int64 SecondsApartAbs(TDateTime A, TDateTime B) {
    return std::llabs(SecondsApart(A, B));
}

bool ValueToBaseAndUnits(Int64 Value, float& Base, Integer& Units) {
    const bool negative = Value < 0;
    const Int64 absolute = negative ? -Value : Value;
    Units = 0;
    while (Units < 6 && absolute > 2 * TimeUnits[Units + 1].Base)
        ++Units;
    Base = static_cast<float>(static_cast<double>(absolute) / static_cast<double>(TimeUnits[Units].Base));
    if (negative) Base = -Base;
    return negative;
}

bool ValueToBaseAndUnits(Int64 Value, Integer& Base, Integer& Units) {
    float base = 0;
    const bool negative = ValueToBaseAndUnits(Value, base, Units);
    Base = static_cast<Integer>(RoundEven(base));
    return negative;
}

Int64 BaseAndUnitsToValue(float Base, Integer Units) {
    return RoundEven(static_cast<double>(Base) * static_cast<double>(TimeUnits[Units].Base));
}

TDateTime UnixTimeToDateTime(uint32_t Seconds) {
    return rtl::UnixToDateTime(Seconds, false);
}

uint32_t DateTimeToUnixTime(TDateTime Value) {
    return static_cast<uint32_t>(rtl::DateTimeToUnix(Value, false));
}

TDateTime RFC868TimeToDateTime(Integer Value) {
    const uint32_t seconds = ntohl(static_cast<uint32_t>(Value));
    return rtl::UnixToDateTime(static_cast<Int64>(seconds) - NTPToUnix, false);
}

Integer DateTimeToRFC868Time(TDateTime Value) {
    const auto seconds = static_cast<uint32_t>(rtl::DateTimeToUnix(Value, false) + NTPToUnix);
    return static_cast<Integer>(htonl(seconds));
}

TDateTime NTPToDateTime(const TNTPTimestamp& Value) {
    Int64 seconds = ntohl(Value.Seconds);
    // RFC 4330: seconds with the top bit clear count from 2036-02-07 06:28:16 UTC.
    if ((seconds & 0x80000000) == 0) seconds += Era;
    const Int64 ms = ntohl(Value.SubSeconds) / SubSecondsPerMs;
    return rtl::UnixMsToDateTime((seconds - NTPToUnix) * 1000 + ms, false);
}

TNTPTimestamp DateTimeToNTP(TDateTime Value) {
    const Int64 ms = rtl::DateTimeToUnixMs(Value, false);
    const Int64 unixSeconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    TNTPTimestamp stamp;
    stamp.Seconds = htonl(static_cast<uint32_t>(unixSeconds + NTPToUnix)); // the low 32 bits: any era
    stamp.SubSeconds = htonl(static_cast<uint32_t>(ms - unixSeconds * 1000) * SubSecondsPerMs);
    return stamp;
}

std::string GetOffsetStr(Int64 Value) {
    float base = 0;
    Integer units = 0;
    ValueToBaseAndUnits(Value, base, units);
    std::string text = rtl::FloatToStrF(base, ffGeneral, 4, 4) + TimeUnits[units].Suffix;
    return Value >= 0 ? "+" + text : text;
}

std::string SecondsToStr(Integer Seconds) {
    std::string text;
    const Integer days = Seconds / 86400;
    if (days > 0) text = std::to_string(days) + "d ";
    const Integer hours = (Seconds % 86400) / 3600;
    if (hours > 0 || !text.empty()) text += std::to_string(hours) + "h ";
    const Integer minutes = (Seconds % 3600) / 60;
    if (minutes > 0 || !text.empty()) text += std::to_string(minutes) + "m ";
    return text + std::to_string(Seconds % 60) + "s";
}

void LoadUnitStrings(TStrings& List, Integer First, Integer Last) {
    List.Clear();
    for (Integer i = std::max<Integer>(First, 0); i <= Last && i < 7; ++i)
        List.Add(TimeUnits[i].Name);
}

namespace {

// The exchange on an open UDP socket; returns early (status failed) on any fault.
void Exchange(int Fd, const sockaddr_in& Address, TSyncServerStatus& Status, TDateTime& Time, TDateTime& Delay,
              TDateTime& Received) {
    const Integer timeout = std::max<Integer>(NTPSettings().ReceiveTimeout, 1); // 0 would wait for ever
    const timeval wait{timeout / 1000, (timeout % 1000) * 1000};
    if (::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) return;
    // A connected socket takes datagrams from the server's address and port only.
    if (::connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) return;

    const TDateTime t1 = rtl::Now();
    TNTPRequest request;
    request.LI_VN_Mode = 0x1B; // leap 0, version 3, mode 3 (client)
    request.TransmitTimestamp = DateTimeToNTP(rtl::Now());
    if (::send(Fd, &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) return;

    unsigned char buffer[128];
    ssize_t count;
    while ((count = ::recv(Fd, buffer, sizeof buffer, 0)) < 0 && errno == EINTR) {
    }
    if (count != static_cast<ssize_t>(sizeof(TNTPRequest))) return;
    TNTPRequest answer;
    std::memcpy(&answer, buffer, sizeof answer);
    if (!SameTimestamp(answer.OriginateTimestamp, request.TransmitTimestamp)) return;

    const TDateTime t2 = NTPToDateTime(answer.ReceiveTimestamp);
    const TDateTime t3 = NTPToDateTime(answer.TransmitTimestamp);
    const TDateTime t4 = rtl::Now();
    Received = t4;
    Delay = (t4 - t1) - (t3 - t2);
    Time = t3 + Delay / 2;

    const int leap = answer.LI_VN_Mode >> 6;
    const int mode = answer.LI_VN_Mode & 7;
    if (answer.Stratum == 0)
        Status = ssKoD;
    else if (answer.TransmitTimestamp.Seconds == 0 || leap == 3 || mode != 4)
        Status = ssFailed;
    else
        Status = ssGood;
}

} // namespace

void GetTimeFromNTP(const std::string& Server, Integer Port, TSyncServerStatus& Status, TDateTime& Time,
                    TDateTime& Delay, TDateTime& Received) {
    Status = ssFailed;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (!osPing::ResolveIPv4(Server, address.sin_addr)) return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const rtl::TScopeExit closeSocket([fd]() noexcept { ::close(fd); });
    Exchange(fd, address, Status, Time, Delay, Received);
}

bool GetNTP(TDateTime& Time) {
    if (!IsInternetConnected()) return false;
    const TNTPSettings settings = NTPSettings();
    for (const std::string& server : settings.Servers) {
        TSyncServerStatus status = ssFailed;
        TDateTime time, delay, received;
        GetTimeFromNTP(server, settings.Port, status, time, delay, received);
        // A kiss-o'-death answer tells us to go away: its time is no time.
        if (status == ssGood) {
            Time = time;
            return true;
        }
    }
    return false;
}

} // namespace prmNTP
