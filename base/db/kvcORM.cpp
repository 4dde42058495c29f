/*
 * Keeps a model of a database as a tree of objects and turns it into SQL text. The lists of a
 * table hook themselves up to it in Created, where SQL objects also get their generator class from
 * the root's register. Check must come before generation, because it turns the names of referenced
 * tables into pointers and counts the keys. Generation then walks down the tree, using a new
 * generator per object, and the text passes through a callback object that splits it into lines
 * and chunks. Tables also give select, insert and update statements with named parameters.
 */
#include "base/db/kvcORM.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <variant>

// --- class references --------------------------------------------------------------------

bool TormObjectClass::InheritsFrom(const TormObjectClass& Ancestor) const {
    // The walk starts with the class itself, so a class counts as its own descendant; it ends at
    // the empty reference that the topmost class has as its parent.
    for (TormObjectClass probe = *this; probe; probe = probe.Parent())
        if (probe == Ancestor) return true;
    return false;
}

std::unique_ptr<TormGenerator> TormGeneratorClass::Create() const {
    if (FCreate == nullptr) throw EkvcException("Class reference is empty");
    return FCreate();
}

// --- output ------------------------------------------------------------------------------

void TCallbackObject::Add(int Level, const std::string& S, TCallbackObjectOptions Options) {
    Add(kvcORM::LevelStr(Level) + S, Options);
}

TSQLCallbackObject::~TSQLCallbackObject() {
    // Text that never got an end of line still reaches SQL here, so the list must outlive this
    // object.
    Flush();
}

void TSQLCallbackObject::Flush() {
    if (Buffer.empty()) return;
    SQL->Add(Buffer);
    Buffer.clear();
}

void TSQLCallbackObject::Add(const std::string& S, TCallbackObjectOptions Options) {
    Buffer += S;
    // Pieces gather in Buffer until an option ends the line: "(a" and then ")" with cboEndLine
    // become the single line "(a)".
    if (Options.Contains(cboEndLine) || Options.Contains(cboEndChunk)) Flush();
    // The chunk mark is a line of its own, written after the flush so that it follows the text it
    // closes. It is left out while the list is still empty.
    if (Options.Contains(cboEndChunk) && SQL->Count() > 0) SQL->Add("^");
}

// --- TormObject --------------------------------------------------------------------------

TormObject::TormObject(TormObject* AParent, std::string AName) : FName(std::move(AName)), FParent(AParent) {
    if (FParent != nullptr) FRoot = FParent->Root();
}

TormObject* TormObject::Find(std::string_view AName) const {
    const Integer index = IndexOfName(AName);
    return index < 0 ? nullptr : Items(index);
}

Integer TormObject::IndexOfName(std::string_view AName) const {
    if (AName.empty()) return -1;
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), AName)) return i;
    return -1;
}

TormObject* TormObject::FindObject(const TormObjectClass& AObjectClass, std::string_view AName,
                                   bool RaiseIfMissing) const {
    // Direct children are tried before going deeper, so the nearest match wins along one branch.
    // The object itself is not tested.
    for (TormObject* child : *this)
        if (child->ObjectClass().InheritsFrom(AObjectClass) && rtl::SameText(child->Name(), AName)) return child;
    // Branches are searched one after the other: a match deep under the first child comes before a
    // shallower one under the second. The false keeps a miss in one branch from throwing before
    // the others are searched.
    for (TormObject* child : *this)
        if (TormObject* found = child->FindObject(AObjectClass, AName, false)) return found;
    if (RaiseIfMissing)
        throw EkvcException(AObjectClass.Name() + ": " + std::string(AName) + " not exists in " + Name());
    return nullptr;
}

void TormObject::Check() {
    for (TormObject* child : *this)
        child->Check();
}

// --- TormSQLObject -----------------------------------------------------------------------

void TormSQLObject::Created() {
    TormObject::Created();
    // The class is looked up once, when the object is created, so generators must be registered
    // before the objects that need them are added.
    if (Root() != nullptr) SetGeneratorClass(Root()->ObjectClasses().FindGenerator(ObjectClass()));
}

