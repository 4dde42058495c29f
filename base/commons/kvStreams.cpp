/*
 * Carries bytes between callers and a transport through an optional chain of proxies, and builds
 * text, line, pattern and copy helpers on top of that path. A read or write on TkvBufferStream
 * enters the top proxy, passes or is transformed at each level, and reaches TkvInitialStreamProxy,
 * which hands it to the stream's read or write buffer and from there to the descendant's DoRead or
 * DoWrite. Ends of messages travel the same way down and land in FState, which the read loops
 * consult through CanRead. Closing also runs from the top down, so a proxy can still write its
 * ending through those below. Descendants should therefore close in their own destructor, while
 * their transport functions still exist.
 */
#include "base/commons/kvStreams.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Blocks handed to a ReadUntilCallback while the search goes on.
constexpr Integer kCallbackBlockSize = 1024;

// At least 1, so that a configured size of 0 still gives the copy loops a block they can fill and
// make progress with.
Integer PieceSize() {
    return std::max<Integer>(1, kvStreams::ReadWriteBufferSize.load());
}

Integer ToCount(size_t size) {
    return static_cast<Integer>(size);
}

TBytes TextBytes(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

std::string BytesText(const TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// UTF-16LE bytes to text, one character per two bytes; an odd last byte is dropped.
std::string Utf16Text(const TBytes& bytes) {
    return rtl::Utf16LEBytesToUtf8(bytes.data(), bytes.size() & ~size_t{1});
}

// The search of a pattern read: a string-matching automaton that is fed the
// bytes one at a time. Its state is the length of the longest end of the bytes
// fed so far that begins the pattern, which is exactly where a search that
// restarts one byte later after each partial match would stand, so both stop
// at the same byte and agree on which bytes are mismatches.
class TMatchSearch {
public:
    // Builds the fallback table: FFallback[i] is the length of the longest proper beginning of the
    // pattern that also ends at position i. For "\r\n\r\n" it is 0, 0, 1, 2. The pattern must not
    // be empty, since Step and Scan read FMatch[0]; the callers check this first.
    TMatchSearch(const void* match, Word size)
        : FMatch(static_cast<const uint8_t*>(match), static_cast<const uint8_t*>(match) + size), FFallback(size, 0) {
        for (size_t i = 1, k = 0; i < FMatch.size(); ++i) {
            // Shorter beginnings are tried in falling order until one can be extended by this byte
            // or none is left.
            while (k > 0 && FMatch[i] != FMatch[k])
                k = FFallback[k - 1];
            if (FMatch[i] == FMatch[k]) ++k;
            FFallback[i] = k;
        }
    }

    // Feeds one byte; False when it breaks the partial match in progress.
    bool Step(uint8_t b) {
        // FLength must be below the pattern size here, so a search is not fed again after
        // Matched() turned true; the loops that use it stop at that point.
        if (b == FMatch[FLength]) {
            ++FLength;
            return true;
        }
        // Falls back through shorter partial matches without rereading input. With "\r\n\r\n" and
        // 3 bytes matched, another "\r" drops the length from 3 to 1, then to 0, and then matches
        // the first byte, leaving 1. The result is still false because the longer match was
        // broken.
        while (FLength > 0) {
            FLength = FFallback[FLength - 1];
            if (b == FMatch[FLength]) {
                ++FLength;
                break;
            }
        }
        return false;
    }

    // Feeds bytes until the pattern is complete; returns how many were used.
    size_t Scan(const uint8_t* data, size_t count) {
        size_t i = 0;
        while (i < count) {
            // With no partial match open, memchr jumps straight to the next byte that could begin
            // the pattern. If there is none, the whole block counts as used and the state stays at
            // 0.
            if (FLength == 0) {
                const void* first = std::memchr(data + i, FMatch[0], count - i);
                if (!first) return count;
                i = static_cast<size_t>(static_cast<const uint8_t*>(first) - data);
            }
            Step(data[i++]);
            if (Matched()) break;
        }
        // When the pattern completes, this is the position just after its last byte, so the caller
        // leaves what follows in its buffer. A match may span calls, because FLength survives
        // between them.
        return i;
    }

    bool Matched() const { return FLength == FMatch.size(); }
    // Bytes at the end of the input that may still begin the pattern.
    size_t Length() const { return FLength; }

private:
    std::vector<uint8_t> FMatch;
    std::vector<size_t> FFallback;
    size_t FLength = 0;
};

} // namespace

// --- write helpers -----------------------------------------------------------

namespace kvStreams {

Integer WriteBytes(TStream& stream, const TBytes& data) {
    // Empty data makes no Write call: a proxy such as TkvChunkStreamProxy takes a write of nothing
    // as the end of the body.
    if (data.empty()) return 0;
    return stream.Write(data.data(), ToCount(data.size()));
}

Integer WriteString(TStream& stream, std::string_view data) {
    // The text goes out as UTF-16LE and the result counts bytes, not characters: "ab" fully
    // written gives 4.
    return WriteBytes(stream, rtl::Utf8ToUtf16LEBytes(data));
}

Integer WriteString(TStream& stream, std::string_view data, bool utf8) {
    return utf8 ? WriteUTF8String(stream, data) : WriteString(stream, data);
}

Integer WriteUTF8String(TStream& stream, std::string_view data) {
    if (data.empty()) return 0;
    return stream.Write(data.data(), ToCount(data.size()));
}

} // namespace kvStreams

// --- proxies -----------------------------------------------------------------

TkvStreamProxy::~TkvStreamProxy() = default;

// Both close hooks run while FEnabled is still true, because a proxy may have to write its ending
// as an enabled one, as the last chunk of a chunked body. Setting the current value again does
// nothing, so the ending is not written twice.
void TkvStreamProxy::SetEnabled(bool value) {
    if (value == FEnabled) return;
    if (!value) {
        CloseRead();
        CloseWrite();
    }
    FEnabled = value;
}

void TkvStreamProxy::Enable(TkvStreamProxy* proxy) {
    if (!proxy) throw EkvStreamException("No Stream exists yet");
    proxy->SetEnabled(true);
}

// A null proxy is accepted here, unlike in Enable, which raises: there is nothing to switch off.
void TkvStreamProxy::Disable(TkvStreamProxy* proxy) {
    if (proxy) proxy->SetEnabled(false);
}

// The versions of this class act on this proxy alone, which suits the bottom of the chain;
// TkvStreamOverProxy overrides them to go on to the proxy below.
void TkvStreamProxy::CloseReadAll() {
    CloseRead();
}

void TkvStreamProxy::CloseWriteAll() {
    CloseWrite();
}

void TkvStreamProxy::FlushAll() {
    Flush();
}

// The mark is handed down until TkvInitialStreamProxy records it in the stream's FState, so a
// proxy at whatever height can end a fragment without knowing the stream.
void TkvStreamProxy::CloseFragment() {
    if (FOver) FOver->CloseFragment();
}

void TkvStreamProxy::CloseTransmission() {
    if (FOver) FOver->CloseTransmission();
}

bool TkvStreamProxy::Read(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    return DoRead(buffer, count, resultCount, realCount);
}

bool TkvStreamProxy::Write(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    return DoWrite(buffer, count, resultCount, realCount);
}

// Reads and writes need a proxy below and raise without one, whereas the close and flush calls
// accept a missing one and just end there.
TkvStreamProxy& TkvStreamProxy::Lower() const {
    if (!FOver) throw EkvStreamException("No Stream exists yet");
    return *FOver;
}

// A disabled proxy is transparent: the call goes below with the same buffer and counters, and
// DoRead is not involved. The proxy can thus stay in the chain and be switched on between
// messages.
bool TkvStreamOverProxy::Read(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    if (FEnabled) return DoRead(buffer, count, resultCount, realCount);
    return Lower().Read(buffer, count, resultCount, realCount);
}

bool TkvStreamOverProxy::Write(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    if (FEnabled) return DoWrite(buffer, count, resultCount, realCount);
    return Lower().Write(buffer, count, resultCount, realCount);
}

// The default transformation is none, so a descendant needs to override just the direction it
// changes.
bool TkvStreamOverProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    return Lower().Read(buffer, count, resultCount, realCount);
}

