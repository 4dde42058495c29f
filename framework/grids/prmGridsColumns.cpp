// Columns: the column base, the string cell, the column list, the draw and
// period columns.

#include "framework/grids/prmGrids.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <climits>

// --- TprmCustomColumn ---------------------------------------------------------------------

TprmCustomColumn::TprmCustomColumn() = default;

TprmCustomColumn::~TprmCustomColumn() {
    // The cells go first, while the column can still find its list, so that no row is left holding
    // a cell whose column is gone.
    if (TprmColumns* columns = Columns()) columns->DropColumnCells(this);
}

TprmColumns* TprmCustomColumn::Columns() const {
    TWrapItems* items = Items();
    // The stored pointer is trusted only while it matches the list that holds the item now;
    // otherwise the cast decides. The match saves a dynamic_cast on a path that cell access takes
    // constantly.
    if (FColumns != nullptr && items == FColumns) return FColumns;
    return dynamic_cast<TprmColumns*>(items);
}

TprmCustomGrid* TprmCustomColumn::Grid() const {
    const TprmColumns* columns = Columns();
    return columns == nullptr ? nullptr : columns->Grid();
}

bool TprmCustomColumn::FullWidth() const {
    const TprmCustomGrid* grid = Grid();
    return grid != nullptr && grid->FullWidth();
}

// Cells should be made through here and not through DoCreateCell, because this is what ties the
// cell to its column. A null result is allowed and means the column has no cells.
TprmGridCell* TprmCustomColumn::CreateCell(TprmRow* Row) {
    TprmGridCell* cell = DoCreateCell(Row);
    if (cell != nullptr) cell->SetCellCol(this);
    return cell;
}

TprmGridCell* TprmCustomColumn::DoCreateCell(TprmRow* Row) {
    // Without a cell class the column makes no cells, and its text comes from DoGetText instead.
    return FCellClass ? FCellClass(Row) : nullptr;
}

// --- cells by row

TprmGridCell* TprmCustomColumn::GetCells(Integer Row) const {
    const TprmColumns* columns = Columns();
    // The index is the column's place among all columns, not among the visible ones, which
    // FVisibleIndex holds.
    return columns == nullptr ? nullptr : columns->GetCells(Row, GetIndex());
}

// Where GetCells answers null for a missing cell, this asks the list to force one; it still
// returns nullptr for a column outside a list.
TprmGridCell* TprmCustomColumn::GetForceCells(Integer Row) const {
    TprmColumns* columns = Columns();
    return columns == nullptr ? nullptr : columns->GetForceCells(Row, GetIndex());
}

std::string TprmCustomColumn::GetText(Integer Row) {
    // A cell wins over DoGetText, so the computed text of a draw column appears only where the row
    // has no cell for it.
    if (const TprmGridCell* cell = GetCells(Row)) return cell->GetAsString();
    std::string text;
    DoGetText(Row, text);
    return text;
}

// This follows the same path as GetText but takes the cell's display text, which can differ from
// its stored string.
std::string TprmCustomColumn::GetCellDisplayText(Integer Row) {
    if (const TprmGridCell* cell = GetCells(Row)) return cell->DisplayText();
    std::string text;
    DoGetText(Row, text);
    return text;
}

Integer TprmCustomColumn::GetData(Integer Row) const {
    const TprmGridCell* cell = GetCells(Row);
    // A missing cell and a cell with data 0 look the same to the caller.
    return cell == nullptr ? 0 : cell->GetAsData();
}

TprmGridCell* TprmCustomColumn::CurrentCell() const {
    const TprmCustomGrid* grid = Grid();
    // The current cell follows the grid's CurRow and is looked up at each call. It is separate
    // from FActiveCell, which the As... methods below read and write.
    return grid == nullptr ? nullptr : GetCells(grid->CurRow());
}

std::string TprmCustomColumn::CurrDisplayText() {
    const TprmCustomGrid* grid = Grid();
    return grid == nullptr ? std::string() : GetCellDisplayText(grid->CurRow());
}

