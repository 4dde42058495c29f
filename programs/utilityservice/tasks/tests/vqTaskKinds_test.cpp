/*
 * Runs the task kinds with real tools: a PostgreSQL backup that pg_restore reads back, commands
 * described by ini files, SQL scripts, and a scheduler started by the service's server. Where one
 * kind is under test, Info.Params is filled with JSON and GetCommand or Execute is called
 * directly; the backup and server tests go through TTasksModule and read the result from
 * exec_info. The fixture starts the core first, because descriptions and scripts are read from
 * beneath Program() and backups land beneath Work().
 */
#include "programs/utilityservice/tasks/vqTaskKinds.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include "platform/rtl/rtlStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class TaskKindsTest : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        TCoreFixture::SetUp();
        Start({{"adminpassword", "x"}});
    }
    void TearDown() override {
        // The scheduler must go before the base fixture takes down the core that it works on.
        Tasks.reset();
        TCoreFixture::TearDown();
    }
    void WriteFile(const fs::path& File, const std::string& Text) {
        // An ofstream does not create folders, and its failure to open would pass silently here.
        fs::create_directories(File.parent_path());
        std::ofstream(File) << Text;
    }
    template <typename T> std::string ErrorOf(T& Task) {
        TProcessCommand command;
        try {
            Task.GetCommand(command);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<none>";
    }
    // Folds an exception into the returned text behind "raised: ", so a failure cannot be mistaken
    // for script output. Success is cleared first, so a true left by an earlier call does not
    // count for this one.
    std::string RunScript(const std::string& Params, bool& Success) {
        TScriptTask task;
        task.Info.Params = Params;
        std::string output;
        Success = false;
        try {
            task.Execute(output, Success);
        } catch (const std::exception& e) {
            return std::string("raised: ") + e.what();
        }
        return output;
    }

    std::unique_ptr<TTasksModule> Tasks;
};

TEST_F(TaskKindsTest, ABackupOfACapitalisedDatabaseIsReadByPgRestore) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    int status = 0;
    kvtest::RunTool({"psql", db.ConnInfo(), "-c", "create table kept_rows (a int); insert into kept_rows values (1)"},
                    status);
    ASSERT_EQ(status, 0);
    const std::string resource = rtl::UpperCase(db.Name().substr(0, 1)) + db.Name().substr(1);
    // Without a first letter that has a capital form, both names would be equal and the test would
    // prove nothing.
    ASSERT_NE(resource, db.Name());

    TTasksModule::TOptions options;
    // The fixed clock makes the file name predictable: 14:07 on 5 March 2025 becomes
    // 2025-03-05-14-07. With the timer off, the run starts from the explicit Checkup below.
    options.Clock = [] { return rtl::EncodeDateTime(2025, 3, 5, 14, 7, 0, 0); };
    options.StartTimer = false;
    Tasks = std::make_unique<TTasksModule>(options);
    TTaskInfo info;
    info.Name = "nightly";
    info.Kind = "PGBackup";
    info.Params = R"({"host":")" + db.Host() + R"(","port":")" + std::to_string(db.Port()) + R"(","userName":")" +
                  db.User() + R"(","password":"never-shown","resource":")" + resource + R"("})";
    Tasks->SaveTask(info);
    Tasks->LoadData();
    // RunTask asks for the run by name, Checkup starts it on a worker, and WaitWorkers waits up to
    // a minute for it to end.
    ASSERT_TRUE(Tasks->RunTask("nightly"));
    Tasks->Checkup();
    ASSERT_TRUE(Tasks->WaitWorkers(60000));

    // The file name keeps the capital, although the database itself is reached by its lower-case
    // name.
    const std::string name = resource + "2025-03-05-14-07.Backup";
    EXPECT_EQ(Query("select status || ',' || filename from exec_info"), "1," + name)
        << Query("select outputs from exec_info");
    const fs::path file = Work() / "files" / name;
    ASSERT_TRUE(fs::exists(file));
    // Listing reads the archive's table of contents, so it proves the file is a readable archive
    // without needing a database to restore into.
    const std::string listing = kvtest::RunTool({"pg_restore", "--list", file.string()}, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("kept_rows"), std::string::npos) << listing;
}

