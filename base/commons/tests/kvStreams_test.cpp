#include "base/commons/kvStreams.h"

#include "base/commons/tests/kvStreamsTesting.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

using kvtest::TMemoryTransport;

namespace {

std::string Text(const TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The transports a read is checked over: whole reads, one byte per transport
// read, small pieces, and no read buffer at all.
struct Delivery {
    const char* name;
    Integer piece;
    Integer readBufferSize;
};
constexpr Delivery kDeliveries[] = {
    {"whole", TMemoryTransport::kWhole, 1024},   {"one byte at a time", 1, 1024},
    {"three bytes at a time", 3, 1024},          {"small read buffer", TMemoryTransport::kWhole, 5},
    {"unbuffered", TMemoryTransport::kWhole, 0}, {"unbuffered, one byte at a time", 1, 0},
};

std::unique_ptr<TMemoryTransport> Transport(const std::string& input, const Delivery& delivery,
                                            std::string_view eol = "\r\n") {
    auto stream = std::make_unique<TMemoryTransport>(input, delivery.piece, eol);
    stream->SetReadBufferSize(delivery.readBufferSize);
    return stream;
}

struct LineRead {
    bool result;
    std::string line;
    bool operator==(const LineRead&) const = default;
};

std::vector<LineRead> ReadAllLinesUTF8(TkvBufferStream& stream, bool excludeEOL) {
    std::vector<LineRead> lines;
    for (;;) {
        LineRead read;
        read.result = stream.ReadLineUTF8(read.line, excludeEOL);
        lines.push_back(read);
        if (!read.result) break;
    }
    return lines;
}

// Passes bytes through, XOR-ed with a fixed value, and counts its close calls.
class TXorProxy : public TkvStreamOverProxy {
public:
    explicit TXorProxy(uint8_t value) : FValue(value) {}
    void CloseRead() override { ++ReadCloses; }
    void CloseWrite() override { ++WriteCloses; }
    int ReadCloses = 0;
    int WriteCloses = 0;

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override {
        const bool result = Lower().Read(buffer, count, resultCount, realCount);
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (Integer i = 0; i < resultCount; ++i)
            bytes[i] ^= FValue;
        return result;
    }
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override {
        std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(count));
        for (char& c : bytes)
            c = static_cast<char>(c ^ FValue);
        return Lower().Write(bytes.data(), count, resultCount, realCount);
    }

private:
    uint8_t FValue;
};

// A connection stream over a pipe whose reads wait at most ReadTimeout.
class TPipeStream : public TkvConnectionStream {
public:
    using TkvConnectionStream::WaitToRead;
    using TkvConnectionStream::WaitToWrite;

