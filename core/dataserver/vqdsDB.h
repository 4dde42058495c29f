#pragma once

// The data-server engine of the database layer: a connection, transactions
// and commands whose work runs on a data server (vqdsServer.h) instead of in
// this process. Every operation is one request of vqdsClients.h, and every
// result comes back whole in one reply.
//
//   auto connection = rtl::New<TvqdsPGConnection>();
//   connection->SetHost("10.0.0.2");        // the data server; empty: 127.0.0.1
//   connection->SetServicePort("979");      // its port; empty: 979
//   connection->SetResource("firm");        // the database on the server's side
//   connection->SetUserName("u");
//   connection->SetPassword("p");
//   connection->Connect();
//   auto transaction = connection->CreateTransaction();
//   auto command = transaction->CreateCommand("select * from t where id = ?id");
//
// Commands send their SQL text as written, named parameters included; the
// values travel beside it, typed, and the server binds them by name. On
// Firebird a command is prepared once on the server and then run by handle;
// on PostgreSQL and SQLite the text travels with every execute.
//
// Fields are read-only views into the command's last reply: they are valid
// until the command is executed again, closed or freed. Repeated column names
// are made unique (a, a1, a1 read as a, a1, a1_1).
//
// Failures raise: a refused connect, statement, transaction, prepare or
// script raises the server's text; so does a statement run directly on the
// connection (a failed "listen" is no success).

#include "core/dataserver/vqdsClients.h"

#include "framework/database/prmDBAPI.h"
#include "framework/database/prmDBProcessed.h"

#include "base/db/kvcSQL.h"

#include <functional>
#include <memory>
#include <string>

class TvqdsTransaction;
class TvqdsCustomCommand;

namespace vqdsDB {
// The colours of the application log's lines: statement errors, notices.
inline constexpr Integer clErrorLog = 0x1FFFFFFF;
inline constexpr Integer clNoticeLog = 0x0099FF;
// A name as a quoted SQL identifier (inner double quotes doubled).
std::string QuoteIdentifier(std::string_view Name);
} // namespace vqdsDB

class TvqdsSQLConnection : public TkvcSQLConnection, public IPGAPI {
public:
    ~TvqdsSQLConnection() override;
    std::string ClassName() const override { return "TvqdsSQLConnection"; }
    static std::string ClassEngineName() { return "VQDS Database"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccSQL, ccNetwork, ccTransaction}; }
    // DoCreated, then UseLock off.
    void Created() override;

    using TkvcSQLConnection::CreateDatabase;
    using TkvcSQLConnection::DropDatabase;
    using TkvcSQLConnection::Execute;
    using TkvcSQLConnection::IsDatabaseExists;

    // The engine the server opens: "PostgreSQL", "Firebird" or "SQLite".
    const std::string& Driver() const { return FDriver; }
    void SetDriver(const std::string& Value) { FDriver = Value; }
    // Sent with Connect; the server names the session after it and the client's address.
    const std::string& AppName() const { return FAppName; }
    void SetAppName(const std::string& Value) { FAppName = Value; }
    // The data server's TCP port; empty means 979.
    const std::string& ServicePort() const { return FServicePort; }
    void SetServicePort(const std::string& Value) { FServicePort = Value; }
    // When set, every prepare and execute runs under the connection's lock
    // (prmDB::Enter), so that threads sharing the connection take turns.
    bool UseLock() const { return FUseLock; }
    void SetUseLock(bool Value) { FUseLock = Value; }
    // The server's connection: address, database settings, server ID, handle.
    const TvqdsConnectionInfo& Info() const { return FInfo; }

    std::string GetParamChar() override { return "$"; }
    // Raises "VQDS cannot create database".
    void CreateDatabase(const std::string& Name, bool CheckExists) override;
    // Always true: the server's side is not asked.
    bool IsDatabaseExists(const std::string& Name) override;
    // Drops the database if it exists, from a clone on "postgres".
    void DropDatabase(const std::string& Name, bool CheckExists) override;
    // The pooled stream to the server answers its liveness probe.
    bool TestConnected() override;
    // Reconnect on the server (new server ID and handle); raises when refused.
    void RecoverConnection() override;
    // Writes Text to the application log when Show.
    virtual void ShowNotices(bool Show, const std::string& Text);

    // --- IPGAPI: large objects and notifications through the server.
    Oid loImport(const std::string& FileName) override;
    Oid loImport(TStream& Stream, Oid AOid) override;
    Int64 loExport(Oid AOid, const std::string& FileName) override;
    Int64 loExport(Oid AOid, TStream& Stream) override;
    int loUnlink(Oid AOid) override;
    Oid loCopy(Oid AOid) override;
    // Ignored: the server holds the database settings.
    void AssignParams(IMiscParams& vParams) override;
    using TkvcSQLConnection::ReceiveNotifications;
    // Empty here; the PostgreSQL connection asks the server.
    void ReceiveNotifications(TStrings& List) override;

    void Enter() const;
    void Leave() const;

