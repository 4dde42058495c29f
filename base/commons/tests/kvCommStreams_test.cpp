/*
 * Checks the serial stream in two groups. Settings, flow control, event masks and error messages
 * need no working port, while transfer, time-outs, cancelling and purging run over the linked pair
 * of ports that kvtest::SocatPair provides. The fixture starts a pair for each test and skips the
 * test when that fails. What is written to one end arrives at the other, possibly in pieces, so
 * the tests gather bytes in loops or wait for them.
 */
#include "base/commons/kvCommStreams.h"

#include <gtest/gtest.h>

#include <thread>

#include "testing/kvRaisedMessage.h"
#include "testing/kvSocatPair.h"

namespace {

// The first constructor argument, true, leaves the port closed, so that the mode can be set before
// Open; switching to overlapped on an open port raises "Already connected".
std::unique_ptr<TkvCommStream> OpenPort(const std::string& Path, bool Overlapped, Cardinal Timeout) {
    auto port = rtl::New<TkvCommStream>(true, Path, 115200, dbEight, prNone, sbOneStopBit, hsNone);
    port->SetUseOverlapped(Overlapped);
    port->SetTimeout(Timeout);
    port->Open();
    return port;
}

// Reads until Count bytes came; overlapped reads wait for each piece.
std::string ReadBytes(TkvCommStream& Port, size_t Count) {
    std::string text;
    char buffer[256];
    // One read may bring fewer bytes than asked, so the pieces are joined. A result of 0, as after
    // a cancel or a silent time-out, ends the loop with a short text; the text may also exceed
    // Count, as each read takes up to 256 bytes.
    while (text.size() < Count) {
        const int32_t count = Port.Read(buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}

class kvCommStreamsOnSocat : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on both
        // ends being there.
        if (!FPair.Start()) GTEST_SKIP() << FPair.Why();
    }
    kvtest::SocatPair FPair;
};

} // namespace

TEST(kvCommStreams, DefaultsOfANewPort) {
    // The port stays closed, so the name need not belong to a real device.
    auto port = rtl::New<TkvCommStream>(true, "ttyNONE", 9600, dbSeven, prEven, sbTwoStopBits, hsSoftware);
    EXPECT_FALSE(port->Connected());
    EXPECT_EQ(port->Timeout(), 30000u);
    EXPECT_TRUE(port->FailTimeout());
    EXPECT_FALSE(port->WaitMode());
    EXPECT_EQ(port->EventChar(), 13);
    EXPECT_EQ(port->ReceiveBuffer(), 4096);
    EXPECT_EQ(port->ReadTimeout(), 30000u);
    EXPECT_EQ(port->WriteTimeout(), 30000u);
    EXPECT_EQ(port->ConnectMode(), ccmReadWrite);
    // A closed port reports an empty queue, whereas reading from it raises.
    EXPECT_EQ(port->GetInQue(), 0);
    // Timeout alone changes; the driver time-outs keep their first values.
    port->SetTimeout(5);
    EXPECT_EQ(port->ReadTimeout(), 30000u);
    const osSerial::TLineSettings line = port->LineSettings();
    EXPECT_EQ(line.BaudRate, 9600u);
    EXPECT_EQ(line.DataBits, 7);
    EXPECT_EQ(line.Parity, osSerial::TParity::Even);
    EXPECT_EQ(line.StopBits, osSerial::TStopBits::Two);
}