std::string TormSQLObject::QuotedSQLName() const {
    const std::string quote = Root() != nullptr ? Root()->QuoteChar() : std::string();
    return quote + SQLName() + quote;
}

void TormSQLObject::GenerateSQL(TCallbackObject& SQL, int vLevel) {
    // Without a generator class the object's children are skipped too, since it is the generator
    // that goes down to them.
    if (!FGeneratorClass) return;
    // A new generator for each call keeps what one collects, such as a table's keys and index
    // groups, apart from the next object's.
    FGeneratorClass.Create()->GenerateSQL(*this, SQL, vLevel);
}

// --- TRegObjects -------------------------------------------------------------------------

TormGeneratorClass TRegObjects::FindGenerator(const TormObjectClass& AObjectClass) const {
    // The first entry that fits wins, and an entry for a base class fits its descendants as well.
    // The entry of a derived class must therefore come before that of its base.
    for (const TRegObject* item : *this)
        if (AObjectClass.InheritsFrom(item->ObjectClass)) return item->GeneratorClass;
    return TormGeneratorClass::Of<TormGenerator>();
}

TormObjectClass TRegObjects::FindDerived(const TormObjectClass& AObjectClass) const {
    for (const TRegObject* item : *this)
        if (item->ObjectClass.Parent() == AObjectClass) return item->ObjectClass;
    return {};
}

// --- TkvcORM -----------------------------------------------------------------------------

TkvcORM::TkvcORM(std::string AName) : TormObject(nullptr, std::move(AName)) {
    // The root must be set before objects are added, as each of them copies it from its parent
    // when constructed.
    FRoot = this;
}

TkvcORM::TDatabase* TkvcORM::AddDatabase(const std::string& AName) {
    return Make<TDatabase>(this, AName);
}

TkvcORM::TSchema* TkvcORM::AddSchema(TDatabase* ADatabase, const std::string& AName) {
    return Make<TSchema>(ADatabase, AName);
}

TkvcORM::TTable* TkvcORM::AddTable(TSchema* ASchema, const std::string& AName) {
    TTable* table = Make<TTable>(ASchema, AName, std::string());
    // The list is reached through table->Fields(), which TFields::Created fills in; AddField
    // relies on it being there.
    Make<TFields>(table);
    return table;
}

TkvcORM::TField* TkvcORM::AddField(TTable* ATable, const std::string& AName, TormFieldType AFieldType,
                                   TormFieldOptions AOptions) {
    return Make<TField>(ATable->Fields(), AName, AFieldType, AOptions);
}

void TkvcORM::RegisterGenerator(const TormObjectClass& AObjectClass, const TormGeneratorClass& AGeneratorClass) {
    FObjectClasses.Add(rtl::New<TRegObject>(AObjectClass, AGeneratorClass));
}

bool TkvcORM::GenerateSQL(TCallbackObject& Callback) {
    // Check resolves the references and counts the primary keys of the whole model, and throws on
    // a reference to an unknown table, before a line is written.
    Check();
    for (TormObject* child : *this) {
        auto* database = dynamic_cast<TormSQLObject*>(child);
        if (database != nullptr && database->GeneratorClass())
            database->GeneratorClass().Create()->GenerateSQL(*database, Callback, 0);
    }
    return true;
}

bool TkvcORM::GenerateSQL(TStrings& vSQL) {
    TSQLCallbackObject callback(vSQL);
    return GenerateSQL(callback);
}

bool TkvcORM::GenerateSQL(const std::string& AObjectName, TStrings& vSQL) {
    // A table first: a row to insert into it bears its name too, and sits
    // higher in the model (under the database).
    TormSQLObject* object = FindObject<TTable>(AObjectName, false);
    // This second search accepts objects of other kinds and throws when the name is unknown, so
    // object is not null afterwards.
    if (object == nullptr) object = FindObject<TormSQLObject>(AObjectName, true);
    object->Check();
    TSQLCallbackObject callback(vSQL);
    object->GenerateSQL(callback, 0);
    return true;
}

