/*
 * Checks child processes at two levels: Run, which starts a command and returns its captured
 * result after the end, and TChild, which leaves pipes and waiting to the caller. Small shell
 * scripts and standard tools serve as children, so their output and exit codes are known
 * beforehand. Tests that feed a TChild keep to one order: start, write, close standard input so
 * that the child sees its end, read the output, then wait. Others cover the pipe helpers, which
 * must report a vanished reader as an error and not by a signal, and detached children, which show
 * by a file that they ran.
 */
#include "platform/os/osProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvTempDir.h"

using osProcess::TCommand;
using osProcess::TEnd;
using osProcess::TOutput;
using osProcess::TStream;

namespace {

// A command running a small script of /bin/sh (the child program under test,
// not a way of building command lines).
TCommand Script(const std::string& script) {
    TCommand command;
    command.Args = {"/bin/sh", "-c", script};
    return command;
}

// The program comes first in args and its arguments follow. No shell stands between, so blanks and
// quotes need no escaping.
TCommand Program(std::vector<std::string> args, std::string folder = "") {
    TCommand command;
    command.Args = std::move(args);
    command.WorkingFolder = std::move(folder);
    return command;
}

// Waits (bounded) for a file that a detached child writes.
bool FileAppears(const std::string& path) {
    // 3000 rounds of 10 ms give up after about 30 seconds; a file that is already there costs no
    // sleep.
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looked up once more, since the loop also ends when the time has run out.
    return std::filesystem::exists(path);
}

} // namespace

