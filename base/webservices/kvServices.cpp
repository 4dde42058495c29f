#include "base/webservices/kvServices.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

TServiceApp* App = nullptr;
const char* const sPromptDOT = "\xE2\x97\x8F"; // U+25CF
const char* const sPrompt = "\xE2\x80\xBA";    // U+203A

namespace {

// --- signals ---------------------------------------------------------------------------------
// The handler only writes the signal's number into a pipe; the main thread
// reads it (HandleSignals) and acts there.

int gSignalPipe[2] = {-1, -1};
const int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

extern "C" void OnSignal(int Signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(Signal);
    if (gSignalPipe[1] >= 0) (void)!::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// The next signal caught, waiting at most TimeoutMs; 0 for none.
int NextSignal(int TimeoutMs) {
    if (gSignalPipe[0] < 0) {
        if (TimeoutMs > 0) TThread::Sleep(TimeoutMs);
        return 0;
    }
    pollfd fd{gSignalPipe[0], POLLIN, 0};
    if (::poll(&fd, 1, TimeoutMs) <= 0) return 0;
    unsigned char byte = 0;
    return ::read(gSignalPipe[0], &byte, 1) == 1 ? byte : 0;
}

// The signal handlers of a run; the former ones come back at its end. The
// thread that makes the catcher is the one that waits on its pipe.
class TSignalCatcher {
public:
    TSignalCatcher() {
        if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) rtl::RaiseCannot("create", "the signal pipe");
        // The waiting thread waits once before any handler is set. The thread
        // sanitizer sets a thread's signal state up at its first blocking call
        // and loses a signal that comes meanwhile; the main thread's first wait
        // came after the console had shown its prompt, where Ctrl+C was typed.
        (void)NextSignal(0);
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &FFormer[i]);
    }
    ~TSignalCatcher() {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &FFormer[i], nullptr);
        ::close(gSignalPipe[0]);
        ::close(gSignalPipe[1]);
        gSignalPipe[0] = gSignalPipe[1] = -1;
    }
    TSignalCatcher(const TSignalCatcher&) = delete;
    TSignalCatcher& operator=(const TSignalCatcher&) = delete;

private:
    struct sigaction FFormer[std::size(kSignals)]{};
};

TkvCustomService* gCurrentService = nullptr;

std::string Lower(std::string_view S) {
    return rtl::AnsiLowerCase(S);
}

// The level of a level text, or false for an unknown text.
bool LevelOf(const std::string& Text, TLogLevel& Level) {
    static const std::pair<const char*, TLogLevel> levels[] = {{"debug", lglDebug}, {"warning", lglWarning},
                                                               {"error", lglError}, {"info", lglInfo},
                                                               {"text", lglText},   {"on", lglInfo}};
    const std::string lower = Lower(Text);
    for (const auto& [name, level] : levels)
        if (lower == name) {
            Level = level;
            return true;
        }
    return false;
}

// Puts the console sink at Level, installing one when there is none.
void PutConsoleSink(TLogLevel Level) {
    if (kvLogs::IsLogInstalled<TServiceConsoleLog>())
        kvLogs::ChangeLogLevel<TServiceConsoleLog>(Level);
    else if (TLogDispatcher* log = kvLogs::Log())
        log->Install(Level, std::make_unique<TServiceConsoleLog>());
}

void SetLogEnabled(bool Enabled) {
    if (TLogDispatcher* log = kvLogs::Log()) log->SetEnabled(Enabled);
}

std::string ProgramPath() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

// The parameter's form with one leading dash ("--x" and "/x" become "-x").
std::string OneDash(const std::string& Param) {
    if (Param.starts_with("--")) return Param.substr(1);
    if (Param.starts_with('/')) return "-" + Param.substr(1);
    return Param;
}

} // namespace

// --- TAppArguments ---------------------------------------------------------------------------

const std::vector<std::string>& TAppArguments::ValueSwitches() {
    static const std::vector<std::string> switches{"-suffix", "-name", "-loglevel", "-logfile"};
    return switches;
}

void TAppArguments::Parse(const std::vector<std::string>& Params) {
    Clear();
    kvUtils::ParseCommandArguments(Params, *this, ValueSwitches());
}