// --- tables and field lists ----------------------------------------------------------------

void TkvcORM::TTable::SetGeneratorClass(const TormGeneratorClass& Value) {
    if (!Value.IsTableGenerator()) throw EkvcException("Generator should be TableGenerator");
    TormSQLObject::SetGeneratorClass(Value);
}

// Owner holds the new generator and the result only points into it, so Owner must live as long as
// the result is used. A null result makes the callers return an empty statement.
TormTableGenerator* TkvcORM::TTable::NewGenerator(std::unique_ptr<TormGenerator>& Owner) const {
    if (!GeneratorClass()) return nullptr;
    Owner = GeneratorClass().Create();
    return dynamic_cast<TormTableGenerator*>(Owner.get());
}

std::string TkvcORM::TTable::SelectSQL(TFieldFilter AFilter, const std::vector<std::string>& Keys,
                                       const std::vector<std::string>& ExtraFields) const {
    std::unique_ptr<TormGenerator> owner;
    TormTableGenerator* generator = NewGenerator(owner);
    return generator ? generator->SelectSQL(*this, AFilter, Keys, ExtraFields) : std::string();
}

std::string TkvcORM::TTable::SaveSQL(bool Updating, bool Returning, TFieldFilter AFilter,
                                     const std::vector<std::string>& Keys) const {
    std::unique_ptr<TormGenerator> owner;
    TormTableGenerator* generator = NewGenerator(owner);
    // The generator takes the filter before the two flags, this method after them. Both flags are
    // bool, so the compiler would not notice them swapped.
    return generator ? generator->SaveSQL(*this, AFilter, Updating, Returning, Keys) : std::string();
}

void TkvcORM::TTable::GenAliases(TStrings& Strings) const {
    if (FFields == nullptr) return;
    for (const TormObject* child : *FFields)
        if (const auto* field = dynamic_cast<const TField*>(child))
            Strings.Add(field->SQLName() + "=" + field->Title());
}

void TkvcORM::TFields::Created() {
    TormSQLObject::Created();
    TTable* table = Table();
    if (table == nullptr) return;
    // A virtual field list is a TFields too, so it is told apart first; otherwise it would take
    // the place of the table's real fields. The cast sees the derived class only once the
    // constructor of TFields has finished, hence its place in Created.
    if (dynamic_cast<TVirtualFields*>(this) != nullptr)
        table->FVirtualFields = static_cast<TVirtualFields*>(this);
    else
        table->FFields = this;
}

TkvcORM::TTable* TkvcORM::TFields::Table() const {
    return dynamic_cast<TTable*>(Parent());
}

void TkvcORM::TFields::Check() {
    // The fields are checked first because that sets the ReferenceInfo.Table counted below.
    TormSQLObject::Check();
    // The counts start anew, so that a second Check does not double them.
    FPrimaryKeys = 0;
    FForignKeys = 0;
    for (const TormObject* child : *this) {
        const auto* field = dynamic_cast<const TField*>(child);
        if (field == nullptr) continue;
        if (field->Primary()) ++FPrimaryKeys;
        if (field->ReferenceInfo.Table != nullptr) ++FForignKeys;
    }
}

void TkvcORM::TIndexes::Created() {
    TormSQLObject::Created();
    if (auto* table = dynamic_cast<TTable*>(Parent())) table->FIndexes = this;
}

void TkvcORM::TReferences::Created() {
    TormSQLObject::Created();
    if (auto* table = dynamic_cast<TTable*>(Parent())) table->FReferences = this;
}

// --- fields ------------------------------------------------------------------------------

TkvcORM::TField::TField(TFields* AFields, const std::string& AName, TormFieldType AFieldType, TormFieldOptions AOptions)
    : TormSQLObject(AFields, AName), FFieldSize(AFieldType == ftString ? 60 : 0), FFieldType(AFieldType),
      FFilter({ffSelect, ffView, ffData}), FOptions(AOptions), FTitle(AName) {}

