#pragma once

// The PostgreSQL engine: connection, transactions, commands, cursors, fields
// and notifications over libpq (bound at run time, kvcPGHeader.h).
//
// Connection. TkvcPGConnection opens one libpq connection (Handle) with the
// host, port, user, password and database of the model; an empty host and
// port mean 127.0.0.1:5432. The password travels to libpq as a keyword of the
// connection string (escaped), never on a command line, and never appears in
// an error text. After connecting it sends the session settings that are set:
// client encoding, bytea output, date style and lock time-out. Server notices
// are collected (Notices) and handed to DoShowNotices when a transaction ends.
// SSL: SSLMode names libpq's sslmode ("disable", "prefer", "require",
// "verify-ca", "verify-full"); when it is empty, UseSSL picks "prefer" and
// otherwise "disable". SSLRootCert is the CA file that "verify-ca" and
// "verify-full" check the server's certificate against.
//
// Transactions. Each transaction object shares the connection's server session
// (Isolated, the default): "begin isolation level read committed;", then
// "COMMIT" or "ROLLBACK". Nested starts are counted by the model; only the
// outermost reaches the server. A transaction with Isolated off runs in a
// server session of its own, opened when it starts or first runs a command and
// closed when it ends.
//
// Commands. A TkvcPGCommand's first execution after it is prepared goes as
// the unnamed statement: parse, bind and execute in one round trip, nothing
// left on the server (its errors, a syntax error too, are raised there). Run
// again before it is closed, it becomes a named server-side prepared
// statement ("kivolib_<n>"), prepared once, executed as often as asked,
// deallocated when the command is closed. Parameters travel as text in bind
// slots ($1, $2 ...), never in the statement text; an empty string and a
// zero date are NULL. Rows are read straight out of the libpq result (no
// copy): a field's value is valid until the command moves on. SingleRowMode
// streams the rows, one per result, as the server sends them (see Streams);
// TkvcPGCursorCommand walks a server-side
// cursor (inside a transaction) one row per round trip; TkvcPGDDLCommand
// runs its text as written (several statements, DDL). A parameter's value
// is handed to libpq straight from the parameter (text) or formatted once
// per execution (numbers, dates); a name is found among a command's
// parameters by one hash look-up.
//
// Pipelining. A transaction with Pipelined set (the default) sends the
// executions of its commands that return no rows (insert, update, delete
// without returning), from each command's second execution on (the first,
// unnamed, waits for its answer), on the connection's main session without
// waiting for the server's answer, as long as the session is inside a server
// transaction (an explicit one: a statement in autocommit always waits for
// its answer and raises its own error); many statements then share one
// round trip. On a connection shared between threads (UseLock) a
// transaction pipelines only when its caller sets Pipelined. Whether a prepared
// statement returns rows is asked of the server once, when it first runs so.
// Errors of pipelined statements are never lost, but they may reach the
// caller later than the statement that caused them:
//   - an execution raises the first error among the answers read so far
//     (answers are read every 128 statements, so the statement raising it
//     may be a later one than the statement that failed);
//   - any call that must wait for the server on that session first reads
//     every answer due and raises such an error: a statement with rows, a
//     prepare, a DDL command, GetRowsChanged of a pipelined command, large
//     objects, Execute on the connection or the transaction;
//   - at the latest Commit (also a retaining one) raises it, before COMMIT is
//     sent. The server transaction has failed by then (nothing of it can be
//     committed); like any failed commit, it is rolled back and the
//     transaction is no longer active.
// Free a pipelined transaction after its Commit or Rollback: one freed while
// active stops as the model says (commits), and a destructor cannot raise,
// so an error still pipelined then is dropped; the server, whose transaction
// failed, commits nothing of it.
// The message is the one the statement would have raised itself ("Postgre
// command: ..." or "Postgre lost connection with: ..."). Rollback forgets
// such errors (it undoes their work anyway), and so does closing the
// session. Statements with rows, single-row mode, statements of more than
// 7,000 parameters (libpq cannot take their description), a transaction
// with Isolated off and anything outside a server transaction run one by
// one, each raising its own error, as without Pipelined.
//
// Streams. A command in SingleRowMode only sends its statement when it
// executes; its first Next waits for the first row (Execute(true) does so at
// once), and each Next takes the row the server sent next, so that the
// caller works on the rows while the server is still sending them, and
// several such commands on sessions of their own run at once on the server.
// While it streams, its session is busy: any other call that must wait for
// the server on that session (a statement of another command, a prepare, a
// deallocate, Execute on the transaction or the connection, a commit, a
// rollback, a savepoint, a copy, large objects) first reads the rest of the
// stream into the streaming command's memory (the values of its rows in one
// buffer), and the command then goes on from there with the same rows in the
// same order. An error the server raises in the middle of a stream is raised
// by the Next that reaches it, never by the other call that read it ahead.
// Closed before its end (Close, a new Execute, the command freed, an
// exception), a command reads and drops the rest of its stream, so that the
// session is usable at once; the server's transaction is not touched. A
// session closed or reset under a stream ends it at once: the rows read so
// far come, then Next raises "Postgre lost connection with: ...".
//
// Copy. TkvcPGCopy stores many rows in one table by COPY ... FROM STDIN, with
// the parameters' values of each row as text (see the class).
//
// Result columns get a data type from the server's type code: bool is
// dtBoolean; int2, int4, int8 and oid dtInteger; float4, float8, money and
// numeric dtCurrency; date dtDate; time and timestamp dtDateTime; everything
// else (text, bytea, timestamptz ...) stays dtUnknown. Fields read every type
// from its text: GetAsBytes decodes bytea (hex or escape output).
//
// Notifications. Two ways: the dispatchers of the SQL layer (StartListen,
// StopListen, ReceiveNotifications on the main session; channel names are
// folded to lower case, as the dispatchers compare them ignoring case), or a
// listen thread (SetChannel) with a server session of its own that checks
// every 10 ms and hands each notification to Notify on the main thread. A
// listen session that breaks is opened again, with growing pauses, and the
// loss is reported through DoListenLost on the main thread.
//
// Threads. A connection is used by one thread at a time, unless UseLock is
// set: then every libpq call on the connection's sessions runs under the
// connection's lock, so threads may share it. Notices are collected under a
// lock of their own in every case.

