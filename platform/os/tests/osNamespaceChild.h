#pragma once

// Runs a piece of a test in a forked child inside new Linux namespaces (a user
// namespace mapped to root, plus network, mount or host-name namespaces), so a
// test can have a loopback of its own, change its sysctls, or bind a file over
// /etc/passwd without touching the machine. The child reports a failure as text.

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace ostest {

inline bool WriteFileText(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Sets the loopback interface of the current network namespace up.
inline bool BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// Takes a capability out of the process's effective and permitted sets.
inline bool DropCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[capability / 32].effective &= ~(1U << (capability % 32));
    data[capability / 32].permitted &= ~(1U << (capability % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// In a child with new host-name and mount namespaces: names the host and binds
// a password file whose one line makes the (mapped) root user that user.
inline std::string BecomeHostAndUser(const std::string& host, const std::string& passwdFile) {
    if (::sethostname(host.c_str(), host.size()) != 0) return "cannot set the host name";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(passwdFile.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
        return "cannot bind a password file";
    return {};
}

// What a Body answers when the machine lacks what the test needs inside the
// namespaces (a read-only /proc/sys in a container): the test skips.
inline std::string Unavailable(const std::string& why) { return "unavailable: " + why; }

struct TChildOutcome {
    bool Unavailable = false; // the namespaces could not be made
    int ExitStatus = -1;
    std::string Message; // the child's failure text, or why namespaces are unavailable
};

// Forks; the child enters a new user namespace (mapping the caller to root)
// with the given extra namespaces (CLONE_NEWNET ...), runs Body and exits 0
// when it answers "" or 1 with its text otherwise.
inline TChildOutcome RunInNamespaces(int extraNamespaces, const std::function<std::string()>& Body) {
    constexpr int unavailableStatus = 77;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return {false, -1, "pipe failed"};
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        auto report = [&](const std::string& text, int status) {
            (void)!::write(channel[1], text.data(), text.size());
            ::_exit(status);
        };
        if (::unshare(CLONE_NEWUSER | extraNamespaces) != 0)
            report(std::string("unshare: ") + std::strerror(errno), unavailableStatus);
        if (!WriteFileText("/proc/self/setgroups", "deny") ||
            !WriteFileText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFileText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            report(std::string("id maps: ") + std::strerror(errno), unavailableStatus);
        std::string failure;
        try {
            failure = Body();
        } catch (const std::exception& error) {
            failure = std::string("exception: ") + error.what();
        }
        const bool unavailable = failure.rfind(Unavailable(""), 0) == 0;
        report(failure, failure.empty() ? 0 : unavailable ? unavailableStatus : 1);
    }
    ::close(channel[1]);
    TChildOutcome outcome;
    if (pid < 0) {
        ::close(channel[0]);
        outcome.Message = "fork failed";
        return outcome;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.Message.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.Unavailable = outcome.ExitStatus == unavailableStatus;
    return outcome;
}

} // namespace ostest

// Runs Body in the namespaces; skips the test only when they cannot be made.
#define OSTEST_IN_NAMESPACES(extra, body)                                                                              \
    do {                                                                                                               \
        const ostest::TChildOutcome outcome_ = ostest::RunInNamespaces((extra), (body));                               \
        if (outcome_.Unavailable) GTEST_SKIP() << "namespaces are unavailable: " << outcome_.Message;                  \
        EXPECT_EQ(outcome_.ExitStatus, 0) << outcome_.Message;                                                         \
        EXPECT_EQ(outcome_.Message, "");                                                                               \
    } while (false)
