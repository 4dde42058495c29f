// The writer of the unit pdcClasses: messages on buffered streams, the
// stream monitor and the client socket stream.

#include "framework/protocols/pdcClasses.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

using namespace pdcClasses;

namespace {

// --- the monitor of a stream object -------------------------------------------------------

// One lock per stream object for as long as some thread holds or waits for
// it: every writer over the same stream takes the same lock. Re-entrant for
// the thread that holds it.
class TStreamMonitors {
public:
    static TStreamMonitors& Instance() {
        static TStreamMonitors monitors;
        return monitors;
    }

    void Enter(const void* Stream) {
        std::unique_lock lock(FMutex);
        TEntry& entry = FEntries[Stream];
        const std::thread::id self = std::this_thread::get_id();
        ++entry.Users;
        FChanged.wait(lock, [&] { return entry.Depth == 0 || entry.Owner == self; });
        entry.Owner = self;
        ++entry.Depth;
    }

    void Leave(const void* Stream) {
        std::lock_guard lock(FMutex);
        auto found = FEntries.find(Stream);
        if (found == FEntries.end()) return;
        TEntry& entry = found->second;
        --entry.Users;
        if (--entry.Depth == 0) entry.Owner = std::thread::id();
        if (entry.Users == 0) FEntries.erase(found);
        FChanged.notify_all();
    }

private:
    struct TEntry {
        std::thread::id Owner;
        Integer Depth = 0;
        Integer Users = 0; // holders and waiters
    };
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::unordered_map<const void*, TEntry> FEntries;
};

// Holds the monitor of a writer's stream for a scope.
class TMonitorLock {
public:
    explicit TMonitorLock(TStreamDataWriter& Writer) : FWriter(Writer) { FWriter.Enter(); }
    ~TMonitorLock() { FWriter.Leave(); }
    TMonitorLock(const TMonitorLock&) = delete;
    TMonitorLock& operator=(const TMonitorLock&) = delete;

private:
    TStreamDataWriter& FWriter;
};

// --- zlib ---------------------------------------------------------------------------------

// One deflate and one inflate state per thread, reset for each message: a
// state costs some 300 KiB of zeroed memory, more than a small message's work.
struct TZlibStates {
    z_stream Deflater{};
    z_stream Inflater{};
    bool DeflaterReady = false;
    bool InflaterReady = false;
    ~TZlibStates() {
        if (DeflaterReady) deflateEnd(&Deflater);
        if (InflaterReady) inflateEnd(&Inflater);
    }
};

TZlibStates& ZlibStates() {
    thread_local TZlibStates states;
    return states;
}

// The zlib stream (default level, window bits 15) of the bytes.
std::string Deflate(const void* Data, size_t Size) {
    TZlibStates& states = ZlibStates();
    z_stream& zs = states.Deflater;
    if (!states.DeflaterReady) {
        if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw EpdcProtocolError("Cannot compress message: no memory");
        states.DeflaterReady = true;
    } else {
        deflateReset(&zs);
    }
    std::string packed(deflateBound(&zs, static_cast<uLong>(Size)), '\0');
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(Data));
    zs.avail_in = static_cast<uInt>(Size);
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&zs, Z_FINISH);
    if (status != Z_STREAM_END) throw EpdcProtocolError(std::string("Cannot compress message: ") + zError(status));
    packed.resize(packed.size() - zs.avail_out);
    return packed;
}

// Inflates a whole zlib stream; more than Limit bytes out, a truncated or
// corrupt stream, or bytes after its end raise.
TBytes Inflate(const TBytes& Packed, Int64 Limit) {
    TZlibStates& states = ZlibStates();
    z_stream& zs = states.Inflater;
    if (!states.InflaterReady) {
        if (inflateInit2(&zs, 15) != Z_OK) throw EpdcProtocolError("Cannot inflate message: no memory");
        states.InflaterReady = true;
    } else {
        inflateReset(&zs);
    }
    zs.next_in = const_cast<Bytef*>(Packed.data());
    zs.avail_in = static_cast<uInt>(Packed.size());
    TBytes out;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const size_t used = out.size();
        if (static_cast<Int64>(used) >= Limit + 1) break;
        const size_t piece = std::min<size_t>(std::max<size_t>(used, 16 * 1024), 4 * 1024 * 1024);
        const size_t room = static_cast<size_t>(std::min<Int64>(static_cast<Int64>(piece), Limit + 1 - used));
        out.resize(used + room);
        zs.next_out = out.data() + used;
        zs.avail_out = static_cast<uInt>(room);
        status = inflate(&zs, Z_NO_FLUSH);
        out.resize(used + room - zs.avail_out);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK)
            throw EpdcProtocolError(std::string("Cannot inflate message: ") + (zs.msg ? zs.msg : zError(status)));
        if (zs.avail_in == 0 && zs.avail_out != 0) throw EpdcProtocolError("Cannot inflate message: it is cut short");
    }
    if (static_cast<Int64>(out.size()) > Limit)
        throw EpdcProtocolError(rtl::Format("Message inflates past the limit of %d bytes", {Limit}));
    if (zs.avail_in != 0) throw EpdcProtocolError("Cannot inflate message: bytes after its end");
    return out;
}

