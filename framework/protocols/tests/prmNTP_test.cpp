/*
 * Tests the NTP client and its time conversions, first as pure arithmetic and text, then against
 * real sockets on loopback. The network tests start a child process, chronyd or a scripted Python
 * responder, learn its port, install settings that point at that port, and then query it. Those
 * settings are process-wide, so a scoped guard puts the old ones back when a test ends. Queries go
 * either straight to a named server or through the configured server list, and both routes are
 * checked for the same answers.
 */
#include "framework/protocols/prmNTP.h"

#include "platform/os/osProcess.h"
#include "testing/kvScopedTimeZone.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The process-wide settings for one test, restored afterwards.
class TScopedNTPSettings {
public:
    // The old settings are copied in the initialiser list, before the body overwrites them. Guards
    // may nest, since destruction in reverse order unwinds them one by one.
    explicit TScopedNTPSettings(const prmNTP::TNTPSettings& Settings) : FSaved(prmNTP::NTPSettings()) {
        prmNTP::SetNTPSettings(Settings);
    }
    ~TScopedNTPSettings() { prmNTP::SetNTPSettings(FSaved); }

private:
    prmNTP::TNTPSettings FSaved;
};

prmNTP::TNTPSettings LocalSettings(std::vector<std::string> Servers, Integer Port, Integer Timeout = 10000) {
    prmNTP::TNTPSettings settings;
    settings.Servers = std::move(Servers);
    settings.Port = Port;
    settings.ReceiveTimeout = Timeout;
    // Replaces the connection check with a constant yes, so the loopback tests also run on a
    // machine that is offline.
    settings.InternetCheck = [] { return true; };
    return settings;
}

