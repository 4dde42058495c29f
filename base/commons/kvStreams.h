#pragma once

// The stream layer under every network, serial-port and file exchange:
//
//   TkvCustomStream      a connected stream with a close state and read-all and
//                        copy loops;
//   TkvBufferStream      a read buffer, an end of line, line, command and pattern
//                        reads, line writes, and a chain of stream proxies
//                        (filters such as chunked transfer, compression and
//                        WebSocket framing) between the caller and the transport;
//   TkvConnectionStream  time-outs and waits: the base of socket, TLS and HTTP streams;
//   TkvWrapperStream     the buffered interface over any plain stream (file, memory);
//   TkvStreamControl, TkvLimitStream, TkvPointerStream, TkvHexStreamProxy and
//   the write helpers of namespace kvStreams for any TStream.
//
// Text kinds. Text is UTF-8 in memory, but peers of this layer also speak
// UTF-16LE and raw bytes, so each line routine says what it puts on the wire:
//   ReadLine / WriteLine / ReadCommand / WriteCommand / ReadString / WriteString
//       UTF-16LE code units (an end of line "\r\n" travels as 13 0 10 0);
//   ...UTF8... (ReadLineUTF8, ReadUTF8Line, WriteUTF8Line, WriteLineUTF8, ...)
//       UTF-8 bytes;
//   ...Ansi... / ...RawByte...
//       the bytes of the string unconverted, as an ANSI string holds them: text
//       in the system ANSI code page is decoded by the caller with
//       rtl::AnsiToUtf8 (rtlCodePages.h). End-of-line texts
//       are ASCII, the same bytes in every single-byte code page.
//
// Counts are 32-bit signed, as everywhere in this layer. Time-outs are in
// milliseconds, -1 meaning none.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class TStrings;
class TkvBufferStream;

RTL_DECLARE_EXCEPTION(EkvStreamException, Exception);
RTL_DECLARE_EXCEPTION(EkvStreamExceptionAbort, Exception);

// Members of the close state; stored as the bits 1, 2, 4 and 8.
enum TkvStreamCloseItem : int {
    cloRead,         // the reading side is closed for good
    cloWrite,        // the writing side is closed for good
    cloFragment,     // the last read reached the end of a fragment (chunked body, message, ...)
    cloTransmission, // the peer ended the transmission; always comes with cloFragment
};
using TkvStreamClose = TSet<TkvStreamCloseItem, 4>;

// Result of the timed waits of a connection stream.
enum TkvConnectionError : int { cerSuccess, cerTimeout, cerError };

// Receives the bytes of a callback pattern read: the first count bytes of buffer.
using TReadUntilCallback = std::function<void(TObject* vData, const TBytes& buffer, Integer count)>;

// An object that saves itself to a stream or loads itself from one; count is
// the number of bytes to save or to load.
class IkvStreamPersist {
public:
    virtual ~IkvStreamPersist() = default;
    virtual void SaveToStream(TStream& stream, Int64 count) = 0;
    virtual void LoadFromStream(TStream& stream, Int64 count) = 0;
};

namespace kvStreams {

// The read-buffer size given to each buffered stream at construction, the piece
// size of the read-all and copy loops and the growth step of pattern reads.
// A setting of the process: change it before streams are created.
inline std::atomic<Integer> ReadWriteBufferSize{1024};

// Write helpers for any stream; each returns the number of bytes written.
Integer WriteBytes(TStream& stream, const TBytes& data);
// The UTF-16LE code units of the text.
Integer WriteString(TStream& stream, std::string_view data);
// The UTF-8 bytes when utf8 holds, else the UTF-16LE code units.
Integer WriteString(TStream& stream, std::string_view data, bool utf8);
// The bytes of the string as they are.
Integer WriteUTF8String(TStream& stream, std::string_view data);

} // namespace kvStreams

// --- stream proxies --------------------------------------------------------

// One link of a buffered stream's proxy chain. Read and Write take the caller's
// buffer and count; ResultCount is the number of bytes delivered to (or taken
// from) the caller, RealCount what moved at the transport end. The Boolean is
// the success flag (for the bottom of the chain: bytes moved and the stream
// still connected).
class TkvStreamProxy : public TObject {
public:
    ~TkvStreamProxy() override;
    std::string ClassName() const override { return "TkvStreamProxy"; }

