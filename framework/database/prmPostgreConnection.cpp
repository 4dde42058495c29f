// Part of the unit prmPostgre: the framework's PostgreSQL connection, its
// transaction and command, the result-freeing job and the free routines.

#include "framework/database/prmPostgre.h"

#include "framework/database/prmDBProcessed.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

namespace {

// A command's first field of its first row as a Boolean; false without one.
bool FirstBoolean(TkvcSQLCommand& Command) {
    // The tests run in this order so that Items(0) is reached with a first row and at least one
    // column; a command that fails still throws, and false stands for a missing answer as well as
    // for a false one.
    if (!Command.Execute(true) || Command.Fields() == nullptr || Command.Fields()->Count() == 0) return false;
    return kvFields::ReadAsBoolean(Command.Fields()->Items(0));
}

// A result of at most this many bytes (a few blocks of libpq's: a statement's
// answer of some rows) is freed where it is let go, which costs less than
// waking the pool's worker for it; a larger one goes to the worker, so that
// no caller waits on freeing the rows of a large answer.
constexpr size_t kFreedInPlace = 16 * 1024;

// Function goes into the statement as SQL text, so callers pass fixed function names; the keys are
// integers and add nothing but digits and a sign. With "pg_try_advisory_lock", 7 and -1 the text
// is "select pg_try_advisory_lock(7, -1)".
bool AdvisoryAnswer(TkvcSQLTransaction& Transaction, std::string_view Function, Integer Key1, Integer Key2) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
        "select " + std::string(Function) + "(" + std::to_string(Key1) + ", " + std::to_string(Key2) + ")");
    return FirstBoolean(*command);
}

} // namespace

// --- TFreeStatementPool -------------------------------------------------------------------------

TFreeStatementPool::TFreeStatementPool(PGresult* Statement)
    : TPoolObject("PGStatment", {"Statement"}, {TValue::From<Int64>(reinterpret_cast<intptr_t>(Statement))}),
      FStatement(Statement) {}

void TFreeStatementPool::Free() {
    // A second call finds null and does nothing; PQclear on the same result twice would free its
    // memory twice.
    if (FStatement == nullptr) return;
    kvcPGHeader::PQclear(FStatement);
    FStatement = nullptr;
}

// --- TprmPGConnection -------------------------------------------------------------------------------

TprmPGConnection::TprmPGConnection() {
    // These settings fix the text forms that values travel in: UNICODE is PostgreSQL's other name
    // for UTF8, "escape" writes bytea as readable characters with backslash escapes, and "iso,
    // mdy" writes dates year first and reads an ambiguous 01/02 as January 2.
    SetClientEncoding("UNICODE");
    SetByteaOutput("escape");
    SetDateStyle("iso, mdy");
}

// Once this destructor has ended, virtual calls made by the base classes no longer reach the
// overrides of this class, DoClearStatement among them.
TprmPGConnection::~TprmPGConnection() {
    // Results freed while closing still go to the pool.
    BeforeDestruction();
}

// The static_cast is unchecked and rests on DoCreateTransaction making a TprmPGTransaction; an
// override in a descendant has to return that class or one derived from it.
std::unique_ptr<TprmPGTransaction> TprmPGConnection::CreateTransaction() {
    std::unique_ptr<TkvcSQLTransaction> made = DoCreateTransaction();
    return std::unique_ptr<TprmPGTransaction>(static_cast<TprmPGTransaction*>(made.release()));
}

std::unique_ptr<TkvcSQLTransaction> TprmPGConnection::DoCreateTransaction() {
    return rtl::New<TprmPGTransaction>(this);
}

void TprmPGConnection::DoClearStatement(PGresult*& Result) {
    // The caller's pointer is emptied before anything else, so the result cannot be used or freed
    // again through it, whichever way it goes from here.
    PGresult* handed = std::exchange(Result, nullptr);
    if (handed == nullptr) return;
    // The function pointer is tested first, since a libpq without PQresultMemorySize leaves it
    // null; results of unknown size then go to the pool. A result of 16384 bytes is freed here,
    // one of 16385 is handed on.
    if (kvcPGHeader::PQresultMemorySize && kvcPGHeader::PQresultMemorySize(handed) <= kFreedInPlace) {
        kvcPGHeader::PQclear(handed);
        return;
    }
    pmpClasses::NewPoolObject<TFreeStatementPool>(handed);
}

void TprmPGConnection::SetVariable(const std::string& vName, const std::string& vData) {
    CheckActive();
    // Declared before the command, so the command is destroyed first, while its transaction still
    // exists.
    std::unique_ptr<TprmPGTransaction> transaction = CreateTransaction();
    // An empty text travels as NULL: it is stored as the empty text.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select set_config(?name, coalesce(?value, ''), false)");
    // PostgreSQL accepts setting names of its users' own only with a prefix and a dot. The name
    // "user" becomes "globals.user", which SQL reads with current_setting('globals.user'); the
    // false passed to set_config makes it last beyond the transaction.
    kvFields::WriteAsString(command->Param("name"), "globals." + vName);
    kvFields::WriteAsString(command->Param("value"), vData);
    command->Execute();
}

