/*
 * Runs SQL for clients over TCP on database connections that stay open between requests. A log-in
 * command opens a PostgreSQL, Firebird or SQLite database and registers it under a handle with a
 * random token, and later commands send both to reach it again. A request passes through
 * TDBCommand::Execute, which checks the server ID and turns an exception into an "Error" reply;
 * most commands then find the registered connection, take its lock and work on its transactions
 * and prepared commands. The registry has a lock of its own, held for look-ups and changes but not
 * while a connection is closed. A reaper thread closes idle connections and rolls back the work of
 * TCP sessions that have ended.
 */
#include "core/dataserver/vqdsServer.h"

#include "base/db/kvcCommons.h"
#include "base/db/kvcFirebird.h"
#include "base/db/kvcPGHeader.h"
#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQLiteHeader.h"
#include "framework/database/prmPostgre.h"
#include "framework/database/prmSQLite.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <sys/random.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

using pdcClasses::pdcLog;
namespace pq = kvcPGHeader;

namespace {

// Guards gClock, which NowUnix reads from request threads and from the reaper.
std::mutex gClockLock;
vqdsServer::TClock gClock;

// One text for an unknown handle and for a wrong token, so that the reply does not tell which of
// the two it was.
constexpr std::string_view sHandleNotFound = "#Handle Not Found";

// The settings file sits beside the running program: the link target gets its extension replaced,
// so /opt/vq/server gives /opt/vq/server.conf, and a name such as server-1.2 gives server-1.conf.
// If the link cannot be read, the fixed name is taken from the working directory.
std::string ProgramConfigFile() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "vqdataserver.conf";
    self.replace_extension(".conf");
    return self.string();
}