protected:
    TvqdsSQLConnection() = default;
    // Sets the driver of the class.
    virtual void DoCreated() {}
    void DoConnect() override;
    void DoDisconnect() override;
    bool GetConnected() const override { return FInfo.Handle != 0; }
    // Runs on the server connection's own transaction; the server's error raises.
    void DoExecute(const std::string& SQL) override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;
    void DoClone(TkvcSQLConnection* Target) override;

private:
    friend class TvqdsTransaction;

    std::string FDriver;
    std::string FAppName;
    std::string FServicePort;
    bool FUseLock = false;
    TvqdsConnectionInfo FInfo;
    // The server transaction of the emulated nesting, shared by every
    // transaction object of the connection (0: none).
    Integer FNestedTRHandle = 0;
};

class TvqdsPGConnection : public TvqdsSQLConnection {
public:
    TvqdsPGConnection() = default;
    ~TvqdsPGConnection() override;
    std::string ClassName() const override { return "TvqdsPGConnection"; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TvqdsPGConnection>(); }

    // Step 0: the current value, 1: the next, any other: Step values ahead.
    std::string GetNextIDSQL(const std::string& Name, Integer Step) override;
    // What the server received on the channels listened to; nothing while disconnected.
    TkvcNotifications ReceiveNotifications() override;
    // "channel=payload" lines.
    void ReceiveNotifications(TStrings& List) override;
    // "listen"/"unlisten" of the channel (a quoted name) while connected.
    void StartListen(const std::string& Channel) override;
    void StopListen(const std::string& Channel) override;

protected:
    void DoCreated() override { SetDriver("PostgreSQL"); }
};

class TvqdsFBConnection : public TvqdsSQLConnection {
public:
    TvqdsFBConnection() = default;
    ~TvqdsFBConnection() override;
    std::string ClassName() const override { return "TvqdsFBConnection"; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TvqdsFBConnection>(); }
    // The generator moved by Step.
    std::string GetNextIDSQL(const std::string& Name, Integer Step) override;

protected:
    void DoCreated() override { SetDriver("Firebird"); }
};

class TvqdsLiteConnection : public TvqdsSQLConnection {
public:
    TvqdsLiteConnection() = default;
    ~TvqdsLiteConnection() override;
    std::string ClassName() const override { return "TvqdsLiteConnection"; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TvqdsLiteConnection>(); }
    // SQLite has no sequences: the largest rowid of the table plus Step.
    std::string GetNextIDSQL(const std::string& Name, Integer Step) override;

protected:
    void DoCreated() override { SetDriver("SQLite"); }
};

// A transaction on the server. On Firebird every object is a server
// transaction of its own; elsewhere transactions nest on the connection and
// only the outermost one reaches the server.
class TvqdsTransaction : public TkvcSQLTransaction {
public:
    explicit TvqdsTransaction(TvqdsSQLConnection* AConnection);
    ~TvqdsTransaction() override;
    std::string ClassName() const override { return "TvqdsTransaction"; }

    // Raises for a connection of another class.
    TvqdsSQLConnection* Connection() const;
    // The server's handle of this transaction; 0 when none.
    Integer TRHandle() const { return FTRHandle; }
    // The connection's handle; 0 without a connection.
    Integer DBHandle() const;
    // The connection's info carrying the handle of the server transaction
    // the statements of this object run in.
    TvqdsConnectionInfo ConnectionInfo() const;

protected:
    // Opens a server transaction with the transaction's parameter lines; raises when refused.
    void DoStart() override;
    // Commits ("COMMIT") or rolls back on the server; notices of a commit go
    // to ShowNotices. Retaining opens the next server transaction at once.
    void DoStop(TkvcTransactionAction Action, bool Retaining) override;
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;

private:
    Integer FTRHandle = 0;
};

// A column with the field-type code of the reply (writing it sets the data type).
class TvqdsColumn : public TkvcColumn {
public:
    std::string ClassName() const override { return "TvqdsColumn"; }
    TkvcColumnClass ClassType() const override { return TkvcColumnClass::Of<TvqdsColumn>(); }
    Integer FieldSize() const { return FFieldSize; }
    void SetFieldSize(Integer Value) { FFieldSize = Value; }
    TDataHeaderType vqdsType() const { return FvqdsType; }
    void SetvqdsType(TDataHeaderType Value);

private:
    Integer FFieldSize = 0;
    TDataHeaderType FvqdsType = dhtString;
};

