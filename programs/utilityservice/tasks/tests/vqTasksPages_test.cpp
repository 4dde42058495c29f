// The tasks pages and actions on the service's server on loopback, asked by
// curl: who may reach them, the names a task may run, saving tasks and
// schedules, and a run from the page in the execution log.

#include "programs/utilityservice/tasks/vqTasksPages.h"
#include "programs/utilityservice/vqUtilsService.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sends requests with curl to a server on a free loopback port, as the administrator, as the plain
// user bob, with an API key or with no credentials. What a request changed is then read by the
// sqlite3 tool straight from the store, so the checks do not depend on what the pages report.
class vqTasksPagesTest : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        vqtest::TCoreFixture::SetUp();
        fs::create_directories(Program() / "commands");
        fs::create_directories(Program() / "scripts");
        std::ofstream(Program() / "commands" / "echo.ini")
            << "[settings]\nCommandPath=/bin/echo\n[params]\np1=hello-from-task\n";
        // Lies in the commands folder but is no ini file, so it must not be offered as a command.
        std::ofstream(Program() / "commands" / "bad name.txt") << "";
        std::ofstream(Program() / "scripts" / "check.SQL") << "select 1";
        // Placed beside the commands folder, so that "../evil" points at a description that
        // exists.
        std::ofstream(Program() / "evil.ini") << "[settings]\nCommandPath=/bin/touch\n";
        TCore& core = Start({{"adminpassword", "pw"}, {"port", "0"}});
        ASSERT_TRUE(core.AddUser("bob", "bobpw"));
        Server = rtl::New<TutilsServer>();
        Server->SetBind("127.0.0.1");
        Server->Start(true);
        std::string id;
        // LoginUser takes the password as hashed by HashPasswordClient, not the plain text. Its
        // last argument receives the token that As() sends as a bearer.
        ASSERT_TRUE(core.LoginUser("admin", vqCore::HashPasswordClient("pw"), id, Admin));
        ASSERT_TRUE(core.LoginUser("bob", vqCore::HashPasswordClient("bobpw"), id, Bob));
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp has failed, and then the server may not have
        // been made yet.
        if (Server) Server->Stop();
        Server.reset();
        vqtest::TCoreFixture::TearDown();
    }
    // The configured port is 0, so the real one is known only once the server has started.
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + Path; }
    std::string Get(const std::string& Path, std::vector<std::string> Auth) {
        // The limit of 10 seconds keeps a request that is never answered from hanging the whole
        // test run.
        std::vector<std::string> args{"curl", "-s", "--max-time", "10"};
        args.insert(args.end(), Auth.begin(), Auth.end());
        args.push_back(URL(Path));
        return kvtest::RunTool(args);
    }
    std::string Post(const std::string& Path, const std::string& Json, std::vector<std::string> Auth) {
        std::vector<std::string> args{"curl", "-s", "--max-time", "10", "-H", "Content-Type: application/json"};
        args.insert(args.end(), Auth.begin(), Auth.end());
        // No method has to be named, because --data-binary already makes curl send a POST.
        args.insert(args.end(), {"--data-binary", Json, URL(Path)});
        return kvtest::RunTool(args);
    }
    std::vector<std::string> As(const std::string& Token) { return {"-H", "Authorization: Bearer " + Token}; }
    std::string SaveTask(const std::string& Json) { return Post("/tasks/task/save", Json, As(Admin)); }
    // A read of the store that waits while the service writes it.
    std::string Stored(const std::string& SQL) {
        std::string out = kvtest::RunTool({"sqlite3", "-cmd", ".timeout 10000", Store(), SQL});
        // The tool ends its output with a newline, which would break comparisons and the ids that
        // are pasted into later URLs and JSON.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    static bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

    std::unique_ptr<TutilsServer> Server;
    std::string Admin, Bob;
};

} // namespace

// The field may come as a JSON array, as a string holding such an array, or as a plain list. In "
// a ; b,,c;a " both separators split, blanks are trimmed, and the empty part and the second a are
// dropped, which leaves a, b, c in order of first appearance. An empty or absent field gives an
// empty list.
TEST(vqTasksPages, PostedScheduleIDs) {
    struct Case {
        const char* Json;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {R"({"s":["a"," b ","a",""]})", {"a", "b"}},
        {R"({"s":"[\"x\",\"y\"]"})", {"x", "y"}},
        {R"({"s":" a ; b,,c;a "})", {"a", "b", "c"}},
        {R"({"s":""})", {}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Json);
        const auto root = kvDON::JsonParseValueString(c.Json, {jsoSafe});
        EXPECT_EQ(vqTasksPages::PostedScheduleIDs(root->FindItem("s")), c.Expected);
    }
}