std::vector<std::string> SplitFolders(std::string_view Text) {
    std::vector<std::string> folders;
    size_t start = 0;
    // The bound is inclusive and start moves one past each separator, so the last piece is handled
    // and the loop then ends. "/data; ;/srv" gives "/data" and "/srv": the blank piece between
    // them is dropped after trimming.
    while (start <= Text.size()) {
        size_t end = Text.find(';', start);
        if (end == std::string_view::npos) end = Text.size();
        std::string folder = rtl::Trim(Text.substr(start, end - start));
        if (!folder.empty()) folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

// Reads a setting that must lie from Low to the largest 32-bit signed value. Empty text, text
// without a number and overflow make stol throw; that is caught and ends in the same message as a
// value out of range.
Integer ReadInteger(const std::string& Name, const std::string& Text, Integer Low) {
    try {
        size_t used = 0;
        const long value = std::stol(Text, &used);
        // stol stops at the first character that is no digit, so the count of used characters has
        // to match: "60s" uses 2 of 3 and is refused.
        if (used == Text.size() && value >= Low && value <= 0x7FFFFFFF) return static_cast<Integer>(value);
    } catch (const std::exception&) {
    }
    throw Exception("Cannot read setting \"" + Name + "\": not a whole number from " + std::to_string(Low));
}

// A compressed copy of the bytes (one zlib stream, default level).
TBytes Deflate(const void* Data, size_t Count) {
    // compressBound gives the largest size the stream can take, so compress2 does not run out of
    // room; the buffer is cut to the real size afterwards.
    uLongf size = compressBound(static_cast<uLong>(Count));
    TBytes out(size);
    if (compress2(out.data(), &size, static_cast<const Bytef*>(Data), static_cast<uLong>(Count),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception("Cannot compress reply: out of memory");
    out.resize(size);
    return out;
}

// Inflates one zlib or gzip stream into Sink, refusing output past Limit
// bytes: a small request may not make the server inflate without end.
void InflateCapped(const Byte* Data, Integer Count, Int64 Limit, const std::function<void(const Byte*, size_t)>& Sink) {
    // Pushes the output to Sink in pieces of at most 64 KiB, so memory use does not grow with the
    // inflated size. Bytes that follow the end of the stream are not looked at.
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) throw Exception("Cannot inflate the request: out of memory");
    // Releases zlib's state on every way out, also when Sink or one of the checks below throws.
    struct TEnd {
        z_stream* Stream;
        ~TEnd() { inflateEnd(Stream); }
    } end{&zs};
    zs.next_in = const_cast<Bytef*>(Data);
    zs.avail_in = static_cast<uInt>(Count);
    TBytes piece(Int64{1} << 16);
    Int64 total = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        zs.next_out = piece.data();
        zs.avail_out = static_cast<uInt>(piece.size());
        result = inflate(&zs, Z_NO_FLUSH);
        // Input that stops too early can show up here as zlib's "no progress" code, which carries
        // no message text; hence the fallback wording.
        if (result != Z_OK && result != Z_STREAM_END)
            throw Exception("Cannot inflate the request: " +
                            std::string(zs.msg != nullptr ? zs.msg : "data cut short"));
        const size_t made = piece.size() - zs.avail_out;
        total += static_cast<Int64>(made);
        // Checked before the piece is handed on, so Sink never receives more than Limit bytes in
        // total.
        if (total > Limit)
            throw Exception(rtl::Format("Cannot inflate the request: it holds more than %d bytes", {Limit}));
        if (made > 0) Sink(piece.data(), made);
        // Without this a call that neither takes input nor makes output could repeat without end.
        if (result == Z_OK && made == 0 && zs.avail_in == 0)
            throw Exception("Cannot inflate the request: data cut short");
    }
}

// Reads as the inflated bytes of one zlib or gzip stream, inflating into the
// reader's buffer as it asks: the whole is never held. Past Limit bytes out,
// or on a corrupt or cut stream, a read raises.
class TvqdsInflatingStream : public TStream {
public:
    // Data is not copied: the caller must keep those bytes alive and unchanged for as long as the
    // stream is read.
    TvqdsInflatingStream(const Byte* Data, Integer Count, Int64 Limit) : FLimit(Limit) {
        if (inflateInit2(&FStream, 15 + 32) != Z_OK) throw Exception("Cannot inflate the request: out of memory");
        FStream.next_in = const_cast<Bytef*>(Data);
        FStream.avail_in = static_cast<uInt>(std::max<Integer>(Count, 0));
        // No input counts as a stream already at its end, so a read returns 0 bytes instead of
        // raising. An empty request thus imports as an empty large object.
        FEnded = Count <= 0;
    }
    ~TvqdsInflatingStream() override { inflateEnd(&FStream); }
    TvqdsInflatingStream(const TvqdsInflatingStream&) = delete;
    TvqdsInflatingStream& operator=(const TvqdsInflatingStream&) = delete;
    std::string ClassName() const override { return "TvqdsInflatingStream"; }

    using TStream::Read;
    using TStream::Write;
    // Fills the buffer whole unless the stream ends first.
    int32_t Read(void* Buffer, int32_t Count) override {
        auto* out = static_cast<Bytef*>(Buffer);
        int32_t made = 0;
        while (made < Count && !FEnded) {
            FStream.next_out = out + made;
            FStream.avail_out = static_cast<uInt>(Count - made);
            const int result = inflate(&FStream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                throw Exception("Cannot inflate the request: " +
                                std::string(FStream.msg != nullptr ? FStream.msg : "data cut short"));
            // What this call added is the room offered less the room left. With Count 100, made 40
            // and 10 bytes left over, the piece is 50 and made becomes 90.
            const int32_t piece = Count - made - static_cast<int32_t>(FStream.avail_out);
            made += piece;
            // total_out counts over all reads, so the limit holds for the stream as a whole and
            // not for one call. The surplus may already be in the caller's buffer, but the read
            // raises and does not report it.
            if (static_cast<Int64>(FStream.total_out) > FLimit)
                throw Exception(rtl::Format("Cannot inflate the request: it holds more than %d bytes", {FLimit}));
            FEnded = result == Z_STREAM_END;
            if (!FEnded && piece == 0 && FStream.avail_in == 0)
                throw Exception("Cannot inflate the request: data cut short");
        }
        return made;
    }
    int32_t Write(const void*, int32_t) override { throw EStreamError("An inflating stream cannot be written"); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        // Asking for the current position is the one seek answered; it gives the number of bytes
        // inflated so far.
        if (Offset == 0 && Origin == soCurrent) return static_cast<int64_t>(FStream.total_out);
        throw EStreamError("An inflating stream cannot seek");
    }

private:
    z_stream FStream{};
    Int64 FLimit;
    bool FEnded = false;
};

// A TCP session of the data server: numbered, and written into the
// server's book of closed sessions when it ends.
class TvqCommandSession : public TpdcDataCommandConnection {
public:
    TvqCommandSession(TkvListener* AOwner, std::unique_ptr<TkvConnectionStream> AStream,
                      std::weak_ptr<vqdsServer::TSessionBook> ABook, Int64 AID)
        : TpdcDataCommandConnection(AOwner, std::move(AStream)), FBook(std::move(ABook)), FID(AID) {}
    ~TvqCommandSession() override {
        // The book is held weakly because a session may end after the server that owns the book.
        // The time noted here starts the grace period after which RollBackOrphans treats the
        // session's connections as abandoned.
        if (auto book = FBook.lock()) book->Closed(FID);
    }
    std::string ClassName() const override { return "TpdcDataCommandConnection"; }
    Int64 ID() const { return FID; }

private:
    std::weak_ptr<vqdsServer::TSessionBook> FBook;
    Int64 FID;
};

// Maps a column type to the type code of its reply header. The three date and time types share one
// code, and a type not listed goes out as a string.
TDataHeaderType FieldTypeCode(TkvDataType Type) {
    switch (Type) {
    case dtBoolean:
        return dhtBoolean;
    case dtInteger:
        return dhtInteger;
    case dtCurrency:
        return dhtCurrency;
    case dtFloat:
        return dhtDouble;
    case dtDate:
    case dtTime:
    case dtDateTime:
        return dhtDateTime;
    default:
        return dhtString;
    }
}

// The PostgreSQL connection of the server: keeps the notice text of the
// last commit for the reply.
class TvqdsServerPGConnection : public TprmPGConnection {
public:
    // Large objects go to the database in writes of 1 MiB.
    TvqdsServerPGConnection() { SetImportChunk(1 << 20); }
    std::string ClassName() const override { return "TvqdsPGConnection"; }
    const std::string& LastNotices() const { return FLastNotices; }

protected:
    void DoShowNotices(TkvcPGNoticeItems& Items, bool Show) override {
        TprmPGConnection::DoShowNotices(Items, Show);
        // Kept here because the transaction is already gone when TDBCloseTransactionCommand builds
        // its reply.
        if (Show) FLastNotices = Items.Message();
    }

private:
    std::string FLastNotices;
};

// SQLite statements may not reach other files.
int DenyAttach(void*, int Action, const char*, const char*, const char*, const char*) {
    // Called by SQLite while it compiles a statement: a denial makes the compile fail, so nothing
    // of the statement runs.
    return Action == SQLITE_ATTACH || Action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

} // namespace

namespace vqdsServer {

// Replaces the time source of the whole server. An empty Clock brings the system time back.
void SetClock(TClock Clock) {
    std::lock_guard lock(gClockLock);
    gClock = std::move(Clock);
}

Int64 NowUnix() {
    {
        std::lock_guard lock(gClockLock);
        // The clock runs while gClockLock is held, and that lock is not recursive: a clock that
        // calls NowUnix or SetClock would block itself.
        if (gClock) return gClock();
    }
    return static_cast<Int64>(std::time(nullptr));
}

// Turns SQL into one short line for the log. The steps depend on each other: control characters
// become spaces first, so that a line break also ends an unquoted value, then passwords are
// masked, then the line is cut.
std::string LogSQL(std::string_view SQL) {
    constexpr size_t Longest = 200;
    std::string line;
    for (char c : SQL) {
        // Percent signs are left out, so the result cannot hold a format directive.
        if (c == '%') continue;
        line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    // What follows "password" up to the next delimiter is masked.
    const std::string lower = rtl::LowerCase(line);
    // Positions found in the lower-case copy are used on the line itself, so the two must agree
    // byte for byte. For "password = 'a''b', x" the value ends at the quote before the comma, and
    // the result is "password ***, x".
    std::string masked;
    size_t at = 0;
    for (size_t found = lower.find("password"); found != std::string::npos; found = lower.find("password", at)) {
        // 8 is the length of "password"; the word itself stays readable in the log.
        const size_t from = found + 8;
        size_t to = from;
        while (to < line.size() && (line[to] == ' ' || line[to] == '='))
            ++to;
        if (to < line.size() && (line[to] == '\'' || line[to] == '"')) {
            // A quoted value runs to its closing quote (a doubled quote stays
            // inside), whatever it holds; an unclosed one to the end.
            const char quote = line[to];
            for (++to; to < line.size(); ++to) {
                if (line[to] != quote) continue;
                if (to + 1 < line.size() && line[to + 1] == quote) {
                    ++to;
                    continue;
                }
                ++to;
                break;
            }
        } else {
            while (to < line.size() && line[to] != ',' && line[to] != ';' && line[to] != ')' && line[to] != ' ')
                ++to;
        }
        masked += line.substr(at, from - at);
        masked += " ***";
        // The next search starts behind the masked value, so the word "password" inside a value
        // does not start a second match.
        at = to;
    }
    masked += line.substr(at);
    line = std::move(masked);
    // The limit counts the masked text, and the dots come on top: the result has at most 203
    // bytes.
    if (line.size() > Longest) line = line.substr(0, Longest) + "...";
    return line;
}

// Makes a token of 16 random bytes written as 32 hexadecimal digits. TvqdsConnection::Accepts
// later compares it with what the client sends.
std::string NewToken() {
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the rest is requested until the array
    // is full.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw Exception("Cannot make token: the system gave no random bytes");
        got += static_cast<size_t>(n);
    }
    static const char* const Hex = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xA7 becomes "a7", and 0x05 keeps its leading zero as "05".
        token += Hex[b >> 4];
        token += Hex[b & 15];
    }
    return token;
}

void TSessionBook::Closed(Int64 Session) {
    std::lock_guard lock(FLock);
    // Closing the same number again just moves its time forward. NowUnix takes the clock's lock
    // while FLock is held, so a clock must not call into the book.
    FClosed[Session] = NowUnix();
}

// Hands out the sessions closed before the given time and forgets them, so a number is returned
// once and the caller has to deal with it then.
std::set<Int64> TSessionBook::TakeClosed(Int64 Before) {
    std::set<Int64> taken;
    std::lock_guard lock(FLock);
    for (auto it = FClosed.begin(); it != FClosed.end();) {
        // Strictly earlier: with Before at 940, a session closed at 939 is taken and one closed at
        // 940 waits for a later call.
        if (it->second < Before) {
            taken.insert(it->first);
            it = FClosed.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

} // namespace vqdsServer

// --- TvqdsSettings ----------------------------------------------------------------------------

bool TvqdsSettings::Load(const std::string& FileName) {
    // Reads "name=value" lines over the values the object already holds. A name that is not known
    // is passed over, a repeated name takes the last value, and a number out of range throws out
    // of Load.
    std::ifstream file(FileName);
    // False means only that the file could not be opened. The settings then stay as they were, and
    // the adjustments at the end of Load are not made.
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        // The test for '=' comes first: a line that has one is not empty, so line[0] can be read.
        // Comment signs count only in the first column.
        if (eq == std::string::npos || line[0] == '#' || line[0] == ';') continue;
        const std::string name = rtl::Trim(std::string_view(line).substr(0, eq));
        // Split at the first '=', so a value may itself contain further ones.
        const std::string value = rtl::Trim(std::string_view(line).substr(eq + 1));
        if (rtl::SameText(name, "ServiceName"))
            ServiceName = value;
        else if (rtl::SameText(name, "PGHost"))
            PGHost = value;
        else if (rtl::SameText(name, "FBHost"))
            FBHost = value;
        else if (rtl::SameText(name, "Port"))
            Port = value.empty() ? "979" : value;
        else if (rtl::SameText(name, "Bind"))
            Bind = value.empty() ? "127.0.0.1" : value;
        else if (rtl::SameText(name, "Secret"))
            Secret = value;
        else if (rtl::SameText(name, "AdminSecret"))
            AdminSecret = value;
        else if (rtl::SameText(name, "SQLiteFolders"))
            SQLiteFolders = SplitFolders(value);
        else if (rtl::SameText(name, "MaxPeerConnections"))
            MaxPeerConnections = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "DeadAge"))
            DeadAge = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "ReapInterval"))
            ReapInterval = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "MaxInflatedSize"))
            MaxInflatedSize = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "MaxMessageSize"))
            MaxMessageSize = ReadInteger(name, value, 1024);
        else if (rtl::SameText(name, "MaxConnections"))
            MaxConnections = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "OrphanGrace"))
            OrphanGrace = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "MaxFailures"))
            Login.UserFailures = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "MaxAddressFailures"))
            Login.AddressFailures = ReadInteger(name, value, 1);
        else if (rtl::SameText(name, "LockSeconds"))
            Login.LockSeconds = ReadInteger(name, value, 0);
        else if (rtl::SameText(name, "MaxLockSeconds"))
            Login.MaxLockSeconds = ReadInteger(name, value, 0);
        else if (rtl::SameText(name, "ForgetSeconds"))
            Login.ForgetSeconds = ReadInteger(name, value, 0);
        else if (rtl::SameText(name, "CertificateFile"))
            CertificateFile = value;
        else if (rtl::SameText(name, "PrivateKeyFile"))
            PrivateKeyFile = value;
    }
    // As the utility service's log-in: no count is forgotten inside its lock.
    Login.MaxLockSeconds = std::max(Login.LockSeconds, Login.MaxLockSeconds);
    // Has to follow the line above, since it builds on the raised maximum. LockSeconds 60,
    // MaxLockSeconds 30 and ForgetSeconds 45 become 60, 60 and 60.
    Login.ForgetSeconds = std::max(Login.MaxLockSeconds, Login.ForgetSeconds);
    // The secret travels as a field of the request line.
    if (Secret.find_first_of(";\r\n") != std::string::npos)
        throw Exception("Cannot read setting \"Secret\": it may not hold ';' or a line break");
    return true;
}