bool TkvStreamOverProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    return Lower().Write(buffer, count, resultCount, realCount);
}

void TkvStreamOverProxy::CloseReadAll() {
    CloseRead();
    if (FOver) FOver->CloseReadAll();
}

// This proxy closes before those below it: closing may produce last bytes, such as the end of a
// compressed stream, and these still have to pass through lower proxies that are open.
void TkvStreamOverProxy::CloseWriteAll() {
    CloseWrite();
    if (FOver) FOver->CloseWriteAll();
}

void TkvStreamOverProxy::FlushAll() {
    if (FOver) FOver->FlushAll();
}

// The bottom of the chain, where proxies meet the stream's buffers. Nothing is transformed here,
// so both counters agree; proxies above may report a resultCount in their own units that differs
// from realCount.
bool TkvInitialStreamProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    const bool result = FStream->ReadBuffer(buffer, count, resultCount);
    realCount = resultCount;
    return result;
}

bool TkvInitialStreamProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    const bool result = FStream->WriteBuffer(buffer, count, resultCount);
    realCount = resultCount;
    return result;
}

void TkvInitialStreamProxy::CloseRead() {
    FStream->DoCloseRead();
}

void TkvInitialStreamProxy::CloseWrite() {
    FStream->DoCloseWrite();
}

void TkvInitialStreamProxy::Flush() {
    FStream->DoFlush();
}

// The mark that proxies handed down becomes a flag of the stream here, which makes CanRead and
// CanWrite false until the flag is reset.
void TkvInitialStreamProxy::CloseFragment() {
    FStream->SetCloseFragment();
}

void TkvInitialStreamProxy::CloseTransmission() {
    FStream->SetCloseTransmission();
}

namespace {

// Unlike kvUtils::HexToBin, which stops at the first bad pair, the proxy does
// not check what it reads: a character that is not a hex digit counts 0.
uint8_t HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

} // namespace

bool TkvHexStreamProxy::DoWrite(const void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    // Each byte becomes two characters, and a negative count is treated as 0 so that the size
    // computation cannot wrap.
    std::string text(2 * static_cast<size_t>(std::max(count, 0)), '\0');
    kvUtils::BinToHex(buffer, text.data(), std::max(count, 0));
    Integer written = 0;
    Lower().Write(text.data(), ToCount(text.size()), written, realCount);
    // Callers count in bytes of their own data: 3 bytes are sent as 6 characters, and 6 accepted
    // characters are reported as 3. realCount keeps the number of characters from below.
    resultCount = written / 2;
    return true;
}

bool TkvHexStreamProxy::DoRead(void* buffer, Integer count, Integer& resultCount, Integer& realCount) {
    std::string text(2 * static_cast<size_t>(std::max(count, 0)), '\0');
    Integer got = 0;
    Lower().Read(text.data(), ToCount(text.size()), got, realCount);
    // Two characters make one byte, so "4F" gives 4 * 16 + 15 = 79. A negative count from below is
    // taken as no data.
    resultCount = std::max(got, 0) / 2;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (Integer i = 0; i < resultCount; ++i)
        bytes[i] = static_cast<uint8_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    return true;
}

