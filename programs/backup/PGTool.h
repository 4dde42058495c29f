#pragma once

// The backup tool's engine: turns a request (back up, restore, restore a file,
// list, copy, rename or drop a database, change the password) into a job that
// runs one PostgreSQL client program on a TkvConsoleThread, or into statements
// on a maintenance connection to the local server. Jobs run one after another
// in the order they were requested. The engine lives on the main thread.

#include "programs/backup/kvConsoleThread.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlSet.h"

#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcPGConnection;
class TkvcPGTransaction;

enum TPGToolOption : int {
    pgoRenameOld,
    pgoNoTemp,
    pgoIgnoreErrors,
    pgoCreateMissingMetaData,
    pgoDropPublicSchema,
    pgoExcludeTables,
    pgoClean,
    pgoPublicSchemaOnly,
    pgoRestorePublicSchemaOnly,
    pgoDataOnly,
    pgoProductDatabase,
    pgoNoOwner,
};
using TPGToolOptions = TSet<TPGToolOption>;

namespace PGTool {
// The local time the engine stamps its files and rows with; tests fix it.
using TClock = std::function<std::time_t()>;
void SetClock(TClock clock);
std::tm LocalNow();
// "yyyymmddhhnnss".
std::string Stamp(const std::tm& time);
// "YYYY-MM-DD HH:MM:SS at <device>".
std::string DateAtDevice(const std::tm& time);
// The user name, "_", the host name.
std::string DeviceID();
// Whether a name is one the engine gives temporary restores ("<db>_temp_<14 digits>")
// or replaced databases ("<db>.old_<14 digits>").
bool IsTempName(const std::string& name);
// The name as a quoted SQL identifier and a quoted SQL string literal.
std::string QuoteIdent(const std::string& name);
std::string QuoteLiteral(const std::string& value);
// A database or point name as one file or folder name: "%", separators, the
// characters file patterns read ("*", "?", "[", "]", ":"), control characters
// and a leading "." or "-" become "%XX", so the result never climbs out of its
// folder, never reads as a program option and maps back to the name alone.
// An empty name is refused.
std::string FileNameOf(const std::string& name);
// The name a FileNameOf result stands for.
std::string NameOfFile(const std::string& fileName);
// The one argument that names a database to pg_dump, pg_restore and psql: the
// name is a quoted value of a connection text, so no name is read as an option
// or as connection settings of its own.
std::string DatabaseSwitch(const std::string& name);
// The "Backup" row upsert of a firm database's "System" table.
void WriteBackupDate(TkvcPGConnection& connection, const std::string& ident, const std::string& value);
// A connection to the local server without a transaction block.
std::unique_ptr<TkvcPGConnection> OpenLocal(const std::string& userName, const std::string& password,
                                            const std::string& port, const std::string& database);
} // namespace PGTool

// The job of one backup or restore.
class TPGExecuteObject : public TExecuteObject {
public:
    std::string ClassName() const override { return "TPGExecuteObject"; }
    std::string UserName, Password, Port, DBName, Folder, PointName, Stamp;
    TPGToolOptions Options;
    std::tm Time{};

protected:
    TPGExecuteObject();
    std::unique_ptr<TkvcPGConnection> Open(const std::string& database) const;
};

class TBackupExecuteObject : public TPGExecuteObject {
public:
    std::string ClassName() const override { return "TBackupExecuteObject"; }
    std::string FileName;
    void Prepare(TkvConsoleThread* thread) override;
    void Execute(TkvConsoleThread* thread) override;
};

class TRestoreExecuteObject : public TPGExecuteObject {
public:
    std::string ClassName() const override { return "TRestoreExecuteObject"; }
    // The database the program restores into.
    std::string Target() const;
    void Prepare(TkvConsoleThread* thread) override;
    void Execute(TkvConsoleThread* thread) override;

private:
    bool Exists(TkvcPGConnection& connection) const;
};

class TPGTool : public TObject {
public:
    TPGTool();
    ~TPGTool() override;
    std::string ClassName() const override { return "TPGTool"; }

    std::string PGPath, DBName, BackupFolder, UserName, Password, Port;

    void Backup(const std::string& dbName, TPGToolOptions options, const std::string& pointName);
    void Restore(const std::string& dbName, TPGToolOptions options, const std::string& pointName);
    void RestoreFile(const std::string& dbName, const std::string& fileName, TPGToolOptions options);
    void ListDatabases(TStrings& strings, TPGToolOptions options, bool tempsOnly);
    void DropTemps(TPGToolOptions options);
    void DropDatabase(const std::string& name);
    void RenameDatabase(const std::string& oldName, const std::string& newName);
    void CopyDatabase(const std::string& source, const std::string& target);
    void ChangePassword(const std::string& newPassword);
    void LogBackupInfo();
    void Stop();
    void Close();
    std::string DatabaseFolder(const std::string& dbName) const;
    // The info file (last backup, device) inside the database's folder.
    std::string InfoFile(const std::string& dbName) const;
    // The maintenance connection, counted; false when it could not be opened
    // (the reason was logged and shown).
    [[nodiscard]] bool Connect(const std::string& dbName, bool startTransaction);
    void Disconnect(bool commit);

    // A job is waiting or running.
    bool Busy() const { return FCurrent != nullptr || !FQueue.empty(); }
    TkvcPGConnection* Connection() const { return FConnection.get(); }

    virtual void Log(const std::string& text, TkvLogKind kind);
    // The arguments every program gets for the user: "--username" and the name
    // when one is set (the password goes through the runner's password file).
    std::vector<std::string> UserSwitches() const;

private:
    void RunJob(const std::string& message, const std::string& program, std::vector<std::string> arguments,
                std::unique_ptr<TPGExecuteObject> job, bool ignoreError);
    void RunNextJob();
    void JobTerminated(TThread* thread);
    std::unique_ptr<TRestoreExecuteObject> NewRestore(const std::string& dbName, TPGToolOptions options) const;
    // The last backup named in the info file of the folder, or empty (shown).
    std::string LastFile(const std::string& folder, const std::string& dbName) const;

    std::deque<std::unique_ptr<TkvConsoleThread>> FQueue;
    std::unique_ptr<TkvConsoleThread> FCurrent;
    std::unique_ptr<TkvcPGConnection> FConnection;
    std::unique_ptr<TkvcPGTransaction> FTransaction;
    int FConnectCount = 0;
    bool FClosing = false;
    bool FStopped = false;
};