// --- TvqdsConnection --------------------------------------------------------------------------

TvqdsConnection::TvqdsConnection(std::unique_ptr<TkvcSQLConnection> AConnection, Cardinal AHandle,
                                 std::string ARemoteIP, std::string AToken)
    : FConnection(std::move(AConnection)), FHandle(AHandle), FRemoteIP(std::move(ARemoteIP)), FToken(std::move(AToken)),
      FLastAccess(vqdsServer::NowUnix()), FTransaction(FConnection->CreateTransaction()) {}

// Closes from the inside out: prepared commands, opened transactions, the connection's own
// transaction, and the database last, because the others depend on it. The steps go through
// FreeQuietly, so a database that fails to roll back does not keep the later steps from running.
TvqdsConnection::~TvqdsConnection() {
    pdcLog("%s: Disconnect [%s]", {FRemoteIP, FConnection->Resource()});
    FreeTransactions();
    FreeQuietly("TkvcSQLTransaction", [this] {
        if (FTransaction->Active()) FTransaction->Rollback();
        FTransaction.reset();
    });
    FreeQuietly(FConnection->ClassName().c_str(), [this] {
        if (FConnection->Connected()) FConnection->Disconnect();
        FConnection.reset();
    });
}

// Runs one closing step and logs a failure instead of passing it on. The destructor relies on
// this, since an exception leaving it would end the program.
void TvqdsConnection::FreeQuietly(const char* What, const std::function<void()>& Free) {
    try {
        Free();
    } catch (const std::exception& E) {
        pdcLog("%s: Free [%d-%s]: %s", {FRemoteIP, static_cast<Int64>(FHandle), std::string(What), E.what()});
    }
}

bool TvqdsConnection::Accepts(std::string_view Token) const {
    // An empty stored token matches nothing, not even an empty one from the client.
    if (Token.size() != FToken.size() || FToken.empty()) return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not show how many leading characters were right.
    unsigned char diff = 0;
    for (size_t i = 0; i < Token.size(); ++i)
        diff |= static_cast<unsigned char>(Token[i] ^ FToken[i]);
    return diff == 0;
}

// A handle that is not in the map gives the connection's own transaction, so the caller always
// gets a usable reference. Requests outside an opened transaction work that way; the reference is
// valid while the connection's lock is held.
TkvcSQLTransaction& TvqdsConnection::FindTransaction(Integer Handle) {
    auto found = FTransactions.find(static_cast<Cardinal>(Handle));
    return found == FTransactions.end() ? *FTransaction : *found->second;
}

// Creates and starts a transaction with the client's parameter text. It enters the map only after
// Start succeeded, so a refused start leaves no handle behind.
Cardinal TvqdsConnection::OpenTransaction(const std::string& Params) {
    std::unique_ptr<TkvcSQLTransaction> transaction = FConnection->CreateTransaction();
    transaction->Params().SetText(Params);
    transaction->Start();
    const Cardinal handle = NewVQDSHandle();
    FTransactions.emplace(handle, std::move(transaction));
    return handle;
}

bool TvqdsConnection::CloseTransaction(Integer Handle, bool Commit) {
    auto found = FTransactions.find(static_cast<Cardinal>(Handle));
    if (found == FTransactions.end()) return false;
    // Taken out of the map before the commit: if Commit throws, the handle is gone all the same
    // and cannot be used for a second try. The local pointer keeps the transaction alive while its
    // commands are erased, and frees it on return.
    std::unique_ptr<TkvcSQLTransaction> transaction = std::move(found->second);
    FTransactions.erase(found);
    // Commands prepared in it go with it.
    for (auto it = FCommands.begin(); it != FCommands.end();)
        it = it->second->Transaction() == transaction.get() ? FCommands.erase(it) : std::next(it);
    // Commit is called whatever the state, so its error reaches the client; a transaction that is
    // no longer active needs no rollback.
    if (Commit)
        transaction->Commit();
    else if (transaction->Active())
        transaction->Rollback();
    return true;
}

// Prepares the statement first and gives it a handle afterwards, so SQL that the database refuses
// is not stored. The command stays tied to this transaction and is dropped when CloseTransaction
// ends it.
Cardinal TvqdsConnection::PrepareSQL(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    command->Prepare();
    const Cardinal handle = NewVQDSHandle();
    FCommands.emplace(handle, std::move(command));
    return handle;
}

// The pointer is borrowed from the map: it ends with UnPrepareSQL, CloseTransaction or
// FreeTransactions. Null means an unknown handle.
TkvcSQLCommand* TvqdsConnection::FindCommand(Integer Handle) {
    auto found = FCommands.find(static_cast<Cardinal>(Handle));
    return found == FCommands.end() ? nullptr : found->second.get();
}

void TvqdsConnection::UnPrepareSQL(Integer Handle) {
    // Erasing a handle that does not exist does nothing, so a repeated request is harmless.
    FCommands.erase(static_cast<Cardinal>(Handle));
}

// Ends the work of a client that went away but keeps the database connection. Returns how many
// transactions were ended: two opened ones plus an active own one give 3.
Integer TvqdsConnection::RollBackOrphaned() {
    // Read before FreeTransactions, which empties the map the number comes from.
    Integer count = TransactionCount();
    FreeTransactions();
    FreeQuietly("TkvcSQLTransaction", [&] {
        if (FTransaction->Active()) {
            ++count;
            // The own transaction is rolled back but not freed, because later requests on this
            // connection fall back to it.
            FTransaction->Rollback();
        }
    });
    return count;
}

// Commands go before the transactions they were prepared in. The connection's own transaction is
// left to the caller.
void TvqdsConnection::FreeTransactions() {
    while (!FCommands.empty()) {
        auto it = FCommands.begin();
        FreeQuietly("TkvcSQLCommand", [&] { FCommands.erase(it); });
    }
    while (!FTransactions.empty()) {
        auto it = FTransactions.begin();
        FreeQuietly("TkvcSQLTransaction", [&] {
            std::unique_ptr<TkvcSQLTransaction> transaction = std::move(it->second);
            // Erased before the rollback: should Rollback throw, the map has still become smaller
            // and the outer loop comes to its end.
            FTransactions.erase(it);
            if (transaction->Active()) transaction->Rollback();
        });
    }
}

// --- the commands -----------------------------------------------------------------------------

namespace {

// A statement on a transaction that is not running (the connection's own,
// between requests) runs in a transaction of its own: started here,
// committed by Commit, rolled back when the guard goes without it. SQLite
// and Firebird run nothing outside a transaction; PostgreSQL runs such a
// statement by itself (autocommit), as statements that refuse a transaction
// block (DROP DATABASE, VACUUM) need.
class TAutoTransaction {
public:
    // The guard holds a null pointer, and then does nothing at all, in three cases: there is no
    // transaction, it is already running and so belongs to the client, or the database is
    // PostgreSQL.
    explicit TAutoTransaction(TkvcTransaction* Transaction)
        : FTransaction(Transaction != nullptr && !Transaction->Active() &&
                               dynamic_cast<TkvcPGConnection*>(Transaction->Connection()) == nullptr
                           ? Transaction
                           : nullptr) {
        if (FTransaction != nullptr) FTransaction->Start();
    }
    ~TAutoTransaction() {
        // After a successful Commit the transaction is no longer active, so this rolls back only
        // when an exception or an early return skipped the commit, or when the commit itself
        // failed and left it running.
        if (FTransaction == nullptr || !FTransaction->Active()) return;
        try {
            FTransaction->Rollback();
        } catch (const std::exception& E) {
            pdcLog("Cannot roll back \"transaction\": %s", {E.what()});
        }
    }
    TAutoTransaction(const TAutoTransaction&) = delete;
    TAutoTransaction& operator=(const TAutoTransaction&) = delete;
    void Commit() {
        if (FTransaction != nullptr && FTransaction->Active()) FTransaction->Commit();
    }

private:
    // Not owned; null when there is nothing for the guard to end.
    TkvcTransaction* FTransaction;
};

// Frame of the database commands. Execute does the checks and the error reply, a subclass fills in
// DoExecuteCommand, and the helpers here find the connection, inflate the request and run a
// statement into the reply.
class TDBCommand : public TpdcDataCommand {
public:
    using TpdcDataCommand::TpdcDataCommand;
    std::string ClassName() const override { return "TDBCommand"; }