// --- buffers and controls ----------------------------------------------------

void TkvReadWriteBuffer::CreateBuffer() {
    // Recreating is refused because it would free a block that may hold unread bytes. FBlock owns
    // the memory, and the other pointers only refer into it; Pos equal to Stop means empty.
    if (Buffer) throw Exception("Do you want to recreate stream buffer!!!");
    FBlock = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(Size, 1)));
    Buffer = FBlock.get();
    Pos = Buffer;
    Stop = Buffer;
}

// All pointers are cleared along with the block, so that the next use sees a null Buffer and
// allocates anew.
void TkvReadWriteBuffer::FreeBuffer() {
    FBlock.reset();
    Buffer = Pos = Stop = nullptr;
}

// Refills from the start of the block, which would overwrite unread bytes; hence the refusal while
// Pos is below Stop. The raw result is returned, so that Read can tell 0 from a negative count,
// while Stop is clamped to leave an empty buffer in both cases.
Integer TkvReadWriteBuffer::LoadBuffer() {
    if (Pos < Stop) throw EkvStreamException("Buffer is not empty to load");
    Pos = Buffer;
    const Integer got = DoRead(Buffer, Size);
    Stop = Buffer + std::max(got, 0);
    return got;
}

// Makes at most one attempt to load, so False means that nothing is waiting now, not that the
// stream has ended.
bool TkvReadWriteBuffer::CheckBuffer() {
    if (!Buffer) CreateBuffer();
    if (Pos >= Stop) LoadBuffer();
    return Pos < Stop;
}

// With Size 0 the request goes to the transport once and may come back short. Otherwise the loop
// goes on until vCount bytes are copied or loading gives up, and returns what it has so far: with
// 10 wanted and 4 received before the end, the result is 4.
Integer TkvReadWriteBuffer::Read(void* vBuffer, Integer vCount) {
    if (Size == 0) return DoRead(vBuffer, vCount);
    if (!Buffer) CreateBuffer();
    auto* out = static_cast<uint8_t*>(vBuffer);
    Integer copied = 0;
    Integer failures = 0;
    while (copied < vCount) {
        if (Pos < Stop) {
            const Integer piece = std::min(vCount - copied, Count());
            std::memcpy(out + copied, Pos, static_cast<size_t>(piece));
            Pos += piece;
            copied += piece;
            continue;
        }
        const Integer got = LoadBuffer();
        if (got > 0) continue;
        // Zero bytes on a connection that is gone is the end. Other empty or failed loads are
        // counted over the whole call, successful ones in between not resetting the count; with
        // TimeoutTries at 3 the third one ends the read.
        if (got == 0 && !Stream->Connected()) break;
        if (++failures >= Stream->TimeoutTries()) break;
    }
    return copied;
}

// Writes go straight through without being collected in the block, so no bytes wait here for a
// flush.
Integer TkvReadWriteBuffer::Write(const void* vBuffer, Integer vCount) {
    return DoWrite(vBuffer, vCount);
}

// The control is told after the transport read, and with the number of bytes asked for rather than
// the number received. DoWrite tells it before the bytes are handed over.
Integer TkvReadWriteBuffer::DoRead(void* vBuffer, Integer vCount) {
    const Integer got = Stream->DoRead(vBuffer, vCount);
    if (Stream->FControl) Stream->FControl->Reading(vCount);
    return got;
}

Integer TkvReadWriteBuffer::DoWrite(const void* vBuffer, Integer vCount) {
    if (Stream->FControl) Stream->FControl->Writing(vCount);
    return Stream->DoWrite(vBuffer, vCount);
}

TkvStreamControl::~TkvStreamControl() {
    // Unlinks itself so that the stream is not left calling a destroyed control. The check matters
    // when the stream has meanwhile been given another control, which must stay in place.
    if (FStream && FStream->Control() == this) FStream->SetControl(nullptr);
}

// --- TkvCustomStream ---------------------------------------------------------

namespace {
// One flag out of a set is enough to stop that direction. The fragment and transmission marks are
// in both sets, so the end of a message makes CanRead and CanWrite false alike.
const TkvStreamClose kReadClosed{cloRead, cloFragment, cloTransmission};
const TkvStreamClose kWriteClosed{cloWrite, cloFragment, cloTransmission};
} // namespace

bool TkvCustomStream::CanRead() const {
    return (FState * kReadClosed).Empty();
}

bool TkvCustomStream::CanWrite() const {
    return (FState * kWriteClosed).Empty();
}

// Clears just the marks that belong to one message; cloRead and cloWrite stay, since a closed side
// does not open again this way.
void TkvCustomStream::ResetClose() {
    FState.Exclude(cloFragment);
    FState.Exclude(cloTransmission);
}

void TkvCustomStream::SetCloseFragment() {
    FState.Include(cloFragment);
}

void TkvCustomStream::SetCloseTransmission() {
    // The end of a transmission is also the end of its current fragment. Both flags are set before
    // the hook runs, so the hook already sees the ended state.
    FState.Include(cloFragment);
    FState.Include(cloTransmission);
    CloseTransmission();
}