Integer TprmCustomColumn::CurrentData() const {
    const TprmGridCell* cell = CurrentCell();
    return cell == nullptr ? 0 : cell->GetAsData();
}

// --- the active cell

bool TprmCustomColumn::AsBoolean() const {
    // All As... readers share this pattern: without an active cell they return the type's empty
    // value, here false.
    return FActiveCell != nullptr && FActiveCell->GetAsBoolean();
}

void TprmCustomColumn::SetAsBoolean(bool Value) {
    // The setters drop the value silently when there is no active cell, so a caller has to
    // activate a row before it writes.
    if (FActiveCell != nullptr) FActiveCell->SetAsBoolean(Value);
}

Currency TprmCustomColumn::AsCurrency() const {
    return FActiveCell == nullptr ? Currency() : FActiveCell->GetAsCurrency();
}

void TprmCustomColumn::SetAsCurrency(Currency Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsCurrency(Value);
}

TDateTime TprmCustomColumn::AsDateTime() const {
    return FActiveCell == nullptr ? TDateTime(0.0) : FActiveCell->GetAsDateTime();
}

void TprmCustomColumn::SetAsDateTime(TDateTime Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsDateTime(Value);
}

double TprmCustomColumn::AsDouble() const {
    return FActiveCell == nullptr ? 0 : FActiveCell->GetAsDouble();
}

void TprmCustomColumn::SetAsDouble(double Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsDouble(Value);
}

Integer TprmCustomColumn::AsInteger() const {
    return FActiveCell == nullptr ? 0 : FActiveCell->GetAsInteger();
}

void TprmCustomColumn::SetAsInteger(Integer Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsInteger(Value);
}

std::string TprmCustomColumn::AsString() const {
    return FActiveCell == nullptr ? std::string() : FActiveCell->GetAsString();
}

void TprmCustomColumn::SetAsString(const std::string& Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsString(Value);
}

Variant TprmCustomColumn::AsVariant() const {
    // Without an active cell the variant holds the integer 0, not an empty variant.
    return FActiveCell == nullptr ? Variant(Integer(0)) : FActiveCell->GetAsVariant();
}

void TprmCustomColumn::SetAsVariant(const Variant& Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsVariant(Value);
}

Integer TprmCustomColumn::AsData() const {
    return FActiveCell == nullptr ? 0 : FActiveCell->GetAsData();
}

void TprmCustomColumn::SetAsData(Integer Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsData(Value);
}

Int64 TprmCustomColumn::AsInt64() const {
    return FActiveCell == nullptr ? 0 : FActiveCell->GetAsInt64();
}

void TprmCustomColumn::SetAsInt64(Int64 Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsInt64(Value);
}

Int64 TprmCustomColumn::AsData64() const {
    return FActiveCell == nullptr ? 0 : FActiveCell->GetAsData64();
}

void TprmCustomColumn::SetAsData64(Int64 Value) {
    if (FActiveCell != nullptr) FActiveCell->SetAsData64(Value);
}

Currency TprmCustomColumn::AsDebit() const {
    const Currency value = AsCurrency();
    // Only the positive part counts as debit: 5 gives 5, while -5 gives 0.
    return value > Currency() ? value : Currency();
}

void TprmCustomColumn::SetAsDebit(Currency Value) {
    // A value that is not positive writes 0, so it replaces an amount already in the cell and does
    // not leave it standing.
    SetAsCurrency(Value > Currency() ? Value : Currency());
}

Currency TprmCustomColumn::AsCredit() const {
    const Currency value = AsCurrency();
    return value < Currency() ? value : Currency();
}

void TprmCustomColumn::SetAsCredit(Currency Value) {
    SetAsCurrency(Value < Currency() ? -Value : Currency());
}

std::string TprmCustomColumn::InnerText() const {
    return FActiveCell == nullptr ? std::string() : FActiveCell->InnerText();
}

std::string TprmCustomColumn::ActiveDisplayText() const {
    return FActiveCell == nullptr ? std::string() : FActiveCell->DisplayText();
}

