#include "programs/utilityservice/vqUtilsService.h"
#include "programs/utilityservice/tests/vqToolhost.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

using namespace vqtest;

namespace {

class vqToolhostProgram : public ::testing::Test {
protected:
    fs::path Home() const { return Dir.Path(); }
    fs::path Work() const { return Dir.Path() / "Velqor"; }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(vqToolhostProgram, ANewUserSignsInMakesAKeyAndFindsEverythingPrivate) {
    TToolhost host(Home(), {});
    const std::string output = host.Output();
    const std::string marker = "the password of admin is: ";
    ASSERT_NE(output.find(marker), std::string::npos) << output;
    const std::string password = output.substr(output.find(marker) + marker.size(), 24);

    // The log-in of the README: the password's client hash as JSON.
    const std::string answer = LogIn(host, "admin", ClientHash(password));
    EXPECT_EQ(Member(answer, "state"), "ok") << answer;
    const std::string token = Member(answer, "token");
    ASSERT_FALSE(token.empty()) << answer;
    EXPECT_NE(TToolhost::Curl({host.URL() + "/fs/auth", "-H", "Authorization: Bearer " + token}).find("authorized"),
              std::string::npos);

    // A key made at the console while the server runs, shown once.
    const std::string made = host.Command({"MakeKey", "admin", "all", "first", "key"});
    const size_t start = made.find("vq_");
    ASSERT_NE(start, std::string::npos) << made;
    const std::string key = made.substr(start, 67);
    EXPECT_TRUE(made.starts_with("API key of admin (upload, delete, overwrite):\n" + key + "\n")) << made;
    EXPECT_EQ(kvtest::RunTool({"sqlite3", (Work() / "data" / "utils.sqlite").string(),
                               "select count(*) from api_keys where api_key = '" + key + "'"}),
              "0\n")
        << "the store keeps its hash only";
    EXPECT_EQ(kvtest::RunTool({"sqlite3", (Work() / "data" / "utils.sqlite").string(), "select note from api_keys"}),
              "first key\n");
    EXPECT_EQ(host.Command({"MakeKey", "nobody"}), "Cannot make an API key for \"nobody\": no such user\n");

    std::ofstream(Home() / "report.txt") << "private";
    const std::string uploaded = TToolhost::Curl({"-X", "POST", host.URL() + "/fs/files", "-H", "X-API-Key: " + key,
                                                  "-F", "file=@" + (Home() / "report.txt").string()});
    EXPECT_EQ(Member(uploaded, "state"), "ok") << uploaded;

    // The work folder, the store, the keys and the uploads are the owner's alone.
    const fs::perms folder = fs::perms::owner_all;
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(ModeOf(Work()), folder);
    EXPECT_EQ(ModeOf(Work() / "data"), folder);
    EXPECT_EQ(ModeOf(Work() / "files"), folder);
    EXPECT_EQ(ModeOf(Work() / "data" / "utils.sqlite"), file);
    EXPECT_EQ(ModeOf(Work() / "data" / "jwt.secret"), file);
    std::set<std::string> uploads;
    for (const auto& entry : fs::recursive_directory_iterator(Work())) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(ModeOf(entry.path()), entry.is_directory() ? folder : file);
        if (entry.is_regular_file() && entry.path().parent_path().parent_path() == Work() / "uploads")
            uploads.insert(entry.path().filename().string());
    }
    EXPECT_EQ(uploads, (std::set<std::string>{"report.txt", ".report.txt.json"})) << uploaded;
}

TEST_F(vqToolhostProgram, WrongPasswordsInARowAreLockedOut) {
    TToolhost host(Home(), {"adminpassword=right"});
    const std::string wrong = ClientHash("wrong");
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Member(LogIn(host, "admin", wrong), "state"), "401");
    }
    const std::string locked = LogIn(host, "admin", wrong);
    EXPECT_EQ(Member(locked, "state"), "429") << locked;
    EXPECT_NE(Member(locked, "message").find("too many failed log-ins: try again in "), std::string::npos);
    // Locked means the right password is not even checked, and a name the
    // store does not hold is counted the same way.
    EXPECT_EQ(Member(LogIn(host, "admin", ClientHash("right")), "state"), "429");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Member(LogIn(host, "nobody", wrong), "state"), "401");
    EXPECT_EQ(Member(LogIn(host, "nobody", wrong), "state"), "429");
}

