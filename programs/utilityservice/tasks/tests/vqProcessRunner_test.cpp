/*
 * Runs real child processes, small Python programs among them, and checks what RunProcess hands
 * back: the merged output, whether the run succeeded, and the notice added on a timeout. Text
 * arrives either in the output string or, when a handler is given, piece by piece. Several tests
 * reuse one output string, so their exact comparisons also show that each run starts with it
 * empty. The last test covers the path lookup and the quoting used for log lines.
 */
#include "programs/utilityservice/tasks/vqProcessRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vqProcessRunner;

// Args follow the code in Params, so the program sees them from sys.argv[1] on. python3 must be on
// the PATH.
TProcessCommand Python(const std::string& Code, std::vector<std::string> Args = {}) {
    TProcessCommand command{"python3", {"-c", Code}, {}, {}};
    command.Params.insert(command.Params.end(), Args.begin(), Args.end());
    return command;
}

// Checks lead bytes and continuation bytes, which is enough to notice a piece cut inside a
// character. A lone 0xC3 needs two bytes, finds one and fails.
bool ValidUtf8(const std::string& S) {
    for (size_t i = 0; i < S.size();) {
        const auto byte = static_cast<unsigned char>(S[i]);
        const size_t need = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        // A need of 0 marks a continuation byte where a character should start. Returning here
        // also keeps the loop from standing still.
        if (need == 0 || i + need > S.size()) return false;
        for (size_t k = 1; k < need; ++k)
            if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return false;
        i += need;
    }
    return true;
}

TEST(ProcessRunner, TwoMebibytesOfOutputArriveWholeInWholeCharacters) {
    // Both streams into one pipe, far more than a pipe holds: no deadlock.
    const std::string code = "import sys\nsys.stderr.write('e'*70000)\nsys.stderr.flush()\n"
                             "sys.stdout.write('\\u00e9'*1048576)\nsys.stdout.flush()";
    std::string output;
    ASSERT_TRUE(RunProcess(Python(code), {}, output, 60000));
    EXPECT_EQ(output.size(), 70000u + 2u * 1048576u);
    // stderr is flushed before stdout is written, so in a shared pipe its text must come first.
    EXPECT_EQ(output.substr(0, 70000), std::string(70000, 'e'));

    std::string joined;
    size_t pieces = 0;
    bool whole = true;
    ASSERT_TRUE(RunProcess(
        Python(code),
        [&](const std::string& Piece) {
            ++pieces;
            whole = whole && ValidUtf8(Piece);
            joined += Piece;
        },
        output, 60000));
    // The first run left its text in output, so an empty string means the second run cleared it.
    EXPECT_TRUE(output.empty()) << "the handler took the text";
    EXPECT_TRUE(whole) << "no piece ends inside a character";
    // More than one piece shows that the text is delivered in parts, not in one block.
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(joined.size(), 70000u + 2u * 1048576u);
}

TEST(ProcessRunner, ArgumentsArriveWholeWithoutAShell) {
    std::string output;
    ASSERT_TRUE(
        RunProcess(Python("import sys\nprint('|'.join(sys.argv[1:]))", {"a \"quoted\" word", "$(echo no); x", ""}), {},
                   output, 10000));
    // The substitution stays literal, and the trailing bar is the empty third argument, which must
    // not be dropped.
    EXPECT_EQ(output, "a \"quoted\" word|$(echo no); x|\n");
}

TEST(ProcessRunner, EnvironmentEntriesAddToTheServiceEnvironment) {
    std::string output;
    TProcessCommand command = Python("import os\nprint(os.environ.get('PGPASSWORD'), os.environ.get('pgpassword'), "
                                     "bool(os.environ.get('PATH')))");
    // An entry splits at its first equals sign, giving the value "pw=1"; names differ by case; an
    // entry without the sign is skipped and the run still succeeds.
    command.Env = {"PGPASSWORD=pw=1", "pgpassword=lower", "ignored"};
    ASSERT_TRUE(RunProcess(command, {}, output, 10000));
    EXPECT_EQ(output, "pw=1 lower True\n");
}

TEST(ProcessRunner, ATimedOutProgramIsEndedAndSaysSo) {
    std::string output;
    // Three seconds, so that even on a loaded machine Python has started and
    // printed its line before the time runs out.
    EXPECT_FALSE(RunProcess(Python("import time\nprint('begun', flush=True)\ntime.sleep(60)"), {}, output, 3000));
    // The notice follows the text already read, set off by a line break. With no text, as in the
    // next run, it stands alone.
    EXPECT_EQ(output, "begun\n\r\n[process timed out after 3 seconds]");
    // One that ignores SIGTERM is killed after the grace time.
    EXPECT_FALSE(RunProcess(Python("import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                   "time.sleep(60)"),
                            {}, output, 1000));
    EXPECT_EQ(output, "[process timed out after 1 seconds]");
}

TEST(ProcessRunner, ExitCodesAndFailedStarts) {
    std::string output;
    // A non-zero exit code makes the call fail but keeps what the program printed.
    EXPECT_FALSE(RunProcess(Python("print('bad')\nraise SystemExit(3)"), {}, output, 10000));
    EXPECT_EQ(output, "bad\n");
    EXPECT_FALSE(RunProcess({"no-such-program-here", {}, {}, {}}, {}, output, 10000));
    EXPECT_EQ(output, "");
    TProcessCommand inFolder{"pwd", {}, "/tmp", {}};
    ASSERT_TRUE(RunProcess(inFolder, {}, output, 10000));
    EXPECT_EQ(output, "/tmp\n");
}

TEST(ProcessRunner, PathLookupAndLogLines) {
    EXPECT_TRUE(FindInPath("sh"));
    EXPECT_TRUE(FindInPath("/bin/sh"));
    // Names are looked up as given, with no .exe suffix removed; a name with a slash is taken as a
    // path.
    EXPECT_FALSE(FindInPath("sh.exe"));
    EXPECT_FALSE(FindInPath("no-such-program-here"));
    EXPECT_FALSE(FindInPath(""));
    // Backslashes are doubled only in front of a quote or the closing quote. Two backslashes and a
    // quote become five backslashes and a quote: four for the pair, one to escape the quote. A
    // backslash elsewhere needs no quoting.
    const std::pair<const char*, const char*> quotes[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"no\\quote", "no\\quote"},
    };
    for (const auto& [arg, shown] : quotes)
        EXPECT_EQ(QuoteArg(arg), shown) << arg;
    EXPECT_EQ(BuildCommandLine("pg_dump", {"--file", "a b"}), "pg_dump --file \"a b\"");
}

} // namespace
