/*
 * Runs jobs through a TkvPool and checks the order of their prepare, process and unprepare steps;
 * one test checks the WebSocket accept value instead. Jobs are prepared while the test makes them
 * and processed later by the pool's worker, and each step writes a line to a journal both threads
 * share. A test waits for a known number of lines, then compares the list. The journal is declared
 * before the pool, so that it is still there while the pool's destructor ends the worker and frees
 * the queued jobs.
 */
#include "base/net/kvModules.h"

#include "base/net/tests/kvTlsTesting.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the work objects of a test did, in order.
class TJournal {
public:
    void Write(const std::string& S) {
        std::lock_guard lock(FLock);
        FLines.push_back(S);
    }
    // Hands out a copy made under the lock, so a test can compare it while the worker goes on
    // writing.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(FLock);
        return FLines;
    }
    // Waits until Count lines are written.
    bool WaitFor(size_t Count) {
        // Gives up after 500 waits of 10 ms, about five seconds, so a stuck pool fails the test
        // instead of hanging it.
        for (int i = 0; i < 500; ++i) {
            if (Lines().size() >= Count) return true;
            TThread::Sleep(10);
        }
        return false;
    }

private:
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

class TJob : public TkvPoolObject {
public:
    TJob(TkvPool* APool, const std::string& AName, TJournal& AJournal)
        : TkvPoolObject(APool, AName), FJournal(AJournal) {}

protected:
    void DoPrepare() override { FJournal.Write("prepare " + Name()); }
    void DoProcess() override { FJournal.Write("process " + Name()); }
    void DoUnprepare() override { FJournal.Write("unprepare " + Name()); }
    TJournal& FJournal;
};

// Does the same as TJob and exists for its class alone: the pool tells jobs apart by exact class,
// so this one is not found as a TJob although it derives from it.
class TOtherJob : public TJob {
public:
    using TJob::TJob;
};

class TFailingJob : public TJob {
public:
    using TJob::TJob;

protected:
    // Raises before anything is written, so a failing job leaves no "process" line, only "prepare"
    // and "unprepare".
    void DoProcess() override { throw Exception("job " + Name() + " broke"); }
};

// Runs until it is released or told to terminate.
class TBlockingJob : public TJob {
public:
    TBlockingJob(TkvPool* APool, const std::string& AName, TJournal& AJournal, TEvent& ARelease)
        : TJob(APool, AName, AJournal), FRelease(ARelease) {}

protected:
    void DoProcess() override {
        FJournal.Write("process " + Name());
        // Waits in steps of 10 ms so that Terminated() is looked at again even when the event is
        // never set; one endless wait would keep the pool from ending.
        while (!Terminated() && FRelease.WaitFor(10) != wrSignaled) {
        }
        FJournal.Write(Terminated() ? "terminated " + Name() : "released " + Name());
    }
    TEvent& FRelease;
};

template <typename T> std::unique_ptr<TkvPoolObject> Job(TkvPool& Pool, const std::string& Name, TJournal& Journal) {
    return rtl::New<T>(&Pool, Name, Journal);
}

// Queues the jobs, all made before the first is added.
void AddAll(TkvPool& Pool, std::vector<std::unique_ptr<TkvPoolObject>> Jobs) {
    // Adding starts the worker. Were each job made just before it is added, "prepare b" could come
    // after "process a" and the journal's order would vary from run to run.
    for (auto& job : Jobs)
        Pool.Add(std::move(job));
}

} // namespace

TEST(kvModulesPool, TheAcceptValueOfAWebSocketKeyIsTheRFCs) {
    EXPECT_EQ(kvModules::HashWebSocketKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // An empty key still gets a value: 28 characters of Base64.
    EXPECT_EQ(kvModules::HashWebSocketKey("").size(), 28u);
}

TEST(kvModulesPool, WorkIsProcessedInTheOrderItWasAdded) {
    TJournal journal;
    {
        TkvPool pool;
        EXPECT_FALSE(pool.Started());
        std::vector<std::unique_ptr<TkvPoolObject>> jobs;
        for (const char* name : {"a", "b", "c"})
            jobs.push_back(Job<TJob>(pool, name, journal));
        AddAll(pool, std::move(jobs));
        EXPECT_TRUE(pool.Started());
        // Three jobs with three steps each. The wait has to come before the block ends, because
        // the pool's destructor frees jobs still queued without processing them.
        ASSERT_TRUE(journal.WaitFor(9));
    }
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"prepare a", "prepare b", "prepare c", "process a", "unprepare a", "process b",
                                        "unprepare b", "process c", "unprepare c"}));
}