TEST_F(vqTasksPagesTest, OnlyNamesTheFoldersListAreOffered) {
    // Names are listed without their extension, and the comparison is exact, so an extra entry
    // fails the test.
    EXPECT_EQ(vqTasksPages::CommandNames(), std::vector<std::string>{"echo"});
    EXPECT_EQ(vqTasksPages::ScriptNames(), std::vector<std::string>{"check"});
    const std::string form = Get("/tasks/task/", As(Admin));
    EXPECT_TRUE(Has(form, "<option value=\"echo\">echo</option>")) << form;
    EXPECT_TRUE(Has(form, "<option value=\"check\">check</option>"));
    EXPECT_TRUE(Has(form, "id=\"task-kind\""));
    EXPECT_TRUE(Has(form, "data-bind-name=\"PGBackup,Script,Mail\""));
    EXPECT_FALSE(Has(form, "bad name"));
}

TEST_F(vqTasksPagesTest, OnlyAnAdministratorWhoSignedInReachesThePagesActionsAndFiles) {
    std::string key;
    // The key belongs to the administrator and has all four permissions set, so its refusals below
    // come from the way of signing in and not from a missing right.
    ASSERT_TRUE(Core().CreateAPIKey("admin", "", TKeyPermissions{true, true, true, true}, key));
    const std::vector<std::string> keyHeader{"-H", "X-API-Key: " + key};
    fs::create_directories(Core().FilesPath());
    std::ofstream(Core().FilesPath() + "firm2026-01-01-00-00.Backup") << "every firm's data";

    for (const std::string page : {"/tasks/tasks/", "/tasks/task/", "/tasks/schedules/", "/tasks/exec/"}) {
        SCOPED_TRACE(page);
        // This positive check comes first: it proves that the marker is on the page, without which
        // the three refusals below would pass on any text.
        EXPECT_TRUE(Has(Get(page, As(Admin)), "id=\"tasks-side\""));
        EXPECT_FALSE(Has(Get(page, As(Bob)), "id=\"tasks-side\"")) << "a plain user";
        EXPECT_FALSE(Has(Get(page, keyHeader), "id=\"tasks-side\"")) << "an API key";
        EXPECT_FALSE(Has(Get(page, {}), "id=\"tasks-side\""));
    }
    const std::string task = R"({"name":"t","kind":"Universal","params":{"command":"echo"}})";
    for (const auto& auth : {As(Bob), keyHeader, std::vector<std::string>{}}) {
        // The code is looked for in the body of the answer, in quotes, and not in the HTTP status
        // line.
        EXPECT_TRUE(Has(Post("/tasks/task/save", task, auth), "\"401\""));
        EXPECT_TRUE(Has(Post("/tasks/tasks/run", R"({"id":"x"})", auth), "\"401\""));
        EXPECT_TRUE(Has(Post("/tasks/schedule/save", R"({"name":"s"})", auth), "\"401\""));
        EXPECT_FALSE(Has(Get("/tasks/files/firm2026-01-01-00-00.Backup", auth), "every firm's data"));
    }
    // An error answer alone would not show that nothing was written, so the tables are counted
    // too.
    EXPECT_EQ(Stored("select count(*) from tasks"), "0");
    EXPECT_EQ(Stored("select count(*) from schedules"), "0");
    EXPECT_EQ(Get("/tasks/files/firm2026-01-01-00-00.Backup", As(Admin)), "every firm's data");
    // The headers go to standard output and the body to /dev/null, so the text holds nothing but
    // headers.
    const std::string head = Get("/tasks/files/firm2026-01-01-00-00.Backup",
                                 {"-D", "-", "-o", "/dev/null", "-H", "Authorization: Bearer " + Admin});
    EXPECT_TRUE(Has(head, "X-Content-Type-Options: nosniff")) << head;
    // The slashes are encoded because curl would otherwise resolve "../" itself before sending.
    // "SQLite" opens the header of a database file, so finding it would mean that the store had
    // been served.
    EXPECT_FALSE(Has(Get("/tasks/files/..%2Fdata%2Futils.sqlite", As(Admin)), "SQLite"));

    // The cookie of a page of another site changes nothing.
    const std::string evil =
        Post("/tasks/task/save", task, {"-H", "Cookie: session=" + Admin, "-H", "Origin: http://evil.example"});
    // The session in the cookie is a valid one of the administrator, so the answer is 403 and not
    // 401: what is refused is the foreign origin.
    EXPECT_TRUE(Has(evil, "\"403\"")) << evil;
    EXPECT_EQ(Stored("select count(*) from tasks"), "0");
}

