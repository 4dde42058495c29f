#include "framework/protocols/prmProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include "testing/kvTempDir.h"

namespace {

std::vector<std::string> Words(const std::string& CommandLine) {
    TStringList list;
    prmProcess::CommandToList(CommandLine, list);
    std::vector<std::string> words;
    for (int32_t i = 0; i < list.Count(); ++i)
        words.push_back(list[i]);
    return words;
}

// A process running a small /bin/sh script (the child under test).
void SetScript(TProcess& Process, const std::string& Script) {
    Process.SetExecutable("/bin/sh");
    Process.Parameters().Add("-c");
    Process.Parameters().Add(Script);
}

// Reads a pipe stream to its end.
std::string ReadToEnd(TInputPipeStream& Pipe) {
    std::string text;
    char buffer[4096];
    int32_t count;
    while ((count = Pipe.Read(buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

} // namespace

TEST(prmProcess, CommandToListSplitsAtWhiteSpaceOutsideQuotes) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"a  b   c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"'x y'", {"x y"}},
        {"a\"b c\"d", {"a\"b c\"d"}},
        {"\"\"", {}},
        {" \t\r\n ", {}},
        {"", {}},
        {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
        {"\ta\nb\r", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Words(c.line), c.words);
    }
}

TEST(prmProcess, ArabicOutputArrivesExactly) {
    const std::string arabic = "مرحبا بالعالم";
    std::string output;
    ASSERT_TRUE(prmProcess::RunCommand("printf", {"%s", arabic}, output));
    EXPECT_EQ(output, arabic);
}

TEST(prmProcess, AnArgumentWithAQuoteAndASpaceArrivesAsOneArgument) {
    std::string output;
    ASSERT_TRUE(prmProcess::RunCommand("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "say \"hi there\"", "x"}, output));
    EXPECT_EQ(output, "say \"hi there\"|x|");
}

TEST(prmProcess, StandardErrorApartOrMerged) {
    {
        TProcess process;
        SetScript(process, "echo out; echo err >&2");
        std::string out, err;
        Integer status = -1;
        EXPECT_EQ(process.RunCommandLoop(out, err, status), 0);
        EXPECT_EQ(out, "out\n");
        EXPECT_EQ(err, "err\n");
        EXPECT_EQ(status, 0);
    }
    {
        TProcess process;
        SetScript(process, "echo out; echo err >&2");
        process.SetOptions({poStderrToOutPut});
        std::string out, err;
        Integer status = -1;
        EXPECT_EQ(process.RunCommandLoop(out, err, status), 0);
        EXPECT_EQ(process.Stderr(), nullptr);
        EXPECT_EQ(out, "out\nerr\n");
        EXPECT_EQ(err, "");
    }
}

TEST(prmProcess, ExitCodesAndTheirEnds) {
    const struct {
        const char* script;
        Integer status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 259", 3}, {"exit 255", 255}, {"kill -TERM $$", 128 + SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TProcess process;
        SetScript(process, c.script);
        process.SetOptions({poWaitOnExit});
        process.Execute();
        EXPECT_FALSE(process.Running());
        EXPECT_EQ(process.ExitStatus(), c.status);
        EXPECT_EQ(process.ExitCode(), c.status);
    }
    std::string output;
    Integer status = -1;
    EXPECT_EQ(prmProcess::RunCommandIndir("", "/bin/sh", {"-c", "echo hi; exit 4"}, output, status), 0);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(output, "hi\n");
    EXPECT_FALSE(prmProcess::RunCommandIndir("", "/bin/sh", {"-c", "exit 4"}, output));
}

TEST(prmProcess, TwoMebibytesUnderWaitOnExitWithPipesDoNotDeadlock) {
    TProcess process;
    SetScript(process, "head -c 2097152 /dev/zero | tr '\\0' x; echo tail >&2");
    process.SetOptions({poUsePipes, poWaitOnExit});
    process.Execute();
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitStatus(), 0);
    const std::string out = ReadToEnd(*process.Output());
    EXPECT_EQ(out.size(), 2097152u);
    EXPECT_EQ(out.find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(ReadToEnd(*process.Stderr()), "tail\n");
}

TEST(prmProcess, RunCommandCollectsTwoMebibytes) {
    std::string output;
    ASSERT_TRUE(prmProcess::RunCommand("/bin/sh", {"-c", "head -c 2097152 /dev/zero | tr '\\0' y"}, output));
    EXPECT_EQ(output.size(), 2097152u);
    EXPECT_EQ(output.find_first_not_of('y'), std::string::npos);
}

TEST(prmProcess, InputReachesCatAndClosingItEndsTheChild) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poUsePipes, poStderrToOutPut});
    process.Execute();
    ASSERT_NE(process.Input(), nullptr);
    const std::string text = "first line\nسطر ثان\n";
    process.Input()->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    prmPipes::WriteByte(*process.Input(), '!');
    process.CloseInput();
    EXPECT_EQ(process.Input(), nullptr);
    EXPECT_EQ(ReadToEnd(*process.Output()), text + "!");
    EXPECT_TRUE(process.WaitOnExit());
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitStatus(), 0);
}