#include "base/db/kvcConnections.h"
#include "base/db/kvcPGHeader.h"
#include "base/db/kvcSQL.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TkvcPGConnection;
class TkvcPGTransaction;
class TkvcPGCommand;
class TkvcPGPipeline;
class TPGListenThread;

// --- notices -----------------------------------------------------------------------

enum TkvcPGNoticeLevel : int { mpnNone, mpnDEBUG, mpnINFO, mpnNOTICE, mpnWARNING, mpnERROR };

class TkvcPGNoticeItems;

// One notice the server sent.
class TkvcPGNotice : public TkvObject {
public:
    TkvcPGNotice(TkvcPGNoticeItems* Items, std::string Message, TkvcPGNoticeLevel Level)
        : FMessage(std::move(Message)), FItems(Items), FLevel(Level) {}
    std::string ClassName() const override { return "TkvcPGNotice"; }

    const std::string& Message() const { return FMessage; }
    TkvcPGNoticeLevel Level() const { return FLevel; }
    TkvcPGNoticeItems* Items() const { return FItems; }
    // "<level name>: <message>", the message alone for mpnNone.
    std::string DisplayText() const;

private:
    std::string FMessage;
    TkvcPGNoticeItems* FItems;
    TkvcPGNoticeLevel FLevel;
};

// The notices collected (owned), in arrival order.
class TkvcPGNoticeItems : public TkvObjectList<TkvcPGNotice> {
public:
    std::string ClassName() const override { return "TkvcPGNoticeItems"; }

    using TkvObjectList<TkvcPGNotice>::Add;
    TkvcPGNotice* Add(const std::string& Message, TkvcPGNoticeLevel Level);
    bool HasLevel(TkvcPGNoticeLevel Level) const;
    // The display texts joined by carriage returns.
    std::string Message() const;
};

// --- connection settings --------------------------------------------------------------

// What a libpq session is opened with.
struct TkvcPGSettings {
    std::string Host;
    std::string Port;
    std::string Database;
    std::string UserName;
    std::string Password;
    std::string AppName;
    // libpq's sslmode.
    std::string SSLMode;
    // The CA file for "verify-ca" and "verify-full"; empty: libpq's default.
    std::string SSLRootCert;
    bool SimpleConnection = false;
};

namespace kvcPostgre {

// Loads libpq (raising when it is missing) and returns its version number.
int PQLibVersion();

// The libpq connection string of the settings (127.0.0.1 and 5432 for an
// empty host and port): user and password first when either is set, then
// host, port, dbname, sslmode, sslcompression ("1" with SSL, else "0"),
// sslrootcert when set, application_name; each value in single quotes with
// backslashes and single quotes escaped. It holds the password: never show
// or log it.
std::string ConnectionInfo(const TkvcPGSettings& Settings);

// Opens a session, raising EkvcException "Postgre connection failed" + "\r" +
// libpq's message (with " - " + Context when given; the password never
// appears) and leaving nothing open; "Postgre not assigned" when libpq lacks
// PQsetdbLogin.
PGconn* OpenSession(const TkvcPGSettings& Settings, std::string_view Context = {});
// A number no server session of this process had before (from 1 up).
uint64_t NewSessionSerial();

// A notice as libpq hands it over ("NOTICE:  text"), as its level and its
// text: "LOG" at the start is mpnINFO; otherwise the first level name (DEBUG,
// INFO, NOTICE, WARNING, EXCEPTION) it starts with, any case, with the name
// and the character after it cut off; else mpnNone and the whole text. The
// text is trimmed.
std::pair<TkvcPGNoticeLevel, std::string> ParseNotice(std::string_view Text);

// A database or channel name as an identifier: ASCII letters folded to lower
// case (as the server folds names written without quotes), in double quotes
// with inner ones doubled.
std::string FoldedIdentifier(std::string_view Name);

// A date-time as the server reads a timestamp: "yyyy-mm-dd hh:nn:ss", with
// ".zzz" when it has milliseconds.
std::string TimestampText(TDateTime Value);
// A date, time or timestamp as the server writes it in ISO style
// ("1850-03-04", "07:08:09.5", "2040-01-02 03:04:05.999999+02"): the
// fraction of the second is kept (to the precision of TDateTime), a zone is
// dropped, not applied; the days before 1899-12-30 hold their time as the
// other days do. Other text is read by kvUtils::ISOStrToDate.
TDateTime ParseTimestamp(std::string_view Text);

} // namespace kvcPostgre

// --- connection ------------------------------------------------------------------------

class TkvcPGConnection : public TkvcSQLConnection {
public:
    TkvcPGConnection();
    ~TkvcPGConnection() override;
    std::string ClassName() const override { return "TkvcPGConnection"; }

