#pragma once

// Database sessions: a session (TprmSession) bound to one SQL connection and
// one shared transaction on it, and the PostgreSQL, SQLite and Firebird
// sessions that choose the engine's connection and schema scriptor.
//
// Connecting checks the database against the program's schema project first
// (unless "IgnoreVersion"), rebuilding it when "AutoRebuild" allows and the
// server is this machine; then the connection opens with the bag's "DBName",
// "DBHost", "DBPort", "DBUserName" and "DBPassword". Every module reaches the
// database through GetDB, GetTransaction and CreateCMD. Main thread only.
//
// The connection is made once the whole session is built (sessions are made
// with rtl::New), so a derived session's DoCreateConnection sees its members.

#include "framework/database/prmDB.h"
#include "framework/database/prmScriptor.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmInterfaces.h"

#include "base/db/kvcSQL.h"

#include "platform/os/osProcess.h"

#include <functional>
#include <memory>
#include <string>

class TprmPGConnection;
class TprmSQLiteConnection;
class TkvcFBConnection;
class IPGAPI;

namespace prmSessions {

// A parameter of the bag as text, as a Boolean; empty or false when missing.
std::string ParamText(const IMiscParams& vParams, const std::string& vName);
bool ParamBool(const IMiscParams& vParams, const std::string& vName);

// Whether a server host names this machine for an automatic rebuild: empty,
// "localhost" or "127.0.0.1", compared exactly.
bool IsRebuildHost(const std::string& vHost);

} // namespace prmSessions

class TprmkvcSession : public TprmSession {
public:
    TprmkvcSession() = default;
    // Closes a connection still open (the steps of DoDisconnect), then frees
    // the transaction and the connection.
    ~TprmkvcSession() override;
    std::string ClassName() const override { return "TprmkvcSession"; }

    // The session's connection; nullptr when the session makes none.
    TkvcSQLConnection* GetDB();
    TkvcSQLConnection* DB() { return GetDB(); }
    // The shared transaction, made on first use; nullptr without a connection.
    TkvcSQLTransaction* GetTransaction();
    TkvcSQLTransaction* Transaction() { return GetTransaction(); }
    // A new transaction on the connection, the caller's.
    std::unique_ptr<TkvcSQLTransaction> CreateTransaction();

    // The connection's database; empty without a connection.
    std::string DatabaseName() { return GetDatabaseName(); }
    // DatabaseName, in square brackets for a connection through the data server.
    std::string DatabaseTitle();
    bool DBService() const { return FDBService; }

    void CheckVersion(IMiscParams& vParams) { DoCheckVersion(vParams); }
    // A new bag with the connection's "DBName", "DBHost", "DBPort",
    // "DBUserName" and "DBPassword" (after a disconnect no host or password).
    std::shared_ptr<IMiscParams> DBParams();

    // --- commands and SQL
    // A new command on vTransaction, or on the session's transaction for
    // nullptr; nullptr when the connection is missing or closed.
    std::unique_ptr<TkvcSQLCommand> CreateCMD(TkvcSQLTransaction* vTransaction = nullptr);
    // Runs vSQL on a command of its own: true when a result row is ready.
    bool ExecuteSQL(TkvcSQLTransaction* vTransaction, const std::string& vSQL);
    bool ExecuteSQL(TkvcSQLTransaction* vTransaction, std::string_view vFormat, const std::vector<FormatArg>& vArgs);
    // 0 when not connected.
    Integer CountTable(const std::string& vTable);
    Int64 MaxID(const std::string& vTable, const std::string& vIDField);
    Int64 GetNextID(const std::string& vName) { return GetNextIDStep(vName, 1); }
    Int64 GetNextIDStep(const std::string& vName, Integer vStep);
    // Firebird's USER_SESSION context variable; nothing when not connected.
    void SetUserVariable(const std::string& vName, const Variant& vValue);
    void SetUserVariable(TkvcSQLTransaction* vTransaction, const std::string& vName, const Variant& vValue);
    // On the session transaction: started, run, committed, rolled back and
    // raised again on an exception.
    void TRExecute(const prmDB::TTRCommandProc& vProc);
    void TRExecute(const prmDB::TTRTransactionProc& vProc);