    bool Enabled() const { return FEnabled; }
    // Setting False calls the proxy's own CloseRead and then CloseWrite (while
    // it still reads as enabled); setting the value it has does nothing.
    void SetEnabled(bool value);
    // Enable raises EkvStreamException "No Stream exists yet" for a missing
    // proxy; Disable of a missing proxy does nothing.
    static void Enable(TkvStreamProxy* proxy);
    static void Disable(TkvStreamProxy* proxy);

    virtual void CloseReadAll();
    virtual void CloseWriteAll();
    virtual void FlushAll();
    virtual void Flush() {}
    virtual void CloseRead() = 0;
    virtual void CloseWrite() = 0;
    // Mark the end of a fragment / of the transmission on the stream: the call
    // travels down the chain to the initial proxy.
    virtual void CloseFragment();
    virtual void CloseTransmission();

    virtual bool Read(void* buffer, Integer count, Integer& resultCount, Integer& realCount);
    virtual bool Write(const void* buffer, Integer count, Integer& resultCount, Integer& realCount);

    // How many of the next bytes read the proxy hands on unchanged: a reader
    // may take that many straight from the stream's read buffer and then
    // report them with PassedThrough. 0 (the default): every byte goes
    // through Read.
    virtual Int64 PassThroughCount() const { return 0; }
    virtual void PassedThrough(Integer /*count*/) {}

    // The next proxy toward the transport (owned), or none at the bottom.
    TkvStreamProxy* Over() const { return FOver.get(); }

protected:
    virtual bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) = 0;
    virtual bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) = 0;
    // The proxy below; raises EkvStreamException "No Stream exists yet" before
    // the proxy is on a chain.
    TkvStreamProxy& Lower() const;

    std::unique_ptr<TkvStreamProxy> FOver;
    bool FEnabled = false;

private:
    friend class TkvBufferStream;
};

// Every proxy that sits over another one. Enabled at construction; a disabled
// proxy passes reads and writes straight to the proxy below, but still gets its
// CloseRead and CloseWrite when the stream closes.
class TkvStreamOverProxy : public TkvStreamProxy {
public:
    TkvStreamOverProxy() { FEnabled = true; }
    std::string ClassName() const override { return "TkvStreamOverProxy"; }

    bool Read(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool Write(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    void CloseReadAll() override;
    void CloseWriteAll() override;
    void FlushAll() override;
    void CloseRead() override {}
    void CloseWrite() override {}

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
};

// The bottom of every chain: reads and writes through the stream's buffers.
class TkvInitialStreamProxy : public TkvStreamProxy {
public:
    explicit TkvInitialStreamProxy(TkvBufferStream* stream) : FStream(stream) {}
    std::string ClassName() const override { return "TkvInitialStreamProxy"; }

    void CloseRead() override;
    void CloseWrite() override;
    void Flush() override;
    void CloseFragment() override;
    void CloseTransmission() override;

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;

private:
    TkvBufferStream* FStream; // not owned
};

// Bytes as pairs of hexadecimal digits: writes "0AFF" for 10 255 and reads
// both cases back. Other characters are not checked and give some value.
class TkvHexStreamProxy : public TkvStreamOverProxy {
public:
    std::string ClassName() const override { return "TkvHexStreamProxy"; }

protected:
    bool DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
    bool DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) override;
};

// --- buffers and controls --------------------------------------------------

// The read (or write) buffer of a buffered stream. Invariant:
// Buffer <= Pos <= Stop <= Buffer + Size. Size 0 means no buffering.
class TkvReadWriteBuffer : public TObject {
public:
    explicit TkvReadWriteBuffer(TkvBufferStream* vStream) : Stream(vStream) {}
    std::string ClassName() const override { return "TkvReadWriteBuffer"; }

