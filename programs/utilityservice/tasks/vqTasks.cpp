/*
 * Keeps tasks and schedules loaded from the database, decides on each timer tick what is due, and
 * runs it on worker threads. Tick reloads the lists when they are old, then Checkup starts the
 * requested and due tasks through TTask::RunTask, which hands a worker to TrackWorker. The worker
 * executes the task and records the outcome through PostExecuted. The module lock guards both
 * lists, each task's own lock guards its running and request flags, and a third lock guards the
 * worker list. The save methods write to the database only, so a change shows in the lists after
 * the next load.
 */
#include "programs/utilityservice/tasks/vqTasks.h"

#include "base/commons/kvConfigs.h"
#include "base/commons/kvDON.h"
#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

namespace {

std::atomic<TTasksModule*> gInstance{nullptr};
// In milliseconds, one hour until a module's constructor replaces it with the configured value. It
// is atomic because workers may read it while another thread sets it.
std::atomic<Cardinal> gProcessTimeout{3600000};

void LogError(const std::string& S) {
    kvLogs::WriteLn(lglError, S);
}

// Starts a run; a start that fails is logged, and the check goes on.
void StartRun(TTask& Task, bool Manually, const std::string& ScheduleID) {
    try {
        Task.RunTask(Manually, ScheduleID);
    } catch (const std::exception& e) {
        LogError("RunTask failed for " + Task.Info.Name + ": " + e.what());
    }
}

// One use of the store, closed on every way out.
class TStore {
public:
    // FCore must be declared before Conn, since members are initialised in declaration order and
    // OpenDB is called on it. Declare the store before the commands made from it, so that they are
    // destroyed first and the connection is closed last.
    TStore() : FCore(vqCore::Core()), Conn(FCore.OpenDB()) {}
    ~TStore() { FCore.CloseDB(Conn); }
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;
    std::unique_ptr<TkvcSQLCommand> Command(const std::string& SQL) { return Conn.Transaction->CreateCommand(SQL); }
    void Commit() { Conn.Transaction->Commit(); }

private:
    TCore& FCore;

public:
    TConnection Conn;
};

void SetText(TkvcSQLCommand& C, std::string_view Name, const std::string& Value) {
    C.Param(Name)->SetAsString(Value);
}

// A missing column and a null one both read as empty text, so callers need no null check;
// DateOfText then turns an empty date into 0.
std::string Text(TkvcSQLCommand& C, std::string_view Name) {
    TkvCustomField* field = C.Field(Name);
    return field == nullptr || field->GetIsNull() ? std::string() : field->GetAsString();
}

// The ids of a task's JSON array of schedules.
std::vector<std::string> ScheduleIDs(const std::string& ASchedules) {
    // Order is kept, while empty and repeated ids are dropped: ["a","b","a",""] gives a, b. Text
    // that does not parse or is no array gives no ids, which SaveTask treats as a task linked to
    // no schedule.
    std::vector<std::string> ids;
    std::unique_ptr<TDON_Value> root;
    try {
        root = kvDON::JsonParseValueString(ASchedules, {jsoSafe});
    } catch (const std::exception&) {
        return ids;
    }
    if (const auto* array = dynamic_cast<const TDON_Array*>(root.get()))
        for (const TDON_Value* item : *array) {
            const std::string id = kvFields::ReadAsString(item);
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
    return ids;
}

} // namespace

// --- dates --------------------------------------------------------------------------------------

namespace vqTasks {

Cardinal ProcessTimeout() {
    return gProcessTimeout.load();
}

void SetProcessTimeout(Cardinal AMS) {
    gProcessTimeout.store(AMS);
}

std::string DateText(TDateTime AValue) {
    // 0 or less stands for "no date" and becomes empty text. The fixed-width, year-first form
    // makes text order equal to time order, which the max(last_run) in the load queries depends
    // on.
    return AValue <= 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", AValue);
}

TDateTime DateOfText(const std::string& AText) {
    const std::string text = rtl::Trim(AText);
    if (text.empty()) return 0;
    // Rows written by SQLite's own clock have no fraction of a second.
    TDateTime value = kvUtils::ISOStrToDate(text, TDateTime(0));
    // Adds the milliseconds as a fraction of a day: for "10:00:00.250" the digits 250 add 250 /
    // 86400000. Without this a last run read back could be slightly earlier than the slot it
    // records, and Checkup would take that slot as due again.
    const size_t dot = text.find('.');
    if (dot != std::string::npos && value > 0)
        value = value + rtl::StrToIntDef(text.substr(dot + 1, 3), 0) / static_cast<double>(rtl::MSecsPerDay);
    return value;
}

} // namespace vqTasks

// --- TTask --------------------------------------------------------------------------------------

void TTask::SetRunManually() {
    const std::lock_guard lock(FLock);
    FRunManually = true;
}

bool TTask::Running() const {
    const std::lock_guard lock(FLock);
    return FRunning;
}

TDateTime TTask::GetNextTime() const {
    // The result is the earliest next time among the linked schedules, and 0 means there is none.
    // Ids without a loaded schedule are passed over.
    if (FModule == nullptr) return 0;
    const TDateTime now = FModule->Now();
    TDateTime result = 0;
    // Held for the whole loop because FindScheduleByID returns a bare pointer that a reload could
    // free. That method takes the same lock again on this thread, so the module lock has to be
    // recursive.
    const std::lock_guard lock(FModule->Lock());
    for (const std::string& id : ScheduleIDs(Info.Schedules)) {
        const TSchedule* schedule = FModule->FindScheduleByID(id);
        if (schedule == nullptr) continue;
        try {
            const TDateTime next = schedule->GetNextTime(now);
            if (next > 0 && (result == 0 || next < result)) result = next;
        } catch (const std::exception&) {
            // A schedule that cannot compute gives no next time.
        }
    }
    return result;
}

void TTask::RunTask(bool AManually, const std::string& AScheduleID) {
    if (Info.Disabled || vqCore::ShuttingDown() || FModule == nullptr) return;
    {
        // Test and set happen under one lock, so two callers cannot both start the task. A call
        // during a run returns quietly and is not queued.
        const std::lock_guard lock(FLock);
        if (FRunning) return;
        FRunning = true;
    }
    // Covers an exception while the worker is made or handed over. Without it FRunning would stay
    // true and the task could never start again. A plain refusal by TrackWorker throws nothing, so
    // it is undone separately below.
    const rtl::TScopeFail stopped([this]() noexcept {
        const std::lock_guard lock(FLock);
        FRunning = false;
    });
    auto worker = std::make_unique<TThreadTaskExecute>(this, AScheduleID, AManually);
    kvLogs::WriteLn(lglInfo, "Executing " + Info.Name);
    if (!FModule->TrackWorker(std::move(worker))) {
        const std::lock_guard lock(FLock);
        FRunning = false;
    }
}

// --- the worker ---------------------------------------------------------------------------------

TThreadTaskExecute::TThreadTaskExecute(TTask* ATask, std::string AScheduleID, bool AManually)
    : FTask(ATask), FScheduleID(std::move(AScheduleID)), FManually(AManually) {}

TThreadTaskExecute::~TThreadTaskExecute() {
    // Destroying a worker blocks until its thread ends, so whoever drops one should know that it
    // has finished. A worker that never started is not joinable and goes at once.
    WaitFor();
}

void TThreadTaskExecute::Start() {
    FThread = std::thread([this] { Execute(); });
}

void TThreadTaskExecute::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TThreadTaskExecute::Execute() {
    // Runs on the worker's own thread. It reads the task's Info without the module lock, which
    // holds up because LoadTasks neither changes nor erases a task while FRunning is true.
    TTasksModule* module = FTask->FModule;
    const TDateTime started = module->Now();
    FResult.clear();
    try {
        FTask->Execute(FResult, FSuccess);
    } catch (const std::exception& e) {
        // A raised exception counts as a failed run, and its message takes the place of the
        // output, so it ends up in the outputs column of exec_info.
        FSuccess = false;
        FResult = e.what();
    }
    // During an orderly shutdown the instance pointer is still set, because the destructor clears
    // it only after Shutdown has waited. Runs that end in that time are therefore still recorded.
    if (TTasksModule::Instance() != nullptr) {
        try {
            const std::lock_guard lock(module->Lock());
            module->PostExecuted(FTask->Info.ID, FScheduleID, FTask->Info.FileName, FResult, started, FManually,
                                 FSuccess);
        } catch (const std::exception& e) {
            LogError(std::string("PostExecuted: ") + e.what());
        }
    }
    {
        // Cleared only after PostExecuted, which still reads the task's Info. Clearing it earlier
        // would let a reload rewrite or erase the task in the middle of that call.
        const std::lock_guard lock(FTask->FLock);
        FTask->FRunning = false;
    }
    // Must stay the last step: TrackWorker and Shutdown destroy workers that report finished, and
    // the join in the destructor is then brief.
    FFinished.store(true);
}

// --- TTasksModule -------------------------------------------------------------------------------

TTasksModule::TTasksModule() : TTasksModule(TOptions{}) {}

TTasksModule::TTasksModule(TOptions AOptions) : FOptions(std::move(AOptions)) {
    // The clock can be supplied through the options, so the time used for due checks and reloads
    // can be controlled from outside; otherwise the system time is used.
    FClock = FOptions.Clock ? FOptions.Clock : [] { return rtl::Now(); };
    FLastLoadTime = Now();
    TCore& core = vqCore::Core();
    const TConfSection* section = core.Config().GetSection("tasks");
    // Seconds in the configuration, milliseconds inside: "90" gives 90000. Text that is no number
    // falls back to 3600, and a negative value becomes 0.
    const Integer processTimeout =
        std::max<Integer>(rtl::StrToIntDef(kvConfigs::ReadString(section, "processtimeout", "3600"), 3600), 0);
    vqTasks::SetProcessTimeout(static_cast<Cardinal>(processTimeout) * 1000);
    Integer shutdownTimeout = rtl::StrToIntDef(kvConfigs::ReadString(section, "shutdowntimeout", "10"), 10);
    // Zero or a negative value becomes one second, so Shutdown gives workers at least a short time
    // to finish.
    if (shutdownTimeout <= 0) shutdownTimeout = 1;
    FShutdownWaitMS = static_cast<Cardinal>(shutdownTimeout) * 1000;

    // Kinds have to be registered before LoadData, because LoadTasks skips rows whose kind has no
    // factory. The instance is published after the load and the timer starts last, so the first
    // tick finds a complete module.
    if (FOptions.RegisterKinds)
        FOptions.RegisterKinds(*this);
    else
        vqTasks::RegisterStandardKinds(*this);
    if (std::filesystem::exists(core.DataFile())) LoadData();
    gInstance.store(this);
    if (FOptions.StartTimer) StartTimer();
}

TTasksModule::~TTasksModule() {
    Shutdown();
    // The exchange clears the pointer only if it still names this module, so a newer instance
    // stays published. It needs a local variable because a failed exchange writes the current
    // value into it.
    TTasksModule* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TTasksModule* TTasksModule::Instance() {
    return gInstance.load();
}

void TTasksModule::StartTimer() {
    // A second call does nothing, and a module that has been shut down cannot get a new timer.
    if (FWorkerThread || FShutdownDone) return;
    FWorkerThread = std::make_unique<TTimerThread>(FOptions.Interval, [this] { Tick(); });
    FWorkerThread->Start();
}

void TTasksModule::Trigger() {
    // Without a timer thread this does nothing; a pending request then waits for the next call of
    // Tick.
    if (!vqCore::ShuttingDown() && FWorkerThread) FWorkerThread->Wake();
}

void TTasksModule::RegisterTask(const std::string& AName, TTaskFactory AFactory) {
    const std::lock_guard lock(FLock);
    FRegisteredTasks.push_back({AName, std::move(AFactory)});
}

std::vector<std::string> TTasksModule::TaskKinds() const {
    const std::lock_guard lock(FLock);
    std::vector<std::string> kinds;
    for (const TRegisteredTask& kind : FRegisteredTasks)
        kinds.push_back(kind.Name);
    return kinds;
}

std::unique_ptr<TTask> TTasksModule::CreateTask(const std::string& AKind) const {
    // Takes no lock itself; LoadTasks calls it with the module lock held. The first registered
    // name that matches wins, and an unknown kind gives null.
    for (const TRegisteredTask& kind : FRegisteredTasks)
        if (rtl::SameText(kind.Name, rtl::Trim(AKind))) return kind.Factory();
    return nullptr;
}

TTask* TTasksModule::FindTaskByID(const std::string& AID) const {
    // The pointer stays valid only while the caller holds the module lock, since a full load may
    // erase the task. Callers that go on to use it take the lock first, as RunTaskByID and Checkup
    // do.
    const std::lock_guard lock(FLock);
    for (const auto& task : FTasks)
        if (task->Info.ID == AID) return task.get();
    return nullptr;
}

TTask* TTasksModule::FindTaskByName(const std::string& AName) const {
    const std::lock_guard lock(FLock);
    for (const auto& task : FTasks)
        if (rtl::SameText(task->Info.Name, AName)) return task.get();
    return nullptr;
}

TSchedule* TTasksModule::FindScheduleByID(const std::string& AID) const {
    const std::lock_guard lock(FLock);
    for (const auto& schedule : FSchedules)
        if (schedule->Info.ID == AID) return schedule.get();
    return nullptr;
}

size_t TTasksModule::TaskCount() const {
    const std::lock_guard lock(FLock);
    return FTasks.size();
}

size_t TTasksModule::ScheduleCount() const {
    const std::lock_guard lock(FLock);
    return FSchedules.size();
}

// --- loading ------------------------------------------------------------------------------------

void TTasksModule::LoadData() {
    LoadTasks();
    LoadSchedules();
}

void TTasksModule::LoadTasks(const std::string& AID) {
    const std::lock_guard lock(FLock);
    if (FLocked) return;
    // An empty id means a full load: only that moves FLastLoadTime and removes entries whose rows
    // are gone. With an id, one row is refreshed or added, and an id without a row changes
    // nothing.
    const bool full = AID.empty();
    if (full) FLastLoadTime = Now();
    std::set<std::string> seen;
    const std::string workPath = vqCore::Core().WorkPath();
    TStore store;
    // The join yields one row per link, and the grouping folds them into the latest last_run.
    // Links that have never run hold null, which max ignores, and a task with no links still
    // appears with a null date.
    std::string sql = "select t.id, t.name, t.kind, t.params, t.schedules, t.disabled, t.note, max(si.last_run) as "
                      "last_run from tasks t\nleft join schedules_info si on si.task = t.id\n";
    if (!full) sql += "where t.id = ?id\n";
    sql += "group by t.id";
    auto command = store.Command(sql);
    if (!full) SetText(*command, "id", AID);
    while (command->Fetch()) {
        const std::string id = Text(*command, "id");
        TTask* task = nullptr;
        for (const auto& loaded : FTasks)
            if (loaded->Info.ID == id) task = loaded.get();
        if (task == nullptr) {
            std::unique_ptr<TTask> made = CreateTask(Text(*command, "kind"));
            // A kind nobody registered never loads, so it never runs.
            if (!made) continue;
            made->Info.ID = id;
            // Taken from the created object and not from the row, so Info.Kind has the class's own
            // spelling whatever case or outer spaces the row uses.
            made->Info.Kind = made->GetClassName();
            made->FModule = this;
            task = made.get();
            FTasks.push_back(std::move(made));
        } else if (task->Running()) {
            // Its run reads these fields: they change at a load after it.
            seen.insert(id);
            continue;
        }
        task->Info.Name = Text(*command, "name");
        task->Info.Disabled = command->Field("disabled")->GetAsBoolean();
        task->Info.LastRun = vqTasks::DateOfText(Text(*command, "last_run"));
        try {
            task->Info.Params = vqTasks::UnprotectParams(Text(*command, "params"), workPath);
        } catch (const std::exception& e) {
            // The message names no value: a task whose password cannot be
            // read runs without it and fails visibly.
            LogError("LoadTasks: the parameters of task " + task->Info.Name + " cannot be read: " + e.what());
            task->Info.Params.clear();
        }
        task->Info.Schedules = Text(*command, "schedules");
        seen.insert(id);
    }
    if (!full) return;
    // Runs from the end so that an erase shifts only entries already visited: with three tasks the
    // indexes are 2, 1, 0. The test comes before the decrement, which keeps the unsigned index
    // from wrapping on an empty list.
    for (size_t i = FTasks.size(); i-- > 0;) {
        TTask* task = FTasks[i].get();
        // A running task outlives its row until a later load after its run.
        if (!seen.contains(task->Info.ID) && !task->Running()) FTasks.erase(FTasks.begin() + static_cast<long>(i));
    }
}

void TTasksModule::LoadSchedules(const std::string& AID) {
    const std::lock_guard lock(FLock);
    if (FLocked) return;
    const bool full = AID.empty();
    if (full) FLastLoadTime = Now();
    std::set<std::string> seen;
    TStore store;
    std::string sql = "select s.id, s.name, s.frequency, s.every, s.start_date, s.params, s.disabled, s.note, "
                      "max(si.last_run) as last_run from schedules s\nleft join schedules_info si on si.schedule = "
                      "s.id\n";
    if (!full) sql += "where s.id = ?id\n";
    sql += "group by s.id";
    auto command = store.Command(sql);
    if (!full) SetText(*command, "id", AID);
    while (command->Fetch()) {
        const std::string id = Text(*command, "id");
        TSchedule* schedule = nullptr;
        for (const auto& loaded : FSchedules)
            if (loaded->Info.ID == id) schedule = loaded.get();
        if (schedule == nullptr) {
            FSchedules.push_back(std::make_unique<TSchedule>());
            schedule = FSchedules.back().get();
            schedule->Info.ID = id;
        }
        TScheduleInfo& info = schedule->Info;
        info.Name = Text(*command, "name");
        // The interval is at least 1: "0", "-3", "abc" and null all load as 1. SaveSchedule
        // applies the same lower limit.
        info.Every = std::max<Integer>(rtl::StrToIntDef(Text(*command, "every"), 0), 1);
        info.Frequency = vqTasks::FrequencyOf(Text(*command, "frequency"));
        info.StartDate = vqTasks::DateOfText(Text(*command, "start_date"));
        info.Disabled = command->Field("disabled")->GetAsBoolean();
        info.LastRun = vqTasks::DateOfText(Text(*command, "last_run"));
        info.Params = Text(*command, "params");
        info.Note = Text(*command, "note");
        seen.insert(id);
    }
    if (!full) return;
    // No check for running tasks is needed here, because a worker carries the schedule's id and
    // not a pointer to it.
    std::erase_if(FSchedules, [&](const auto& S) { return !seen.contains(S->Info.ID); });
}

// --- saving -------------------------------------------------------------------------------------

void TTasksModule::SaveTask(TTaskInfo& AInfo) {
    const std::lock_guard lock(FLock);
    TStore store;
    const bool isNew = AInfo.ID.empty();
    // The new id is handed back to the caller in AInfo, and the link rows below use it as well.
    if (isNew) AInfo.ID = kvUtils::NewUUID();
    auto command = store.Command(
        isNew ? "insert into tasks (id, name, kind, params, schedules, disabled, note) values (?id, ?name, ?kind, "
                "?params, ?schedules, ?disabled, ?note)"
              : "update tasks set name = ?name, kind = ?kind, params = ?params, schedules = ?schedules, disabled = "
                "?disabled, note = ?note where id = ?id");
    SetText(*command, "id", AInfo.ID);
    SetText(*command, "name", AInfo.Name);
    SetText(*command, "kind", AInfo.Kind);
    // Encrypts the password only in the stored text; AInfo.Params keeps what the caller passed.
    // LoadTasks reverses this with UnprotectParams.
    SetText(*command, "params", vqTasks::ProtectParams(AInfo.Params, vqCore::Core().WorkPath()));
    SetText(*command, "schedules", AInfo.Schedules);
    command->Param("disabled")->SetAsInteger(AInfo.Disabled ? 1 : 0);
    SetText(*command, "note", AInfo.Note);
    command->Execute();
    // Link rows: one per linked schedule, keeping the slot already run.
    const std::vector<std::string> ids = ScheduleIDs(AInfo.Schedules);
    // Rows with an empty schedule are left out here: PostExecuted keeps one such row per task for
    // its latest finish, and saving a task must not lose it.
    auto drop = store.Command("delete from schedules_info where task = ?task and schedule <> ''");
    SetText(*drop, "task", AInfo.ID);
    // The old dates have to be read before the delete runs. If a task linked to A and B is saved
    // with A and C, A keeps its last_run, B's row goes and C starts with null. Losing A's date
    // could make a slot that has already run look due again.
    std::map<std::string, std::string> kept;
    {
        auto old = store.Command("select schedule, last_run from schedules_info where task = ?task and schedule <> ''");
        SetText(*old, "task", AInfo.ID);
        while (old->Fetch())
            kept[Text(*old, "schedule")] = Text(*old, "last_run");
    }
    drop->Execute();
    for (const std::string& id : ids) {
        auto link =
            store.Command("insert into schedules_info (schedule, task, status, last_run) values (?schedule, ?task, 0, "
                          "?last_run)");
        SetText(*link, "schedule", id);
        SetText(*link, "task", AInfo.ID);
        const auto old = kept.find(id);
        if (old == kept.end() || old->second.empty())
            link->Param("last_run")->SetIsNull(true);
        else
            SetText(*link, "last_run", old->second);
        link->Execute();
    }
    store.Commit();
}

void TTasksModule::SaveSchedule(TScheduleInfo& AInfo) {
    // A detail that cannot compute would fail the schedule at every check.
    const std::string error = vqTasks::CheckSchedule(AInfo);
    // Checked before the lock, the connection and the new id, so a rejected schedule leaves AInfo
    // and the database untouched.
    if (!error.empty()) throw EConvertError(error);
    const std::lock_guard lock(FLock);
    TStore store;
    const bool isNew = AInfo.ID.empty();
    if (isNew) AInfo.ID = kvUtils::NewUUID();
    auto command = store.Command(
        isNew ? "insert into schedules (id, name, frequency, every, start_date, params, disabled, note) values (?id, "
                "?name, ?frequency, ?every, ?start_date, ?params, ?disabled, ?note)"
              : "update schedules set name = ?name, frequency = ?frequency, every = ?every, start_date = "
                "?start_date, params = ?params, disabled = ?disabled, note = ?note where id = ?id");
    SetText(*command, "id", AInfo.ID);
    SetText(*command, "name", AInfo.Name);
    SetText(*command, "frequency", vqTasks::FrequencyName(AInfo.Frequency));
    command->Param("every")->SetAsInteger(std::max<Integer>(AInfo.Every, 1));
    // No start date is stored as null, which loads back as 0.
    if (AInfo.StartDate > 0)
        SetText(*command, "start_date", vqTasks::DateText(AInfo.StartDate));
    else
        command->Param("start_date")->SetIsNull(true);
    SetText(*command, "params", AInfo.Params);
    command->Param("disabled")->SetAsInteger(AInfo.Disabled ? 1 : 0);
    SetText(*command, "note", AInfo.Note);
    command->Execute();
    store.Commit();
}

// --- running ------------------------------------------------------------------------------------

bool TTasksModule::RunTask(const std::string& AName) {
    {
        const std::lock_guard lock(FLock);
        TTask* task = FindTaskByName(AName);
        if (task == nullptr) return false;
        // Only sets a flag; the run starts in the next Checkup. True therefore means that the task
        // was found, not that it ran, and several requests before one check lead to a single run.
        task->SetRunManually();
    }
    Trigger();
    return true;
}

bool TTasksModule::RunTaskByID(const std::string& AID) {
    {
        const std::lock_guard lock(FLock);
        TTask* task = FindTaskByID(AID);
        if (task == nullptr) return false;
        task->SetRunManually();
    }
    Trigger();
    return true;
}

bool TTasksModule::TrackWorker(std::unique_ptr<TThreadTaskExecute> AThread) {
    if (vqCore::ShuttingDown()) return false;
    const std::lock_guard lock(FWorkersLock);
    // Asked again because shutdown may have begun while this call waited for the lock, which
    // Shutdown holds as it waits for the workers. On a refusal the unstarted worker is destroyed
    // with the parameter, and TTask::RunTask clears FRunning.
    if (vqCore::ShuttingDown() || FShutdownDone) return false;
    // Finished workers are removed only here and in Shutdown, so the list can hold some until the
    // next start.
    for (size_t i = FWorkers.size(); i-- > 0;)
        if (FWorkers[i]->Finished()) FWorkers.erase(FWorkers.begin() + static_cast<long>(i));
    FWorkers.push_back(std::move(AThread));
    FWorkers.back()->Start();
    return true;
}

void TTasksModule::Tick() {
    try {
        const std::lock_guard lock(FLock);
        // A full load sets FLastLoadTime before it opens the database, so a failing load is tried
        // again after more than five minutes and not at every tick. The lock makes both loads one
        // step for other threads.
        if (rtl::MinutesBetween(Now(), FLastLoadTime) > 5) LoadData();
    } catch (const std::exception& e) {
        LogError(std::string("LoadData: ") + e.what());
    }
    try {
        Checkup();
    } catch (const std::exception& e) {
        LogError(std::string("Checkup: ") + e.what());
    }
    {
        const std::lock_guard lock(FTickLock);
        // Counts ticks whose load or check failed too, so a caller in WaitTicks is not left
        // waiting because of an error.
        ++FTicks;
    }
    FTickDone.notify_all();
}

Int64 TTasksModule::TickCount() const {
    const std::lock_guard lock(FTickLock);
    return FTicks;
}

bool TTasksModule::WaitTicks(Int64 ACount, Cardinal ATimeoutMS) const {
    std::unique_lock lock(FTickLock);
    // ACount is a total since the module was made, not a number of further ticks: with TickCount()
    // at 7, waiting for one more means passing 8. A total already reached returns true at once.
    return FTickDone.wait_for(lock, std::chrono::milliseconds(ATimeoutMS), [&] { return FTicks >= ACount; });
}

bool TTasksModule::WaitWorkers(Cardinal ATimeoutMS) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMS);
    for (;;) {
        bool running = false;
        {
            // The lock is released before the sleep so that new workers can be tracked meanwhile.
            // The state is looked at before the deadline, so a timeout of 0 still gives one real
            // answer.
            const std::lock_guard lock(FWorkersLock);
            for (const auto& worker : FWorkers)
                running = running || !worker->Finished();
        }
        if (!running) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TTasksModule::Checkup() {
    // Held for the whole check, so the lists cannot change under the loops. Workers started here
    // may execute at once, but they wait for this lock before recording their result.
    const std::lock_guard lock(FLock);
    const TDateTime now = Now();
    for (const auto& task : FTasks) {
        bool requested = false;
        {
            const std::lock_guard taskLock(task->FLock);
            // Read and cleared in one step, so a request made after this point is kept for the
            // next check. A request is used up even when the task is disabled or already running.
            requested = task->FRunManually;
            task->FRunManually = false;
        }
        if (!requested) continue;
        StartRun(*task, true, {});
        if (!task->Info.Disabled) task->Info.LastRun = now;
    }

    TStore store;
    for (const auto& schedule : FSchedules) {
        if (schedule->Info.Disabled) continue;
        // A schedule whose details cannot compute fails alone; the others
        // still run.
        TDateTime due = 0;
        try {
            due = schedule->GetDueTime(now);
        } catch (const std::exception& e) {
            LogError("Checkup failed for schedule " + schedule->Info.Name + ": " + e.what());
            continue;
        }
        // Each slot runs once: with LastRun at 10:00 a due time of 11:00 passes, LastRun then
        // becomes 11:00, and the same due time at the next check is skipped.
        if (due <= 0 || due <= schedule->Info.LastRun) continue;
        try {
            std::vector<std::string> ids;
            {
                auto linked =
                    store.Command("select task from schedules_info where schedule = ?schedule and task <> ''");
                SetText(*linked, "schedule", schedule->Info.ID);
                while (linked->Fetch()) {
                    const std::string id = Text(*linked, "task");
                    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
                }
            }
            // LastRun is left alone when nothing is linked, so the slot is not used up and can
            // still run if a task is linked before the next slot.
            if (ids.empty()) continue;
            for (const std::string& id : ids) {
                TTask* task = FindTaskByID(id);
                if (task == nullptr) continue;
                if (!task->Info.Disabled) StartRun(*task, false, schedule->Info.ID);
                // The slot counts as used for a disabled task too, so enabling it later does not
                // run the missed slot.
                if (due > task->Info.LastRun) task->Info.LastRun = due;
            }
            auto update = store.Command(
                "update schedules_info set last_run = ?last_run where schedule = ?schedule and schedule <> ''");
            SetText(*update, "last_run", vqTasks::DateText(due));
            SetText(*update, "schedule", schedule->Info.ID);
            update->Execute();
            // Commits this schedule's slot by itself and keeps the transaction usable for the next
            // schedule, so a later failure does not undo it. LastRun in memory moves only after
            // the commit, so it never runs ahead of the table.
            store.Conn.Transaction->CommitRetaining();
            schedule->Info.LastRun = due;
        } catch (const std::exception& e) {
            LogError(std::string("Checkup failed: ") + e.what());
            // A failure here ends the whole check, unlike one in GetDueTime, because the remaining
            // schedules share the same store. They are looked at again on the next tick.
            return;
        }
    }
    if (store.Conn.Transaction->Active()) store.Commit();
}

void TTasksModule::PostExecuted(const std::string& AID, const std::string& AScheduleID, const std::string& AFileName,
                                const std::string& Outputs, TDateTime AStarted, bool Manually, bool Status) {
    const std::lock_guard lock(FLock);
    const TDateTime finish = Now();
    if (AStarted <= 0) AStarted = finish;
    try {
        // The history row and the task's latest-run row are written in one transaction, so neither
        // appears without the other.
        TStore store;
        auto insert = store.Command("insert into exec_info (schedule, task, status, manually, run_date, finish_date, "
                                    "filename, outputs) values (coalesce(?schedule, ''), ?task, ?status, ?manually, "
                                    "?run_date, ?finish_date, coalesce(?filename, ''), coalesce(?outputs, ''))");
        SetText(*insert, "schedule", AScheduleID);
        SetText(*insert, "task", AID);
        insert->Param("status")->SetAsInteger(Status ? 1 : 0);
        insert->Param("manually")->SetAsInteger(Manually ? 1 : 0);
        SetText(*insert, "run_date", vqTasks::DateText(AStarted));
        SetText(*insert, "finish_date", vqTasks::DateText(finish));
        SetText(*insert, "filename", AFileName);
        SetText(*insert, "outputs", Outputs);
        insert->Execute();
        // Delete and insert together keep one row with an empty schedule per task, and also work
        // for a first run, when there is nothing to delete. Checkup and SaveTask leave such rows
        // out by testing for a non-empty schedule or task.
        auto drop = store.Command("delete from schedules_info where schedule = '' and task = ?task");
        SetText(*drop, "task", AID);
        drop->Execute();
        auto run = store.Command(
            "insert into schedules_info (schedule, task, status, last_run) values ('', ?task, ?status, ?last_run)");
        SetText(*run, "task", AID);
        run->Param("status")->SetAsInteger(Status ? 1 : 0);
        SetText(*run, "last_run", vqTasks::DateText(finish));
        run->Execute();
        store.Commit();
    } catch (const std::exception& e) {
        LogError("PostExecuted failed for task " + AID + " (schedule " + AScheduleID + "): " + e.what());
        // Passed on so that the caller learns of it; the worker logs it and still clears its
        // running flag.
        throw;
    }
}

void TTasksModule::ClearLogs() {
    const std::lock_guard lock(FLock);
    TStore store;
    // Only the history goes. The last_run values in schedules_info stay, so clearing the log does
    // not make old slots due again.
    store.Command("delete from exec_info")->Execute();
    store.Commit();
}

bool TTasksModule::Shutdown() {
    // Later calls, including the one from the destructor, do not wait again and return the first
    // result.
    if (FShutdownDone) return FShutdownSafe;
    FShutdownDone = true;
    // Comes first so that RunTask and TrackWorker refuse new work; the timer goes next, before the
    // wait, so no tick adds workers to the list being waited on.
    vqCore::BeginShutdown();
    FWorkerThread.reset();
    bool safe = true;
    {
        const std::lock_guard lock(FWorkersLock);
        // One deadline for all workers together, not one for each: with 10 seconds configured,
        // three slow workers share those 10 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FShutdownWaitMS);
        for (const auto& worker : FWorkers) {
            while (!worker->Finished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!worker->Finished()) {
                safe = false;
                break;
            }
        }
        // Cleared only when all have finished, because destroying a worker joins its thread and
        // would otherwise block past the deadline. A false result tells the caller that a task is
        // still running.
        if (safe) FWorkers.clear();
    }
    FShutdownSafe = safe;
    return safe;
}
