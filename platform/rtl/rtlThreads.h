#pragma once

// Threads, the main thread's call queue and the synchronisation objects.
//
// TThread runs its virtual Execute() on an OS thread of its own. C++ must finish
// constructing the whole object before that thread may call Execute(), so:
//   - TThread(true) (suspended): the thread runs once Start() is called;
//   - TThread(false): the thread starts from AfterConstruction(), i.e. when the
//     object is made with rtl::New<T>(false) (after Created()). An object made
//     any other way with createSuspended = false starts only on Start().
//
// Ownership. A thread object is owned by whoever holds its unique_ptr, and its
// destructor terminates and waits for a running thread. The destructor of a
// class whose Execute() uses that class's own members runs before ~TThread, so
// such a class stops the thread in its own destructor: `Terminate(); WaitFor();`
// (or TerminateAndWait()).
// A free-on-terminate thread owns itself: make it with rtl::NewFreeOnTerminate<T>,
// which hands out a non-owning pointer. The object deletes itself on its own
// thread after Execute() ended and OnTerminate ran on the main thread. The pointer
// may be used until Start() returns; after that only where the thread cannot have
// ended yet: when it has an OnTerminate, on the main thread before that has run
// (the thread waits for the call before it frees itself), which is where a
// manager drops it from its lists. rtl::TakeOwnership() hands the object back to a caller that then
// stops and frees it itself.
//
// The main thread. Threads hand calls to the main thread with Synchronize (waits
// for the call) and Queue (does not wait). The main thread runs them when it
// drains its queue: rtl::CheckSynchronize / rtl::ProcessPending, called from the
// UI toolkit's event loop (woken through SetWakeMainThread), a service's loop or
// a test. The main thread is the thread that loaded this library unless
// rtl::SetMainThread() names another. WaitFor() and the destructor, when run on
// the main thread, drain the queue while they wait, so a thread that synchronises
// while it is being stopped does not dead-lock.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using TThreadID = uint64_t;

// Waiting without limit.
inline constexpr Cardinal INFINITE = 0xFFFFFFFFu;

enum TWaitResult : int { wrSignaled, wrTimeout, wrAbandoned, wrError };

class TThread : public TObject {
public:
    using TNotifyEvent = std::function<void(TThread* sender)>;

    explicit TThread(bool createSuspended);
    ~TThread() override;

    std::string ClassName() const override { return "TThread"; }
    // Starts the thread when it was created not suspended.
    void AfterConstruction() override;

    // Starts a thread that was created suspended and has not run yet. Raises
    // EThread "Cannot call Start on a running or suspended thread" when the
    // thread has already been started.
    void Start();
    // Start() for a thread that has not run; nothing for one that has.
    void Resume();
    // True until the thread has been started.
    bool Suspended() const;

    // Sets the Terminated flag, then calls TerminatedSet(). Execute() is
    // expected to watch Terminated() and return; a thread terminated before its
    // Execute() began skips it.
    void Terminate();
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }

    // Waits until the thread has ended (Execute() returned and OnTerminate ran)
    // and returns ReturnValue(). On the main thread it runs queued calls while it
    // waits; when one of them raised, that exception is raised once the thread
    // has ended. Raises EThread for a free-on-terminate thread, a thread that was
    // never started, or a thread waiting for itself.
    int WaitFor();
    // Terminate(), then wait for the end of a started thread. Safe in a
    // destructor: it does not wait for a free-on-terminate thread or from the
    // thread itself, and raises nothing (an exception of a queued call run
    // meanwhile is written to stderr).
    void TerminateAndWait();

    // Execute() has returned (OnTerminate may still be pending).
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    bool FreeOnTerminate() const;
    int ReturnValue() const { return FReturnValue.load(std::memory_order_acquire); }
    // The exception that left Execute(), or null. Read it after WaitFor() or
    // from OnTerminate.
    std::exception_ptr FatalException() const;
    // The message of FatalException() (what() of a std::exception), empty when
    // there was none.
    std::string FatalExceptionMessage() const;
    // The OS thread id (gettid); 0 until the thread has been started.
    TThreadID ThreadID() const { return FThreadID.load(std::memory_order_acquire); }

    // Runs on the main thread after Execute() ended (also after an exception),
    // before a free-on-terminate thread frees itself. Set it before Start().
    TNotifyEvent OnTerminate;

    // Runs fn on the main thread and waits until it ran; on the main thread it
    // runs at once. An exception raised by fn is raised again in the caller.
    static void Synchronize(std::function<void()> fn);
    // Hands fn to the main thread without waiting. With an owner, the call can be
    // withdrawn by RemoveQueuedEvents(owner) until it runs; a thread object
    // withdraws the calls it owns when it is destroyed. On the main thread the
    // call is queued too (it runs at the next drain).
    static void Queue(std::function<void()> fn);
    static void Queue(const void* owner, std::function<void()> fn);
    // Withdraws the queued (not yet run) calls of owner.
    static void RemoveQueuedEvents(const void* owner);

    static void Sleep(int milliseconds);
    static void Yield();
    static TThreadID CurrentThreadID();
    // The TThread running the calling code, or nullptr on another thread.
    static TThread* CurrentThread();

