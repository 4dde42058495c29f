#pragma once

// The frame of a service program: one program that runs either as a daemon of
// the system manager (systemd) or as a console program that reads typed
// commands at a prompt.
//
//   class TMyApp : public TServiceApp {
//   public:
//       TMyApp() { Name = "myapp"; Title = "My application"; }
//   protected:
//       void DoStart() override { ... }
//   };
//   int main() { return kvServices::Run<TMyApp>(); }
//
// The command line picks the mode (see TServiceApp::Run): "install" writes a
// Type=notify unit through the OS layer and enables it, "uninstall", "start"
// and "stop" control it, "-service" runs in the foreground as the unit's
// process until SIGTERM, anything else opens the console.
//
// Threads: the main thread builds and runs the frame and runs every console
// command; the console thread only reads lines and hands each command to the
// main thread (waiting for it when the command is synchronised). Signals
// (SIGINT is Ctrl+C, SIGHUP a closed terminal, SIGTERM the manager's stop) are
// turned into calls on the main thread, never handled in the signal handler.
// A command line never reaches a shell.

#include "base/commons/kvClasses.h"
#include "base/commons/kvConfigs.h"
#include "base/net/kvHttpClient.h"
#include "base/net/kvLogs.h"

#include "platform/os/osServices.h"

#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TServiceApp;
class TAppService;
class TAppConsoleThread;

// --- arguments ------------------------------------------------------------------------------

// The command line as "name" and "name=value" items: "/x" and "--x" read as
// "-x"; a value switch (-suffix, -name, -loglevel, -logfile) or a parameter
// ending with "=" takes the next parameter as its value.
class TAppArguments : public TStringList {
public:
    std::string ClassName() const override { return "TAppArguments"; }

    // The switches that take the following parameter as their value.
    static const std::vector<std::string>& ValueSwitches();
    // Replaces the items with the parse of Params.
    void Parse(const std::vector<std::string>& Params);

    // Takes the first item that does not start with "-" and holds neither ":"
    // nor "=" out of the list; "" when there is none.
    std::string ExtractCommand();
    // An item of exactly that name (case ignored) without a value.
    bool IsCommand(std::string_view Name) const;
    // An item of either name (case ignored); "--x" asks for "-x".
    bool GetSwitch(std::string_view Switch, std::string_view Alternative = {}) const;
    bool GetValue(std::string& Value, std::string_view Switch, std::string_view Alternative = {}) const;
    // Default when absent, EmptyValue when given without a value, else whether
    // the value is yes, on, true or 1 (case ignored).
    bool GetBoolean(bool Default, bool EmptyValue, std::string_view Switch, std::string_view Alternative = {}) const;
    bool GetBoolean(bool Default, std::string_view Switch, std::string_view Alternative = {}) const {
        return GetBoolean(Default, true, Switch, Alternative);
    }
};

// --- console commands -----------------------------------------------------------------------

enum TConsoleCommandOption : int { cmdCommandLine, cmdDisabled };
using TConsoleCommandOptions = TSet<TConsoleCommandOption, 8>;

// The procedure of a command; it gets the typed parameters.
using TProcedureObject = std::function<void(TStrings& Params)>;

class TConsoleCommand : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TConsoleCommand"; }
    // Does nothing: commands run through TExecuteCommand.
    void Execute() {}

    TConsoleCommandOptions Options; // cmdDisabled leaves it out of the help list
    TProcedureObject Proc;
    std::string Note;
    // Run while the console thread waits; otherwise queued for the main thread.
    bool SyncIt = false;
};

// Commands by name (case ignored), in the order registered; owns them.
class TConsoleCommands : public TkvNamedObjectList<TConsoleCommand> {
public:
    TConsoleCommands() : TkvNamedObjectList<TConsoleCommand>(1024, true) {}
    std::string ClassName() const override { return "TConsoleCommands"; }

    using TkvNamedObjectList<TConsoleCommand>::Add;
    TConsoleCommand* Add(bool SyncIt, const std::string& Name, TProcedureObject Proc, const std::string& Note);
    TConsoleCommand* Add(const std::string& Name, TProcedureObject Proc, const std::string& Note) {
        return Add(false, Name, std::move(Proc), Note);
    }

    // Runs the command of that name with a copy of Params: at once without a
    // thread; from the console thread on the main thread, waiting for it when
    // the command is synchronised. False when no command has the name.
    [[nodiscard]] bool Execute(TAppConsoleThread* Thread, const std::string& Name, const TStrings& Params);
};

// One pending run of a command with its own parameters.
class TExecuteCommand : public TObject {
public:
    TExecuteCommand(TConsoleCommand* ACommand, const TStrings& AParams);
    std::string ClassName() const override { return "TExecuteCommand"; }
    // Calls the procedure; an exception is logged at lglError as
    // "Could not start: " and the exception information.
    void Execute();

    TConsoleCommand* Command;
    TStringList Params;
};

// --- console ------------------------------------------------------------------------------