    // Allocates Size bytes; raises Exception "Do you want to recreate stream
    // buffer!!!" when a block exists.
    void CreateBuffer();
    void FreeBuffer();
    // Refills an empty buffer from the transport; returns what the transport
    // gave. Raises EkvStreamException "Buffer is not empty to load" when
    // unread bytes remain.
    Integer LoadBuffer();
    // Creates the block on first use and refills it when it is used up; True
    // when unread bytes remain.
    bool CheckBuffer();
    Integer Count() const { return static_cast<Integer>(Stop - Pos); }
    // Copies up to vCount buffered bytes, refilling while the transport gives
    // bytes; see TkvBufferStream::ReadBuffer.
    Integer Read(void* vBuffer, Integer vCount);
    // Writes are never buffered: straight to the transport.
    Integer Write(const void* vBuffer, Integer vCount);

    uint8_t* Buffer = nullptr;
    uint8_t* Pos = nullptr;
    uint8_t* Stop = nullptr;
    Integer Size = 0;
    TkvBufferStream* Stream; // the owner

protected:
    // The transport read, then the control's Reading(vCount).
    virtual Integer DoRead(void* vBuffer, Integer vCount);
    // The control's Writing(vCount), then the transport write.
    virtual Integer DoWrite(const void* vBuffer, Integer vCount);

private:
    std::unique_ptr<uint8_t[]> FBlock;
};

// Notified of the traffic of the stream it is attached to (not owned by it).
class TkvStreamControl : public TObject {
public:
    ~TkvStreamControl() override;
    std::string ClassName() const override { return "TkvStreamControl"; }

    virtual void Writing(Integer /*count*/) {}
    virtual void Reading(Integer /*count*/) {}

    TkvBufferStream* Stream() const { return FStream; }

private:
    friend class TkvBufferStream;
    TkvBufferStream* FStream = nullptr;
};

// --- streams ---------------------------------------------------------------

// A connected stream with a close state. Descendants implement Read, starting
// with ResetClose(), and Write, and say whether they are connected.
class TkvCustomStream : public TStream {
public:
    std::string ClassName() const override { return "TkvCustomStream"; }

    using TStream::Read;
    using TStream::Write;

    TkvStreamClose State() const { return FState; }
    bool Connected() { return GetConnected(); }
    // When set, a read that returns nothing ends the read-all loops at once.
    bool Passive() const { return FPassive; }
    void SetPassive(bool value) { FPassive = value; }

    // No cloRead (cloWrite), cloFragment or cloTransmission in the state.
    bool CanRead() const;
    bool CanWrite() const;
    // Removes cloFragment and cloTransmission.
    void ResetClose();
    void SetCloseFragment();
    // Adds cloFragment and cloTransmission, then calls CloseTransmission().
    void SetCloseTransmission();

    // Read-all loops. count <= 0 reads until the end (ReadUTF8String: count 0
    // reads nothing and gives False). ReadString takes the bytes as UTF-16LE
    // (a final odd byte is dropped) and is True for a non-empty text;
    // ReadUTF8String keeps the bytes and is True when any came.
    bool ReadString(std::string& s, Integer count);
    bool ReadUTF8String(std::string& s, Integer count);
    TBytes ReadBytes(Integer count);

    // Copy from this stream into stream: returns the bytes read; realCount the
    // bytes stream accepted. count 0 copies nothing, below 0 until the end.
    Integer ReadStream(TStream& stream, Integer count, Integer& realCount);
    Integer ReadStream(TStream& stream, Integer count);
    Integer CopyToStream(TStream& stream, Integer count) { return ReadStream(stream, count); }
    // Copy from stream into this one: returns the bytes taken from stream;
    // realCount the bytes this stream accepted. count <= 0 copies all of stream.
    Integer WriteStream(TStream& stream, Integer count, Integer& realCount);
    Integer WriteStream(TStream& stream, Integer count);
    Integer CopyFromStream(TStream& stream, Integer count) { return WriteStream(stream, count); }

    Integer WriteBytes(const TBytes& data) { return kvStreams::WriteBytes(*this, data); }
    Integer WriteString(std::string_view data) { return kvStreams::WriteString(*this, data); }
    Integer WriteString(std::string_view data, bool utf8) { return kvStreams::WriteString(*this, data, utf8); }
    Integer WriteUTF8String(std::string_view data) { return kvStreams::WriteUTF8String(*this, data); }

protected:
    virtual bool GetConnected() = 0;
    // Runs when the peer ended the transmission.
    virtual void CloseTransmission() {}

