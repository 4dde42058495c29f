// The value holders of kvcConnections: items, columns, fields, parameters and
// binds.

#include "base/db/kvcConnections.h"

#include "base/commons/kvUtils.h"

namespace {

[[noreturn]] void RaiseColumnHasNoValue() {
    throw EkvcException("Field have no value, You must not use it, try use Fields!");
}

// A value kept in memory has nothing to go back to when it stops being null:
// it becomes the unassigned value.
void SetVariantNull(Variant& Value, bool IsNull) {
    if (IsNull)
        Value = Variant::Null();
    else if (Value.IsNull())
        Value = Variant();
}

} // namespace

// --- TkvcItem --------------------------------------------------------------------

bool TkvcItem::IsNumber() const {
    return FDataType == dtInteger || FDataType == dtCurrency || FDataType == dtFloat;
}

std::string TkvcItem::GetAsText() const {
    if (FDataType == dtBlob && FBlobType == blobBinary) return kvUtils::BytesToHex(kvFields::ReadAsBytes(this));
    return kvFields::ReadAsString(this);
}

void TkvcItem::SetAsText(const std::string& Value) {
    if (FDataType == dtBlob && FBlobType == blobBinary)
        kvFields::WriteAsBytes(this, kvUtils::HexToBytes(Value));
    else
        kvFields::WriteAsString(this, Value);
}

// --- TkvcColumn ------------------------------------------------------------------

Variant TkvcColumn::GetValue() const {
    RaiseColumnHasNoValue();
}

void TkvcColumn::SetValue(const Variant& /*Value*/) {
    RaiseColumnHasNoValue();
}

void TkvcColumn::SetIsNull(bool /*Value*/) {
    RaiseColumnHasNoValue();
}

// --- TkvcColumns -----------------------------------------------------------------

TkvcColumn* TkvcColumns::Add(Integer Index, const std::string& Name, TkvDataType DataType,
                             const TkvcColumnClass& ColumnClass) {
    std::unique_ptr<TkvcColumn> column = ColumnClass ? ColumnClass.Create() : rtl::New<TkvcColumn>();
    column->SetIndex(Index);
    column->SetName(Name);
    column->SetFullName(Name);
    column->SetDataType(DataType);
    TkvcColumn* added = column.get();
    Add(std::move(column));
    return added;
}

TkvcColumn* TkvcColumns::Add(const std::string& Name, TkvDataType DataType) {
    return Add(static_cast<Integer>(Count()), Name, DataType);
}

void TkvcColumns::Assign(const TkvcColumns& Source) {
    if (&Source == this) return;
    Clear();
    for (const TkvcColumn* from : Source) {
        TkvcColumn* column = Add(from->Index(), from->Name(), from->DataType(), from->ClassType());
        column->SetFullName(from->FullName());
        column->SetMetaType(from->MetaType());
        column->SetSize(from->Size());
        column->SetScale(from->Scale());
        column->SetDecimals(from->Decimals());
        column->SetOptions(from->Options());
        column->SetSubType(from->SubType());
        column->SetMaxSize(from->MaxSize());
    }
}

void TkvcColumns::Clone(const TkvcColumns& From) {
    for (const TkvcColumn* from : From)
        Add(from->Name(), from->DataType());
}

void TkvcColumns::Clone(const TkvcColumns& From, TkvDataType DataType) {
    for (const TkvcColumn* from : From)
        Add(from->Name(), DataType);
}

// --- TkvcField and TkvcFields ------------------------------------------------------

std::string TkvcField::GetName() const {
    return FColumn ? FColumn->Name() : std::string();
}

TkvcFields::TkvcFields(TkvcColumns* Columns) : FColumns(Columns) {
    if (FColumns == nullptr) throw EkvcException("vColumns must be not nil");
}

std::unique_ptr<TkvcField> TkvcFields::CreateField(Integer Index) {
    return DoCreateField(FColumns->Items(Index));
}

TkvcField* TkvcFields::Add(TkvcColumn* Column) {
    std::unique_ptr<TkvcField> field = DoCreateField(Column);
    TkvcField* added = field.get();
    Add(std::move(field));
    return added;
}

TkvcField* TkvcFields::Add(TkvcColumn* Column, const Variant& Value) {
    TkvcField* field = Add(Column);
    field->SetValue(Value);
    return field;
}

TkvcField* TkvcFields::Add(Integer Index, const Variant& Value) {
    TkvcColumn* column = Index >= 0 && Index < FColumns->Count() ? FColumns->Items(Index) : nullptr;
    return Add(column, Value);
}

TkvcField* TkvcFields::FieldByName(std::string_view Name) const {
    TkvcField* field = Find(Name);
    if (field == nullptr) throw EkvcException("Field \"" + std::string(Name) + "\" not found");
    return field;
}

Variant TkvcFields::Values(std::string_view Name) const {
    const TkvcField* field = Find(Name);
    return field ? field->GetValue() : Variant();
}

void TkvcFields::SetValues(std::string_view Name, const Variant& Value) {
    FieldByName(Name)->SetValue(Value);
}

// --- TkvcCustomParams ------------------------------------------------------------

TkvcParam* TkvcCustomParams::ParamByName(std::string_view Name) const {
    TkvcParam* param = Find(Name);
    if (param == nullptr) throw EkvcException("Param " + std::string(Name) + " not found");
    return param;
}

TkvcParam* TkvcCustomParams::Add(const std::string& Name) {
    std::unique_ptr<TkvcParam> param = CreateParam();
    param->SetName(Name);
    TkvcParam* added = param.get();
    Add(std::move(param));
    return added;
}

TkvcParam* TkvcCustomParams::Require(const std::string& Name) {
    TkvcParam* param = Find(Name);
    return param ? param : Add(Name);
}

// --- TkvcBinds -------------------------------------------------------------------

TkvcBind* TkvcBinds::Add(TkvcParam* Param) {
    std::unique_ptr<TkvcBind> bind = CreateBind();
    bind->SetParam(Param);
    TkvcBind* added = bind.get();
    Add(std::move(bind));
    return added;
}

// --- variant kinds ---------------------------------------------------------------

void TkvcVariantField::SetIsNull(bool Value) {
    SetVariantNull(FValue, Value);
}

void TkvcVariantParam::SetIsNull(bool Value) {
    SetVariantNull(FValue, Value);
}

namespace kvcConnections {

TkvcField* FieldAt(const TkvcFields* Fields, Int64 Index) {
    if (Fields == nullptr) throw EkvcException("Fields is nil");
    return Fields->Items(Index);
}

} // namespace kvcConnections
