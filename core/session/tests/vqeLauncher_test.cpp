// The application files in a firm database of the test PostgreSQL, the
// launcher that brings a workstation's folder up to date from them and starts
// the (stub) client, and the launcher copies of the users.
#include "core/session/vqeLauncher.h"
#include "core/session/vqeSessions.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsClients.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpClassesJson.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqetest::Exec;
using vqetest::Scalar;

// Reads the bytes unchanged. A file that cannot be opened gives "", the same as an empty file, so
// callers check for existence where the difference matters.
std::string ReadFile(const fs::path& vFile) {
    std::ifstream in(vFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first and replaces the old content. The stream is a temporary that
// closes at the end of its statement, so the bytes can be read as soon as this returns.
void WriteFile(const fs::path& vFile, const std::string& vBytes) {
    fs::create_directories(vFile.parent_path());
    std::ofstream(vFile, std::ios::binary) << vBytes;
}

// The mask keeps the permission and set-id bits and drops the file type, so a private folder
// compares equal to 0700. A path that cannot be read gives 0, which fails such a comparison.
mode_t ModeOf(const fs::path& vPath) {
    struct stat facts {};
    return ::stat(vPath.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

// Sets an environment variable for the scope of the object.
class TEnvironment {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the environment changes.
    TEnvironment(const char* vName, const std::string& vValue) : FName(vName) {
        if (const char* old = std::getenv(vName)) FOld = old;
        ::setenv(vName, vValue.c_str(), 1);
    }
    // A variable that was unset before is removed again, which is not the same as leaving it set
    // to an empty string.
    ~TEnvironment() {
        if (FOld)
            ::setenv(FName.c_str(), FOld->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }

private:
    std::string FName;
    // Empty when the variable did not exist; an existing but empty variable is held as "".
    std::optional<std::string> FOld;
};

// The log lines written since vFrom.
std::vector<std::string> LogSince(size_t vFrom) {
    // The start is clamped to the present length: with vFrom 12 and 10 pending lines the range is
    // empty instead of starting past the end.
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(vFrom, lines.size())), lines.end()};
}

// Matches any part of a line, so the expected text need not include what the logger puts around
// it.
bool HasLine(const std::vector<std::string>& vLines, const std::string& vText) {
    for (const std::string& line : vLines)
        if (line.find(vText) != std::string::npos) return true;
    return false;
}

// Backslashes count as separators, and empty and "." parts drop out: "./plugins//x/" with "a.bin"
// gives "plugins/x/a.bin". Absolute paths, drive letters, "..", control characters and a separator
// inside the name are refused.
TEST(vqeLauncher, ARowsFolderAndNameAreWrittenOnlyInsideTheApplicationFolder) {
    struct TCase {
        const char* Path;
        const char* Name;
        // An empty string means that the row is refused.
        const char* Expected;
    } cases[] = {
        {"", "mainstage", "mainstage"},
        {"plugins", "libvqAccounts.so", "plugins/libvqAccounts.so"},
        {"resource\\reports", "ميزانية.rep", "resource/reports/ميزانية.rep"},
        {"./plugins//x/", "a.bin", "plugins/x/a.bin"},
        {"../x", "mainstage", ""},
        {"plugins/../../x", "a", ""},
        {"/etc", "passwd", ""},
        {"\\etc", "passwd", ""},
        {"C:\\Windows", "x.dll", ""},
        {"plugins", "..", ""},
        {"plugins", "a/b", ""},
        {"plugins", "a\\b", ""},
        {"plugins", "", ""},
        {"plug\nins", "a", ""},
        {"plugins", "a\x01", ""},
    };
    for (const TCase& c : cases) {
        // Names the failing pair, since all the cases share one expectation line.
        SCOPED_TRACE(std::string(c.Path) + " | " + c.Name);
        EXPECT_EQ(vqeLauncher::SafeRelativeFile(c.Path, c.Name), c.Expected);
    }
}

// A firm database with its administrator logged in, a program folder of
// files beside the stub client, and the test's own data and run-time folders.
class TvqeLauncherTest : public ::testing::Test {
protected:
    // Prepares the database first, then the folders and variables the launcher depends on. The
    // variables have to be in place before a test creates a launcher, and the stub needs
    // KV_STUB_OUT or it exits with code 2 and writes nothing.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        Session = rtl::New<TvqeSession>();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // The launcher copies built by this session are later expected to carry this same password
        // in their records.
        params->AddValue("DBPassword", TValue::From(std::string(DBPassword)));
        ASSERT_TRUE(Session->Connect(params));
        Data.emplace("XDG_DATA_HOME", (Home.Path() / "data").string());
        Runtime.emplace("XDG_RUNTIME_DIR", (Home.Path() / "run").string());
        fs::create_directories(Home.Path() / "run");
        // The mode of a newly created folder depends on the umask, while a run-time folder has to
        // belong to its owner alone, so the mode is set outright.
        fs::permissions(Home.Path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        StubOut.emplace("KV_STUB_OUT", (Home.Path() / "stub.out").string());
        MakeProgramFolder();
    }
    void TearDown() override {
        // This also runs after a skipped or failed SetUp, when there may be no session or no open
        // connection yet.
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }

    // Lays out six files that belong in the table: three at the top, two under plugins and one
    // under resource. The rest must be passed over. The counts and sizes in the tests depend on
    // this layout.
    void MakeProgramFolder() {
        const fs::path program = Program();
        fs::create_directories(program);
        fs::copy_file(KV_LAUNCHER_STUB, program / "mainstage");
        // 3 << 20 is 3145728 bytes, the size expected in the table.
        std::string big(3 << 20, '\0');
        // Fills the file with varying bytes, so lost or misplaced parts show up in a comparison.
        // Position 0 gives 0, and position 1 gives 2654435761 >> 13 = 324027, whose low byte is
        // 187.
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 2654435761u) >> 13);
        WriteFile(program / "libcorebook.so", big);
        WriteFile(program / "empty.txt", "");
        WriteFile(program / "plugins" / "libvqAccounts.so", "accounts plug-in");
        // The size counts UTF-8 bytes, not letters: fourteen Arabic letters of two bytes and one
        // space make 29.
        WriteFile(program / "plugins" / "reports" / "تقرير.rep", "تقرير الميزانية");
        // The length is given because the text contains zero bytes: two leading bytes and four
        // pairs make 10. The literal is split after \xfe because the following "c" would otherwise
        // be read as another hex digit of the escape.
        WriteFile(program / "resource" / "core.psq", std::string("\xff\xfe"
                                                                 "c\0o\0r\0e\0",
                                                                 10));
        // Neither other folders nor links are application files.
        WriteFile(program / "logs" / "old.log", "not shipped");
        // The target is a regular file, so a loader that followed links would add a seventh row.
        fs::create_symlink(program / "libcorebook.so", program / "link.so");
    }
    fs::path Program() const { return Home.Path() / "program"; }
    // The folder the launcher is expected to derive from XDG_DATA_HOME and the database name, so
    // each firm has its own.
    fs::path AppFolder() const { return Home.Path() / "data" / "Velqor" / "App" / Firm.Name; }

    // The record for a direct connection to PostgreSQL. Tests change single fields of it for
    // failing connections or for the data server.
    TprmConnectionInfo Record() const {
        TprmConnectionInfo info;
        info.DBName = Firm.Name;
        info.DBHost = Firm.Db.Host();
        info.DBPort = std::to_string(Firm.Db.Port());
        info.DBUserName = Firm.Db.User();
        info.DBPassword = DBPassword;
        info.UserName = vqetest::sAdminName;
        info.DBService = false;
        return info;
    }
    // Returns the number of files loaded. The tests read the rows through the separate Admin
    // connection, so the load has to be committed by the time this returns.
    Integer Load() {
        std::unique_ptr<TkvcSQLTransaction> transaction = Session->CreateTransaction();
        return Session->LoadAppFiles(*transaction, Program().string());
    }
    // What the stub client wrote once it ran; empty when it did not run within 20 s.
    std::map<std::string, std::vector<std::string>> StubReport() const {
        const fs::path out = Home.Path() / "stub.out";
        // The client runs on its own after Run returns, hence the polling: 400 waits of 50 ms. The
        // stub writes a ".part" file and renames it, so once the report exists it is complete.
        for (int i = 0; i < 400 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::map<std::string, std::vector<std::string>> report;
        std::istringstream lines(ReadFile(out));
        for (std::string line; std::getline(lines, line);)
            if (const size_t equal = line.find('='); equal != std::string::npos)
                report[line.substr(0, equal)].push_back(line.substr(equal + 1));
        // Removed so that the next call waits for a new run instead of reading this report again.
        fs::remove(out);
        return report;
    }
    // Asks through the administrator's own connection, so it sees what was committed and not the
    // session's pending work.
    std::string Sql(const std::string& vSQL) const { return Scalar(*Admin, vSQL); }

    // Non-ASCII letters and digits show whether the record keeps UTF-8 intact through encoding and
    // enciphering.
    static constexpr const char* DBPassword = "كلمة-سر-DB-٤٢";
    // Members are destroyed from the last to the first: the variables are restored before their
    // folder goes, and the session and the connection end before the firm's database does.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
    kvtest::TempDir Home;
    std::optional<TEnvironment> Data, Runtime, StubOut;
};

TEST_F(TvqeLauncherTest, LoadingWritesOneRowPerProgramPluginAndResourceFileAndReplacesTheRows) {
    ASSERT_EQ(Load(), 6);
    // Ordering by ApfID exposes the order of insertion: top-level files by name, then plugins,
    // then resource. coalesce turns a null path into "", so a top-level file starts with "|".
    EXPECT_EQ(Sql("select string_agg(coalesce(\"ApfPath\", '') || '|' || \"ApfName\" || '|' || \"ApfSize\", ',' order "
                  "by \"ApfID\") "
                  "from \"AppFiles\""),
              "|empty.txt|0,|libcorebook.so|3145728,|mainstage|" + std::to_string(fs::file_size(KV_LAUNCHER_STUB)) +
                  ",plugins|libvqAccounts.so|16,plugins/reports|تقرير.rep|29,resource|core.psq|10");
    // The hash is the lower-case MD5 of the bytes, the data their zlib form in Base64.
    EXPECT_EQ(Sql("select \"ApfHash\" from \"AppFiles\" where \"ApfName\" = 'libvqAccounts.so'"),
              rtl::LowerCase(prmmd5::MD5File((Program() / "plugins" / "libvqAccounts.so").string())));
    // Counts the hashes that are not 32 lower-case hex digits; none may be.
    EXPECT_EQ(Sql("select count(*) from \"AppFiles\" where \"ApfHash\" !~ '^[0-9a-f]{32}$'"), "0");
    // Decodes the stored text back into a file and compares it with the source, which proves the
    // whole round trip on the largest file.
    const std::string data = Sql("select \"ApfData\" from \"AppFiles\" where \"ApfName\" = 'libcorebook.so'");
    const std::string back = Home.File("back.so");
    prmUtils::prmBase64TextToFile(data, back);
    EXPECT_EQ(ReadFile(back), ReadFile(Program() / "libcorebook.so"));

    // A second load replaces the rows; a file gone from the folder goes from the table.
    fs::remove(Program() / "empty.txt");
    // The count returned and the rows in the table must agree: five, not the eleven that adding to
    // the old rows would give.
    ASSERT_EQ(Load(), 5);
    EXPECT_EQ(Sql("select count(*) from \"AppFiles\""), "5");
}

TEST_F(TvqeLauncherTest, OnlyAnAdministratorLoadsTheApplicationFiles) {
    // Rows are loaded first so that the refused attempt below has something it could damage.
    ASSERT_EQ(Load(), 6);
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
                 "('Clerk', 'clerk', false, '" +
                     vqeSessions::HashPassword("clerk-pass") + "')");
    auto clerk = rtl::New<TvqeSession>();
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    // The parameters start as the administrator's. The clerk's name and password have to take
    // their place, or the load below would be allowed.
    params->AddValue("UserName", TValue::From(std::string("clerk")));
    params->AddValue("Password", TValue::From(std::string("clerk-pass")));
    ASSERT_TRUE(clerk->Connect(params));
    std::unique_ptr<TkvcSQLTransaction> transaction = clerk->CreateTransaction();
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)clerk->LoadAppFiles(*transaction, Program().string()); }),
              "Cannot load the application files: only an administrator may");
    // The refusal must leave the earlier six rows in place.
    EXPECT_EQ(Sql("select count(*) from \"AppFiles\""), "6");
    (void)clerk->Disconnect();
}

