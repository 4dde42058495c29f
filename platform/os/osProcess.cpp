#include "platform/os/osProcess.h"

#include "platform/rtl/rtlExceptions.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace osProcess {

namespace {

void CloseFd(int& fd) noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// This process's environment with the command's variables set on top.
std::vector<std::string> ChildEnvironment(const TCommand& command) {
    std::vector<std::string> result;
    if (command.ReplaceEnvironment) {
        for (const auto& [name, value] : command.Environment)
            result.push_back(name + "=" + value);
        return result;
    }
    auto overridden = [&command](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const auto& [setName, value] : command.Environment)
            if (name == setName) return true;
        return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!overridden(*entry)) result.emplace_back(*entry);
    for (const auto& [name, value] : command.Environment)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn's file actions and attributes, released on every path.
class TSpawnSetup {
public:
    TSpawnSetup() {
        posix_spawn_file_actions_init(&FActions);
        posix_spawnattr_init(&FAttributes);
        // The child starts with every signal unblocked and at its default, whatever
        // the starting thread had blocked or this process ignores.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&FAttributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&FAttributes, &signals);
        posix_spawnattr_setflags(&FAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~TSpawnSetup() {
        posix_spawn_file_actions_destroy(&FActions);
        posix_spawnattr_destroy(&FAttributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // Sets up one standard stream of the child; writeEnd is the pipe's for Capture.
    void Direct(int childFd, TOutput output, int writeEnd) {
        switch (output) {
        case TOutput::Inherit:
            break;
        case TOutput::Discard:
            posix_spawn_file_actions_addopen(&FActions, childFd, "/dev/null", O_WRONLY, 0);
            break;
        case TOutput::Capture:
            posix_spawn_file_actions_adddup2(&FActions, writeEnd, childFd);
            break;
        case TOutput::ToStdOut:
            posix_spawn_file_actions_adddup2(&FActions, STDOUT_FILENO, childFd);
            break;
        }
    }
    void NullInput() { posix_spawn_file_actions_addopen(&FActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0); }
    void PipeInput(int readEnd) { posix_spawn_file_actions_adddup2(&FActions, readEnd, STDIN_FILENO); }
    void NewProcessGroup() {
        short flags = 0;
        posix_spawnattr_getflags(&FAttributes, &flags);
        posix_spawnattr_setpgroup(&FAttributes, 0);
        posix_spawnattr_setflags(&FAttributes, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
    }
    void ChangeFolder(const std::string& folder) { posix_spawn_file_actions_addchdir_np(&FActions, folder.c_str()); }

    const posix_spawn_file_actions_t* Actions() const { return &FActions; }
    const posix_spawnattr_t* Attributes() const { return &FAttributes; }

private:
    posix_spawn_file_actions_t FActions;
    posix_spawnattr_t FAttributes;
};

// Texts that a C string would cut short or an environment entry would misread.
void CheckTexts(const TCommand& command) {
    for (const std::string& arg : command.Args)
        if (arg.find('\0') != std::string::npos)
            throw EArgumentException("An argument of a program cannot hold a NUL character");
    for (const auto& [name, value] : command.Environment) {
        if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos)
            throw EArgumentException("Invalid environment variable name \"" + name + "\"");
        if (value.find('\0') != std::string::npos)
            throw EArgumentException("The value of environment variable \"" + name + "\" cannot hold a NUL character");
    }
}

TResult StartFailure(const std::string& program, int error) {
    TResult result;
    result.End = TEnd::StartFailed;
    result.StartError = error;
    result.StartErrorText = rtl::CannotText("start program", program, error);
    return result;
}

// A pipe for a captured stream: {read end, write end}, both close-on-exec.
bool OpenPipe(bool wanted, int (&ends)[2]) {
    ends[0] = ends[1] = -1;
    return !wanted || CreatePipe(ends);
}

// A pidfd of the child (close-on-exec by nature), -1 where the kernel has none.
int OpenEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

TChild::TChild(TChild&& other) noexcept
    : FPid(other.FPid), FStdOut(other.FStdOut), FStdErr(other.FStdErr), FStdIn(other.FStdIn), FEndFd(other.FEndFd),
      FResult(std::move(other.FResult)) {
    other.FPid = -1;
    other.FStdOut = other.FStdErr = other.FStdIn = other.FEndFd = -1;
}

TChild& TChild::operator=(TChild&& other) noexcept {
    if (this != &other) {
        Reset();
        FPid = other.FPid;
        FStdOut = other.FStdOut;
        FStdErr = other.FStdErr;
        FStdIn = other.FStdIn;
        FEndFd = other.FEndFd;
        FResult = std::move(other.FResult);
        other.FPid = -1;
        other.FStdOut = other.FStdErr = other.FStdIn = other.FEndFd = -1;
    }
    return *this;
}

TChild::~TChild() {
    Reset();
}

void TChild::Reset() noexcept {
    CloseFd(FStdOut);
    CloseFd(FStdErr);
    CloseFd(FStdIn);
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FPid = -1;
    }
    CloseFd(FEndFd);
}

bool TChild::Start(const TCommand& command) {
    if (FPid > 0 || FStdOut >= 0 || FStdErr >= 0 || FStdIn >= 0)
        throw EInvalidOperation("Cannot start a child process object that is already in use");
    if (command.StdOut == TOutput::ToStdOut) throw EArgumentException("Standard output cannot be sent to itself");
    CheckTexts(command);
    if (command.Args.empty() || command.Args.front().empty()) {
        FResult = StartFailure("", ENOENT);
        return false;
    }
    const std::string& program = command.Args.front();
    int out[2];
    int err[2];
    int in[2];
    const bool piped = OpenPipe(command.StdOut == TOutput::Capture, out) &&
                       OpenPipe(command.StdErr == TOutput::Capture, err) && OpenPipe(command.PipeStdIn, in);
    if (!piped) {
        FResult = StartFailure(program, errno);
        for (int* fd : {&out[0], &out[1], &err[0], &err[1], &in[0], &in[1]})
            CloseFd(*fd);
        return false;
    }

    TSpawnSetup setup;
    if (command.PipeStdIn)
        setup.PipeInput(in[0]);
    else if (!command.InheritStdIn)
        setup.NullInput();
    if (command.NewProcessGroup) setup.NewProcessGroup();
    setup.Direct(STDOUT_FILENO, command.StdOut, out[1]);
    setup.Direct(STDERR_FILENO, command.StdErr, err[1]);
    if (!command.WorkingFolder.empty()) setup.ChangeFolder(command.WorkingFolder);

    std::vector<std::string> args = command.Args;
    std::vector<std::string> environment = ChildEnvironment(command);
    const std::vector<char*> argv = PointersOf(args);
    const std::vector<char*> envp = PointersOf(environment);
    pid_t pid = -1;
    const bool searchPath = program.find('/') == std::string::npos;
    const int error = searchPath
                          ? ::posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), envp.data())
                          : ::posix_spawn(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), envp.data());
    // The child has its copies of the write ends; ours must go so that the read
    // ends see the end of the output when the child (and its children) close theirs.
    CloseFd(out[1]);
    CloseFd(err[1]);
    CloseFd(in[0]);
    if (error != 0) {
        CloseFd(out[0]);
        CloseFd(err[0]);
        CloseFd(in[1]);
        FResult = StartFailure(program, error);
        return false;
    }
    if (command.StartStopped) ::kill(pid, SIGSTOP);
    FPid = pid;
    FStdOut = out[0];
    FStdErr = err[0];
    FStdIn = in[1];
    FEndFd = OpenEndFd(pid);
    FResult = TResult{};
    return true;
}

void TChild::CloseStdIn() {
    CloseFd(FStdIn);
}

TChild::TPipes TChild::TakePipes() {
    TPipes pipes{FStdIn, FStdOut, FStdErr};
    FStdIn = FStdOut = FStdErr = -1;
    return pipes;
}

void TChild::CloseStdOut() {
    CloseFd(FStdOut);
}

void TChild::CloseStdErr() {
    CloseFd(FStdErr);
}

void TChild::Kill(int signal) {
    if (FPid > 0) ::kill(FPid, signal);
}

TResult TChild::Wait() {
    if (FPid <= 0) return FResult;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(FPid, &status, 0)) < 0 && errno == EINTR) {
    }
    const pid_t pid = FPid;
    FPid = -1; // waited for or lost: never signalled again, its id may be reused
    CloseFd(FEndFd);
    if (ended < 0) rtl::RaiseCannot<EOSError>("wait for process", std::to_string(pid));
    return Reaped(status);
}

