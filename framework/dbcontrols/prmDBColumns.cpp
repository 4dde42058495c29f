/*
 * Moves one row's values between grid cells and a database command. A read takes a field of the
 * current row into the active cell; a write puts the cell's value into the parameter that carries
 * the field's name. Between BeginRead and EndRead the field lookups go through positions cached in
 * TprmDBFieldPlaces, and outside that span by name; writes look their parameter up by name on each
 * call. The list-edit column inherits the string column's transfer and adds an item list, built on
 * first use, that its cell, its editor and its accept step share.
 */
#include "framework/dbcontrols/prmDBColumns.h"

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// The parameter; nullptr (so that the writers raise "Field is nil") when the
// statement has none.
TkvcParam* ParamOf(TkvcSQLCommand& vCmd, const std::string& vName) {
    return vName.empty() ? nullptr : vCmd.Params().Param(vName);
}

// A colour: its 32 bits. A value past that range is no colour and raises
// rather than showing, and later writing, another one.
Integer ReadColourValue(TkvcField* vField, const std::string& vName) {
    // Read at 64 bits first, so the range check sees the whole stored number. 4294967295 is past
    // the Integer maximum of 2147483647 and raises; a direct 32-bit read could turn it into -1.
    const Int64 value = kvFields::ReadAsInt64(vField);
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        throw Exception("Cannot read \"" + vName + "\": " + std::to_string(value) + " is no colour");
    return static_cast<Integer>(value);
}

// An amount as Currency holds it. The field layer reads a stored number that
// Currency cannot hold (past its range, NaN) as 0: that raises here, so that
// a save never writes 0 over it.
Currency ReadAmountValue(TkvcField* vField, const std::string& vName) {
    const Currency value = kvFields::ReadAsCurrency(vField);
    // Only a zero from a field that is not null is in doubt; a real amount or a null returns here
    // without any text parsing.
    if (value != Currency() || kvFields::ReadIsNull(vField)) return value;
    const std::string text = vField->GetAsString();
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The zero is genuine only if the whole text parses to a finite number that rounds to 0 at
    // Currency's four decimals. The limit is half of 0.0001: "0.00" and "0.00003" pass, while
    // "1e30", "NaN" and a text with trailing characters raise.
    if (error == std::errc() && end == text.data() + text.size() && std::isfinite(number) &&
        std::fabs(number) < 0.00005)
        return value;
    throw Exception("Cannot read \"" + vName + "\": " + text + " does not fit an amount");
}

} // namespace

// ---------------------------------------------------------------- fields' places

void TprmDBFieldPlaces::Begin(TkvcSQLCommand& vCmd, std::string_view vData, std::string_view vText) {
    FCmd = &vCmd;
    // The row object is remembered along with the command, because Field trusts the positions only
    // while both are still the same.
    FFields = vCmd.Fields();
    const std::string_view names[] = {vData, vText};
    for (size_t i = 0; i < FPlaces.size(); ++i) {
        TPlace& place = FPlaces[i];
        // Copied, since the views point into the column's own strings, which may change after the
        // read.
        place.Name = names[i];
        // Clears the position left by an earlier read, so a field this row lacks does not resolve
        // to an old column.
        place.Index = -1;
        // Of several fields of one name the one the row answers by name.
        if (TkvcField* field = FFields == nullptr ? nullptr : FFields->Field(names[i]))
            place.Index = FFields->IndexOf(field);
    }
}

// During a read a known name costs a string compare and an index. A name found with place -1 gives
// nullptr at once, without a second search. Every other case falls through to the lookup by name:
// another command, a replaced row object, a name not passed to Begin, or a call after End, which
// clears FCmd.
TkvcField* TprmDBFieldPlaces::Field(TkvcSQLCommand& vCmd, const std::string& vName) const {
    if (vName.empty()) return nullptr;
    if (&vCmd == FCmd && vCmd.Fields() == FFields && FFields != nullptr)
        for (const TPlace& place : FPlaces)
            if (place.Name == vName) return place.Index < 0 ? nullptr : FFields->Items(place.Index);
    return vCmd.Field(vName);
}

// ---------------------------------------------------------------- data and typed

void TprmDBDataColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData64(kvFields::ReadAsInt64(ReadField(vCmd, FieldData())));
    SetAsString(kvFields::ReadAsString(ReadField(vCmd, FieldText)));
}

void TprmDBDataColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInt64(ParamOf(vCmd, FieldData()), AsData64());
}

void TprmDBTypedColumn::ReadData(TkvcSQLCommand& vCmd) {
    const std::string value = kvFields::ReadAsString(ReadField(vCmd, FieldData()));
    // Without a second field the value is the shown text itself, and WriteData then finds it
    // through AsString when the data string is empty.
    if (FieldText.empty())
        SetAsString(value);
    else
        SetDataStringInfo(value, kvFields::ReadAsString(ReadField(vCmd, FieldText)));
}

void TprmDBTypedColumn::WriteData(TkvcSQLCommand& vCmd) {
    const std::string data = AsDataString();
    kvFields::WriteAsString(ParamOf(vCmd, FieldData()), data.empty() ? AsString() : data);
}

// ---------------------------------------------------------------- plain values

void TprmDBBooleanColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsBoolean(kvFields::ReadAsBoolean(ReadField(vCmd, FieldData())));
}
void TprmDBBooleanColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsBoolean(ParamOf(vCmd, FieldData()), AsBoolean());
}

void TprmDBSelectColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsBoolean(kvFields::ReadAsBoolean(ReadField(vCmd, FieldData())));
}
void TprmDBSelectColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsBoolean(ParamOf(vCmd, FieldData()), AsBoolean());
}

void TprmDBStringColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsString(kvFields::ReadAsString(ReadField(vCmd, FieldData())));
}
void TprmDBStringColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsString(ParamOf(vCmd, FieldData()), AsString());
}

void TprmDBIntegerColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsInt64(kvFields::ReadAsInt64(ReadField(vCmd, FieldData())));
}
void TprmDBIntegerColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInt64(ParamOf(vCmd, FieldData()), AsInt64());
}

void TprmDBForignColumn::WriteData(TkvcSQLCommand& vCmd) {
    // Reading is inherited from the integer column, so a null key arrives as 0 and goes back as
    // null rather than as a reference to record 0.
    kvFields::WriteAsForeign(ParamOf(vCmd, FieldData()), AsInt64());
}

TprmDBSizeColumn::TprmDBSizeColumn() {
    // Only the cell class differs; the stored integer is read and written by the base unchanged.
    SetCellClass(prmGrids::CellClassOf<TprmSizeCell>());
}

void TprmDBCurrencyColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsCurrency(ReadAmountValue(ReadField(vCmd, FieldData()), FieldData()));
}
void TprmDBCurrencyColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsCurrency(ParamOf(vCmd, FieldData()), AsCurrency());
}

TprmDBQntColumn::TprmDBQntColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmQntCell>());
    SetIsAbsolute(true);
}

void TprmDBDoubleColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDouble(kvFields::ReadAsDouble(ReadField(vCmd, FieldData())));
}
void TprmDBDoubleColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDouble(ParamOf(vCmd, FieldData()), AsDouble());
}

void TprmDBDateColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDateTime(kvFields::ReadAsDateTime(ReadField(vCmd, FieldData())));
}
void TprmDBDateColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDateTime(ParamOf(vCmd, FieldData()), AsDateTime());
}

void TprmDBTimeColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsDateTime(kvFields::ReadAsDateTime(ReadField(vCmd, FieldData())));
}
void TprmDBTimeColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsDateTime(ParamOf(vCmd, FieldData()), AsDateTime());
}

void TprmDBComboColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData64(kvFields::ReadAsInt64(ReadField(vCmd, FieldData())));
}
void TprmDBComboColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInt64(ParamOf(vCmd, FieldData()), AsData64());
}

void TprmDBColorColumn::ReadData(TkvcSQLCommand& vCmd) {
    SetAsData(ReadColourValue(ReadField(vCmd, FieldData()), FieldData()));
}
void TprmDBColorColumn::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(ParamOf(vCmd, FieldData()), AsData());
}

// ---------------------------------------------------------------- list edit

std::string TprmDBListCell::DisplayText() const {
    const std::string name = GetAsString();
    // Under a column of another class the cell falls back to its own text. The Items call may
    // build the list, so the first paint of a cell can trigger CreateRuntimeItems.
    if (const auto* column = dynamic_cast<const TprmDBListEditColumn*>(CellCol()))
        if (const TprmListItem* item = column->Items().ByName(name)) return item->Text();
    return name;
}

TprmDBListEditColumn::TprmDBListEditColumn() : FItems(std::make_unique<TprmListItems>()) {
    SetCellClass(prmGrids::CellClassOf<TprmDBListCell>());
}

TprmDBListEditColumn::~TprmDBListEditColumn() = default;

TprmListItems& TprmDBListEditColumn::Items() const {
    // Building waits for the first use because DoCreateRuntimeItems is virtual: called from the
    // constructor, it would not reach a descendant's override.
    if (!FItemsMade) {
        // Set before the call, so an override that fills the list through Items gets the list
        // under construction instead of recursing.
        FItemsMade = true;
        const_cast<TprmDBListEditColumn*>(this)->CreateRuntimeItems();
    }
    return *FItems;
}

void TprmDBListEditColumn::CreateRuntimeItems() {
    FItemsMade = true;
    // A repeated call rebuilds the list without duplicates. The list object itself stays the same,
    // so the pointer an open editor holds remains valid.
    FItems->Clear();
    DoCreateRuntimeItems();
}

std::unique_ptr<TprmCustomEdit> TprmDBListEditColumn::DoCreateprmEdit() {
    // The editor keeps a bare pointer to this column's list, so the column must outlive it.
    return std::make_unique<TCustomColumnListEdit>(&Items());
}

bool TprmDBListEditColumn::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    if (auto* edit = dynamic_cast<TCustomColumnListEdit*>(&Edit)) {
        // The cell stores the name but the editor shows the text, so the item is looked up by
        // name. The number given to SetInfo is one-based with 0 for no item: index 2 goes in as 3,
        // and an unknown name as 0 with an empty text.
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
    // Stores the name, not the text the editor shows; storing the text would break the lookup in
    // DisplayText and the value saved by WriteData.
    SetAsString(edit->SelectedName());
}