TEST(kvCommStreams, HandshakesAsFlowControl) {
    // Hardware handshake switches CTS and RTS together, software handshake switches XON/XOFF in
    // both directions, and hsBoth is the sum of the two. DTR stays off in all four.
    const struct {
        THandshake handshake;
        bool cts, xonOut, xonIn;
        TRTSFlowControl rts;
    } cases[] = {
        {hsNone, false, false, false, rtsDisable},
        {hsHardware, true, false, false, rtsHandshake},
        {hsSoftware, false, true, true, rtsDisable},
        {hsBoth, true, true, true, rtsHandshake},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handshake);
        auto port = rtl::New<TkvCommStream>(true, "ttyNONE", 9600, dbEight, prNone, sbOneStopBit, c.handshake);
        const TFlowControlFlags flags = port->GetFlowControlFlags();
        EXPECT_EQ(flags.OutCTSFlow, c.cts);
        EXPECT_EQ(flags.XonXoffOut, c.xonOut);
        EXPECT_EQ(flags.XonXoffIn, c.xonIn);
        EXPECT_EQ(flags.ControlRTS, c.rts);
        EXPECT_EQ(flags.ControlDTR, dtrDisable);
        EXPECT_EQ(flags.XonChar, 17);
        EXPECT_EQ(flags.XoffChar, 19);
        const osSerial::TLineSettings line = port->LineSettings();
        EXPECT_EQ(line.CtsFlow, c.cts);
        EXPECT_EQ(line.XonXoffOut, c.xonOut);
        EXPECT_FALSE(line.Dtr);
    }
    // One and a half stop bits go to termios as two.
    auto port = rtl::New<TkvCommStream>(true, "ttyNONE", 9600, dbFive, prNone, sbOneAndHalfStopBits, hsNone);
    // The settings keep the value as it was asked for.
    EXPECT_EQ(port->LineSettings().StopBits, osSerial::TStopBits::OneAndHalf);
    EXPECT_EQ(port->LineSettings().DataBits, 5);
}