void TkvcORM::TField::SetOption(TormFieldOption Option, bool Value) {
    if (Value)
        FOptions.Include(Option);
    else
        FOptions.Exclude(Option);
}

TkvcORM::TFields* TkvcORM::TField::Fields() const {
    return dynamic_cast<TFields*>(Parent());
}

TkvcORM::TTable* TkvcORM::TField::Table() const {
    const TFields* fields = Fields();
    return fields ? fields->Table() : nullptr;
}

// With prefixes on, a field Name in a table whose Prefix is Cus is called CusName in SQL.
std::string TkvcORM::TField::SQLName() const {
    const TTable* table = Table();
    if (table != nullptr && Root() != nullptr && Root()->UsePrefexes()) return table->Prefix + Name();
    return Name();
}

std::string TkvcORM::TField::FullPathName() const {
    const TTable* table = Table();
    return (table ? table->Name() : std::string()) + Name();
}

// Only names are stored, so a field can refer to a table that is added later; Check looks them up.
void TkvcORM::TField::ReferenceTo(const std::string& TableName, const std::string& FieldName,
                                  TormReferenceOption UpdateOption, TormReferenceOption DeleteOption) {
    ReferenceInfoStr.Table = TableName;
    ReferenceInfoStr.Field = FieldName;
    ReferenceInfoStr.UpdateOption = UpdateOption;
    ReferenceInfoStr.DeleteOption = DeleteOption;
}

void TkvcORM::TField::ReferenceTo(const std::string& TableName, const std::string& FieldName,
                                  TormReferenceType Option) {
    ReferenceTo(TableName, FieldName, rfoCascade, Option == rfCascade ? rfoCascade : rfoRestrict);
}

void TkvcORM::TField::Check() {
    if (!ReferenceInfoStr.Table.empty()) {
        // The search starts at the root, so the table may be in another schema. A name that is not
        // found throws, so Table is set on the next line.
        ReferenceInfo.Table = Root()->FindObject<TTable>(ReferenceInfoStr.Table, true);
        // Without a field name, ReferenceInfo.Field is not set here, and GenForignKey then writes
        // the reference without a column.
        if (!ReferenceInfoStr.Field.empty())
            ReferenceInfo.Field = ReferenceInfo.Table->FindObject<TField>(ReferenceInfoStr.Field, true);
    }
    ReferenceInfo.UpdateOption = ReferenceInfoStr.UpdateOption;
    ReferenceInfo.DeleteOption = ReferenceInfoStr.DeleteOption;
    TormSQLObject::Check();
}

namespace {

std::string NameOr(const std::string& Name, const char* Default) {
    return Name.empty() ? std::string(Default) : Name;
}

} // namespace

TkvcORM::TIDField::TIDField(TFields* AFields, const std::string& AName)
    : TField(AFields, NameOr(AName, "ID"), ftInteger, {foInternal, foPrimary, foSequenced, foNotNull, foIndexed}) {}

TkvcORM::TUUIDField::TUUIDField(TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                                const std::string& ADefault)
    : TField(AFields, AName, ftUUID, AOptions) {
    if (!ADefault.empty()) SetDefaultSQL(ADefault);
}

TkvcORM::TUIDField::TUIDField(TFields* AFields, const std::string& AName)
    : TUUIDField(AFields, NameOr(AName, "ID"), {foInternal, foPrimary, foNotNull, foIndexed}) {}

TkvcORM::TNameField::TNameField(TFields* AFields, const std::string& AName, Integer ASize)
    : TField(AFields, NameOr(AName, "Name"), ftString, {foNotNull, foIndexed}) {
    SetFieldSize(ASize);
}

TkvcORM::TStringField::TStringField(TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                                    Integer ASize)
    : TField(AFields, AName, ftString, AOptions) {
    SetFieldSize(ASize);
}

TkvcORM::TCommentField::TCommentField(TFields* AFields, const std::string& AName)
    : TField(AFields, NameOr(AName, "Comment"), ftString, {}) {
    SetFieldSize(250);
}

