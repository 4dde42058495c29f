#pragma once

// Background jobs. A job is a chain of execute objects (steps) run one after
// another on a thread of its own (TJobThread). The manager (TJobs) keeps a
// queue of ordinary jobs, of which one runs at a time in launch order, and a
// list of service jobs that run alongside without limit.
//
// Steps report log lines and progress to the main thread: the job thread
// hands each one over with TThread::Synchronize and waits until the main
// thread has run it, so the main thread must drain its call queue
// (rtl::ProcessPending, an event loop or a service loop) while jobs run. The
// end of every job is handled on the main thread too. Call the manager from
// the main thread.
//
// Stopping only sets flags: a step stops when its own code notices
// Terminated() (its own, or JobThread()->Terminated()).

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The unit's names are its own: the engines' console thread has a step class
// of the same name (TExecuteObject), and a program loads both libraries.
namespace kvJobs {

// eooIgnoreError runs the rest of the chain after a failed step; eooSilent
// drops the lines a step sends through its own Log; eooRunService makes a
// service job; with eooRunImmediately too it starts at once instead of
// queueing. eooRunOnce and eooDisabled are accepted and change nothing.
enum TExecuteObjectOption : int {
    eooIgnoreError,
    eooSilent,
    eooRunService,
    eooRunOnce,
    eooRunImmediately,
    eooDisabled
};
using TExecuteObjectOptions = TSet<TExecuteObjectOption>;

// What a log line is: a plain line, a hint, or the start or end of a step.
enum class TLogKind : int { lgLog, lgHint, lgStartStatus, lgEndStatus };

using TOnLog = std::function<void(const std::string& S, TLogKind Kind)>;
using TOnFinished = std::function<void()>;
using TOnPercentProgress = std::function<void(double ProgressPercent, const std::string& ProgressMessage)>;

class TJobThread;
class TExecuteObject;

// Makes an execute object of some class.
using TExecuteObjectClass = std::function<std::unique_ptr<TExecuteObject>()>;

// One step of a job. Make it with rtl::New<T>() so that Created() runs.
class TExecuteObject : public TObject {
public:
    TExecuteObject() = default;
    ~TExecuteObject() override = default; // frees Next, and so the rest of the chain

    std::string ClassName() const override { return "TExecuteObject"; }

    const std::string& Message() const { return FMessage; }
    void SetMessage(const std::string& AValue) { FMessage = AValue; }
    const std::string& ExecuteName() const { return FExecuteName; }
    void SetExecuteName(const std::string& AValue) { FExecuteName = AValue; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    TExecuteObject* Next() const { return FNext.get(); }
    TExecuteObjectOptions Options() const { return FOptions; }
    void SetOptions(TExecuteObjectOptions AValue) { FOptions = AValue; }
    TJobThread* JobThread() const { return FJobThread; }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void SetTerminated(bool AValue) { FTerminated.store(AValue, std::memory_order_release); }
    // 0 means success.
    Integer Status() const { return FStatus.load(std::memory_order_acquire); }
    void SetStatus(Integer AValue) { FStatus.store(AValue, std::memory_order_release); }

    // Runs on the main thread when the job has ended (for the first step).
    TOnFinished OnFinished;

    // Appends the next step; raises "Alread you set FNext" when there is one.
    void SetNext(std::unique_ptr<TExecuteObject> ANext);
    // Passes the line to the job thread's Log, unless eooSilent is set or no
    // thread runs this step.
    void Log(const std::string& S, TLogKind Kind = TLogKind::lgLog);

    virtual void Ouput(const std::string& /*Text*/) {}
    // Records the thread that runs the step.
    virtual void Prepare(TJobThread* AJobThread) { FJobThread = AJobThread; }
    // The work of the step.
    virtual void Execute() = 0;
    // After a successful Execute (or any, with eooIgnoreError).
    virtual void Done() {}
    virtual void Unprepare() {}
    // Marks the step failed and terminated (from any thread).
    virtual void Kill();
    // Calls OnFinished when it is assigned.
    virtual void Finished();

private:
    std::string FMessage;
    std::string FExecuteName = "Execute";
    std::string FName;
    std::unique_ptr<TExecuteObject> FNext;
    TExecuteObjectOptions FOptions;
    TJobThread* FJobThread = nullptr;
    std::atomic<bool> FTerminated{false};
    std::atomic<Integer> FStatus{0};
};

// A step that reports how far it has come.
class TProgressExecuteObject : public TExecuteObject {
public:
    std::string ClassName() const override { return "TProgressExecuteObject"; }

    // Runs on the main thread for every SetProgress.
    TOnPercentProgress OnPercentProgress;

    double ProgressPercent() const;
    std::string ProgressMessage() const;

    // Stores both and delivers OnPercentProgress on the main thread, waiting
    // until it has run.
    void SetProgress(double APercent, const std::string& AMessage);
    void ResetProgress() { SetProgress(0, std::string()); }

    void Created() override;
    void Unprepare() override;

private:
    mutable std::mutex FProgressLock;
    double FProgressPercent = 0;
    std::string FProgressMessage;
};

// The thread of one job: it runs the chain of steps and frees itself when it
// ends. Make it with rtl::NewFreeOnTerminate<TJobThread>(OnLog); it starts
// with Start().
class TJobThread : public TThread {
public:
    explicit TJobThread(TOnLog vOnLog);
    ~TJobThread() override; // frees the chain

