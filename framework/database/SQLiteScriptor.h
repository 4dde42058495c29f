#pragma once

// The SQLite dialect of the schema scriptor. A database is a file: creating,
// renaming and dropping one are file operations, and the DDL is SQLite's
// (keys inside the create statement, integer primary keys with
// autoincrement, case-insensitive collation where a field asks for it).
// SQLite databases carry no replication triggers, no large objects, no
// globals of their own and no server-side pump.
//
// Creating over an existing file keeps the old file aside under its path
// followed by the time as hexadecimal Unix milliseconds. A rename or a
// delete that fails answers false, so a rebuild stops rather than swap
// names over a file that is still there. Table foreign keys are written
// inside the create statement, the only place SQLite accepts them.

#include "framework/database/prmScriptor.h"

#include <memory>
#include <string>

class TSQLiteSQLMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TSQLiteSQLMaker"; }
    static std::string Guid() { return "{9DE0D669-1C05-4F5F-98A0-B31C17FD07D1}"; }
    static std::string Name() { return "SQLite"; }

protected:
    void EnumGenerators() override;
    TSQLEngine GetSQLEngine() const override;
};

class TSQLiteIni : public TprmCustomDBIni {
public:
    using TprmCustomDBIni::TprmCustomDBIni;
    std::string ClassName() const override { return "TSQLiteIni"; }
    // Unchanged: SQLite names are written bare.
    std::string DBName(const std::string& Name) const override;
    // The table name is bound, never pasted.
    bool IsTableExists(const std::string& TableName) override;
};

class TSQLiteScriptor : public TprmSyncScriptor {
public:
    std::string ClassName() const override { return "TSQLiteScriptor"; }
    static TCustomSQLMakerClass DoGetSQLMakerClass();

protected:
    TCustomSQLMakerClass GetSQLMakerClass() const override { return DoGetSQLMakerClass(); }
    std::unique_ptr<TprmCustomDBIni> DoCreateDBIni(TkvcSQLTransaction& vTransaction, const std::string& vTableName,
                                                   const std::string& vPrefix) override;
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction(TkvcSQLConnection& vConnection) override;
    // One command class for DDL, normal and pump commands.
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) override;
    // The variant copy into an insert that binds values as stored, so that an
    // empty text stays an empty text.
    void DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                       TkvcParam& vParam) override;
    // vName and vNewName are file paths. Dropping a missing file succeeds.
    bool DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) override;
};

namespace SQLiteScriptor {
// The generator classes of TSQLiteSQLMaker, in the order they run.
std::vector<TSQLGeneratorClass> SQLiteGeneratorClasses();
} // namespace SQLiteScriptor
