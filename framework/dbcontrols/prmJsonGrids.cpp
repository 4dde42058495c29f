/*
 * Turns the rows of a grid into one JSON object and back, so that they can be stored as text in a
 * single field. Writing walks the rows through the active row, gathers cells, active data and
 * parameters into one "cells" array, and counts the rows kept. Reading parses the text, clears the
 * grid and refills it row by row, telling the kinds of cell apart by name. The data form's read
 * and write use the same two paths and then hand the object to a hook for descendants. Both
 * directions work on the active row, so it must be set before a row's cells are handled.
 */
#include "framework/dbcontrols/prmJsonGrids.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// Reserved cell names, part of the stored format: changing one would make texts already saved lose
// that data on load.
constexpr std::string_view ActiveDataName = "_ActiveData_";
constexpr std::string_view ParamName = "_Param_";

// Empty strings are left out of their objects.
void AddString(TDON_Object& vObject, const std::string& vName, const std::string& vValue) {
    if (!vValue.empty()) vObject.AddPair(vName, vValue);
}

// Zero is left out.
void AddInteger(TDON_Object& vObject, const std::string& vName, Int64 vValue) {
    if (vValue == 0) return;
    auto number = rtl::New<TDON_Number>(nullptr, static_cast<double>(vValue));
    // A double alone is exact only up to 2^53: 9007199254740993 would become 9007199254740992. The
    // exact integer is kept beside it.
    number->SetExactInteger(vValue);
    vObject.CreatePair(vName, std::move(number));
}

void AddCell(TDON_Array& vCells, const std::string& vName, const std::string& vText, Int64 vData) {
    TDON_Object* cell = vCells.AddObject();
    AddString(*cell, "name", vName);
    AddString(*cell, "text", vText);
    AddInteger(*cell, "data", vData);
}

const TDON_Array* ArrayOf(const TDON_Value* vNode, std::string_view vName) {
    return dynamic_cast<const TDON_Array*>(TDON_Value::Values(vNode, vName));
}

std::string TextOf(const TDON_Value& vNode, std::string_view vName) {
    return kvFields::ReadAsString(TDON_Value::Values(&vNode, vName));
}

} // namespace

// ---------------------------------------------------------------- writing

void TprmJsonGrid::AddRowCells(Integer vRow, TDON_Object& vRowObject) {
    TDON_Array* cells = vRowObject.AddArray("cells");
    for (auto& [column, bound] : DBColumns()) {
        const TprmGridCell* cell = Columns()->GetCells(vRow, column->GetIndex());
        // The inner text decides: a cell without it is skipped even if it carries data.
        if (cell == nullptr || cell->InnerText().empty() || ExcludeColumn(column)) continue;
        // A column bound to no field goes by its own name; LoadRowCells looks either one up
        // through FindDBColumn.
        const std::string& field = bound->GetDBInfo()->FieldData;
        AddCell(*cells, field.empty() ? column->Name() : field, cell->GetAsString(), cell->GetAsData());
    }
    // These values belong to the active row, not to vRow, so the caller must have made vRow active
    // first.
    if (!Columns()->ActiveName().empty() || Columns()->ActiveTag() != 0)
        AddCell(*cells, std::string(ActiveDataName), Columns()->ActiveName(), Columns()->ActiveTag());
    if (TprmRow* row = Columns()->GetRows(vRow)) {
        // One cell per parameter, with the key as "text" and the value as a string in "data",
        // unlike the numeric "data" of other cells.
        for (const TManagedParam& param : row->ParamsPtr()->Pairs()) {
            TDON_Object* cell = cells->AddObject();
            AddString(*cell, "name", std::string(ParamName));
            AddString(*cell, "text", param.Key);
            AddString(*cell, "data", param.Value);
        }
    }
}

std::unique_ptr<TDON_Object> TprmJsonGrid::GetJsonData() {
    auto rows = rtl::New<TDON_Array>(nullptr);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        TDON_Object* rowObject = rows->AddObject();
        // The row's position in the grid, gaps included: with rows 0 and 2 filled and row 1 empty,
        // the indexes are "0" and "2" and the count is 2.
        rowObject->AddPair("index", std::to_string(row));
        AddRowCells(row, *rowObject);
    }
    auto result = rtl::New<TDON_Object>(nullptr);
    AddString(*result, "name", Name());
    // Must come before the next line, which moves rows away.
    AddInteger(*result, "count", rows->Count());
    result->CreatePair("rows", std::move(rows));
    return result;
}

bool TprmJsonGrid::HasData() {
    if (!Enabled()) return false;
    const Integer active = ActiveRow();
    bool found = false;
    for (Integer row = 0; row < RowCount() && !found; ++row) {
        SetActiveRow(row);
        found = !ActiveRowIsEmpty();
    }
    // The search moves the active row, so it is put back whether or not a filled row was found.
    SetActiveRow(active);
    return found;
}

