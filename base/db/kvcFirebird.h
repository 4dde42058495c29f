#pragma once

// The Firebird engine: a connection attached through the Firebird client
// (embedded on a database file when Host is empty, else through a server as
// host/port:path), transactions that each start their own server transaction
// from a TPB built of their Params lines, and commands that prepare client
// statements and fetch rows straight into the fields' buffers. Registered in
// the engine registry as "FirebirdSQL" ("FirebirdSQL Database").
//
//   auto connection = rtl::New<TkvcFBConnection>();
//   connection->SetResource("/var/lib/app/shop.fdb");
//   connection->SetUserName("sysdba");
//   connection->SetPassword(password);
//   connection->Connect();
//   auto transaction = connection->CreateTransaction();
//   transaction->Params().Add("read_committed");
//   transaction->Start();
//   auto command = transaction->CreateCommand("select name from items where id = ?id");
//
// Text travels as UTF-8 (the connection's CharacterSet, "UTF8" by default)
// and only SQL dialect 3 databases are accepted. Client errors raise EFBError
// (EFBExceptionError for an exception statement of the database, EFBRoleError
// for a refused role). An error of the network (the connection was lost)
// raised while preparing, executing or ending a transaction closes the
// connection; the same error while fetching a row leaves it open.
//
// A connection without user name and password logs in as "sysdba" with the
// default password setting of kvcFBUtils.

#include "base/db/kvcConnections.h"
#include "base/db/kvcFBClasses.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <string>

enum TFBErrorHandle : int { eonExecute, eonDisconnect };
using TFBErrorHandles = TSet<TFBErrorHandle, 2>;

// The statement types, numbered as the client's isc_info_sql_stmt_ codes.
enum TFBDSQLTypes : int {
    SQLUnknown,
    SQLSelect,
    SQLInsert,
    SQLUpdate,
    SQLDelete,
    SQLDDL,
    SQLGetSegment,
    SQLPutSegment,
    SQLExecProcedure,
    SQLStartTransaction,
    SQLCommit,
    SQLRollback,
    SQLSelectForUpdate,
    SQLSetSequence,
    SQLSavePoint
};

class TkvcFBTransaction;
class TkvcFBCommand;

class TkvcFBConnection : public TkvcSQLConnection {
public:
    TkvcFBConnection() = default;
    ~TkvcFBConnection() override;
    std::string ClassName() const override { return "TkvcFBConnection"; }

    static std::string ClassEngineName() { return "FirebirdSQL"; }
    static TkvcCapabilities ClassCapabilities() {
        return {ccDB, ccAlias, ccPath, ccCreate, ccSQL, ccNetwork, ccTransaction, ccMultiTransaction};
    }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcFBConnection>(); }

    using TkvcSQLConnection::CreateDatabase;
    using TkvcSQLConnection::DropDatabase;
    using TkvcSQLConnection::Execute;
    using TkvcSQLConnection::IsDatabaseExists;

    // Only eonDisconnect has an effect: without it Disconnect forgets the
    // attachment without telling the server.
    TFBErrorHandles ErrorHandles() const { return FErrorHandles; }
    void SetErrorHandles(TFBErrorHandles Value) { FErrorHandles = Value; }
    isc_db_handle Handle() const { return FHandle; }
    isc_db_handle* HandleAddress() { return &FHandle; }
    const std::string& CharacterSet() const { return FCharacterSet; }
    void SetCharacterSet(const std::string& Value) { FCharacterSet = Value; }
    // The SQL role (sql_role_name); the engine's own, in place of ServerInfo's.
    const std::string& Role() const { return FRole; }
    void SetRole(const std::string& Value) { FRole = Value; }

    // Always false: the engine cannot tell without attaching.
    bool IsDatabaseExists(const std::string& Name) override;
    // CREATE DATABASE on Host and Port with the user, password and character
    // set of the connection; the new attachment is released again.
    void CreateDatabase(const std::string& Name, bool CheckExists) override;
    // Attaches to the database and drops it.
    void DropDatabase(const std::string& Name, bool CheckExists) override;
    void Vacuum() override {}
    std::string GetExtension() override { return ".fdb"; }

    // Sets a variable of the USER_TRANSACTION context in a transaction of its
    // own (gone again when that transaction ends).
    void SetVariable(const std::string& vName, const std::string& vData);
    // The raw answer (512 bytes) of one database information item.
    std::string ExecDatabaseInfo(char Item);
    std::string GetVersion();
    bool GetIsReadOnly();
    bool IsReadOnly() { return GetIsReadOnly(); }
    Integer GetBaseLevel();
    Integer GetDBSQLDialect();

    // Result; raises the status error when RaiseError and Result > 0, and
    // closes the connection first when the error says the network is gone.
    ISC_STATUS CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError);

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    bool GetConnected() const override { return FHandle != 0; }
    // Loads the client (EInOutError when it is missing).
    void DoInit() override;
    // Runs the statement in a transaction of its own, committed at once.
    void DoExecute(const std::string& SQL) override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;

