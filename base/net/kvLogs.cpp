/*
 * Passes log messages on the writing thread straight to the installed sinks, with no queue between
 * them. Log() makes the process's dispatcher on first use under gLogLock and publishes it in gLog,
 * so later calls read it without the lock. The dispatcher filters by level and calls the sinks,
 * which shape and output the text themselves. ShutdownLog sets gShutDown for good, which stops
 * both Log() and TLogDispatcher::Write. The coloured console routines go around the dispatcher and
 * its levels.
 */
#include "base/net/kvLogs.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// --- the process's dispatcher ------------------------------------------------

std::atomic<bool> gShutDown{false};
// A plain reference; gOwner holds the ownership. Log() stores it with release order and loads it
// with acquire order, so a thread that sees the pointer also sees the finished dispatcher.
std::atomic<TLogDispatcher*> gLog{nullptr};
std::mutex gLogLock; // guards making and freeing the dispatcher

// Owns the process's dispatcher; when the library is unloaded the log shuts down.
struct TLogOwner {
    std::unique_ptr<TLogDispatcher> Dispatcher;
    ~TLogOwner() { kvLogs::ShutdownLog(); }
};
// Declared after the globals above, so it is destroyed before them and ShutdownLog can still take
// the lock.
TLogOwner gOwner;

// --- files ---------------------------------------------------------------------

// The message as one line: CR LF pairs and then lone CRs become blanks, and
// CR LF ends it.
std::string OneLine(std::string_view S) {
    std::string line;
    line.reserve(S.size() + 2);
    // The text a CR LF b CR c becomes "a b c" and CR LF. A message from WriteLn already ends in CR
    // LF, so its line ends in a blank before the final CR LF.
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '\r') {
            line += ' ';
            if (i + 1 < S.size() && S[i + 1] == '\n') ++i;
        } else {
            line += S[i];
        }
    }
    line += "\r\n";
    return line;
}

// Opens the file for appending, creating it when missing. Others may read and
// write it meanwhile, but one that holds it exclusively (an rtl file stream
// opened with fmShareExclusive) keeps the writer out. -1 with errno set on
// failure.
int OpenForAppend(const std::string& FileName) {
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // The lock is shared, so several writers can hold it together. LOCK_NB makes a file held
    // exclusively fail at once instead of blocking the writing thread. Closing the descriptor
    // gives the lock back.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // close may change errno, and TFileLog::LogWrite decides by it whether folders are
        // missing.
        errno = error;
        return -1;
    }
    return fd;
}