// Reads pieces of ReadWriteBufferSize bytes while the stream gives them, up to
// count bytes (count <= 0: until the end). A connected stream that is not
// passive is read again when a read gives nothing.
template <typename Sink> void TkvCustomStream::ReadAll(Integer count, Sink&& sink) {
    // The block size is taken once, so a change of the global setting during the loop cannot make
    // a piece larger than the work area. With blocks of 1024 and a count of 2500, up to 1024, 1024
    // and 452 bytes are asked for.
    const Integer block = PieceSize();
    TBytes work(static_cast<size_t>(block));
    Integer wanted = count;
    for (;;) {
        if (!Connected()) break;
        const Integer piece = count > 0 ? std::min(wanted, block) : block;
        const Integer got = Read(work.data(), piece);
        const bool came = got > 0;
        if (came) {
            // The sink must copy what it needs, because the next read reuses the work area.
            sink(work.data(), got);
            if (count > 0) wanted -= got;
        }
        // Goes on while data came or the stream is not passive, no close mark was set by the last
        // read, and something is still wanted. An empty read therefore ends a passive stream's
        // loop but is retried on another stream that is still connected.
        if (!((came || !FPassive) && (came || Connected()) && CanRead() && (count <= 0 || wanted > 0))) break;
    }
}

bool TkvCustomStream::ReadString(std::string& s, Integer count) {
    // Bytes are gathered first and decoded once at the end, since a piece may stop in the middle
    // of a two-byte unit. The count is in bytes.
    TBytes bytes;
    ReadAll(count, [&](const uint8_t* data, Integer n) { bytes.insert(bytes.end(), data, data + n); });
    s = Utf16Text(bytes);
    return !s.empty();
}

bool TkvCustomStream::ReadUTF8String(std::string& s, Integer count) {
    s.clear();
    // A count of 0 asks for nothing here; it has to be caught because ReadAll would take it as
    // reading to the end.
    if (count == 0 || !Connected()) return false;
    ReadAll(count, [&](const uint8_t* data, Integer n) { s.append(reinterpret_cast<const char*>(data), n); });
    return !s.empty();
}

TBytes TkvCustomStream::ReadBytes(Integer count) {
    TBytes bytes;
    ReadAll(count, [&](const uint8_t* data, Integer n) { bytes.insert(bytes.end(), data, data + n); });
    return bytes;
}

// Returns the bytes read from this stream, while realCount adds up what the target accepted. A
// negative count copies until the end; 0 copies nothing.
Integer TkvCustomStream::ReadStream(TStream& stream, Integer count, Integer& realCount) {
    realCount = 0;
    if (!Connected() || count == 0) return 0;
    const Integer block = PieceSize();
    TBytes work(static_cast<size_t>(block));
    Integer wanted = count;
    Integer total = 0;
    for (;;) {
        const Integer piece = count > 0 ? std::min(wanted, block) : block;
        const Integer got = Read(work.data(), piece);
        const bool came = got > 0;
        if (came) {
            realCount += stream.Write(work.data(), got);
            total += got;
            // The remaining count falls by what was read, not by what the target took, so no more
            // than count bytes leave this stream.
            if (count > 0) wanted -= got;
        }
        // Data that came just before a disconnect permits another read, so bytes still waiting in
        // the buffer can be drained; an empty read after the disconnect ends the loop.
        if (!((came || !FPassive) && (came || Connected()) && CanRead() && (count <= 0 || wanted > 0))) break;
    }
    return total;
}

Integer TkvCustomStream::ReadStream(TStream& stream, Integer count) {
    Integer realCount = 0;
    return ReadStream(stream, count, realCount);
}

Integer TkvCustomStream::WriteStream(TStream& stream, Integer count, Integer& realCount) {
    realCount = 0;
    const Integer block = PieceSize();
    TBytes work(static_cast<size_t>(block));
    Integer total = 0;
    for (;;) {
        // A count of 0 or less copies until the source gives nothing. With a positive count the
        // piece shrinks to what is left and reaches 0 when total equals count, which ends the
        // loop.
        const Integer piece = count > 0 ? std::min(count - total, block) : block;
        if (piece <= 0) break;
        const Integer got = stream.Read(work.data(), piece);
        if (got <= 0) break;
        total += got;
        const Integer written = Write(work.data(), got);
        if (written < got && !Connected()) break;
        realCount += written;
    }
    return total;
}

Integer TkvCustomStream::WriteStream(TStream& stream, Integer count) {
    Integer realCount = 0;
    return WriteStream(stream, count, realCount);
}

// --- TkvBufferStream ---------------------------------------------------------

TkvBufferStream::TkvBufferStream(std::string_view endOfLine)
    : FReadBuffer(std::make_unique<TkvReadWriteBuffer>(this)), FWriteBuffer(std::make_unique<TkvReadWriteBuffer>(this)),
      FEndOfLine(endOfLine) {
    // The global size is copied at construction, so changing it later affects new streams and
    // leaves this one's buffer as it is.
    FReadBuffer->Size = kvStreams::ReadWriteBufferSize.load();
}

TkvBufferStream::~TkvBufferStream() {
    // The descendant's transport is gone by now: the proxies still get their
    // close calls, but nothing reaches the transport (see the class comment).
    FDestroying = true;
    try {
        // A side that a descendant's destructor has already closed is skipped, because Close looks
        // at the flags in FState first.
        Close({cloRead, cloWrite});
    } catch (...) {
        // A destructor cannot report; what the proxies had left to say is lost
        // with the stream.
    }
    // The proxies go while the stream's members still exist, since the bottom proxy points back to
    // this stream.
    FProxy.reset();
}

