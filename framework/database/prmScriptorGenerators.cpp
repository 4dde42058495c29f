// The statements the dialect scriptors write alike.
#include "framework/database/prmScriptorGenerators.h"

namespace prmScriptorGenerators {

// Builds the SQL text of a model's items, reading each item's parameters and writing finished
// statements into the buffer it is handed. Items such as procedures or sequences go through
// WriteItem, which the object pass and the index pass both reach and which the shape steers. Table
// statements are split into separate writers that take the same field list, so a dialect picks and
// orders them, while hooks supply types, defaults and names. Guids rows come last: the base rows
// first, then one for each inherited field.
std::unique_ptr<TprmSQLList> OwnFields(TprmSQLItem* Table) {
    auto own = std::make_unique<TprmSQLList>();
    const std::unique_ptr<TprmSQLList> fields = Table->EnumClassing("Field");
    for (TprmSQLItem* field : *fields)
        if (field->GetParentItemByClass("Table") == Table) own->Add(field);
    return own;
}

// A field displayed as OrdID without a SeqName gives SeqOrdID; with SeqName set to Shared it gives
// Shared as it stands. WriteOwnSequences relies on the same rule for the name it creates.
std::string SeqName(const TprmSQLItem* Item) {
    const std::string name = Item->GetParam("SeqName");
    return name.empty() ? "Seq" + Item->GetDisplayName() : name;
}

// Looked up by name from the root of the item's tree, so an item without a root gives nullptr just
// as one without Inherits does. Callers must test the result.
TprmSQLItem* MasterTable(TprmSQLItem* Item) {
    const std::string name = Item->GetParam("Inherits");
    if (name.empty()) return nullptr;
    TprmSQLItem* root = Item->Root();
    return root == nullptr ? nullptr : root->FindItem("Table", name);
}

} // namespace prmScriptorGenerators

// --- items written as their script ------------------------------------------------------------

void TprmCustomItemScriptGenerator::DoGenerateItemSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                      const TSQLMakerOptions&) {
    // This condition and the one in DoGenerateItemIndexSQL complement each other: under
    // ipByActiveOnRebuild an item with the flag is written here and one without it in the index
    // pass, so no item is written in both.
    if (FShape.Pass == ipObjects || (FShape.Pass == ipByActiveOnRebuild && vItem->GetAsBoolean("ActiveOnRebuild")))
        WriteItem(vItem, vBuffer);
}

void TprmCustomItemScriptGenerator::DoGenerateItemIndexSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                           const TSQLMakerOptions&) {
    if (FShape.Pass == ipIndexes || (FShape.Pass == ipByActiveOnRebuild && !vItem->GetAsBoolean("ActiveOnRebuild")))
        WriteItem(vItem, vBuffer);
}

void TprmCustomItemScriptGenerator::WriteItem(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer) {
    if (FShape.SkipBaseTables) {
        const TprmSQLItem* table = vItem->GetParentItemByClass("Table");
        // Leaves before anything reaches the buffer, so a skipped item leaves no stray separator.
        // An item with no Table above it is still written.
        if (table != nullptr && table->GetAsBoolean("IsBase")) return;
    }
    switch (FShape.Source) {
    case isOwnScript:
        vBuffer.Write(prmSQLItems::ScriptText(*vItem));
        break;
    case isModelScript:
        vBuffer.Write(GetScriptText(vItem));
        break;
    case isCreateStatement:
        // The statement carries its own semicolon, so a shape of this source should leave
        // Terminated false; otherwise a second ";" line follows.
        vBuffer.Writeln(FShape.Create + vItem->Name() + ";");
        break;
    }
    if (FShape.Terminated) vBuffer.Writeln(";");
    vBuffer.WriteSeparate();
}

// --- tables -------------------------------------------------------------------------------------

std::string TprmDialectTableGenerator::ColumnType(const TprmSQLItem* Field) const {
    return Field->GetParam("DataType");
}

std::string TprmDialectTableGenerator::ColumnDefault(TprmSQLItem* /*Table*/, const TprmSQLItem* Field,
                                                     TprmSQLBuffer& /*Buffer*/) {
    const std::string value = Field->GetParam("Default");
    return value.empty() ? std::string() : " default " + value;
}

// Each action brings its own leading space and is left out when empty. With only DeleteAction set
// to cascade the text is " on delete cascade"; with neither set it is empty.
std::string TprmDialectTableGenerator::ForeignActions(const TprmSQLItem& Item) const {
    std::string text;
    if (!Item.GetParam("UpdateAction").empty()) text += " on update " + Item.GetParam("UpdateAction");
    if (!Item.GetParam("DeleteAction").empty()) text += " on delete " + Item.GetParam("DeleteAction");
    return text;
}

std::string TprmDialectTableGenerator::IndexName(const TprmSQLItem* Table, const TprmSQLItem* Field) const {
    return KeyName("Idx" + Table->GetDisplayName() + Field->GetDisplayName());
}

void TprmDialectTableGenerator::WriteOwnSequences(const TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
    // A field that names its SeqName is passed over, so a sequence shared by several fields isn't
    // created once per field here.
    for (const TprmSQLItem* field : Fields)
        if (field->GetAsBoolean("AutoInc") && field->GetParam("SeqName").empty()) {
            vBuffer.Writeln("create sequence " + prmScriptorGenerators::SeqName(field) + ";");
            vBuffer.WriteSeparate();
        }
}