TEST_F(TaskKindsTest, TheBackupCommandKeepsThePasswordOffItsArguments) {
    TPGBackupTask task;
    task.Info.Params = R"({"host":"db.local","port":"","userName":"u","password":"pw-secret","resource":"SalesDB"})";
    TProcessCommand command;
    task.GetCommand(command);
    // Arguments can be seen in the process list, so the password travels in the environment
    // variable that libpq reads.
    EXPECT_EQ(command.Env, std::vector<std::string>{"PGPASSWORD=pw-secret"});
    // Stops the test here if the count differs, as the indexes 5, 6 and 14 below depend on it.
    ASSERT_EQ(command.Params.size(), 16u);
    EXPECT_EQ(command.Params[5], "--port");
    EXPECT_EQ(command.Params[6], "") << "an empty port stays an empty argument";
    EXPECT_EQ(command.Params.back(), "--dbname=salesdb");
    // GetCommand itself fills Info.FileName, so it has a value only after the call above.
    EXPECT_EQ(command.Params[14], (Work() / "files").string() + "/" + task.Info.FileName);
    EXPECT_TRUE(task.Info.FileName.starts_with("SalesDB"));
    for (const std::string& argument : command.Params)
        EXPECT_EQ(argument.find("pw-secret"), std::string::npos);

    // "[1]" is valid JSON but not an object. The last three would reach the tool as a path, a
    // libpq connection string and an option instead of a plain name.
    const std::pair<const char*, const char*> refused[] = {
        {"", "Invalid Params"},
        {"[1]", "Invalid Params"},
        {R"({"host":"h"})", "Invalid Params"},
        {R"({"resource":"../etc/x"})", "Invalid database name"},
        {R"({"resource":"host=evil dbname=x"})", "Invalid database name"},
        {R"({"resource":"-Fp"})", "Invalid database name"},
    };
    for (const auto& [params, message] : refused) {
        task.Info.Params = params;
        EXPECT_EQ(ErrorOf(task), message) << params;
    }
}

TEST_F(TaskKindsTest, UniversalTasksRunTheirDescription) {
    // A question mark splits a value into separate arguments: "--source?/in" becomes "--source"
    // and "/in". A value with three parts, as in c, and an empty one, as in d, add nothing to the
    // output expected below.
    WriteFile(Program() / "commands" / "sync.ini", "[Settings]\nCommandPath=echo\n[params]\n"
                                                   "a=--source?/in\nb=--quiet\nc=x?y?z\nd=\ne=--target?/out\n");
    WriteFile(Program() / "commands" / "bare.ini", "[Settings]\nWorkingDir=/tmp\n");
    // This file really exists one folder above commands, so "../secret" is refused for its form
    // and not because nothing is there.
    WriteFile(Program() / "secret.ini", "[Settings]\nCommandPath=echo\n");
    TUniversalTask task;
    task.Info.Params = R"({"command":"sync"})";
    std::string output;
    bool success = false;
    task.Execute(output, success);
    EXPECT_TRUE(success);
    EXPECT_EQ(output, "--source /in --quiet --target /out\n");

    const std::pair<const char*, const char*> refused[] = {
        {"", "Invalid Params"},
        {R"({"command":""})", "Invalid Params"},
        {R"({"command":"nope"})", "missingSettingFile"},
        {R"({"command":"../secret"})", "missingSettingFile"},
        {R"({"command":"bare"})", "missingCommandPath"},
    };
    for (const auto& [params, message] : refused) {
        task.Info.Params = params;
        EXPECT_EQ(ErrorOf(task), message) << params;
    }
    // A refused command is a failed run with its message.
    task.Info.Params = R"({"command":"bare"})";
    // Unlike GetCommand, Execute lets no exception out here. The flag is still true from the echo
    // run, so the check below shows that a failure overwrites it.
    task.Execute(output, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(output, "missingCommandPath");
}

TEST_F(TaskKindsTest, ScriptTasksGiveColumnLines) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    WriteFile(Program() / "scripts" / "report.SQL", "select 1 as a, 'x' as b union all select 2, 'y' order by 1");
    WriteFile(Program() / "scripts" / "quiet.SQL", "create table made_here (a int)");
    const std::string base = R"({"host":")" + db.Host() + R"(","port":")" + std::to_string(db.Port()) +
                             R"(","userName":")" + db.User() + R"(","resource":")" + db.Name() + R"(","script":")";
    bool success = false;
    // Two rows of two columns give four lines, each "column: value" ended by CR LF, with nothing
    // between the rows.
    EXPECT_EQ(RunScript(base + R"(report"})", success), "a: 1\r\nb: x\r\na: 2\r\nb: y\r\n");
    EXPECT_TRUE(success);
    // A statement without a result set gives empty output and still succeeds; the psql count below
    // confirms that it ran.
    EXPECT_EQ(RunScript(base + R"(quiet"})", success), "");
    EXPECT_TRUE(success);
    int status = 0;
    EXPECT_EQ(kvtest::RunTool({"psql", db.ConnInfo(), "-tAc", "select count(*) from made_here"}, status), "0\n");
    EXPECT_EQ(RunScript(base + R"(missing"})", success), "raised: Missing Script File");
    // The path leads back to the existing report script, so it is the form of the name that is
    // refused.
    EXPECT_EQ(RunScript(base + R"(../scripts/report"})", success), "raised: Missing Script File");
    EXPECT_EQ(RunScript("", success), "raised: Invalid Params");
    EXPECT_FALSE(success);
}

