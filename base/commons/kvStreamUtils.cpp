/*
 * Turns plain bytes into framed or compressed ones and back, in proxies that sit between a caller
 * and the stream given by Lower(): deflate or gzip, chunked transfer, and WebSocket frames as in
 * RFC 6455. A write transforms the caller's bytes and passes them down; a read pulls from below
 * just what it needs and keeps its place in fields, so a body, chunk or frame may be spread over
 * several calls. CloseFragment is called when a reader meets the end of a body or message.
 * CloseWrite has to run for deflate and chunked output to be complete, since the tail or last
 * chunk goes out there. One free function inflates a gzip stream in a single call.
 */
#include "base/commons/kvStreamUtils.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlUnicode.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

// Frame lengths go on the wire big-endian: swapped from this machine's order.
static_assert(std::endian::native == std::endian::little, "frame lengths are byte-swapped from little-endian");

namespace {

[[noreturn]] void RaiseZLib(int code) {
    throw Exception(zError(code));
}

// XORs data with the key, starting at key byte index; moves index on.
void ApplyMask(uint8_t* data, size_t count, const TWSMask& key, uint32_t& index) {
    uint8_t pattern[8];
    // Eight key bytes, beginning where the last call stopped: index 3 gives key bytes 3, 0, 1, 2,
    // 3, 0, 1, 2. As 8 is a multiple of 4, the same pattern fits every block of eight.
    for (size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = key.Mask[(index + i) % 4];
    uint64_t wide = 0;
    std::memcpy(&wide, pattern, sizeof wide);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Copying through memcpy puts no alignment demand on data, and XOR works byte by byte, so
        // the byte order of the word does not matter.
        uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        word ^= wide;
        std::memcpy(data + i, &word, 8);
    }
    // i is a multiple of 8 here, so i % 8 starts again at the pattern's first byte.
    for (; i < count; ++i)
        data[i] ^= pattern[i % 8];
    // Lets a payload be masked in pieces: from index 3, a piece of 6 bytes leaves index 1, the key
    // byte the next piece begins with.
    index = static_cast<uint32_t>((index + count) % 4);
}

// A fresh, unpredictable masking key, as RFC 6455 asks of a client.
TWSMask FreshMask() {
    TWSMask mask;
    rtl::FillRandom(mask.Mask.data(), mask.Mask.size());
    return mask;
}

// The size of a chunk-size line: hexadecimal digits up to an extension (";"),
// blanks around them allowed. -1 for text that is no such size or a size
// over 2147483647.
Integer ParseChunkSize(std::string_view line) {
    // Without a ";" find gives npos and substr keeps the whole line. "1A;name=x" is cut to "1A",
    // which gives 26.
    line = line.substr(0, line.find(';'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    uint64_t size = 0;
    // Parsing into an unsigned type refuses a minus sign, and from_chars takes no "0x" prefix. The
    // end pointer must reach the end of the text, so "1G" fails instead of counting as 1; more
    // digits than 64 bits can hold come back as an error.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    if (line.empty() || error != std::errc() || end != line.data() + line.size()) return -1;
    if (size > static_cast<uint64_t>(std::numeric_limits<Integer>::max())) return -1;
    return static_cast<Integer>(size);
}

} // namespace

// --- small types ---------------------------------------------------------------

uint32_t TWSMask::Key() const {
    uint32_t key = 0;
    // Takes the four bytes in memory order, the same way SetKey stores them, so a key set by
    // number reads back as that number.
    std::memcpy(&key, Mask.data(), sizeof key);
    return key;
}

void TWSMask::SetKey(uint32_t key) {
    std::memcpy(Mask.data(), &key, sizeof key);
}

TWSSizeType TWebsocketPayloadHeader::SizeType() const {
    // Values up to 125 are the payload length itself; 126 announces a 16-bit length after the two
    // header bytes and 127 a 64-bit one.
    if (InteralSize() < 126) return wsoSmall;
    return InteralSize() == 126 ? wsoSize16 : wsoSize64;
}

// --- deflate and gzip ----------------------------------------------------------

// One direction of a compression proxy: a zlib stream and its work block.
// Freeing it ends the zlib stream.
struct TkvDeflateStreamProxy::TInflateInfo {
    TInflateInfo(bool deflating, Integer bufSize)
        : ZBuffer(std::make_unique<uint8_t[]>(static_cast<size_t>(bufSize))), Deflating(deflating) {}
    ~TInflateInfo() {
        // Started is set after zlib's init call has succeeded, so a failed init does not lead to
        // ending a stream that was never set up. Deflating picks the end call that matches the
        // init.
        if (!Started) return;
        if (Deflating)
            deflateEnd(&ZStream);
        else
            inflateEnd(&ZStream);
    }
    // Not copyable: zlib's internal state refers back to its z_stream, and next_in or next_out
    // point into ZBuffer.
    TInflateInfo(const TInflateInfo&) = delete;
    TInflateInfo& operator=(const TInflateInfo&) = delete;

    z_stream ZStream{};
    std::unique_ptr<uint8_t[]> ZBuffer;
    // Set on the reading side once the compressed stream has ended or failed; from then on DoRead
    // discards input instead of inflating it.
    bool ZEnd = false;
    bool Deflating;
    bool Started = false;
};

TkvDeflateStreamProxy::TkvDeflateStreamProxy(TkvStreamCompress compress, TkvCompressLevel level)
    : FLevel(level), FCompress(compress) {}

// CloseWrite may still have compressed bytes to send, so the lower stream must be usable while
// this runs.
TkvDeflateStreamProxy::~TkvDeflateStreamProxy() {
    try {
        CloseRead();
        CloseWrite();
    } catch (...) {
        // A destructor cannot report; the end of the compressed stream is lost.
    }
}

TkvGzipStreamProxy::TkvGzipStreamProxy(TkvStreamCompress compress, TkvCompressLevel level)
    : TkvDeflateStreamProxy(compress, level) {
    // Set after the base constructor, which is early enough: the flag is first looked at when a
    // read or write sets up its zlib stream.
    FGZip = true;
}

// Sends count bytes of the work block down and makes the whole block free again. It works on
// DeflateInfo, so CloseWrite, which has already moved that away, uses its own writeUsed instead.
void TkvDeflateStreamProxy::WriteBlock(Integer count, Integer& realCount) {
    Integer written = 0;
    Integer real = 0;
    Lower().Write(DeflateInfo->ZBuffer.get(), count, written, real);
    realCount += real;
    DeflateInfo->ZStream.next_out = DeflateInfo->ZBuffer.get();
    DeflateInfo->ZStream.avail_out = static_cast<uInt>(FBufSize);
}

bool TkvDeflateStreamProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    if (!FCompress.Contains(cprsWrite)) return Lower().Write(buffer, count, resultCount, realCount);
    if (!DeflateInfo) {
        // Built in a local and moved to DeflateInfo after the init succeeds, so a failure leaves
        // the field null and the next write starts over.
        auto info = std::make_unique<TInflateInfo>(true, FBufSize);
        info->ZStream.next_out = info->ZBuffer.get();
        info->ZStream.avail_out = static_cast<uInt>(FBufSize);
        // In zlib's window bits, 31 is a 32 KB window (15) plus 16 for a gzip header and trailer;
        // -15 is the same window with raw deflate data and no wrapper. DoRead uses the same pair,
        // so both directions agree on the format.
        const int rc = deflateInit2(&info->ZStream, FLevel, Z_DEFLATED, FGZip ? 31 : -15, 8, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) RaiseZLib(rc);
        info->Started = true;
        DeflateInfo = std::move(info);
    }
    z_stream& z = DeflateInfo->ZStream;
    // The cast only satisfies zlib's non-const next_in; deflate does not change its input.
    z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    z.avail_in = static_cast<uInt>(std::max(count, 0));
    realCount = 0;
    // Runs until zlib has taken all input, sending the work block whenever it is full. Compressed
    // bytes may stay in zlib or in the block afterwards: a first write of 10 bytes can report
    // resultCount 10 and realCount 0, and the rest goes out with later writes or CloseWrite.
    while (z.avail_in > 0) {
        if (z.avail_out == 0) WriteBlock(FBufSize, realCount);
        const int rc = deflate(&z, Z_NO_FLUSH);
        if (rc < 0) RaiseZLib(rc);
    }
    resultCount = count;
    return true;
}

void TkvDeflateStreamProxy::CloseWrite() {
    // With nothing written since the last close there is no stream to end, and no empty compressed
    // stream is sent.
    if (!DeflateInfo) return;
    // Whatever happens, the next write starts a new compressed stream.
    const std::unique_ptr<TInflateInfo> info = std::move(DeflateInfo);
    DeflateInfo = nullptr;
    z_stream& z = info->ZStream;
    Integer realCount = 0;
    const auto writeUsed = [&] {
        // The filled part of the block is its size less the room left. An empty block causes no
        // write.
        const Integer used = FBufSize - static_cast<Integer>(z.avail_out);
        if (used > 0) {
            Integer written = 0;
            Lower().Write(info->ZBuffer.get(), used, written, realCount);
        }
        z.next_out = info->ZBuffer.get();
        z.avail_out = static_cast<uInt>(FBufSize);
    };
    // Z_FINISH has to be repeated until zlib reports Z_STREAM_END, because the remaining output
    // may need more than one block. A buffer error with a full block just asks for room, which the
    // next turn makes; any other error raises. The last, partly filled block goes out after the
    // loop.
    for (;;) {
        if (z.avail_out == 0) writeUsed();
        const int rc = deflate(&z, Z_FINISH);
        if (rc == Z_STREAM_END) break;
        if (rc < 0 && !(rc == Z_BUF_ERROR && z.avail_out == 0)) RaiseZLib(rc);
    }
    writeUsed();
}

bool TkvDeflateStreamProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    if (!FCompress.Contains(cprsRead)) return Lower().Read(buffer, count, resultCount, realCount);
    resultCount = 0;
    realCount = 0;
    if (!InflateInfo) {
        auto info = std::make_unique<TInflateInfo>(false, FBufSize);
        const int rc = inflateInit2(&info->ZStream, FGZip ? 31 : -15);
        if (rc != Z_OK) RaiseZLib(rc);
        info->Started = true;
        InflateInfo = std::move(info);
        // FLimitRead counts compressed bytes taken from below, so it starts at 0 with each new
        // compressed stream.
        FLimitRead = 0;
    }
    z_stream& z = InflateInfo->ZStream;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(std::max(count, 0));
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            // With a limit, no byte beyond the body is requested: FLimit 1000 with 900 already
            // read asks for at most 100, leaving what follows in the lower stream. A limit of 0
            // means no limit, and the body then ends where the lower stream gives nothing more.
            const Integer want = FLimit != 0 ? std::min(FLimit - FLimitRead, FBufSize) : FBufSize;
            if (want > 0) {
                Integer got = 0;
                Lower().Read(InflateInfo->ZBuffer.get(), want, got, realCount);
                // Nothing more from below for now: the bytes inflated so far are returned and the
                // zlib state stays for the next call.
                if (got <= 0) break;
                z.next_in = InflateInfo->ZBuffer.get();
                z.avail_in = static_cast<uInt>(got);
                if (FLimit != 0) FLimitRead += got;
            } else if (InflateInfo->ZEnd) {
                break;
            }
        }
        if (InflateInfo->ZEnd) {
            // Bytes of the body after the compressed stream are dropped, so
            // that the body's end (below, or at the Limit) is still reached.
            z.avail_in = 0;
            continue;
        }
        // Without input (the body's bytes are all read) zlib reports a buffer
        // error, so cut input raises rather than waits.
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            InflateInfo->ZEnd = true;
            break;
        }
        // Z_NEED_DICT is a positive code and needs its own test; it is reported as a data error.
        // ZEnd is set before raising, so a later read drops the rest of the body rather than
        // inflating damaged data again.
        if (rc < 0 || rc == Z_NEED_DICT) {
            InflateInfo->ZEnd = true;
            RaiseZLib(rc == Z_NEED_DICT ? Z_DATA_ERROR : rc);
        }
    }
    resultCount = count - static_cast<Integer>(z.avail_out);
    if (FLimit != 0 && z.avail_in == 0 && FLimitRead >= FLimit) {
        InflateInfo->ZEnd = true;
        CloseFragment();
        FLimitRead = 0;
        FLimit = 0;
    }
    return true;
}