std::string TAppArguments::ExtractCommand() {
    std::string command;
    int32_t index = -1;
    if (!kvUtils::GetArgumentCommand(*this, command, index)) return {};
    Delete(index);
    return command;
}

bool TAppArguments::IsCommand(std::string_view Name) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const std::string item = Strings(i);
        if (item.find(NameValueSeparator()) == std::string::npos && rtl::SameText(item, Name)) return true;
    }
    return false;
}

bool TAppArguments::GetSwitch(std::string_view Switch, std::string_view Alternative) const {
    return kvUtils::GetArgumentSwitch(*this, Switch, Alternative);
}

bool TAppArguments::GetValue(std::string& Value, std::string_view Switch, std::string_view Alternative) const {
    return kvUtils::GetArgumentValue(*this, Value, Switch, Alternative);
}

bool TAppArguments::GetBoolean(bool Default, bool EmptyValue, std::string_view Switch,
                               std::string_view Alternative) const {
    std::string value;
    if (!GetValue(value, Switch, Alternative)) return Default;
    value = rtl::Trim(value);
    if (value.empty()) return EmptyValue;
    const std::string lower = Lower(value);
    return lower == "yes" || lower == "on" || lower == "true" || lower == "1";
}

// --- commands --------------------------------------------------------------------------------

TConsoleCommand* TConsoleCommands::Add(bool SyncIt, const std::string& Name, TProcedureObject Proc,
                                       const std::string& Note) {
    auto command = std::make_unique<TConsoleCommand>();
    command->SetName(Name);
    command->Proc = std::move(Proc);
    command->Note = Note;
    command->SyncIt = SyncIt;
    TConsoleCommand* added = command.get();
    Add(std::move(command));
    return added;
}

bool TConsoleCommands::Execute(TAppConsoleThread* Thread, const std::string& Name, const TStrings& Params) {
    TConsoleCommand* command = Find(Name);
    if (command == nullptr) return false;
    auto execution = std::make_shared<TExecuteCommand>(command, Params);
    if (Thread == nullptr)
        execution->Execute();
    else if (command->SyncIt)
        TThread::Synchronize([execution] { execution->Execute(); });
    else
        // Owned by the frame, which withdraws what has not run when it goes.
        TThread::Queue(App, [execution] { execution->Execute(); });
    return true;
}

TExecuteCommand::TExecuteCommand(TConsoleCommand* ACommand, const TStrings& AParams) : Command(ACommand) {
    Params.Assign(AParams);
}

void TExecuteCommand::Execute() {
    try {
        if (Command->Proc) Command->Proc(Params);
    } catch (...) {
        kvLogs::WriteLn(lglError, "Could not start: " + kvServices::ExceptionInfo(std::current_exception()));
    }
}

// --- console ---------------------------------------------------------------------------------

void TServiceConsoleLog::LogWrite(TLogLevel vLogLevel, const std::string& S) {
    if (App == nullptr) return;
    const TConsoleColor color = vLogLevel == lglError     ? cclBrightRed
                                : vLogLevel == lglWarning ? cclBrightYellow
                                                          : cclUndefined;
    App->WriteString(color, S);
}

TAppConsoleThread::TAppConsoleThread(TServiceApp* AApp) : FApp(AApp) {
    FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FWake < 0) rtl::RaiseCannot("create", "the console wake-up event");
}

TAppConsoleThread::~TAppConsoleThread() {
    TerminateAndWait();
    ::close(FWake);
}

void TAppConsoleThread::TerminatedSet() {
    const uint64_t one = 1;
    (void)!::write(FWake, &one, sizeof one);
}

bool TAppConsoleThread::ReadLine(std::string& Line) {
    for (;;) {
        if (const size_t end = FPending.find('\n'); end != std::string::npos) {
            Line = FPending.substr(0, end);
            FPending.erase(0, end + 1);
            return true;
        }
        if (Terminated()) return false;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {FWake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        char buffer[1024];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            if (FPending.empty()) return false;
            Line = std::move(FPending); // the last line had no line break
            FPending.clear();
            return true;
        }
        FPending.append(buffer, static_cast<size_t>(count));
    }
}

