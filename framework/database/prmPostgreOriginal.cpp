// The framework's PostgreSQL engine over the database layer's one.

#include "framework/database/prmPostgreOriginal.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

#include "base/db/kvcSQLModes.h"

#include "base/commons/kvFields.h"

#include <atomic>

namespace prmPostgreOriginal {

namespace {

constexpr int kLargeObjectChunk = 2048;

// The setters of TkvcPostgreField share this one raise, so that a write fails with the same
// message whatever type is written.
[[noreturn]] void RaiseSetField() {
    throw Exception("msgErrorSetField");
}

// A database name as written: in double quotes, inner ones doubled.
std::string QuotedName(const std::string& Name) {
    // Identifiers cannot be bound as parameters, so the statements that create, drop and rename
    // databases rely on this quoting: my"db is written as "my""db".
    return TPostgreMode().QuoteField(Name);
}

constexpr int32_t kInt8Type = 20, kOidType = 26;

// Values past 32 bits (bigint, and oid, which is unsigned 32-bit) are 64-bit
// integers: read as 32-bit they would be cut.
void TypeWideIntegers(TkvcColumn& Column) {
    // An oid of 3000000000 is past 2147483647, the largest signed 32-bit number. A column of
    // another class than the layer's PostgreSQL one keeps its type.
    const auto* column = dynamic_cast<const ::TkvcPGColumn*>(&Column);
    if (column != nullptr && (column->PGType() == kInt8Type || column->PGType() == kOidType)) Column.SetDataType(dtBig);
}

} // namespace

std::string NoticesMessage(const TkvcPGNoticeItems& Notices) {
    std::string text;
    for (const TkvcPGNotice* notice : Notices) {
        const std::string shown = notice->DisplayText();
        if (shown.empty()) continue;
        // The separator is written before a text and not after it, so skipped notices leave no
        // trace: "a", "" and "b" give "a", a carriage return, a space and "b".
        if (!text.empty()) text += "\r ";
        text += shown;
    }
    return text;
}

// --- connection ------------------------------------------------------------------------------

TkvcPGConnection::TkvcPGConnection() {
    SetImportChunk(kLargeObjectChunk);
}

TkvcPGConnection::~TkvcPGConnection() {
    // Transactions still open end while this class's hooks can be reached.
    BeforeDestruction();
}

// The unchecked cast holds as long as DoCreateTransaction makes this namespace's
// TkvcPGTransaction; an override has to keep to that.
std::unique_ptr<TkvcPGTransaction> TkvcPGConnection::CreateTransaction() {
    std::unique_ptr<TkvcSQLTransaction> made = DoCreateTransaction();
    return std::unique_ptr<TkvcPGTransaction>(static_cast<TkvcPGTransaction*>(made.release()));
}

std::unique_ptr<TkvcSQLTransaction> TkvcPGConnection::DoCreateTransaction() {
    return rtl::New<TkvcPGTransaction>(this);
}

void TkvcPGConnection::DoConnect() {
    // Only the layer's EkvcException is turned into the framework's EprmException; other
    // exceptions pass through unchanged.
    try {
        ::TkvcPGConnection::DoConnect();
    } catch (const EkvcException& e) {
        // The layer's message, which never holds the password.
        throw EprmException(e.what());
    }
}

void TkvcPGConnection::DoResetConnection(PGresult* /*Result*/, bool& Handled) {
    // The command's error is the one to report, whether or not the host's
    // routine brought the session back.
    try {
        Reconnect();
    } catch (const std::exception& e) {
        kvcCommons::LogFailure(std::string("Cannot reconnect to PostgreSQL: ") + e.what());
    }
    // Set after a failed Reconnect too: the failure has been logged, and an exception from here
    // would take the place of the command's error.
    Handled = true;
}

bool TkvcPGConnection::IsDatabaseExists(const std::string& Name) {
    // The question is put to "postgres" because a database that may not exist cannot be connected
    // to. The objects below are declared from connection to command, so they are destroyed in the
    // opposite order, each before the one it depends on.
    std::unique_ptr<TkvcSQLConnection> maintenance = Clone("postgres", false);
    if (!maintenance) throw EprmException("Cannot open the maintenance database \"postgres\"");
    maintenance->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = maintenance->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select datname from pg_database where datname = ?name");
    kvFields::WriteAsString(command->Param("name"), Name);
    return command->Execute(true);
}

// CheckExists is not looked at: creating a name that is taken ends in the server's error.
void TkvcPGConnection::CreateDatabase(const std::string& Name, bool /*CheckExists*/) {
    CloneExecute("postgres", "create database " + QuotedName(Name));
}

// CheckExists has no effect, since "if exists" makes dropping a missing database succeed.
// PostgreSQL does not drop the database a session is connected to, hence the statement goes
// through "postgres".
void TkvcPGConnection::DropDatabase(const std::string& Name, bool /*CheckExists*/) {
    CloneExecute("postgres", "drop database if exists " + QuotedName(Name));
}

// PostgreSQL refuses to rename a database that has sessions, so connections to Name have to be
// closed before the call.
void TkvcPGConnection::RenameDatabase(const std::string& Name, const std::string& ToName) {
    CloneExecute("postgres", "alter database " + QuotedName(Name) + " rename to " + QuotedName(ToName));
}

void TkvcPGConnection::TRExecute(const std::function<void(TkvcSQLCommand& Command)>& Proc) {
    prmDB::TRExecute(*this, Proc);
}

void TkvcPGConnection::TRExecute(const std::function<void(TkvcSQLTransaction& Transaction)>& Proc) {
    prmDB::TRExecute(*this, Proc);
}

void TkvcPGConnection::Enter() const {
    prmDB::Enter(*this);
}

void TkvcPGConnection::Leave() const {
    prmDB::Leave(*this);
}

// --- transaction -----------------------------------------------------------------------------

TkvcPGTransaction::~TkvcPGTransaction() {
    BeforeDestruction();
}

TkvcPGConnection* TkvcPGTransaction::Connection() const {
    ::TkvcPGConnection* connection = ::TkvcPGTransaction::Connection();
    // No connection is a normal answer, null; a connection of another class is an error and
    // raises, so a caller that gets a pointer has the framework's class.
    if (connection == nullptr) return nullptr;
    auto* own = dynamic_cast<TkvcPGConnection*>(connection);
    if (own == nullptr)
        throw EInvalidCast("The connection of a framework PostgreSQL transaction is " + connection->ClassName());
    return own;
}

std::string TkvcPGTransaction::NewToken() {
    static std::atomic<uint32_t> counter{0};
    // fetch_add gives the old value in one atomic step, so two threads get different numbers; the
    // first token is "pgtr_1". The number is 32 bits wide: after 4294967295 comes 0, and names
    // start to repeat.
    return "pgtr_" + std::to_string(counter.fetch_add(1) + 1);
}

void TkvcPGTransaction::SetExclusive(bool Value) {
    // Comes before the Active test, so setting the present value again is accepted in a running
    // transaction.
    if (Value == Exclusive()) return;
    if (Active()) throw EprmException("You can not set Exclusive when session active");
    ::TkvcPGTransaction::SetExclusive(Value);
}

std::unique_ptr<TkvcSQLCommand> TkvcPGTransaction::DoCreateCommand() {
    // Commands made here build their fields through CreateReadOnlyFields, which is what makes the
    // results read-only.
    return rtl::New<TkvcPGCommand>();
}

// --- fields ----------------------------------------------------------------------------------

void TkvcPostgreField::SetValue(const Variant&) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsText(const std::string&) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsString(const std::string&) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsInteger(Integer) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsInt64(Int64) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsDouble(double) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsBoolean(bool) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsCurrency(Currency) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsDate(TDateTime) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsDateTime(TDateTime) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsTime(TDateTime) {
    RaiseSetField();
}
void TkvcPostgreField::SetAsBytes(const TBytes&) {
    RaiseSetField();
}

// The field copies the column's type when it is made, so a later change of the column's type does
// not reach it. Without a column the field keeps its initial type.
std::unique_ptr<TkvcField> TkvcPostgreFields::DoCreateField(TkvcColumn* Column) {
    auto field = rtl::New<TkvcPostgreField>(Column);
    if (Column != nullptr) field->SetDataType(Column->DataType());
    return field;
}

std::unique_ptr<TkvcFields> CreateReadOnlyFields(TkvcColumns* Columns, ::TkvcCustomPGCommand* Command) {
    auto fields = rtl::New<TkvcPostgreFields>(Columns, Command);
    for (TkvcColumn* column : *Columns) {
        // Has to come before Add, so that the field made for the column takes over dtBig and not
        // the layer's narrower type.
        TypeWideIntegers(*column);
        fields->Add(column);
    }
    return fields;
}

} // namespace prmPostgreOriginal
