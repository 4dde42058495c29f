/*
 * Checks the ICMP echo call by what it reports: whether the host resolved, which kind of socket
 * was used and whether an answer came. The first two tests use the machine's own network. The
 * others fork a child into a fresh network namespace, where loopback has to be brought up first
 * and ping settings can be changed for that child alone. Bodies run there return their failures as
 * text, gathered with Expect.
 */
#include "platform/os/osPing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/os/tests/osNamespaceChild.h"
#include "testing/kvRunTool.h"

namespace {

using osPing::TEchoSocket;

// A condition that holds adds nothing, so results can be appended one after another and the sum
// stays empty only if all of them held.
std::string Expect(bool condition, const std::string& failure) {
    return condition ? std::string() : failure + "\n";
}

TEST(osPing, LoopbackAnswersLikeThePingTool) {
    const osPing::TEchoResult result = osPing::Echo("127.0.0.1", 2000);
    EXPECT_TRUE(result.Resolved);
    EXPECT_EQ(result.Address, "127.0.0.1");
    // Resolving needs no ICMP socket, so the checks above apply even where none may be opened.
    if (result.Socket == TEchoSocket::None)
        GTEST_SKIP() << "this process may open no ICMP socket (ping_group_range excludes it, no CAP_NET_RAW); "
                        "the namespace tests cover that case";
    EXPECT_TRUE(result.Answered);
    // Unlike the literal address above, this name has to be resolved first.
    EXPECT_TRUE(osPing::Ping("localhost", 2000));
    if (!kvtest::HaveTool("ping")) GTEST_SKIP() << "ping (iputils-ping) is not installed";
    int status = -1;
    kvtest::RunTool({"ping", "-c1", "-W2", "-q", "127.0.0.1"}, status);
    EXPECT_EQ(status, 0) << "the ping tool found no answer where we did";
}

TEST(osPing, AHostThatNamesNoAddressIsFalseWithoutSending) {
    // The unspecified address would be answered by this machine itself.
    for (const char* host : {"no-such-host.invalid", "", "0.0.0.0", "not a host name"}) {
        SCOPED_TRACE(host);
        const osPing::TEchoResult result = osPing::Echo(host, 1000);
        EXPECT_FALSE(result.Resolved);
        EXPECT_EQ(result.Socket, TEchoSocket::None) << "a socket was opened, so something could be sent";
        EXPECT_FALSE(result.Answered);
        EXPECT_EQ(result.Address, "");
    }
}

TEST(osPing, SilenceIsFalseOnlyAfterTheTimeout) {
    OSTEST_IN_NAMESPACES(CLONE_NEWNET, [] {
        if (!ostest::BringLoopbackUp()) return std::string("cannot set lo up");
        // Loopback must answer before echoes are switched off, or the silence below would prove
        // nothing.
        std::string failures = Expect(osPing::Ping("127.0.0.1", 2000), "loopback did not answer");
        // An unavailable setting skips the test, which would hide a failure already found, so such
        // a failure is returned first.
        if (!ostest::WriteFileText("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"))
            return failures.empty() ? ostest::Unavailable("/proc/sys is read-only") : failures;
        const auto start = std::chrono::steady_clock::now();
        const osPing::TEchoResult result = osPing::Echo("127.0.0.1", 300);
        const auto waited = std::chrono::steady_clock::now() - start;
        failures += Expect(result.Socket != TEchoSocket::None, "no echo was sent");
        failures += Expect(!result.Answered, "an ignored echo counted as answered");
        // Only the lower bound is checked; an upper one would depend on how busy the machine is.
        failures += Expect(waited >= std::chrono::milliseconds(300), "gave up before the time-out");
        return failures;
    });
}

TEST(osPing, DatagramWhereThePingGroupRangeAllowsElseRawElseNothing) {
    // A new network namespace starts with ping_group_range closed.
    OSTEST_IN_NAMESPACES(CLONE_NEWNET, [] {
        if (!ostest::BringLoopbackUp()) return std::string("cannot set lo up");
        osPing::TEchoResult result = osPing::Echo("127.0.0.1", 2000);
        // The child holds CAP_NET_RAW in its own user namespace, so a raw socket is open to it
        // while the group range shuts out the datagram kind.
        std::string failures = Expect(result.Socket == TEchoSocket::Raw && result.Answered, "raw echo");
        // Dropped only after the raw echo. With the range still closed, neither kind of socket is
        // left.
        if (!ostest::DropCapability(CAP_NET_RAW)) return failures + "cannot drop CAP_NET_RAW";
        result = osPing::Echo("127.0.0.1", 2000);
        failures += Expect(result.Resolved && result.Socket == TEchoSocket::None && !result.Answered,
                           "without any ICMP socket");
        return failures;
    });
    OSTEST_IN_NAMESPACES(CLONE_NEWNET, [] {
        if (!ostest::BringLoopbackUp()) return std::string("cannot set lo up");
        // The range 0 0 admits just group 0, to which the child is mapped. This child still holds
        // CAP_NET_RAW, so a datagram result shows that this kind is preferred to raw.
        if (!ostest::WriteFileText("/proc/sys/net/ipv4/ping_group_range", "0 0"))
            return ostest::Unavailable("/proc/sys is read-only");
        const osPing::TEchoResult result = osPing::Echo("127.0.0.1", 2000);
        return Expect(result.Socket == TEchoSocket::Datagram && result.Answered, "datagram echo");
    });
}

TEST(osPing, ThreadsPingingAtOnceEachSeeTheirOwnReply) {
    OSTEST_IN_NAMESPACES(CLONE_NEWNET, [] {
        if (!ostest::BringLoopbackUp()) return std::string("cannot set lo up");
        // Raw sockets (ping_group_range starts closed): every one of them sees every reply.
        std::vector<std::future<osPing::TEchoResult>> pings;
        // The async policy gives each call a thread of its own; otherwise the calls could be put
        // off until get and run one after another.
        for (int i = 0; i < 8; ++i)
            pings.push_back(std::async(std::launch::async, [] { return osPing::Echo("127.0.0.1", 2000); }));
        std::string failures;
        for (auto& ping : pings) {
            // An exception from the thread comes out of get, and the child's runner turns it into
            // a failure text.
            const osPing::TEchoResult result = ping.get();
            failures += Expect(result.Socket == TEchoSocket::Raw && result.Answered, "a thread's echo");
        }
        return failures;
    });
}

} // namespace
