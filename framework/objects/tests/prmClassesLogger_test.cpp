/*
 * Follows log lines from the write calls to a recording sink. Without a sink, lines wait in a
 * bounded list and are handed over as one block when a sink is installed; with one, they go
 * through the main thread's queue, which a test must run before it can see them. Console mode
 * bypasses both and writes at once. The logger is shared by the whole process, so the fixture
 * resets it around its tests. Stopwatch ticks, their text formats, error logging and pooled lines
 * build on the same path.
 */
#include "framework/objects/prmClasses.h"

#include "base/net/kvLogs.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace prmClasses;

namespace {

// Whether Text is Prefix, then digits, then Suffix (the only varying part of
// a tick line is its elapsed time).
bool DigitsBetween(const std::string& Text, std::string_view Prefix, std::string_view Suffix) {
    // At least one character must remain between the two parts. This test also comes first to keep
    // the length computed below from going under zero when prefix and suffix would overlap.
    if (Text.size() <= Prefix.size() + Suffix.size() || !Text.starts_with(Prefix) || !Text.ends_with(Suffix))
        return false;
    const std::string middle = Text.substr(Prefix.size(), Text.size() - Prefix.size() - Suffix.size());
    // Spaces count as digits because short millisecond values are padded on the left, as in "  5
    // msec".
    return middle.find_first_not_of("0123456789 ") == std::string::npos;
}

// One recorded call. Line tells a full line from a plain write, and Thread is the thread on which
// the sink was called.
struct TLine {
    std::string Text;
    Integer Color;
    bool Line;
    std::thread::id Thread;
};

// A sink that records what reaches it.
class TRecordingSink : public ILogger {
public:
    void LogWrite(const std::string& S, Integer vColor) override { Add(S, vColor, false); }
    void LogWriteLn(const std::string& S, Integer vColor) override { Add(S, vColor, true); }

    std::vector<TLine> Lines() const {
        // Returns a copy made under the lock, so a test can walk through the lines without holding
        // up or racing a writer.
        std::lock_guard lock(FMutex);
        return FLines;
    }
    size_t Count() const {
        std::lock_guard lock(FMutex);
        return FLines.size();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // Lines takes the lock itself. Holding it here as well would deadlock, since the mutex is
        // not recursive.
        for (const TLine& line : Lines())
            texts.push_back(line.Text);
        return texts;
    }

private:
    void Add(const std::string& S, Integer vColor, bool Line) {
        std::lock_guard lock(FMutex);
        FLines.push_back(TLine{S, vColor, Line, std::this_thread::get_id()});
    }
    mutable std::mutex FMutex;
    std::vector<TLine> FLines;
};

// Every test starts with a logger without sink, pending lines or ticks, in
// neither debug nor console mode.
class TLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // The order matters. The modes go off first, so that ending leftover ticks writes nothing.
    // Then the queue is run until it is empty, a temporary sink takes the waiting lines, and
    // removing that sink leaves the logger without one.
    static void Reset() {
        DebugMode = false;
        IsConsole = false;
        while (rtl::ProcessPending(0)) {
        }
        auto drain = std::make_shared<TRecordingSink>();
        Log()->SetLogger(drain); // takes the pending lines
        Log()->SetLogger(nullptr);
        // Ends only ticks that exist, because ending one on an empty stack would write a message
        // that the next test would find waiting.
        while (Log()->TickCount() > 0)
            Log()->EndTick("");
    }

    // Runs the main thread's queue until the sink holds Count lines.
    static bool PumpUntil(const TRecordingSink& Sink, size_t Count) {
        // Delivery happens on the thread that runs the queue, so a plain wait for the count would
        // never see it change.
        return rtl::ProcessPendingUntil([&] { return Sink.Count() >= Count; }, 5000);
    }
};

} // namespace

TEST_F(TLoggerTest, PendingLinesReachTheFirstSinkAsOneBlock) {
    LogWriteln("first");
    LogWriteln("second %d", {2});
    LogWrite("third");
    EXPECT_EQ((std::vector<std::string>{"first", "second 2", "third"}), Log()->PendingLines());

    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    ASSERT_EQ(1u, sink->Count()) << "at once, on the installing thread";
    // In the block a line feed follows the plain write "third" as well, so the difference between
    // the two write calls is lost for waiting lines.
    EXPECT_EQ("first\nsecond 2\nthird\n", sink->Lines()[0].Text);
    EXPECT_EQ(clLogDefault, sink->Lines()[0].Color);
    EXPECT_TRUE(Log()->PendingLines().empty());

    LogWriteln("later", clLogRed);
    EXPECT_EQ(1u, sink->Count()) << "later lines wait for the main thread's queue";
    ASSERT_TRUE(PumpUntil(*sink, 2));
    EXPECT_EQ("later", sink->Lines()[1].Text);
    EXPECT_EQ(clLogRed, sink->Lines()[1].Color);
}