    // --- rows as JSON (the caller's)
    std::unique_ptr<TJSONArray> LookupTableData(const TSQLGather& vGather);
    // vProc gets the rows only when there is one at least: then true.
    bool LookupTableData(const TSQLGather& vGather, const std::function<void(TJSONArray* Value)>& vProc);
    std::unique_ptr<TJSONObject> LookupTableRow(const std::string& vTable, const std::string& vIDField, Int64 vID);
    std::unique_ptr<TJSONObject> LookupTableRow(const std::string& vTable, const std::string& vIDField,
                                                std::string_view vUID);
    std::unique_ptr<TJSONObject> LookupTableRow(const std::string& vTable, const std::string& vIDField,
                                                const std::string& vNumberField, Int64 vID, Integer vNumber);
    bool LookupTableRow(const std::string& vTable, const std::string& vIDField, Int64 vID,
                        const std::function<void(TJSONObject* Value)>& vProc);
    bool LookupTableRow(const std::string& vTable, const std::string& vIDField, std::string_view vUID,
                        const std::function<void(TJSONObject* Value)>& vProc);

    // --- databases
    // The engine's scriptor with vParams merged in and the session's scripts
    // added; nullptr when there is none or it holds no schema items.
    std::unique_ptr<TprmCustomScriptor> CreateScriptor(IMiscParams& vParams);
    void CreateDB(IMiscParams& vParams);
    void CreateSlaveDB(IMiscParams& vParams);
    // Raises "Rebuild Error" when the scriptor reports failure.
    void RebuildDB(IMiscParams& vParams);
    void RoundDB(IMiscParams& vParams);
    // Turns the open database into a master when it is neither master nor
    // slave; the session is disconnected then.
    void MakeMasterDB();
    void DeleteDB(IMiscParams& /*vParams*/) {}

protected:
    void DoCreated() override;
    bool DoConnect(const std::shared_ptr<IMiscParams>& vParams) override;
    bool DoDisconnect() override;

    virtual void DoBeforeConnect(IMiscParams& /*vParams*/) {}
    virtual void DoPrepareScriptor(TprmCustomScriptor& /*vScriptor*/) {}
    virtual std::unique_ptr<TkvcSQLConnection> DoCreateConnection() { return nullptr; }
    virtual std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() { return nullptr; }
    virtual std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction();
    virtual void DoCheckVersion(IMiscParams& vParams);
    virtual std::string GetDatabaseName();

    // Whether the connection exists and is open.
    bool DBConnected();
    // vProc under the status line vStatus, hidden again also when vProc raises.
    void RunWithStatus(const std::string& vStatus, const std::function<void()>& vProc);

private:
    // The first field of the statement's first row; 0 without a row or when
    // not connected.
    Int64 FirstInteger(const std::string& vSQL);
    // Frees the transaction; closes an open connection, clearing its host and password.
    void CloseConnection();

    std::unique_ptr<TkvcSQLConnection> FDB;
    std::unique_ptr<TkvcSQLTransaction> FTransaction;
    bool FDBService = false;
    bool FDBMade = false;
};

class TprmPGSession : public TprmkvcSession {
public:
    ~TprmPGSession() override;
    std::string ClassName() const override { return "TprmPGSession"; }

    // The connection's PostgreSQL interface; nullptr when it offers none.
    IPGAPI* PGAPI();

    // A new connection of the session's class on "postgres" with the bag's
    // host, port, user and password (the session's own without a bag);
    // connected, the caller's. A failed connect frees it and raises.
    std::unique_ptr<TkvcSQLConnection> CreatePostgresDB(IMiscParams& vParams);
    std::unique_ptr<TkvcSQLConnection> CreatePostgresDB();