std::atomic<UInt64> gLastHID{0};

} // namespace

// --- TStreamDataWriter ------------------------------------------------------------------------

const TPropTable TStreamDataWriter::Table{"TStreamDataWriter", &TStreamData::Table, {}, {}};

TStreamDataWriter::TStreamDataWriter(TkvBufferStream& AStream, TDataProtocol AProtocol)
    : FStream(&AStream), FResponse(rtl::New<TStreamData>()), FProtocol(AProtocol),
      FMaxSize(MaxMessageSize.load(std::memory_order_relaxed)) {}

TStreamDataWriter::TStreamDataWriter(std::unique_ptr<TkvBufferStream> AStream, TDataProtocol AProtocol)
    : TStreamDataWriter(*AStream, AProtocol) {
    FOwnedStream = std::move(AStream);
}

TStreamDataWriter::~TStreamDataWriter() {
    FResponse.reset();
    FOwnedStream.reset();
}

TpdcClientSocketStream* TStreamDataWriter::pdcStream() const {
    return dynamic_cast<TpdcClientSocketStream*>(FStream);
}

void TStreamDataWriter::Enter() {
    TStreamMonitors::Instance().Enter(FStream);
}

void TStreamDataWriter::Leave() {
    TStreamMonitors::Instance().Leave(FStream);
}

void TStreamDataWriter::WriteData() {
    TMonitorLock lock(*this);
    WriteXResponse("Data");
}

void TStreamDataWriter::WriteResponse() {
    WriteXResponse("");
}

void TStreamDataWriter::WriteError(const std::string& Message) {
    pdcLog(Message);
    SetName("Error");
    RegisterHeader("System", "Error", Message);
    WriteResponse();
}

void TStreamDataWriter::WriteXResponse(const std::string& Command) {
    std::string head;
    if (!Command.empty()) head = "Protocol=" + ProtocolName(FProtocol) + ";Command=" + Command + ";Password=;\r";
    WriteBody(std::move(head));
    if (!Command.empty()) ReadResponse();
}

// The request line (when any), the size fields, the body and a small buffer
// go out in one write; a large buffer goes after them as it is, uncopied.
void TStreamDataWriter::WriteBody(std::string Head) {
    if (FProtocol == dpJSON) {
        std::unique_ptr<TJSONObject> json = MakeJSON();
        const std::string text = pmpClasses::JsonText(json.get());
        json.reset();
        Head += FormatSize(static_cast<Int64>(text.size()));
        Head += text;
        DoWriteAnsi(Head);
        return;
    }
    TMemoryStream objectText;
    SaveToStream(objectText);
    const std::string packed = Deflate(objectText.Memory(), static_cast<size_t>(objectText.Size()));
    Head += FormatSize(static_cast<Int64>(packed.size()));
    Head += packed;
    Head += FormatSize(Buffer().Count());
    // A small buffer rides in the same write; a large one is not copied.
    const bool together = Buffer().Count() <= 64 * 1024;
    if (together && Buffer().Count() > 0)
        Head.append(reinterpret_cast<const char*>(Buffer().Memory()), static_cast<size_t>(Buffer().Count()));
    DoWriteAnsi(Head);
    if (!together) DoWriteBytes(Buffer().Memory(), Buffer().Count());
}

Int64 TStreamDataWriter::ReadCheckedSize() {
    const Int64 size = DoReadSize();
    if (size > FMaxSize)
        throw EpdcProtocolError(rtl::Format("Message size %d is over the limit of %d bytes", {size, FMaxSize}));
    return size;
}