    void Execute(TStreamData& Reply) override {
        // A request meant for another server or an earlier run carries a different ID and is
        // refused, because its handles mean nothing here. A command that skips the check compares
        // the server's ID with itself and passes.
        const std::string id = DoCheckServerID() ? GetAsString("Database", "ServerID") : ServerID();
        if (id != ServerID()) {
            Refuse(Reply, "Invalid Server ID");
            return;
        }
        Reply.RegisterHeader("Database", "ServerID", ServerID());
        try {
            DoExecuteCommand(Reply);
        } catch (const std::exception& E) {
            // The reply holds the error alone: never the request's headers (its password).
            Refuse(Reply, E.what());
            // Refuse has cleared the reply, including the ID registered before the command ran, so
            // it is added again.
            Reply.RegisterHeader("Database", "ServerID", ServerID());
        }
    }

protected:
    virtual void DoExecuteCommand(TStreamData& Reply) = 0;
    // The status and log-in commands return false: they do not rely on a handle from this server
    // run, and Reconnect does its own comparison.
    virtual bool DoCheckServerID() const { return true; }

    TvqDBServer& Server() const {
        auto* server = dynamic_cast<TvqDBServer*>(Connection()->Listener()->Server());
        if (server == nullptr) throw Exception("Cannot run command: no data server");
        return *server;
    }

    static void Refuse(TStreamData& Reply, const std::string& Message) {
        // Headers, rows and name that were already written are removed, so a client never sees
        // part of a result next to an error.
        Reply.Clear();
        Reply.Buffer().Clear();
        Reply.SetName("Error");
        Reply.SysError(Message);
    }

    // The registered connection of the request's handle and token.
    TvqdsConnectionRef FindConnection() {
        // The returned reference keeps the connection alive even if another thread removes it from
        // the registry meanwhile.
        TvqdsConnectionRef connection = Server().FindConnection(GetAsCardinal("Database", "Handle"));
        if (!connection || !connection->Accepts(GetAsString("Database", "Token")))
            throw Exception(std::string(sHandleNotFound));
        // Restarts the idle time that EnumDeadConnections measures.
        connection->HitLastAccess();
        // The connection follows the session that last used it. A client that lost its TCP session
        // and comes back within the grace period keeps its transactions this way.
        connection->SetSession(SessionID());
        return connection;
    }

    // The number of the TCP session that carries the request (0: unknown).
    Int64 SessionID() const {
        auto* session = dynamic_cast<TvqCommandSession*>(Connection());
        return session == nullptr ? 0 : session->ID();
    }

    // The request's data buffer inflated into Sink, refused (and logged)
    // past the server's MaxInflatedSize.
    void InflateRequest(const std::function<void(const Byte*, size_t)>& Sink) {
        const TprmBuffer& buffer = Request()->Buffer();
        // An absent body is no error here: Sink is simply not called.
        if (buffer.Count() == 0) return;
        try {
            InflateCapped(buffer.Memory(), buffer.Count(), Server().Settings().MaxInflatedSize, Sink);
        } catch (const std::exception& E) {
            pdcLog("%s: Refused %s: %s", {RemoteIP(), ClassName(), E.what()});
            throw;
        }
    }

    // Binds the "Params" headers, runs the command and writes the result.
    void ExecuteCMD(TkvcSQLCommand& Command, TStreamData& Reply) {
        // Order matters: bind, execute, read the rows, commit, then describe the columns. A
        // failure on the way is logged with the masked SQL and passed on, and TDBCommand::Execute
        // then replaces the half-built reply.
        try {
            TAutoTransaction transaction(Command.Transaction());
            BindParams(Command, Reply);
            const bool hasRow = Command.Execute(true);
            Reply.RegisterHeader("Database", "RowsChanged", Command.GetRowsChanged());
            if (hasRow) {
                Reply.RegisterHeader("System", "BufferCompressed", true);
                Reply.RegisterHeader("System", "BufferEncoding", "UTF8");
                // The rows are read out before the commit below, since a cursor need not survive
                // the end of its transaction.
                Reply.Buffer().Attach(CompressedRows(Command));
            }
            transaction.Commit();
            Reply.SetName("OK");
            WriteFields(Command, Reply);
        } catch (const std::exception& E) {
            pdcLog("%s: Error ExecuteSQL[%s]", {RemoteIP(), vqdsServer::LogSQL(Command.Request().Text())});
            throw;
        }
    }

private:
    void BindParams(TkvcSQLCommand& Command, TStreamData& Reply) {
        // A value the statement has no parameter for does not stop the request; it is reported
        // back in a "Notices" header.
        std::unique_ptr<TStreamDataHeaders> params = Request()->EnumHeaders("Params");
        for (Integer i = 0; i < params->Count(); ++i) {
            const TStreamDataHeader* header = params->Items(i);
            if (TkvcParam* param = Command.Param(header->Name()))
                param->SetValue(ParamValue(*header));
            else
                Reply.RegisterHeader("Notices", header->Name(), "Not Found");
        }
    }

    // An integer header holds any 64-bit integer: ids keep their high bits.
    static Variant ParamValue(const TStreamDataHeader& Header) {
        // Integers are read from their text because they may need 64 bits: 7 is bound as a 32-bit
        // value, 5000000000 as a 64-bit one. Text that is no integer gives 0.
        if (Header.DataType() != dhtInteger) return Header.Value();
        const Int64 value = rtl::StrToInt64Def(Header.AsString(), 0);
        if (value >= INT32_MIN && value <= INT32_MAX) return Variant(static_cast<Integer>(value));
        return Variant(value);
    }

    // The rows from the current one as UTF-8 text (cells apart by U+E001,
    // each row ended by U+E002, "NULL;" for null), one zlib stream.
    TBytes CompressedRows(TkvcSQLCommand& Command) {
        const TStopwatch watch = TStopwatch::StartNew();
        std::string text;
        // Two ways to the same text: PostgreSQL's complete result is read directly, other commands
        // are stepped through. Either way the full text is in memory before it is compressed.
        if (PGresult* result = PGResult(Command)) {
            PGRows(result, text);
        } else {
            WalkRows(Command, text);
        }
        TBytes packed = Deflate(text.data(), text.size());
        if (prmClasses::DebugMode)
            prmClasses::Log()->TickMessage(watch.Elapsed(), rtl::Format("[%s] Compress Request", {RemoteIP()}));
        return packed;
    }

    // A PostgreSQL command's whole result, as the driver holds it.
    static PGresult* PGResult(TkvcSQLCommand& Command) {
        auto* pg = dynamic_cast<TkvcPGCommand*>(&Command);
        // The result is borrowed from the command and must not be cleared here. In single-row mode
        // the driver does not hold all the rows, so null sends the caller to WalkRows.
        return pg == nullptr || pg->SingleRowMode() ? nullptr : pg->Statement();
    }

    // Reads from row 0 by index, so the command's current row plays no part and is not moved. The
    // row (1, null) becomes "1", U+E001, "NULL;", U+E002.
    static void PGRows(PGresult* Result, std::string& Text) {
        const int rows = pq::PQntuples(Result);
        const int columns = pq::PQnfields(Result);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (column > 0) Text += "\xEE\x80\x81";
                if (pq::PQgetisnull(Result, row, column))
                    Text += sNullString;
                else
                    Text.append(pq::PQgetvalue(Result, row, column), pq::PQgetlength(Result, row, column));
            }
            Text += "\xEE\x80\x82";
        }
    }

    // Any other command, from its current row to the end.
    static void WalkRows(TkvcSQLCommand& Command, std::string& text) {
        // Tests at the end, because the command already stands on its first row: callers come here
        // only after Execute reported one. The command is used up afterwards.
        do {
            TkvcFields* fields = Command.Fields();
            for (Integer i = 0; i < fields->Count(); ++i) {
                if (i > 0) text += "\xEE\x80\x81";
                TkvcField* field = fields->Items(i);
                if (field->GetIsNull())
                    text += sNullString;
                else
                    text += field->GetAsString();
            }
            text += "\xEE\x80\x82";
        } while (Command.Next());
    }

    void WriteFields(TkvcSQLCommand& Command, TStreamData& Reply) {
        // Writes one "Fields" header for each column, in column order, also for a result without
        // rows. Names are compared without regard to case.
        std::set<std::string> seen;
        const TkvcColumns& columns = Command.Columns();
        PGresult* result = PGResult(Command);
        for (Integer i = 0; i < columns.Count(); ++i) {
            // The driver's own name: the connection layer makes repeated names unique its own way.
            std::string name = result != nullptr && i < pq::PQnfields(result)
                                   ? kvUtils::DequoteStr(pq::PQfname(result, i))
                                   : columns.Items(i)->Name();
            if (!seen.insert(rtl::LowerCase(name)).second) {
                pdcLog("Duplicate Field [%s]", {name});
                Reply.RegisterHeader("Notices", name, "Duplicate Field");
                // The column's index makes the name differ: for id, name, ID the third column is
                // sent as "ID2", and a notice tells the client about it.
                name += std::to_string(i);
            }
            // Appended, not looked up: a renamed field may meet a field of that name.
            auto header = rtl::New<TStreamDataHeader>();
            header->SetGuid("Fields");
            header->SetName(name);
            header->SetDataType(FieldTypeCode(columns.Items(i)->DataType()));
            Reply.Add(std::move(header));
        }
    }
};

