#pragma once

// The SQLite engine: a connection on one database file, transactions with
// BEGIN, COMMIT and ROLLBACK, and commands that prepare, bind and step SQLite
// statements and hand out each row as variant fields. Registered in the
// engine registry as "SQLite" ("SQLite Database").
//
//   auto connection = rtl::New<TkvcSQLiteConnection>();
//   connection->SetResource("/var/lib/app/cache.sqlite"); // made when missing
//   connection->Connect();
//   auto transaction = connection->CreateTransaction();
//   auto command = transaction->CreateCommand("select * from t where id = ?id");
//
// Values. Parameters are bound by their variant kind: integers, Booleans (1
// or 0), floats, currencies (as floats), byte arrays (as blobs), date-times
// as floats (the Julian day number with CorrectDateTime, the plain day number
// without), every other value as UTF-8 text, an empty text as NULL. Each
// result column is typed from the storage class of its value in the first
// row and its declared type: a date, datetime or timestamp column gives
// date-times back, whether SQLite holds a Julian number or ISO text; a
// column declared Blob gives bytes.
//
// Errors are EkvcException "sqlite: " followed by SQLite's own message. A
// command that fails loses its statement and prepares it again on its next
// execute. Statements are prepared so that SQLite prepares them again itself
// after a change of the schema.
//
// No busy handler is set: a database locked by another connection fails at
// once with SQLite's busy error.

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"
#include "base/db/kvcSQLiteHeader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TkvcJournalMode : int { jrmDefault, jrmDelete, jrmTruncate, jrmPersist, jrmMemory, jrmWal, jrmOff };
enum TkvcTempStore : int { tmpDefault, tmpFile, tmpMemory };
enum TkvcSynchronous : int { syncDefault, syncOFF, syncNormal, syncFull };

namespace kvcSQLite {

// The words sent to SQLite: "DELETE" (also for jrmDefault), "TRUNCATE",
// "PERSIST", "MEMORY", "WAL", "OFF"; "0", "1", "2"; "FULL" (also for
// syncDefault), "OFF", "NORMAL", "FULL".
std::string SQLiteJournalModeToStr(TkvcJournalMode Value);
std::string SQLiteTempStoreToStr(TkvcTempStore Value);
std::string SQLiteSynchronousToStr(TkvcSynchronous Value);

// What 0 of the day numbers (1899-12-30) is as a Julian day number.
inline constexpr double JulianDayDelta = 2415018.5;

} // namespace kvcSQLite

class TkvcSQLiteTransaction;
class TkvcSQLiteCommand;

class TkvcSQLiteConnection : public TkvcSQLConnection {
public:
    TkvcSQLiteConnection();
    // Never raises: a file that cannot be closed yet (statements of detached
    // commands still open) is closed when its last statement is finalized.
    ~TkvcSQLiteConnection() override;
    std::string ClassName() const override { return "TkvcSQLiteConnection"; }

