/*
 * Steps a manual clock by hand, so firing order and restarts are checked without real waiting.
 */
#include "platform/toolkit/tkTimerClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TManualTimerClock, FiresInTimeOrderAndRepeatsUntilStopped) {
    TManualTimerClock clock;
    std::string log;
    clock.Start(1, 100, [&] { log += "a" + std::to_string(clock.Now()) + " "; });
    clock.Start(2, 250, [&] {
        log += "b" + std::to_string(clock.Now()) + " ";
        clock.Stop(2);
    });
    clock.Advance(300);
    // Periods of 100 and 250 interleave, and a timer due exactly at the end of the advance, at
    // 300, still fires.
    EXPECT_EQ(log, "a100 a200 b250 a300 ");
    EXPECT_FALSE(clock.Running(2));
    clock.Stop(1);
    clock.Advance(1000);
    EXPECT_EQ(log, "a100 a200 b250 a300 ");
}

TEST(TManualTimerClock, ARestartPutsTheTimerOffFromNow) {
    TManualTimerClock clock;
    int fired = 0;
    clock.Start(7, 360, [&] { ++fired; });
    clock.Advance(300);
    // Restarting at 300 moves the due time from 360 to 660, so 659 is still silent.
    clock.Start(7, 360, [&] { ++fired; });
    clock.Advance(359);
    EXPECT_EQ(fired, 0);
    clock.Advance(1);
    EXPECT_EQ(fired, 1);
}

} // namespace
