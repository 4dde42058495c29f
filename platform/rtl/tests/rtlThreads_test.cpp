#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// A thread whose body is given as a function.
class TBodyThread : public TThread {
public:
    using Body = std::function<void(TBodyThread&)>;
    TBodyThread(bool createSuspended, Body body) : TThread(createSuspended), FBody(std::move(body)) {}
    ~TBodyThread() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TBodyThread"; }

    using TThread::SetReturnValue;
    std::atomic<int> TerminatedSetCalls{0};

protected:
    void Execute() override { FBody(*this); }
    void TerminatedSet() override { ++TerminatedSetCalls; }

private:
    Body FBody;
};

std::unique_ptr<TBodyThread> StartThread(TBodyThread::Body body) {
    auto thread = rtl::New<TBodyThread>(true, std::move(body));
    thread->Start();
    return thread;
}

// Counts its live objects, to see that a free-on-terminate thread is freed.
class TCountedThread : public TBodyThread {
public:
    static inline std::atomic<int> Live{0};
    explicit TCountedThread(Body body) : TBodyThread(true, std::move(body)) { ++Live; }
    ~TCountedThread() override { --Live; }
};

} // namespace

TEST(rtlThreads, TheTestMainIsTheMainThread) {
    EXPECT_TRUE(rtl::IsMainThread());
    EXPECT_EQ(rtl::MainThreadID(), TThread::CurrentThreadID());
    EXPECT_EQ(TThread::CurrentThread(), nullptr);
}

TEST(rtlThreads, SynchronizeFromTenThreadsRunsOnTheMainThreadInEachThreadsOrder) {
    constexpr int kThreads = 10, kCalls = 50;
    struct Call {
        int thread, sequence;
        bool onMain;
    };
    std::vector<Call> calls; // touched only on the main thread
    std::vector<std::unique_ptr<TBodyThread>> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(StartThread([t, &calls](TBodyThread&) {
            for (int i = 0; i < kCalls; ++i)
                TThread::Synchronize([&calls, t, i] { calls.push_back({t, i, rtl::IsMainThread()}); });
        }));
    for (auto& thread : threads)
        thread->WaitFor(); // drains the queue meanwhile

    ASSERT_EQ(calls.size(), size_t{kThreads * kCalls});
    std::vector<int> next(kThreads, 0);
    for (const Call& call : calls) {
        EXPECT_TRUE(call.onMain);
        EXPECT_EQ(call.sequence, next[call.thread]++) << "thread " << call.thread;
    }
}