    std::string ClassName() const override { return "TJobThread"; }

    TExecuteObject* ExecuteObject() const { return FExecuteObject.get(); }
    // The thread owns the chain from now on; a chain it held before is handed
    // back, not freed.
    std::unique_ptr<TExecuteObject> SetExecuteObject(std::unique_ptr<TExecuteObject> AValue);
    // The options of the first step (none without one).
    TExecuteObjectOptions Options() const;
    // The job's title.
    const std::string& Message() const { return FMessage; }
    void SetMessage(const std::string& AValue) { FMessage = AValue; }
    bool IgnoreError() const { return FIgnoreError; }
    void SetIgnoreError(bool AValue) { FIgnoreError = AValue; }
    // The chain has begun to run.
    bool Started() const { return FStarted.load(std::memory_order_acquire); }

    TOnLog OnLog;

    // Hands the line to the main thread (PostLog) and waits until it has run.
    void Log(const std::string& S, TLogKind Kind);
    // Queues PostChanged to the main thread without waiting.
    void JobsChanged();
    // Kills the step that runs (the first one before any has run), asks the
    // thread to terminate and, with WaitIt, waits for it to end (only for a
    // thread that does not free itself).
    void Kill(bool WaitIt);

protected:
    void Execute() override;
    // Runs the end-of-thread event on the main thread, after every call this
    // thread queued there.
    void DoTerminate() override;
    // On the main thread: calls OnLog with the line being delivered.
    virtual void PostLog();
    // On the main thread, after JobsChanged.
    virtual void PostChanged() {}

private:
    // Runs one step; true when the chain goes on.
    bool RunStep(TExecuteObject& Step);
    void LogEnd(const TExecuteObject& Step);
    // nullptr marks the end of the chain.
    void SetCurrentStep(TExecuteObject* Step);

    std::unique_ptr<TExecuteObject> FExecuteObject;
    std::string FMessage;
    std::atomic<bool> FStarted{false};
    std::mutex FLogLock; // one line delivered at a time
    std::string FLog;
    TLogKind FKind = TLogKind::lgLog;
    bool FIgnoreError = false;
    std::mutex FStepLock;
    TExecuteObject* FCurrentStep = nullptr; // under FStepLock
    bool FChainEnded = false;               // under FStepLock
};

// The job threads of a manager; the lists borrow them.
class TJobsPool : public TkvObjectList<TJobThread> {
public:
    TJobsPool() : TkvObjectList<TJobThread>(false) {}
    std::string ClassName() const override { return "TJobsPool"; }
};

class TJobs : public TObject {
public:
    explicit TJobs(TOnLog AOnLog);
    // Jobs that never started are freed; jobs that still run are left to end
    // on their own, and no longer reach this manager when they do (call
    // StopAll first to stop them).
    ~TJobs() override;

    std::string ClassName() const override { return "TJobs"; }

    TOnLog OnLog;

    // Starts (or queues) a job that runs the chain vExecuteObject, whose
    // options become AOptions; returns the job, which frees itself when it
    // ends.
    TJobThread* LaunchJob(const std::string& vMessage, std::unique_ptr<TExecuteObject> vExecuteObject,
                          TExecuteObjectOptions AOptions);
    // A service job launched with eooRunImmediately goes to Services and
    // starts at once; every other job joins the queue (Pool).
    void Add(TJobThread* AJob);
    // Takes the job out of the lists without freeing it.
    void Remove(TJobThread* AJob);
    // Starts the head of the queue when it has not started and no update is
    // in progress; a service job at the head moves to Services as it starts.
    void Resume();
    // The end-of-thread event of every job (on the main thread).
    void JobTerminated(TThread* Sender);

    // Kills the job at the head of the queue, without waiting.
    void StopCurrent();
    // Empties the queue (jobs that never started are freed) and stops its
    // head and every service job; with WaitIt it returns once they have all
    // ended and freed them. Run it on the main thread.
    void StopAll(bool WaitIt);

    // While an update is in progress Resume starts nothing; the EndUpdate
    // that ends it calls Resume.
    void BeginUpdate();
    void EndUpdate();
    bool Updateing() const { return FUpdateCount > 0; }

    // While true, ending jobs are neither finished nor followed by the next
    // one (shutting down).
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void SetTerminated(bool AValue) { FTerminated.store(AValue, std::memory_order_release); }

    // The lock for code that walks Pool or Services.
    void Enter() { FLock->Enter(); }
    void Leave() { FLock->Leave(); }
    TCriticalSection& Lock() const { return *FLock; }
    TJobsPool& Pool() const { return *FPool; }
    TJobsPool& Services() const { return *FServices; }

protected:
    // Called after the lists changed; empty here.
    virtual void JobsChanged() {}

private:
    struct TLink;
    // Under the lock, for a job taken out of the lists: one that never
    // started is handed back to be freed; a running one is killed and, with
    // WaitIt, handed back to be waited for and freed. nullptr when the job
    // frees itself.
    std::unique_ptr<TJobThread> Detach(TJobThread* Job, bool WaitIt);

    std::unique_ptr<TCriticalSection> FLock;
    std::atomic<bool> FTerminated{false};
    std::unique_ptr<TJobsPool> FPool;
    std::unique_ptr<TJobsPool> FServices;
    Integer FUpdateCount = 0;
    std::shared_ptr<TLink> FLink; // what the jobs' end-of-thread events reach
};

} // namespace kvJobs