void TprmCustomColumn::SetDataInfo(Integer Data, const std::string& Text) {
    if (FActiveCell == nullptr) return;
    // The data is set before the text, so the text given here is the last thing written to the
    // cell.
    FActiveCell->SetAsData(Data);
    FActiveCell->SetAsString(Text);
}

void TprmCustomColumn::SetDataInfo(Integer Data, const std::string& Code, const std::string& Name) {
    // Code and name are merged into one text; the cell does not keep them apart.
    SetDataInfo(Data, prmStrings::MergeCode(Code, Name));
}

TColor TprmCustomColumn::ActiveFontColor() const {
    // clNone stands for no colour of its own, as with the default of CellColor.
    return FActiveCell == nullptr ? clNone : FActiveCell->FontColor();
}

void TprmCustomColumn::SetActiveFontColor(TColor Value) {
    if (FActiveCell != nullptr) FActiveCell->SetFontColor(Value);
}

void TprmCustomColumn::ActiveHit() {
    if (FActiveCell != nullptr) FActiveCell->Hit();
}

void TprmCustomColumn::ActiveHitReset() {
    if (FActiveCell != nullptr) FActiveCell->HitReset();
}

bool TprmCustomColumn::ActiveIsHit() const {
    return FActiveCell != nullptr && FActiveCell->IsHit();
}

bool TprmCustomColumn::DoGetActiveCellIsEmpty() const {
    // A missing cell counts as empty, so callers need no test of their own.
    return FActiveCell == nullptr || FActiveCell->IsEmpty();
}

TprmRow* TprmCustomColumn::ActiveRow() const {
    const TprmCustomGrid* grid = Grid();
    return grid == nullptr ? nullptr : grid->ActiveGridRow();
}

bool TprmCustomColumn::ActiveRowLocked() const {
    const TprmRow* row = ActiveRow();
    // Without a grid or an active row the answer is false, that is, not locked.
    return row != nullptr && row->Locked();
}

std::unique_ptr<TDON_Value> TprmCustomColumn::CreateCellJsonValue() const {
    if (FActiveCell != nullptr) return FActiveCell->CreateJsonValue();
    // Without an active cell an empty TValue is converted, so the caller still gets its result
    // from the same conversion family and owns it.
    return pmu::CreateJsonValue(TValue());
}

// --- appearance and state

template <typename T> void TprmCustomColumn::SetAndRepaint(T& Field, const T& Value) {
    // Setting the same value again causes no repaint. The published properties go through these
    // setters too.
    if (Field == Value) return;
    Field = Value;
    InvalidateGrid();
}

void TprmCustomColumn::SetAndHitVisible(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    // A change here alters which columns are shown, so the list of visible columns has to be made
    // again; a repaint alone would keep the old set.
    if (TprmCustomGrid* grid = Grid()) grid->HitVisibleColumns();
}

void TprmCustomColumn::SetWidth(Integer Value) {
    SetAndRepaint(FWidth, Value);
}

void TprmCustomColumn::SetTitle(const std::string& Value) {
    SetAndRepaint(FTitle, Value);
}

void TprmCustomColumn::SetCaption(const std::string& Value) {
    SetAndRepaint(FCaption, Value);
}

void TprmCustomColumn::SetFormatText(const std::string& Value) {
    SetAndRepaint(FFormatText, Value);
}

void TprmCustomColumn::SetCellColor(TColor Value) {
    SetAndRepaint(FCellColor, Value);
}

void TprmCustomColumn::SetFooterInfo(bool Value) {
    SetAndRepaint(FFooterInfo, Value);
}

void TprmCustomColumn::SetVisible(bool Value) {
    SetAndHitVisible(FVisible, Value);
}

void TprmCustomColumn::SetHidden(bool Value) {
    SetAndHitVisible(FHidden, Value);
}

