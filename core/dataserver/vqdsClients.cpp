/*
 * Sends database calls to a remote data server and turns its replies into handles, row text or
 * errors. A call gets a TRequest, which takes a stream from the pool or connects a new one, fills
 * in headers and runs one locked exchange on it. The reply is then read by ReadStatement, by
 * SimpleCall's Answer or by the call itself. The secret and the TLS contexts share gSecretLock; a
 * stream takes its context when it is constructed, so a later change reaches new streams only. A
 * session starts with vqdsConnect, whose result the later calls pass along.
 */
#include "core/dataserver/vqdsClients.h"

#include "base/net/kvOpenSSL.h"

#include "platform/rtl/rtlUnicode.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

// A read timeout for one stream: the next one constructed takes the value and puts back 0, which
// means the default. A stream found in the pool does not look at it.
std::atomic<Integer> vqdsTempReadTimeOut{0};

namespace {

// Held just long enough to copy or replace a value. Secret returns a copy and a stream takes a
// shared_ptr, so no network work runs under this lock.
std::mutex gSecretLock;
std::string gSecret;
// The client TLS context of new streams; none without TLS (under gSecretLock).
std::shared_ptr<TContext> gTLSContext;
// The contexts of the servers given TLS of their own, by "host:port" (under gSecretLock).
std::map<std::string, std::shared_ptr<TContext>> gServerTLSContexts;

// A cell end stands between two cells, while a row end follows its row: a row of three cells holds
// two cell ends. Both marks are three bytes long, so the row code steps over them by their size.
constexpr std::string_view sCellEnd = "\xEE\x80\x81";
constexpr std::string_view sRowEnd = "\xEE\x80\x82";

std::string PortOrDefault(const std::string& Port) {
    return Port.empty() ? std::string(vqdsClients::DefaultPort) : Port;
}

// An empty port and the default port written out give the same key, so they find the same TLS
// setting.
std::string ServerKey(const std::string& Host, const std::string& Port) { return Host + ":" + PortOrDefault(Port); }

std::shared_ptr<TContext> MakeClientContext(const std::string& TrustFile) {
    kvOpenSSL::InitOpenSSL();
    // The client method verifies the peer; a trust file names its CAs.
    auto context = std::make_shared<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
    if (!TrustFile.empty()) context->SetVerifyFile(TrustFile);
    return context;
}

// One request on the pooled stream of a server; holds the stream's lock
// from the request line to the end of the reply.
class TRequest {
public:
    // Nothing when the stream cannot be had (the server is not reached).
    static std::unique_ptr<TRequest> Create(const std::string& Name, const std::string& Host, const std::string& Port) {
        // The pool owns the stream; the request merely borrows it. Any std::exception while
        // connecting becomes nullptr, so callers have one case for a server that is not reached
        // and do not learn the cause.
        TvqdsClientStream* stream = nullptr;
        try {
            stream = TvqdsClientStream::ConnectTo(Host, Port);
        } catch (const std::exception&) {
            return nullptr;
        }
        return std::unique_ptr<TRequest>(new TRequest(Name, *stream));
    }
    // For calls within a session. vqdsConnect and vqdsStatus use the overload above, as they have
    // no session to name.
    static std::unique_ptr<TRequest> Create(const std::string& Name, const TvqdsConnectionInfo& Info) {
        std::unique_ptr<TRequest> request = Create(Name, Info.Host, Info.ServicePort);
        if (request) request->AddSession(Info);
        return request;
    }

    TStreamDataWriter& Message() { return *FWriter; }
    TStreamData& Reply() { return FWriter->Response(); }
    UInt64 HID() const { return FHID; }

    // ServerID, Handle and Token are what the server gave out at Connect or Reconnect; TRHandle
    // names the transaction the call belongs to.
    void AddSession(const TvqdsConnectionInfo& Info) {
        FWriter->RegisterHeader("Database", "ServerID", Info.ServerID);
        FWriter->RegisterHeader("Database", "Handle", Info.Handle);
        FWriter->RegisterHeader("Database", "Token", Info.Token);
        FWriter->RegisterHeader("Database", "TRHandle", Info.TRHandle);
    }
    void AddHeaders(const TStreamDataHeaders* Headers) {
        if (Headers == nullptr) return;
        // With their types: the server binds parameters by them.
        for (Integer i = 0; i < Headers->Count(); ++i) {
            const TStreamDataHeader* header = Headers->Items(i);
            FWriter->ForceHeader(header->Guid(), header->Name())->Assign(header);
        }
    }

