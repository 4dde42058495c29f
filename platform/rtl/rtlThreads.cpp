#include "platform/rtl/rtlThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>
#include <unordered_set>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// --- the main thread

std::atomic<TThreadID> gMainThreadID{0};

// The thread that loads the library is the main thread until told otherwise.
const bool gMainThreadMarked = (rtl::SetMainThread(), true);

thread_local TThread* tCurrentThread = nullptr;

// --- the main thread's call queue

struct SyncRequest {
    bool done = false;
    std::exception_ptr error;
};

struct PendingCall {
    uint64_t serial = 0;
    std::function<void()> fn;
    const void* owner = nullptr;
    std::shared_ptr<SyncRequest> sync; // set when a thread waits for the call
};

struct MainQueue {
    std::mutex mutex;
    std::condition_variable posted;    // the main thread waits here for calls or signals
    std::condition_variable completed; // synchronising threads wait here
    std::deque<PendingCall> calls;
    uint64_t nextSerial = 1;
    uint64_t signals = 0; // bumped when a thread ends, to wake a main thread in WaitFor

    std::mutex wakeMutex;
    std::shared_ptr<const std::function<void()>> wake;
};

// The queue and the list below are never destroyed: threads still running
// while the process exits may use them after static destruction began.
MainQueue& CallQueue() {
    static MainQueue& queue = *new MainQueue;
    return queue;
}

void WakeMainThread() {
    MainQueue& queue = CallQueue();
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard lock(queue.wakeMutex);
        wake = queue.wake;
    }
    if (wake && *wake) (*wake)();
}

void Post(PendingCall call) {
    MainQueue& queue = CallQueue();
    {
        std::lock_guard lock(queue.mutex);
        call.serial = queue.nextSerial++;
        queue.calls.push_back(std::move(call));
    }
    queue.posted.notify_all();
    WakeMainThread();
}

uint64_t SignalCount() {
    MainQueue& queue = CallQueue();
    std::lock_guard lock(queue.mutex);
    return queue.signals;
}

void SignalMainThread() {
    MainQueue& queue = CallQueue();
    {
        std::lock_guard lock(queue.mutex);
        ++queue.signals;
    }
    queue.posted.notify_all();
}

void RequireMainThread() {
    if (!rtl::IsMainThread())
        throw EThread("CheckSynchronize called from thread " + std::to_string(TThread::CurrentThreadID()) +
                      ", which is NOT the main thread");
}

// Runs the calls pending now. When none is pending, waits up to timeoutMs for
// one, or (with seenSignals) until a thread ends after seenSignals was read.
// An exception raised by a queued call leaves here, unless deferred is given:
// then the first one is kept there and the drain goes on.
bool Drain(int timeoutMs, std::optional<uint64_t> seenSignals, std::exception_ptr* deferred = nullptr) {
    RequireMainThread();
    MainQueue& queue = CallQueue();
    uint64_t last = 0;
    {
        std::unique_lock lock(queue.mutex);
        if (queue.calls.empty() && timeoutMs > 0) {
            queue.posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
                return !queue.calls.empty() || (seenSignals && queue.signals != *seenSignals);
            });
        }
        if (queue.calls.empty()) return false;
        last = queue.nextSerial - 1;
    }
    // One call at a time from the shared queue, so that a call which withdraws
    // other calls (RemoveQueuedEvents) is obeyed by this drain too.
    bool ran = false;
    for (;;) {
        PendingCall call;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.calls.empty() || queue.calls.front().serial > last) break;
            call = std::move(queue.calls.front());
            queue.calls.pop_front();
        }
        ran = true;
        if (!call.sync) {
            if (!deferred) {
                call.fn(); // an exception leaves the drain; later calls stay queued
                continue;
            }
            try {
                call.fn();
            } catch (...) {
                if (!*deferred) *deferred = std::current_exception();
            }
            continue;
        }
        std::exception_ptr error;
        try {
            call.fn();
        } catch (...) {
            error = std::current_exception();
        }
        // Everything of the call goes before the waiting thread resumes, so that
        // thread alone holds the request (and its error) from then on.
        call.fn = nullptr;
        {
            std::lock_guard lock(queue.mutex);
            call.sync->error = std::move(error);
            call.sync->done = true;
            call.sync.reset();
        }
        queue.completed.notify_all();
    }
    return ran;
}

// --- free-on-terminate threads that have not yet freed themselves

