#pragma once

// The Firebird dialect of the schema scriptor. A database is a file named
// by its path: it is created through the connection and renamed or deleted
// as a file. The DDL is Firebird's: sequences (generators), exceptions,
// external functions, global temporary tables, auto-increment by a
// before-insert trigger, and a boolean cast for columns the old project
// declared "bool". Firebird databases get replication columns but no
// replication triggers and no SyncLogs objects.
//
// Firebird makes a table usable for rows only once the transaction that
// created it has committed, so the Guids step begins with "commit;" and
// "set transaction;": the DDL before it is committed, and the Guids rows,
// the pump and everything after run in a new transaction on the same
// transaction object. A failure after that point rolls back only the new
// transaction: a created file keeps its tables without Guids or System
// rows (Check then asks for a rebuild), and a rebuild drops "<db>_" as
// always. The DDL statements go to the server as they are, each run at once
// in the destination transaction (as TkvcFBCommand::RunSQL runs them).

#include "framework/database/prmScriptor.h"

#include <memory>
#include <string>
#include <vector>

class TFBSQLMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TFBSQLMaker"; }
    static std::string Guid() { return "{F888C4DA-EA3C-46D8-A119-0AF28B3352B0}"; }
    static std::string Name() { return "Firebird"; }

protected:
    void EnumGenerators() override;
    // A "sSeq" constant for each auto-increment field without its own sequence.
    void DoGenerateCustomConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) override;
    TSQLEngine GetSQLEngine() const override;
};

class TFBSQLRootItem : public TprmSQLRootItem {
public:
    std::string ClassName() const override { return "TFBSQLRootItem"; }
};

class TFBIni : public TprmCustomDBIni {
public:
    using TprmCustomDBIni::TprmCustomDBIni;
    std::string ClassName() const override { return "TFBIni"; }
    // In double quotes.
    std::string DBName(const std::string& Name) const override;
    // The table name is bound, never pasted.
    bool IsTableExists(const std::string& TableName) override;
};

class TFBScriptor : public TprmSyncScriptor {
public:
    std::string ClassName() const override { return "TFBScriptor"; }
    static TCustomSQLMakerClass DoGetSQLMakerClass();
    using TprmSyncScriptor::DoCastToType;

protected:
    TCustomSQLMakerClass GetSQLMakerClass() const override { return DoGetSQLMakerClass(); }
    std::unique_ptr<TprmSQLRootItem> DoCreateSQLRootItem() override;
    std::unique_ptr<TprmCustomDBIni> DoCreateDBIni(TkvcSQLTransaction& vTransaction, const std::string& vTableName,
                                                   const std::string& vPrefix) override;
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction(TkvcSQLConnection& vConnection) override;
    // DDL commands run their text at once in the transaction (so "commit;"
    // and "set transaction;" act on it); the others are the transaction's.
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) override;
    // vName and vNewName are file paths. Dropping a missing file succeeds.
    bool DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) override;
    // The field's entry as the client fetched it, so that the server converts
    // it exactly (numerics beyond a currency, fractions of a second, doubles
    // to the last bit); blobs move as their bytes. Null stays null.
    void DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                       TkvcParam& vParam) override;
    // A "bool" column pumped into a "boolean" one is selected compared with 1.
    void DoCastToType(const std::string& vSourceType, const std::string& vDestinationType, std::string& vCast) override;
};

namespace FBScriptor {
// The item's SeqName, else "Seq" and its display name.
std::string FBSeqName(const TprmSQLItem* vItem);
// The generator classes of TFBSQLMaker, in the order they run.
std::vector<TSQLGeneratorClass> FBGeneratorClasses();
} // namespace FBScriptor