void TStreamDataWriter::ReadResponse() {
    const Int64 size = ReadCheckedSize();
    if (size <= 0) throw EpdcProtocolError("stream size = 0");
    const TBytes body = ReadBlock(size);
    if (FProtocol == dpJSON) {
        // A reply replaces what an earlier one left, as in the VQL form.
        FResponse->Clear();
        FResponse->LoadJSON(body.data(), static_cast<Int64>(body.size()));
        return;
    }
    const TBytes text = Inflate(body, FMaxSize);
    TPointerStream source(text.data(), static_cast<int64_t>(text.size()));
    FResponse->LoadFromStream(source);
    const Int64 bufferSize = ReadCheckedSize();
    if (bufferSize > 0) FResponse->Buffer().Attach(ReadBlock(bufferSize));
}

TBytes TStreamDataWriter::ReadBlock(Int64 Size) {
    constexpr Int64 piece = 256 * 1024;
    TBytes block;
    // A size field alone reserves 1 MiB at most; once that much came, the
    // block takes the whole size, so that a large one is never moved.
    block.reserve(static_cast<size_t>(std::min<Int64>(Size, 4 * piece)));
    while (static_cast<Int64>(block.size()) < Size) {
        const size_t used = block.size();
        if (used == block.capacity()) block.reserve(static_cast<size_t>(Size));
        const Integer want = static_cast<Integer>(std::min<Int64>(piece, Size - static_cast<Int64>(used)));
        block.resize(used + static_cast<size_t>(want));
        const Integer got = FStream->Read(block.data() + used, want);
        block.resize(used + static_cast<size_t>(std::max(got, 0)));
        if (got <= 0)
            throw EpdcProtocolError(
                rtl::Format("Message cut short: %d of %d bytes came", {static_cast<Int64>(block.size()), Size}));
    }
    return block;
}

void TStreamDataWriter::DoWriteSize(Int64 Size) {
    DoWriteAnsi(FormatSize(Size));
}

Int64 TStreamDataWriter::DoReadSize() {
    char field[10];
    Integer got = 0;
    while (got < 10) {
        const Integer n = FStream->Read(field + got, 10 - got);
        if (n <= 0) return 0;
        got += n;
    }
    const std::string text = rtl::Trim(std::string_view(field, 10));
    if (text.empty() || text.size() > 10) return 0;
    Int64 size = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        size = size * 10 + (c - '0');
    }
    return size;
}

void TStreamDataWriter::DoWriteAnsi(std::string_view Text) {
    DoWriteBytes(Text.data(), static_cast<Integer>(Text.size()));
}

void TStreamDataWriter::DoWriteBytes(const void* Bytes, Integer Count) {
    const auto* next = static_cast<const Byte*>(Bytes);
    while (Count > 0) {
        const Integer written = FStream->Write(next, Count);
        if (written <= 0) throw EpdcProtocolError("Cannot write message: the stream is closed");
        next += written;
        Count -= written;
    }
}

TBytes TStreamDataWriter::DoReadString(Integer Count) {
    return FStream->ReadBytes(Count);
}

Integer TStreamDataWriter::DoReadStream(TStream& Target, Integer Count) {
    const TBytes bytes = FStream->ReadBytes(Count);
    return bytes.empty() ? 0 : Target.Write(bytes.data(), static_cast<Integer>(bytes.size()));
}

Byte TStreamDataWriter::DoReadChar() {
    Byte value = 0;
    return FStream->Read(&value, 1) == 1 ? value : 0;
}

void TStreamDataWriter::DoWriteByte(Byte Value) {
    DoWriteBytes(&Value, 1);
}

void TStreamDataWriter::DoWriteUtf8(std::string_view Text) {
    DoWriteAnsi(Text);
}

void TStreamDataWriter::DoWriteStream(TStream& Source) {
    (void)FStream->WriteStream(Source, 0);
}

// --- TStreamDataHelper ------------------------------------------------------------------------

std::unique_ptr<TStreamDataWriter> TStreamDataHelper::CreateStreamData(TkvBufferStream& Stream,
                                                                       TDataProtocol Protocol) {
    return rtl::New<TStreamDataWriter>(Stream, Protocol);
}

std::unique_ptr<TStreamDataWriter> TStreamDataHelper::CreateStreamData(std::unique_ptr<TkvBufferStream> Stream,
                                                                       TDataProtocol Protocol) {
    return rtl::New<TStreamDataWriter>(std::move(Stream), Protocol);
}

// --- TpdcClientSocketStream -------------------------------------------------------------------

TpdcClientSocketStream::TpdcClientSocketStream(const std::string& AAddress, const std::string& APort)
    : TkvClientSocket(AAddress, APort, {}), FHID(gLastHID.fetch_add(1, std::memory_order_relaxed) + 1) {}

namespace {
TPropTableRegistrar writerTable(&TStreamDataWriter::Table);
} // namespace
