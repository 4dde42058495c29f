/*
 * Runs the stream proxies for chunked transfer, WebSocket framing and deflate or gzip over an
 * in-memory transport, comparing the exact bytes written and the bodies read back. Proxies added
 * to a TMemoryTransport transform what passes through it, and disabling one or closing the write
 * side ends the body being written. After a read, cloFragment marks the end of a body or message
 * and cloTransmission the end of a WebSocket connection. Many cases deliver the input both whole
 * and byte by byte, since a boundary may fall anywhere. Some need gzip and python3 on the machine.
 */
#include "base/commons/kvStreamUtils.h"

#include "base/commons/tests/kvStreamsTesting.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using kvtest::RunTool;
using kvtest::TMemoryTransport;

namespace {

std::string WriteFileIn(const kvtest::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    // The temporary stream closes here, so another process sees the complete file; binary mode
    // keeps line ends as they are.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// gzip -dc over bytes; empty with a non-zero status when gzip refuses them.
std::string GunzipTool(const std::string& bytes, int& exitStatus) {
    // The directory has to outlive the tool's run, because the input file lies in it.
    kvtest::TempDir dir;
    return RunTool({"gzip", "-dc", WriteFileIn(dir, "data.gz", bytes)}, exitStatus);
}

// Python's zlib (the zlib library) over bytes, with the given window bits:
// -15 raw deflate, 31 gzip. Used as an independent decoder and encoder.
std::string PythonZlib(const std::string& bytes, const char* operation, int windowBits) {
    kvtest::TempDir dir;
    // The script takes the file, the operation and the window bits as its arguments. It writes to
    // the binary side of standard output, so no text encoding touches the result.
    const std::string script = "import sys, zlib\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "bits = int(sys.argv[3])\n"
                               "if sys.argv[2] == 'decompress':\n"
                               "    out = zlib.decompress(data, bits)\n"
                               "else:\n"
                               "    c = zlib.compressobj(6, zlib.DEFLATED, bits)\n"
                               "    out = c.compress(data) + c.flush()\n"
                               "sys.stdout.buffer.write(out)\n";
    int status = 0;
    std::string result = RunTool(
        {"python3", "-c", script, WriteFileIn(dir, "data", bytes), operation, std::to_string(windowBits)}, status);
    // A failed run is reported here, but the function still returns what came out, so the caller's
    // comparison fails as well.
    EXPECT_EQ(status, 0) << "python3 zlib " << operation;
    return result;
}

// The word order depends only on the position, so the same size gives the same text every time and
// a shorter sample is the start of a longer one.
std::string SampleText(size_t size) {
    std::string text;
    const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon "};
    for (size_t i = 0; text.size() < size; ++i)
        text += words[(i * 7 + i / 3) % 5];
    // The loop stops after a whole word and may have gone past the size; this cuts the text to the
    // exact length.
    text.resize(size);
    return text;
}

// Bytes that do not compress (a simple generator is enough for zlib).
std::string NoiseBytes(size_t size) {
    std::string bytes(size, '\0');
    // The start value must not be zero: shifts and exclusive ors would then keep the state at zero
    // for good. Being fixed, it gives the same bytes on every run.
    uint32_t state = 2463534242u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    return bytes;
}

std::string ReadBody(TkvBufferStream& stream) {
    std::string body;
    // With -1 the read goes on to the end of the body. Its result is dropped, so a refused message
    // and an empty one both come back as "".
    stream.ReadUTF8String(body, -1);
    return body;
}

// A WebSocket frame as a peer sends it; key masks the payload when given.
std::string Frame(uint8_t opcode, std::string_view payload, bool fin = true, const uint8_t* key = nullptr,
                  uint64_t declaredLength = UINT64_MAX) {
    // UINT64_MAX stands for no declared length. Any other value goes into the header in place of
    // the real size, so a test can announce two gigabytes without building them.
    const uint64_t length = declaredLength == UINT64_MAX ? payload.size() : declaredLength;
    std::string frame;
    // The top bit marks the final frame of a message and the low bits carry the opcode.
    frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const char maskBit = key ? char(0x80) : 0;
    // The length takes the shortest of three forms. 125 fits in the second byte; 300 is written as
    // 126 followed by 01 2C; above 65535 comes 127 and eight bytes.
    if (length <= 125) {
        frame += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xFF);
    } else {
        frame += static_cast<char>(maskBit | 127);
        // High byte first: 65536 becomes 00 00 00 00 00 01 00 00.
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((length >> shift) & 0xFF);
    }
    std::string body(payload);
    if (key) {
        // The key travels in front of the payload, and applying it a second time restores the
        // bytes, so the receiver needs nothing else to unmask.
        frame.append(reinterpret_cast<const char*>(key), 4);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i % 4]);
    }
    return frame + body;
}

const uint8_t kKey[4] = {0x37, 0xFA, 0x21, 0x3D};

// Builds an unmasked close frame. For 1002 the bytes are 88 02 03 EA, and callers take substr(2)
// when they want only the two status bytes.
std::string CloseFrame(uint16_t status) {
    return std::string{char(0x88), 2, static_cast<char>(status >> 8), static_cast<char>(status & 0xFF)};
}

struct Delivery {
    const char* name;
    // The most bytes the transport hands over in one read.
    Integer piece;
};
constexpr Delivery kDeliveries[] = {{"whole", TMemoryTransport::kWhole}, {"one byte at a time", 1}};

} // namespace

// --- chunked transfer ------------------------------------------------------------

TEST(kvStreamUtils, ChunkedWriteOf3000BytesGivesChunksOf400400And3B8) {
    TMemoryTransport stream;
    stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    const std::string data = SampleText(3000);
    EXPECT_EQ(stream.Write(data.data(), 3000), 3000);
    // 3000 is 1024 + 1024 + 952, and 952 is 3B8 in hex. The list compares single writes, so a
    // change in how the pieces are grouped fails even when the joined bytes agree.
    const std::vector<std::string> expected = {"400\r\n", data.substr(0, 1024),    "\r\n",
                                               "400\r\n", data.substr(1024, 1024), "\r\n",
                                               "3B8\r\n", data.substr(2048),       "\r\n"};
    EXPECT_EQ(stream.Writes(), expected);
}

