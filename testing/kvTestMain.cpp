// The main() of every test program.
//
// A test that hangs (a modal dialog nobody answers, a thread waited on for
// ever) would hold its whole program until an outer timeout kills it without
// a word of where it stood. An alarm set at each test's start stops the
// program when one test has run longer than KV_TEST_HANG_SECONDS (300 unless
// set; 0 turns it off, e.g. under a debugger), naming the test, so a hang
// costs minutes and says where it is. An alarm and not a watching thread: a
// test that forks and starts threads in its child (ThreadSanitizer refuses
// that after a fork of a process with threads) keeps a single-threaded
// parent, and a child does not inherit the alarm.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the alarm prints, made at each test's start so that the handler
// only writes it.
char gHungLine[1024];
size_t gHungLength = 0;

extern "C" void OnHungTest(int) {
    (void)!::write(STDERR_FILENO, gHungLine, gHungLength);
    ::_exit(124);
}

class HangGuard : public ::testing::EmptyTestEventListener {
public:
    explicit HangGuard(unsigned vSeconds) : FSeconds(vSeconds) {
        struct sigaction action {};
        action.sa_handler = OnHungTest;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
    }

    void OnTestStart(const ::testing::TestInfo& vTest) override {
        const std::string line = "\n[  HUNG    ] " + std::string(vTest.test_suite_name()) + "." + vTest.name() +
                                 " has run for over " + std::to_string(FSeconds) + " s: the program stops here\n";
        gHungLength = std::min(line.size(), sizeof gHungLine);
        std::memcpy(gHungLine, line.data(), gHungLength);
        std::fflush(stdout);
        ::alarm(FSeconds);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }

private:
    const unsigned FSeconds;
};

unsigned HangLimit() {
    const char* text = std::getenv("KV_TEST_HANG_SECONDS");
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 300;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The listener list owns what it is given.
    if (const unsigned limit = HangLimit(); limit > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new HangGuard(limit));
    return RUN_ALL_TESTS();
}
