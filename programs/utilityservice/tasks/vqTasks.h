#pragma once

// The task scheduler of the utility service: tasks and schedules mirrored
// from the store (tables tasks, schedules, schedules_info, exec_info), the
// schedule computation, the per-minute check that starts due tasks on worker
// threads, and the execution log.
//
//   TTasksModule tasks;                 // loads the store, starts the timer
//   tasks.RunTask("nightly backup");    // a manual run at the next check
//   tasks.Shutdown();                   // no task starts from here on
//
// Locks: the module lock (re-entrant) guards the lists, the check, reloads
// and the recording of runs; it is taken before a task's lock and before the
// worker list's lock. A worker takes the module lock to record its run and,
// after releasing it, its task's lock.
//
// Secrets: the "password" values of a task's parameters are kept enciphered
// in the store (vqTasks::ProtectParams) under a random key of the work folder
// (data/tasks.key, mode 0600); in memory a task holds them in the clear, for
// its runs only. Parameters are never written to the log.

#include "programs/utilityservice/vqCore.h"

#include "platform/rtl/rtlDateTime.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TTasksModule;

enum TScheduleFrequency : int { tsfMinutely, tsfHourly, tsfDaily, tsfWeekly, tsfMonthly, tsfUnknown };

struct TTaskInfo {
    std::string ID;
    std::string Name;
    std::string Kind;
    TDateTime LastRun = 0;
    std::string FileName;
    // The parameter object as JSON, passwords in the clear.
    std::string Params;
    // A JSON array of schedule ids.
    std::string Schedules;
    bool Disabled = false;
    std::string Note;
};

struct TScheduleInfo {
    std::string Name;
    std::string ID;
    TScheduleFrequency Frequency = tsfMinutely;
    Integer Every = 1;
    TDateTime StartDate = 0;
    TDateTime LastRun = 0;
    bool Disabled = false;
    std::string Params;
    std::string Note;
};

// One task; a kind is a subclass that knows how to run once.
class TTask {
public:
    virtual ~TTask() = default;
    // Runs the task once: the output text and whether it succeeded. What it
    // raises is recorded as a failure with the message.
    virtual void Execute(std::string& Output, bool& Success) = 0;
    // The kind's registered name ("PGBackup", ...).
    virtual std::string GetClassName() const = 0;

    // Starts a run on a worker unless the task is disabled, already running
    // or the service is shutting down.
    void RunTask(bool AManually, const std::string& AScheduleID);
    void SetRunManually();
    bool Running() const;
    // The earliest next time of its schedules; 0 when none.
    TDateTime GetNextTime() const;

    TTaskInfo Info;

protected:
    friend class TTasksModule;
    friend class TThreadTaskExecute;
    TTasksModule* FModule = nullptr;
    mutable std::mutex FLock;
    bool FRunning = false;
    bool FRunManually = false;
};

using TTaskFactory = std::function<std::unique_ptr<TTask>()>;

class TSchedule {
public:
    TScheduleInfo Info;

    // The latest run time at or before ANow (0: none yet), or with ForNext
    // the earliest run time after ANow. Raises EConvertError for a time of
    // day, minute or second out of range.
    TDateTime ComputeTime(TDateTime ANow, bool ForNext) const;
    TDateTime GetDueTime(TDateTime ANow) const { return ComputeTime(ANow, false); }
    TDateTime GetNextTime(TDateTime ANow) const { return ComputeTime(ANow, true); }
};

// One run of a task on a thread of its own.
class TThreadTaskExecute {
public:
    TThreadTaskExecute(TTask* ATask, std::string AScheduleID, bool AManually);
    ~TThreadTaskExecute();
    void Start();
    bool Finished() const { return FFinished.load(); }
    void WaitFor();

private:
    void Execute();

    TTask* FTask;
    std::string FScheduleID;
    bool FManually;
    bool FSuccess = false;
    std::string FResult;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

class TTasksModule {
public:
    struct TOptions {
        // The scheduler's clock (local time); tests set their own.
        std::function<TDateTime()> Clock;
        // The check's interval in ms.
        Cardinal Interval = 60000;
        // Without a timer, tests call Checkup themselves.
        bool StartTimer = true;
        // Registers the task kinds before the first load; empty: the four
        // kinds of the service.
        std::function<void(TTasksModule&)> RegisterKinds;
    };

    TTasksModule();
    explicit TTasksModule(TOptions AOptions);
    ~TTasksModule();
    TTasksModule(const TTasksModule&) = delete;
    TTasksModule& operator=(const TTasksModule&) = delete;

