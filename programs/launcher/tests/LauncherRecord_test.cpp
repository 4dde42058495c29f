#include "programs/launcher/LauncherRecord.h"

#include "core/session/vqeLauncher.h"
#include "framework/objects/prmClasses.h"
#include "platform/os/osProcess.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A record with every member set, as the core writes a user's copy.
TprmConnectionInfo FullInfo() {
    TprmConnectionInfo info;
    info.DBName = "شركة_النور";
    info.DBHost = "db.example.test";
    info.DBPort = "6543";
    info.DBUserName = "o'brien\"x";
    info.DBPassword = "p@ss:\\word'";
    info.UserName = "محاسب.أول";
    info.UseSSL = true;
    info.SimpleConnection = true;
    info.AppGuid = "{5E2B8A8E-1C77-4F3A-9D1B-6B7C4D9E2F10}";
    info.Language = "ar";
    info.DBService = false;
    info.DBServicePort = "10906";
    return info;
}

// Every member of a record, the password in the clear.
std::vector<std::string> Members(const TprmConnectionInfo& i) {
    return {i.DBName,   i.DBHost,   i.DBPort,         i.DBUserName,           i.DBPassword,
            i.UserName, i.AppGuid,  i.Language,       i.DBServicePort,        std::to_string(i.UseSSL),
            std::to_string(i.SimpleConnection), std::to_string(i.DBService), std::to_string(i.IgnoreVersion)};
}

// A copy of the launcher program carrying the record's text.
std::string Copy(const kvtest::TempDir& folder, const std::string& name, const std::string& json) {
    const std::string file = folder.File(name);
    vqeLauncher::WriteLauncherCopy(KV_STARTGATE, file, json, "");
    return file;
}

std::string ReadLogs(const fs::path& folder) {
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("Startgate[", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // The log is UTF-16LE; the texts looked for are ASCII.
            for (char c : s.str())
                if (c != '\0') text += c;
        }
    return text;
}

} // namespace

TEST(LauncherRecord, EveryMemberIsReadByNameAndThePasswordsDeciphered) {
    const TprmConnectionInfo info = FullInfo();
    const std::string json = vqeLauncher::LauncherRecordJson(info, "https://files.example.test:10905", "gd'secret", false);
    EXPECT_EQ(json.find("p@ss"), std::string::npos) << "the copy carries the passwords enciphered";
    const TLauncherRecord record = LauncherRecord::FromJson(json);
    EXPECT_EQ(record.Info.DBName, info.DBName);
    EXPECT_EQ(record.Info.DBHost, info.DBHost);
    EXPECT_EQ(record.Info.DBPort, info.DBPort);
    EXPECT_EQ(record.Info.DBUserName, info.DBUserName);
    EXPECT_EQ(record.Info.DBPassword, info.DBPassword);
    EXPECT_EQ(record.Info.UserName, info.UserName);
    EXPECT_TRUE(record.Info.UseSSL);
    EXPECT_TRUE(record.Info.SimpleConnection);
    EXPECT_EQ(record.Info.AppGuid, info.AppGuid);
    EXPECT_EQ(record.Info.Language, "ar");
    EXPECT_FALSE(record.Info.DBService);
    EXPECT_EQ(record.Info.DBServicePort, "10906");
    EXPECT_FALSE(record.Info.IgnoreVersion) << "a copy always checks the files first";
    EXPECT_EQ(record.GDHost, "https://files.example.test:10905");
    EXPECT_EQ(record.GDPassword, "gd'secret");
    EXPECT_FALSE(record.GDBrowsing);

    // Missing members take their defaults; a text that is no JSON is an empty record.
    const TLauncherRecord sparse = LauncherRecord::FromJson("{\"DBName\": \"firm\"}");
    EXPECT_TRUE(sparse.GDBrowsing);
    EXPECT_TRUE(sparse.Info.DBService);
    EXPECT_FALSE(sparse.Info.UseSSL);
    EXPECT_FALSE(sparse.Info.SimpleConnection);
    EXPECT_TRUE(LauncherRecord::FromJson("not json").Info.DBName.empty());
}

TEST(LauncherRecord, TheBodyEndsWithoutADatabaseAndRunsTheLauncherWithTheRecordOtherwise) {
    const kvtest::TempDir folder;
    int runs = 0;
    TprmConnectionInfo ran;
    const auto run = [&](const TprmConnectionInfo& info) {
        ++runs;
        ran = info;
        return true;
    };
    const std::string empty = Copy(folder, "empty", "{\"DBName\": \"\", \"DBHost\": \"10.1.2.3\"}");
    EXPECT_FALSE(LauncherRecord::RunStartgate(LauncherRecord::ReadRecord(empty), run));
    EXPECT_EQ(runs, 0);
    const std::string broken = Copy(folder, "broken", "{not json");
    EXPECT_FALSE(LauncherRecord::RunStartgate(LauncherRecord::ReadRecord(broken), run));
    EXPECT_EQ(runs, 0);

    const TprmConnectionInfo info = FullInfo();
    const std::string full = Copy(folder, "full", vqeLauncher::LauncherRecordJson(info, "gd.example.test", "x", true));
    EXPECT_TRUE(LauncherRecord::RunStartgate(LauncherRecord::ReadRecord(full), run));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(Members(ran), Members(info)) << "exactly the record, deciphered";

    // The program itself carries no record: a clear error.
    try {
        (void)LauncherRecord::RunStartgate(LauncherRecord::ReadRecord(KV_STARTGATE), run);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("carries none"), std::string::npos) << error.what();
    }
    EXPECT_EQ(runs, 1);
}

TEST(LauncherRecord, ACopyLogsItsHostAndTheLaunchersFailureAndTheProgramAloneRefuses) {
    const kvtest::TempDir folder;
    TprmConnectionInfo info;
    info.DBName = "firm";
    info.DBHost = "127.0.0.1";
    info.DBPort = "1"; // nothing listens there
    info.DBUserName = "postgres";
    info.DBService = false;
    const std::string copy = Copy(folder, "clerk", vqeLauncher::LauncherRecordJson(info, "", "", true));
    const std::string data = folder.File("data");
    osProcess::TCommand command;
    command.Args = {copy};
    command.Environment = {{"XDG_DATA_HOME", data}, {"HOME", folder.Path().string()}};
    const osProcess::TResult result = osProcess::Run(command);
    ASSERT_EQ(result.End, osProcess::TEnd::Exited) << result.StdErr;
    EXPECT_EQ(result.ExitCode, 1) << result.StdErr;
    const std::string log = ReadLogs(data);
    EXPECT_NE(log.find(";127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("fail connect firm"), std::string::npos) << log;

    // A record without a database: the host is logged and the program ends.
    const std::string none = Copy(folder, "none", "{\"DBName\": \"\", \"DBHost\": \"10.9.8.7\"}");
    command.Args = {none};
    const osProcess::TResult quiet = osProcess::Run(command);
    EXPECT_TRUE(quiet.Succeeded()) << quiet.StdErr;
    EXPECT_NE(ReadLogs(data).find(";10.9.8.7"), std::string::npos);

    command.Args = {KV_STARTGATE};
    const osProcess::TResult alone = osProcess::Run(command);
    EXPECT_EQ(alone.ExitCode, 1);
    EXPECT_NE(alone.StdErr.find("Cannot read the connection record of"), std::string::npos) << alone.StdErr;
}
