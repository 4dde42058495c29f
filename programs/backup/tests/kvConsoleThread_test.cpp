/*
 * Runs TkvConsoleThread on small shell scripts and checks the lines it reports, its exit status
 * and when the attached job's steps are called. RunJob builds a thread, starts it, drains the
 * main-thread queue until OnTerminate fires, and returns the lines with the final status.
 * TRecordingJob counts Prepare, which comes before the program, and Execute, which follows a run
 * that succeeded or whose errors are ignored. In a normal run the log begins with the command line
 * and closes with the execute time, so the program's own output lies between them.
 */
#include "programs/backup/kvConsoleThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

struct TLine {
    std::string Text;
    TkvLogKind Kind;
};

// The thread takes ownership of the job, so the counts are static and can still be read when the
// job is gone. They carry over from test to test, which is why a test zeroes them before it reads
// them. They are plain integers, to be read after RunJob has joined the thread.
class TRecordingJob : public TExecuteObject {
public:
    explicit TRecordingJob(bool raiseInPrepare = false) : FRaise(raiseInPrepare) {}
    void Prepare(TkvConsoleThread* thread) override {
        ++Prepared;
        if (FRaise) throw Exception("Can't restore, database is exists firm");
        thread->Log("Creating new Database firm", lgStatus);
    }
    void Execute(TkvConsoleThread*) override { ++Executed; }
    inline static int Prepared = 0;
    inline static int Executed = 0;

private:
    bool FRaise;
};

struct TRun {
    std::vector<TLine> Lines;
    int Status = 0;

    std::vector<std::string> Texts(TkvLogKind kind) const {
        std::vector<std::string> texts;
        for (const TLine& line : Lines)
            if (line.Kind == kind) texts.push_back(line.Text);
        return texts;
    }
};

// Runs a job to its end on a thread of its own, draining the main-thread queue.
TRun RunJob(const std::vector<std::string>& args, std::unique_ptr<TExecuteObject> job = {},
            const std::string& password = {}, bool ignoreError = false,
            const std::function<void(TkvConsoleThread&, const TLine&)>& onLine = {}) {
    TRun run;
    // The line callback needs the thread, which does not exist yet while the callback is being
    // built. The pointer is filled in before Start, so no line can meet it null.
    TkvConsoleThread* self = nullptr;
    auto thread = std::make_unique<TkvConsoleThread>(
        args.front(), "/nonexistent", std::vector<std::string>(args.begin() + 1, args.end()),
        [&](const std::string& text, TkvLogKind kind) {
            run.Lines.push_back({text, kind});
            if (onLine) onLine(*self, run.Lines.back());
        });
    self = thread.get();
    thread->SetExecuteObject(std::move(job));
    thread->SetPassword(password);
    thread->SetMessage("Backuping: firm");
    thread->SetIgnoreError(ignoreError);
    bool ended = false;
    thread->OnTerminate = [&](TThread*) { ended = true; };
    thread->Start();
    // Waiting has to drain the queue, because the lines and the end of the thread arrive through
    // it; WaitFor alone would deliver nothing.
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return ended; }, 20000));
    thread->WaitFor();
    run.Status = thread->Status();
    return run;
}

} // namespace

TEST(kvConsoleThread, SplitsLinesAtCRAndEndsWithTheExecuteTime) {
    TRecordingJob::Prepared = TRecordingJob::Executed = 0;
    // A lone CR ends a line, CR LF counts as one break and gives no blank line, and "four" is
    // reported although no line end follows it. Text from standard error is logged like the rest.
    const TRun run = RunJob({"/bin/sh", "-c", "echo err >&2; printf 'pg_dump: one\\rtwo\\r\\nthree\\nfour'"},
                            std::make_unique<TRecordingJob>());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(TRecordingJob::Prepared, 1);
    EXPECT_EQ(TRecordingJob::Executed, 1);
    const std::vector<std::string> status = run.Texts(lgStatus);
    // The line logged by Prepare comes ahead of the thread's own message.
    EXPECT_EQ(status, (std::vector<std::string>{"Creating new Database firm", "Backuping: firm"}));
    const std::vector<std::string> lines = run.Texts(lgLog);
    // Seven lines: the command line, five lines of output and the execute time.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("/bin/sh -c ", 0), 0u) << lines[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              (std::vector<std::string>{"err", "pg_dump: one", "two", "three", "four"}));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(Execute Time: "[ \d]{2}:[ \d]{2}:[ \d]{4}" with Status: 0)")))
        << lines.back();
}

