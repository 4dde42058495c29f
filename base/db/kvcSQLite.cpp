#include "base/db/kvcSQLite.h"

#include "base/db/kvcDB.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sl = kvcSQLiteHeader;

namespace {

const TkvcEngine* const Registered =
    kvcDB::Engines().RegisterConnection("SQLite", "SQLite Database", TkvcConnectionClass::Of<TkvcSQLiteConnection>());

// The file of a database name: both path separators are accepted.
std::string DatabaseFile(const std::string& Name) {
    return kvUtils::ToUnixPathDelimiter(Name);
}

bool FileExists(const std::string& Path) {
    std::error_code error;
    return !Path.empty() && std::filesystem::is_regular_file(Path, error);
}

// SQLite's message of the last failure on Handle.
std::string ErrorText(sqlite3* Handle) {
    const char* text = sl::sqlite3_errmsg(Handle);
    return text ? text : std::string();
}

// "sqlite: <message>", then " - <context>" unless the context is empty or
// only repeats the message.
std::string ErrorMessage(const std::string& Message, const std::string& Context) {
    std::string text = "sqlite: " + Message;
    if (!Context.empty() && Context != Message) text += " - " + Context;
    return text;
}

bool IsDateDeclaration(const std::string& Declared) {
    return rtl::SameText(Declared, "date") || rtl::SameText(Declared, "datetime") ||
           rtl::SameText(Declared, "timestamp");
}

// The data type of a result column from the storage class of its first value
// and its declared type. A date column stays one whichever form SQLite holds
// its value in (a Julian number or ISO text), also when the first value is
// NULL; otherwise the values of one column would come back as dates or as
// raw numbers depending on the first row.
TkvDataType ColumnDataType(int StorageClass, const std::string& Declared) {
    switch (StorageClass) {
    case SQLITE_INTEGER:
        return IsDateDeclaration(Declared) ? dtDate : dtInteger;
    case SQLITE_FLOAT:
        return IsDateDeclaration(Declared) ? dtDateTime : dtFloat;
    case SQLITE_TEXT:
    case SQLITE_NULL:
        if (rtl::SameText(Declared, "blob")) return dtBlob;
        if (rtl::SameText(Declared, "date")) return dtDate;
        if (IsDateDeclaration(Declared)) return dtDateTime;
        return StorageClass == SQLITE_TEXT ? dtString : dtUnknown;
    case SQLITE_BLOB:
        return dtBlob;
    default:
        return dtUnknown;
    }
}

// The day number of a Julian day number. A Julian number holds a time of day
// only to some ten microseconds; rounded to the millisecond (the finest a
// date-time carries), a value comes back as it was written.
TDateTime FromJulianDay(double Julian) {
    const double day = Julian - kvcSQLite::JulianDayDelta;
    return TDateTime(std::round(day * rtl::MSecsPerDay) / rtl::MSecsPerDay);
}

bool IsDateType(TkvDataType DataType) {
    return DataType == dtDate || DataType == dtTime || DataType == dtDateTime;
}

TBytes BytesOf(const void* Data, int Size) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    return Size > 0 && bytes != nullptr ? TBytes(bytes, bytes + Size) : TBytes();
}

} // namespace

namespace kvcSQLite {

std::string SQLiteJournalModeToStr(TkvcJournalMode Value) {
    switch (Value) {
    case jrmTruncate:
        return "TRUNCATE";
    case jrmPersist:
        return "PERSIST";
    case jrmMemory:
        return "MEMORY";
    case jrmWal:
        return "WAL";
    case jrmOff:
        return "OFF";
    default:
        return "DELETE";
    }
}

std::string SQLiteTempStoreToStr(TkvcTempStore Value) {
    switch (Value) {
    case tmpFile:
        return "1";
    case tmpMemory:
        return "2";
    default:
        return "0";
    }
}

std::string SQLiteSynchronousToStr(TkvcSynchronous Value) {
    switch (Value) {
    case syncOFF:
        return "OFF";
    case syncNormal:
        return "NORMAL";
    default:
        return "FULL";
    }
}

} // namespace kvcSQLite