TEST_F(vqToolhostProgram, MakeCertNamesTheHostSoCurlAndTheOwnCommandsVerifyIt) {
    fs::create_directories(Work());
    std::ofstream(Work() / "Toolhost.conf") << "adminpassword=x\n";
    EXPECT_EQ(TToolhost::RunCommand(Home(), {"MakeCert"}),
              "Certificate files generated in " + Work().string() + "/\n  for the hosts localhost, 127.0.0.1\n");
    const std::string certificate = (Work() / "certificate.pem").string();
    const std::string text = kvtest::RunTool({"openssl", "x509", "-in", certificate, "-noout", "-text"});
    EXPECT_NE(text.find("X509v3 Subject Alternative Name: \n                DNS:localhost, IP Address:127.0.0.1"),
              std::string::npos)
        << text;
    const std::string made = TToolhost::RunCommand(Home(), {"MakeKey", "admin"});
    const std::string key = made.substr(made.find("vq_"), 67);
    std::ofstream(Work() / "Toolhost.conf") << "adminpassword=x\nssl=yes\napikey=" << key << "\n";

    TToolhost host(Home(), {"ssl=yes"});
    // curl checks the chain and the name against the certificate alone.
    for (const char* name : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(name);
        int status = -1;
        const std::string answer = kvtest::RunTool({"curl", "-sS", "--max-time", "20", "--cacert", certificate,
                                                    std::string("https://") + name + ":" + host.Port + "/fs/auth"},
                                                   status);
        EXPECT_EQ(status, 0) << answer;
        EXPECT_NE(answer.find("unauthorized"), std::string::npos) << answer;
    }
    int status = -1;
    kvtest::RunTool({"curl", "-sS", "--max-time", "20", "https://localhost:" + host.Port + "/fs/auth"}, status);
    EXPECT_NE(status, 0) << "an unknown authority is refused";
    // The program's own file commands trust the certificate it made.
    EXPECT_EQ(host.Command({"List"}),
              "Files in the storage root (https://localhost:" + host.Port + "/fs):\n\n  (empty)\nTotal: 0 file(s)\n");
}

TEST_F(vqToolhostProgram, ARestartServesAtOnceOnThePortItJustLeft) {
    std::string port;
    {
        TToolhost host(Home(), {"adminpassword=x"});
        port = host.Port;
        // Connections the server closes wait out TIME_WAIT on its port.
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(TToolhost::Curl({host.URL() + "/fs/auth"}).find("unauthorized"), std::string::npos);
    }
    TToolhost again(Home(), {"adminpassword=x"}, port);
    EXPECT_NE(TToolhost::Curl({again.URL() + "/fs/auth"}).find("unauthorized"), std::string::npos) << again.Output();
    EXPECT_NE(again.Output().find("Server Utils started at port: " + port), std::string::npos) << again.Output();
}

TEST(vqUtilsServiceHosts, CertificateHosts) {
    const struct {
        std::string Host;
        std::vector<std::string> Names;
    } cases[] = {
        {"", {"localhost", "127.0.0.1"}},
        {"localhost", {"localhost", "127.0.0.1"}},
        {" 127.0.0.1 ", {"localhost", "127.0.0.1"}},
        {"files.example.org", {"files.example.org"}},
        {"192.0.2.10", {"192.0.2.10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(vqUtilsService::CertificateHosts(c.Host), c.Names);
    }
}