void TkvDeflateStreamProxy::CloseRead() {
    // Ends the zlib stream and clears ZEnd with it, so the next read begins a new compressed
    // stream. Without this a further body would be discarded as trailing bytes.
    InflateInfo.reset();
}

// --- chunked transfer ------------------------------------------------------------

namespace {
constexpr Integer kChunkSize = 1024;
}

bool TkvChunkStreamProxy::WriteText(std::string_view text) {
    Integer written = 0;
    Integer real = 0;
    return Lower().Write(text.data(), static_cast<Integer>(text.size()), written, real);
}

bool TkvChunkStreamProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    // Both counts tell the caller's bytes and leave out the size lines and line breaks added
    // around them.
    resultCount = count;
    realCount = count;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Integer offset = 0;
    bool result = false;
    do {
        // Pieces hold at most kChunkSize bytes: 2500 bytes go out as chunks of 1024, 1024 and 452,
        // with the hexadecimal sizes 400, 400 and 1C4.
        const Integer piece = std::min(kChunkSize, count - offset);
        result = WriteText(rtl::IntToHex(piece, 1) + "\r\n");
        if (piece > 0) {
            Integer written = 0;
            Integer real = 0;
            result = Lower().Write(bytes + offset, piece, written, real);
        }
        WriteText("\r\n");
        offset += piece;
    } while (offset < count);
    return result;
}