TEST(kvStreamUtils, LastChunkIsWrittenOnceWhenTheBodyEnds) {
    TMemoryTransport stream;
    // The stream takes over the proxy; the pointer returned is for later calls and is good only
    // while the stream holds it.
    auto* chunk = stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    // A write of no bytes ends the body, because a chunk of size zero is what marks its end.
    stream.Write("", 0);
    EXPECT_EQ(stream.Written(), "0\r\n\r\n");

    stream.ClearWrites();
    stream.Write("ab", 2);
    // Disabling the proxy ends a body that has been started, so the last chunk appears without a
    // closing write.
    chunk->SetEnabled(false);
    EXPECT_EQ(stream.Written(), "2\r\nab\r\n0\r\n\r\n");

    stream.ClearWrites();
    stream.Write("raw", 3);   // disabled: passes through
    stream.Close({cloWrite}); // the body already ended: nothing more
    EXPECT_EQ(stream.Written(), "raw");

    TMemoryTransport other;
    other.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    other.Write("x", 1);
    // Here the proxy is still enabled with an open body, so closing the write side must add the
    // last chunk itself.
    other.Close({cloWrite});
    EXPECT_EQ(other.Written(), "1\r\nx\r\n0\r\n\r\n");
}

TEST(kvStreamUtils, ChunkedBodiesReadHoweverTheTransportDelivers) {
    struct Case {
        const char* name;
        std::string input;
        std::string body;
    };
    // Extensions after a semicolon and trailer lines after the last chunk are read and dropped.
    // The semicolon inside the quoted extension must not confuse the size line.
    const Case cases[] = {
        {"plain", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world"},
        {"extension", "5;x=y\r\nhello\r\n6 ; name=\"v;w\"\r\n world\r\n0;last\r\n\r\n", "hello world"},
        {"trailers", "5\r\nhello\r\n0\r\nExpires: never\r\nX-Sum: 1\r\n\r\n", "hello"},
        {"bare line feeds and lower case", "a\nhelloworld\n0\n\n", "helloworld"},
        {"upper case", "B\r\nhello world\r\n0\r\n\r\n", "hello world"},
        {"empty body", "0\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        for (const Delivery& delivery : kDeliveries) {
            SCOPED_TRACE(std::string(c.name) + " / " + delivery.name);
            // Two bodies back to back: the second starts with its size line,
            // so the first must have been read to its very end.
            TMemoryTransport stream(c.input + "3\r\nTWO\r\n0\r\n\r\nrest", delivery.piece);
            auto* chunk = stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
            EXPECT_EQ(ReadBody(stream), c.body);
            // The end of a body is a fragment and not the end of the stream, which is why the next
            // ReadBody can go on with the second one.
            EXPECT_TRUE(stream.State().Contains(cloFragment));
            EXPECT_EQ(ReadBody(stream), "TWO");
            // Without the proxy the bytes come through raw. Had it read beyond its last chunk,
            // some of "rest" would be missing.
            chunk->SetEnabled(false);
            EXPECT_EQ(ReadBody(stream), "rest");
        }
    }
}

TEST(kvStreamUtils, ChunkReadEndsWithAFragmentAndThenStartsANewBody) {
    TMemoryTransport stream("5\r\nhello\r\n0\r\n\r\n2\r\nok\r\n0\r\n\r\n");
    stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    char buffer[16] = {};
    // The read asks for 16 bytes and gets the five of one chunk.
    EXPECT_EQ(stream.Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // The zero-size chunk has not been read yet, so the end is not known with the last data; it
    // takes one more read that returns 0.
    EXPECT_FALSE(stream.State().Contains(cloFragment));
    EXPECT_EQ(stream.Read(buffer, 16), 0);
    EXPECT_TRUE(stream.State().Contains(cloFragment));
    EXPECT_EQ(stream.Read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
}

TEST(kvStreamUtils, ChunkReadStopsWhenTheSizeLineIsCutOff) {
    // The final 1 has no line end and might be the start of a longer number, so it is not used as
    // a size.
    TMemoryTransport stream("5\r\nhello\r\n1");
    stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    EXPECT_EQ(ReadBody(stream), "hello");
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    // cloRead tells a stream that ended from a body that was finished.
    EXPECT_TRUE(stream.State().Contains(cloRead));
}

// A body whose framing cannot be trusted is refused, never cut short at a
// guessed end: what follows would be read as the next message.
TEST(kvStreamUtils, ChunkedBodiesWithBrokenFramingRaise) {
    struct Case {
        const char* name;
        std::string input;
    };
    // 80000000 hex is one more than the largest size allowed. The 17-digit size is 2 to the power
    // of 64, which would wrap to zero in 64 bits and pass for the last chunk. With size 3, "lo"
    // stands where the line end must be.
    const Case cases[] = {
        {"size that is no hex number", "5\r\nhello\r\nzz\r\nGET /x HTTP/1.1\r\n\r\n"},
        {"empty size line", "\r\nhello\r\n0\r\n\r\n"},
        {"size with a sign", "+5\r\nhello\r\n0\r\n\r\n"},
        {"size with 0x", "0x5\r\nhello\r\n0\r\n\r\n"},
        {"size over 2147483647", "80000000\r\nhello\r\n0\r\n\r\n"},
        {"size over 64 bits", "10000000000000000\r\nhello\r\n0\r\n\r\n"},
        {"data longer than its size", "3\r\nhello\r\n0\r\n\r\n"},
        {"CR without LF", "5\rhello\r\n0\r\n\r\n"},
        {"size line over 4096 bytes", "5;" + std::string(5000, 'x') + "\r\nhello\r\n0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryTransport stream(c.input);
        stream.AddProxy(std::make_unique<TkvChunkStreamProxy>());
        EXPECT_THROW(ReadBody(stream), EkvChunkedBodyError);
    }
    // The largest size is still a size.
    TMemoryTransport largest("7FFFFFFF\r\nab");
    // 7FFFFFFF is 2147483647, the upper limit, so the size is accepted and the two bytes present
    // are delivered.
    largest.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    EXPECT_EQ(ReadBody(largest), "ab");
}

// --- WebSocket -------------------------------------------------------------------------

TEST(kvStreamUtils, WebSocketFrameHeadersFollowThePayloadLength) {
    struct Case {
        Integer size;
        std::string header;
    };
    // The sizes lie on both sides of each change of form: 125 and 126, then 65535 and 65536. The
    // braces list single characters, so the zero bytes belong to the expected string.
    const Case cases[] = {
        {0, {char(0x81), 0}},
        {125, {char(0x81), 125}},
        {126, {char(0x81), 126, 0, 126}},
        {65535, {char(0x81), 126, char(0xFF), char(0xFF)}},
        {65536, {char(0x81), 127, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TMemoryTransport stream;
        // Built without arguments, the proxy sends text frames and does not mask them, which is
        // the server's side.
        stream.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
        const std::string payload = SampleText(static_cast<size_t>(c.size));
        EXPECT_EQ(stream.Write(payload.data(), c.size), c.size);
        EXPECT_EQ(stream.Written(), c.header + payload);
    }
    TMemoryTransport binary;
    // The first argument chooses binary messages and the second masking; the frame then starts
    // with 82 instead of 81.
    binary.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(true, false, 0));
    binary.Write("\x01", 1);
    EXPECT_EQ(binary.Written(), std::string("\x82\x01\x01", 3));
}

TEST(kvStreamUtils, MaskingSenderUsesAFreshKeyPerFrame) {
    TMemoryTransport client;
    client.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(false, true, 0x11223344));
    const std::string payload = SampleText(300);
    std::set<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        client.ClearWrites();
        client.Write(payload.data(), 300);
        const std::string frame = client.Written();
        // Two header bytes and two length bytes, then four key bytes, then the payload: 308 in
        // all.
        ASSERT_EQ(frame.size(), 4 + 4 + 300u);
        EXPECT_EQ(uint8_t(frame[1]), 0x80 | 126); // masked, 16-bit length
        const std::string key = frame.substr(4, 4);
        keys.insert(key);
        // The payload starts at offset 8, and undoing the mask by hand checks that the key in the
        // frame is the one that was applied.
        std::string unmasked = frame.substr(8);
        for (size_t j = 0; j < unmasked.size(); ++j)
            unmasked[j] = static_cast<char>(unmasked[j] ^ key[j % 4]);
        EXPECT_EQ(unmasked, payload);
    }
    // The set drops repeats, so one key used twice would leave seven.
    EXPECT_EQ(keys.size(), 8u);
}

TEST(kvStreamUtils, MaskedFramesUnmaskAcrossPieces) {
    const std::string payload = SampleText(1000);
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        TMemoryTransport server(Frame(1, payload, true, kKey), delivery.piece);
        server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
        std::string received;
        // Three bytes per read is no multiple of the four-byte key, so the position within the key
        // has to carry over from one read to the next.
        char piece[3];
        Integer got = 0;
        do {
            got = server.Read(piece, 3);
            // The clamp keeps a negative result from turning into a huge length.
            received.append(piece, static_cast<size_t>(std::max(got, 0)));
        } while (got > 0 && !server.State().Contains(cloFragment));
        EXPECT_EQ(received, payload);
        EXPECT_TRUE(server.State().Contains(cloFragment));
    }
}

TEST(kvStreamUtils, WebSocketRoundTripFromAMaskingClientToAServer) {
    TMemoryTransport client;
    // The payload is random bytes, so it is sent as binary; a text message would have to be UTF-8.
    client.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(true, true, 0));
    // 70000 bytes exceed the 16-bit length form, so the long header is written and read as well.
    const std::string big = NoiseBytes(70000);
    client.Write(big.data(), static_cast<Integer>(big.size()));
    client.Write("tail", 4);

    TMemoryTransport server(client.Written());
    server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
    EXPECT_EQ(ReadBody(server), big);
    // The second message arrives intact only if reading the first stopped exactly at the end of
    // its frame.
    EXPECT_EQ(ReadBody(server), "tail");
}

TEST(kvStreamUtils, PingIsAnsweredAndPongSkippedBeforeTheData) {
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        TMemoryTransport server(Frame(9, "are you there", true, kKey) + Frame(10, "late pong", true, kKey) +
                                    Frame(1, "data", true, kKey),
                                delivery.piece);
        server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
        char buffer[16] = {};
        EXPECT_EQ(server.Read(buffer, 16), 4); // the same read delivers the data
        EXPECT_EQ(std::string(buffer, 4), "data");
        // The pong repeats the ping's payload. It is also the only frame written, so the incoming
        // pong got no answer.
        EXPECT_EQ(server.Written(), Frame(10, "are you there")); // a server's pong is unmasked
    }
}

