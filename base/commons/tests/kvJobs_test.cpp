/*
 * Drives the job manager with scripted steps on real threads and checks the log lines, the queue
 * and service counts, and the freeing of chains. A test launches jobs whose steps can block on an
 * event, pumps the main thread until an expected "job: step (State)" line arrives, then sets the
 * event or stops the job. Log lines come back through the callback that the fixture gives the
 * manager, and a shared counter of living steps shows when chains are gone. Pumping is part of the
 * protocol: log and progress calls are delivered on the main thread, so a test that merely slept
 * would not see them.
 */
#include "base/commons/kvJobs.h"

#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kvJobs;

namespace {

// Upper bound in milliseconds for one pumped wait. When it runs out the pump answers false and the
// assertion around it fails, so it limits how long a stuck job can hold up the run.
constexpr int kWaitMs = 10000;

// What a test step does in Execute.
enum class TBehaviour { Succeed, Fail, Throw, WaitForGate };

// A step that logs what it does and counts the living steps, so a test sees
// when a job has freed its chain. A waiting step watches only its own
// Terminated flag, as a step that knows nothing of its thread would.
class TTestStep : public TExecuteObject {
public:
    // AGate is borrowed and must outlive the step. WaitForGate dereferences it without a null
    // check, so that behaviour needs a gate; the others may leave it null.
    TTestStep(const std::string& AMessage, TBehaviour ABehaviour, TEvent* AGate = nullptr)
        : FBehaviour(ABehaviour), FGate(AGate) {
        SetMessage(AMessage);
        ++Live;
    }
    ~TTestStep() override { --Live; }

    void Execute() override {
        Log("inside " + Message());
        switch (FBehaviour) {
        case TBehaviour::Succeed:
            break;
        case TBehaviour::Fail:
            // A nonzero status fails the step without an exception. Unlike a throw, this kind of
            // failure can be passed over with eooIgnoreError.
            SetStatus(2);
            break;
        case TBehaviour::Throw:
            throw std::runtime_error("disk full in " + Message());
        case TBehaviour::WaitForGate:
            // The wait is cut into 5 ms slices so that termination is noticed soon after it is
            // asked for. Leaving early sets no status here; the "(Failed)" line of a stopped step
            // comes from Kill, which sets status 1.
            while (FGate->WaitFor(5) != wrSignaled)
                if (Terminated()) return;
            break;
        }
    }
    // The hint line makes it visible whether Done was called: after a success, and after a failed
    // status only when errors are ignored.
    void Done() override { Log("done " + Message(), TLogKind::lgHint); }

    // Shared by every test in the process, so a step left over from one test would upset the
    // counts of the next. TearDown therefore waits for zero.
    static inline std::atomic<int> Live{0};

private:
    TBehaviour FBehaviour;
    TEvent* FGate;
};

std::unique_ptr<TExecuteObject> Step(const std::string& Message, TBehaviour Behaviour, TEvent* Gate = nullptr) {
    return rtl::New<TTestStep>(Message, Behaviour, Gate);
}

// Three steps chained in order.
std::unique_ptr<TExecuteObject> Chain(std::unique_ptr<TExecuteObject> A, std::unique_ptr<TExecuteObject> B,
                                      std::unique_ptr<TExecuteObject> C) {
    // C must be attached before B is moved into A, because B is null after the move. The returned
    // head then owns the other two.
    B->SetNext(std::move(C));
    A->SetNext(std::move(B));
    return A;
}

struct TLine {
    std::string Text;
    TLogKind Kind;
    bool operator==(const TLine&) const = default;
};

// Lets gtest print readable lines when a comparison fails. The kind is shown as its number, since
// a scoped enum has no stream output of its own.
std::ostream& operator<<(std::ostream& Out, const TLine& Line) {
    return Out << "{" << Line.Text << ", " << static_cast<int>(Line.Kind) << "}";
}

// A manager whose log lines are collected on the main thread.
class kvJobs : public testing::Test {
protected:
    kvJobs()
        : Jobs(rtl::New<TJobs>([this](const std::string& S, TLogKind Kind) {
              // Only noted here and checked in TearDown. Lines has no lock and relies on these
              // calls coming on the main thread.
              if (!rtl::IsMainThread()) OffMainThread = true;
              Lines.push_back({S, Kind});
          })) {}

    void TearDown() override {
        // Needs a manager to be present, so a test that frees Jobs has to put another in its
        // place.
        Jobs->StopAll(true);
        // Stopping covers the jobs the manager still lists. Jobs it has already let go of may
        // still be ending, and the pump gives them the main thread until their steps are freed.
        EXPECT_TRUE(Pump([] { return TTestStep::Live == 0; })) << "job chains were not freed";
        EXPECT_FALSE(OffMainThread);
    }

