/*
 * Keeps one map of failure counts, for user names and client addresses alike, and derives from
 * each count and its last failure time how long further attempts are refused. Begin asks Wait for
 * the longest lock and, if there is none, counts the attempt under both keys through EntryOf;
 * Succeeded undoes that count after a correct password. The public methods that touch the map take
 * the lock, and the private helpers rely on it being held.
 */
#include "base/commons/kvLoginThrottle.h"

#include "base/commons/kvConfigs.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The prefixes keep the two kinds of key apart in the shared map. An empty user name is still
// counted, under "user:", while an empty address gives an empty key, which is skipped.
std::string UserKey(const std::string& AUserName) {
    return "user:" + AUserName;
}

std::string AddressKey(const std::string& AAddress) {
    return AAddress.empty() ? std::string() : "address:" + AAddress;
}

} // namespace

TLoginThrottleSettings TLoginThrottleSettings::Read(const TConfSection* Section) {
    TLoginThrottleSettings settings;
    const auto count = [Section](std::string_view Name, Integer Def) {
        return std::max<Integer>(1, kvConfigs::ReadInteger(Section, Name, Def));
    };
    const auto seconds = [Section](std::string_view Name, double Def) {
        return static_cast<double>(std::max<Integer>(0, kvConfigs::ReadInteger(Section, Name, Integer(Def))));
    };
    settings.UserFailures = count("MaxFailures", settings.UserFailures);
    settings.AddressFailures = count("MaxAddressFailures", settings.AddressFailures);
    settings.LockSeconds = seconds("LockSeconds", settings.LockSeconds);
    // The order of these reads matters, as each limit is raised to the one before:
    // LockSeconds=5000 with the other keys absent lifts both MaxLockSeconds and ForgetSeconds to
    // 5000.
    settings.MaxLockSeconds = std::max(settings.LockSeconds, seconds("MaxLockSeconds", settings.MaxLockSeconds));
    // A count is never forgotten inside its lock.
    settings.ForgetSeconds = std::max(settings.MaxLockSeconds, seconds("ForgetSeconds", settings.ForgetSeconds));
    return settings;
}

TLoginThrottle::TLoginThrottle(TLoginThrottleSettings ASettings, std::function<double()> ANow)
    : FSettings(ASettings), FNow(ANow ? std::move(ANow) : SteadySeconds) {}

void TLoginThrottle::SetClock(std::function<double()> ANow) {
    const std::lock_guard lock(FLock);
    FNow = ANow ? std::move(ANow) : SteadySeconds;
}

// With the defaults and a limit of 5, the fifth failure locks for 30 s, the sixth for 60, the
// ninth for 480, and the tenth for 900 because 960 is capped. The exponent stops at 30 however
// high the count grows.
double TLoginThrottle::LockLeft(const TEntry& Entry, Integer Limit, double Now) const {
    if (Entry.Failures < Limit) return 0;
    // Each failure past the limit doubles the lock.
    const double lock =
        std::min(FSettings.MaxLockSeconds, std::ldexp(FSettings.LockSeconds, std::min(Entry.Failures - Limit, 30)));
    return std::max(0.0, Entry.LastFailure + lock - Now);
}

TLoginThrottle::TEntry& TLoginThrottle::EntryOf(const std::string& Key, double Now) {
    auto it = FEntries.find(Key);
    if (it == FEntries.end()) {
        if (FEntries.size() >= FSettings.MaxEntries) Forget(Now);
        // Reached with a full map only when forgetting stale entries freed no room; the entry with
        // the oldest failure then goes. The empty test keeps min_element from yielding end() when
        // MaxEntries is 0.
        while (!FEntries.empty() && FEntries.size() >= FSettings.MaxEntries)
            FEntries.erase(std::min_element(FEntries.begin(), FEntries.end(), [](const auto& A, const auto& B) {
                return A.second.LastFailure < B.second.LastFailure;
            }));
        it = FEntries.emplace(Key, TEntry()).first;
    } else if (Now - it->second.LastFailure > FSettings.ForgetSeconds) {
        it->second.Failures = 0;
    }
    return it->second;
}

void TLoginThrottle::Forget(double Now) {
    std::erase_if(FEntries, [&](const auto& Item) { return Now - Item.second.LastFailure > FSettings.ForgetSeconds; });
}

double TLoginThrottle::Wait(const std::string& AUserName, const std::string& AAddress, double Now) const {
    double wait = 0;
    const std::pair<std::string, Integer> keys[] = {{UserKey(AUserName), FSettings.UserFailures},
                                                    {AddressKey(AAddress), FSettings.AddressFailures}};
    for (const auto& [key, limit] : keys)
        if (auto it = FEntries.find(key); !key.empty() && it != FEntries.end())
            wait = std::max(wait, LockLeft(it->second, limit, Now));
    return wait;
}

double TLoginThrottle::RetryAfter(const std::string& AUserName, const std::string& AAddress) const {
    const std::lock_guard lock(FLock);
    return Wait(AUserName, AAddress, FNow());
}

double TLoginThrottle::Begin(const std::string& AUserName, const std::string& AAddress) {
    // The check and the count under one lock: attempts made together cannot
    // all pass before any of them is counted.
    const std::lock_guard lock(FLock);
    const double now = FNow();
    // A refused attempt returns before anything is counted, so retrying during a lock does not
    // prolong it.
    if (const double wait = Wait(AUserName, AAddress, now); wait > 0) return wait;
    for (const std::string& key : {UserKey(AUserName), AddressKey(AAddress)}) {
        if (key.empty()) continue;
        TEntry& entry = EntryOf(key, now);
        ++entry.Failures;
        entry.LastFailure = now;
    }
    return 0;
}

void TLoginThrottle::Succeeded(const std::string& AUserName, const std::string& AAddress) {
    const std::lock_guard lock(FLock);
    FEntries.erase(UserKey(AUserName));
    // Takes back only the one failure Begin added: an address at 7 goes to 8 and returns to 7. The
    // entry may have been evicted in between, hence the checks. An empty address finds nothing, as
    // empty keys are not stored.
    if (auto it = FEntries.find(AddressKey(AAddress)); it != FEntries.end() && it->second.Failures > 0)
        --it->second.Failures;
}

size_t TLoginThrottle::EntryCount() const {
    const std::lock_guard lock(FLock);
    return FEntries.size();
}