TEST_F(TvqeLauncherTest, AnEmptyFolderIsBroughtUpToDateAndTheClientGetsTheRecordThroughAPrivateFile) {
    ASSERT_EQ(Load(), 6);
    TvqeLauncher launcher;
    launcher.ConnectionInfo = Record();
    // The launcher's own form of the path ends with a slash.
    EXPECT_EQ(launcher.AppFolder(), AppFolder().string() + "/");
    // Taken before the run, so that lines logged earlier cannot satisfy the check.
    const size_t logFrom = prmClasses::Log()->PendingLines().size();
    ASSERT_TRUE(launcher.Run());
    EXPECT_EQ(launcher.WrittenFiles(), 6);
    EXPECT_TRUE(HasLine(LogSince(logFrom), "start run ...."));
    for (const char* file : {"mainstage", "libcorebook.so", "empty.txt", "plugins/libvqAccounts.so",
                             "plugins/reports/تقرير.rep", "resource/core.psq"}) {
        SCOPED_TRACE(file);
        // Checked before the contents are compared: a missing file reads as "", which would pass
        // for empty.txt.
        ASSERT_TRUE(fs::is_regular_file(AppFolder() / file));
        EXPECT_EQ(ReadFile(AppFolder() / file), ReadFile(Program() / file));
    }
    EXPECT_FALSE(fs::exists(AppFolder() / "logs"));
    EXPECT_FALSE(fs::exists(AppFolder() / "link.so"));

    std::map<std::string, std::vector<std::string>> report = StubReport();
    ASSERT_EQ(report["arg"].size(), 2u);
    EXPECT_EQ(report["arg"][0], (AppFolder() / "mainstage").string());
    // rfind with position 0 tests for a prefix: the connection file must lie in the run-time
    // folder set up for the test.
    ASSERT_EQ(report["arg"][1].rfind("ConnectionFile=" + Home.File("run") + "/", 0), 0u) << report["arg"][1];
    // getcwd reports a path with links resolved, so the expected folder is made canonical as well.
    EXPECT_EQ(report["cwd"], std::vector<std::string>{fs::canonical(AppFolder()).string()});
    EXPECT_EQ(report["mode"], std::vector<std::string>{"600"});
    ASSERT_EQ(report["record"].size(), 1u);
    // The record reaches the client whole, and only through the file.
    TprmConnectionInfo received;
    received.SetAsBase64(report["record"][0]);
    EXPECT_EQ(received.DBName, Firm.Name);
    EXPECT_EQ(received.DBPassword, DBPassword);
    EXPECT_EQ(received.UserName, vqetest::sAdminName);
    // Command lines can be read by other processes, so the record with its password must not
    // appear in the argument.
    EXPECT_EQ(report["arg"][1].find(report["record"][0]), std::string::npos);
    // 15 is the length of "ConnectionFile=", so the rest is the path. The stub deletes it before
    // publishing its report, which means there is no race here.
    EXPECT_FALSE(fs::exists(report["arg"][1].substr(15))) << "the client removes the file";

    // A changed file is written again, and the private folders are made anew.
    WriteFile(AppFolder() / "libcorebook.so", "damaged");
    // A file that has no row in the table; it can only go if the folder itself is cleared.
    WriteFile(AppFolder() / "plugins" / "stale.so", "left over");
    ASSERT_TRUE(launcher.Run());
    // One damaged file at the top, plus the two plugins files and the one resource file, which are
    // written again although they had not changed.
    EXPECT_EQ(launcher.WrittenFiles(), 4);
    EXPECT_EQ(ReadFile(AppFolder() / "libcorebook.so"), ReadFile(Program() / "libcorebook.so"));
    EXPECT_FALSE(fs::exists(AppFolder() / "plugins" / "stale.so"));
    EXPECT_EQ(ReadFile(AppFolder() / "plugins" / "reports" / "تقرير.rep"), "تقرير الميزانية");
    // Reading the report also clears it for the next run.
    EXPECT_EQ(StubReport()["record"].size(), 1u);

    // Nothing differs: nothing is written and the client starts.
    ASSERT_TRUE(launcher.Run());
    // The private folders are not rebuilt either when all files match; otherwise this would be 3.
    EXPECT_EQ(launcher.WrittenFiles(), 0);
    EXPECT_EQ(StubReport()["record"].size(), 1u);

    // Told to ignore the version, it only starts the client, without connecting.
    launcher.ConnectionInfo.DBPort = "1";
    // Nothing is expected to answer at the port set above, so a successful run shows that no
    // connection was needed.
    launcher.ConnectionInfo.IgnoreVersion = true;
    WriteFile(AppFolder() / "libcorebook.so", "damaged");
    ASSERT_TRUE(launcher.Run());
    // The damaged file stays as it is, which shows that no comparison with the table took place.
    EXPECT_EQ(ReadFile(AppFolder() / "libcorebook.so"), "damaged");
    EXPECT_EQ(StubReport()["record"].size(), 1u);
}

