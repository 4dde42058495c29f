#pragma once

// Stream proxies for the proxy chain of a buffered stream (kvStreams.h):
//
//   TkvDeflateStreamProxy, TkvGzipStreamProxy  compress what is written and
//       decompress what is read, as raw deflate data or as gzip data (zlib);
//   TkvChunkStreamProxy        HTTP/1.1 chunked transfer coding (RFC 7230 4.1);
//   TkvWebSocket13StreamProxy  WebSocket framing (RFC 6455, version 13) with
//       masking, ping answers and close detection;
//   TkvPlainStreamProxy        passes everything through;
//
// and gzipDecompressStream, which inflates a gzip body of known length from
// one stream into another.

#include "base/commons/kvStreams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Failures of zlib in gzipDecompressStream.
RTL_DECLARE_EXCEPTION(EZLibError, Exception);
RTL_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);
// A chunked body whose framing is broken: a size line that is no hexadecimal
// number (or over 2147483647), or chunk data not followed by its line break.
RTL_DECLARE_EXCEPTION(EkvChunkedBodyError, EkvStreamException);

// zlib compression level, 0 to 9.
using TkvCompressLevel = int32_t;

enum TkvStreamCompressItem : int {
    cprsRead, // decompress what is read
    cprsWrite // compress what is written
};
using TkvStreamCompress = TSet<TkvStreamCompressItem, 2>;

// A frame's opcode (4 bits).
using TWSOpcode = uint8_t;

// The three length forms of a frame header.
enum TWSSizeType : int { wsoSmall, wsoSize16, wsoSize64 };

namespace kvStreamUtils {

// zlib window bits by whether the gzip wrapper is wanted: 15 (zlib wrapper)
// and 31 (gzip wrapper).
inline constexpr std::array<int32_t, 2> GzipBits = {15, 31};

inline constexpr TWSOpcode wsContinuation = 0;
inline constexpr TWSOpcode wsText = 1;
inline constexpr TWSOpcode wsBinary = 2;
inline constexpr TWSOpcode wsClose = 8;
inline constexpr TWSOpcode wsPing = 9;
inline constexpr TWSOpcode wsPong = 10;

// Close status of a frame that breaks the protocol (RFC 6455 7.4.1).
inline constexpr uint16_t wsCloseProtocolError = 1002;
// Close status of a message whose text is not UTF-8 (RFC 6455 7.4.1).
inline constexpr uint16_t wsCloseInvalidData = 1007;
// Close status of a message too big to handle.
inline constexpr uint16_t wsCloseMessageTooBig = 1009;

// A status a close frame may carry on the wire: the defined ones (1000-1003,
// 1007-1014) and those of libraries and applications (3000-4999). 1005,
// 1006 and 1015 only report, locally, that none came.
bool IsSendableCloseStatus(uint16_t Status);

// Inflates Count bytes of gzip data read from source into dest; returns the
// bytes written to dest. A zlib failure, truncated data included, raises
// EZDecompressionError with zlib's message.
Int64 gzipDecompressStream(TStream& source, TStream& dest, Int64 count);

} // namespace kvStreamUtils

// A 4-byte masking key in the byte order in which it travels.
struct TWSMask {
    std::array<uint8_t, 4> Mask{};

    // The four bytes seen as one 32-bit value of this machine.
    uint32_t Key() const;
    void SetKey(uint32_t key);
    void Clear() { Mask = {}; }
};

// The first two bytes of a frame.
struct TWebsocketPayloadHeader {
    uint8_t Byte1 = 0;
    uint8_t Byte2 = 0;

    bool Finished() const { return Byte1 & 0x80; }
    void SetFinished(bool value) { SetBit(Byte1, 0x80, value); }
    bool CompressMessages() const { return Byte1 & 0x40; }
    void SetCompressMessages(bool value) { SetBit(Byte1, 0x40, value); }
    TWSOpcode Opcode() const { return Byte1 & 0x0F; }
    void SetOpcode(TWSOpcode value) { Byte1 = static_cast<uint8_t>((Byte1 & 0xF0) | (value & 0x0F)); }
    bool Masked() const { return Byte2 & 0x80; }
    void SetMasked(bool value) { SetBit(Byte2, 0x80, value); }
    // The 7-bit length: 0 to 125, or 126 / 127 for a 16 / 64-bit length that follows.
    uint8_t InteralSize() const { return Byte2 & 0x7F; }
    void SetInteralSize(uint8_t value) { Byte2 = static_cast<uint8_t>((Byte2 & 0x80) | (value & 0x7F)); }
    TWSSizeType SizeType() const;

private:
    static void SetBit(uint8_t& byte, uint8_t bit, bool value) {
        byte = static_cast<uint8_t>(value ? byte | bit : byte & ~bit);
    }
};