    // Sends and reads the reply; transport failures raise.
    void Exchange() {
        // Requests to one server share a pooled stream. The lock spans line, body and reply, since
        // two requests interleaved on the connection could read each other's answers; TLeave
        // releases it on an exception too.
        FWriter->Enter();
        struct TLeave {
            TStreamDataWriter& Writer;
            ~TLeave() { Writer.Leave(); }
        } leave{*FWriter};
        // The fields end with ';' and the line with CR, which is why SetSecret refuses these
        // characters in a secret.
        FWriter->DoWriteAnsi("Protocol=VQL;Command=Data;Password=" + vqdsClients::Secret() + ";\r");
        FWriter->WriteResponse();
        FWriter->ReadResponse();
    }

private:
    TRequest(const std::string& Name, TvqdsClientStream& Stream)
        : FWriter(TStreamDataHelper::CreateStreamData(Stream, dpVQL)), FHID(Stream.HID()) {
        FWriter->SetName(Name);
    }

    std::unique_ptr<TStreamDataWriter> FWriter;
    UInt64 FHID;
};

// Frees the pooled stream when it goes: the exchanges that close their TCP connection.
struct TFreeStreamAfter {
    // Kept as a number and not as a pointer: if the stream has already left the pool,
    // FreeClientStream finds nothing and does nothing.
    UInt64 HID;
    ~TFreeStreamAfter() { ClientStreamPooling().FreeClientStream(HID); }
};

// Large-object bytes packed as one zlib stream, fed in pieces of up to 1 MiB.
// A piece packs at the fastest level while that gains a sixteenth or more;
// one that gains less (photos, archives, PDFs) sends the next pieces as
// stored blocks, at the speed of a copy, and the fast level is tried again
// every 16 pieces. Any zlib reader inflates the stream.
class TvqdsLargeObjectPacker {
public:
    static constexpr size_t Piece = size_t{1} << 20;

    explicit TvqdsLargeObjectPacker(size_t Expected) {
        if (deflateInit(&FStream, Z_BEST_SPEED) != Z_OK) throw Exception("Cannot compress: zlib does not start");
        // Stored blocks add five bytes to each 64 KiB.
        FOut.resize(Expected + Expected / 4096 + 2 * Room);
        FStream.next_out = FOut.data();
        FStream.avail_out = Free(0);
    }
    ~TvqdsLargeObjectPacker() { deflateEnd(&FStream); }
    TvqdsLargeObjectPacker(const TvqdsLargeObjectPacker&) = delete;
    TvqdsLargeObjectPacker& operator=(const TvqdsLargeObjectPacker&) = delete;

    void Add(const Byte* Data, size_t Count) {
        while (Count > 0) {
            const size_t piece = std::min(Count, Piece);
            AddPiece(Data, piece);
            Data += piece;
            Count -= piece;
        }
    }

    TBytes Finish() {
        // Z_OK and Z_BUF_ERROR mean here that zlib wants more output space, so the loop makes room
        // and calls again until the stream's end is written.
        for (;;) {
            EnsureRoom();
            const int result = deflate(&FStream, Z_FINISH);
            if (result == Z_STREAM_END) break;
            if (result != Z_OK && result != Z_BUF_ERROR) Fail(result);
        }
        // Cuts the spare room off. The buffer is moved out, so the packer is finished after this
        // call.
        FOut.resize(FStream.total_out);
        return std::move(FOut);
    }

private:
    static constexpr size_t Room = size_t{256} << 10;

    void AddPiece(const Byte* Data, size_t Count) {
        const int level = FStoredPieces == 0 ? Z_BEST_SPEED : Z_NO_COMPRESSION;
        if (level != FLevel) {
            // The pending input goes out at the old level first.
            EnsureRoom();
            const int result = deflateParams(&FStream, level, Z_DEFAULT_STRATEGY);
            if (result != Z_OK) Fail(result);
            FLevel = level;
        }
        // Read after the level change, so that bytes flushed from earlier pieces do not count
        // against this one.
        const uLong before = FStream.total_out;
        FStream.next_in = const_cast<Bytef*>(Data);
        FStream.avail_in = static_cast<uInt>(Count);
        while (FStream.avail_in > 0) {
            EnsureRoom();
            const int result = deflate(&FStream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_BUF_ERROR) Fail(result);
        }
        if (level == Z_BEST_SPEED) {
            // A full piece of 1048576 bytes has to shrink to 983040 or less to stay at the fast
            // level. The measure is approximate, because zlib may keep some output back until
            // later calls.
            if (FStream.total_out - before > Count - Count / 16) FStoredPieces = 1;
        } else if (++FStoredPieces > 16) {
            // The count starts at 1 and grows with each stored piece. After the sixteenth it
            // reaches 17 and goes back to 0, so the next piece is tried at the fast level.
            FStoredPieces = 0;
        }
    }

    // At least Room bytes free behind the output.
    void EnsureRoom() {
        if (FStream.avail_out >= Room) return;
        const size_t used = FOut.size() - FStream.avail_out;
        FOut.resize(std::max(FOut.size() + FOut.size() / 2, used + 2 * Room));
        // The resize may have moved the buffer, so zlib's output pointer is set anew, behind the
        // bytes already written.
        FStream.next_out = FOut.data() + used;
        FStream.avail_out = Free(used);
    }

    uInt Free(size_t Used) const {
        return static_cast<uInt>(std::min<size_t>(FOut.size() - Used, std::numeric_limits<uInt>::max()));
    }