// A UDP socket on loopback that nobody answers from; its port.
class TUdpSocket {
public:
    TUdpSocket() {
        FFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which makes the kernel pick a free one at bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Reads back the port the kernel chose; it arrives in network byte order.
        socklen_t length = sizeof address;
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TUdpSocket() { ::close(FFd); }
    int Fd() const { return FFd; }
    Integer Port() const { return FPort; }

private:
    int FFd = -1;
    Integer FPort = 0;
};

// Reads byte by byte so that nothing after the newline is consumed and lost to the next call on
// the same descriptor. At end of file or on an error it returns what it has so far, possibly an
// empty string.
std::string ReadLine(int Fd) {
    std::string line;
    char c;
    while (::read(Fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The scripted responder (tests/prmNTPResponder.py).
class TResponder {
public:
    explicit TResponder(const std::string& Address = "127.0.0.1", Integer Port = 0) {
        osProcess::TCommand command;
        command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/prmNTPResponder.py"), Address, std::to_string(Port)};
        command.PipeStdIn = true;
        // Python's own error messages show up in the test output.
        command.StdErr = osProcess::TOutput::Inherit;
        // The responder's first output line is its port, and reading it blocks until the child has
        // written it. If the child fails to start or prints nothing, the port stays 0, which the
        // tests check for.
        if (FChild.Start(command)) FPort = std::atoi(ReadLine(FChild.StdOutFd()).c_str());
    }
    Integer Port() const { return FPort; }
    // Switches the answers and waits until the responder has taken the switch.
    void SetMode(const std::string& Mode) {
        const std::string line = Mode + "\n";
        // A failed ASSERT returns from SetMode alone: the test is marked as failed, but its body
        // carries on.
        ASSERT_EQ(osProcess::WritePipe(FChild.StdInFd(), line.data(), line.size()), static_cast<long>(line.size()));
        ASSERT_EQ(ReadLine(FChild.StdOutFd()), "mode " + Mode);
    }

private:
    osProcess::TChild FChild;
    Integer FPort = 0;
};

// chronyd serving the local clock on a loopback port of its own; it never sets the clock (-x).
class TChronyd {
public:
    // Returns true once chronyd has given a good answer; otherwise Why holds the reason. The words
    // "not installed" in it matter, because the calling test looks for them to skip instead of
    // fail.
    bool Start(std::string& Why) {
        if (::access("/usr/sbin/chronyd", X_OK) != 0) {
            Why = "chronyd is not installed (package chrony)";
            return false;
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The temporary socket is closed at the end of this statement, which frees the port
            // for chronyd to bind.
            FPort = TUdpSocket().Port(); // free a moment ago; another try takes another port
            const std::string config = FDir.File("chrony.conf");
            // The temporary stream is flushed and closed at the end of the statement, so the file
            // is complete before chronyd starts. "local stratum 8" lets chronyd serve its clock as
            // synchronised with no upstream source, and "allow" opens it to loopback clients.
            std::ofstream(config) << "port " << FPort << "\nbindaddress 127.0.0.1\nallow 127.0.0.1\n"
                                  << "local stratum 8\ncmdport 0\npidfile " << FDir.File("chronyd.pid") << "\n";
            // With -d chronyd stays in the foreground, so FChild follows the daemon itself and can
            // tell when it ends.
            osProcess::TCommand command;
            // As root chronyd drops to its own unprivileged user; as anyone else -U lets it run.
            command.Args = {"/usr/sbin/chronyd", "-x", "-d", "-f", config};
            if (::getuid() != 0) command.Args.push_back("-U");
            command.StdOut = osProcess::TOutput::Discard;
            command.StdErr = osProcess::TOutput::Discard;
            FChild = osProcess::TChild();
            if (!FChild.Start(command)) {
                // A failed start is not retried, unlike a chronyd that starts and then does not
                // answer.
                Why = FChild.StartResult().StartErrorText;
                return false;
            }
            if (Answers()) return true;
        }
        Why = "chronyd did not answer";
        return false;
    }
    Integer Port() const { return FPort; }

private:
    // Asks until chronyd answers (a start-up handshake, bounded) or has ended.
    bool Answers() {
        // The server list can be empty because GetTimeFromNTP is given its server directly. The
        // shorter time-out keeps a single lost query cheap.
        const TScopedNTPSettings quick(LocalSettings({}, FPort, 1000));
        for (int i = 0; i < 200; ++i) {
            TSyncServerStatus status = ssFailed;
            TDateTime time, delay, received;
            prmNTP::GetTimeFromNTP("127.0.0.1", FPort, status, time, delay, received);
            if (status == ssGood) return true;
            // A chronyd that has already exited, for instance because its port was taken, ends the
            // wait early and lets Start try another port.
            if (FChild.WaitFor(0)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Declared before FChild and so destroyed after it: the directory with the configuration and
    // pid file outlasts the child object.
    kvtest::TempDir FDir;
    osProcess::TChild FChild;
    Integer FPort = 0;
};

// Takes host-order numbers and stores them in network order, as TNTPTimestamp holds them on the
// wire.
TNTPTimestamp Stamp(uint32_t Seconds, uint32_t SubSeconds) {
    return TNTPTimestamp{htonl(Seconds), htonl(SubSeconds)};
}

} // namespace

// Exactly 2000 ms is still written in milliseconds, while 2001 moves on to seconds with a
// fraction. From minutes up the remainder is dropped, so 7200001 gives "+2h".
TEST(prmNTP, OffsetTexts) {
    const struct {
        Int64 value;
        const char* text;
    } cases[] = {
        {0, "+0ms"},         {1500, "+1500ms"},          {2000, "+2000ms"},       {2001, "+2.001s"},
        {2500, "+2.5s"},     {-2500, "-2.5s"},           {3 * 31536000000, "+3y"}, {10 * 604800000LL, "+10w"},
        {-180000, "-3m"},    {7200001, "+2h"},           {86400000 * 3LL, "+3d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(prmNTP::GetOffsetStr(c.value), c.text);
    }
}

// Leading units that are zero are left out, but the ones below the first non-zero unit stay: 3600
// gives "1h 0m 0s".
TEST(prmNTP, SecondsTexts) {
    const struct {
        Integer seconds;
        const char* text;
    } cases[] = {{0, "0s"}, {59, "59s"}, {60, "1m 0s"}, {3600, "1h 0m 0s"}, {86400, "1d 0h 0m 0s"}, {90061, "1d 1h 1m 1s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(prmNTP::SecondsToStr(c.seconds), c.text);
    }
}

TEST(prmNTP, SpansAndUnits) {
    const TDateTime a = rtl::EncodeDateTime(2024, 2, 29, 12, 0, 0, 0);
    // One and a half seconds apart, to show that whole seconds are cut towards zero: 1 and -1, not
    // 2 or -2. The sign is positive when the second argument is the later one.
    const TDateTime b = a + 1.5 / rtl::SecsPerDay;
    EXPECT_EQ(prmNTP::SecondsApart(a, b), 1);
    EXPECT_EQ(prmNTP::SecondsApart(b, a), -1);
    EXPECT_EQ(prmNTP::SecondsApartAbs(a, b), 1);
    EXPECT_EQ(prmNTP::SecondsApartAbs(b, a), 1);
    EXPECT_EQ(prmNTP::MilliSecondsApart(b, a), -1500);
    EXPECT_EQ(prmNTP::MilliSecondsApartAbs(b, a), 1500);

    float base = 0;
    Integer units = -1;
    EXPECT_TRUE(prmNTP::ValueToBaseAndUnits(-2500, base, units));
    EXPECT_EQ(units, 1);
    EXPECT_FLOAT_EQ(base, -2.5f);
    Integer whole = 0;
    EXPECT_FALSE(prmNTP::ValueToBaseAndUnits(2500, whole, units));
    EXPECT_EQ(whole, 2); // 2.5 rounds to the even neighbour
    EXPECT_EQ(prmNTP::BaseAndUnitsToValue(2.5f, 1), 2500);
    EXPECT_EQ(prmNTP::BaseAndUnitsToValue(0.0005f, 0), 0);

    TStringList list;
    list.Add("old");
    // Loading replaces the old entry and takes units 1 to 3 inclusive, where 1 is seconds, as in
    // the conversions above. A reversed range leaves the list empty.
    prmNTP::LoadUnitStrings(list, 1, 3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "seconds");
    EXPECT_EQ(list[2], "hours");
    prmNTP::LoadUnitStrings(list, 3, 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(prmNTP, WireTimesToLocalTimeAndBack) {
    const kvtest::ScopedTimeZone zone(kvtest::kCentralEuropeanZone);
    // 2024-07-01 10:00:00 UTC is 12:00 in Central European summer time.
    const TDateTime noon = rtl::EncodeDateTime(2024, 7, 1, 12, 0, 0, 0);
    EXPECT_EQ(prmNTP::DateTimeToUnixTime(noon), 1719828000u);
    EXPECT_DOUBLE_EQ(prmNTP::UnixTimeToDateTime(1719828000u), noon);
    const Integer rfc868 = prmNTP::DateTimeToRFC868Time(noon);
    EXPECT_EQ(ntohl(static_cast<uint32_t>(rfc868)), 1719828000u + 2208988800u);
    EXPECT_DOUBLE_EQ(prmNTP::RFC868TimeToDateTime(rfc868), noon);

    const TDateTime moment = rtl::EncodeDateTime(2026, 12, 18, 9, 30, 15, 123);
    const TNTPTimestamp stamp = prmNTP::DateTimeToNTP(moment);
    // The fraction is whole milliseconds times 4294967, which is 2^32 / 1000 cut to an integer.
    // The way back needs care: 123 * 4294967 divided by the exact 4294967.296 is just under 123,
    // and truncating that would give 122.
    EXPECT_EQ(ntohl(stamp.SubSeconds), 123u * 4294967u);
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(stamp), moment));
    EXPECT_EQ(rtl::MilliSecondOf(prmNTP::NTPToDateTime(stamp)), 123);
}

TEST(prmNTP, TheEraRuleOf2036) {
    const kvtest::ScopedTimeZone zone("UTC0");
    // Era 1 begins at 2036-02-07 06:28:16 UTC, when the 32-bit seconds wrap.
    const TDateTime wrap = rtl::EncodeDateTime(2036, 2, 7, 6, 28, 16, 0);
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(Stamp(0, 0)), wrap));
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(Stamp(16, 0)), wrap + 16 / rtl::SecsPerDay));
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(Stamp(0xFFFFFFFF, 0)), wrap - 1 / rtl::SecsPerDay));
    // The top bit of the seconds picks the era: set means counting from 1900, clear means counting
    // from the 2036 wrap. 0x80000000 is therefore the earliest moment that can be represented, in
    // 1968.
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(Stamp(0x80000000u, 0)),
                                  rtl::EncodeDateTime(1968, 1, 20, 3, 14, 8, 0)));
    const TDateTime later = rtl::EncodeDateTime(2040, 1, 1, 0, 0, 0, 500);
    const TNTPTimestamp stamp = prmNTP::DateTimeToNTP(later);
    // 2040-01-01 is 4417977600 seconds after 1900; less 2^32 that leaves 123010304, which has the
    // top bit clear and so reads back as era 1.
    EXPECT_LT(ntohl(stamp.Seconds), 0x80000000u);
    EXPECT_TRUE(rtl::SameDateTime(prmNTP::NTPToDateTime(stamp), later));
}