    // The module instance, or nullptr.
    static TTasksModule* Instance();

    void StartTimer();
    // Wakes the timer so that the check runs at once.
    void Trigger();
    // No task starts from here on; waits for running workers up to the
    // shutdown time-out; true when none was left running.
    bool Shutdown();

    void RegisterTask(const std::string& AName, TTaskFactory AFactory);
    // The kind names in registration order.
    std::vector<std::string> TaskKinds() const;

    void LoadData();
    void LoadTasks(const std::string& AID = {});
    void LoadSchedules(const std::string& AID = {});

    // A manual run of the task named AName (any case) at the next check,
    // brought forward; false when there is none.
    bool RunTask(const std::string& AName);
    bool RunTaskByID(const std::string& AID);
    void ClearLogs();
    void PostExecuted(const std::string& AID, const std::string& AScheduleID, const std::string& AFileName,
                      const std::string& Outputs, TDateTime AStarted, bool Manually, bool Status);
    // The per-minute check.
    void Checkup();
    // The timer's tick: a reload every few minutes, then the check.
    void Tick();

    // Saving (the tasks pages): the row written with its link rows; a new
    // row gets an id. Passwords are stored enciphered.
    void SaveTask(TTaskInfo& AInfo);
    void SaveSchedule(TScheduleInfo& AInfo);

    TDateTime Now() const { return FClock(); }
    TTask* FindTaskByID(const std::string& AID) const;
    TTask* FindTaskByName(const std::string& AName) const;
    TSchedule* FindScheduleByID(const std::string& AID) const;
    size_t TaskCount() const;
    size_t ScheduleCount() const;
    // Ticks done so far; tests wait for the next after Trigger.
    Int64 TickCount() const;
    bool WaitTicks(Int64 ACount, Cardinal ATimeoutMS) const;
    // Waits until no worker runs (tests).
    bool WaitWorkers(Cardinal ATimeoutMS);
    std::recursive_mutex& Lock() const { return FLock; }

    Cardinal ShutdownWaitMS() const { return FShutdownWaitMS; }

private:
    friend class TTask;
    bool TrackWorker(std::unique_ptr<TThreadTaskExecute> AThread);
    std::unique_ptr<TTask> CreateTask(const std::string& AKind) const;

    TOptions FOptions;
    std::function<TDateTime()> FClock;
    mutable std::recursive_mutex FLock;
    struct TRegisteredTask {
        std::string Name;
        TTaskFactory Factory;
    };
    std::vector<TRegisteredTask> FRegisteredTasks;
    std::vector<std::unique_ptr<TTask>> FTasks;
    std::vector<std::unique_ptr<TSchedule>> FSchedules;
    std::mutex FWorkersLock;
    std::vector<std::unique_ptr<TThreadTaskExecute>> FWorkers;
    std::unique_ptr<TTimerThread> FWorkerThread;
    TDateTime FLastLoadTime = 0;
    bool FLocked = false;
    bool FShutdownDone = false;
    bool FShutdownSafe = false;
    Cardinal FShutdownWaitMS = 10000;
    mutable std::mutex FTickLock;
    mutable std::condition_variable FTickDone;
    Int64 FTicks = 0;
};

namespace vqTasks {

// Registers "PGBackup", "Universal", "Script" and "Mail".
void RegisterStandardKinds(TTasksModule& AModule);

// The process-wide time-out of command runs in ms; 0: none.
Cardinal ProcessTimeout();
void SetProcessTimeout(Cardinal AMS);

// The frequency of its stored name ("Daily" or "tsfDaily"); empty or blank
// is minutely; another name is tsfUnknown, which never falls due.
TScheduleFrequency FrequencyOf(const std::string& AText);
std::string FrequencyName(TScheduleFrequency AFrequency);

// A schedule's details checked before it is saved: empty when they compute,
// else the error's message.
std::string CheckSchedule(const TScheduleInfo& AInfo);

// Store dates: "yyyy-mm-dd hh:nn:ss.zzz"; empty text is 0.
std::string DateText(TDateTime AValue);
TDateTime DateOfText(const std::string& AText);

// The parameter text as stored: every "password" value enciphered under the
// work folder's key; and back. A value stored in the clear by an earlier
// version reads as it is.
std::string ProtectParams(const std::string& AParams, const std::string& AWorkPath);
std::string UnprotectParams(const std::string& AParams, const std::string& AWorkPath);

} // namespace vqTasks