    static std::string ClassEngineName() { return "PostgreSQL"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccCreate, ccDrop, ccSQL, ccNetwork, ccTransaction}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcPGConnection>(); }

    // The main session; nullptr when disconnected.
    PGconn* Handle() const { return FHandle; }
    // The process-wide number of the server session behind Handle: a new one
    // at each connect and each reset, 0 when disconnected. What was prepared
    // on one session is unknown to the next.
    uint64_t SessionSerial() const { return FSessionSerial; }

    // A new transaction of this connection, typed.
    std::unique_ptr<TkvcPGTransaction> CreateTransaction();
    // Does nothing.
    void Interrupt() {}

    // Session settings sent after connecting; empty (0) ones are not sent.
    const std::string& ClientEncoding() const { return FClientEncoding; }
    void SetClientEncoding(const std::string& Value) { FClientEncoding = Value; }
    const std::string& ByteaOutput() const { return FByteaOutput; }
    void SetByteaOutput(const std::string& Value) { FByteaOutput = Value; }
    const std::string& DateStyle() const { return FDateStyle; }
    void SetDateStyle(const std::string& Value) { FDateStyle = Value; }
    // Milliseconds.
    Integer LockTimeout() const { return FLockTimeout; }
    void SetLockTimeout(Integer Value) { FLockTimeout = Value; }
    // Sent as application_name when connecting.
    const std::string& AppName() const { return FAppName; }
    void SetAppName(const std::string& Value) { FAppName = Value; }
    // Connect with the positional login call instead of a connection string.
    bool SimpleConnection() const { return FSimpleConnection; }
    void SetSimpleConnection(bool Value) { FSimpleConnection = Value; }
    bool UseSSL() const { return FUseSSL; }
    void SetUseSSL(bool Value) { FUseSSL = Value; }
    const std::string& SSLMode() const { return FSSLMode; }
    void SetSSLMode(const std::string& Value) { FSSLMode = Value; }
    const std::string& SSLRootCert() const { return FSSLRootCert; }
    void SetSSLRootCert(const std::string& Value) { FSSLRootCert = Value; }
    // The settings a session on Database (Resource when empty) is opened with.
    TkvcPGSettings Settings(const std::string& Database = {}) const;

    // Share the connection between threads (see the header).
    bool UseLock() const { return FUseLock; }
    void SetUseLock(bool Value) { FUseLock = Value; }
    // The connection's lock, held for the scope when UseLock is set; empty
    // otherwise.
    std::unique_lock<TkvCriticalSection> LockCalls();

    // --- SQL connection operations
    // "select currval('<name>')" for step 0, "select nextval('<name>')" for 1,
    // otherwise "select setval('<name>', nextval('<name>')+<step>-1)": the
    // last of step values reserved. The name goes as a quoted string.
    std::string GetNextIDSQL(const std::string& Name, Integer Step) override;
    std::string GetParamChar() override { return "$"; }

    // Database administration, run on the maintenance database "postgres"
    // with this connection's settings (this connection need not be
    // connected). Names are folded to lower case and quoted as identifiers.
    using TkvcSQLConnection::CreateDatabase;
    using TkvcSQLConnection::DropDatabase;
    using TkvcSQLConnection::IsDatabaseExists;
    bool IsDatabaseExists(const std::string& Name) override;
    void CreateDatabase(const std::string& Name, bool CheckExists) override;
    // Drops the database if it exists.
    void DropDatabase(const std::string& Name, bool CheckExists) override;
    void RenameDatabase(const std::string& Name, const std::string& ToName);
    // Ends every other server session on the database Resource.
    void TerminateConnections(const std::string& Resource);
    // The names of the databases that are not templates, in server order (on
    // this connection); nullptr when that fails.
    std::unique_ptr<TStringList> EnumDatabases() override;
    // Base when no database has that name, else the first of Base1, Base2 ...
    // that is free.
    std::string UniqueDBName(const std::string& Base) override;

    // --- large objects, on the main session. Outside a transaction each call
    // runs in a transaction of its own. A failed open, read or write raises,
    // and an object made by the call is removed again.
    // A copy of object Oid of Source here; the new oid.
    Oid loCopy(TkvcPGConnection& Source, Oid AOid);
    Oid loCopy(Oid AOid);
    // Writes the object to the stream; the byte count (0 for oid 0).
    Int64 loExport(Oid AOid, TStream& Stream);
    Int64 loExport(Oid AOid, const std::string& FileName);
    // The stream as a new object (as object AOid when it is not 0); its oid.
    Oid loImport(TStream& Stream, Oid AOid = 0);
    // 0 when the file does not exist.
    Oid loImport(const std::string& FileName);
    // libpq's result (1 when removed, -1 on failure).
    int loUnlink(Oid AOid);

    // Session-level advisory lock on one key; the server's answer.
    bool TryAdvisoryLock(Integer ID);
    bool AdvisoryUnlock(Integer ID);

    // PQstatus of the main session is CONNECTION_OK.
    bool TestConnected() override;
    // Resets the main session and, when it is back, sends the session settings
    // and listens again on the channels of the dispatchers; raises "Postgre
    // lost connection with: <reason>" while the server cannot be reached. A
    // transaction that was open on the lost session is begun again and marked
    // failed: its work is gone, so it can only be rolled back.
    void RecoverConnection() override;

    // Releases a result through DoClearStatement and empties the variable.
    void ClearStatement(PGresult*& Result);
    // Raises for a failed result (see kvcPostgre.cpp) after releasing it
    // (Result is emptied then); a good result stays.
    void CheckResult(PGresult*& Result, PGconn* Session = nullptr);
    // The message CheckResult raises for a failed result.
    std::string FailureMessage(PGresult* Result, PGconn* Session);

    // --- pipelining (see the header), on the main session
    // Reads every answer still due on Session when it is the main session,
    // leaves pipeline mode and raises the first error among the answers (or
    // one kept from before). Without Raise the error is kept for the next
    // call that raises. Nothing to do costs one test.
    void FinishPipeline(PGconn* Session, bool Raise = true);
    // The same, forgetting the errors: a rollback undoes their work anyway.
    void AbandonPipeline();
    // The main session's pipeline; nullptr until a statement was pipelined.
    TkvcPGPipeline* Pipeline() const { return FPipeline.get(); }
    // PQexec on Session (the main one when nullptr), checked and released.
    void ExecuteOn(PGconn* Session, const std::string& SQL);
    // Reads the rest of a command's stream on Session (every session of the
    // connection when nullptr) into that command's memory, so that the
    // session takes another statement (see the header). Raises nothing: an
    // error of the stream is kept for its command.
    void SettleStreams(PGconn* Session);

    // The notices collected since the last transaction end. The list is the
    // connection's; read it while no other thread uses the connection.
    TkvcPGNoticeItems& Notices();
    // Appends a notice (under the notice lock).
    void Notice(const std::string& Message, TkvcPGNoticeLevel Level);
    // Hands the notices to DoShowNotices and empties the list.
    void ShowNotices(bool Commit);

    // --- notifications
    TkvcNotifications ReceiveNotifications() override;
    void StartListen(const std::string& Channel) override;
    void StopListen(const std::string& Channel) override;
    // The listen thread's channel; a new one replaces the thread (started at
    // once when connected), an empty one stops it.
    const std::string& Channel() const { return FChannel; }
    void SetChannel(const std::string& Value);
    // Stops the running listen thread and starts one on Channel (none for an
    // empty channel).
    void Listen(const std::string& Channel);
    TPGListenThread* EventListener() const { return FEventListener.get(); }
    // Hands a notification to DoNotify.
    void Notify(intptr_t PID, const std::string& Channel, const std::string& Payload);