void TkvChunkStreamProxy::CloseWrite() {
    // A disabled proxy ended its body when it was disabled; a second last
    // chunk at the stream's close would be stray bytes for the peer.
    if (!Enabled()) return;
    // The zero size ends the data and the empty line after it ends an empty trailer section.
    WriteText("0\r\n\r\n");
}

bool TkvChunkStreamProxy::ReadByte(uint8_t& b) {
    Integer got = 0;
    Integer real = 0;
    Lower().Read(&b, 1, got, real);
    return got == 1;
}

namespace {
// The longest size or trailer line read (extensions and fields included).
constexpr size_t kMaxChunkLine = 4096;
} // namespace

// Reads byte by byte so that nothing after the line is taken from the lower stream; chunk data or
// the next message may follow directly. A line may end with CR LF or LF alone, and the end is not
// stored. False means the lower stream gave no further byte, and Line may then hold a partial
// line.
bool TkvChunkStreamProxy::ReadChunkLine(std::string& Line) {
    Line.clear();
    uint8_t b = 0;
    for (;;) {
        if (!ReadByte(b)) return false;
        if (b == '\n') return true;
        if (b == '\r') {
            if (!ReadByte(b)) return false;
            if (b != '\n') throw EkvChunkedBodyError("Chunked body: CR without LF");
            return true;
        }
        if (Line.size() >= kMaxChunkLine) throw EkvChunkedBodyError("Chunked body: line too long");
        Line.push_back(static_cast<char>(b));
    }
}

