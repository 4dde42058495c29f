// The web application service and its self-renewing server.

#include "base/webservices/kvWebServices.h"

#include "kvServicesTesting.h"

#include "base/net/tests/kvAcmeTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string ReadFile(const std::string& Name) {
    std::ifstream file(Name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A self-signed certificate valid for Days from now.
void MakeCertificate(const std::string& Cert, const std::string& Key, int Days) {
    int status = -1;
    (void)kvtest::RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-keyout", Key, "-out", Cert, "-days", std::to_string(Days), "-subj",
                           "/CN=localhost"},
                          status);
    ASSERT_EQ(status, 0);
}

int FileMode(const std::string& Name) {
    struct stat info {};
    return ::stat(Name.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

class kvWebServices : public ::testing::Test {
protected:
    void SetUp() override {
        ClearServers();
        FApp = rtl::New<TWebAppService>(std::vector<std::string>{"-silent"});
        App = FApp.get();
    }
    void TearDown() override {
        ClearServers();
        App = nullptr;
    }
    static void ClearServers() {
        kvWebModules::WebServers().Stop();
        kvWebModules::WebServers().Clear();
    }

    // A web app server on a free loopback port with a file module "files".
    TWebAppServer* AddServer(const std::string& Name, bool Default = true) {
        auto server = rtl::New<TWebAppServer>();
        server->SetPort("0");
        server->SetBind("127.0.0.1");
        server->AddFileModule("files", FTemp.Path().string());
        TWebAppServer* added = server.get();
        TWebServersOptions options;
        if (Default) options = {wsoDefault};
        kvWebModules::WebServers().AddServer(Name, std::move(server), options);
        return added;
    }
    void StartServers() {
        FApp->Start();
        ASSERT_TRUE(rtl::ProcessPendingUntil(
            [] {
                for (Int64 i = 0; i < kvWebModules::WebServers().Count(); ++i)
                    if (!kvWebModules::WebServers().Servers(i)->Connected()) return false;
                return true;
            },
            30000));
    }
    std::string Command(const std::string& Name, const std::vector<std::string>& Params = {}) {
        TStringList params;
        params.AddStrings(Params);
        ::testing::internal::CaptureStdout();
        const bool found = FApp->Commands->Execute(nullptr, Name, params);
        std::string shown = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(found) << Name;
        return shown;
    }

    kvtest::TempDir FTemp;
    kvtest::ServiceLog FLog; // outlives the servers, which log through it
    std::unique_ptr<TWebAppService> FApp;
};

} // namespace

TEST_F(kvWebServices, StartAndStopFollowTheRegistry) {
    FApp->Start();
    EXPECT_EQ(FLog.Count("Server is not created yet"), 1u);
    AddServer("web");
    StartServers();
    EXPECT_TRUE(kvWebModules::WebServers().Started());
    FApp->Start();
    EXPECT_EQ(FLog.Count("Server is already started"), 1u);
    FApp->Stop();
    EXPECT_FALSE(kvWebModules::WebServers().Started());
    FApp->Stop();
    EXPECT_EQ(FLog.Count("Server is already stopped"), 1u);
}

TEST_F(kvWebServices, InfoCountsTheLiveConnections) {
    TWebAppServer* server = AddServer("web");
    StartServers();
    int sockets[3];
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(server->UsedPort())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int& fd : sockets) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(rtl::ProcessPendingUntil([server] { return server->Count() == 3; }, 30000));
    EXPECT_EQ(Command("info"), "Connection count:3\n");
    for (const int fd : sockets)
        ::close(fd);
}

TEST_F(kvWebServices, FlushAndTheCommandsThatDoNothing) {
    EXPECT_EQ(Command("Flush"), "All logs now flushed\n");
    EXPECT_EQ(Command("MakeCert"), "");
    EXPECT_EQ(Command("Reload"), "");
    EXPECT_EQ(FLog.Text(), "");
}

TEST_F(kvWebServices, OpenHandsTheModulesAddressToTheDesktop) {
    // A stand-in for the desktop's opener that records what it is given.
    const std::string bin = FTemp.File("bin");
    const std::string opened = FTemp.File("opened.txt");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened << "'\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const kvtest::ScopedEnvironment path("PATH", bin + ":" + std::getenv("PATH"));

    EXPECT_EQ(Command("Open"), "No server exists\n");
    TWebAppServer* server = AddServer("web");
    server->AddFileModule("docs", FTemp.Path().string());
    EXPECT_EQ(Command("Open"), "");
    EXPECT_EQ(FLog.Count("Server is not started"), 1u);
    StartServers();
    const std::string base = "http://localhost:" + server->UsedPort();

    EXPECT_EQ(Command("Open", {"DOCS"}), "");
    EXPECT_EQ(Command("Open", {"nothing"}), "");
    EXPECT_EQ(Command("Open"), "");
    const std::string expected = base + "/docs\n" + base + "/files\n";
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return ReadFile(opened).size() >= expected.size(); }, 30000));
    // The unknown name opened nothing; without a name the default module.
    // The openers run side by side, so their lines come in either order.
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(opened));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{base + "/docs", base + "/files"}));
}

