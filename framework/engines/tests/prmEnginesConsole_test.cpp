/*
 * Tests the console thread that runs a program and logs its output, and the PostgreSQL console
 * that uses it to make a database cluster. Most tests run small shell scripts in place of initdb,
 * which report their arguments, fail half-way or do nothing. RunToEnd drives a thread and gathers
 * its log entries; the PostgreSQL tests read a scoped log instead. The last test runs a real
 * initdb in a forked child and passes its findings back to the parent through files in the
 * temporary folder.
 */
#include "framework/engines/prmEngines.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TLogEntry {
    std::string Text;
    TkvLogKind Kind;
};

// Records the step calls of a console thread.
class TRecordingStep : public TExecuteObject {
public:
    explicit TRecordingStep(std::vector<std::string>& Calls) : FCalls(Calls) {}
    void Prepare(TkvConsoleThread&) override { FCalls.push_back("Prepare"); }
    void Execute(TkvConsoleThread&) override { FCalls.push_back("Execute"); }

private:
    // Belongs to the test, which must declare it before the thread: the thread owns this step and
    // may use it until destroyed.
    std::vector<std::string>& FCalls;
};

// Runs a console thread to its end and answers what reached its handler.
std::vector<TLogEntry> RunToEnd(TkvConsoleThread& Thread) {
    std::vector<TLogEntry> entries;
    // The handler holds a reference to a local, so everything must be delivered before this
    // function returns.
    Thread.SetOnLog([&entries](const std::string& S, TkvLogKind Kind) { entries.push_back({S, Kind}); });
    Thread.Start();
    while (!Thread.Finished())
        (void)rtl::ProcessPending(20);
    (void)Thread.WaitFor();
    // Entries queued between the last round of the loop above and the thread's end are still
    // waiting; run them until none is left.
    while (rtl::ProcessPending(0)) {
    }
    return entries;
}

// The program's output: the lgLog entries between the command line and the last line.
std::string Output(const std::vector<TLogEntry>& Entries) {
    std::string text;
    // Entry 0 is the title and entry 1 the command line. Writing i + 1 < size() instead of i <
    // size() - 1 keeps an empty list from wrapping round to a huge bound.
    for (size_t i = 2; i + 1 < Entries.size(); ++i)
        if (Entries[i].Kind == lgLog) text += Entries[i].Text;
    return text;
}

// An initdb stand-in in Folder running Body (a shell script's lines).
void WriteInitdb(const std::string& Folder, const std::string& Body) {
    std::filesystem::create_directories(Folder);
    {
        // The inner block closes the file before anyone runs it: the text must be flushed, and
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream script(Folder + "/initdb");
        script << "#!/bin/sh\n" << Body;
    }
    // A new file has no execute permission. Only the owner gets access, which matters when the
    // tests run as root and switch user.
    std::filesystem::permissions(Folder + "/initdb", std::filesystem::perms::owner_all);
}

// The data folder given after -D.
constexpr const char* DataArgument = "for a; do [ \"$prev\" = -D ] && d=\"$a\"; prev=\"$a\"; done\n";

// Writes part of a cluster, then fails as an interrupted initdb would.
const std::string FailingInitdb = std::string(DataArgument) + "mkdir -p \"$d/global\"\n"
                                                              "echo partial > \"$d/global/pg_control\"\n"
                                                              "exit 1\n";