class TvqdsColumns : public TkvcColumns {
public:
    std::string ClassName() const override { return "TvqdsColumns"; }
    using TkvcColumns::Add;
    TvqdsColumn* Add(const std::string& Name, TDataHeaderType TypeCode, Integer Size);
};

class TvqdsFields;

// One cell of the current row, read-only: its text is a view into the
// command's reply. Every setter raises "msgErrorSetField"; only IsNull can
// be set (true clears the view).
class TvqdsField : public TkvcField {
public:
    TvqdsField(TkvcColumn* AColumn, TvqdsFields* AFields) : TkvcField(AColumn), FFields(AFields) {}
    std::string ClassName() const override { return "TvqdsField"; }

    TvqdsFields* Fields() const { return FFields; }
    TvqdsCustomCommand* Command() const;
    std::string_view Data() const { return FData; }
    // In UTF-16 code units, as the text's length is counted elsewhere.
    Integer DataLen() const;
    // Points the field at a cell (null for the null marker).
    void Load(const TvqdsCell& Cell);

    Variant GetValue() const override;
    void SetValue(const Variant& Value) override;
    std::string GetAsText() const override { return std::string(FData); }
    std::string GetAsString() const override { return std::string(FData); }
    // 0 when the text is no number.
    Integer GetAsInteger() const override;
    Int64 GetAsInt64() const override;
    double GetAsDouble() const override;
    Currency GetAsCurrency() const override;
    // The first character is one of 1, T, Y, t, y.
    bool GetAsBoolean() const override;
    // ISO date and time ("yyyy-mm-dd hh:nn:ss[.zzz]"); 0 when it is none.
    TDateTime GetAsDateTime() const override;
    TDateTime GetAsDate() const override;
    TDateTime GetAsTime() const override;
    bool GetIsNull() const override { return FIsNull; }
    void SetIsNull(bool Value) override;

    void SetAsString(const std::string& Value) override;
    void SetAsInteger(Integer Value) override;
    void SetAsInt64(Int64 Value) override;
    void SetAsDouble(double Value) override;
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsDate(TDateTime Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsTime(TDateTime Value) override;
    void SetAsText(const std::string& Value) override;

private:
    TvqdsFields* FFields;
    std::string_view FData;
    bool FIsNull = true;
};

class TvqdsFields : public TkvcFields {
public:
    TvqdsFields(TkvcColumns* AColumns, TvqdsCustomCommand* ACommand) : TkvcFields(AColumns), FCommand(ACommand) {}
    std::string ClassName() const override { return "TvqdsFields"; }

    TvqdsCustomCommand* Command() const { return FCommand; }
    // The current row of the statement: a cell it lacks, or the null marker, is null.
    void Load(const TvqdsStatement& Statement);
    // Every field is null (also for no fields).
    bool IsNull() const;
    // Every field null.
    void Unload();

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override;

private:
    TvqdsCustomCommand* FCommand;
};

// A parameter whose empty text, zero date or zero date-time is null.
class TvqdsParam : public TkvcVariantParam {
public:
    std::string ClassName() const override { return "TvqdsParam"; }
    void SetValue(const Variant& Value) override;
};

class TvqdsParams : public TkvcVariantParams {
public:
    std::string ClassName() const override { return "TvqdsParams"; }

protected:
    std::unique_ptr<TkvcParam> CreateParam() override { return rtl::New<TvqdsParam>(); }
};

// What both command classes share: the reply of the last execute and its rows.
class TvqdsCustomCommand : public TkvcSQLCommand {
public:
    using TkvcSQLCommand::TkvcSQLCommand;
    std::string ClassName() const override { return "TvqdsCustomCommand"; }

    TvqdsTransaction* Transaction() const;
    TvqdsSQLConnection* Connection() const;
    // The server's handle of the prepared command; 0 when none.
    Integer Handle() const { return FHandle; }
    TvqdsColumns& vqdsColumns() { return static_cast<TvqdsColumns&>(Columns()); }
    TvqdsFields* vqdsFields() const { return static_cast<TvqdsFields*>(Fields()); }
    // The last reply with its rows; nullptr when closed.
    TvqdsStatement* Statement() const { return FStatement.get(); }
    Integer Tuple() const { return FTuple; }
    Integer Tuples() const { return FTuples; }
    Int64 RecordCount() const { return FTuples; }