TEST_F(TvqeLauncherTest, AnUnsafeOrFalseRowStopsTheLauncherBeforeTheClientStarts) {
    // Each case spoils one row: a path or name leading outside the folder, a well-formed hash of
    // other bytes, or data that cannot be unpacked. Logged is the path and name as the row gives
    // them.
    struct TCase {
        const char* Update;
        const char* Logged;
    } cases[] = {
        {"update \"AppFiles\" set \"ApfPath\" = '../x' where \"ApfName\" = 'empty.txt'", "Fail Sync ../x/empty.txt"},
        {"update \"AppFiles\" set \"ApfPath\" = '"
         "/tmp"
         "' where \"ApfName\" = 'empty.txt'",
         "Fail Sync /tmp/empty.txt"},
        {"update \"AppFiles\" set \"ApfName\" = '../../../escaped' where \"ApfName\" = 'empty.txt'",
         "Fail Sync ../../../escaped"},
        {"update \"AppFiles\" set \"ApfHash\" = md5('other') where \"ApfName\" = 'libvqAccounts.so'",
         "Fail Sync plugins/libvqAccounts.so"},
        {"update \"AppFiles\" set \"ApfData\" = 'not zlib' where \"ApfName\" = 'core.psq'",
         "Fail Sync resource/core.psq"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Update);
        // Loading again undoes the change made by the previous case.
        ASSERT_EQ(Load(), 6);
        Exec(*Admin, c.Update);
        // With no local files every row has to be fetched, so the spoiled one cannot be passed
        // over as up to date.
        fs::remove_all(Home.Path() / "data");
        TvqeLauncher launcher;
        launcher.ConnectionInfo = Record();
        const size_t logFrom = prmClasses::Log()->PendingLines().size();
        EXPECT_FALSE(launcher.Run());
        EXPECT_TRUE(HasLine(LogSince(logFrom), c.Logged));
        // Where "../x" would lead from the firm's folder: one level up, beside it.
        EXPECT_FALSE(fs::exists(Home.Path() / "data" / "Velqor" / "App" / "x"));
        // Three levels up from the firm's folder is the data folder, where "../../../escaped"
        // would end up.
        EXPECT_FALSE(fs::exists(Home.Path() / "data" / "escaped"));
        EXPECT_FALSE(fs::exists(Home.Path() / "stub.out"));
        // No connection record is left behind for a client that never ran.
        EXPECT_TRUE(fs::is_empty(Home.Path() / "run"));
    }
    // A client started by mistake would write its report a little after Run returns, so the check
    // is repeated after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(Home.Path() / "stub.out"));
}