protected:
    void DoConnect() override;
    void DoConnected() override;
    void DoDisconnect() override;
    bool GetConnected() const override { return FHandle != nullptr; }
    void DoInit() override;
    void DoClone(TkvcSQLConnection* Target) override;
    void DoExecute(const std::string& SQL) override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;

    // A failed result on a broken main session: set Handled to raise the
    // error as a command error rather than a lost connection.
    virtual void DoResetConnection(PGresult* /*Result*/, bool& /*Handled*/) {}
    // A notification of the listen thread, on the main thread.
    virtual void DoNotify(intptr_t /*PID*/, const std::string& /*Channel*/, const std::string& /*Payload*/) {}
    // The notices collected during a transaction that just ended.
    virtual void DoShowNotices(TkvcPGNoticeItems& /*Notices*/, bool /*Commit*/) {}
    // Releases a result.
    virtual void DoClearStatement(PGresult*& Result);
    // True: once the notice list exists, every transaction end hands it to
    // DoShowNotices, also when it is empty, and an empty list stays in its
    // place. False (here): only a list holding notices is handed over.
    virtual bool ShowsEveryTransactionEnd() const { return false; }
    // The chunk in which loImport reads its stream (512 bytes here).
    void SetImportChunk(int Bytes) { FImportChunk = Bytes > 0 ? Bytes : 1; }
    // The listen thread lost its session (it opens it again by itself), on
    // the main thread.
    virtual void DoListenLost(const std::string& /*Message*/) {}

private:
    friend class TPGListenThread;
    friend class TkvcPGTransaction;
    friend class TkvcPGCommand;
    static void NoticeProcessor(void* Arg, const char* Message);
    // Sends the session settings on the main session.
    void SendSessionSettings();
    // Runs Work inside a transaction of its own when the main session is not
    // in one.
    template <typename F> auto InOwnTransaction(F&& Work);
    void ReopenLostTransaction();
    void CloseHandle();
    // The main session is going or being reset: the pipeline forgets it.
    void DropPipeline();
    // The main session's pipeline, made when missing.
    TkvcPGPipeline& MainPipeline();
    // Session (every one when nullptr) is closing or being reset: the
    // commands streaming on it lose their streams.
    void DropStreams(PGconn* Session);
    template <typename F> void EndStreams(PGconn* Session, F&& End);

    PGconn* FHandle = nullptr;
    // The commands streaming on a session of this connection.
    std::vector<TkvcPGCommand*> FStreams;
    uint64_t FSessionSerial = 0;
    std::unique_ptr<TkvcPGPipeline> FPipeline;
    std::string FChannel;
    std::unique_ptr<TPGListenThread> FEventListener;
    std::string FClientEncoding;
    std::string FByteaOutput;
    std::string FDateStyle;
    std::string FAppName;
    bool FSimpleConnection = false;
    bool FUseSSL = false;
    std::string FSSLMode;
    std::string FSSLRootCert;
    std::unique_ptr<TkvcPGNoticeItems> FNotices;
    std::mutex FNoticeLock;
    TkvCriticalSection FLock;
    bool FUseLock = false;
    Integer FLockTimeout = 0;
    int FImportChunk = 512;
};

// --- transaction -----------------------------------------------------------------------

class TkvcPGTransaction : public TkvcSQLTransaction {
public:
    explicit TkvcPGTransaction(TkvcConnection* Connection);
    ~TkvcPGTransaction() override;
    std::string ClassName() const override { return "TkvcPGTransaction"; }

    TkvcPGConnection* Connection() const;

    // The session of its own (Isolated off); nullptr until opened.
    PGconn* DBHandle() const { return FDBHandle; }
    // The session this transaction's commands use: the connection's main one
    // while Isolated, else its own, opened on first use.
    PGconn* GetDBHandle();
    // The number of the server session GetDBHandle gives (see
    // TkvcPGConnection::SessionSerial); 0 when there is none.
    uint64_t SessionSerial() const;

