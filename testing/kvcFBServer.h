/*
 * Prepares a complete private server folder, starts the server in it and waits for its port, all
 * inside the TFBServer constructor. No step throws for a missing installation or a failed start:
 * the constructor returns early and Ready() stays false, so a test asks Ready() before it uses the
 * port or password. The destructor ends the process before the folder member is removed. TRelay is
 * independent of the server class and needs only a port number; one thread of its own does all its
 * socket traffic, and Cut() reaches that thread through a flag and a pipe.
 */
#pragma once

// A Firebird server of the test's own (header only): /usr/sbin/firebird run
// in the foreground on a free loopback port with a private configuration,
// security database and lock folder in a temporary folder, and a SYSDBA
// password set by the test. As root it runs as the user "firebird". The
// server reads its aliases (databases.conf) only when it starts, so a test
// names them when it makes the server. Also a TCP relay between a client and
// that server that the test can cut.

#include "testing/kvTempDir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kvctest {

inline constexpr const char* FirebirdServerBinary = "/usr/sbin/firebird";
inline constexpr const char* FirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
inline constexpr const char* FirebirdSecurityDB = "/var/lib/firebird/3.0/system/security3.fdb";

// The address leaves the port at 0, so the kernel picks an unused one and getsockname reads it
// back. The socket is closed before the return so that the server can bind the same number.
inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Only tests whether something accepts on the port: the connection is closed at once and no
// Firebird traffic is sent.
inline bool CanConnect(int Port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(Port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Starts Args with the test's environment plus Extra; the child's pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& Args, const std::vector<std::string>& Extra) {
    // Extra comes first because getenv returns the first match, so these entries win over
    // inherited ones with the same name.
    std::vector<std::string> environment(Extra);
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    // The pointers refer into the strings of Args and environment. They are collected only once
    // environment is complete, since a growing vector would move its strings and leave them
    // dangling.
    std::vector<char*> argv, envp;
    for (const std::string& a : Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so Args[0] must be a full path, and Args must not be
    // empty.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// An alias of the server's databases.conf: a name that clients attach to
// ("host/port:Name") and the file it stands for in the server's data folder.
struct TFBAlias {
    std::string Name;
    std::string FileName;
};

class TFBServer {
public:
    explicit TFBServer(const std::vector<TFBAlias>& Aliases = {}) {
        if (!std::filesystem::exists(FirebirdServerBinary) || !std::filesystem::exists(FirebirdSecurityDB)) return;
        namespace fs = std::filesystem;
        const fs::path root = Dir.Path();
        fs::create_directories(root / "lock");
        fs::create_directories(root / "data");
        // The installed parts are linked rather than copied; the server finds them because
        // FIREBIRD names this folder as its root.
        for (const char* name : {"intl", "plugins", "lib", "UDF", "firebird.msg", "fbtrace.conf", "plugins.conf"})
            fs::create_symlink(fs::path(FirebirdRoot) / name, root / name);
        // A copy, so that setting the SYSDBA password leaves the system's own security database
        // unchanged.
        fs::copy_file(FirebirdSecurityDB, root / "security3.fdb");
        PortNumber = FreeLoopbackPort();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before isql and the server read it. Srp here must match the plugin named in users.sql,
        // or the login made there would not be found.
        std::ofstream(root / "firebird.conf") << "RemoteServicePort = " << PortNumber
                                              << "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = "
                                              << (root / "security3.fdb").string()
                                              << "\nAuthServer = Srp\nUserManager = Srp\n";
        {
            std::ofstream aliases(root / "databases.conf");
            for (const TFBAlias& alias : Aliases)
                aliases << alias.Name << " = " << (root / "data" / alias.FileName).string() << "\n";
        }
        std::mt19937_64 random(std::random_device{}());
        // At most nine digits follow "Pw", without padding: a remainder of 42 gives "Pw42".
        // Letters and digits alone need no escaping inside the quoted SQL text.
        Password = "Pw" + std::to_string(random() % 1000000000);
        std::ofstream(root / "users.sql") << "create or alter user SYSDBA password '" << Password
                                          << "' using plugin Srp;\ncommit;\nexit;\n";
        const std::vector<std::string> environment = {"FIREBIRD=" + root.string(),
                                                      "FIREBIRD_LOCK=" + (root / "lock").string()};
        // Runs before the server starts and opens the security database by its file path, so no
        // login to a server is needed to create the first user.
        const pid_t isql = Spawn({"/usr/bin/isql-fb", "-q", "-user", "sysdba", "-i", (root / "users.sql").string(),
                                  (root / "security3.fdb").string()},
                                 environment);
        int status = 0;
        if (isql <= 0 || ::waitpid(isql, &status, 0) != isql || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
        std::vector<std::string> command = {FirebirdServerBinary};
        if (::geteuid() == 0) {
            // Never as root: the server and its files belong to "firebird".
            const passwd* user = ::getpwnam("firebird");
            if (user == nullptr) return;
            // Done after isql so that files it created change owner too. lchown changes the links
            // themselves, not the installed files they point to. The iterator does not visit root,
            // hence the separate chown.
            for (const auto& entry : fs::recursive_directory_iterator(root))
                (void)::lchown(entry.path().c_str(), user->pw_uid, user->pw_gid);
            (void)::chown(root.c_str(), user->pw_uid, user->pw_gid);
            // setpriv replaces itself with the server, so the pid from Spawn is the server's own
            // and can be signalled and waited for.
            command = {"/usr/bin/setpriv", "--reuid=firebird", "--regid=firebird", "--clear-groups",
                       FirebirdServerBinary};
        }
        FPid = Spawn(command, environment);
        // Ready when it listens; gone if it ended.
        for (int attempt = 0; attempt < 200 && FPid > 0; ++attempt) {
            // Tried up to 200 times with 50 ms pauses, about 10 seconds. If time runs out, FReady
            // stays false but FPid is kept, so the destructor still stops the process.
            if (CanConnect(PortNumber)) {
                FReady = true;
                return;
            }
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                // The child has been reaped and its pid may be reused, so the destructor must not
                // signal it.
                FPid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~TFBServer() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGTERM);
        // Allows about 5 seconds (100 times 50 ms) for an orderly shutdown before SIGKILL. The
        // last waitpid blocks, so the process is gone before Dir is deleted.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (::waitpid(FPid, nullptr, WNOHANG) == FPid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    TFBServer(const TFBServer&) = delete;
    TFBServer& operator=(const TFBServer&) = delete;

    bool Ready() const { return FReady; }
    std::string Port() const { return std::to_string(PortNumber); }
    // A path for a database in a folder the server may write.
    std::string DatabasePath(const std::string& Name) const { return (Dir.Path() / "data" / Name).string(); }

    kvtest::TempDir Dir;
    int PortNumber = 0;
    std::string Password;

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// Passes bytes between the clients that connect to Port() and a target port
// on loopback, until Cut() closes every connection and stops accepting.
class TRelay {
public:
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns; the backlog holds it until Run accepts.
    explicit TRelay(int TargetPort) : FTarget(TargetPort) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FListen, 8);
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        (void)::pipe2(FWake, O_CLOEXEC);
        FThread = std::thread([this] { Run(); });
    }
    ~TRelay() {
        Cut();
        FThread.join();
        ::close(FWake[0]);
        ::close(FWake[1]);
    }
    TRelay(const TRelay&) = delete;
    TRelay& operator=(const TRelay&) = delete;

    int Port() const { return FPort; }
    std::string PortText() const { return std::to_string(FPort); }
    // May be called repeatedly and from another thread: exchange lets only the first call write.
    // It just wakes the relay thread, which then closes the connections itself; the destructor's
    // join waits for that.
    void Cut() {
        if (!FCut.exchange(true)) (void)!::write(FWake[1], "x", 1);
    }

private:
    void Run() {
        std::vector<std::pair<int, int>> pairs;
        while (!FCut) {
            // Rebuilt each round in a fixed layout: wake pipe, listener, then two entries per
            // pair. Run relies on these positions below.
            std::vector<pollfd> fds = {{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
            for (const auto& [client, server] : pairs) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) break;
            if (fds[0].revents) break;
            // A pair added here has no entry in fds yet, so it is first served in the next round.
            if (fds[1].revents & POLLIN) Accept(pairs);
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // Entries 2 and 3 belong to pair 0, 4 and 5 to pair 1: for i = 5, (5 - 2) / 2 = 1.
                const auto& pair = pairs[(i - 2) / 2];
                const int from = fds[i].fd;
                const int to = from == pair.first ? pair.second : pair.first;
                char buffer[65536];
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                // Passes the end of one direction on to the other side, while bytes may still flow
                // the opposite way.
                if (n <= 0) {
                    ::shutdown(to, SHUT_WR);
                    continue;
                }
                // write may take only part: if 4 of 10 bytes go out, the next call sends the
                // remaining 6 from buffer + 4.
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t w = ::write(to, buffer + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) break;
                    sent += w;
                }
            }
        }
        for (const auto& [client, server] : pairs) {
            ::shutdown(client, SHUT_RDWR);
            ::shutdown(server, SHUT_RDWR);
            ::close(client);
            ::close(server);
        }
        ::close(FListen);
    }

    void Accept(std::vector<std::pair<int, int>>& Pairs) {
        const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(FTarget));
        // With the target unreachable the client is closed at once, so it sees its connection end
        // instead of waiting for an answer.
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        Pairs.emplace_back(client, server);
    }

    int FTarget;
    int FListen = -1;
    int FPort = 0;
    int FWake[2] = {-1, -1};
    std::atomic<bool> FCut{false};
    std::thread FThread;
};

} // namespace kvctest