TEST_F(TvqeLauncherTest, AFailedConnectionIsLoggedWithTheDatabaseAndStartsNoClient) {
    TvqeLauncher launcher;
    launcher.ConnectionInfo = Record();
    launcher.ConnectionInfo.DBName = Firm.Name + "_missing";
    const size_t logFrom = prmClasses::Log()->PendingLines().size();
    EXPECT_FALSE(launcher.Run());
    EXPECT_TRUE(HasLine(LogSince(logFrom), "fail connect " + Firm.Name + "_missing"));
    // The database name is also the last part of the application folder, so a name with ".." must
    // fail too. The same logFrom still serves, because the first failure's line does not contain
    // "../".
    launcher.ConnectionInfo.DBName = "../" + Firm.Name;
    EXPECT_FALSE(launcher.Run());
    EXPECT_TRUE(HasLine(LogSince(logFrom), "fail connect ../" + Firm.Name));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(Home.Path() / "stub.out"));
}

TEST_F(TvqeLauncherTest, ThroughTheDataServerTheFilesComeTheSameWay) {
    ASSERT_EQ(Load(), 6);
    vqdsClients::SetSecret(vqdstest::Secret);
    // The data server is told where PostgreSQL is; the launcher below is given only the address of
    // the data server.
    vqdstest::THost host("PGHost=" + Firm.Db.Host() + "\n");
    // Port 0 would mean that the host is not listening.
    ASSERT_NE(host.Port, 0);
    TvqeLauncher launcher;
    launcher.ConnectionInfo = Record();
    launcher.ConnectionInfo.DBHost = "127.0.0.1";
    launcher.ConnectionInfo.DBService = true;
    launcher.ConnectionInfo.DBServicePort = std::to_string(host.Port);
    ASSERT_TRUE(launcher.Run());
    EXPECT_EQ(launcher.WrittenFiles(), 6);
    EXPECT_EQ(ReadFile(AppFolder() / "libcorebook.so"), ReadFile(Program() / "libcorebook.so"));
    TprmConnectionInfo received;
    // Copied into a vector because the map returned by StubReport is gone at the end of this
    // statement.
    const std::vector<std::string> records = StubReport()["record"];
    ASSERT_EQ(records.size(), 1u);
    received.SetAsBase64(records[0]);
    // The client must receive the service settings as well, so that it connects by the same route
    // as the launcher.
    EXPECT_TRUE(received.DBService);
    EXPECT_EQ(received.DBServicePort, std::to_string(host.Port));
    // Releases the pooled stream for this address while the host still exists; the host is
    // destroyed at the end of the test.
    ClientStreamPooling().FreeClientStream("127.0.0.1", std::to_string(host.Port));
}

