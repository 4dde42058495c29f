#include "framework/params/pmpClasses.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr int Patience = 10000; // ms to wait for the worker

bool WaitUntil(const std::function<bool()>& Done) {
    return rtl::ProcessPendingUntil(Done, Patience);
}

// Records the order and the threads of the jobs that ran.
struct TRecord {
    std::mutex Lock;
    std::vector<int> Order;
    std::vector<std::thread::id> Threads;
    int Inside = 0;
    int MostInside = 0;

    void Run(int Index) {
        {
            std::lock_guard lock(Lock);
            MostInside = std::max(MostInside, ++Inside);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(Lock);
        --Inside;
        Order.push_back(Index);
        Threads.push_back(std::this_thread::get_id());
    }
    size_t Count() {
        std::lock_guard lock(Lock);
        return Order.size();
    }
};

TEST(pmpClassesPool, JobsRunInCreationOrderOneAtATimeOnTheWorker) {
    TRecord record;
    for (int i = 0; i < 40; ++i)
        pmpClasses::NewPoolObject<TProcPool>([&record, i] { record.Run(i); });
    ASSERT_TRUE(WaitUntil([&] { return record.Count() == 40; }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(record.Order[static_cast<size_t>(i)], i);
    EXPECT_EQ(record.MostInside, 1);
    for (const std::thread::id thread : record.Threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, record.Threads.front());
    }
}

// Raises from its DoProcess.
class TFailingJob : public TPoolObject {
public:
    TFailingJob() : TPoolObject("failing") {}
    std::string ClassName() const override { return "TFailingJob"; }

protected:
    void DoProcess() override { throw EConvertError("boom"); }
};

TEST(pmpClassesPool, AJobThatRaisesIsLoggedAndTheNextOneRuns) {
    kvtest::TempDir dir;
    const kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    const std::string logFile = pmpUtils::AppLogFolder() + pmpUtils::AppLogName("", rtl::Now());
    std::atomic<bool> after{false};
    pmpClasses::NewPoolObject<TFailingJob>();
    pmpClasses::NewPoolObject<TProcPool>([&] { after = true; });
    ASSERT_TRUE(WaitUntil([&] { return after.load(); }));
    // The log line is itself a job of the pool, queued behind the others.
    ASSERT_TRUE(WaitUntil([&] {
        return pmpUtils::FileText(logFile, false).find(";Error Pool Object [TFailingJob]: boom\r\n") !=
               std::string::npos;
    }));
}

// Counts what happens to the jobs of one class; a running one waits until it
// is told to terminate or released.
struct TCounters {
    std::atomic<int> Prepared{0};
    std::atomic<int> Processed{0};
    std::atomic<int> Unprepared{0};
    std::atomic<bool> Running{false};
    std::atomic<bool> SawTerminate{false};
    std::atomic<bool> Release{false};
};

class TCountingJob : public TPoolObject {
public:
    TCountingJob(std::string AName, TCounters& ACounters, bool ABlocks = false)
        : TPoolObject(std::move(AName)), FCounters(ACounters), FBlocks(ABlocks) {}
    std::string ClassName() const override { return "TCountingJob"; }

protected:
    void DoPrepare() override { ++FCounters.Prepared; }
    void DoProcess() override {
        ++FCounters.Processed;
        FCounters.Running = true;
        while (FBlocks && !Terminated() && !FCounters.Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Terminated()) FCounters.SawTerminate = true;
        // Let the caller of SkipClass see that it waits for the end of the job.
        if (FBlocks) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void DoUnprepare() override { ++FCounters.Unprepared; }

private:
    TCounters& FCounters;
    bool FBlocks;
};

class TDerivedCountingJob : public TCountingJob {
public:
    using TCountingJob::TCountingJob;
    std::string ClassName() const override { return "TDerivedCountingJob"; }
};

TEST(pmpClassesPool, SkipClassTerminatesTheRunningJobAndDropsTheQueuedOnes) {
    TCounters counters;
    pmpClasses::NewPoolObject<TCountingJob>("running", counters, true);
    ASSERT_TRUE(WaitUntil([&] { return counters.Running.load(); }));
    pmpClasses::NewPoolObject<TCountingJob>("queued", counters);
    pmpClasses::NewPoolObject<TCountingJob>("queued", counters);
    TCounters others;
    pmpClasses::NewPoolObject<TDerivedCountingJob>("derived", others);
    EXPECT_EQ(counters.Prepared, 3);

    pmpClasses::poolServices().SkipClass<TCountingJob>();
    EXPECT_TRUE(counters.SawTerminate);
    EXPECT_GE(counters.Unprepared, 1); // the running job was freed before SkipClass returned

    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(Patience));
    EXPECT_EQ(counters.Processed, 1);
    EXPECT_EQ(counters.Unprepared, 3);
    EXPECT_EQ(others.Processed, 1); // a descendant is another class
}

TEST(pmpClassesPool, FindNameLooksAtQueuedJobsOfExactlyThatClass) {
    TCounters counters;
    pmpClasses::NewPoolObject<TCountingJob>("running", counters, true);
    ASSERT_TRUE(WaitUntil([&] { return counters.Running.load(); }));
    pmpClasses::NewPoolObject<TCountingJob>("queued", counters);
    pmpClasses::NewPoolObject<TDerivedCountingJob>("derived", counters);
    TpoolServices& pool = pmpClasses::poolServices();
    EXPECT_TRUE(pool.FindName<TCountingJob>("queued"));
    EXPECT_FALSE(pool.FindName<TCountingJob>("Queued"));
    EXPECT_FALSE(pool.FindName<TCountingJob>("running"));
    EXPECT_FALSE(pool.FindName<TCountingJob>("derived"));
    EXPECT_TRUE(pool.FindName<TDerivedCountingJob>("derived"));
    counters.Release = true;
    ASSERT_TRUE(pool.WaitForIdle(Patience));
    EXPECT_EQ(counters.Processed, 3);
}

// Sees its settings at each step.
class TSettingsJob : public TPoolObject {
public:
    TSettingsJob(std::vector<std::string> Keys, std::vector<TValue> Values, std::string& APrepared,
                 std::string& AProcessed)
        : TPoolObject("settings", std::move(Keys), std::move(Values)), FPrepared(APrepared), FProcessed(AProcessed) {}

protected:
    void DoPrepare() override { FPrepared = Settings().GetAsJson(); }
    void DoProcess() override { FProcessed = Settings().GetAsJson(); }

private:
    std::string& FPrepared;
    std::string& FProcessed;
};

TEST(pmpClassesPool, SettingsOfKeysAndValuesAreLoadedAfterDoPrepare) {
    std::string prepared = "not run";
    std::string processed;
    std::atomic<bool> done{false};
    pmpClasses::NewPoolObject<TSettingsJob>(
        std::vector<std::string>{"Count", "When", "Flag", "Extra"},
        std::vector<TValue>{TValue::From(Integer{5}), TValue::From(rtl::EncodeDate(1970, 1, 2)), TValue::From(true)},
        prepared, processed);
    pmpClasses::NewPoolObject<TProcPool>([&] { done = true; });
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_EQ(prepared, "");
    EXPECT_EQ(processed, R"({"Count":"5","When":"86400","Flag":"true"})");
}

TEST(pmpClassesPool, FileLogJobsAppendUtf16Lines) {
    kvtest::TempDir dir;
    const std::string file = dir.File("sub/dir/app.log");
    pmpClasses::NewPoolObject<TFileLogPool>("logging", file, "first");
    pmpClasses::NewPoolObject<TFileLogPool>("logging", file, "\xD8\xB3");
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(Patience));
    EXPECT_EQ(pmpUtils::FileBytes(file), rtl::Utf8ToUtf16LEBytes("first\r\n\xD8\xB3\r\n"));
}

TEST(pmpClassesPool, AServiceDrainsItsQueueWhenItEnds) {
    TCounters counters;
    {
        TpoolServices pool;
        pool.Add(std::make_unique<TCountingJob>("a", counters));
        pool.Add(std::make_unique<TCountingJob>("b", counters));
    }
    EXPECT_EQ(counters.Processed, 2);
    EXPECT_EQ(counters.Unprepared, 2);

    // Past its time limit the queue is dropped unprocessed.
    TCounters blocked;
    {
        TpoolServices pool;
        pool.DrainTimeoutMs = 0;
        pool.Add(std::make_unique<TCountingJob>("blocking", blocked, true));
        ASSERT_TRUE(WaitUntil([&] { return blocked.Running.load(); }));
        pool.Add(std::make_unique<TCountingJob>("dropped", blocked));
        blocked.Release = true;
    }
    EXPECT_EQ(blocked.Processed, 1);
    EXPECT_EQ(blocked.Unprepared, 2);

    TpoolServices unused;
    unused.SkipClass<TProcPool>(); // nothing ever ran: returns at once
}

TEST(pmpClassesPool, SkipClassFromTheWorkerDoesNotWaitForItself) {
    std::atomic<bool> returned{false};
    pmpClasses::NewPoolObject<TProcPool>([&] {
        pmpClasses::poolServices().SkipClass<TProcPool>();
        returned = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
}

TEST(pmpClassesPool, ThreadConveniences) {
    std::atomic<bool> ran{false};
    std::atomic<bool> elsewhere{false};
    const auto main = std::this_thread::get_id();
    pmpClasses::StartAnonymousThread([&] {
        elsewhere = std::this_thread::get_id() != main;
        ran = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(elsewhere);

    bool queued = false;
    pmpClasses::ForceQueue([&] { queued = true; });
    EXPECT_FALSE(queued); // never inline, also on the main thread
    ASSERT_TRUE(WaitUntil([&] { return queued; }));
    bool delayed = false;
    pmpClasses::ForceQueue([&] { delayed = true; }, 30);
    ASSERT_TRUE(WaitUntil([&] { return delayed; }));

    const auto start = std::chrono::steady_clock::now();
    const Integer slept = pmpClasses::RandomSleep();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(slept, 100);
    EXPECT_LE(slept, 999);
    EXPECT_GE(elapsed, slept);

    TCriticalSection section;
    EXPECT_THROW(TCriticalSectionHelper::Run(section, [] { throw EAbort("stop"); }), EAbort);
    std::atomic<bool> entered{false};
    std::thread other([&] { TCriticalSectionHelper::Run(section, [&] { entered = true; }); });
    other.join();
    EXPECT_TRUE(entered);
}

} // namespace
