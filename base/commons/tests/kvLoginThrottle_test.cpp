/*
 * Drives TLoginThrottle and checks how failures are counted by name and by address, when a lock
 * starts, how it grows and when it is forgotten. Begin counts an attempt as failed at once and
 * Succeeded takes it back, so a log-in calls them in that order. Most timing comes from a clock
 * the fixture holds, which lets a test jump an hour by adding to a number.
 */
#include "base/commons/kvLoginThrottle.h"

#include "base/commons/kvConfigs.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// A throttle on a clock the test moves.
struct TThrottled {
    // The clock holds this, so the object must stay where it was built.
    explicit TThrottled(TLoginThrottleSettings Settings = {}) : Throttle(Settings, [this] { return Now; }) {}
    // Begin, then Succeeded when the password was right; the wait Begin asked.
    double Attempt(const std::string& User, const std::string& Address, bool Right = false) {
        const double wait = Throttle.Begin(User, Address);
        // Succeeded may follow only a Begin that returned 0; a refused attempt was not counted and
        // has nothing to take back.
        if (wait == 0 && Right) Throttle.Succeeded(User, Address);
        return wait;
    }
    double Now = 1000;
    TLoginThrottle Throttle;
};

} // namespace

TEST(kvLoginThrottle, TheSixthFailureOfANameIsLockedAndTheLockDoublesUpToItsLimit) {
    TThrottled t;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(t.Attempt("admin", "10.0.0.1"), 0) << "attempt " << i << " is checked";
    EXPECT_EQ(t.Attempt("admin", "10.0.0.1"), 30);
    // Refused attempts are not counted: waiting ends the lock.
    for (int i = 0; i < 295; ++i)
        ASSERT_GT(t.Attempt("admin", "10.0.0.2"), 0);
    t.Now += 29;
    // 29 of the 30 seconds have passed, and a new address does not help because the lock is on the
    // name.
    EXPECT_EQ(t.Attempt("admin", "10.0.0.3"), 1);
    // Each failure after the lock doubles it: 60, 120 ... then 900 at most.
    const double locks[] = {60, 120, 240, 480, 900, 900};
    for (const double lock : locks) {
        SCOPED_TRACE(lock);
        // 1000 seconds outlast the longest lock of 900 but stay under the 3600 after which counts
        // are forgotten, so the lock keeps growing.
        t.Now += 1000;
        ASSERT_EQ(t.Attempt("admin", "10.0.0.3"), 0);
        EXPECT_DOUBLE_EQ(t.Throttle.RetryAfter("admin", "10.0.0.4"), lock);
    }
    // The right password after the lock clears the name's count.
    t.Now += 1000;
    EXPECT_EQ(t.Attempt("admin", "10.0.0.3", true), 0);
    EXPECT_EQ(t.Throttle.RetryAfter("admin", ""), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(t.Attempt("admin", "10.0.0.5"), 0);
}

TEST(kvLoginThrottle, AnAddressIsBoundedAcrossNamesAndOneGoodLogInDoesNotResetIt) {
    TThrottled t;
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(t.Attempt("user" + std::to_string(i), "192.0.2.7"), 0);
    // A known account's log-in takes back its own attempt only.
    EXPECT_EQ(t.Attempt("mallory", "192.0.2.7", true), 0);
    // This is the twentieth failure. Had the good log-in stayed counted, the attempt would be
    // refused; had it reset the address, user20 would get through next.
    EXPECT_EQ(t.Attempt("user19", "192.0.2.7"), 0);
    EXPECT_EQ(t.Attempt("user20", "192.0.2.7"), 30);
    EXPECT_EQ(t.Attempt("mallory", "192.0.2.7", true), 30) << "the address is locked for every name";
    EXPECT_EQ(t.Attempt("user20", "192.0.2.8"), 0) << "another address is not";
}

TEST(kvLoginThrottle, CountsAreForgottenAfterAQuietHour) {
    TThrottled t;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(t.Attempt("bob", ""), 0);
    t.Now += 3601;
    // With the four old failures kept, the first of these would lock the name and the second would
    // be refused.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.Attempt("bob", ""), 0);
    EXPECT_GT(t.Attempt("bob", ""), 0);
}

TEST(kvLoginThrottle, RemembersAtMostMaxEntries) {
    TLoginThrottleSettings settings;
    settings.MaxEntries = 100;
    TThrottled t(settings);
    for (int i = 0; i < 1000; ++i) {
        // The whole loop takes 1000 seconds, less than the forgetting time, so only MaxEntries can
        // hold the number down.
        t.Now += 1;
        ASSERT_EQ(t.Attempt("name" + std::to_string(i), ""), 0);
    }
    EXPECT_LE(t.Throttle.EntryCount(), 100u);
}

TEST(kvLoginThrottle, AttemptsMadeTogetherAreCountedBeforeAnyIsChecked) {
    TLoginThrottle throttle;
    std::atomic<int> checked{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n)
                if (throttle.Begin("admin", "") == 0) ++checked;
        });
    for (std::thread& thread : threads)
        thread.join();
    // Counting and checking are one step, so 400 attempts let exactly five through. The real clock
    // runs here, and the loops must end within the 30-second lock.
    EXPECT_EQ(checked.load(), 5);
}

TEST(kvLoginThrottle, SettingsFromTheConfiguration) {
    kvtest::TempDir dir;
    const std::string file = (dir.Path() / "Toolhost.conf").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(file) << "[login]\nMaxFailures=3\nMaxAddressFailures=0\nLockSeconds=2\nMaxLockSeconds=1\n"
                           "ForgetSeconds=abc\n";
    auto config = rtl::New<TConfig>();
    config->LoadFromFile(file);
    const TLoginThrottleSettings settings = TLoginThrottleSettings::Read(config->GetSection("login"));
    EXPECT_EQ(settings.UserFailures, 3);
    EXPECT_EQ(settings.AddressFailures, 1) << "at least one";
    EXPECT_EQ(settings.LockSeconds, 2);
    EXPECT_EQ(settings.MaxLockSeconds, 2) << "never below the first lock";
    // A value that is no number falls back to the default.
    EXPECT_EQ(settings.ForgetSeconds, 3600);
    const TLoginThrottleSettings defaults = TLoginThrottleSettings::Read(nullptr);
    EXPECT_EQ(defaults.UserFailures, 5);
    EXPECT_EQ(defaults.AddressFailures, 20);
    EXPECT_EQ(defaults.LockSeconds, 30);
    EXPECT_EQ(defaults.MaxLockSeconds, 900);
}