TkvcORM::TIntegerField::TIntegerField(TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                                      const std::string& ADefault)
    : TField(AFields, AName, ftInteger, AOptions) {
    if (!ADefault.empty()) SetDefaultSQL(ADefault);
}

TkvcORM::TDateTimeField::TDateTimeField(TFields* AFields, const std::string& AName, TormFieldOptions AOptions,
                                        const std::string& ADefault)
    : TField(AFields, AName, ftDateTime, AOptions) {
    if (!ADefault.empty()) SetDefaultSQL(ADefault);
}

TkvcORM::TBooleanField::TBooleanField(TFields* AFields, const std::string& AName, bool ADefault)
    : TField(AFields, AName, ftBoolean, {foNotNull}) {
    SetDefaultValue(ADefault);
}

TkvcORM::TCurrencyField::TCurrencyField(TFields* AFields, const std::string& AName)
    : TField(AFields, AName, ftCurrency, {foNotNull}) {
    SetDefaultValue(0);
}

TkvcORM::TRefIDField::TRefIDField(TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                                  const std::string& AMasterField, TormFieldOptions AOptions)
    : TField(AFields, AName, ftInteger, AOptions + TormFieldOptions{foReferenced}) {
    // A changed master key is carried over, but a master row still referred to cannot be deleted.
    ReferenceTo(AMasterTable, NameOr(AMasterField, "ID"), rfoCascade, rfoRestrict);
}

TkvcORM::TRefStringField::TRefStringField(TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                                          const std::string& AMasterField, TormFieldOptions AOptions)
    : TField(AFields, AName, ftString, AOptions + TormFieldOptions{foReferenced}) {
    // AMasterField has no fallback to ID here, unlike in the integer references; an empty one
    // leaves the reference without a column.
    ReferenceTo(AMasterTable, AMasterField, rfoRestrict, rfoRestrict);
}

TkvcORM::TRefDetailField::TRefDetailField(TFields* AFields, const std::string& AName, const std::string& AMasterTable,
                                          const std::string& AMasterField)
    : TField(AFields, AName, ftInteger, {foReferenced}) {
    // The opposite of TRefIDField: deleting the master row deletes its details, while its key
    // cannot change as long as they exist.
    ReferenceTo(AMasterTable, NameOr(AMasterField, "ID"), rfoRestrict, rfoCascade);
}

// --- rows to insert ----------------------------------------------------------------------

TkvcORM::TFieldValue* TkvcORM::TInsertData::AddValue(const Variant& FieldName, const Variant& FieldValue) {
    TFieldValue* value = Make<TFieldValue>(this, FieldName.AsString());
    value->Value = FieldValue;
    return value;
}

void TkvcORM::TInsertData::Check() {
    TormSQLObject::Check();
    // A row without a table set takes the table that has its own name, and an unknown name throws.
    // A table already set is kept, also by later checks.
    if (FTable == nullptr) FTable = Root()->FindObject<TTable>(Name(), true);
}

// --- generators --------------------------------------------------------------------------

std::string TormGenerator::VarBoolToStr(const Variant& Value) const {
    if (Value.VarType() == varBoolean) return Value.AsBoolean() ? "True" : "False";
    // A string is passed on unchanged, so it can hold an SQL expression; the remaining types count
    // as numbers, where 0 is False and 5 is True.
    if (Value.VarType() == varUString) return Value.AsString();
    return Value.AsInteger() != 0 ? "True" : "False";
}

bool TormGenerator::GenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) {
    // False from DoGenerateSQL means the object was not handled, and the default then passes the
    // work to its children.
    if (!DoGenerateSQL(AObject, SQL, vLevel)) DefaultGenerateSQL(AObject, SQL, vLevel);
    return true;
}

void TormGenerator::DefaultGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) {
    for (TormObject* child : AObject)
        if (auto* node = dynamic_cast<TormSQLObject*>(child)) node->GenerateSQL(SQL, vLevel);
}

