#pragma once

// ICMP echo ("ping") of one IPv4 host. The echo goes out on an unprivileged
// datagram ICMP socket where net.ipv4.ping_group_range admits the process's
// group, else on a raw ICMP socket (root or CAP_NET_RAW); when neither can be
// opened nothing is sent. A name that does not resolve, or resolves to the
// unspecified address 0.0.0.0 (which Linux would answer itself), sends nothing.

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace osPing {

// The kind of ICMP socket an echo went out on.
enum class TEchoSocket { None, Datagram, Raw };

struct TEchoResult {
    bool Resolved = false;                  // the host named an IPv4 address other than 0.0.0.0
    TEchoSocket Socket = TEchoSocket::None; // None: nothing was sent
    bool Answered = false;                  // an echo reply came within the time-out
    std::string Address;                    // the dotted address pinged, "" when unresolved
};

// Sends one echo with no data to the first IPv4 address of the host and waits
// up to TimeoutMS milliseconds for its reply. Never raises; may be called from
// any thread (each call has its own socket).
TEchoResult Echo(const std::string& Host, uint32_t TimeoutMS);

// Echo(...).Answered.
bool Ping(const std::string& Host, uint32_t TimeoutMS);

// The first IPv4 address of the host (a dotted address is taken as it is);
// false for a name that does not resolve, has no IPv4 address, or gives the
// unspecified address.
bool ResolveIPv4(const std::string& Host, in_addr& Address);

} // namespace osPing
