#pragma once

// Child processes with optional pipes on their standard streams, over the one
// child-process routine of platform/os (osProcess): programs start from an
// argument vector with posix_spawn, never through a shell, on close-on-exec
// pipes, and are waited for with waitpid.
//
//   TProcess process;
//   process.SetExecutable("pg_ctl");
//   process.Parameters().Add("status");
//   process.SetOptions({poUsePipes, poStderrToOutPut});
//   process.Execute();
//   ... process.Output()->Read(...) ...
//   process.WaitOnExit();
//
// How the Windows-shaped options land here:
// - Parameters are the program's arguments, one each, whatever they hold.
// - The window and console options (ShowWindow, window size and position,
//   FillAttribute, StartupOptions, poNoConsole, poNewConsole, poDetached,
//   poDefaultErrorMode, ConsoleTitle, Desktop, XTermProgram) and Priority are
//   kept and do nothing; poDebugProcess and poDebugOnlyThisProcess too.
// - poNewProcessGroup makes the child lead a process group of its own;
//   poRunSuspended starts it stopped (SIGSTOP), Resume lets it go (SIGCONT).
// - An exit status is only what the child returned: no value means "still
//   running". A child ended by a signal reports 128 + the signal, except after
//   Terminate(code), which reports code.
// - WaitOnExit takes the child's output into the pipe streams while it waits,
//   so a child that writes more than a pipe holds cannot block it.
// - Destroying the object never ends the child: a child still running is
//   reaped in the background when it ends.

#include "framework/protocols/prmPipes.h"

#include "platform/os/osProcess.h"
#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

RTL_DECLARE_EXCEPTION(EProcess, Exception);

enum TProcessOption : int {
    poRunSuspended,
    poWaitOnExit,
    poUsePipes,
    poStderrToOutPut,
    poNoConsole,
    poNewConsole,
    poDefaultErrorMode,
    poNewProcessGroup,
    poDebugProcess,
    poDebugOnlyThisProcess,
    poDetached,
    poPassInput,
    poRunIdle
};
using TProcessOptions = TSet<TProcessOption>;

enum TShowWindowOptions : int {
    swoNone,
    swoHIDE,
    swoMaximize,
    swoMinimize,
    swoRestore,
    swoShow,
    swoShowDefault,
    swoShowMaximized,
    swoShowMinimized,
    swoshowMinNOActive,
    swoShowNA,
    swoShowNoActivate,
    swoShowNormal
};

enum TStartupOption : int { suoUseShowWindow, suoUseSize, suoUsePosition, suoUseCountChars, suoUseFillAttribute };
using TStartupOptions = TSet<TStartupOption>;

enum TProcessPriority : int { ppHigh, ppIdle, ppNormal, ppRealTime, ppBelowNormal, ppAboveNormal };

enum TRunCommandEventCode : int {
    RunCommandIdle,
    RunCommandReadOutputString,
    RunCommandReadOutputStream,
    RunCommandFinished,
    RunCommandException
};
using TRunCommandEventCodeSet = TSet<TRunCommandEventCode>;

using TOnRunCommandEvent = std::function<void(TObject* Sender, TObject* Context, TRunCommandEventCode Status,
                                              const std::string& Message)>;

class TProcess : public TComponent {
public:
    TProcess();
    ~TProcess() override;
    std::string ClassName() const override { return "TProcess"; }