    bool Pump(const std::function<bool()>& Done) { return rtl::ProcessPendingUntil(Done, kWaitMs); }
    // Searches everything logged since the last clear, so a line once seen stays found. Job and
    // step names within a test should differ, or a wait may be satisfied by an earlier job's line.
    bool Logged(const std::string& Text) const {
        for (const TLine& line : Lines)
            if (line.Text == Text) return true;
        return false;
    }
    bool PumpUntilLogged(const std::string& Text) {
        return Pump([&] { return Logged(Text); });
    }
    // Tells only that the manager lists no job. A job dropped from the lists may still be running,
    // which is why many waits also ask for Live to be 0.
    bool Idle() const { return Jobs->Pool().Count() == 0 && Jobs->Services().Count() == 0; }

    std::vector<TLine> Lines;
    bool OffMainThread = false;
    // Declared last so that it is destroyed first, while Lines and OffMainThread, which its
    // callback writes, still exist.
    std::unique_ptr<TJobs> Jobs;
};

TEST_F(kvJobs, OrdinaryJobsRunOneAtATimeInLaunchOrder) {
    TEvent gates[3];
    for (int i = 0; i < 3; ++i)
        Jobs->LaunchJob("job" + std::to_string(i), Step("s" + std::to_string(i), TBehaviour::WaitForGate, &gates[i]),
                        {});
    // The running job sits at index 0 and leaves the pool when it ends. For i = 1 the pool holds 3
    // - 1 = 2 jobs: job1 started, and job2 suspended behind it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string running = "job" + std::to_string(i) + ": s" + std::to_string(i) + " (Running)";
        ASSERT_TRUE(PumpUntilLogged(running));
        // Gives a queued job that was wrongly released time to start before the states are
        // checked.
        rtl::ProcessPending(30);
        ASSERT_EQ(Jobs->Pool().Count(), 3 - i);
        EXPECT_TRUE(Jobs->Pool()[0]->Started());
        for (Int64 k = 1; k < Jobs->Pool().Count(); ++k)
            EXPECT_TRUE(Jobs->Pool()[k]->Suspended()) << "queued job " << k << " started early";
        gates[i].SetEvent();
    }
    ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
    EXPECT_TRUE(Logged("job2: s2 (Done)"));
}

TEST_F(kvJobs, ImmediateServiceJobStartsBesideTheRunningJob) {
    TEvent ordinary, service;
    Jobs->LaunchJob("work", Step("long", TBehaviour::WaitForGate, &ordinary), {});
    ASSERT_TRUE(PumpUntilLogged("work: long (Running)"));
    Jobs->LaunchJob("watch", Step("loop", TBehaviour::WaitForGate, &service), {eooRunService, eooRunImmediately});
    ASSERT_TRUE(PumpUntilLogged("watch: loop (Running)"));
    // The service job is counted in Services and not in Pool, so the ordinary job is alone there.
    EXPECT_EQ(Jobs->Pool().Count(), 1);
    EXPECT_EQ(Jobs->Services().Count(), 1);
    service.SetEvent();
    ASSERT_TRUE(Pump([&] { return Jobs->Services().Count() == 0; }));
    ordinary.SetEvent();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
}

TEST_F(kvJobs, QueuedServiceJobLeavesTheQueueAndDoesNotHoldItUp) {
    TEvent first, service, next;
    Jobs->LaunchJob("first", Step("a", TBehaviour::WaitForGate, &first), {});
    Jobs->LaunchJob("service", Step("s", TBehaviour::WaitForGate, &service), {eooRunService});
    Jobs->LaunchJob("next", Step("b", TBehaviour::WaitForGate, &next), {});
    ASSERT_TRUE(PumpUntilLogged("first: a (Running)"));
    // Without eooRunImmediately a service job first queues in the pool like the others, hence 3.
    // Once its turn comes it moves to Services, leaving one job in each list below.
    EXPECT_EQ(Jobs->Pool().Count(), 3);
    first.SetEvent();
    // Both start once the first has ended, though the service job runs on.
    ASSERT_TRUE(PumpUntilLogged("service: s (Running)"));
    ASSERT_TRUE(PumpUntilLogged("next: b (Running)"));
    EXPECT_EQ(Jobs->Services().Count(), 1);
    EXPECT_EQ(Jobs->Pool().Count(), 1);
    service.SetEvent();
    next.SetEvent();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
}

