#pragma once

// Child processes: the one place where this system starts another program.
//
// A child is started with posix_spawn from an argument vector, never through a
// shell, so no text a caller passes can change what runs. Secrets go to the
// child through its environment (Environment, e.g. PGPASSWORD), never its
// argument vector, which every user of the machine can read in /proc.
// Every pipe is close-on-exec in this process, so a child started by another
// thread at the same moment inherits none of them.
//
// Run() starts a child and waits for it, reading its captured output as it
// comes (both streams at once, so a child that fills one pipe never blocks);
// TChild is the same child for callers that read its pipes themselves.
// A child that cannot be started is an outcome of its own (TEnd::StartFailed),
// never an exit code.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace osProcess {

// Where a standard stream of the child goes.
enum class TOutput {
    Inherit,  // this process's own stream
    Discard,  // /dev/null
    Capture,  // a pipe that this process reads
    ToStdOut, // (standard error only) the same place as standard output
};

enum class TStream { StdOut, StdErr };

// What to start.
struct TCommand {
    // The program and its arguments. A program without "/" is looked up in PATH;
    // a relative path with "/" is taken from WorkingFolder when that is set.
    std::vector<std::string> Args;
    // Variables set in the child on top of this process's environment (a name
    // given here replaces the inherited value).
    std::vector<std::pair<std::string, std::string>> Environment;
    // The child's current folder; empty for this process's.
    std::string WorkingFolder;
    // Standard input: this process's own when set, else /dev/null.
    bool InheritStdIn = false;
    // Standard input from a pipe whose write end this process keeps
    // (TChild::StdInFd); takes the place of InheritStdIn.
    bool PipeStdIn = false;
    // Environment is the child's whole environment instead of additions to
    // this process's.
    bool ReplaceEnvironment = false;
    // The child leads a process group of its own.
    bool NewProcessGroup = false;
    // The child is stopped (SIGSTOP) as soon as it has started, before the
    // caller gets it back; SIGCONT lets it go on. posix_spawn cannot start a
    // program stopped, so it may have run its first instructions by then.
    bool StartStopped = false;
    TOutput StdOut = TOutput::Capture;
    TOutput StdErr = TOutput::Capture;
    // Run() reads captured output in pieces of at most this many bytes.
    size_t ChunkSize = 65536;
};

enum class TEnd {
    StartFailed, // the program could not be started (StartError says why)
    Exited,      // the program ended by itself (ExitCode)
    Signalled,   // a signal ended it (Signal)
    Detached,    // started and left running (StartDetached)
};

struct TResult {
    TEnd End = TEnd::StartFailed;
    // The exit status when End is Exited, else -1.
    int ExitCode = -1;
    // The signal that ended the child when End is Signalled, else 0.
    int Signal = 0;
    // errno of the failed start, and its text: Cannot start program "x": <reason>.
    int StartError = 0;
    std::string StartErrorText;
    // What Run() captured when it was given no output handler.
    std::string StdOut;
    std::string StdErr;

    bool Started() const { return End != TEnd::StartFailed; }
    // Exited with status 0.
    bool Succeeded() const { return End == TEnd::Exited && ExitCode == 0; }
};

// Called with each piece of captured output as it is read (on the thread that
// runs Run()). A piece is not a line: a line may be split between two pieces.
using TOutputHandler = std::function<void(TStream stream, std::string_view piece)>;

// Starts the command, reads its captured streams until both end, and waits for
// the child. Captured output goes to onOutput, or into the result's StdOut and
// StdErr when there is no handler. A program that cannot be started gives
// TEnd::StartFailed and no call of onOutput. An exception raised by onOutput
// ends the child (SIGKILL), waits for it and leaves Run().
[[nodiscard]] TResult Run(const TCommand& command, const TOutputHandler& onOutput = {});

// Starts the command without waiting for it; the child is reaped in the
// background when it ends, so it never lingers as a zombie. Captured streams
// are not allowed (nobody would read them): they are treated as Discard.
// The result tells only whether the start succeeded (End is Detached) or not.
[[nodiscard]] TResult StartDetached(const TCommand& command);

// A started child whose pipes the caller reads. Movable, not copyable.
class TChild {
public:
    TChild() = default;
    TChild(TChild&& other) noexcept;
    TChild& operator=(TChild&& other) noexcept;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    // A child still running when its object goes away is killed (SIGKILL) and
    // reaped, so that it neither lingers nor outlives its owner unnoticed.
    ~TChild();

    // Starts the command. False when it could not be started: StartResult()
    // then holds the reason. Raises EArgumentException for an argument or an
    // environment value holding a NUL, or a variable name that is empty or holds "=". Raises EInvalidOperation while
    // the object still holds a child or a pipe of an earlier start.
    [[nodiscard]] bool Start(const TCommand& command);
    // TEnd::StartFailed with the reason after a failed Start().
    const TResult& StartResult() const { return FResult; }

    pid_t Pid() const { return FPid; }
    bool Running() const { return FPid > 0; }
    // The read ends of the captured streams (-1 when that stream is not
    // captured or has been closed). They stay owned by this object.
    int StdOutFd() const { return FStdOut; }
    int StdErrFd() const { return FStdErr; }
    // The write end of the standard-input pipe (-1 without PipeStdIn or once closed).
    int StdInFd() const { return FStdIn; }
    void CloseStdOut();
    void CloseStdErr();
    // Closing standard input ends the child's input.
    void CloseStdIn();

    // The pipe ends this object holds, handed to a caller who closes them
    // from then on; the object keeps none of them.
    struct TPipes {
        int StdIn = -1, StdOut = -1, StdErr = -1;
    };
    TPipes TakePipes();
    // A descriptor (a pidfd, owned by this object) that poll() finds readable
    // once the child has ended; -1 when the kernel offers none.
    int EndFd() const { return FEndFd; }

    // Sends a signal to a running child.
    void Kill(int signal);
    // Waits for the child to end and gives how it ended (captured streams not
    // read yet stay open; read or close them first, or a child that fills a
    // pipe waits for ever). After Wait() the child is no longer Running().
    TResult Wait();
    // Waits at most timeoutMs milliseconds (0: only looks, -1: no limit) for
    // the child to end: how it ended, or nothing while it still runs.
    std::optional<TResult> WaitFor(int timeoutMs);
    // Lets go of a running child without ending it: it is reaped in the
    // background when it ends, so it never lingers as a zombie. Pipe ends
    // still held are closed.
    void Detach();

private:
    void Reset() noexcept;
    TResult Reaped(int status);
    pid_t FPid = -1;
    int FStdOut = -1;
    int FStdErr = -1;
    int FStdIn = -1;
    int FEndFd = -1;
    TResult FResult;
};

// A pipe {read end, write end}, both close-on-exec, so no child started by
// any thread inherits it by accident; false (errno set) when none can be made.
[[nodiscard]] bool CreatePipe(int (&ends)[2]);
// The bytes waiting to be read from a pipe, without reading them; 0 when the
// descriptor cannot tell.
int BytesAvailable(int fd);
// write() on a pipe without SIGPIPE: a reader that has gone gives -1 with
// errno EPIPE instead of ending this process.
[[nodiscard]] long WritePipe(int fd, const void* buffer, size_t count);

} // namespace osProcess