TEST(kvModulesPool, AFailedJobIsLoggedAndTheNextOneRuns) {
    kvtest::LogCapture log;
    TJournal journal;
    TkvPool pool;
    std::vector<std::unique_ptr<TkvPoolObject>> jobs;
    jobs.push_back(Job<TFailingJob>(pool, "first", journal));
    jobs.push_back(Job<TJob>(pool, "second", journal));
    AddAll(pool, std::move(jobs));
    ASSERT_TRUE(journal.WaitFor(5));
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"prepare first", "prepare second", "unprepare first",
                                                         "process second", "unprepare second"}));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Work first failed: job first broke"), std::string::npos) << lines[0];
}

TEST(kvModulesPool, SkippedClassesAreFreedUnprocessedAndTheCurrentOneTerminates) {
    TJournal journal;
    TEvent release(true, false);
    TkvPool pool;
    std::vector<std::unique_ptr<TkvPoolObject>> jobs;
    jobs.push_back(rtl::New<TBlockingJob>(&pool, "blocking", journal, release));
    jobs.push_back(Job<TOtherJob>(pool, "other 1", journal));
    jobs.push_back(Job<TJob>(pool, "plain", journal));
    jobs.push_back(Job<TOtherJob>(pool, "other 2", journal));
    AddAll(pool, std::move(jobs));
    ASSERT_TRUE(journal.WaitFor(5)); // the four prepared, the first processing

    // Queued items count by exact class and name; the current one does not.
    EXPECT_TRUE(pool.IsExists(TPoolObjectClass::Of<TOtherJob>(), "other 1"));
    EXPECT_FALSE(pool.IsExists(TPoolObjectClass::Of<TJob>(), "other 1"));
    EXPECT_FALSE(pool.IsExists(TPoolObjectClass::Of<TOtherJob>(), "Other 1"));
    EXPECT_FALSE(pool.IsExists(TPoolObjectClass::Of<TBlockingJob>(), "blocking"));

    // Skipping another class waits until the worker is between items.
    std::thread skipping([&pool] { pool.SkipClass(TPoolObjectClass::Of<TOtherJob>()); });
    // Gives the other thread time to reach SkipClass while the blocking job still runs; released
    // sooner, the worker might process "other 1" before it is skipped.
    TThread::Sleep(50);
    release.SetEvent();
    skipping.join();
    // Eleven lines: four prepared, three more for the blocking job, two for "plain" and one
    // "unprepare" for each skipped job. "other 2" is freed after "plain" has run, when its turn in
    // the queue comes.
    ASSERT_TRUE(journal.WaitFor(11));
    const std::vector<std::string> expected{"prepare blocking",   "prepare other 1",   "prepare plain",
                                            "prepare other 2",    "process blocking",  "released blocking",
                                            "unprepare blocking", "unprepare other 1", "process plain",
                                            "unprepare plain",    "unprepare other 2"};
    EXPECT_EQ(journal.Lines(), expected);

    // Skipping the class of the item being processed terminates it.
    TEvent never(true, false);
    pool.Add(rtl::New<TBlockingJob>(&pool, "long", journal, never));
    ASSERT_TRUE(journal.WaitFor(13));
    // Returns only after the running job was terminated and unprepared, so the journal is read
    // next without waiting. The event "never" relies on this too: it is declared after the pool
    // and goes before it.
    pool.SkipClass(TPoolObjectClass::Of<TBlockingJob>());
    const std::vector<std::string> lines = journal.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.end()),
              (std::vector<std::string>{"prepare long", "process long", "terminated long", "unprepare long"}));
}

TEST(kvModulesPool, ThePoolEndsItsWorkerAndFreesWhatIsQueued) {
    TJournal journal;
    TEvent never(true, false);
    {
        TkvPool pool;
        std::vector<std::unique_ptr<TkvPoolObject>> jobs;
        jobs.push_back(rtl::New<TBlockingJob>(&pool, "running", journal, never));
        jobs.push_back(Job<TJob>(pool, "queued", journal));
        AddAll(pool, std::move(jobs));
        // Two "prepare" lines and "process running": the worker is now inside the first job, so
        // the block's end has both a running and a queued job to deal with. The queued one is
        // unprepared but never processed.
        ASSERT_TRUE(journal.WaitFor(3));
    }
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"prepare running", "prepare queued", "process running", "terminated running",
                                        "unprepare running", "unprepare queued"}));
}