TEST_F(kvJobs, ChainStopsAtAFailedStepUnlessErrorsAreIgnored) {
    struct Case {
        const char* Name;
        TExecuteObjectOptions Options;
        std::vector<TLine> Expected;
    };
    // Both cases run the same chain, whose second step sets a failed status. When the chain stops,
    // "done two" is missing and step three is not started. With eooIgnoreError Done is called, the
    // step is still reported as failed, and the chain goes on.
    const Case cases[] = {
        {"stops",
         {},
         {{"j: one (Running)", TLogKind::lgStartStatus},
          {"inside one", TLogKind::lgLog},
          {"done one", TLogKind::lgHint},
          {"j: one (Done)", TLogKind::lgEndStatus},
          {"j: two (Running)", TLogKind::lgStartStatus},
          {"inside two", TLogKind::lgLog},
          {"j: two (Failed)", TLogKind::lgEndStatus}}},
        {"goes on",
         {eooIgnoreError},
         {{"j: one (Running)", TLogKind::lgStartStatus},
          {"inside one", TLogKind::lgLog},
          {"done one", TLogKind::lgHint},
          {"j: one (Done)", TLogKind::lgEndStatus},
          {"j: two (Running)", TLogKind::lgStartStatus},
          {"inside two", TLogKind::lgLog},
          {"done two", TLogKind::lgHint},
          {"j: two (Failed)", TLogKind::lgEndStatus},
          {"j: three (Running)", TLogKind::lgStartStatus},
          {"inside three", TLogKind::lgLog},
          {"done three", TLogKind::lgHint},
          {"j: three (Done)", TLogKind::lgEndStatus}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases use the fixture's one manager, so the lines of the first would otherwise be
        // counted in the second.
        Lines.clear();
        Jobs->LaunchJob(
            "j",
            Chain(Step("one", TBehaviour::Succeed), Step("two", TBehaviour::Fail), Step("three", TBehaviour::Succeed)),
            c.Options);
        ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
        EXPECT_EQ(Lines, c.Expected);
    }
}

// Even eooIgnoreError does not carry a chain past an exception: steps two and three are not run
// and "done one" is not logged. The exception text gets a line of its own before the "(Failed)"
// line, and the next job starts as usual.
TEST_F(kvJobs, ExceptionInAStepIsReportedAndTheQueueGoesOn) {
    Jobs->LaunchJob(
        "bad",
        Chain(Step("one", TBehaviour::Throw), Step("two", TBehaviour::Succeed), Step("three", TBehaviour::Succeed)),
        {eooIgnoreError});
    Jobs->LaunchJob("good", Step("fine", TBehaviour::Succeed), {});
    ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
    const std::vector<TLine> expected = {
        {"bad: one (Running)", TLogKind::lgStartStatus},
        {"inside one", TLogKind::lgLog},
        {"disk full in one", TLogKind::lgEndStatus},
        {"bad: one (Failed)", TLogKind::lgEndStatus},
        {"good: fine (Running)", TLogKind::lgStartStatus},
        {"inside fine", TLogKind::lgLog},
        {"done fine", TLogKind::lgHint},
        {"good: fine (Done)", TLogKind::lgEndStatus},
    };
    EXPECT_EQ(Lines, expected);
}

// The silent option drops what the step logs itself, here "inside s" and "done s", while the job's
// own lines about its start and end remain.
TEST_F(kvJobs, SilentStepLogsOnlyItsStatusLines) {
    Jobs->LaunchJob("quiet", Step("s", TBehaviour::Succeed), {eooSilent});
    ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
    const std::vector<TLine> expected = {{"quiet: s (Running)", TLogKind::lgStartStatus},
                                         {"quiet: s (Done)", TLogKind::lgEndStatus}};
    EXPECT_EQ(Lines, expected);
}

TEST_F(kvJobs, NothingStartsDuringAnUpdate) {
    TEvent gate;
    Jobs->BeginUpdate();
    Jobs->BeginUpdate();
    Jobs->LaunchJob("a", Step("a", TBehaviour::WaitForGate, &gate), {});
    Jobs->LaunchJob("b", Step("b", TBehaviour::Succeed), {});
    // Updates nest: two calls of BeginUpdate need two of EndUpdate, so after this first one both
    // jobs must still be held.
    Jobs->EndUpdate();
    rtl::ProcessPending(50);
    EXPECT_TRUE(Lines.empty());
    EXPECT_TRUE(Jobs->Updateing());
    EXPECT_TRUE(Jobs->Pool()[0]->Suspended());
    Jobs->EndUpdate();
    EXPECT_FALSE(Jobs->Updateing());
    ASSERT_TRUE(PumpUntilLogged("a: a (Running)"));
    // Ending the update releases only the head of the queue; b still has to wait for a.
    EXPECT_TRUE(Jobs->Pool()[1]->Suspended());
    gate.SetEvent();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
}

TEST_F(kvJobs, StopCurrentKillsTheStepThatRuns) {
    TEvent never;
    bool finished = false;
    auto chain = Chain(Step("one", TBehaviour::Succeed), Step("two", TBehaviour::WaitForGate, &never),
                       Step("three", TBehaviour::Succeed));
    // Set on the head before the chain is moved into the job. The flag becomes true only if the
    // callback runs on the main thread, and it is expected although the step being killed is the
    // second one.
    chain->OnFinished = [&] { finished = rtl::IsMainThread(); };
    Jobs->LaunchJob("j", std::move(chain), {});
    ASSERT_TRUE(PumpUntilLogged("j: two (Running)"));
    Jobs->StopCurrent();
    ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
    EXPECT_TRUE(Logged("j: two (Failed)"));
    EXPECT_FALSE(Logged("j: three (Running)"));
    EXPECT_TRUE(finished);
}

TEST_F(kvJobs, StopAllWithWaitingReturnsWhenEveryJobHasEnded) {
    TEvent never;
    Jobs->LaunchJob("head", Step("h", TBehaviour::WaitForGate, &never), {});
    Jobs->LaunchJob("queued", Step("q", TBehaviour::WaitForGate, &never), {});
    Jobs->LaunchJob("svc1", Step("s1", TBehaviour::WaitForGate, &never), {eooRunService, eooRunImmediately});
    Jobs->LaunchJob("svc2", Step("s2", TBehaviour::WaitForGate, &never), {eooRunService, eooRunImmediately});
    ASSERT_TRUE(PumpUntilLogged("head: h (Running)"));
    ASSERT_TRUE(PumpUntilLogged("svc1: s1 (Running)"));
    ASSERT_TRUE(PumpUntilLogged("svc2: s2 (Running)"));
    // One step for each of the four jobs; the queued job's step lives too, though it has not run.
    ASSERT_EQ(TTestStep::Live, 4);

    Jobs->SetTerminated(true);
    Jobs->StopAll(true);
    // Checked with no pumping in between, so StopAll(true) itself must not return before the
    // threads have ended and their chains are freed.
    EXPECT_EQ(TTestStep::Live, 0);
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Logged("queued: q (Running)"));
}

TEST_F(kvJobs, StopAllWithoutWaitingLetsTheJobsFreeThemselves) {
    TEvent never;
    Jobs->LaunchJob("head", Step("h", TBehaviour::WaitForGate, &never), {});
    Jobs->LaunchJob("queued", Step("q", TBehaviour::WaitForGate, &never), {});
    Jobs->LaunchJob("svc", Step("s", TBehaviour::WaitForGate, &never), {eooRunService, eooRunImmediately});
    ASSERT_TRUE(PumpUntilLogged("head: h (Running)"));
    ASSERT_TRUE(PumpUntilLogged("svc: s (Running)"));
    Jobs->StopAll(false);
    // The lists are emptied at once, while the two started jobs are still ending on their own. Of
    // the three steps only that of the queued job is gone, which leaves 2.
    EXPECT_TRUE(Idle());
    EXPECT_EQ(TTestStep::Live, 2); // the queued job was freed at once
    ASSERT_TRUE(Pump([] { return TTestStep::Live == 0; }));
    EXPECT_TRUE(Logged("head: h (Failed)"));
    EXPECT_TRUE(Logged("svc: s (Failed)"));
}

TEST_F(kvJobs, ManagerFreedWhileAJobRunsIsNotTouchedByIt) {
    TEvent gate;
    Jobs->LaunchJob("running", Step("r", TBehaviour::WaitForGate, &gate), {});
    Jobs->LaunchJob("queued", Step("q", TBehaviour::Succeed), {});
    ASSERT_TRUE(PumpUntilLogged("running: r (Running)"));
    Jobs.reset();
    // Freeing the manager also frees the queued job; the running one keeps its step until the gate
    // opens and it ends by itself.
    EXPECT_EQ(TTestStep::Live, 1);
    gate.SetEvent();
    ASSERT_TRUE(Pump([] { return TTestStep::Live == 0; }));
    // TearDown calls StopAll through Jobs, so it needs a manager again. A null log callback is
    // accepted.
    Jobs = rtl::New<TJobs>(nullptr);
}

TEST_F(kvJobs, LogThatFailsOnTheMainThreadEndsOnlyThatJob) {
    Jobs->OnLog = [this](const std::string& S, TLogKind Kind) {
        // Throws for this one text only, so that the message of the exception can itself be logged
        // afterwards. The failure is then reported like one thrown by the step.
        if (S == "inside boom") throw std::runtime_error("log sink gone");
        Lines.push_back({S, Kind});
    };
    Jobs->LaunchJob("a", Step("boom", TBehaviour::Succeed), {});
    Jobs->LaunchJob("b", Step("fine", TBehaviour::Succeed), {});
    ASSERT_TRUE(Pump([&] { return Idle() && TTestStep::Live == 0; }));
    EXPECT_TRUE(Logged("log sink gone"));
    EXPECT_TRUE(Logged("a: boom (Failed)"));
    EXPECT_TRUE(Logged("b: fine (Done)"));
}

// --- execute objects -----------------------------------------------------------------------------------------------

class TCountingStep : public TProgressExecuteObject {
public:
    void Execute() override {
        for (int i = 1; i <= 4; ++i)
            SetProgress(i * 25.0, "part " + std::to_string(i));
    }
};

TEST_F(kvJobs, ProgressIsDeliveredOnTheMainThreadAndResetAtTheEnd) {
    std::vector<std::pair<double, std::string>> seen;
    bool offMain = false;
    auto step = rtl::New<TCountingStep>();
    EXPECT_EQ(step->ExecuteName(), "Run");
    step->OnPercentProgress = [&](double Percent, const std::string& Message) {
        if (!rtl::IsMainThread()) offMain = true;
        seen.emplace_back(Percent, Message);
    };
    TCountingStep* raw = step.get();
    // Declared after seen and offMain, so it is destroyed before the variables that the progress
    // callback writes to.
    TJobs jobs(nullptr);
    jobs.LaunchJob("count", std::move(step), {});
    // The step reports four times, at 25, 50, 75 and 100. The fifth report, 0 with an empty
    // message, is the reset made after Execute.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return seen.size() == 5; }, kWaitMs));
    const std::vector<std::pair<double, std::string>> expected = {
        {25, "part 1"}, {50, "part 2"}, {75, "part 3"}, {100, "part 4"}, {0, ""}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(raw->ProgressPercent(), 0); // the job waits for the main thread before it ends
    EXPECT_FALSE(offMain);
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return jobs.Pool().Count() == 0; }, kWaitMs));
}