TEST_F(kvWebServices, RenewalStartsWithThirtyDaysLeft) {
    const std::string saved = kvWebModules::AcmeDirectoryURL;
    // A certificate authority that is not there: every renewal fails at once.
    kvWebModules::AcmeDirectoryURL = "https://127.0.0.1:" + kvtest::ClosedPort() + "/dir";
    // A certificate made for N days has N days left within its first second,
    // N - 1 for the rest of its first day: 30 or 29 renews, 32 or 31 does not.
    struct Case {
        int Days; // 0: no certificate
        bool ChallengeDir;
        bool Renews;
    } cases[] = {
        {30, true, true}, {32, true, false}, {30, false, false}, {0, true, false}, {1, true, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Days << " days, challenge folder " << c.ChallengeDir);
        const std::string cert = FTemp.File("cert" + std::to_string(++number) + ".pem");
        if (c.Days > 0) MakeCertificate(cert, FTemp.File("key" + std::to_string(number) + ".pem"), c.Days);
        auto server = rtl::New<TWebAppServer>();
        server->CertificateFile = cert;
        server->PrivateKeyFile = FTemp.File("new-key" + std::to_string(number) + ".pem");
        server->SetAcmeDomain("localhost");
        server->SetAcmeEmail("admin@localhost");
        if (c.ChallengeDir) server->SetAcmeChallengeDir(FTemp.File("challenge"));
        EXPECT_EQ(server->AcmeRenewDaysBefore(), 30);
        const size_t before = FLog.Count("starting renewal");
        EXPECT_EQ(server->CheckRenewal(), c.Renews);
        EXPECT_EQ(FLog.Count("starting renewal"), before + (c.Renews ? 1 : 0));
        if (!c.Renews) continue;
        const auto line = [](int Days) {
            return "ACME: certificate expires in " + std::to_string(Days) + " day(s), starting renewal";
        };
        EXPECT_EQ(FLog.Count(line(c.Days)) + FLog.Count(line(c.Days - 1)), 1u) << FLog.Text();
        // A renewal that failed is tried again at the next check.
        server->WaitRenewal();
        EXPECT_NE(server->LastRenewError(), "");
        EXPECT_TRUE(server->CheckRenewal());
        server->WaitRenewal();
    }
    kvWebModules::AcmeDirectoryURL = saved;
}

TEST_F(kvWebServices, RenewCertRenewsTheFirstSecureServer) {
    if (::access(kvtest::kPebble.c_str(), X_OK) != 0) GTEST_SKIP() << kvtest::kPebble << " is not installed";
    kvtest::PebbleServer pebble;
    ASSERT_TRUE(pebble.Listening());
    const kvtest::ScopedEnvironment trustTestCA("SSL_CERT_FILE", pebble.Chain.CA.Cert);
    const std::string saved = kvWebModules::AcmeDirectoryURL;
    kvWebModules::AcmeDirectoryURL = pebble.DirectoryURL();

    AddServer("plain", false); // not secure: passed over
    TWebAppServer* first = AddServer("first", false);
    TWebAppServer* second = AddServer("second", false);
    for (TWebAppServer* server : {first, second}) {
        const std::string folder = FTemp.File(server->Name());
        server->SetIsSecure(true);
        server->CertificateFile = folder + "/cert.pem";
        server->PrivateKeyFile = folder + "/key.pem";
        server->SetAcmeDomain("localhost");
        server->SetAcmeEmail("admin@localhost");
        server->SetAcmeChallengeDir(folder + "/challenge");
    }
    first->SetAcmeEmail("");
    EXPECT_EQ(Command("RenewCert"), "");
    EXPECT_EQ(FLog.Count("Could not start: Exception: Domain and EMail must be defined"), 1u) << FLog.Text();
    EXPECT_FALSE(std::filesystem::exists(first->CertificateFile));

    first->SetAcmeEmail("admin@localhost");
    EXPECT_EQ(Command("RenewCert"), "");
    EXPECT_EQ(FLog.Count("Could not start:"), 1u) << FLog.Text();
    EXPECT_GT(kvWebModules::GetCertDaysLeft(first->CertificateFile), 30);
    EXPECT_EQ(FileMode(first->PrivateKeyFile), 0600);
    EXPECT_EQ(FileMode(FTemp.File("first") + "/acme-account.key"), 0600);
    EXPECT_FALSE(std::filesystem::exists(second->CertificateFile));
    kvWebModules::AcmeDirectoryURL = saved;
}

TEST_F(kvWebServices, RenewCertWithoutASecureServerDoesNothing) {
    AddServer("plain");
    EXPECT_EQ(Command("RenewCert"), "");
    EXPECT_EQ(FLog.Text(), "");
}