// A log sink writing through App->WriteString, errors in bright red, warnings
// in bright yellow; nothing while there is no App.
class TServiceConsoleLog : public TkvInterfacedPersistent, public ILog {
public:
    std::string ClassName() const override { return "TServiceConsoleLog"; }
    void LogWrite(TLogLevel vLogLevel, const std::string& S) override;
};

// Reads the console's lines and hands each command to the main thread.
class TAppConsoleThread : public TkvLockThread {
public:
    explicit TAppConsoleThread(TServiceApp* AApp);
    ~TAppConsoleThread() override;
    std::string ClassName() const override { return "TAppConsoleThread"; }

protected:
    void Execute() override;
    // Wakes a read in progress.
    void TerminatedSet() override;

private:
    // The next line of standard input without its line break; false at its
    // end or once terminated.
    bool ReadLine(std::string& Line);

    TServiceApp* FApp;
    int FWake = -1; // eventfd written to stop a read
    std::string FPending;
};

// --- the frame ----------------------------------------------------------------------------

class TServiceApp : public TkvObject {
public:
    // Reads the process's command line; the other form takes the parameters
    // (after the program name) from the caller.
    TServiceApp();
    explicit TServiceApp(std::vector<std::string> Params);
    ~TServiceApp() override;
    std::string ClassName() const override { return "TServiceApp"; }
    // The construction steps that call the Do hooks (after every constructor).
    void Created() override;

    bool IsService() const { return FIsService; }
    bool Terminated() const { return FTerminated; }
    // The parameters after the program name, as the program received them.
    const std::vector<std::string>& Params() const { return FParams; }

    std::unique_ptr<TConsoleCommands> Commands;
    std::unique_ptr<TAppService> Service;
    std::unique_ptr<TAppConsoleThread> AppThread;
    std::unique_ptr<TAppArguments> Arguments;
    std::string Name;
    std::string Suffix;
    std::string Title;
    std::string Description;
    std::string Group;
    std::string Organization;
    std::string ExeName;
    std::string NativeName;
    std::string Path; // with a trailing "/"
    bool AutoStart = false;
    bool WaitBeforeExit = false;
    bool StartWindow = false;

    void Init();
    void Start();
    void Stop();
    void Restart();
    void Shutdown();
    // Ends the console: the flag, Stop, and the console thread's end.
    virtual void Terminate();
    // Shutdown, then Terminate: on Ctrl+C or a closed terminal.
    void ExternalTerminate();
    void Install();
    void Uninstall();
    void Setup();
    void Prepare();
    void PrepareConsole();
    // Does nothing.
    void Remove() {}

    void InitConsole();
    void WriteLine(std::string_view S);
    void WriteLine(TConsoleColor Color, std::string_view S);
    void WriteString(TConsoleColor Color, std::string_view S);
    // debug, warning, error, info, text or on; any other text logs
    // "Can not set log to <text>" and changes nothing.
    void StartLog(const std::string& Level);
    void AppShowException(const std::exception_ptr& E);

    // The command list, then WriteHelp.
    void Help(TStrings& Params);
    virtual void WriteHelp();

    // "--service" and the program's parameters but those of installing and
    // controlling, as the unit's command arguments (each stays one argument).
    std::vector<std::string> GetInstallParams() const;

    // Chooses the mode and runs it; returns when the program is to end.
    virtual void Run();
    // Handles the signals that arrived (SIGINT, SIGHUP, SIGTERM) on the main
    // thread, waiting for one at most TimeoutMs; true when one was handled.
    bool HandleSignals(int TimeoutMs);
    // Waits in the descendant's way (console mode "-console"); at once here.
    virtual void Wait() {}

protected:
    virtual void DoInit() {}
    virtual void DoSetup() {}
    virtual void DoRemove() {}
    virtual void DoInstall() {}
    virtual void DoUninstall() {}
    virtual void DoPrepare() {}
    virtual void DoPrepareConsole() {}
    virtual void DoStart() {}
    virtual void DoStartConsole() {}
    virtual void DoStartWindow() {}
    virtual void DoStop() {}
    virtual void DoShutdown() {}

private:
    void RunControl(const std::string& Word);
    void RunConsole();
    void RunCommandLine(const std::string& Command);
    // Runs the commands typed at the prompt until terminated.
    [[nodiscard]] bool ConsoleLoop();
    std::string ServiceText() const; // name and quoted display name
    void Log(const std::string& S);  // the Log command

    std::vector<std::string> FParams;
    // AppThread while it runs, for writers on other threads (servers log
    // while the main thread sets AppThread up).
    std::atomic<TAppConsoleThread*> FConsole{nullptr};
    bool FInit = false;
    bool FIsService = false;
    bool FTerminated = false;
};

using TApp = TServiceApp;
using TAppClass = std::function<std::unique_ptr<TServiceApp>()>;

// --- the service host ----------------------------------------------------------------------

class TkvCustomService : public TObject {
public:
    std::string ClassName() const override { return "TkvCustomService"; }