// Keeps two cases apart: -1 when the lower stream ends before a full line, an exception for a line
// that is no valid size.
Integer TkvChunkStreamProxy::ReadSizeLine() {
    std::string line;
    if (!ReadChunkLine(line)) return -1;
    const Integer size = ParseChunkSize(line);
    if (size < 0) throw EkvChunkedBodyError("Chunked body: invalid chunk size");
    return size;
}

// Reads and discards trailer fields up to the empty line. Left unread, they would be taken for the
// start of whatever follows the body.
void TkvChunkStreamProxy::SkipTrailers() {
    std::string line;
    while (ReadChunkLine(line) && !line.empty()) {
    }
}

bool TkvChunkStreamProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    resultCount = 0;
    realCount = 0;
    // Zero means a size line is due. After the last chunk it stays 0, so this call returns no
    // bytes and another read would look for the size line of a new body. A -1 is neither 0 nor
    // positive, so reads then return no bytes.
    if (FReadSize == 0) {
        FReadSize = ReadSizeLine();
        if (FReadSize == 0) {
            SkipTrailers();
            CloseFragment();
        }
    }
    if (FReadSize > 0 && count > 0) {
        // One call does not cross into the next chunk: a chunk of 10 read with count 4 gives 4, 4
        // and 2 bytes, and the third call also consumes the line break after the data.
        Lower().Read(buffer, std::min(FReadSize, count), resultCount, realCount);
        if (resultCount > 0) FReadSize -= resultCount;
        if (FReadSize == 0) {
            // The data ends with its line break; other bytes there mean the
            // size did not tell the data's length.
            std::string rest;
            if (ReadChunkLine(rest) && !rest.empty()) throw EkvChunkedBodyError("Chunked body: data longer than its size");
        }
    }
    return true;
}

// --- WebSocket ---------------------------------------------------------------------

namespace {
// Masked payloads go out through a work area of this size.
constexpr size_t kMaskWorkArea = 4096;
} // namespace

TkvWebSocket13StreamProxy::TkvWebSocket13StreamProxy(bool binary, bool masked, uint32_t mask)
    : Binary(binary), FMasked(masked) {
    FMask.SetKey(mask);
}

