#pragma once

// Clusters of the tests' own, beside the shared test cluster. A second,
// private PostgreSQL cluster for the tests that the shared test cluster cannot
// serve: it accepts SSL with a self-signed certificate for
// localhost and 127.0.0.1, and asks every role but postgres for its password
// (scram-sha-256). It is started by scripts/pgcluster on first use and stopped
// when the test program ends. Header only.

#include "base/db/kvcPostgre.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvctest {

// What the tool wrote; raises when it fails.
inline std::string RunOrRaise(const std::vector<std::string>& Argv) {
    int status = 0;
    std::string output = kvtest::RunTool(Argv, status);
    if (status != 0) throw std::runtime_error(Argv[0] + " failed: " + output);
    return output;
}

class TPGPrivateCluster {
public:
    // The role that must give its password, and that password (with a quote,
    // a backslash and a blank in it).
    static constexpr const char* UserName = "kv_secret_user";
    static constexpr const char* UserPassword = "It's a \\secret pass";

    // The cluster, started on first call; nullptr (with the reason in
    // Error()) when it could not be started.
    static TPGPrivateCluster* Get() {
        TPGPrivateCluster& cluster = Instance();
        if (!cluster.FTried) {
            cluster.FTried = true;
            try {
                cluster.Start();
            } catch (const std::exception& e) {
                cluster.FError = e.what();
            }
        }
        return cluster.FStarted ? &cluster : nullptr;
    }
    static const std::string& Error() { return Instance().FError; }

    const std::string& Port() const { return FPort; }
    // The CA file that verifies the server's certificate, and one that does not.
    std::string CAFile() const { return (FDir / "ssl" / "server.crt").string(); }
    std::string OtherCAFile() const { return (FDir / "ssl" / "other.crt").string(); }

    // A connection to database postgres as Host and User, not connected.
    std::unique_ptr<TkvcPGConnection> NewConnection(const std::string& Host, const std::string& User,
                                                    const std::string& Password) const {
        auto connection = rtl::New<TkvcPGConnection>();
        connection->SetHost(Host);
        connection->SetPort(FPort);
        connection->SetUserName(User);
        connection->SetPassword(Password);
        connection->SetResource("postgres");
        return connection;
    }

    ~TPGPrivateCluster() { Stop(); }

private:
    static TPGPrivateCluster& Instance() {
        static TPGPrivateCluster cluster;
        return cluster;
    }

    static std::string Run(const std::vector<std::string>& Argv) { return RunOrRaise(Argv); }