TEST(TaskKindNames, DatabaseNames) {
    // Dots and hyphens pass inside a name but not as its first character. The last good name holds
    // bytes outside ASCII.
    for (const char* good : {"sales", "Sales_2025", "firm-1", "a.b", "\xd9\x85\xd8\xa8"})
        EXPECT_TRUE(vqTaskKinds::IsDatabaseName(good)) << good;
    for (const char* bad : {"", "-x", ".x", "a/b", "a b", "a=b", "a;b", "a\\b"})
        EXPECT_FALSE(vqTaskKinds::IsDatabaseName(bad)) << bad;
}

} // namespace

#include "programs/utilityservice/vqUtilsService.h"

namespace {

TEST_F(TaskKindsTest, TheServiceRunsTheSchedulerWithItsServer) {
    // Starts the core again with port 0, so that the system picks a free port.
    Start({{"adminpassword", "x"}, {"port", "0"}});
    WriteFile(Program() / "commands" / "hello.ini", "[Settings]\nCommandPath=echo\n[params]\na=hello\n");
    Execute("insert into tasks (id, name, kind, params, schedules) values ('t1', 'greet', 'Universal', "
            "'{\"command\":\"hello\"}', '[]')");
    auto server = rtl::New<TutilsServer>();
    server->SetBind("127.0.0.1");
    server->Start(true);
    TTasksModule* scheduler = TTasksModule::Instance();
    ASSERT_NE(scheduler, nullptr);
    // The first tick is waited out before the run is requested, so the second one shows that the
    // scheduler has handled the request. Waiting for the workers any earlier could return before
    // the run had started.
    ASSERT_TRUE(scheduler->WaitTicks(1, 10000));
    ASSERT_TRUE(scheduler->RunTask("greet"));
    ASSERT_TRUE(scheduler->WaitTicks(2, 10000));
    ASSERT_TRUE(scheduler->WaitWorkers(10000));
    EXPECT_EQ(Query("select status || ',' || manually || ',' || outputs from exec_info"), "1,1,hello");
    server->Stop();
    server.reset();
    // The scheduler lives with the server: it is reachable after Start and gone once the server is
    // stopped and released.
    EXPECT_EQ(TTasksModule::Instance(), nullptr);
}

} // namespace
