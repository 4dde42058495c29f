// The Guids rows of a project and the flat maker's table script.

#include "framework/sql/prmSQLMakers.h"

#include "platform/rtl/rtlFormat.h"

namespace {

// The twelve columns of a Guids row, in statement order.
constexpr const char* GuidsColumns[] = {"GudInteger", "GudVersion",    "GudClassGuid", "GudName",
                                        "GudGuid",    "GudParentGuid", "GudOwnerGuid", "GudUpgrade",
                                        "GudString",  "GudTitle",      "GudCaption",   "GudOptions"};

} // namespace

// --- Guids rows ---------------------------------------------------------------------------

bool TCustomGuidsGenerator::DoSupportItem(TprmSQLItem* vItem) {
    // A null item fails the cast as well, so it is refused rather than dereferenced. The root is
    // enough because DoGenerateSQL gathers the rows of the whole tree from it.
    return dynamic_cast<TprmSQLRootItem*>(vItem) != nullptr;
}

// One list is filled by three passes, so the rows come out grouped: databases first, then tables,
// then fields, whatever the nesting in the tree.
void TCustomGuidsGenerator::DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                          const TSQLMakerOptions& vOptions) {
    TCustomSQLGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
    TprmSQLList items;
    for (const char* classing : {"Database", "Table", "Field"})
        vItem->EnumClassing(items, classing);
    // NoGuids takes away the item's own row and its two replication rows together, since one
    // GenerateInsertSQL call writes them all.
    for (TprmSQLItem* item : items)
        if (AcceptItem(item, vOptions) && !item->GetAsBoolean("NoGuids")) GenerateInsertSQL(item, vBuffer, vOptions);
}

void TCustomGuidsGenerator::GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                              const TSQLMakerOptions& vOptions) {
    vBuffer.Writeln(GuidsInsertSQL(vItem));
    vBuffer.WriteSeparate();
    // The two extra rows need both switches: synchronisation in the options and a synced item.
    // Otherwise the item has its single row.
    if (!vOptions.UseSync() || !vItem->IsSynced()) return;
    // The replication columns that the dialect table generators add to a synchronised table.
    const std::string prefix = vItem->SyncPrefix();
    // The mark in front of the item's guid gives each added row a guid of its own that comes out
    // the same on each run. With guid G and prefix Cus the rows are CusSyncID with guid 01_G and
    // CusSyncMaster with guid 02_G.
    for (const auto& [column, mark] : {std::pair{"SyncID", "01_"}, std::pair{"SyncMaster", "02_"}}) {
        // The item becomes the parent of the added field and its owner is passed on. Title and
        // caption take the bare column name, without the prefix, and the row version is 0.
        vBuffer.Writeln(GuidsInsertSQL("Field", prefix + column, mark + vItem->Guid(), vItem->Guid(),
                                       vItem->OwnerGuid(), "bigint", column, column, 0));
        vBuffer.WriteSeparate();
    }
}

// Collects the row's values from the item and leaves the statement to the longer overload, so item
// rows and replication rows share one layout.
std::string TCustomGuidsGenerator::GuidsInsertSQL(TprmSQLItem* vItem) const {
    return GuidsInsertSQL(vItem->Classing(), vItem->GetDisplayName(), vItem->Guid(), vItem->ParentGuid(),
                          vItem->OwnerGuid(), vItem->GetParam("DataType"), vItem->GetParam("Title"),
                          vItem->GetParam("Caption"), static_cast<Integer>(vItem->Version()));
}

std::string TCustomGuidsGenerator::GuidsInsertSQL(const std::string& vClassing, const std::string& vName,
                                                  const std::string& vGuid, const std::string& vParentGuid,
                                                  const std::string& vOwnerGuid, const std::string& vDataType,
                                                  const std::string& vTitle, const std::string& vCaption,
                                                  Integer vVersion) const {
    // The first two columns are numbers and go in unquoted: a constant 0 for GudInteger, then the
    // row version. Version 3 starts the list with "0, 3".
    std::string values = "0, " + rtl::IntToStr(vVersion);
    // These ten entries must keep the order of GuidsColumns from GudClassGuid on. The null
    // pointers hold the places of GudUpgrade and GudOptions; they need the cast because a braced
    // list in a range-for must have one element type. A null pointer and an empty text both end up
    // as the SQL word null.
    for (const std::string* text :
         {&vClassing, &vName, &vGuid, &vParentGuid, &vOwnerGuid, static_cast<const std::string*>(nullptr), &vDataType,
          &vTitle, &vCaption, static_cast<const std::string*>(nullptr)})
        values += ", " + TprmSQLScriptBuffer::SqlLiteral(text ? *text : std::string());
    std::string columns;
    // Names and values are joined in separate loops and nothing compares their lengths, so a
    // column added to GuidsColumns needs a value at the same position above.
    for (const char* column : GuidsColumns) {
        if (!columns.empty()) columns += ", ";
        columns += DBName(column).str();
    }
    return "insert into " + DBName("Guids").str() + " (" + columns + ") values (" + values + ");";
}