TEST(prmProcess, PassInputLeavesNoInputPipe) {
    TProcess process;
    process.SetExecutable("true");
    process.SetOptions({poUsePipes, poPassInput, poWaitOnExit});
    process.Execute();
    EXPECT_EQ(process.Input(), nullptr);
    EXPECT_NE(process.Output(), nullptr);
}

TEST(prmProcess, FailuresToStartAreReportedInTheirWords) {
    TProcess empty;
    try {
        empty.Execute();
        ADD_FAILURE() << "no exception";
    } catch (const EProcess& E) {
        EXPECT_EQ(E.Message(), "Cannot execute empty command-line");
    }
    TProcess missing;
    missing.SetExecutable("/nonexistent/tool");
    missing.Parameters().Add("an arg");
    missing.SetOptions({poUsePipes});
    try {
        missing.Execute();
        ADD_FAILURE() << "no exception";
    } catch (const EProcess& E) {
        EXPECT_EQ(E.Message(), "Failed to execute /nonexistent/tool \"an arg\" : 2");
    }
    EXPECT_FALSE(missing.Running());
    // RunCommandLoop reports the failure by its result and the event, never by raising.
    TProcess looped;
    looped.SetExecutable("/nonexistent/tool");
    std::string message;
    looped.OnRunCommandEvent = [&](TObject*, TObject*, TRunCommandEventCode Status, const std::string& Message) {
        if (Status == RunCommandException) message = Message;
    };
    std::string out, err;
    Integer status = 0;
    EXPECT_EQ(looped.RunCommandLoop(out, err, status), 1);
    EXPECT_EQ(message, "Failed to execute /nonexistent/tool : 2");
}

TEST(prmProcess, OptionRules) {
    TProcess process;
    process.SetOptions({poNewConsole, poNoConsole});
    EXPECT_TRUE(process.Options() == TProcessOptions{poNewConsole});
    process.SetOptions({poRunSuspended, poWaitOnExit});
    EXPECT_TRUE(process.Options() == TProcessOptions{poRunSuspended});
    process.SetWindowRect(TRect{10, 20, 110, 220});
    EXPECT_EQ(process.WindowWidth(), 100u);
    EXPECT_EQ(process.WindowHeight(), 200u);
    EXPECT_TRUE(process.StartupOptions().Contains(suoUseSize));
    EXPECT_TRUE(process.StartupOptions().Contains(suoUsePosition));
    process.SetWindowColumns(80);
    EXPECT_TRUE(process.StartupOptions().Contains(suoUseCountChars));
}

TEST(prmProcess, CommandLineFillsExecutableAndParameters) {
    TProcess process;
    process.SetCommandLine("printf '%s-%s' \"a b\" c");
    EXPECT_EQ(process.Executable(), "printf");
    ASSERT_EQ(process.Parameters().Count(), 3);
    EXPECT_EQ(process.Parameters()[1], "a b");
    std::string output;
    ASSERT_TRUE(prmProcess::RunCommand("printf '%s-%s' \"a b\" c", output));
    EXPECT_EQ(output, "a b-c");
}

TEST(prmProcess, WaitOnExitWithZeroTimeoutLeavesTheChildRunning) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poUsePipes});
    process.Execute();
    EXPECT_FALSE(process.WaitOnExit(0));
    EXPECT_TRUE(process.Running());
    EXPECT_EQ(process.ExitCode(), 0);
    process.CloseInput();
    EXPECT_TRUE(process.WaitOnExit());
    EXPECT_FALSE(process.Running());
}

