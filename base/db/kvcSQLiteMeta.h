#pragma once

// The metadata reader of SQLite files (registered in the engine registry as
// the metadata class of "SQLite"): the databases of a folder, and the tables,
// views, triggers, indexes and fields of a file, read from sqlite_master and
// SQLite's pragmas. SQLite has no procedures, sequences, functions,
// exceptions, domains or named constraints: those listings stay empty.
//
// Names given by the caller enter the catalogue queries as string literals,
// each single quote written twice. With ekSort the listings come in name
// order.

#include "base/db/kvcMeta.h"

#include <string>

class TkvcSQLiteMeta : public TkvcSQLMeta {
public:
    std::string ClassName() const override { return "TkvcSQLiteMeta"; }
    TkvcMetaClass ClassType() const override { return TkvcMetaClass::Of<TkvcSQLiteMeta>(); }

    // Every file (not folder) named "*.sqlite" in the folder of the reader's
    // server host (or, when that is empty, of its connection's host), by name
    // without the folder; kind sokDatabase.
    void EnumDatabases(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    // Kind sokTable, SQL type "Table".
    void EnumTables(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    void EnumViews(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumProcedures(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumSequences(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumFunctions(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumExceptions(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumDomains(TkvcMetaItems& Meta, TmetaEnumOptions Options) override;
    void EnumConstraints(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    // All triggers of the file, or those of the table SQLName.
    void EnumTriggers(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    // The indexes of the table SQLName (SQL type "Index", attribute unique
    // 1 or 0), or all indexes of the file when SQLName is empty.
    void EnumIndices(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    // The columns of the table SQLName in their order (by name with ekSort):
    // kind sokField, SQL type "Field", definitions Type=Field and Field=name,
    // attributes type, nullable (1 unless declared not null), primary (1 for
    // a key column), dflt_value and cid.
    void EnumFields(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    // The text that made the trigger, one line per row.
    void GetTriggerSource(TStrings& Strings, const std::string& SQLName, TmetaEnumOptions Options) override;
    // Four items of the index's first column: Name (name), Field (field), CID
    // (cid) and "Sequence NO" (seqno); nothing for an unknown index.
    void GetIndexInfo(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) override;
    std::string GetNewFieldSQL(const std::string& TableName) override;
};