// --- TkvcSQLiteConnection --------------------------------------------------------

TkvcSQLiteConnection::TkvcSQLiteConnection() = default;

TkvcSQLiteConnection::~TkvcSQLiteConnection() {
    // A destructor cannot pass a failure on (C++ would end the process), so a
    // transaction that fails to stop here, or a file that cannot be closed,
    // is left to SQLite: an open transaction is rolled back when the file
    // closes, and close_v2 closes the file once the statements of commands
    // that outlive the connection are finalized.
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
    if (FDBHandle != nullptr) {
        sl::sqlite3_close_v2(FDBHandle);
        FDBHandle = nullptr;
    }
}

void TkvcSQLiteConnection::DoInit() {
    TkvcSQLConnection::DoInit();
    sl::LoadSQLite();
}

void TkvcSQLiteConnection::CheckDisconnectedFor(const char* Setting, bool Changes) const {
    if (Changes && GetConnected())
        throw EkvcException(std::string("You can not set ") + Setting + " when Transaction active");
}

void TkvcSQLiteConnection::SetExclusive(bool Value) {
    CheckDisconnectedFor("Exclusive", Value != FExclusive);
    FExclusive = Value;
}

void TkvcSQLiteConnection::SetJournalMode(TkvcJournalMode Value) {
    CheckDisconnectedFor("JournalMode", Value != FJournalMode);
    FJournalMode = Value;
}

void TkvcSQLiteConnection::SetReadCommited(bool Value) {
    CheckDisconnectedFor("ReadCommited", Value != FReadCommited);
    FReadCommited = Value;
}

void TkvcSQLiteConnection::SetTempStore(TkvcTempStore Value) {
    CheckDisconnectedFor("TempStore", Value != FTempStore);
    FTempStore = Value;
}

void TkvcSQLiteConnection::CheckError(int Code, const std::string& Context) const {
    if (Code == SQLITE_OK) return;
    throw EkvcException(ErrorMessage(ErrorText(FDBHandle), Context));
}

void TkvcSQLiteConnection::DropHandle() {
    if (FDBHandle == nullptr) return;
    sl::sqlite3_close(FDBHandle);
    FDBHandle = nullptr;
}