TEST(kvStreamUtils, FragmentedAndEmptyMessages) {
    // Opcode 0 continues the message before it, so the first two frames form one text and only the
    // second ends it.
    TMemoryTransport server(Frame(1, "Hel", false, kKey) + Frame(0, "lo", true, kKey) + Frame(1, "", true, kKey) +
                            Frame(2, "next", true, kKey));
    server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
    EXPECT_EQ(ReadBody(server), "Hello");
    char buffer[8];
    // An empty message returns 0 like a read that found nothing; cloFragment is what shows that a
    // message was there.
    EXPECT_EQ(server.Read(buffer, 8), 0); // the empty message
    EXPECT_TRUE(server.State().Contains(cloFragment));
    EXPECT_EQ(ReadBody(server), "next");
}

TEST(kvStreamUtils, CloseFrameIsAnsweredInKindAndEndsTheTransmission) {
    struct Case {
        const char* name;
        std::string payload;
        std::string answer; // the payload of the close frame sent back
    };
    // The status is sent back without the reason. 03 E8 is 1000, and the literal is split before
    // "bye" because the b would otherwise be read as another hex digit of the escape.
    const Case cases[] = {
        {"status and reason", std::string("\x03\xE8" "bye", 5), std::string("\x03\xE8", 2)},
        {"status 1001", std::string("\x03\xE9", 2), std::string("\x03\xE9", 2)},
        {"no status", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryTransport server(Frame(8, c.payload, true, kKey) + Frame(1, "after", true, kKey));
        server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
        char buffer[8];
        EXPECT_EQ(server.Read(buffer, 8), 0);
        EXPECT_TRUE(server.State().Contains(cloFragment));
        // cloFragment ends the read and cloTransmission says that no further message will come,
        // although the input still holds one.
        EXPECT_TRUE(server.State().Contains(cloTransmission));
        EXPECT_EQ(server.Written(), Frame(8, c.answer));
        EXPECT_EQ(server.Read(buffer, 8), 0); // nothing after the close
    }
}

namespace {

// The two status bytes of the one close frame in Sent (unmasked when a client
// sent it); "" when Sent is no such frame.
std::string SentCloseStatus(const std::string& Sent, bool Masked) {
    // A close frame with a status is 2 header and 2 status bytes, with 4 key bytes between them
    // when masked. Since the whole output must have that length, a second frame or a stray pong
    // gives "" too.
    if (Sent.size() != (Masked ? 8u : 4u) || uint8_t(Sent[0]) != 0x88) return {};
    // When masked, the key lies at offsets 2 to 5 and the status at 6 and 7.
    std::string status = Sent.substr(Masked ? 6 : 2);
    if (Masked)
        for (size_t i = 0; i < 2; ++i)
            status[i] = static_cast<char>(status[i] ^ Sent[2 + i]);
    return status;
}

} // namespace

TEST(kvStreamUtils, FramesThatBreakTheProtocolCloseWith1002) {
    struct Case {
        const char* name;
        std::string input;
        uint16_t status;
    };
    // The last case declares 0x80000000 bytes, one above the limit, and expects 1009. Its frame is
    // unmasked and a server must still answer 1009, so the size is judged before the masking.
    const Case cases[] = {
        {"reserved data opcode 3", Frame(3, "x"), 1002},
        {"reserved data opcode 7", Frame(7, ""), 1002},
        {"reserved control opcode 11", Frame(11, "x"), 1002},
        {"reserved control opcode 15", Frame(15, "", true, kKey), 1002},
        {"ping over 125 bytes", Frame(9, SampleText(126), true, kKey), 1002},
        {"close over 125 bytes", Frame(8, SampleText(200)), 1002},
        {"fragmented ping", Frame(9, "x", false), 1002},
        {"data frame over 2147483647 bytes", Frame(2, "", true, nullptr, 0x80000000ULL), 1009},
    };
    for (const Case& c : cases) {
        // Both sides refuse the same frames; they differ in that a client masks the close it
        // sends.
        for (const bool masking : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (masking ? " / client" : " / server"));
            TMemoryTransport stream(c.input + Frame(1, "never read"));
            stream.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(false, masking, 0));
            char buffer[16];
            EXPECT_EQ(stream.Read(buffer, 16), 0);
            EXPECT_TRUE(stream.State().Contains(cloTransmission));
            EXPECT_EQ(stream.Read(buffer, 16), 0); // the connection stays failed
            // substr(2) strips the header from the expected frame, leaving the status bytes that
            // SentCloseStatus returns.
            EXPECT_EQ(SentCloseStatus(stream.Written(), masking), CloseFrame(c.status).substr(2));
        }
    }
}

