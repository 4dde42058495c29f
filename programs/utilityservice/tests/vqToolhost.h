#pragma once

// The program as a new user runs it, for the tests that drive it over HTTP
// (header only): a fresh HOME, started on a free loopback port, and curl.

#include "platform/os/osProcess.h"

#include "testing/kvRunTool.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vqtest {

namespace fs = std::filesystem;

inline std::string FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return std::to_string(ntohs(address.sin_port));
}

inline fs::perms ModeOf(const fs::path& Path) {
    return fs::status(Path).permissions() & fs::perms::all;
}

// The program as a new user runs it: a fresh HOME, its work folder there,
// started with its console ("-start") on a free port; it ends when its
// standard input closes.
class TToolhost {
public:
    TToolhost(const fs::path& Home, std::vector<std::string> Settings, const std::string& APort = FreePort())
        : FHome(Home), Port(APort) {
        osProcess::TCommand command;
        command.Args = {"env", "HOME=" + Home.string(), TOOLHOST_PROGRAM, "port=" + Port, "-start"};
        command.Args.insert(command.Args.end(), Settings.begin(), Settings.end());
        command.WorkingFolder = Home.string();
        command.PipeStdIn = true;
        command.StdErr = osProcess::TOutput::ToStdOut;
        if (!FChild.Start(command)) throw std::runtime_error("toolhost did not start");
        FReader = std::thread([this] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(FChild.StdOutFd(), buffer, sizeof buffer)) > 0;) {
                const std::lock_guard lock(FLock);
                FOutput.append(buffer, static_cast<size_t>(got));
            }
        });
        const bool secure = std::find(Settings.begin(), Settings.end(), "ssl=yes") != Settings.end();
        for (int i = 0; i < 200 && Curl({"-k", URL(secure) + "/fs/auth"}).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~TToolhost() {
        FChild.CloseStdIn();
        if (!FChild.WaitFor(20000)) FChild.Kill(SIGKILL);
        FReader.join();
        FChild.CloseStdOut();
    }
    std::string URL(bool Secure = false) const {
        return std::string(Secure ? "https" : "http") + "://127.0.0.1:" + Port;
    }
    std::string Output() {
        const std::lock_guard lock(FLock);
        return FOutput;
    }
    static std::string Curl(std::vector<std::string> Args) {
        Args.insert(Args.begin(), {"curl", "-s", "--max-time", "20"});
        return kvtest::RunTool(Args);
    }
    // A console command run by a second process on the same work folder.
    std::string Command(std::vector<std::string> Args) const {
        Args.insert(Args.begin(), "port=" + Port);
        return RunCommand(FHome, Args);
    }
    static std::string RunCommand(const fs::path& Home, const std::vector<std::string>& Args) {
        std::vector<std::string> args{"env", "-C", Home.string(), "HOME=" + Home.string(), TOOLHOST_PROGRAM, "-silent"};
        args.insert(args.end(), Args.begin(), Args.end());
        return kvtest::RunTool(args);
    }

private:
    fs::path FHome;

public:
    const std::string Port;

private:
    osProcess::TChild FChild;
    std::thread FReader;
    std::mutex FLock;
    std::string FOutput;
};

// What the README tells a client to send as the password.
inline std::string ClientHash(const std::string& Password) {
    return kvtest::RunTool({"/usr/bin/python3", "-c",
                            "import hashlib,sys; print(hashlib.sha256((sys.argv[1] + '-MOLEBRIX-TU').encode())"
                            ".hexdigest(), end='')",
                            Password});
}

inline std::string LogIn(const TToolhost& Host, const std::string& User, const std::string& Hash) {
    return TToolhost::Curl({"-X", "POST", Host.URL() + "/fs/auth", "-H", "Content-Type: application/json", "-d",
                            "{\"username\":\"" + User + "\",\"password\":\"" + Hash + "\"}"});
}

inline std::string Member(const std::string& JSON, const std::string& Name) {
    const size_t at = JSON.find("\"" + Name + "\": \"");
    if (at == std::string::npos) return {};
    const size_t start = at + Name.size() + 5;
    return JSON.substr(start, JSON.find('"', start) - start);
}

} // namespace vqtest