struct TWebsocketPayload {
    TWSMask FMask;
    TWebsocketPayloadHeader Header;

    // The header's 7-bit length only.
    uint8_t Size() const { return Header.InteralSize(); }
    void SetSize(uint8_t value) { Header.SetInteralSize(value); }
};

// Passes everything through.
class TkvPlainStreamProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TkvPlainStreamProxy"; }
};

class TkvCompressStreamProxy;
// Class references of the compression proxies (see the registry
// TClassRegistry<TkvCompressStreamProxy, TkvStreamCompress, TkvCompressLevel>).
using TkvCompressStreamProxyClass =
    std::function<std::unique_ptr<TkvCompressStreamProxy>(TkvStreamCompress, TkvCompressLevel)>;

class TkvCompressStreamProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TkvCompressStreamProxy"; }

    virtual std::string GetCompressName() const = 0;
    // The compressed bytes that make up the body being read; 0: unknown. Set
    // it before reading a body of known length; it returns to 0 when that
    // many bytes were consumed.
    Integer Limit() const { return FLimit; }
    void SetLimit(Integer value) { FLimit = value; }

protected:
    Integer FLimit = 0;
};

// Raw deflate data (no zlib header or trailer) both ways. Compressed bytes
// reach the proxy below in whole blocks of BufSize bytes until the write side
// closes (disabling the proxy, closing the stream), which ends the compressed
// stream; a later write starts a new one. Reading without a Limit asks below
// for a whole block at a time. zlib failures raise Exception with zlib's text;
// corrupt input raises rather than waits.
class TkvDeflateStreamProxy : public TkvCompressStreamProxy {
public:
    TkvDeflateStreamProxy(TkvStreamCompress compress, TkvCompressLevel level);
    ~TkvDeflateStreamProxy() override;
    std::string ClassName() const override { return "TkvDeflateStreamProxy"; }
    std::string GetCompressName() const override { return "deflate"; }

    Integer BufSize() const { return FBufSize; }
    void SetBufSize(Integer value) { FBufSize = value; }

    void CloseRead() override;
    void CloseWrite() override;

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;

    TkvCompressLevel FLevel;
    bool FGZip = false;

private:
    struct TInflateInfo;

    void WriteBlock(Integer count, Integer& realCount);

    std::unique_ptr<TInflateInfo> DeflateInfo;
    std::unique_ptr<TInflateInfo> InflateInfo;
    Integer FBufSize = 65536;
    Integer FLimitRead = 0;
    TkvStreamCompress FCompress;
};

// The same with the gzip wrapper.
class TkvGzipStreamProxy : public TkvDeflateStreamProxy {
public:
    TkvGzipStreamProxy(TkvStreamCompress compress, TkvCompressLevel level);
    std::string ClassName() const override { return "TkvGzipStreamProxy"; }
    std::string GetCompressName() const override { return "gzip"; }
};

// HTTP/1.1 chunked transfer coding. Each write is sent as chunks of at most
// 1024 bytes ("<hex size>\r\n<data>\r\n"); a write of nothing sends the last
// chunk "0\r\n\r\n", and so does disabling the proxy or closing the stream's
// write side while the proxy is enabled. Reading delivers the data of the
// chunks and marks the end of the body (cloFragment) at the last chunk;
// chunk extensions (";name=value") and trailer fields are read and dropped.
// A size line that is not a hexadecimal number up to 2147483647, a size line
// or trailer over 4096 bytes, or chunk data not followed by CRLF (or LF)
// raises EkvChunkedBodyError: the reader cannot tell where the body ends,
// and guessing would read its bytes as the next message.
class TkvChunkStreamProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TkvChunkStreamProxy"; }

    void CloseRead() override { FReadSize = 0; }
    void CloseWrite() override;

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;

private:
    // The next size line: the chunk size, or -1 when the line could not be
    // read; EkvChunkedBodyError for a line that is no size.
    Integer ReadSizeLine();
    // One line without its CRLF (or LF): False when the stream ended first;
    // EkvChunkedBodyError for a longer line or a CR without LF.
    bool ReadChunkLine(std::string& Line);
    // Reads and drops trailer lines up to the empty line that ends the body.
    void SkipTrailers();
    bool ReadByte(uint8_t& b);
    bool WriteText(std::string_view text);

    // Bytes left in the chunk being read; 0 between chunks, -1 after a size
    // line that could not be read (then reads give nothing until CloseRead).
    Integer FReadSize = 0;
};