TEST_F(TLoggerTest, PendingLinesKeepTheLatest) {
    // Five lines too many push out the oldest five, numbers 0 to 4, so the list starts at 5 and
    // ends at the maximum plus 4.
    for (size_t i = 0; i < TLogger::MaxPendingLines + 5; ++i)
        LogWriteln("line %d", {static_cast<Int64>(i)});
    const std::vector<std::string> pending = Log()->PendingLines();
    ASSERT_EQ(TLogger::MaxPendingLines, pending.size());
    EXPECT_EQ("line 5", pending.front());
    EXPECT_EQ("line " + std::to_string(TLogger::MaxPendingLines + 4), pending.back());
}

TEST_F(TLoggerTest, EmptyTextIsDropped) {
    LogWriteln("");
    EXPECT_TRUE(Log()->PendingLines().empty());
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    LogWriteln("");
    LogWrite("");
    EXPECT_FALSE(rtl::ProcessPending(0)) << "nothing was queued";
    EXPECT_EQ(0u, sink->Count());
}

TEST_F(TLoggerTest, FormatsOnlyWithArguments) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    LogWriteln("100% sure", {});
    LogWriteln("%d%%", {50});
    LogWrite("w%s", {"rite"});
    ASSERT_TRUE(PumpUntil(*sink, 3));
    const std::vector<TLine> lines = sink->Lines();
    EXPECT_EQ("100% sure", lines[0].Text) << "an empty argument list writes the text as it is";
    EXPECT_EQ("50%", lines[1].Text);
    EXPECT_EQ("write", lines[2].Text);
    EXPECT_FALSE(lines[2].Line);
    EXPECT_THROW(LogWriteln("%d", {"text"}), Exception) << "a format error reaches the caller";
}

TEST_F(TLoggerTest, LinesOfWorkerThreadsArriveOnTheMainThreadInOrder) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
                LogWriteln("t%d:%d", {t, i});
        });
    for (std::thread& worker : workers)
        worker.join();
    // The workers have been joined and the queue has not been run yet, so this zero does not
    // depend on timing.
    EXPECT_EQ(0u, sink->Count()) << "nothing reaches the sink off the main thread";
    ASSERT_TRUE(PumpUntil(*sink, Threads * PerThread));

    // Holds the next number expected from each thread. Lines of different threads may mix freely,
    // but within one thread they must count up from 0 without a gap.
    std::vector<int> next(Threads, 0);
    for (const TLine& line : sink->Lines()) {
        EXPECT_EQ(std::this_thread::get_id(), line.Thread);
        int t = 0, i = 0;
        ASSERT_EQ(2, std::sscanf(line.Text.c_str(), "t%d:%d", &t, &i));
        EXPECT_EQ(next[static_cast<size_t>(t)]++, i) << "each thread's lines in the order written";
    }
}

TEST_F(TLoggerTest, AFreedSinkIsDroppedAndLinesWaitAgain) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    LogWriteln("queued");
    std::weak_ptr<TRecordingSink> watch = sink;
    // The logger does not keep the sink alive: dropping this last reference frees it, and Logger
    // then answers null.
    sink.reset(); // the screen that showed the log goes away
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(nullptr, Log()->Logger());
    rtl::ProcessPending(0); // the queued line finds no sink

    LogWriteln("waiting");
    // The line queued for the freed sink is lost, not put back among the waiting ones.
    EXPECT_EQ((std::vector<std::string>{"waiting"}), Log()->PendingLines());

    auto second = std::make_shared<TRecordingSink>();
    Log()->SetLogger(second);
    EXPECT_EQ((std::vector<std::string>{"waiting\n"}), second->Texts());
}

TEST_F(TLoggerTest, ARemovedSinkGetsNothingStillQueued) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    LogWriteln("queued");
    Log()->SetLogger(nullptr);
    rtl::ProcessPending(0);
    // The sink is still alive here, so the zero is due to its removal and not to its being freed.
    EXPECT_EQ(0u, sink->Count());
}

TEST_F(TLoggerTest, ConsoleProgramsWriteAtOnceToTheDispatcher) {
    // The handler holds its own reference, so the vector exists for as long as the handler does,
    // even after this test returns.
    auto captured = std::make_shared<std::vector<std::string>>();
    kvLogs::InstallEventLog([captured](const std::string& S) { captured->push_back(S); }, lglInfo);
    IsConsole = true;
    LogWriteln("to the console");
    LogWrite("no line end");
    kvLogs::ChangeLogLevel<TEventLog>(false);
    // Full lines end in carriage return and line feed here, unlike the bare line feed of a pending
    // block, and a plain write gets no ending. The queue is not run because console output does
    // not pass through it.
    EXPECT_EQ((std::vector<std::string>{"to the console\r\n", "no line end"}), *captured);
    EXPECT_TRUE(Log()->PendingLines().empty());
}