bool TprmCustomColumn::ReadOnly() const {
    const TprmCustomGrid* grid = Grid();
    // The grid's state is mixed in here. The published property uses ReadOnlyFlag instead, so that
    // a read-only grid does not mark its columns as read-only in stored text.
    return FReadOnly || (grid != nullptr && grid->IsReadOnly());
}

std::string TprmCustomColumn::DisplayText() const {
    // The caption, when there is one, takes the place of the title. DoUpdateDisplayText then has
    // the last word on the text.
    std::string text = FCaption.empty() ? FTitle : FCaption;
    DoUpdateDisplayText(text);
    return text;
}

Integer TprmCustomColumn::DisplayWidth() const {
    TprmCustomGrid* grid = Grid();
    // Outside full-width mode the stored width is the shown width.
    if (grid == nullptr || !grid->FullWidth()) return FWidth;
    TprmColumnsList& visible = grid->GetVisibleColumns();
    const Integer width = grid->RowsRect().Width();
    const Integer sum = visible.SumWidth();
    const auto share = [&](const TprmCustomColumn* Column) {
        // A zero sum would divide by zero, which happens when all visible widths are 0 or no
        // column is visible.
        return sum == 0 ? 0 : static_cast<Integer>(tkGraphics::MulDiv(Column->Width(), width, sum));
    };
    // Every column but the last takes its proportional share, rounded on its own.
    if (visible.Count() == 0 || visible.Column(visible.Count() - 1) != this) return share(this);
    // The last column takes what the others leave, so rounding neither opens a gap nor overruns
    // the edge. Three columns of 80 in 100 pixels: the first two get 33 each, and the last gets
    // 100 - 66 = 34.
    Integer others = 0;
    for (Integer i = 0; i + 1 < visible.Count(); ++i)
        others += share(visible.Column(i));
    return width - others;
}

bool TprmCustomColumn::UseRightToLeftAlignment() const {
    const TprmCustomGrid* grid = Grid();
    return grid != nullptr && grid->UseRightToLeftAlignment();
}

TTextFlags TprmCustomColumn::DoGetTextFlags() {
    if (UseRightToLeftAlignment()) return {txtRtlReading, txtRight, txtMiddle, txtSingleLine, txtClips};
    return {txtLeft, txtMiddle, txtSingleLine, txtClips};
}

TTextFlags TprmCustomColumn::TextFlags() {
    TTextFlags flags = DoGetTextFlags();
    // The handler receives the finished flags by reference and can change or replace them.
    if (OnTextFlags) OnTextFlags(this, flags);
    return flags;
}

void TprmCustomColumn::Invalidate() {
    // The grid expects the position among the visible columns here, not the index in the full
    // list.
    if (TprmCustomGrid* grid = Grid()) grid->InvalidateColumn(FVisibleIndex);
}

void TprmCustomColumn::InvalidateGrid() {
    // During an update no repaint is asked for, so setting many properties inside one does not
    // repaint for each.
    if (TprmCustomGrid* grid = Grid(); grid != nullptr && !grid->IsUpdating()) grid->DoInvalidate();
}

void TprmCustomColumn::DoCellChanged(TprmGridCell* Cell) {
    TprmCustomGrid* grid = Grid();
    // Changes made during an update are not reported to the grid one by one. Code that relies on
    // CellChanged therefore does not see what a loader writes.
    if (grid != nullptr && !grid->IsUpdating()) grid->CellChanged(this, Cell);
}

bool TprmCustomColumn::OpenEdit(TprmEditAction Action, Integer Parameter) {
    // A read-only column can still open an editor if it overrides the rule, for instance to let
    // the value be viewed.
    if (!ReadOnly() || OverrideReadOnly()) return DoOpenEdit(Action, Parameter);
    return false;
}

// The menu takes an 18 pixel strip at the side where the text starts: for a header from 100 to 180
// that is 100 to 118, or 162 to 180 when reading runs right to left.
TRect TprmCustomColumn::HeaderMenuRect(const TRect& HeaderRect) const {
    TRect rect = HeaderRect;
    if (UseRightToLeftAlignment())
        rect.Left = rect.Right - 18;
    else
        rect.Right = rect.Left + 18;
    return rect;
}