// A close frame's status must be one a close frame may carry, and its reason
// UTF-8: else the answer is a close of 1002 or 1007, whichever side reads it.
TEST(kvStreamUtils, CloseFramesWithAForbiddenStatusOrReasonAreAnsweredWithTheirError) {
    // Writes the status high byte first, as a close frame carries it: 1000 becomes 03 E8.
    const auto status = [](uint16_t S) { return std::string{static_cast<char>(S >> 8), static_cast<char>(S & 0xFF)}; };
    struct Case {
        std::string payload;
        uint16_t answer;
    };
    // An acceptable status comes back unchanged. 1004, 1005, 1006 and 1015 are refused although
    // their neighbours pass, and so are 999, 2000 and 5000. C0 AF is an overlong slash and F4 90
    // 80 80 lies one past U+10FFFF, so neither is valid in a reason.
    const Case cases[] = {
        {status(1000) + "bye", 1000},
        {status(1003), 1003},
        {status(1011), 1011},
        {status(3999), 3999},
        {status(4999), 4999},
        {status(999), 1002},
        {status(1004), 1002},
        {status(1005), 1002},
        {status(1006), 1002},
        {status(1015), 1002},
        {status(2000), 1002},
        {status(5000), 1002},
        {status(1000) + "\xFF", 1007},
        {status(1000) + "\xC0\xAF", 1007},
        {status(1001) + "\xF4\x90\x80\x80", 1007},
    };
    for (const Case& c : cases) {
        for (const bool client : {false, true}) {
            // The trace label puts the number together again from the two bytes: 03 shifted by
            // eight, or E8, is 1000.
            SCOPED_TRACE(std::to_string(static_cast<uint8_t>(c.payload[0]) << 8 | static_cast<uint8_t>(c.payload[1])) +
                         (client ? " / client" : " / server"));
            // The key depends on who reads, because a server takes only masked frames; a wrong
            // choice would give 1002 for every case.
            TMemoryTransport stream(Frame(8, c.payload, true, client ? nullptr : kKey) +
                                    Frame(1, "never read", true, client ? nullptr : kKey));
            stream.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(false, client, 0));
            EXPECT_EQ(ReadBody(stream), "");
            EXPECT_TRUE(stream.State().Contains(cloTransmission));
            EXPECT_EQ(SentCloseStatus(stream.Written(), client), CloseFrame(c.answer).substr(2));
        }
    }
    // The same rule is open to direct calls, here with one status on each side of the forbidden
    // 1015.
    EXPECT_TRUE(kvStreamUtils::IsSendableCloseStatus(1012));
    EXPECT_FALSE(kvStreamUtils::IsSendableCloseStatus(1016));
}

