/*
 * Exercises PGTool's name rules directly and its backup, restore, list, copy and password work
 * against a live PostgreSQL cluster. Backup, Restore and RestoreFile queue work that Drain or
 * ProcessPendingUntil carries to its end, so results are checked after that. The outcome is read
 * from the tool's recorded lines by kind, from the backup folder and from the databases
 * themselves. Expected names carry one constant stamp, so the fixture tests need the tool's clock
 * to stand at 2024-01-31 23:59:58. Later steps of the long test build on files and databases left
 * by earlier ones, so their order matters.
 */
#include "programs/backup/PGTool.h"
#include "programs/backup/tests/PGToolFixture.h"

#include "base/db/kvcPGHeader.h"
#include "base/db/kvcPostgre.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlIniFiles.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using namespace pgktest;

TEST(PGTool, TemporaryNamesAreOnlyTheToolsOwn) {
    // A temporary name is a non-empty base, then "_temp_" or ".old_", then exactly 14 digits to
    // the end. "firm_temp_2024013123595" has 13 digits, "firm.old_2024013123595x" ends in a
    // letter, and "_temp_20240131235958" has no base, so none of them counts. DropTemps relies on
    // this rule, and a looser one would put users' databases at risk.
    const struct {
        const char* Name;
        bool Temp;
    } cases[] = {
        {"firm_temp_20240131235958", true},  {"firm.old_20240131235958", true},
        {"goldshop", false},                 {"firm_old", false},
        {"a.temp", false},                   {"firm_temp_2024013123595", false},
        {"firm.old_2024013123595x", false},  {"_temp_20240131235958", false},
        {"شركة_النور.old_20240131235958", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PGTool::IsTempName(c.Name), c.Temp);
    }
}

