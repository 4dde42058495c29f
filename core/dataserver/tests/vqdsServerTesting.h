#pragma once

// Helpers of the data-server tests: the host program started on a free
// loopback port from a .conf the test writes, and the python3 client.

#include "base/db/kvcFirebird.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"
#include "testing/kvcFBServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The test library's report of a failure outside an assertion, declared
// again as weak: a program that links no test library (a benchmark that
// starts the host) has none, and only writes the failure.
namespace testing::internal {
[[gnu::weak]] void ReportFailureInUnknownLocation(TestPartResult::Type Type, const std::string& Message);
} // namespace testing::internal

namespace vqdstest {

// Fails the running test with Message, in a test program; written to the
// standard error in any program.
inline void FailTheTest(const std::string& Message) {
    std::fprintf(stderr, "%s\n", Message.c_str());
    if (&testing::internal::ReportFailureInUnknownLocation != nullptr)
        testing::internal::ReportFailureInUnknownLocation(testing::TestPartResult::kNonFatalFailure, Message);
}

inline const std::string Secret = "s3cret-of-the-test";
inline const std::string AdminSecret = "admin-of-the-test";

// The host program on its own .conf; stopped with SIGTERM when it goes.
class THost {
public:
    explicit THost(const std::string& ExtraSettings = {}) {
        std::filesystem::create_directories(FDir.Path() / "lite");
        ConfigFile = FDir.File("vqdataserver.conf");
        std::ofstream(ConfigFile) << "Port=0\nSecret=" << Secret << "\nAdminSecret=" << AdminSecret
                                  << "\nSQLiteFolders=" << LiteFolder() << "\nServiceName=vqds-test\n"
                                  << ExtraSettings;
        Start();
    }
    ~THost() { Stop(); }
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    void Start() {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = KV_DATASERVER;
        std::vector<char*> argv{program.data(), ConfigFile.data(), nullptr};
        if (::posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        FOutput = out[0];
        const std::string text = ReadLine(StopWait);
        const size_t colon = text.rfind(':');
        if (text.rfind("listening ", 0) == 0 && colon != std::string::npos) Port = std::stoi(text.substr(colon + 1));
    }

    // The host's next line of output without its end; empty when none came
    // within Wait or the output ended.
    std::string ReadLine(std::chrono::milliseconds Wait = StopWait) {
        const auto deadline = std::chrono::steady_clock::now() + Wait;
        size_t end = 0;
        while ((end = FPending.find('\n')) == std::string::npos && FOutput >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd watched{FOutput, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return {};
            char bytes[256];
            const ssize_t count = ::read(FOutput, bytes, sizeof bytes);
            if (count <= 0) return {};
            FPending.append(bytes, static_cast<size_t>(count));
        }
        if (end == std::string::npos) return {};
        std::string line = FPending.substr(0, end);
        FPending.erase(0, end + 1);
        return line;
    }

    // Sends Signal and returns at once (Stop waits for the end).
    void Signal(int Signal) {
        if (FPid > 0) ::kill(FPid, Signal);
    }

    // Stops and starts again on the same port: a new server ID.
    void Restart() {
        Stop();
        std::ifstream in(ConfigFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string conf = text.str();
        if (conf.rfind("Port=0\n", 0) == 0) conf.replace(0, 6, "Port=" + std::to_string(Port));
        std::ofstream(ConfigFile) << conf;
        Start();
    }

    // Signal (SIGTERM or SIGINT); the host's exit status (-1 when it did not
    // end normally). A host that has not ended StopWait after the signal is
    // killed, which fails the running test, so that a hung host shows there
    // instead of hanging the run.
    int Stop(int Signal = SIGTERM) {
        if (FPid <= 0) return FStatus;
        ::kill(FPid, Signal);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + StopWait;
        pid_t ended = 0;
        while ((ended = ::waitpid(FPid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            FailTheTest("the data server (pid " + std::to_string(FPid) + ") did not stop within " +
                        std::to_string(StopWait.count()) + " s of signal " + std::to_string(Signal) + ": killed");
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, &status, 0);
        }
        FPid = -1;
        if (FOutput >= 0) ::close(FOutput);
        FOutput = -1;
        FPending.clear();
        FStatus = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return FStatus;
    }

    // Well past the host's own bound on its stop (StopGraceSeconds, host/vqdsHost.cpp).
    static constexpr std::chrono::seconds StopWait{60};

    std::string LiteFolder() const { return (FDir.Path() / "lite").string(); }
    std::string File(const std::string& Name) const { return FDir.File(Name); }

    std::string ConfigFile;
    int Port = 0;

private:
    kvtest::TempDir FDir;
    pid_t FPid = -1;
    int FOutput = -1;     // the host's standard output
    std::string FPending; // read from it past the last line taken
    int FStatus = -1;
};

// A new database file on the Firebird test server; its path.
inline std::string CreateFirebirdDatabase(const kvctest::TFBServer& Server, const std::string& Name) {
    const std::string path = Server.DatabasePath(Name);
    auto direct = rtl::New<TkvcFBConnection>();
    direct->SetHost("127.0.0.1");
    direct->SetPort(Server.Port());
    direct->SetUserName("SYSDBA");
    direct->SetPassword(Server.Password);
    direct->CreateDatabase(path, false);
    return path;
}

// Runs a check group of the python3 client; its output, and the exit status.
inline std::string RunClient(const std::vector<std::string>& Args, int& Status) {
    std::vector<std::string> argv{"python3", kvtest::SourcePath("tests/vqdsClient.py")};
    argv.insert(argv.end(), Args.begin(), Args.end());
    return kvtest::RunTool(argv, Status);
}

} // namespace vqdstest