    [[noreturn]] void Fail(int Result) {
        throw Exception(std::string("Cannot compress: ") + (FStream.msg != nullptr ? FStream.msg : zError(Result)));
    }

    z_stream FStream{};
    TBytes FOut;
    // Matches the level given to deflateInit, so the first piece needs no deflateParams.
    int FLevel = Z_BEST_SPEED;
    int FStoredPieces = 0; // stored pieces since the fast level last gained too little; 0: packing
};

// The zlib stream inflated, the text growing by doubling (result sets are large).
std::string Inflate(const Byte* Data, Integer Count) {
    std::string out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw Exception("Cannot read reply: zlib does not start");
    zs.next_in = const_cast<Byte*>(Data);
    zs.avail_in = static_cast<uInt>(Count);
    // A first guess of four times the packed size, with a floor of 4096: 100 packed bytes start
    // with 4096, 2000 with 8000, which then doubles to 16000 if needed.
    out.resize(std::max<size_t>(static_cast<size_t>(Count) * 4, 4096));
    int result = Z_OK;
    while (result == Z_OK) {
        if (zs.total_out == out.size()) out.resize(out.size() * 2);
        // Computed again on each round from total_out, since growing the string can move its
        // bytes.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
        result = inflate(&zs, Z_NO_FLUSH);
    }
    const size_t size = zs.total_out;
    inflateEnd(&zs);
    // Input that stops early ends the loop with Z_BUF_ERROR and corrupt input with a data error.
    // Both are refused here, so a partial result set is not passed on as a whole one.
    if (result != Z_STREAM_END) throw Exception("Cannot read reply: its rows are not a whole zlib stream");
    out.resize(size);
    return out;
}

void ReadStatement(TvqdsStatement& Statement, TStreamData& Reply, const TvqdsConnectionInfo& Info) {
    if (!Reply.IsOK()) {
        Statement.ErrorMsg = Reply.SysErrorText();
        // Callers recognise a failed statement by ErrorMsg, so a refusal without text still has to
        // get some.
        if (Statement.ErrorMsg.empty()) Statement.ErrorMsg = "Server error empty :(";
        // The server no longer knows the handle: the next request opens a new stream.
        if (Statement.ErrorMsg[0] == '#') ClientStreamPooling().FreeClientStream(Info.Host, Info.ServicePort);
        return;
    }
    Reply.EnumHeaders("Fields", Statement.Fields());
    Reply.EnumHeaders("Notices", Statement.Notices());
    Statement.AffectedRows = Reply.GetAsInteger("Database", "RowsChanged");
    TprmBuffer& buffer = Reply.Buffer();
    // Without a body there are no rows to position on; the fields, notices and affected rows read
    // above are the whole result.
    if (buffer.Count() == 0) return;
    std::string& text = Statement.Data().Text();
    // Unpacking comes before the encoding check, as the encoding describes the inflated bytes.
    // Everything below relies on UTF-8, because the row and cell marks are searched for as UTF-8
    // bytes.
    if (Reply.GetAsBoolean("System", "BufferCompressed"))
        text = Inflate(buffer.Memory(), buffer.Count());
    else
        text.assign(reinterpret_cast<const char*>(buffer.Memory()), static_cast<size_t>(buffer.Count()));
    if (Reply.GetAsString("System", "BufferEncoding") != "UTF8") {
        // UTF-16 text
        TprmBuffer utf16;
        utf16.Write(reinterpret_cast<const Byte*>(text.data()), static_cast<Integer>(text.size()));
        text = utf16.GetAsString();
    }
    // First counts the rows and finds the first one, so it has to run after the text has its final
    // form.
    Statement.Data().First();
}

std::unique_ptr<TvqdsStatement> Execute(std::unique_ptr<TRequest> Request, const TvqdsConnectionInfo& Info) {
    auto statement = std::make_unique<TvqdsStatement>();
    // A server that is not reached becomes an error in the statement, whereas a transport failure
    // in Exchange below raises. Callers have to deal with both.
    if (!Request) {
        statement->ErrorMsg = "Data Is Null";
        ClientStreamPooling().FreeClientStream(Info.HID);
        return statement;
    }
    Request->Exchange();
    ReadStatement(*statement, Request->Reply(), Info);
    return statement;
}

} // namespace

