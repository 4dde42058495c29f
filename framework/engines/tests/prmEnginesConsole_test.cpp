#include "framework/engines/prmEngines.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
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
    std::vector<std::string>& FCalls;
};

// Runs a console thread to its end and answers what reached its handler.
std::vector<TLogEntry> RunToEnd(TkvConsoleThread& Thread) {
    std::vector<TLogEntry> entries;
    Thread.SetOnLog([&entries](const std::string& S, TkvLogKind Kind) { entries.push_back({S, Kind}); });
    Thread.Start();
    while (!Thread.Finished()) (void)rtl::ProcessPending(20);
    (void)Thread.WaitFor();
    while (rtl::ProcessPending(0)) {
    }
    return entries;
}

// The program's output: the lgLog entries between the command line and the last line.
std::string Output(const std::vector<TLogEntry>& Entries) {
    std::string text;
    for (size_t i = 2; i + 1 < Entries.size(); ++i)
        if (Entries[i].Kind == lgLog) text += Entries[i].Text;
    return text;
}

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
        std::vector<std::string> calls;
        TkvConsoleThread thread("/bin/sh", "", "-c \"echo failing; exit 3\"", nullptr);
        thread.Message = "Step";
        thread.IgnoreError = c.IgnoreError;
        thread.SetExecuteObject(std::make_unique<TRecordingStep>(calls));
        const std::vector<TLogEntry> entries = RunToEnd(thread);
        EXPECT_EQ(thread.Status, 3);
        EXPECT_EQ(entries.back().Text, "Step return: 3");
        EXPECT_EQ(calls, c.Calls);
    }
}

class prmEnginesPGConsole : public ::testing::Test {
protected:
    void TearDown() override { TkvPGConsole::SetPGBin(""); }
    kvtest::TempDir Dir;
    kvtest::ScopedEnvironment Data{"XDG_DATA_HOME", Dir.File("data")};
};

TEST_F(prmEnginesPGConsole, PGBinIsASettingWithTheInstallationDefault) {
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
    std::filesystem::create_directories(Dir.File("bin"));
    {
        std::ofstream script(Dir.File("bin/initdb"));
        script << "#!/bin/sh\n"
                  "while [ $# -gt 0 ]; do [ \"$1\" = --pwfile ] && f=\"$2\"; shift; done\n"
                  "echo \"file=$f\"\n"
                  "echo \"mode=$(stat -c %a \"$f\") password=$(cat \"$f\")\"\n";
    }
    std::filesystem::permissions(Dir.File("bin/initdb"), std::filesystem::perms::owner_all);
    TkvPGConsole::SetPGBin(Dir.File("bin"));
    prmwebtest::TScopedLog log;
    TkvPGConsole console;
    console.SetPassword("pg-Pass 1");
    EXPECT_TRUE(console.CheckDB());
    const std::vector<std::string> lines = log->Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Init database folder");
    EXPECT_TRUE(lines[1].starts_with(Dir.File("bin/initdb") + " -D " + TkvPGConsole::PGData() + " -U postgres --pwfile "))
        << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" --encoding=UTF8 ")) << lines[1];
    EXPECT_EQ(lines.back(), "Init database folder return: 0");
    EXPECT_TRUE(log->Holds("mode=600 password=pg-Pass 1"));
    std::string file;
    for (const std::string& line : lines)
        if (line.starts_with("file=")) file = line.substr(5, line.find('\n') - 5);
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
    // Once the folder exists nothing more runs.
    EXPECT_TRUE(console.CheckDB());
    EXPECT_EQ(log->Lines().size(), lines.size());
}

// A real initdb of Debian's PostgreSQL 15, run as the test cluster's user:
// this user, or "nobody" when the tests run as root (initdb refuses root).
TEST_F(prmEnginesPGConsole, ARealInitdbMakesTheCluster) {
    const std::string bin = "/usr/lib/postgresql/15/bin";
    if (::access((bin + "/initdb").c_str(), X_OK) != 0) GTEST_SKIP() << "PostgreSQL 15 is not installed";
    std::filesystem::create_directories(Dir.File("tmp"));
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(Dir.Path().c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::setenv("TMPDIR", Dir.File("tmp").c_str(), 1);
        TkvPGConsole::SetPGBin(bin);
        auto sink = std::make_shared<prmwebtest::TLogLines>();
        prmClasses::Log()->SetLogger(sink);
        TkvPGConsole console;
        console.SetPassword("initdb-secret");
        const bool made = console.CheckDB();
        std::ofstream result(Dir.File("result.txt"));
        result << (made ? "true" : "false") << "\n";
        for (const std::string& line : sink->Lines()) result << line << (line.ends_with('\n') ? "" : "\n");
        result.close();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string result = FileText(Dir.File("result.txt"));
    EXPECT_TRUE(result.starts_with("true\nInit database folder\n" + bin + "/initdb -D ")) << result;
    EXPECT_TRUE(result.ends_with("Init database folder return: 0\n")) << result;
    EXPECT_EQ(result.find("initdb-secret"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(TkvPGConsole::PGData() + "/PG_VERSION"));
    EXPECT_TRUE(std::filesystem::is_empty(Dir.File("tmp"))); // the password file is gone
}
