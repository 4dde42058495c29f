// The service frame's console, driven on a pseudo-terminal: the test program
// weblet_testapp is a web application service with a command "Fail".

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". Part must not be empty,
// since the search moves on by its length.
size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + Part.size()))
        ++count;
    return count;
}

// What the terminal showed while the lines were typed, with the exit line.
std::string OnTerminal(const std::string& End, const std::vector<std::string>& Args,
                       const std::vector<std::string>& Lines) {
    // Without python3 the result is empty; the fixture skips its tests before they get here.
    if (!kvtest::HaveTool("python3")) return {};
    // End tells the helper script how to finish the session, and "--" parts the script's own
    // arguments from the program and its arguments.
    std::vector<std::string> command{"python3", kvtest::SourcePath("tests/kvServices_pty.py"), End, "--", WEBLET_TESTAPP};
    command.insert(command.end(), Args.begin(), Args.end());
    std::string input;
    for (const std::string& line : Lines)
        input += line + "\n";
    // The status is dropped here. The tests look for "EXIT 0" in the returned text instead.
    int status = -1;
    return kvtest::RunTool(command, input, status);
}

// A file that cannot be opened reads as "", so a search for an expected text then fails with an
// ordinary message.
std::string ReadFile(const std::string& Name) {
    std::ifstream file(Name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class kvServicesConsole : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!kvtest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    }
};

} // namespace

TEST_F(kvServicesConsole, WelcomesPromptsAndEndsOnEveryExitWord) {
    for (const char* word : {"q", "Q", "exit", "EXIT"}) {
        SCOPED_TRACE(word);
        const std::string shown = OnTerminal("none", {}, {"", "   ", word});
        EXPECT_NE(shown.find("Test Service"), std::string::npos) << shown;
        EXPECT_NE(shown.find("=== Welcome ==="), std::string::npos);
        // Blank lines are skipped: one prompt for each, one for the word.
        EXPECT_EQ(Occurrences(shown, "\u203a"), 3u);
        EXPECT_EQ(Occurrences(shown, "not found"), 0u);
        EXPECT_NE(shown.find("Stopping server..."), std::string::npos);
        // A terminal puts out each \n as \r\n, hence the \r in this text.
        EXPECT_NE(shown.find("end.\r\n"), std::string::npos);
        EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
    }
}

// Three spellings are typed, so each line of the list has to appear three times.
TEST_F(kvServicesConsole, HelpInAnyCaseListsTheCommands) {
    const std::string shown = OnTerminal("none", {}, {"HELP", "help", "Help", "q"});
    EXPECT_EQ(Occurrences(shown, " \u25cf Help : Show help"), 3u) << shown;
    EXPECT_EQ(Occurrences(shown, "To install service type:"), 3u);
    EXPECT_NE(shown.find(" \u25cf RenewCert : Renew certificate Let's encrypts"), std::string::npos);
    // Exit closes the list.
    const size_t exitLine = shown.find(" \u25cf Exit : or q, Stop service, and close console");
    // This has to be an ASSERT: npos is the largest size_t and would pass the comparison below. If
    // the Fail line were missing, the same comparison would fail, as nothing is greater than npos.
    ASSERT_NE(exitLine, std::string::npos);
    EXPECT_GT(exitLine, shown.find(" \u25cf Fail : Raise"));
    EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
}