void TAppConsoleThread::Execute() {
    bool quiet = false;
    for (int32_t i = 0; i < FApp->Arguments->Count(); ++i) {
        const std::string name =
            FApp->Arguments->Names(i).empty() ? FApp->Arguments->Strings(i) : FApp->Arguments->Names(i);
        if (rtl::SameText(name, "quiet") || rtl::SameText(name, "q")) quiet = true;
    }
    if (!quiet) {
        FApp->WriteLine(cclBrightGreen, FApp->Title);
        FApp->WriteLine(cclBrightGreen, "=== Welcome ===");
    }
    while (!Terminated()) {
        FApp->WriteString(cclUndefined, sPrompt);
        std::string line;
        if (!ReadLine(line)) {
            // Standard input has ended (or the frame ends the console): the
            // console closes as on Exit.
            if (!Terminated()) TThread::Queue(App, [] { App->Terminate(); });
            break;
        }
        line = rtl::Trim(line);
        if (line.empty()) continue;
        if (Lower(line) == "q") line = "exit";
        TStringList items;
        kvUtils::ParseArguments(line, items, "-/", {pargKeepSwitch, pargDeqoute}, TCharSet{U'\t', U' '},
                                TCharSet{U'\t', U' '}, TCharSet{U'"', U'\''}, TCharSet{U':', U'='});
        if (items.Count() == 0) continue;
        const std::string name = items[0];
        items.Delete(0);
        if (!FApp->Commands->Execute(this, name, items))
            FApp->WriteLine(cclRed, "Command " + kvUtils::QuoteStr(name) + " not found");
    }
    Terminate();
}

// --- TServiceApp -----------------------------------------------------------------------------

TServiceApp::TServiceApp() : TServiceApp(kvUtils::CommandLineParams()) {}

TServiceApp::TServiceApp(std::vector<std::string> Params) : FParams(std::move(Params)) {}

TServiceApp::~TServiceApp() {
    // The console thread reads the arguments and the commands: it ends first.
    FConsole.store(nullptr);
    TThread::RemoveQueuedEvents(this);
    AppThread.reset();
    TThread::RemoveQueuedEvents(this);
    Arguments.reset();
    Commands.reset();
    Service.reset();
}

void TServiceApp::Created() {
    TkvObject::Created();
    ExeName = ProgramPath();
    const std::filesystem::path exe(ExeName);
    NativeName = exe.stem().string();
    Path = exe.parent_path().string() + "/";

    Arguments = std::make_unique<TAppArguments>();
    Arguments->Parse(FParams);
    FIsService = Arguments->GetSwitch("-service") || kvUtils::IsService();
    std::string value;
    Arguments->GetValue(value, "-suffix");
    Suffix = rtl::Trim(value);

    if (Arguments->GetValue(value, "-logfile") && !rtl::Trim(value).empty())
        kvLogs::InstallFileLog(rtl::Trim(value), lglDebug);
    if (!FIsService) {
        if (Arguments->GetSwitch("-log") || Arguments->GetSwitch("-loglevel")) {
            if (Arguments->GetValue(value, "-loglevel") && !value.empty())
                StartLog(value);
            else
                PutConsoleSink(lglInfo);
            SetLogEnabled(true);
        } else if (!Arguments->GetSwitch("-silent")) {
            PutConsoleSink(lglInfo);
        }
    }
    if (Arguments->GetSwitch("-debug")) kvLogs::InstallDebugOutputLog(lglDebug);
    if (!FIsService) InitConsole();

    Commands = std::make_unique<TConsoleCommands>();
    Commands->Add(
        false, "Help", [this](TStrings& P) { Help(P); }, "Show help");
    Commands->Add(
        true, "Setup", [this](TStrings&) { Setup(); }, "Setup needed files (install/download offline files) ");
    Commands->Add(
        true, "Remove", [this](TStrings&) { Remove(); }, "Remove installed files");
    Commands->Add(
        true, "Start", [this](TStrings&) { Start(); }, "Start service");
    Commands->Add(
        true, "Stop", [this](TStrings&) { Stop(); }, "Stop service");
    Commands->Add(
        true, "Restart", [this](TStrings&) { Restart(); }, "Restart service");
    Commands->Add(
        true, "Log", [this](TStrings& P) { Log(P.Count() > 0 ? P[0] : std::string()); }, "Log on/off");
    Prepare();
    if (!FIsService) PrepareConsole();
    Commands->Add(
        true, "Exit", [this](TStrings&) { Terminate(); }, "or q, Stop service, and close console");
}