void TprmCustomColumn::AutoFit() {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr) return;
    std::string longest;
    size_t longestLength = 0;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        std::string text = ReadRowValue<std::string>(row);
        const size_t length = rtl::Utf16Length(text);
        // Length is counted in UTF-16 units, which spares measuring every row. The longest text is
        // not always the widest, so a shorter text of wide letters may still be clipped.
        if (length > longestLength) {
            longestLength = length;
            longest = std::move(text);
        }
    }
    // With no text in any row the width stays as it was.
    if (longest.empty()) return;
    // The result is never below 60 pixels, and the header text plays no part in it.
    SetWidth(std::max<Integer>(60, prmControls::GetTextExtent(longest, grid->Font()).cx));
}

// --- TprmStringCell -----------------------------------------------------------------------

bool TprmStringCell::GetAsBoolean() const {
    return rtl::StrToBoolDef(FValue, false);
}

Currency TprmStringCell::GetAsCurrency() const {
    // Text that is not an amount reads as 0 and raises nothing; the other numeric readers do the
    // same.
    return rtl::StrToCurrDef(FValue, Currency());
}

TDateTime TprmStringCell::GetAsDateTime() const {
    // The "yyyy-mm-dd" this cell writes reads back whatever the locale's date order.
    TDateTime value;
    // The length is tested first so that index 4 exists. Any other text, or one that fails to
    // parse, goes on to the locale's own format and ends as 0.0 if that fails too.
    if (FValue.size() >= 10 && FValue[4] == '-' && rtl::TryISO8601ToDate(FValue, value, false)) return value;
    return rtl::StrToDateTimeDef(FValue, TDateTime(0.0));
}

double TprmStringCell::GetAsDouble() const {
    return rtl::StrToFloatDef(FValue, 0);
}

Integer TprmStringCell::GetAsInteger() const {
    return rtl::StrToIntDef(FValue, 0);
}

void TprmStringCell::SetAsBoolean(bool Value) {
    // All typed setters end in SetAsString, so the comparison and the change notice there hold for
    // each of them.
    SetAsString(Value ? "-1" : "0");
}

void TprmStringCell::SetAsCurrency(Currency Value) {
    SetAsString(rtl::CurrToStr(Value));
}

void TprmStringCell::SetAsDateTime(TDateTime Value) {
    // Only the date is kept: a value of 14:30 on some day reads back as the start of that day.
    SetAsString(rtl::FormatDateTime("yyyy-mm-dd", Value));
}

void TprmStringCell::SetAsDouble(double Value) {
    SetAsString(rtl::FloatToStr(Value));
}

void TprmStringCell::SetAsInteger(Integer Value) {
    SetAsString(rtl::IntToStr(Value));
}

void TprmStringCell::SetAsString(const std::string& Value) {
    // An equal value is no change, so DoValueChanged is not called and nothing is reported.
    if (Value == FValue) return;
    FValue = Value;
    // The notice comes after the field is set, so whoever reacts to it reads the new value.
    DoValueChanged();
}

void TprmStringCell::SetAsVariant(const Variant& Value) {
    SetAsString(Value.AsString());
}

// --- TprmColumnsList ----------------------------------------------------------------------

Integer TprmColumnsList::SumWidth() const {
    Integer sum = 0;
    for (Integer i = 0; i < Count(); ++i)
        sum += Column(i)->Width();
    return sum;
}

Integer TprmColumnsList::MaxWidth() const {
    Integer widest = 0;
    // The first column sets the starting value, so the 0 above is the answer only for an empty
    // list.
    for (Integer i = 0; i < Count(); ++i)
        widest = i == 0 ? Column(i)->Width() : std::max(widest, Column(i)->Width());
    return widest;
}

Integer TprmColumnsList::MinWidth() const {
    // An empty list returns INT_MAX, so callers must check Count before they calculate with the
    // result.
    Integer narrowest = INT_MAX;
    for (Integer i = 0; i < Count(); ++i)
        narrowest = std::min(narrowest, Column(i)->Width());
    return narrowest;
}