    // Creates the database "DBName" and fills it from vTemplate with
    // pg_restore; "Can not restore template" when the program cannot start
    // or fails. A database this call created is dropped again on failure.
    // Nothing for an empty "DBName".
    void RestoreTemplate(IMiscParams& vParams, const std::string& vTemplate);
    // Writes "<database> YYYYMMDD HHNNSS.backup", a gzip stream of pg_dump's
    // plain output, into vFolder (the current folder when empty); the file
    // name of the written dump. Raises when the dump fails; no file is left then.
    std::string BackupDB(const std::string& vFolder);

    // The server's current time stamp; 0 when not connected or no row.
    virtual TDateTime ServerDatetime();
    TDateTime ServerDate();

    // Two-key advisory locks on the session transaction; one key locks (key, -1).
    bool TryAdvisoryLock(Integer vClass) { return TryAdvisoryLock(vClass, -1); }
    bool TryAdvisoryLock(Integer vClass, Integer vID);
    bool TryAdvisoryXactLock(Integer vClass) { return TryAdvisoryXactLock(vClass, -1); }
    bool TryAdvisoryXactLock(Integer vClass, Integer vID);
    bool AdvisoryUnlock(Integer vClass) { return AdvisoryUnlock(vClass, -1); }
    bool AdvisoryUnlock(Integer vClass, Integer vID);

protected:
    void DoBeforeConnect(IMiscParams& vParams) override;
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() override;
};

class TprmSQLiteSession : public TprmkvcSession {
public:
    std::string ClassName() const override { return "TprmSQLiteSession"; }

protected:
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() override;
    // Creates a missing database file from the schema, then checks it.
    void DoCheckVersion(IMiscParams& vParams) override;
};

class TprmFBSession : public TprmkvcSession {
public:
    std::string ClassName() const override { return "TprmFBSession"; }

    // vProc on a new command of a transaction of its own, committed after it
    // (rolled back and raised again on an exception); the transaction freed.
    void WithNewTransaction(const prmDB::TTRCommandProc& vProc);

protected:
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TprmCustomScriptor> DOCreateScriptor() override;
    // Creates a missing local database file (a path, not an alias) from the
    // schema, then checks it.
    void DoCheckVersion(IMiscParams& vParams) override;
};

namespace prmSessions {

// The database as a libpq connection string ("dbname='...'", quotes and
// backslashes escaped), so that no name is read as options or as another
// connection string.
std::string DatabaseConnInfo(const std::string& vDatabase);
// The pg_restore argument vector (the program first): "--no-owner" without a
// user and a password, "-U" with a user; never the password itself.
std::vector<std::string> RestoreArguments(const std::string& vProgram, const std::string& vDatabase,
                                          const std::string& vHost, const std::string& vPort,
                                          const std::string& vUser, bool vHasPassword, const std::string& vFile);
// The restore program's command for the bag: host "localhost" and port
// "5432" when empty, the password (if any) only in PGPASSWORD.
osProcess::TCommand RestoreCommand(const IMiscParams& vParams, const std::string& vProgram,
                                   const std::string& vTemplate);
// "postgre/pg_restore" beside the running program when it exists, else
// "pg_restore" from PATH.
std::string RestoreProgram();
// "<database> YYYYMMDD HHNNSS.backup" with characters a file name cannot
// hold ("/", NUL) replaced by "_", and a leading "." too.
std::string BackupFileName(const std::string& vDatabase, TDateTime vNow);
// Whether a Firebird database names a file: "." "/" ":" or "\" in it.
bool IsFileDatabase(const std::string& vName);
// A file database on this machine (host empty, "localhost" in any case or
// "127.0.0.1"), which a Firebird session creates when it is missing.
bool IsLocalFileDatabase(const std::string& vHost, const std::string& vName);

} // namespace prmSessions
