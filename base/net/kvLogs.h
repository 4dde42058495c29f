#pragma once

// The process's log: code anywhere writes text at a level through
// kvLogs::Log(), and the dispatcher hands it to every installed sink whose
// level admits it. Sinks write to a file, to an event of the program, to the
// console (standard output) or to the debugger's output (standard error).
// Two console routines write a line in a colour.
//
//   kvLogs::InstallFileLog("/var/log/velqor/server.log", lglWarning);
//   kvLogs::Log()->WriteLn(lglError, "Connect failed");
//
// A sink installed at level L receives every message whose level is at or
// below L: text always, then errors, warnings, hints, information and debug
// output as L rises.
//
// Messages reach the sinks on the writing thread. Sinks are installed and
// removed while no other thread writes (at start-up and shutdown); their
// levels and enabled flags may change at any time. Each sink writes one
// message whole: the file sink under a lock of its own, in one write to a
// file opened for appending, so lines of different threads never mix.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

enum TLogLevel : int { lglText, lglError, lglWarning, lgHint, lglInfo, lglDebug };

// Console text colours. On a terminal each one is the ANSI colour of the
// console attribute it stood for (bits 1 blue, 2 green, 4 red, 8 bright).
enum TConsoleColor : int {
    cclUndefined, // the current colour stays
    cclWhite,
    cclBrightWhite,
    cclRed,
    cclBrightRed,
    cclGreen,
    cclBrightGreen,
    cclBlack,
    cclBlue,
    cclBrightBlue,
    cclYellow,
    cclBrightYellow,
    cclCyan,
    cclBrightCyan,
    cclMagenta,
    cclBrightMagenta
};

// A log sink. Sinks derive from TkvInterfacedPersistent and this interface;
// the dispatcher owns the installed ones.
class ILog {
public:
    virtual void LogWrite(TLogLevel vLogLevel, const std::string& S) = 0;

protected:
    ~ILog() = default;
};

using TLogEvent = std::function<void(const std::string& S)>;

class TLogDispatcherItem : public TObject {
public:
    TLogDispatcherItem(TLogLevel ALogLevel, std::unique_ptr<TkvInterfacedPersistent> ALogObject);
    std::string ClassName() const override { return "TLogDispatcherItem"; }

    TLogLevel LogLevel() const { return FLogLevel; }
    void SetLogLevel(TLogLevel Value) { FLogLevel = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // The sink, owned by the item.
    TkvInterfacedPersistent* LogObject() const { return FLogObject.get(); }
    ILog* Sink() const { return FSink; }

private:
    std::atomic<TLogLevel> FLogLevel;
    std::atomic<bool> FEnabled{true};
    std::unique_ptr<TkvInterfacedPersistent> FLogObject;
    ILog* FSink; // FLogObject seen as a sink
};

// A rectangle as Write shows it.
template <typename R>
concept TLogRect = requires(const R& r) {
    r.Left;
    r.Top;
    r.Right;
    r.Bottom;
};

class TLogDispatcher : public TkvObjectList<TLogDispatcherItem> {
public:
    TLogDispatcher() = default;
    // Frees the sinks; the process's dispatcher also clears the reference
    // that Log() answers.
    ~TLogDispatcher() override;
    std::string ClassName() const override { return "TLogDispatcher"; }

    // Installs a sink at a level; the dispatcher owns it from now on. No object
    // raises "Object is not InterfacedPersistent"; an object that is no ILog
    // raises "Object is no ILog" and stays with the caller.
    void Install(TLogLevel ALogLevel, std::unique_ptr<TkvInterfacedPersistent>&& AObject);
    using TkvObjectList<TLogDispatcherItem>::Add;

    // Hands S unchanged to each enabled sink whose level is at or above
    // vLogLevel, in the order of installation. Nothing happens once the log
    // has shut down or while the dispatcher is disabled.
    void Write(TLogLevel vLogLevel, const std::string& S);
    // Write of S followed by CR LF.
    void WriteLn(TLogLevel vLogLevel, const std::string& S);
    // The rest write at lglInfo; only the WriteLn forms add CR LF.
    void Write(const std::string& S) { Write(lglInfo, S); }
    void WriteLn(const std::string& S) { WriteLn(lglInfo, S); }
    // S used as a format (rtl::Format) with the arguments.
    void WriteLn(std::string_view S, std::initializer_list<FormatArg> vArgs);
    // The decimal text of I.
    void Write(Integer I);
    // "X, Y".
    void Write(Integer X, Integer Y);
    // "S: I".
    void Write(const std::string& S, Integer I);
    // "Rect(Left:l, Right:r, Top:t, Bottom:b)".
    template <TLogRect R> void Write(const R& Rect) {
        Write("Rect(Left:" + std::to_string(Rect.Left) + ", Right:" + std::to_string(Rect.Right) +
              ", Top:" + std::to_string(Rect.Top) + ", Bottom:" + std::to_string(Rect.Bottom) + ")");
    }