void TServiceApp::Log(const std::string& Level) {
    if (!Level.empty()) {
        StartLog(Level);
        return;
    }
    const TLogDispatcher* log = kvLogs::Log();
    kvLogs::WriteLn(lglInfo, std::string("Log is ") + (log != nullptr && log->Enabled() ? "True" : "False"));
}

void TServiceApp::Init() {
    if (FInit) return;
    FInit = true;
    DoInit();
}

void TServiceApp::Start() {
    kvLogs::WriteLn(lglWarning, "Starting server...");
    Init();
    DoStart();
}

void TServiceApp::Stop() {
    kvLogs::WriteLn(lglWarning, "Stopping server...");
    DoStop();
}

void TServiceApp::Restart() {
    kvLogs::WriteLn(lglWarning, "Restarting server...");
    Stop();
    Start();
}

void TServiceApp::Shutdown() {
    DoShutdown();
}

void TServiceApp::Terminate() {
    FTerminated = true;
    Stop();
    if (AppThread && !AppThread->Terminated()) AppThread->Terminate();
}

void TServiceApp::ExternalTerminate() {
    Shutdown();
    Terminate();
}

void TServiceApp::Install() {
    Init();
    DoInstall();
}

void TServiceApp::Uninstall() {
    DoUninstall();
}

void TServiceApp::Setup() {
    DoSetup();
}

void TServiceApp::Prepare() {
    DoPrepare();
}

void TServiceApp::PrepareConsole() {
    DoPrepareConsole();
}

void TServiceApp::InitConsole() {
    kvLogs::InitConsole();
}

namespace {

// Holds the console thread's lock while it runs, so lines never mix.
class TConsoleLock {
public:
    explicit TConsoleLock(TAppConsoleThread* Thread)
        : FThread(Thread != nullptr && !Thread->Terminated() ? Thread : nullptr) {
        if (FThread) FThread->Enter();
    }
    ~TConsoleLock() {
        if (FThread) FThread->Leave();
    }
    TConsoleLock(const TConsoleLock&) = delete;
    TConsoleLock& operator=(const TConsoleLock&) = delete;

private:
    TAppConsoleThread* FThread;
};

} // namespace

void TServiceApp::WriteLine(std::string_view S) {
    const TConsoleLock lock(FConsole.load());
    std::cout << S << '\n' << std::flush;
}

void TServiceApp::WriteLine(TConsoleColor Color, std::string_view S) {
    const TConsoleLock lock(FConsole.load());
    kvLogs::ConsoleWriteLine(Color, S);
}

void TServiceApp::WriteString(TConsoleColor Color, std::string_view S) {
    const TConsoleLock lock(FConsole.load());
    kvLogs::ConsoleWrite(Color, S);
}

void TServiceApp::StartLog(const std::string& Level) {
    TLogLevel level = lglInfo;
    if (!LevelOf(Level, level)) {
        kvLogs::WriteLn(lglInfo, "Can not set log to " + Level);
        return;
    }
    SetLogEnabled(true);
    PutConsoleSink(level);
    kvLogs::WriteLn(lglInfo, "Log started");
}

void TServiceApp::AppShowException(const std::exception_ptr& E) {
    // Unlike a frame that writes nothing as a service, the error reaches the
    // service's own sinks too: a service that fails must say why somewhere.
    if (!kvLogs::IsLogInstalled())
        kvLogs::ConsoleWriteLine(cclBrightRed, kvServices::ExceptionInfo(E));
    else
        kvLogs::WriteLn(lglError, kvServices::ExceptionInfo(E));
}

void TServiceApp::Help(TStrings&) {
    WriteLine("");
    for (TConsoleCommand* command : *Commands) {
        if (command->Options.Contains(cmdDisabled)) continue;
        std::string line = std::string(" ") + sPromptDOT + " " + command->Name();
        if (!command->Note.empty()) line += " : " + command->Note;
        WriteLine(line);
    }
    WriteLine("");
    WriteHelp();
}