    // Kept for callers; sends nothing. Changing it while active raises
    // "You can not set Exclusive when Transaction active".
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value);
    // True after construction: the transaction runs on the main session.
    // Changing it while active raises "Transaction is active/opened".
    bool Isolated() const { return FIsolated; }
    void SetIsolated(bool Value);
    // Pipeline the executions of statements without rows inside a server
    // transaction (see the header for when errors are raised then). On
    // after construction; on a connection shared between threads (UseLock)
    // only once set by the caller, as another thread's call could raise
    // this transaction's error there.
    bool Pipelined() const { return FPipelined; }
    void SetPipelined(bool Value) {
        FPipelined = Value;
        FPipelinedByCaller = true;
    }
    // Whether executions go into the pipeline (Pipelined, and not left at
    // the default on a shared connection).
    bool PipelinesOn(const TkvcPGConnection& Connection) const;

    // Runs the statement with PQexec on the transaction's session.
    void Execute(const std::string& SQL) override;
    using TkvcSQLTransaction::Execute;

    // A process-wide unique name "kivolib_<n>" for statements and cursors.
    static std::string NewToken();
    // The name the next statement or cursor of this transaction's commands
    // gets: NewToken here; a derived engine may name them its own way.
    virtual std::string NewStatementName() { return NewToken(); }

protected:
    void DoStart() override;
    void DoStop(TkvcTransactionAction Action, bool Retaining) override;
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;

private:
    void CloseOwnSession();
    void EndFailedStop(bool Retaining) noexcept;

    PGconn* FDBHandle = nullptr;
    uint64_t FDBHandleSerial = 0;
    bool FExclusive = false;
    bool FIsolated = true;
    bool FPipelined = true;
    bool FPipelinedByCaller = false;
};

// --- columns, fields, parameters, binds --------------------------------------------------

class TkvcPGColumn : public TkvcColumn {
public:
    std::string ClassName() const override { return "TkvcPGColumn"; }
    TkvcColumnClass ClassType() const override { return TkvcColumnClass::Of<TkvcPGColumn>(); }

    // The server's type code; known codes set the data type (see the header).
    int32_t PGType() const { return FPGType; }
    void SetPGType(int32_t Value);
    int32_t FieldSize() const { return FFieldSize; }
    void SetFieldSize(int32_t Value) { FFieldSize = Value; }

private:
    int32_t FPGType = 0;
    int32_t FFieldSize = 0;
};

class TkvcPGColumns : public TkvcColumns {
public:
    std::string ClassName() const override { return "TkvcPGColumns"; }

    using TkvcColumns::Add;
    // A TkvcPGColumn at the next index, dtUnknown until PGType says more.
    TkvcPGColumn* Add(const std::string& Name, int32_t PGType, int32_t Size);
};

// A value of the current row, read from its text inside the libpq result (or,
// when written, from the text stored in the field).
class TkvcPostgreField : public TkvcField {
public:
    using TkvcField::TkvcField;
    std::string ClassName() const override { return "TkvcPostgreField"; }

    // Points the field at a value of a result (nullptr Data: no data).
    void SetData(const char* Data, int32_t DataLen, bool IsNull);
    const char* Data() const { return FData; }
    int32_t DataLen() const { return FDataLen; }

    // The text (empty when null).
    std::string GetAsString() const override;
    std::string GetAsText() const override { return GetAsString(); }
    // True when the text starts with 1, T, Y, t or y.
    bool GetAsBoolean() const override;
    // 0 when the text is not a number of the kind.
    Integer GetAsInteger() const override;
    Int64 GetAsInt64() const override;
    double GetAsDouble() const override;
    Currency GetAsCurrency() const override;
    // The text as an ISO date-time; 0 when null.
    TDateTime GetAsDateTime() const override;
    TDateTime GetAsDate() const override;
    TDateTime GetAsTime() const override;
    // A bytea value decoded (hex or escape output); any other the text's bytes.
    TBytes GetAsBytes() const override;
    // Null, or the text as a string.
    Variant GetValue() const override;
    bool GetIsNull() const override { return FIsNull; }

    // Writing stores the value as text, which the getters then read.
    void SetValue(const Variant& Value) override;
    void SetIsNull(bool Value) override;

private:
    // The text the getters read.
    std::string_view Text() const;

    const char* FData = nullptr;
    int32_t FDataLen = 0;
    std::string FValue;
    bool FIsNull = true;
};

class TkvcCustomPGCommand;

class TkvcPostgreFields : public TkvcFields {
public:
    TkvcPostgreFields(TkvcColumns* Columns, TkvcCustomPGCommand* Command) : TkvcFields(Columns), FCommand(Command) {}
    std::string ClassName() const override { return "TkvcPostgreFields"; }

    TkvcCustomPGCommand* Command() const { return FCommand; }
    // Every field shows null and no data (its result is gone).
    void Detach();
    // Every field is null.
    bool IsNull() const;

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override;

private:
    TkvcCustomPGCommand* FCommand;
};

// A parameter: an empty string or a date-time of exactly 0 makes it null.
class TkvcPostgreParam : public TkvcVariantParam {
public:
    std::string ClassName() const override { return "TkvcPostgreParam"; }

    void SetValue(const Variant& Value) override;
    // Free for the caller.
    const std::string& Buffer() const { return FBuffer; }
    void SetBuffer(const std::string& Value) { FBuffer = Value; }
    // With cmoTruncate, a text value longer than this many bytes is cut (at a
    // character boundary); 0: no limit.
    int32_t FieldSize() const { return FFieldSize; }
    void SetFieldSize(int32_t Value) { FFieldSize = Value; }

private:
    std::string FBuffer;
    int32_t FFieldSize = 0;
};

