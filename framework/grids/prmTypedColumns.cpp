/*
 * Implements grid cells and columns whose data type is looked up by row, so text, numbers, dates
 * and check boxes can share one column, and adds a colour column. A typed cell holds a display
 * text and a separate data string, and asks its column for the type when it has to interpret them.
 * Editing runs from the edit class through creation of the control to acceptance, which writes
 * text and data back to the active cell. Boolean rows take no edit control: they are toggled in
 * place and painted as a check box.
 */
#include "framework/grids/prmTypedColumns.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/database/kvHelpers.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmStrings.h"

#include "platform/toolkit/tkColorText.h"

#include <algorithm>
#include <charconv>

namespace {

// DoGetEditClass hands out this function as the edit class, and DoCreateEdit calls it to build a
// fresh control.
template <typename T> std::unique_ptr<TWinControl> MakeEdit() {
    return std::make_unique<T>();
}

// The check box of a Boolean row: a square of the row's height less the
// margins, centred in the cell.
TRect CheckBoxRect(const TGridCellDrawInfo& Info) {
    const TRect& r = Info.Rect;
    // With a margin of 4, a cell 100 wide and 24 high at the origin gets side 16 and the box 42,
    // 4, 58, 20. A cell smaller than its margins gives side 0, an empty box that Paint skips.
    const Integer side = std::max(0, std::min(r.Right - r.Left, r.Bottom - r.Top) - 2 * Info.ScaleValue(4));
    const Integer left = (r.Left + r.Right - side) / 2;
    const Integer top = (r.Top + r.Bottom - side) / 2;
    return {left, top, left + side, top + side};
}

} // namespace

// ---------------------------------------------------------------- typed cell

TprmColDataType TprmTypedCell::DataType(Integer vRow) const {
    const auto* column = dynamic_cast<const TprmTypedColumn*>(CellCol());
    return column ? column->ColDataType(vRow) : cdtNone;
}

// The whole data string must be one number: "42" gives 42, while "42x", an empty string or an
// overflowing number gives 0.
Integer TprmTypedCell::GetAsData() const {
    Integer value = 0;
    const char* end = FData.data() + FData.size();
    const auto [ptr, error] = std::from_chars(FData.data(), end, value);
    return error == std::errc() && ptr == end ? value : 0;
}

// A Boolean row reads as exactly "True" or "False" however FValue spells it; Paint compares with
// "True" and relies on this.
std::string TprmTypedCell::GetAsString() const {
    if (DataType() == cdtBoolean) return prmStrings::StrToBoolEx(FValue, false) ? "True" : "False";
    return FValue;
}

void TprmTypedCell::SetAsString(const std::string& Value) {
    if (Value == FValue) return;
    FValue = Value;
    DoValueChanged();
}

Currency TprmTypedCell::GetAsCurrency() const {
    switch (DataType()) {
    case cdtBoolean:
        return Currency(prmStrings::StrToBoolEx(FValue, false) ? 1 : 0);
    case cdtDate:
    case cdtTime:
        return Currency::FromDouble(GetAsDateTime().Value);
    default:
        return TprmGridCell::GetAsCurrency();
    }
}

// What counts as empty depends on the type: a zero number is empty, an unchecked box is not. A
// time goes by its text, so one whose value is 0 still counts as filled; a custom row goes by its
// data, whatever its text.
bool TprmTypedCell::IsEmpty() const {
    switch (DataType()) {
    case cdtText:
    case cdtPhone:
    case cdtEmail:
    case cdtTime:
        return GetAsString().empty();
    case cdtNumber:
        return GetAsCurrency() == Currency();
    case cdtBoolean:
        return false;
    case cdtDate:
        return GetAsDateTime().Value == 0;
    case cdtCustom:
        return GetAsData() == 0;
    default:
        return true;
    }
}

// The data goes first, so that DoValueChanged finds both parts already cleared.
void TprmTypedCell::DoClear() {
    FData.clear();
    SetAsString({});
}

// ---------------------------------------------------------------- typed column

TprmTypedColumn::TprmTypedColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmTypedCell>());
}

// Null without an active cell and also for a cell of another class; the data string then reads as
// empty and setting it does nothing.
TprmTypedCell* TprmTypedColumn::ActiveTypedCell() const {
    return dynamic_cast<TprmTypedCell*>(ActiveCell());
}

