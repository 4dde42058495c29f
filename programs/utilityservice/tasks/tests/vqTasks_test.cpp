/*
 * Drives TTasksModule on a clock that the test sets and mostly without its timer, so that a call
 * of Checkup decides at one known moment what is due. Rows are written straight into the store
 * before Make() loads them. The tasks are probes that count their start and then wait at a gate,
 * which lets a test hold a run open while it deletes the task, asks again or shuts down. The usual
 * order is a request or a due slot, Checkup, WaitStarted, opening the gate and WaitWorkers, after
 * which exec_info is read.
 */
#include "programs/utilityservice/tasks/vqTasks.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "base/webservices/tests/kvServicesTesting.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// A kind whose runs wait at a gate the test opens.
struct TGate {
    // Guards the fields below, which the test and the worker threads share.
    std::mutex Lock;
    std::condition_variable Changed;
    // Open from the start, so a test that needs no overlap can ignore the gate.
    bool Open = true;
    // Counts over the life of the gate and is never reset, so a wait for a second run has to ask
    // for 2.
    int Started = 0;
    std::string LastParams;

    void Set(bool AOpen) {
        {
            const std::lock_guard lock(Lock);
            Open = AOpen;
        }
        // Wakes everyone, as the test and the runs wait on the same variable for different
        // conditions. The lock is already released, so a woken thread can take it at once.
        Changed.notify_all();
    }
    bool WaitStarted(int Count) {
        std::unique_lock lock(Lock);
        // Gives false after 10 seconds, so a run that never starts fails the test and does not
        // hang it.
        return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Started >= Count; });
    }
};

// Global because the registered factory makes probes without arguments, so they have no other way
// to find the gate of the current test.
TGate* gGate = nullptr;

class TProbeTask : public TTask {
public:
    std::string GetClassName() const override { return "Probe"; }
    // Reports its start and its params before it waits, so WaitStarted returns while the run is
    // still going. The wait gives up the lock, without which Set could never open the gate.
    void Execute(std::string& Output, bool& Success) override {
        std::unique_lock lock(gGate->Lock);
        ++gGate->Started;
        gGate->LastParams = Info.Params;
        gGate->Changed.notify_all();
        gGate->Changed.wait(lock, [] { return gGate->Open; });
        Output = "probe ran";
        Success = true;
    }
};

TDateTime At(Word Y, Word M, Word D, Word H = 0, Word N = 0) {
    return rtl::EncodeDateTime(Y, M, D, H, N, 0, 0);
}

class TasksTest : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        TCoreFixture::SetUp();
        gGate = &Gate;
    }
    void TearDown() override {
        // The order matters: the gate opens first so that a held run can end, then the scheduler
        // goes, and only then is the pointer cleared that its workers use.
        Gate.Set(true);
        Tasks.reset();
        gGate = nullptr;
        TCoreFixture::TearDown();
    }

    TTasksModule& Make(bool WithTimer = false) {
        TTasksModule::TOptions options;
        // Read through an atomic, since the scheduler may ask for the time on another thread while
        // the test moves it.
        options.Clock = [this] { return TDateTime(NowValue.load()); };
        options.StartTimer = WithTimer;
        // Passed with the options because rows are loaded during construction, and a task whose
        // kind is not yet registered would be left out.
        options.RegisterKinds = [](TTasksModule& M) {
            M.RegisterTask("Probe", [] { return std::make_unique<TProbeTask>(); });
        };
        Tasks = std::make_unique<TTasksModule>(options);
        return *Tasks;
    }
    void SetNow(TDateTime Value) { NowValue.store(Value); }

    // Writes the schedule in two places, the list in the task's row and a link row in
    // schedules_info. An empty schedule gives a list holding an empty id and no link, which leaves
    // the task to manual runs. The name is always "task " plus the id.
    void AddTask(const std::string& ID, const std::string& Schedule, bool Disabled = false,
                 const std::string& Kind = "Probe") {
        Execute("insert into tasks (id, name, kind, params, schedules, disabled) values ('" + ID + "', 'task " + ID +
                "', '" + Kind + "', '{}', '[\"" + Schedule + "\"]', " + (Disabled ? "1" : "0") + ")");
        if (!Schedule.empty())
            Execute("insert into schedules_info (schedule, task, status) values ('" + Schedule + "', '" + ID + "', 0)");
    }
    void AddSchedule(const std::string& ID, const std::string& Frequency, const std::string& Params,
                     const std::string& Start = "", int Every = 1) {
        Execute("insert into schedules (id, name, frequency, every, start_date, params) values ('" + ID +
                "', 'schedule " + ID + "', '" + Frequency + "', " + std::to_string(Every) + ", " +
                (Start.empty() ? std::string("null") : "'" + Start + "'") + ", '" + Params + "')");
    }
    std::string Runs(const std::string& Task) {
        return Query("select count(*) from exec_info where task = '" + Task + "'");
    }

    TGate Gate;
    std::atomic<double> NowValue{At(2025, 3, 5, 10)};
    // Declared last, so it would also be destroyed before the gate and the clock value that it
    // uses.
    std::unique_ptr<TTasksModule> Tasks;
};