TEST(kvCommStreams, EventMasks) {
    const struct {
        TComEvent event;
        Cardinal bit;
    } cases[] = {{evRxChar, 0x1}, {evRxFlag, 0x2},  {evTxEmpty, 0x4}, {evCTS, 0x8},   {evDSR, 0x10},
                 {evRLSD, 0x20},  {evBreak, 0x40}, {evError, 0x80},  {evRing, 0x100}, {evRx80Full, 0x400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(kvWinCommTypes::EventsToInt(TComEvents{c.event}), c.bit);
        // Each event must also survive the way back from its bit, so the two conversions are
        // inverse to each other.
        EXPECT_TRUE(kvWinCommTypes::IntToEvents(c.bit) == TComEvents{c.event});
    }
    // The nine bits from 0x1 to 0x100 add up to 0x1FF, and with 0x400 this makes 0x5FF; 0x200
    // belongs to no event in the set.
    EXPECT_EQ(kvWinCommTypes::EventsToInt(AllComEvents), 0x5FFu);
}

TEST(kvCommStreams, AClosedPortIsReportedByName) {
    auto port = rtl::New<TkvCommStream>(true, "COM3", 9600, dbEight, prNone, sbOneStopBit, hsNone);
    char byte = 0;
    // The message has the name as given to the constructor, while the failed Open below reports
    // the path with "/dev/" in front.
    EXPECT_EQ(kvtest::MessageOf<ECommError>([&] { (void)port->Read(&byte, 1); }), "Port to COM3 not connected");
    EXPECT_EQ(kvtest::MessageOf<ECommError>([&] { (void)port->Write(&byte, 1); }), "Port to COM3 not connected");
    // Opening a port that does not exist raises the system's reason and leaves it closed.
    EXPECT_EQ(kvtest::MessageOf<EOSError>([&] { port->Open(); }),
              "Cannot open serial port \"/dev/COM3\": No such file or directory");
    EXPECT_FALSE(port->Connected());
}

TEST_F(kvCommStreamsOnSocat, BytesBothWays) {
    // With false as first argument the constructor opens the port itself.
    auto a = rtl::New<TkvCommStream>(false, FPair.A(), 9600, dbEight, prNone, sbOneStopBit, hsNone);
    ASSERT_TRUE(a->Connected());
    a->SetUseOverlapped(false);
    auto b = OpenPort(FPair.B(), true, 10000);
    // The length is given because the text contains a NUL: nine characters, then CR, 0x1A, 0x00
    // and 0xFF make 13. These control bytes must cross unchanged, which a terminal in its cooked
    // mode would not allow.
    const std::string text("AT+CMGF=0\r\x1A\x00\xFF", 13);
    EXPECT_EQ(a->Write(text.data(), static_cast<int32_t>(text.size())), 13);
    EXPECT_EQ(ReadBytes(*b, text.size()), text);
    EXPECT_EQ(b->Write("OK\r\n", 4), 4);
    ASSERT_TRUE(a->WaitRead()); // a plain wait has no time limit
    std::string answer;
    char buffer[16];
    while (answer.size() < 4) {
        // A plain read gives at once what has come.
        const int32_t count = a->Read(buffer, sizeof buffer);
        // Zero means that nothing has come yet, so the loop waits instead of spinning; the append
        // below then adds nothing.
        if (count == 0) {
            ASSERT_TRUE(a->WaitRead());
        }
        answer.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_EQ(answer, "OK\r\n");
    // The queue is empty, and a plain read says so with 0 instead of raising a time-out.
    EXPECT_EQ(a->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(kvtest::MessageOf<ECommError>([&] { a->Open(); }), "Already connected");
    EXPECT_EQ(kvtest::MessageOf<ECommError>([&] { a->SetUseOverlapped(true); }), "Already connected");
    a->Close();
    EXPECT_FALSE(a->Connected());
}

TEST_F(kvCommStreamsOnSocat, ReadTimeoutRaisesOrGivesNothing) {
    // Nobody writes to the other end, so the read is bound to run into its 50 ms limit.
    // FailTimeout decides whether that raises or gives 0.
    auto port = OpenPort(FPair.A(), true, 50);
    char buffer[8];
    EXPECT_EQ(kvtest::MessageOf<ECommError>([&] { (void)port->Read(buffer, sizeof buffer); }), "Read Timeout");
    port->SetFailTimeout(false);
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
}

TEST_F(kvCommStreamsOnSocat, AWaitModeReadOfNothingGivesZero) {
    auto port = OpenPort(FPair.A(), true, 50);
    port->SetWaitMode(true);
    char buffer[8];
    // FailTimeout still has its default of true, yet in wait mode the expired time gives 0.
    // WaitEvent likewise answers with an empty set.
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(port->WaitEvent(TComEvents{evRxChar}).Empty());
    // With a byte waiting the wait-mode read gives it.
    auto other = OpenPort(FPair.B(), true, 10000);
    ASSERT_EQ(other->Write("x", 1), 1);
    // The byte needs time to cross to this end, so the limit is raised before the read.
    port->SetTimeout(10000);
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'x');
}

TEST_F(kvCommStreamsOnSocat, CancelFromAnotherThreadEndsAReadAndAWait) {
    // Ten minutes, so a read that comes back at once with 0 has been ended by Cancel and not by
    // the time limit.
    auto port = OpenPort(FPair.A(), true, 600000);
    int32_t count = -1;
    std::thread reader([&] {
        char buffer[8];
        count = port->Read(buffer, sizeof buffer);
    });
    // Nothing holds this call back until the reader is inside Read, so a cancel that comes first
    // must still end the read that follows.
    port->Cancel();
    reader.join();
    EXPECT_EQ(count, 0);
    // Starts with an event in it, so an empty set afterwards must come from WaitEvent.
    TComEvents events{evTxEmpty};
    std::thread waiter([&] { events = port->WaitEvent(TComEvents{evRxChar}); });
    port->Cancel();
    waiter.join();
    EXPECT_TRUE(events.Empty());
}

TEST_F(kvCommStreamsOnSocat, DiscardNullDropsNulBytes) {
    auto port = OpenPort(FPair.A(), true, 10000);
    port->SetDiscardNull(true);
    auto other = OpenPort(FPair.B(), true, 10000);
    ASSERT_EQ(other->Write("a\0b\0c", 5), 5);
    // Five bytes were sent and two are dropped, so only three may be waited for; waiting for five
    // would end in a time-out.
    EXPECT_EQ(ReadBytes(*port, 3), "abc");
}

TEST_F(kvCommStreamsOnSocat, PurgeDropsWhatWaitsAndFlushSendsWhatWasWritten) {
    auto port = OpenPort(FPair.A(), true, 10000);
    auto other = OpenPort(FPair.B(), true, 10000);
    ASSERT_EQ(other->Write("abc", 3), 3);
    other->Flush();
    // Wait until all three bytes wait in the queue (socat may pass them on in pieces).
    for (int i = 0; i < 1000 && port->GetInQue() < 3; ++i) {
        // WaitRead returns as soon as one byte is there, and the pause lets the others follow. A
        // thousand turns of 5 ms limit the pauses to about five seconds.
        ASSERT_TRUE(port->WaitRead());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(port->GetInQue(), 3);
    port->Purge();
    EXPECT_EQ(port->GetInQue(), 0);
    // Lets the read on the purged queue give 0 after 50 ms instead of raising.
    port->SetFailTimeout(false);
    port->SetTimeout(50);
    char buffer[8];
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(port->WaitWrite()); // nothing left to send
}