// --- launcher copies

class TvqeLauncherCopiesTest : public TvqeLauncherTest {
protected:
    void SetUp() override {
        TvqeLauncherTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would use a missing session.
        if (IsSkipped()) return;
        Session->SetLauncherProgram(KV_LAUNCHER_STUB);
        // Two categories: 900 is the one whose copies are built, and 901 holds a user who must not
        // get one.
        Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
                     "(900, 'المحاسبون', 'accountants', true), (901, 'Sales', 'sales', true)");
        // Login names become file names: 910 tests a non-ASCII one, and 912 has a slash and so
        // cannot name a file in the folder.
        Exec(*Admin, "insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                     "\"UsrCategory\") values (910, 'محاسب أول', 'محاسب.أول', false, 900), "
                     "(911, 'Clerk', 'clerk', false, 900), (912, 'Odd', 'a/b', false, 900), "
                     "(913, 'Seller', 'seller', false, 901)");
        // The rows were inserted through another connection, so the session has to reload its
        // users to know them.
        Session->UpdateUsers();
    }
    // The record of a copy, with its passwords deciphered.
    static TprmConnectionInfo RecordOf(const std::string& vFile) {
        TprmConnectionInfo info;
        info.SetJsonData(vqeLauncher::ReadLauncherRecord(vFile));
        return info;
    }
};