void TkvcSQLiteConnection::DoConnect() {
    const std::string path = DatabaseFile(Resource());
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_SHAREDCACHE;
    const bool creating = !FileExists(path);
    if (creating) {
        if (!FAutoCreate) throw EkvcException("Database not exist: \"" + path + "\"");
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* handle = nullptr;
    const int result = sl::sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    FDBHandle = handle;
    // SQLite hands out a handle even when opening fails; a connection that
    // failed to open (or to take its settings) must not look connected.
    if (result != SQLITE_OK) {
        const std::string message = ErrorMessage(ErrorText(FDBHandle), path);
        DropHandle();
        throw EkvcException(message);
    }
    {
        const rtl::TScopeFail drop([this]() noexcept { DropHandle(); });
        InitPragma();
    }
    if (creating) SetState(cstCreated);
}

void TkvcSQLiteConnection::InitPragma() {
    Execute("PRAGMA encoding=\"UTF-8\"");
    Execute("PRAGMA foreign_keys=ON");
    Execute(FExclusive ? "PRAGMA locking_mode=EXCLUSIVE" : "PRAGMA locking_mode=NORMAL");
    if (FExclusive) Execute("PRAGMA TEMP_STORE=" + kvcSQLite::SQLiteTempStoreToStr(FTempStore));
    Execute("PRAGMA journal_mode=" + kvcSQLite::SQLiteJournalModeToStr(FJournalMode));
    Execute("PRAGMA synchronous=" + kvcSQLite::SQLiteSynchronousToStr(FSynchronous));
}

void TkvcSQLiteConnection::DoDisconnect() {
    CheckError(sl::sqlite3_close(FDBHandle));
    FDBHandle = nullptr;
}

void TkvcSQLiteConnection::DoExecute(const std::string& SQL) {
    char* error = nullptr;
    const int result = sl::sqlite3_exec(FDBHandle, SQL.c_str(), nullptr, nullptr, &error);
    std::string errorText;
    if (error != nullptr) {
        errorText = error;
        sl::sqlite3_free(error);
    }
    CheckError(result, errorText.empty() ? SQL : errorText);
}

std::unique_ptr<TkvcSQLTransaction> TkvcSQLiteConnection::DoCreateTransaction() {
    return rtl::New<TkvcSQLiteTransaction>(this);
}

std::string TkvcSQLiteConnection::GetNextIDSQL(const std::string& Name, Integer /*Step*/) {
    throw EkvcException("NextID is not supported in SQLite: it has no sequences (asked for " + Name + ")");
}

bool TkvcSQLiteConnection::IsDatabaseExists(const std::string& Name) {
    return FileExists(DatabaseFile(Name));
}

void TkvcSQLiteConnection::CreateDatabase(const std::string& /*Name*/, bool /*CheckExists*/) {}

void TkvcSQLiteConnection::DropDatabase(const std::string& Name, bool CheckExists) {
    const std::string path = DatabaseFile(Name);
    if (CheckExists && !FileExists(path)) return;
    std::error_code error;
    // On Linux an open file can be deleted; what the connection then writes
    // would go nowhere.
    if (GetConnected() && std::filesystem::equivalent(path, DatabaseFile(Resource()), error))
        throw EkvcException("sqlite: can not drop the open database \"" + path + "\"");
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, error);
    if (!std::filesystem::remove(path, error) && error)
        throw EkvcException("sqlite: can not delete \"" + path + "\": " + error.message());
}

void TkvcSQLiteConnection::Vacuum() {
    if (GetConnected()) Execute("vacuum");
}

void TkvcSQLiteConnection::Interrupt() {
    if (FDBHandle != nullptr) sl::sqlite3_interrupt(FDBHandle);
}

std::string TkvcSQLiteConnection::GetVersion() const {
    const char* version = sl::sqlite3_version ? sl::sqlite3_version() : nullptr;
    return version ? version : std::string();
}

// --- TkvcSQLiteTransaction -------------------------------------------------------

TkvcSQLiteTransaction::~TkvcSQLiteTransaction() {
    // See ~TkvcSQLiteConnection: a stop that fails here cannot be reported.
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
}

TkvcSQLiteConnection* TkvcSQLiteTransaction::Connection() const {
    return kvcCommons::CheckedCast<TkvcSQLiteConnection>(TkvcSQLTransaction::Connection(),
                                                         "The connection of a SQLite transaction");
}

TkvcSQLiteConnection& TkvcSQLiteTransaction::CheckedConnection() const {
    TkvcSQLiteConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    connection->CheckActive();
    return *connection;
}

void TkvcSQLiteTransaction::Execute(const std::string& SQL) {
    const rtl::TScopeFail markFailed([this]() noexcept { MarkFailed(); });
    CheckedConnection().Execute(SQL);
}

Int64 TkvcSQLiteTransaction::GetLastRowID() const {
    CheckActive();
    return sl::sqlite3_last_insert_rowid(CheckedConnection().DBHandle());
}

Integer TkvcSQLiteTransaction::GetRowsChanged() const {
    CheckActive();
    return sl::sqlite3_changes(CheckedConnection().DBHandle());
}

void TkvcSQLiteTransaction::DoStart() {
    CheckedConnection().Execute("BEGIN");
}

void TkvcSQLiteTransaction::DoStop(TkvcTransactionAction Action, bool Retaining) {
    TkvcSQLiteConnection& connection = CheckedConnection();
    const rtl::TScopeFail endFailed(
        [this, &connection, Retaining]() noexcept { EndFailedStop(connection, Retaining); });
    connection.Execute(Action == sdaCommit ? "COMMIT" : "ROLLBACK");
    if (Retaining) connection.Execute("BEGIN");
}

