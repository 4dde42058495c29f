// The PostgreSQL engine: connection, transactions, notices, database
// administration and large objects. Commands are in kvcPostgreCommands.cpp,
// notifications in kvcPostgreListen.cpp.

#include "base/db/kvcPostgre.h"

#include "base/db/kvcDB.h"
#include "base/db/kvcPGDeferredDrops.h"
#include "base/db/kvcSQLModes.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <atomic>
#include <filesystem>

namespace pq = kvcPGHeader;

namespace {

// The engine in the registry, from the library's start.
const TkvcEngine* const Registered = kvcDB::Engines().RegisterConnection(
    TkvcPGConnection::ClassEngineName(), "PostgreSQL Database", TkvcConnectionClass::Of<TkvcPGConnection>());

constexpr int kLargeObjectChunk = 2048;

// Level names, indexed by level.
constexpr std::array<std::string_view, 6> kNoticeLevelNames{"None", "DEBUG", "INFO", "NOTICE", "WARNING", "EXCEPTION"};

bool StartsWithText(std::string_view Text, std::string_view Head) {
    return Text.size() >= Head.size() && rtl::SameText(Text.substr(0, Head.size()), Head);
}

// A libpq text without the line break libpq ends it with.
std::string LibpqText(const char* Text) {
    return Text == nullptr ? std::string() : rtl::TrimRight(Text);
}

// A value of a libpq connection string: in single quotes, backslashes and
// single quotes escaped with a backslash.
std::string ConnValue(std::string_view Value) {
    std::string quoted = "'";
    for (char c : Value) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// A null pointer for an empty text (libpq's "use the default").
const char* OrNull(const std::string& Text) {
    return Text.empty() ? nullptr : Text.c_str();
}

// A libpq result released when the holder goes.
struct TResultHolder {
    explicit TResultHolder(PGresult* AResult) : Result(AResult) {}
    ~TResultHolder() {
        if (Result != nullptr) pq::PQclear(Result);
    }
    TResultHolder(const TResultHolder&) = delete;
    TResultHolder& operator=(const TResultHolder&) = delete;
    PGresult* Result;
};

// A libpq session of its own, finished when the owner goes.
struct TPGSessionOwner {
    explicit TPGSessionOwner(PGconn* ASession) : Session(ASession) {}
    ~TPGSessionOwner() { pq::PQfinish(Session); }
    TPGSessionOwner(const TPGSessionOwner&) = delete;
    TPGSessionOwner& operator=(const TPGSessionOwner&) = delete;
    PGconn* Session;
};

// The message of a failed result: the result's own, or the session's.
std::string FailureText(PGresult* Result, PGconn* Session) {
    std::string message = Result != nullptr ? LibpqText(pq::PQresultErrorMessage(Result)) : std::string();
    if (message.empty() && Session != nullptr) message = LibpqText(pq::PQerrorMessage(Session));
    return message;
}

bool IsFailure(PGresult* Result) {
    const ExecStatusType status = pq::PQresultStatus(Result); // a missing result is a fatal error
    return status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
}

[[noreturn]] void RaiseLargeObject(PGconn* Session, std::string_view What) {
    throw EkvcException("Postgre large object: " + std::string(What) + ": " + LibpqText(pq::PQerrorMessage(Session)));
}

} // namespace

// --- notices ---------------------------------------------------------------------------

std::string TkvcPGNotice::DisplayText() const {
    if (FLevel == mpnNone) return FMessage;
    return std::string(kNoticeLevelNames[static_cast<size_t>(FLevel)]) + ": " + FMessage;
}

TkvcPGNotice* TkvcPGNoticeItems::Add(const std::string& Message, TkvcPGNoticeLevel Level) {
    auto notice = std::make_unique<TkvcPGNotice>(this, Message, Level);
    TkvcPGNotice* added = notice.get();
    Add(std::move(notice));
    return added;
}

bool TkvcPGNoticeItems::HasLevel(TkvcPGNoticeLevel Level) const {
    for (const TkvcPGNotice* notice : *this)
        if (notice->Level() == Level) return true;
    return false;
}

std::string TkvcPGNoticeItems::Message() const {
    std::string text;
    for (const TkvcPGNotice* notice : *this) {
        if (!text.empty()) text += '\r';
        text += notice->DisplayText();
    }
    return text;
}

// --- sessions ----------------------------------------------------------------------------

namespace kvcPostgre {

int PQLibVersion() {
    pq::PGLib().Load(false);
    return kvcPGHeader::PQlibVersion();
}

std::string ConnectionInfo(const TkvcPGSettings& Settings) {
    const bool ssl = !Settings.SSLMode.empty() && Settings.SSLMode != "disable";
    std::string info;
    auto add = [&info](std::string_view Keyword, std::string_view Value) {
        if (!info.empty()) info += ' ';
        info += Keyword;
        info += '=';
        info += ConnValue(Value);
    };
    if (!Settings.UserName.empty() || !Settings.Password.empty()) {
        add("user", Settings.UserName);
        add("password", Settings.Password);
    }
    add("host", Settings.Host.empty() ? "127.0.0.1" : Settings.Host);
    add("port", Settings.Port.empty() ? "5432" : Settings.Port);
    add("dbname", Settings.Database);
    add("sslmode", Settings.SSLMode.empty() ? "disable" : Settings.SSLMode);
    add("sslcompression", ssl ? "1" : "0");
    if (!Settings.SSLRootCert.empty()) add("sslrootcert", Settings.SSLRootCert);
    add("application_name", Settings.AppName);
    return info;
}

namespace {

// Literals of our SQL text double their quotes and nothing else, which is
// the whole of the escaping only where a backslash is an ordinary character:
// the session is switched to that form, and one that keeps backslash escapes
// is not used at all. False with the reason when the session cannot be used.
bool MakeStringsConforming(PGconn* Session, std::string& Reason) {
    PGresult* result = pq::PQexec(Session, "set standard_conforming_strings = on");
    const bool done = result != nullptr && pq::PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done) Reason = result != nullptr ? LibpqText(pq::PQresultErrorMessage(result)) : "out of memory";
    pq::PQclear(result);
    if (!done) return false;
    const char* setting = pq::PQparameterStatus(Session, "standard_conforming_strings");
    if (setting != nullptr && std::string_view(setting) == "on") return true;
    Reason = "the server keeps standard_conforming_strings off";
    return false;
}

} // namespace

uint64_t NewSessionSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

PGconn* OpenSession(const TkvcPGSettings& Settings, std::string_view Context) {
    pq::PGLib().Load(false);
    if (!kvcPGHeader::PQsetdbLogin) throw EkvcException("Postgre not assigned");
    PGconn* session = nullptr;
    if (Settings.SimpleConnection) {
        const std::string host = Settings.Host.empty() ? "127.0.0.1" : Settings.Host;
        const std::string port = Settings.Port.empty() ? "5432" : Settings.Port;
        session = pq::PQsetdbLogin(host.c_str(), port.c_str(), nullptr, nullptr, OrNull(Settings.Database),
                                   OrNull(Settings.UserName), OrNull(Settings.Password));
    } else {
        session = pq::PQconnectdb(ConnectionInfo(Settings).c_str());
    }
    if (session != nullptr && pq::PQstatus(session) != CONNECTION_BAD) {
        std::string reason;
        if (MakeStringsConforming(session, reason)) return session;
        pq::PQfinish(session);
        throw EkvcException("Cannot use the PostgreSQL session of \"" + Settings.Database + "\": " + reason);
    }
    std::string message = "Postgre connection failed\r";
    if (session != nullptr) {
        message += LibpqText(pq::PQerrorMessage(session));
        pq::PQfinish(session);
    } else {
        message += "out of memory";
    }
    if (!Context.empty()) message += " - " + std::string(Context);
    throw EkvcException(kvcCommons::HideSecret(message, Settings.Password));
}

std::pair<TkvcPGNoticeLevel, std::string> ParseNotice(std::string_view Text) {
    if (StartsWithText(Text, "LOG")) return {mpnINFO, rtl::Trim(Text.size() > 4 ? Text.substr(4) : "")};
    for (int level = mpnDEBUG; level <= mpnERROR; ++level) {
        const std::string_view name = kNoticeLevelNames[static_cast<size_t>(level)];
        if (StartsWithText(Text, name)) {
            const size_t rest = name.size() + 1; // the name and the colon after it
            return {static_cast<TkvcPGNoticeLevel>(level), rtl::Trim(Text.size() > rest ? Text.substr(rest) : "")};
        }
    }
    return {mpnNone, rtl::Trim(Text)};
}

std::string FoldedIdentifier(std::string_view Name) {
    return TPostgreMode().QuoteField(rtl::LowerCase(Name));
}

namespace {

// Value in at least Width digits, zeros in front, at Out; answers their end.
char* PutDigits(char* Out, unsigned Value, int Width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + Value % 10);
        Value /= 10;
    } while (Value != 0);
    while (count < Width)
        digits[count++] = '0';
    while (count > 0)
        *Out++ = digits[--count];
    return Out;
}