private:
    TBytes BuildDPB() const;
    // Attaches Handle to Database on Host and Port with the DPB of the
    // connection; raises the client's error.
    void Attach(const std::string& Database, isc_db_handle& Handle) const;
    // Releases the attachment, ignoring what the client answers.
    void DropAttachment() noexcept;

    TFBErrorHandles FErrorHandles{eonExecute, eonDisconnect};
    isc_db_handle FHandle = 0;
    std::string FCharacterSet = "UTF8";
    std::string FRole;
    // Set while a lost connection is being closed: the detach cannot succeed.
    bool FClosingLost = false;
};

class TkvcFBTransaction : public TkvcSQLTransaction {
public:
    using TkvcSQLTransaction::TkvcSQLTransaction;
    ~TkvcFBTransaction() override;
    std::string ClassName() const override { return "TkvcFBTransaction"; }

    TkvcFBConnection* Connection() const;
    isc_tr_handle Handle() const { return FHandle; }
    isc_tr_handle* HandleAddress() { return &FHandle; }
    // The TPB of the last start.
    const TBytes& TPB() const { return FTPB; }

    using TkvcSQLTransaction::Execute;
    // Runs the statement once in this transaction (no parameters, no command).
    void Execute(const std::string& vSQL) override;

    // Hands lost-connection errors to the connection's CheckErr; else as
    // kvcFBUtils::FBCall.
    ISC_STATUS CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError);

protected:
    bool GetActive() const override { return FHandle != 0; }
    void DoStart() override;
    void DoStop(TkvcTransactionAction Action, bool Retaining) override;
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;

private:
    friend class TkvcFBConnection;

    isc_tr_handle FHandle = 0;
    TBytes FTPB;
};

// The typed accessors of a field or a parameter, each forwarded to its SQL
// variable; an empty text is null.
template <typename Base> class TkvcFBValue : public Base {
public:
    using Base::Base;

    TkvcSQLVAR& SQLVAR() { return FSQLVAR; }
    const TkvcSQLVAR& SQLVAR() const { return FSQLVAR; }

    Variant GetValue() const override { return FSQLVAR.GetAsVariant(); }
    void SetValue(const Variant& Value) override { FSQLVAR.SetAsVariant(Value); }
    std::string GetAsText() const override { return FSQLVAR.GetAsText(); }
    void SetAsText(const std::string& Value) override { FSQLVAR.SetAsText(Value); }
    std::string GetAsString() const override { return FSQLVAR.GetAsString(); }
    void SetAsString(const std::string& Value) override {
        if (Value.empty())
            this->Clear();
        else
            FSQLVAR.SetAsString(Value);
    }
    Integer GetAsInteger() const override { return FSQLVAR.GetAsInteger(); }
    void SetAsInteger(Integer Value) override { FSQLVAR.SetAsInteger(Value); }
    Int64 GetAsInt64() const override { return FSQLVAR.GetAsInt64(); }
    void SetAsInt64(Int64 Value) override { FSQLVAR.SetAsInt64(Value); }
    double GetAsDouble() const override { return FSQLVAR.GetAsDouble(); }
    void SetAsDouble(double Value) override { FSQLVAR.SetAsDouble(Value); }
    bool GetAsBoolean() const override { return FSQLVAR.GetAsBoolean(); }
    void SetAsBoolean(bool Value) override { FSQLVAR.SetAsBoolean(Value); }
    Currency GetAsCurrency() const override { return FSQLVAR.GetAsCurrency(); }
    void SetAsCurrency(Currency Value) override { FSQLVAR.SetAsCurrency(Value); }
    TDateTime GetAsDateTime() const override { return FSQLVAR.GetAsDateTime(); }
    void SetAsDateTime(TDateTime Value) override { FSQLVAR.SetAsDateTime(Value); }
    TDateTime GetAsDate() const override { return FSQLVAR.GetAsDateTime(); }
    void SetAsDate(TDateTime Value) override { FSQLVAR.SetAsDate(Value); }
    TDateTime GetAsTime() const override { return FSQLVAR.GetAsDateTime(); }
    void SetAsTime(TDateTime Value) override { FSQLVAR.SetAsTime(Value); }
    TBytes GetAsBytes() const override { return FSQLVAR.GetBytes(); }
    bool GetIsNull() const override { return FSQLVAR.IsNull(); }
    void SetIsNull(bool Value) override { FSQLVAR.SetIsNull(Value); }

    // The value trimmed of trailing blanks (a CHAR column's padding).
    std::string AsStrip() const { return FSQLVAR.GetAsStrip(); }

protected:
    TkvcSQLVAR FSQLVAR;
};

// A field of the current row: its value lives in the row buffer the client
// fetches into.
class TkvcFBField : public TkvcFBValue<TkvcField> {
public:
    explicit TkvcFBField(TkvcColumn* Column) : TkvcFBValue<TkvcField>(Column) {}
    std::string ClassName() const override { return "TkvcFBField"; }
};

class TkvcFBFields : public TkvcFields {
public:
    using TkvcFields::TkvcFields;
    ~TkvcFBFields() override { Clear(); }
    std::string ClassName() const override { return "TkvcFBFields"; }