TEST_F(PGToolTest, BacksUpRestoresListsAndDropsTempsByName) {
    const std::string stamp = "20240131235958";
    const std::string firmFolder = Tool.DatabaseFolder(kFirm);
    // Three requests at once run one after another.
    Tool.Backup(kFirm, {pgoProductDatabase}, "");
    // A named point goes to the "points" subfolder under its own name, without a stamp; an empty
    // name gives the stamped file beside the info file.
    Tool.Backup(kFirm, {}, "before-upgrade");
    Tool.Backup(kQuoted, {pgoProductDatabase}, "");
    Drain();
    // The order of the Done lines is the order of the requests, which shows that the queue is
    // first in, first out.
    EXPECT_EQ(Tool.Texts(lgDone), (std::vector<std::string>{
                                      "Backuping: firm file: " + firmFolder + "firm." + stamp + ".backup Done",
                                      "Backuping: firm file: " + firmFolder + "points/before-upgrade.backup Done",
                                      "Backuping: " + kQuoted + " file: " + Tool.DatabaseFolder(kQuoted) + kQuoted +
                                          "." + stamp + ".backup Done"}));
    ASSERT_FALSE(Tool.Texts(lgMessage).empty());
    EXPECT_EQ(Tool.Texts(lgMessage).back(), "Finished");
    EXPECT_TRUE(fs::exists(firmFolder + "firm." + stamp + ".backup"));
    EXPECT_TRUE(fs::exists(firmFolder + "points/before-upgrade.backup"));
    const std::string port = std::to_string(Details.Port());
    // The logged command line ends with a space after its last argument, and the database is
    // passed as a quoted connection string rather than as a bare name.
    EXPECT_TRUE(Tool.Logged("pg_dump -v --no-owner --no-privileges --host localhost --port " + port + " --username " +
                            Details.User() + " --blobs --format custom --compress=9 --file " + firmFolder + "firm." +
                            stamp + ".backup --dbname=dbname='firm' "));
    {
        TMemIniFile info(firmFolder + "firm.ini");
        EXPECT_EQ(info.ReadString("info", "id", ""), PGTool::DeviceID());
        // The point backup of firm ran after the stamped one, yet the info file still names the
        // stamped file. A point therefore does not become the "last" backup that Restore takes
        // when its point name is empty.
        EXPECT_EQ(info.ReadString("info", "last", ""), "firm." + stamp + ".backup");
        EXPECT_EQ(info.ReadString("info", "lastfile", ""), "firm." + stamp + ".backup");
        // The connection stays inside this block because PostgreSQL refuses to rename a database
        // while other sessions use it, and the restore below renames firm.
        auto connection = Open(kFirm);
        const std::string at = "2024-01-31 23:59:58 at " + PGTool::DeviceID();
        // Both rows hold the same text because the clock stands still; sorting by the key makes
        // the row order certain.
        EXPECT_EQ(Rows(*connection, "select \"SysIdent\", \"SysValue\" from \"System\" order by 1"),
                  (std::vector<std::vector<std::string>>{{"LastBackupDate", at}, {"LastBeforeBackupDate", at}}));
    }

    // The last backup of an existing database: the old one keeps a ".old_" name.
    Tool.Lines.clear();
    // The old lines were cleared just before, so the count of three Done lines below belongs to
    // the restores alone.
    Tool.Restore(kFirm, {pgoProductDatabase, pgoCreateMissingMetaData}, "");
    Tool.Restore(kQuoted, {}, "");
    // A file into a missing database: created through the temporary name.
    Tool.RestoreFile("نسخة", firmFolder + "firm." + stamp + ".backup", {pgoNoOwner});
    Drain();
    EXPECT_EQ(Tool.Texts(lgDone).size(), 3u);
    EXPECT_TRUE(Exists("firm.old_" + stamp));
    EXPECT_TRUE(Exists(kQuoted + ".old_" + stamp));
    // This database did not exist before its restore, so there was nothing to keep under an
    // ".old_" name.
    EXPECT_FALSE(Exists("نسخة.old_" + stamp));
    for (const std::string& name : {kFirm, kQuoted, std::string("نسخة")}) {
        SCOPED_TRACE(name);
        auto connection = Open(name);
        // The row sits at the limits: the largest signed 64-bit integer and that same integer with
        // four decimal places. A detour through a double on the way out or in would change the
        // digits.
        EXPECT_EQ(Rows(*connection, "select id, name, amount from \"Accounts\""),
                  (std::vector<std::vector<std::string>>{{"9223372036854775807", "الصندوق", "922337203685477.5807"}}));
    }
    {
        auto connection = Open(kFirm);
        // pg_extension holds one row per installed extension, so a count of 4 means that none of
        // the four names is missing.
        EXPECT_EQ(Rows(*connection, "select count(*) from pg_extension where extname in "
                                    "('pg_trgm', 'intarray', 'postgres_fdw', 'pgcrypto')"),
                  (std::vector<std::vector<std::string>>{{"4"}}));
        EXPECT_EQ(Rows(*connection, "select \"SysValue\" from \"System\" where \"SysIdent\" = 'LastRestoreDate'"),
                  (std::vector<std::vector<std::string>>{{"2024-01-31 23:59:58 at " + PGTool::DeviceID()}}));
    }

    // Straight into the existing database with pgoNoTemp: nothing renamed.
    kvtest::ExecOnCluster("drop database " + PGTool::QuoteIdent("نسخة"));
    // The database is created again empty, so the dump's tables do not collide with those of the
    // earlier restore.
    kvtest::ExecOnCluster("create database " + PGTool::QuoteIdent("نسخة"));
    Tool.Lines.clear();
    // pgoNoTemp wins over pgoRenameOld when both are given: the checks below find neither an
    // ".old_" nor a "_temp_" database for this name.
    Tool.RestoreFile("نسخة", firmFolder + "firm." + stamp + ".backup", {pgoNoTemp, pgoRenameOld});
    // A file that is no dump fails, leaves its temporary database and is never done.
    const std::string broken = Backups.Path().string() + "/broken.SQL";
    { std::ofstream(broken) << "not a dump"; }
    // The failing restore works on goldshop_temp_ plus the stamp, so the existing goldshop is
    // still there at the end of the test.
    Tool.RestoreFile(kGold, broken, {pgoRenameOld});
    Drain();
    // The one Done line is that of the pgoNoTemp restore; the broken file adds an error line
    // instead.
    EXPECT_EQ(Tool.Texts(lgDone).size(), 1u);
    EXPECT_TRUE(Tool.Logged("Error look the log"));
    EXPECT_FALSE(Exists("نسخة.old_" + stamp));
    EXPECT_FALSE(Exists("نسخة_temp_" + stamp));
    EXPECT_TRUE(Exists("goldshop_temp_" + stamp));
    EXPECT_TRUE(Tool.Logged("pg_restore --host localhost --port " + port + " --dbname=dbname='goldshop_temp_" + stamp +
                            "' --username " + Details.User() + " --verbose " + broken + " "))
        << "\".SQL\" in capitals goes to pg_restore";

    // The lists: the temps list holds only the tool's own names.
    TStringList normal, temps;
    Tool.ListDatabases(normal, {}, false);
    Tool.ListDatabases(temps, {}, true);
    EXPECT_GE(normal.IndexOf(kGold), 0);
    EXPECT_GE(normal.IndexOf(kArabic), 0);
    // IndexOf gives a negative number for a name that is not in the list.
    EXPECT_LT(normal.IndexOf("firm.old_" + stamp), 0);
    // The cluster may hold temporary databases of other runs, so the exact comparison takes just
    // the names with this test's stamp. The loop after it holds the remaining entries to the
    // naming rule.
    std::vector<std::string> tempNames;
    for (int i = 0; i < temps.Count(); ++i)
        if (temps[i].find(stamp) != std::string::npos) tempNames.push_back(temps[i]);
    EXPECT_EQ(tempNames, (std::vector<std::string>{"firm.old_" + stamp, "goldshop_temp_" + stamp,
                                                    kQuoted + ".old_" + stamp}));
    for (int i = 0; i < temps.Count(); ++i)
        EXPECT_TRUE(PGTool::IsTempName(temps[i])) << temps[i];
    // No Drain follows: dropping the temporaries, like the copy, rename and drop below, is
    // expected to have taken effect when the call returns.
    Tool.DropTemps({});
    EXPECT_FALSE(Exists("firm.old_" + stamp));
    EXPECT_FALSE(Exists("goldshop_temp_" + stamp));
    EXPECT_TRUE(Exists(kGold));
    EXPECT_TRUE(Exists(kArabic));
    EXPECT_EQ(Tool.Texts(lgDone).back(), "Clean Done");

    // Copy, rename and drop take names with quotes as they are.
    Tool.CopyDatabase(kQuoted, "نسخة.copy");
    Tool.RenameDatabase("نسخة.copy", kQuoted + "2");
    EXPECT_TRUE(Exists(kQuoted + "2"));
    Tool.DropDatabase(kQuoted + "2");
    EXPECT_FALSE(Exists(kQuoted + "2"));
}