    TkvStreamClose FState;
    bool FPassive = false;

private:
    template <typename Sink> void ReadAll(Integer count, Sink&& sink);
};

// A stream with a read buffer and a proxy chain over a transport (DoRead and
// DoWrite). Writes are not buffered.
//
// Destruction closes both sides, but by then a descendant's transport is gone:
// a descendant whose transport must see the close (a chunked body's last
// chunk, a compressed stream's end) calls Close({cloRead, cloWrite}) in its own
// destructor.
class TkvBufferStream : public TkvCustomStream {
public:
    explicit TkvBufferStream(std::string_view endOfLine);
    ~TkvBufferStream() override;
    std::string ClassName() const override { return "TkvBufferStream"; }

    using TkvCustomStream::Read;
    using TkvCustomStream::Write;
    using TStream::ReadBuffer;
    using TStream::WriteBuffer;

    // Clears cloFragment and cloTransmission, flushes, reads through the chain
    // (or the read buffer); closes the reading side when nothing came and the
    // stream is no longer connected.
    Integer Read(void* buffer, Integer count) override;
    Integer Write(const void* buffer, Integer count) override;
    // Reading 0 bytes from the current position gives 0 (so Position reads 0);
    // any other seek, Size included, raises Exception "not supported and we
    // dont want to support it".
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;

    void Flush();
    // Closes the sides asked for (cloRead, cloWrite), each once: every proxy
    // of the chain, enabled or not, gets its CloseRead / CloseWrite, top first.
    void Close(TkvStreamClose closeWhat);

    // Pushes a proxy on top of the chain; the stream owns it from now on. The
    // first call creates the bottom of the chain.
    template <typename T> T* AddProxy(std::unique_ptr<T> proxy) {
        static_assert(std::is_base_of_v<TkvStreamOverProxy, T>, "AddProxy takes stacked proxies");
        T* added = proxy.get();
        PushProxy(std::move(proxy));
        return added;
    }
    TkvStreamProxy* Proxy() const { return FProxy.get(); }

    // The transport side under the chain. resultCount is what the read buffer
    // delivered (what the transport accepted); True when it is not 0 and the
    // stream is still connected.
    bool ReadBuffer(void* buffer, Integer count, Integer& resultCount);
    bool WriteBuffer(const void* buffer, Integer count, Integer& resultCount);

    // Reads until the bytes of match have been read, or the stream ends, a
    // read gives nothing or a fragment ends. buffer receives every byte read
    // (less the match when matched and excludeMatch); nothing is read past the
    // match. True when matched and the stream was readable at the start, or
    // when not matched, readable at the start and some bytes came. An empty
    // match raises Exception "Match is empty!".
    bool ReadBufferUntil(const void* match, Word matchSize, bool excludeMatch, TBytes& buffer, bool& matched);
    // The same with the bytes of match and of the result as they are.
    bool ReadUntil(std::string_view match, bool excludeMatch, std::string& buffer, bool& matched);
    // The same with match and result as UTF-16LE code units.
    bool ReadUntilUTF16(std::string_view match, bool excludeMatch, std::string& buffer, bool& matched);
    // Streams a body up to match to callback: in blocks of 1024 bytes while
    // the search goes on, then the rest (less the match when matched and
    // excludeMatch) in one last call, with count 0 when nothing is left. Ends
    // when match is found or a read gives nothing; close flags do not end it.
    // True when the stream was readable at the start.
    bool ReadUntilCallback(TObject* vData, const void* match, Word matchSize, bool excludeMatch,
                           const TReadUntilCallback& callback, bool& matched);

    // Line reads (see the text kinds at the top); with excludeEOL the end of
    // line is not part of the result. A last line without an end of line is
    // True; nothing at all is False.
    bool ReadLine(std::string& s, bool excludeEOL = true);
    std::string ReadLine(bool excludeEOL = true);
    bool ReadLineAnsi(std::string& s, bool excludeEOL = true);
    bool ReadLineRawByte(std::string& s, bool excludeEOL = true);
    bool ReadLineUTF8(std::string& s, bool excludeEOL = true);
    std::string ReadLineUTF8(bool excludeEOL = true);
    bool ReadUTF8Line(std::string& s, bool excludeEOL = true) { return ReadLineUTF8(s, excludeEOL); }
    // Lines without their end of line, appended while the stream is connected
    // and readable.
    void ReadStrings(TStrings& value);
    void ReadUTF8Strings(TStrings& value);
    // One line: Command before the first blank, Params after it.
    bool ReadCommand(std::string& command, std::string& params);
    // One Read of up to count bytes.
    std::string ReadAnsiString(Integer count);
    TBytes ReadBytes(Integer count);