// Sends one complete frame. payloadCount covers the payload alone, realCount the head as well.
bool TkvWebSocket13StreamProxy::SendFrame(TWSOpcode opcode, const void* payload, Integer count, Integer& payloadCount,
                                          Integer& realCount) {
    // The longest head: 2 bytes, 8 of length and 4 of key.
    uint8_t head[14];
    size_t size = 0;
    // The high bit marks the final frame, so each call sends an unfragmented message.
    head[size++] = static_cast<uint8_t>(0x80 | opcode);
    const uint8_t maskBit = FMasked ? 0x80 : 0;
    // The shortest length form that fits is used. A masked frame of 300 bytes has FE as its second
    // byte (80 or 126), then 01 2C, then the key: 8 bytes of head.
    if (count <= 125) {
        head[size++] = static_cast<uint8_t>(maskBit | count);
    } else if (count <= 0xFFFF) {
        head[size++] = maskBit | 126;
        const uint16_t length = kvUtils::SwapBytes(static_cast<uint16_t>(count));
        std::memcpy(head + size, &length, sizeof length);
        size += sizeof length;
    } else {
        head[size++] = maskBit | 127;
        const int64_t length = kvUtils::SwapBytes(static_cast<int64_t>(count));
        std::memcpy(head + size, &length, sizeof length);
        size += sizeof length;
    }
    // A local key, because FMask belongs to the frame being read; a pong or close is sent in the
    // middle of reading.
    TWSMask key;
    if (FMasked) {
        key = FreshMask();
        std::memcpy(head + size, key.Mask.data(), key.Mask.size());
        size += key.Mask.size();
    }
    // Set before the writes, so that even when one of them raises, no second close frame is tried.
    if (opcode == kvStreamUtils::wsClose) FCloseSent = true;
    realCount = 0;
    payloadCount = 0;
    Integer written = 0;
    Integer real = 0;
    bool result = Lower().Write(head, static_cast<Integer>(size), written, real);
    realCount += real;
    if (count <= 0) return result;
    if (!FMasked) {
        result = Lower().Write(payload, count, payloadCount, real);
        realCount += real;
        return result;
    }
    const auto* bytes = static_cast<const uint8_t*>(payload);
    // Masking happens in a copy, since the caller's buffer must stay unchanged. index carries the
    // key position from one piece to the next.
    uint8_t work[kMaskWorkArea];
    uint32_t index = 0;
    for (Integer offset = 0; offset < count;) {
        const auto piece = static_cast<Integer>(std::min<size_t>(kMaskWorkArea, static_cast<size_t>(count - offset)));
        std::memcpy(work, bytes + offset, static_cast<size_t>(piece));
        ApplyMask(work, static_cast<size_t>(piece), key, index);
        result = Lower().Write(work, piece, written, real);
        payloadCount += written;
        realCount += real;
        offset += piece;
    }
    return result;
}

bool TkvWebSocket13StreamProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    // Each write becomes a message of its own; the receiver sees the borders between calls.
    return SendFrame(Binary ? kvStreamUtils::wsBinary : kvStreamUtils::wsText, buffer, count, resultCount, realCount);
}