namespace {

using TTable = TkvcORM::TTable;
using TField = TkvcORM::TField;

std::string Join(const std::vector<std::string>& Items, std::string_view Separator) {
    std::string text;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i > 0) text += Separator;
        text += Items[i];
    }
    return text;
}

// The extra fields, then the SQL names of the fields taking part: all for an
// empty filter, else those whose Filter holds every kind of it.
std::vector<std::string> StatementFields(const TTable& Table, TFieldFilter AFilter,
                                         const std::vector<std::string>& ExtraFields) {
    std::vector<std::string> names = ExtraFields;
    if (Table.Fields() == nullptr) return names;
    for (const TormObject* child : *Table.Fields()) {
        const auto* field = dynamic_cast<const TField*>(child);
        // With the filter {ffView, ffData}, a field marked {ffSelect, ffView} stays out and one
        // marked {ffSelect, ffView, ffData} goes in.
        if (field != nullptr && (AFilter.Empty() || field->Filter() >= AFilter)) names.push_back(field->SQLName());
    }
    return names;
}

// "<key>=?<key>" per key, the first after First, the others after " and ".
std::string KeyConditions(const std::vector<std::string>& Keys, std::string_view First) {
    std::string text;
    for (size_t i = 0; i < Keys.size(); ++i)
        text += std::string(i == 0 ? First : " and ") + Keys[i] + "=?" + Keys[i];
    return text;
}

} // namespace

std::string TormTableGenerator::SelectSQL(const TTable& Table, TFieldFilter AFilter,
                                          const std::vector<std::string>& Keys,
                                          const std::vector<std::string>& ExtraFields) {
    return "select " + Join(StatementFields(Table, AFilter, ExtraFields), ", ") + " from " + Table.SQLName() + " " +
           KeyConditions(Keys, " where ");
}

std::string TormTableGenerator::InsertSQL(const TTable& Table, TFieldFilter AFilter,
                                          const std::vector<std::string>& ExtraFields) {
    const std::vector<std::string> names = StatementFields(Table, AFilter, ExtraFields);
    std::vector<std::string> params;
    // The parameters are made from the same list as the columns, so both stay in the same order:
    // (ID, Name) goes with (?ID, ?Name).
    for (const std::string& name : names)
        params.push_back("?" + name);
    return "insert into " + Table.SQLName() + " (" + Join(names, ", ") + ") \rvalues (" + Join(params, ", ") + ")";
}

std::string TormTableGenerator::UpdateSQL(const TTable& Table, TFieldFilter AFilter,
                                          const std::vector<std::string>& Keys,
                                          const std::vector<std::string>& ExtraFields) {
    std::vector<std::string> sets;
    for (const std::string& name : StatementFields(Table, AFilter, ExtraFields))
        sets.push_back(name + "=?" + name);
    // A field Name and a key ID give "update T set \rName=?Name\rwhere ID=?ID". Without keys there
    // is no where part, and the update applies to every row.
    return "update " + Table.SQLName() + " set \r" + Join(sets, ", ") + KeyConditions(Keys, "\rwhere ");
}

std::string TormTableGenerator::SaveSQL(const TTable& Table, TFieldFilter AFilter, bool Updating, bool Returning,
                                        const std::vector<std::string>& Keys) {
    if (Updating) return UpdateSQL(Table, AFilter, Keys, {});
    std::string sql = InsertSQL(Table, AFilter, {});
    if (Returning && !Keys.empty()) sql += "\rreturning " + Join(Keys, ", ");
    return sql;
}

// --- standard generators -------------------------------------------------------------------

bool TkvcStdORM::TFieldsStd::DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) {
    bool first = true;
    for (TormObject* child : AObject) {
        auto* field = dynamic_cast<TField*>(child);
        if (field == nullptr) continue;
        // The comma is written before each field but the first, which leaves the line of the last
        // field open. The table can then go on with a comma and a constraint, or just end the
        // line.
        if (!first) SQL.Add(",", {cboEndLine});
        first = false;
        field->GenerateSQL(SQL, vLevel);
    }
    return true;
}