// A COMMIT that failed (a deferred constraint, a busy database) leaves the
// transaction open: it is rolled back, so that nothing of it can be committed
// by later work; a retaining stop begins a new one, as its caller expects to
// go on inside a transaction. Failures here are not reported over the first.
void TkvcSQLiteTransaction::EndFailedStop(TkvcSQLiteConnection& Connection, bool Retaining) noexcept {
    try {
        if (sl::sqlite3_get_autocommit(Connection.DBHandle()) == 0) Connection.Execute("ROLLBACK");
        if (Retaining) Connection.Execute("BEGIN");
    } catch (...) {
    }
}

std::unique_ptr<TkvcSQLCommand> TkvcSQLiteTransaction::DoCreateCommand() {
    return rtl::New<TkvcSQLiteCommand>();
}

// --- TkvcSQLiteBind --------------------------------------------------------------

void TkvcSQLiteBind::AllocBuffer(const void* Data, Integer Size, bool ZeroTerminated) {
    FreeBuffer();
    const Integer size = Size + (ZeroTerminated ? 1 : 0);
    if (size <= 0) return;
    FBuffer = std::make_unique<char[]>(static_cast<size_t>(size));
    FBufferSize = size;
    if (Size > 0 && Data != nullptr) std::memcpy(FBuffer.get(), Data, static_cast<size_t>(Size));
}

void TkvcSQLiteBind::FreeBuffer() {
    FBuffer.reset();
    FBufferSize = 0;
}

// --- TkvcSQLiteCommand -----------------------------------------------------------

TkvcSQLiteCommand::~TkvcSQLiteCommand() {
    // Closing finalizes the statement; a failure cannot be reported here.
    try {
        BeforeDestruction();
    } catch (const std::exception&) {
    }
}

TkvcSQLiteTransaction* TkvcSQLiteCommand::Transaction() const {
    return kvcCommons::CheckedCast<TkvcSQLiteTransaction>(TkvcSQLCommand::Transaction(),
                                                          "The transaction of a SQLite command");
}

TkvcSQLiteConnection* TkvcSQLiteCommand::Connection() const {
    const TkvcSQLiteTransaction* transaction = Transaction();
    return transaction ? transaction->Connection() : nullptr;
}

Int64 TkvcSQLiteCommand::GetLastRowID() {
    CheckTransaction();
    return Transaction()->GetLastRowID();
}

Integer TkvcSQLiteCommand::GetRowsChanged() {
    CheckTransaction();
    return Transaction()->GetRowsChanged();
}

bool TkvcSQLiteCommand::CorrectDateTime() const {
    const TkvcSQLiteConnection* connection = Connection();
    return connection == nullptr || connection->CorrectDateTime();
}

bool TkvcSQLiteCommand::DatabaseOpen() const {
    const TkvcSQLiteConnection* connection = Connection();
    return FDB != nullptr && connection != nullptr && connection->DBHandle() == FDB;
}

void TkvcSQLiteCommand::CheckError(int Code) {
    if (Code == SQLITE_OK) return;
    // The database is there while the command holds a statement of it (or
    // its connection holds it open).
    const std::string message =
        FStatment != nullptr || DatabaseOpen() ? ErrorText(FDB) : std::string(sl::sqlite3_errstr(Code));
    std::string context;
    if (FStatment != nullptr) {
        const bool open = DatabaseOpen();
        const int finalized = sl::sqlite3_finalize(FStatment);
        FStatment = nullptr;
        // A file whose connection is gone closes with its last statement.
        if (finalized != SQLITE_OK && open) context = ErrorText(FDB);
    }
    throw EkvcException(ErrorMessage(message, context));
}