TEST_F(TLoggerTest, TicksWriteInDebugModeOnly) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);

    LogBeginTick();
    // Outside debug mode ending a tick returns 0 and writes nothing, but it still has to take the
    // tick off the stack.
    EXPECT_EQ(0, LogEndTick("quiet"));
    EXPECT_EQ(0, Log()->TickCount());

    DebugMode = true;
    LogBeginTick();
    TThread::Sleep(5);
    const Integer ms = LogEndTick("work %s", {"done"});
    // Only a lower bound can be checked, since a sleep may last longer than asked.
    EXPECT_GE(ms, 5);
    ASSERT_TRUE(PumpUntil(*sink, 1));
    const TLine line = sink->Lines()[0];
    EXPECT_TRUE(DigitsBetween(line.Text, "[00:00:00.", "] work done")) << line.Text;
    EXPECT_EQ(std::string("[00:00:00.0000000] work done").size(), line.Text.size());
    EXPECT_EQ(clLogNavy, line.Color);

    LogBeginTickDebug();
    EXPECT_EQ(0, LogEndTick("debugger only")) << "no development debugger is ever attached";
    LogBeginTick();
    // The final argument suppresses the line even in debug mode. The tick is still removed, as the
    // count below shows.
    LogEndTick("silent %d", {1}, true);
    EXPECT_EQ(0, Log()->TickCount());
    EXPECT_FALSE(rtl::ProcessPending(0));
    EXPECT_EQ(1u, sink->Count());
}

TEST_F(TLoggerTest, TicksAreOneStackForTheProcess) {
    DebugMode = true;
    LogBeginTick();
    // Joined at once, so the worker's tick is certain to lie on top of the one pushed before it.
    std::thread([] { LogBeginTick(); }).join();
    EXPECT_EQ(2, Log()->TickCount());
    LogEndTick(""); // its elapsed time depends on the machine's load
    EXPECT_EQ(1, Log()->TickCount()) << "the last pushed, whoever pushed it";
    LogEndTick("");
}

TEST_F(TLoggerTest, NoBeginTick) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    // With no tick on the stack both calls return 0 and write a message, even outside debug mode.
    // The colour tells them apart: red when ending, the default when showing.
    EXPECT_EQ(0, LogEndTick("x"));
    EXPECT_EQ(0, LogShowTick("x"));
    ASSERT_TRUE(PumpUntil(*sink, 2));
    const std::vector<TLine> lines = sink->Lines();
    EXPECT_EQ("No Begin Tick", lines[0].Text);
    EXPECT_EQ(clLogRed, lines[0].Color);
    EXPECT_EQ("No Begin Tick", lines[1].Text);
    EXPECT_EQ(clLogDefault, lines[1].Color);
}

TEST_F(TLoggerTest, ShowTickKeepsTheStopwatchRunning) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    LogBeginTick();
    LogShowTick("step");
    EXPECT_EQ(1, Log()->TickCount());
    ASSERT_TRUE(PumpUntil(*sink, 1)) << "written also outside debug mode";
    const std::string text = sink->Lines()[0].Text;
    // Title and numbers are padded to fixed widths, 16 characters and 3 digits. The check holds as
    // long as the step takes less than a second.
    EXPECT_TRUE(DigitsBetween(text, "step            :   0 min  :   0 sec  : ", " msec")) << text;
    EXPECT_EQ(std::string("step            :   0 min  :   0 sec  :   5 msec").size(), text.size());
}

TEST_F(TLoggerTest, TickLineFormats) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    // The type of the argument selects the format: a Cardinal is a number of milliseconds, split
    // into minutes, seconds and rest, while a time span prints in brackets. 61234 is 60000 + 1000
    // + 234, so 1 min, 1 sec, 234 msec.
    Log()->TickMessage(Cardinal{61234}, "step");
    // Minutes are not carried into hours: 3723004 is 62 * 60000 + 3004. A title longer than the
    // column is written in full and moves the rest to the right.
    Log()->TickMessage(Cardinal{3723004}, "a title longer than sixteen");
    // An empty title writes nothing, which is why four calls give three lines.
    Log()->TickMessage(Cardinal{5}, "");
    Log()->TickMessage(TTimeSpan(std::chrono::milliseconds(1500)), "span");
    ASSERT_TRUE(PumpUntil(*sink, 3));
    EXPECT_EQ((std::vector<std::string>{"step            :   1 min  :   1 sec  : 234 msec",
                                        "a title longer than sixteen:  62 min  :   3 sec  :   4 msec",
                                        "[00:00:01.5000000] span"}),
              sink->Texts());
    EXPECT_EQ(clLogNavy, sink->Lines()[0].Color);
}

