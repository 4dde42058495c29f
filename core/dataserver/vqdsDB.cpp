/*
 * Puts the database framework's connection, transaction, command and field classes on top of the
 * vqds client functions, so SQL runs on a remote data server. A connection keeps the info that
 * vqdsConnect returned; a transaction copies that info and adds its own server handle; a command
 * sends its SQL and parameters with the copy and keeps the reply as a statement. Rows are then
 * walked locally: columns and fields are built on the first step, and the fields are views into
 * the statement's text, so they must be unloaded before it is freed. Server errors arrive as text
 * in the reply and are raised here as exceptions.
 */
#include "core/dataserver/vqdsDB.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"
#include "base/db/kvcPostgre.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <filesystem>
#include <typeinfo>

namespace vqdsDB {

// Wraps Name in double quotes and doubles each quote inside it, so the name cannot end the
// identifier early: a"b becomes "a""b". An empty Name gives just the two quotes.
std::string QuoteIdentifier(std::string_view Name) {
    std::string quoted = "\"";
    for (char c : Name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace vqdsDB

namespace {

void LogLine(const std::string& Text, Integer Color) {
    prmClasses::Log()->WriteLn(Text, Color);
}

// The connection's lock for a scope, when it uses one.
class TConnectionLock {
public:
    // Whether to lock is decided once, here. The destructor looks at FConnection and not at
    // UseLock again, so Enter and Leave stay paired even if the setting changes in between. A null
    // connection means no locking.
    explicit TConnectionLock(const TvqdsSQLConnection* Connection)
        : FConnection(Connection != nullptr && Connection->UseLock() ? Connection : nullptr) {
        if (FConnection != nullptr) FConnection->Enter();
    }
    ~TConnectionLock() {
        if (FConnection != nullptr) FConnection->Leave();
    }
    // A copy would call Leave a second time for one Enter.
    TConnectionLock(const TConnectionLock&) = delete;
    TConnectionLock& operator=(const TConnectionLock&) = delete;

private:
    const TvqdsSQLConnection* FConnection;
};

// The code comes from the server's reply, so it is range-checked before the cast; a code outside
// dhtString..dhtBytes is treated as a string.
TDataHeaderType HeaderType(Integer Code) {
    return Code >= dhtString && Code <= dhtBytes ? static_cast<TDataHeaderType>(Code) : dhtString;
}

} // namespace

// --- TvqdsSQLConnection -----------------------------------------------------------------------

TvqdsSQLConnection::~TvqdsSQLConnection() = default;

void TvqdsSQLConnection::Created() {
    TkvcSQLConnection::Created();
    DoCreated();
    // Comes last, so it overrides whatever the two calls above may have set.
    FUseLock = false;
}

void TvqdsSQLConnection::DoConnect() {
    // An empty host means a data server on this machine.
    const std::string host = Host().empty() ? "127.0.0.1" : Host();
    FInfo = vqdsConnect(host, FServicePort, FDriver, Resource(), Port(), UserName(), Password(), FAppName);
    if (!FInfo.Error.empty()) {
        const std::string error = FInfo.Error;
        // DBHandle passes this handle on, and TvqdsCommand::UnPrepare takes 0 to mean that there
        // is no server connection to send to.
        FInfo.Handle = 0;
        throw Exception(error);
    }
}

void TvqdsSQLConnection::DoDisconnect() {
    // ConnectionInfo would otherwise put the old transaction's handle into requests made after the
    // next connect.
    FNestedTRHandle = 0;
    // Counts as closed even when the request fails: the info is cleared first.
    [[maybe_unused]] const bool answered = vqdsDisconnect(FInfo);
}

// Sends FInfo as it stands, without the transaction handle that TvqdsTransaction::ConnectionInfo
// fills in. A refusal is logged and raised, but unlike TvqdsCustomCommand::RaiseError it does not
// reconnect.
void TvqdsSQLConnection::DoExecute(const std::string& SQL) {
    std::unique_ptr<TvqdsStatement> statement = vqdsExecuteSQL(FInfo, SQL);
    if (statement->ErrorMsg.empty()) return;
    LogLine(statement->ErrorMsg, vqdsDB::clErrorLog);
    throw Exception(statement->ErrorMsg);
}

std::unique_ptr<TkvcSQLTransaction> TvqdsSQLConnection::DoCreateTransaction() {
    return rtl::New<TvqdsTransaction>(this);
}

void TvqdsSQLConnection::DoClone(TkvcSQLConnection* Target) {
    // The clone must reach the same server on the same port.
    if (auto* target = dynamic_cast<TvqdsSQLConnection*>(Target)) {
        target->SetDriver(FDriver);
        target->SetServicePort(FServicePort);
        target->SetAppName(FAppName);
    }
}

void TvqdsSQLConnection::CreateDatabase(const std::string& /*Name*/, bool /*CheckExists*/) {
    throw Exception("VQDS cannot create database");
}

// Answers true without asking the server, so the result does not tell whether a name is taken.
bool TvqdsSQLConnection::IsDatabaseExists(const std::string& /*Name*/) {
    return true;
}

// Runs on a clone connected to "postgres", because PostgreSQL refuses to drop the database the
// session is connected to. CheckExists has no effect: the statement itself tolerates a missing
// database. Quoting keeps the name's case.
void TvqdsSQLConnection::DropDatabase(const std::string& Name, bool /*CheckExists*/) {
    CloneExecute("postgres", "drop database if exists " + vqdsDB::QuoteIdentifier(Name));
}

// Probes the pooled stream and does not open one: with no stream in the pool for this host and
// port the answer is false. It tests the TCP link to the data server, not the database handle.
bool TvqdsSQLConnection::TestConnected() {
    TvqdsClientStream* stream = ClientStreamPooling().Find(FInfo.Host, FInfo.ServicePort);
    return stream != nullptr && stream->Check();
}

void TvqdsSQLConnection::RecoverConnection() {
    // Dropped before the reset, so even a failed recovery leaves no handle of the lost session
    // behind.
    FNestedTRHandle = 0;
    if (!vqdsReset(FInfo))
        throw Exception("Cannot reconnect \"" + Resource() +
                        "\": " + (FInfo.Error.empty() ? std::string("the data server is not reached") : FInfo.Error));
}

void TvqdsSQLConnection::ShowNotices(bool Show, const std::string& Text) {
    if (Show) LogLine(Text, vqdsDB::clNoticeLog);
}

Oid TvqdsSQLConnection::loImport(const std::string& FileName) {
    return static_cast<Oid>(TvqdsPGAPI::loImport(FInfo, FileName));
}

Oid TvqdsSQLConnection::loImport(TStream& Stream, Oid AOid) {
    return static_cast<Oid>(TvqdsPGAPI::loImport(FInfo, Stream, static_cast<Integer>(AOid)));
}

// The file is created before the oid is looked at, so oid 0 leaves an empty file and returns 0.
Int64 TvqdsSQLConnection::loExport(Oid AOid, const std::string& FileName) {
    TFileStream file(FileName, fmCreate);
    return loExport(AOid, file);
}

// Returns 0 for oid 0, -1 when the server gives no oid back, and otherwise the bytes written,
// measured by the stream's position: a 50-byte object written at position 100 ends at 150 and
// returns 50.
Int64 TvqdsSQLConnection::loExport(Oid AOid, TStream& Stream) {
    if (AOid == 0) return 0;
    const Int64 before = Stream.Position();
    if (TvqdsPGAPI::loExport(FInfo, static_cast<Integer>(AOid), Stream) == 0) return -1;
    return Stream.Position() - before;
}

int TvqdsSQLConnection::loUnlink(Oid AOid) {
    return TvqdsPGAPI::loUnlink(FInfo, static_cast<Integer>(AOid));
}

Oid TvqdsSQLConnection::loCopy(Oid AOid) {
    return static_cast<Oid>(TvqdsPGAPI::loCopy(FInfo, static_cast<Integer>(AOid)));
}

void TvqdsSQLConnection::AssignParams(IMiscParams& /*vParams*/) {}

// At this level there are no notifications to fetch, so the list just comes back empty;
// TvqdsPGConnection asks the server.
void TvqdsSQLConnection::ReceiveNotifications(TStrings& List) {
    List.Clear();
}

void TvqdsSQLConnection::Enter() const {
    prmDB::Enter(*this);
}

void TvqdsSQLConnection::Leave() const {
    prmDB::Leave(*this);
}

// --- the engines ------------------------------------------------------------------------------

TvqdsPGConnection::~TvqdsPGConnection() {
    // Called from the engine class's own destructor because virtual calls still reach this class's
    // overrides here; once the base destructor runs they no longer do. The other engines, the
    // transaction and the commands do the same.
    BeforeDestruction();
}

std::string TvqdsPGConnection::GetNextIDSQL(const std::string& Name, Integer Step) {
    return vqdsClients::NextIDSQL("PostgreSQL", Name, Step);
}

void TvqdsPGConnection::ReceiveNotifications(TStrings& List) {
    List.Clear();
    // While disconnected the list stays empty and no request is sent.
    if (Connected()) TvqdsPGAPI::loNotifications(Info(), List);
}

TkvcNotifications TvqdsPGConnection::ReceiveNotifications() {
    TStringList lines;
    ReceiveNotifications(lines);
    TkvcNotifications notifications;
    for (Integer i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines.Strings(i);
        // Splits at the first '=' only, so a payload may contain more of them: "orders=id=7" gives
        // "orders" and "id=7". A line without '=' is all name, with an empty payload.
        const size_t eq = line.find('=');
        notifications.push_back({line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1)});
    }
    return notifications;
}

// While disconnected this does nothing and the channel is not remembered. StopListen folds the
// name the same way, so both address the same channel.
void TvqdsPGConnection::StartListen(const std::string& Channel) {
    if (Connected()) Execute("listen " + kvcPostgre::FoldedIdentifier(Channel) + ";");
}

void TvqdsPGConnection::StopListen(const std::string& Channel) {
    if (Connected()) Execute("unlisten " + kvcPostgre::FoldedIdentifier(Channel) + ";");
}

TvqdsFBConnection::~TvqdsFBConnection() {
    BeforeDestruction();
}

std::string TvqdsFBConnection::GetNextIDSQL(const std::string& Name, Integer Step) {
    return vqdsClients::NextIDSQL("Firebird", Name, Step);
}

TvqdsLiteConnection::~TvqdsLiteConnection() {
    BeforeDestruction();
}

std::string TvqdsLiteConnection::GetNextIDSQL(const std::string& Name, Integer Step) {
    return vqdsClients::NextIDSQL("SQLite", Name, Step);
}

// --- TvqdsTransaction -------------------------------------------------------------------------

namespace {

// Matches the exact class: a class derived from TvqdsFBConnection does not count as Firebird here.
// Null gives false.
bool IsFirebird(const TkvcConnection* Connection) {
    return Connection != nullptr && typeid(*Connection) == typeid(TvqdsFBConnection);
}

// A Firebird transaction works under its own server handle, while transactions of the other
// engines share the connection's FNestedTRHandle. Being a free function, it can run while the
// transaction's base class is still being constructed.
TkvcTransactionBehaviors ServerBehaviors(const TvqdsSQLConnection* Connection) {
    if (IsFirebird(Connection)) return {sbhMultiple};
    return {sbhEmulate};
}

} // namespace

TvqdsTransaction::TvqdsTransaction(TvqdsSQLConnection* AConnection)
    : TkvcSQLTransaction(AConnection, ServerBehaviors(AConnection)) {}

TvqdsTransaction::~TvqdsTransaction() {
    BeforeDestruction();
}

TvqdsSQLConnection* TvqdsTransaction::Connection() const {
    return kvcCommons::CheckedCast<TvqdsSQLConnection>(TkvcTransaction::Connection(),
                                                       "The connection of a data-server transaction");
}

Integer TvqdsTransaction::DBHandle() const {
    const TvqdsSQLConnection* connection = Connection();
    return connection == nullptr ? 0 : connection->Info().Handle;
}

TvqdsConnectionInfo TvqdsTransaction::ConnectionInfo() const {
    const TvqdsSQLConnection* connection = Connection();
    if (connection == nullptr) throw Exception("Cannot run statement: the transaction has no connection");
    // A copy, so setting TRHandle below does not touch the connection's own info.
    TvqdsConnectionInfo info = connection->Info();
    // A transaction without a server handle of its own borrows the one open on the connection: if
    // another transaction object opened handle 7, this one sends 7. A sbhMultiple transaction
    // never borrows and sends its own handle, even 0.
    info.TRHandle = FTRHandle != 0 || Behaviors().Contains(sbhMultiple) ? FTRHandle : connection->FNestedTRHandle;
    return info;
}

void TvqdsTransaction::DoStart() {
    TvqdsSQLConnection* connection = Connection();
    // A refusal raises here, before either handle is changed.
    FTRHandle = vqdsOpenTransacrion(connection->Info(), Params().Text());
    if (!Behaviors().Contains(sbhMultiple)) connection->FNestedTRHandle = FTRHandle;
}

void TvqdsTransaction::DoStop(TkvcTransactionAction Action, bool Retaining) {
    TvqdsSQLConnection* connection = Connection();
    const Integer handle = FTRHandle;
    // Both handles are cleared before the request goes out, so a close that fails still leaves the
    // transaction closed on this side and no later request carries the dead handle.
    FTRHandle = 0;
    if (!Behaviors().Contains(sbhMultiple)) connection->FNestedTRHandle = 0;
    std::string notices;
    vqdsCloseTransaction(connection->Info(), handle, Action == sdaRollback ? ctaRollback : ctaCommit, notices);
    // Passes Show as false for a rollback, which drops the notices.
    if (!notices.empty()) connection->ShowNotices(Action == sdaCommit, notices);
    // Retaining means a fresh server transaction with the same Params, under the handle the server
    // gives it. A prepared command notices a changed handle in DoPrepare and is prepared again.
    if (Retaining) DoStart();
}

// Firebird commands are prepared on the server and run by handle; for the other engines the whole
// SQL text is sent on each run.
std::unique_ptr<TkvcSQLCommand> TvqdsTransaction::DoCreateCommand() {
    if (IsFirebird(Connection())) return rtl::New<TvqdsCommand>(this);
    return rtl::New<TvqdsDDLCommand>(this);
}

// --- columns, fields, parameters --------------------------------------------------------------

void TvqdsColumn::SetvqdsType(TDataHeaderType Value) {
    FvqdsType = Value;
    switch (Value) {
    case dhtInteger:
    case dhtCardinal:
        SetDataType(dtInteger);
        break;
    case dhtBoolean:
        SetDataType(dtBoolean);
        break;
    case dhtCurrency:
        SetDataType(dtCurrency);
        break;
    case dhtDouble:
        SetDataType(dtFloat);
        break;
    case dhtDateTime:
        SetDataType(dtDateTime);
        break;
    // Strings, byte data and types without a case above are all presented as strings.
    default:
        SetDataType(dtString);
    }
}

// The column is first added as dtString and then given its real type by SetvqdsType. The
// static_cast holds because the class passed to Add is TvqdsColumn itself.
TvqdsColumn* TvqdsColumns::Add(const std::string& Name, TDataHeaderType TypeCode, Integer Size) {
    auto* column =
        static_cast<TvqdsColumn*>(TkvcColumns::Add(Count(), Name, dtString, TkvcColumnClass::Of<TvqdsColumn>()));
    column->SetvqdsType(TypeCode);
    column->SetFieldSize(Size);
    return column;
}

TvqdsCustomCommand* TvqdsField::Command() const {
    return FFields == nullptr ? nullptr : FFields->Command();
}

// Counts UTF-16 units, not the bytes of the UTF-8 text: "é" takes two bytes but has length 1,
// while a character outside the basic plane takes four bytes and has length 2.
Integer TvqdsField::DataLen() const {
    return static_cast<Integer>(rtl::Utf16Length(FData));
}

// FData points into the statement's row text and is valid only as long as that text is. A null
// cell gets an empty view, so the typed getters fall back to their defaults.
void TvqdsField::Load(const TvqdsCell& Cell) {
    FIsNull = Cell.IsNull();
    FData = FIsNull ? std::string_view() : Cell.Data;
}

// An empty text that is not null comes back as an empty string, not as null.
Variant TvqdsField::GetValue() const {
    return FIsNull ? Variant::Null() : Variant(FData);
}

// Null, empty or unreadable text gives 0, as in the other numeric getters.
Integer TvqdsField::GetAsInteger() const {
    return rtl::StrToIntDef(FData, 0);
}

Int64 TvqdsField::GetAsInt64() const {
    return rtl::StrToInt64Def(FData, 0);
}

double TvqdsField::GetAsDouble() const {
    // The invariant settings keep the decimal point independent of the user's locale.
    return rtl::StrToFloatDef(FData, 0, rtl::InvariantFormatSettings());
}

Currency TvqdsField::GetAsCurrency() const {
    return rtl::StrToCurrDef(FData, Currency());
}

bool TvqdsField::GetAsBoolean() const {
    // Looks at the first character only: "1", "true" and "Yes" are true, while "0", "false", "2"
    // and empty text are false.
    return !FData.empty() && std::string_view("1TYty").find(FData.front()) != std::string_view::npos;
}

TDateTime TvqdsField::GetAsDateTime() const {
    if (FData.empty()) return TDateTime(0);
    try {
        return kvUtils::ISOStrToDate(FData, '-');
    } catch (const std::exception&) {
        // Text that is not a readable date gives the zero date instead of an exception, the same
        // as empty text.
        return TDateTime(0);
    }
}

// The whole part of the value is the day and the fraction is the time: 45000.75 gives the date
// 45000 here and the time 0.75 in GetAsTime.
TDateTime TvqdsField::GetAsDate() const {
    return TDateTime(std::trunc(GetAsDateTime().Value));
}

TDateTime TvqdsField::GetAsTime() const {
    const double value = GetAsDateTime().Value;
    return TDateTime(value - std::trunc(value));
}

// Setting true also drops the view of the text. Setting false afterwards does not bring the data
// back; only Load does.
void TvqdsField::SetIsNull(bool Value) {
    FIsNull = Value;
    if (Value) FData = {};
}

namespace {
// Result fields are read-only: every value setter below ends here.
[[noreturn]] void RaiseSetField() {
    throw Exception("msgErrorSetField");
}
} // namespace

void TvqdsField::SetValue(const Variant&) {
    RaiseSetField();
}
void TvqdsField::SetAsString(const std::string&) {
    RaiseSetField();
}
void TvqdsField::SetAsInteger(Integer) {
    RaiseSetField();
}
void TvqdsField::SetAsInt64(Int64) {
    RaiseSetField();
}
void TvqdsField::SetAsDouble(double) {
    RaiseSetField();
}
void TvqdsField::SetAsBoolean(bool) {
    RaiseSetField();
}
void TvqdsField::SetAsCurrency(Currency) {
    RaiseSetField();
}
void TvqdsField::SetAsDate(TDateTime) {
    RaiseSetField();
}
void TvqdsField::SetAsDateTime(TDateTime) {
    RaiseSetField();
}
void TvqdsField::SetAsTime(TDateTime) {
    RaiseSetField();
}
void TvqdsField::SetAsText(const std::string&) {
    RaiseSetField();
}

std::unique_ptr<TkvcField> TvqdsFields::DoCreateField(TkvcColumn* Column) {
    return rtl::New<TvqdsField>(Column, this);
}

void TvqdsFields::Load(const TvqdsStatement& Statement) {
    // With an error or no rows the fields keep what they had.
    if (Statement.Eof()) return;
    // Chop is given the field count so that a short row is padded with nulls; without that,
    // indexing cells below could run past the end.
    const std::vector<TvqdsCell> cells = Statement.Data().Chop(Count());
    for (Integer i = 0; i < Count(); ++i)
        static_cast<TvqdsField*>(Items(i))->Load(cells[static_cast<size_t>(i)]);
}

// True when every field is null, and so also when there are no fields.
bool TvqdsFields::IsNull() const {
    for (const TkvcField* field : *this)
        if (!field->GetIsNull()) return false;
    return true;
}

void TvqdsFields::Unload() {
    for (TkvcField* field : *this)
        field->SetIsNull(true);
}

void TvqdsParam::SetValue(const Variant& Value) {
    const Variant::Storage& stored = Value.Value();
    // An empty string and a zero date are sent as null. A numeric 0 is not affected.
    const bool empty = (std::holds_alternative<std::string>(stored) && std::get<std::string>(stored).empty()) ||
                       (std::holds_alternative<TDateTime>(stored) && std::get<TDateTime>(stored).Value == 0);
    TkvcVariantParam::SetValue(empty ? Variant::Null() : Value);
}

// --- TvqdsCustomCommand -----------------------------------------------------------------------

TvqdsTransaction* TvqdsCustomCommand::Transaction() const {
    return kvcCommons::CheckedCast<TvqdsTransaction>(TkvcCommand::Transaction(),
                                                     "The transaction of a data-server command");
}

TvqdsSQLConnection* TvqdsCustomCommand::Connection() const {
    TvqdsTransaction* transaction = Transaction();
    return transaction == nullptr ? nullptr : transaction->Connection();
}

Integer TvqdsCustomCommand::GetRowsChanged() {
    // Must come first: FStatement is null while the command is closed.
    CheckActive();
    return FStatement->AffectedRows;
}

std::unique_ptr<TStreamDataHeaders> TvqdsCustomCommand::CreateVQDSParam() const {
    auto headers = rtl::New<TStreamDataHeaders>();
    for (const TkvcParam* param : Params())
        headers->RegisterHeader("Params", param->Name(), param->GetValue());
    return headers;
}

// The lock is released by the destructor, so also when Proc throws.
void TvqdsCustomCommand::LockRun(const std::function<void()>& Proc) const {
    const TConnectionLock lock(Connection());
    Proc();
}

void TvqdsCustomCommand::RaiseError(const TvqdsStatement& Statement) {
    if (Statement.ErrorMsg.empty()) return;
    // Copied before Reconnect because Statement refers to an object owned by this command, which
    // may not outlive the reconnect.
    const std::string error = Statement.ErrorMsg;
    if (TvqdsSQLConnection* connection = Connection()) connection->Reconnect();
    throw Exception(error);
}

void TvqdsCustomCommand::DoExecute() {
    FStatement.reset();
    const std::unique_ptr<TStreamDataHeaders> params = CreateVQDSParam();
    // Gathered before the lock is taken, so only the exchange with the server runs under it.
    const TvqdsConnectionInfo info = Transaction()->ConnectionInfo();
    LockRun([&] { FStatement = Send(info, *params); });
    // An error or a result without rows is done at once, and DoNext then returns without building
    // columns.
    HitDone(FStatement->Eof());
    FTuple = 0;
    FTuples = FStatement->Data().RecCount();
    if (FStatement->ErrorMsg.empty()) return;
    // A refused statement leaves the command closed.
    struct TCloseAfter {
        TvqdsCustomCommand& Command;
        // Runs while the exception from RaiseError unwinds. Closing any earlier would free the
        // statement that RaiseError is still reading.
        ~TCloseAfter() { Command.InternalClose(); }
    } closeAfter{*this};
    RaiseError(*FStatement);
}

// The first call builds the columns and fields and stays on row 0; later calls move FTuple and the
// buffer on together. With two rows, call one loads row 0, call two loads row 1, and call three
// reaches FTuple 2, which ends the walk without loading anything.
void TvqdsCustomCommand::DoNext() {
    if (Done()) return;
    if (Ready()) {
        FetchFields(*FStatement);
        HitUnready();
    } else {
        ++FTuple;
        FStatement->Data().Next();
    }
    HitDone(FTuple >= FTuples);
    if (!Done()) FetchValues(*FStatement);
}

void TvqdsCustomCommand::DoClose() {
    InternalClose();
}

void TvqdsCustomCommand::InternalClose() {
    // The fields view the statement's text: they read null once it is gone.
    if (TvqdsFields* fields = vqdsFields()) fields->Unload();
    FStatement.reset();
    FTuple = 0;
    FTuples = 0;
}

// Fields are added in column order, which is also the order of the cells, so TvqdsFields::Load can
// pair them by index.
std::unique_ptr<TkvcFields> TvqdsCustomCommand::CreateFields(TkvcColumns* AColumns) {
    auto fields = rtl::New<TvqdsFields>(AColumns, this);
    for (TkvcColumn* column : *AColumns)
        fields->Add(column);
    return fields;
}

void TvqdsCustomCommand::FetchFields(const TvqdsStatement& Statement) {
    TvqdsColumns& columns = vqdsColumns();
    // The fields are built on the columns, so they go before the columns are cleared.
    SetFields(nullptr);
    columns.Clear();
    const TStreamDataHeaders& headers = Statement.Fields();
    for (Integer i = 0; i < headers.Count(); ++i) {
        const TStreamDataHeader* header = headers.Items(i);
        std::string name = header->Name();
        // Makes repeated names unique by numbering them: three result columns named "id" become
        // "id", "id_1" and "id_2".
        for (Integer n = 1; columns.Find(name) != nullptr; ++n)
            name = header->Name() + "_" + std::to_string(n);
        columns.Add(name, HeaderType(header->DataType()), header->DataSize());
    }
    SetFields(CreateFields(&columns));
}

void TvqdsCustomCommand::FetchValues(const TvqdsStatement& Statement) {
    if (TvqdsFields* fields = vqdsFields()) fields->Load(Statement);
}

// --- TvqdsCommand and TvqdsDDLCommand ---------------------------------------------------------

TvqdsCommand::~TvqdsCommand() {
    // While the command still knows its transaction.
    UnPrepare();
    BeforeDestruction();
}

void TvqdsCommand::DoPrepare() {
    const std::string sql = SQL().Text();
    const TvqdsConnectionInfo info = Transaction()->ConnectionInfo();
    // Closing unprepares in the model; the server's command stays while the
    // text and its server transaction are the same.
    if (FHandle != 0 && sql == FPreparedSQL && info.TRHandle == FPreparedTRHandle) return;
    UnPrepare();
    Integer handle = 0;
    LockRun([&] { handle = vqdsPrepareSQL(info, sql); });
    // FHandle and the remembered text are set only after this check, so a failed prepare leaves
    // the command unprepared and the next attempt starts afresh.
    if (handle <= 0) throw Exception("Cannot prepare statement: the data server is not reached");
    FHandle = handle;
    FPreparedSQL = sql;
    FPreparedTRHandle = info.TRHandle;
}

// Any change to the request gives up the server's command, so a later run cannot use the old one.
void TvqdsCommand::DoRequestChanged(TObject* Sender) {
    TvqdsCustomCommand::DoRequestChanged(Sender);
    UnPrepare();
}

// Called from the destructor, so it reports failures to the log instead of throwing.
void TvqdsCommand::UnPrepare() noexcept {
    if (FHandle == 0) return;
    const Integer handle = FHandle;
    // Cleared before the request, so a failure is not retried. A zero handle is also enough to
    // make DoPrepare prepare again, whatever FPreparedTRHandle still holds.
    FHandle = 0;
    FPreparedSQL.clear();
    try {
        // With no transaction or no server connection there is nobody to tell, and only the local
        // state is reset.
        if (TvqdsTransaction* transaction = Transaction(); transaction != nullptr && transaction->DBHandle() != 0)
            [[maybe_unused]]
            const Integer ignored = vqdsUnPrepareSQL(transaction->ConnectionInfo(), handle);
    } catch (const std::exception& E) {
        LogLine(std::string("Cannot unprepare \"statement\": ") + E.what(), vqdsDB::clErrorLog);
    }
}

// Sends no SQL text, just the handle and the parameters, so DoPrepare must have succeeded before.
std::unique_ptr<TvqdsStatement> TvqdsCommand::Send(const TvqdsConnectionInfo& Info, const TStreamDataHeaders& Params) {
    return vqdsExecPreparedSQL(Info, FHandle, &Params);
}

TvqdsDDLCommand::~TvqdsDDLCommand() {
    BeforeDestruction();
}

std::unique_ptr<TvqdsStatement> TvqdsDDLCommand::Send(const TvqdsConnectionInfo& Info,
                                                      const TStreamDataHeaders& Params) {
    return vqdsExecuteSQL(Info, SQL().Text(), &Params);
}

// --- the API ----------------------------------------------------------------------------------

std::unique_ptr<TStreamData> TvqdsDBAPI::ExecAPI(const TvqdsConnectionInfo& Info, const std::string& Name,
                                                 const TStreamDataHeaders* Headers, const TBytes* Buffer) {
    return vqdsExecuteAPI(Info, Name, Headers, Buffer);
}

namespace {

std::unique_ptr<TStreamDataHeaders> OIDHeaders(Integer OID) {
    auto headers = rtl::New<TStreamDataHeaders>();
    headers->RegisterHeader("API", "OID", OID);
    return headers;
}

// No reply, meaning refused or unreachable, reads as oid 0, which callers take as failure.
Integer ReplyOID(const std::unique_ptr<TStreamData>& Reply) {
    return Reply ? Reply->GetAsInteger("API", "OID") : 0;
}

} // namespace

Integer TvqdsPGAPI::loImport(const TvqdsConnectionInfo& Info, const std::string& FileName) {
    std::error_code error;
    // Anything but an existing regular file gives 0 without contacting the server; the error_code
    // overload keeps a failed lookup from throwing.
    if (!std::filesystem::is_regular_file(FileName, error)) return 0;
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    return loImport(Info, file, 0);
}

Integer TvqdsPGAPI::loImport(const TvqdsConnectionInfo& Info, TStream& Stream, Integer OID) {
    TBytes bytes(static_cast<size_t>(Stream.Size()));
    // The whole stream is sent from its beginning, wherever it stood, and is held in memory at
    // once. An empty stream skips the read and sends an empty buffer.
    Stream.SetPosition(0);
    if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return ReplyOID(ExecAPI(Info, "loImport", OIDHeaders(OID).get(), &bytes));
}

Integer TvqdsPGAPI::loExport(const TvqdsConnectionInfo& Info, Integer OID, const std::string& FileName) {
    TFileStream file(FileName, fmCreate);
    return loExport(Info, OID, file);
}

Integer TvqdsPGAPI::loExport(const TvqdsConnectionInfo& Info, Integer OID, TStream& Stream) {
    std::unique_ptr<TStreamData> reply = ExecAPI(Info, "loExport", OIDHeaders(OID).get());
    if (!reply) return 0;
    // Written at the stream's current position, which lets TvqdsSQLConnection::loExport measure
    // the size from the position before and after.
    if (reply->Buffer().Count() > 0) Stream.WriteBuffer(reply->Buffer().Memory(), reply->Buffer().Count());
    return ReplyOID(reply);
}

Integer TvqdsPGAPI::loUnlink(const TvqdsConnectionInfo& Info, Integer OID) {
    return ReplyOID(ExecAPI(Info, "loUnlink", OIDHeaders(OID).get()));
}

Integer TvqdsPGAPI::loCopy(const TvqdsConnectionInfo& Info, Integer OID) {
    return ReplyOID(ExecAPI(Info, "loCopy", OIDHeaders(OID).get()));
}

Integer TvqdsPGAPI::loNotifications(const TvqdsConnectionInfo& Info, TStrings& Events) {
    std::unique_ptr<TStreamData> reply = ExecAPI(Info, "loNotifications", nullptr);
    const TprmBuffer* buffer = reply ? &reply->Buffer() : nullptr;
    // One event per line of the reply's buffer. With no reply or an empty one the text is set to
    // empty, so events from an earlier call do not remain.
    Events.SetText(
        buffer != nullptr && buffer->Count() > 0
            ? std::string(reinterpret_cast<const char*>(buffer->Memory()), static_cast<size_t>(buffer->Count()))
            : std::string());
    return Events.Count();
}

// --- TvqdsDBScript ----------------------------------------------------------------------------

void TvqdsDBScript::DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& vName) {
    auto* transaction = kvcCommons::CheckedCast<TvqdsTransaction>(vTR, "The transaction of a data-server script");
    if (transaction == nullptr) throw EkvcException("Transaction not assigned");
    // ConnectionInfo carries the transaction's handle, so the script runs inside that transaction.
    // The server answers with an error text, and empty means success.
    const std::string error = vqdsExecuteScript(transaction->ConnectionInfo(), vScript, vName);
    if (!error.empty()) throw Exception(error);
}
