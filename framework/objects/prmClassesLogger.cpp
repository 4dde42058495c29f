// The framework's log: routing to the sink, the console or the pending
// lines, and the stack of elapsed-time stopwatches.

#include "framework/objects/prmClasses.h"

#include "base/net/kvLogs.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <mutex>

namespace prmClasses {

std::atomic<bool> DebugMode{false};
std::atomic<bool> IsConsole{false};

} // namespace prmClasses

namespace {

// The process's logger: made on first use and never freed, so that a thread
// still running while the process ends (the pool's worker freeing a report)
// can log to the very end instead of writing into a freed logger.
struct TLoggerHolder {
    std::mutex Mutex;
    std::unique_ptr<TLogger> Logger;
};

TLoggerHolder& Holder() {
    static TLoggerHolder& holder = *new TLoggerHolder;
    return holder;
}

// The logger when it exists; never makes one.
TLogger* CurrentLogger() {
    TLoggerHolder& holder = Holder();
    std::lock_guard lock(holder.Mutex);
    return holder.Logger.get();
}

// Runs on the main thread: the sink is read again, so a sink removed or
// freed since the line was queued receives nothing.
void Deliver(const std::string& Text, Integer Color, bool Line) {
    TLogger* logger = CurrentLogger();
    if (logger == nullptr) return;
    const std::shared_ptr<ILogger> sink = logger->Logger();
    if (!sink) return;
    if (Line)
        sink->LogWriteLn(Text, Color);
    else
        sink->LogWrite(Text, Color);
}

} // namespace

// --- TStopwatch ---------------------------------------------------------------------------------

void TStopwatch::Start() {
    if (FRunning) return;
    FStart = TClock::now();
    FRunning = true;
}

void TStopwatch::Stop() {
    if (!FRunning) return;
    FElapsed += TClock::now() - FStart;
    FRunning = false;
}

void TStopwatch::Reset() {
    FElapsed = {};
    FRunning = false;
}

TTimeSpan TStopwatch::Elapsed() const {
    TClock::duration elapsed = FElapsed;
    if (FRunning) elapsed += TClock::now() - FStart;
    return std::chrono::duration_cast<TTimeSpan>(elapsed);
}

Int64 TStopwatch::ElapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
}

void TStopwatchHelper::Restart(TStopwatch& Self) {
    Self.Reset();
    Self.Start();
}

bool TStopwatchHelper::Restart(TStopwatch& Self, Integer AfterMS) {
    Self.Start();
    if (Self.ElapsedMilliseconds() <= AfterMS) return false;
    Restart(Self);
    return true;
}

TStopwatchItem::TStopwatchItem(bool vDevDebug) : FDevDebug(vDevDebug) {
    FStopwatch.Start();
}

// --- TLogger ------------------------------------------------------------------------------------

TLogger::~TLogger() {
    SetLogger(nullptr);
}

void TLogger::Write(const std::string& vLog, Integer vColor) {
    Route(vLog, vColor, false);
}

void TLogger::WriteLn(const std::string& vLog, Integer vColor) {
    Route(vLog, vColor, true);
}

void TLogger::Route(const std::string& vLog, Integer vColor, bool Line) {
    if (vLog.empty()) return;
    {
        TLock lock(FLock);
        if (!FLogger.expired()) {
            pmpClasses::ForceQueue([vLog, vColor, Line] { Deliver(vLog, vColor, Line); });
            return;
        }
        if (!prmClasses::IsConsole) {
            if (FLogs.size() == MaxPendingLines) FLogs.pop_front();
            FLogs.push_back(vLog);
            return;
        }
    }
    // A console program: at once, on the calling thread; no colour.
    if (Line)
        kvLogs::WriteLn(lglInfo, vLog);
    else
        kvLogs::Write(lglInfo, vLog);
}

std::shared_ptr<ILogger> TLogger::Logger() const {
    TLock lock(FLock);
    return FLogger.lock();
}