    static std::string ClassEngineName() { return "SQLite"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccPath, ccCreate, ccDrop, ccSQL, ccTransaction}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcSQLiteConnection>(); }

    using TkvcSQLConnection::CreateDatabase;
    using TkvcSQLConnection::DropDatabase;
    using TkvcSQLConnection::Execute;
    using TkvcSQLConnection::IsDatabaseExists;

    // The open database; nullptr while disconnected.
    sqlite3* DBHandle() const { return FDBHandle; }

    // Date-times are stored as Julian day numbers (and read back from them).
    bool CorrectDateTime() const { return FCorrectDateTime; }
    void SetCorrectDateTime(bool Value) { FCorrectDateTime = Value; }
    // The next four take effect at the next connect; changing one of them
    // while connected raises "You can not set <name> when Transaction active"
    // and keeps the old value.
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value);
    TkvcJournalMode JournalMode() const { return FJournalMode; }
    void SetJournalMode(TkvcJournalMode Value);
    // Kept for callers to read; nothing is sent to SQLite.
    bool ReadCommited() const { return FReadCommited; }
    void SetReadCommited(bool Value);
    // Sent only with Exclusive.
    TkvcTempStore TempStore() const { return FTempStore; }
    void SetTempStore(TkvcTempStore Value);
    TkvcSynchronous Synchronous() const { return FSynchronous; }
    void SetSynchronous(TkvcSynchronous Value) { FSynchronous = Value; }
    // A missing file is made when connecting (the state then holds
    // cstCreated); without it connecting raises 'Database not exist: "<path>"'.
    bool AutoCreate() const { return FAutoCreate; }
    void SetAutoCreate(bool Value) { FAutoCreate = Value; }

    // SQLite has no sequences: raises EkvcException rather than hand NextID
    // a statement whose value means nothing.
    std::string GetNextIDSQL(const std::string& Name, Integer Step) override;
    // The file exists.
    bool IsDatabaseExists(const std::string& Name) override;
    // Nothing: files are made when connecting.
    void CreateDatabase(const std::string& Name, bool CheckExists) override;
    // Deletes the file with its journal and write-ahead log (so that a new
    // file of that name never picks up a stale log), when CheckExists is
    // false or the file exists; a file that cannot be deleted raises.
    void DropDatabase(const std::string& Name, bool CheckExists) override;
    // "vacuum", when connected.
    void Vacuum() override;
    std::string GetExtension() override { return ".sqlite"; }

    // Stops the running statement of the connection.
    void Interrupt();
    // The library's version text.
    std::string GetVersion() const;
    // Nothing for 0; else EkvcException "sqlite: <SQLite's message>", followed
    // by " - " and Context when Context is not empty.
    void CheckError(int Code, const std::string& Context = {}) const;

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    bool GetConnected() const override { return FDBHandle != nullptr; }
    // Loads SQLite (EInOutError when it is missing).
    void DoInit() override;
    void DoExecute(const std::string& SQL) override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;
    // The pragmas of the settings, in order: encoding UTF-8, foreign keys on,
    // locking mode, temp store (with Exclusive), journal mode, synchronous.
    virtual void InitPragma();

private:
    void CheckDisconnectedFor(const char* Setting, bool Changes) const;
    // Closes a handle whose opening or set-up failed.
    void DropHandle();

    sqlite3* FDBHandle = nullptr;
    bool FCorrectDateTime = true;
    bool FExclusive = false;
    TkvcJournalMode FJournalMode = jrmDefault;
    bool FReadCommited = false;
    TkvcSynchronous FSynchronous = syncDefault;
    TkvcTempStore FTempStore = tmpDefault;
    bool FAutoCreate = true;
};

class TkvcSQLiteTransaction : public TkvcSQLTransaction {
public:
    using TkvcSQLTransaction::TkvcSQLTransaction;
    // Never raises (see ~TkvcSQLiteConnection).
    ~TkvcSQLiteTransaction() override;
    std::string ClassName() const override { return "TkvcSQLiteTransaction"; }

    TkvcSQLiteConnection* Connection() const;

    using TkvcSQLTransaction::Execute;
    // Runs the statement on the connection directly (no parameters).
    void Execute(const std::string& SQL) override;

    // The row id of the last insert and the rows the last statement changed;
    // "Transaction is not active/opened" when not active.
    Int64 GetLastRowID() const;
    Integer GetRowsChanged() const;

protected:
    void DoStart() override;
    void DoStop(TkvcTransactionAction Action, bool Retaining) override;
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;

private:
    TkvcSQLiteConnection& CheckedConnection() const;
    static void EndFailedStop(TkvcSQLiteConnection& Connection, bool Retaining) noexcept;
};

// A field or parameter that keeps its value as a variant.
class TkvcSQLiteField : public TkvcVariantField {
public:
    using TkvcVariantField::TkvcVariantField;
    std::string ClassName() const override { return "TkvcSQLiteField"; }
};