TEST(prmProcess, SuspendAndResumeStopAndContinueTheChild) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poUsePipes});
    process.Execute();
    const pid_t pid = process.ProcessID();
    int status = 0;
    EXPECT_EQ(process.Suspend(), 0);
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(process.Suspend(), 1);
    EXPECT_EQ(process.Resume(), 2);
    EXPECT_EQ(process.Resume(), 1);
    ASSERT_EQ(::waitpid(pid, &status, WCONTINUED), pid);
    EXPECT_TRUE(WIFCONTINUED(status));
    process.Input()->WriteBuffer("z", 1);
    process.CloseInput();
    EXPECT_EQ(ReadToEnd(*process.Output()), "z");
    EXPECT_TRUE(process.WaitOnExit());
}

TEST(prmProcess, ARunSuspendedChildGoesOnWhenResumed) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poUsePipes, poRunSuspended});
    process.Execute();
    int status = 0;
    ASSERT_EQ(::waitpid(process.ProcessID(), &status, WUNTRACED), process.ProcessID());
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(process.Resume(), 1);
    process.CloseInput();
    EXPECT_TRUE(process.WaitOnExit());
    EXPECT_EQ(process.ExitStatus(), 0);
}

TEST(prmProcess, TerminateEndsTheChildWithTheGivenCode) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poUsePipes});
    process.Execute();
    EXPECT_TRUE(process.Terminate(42));
    EXPECT_TRUE(process.WaitOnExit());
    EXPECT_EQ(process.ExitStatus(), 42);
    EXPECT_FALSE(process.Terminate(1));
}

TEST(prmProcess, EnvironmentAndFolder) {
    kvtest::TempDir temp;
    TProcess process;
    SetScript(process, "echo \"$ONLY:$HOME:$(pwd)\"");
    process.Environment().Add("ONLY=one=two");
    process.SetCurrentDirectory(temp.Path());
    std::string out, err;
    Integer status = -1;
    ASSERT_EQ(process.RunCommandLoop(out, err, status), 0);
    EXPECT_EQ(out, "one=two::" + std::filesystem::canonical(temp.Path()).string() + "\n");
}

TEST(prmProcess, PipeStreamsRefuseWhatTheyCannotDo) {
    std::unique_ptr<TInputPipeStream> in;
    std::unique_ptr<TOutputPipeStream> out;
    prmPipes::CreatePipeStreams(in, out);
    char byte = 0;
    EXPECT_THROW(in->Write(&byte, 1), EStreamError);
    EXPECT_THROW(in->Seek(0, soBeginning), EStreamError);
    EXPECT_THROW(out->Read(&byte, 1), EStreamError);
    EXPECT_THROW(out->Seek(0, soBeginning), EPipeSeek);
    out->WriteBuffer("abc", 3);
    EXPECT_EQ(in->NumBytesAvailable(), 3);
    in.reset();
    EXPECT_THROW(out->WriteBuffer("abc", 3), EWriteError);
}

TEST(prmProcess, RunIdleEventsWhileTheChildIsQuiet) {
    TProcess process;
    process.SetExecutable("cat");
    process.SetOptions({poRunIdle});
    std::vector<TRunCommandEventCode> events;
    process.OnRunCommandEvent = [&](TObject* Sender, TObject*, TRunCommandEventCode Status, const std::string&) {
        EXPECT_EQ(Sender, &process);
        // cat says nothing until its input ends: the first idle event ends it.
        if (Status == RunCommandIdle && process.Input() != nullptr) {
            process.Input()->WriteBuffer("fed\n", 4);
            process.CloseInput();
        }
        if (events.empty() || events.back() != Status) events.push_back(Status);
    };
    std::string out, err;
    Integer status = -1;
    EXPECT_EQ(process.RunCommandLoop(out, err, status), 0);
    EXPECT_EQ(out, "fed\n");
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), RunCommandIdle);
    EXPECT_EQ(events.back(), RunCommandFinished);
}

TEST(prmProcess, TheDefaultIdleHandlerSleepsOnlyOnIdle) {
    TProcess process;
    process.SetRunCommandSleepTime(1);
    EXPECT_EQ(process.RunCommandSleepTime(), 1);
    process.IntOnIdleSleep(&process, nullptr, RunCommandIdle, "");
    process.IntOnIdleSleep(&process, nullptr, RunCommandFinished, "");
    std::string out, err;
    Integer status = -1;
    process.SetExecutable("printf");
    process.Parameters().Add("quiet");
    process.SetOptions({poRunIdle});
    EXPECT_EQ(process.RunCommandLoop(out, err, status), 0);
    EXPECT_EQ(out, "quiet");
}