protected:
    // The thread body.
    virtual void Execute() = 0;
    // Called by Terminate() after the flag is set (wake a blocked Execute here).
    virtual void TerminatedSet() {}
    // Runs on the thread after Execute(): calls OnTerminate on the main thread
    // through Synchronize when it is assigned.
    virtual void DoTerminate();
    void SetReturnValue(int value) { FReturnValue.store(value, std::memory_order_release); }

private:
    friend struct TThreadAccess;
    void StartLocked(std::unique_lock<std::mutex>& lock);
    void Run(std::promise<void>& running);
    [[nodiscard]] std::exception_ptr WaitUntilDone();
    void ReportQueuedError(const std::exception_ptr& error) const;

    const bool FCreateSuspended;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::condition_variable FStateChanged;
    bool FStarted = false; // Start() was called
    bool FDone = false;    // Run() has finished its work (after DoTerminate)
    bool FFreeOnTerminate = false;
    std::exception_ptr FFatalException;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<int> FReturnValue{0};
    std::atomic<TThreadID> FThreadID{0};
};

namespace rtl {

// The main thread: the thread that loaded this library, or the one that last
// called SetMainThread().
TThreadID MainThreadID();
bool IsMainThread();
void SetMainThread();

// Runs the calls queued for the main thread (Synchronize and Queue) that are
// pending when it starts, in the order they were queued. When none is pending it
// first waits up to timeoutMs for one. Returns whether any call ran. Only the main
// thread may drain: another thread raises EThread. An exception raised by a
// queued call leaves here (the calls after it stay queued for the next drain);
// an exception raised by a synchronised call goes back to the waiting thread.
bool CheckSynchronize(int timeoutMs = 0);
// The same, under the name services and tests use.
bool ProcessPending(int timeoutMs = 0);
// Drains the queue until done() answers true or timeoutMs has passed; returns
// done(). For tests and service loops that wait for work posted by threads.
bool ProcessPendingUntil(const std::function<bool()>& done, int timeoutMs);

// fn is called (on the posting thread) whenever a call is queued for the main
// thread, so that an event loop can wake and drain. Empty to remove.
void SetWakeMainThread(std::function<void()> fn);

// Creates a thread that frees itself when it ends (see the header comment) and
// returns a non-owning pointer. With createSuspended = false among args it starts
// at once; otherwise call Start().
template <typename T, typename... Args> T* NewFreeOnTerminate(Args&&... args);

// Takes back a free-on-terminate thread made by NewFreeOnTerminate: after this the
// caller owns it (stop it with TerminateAndWait, then free it). nullptr when the
// thread has already ended or is freeing itself; the object is then not touched.
template <typename T> std::unique_ptr<T> TakeOwnership(T* thread);

namespace detail {
// Hands a new thread object to itself (free-on-terminate).
void AdoptFreeOnTerminate(std::unique_ptr<TThread> thread);
std::unique_ptr<TThread> TakeOwnership(TThread* thread);
} // namespace detail

template <typename T> std::unique_ptr<T> TakeOwnership(T* thread) {
    static_assert(std::is_base_of_v<TThread, T>, "TakeOwnership takes threads");
    return std::unique_ptr<T>(static_cast<T*>(detail::TakeOwnership(thread).release()));
}

template <typename T, typename... Args> T* NewFreeOnTerminate(Args&&... args) {
    static_assert(std::is_base_of_v<TThread, T>, "NewFreeOnTerminate makes threads");
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* pointer = object.get();
    detail::AdoptFreeOnTerminate(std::move(object)); // may start it
    return pointer;
}

} // namespace rtl

