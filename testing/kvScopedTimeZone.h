#pragma once

// Sets the process's POSIX time zone (TZ) for the life of the object and
// restores the previous one afterwards, so that tests of local-time
// conversions do not depend on the machine's zone.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kvtest {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) {
        if (const char* old = std::getenv("TZ")) FOld = old;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> FOld;
};

// Central European time with its daylight saving rule; needs no zone files.
inline constexpr const char* kCentralEuropeanZone = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace kvtest