class TkvcPostgreParams : public TkvcParams {
public:
    std::string ClassName() const override { return "TkvcPostgreParams"; }

protected:
    std::unique_ptr<TkvcParam> CreateParam() override { return rtl::New<TkvcPostgreParam>(); }
};

class TkvcPGBind : public TkvcBind {
public:
    std::string ClassName() const override { return "TkvcPGBind"; }
};

class TkvcPGBinds : public TkvcBinds {
public:
    std::string ClassName() const override { return "TkvcPGBinds"; }

protected:
    std::unique_ptr<TkvcBind> CreateBind() override { return rtl::New<TkvcPGBind>(); }
};

// --- commands ----------------------------------------------------------------------------

enum TmpgResultFormat : int { mrfText, mrfBinary };

// The parameter values of one execution, in bind order (nullptr for NULL):
// as text, or some in the server's binary form when the statement's
// parameter types are known (Lengths and Formats then say which); the
// pointers stay valid while the object lives and the parameters keep their
// values (a text value is not copied).
class TkvcPGParamValues {
public:
    int Count() const { return static_cast<int>(FPointers.size()); }
    const char* const* Values() const { return FPointers.empty() ? nullptr : FPointers.data(); }
    const std::vector<const char*>& Pointers() const { return FPointers; }
    // Byte counts and formats (1 binary, 0 text) for the calls that send
    // them; nullptr when every value is text.
    const int* Lengths() const { return FBinary ? FLengths.data() : nullptr; }
    const int* Formats() const { return FBinary ? FFormats.data() : nullptr; }

private:
    friend class TkvcCustomPGCommand;
    std::vector<std::string> FTexts;
    std::vector<const char*> FPointers;
    std::vector<int> FLengths;
    std::vector<int> FFormats;
    bool FBinary = false;
};

class TkvcCustomPGCommand : public TkvcSQLCommand {
public:
    using TkvcSQLCommand::TkvcSQLCommand;
    std::string ClassName() const override { return "TkvcCustomPGCommand"; }

    // The statement (or cursor) name; empty until prepared.
    const std::string& Handle() const { return FHandle; }
    TmpgResultFormat ResultFormat() const { return FResultFormat; }
    void SetResultFormat(TmpgResultFormat Value) { FResultFormat = Value; }
    // The status of the last result.
    ExecStatusType Status() const { return FStatus; }

    TkvcPGTransaction* Transaction() const;
    TkvcPGConnection* Connection() const;
    TkvcPGColumns& Columns() { return static_cast<TkvcPGColumns&>(TkvcSQLCommand::Columns()); }

    // Parameters are numbered: "$" + occurrence number.
    TkvcParseSQLOptions GetParseOptions() override { return {psoAddParamsID}; }

    // The values of the binds: NULL for a null (or unassigned) parameter,
    // else the value as text: a float in the shortest form that reads back
    // exactly, a currency with "." as separator, a date-time as
    // "yyyy-mm-dd hh:nn:ss", a Boolean as "true" or "false", bytes as bytea
    // hex ("\x..."), anything else as its text.
    TkvcPGParamValues CreateParamValues() const;
    // The same into Values, reusing its buffers. Given the server's types of
    // the statement's parameters (ParamTypes, in bind order), integers,
    // Booleans, floats, currencies and date-times bound to parameters of
    // their own type go in the binary form instead, which the server reads
    // without parsing text; what they store is the same. Pipelined commands
    // know the types (they ask for them once per prepared statement).
    void FillParamValues(TkvcPGParamValues& Values, const std::vector<unsigned>* ParamTypes = nullptr) const;

protected:
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override;
    std::unique_ptr<TkvcColumns> CreateColumns() override { return rtl::New<TkvcPGColumns>(); }
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcPostgreParams>(); }
    std::unique_ptr<TkvcBinds> CreateBinds() override { return rtl::New<TkvcPGBinds>(); }

    // Reads the result's columns into Columns (names unquoted, a repeated
    // name gets "_1", "_2" ...) and makes a field per column.
    void FetchFields(PGresult* Result);
    // Points the fields at the values of a row of Result.
    void FetchValues(PGresult* Result, int Row);
    // Runs "deallocate <name>" on the transaction's session, errors swallowed.
    void DeallocateStatement();
    // Releases a result of this command through its connection.
    void ReleaseResult(PGresult*& Result);
    // Empties the fields before the result they point into goes.
    void DetachFields();
    // What the destructors of the command classes run first.
    void BeforePGDestruction();
    // Drops the statement on the server and forgets its name.
    void DoUnprepare() override;

    // Records Value as the statement's name, prepared on the transaction's
    // current session.
    void SetHandle(const std::string& Value);
    // True when the statement was prepared on a session that has gone (the
    // connection was disconnected and connected again, or reset): the name
    // means nothing on the session now in use.
    bool PreparedOnOtherSession() const;
    // When so, forgets the old statement (no deallocate reaches the new
    // session, where it would fail and abort the open transaction) and
    // prepares it again on the session now in use.
    void PrepareAgainOnNewSession();
    void SetStatus(ExecStatusType Value) { FStatus = Value; }
    // The transaction's session, for a call that waits for the server: what
    // is still pipelined on it is finished first (raising its errors, or
    // keeping them when Raise is off).
    PGconn* WaitingSession(bool Raise = true);

