#include "platform/os/osPing.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace osPing {

namespace {

// The ICMP echo header: type, code, checksum, identifier, sequence number.
constexpr size_t EchoHeaderSize = 8;
// The reply buffer: an IP header of at most 60 bytes and the echo header fit.
constexpr size_t ReplyBufferSize = 128;

class TSocket {
public:
    explicit TSocket(int fd) : FFd(fd) {}
    ~TSocket() {
        if (FFd >= 0) ::close(FFd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

// A datagram ICMP socket where ping_group_range allows it, else a raw one
// that sees echo replies only; -1 when neither may be opened.
int OpenEchoSocket(TEchoSocket& kind) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        kind = TEchoSocket::Datagram;
        return fd;
    }
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        kind = TEchoSocket::None;
        return -1;
    }
    icmp_filter filter{};
    filter.data = ~(1U << ICMP_ECHOREPLY);
    (void)::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter); // a mere optimisation
    kind = TEchoSocket::Raw;
    return fd;
}

uint16_t InternetChecksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 != 0) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Identifier and sequence number of the next echo of this process: distinct
// for calls from several threads, so that each recognises its own reply on a
// raw socket (which sees every reply to the host).
struct TEchoTag {
    uint16_t Identifier;
    uint16_t Sequence;
};

TEchoTag NextTag() {
    static std::atomic<uint32_t> counter{0};
    const uint32_t n = counter.fetch_add(1);
    return {static_cast<uint16_t>((static_cast<uint32_t>(::getpid()) ^ (n >> 16)) & 0xFFFF),
            static_cast<uint16_t>(n & 0xFFFF)};
}

bool SendEcho(int fd, const sockaddr_in& target, const TEchoTag& tag) {
    uint8_t packet[EchoHeaderSize] = {ICMP_ECHO, 0, 0, 0};
    packet[4] = static_cast<uint8_t>(tag.Identifier >> 8);
    packet[5] = static_cast<uint8_t>(tag.Identifier);
    packet[6] = static_cast<uint8_t>(tag.Sequence >> 8);
    packet[7] = static_cast<uint8_t>(tag.Sequence);
    const uint16_t checksum = InternetChecksum(packet, sizeof packet);
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum);
    return ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) ==
           static_cast<ssize_t>(sizeof packet);
}

// Whether a received packet is the reply to our echo. A raw socket hands the
// IP header too and sees replies meant for other pingers; a datagram socket
// hands the ICMP message alone, already sorted to us by the kernel (which
// sets the identifier itself).
bool IsOurReply(const uint8_t* data, size_t size, TEchoSocket kind, const sockaddr_in& from, const sockaddr_in& target,
                const TEchoTag& tag) {
    if (kind == TEchoSocket::Raw) {
        if (size < 20) return false;
        const size_t ipHeader = static_cast<size_t>(data[0] & 0x0F) * 4;
        if (ipHeader < 20 || size < ipHeader) return false;
        data += ipHeader;
        size -= ipHeader;
        if (from.sin_addr.s_addr != target.sin_addr.s_addr) return false;
    }
    if (size < EchoHeaderSize || data[0] != ICMP_ECHOREPLY || data[1] != 0) return false;
    const auto sequence = static_cast<uint16_t>(data[6] << 8 | data[7]);
    if (sequence != tag.Sequence) return false;
    if (kind == TEchoSocket::Raw) {
        const auto identifier = static_cast<uint16_t>(data[4] << 8 | data[5]);
        if (identifier != tag.Identifier) return false;
    }
    return true;
}

bool AwaitReply(int fd, TEchoSocket kind, const sockaddr_in& target, const TEchoTag& tag, uint32_t timeoutMS) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMS);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        uint8_t buffer[ReplyBufferSize];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0 && errno != EINTR && errno != EAGAIN) return false;
        if (got > 0 && IsOurReply(buffer, static_cast<size_t>(got), kind, from, target, tag)) return true;
        if (left <= 0) return false;
    }
}

} // namespace

bool ResolveIPv4(const std::string& host, in_addr& address) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address.s_addr != htonl(INADDR_ANY);
}

TEchoResult Echo(const std::string& Host, uint32_t TimeoutMS) {
    TEchoResult result;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (!ResolveIPv4(Host, target.sin_addr)) return result;
    result.Resolved = true;
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &target.sin_addr, dotted, sizeof dotted);
    result.Address = dotted;

    TSocket socket(OpenEchoSocket(result.Socket));
    if (socket.Fd() < 0) return result;
    const TEchoTag tag = NextTag();
    if (!SendEcho(socket.Fd(), target, tag)) return result;
    result.Answered = AwaitReply(socket.Fd(), result.Socket, target, tag, TimeoutMS);
    return result;
}

bool Ping(const std::string& Host, uint32_t TimeoutMS) {
    return Echo(Host, TimeoutMS).Answered;
}

} // namespace osPing