TEST(osProcess, RunCapturesBothStreamsAndTheExitCode) {
    const osProcess::TResult result = osProcess::Run(Script("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(result.End, TEnd::Exited);
    EXPECT_TRUE(result.Started());
    // A code other than 0 is a start that worked and a run that did not succeed, so the two
    // answers differ here.
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(result.StdOut, "out\n");
    EXPECT_EQ(result.StdErr, "err\n");
}

TEST(osProcess, AStartFailureIsAnOutcomeOfItsOwnNeverAnExitCode) {
    kvtest::TempDir temp;
    const std::string notExecutable = temp.File("plain.txt");
    // The file is created without execute permission, so it is found but cannot be started. That
    // holds for root as well, since Linux wants at least one execute bit.
    std::ofstream(notExecutable) << "text\n";
    // The missing folder row names a program that exists, so its ENOENT comes from the folder
    // although the text names the program. The row without a program has an empty argument list
    // and reports an empty name.
    const struct {
        const char* name;
        TCommand command;
        int error;
        std::string text;
    } cases[] = {
        {"missing path", Program({"/nonexistent/tool"}), ENOENT,
         "Cannot start program \"/nonexistent/tool\": No such file or directory"},
        {"missing in PATH", Program({"kv-no-such-tool-here"}), ENOENT,
         "Cannot start program \"kv-no-such-tool-here\": No such file or directory"},
        {"not executable", Program({notExecutable}), EACCES,
         "Cannot start program \"" + notExecutable + "\": Permission denied"},
        {"missing folder", Program({"/bin/true"}, temp.File("gone")), ENOENT,
         "Cannot start program \"/bin/true\": No such file or directory"},
        {"no program", {}, ENOENT, "Cannot start program \"\": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        const osProcess::TResult result = osProcess::Run(c.command, [&](TStream, std::string_view) { called = true; });
        EXPECT_EQ(result.End, TEnd::StartFailed);
        EXPECT_FALSE(result.Started());
        EXPECT_FALSE(result.Succeeded());
        // An exit code lies between 0 and 255, so -1 cannot be mistaken for one.
        EXPECT_EQ(result.ExitCode, -1);
        EXPECT_EQ(result.StartError, c.error);
        EXPECT_EQ(result.StartErrorText, c.text);
        // Nothing ran, so there is no output to hand over and the handler must stay uncalled.
        EXPECT_FALSE(called);
    }
}

// A Linux pipe holds 64 KiB by default, so a mebibyte on each stream passes only if both are
// drained while the child runs.
TEST(osProcess, AMebibyteOnEachStreamNeverBlocks) {
    // Standard error first: a reader that drained only standard output would
    // leave the child stuck on a full error pipe.
    const osProcess::TResult result =
        osProcess::Run(Script("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; echo done >&2"));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.StdOut.size(), 1048576u);
    // The five extra bytes are the word done and its line end. They are written after both large
    // blocks, so they show that the child got past them.
    EXPECT_EQ(result.StdErr.size(), 1048576u + 5);
    EXPECT_EQ(result.StdErr.substr(result.StdErr.size() - 5), "done\n");
}

TEST(osProcess, ArgumentsReachTheProgramVerbatim) {
    // A shell would change each of these: split it at the blank, run part of it, strip the quotes,
    // drop the empty one or expand the star to file names.
    const std::vector<std::string> tricky = {"a b", "$(touch injected)", "; rm -rf x", "\"quoted\"", "'", "", "*"};
    kvtest::TempDir temp;
    // printf repeats its format for the arguments that remain, so each one appears in brackets on
    // its own line and the empty one shows as []. The working folder is the temporary one, so an
    // executed touch would leave its file where the last check looks.
    TCommand command = Program({"printf", "[%s]\\n"}, temp.Path().string());
    command.Args.insert(command.Args.end(), tricky.begin(), tricky.end());
    const osProcess::TResult result = osProcess::Run(command);
    std::string expected;
    for (const std::string& arg : tricky)
        expected += "[" + arg + "]\n";
    EXPECT_EQ(result.StdOut, expected);
    EXPECT_FALSE(std::filesystem::exists(temp.File("injected")));
}

TEST(osProcess, EnvironmentAdditionsReplaceInheritedValues) {
    // The count of HOME lines must be 1: the given value takes the place of the inherited one
    // instead of standing beside it.
    TCommand command = Script("printf '%s|' \"$PGPASSWORD\" \"$HOME\"; env | grep -c '^HOME='");
    command.Environment = {{"PGPASSWORD", "s3cret word"}, {"HOME", "/srv/clerk1"}};
    const osProcess::TResult result = osProcess::Run(command);
    EXPECT_EQ(result.StdOut, "s3cret word|/srv/clerk1|1\n");
}

TEST(osProcess, WorkingFolderAndStandardInput) {
    kvtest::TempDir temp;
    // pwd -P prints the path without symbolic links. The temporary folder may lie behind one, so
    // the expected path is made canonical too.
    TCommand pwd = Program({"pwd", "-P"}, temp.Path().string());
    EXPECT_EQ(osProcess::Run(pwd).StdOut, std::filesystem::canonical(temp.Path()).string() + "\n");
    // Without InheritStdIn the child reads /dev/null: cat ends at once.
    const osProcess::TResult cat = osProcess::Run(Program({"cat"}));
    EXPECT_TRUE(cat.Succeeded());
    EXPECT_EQ(cat.StdOut, "");
}

TEST(osProcess, OutputModes) {
    // Merged streams share one pipe, which keeps a, b and c in the order written. With a pipe for
    // each stream, the order between them would be lost.
    const struct {
        const char* name;
        TOutput out, err;
        std::string capturedOut, capturedErr;
    } cases[] = {
        {"merged in order", TOutput::Capture, TOutput::ToStdOut, "a\nb\nc\n", ""},
        {"error discarded", TOutput::Capture, TOutput::Discard, "a\nc\n", ""},
        {"output discarded", TOutput::Discard, TOutput::Capture, "", "b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCommand command = Script("echo a; echo b >&2; echo c");
        command.StdOut = c.out;
        command.StdErr = c.err;
        const osProcess::TResult result = osProcess::Run(command);
        EXPECT_TRUE(result.Succeeded());
        EXPECT_EQ(result.StdOut, c.capturedOut);
        EXPECT_EQ(result.StdErr, c.capturedErr);
    }
}

TEST(osProcess, TextsThatCannotReachTheChildAreRefused) {
    TCommand toItself = Script("true");
    toItself.StdOut = TOutput::ToStdOut;
    // The length is given because a string made from the literal alone would end at the zero byte.
    // Arguments reach a program as zero-terminated texts, so everything behind the zero would be
    // lost.
    TCommand nulArgument = Program({"echo", std::string("a\0b", 3)});
    TCommand emptyName = Script("true");
    emptyName.Environment = {{"", "x"}};
    TCommand equalsInName = Script("true");
    // The environment holds entries as name=value, so the name A=B with the value x would be read
    // as A with the value B=x.
    equalsInName.Environment = {{"A=B", "x"}};
    TCommand nulValue = Script("true");
    nulValue.Environment = {{"PGPASSWORD", std::string("se\0cret", 7)}};
    // These are errors in the command itself, so an exception is expected and not the StartFailed
    // result that a missing program gives.
    for (const TCommand* command : {&toItself, &nulArgument, &emptyName, &equalsInName, &nulValue})
        EXPECT_THROW((void)osProcess::Run(*command), EArgumentException);
}

TEST(osProcess, HandlerGetsPiecesOfAtMostTheChunkSize) {
    // tr turns the zero bytes into x, so the pieces joined together can be compared with plain
    // text.
    TCommand command = Script("head -c 5000 /dev/zero | tr '\\0' x");
    command.ChunkSize = 100;
    std::string seen;
    int calls = 0;
    const osProcess::TResult result = osProcess::Run(command, [&](TStream stream, std::string_view piece) {
        EXPECT_EQ(stream, TStream::StdOut);
        EXPECT_LE(piece.size(), 100u);
        EXPECT_FALSE(piece.empty());
        seen.append(piece);
        ++calls;
    });
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(seen, std::string(5000, 'x'));
    // 5000 bytes in pieces of at most 100 need at least 50 calls. There may be more, since a read
    // can return less than was asked for.
    EXPECT_GE(calls, 50);
    EXPECT_EQ(result.StdOut, ""); // handed to the handler, not kept
}

TEST(osProcess, ASignalEndIsNotAnExit) {
    // $$ is the shell's own process id, so the script is ended by the signal and never reaches an
    // exit code.
    const osProcess::TResult result = osProcess::Run(Script("kill -TERM $$"));
    EXPECT_EQ(result.End, TEnd::Signalled);
    EXPECT_EQ(result.Signal, SIGTERM);
    EXPECT_EQ(result.ExitCode, -1);
    EXPECT_FALSE(result.Succeeded());
}

// The first line gives the handler something to throw on. exec puts sleep in the place of the
// shell, so no second process is left holding the pipes once the child is killed.
TEST(osProcess, AHandlerExceptionEndsTheChildAndLeavesRun) {
    // Without the kill, Run would wait for the ten-minute sleep.
    EXPECT_THROW((void)osProcess::Run(Script("echo first; exec sleep 600"),
                                      [](TStream, std::string_view) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
}

TEST(osProcess, ChildObjectReadsItsOwnPipeAndIsReapedWhenDropped) {
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(Script("echo hello; exit 7")));
    EXPECT_TRUE(child.Running());
    char buffer[64];
    // The read blocks until the line arrives, and a single one is enough for a text this short.
    const ssize_t count = ::read(child.StdOutFd(), buffer, sizeof buffer);
    // A failed read answers -1, which would become a huge length as a size_t, so it is taken as
    // zero.
    EXPECT_EQ(std::string(buffer, count > 0 ? static_cast<size_t>(count) : 0), "hello\n");
    child.CloseStdOut();
    child.CloseStdErr();
    const osProcess::TResult result = child.Wait();
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_FALSE(child.Running());

    // Kept outside the block because the id is needed after the object that owned the child is
    // gone.
    pid_t pid = -1;
    {
        osProcess::TChild sleeper;
        ASSERT_TRUE(sleeper.Start(Program({"sleep", "600"})));
        pid = sleeper.Pid();
        EXPECT_THROW((void)sleeper.Start(Script("true")), EInvalidOperation) << "one child at a time";
    }
    // Killed and reaped: the id names no process of ours any more.
    EXPECT_EQ(::kill(pid, 0), -1);
    // A child that was killed but not waited for stays behind as a zombie, and signal 0 still
    // succeeds on it. ESRCH therefore shows that it was reaped too.
    EXPECT_EQ(errno, ESRCH);
}

TEST(osProcess, StartDetachedLeavesTheChildRunning) {
    kvtest::TempDir temp;
    // A failed start is known at the call, even though a detached child is not waited for.
    const osProcess::TResult failed = osProcess::StartDetached(Program({"/nonexistent/tool"}));
    EXPECT_EQ(failed.End, TEnd::StartFailed);
    EXPECT_EQ(failed.StartError, ENOENT);

    // touch gets a relative name, so the file shows up in the temporary folder only if the working
    // folder took effect.
    TCommand touch = Program({"touch", "started"}, temp.Path().string());
    const osProcess::TResult started = osProcess::StartDetached(touch);
    EXPECT_EQ(started.End, TEnd::Detached);
    EXPECT_TRUE(started.Started());
    EXPECT_TRUE(FileAppears(temp.File("started")));
}

namespace {

// Reads a descriptor to its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    // A read answers 0 only once every write end is closed, so this blocks for as long as any
    // process holds one. An interrupted read is tried again; any other error ends the loop with
    // what has been read so far.
    while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}

} // namespace

TEST(osProcess, StandardInputFromAPipeReachesTheChildAndClosingItEndsTheInput) {
    TCommand command = Program({"cat"});
    command.PipeStdIn = true;
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(command));
    ASSERT_GE(child.StdInFd(), 0);
    const std::string text = "line one\nline two\n";
    ASSERT_EQ(osProcess::WritePipe(child.StdInFd(), text.data(), text.size()), static_cast<long>(text.size()));
    // cat ends only at the end of its input, so this must come before ReadAll. The other way
    // round, the test would wait for cat and cat for the test.
    child.CloseStdIn();
    EXPECT_EQ(ReadAll(child.StdOutFd()), text);
    EXPECT_TRUE(child.Wait().Succeeded());
}

TEST(osProcess, AReplacedEnvironmentHoldsOnlyTheGivenVariables) {
    // With the full path, finding the program does not depend on PATH, which the replaced
    // environment lacks.
    TCommand command = Program({"/usr/bin/env"});
    command.ReplaceEnvironment = true;
    command.Environment = {{"ONLY", "this"}, {"AND", "that"}};
    // env prints one line for each variable, so anything inherited would show as an extra line.
    EXPECT_EQ(osProcess::Run(command).StdOut, "ONLY=this\nAND=that\n");
}

TEST(osProcess, ANewProcessGroupIsLedByTheChild) {
    // ps gives the shell's process group and echo its process id. A group leader's id equals that
    // of its group, so both lines must be the same; tr removes the padding that ps adds.
    TCommand command = Script("ps -o pgid= -p $$ | tr -d ' '; echo $$");
    command.NewProcessGroup = true;
    const osProcess::TResult result = osProcess::Run(command);
    ASSERT_TRUE(result.Succeeded()) << result.StdErr;
    const std::string out = result.StdOut;
    const auto newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // The first line gets its line end back, so that it can be compared with all that follows the
    // break.
    EXPECT_EQ(out.substr(0, newline) + "\n", out.substr(newline + 1));
}

TEST(osProcess, AStoppedStartWaitsForTheGoAhead) {
    TCommand command = Program({"cat"});
    command.PipeStdIn = true;
    command.StartStopped = true;
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(command));
    int status = 0;
    // WUNTRACED makes waitpid report a child that has stopped but not ended. Such a report does
    // not reap it, so the child object can still collect the end later.
    ASSERT_EQ(::waitpid(child.Pid(), &status, WUNTRACED), child.Pid());
    EXPECT_TRUE(WIFSTOPPED(status));
    // A stopped child has not ended, so a look without waiting finds no result.
    EXPECT_FALSE(child.WaitFor(0).has_value());
    // Kill sends the signal it is given; SIGCONT lets the stopped child go on.
    child.Kill(SIGCONT);
    ASSERT_EQ(osProcess::WritePipe(child.StdInFd(), "went on\n", 8), 8);
    child.CloseStdIn();
    EXPECT_EQ(ReadAll(child.StdOutFd()), "went on\n");
    const auto result = child.WaitFor(-1);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->Succeeded());
    EXPECT_FALSE(child.Running());
}