struct SelfOwned {
    std::mutex mutex;
    std::unordered_set<TThread*> threads;
};

SelfOwned& SelfOwnedThreads() {
    static SelfOwned& selfOwned = *new SelfOwned;
    return selfOwned;
}

} // namespace

// The private state that the free functions of this unit work on.
struct TThreadAccess {
    static void Adopt(TThread& thread) {
        std::lock_guard lock(thread.FMutex);
        thread.FFreeOnTerminate = true;
    }
    static bool Started(TThread& thread) {
        std::lock_guard lock(thread.FMutex);
        return thread.FStarted;
    }
    static void Disown(TThread& thread) {
        std::lock_guard lock(thread.FMutex);
        thread.FFreeOnTerminate = false;
    }
};

// --- TThread

TThread::TThread(bool createSuspended) : FCreateSuspended(createSuspended) {}

TThread::~TThread() {
    if (FThread.joinable() && FThread.get_id() == std::this_thread::get_id()) {
        FThread.detach(); // a free-on-terminate thread freeing itself
    } else {
        bool started;
        {
            std::lock_guard lock(FMutex);
            started = FStarted;
        }
        if (started) {
            Terminate();
            ReportQueuedError(WaitUntilDone());
        }
        if (FThread.joinable()) FThread.join();
    }
    RemoveQueuedEvents(this);
}

void TThread::AfterConstruction() {
    TObject::AfterConstruction();
    if (!FCreateSuspended) Start();
}

void TThread::Start() {
    std::unique_lock lock(FMutex);
    if (FStarted) throw EThread("Cannot call Start on a running or suspended thread");
    StartLocked(lock);
}

void TThread::Resume() {
    std::unique_lock lock(FMutex);
    if (!FStarted) StartLocked(lock);
}

void TThread::StartLocked(std::unique_lock<std::mutex>& lock) {
    // The new thread blocks on FMutex until FThread is set. This then waits until
    // the thread has published its id, through a state of its own: a
    // free-on-terminate thread may end and free this object at any time after
    // the unlock, so nothing of the object is touched from there on.
    std::promise<void> running;
    std::future<void> ran = running.get_future();
    FThread = std::thread([this, running = std::move(running)]() mutable { Run(running); });
    FStarted = true;
    lock.unlock();
    ran.wait();
}

bool TThread::Suspended() const {
    std::lock_guard lock(FMutex);
    return !FStarted;
}

void TThread::Terminate() {
    FTerminated.store(true, std::memory_order_release);
    TerminatedSet();
}

bool TThread::FreeOnTerminate() const {
    std::lock_guard lock(FMutex);
    return FFreeOnTerminate;
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard lock(FMutex);
    return FFatalException;
}

std::string TThread::FatalExceptionMessage() const {
    return rtl::ExceptionMessage(FatalException());
}

int TThread::WaitFor() {
    {
        std::lock_guard lock(FMutex);
        if (FFreeOnTerminate) throw EThread("Cannot call WaitFor on a FreeOnTerminate thread");
        if (!FStarted) throw EThread("Cannot call WaitFor on a thread that was not started");
    }
    if (CurrentThread() == this) throw EThread("A thread cannot wait for itself");
    if (std::exception_ptr queuedError = WaitUntilDone()) std::rethrow_exception(queuedError);
    return ReturnValue();
}

std::exception_ptr TThread::WaitUntilDone() {
    if (!rtl::IsMainThread()) {
        std::unique_lock lock(FMutex);
        FStateChanged.wait(lock, [this] { return FDone; });
        return nullptr;
    }
    // The main thread keeps running queued calls: the thread may be waiting in
    // Synchronize (OnTerminate at least) for it. A queued call that raises does
    // not cut the wait short.
    std::exception_ptr queuedError;
    for (;;) {
        const uint64_t signals = SignalCount();
        {
            std::lock_guard lock(FMutex);
            if (FDone) return queuedError;
        }
        Drain(1000, signals, &queuedError);
    }
}

void TThread::ReportQueuedError(const std::exception_ptr& error) const {
    if (error)
        std::fprintf(stderr, "A call queued for the main thread raised while waiting for thread %s: %s\n",
                     ClassName().c_str(), rtl::ExceptionMessage(error).c_str());
}