Integer TkvBufferStream::Read(void* buffer, Integer count) {
    // Marks left by the previous read are cleared first, so that those present afterwards describe
    // this read. Pending output is flushed before waiting for input, as the peer may answer only
    // once it has received it.
    ResetClose();
    Flush();
    Integer got = 0;
    if (FProxy) {
        Integer realCount = 0;
        FProxy->Read(buffer, count, got, realCount);
    } else {
        ReadBuffer(buffer, count, got);
    }
    // Getting nothing closes the read side only when the connection is gone; a timeout on a live
    // connection leaves it open for another try.
    if (got <= 0 && !Connected()) Close({cloRead});
    return got;
}

// The result counts the caller's bytes. What went to the transport can differ when a proxy frames
// or compresses, and that number is dropped here.
Integer TkvBufferStream::Write(const void* buffer, Integer count) {
    Integer written = 0;
    if (FProxy) {
        Integer realCount = 0;
        FProxy->Write(buffer, count, written, realCount);
    } else {
        WriteBuffer(buffer, count, written);
    }
    return written;
}

// Asking for the current position is answered with 0, whatever the offset, and the stream does not
// move; other origins raise.
Int64 TkvBufferStream::Seek(Int64 /*offset*/, TSeekOrigin origin) {
    if (origin == soCurrent) return 0;
    throw Exception("not supported and we dont want to support it");
}

void TkvBufferStream::Flush() {
    if (FProxy)
        FProxy->FlushAll();
    else if (!FDestroying)
        DoFlush();
}

void TkvBufferStream::Close(TkvStreamClose closeWhat) {
    // The flag goes up first, so that a close that fails is not tried again.
    if (closeWhat.Contains(cloRead) && !FState.Contains(cloRead)) {
        FState.Include(cloRead);
        if (FProxy)
            FProxy->CloseReadAll();
        else
            DoCloseRead();
    }
    // If closing the read side raised, this part was not reached and cloWrite is still unset, so a
    // later Close can still close the write side.
    if (closeWhat.Contains(cloWrite) && !FState.Contains(cloWrite)) {
        FState.Include(cloWrite);
        if (FProxy)
            FProxy->CloseWriteAll();
        else
            DoCloseWrite();
    }
}

// Takes ownership and makes the new proxy the top one. Pushing A and then B gives B over A over
// the initial proxy: written bytes meet B first, received bytes meet it last. The initial proxy is
// created with the first push, so a stream without proxies skips the chain.
void TkvBufferStream::PushProxy(std::unique_ptr<TkvStreamProxy> proxy) {
    if (!proxy) throw EkvStreamException("No Stream exists yet");
    if (!FProxy) FProxy = std::make_unique<TkvInitialStreamProxy>(this);
    proxy->FOver = std::move(FProxy);
    FProxy = std::move(proxy);
}

bool TkvBufferStream::ReadBuffer(void* buffer, Integer count, Integer& resultCount) {
    resultCount = 0;
    if (FDestroying) return false;
    resultCount = FReadBuffer->Read(buffer, count);
    // False can accompany data that came just before the connection ended, so callers have to look
    // at resultCount to know whether they received bytes.
    return resultCount > 0 && Connected();
}

bool TkvBufferStream::WriteBuffer(const void* buffer, Integer count, Integer& resultCount) {
    resultCount = 0;
    if (FDestroying) return false;
    resultCount = FWriteBuffer->Write(buffer, count);
    return resultCount > 0 && Connected();
}

void TkvBufferStream::ReadError() {
    Close({cloRead});
}

// How many waiting bytes can be taken directly from the read buffer without going through the
// proxies: the smallest allowance among the enabled ones. With 500 waiting and an enabled proxy
// allowing 200 the result is 200; one that allows 0 sends the search back to reading single bytes.
Integer TkvBufferStream::BufferedReadCount() const {
    if (FReadBuffer->Size <= 0 || FReadBuffer->Pos >= FReadBuffer->Stop) return 0;
    Int64 count = FReadBuffer->Count();
    for (const TkvStreamProxy* proxy = FProxy.get(); proxy && count > 0; proxy = proxy->Over())
        if (proxy->Enabled()) count = std::min(count, proxy->PassThroughCount());
    return static_cast<Integer>(count);
}

// Tells the enabled proxies how many bytes bypassed them, so their own counters stay in step with
// the buffer. The list is made first, so a proxy that changes an enabled state while being told
// does not alter who is told.
void TkvBufferStream::PassThroughProxies(Integer count) {
    std::vector<TkvStreamProxy*> enabled;
    for (TkvStreamProxy* proxy = FProxy.get(); proxy; proxy = proxy->Over())
        if (proxy->Enabled()) enabled.push_back(proxy);
    for (TkvStreamProxy* proxy : enabled)
        proxy->PassedThrough(count);
}