// Reads Count digits at At into Value.
bool ReadDigits(std::string_view Text, size_t& At, size_t Count, unsigned& Value) {
    if (At + Count > Text.size()) return false;
    Value = 0;
    for (size_t i = 0; i < Count; ++i) {
        const char c = Text[At + i];
        if (c < '0' || c > '9') return false;
        Value = Value * 10 + static_cast<unsigned>(c - '0');
    }
    At += Count;
    return true;
}

bool ReadChar(std::string_view Text, size_t& At, char C) {
    if (At >= Text.size() || Text[At] != C) return false;
    ++At;
    return true;
}

// "hh:mm:ss[.f...]" at At, as seconds of the day.
bool ReadTime(std::string_view Text, size_t& At, double& Seconds) {
    unsigned hour = 0, minute = 0, second = 0;
    if (!ReadDigits(Text, At, 2, hour) || !ReadChar(Text, At, ':') || !ReadDigits(Text, At, 2, minute) ||
        !ReadChar(Text, At, ':') || !ReadDigits(Text, At, 2, second))
        return false;
    if (hour > 24 || minute > 59 || second > 59) return false;
    double fraction = 0;
    if (ReadChar(Text, At, '.')) {
        double scale = 0.1;
        const size_t first = At;
        for (; At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; ++At, scale /= 10)
            fraction += (Text[At] - '0') * scale;
        if (At == first) return false;
    }
    Seconds = hour * 3600.0 + minute * 60.0 + second + fraction;
    return Seconds <= 86400.0;
}