// Writes all the bytes; with O_APPEND one write puts them at the end whole.
bool WriteWhole(int fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t written = ::write(fd, Bytes.data(), Bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked for; the loop then goes on with the rest.
        Bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// --- console ---------------------------------------------------------------------

std::atomic<bool> gConsoleColors{false};

// The console attribute of each colour (bits 1 blue, 2 green, 4 red, 8 bright);
// -1 for none.
constexpr std::array<int, 16> ConsoleAttributes{-1, 7, 15, 4, 12, 2, 10, 0, 1, 9, 6, 14, 3, 11, 5, 13};

// The ANSI escape that sets the foreground colour of a console attribute.
std::string ColorEscape(TConsoleColor Color) {
    const int attribute = ConsoleAttributes.at(static_cast<size_t>(Color));
    // ANSI numbers red 1 and blue 4, the console attribute the other way round, so these two bits
    // swap. cclBrightYellow has attribute 14 (8 + 4 + 2): red and green give 1 + 2 = 3, and the
    // bright bit picks 90, so the code is 93.
    const int ansi = ((attribute & 4) ? 1 : 0) | ((attribute & 2) ? 2 : 0) | ((attribute & 1) ? 4 : 0);
    return "\x1b[" + std::to_string(((attribute & 8) ? 90 : 30) + ansi) + "m";
}

constexpr std::string_view ResetColor = "\x1b[0m";

void WriteConsole(TConsoleColor Color, std::string_view S, bool LineBreak) {
    // cclUndefined has to stay out of ColorEscape: its entry -1 has all bits set and would come
    // out as code 97.
    const bool colored = gConsoleColors && Color != cclUndefined;
    std::string text;
    if (colored) text += ColorEscape(Color);
    text += S;
    if (colored) text += ResetColor;
    if (LineBreak) text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// --- level names -------------------------------------------------------------------

struct TLevelName {
    std::string_view Name;
    TLogLevel Level;
};

constexpr std::array<TLevelName, 6> LevelNames{{
    {"debug", lglDebug},
    {"warning", lglWarning},
    {"error", lglError},
    {"info", lglInfo},
    {"text", lglText},
    {"on", lglInfo},
}};

} // namespace

// --- TLogDispatcherItem --------------------------------------------------------------

TLogDispatcherItem::TLogDispatcherItem(TLogLevel ALogLevel, std::unique_ptr<TkvInterfacedPersistent> ALogObject)
    : FLogLevel(ALogLevel), FLogObject(std::move(ALogObject)), FSink(dynamic_cast<ILog*>(FLogObject.get())) {
    // The item owns the object by now, so this throw frees it. A null object ends here too, since
    // the cast of null gives null.
    if (FSink == nullptr) throw Exception("Object is no ILog");
}

// --- TLogDispatcher --------------------------------------------------------------------

TLogDispatcher::~TLogDispatcher() {
    TLogDispatcher* self = this;
    // Clears gLog only if it refers to this very dispatcher; one that a program made for itself
    // leaves the process's log alone. After ShutdownLog gLog is already null and nothing changes.
    gLog.compare_exchange_strong(self, nullptr);
}

void TLogDispatcher::Install(TLogLevel ALogLevel, std::unique_ptr<TkvInterfacedPersistent>&& AObject) {
    if (!AObject) throw Exception("Object is not InterfacedPersistent");
    // Tested before the move into the item, because the item's constructor would free a refused
    // object instead of leaving it with the caller.
    if (dynamic_cast<ILog*>(AObject.get()) == nullptr) throw Exception("Object is no ILog");
    Add(rtl::New<TLogDispatcherItem>(ALogLevel, std::move(AObject)));
}

void TLogDispatcher::Write(TLogLevel vLogLevel, const std::string& S) {
    if (gShutDown || !FEnabled) return;
    // A smaller level is more important: a sink at lglWarning (2) gets lglError (1) but not
    // lglInfo (4). The list is walked without a lock, so no sink may be added or removed
    // meanwhile.
    for (TLogDispatcherItem* item : *this)
        if (item->Enabled() && item->LogLevel() >= vLogLevel) item->Sink()->LogWrite(vLogLevel, S);
}

void TLogDispatcher::WriteLn(TLogLevel vLogLevel, const std::string& S) {
    Write(vLogLevel, S + "\r\n");
}

void TLogDispatcher::WriteLn(std::string_view S, std::initializer_list<FormatArg> vArgs) {
    WriteLn(lglInfo, rtl::Format(S, vArgs));
}

void TLogDispatcher::Write(Integer I) {
    Write(std::to_string(I));
}

void TLogDispatcher::Write(Integer X, Integer Y) {
    Write(std::to_string(X) + ", " + std::to_string(Y));
}

void TLogDispatcher::Write(const std::string& S, Integer I) {
    Write(S + ": " + std::to_string(I));
}

void TLogDispatcher::AppendToFile(const std::string& vFile, std::string_view vText) {
    std::string line(vText);
    line += "\r\n";
    const int fd = OpenForAppend(vFile);
    if (fd < 0) rtl::RaiseCannot("append to file", vFile);
    const bool written = WriteWhole(fd, line);
    // Kept before close, which may overwrite the cause of a failed write.
    const int error = errno;
    ::close(fd);
    if (!written) rtl::RaiseCannot("append to file", vFile, error);
}

// --- sinks ------------------------------------------------------------------------------

TFileLog::TFileLog(std::string_view FileName) : FFileName(kvUtils::CorrectPath(FileName)) {}

void TFileLog::LogWrite(TLogLevel /*vLogLevel*/, const std::string& S) {
    const std::string line = OneLine(S);
    std::lock_guard lock(FLock);
    int fd = OpenForAppend(FFileName);
    // With O_CREAT, ENOENT points to a missing folder. The folders are made and the file is opened
    // once more; an error in making them is ignored because the second open then fails as well.
    if (fd < 0 && errno == ENOENT) {
        const std::filesystem::path folder = std::filesystem::path(FFileName).parent_path();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
        fd = OpenForAppend(FFileName);
    }
    if (fd < 0) return; // the message is dropped
    (void)WriteWhole(fd, line);
    ::close(fd);
}

void TEventLog::LogWrite(TLogLevel /*vLogLevel*/, const std::string& S) {
    // Calling an empty std::function would throw std::bad_function_call, so a sink without an
    // event ignores the message.
    if (Event) Event(S);
}

void TConsoleLog::LogWrite(TLogLevel /*vLogLevel*/, const std::string& S) {
    // A daemon may run with its standard output closed.
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) return;
    std::fwrite(S.data(), 1, S.size(), stdout);
    std::fflush(stdout);
}

void TDebugOutputLog::LogWrite(TLogLevel /*vLogLevel*/, const std::string& S) {
    timespec since{};
    ::clock_gettime(CLOCK_BOOTTIME, &since);
    // With 12 seconds and 345678901 nanoseconds this gives 12000 + 345, so the text starts with
    // "12345: ". CLOCK_BOOTTIME also counts time spent suspended.
    const long long ms = static_cast<long long>(since.tv_sec) * 1000 + since.tv_nsec / 1000000;
    const std::string text = std::to_string(ms) + ": " + S;
    // Standard error is unbuffered: the message goes out in one write.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// --- process-wide routines ------------------------------------------------------------------

namespace kvLogs {

TLogDispatcher* Log() {
    if (gShutDown) return nullptr;
    if (TLogDispatcher* log = gLog.load(std::memory_order_acquire)) return log;
    std::lock_guard lock(gLogLock);
    // Asked again under the lock: ShutdownLog may have run while this thread waited, and a
    // dispatcher made now would outlive the shutdown.
    if (gShutDown) return nullptr;
    if (!gOwner.Dispatcher) {
        gOwner.Dispatcher = rtl::New<TLogDispatcher>();
        gLog.store(gOwner.Dispatcher.get(), std::memory_order_release);
    }
    return gOwner.Dispatcher.get();
}

void Write(TLogLevel vLogLevel, const std::string& S) {
    if (TLogDispatcher* log = Log()) log->Write(vLogLevel, S);
}

void WriteLn(TLogLevel vLogLevel, const std::string& S) {
    if (TLogDispatcher* log = Log()) log->WriteLn(vLogLevel, S);
}

void ShutdownLog() {
    std::unique_ptr<TLogDispatcher> dispatcher;
    {
        std::lock_guard lock(gLogLock);
        // Set under the lock, so Log() cannot make a new dispatcher afterwards. Pointers taken
        // from Log() earlier dangle once the dispatcher is freed. A second run finds no dispatcher
        // and frees nothing.
        gShutDown = true;
        dispatcher = std::move(gOwner.Dispatcher);
        gLog = nullptr;
    }
    // The sinks are freed outside the lock: a sink's destructor may look at Log().
    dispatcher.reset();
}

void InstallFileLog(const std::string& FileName, TLogLevel Level) {
    if (TLogDispatcher* log = Log()) log->Install(Level, std::make_unique<TFileLog>(FileName));
}

void InstallEventLog(TLogEvent AEvent, TLogLevel Level) {
    if (TLogDispatcher* log = Log()) log->Install(Level, std::make_unique<TEventLog>(std::move(AEvent)));
}

void InstallConsoleLog(TLogLevel Level) {
    // A second call leaves the installed sink's level as it is; ChangeLogLevel<TConsoleLog>
    // changes it.
    if (IsLogInstalled<TConsoleLog>()) return;
    if (TLogDispatcher* log = Log()) log->Install(Level, std::make_unique<TConsoleLog>());
}

void InstallDebugOutputLog(TLogLevel Level) {
    if (TLogDispatcher* log = Log()) log->Install(Level, std::make_unique<TDebugOutputLog>());
}

bool IsLogInstalled() {
    TLogDispatcher* log = Log();
    return log != nullptr && log->Count() > 0;
}

TLogLevel StrToLogLevel(std::string_view S) {
    for (const TLevelName& name : LevelNames)
        if (rtl::SameText(S, name.Name)) return name.Level;
    throw Exception("Can not set log to " + rtl::LowerCase(S));
}

void InitConsole() {
    // The answer is kept, so redirecting the standard output later needs another call. Before the
    // first call text goes out without colours.
    gConsoleColors = ::isatty(STDOUT_FILENO) == 1;
}

void ConsoleWriteLine(TConsoleColor Color, std::string_view S) {
    WriteConsole(Color, S, true);
}

void ConsoleWrite(TConsoleColor Color, std::string_view S) {
    WriteConsole(Color, S, false);
}

} // namespace kvLogs
