#pragma once

// Bounds failed log-ins per user name and per client address, so that a
// password cannot be guessed at the speed the server answers.
//
//   const double wait = throttle.Begin(user, address);
//   if (wait > 0) refuse("try again in " + wait + " s");   // nothing checked
//   else if (PasswordMatches(...)) throttle.Succeeded(user, address);
//
// Begin counts the attempt as failed before the password is checked, so
// that attempts made at the same time cannot slip past the limit together;
// Succeeded takes it back. Once a name has failed UserFailures times (an
// address AddressFailures times), every attempt for it is refused for
// LockSeconds, doubled with each further failure up to MaxLockSeconds; an
// attempt refused while locked is not counted, so waiting always ends the
// lock. Failures are forgotten ForgetSeconds after the last one. A success
// clears the user's count but not the address's (one known account must not
// reset the count of guesses at others). At most MaxEntries names and
// addresses are remembered; the stalest go first.
//
// Thread-safe: one lock guards the counts.

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

class TConfSection;

struct TLoginThrottleSettings {
    Integer UserFailures = 5;
    Integer AddressFailures = 20;
    double LockSeconds = 30;
    double MaxLockSeconds = 900;
    double ForgetSeconds = 3600;
    size_t MaxEntries = 10000;

    // From a configuration section ([login]: MaxFailures, MaxAddressFailures,
    // LockSeconds, MaxLockSeconds, ForgetSeconds); a missing section or key
    // keeps the default, a count below 1 is 1, and the counts are kept at least
    // as long as the longest lock.
    static TLoginThrottleSettings Read(const TConfSection* Section);
};

class TLoginThrottle {
public:
    // Now: seconds on a clock that never goes back (steady by default).
    explicit TLoginThrottle(TLoginThrottleSettings ASettings = {}, std::function<double()> ANow = {});

    const TLoginThrottleSettings& Settings() const { return FSettings; }
    // Tests move time with a clock of their own.
    void SetClock(std::function<double()> ANow);

    // 0 when the attempt may be checked (it now counts as failed until
    // Succeeded); else the seconds until one may be made.
    [[nodiscard]] double Begin(const std::string& AUserName, const std::string& AAddress);
    void Succeeded(const std::string& AUserName, const std::string& AAddress);
    // The seconds an attempt would wait now (0: none), counting nothing.
    double RetryAfter(const std::string& AUserName, const std::string& AAddress) const;
    size_t EntryCount() const;

private:
    struct TEntry {
        Integer Failures = 0;
        double LastFailure = 0;
    };
    // The seconds the entry is locked for from now, 0 when it is not.
    double LockLeft(const TEntry& Entry, Integer Limit, double Now) const;
    // The longest lock of the user's and the address's entries; FLock held.
    double Wait(const std::string& AUserName, const std::string& AAddress, double Now) const;
    // The entry of the key, its count forgotten when stale; FLock held.
    TEntry& EntryOf(const std::string& Key, double Now);
    void Forget(double Now);

    TLoginThrottleSettings FSettings;
    std::function<double()> FNow;
    mutable std::mutex FLock;
    std::map<std::string, TEntry> FEntries;
};
