#pragma once

// Debian's pebble, a test-only ACME server, run on loopback by a test.

#include "kvNetTesting.h"
#include "kvTlsTesting.h"

#include "base/net/kvOpenSSL.h"

#include "testing/kvTempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kvtest {

inline const std::string kPebble = "/usr/bin/pebble";

// pebble with its own configuration, TLS certificate and ports in a temp dir;
// it always hands an account the authorization it validated before. With
// AlwaysValid it issues at once (every challenge counts as valid); otherwise
// it fetches the http-01 challenge from the domain's HttpPort.
class PebbleServer {
public:
    explicit PebbleServer(bool AlwaysValid = true, const std::string& HttpPort = ClosedPort()) {
        kvOpenSSL::InitOpenSSL();
        Chain = MakeChain(FDir);
        // A port found closed may be taken by another test before pebble binds
        // it; pebble then exits, and is started again on other ports.
        for (int attempt = 0; attempt < 5 && !Listening(); ++attempt)
            Start(AlwaysValid, HttpPort);
    }
    ~PebbleServer() { Stop(); }
    PebbleServer(const PebbleServer&) = delete;
    PebbleServer& operator=(const PebbleServer&) = delete;

    bool Listening() const { return FPid > 0 && Accepts(Port); }
    std::string DirectoryURL() const { return "https://localhost:" + Port + "/dir"; }
    std::string LogFile() const { return FDir.File("pebble.log"); }

    std::string Port;
    ChainFiles Chain;

private:
    void Start(bool AlwaysValid, const std::string& HttpPort) {
        Stop();
        Port = ClosedPort();
        const std::string config = FDir.File("pebble-config.json");
        WriteFile(config, R"({"pebble": {"listenAddress": "127.0.0.1:)" + Port +
                              R"(", "managementListenAddress": "127.0.0.1:)" + ClosedPort() + R"(", "certificate": ")" +
                              Chain.Leaf.Cert + R"(", "privateKey": ")" + Chain.Leaf.Key + R"(", "httpPort": )" +
                              HttpPort + R"(, "tlsPort": )" + ClosedPort() +
                              R"(, "ocspResponderURL": "", "externalAccountBindingRequired": false}})");

        std::vector<std::string> environment{"PEBBLE_WFE_NONCEREJECT=0", "PEBBLE_VA_NOSLEEP=1",
                                             "PEBBLE_AUTHZREUSE=100"};
        if (AlwaysValid) environment.emplace_back("PEBBLE_VA_ALWAYS_VALID=1");
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string_view(*variable).substr(0, 7) != "PEBBLE_") environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{kPebble, "-config", config};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = LogFile();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawn(&FPid, kPebble.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 200 && FPid > 0 && !Accepts(Port); ++i) {
            if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
                FPid = -1; // it could not bind its ports
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The management port is bound just after the directory's: give a
        // failure there the moment it takes to end the process.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (FPid > 0 && ::waitpid(FPid, nullptr, WNOHANG) == FPid) FPid = -1;
    }

    void Stop() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
        FPid = -1;
    }

    TempDir FDir;
    pid_t FPid = -1;
};

} // namespace kvtest