void TkvcSQLiteCommand::DoPrepare() {
    TkvcSQLiteConnection* connection = Connection();
    if (connection == nullptr) throw EkvcException("Connection is not connected");
    connection->CheckActive();
    if (FStatment != nullptr) DoClose();
    FLastStepResult = 0;
    FDB = connection->DBHandle();
    const std::string sql = GetProcessedSQL();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The v2 form: a statement SQLite prepares again by itself when the
    // schema changed since (a table made or dropped by anyone), instead of
    // failing with "database schema has changed".
    const int result = sl::sqlite3_prepare_v2(FDB, sql.c_str(), -1, &statement, &tail);
    FStatment = statement;
    FTail = tail ? tail : "";
    CheckError(result);
}

void TkvcSQLiteCommand::BindValue(int Index, TkvcSQLiteBind& Bind, const Variant& Value) {
    // Switched on as a number: the byte array kind is no member of TVarType.
    switch (static_cast<int>(Value.VarType())) {
    case varNull:
        CheckError(sl::sqlite3_bind_null(FStatment, Index));
        return;
    case varInteger:
        CheckError(sl::sqlite3_bind_int(FStatment, Index, Value.AsInteger()));
        return;
    case varInt64:
        CheckError(sl::sqlite3_bind_int64(FStatment, Index, Value.AsInt64()));
        return;
    case varBoolean:
        CheckError(sl::sqlite3_bind_int(FStatment, Index, Value.AsBoolean() ? 1 : 0));
        return;
    case varDouble:
        CheckError(sl::sqlite3_bind_double(FStatment, Index, Value.AsDouble()));
        return;
    case varCurrency:
        CheckError(
            sl::sqlite3_bind_double(FStatment, Index, static_cast<double>(Value.AsCurrency().Raw()) / Currency::Scale));
        return;
    case varDate: {
        const double day = Value.AsDateTime();
        CheckError(
            sl::sqlite3_bind_double(FStatment, Index, CorrectDateTime() ? day + kvcSQLite::JulianDayDelta : day));
        return;
    }
    case varByteArray: {
        // Bytes as a blob: as text they would end at their first zero byte.
        const TBytes bytes = Value.AsBytes();
        Bind.AllocBuffer(bytes.data(), static_cast<Integer>(bytes.size()), false);
        if (Bind.BufferAllocated())
            CheckError(sl::sqlite3_bind_blob(FStatment, Index, Bind.Buffer(), Bind.BufferSize(), SQLITE_STATIC));
        else
            CheckError(sl::sqlite3_bind_null(FStatment, Index));
        return;
    }
    default: {
        const std::string text = Value.AsString();
        Bind.AllocBuffer(text.data(), static_cast<Integer>(text.size()), true);
        // An empty text is stored as NULL, unless values go as stored. The
        // length is given, so a text holding a zero character is kept whole.
        if (Bind.BufferSize() > 1 || (FStorageValues && Bind.BufferAllocated()))
            CheckError(sl::sqlite3_bind_text(FStatment, Index, Bind.Buffer(), Bind.BufferSize() - 1, SQLITE_STATIC));
        else
            CheckError(sl::sqlite3_bind_null(FStatment, Index));
        return;
    }
    }
}

void TkvcSQLiteCommand::ApplyParams() {
    for (TkvcBind* bind : Binds())
        static_cast<TkvcSQLiteBind*>(bind)->FreeBuffer();
    int index = 1;
    for (TkvcBind* bind : Binds()) {
        const Variant value = bind->Param() ? bind->Param()->GetValue() : Variant();
        BindValue(index++, *static_cast<TkvcSQLiteBind*>(bind), value);
    }
}

void TkvcSQLiteCommand::DoExecute() {
    // A failure finalized the statement; running the command again prepares
    // it again rather than doing nothing.
    if (FStatment == nullptr) DoPrepare();
    // A text of comments or blanks only gives no statement and no rows.
    if (FStatment == nullptr) {
        HitDone();
        return;
    }
    CheckError(sl::sqlite3_reset(FStatment));
    ApplyParams();
    FLastStepResult = sl::sqlite3_step(FStatment);
    if (FLastStepResult == SQLITE_DONE) {
        HitDone();
        CheckError(sl::sqlite3_reset(FStatment));
    } else if (FLastStepResult != SQLITE_ROW) {
        // Raised here, so that an execute without loading the first row
        // reports it too.
        CheckError(FLastStepResult);
    }
}