void TLogger::SetLogger(const std::shared_ptr<ILogger>& Value) {
    std::string pending;
    {
        TLock lock(FLock);
        FLogger = Value;
        if (!Value || FLogs.empty()) return;
        for (const std::string& line : FLogs) {
            pending += line;
            pending += '\n';
        }
        FLogs.clear();
    }
    Value->LogWriteLn(pending, prmClasses::clLogDefault);
}

std::vector<std::string> TLogger::PendingLines() const {
    TLock lock(FLock);
    return std::vector<std::string>(FLogs.begin(), FLogs.end());
}

void TLogger::BeginTick() {
    TLock lock(FLock);
    FTicks.push_back(rtl::New<TStopwatchItem>(false));
}

void TLogger::BeginTickDebug() {
    TLock lock(FLock);
    FTicks.push_back(rtl::New<TStopwatchItem>(true));
}

Integer TLogger::TickCount() const {
    TLock lock(FLock);
    return static_cast<Integer>(FTicks.size());
}

Integer TLogger::EndTick(const std::string& vMsg) {
    std::unique_ptr<TStopwatchItem> item;
    {
        TLock lock(FLock);
        if (!FTicks.empty()) {
            item = std::move(FTicks.back());
            FTicks.pop_back();
        }
    }
    if (!item) {
        WriteLn("No Begin Tick", prmClasses::clLogRed);
        return 0;
    }
    item->Stopwatch().Stop();
    if (!prmClasses::IsDebugMode() || (item->DevDebug() && !prmClasses::IsDevDebugMode())) return 0;
    const auto result = static_cast<Integer>(item->Stopwatch().ElapsedMilliseconds());
    TickMessage(item->Stopwatch().Elapsed(), vMsg);
    return result;
}

Integer TLogger::ShowTick(const std::string& vMsg) {
    Int64 elapsed = 0;
    {
        TLock lock(FLock);
        if (!FTicks.empty())
            elapsed = FTicks.back()->Stopwatch().ElapsedMilliseconds();
        else
            elapsed = -1;
    }
    if (elapsed < 0) {
        WriteLn("No Begin Tick", prmClasses::clLogDefault);
        return 0;
    }
    TickMessage(static_cast<Cardinal>(elapsed), vMsg);
    return static_cast<Integer>(elapsed);
}

void TLogger::TickMessage(TTimeSpan Elapsed, const std::string& vMsg) {
    if (vMsg.empty()) return;
    WriteLn(rtl::Format("[%s] %s", {prmClasses::TimeSpanText(Elapsed), vMsg}), prmClasses::clLogNavy);
}

void TLogger::TickMessage(Cardinal ElapsedMS, const std::string& vMsg) {
    if (vMsg.empty()) return;
    WriteLn(rtl::Format("%-16s: %3d min  : %3d sec  : %3d msec",
                        {vMsg, ElapsedMS / 60000, ElapsedMS / 1000 % 60, ElapsedMS % 1000}),
            prmClasses::clLogNavy);
}

// --- TLoggerPool --------------------------------------------------------------------------------

TLoggerPool::TLoggerPool(std::string AName, const std::string& Text, Integer Color)
    : TPoolObject(std::move(AName), {"Log", "Color"}, {TValue::From(Text), TValue::From(Color)}) {}

void TLoggerPool::DoProcess() {
    TPoolObject::DoProcess();
    const std::string text = Settings().GetData("Log").AsString();
    const Integer color = Settings().GetData("Color").AsInteger();
    pmpClasses::ForceQueue([text, color] { Deliver(text, color, true); });
}

// --- the unit's functions -----------------------------------------------------------------------

namespace prmClasses {

TLogger* Log() {
    TLoggerHolder& holder = Holder();
    std::lock_guard lock(holder.Mutex);
    if (!holder.Logger) holder.Logger = rtl::New<TLogger>();
    return holder.Logger.get();
}

namespace {

void WriteText(const std::string& Text, Integer Color, bool Line) {
    TLogger* logger = Log();
    if (logger == nullptr) return; // the library is unloading
    if (Line)
        logger->WriteLn(Text, Color);
    else
        logger->Write(Text, Color);
}

std::string FormatText(std::string_view Format, std::initializer_list<FormatArg> Args) {
    return Args.size() == 0 ? std::string(Format) : rtl::Format(Format, Args);
}

} // namespace

void LogWrite(const std::string& Text) {
    WriteText(Text, clLogDefault, false);
}

void LogWrite(std::string_view Format, std::initializer_list<FormatArg> Args) {
    WriteText(rtl::Format(Format, Args), clLogDefault, false);
}

void LogLine(const std::string& Text, Integer Color) {
    WriteText(Text, Color, true);
}

void LogWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color) {
    LogLine(FormatText(Format, Args), Color);
}