TEST(PGTool, FileNamesOfDatabasesStayInTheirFolderAndMapBack) {
    // A leading dash or dot is escaped, and so are separators, wildcards, brackets, control
    // characters and the percent sign; other dots, dashes and Arabic letters stay. "../../x"
    // becomes "%2E.%2F..%2Fx", a single path component. Escaping "%" itself as "%25" is what lets
    // NameOfFile reverse the mapping without doubt.
    const struct {
        const char* Name;
        const char* File;
    } cases[] = {
        {"firm", "firm"},
        {"-s", "%2Ds"},
        {"--version", "%2D-version"},
        {"../../x", "%2E.%2F..%2Fx"},
        {"..", "%2E."},
        {"a\\b:c*?[d]%", "a%5Cb%3Ac%2A%3F%5Bd%5D%25"},
        {"شركة.النور", "شركة.النور"},
        {"tab\there", "tab%09here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PGTool::FileNameOf(c.Name), c.File);
        EXPECT_EQ(PGTool::NameOfFile(c.File), c.Name);
    }
    EXPECT_THROW(PGTool::FileNameOf(""), Exception);
    // libpq reads a bare database name containing "=" as a connection string, so the name is
    // wrapped as a quoted dbname value. Inside the quotes a quote and a backslash each get a
    // backslash, while the space and "=" stay as they are.
    EXPECT_EQ(PGTool::DatabaseSwitch("o'b\\x y=1"), "--dbname=dbname='o\\'b\\\\x y=1'");
}

// Names that read as options of the client programs or as a way out of the
// backup folder: each is backed up as itself, inside its own folder, and its
// last backup restores its own rows.
TEST_F(PGToolTest, HostileDatabaseNamesAreBackedUpAndRestoredAsThemselves) {
    const std::string stamp = "20240131235958";
    const std::vector<std::string> names{"-s", "--version", "../../x"};
    // Runs before the test as well as after it: databases left by an interrupted run would make
    // the create statements fail.
    const auto dropHostile = [&] {
        for (const std::string& name : names)
            for (const std::string& each : {name, name + ".old_" + stamp, name + "_temp_" + stamp})
                kvtest::ExecOnCluster("drop database if exists " + PGTool::QuoteIdent(each));
    };
    dropHostile();
    for (size_t i = 0; i < names.size(); ++i) {
        kvtest::ExecOnCluster("create database " + PGTool::QuoteIdent(names[i]));
        auto connection = Open(names[i]);
        Exec(*connection, "create table \"Own\" (name text)");
        // Each database stores its own name as its row, so a restore from another database's dump
        // would show. It also catches "-s" being read as pg_dump's schema-only option, which would
        // lose the row.
        Exec(*connection, "insert into \"Own\" values (" + PGTool::QuoteLiteral(names[i]) + ")");
    }
    for (const std::string& name : names)
        Tool.Backup(name, {}, "");
    Drain();
    EXPECT_EQ(Tool.Texts(lgDone).size(), names.size());
    EXPECT_FALSE(Tool.Logged("Error look the log"));

    // The root and the files are both made canonical, so a symbolic link in the temporary path
    // cannot upset the comparison.
    const fs::path root = fs::canonical(Backups.Path());
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path real = fs::canonical(entry.path());
        // The grandparent must be the root: a file lies exactly one folder deep, neither outside
        // the backup folder nor nested further.
        EXPECT_EQ(real.parent_path().parent_path(), root) << real;
    }
    EXPECT_EQ(files, 2 * names.size()) << "one dump and one info file each";

    for (const std::string& name : names)
        Tool.Restore(name, {}, "");
    Drain();
    // Lines was not cleared after the backups, so three backups and three restores give six.
    EXPECT_EQ(Tool.Texts(lgDone).size(), 2 * names.size());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Exists(name + ".old_" + stamp));
        auto connection = Open(name);
        EXPECT_EQ(Rows(*connection, "select name from \"Own\""), (std::vector<std::vector<std::string>>{{name}}));
    }
    dropHostile();
}