TEST_F(TasksTest, UnknownKindsNeverLoadAndScheduleDefaultsApply) {
    Start({{"adminpassword", "x"}});
    AddTask("t1", "s1");
    AddTask("t2", "s1", false, "Nonsense");
    // An empty frequency and an interval of 0 load as every 1 minute, so at 10:00 the next slot is
    // 10:01. The unknown word "Yearly" keeps its schedule but gives it no usable frequency.
    AddSchedule("s1", "", "{}", "", 0);
    AddSchedule("s2", "Yearly", "{}");
    TTasksModule& tasks = Make();
    EXPECT_EQ(tasks.TaskCount(), 1u);
    EXPECT_NE(tasks.FindTaskByID("t1"), nullptr);
    EXPECT_EQ(tasks.FindTaskByID("t2"), nullptr);
    ASSERT_NE(tasks.FindScheduleByID("s1"), nullptr);
    EXPECT_EQ(tasks.FindScheduleByID("s1")->Info.Frequency, tsfMinutely);
    EXPECT_EQ(tasks.FindScheduleByID("s1")->Info.Every, 1);
    EXPECT_EQ(tasks.FindScheduleByID("s2")->Info.Frequency, tsfUnknown);
    // Tasks are found by name without regard to case.
    EXPECT_EQ(tasks.FindTaskByName("TASK T1")->Info.ID, "t1");
    // A task's next time: its schedule's next slot; none without a schedule.
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", tasks.FindTaskByID("t1")->GetNextTime()), "10:01");
    // The list names a schedule that does not exist, so after the reload there is no next time and
    // the result is 0.
    Execute("update tasks set schedules = '[\"gone\"]' where id = 't1'");
    tasks.LoadData();
    EXPECT_EQ(tasks.FindTaskByID("t1")->GetNextTime(), 0);
}

TEST_F(TasksTest, ARunningTaskOutlivesItsDeletedRow) {
    Start({{"adminpassword", "x"}});
    AddTask("t1", "");
    TTasksModule& tasks = Make();
    Gate.Set(false);
    ASSERT_TRUE(tasks.RunTask("task t1"));
    tasks.Checkup();
    ASSERT_TRUE(Gate.WaitStarted(1));
    Execute("delete from tasks");
    // Loading normally drops tasks whose row is gone, but this one is still in use by its worker.
    // It goes with the first load after the run has ended, and the run still gets its log row.
    tasks.LoadData();
    EXPECT_NE(tasks.FindTaskByID("t1"), nullptr) << "the running task stays";
    Gate.Set(true);
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    tasks.LoadData();
    EXPECT_EQ(tasks.FindTaskByID("t1"), nullptr);
    EXPECT_EQ(Runs("t1"), "1");
}