TEST_F(TvqeLauncherCopiesTest, AUsersCopyIsTheProgramWithHisEncipheredRecordInAPrivateFolder) {
    const kvtest::TempDir empty;
    // With nothing on the PATH no packer is found, so the copy begins with the program's exact
    // bytes and can be compared directly.
    const TEnvironment path("PATH", empty.Path().string());
    ASSERT_EQ(vqeLauncher::FindPacker(), "");
    const std::string folder = Home.File("launchers");
    const std::vector<std::string> files = Session->BuildUserLauncher(910, folder);
    ASSERT_EQ(files, std::vector<std::string>{folder + "/محاسب.أول"});
    // Folder and file are closed to other users, because the copy carries the means to log in to
    // the database.
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(files[0]), 0700u);
    // Unpacked: the program's bytes, then the record.
    const std::string program = ReadFile(KV_LAUNCHER_STUB);
    const std::string copy = ReadFile(files[0]);
    // The size of the program without the appended record, which is where the trailer begins.
    EXPECT_EQ(vqeLauncher::ProgramSize(files[0]), static_cast<Int64>(program.size()));
    EXPECT_EQ(copy.substr(0, program.size()), program);
    EXPECT_EQ(copy.substr(program.size(), vqeLauncher::TrailerMagic.size()), vqeLauncher::TrailerMagic);

    const std::string json = vqeLauncher::ReadLauncherRecord(files[0]);
    const std::unique_ptr<TJSONObject> object = TJSONObjectHelper::ParseJSONObject(json, true, true);
    // Read from the raw JSON, because loading it into a TprmConnectionInfo would already decipher
    // the password.
    const std::string stored = TJSONValueHelper::GetAsString(object.get(), "DBPassword");
    EXPECT_TRUE(prmClasses::prmIsEncryptedText(stored)) << stored;
    EXPECT_EQ(json.find(DBPassword), std::string::npos);
    const TprmConnectionInfo record = RecordOf(files[0]);
    EXPECT_EQ(record.DBName, Firm.Name);
    EXPECT_EQ(record.DBHost, Firm.Db.Host());
    EXPECT_EQ(record.DBPort, std::to_string(Firm.Db.Port()));
    EXPECT_EQ(record.DBUserName, Firm.Db.User());
    EXPECT_EQ(record.DBPassword, DBPassword);
    EXPECT_EQ(record.UserName, "محاسب.أول");
    EXPECT_FALSE(record.DBService);

    // A copy made from a copy carries one record, the new one.
    const std::string second = Home.File("second");
    vqeLauncher::WriteLauncherCopy(files[0], second, "{\"DBName\": \"other\"}", "");
    // The size is still that of the bare program, so the first record was dropped and not taken
    // for part of the program.
    EXPECT_EQ(vqeLauncher::ProgramSize(second), static_cast<Int64>(program.size()));
    EXPECT_EQ(RecordOf(second).DBName, "other");
    // A category or an unknown user gets none; the program itself carries no record.
    EXPECT_TRUE(Session->BuildUserLauncher(900, folder).empty());
    EXPECT_TRUE(Session->BuildUserLauncher(4242, folder).empty());
    EXPECT_EQ(vqeLauncher::ReadLauncherRecord(KV_LAUNCHER_STUB), "");
}