// Commands on a registered connection run under its lock.
class TLockDBCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;

protected:
    void DoExecuteCommand(TStreamData& Reply) override {
        // Declared before the lock guard, so the lock is released first and the connection, which
        // owns the mutex, can be freed after that. Requests that arrive for one handle from
        // several sessions run one after the other.
        TvqdsConnectionRef connection = FindConnection();
        std::lock_guard lock(connection->Lock());
        DoExecuteVQDSCommand(*connection, Reply);
    }
    virtual void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) = 0;
};

// Answers with a JSON list of the registered connections. It needs the administrator's secret
// instead of a handle.
class TDBStatusCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBStatusCommand"; }

protected:
    bool DoCheckServerID() const override { return false; }
    void DoExecuteCommand(TStreamData& Reply) override {
        const std::string& admin = Server().Settings().AdminSecret;
        const std::string given = GetAsString("Database", "AdminSecret");
        // An empty AdminSecret setting turns the command off for everybody. Equal lengths must be
        // established first, because the comparison indexes both strings by the length of the
        // first.
        if (admin.empty() || given.size() != admin.size() || CRYPTO_memcmp(given, admin) != 0)
            throw Exception("Access Denied");
        Reply.Buffer().WriteUTF8(Server().StatusText());
        Reply.SetName("OK");
    }

private:
    // Returns 0 for equal strings and looks at every byte, wherever the first difference is.
    static int CRYPTO_memcmp(const std::string& A, const std::string& B) {
        unsigned char diff = 0;
        for (size_t i = 0; i < A.size(); ++i)
            diff |= static_cast<unsigned char>(A[i] ^ B[i]);
        return diff;
    }
};

// Log-in: opens the database, registers it and answers with the handle and token that the other
// commands need. Reconnect reuses its steps.
class TDBConnectCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBConnectCommand"; }

protected:
    bool DoCheckServerID() const override { return false; }
    void DoExecuteCommand(TStreamData& Reply) override {
        // A peer at its limit opens no database at all.
        Server().CheckPeerRoom(RemoteIP());
        TvqdsConnectionRef connection = CreateConnection(Server().NewConnectionHandle());
        AnswerHandle(*connection, Reply);
    }

    static void AnswerHandle(const TvqdsConnection& Connection, TStreamData& Reply) {
        Reply.RegisterHeader("Database", "Handle", Connection.Handle());
        Reply.RegisterHeader("Database", "Token", Connection.Token());
        Reply.SetName("OK");
    }

    // Opens the database the request names and registers it under Handle.
    TvqdsConnectionRef CreateConnection(Cardinal Handle) { return Register(OpenDatabase(), Handle); }

    TvqdsConnectionRef Register(std::unique_ptr<TkvcSQLConnection> Database, Cardinal Handle) {
        // The connection object owns the database from here on: if registration is refused,
        // unwinding destroys it and closes the database. The token is new on every call, also when
        // Reconnect keeps a handle's number.
        auto registered =
            std::make_shared<TvqdsConnection>(std::move(Database), Handle, RemoteIP(), vqdsServer::NewToken());
        registered->SetSession(SessionID());
        Server().RegisterConnection(registered);
        pdcLog("%s: Register Connection [%s]", {RemoteIP(), registered->Connection().Resource()});
        return registered;
    }

    // The database of the request's driver, resource and credentials, connected.
    std::unique_ptr<TkvcSQLConnection> OpenDatabase() {
        const std::string driver = GetAsString("Database", "Driver");
        std::unique_ptr<TkvcSQLConnection> connection;
        // SQLite goes its own way: no host, user or log-in throttle, but a check of the path.
        if (driver == "SQLite") return OpenSQLite();
        if (driver == "Firebird") {
            auto fb = rtl::New<TkvcFBConnection>();
            // The host comes from the server's settings through the session's roles, not from the
            // request, so a client cannot choose which machine is contacted.
            fb->SetHost(RoleHost("Server.FBHost"));
            connection = std::move(fb);
        } else if (driver == "PostgreSQL") {
            auto pg = rtl::New<TvqdsServerPGConnection>();
            pg->SetHost(RoleHost("Server.PGHost"));
            pg->SetAppName(rtl::Format("%s [%s]", {GetAsString("Database", "AppName"), RemoteIP()}));
            connection = std::move(pg);
        } else {
            throw Exception("Driver Create Connection = nil");
        }
        connection->SetResource(GetAsString("Database", "Resource"));
        connection->SetPort(GetAsString("Database", "Port"));
        connection->SetUserName(GetAsString("Database", "UserName"));
        connection->SetPassword(GetAsString("Database", "Password"));
        // Must come after the setters above, since it connects with the values they stored.
        LogIn(*connection, driver);
        if (auto* pg = dynamic_cast<TvqdsServerPGConnection*>(connection.get()))
            pg->SetVariable("RemoteIP", RemoteIP());
        return connection;
    }

private:
    // Connects, counting a refusal against the user name and the peer's
    // address: past the limit the credentials are not tried at all.
    void LogIn(TkvcSQLConnection& Database, const std::string& Driver) {
        const std::string user = GetAsString("Database", "UserName");
        // The driver is part of the counted name, so failures of one user name on Firebird do not
        // lock the same name on PostgreSQL.
        const std::string name = Driver + ":" + user;
        TLoginThrottle& throttle = Server().LoginThrottle();
        // Begin returns the seconds still to wait; zero lets the attempt go on. A failed attempt
        // makes no further call on the throttle: only a success is reported to it.
        if (const double wait = throttle.Begin(name, RemoteIP()); wait > 0) {
            // Rounded up, so a wait of 0.2 seconds is told as 1 and never as 0.
            const auto seconds = static_cast<Int64>(std::ceil(wait));
            pdcLog("%s: Log-in Locked [%s] for %d s", {RemoteIP(), user, seconds});
            throw Exception(rtl::Format("Too many failed log-ins: try again in %d s", {seconds}));
        }
        try {
            Database.Connect();
        } catch (const std::exception&) {
            pdcLog("%s: Log-in Refused [%s]", {RemoteIP(), user});
            throw;
        }
        throttle.Succeeded(name, RemoteIP());
    }

    // The host a role of the session names; 127.0.0.1 when it is empty.
    std::string RoleHost(std::string_view Role) const {
        // The roles are filled in by TvqCommandListener::DoCreateConnection when the session
        // starts.
        const std::string host = Connection()->Roles().GetAsString(Role);
        return host.empty() ? "127.0.0.1" : host;
    }

    // A relative path inside one of the allowed folders; no other file.
    std::unique_ptr<TkvcSQLConnection> OpenSQLite() {
        namespace fs = std::filesystem;
        const std::string resource = GetAsString("Database", "Resource");
        std::string normal = resource;
        // Backslashes become slashes before the path is taken apart; otherwise "..\x" would count
        // as one plain file name here.
        std::replace(normal.begin(), normal.end(), '\\', '/');
        const fs::path path(normal);
        bool climbs = false;
        // Any ".." part is refused, even in a path such as "a/../b.db" that would end up inside
        // the folder.
        for (const fs::path& part : path)
            climbs = climbs || part == "..";
        // The colon rules out drive letters as well as SQLite's own forms such as ":memory:" and
        // "file:" names.
        if (normal.empty() || path.is_absolute() || climbs || normal.find(':') != std::string::npos)
            throw Exception("Cannot open database \"" + resource + "\": not a file of the allowed folders");
        const std::vector<std::string>& folders = Server().Settings().SQLiteFolders;
        if (folders.empty())
            throw Exception("Cannot open database \"" + resource + "\": the server allows no SQLite folder");
        fs::path chosen;
        // The first folder that has the file wins, so the order in the setting decides between
        // files of the same name.
        for (const std::string& folder : folders) {
            std::error_code ignored;
            if (fs::exists(fs::path(folder) / path, ignored)) {
                chosen = fs::path(folder) / path;
                break;
            }
        }
        // A file found in no folder is looked for in the first one. The path need not exist:
        // weakly_canonical resolves the part that does.
        if (chosen.empty()) chosen = fs::path(folders.front()) / path;
        // A link inside the folder must not lead out of it.
        std::error_code error;
        const fs::path real = fs::weakly_canonical(chosen, error);
        bool inside = false;
        for (const std::string& folder : folders) {
            const fs::path root = fs::weakly_canonical(folder, error);
            // The closing slash keeps a neighbour out: without it the root /data/db would also
            // accept /data/db2/x.
            const std::string rootText = root.string() + "/";
            inside = inside || real.string().rfind(rootText, 0) == 0;
        }
        if (!inside) throw Exception("Cannot open database \"" + resource + "\": not a file of the allowed folders");
        auto connection = rtl::New<TprmSQLiteConnection>();
        // Opens the resolved path that was checked, not the one the client sent.
        connection->SetResource(real.string());
        connection->Connect();
        // Installed after Connect, so it applies to the client's statements and not to those the
        // connection runs while opening.
        kvcSQLiteHeader::sqlite3_set_authorizer(connection->DBHandle(), DenyAttach, nullptr);
        return connection;
    }
};