// A zone the server appends ("+02", "-05:30", "+05:45:12") or nothing.
bool ReadZone(std::string_view Text, size_t& At) {
    if (At == Text.size()) return true;
    if (Text[At] != '+' && Text[At] != '-') return false;
    ++At;
    unsigned part = 0;
    if (!ReadDigits(Text, At, 2, part)) return false;
    while (ReadChar(Text, At, ':'))
        if (!ReadDigits(Text, At, 2, part)) return false;
    return At == Text.size();
}

// The server's ISO forms; false for anything else (infinity, BC dates ...).
bool TryParseTimestamp(std::string_view Text, TDateTime& Value) {
    size_t at = 0;
    double seconds = 0;
    if (Text.size() > 2 && Text[2] == ':') {
        if (!ReadTime(Text, at, seconds) || !ReadZone(Text, at)) return false;
        Value = TDateTime(seconds / 86400.0);
        return true;
    }
    unsigned year = 0, month = 0, day = 0;
    if (!ReadDigits(Text, at, 4, year) || !ReadChar(Text, at, '-') || !ReadDigits(Text, at, 2, month) ||
        !ReadChar(Text, at, '-') || !ReadDigits(Text, at, 2, day))
        return false;
    if (ReadChar(Text, at, ' ') || ReadChar(Text, at, 'T')) {
        if (!ReadTime(Text, at, seconds)) return false;
    }
    if (!ReadZone(Text, at)) return false;
    TDateTime date;
    if (year == 0 ||
        !rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date))
        return false;
    // Before 1899-12-30 the day counts down while its time still counts up.
    const double time = seconds / 86400.0;
    Value = TDateTime(date.Value >= 0 ? date.Value + time : date.Value - time);
    return true;
}

} // namespace

std::string TimestampText(TDateTime Value) {
    Word year, month, day, hour, minute, second, milliSecond;
    rtl::DecodeDateTime(Value, year, month, day, hour, minute, second, milliSecond);
    // Written in place: a bulk copy writes one for every row.
    char text[48];
    char* end = PutDigits(text, year, 4);
    const auto put = [&end](char Separator, unsigned Part, int Width) {
        *end++ = Separator;
        end = PutDigits(end, Part, Width);
    };
    put('-', month, 2);
    put('-', day, 2);
    put(' ', hour, 2);
    put(':', minute, 2);
    put(':', second, 2);
    if (milliSecond != 0) put('.', milliSecond, 3);
    return std::string(text, end);
}

TDateTime ParseTimestamp(std::string_view Text) {
    TDateTime value;
    if (TryParseTimestamp(Text, value)) return value;
    return kvUtils::ISOStrToDate(Text, '-', '\0');
}

} // namespace kvcPostgre

// --- connection -----------------------------------------------------------------------------

TkvcPGConnection::TkvcPGConnection() = default;

TkvcPGConnection::~TkvcPGConnection() {
    // The listen thread goes first: it may be handing a notification over.
    Listen({});
    BeforeDestruction();
    // Commands streaming on its sessions outlive it without them.
    DropStreams(nullptr);
}

void TkvcPGConnection::DoInit() {
    TkvcSQLConnection::DoInit();
    pq::PGLib().Load(false);
}

std::unique_ptr<TkvcPGTransaction> TkvcPGConnection::CreateTransaction() {
    std::unique_ptr<TkvcSQLTransaction> made = DoCreateTransaction();
    auto* transaction = static_cast<TkvcPGTransaction*>(made.release());
    return std::unique_ptr<TkvcPGTransaction>(transaction);
}

std::unique_ptr<TkvcSQLTransaction> TkvcPGConnection::DoCreateTransaction() {
    return rtl::New<TkvcPGTransaction>(this);
}