// Falls back to the grid's current row when no cell is active, and to -1 without a grid.
Integer TprmTypedColumn::ActiveRowIndex() const {
    const TprmGridCell* cell = ActiveCell();
    return cell ? cell->Row() : (Grid() ? Grid()->CurRow() : -1);
}

std::string TprmTypedColumn::AsDataString() const {
    const TprmTypedCell* cell = ActiveTypedCell();
    return cell ? cell->DataString() : std::string();
}

void TprmTypedColumn::SetAsDataString(const std::string& Value) {
    if (TprmTypedCell* cell = ActiveTypedCell()) cell->SetDataString(Value);
}

void TprmTypedColumn::SetDataStringInfo(const std::string& Data, const std::string& Text) {
    SetAsDataString(Data);
    SetAsString(Text);
}

bool TprmTypedColumn::Toggle() {
    if (ReadOnly() || ActiveCell() == nullptr) return false;
    const bool checked = prmStrings::StrToBoolEx(ActiveCell()->GetAsString(), false);
    SetAsString(checked ? "False" : "True");
    // Moves on only after the value is set, because the setter works on the active cell and the
    // move may change it.
    if (TprmCustomGrid* grid = Grid()) grid->MoveNext();
    return true;
}

TprmTypedEditClass TprmTypedColumn::DoGetEditClass(Integer Row) {
    switch (ColDataType(Row)) {
    case cdtText:
    case cdtPhone:
    case cdtEmail:
        return MakeEdit<TprmEdit>;
    case cdtNumber:
        return MakeEdit<TprmNumberEdit>;
    case cdtDate:
        return MakeEdit<TprmDateEdit>;
    case cdtTime:
        return MakeEdit<TprmTimeEdit>;
    case cdtCustom:
        return DoGetCustomEditClass(Row);
    default: // cdtNone cannot be edited, cdtBoolean is toggled
        return nullptr;
    }
}

bool TprmTypedColumn::DoOpenEdit(TprmEditAction Action, Integer Parameter) {
    if (ColDataType(ActiveRowIndex()) != cdtBoolean) return TprmStringColumn::DoOpenEdit(Action, Parameter);
    switch (Action) {
    case eaChar:
        // Character 32 is the space; other keys leave the check box alone.
        return Parameter == 32 && Toggle();
    case eaMouse:
        return Toggle();
    default:
        return false;
    }
}

bool TprmTypedColumn::DoGetActiveCellIsEmpty() const {
    if (Grid() == nullptr) return true;
    const TprmTypedCell* cell = ActiveTypedCell();
    return cell == nullptr || cell->IsEmpty();
}

std::unique_ptr<TWinControl> TprmTypedColumn::DoCreateEdit() {
    // Taken once, so that the edit class and the DoTypedEditCreated hook refer to the same row.
    const Integer row = ActiveRowIndex();
    const TprmTypedEditClass editClass = DoGetEditClass(row);
    if (!editClass) return nullptr;
    std::unique_ptr<TWinControl> edit = editClass();
    if (!edit) return nullptr;
    if (TprmCustomGrid* grid = Grid()) edit->SetParent(grid);
    if (auto* framework = dynamic_cast<TprmCustomEdit*>(edit.get())) {
        framework->SetInplacer(this);
        framework->SetSkinStyle(sknNone);
        framework->SetLabelStyle(elsNone);
        if (auto* listEdit = dynamic_cast<TprmCustomListEdit*>(framework))
            listEdit->CreateRuntimeItems();
        else if (auto* combo = dynamic_cast<TprmCustomComboBox*>(framework))
            combo->CreateRuntimeItems();
    }
    // Called last, so the hook gets a control that already has its parent, styles and items and
    // can still adjust them.
    DoTypedEditCreated(edit.get(), row);
    return edit;
}

void TprmTypedColumn::DoAcceptEdit() {
    TWinControl* edit = EditControl();
    if (edit == nullptr) return;
    AcceptValue(*edit);
    AcceptDataString(*edit);
}