void TprmPGConnection::AssignParams(IMiscParams& vParams) {
    SetUseSSL(vParams.GetParam("UseSSL")->GetAsBoolean());
    SetSimpleConnection(vParams.GetParam("SimpleConnection")->GetAsBoolean());
}

void TprmPGConnection::ReceiveNotifications(TStrings& List) {
    List.Clear();
    try {
        // The sender's process number is stored in the list's object slot as a bare number, not as
        // an object: it must not be dereferenced or freed. Payload "42" on channel "jobs" from
        // process 1234 gives the text "jobs=42" with 1234 beside it.
        for (const TkvcNotification& notification : ReceiveNotifications())
            List.AddObject(notification.Channel + "=" + notification.Payload,
                           reinterpret_cast<TObject*>(static_cast<intptr_t>(notification.PID)));
    } catch (...) {
        // A failure halfway leaves an empty list, not the first part of the notifications.
        List.Clear();
        throw;
    }
}

// --- TprmPGTransaction, TprmPGCommand ----------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> TprmPGTransaction::DoCreateCommand() {
    return rtl::New<TprmPGCommand>();
}

// Null when the command has no transaction or one of another class, so callers test the result.
TprmPGTransaction* TprmPGCommand::Transaction() const {
    return dynamic_cast<TprmPGTransaction*>(TkvcSQLCommand::Transaction());
}

std::unique_ptr<TkvcProcessedSQL> TprmPGCommand::CreateProcessedSQL() {
    return rtl::New<TprmSQLProcessed>();
}

// --- free routines ---------------------------------------------------------------------------------

namespace prmPostgre {

// pg_advisory_lock waits until the lock is granted and returns no value, so success is simply that
// the statement did not fail. An error becomes false here, while the other lock routines let it
// through as an exception.
bool pgAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2) {
    try {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
            "select pg_advisory_lock(" + std::to_string(vKey1) + ", " + std::to_string(vKey2) + ")");
        command->Execute();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Answers at once: false means that another session holds the lock. A granted lock belongs to the
// session and outlives the transaction until it is unlocked.
bool pgTryAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2) {
    return AdvisoryAnswer(vTransaction, "pg_try_advisory_lock", vKey1, vKey2);
}

// The lock goes with the end of the transaction, and pgAdvisoryUnlock cannot release it earlier.
bool pgTryAdvisoryXactLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2) {
    return AdvisoryAnswer(vTransaction, "pg_try_advisory_xact_lock", vKey1, vKey2);
}

// False when this session does not hold the lock. Session locks are counted, so a lock taken twice
// needs two unlocks.
bool pgAdvisoryUnlock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2) {
    return AdvisoryAnswer(vTransaction, "pg_advisory_unlock", vKey1, vKey2);
}

// One key is the pair of that key and -1: key 5 locks (5, -1), the same lock as the two-key call
// with those numbers, and not PostgreSQL's separate lock on a single bigint. The other one-key
// routines use the same pair, so they match.
bool pgAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey) {
    return pgAdvisoryLock(vTransaction, vKey, -1);
}

bool pgTryAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey) {
    return pgTryAdvisoryLock(vTransaction, vKey, -1);
}

bool pgTryAdvisoryXactLock(TkvcSQLTransaction& vTransaction, Integer vKey) {
    return pgTryAdvisoryXactLock(vTransaction, vKey, -1);
}

bool pgAdvisoryUnlock(TkvcSQLTransaction& vTransaction, Integer vKey) {
    return pgAdvisoryUnlock(vTransaction, vKey, -1);
}

Integer pgConnectionCount(const std::string& vHost, const std::string& vPort, const std::string& vUserName,
                          const std::string& vPassword, const std::string& vDatabase) {
    auto connection = rtl::New<TprmPGConnection>();
    connection->SetHost(vHost);
    connection->SetPort(vPort);
    connection->SetUserName(vUserName);
    connection->SetPassword(vPassword);
    // pg_stat_activity lists the sessions of the whole server, so counting from "postgres" keeps
    // this connection out of the number, unless vDatabase is "postgres" itself. Names are compared
    // without case: "Firm" and "FIRM" are counted together.
    connection->SetResource("postgres");
    connection->Connect();
    std::unique_ptr<TprmPGTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select count(*) from pg_stat_activity where lower(datname) = lower(?name)");
    kvFields::WriteAsString(command->Param("name"), vDatabase);
    if (!command->Execute(true)) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

// Logs in anew with the connection's own data; the session of vConnection, when open, is part of
// the count.
Integer pgConnectionCount(const TkvcSQLConnection& vConnection) {
    return pgConnectionCount(vConnection.Host(), vConnection.Port(), vConnection.UserName(), vConnection.Password(),
                             vConnection.Resource());
}

} // namespace prmPostgre