class TDBReConnectCommand : public TDBConnectCommand {
public:
    using TDBConnectCommand::TDBConnectCommand;
    std::string ClassName() const override { return "TDBReConnectCommand"; }

protected:
    // The database is opened again with the request's credentials, always:
    // a handle alone proves nothing. On the same server run, a handle whose
    // token the request carries keeps its number and loses its transactions
    // and commands; any other request gets a new handle.
    void DoExecuteCommand(TStreamData& Reply) override {
        const bool sameRun = GetAsString("Database", "ServerID") == ServerID();
        {
            // A peer at its limit opens no database, unless it takes up a handle of its own.
            TvqdsConnectionRef old = sameRun ? Server().FindConnection(GetAsCardinal("Database", "Handle")) : nullptr;
            if (!old || !old->Accepts(GetAsString("Database", "Token"))) Server().CheckPeerRoom(RemoteIP());
        }
        // The credentials first: a refused Reconnect leaves the old connection as it was.
        std::unique_ptr<TkvcSQLConnection> database = OpenDatabase();
        Cardinal handle = 0;
        if (sameRun) {
            const Cardinal asked = GetAsCardinal("Database", "Handle");
            // Looked up a second time, because the connection may have been removed while the
            // database was being opened.
            TvqdsConnectionRef old = Server().FindConnection(asked);
            if (old && old->Accepts(GetAsString("Database", "Token"))) {
                // This reference must go first: otherwise FreeConnection would not release the
                // last one, and the old database would stay open until this command ends.
                old.reset();
                Server().FreeConnection(Server().RemoveConnection(asked));
                handle = asked;
            }
        }
        // Zero stands for "no handle taken over": another server run, an unknown handle or a wrong
        // token.
        if (handle == 0) handle = Server().NewConnectionHandle();
        // Even a kept handle gets a new token, so the client has to store the answer.
        TvqdsConnectionRef connection = Register(std::move(database), handle);
        AnswerHandle(*connection, Reply);
    }
};

// Closes the client's connection and uses the occasion to clear out idle ones. It does not derive
// from TLockDBCommand, because FreeConnection takes the connection's lock itself and would wait
// for its own thread.
class TDBDisconnectCommand : public TDBCommand {
public:
    using TDBCommand::TDBCommand;
    std::string ClassName() const override { return "TDBDisconnectCommand"; }

protected:
    void DoExecuteCommand(TStreamData& Reply) override {
        TvqdsConnectionRef connection = FindConnection();
        std::vector<TvqdsConnectionRef> gone = Server().EnumDeadConnections();
        // May be null if another request removed the connection first; FreeConnection passes over
        // that.
        gone.push_back(Server().RemoveConnection(connection->Handle()));
        // Dropped so that FreeConnection can release the last reference and the database closes
        // before the reply says OK.
        connection.reset();
        for (TvqdsConnectionRef& item : gone)
            Server().FreeConnection(std::move(item));
        Reply.SetName("OK");
    }
};

// Runs a statement once: the command is created for the request and freed with it.
class TDBExecuteSQLCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBExecuteSQLCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        // Without a known transaction handle this is the connection's own transaction, which
        // ExecuteCMD then starts and commits around the statement where the database needs it.
        TkvcSQLTransaction& transaction = Connection.FindTransaction(GetAsInteger("Database", "TRHandle"));
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(GetAsString("Database", "SQL"));
        ExecuteCMD(*command, Reply);
    }
};

// Prepares a statement and returns its handle. The command stays on the server until it is
// unprepared or its transaction or connection ends.
class TDBPrepareSQLCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBPrepareSQLCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        TkvcSQLTransaction& transaction = Connection.FindTransaction(GetAsInteger("Database", "TRHandle"));
        // Firebird prepares only inside a running transaction.
        TAutoTransaction own(&transaction);
        const Cardinal handle = Connection.PrepareSQL(transaction, GetAsString("Database", "SQL"));
        // Ends only the transaction started for preparing; one that the client opened stays open.
        // If preparing fails, the guard rolls back instead.
        own.Commit();
        Reply.RegisterHeader("Database", "CmdHandle", handle);
        Reply.SetName("OK");
    }
};

class TDBExecPreparedCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBExecPreparedCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        // Runs in the transaction the statement was prepared in, so a transaction handle in the
        // request is not read. The connection's lock keeps the command from being erased while it
        // runs.
        TkvcSQLCommand* command = Connection.FindCommand(GetAsInteger("Database", "CmdHandle"));
        if (command == nullptr) throw Exception("Command Not Found");
        ExecuteCMD(*command, Reply);
    }
};

class TDBUnPrepareSQLCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBUnPrepareSQLCommand"; }

protected:
    // An unknown handle is answered with OK as well.
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        Connection.UnPrepareSQL(GetAsInteger("Database", "CmdHandle"));
        Reply.SetName("OK");
    }
};

// The statements of a script: each ends at a line of its own holding "^" or
// at a ";" that ends a line, outside quoted text, quoted names and comments,
// so that no value can end a statement or start another. Blank statements
// are left out; a statement's closing ";" is dropped.
std::vector<std::string> SplitScript(std::string_view Script) {
    std::vector<std::string> statements;
    std::string current;
    // Where the present line starts inside current. endLine needs it to judge the line alone while
    // current holds the statement so far.
    size_t lineStart = 0;
    char quote = 0;
    bool lineComment = false;
    bool blockComment = false;
    // Ends the statement collected so far. One closing ";" is taken off and the rest trimmed
    // again, so a line with nothing but ";" adds no statement.
    const auto flush = [&] {
        std::string statement = rtl::Trim(current);
        if (!statement.empty() && statement.back() == ';') statement = rtl::Trim(statement.substr(0, statement.size() - 1));
        if (!statement.empty()) statements.push_back(std::move(statement));
        current.clear();
        lineStart = 0;
    };
    // Called at a line break outside quotes and block comments. A ";" in the middle of a line does
    // not split: "SELECT 1; SELECT 2;" on one line stays one statement.
    const auto endLine = [&] {
        const std::string line = rtl::Trim(std::string_view(current).substr(lineStart));
        if (line == "^") {
            // Cuts the "^" line away before the flush, so the mark does not become part of the
            // SQL.
            current.resize(lineStart);
            flush();
        } else if (!lineComment && !line.empty() && line.back() == ';') {
            flush();
        } else {
            lineStart = current.size();
        }
    };
    for (size_t at = 0; at < Script.size(); ++at) {
        const char c = Script[at];
        const char next = at + 1 < Script.size() ? Script[at + 1] : '\0';
        // Line breaks inside quotes are stored without calling endLine. A value that holds ";" at
        // the end of a line therefore stays whole within its statement.
        if (quote != 0) {
            current += c;
            if (c == quote) quote = 0; // a doubled quote closes and opens again
            continue;
        }
        if (blockComment) {
            current += c;
            if (c == '*' && next == '/') {
                current += next;
                ++at;
                blockComment = false;
            }
            continue;
        }
        if (c == '\n') {
            endLine();
            // Reset only after endLine, which reads the flag: a line such as "-- done;" must not
            // end the statement by the ";" in its comment.
            lineComment = false;
            continue;
        }
        current += c;
        if (lineComment) continue;
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '-' && next == '-')
            lineComment = true;
        else if (c == '/' && next == '*') {
            current += next;
            ++at;
            blockComment = true;
        }
    }
    // The last line may have no line break and is judged here. If a quote or block comment is
    // still open, its text goes unsplit into the last statement, and the database reports the
    // error.
    if (quote == 0 && !blockComment) endLine();
    flush();
    return statements;
}