void TThread::TerminateAndWait() {
    Terminate();
    {
        std::lock_guard lock(FMutex);
        if (!FStarted || FFreeOnTerminate) return;
    }
    if (CurrentThread() != this) ReportQueuedError(WaitUntilDone());
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Run(std::promise<void>& running) {
    {
        std::lock_guard lock(FMutex); // Start() has set FThread
        FThreadID.store(CurrentThreadID(), std::memory_order_release);
    }
    running.set_value();
    tCurrentThread = this;

    std::exception_ptr fatal;
    if (!Terminated()) {
        try {
            Execute();
        } catch (...) {
            fatal = std::current_exception();
        }
    }
    if (fatal) {
        std::lock_guard lock(FMutex);
        FFatalException = fatal;
    }
    FFinished.store(true, std::memory_order_release);

    bool reported = static_cast<bool>(OnTerminate);
    try {
        DoTerminate();
    } catch (...) {
        // OnTerminate itself failed: keep its error when Execute left none.
        std::lock_guard lock(FMutex);
        if (!FFatalException) FFatalException = std::current_exception();
        reported = false;
    }

    bool freeSelf;
    {
        SelfOwned& selfOwned = SelfOwnedThreads();
        std::lock_guard ownersLock(selfOwned.mutex);
        std::lock_guard lock(FMutex);
        freeSelf = FFreeOnTerminate;
        if (freeSelf) selfOwned.threads.erase(this);
        FDone = true;
        FStateChanged.notify_all();
    }
    tCurrentThread = nullptr;
    if (!freeSelf) {
        SignalMainThread(); // wake a main thread waiting for this one
        return;             // the owner frees the object (and may do so now)
    }
    // Nobody else can see what went wrong once the object is gone.
    if (!reported) {
        const std::string message = FatalExceptionMessage();
        if (!message.empty())
            std::fprintf(stderr, "Thread %s (%llu) ended with an exception: %s\n", ClassName().c_str(),
                         static_cast<unsigned long long>(ThreadID()), message.c_str());
    }
    std::unique_ptr<TThread> self(this);
}

void TThread::Synchronize(std::function<void()> fn) {
    if (rtl::IsMainThread()) {
        fn();
        return;
    }
    auto request = std::make_shared<SyncRequest>();
    Post(PendingCall{0, std::move(fn), nullptr, request});
    MainQueue& queue = CallQueue();
    {
        std::unique_lock lock(queue.mutex);
        queue.completed.wait(lock, [&] { return request->done; });
    }
    if (request->error) std::rethrow_exception(request->error);
}

void TThread::Queue(std::function<void()> fn) {
    Post(PendingCall{0, std::move(fn), nullptr, nullptr});
}

void TThread::Queue(const void* owner, std::function<void()> fn) {
    Post(PendingCall{0, std::move(fn), owner, nullptr});
}

void TThread::RemoveQueuedEvents(const void* owner) {
    if (!owner) return;
    MainQueue& queue = CallQueue();
    std::lock_guard lock(queue.mutex);
    std::erase_if(queue.calls, [owner](const PendingCall& call) { return !call.sync && call.owner == owner; });
}

void TThread::Sleep(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TThread::Yield() {
    std::this_thread::yield();
}

TThreadID TThread::CurrentThreadID() {
    thread_local const TThreadID id = static_cast<TThreadID>(::syscall(SYS_gettid));
    return id;
}

TThread* TThread::CurrentThread() {
    return tCurrentThread;
}

// --- the main thread and its queue

namespace rtl {

TThreadID MainThreadID() {
    return gMainThreadID.load(std::memory_order_acquire);
}

bool IsMainThread() {
    return TThread::CurrentThreadID() == MainThreadID();
}

void SetMainThread() {
    gMainThreadID.store(TThread::CurrentThreadID(), std::memory_order_release);
}

bool CheckSynchronize(int timeoutMs) {
    return Drain(timeoutMs, std::nullopt);
}

bool ProcessPending(int timeoutMs) {
    return CheckSynchronize(timeoutMs);
}

bool ProcessPendingUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        const uint64_t signals = SignalCount();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return done();
        // Short slices: done() may turn true through something this does not see.
        Drain(static_cast<int>(std::min<long long>(left, 10)), signals);
    }
}

void SetWakeMainThread(std::function<void()> fn) {
    MainQueue& queue = CallQueue();
    auto wake = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
    std::lock_guard lock(queue.wakeMutex);
    queue.wake = std::move(wake);
}

namespace detail {

void AdoptFreeOnTerminate(std::unique_ptr<TThread> thread) {
    TThread* raw = thread.get();
    TThreadAccess::Adopt(*raw);
    {
        SelfOwned& selfOwned = SelfOwnedThreads();
        std::lock_guard lock(selfOwned.mutex);
        selfOwned.threads.insert(raw);
    }
    thread.release();
    try {
        raw->AfterConstruction(); // Created(), and Start() unless suspended
    } catch (...) {
        if (TThreadAccess::Started(*raw)) throw; // running: it frees itself
        {
            SelfOwned& selfOwned = SelfOwnedThreads();
            std::lock_guard lock(selfOwned.mutex);
            selfOwned.threads.erase(raw);
        }
        std::unique_ptr<TThread> owner(raw);
        throw;
    }
}

std::unique_ptr<TThread> TakeOwnership(TThread* thread) {
    SelfOwned& selfOwned = SelfOwnedThreads();
    std::lock_guard lock(selfOwned.mutex);
    if (selfOwned.threads.erase(thread) == 0) return nullptr;
    TThreadAccess::Disown(*thread);
    return std::unique_ptr<TThread>(thread);
}

} // namespace detail

} // namespace rtl

