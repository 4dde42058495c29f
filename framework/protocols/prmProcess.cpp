#include "framework/protocols/prmProcess.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <thread>

namespace {

bool IsWhiteSpace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// A part of a command line as the messages show it: quoted when it holds a
// space and no double quote.
std::string ShownPart(const std::string& Part) {
    if (Part.find(' ') != std::string::npos && Part.find('"') == std::string::npos) return "\"" + Part + "\"";
    return Part;
}

std::string ShownCommandLine(const std::vector<std::string>& Args) {
    std::string text;
    for (const std::string& arg : Args) {
        if (!text.empty()) text += ' ';
        text += ShownPart(arg);
    }
    return text;
}

std::vector<std::string> Lines(const TStrings& List) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < List.Count(); ++i)
        lines.push_back(List[i]);
    return lines;
}

} // namespace

namespace prmProcess {

void CommandToList(const std::string& S, TStrings& List) {
    size_t i = 0;
    const size_t length = S.size();
    while (i < length) {
        while (i < length && IsWhiteSpace(S[i]))
            ++i;
        const size_t start = i;
        char quote = '\0';
        while (i < length && (quote != '\0' || !IsWhiteSpace(S[i]))) {
            if (quote == '\0' && IsQuote(S[i]))
                quote = S[i];
            else if (S[i] == quote)
                quote = '\0';
            ++i;
        }
        std::string word = S.substr(start, i - start);
        if (word.size() >= 2 && IsQuote(word.front()) && word.back() == word.front())
            word = word.substr(1, word.size() - 2);
        if (!word.empty()) List.Add(word);
    }
}

TProcessFactory& DefaultTProcess() {
    static TProcessFactory factory = [] { return rtl::New<TProcess>(); };
    return factory;
}

namespace {

// Steps 2 to 5 of every RunCommand form: the process object set up by Setup, run to its end.
Integer RunWith(const std::string& CurDir, const std::function<void(TProcess&)>& Setup, std::string& OutputString,
                Integer& ExitStatus) {
    OutputString.clear();
    std::unique_ptr<TProcess> process = DefaultTProcess()();
    Setup(*process);
    if (!CurDir.empty()) process->SetCurrentDirectory(CurDir);
    std::string errors;
    return process->RunCommandLoop(OutputString, errors, ExitStatus);
}

void SetProgram(TProcess& Process, const std::string& ExeName, const std::vector<std::string>& Commands,
                TProcessOptions Options, TShowWindowOptions SWOptions) {
    if (!Options.Empty()) Process.SetOptions(Options - TProcessOptions{poRunSuspended, poWaitOnExit});
    Process.SetShowWindow(SWOptions);
    Process.SetExecutable(ExeName);
    for (const std::string& command : Commands)
        Process.Parameters().Add(command);
}

} // namespace

Integer RunCommandIndir(const std::string& CurDir, const std::string& ExeName, const std::vector<std::string>& Commands,
                        std::string& OutputString, Integer& ExitStatus, TProcessOptions Options,
                        TShowWindowOptions SWOptions) {
    return RunWith(
        CurDir, [&](TProcess& Process) { SetProgram(Process, ExeName, Commands, Options, SWOptions); }, OutputString,
        ExitStatus);
}

bool RunCommandIndir(const std::string& CurDir, const std::string& ExeName, const std::vector<std::string>& Commands,
                     std::string& OutputString, TProcessOptions Options, TShowWindowOptions SWOptions) {
    Integer exitStatus = 0;
    return RunCommandIndir(CurDir, ExeName, Commands, OutputString, exitStatus, Options, SWOptions) == 0 &&
           exitStatus == 0;
}

bool RunCommandIndir(const std::string& CurDir, const std::string& CommandLine, std::string& OutputString) {
    Integer exitStatus = 0;
    const Integer result = RunWith(
        CurDir, [&](TProcess& Process) { Process.SetCommandLine(CommandLine); }, OutputString, exitStatus);
    return result == 0 && exitStatus == 0;
}

bool RunCommand(const std::string& CommandLine, std::string& OutputString) {
    return RunCommandIndir("", CommandLine, OutputString);
}

bool RunCommand(const std::string& ExeName, const std::vector<std::string>& Commands, std::string& OutputString,
                TProcessOptions Options, TShowWindowOptions SWOptions) {
    return RunCommandIndir("", ExeName, Commands, OutputString, Options, SWOptions);
}

} // namespace prmProcess

// --- TProcess ----------------------------------------------------------------------------------