// The search reads one byte at a time through the stream's Read, so that
// proxies, close flags and refills act byte by byte. Bytes that already wait in
// the read buffer, as far as the enabled proxies hand them on unchanged, are
// taken in one scan: what one-byte reads would give, without a call per byte.
bool TkvBufferStream::ReadBufferUntil(const void* match, Word matchSize, bool excludeMatch, TBytes& buffer,
                                      bool& matched) {
    if (!match || matchSize == 0) throw Exception("Match is empty!");
    // Taken before the loop, because the reads below reset and set the flags it depends on; the
    // result reports whether the stream was readable when the call began.
    const bool readable = CanRead();
    TMatchSearch search(match, matchSize);
    buffer.clear();
    matched = false;
    while (!matched) {
        const Integer buffered = BufferedReadCount();
        if (buffered > 0 && !FState.Contains(cloRead)) {
            // The direct scan bypasses Read, so it has to do what Read does before taking bytes:
            // flush pending output and clear the marks of the previous message.
            Flush();
            ResetClose();
            TkvReadWriteBuffer& rb = *FReadBuffer;
            const size_t used = search.Scan(rb.Pos, static_cast<size_t>(buffered));
            buffer.insert(buffer.end(), rb.Pos, rb.Pos + used);
            // Just the bytes up to the end of the pattern are consumed; the rest stays for the
            // next read, and the proxies are told the same number.
            rb.Pos += used;
            PassThroughProxies(static_cast<Integer>(used));
        } else {
            uint8_t b = 0;
            if (Read(&b, 1) != 1) break;
            buffer.push_back(b);
            // A close mark set by this read ends the search if the byte broke or failed to extend
            // a partial match. A byte that extends one lets the search go on, so a pattern that
            // has begun may still be completed.
            if (!search.Step(b) && !(FState * kReadClosed).Empty()) break;
        }
        matched = search.Matched();
    }
    const bool collected = !buffer.empty();
    // A match ends exactly at the last byte collected, so cutting matchSize bytes removes the
    // pattern and nothing else.
    if (matched && excludeMatch) buffer.resize(buffer.size() - matchSize);
    // Without a match, the bytes gathered before the end still count as a result, such as a last
    // line with no line break; an empty result gives False.
    return matched ? readable : readable && collected;
}

bool TkvBufferStream::ReadUntil(std::string_view match, bool excludeMatch, std::string& buffer, bool& matched) {
    TBytes bytes;
    const bool result = ReadBufferUntil(match.data(), static_cast<Word>(match.size()), excludeMatch, bytes, matched);
    buffer = BytesText(bytes);
    return result;
}

bool TkvBufferStream::ReadUntilUTF16(std::string_view match, bool excludeMatch, std::string& buffer, bool& matched) {
    // The pattern is searched in its encoded form: "\r\n" becomes the four bytes 0D 00 0A 00.
    const TBytes pattern = rtl::Utf8ToUtf16LEBytes(match);
    TBytes bytes;
    const bool result =
        ReadBufferUntil(pattern.data(), static_cast<Word>(pattern.size()), excludeMatch, bytes, matched);
    buffer = Utf16Text(bytes);
    return result;
}

bool TkvBufferStream::ReadUntilCallback(TObject* vData, const void* match, Word matchSize, bool excludeMatch,
                                        const TReadUntilCallback& callback, bool& matched) {
    if (!match || matchSize == 0) throw Exception("Match is empty!");
    const bool readable = CanRead();
    TMatchSearch search(match, matchSize);
    TBytes data;
    // Fewer than 1024 bytes plus a partial match remain from one round to the next, and a round
    // adds at most 1024, so the reserved space is enough and data does not have to grow.
    data.reserve(static_cast<size_t>(2 * kCallbackBlockSize + matchSize));
    matched = false;
    while (!matched) {
        const Integer buffered = BufferedReadCount();
        if (buffered > 0) {
            Flush();
            ResetClose();
            TkvReadWriteBuffer& rb = *FReadBuffer;
            const size_t used = search.Scan(rb.Pos, static_cast<size_t>(std::min(buffered, kCallbackBlockSize)));
            data.insert(data.end(), rb.Pos, rb.Pos + used);
            rb.Pos += used;
            PassThroughProxies(static_cast<Integer>(used));
        } else {
            uint8_t b = 0;
            // The end of input leaves the loop with the remaining bytes, a partial match included,
            // still in data for the last callback.
            if (Read(&b, 1) != 1) break;
            data.push_back(b);
            search.Step(b);
        }
        matched = search.Matched();
        // Bytes before the first place the pattern may still begin are body.
        while (data.size() - search.Length() >= static_cast<size_t>(kCallbackBlockSize)) {
            // The callback may use just the first kCallbackBlockSize bytes; data can hold more,
            // which may turn out to be the pattern. With 1500 bytes collected and 2 of them a
            // partial match, 1498 are certain, so 1024 are handed on and 476 stay.
            if (callback) callback(vData, data, kCallbackBlockSize);
            data.erase(data.begin(), data.begin() + kCallbackBlockSize);
        }
    }
    // The held-back bytes include the whole pattern once it matched, so it can be cut off here and
    // has not been delivered in part.
    if (matched && excludeMatch) data.resize(data.size() - matchSize);
    // This last call is made even when no bytes are left, which lets the callback see the end. The
    // function's result does not tell whether the pattern was found; matched does.
    if (callback) callback(vData, data, ToCount(data.size()));
    return readable;
}

bool TkvBufferStream::ReadLineBytes(const TBytes& eol, bool excludeEOL, TBytes& line) {
    bool matched = false;
    // Whether the line ending was found is dropped, so an unterminated last line is returned like
    // a complete one. An empty line ending raises in ReadBufferUntil.
    return ReadBufferUntil(eol.data(), static_cast<Word>(eol.size()), excludeEOL, line, matched);
}

bool TkvBufferStream::ReadLine(std::string& s, bool excludeEOL) {
    TBytes line;
    // Both the line ending and the line are UTF-16LE on the wire; ReadLineUTF8 is the variant for
    // single-byte endings.
    const bool result = ReadLineBytes(rtl::Utf8ToUtf16LEBytes(FEndOfLine), excludeEOL, line);
    s = Utf16Text(line);
    return result;
}

std::string TkvBufferStream::ReadLine(bool excludeEOL) {
    std::string s;
    // The success flag is lost in this form: an empty string may be an empty line or a failed
    // read.
    ReadLine(s, excludeEOL);
    return s;
}

bool TkvBufferStream::ReadLineAnsi(std::string& s, bool excludeEOL) {
    // Bytes are passed on unchanged, without conversion from a code page, so this gives the same
    // result as the UTF-8 variant.
    return ReadLineUTF8(s, excludeEOL);
}