// Repeats short reads until count bytes are there. False means the lower stream gave nothing more,
// and the bytes read up to then are not put back. A count of 0 succeeds without reading, as an
// empty control frame needs.
bool TkvWebSocket13StreamProxy::ReadExact(void* buffer, Integer count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (Integer done = 0; done < count;) {
        Integer got = 0;
        Integer real = 0;
        Lower().Read(bytes + done, count - done, got, real);
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

bool TkvWebSocket13StreamProxy::FailConnection(uint16_t status) {
    // After this side's close no frame may follow it.
    if (!FCloseSent) {
        const uint16_t payload = kvUtils::SwapBytes(status);
        Integer payloadCount = 0;
        Integer realCount = 0;
        SendFrame(kvStreamUtils::wsClose, &payload, sizeof payload, payloadCount, realCount);
    }
    // From here on DoRead returns false at once. The method itself returns false so that callers
    // can fail and leave in one statement.
    FFailed = true;
    FSize = 0;
    CloseTransmission();
    return false;
}

bool TkvWebSocket13StreamProxy::AnswerClose(uint8_t* Payload, Integer Size) {
    // A status is two bytes: one alone is no close frame of the protocol.
    if (Size == 1) return FailConnection(kvStreamUtils::wsCloseProtocolError);
    // Unmasking must come before the status and the reason are looked at. It is done in place, so
    // the reply below starts from plain bytes.
    uint32_t index = 0;
    if (Header.Masked()) ApplyMask(Payload, static_cast<size_t>(Size), FMask, index);
    if (Size >= 2) {
        // The status is big-endian: 03 E8 gives 1000.
        const auto status = static_cast<uint16_t>(Payload[0] << 8 | Payload[1]);
        if (!kvStreamUtils::IsSendableCloseStatus(status)) return FailConnection(kvStreamUtils::wsCloseProtocolError);
        const std::string_view reason(reinterpret_cast<const char*>(Payload + 2), static_cast<size_t>(Size - 2));
        if (!rtl::IsValidUtf8(reason)) return FailConnection(kvStreamUtils::wsCloseInvalidData);
    }
    // The close is answered with one of ours carrying its status (RFC 6455
    // 5.5.1), unless ours went first.
    if (!FCloseSent) {
        Integer payloadCount = 0;
        Integer realCount = 0;
        // At most the two status bytes go back, without the reason; an empty close is answered
        // with an empty one.
        SendFrame(kvStreamUtils::wsClose, Payload, std::min<Integer>(Size, 2), payloadCount, realCount);
    }
    FFailed = true;
    FSize = 0;
    CloseTransmission();
    return false;
}

// Reads on to the next data frame, dealing with the control frames before it, which may also come
// between the fragments of a message. On true, Header, FMask and FSize describe the data frame and
// its payload is next in the lower stream. False means the input ended or the connection was
// closed or failed.
bool TkvWebSocket13StreamProxy::ReadHeader() {
    using namespace kvStreamUtils;
    uint8_t first[2];
    if (!ReadExact(first, 2)) return false;
    for (;;) {
        Header.Byte1 = first[0];
        Header.Byte2 = first[1];
        // Every frame applies its key from the first key byte.
        FMaskIndex = 0;
        uint64_t length = Header.InteralSize();
        if (Header.SizeType() == wsoSize16) {
            uint16_t wire = 0;
            if (!ReadExact(&wire, sizeof wire)) return false;
            length = kvUtils::SwapBytes(wire);
        } else if (Header.SizeType() == wsoSize64) {
            int64_t wire = 0;
            if (!ReadExact(&wire, sizeof wire)) return false;
            length = static_cast<uint64_t>(kvUtils::SwapBytes(wire));
        }
        if (Header.Masked()) {
            if (!ReadExact(FMask.Mask.data(), 4)) return false;
        } else {
            FMask.Clear();
        }

        const TWSOpcode opcode = Header.Opcode();
        // Opcodes 3 to 7 and 11 to 15 are reserved by the protocol.
        if ((opcode > wsBinary && opcode < wsClose) || opcode > wsPong) return FailConnection(wsCloseProtocolError);
        // Besides being the protocol's rule, the 125-byte bound is what keeps a control payload
        // within the payload array below.
        if (opcode >= wsClose && (length > 125 || !Header.Finished())) return FailConnection(wsCloseProtocolError);
        // FSize is an Integer, so longer frames cannot be counted. The comparison is unsigned: a
        // 64-bit length with its top bit set is a huge number here, not a negative one, and is
        // refused too.
        if (opcode <= wsBinary && length > static_cast<uint64_t>(std::numeric_limits<Integer>::max()))
            return FailConnection(wsCloseMessageTooBig);
        // Clients mask every frame and servers none (RFC 6455 5.1); a frame
        // the other way round is not delivered.
        if (Header.Masked() == FMasked) return FailConnection(wsCloseProtocolError);
        if (opcode <= wsBinary) {
            FSize = static_cast<Integer>(length);
            return true;
        }

        uint8_t payload[125];
        const auto size = static_cast<Integer>(length);
        if (!ReadExact(payload, size)) return false;
        if (opcode == wsClose) return AnswerClose(payload, size);
        if (opcode == wsPing) {
            // The pong must carry the ping's plain bytes, so the peer's mask is removed first;
            // SendFrame puts on its own if this side masks. A pong from the peer is read and
            // dropped.
            uint32_t index = 0;
            if (Header.Masked()) ApplyMask(payload, static_cast<size_t>(size), FMask, index);
            Integer payloadCount = 0;
            Integer realCount = 0;
            SendFrame(wsPong, payload, size, payloadCount, realCount);
        }
        if (!ReadExact(first, 2)) return false;
    }
}

// Checks UTF-8 piece by piece, keeping an unfinished character in the FUtf8 fields. With E2 82 AC
// cut after 82, one continuation byte is still due and the next piece supplies AC. When
// MessageEnds is set, a character left open is an error.
bool TkvWebSocket13StreamProxy::TextFits(const uint8_t* Bytes, Integer Count, bool MessageEnds) {
    if (!FText) return true;
    for (Integer i = 0; i < Count; ++i) {
        const uint8_t b = Bytes[i];
        if (FUtf8Due > 0) {
            // The narrowed range applies to the first continuation byte only, then goes back to
            // 80..BF. After F4 the upper bound is 8F, so F4 90 is refused.
            if (b < FUtf8Low || b > FUtf8High) return false;
            --FUtf8Due;
            FUtf8Low = 0x80;
            FUtf8High = 0xBF;
            continue;
        }
        if (b < 0x80) continue;
        // The lead byte: how many follow, and the first one's range where
        // overlong forms, surrogates and code points past U+10FFFF start.
        if (b >= 0xC2 && b <= 0xDF) {
            FUtf8Due = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            FUtf8Due = 2;
            if (b == 0xE0) FUtf8Low = 0xA0;
            if (b == 0xED) FUtf8High = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            FUtf8Due = 3;
            if (b == 0xF0) FUtf8Low = 0x90;
            if (b == 0xF4) FUtf8High = 0x8F;
        } else {
            return false;
        }
    }
    return !MessageEnds || FUtf8Due == 0;
}

void TkvWebSocket13StreamProxy::StartMessage(bool text) {
    FText = text;
    FUtf8Due = 0;
    FUtf8Low = 0x80;
    FUtf8High = 0xBF;
    FHeldText.clear();
    FHeldPos = 0;
}

// Collects a whole text message before any of it is handed on, so the caller gets no part of a
// text that later proves invalid. If input runs out within a frame, the state stays and the next
// DoRead comes back here.
bool TkvWebSocket13StreamProxy::GatherText(Integer& realCount) {
    using namespace kvStreamUtils;
    constexpr Integer kGatherPiece = 65536;
    for (;;) {
        // The announced size is tested before the payload is read: 60 bytes held and a frame of 50
        // fail a MaxTextSize of 100. Coming back in mid-frame gives the same sum, as bytes move
        // from FSize to FHeldText. The 64-bit sum cannot overflow.
        if (static_cast<uint64_t>(FHeldText.size()) + static_cast<uint64_t>(FSize) >
            static_cast<uint64_t>(std::max<Integer>(MaxTextSize, 0)))
            return FailConnection(wsCloseMessageTooBig);
        while (FSize > 0) {
            const size_t had = FHeldText.size();
            // Growing by limited pieces ties memory use to the bytes that arrive, not to the
            // length a header claims.
            const Integer want = std::min(FSize, kGatherPiece);
            FHeldText.resize(had + static_cast<size_t>(want));
            auto* bytes = reinterpret_cast<uint8_t*>(FHeldText.data() + had);
            Integer got = 0;
            Integer real = 0;
            const bool result = Lower().Read(bytes, want, got, real);
            realCount += real;
            // Cuts the text back to what was really read, so no filler bytes remain after a short
            // or failed read.
            FHeldText.resize(had + static_cast<size_t>(std::max<Integer>(got, 0)));
            // More is due: the next read goes on from here.
            if (got <= 0) return result;
            if (Header.Masked()) ApplyMask(bytes, static_cast<size_t>(got), FMask, FMaskIndex);
            FSize -= got;
            if (!TextFits(bytes, got, FSize == 0 && Header.Finished())) return FailConnection(wsCloseInvalidData);
        }
        if (Header.Finished()) {
            // Needed when the final frame is empty: the loop above did not run, and a character
            // begun in an earlier frame may still be open.
            if (!TextFits(nullptr, 0, true)) return FailConnection(wsCloseInvalidData);
            FHeld = true;
            return true;
        }
        if (!ReadHeader()) return false;
        // Only the message's own continuations may come before its end.
        if (Header.Opcode() != wsContinuation) return FailConnection(wsCloseProtocolError);
    }
}

// Copies out as much as fits: 10 held bytes read with count 4 go out as 4, 4 and 2. The call that
// takes the last byte frees the text, clears FHeld and FText so that the next read starts with a
// header, and closes the fragment.
void TkvWebSocket13StreamProxy::HandOnHeld(void* buffer, Integer count, Integer& resultCount) {
    const size_t left = FHeldText.size() - FHeldPos;
    const size_t piece = std::min(left, static_cast<size_t>(std::max<Integer>(count, 0)));
    std::memcpy(buffer, FHeldText.data() + FHeldPos, piece);
    FHeldPos += piece;
    resultCount = static_cast<Integer>(piece);
    if (FHeldPos < FHeldText.size()) return;
    FHeld = false;
    FText = false;
    // A large message's room goes back rather than staying with the connection.
    std::string().swap(FHeldText);
    FHeldPos = 0;
    CloseFragment();
}

// Binary data is passed on as it arrives, not collected. FMaskIndex remembers the key position
// between reads, and FSize bounds the read so that the next frame's header is not taken as
// payload.
bool TkvWebSocket13StreamProxy::ReadBinary(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    const bool result = Lower().Read(buffer, std::min(FSize, count), resultCount, realCount);
    if (resultCount > 0) {
        if (Header.Masked())
            ApplyMask(static_cast<uint8_t*>(buffer), static_cast<size_t>(resultCount), FMask, FMaskIndex);
        FSize -= resultCount;
        if (FSize == 0 && Header.Finished()) CloseFragment();
    }
    return result;
}

bool TkvWebSocket13StreamProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    resultCount = 0;
    realCount = 0;
    if (FFailed) return false;
    // With FHeld or FText set, a text message is under way and no new header may be read here;
    // GatherText reads the headers of its continuations itself.
    if (!FHeld && !FText) {
        if (FSize == 0) {
            if (!ReadHeader()) return false;
            // A message's first frame says whether it is text; continuations keep it.
            if (Header.Opcode() != kvStreamUtils::wsContinuation)
                StartMessage(Header.Opcode() == kvStreamUtils::wsText);
        }
        if (!FText) {
            // An empty frame returns true with no bytes. FSize stays 0, so the next read goes on
            // to the next header.
            if (FSize == 0) {
                if (Header.Finished()) CloseFragment();
                return true;
            }
            return count <= 0 || ReadBinary(buffer, count, resultCount, realCount);
        }
    }
    if (!FHeld) {
        const bool result = GatherText(realCount);
        if (!FHeld) return result;
    }
    // A count of 0 leaves held text for a later read. An empty message has nothing to wait for and
    // is handed on at once, so that its end is still signalled.
    if (count > 0 || FHeldText.size() == FHeldPos) HandOnHeld(buffer, count, resultCount);
    return true;
}

// --- gzipDecompressStream ----------------------------------------------------------

namespace kvStreamUtils {

// Leaves out codes that RFC 6455 keeps off the wire, such as 1005 and 1006, and the range 1016 to
// 2999.
bool IsSendableCloseStatus(uint16_t Status) {
    return (Status >= 1000 && Status <= 1003) || (Status >= 1007 && Status <= 1014) ||
           (Status >= 3000 && Status <= 4999);
}

// Inflates at most count bytes of source as one gzip stream and returns the number of bytes
// written to dest. Input that is empty or cut short raises. Bytes after the end of the gzip stream
// are still read, up to count, but give no output.
Int64 gzipDecompressStream(TStream& source, TStream& dest, Int64 count) {
    constexpr Integer kBlock = 32768;
    z_stream z{};
    int rc = inflateInit2(&z, 31);
    if (rc != Z_OK) throw EZDecompressionError(zError(rc));
    // Ends the zlib stream on every way out, also when reading source, writing dest or inflating
    // raises.
    struct Ender {
        z_stream& stream;
        ~Ender() { inflateEnd(&stream); }
    } ender{z};
    std::vector<uint8_t> input(kBlock);
    std::vector<uint8_t> output(kBlock);
    Int64 total = 0;
    // Inflates into the output block and writes what came to dest.
    const auto inflateBlock = [&](int flush) {
        z.next_out = output.data();
        z.avail_out = kBlock;
        rc = inflate(&z, flush);
        // zlib calls a finish that fills the block a buffer error: more follows then.
        const bool moreToFinish = flush == Z_FINISH && rc == Z_BUF_ERROR && z.avail_out == 0;
        if (rc < 0 && !moreToFinish) throw EZDecompressionError(zError(rc));
        const Integer produced = kBlock - static_cast<Integer>(z.avail_out);
        if (produced > 0) dest.WriteBuffer(output.data(), produced);
        total += produced;
    };

    Int64 left = count;
    while (left > 0) {
        const Integer got = source.Read(input.data(), static_cast<Integer>(std::min<Int64>(kBlock, left)));
        if (got <= 0) break;
        left -= got;
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(got);
        // Repeats while the output block came back full and input is left, as one input block can
        // inflate to many output blocks.
        do {
            inflateBlock(Z_NO_FLUSH);
        } while (z.avail_in > 0 && z.avail_out == 0 && rc != Z_STREAM_END);
    }
    // Fetches output zlib still holds after the last input. If the stream is not complete, zlib
    // reports a buffer error with room left in the block, and inflateBlock raises.
    do {
        inflateBlock(Z_FINISH);
    } while (rc != Z_STREAM_END && z.avail_out == 0);
    return total;
}

} // namespace kvStreamUtils

// --- registries -----------------------------------------------------------------

namespace {
// The types after the two classes are the constructor's parameters; a change to the constructors
// above has to be made here as well.
const TClassRegistrar<TkvCompressStreamProxy, TkvDeflateStreamProxy, TkvStreamCompress, TkvCompressLevel>
    deflateRegistrar("TkvDeflateStreamProxy");
const TClassRegistrar<TkvCompressStreamProxy, TkvGzipStreamProxy, TkvStreamCompress, TkvCompressLevel>
    gzipRegistrar("TkvGzipStreamProxy");
const TClassRegistrar<TkvProtcolStreamProxy, TkvWebSocket13StreamProxy> webSocketRegistrar("TkvWebSocket13StreamProxy");
} // namespace