    bool Terminated = false;
    std::string ServiceName;
    std::string DisplayName;
    std::string Description;
    std::string Group;
    bool Interactive = false;
    bool Active = false;
    bool Paused = false;
    Integer TagID = 0;

    void Start();
    void Stop();
    void Pause() { DoPause(); }
    void Continue() { DoContinue(); }
    void Terminate();
    void InstallService(const std::vector<std::string>& Params) { DoInstallService(Params); }
    void UninstallService() { DoUninstallService(); }
    void StartService() { DoStartService(); }
    [[nodiscard]] bool StopService(bool Safe) { return DoStopService(Safe); }
    void Run() { DoRun(); }

protected:
    virtual void TerminateSet() {}
    virtual void DoInstallService(const std::vector<std::string>& Params) = 0;
    virtual void DoUninstallService() = 0;
    [[nodiscard]] virtual bool DoStopService(bool Safe) = 0;
    virtual void DoStartService() = 0;
    virtual void DoRun() = 0;
    virtual void DoStart(bool& /*Started*/) {}
    virtual void DoPause() {}
    virtual void DoContinue() {}
    virtual void DoStop(bool& /*Stopped*/) {}
    // Runs the calls handed to the main thread (10 ms at most) and waits 20 ms
    // for a signal.
    virtual void Loop(bool& Resume);
};

// The control codes the host passes to CtrlHandler.
enum : int {
    SERVICE_CONTROL_STOP = 1,
    SERVICE_CONTROL_PAUSE = 2,
    SERVICE_CONTROL_CONTINUE = 3,
    SERVICE_CONTROL_INTERROGATE = 4,
    SERVICE_CONTROL_SHUTDOWN = 5
};

// The service as a systemd unit (see osServices): installing writes a
// Type=notify unit whose ExecStart is the program and its arguments; running
// tells the manager READY=1 once started and STOPPING=1 when stopping.
class TkvWinService : public TkvCustomService {
public:
    std::string ClassName() const override { return "TkvWinService"; }
    // The program the unit runs (its full path).
    std::string ExeName;

    virtual void CtrlHandler(int Code);
    // The unit that installing writes: ServiceName, DisplayName as its
    // description, ExeName and Params as its command, started at boot.
    osServices::TServiceUnit ServiceUnit(const std::vector<std::string>& Params) const;

protected:
    void TerminateSet() override {}
    void DoInstallService(const std::vector<std::string>& Params) override;
    void DoUninstallService() override;
    [[nodiscard]] bool DoStopService(bool Safe) override;
    void DoStartService() override;
    void DoRun() override;
};

class TAppService : public TkvWinService {
public:
    explicit TAppService(TServiceApp* AApp);
    std::string ClassName() const override { return "TAppService"; }

protected:
    void DoStart(bool& Started) override;
    void DoStop(bool& Stopped) override;

private:
    TServiceApp* FApp;
};

// --- configuration ------------------------------------------------------------------------

// The program's configuration file, App->NativeName + ".conf", beside the
// program or in the working folder (see LoadConfig).
class TServiceConfig : public TConfig {
public:
    using TConfig::TConfig;
    std::string ClassName() const override { return "TServiceConfig"; }

    const std::string& WorkPath() const { return FWorkPath; }
    const std::string& FileName() const { return FFileName; }

    // The file beside the program, then WorkPath (its "WorkPath" value, by
    // default ~/Organization/), the file there merged over the first, then
    // the command line's name=value arguments merged over both.
    virtual void LoadConfig();
    void LoadFile(const std::string& AFileName);

private:
    std::string FWorkPath;
    std::string FFileName;
};

// --- the unit -----------------------------------------------------------------------------

// The frame of the process; nullptr outside Run.
extern TServiceApp* App;
// The bullet of the command list: "●".
extern const char* const sPromptDOT;
// The prompt: "›".
extern const char* const sPrompt;

namespace kvServices {

// Makes the frame with Create, runs it and frees it. The process's exit code:
// 0, or 1 when an exception left Run (it is shown through AppShowException).
int Run(const TAppClass& Create);
template <std::derived_from<TServiceApp> T> int Run() {
    return Run([] { return std::unique_ptr<TServiceApp>(rtl::New<T>()); });
}
// "<class name>: <message>".
std::string ExceptionInfo(const std::exception_ptr& E);
// Waits for a key when standard input is a terminal.
void WaitAnyKey();
// Downloads URL into FileName with a new HTTP client reporting to OnProgress;
// the client's result. The file is replaced only by a whole download.
Int64 HttpDownloadFileEx(const std::string& URL, const std::string& FileName,
                         const TOnHttpDownloadProgress& OnProgress);
// Calls the method of that name from the object's class table (ancestors'
// methods too) with the arguments; Exception "Method not found" when the
// class has no such method.
TValue InvokeFunctionByName(TObject* Object, std::string_view MethodName, const std::vector<TValue>& Args);
// The service object of the running service; nullptr before one runs.
TkvCustomService* CurrentService();

} // namespace kvServices