    // A reply is held.
    bool GetActive() const override { return FStatement != nullptr; }
    TkvcParseSQLOptions GetParseOptions() override { return {psoAddParamsID}; }
    // The rows the last statement changed, as the server counted them.
    Integer GetRowsChanged() override;

    // One "Params" header per parameter, typed by its value.
    std::unique_ptr<TStreamDataHeaders> CreateVQDSParam() const;
    // Proc under the connection's lock when it uses one.
    void LockRun(const std::function<void()>& Proc) const;
    // Raises the statement's error, after asking the connection to reconnect.
    void RaiseError(const TvqdsStatement& Statement);

protected:
    // The request that runs the command.
    virtual std::unique_ptr<TvqdsStatement> Send(const TvqdsConnectionInfo& Info, const TStreamDataHeaders& Params) = 0;
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;
    std::unique_ptr<TkvcColumns> CreateColumns() override { return rtl::New<TvqdsColumns>(); }
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TvqdsParams>(); }
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* AColumns) override;

    // The columns of the statement's field headers, names made unique.
    void FetchFields(const TvqdsStatement& Statement);
    void FetchValues(const TvqdsStatement& Statement);
    void InternalClose();
    void ClearStatement() { FStatement.reset(); }

    Integer FHandle = 0;

private:
    std::unique_ptr<TvqdsStatement> FStatement;
    Integer FTuple = 0;
    Integer FTuples = 0;
};

// Prepared on the server once, run by handle (Firebird connections).
class TvqdsCommand : public TvqdsCustomCommand {
public:
    using TvqdsCustomCommand::TvqdsCustomCommand;
    ~TvqdsCommand() override;
    std::string ClassName() const override { return "TvqdsCommand"; }

protected:
    // Prepares on the server, unless the handle of the same text in the same
    // server transaction is still held; raises when refused.
    void DoPrepare() override;
    // The server's command goes when the text changes.
    void DoRequestChanged(TObject* Sender) override;
    std::unique_ptr<TvqdsStatement> Send(const TvqdsConnectionInfo& Info, const TStreamDataHeaders& Params) override;

private:
    void UnPrepare() noexcept;
    std::string FPreparedSQL;
    Integer FPreparedTRHandle = 0;
};

// The SQL text sent whole with every execute (PostgreSQL and SQLite).
class TvqdsDDLCommand : public TvqdsCustomCommand {
public:
    using TvqdsCustomCommand::TvqdsCustomCommand;
    ~TvqdsDDLCommand() override;
    std::string ClassName() const override { return "TvqdsDDLCommand"; }

protected:
    void DoPrepare() override {}
    std::unique_ptr<TvqdsStatement> Send(const TvqdsConnectionInfo& Info, const TStreamDataHeaders& Params) override;
};

// Calls of the server's API.
class TvqdsDBAPI {
public:
    // The reply (its buffer inflated); nullptr when refused or unreachable.
    static std::unique_ptr<TStreamData> ExecAPI(const TvqdsConnectionInfo& Info, const std::string& Name,
                                                const TStreamDataHeaders* Headers, const TBytes* Buffer = nullptr);
};

// Large objects and notifications on the server's PostgreSQL connection.
// Each answers the reply's "API"/"OID" (0 when there is no reply).
class TvqdsPGAPI : public TvqdsDBAPI {
public:
    // 0 when the file does not exist.
    static Integer loImport(const TvqdsConnectionInfo& Info, const std::string& FileName);
    static Integer loImport(const TvqdsConnectionInfo& Info, TStream& Stream, Integer OID);
    static Integer loExport(const TvqdsConnectionInfo& Info, Integer OID, const std::string& FileName);
    // Writes the object's bytes to Stream; nothing without a reply.
    static Integer loExport(const TvqdsConnectionInfo& Info, Integer OID, TStream& Stream);
    static Integer loUnlink(const TvqdsConnectionInfo& Info, Integer OID);
    static Integer loCopy(const TvqdsConnectionInfo& Info, Integer OID);
    // The notifications as lines into Events; their number.
    static Integer loNotifications(const TvqdsConnectionInfo& Info, TStrings& Events);
};

// Runs a script on the server in the transaction's server transaction;
// the server's refusal raises.
class TvqdsDBScript : public TprmDBScript {
public:
    using TprmDBScript::TprmDBScript;
    std::string ClassName() const override { return "TvqdsDBScript"; }

protected:
    void DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& vName) override;
};