    // Starts the child. EProcess "Cannot execute empty command-line" when there
    // is nothing to run, "Failed to execute <command line> : <errno>" when it
    // cannot be started.
    virtual void Execute();
    // Waits for the end (taking the child's output meanwhile); True unless the wait failed.
    bool WaitOnExit();
    // The same for at most Timeout milliseconds: True only when the child ended.
    bool WaitOnExit(Cardinal Timeout);
    // Ends a running child (SIGKILL); its exit status is then AExitCode.
    virtual bool Terminate(Integer AExitCode);
    // Stop (SIGSTOP) and go-ahead (SIGCONT); the suspend count before the call,
    // -1 without a running child. The child goes on when the count is back at 0.
    virtual Integer Suspend();
    virtual Integer Resume();
    virtual void CloseInput();
    virtual void CloseOutput();
    virtual void CloseStderr();
    // Runs the command with pipes to its end, collecting its output and error
    // texts; 0, or 1 when anything failed (reported to OnRunCommandEvent).
    virtual Integer RunCommandLoop(std::string& OutputString, std::string& StderrString, Integer& AnExitStatus);
    // Reads what Pipe holds now (at most MaxLoops rounds) and appends it to Data;
    // True when anything was waiting.
    virtual bool ReadInputStream(TInputPipeStream* Pipe, Integer& BytesRead, Integer& DataLength, std::string& Data,
                                 Integer MaxLoops);
    virtual bool ReadInputStream(TInputPipeStream* Pipe, TStream& Data, Integer MaxLoops);
    // The default OnRunCommandEvent: sleeps RunCommandSleepTime ms on RunCommandIdle.
    void IntOnIdleSleep(TObject* Sender, TObject* Context, TRunCommandEventCode Status, const std::string& Message);

    // Properties.
    Cardinal PipeBufferSize() const { return FPipeBufferSize; }
    void SetPipeBufferSize(Cardinal Value) { FPipeBufferSize = Value; }
    bool Active() { return Running(); }
    void SetActive(bool Value);
    const std::string& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const std::string& Value) { FApplicationName = Value; }
    const std::string& CommandLine() const { return FCommandLine; }
    // A new command line is split (CommandToList) into Executable and Parameters.
    void SetCommandLine(const std::string& Value);
    const std::string& Executable() const { return FExecutable; }
    void SetExecutable(const std::string& Value) { FExecutable = Value; }
    TStrings& Parameters() { return *FParameters; }
    void SetParameters(const TStrings& Value);
    const std::string& ConsoleTitle() const { return FConsoleTitle; }
    void SetConsoleTitle(const std::string& Value) { FConsoleTitle = Value; }
    const std::string& CurrentDirectory() const { return FCurrentDirectory; }
    void SetCurrentDirectory(const std::string& Value) { FCurrentDirectory = Value; }
    const std::string& Desktop() const { return FDesktop; }
    void SetDesktop(const std::string& Value) { FDesktop = Value; }
    // NAME=value lines: the child's whole environment; empty for this process's.
    TStrings& Environment() { return *FEnvironment; }
    void SetEnvironment(const TStrings& Value);
    TProcessOptions Options() const { return FProcessOptions; }
    void SetOptions(TProcessOptions Value);
    TProcessPriority Priority() const { return FProcessPriority; }
    void SetPriority(TProcessPriority Value) { FProcessPriority = Value; }
    TStartupOptions StartupOptions() const { return FStartupOptions; }
    void SetStartupOptions(TStartupOptions Value) { FStartupOptions = Value; }
    // The child has not been seen to end yet (looks without waiting).
    bool Running();
    TShowWindowOptions ShowWindow() const { return FShowWindow; }
    void SetShowWindow(TShowWindowOptions Value) { FShowWindow = Value; }
    Cardinal WindowColumns() const { return dwXCountchars; }
    void SetWindowColumns(Cardinal Value);
    Cardinal WindowRows() const { return dwYcountChars; }
    void SetWindowRows(Cardinal Value);
    Cardinal WindowLeft() const { return dwx; }
    void SetWindowLeft(Cardinal Value);
    Cardinal WindowTop() const { return dwy; }
    void SetWindowTop(Cardinal Value);
    Cardinal WindowWidth() const { return dwXSize; }
    void SetWindowWidth(Cardinal Value);
    Cardinal WindowHeight() const { return dwYsize; }
    void SetWindowHeight(Cardinal Value);
    TRect WindowRect() const;
    void SetWindowRect(const TRect& Value);
    Cardinal FillAttribute() const { return FFillAttribute; }
    void SetFillAttribute(Cardinal Value) { FFillAttribute = Value; }
    const std::string& XTermProgram() const { return FXTermProgram; }
    void SetXTermProgram(const std::string& Value) { FXTermProgram = Value; }
    // The child's process id (0 before a start); its "thread" is the process.
    Int64 Handle() const { return FProcessID; }
    Int64 ProcessHandle() const { return FProcessID; }
    Int64 ThreadHandle() const { return FProcessID; }
    Integer ProcessID() const { return FProcessID; }
    Integer ThreadID() const { return FProcessID; }
    TOutputPipeStream* Input() const { return FInputStream.get(); }
    TInputPipeStream* Output() const { return FOutputStream.get(); }
    TInputPipeStream* Stderr() const { return FStderrStream.get(); }
    // The last exit status read (after looking whether the child ended).
    Integer ExitStatus();
    // 0 while running, else ExitStatus.
    Integer ExitCode();
    bool InheritHandles() const { return FInheritHandles; }
    void SetInheritHandles(bool Value) { FInheritHandles = Value; }
    TOnRunCommandEvent OnRunCommandEvent;
    Integer RunCommandSleepTime() const { return FRunCommandSleepTime; }
    void SetRunCommandSleepTime(Integer Value) { FRunCommandSleepTime = Value; }

    // The argument vector Execute starts (program first).
    std::vector<std::string> ArgumentVector() const;