bool TkvcStdORM::TTableStd::DoGenerateSQL(TormSQLObject& AObject, TCallbackObject& SQL, int vLevel) {
    auto& table = dynamic_cast<TTable&>(AObject);
    // These two are filled again for each table, so a generator used twice does not carry over
    // keys or indexes.
    FKeys.clear();
    FGroups.Clear();
    SQL.Add(vLevel, "create table " + table.QuotedSQLName());
    SQL.Add("(", {cboEndLine});
    SQL.Params().SetValue("Table", table.SQLName());
    if (table.Fields() != nullptr) {
        for (const TormObject* child : *table.Fields()) {
            const auto* field = dynamic_cast<const TField*>(child);
            if (field == nullptr) continue;
            if (field->Primary()) FKeys += (FKeys.empty() ? "" : ", ") + field->QuotedSQLName();
            if (!field->IndexName().empty() || (field->Indexed() && !field->Primary())) {
                // Without a name of its own, the index of field Name in table Orders is called
                // IDX_Orders_Name.
                const std::string name =
                    field->IndexName().empty() ? "IDX_" + table.Name() + "_" + field->SQLName() : field->IndexName();
                if (TIndexGroup* group = FGroups.Find(name)) {
                    // Fields with the same index name share one index: City and Street become
                    // "City ,Street". Their order is that of the field list, and Unique is taken
                    // from the first of them.
                    group->Fields += " ," + field->SQLName();
                } else {
                    auto made = rtl::New<TIndexGroup>();
                    made->SetName(name);
                    made->Unique = field->Unique();
                    made->Fields = field->SQLName();
                    FGroups.Add(std::move(made));
                }
            }
        }
        table.Fields()->GenerateSQL(SQL, vLevel + 1);
    }
    // This count comes from TFields::Check, whereas FKeys was collected above, so the model must
    // have been checked before.
    const Integer primaryKeys = table.Fields() ? table.Fields()->PrimaryKeys() : 0;
    // With gnpAttribute a single key gets no constraint here; two or more do, since a key over
    // several columns cannot be written at one column.
    if ((!FKeys.empty() && GenerateOptions.PK == gnpInternal) ||
        (GenerateOptions.PK == gnpAttribute && primaryKeys > 1)) {
        SQL.Add(",", {cboEndLine});
        SQL.Add(vLevel + 1, GenPrimaryKey(table));
    }
    if (GenerateOptions.FK == gnpInternal) GenInternalForignKeys(table, SQL, vLevel);
    if (GenerateOptions.Indexes == gnpInternal && FGroups.Count() > 0) GenInternalIndexes(table, SQL, vLevel);
    // An empty text with cboEndLine ends the line left open by the last field, key or index, so
    // that the bracket gets its own line.
    SQL.Add("", {cboEndLine});
    SQL.Add(")", {cboEndLine, cboEndChunk});
    SQL.Params().SetValue("Table", "");
    if (GenerateOptions.PK == gnpExternal && !FKeys.empty()) {
        SQL.Add(GenPrimaryKey(table));
        SQL.Add("", {cboEndChunk});
    }
    if (GenerateOptions.FK == gnpExternal) GenExternalForignKeys(table, SQL, vLevel);
    // These come after the chunk that creates the table, which must exist before it can be
    // indexed.
    if (GenerateOptions.Indexes == gnpExternal && FGroups.Count() > 0) GenExternalIndexes(table, SQL, vLevel);
    return true;
}

void TkvcStdORM::TTableStd::GenInternalIndexes(const TTable& /*Table*/, TCallbackObject& SQL, int vLevel) {
    for (const TIndexGroup* group : FGroups) {
        SQL.Add(",", {cboEndLine});
        SQL.Add(vLevel + 1,
                std::string(group->Unique ? "unique " : "") + "index " + group->Name() + "(" + group->Fields + ")");
    }
}