TProcess::TProcess() : FEnvironment(std::make_unique<TStringList>()), FParameters(std::make_unique<TStringList>()) {
    OnRunCommandEvent = [this](TObject* Sender, TObject* Context, TRunCommandEventCode Status,
                               const std::string& Message) { IntOnIdleSleep(Sender, Context, Status, Message); };
}

TProcess::~TProcess() {
    // The child is left to run; a background wait reaps it when it ends.
    FChild.Detach();
}

void TProcess::SetActive(bool Value) {
    if (Value == Running()) return;
    if (Value)
        Execute();
    else
        (void)Terminate(0);
}

void TProcess::SetCommandLine(const std::string& Value) {
    if (Value == FCommandLine) return;
    FCommandLine = Value;
    FParameters->Clear();
    prmProcess::CommandToList(Value, *FParameters);
    if (FParameters->Count() > 0) {
        FExecutable = (*FParameters)[0];
        FParameters->Delete(0);
    }
}

void TProcess::SetParameters(const TStrings& Value) {
    FParameters->Assign(Value);
}

void TProcess::SetEnvironment(const TStrings& Value) {
    FEnvironment->Assign(Value);
}

void TProcess::SetOptions(TProcessOptions Value) {
    if (Value.Contains(poNewConsole)) Value.Exclude(poNoConsole);
    if (Value.Contains(poRunSuspended)) Value.Exclude(poWaitOnExit);
    FProcessOptions = Value;
}

void TProcess::SetWindowColumns(Cardinal Value) {
    dwXCountchars = Value;
    if (Value != 0) FStartupOptions.Include(suoUseCountChars);
}

void TProcess::SetWindowRows(Cardinal Value) {
    dwYcountChars = Value;
    if (Value != 0) FStartupOptions.Include(suoUseCountChars);
}

void TProcess::SetWindowLeft(Cardinal Value) {
    dwx = Value;
    if (Value != 0) FStartupOptions.Include(suoUsePosition);
}

void TProcess::SetWindowTop(Cardinal Value) {
    dwy = Value;
    if (Value != 0) FStartupOptions.Include(suoUsePosition);
}

void TProcess::SetWindowWidth(Cardinal Value) {
    dwXSize = Value;
    if (Value != 0) FStartupOptions.Include(suoUseSize);
}

void TProcess::SetWindowHeight(Cardinal Value) {
    dwYsize = Value;
    if (Value != 0) FStartupOptions.Include(suoUseSize);
}

TRect TProcess::WindowRect() const {
    const auto left = static_cast<Integer>(dwx);
    const auto top = static_cast<Integer>(dwy);
    return TRect{left, top, left + static_cast<Integer>(dwXSize), top + static_cast<Integer>(dwYsize)};
}

void TProcess::SetWindowRect(const TRect& Value) {
    FStartupOptions.Include(suoUseSize).Include(suoUsePosition);
    dwx = static_cast<Cardinal>(Value.Left);
    dwy = static_cast<Cardinal>(Value.Top);
    dwXSize = static_cast<Cardinal>(Value.Right - Value.Left);
    dwYsize = static_cast<Cardinal>(Value.Bottom - Value.Top);
}

std::vector<std::string> TProcess::ArgumentVector() const {
    std::vector<std::string> args;
    if (!FApplicationName.empty()) {
        // The program is ApplicationName; the command line gives its arguments
        // (its first word stands for the program, by the usual convention).
        TStringList words;
        prmProcess::CommandToList(FCommandLine, words);
        args = Lines(words);
        if (args.empty())
            args.push_back(FApplicationName);
        else
            args.front() = FApplicationName;
        return args;
    }
    if (!FCommandLine.empty() && FExecutable.empty()) {
        TStringList words;
        prmProcess::CommandToList(FCommandLine, words);
        return Lines(words);
    }
    args.push_back(FExecutable);
    for (const std::string& parameter : Lines(*FParameters))
        args.push_back(parameter);
    return args;
}