// --- TEvent

void TEvent::SetEvent() {
    {
        std::lock_guard lock(FMutex);
        FSignaled = true;
    }
    FChanged.notify_all();
}

void TEvent::ResetEvent() {
    std::lock_guard lock(FMutex);
    FSignaled = false;
}

TWaitResult TEvent::WaitFor(Cardinal timeoutMs) {
    std::unique_lock lock(FMutex);
    const auto signaled = [this] { return FSignaled; };
    if (timeoutMs == INFINITE)
        FChanged.wait(lock, signaled);
    else if (!FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), signaled))
        return wrTimeout;
    if (!FManualReset) FSignaled = false;
    return wrSignaled;
}

// --- TMultiReadExclusiveWriteSynchronizer

namespace {

template <typename Readers> auto FindReader(Readers& readers, TThreadID self) {
    return std::find_if(readers.begin(), readers.end(), [self](const auto& entry) { return entry.first == self; });
}

} // namespace

int TMultiReadExclusiveWriteSynchronizer::OtherReaders(TThreadID self) const {
    int others = 0;
    for (const auto& [thread, nesting] : FReaders)
        if (thread != self && nesting > 0) ++others;
    return others;
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
    const TThreadID self = TThread::CurrentThreadID();
    std::unique_lock lock(FMutex);
    auto mine = FindReader(FReaders, self);
    if (mine != FReaders.end()) {
        ++mine->second; // nested read
        return;
    }
    if (FWriter != self) FChanged.wait(lock, [this] { return FWriter == 0 && FWaitingWriters == 0; });
    FReaders.emplace_back(self, 1);
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
    const TThreadID self = TThread::CurrentThreadID();
    {
        std::lock_guard lock(FMutex);
        auto mine = FindReader(FReaders, self);
        if (mine == FReaders.end()) throw EThread("EndRead without BeginRead");
        if (--mine->second == 0) FReaders.erase(mine);
    }
    FChanged.notify_all();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
    const TThreadID self = TThread::CurrentThreadID();
    std::unique_lock lock(FMutex);
    if (FWriter == self) {
        ++FWriteNesting;
        return true;
    }
    const uint64_t writesBefore = FWriteCount;
    const bool upgrading = FindReader(FReaders, self) != FReaders.end();
    ++FWaitingWriters;
    if (upgrading) {
        ++FUpgrading;
        FChanged.notify_all(); // a waiting writer may now go ahead of this reader
    }
    // Readers that wait here to write themselves do not read meanwhile, so they
    // do not hold a writer out (two upgrading readers would dead-lock otherwise).
    // A reader asking to write lets writers that do not read go first.
    FChanged.wait(lock, [&] {
        const int otherUpgrading = FUpgrading - (upgrading ? 1 : 0);
        const int plainWriters = FWaitingWriters - FUpgrading;
        return FWriter == 0 && OtherReaders(self) - otherUpgrading <= 0 && (!upgrading || plainWriters == 0);
    });
    --FWaitingWriters;
    if (upgrading) --FUpgrading;
    FWriter = self;
    FWriteNesting = 1;
    return FWriteCount++ == writesBefore;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
    const TThreadID self = TThread::CurrentThreadID();
    {
        std::lock_guard lock(FMutex);
        if (FWriter != self) throw EThread("EndWrite without BeginWrite");
        if (--FWriteNesting > 0) return;
        FWriter = 0;
    }
    FChanged.notify_all();
}