// Runs a whole script in one request. Where TAutoTransaction starts a transaction, all statements
// share it and a failure undoes them together; on PostgreSQL's own transaction they take effect
// one by one, so those before the failing one remain.
class TDBExecScriptCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBExecScriptCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        // Collected whole, because splitting needs the full text. An odd last byte is half a
        // UTF-16 unit and is dropped below: 7 bytes are read as 6.
        std::string inflated;
        InflateRequest(
            [&](const Byte* Data, size_t Count) { inflated.append(reinterpret_cast<const char*>(Data), Count); });
        // The script is UTF-16LE text.
        const std::string script =
            rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(inflated.data()), inflated.size() / 2 * 2);
        if (script.empty()) {
            Reply.SetName("");
            return;
        }
        TkvcSQLTransaction& transaction = Connection.FindTransaction(GetAsInteger("Database", "TRHandle"));
        TAutoTransaction own(&transaction);
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand();
        // Counts from 1 for the error text. Blank statements were left out by SplitScript and have
        // no number.
        Integer number = 1;
        for (const std::string& statement : SplitScript(script)) {
            command->SetSQLText(statement);
            try {
                command->Execute();
            } catch (Exception& E) {
                kvcCommons::AppendToMessage(E, "\r on script number " + std::to_string(number));
                throw;
            }
            // One command object serves all statements, so a result still open has to be closed
            // before it is given new SQL.
            if (command->Active()) command->Close();
            ++number;
        }
        own.Commit();
        Reply.SetName("OK");
    }
};

// Opens a transaction that lasts over several requests. It ends with CloseTransaction, with the
// connection, or by the reaper after the client's TCP session is gone.
class TDBOpenTransactionCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBOpenTransactionCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        Reply.RegisterHeader("Database", "TRHandle", Connection.OpenTransaction(GetAsString("Database", "Params")));
        Reply.SetName("OK");
    }
};

class TDBCloseTransactionCommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBCloseTransactionCommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        // Only "commit", in any letter case, commits; a missing or different action rolls back.
        const bool commit = rtl::SameText(GetAsString("Database", "TRAction"), "commit");
        if (!Connection.CloseTransaction(GetAsInteger("Database", "TRHandle"), commit))
            throw Exception("Transaction Handle Not Found");
        // Notices are sent after a commit on PostgreSQL only; after a rollback the stored text
        // could belong to an earlier commit.
        if (auto* pg = dynamic_cast<TvqdsServerPGConnection*>(&Connection.Connection());
            commit && pg != nullptr && !pg->LastNotices().empty())
            Reply.RegisterHeader("Database", "Notices", pg->LastNotices());
        Reply.SetName("OK");
    }
};

// PostgreSQL extras: large objects and notifications, chosen by name.
class TDBExecuteAPICommand : public TLockDBCommand {
public:
    using TLockDBCommand::TLockDBCommand;
    std::string ClassName() const override { return "TDBExecuteAPICommand"; }

protected:
    void DoExecuteVQDSCommand(TvqdsConnection& Connection, TStreamData& Reply) override {
        const std::string name = GetAsString("API", "Name");
        if (name.empty()) throw Exception("Invalid Name");
        // Set in advance; if a branch throws, the error reply replaces it.
        Reply.SetName("OK");
        auto* pg = dynamic_cast<TvqdsServerPGConnection*>(&Connection.Connection());
        // On other databases a request with a name is answered OK and nothing is done.
        if (pg == nullptr) return;
        const Oid oid = static_cast<Oid>(GetAsCardinal("API", "OID"));
        if (rtl::SameText(name, "loImport")) {
            // A first pass only measures, so that an object past the cap or
            // a corrupt stream is refused before any of it is written; the
            // second inflates into the large object's writes piece by piece.
            InflateRequest([](const Byte*, size_t) {});
            const TprmBuffer& packed = Request()->Buffer();
            // Reads straight from the request's buffer, which stays in place until the import is
            // finished.
            TvqdsInflatingStream stream(packed.Memory(), packed.Count(), Server().Settings().MaxInflatedSize);
            // The object number is unsigned but travels as a signed 32-bit value: 3000000000 is
            // sent as -1294967296, and casting it back gives the same number.
            Reply.RegisterHeader("API", "OID", static_cast<Integer>(pg->loImport(stream, oid)));
        } else if (rtl::SameText(name, "loExport")) {
            // The exported object is held whole in memory and then compressed, so its size counts
            // twice for a moment.
            TMemoryStream stream;
            if (pg->loExport(oid, stream) < 0)
                throw Exception(rtl::Format("Cannot export large object %d", {static_cast<Int64>(oid)}));
            Reply.RegisterHeader("System", "BufferCompressed", true);
            Reply.RegisterHeader("API", "OID", static_cast<Integer>(oid));
            Reply.Buffer().Attach(Deflate(stream.Memory(), static_cast<size_t>(stream.Size())));
        } else if (rtl::SameText(name, "loUnlink")) {
            pg->loUnlink(oid);
            Reply.RegisterHeader("API", "OID", static_cast<Integer>(oid));
        } else if (rtl::SameText(name, "loCopy")) {
            Reply.RegisterHeader("API", "OID", static_cast<Integer>(pg->loCopy(oid)));
        } else if (rtl::SameText(name, "loNotifications")) {
            TStringList list;
            // Hands over what has come in by now; with nothing waiting, the reply has a count of 0
            // and a compressed empty text.
            pg->ReceiveNotifications(list);
            const std::string text = list.Text();
            Reply.RegisterHeader("System", "BufferCompressed", true);
            Reply.RegisterHeader("API", "Count", list.Count());
            Reply.Buffer().Attach(Deflate(text.data(), text.size()));
        } else {
            throw Exception(rtl::Format("Invalid API [%s]", {name}));
        }
    }
};

// Gives RegisterCommand a function that builds a T for the connection it is called with. It
// captures nothing, so the same function can serve all sessions.
template <typename T> TpdcDataCommandClass CommandClass() {
    return [](TpdcDataCommandConnection* Connection) -> std::unique_ptr<TpdcDataCommand> {
        return rtl::New<T>(Connection);
    };
}

} // namespace

// --- TvqCommandListener -----------------------------------------------------------------------

TkvServerConnection* TvqCommandListener::DoCreateConnection(std::unique_ptr<TkvConnectionStream> Stream) {
    // Under a different kind of server the plain session is used; it has no number, and SessionID
    // then returns 0.
    auto* server = dynamic_cast<TvqDBServer*>(Server());
    if (server == nullptr) return TpdcDataCommandListener::DoCreateConnection(std::move(Stream));
    auto* session =
        rtl::NewFreeOnTerminate<TvqCommandSession>(this, std::move(Stream), server->Sessions(), server->NewSessionID());
    // The roles carry server settings to the commands, which read them through the session. They
    // are set here, before the session is handed back and can serve requests.
    session->Roles().AddRole("Server.Password", server->Password());
    session->Roles().AddRole("Server.ID", server->ServerID());
    session->SetTimeouts(server->Timeouts());
    session->Roles().AddRole("Server.PGHost", server->Settings().PGHost);
    session->Roles().AddRole("Server.FBHost", server->Settings().FBHost);
    return session;
}

// --- TvqDBServer ------------------------------------------------------------------------------

TvqDBServer::TvqDBServer(std::string ConfigFile) : FConfigFile(std::move(ConfigFile)) {
    // Only the path is settled here; the file is read in Created.
    if (FConfigFile.empty()) FConfigFile = ProgramConfigFile();
}

// The order matters: with the listener stopped no request can register a connection, and with the
// reaper joined nothing else uses the registry and the settings while the last connections are
// closed.
TvqDBServer::~TvqDBServer() {
    StopForDestruction();
    StopReaper();
    FreeAllConnections();
}

void TvqDBServer::Created() {
    TpdcDataCommandServer::Created();
    // A missing file is logged and the server goes on with the values it has; a file with an
    // unusable setting throws and stops the set-up.
    if (!FSettings.Load(FConfigFile)) pdcLog("file config not found: %s", {FConfigFile});
    SetPort(FSettings.Port);
    SetBind(FSettings.Bind);
    SetPassword(FSettings.Secret);
    SetMaxMessageSize(FSettings.MaxMessageSize);
    SetMaxConnections(FSettings.MaxConnections);
    // Made after Load, because it takes over the limits read there.
    FLoginThrottle = std::make_unique<TLoginThrottle>(FSettings.Login);
    // Naming a certificate file is what turns on encrypted connections.
    if (!FSettings.CertificateFile.empty()) {
        SetIsSecure(true);
        CertificateFile = FSettings.CertificateFile;
        PrivateKeyFile = FSettings.PrivateKeyFile;
    }
    RegisterCommand("Status", CommandClass<TDBStatusCommand>());
    RegisterCommand("Connect", CommandClass<TDBConnectCommand>());
    RegisterCommand("Reconnect", CommandClass<TDBReConnectCommand>());
    RegisterCommand("Disconnect", CommandClass<TDBDisconnectCommand>());
    RegisterCommand("ExecuteSQL", CommandClass<TDBExecuteSQLCommand>());
    RegisterCommand("PrepareSQL", CommandClass<TDBPrepareSQLCommand>());
    RegisterCommand("UnPrepareSQL", CommandClass<TDBUnPrepareSQLCommand>());
    RegisterCommand("ExecPrepared", CommandClass<TDBExecPreparedCommand>());
    RegisterCommand("ExecScript", CommandClass<TDBExecScriptCommand>());
    RegisterCommand("OpenTransaction", CommandClass<TDBOpenTransactionCommand>());
    RegisterCommand("CloseTransaction", CommandClass<TDBCloseTransactionCommand>());
    RegisterCommand("ExecuteAPI", CommandClass<TDBExecuteAPICommand>());
}

