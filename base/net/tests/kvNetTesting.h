#pragma once

// Helpers of the network tests: loopback peers that behave in a known way.

#include "base/net/kvSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace kvtest {

// The machine can bind the IPv6 loopback address.
inline bool HasIPv6Loopback() {
    const int handle = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (handle < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(handle);
    return bound;
}

inline std::string PortOf(int Handle) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(Handle, reinterpret_cast<sockaddr*>(&address), &length);
    return std::to_string(ntohs(address.sin_port));
}

// A socket on 127.0.0.1 bound to a free port, listening or not.
inline int LoopbackSocket(bool Listening, int Backlog = 16) {
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (Listening) ::listen(handle, Backlog);
    return handle;
}

// A port of 127.0.0.1 on which nothing listens (connections are refused).
inline std::string ClosedPort() {
    const int handle = LoopbackSocket(false);
    const std::string port = PortOf(handle);
    ::close(handle);
    return port;
}

// A TCP connection to the port of 127.0.0.1 can be made.
inline bool Accepts(const std::string& Port) {
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(Port)));
    const bool connected = ::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(handle);
    return connected;
}

// A listener on 127.0.0.1 whose accept queue is full and never drained: the
// kernel drops further connection requests, so a connect to Port() hangs
// until its own time-out.
class FullBacklogListener {
public:
    FullBacklogListener() : FListener(LoopbackSocket(true, 0)) {
        sockaddr_in target{};
        socklen_t length = sizeof target;
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&target), &length);
        for (int i = 0; i < 16; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(client, reinterpret_cast<sockaddr*>(&target), sizeof target);
            FQueued.push_back(client);
            pollfd watched{client, POLLOUT, 0};
            if (::poll(&watched, 1, 200) == 0) {
                FFull = true; // this one hangs: the queue is full
                break;
            }
        }
    }
    ~FullBacklogListener() {
        for (const int client : FQueued)
            ::close(client);
        ::close(FListener);
    }
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    std::string Port() const { return PortOf(FListener); }
    bool Full() const { return FFull; }

private:
    int FListener;
    std::vector<int> FQueued;
    bool FFull = false;
};

// Milliseconds since Start.
inline long long ElapsedMs(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace kvtest