TEST(osProcess, WaitForGivesTheEndOnceTheChildHasEnded) {
    TCommand command = Script("read line; exit 7");
    command.PipeStdIn = true;
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(command));
    // The script waits for its input line, which has not been sent.
    EXPECT_FALSE(child.WaitFor(0).has_value());
    EXPECT_TRUE(child.Running());
    // Closing the pipe gives the script's read an end of file, and the script goes on to its exit.
    child.CloseStdIn();
    const auto result = child.WaitFor(-1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ExitCode, 7);
    // A later look repeats the same end.
    EXPECT_EQ(child.WaitFor(0)->ExitCode, 7);
}

TEST(osProcess, AnEndedChildIsSeenThroughItsEndDescriptor) {
    TCommand command = Program({"cat"});
    command.PipeStdIn = true;
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(command));
    // Checked before the poll below: poll ignores a negative descriptor and, having no time limit,
    // would never return.
    if (child.EndFd() < 0) GTEST_SKIP() << "the kernel offers no pidfd";
    child.CloseStdIn();
    pollfd end{child.EndFd(), POLLIN, 0};
    // The descriptor becomes readable when the child ends, so the look without waiting that
    // follows must already find the result.
    ASSERT_EQ(::poll(&end, 1, -1), 1);
    const auto result = child.WaitFor(0);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->Succeeded());
}