bool TkvBufferStream::ReadLineRawByte(std::string& s, bool excludeEOL) {
    return ReadLineUTF8(s, excludeEOL);
}

bool TkvBufferStream::ReadLineUTF8(std::string& s, bool excludeEOL) {
    TBytes line;
    const bool result = ReadLineBytes(TextBytes(FEndOfLine), excludeEOL, line);
    s = BytesText(line);
    return result;
}

std::string TkvBufferStream::ReadLineUTF8(bool excludeEOL) {
    std::string s;
    ReadLineUTF8(s, excludeEOL);
    return s;
}

void TkvBufferStream::ReadStrings(TStrings& value) {
    std::string line;
    // Runs until the connection or the current message ends. Blank lines are added as empty
    // entries, because a found line ending makes ReadLine succeed; a failed read adds nothing.
    while (Connected() && CanRead())
        if (ReadLine(line, true)) value.Add(line);
}

void TkvBufferStream::ReadUTF8Strings(TStrings& value) {
    std::string line;
    while (Connected() && CanRead())
        if (ReadLineUTF8(line, true)) value.Add(line);
}

bool TkvBufferStream::ReadCommand(std::string& command, std::string& params) {
    std::string line;
    const bool result = ReadLine(line, true);
    // Splits at the first blank only: "SET a b" gives the command "SET" and the parameters "a b".
    // Without a blank, the whole line is the command.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        command = line;
        params.clear();
    } else {
        command = line.substr(0, blank);
        params = line.substr(blank + 1);
    }
    return result;
}

std::string TkvBufferStream::ReadAnsiString(Integer count) {
    std::string s(static_cast<size_t>(std::max(count, 0)), '\0');
    // One Read is made and the string is cut to what came. An empty request is answered without
    // touching the stream.
    const Integer got = s.empty() ? 0 : Read(s.data(), count);
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

TBytes TkvBufferStream::ReadBytes(Integer count) {
    // Here a count of 0 or less gives an empty result, unlike TkvCustomStream::ReadBytes, which
    // then reads to the end.
    TBytes bytes(static_cast<size_t>(std::max(count, 0)));
    const Integer got = bytes.empty() ? 0 : Read(bytes.data(), count);
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return bytes;
}

// Empty pieces are not written: a write of nothing would end a chunked body.
Integer TkvBufferStream::WriteLine(std::string_view s) {
    return kvStreams::WriteString(*this, s) + kvStreams::WriteString(*this, FEndOfLine);
}

Integer TkvBufferStream::WriteLine() {
    return kvStreams::WriteString(*this, FEndOfLine);
}

Integer TkvBufferStream::WriteLineAnsiString(std::string_view s) {
    return kvStreams::WriteUTF8String(*this, s) + kvStreams::WriteUTF8String(*this, FEndOfLine);
}

Integer TkvBufferStream::WriteUTF8Line(std::string_view s) {
    // Text and line ending are joined so that they leave in a single Write; a proxy that frames
    // each write, such as the WebSocket one, then keeps the line in one frame.
    std::string line;
    line.reserve(s.size() + FEndOfLine.size());
    line.append(s).append(FEndOfLine);
    return kvStreams::WriteUTF8String(*this, line);
}

Integer TkvBufferStream::WriteLineUTF8(const TBytes& utf8Bytes) {
    return kvStreams::WriteBytes(*this, utf8Bytes) + kvStreams::WriteUTF8String(*this, FEndOfLine);
}

Integer TkvBufferStream::WriteAnsiString(std::string_view s) {
    return kvStreams::WriteUTF8String(*this, s);
}

Integer TkvBufferStream::WriteStrings(const TStrings& value) {
    Integer written = 0;
    const Integer count = value.Count();
    for (Integer i = 0; i < count; ++i) {
        const std::string line = value[i];
        // An empty last entry is taken as the trace of a final line break and not written: "a"
        // followed by "" sends one line. Empty entries further up are sent as blank lines.
        if (i == count - 1 && line.empty()) break;
        written += WriteLine(line);
    }
    return written;
}

Integer TkvBufferStream::WriteUTF8Strings(const TStrings& value) {
    Integer written = 0;
    const Integer count = value.Count();
    for (Integer i = 0; i < count; ++i) {
        const std::string line = value[i];
        // The same rule for an empty last entry as in WriteStrings, here with one Write per line.
        if (i == count - 1 && line.empty()) break;
        written += WriteUTF8Line(line);
    }
    return written;
}

Integer TkvBufferStream::WriteCommand(std::string_view command, std::string_view params) {
    // Without parameters no blank follows the command, so the line ends directly after it;
    // ReadCommand then gives back empty parameters.
    if (params.empty()) return WriteLine(command);
    std::string line(command);
    line.append(" ").append(params);
    return WriteLine(line);
}

Integer TkvBufferStream::WriteCommand(std::string_view command, std::string_view format,
                                      std::initializer_list<FormatArg> params) {
    // Parameters that format to an empty text are treated as absent, and the command goes out
    // alone.
    return WriteCommand(command, rtl::Format(format, params));
}

void TkvBufferStream::SetReadBufferSize(Integer value) {
    if (value == FReadBuffer->Size) return;
    // The block was allocated with the old size, and LoadBuffer fills up to Size bytes, so a
    // larger value would write past its end. Setting the same size is accepted at all times.
    if (FReadBuffer->Buffer) throw Exception("Change ReadBufferSize before using stream");
    FReadBuffer->Size = value;
}

void TkvBufferStream::SetWriteBufferSize(Integer value) {
    if (value == FWriteBuffer->Size) return;
    if (FWriteBuffer->Buffer) throw Exception("change Write BufferSize before using stream");
    FWriteBuffer->Size = value;
}

void TkvBufferStream::SetControl(TkvStreamControl* value) {
    if (value == FControl) return;
    // The old control is unlinked first, so that its destructor no longer reaches this stream. The
    // stream does not own the control; both sides only point at each other.
    if (FControl) FControl->FStream = nullptr;
    FControl = value;
    if (FControl) FControl->FStream = this;
}

// --- TkvWrapperStream --------------------------------------------------------

TkvWrapperStream::TkvWrapperStream(TStream* stream, std::string_view endOfLine)
    : TkvBufferStream(endOfLine), FStream(stream) {
    if (!FStream) throw EkvStreamException("Stream = nil");
}

TkvWrapperStream::TkvWrapperStream(std::unique_ptr<TStream> stream, std::string_view endOfLine)
    : TkvBufferStream(endOfLine), FStream(stream.get()), FOwnedStream(std::move(stream)) {
    // Reads and writes go through FStream in both constructors; FOwnedStream is set in this one
    // alone and keeps the wrapped stream alive.
    if (!FStream) throw EkvStreamException("Stream = nil");
}

TkvWrapperStream::~TkvWrapperStream() {
    try {
        // Closing has to happen here, while DoWrite and the wrapped stream can still be used, so
        // that the last bytes of the proxies reach it. In the base destructor they would be held
        // back by FDestroying.
        Close({cloRead, cloWrite});
    } catch (...) {
        // A destructor cannot report; see ~TkvBufferStream.
    }
}

void TkvWrapperStream::SetStream(TStream* value) {
    if (value == FStream) return;
    // An owned stream is destroyed by the change. The new one is not taken over: the caller has to
    // keep it alive as long as it is in use here.
    FOwnedStream.reset();
    FStream = value;
}

Integer TkvWrapperStream::DoRead(void* buffer, Integer count) {
    // A missing stream reads as one that has ended. Only a result of 0 sets the end flag; a
    // negative one is passed on as a failure.
    const Integer got = FStream ? FStream->Read(buffer, count) : 0;
    if (got == 0) FEndOfStream = true;
    return got;
}

Integer TkvWrapperStream::DoWrite(const void* buffer, Integer count) {
    return FStream ? FStream->Write(buffer, count) : 0;
}

// --- TkvConnectionStream -----------------------------------------------------

bool TkvConnectionStream::Peek(void* /*buffer*/, Integer& count) {
    // The default for transports that cannot look ahead: nothing is available, and the buffer is
    // left untouched.
    count = 0;
    return false;
}

// Fixes a point in time rather than a duration, so several waits share one limit. A negative value
// removes it, and 0 makes it pass at once. The steady clock keeps it independent of changes to the
// system time.
void TkvConnectionStream::SetReadDeadline(Integer value) {
    if (value < 0)
        FDeadline.reset();
    else
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(value);
}

bool TkvConnectionStream::ReadDeadlinePassed() const {
    return FDeadline && std::chrono::steady_clock::now() >= *FDeadline;
}

Integer TkvConnectionStream::ReadWaitTime() const {
    if (!FDeadline) return FReadTimeout;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*FDeadline - std::chrono::steady_clock::now()).count();
    // A deadline that has passed gives 0, not a negative number, which would count as no timeout;
    // a very distant one is capped to fit the type.
    const Integer leftMs = static_cast<Integer>(std::clamp<long long>(left, 0, INT32_MAX));
    // The shorter limit wins: with a timeout of 5000 and 1200 ms left the wait is 1200, and with a
    // negative timeout the deadline alone decides.
    return FReadTimeout < 0 ? leftMs : std::min(FReadTimeout, leftMs);
}

