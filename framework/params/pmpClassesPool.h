#pragma once

// Pooled jobs: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesSettings.h"

// --- pooled jobs ---------------------------------------------------------------------------------

class TpoolServices;

namespace pmpClasses {
template <typename T, typename... Args> T* NewPoolObject(Args&&... args);
// In the unit's namespace: the networking library has a TPoolList of its own,
// and two classes of one name in two libraries would share one vtable in a
// program that loads both.
class TPoolList;
} // namespace pmpClasses

// A job of the process-wide pool: made by pmpClasses::NewPoolObject, which
// queues it; the pool's worker runs DoProcess and frees it. A job is never
// processed twice; code that made it must not touch it afterwards except
// under the pool's lock.
//
// The steps a descendant overrides run at these points: DoPrepare after the
// whole object is built (before the settings of the keys and values
// constructor are loaded), DoProcess on the worker, DoUnprepare just before the
// job is freed (processed, skipped or dropped).
class TPoolObject : public TObject {
public:
    explicit TPoolObject(std::string AName);
    // The settings Keys[i] := Values[i] in storage form, loaded after DoPrepare;
    // keys past the values get an empty setting.
    TPoolObject(std::string AName, std::vector<std::string> Keys, std::vector<TValue> Values);
    std::string ClassName() const override { return "TPoolObject"; }

    const std::string& Name() const { return FName; }
    TprmSettings& Settings() { return *FSettings; }
    bool Terminated() const { return FTerminated.load(); }
    // Asks the job to stop early; its DoProcess may watch Terminated().
    virtual void Terminate() { FTerminated = true; }
    // The pool's lock, for jobs that share data with the threads that make them.
    void Enter();
    void Leave();

protected:
    virtual void DoPrepare() {}
    virtual void DoProcess() {}
    virtual void DoUnprepare() {}

private:
    friend class TpoolServices;
    friend class TpoolSrvThread;
    friend class pmpClasses::TPoolList;
    template <typename T, typename... Args> friend T* pmpClasses::NewPoolObject(Args&&... args);
    // What the maker runs once the object is built: DoPrepare, the pending settings, Created.
    void Prepare();

    bool FSkip = false;
    std::string FName;
    std::unique_ptr<TprmSettings> FSettings;
    std::atomic<bool> FTerminated{false};
    std::vector<std::string> FPendingKeys;
    std::vector<TValue> FPendingValues;
};

namespace pmpClasses {

// The queue: it owns the jobs, first in first out; a job that leaves it by
// Delete, Remove or Clear runs its DoUnprepare before it is freed.
class TPoolList : public TkvObjectList<TPoolObject> {
public:
    ~TPoolList() override { Clear(); }
    std::string ClassName() const override { return "TPoolList"; }

protected:
    void Notify(TPoolObject* Item, TCollectionNotification Action) override;
};

} // namespace pmpClasses

class TpmpCriticalSection : public TCriticalSection {
public:
    std::string ClassName() const override { return "TpmpCriticalSection"; }
};

class TpoolSrvThread;

// The pool: one worker thread that runs the queued jobs one at a time, in
// the order they were made. Made on first use by pmpClasses::poolServices()
// (thread-safe) and freed at the end of the process, which first lets the
// worker finish the queue for up to DrainTimeoutMs.
class TpoolServices : public TObject {
public:
    TpoolServices();
    ~TpoolServices() override;
    std::string ClassName() const override { return "TpoolServices"; }

    // Queues the job (starting the worker on the first one).
    void Add(std::unique_ptr<TPoolObject> Job);
    // A queued job (not the one running) of exactly that class with exactly that name.
    bool FindName(const std::type_info& Class, std::string_view Name);
    template <typename T> bool FindName(std::string_view Name) { return FindName(typeid(T), Name); }
    // Queued jobs of exactly that class are dropped unprocessed and a running
    // one is told to terminate; then waits until no job is running (except on
    // the worker itself, where waiting could never end).
    void SkipClass(const std::type_info& Class);
    template <typename T> void SkipClass() { SkipClass(typeid(T)); }
    // Waits up to TimeoutMs until the queue is empty and no job runs; true when it is.
    bool WaitForIdle(Cardinal TimeoutMs);

    TpmpCriticalSection& Lock() { return FLock; }
    pmpClasses::TPoolList& PoolList() { return FPoolList; }
    // How long the end of the process waits for queued jobs (default 5000 ms).
    Cardinal DrainTimeoutMs = 5000;

private:
    friend class TpoolSrvThread;
    TpmpCriticalSection FLock;
    TEvent FEvent{false, false};   // auto-reset: work arrived or the end was asked
    TEvent FWaitEvent{true, true}; // manual-reset: not signalled while a job runs
    pmpClasses::TPoolList FPoolList;
    std::unique_ptr<TpoolSrvThread> FThread;
    bool FStarted = false;
};

// The worker of the pool.
class TpoolSrvThread : public TkvThread {
public:
    explicit TpoolSrvThread(TpoolServices* AServices) : FServices(AServices) {}
    ~TpoolSrvThread() override { TerminateAndWait(); }
    std::string ClassName() const override { return "TpoolSrvThread"; }
    // The job being processed, nullptr between jobs; read under the pool's lock.
    TPoolObject* Current() const { return FCurrent; }

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    TpoolServices* FServices;
    TPoolObject* FCurrent = nullptr;
};

// Runs a procedure on the pool's worker.
class TProcPool : public TPoolObject {
public:
    explicit TProcPool(std::function<void()> AProc) : TPoolObject(""), FProc(std::move(AProc)) {}
    std::string ClassName() const override { return "TProcPool"; }

protected:
    void DoProcess() override {
        if (FProc) FProc();
    }

private:
    std::function<void()> FProc;
};

// Appends its "Log" setting and a line break to the file of its "FileName"
// setting (pmpUtils::AppendToFile: UTF-16LE, folder made when missing).
class TFileLogPool : public TPoolObject {
public:
    TFileLogPool(std::string AName, const std::string& FileName, const std::string& Text);
    std::string ClassName() const override { return "TFileLogPool"; }

protected:
    void DoProcess() override;
};

namespace pmpClasses {

// The pool of the process.
TpoolServices& poolServices();

} // namespace pmpClasses

namespace pmpClasses {

// Makes a job and queues it: constructed with Args, DoPrepare, settings of
// its keys and values, Created, then handed to the pool. The pointer answered
// is the pool's; use it only under the pool's lock, if at all.
template <typename T, typename... Args> T* NewPoolObject(Args&&... args) {
    static_assert(std::is_base_of_v<TPoolObject, T>, "pool objects derive from TPoolObject");
    auto job = std::make_unique<T>(std::forward<Args>(args)...);
    T* pointer = job.get();
    job->Prepare();
    poolServices().Add(std::move(job));
    return pointer;
}

// Runs Proc on a new thread that frees itself when done.
void StartAnonymousThread(std::function<void()> Proc);
// Queues Proc to the main thread after DelayMs; never runs it inline, also not
// on the main thread.
void ForceQueue(std::function<void()> Proc, Integer DelayMs = 0);
// Sleeps the calling thread 100 to 999 ms at random; answers the milliseconds.
Integer RandomSleep();

} // namespace pmpClasses

struct TCriticalSectionHelper {
    // Runs Proc inside the section, leaving it also when Proc raises.
    static void Run(TCriticalSection& Self, const std::function<void()>& Proc) {
        TLock lock(Self);
        Proc();
    }
};