// A text message must be UTF-8 (a binary one need not): one that is not fails
// the connection with 1007, whether the fault is in one frame, a character
// split across frames and left open at the final one, or a character that a
// later frame breaks; the message is not delivered as a whole.
TEST(kvStreamUtils, TextMessagesThatAreNotUtf8CloseWith1007) {
    struct Case {
        const char* name;
        std::string frames; // masked, as a client sends them
        bool valid;
    };
    // C3 opens a two-byte character and 28 cannot continue it. E2 82 are the first two of the euro
    // sign's three bytes, an error only once the message ends or a wrong byte follows. The same C3
    // 28 passes in a binary frame.
    const Case cases[] = {
        {"C3 28", Frame(1, "\xC3\x28", true, kKey), false},
        {"a lone continuation byte", Frame(1, "ab\x80", true, kKey), false},
        {"an overlong slash", Frame(1, "\xC0\xAF", true, kKey), false},
        {"a surrogate", Frame(1, "\xED\xA0\x80", true, kKey), false},
        {"past U+10FFFF", Frame(1, "\xF4\x90\x80\x80", true, kKey), false},
        {"a character open at the final frame", Frame(1, "ok", false, kKey) + Frame(0, "\xD8", true, kKey), false},
        {"open at an empty final frame", Frame(1, "\xE2\x82", false, kKey) + Frame(0, "", true, kKey), false},
        {"broken by the next frame", Frame(1, "\xE2\x82", false, kKey) + Frame(0, "(", true, kKey), false},
        {"Arabic split across frames", Frame(1, "\xD9", false, kKey) + Frame(0, "\x85\xD8\xB1\xD8", false, kKey) +
                                           Frame(0, "\xAD\xD8\xA8\xD8\xA7", true, kKey), true},
        {"the euro sign split", Frame(1, "\xE2", false, kKey) + Frame(0, "\x82\xAC", true, kKey), true},
        {"binary bytes", Frame(2, "\xC3\x28", true, kKey), true},
    };
    for (const Case& c : cases) {
        for (const Delivery& delivery : kDeliveries) {
            SCOPED_TRACE(std::string(c.name) + " / " + delivery.name);
            // The extra message shows whether the connection goes on: it is delivered after a
            // valid text and never reached after a bad one.
            TMemoryTransport server(c.frames + Frame(1, "next", true, kKey), delivery.piece);
            server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
            const std::string first = ReadBody(server);
            if (c.valid) {
                EXPECT_TRUE(server.State().Contains(cloFragment));
                EXPECT_FALSE(server.State().Contains(cloTransmission));
                EXPECT_EQ(ReadBody(server), "next");
                // A valid message causes no answer, so nothing at all may have been written.
                EXPECT_EQ(server.Written(), "");
            } else {
                EXPECT_TRUE(server.State().Contains(cloTransmission));
                EXPECT_EQ(SentCloseStatus(server.Written(), false), CloseFrame(1007).substr(2));
                char buffer[8];
                EXPECT_EQ(server.Read(buffer, 8), 0); // nothing after the failure
            }
        }
    }
}

namespace {

// A text message as a masking client writes it: one frame, or one frame per
// piece of pieceSize bytes (the first a text frame, the rest continuations).
std::string ClientTextFrames(const std::string& text, size_t pieceSize = 0) {
    // The real proxy writes one frame per message, so it serves the unsplit case; a split message
    // is put together by hand below.
    if (pieceSize == 0 || text.size() <= pieceSize) {
        TMemoryTransport client;
        client.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(false, true, 0));
        client.Write(text.data(), static_cast<Integer>(text.size()));
        return client.Written();
    }
    std::string frames;
    for (size_t at = 0; at < text.size(); at += pieceSize) {
        // With 2500 bytes in pieces of 1000 the frames start at 0, 1000 and 2000, and only the
        // third is final since 2000 + 1000 reaches the end.
        const bool last = at + pieceSize >= text.size();
        // The first frame names the type and the others carry opcode 0; a second text opcode would
        // start a new message inside the open one.
        frames += Frame(at == 0 ? 1 : 0, std::string_view(text).substr(at, pieceSize), last, kKey);
    }
    return frames;
}

// What a server's reader gets of the frames, read whole as a module reads a
// message, and whether the reader's call said it got one.
struct ServerRead {
    std::string message;
    // Tells a refused message from an empty one, as both leave message empty.
    bool read = false;
    bool ended = false;
    // Empty when the server sent no close frame.
    std::string closeStatus;
};

ServerRead ReadAsServer(const std::string& frames, Integer piece) {
    TMemoryTransport server(frames, piece);
    server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
    ServerRead result;
    // State and the written bytes are taken after this call, because it is the read that finds the
    // fault and sends the close.
    result.read = server.ReadUTF8String(result.message, -1);
    result.ended = server.State().Contains(cloTransmission);
    result.closeStatus = SentCloseStatus(server.Written(), false);
    return result;
}

} // namespace