    TkvcFBField* Items(Int64 Index) const { return static_cast<TkvcFBField*>(TkvcFields::Items(Index)); }
    XSQLDA*& SQLDA() { return FSQLDA; }
    // Frees the fields (with their data buffers), then the area with its
    // indicators.
    void Clear();
    void Detach();
    bool GetModified() const;

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override { return rtl::New<TkvcFBField>(Column); }

private:
    XSQLDA* FSQLDA = nullptr;
};

// A parameter: one descriptor entry of its own, whose buffers it owns and
// which every occurrence of its name sends.
class TkvcFBParam : public TkvcFBValue<TkvcParam> {
public:
    TkvcFBParam() { FSQLVAR.SetXSQLVar(&FXSQLVAR); }
    // Frees the entry's buffers.
    ~TkvcFBParam() override;
    std::string ClassName() const override { return "TkvcFBParam"; }

    XSQLVAR& XSQLVar() { return FXSQLVAR; }
    void SetAsBytes(const TBytes& Value) override { FSQLVAR.SetBytes(Value); }

private:
    XSQLVAR FXSQLVAR{};
};

class TkvcFBParams : public TkvcParams {
public:
    std::string ClassName() const override { return "TkvcFBParams"; }
    TkvcFBParam* Items(Int64 Index) const { return static_cast<TkvcFBParam*>(TkvcParams::Items(Index)); }
    void Detach();
    bool GetModified() const;

protected:
    std::unique_ptr<TkvcParam> CreateParam() override { return rtl::New<TkvcFBParam>(); }
};

// The occurrences, with the input area as the server described it (its
// entries' buffers belong to the parameters).
class TkvcFBBinds : public TkvcBinds {
public:
    ~TkvcFBBinds() override { kvcFBClasses::FreeSQLDA(FSQLDA, false); }
    std::string ClassName() const override { return "TkvcFBBinds"; }
    XSQLDA*& SQLDA() { return FSQLDA; }

private:
    XSQLDA* FSQLDA = nullptr;
};

class TkvcCustomFBCommand : public TkvcSQLCommand {
public:
    using TkvcSQLCommand::TkvcSQLCommand;
    std::string ClassName() const override { return "TkvcCustomFBCommand"; }

    TkvcFBTransaction* Transaction() const;
    TkvcFBConnection* Connection() const;

    // The transaction's CheckErr when there is a transaction.
    ISC_STATUS CheckErr(ISC_STATUS Result, const ISC_STATUS* Status, bool RaiseError);

protected:
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcFBParams>(); }
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return rtl::New<TkvcFBFields>(Columns);
    }
    std::unique_ptr<TkvcBinds> CreateBinds() override { return rtl::New<TkvcFBBinds>(); }
};

class TkvcFBCommand : public TkvcCustomFBCommand {
public:
    ~TkvcFBCommand() override;
    std::string ClassName() const override { return "TkvcFBCommand"; }

    isc_stmt_handle Handle() const { return FHandle; }
    TFBDSQLTypes SQLType() const { return FSQLType; }
    const std::string& Cursor() const { return FCursor; }
    // "Command is active/opened" while active.
    void SetCursor(const std::string& Value);
    TkvcFBFields* Fields() const { return static_cast<TkvcFBFields*>(TkvcCustomFBCommand::Fields()); }
    TkvcFBParams& Params() { return static_cast<TkvcFBParams&>(TkvcCustomFBCommand::Params()); }
    TkvcFBBinds& Binds() { return static_cast<TkvcFBBinds&>(TkvcCustomFBCommand::Binds()); }

    bool GetActive() const override { return FActive; }
    // The rows the statement selected, inserted, updated or deleted; -1 when
    // not prepared or for another statement type.
    Integer GetRowsChanged() override;
    // Runs vSQL in the command's transaction, apart from its own statement.
    void RunSQL(const std::string& vSQL);

protected:
    void DoPrepare() override;
    void DoUnprepare() override;
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;

private:
    void FreeHandle();
    void CheckHandle() const;
    void DescribeBinds();
    void DescribeFields();
    // Marks the fields null (the row is gone).
    void CleanFields();
    // The input area of one execution: a copy of each bind's parameter entry.
    XSQLDA* AllocateBinds();

    isc_stmt_handle FHandle = 0;
    bool FActive = false;
    std::string FCursor;
    TFBDSQLTypes FSQLType = SQLUnknown;
};

// A command that runs its whole text at once in its transaction: no
// parameters, no columns, always done.
class TkvcFBDDLCommand : public TkvcCustomFBCommand {
public:
    ~TkvcFBDDLCommand() override;
    std::string ClassName() const override { return "TkvcFBDDLCommand"; }

protected:
    void DoParse() override {}
    void DoPrepare() override {}
    void DoExecute() override;
    void DoNext() override { HitDone(); }
    void DoClose() override {}
};

namespace kvcFirebird {
// The data type of a result column of this SQL type.
TkvDataType FBDataType(short SqlType);
} // namespace kvcFirebird