protected:
    virtual void CloseProcessHandles();
    virtual void CreateStreams(int InHandle, int OutHandle, int ErrHandle);

private:
    void Ended(const osProcess::TResult& Result);
    // Waits at most TimeoutMs (-1: no limit) for the end, draining the output pipes meanwhile.
    bool WaitDraining(int TimeoutMs);
    // Waits until a pipe has data or ends, or the child ends.
    void WaitForActivity(int TimeoutMs);

    TProcessOptions FProcessOptions;
    Integer FRunCommandSleepTime = 100;
    TStartupOptions FStartupOptions;
    Cardinal FFillAttribute = 0;
    std::string FApplicationName, FConsoleTitle, FCommandLine, FCurrentDirectory, FDesktop;
    std::unique_ptr<TStringList> FEnvironment;
    std::string FExecutable;
    std::unique_ptr<TStringList> FParameters;
    TShowWindowOptions FShowWindow = swoNone;
    bool FInheritHandles = true;
    TProcessPriority FProcessPriority = ppNormal;
    Cardinal dwXCountchars = 0, dwXSize = 0, dwYsize = 0, dwx = 0, dwYcountChars = 0, dwy = 0;
    std::string FXTermProgram;
    Cardinal FPipeBufferSize = 1024;
    bool FRunning = false;
    Integer FExitCode = 0;
    std::unique_ptr<TOutputPipeStream> FInputStream;
    std::unique_ptr<TInputPipeStream> FOutputStream;
    std::unique_ptr<TInputPipeStream> FStderrStream;
    Integer FProcessID = 0;
    osProcess::TChild FChild;
    Integer FSuspendCount = 0;
    bool FTerminated = false;
    Integer FTerminateCode = 0;
};

namespace prmProcess {

// Adds the words of a command line to List: words end at white space outside
// quotes; a word enclosed in one kind of quote loses those two quotes.
void CommandToList(const std::string& S, TStrings& List);

// Runs a program with arguments to its end and collects its output.
Integer RunCommandIndir(const std::string& CurDir, const std::string& ExeName, const std::vector<std::string>& Commands,
                        std::string& OutputString, Integer& ExitStatus, TProcessOptions Options = {},
                        TShowWindowOptions SWOptions = swoNone);
bool RunCommandIndir(const std::string& CurDir, const std::string& ExeName, const std::vector<std::string>& Commands,
                     std::string& OutputString, TProcessOptions Options = {}, TShowWindowOptions SWOptions = swoNone);
bool RunCommandIndir(const std::string& CurDir, const std::string& CommandLine, std::string& OutputString);
bool RunCommand(const std::string& CommandLine, std::string& OutputString);
bool RunCommand(const std::string& ExeName, const std::vector<std::string>& Commands, std::string& OutputString,
                TProcessOptions Options = {}, TShowWindowOptions SWOptions = swoNone);

// What the RunCommand routines create their process object with (TProcess by default).
using TProcessFactory = std::function<std::unique_ptr<TProcess>()>;
TProcessFactory& DefaultTProcess();

} // namespace prmProcess