    // Line writes; each returns the number of bytes written. Empty pieces (an
    // empty text, an empty end of line) are not written at all, since a write
    // of nothing means the end of the body to a chunked-transfer proxy.
    Integer WriteLine(std::string_view s); // UTF-16LE, two writes
    Integer WriteLine();                   // the end of line alone, UTF-16LE
    Integer WriteLineAnsiString(std::string_view s);
    Integer WriteUTF8Line(std::string_view s); // one write
    Integer WriteLineUTF8(std::string_view s) { return WriteUTF8Line(s); }
    Integer WriteLineUTF8(const TBytes& utf8Bytes); // two writes
    Integer WriteAnsiString(std::string_view s);
    Integer WriteRawByte(std::string_view s) { return WriteAnsiString(s); }
    // Each line with WriteLine (WriteUTF8Line); an empty last line is skipped.
    Integer WriteStrings(const TStrings& value);
    Integer WriteUTF8Strings(const TStrings& value);
    // WriteLine of command, a blank and params (command alone for empty params).
    Integer WriteCommand(std::string_view command, std::string_view params);
    // The same with params formatted into format (rtl::Format) first.
    Integer WriteCommand(std::string_view command, std::string_view format, std::initializer_list<FormatArg> params);

    const std::string& EndOfLine() const { return FEndOfLine; }
    void SetEndOfLine(std::string_view value) { FEndOfLine = value; }
    // Empty or failed refills one read tolerates.
    Integer TimeoutTries() const { return FTimeoutTries; }
    void SetTimeoutTries(Integer value) { FTimeoutTries = value; }

    Integer BufferSize() const { return ReadBufferSize(); }
    void SetBufferSize(Integer value) { SetReadBufferSize(value); }
    Integer ReadBufferSize() const { return FReadBuffer->Size; }
    // Raises Exception "Change ReadBufferSize before using stream" once the
    // buffer is in use.
    void SetReadBufferSize(Integer value);
    Integer WriteBufferSize() const { return FWriteBuffer->Size; }
    // Raises Exception "change Write BufferSize before using stream" once the
    // buffer block exists.
    void SetWriteBufferSize(Integer value);
    TkvReadWriteBuffer& ReadBufferObject() { return *FReadBuffer; }

    TkvStreamControl* Control() const { return FControl; }
    void SetControl(TkvStreamControl* value);

protected:
    // The transport: read up to count bytes (0 when nothing came, negative on
    // an error) and write count bytes (the number taken).
    virtual Integer DoRead(void* buffer, Integer count) = 0;
    virtual Integer DoWrite(const void* buffer, Integer count) = 0;
    virtual void DoFlush() {}
    virtual void DoCloseRead() {}
    virtual void DoCloseWrite() {}
    // A short exact read closes the reading side instead of raising.
    void ReadError() override;

private:
    friend class TkvReadWriteBuffer;
    friend class TkvInitialStreamProxy;
    friend class TkvStreamControl;

    void PushProxy(std::unique_ptr<TkvStreamProxy> proxy);
    // How many bytes a read may take straight from the read buffer: what it
    // holds, no more than any enabled proxy hands on unchanged.
    Integer BufferedReadCount() const;
    // Tells the enabled proxies that count bytes were taken from the buffer.
    void PassThroughProxies(Integer count);
    bool ReadLineBytes(const TBytes& eol, bool excludeEOL, TBytes& line);

