#pragma once

// The framework's PostgreSQL engine: the database layer's engine
// (base/db/kvcPostgre.h) with the framework's rules. Its classes repeat the
// layer's names, so they live in this namespace; the layer's libpq code is
// inherited, never copied. What differs from the layer's engine:
//
// - Statements and cursors are named "pgtr_<n>" (one process-wide counter)
//   and deallocated when their command closes. A statement is named only
//   when its command runs it a second time before closing: one run goes as
//   the unnamed statement, in one round trip (the layer's rule).
// - Once its notice list exists (a notice arrived or Notices() was read),
//   every COMMIT and ROLLBACK hands the list to DoShowNotices, also when it is
//   empty (Commit false for a rollback); before that nothing is handed over.
// - A statement that fails on a broken session first lets the layer
//   reconnect (Reconnect and the host's kvcSQL::ReconnectProc), then raises
//   "Postgre command: <server message>".
// - Database names are taken exactly as given: created, renamed and dropped
//   as quoted identifiers (case and inner quotes kept), and IsDatabaseExists
//   compares the exact name, bound as a parameter.
// - Result fields are read-only: writing one raises "msgErrorSetField".
// - Columns of bigint and oid are typed dtBig (the layer types them
//   dtInteger), so that conversions by type keep their 64-bit values.
// - Large objects are imported in chunks of 2048 bytes.
// - It runs no listen thread: notifications are polled (StartListen,
//   ReceiveNotifications).
// - A failed connect raises EprmException "Postgre connection failed", a
//   carriage return and libpq's message (never the password).
// Parameters, columns, notices and the command base are the layer's own.
//
// The engine is not in the layer's engine registry: its connections are made
// by class (TprmPGConnection of prmPostgre and the sessions' own).

#include "base/db/kvcPostgre.h"

#include <functional>
#include <memory>
#include <string>

namespace prmPostgreOriginal {

using TkvcPGNoticeLevel = ::TkvcPGNoticeLevel;
using TkvcPGNotice = ::TkvcPGNotice;
using TkvcPGNoticeItems = ::TkvcPGNoticeItems;
using TkvcPostgreParam = ::TkvcPostgreParam;
using TkvcPostgreParams = ::TkvcPostgreParams;
using TkvcPGColumn = ::TkvcPGColumn;
using TkvcPGColumns = ::TkvcPGColumns;
using TkvcCustomPGCommand = ::TkvcCustomPGCommand;

// The display texts of the notices joined by a carriage return and a space;
// empty ones are left out.
std::string NoticesMessage(const TkvcPGNoticeItems& Notices);

class TkvcPGTransaction;

class TkvcPGConnection : public ::TkvcPGConnection {
public:
    TkvcPGConnection();
    ~TkvcPGConnection() override;
    std::string ClassName() const override { return "TkvcPGConnection"; }

    // A new transaction of this connection, typed.
    std::unique_ptr<TkvcPGTransaction> CreateTransaction();

    // Exact names (see the header), on the maintenance database "postgres".
    using ::TkvcPGConnection::CreateDatabase;
    using ::TkvcPGConnection::DropDatabase;
    using ::TkvcPGConnection::IsDatabaseExists;
    bool IsDatabaseExists(const std::string& Name) override;
    void CreateDatabase(const std::string& Name, bool CheckExists) override;
    void DropDatabase(const std::string& Name, bool CheckExists) override;
    void RenameDatabase(const std::string& Name, const std::string& ToName);

    // prmDB::TRExecute on this connection: Proc gets a new command (of a new
    // transaction), or a new transaction; both are freed afterwards.
    void TRExecute(const std::function<void(TkvcSQLCommand& Command)>& Proc);
    void TRExecute(const std::function<void(TkvcSQLTransaction& Transaction)>& Proc);

    // The connection's own re-entrant lock (prmDB::Enter and Leave), for
    // callers that need the connection alone for a while; independent of the
    // lock UseLock takes.
    void Enter() const;
    void Leave() const;

protected:
    void DoConnect() override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;
    void DoResetConnection(PGresult* Result, bool& Handled) override;
    bool ShowsEveryTransactionEnd() const override { return true; }
};

class TkvcPGTransaction : public ::TkvcPGTransaction {
public:
    explicit TkvcPGTransaction(TkvcConnection* Connection) : ::TkvcPGTransaction(Connection) {}
    ~TkvcPGTransaction() override;
    std::string ClassName() const override { return "TkvcPGTransaction"; }

    TkvcPGConnection* Connection() const;

    // "pgtr_<n>": one process-wide counter, counted up before use.
    static std::string NewToken();
    std::string NewStatementName() override { return NewToken(); }

    // Kept for callers; sends nothing. Changing it while the transaction is
    // active raises EprmException "You can not set Exclusive when session
    // active" and keeps the old value.
    void SetExclusive(bool Value);

protected:
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;
};

// A value of the current row, read from the result's text on every read;
// every setter raises "msgErrorSetField".
class TkvcPostgreField : public ::TkvcPostgreField {
public:
    using ::TkvcPostgreField::TkvcPostgreField;
    std::string ClassName() const override { return "TkvcPostgreField"; }

    void SetValue(const Variant& Value) override;
    void SetAsText(const std::string& Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsInteger(Integer Value) override;
    void SetAsInt64(Int64 Value) override;
    void SetAsDouble(double Value) override;
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsDate(TDateTime Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsTime(TDateTime Value) override;
    void SetAsBytes(const TBytes& Value) override;
};

class TkvcPostgreFields : public ::TkvcPostgreFields {
public:
    using ::TkvcPostgreFields::TkvcPostgreFields;
    std::string ClassName() const override { return "TkvcPostgreFields"; }

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override;
};

// The fields of a command of this engine over its columns.
std::unique_ptr<TkvcFields> CreateReadOnlyFields(TkvcColumns* Columns, ::TkvcCustomPGCommand* Command);

class TkvcPGCommand : public ::TkvcPGCommand {
public:
    explicit TkvcPGCommand(TkvcTransaction* Transaction = nullptr) : ::TkvcPGCommand(Transaction) {}
    ~TkvcPGCommand() override { BeforePGDestruction(); }
    std::string ClassName() const override { return "TkvcPGCommand"; }

protected:
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return CreateReadOnlyFields(Columns, this);
    }
};

class TkvcPGDDLCommand : public ::TkvcPGDDLCommand {
public:
    explicit TkvcPGDDLCommand(TkvcTransaction* Transaction = nullptr) : ::TkvcPGDDLCommand(Transaction) {}
    ~TkvcPGDDLCommand() override { BeforePGDestruction(); }
    std::string ClassName() const override { return "TkvcPGDDLCommand"; }
};

// Ends at the end of the cursor only: a row whose values are all null is a
// row like any other.
class TkvcPGCursorCommand : public ::TkvcPGCursorCommand {
public:
    explicit TkvcPGCursorCommand(TkvcTransaction* Transaction = nullptr) : ::TkvcPGCursorCommand(Transaction) {}
    ~TkvcPGCursorCommand() override { BeforePGDestruction(); }
    std::string ClassName() const override { return "TkvcPGCursorCommand"; }

protected:
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return CreateReadOnlyFields(Columns, this);
    }
};

} // namespace prmPostgreOriginal