// A text message that is not UTF-8 anywhere in it gives its reader nothing
// however long it is and however the transport cuts it: no byte of it is
// handed on before the whole message is checked, the connection fails with
// 1007 and the reader's call says it read nothing.
TEST(kvStreamUtils, ATextMessageThatIsNotUtf8IsNeverHandedOnInPart) {
    struct Fault {
        const char* name;
        std::string bytes;
        // Where in the text the bad bytes go; the offset is worked out for each length.
        enum { first, middle, last } where;
    };
    const Fault faults[] = {
        {"FF first", "\xFF", Fault::first},
        {"FF in the middle", "\xFF", Fault::middle},
        {"a lone continuation last", "\x80", Fault::last},
        {"a sequence cut at the end", "\xE2\x82", Fault::last},
        {"a lone C3 in the middle", "\xC3", Fault::middle},
    };
    // The lengths sit around the changes of frame header at 126 and 65536 and around 1024, with
    // one byte and one megabyte as the extremes.
    const size_t lengths[] = {1, 125, 126, 1023, 1024, 1025, 65535, 65536, 1 << 20};
    const Integer pieces[] = {TMemoryTransport::kWhole, 1000, 7, 1};
    for (const Fault& fault : faults) {
        for (const size_t length : lengths) {
            std::string text(length, 'a');
            // For "last", 125 bytes and a two-byte fault give offset 123. The minimum keeps the
            // subtraction from going below zero when the text is shorter than the fault.
            const size_t at = fault.where == Fault::first    ? 0
                              : fault.where == Fault::middle ? length / 2
                                                             : length - std::min(length, fault.bytes.size());
            // No more is taken out than is there, but the whole fault is put in: a length of 1
            // with E2 82 becomes a text of two bytes.
            text.replace(at, std::min(fault.bytes.size(), length - at), fault.bytes);
            // 0 sends a single frame; 1000 cuts longer texts into continuation frames, so the
            // fault may sit in a frame other than the first.
            for (const size_t framePiece : {size_t(0), size_t(1000)}) {
                const std::string frames = ClientTextFrames(text, framePiece);
                for (const Integer piece : pieces) {
                    // A megabyte a byte at a time adds nothing the other pieces miss.
                    if (piece < 1000 && length > 65536) continue;
                    SCOPED_TRACE(std::string(fault.name) + ", " + std::to_string(length) + " bytes, frames of " +
                                 std::to_string(framePiece) + ", transport pieces of " + std::to_string(piece));
                    const ServerRead got = ReadAsServer(frames, piece);
                    // The result must be false and not just an empty message, or the reader would
                    // take the refusal for an empty text.
                    EXPECT_FALSE(got.read);
                    EXPECT_EQ(got.message.size(), 0u);
                    EXPECT_TRUE(got.ended);
                    EXPECT_EQ(got.closeStatus, CloseFrame(1007).substr(2));
                }
            }
        }
    }
}

// A valid text message comes whole and equal, its multi-byte characters
// straddling the transport's reads and the frames' boundaries.
TEST(kvStreamUtils, ATextMessageOfWideCharactersComesWholeAcrossReadsAndFrames) {
    // One unit is 17 bytes: five letters of two bytes, a blank, a four-byte emoji, a blank and an
    // a. As 17 shares no factor with the piece sizes, the cuts move through all positions in it.
    const std::string unit = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xF0\x9F\x98\x80 a"; // "مرحبا 😀 a"
    std::string text;
    // The text grows by whole units to 4118 times 17, or 70006 bytes, so it does not end inside a
    // character and as one frame it needs the long length form.
    while (text.size() < 70000)
        text += unit;
    // Frames of a byte each are many: twelve whole units of them are enough.
    const std::string shortText = text.substr(0, 12 * unit.size());
    for (const size_t framePiece : {size_t(0), size_t(1), size_t(3), size_t(1023)}) {
        for (const Integer piece : {TMemoryTransport::kWhole, Integer(1), Integer(5), Integer(1024)}) {
            SCOPED_TRACE("frames of " + std::to_string(framePiece) + ", transport pieces of " + std::to_string(piece));
            // With frames of one byte every multi-byte character is spread over several frames.
            const std::string& sent = framePiece == 1 ? shortText : text;
            // The message that follows is already in the input, so the read has to stop at the
            // final frame and not at the end of the bytes.
            const ServerRead got = ReadAsServer(ClientTextFrames(sent, framePiece) + Frame(1, "next", true, kKey), piece);
            EXPECT_TRUE(got.read);
            EXPECT_EQ(got.message, sent);
            EXPECT_FALSE(got.ended);
            EXPECT_EQ(got.closeStatus, "");
        }
    }
}

// While a text message's bytes are still due the reader gets nothing, and
// then the whole message; a data frame of another message before its end
// breaks the protocol, and one longer than MaxTextSize is refused at its
// header, before its payload is read.
TEST(kvStreamUtils, ATextMessageIsHeldUntilItsLastFrameAndWithinItsLimit) {
    {
        TMemoryTransport server(Frame(1, "first ", false, kKey));
        // The transport has run out of bytes but is not closed, as with a peer that is still
        // sending.
        server.SetKeepOpen(true);
        server.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>());
        char buffer[64];
        // 0 without cloFragment means that nothing is ready yet; the six bytes received are held
        // back, not lost.
        EXPECT_EQ(server.Read(buffer, 64), 0);
        EXPECT_FALSE(server.State().Contains(cloFragment));
        // A control frame may come between the parts of a message. It is answered at once and
        // leaves the held text alone.
        server.Feed(Frame(9, "ping", true, kKey) + Frame(0, "half", true, kKey));
        const Integer got = server.Read(buffer, 64);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<Integer>(got, 0))), "first half");
        EXPECT_TRUE(server.State().Contains(cloFragment));
        EXPECT_EQ(server.Written(), Frame(10, "ping"));
    }
    {
        // The second frame starts a new message with opcode 2 where only a continuation may come.
        const ServerRead got = ReadAsServer(Frame(1, "text", false, kKey) + Frame(2, "binary", true, kKey), 1);
        EXPECT_FALSE(got.read);
        EXPECT_EQ(got.closeStatus, CloseFrame(1002).substr(2));
    }
    {
        // 100 and 29 bytes each stay under the limit of 128 but together make 129, so it is the
        // sum over the frames that is checked.
        TMemoryTransport server(Frame(1, std::string(100, 'a'), false, kKey) + Frame(0, std::string(29, 'b'), true, kKey));
        auto proxy = std::make_unique<TkvWebSocket13StreamProxy>();
        proxy->MaxTextSize = 128;
        server.AddProxy(std::move(proxy));
        std::string message;
        EXPECT_FALSE(server.ReadUTF8String(message, -1));
        EXPECT_EQ(SentCloseStatus(server.Written(), false), CloseFrame(1009).substr(2));
    }
    {
        // A header that declares more than the default limit, and no payload:
        // the refusal does not wait for bytes that never come.
        const ServerRead got = ReadAsServer(Frame(1, "", true, kKey, (16u << 20) + 1), TMemoryTransport::kWhole);
        EXPECT_FALSE(got.read);
        EXPECT_EQ(got.closeStatus, CloseFrame(1009).substr(2));
    }
}