    TPipeStream() {
        if (pipe(FPipe) != 0) throw Exception("pipe failed");
    }
    ~TPipeStream() override {
        Close({cloRead, cloWrite});
        ::close(FPipe[0]);
        if (FPipe[1] >= 0) ::close(FPipe[1]);
    }
    void PeerWrite(std::string_view bytes) {
        ASSERT_EQ(::write(FPipe[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void PeerClose() {
        ::close(FPipe[1]);
        FPipe[1] = -1;
    }
    TkvConnectionError WaitToRead(Integer timeout) override {
        pollfd fd{FPipe[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, timeout);
        return ready > 0 ? cerSuccess : ready == 0 ? cerTimeout : cerError;
    }
    TkvConnectionError WaitToWrite(Integer) override { return cerSuccess; }

protected:
    bool GetConnected() override { return !FEnd; }
    Integer DoRead(void* buffer, Integer count) override {
        if (WaitToRead(ReadTimeout()) != cerSuccess) return 0;
        const ssize_t got = ::read(FPipe[0], buffer, static_cast<size_t>(count));
        if (got <= 0) FEnd = true;
        return static_cast<Integer>(std::max<ssize_t>(got, 0));
    }
    Integer DoWrite(const void*, Integer count) override { return count; }

private:
    int FPipe[2];
    bool FEnd = false;
};

class TCountingControl : public TkvStreamControl {
public:
    void Reading(Integer count) override { ReadAsked += count; }
    void Writing(Integer count) override { Written += count; }
    Integer ReadAsked = 0;
    Integer Written = 0;
};

} // namespace

TEST(kvStreams, BufferSizeSettingStartsAt1024AndSizesNewStreams) {
    EXPECT_EQ(kvStreams::ReadWriteBufferSize.load(), 1024);
    TMemoryTransport stream;
    EXPECT_EQ(stream.ReadBufferSize(), 1024);
    EXPECT_EQ(stream.WriteBufferSize(), 0);
}

TEST(kvStreams, LineReadsGiveTheSameLinesHoweverTheTransportDelivers) {
    const std::string input = "alpha\r\nbe\rta\r\n\r\nlast";
    const std::vector<LineRead> withoutEOL = {
        {true, "alpha"}, {true, "be\rta"}, {true, ""}, {true, "last"}, {false, ""}};
    const std::vector<LineRead> withEOL = {
        {true, "alpha\r\n"}, {true, "be\rta\r\n"}, {true, "\r\n"}, {true, "last"}, {false, ""}};
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        EXPECT_EQ(ReadAllLinesUTF8(*Transport(input, delivery), true), withoutEOL);
        EXPECT_EQ(ReadAllLinesUTF8(*Transport(input, delivery), false), withEOL);
    }
}

TEST(kvStreams, PatternReadsStopAtTheFirstMatchHoweverTheTransportDelivers) {
    struct Case {
        const char* input;
        const char* match;
        const char* collected; // what ReadUntil gives, the match included
        bool matched;
    };
    const Case cases[] = {
        {"aaab-rest", "aab", "aaab", true},
        {"abaababab-rest", "abab", "abaabab", true},
        {"xx--b--boundary--tail", "--boundary", "xx--b--boundary", true},
        {"no mark here", "#", "no mark here", false},
        {"ends with a partial mar", "mark", "ends with a partial mar", false},
        {"mmmmark", "mmark", "mmmmark", true},
    };
    for (const Case& c : cases) {
        for (const Delivery& delivery : kDeliveries) {
            SCOPED_TRACE(std::string(c.input) + " / " + delivery.name);
            auto stream = Transport(c.input, delivery);
            std::string collected;
            bool matched = false;
            EXPECT_TRUE(stream->ReadUntil(c.match, false, collected, matched));
            EXPECT_EQ(collected, c.collected);
            EXPECT_EQ(matched, c.matched);
            // Nothing was read past the match: the rest is still there.
            std::string rest;
            stream->ReadUTF8String(rest, -1);
            EXPECT_EQ(rest, std::string(c.input).substr(collected.size()));
        }
    }
}

TEST(kvStreams, ExcludedMatchIsDroppedFromTheResult) {
    TMemoryTransport stream("head--b--tail");
    std::string collected;
    bool matched = false;
    EXPECT_TRUE(stream.ReadUntil("--b--", true, collected, matched));
    EXPECT_TRUE(matched);
    EXPECT_EQ(collected, "head");
}

TEST(kvStreams, EmptyMatchOrEndOfLineRaises) {
    TMemoryTransport stream("abc", TMemoryTransport::kWhole, "");
    std::string s;
    bool matched = false;
    try {
        stream.ReadUntil("", false, s, matched);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Match is empty!");
    }
    EXPECT_THROW(stream.ReadLineUTF8(s), Exception);
    EXPECT_THROW(stream.ReadLine(s), Exception);
}

TEST(kvStreams, Utf16LineReadsMatchTheEndOfLineAsUtf16Units) {
    // "AB" CR LF "C" in UTF-16LE, then a UTF-8 line that only the byte
    // variants see as one.
    const std::string input("A\0B\0\r\0\n\0C\0", 10);
    TMemoryTransport stream(input);
    std::string line;
    EXPECT_TRUE(stream.ReadLine(line));
    EXPECT_EQ(line, "AB");
    EXPECT_TRUE(stream.ReadLine(line, false));
    EXPECT_EQ(line, "C");

    TMemoryTransport utf8("x\r\ny");
    EXPECT_TRUE(utf8.ReadLine(line, false)); // no 13 0 10 0 in there: one line
    EXPECT_EQ(rtl::Utf16Length(line), 2u);
}

TEST(kvStreams, LineReadAfterAFragmentEndStillReadsButIsFalse) {
    TMemoryTransport stream("next\r\n");
    stream.SetCloseFragment();
    std::string line;
    EXPECT_FALSE(stream.ReadLineUTF8(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(stream.State().Contains(cloFragment));
}

TEST(kvStreams, AReadFillsTheRequestUnlessARefillGivesNothing) {
    std::string body(5000, 'x');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    TMemoryTransport pieces(body, 7);
    EXPECT_EQ(Text(pieces.ReadBytes(5000)), body);

    // Two time-outs in the middle: the default tolerates none ...
    TMemoryTransport impatient(body, 1000);
    EXPECT_EQ(impatient.ReadBytes(3000).size(), 3000u); // three refills
    impatient.Stall(2);
    EXPECT_EQ(impatient.ReadBytes(3000).size(), 0u);
    EXPECT_TRUE(impatient.Connected());

    // ... TimeoutTries 3 tolerates two.
    TMemoryTransport patient(body, 1000);
    patient.SetTimeoutTries(3);
    patient.ReadBytes(1);
    patient.Stall(2);
    EXPECT_EQ(patient.ReadBytes(4999).size(), 4999u);
}

TEST(kvStreams, ReadWithoutABufferGoesStraightToTheTransportOnce) {
    TMemoryTransport stream("abcdef", 2);
    stream.SetReadBufferSize(0);
    EXPECT_EQ(Text(stream.ReadBytes(100)), "ab");
    EXPECT_EQ(stream.TransportReads(), 1);
}

TEST(kvStreams, ReadBufferSizeChangesOnlyBeforeFirstUse) {
    TMemoryTransport stream("abc");
    stream.SetReadBufferSize(16);
    stream.ReadBytes(1);
    stream.SetReadBufferSize(16); // the same value: nothing to do
    try {
        stream.SetReadBufferSize(32);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Change ReadBufferSize before using stream");
    }
}

TEST(kvStreams, ReadBufferGuardsItsBlock) {
    TMemoryTransport stream("abc");
    TkvReadWriteBuffer& buffer = stream.ReadBufferObject();
    EXPECT_TRUE(buffer.CheckBuffer());
    EXPECT_EQ(buffer.Count(), 3);
    EXPECT_THROW(buffer.LoadBuffer(), EkvStreamException);
    EXPECT_THROW(buffer.CreateBuffer(), Exception);
}

TEST(kvStreams, ReadEndsTheReadingSideWhenThePeerIsGone) {
    TMemoryTransport stream("ab");
    EXPECT_EQ(Text(stream.ReadBytes(2)), "ab");
    EXPECT_TRUE(stream.CanRead());
    EXPECT_EQ(stream.ReadBytes(2).size(), 0u);
    EXPECT_TRUE(stream.State().Contains(cloRead));
    std::string line;
    EXPECT_FALSE(stream.ReadLineUTF8(line));
    EXPECT_EQ(line, "");
}

TEST(kvStreams, ProxiesTransformInChainOrderAndPassThroughWhenDisabled) {
    TMemoryTransport stream;
    stream.AddProxy(std::make_unique<TkvHexStreamProxy>()); // next to the transport
    auto* xorProxy = stream.AddProxy(std::make_unique<TXorProxy>(0x0F));
    const uint8_t data[] = {0x00, 0xF0};
    EXPECT_EQ(stream.Write(data, 2), 2);
    EXPECT_EQ(stream.Written(), "0FFF"); // XOR first, then hex

    xorProxy->SetEnabled(false);
    stream.ClearWrites();
    stream.Write(data, 2);
    EXPECT_EQ(stream.Written(), "00F0");

    stream.Feed("0aff");
    uint8_t back[2] = {};
    EXPECT_EQ(stream.Read(back, 2), 2);
    EXPECT_EQ(back[0], 10);
    EXPECT_EQ(back[1], 255);
}

// Hands on the next Left bytes unchanged, then switches itself off; counts
// the bytes it was told of and the reads that went through it.
class TWindowProxy : public TkvStreamOverProxy {
public:
    explicit TWindowProxy(Int64 left) : Left(left) {}
    void CloseRead() override {}
    void CloseWrite() override {}
    Int64 PassThroughCount() const override { return Left; }
    void PassedThrough(Integer count) override {
        Passed += count;
        Taken(count);
    }
    Int64 Left;
    Int64 Passed = 0;
    int Reads = 0;

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override {
        ++Reads;
        const bool result =
            Lower().Read(buffer, static_cast<Integer>(std::min<Int64>(count, Left)), resultCount, realCount);
        Taken(resultCount);
        return result;
    }

private:
    void Taken(Int64 count) {
        Left -= count;
        if (Left <= 0) SetEnabled(false);
    }
};

TEST(kvStreams, PatternReadsScanTheBufferAsFarAsAProxyPassesBytesUnchanged) {
    TMemoryTransport stream;
    auto* window = stream.AddProxy(std::make_unique<TWindowProxy>(4));
    window->SetEnabled(true);
    stream.Feed("abcdef--b--tail");
    std::string collected;
    bool matched = false;
    // The first byte fills the buffer through the proxy; the rest of the
    // window is scanned in place and told to the proxy, which then steps
    // aside for the remaining bytes.
    EXPECT_TRUE(stream.ReadUntil("--b--", false, collected, matched));
    EXPECT_TRUE(matched);
    EXPECT_EQ(collected, "abcdef--b--");
    EXPECT_EQ(window->Reads, 1);
    EXPECT_EQ(window->Passed, 3);
    EXPECT_FALSE(window->Enabled());
}

TEST(kvStreams, CloseReachesEveryProxyOnceEnabledOrNot) {
    TMemoryTransport stream;
    auto* lower = stream.AddProxy(std::make_unique<TXorProxy>(1));
    auto* upper = stream.AddProxy(std::make_unique<TXorProxy>(2));
    TkvStreamProxy::Disable(upper);
    TkvStreamProxy::Disable(upper); // acts once
    EXPECT_EQ(upper->ReadCloses, 1);
    EXPECT_EQ(upper->WriteCloses, 1);

    stream.Close({cloRead, cloWrite});
    stream.Close({cloRead, cloWrite});
    EXPECT_EQ(upper->ReadCloses, 2);
    EXPECT_EQ(upper->WriteCloses, 2);
    EXPECT_EQ(lower->ReadCloses, 1);
    EXPECT_EQ(lower->WriteCloses, 1);
    EXPECT_TRUE(stream.State().Contains(cloRead));
    EXPECT_TRUE(stream.State().Contains(cloWrite));
}

TEST(kvStreams, EnablingAMissingProxyRaises) {
    try {
        TkvStreamProxy::Enable(nullptr);
        FAIL() << "no exception";
    } catch (const EkvStreamException& e) {
        EXPECT_EQ(e.Message(), "No Stream exists yet");
    }
    TkvStreamProxy::Disable(nullptr);
}

TEST(kvStreams, ReadAllLoops) {
    TMemoryTransport empty("x");
    std::string s;
    EXPECT_FALSE(empty.ReadUTF8String(s, 0)); // nothing asked for
    EXPECT_EQ(empty.TransportReads(), 0);

    TMemoryTransport utf16(std::string("A\0B\0C", 5));
    EXPECT_TRUE(utf16.ReadString(s, 0)); // to the end; the odd byte is dropped
    EXPECT_EQ(s, "AB");

    std::string body(3000, 'q');
    TMemoryTransport pieces(body, 100);
    EXPECT_TRUE(pieces.ReadUTF8String(s, 2500));
    EXPECT_EQ(s.size(), 2500u);
    EXPECT_TRUE(pieces.ReadUTF8String(s, -1));
    EXPECT_EQ(s.size(), 500u);
}

TEST(kvStreams, CopyLoops) {
    TMemoryTransport source(std::string(2500, 'z'), 300);
    TMemoryStream target;
    EXPECT_EQ(source.ReadStream(target, 0), 0);
    Integer realCount = -1;
    EXPECT_EQ(source.ReadStream(target, -1, realCount), 2500);
    EXPECT_EQ(realCount, 2500);
    EXPECT_EQ(target.Size(), 2500);

    TMemoryTransport sink;
    TStringStream from(std::string(3000, 'y'));
    EXPECT_EQ(sink.WriteStream(from, 0, realCount), 3000);
    EXPECT_EQ(realCount, 3000);
    EXPECT_EQ(sink.Written(), std::string(3000, 'y'));
    EXPECT_EQ(sink.Writes().size(), 3u); // pieces of ReadWriteBufferSize
}

TEST(kvStreams, LineAndCommandWrites) {
    TMemoryTransport stream;
    stream.WriteUTF8Line("abc");
    EXPECT_EQ(stream.Writes(), std::vector<std::string>{"abc\r\n"});

    stream.ClearWrites();
    EXPECT_EQ(stream.WriteLine("A"), 6);
    EXPECT_EQ(stream.Written(), std::string("A\0\r\0\n\0", 6));

    stream.ClearWrites();
    TStringList lines;
    lines.Add("a");
    lines.Add("");
    EXPECT_EQ(stream.WriteUTF8Strings(lines), 3);
    EXPECT_EQ(stream.Written(), "a\r\n");

    stream.ClearWrites();
    TStringList oneEmpty;
    oneEmpty.Add("");
    EXPECT_EQ(stream.WriteStrings(oneEmpty), 0);
    EXPECT_TRUE(stream.Writes().empty());
}

TEST(kvStreams, CommandsRoundTripAsUtf16Lines) {
    TMemoryTransport writer;
    writer.WriteCommand("GET", "/%s b", {"a"});
    writer.WriteCommand("QUIT", "");

    TMemoryTransport reader(writer.Written());
    struct Expected {
        const char* command;
        const char* params;
    };
    for (const Expected& expected : {Expected{"GET", "/a b"}, Expected{"QUIT", ""}}) {
        std::string command, params;
        EXPECT_TRUE(reader.ReadCommand(command, params));
        EXPECT_EQ(command, expected.command);
        EXPECT_EQ(params, expected.params);
    }
}

TEST(kvStreams, StringListsReadLineByLine) {
    TMemoryStream file;
    kvStreams::WriteUTF8String(file, "one\ntwo\nthree");
    file.SetPosition(0);
    TkvWrapperStream wrapper(&file);
    TStringList lines;
    wrapper.ReadUTF8Strings(lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[2], "three");
}

TEST(kvStreams, CallbackReadHandsTheBodyOverIn1024ByteBlocks) {
    std::string body(5000, '.');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('A' + i % 23);
    const std::string mark = "\r\n--mark";
    struct Case {
        const char* name;
        size_t markAt; // where the mark begins in the body
        std::vector<Integer> pieces;
    };
    const Case cases[] = {
        {"mark at the end", 5000, {1024, 1024, 1024, 1024, 904}},
        {"mark just after a block", 1024, {1024, 0}},
        {"mark across a block", 1020, {1020}},
    };
    for (const Case& c : cases) {
        for (const Delivery& delivery : kDeliveries) {
            SCOPED_TRACE(std::string(c.name) + " / " + delivery.name);
            const std::string input = body.substr(0, c.markAt) + mark + "tail";
            auto stream = Transport(input, delivery);
            std::vector<Integer> pieces;
            std::string received;
            bool matched = false;
            const bool result = stream->ReadUntilCallback(
                nullptr, mark.data(), static_cast<Word>(mark.size()), true,
                [&](TObject*, const TBytes& buffer, Integer count) {
                    pieces.push_back(count);
                    received.append(buffer.begin(), buffer.begin() + count);
                },
                matched);
            EXPECT_TRUE(result);
            EXPECT_TRUE(matched);
            EXPECT_EQ(pieces, c.pieces);
            EXPECT_EQ(received, body.substr(0, c.markAt));
            std::string rest;
            stream->ReadUTF8String(rest, -1);
            EXPECT_EQ(rest, "tail");
        }
    }
}

TEST(kvStreams, ReadTimeoutsOfTheTransportAreHonoured) {
    TPipeStream stream;
    stream.SetReadTimeout(100);
    const auto start = std::chrono::steady_clock::now();
    std::string line;
    EXPECT_FALSE(stream.ReadLineUTF8(line)); // nothing came within the time-out
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_TRUE(stream.Connected());
    EXPECT_EQ(stream.WaitToRead(20), cerTimeout);

    stream.PeerWrite("late line\n");
    EXPECT_TRUE(stream.WaitToRead());
    EXPECT_TRUE(stream.ReadLineUTF8(line));
    EXPECT_EQ(line, "late line");

    stream.PeerClose();
    EXPECT_FALSE(stream.ReadLineUTF8(line));
    EXPECT_FALSE(stream.Connected());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.WaitToRead()); // disconnected: no wait at all
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
}

TEST(kvStreams, ConnectionStreamPositionIsZeroAndSizeIsRefused) {
    TPipeStream stream;
    EXPECT_EQ(stream.Position(), 0);
    try {
        stream.Size();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "not supported and we dont want to support it");
    }
    EXPECT_EQ(stream.ReadTimeout(), 15000);
    EXPECT_EQ(stream.WriteTimeout(), 1875);
    EXPECT_EQ(stream.ConnectTimeout(), 3750);
    Integer count = 5;
    EXPECT_FALSE(stream.Peek(nullptr, count));
    EXPECT_EQ(count, 0);
}

TEST(kvStreams, WrapperOwnsOnlyWhatItIsGiven) {
    try {
        TkvWrapperStream wrapper(static_cast<TStream*>(nullptr));
        FAIL() << "no exception";
    } catch (const EkvStreamException& e) {
        EXPECT_EQ(e.Message(), "Stream = nil");
    }

    struct TWatchedStream : TStringStream {
        explicit TWatchedStream(bool& freed) : TStringStream("data"), Freed(freed) {}
        ~TWatchedStream() override { Freed = true; }
        bool& Freed;
    };
    bool firstFreed = false;
    TStringStream borrowed("other");
    {
        TkvWrapperStream wrapper(std::make_unique<TWatchedStream>(firstFreed));
        EXPECT_TRUE(wrapper.StreamOwned());
        EXPECT_EQ(Text(wrapper.ReadBytes(4)), "data");
        wrapper.SetStream(&borrowed);
        EXPECT_TRUE(firstFreed);
        EXPECT_FALSE(wrapper.StreamOwned());
    }
    EXPECT_EQ(borrowed.DataString(), "other");
}

TEST(kvStreams, WrapperEndsAtTheEndOfTheWrappedStream) {
    TStringStream source("last line");
    TkvWrapperStream wrapper(&source);
    std::string line;
    EXPECT_TRUE(wrapper.ReadLineUTF8(line));
    EXPECT_EQ(line, "last line");
    EXPECT_TRUE(wrapper.EndOfStream());
    EXPECT_FALSE(wrapper.Connected());
    EXPECT_FALSE(wrapper.ReadLineUTF8(line));
}

TEST(kvStreams, ControlHearsTrafficAndDetachesWhenFreed) {
    TMemoryTransport stream("abc");
    {
        TCountingControl control;
        stream.SetControl(&control);
        EXPECT_EQ(control.Stream(), &stream);
        stream.ReadBytes(2);
        stream.WriteUTF8Line("x");
        EXPECT_EQ(control.ReadAsked, 1024); // a refill asks for the whole buffer
        EXPECT_EQ(control.Written, 3);
    }
    EXPECT_EQ(stream.Control(), nullptr);
}

TEST(kvStreams, LimitStreamShowsAWindowOfItsSource) {
    TStringStream source("0123456789ABCDEF");
    source.SetPosition(2);
    TkvLimitStream limit(source, 10);
    char buffer[32] = {};
    EXPECT_EQ(limit.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "2345");
    EXPECT_EQ(limit.Read(buffer, 32), 6);
    EXPECT_EQ(limit.Read(buffer, 32), 0);
    EXPECT_EQ(limit.Seek(0, soEnd), 10);
    EXPECT_EQ(limit.Read(buffer, 1), 0);
    EXPECT_EQ(source.Position(), 12); // seeking the view never moved the source
    EXPECT_EQ(limit.Write("x", 1), 0);
}

TEST(kvStreams, WriteHelpersOnAnyStream) {
    TMemoryStream stream;
    EXPECT_EQ(kvStreams::WriteString(stream, "Ab"), 4);
    EXPECT_EQ(kvStreams::WriteString(stream, "é", true), 2);
    EXPECT_EQ(kvStreams::WriteBytes(stream, TBytes{}), 0);
    EXPECT_EQ(kvStreams::WriteUTF8String(stream, ""), 0);
    const auto* bytes = static_cast<const char*>(stream.Memory());
    EXPECT_EQ(std::string(bytes, 6), std::string("A\0b\0\xC3\xA9", 6));
}

TEST(kvStreams, PointerStreamReadsTheCallersBlock) {
    const char block[] = "view";
    TkvPointerStream stream(block, 4);
    char out[8] = {};
    EXPECT_EQ(stream.Read(out, 8), 4);
    EXPECT_EQ(std::string(out), "view");
    EXPECT_EQ(stream.Write("x", 1), 0);
}