void TServiceApp::WriteHelp() {
    WriteLine(cclGreen, Description);
    const std::string program = std::filesystem::path(ExeName).filename().string();
    const TConsoleLock lock(FConsole.load());
    std::cout << "\n"
                 "To install service type:\n"
                 "./"
              << program
              << " install\n"
                 "\n";
    std::cout.flush();
    kvLogs::ConsoleWriteLine(cclGreen, "Command line params");
    std::cout << "\n"
                 " setup # setup needed files, maybe download it\n"
                 " remove # remove installed files\n"
                 "\n"
                 " install # install it as service in both Windows and Linux\n"
                 " uninstall # Uninstall as service \n"
                 "\n"
                 " --console # start service, but interactive, you can't type commands\n"
                 " --service # run as service in Windows or Linux\n"
                 " --suffix suffix_name # service name extending\n"
                 "\n"
                 " --start # In install command start the service, In console mode start the server\n"
                 "\n"
                 " --debug # output debug log to DebugWindow\n"
                 " --log # Output log to console\n"
                 " --loglevel # level of log message, it enable log too\n"
                 " --logfile filename # Output log to the file, to console if no filename provided\n"
              << std::flush;
}

std::vector<std::string> TServiceApp::GetInstallParams() const {
    static const char* const left[] = {"install", "uninstall", "-install", "-uninstall", "-service", "-start", "-stop"};
    std::vector<std::string> params{"--service"};
    for (const std::string& param : FParams) {
        const std::string form = OneDash(param);
        if (std::find(std::begin(left), std::end(left), form) == std::end(left)) params.push_back(param);
    }
    return params;
}

std::string TServiceApp::ServiceText() const {
    return Service->ServiceName + " " + kvUtils::QuoteStr(Service->DisplayName);
}

bool TServiceApp::HandleSignals(int TimeoutMs) {
    const int signal = NextSignal(TimeoutMs);
    if (signal == 0) return false;
    if (signal == SIGINT) WriteLine("Stopped by Ctrl+C, Thread " + std::to_string(TThread::CurrentThreadID()));
    ExternalTerminate();
    return true;
}

void TServiceApp::Run() {
    if (FIsService) {
        Service = std::make_unique<TAppService>(this);
        Service->Run();
        return;
    }
    const bool install = Arguments->IsCommand("install");
    const bool uninstall = Arguments->IsCommand("uninstall");
    if (install || uninstall) {
        if (uninstall) RunControl("uninstall");
        if (install) RunControl("install");
    } else if (Arguments->IsCommand("start")) {
        RunControl("start");
    } else if (Arguments->IsCommand("stop")) {
        RunControl("stop");
    } else if (Arguments->GetSwitch("-help")) {
        TStringList none;
        Help(none);
    } else {
        RunConsole();
    }
}

void TServiceApp::RunControl(const std::string& Word) {
    Service = std::make_unique<TAppService>(this);
    if (Word == "uninstall") {
        Uninstall();
        kvLogs::WriteLn(lglText, "Service stopping " + ServiceText());
        try {
            (void)Service->StopService(true);
        } catch (const std::exception&) {
            // stopping is allowed to fail: the service may not run
        }
        TThread::Sleep(1000);
        Service->UninstallService();
        kvLogs::WriteLn(lglText, "Service uninstalled " + ServiceText());
    } else if (Word == "install") {
        Install();
        kvLogs::WriteLn(lglText, "Service installing " + ServiceText());
        Service->InstallService(GetInstallParams());
        kvLogs::WriteLn(lglText, "Service installed " + ServiceText());
        if (Arguments->IsCommand("start") || Arguments->GetSwitch("-start")) {
            kvLogs::WriteLn(lglText, "Service starting " + ServiceText());
            TThread::Sleep(1000);
            Service->StartService();
        }
    } else if (Word == "start") {
        Service->StartService();
        kvLogs::WriteLn(lglText, "Service started " + ServiceText());
    } else {
        try {
            (void)Service->StopService(true);
        } catch (const std::exception&) {
            // as with uninstall
        }
        TThread::Sleep(1000);
        kvLogs::WriteLn(lglText, "Service stopped " + ServiceText());
    }
}

void TServiceApp::RunCommandLine(const std::string& Command) {
    Init();
    DoStartConsole();
    if (Arguments->GetSwitch("-console") || Arguments->GetBoolean(AutoStart, "-start")) Start();
    TStringList params;
    params.Assign(*Arguments);
    if (!Commands->Execute(nullptr, Command, params))
        WriteLine(cclRed, "Command " + kvUtils::QuoteStr(Command) + " not found");
}