class TkvProtcolStreamProxy;
// Class references of the protocol proxies (see the registry
// TClassRegistry<TkvProtcolStreamProxy>).
using TkvProtcolStreamProxyClass = std::function<std::unique_ptr<TkvProtcolStreamProxy>()>;

class TkvProtcolStreamProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TkvProtcolStreamProxy"; }
    virtual std::string GetProtocolName() const = 0;
};

// WebSocket framing. Every write is sent as one complete frame (text, or
// binary when Binary is set), masked when the proxy masks (a client): each
// masked frame gets a fresh random key. Reading delivers the payload of data
// frames, continuation frames included, and marks the end of a message
// (cloFragment); a ping is answered with a pong carrying its payload and a
// pong is skipped. A close frame from the peer is answered with a close
// frame carrying its status (none when it had none), unless this side sent
// its close first, and ends the transmission (cloFragment and
// cloTransmission); a frame that breaks the protocol (a reserved opcode, a
// control frame over 125 bytes or fragmented, a close frame of one byte or
// with a status no close frame may carry, an unmasked frame to a server or a
// masked one to a client) is answered with a close frame of status 1002 and
// ends the transmission the same way; a close reason that is not UTF-8 with
// status 1007, as is a text message that is not UTF-8 (checked as its bytes
// arrive, a character split across frames included, and at its final frame);
// a data frame over 2147483647 bytes, or a text message over MaxTextSize,
// with status 1009. A text message is gathered whole and checked before its
// first byte is handed on, so a reader never gets part of one that fails; a
// binary message is handed on as it arrives. Nothing is read after the
// transmission ended. RSV1 is carried in Header but not acted on.
class TkvWebSocket13StreamProxy : public TkvProtcolStreamProxy {
public:
    // A server's proxy: unmasked text frames.
    TkvWebSocket13StreamProxy() = default;
    // mask is kept as FMask until a frame is read; frames written are masked
    // with fresh random keys.
    TkvWebSocket13StreamProxy(bool binary, bool masked, uint32_t mask);
    std::string ClassName() const override { return "TkvWebSocket13StreamProxy"; }
    std::string GetProtocolName() const override { return "websocket.13"; }

    bool Binary = false;
    // The largest text message gathered for its check (bytes); a longer one
    // fails the connection with 1009 before its payload is read.
    Integer MaxTextSize = 16 * 1024 * 1024;
    // The header of the frame being read.
    TWebsocketPayloadHeader Header;

    bool Masked() const { return FMasked; }
    // The masking key of the frame being read.
    const TWSMask& Mask() const { return FMask; }

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;

private:
    // Reads headers, answering and skipping control frames, up to the next data
    // frame; False when a read failed or the transmission ended.
    bool ReadHeader();
    bool ReadExact(void* buffer, Integer count);
    // Sends one frame; payloadCount is the payload the proxy below accepted.
    bool SendFrame(TWSOpcode opcode, const void* payload, Integer count, Integer& payloadCount, Integer& realCount);
    // Sends a close frame with status and ends the transmission; False.
    bool FailConnection(uint16_t status);
    // The peer's close frame (its payload as read): answered, then the
    // transmission ends; False.
    bool AnswerClose(uint8_t* Payload, Integer Size);

    // Checks the bytes of a text message as they arrive; False when they are
    // not UTF-8 (at its last byte, a character left open).
    bool TextFits(const uint8_t* Bytes, Integer Count, bool MessageEnds);
    // Starts a message at its first frame's header.
    void StartMessage(bool text);
    // Reads the text message's frames into FHeldText as far as the transport
    // gives them; True with FHeld set once the whole message came and is
    // UTF-8, True without it while more is due, False when it failed.
    bool GatherText(Integer& realCount);
    // Hands on the gathered message from FHeldPos; the end of the message
    // once its last byte went.
    void HandOnHeld(void* buffer, Integer count, Integer& resultCount);
    // The payload of a binary frame, as it arrives.
    bool ReadBinary(void* buffer, Integer count, Integer& resultCount, Integer& realCount);

    Integer FSize = 0;
    // The message being read is text; its UTF-8 state between reads: the
    // continuation bytes still due and the range the next one must fall in.
    bool FText = false;
    int FUtf8Due = 0;
    uint8_t FUtf8Low = 0x80;
    uint8_t FUtf8High = 0xBF;
    // The text message gathered so far; once FHeld, whole and checked, handed
    // on from FHeldPos.
    std::string FHeldText;
    size_t FHeldPos = 0;
    bool FHeld = false;
    bool FMasked = false;
    TWSMask FMask;
    uint32_t FMaskIndex = 0;
    bool FFailed = false;
    bool FCloseSent = false;
};