bool TkvConnectionStream::WaitToRead() {
    // Returns without waiting when the connection is gone or the deadline has passed, even if
    // bytes could be read at once.
    if (!Connected() || ReadDeadlinePassed()) return false;
    return WaitToRead(ReadWaitTime()) == cerSuccess;
}

bool TkvConnectionStream::WaitToWrite() {
    return WaitToWrite(FWriteTimeout) == cerSuccess;
}

// --- TkvLimitStream ----------------------------------------------------------

Integer TkvLimitStream::Read(void* buffer, Integer count) {
    // FPosition counts how much of the FCount bytes has been used. With FCount 10 and FPosition 7,
    // a request for 8 asks the source for 3. A position below 0 or at the end gives nothing, so
    // Read does not go past the limit.
    if (FPosition < 0 || count < 0) return 0;
    const Integer remaining = FCount - FPosition;
    if (remaining <= 0) return 0;
    const Integer got = FSource->Read(buffer, std::min(count, remaining));
    // The position advances by what came, so a short read leaves the rest available; a negative
    // result is returned without moving it.
    if (got > 0) FPosition += got;
    return got;
}

Integer TkvLimitStream::Write(const void* /*buffer*/, Integer /*count*/) {
    return 0;
}

// Moves the position within the limit only; the source itself is not repositioned. With FCount 10,
// an offset of -3 from the end gives 7. The result is not checked against the range, as Read
// returns nothing for a position outside it.
Int64 TkvLimitStream::Seek(Int64 offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning:
        FPosition = static_cast<Integer>(offset);
        break;
    case soCurrent:
        FPosition = static_cast<Integer>(FPosition + offset);
        break;
    case soEnd:
        FPosition = static_cast<Integer>(FCount + offset);
        break;
    }
    return FPosition;
}
