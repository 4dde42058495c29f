// The main() of every test program.
//
// A test that hangs (a modal dialog nobody answers, a thread waited on for
// ever) would hold its whole program until an outer timeout kills it without
// a word of where it stood. A guard thread stops the program when one test
// has run longer than KV_TEST_HANG_SECONDS (300 unless set; 0 turns the guard
// off, e.g. under a debugger), naming the test, so a hang costs minutes and
// says where it is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class HangGuard : public ::testing::EmptyTestEventListener {
public:
    explicit HangGuard(std::chrono::seconds vLimit) : FLimit(vLimit), FThread([this] { Watch(); }) {}
    ~HangGuard() override {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStopping = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    void OnTestStart(const ::testing::TestInfo& vTest) override {
        std::lock_guard<std::mutex> lock(FMutex);
        FRunning = std::string(vTest.test_suite_name()) + "." + vTest.name();
        FStarted = Clock::now();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(FMutex);
        FRunning.clear();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStopping; })) {
            if (FRunning.empty() || Clock::now() - FStarted < FLimit) continue;
            std::fprintf(stderr, "\n[  HUNG    ] %s has run for over %lld s: the program stops here\n",
                         FRunning.c_str(), static_cast<long long>(FLimit.count()));
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(124);
        }
    }

    const std::chrono::seconds FLimit;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::string FRunning;
    Clock::time_point FStarted;
    std::thread FThread;  // last: it starts once the members it reads are made
};

std::chrono::seconds HangLimit() {
    const char* text = std::getenv("KV_TEST_HANG_SECONDS");
    return std::chrono::seconds(text != nullptr && *text != '\0' ? std::atoll(text) : 300);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::chrono::seconds limit = HangLimit();
    HangGuard* guard = limit.count() > 0 ? new HangGuard(limit) : nullptr;
    // The listener list owns what it is given, and deletes it when the
    // program's tests are over.
    if (guard != nullptr) ::testing::UnitTest::GetInstance()->listeners().Append(guard);
    return RUN_ALL_TESTS();
}