TResult TChild::Reaped(int status) {
    TResult result;
    if (WIFEXITED(status)) {
        result.End = TEnd::Exited;
        result.ExitCode = WEXITSTATUS(status);
    } else {
        result.End = TEnd::Signalled;
        result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    FResult = result;
    return result;
}

std::optional<TResult> TChild::WaitFor(int timeoutMs) {
    if (FPid <= 0) return FResult;
    if (timeoutMs < 0) return Wait();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(FPid, &status, WNOHANG);
        if (ended < 0 && errno == EINTR) continue;
        if (ended != 0) {
            const pid_t pid = FPid;
            FPid = -1;
            CloseFd(FEndFd);
            if (ended < 0) rtl::RaiseCannot<EOSError>("wait for process", std::to_string(pid));
            return Reaped(status);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (FEndFd >= 0) {
            pollfd end{FEndFd, POLLIN, 0};
            if (::poll(&end, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
                rtl::RaiseCannot<EOSError>("wait for process", std::to_string(FPid));
        } else {
            // No pidfd: look again in short steps.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
}

void TChild::Detach() {
    CloseFd(FStdOut);
    CloseFd(FStdErr);
    CloseFd(FStdIn);
    if (FPid <= 0) return;
    // A waiting thread reaps the child when it ends; this object lets go of it.
    // A failing wait has nobody to tell: the child is gone from us either way.
    std::thread([child = std::move(*this)]() mutable {
        try {
            (void)child.Wait();
        } catch (const Exception&) {
        }
    }).detach();
}

bool CreatePipe(int (&ends)[2]) {
    return ::pipe2(ends, O_CLOEXEC) == 0;
}

int BytesAvailable(int fd) {
    int count = 0;
    return fd >= 0 && ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

long WritePipe(int fd, const void* buffer, size_t count) {
    // SIGPIPE is held back on this thread for the write; one that the write
    // itself raised is taken off again, so neither this process ends nor a
    // later unblock delivers it. The reader going away in the middle of a
    // write raises it too, though the write then answers the bytes it got
    // through rather than EPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t written;
    while ((written = ::write(fd, buffer, count)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    sigpending(&pending);
    if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
        const timespec noWait{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return static_cast<long>(written);
}

namespace {

// Reads both captured streams as they come until each has ended.
void ReadOutput(TChild& child, size_t chunkSize, const TOutputHandler& onOutput, TResult& captured) {
    std::string buffer(chunkSize > 0 ? chunkSize : 1, '\0');
    auto deliver = [&](TStream stream, std::string_view piece) {
        if (onOutput)
            onOutput(stream, piece);
        else
            (stream == TStream::StdOut ? captured.StdOut : captured.StdErr).append(piece);
    };
    while (child.StdOutFd() >= 0 || child.StdErrFd() >= 0) {
        pollfd fds[2] = {{child.StdOutFd(), POLLIN, 0}, {child.StdErrFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            rtl::RaiseCannot<EOSError>("read the output of process", std::to_string(child.Pid()));
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t count = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                i == 0 ? child.CloseStdOut() : child.CloseStdErr();
                continue;
            }
            deliver(i == 0 ? TStream::StdOut : TStream::StdErr,
                    std::string_view(buffer.data(), static_cast<size_t>(count)));
        }
    }
}

} // namespace

TResult Run(const TCommand& command, const TOutputHandler& onOutput) {
    TChild child;
    if (!child.Start(command)) return child.StartResult();
    TResult captured;
    ReadOutput(child, command.ChunkSize, onOutput, captured); // on an exception ~TChild ends the child
    TResult result = child.Wait();
    result.StdOut = std::move(captured.StdOut);
    result.StdErr = std::move(captured.StdErr);
    return result;
}

TResult StartDetached(const TCommand& command) {
    TCommand detached = command;
    for (TOutput* output : {&detached.StdOut, &detached.StdErr})
        if (*output == TOutput::Capture) *output = TOutput::Discard;
    TChild child;
    if (!child.Start(detached)) return child.StartResult();
    child.Detach();
    TResult started;
    started.End = TEnd::Detached;
    return started;
}

} // namespace osProcess