// A file that is missing gives an empty text, so a comparison fails with a readable message
// instead of an exception.
std::string FileText(const std::string& Name) {
    std::ifstream file(Name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(prmEnginesConsole, LogLinesInOrderEndWithTheStatus) {
    TkvConsoleThread thread("/bin/sh", "", "-c \"echo one; echo two; exit 0\"", nullptr);
    thread.Message = "Step";
    const std::vector<TLogEntry> entries = RunToEnd(thread);
    // Title, command line, at least one piece of output and the return line. The output may arrive
    // in several pieces, so the number is a lower bound and Output joins them.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0].Text, "Step");
    EXPECT_EQ(entries[0].Kind, lgStatus);
    EXPECT_EQ(entries[1].Text, "/bin/sh -c echo one; echo two; exit 0 "); // the arguments end with a blank
    EXPECT_EQ(Output(entries), "one\ntwo\n");
    EXPECT_EQ(entries.back().Text, "Step return: 0");
    EXPECT_EQ(thread.Status, 0);
}

TEST(prmEnginesConsole, APasswordIsTypedTwiceThenTheInputCloses) {
    TkvConsoleThread typed("/bin/sh", "", "-c \"echo ready; read a; echo first=$a; read b; echo second=$b; cat\"",
                           nullptr);
    typed.SetPassword("s3cret");
    // The typed line ends with a carriage return and a line feed. The shell's read strips only the
    // line feed, so the variable keeps the carriage return and echo prints it before its own
    // newline. The final cat ends only once the input is closed.
    EXPECT_EQ(Output(RunToEnd(typed)), "ready\nfirst=s3cret\r\nsecond=s3cret\r\n");

    // Without a password nothing is typed; the closed input ends the program.
    TkvConsoleThread untyped("/bin/sh", "", "-c \"echo ready; cat\"", nullptr);
    EXPECT_EQ(Output(RunToEnd(untyped)), "ready\n");
    EXPECT_EQ(untyped.Status, 0);
}

TEST(prmEnginesConsole, TheFollowUpStepNeedsSuccessOrIgnoreError) {
    struct TCase {
        bool IgnoreError;
        std::vector<std::string> Calls;
    } cases[] = {
        {false, {"Prepare"}},
        {true, {"Prepare", "Execute"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.IgnoreError);
        // Declared before the thread so that it outlives the step recording into it.
        std::vector<std::string> calls;
        TkvConsoleThread thread("/bin/sh", "", "-c \"echo failing; exit 3\"", nullptr);
        thread.Message = "Step";
        thread.IgnoreError = c.IgnoreError;
        thread.SetExecuteObject(std::make_unique<TRecordingStep>(calls));
        const std::vector<TLogEntry> entries = RunToEnd(thread);
        // IgnoreError lets the next step run but does not hide the exit status.
        EXPECT_EQ(thread.Status, 3);
        EXPECT_EQ(entries.back().Text, "Step return: 3");
        // Prepare is called even though the program fails; only Execute depends on the outcome.
        EXPECT_EQ(calls, c.Calls);
    }
}

class prmEnginesPGConsole : public ::testing::Test {
protected:
    // The folder is a static setting, so one test's value would otherwise carry over into the
    // next.
    void TearDown() override { TkvPGConsole::SetPGBin(""); }
    kvtest::TempDir Dir;
    // Puts PGData inside the temporary folder, away from the user's own data. It must follow Dir,
    // whose path it uses; being destroyed first, it restores the variable before the folder goes.
    kvtest::ScopedEnvironment Data{"XDG_DATA_HOME", Dir.File("data")};
};

TEST_F(prmEnginesPGConsole, PGBinIsASettingWithTheInstallationDefault) {
    // Must come before the first SetPGBin, while the default still applies.
    EXPECT_EQ(TkvPGConsole::PGBin(), prmEngines::Core()->AppPath() + "pgserver/bin");
    TkvPGConsole::SetPGBin("/usr/lib/postgresql/15/bin");
    EXPECT_EQ(TkvPGConsole::PGInitDB(), "/usr/lib/postgresql/15/bin/initdb");
    EXPECT_EQ(TkvPGConsole::PGCtl(), "/usr/lib/postgresql/15/bin/pg_ctl");
    EXPECT_EQ(TkvPGConsole::PGData(), Dir.File("data") + "/Velqor/pgdata");
}

TEST_F(prmEnginesPGConsole, WithoutInitdbNothingIsMade) {
    TkvPGConsole::SetPGBin(Dir.File("nothing"));
    TkvPGConsole console;
    EXPECT_FALSE(console.CheckDB());
    EXPECT_FALSE(std::filesystem::exists(TkvPGConsole::PGData()));
}

TEST_F(prmEnginesPGConsole, ThePasswordTravelsInAnOwnerOnlyFileRemovedAfterwards) {
    // DataArgument comes first because it only walks through the arguments, while the loop after
    // it shifts them away. That loop keeps the value following --pwfile. The script does not
    // create $d, so the console must have made the data folder already; writing PG_VERSION there
    // is what makes the run count as a success.
    WriteInitdb(Dir.File("bin"), std::string(DataArgument) +
                                     "while [ $# -gt 0 ]; do [ \"$1\" = --pwfile ] && f=\"$2\"; shift; done\n"
                                     "echo \"file=$f\"\n"
                                     "echo \"mode=$(stat -c %a \"$f\") password=$(cat \"$f\")\"\n"
                                     "echo 15 > \"$d/PG_VERSION\"\n");
    TkvPGConsole::SetPGBin(Dir.File("bin"));
    prmwebtest::TScopedLog log;
    TkvPGConsole console;
    console.SetPassword("pg-Pass 1");
    EXPECT_TRUE(console.CheckDB());
    const std::vector<std::string> lines = log->Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Init database folder");
    EXPECT_TRUE(
        lines[1].starts_with(Dir.File("bin/initdb") + " -D " + TkvPGConsole::PGData() + " -U postgres --pwfile "))
        << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" --auth-local=peer --auth-host=scram-sha-256 --encoding=UTF8 ")) << lines[1];
    EXPECT_EQ(lines.back(), "Init database folder return: 0");
    EXPECT_TRUE(log->Holds("mode=600 password=pg-Pass 1"));
    std::string file;
    for (const std::string& line : lines)
        if (line.starts_with("file=")) file = line.substr(5, line.find('\n') - 5);
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    // The file had a folder of its own, which must go as well.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
    // Once the folder exists nothing more runs.
    EXPECT_TRUE(console.CheckDB());
    // The same number of lines shows that the second call did not start initdb again.
    EXPECT_EQ(log->Lines().size(), lines.size());
}

TEST_F(prmEnginesPGConsole, AnEmptyPasswordIsRefused) {
    // This initdb would succeed, so the exception can only come from the password.
    WriteInitdb(Dir.File("bin"), std::string(DataArgument) + "echo 15 > \"$d/PG_VERSION\"\n");
    TkvPGConsole::SetPGBin(Dir.File("bin"));
    prmwebtest::TScopedLog log;
    TkvPGConsole console;
    EXPECT_THROW((void)console.CheckDB(), EprmException);
    EXPECT_FALSE(std::filesystem::exists(TkvPGConsole::PGData()));
    EXPECT_TRUE(log->Lines().empty()); // initdb did not run
}

// What a failed initdb leaves is undone, so that the next call runs it again;
// a folder without PG_VERSION holds no cluster.
TEST_F(prmEnginesPGConsole, AFailedInitdbLeavesNothingAndIsTriedAgain) {
    WriteInitdb(Dir.File("fail"), FailingInitdb);
    WriteInitdb(Dir.File("quiet"), "exit 0\n"); // succeeds without making a cluster
    WriteInitdb(Dir.File("good"), std::string(DataArgument) + "echo 15 > \"$d/PG_VERSION\"\n");
    const std::string data = TkvPGConsole::PGData();
    prmwebtest::TScopedLog log;
    TkvPGConsole console;
    console.SetPassword("pg-Pass 1");
    // Counts finished runs by their last log line, whatever the status. The log is never emptied
    // in this test, so the count keeps growing.
    auto runs = [&log] {
        Integer count = 0;
        for (const std::string& line : log->Lines())
            count += line.starts_with("Init database folder return: ") ? 1 : 0;
        return count;
    };

    TkvPGConsole::SetPGBin(Dir.File("fail"));
    for (Integer attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(console.CheckDB());
        // A count of 2 on the second attempt proves that initdb ran again and that the remains of
        // the first were not taken for a cluster.
        EXPECT_EQ(runs(), attempt);
        EXPECT_TRUE(log->Holds("Init database folder return: 1"));
        EXPECT_FALSE(std::filesystem::exists(data)); // made for initdb, so removed
    }
    TkvPGConsole::SetPGBin(Dir.File("quiet"));
    // Exit status 0 is not enough: without PG_VERSION the run counts as failed and the folder is
    // removed.
    EXPECT_FALSE(console.CheckDB());
    EXPECT_FALSE(std::filesystem::exists(data));

    // A folder that was there empty stays, emptied again.
    std::filesystem::create_directories(data);
    TkvPGConsole::SetPGBin(Dir.File("fail"));
    EXPECT_FALSE(console.CheckDB());
    ASSERT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(std::filesystem::is_empty(data));
    // One that held files of its own is not touched.
    std::ofstream(data + "/notes.txt") << "mine";
    // Here initdb still runs, as its pg_control below shows, but the clean-up is left out because
    // it could delete files that were there before.
    EXPECT_FALSE(console.CheckDB());
    EXPECT_EQ(FileText(data + "/notes.txt"), "mine");
    EXPECT_TRUE(std::filesystem::exists(data + "/global/pg_control")); // the stand-in's own, left with them
    std::filesystem::remove_all(data);

    TkvPGConsole::SetPGBin(Dir.File("good"));
    // Earlier runs are in the log too, so the check is on the difference: two calls, one run.
    const Integer before = runs();
    EXPECT_TRUE(console.CheckDB());
    EXPECT_TRUE(console.CheckDB()); // the cluster is there: nothing more runs
    EXPECT_EQ(runs(), before + 1);
}

namespace {

// A port on loopback that nothing listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, so the kernel picks a free one and getsockname tells which. If any
    // step fails the answer is 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// Starts the cluster, tries three log-ins over TCP (no password, a wrong one,
// the right one) and stops it; one line per log-in: its psql exit status and output.
std::string TryLogins(const std::string& Bin, const std::string& Data, const std::string& Sockets) {
    const std::string port = std::to_string(FreePort());
    int status = -1;
    (void)kvtest::RunTool({Bin + "/pg_ctl", "-D", Data, "-l", Sockets + "/server.log", "-w", "-t", "60", "-o",
                           "-c listen_addresses=127.0.0.1 -c port=" + port + " -c unix_socket_directories=" + Sockets,
                           "start"},
                          status);
    // The server's log becomes the answer, so that it shows up in the parent's failure message.
    if (status != 0) return "start failed: " + FileText(Sockets + "/server.log");
    ::setenv("PGPASSFILE", (Sockets + "/none").c_str(), 1);
    std::string result;
    // The empty entry stands for no password at all, so the variable is removed, not set to an
    // empty text. PGPASSFILE names a file that does not exist, which keeps psql from finding a
    // password in the user's own file.
    for (const char* password : {"", "wrong", "initdb-secret"}) {
        if (*password == 0)
            ::unsetenv("PGPASSWORD");
        else
            ::setenv("PGPASSWORD", password, 1);
        // Here -w forbids a prompt, so a missing password fails at once instead of waiting for
        // input. -X skips the user's start-up file and -tA prints the bare value, so a successful
        // log-in gives "0:1".
        const std::string output = kvtest::RunTool({Bin + "/psql", "-w", "-X", "-tA", "-h", "127.0.0.1", "-p", port,
                                                    "-U", "postgres", "-d", "postgres", "-c", "select 1"},
                                                   status);
        result += std::to_string(status) + ":" + output + (output.ends_with('\n') ? "" : "\n");
    }
    ::unsetenv("PGPASSWORD");
    (void)kvtest::RunTool({Bin + "/pg_ctl", "-D", Data, "-m", "fast", "-w", "stop"}, status);
    return result;
}

} // namespace

// A real initdb of Debian's PostgreSQL 15, run as the test cluster's user:
// this user, or "nobody" when the tests run as root (initdb refuses root).
// Two failing stand-ins run before it, each leaving nothing behind.
TEST_F(prmEnginesPGConsole, ARealInitdbMakesTheCluster) {
#if defined(__SANITIZE_THREAD__)
    // The console runs threads in a forked child, which ThreadSanitizer
    // cannot follow; the other trees run the test.
    GTEST_SKIP() << "ThreadSanitizer does not follow threads started after fork";
#endif
    const std::string bin = "/usr/lib/postgresql/15/bin";
    if (::access((bin + "/initdb").c_str(), X_OK) != 0) GTEST_SKIP() << "PostgreSQL 15 is not installed";
    std::filesystem::create_directories(Dir.File("tmp"));
    std::filesystem::create_directories(Dir.File("sockets"));
    // Written before the change of owner below: the script is open to its owner only, and the
    // child must be able to run it.
    WriteInitdb(Dir.File("fail"), FailingInitdb);
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        // The iterator visits what is inside the folder but not the folder itself.
        ASSERT_EQ(::chown(Dir.Path().c_str(), 65534, 65534), 0);
    }
    // Giving up root cannot be undone, so it happens in a child. Checks made there would not reach
    // this process's test results, hence the files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first, because after setuid the process may no longer change them. The child
        // leaves through _exit everywhere, so it never runs the destructor of Dir, whose folder
        // the parent still needs; status 90 marks a failed change of user.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::setenv("TMPDIR", Dir.File("tmp").c_str(), 1);
        TkvPGConsole console;
        console.SetPassword("initdb-secret");
        std::ofstream failed(Dir.File("failed.txt"));
        TkvPGConsole::SetPGBin(Dir.File("fail"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool made = console.CheckDB();
            failed << (made ? "made" : "not made")
                   << (std::filesystem::exists(TkvPGConsole::PGData()) ? " kept" : " gone") << "\n";
        }
        // Closed by hand because _exit runs no destructors and would lose buffered text.
        failed.close();
        TkvPGConsole::SetPGBin(bin);
        // Set only now, so the failed attempts above are not collected.
        auto sink = std::make_shared<prmwebtest::TLogLines>();
        prmClasses::Log()->SetLogger(sink);
        const bool made = console.CheckDB();
        std::ofstream result(Dir.File("result.txt"));
        result << (made ? "true" : "false") << "\n";
        // The lines of the last run, the real one.
        const std::vector<std::string> lines = sink->Lines();
        const auto title = std::find(lines.rbegin(), lines.rend(), "Init database folder");
        // A reverse iterator's base() is one past its element, so std::prev leads back to the
        // title itself: for a title at index 0, base() is begin() + 1. Without a title all lines
        // are written, which helps to explain a failure.
        for (auto line = title == lines.rend() ? lines.begin() : std::prev(title.base()); line != lines.end(); ++line)
            result << *line << (line->ends_with('\n') ? "" : "\n");
        result.close();
        prmClasses::Log()->SetLogger(nullptr);
        // The temporary stream is closed at the end of this statement, before the child exits.
        std::ofstream(Dir.File("logins.txt"))
            << (made ? TryLogins(bin, TkvPGConsole::PGData(), Dir.File("sockets")) : "");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, before its exit status is read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileText(Dir.File("failed.txt")), "not made gone\nnot made gone\n");
    const std::string result = FileText(Dir.File("result.txt"));
    EXPECT_TRUE(result.starts_with("true\nInit database folder\n" + bin + "/initdb -D ")) << result;
    EXPECT_TRUE(result.ends_with("Init database folder return: 0\n")) << result;
    // The password must not appear in the logged command line or output.
    EXPECT_EQ(result.find("initdb-secret"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(TkvPGConsole::PGData() + "/PG_VERSION"));
    EXPECT_TRUE(std::filesystem::is_empty(Dir.File("tmp"))); // the password file is gone

    // No rule lets anyone in unasked: this user's own by peer, TCP by password.
    std::istringstream hba(FileText(TkvPGConsole::PGData() + "/pg_hba.conf"));
    std::vector<std::string> methods;
    for (std::string line; std::getline(hba, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
        // Keeps the connection type and the method, the first and last words: "local all all peer"
        // becomes "local peer". A line of blanks has no words and is passed over.
        if (!fields.empty()) methods.push_back(fields[0] + " " + fields.back());
    }
    // Without this an unreadable file would give no rules and the loop below would pass without
    // checking anything.
    EXPECT_FALSE(methods.empty());
    for (const std::string& method : methods) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(method == "local peer" || method == "host scram-sha-256") << method;
    }
    const std::string logins = FileText(Dir.File("logins.txt"));
    std::istringstream lines(logins);
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    // The log-ins are printed on failure, including the server's log if it did not start.
    ASSERT_EQ(answers.size(), 3u) << logins;
    // Each answer begins with psql's exit status, so "0:" would mean that the log-in succeeded.
    EXPECT_NE(answers[0].substr(0, 2), "0:") << "no password";
    EXPECT_NE(answers[1].substr(0, 2), "0:") << "a wrong password";
    EXPECT_EQ(answers[2], "0:1") << "the password";
}