void TServiceApp::RunConsole() {
    // The console's code page and window are those of the terminal: nothing to set.
    const TSignalCatcher signals;
    if (const std::string command = Arguments->ExtractCommand(); !command.empty()) {
        RunCommandLine(command);
        return;
    }
    if (Arguments->GetSwitch("-console")) {
        Init();
        DoStartConsole();
        Start();
        Wait();
        return;
    }
    if (Arguments->GetBoolean(StartWindow, "-window")) {
        kvLogs::WriteLn(lglWarning, "Starting window mode...");
        DoStartWindow();
        return;
    }
    try {
        Init();
        DoStartConsole();
        if (Arguments->GetBoolean(AutoStart, "-start")) Start();
    } catch (...) {
        kvLogs::WriteLn(lglError, "Could not start: " + kvServices::ExceptionInfo(std::current_exception()));
    }
    const bool ok = ConsoleLoop();
    // The console thread goes while the whole frame is there: a command it
    // hands over meanwhile still finds the descendant's hooks.
    FConsole.store(nullptr);
    AppThread.reset();
    WriteLine("end.");
    if (!ok || WaitBeforeExit) kvServices::WaitAnyKey();
}

bool TServiceApp::ConsoleLoop() {
    try {
        AppThread = std::make_unique<TAppConsoleThread>(this);
        FConsole.store(AppThread.get());
        AppThread->Start();
        while (!FTerminated) {
            rtl::ProcessPending(10);
            HandleSignals(20);
        }
        return true;
    } catch (...) {
        kvLogs::WriteLn(lglError, kvServices::ExceptionInfo(std::current_exception()));
        return false;
    }
}

// --- the service host ------------------------------------------------------------------------

void TkvCustomService::Start() {
    Active = true;
    DoStart(Active);
}

void TkvCustomService::Stop() {
    bool stopped = true;
    DoStop(stopped);
    Active = !stopped;
}

void TkvCustomService::Terminate() {
    Terminated = true;
    TerminateSet();
}

void TkvCustomService::Loop(bool& Resume) {
    Resume = true;
    rtl::ProcessPending(10);
    if (const int signal = NextSignal(20); signal != 0)
        if (auto* service = dynamic_cast<TkvWinService*>(this))
            service->CtrlHandler(signal == SIGTERM ? SERVICE_CONTROL_STOP : SERVICE_CONTROL_SHUTDOWN);
}

void TkvWinService::CtrlHandler(int Code) {
    switch (Code) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        Terminate();
        break;
    case SERVICE_CONTROL_PAUSE:
        Pause();
        Paused = true;
        break;
    case SERVICE_CONTROL_CONTINUE:
        Continue();
        Paused = false;
        break;
    default:
        break;
    }
}

osServices::TServiceUnit TkvWinService::ServiceUnit(const std::vector<std::string>& Params) const {
    osServices::TServiceUnit unit;
    unit.Name = ServiceName;
    unit.Description = DisplayName;
    unit.Command.push_back(ExeName);
    unit.Command.insert(unit.Command.end(), Params.begin(), Params.end());
    unit.Type = "notify";
    return unit;
}

void TkvWinService::DoInstallService(const std::vector<std::string>& Params) {
    osServices::RequireManager("");
    osServices::Install(ServiceUnit(Params));
}

void TkvWinService::DoUninstallService() {
    osServices::RequireManager("");
    if (!osServices::Remove(ServiceName)) rtl::RaiseCannot("delete service", ServiceName, ENOENT);
}

bool TkvWinService::DoStopService(bool Safe) {
    osServices::RequireManager("");
    if (osServices::Stop(ServiceName)) return true;
    if (Safe) return false;
    rtl::RaiseCannot("stop service", ServiceName, osServices::Installed(ServiceName) ? ESRCH : ENOENT);
}

void TkvWinService::DoStartService() {
    osServices::RequireManager("");
    if (!osServices::Start(ServiceName))
        rtl::RaiseCannot("start service", ServiceName, osServices::Installed(ServiceName) ? EALREADY : ENOENT);
}

