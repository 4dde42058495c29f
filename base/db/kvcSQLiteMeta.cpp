#include "base/db/kvcSQLiteMeta.h"

#include "base/db/kvcDB.h"
#include "base/db/kvcSQLModes.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

namespace {

// The constant exists for its initialiser, which enters the class under "SQLite" during static
// initialisation.
const TkvcEngine* const Registered = kvcDB::Engines().RegisterMeta("SQLite", TkvcMetaClass::Of<TkvcSQLiteMeta>());

// A name as a string literal of a catalogue query.
std::string Literal(const std::string& Name) {
    // The quotes are part of the result, so callers join it into the query bare: o'k becomes
    // 'o''k'.
    return TSQLiteMode().QuoteString(Name);
}

std::string FieldText(const TkvcSQLCommand& Command, const std::string& Name) {
    return kvFields::ReadAsString(Command.Field(Name));
}

} // namespace

void TkvcSQLiteMeta::EnumDatabases(TkvcMetaItems& Meta, TmetaEnumOptions /*Options*/) {
    std::string folder = ServerInfo().Host;
    // The transaction and its connection are both optional here, so a reader with only a server
    // host can still list databases.
    if (folder.empty() && Transaction() != nullptr && Transaction()->Connection() != nullptr)
        folder = Transaction()->Connection()->Host();
    // With no folder known the list is left as it was, rather than searching some default place.
    if (folder.empty()) return;
    TStringList files;
    kvUtils::EnumFiles(files, folder, "*.sqlite", {efFile});
    for (const std::string& file : files) {
        TkvcMetaItem* item = Meta.Add(file);
        item->SetSQLName(file);
        item->SetKind(sokDatabase);
    }
}

void TkvcSQLiteMeta::EnumTables(TkvcMetaItems& Meta, const std::string& /*SQLName*/, TmetaEnumOptions Options) {
    EnumCMD(Meta, sokTable, "select name from sqlite_master where type = 'table'" + GetSortSQL(Options, "name"));
}

void TkvcSQLiteMeta::EnumViews(TkvcMetaItems& Meta, TmetaEnumOptions Options) {
    EnumCMD(Meta, sokView, "select name from sqlite_master where type = 'view'" + GetSortSQL(Options, "name"));
}

void TkvcSQLiteMeta::EnumProcedures(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
void TkvcSQLiteMeta::EnumSequences(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
void TkvcSQLiteMeta::EnumFunctions(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
void TkvcSQLiteMeta::EnumExceptions(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
void TkvcSQLiteMeta::EnumDomains(TkvcMetaItems& /*Meta*/, TmetaEnumOptions /*Options*/) {}
void TkvcSQLiteMeta::EnumConstraints(TkvcMetaItems& /*Meta*/, const std::string& /*SQLName*/,
                                     TmetaEnumOptions /*Options*/) {}

void TkvcSQLiteMeta::EnumTriggers(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) {
    std::string sql = "select name from sqlite_master where type = 'trigger'";
    // The filter has to go in before the sort clause. SQLite compares with = case-sensitively
    // here, so SQLName must be spelled as in the catalogue; tbl_name also holds the view's name
    // for a trigger on a view.
    if (!SQLName.empty()) sql += " and tbl_name = " + Literal(SQLName);
    EnumCMD(Meta, sokTrigger, sql + GetSortSQL(Options, "name"));
}

void TkvcSQLiteMeta::EnumIndices(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) {
    if (SQLName.empty()) {
        EnumCMD(Meta, sokIndex, "select name from sqlite_master where type = 'index'" + GetSortSQL(Options, "name"));
        return;
    }
    // The pragma as a table, so that it can be sorted.
    EnumCMD(*Transaction(), Meta, sokIndex, "name", "Index",
            "select * from pragma_index_list(" + Literal(SQLName) + ")" + GetSortSQL(Options, "name"), {"unique"});
}

void TkvcSQLiteMeta::EnumFields(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions Options) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCMD("select * from pragma_table_info(" + Literal(SQLName) + ")" + GetSortSQL(Options, "name"));
    for (command->Execute(); !command->Done(); command->Next()) {
        const std::string name = FieldText(*command, "name");
        TkvcMetaItem* item = Meta.Add(name);
        item->SetKind(sokField);
        item->SetSQLName(name);
        item->SetSQLType("Field");
        item->Definitions().SetValues("Type", "Field");
        item->Definitions().SetValues("Field", name);
        item->Attributes().Add("type", FieldText(*command, "type"));
        item->Attributes().Add("nullable", FieldText(*command, "notnull") == "0" ? "1" : "0");
        // pk is the column's position within the key, counted from 1, not a plain flag. For a key
        // (a, b) the values are 1 and 2, so anything but "0" marks a key column.
        item->Attributes().Add("primary", FieldText(*command, "pk") != "0" ? "1" : "0");
        item->Attributes().Add("dflt_value", FieldText(*command, "dflt_value"));
        item->Attributes().Add("cid", FieldText(*command, "cid"));
    }
}

void TkvcSQLiteMeta::GetTriggerSource(TStrings& Strings, const std::string& SQLName, TmetaEnumOptions /*Options*/) {
    FetchCMD(Strings, "sql", "select sql from sqlite_master where type = 'trigger' and name = " + Literal(SQLName));
}

void TkvcSQLiteMeta::GetIndexInfo(TkvcMetaItems& Meta, const std::string& SQLName, TmetaEnumOptions /*Options*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD("select * from pragma_index_info(" + Literal(SQLName) + ")");
    command->Execute();
    if (command->Done()) return;
    const auto addItem = [&Meta](const std::string& Name, const std::string& Attribute, const std::string& Value) {
        Meta.Add(Name)->Attributes().Add(Attribute, Value);
    };
    // The name comes from the argument, the other three from the current row. No Next follows, so
    // an index on (a, b) is described by a alone.
    addItem("Name", "name", SQLName);
    addItem("Field", "field", FieldText(*command, "name"));
    addItem("CID", "cid", FieldText(*command, "cid"));
    addItem("Sequence NO", "seqno", FieldText(*command, "seqno"));
}

std::string TkvcSQLiteMeta::GetNewFieldSQL(const std::string& TableName) {
    // Only the table name is filled in; the two ? names stay in the text as placeholders. "Orders"
    // gives "alter table Orders add ?FieldName ?FieldType".
    return "alter table " + TableName + " add ?FieldName ?FieldType";
}