class TkvcSQLiteParam : public TkvcVariantParam {
public:
    std::string ClassName() const override { return "TkvcSQLiteParam"; }
};

class TkvcSQLiteFields : public TkvcVariantFields {
public:
    using TkvcVariantFields::TkvcVariantFields;
    std::string ClassName() const override { return "TkvcSQLiteFields"; }

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override { return rtl::New<TkvcSQLiteField>(Column); }
};

class TkvcSQLiteParams : public TkvcVariantParams {
public:
    std::string ClassName() const override { return "TkvcSQLiteParams"; }

protected:
    std::unique_ptr<TkvcParam> CreateParam() override { return rtl::New<TkvcSQLiteParam>(); }
};

// One occurrence of a parameter, with the bytes SQLite reads a text or a
// blob from while the statement runs.
class TkvcSQLiteBind : public TkvcBind {
public:
    std::string ClassName() const override { return "TkvcSQLiteBind"; }

    // Replaces the buffer with Size bytes of Data (and a final zero when
    // ZeroTerminated); no buffer when that makes 0 bytes.
    virtual void AllocBuffer(const void* Data, Integer Size, bool ZeroTerminated);
    void FreeBuffer();
    bool BufferAllocated() const { return FBuffer != nullptr; }
    const char* Buffer() const { return FBuffer.get(); }
    Integer BufferSize() const { return FBufferSize; }

private:
    std::unique_ptr<char[]> FBuffer;
    Integer FBufferSize = 0;
};

class TkvcSQLiteBinds : public TkvcBinds {
public:
    std::string ClassName() const override { return "TkvcSQLiteBinds"; }

protected:
    std::unique_ptr<TkvcBind> CreateBind() override { return rtl::New<TkvcSQLiteBind>(); }
};

class TkvcSQLiteCommand : public TkvcSQLCommand {
public:
    // Never raises (see ~TkvcSQLiteConnection).
    ~TkvcSQLiteCommand() override;
    std::string ClassName() const override { return "TkvcSQLiteCommand"; }

    TkvcSQLiteTransaction* Transaction() const;
    TkvcSQLiteConnection* Connection() const;

    // The prepared statement; nullptr when there is none.
    sqlite3_stmt* Statment() const { return FStatment; }
    // True while a statement is held.
    bool GetActive() const override { return FStatment != nullptr; }

    // Each value as SQLite stores it (integer, float, text or blob), not read
    // through its column's declared type, and an empty text parameter bound
    // as an empty text rather than NULL: a row copied from such a command
    // into another is written back as it was stored, a date kept as the text
    // or number it was. Off by default.
    bool StorageValues() const { return FStorageValues; }
    void SetStorageValues(bool Value) { FStorageValues = Value; }

    // The transaction's.
    Int64 GetLastRowID() override;
    Integer GetRowsChanged() override;

protected:
    void DoPrepare() override;
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return rtl::New<TkvcSQLiteFields>(Columns);
    }
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcSQLiteParams>(); }
    std::unique_ptr<TkvcBinds> CreateBinds() override { return rtl::New<TkvcSQLiteBinds>(); }

private:
    // Nothing for 0; else finalizes the statement and raises
    // "sqlite: <message>".
    void CheckError(int Code);
    void Step();
    void ApplyParams();
    void BindValue(int Index, TkvcSQLiteBind& Bind, const Variant& Value);
    void FetchColumns();
    void FetchValues();
    bool CorrectDateTime() const;
    // Whether FDB is still held open by the command's connection.
    bool DatabaseOpen() const;

    sqlite3_stmt* FStatment = nullptr;
    // The text after the first statement, as SQLite reports it; not run.
    std::string FTail;
    int FLastStepResult = 0;
    // The database the statement belongs to (for its messages).
    sqlite3* FDB = nullptr;
    bool FStorageValues = false;
};
