// The test programs' guard against a hung test: this program runs itself
// again on a test that never ends and on one that ends in time.
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Run only through the runs below: never ends on its own.
TEST(kvTestMainHang, DISABLED_SleepsForEver) {
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(kvTestMainHang, DISABLED_EndsAtOnce) { SUCCEED(); }

int RunAlone(const std::string& vTest, const std::string& vSeconds, std::string& vOutput) {
    kvtest::ScopedEnvironment limit("KV_TEST_HANG_SECONDS", vSeconds);
    int status = 0;
    // The guard writes to standard error: the shell-free runner reads only
    // standard output, so the program is asked to send both there.
    vOutput = kvtest::RunTool({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", ThisProgram(),
                               "--gtest_also_run_disabled_tests", "--gtest_filter=kvTestMainHang." + vTest},
                              status);
    return status;
}

TEST(kvTestMainHang, AHungTestStopsItsProgramNamingTheTest) {
    std::string output;
    EXPECT_EQ(RunAlone("DISABLED_SleepsForEver", "1", output), 124);
    EXPECT_NE(output.find("[  HUNG    ] kvTestMainHang.DISABLED_SleepsForEver has run for over 1 s"),
              std::string::npos)
        << output;
}

TEST(kvTestMainHang, ATestThatEndsInTimeIsLeftAloneAndZeroTurnsTheGuardOff) {
    for (const char* seconds : {"1", "0"}) {
        SCOPED_TRACE(seconds);
        std::string output;
        EXPECT_EQ(RunAlone("DISABLED_EndsAtOnce", seconds, output), 0) << output;
        EXPECT_EQ(output.find("HUNG"), std::string::npos) << output;
    }
}

}  // namespace