TEST_F(kvJobs, ExecuteObjectBasics) {
    auto step = rtl::New<TTestStep>("s", TBehaviour::Succeed);
    EXPECT_EQ(step->ExecuteName(), "Execute");
    step->SetNext(rtl::New<TTestStep>("n", TBehaviour::Succeed));
    try {
        step->SetNext(rtl::New<TTestStep>("again", TBehaviour::Succeed));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Alread you set FNext");
    }
    step->Log("no thread: dropped");
    // Works on a step that was never launched: it sets both the status and the Terminated flag
    // that a waiting step polls.
    step->Kill();
    EXPECT_EQ(step->Status(), 1);
    EXPECT_TRUE(step->Terminated());
    int finished = 0;
    step->OnFinished = [&] { ++finished; };
    step->Finished();
    EXPECT_EQ(finished, 1);
    step.reset();
    // Covers the whole chain as well as the step refused above, which must not be leaked when
    // SetNext throws.
    EXPECT_EQ(TTestStep::Live, 0);

    TJobs jobs(nullptr);
    EXPECT_THROW(jobs.LaunchJob("none", nullptr, {}), EArgumentNilException);
}

TEST_F(kvJobs, JobThreadOwnedByItsCaller) {
    std::vector<std::string> lines;
    auto job = rtl::New<TJobThread>([&](const std::string& S, TLogKind) { lines.push_back(S); });
    job->SetMessage("own");
    // SetExecuteObject hands back the step it replaces, and the caller then owns it; the first
    // call has nothing to return.
    EXPECT_EQ(job->SetExecuteObject(Step("s", TBehaviour::Succeed)), nullptr);
    auto previous = job->SetExecuteObject(Step("t", TBehaviour::Succeed));
    EXPECT_EQ(previous->Message(), "s");
    previous.reset();
    job->Start();
    job->WaitFor();
    // Compared right after WaitFor without any pumping, so all four lines must have been delivered
    // by the time it returns.
    EXPECT_EQ(lines, (std::vector<std::string>{"own: t (Running)", "inside t", "done t", "own: t (Done)"}));
    job.reset();
    EXPECT_EQ(TTestStep::Live, 0);
}

} // namespace