TEST(prmNTP, ChronydAnswers) {
    TChronyd chronyd;
    std::string why;
    if (!chronyd.Start(why)) {
        if (why.find("not installed") != std::string::npos) GTEST_SKIP() << why;
        FAIL() << why;
    }
    const TScopedNTPSettings settings(LocalSettings({"127.0.0.1"}, chronyd.Port()));
    TSyncServerStatus status = ssUnconfigured;
    TDateTime time, delay, received;
    const TDateTime before = rtl::Now();
    prmNTP::GetTimeFromNTP("127.0.0.1", chronyd.Port(), status, time, delay, received);
    EXPECT_EQ(status, ssGood);
    // chronyd serves this machine's clock: the same time, well within a minute.
    EXPECT_LT(std::abs(prmNTP::SecondsApart(before, time)), 60);
    // TDateTime counts days, so this allows a delay of down to minus one second.
    EXPECT_GE(delay, -1 / rtl::SecsPerDay);
    EXPECT_GE(received, before);
    TDateTime fromList;
    EXPECT_TRUE(prmNTP::GetNTP(fromList));
    EXPECT_LT(std::abs(prmNTP::SecondsApart(before, fromList)), 60);
}

TEST(prmNTP, BadAnswersFail) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    TResponder responder;
    ASSERT_GT(responder.Port(), 0);
    const struct {
        const char* mode;
        TSyncServerStatus status;
        // Tells whether the time outputs are written. Some rejected answers still fill them in, so
        // a caller must go by the status and not by the times.
        bool timesSet;
    } cases[] = {
        {"good", ssGood, true},          {"stratum0", ssKoD, true},     {"leap3", ssFailed, true},
        {"mode3", ssFailed, true},       {"zerotime", ssFailed, true},  {"wrongorigin", ssFailed, false},
        {"short", ssFailed, false},      {"silent", ssFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        responder.SetMode(c.mode);
        // A silent server costs the whole time-out; the others answer at once.
        const Integer timeout = std::string(c.mode) == "silent" ? 300 : 10000;
        const TScopedNTPSettings settings(LocalSettings({"127.0.0.1"}, responder.Port(), timeout));
        TSyncServerStatus status = ssUnconfigured;
        // A marker value that shows afterwards whether the call wrote to its outputs.
        TDateTime unset(-1);
        TDateTime time = unset, delay = unset, received = unset;
        prmNTP::GetTimeFromNTP("127.0.0.1", responder.Port(), status, time, delay, received);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(received != unset, c.timesSet);
        TDateTime fromList;
        EXPECT_EQ(prmNTP::GetNTP(fromList), c.status == ssGood); // a kiss-o'-death answer is no time
    }
}