void TkvcStdORM::TTableStd::GenExternalIndexes(const TTable& Table, TCallbackObject& SQL, int vLevel) {
    for (const TIndexGroup* group : FGroups)
        SQL.Add(vLevel,
                "create " + std::string(group->Unique ? "unique " : "") + "index " + group->Name() + " on " +
                    Table.SQLName() + "(" + group->Fields + ")",
                {cboEndLine, cboEndChunk});
}

namespace {

std::string ReferenceClause(const char* Event, TormReferenceOption Option) {
    if (Option == rfoCascade) return std::string(" on ") + Event + " cascade";
    if (Option == rfoSetNull) return std::string(" on ") + Event + " set null";
    // rfoRestrict adds nothing, which leaves the database's own default in force.
    return {};
}

} // namespace

void TkvcStdORM::TTableStd::GenInternalForignKeys(const TTable& Table, TCallbackObject& SQL, int vLevel) {
    if (Table.Fields() == nullptr) return;
    for (const TormObject* child : *Table.Fields()) {
        const auto* field = dynamic_cast<const TField*>(child);
        if (field == nullptr || field->ReferenceInfo.Table == nullptr) continue;
        SQL.Add(",", {cboEndLine});
        // A TRefIDField CusID to Customers gives "foreign key (CusID) references Customers(ID) on
        // update cascade" when there is no quote character: delete is rfoRestrict and adds
        // nothing.
        SQL.Add(vLevel + 1, GenForignKey(*field) + ReferenceClause("delete", field->ReferenceInfo.DeleteOption) +
                                ReferenceClause("update", field->ReferenceInfo.UpdateOption));
    }
}

void TkvcStdORM::TTableStd::GenExternalForignKeys(const TTable& /*Table*/, TCallbackObject& /*SQL*/, int /*vLevel*/) {}

std::string TkvcStdORM::TTableStd::GenForignKey(const TField& Field) {
    const TField::TReferenceInfo& reference = Field.ReferenceInfo;
    std::string text =
        "foreign key (" + Field.QuotedSQLName() + ")" + " references " + reference.Table->QuotedSQLName();
    // SQL takes the primary key of the table when no column is named.
    if (reference.Field != nullptr) text += "(" + reference.Field->QuotedSQLName() + ")";
    return text;
}

std::string TkvcStdORM::TTableStd::GenPrimaryKey(const TTable& Table) {
    // FKeys must be complete by now; for keys ID and Line of Orders the text is "constraint
    // PK_Orders primary key (ID, Line)".
    return "constraint PK_" + Table.Name() + " primary key (" + FKeys + ")";
}

// --- helpers -------------------------------------------------------------------------------

namespace kvcORM {

std::string ValueToStr(const Variant& Value) {
    const auto& held = Value.Value();
    // An unassigned value gives an empty string literal, while a null one gives null further down.
    if (std::holds_alternative<std::monostate>(held)) return "''";
    if (const auto* text = std::get_if<std::string>(&held)) return kvcCommons::EncloseInQuotes(*text, '\'');
    // Text in SQL must not depend on the process's format settings, and a
    // date written bare would be read as a subtraction.
    if (Value.IsNull()) return "null";
    // With a decimal comma 1.5 would come out as 1,5 and be read as two values.
    if (const auto* number = std::get_if<double>(&held))
        return rtl::FloatToStr(*number, rtl::InvariantFormatSettings());
    if (const auto* money = std::get_if<Currency>(&held)) return rtl::CurrToStr(*money, rtl::InvariantFormatSettings());
    if (const auto* date = std::get_if<TDateTime>(&held))
        return "'" + kvUtils::ISODateToStr(*date, '-', ' ', ':', true) + "'";
    if (const auto* bytes = std::get_if<TBytes>(&held)) return "X'" + kvUtils::BytesToHex(*bytes) + "'";
    return Value.AsString();
}

std::string LevelStr(int Level) {
    // Four blanks per level, so level 2 gives eight. A negative level counts as 0, because the
    // cast to size_t would turn it into a huge length.
    return std::string(static_cast<size_t>(Level > 0 ? Level : 0) * 4, ' ');
}

} // namespace kvcORM