private:
    std::string FHandle;
    uint64_t FHandleSession = 0;
    TmpgResultFormat FResultFormat = mrfText;
    ExecStatusType FStatus = PGRES_EMPTY_QUERY;
};

// The ordinary command.
class TkvcPGCommand : public TkvcCustomPGCommand {
public:
    explicit TkvcPGCommand(TkvcTransaction* Transaction = nullptr);
    ~TkvcPGCommand() override;
    std::string ClassName() const override { return "TkvcPGCommand"; }

    // The current libpq result; other code may read it (PQgetvalue ...).
    // nullptr for a streamed row read ahead into memory (read the fields).
    PGresult* Statement() const { return FStatement; }
    // The rows of the result (plain mode).
    int RecordCount() const { return FTuples; }
    // The rows streamed as the server sends them (see Streams in the
    // header); set before executing.
    bool SingleRowMode() const { return FSingleRowMode; }
    // A streamed execution whose rows are still on their way.
    bool Streaming() const { return FStreaming; }
    void SetSingleRowMode(bool Value) { FSingleRowMode = Value; }

    // A result is held, a pipelined execution is not answered yet, or rows
    // stream (from the session or memory).
    bool GetActive() const override { return FStatement != nullptr || FPending || FStreaming || FStream; }
    // The server's count of the rows the statement changed; the command must
    // be active. A pipelined execution is waited for.
    Integer GetRowsChanged() override;
    Int64 GetLastInsertID() { return 0; }
    // Runs Proc under the connection's lock when UseLock is set.
    void SafeRun(const std::function<void()>& Proc);

protected:
    void DoPrepare() override;
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;

    virtual void InternalClose();
    virtual void ClearStatement(PGresult*& Result);

private:
    friend class TkvcPGPipeline;
    friend class TkvcPGConnection;
    struct TStream;

    // Reads and drops the rest of a streamed execution, so the session is
    // free again.
    void DrainResults();
    void NextSingleRow();
    // Waits until the rest of the stream is in memory, so that the session
    // is free (the connection asks, under its lock).
    void ReadAhead();
    // The stream is over on the session: the connection forgets it.
    void EndStream();
    // The stream's session closes or resets.
    void LoseStream();
    // Releases the result (the fields are emptied first: they point into it).
    void ReleaseStatement();
    // Prepares the named statement on the transaction's session.
    void PrepareNamed();
    // Whether this execution goes into the pipeline of Session.
    bool CanPipeline(PGconn* Session);
    void ExecutePipelined(PGconn* Session);
    // The answer to the last pipelined execution arrived (a good one).
    void TakePipelinedResult(PGresult* Result);
    // Stops waiting for pipelined answers.
    void ForgetPipelined();

    PGresult* FStatement = nullptr;
    int FTuple = 0;
    int FTuples = 0;
    bool FSingleRowMode = false;
    bool FStreaming = false;
    // The session and connection the stream runs on.
    PGconn* FStreamSession = nullptr;
    TkvcPGConnection* FStreamConnection = nullptr;
    // The rows of the stream, read on a thread of their own.
    std::unique_ptr<TStream> FStream;
    // The parameter values of the last execution (buffers reused).
    TkvcPGParamValues FValues;
    // Pipelined: the number of the last execution sent, whether its answer
    // is still due and the pipeline that will read it.
    uint64_t FTicket = 0;
    bool FPending = false;
    TkvcPGPipeline* FPipeline = nullptr;
    // Whether the prepared statement returns rows: -1 not asked yet.
    int FReturnsRows = -1;
    // Executed since its text was prepared: the first execution goes as the
    // unnamed statement, a later one names the statement on the server.
    bool FRanUnnamed = false;
    // The server's types of the prepared statement's parameters, once asked.
    std::vector<unsigned> FParamTypes;
};

// Runs its SQL text as written: no parameters, no preparation, one or more
// statements; nothing is read back.
class TkvcPGDDLCommand : public TkvcPGCommand {
public:
    using TkvcPGCommand::TkvcPGCommand;
    ~TkvcPGDDLCommand() override;
    std::string ClassName() const override { return "TkvcPGDDLCommand"; }

protected:
    void DoParse() override {}
    void DoPrepare() override {}
    void DoExecute() override;
    void DoNext() override {}
    void ClearStatement(PGresult*& /*Result*/) override {}
};

// Walks the rows of a server-side cursor, one row per round trip. Cursors
// live inside a transaction: start one first.
class TkvcPGCursorCommand : public TkvcCustomPGCommand {
public:
    explicit TkvcPGCursorCommand(TkvcTransaction* Transaction = nullptr) : TkvcCustomPGCommand(Transaction) {}
    ~TkvcPGCursorCommand() override;
    std::string ClassName() const override { return "TkvcPGCursorCommand"; }

    bool GetActive() const override { return FDeclared || FStatement != nullptr; }
    // The last fetched result.
    PGresult* Statement() const { return FStatement; }

protected:
    void DoPrepare() override;
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;
    // Closes the cursor on the server.
    virtual void InternalClose();

private:
    void ReleaseStatement();

    PGresult* FStatement = nullptr;
    bool FDeclared = false;
};

// --- copy ------------------------------------------------------------------------------------

