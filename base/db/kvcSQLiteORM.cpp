/*
 * Turns a database model into SQLite statements through generators that the root registers for
 * each kind of model object. The table generator chooses where keys and indexes are written, and
 * the field generator writes each column to match that choice. Declared rows become insert
 * statements, with their values rendered by the same kvcORM::ValueToStr that ordinary column
 * defaults use.
 */
#include "base/db/kvcSQLiteORM.h"

#include "base/db/kvcDB.h"

#include "platform/rtl/rtlFormat.h"

#include <variant>

namespace {

const TkvcEngine* const Registered = kvcDB::Engines().RegisterORM("SQLite", TkvcORMClass::Of<TkvcSQLiteORM>());

using TField = TkvcORM::TField;

// The default of a column: a Boolean as 1 or 0; an SQL expression (the
// typed fields' default texts) as written; any other value, a text too, as
// its SQL literal, so that no text can end its literal early.
std::string DefaultText(const TField& Field) {
    const Variant& value = Field.DefaultValue();
    // Tested before DefaultIsSQL, so a Boolean comes out as 1 or 0 even when the default is marked
    // as SQL.
    if (value.VarType() == varBoolean) return value.AsBoolean() ? "1" : "0";
    if (Field.DefaultIsSQL()) return value.AsString();
    return kvcORM::ValueToStr(value);
}

} // namespace

void TkvcSQLiteORM::Created() {
    TkvcStdORM::Created();
    RegisterGenerator(TormObjectClass::Of<TDatabase>(), TormGeneratorClass::Of<TDatabaseSQLite>());
    RegisterGenerator(TormObjectClass::Of<TSchema>(), TormGeneratorClass::Of<TSchemaSQLite>());
    RegisterGenerator(TormObjectClass::Of<TTable>(), TormGeneratorClass::Of<TTableSQLite>());
    RegisterGenerator(TormObjectClass::Of<TFields>(), TormGeneratorClass::Of<TFieldsSQLite>());
    RegisterGenerator(TormObjectClass::Of<TField>(), TormGeneratorClass::Of<TFieldSQLite>());
    RegisterGenerator(TormObjectClass::Of<TInsertData>(), TormGeneratorClass::Of<TInsertDataSQLite>());
}

// FieldSize matters for ftString alone: size 30 gives "varchar(30)", and the other types ignore
// it. A type without a case yields an empty text.
std::string TkvcSQLiteORM::FieldTypeToString(TormFieldType FieldType, Integer FieldSize) {
    switch (FieldType) {
    case ftString:
        return "varchar(" + std::to_string(FieldSize) + ")";
    case ftBoolean:
        return "boolean";
    case ftSmallInteger:
        return "smllint";
    case ftInteger:
        return "integer";
    case ftBigInteger:
        return "bigint";
    case ftCurrency:
        return "decimal(12, 4)";
    case ftFloat:
        return "float";
    case ftDate:
        return "date";
    case ftTime:
        return "time";
    case ftDateTime:
        return "datetime";
    case ftText:
        return "text";
    case ftUUID:
        return "char(36)";
    case ftBlob:
        return "text";
    }
    return {};
}

TkvcSQLiteORM::TTableSQLite::TTableSQLite() {
    // Goes together with TFieldSQLite::DoGenerateSQL, which writes "primary key" on the column
    // itself when the table has exactly one key field.
    GenerateOptions.PK = gnpAttribute;
    // SQLite cannot add a foreign key constraint to existing columns with alter table, so it has
    // to be part of "create table". Indexes are the reverse: SQLite has no index clause there and
    // needs "create index".
    GenerateOptions.FK = gnpInternal;
    GenerateOptions.Indexes = gnpExternal;
}

std::string TkvcSQLiteORM::TTableSQLite::GenForignKey(const TField& Field) {
    const TField::TReferenceInfo& reference = Field.ReferenceInfo;
    const TTable* table = Field.Table();
    // The constraint name is built from plain names, the rest from quoted ones. A field of Orders
    // that refers to ID of Customers gives RF_Orders_CustomersID, or RF_Orders_Customers when no
    // master field is set.
    std::string text = "constraint RF_" + (table ? table->Name() : std::string()) + "_" + reference.Table->Name() +
                       (reference.Field ? reference.Field->Name() : std::string()) + " foreign key (" +
                       Field.QuotedSQLName() + ")" + " references " + reference.Table->QuotedSQLName();
    // Without a field the reference is to the master's primary key.
    if (reference.Field != nullptr) text += "(" + reference.Field->QuotedSQLName() + ")";
    return text;
}

bool TkvcSQLiteORM::TFieldSQLite::DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) {
    auto& field = dynamic_cast<TField&>(AObject);
    SQL.Add(vLevel, field.QuotedSQLName() + " " + FieldTypeToString(field.FieldType(), field.FieldSize()));
    // Key columns get this even when not declared so, because SQLite otherwise accepts nulls in
    // most primary key columns.
    if (field.Options().Contains(foNotNull) || field.Primary()) SQL.Add(" not null");
    const TFields* fields = field.Fields();
    // With a key of two fields neither column gets the attribute, since SQLite allows one "primary
    // key" per table; both still get " not null".
    if (field.Primary() && fields != nullptr && fields->PrimaryKeys() == 1) SQL.Add(" primary key");
    // SQLite's grammar takes autoincrement as part of the primary key clause, so the order of
    // these two additions matters.
    if (field.Sequenced()) SQL.Add(" autoincrement");
    if (!field.DefaultValue().IsEmpty()) SQL.Add(" default " + DefaultText(field));
    return true;
}

bool TkvcSQLiteORM::TInsertDataSQLite::DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int /*vLevel*/) {
    auto& row = dynamic_cast<TInsertData&>(AObject);
    const TTable* table = row.Table();
    // A row that is not tied to a table is matched by its own name, searched from the root of the
    // model.
    if (table == nullptr) table = row.Root()->FindObject<TTable>(row.Name(), true);
    std::string names;
    std::string values;
    for (const TormObject* child : row) {
        const auto* value = dynamic_cast<const TFieldValue*>(child);
        // Children of other kinds add nothing to either list.
        if (value == nullptr) continue;
        // One test drives both commas, keeping names and values in step, position by position.
        if (!names.empty()) {
            names += ",";
            values += ",";
        }
        // The table's prefix goes before each name: prefix "Cus" and value "Name" give the column
        // CusName.
        names += table->Prefix + value->Name();
        values += kvcORM::ValueToStr(value->Value);
    }
    SQL.Add("insert into " + table->QuotedSQLName() + "(" + names + ") values (" + values + ")",
            {cboEndLine, cboEndChunk});
    return true;
}