TEST(prmNTP, AKissOfDeathSendsGetNTPOnToTheNextServer) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    // Two servers on one port, at two loopback addresses: the first refuses.
    TResponder refusing("127.0.0.2");
    ASSERT_GT(refusing.Port(), 0);
    refusing.SetMode("stratum0");
    const TScopedNTPSettings settings(LocalSettings({"127.0.0.2"}, refusing.Port()));
    TDateTime time;
    // With the refusing server alone there is no time, so the later success must come from the
    // second server.
    EXPECT_FALSE(prmNTP::GetNTP(time));
    // The settings hold one port for the whole server list, so the second responder has to bind
    // the same port number at its own address.
    TResponder good("127.0.0.1", refusing.Port());
    ASSERT_EQ(good.Port(), refusing.Port());
    // Replaces the settings directly; the guard above still restores the ones from before the
    // test.
    prmNTP::SetNTPSettings(LocalSettings({"127.0.0.2", "127.0.0.1"}, refusing.Port()));
    const TDateTime before = rtl::Now();
    EXPECT_TRUE(prmNTP::GetNTP(time));
    EXPECT_LT(std::abs(prmNTP::SecondsApart(before, time)), 60);
}

TEST(prmNTP, WithoutAConnectionNothingIsSent) {
    // Bound for the whole test, so a query sent to this port would be queued here.
    TUdpSocket listener;
    prmNTP::TNTPSettings settings = LocalSettings({"127.0.0.1"}, listener.Port());
    settings.InternetCheck = [] { return false; };
    const TScopedNTPSettings scoped(settings);
    EXPECT_FALSE(prmNTP::IsInternetConnected());
    TDateTime time;
    EXPECT_FALSE(prmNTP::GetNTP(time));
    char byte;
    // MSG_DONTWAIT makes an empty queue return -1 at once instead of blocking; a queued datagram
    // would give 1.
    EXPECT_EQ(::recv(listener.Fd(), &byte, 1, MSG_DONTWAIT), -1); // nothing arrived
}
