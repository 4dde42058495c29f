#pragma once

// The PostgreSQL dialect of the schema scriptor: connections, commands and
// database operations over TprmPGConnection, the settings store TPGIni, the
// SQL maker TPGSQLMaker with its generators (tables with their defaults and
// replication triggers, sequences, procedures, views, triggers, rules,
// indexes, the sequence realignment procFixSequences and the Guids rows) and
// the project root TPGSQLRootItem with the PostgreSQL globals.
//
// TPGFDWScriptor moves each table inside the destination server through
// dblink; the source's connection string and the inner query travel as bound
// values, so the password never appears in the statement text.

#include "framework/database/prmScriptor.h"

#include "framework/database/prmPostgre.h"

#include <memory>
#include <string>
#include <vector>

class TPGSQLMaker : public TCustomSQLMaker {
public:
    using TCustomSQLMaker::TCustomSQLMaker;
    std::string ClassName() const override { return "TPGSQLMaker"; }
    static std::string Guid() { return "{F84A3E41-D263-45E4-9A7F-E2F6CC718B84}"; }
    static std::string Name() { return "PostgreSQL"; }

protected:
    void EnumGenerators() override;
    void DoGenerateCustomConsts(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) override;
    TSQLEngine GetSQLEngine() const override;
};

class TPGSQLRootItem : public TprmSQLRootItem {
public:
    std::string ClassName() const override { return "TPGSQLRootItem"; }

protected:
    void DoInitGlobals() override;
};

class TPGIni : public TprmCustomDBIni {
public:
    using TprmCustomDBIni::TprmCustomDBIni;
    std::string ClassName() const override { return "TPGIni"; }
    std::string DBName(const std::string& Name) const override;
    // The table name is bound, never pasted.
    bool IsTableExists(const std::string& TableName) override;
};

class TPGScriptor : public TprmSyncScriptor {
public:
    std::string ClassName() const override { return "TPGScriptor"; }
    static TCustomSQLMakerClass DoGetSQLMakerClass();
    // Copies every large object of the source, keeping its id.
    void CopyLargObjects(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination);

protected:
    TCustomSQLMakerClass GetSQLMakerClass() const override { return DoGetSQLMakerClass(); }
    std::unique_ptr<TprmSQLRootItem> DoCreateSQLRootItem() override;
    std::string DoGetSelectSQL(const std::string& vTableName, const std::string& vFieldList) override;
    std::unique_ptr<TprmCustomDBIni> DoCreateDBIni(TkvcSQLTransaction& vTransaction, const std::string& vTableName,
                                                   const std::string& vPrefix) override;
    std::unique_ptr<TkvcSQLConnection> DoCreateConnection() override;
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction(TkvcSQLConnection& vConnection) override;
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand(TkvcSQLTransaction& vTransaction, TCommandType vType) override;
    bool DoDatabaseAction(const std::string& vName, TDatabaseAction vAction, const std::string& vNewName) override;
    void DoBeforePump(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vDestination, TExecuteAction vAction,
                      TDatabaseMode vMode) override;
    // The value as the server's own text, which is exact for every type
    // (numerics of any precision, large-object ids above 2^31, microseconds,
    // bytes); null stays null.
    void DoAssignValue(TkvcSQLCommand& vSource, TkvcSQLCommand& vDestination, TkvcField& vField,
                       TkvcParam& vParam) override;
    // The engine's row pump. Rows go to the new table by COPY ... FROM STDIN
    // (the bulk path) when the destination's transaction is started on a
    // session of its own, else by pipelined inserts; either way any error is
    // raised before the table is done.
    void DoPump(TPumpData& vData) override;
    // Rebuilds, master makings and maintenance need the database alone.
    void ValidateExecute(const std::string& vDatabaseName, const std::string& vTemplateName, TExecuteAction vAction,
                         const std::string& vSourceCharacterSet) override;
    void DoCloseDBConnections(const std::string& vDatabaseName) override;

private:
    // The source's rows into the destination's table by one copy; a row the
    // server refuses raises and fails the destination's transaction.
    void CopyRows(TPumpData& vData, ::TkvcPGTransaction& vDestination);
};

class TPGFDWScriptor : public TPGScriptor {
public:
    std::string ClassName() const override { return "TPGFDWScriptor"; }
    bool SafeRebuild() const { return ParamBool("SafeRebuild"); }

protected:
    void DoPump(TPumpData& vData) override;
};

namespace PGScriptor {
// The item's SeqName, else "Seq" and its display name.
std::string PGSeqName(const TprmSQLItem* vItem);
// The table named by the item's Inherits; nullptr when none.
TprmSQLItem* pgMasterTable(TprmSQLItem* vItem);
// The fields of the master tables up the Inherits chain.
std::unique_ptr<TprmSQLList> pgMasterFields(TprmSQLItem* vItem);
// A libpq connection string of the transaction's connection, every value
// quoted by libpq's rules.
std::string SrcConnStr(TkvcSQLTransaction& vTransaction);
// The generator classes of TPGSQLMaker, in the order they run.
std::vector<TSQLGeneratorClass> PGGeneratorClasses();
} // namespace PGScriptor