    // A self-signed certificate for localhost and 127.0.0.1.
    static void MakeCertificate(const std::filesystem::path& Cert, const std::filesystem::path& Key) {
        Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key.string(), "-out", Cert.string(),
             "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    }

    void Start() {
        FDir = std::filesystem::temp_directory_path() / ("kvpg-db-pg-private-" + std::to_string(::getpid()));
        const std::string info = Run({kvtest::SourcePath("../../scripts/pgcluster"), "start", FDir.string()});
        FRunning = true;
        const size_t at = info.find("port=");
        if (at == std::string::npos) throw std::runtime_error("pgcluster gave no port: " + info);
        FPort = info.substr(at + 5, info.find(' ', at) - at - 5);

        // Certificates and client rules, owned by the server's user.
        const std::filesystem::path ssl = FDir / "ssl";
        std::filesystem::create_directory(ssl);
        MakeCertificate(ssl / "server.crt", ssl / "server.key");
        MakeCertificate(ssl / "other.crt", ssl / "other.key");
        std::ofstream(FDir / "data" / "pg_hba.conf", std::ios::trunc) << "local all all trust\n"
                                                                      << "host all postgres 127.0.0.1/32 trust\n"
                                                                      << "host all all 127.0.0.1/32 scram-sha-256\n"
                                                                      << "host all postgres ::1/128 trust\n"
                                                                      << "host all all ::1/128 scram-sha-256\n";
        struct stat owner {};
        if (::stat(FDir.c_str(), &owner) != 0) throw std::runtime_error("cannot stat " + FDir.string());
        for (const auto& entry : std::filesystem::directory_iterator(ssl))
            if (::chown(entry.path().c_str(), owner.st_uid, owner.st_gid) != 0)
                throw std::runtime_error("cannot chown " + entry.path().string());
        if (::chown(ssl.c_str(), owner.st_uid, owner.st_gid) != 0) throw std::runtime_error("cannot chown ssl");
        std::filesystem::permissions(ssl / "server.key",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        std::unique_ptr<TkvcPGConnection> admin = NewConnection("127.0.0.1", "postgres", "");
        admin->Connect();
        const TPostgreMode mode;
        admin->Execute("alter system set ssl = on");
        admin->Execute("alter system set ssl_cert_file = " + mode.QuoteString((ssl / "server.crt").string()));
        admin->Execute("alter system set ssl_key_file = " + mode.QuoteString((ssl / "server.key").string()));
        admin->Execute(std::string("create role ") + UserName + " login password " + mode.QuoteString(UserPassword));
        admin->Execute("select pg_reload_conf()");
        WaitForSSL();
        FStarted = true;
    }

    // The reload takes effect a moment later.
    void WaitForSSL() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::unique_ptr<TkvcPGConnection> probe = NewConnection("127.0.0.1", "postgres", "");
            probe->SetSSLMode("require");
            try {
                probe->Connect();
                return;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        throw std::runtime_error("the private cluster does not take SSL");
    }

    void Stop() {
        if (!FRunning) return;
        FRunning = false;
        int status = 0;
        kvtest::RunTool({kvtest::SourcePath("../../scripts/pgcluster"), "stop", FDir.string()}, status);
    }

    std::filesystem::path FDir;
    std::string FPort;
    std::string FError;
    bool FTried = false;
    bool FStarted = false;
    bool FRunning = false;
};

// A cluster of one test's own, for tests that stop the server: made by
// scripts/pgcluster in a fresh folder, trusting postgres on loopback, and
// removed when the object goes. The shared test cluster is never stopped.
class TPGOwnCluster {
public:
    explicit TPGOwnCluster(const std::string& Name)
        : FDir(std::filesystem::temp_directory_path() / ("kvpg-db-" + Name + "-" + std::to_string(::getpid()))) {
        try {
            const std::string info = Run({kvtest::SourcePath("../../scripts/pgcluster"), "start", FDir.string()});
            FRunning = true;
            const size_t at = info.find("port=");
            if (at == std::string::npos) throw std::runtime_error("pgcluster gave no port: " + info);
            FPort = info.substr(at + 5, info.find(' ', at) - at - 5);
        } catch (const std::exception& e) {
            FError = e.what();
        }
    }
    ~TPGOwnCluster() {
        if (!FRunning) return;
        int status = 0;
        kvtest::RunTool({kvtest::SourcePath("../../scripts/pgcluster"), "stop", FDir.string()}, status);
    }
    TPGOwnCluster(const TPGOwnCluster&) = delete;
    TPGOwnCluster& operator=(const TPGOwnCluster&) = delete;

    bool Started() const { return !FPort.empty(); }
    const std::string& Error() const { return FError; }
    const std::string& Port() const { return FPort; }

    // A connection to database postgres as postgres, not connected.
    std::unique_ptr<TkvcPGConnection> NewConnection() const {
        auto connection = rtl::New<TkvcPGConnection>();
        connection->SetHost("127.0.0.1");
        connection->SetPort(FPort);
        connection->SetUserName("postgres");
        connection->SetResource("postgres");
        return connection;
    }

    // Stops the server at once, as a crash would: sessions are cut, nothing
    // is rolled back in an orderly way.
    void Crash() { Run(AsOwner({PGBin("pg_ctl"), "-D", (FDir / "data").string(), "-m", "immediate", "-w", "stop"})); }
    // Starts the stopped server again on its port.
    void Restart() {
        Run(AsOwner({PGBin("pg_ctl"), "-D", (FDir / "data").string(), "-l", (FDir / "server.log").string(), "-w", "-t",
                     "60", "-o",
                     "-c listen_addresses=127.0.0.1 -c port=" + FPort + " -c unix_socket_directories=" + FDir.string() +
                         " -c fsync=off",
                     "start"}));
    }

private:
    static std::string PGBin(const std::string& Tool) { return "/usr/lib/postgresql/15/bin/" + Tool; }
    // PostgreSQL refuses to run as root: its tools run as the folder's owner
    // then, as scripts/pgcluster does.
    static std::vector<std::string> AsOwner(std::vector<std::string> Argv) {
        if (::geteuid() != 0) return Argv;
        std::vector<std::string> argv{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        argv.insert(argv.end(), Argv.begin(), Argv.end());
        return argv;
    }
    static std::string Run(const std::vector<std::string>& Argv) { return RunOrRaise(Argv); }

    std::filesystem::path FDir;
    std::string FPort;
    std::string FError;
    bool FRunning = false;
};

} // namespace kvctest

// Skips the current test when the private cluster cannot run here.
#define KV_REQUIRE_PRIVATE_PG()                                                                                        \
    do {                                                                                                               \
        if (::kvctest::TPGPrivateCluster::Get() == nullptr)                                                            \
            GTEST_SKIP() << "no private PostgreSQL: " << ::kvctest::TPGPrivateCluster::Error();                        \
    } while (0)