TEST(kvConsoleThread, PasswordGoesThroughAPrivatePassFileNeverArgvOrInput) {
    const TRun run = RunJob({"/bin/sh", "-c",
                             "stat -c %a \"$PGPASSFILE\"; cat \"$PGPASSFILE\"; read x; echo \"[$x]\"; echo \"$PGPASSFILE\""},
                            {}, "se:cr\\et o'brien");
    ASSERT_EQ(run.Status, 0);
    const std::vector<std::string> lines = run.Texts(lgLog);
    ASSERT_EQ(lines.size(), 6u);
    // libpq ignores a password file that group or others can access, so the mode has to be 600.
    EXPECT_EQ(lines[1], "600");
    // Four wildcards match any host, port, database and user. In this format a colon and a
    // backslash inside the password each take a backslash: "se:cr\et" is written "se\:cr\\et".
    EXPECT_EQ(lines[2], "*:*:*:*:se\\:cr\\\\et o'brien");
    EXPECT_EQ(lines[3], "[]") << "standard input is closed";
    EXPECT_FALSE(std::filesystem::exists(lines[4])) << "the file goes with the run";
    EXPECT_EQ(lines[0].find("brien"), std::string::npos) << "the command line holds no password";
}

TEST(kvConsoleThread, FailuresBeforeOrInsteadOfTheProgramAreNeverDone) {
    TRecordingJob::Prepared = TRecordingJob::Executed = 0;
    const TRun raised = RunJob({"/bin/sh", "-c", "echo never"}, std::make_unique<TRecordingJob>(true));
    EXPECT_EQ(raised.Status, TkvConsoleThread::StatusFailed);
    EXPECT_EQ(raised.Texts(lgMessage), std::vector<std::string>{"Can't restore, database is exists firm"});
    // Whole lines are compared, since a logged command line would itself contain the word.
    for (const std::string& line : raised.Texts(lgLog))
        EXPECT_NE(line, "never");
    EXPECT_EQ(TRecordingJob::Executed, 0);

    const TRun missing = RunJob({"/nonexistent/pg_dump", "-v"}, std::make_unique<TRecordingJob>());
    EXPECT_EQ(missing.Status, TkvConsoleThread::StatusFailed);
    ASSERT_EQ(missing.Texts(lgMessage).size(), 1u);
    EXPECT_NE(missing.Texts(lgMessage)[0].find("/nonexistent/pg_dump"), std::string::npos);
    EXPECT_EQ(TRecordingJob::Executed, 0);
    // The closing line is written even when no program could be started, and shows StatusFailed as
    // -1.
    EXPECT_NE(missing.Texts(lgLog).back().find("with Status: -1"), std::string::npos);
}

TEST(kvConsoleThread, ANonZeroStatusSkipsTheCompletionUnlessErrorsAreIgnored) {
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        TRecordingJob::Prepared = TRecordingJob::Executed = 0;
        const TRun run = RunJob({"/bin/sh", "-c", "exit 3"}, std::make_unique<TRecordingJob>(), {}, ignore);
        // Ignoring errors lets Execute run but does not hide the status: it stays 3 in both
        // rounds.
        EXPECT_EQ(run.Status, 3);
        EXPECT_EQ(TRecordingJob::Executed, ignore ? 1 : 0);
    }
}

TEST(kvConsoleThread, KillStopsTheProgramWithStatusOneAndChildStartsInTheProgramFolder) {
    const TRun run = RunJob({"/bin/sh", "-c", "pwd; sleep 30"}, {}, {}, false,
                            [](TkvConsoleThread& thread, const TLine& line) {
                                // Picks out the line printed by pwd: it starts with a slash and
                                // has no space, whereas the command line starts with a slash too
                                // but contains spaces. Killing at that point proves that the
                                // program was already running.
                                if (line.Kind == lgLog && line.Text.front() == '/' && line.Text.find(' ') == std::string::npos)
                                    thread.Kill();
                            });
    EXPECT_EQ(run.Status, TkvConsoleThread::StatusKilled);
    const std::vector<std::string> lines = run.Texts(lgLog);
    ASSERT_GE(lines.size(), 2u);
    // Both paths are made canonical, as pwd may print a folder through a symbolic link or without
    // one.
    EXPECT_EQ(std::filesystem::canonical(lines[1]), std::filesystem::canonical(TkvConsoleThread::ProgramFolder()));
}