void TprmDialectTableGenerator::WriteColumns(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
    for (Int64 i = 0; i < Fields.Count(); ++i) {
        const TprmSQLItem* field = Fields.Items(i);
        // The line is built completely before it is written, so whatever an override of
        // ColumnDefault puts into the buffer comes out ahead of this column's line.
        std::string line = " " + Q(field) + " " + ColumnType(field) + ColumnDefault(Table, field, vBuffer);
        // An auto-increment field is not null even when the model doesn't say so.
        if (field->GetAsBoolean("NotNull") || field->GetAsBoolean("AutoInc")) line += " not null ";
        // The last column gets no comma; whatever is written after it in the create statement must
        // bring its own, as WriteSyncColumns does.
        if (i + 1 < Fields.Count()) line += ",";
        vBuffer.Writeln(line);
    }
}

// Goes after WriteColumns with the same field list, inside the still open create statement.
void TprmDialectTableGenerator::WriteSyncColumns(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer,
                                                 const TSQLMakerOptions& vOptions) {
    if (vOptions.Mode == dmNone || !Table->IsSynced() || Table->GetAsBoolean("SyncNoFields")) return;
    const std::string prefix = Table->GetParam("Prefix");
    // The leading comma continues the list WriteColumns left open. For prefix Ord and at least one
    // field this adds ", OrdSyncID bigint", the name written the dialect's way; with no fields the
    // comma is dropped, as this is then the first column.
    vBuffer.Writeln((Fields.Count() > 0 ? "," : "") + std::string(" ") + N(prefix + "SyncID") + " bigint");
    vBuffer.Writeln(", " + N(prefix + "SyncMaster") + " bigint");
}

void TprmDialectTableGenerator::WritePrimaryKey(TprmSQLItem* Table, const TprmSQLList& Fields, TprmSQLBuffer& vBuffer) {
    std::string primary;
    // Primary fields are gathered in list order into one key, so two of them, A and B, give a
    // composite "A,B" rather than two constraints.
    for (const TprmSQLItem* field : Fields)
        if (field->GetAsBoolean("Primary")) primary += (primary.empty() ? "" : ",") + Q(field);
    if (primary.empty()) return;
    vBuffer.Writeln("alter table " + Q(Table) + " add constraint " + KeyName("pk" + Table->GetDisplayName()) +
                    " primary key (" + primary + ");");
    vBuffer.WriteSeparate();
}

void TprmDialectTableGenerator::WriteTableForeignKey(TprmSQLItem* Table, TprmSQLBuffer& vBuffer) {
    const std::string foreignTable = Table->GetParam("ForeignTable");
    const std::string foreignFields = Table->GetParam("ForeignFields");
    const std::string foreignTableFields = Table->GetParam("ForeignTableFields");
    // The three parameters count only together; if one is missing, no constraint is written.
    if (foreignTable.empty() || foreignFields.empty() || foreignTableFields.empty()) return;
    vBuffer.WriteSeparate();
    vBuffer.Writeln("alter table " + Q(Table) + " add constraint " + KeyName("fk" + Table->GetDisplayName()) +
                    " foreign key (" + NameList(foreignFields) + ") references " + N(foreignTable) + "(" +
                    NameList(foreignTableFields) + ") " + ForeignActions(*Table) + ";");
    vBuffer.WriteSeparate();
}

void TprmDialectTableGenerator::WriteFieldForeignKeys(TprmSQLItem* Table, const TprmSQLList& Fields,
                                                      TprmSQLBuffer& vBuffer) {
    // Handles single-column references only, one constraint per field; a key over several columns
    // belongs in the table's own ForeignFields.
    for (const TprmSQLItem* field : Fields) {
        const std::string foreignTable = field->GetParam("ForeignTable");
        const std::string foreignField = field->GetParam("ForeignField");
        if (foreignTable.empty() || foreignField.empty()) continue;
        vBuffer.Writeln("alter table " + Q(Table) + " add constraint " + KeyName("fk" + field->GetDisplayName()) +
                        " foreign key (" + Q(field) + ") references " + N(foreignTable) + "(" + N(foreignField) + ")" +
                        ForeignActions(*field) + ";");
        vBuffer.WriteSeparate();
    }
}

void TprmDialectTableGenerator::WriteFieldIndexes(TprmSQLItem* Table, const TprmSQLList& Fields,
                                                  TprmSQLBuffer& vBuffer) {
    for (const TprmSQLItem* field : Fields) {
        if (!field->GetAsBoolean("Indexed")) continue;
        vBuffer.Writeln(std::string("create ") + (field->GetAsBoolean("IndexUnique") ? "unique" : "") + " index " +
                        IndexName(Table, field) + " on " + Q(Table) + " (" + Q(field) + Collation(field) + " " +
                        (field->GetAsBoolean("IndexSortDesc") ? "desc" : "") + ");");
        vBuffer.WriteSeparate();
    }
}

// --- Guids rows ---------------------------------------------------------------------------------

void TprmDialectGuidsGenerator::GenerateInsertSQL(TprmSQLItem* vItem, TprmSQLBuffer& vBuffer,
                                                  const TSQLMakerOptions& vOptions) {
    // The base rows must come first here, as the loop below only adds to them.
    TCustomGuidsGenerator::GenerateInsertSQL(vItem, vBuffer, vOptions);
    // A nullptr from the hook means nothing is inherited, which is what the default returns.
    const std::unique_ptr<TprmSQLList> fields = InheritedFields(vItem);
    if (!fields) return;
    for (TprmSQLItem* field : *fields) {
        // The row keeps the inherited field's own guid but takes this item's guid as the parent.
        // The same field can thus appear under several tables, and the pump, which looks fields up
        // by parent and guid together, finds it under each.
        vBuffer.Writeln(GuidsInsertSQL(field->Classing(), field->GetDisplayName(), field->Guid(), vItem->Guid(),
                                       vItem->OwnerGuid(), field->GetParam("DataType"), field->GetParam("Title"),
                                       field->GetParam("Caption"), static_cast<Integer>(field->Version())));
        vBuffer.WriteSeparate();
    }
}