    std::unique_ptr<TkvReadWriteBuffer> FReadBuffer;
    std::unique_ptr<TkvReadWriteBuffer> FWriteBuffer;
    TkvStreamControl* FControl = nullptr; // not owned
    std::string FEndOfLine;
    Integer FTimeoutTries = 0;
    std::unique_ptr<TkvStreamProxy> FProxy; // top of the chain
    bool FDestroying = false;
};

// The buffered interface over a plain stream (file, memory). The wrapped stream
// is owned when handed over as a unique_ptr.
class TkvWrapperStream : public TkvBufferStream {
public:
    // Both raise EkvStreamException "Stream = nil" for a missing stream.
    explicit TkvWrapperStream(TStream* stream, std::string_view endOfLine = "\n");
    explicit TkvWrapperStream(std::unique_ptr<TStream> stream, std::string_view endOfLine = "\n");
    ~TkvWrapperStream() override;
    std::string ClassName() const override { return "TkvWrapperStream"; }

    TStream* Stream() const { return FStream; }
    // Frees the previous stream when it was owned; value is not owned.
    void SetStream(TStream* value);
    bool StreamOwned() const { return FOwnedStream != nullptr; }
    // Set when a read of the wrapped stream gave nothing.
    bool EndOfStream() const { return FEndOfStream; }
    void SetEndOfStream(bool value) { FEndOfStream = value; }

protected:
    bool GetConnected() override { return !FEndOfStream; }
    Integer DoRead(void* buffer, Integer count) override;
    Integer DoWrite(const void* buffer, Integer count) override;

private:
    TStream* FStream;
    std::unique_ptr<TStream> FOwnedStream;
    bool FEndOfStream = false;
};

// The base of socket, TLS and HTTP streams: time-outs and timed waits.
//
// Descendants that override the virtual WaitToRead(Integer) / WaitToWrite(Integer)
// add `using TkvConnectionStream::WaitToRead;` (and WaitToWrite) to keep the
// Boolean forms visible.
class TkvConnectionStream : public TkvBufferStream {
public:
    TkvConnectionStream() : TkvBufferStream("\n") {}
    std::string ClassName() const override { return "TkvConnectionStream"; }

    virtual void Prepare() {}
    virtual void Connect() {}
    virtual void Disconnect() {}
    virtual TkvConnectionError WaitToRead(Integer timeout) = 0;
    virtual TkvConnectionError WaitToWrite(Integer timeout) = 0;
    // Looks at waiting bytes without taking them; here count := 0 and False.
    virtual bool Peek(void* buffer, Integer& count);

    // False at once when not connected or past the read deadline; else
    // whether bytes came within ReadWaitTime().
    bool WaitToRead();
    // Whether the stream can take bytes within WriteTimeout.
    bool WaitToWrite();

    Integer ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(Integer value) { FReadTimeout = value; }
    // A limit for all reads from now on together (a message head that must
    // come whole within a time, however slowly its bytes trickle in): after
    // value ms every read waits no more and gives nothing. -1 removes it.
    void SetReadDeadline(Integer value);
    bool HasReadDeadline() const { return FDeadline.has_value(); }
    // The deadline is set and has passed.
    bool ReadDeadlinePassed() const;
    // What a read may wait: ReadTimeout, cut to what is left before the
    // deadline.
    Integer ReadWaitTime() const;
    Integer WriteTimeout() const { return FWriteTimeout; }
    void SetWriteTimeout(Integer value) { FWriteTimeout = value; }
    Integer ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(Integer value) { FConnectTimeout = value; }

private:
    std::optional<std::chrono::steady_clock::time_point> FDeadline;
    Integer FReadTimeout = 15000;
    Integer FWriteTimeout = 1875;
    Integer FConnectTimeout = 3750;
};

// A read view of at most count bytes of a source stream, from the source's own
// position on; seeking moves the view only. Writes nothing.
class TkvLimitStream : public TStream {
public:
    TkvLimitStream(TStream& source, Int64 count) : FSource(&source), FCount(static_cast<Integer>(count)) {}
    std::string ClassName() const override { return "TkvLimitStream"; }

    using TStream::Read;
    using TStream::Write;
    Integer Read(void* buffer, Integer count) override;
    Integer Write(const void* buffer, Integer count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;

private:
    TStream* FSource; // not owned
    Integer FCount;
    Integer FPosition = 0;
};

// A read-only view of a block the caller owns and keeps alive.
class TkvPointerStream : public TPointerStream {
public:
    TkvPointerStream(const void* bytes, Integer size) : TPointerStream(bytes, size) {}
    std::string ClassName() const override { return "TkvPointerStream"; }
};