// A server takes masked frames only and a client unmasked ones: a frame the
// other way round closes with 1002 and its payload is never delivered.
TEST(kvStreamUtils, FramesMaskedTheWrongWayCloseWith1002) {
    struct Case {
        const char* name;
        bool client;
        std::string input;
    };
    // The bad ping gets no pong and the bad close is not echoed with its own 1000: the masking is
    // judged before the frame is acted on.
    const Case cases[] = {
        {"unmasked text to a server", false, Frame(1, "secret")},
        {"unmasked ping to a server", false, Frame(9, "ping")},
        {"unmasked close to a server", false, Frame(8, std::string("\x03\xE8", 2))},
        {"masked text to a client", true, Frame(1, "secret", true, kKey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second frame is masked correctly for the reader, so the refusal can come only from
        // the first.
        TMemoryTransport stream(c.input + Frame(1, "never read", true, c.client ? nullptr : kKey));
        stream.AddProxy(std::make_unique<TkvWebSocket13StreamProxy>(false, c.client, 0));
        EXPECT_EQ(ReadBody(stream), "");
        EXPECT_TRUE(stream.State().Contains(cloTransmission));
        EXPECT_EQ(SentCloseStatus(stream.Written(), c.client), CloseFrame(1002).substr(2));
    }
}

TEST(kvStreamUtils, WebSocketHeaderAccessors) {
    TWebsocketPayloadHeader header;
    header.SetFinished(true);
    header.SetOpcode(kvStreamUtils::wsPing);
    header.SetMasked(true);
    header.SetInteralSize(126);
    // The final bit 80 and opcode 9 give 89; the mask bit 80 and the size 126 give FE.
    EXPECT_EQ(header.Byte1, 0x89);
    EXPECT_EQ(header.Byte2, 0xFE);
    // 126 in the size field is no length but says that 16 bits of length follow; 3 is the length
    // itself.
    EXPECT_EQ(header.SizeType(), wsoSize16);
    header.SetInteralSize(3);
    EXPECT_EQ(header.SizeType(), wsoSmall);
    EXPECT_FALSE(header.CompressMessages());

    TWSMask mask;
    mask.SetKey(0x04030201);
    // The lowest byte of the key is the first in the mask, which is the order in which payload
    // bytes meet it.
    EXPECT_EQ(mask.Mask[0], 1);
    EXPECT_EQ(mask.Key(), 0x04030201u);
    mask.Clear();
    EXPECT_EQ(mask.Key(), 0u);
}

TEST(kvStreamUtils, ProxiesAreMadeByClassName) {
    // The registry finds a class by its name as text, so renaming the class breaks every caller
    // that passes the old name.
    auto webSocket = TClassRegistry<TkvProtcolStreamProxy>::Instance().Create("TkvWebSocket13StreamProxy");
    EXPECT_EQ(webSocket->GetProtocolName(), "websocket.13");
    // Compression proxies take arguments when built, and those types are part of the registry's
    // own type, so they are kept apart from the protocol proxies.
    auto gzip = TClassRegistry<TkvCompressStreamProxy, TkvStreamCompress, TkvCompressLevel>::Instance().Create(
        "TkvGzipStreamProxy", TkvStreamCompress{cprsWrite}, 6);
    EXPECT_EQ(gzip->GetCompressName(), "gzip");
    EXPECT_EQ(TkvDeflateStreamProxy({}, 6).GetCompressName(), "deflate");
}

// --- deflate and gzip ----------------------------------------------------------------

TEST(kvStreamUtils, CompressedOutputIsReadByGzipAndZlib) {
    const std::string text = SampleText(200000);
    for (const bool gzip : {true, false}) {
        SCOPED_TRACE(gzip ? "gzip" : "deflate");
        TMemoryTransport stream;
        if (gzip)
            stream.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsWrite}, 6));
        else
            stream.AddProxy(std::make_unique<TkvDeflateStreamProxy>(TkvStreamCompress{cprsWrite}, 6));
        // The text goes in as 28 pieces of 7000 and one of 4000, all of which must end up in a
        // single compressed stream.
        for (size_t offset = 0; offset < text.size(); offset += 7000)
            stream.Write(text.data() + offset, static_cast<Integer>(std::min<size_t>(7000, text.size() - offset)));
        // Closing finishes the compressed stream; before that its tail is still inside the
        // compressor and a decoder would find it cut off.
        stream.Close({cloWrite});
        const std::string compressed = stream.Written();
        ASSERT_FALSE(compressed.empty());
        // Shows that the data was really compressed and not just wrapped in a valid stream.
        EXPECT_LT(compressed.size(), text.size() / 4);
        EXPECT_EQ(PythonZlib(compressed, "decompress", gzip ? 31 : -15), text);
        if (gzip) {
            // Starts at -1 so that only a real exit status of 0 passes.
            int status = -1;
            EXPECT_EQ(GunzipTool(compressed, status), text);
            EXPECT_EQ(status, 0);
        }
    }
}