void TprmTypedColumn::AcceptValue(TWinControl& Edit) {
    auto* framework = dynamic_cast<TprmCustomEdit*>(&Edit);
    // A control that is no TprmCustomEdit is treated as cdtNone and so goes to the base class.
    switch (framework ? ColDataType(ActiveRowIndex()) : cdtNone) {
    case cdtNumber:
        SetAsCurrency(framework->AsCurrency());
        return;
    case cdtDate: {
        const std::string typed = framework->Text();
        if (typed.empty()) {
            SetAsString({});
            return;
        }
        // The typed text is completed before it is parsed, and the result is written with the
        // separator found in what the user typed.
        const TDateTime date = kvHelpers::udtStrToDate(kvHelpers::udtCompleteDate(typed), false);
        SetAsString(kvHelpers::udtDateToStr(date, kvHelpers::udtDateSeparator(typed), ' ', false));
        return;
    }
    default:
        TprmStringColumn::DoAcceptEdit();
    }
}

void TprmTypedColumn::AcceptDataString(TWinControl& Edit) {
    if (auto* combo = dynamic_cast<TprmCustomComboBox*>(&Edit)) {
        const TprmListItem* selected = combo->Selected();
        SetAsDataString(std::to_string(selected ? selected->Tag() : Int64(combo->SelectedTag())));
    } else if (auto* dataEdit = dynamic_cast<TprmDataEdit*>(&Edit)) {
        // Emptying the text also drops the data, so no old id stays behind an empty cell.
        if (dataEdit->Text().empty()) {
            SetAsDataString({});
        } else {
            const std::string ids = dataEdit->IDs();
            SetAsDataString(!ids.empty() ? ids : std::to_string(dataEdit->GetData()));
        }
    }
}

void TprmTypedColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (Info.Area != garNormal || ColDataType(Info.Row) != cdtBoolean) {
        TprmStringColumn::Paint(Canvas, Info);
        return;
    }
    const TprmGridCell* cell = GetCells(Info.Row);
    const bool checked = cell != nullptr && cell->GetAsString() == "True";
    TRect box = CheckBoxRect(Info);
    if (!prmGrids::IsEmptyRect(box)) {
        prmGraphics::DrawCheckBox(Canvas, box, checked ? cbChecked : cbUnchecked, true, false);
        // Keeps the fill below off the box just drawn; without it the background would cover the
        // check mark.
        Canvas.ExcludeClipRect(box);
    }
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(Info.Rect);
}

// ---------------------------------------------------------------- colour column

std::string TprmColorCell::GetAsString() const {
    return Color() == clNone ? std::string() : tkGraphics::ColorToString(Color());
}

void TprmColorCell::DoClear() {
    TprmDataCell::DoClear();
    // Stored after the base class has cleared, so that clNone is what remains and the cell's text
    // reads as empty.
    StoreData(clNone);
}

TprmColorColumn::TprmColorColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmColorCell>());
}

// The colour is chosen in place of opening an edit control, so the repaint and the grid's modified
// mark are made here. A cancelled choice leaves the cell untouched.
bool TprmColorColumn::DoOpenEdit(TprmEditAction /*Action*/, Integer /*Parameter*/) {
    TprmGridCell* cell = ActiveCell();
    if (cell == nullptr) return false;
    TColor color = TColor(cell->GetAsData());
    if (!prmColorChooser::Choose(color)) return false;
    cell->SetAsData(color);
    cell->Invalidate();
    if (TprmCustomGrid* grid = Grid()) grid->SetModified(true);
    return true;
}

const TPropTable TprmColorColumn::Table{"TprmColorColumn", &TprmIntegerColumn::Table, {}, {}};

namespace {
// Must stay below Table: objects in one unit are initialised in the order they are defined, so the
// table is complete when it is registered.
TPropTableRegistrar colorTable(&TprmColorColumn::Table);

// Constructing the one object below does the registration during static initialisation, so no
// caller is needed.
struct TColorColumnRegistrar {
    TColorColumnRegistrar() {
        using namespace prmGrids;
        // The grid's own classes stay first whichever unit starts first.
        RegisterColumnGrid({ColumnClassOf<TprmStdColumn>(), ColumnClassOf<TprmDrawColumn>()});
        RegisterColumnGrid({ColumnClassOf<TprmColorColumn>()});
    }
} colorColumnRegistrar;
} // namespace