TEST_F(vqTasksPagesTest, CommandsScriptsKindsAndDatabasesMustBeListed) {
    struct Case {
        std::string Json;
        std::string Error;
    };
    // Each case is posted by the administrator, so the refusal comes from the content alone. Both
    // "../evil" and "evil" fail, since a command must be one of the listed names, and an empty
    // name or kind counts as missing.
    const Case cases[] = {
        {R"({"name":"t","kind":"Universal","params":{"command":"../evil"}})", "unknown command"},
        {R"({"name":"t","kind":"Universal","params":{"command":"evil"}})", "unknown command"},
        {R"({"name":"t","kind":"Universal","params":{}})", "unknown command"},
        {R"({"name":"t","kind":"Script","params":{"script":"../../etc/passwd","resource":"firm"}})", "unknown script"},
        {R"({"name":"t","kind":"PGBackup","params":{"resource":"--file=/tmp/x"}})", "invalid database name"},
        {R"({"name":"t","kind":"Shell","params":{}})", "unknown kind"},
        {R"({"name":"","kind":"Universal"})", "Field is required: name"},
        {R"({"name":"t","kind":""})", "Field is required: kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Json);
        const std::string answer = SaveTask(c.Json);
        EXPECT_TRUE(Has(answer, "\"400\"")) << answer;
        EXPECT_TRUE(Has(answer, c.Error)) << answer;
    }
    EXPECT_TRUE(Has(Post("/tasks/task/save", "", As(Admin)), "No data"));
    EXPECT_EQ(Stored("select count(*) from tasks"), "0");
    // A valid task goes through the same path, which shows that the checks above do not simply
    // refuse everything.
    EXPECT_TRUE(Has(SaveTask(R"({"name":"s","kind":"Script","params":{"script":"check","resource":"firm_2026"}})"),
                    "\"success\""));
    EXPECT_EQ(Stored("select count(*) from tasks"), "1");
}

TEST_F(vqTasksPagesTest, SavingKeepsKnownSchedulesThePasswordAndTheDisabledFlag) {
    const std::string saved = Post(
        "/tasks/schedule/save",
        R"({"name":"weekly","frequency":"Weekly","every":"0","wdays":["2","4"],"day":"10:30","note":"n"})", As(Admin));
    ASSERT_TRUE(Has(saved, "\"success\"")) << saved;
    const std::string schedule = Stored("select id from schedules");
    // The posted "0" is stored as an interval of 1, and fields that were not posted are filled
    // with empty values, so params has the same shape whatever the form sent.
    EXPECT_EQ(Stored("select frequency, every, params from schedules"),
              "Weekly|1|{\"mdays\":[],\"wdays\":[\"2\",\"4\"],\"day\":\"10:30\",\"minute\":\"\",\"second\":\"\"}");
    const std::string page = Get("/tasks/schedule/?id=" + schedule, As(Admin));
    // The window covers 200 characters on either side of the id, as the attribute may stand before
    // or after it. If the id is missing, the start lies far past the end of the page and substr
    // throws, so the test cannot pass by accident.
    for (const char* day : {"wday-2", "wday-4"})
        EXPECT_TRUE(Has(page.substr(page.find(std::string("id=\"") + day + "\"") - 200, 400), "checked")) << day;
    EXPECT_FALSE(Has(page.substr(page.find("id=\"wday-3\"") - 200, 400), "checked"));
    // Cuts out the month panel alone, up to where the week panel begins, because the weekdays
    // ticked there would otherwise match.
    EXPECT_FALSE(Has(
        page.substr(page.find("id=\"month-panel\""), page.find("id=\"week-panel\"") - page.find("id=\"month-panel\"")),
        "checked"));
    EXPECT_TRUE(Has(page, "value=\"10:30\""));
    const std::string bad =
        Post("/tasks/schedule/save", R"({"name":"bad","frequency":"Daily","day":"25:00"})", As(Admin));
    EXPECT_TRUE(Has(bad, "Error saving schedule")) << bad;
    // The count is still 1, so the schedule with hour 25 left no row behind.
    EXPECT_EQ(Stored("select count(*) from schedules"), "1");

    ASSERT_TRUE(Has(SaveTask(R"({"name":"mail","kind":"Mail","schedules":")" + schedule +
                             R"(;nope","params":{"host":"mx","password":"s3cret","useSSL":"on"}})"),
                    "\"success\""));
    const std::string task = Stored("select id from tasks");
    // The posted list was the real id followed by "nope"; the unknown one is dropped without
    // failing the save, and one link row remains.
    EXPECT_EQ(Stored("select schedules, disabled from tasks"), "[\"" + schedule + "\"]|0");
    EXPECT_EQ(Stored("select count(*) from schedules_info where task = '" + task + "'"), "1");
    // Set directly in the store, because the save below does not send the flag. It must come out
    // as 1 and not fall back to the 0 of a new task.
    Stored("update tasks set disabled = 1");
    // An empty password means that the stored one is kept, whereas an empty schedule list really
    // clears the links.
    ASSERT_TRUE(Has(SaveTask(R"({"id":")" + task +
                             R"(","name":"mail 2","kind":"Mail","schedules":[],"params":{"host":"mx","password":""}})"),
                    "\"success\""));
    EXPECT_EQ(Stored("select name, schedules, disabled from tasks"), "mail 2|[]|1");
    {
        TTasksModule& scheduler = *TTasksModule::Instance();
        // The scheduler has threads of its own, so the lock is held while the task is looked up
        // and read through its pointer. The block releases it before the next request goes to the
        // server.
        const std::lock_guard lock(scheduler.Lock());
        ASSERT_NE(scheduler.FindTaskByID(task), nullptr);
        EXPECT_TRUE(Has(scheduler.FindTaskByID(task)->Info.Params, "\"password\":\"s3cret\"")) << "the stored one kept";
    }
    // The scheduler's copy in memory holds the clear password, while the row in the store does
    // not.
    EXPECT_FALSE(Has(Stored("select params from tasks"), "s3cret")) << "stored enciphered";
    const std::string form = Get("/tasks/task/?id=" + task, As(Admin));
    EXPECT_FALSE(Has(form, "s3cret")) << "a password is never shown";
    const std::string list = Get("/tasks/tasks/", As(Admin));
    // Takes the 600 characters after the row's id, so that cells of the page further up cannot
    // match.
    const std::string row = list.substr(list.find("data-task-id=\"" + task + "\""), 600);
    EXPECT_TRUE(Has(row, "</td><td></td><td>")) << "no schedule, no next run: " << row;
}