TEST(TimeSpanText, DaysAndFractionsOnlyWhenPresent) {
    using std::chrono::hours;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        TTimeSpan Span;
        const char* Text;
    };
    // A span counts units of 100 nanoseconds, so 1 appears in the seventh decimal. 26 hours become
    // one day and 2 hours, and a negative span carries a single sign in front: -61500 ms is minus
    // 1 minute 1.5 seconds.
    const Case cases[] = {
        {TTimeSpan(0), "00:00:00"},
        {TTimeSpan(seconds(59)), "00:00:59"},
        {TTimeSpan(milliseconds(1500)), "00:00:01.5000000"},
        {TTimeSpan(1), "00:00:00.0000001"},
        {TTimeSpan(hours(26)), "1.02:00:00"},
        {TTimeSpan(-milliseconds(61500)), "-00:01:01.5000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Text, TimeSpanText(c.Span));
    }
}

TEST_F(TLoggerTest, LogTickEndsTheTickWhenTheWorkRaises) {
    LogTick("work", [] {});
    EXPECT_EQ(0, Log()->TickCount());
    // The exception passes through to the caller, but the tick must be gone by then, or later
    // ticks would be matched with the wrong start.
    EXPECT_THROW(LogTick("fails %d", {1}, [] { throw Exception("boom"); }), Exception);
    EXPECT_EQ(0, Log()->TickCount());
}

TEST_F(TLoggerTest, LogErrAlsoWritesTheApplicationMessageLog) {
    kvtest::TempDir dir;
    // Sends the message log into the temporary directory. Declared after it, so the environment is
    // restored before the directory is removed.
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);

    // LogErr returns its condition, so a caller can test and log in one expression; a false
    // condition logs nothing.
    EXPECT_FALSE(LogErr(false, "not an error"));
    EXPECT_TRUE(LogErr(true, "it failed: %d", {42}));
    EXPECT_TRUE(LogErr("again"));
    ASSERT_TRUE(PumpUntil(*sink, 2));
    EXPECT_EQ((std::vector<std::string>{"it failed: 42", "again"}), sink->Texts());
    EXPECT_EQ(clLogDarkRed, sink->Lines()[0].Color);

    // The file is written through the service pool, so reading it before the pool is idle could
    // miss the message.
    ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(5000));
    const std::string file = pmpUtils::AppLogFolder() + pmpUtils::AppLogName("", rtl::Now());
    const std::string logged = pmpUtils::FileText(file, false);
    EXPECT_NE(std::string::npos, logged.find(";it failed: 42")) << logged;
    EXPECT_EQ(std::string::npos, logged.find("not an error"));
}

TEST_F(TLoggerTest, PooledLinesReachTheSink) {
    auto sink = std::make_shared<TRecordingSink>();
    Log()->SetLogger(sink);
    // The pool object only passes its text and colour on. Delivery still goes through the main
    // thread's queue, as the thread id below confirms.
    pmpClasses::NewPoolObject<TLoggerPool>("line", "from the pool", clLogNavy);
    ASSERT_TRUE(PumpUntil(*sink, 1));
    EXPECT_EQ("from the pool", sink->Lines()[0].Text);
    EXPECT_EQ(clLogNavy, sink->Lines()[0].Color);
    EXPECT_EQ(std::this_thread::get_id(), sink->Lines()[0].Thread);
}

TEST(TStopwatchHelper, RestartAtMostOncePerInterval) {
    TStopwatch watch;
    // The first call finds the watch stopped, starts it and answers false. Later calls answer true
    // only once the interval has passed, and then begin a new one, which is why the call right
    // after a true answers false again.
    EXPECT_FALSE(TStopwatchHelper::Restart(watch, 30)) << "starts it";
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_FALSE(TStopwatchHelper::Restart(watch, 30));
    TThread::Sleep(40);
    EXPECT_TRUE(TStopwatchHelper::Restart(watch, 30));
    EXPECT_FALSE(TStopwatchHelper::Restart(watch, 30)) << "restarted";
    watch.Stop();
    const Int64 stopped = watch.ElapsedMilliseconds();
    TThread::Sleep(5);
    EXPECT_EQ(stopped, watch.ElapsedMilliseconds());
    // Without an interval the watch is started again unconditionally, even from the stopped state.
    TStopwatchHelper::Restart(watch);
    EXPECT_TRUE(watch.IsRunning());
}