std::unique_ptr<TkvListener> TvqDBServer::DoCreateListener() {
    return rtl::New<TvqCommandListener>();
}

// A new start drops what an earlier run left in the registry and sets the handle counter back. The
// reaper thread is started once and is kept if it is already running.
void TvqDBServer::DoStart() {
    TpdcDataCommandServer::DoStart();
    FreeAllConnections();
    FHandles.store(0);
    if (!FReaper.joinable()) FReaper = std::thread([this] { RunReaper(); });
}

void TvqDBServer::FreeAllConnections() {
    std::map<Cardinal, TvqdsConnectionRef> registry;
    {
        std::lock_guard lock(FRegistryLock);
        // The registry is emptied in one step under its lock and the connections are closed
        // outside it, since closing may wait for a running command and other requests need the
        // lock meanwhile.
        registry.swap(FRegistry);
    }
    for (auto& [handle, connection] : registry)
        FreeConnection(std::move(connection));
}

void TvqDBServer::DoLog(const std::string& Text) {
    TpdcDataCommandServer::DoLog(Text);
    pdcLog(Text);
}

void TvqDBServer::RunReaper() {
    std::unique_lock lock(FReaperLock);
    while (!FReaperStop) {
        // Wakes at the shorter of the two times, so with a ReapInterval of 300 and an OrphanGrace
        // of 60 both sweeps run about every 60 seconds. An early wake-up only makes a sweep come
        // sooner.
        FReaperWake.wait_for(lock, std::chrono::seconds(std::min(FSettings.ReapInterval, FSettings.OrphanGrace)));
        if (FReaperStop) break;
        // The sweep can take long, so the lock is given up for it; StopReaper can then set its
        // flag at once. It is taken again because the wait and the loop condition need it.
        lock.unlock();
        for (TvqdsConnectionRef& connection : EnumDeadConnections())
            FreeConnection(std::move(connection));
        RollBackOrphans();
        lock.lock();
    }
}

void TvqDBServer::StopReaper() {
    {
        std::lock_guard lock(FReaperLock);
        // Set under the lock, so it cannot fall between the reaper's test and its wait, where the
        // wake-up would be lost. The join below still waits for a sweep in progress.
        FReaperStop = true;
    }
    FReaperWake.notify_all();
    if (FReaper.joinable()) FReaper.join();
}

// Looks up by number alone; the commands compare the token themselves before they use the
// connection.
TvqdsConnectionRef TvqDBServer::FindConnection(Cardinal Handle) {
    std::lock_guard lock(FRegistryLock);
    auto found = FRegistry.find(Handle);
    return found == FRegistry.end() ? nullptr : found->second;
}

void TvqDBServer::RegisterConnection(TvqdsConnectionRef Connection) {
    std::lock_guard lock(FRegistryLock);
    // Counting and inserting happen under one lock, so two log-ins at the same moment cannot both
    // take a peer's last place. With a limit of 5, the sixth connection finds 5 and is refused.
    const auto fromPeer = std::count_if(FRegistry.begin(), FRegistry.end(), [&](const auto& item) {
        return item.second->RemoteIP() == Connection->RemoteIP();
    });
    if (fromPeer >= FSettings.MaxPeerConnections)
        throw Exception("Too many connections from " + Connection->RemoteIP());
    FRegistry[Connection->Handle()] = std::move(Connection);
}

// A test without a reservation: the answer may be out of date at once, and RegisterConnection
// decides.
void TvqDBServer::CheckPeerRoom(const std::string& RemoteIP) {
    std::lock_guard lock(FRegistryLock);
    const auto fromPeer = std::count_if(FRegistry.begin(), FRegistry.end(),
                                        [&](const auto& item) { return item.second->RemoteIP() == RemoteIP; });
    if (fromPeer >= FSettings.MaxPeerConnections) throw Exception("Too many connections from " + RemoteIP);
}

void TvqDBServer::RollBackOrphans() {
    // The session numbers are removed from the book here, so a session is handled in one sweep
    // only. With a grace of 60 at time 1000, sessions closed before 940 are taken.
    const std::set<Int64> closed = FSessions->TakeClosed(vqdsServer::NowUnix() - FSettings.OrphanGrace);
    if (closed.empty()) return;
    // The candidates are collected under the registry's lock, but locked one by one after it is
    // released: waiting here for a long statement would block every other look-up.
    std::vector<TvqdsConnectionRef> orphans;
    {
        std::lock_guard lock(FRegistryLock);
        for (const auto& [handle, connection] : FRegistry)
            if (closed.count(connection->Session()) != 0) orphans.push_back(connection);
    }
    for (const TvqdsConnectionRef& connection : orphans) {
        // Waits for a command that is still running, so its transaction is not rolled back
        // underneath it.
        std::lock_guard lock(connection->Lock());
        // Another session may have taken the connection up meanwhile.
        if (closed.count(connection->Session()) == 0) continue;
        // Marks the connection as belonging to no session. It stays registered, and a client with
        // the handle and token can go on using it, but without its former transactions and
        // prepared commands.
        connection->SetSession(0);
        if (const Integer count = connection->RollBackOrphaned(); count > 0)
            pdcLog("%s: Roll Back Orphaned [%s] %d",
                   {connection->RemoteIP(), connection->Connection().Resource(), static_cast<Int64>(count)});
    }
}

// Takes the connection out of the registry and hands it to the caller, who passes it to
// FreeConnection. Later requests no longer find the handle; null means it was not there.
TvqdsConnectionRef TvqDBServer::RemoveConnection(Cardinal Handle) {
    std::lock_guard lock(FRegistryLock);
    auto found = FRegistry.find(Handle);
    if (found == FRegistry.end()) return nullptr;
    TvqdsConnectionRef connection = std::move(found->second);
    FRegistry.erase(found);
    return connection;
}

// Despite its name this also removes the idle connections from the registry, so the caller has to
// free what it gets.
std::vector<TvqdsConnectionRef> TvqDBServer::EnumDeadConnections() {
    std::vector<TvqdsConnectionRef> dead;
    std::lock_guard lock(FRegistryLock);
    for (auto it = FRegistry.begin(); it != FRegistry.end();) {
        // The age runs from the start of the last request. A statement that takes longer than
        // DeadAge can be listed here while it runs; FreeConnection then waits for it to finish.
        if (it->second->Age() > FSettings.DeadAge) {
            pdcLog("%s: Delete Dead [%s]", {it->second->RemoteIP(), it->second->Connection().Resource()});
            dead.push_back(std::move(it->second));
            it = FRegistry.erase(it);
        } else {
            ++it;
        }
    }
    return dead;
}

Integer TvqDBServer::ConnectionCount() {
    std::lock_guard lock(FRegistryLock);
    return static_cast<Integer>(FRegistry.size());
}

// Must be called without the registry's lock and without the connection's own, since it waits for
// the latter.
void TvqDBServer::FreeConnection(TvqdsConnectionRef Connection) {
    if (!Connection) return;
    // A command still running on it holds the connection's lock: wait for it.
    std::unique_lock lock(Connection->Lock());
    // Unlocked before the release, because the mutex is part of the object that may be destroyed
    // by it. If another request still holds a reference, the database closes when that one lets
    // go.
    lock.unlock();
    Connection.reset();
}

// Builds the JSON by hand under the registry's lock. Fields that are zero or empty are left out,
// so a reader must treat a missing one as such.
std::string TvqDBServer::StatusText() {
    std::lock_guard lock(FRegistryLock);
    std::string items;
    for (const auto& [handle, connection] : FRegistry) {
        if (!items.empty()) items += ',';
        items += "{\"Handle\":" + std::to_string(handle);
        if (!connection->RemoteIP().empty())
            items += ",\"RemoteIP\":\"" + kvUtils::EscapeJSONString(connection->RemoteIP()) + "\"";
        if (connection->LastAccess() != 0) items += ",\"LastAccess\":" + std::to_string(connection->LastAccess());
        if (connection->CommandCount() != 0) items += ",\"Commands\":" + std::to_string(connection->CommandCount());
        if (connection->TransactionCount() != 0)
            items += ",\"Transactions\":" + std::to_string(connection->TransactionCount());
        if (!connection->Connection().Resource().empty())
            items += ",\"Resource\":\"" + kvUtils::EscapeJSONString(connection->Connection().Resource()) + "\"";
        items += '}';
    }
    std::string text = "{";
    // Without connections the text is {"items":[]}, with no count at all; with two it starts with
    // {"count":2,"items":[.
    if (!FRegistry.empty()) text += "\"count\":" + std::to_string(FRegistry.size()) + ",";
    return text + "\"items\":[" + items + "]}";
}