std::string TprmJsonGrid::GetAsJson() {
    const std::unique_ptr<TDON_Object> data = GetJsonData();
    // For no rows AddInteger left "count" out, so this test relies on a missing value reading as
    // 0.
    if (kvFields::ReadAsInt64(TDON_Value::Values(data.get(), "count")) == 0) return {};
    return kvDON::JsonSaveString(data.get(), {sroCompact});
}

// ---------------------------------------------------------------- reading

void TprmJsonGrid::LoadRowCells(const TDON_Value& vCells) {
    const auto* cells = dynamic_cast<const TDON_Array*>(&vCells);
    if (cells == nullptr) return;
    for (Int64 i = 0; i < cells->Count(); ++i) {
        const TDON_Value& cell = *cells->Item(i);
        const std::string name = TextOf(cell, "name");
        const std::string text = TextOf(cell, "text");
        // The reserved names are tested before the columns, so a column with one of these names
        // would never be filled from the text.
        if (name == ActiveDataName) {
            Columns()->SetActiveName(text);
            Columns()->SetActiveTag(kvFields::ReadAsInt64(TDON_Value::Values(&cell, "data")));
        } else if (name == ParamName) {
            // A cell whose name fits no reserved name and no column is passed over, and the next
            // write no longer contains it.
            if (TprmRow* row = ActiveGridRow()) row->GetParams(text).SetAsString(TextOf(cell, "data"));
        } else if (TprmCustomColumn* column = FindDBColumn(name)) {
            TprmGridCell* target = Columns()->GetForceCells(ActiveRow(), column->GetIndex());
            if (target == nullptr) continue;
            target->SetAsData(kvFields::ReadAsInteger(TDON_Value::Values(&cell, "data")));
            target->SetAsString(text);
        }
    }
}

void TprmJsonGrid::LoadJsonData(const TDON_Object* vData) {
    const prmGrids::TUpdateScope update(*this);
    // Clearing comes before any check, so data without a "rows" array leaves an empty grid rather
    // than the old rows.
    Clear();
    const TDON_Array* rows = ArrayOf(vData, "rows");
    if (rows == nullptr) return;
    // Counts only the entries loaded. "index" is not read, so rows saved with indexes "0" and "2"
    // come back as rows 0 and 1.
    Integer row = -1;
    for (Int64 i = 0; i < rows->Count(); ++i) {
        const TDON_Value* cells = TDON_Value::Values(rows->Item(i), "cells");
        if (dynamic_cast<const TDON_Array*>(cells) == nullptr) continue;
        SetActiveRow(++row);
        // The row is made before its cells are read, because parameters are dropped when there is
        // no active grid row.
        Columns()->GetForceRows(row);
        LoadRowCells(*cells);
    }
}

namespace {

// The object of a JSON text; nullptr for an empty or unparsable text and
// for one that is no object.
std::unique_ptr<TDON_Value> ParseObject(const std::string& vText) {
    if (rtl::Trim(vText).empty()) return nullptr;
    try {
        std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(vText, {});
        // Valid JSON of another kind, such as "[1]", also ends as nullptr. Callers rely on this
        // check for their static_cast.
        if (dynamic_cast<TDON_Object*>(value.get()) != nullptr) return value;
    } catch (const std::exception&) {
        // Not JSON: the grid loads empty.
    }
    return nullptr;
}

} // namespace

void TprmJsonGrid::SetAsJson(const std::string& vText) {
    const std::unique_ptr<TDON_Value> value = ParseObject(vText);
    // value owns the object and must live until the load is done; a null pointer passes through
    // the cast and clears the grid.
    LoadJsonData(static_cast<const TDON_Object*>(value.get()));
}

// ---------------------------------------------------------------- the data form

void TprmJsonGrid::ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) {
    // The command's own field wins; vField serves when there is no command or it has no such
    // field.
    TkvcField* field = vCmd != nullptr ? vCmd->Field(FFieldData) : nullptr;
    if (field == nullptr) field = vField;
    const std::string text = field == nullptr || field->GetIsNull() ? std::string() : field->GetAsString();
    const std::unique_ptr<TDON_Value> value = ParseObject(text);
    const auto* data = static_cast<const TDON_Object*>(value.get());
    LoadJsonData(data);
    // Follows the load, so that filling the cells does not leave the record marked as changed.
    SetModified(false);
    // Skipped for a null, empty or unparsable text, so an override must not count on being called
    // for each record.
    if (data != nullptr) DoReadJson(vID, vCmd != nullptr ? vCmd->Transaction() : nullptr, *data);
}

void TprmJsonGrid::WriteData(Int64 vID, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) {
    const std::unique_ptr<TDON_Object> data = GetJsonData();
    // Without rows the parameter becomes null and DoWriteJson is not called.
    if (kvFields::ReadAsInt64(TDON_Value::Values(data.get(), "count")) == 0) {
        if (vParam != nullptr) vParam->Clear();
        return;
    }
    kvFields::WriteAsString(vParam, kvDON::JsonSaveString(data.get(), {sroCompact}));
    // The text is already in the parameter, so nothing an override does here changes what was
    // stored there from the rows.
    DoWriteJson(vID, vTransaction, *data);
}