TkvcPGSettings TkvcPGConnection::Settings(const std::string& Database) const {
    TkvcPGSettings settings;
    settings.Host = Host();
    settings.Port = Port();
    settings.Database = Database.empty() ? Resource() : Database;
    settings.UserName = UserName();
    settings.Password = Password();
    settings.AppName = FAppName;
    settings.SSLMode = !FSSLMode.empty() ? FSSLMode : (FUseSSL ? "prefer" : "disable");
    settings.SSLRootCert = FSSLRootCert;
    settings.SimpleConnection = FSimpleConnection;
    return settings;
}

std::unique_lock<TkvCriticalSection> TkvcPGConnection::LockCalls() {
    if (!FUseLock) return {};
    return std::unique_lock<TkvCriticalSection>(FLock);
}

void TkvcPGConnection::DoConnect() {
    {
        std::lock_guard lock(FNoticeLock);
        if (FNotices) FNotices->Clear();
    }
    FHandle = kvcPostgre::OpenSession(Settings());
    FSessionSerial = kvcPostgre::NewSessionSerial();
    pq::PQsetNoticeProcessor(FHandle, &TkvcPGConnection::NoticeProcessor, this);
    if (FChannel.empty()) return;
    // A connect that raised leaves nothing open.
    const rtl::TScopeFail close([this]() noexcept { CloseHandle(); });
    Listen(FChannel);
}

void TkvcPGConnection::DoConnected() {
    TkvcSQLConnection::DoConnected();
    try {
        SendSessionSettings();
    } catch (...) {
        // Stopping the listener may raise the error its thread ended with,
        // which is then the one reported.
        Listen({});
        CloseHandle();
        throw;
    }
}

void TkvcPGConnection::SendSessionSettings() {
    const TPostgreMode mode;
    if (!FClientEncoding.empty())
        ExecuteOn(FHandle, "set client_encoding to " + mode.QuoteString(FClientEncoding) + ";");
    if (!FByteaOutput.empty()) ExecuteOn(FHandle, "set bytea_output = " + mode.QuoteString(FByteaOutput) + ";");
    if (!FDateStyle.empty()) ExecuteOn(FHandle, "set datestyle to " + mode.QuoteString(FDateStyle) + ";");
    if (FLockTimeout != 0) ExecuteOn(FHandle, "set lock_timeout to '" + std::to_string(FLockTimeout) + "';");
}

void TkvcPGConnection::DoDisconnect() {
    CloseHandle();
}

void TkvcPGConnection::CloseHandle() {
    if (FHandle == nullptr) return;
    DropPipeline();
    DropStreams(FHandle);
    auto lock = LockCalls();
    try {
        pq::PQfinish(FHandle);
    } catch (...) {
        // Closing never fails the caller.
    }
    FHandle = nullptr;
    // What was deferred for the session went with it.
    kvcPostgre::ForgetDeferredDrops(FSessionSerial);
    FSessionSerial = 0;
}

void TkvcPGConnection::DoClone(TkvcSQLConnection* Target) {
    TkvcSQLConnection::DoClone(Target);
    auto* target = dynamic_cast<TkvcPGConnection*>(Target);
    if (target == nullptr) return;
    target->SetUseSSL(FUseSSL);
    target->SetSimpleConnection(FSimpleConnection);
    // A clone must not fall back to a weaker transport than its origin.
    target->SetSSLMode(FSSLMode);
    target->SetSSLRootCert(FSSLRootCert);
}

void TkvcPGConnection::DoExecute(const std::string& SQL) {
    ExecuteOn(FHandle, SQL);
}

void TkvcPGConnection::ExecuteOn(PGconn* Session, const std::string& SQL) {
    if (Session == nullptr) {
        CheckActive();
        Session = FHandle;
    }
    FinishPipeline(Session);
    auto lock = LockCalls();
    PGresult* result = pq::PQexec(Session, SQL.c_str());
    CheckResult(result, Session);
    ClearStatement(result);
}

void TkvcPGConnection::ClearStatement(PGresult*& Result) {
    if (Result == nullptr) return;
    DoClearStatement(Result);
    Result = nullptr;
}

void TkvcPGConnection::DoClearStatement(PGresult*& Result) {
    pq::PQclear(Result);
    Result = nullptr;
}

// A result failed when its status is a bad response or an error. On a session
// that still works that is a command error; on a broken one the connection is
// lost, unless DoResetConnection says it dealt with it. The result is
// released before the error leaves.
void TkvcPGConnection::CheckResult(PGresult*& Result, PGconn* Session) {
    if (!IsFailure(Result)) return;
    const std::string message = FailureMessage(Result, Session);
    ClearStatement(Result);
    throw EkvcException(message);
}

