#include "framework/dbcontrols/prmDBColumns.h"

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"

#include <limits>

namespace {

// The field of the current row; nullptr when the select has none.
TkvcField* FieldOf(TkvcSQLCommand& vCmd, const std::string& vName) {
    return vName.empty() ? nullptr : vCmd.Field(vName);
}

// The parameter; nullptr (so that the writers raise "Field is nil") when the
// statement has none.
TkvcParam* ParamOf(TkvcSQLCommand& vCmd, const std::string& vName) {
    return vName.empty() ? nullptr : vCmd.Params().Param(vName);
}

// The field as the 32-bit integer a grid cell holds. A value past that range
// raises rather than reading as another key, which a write would store.
Integer ReadCellInteger(TkvcSQLCommand& vCmd, const std::string& vName) {
    const Int64 value = kvFields::ReadAsInt64(FieldOf(vCmd, vName));
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        throw Exception("Cannot read \"" + vName + "\": " + std::to_string(value) +
                        " does not fit the column's 32-bit cells");
    return static_cast<Integer>(value);
}

} // namespace

// ---------------------------------------------------------------- data and typed

void TprmDBDataColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData(ReadCellInteger(vCmd, FieldData()));
    SetAsString(kvFields::ReadAsString(FieldOf(vCmd, FieldText)));
}

void TprmDBDataColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(ParamOf(vCmd, FieldData()), AsData());
}

void TprmDBTypedColumn::ReadData(TkvcSQLCommand& vCmd) {
    const std::string value = kvFields::ReadAsString(FieldOf(vCmd, FieldData()));
    if (FieldText.empty())
        SetAsString(value);
    else
        SetDataStringInfo(value, kvFields::ReadAsString(FieldOf(vCmd, FieldText)));
}

void TprmDBTypedColumn::WriteData(TkvcSQLCommand& vCmd) {
    const std::string data = AsDataString();
    kvFields::WriteAsString(ParamOf(vCmd, FieldData()), data.empty() ? AsString() : data);
}

// ---------------------------------------------------------------- plain values

void TprmDBBooleanColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsBoolean(kvFields::ReadAsBoolean(FieldOf(vCmd, FieldData())));
}
void TprmDBBooleanColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsBoolean(ParamOf(vCmd, FieldData()), AsBoolean());
}

void TprmDBSelectColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsBoolean(kvFields::ReadAsBoolean(FieldOf(vCmd, FieldData())));
}
void TprmDBSelectColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsBoolean(ParamOf(vCmd, FieldData()), AsBoolean());
}

void TprmDBStringColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsString(kvFields::ReadAsString(FieldOf(vCmd, FieldData())));
}
void TprmDBStringColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsString(ParamOf(vCmd, FieldData()), AsString());
}

void TprmDBIntegerColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsInteger(ReadCellInteger(vCmd, FieldData()));
}
void TprmDBIntegerColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(ParamOf(vCmd, FieldData()), AsInteger());
}

void TprmDBForignColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsForeign(ParamOf(vCmd, FieldData()), AsInteger());
}

TprmDBSizeColumn::TprmDBSizeColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmSizeCell>());
}

void TprmDBCurrencyColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsCurrency(kvFields::ReadAsCurrency(FieldOf(vCmd, FieldData())));
}
void TprmDBCurrencyColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsCurrency(ParamOf(vCmd, FieldData()), AsCurrency());
}

TprmDBQntColumn::TprmDBQntColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmQntCell>());
    SetIsAbsolute(true);
}

void TprmDBDoubleColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDouble(kvFields::ReadAsDouble(FieldOf(vCmd, FieldData())));
}
void TprmDBDoubleColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDouble(ParamOf(vCmd, FieldData()), AsDouble());
}

void TprmDBDateColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDateTime(kvFields::ReadAsDateTime(FieldOf(vCmd, FieldData())));
}
void TprmDBDateColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDateTime(ParamOf(vCmd, FieldData()), AsDateTime());
}

void TprmDBTimeColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDateTime(kvFields::ReadAsDateTime(FieldOf(vCmd, FieldData())));
}
void TprmDBTimeColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDateTime(ParamOf(vCmd, FieldData()), AsDateTime());
}

void TprmDBComboColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData(ReadCellInteger(vCmd, FieldData()));
}
void TprmDBComboColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(ParamOf(vCmd, FieldData()), AsData());
}

void TprmDBColorColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData(ReadCellInteger(vCmd, FieldData()));
}
void TprmDBColorColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(ParamOf(vCmd, FieldData()), AsData());
}

// ---------------------------------------------------------------- list edit

std::string TprmDBListCell::DisplayText() const {
    const std::string name = GetAsString();
    if (const auto* column = dynamic_cast<const TprmDBListEditColumn*>(CellCol()))
        if (const TprmListItem* item = column->Items().ByName(name)) return item->Text();
    return name;
}

TprmDBListEditColumn::TprmDBListEditColumn() : FItems(std::make_unique<TprmListItems>()) {
    SetCellClass(prmGrids::CellClassOf<TprmDBListCell>());
}

TprmDBListEditColumn::~TprmDBListEditColumn() = default;

TprmListItems& TprmDBListEditColumn::Items() const {
    if (!FItemsMade) {
        FItemsMade = true;
        const_cast<TprmDBListEditColumn*>(this)->CreateRuntimeItems();
    }
    return *FItems;
}

void TprmDBListEditColumn::CreateRuntimeItems() {
    FItemsMade = true;
    FItems->Clear();
    DoCreateRuntimeItems();
}

std::unique_ptr<TprmCustomEdit> TprmDBListEditColumn::DoCreateprmEdit() {
    return std::make_unique<TCustomColumnListEdit>(&Items());
}

bool TprmDBListEditColumn::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    if (auto* edit = dynamic_cast<TCustomColumnListEdit*>(&Edit)) {
        const Integer index = Items().IndexOfName(AsString());
        if (Action == eaChar || index < 0)
            edit->SetInfo({}, 0);
        else
            edit->SetInfo(Items().Items(index)->Text(), index + 1);
    }
    return TprmDBStringColumn::OpenCustomEdit(Action, Parameter, Edit);
}

void TprmDBListEditColumn::DoAcceptEdit() {
    auto* edit = dynamic_cast<TCustomColumnListEdit*>(EditControl());
    if (edit == nullptr) return TprmDBStringColumn::DoAcceptEdit();
    SetAsString(edit->SelectedName());
}