TEST_F(TvqeLauncherCopiesTest, ACategoryGetsOneCopyPerUserPackedWhenThePackerIsOnThePath) {
    const kvtest::TempDir tools;
    const std::string packer = tools.File("upx");
    WriteFile(packer, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\nfor f; do :; done\nprintf PACKED >> \"$f\"\n");
    fs::permissions(packer, fs::perms::owner_all);
    const TEnvironment path("PATH", tools.Path().string());
    ASSERT_EQ(vqeLauncher::FindPacker(), packer);
    const std::string folder = Home.File("group");
    const size_t logFrom = prmClasses::Log()->PendingLines().size();
    const std::vector<std::string> files = Session->BuildGroupLauncher(900, folder);
    // The copies come in the order of the user ids. User 912 is logged and skipped without
    // stopping the others, and 913 belongs to another category.
    ASSERT_EQ(files, (std::vector<std::string>{folder + "/محاسب.أول", folder + "/clerk"}));
    EXPECT_TRUE(HasLine(LogSince(logFrom), "Cannot build a launcher for user 912"));
    EXPECT_FALSE(fs::exists(Home.Path() / "a"));
    const std::string program = ReadFile(KV_LAUNCHER_STUB);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The six bytes of PACKED come directly after the program, so packing happens before the
        // record is appended. In the other order the packer would alter the record's end of the
        // file.
        EXPECT_EQ(ReadFile(file).substr(0, program.size() + 6), program + "PACKED");
        EXPECT_EQ(vqeLauncher::ProgramSize(file), static_cast<Int64>(program.size() + 6));
        EXPECT_EQ(RecordOf(file).UserName, fs::path(file).filename().string());
        EXPECT_EQ(RecordOf(file).DBPassword, DBPassword);
    }
    // The packer ran once per finished copy, on a ".part" file and not under the final name. User
    // 912 never reached it.
    EXPECT_EQ(ReadFile(packer + ".log"), "-q\n" + folder + "/محاسب.أول.part\n-q\n" + folder + "/clerk.part\n");
    // Id 0 is no category and yields no copies.
    EXPECT_TRUE(Session->BuildGroupLauncher(0, folder).empty());
    EXPECT_EQ(fs::directory_iterator(folder) == fs::directory_iterator(), false);
    // Just the two copies: no ".part" file is left over and nothing was made for user 912.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

} // namespace
