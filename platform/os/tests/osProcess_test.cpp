#include "platform/os/osProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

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

TCommand Program(std::vector<std::string> args, std::string folder = "") {
    TCommand command;
    command.Args = std::move(args);
    command.WorkingFolder = std::move(folder);
    return command;
}

// Waits (bounded) for a file that a detached child writes.
bool FileAppears(const std::string& path) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

} // namespace

TEST(osProcess, RunCapturesBothStreamsAndTheExitCode) {
    const osProcess::TResult result = osProcess::Run(Script("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(result.End, TEnd::Exited);
    EXPECT_TRUE(result.Started());
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(result.StdOut, "out\n");
    EXPECT_EQ(result.StdErr, "err\n");
}

TEST(osProcess, AStartFailureIsAnOutcomeOfItsOwnNeverAnExitCode) {
    kvtest::TempDir temp;
    const std::string notExecutable = temp.File("plain.txt");
    std::ofstream(notExecutable) << "text\n";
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
        EXPECT_EQ(result.ExitCode, -1);
        EXPECT_EQ(result.StartError, c.error);
        EXPECT_EQ(result.StartErrorText, c.text);
        EXPECT_FALSE(called);
    }
}

TEST(osProcess, AMebibyteOnEachStreamNeverBlocks) {
    // Standard error first: a reader that drained only standard output would
    // leave the child stuck on a full error pipe.
    const osProcess::TResult result =
        osProcess::Run(Script("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; echo done >&2"));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.StdOut.size(), 1048576u);
    EXPECT_EQ(result.StdErr.size(), 1048576u + 5);
    EXPECT_EQ(result.StdErr.substr(result.StdErr.size() - 5), "done\n");
}

TEST(osProcess, ArgumentsReachTheProgramVerbatim) {
    const std::vector<std::string> tricky = {"a b", "$(touch injected)", "; rm -rf x", "\"quoted\"", "'", "", "*"};
    kvtest::TempDir temp;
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
    TCommand command = Script("printf '%s|' \"$PGPASSWORD\" \"$HOME\"; env | grep -c '^HOME='");
    command.Environment = {{"PGPASSWORD", "s3cret word"}, {"HOME", "/srv/clerk1"}};
    const osProcess::TResult result = osProcess::Run(command);
    EXPECT_EQ(result.StdOut, "s3cret word|/srv/clerk1|1\n");
}

TEST(osProcess, WorkingFolderAndStandardInput) {
    kvtest::TempDir temp;
    TCommand pwd = Program({"pwd", "-P"}, temp.Path().string());
    EXPECT_EQ(osProcess::Run(pwd).StdOut, std::filesystem::canonical(temp.Path()).string() + "\n");
    // Without InheritStdIn the child reads /dev/null: cat ends at once.
    const osProcess::TResult cat = osProcess::Run(Program({"cat"}));
    EXPECT_TRUE(cat.Succeeded());
    EXPECT_EQ(cat.StdOut, "");
}

TEST(osProcess, OutputModes) {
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
    TCommand nulArgument = Program({"echo", std::string("a\0b", 3)});
    TCommand emptyName = Script("true");
    emptyName.Environment = {{"", "x"}};
    TCommand equalsInName = Script("true");
    equalsInName.Environment = {{"A=B", "x"}};
    TCommand nulValue = Script("true");
    nulValue.Environment = {{"PGPASSWORD", std::string("se\0cret", 7)}};
    for (const TCommand* command : {&toItself, &nulArgument, &emptyName, &equalsInName, &nulValue})
        EXPECT_THROW((void)osProcess::Run(*command), EArgumentException);
}

TEST(osProcess, HandlerGetsPiecesOfAtMostTheChunkSize) {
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
    EXPECT_GE(calls, 50);
    EXPECT_EQ(result.StdOut, ""); // handed to the handler, not kept
}

TEST(osProcess, ASignalEndIsNotAnExit) {
    const osProcess::TResult result = osProcess::Run(Script("kill -TERM $$"));
    EXPECT_EQ(result.End, TEnd::Signalled);
    EXPECT_EQ(result.Signal, SIGTERM);
    EXPECT_EQ(result.ExitCode, -1);
    EXPECT_FALSE(result.Succeeded());
}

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
    const ssize_t count = ::read(child.StdOutFd(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, count > 0 ? static_cast<size_t>(count) : 0), "hello\n");
    child.CloseStdOut();
    child.CloseStdErr();
    const osProcess::TResult result = child.Wait();
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_FALSE(child.Running());

    pid_t pid = -1;
    {
        osProcess::TChild sleeper;
        ASSERT_TRUE(sleeper.Start(Program({"sleep", "600"})));
        pid = sleeper.Pid();
        EXPECT_THROW((void)sleeper.Start(Script("true")), EInvalidOperation) << "one child at a time";
    }
    // Killed and reaped: the id names no process of ours any more.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(osProcess, StartDetachedLeavesTheChildRunning) {
    kvtest::TempDir temp;
    const osProcess::TResult failed = osProcess::StartDetached(Program({"/nonexistent/tool"}));
    EXPECT_EQ(failed.End, TEnd::StartFailed);
    EXPECT_EQ(failed.StartError, ENOENT);

    TCommand touch = Program({"touch", "started"}, temp.Path().string());
    const osProcess::TResult started = osProcess::StartDetached(touch);
    EXPECT_EQ(started.End, TEnd::Detached);
    EXPECT_TRUE(started.Started());
    EXPECT_TRUE(FileAppears(temp.File("started")));
}