std::string TkvcPGConnection::FailureMessage(PGresult* Result, PGconn* Session) {
    if (Session == nullptr) Session = FHandle;
    const std::string message = FailureText(Result, Session);
    bool lost = Session == nullptr || pq::PQstatus(Session) == CONNECTION_BAD;
    if (lost && Session == FHandle) {
        bool handled = false;
        DoResetConnection(Result, handled);
        lost = !handled;
    }
    return (lost ? "Postgre lost connection with: " : "Postgre command: ") + message;
}

bool TkvcPGConnection::TestConnected() {
    if (FHandle == nullptr) return false;
    auto lock = LockCalls();
    return pq::PQstatus(FHandle) == CONNECTION_OK;
}

void TkvcPGConnection::RecoverConnection() {
    if (FHandle == nullptr) return;
    DropPipeline();
    DropStreams(FHandle);
    {
        auto lock = LockCalls();
        pq::PQreset(FHandle);
        kvcPostgre::ForgetDeferredDrops(FSessionSerial);
        FSessionSerial = kvcPostgre::NewSessionSerial();
        if (pq::PQstatus(FHandle) != CONNECTION_OK)
            throw EkvcException("Postgre lost connection with: " + LibpqText(pq::PQerrorMessage(FHandle)));
    }
    // A new server session: its settings and its listening are gone.
    SendSessionSettings();
    for (const TDBChannel* channel : Dispatchers().Channels())
        StartListen(channel->Name);
    ReopenLostTransaction();
}

// The server transaction that was open went with the old session and its
// work with it. Its objects are still active: a transaction is begun in its
// place, so that what they run next stays inside one, and marked failed, so
// that it can only end with a rollback.
void TkvcPGConnection::ReopenLostTransaction() {
    if (StartCount() == 0) return;
    bool lost = false;
    for (TkvcTransaction* transaction : Transactions()) {
        const auto* pg = dynamic_cast<const TkvcPGTransaction*>(transaction);
        if (pg == nullptr || !pg->Active() || !pg->Isolated()) continue;
        transaction->MarkFailed();
        lost = true;
    }
    if (lost) ExecuteOn(FHandle, "begin isolation level read committed;");
}

std::string TkvcPGConnection::GetNextIDSQL(const std::string& Name, Integer Step) {
    const std::string name = TPostgreMode().QuoteString(Name);
    if (Step == 0) return "select currval(" + name + ")";
    if (Step == 1) return "select nextval(" + name + ")";
    return "select setval(" + name + ", nextval(" + name + ")+" + std::to_string(Step) + "-1)";
}

// --- notices --------------------------------------------------------------------------------

void TkvcPGConnection::NoticeProcessor(void* Arg, const char* Message) {
    // Runs inside libpq: nothing may leave by exception.
    try {
        if (Arg == nullptr || Message == nullptr || *Message == '\0') return;
        auto [level, text] = kvcPostgre::ParseNotice(Message);
        static_cast<TkvcPGConnection*>(Arg)->Notice(text, level);
    } catch (...) {
    }
}

TkvcPGNoticeItems& TkvcPGConnection::Notices() {
    std::lock_guard lock(FNoticeLock);
    if (!FNotices) FNotices = rtl::New<TkvcPGNoticeItems>();
    return *FNotices;
}

void TkvcPGConnection::Notice(const std::string& Message, TkvcPGNoticeLevel Level) {
    std::lock_guard lock(FNoticeLock);
    if (!FNotices) FNotices = rtl::New<TkvcPGNoticeItems>();
    FNotices->Add(Message, Level);
}

void TkvcPGConnection::ShowNotices(bool Commit) {
    std::unique_ptr<TkvcPGNoticeItems> shown;
    {
        // Taken out whole, so that notices arriving meanwhile wait for the
        // next transaction end.
        std::lock_guard lock(FNoticeLock);
        const bool everyEnd = ShowsEveryTransactionEnd();
        if (!FNotices || (FNotices->Count() == 0 && !everyEnd)) return;
        shown = std::move(FNotices);
        if (everyEnd) FNotices = rtl::New<TkvcPGNoticeItems>();
    }
    DoShowNotices(*shown, Commit);
}

// --- database administration --------------------------------------------------------------

bool TkvcPGConnection::IsDatabaseExists(const std::string& Name) {
    const TPGSessionOwner session(kvcPostgre::OpenSession(Settings("postgres")));
    const std::string name = rtl::LowerCase(Name);
    const char* values[] = {name.c_str()};
    TResultHolder result(pq::PQexecParams(session.Session, "select datname from pg_database where datname = $1", 1,
                                          nullptr, values, nullptr, nullptr, 0));
    if (IsFailure(result.Result))
        throw EkvcException("Postgre command: " + FailureText(result.Result, session.Session));
    return pq::PQntuples(result.Result) == 1;
}

void TkvcPGConnection::CreateDatabase(const std::string& Name, bool /*CheckExists*/) {
    CloneExecute("postgres", "create database " + kvcPostgre::FoldedIdentifier(Name));
}

