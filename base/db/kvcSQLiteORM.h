#pragma once

// The SQLite dialect of the ORM: a root whose generators write a SQLite
// creation script: "create table" statements with typed column lines, a
// single primary key as a column attribute (several as a "constraint PK_"
// line), named foreign-key constraints inside the table, each index as a
// statement of its own after the table, and an "insert into" statement per
// row declared in the model. Statements are followed by a line "^"; the
// script runs through TkvcSQLTransaction::ExecuteScript with that
// terminator. Registered in the engine registry as the mapper of "SQLite".

#include "base/db/kvcORM.h"

#include <string>

class TkvcSQLiteORM : public TkvcStdORM {
    KVC_ORM_CLASS(TkvcSQLiteORM, TkvcStdORM)

public:
    using TkvcStdORM::TkvcStdORM;

    // Registers the SQLite generators.
    void Created() override;

    // The column type: "varchar(<size>)", "boolean", "smllint", "integer",
    // "bigint", "decimal(12, 4)", "float", "date", "time", "datetime",
    // "text", "char(36)", "text" (blob).
    static std::string FieldTypeToString(TormFieldType FieldType, Integer FieldSize);

    class TDatabaseSQLite : public TormGenerator {
    public:
        std::string ClassName() const override { return "TDatabaseSQLite"; }
    };
    class TSchemaSQLite : public TormGenerator {
    public:
        std::string ClassName() const override { return "TSchemaSQLite"; }
    };

    // Primary keys as attributes, foreign keys inside, indexes outside.
    class TTableSQLite : public TTableStd {
    public:
        TTableSQLite();
        std::string ClassName() const override { return "TTableSQLite"; }

    protected:
        // "constraint RF_<table>_<master table><master field> foreign key
        // (<field>) references <master table>(<master field>)".
        std::string GenForignKey(const TField& Field) override;
    };

    class TFieldsSQLite : public TFieldsStd {
    public:
        std::string ClassName() const override { return "TFieldsSQLite"; }
    };

    // One column line: name, type, " not null", " primary key",
    // " autoincrement" and " default ...".
    class TFieldSQLite : public TFieldStd {
    public:
        std::string ClassName() const override { return "TFieldSQLite"; }

    protected:
        bool DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) override;
    };

    // "insert into <table>(<prefix><name>,...) values (<literal>,...)".
    class TInsertDataSQLite : public TormGenerator {
    public:
        std::string ClassName() const override { return "TInsertDataSQLite"; }

    protected:
        bool DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) override;
    };
};