void TkvcSQLiteCommand::DoNext() {
    // Stepping a finished statement would run it again from the start.
    if (Done()) return;
    if (!Ready()) {
        if (FStatment == nullptr) {
            HitDone();
            return;
        }
        FLastStepResult = sl::sqlite3_step(FStatment);
    }
    switch (FLastStepResult) {
    case SQLITE_ROW:
        if (Ready()) FetchColumns();
        FetchValues();
        break;
    case SQLITE_DONE:
        HitDone();
        CheckError(sl::sqlite3_reset(FStatment));
        break;
    default:
        CheckError(FLastStepResult);
    }
}

void TkvcSQLiteCommand::DoClose() {
    if (FStatment == nullptr) return;
    const bool open = DatabaseOpen();
    const int result = sl::sqlite3_finalize(FStatment);
    FStatment = nullptr;
    if (result != SQLITE_OK)
        throw EkvcException(ErrorMessage(open ? ErrorText(FDB) : std::string(sl::sqlite3_errstr(result)), {}));
}

void TkvcSQLiteCommand::FetchColumns() {
    SetFields(nullptr);
    Columns().Clear();
    const int count = sl::sqlite3_column_count(FStatment);
    for (int i = 0; i < count; ++i) {
        const char* name = sl::sqlite3_column_name(FStatment, i);
        const char* declared = sl::sqlite3_column_decltype(FStatment, i);
        const std::string declaredType = declared ? declared : "";
        TkvcColumn* column = Columns().Add(i, kvUtils::DequoteStr(name ? name : ""),
                                           ColumnDataType(sl::sqlite3_column_type(FStatment, i), declaredType));
        column->SetMetaType(declaredType);
    }
    // One set of fields serves every row, so that a field taken from the
    // command stays valid while the rows go by.
    std::unique_ptr<TkvcFields> fields = CreateFields(&Columns());
    for (TkvcColumn* column : Columns())
        fields->Add(column)->SetDataType(column->DataType());
    SetFields(std::move(fields));
}

void TkvcSQLiteCommand::FetchValues() {
    const bool correct = CorrectDateTime();
    for (Int64 i = 0; i < Columns().Count(); ++i) {
        const int index = static_cast<int>(i);
        const TkvcColumn* column = Columns().Items(i);
        const bool dateColumn = !FStorageValues && IsDateType(column->DataType());
        Variant value;
        switch (sl::sqlite3_column_type(FStatment, index)) {
        case SQLITE_INTEGER: {
            const Int64 number = sl::sqlite3_column_int64(FStatment, index);
            if (dateColumn)
                value = TDateTime(correct ? std::trunc(static_cast<double>(number) - kvcSQLite::JulianDayDelta)
                                          : static_cast<double>(number));
            else
                value = number;
            break;
        }
        case SQLITE_FLOAT: {
            const double number = sl::sqlite3_column_double(FStatment, index);
            if (dateColumn)
                value = correct ? FromJulianDay(number) : TDateTime(number);
            else
                value = number;
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sl::sqlite3_column_text(FStatment, index));
            const int size = sl::sqlite3_column_bytes(FStatment, index);
            const std::string_view content(text ? text : "", text ? static_cast<size_t>(size) : 0);
            if (!FStorageValues && rtl::SameText(column->MetaType(), "blob"))
                value = BytesOf(content.data(), static_cast<int>(content.size()));
            else if (dateColumn)
                value = kvUtils::ISOStrToDate(content, '-');
            else
                value = std::string(content);
            break;
        }
        case SQLITE_BLOB: {
            const void* data = sl::sqlite3_column_blob(FStatment, index);
            value = BytesOf(data, sl::sqlite3_column_bytes(FStatment, index));
            break;
        }
        default:
            value = Variant::Null();
            break;
        }
        Fields()->Items(i)->SetValue(value);
    }
}