namespace vqdsClients {

void SetSecret(const std::string& Value) {
    if (Value.find_first_of(";\r\n") != std::string::npos)
        throw Exception("Cannot use secret: it may not hold ';' or a line break");
    std::lock_guard lock(gSecretLock);
    gSecret = Value;
}

std::string Secret() {
    std::lock_guard lock(gSecretLock);
    return gSecret;
}

void SetTLS(bool Use, const std::string& TrustFile) {
    // Built before the lock is taken: if this raises, the previous setting stays in force. Streams
    // already open keep the context they hold.
    std::shared_ptr<TContext> context = Use ? MakeClientContext(TrustFile) : nullptr;
    std::lock_guard lock(gSecretLock);
    gTLSContext = std::move(context);
}

bool UseTLS() {
    std::lock_guard lock(gSecretLock);
    return gTLSContext != nullptr;
}

void SetTLSFor(const std::string& Host, const std::string& Port, bool Use, const std::string& TrustFile) {
    std::shared_ptr<TContext> context = Use ? MakeClientContext(TrustFile) : nullptr;
    std::lock_guard lock(gSecretLock);
    // Use=false removes the server's own entry; it does not force plain TCP. New streams to that
    // server then follow the general setting of SetTLS.
    if (context)
        gServerTLSContexts[ServerKey(Host, Port)] = std::move(context);
    else
        gServerTLSContexts.erase(ServerKey(Host, Port));
}

// Tells whether the server has an entry of its own. It can be false while the general context
// still gives its streams TLS.
bool UseTLSFor(const std::string& Host, const std::string& Port) {
    std::lock_guard lock(gSecretLock);
    return gServerTLSContexts.count(ServerKey(Host, Port)) != 0;
}

namespace {

// Doubles each quote inside the text: it's becomes 'it''s'.
std::string QuoteText(std::string_view Text) {
    std::string quoted = "'";
    for (char c : Text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

std::string QuoteName(std::string_view Name) {
    std::string quoted = "\"";
    for (char c : Name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A name the engine folds to upper case as it does in DDL: left unquoted.
bool PlainName(std::string_view Name) {
    // A name that is empty or starts with a digit cannot stand unquoted. GEN_ORDERS passes, while
    // "my gen" fails at the blank and gets quoted.
    if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0]))) return false;
    return std::all_of(Name.begin(), Name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}

} // namespace

std::string NextIDSQL(const std::string& Driver, const std::string& Name, Integer Step) {
    const std::string step = std::to_string(Step);
    if (Driver == "PostgreSQL") {
        const std::string name = QuoteText(Name);
        // currval reads the value without advancing the sequence; PostgreSQL raises an error if
        // nextval was not yet called for it in the same session.
        if (Step == 0) return "select currval(" + name + ")";
        if (Step == 1) return "select nextval(" + name + ")";
        // Yields the last ID of a block of Step: with Step 10 and nextval giving 5, the sequence
        // is set to 5+10-1 = 14, and the caller owns 5 to 14.
        return "select setval(" + name + ", nextval(" + name + ")+" + step + "-1)";
    }
    if (Driver == "Firebird")
        return "select gen_id(" + (PlainName(Name) ? Name : QuoteName(Name)) + ", " + step + ") from rdb$database";
    // Name is a table here, not a sequence. coalesce turns the null of an empty table into 0, so
    // Step 1 gives 1.
    if (Driver == "SQLite") return "select coalesce(max(rowid), 0)+" + step + " from " + QuoteName(Name);
    throw Exception("Cannot make next-ID statement: unknown driver \"" + Driver + "\"");
}

} // namespace vqdsClients

// --- TvqdsConnectionInfo ----------------------------------------------------------------------

void TvqdsConnectionInfo::CheckError() const {
    if (!Error.empty()) throw Exception(Error);
}

void TvqdsConnectionInfo::FreeClientStream() const {
    ClientStreamPooling().FreeClientStream(HID);
}

// --- TvqdsBuffer ------------------------------------------------------------------------------

void TvqdsBuffer::First() {
    // An unset FRow tells Next to start at offset 0 instead of stepping past a current row.
    FRow.reset();
    FRecLen = 0;
    FRecCount = 0;
    for (size_t at = FText.find(sRowEnd); at != std::string::npos; at = FText.find(sRowEnd, at + sRowEnd.size()))
        ++FRecCount;
    Next();
}

void TvqdsBuffer::Next() {
    if (!FRow) {
        FRow = 0;
    } else {
        *FRow += FRecLen;
        // Moves from the end of the row over its mark. With two one-byte cells a row is 1+3+1 = 5
        // bytes, so the next starts at 0+5+3 = 8. At the end of the text nothing matches and the
        // position stays where it is.
        if (FText.compare(*FRow, sRowEnd.size(), sRowEnd) == 0) *FRow += sRowEnd.size();
    }
    FRecLen = 0;
    FCellCount = 0;
    if (Eof()) return;
    // A last row without its mark runs to the end of the text, as find then gives npos and min
    // picks the size.
    const size_t end = std::min(FText.find(sRowEnd, *FRow), FText.size());
    FRecLen = end - *FRow;
    // There is one cell more than there are cell ends, so an empty row still counts as one empty
    // cell.
    FCellCount = 1;
    const std::string_view row(FText.data() + *FRow, FRecLen);
    for (size_t at = row.find(sCellEnd); at != std::string_view::npos; at = row.find(sCellEnd, at + sCellEnd.size()))
        ++FCellCount;
}

std::vector<TvqdsCell> TvqdsBuffer::Chop() const {
    std::vector<TvqdsCell> cells;
    if (Eof()) return cells;
    std::string_view row(FText.data() + *FRow, FRecLen);
    while (true) {
        const size_t end = row.find(sCellEnd);
        // For the last cell end is npos, and substr then takes the rest of the row. A cell end at
        // the very end of the row therefore yields a final empty cell.
        cells.push_back({row.substr(0, end)});
        if (end == std::string_view::npos) break;
        row.remove_prefix(end + sCellEnd.size());
    }
    return cells;
}

std::vector<TvqdsCell> TvqdsBuffer::Chop(Integer FieldCount) const {
    std::vector<TvqdsCell> cells = Chop();
    // Fills a short row up so that the caller can index FieldCount cells; a longer row keeps its
    // extra ones.
    while (static_cast<Integer>(cells.size()) < FieldCount)
        cells.push_back({sNullString});
    return cells;
}

// --- TvqdsStatement ---------------------------------------------------------------------------

TvqdsStatement::TvqdsStatement() : FFields(rtl::New<TStreamDataHeaders>()), FNotices(rtl::New<TStreamDataHeaders>()) {}

TvqdsStatement::~TvqdsStatement() = default;

// --- TvqdsClientStream ------------------------------------------------------------------------

TvqdsClientStream::TvqdsClientStream(const std::string& Address, const std::string& Port)
    : TpdcClientSocketStream(Address, Port) {
    // exchange reads and clears in one step, so two streams made at the same time cannot both take
    // the value. It is multiplied by 1000 below: 5 sets 5000.
    const Integer once = vqdsTempReadTimeOut.exchange(0);
    SetReadTimeout((once != 0 ? once : vqdsClients::DefaultReadTimeOut) * 1000);
    std::lock_guard lock(gSecretLock);
    const auto own = gServerTLSContexts.find(ServerKey(Address, Port));
    // The server's own context wins over the general one. The shared_ptr keeps it alive for this
    // stream even if the settings are changed or erased meanwhile.
    FContext = own != gServerTLSContexts.end() ? own->second : gTLSContext;
}

// FContext is a member of this class and would be destroyed before the base class cleans up, so
// the socket has to be released in this body. Exceptions of Disconnect are swallowed, as a
// destructor must not let them out.
TvqdsClientStream::~TvqdsClientStream() {
    try {
        if (Connected()) Disconnect();
    } catch (const std::exception&) {
    }
    // The socket goes before the TLS context it points to.
    FreeSocket();
}

std::unique_ptr<TkvCustomSocket> TvqdsClientStream::CreateSocket(Integer& Err) {
    std::unique_ptr<TkvCustomSocket> socket = TpdcClientSocketStream::CreateSocket(Err);
    if (socket != nullptr && FContext != nullptr) {
        socket->Context = FContext.get();
        // Raises "SSL Connect failed" when the server's certificate or name
        // does not pass; the socket closes with it.
        socket->EnableSSL();
    }
    return socket;
}

TvqdsClientStream* TvqdsClientStream::ConnectTo(const std::string& Host, const std::string& Port) {
    // Filled in before the stream is made, because the pool compares the stream's port with the
    // filled-in one. An empty port kept in the stream would not be found again.
    const std::string port = PortOrDefault(Port);
    if (TvqdsClientStream* pooled = ClientStreamPooling().Find(Host, port)) return pooled;
    auto stream = std::make_unique<TvqdsClientStream>(Host, port);
    // Connected before it enters the pool: if this raises, the stream is destroyed here and no
    // other request can pick up a dead one.
    stream->Connect();
    TvqdsClientStream* result = stream.get();
    ClientStreamPooling().Add(std::move(stream));
    return result;
}

bool TvqdsClientStream::Check() {
    const Integer previous = ReadTimeout();
    // A short timeout for the probe, so that a silent server is reported as dead soon; the
    // previous value is put back on success and on failure.
    SetReadTimeout(1000);
    bool alive = false;
    try {
        // The stream's lock, as every exchange takes it.
        std::unique_ptr<TStreamDataWriter> locker = TStreamDataHelper::CreateStreamData(*this);
        locker->Enter();
        struct TLeave {
            TStreamDataWriter& Writer;
            ~TLeave() { Writer.Leave(); }
        } leave{*locker};
        const std::string probe = "Protocol=VQL;Command=C;Password=" + vqdsClients::Secret() + ";\r";
        char answer = 0;
        // All bytes have to be written before the answer is read; a short write ends the test
        // without waiting for a reply.
        alive = Write(probe.data(), static_cast<Integer>(probe.size())) == static_cast<Integer>(probe.size()) &&
                Read(&answer, 1) == 1 && answer == 'O';
    } catch (const std::exception&) {
        alive = false;
    }
    SetReadTimeout(previous);
    return alive;
}

// --- TClientStreamPooling ---------------------------------------------------------------------

TClientStreamPooling& ClientStreamPooling() {
    static TClientStreamPooling pool;
    return pool;
}

TvqdsClientStream* TClientStreamPooling::Find(const std::string& Host, const std::string& Port) {
    // An empty host matches no pooled stream.
    if (Host.empty()) return nullptr;
    const std::string port = PortOrDefault(Port);
    std::lock_guard lock(FLock);
    for (auto& stream : FStreams)
        if (stream->Address() == Host && stream->Port() == port) return stream.get();
    return nullptr;
}

TvqdsClientStream* TClientStreamPooling::Find(UInt64 HID) {
    std::lock_guard lock(FLock);
    for (auto& stream : FStreams)
        if (stream->HID() == HID) return stream.get();
    return nullptr;
}

void TClientStreamPooling::Add(std::unique_ptr<TvqdsClientStream> Stream) {
    std::lock_guard lock(FLock);
    FStreams.push_back(std::move(Stream));
}

void TClientStreamPooling::FreeClientStream(const std::string& Host, const std::string& Port) {
    std::lock_guard lock(FLock);
    // Find and the other FreeClientStream take FLock again while it is held here, so the lock has
    // to be one that a thread can take repeatedly.
    if (TvqdsClientStream* stream = Find(Host, Port)) FreeClientStream(stream->HID());
}

void TClientStreamPooling::FreeClientStream(UInt64 HID) {
    // Declared outside the block and before locker, so the stream is closed last: after this block
    // has given up its hold on FLock and after the writer on it is gone.
    std::unique_ptr<TvqdsClientStream> gone;
    {
        std::lock_guard lock(FLock);
        auto found = std::find_if(FStreams.begin(), FStreams.end(), [&](auto& s) { return s->HID() == HID; });
        // An unknown HID is ignored, so freeing the same stream twice does no harm.
        if (found == FStreams.end()) return;
        gone = std::move(*found);
        FStreams.erase(found);
    }
    // A request still on it holds its lock: close it after that.
    std::unique_ptr<TStreamDataWriter> locker = TStreamDataHelper::CreateStreamData(*gone);
    locker->Enter();
    locker->Leave();
}

Integer TClientStreamPooling::Count() {
    std::lock_guard lock(FLock);
    return static_cast<Integer>(FStreams.size());
}

// --- the calls --------------------------------------------------------------------------------

std::string vqdsStatus(const std::string& Host, const std::string& Port, const std::string& AdminSecret) {
    const std::string host = Host.empty() ? "127.0.0.1" : Host;
    std::unique_ptr<TRequest> request = TRequest::Create("Status", host, Port);
    if (!request) return {};
    request->Message().RegisterHeader("Database", "AdminSecret", AdminSecret);
    // The stream comes from the pool, so freeing it closes the connection that other calls to this
    // server would use too; their next request opens a new one.
    const TFreeStreamAfter freeStream{request->HID()};
    request->Exchange();
    // A refusal and a server that is not reached both give an empty text, while a transport
    // failure in Exchange raises.
    if (!request->Reply().IsOK()) return {};
    TprmBuffer& buffer = request->Reply().Buffer();
    return std::string(reinterpret_cast<const char*>(buffer.Memory()), static_cast<size_t>(buffer.Count()));
}

TvqdsConnectionInfo vqdsConnect(const std::string& Host, const std::string& ServicePort, const std::string& Driver,
                                const std::string& Resource, const std::string& DBPort, const std::string& DBUser,
                                const std::string& DBPass, const std::string& AppName) {
    // The login data is kept in the info because vqdsReset sends it again.
    TvqdsConnectionInfo info;
    info.Host = Host;
    info.ServicePort = ServicePort;
    info.Driver = Driver;
    info.DBName = Resource;
    info.DBPort = DBPort;
    info.DBUser = DBUser;
    info.DBPass = DBPass;
    std::unique_ptr<TRequest> request = TRequest::Create("Connect", Host, ServicePort);
    if (!request) {
        info.Error = "Data Is Null";
        ClientStreamPooling().FreeClientStream(Host, ServicePort);
        return info;
    }
    TStreamDataWriter& message = request->Message();
    message.RegisterHeader("Database", "Driver", Driver);
    message.RegisterHeader("Database", "Resource", Resource);
    message.RegisterHeader("Database", "Port", DBPort);
    message.RegisterHeader("Database", "UserName", DBUser);
    message.RegisterHeader("Database", "Password", DBPass);
    message.RegisterHeader("Database", "AppName", AppName);
    info.HID = request->HID();
    request->Exchange();
    TStreamData& reply = request->Reply();
    // A refused login comes back in Error and not as an exception, so the caller has to look at
    // it, for example with CheckError, before using the handle.
    if (!reply.IsOK()) {
        info.Error = reply.SysErrorText();
        return info;
    }
    info.ServerID = reply.GetAsString("Database", "ServerID");
    info.Handle = reply.GetAsInteger("Database", "Handle");
    info.Token = reply.GetAsString("Database", "Token");
    return info;
}

bool vqdsDisconnect(TvqdsConnectionInfo& Info) {
    // The caller's info is cleared before anything is sent, so the session cannot be used again
    // however the exchange ends. The copy supplies the headers and the stream address.
    const TvqdsConnectionInfo info = Info;
    Info.Clear();
    std::unique_ptr<TRequest> request = TRequest::Create("Disconnect", info);
    if (!request) return false;
    const TFreeStreamAfter freeStream{request->HID()};
    try {
        request->Exchange();
        return request->Reply().IsOK();
    } catch (const std::exception&) {
        return false;
    }
}

bool vqdsReset(TvqdsConnectionInfo& Info) {
    // Drops the old connection first; otherwise Create would find it in the pool and send the
    // request on it.
    ClientStreamPooling().FreeClientStream(Info.HID);
    // The old session headers go along with the login data, so the server gets both the session to
    // be replaced and what it needs for a new login.
    std::unique_ptr<TRequest> request = TRequest::Create("Reconnect", Info);
    if (!request) return false;
    TStreamDataWriter& message = request->Message();
    message.RegisterHeader("Database", "Driver", Info.Driver);
    message.RegisterHeader("Database", "Resource", Info.DBName);
    message.RegisterHeader("Database", "Port", Info.DBPort);
    message.RegisterHeader("Database", "UserName", Info.DBUser);
    message.RegisterHeader("Database", "Password", Info.DBPass);
    request->Exchange();
    TStreamData& reply = request->Reply();
    if (!reply.IsOK()) {
        Info.Error = reply.SysErrorText();
        return false;
    }
    // The new identity is stored only after the server accepted. After a refusal the info keeps
    // the old one, with Error set.
    Info.Error.clear();
    Info.ServerID = reply.GetAsString("Database", "ServerID");
    Info.Handle = reply.GetAsInteger("Database", "Handle");
    Info.Token = reply.GetAsString("Database", "Token");
    // Create opened another stream, so the old number no longer names the one this session uses.
    Info.HID = request->HID();
    return true;
}

namespace {

// A request whose reply only says yes or no: -1 when the server is not
// reached or the exchange fails (its stream freed), else what Answer makes
// of the reply.
template <typename TFill, typename TAnswer>
Integer SimpleCall(const char* Name, const TvqdsConnectionInfo& Info, TFill Fill, TAnswer Answer) {
    std::unique_ptr<TRequest> request = TRequest::Create(Name, Info);
    if (!request) {
        ClientStreamPooling().FreeClientStream(Info.HID);
        return -1;
    }
    Fill(request->Message());
    try {
        request->Exchange();
    } catch (const std::exception&) {
        // After a failed exchange the connection may hold half a request or reply, so it is
        // dropped and not used for another call.
        ClientStreamPooling().FreeClientStream(request->HID());
        return -1;
    }
    TStreamData& reply = request->Reply();
    // A text starting with '#' means that the server no longer knows the handle, as in
    // ReadStatement. Answer still runs after the stream is freed and decides what the caller sees.
    if (!reply.IsOK() && !reply.SysErrorText().empty() && reply.SysErrorText()[0] == '#')
        ClientStreamPooling().FreeClientStream(Info.Host, Info.ServicePort);
    return Answer(reply);
}

void RaiseRefusal(TStreamData& Reply) {
    const std::string error = Reply.SysErrorText();
    throw Exception(error.empty() ? "Server error empty :(" : error);
}

} // namespace

Integer vqdsPrepareSQL(const TvqdsConnectionInfo& Info, const std::string& SQL) {
    // Gives the command handle, or -1 when the server is not reached or the exchange fails; a
    // refusal by the server raises its text.
    return SimpleCall(
        "PrepareSQL", Info, [&](TStreamDataWriter& M) { M.RegisterHeader("Database", "SQL", SQL); },
        [](TStreamData& Reply) -> Integer {
            if (!Reply.IsOK()) RaiseRefusal(Reply);
            return Reply.GetAsInteger("Database", "CmdHandle");
        });
}

Integer vqdsUnPrepareSQL(const TvqdsConnectionInfo& Info, Integer CmdHandle) {
    // Returns 0 even when the server refuses, as the answer is not looked at; -1 reports a failed
    // transport.
    return SimpleCall(
        "UnPrepareSQL", Info, [&](TStreamDataWriter& M) { M.RegisterHeader("Database", "CmdHandle", CmdHandle); },
        [](TStreamData&) -> Integer { return 0; });
}

Integer vqdsOpenTransacrion(const TvqdsConnectionInfo& Info, const std::string& Params) {
    const Integer handle = SimpleCall(
        "OpenTransaction", Info, [&](TStreamDataWriter& M) { M.RegisterHeader("Database", "Params", Params); },
        [](TStreamData& Reply) -> Integer {
            if (!Reply.IsOK()) RaiseRefusal(Reply);
            return Reply.GetAsInteger("Database", "TRHandle");
        });
    // The -1 of SimpleCall is not passed on: a caller that overlooked it would run its statements
    // with a transaction handle that names nothing.
    if (handle <= 0) throw Exception("Cannot open transaction: the data server is not reached");
    return handle;
}

Integer vqdsCloseTransaction(const TvqdsConnectionInfo& Info, Integer TRHandle, TvqdsTRAction Action,
                             std::string& Notices) {
    TvqdsConnectionInfo info = Info;
    // Set on a copy, so the TRHandle header names the transaction to close while the caller's info
    // stays as it is.
    info.TRHandle = TRHandle;
    std::unique_ptr<TRequest> request = TRequest::Create("CloseTransaction", info);
    if (!request) {
        ClientStreamPooling().FreeClientStream(Info.HID);
        return -1;
    }
    request->Message().RegisterHeader("Database", "TRAction", Action == ctaRollback ? "rollback" : "commit");
    // Not done through SimpleCall: a failure during a commit raises here, so it is not mistaken
    // for the -1 above, which means that nothing was sent.
    request->Exchange();
    TStreamData& reply = request->Reply();
    if (!reply.IsOK()) RaiseRefusal(reply);
    Notices = reply.GetAsString("Database", "Notices");
    return 0;
}

std::unique_ptr<TvqdsStatement> vqdsExecPreparedSQL(const TvqdsConnectionInfo& Info, Integer CmdHandle,
                                                    const TStreamDataHeaders* Params) {
    std::unique_ptr<TRequest> request = TRequest::Create("ExecPrepared", Info);
    // With no request the headers are skipped, and Execute turns the null into a statement with
    // its error set.
    if (request) {
        request->Message().RegisterHeader("Database", "CmdHandle", CmdHandle);
        request->AddHeaders(Params);
    }
    return Execute(std::move(request), Info);
}

std::unique_ptr<TvqdsStatement> vqdsExecuteSQL(const TvqdsConnectionInfo& Info, const std::string& SQL,
                                               const TStreamDataHeaders* Params) {
    std::unique_ptr<TRequest> request = TRequest::Create("ExecuteSQL", Info);
    if (request) {
        request->Message().RegisterHeader("Database", "SQL", SQL);
        request->AddHeaders(Params);
    }
    return Execute(std::move(request), Info);
}

std::string vqdsExecuteScript(const TvqdsConnectionInfo& Info, const std::string& Script,
                              const std::string& ScriptName) {
    std::unique_ptr<TRequest> request = TRequest::Create("ExecScript", Info);
    if (!request) {
        ClientStreamPooling().FreeClientStream(Info.HID);
        return "Data Is Null";
    }
    request->Message().RegisterHeader("Database", "ScriptName", ScriptName);
    request->Message().Buffer().Compress(Script);
    request->Exchange();
    TStreamData& reply = request->Reply();
    // Success is an empty string. Refusals come back as text, while a failed transport raises from
    // Exchange.
    return reply.IsOK() ? std::string() : reply.SysErrorText();
}

std::unique_ptr<TStreamData> vqdsExecuteAPI(const TvqdsConnectionInfo& Info, const std::string& Name,
                                            const TStreamDataHeaders* Headers, const TBytes* Buffer) {
    std::unique_ptr<TRequest> request = TRequest::Create("ExecuteAPI", Info);
    if (!request) {
        ClientStreamPooling().FreeClientStream(Info.HID);
        return nullptr;
    }
    TStreamDataWriter& message = request->Message();
    // Set even when no buffer follows. It has to agree with the packed bytes attached below.
    message.RegisterHeader("System", "BufferCompressed", true);
    message.RegisterHeader("API", "Name", Name);
    request->AddHeaders(Headers);
    if (Buffer != nullptr && !Buffer->empty()) {
        TvqdsLargeObjectPacker packer(Buffer->size());
        packer.Add(Buffer->data(), Buffer->size());
        message.Buffer().Attach(packer.Finish());
    }
    request->Exchange();
    TStreamData& reply = request->Reply();
    // A refusal is written to the log and the caller gets nullptr, the same as for a server that
    // is not reached.
    if (!reply.IsOK()) {
        pdcClasses::pdcLog("Error Execute API [%s]: %s", {Name, reply.SysErrorText()});
        return nullptr;
    }
    // The reply belongs to the request's writer, which goes when this function returns, so name,
    // headers and buffer are copied into an object of their own.
    auto copy = rtl::New<TStreamData>();
    copy->Clear();
    copy->SetName(reply.Name());
    for (Integer i = 0; i < reply.Count(); ++i)
        copy->RegisterHeader(reply.Items(i));
    if (reply.Buffer().Count() > 0) {
        // The caller gets plain bytes either way: a packed body is inflated into the copy, any
        // other is taken over as it came.
        if (reply.GetAsBoolean("System", "BufferCompressed"))
            copy->Buffer().Decompress(reply.Buffer().Memory(), reply.Buffer().Count());
        else
            copy->Buffer().Write(reply.Buffer().Memory(), reply.Buffer().Count());
    }
    return copy;
}