    // Appends the text and CR LF to the file, created when missing; others
    // may read and write it meanwhile. Failures raise EOSError.
    static void AppendToFile(const std::string& vFile, std::string_view vText);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

private:
    std::atomic<bool> FEnabled{true};
};

// Appends each message as one line to a file: every CR LF and then every CR
// left in the text becomes a blank, and CR LF ends the line (an LF alone
// stays). The file is opened for each message, so that others may read, move
// or delete it between messages; its folders are created when missing. A
// message that cannot be written (the file cannot be created, or another
// holds it exclusively) is dropped without an error.
class TFileLog : public TkvInterfacedPersistent, public ILog {
public:
    // The file name may use "\" or "/" as delimiters.
    explicit TFileLog(std::string_view FileName);
    std::string ClassName() const override { return "TFileLog"; }

    void LogWrite(TLogLevel vLogLevel, const std::string& S) override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    std::mutex FLock; // one message at a time, so lines never mix
};

// Calls the event with each message.
class TEventLog : public TkvInterfacedPersistent, public ILog {
public:
    explicit TEventLog(TLogEvent AEvent) : Event(std::move(AEvent)) {}
    std::string ClassName() const override { return "TEventLog"; }

    void LogWrite(TLogLevel vLogLevel, const std::string& S) override;

    TLogEvent Event;
};

// Writes each message to the standard output (while it is open) and flushes it.
class TConsoleLog : public TkvInterfacedPersistent, public ILog {
public:
    std::string ClassName() const override { return "TConsoleLog"; }
    void LogWrite(TLogLevel vLogLevel, const std::string& S) override;
};

// Writes the milliseconds since the system started, ": " and the message to
// the standard error, where a debugger or the service manager's journal sees it.
class TDebugOutputLog : public TkvInterfacedPersistent, public ILog {
public:
    std::string ClassName() const override { return "TDebugOutputLog"; }
    void LogWrite(TLogLevel vLogLevel, const std::string& S) override;
};

namespace kvLogs {

// The process's dispatcher, made on first use; nullptr once the log has shut
// down.
TLogDispatcher* Log();
// The dispatcher's Write and WriteLn when there is one; nothing after shutdown.
void Write(TLogLevel vLogLevel, const std::string& S);
void WriteLn(TLogLevel vLogLevel, const std::string& S);
// Shuts the log down: from now on Log() answers nullptr, every write does
// nothing, and the dispatcher is freed with its sinks. Runs when the library
// is unloaded; a program may run it earlier.
void ShutdownLog();

void InstallFileLog(const std::string& FileName, TLogLevel Level);
void InstallEventLog(TLogEvent AEvent, TLogLevel Level);
// Installs a console sink unless one is installed already.
void InstallConsoleLog(TLogLevel Level);
// Installs a debugger-output sink, also when one is installed already.
void InstallDebugOutputLog(TLogLevel Level);

// Whether an installed sink is a T (descendants count); IsLogInstalled() with
// no class: whether any sink is installed.
template <std::derived_from<TkvInterfacedPersistent> T> bool IsLogInstalled() {
    if (TLogDispatcher* log = Log())
        for (TLogDispatcherItem* item : *log)
            if (dynamic_cast<T*>(item->LogObject()) != nullptr) return true;
    return false;
}
bool IsLogInstalled();

// Sets the level (or the enabled flag) of every installed sink that is a T.
template <std::derived_from<TkvInterfacedPersistent> T> void ChangeLogLevel(TLogLevel Level) {
    if (TLogDispatcher* log = Log())
        for (TLogDispatcherItem* item : *log)
            if (dynamic_cast<T*>(item->LogObject()) != nullptr) item->SetLogLevel(Level);
}
template <std::derived_from<TkvInterfacedPersistent> T> void ChangeLogLevel(bool Enabled) {
    if (TLogDispatcher* log = Log())
        for (TLogDispatcherItem* item : *log)
            if (dynamic_cast<T*>(item->LogObject()) != nullptr) item->SetEnabled(Enabled);
}

// The level named by S in any letter case: "debug", "warning", "error",
// "info", "text", and "on" for lglInfo. Anything else raises
// "Can not set log to <s in lower case>".
TLogLevel StrToLogLevel(std::string_view S);

// Looks at the standard output: colours are written from now on when it is a
// terminal, and never otherwise.
void InitConsole();
// Writes S (and a line break for ConsoleWriteLine) to the standard output and
// flushes it; in Color when InitConsole found a terminal and Color is not
// cclUndefined, the colour being reset after S.
void ConsoleWriteLine(TConsoleColor Color, std::string_view S);
void ConsoleWrite(TConsoleColor Color, std::string_view S);

} // namespace kvLogs