TEST(rtlThreads, SynchronizeRaisesTheCallsExceptionInTheCallingThread) {
    std::string caught;
    auto thread = StartThread([&caught](TBodyThread&) {
        try {
            TThread::Synchronize([] { throw EConvertError("'x' is not a valid integer value"); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
    });
    thread->WaitFor();
    EXPECT_EQ(caught, "'x' is not a valid integer value");
    EXPECT_EQ(thread->FatalException(), nullptr);
}

TEST(rtlThreads, SynchronizeOnTheMainThreadRunsAtOnce) {
    bool ran = false;
    TThread::Synchronize([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(rtl::CheckSynchronize());
}

TEST(rtlThreads, QueuedCallsRunAtTheNextDrainInOrderUnlessWithdrawn) {
    std::vector<int> ran;
    int owner = 0;
    TSimpleEvent queued;
    auto thread = StartThread([&](TBodyThread&) {
        TThread::Queue([&ran] { ran.push_back(1); });
        TThread::Queue(&owner, [&ran] { ran.push_back(2); });
        TThread::Queue([&ran] { ran.push_back(3); });
        queued.SetEvent(); // Queue did not wait for the main thread
    });
    ASSERT_EQ(queued.WaitFor(5000), wrSignaled);
    EXPECT_TRUE(ran.empty());
    TThread::RemoveQueuedEvents(&owner);
    EXPECT_TRUE(rtl::ProcessPending());
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_FALSE(rtl::ProcessPending());
    thread->WaitFor();
}

TEST(rtlThreads, AQueuedCallThatRaisesLeavesTheDrainAndKeepsTheRestQueued) {
    std::vector<int> ran;
    TThread::Queue([] { throw EAbort("stop"); });
    TThread::Queue([&ran] { ran.push_back(2); });
    EXPECT_THROW(rtl::CheckSynchronize(), EAbort);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(rtl::CheckSynchronize());
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(rtlThreads, AQueuedCallThatRaisesWhileWaitingIsRaisedOnceTheThreadEnded) {
    std::atomic<bool> served{false};
    auto thread = StartThread([&served](TBodyThread&) {
        TThread::Queue([] { throw EAbort("queued"); });
        TThread::Synchronize([] {}); // still served after the queued call raised
        served = true;
    });
    EXPECT_THROW(thread->WaitFor(), EAbort);
    EXPECT_TRUE(served);
    EXPECT_TRUE(thread->Finished());
}

TEST(rtlThreads, CheckSynchronizeWaitsForACallAndRefusesOtherThreads) {
    auto thread = StartThread([](TBodyThread&) {
        TThread::Sleep(20);
        TThread::Queue([] {});
    });
    EXPECT_TRUE(rtl::CheckSynchronize(5000));

    std::string error;
    auto other = StartThread([&error](TBodyThread&) {
        try {
            rtl::CheckSynchronize();
        } catch (const EThread& e) {
            error = e.Message();
        }
    });
    other->WaitFor();
    EXPECT_NE(error.find("which is NOT the main thread"), std::string::npos) << error;
}

TEST(rtlThreads, TheWakeHookRunsWhenACallIsPosted) {
    std::atomic<int> wakes{0};
    rtl::SetWakeMainThread([&wakes] { ++wakes; });
    bool ran = false;
    auto thread = StartThread([&ran](TBodyThread&) { TThread::Queue([&ran] { ran = true; }); });
    EXPECT_TRUE(rtl::ProcessPendingUntil([&ran] { return ran; }, 5000));
    thread->WaitFor();
    rtl::SetWakeMainThread(nullptr);
    EXPECT_EQ(wakes.load(), 1);
}

TEST(rtlThreads, TerminateSetsTheFlagThatExecuteWatchesAndWaitForReturnsTheExitCode) {
    std::atomic<bool> running{false};
    auto thread = StartThread([&running](TBodyThread& self) {
        running = true;
        while (!self.Terminated())
            TThread::Sleep(1);
        self.SetReturnValue(7);
    });
    EXPECT_FALSE(thread->Suspended());
    EXPECT_NE(thread->ThreadID(), 0u);
    EXPECT_NE(thread->ThreadID(), rtl::MainThreadID());
    while (!running)
        TThread::Yield();
    EXPECT_FALSE(thread->Finished());
    thread->Terminate();
    EXPECT_EQ(thread->WaitFor(), 7);
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(thread->TerminatedSetCalls.load(), 1);
}

TEST(rtlThreads, AnExceptionLeavingExecuteIsKeptAndReportedOnTheMainThread) {
    auto thread = rtl::New<TBodyThread>(true, [](TBodyThread&) { throw EConvertError("bad value"); });
    std::string reported;
    bool reportedOnMain = false;
    thread->OnTerminate = [&](TThread* sender) {
        reported = sender->FatalExceptionMessage();
        reportedOnMain = rtl::IsMainThread();
    };
    thread->Start();
    thread->WaitFor();
    EXPECT_EQ(reported, "bad value");
    EXPECT_TRUE(reportedOnMain);
    ASSERT_NE(thread->FatalException(), nullptr);
    EXPECT_THROW(std::rethrow_exception(thread->FatalException()), EConvertError);
}

TEST(rtlThreads, AFreeOnTerminateThreadThatRaisesReportsAndFreesItself) {
    struct Report {
        std::string message, className;
        bool onMain = false;
    } report;
    TCountedThread* thread = rtl::NewFreeOnTerminate<TCountedThread>([](TBodyThread&) { throw EOSError("disk gone"); });
    EXPECT_TRUE(thread->FreeOnTerminate());
    EXPECT_EQ(TCountedThread::Live.load(), 1);
    thread->OnTerminate = [&report](TThread* sender) {
        report = {sender->FatalExceptionMessage(), sender->ClassName(), rtl::IsMainThread()};
    };
    EXPECT_THROW(thread->WaitFor(), EThread);
    thread->Start();
    thread = nullptr; // may be gone from here on

    EXPECT_TRUE(rtl::ProcessPendingUntil([] { return TCountedThread::Live == 0; }, 5000));
    EXPECT_EQ(report.message, "disk gone");
    EXPECT_EQ(report.className, "TBodyThread");
    EXPECT_TRUE(report.onMain);
}

TEST(rtlThreads, AFreeOnTerminateThreadWithoutOnTerminateFreesItself) {
    rtl::NewFreeOnTerminate<TCountedThread>([](TBodyThread&) {})->Start();
    EXPECT_TRUE(rtl::ProcessPendingUntil([] { return TCountedThread::Live == 0; }, 5000));
}

TEST(rtlThreads, TakeOwnershipHandsAFreeOnTerminateThreadBackToTheCaller) {
    std::atomic<bool> running{false};
    TCountedThread* thread = rtl::NewFreeOnTerminate<TCountedThread>([&running](TBodyThread& self) {
        running = true;
        while (!self.Terminated())
            TThread::Sleep(1);
        self.SetReturnValue(3);
    });
    thread->Start();
    while (!running)
        TThread::Yield(); // terminated before it runs, Execute would be skipped
    std::unique_ptr<TCountedThread> owned = rtl::TakeOwnership(thread);
    ASSERT_EQ(owned.get(), thread);
    EXPECT_FALSE(owned->FreeOnTerminate());
    owned->Terminate();
    EXPECT_EQ(owned->WaitFor(), 3);
    EXPECT_EQ(TCountedThread::Live.load(), 1); // it did not free itself
    EXPECT_EQ(rtl::TakeOwnership(thread), nullptr);
    owned.reset();
    EXPECT_EQ(TCountedThread::Live.load(), 0);

    // Once it has freed itself, the pointer is not touched and nothing is handed out.
    TCountedThread* gone = rtl::NewFreeOnTerminate<TCountedThread>([](TBodyThread&) {});
    gone->Start();
    ASSERT_TRUE(rtl::ProcessPendingUntil([] { return TCountedThread::Live == 0; }, 5000));
    EXPECT_EQ(rtl::TakeOwnership(gone), nullptr);
}

namespace {

// Execute reads what Created() set up: starting before Created() would race.
class TCreatedThread : public TThread {
public:
    TCreatedThread() : TThread(false) {}
    ~TCreatedThread() override { TerminateAndWait(); }
    void Created() override { FReady = 42; }
    int Seen = 0;

protected:
    void Execute() override { Seen = FReady; }

private:
    int FReady = 0;
};

} // namespace

TEST(rtlThreads, ANotSuspendedThreadStartsAfterConstructionAndCreated) {
    auto thread = rtl::New<TCreatedThread>();
    EXPECT_FALSE(thread->Suspended());
    thread->WaitFor();
    EXPECT_EQ(thread->Seen, 42);
    EXPECT_THROW(thread->Start(), EThread);
}

TEST(rtlThreads, MisuseRaisesEThread) {
    auto idle = rtl::New<TBodyThread>(true, [](TBodyThread&) {});
    EXPECT_TRUE(idle->Suspended());
    EXPECT_THROW(idle->WaitFor(), EThread); // never started

    std::string selfWait;
    auto thread = StartThread([&selfWait](TBodyThread& self) {
        try {
            self.WaitFor();
        } catch (const EThread& e) {
            selfWait = e.Message();
        }
    });
    thread->WaitFor();
    EXPECT_EQ(selfWait, "A thread cannot wait for itself");
}

TEST(rtlThreads, DestroyingARunningThreadTerminatesAndWaitsForIt) {
    std::atomic<bool> running{false}, ended{false};
    auto thread = StartThread([&](TBodyThread& self) {
        running = true;
        while (!self.Terminated())
            TThread::Sleep(1);
        TThread::Synchronize([] {}); // the destroying main thread must serve this
        ended = true;
    });
    while (!running)
        TThread::Yield();
    thread.reset();
    EXPECT_TRUE(ended);
}

TEST(rtlThreads, ThreadIdentity) {
    std::atomic<TThread*> current{nullptr};
    std::atomic<TThreadID> id{0};
    auto thread = StartThread([&](TBodyThread&) {
        current = TThread::CurrentThread();
        id = TThread::CurrentThreadID();
    });
    thread->WaitFor();
    EXPECT_EQ(current.load(), thread.get());
    EXPECT_EQ(id.load(), thread->ThreadID());
}

TEST(rtlThreads, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    TCriticalSection section;
    TLock outer(section);
    {
        TLock inner(section); // same thread enters again
        auto thread = StartThread([&section](TBodyThread& self) {
            const bool got = section.TryEnter();
            if (got) section.Leave();
            self.SetReturnValue(got ? 1 : 0);
        });
        EXPECT_EQ(thread->WaitFor(), 0);
    }
}

TEST(rtlThreads, EventsResetManuallyOrAutomatically) {
    struct Case {
        const char* name;
        bool manualReset, initialState;
        TWaitResult first, second;
    };
    const Case cases[] = {
        {"manual, set", true, true, wrSignaled, wrSignaled},
        {"auto, set", false, true, wrSignaled, wrTimeout},
        {"manual, not set", true, false, wrTimeout, wrTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEvent event(c.manualReset, c.initialState);
        EXPECT_EQ(event.WaitFor(0), c.first);
        EXPECT_EQ(event.WaitFor(10), c.second);
    }

    TSimpleEvent event;
    auto thread = StartThread([&event](TBodyThread&) {
        TThread::Sleep(10);
        event.SetEvent();
    });
    EXPECT_EQ(event.WaitFor(INFINITE), wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
}

TEST(rtlThreads, SynchronizerLetsManyReadOrOneWrite) {
    TMultiReadExclusiveWriteSynchronizer sync;
    int value = 0;
    std::atomic<int> readersInside{0}, maxReadersInside{0};
    std::atomic<bool> writerOverlapped{false};
    std::vector<std::unique_ptr<TBodyThread>> threads;
    for (int t = 0; t < 8; ++t)
        threads.push_back(StartThread([&, t](TBodyThread&) {
            for (int i = 0; i < 200; ++i) {
                if ((i + t) % 4 == 0) {
                    sync.BeginWrite();
                    if (readersInside > 0) writerOverlapped = true;
                    ++value;
                    sync.EndWrite();
                } else {
                    sync.BeginRead();
                    const int inside = ++readersInside;
                    int seen = maxReadersInside;
                    while (inside > seen && !maxReadersInside.compare_exchange_weak(seen, inside)) {
                    }
                    sync.BeginRead(); // nested read
                    (void)value;
                    sync.EndRead();
                    --readersInside;
                    sync.EndRead();
                }
            }
        }));
    for (auto& thread : threads)
        thread->WaitFor();
    EXPECT_FALSE(writerOverlapped);
    EXPECT_EQ(value, 8 * 50);
}

TEST(rtlThreads, SynchronizerWriteWaitsForReadersAndReportsAnotherWriter) {
    TMultiReadExclusiveWriteSynchronizer sync;
    sync.BeginRead();
    std::atomic<bool> writing{false}, asking{false};
    auto writer = StartThread([&](TBodyThread&) {
        asking = true;
        sync.BeginWrite();
        writing = true;
        sync.EndWrite();
    });
    while (!asking)
        TThread::Yield();
    TThread::Sleep(20);
    EXPECT_FALSE(writing); // held out by this reader
    // Promote this read to a write: the writer that was waiting gets in first,
    // so the promotion reports that the data may have changed.
    EXPECT_FALSE(sync.BeginWrite());
    EXPECT_TRUE(writing);
    EXPECT_TRUE(sync.BeginWrite()); // nested
    sync.BeginRead();               // reading while writing
    sync.EndRead();
    sync.EndWrite();
    sync.EndWrite();
    sync.EndRead();
    writer->WaitFor();
    EXPECT_THROW(sync.EndRead(), EThread);
}

TEST(rtlThreads, ThreadListIgnoresDuplicatesAndLocks) {
    TThreadList<int> list;
    list.Add(1);
    list.Add(2);
    list.Add(1);
    EXPECT_EQ(list.Count(), 2u);
    list.Remove(1);
    std::vector<int>& items = list.LockList();
    EXPECT_EQ(items, std::vector<int>{2});
    list.UnlockList();
}