// The order of the typed lines matters, since each level set stays in force for the lines after
// it. The refused "Log off" changes nothing: the next "Log" still answers True.
TEST_F(kvServicesConsole, LogLevelsFailuresAndUnknownCommands) {
    const std::string shown =
        OnTerminal("none", {}, {"Log off", "Log", "Log debug", "Log warning", "Log", "Fail", "nothing here", "q"});
    EXPECT_NE(shown.find("Can not set log to off"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Log is True"), std::string::npos);
    // "Log started" is written at info: seen after debug, not after warning.
    EXPECT_EQ(Occurrences(shown, "Log started"), 1u);
    // "Log" is typed twice, but its answer shows only once, as the second comes after the level
    // was set to warning.
    EXPECT_EQ(Occurrences(shown, "Log is True"), 1u);
    EXPECT_NE(shown.find("Could not start: EConvertError: the command fails"), std::string::npos);
    // Only the first word of "nothing here" is taken as the command and named in the message.
    EXPECT_NE(shown.find("Command \"nothing\" not found"), std::string::npos);
    // The prompt came back after the failure and after the unknown command.
    EXPECT_EQ(Occurrences(shown, "\u203a"), 8u);
    EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
}

// "EXIT 0" shows that the program ended by its own shutdown and was not killed by the signal.
TEST_F(kvServicesConsole, CtrlCStopsCleanly) {
    const std::string shown = OnTerminal("ctrl-c", {"-start"}, {"Info"});
    EXPECT_NE(shown.find("Stopped by Ctrl+C, Thread "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Stopping server..."), std::string::npos);
    EXPECT_NE(shown.find("end."), std::string::npos);
    EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
}

// The main thread stops the console on each stop signal, wherever it landed:
// Ctrl+C at the first prompt, before anything was typed; SIGINT sent to the
// console thread; SIGTERM from outside.
TEST_F(kvServicesConsole, EachStopSignalEndsTheConsoleOnTheMainThread) {
    // SaysCtrlC is false for SIGTERM, which must stop the console without the Ctrl+C line.
    struct Case {
        const char* End;
        std::vector<std::string> Lines;
        bool SaysCtrlC;
    } cases[] = {
        {"ctrl-c", {}, true},
        {"sigint-threads", {"Info"}, true},
        {"sigterm", {"Info"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.End);
        const std::string shown = OnTerminal(c.End, {"-start"}, c.Lines);
        const size_t pid = shown.rfind("\nPID ");
        ASSERT_NE(pid, std::string::npos) << shown;
        // The match "\nPID " is 5 characters long, and the search for the line's end starts one
        // past the match to step over its leading newline. In "\nPID 412\n" the match is at 0 and
        // the next newline at 8, so 8 - 0 - 5 = 3 characters are taken: "412". On Linux the
        // process id is also the thread id of the main thread.
        const std::string mainThread = shown.substr(pid + 5, shown.find('\n', pid + 1) - pid - 5);
        // Compared with the expected flag, so the line must be present in two cases and absent in
        // the third. The closing \r\n keeps the number from matching the start of a longer one.
        EXPECT_EQ(shown.find("Stopped by Ctrl+C, Thread " + mainThread + "\r\n") != std::string::npos, c.SaysCtrlC)
            << shown;
        EXPECT_NE(shown.find("Stopping server..."), std::string::npos) << shown;
        EXPECT_NE(shown.find("end.\r\n"), std::string::npos);
        EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
    }
}

// After the hangup there is no terminal left to show the last messages, so the stop is looked for
// in the log file.
TEST_F(kvServicesConsole, AClosedTerminalStopsCleanly) {
    kvtest::TempDir temp;
    const std::string log = temp.File("console.log");
    const std::string shown = OnTerminal("hangup", {"-logfile", log}, {"Info"});
    EXPECT_NE(shown.find("EXIT 0"), std::string::npos) << shown;
    EXPECT_NE(ReadFile(log).find("Stopping server..."), std::string::npos);
}

// The exception from the start is reported, and then the console goes on as usual: it welcomes,
// takes "q" and ends with 0.
TEST_F(kvServicesConsole, AFailedStartStillOpensThePrompt) {
    const std::string shown = OnTerminal("none", {"-failstart", "-start"}, {"q"});
    EXPECT_NE(shown.find("Could not start: EInvalidOperation: the test start fails"), std::string::npos) << shown;
    EXPECT_NE(shown.find("=== Welcome ==="), std::string::npos);
    EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
}

// The first message is written on each attempt, the refused one included, so it is expected twice
// and the refusal once.
TEST_F(kvServicesConsole, StartTwiceSaysAlreadyStarted) {
    const std::string shown = OnTerminal("none", {"-port=0"}, {"Start", "Start", "q"});
    EXPECT_EQ(Occurrences(shown, "Starting server..."), 2u) << shown;
    EXPECT_EQ(Occurrences(shown, "Server is already started"), 1u);
}

TEST_F(kvServicesConsole, CommandLineSwitchesSetTheLog) {
    // At level warning "Starting server..." still shows while "Log started" and "Server is not
    // created yet" drop out; "-silent" hides the first but leaves the welcome. "quiet=1" does the
    // reverse and removes the welcome but not the prompt.
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Shown;
        std::vector<std::string> NotShown;
    } cases[] = {
        {{"-start"}, {"Starting server...", "Server is not created yet"}, {}},
        {{"-silent", "-start"}, {"=== Welcome ==="}, {"Starting server..."}},
        {{"-loglevel", "warning", "-start"}, {"Starting server..."}, {"Log started", "Server is not created yet"}},
        {{"-loglevel", "loud"}, {}, {"Can not set log to loud"}},
        {{"quiet=1"}, {"\u203a"}, {"=== Welcome ==="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const std::string shown = OnTerminal("none", c.Args, {"q"});
        for (const std::string& text : c.Shown)
            EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
        for (const std::string& text : c.NotShown)
            EXPECT_EQ(shown.find(text), std::string::npos) << text << "\n" << shown;
        EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
    }
}

// The message has to be absent from the terminal and present in the file; without the second check
// a message that was never written would pass.
TEST_F(kvServicesConsole, LoudLogLevelReachesOnlyTheFile) {
    kvtest::TempDir temp;
    const std::string log = temp.File("loud.log");
    const std::string shown = OnTerminal("none", {"-logfile", log, "-loglevel", "loud"}, {"q"});
    EXPECT_EQ(shown.find("Can not set log to loud"), std::string::npos) << shown;
    EXPECT_NE(ReadFile(log).find("Can not set log to loud"), std::string::npos);
}

// A bare word is run as a command, so "quiet" is looked up and not found, whereas "quiet=1" is a
// setting that leaves the prompt open. No lines are typed, so the program has to end by itself,
// and it does so with 0 even for an unknown command.
TEST_F(kvServicesConsole, ACommandWordRunsOnceWithoutThePrompt) {
    struct Case {
        std::vector<std::string> Args;
        std::string Shown;
    } cases[] = {
        {{"flush"}, "All logs now flushed"},
        {{"quiet"}, "Command \"quiet\" not found"},
        {{"nothing", "-x=1"}, "Command \"nothing\" not found"},
        {{"--help"}, "To install service type:"},
        {{"/help"}, " \u25cf Exit : or q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const std::string shown = OnTerminal("none", c.Args, {});
        EXPECT_NE(shown.find(c.Shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find("=== Welcome ==="), std::string::npos);
        EXPECT_EQ(shown.find("\u203a"), std::string::npos);
        EXPECT_NE(shown.find("EXIT 0"), std::string::npos);
    }
}