TEST_F(TasksTest, PasswordsAreStoredEncipheredReadBackAndNeverLogged) {
    // Made before the core starts, so that messages from the start are captured as well.
    kvtest::ServiceLog log;
    Start({{"adminpassword", "x"}});
    TTasksModule& tasks = Make();
    TTaskInfo info;
    info.Name = "backup";
    info.Kind = "Probe";
    info.Params = R"({"host":"db","password":"s3cret-pw"})";
    tasks.SaveTask(info);
    const std::string stored = Query("select params from tasks");
    EXPECT_EQ(stored.find("s3cret-pw"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"password\":\"enc1:"), std::string::npos) << stored;
    const fs::path key = Work() / "data" / "tasks.key";
    ASSERT_TRUE(fs::exists(key));
    // The key file, which exists after the first save, may be read and written by its owner and by
    // nobody else.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Saving again keeps the stored value enciphered once.
    EXPECT_EQ(vqTasks::ProtectParams(stored, Work().string() + "/"), stored);

    // A value of an older store, kept in the clear, still reads.
    Execute("insert into tasks (id, name, kind, params, schedules) values ('old', 'old', 'Probe', "
            "'{\"password\":\"clear-pw\"}', '[]')");
    tasks.LoadData();
    EXPECT_NE(tasks.FindTaskByName("backup")->Info.Params.find("s3cret-pw"), std::string::npos);
    EXPECT_NE(tasks.FindTaskByID("old")->Info.Params.find("clear-pw"), std::string::npos);

    // The run sees the clear value; the log never does.
    ASSERT_TRUE(tasks.RunTask("backup"));
    // The reload above has turned the stored value back into clear text, and that is what the
    // probe records.
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_NE(Gate.LastParams.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(log.Text().find("s3cret-pw"), std::string::npos);
    // Shows that the log did capture this run, without which the missing password would prove
    // nothing.
    EXPECT_NE(log.Text().find("Executing backup"), std::string::npos);

    // Another work folder's key does not open the value.
    EXPECT_ANY_THROW(vqTasks::UnprotectParams(stored, (Dir.Path() / "other").string() + "/"));
}

TEST_F(TasksTest, ThreeMissedDaysRunOnceAndThePastStartOnce) {
    Start({{"adminpassword", "x"}});
    AddSchedule("s1", "Daily", R"({"day":"08:00"})");
    AddSchedule("s2", "Daily", R"({"day":"09:00"})", "2025-01-01 09:00:00");
    AddTask("t1", "s1");
    AddTask("t2", "s2");
    // The clock stands at 10:00 on 5 March, so the slots at 08:00 on the 3rd, 4th and 5th were all
    // missed. They are made up by a single run, and last_run moves straight to the latest slot.
    // The second schedule has never run since its start in January and gets one run too.
    Execute("update schedules_info set last_run = '2025-03-02 08:00:00' where schedule = 's1'");
    TTasksModule& tasks = Make();
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "1");
    EXPECT_EQ(Runs("t2"), "1");
    EXPECT_EQ(Query("select last_run from schedules_info where schedule = 's1'"), "2025-03-05 08:00:00.000");
    // Reads as started by s1, not manual, successful, with the probe's output.
    EXPECT_EQ(Query("select schedule || ',' || manually || ',' || status || ',' || outputs from exec_info where task "
                    "= 't1'"),
              "s1,0,1,probe ran");
    // The row with an empty schedule holds the task's own last status, apart from the rows that
    // link it to schedules.
    EXPECT_EQ(Query("select status from schedules_info where schedule = '' and task = 't1'"), "1");
    // A second check at the same time finds nothing due, since the slots have already been
    // counted.
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "1");
    // At 08:01 the next day the 08:00 slot has passed but the one at 09:00 has not, so only t1
    // runs again.
    SetNow(At(2025, 3, 6, 8, 1));
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "2");
    EXPECT_EQ(Runs("t2"), "1");
}

TEST_F(TasksTest, DisabledTasksStillAdvanceTheirScheduleAndABadScheduleFailsAlone) {
    kvtest::ServiceLog log;
    Start({{"adminpassword", "x"}});
    // "25" is no valid time of day. Such a row still loads and fails only when it is checked, with
    // a log entry that names the schedule.
    AddSchedule("s1", "Daily", R"({"day":"25"})");
    AddSchedule("s2", "Daily", R"({"day":"08:00"})");
    AddSchedule("s3", "Daily", R"({"day":"08:00"})");
    AddSchedule("s4", "Daily", R"({"day":"08:00"})");
    AddTask("t1", "s1");
    AddTask("t2", "s2", true);
    AddTask("t3", "s3");
    TTasksModule& tasks = Make();
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "0");
    EXPECT_EQ(Runs("t2"), "0") << "a disabled task never starts";
    EXPECT_EQ(Runs("t3"), "1") << "a later schedule still runs";
    // The slot counts as passed although its task is disabled, so enabling the task later would
    // not set off a run for this morning.
    EXPECT_EQ(tasks.FindScheduleByID("s2")->Info.LastRun, At(2025, 3, 5, 8));
    EXPECT_EQ(Query("select last_run from schedules_info where schedule = 's2'"), "2025-03-05 08:00:00.000");
    EXPECT_EQ(tasks.FindScheduleByID("s4")->Info.LastRun, 0) << "no linked task, no advance";
    EXPECT_NE(log.Text().find("schedule s1"), std::string::npos);
    // The schedule is refused when saved.
    TScheduleInfo bad = tasks.FindScheduleByID("s1")->Info;
    // Rows written by SQL skip the check that SaveSchedule makes.
    EXPECT_ANY_THROW(tasks.SaveSchedule(bad));
}

