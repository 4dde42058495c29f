#pragma once

// Helpers of the TLS tests: the openssl command-line tool run as a child
// process with a fixed argument vector, test certificates made with it in a
// temp dir, loopback sockets, and a capture of the log.

#include "base/net/kvLogs.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kvtest {

// A file descriptor closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : FFd(fd) {}
    Fd(Fd&& other) noexcept : FFd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~Fd() { Reset(); }
    int Get() const { return FFd; }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (FFd >= 0) ::close(FFd);
        FFd = fd;
    }

private:
    int FFd = -1;
};

// The openssl tool run with an argument vector; its standard output and error
// are read together.
class OpenSSLProcess {
public:
    explicit OpenSSLProcess(const std::vector<std::string>& args) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        FInput.Reset(input[1]);
        FOutput.Reset(output[0]);
        Fd childIn(input[0]), childOut(output[1]);
        ::fcntl(FOutput.Get(), F_SETFL, O_NONBLOCK);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childIn.Get(), 0);
        posix_spawn_file_actions_adddup2(&actions, childOut.Get(), 1);
        posix_spawn_file_actions_adddup2(&actions, childOut.Get(), 2);
        std::vector<std::string> argv{"openssl"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const int error = ::posix_spawnp(&FPid, "openssl", &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start openssl");
    }
    ~OpenSSLProcess() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            Wait(5000);
        }
    }
    OpenSSLProcess(const OpenSSLProcess&) = delete;
    OpenSSLProcess& operator=(const OpenSSLProcess&) = delete;

    void Write(const std::string& text) {
        if (::write(FInput.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("write to openssl");
    }
    void CloseInput() { FInput.Reset(); }

    // Reads until the output holds text; false when the time runs out or the
    // output ends first.
    bool WaitFor(const std::string& text, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (FText.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Reads to the end of the output and waits for the exit; the exit code,
    // or -1 when it does not end in time (it is then killed).
    int Wait(int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (FPid > 0) {
            int status = 0;
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                while (ReadSome(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(FPid, SIGKILL);
                ::waitpid(FPid, &status, 0);
                FPid = -1;
                return -1;
            }
            ReadSome(20);
        }
        return -1;
    }
    const std::string& Output() const { return FText; }

private:
    // Reads what is there within the time; false at the end of the output.
    bool ReadSome(int timeoutMs) {
        if (FOutput.Get() < 0) return false;
        pollfd fd{FOutput.Get(), POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(FOutput.Get(), buffer, sizeof(buffer));
        if (n == 0) {
            FOutput.Reset();
            return false;
        }
        if (n > 0) FText.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t FPid = -1;
    Fd FInput, FOutput;
    std::string FText;
};

// Runs openssl to its end; fails the test when it exits with an error.
inline std::string RunOpenSSL(const std::vector<std::string>& args) {
    OpenSSLProcess process(args);
    process.CloseInput();
    const int code = process.Wait(60000);
    EXPECT_EQ(code, 0) << process.Output();
    return process.Output();
}

// A key and a certificate in PEM files.
struct CertFiles {
    std::string Cert, Key;
};

// A self-signed certificate on a new P-256 key.
inline CertFiles MakeSelfSigned(const TempDir& dir, const std::string& name, const std::string& subject,
                                const std::string& altNames) {
    CertFiles files{dir.File(name + ".pem"), dir.File(name + ".key")};
    RunOpenSSL({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                files.Key, "-out", files.Cert, "-days", "2", "-subj", subject, "-addext",
                "subjectAltName=" + altNames});
    return files;
}

// A CA, and a leaf for localhost and 127.0.0.1 that it signed.
struct ChainFiles {
    CertFiles CA, Leaf;
};

inline ChainFiles MakeChain(const TempDir& dir) {
    ChainFiles chain;
    chain.CA = CertFiles{dir.File("ca.pem"), dir.File("ca.key")};
    RunOpenSSL({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                chain.CA.Key, "-out", chain.CA.Cert, "-days", "2", "-subj", "/CN=Test CA", "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    chain.Leaf = CertFiles{dir.File("leaf.pem"), dir.File("leaf.key")};
    const std::string request = dir.File("leaf.csr");
    RunOpenSSL({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                chain.Leaf.Key, "-out", request, "-subj", "/CN=localhost", "-addext",
                "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    RunOpenSSL({"x509", "-req", "-in", request, "-CA", chain.CA.Cert, "-CAkey", chain.CA.Key, "-CAcreateserial",
                "-days", "2", "-copy_extensions", "copy", "-out", chain.Leaf.Cert});
    return chain;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// A listening TCP socket on 127.0.0.1 with a port of the system's choice.
class LoopbackListener {
public:
    LoopbackListener() : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(FSocket.Get(), 4) != 0 ||
            ::getsockname(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("listen on loopback");
        FPort = ntohs(address.sin_port);
    }
    uint16_t Port() const { return FPort; }
    // The next connection, or an empty Fd when none comes in time.
    Fd Accept(int timeoutMs = 10000) {
        pollfd fd{FSocket.Get(), POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) return Fd();
        return Fd(::accept4(FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    Fd FSocket;
    uint16_t FPort = 0;
};

// A TCP connection to 127.0.0.1:port.
inline Fd ConnectLoopback(uint16_t port) {
    Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("connect to loopback");
    return socket;
}

// The port an `openssl s_server -accept 127.0.0.1:0` listens on, read from its
// "ACCEPT 127.0.0.1:<port>" line.
inline uint16_t AcceptedPort(OpenSSLProcess& server) {
    const std::string marker = "ACCEPT 127.0.0.1:";
    if (!server.WaitFor(marker) || !server.WaitFor("\n")) return 0;
    const size_t at = server.Output().find(marker) + marker.size();
    return static_cast<uint16_t>(std::stoi(server.Output().substr(at)));
}

// Collects what is logged, at every level, while it lives.
class LogCapture {
public:
    LogCapture() {
        kvLogs::Log()->Clear();
        kvLogs::InstallEventLog(
            [this](const std::string& line) {
                std::lock_guard lock(FLock);
                FLines.push_back(line);
            },
            lglDebug);
    }
    ~LogCapture() { kvLogs::Log()->Clear(); }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(FLock);
        return FLines;
    }

private:
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

} // namespace kvtest