void TkvWinService::DoRun() {
    if (gCurrentService != nullptr) throw Exception("You cannot run more than one service");
    gCurrentService = this;
    Terminated = false;
    const TSignalCatcher signals;
    Active = false;
    Paused = false;
    Start();
    if (!Active) return; // the manager sees the process end without READY
    (void)osServices::Notify("READY=1");
    bool resume = true;
    while (resume && !Terminated) {
        resume = true;
        Loop(resume);
    }
    (void)osServices::Notify("STOPPING=1");
    Stop();
}

TAppService::TAppService(TServiceApp* AApp) : FApp(AApp) {
    ServiceName = AApp->Name;
    DisplayName = AApp->Title;
    if (!AApp->Suffix.empty()) {
        ServiceName += "_" + AApp->Suffix;
        DisplayName += " [" + AApp->Suffix + "]";
    }
    Description = AApp->Description;
    Group = AApp->Group;
    ExeName = AApp->ExeName;
    Interactive = true;
    TagID = 1;
}

void TAppService::DoStart(bool& Started) {
    if (FApp == nullptr) {
        kvLogs::WriteLn(lglInfo, "App is nil");
        return;
    }
    FApp->Start();
    Started = true;
}

void TAppService::DoStop(bool& Stopped) {
    FApp->Stop();
    Stopped = true;
}

// --- the unit --------------------------------------------------------------------------------

namespace kvServices {

int Run(const TAppClass& Create) {
    int code = 0;
    std::unique_ptr<TServiceApp> app = Create();
    App = app.get();
    try {
        App->Run();
    } catch (...) {
        App->AppShowException(std::current_exception());
        code = 1;
    }
    app.reset();
    App = nullptr;
    return code;
}

std::string ExceptionInfo(const std::exception_ptr& E) {
    try {
        if (E) std::rethrow_exception(E);
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    } catch (const std::exception& e) {
        return std::string("Exception: ") + e.what();
    } catch (...) {
        return "Exception: Unknown exception";
    }
    return {};
}

void WaitAnyKey() {
    if (!::isatty(STDIN_FILENO)) return;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    (void)!::read(STDIN_FILENO, &key, 1);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

Int64 HttpDownloadFileEx(const std::string& URL, const std::string& FileName,
                         const TOnHttpDownloadProgress& OnProgress) {
    const auto client = rtl::New<TkvHttpClient>();
    client->OnProgress = OnProgress;
    return client->GetFileEx(URL, FileName);
}

TValue InvokeFunctionByName(TObject* Object, std::string_view MethodName, const std::vector<TValue>& Args) {
    const TMethodInfo* method = rtl::FindMethod(rtl::GetPropTable(Object), MethodName);
    if (method == nullptr || !method->Code) throw Exception("Method not found");
    return method->Code(Object, Args);
}

TkvCustomService* CurrentService() {
    return gCurrentService;
}

} // namespace kvServices

// --- TServiceConfig --------------------------------------------------------------------------

void TServiceConfig::LoadFile(const std::string& AFileName) {
    LoadFromFile(AFileName, false, true);
    FFileName = AFileName;
}

void TServiceConfig::LoadConfig() {
    const std::string confName = App->NativeName + ".conf";
    FWorkPath = App->Path;
    const std::string first = FWorkPath + confName;
    if (std::filesystem::is_regular_file(first))
        LoadFile(first);
    else
        kvLogs::WriteLn(lglInfo, "File not found: " + first);

    const char* home = std::getenv("HOME");
    std::string folder = kvUtils::IncludePathDelimiter(home != nullptr ? home : "", true);
    if (!App->Organization.empty()) folder += kvUtils::IncludePathDelimiter(App->Organization);
    folder += Name();
    std::string work = ReadPath("WorkPath", FWorkPath, folder, {coEmptyIsValue, coInherite});
    work = kvUtils::IncludePathDelimiter(work, true);
    if (!rtl::SameText(work, FWorkPath)) {
        FWorkPath = work;
        const std::string second = FWorkPath + confName;
        if (std::filesystem::is_regular_file(second))
            LoadFile(second);
        else if (FFileName.empty())
            kvLogs::WriteLn(lglInfo, "File not found: " + second);
    }
    kvConfigs::MergeParams(*this, App->Params(), {});
}