void TProcess::Execute() {
    if (FApplicationName.empty() && FCommandLine.empty() && FExecutable.empty())
        throw EProcess("Cannot execute empty command-line");
    CloseProcessHandles();

    osProcess::TCommand command;
    command.Args = ArgumentVector();
    command.WorkingFolder = FCurrentDirectory;
    if (FEnvironment->Count() > 0) {
        command.ReplaceEnvironment = true;
        for (const std::string& line : Lines(*FEnvironment)) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                command.Environment.emplace_back(line, "");
            else
                command.Environment.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    command.NewProcessGroup = FProcessOptions.Contains(poNewProcessGroup);
    command.StartStopped = FProcessOptions.Contains(poRunSuspended);
    const bool usePipes = FProcessOptions.Contains(poUsePipes);
    if (usePipes) {
        command.PipeStdIn = !FProcessOptions.Contains(poPassInput);
        command.InheritStdIn = FProcessOptions.Contains(poPassInput);
        command.StdOut = osProcess::TOutput::Capture;
        command.StdErr = FProcessOptions.Contains(poStderrToOutPut) ? osProcess::TOutput::ToStdOut
                                                                    : osProcess::TOutput::Capture;
    } else {
        command.InheritStdIn = true;
        command.StdOut = osProcess::TOutput::Inherit;
        command.StdErr = osProcess::TOutput::Inherit;
    }

    FTerminated = false;
    FSuspendCount = command.StartStopped ? 1 : 0;
    if (!FChild.Start(command)) {
        throw EProcess(rtl::Format("Failed to execute %s : %d",
                                   {ShownCommandLine(command.Args), FChild.StartResult().StartError}));
    }
    FProcessID = static_cast<Integer>(FChild.Pid());
    const osProcess::TChild::TPipes pipes = FChild.TakePipes();
    if (usePipes) CreateStreams(pipes.StdIn, pipes.StdOut, pipes.StdErr);
    FRunning = true;
    if (FProcessOptions.Contains(poWaitOnExit) && !FProcessOptions.Contains(poRunSuspended)) (void)WaitOnExit();
}

void TProcess::CreateStreams(int InHandle, int OutHandle, int ErrHandle) {
    FInputStream.reset(InHandle >= 0 ? new TOutputPipeStream(InHandle) : nullptr);
    FOutputStream.reset(OutHandle >= 0 ? new TInputPipeStream(OutHandle) : nullptr);
    FStderrStream.reset(ErrHandle >= 0 ? new TInputPipeStream(ErrHandle) : nullptr);
}

void TProcess::CloseProcessHandles() {
    // The previous child, if still running, goes on by itself and is reaped in the background.
    FChild.Detach();
    FRunning = false;
}

void TProcess::Ended(const osProcess::TResult& Result) {
    FRunning = false;
    if (Result.End == osProcess::TEnd::Exited)
        FExitCode = Result.ExitCode;
    else if (FTerminated && Result.Signal == SIGKILL)
        FExitCode = FTerminateCode;
    else
        FExitCode = 128 + Result.Signal;
}

bool TProcess::Running() {
    if (FRunning && FChild.Running()) {
        if (const auto result = FChild.WaitFor(0)) Ended(*result);
    } else {
        FRunning = FRunning && FChild.Running();
    }
    return FRunning;
}

Integer TProcess::ExitStatus() {
    (void)Running();
    return FExitCode;
}

Integer TProcess::ExitCode() {
    return Running() ? 0 : ExitStatus();
}

void TProcess::WaitForActivity(int TimeoutMs) {
    std::vector<pollfd> fds;
    std::vector<TInputPipeStream*> pipes;
    for (TInputPipeStream* pipe : {FOutputStream.get(), FStderrStream.get()}) {
        if (pipe == nullptr || pipe->Ended()) continue;
        fds.push_back({pipe->Handle(), POLLIN, 0});
        pipes.push_back(pipe);
    }
    if (FChild.EndFd() >= 0)
        fds.push_back({FChild.EndFd(), POLLIN, 0});
    else if (TimeoutMs < 0 || TimeoutMs > 10)
        TimeoutMs = 10; // without a pidfd the end of the child is looked for in short steps
    if (::poll(fds.data(), fds.size(), TimeoutMs) < 0) {
        if (errno == EINTR) return;
        rtl::RaiseCannot<EProcess>("wait for process", std::to_string(FProcessID));
    }
    // A pipe whose writers all closed it polls readable with nothing to give:
    // note its end, so that it is not polled again.
    for (size_t i = 0; i < pipes.size(); ++i)
        if ((fds[i].revents & (POLLHUP | POLLERR)) != 0 && osProcess::BytesAvailable(fds[i].fd) == 0) pipes[i]->Drain();
}

bool TProcess::WaitDraining(int TimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
    for (;;) {
        if (!Running()) return true;
        // Output that waits in a pipe is taken into its stream, so the child never blocks on a full pipe.
        for (TInputPipeStream* pipe : {FOutputStream.get(), FStderrStream.get()})
            if (pipe != nullptr && !pipe->Ended() && osProcess::BytesAvailable(pipe->Handle()) > 0) pipe->Drain();
        int wait = -1;
        if (TimeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = static_cast<int>(left.count());
        }
        WaitForActivity(wait);
    }
}

bool TProcess::WaitOnExit() {
    if (!FChild.Running()) {
        FRunning = false;
        return true;
    }
    try {
        return WaitDraining(-1);
    } catch (const EProcess&) {
        FRunning = false;
        return false;
    }
}

bool TProcess::WaitOnExit(Cardinal Timeout) {
    return WaitDraining(static_cast<int>(std::min<Cardinal>(Timeout, INT32_MAX)));
}

bool TProcess::Terminate(Integer AExitCode) {
    if (!Running()) return false;
    FTerminated = true;
    FTerminateCode = AExitCode;
    FChild.Kill(SIGKILL);
    return true;
}

Integer TProcess::Suspend() {
    if (!Running()) return -1;
    if (FSuspendCount == 0) FChild.Kill(SIGSTOP);
    return FSuspendCount++;
}

Integer TProcess::Resume() {
    if (!Running()) return -1;
    const Integer previous = FSuspendCount;
    if (FSuspendCount > 0) --FSuspendCount;
    if (FSuspendCount == 0) FChild.Kill(SIGCONT);
    return previous;
}

void TProcess::CloseInput() {
    FInputStream.reset();
}

void TProcess::CloseOutput() {
    FOutputStream.reset();
}

void TProcess::CloseStderr() {
    FStderrStream.reset();
}

bool TProcess::ReadInputStream(TInputPipeStream* Pipe, Integer& BytesRead, Integer& DataLength, std::string& Data,
                               Integer MaxLoops) {
    if (Pipe == nullptr) return false;
    Integer available = Pipe->NumBytesAvailable();
    const bool result = available > 0;
    std::string buffer;
    while (available > 0 && MaxLoops > 0) {
        if (BytesRead + available > DataLength) DataLength = BytesRead + std::max<Integer>(65536, available);
        buffer.resize(static_cast<size_t>(available));
        const int32_t count = Pipe->Read(buffer.data(), available);
        BytesRead += count;
        Data.append(buffer.data(), static_cast<size_t>(count));
        available = Pipe->NumBytesAvailable();
        --MaxLoops;
    }
    return result;
}

bool TProcess::ReadInputStream(TInputPipeStream* Pipe, TStream& Data, Integer MaxLoops) {
    if (Pipe == nullptr) return false;
    Integer available = Pipe->NumBytesAvailable();
    const bool result = available > 0;
    char buffer[4096];
    while (available > 0 && MaxLoops > 0) {
        const int32_t count = Pipe->Read(buffer, std::min<Integer>(available, sizeof buffer));
        Data.WriteBuffer(buffer, count);
        available = Pipe->NumBytesAvailable();
        --MaxLoops;
    }
    return result;
}

void TProcess::IntOnIdleSleep(TObject* /*Sender*/, TObject* /*Context*/, TRunCommandEventCode Status,
                              const std::string& /*Message*/) {
    if (Status == RunCommandIdle) std::this_thread::sleep_for(std::chrono::milliseconds(FRunCommandSleepTime));
}

Integer TProcess::RunCommandLoop(std::string& OutputString, std::string& StderrString, Integer& AnExitStatus) {
    OutputString.clear();
    StderrString.clear();
    Integer outRead = 0, outLength = 0, errRead = 0, errLength = 0;
    try {
        SetOptions(FProcessOptions + TProcessOptions{poUsePipes});
        Execute();
        while (Running()) {
            bool gotData = ReadInputStream(Output(), outRead, outLength, OutputString, 1);
            if (Stderr() != nullptr) gotData = ReadInputStream(Stderr(), errRead, errLength, StderrString, 1) || gotData;
            if (gotData) continue;
            if (FProcessOptions.Contains(poRunIdle) && OnRunCommandEvent)
                OnRunCommandEvent(this, nullptr, RunCommandIdle, "");
            else
                WaitForActivity(-1); // rather than spinning, sleep until a pipe or the child's end wakes us
        }
        (void)ReadInputStream(Output(), outRead, outLength, OutputString, 250);
        if (Stderr() != nullptr) (void)ReadInputStream(Stderr(), errRead, errLength, StderrString, 250);
        AnExitStatus = ExitStatus();
        if (OnRunCommandEvent) OnRunCommandEvent(this, nullptr, RunCommandFinished, "");
        return 0;
    } catch (const std::exception& E) {
        if (OnRunCommandEvent) OnRunCommandEvent(this, nullptr, RunCommandException, E.what());
        return 1;
    }
}