void TkvcPGConnection::DropDatabase(const std::string& Name, bool /*CheckExists*/) {
    CloneExecute("postgres", "drop database if exists " + kvcPostgre::FoldedIdentifier(Name));
}

void TkvcPGConnection::RenameDatabase(const std::string& Name, const std::string& ToName) {
    CloneExecute("postgres", "alter database " + kvcPostgre::FoldedIdentifier(Name) + " rename to " +
                                 kvcPostgre::FoldedIdentifier(ToName));
}

void TkvcPGConnection::TerminateConnections(const std::string& Resource) {
    std::unique_ptr<TkvcSQLConnection> maintenance = Clone("postgres", false);
    if (!maintenance) throw EkvcException("Postgre maintenance connection could not be made");
    maintenance->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = maintenance->CreateTransaction();
    // Not the maintenance session itself, when Resource is "postgres".
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select pg_terminate_backend(pid) from pg_stat_activity where datname = ?name and pid <> pg_backend_pid()");
    kvFields::WriteAsString(command->Param("name"), Resource);
    command->Execute();
}

std::unique_ptr<TStringList> TkvcPGConnection::EnumDatabases() {
    try {
        auto list = std::make_unique<TStringList>();
        std::unique_ptr<TkvcPGTransaction> transaction = CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select datname from pg_database where datistemplate = false");
        while (command->Fetch())
            list->Add(kvFields::ReadAsString(command->Field("datname")));
        return list;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string TkvcPGConnection::UniqueDBName(const std::string& Base) {
    if (!IsDatabaseExists(Base)) return Base;
    for (Integer n = 1;; ++n) {
        const std::string name = Base + std::to_string(n);
        if (!IsDatabaseExists(name)) return name;
    }
}

// --- advisory locks --------------------------------------------------------------------------

namespace {

bool FirstBoolean(TkvcPGConnection& Connection, const std::string& SQL, Integer ID) {
    std::unique_ptr<TkvcPGTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
    kvFields::WriteAsInteger(command->Param("id"), ID);
    if (!command->Execute(true) || command->Fields() == nullptr || command->Fields()->Count() == 0) return false;
    return kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

} // namespace

bool TkvcPGConnection::TryAdvisoryLock(Integer ID) {
    return FirstBoolean(*this, "select pg_try_advisory_lock(?id::integer)", ID);
}

bool TkvcPGConnection::AdvisoryUnlock(Integer ID) {
    return FirstBoolean(*this, "select pg_advisory_unlock(?id::integer)", ID);
}

// --- large objects -----------------------------------------------------------------------------

// Large-object descriptors live until the end of the server transaction, so
// work on an idle session runs inside a transaction of its own.
template <typename F> auto TkvcPGConnection::InOwnTransaction(F&& Work) {
    CheckActive();
    FinishPipeline(FHandle);
    auto lock = LockCalls();
    if (pq::PQtransactionStatus(FHandle) != PQTRANS_IDLE) return Work();
    ExecuteOn(FHandle, "begin");
    const rtl::TScopeFail rollback([this]() noexcept {
        try {
            ExecuteOn(FHandle, "rollback");
        } catch (...) {
            // The first error is the one to report.
        }
    });
    auto result = Work();
    ExecuteOn(FHandle, "commit");
    return result;
}

namespace {

// Removes an object made by a call that then failed; a failure here is not
// reported over the first one.
void DiscardLargeObject(PGconn* Session, Oid AOid) {
    try {
        pq::lo_unlink(Session, AOid);
    } catch (...) {
    }
}

} // namespace

Oid TkvcPGConnection::loCopy(TkvcPGConnection& Source, Oid AOid) {
    return InOwnTransaction([&] {
        return Source.InOwnTransaction([&]() -> Oid {
            const Oid copy = pq::lo_creat(FHandle, kvcINV_READWRITE);
            if (copy == InvalidOid) return InvalidOid;
            {
                const rtl::TScopeFail discard([this, copy]() noexcept { DiscardLargeObject(FHandle, copy); });
                const int target = pq::lo_open(FHandle, copy, kvcINV_WRITE);
                if (target < 0) RaiseLargeObject(FHandle, "open of the copy failed");
                const int source = pq::lo_open(Source.FHandle, AOid, kvcINV_READ);
                if (source < 0) RaiseLargeObject(Source.FHandle, "open of " + std::to_string(AOid) + " failed");
                std::array<char, kLargeObjectChunk> buffer{};
                for (;;) {
                    const int read = pq::lo_read(Source.FHandle, source, buffer.data(), buffer.size());
                    if (read < 0) RaiseLargeObject(Source.FHandle, "read failed");
                    if (read > 0 && pq::lo_write(FHandle, target, buffer.data(), static_cast<size_t>(read)) != read)
                        RaiseLargeObject(FHandle, "write failed");
                    if (read < kLargeObjectChunk) break;
                }
            }
            return copy;
        });
    });
}

Oid TkvcPGConnection::loCopy(Oid AOid) {
    return loCopy(*this, AOid);
}

Int64 TkvcPGConnection::loExport(Oid AOid, TStream& Stream) {
    if (AOid == InvalidOid) return 0;
    return InOwnTransaction([&]() -> Int64 {
        const int source = pq::lo_open(FHandle, AOid, kvcINV_READ);
        if (source < 0) return -1;
        std::array<char, kLargeObjectChunk> buffer{};
        Int64 total = 0;
        for (;;) {
            const int read = pq::lo_read(FHandle, source, buffer.data(), buffer.size());
            if (read < 0) RaiseLargeObject(FHandle, "read failed");
            if (read > 0) Stream.WriteBuffer(buffer.data(), read);
            total += read;
            if (read < kLargeObjectChunk) break;
        }
        return total;
    });
}

Int64 TkvcPGConnection::loExport(Oid AOid, const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    return loExport(AOid, stream);
}

Oid TkvcPGConnection::loImport(TStream& Stream, Oid AOid) {
    return InOwnTransaction([&]() -> Oid {
        const Oid made = AOid != InvalidOid ? pq::lo_create(FHandle, AOid) : pq::lo_creat(FHandle, kvcINV_READWRITE);
        if (made == InvalidOid) {
            if (AOid != InvalidOid) RaiseLargeObject(FHandle, "create of " + std::to_string(AOid) + " failed");
            return InvalidOid;
        }
        {
            const rtl::TScopeFail discard([this, made]() noexcept { DiscardLargeObject(FHandle, made); });
            const int target = pq::lo_open(FHandle, made, kvcINV_WRITE);
            if (target < 0) RaiseLargeObject(FHandle, "open failed");
            std::vector<char> buffer(static_cast<size_t>(FImportChunk));
            for (;;) {
                const int32_t read = Stream.Read(buffer.data(), FImportChunk);
                if (read > 0 && pq::lo_write(FHandle, target, buffer.data(), static_cast<size_t>(read)) != read)
                    RaiseLargeObject(FHandle, "write failed");
                if (read < FImportChunk) break;
            }
        }
        return made;
    });
}

Oid TkvcPGConnection::loImport(const std::string& FileName) {
    if (!std::filesystem::is_regular_file(FileName)) return InvalidOid;
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    return loImport(stream, InvalidOid);
}

int TkvcPGConnection::loUnlink(Oid AOid) {
    CheckActive();
    FinishPipeline(FHandle);
    auto lock = LockCalls();
    return pq::lo_unlink(FHandle, AOid);
}

// --- transaction ------------------------------------------------------------------------------

TkvcPGTransaction::TkvcPGTransaction(TkvcConnection* Connection) : TkvcSQLTransaction(Connection) {}

TkvcPGTransaction::~TkvcPGTransaction() {
    // The stop below ends the server transaction, and it must not raise from
    // here: errors still pipelined are read and dropped first.
    if (TkvcPGConnection* connection = Active() ? Connection() : nullptr;
        connection != nullptr && FIsolated && connection->StartCount() <= 1)
        connection->AbandonPipeline();
    BeforeDestruction();
    CloseOwnSession();
}

TkvcPGConnection* TkvcPGTransaction::Connection() const {
    TkvcConnection* connection = TkvcTransaction::Connection();
    if (connection == nullptr) return nullptr;
    auto* pg = dynamic_cast<TkvcPGConnection*>(connection);
    if (pg == nullptr) throw EInvalidCast("The connection of a PostgreSQL transaction is " + connection->ClassName());
    return pg;
}

PGconn* TkvcPGTransaction::GetDBHandle() {
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    if (FIsolated) {
        connection->CheckActive();
        return connection->Handle();
    }
    if (FDBHandle == nullptr) {
        FDBHandle = kvcPostgre::OpenSession(connection->Settings());
        FDBHandleSerial = kvcPostgre::NewSessionSerial();
        pq::PQsetNoticeProcessor(FDBHandle, &TkvcPGConnection::NoticeProcessor, connection);
    }
    return FDBHandle;
}

uint64_t TkvcPGTransaction::SessionSerial() const {
    if (FDBHandle != nullptr) return FDBHandleSerial;
    const TkvcPGConnection* connection = FIsolated ? Connection() : nullptr;
    return connection != nullptr ? connection->SessionSerial() : 0;
}

void TkvcPGTransaction::CloseOwnSession() {
    if (FDBHandle == nullptr) return;
    try {
        if (TkvcPGConnection* connection = Connection()) connection->DropStreams(FDBHandle);
    } catch (...) {
        // A transaction without its connection has no streams to end.
    }
    try {
        pq::PQfinish(FDBHandle);
    } catch (...) {
        // Closing never fails the caller.
    }
    FDBHandle = nullptr;
    kvcPostgre::ForgetDeferredDrops(FDBHandleSerial);
    FDBHandleSerial = 0;
}

void TkvcPGTransaction::SetExclusive(bool Value) {
    if (Value == FExclusive) return;
    if (Active()) throw EkvcException("You can not set Exclusive when Transaction active");
    FExclusive = Value;
}

bool TkvcPGTransaction::PipelinesOn(const TkvcPGConnection& Connection) const {
    return FPipelined && (FPipelinedByCaller || !Connection.UseLock());
}

void TkvcPGTransaction::SetIsolated(bool Value) {
    if (Value == FIsolated) return;
    CheckInactive();
    CloseOwnSession();
    FIsolated = Value;
}

void TkvcPGTransaction::Execute(const std::string& SQL) {
    TkvcPGConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    // The server has aborted the transaction (or the session is gone).
    const rtl::TScopeFail markFailed([this]() noexcept { MarkFailed(); });
    connection->ExecuteOn(GetDBHandle(), SQL);
}

std::string TkvcPGTransaction::NewToken() {
    static std::atomic<uint32_t> counter{0};
    return "kivolib_" + std::to_string(counter.fetch_add(1) + 1);
}

namespace {

constexpr const char* kBeginSQL = "begin isolation level read committed";

// COMMIT after statements still pipelined on Session goes into the pipeline
// behind them, before its sync, and with Retaining the next transaction's
// begin behind it (Begun then): their answers and the commit's come in one
// round trip, the first error among them raised (a statement's error leaves
// COMMIT unrun, the server transaction failed, as when it is raised before
// COMMIT is sent; a failed COMMIT leaves the begin unrun). False, with
// nothing sent, outside pipeline mode.
bool CommitInPipeline(TkvcPGConnection& Connection, PGconn* Session, bool Retaining, bool& Begun) {
    Begun = false;
    TkvcPGPipeline* pipeline = Connection.Pipeline();
    if (pipeline == nullptr || !pipeline->Running() || pipeline->HasError() || Session != pipeline->Session())
        return false;
    {
        auto lock = Connection.LockCalls();
        if (pq::PQsendQueryParams(Session, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
        pipeline->Sent(nullptr, 0);
        Begun = Retaining && pq::PQsendQueryParams(Session, kBeginSQL, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (Begun) pipeline->Sent(nullptr, 0);
    }
    Connection.FinishPipeline(Session);
    return true;
}

} // namespace

void TkvcPGTransaction::DoStart() {
    Execute(std::string(kBeginSQL) + ";");
}

void TkvcPGTransaction::DoStop(TkvcTransactionAction Action, bool Retaining) {
    {
        const rtl::TScopeFail endFailed([this, Retaining]() noexcept { EndFailedStop(Retaining); });
        if (Action == sdaCommit && Failed()) {
            // The server would answer COMMIT of an aborted transaction with a
            // rollback reported as success.
            if (Connection() != nullptr) Connection()->AbandonPipeline();
            Execute("ROLLBACK");
            throw EkvcException("Postgre command: the transaction was rolled back, a statement of it failed");
        }
        // What a rollback undoes needs no error of its own.
        if (Action == sdaRollback && Connection() != nullptr) Connection()->AbandonPipeline();
        bool committed = false;
        bool begun = false;
        if (Action == sdaCommit && Connection() != nullptr) {
            const rtl::TScopeFail markFailed([this]() noexcept { MarkFailed(); });
            committed = CommitInPipeline(*Connection(), GetDBHandle(), Retaining, begun);
        }
        if (!committed) Execute(Action == sdaCommit ? "COMMIT" : "ROLLBACK");
        if (Retaining && !begun) DoStart();
    }
    if (!Retaining) CloseOwnSession();
    if (TkvcPGConnection* connection = Connection()) connection->ShowNotices(Action == sdaCommit);
}

// After a failed COMMIT or ROLLBACK nothing of the transaction stays open on
// the server; a retaining stop begins a new one, as its caller expects to go
// on inside a transaction. Failures here are not reported over the first one.
void TkvcPGTransaction::EndFailedStop(bool Retaining) noexcept {
    try {
        PGconn* session = GetDBHandle();
        const PGTransactionStatusType status = pq::PQtransactionStatus(session);
        if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) Connection()->ExecuteOn(session, "ROLLBACK");
        if (Retaining) DoStart();
    } catch (...) {
    }
    if (!Retaining) CloseOwnSession();
}

std::unique_ptr<TkvcSQLCommand> TkvcPGTransaction::DoCreateCommand() {
    return rtl::New<TkvcPGCommand>();
}
