/*
 * Exercises log dispatchers, their sinks and the process-wide kvLogs functions by comparing exact
 * output, line ends included. A message goes through a dispatcher to the enabled sinks whose level
 * admits it; the tests collect it in a vector, read it back from a temporary file, or catch it on
 * a standard descriptor swapped for a pipe or terminal. The process's dispatcher outlives a single
 * test, so tests that install sinks there reset it before and after. Shutting logging down cannot
 * be undone and happens in a child process.
 */
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlStreams.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Binary mode keeps CR and LF as written, which the line-end checks depend on. A file that cannot
// be opened gives an empty string, so a missing log shows up as a failed comparison and not as an
// exception.
std::string ReadFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the messages a sink receives.
struct Received {
    std::vector<std::string> Texts;
    // The callback holds a pointer to this object, so the object must stay where it is for as long
    // as a sink may still deliver to it.
    TLogEvent Event() {
        return [this](const std::string& S) { Texts.push_back(S); };
    }
};

// Puts a pipe (or a terminal) in place of a standard file descriptor for the
// life of the object and gives back what was written to it.
class Capture {
public:
    // Flushing first sends text already buffered by stdio to the old descriptor, so it cannot turn
    // up in the capture. Nothing reads the other end until Text is called, so a test must write
    // less than the pipe or terminal can buffer, or the write blocks.
    Capture(int Fd, bool Terminal) : FFd(Fd) {
        std::fflush(stdout);
        std::fflush(stderr);
        int writeEnd = -1;
        if (Terminal) {
            EXPECT_EQ(::openpty(&FRead, &writeEnd, nullptr, nullptr, nullptr), 0);
            // Raw mode turns off output processing; otherwise the terminal would change "\n" to
            // "\r\n" and the exact comparisons would fail.
            termios raw{};
            ::tcgetattr(writeEnd, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(writeEnd, TCSANOW, &raw);
        } else {
            int ends[2];
            EXPECT_EQ(::pipe(ends), 0);
            FRead = ends[0];
            writeEnd = ends[1];
        }
        // Keeps the original descriptor for Restore. Once the spare write end is closed, Fd is the
        // last one here, so putting the original back also closes the writing side and lets the
        // reader come to an end.
        FSaved = ::dup(Fd);
        ::dup2(writeEnd, Fd);
        ::close(writeEnd);
    }
    ~Capture() { Restore(); }

    // Everything written so far; the descriptor is restored.
    std::string Text() {
        // Restoring flushes stdio into the capture before the read, and lets later test failures
        // print to the real stream. Non-blocking reads then end the loop even if something else
        // still holds the writing side open.
        Restore();
        ::fcntl(FRead, F_SETFL, O_NONBLOCK);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(FRead, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    void Restore() {
        // FSaved doubles as the "still redirected" mark, so the destructor does nothing after Text
        // has already restored the descriptor.
        if (FSaved < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(FSaved, FFd);
        ::close(FSaved);
        FSaved = -1;
    }

    int FFd;
    int FRead = -1;
    int FSaved = -1;
};

// Has the four members the dispatcher prints for a rectangle. They are declared in the order Left,
// Top, Right, Bottom, but printed as Left, Right, Top, Bottom.
struct TRect {
    int Left, Top, Right, Bottom;
};

// Leaves the process's dispatcher empty and enabled around a test.
struct CleanLog {
    // Declare it first in a test: it is then destroyed last, after the objects the sinks refer to.
    // It needs a live dispatcher, since Log() returns null after ShutdownLog.
    CleanLog() { Reset(); }
    ~CleanLog() { Reset(); }
    static void Reset() {
        kvLogs::Log()->Clear();
        kvLogs::Log()->SetEnabled(true);
    }
};

} // namespace

TEST(kvLogs, SinksReceiveMessagesAtOrBelowTheirLevel) {
    struct Case {
        TLogLevel Sink;
        TLogLevel Message;
        bool Received;
    };
    // The cases fix the order text, error, warning, hint, info, debug from least to most verbose.
    // A warning sink refuses a hint while an info sink takes it, and the equal pairs show that the
    // limit itself is included.
    const Case cases[] = {
        {lglError, lglText, true},   {lglError, lglError, true}, {lglError, lglWarning, false},
        {lglError, lglInfo, false},  {lglText, lglText, true},   {lglText, lglError, false},
        {lglInfo, lgHint, true},     {lglInfo, lglDebug, false}, {lglDebug, lglDebug, true},
        {lglWarning, lgHint, false}, {lgHint, lgHint, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sink " << c.Sink << ", message " << c.Message);
        TLogDispatcher log;
        Received got;
        log.Install(c.Sink, std::make_unique<TEventLog>(got.Event()));
        log.Write(c.Message, "m");
        EXPECT_EQ(got.Texts.size(), c.Received ? 1u : 0u);
    }
}

TEST(kvLogs, WritesTextUnchangedInInstallationOrder) {
    TLogDispatcher log;
    // Both sinks append to one list under their own prefix, so the list shows the delivery order
    // between sinks as well as the text.
    std::vector<std::string> order;
    log.Install(lglDebug, std::make_unique<TEventLog>([&](const std::string& S) { order.push_back("1:" + S); }));
    log.Install(lglError, std::make_unique<TEventLog>([&](const std::string& S) { order.push_back("2:" + S); }));

    log.WriteLn(lglError, "a");
    log.Write(" b "); // lglInfo: not for the error sink
    log.WriteLn("c");
    // Calls without a level count as lglInfo, so from here on just the debug sink answers. WriteLn
    // adds CR LF before delivery, two values are joined as "1, 2", and a name with a value becomes
    // "n: 3".
    log.WriteLn("%d-%s", {7, "x"});
    log.Write(42);
    log.Write(1, 2);
    log.Write("n", 3);
    log.Write(TRect{1, 2, 3, 4});
    EXPECT_EQ(order, (std::vector<std::string>{"1:a\r\n", "2:a\r\n", "1: b ", "1:c\r\n", "1:7-x\r\n", "1:42", "1:1, 2",
                                               "1:n: 3", "1:Rect(Left:1, Right:3, Top:2, Bottom:4)"}));
}

TEST(kvLogs, DisabledDispatcherOrSinkWritesNothing) {
    TLogDispatcher log;
    Received first, second;
    log.Install(lglDebug, std::make_unique<TEventLog>(first.Event()));
    log.Install(lglDebug, std::make_unique<TEventLog>(second.Event()));
    log.SetEnabled(false);
    // A message written while the dispatcher is off is dropped, not queued: after switching on
    // again, the second sink has "on" alone.
    log.Write(lglText, "off");
    log.SetEnabled(true);
    log.Items(0)->SetEnabled(false);
    log.Write(lglText, "on");
    EXPECT_TRUE(first.Texts.empty());
    EXPECT_EQ(second.Texts, std::vector<std::string>{"on"});
}

TEST(kvLogs, InstallRefusesWhatIsNoSink) {
    TLogDispatcher log;
    try {
        log.Install(lglInfo, nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Object is not InterfacedPersistent");
    }
    // The type is a valid persistent object but no log sink, so it passes the null check and
    // reaches the second refusal. Ownership moves only when Install succeeds, which is why the
    // pointer is still set after std::move.
    std::unique_ptr<TkvInterfacedPersistent> notASink = std::make_unique<TkvInterfacedPersistent>();
    try {
        log.Install(lglInfo, std::move(notASink));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Object is no ILog");
    }
    EXPECT_NE(notASink, nullptr); // still the caller's
    EXPECT_EQ(log.Count(), 0);
}

TEST(kvLogs, FileSinkWritesOneLinePerMessageAndMakesItsFolder) {
    kvtest::TempDir dir;
    const std::string file = dir.File("logs/today/server.log");
    TLogDispatcher log;
    log.Install(lglWarning, std::make_unique<TFileLog>(file));

    log.WriteLn(lglInfo, "not for this sink");
    // WriteLn makes this "a\r\nb\r\n", and the file sink turns each CR LF into one space, giving
    // "a b " before its own line end. In the next message the lone CR also becomes a space but the
    // lone LF stays, and an empty message still yields a bare line end.
    log.WriteLn(lglError, "a\r\nb");
    log.Write(lglWarning, "x\ry\nz");
    log.Write(lglText, "");
    EXPECT_EQ(ReadFile(file), "a b \r\nx y\nz\r\n\r\n");
}

TEST(kvLogs, FileSinkLinesNeverMixUnderManyThreads) {
    kvtest::TempDir dir;
    const std::string file = dir.File("threads.log");
    TLogDispatcher log;
    log.Install(lglDebug, std::make_unique<TFileLog>(file));

    constexpr int threads = 8;
    constexpr int lines = 400;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&log, t] {
            // Lines of different lengths, long enough to need more than one
            // small write if the sink split them.
            for (int i = 0; i < lines; ++i)
                log.WriteLn(lglInfo, "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                         std::string(static_cast<size_t>(50 + (i * 37 + t * 11) % 3000), 'a' + t));
        });
    for (auto& writer : writers)
        writer.join();

    // Every line is "thread <t> line <i> <filler of letter t> ", whole.
    const std::string text = ReadFile(file);
    std::map<int, int> perThread;
    size_t start = 0;
    int total = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // This must stop the test: continuing with npos would wrap start round to 1 and scan the
        // text again.
        ASSERT_NE(end, std::string::npos);
        std::istringstream line(text.substr(start, end - start));
        std::string thread, lineWord, filler;
        int t = -1, i = -1;
        line >> thread >> t >> lineWord >> i >> filler;
        ASSERT_EQ(thread + lineWord, "threadline") << line.str().substr(0, 80);
        ASSERT_TRUE(t >= 0 && t < threads && i >= 0 && i < lines) << line.str().substr(0, 80);
        // A letter from another thread inside the filler means two writes were mixed. The closing
        // space is the converted CR LF from WriteLn, so finding it shows that the end of the
        // message arrived.
        ASSERT_EQ(filler, std::string(filler.size(), static_cast<char>('a' + t)));
        ASSERT_EQ(line.str().back(), ' ');
        ++perThread[t];
        ++total;
        start = end + 2;
    }
    EXPECT_EQ(total, threads * lines);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(perThread[t], lines);
}

TEST(kvLogs, FileSinkDropsWhatItCannotWrite) {
    kvtest::TempDir dir;
    const std::string file = dir.File("held.log");
    TFileLog sink(file);
    sink.LogWrite(lglInfo, "first");
    {
        // Another holder with the file to itself.
        TFileStream held(file, fmOpenReadWrite | fmShareExclusive);
        EXPECT_NO_THROW(sink.LogWrite(lglInfo, "lost"));
    }
    sink.LogWrite(lglInfo, "last");
    EXPECT_EQ(ReadFile(file), "first\r\nlast\r\n");

    // A folder where the file should be.
    std::filesystem::create_directory(dir.File("folder.log"));
    TFileLog blocked(dir.File("folder.log"));
    EXPECT_NO_THROW(blocked.LogWrite(lglInfo, "lost"));
}

// Unlike the file sink, AppendToFile keeps CR LF inside the text, does not create missing folders,
// and throws with the path and the system's reason.
TEST(kvLogs, AppendToFileAddsALineAndReportsFailures) {
    kvtest::TempDir dir;
    const std::string file = dir.File("append.txt");
    TLogDispatcher::AppendToFile(file, "one");
    TLogDispatcher::AppendToFile(file, "two\r\nthree");
    EXPECT_EQ(ReadFile(file), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(kvtest::MessageOf<EOSError>([&] { TLogDispatcher::AppendToFile(dir.File("missing/append.txt"), "x"); }),
              "Cannot append to file \"" + dir.File("missing/append.txt") + "\": No such file or directory");
}

TEST(kvLogs, InstallsOneConsoleSinkAndAnyNumberOfDebugSinks) {
    CleanLog clean;
    EXPECT_FALSE(kvLogs::IsLogInstalled());
    kvLogs::InstallConsoleLog(lglInfo);
    // The second console install is ignored and does not raise the level either: Items(0) still
    // reports lglInfo below.
    kvLogs::InstallConsoleLog(lglDebug);
    kvLogs::InstallDebugOutputLog(lglInfo);
    kvLogs::InstallDebugOutputLog(lglInfo);
    TLogDispatcher* log = kvLogs::Log();
    ASSERT_EQ(log->Count(), 3);
    EXPECT_TRUE(kvLogs::IsLogInstalled());
    EXPECT_TRUE(kvLogs::IsLogInstalled<TConsoleLog>());
    // The type test accepts derived classes, so asking for the base class finds any of these
    // sinks.
    EXPECT_TRUE(kvLogs::IsLogInstalled<TkvInterfacedPersistent>());
    EXPECT_FALSE(kvLogs::IsLogInstalled<TFileLog>());

    // A level applies to every sink of the named type, here both debug sinks. Passing a bool
    // selects the overload that switches the sinks on or off and leaves their level alone.
    kvLogs::ChangeLogLevel<TDebugOutputLog>(lglError);
    kvLogs::ChangeLogLevel<TConsoleLog>(false);
    EXPECT_EQ(log->Items(0)->LogLevel(), lglInfo);
    EXPECT_FALSE(log->Items(0)->Enabled());
    EXPECT_EQ(log->Items(1)->LogLevel(), lglError);
    EXPECT_EQ(log->Items(2)->LogLevel(), lglError);
    EXPECT_TRUE(log->Items(2)->Enabled());
}

TEST(kvLogs, ProcessLogReachesInstalledSinks) {
    CleanLog clean;
    kvtest::TempDir dir;
    Received got;
    kvLogs::InstallEventLog(got.Event(), lglError);
    kvLogs::InstallFileLog(dir.File("process.log"), lglError);
    kvLogs::WriteLn(lglError, "failed");
    kvLogs::Write(lglInfo, "chatter");
    // The same message reaches the event sink with its CR LF intact, while the file sink turns
    // that into a space and adds its own line end.
    EXPECT_EQ(got.Texts, std::vector<std::string>{"failed\r\n"});
    EXPECT_EQ(ReadFile(dir.File("process.log")), "failed \r\n");
}

TEST(kvLogs, ConsoleAndDebugSinksWriteToStandardStreams) {
    TConsoleLog console;
    TDebugOutputLog debug;
    std::string out, err;
    {
        Capture stdoutCapture(STDOUT_FILENO, false);
        Capture stderrCapture(STDERR_FILENO, false);
        console.LogWrite(lglInfo, "to the console\r\n");
        debug.LogWrite(lglInfo, "to the debugger");
        out = stdoutCapture.Text();
        err = stderrCapture.Text();
    }
    EXPECT_EQ(out, "to the console\r\n");
    // "<milliseconds since boot>: <message>"
    const size_t colon = err.find(": ");
    ASSERT_NE(colon, std::string::npos) << err;
    EXPECT_GT(colon, 0u);
    // The first non-digit must be the colon itself, so the prefix is all digits; the check above
    // ensures there is at least one. For "123456: to the debugger" both positions are 6.
    EXPECT_EQ(err.find_first_not_of("0123456789"), colon) << err;
    EXPECT_EQ(err.substr(colon), ": to the debugger");
}

TEST(kvLogs, StrToLogLevelReadsTheNamesInAnyCase) {
    struct Case {
        const char* Text;
        TLogLevel Level;
    };
    const Case cases[] = {{"debug", lglDebug}, {"DEBUG", lglDebug}, {"Warning", lglWarning}, {"error", lglError},
                          {"info", lglInfo},   {"Text", lglText},   {"On", lglInfo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(kvLogs::StrToLogLevel(c.Text), c.Level);
    }
    // "Hint" is refused although a hint level exists, and "debug " shows that spaces are not
    // trimmed. The error message quotes the text in lower case.
    for (const char* bad : {"Hint", "", "off", "debug "}) {
        SCOPED_TRACE(bad);
        try {
            (void)kvLogs::StrToLogLevel(bad);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Can not set log to " + rtl::LowerCase(bad));
        }
    }
}

TEST(kvLogs, ConsoleColoursOnlyOnATerminal) {
    struct Case {
        TConsoleColor Color;
        const char* Escape;
    };
    // Plain colours use codes 30 to 37 and bright ones add 60, so red is 31 and bright red 91.
    const Case cases[] = {
        {cclWhite, "\x1b[37m"},      {cclBrightWhite, "\x1b[97m"},  {cclRed, "\x1b[31m"},
        {cclBrightRed, "\x1b[91m"},  {cclGreen, "\x1b[32m"},        {cclBrightGreen, "\x1b[92m"},
        {cclBlack, "\x1b[30m"},      {cclBlue, "\x1b[34m"},         {cclBrightBlue, "\x1b[94m"},
        {cclYellow, "\x1b[33m"},     {cclBrightYellow, "\x1b[93m"}, {cclCyan, "\x1b[36m"},
        {cclBrightCyan, "\x1b[96m"}, {cclMagenta, "\x1b[35m"},      {cclBrightMagenta, "\x1b[95m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Color);
        Capture terminal(STDOUT_FILENO, true);
        // InitConsole comes after the capture so that it sees the descriptor now in place; each
        // switch between terminal and pipe needs a new call. The reset code is expected before the
        // newline.
        kvLogs::InitConsole();
        kvLogs::ConsoleWriteLine(c.Color, "hi");
        EXPECT_EQ(terminal.Text(), std::string(c.Escape) + "hi\x1b[0m\n");
    }
    {
        Capture terminal(STDOUT_FILENO, true);
        kvLogs::InitConsole();
        // An undefined colour writes neither a colour code nor a reset, even on a terminal.
        kvLogs::ConsoleWrite(cclUndefined, "plain");
        EXPECT_EQ(terminal.Text(), "plain");
    }
    {
        Capture pipe(STDOUT_FILENO, false);
        kvLogs::InitConsole();
        kvLogs::ConsoleWriteLine(cclBrightRed, "no colour");
        kvLogs::ConsoleWrite(cclGreen, "!");
        EXPECT_EQ(pipe.Text(), "no colour\n!");
    }
}

TEST(kvLogs, NothingIsWrittenAfterShutdown) {
    // In this style the child starts the test program afresh and runs this test from the top, so
    // it has its own folder and file. Its checks are folded into the exit code, the one result the
    // parent examines. They cover a separately created dispatcher too, which must also fall silent
    // after the shutdown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kvtest::TempDir dir;
    const std::string file = dir.File("after.log");
    // The shutdown is for good, so it runs in a child process.
    EXPECT_EXIT(
        {
            Received got;
            TLogDispatcher own;
            own.Install(lglDebug, std::make_unique<TEventLog>(got.Event()));
            kvLogs::InstallFileLog(file, lglDebug);
            kvLogs::WriteLn(lglText, "before");
            kvLogs::ShutdownLog();
            const bool gone = kvLogs::Log() == nullptr;
            kvLogs::WriteLn(lglText, "after");
            kvLogs::InstallConsoleLog(lglDebug);
            own.WriteLn(lglText, "after");
            const bool ok = gone && got.Texts.empty() && ReadFile(file) == "before \r\n" && !kvLogs::IsLogInstalled();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