TEST(osProcess, TakenPipesBelongToTheCaller) {
    TCommand command = Program({"cat"});
    command.PipeStdIn = true;
    osProcess::TChild child;
    ASSERT_TRUE(child.Start(command));
    // The descriptors change hands: the child object answers -1 for them from here on, and the
    // test has to close them. Standard input is closed before the output is read, or cat would not
    // end.
    const osProcess::TChild::TPipes pipes = child.TakePipes();
    EXPECT_EQ(child.StdInFd(), -1);
    EXPECT_EQ(child.StdOutFd(), -1);
    ASSERT_EQ(osProcess::WritePipe(pipes.StdIn, "x", 1), 1);
    ::close(pipes.StdIn);
    EXPECT_EQ(ReadAll(pipes.StdOut), "x");
    ::close(pipes.StdOut);
    ::close(pipes.StdErr);
    EXPECT_TRUE(child.Wait().Succeeded());
}

TEST(osProcess, WritingToAPipeWithoutReaderFailsWithoutSignal) {
    int ends[2];
    ASSERT_TRUE(osProcess::CreatePipe(ends));
    // Close-on-exec keeps both ends out of programs started meanwhile. A write end inherited by
    // one of them would keep the reader from seeing the end of the data.
    EXPECT_NE(::fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_EQ(osProcess::WritePipe(ends[1], "abc", 3), 3);
    EXPECT_EQ(osProcess::BytesAvailable(ends[0]), 3);
    ::close(ends[0]);
    // Cleared first, so that the EPIPE checked below must come from this write.
    errno = 0;
    EXPECT_EQ(osProcess::WritePipe(ends[1], "abc", 3), -1);
    EXPECT_EQ(errno, EPIPE);
    // SIGPIPE ends a process by default, and one that was merely blocked would strike once it is
    // unblocked. So it must not be left pending either.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    ::close(ends[1]);
    // A descriptor that is not open counts as having nothing to read.
    EXPECT_EQ(osProcess::BytesAvailable(-1), 0);
}

// The reader closing its end while a long write is under way: the write
// answers the bytes that went through, and the SIGPIPE the kernel raised with
// them neither ends the process nor stays pending.
TEST(osProcess, AReaderGoneInTheMiddleOfAWriteRaisesNoSignal) {
    int ends[2];
    ASSERT_TRUE(osProcess::CreatePipe(ends));
    // The reader takes at most 4096 bytes, leaves the writer time to fill the pipe and block, and
    // then closes its end under it.
    std::thread reader([&] {
        char some[4096];
        (void)::read(ends[0], some, sizeof some);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::close(ends[0]);
    });
    // 4 << 20 is 4194304 bytes, far more than a pipe holds by default, so the write cannot be
    // complete when the reader goes away.
    const std::string bytes(4 << 20, 'x');
    const long wrote = osProcess::WritePipe(ends[1], bytes.data(), bytes.size());
    // The thread uses ends by reference, and destroying a std::thread that was not joined would
    // end the process.
    reader.join();
    EXPECT_GT(wrote, 0) << "part of it went through";
    EXPECT_LT(wrote, static_cast<long>(bytes.size()));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    ::close(ends[1]);
}

TEST(osProcess, ADetachedChildGoesOnRunning) {
    kvtest::TempDir temp;
    const std::string mark = temp.File("mark");
    osProcess::TChild child;
    // The pause lets Detach come before the mark is written, so a mark that appears shows that
    // detaching did not end the child.
    ASSERT_TRUE(child.Start(Script("sleep 0.2; echo done > '" + mark + "'")));
    child.Detach();
    // The object no longer counts the child as its own, although the script is still to write its
    // mark.
    EXPECT_FALSE(child.Running());
    EXPECT_TRUE(FileAppears(mark));
}