// --- the flat maker -----------------------------------------------------------------------

void TFlatTableGenerator::DoGenerateSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer, const TSQLMakerOptions& vOptions) {
    TCustomSQLGenerator::DoGenerateSQL(vItem, vBuffer, vOptions);
    // Each table's foreign keys are written straight after its own create statement, so in a
    // script run from top to bottom a referenced table has to come earlier in this list.
    const std::unique_ptr<TprmSQLList> tables = vItem->EnumClassing("Table");
    for (TprmSQLItem* table : *tables)
        GenerateTableSQL(table, vBuffer, vOptions);
}

namespace {

// " on update X on delete Y" for the actions the item names.
std::string ForeignActions(const TprmSQLItem& Item) {
    // Each part starts with a blank so that the result can follow the closing bracket directly.
    // UpdateAction CASCADE alone gives " on update CASCADE"; with neither parameter the result is
    // empty.
    std::string actions;
    if (const std::string update = Item.GetParam("UpdateAction"); !update.empty()) actions += " on update " + update;
    if (const std::string remove = Item.GetParam("DeleteAction"); !remove.empty()) actions += " on delete " + remove;
    return actions;
}

} // namespace

void TFlatTableGenerator::GenerateTableSQL(TprmSQLItem* vTable, TprmSQLBuffer& vBuffer, const TSQLMakerOptions&) {
    const std::unique_ptr<TprmSQLList> fields = vTable->EnumClassing("Field");
    const std::string table = DBName(vTable->GetDisplayName()).str();
    auto name = [this](const TprmSQLItem* Item) { return DBName(Item->GetDisplayName()).str(); };

    vBuffer.Writeln("create table " + table);
    vBuffer.Writeln("(");
    // The index is needed to leave the comma off the last column: with three fields, i = 0 and i =
    // 1 get one and i = 2 does not.
    for (Int64 i = 0; i < fields->Count(); ++i) {
        const TprmSQLItem* field = fields->Items(i);
        std::string line = " " + name(field) + " " + field->GetParam("DataType");
        if (field->GetAsBoolean("NotNull")) {
            if (field->GetIsExist("Default")) line += " default " + field->GetParam("Default");
            line += " not null ";
        }
        if (i + 1 < fields->Count()) line += ",";
        vBuffer.Writeln(line);
    }
    vBuffer.Writeln(")");
    vBuffer.WriteSeparate();

    // All primary fields go into one constraint, in field order, so ID and Lang give "ID,Lang". A
    // table without such a field gets no constraint.
    std::string primary;
    for (const TprmSQLItem* field : *fields)
        if (field->GetAsBoolean("Primary")) primary += (primary.empty() ? "" : ",") + name(field);
    if (!primary.empty())
        vBuffer.Writeln("alter table " + table + " add constraint " + DBName("pk" + vTable->GetDisplayName()).str() +
                        " primary key (" + primary + ")");

    // These three texts enter the statement as they stand, without DBName, so they must already be
    // spelled as the database expects.
    const std::string foreignFields = vTable->GetParam("ForeignFields");
    const std::string foreignTable = vTable->GetParam("ForeignTable");
    const std::string foreignTableFields = vTable->GetParam("ForeignTableFields");
    if (!foreignFields.empty() && !foreignTable.empty() && !foreignTableFields.empty()) {
        vBuffer.WriteSeparate();
        vBuffer.Writeln("alter table " + table + " add constraint " + DBName("fk" + vTable->GetDisplayName()).str() +
                        " foreign key (" + foreignFields + ") references " + foreignTable + "(" + foreignTableFields +
                        ")" + ForeignActions(*vTable));
    }
    // A key on a single field is separate from the table-level key above and is named after the
    // field. It needs both the table and the column; with one missing the field is passed over.
    for (const TprmSQLItem* field : *fields) {
        const std::string fieldTable = field->GetParam("ForeignTable");
        const std::string fieldForeign = field->GetParam("ForeignField");
        if (fieldTable.empty() || fieldForeign.empty()) continue;
        vBuffer.WriteSeparate();
        vBuffer.Writeln("alter table " + table + " add constraint " + DBName("fk" + field->GetDisplayName()).str() +
                        " foreign key (" + name(field) + ") references " + fieldTable + "(" + fieldForeign + ")" +
                        ForeignActions(*field));
    }
    for (const TprmSQLItem* field : *fields) {
        if (!field->GetAsBoolean("Indexed")) continue;
        // UniqueIndex and Descending have an effect only on a field that is also Indexed. The
        // doubled blanks that the pieces leave mean nothing in SQL.
        std::string kind = "create ";
        if (field->GetAsBoolean("UniqueIndex")) kind += " unique ";
        kind += field->GetAsBoolean("Descending") ? " descending " : " ascending ";
        vBuffer.WriteSeparate();
        vBuffer.Writeln(kind + " index " + DBName("Idx" + field->GetDisplayName()).str() + " on " + table + " (" +
                        name(field) + ")");
    }
    // The optional statements above put their separator in front of themselves, so this one closes
    // whichever statement came last.
    vBuffer.WriteSeparate();
}
