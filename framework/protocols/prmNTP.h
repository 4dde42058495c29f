#pragma once

// SNTP time (RFC 4330, version 3, client mode) and the time formats of the
// wire: NTP timestamps, RFC 868 time and Unix time, to and from local
// TDateTime; spans between moments and their short texts (+2.5s, 1h 2m 5s).
//
// An answer counts only when it is a whole 48-byte server answer (mode 4)
// from the address asked, echoing our transmit time, from a synchronised
// server (leap indicator other than 3) with a stratum: a kiss-o'-death answer
// (stratum 0) is a failure, so GetNTP goes on to the next server. NTP seconds
// with the top bit clear are read in the era that begins in 2036 (RFC 4330
// section 3), so times stay right across the rollover.
//
// The server list, the port GetNTP asks, the receive time-out and the check
// for a connection are settings (SetNTPSettings), so tests and installations
// can choose them.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Both fields in network byte order, as they stand in the packet.
struct TNTPTimestamp {
    uint32_t Seconds = 0;    // since 1900-01-01 00:00 UTC (era 0) or 2036-02-07 06:28:16 UTC (era 1)
    uint32_t SubSeconds = 0; // units of 2^-32 s
};

#pragma pack(push, 1)
struct TNTPRequest {
    uint8_t LI_VN_Mode = 0;
    uint8_t Stratum = 0;
    uint8_t Poll = 0;
    int8_t Precision = 0;
    uint32_t RootDelay = 0;
    uint32_t RootDispersion = 0;
    uint32_t ReferenceID = 0;
    TNTPTimestamp ReferenceTimestamp;
    TNTPTimestamp OriginateTimestamp;
    TNTPTimestamp ReceiveTimestamp;
    TNTPTimestamp TransmitTimestamp;
};
#pragma pack(pop)
static_assert(sizeof(TNTPRequest) == 48, "an SNTP packet has 48 bytes");

enum TSyncServerStatus : int { ssUnconfigured, ssNotUsed, ssGood, ssFailed, ssWrong, ssNoIP, ssDuplicateIP, ssKoD };

namespace prmNTP {

// Epoch offsets in seconds from 1601-01-01 00:00 UTC.
inline constexpr Int64 NTPEpochOffset = 9435484800;
inline constexpr Int64 UnixEpochOffset = 11644473600;

struct TTimeUnit {
    Int64 Base; // milliseconds
    const char* Name;
    const char* Suffix;
};
inline constexpr TTimeUnit TimeUnits[7] = {
    {1, "milliseconds", "ms"}, {1000, "seconds", "s"},      {60000, "minutes", "m"},        {3600000, "hours", "h"},
    {86400000, "days", "d"},   {604800000, "weeks", "w"}, {31536000000, "years", "y"},
};

struct TNTPSettings {
    // Tried first to last by GetNTP; "host" or a dotted IPv4 address.
    std::vector<std::string> Servers = {"0.pool.ntp.org",   "1.pool.ntp.org", "2.pool.ntp.org",
                                        "3.pool.ntp.org",   "time.google.com", "time.cloudflare.com",
                                        "time.nist.gov"};
    Integer Port = 123;
    // How long GetTimeFromNTP waits for an answer.
    Integer ReceiveTimeout = 10000;
    // Whether the machine has a connection; empty: it has a default route.
    std::function<bool()> InternetCheck;
};
TNTPSettings NTPSettings();
void SetNTPSettings(const TNTPSettings& Settings);

bool IsInternetConnected();

Int64 SecondsApart(TDateTime A, TDateTime B);
Int64 SecondsApartAbs(TDateTime A, TDateTime B);
Int64 MilliSecondsApart(TDateTime A, TDateTime B);
Int64 MilliSecondsApartAbs(TDateTime A, TDateTime B);

// The unit of a span in milliseconds and the span in it; True when negative.
bool ValueToBaseAndUnits(Int64 Value, float& Base, Integer& Units);
bool ValueToBaseAndUnits(Int64 Value, Integer& Base, Integer& Units);
Int64 BaseAndUnitsToValue(float Base, Integer Units);

TDateTime UnixTimeToDateTime(uint32_t Seconds);
uint32_t DateTimeToUnixTime(TDateTime Value);
// RFC 868 time in network byte order.
TDateTime RFC868TimeToDateTime(Integer Value);
Integer DateTimeToRFC868Time(TDateTime Value);
TDateTime NTPToDateTime(const TNTPTimestamp& Value);
TNTPTimestamp DateTimeToNTP(TDateTime Value);

// +2000ms, +2.001s, -2.5s, +10w.
std::string GetOffsetStr(Int64 Value);
// 1d 1h 1m 1s.
std::string SecondsToStr(Integer Seconds);
void LoadUnitStrings(TStrings& List, Integer First, Integer Last);

// One SNTP exchange; Status ends ssGood, ssFailed or ssKoD. Time, Delay and
// Received are set whenever a well-formed answer came.
void GetTimeFromNTP(const std::string& Server, Integer Port, TSyncServerStatus& Status, TDateTime& Time,
                    TDateTime& Delay, TDateTime& Received);
// The local time from the first server of the list that answers well.
bool GetNTP(TDateTime& Time);

} // namespace prmNTP