TEST_F(TasksTest, TwoSchedulesDueTogetherStartTheTaskOnce) {
    Start({{"adminpassword", "x"}});
    AddSchedule("s1", "Daily", R"({"day":"08:00"})");
    AddSchedule("s2", "Hourly", R"({"minute":0})");
    AddTask("t1", "s1");
    // The task's own list names s1 alone; this link row is what ties it to s2 as well.
    Execute("insert into schedules_info (schedule, task, status) values ('s2', 't1', 0)");
    TTasksModule& tasks = Make();
    // Keeps the first run open through the whole check, so the second schedule is sure to meet a
    // running task. At 10:00 both are due, one for 08:00 and one for 10:00.
    Gate.Set(false);
    tasks.Checkup();
    ASSERT_TRUE(Gate.WaitStarted(1));
    Gate.Set(true);
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "1");
    EXPECT_EQ(tasks.FindScheduleByID("s2")->Info.LastRun, At(2025, 3, 5, 10)) << "the slot counts as done";
    EXPECT_EQ(tasks.FindTaskByID("t1")->Info.LastRun, At(2025, 3, 5, 10));
}

TEST_F(TasksTest, AManualRunDuringARunIsDropped) {
    Start({{"adminpassword", "x"}});
    AddTask("t1", "");
    TTasksModule& tasks = Make();
    Gate.Set(false);
    ASSERT_TRUE(tasks.RunTask("task t1"));
    tasks.Checkup();
    ASSERT_TRUE(Gate.WaitStarted(1));
    // The request is accepted, but the check that follows finds the task running and drops it.
    ASSERT_TRUE(tasks.RunTask("task t1"));
    tasks.Checkup();
    Gate.Set(true);
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    // A request that had been kept would start here, now that the task is free.
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "1");
    EXPECT_EQ(Query("select manually || ',' || schedule from exec_info"), "1,");
    EXPECT_FALSE(tasks.RunTask("no such task"));
}

TEST_F(TasksTest, TriggerRunsTheCheckAtOnce) {
    Start({{"adminpassword", "x"}});
    AddTask("t1", "");
    TTasksModule& tasks = Make(true);
    // The timer's first check must be over, so that the second can be put down to the request.
    ASSERT_TRUE(tasks.WaitTicks(1, 10000));
    ASSERT_TRUE(tasks.RunTask("task t1"));
    ASSERT_TRUE(tasks.WaitTicks(2, 10000)) << "the minute's wait is cut short";
    ASSERT_TRUE(Gate.WaitStarted(1));
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    EXPECT_EQ(Runs("t1"), "1");
}

TEST_F(TasksTest, ShutdownWaitsAtLeastASecondThenTheCoreRefuses) {
    kvtest::ServiceLog log;
    // Values out of range are raised to a lower bound: a shutdown wait of 0 becomes one second and
    // a process timeout of -5 becomes 0.
    Start({{"adminpassword", "x"}, {"tasks.shutdowntimeout", "0"}, {"tasks.processtimeout", "-5"}});
    AddTask("t1", "");
    TTasksModule& tasks = Make();
    EXPECT_EQ(tasks.ShutdownWaitMS(), 1000u);
    EXPECT_EQ(vqTasks::ProcessTimeout(), 0u);
    Gate.Set(false);
    ASSERT_TRUE(tasks.RunTask("task t1"));
    tasks.Checkup();
    ASSERT_TRUE(Gate.WaitStarted(1));
    // False means that a run was still going when the wait ended. The core is closed all the same,
    // and a second call gives the same answer.
    EXPECT_FALSE(tasks.Shutdown()) << "the run outlives the wait";
    EXPECT_FALSE(tasks.Shutdown());
    try {
        vqCore::Core();
        ADD_FAILURE() << "the core still answers";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Core is shutdowning");
    }
    // A run ending now cannot write its row.
    Gate.Set(true);
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    Tasks.reset();
    // The held run finishes after the core has closed, so writing its result fails and is only
    // logged, which leaves exec_info without a row.
    EXPECT_NE(log.Text().find("PostExecuted: Core is shutdowning"), std::string::npos) << log.Text();
    EXPECT_EQ(Runs("t1"), "0");
}

TEST_F(TasksTest, ClearLogsEmptiesTheExecutionLog) {
    Start({{"adminpassword", "x"}});
    AddTask("t1", "");
    TTasksModule& tasks = Make();
    tasks.RunTask("task t1");
    tasks.Checkup();
    ASSERT_TRUE(tasks.WaitWorkers(10000));
    // Proves that there was a row to clear before the log is emptied.
    EXPECT_EQ(Runs("t1"), "1");
    tasks.ClearLogs();
    EXPECT_EQ(Runs("t1"), "0");
}

} // namespace