void LogWriteln(const TStrings& Lines) {
    for (int32_t i = 0; i < Lines.Count(); ++i)
        LogLine(Lines.Get(i), clLogDefault);
}

void DebugWriteln(std::string_view Format, std::initializer_list<FormatArg> Args, Integer Color) {
    if (IsDebugMode()) LogLine(FormatText(Format, Args), Color);
}

bool LogError(bool Condition, const std::string& Text) {
    if (!Condition) return false;
    pmpUtils::LogAppMsg(Text);
    LogLine(Text, clLogDarkRed);
    return true;
}

bool LogErr(const std::string& Text) {
    return LogError(true, Text);
}

bool LogErr(std::string_view Format, std::initializer_list<FormatArg> Args) {
    return LogError(true, rtl::Format(Format, Args));
}

void LogBeginTick() {
    if (TLogger* logger = Log()) logger->BeginTick();
}

void LogBeginTickDebug() {
    if (TLogger* logger = Log()) logger->BeginTickDebug();
}

Integer LogEndTick(const std::string& Title) {
    TLogger* logger = Log();
    return logger ? logger->EndTick(Title) : 0;
}

Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args) {
    return LogEndTick(rtl::Format(Format, Args));
}

Integer LogEndTick(std::string_view Format, std::initializer_list<FormatArg> Args, bool Silent) {
    return LogEndTick(Silent ? std::string() : rtl::Format(Format, Args));
}

Integer LogShowTick(const std::string& Title) {
    TLogger* logger = Log();
    return logger ? logger->ShowTick(Title) : 0;
}

Integer LogShowTick(std::string_view Format, std::initializer_list<FormatArg> Args) {
    return LogShowTick(rtl::Format(Format, Args));
}

void LogTick(const std::string& Title, const std::function<void()>& Proc) {
    LogBeginTick();
    try {
        Proc();
    } catch (...) {
        LogEndTick(Title);
        throw;
    }
    LogEndTick(Title);
}

void LogTick(std::string_view Format, std::initializer_list<FormatArg> Args, const std::function<void()>& Proc) {
    LogTick(rtl::Format(Format, Args), Proc);
}

bool IsDevDebugMode() {
    return false;
}

bool IsDebugMode() {
    return IsDevDebugMode() || DebugMode.load();
}

std::string TimeSpanText(TTimeSpan Value) {
    constexpr Int64 TicksPerSecond = 10'000'000;
    constexpr Int64 TicksPerDay = TicksPerSecond * 86'400;
    const auto digits = [](std::string& Text, Int64 Number, int Width) {
        std::string part = std::to_string(Number);
        Text.append(static_cast<size_t>(std::max<int>(0, Width - static_cast<int>(part.size()))), '0');
        Text.append(part);
    };
    Int64 ticks = Value.count();
    std::string text;
    if (ticks < 0) {
        text.push_back('-');
        ticks = -ticks;
    }
    const Int64 days = ticks / TicksPerDay;
    const Int64 seconds = ticks / TicksPerSecond % 86'400;
    const Int64 fraction = ticks % TicksPerSecond;
    if (days != 0) {
        text.append(std::to_string(days));
        text.push_back('.');
    }
    digits(text, seconds / 3600, 2);
    text.push_back(':');
    digits(text, seconds / 60 % 60, 2);
    text.push_back(':');
    digits(text, seconds % 60, 2);
    if (fraction != 0) {
        text.push_back('.');
        digits(text, fraction, 7);
    }
    return text;
}

} // namespace prmClasses
