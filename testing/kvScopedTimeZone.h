#pragma once

// Sets the process's POSIX time zone (TZ) for the life of the object and
// restores the previous one afterwards, so that tests of local-time
// conversions do not depend on the machine's zone.

#include "testing/kvScopedEnvironment.h"

#include <ctime>
#include <string>

namespace kvtest {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : FZone("TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        FZone.Restore();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    ScopedEnvironment FZone;
};

// Central European time with its daylight saving rule; needs no zone files.
inline constexpr const char* kCentralEuropeanZone = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace kvtest