// A recursive lock (a thread may enter it again).
class TCriticalSection : public TObject {
public:
    std::string ClassName() const override { return "TCriticalSection"; }
    void Enter() { FMutex.lock(); }
    void Leave() { FMutex.unlock(); }
    [[nodiscard]] bool TryEnter() { return FMutex.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    // Lockable, for std::lock_guard and std::unique_lock.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex FMutex;
};

// Holds a critical section for its scope.
class TLock {
public:
    explicit TLock(TCriticalSection& section) : FSection(section) { FSection.Enter(); }
    ~TLock() { FSection.Leave(); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    TCriticalSection& FSection;
};

// An event with manual or automatic reset. WaitFor(ms) returns wrSignaled when
// the event is (or becomes) set within ms milliseconds, else wrTimeout; an
// automatic-reset event is reset by the wait that it releases (one waiter).
class TEvent : public TObject {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false)
        : FManualReset(manualReset), FSignaled(initialState) {}
    std::string ClassName() const override { return "TEvent"; }

    void SetEvent();
    void ResetEvent();
    TWaitResult WaitFor(Cardinal timeoutMs = INFINITE);

private:
    const bool FManualReset;
    bool FSignaled;
    std::mutex FMutex;
    std::condition_variable FChanged;
};

// A manual-reset event that starts not signalled.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() : TEvent(true, false) {}
    std::string ClassName() const override { return "TSimpleEvent"; }
};

// Many readers or one writer. Re-entrant: a thread may nest BeginRead and
// BeginWrite, read while it writes, and ask to write while it reads. BeginWrite
// returns false when another writer got in while this one waited (what the
// caller read before may have changed).
class TMultiReadExclusiveWriteSynchronizer : public TObject {
public:
    std::string ClassName() const override { return "TMultiReadExclusiveWriteSynchronizer"; }
    void BeginRead();
    void EndRead();
    bool BeginWrite();
    void EndWrite();

private:
    int OtherReaders(TThreadID self) const; // under FMutex
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::pair<TThreadID, int>> FReaders; // thread, nesting
    TThreadID FWriter = 0;
    int FWriteNesting = 0;
    int FWaitingWriters = 0;
    int FUpgrading = 0; // readers waiting in BeginWrite
    uint64_t FWriteCount = 0;
};

// A list guarded by its own lock. LockList() locks and gives the items;
// UnlockList() releases. Add ignores an item already in the list.
template <typename T> class TThreadList {
public:
    void Add(const T& item) {
        std::lock_guard lock(FMutex);
        for (const T& existing : FItems)
            if (existing == item) return;
        FItems.push_back(item);
    }
    void Remove(const T& item) {
        std::lock_guard lock(FMutex);
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            if (*it == item) {
                FItems.erase(it);
                return;
            }
    }
    void Clear() {
        std::lock_guard lock(FMutex);
        FItems.clear();
    }
    size_t Count() const {
        std::lock_guard lock(FMutex);
        return FItems.size();
    }
    std::vector<T>& LockList() {
        FMutex.lock();
        return FItems;
    }
    void UnlockList() { FMutex.unlock(); }

private:
    mutable std::recursive_mutex FMutex;
    std::vector<T> FItems;
};