TEST_F(PGToolTest, ChangePasswordSendsAVerifierAndMissingFilesAreShownFirst) {
    kvtest::ExecOnCluster("drop role if exists pgk_user");
    kvtest::ExecOnCluster("create role pgk_user login");
    Tool.UserName = "pgk_user";
    Tool.ChangePassword("s3cr'et");
    EXPECT_TRUE(Tool.Logged("Password changed successfully"));
    {
        auto connection = Open("postgres");
        // rolpassword is readable by superusers alone, so this connection needs such an account.
        const auto rows = Rows(*connection, "select rolpassword from pg_authid where rolname = 'pgk_user'");
        ASSERT_EQ(rows.size(), 1u);
        // rfind with position 0 tests for a prefix: the server holds a SCRAM verifier, not the
        // text of the password.
        EXPECT_EQ(rows[0][0].rfind("SCRAM-SHA-256$", 0), 0u);
        EXPECT_EQ(rows[0][0].find("s3cr"), std::string::npos);
    }
    for (const TToolLine& line : Tool.Lines)
        EXPECT_EQ(line.Text.find("s3cr"), std::string::npos);
    kvtest::ExecOnCluster("drop role pgk_user");

    // No info file, no point file: nothing is queued.
    Tool.UserName = Details.User();
    Tool.Restore(kFirm, {}, "");
    Tool.Restore(kFirm, {}, "missing-point");
    // An empty file name is turned away in the same way, before anything reaches the queue.
    Tool.RestoreFile(kFirm, "", {});
    EXPECT_FALSE(Tool.Busy());
}

TEST(PGTool, StopAndAMissingProgramAreReportedAsErrorsNeverDone) {
    kvtest::TempDir folder;
    const std::string script = folder.Path().string() + "/pg_dump";
    {
        std::ofstream out(script);
        // exec puts sleep in the shell's own process, so stopping that process ends the script and
        // leaves no child behind to hold its output open.
        out << "#!/bin/sh\necho dumping\nexec sleep 30\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    TRecordingTool tool;
    tool.BackupFolder = folder.Path().string() + "/";
    tool.PGPath = folder.Path().string();
    tool.Backup("firm", {}, "");
    // Seeing the script's output first proves that the program is running, so Stop meets a live
    // process and not a queued request.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return tool.Logged("dumping"); }, 20000));
    tool.Stop();
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !tool.Busy(); }, 20000));
    // Handles callbacks still waiting after the tool has gone idle, so a late Done line would be
    // caught by the checks below.
    rtl::ProcessPending(50);
    EXPECT_TRUE(tool.Logged("Error look the log"));
    EXPECT_TRUE(tool.Texts(lgDone).empty());
    EXPECT_NE(tool.Texts(lgLog).back().find("with Status: 1"), std::string::npos) << tool.Texts(lgLog).back();

    TRecordingTool missing;
    missing.BackupFolder = folder.Path().string() + "/";
    // The folder does not exist, so the program cannot start at all; this must end as an error
    // too, and must not leave the tool busy.
    missing.PGPath = folder.Path().string() + "/nowhere";
    missing.Backup("firm", {}, "");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !missing.Busy(); }, 20000));
    rtl::ProcessPending(50);
    EXPECT_TRUE(missing.Logged("Error look the log"));
    EXPECT_TRUE(missing.Texts(lgDone).empty());
}