// --- published properties ------------------------------------------------------------------

const TPropTable TprmColumn::Table{
    "TprmColumn",
    nullptr,
    {rtl::MakeProp("IsAbsolute", &TprmCustomColumn::IsAbsolute, &TprmCustomColumn::SetIsAbsolute).WithDefault(0),
     rtl::MakeProp("AutoDropDown", &TprmCustomColumn::AutoDropDown, &TprmCustomColumn::SetAutoDropDown).WithDefault(0),
     rtl::MakeProp("FooterInfo", &TprmCustomColumn::FooterInfo, &TprmCustomColumn::SetFooterInfo).WithDefault(0),
     rtl::MakeProp("Visible", &TprmCustomColumn::Visible, &TprmCustomColumn::SetVisible).WithDefault(1),
     rtl::MakeProp("CellColor", &TprmCustomColumn::CellColor, &TprmCustomColumn::SetCellColor).WithDefault(clNone),
     rtl::MakeProp("ReadOnly", &TprmCustomColumn::ReadOnlyFlag, &TprmCustomColumn::SetReadOnly).WithDefault(0),
     rtl::MakeProp("Width", &TprmCustomColumn::Width, &TprmCustomColumn::SetWidth).WithDefault(80),
     rtl::MakeProp("Title", &TprmCustomColumn::Title, &TprmCustomColumn::SetTitle),
     rtl::MakeProp("Hint", &TprmCustomColumn::Hint, &TprmCustomColumn::SetHint),
     rtl::MakeProp("Name", &TWrapItem::Name, &TWrapItem::SetName)},
    {}};
// The derived tables add no properties of their own; they name the parent table, through which the
// ones of TprmColumn are found.
const TPropTable TprmStdColumn::Table{"TprmStdColumn", &TprmColumn::Table, {}, {}};
const TPropTable TprmDrawColumn::Table{"TprmDrawColumn", &TprmColumn::Table, {}, {}};
const TPropTable TprmPeriodColumn::Table{"TprmPeriodColumn", &TprmDrawColumn::Table, {}, {}};

namespace {
// The registrars make the tables known during static initialisation, before any grid text is read
// in the running program.
TPropTableRegistrar columnTable(&TprmColumn::Table);
TPropTableRegistrar stdColumnTable(&TprmStdColumn::Table);
TPropTableRegistrar drawColumnTable(&TprmDrawColumn::Table);
TPropTableRegistrar periodColumnTable(&TprmPeriodColumn::Table);
} // namespace

// --- the standard, draw and period columns ------------------------------------------------------

TprmStdColumn::TprmStdColumn() {
    // This is what gives the column real cells that hold a string; a column without a cell class
    // relies on DoGetText.
    SetCellClass(prmGrids::CellClassOf<TprmStringCell>());
}

// The text passes through three steps, each seeing the result of the one before: the base class,
// the DoGetRowText of the derived column, and the event handler, which can override both.
void TprmDrawColumn::DoGetText(Integer Row, std::string& Text) {
    TprmColumn::DoGetText(Row, Text);
    DoGetRowText(Row, Text);
    if (OnGetCellText) OnGetCellText(this, Row, GetIndex(), Text);
}

void TprmPeriodColumn::DoGetRowText(Integer Row, std::string& Text) {
    TprmDrawColumn::DoGetRowText(Row, Text);
    // Without a source column, or without a cell in it, the text of the base class stays.
    if (FDateTimeColumn == nullptr) return;
    const TprmGridCell* cell = FDateTimeColumn->GetCells(Row);
    if (cell == nullptr) return;
    // Both times are day counts, so the difference is in days: noon yesterday read at noon today
    // gives 1.0. The text depends on the clock and changes between two calls even when the data
    // does not.
    Text = UniDates::udtPeriodToString(static_cast<double>(rtl::Now()) - static_cast<double>(cell->GetAsDateTime()),
                                       false);
}