TEST(kvStreamUtils, CompressedBytesReachTheTransportInWholeBlocks) {
    TMemoryTransport small;
    auto* proxy = small.AddProxy(std::make_unique<TkvDeflateStreamProxy>(TkvStreamCompress{cprsWrite}, 9));
    small.Write("a few bytes", 11);
    // Output is held until a block is full, so a short message stays out of the transport until
    // the stream is ended.
    EXPECT_TRUE(small.Writes().empty());
    proxy->SetEnabled(false); // ends the compressed stream
    ASSERT_EQ(small.Writes().size(), 1u);
    EXPECT_EQ(PythonZlib(small.Written(), "decompress", -15), "a few bytes");

    TMemoryTransport large;
    large.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsWrite}, 1));
    const std::string noise = NoiseBytes(300000);
    large.Write(noise.data(), static_cast<Integer>(noise.size()));
    // Noise does not shrink, so 300000 bytes fill four blocks of 65536, which is 262144, and the
    // remainder waits for the close.
    ASSERT_GE(large.Writes().size(), 4u);
    for (const std::string& block : large.Writes())
        EXPECT_EQ(block.size(), 65536u);
    large.Close({cloWrite});
    int status = -1;
    EXPECT_EQ(GunzipTool(large.Written(), status), noise);
}

TEST(kvStreamUtils, ChunkedGzipBodyRoundTrips) {
    const std::string text = SampleText(50000);
    TMemoryTransport writer;
    // The proxy added last is the first to see the caller's data, so gzip has to come second: its
    // output is then cut into chunks. The other order would compress the chunk framing.
    writer.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    writer.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsWrite}, 6));
    writer.Write(text.data(), static_cast<Integer>(text.size()));
    writer.Close({cloWrite}); // the gzip end, then the last chunk
    // Guards the next line, where a shorter output would make the subtraction wrap and substr
    // throw.
    ASSERT_GE(writer.Written().size(), 5u);
    EXPECT_EQ(writer.Written().substr(writer.Written().size() - 5), "0\r\n\r\n");

    TMemoryTransport reader(writer.Written() + "after");
    // The reader adds the proxies in the same order as the writer, so the chunks are removed
    // before the data reaches gzip.
    auto* chunk = reader.AddProxy(std::make_unique<TkvChunkStreamProxy>());
    auto* gzip = reader.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsRead}, 6));
    EXPECT_EQ(ReadBody(reader), text);
    gzip->SetEnabled(false);
    chunk->SetEnabled(false);
    // Neither proxy may have taken bytes beyond the last chunk, or the start of "after" would be
    // missing.
    EXPECT_EQ(ReadBody(reader), "after");
}

TEST(kvStreamUtils, GzipBodyOfKnownLengthEndsAFragment) {
    const std::string text = SampleText(100000);
    const std::string compressed = PythonZlib(text, "compress", 31);
    for (const Delivery& delivery : kDeliveries) {
        SCOPED_TRACE(delivery.name);
        TMemoryTransport stream(compressed + "NEXT", delivery.piece);
        auto* gzip = stream.AddProxy(std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsRead}, 6));
        // The limit counts compressed bytes. Without chunks around it, this is what tells the
        // proxy where the body stops and the next message begins.
        gzip->SetLimit(static_cast<Integer>(compressed.size()));
        EXPECT_EQ(ReadBody(stream), text);
        EXPECT_TRUE(stream.State().Contains(cloFragment));
        // The limit runs down as input is used, so 0 here means that the whole body was consumed.
        EXPECT_EQ(gzip->Limit(), 0);
        gzip->SetEnabled(false);
        EXPECT_EQ(ReadBody(stream), "NEXT"); // nothing past the body was taken
    }
}

TEST(kvStreamUtils, CorruptCompressedInputRaises) {
    const std::string compressed = PythonZlib(SampleText(20000), "compress", -15);
    struct Case {
        const char* name;
        std::string input;
        Integer limit;
        bool gzip;
    };
    // In the last case the limit equals the bytes supplied, so the body is complete by its length
    // while the deflate stream inside has not ended.
    const Case cases[] = {
        {"not gzip at all", "this is not gzip data, not at all", 0, true},
        {"damaged deflate data", std::string(40, '\xFF'), 0, false},
        {"body cut short", compressed.substr(0, compressed.size() / 2), static_cast<Integer>(compressed.size() / 2),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryTransport stream(c.input);
        stream.SetKeepOpen(true); // a peer that stays: a proxy that waited for more would hang here
        // The gzip proxy derives from the deflate one, so one pointer serves both kinds.
        std::unique_ptr<TkvDeflateStreamProxy> proxy;
        if (c.gzip)
            proxy = std::make_unique<TkvGzipStreamProxy>(TkvStreamCompress{cprsRead}, 6);
        else
            proxy = std::make_unique<TkvDeflateStreamProxy>(TkvStreamCompress{cprsRead}, 6);
        // Set before the move below, which leaves this pointer empty.
        proxy->SetLimit(c.limit);
        stream.AddProxy(std::move(proxy));
        std::string body;
        EXPECT_THROW(stream.ReadUTF8String(body, 1000000), Exception);
    }
}

TEST(kvStreamUtils, GzipDecompressStream) {
    const std::string text = SampleText(150000);
    const std::string compressed = PythonZlib(text, "compress", 31);

    TStringStream source(compressed + "trailing bytes not counted");
    TStringStream target;
    // The third argument is the number of compressed bytes to read, which leaves the trailing text
    // alone; the result is the size after decompression.
    EXPECT_EQ(kvStreamUtils::gzipDecompressStream(source, target, static_cast<Int64>(compressed.size())),
              static_cast<Int64>(text.size()));
    EXPECT_EQ(target.DataString(), text);

    struct Case {
        const char* name;
        std::string input;
    };
    // Empty input counts as an error too, not as an empty result.
    const Case bad[] = {
        {"cut short", compressed.substr(0, compressed.size() - 100)},
        {"not gzip", "plain text, no gzip header"},
        {"empty", ""},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        TStringStream cut(c.input);
        TStringStream sink;
        // The size passed is the true length of the input, so the error comes from its content and
        // not from a wrong count.
        EXPECT_THROW(kvStreamUtils::gzipDecompressStream(cut, sink, static_cast<Int64>(c.input.size())),
                     EZDecompressionError);
    }
}