TEST_F(vqTasksPagesTest, ATaskRunFromThePageAppearsInTheLogWithItsOutput) {
    ASSERT_TRUE(Has(SaveTask(R"({"name":"echo it","kind":"Universal","params":{"command":"echo"}})"), "\"success\""));
    const std::string task = Stored("select id from tasks");
    EXPECT_TRUE(Has(Post("/tasks/tasks/run", R"({"id":"no-such-task"})", As(Admin)), "Task not Found!"));
    EXPECT_TRUE(Has(Post("/tasks/tasks/run", R"({"id":")" + task + "\"}", As(Admin)), "Will run soon"));
    std::string count;
    // The request returns before the run has happened, so the log is polled, with pauses of 100 ms
    // and up to 200 tries. The row is written when a run ends, so once it is there the output can
    // be read too.
    for (int i = 0; i < 200 && (count = Stored("select count(*) from exec_info")) != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(count, "1");
    const std::string log = Get("/tasks/exec/", As(Admin));
    EXPECT_TRUE(Has(log, "echo it"));
    EXPECT_TRUE(Has(log, "badge bg-success"));
    EXPECT_TRUE(Has(log, "data-kvw-refresh-interval=\"10\"")) << "the log reloads every 10 seconds";
    EXPECT_TRUE(Has(log, "data-kvw-refresh-url=\"/tasks/exec/list\""));
    // The address for reloading gives the table without a page around it, and it is closed to a
    // plain user just like the full page.
    const std::string reloaded = Get("/tasks/exec/list", As(Admin));
    EXPECT_TRUE(Has(reloaded, "id=\"exec-table\"")) << reloaded;
    EXPECT_FALSE(Has(reloaded, "<html")) << "the table alone";
    EXPECT_FALSE(Has(Get("/tasks/exec/list", As(Bob)), "echo it"));
    // An execution is addressed by its rowid in the log table.
    const std::string id = Stored("select rowid from exec_info");
    const std::string view = Get("/tasks/execution/?id=" + id, As(Admin));
    EXPECT_TRUE(Has(view, "hello-from-task")) << view;

    ASSERT_TRUE(Has(Post("/tasks/tasks/delete", R"({"id":")" + task + "\"}", As(Admin)), "\"success\""));
    EXPECT_EQ(Stored("select count(*) from tasks"), "0");
    // The deleted task is gone from the running scheduler as well as from the store, so its old id
    // is answered like an unknown one.
    EXPECT_TRUE(Has(Post("/tasks/tasks/run", R"({"id":")" + task + "\"}", As(Admin)), "Task not Found!"));
    EXPECT_TRUE(Has(Post("/tasks/tasks/delete", R"({})", As(Admin)), "ID not exists"));
}
