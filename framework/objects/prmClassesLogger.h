#pragma once

// Logger: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Logger
// ============================================================================

namespace prmClasses {

// The colours of log lines (0x00BBGGRR).
inline constexpr Integer clLogDefault = 0x1FFFFFFF; // the sink chooses
inline constexpr Integer clLogDarkRed = 0x0000008B; // LogErr
inline constexpr Integer clLogRed = 0x000000FF;     // "No Begin Tick" of EndTick
inline constexpr Integer clLogNavy = 0x00800000;    // elapsed times

// Set at start-up: elapsed-time lines are written in debug mode only.
extern std::atomic<bool> DebugMode;
// Set at start-up by console programs: with no sink installed their lines go
// to the base library's log dispatcher at once instead of waiting.
extern std::atomic<bool> IsConsole;

} // namespace prmClasses

// A high-resolution stopwatch over the monotonic clock.
class TStopwatch {
public:
    static TStopwatch StartNew() {
        TStopwatch watch;
        watch.Start();
        return watch;
    }
    // A running stopwatch keeps running.
    void Start();
    void Stop();
    // Stopped, nothing elapsed.
    void Reset();
    bool IsRunning() const { return FRunning; }
    TTimeSpan Elapsed() const;
    Int64 ElapsedMilliseconds() const;

private:
    using TClock = std::chrono::steady_clock;
    TClock::duration FElapsed{};
    TClock::time_point FStart{};
    bool FRunning = false;
};

struct TStopwatchHelper {
    // Reset and start.
    static void Restart(TStopwatch& Self);
    // Starts the stopwatch (a running one keeps running); when more than
    // AfterMS milliseconds have passed, restarts it and answers true. For
    // periodic work at most once per interval.
    static bool Restart(TStopwatch& Self, Integer AfterMS);
};

class TStopwatchItem : public TprmObject {
public:
    // Started at once.
    explicit TStopwatchItem(bool vDevDebug);
    std::string ClassName() const override { return "TStopwatchItem"; }
    TStopwatch& Stopwatch() { return FStopwatch; }
    bool DevDebug() const { return FDevDebug; }

private:
    TStopwatch FStopwatch;
    bool FDevDebug;
};

// The process's log. Lines go to the installed sink (ILogger) on the main
// thread, through its call queue and in the order written, from any thread;
// with no sink, a console program hands them to the base library's log
// dispatcher at once and any other program keeps them until a sink is
// installed. The logger holds the sink weakly: a sink that is freed is
// dropped, and lines wait again.
//
// Elapsed times: a process-wide stack of running stopwatches.
class TLogger : public TObject {
public:
    TLogger() = default;
    ~TLogger() override;
    std::string ClassName() const override { return "TLogger"; }

    // Empty text is dropped.
    void Write(const std::string& vLog, Integer vColor);
    void WriteLn(const std::string& vLog, Integer vColor);
    // The installed sink, nullptr when none (or when it was freed).
    std::shared_ptr<ILogger> Logger() const;
    // Installs (or removes, with nullptr) the sink; pending lines are handed
    // to a new sink at once, on the calling thread, as one text.
    void SetLogger(const std::shared_ptr<ILogger>& Value);
    // Lines waiting for a sink: the last MaxPendingLines, so a program that
    // never installs one does not grow without end.
    std::vector<std::string> PendingLines() const;
    static constexpr size_t MaxPendingLines = 10000;

    void BeginTick();
    // A stopwatch reported only while the development debugger is attached.
    void BeginTickDebug();
    // Pops the last stopwatch; in debug mode writes "[<elapsed>] <title>" in
    // navy and answers the milliseconds, else answers 0. With no stopwatch
    // writes "No Begin Tick" in red and answers 0.
    Integer EndTick(const std::string& vMsg);
    // Writes the top stopwatch's elapsed time (in any mode) without stopping
    // it and answers its milliseconds; "No Begin Tick" and 0 when none runs.
    Integer ShowTick(const std::string& vMsg);
    // "[<time span>] <title>"; nothing for an empty title.
    void TickMessage(TTimeSpan Elapsed, const std::string& vMsg);
    // "%-16s: %3d min  : %3d sec  : %3d msec"; nothing for an empty title.
    void TickMessage(Cardinal ElapsedMS, const std::string& vMsg);
    Integer TickCount() const;

    void Enter() { FLock.Enter(); }
    void Leave() { FLock.Leave(); }

private:
    void Route(const std::string& vLog, Integer vColor, bool Line);

    mutable TCriticalSection FLock;
    std::deque<std::string> FLogs; // pending lines
    std::weak_ptr<ILogger> FLogger;
    std::vector<std::unique_ptr<TStopwatchItem>> FTicks;
};

// A pool job that hands one line to the sink on the main thread.
class TLoggerPool : public TPoolObject {
public:
    TLoggerPool(std::string AName, const std::string& Text, Integer Color);
    std::string ClassName() const override { return "TLoggerPool"; }

protected:
    void DoProcess() override;
};

namespace prmClasses {

// Whether the development debugger is attached: never in this system.
bool IsDevDebugMode();
// IsDevDebugMode or DebugMode.
bool IsDebugMode();
// The logger, made on first use.
TLogger* Log();
void LogWrite(const std::string& Text);
void LogWrite(std::string_view Format, std::initializer_list<FormatArg> Args);
void LogLine(const std::string& Text, Integer Color);
// The colour (and LogErr's condition) must be of exactly its type, so that
// LogWriteln("x %d", {5}) is a format call and never a colour.
template <std::same_as<Integer> C = Integer> void LogWriteln(const std::string& Text, C Color = clLogDefault) {
    LogLine(Text, Color);
}
// An empty argument list writes the format text as it is.
void LogWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color = clLogDefault);
void LogWriteln(const TStrings& Lines);
// LogWriteln in debug mode only.
template <std::same_as<Integer> C = Integer> void DebugWriteln(const std::string& Text, C Color = clLogDefault) {
    if (IsDebugMode()) LogLine(Text, Color);
}
void DebugWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color = clLogDefault);
// When Condition holds: the text to the application message log, then in
// dark red to the log. Answers Condition.
bool LogError(bool Condition, const std::string& Text);
template <std::same_as<bool> B> bool LogErr(B Condition, const std::string& Text) {
    return LogError(Condition, Text);
}
template <std::same_as<bool> B>
bool LogErr(B Condition, std::string_view Format, std::initializer_list<FormatArg> Args) {
    return Condition && LogError(true, rtl::Format(Format, Args));
}
bool LogErr(const std::string& Text);
bool LogErr(std::string_view Format, std::initializer_list<FormatArg> Args);
void LogBeginTick();
void LogBeginTickDebug();
Integer LogEndTick(const std::string& Title);
Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args);
// Silent pops the stopwatch without writing.
Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args, bool Silent);
Integer LogShowTick(const std::string& Title);
Integer LogShowTick(std::string_view Format, std::initializer_list<FormatArg> Args);
// Times Proc; the tick ends also when Proc raises.
void LogTick(const std::string& Title, const std::function<void()>& Proc);
void LogTick(std::string_view Format, std::initializer_list<FormatArg> Args, const std::function<void()>& Proc);
// "[-][d.]hh:mm:ss[.fffffff]": days only when not 0, the ticks of the second
// only when not 0.
std::string TimeSpanText(TTimeSpan Value);

} // namespace prmClasses