// Rows stored in one table by COPY ... FROM STDIN in text format: the bulk
// path, for many rows at once, where the server parses each row far faster
// than it runs an insert. One parameter per column, in the order given, takes
// a row's values as a command's parameters do (the engine's parameter: an
// empty string and a zero date are NULL; a value travels as the same text);
// Post sends the row, Finish ends the copy. A name is read as SQL reads it
// without quotes (ASCII letters folded to lower case) unless it is written in
// double quotes; "schema.table" names a table of a schema. The copy runs on
// the transaction's session, which it holds until it ends: nothing else may
// run on that session meanwhile (on a connection shared between threads, the
// copy keeps the connection's lock). A row the server refuses fails the whole
// copy, at the latest when Finish reads the server's answer (the message
// names the line and column): Finish then raises "Cannot copy rows into
// "table": <the server's message>", the server's transaction has stored none
// of the copy's rows and the transaction is marked failed (its commit rolls
// back and raises, as after any failed statement). A copy freed before its
// Finish is abandoned the same way.
class TkvcPGCopy {
public:
    TkvcPGCopy(TkvcPGTransaction& Transaction, const std::string& Table, const std::vector<std::string>& Columns);
    ~TkvcPGCopy();
    TkvcPGCopy(const TkvcPGCopy&) = delete;
    TkvcPGCopy& operator=(const TkvcPGCopy&) = delete;

    TkvcParams& Params() { return *FParams; }
    // The column's parameter; raises "Param <name> not found" for a name not
    // among the columns.
    TkvcParam* Param(std::string_view Name) const { return FParams->ParamByName(Name); }
    // The parameters' values as the next row; they keep them for the next.
    void Post();
    // Sends what is left and ends the copy; the rows stored.
    Int64 Finish();
    // Rows posted so far.
    Int64 Posted() const { return FPosted; }

private:
    void Send(bool All);
    [[noreturn]] void Fail(const std::string& Reason);
    void Abandon() noexcept;

    TkvcPGTransaction& FTransaction;
    TkvcPGConnection& FConnection;
    PGconn* FSession;
    std::string FTable;
    std::unique_ptr<TkvcPostgreParams> FParams;
    std::vector<TkvcParam*> FColumns;
    std::string FBuffer;
    std::string FScratch;
    std::unique_lock<TkvCriticalSection> FLock;
    Int64 FPosted = 0;
    bool FOpen = false;
};

// --- pipeline ---------------------------------------------------------------------------------

// The statements sent on one session in libpq's pipeline mode whose answers
// have not been read yet, in order, and the first error read among the
// answers. Owned by the connection; used under its lock.
class TkvcPGPipeline {
public:
    TkvcPGPipeline(TkvcPGConnection* Connection, PGconn* Session) : FConnection(Connection), FSession(Session) {}
    ~TkvcPGPipeline() { Drop(); }
    TkvcPGPipeline(const TkvcPGPipeline&) = delete;
    TkvcPGPipeline& operator=(const TkvcPGPipeline&) = delete;

    PGconn* Session() const { return FSession; }
    // In pipeline mode.
    bool Running() const { return FRunning; }
    // Sent, answer not read yet.
    size_t Pending() const { return FQueue.size(); }
    bool HasError() const { return !FError.empty(); }
    // Nothing sent and no error kept: finishing has nothing to do.
    bool Idle() const { return !FRunning && FError.empty(); }

    // Enters pipeline mode when not in it; raises when libpq refuses.
    void Enter();
    // A statement was just sent for Command (its execution number Ticket).
    void Sent(TkvcPGCommand* Command, uint64_t Ticket);
    // Reads the answers that are there, without waiting; asks the server
    // now and then to send what it has.
    void Poll();
    // Sends a sync, reads every answer due and leaves pipeline mode.
    void Finish();
    // The first error read (empty when none), forgotten here.
    std::string TakeError();
    // Command waits for no answer any more (it closes or goes).
    void Forget(const TkvcPGCommand* Command);
    // The session is closing or being reset: forgets everything unread.
    void Drop();

private:
    struct TEntry {
        TkvcPGCommand* Command;
        uint64_t Ticket;
    };
    // Reads one statement's answer (its results up to the end marker).
    void ReadAnswer(const TEntry& Entry);
    void Deliver(const TEntry& Entry, PGresult* Result);
    void Resolve(const TEntry& Entry);
    void NoteError(const std::string& Message);

    TkvcPGConnection* FConnection;
    PGconn* FSession;
    std::deque<TEntry> FQueue;
    std::string FError;
    int FSinceFlush = 0;
    bool FRunning = false;
};

// --- listen thread ---------------------------------------------------------------------------

// Listens on one channel in a server session of its own and hands every
// notification to the connection's Notify on the main thread (waiting for
// it). Made by the connection's Listen; the constructor opens the session and
// listens (raising on failure), Start runs the loop. A lost session is
// opened again with the connection's settings of that moment.
class TPGListenThread : public TkvThread {
public:
    TPGListenThread(TkvcPGConnection* Connection, std::string Channel);
    // Stops the loop, then closes the session.
    ~TPGListenThread() override;
    std::string ClassName() const override { return "TPGListenThread"; }

    TkvcPGConnection* Connection() const { return FConnection; }
    const std::string& Channel() const { return FChannel; }
    // The server process of the listening session (0 while it is lost).
    int BackendPID() const { return FBackendPID.load(); }

protected:
    void Execute() override;

private:
    // Opens the session and listens; raises on failure.
    void Open();
    // Takes the connection's current settings (on the main thread, which
    // owns them), so that a lost session is opened again where the
    // connection now points, with its current login.
    void RefreshSettings();
    void CloseSession();
    // Hands one notification over (on the main thread).
    void PostEvent(intptr_t PID, const std::string& Channel, const std::string& Payload);
    // Waits Milliseconds, or less when asked to stop.
    void Pause(int Milliseconds);

    TkvcPGConnection* FConnection;
    PGconn* FHandle = nullptr;
    std::string FChannel;
    TkvcPGSettings FSettings;
    std::atomic<int> FBackendPID{0};
};
